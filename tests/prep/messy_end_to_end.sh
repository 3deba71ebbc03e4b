#!/usr/bin/env bash
# The messy variant of the worked example (BOM, CRLF, semicolons, decimal
# commas, quoted values with commas, German column names with blanks,
# pedigree columns in another order, codes for unknown parents) goes the
# whole road to breeding values, and they are exactly those of the clean
# example: the preparation writes the same inputs.
# Usage: messy_end_to_end.sh PREP REPGIBBS CLEAN_EXAMPLE_DIR MESSY_EXAMPLE_DIR
set -euo pipefail
prep=$(realpath "$1") repgibbs=$(realpath "$2") clean=$(realpath "$3") messy=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "messy example: $*"; exit 1; }

"$prep" "$clean/model.txt" --out "$work/clean" >/dev/null
"$prep" "$messy/model.txt" --out "$work/messy" >"$work/messy.log"
for f in data.txt pedi.txt answers.txt animal_map.csv prep_fingerprint.txt; do
  cmp -s "$work/clean/$f" "$work/messy/$f" || fail "$f differs from the clean example's"
done

[ "$(cut -d, -f2,3 "$work/messy/dropped_records.csv" | tr '\n' ' ')" = "line,id 9,COW-032 21,COW-027 35,COW-025 " ] ||
  fail "dropped_records.csv: $(cat "$work/messy/dropped_records.csv")"

for variant in clean messy; do
  (cd "$work/$variant" && "$repgibbs" <answers.txt >console.log 2>&1 && "$prep" backmap --dir . >backmap.log) ||
    fail "the $variant road failed: $(cat "$work/$variant"/*.log)"
done
[ "$(wc -l <"$work/messy/breeding_values.csv")" -gt 40 ] || fail "too few breeding values"
cmp -s "$work/clean/breeding_values.csv" "$work/messy/breeding_values.csv" ||
  fail "breeding values differ from the clean example's"

# Without its settings the same files are refused or warned about, never
# prepared into other inputs without a word.
if "$prep" "$messy/model.txt" --out "$work/point" --decimal_separator . >/dev/null 2>"$work/point.err"; then
  fail "decimal commas read with a point were accepted"
fi
grep -q 'Milch kg is "23,0": a number with a decimal comma' "$work/point.err" || fail "no decimal comma message: $(cat "$work/point.err")"
# UNBEKANNT, undeclared, stands for sires and dams alike: refused, and named.
if "$prep" "$messy/model.txt" --out "$work/codes" --unknown_parent "DE0000000000 -" >/dev/null 2>"$work/codes.err"; then
  fail "an undeclared unknown-parent code was accepted"
fi
grep -q 'parent UNBEKANNT is never listed as an animal and has [0-9]* offspring' "$work/codes.err" ||
  fail "no warning about the undeclared unknown-parent code: $(cat "$work/codes.err")"
echo "messy example: same inputs and breeding values as the clean one"
