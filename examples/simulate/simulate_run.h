#pragma once
#include "simulate_options.h"

namespace simulate {

// Simulates the data set and writes data.txt, pedi.txt, answers.txt and
// truth.txt into options.outDir (created if missing). The four files appear
// only if all were written completely. Throws std::runtime_error.
void RunSimulation(const SimulateOptions& options);

}  // namespace simulate
