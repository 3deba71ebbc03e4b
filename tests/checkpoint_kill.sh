#!/usr/bin/env bash
# Checkpoint and resume under SIGKILL: runs killed at random moments (with a
# checkpoint every 30 ms some kills land while one is written) and resumed,
# killed again, until one ends; its files must be those of a run never
# interrupted, for both engines and with one and three chains, for two
# traits (--traits 2, on the two-trait fixture) with two chains, and for a
# random effect (its variance and the sums of it are in the state).
# Usage: checkpoint_kill.sh REPGIBBS GOLDEN_DIR SIMULATE
set -uo pipefail
repgibbs=$(realpath "$1") golden=$(realpath "$2") simulate=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
RANDOM=16  # the kill moments are random but the same on every test run

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds; fails when
# SECONDS pass first. The tests wait for what a run does, never for a time,
# so that they pass on a busy machine.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.02
  done
}
ended() { ! kill -0 "$1" 2>/dev/null; }
written_or_ended() { [ -e "$1" ] || ended "$2"; }  # FILE PID
removed_or_ended() { [ ! -e "$1" ] || ended "$2"; }
sed 's/^105$/150000/' "$golden/answers.txt" > "$work/answers.txt"
traits=$(realpath "$golden/../../two_traits")
sed 's/^400$/30000/' "$traits/answers.txt" > "$work/traits_answers.txt"

# (The last setup's folder serves the checks after the loop.)
for setup in "--traits 2 --chains 2" "--engine sparse --chains 3" "--engine dense --chains 3" "--engine sparse" \
             "--generator xoshiro256 --chains 2" "--fixed-coding reference --chains 2" \
             "--random-effect 1 --prior Vef1=2,1 --chains 2"; do
  ref="$work/ref" run="$work/run" inputs=$golden answers=$work/answers.txt
  case "$setup" in --traits*) inputs=$traits answers=$work/traits_answers.txt ;; esac
  rm -rf "$ref" "$run" && mkdir -p "$ref" "$run"
  cp "$inputs/data.txt" "$inputs/pedi.txt" "$ref/" && cp "$inputs/data.txt" "$inputs/pedi.txt" "$run/"
  (cd "$ref" && "$repgibbs" $setup --quiet < "$answers" > console.txt 2>/dev/null) || { echo "FAILED: $setup reference"; failed=1; continue; }
  kills=0 partial=0 resume="" finished=0
  for attempt in $(seq 1 40); do
    (cd "$run" && exec "$repgibbs" $setup --quiet --checkpoint-every 0.0005 $resume < "$answers" > console.txt 2> err.txt) &
    pid=$!
    sleep "0.$(( RANDOM % 5 + 1 ))$(( RANDOM % 10 ))"
    if kill -9 "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null
      kills=$((kills + 1))
      [ -e "$run/checkpoint.repgibbs.partial" ] && partial=$((partial + 1))
      # Killed before its first checkpoint: start afresh, as a user would.
      [ -e "$run/checkpoint.repgibbs" ] && resume=--resume || resume=""
    else
      wait "$pid" || { echo "FAILED: $setup $resume: $(cat "$run/err.txt")"; failed=1; }
      finished=1
      break
    fi
  done
  # A slow build (sanitizers, a loaded machine) can be killed 40 times before
  # it ends: the last resume then runs to its end unkilled.
  if [ "$finished" = 0 ]; then
    (cd "$run" && "$repgibbs" $setup --quiet --checkpoint-every 0.0005 $resume < "$answers" > console.txt 2> err.txt) ||
      { echo "FAILED: $setup $resume: $(cat "$run/err.txt")"; failed=1; }
  fi
  [ -e "$run/checkpoint.repgibbs" ] && { echo "FAILED: $setup left its checkpoint"; failed=1; }
  if [ -n "$resume" ] && ! grep -q '"resumed_at_cycle": [0-9]' "$run/run.json"; then
    echo "FAILED: $setup: run.json of the resumed run does not say so"; failed=1
  fi
  for f in "$ref"/Results*.txt "$ref"/Solutions*.txt; do
    cmp -s "$f" "$run/$(basename "$f")" || { echo "FAILED: $setup: $(basename "$f") differs after $kills kills"; failed=1; }
  done
  echo "$setup: killed $kills times ($partial during a checkpoint write), resumed to the same files"
done

