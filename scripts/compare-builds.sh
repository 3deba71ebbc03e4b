#!/usr/bin/env bash
# Runs the golden fixtures with a set of options through the programs of two
# builds (other compilers, flags or versions) and compares every output byte
# for byte: Results and Solutions files of every chain, the console, the
# summary, a preparation and a simulation. run.json is left out (it holds
# times).
# Usage: scripts/compare-builds.sh DIR_A DIR_B [SOURCE_DIR]
#   DIR_A, DIR_B: folders holding repgibbs, repgibbs-summary, repgibbs-prep
#   and repgibbs-simulate, e.g. copies of a build's programs
set -uo pipefail
a=$(realpath "$1") b=$(realpath "$2") src=$(realpath "${3:-$(dirname "$0")/..}")
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
options=("" "--engine dense" "--deviates exact" "--sampler joint" "--sampler joint-expanded"
         "--generator xoshiro256 --stream 3" "--chains 3" "--inbreeding" "--prior VA=4,2 --prior VE=4,1"
         "--recommended --chains 2")
n=0 bad=0
for fixture in "$src"/tests/fixtures/golden/*/; do
  for opt in "${options[@]}"; do
    for side in a b; do
      d=$work/$side; rm -rf "$d"; mkdir -p "$d"; cp "$fixture"/data.txt "$fixture"/pedi.txt "$d"/
      bin=${!side}
      (cd "$d" && { cat "$fixture/answers.txt"; echo; } | "$bin/repgibbs" --quiet $opt > console.txt 2>stderr.txt
       "$bin/repgibbs-summary" --csv summary.csv . > summary.txt 2>&1; rm -f run.json)
    done
    [ "$(ls "$work/a")" = "$(ls "$work/b")" ] || { echo "DIFFERS: $(basename "$fixture") [$opt] the files written"; bad=$((bad+1)); }
    for f in $(cd "$work/a" && ls); do
      n=$((n+1))
      cmp -s "$work/a/$f" "$work/b/$f" || { echo "DIFFERS: $(basename "$fixture") [$opt] $f"; bad=$((bad+1)); }
    done
  done
done
for side in a b; do
  bin=${!side}
  rm -rf "$work/p"; cp -r "$src/examples/prep_example" "$work/p"  # one path: the report names it
  "$bin/repgibbs-prep" "$work/p/model.txt" > /dev/null && mv "$work/p" "$work/p$side"
  "$bin/repgibbs-simulate" --out "$work/s$side" --animals 300 --seed 5 > /dev/null
done
for f in data.txt pedi.txt answers.txt animal_map.csv level_map.csv prep_report.txt; do
  n=$((n+1)); cmp -s "$work/pa/prepared/$f" "$work/pb/prepared/$f" || { echo "DIFFERS: prep $f"; bad=$((bad+1)); }
done
for f in data.txt pedi.txt answers.txt truth.txt; do
  n=$((n+1)); cmp -s "$work/sa/$f" "$work/sb/$f" || { echo "DIFFERS: simulate $f"; bad=$((bad+1)); }
done
echo "$n files compared, $bad differ"
[ "$bad" -eq 0 ]
