#!/usr/bin/env bash
# A breeder's whole road on the worked example, in a temporary folder:
# repgibbs-prep -> repgibbs -> repgibbs-summary -> repgibbs-prep backmap.
# Usage: end_to_end.sh PREP REPGIBBS SUMMARY EXAMPLE_DIR
set -euo pipefail
prep=$1 repgibbs=$2 summary=$3 example=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$prep" "$example/model.txt" --out "$work/run" >"$work/prep.log"
cd "$work/run"
"$repgibbs" <answers.txt >console.log 2>&1 || { cat console.log; echo "repgibbs failed"; exit 1; }
for f in Results.txt Solutions.txt; do
  [ -s "$f" ] || { echo "repgibbs wrote no $f"; exit 1; }
done
"$summary" Results.txt --csv summary.csv >summary.log 2>&1 || { cat summary.log; echo "repgibbs-summary failed"; exit 1; }
"$prep" backmap --dir . >backmap.log

# One row per real animal of the map, no phantom, best breeding value first,
# every animal with records present under its own identifier.
real_animals=$(awk -F, 'NR > 1 && $3 != "phantom"' animal_map.csv | wc -l)
rows=$(($(wc -l <breeding_values.csv) - 1))
[ "$rows" -eq "$real_animals" ] || { echo "breeding_values.csv has $rows rows, expected $real_animals"; exit 1; }
head -1 breeding_values.csv | grep -qx 'id,number,ebv,sd,reliability,pe,pe_sd' || { echo "bad header"; exit 1; }
if grep -q '^phantom_' breeding_values.csv; then echo "phantom parent in breeding_values.csv"; exit 1; fi
awk -F, 'NR > 2 && $3 + 0 > previous + 0 { print "not sorted at line " NR; bad = 1 } NR > 1 { previous = $3 } END { exit bad }' \
  breeding_values.csv
for id in $(awk -F, 'NR > 1 && $3 == "recorded" { print $2 }' animal_map.csv); do
  grep -q "^$id,.*,.*,.*,.*,[^,]\+,[^,]\+$" breeding_values.csv || { echo "no breeding value with permanent effect for $id"; exit 1; }
done
echo "end to end: $rows animals mapped back"
