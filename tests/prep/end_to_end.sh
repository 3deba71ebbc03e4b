#!/usr/bin/env bash
# A breeder's whole road on the worked example, in a temporary folder:
# repgibbs-prep -> repgibbs -> repgibbs-summary -> repgibbs-prep backmap.
# Usage: end_to_end.sh PREP REPGIBBS SUMMARY EXAMPLE_DIR [run|backmap]
#   run      stops after the summary
#   backmap  goes on to the breeding values
set -euo pipefail
prep=$(realpath "$1") repgibbs=$(realpath "$2") summary=$(realpath "$3") example=$(realpath "$4")
mode=${5:-backmap}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$prep" "$example/model.txt" --out "$work/run" >"$work/prep.log"
grep -qF '3 levels (ef1lev1..ef1lev3 in Results.txt)' "$work/prep.log" ||
  { cat "$work/prep.log"; echo "the report does not name the levels of the herd"; exit 1; }
cd "$work/run"
"$repgibbs" <answers.txt >console.log 2>&1 || { cat console.log; echo "repgibbs failed"; exit 1; }
[ -s Results.txt ] || { echo "repgibbs wrote no Results.txt"; exit 1; }
saved=$(($(wc -l <Results.txt) - 1))
[ "$saved" -eq 150 ] || { echo "Results.txt has $saved samples, expected (2000-500)/10 = 150"; exit 1; }
"$summary" Results.txt --csv summary.csv >summary.log 2>&1 || { cat summary.log; echo "repgibbs-summary failed"; exit 1; }
[ -s summary.csv ] || { echo "repgibbs-summary wrote no summary.csv"; exit 1; }
if [ "$mode" = run ]; then
  echo "end to end: prep, repgibbs ($saved samples) and summary ran"
  exit 0
fi

[ -s Solutions.txt ] || { echo "repgibbs wrote no Solutions.txt"; exit 1; }
"$prep" backmap --dir . >backmap.log

# One row per real animal of the map, no phantom, best breeding value first,
# every animal with records present with its permanent environmental effect.
real_animals=$(awk -F, 'NR > 1 && $3 != "phantom"' animal_map.csv | wc -l)
rows=$(($(wc -l <breeding_values.csv) - 1))
[ "$rows" -eq "$real_animals" ] || { echo "breeding_values.csv has $rows rows, expected $real_animals"; exit 1; }
head -1 breeding_values.csv | grep -qx 'id,number,ebv,sd,reliability,pe,pe_sd' || { echo "bad header"; exit 1; }
if grep -q '^phantom_' breeding_values.csv; then echo "phantom parent in breeding_values.csv"; exit 1; fi
awk -F, 'NR > 2 && $3 + 0 > previous + 0 { print "not sorted at line " NR; bad = 1 } NR > 1 { previous = $3 } END { exit bad }' \
  breeding_values.csv
for id in $(awk -F, 'NR > 1 && $3 == "recorded" { print $2 }' animal_map.csv); do
  grep -q "^$id,[^,]*,[^,]*,[^,]*,[^,]*,[^,]\+,[^,]\+$" breeding_values.csv ||
    { echo "no breeding value with permanent effect for $id"; exit 1; }
done
# The run recorded the preparation's fingerprint; a new preparation of the
# same records in another order makes the old solutions refused.
grep -q '"matches_inputs": true' run.json || { echo "run.json does not record this preparation"; exit 1; }
{ head -1 "$example/records.csv"; tail -n +2 "$example/records.csv" | tac; } >"$work/reversed.csv"
"$prep" "$example/model.txt" --out "$work/run" --data "$work/reversed.csv" >/dev/null
if "$prep" backmap --dir . --out other.csv 2>backmap.err; then echo "backmap accepted the solutions of another preparation"; exit 1; fi
grep -q "does not belong to the current preparation" backmap.err || { cat backmap.err; exit 1; }
echo "end to end: $rows animals mapped back"
