// Times the preparation of a large breeding data set: 10^6 pedigree animals
// and 4*10^6 records by default, generated from a fixed seed into a
// temporary folder (text identifiers, unsorted pedigree, one-parent animals,
// text levels, some missing traits).
//
//   repgibbs_prep_bench                         run the benchmarks
//   repgibbs_prep_bench --write-data DIR [--animals N --records M]
//                                               only write the data and a model
//                                               file, to time repgibbs-prep itself
//                                               (e.g. /usr/bin/time -v)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "prep_settings.h"
#include "preparation.h"

namespace {

// One written data set, kept so that generated() reuses its folder for the same sizes and main()
// removes it at exit.
struct GeneratedSet {
  std::string folder;
  std::size_t animals = 0;
  std::size_t records = 0;
};

// A ten-digit, zero-padded number after a fixed prefix; index 2 gives 3000000014. Distinct indexes
// give distinct identifiers.
std::string AnimalId(std::size_t index) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "DE%010zu", 3000000000 + index * 7);
  return buffer;
}

// Ancestors without records come first in the index space, recorded cows
// (five records each) after; parents always have a lower
// index, so the pedigree is acyclic; the file lists it shuffled.
void WriteDataSet(const std::string& folder, std::size_t animals, std::size_t records) {
  std::filesystem::create_directories(folder);
  std::mt19937_64 rng(20240611);
  const std::size_t recordsPerCow = 5;
  // With the defaults, 4,000,000 records give 800,000 cows; 1,000,000 animals exceed that, so
  // ancestors = 200,000, founders = 20,000 and total = 1,000,000. When animals do not exceed cows,
  // ancestors = animals / 5 and total exceeds animals.
  const std::size_t cows = records / recordsPerCow;
  const std::size_t ancestors = animals > cows ? animals - cows : animals / 5;
  const std::size_t founders = std::max<std::size_t>(ancestors / 10, 4);
  const std::size_t total = ancestors + cows;

  auto pick = [&](std::size_t below) { return static_cast<std::size_t>(rng() % below); };
  std::vector<std::size_t> order(total);
  for (std::size_t i = 0; i < total; ++i) order[i] = i;
  // A Fisher-Yates shuffle, so the file lists animals in random order and parents can come after
  // their offspring.
  for (std::size_t i = total - 1; i > 0; --i) std::swap(order[i], order[pick(i + 1)]);

  std::FILE* ped = std::fopen((folder + "/pedigree.txt").c_str(), "w");
  std::fputs("animal sire dam\n", ped);
  for (std::size_t i : order) {
    std::string sire = "0", dam = "0";
    if (i >= founders) {
      // Sires: even ancestors; dams: odd ancestors or earlier cows.
      const std::size_t pool = std::min(i, ancestors);
      // Each pick lands below pool, which is at most i, so sire and dam always have a lower index
      // than the animal. For a cow, half the time the dam is an earlier cow between ancestors and
      // i.
      std::size_t s = pick(pool / 2) * 2;
      std::size_t d = i > ancestors && pick(2) == 0 ? ancestors + pick(i - ancestors) : pick(pool / 2) * 2 + 1;
      if (d >= i) d = 1;
      sire = AnimalId(s);
      dam = AnimalId(d);
      // 4% of animals get sire "NA", 2% an unknown dam and 1% both parents unknown.
      const std::size_t roll = pick(100);
      if (roll < 4)
        sire = "NA";
      else if (roll < 6)
        dam = "0";
      else if (roll < 7)
        sire = dam = "0";
    }
    std::fprintf(ped, "%s %s %s\n", AnimalId(i).c_str(), sire.c_str(), dam.c_str());
  }
  std::fclose(ped);

  static const char* seasons[] = {"spring", "summer", "autumn", "winter"};
  std::normal_distribution<double> noise(0.0, 4.0);
  std::FILE* data = std::fopen((folder + "/records.csv").c_str(), "w");
  std::fputs("cow,herd,year_season,parity,dim,milk\n", data);
  // Because 1000003 is prime, r * stride modulo cows steps through every cow once per cows records
  // whenever cows is not a multiple of it. Then records = 5 * cows gives each cow exactly 5
  // records, for example with 800,000 cows.
  const std::size_t stride = 1000003;  // prime: every cow gets its records, scattered
  for (std::size_t r = 0; r < records; ++r) {
    const std::size_t cow = (r * stride) % cows;
    const std::size_t herd = cow % 2000;
    const int year = 2015 + static_cast<int>(pick(8));
    const int dim = 5 + static_cast<int>(pick(300));
    const double milk = 30.0 + 0.01 * static_cast<double>(herd % 50) - 0.03 * dim + noise(rng);
    char trait[32];
    // About one record in 1000 has the trait "NA".
    if (pick(1000) == 0)
      std::snprintf(trait, sizeof trait, "NA");
    else
      std::snprintf(trait, sizeof trait, "%.2f", milk);
    // The cow's identifier uses its pedigree index ancestors + cow. Year and season join into one
    // text level such as 2019-summer, and parity runs from 1 to 5.
    std::fprintf(data, "%s,H%04zu,%d-%s,%d,%d,%s\n", AnimalId(ancestors + cow).c_str(), herd, year, seasons[pick(4)],
                 1 + static_cast<int>(pick(5)), dim, trait);
  }
  std::fclose(data);

  std::FILE* model = std::fopen((folder + "/model.txt").c_str(), "w");
  std::fputs(
      "data = records.csv\npedigree = pedigree.txt\nout = prepared\nanimal = cow\n"
      "fixed = herd year_season parity\ncovariates = dim\ntrait = milk\n"
      "seed = 1234\nchain = 2000\nburnin = 500\nlag = 10\n",
      model);
  std::fclose(model);
}

