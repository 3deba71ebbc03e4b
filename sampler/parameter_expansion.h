#pragma once
// Parameter expansion of the additive and permanent environmental effects
// (Liu, Rubin & Wu 1998, Biometrika 85:755-770; Liu & Wu 1999; for variance
// components Gelman, van Dyk, Huang & Boscardin 2008, J. Comp. Graph. Stat.
// 17:95-122). After the location sweep, all additive effects are scaled by
// one factor alpha and all permanent effects by one factor beta, each drawn
// from its distribution given everything but its variance: the move along
// the direction in which single-site Gibbs creeps (a and VA growing or
// shrinking together). VA and VPe are then drawn from the scaled effects, so
// a large step of the effects carries the variances with it.
//
// The move is exact for the posterior with the variance integrated out.
// Under a -> alpha a (n additive effects, flat prior on VA) the marginal
// posterior of a changes by |alpha|^-(n-2) (the integrated prior
// (a'A^-1 a)^-(n-2)/2), the map has Jacobian |alpha|^n, and the scale
// group's invariant measure is d alpha / |alpha|; with the likelihood of
// the records this gives the density of alpha
//     f(alpha) ~ |alpha| exp(-(alpha^2 S_aa - 2 alpha S_ar) / (2 VE)),
// S_aa = sum over records of a^2, S_ar = sum of a (y - everything but a),
// i.e. |alpha| times N(mu, s^2), mu = S_ar / S_aa, s^2 = VE / S_aa (the
// generalised Gibbs step of Liu & Sabatti 2000). It is drawn exactly by
// rejection from the envelope (|alpha - mu| + |mu|) N(mu, s^2), a mixture
// of a two-sided Rayleigh and a normal. The same for pe with beta. The
// derivation holds for the flat prior, so these samplers need flat priors
// on VA and VPe.
#include <cmath>
#include <cstdint>
#include <vector>

#include "sampler/deviates.h"
#include "sampler/model_inputs.h"

struct ExpansionSums {
  double saa = 0.0, sae = 0.0;  // a^2, a e over records (e the full residual)
  double spp = 0.0, spe = 0.0;  // pe^2, pe e
  double sap = 0.0;             // a pe
};

template <typename Engine>
ExpansionSums SumsForExpansion(const ModelInputs& in, const Engine& engine, const std::vector<double>& b) {
  const DataRecords& rec = *in.records;
  ExpansionSums s;
  for (std::int32_t k = 1; k <= in.ndata; ++k) {
    const double a = b[AdditivePositionOf(*in.layout, rec, k)];
    const double pe = b[PermanentPositionOf(*in.layout, rec, k)];
    double e = rec.observation[k] - b[1];
    e = e - a;
    e = e - pe;
    e = SubtractFixedPart(engine, k, b, e);
    s.saa += a * a;
    s.sae += a * e;
    s.spp += pe * pe;
    s.spe += pe * e;
    s.sap += a * pe;
  }
  return s;
}

// A draw from |x| N(x; mu, s^2).
template <typename Generator>
double DrawAbsoluteTimesNormal(double mu, double s, Generator& generator) {
  const double rayleighWeight = 2.0 * s * s;
  const double normalWeight = std::fabs(mu) * s * std::sqrt(2.0 * M_PI);
  const double rayleighShare = rayleighWeight / (rayleighWeight + normalWeight);
  for (;;) {
    double x;
    if (NextUniform(generator) < rayleighShare) {
      const double radius = s * std::sqrt(-2.0 * std::log(NextUniform(generator)));
      x = NextUniform(generator) < 0.5 ? -radius : radius;
    } else {
      x = s * XNOR(generator);
    }
    const double value = mu + x;
    if (NextUniform(generator) * (std::fabs(x) + std::fabs(mu)) <= std::fabs(value)) return value;
  }
}

// Scales the additive effects by alpha and the permanent effects by beta.
template <typename Engine, typename Generator>
void ExpandAndRescale(const ModelInputs& in, const Engine& engine, const VarianceComponents& vc, std::vector<double>& b,
                      Generator& generator) {
  const EquationLayout& l = *in.layout;
  const ExpansionSums s = SumsForExpansion(in, engine, b);
  if (s.saa > 0.0) {
    // y - everything but a = e + a: S_ar = S_ae + S_aa.
    const double alpha = DrawAbsoluteTimesNormal((s.sae + s.saa) / s.saa, std::sqrt(vc.ve / s.saa), generator);
    for (std::int32_t i = l.nfixcol + 1; i <= l.nfixcol + l.nped; ++i) b[i] *= alpha;
    if (s.spp > 0.0) {
      // The residual after the new a: e - (alpha - 1) a.
      const double spe = s.spe - (alpha - 1.0) * s.sap;
      const double beta = DrawAbsoluteTimesNormal((spe + s.spp) / s.spp, std::sqrt(vc.ve / s.spp), generator);
      for (std::int32_t i = l.nfixcol + l.nped + 1; i <= l.neq; ++i) b[i] *= beta;
    }
  }
}
