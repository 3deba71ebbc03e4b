#!/usr/bin/env bash
# repgibbs against a peer on one shared simulated data set: the two-trait
# animal model with repeated records (G0 through the pedigree, P0, R0, one
# fixed effect and a covariate per trait), fitted by repgibbs --traits 2 and
# by JAGS (a general Gibbs sampler, through R's rjags), with the same
# inverse Wishart priors. Prints the posterior mean of every variance,
# covariance, h2, rep and correlation from both with its Monte Carlo error
# (bench/peer_traits.R says how it is computed), and exits 1 when a
# difference exceeds 3 standard errors.
#
#   bench/peer_traits.sh [-b BUILD] [-a ANIMALS] [-n NU] [-i JAGS_ITERATIONS]
#
# Defaults: 400 pedigree animals over 5 generations, 2/3 of them with 3
# records, a 10-level effect, one covariate, no missing observation (JAGS
# cannot have a record partly observed under one bivariate normal, so missing
# traits are left out of the comparison); priors nu = 5, scale matrix I for
# R0, G0 and P0 (prior means 2.5 I). repgibbs: 4 chains of 110 000 sweeps,
# 10 000 burn-in, lag 10; JAGS: 4 chains of 20 000 iterations after 1 000
# adaptation and 4 000 burn-in, every 2nd kept.
# Needs Rscript with the rjags and coda packages (Debian: jags, r-cran-rjags);
# without them it says so and exits 0. Several CPU minutes: run it under
# `flock /work/bench.lock`.
set -euo pipefail
build=build animals=400 nu=5 iterations=20000
while getopts "b:a:n:i:" o; do
  case $o in
    b) build=$OPTARG ;; a) animals=$OPTARG ;; n) nu=$OPTARG ;; i) iterations=$OPTARG ;;
    *) exit 2 ;;
  esac
done
here=$(dirname "$(realpath "$0")")
if ! command -v Rscript >/dev/null || ! Rscript -e 'library(rjags); library(coda)' >/dev/null 2>&1; then
  echo "peer_traits: skipped, JAGS is not installed here (needs Rscript with rjags and coda: apt-get install jags r-cran-rjags)"
  exit 0
fi
build=$(realpath "$build")
work=$(mktemp -d /tmp/repgibbs-peer.XXXXXX)
trap 'rm -rf "$work"' EXIT

"$build"/examples/repgibbs-simulate --out "$work" --traits 2 --animals "$animals" --generations 5 \
  --with-records 2/3 --records 3 --effects 10 --covariates 1 --seed 2 \
  --chain 110000,10000,10 --answer-seed 4242 >/dev/null
(cd "$work" && "$build"/repgibbs --quiet --traits 2 --chains 4 \
  --prior VE="$nu",1,0,1 --prior VA="$nu",1,0,1 --prior VPe="$nu",1,0,1 < answers.txt >/dev/null)
echo "data: repgibbs-simulate --traits 2 --animals $animals --seed 2 (truth: $(awk 'NR > 1 && $5 == 0 && $1 ~ /^[VC]/ {printf "%s %g ", $1, $6}' "$work"/truth.txt))"
echo "priors: inverse Wishart, nu = $nu, scale matrix I, for R0, G0 and P0"
Rscript "$here"/peer_traits.R "$work" "$nu" "$iterations" 2 4