prep::PrepSettings SettingsFor(const std::string& folder) {
  prep::PrepSettings settings;
  prep::ReadModelFile(settings, folder + "/model.txt");
  return settings;
}

std::vector<GeneratedSet>& GeneratedSets() {
  static std::vector<GeneratedSet> sets;
  return sets;
}

// A linear search of the sets written so far; an unseen size pair is written once and then
// appended.
const GeneratedSet& generated(std::size_t animals, std::size_t records) {
  std::vector<GeneratedSet>& sets = GeneratedSets();
  for (const auto& set : sets)
    if (set.animals == animals && set.records == records) return set;
  GeneratedSet set;
  set.folder = (std::filesystem::temp_directory_path() /
                ("repgibbs_prep_bench_" + std::to_string(animals) + "_" + std::to_string(records)))
                   .string();
  set.animals = animals;
  set.records = records;
  WriteDataSet(set.folder, animals, records);
  sets.push_back(set);
  return sets.back();
}

void BM_Prepare(benchmark::State& state) {
  const auto animals = static_cast<std::size_t>(state.range(0));
  const auto records = static_cast<std::size_t>(state.range(1));
  const GeneratedSet& set = generated(animals, records);
  // The model file is read outside the timed loop, so only PrepareInputs is timed.
  const prep::PrepSettings settings = SettingsFor(set.folder);
  prep::PreparationResult result;
  for (auto _ : state) {
    result = prep::PrepareInputs(settings);
    if (!result.written) state.SkipWithError("preparation stopped by errors");
  }
  // ru_maxrss is the process's peak so far, in kilobytes on Linux. It therefore also covers
  // writing the data set and any benchmarks run earlier.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["nped"] = static_cast<double>(result.nped);
  state.counters["ndata"] = static_cast<double>(result.ndata);
  state.counters["phantoms"] = static_cast<double>(result.phantoms);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_Prepare)->Args({10000, 40000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Prepare)->Args({1000000, 4000000})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--write-data") {
    std::size_t animals = 1000000, records = 4000000;
    // Options after DIR are read in pairs and unknown flags are skipped. std::stoul throws on a
    // value that is not a number.
    for (int i = 3; i + 1 < argc; i += 2) {
      if (std::string(argv[i]) == "--animals") animals = std::stoul(argv[i + 1]);
      if (std::string(argv[i]) == "--records") records = std::stoul(argv[i + 1]);
    }
    WriteDataSet(argv[2], animals, records);
    std::cout << "wrote " << argv[2] << "/pedigree.txt, records.csv, model.txt\n";
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Only sets made through generated() are removed. The --write-data mode returns earlier, so its
  // files stay.
  for (const auto& set : GeneratedSets()) std::filesystem::remove_all(set.folder);
  return 0;
}
