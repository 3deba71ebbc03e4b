#!/usr/bin/env bash
# Paths of the wrong kind, in all four programs: an input that is a
# directory, and an output that would overwrite an input. Each must stop
# with a message that says so and leave the inputs as they were.
# Usage: wrong_paths.sh REPGIBBS SUMMARY PREP SIMULATE FIXTURES PREP_EXAMPLE
set -uo pipefail
repgibbs=$(realpath "$1") summary=$(realpath "$2") prep=$(realpath "$3") simulate=$(realpath "$4")
fixtures=$(realpath "$5") example=$(realpath "$6")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# expect STATUS MESSAGE-PART COMMAND...: runs it, checks the exit status and
# that standard error holds the message part.
expect() {
  local status=$1 part=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err" <"${STDIN:-/dev/null}"
  local got=$?
  if [ "$got" -ne "$status" ] || ! grep -qF -- "$part" "$work/err"; then
    echo "FAILED: $* -> status $got (expected $status), stderr:"; cat "$work/err"
    echo "  expected to contain: $part"
    failed=1
  fi
}
unchanged() {  # FILE COPY
  cmp -s "$1" "$2" || { echo "FAILED: $1 was changed"; failed=1; }
}

cd "$work"
golden=$fixtures/golden/given_seed_105_37_10
cp "$golden/expected/Results.txt" R.txt && cp R.txt R.orig

# repgibbs-summary: an output equal to an input; a folder that is not a run
# (a run's folder stands for its chains).
expect 2 "--csv R.txt is the input R.txt: writing it would overwrite the chain" "$summary" --csv R.txt R.txt
expect 2 "is the input R.txt" "$summary" --html ./R.txt R.txt
unchanged R.txt R.orig
mkdir chains
expect 1 "chains: a directory without Results.txt" "$summary" chains

# repgibbs: data.txt a folder.
mkdir run && cd run && cp "$golden/pedi.txt" . && mkdir data.txt
STDIN=$golden/answers.txt expect 1 'data.txt: is a directory, not a file' "$repgibbs"
# repgibbs: the answers a folder (it would read as empty answers).
STDIN=. expect 1 'console: the standard input is a directory, not the answers' "$repgibbs"
cd "$work"

# repgibbs-prep: a table that is a folder; an output folder that holds the
# tables read (its data.txt would overwrite them); backmap onto its input.
mkdir prep && cp "$example"/* prep/
mkdir prep/folder.csv
expect 2 "folder.csv: is a directory, not a file" "$prep" prep/model.txt --data prep/folder.csv
cp prep/records.csv prep/data.txt && cp prep/data.txt data.orig
expect 2 "the output prep/data.txt is the input prep/data.txt: writing it would overwrite" "$prep" prep/model.txt --data prep/data.txt --out prep
unchanged prep/data.txt data.orig
printf 'position kind effect level animal mean sd reliability\n' >prep/Solutions.txt
cp prep/Solutions.txt solutions.orig
expect 2 "the output prep/Solutions.txt is the input prep/Solutions.txt" "$prep" backmap --dir prep --out prep/Solutions.txt
unchanged prep/Solutions.txt solutions.orig

# repgibbs-simulate reads no file; its output folder that is a file is named.
touch afile
expect 1 "afile" "$simulate" --animals 10 --out afile

exit $failed
