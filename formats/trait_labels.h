#pragma once
// The names of the parameters of a run with several traits, as Results.txt
// labels its columns and repgibbs-summary and repgibbs-simulate's truth.txt
// name them. Traits are numbered from 1. For each covariance matrix, R0
// (residual, "E"), G0 (additive genetic, "A") and P0 (permanent
// environmental, "Pe"), its upper triangle row by row: the variance of
// trait i "V<kind>_i" and the covariance of traits i < j "C<kind>_i_j"
// (VE_1, CE_1_2, VE_2, VA_1, CA_1_2, ...). The fixed effects of trait t add
// "_t" to the single-trait names (MEAN_2, ef1lev3_2, cov1_2).
#include <cstdint>
#include <string>
#include <vector>

enum class CovarianceKind { kResidual, kAdditive, kPermanent };

inline constexpr CovarianceKind kCovarianceKinds[] = {CovarianceKind::kResidual, CovarianceKind::kAdditive,
                                                      CovarianceKind::kPermanent};

// "E", "A" or "Pe".
std::string CovarianceKindLetters(CovarianceKind kind);

// "VA_1" for i == j, "CA_1_2" for i < j (traits from 1).
std::string CovarianceLabel(CovarianceKind kind, int i, int j);

// The labels of the three upper triangles, R0, G0, P0, in the order of
// Results.txt.
std::vector<std::string> CovarianceLabels(int traits);

// "name_t": a single-trait column name for trait t.
std::string TraitColumnName(const std::string& name, int trait);

// The correlation of traits i < j in one matrix: "rE_1_2", "rA_1_2", "rPe_1_2".
std::string CorrelationName(CovarianceKind kind, int i, int j);
