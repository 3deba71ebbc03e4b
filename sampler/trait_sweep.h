#pragma once
// One sweep of the model with several traits (--traits T). Every record
// has T observations, the fixed effects and covariates their own solutions
// per trait, the additive effects covariance G0 (x) A, the permanent effects
// P0 (x) I and the residuals of a record R0. With the records completed
// (missing observations imputed, sampler/missing_traits.h) the equations are
// those of complete data: with C = Z'Z the single-trait data part (unit
// weights) and r = Z'Y the right-hand sides of the T traits, the
// coefficient of effects (i, t) and (j, s) is
//   C(i, j) R0^-1(t, s) + A^-1(a, b) G0^-1(t, s)  (additive positions a, b)
//                       + P0^-1(t, s) [i == j]    (permanent positions),
// so every T x T block of the equations is made of the single-trait
// elements and three T x T inverses, and the engines keep their
// single-trait storage: memory grows with T, time per element with T.
//
// A sweep:
//  1. per record in file order: its expectation mu (per trait), its missing
//     traits imputed given the observed ones, and its part of r;
//  2. positions i = 1 .. neq in increasing order, the T effects of each
//     drawn together (sampler/trait_block_draw.h) from precision
//        Q = C(i,i) R0^-1 [+ A^-1(a,a) G0^-1 | + P0^-1]
//     and Q mean = R0^-1 (r(i) - sum over j != i of C(i, j) x(j))
//                  [- G0^-1 sum over j != a of A^-1(a, j) x(additive j)],
//     the sums running over each row once, one running value per trait;
//  3. R0, G0 and P0 from their inverse Wishart full conditionals
//     (sampler/covariance_draws.h, sampler/covariance_priors.h), in that
//     order, from the residual cross-products of the completed records, the
//     additive a' A^-1 a and the permanent p'p (each T x T); under the
//     half-t prior each matrix's step first draws its auxiliary 1/a_k given
//     the matrix's value before the step (DrawCovarianceStep).
#include <cstdint>
#include <vector>

#include "model/equation_layout.h"
#include "model/storage.h"
#include "sampler/covariance_draws.h"
#include "sampler/covariance_priors.h"
#include "sampler/missing_traits.h"
#include "sampler/model_inputs.h"
#include "sampler/trait_block_draw.h"
#include "sampler/trait_covariances.h"
#include "sampler/trait_matrix.h"

// What the chain keeps between sweeps besides the effects and covariances:
// the completed observations, the right-hand sides, the patterns of missing
// traits and the diagonals of C and A^-1. Formed once per chain.
struct TraitWork {
  int traits = 0;
  std::vector<double> y;                // (ndata + 1) x T, observed values and the latest imputed ones
  std::vector<double> rhs;              // (neq + 1) x T, X'y per sweep
  std::vector<MissingPattern> patterns;  // the patterns of missing traits the records have
  std::vector<std::int32_t> patternOf;  // per record: its pattern, or -1 when it has every trait
  std::vector<double> dataDiagonal;     // C(i, i)
  std::vector<double> inverseDiagonal;  // A^-1(a, a)
  TraitVector bound{};                  // each trait's bound on the effects
};

TraitWork MakeTraitWork(const ModelInputs& in, const std::vector<double>& dataDiagonal,
                        const std::vector<double>& inverseDiagonal);

// The inverses of the three covariance matrices for a sweep.
struct TraitInverses {
  TraitMatrix r0, g0, p0;
};
TraitInverses InvertCovariances(const TraitCovariances& c);

// mu(t) = x(1, t) + x(additive, t) + x(permanent, t) + sum of X(k, j) x(j, t)
// over the fixed columns, for record k.
template <typename Engine>
void RecordExpectation(const ModelInputs& in, const Engine& engine, const std::vector<double>& x, int traits,
                       std::int32_t k, double* mu) {
  const DataRecords& rec = *in.records;
  const double* mean = x.data() + std::size_t(traits);
  const double* a = x.data() + std::size_t(AdditivePositionOf(*in.layout, rec, k)) * std::size_t(traits);
  const double* p = x.data() + std::size_t(PermanentPositionOf(*in.layout, rec, k)) * std::size_t(traits);
  for (int t = 0; t < traits; ++t) mu[t] = (mean[t] + a[t]) + p[t];
  AddFixedParts(engine, k, x.data(), traits, mu);
}