# Killed while a checkpoint is being written: a model of 20 000 animals has
# a state of megabytes, and the kill comes as soon as its temporary file
# appears. The checkpoint before it must serve.
big="$work/big" ref="$work/bigref"
"$simulate" --animals 20000 --effects 20 --seed 3 --chain 600,100,10 --answer-seed 77 --out "$big" >/dev/null
mkdir -p "$ref" && cp "$big/data.txt" "$big/pedi.txt" "$ref/"
(cd "$ref" && "$repgibbs" --chains 2 --quiet < "$big/answers.txt" > /dev/null 2>&1)
cd "$big"
caught=0
for attempt in 1 2 3; do
  resume=""; [ -e checkpoint.repgibbs ] && resume=--resume
  "$repgibbs" --chains 2 --quiet --checkpoint-every 0.001 $resume < answers.txt > /dev/null 2>&1 &
  pid=$!
  # Spins without a pause: the temporary file lives only while it is written.
  deadline=$((SECONDS + 300))
  until [ -e checkpoint.repgibbs.partial ] || ended $pid || [ "$SECONDS" -ge "$deadline" ]; do :; done
  [ -e checkpoint.repgibbs.partial ] && kill -9 $pid 2>/dev/null && caught=$((caught + 1))
  wait $pid 2>/dev/null
done
resume=""; [ -e checkpoint.repgibbs ] && resume=--resume
"$repgibbs" --chains 2 --quiet $resume < answers.txt > /dev/null 2>&1 || { echo "FAILED: resuming the large model"; failed=1; }
for f in "$ref"/Results*.txt "$ref"/Solutions*.txt; do
  cmp -s "$f" "$big/$(basename "$f")" || { echo "FAILED: large model: $(basename "$f") differs"; failed=1; }
done
echo "large model: killed $caught times while a checkpoint was written, resumed to the same files"
[ $caught -ge 1 ] || { echo "FAILED: no kill landed in a checkpoint write"; failed=1; }

# A fresh start (without --resume) removes the checkpoint of an earlier run.
cd "$big"
"$repgibbs" --chains 2 --quiet --checkpoint-every 0.001 < answers.txt > /dev/null 2>&1 &
pid=$!
wait_until 300 written_or_ended checkpoint.repgibbs $pid
[ -e checkpoint.repgibbs ] || { echo "FAILED: the run left no checkpoint to remove"; failed=1; }
kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null
"$repgibbs" --quiet < answers.txt > /dev/null 2>&1 &
pid=$!
wait_until 300 removed_or_ended checkpoint.repgibbs $pid
kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null
[ -e checkpoint.repgibbs ] && { echo "FAILED: a fresh run left an earlier run's checkpoint"; failed=1; }

# A checkpoint of another run is refused, naming the difference.
cd "$run"
"$repgibbs" --generator xoshiro256 --chains 2 --checkpoint-every 0.0005 < "$work/answers.txt" >/dev/null 2>&1 &
pid=$!
wait_until 300 written_or_ended checkpoint.repgibbs $pid
kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null
if [ -e checkpoint.repgibbs ]; then
  cp data.txt data.orig
  echo "1 1 1 1 1 1" >> data.txt
  "$repgibbs" --generator xoshiro256 --chains 2 --resume < "$work/answers.txt" > /dev/null 2> err.txt
  status=$?
  grep -q 'belongs to another run: its data.txt is .* bytes with SHA-256' err.txt && [ $status -eq 1 ] ||
    { echo "FAILED: changed data.txt not refused: $(cat err.txt)"; failed=1; }
  "$repgibbs" --generator xoshiro256 --chains 3 --resume < "$work/answers.txt" > /dev/null 2> err.txt
  grep -q 'its number of chains is 2, this run.s is 3' err.txt ||
    { echo "FAILED: other chain count not refused: $(cat err.txt)"; failed=1; }
  # A chain's results file gone: refused before any file changes.
  cp data.orig data.txt && cp Results.txt results.before && rm Results.chain2.txt
  "$repgibbs" --generator xoshiro256 --chains 2 --resume < "$work/answers.txt" > /dev/null 2> err.txt
  grep -q '^repgibbs: cannot resume: "Results.chain2.txt" is missing' err.txt && ! grep -q resuming err.txt &&
    cmp -s Results.txt results.before || { echo "FAILED: a missing chain file: $(cat err.txt)"; failed=1; }
else
  echo "FAILED: the run left no checkpoint"; failed=1
fi
exit $failed
