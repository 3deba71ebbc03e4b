#pragma once
// pedi.txt, truth.txt and answers.txt.
#include "random_source.h"
#include "simulate_options.h"
#include "simulated_pedigree.h"
#include "text_output.h"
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

// The console answers for repgibbs, one per line, then the empty line for the
// final "press Enter".
void WriteAnswersFile(PendingFile& file, const SimulateOptions& options, const SimulatedPedigree& pedigree,
                      const TrueEffects& truth);

}  // namespace simulate