// Step 1: the missing traits imputed given the current effects and R0, and
// r = X'y of the completed records.
template <typename Engine, typename Generator>
void CompleteRecords(const ModelInputs& in, const Engine& engine, const std::vector<double>& x,
                     const TraitMatrix& r0, TraitWork& w, Generator& generator) {
  const int traits = w.traits;
  const DataRecords& rec = *in.records;
  for (MissingPattern& p : w.patterns) PrepareMissingPattern(p, r0);
  std::fill(w.rhs.begin(), w.rhs.end(), 0.0);
  double mu[kMaxTraits];
  const std::size_t n = std::size_t(traits);
  for (std::int32_t k = 1; k <= in.ndata; ++k) {
    double* y = w.y.data() + std::size_t(k) * n;
    const std::int32_t pattern = w.patternOf[std::size_t(k)];
    if (pattern >= 0) {
      RecordExpectation(in, engine, x, traits, k, mu);
      ImputeMissing(w.patterns[std::size_t(pattern)], mu, y, generator);
    }
    double* r1 = w.rhs.data() + n;
    double* ra = w.rhs.data() + std::size_t(AdditivePositionOf(*in.layout, rec, k)) * n;
    double* rp = w.rhs.data() + std::size_t(PermanentPositionOf(*in.layout, rec, k)) * n;
    for (int t = 0; t < traits; ++t) {
      r1[t] = r1[t] + y[t];
      ra[t] = ra[t] + y[t];
      rp[t] = rp[t] + y[t];
    }
    AddDesignProducts(engine, k, y, traits, w.rhs.data());
  }
}

enum class TraitBlock { kFixed, kAdditive, kPermanent };

// Step 2 for positions first .. last of one block.
template <TraitBlock kBlock, typename Engine, typename Generator>
[[gnu::noinline]] void DrawTraitPositions(const ModelInputs& in, const Engine& engine, const TraitInverses& inv,
                                          const TraitWork& w, std::vector<double>& x, Generator& generator,
                                          SamplerStats& stats, std::int32_t first, std::int32_t last) {
  const int traits = w.traits;
  const std::size_t n = std::size_t(traits);
  const std::int32_t f = in.layout->nfixcol;
  for (std::int32_t i = first; i <= last; ++i) {
    TraitVector u{}, v{};
    AddDataRowProducts(engine, x.data(), traits, i, u.data());
    const double* r = w.rhs.data() + std::size_t(i) * n;
    for (int t = 0; t < traits; ++t) u[std::size_t(t)] = r[t] - u[std::size_t(t)];
    TraitVector c = MultiplyTraits(inv.r0, u);
    const double cii = w.dataDiagonal[std::size_t(i)];
    TraitMatrix q = inv.r0;
    for (int s = 0; s < traits; ++s)
      for (int t = 0; t < traits; ++t) q(s, t) = cii * inv.r0(s, t);
    if constexpr (kBlock == TraitBlock::kAdditive) {
      AddRelationshipRowProducts(engine, x.data(), traits, i, v.data());
      const TraitVector g = MultiplyTraits(inv.g0, v);
      for (int t = 0; t < traits; ++t) c[std::size_t(t)] = c[std::size_t(t)] - g[std::size_t(t)];
      const double aii = w.inverseDiagonal[std::size_t(i - f)];
      for (int s = 0; s < traits; ++s)
        for (int t = 0; t < traits; ++t) q(s, t) = q(s, t) + aii * inv.g0(s, t);
    } else if constexpr (kBlock == TraitBlock::kPermanent) {
      for (int s = 0; s < traits; ++s)
        for (int t = 0; t < traits; ++t) q(s, t) = q(s, t) + inv.p0(s, t);
    }
    const TraitVector drawn = DrawTraitBlock(q, c, w.bound, generator, stats, i);
    double* xi = x.data() + std::size_t(i) * n;
    for (int t = 0; t < traits; ++t) xi[t] = drawn[std::size_t(t)];
  }
}

