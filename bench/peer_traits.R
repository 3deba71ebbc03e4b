# Fits the two-trait animal model with repeated records of a repgibbs-simulate
# data set in JAGS (rjags) and compares its posterior means with those of
# repgibbs's chains on the same files. Called by bench/peer_traits.sh:
#
#   Rscript bench/peer_traits.R DIR NU ITERATIONS THIN CHAINS
#
# DIR holds data.txt, pedi.txt (as repgibbs-simulate writes them: one fixed
# effect, one covariate, two observations per record, no missing value) and
# repgibbs's Results.txt, Results.chain<k>.txt. NU is the degrees of freedom
# of the inverse Wishart prior of R0, G0 and P0, whose scale matrix is the
# identity (repgibbs --prior VE=NU,1,0,1 ...): in JAGS the precision matrix is
# Wishart with scale NU * I and NU degrees of freedom, the same prior.
#
# The model, as repgibbs fits it: y_rt = mean_t + level_t + slope_t x_r
# + a_it + pe_it + e_rt with (a_i1, a_i2) through the pedigree by G0 (A
# without inbreeding: Mendelian sampling variance 1/2, 3/4 or 1 of G0 for
# animals with two, one or no known parents), (pe_i1, pe_i2) ~ N(0, P0) and
# (e_r1, e_r2) ~ N(0, R0). The fixed effects have vague normal priors (SD
# 1000) in JAGS and flat priors in repgibbs, the first level is set to 0 and
# the covariate is centred in JAGS; none of this changes the posterior of
# the covariances.
#
# Monte Carlo error of a posterior mean, for both programs alike: SD / sqrt(ESS),
# ESS from coda's effectiveSize over the chains (spectral density at zero of
# an autoregressive fit, chain by chain, summed).
suppressPackageStartupMessages({ library(rjags); library(coda) })
args <- commandArgs(trailingOnly = TRUE)
dir <- args[1]
nu <- as.numeric(args[2])
iterations <- as.integer(args[3])
thin <- as.integer(args[4])
chains <- as.integer(args[5])

data <- as.matrix(read.table(file.path(dir, "data.txt")))
pedigree <- as.matrix(read.table(file.path(dir, "pedi.txt")))
n <- max(pedigree[, 1])
sire <- dam <- rep(n + 1, n)  # n + 1: the unknown parent, whose effect is 0
sire[pedigree[, 1]] <- ifelse(pedigree[, 2] > 0, pedigree[, 2], n + 1)
dam[pedigree[, 1]] <- ifelse(pedigree[, 3] > 0, pedigree[, 3], n + 1)
known <- (sire <= n) + (dam <= n)
mendelian_sd <- sqrt(c(1, 0.75, 0.5)[known + 1])
animal <- data[, 1]
with_records <- max(animal)
level <- data[, 2]
x <- data[, 3] - mean(data[, 3])
y <- data[, 4:5]

model <- "
model {
  for (i in 1:n) {
    w[i, 1:2] ~ dmnorm(zero, Ginv)
    for (t in 1:2) {
      a[i, t] <- 0.5 * (parent[sire[i], t] + parent[dam[i], t]) + mendelian_sd[i] * w[i, t]
      parent[i, t] <- a[i, t]
    }
  }
  parent[n + 1, 1] <- 0
  parent[n + 1, 2] <- 0
  for (i in 1:with_records) { pe[i, 1:2] ~ dmnorm(zero, Pinv) }
  for (t in 1:2) {
    intercept[t] ~ dnorm(0, 1.0E-6)
    slope[t] ~ dnorm(0, 1.0E-6)
    effect[1, t] <- 0
    for (l in 2:levels) { effect[l, t] ~ dnorm(0, 1.0E-6) }
  }
  for (r in 1:records) {
    for (t in 1:2) {
      mu[r, t] <- intercept[t] + effect[level[r], t] + slope[t] * x[r] + a[animal[r], t] + pe[animal[r], t]
    }
    y[r, 1:2] ~ dmnorm(mu[r, 1:2], Rinv)
  }
  Ginv ~ dwish(scale, nu)
  Pinv ~ dwish(scale, nu)
  Rinv ~ dwish(scale, nu)
  G0 <- inverse(Ginv)
  P0 <- inverse(Pinv)
  R0 <- inverse(Rinv)
}"
jags_data <- list(n = n, sire = sire, dam = dam, mendelian_sd = mendelian_sd,
                  with_records = with_records, levels = max(level), records = nrow(y),
                  animal = animal, level = level, x = x, y = y, zero = c(0, 0),
                  scale = nu * diag(2), nu = nu)
