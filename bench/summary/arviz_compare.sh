#!/usr/bin/env bash
# Times repgibbs-summary against ArviZ's az.summary on the same draws:
# CHAINS synthetic chains of DRAWS saved samples, as summary-make-chains
# writes them, with LEVELS levels in the first effect: 11 + LEVELS columns
# and 15 + LEVELS parameters with VP, h2, rep and c2 (46, the default: 57
# columns, 61 parameters; 3: the small model of 14 columns, 18 parameters).
# ArviZ is timed where python3 can import it (numpy, pandas, arviz); the
# draws reach it through repgibbs-summary's --draws-csv, and only
# az.summary itself is timed (reading the CSV is not). Without ArviZ the
# script says so and times repgibbs-summary alone.
#   bench/summary/arviz_compare.sh BUILD_DIR [CHAINS DRAWS [LEVELS]]
# e.g. bench/summary/arviz_compare.sh build 4 50000; bench/summary/arviz_compare.sh build 1 1000000 3
set -euo pipefail
build=${1:?usage: arviz_compare.sh BUILD_DIR [CHAINS DRAWS [LEVELS]]}
chains=${2:-4}
draws=${3:-50000}
levels=${4:-46}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/summary-make-chains" "$work" "$chains" "$draws" 1 0.3 "$levels"
files=()
for c in $(seq 1 "$chains"); do files+=("$work/chain$c.txt"); done
echo "repgibbs-summary, $chains x $draws draws, $((15 + levels)) parameters (load average $(cut -d' ' -f1-3 /proc/loadavg)):"
/usr/bin/time -f "  %e s wall, %U + %S s CPU, %M KB peak" "$build/summary/repgibbs-summary" "${files[@]}" 2>&1 > /dev/null
echo "  draws as doubles: $((chains * draws * (15 + levels) * 8 / 1024)) KB (as the peak, in 1024 bytes)"
if ! python3 -c "import arviz, numpy, pandas" 2>/dev/null; then
  echo "ArviZ: not installed here (python3 cannot import arviz, numpy and pandas); not timed"
  exit 0
fi
"$build/summary/repgibbs-summary" --draws-csv "$work/draws.csv" "${files[@]}" > /dev/null
python3 - "$work/draws.csv" <<'PY'
import sys, time
import arviz as az, numpy as np, pandas as pd
table = pd.read_csv(sys.argv[1])
chains = sorted(table["chain"].unique())
columns = [c for c in table.columns if c not in ("chain", "sample")]
posterior = {c: np.stack([table.loc[table["chain"] == k, c].to_numpy() for k in chains]) for c in columns}
data = az.from_dict(posterior=posterior)
start = time.perf_counter()
az.summary(data)
print("  az.summary (ArviZ %s): %.2f s" % (az.__version__, time.perf_counter() - start))
PY