template <typename Engine, typename Generator>
void SampleTraitLocations(const ModelInputs& in, const Engine& engine, const TraitInverses& inv, const TraitWork& w,
                          std::vector<double>& x, Generator& generator, SamplerStats& stats) {
  const EquationLayout& l = *in.layout;
  DrawTraitPositions<TraitBlock::kFixed>(in, engine, inv, w, x, generator, stats, 1, l.nfixcol);
  DrawTraitPositions<TraitBlock::kAdditive>(in, engine, inv, w, x, generator, stats, l.nfixcol + 1,
                                            l.nfixcol + l.nped);
  DrawTraitPositions<TraitBlock::kPermanent>(in, engine, inv, w, x, generator, stats, l.nfixcol + l.nped + 1, l.neq);
}

// s + u v' for the upper triangle (s(t, q), t <= q), mirrored by the caller.
inline void AddOuterProduct(const double* u, const double* v, int traits, TraitMatrix& s) {
  for (int t = 0; t < traits; ++t)
    for (int q = t; q < traits; ++q) s(t, q) = s(t, q) + u[t] * v[q];
}
inline void MirrorUpper(TraitMatrix& s) {
  for (int t = 0; t < s.n; ++t)
    for (int q = 0; q < t; ++q) s(t, q) = s(q, t);
}

// Step 3: R0, G0, P0 from their full conditionals.
template <typename Engine, typename Generator>
void SampleTraitCovariances(const ModelInputs& in, const Engine& engine, const std::vector<double>& x,
                            const TraitWork& w, const CovariancePriors& priors, TraitCovariances& c,
                            Generator& generator) {
  const int traits = w.traits;
  const std::size_t n = std::size_t(traits);
  const EquationLayout& l = *in.layout;

  TraitMatrix se = ZeroTraitMatrix(traits);
  double mu[kMaxTraits], e[kMaxTraits];
  for (std::int32_t k = 1; k <= in.ndata; ++k) {
    RecordExpectation(in, engine, x, traits, k, mu);
    const double* y = w.y.data() + std::size_t(k) * n;
    for (int t = 0; t < traits; ++t) e[t] = y[t] - mu[t];
    AddOuterProduct(e, e, traits, se);
  }
  MirrorUpper(se);
  c.r0 = DrawCovarianceStep(se, in.ndata, priors.residual.value(), c.r0, generator, "R0 (the residual covariances)");

  TraitMatrix sa = ZeroTraitMatrix(traits);
  for (std::int32_t a = 1; a <= l.nped; ++a) {
    const std::int32_t i = l.nfixcol + a;
    TraitVector v{};
    AddRelationshipRowProducts(engine, x.data(), traits, i, v.data());
    const double* xa = x.data() + std::size_t(i) * n;
    const double aii = w.inverseDiagonal[std::size_t(a)];
    for (int t = 0; t < traits; ++t) v[std::size_t(t)] = v[std::size_t(t)] + aii * xa[t];
    AddOuterProduct(xa, v.data(), traits, sa);
  }
  MirrorUpper(sa);
  c.g0 = DrawCovarianceStep(sa, l.nped, priors.additive.value(), c.g0, generator, "G0 (the additive genetic covariances)");

  TraitMatrix sp = ZeroTraitMatrix(traits);
  for (std::int32_t a = 1; a <= l.nanimdata; ++a) {
    const double* xp = x.data() + std::size_t(l.nfixcol + l.nped + a) * n;
    AddOuterProduct(xp, xp, traits, sp);
  }
  MirrorUpper(sp);
  c.p0 = DrawCovarianceStep(sp, l.nanimdata, priors.permanent.value(), c.p0, generator, "P0 (the permanent environmental covariances)");
}
