#!/usr/bin/env bash
# A herd effect of 101 levels on the whole road: repgibbs prints the labels
# of levels 100 and 101 as "ef1lev**"; repgibbs-summary must read them back
# by position as ef1lev100 and ef1lev101, the names repgibbs-prep gives them
# in level_map.csv and its report, and backmap must map the breeding values
# back.
# Usage: wide_effect_end_to_end.sh PREP REPGIBBS SUMMARY
set -euo pipefail
prep=$(realpath "$1") repgibbs=$(realpath "$2") summary=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "$*"; exit 1; }

# Herds H001..H101, three cows each with two records; every cow has a
# known sire and dam among 20 founders.
{
  echo "animal,sire,dam"
  for f in $(seq 1 10); do echo "S$f,0,0"; echo "D$f,0,0"; done
  for h in $(seq 1 101); do
    for c in 1 2 3; do echo "C$h-$c,S$(((h + c) % 10 + 1)),D$(((h * c) % 10 + 1))"; done
  done
} >pedigree.csv
{
  echo "animal,herd,y"
  for h in $(seq 1 101); do
    for c in 1 2 3; do
      for r in 1 2; do printf 'C%d-%d,H%03d,%d.%d\n' "$h" "$c" "$h" $((20 + (h * 7 + c * 3 + r * 5) % 11)) $(((h + c + r) % 10)); done
    done
  done
} >records.csv
cat >model.txt <<MODEL
data = records.csv
pedigree = pedigree.csv
out = run
animal = animal
fixed = herd
trait = y
seed = 4711
chain = 200
burnin = 100
lag = 10
MODEL

"$prep" model.txt >prep.log 2>&1 || { cat prep.log; fail "repgibbs-prep failed"; }
cd run
# The report tells where levels 100 and 101 are, as the header and the summary name them.
grep -qF '101 levels (ef1lev1..ef1lev99 in Results.txt; from level 100 on the header of Results.txt shows "ef1lev**", repgibbs-summary names them ef1lev100..ef1lev101)' prep_report.txt ||
  { cat prep_report.txt; fail "prep_report.txt does not say where levels 100 and 101 are"; }
grep -q '^1,herd,101,H101,ef1lev101,6$' level_map.csv || fail "level_map.csv does not name level 101 ef1lev101"
"$repgibbs" <answers.txt >console.log 2>&1 || { cat console.log; fail "repgibbs failed"; }
head -1 Results.txt | grep -q 'ef1lev99    ef1lev\*\*    ef1lev\*\*' || fail "Results.txt header does not show levels 100 and 101 as ef1lev**"
"$summary" Results.txt --csv summary.csv >summary.log 2>&1 || { cat summary.log; fail "repgibbs-summary failed"; }
for name in ef1lev99 ef1lev100 ef1lev101; do
  grep -q "^$name," summary.csv || fail "summary.csv has no row $name"
done
[ -s Solutions.txt ] || fail "repgibbs wrote no Solutions.txt"
"$prep" backmap --dir . >backmap.log 2>&1 || { cat backmap.log; fail "repgibbs-prep backmap failed"; }
rows=$(($(wc -l <breeding_values.csv) - 1))
[ "$rows" -eq 323 ] || fail "breeding_values.csv has $rows animals, expected 303 cows and 20 founders"
echo "a 101-level effect went through prep, repgibbs, summary and backmap"
