#!/usr/bin/env bash
# A random effect along the whole road, on the worked example: model.txt
# says random = herd -> repgibbs-prep reports herd as random effect 1 and
# prints the command with --random-effect 1 -> repgibbs runs it (two chains)
# -> repgibbs-prep backmap writes the herds' solutions under their names.
# Then the model files that cannot work are refused, naming model.txt's line.
# Usage: random_end_to_end.sh PREP REPGIBBS EXAMPLE_DIR
set -euo pipefail
prep=$(realpath "$1") repgibbs=$(realpath "$2") example=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

cp "$example/records.csv" "$example/pedigree.csv" "$work/"
sed -e 's/^chain .*/chain      = 600/' -e 's/^burnin .*/burnin     = 100/' "$example/model.txt" >"$work/model.txt"
echo "random     = herd" >>"$work/model.txt"
"$prep" "$work/model.txt" --out "$work/run" >"$work/prep.log" || { cat "$work/prep.log"; fail "prep failed"; }
grep -q "^  random effect 1 herd  *3 levels" "$work/prep.log" || { cat "$work/prep.log"; fail "report: herd not random"; }
grep -q "^  fixed effect 2 calving_season " "$work/prep.log" || { cat "$work/prep.log"; fail "report: season not fixed"; }
grep -q "repgibbs --recommended --random-effect 1 < answers.txt" "$work/prep.log" ||
  { cat "$work/prep.log"; fail "prep does not print the command with --random-effect 1"; }
cd "$work/run"
"$repgibbs" --recommended --chains 2 --random-effect 1 <answers.txt >console.log 2>&1 ||
  { cat console.log; fail "repgibbs --random-effect 1 failed"; }
grep -q "^4 random 1 3 0 " Solutions.txt || { head -6 Solutions.txt; fail "Solutions.txt: no random rows"; }
"$prep" backmap --dir . >backmap.log || { cat backmap.log; fail "backmap failed"; }
grep -q "wrote 3 levels of random effects to ./random_effect_levels.csv" backmap.log ||
  { cat backmap.log; fail "backmap does not say it wrote the random levels"; }
head -1 random_effect_levels.csv | grep -qx "effect,column,level,code,mean,sd" ||
  { cat random_effect_levels.csv; fail "bad header"; }
# Every herd of the data, by its code, once, with the level level_map.csv
# gives it; the means are numbers and not all equal.
awk -F, 'FNR == NR && $1 == 1 {level[$4] = $3; n++; next} FNR == NR {next}
  FNR == 1 {next}
  $1 != 1 || $2 != "herd" || !($4 in level) || level[$4] != $3 || $5 !~ /^-?[0-9.e+-]+$/ {print "bad row: " $0; bad = 1}
  {seen[$4]++; mean[FNR] = $5}
  END {
    for (c in level) if (seen[c] != 1) {print "herd " c " written " seen[c] + 0 " times"; bad = 1}
    if (mean[2] == mean[3] && mean[3] == mean[4]) {print "every herd has the same solution"; bad = 1}
    exit bad
  }' level_map.csv random_effect_levels.csv || { cat level_map.csv random_effect_levels.csv; fail "random levels"; }
[ "$(grep -c . random_effect_levels.csv)" -eq 4 ] || { cat random_effect_levels.csv; fail "expected 3 herds"; }

# Refused with exit 2 before anything is written, naming the line of random.
refused() {  # model line appended, text of the message
  sed -e '/^random /d' "$work/model.txt" >"$work/bad.txt"
  printf '%s\n' "$1" >>"$work/bad.txt"
  local line status=0
  line=$(grep -c '' "$work/bad.txt")
  "$prep" "$work/bad.txt" --out "$work/bad" >"$work/bad.log" 2>&1 || status=$?
  [ "$status" -eq 2 ] || { cat "$work/bad.log"; fail "$1: exit $status, expected 2"; }
  grep -qF "bad.txt:$line: $2" "$work/bad.log" || { cat "$work/bad.log"; fail "$1: message lacks 'bad.txt:$line: $2'"; }
  [ ! -e "$work/bad" ] || fail "$1: wrote $work/bad"
}
refused "random = cow" "random: column cow is not one of the fixed effects (fixed = herd calving_season)"
refused "random = days_in_milk" "random: column days_in_milk is not one of the fixed effects"
refused "random = herd herd" "random: column herd is named twice"
sed -i 's/^trait .*/trait      = milk_kg days_in_milk/; s/^covariates .*//' "$work/model.txt"
refused "random = herd" "random: random effects are fitted for one trait only"
echo "random end to end: 3 herds mapped back as a random effect"
