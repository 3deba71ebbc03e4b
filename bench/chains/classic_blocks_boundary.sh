#!/usr/bin/env bash
# The classic generator's blocks at their limit: the bundled example with 8
# chains side by side. Finds the longest chain (in sweeps of lag 1000) that
# repgibbs accepts, runs it to its end with every sampler (no chain may stop
# for want of numbers), and checks that a chain 10 % longer is refused
# before any file changes. Too slow for the test suite (minutes).
# Usage: bench/chains/classic_blocks_boundary.sh BUILD_DIR [WORK_DIR]
set -uo pipefail
build=$(realpath "$1")
work=${2:-$(mktemp -d)}
example=$(realpath "$(dirname "$0")/../../examples/simulated")
mkdir -p "$work" && cd "$work" && cp "$example/data.txt" "$example/pedi.txt" .
answers() { printf '861\n400\n250\n2\n8\n2\n1\n1\n105\n1\n%s\n1000\n1000\n\n' "$1"; }
accepted() {  # SWEEPS SAMPLER: refused at once, or accepted (stopped as soon as it starts)
  answers "$1" > answers.txt
  "$build/repgibbs" --chains 8 --quiet --sampler "$2" < answers.txt > /dev/null 2> err.txt &
  local pid=$!
  until [ -e run.json ] || ! kill -0 $pid 2>/dev/null; do sleep 0.05; done
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  ! grep -q "chains of the classic generator have" err.txt
}
failed=0
for sampler in single-site joint joint-expanded; do
  low=100000 high=1000000  # in sweeps; low accepted, high refused
  while [ $((high - low)) -gt 1000 ]; do
    mid=$(((low + high) / 2000 * 1000))
    rm -f run.json
    if accepted $mid $sampler; then low=$mid; else high=$mid; fi
  done
  rm -f run.json
  answers $low > answers.txt
  start=$SECONDS
  if "$build/repgibbs" --chains 8 --quiet --sampler $sampler < answers.txt > /dev/null 2> err.txt; then
    echo "$sampler: $low sweeps accepted and run to the end by 8 chains in $((SECONDS - start)) s"
  else
    echo "FAILED: $sampler: $low sweeps accepted but stopped: $(cat err.txt)"; failed=1
  fi
  cp Results.txt results.before
  answers $((low * 11 / 10)) > answers.txt
  if "$build/repgibbs" --chains 8 --quiet --sampler $sampler < answers.txt > /dev/null 2> err.txt ||
    ! cmp -s Results.txt results.before; then
    echo "FAILED: $sampler: $((low * 11 / 10)) sweeps not refused before any change"; failed=1
  fi
done
exit $failed
