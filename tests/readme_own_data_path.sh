#!/usr/bin/env bash
# Runs the README's own-data path, the commands of the block that follows
# the "own-data-path" marker exactly as written, on a copy of the messy
# example, with the built programs on PATH under their installed names. The
# README cannot then show a command, a file or an option the programs do
# not have.
# Usage: readme_own_data_path.sh README PREP REPGIBBS SUMMARY MESSY_EXAMPLE_DIR
set -uo pipefail
readme=$(realpath "$1") example=$(realpath "$5")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "README own-data path: $*"; exit 1; }

mkdir "$work/bin"
ln -s "$(realpath "$2")" "$work/bin/repgibbs-prep"
ln -s "$(realpath "$3")" "$work/bin/repgibbs"
ln -s "$(realpath "$4")" "$work/bin/repgibbs-summary"

# The first fenced block after the marker, without its fences.
awk '/<!-- own-data-path/ { marked = 1; next }
     marked && /^```/ { if (inside) exit; inside = 1; next }
     inside { print }' "$readme" > "$work/path.sh"
[ "$(grep -c . "$work/path.sh")" -ge 4 ] || fail "no block of commands after the own-data-path marker in $readme"

cp -r "$example" "$work/example"
(cd "$work/example" && PATH="$work/bin:$PATH" bash -euo pipefail "$work/path.sh") >"$work/log.txt" 2>&1 </dev/null ||
  { cat "$work/log.txt"; fail "a command failed:"$'\n'"$(cat "$work/path.sh")"; }

out=$work/example/prepared
[ -f "$out/report.html" ] || fail "no report.html in prepared/"
[ "$(head -n 1 "$out/breeding_values.csv")" = "id,number,ebv,sd,reliability,pe,pe_sd" ] || fail "breeding_values.csv: $(head -n 2 "$out/breeding_values.csv")"
[ "$(wc -l <"$out/breeding_values.csv")" -gt 40 ] || fail "too few breeding values"
grep -q '^COW-' "$out/breeding_values.csv" || fail "breeding_values.csv does not name the cows by their identifiers"
echo "README own-data path: ran as written on the messy example ($(($(wc -l <"$out/breeding_values.csv") - 1)) breeding values)"
