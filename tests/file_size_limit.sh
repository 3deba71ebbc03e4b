#!/usr/bin/env bash
# A file size limit (ulimit -f) in the three tools: a write past it must end
# the program with its error status and a message naming the file, leave no
# staged file behind and keep the earlier output, as a full disk does (the
# limit's signal would otherwise kill the program without a word).
# Usage: file_size_limit.sh SUMMARY PREP SIMULATE PREP_EXAMPLE GOLDEN_RESULTS
set -uo pipefail
summary=$(realpath "$1") prep=$(realpath "$2") simulate=$(realpath "$3") example=$(realpath "$4")
golden=$(realpath "$5")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0

# limited STATUS FILE COMMAND...: runs it with files limited to 2 KiB.
limited() {
  local status=$1 file=$2
  shift 2
  (ulimit -f 2; exec "$@" >/dev/null 2>err.txt)
  local got=$?
  if [ "$got" -ne "$status" ] || ! grep -qF "$file: cannot write the file: File too large (a limit on file sizes" err.txt; then
    echo "FAILED: $* -> status $got (expected $status), stderr:"; cat err.txt
    failed=1
  fi
  if [ -n "$(find . -name '*.partial')" ]; then echo "FAILED: $* left $(find . -name '*.partial')"; failed=1; fi
}

cp -r "$example" prep
limited 2 prepared/prep_report.txt "$prep" prep/model.txt
[ -e prep/prepared/data.txt ] && { echo "FAILED: prep wrote data.txt past the limit"; failed=1; }

limited 1 sim/data.txt "$simulate" --out sim --animals 500
[ -e sim/data.txt ] && { echo "FAILED: simulate left data.txt"; failed=1; }

cp "$golden" Results.txt
"$summary" --html report.html Results.txt >/dev/null && cp report.html report.orig
limited 1 report.html "$summary" --html report.html Results.txt
cmp -s report.html report.orig || { echo "FAILED: the earlier report.html was not kept"; failed=1; }

exit $failed
