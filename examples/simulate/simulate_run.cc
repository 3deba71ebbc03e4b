#include "simulate_run.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "data_writer.h"
#include "random_source.h"
#include "simulated_pedigree.h"
#include "small_files.h"
#include "text_output.h"
#include "true_effects.h"

void run_simulation(const SimulateOptions& options) {
  check_simulate_options(options);
  const std::filesystem::path dir(options.out_dir);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir))
    throw std::runtime_error("cannot create output directory " + dir.string() +
                             (ec ? ": " + ec.message() : ": a file of that name exists"));

  RandomSource rng = make_random_source(options.seed);
  const std::int64_t nanimdata =
      std::llround(options.with_records * static_cast<double>(options.animals));
  const SimulatedPedigree pedigree =
      simulate_pedigree(options.animals, options.generations, nanimdata, options.va, rng, options.sires);
  const TrueEffects truth = draw_true_effects(options, nanimdata, rng);

  PendingFile data(dir, "data.txt");
  PendingFile pedi(dir, "pedi.txt");
  PendingFile truth_file(dir, "truth.txt");
  PendingFile answers(dir, "answers.txt");
  write_data_file(data, options, pedigree, truth, rng);
  write_pedigree_file(pedi, pedigree, options.pedigree_order, rng);
  write_truth_file(truth_file, options, pedigree, truth);
  write_answers_file(answers, options, pedigree, truth);
  for (PendingFile* file : {&data, &pedi, &truth_file, &answers}) finish_writing(*file);
  // answers.txt last: its presence tells that the set is complete.
  for (PendingFile* file : {&data, &pedi, &truth_file, &answers}) commit(*file);
}