# Every chain starts at the trait means, effects 0 and unit covariance
# matrices (JAGS would draw the intercepts from their vague prior, and the
# animals' effects would take a long time to give the mean back).
inits <- lapply(seq_len(chains), function(k)
  list(.RNG.name = "base::Mersenne-Twister", .RNG.seed = k, intercept = colMeans(y),
       slope = c(0, 0), w = matrix(0, n, 2), pe = matrix(0, with_records, 2),
       Ginv = diag(2), Pinv = diag(2), Rinv = diag(2)))
seconds <- system.time({
  fit <- jags.model(textConnection(model), data = jags_data, inits = inits,
                    n.chains = chains, n.adapt = 1000, quiet = TRUE)
  update(fit, iterations %/% 5)
  jags_draws <- coda.samples(fit, c("R0", "G0", "P0"), iterations, thin = thin)
})[["elapsed"]]

# Both programs' draws as the same named columns.
named <- function(m) {
  pick <- function(kind, i, j) m[, sprintf("%s[%d,%d]", kind, i, j)]
  data.frame(VE_1 = pick("R0", 1, 1), CE_1_2 = pick("R0", 1, 2), VE_2 = pick("R0", 2, 2),
             VA_1 = pick("G0", 1, 1), CA_1_2 = pick("G0", 1, 2), VA_2 = pick("G0", 2, 2),
             VPe_1 = pick("P0", 1, 1), CPe_1_2 = pick("P0", 1, 2), VPe_2 = pick("P0", 2, 2))
}
derived <- function(d) {
  for (t in 1:2) {
    va <- d[[paste0("VA_", t)]]; vpe <- d[[paste0("VPe_", t)]]; ve <- d[[paste0("VE_", t)]]
    d[[paste0("h2_", t)]] <- va / (va + vpe + ve)
    d[[paste0("rep_", t)]] <- (va + vpe) / (va + vpe + ve)
  }
  d$rE_1_2 <- d$CE_1_2 / sqrt(d$VE_1 * d$VE_2)
  d$rA_1_2 <- d$CA_1_2 / sqrt(d$VA_1 * d$VA_2)
  d$rPe_1_2 <- d$CPe_1_2 / sqrt(d$VPe_1 * d$VPe_2)
  d
}
jags_chains <- lapply(jags_draws, function(m) derived(named(as.matrix(m))))
files <- c(file.path(dir, "Results.txt"),
           Sys.glob(file.path(dir, "Results.chain*.txt")))
repgibbs_chains <- lapply(files, function(f) {
  d <- read.table(f, header = TRUE)
  derived(d[, c("VE_1", "CE_1_2", "VE_2", "VA_1", "CA_1_2", "VA_2", "VPe_1", "CPe_1_2", "VPe_2")])
})

estimate <- function(chain_list, p) {
  draws <- mcmc.list(lapply(chain_list, function(d) mcmc(d[[p]])))
  pooled <- unlist(lapply(chain_list, function(d) d[[p]]))
  ess <- sum(effectiveSize(draws))
  c(mean = mean(pooled), se = sd(pooled) / sqrt(ess), ess = ess)
}
cat(sprintf("JAGS %s: %d chains x %d iterations (thin %d, after %d burn-in), %.0f s wall\n",
            jags.version(), chains, iterations, thin, iterations %/% 5, seconds))
cat(sprintf("repgibbs: %d chains x %d saved samples\n", length(repgibbs_chains), nrow(repgibbs_chains[[1]])))
cat("| parameter | repgibbs mean (MCSE) | JAGS mean (MCSE) | difference / SE | ESS repgibbs / JAGS |\n")
cat("| --- | --- | --- | --- | --- |\n")
worst <- 0
for (p in names(repgibbs_chains[[1]])) {
  r <- estimate(repgibbs_chains, p)
  j <- estimate(jags_chains, p)
  z <- (r[["mean"]] - j[["mean"]]) / sqrt(r[["se"]]^2 + j[["se"]]^2)
  worst <- max(worst, abs(z))
  cat(sprintf("| %s | %.4f (%.4f) | %.4f (%.4f) | %+.2f | %.0f / %.0f |\n",
              p, r[["mean"]], r[["se"]], j[["mean"]], j[["se"]], z, r[["ess"]], j[["ess"]]))
}
cat(sprintf("largest |difference| / SE: %.2f (beyond 3 would point to a fault)\n", worst))
quit(status = if (worst > 3) 1 else 0)
