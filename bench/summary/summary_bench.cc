// Whole-tool runs: the size of a typical long analysis, 4 chains of 5000
// saved samples with 60 columns each (VE, RSD, VA, VPe, MEAN, two fixed
// effects with 30 and 20 levels, 5 covariates), target under 1 s; and one
// chain of 10^6 saved samples of a small model (VE, RSD, VA, VPe, MEAN,
// two effects of 3 and 4 levels, 2 covariates), target under 10 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>

#include "summary_tool.h"
#include "synthetic_chains.h"

namespace {

namespace fs = std::filesystem;
using summary::SyntheticResults;

// Writes the long chain once per process, from a fixed seed.
const std::string& LongChainFile() {
  static const std::string file = [] {
    const fs::path dir = fs::temp_directory_path() / "repgibbs_summary_bench";
    fs::create_directories(dir);
    SyntheticResults settings;
    settings.rows = 1000000;
    settings.effectLevels = {3, 4};
    settings.covariates = 2;
    settings.rho = 0.8;
    const fs::path path = dir / "Results_long.txt";
    std::ofstream(path) << summary::SyntheticResultsText(settings);
    return path.string();
  }();
  return file;
}

// Writes the chain files once per process, from fixed seeds.
const std::vector<std::string>& ChainFiles() {
  static const std::vector<std::string> files = [] {
    const fs::path dir = fs::temp_directory_path() / "repgibbs_summary_bench";
    fs::create_directories(dir);
    std::vector<std::string> paths;
    for (int c = 1; c <= 4; ++c) {
      SyntheticResults settings;
      settings.rows = 5000;
      settings.effectLevels = {30, 20};
      settings.covariates = 5;
      settings.rho = 0.8;
      settings.seed = static_cast<std::uint64_t>(c);
      const fs::path path = dir / ("Results" + std::to_string(c) + ".txt");
      std::ofstream(path) << summary::SyntheticResultsText(settings);
      paths.push_back(path.string());
    }
    return paths;
  }();
  return files;
}

struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

void Run(benchmark::State& state, std::vector<std::string> args, bool withOutputs) {
  const fs::path dir = fs::temp_directory_path() / "repgibbs_summary_bench";
  if (withOutputs) {
    for (const std::string& a :
         {std::string("--csv"), (dir / "summary.csv").string(), std::string("--html"), (dir / "report.html").string()})
      args.push_back(a);
  }
  summary::KeepFreedMemoryForReuse();  // as main() does
  NullBuffer nullBuffer;
  std::ostream nullStream(&nullBuffer);
  for (auto _ : state) {
    const int status = summary::RunSummaryTool(args, nullStream, nullStream);
    if (status != 0) state.SkipWithError("repgibbs-summary failed");
  }
}

void BM_Summary4Chains5000Rows60Columns(benchmark::State& state) { Run(state, ChainFiles(), false); }
void BM_Summary4Chains5000Rows60ColumnsWithCsvAndHtml(benchmark::State& state) { Run(state, ChainFiles(), true); }
void BM_Summary1Chain1000000RowsWithCsvAndHtml(benchmark::State& state) { Run(state, {LongChainFile()}, true); }

BENCHMARK(BM_Summary4Chains5000Rows60Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary4Chains5000Rows60ColumnsWithCsvAndHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary1Chain1000000RowsWithCsvAndHtml)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
