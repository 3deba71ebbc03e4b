#pragma once
#include "simulate_options.h"

// Simulates the data set and writes data.txt, pedi.txt, answers.txt and
// truth.txt into options.out_dir (created if missing). The four files appear
// only if all were written completely. Throws std::runtime_error.
void run_simulation(const SimulateOptions& options);
