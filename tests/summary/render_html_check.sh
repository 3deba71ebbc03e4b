#!/usr/bin/env bash
# Renders the HTML report of three synthetic chains in headless Chromium and
# checks that a screenshot comes out. Exit 77 (skipped) without Chromium.
#   render_html_check.sh REPGIBBS_SUMMARY SUMMARY_MAKE_CHAINS WORK_DIR
set -euo pipefail
summary_tool=$1
make_chains=$2
work=$3
chromium=/usr/bin/chromium
if [ ! -x "$chromium" ]; then
  echo "skipped: $chromium is not installed"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
"$make_chains" "$work" 3 2000
"$summary_tool" --burn 200 --html "$work/report.html" "$work"/chain{1,2,3}.txt > "$work/table.txt"
grep -q "<svg" "$work/report.html"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
timeout 90 "$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --screenshot="$work/report.png" --window-size=1200,3000 \
  "file://$work/report.html" > "$work/chromium.log" 2>&1 || true
if [ ! -s "$work/report.png" ]; then
  echo "no screenshot written; Chromium said:"
  cat "$work/chromium.log"
  exit 1
fi
# A blank page compresses to almost nothing; plots and text do not.
size=$(stat -c %s "$work/report.png")
if [ "$size" -lt 50000 ]; then
  echo "screenshot $work/report.png is only $size bytes: the page looks empty"
  exit 1
fi
echo "rendered: $work/report.png ($size bytes)"
