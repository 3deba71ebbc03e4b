#!/usr/bin/env bash
# Writes docs/options.md, the reference of every option of the four
# programs, from their --help texts (the one place that documents an
# option, as for the man pages and the completions). The ctest test
# options_reference_current fails when the page and the programs differ.
# Usage: scripts/options-reference.sh [BUILD_DIR] > docs/options.md
#        scripts/options-reference.sh --check BUILD_DIR   (exit 1 when they differ)
set -euo pipefail
if [ "${1:-}" = --check ]; then
  here=$(dirname "$0")
  "$here/options-reference.sh" "$2" | diff -u "$here/../docs/options.md" - && exit 0
  echo "docs/options.md differs from the programs' --help (above); write it anew with:"
  echo "  scripts/options-reference.sh build > docs/options.md"
  exit 1
fi
build=${1:-build}
section() {  # TITLE GUIDE BINARY [ARGS]
  local title=$1 guide=$2 binary=$3
  shift 3
  printf '\n## %s\n\nExplained in its [user guide](%s).\n\n```\n' "$title" "$guide"
  "$binary" "$@" --help
  printf '```\n'
}
cat <<'INTRO'
# Options of the four programs

Every option of every program, as its `--help` prints it (this page is
written from those texts by `scripts/options-reference.sh build`, and a test
fails when they differ). All four programs read their options the same way:
`--name value` or `--name=value`; `--help` (or `-h`) prints the usage and
`--version` the version, both with exit status 0; a wrong command line ends
with a message naming the option and exit status 2. None of the options of
`repgibbs` is needed: without them every output is what it has always been.

- [repgibbs](#repgibbs)
- [repgibbs-summary](#repgibbs-summary)
- [repgibbs-prep](#repgibbs-prep)
- [repgibbs-simulate](#repgibbs-simulate)
INTRO
section repgibbs repgibbs.md "$build/repgibbs"
section repgibbs-summary repgibbs-summary.md "$build/summary/repgibbs-summary"
section repgibbs-prep repgibbs-prep.md "$build/prep/repgibbs-prep"
section repgibbs-simulate repgibbs-simulate.md "$build/examples/repgibbs-simulate"
