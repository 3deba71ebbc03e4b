#!/usr/bin/env bash
# Renders the HTML report of three short synthetic chains in headless
# Chromium: a screenshot must come out, and the cells flagged for a low ESS
# or a high R-hat in the shaded rows of the variance components must show
# their warning colour in the rendered page (a style rule of the row once
# painted over them). Exit 77 (skipped) without Chromium.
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
"$make_chains" "$work" 3 400
"$summary_tool" --drop 100 --html "$work/report.html" "$work"/chain{1,2,3}.txt > "$work/table.txt"
grep -q "<svg" "$work/report.html"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
timeout 90 "$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --screenshot="$work/report.png" --window-size=1200,3000 \
  "file://$work/report.html" > "$work/chromium.log" 2>&1 || true
# The report has no script of its own; a copy gets one that writes the
# computed background of every flagged cell of a shaded row into the DOM.
sed 's|</body>|<script>document.body.dataset.probe=[...document.querySelectorAll("tr.group td.warn, tr.group td.bad")].map(c=>c.className+"="+getComputedStyle(c).backgroundColor).join(";")</script></body>|' \
  "$work/report.html" > "$work/probe.html"
timeout 90 "$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --dump-dom "file://$work/probe.html" > "$work/probe.dom" 2> "$work/probe.log" || true
probe=$(grep -o 'data-probe="[^"]*"' "$work/probe.dom" | head -1 | sed 's/^data-probe="//; s/"$//')
if [ -z "$probe" ]; then
  echo "no flagged cell in a shaded row was found, or Chromium did not run the probe:"
  head -c 2000 "$work/probe.log"
  exit 1
fi
echo "flagged cells: $probe"
IFS=';' read -ra cells <<< "$probe"
for c in "${cells[@]}"; do
  case "$c" in
    "warn=rgb(253, 226, 196)"|"bad=rgb(247, 195, 201)") ;;
    *) echo "a flagged cell is not shown in its warning colour: $c"; exit 1 ;;
  esac
done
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
