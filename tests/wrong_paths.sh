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

# repgibbs-summary never writes over a file of a run folder it reads, however
# the output is spelled (another path, a symbolic or hard link, a file the
# run has not written yet); nothing in the folder changes.
mkdir owned && cd owned
cp "$golden/data.txt" "$golden/pedi.txt" "$golden/answers.txt" .
"$repgibbs" --quiet < answers.txt > /dev/null 2>&1 || { echo "FAILED: the run for the summary's outputs"; failed=1; }
printf 'id,animal\n' > animal_map.csv
ln -s run.json link.json && ln run.json hard.csv
before=$(ls -l --time-style=full-iso; md5sum *)
while IFS='|' read -r args part; do
  # shellcheck disable=SC2086
  expect 2 "$part" "$summary" $args
done <<'CASES'
. --draws-csv run.json|--draws-csv run.json would overwrite ./run.json, the run record beside ./Results.txt
Results.txt --html pedi.txt|--html pedi.txt would overwrite pedi.txt, an input of the run beside Results.txt
Results.txt --csv data.txt|--csv data.txt would overwrite data.txt, an input of the run beside Results.txt
. --csv ../owned/./Solutions.txt|would overwrite ./Solutions.txt, the solutions of a chain beside ./Results.txt
. --html checkpoint.repgibbs|would overwrite ./checkpoint.repgibbs, the run's checkpoint beside
. --csv Results.chain2.txt|would overwrite ./Results.chain2.txt, the results of a chain beside
. --draws-csv animal_map.csv|would overwrite ./animal_map.csv, a table of repgibbs-prep beside
. --csv link.json|--csv link.json would overwrite ./run.json, the run record beside ./Results.txt
. --csv hard.csv|--csv hard.csv would overwrite ./run.json, the run record beside ./Results.txt
Results.txt --solutions Solutions.txt --html answers.txt|--html answers.txt would overwrite answers.txt, the run's answers beside Results.txt
CASES
[ "$before" = "$(ls -l --time-style=full-iso; md5sum *)" ] || { echo "FAILED: the run folder changed"; failed=1; }
"$summary" . --csv summary.csv > /dev/null && [ -s summary.csv ] ||
  { echo "FAILED: a summary CSV beside the run was not written"; failed=1; }
cd "$work"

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
