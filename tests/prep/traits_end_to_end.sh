#!/usr/bin/env bash
# Several traits along the whole road, on the worked example with a second
# trait: repgibbs-prep (trait = milk_kg fat_kg, some cells empty) ->
# repgibbs with the command prep prints (--traits 2 --missing, two chains)
# -> repgibbs-prep backmap: each trait's columns, all chains pooled.
# Usage: traits_end_to_end.sh PREP REPGIBBS EXAMPLE_DIR
set -euo pipefail
prep=$(realpath "$1") repgibbs=$(realpath "$2") example=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fat_kg: 4 % of the milk plus a little of the days in milk; every 7th
# record has no fat, every 11th no milk.
awk -F, -v OFS=, 'NR == 1 {print $0, "fat_kg"; next}
  {fat = sprintf("%.3f", $5 * 0.04 + $4 * 0.0005)}
  NR % 7 == 0 {fat = ""} NR % 11 == 0 {$5 = ""} {print $0, fat}' "$example/records.csv" >"$work/records.csv"
cp "$example/pedigree.csv" "$work/"
sed -e 's/^trait .*/trait      = milk_kg fat_kg/' -e 's/^chain .*/chain      = 600/' -e 's/^burnin .*/burnin     = 100/' \
  "$example/model.txt" >"$work/model.txt"
"$prep" "$work/model.txt" --out "$work/run" >"$work/prep.log"
command=$(grep -o 'repgibbs --recommended --traits 2 --missing -9999 < answers.txt' "$work/prep.log") ||
  { cat "$work/prep.log"; echo "prep does not print the command with --traits 2 --missing"; exit 1; }
cd "$work/run"
"$repgibbs" --recommended --chains 2 --traits 2 --missing -9999 <answers.txt >console.log 2>&1 ||
  { cat console.log; echo "repgibbs failed ($command --chains 2)"; exit 1; }
[ -s Solutions.chain2.txt ] || { echo "no Solutions.chain2.txt"; exit 1; }
"$prep" backmap --dir . >backmap.log || { cat backmap.log; echo "backmap failed"; exit 1; }
grep -q "Solutions.chain2.txt" backmap.log || { cat backmap.log; echo "backmap did not pool chain 2"; exit 1; }

header='id,number,ebv_1,sd_1,reliability_1,pe_1,pe_sd_1,ebv_2,sd_2,reliability_2,pe_2,pe_sd_2'
head -1 breeding_values.csv | grep -qx "$header" || { head -1 breeding_values.csv; echo "bad header"; exit 1; }
real_animals=$(awk -F, 'NR > 1 && $3 != "phantom"' animal_map.csv | wc -l)
rows=$(($(wc -l <breeding_values.csv) - 1))
[ "$rows" -eq "$real_animals" ] || { echo "breeding_values.csv has $rows rows, expected $real_animals"; exit 1; }
# Every row has both traits' breeding values, SDs and reliabilities (in
# [0, 1]), sorted by trait 1; the two traits' values differ.
awk -F, 'NR == 1 {next}
  NF != 12 || $3 == "" || $8 == "" || $5 < 0 || $5 > 1 || $10 < 0 || $10 > 1 {print "bad row " NR ": " $0; bad = 1}
  NR > 2 && $3 + 0 > previous + 0 {print "not sorted at line " NR; bad = 1}
  {previous = $3; differ += ($3 != $8)}
  END {if (!differ) {print "trait 2 repeats trait 1"; bad = 1}; exit bad}' breeding_values.csv
echo "traits end to end: $rows animals mapped back with 2 traits"
