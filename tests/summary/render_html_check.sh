#!/usr/bin/env bash
# Renders HTML reports in headless Chromium at 1280 px, the width of a
# laptop screen, and checks what a reader sees:
#   - the cells flagged for a low ESS or a high R-hat in the shaded rows of
#     the variance components show their warning colour (a style rule of the
#     row once painted over them);
#   - no horizontal scroll (the table of all parameters once ran 300 px past
#     the page), no text of a plot cut at its edge (the last sweep of a
#     trace once read "10000" for 100000), no bullet of the verdict split
#     across two columns;
#   - a heavy-tailed VPe gets a readable density (its 95 % HPD interval
#     fills at least a third of the plot, not a spike at one side), and
#     large-scale figures print to significant digits, not as 478104.8487.
# The second report is built to provoke these: 4 chains of 5 000, variances
# of 10^4 to 10^6, a log VPe with SD 1.5, 40 levels, sweeps up to 100 000.
# Screenshots stay in WORK_DIR (report.png, hard.png). Exit 77 (skipped)
# without Chromium.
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
mkdir -p "$work/hard"
"$make_chains" "$work" 3 400
"$summary_tool" --drop 100 --html "$work/report.html" "$work"/chain{1,2,3}.txt > "$work/table.txt"
"$make_chains" "$work/hard" 4 5000 20000 1.5 40
"$summary_tool" --burn-in 0 --lag 20 --html "$work/hard.html" "$work"/hard/chain{1,2,3,4}.txt > "$work/hard.txt"
grep -q "<svg" "$work/report.html"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
run_chromium() {  # run_chromium LOG ARGS...
  local log=$1
  shift
  timeout 300 "$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync --hide-scrollbars \
    --user-data-dir="$profile" --window-size=1280,3000 "$@" > "$log" 2>&1 || true
}
# The reports have no script of their own; a copy of each gets one that
# writes what it finds into the DOM.
probe='<script>
const b = document.body.dataset;
b.flagged = [...document.querySelectorAll("tr.group td.warn, tr.group td.bad")].map(c => c.className + "=" + getComputedStyle(c).backgroundColor).join(";");
const problems = [];
const page = document.documentElement;
if (page.scrollWidth > window.innerWidth) problems.push("horizontal scroll: the page is " + page.scrollWidth + " px wide in " + window.innerWidth);
for (const svg of document.querySelectorAll("svg")) {
  const width = svg.viewBox.baseVal.width;
  for (const t of svg.querySelectorAll("text:not([transform])")) {
    const box = t.getBBox();
    if (box.x < -0.5 || box.x + box.width > width + 0.5) problems.push("cut at the edge of a plot: " + t.textContent);
  }
}
for (const li of document.querySelectorAll(".verdict li"))
  if (li.getClientRects().length > 1) problems.push("bullet split across columns: " + li.textContent.slice(0, 60));
for (const svg of document.querySelectorAll("svg.density")) {
  const hpd = [...svg.querySelectorAll("line.hpd")].map(l => l.x1.baseVal.value);
  if (hpd.length === 2 && Math.abs(hpd[1] - hpd[0]) < 476 / 3)
    problems.push("density squeezed: " + svg.querySelector("text.t").textContent + ", its HPD interval " + Math.abs(hpd[1] - hpd[0]).toFixed(0) + " of 476 px");
}
for (const cell of document.querySelectorAll("td, .key b"))
  if (/[0-9]{6,}[.][0-9]/.test(cell.textContent)) problems.push("not to significant digits: " + cell.textContent);
b.layout = problems.length ? problems.join(" | ") : "ok";
</script></body>'
for report in report hard; do
  run_chromium "$work/$report.log" --screenshot="$work/$report.png" "file://$work/$report.html"
  awk -v probe="$probe" '{ if (sub(/<\/body>/, "")) { print $0 probe } else print }' "$work/$report.html" > "$work/$report-probe.html"
  run_chromium "$work/$report-probe.log" --dump-dom "file://$work/$report-probe.html"
  cp "$work/$report-probe.log" "$work/$report-probe.dom"
  if [ ! -s "$work/$report.png" ]; then
    echo "no screenshot of $report.html written; Chromium said:"
    cat "$work/$report.log"
    exit 1
  fi
  # A blank page compresses to almost nothing; plots and text do not.
  size=$(stat -c %s "$work/$report.png")
  if [ "$size" -lt 50000 ]; then
    echo "screenshot $work/$report.png is only $size bytes: the page looks empty"
    exit 1
  fi
  layout=$(grep -o 'data-layout="[^"]*"' "$work/$report-probe.dom" | head -1 | sed 's/^data-layout="//; s/"$//')
  if [ "$layout" != ok ]; then
    echo "$report.html at 1280 px: ${layout:-Chromium did not run the probe}"
    head -c 2000 "$work/$report-probe.log"
    exit 1
  fi
  echo "rendered: $work/$report.png ($size bytes), layout ok"
done

flagged=$(grep -o 'data-flagged="[^"]*"' "$work/report-probe.dom" | head -1 | sed 's/^data-flagged="//; s/"$//')
if [ -z "$flagged" ]; then
  echo "no flagged cell in a shaded row was found in report.html"
  exit 1
fi
echo "flagged cells: $flagged"
IFS=';' read -ra cells <<< "$flagged"
for c in "${cells[@]}"; do
  case "$c" in
    "warn=rgb(253, 226, 196)"|"bad=rgb(247, 195, 201)") ;;
    *) echo "a flagged cell is not shown in its warning colour: $c"; exit 1 ;;
  esac
done
