#pragma once
// pedi.txt, truth.txt and answers.txt.
#include "random_source.h"
#include "simulate_options.h"
#include "simulated_pedigree.h"
#include "text_output.h"
#include "trait_truth.h"
#include "true_effects.h"

namespace simulate {

// One line "animal sire dam" per animal (0 = unknown), in birth order or in a
// random order drawn from rng.
void WritePedigreeFile(PendingFile& file, const SimulatedPedigree& pedigree, PedigreeOrder order, RandomSource& rng);

// Whitespace table "kind effect level animal value", keyed like the
// program's solutions table: kinds VE, VA, VPe, mean, level (every level,
// the last one included), covariate, additive (every pedigree animal) and
// permanent (animals with records). Values are written exactly.
void WriteTruthFile(PendingFile& file, const SimulateOptions& options, const SimulatedPedigree& pedigree,
                    const TrueEffects& truth);

// The same for several traits, "kind effect level animal trait value": the
// variances and covariances as Results.txt labels them (VE_1, CE_1_2, ...),
// then h2_t and rep_t of each trait and the correlations rE_i_j, rA_i_j,
// rPe_i_j (trait 0), then the effects of each trait as above (trait 1 .. T).
void WriteTraitTruthFile(PendingFile& file, const SimulateOptions& options, const SimulatedPedigree& pedigree,
                         const TraitTruth& truth);

// The console answers for repgibbs, one per line, then the empty line for the
// final "press Enter".
void WriteAnswersFile(PendingFile& file, const SimulateOptions& options, const SimulatedPedigree& pedigree,
                      const TrueEffects& truth);

}  // namespace simulate
