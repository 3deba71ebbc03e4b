// Whole-tool run on the size of a typical long analysis: 4 chains of 5000
// saved samples with 60 columns each (VE, RSD, VA, VPe, MEAN, two fixed
// effects with 30 and 20 levels, 5 covariates). Target: under 2 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>

#include "summary_tool.h"
#include "synthetic_chains.h"

namespace {

namespace fs = std::filesystem;
using repgibbs::summary::testing::SyntheticResults;

// Writes the chain files once per process, from fixed seeds.
const std::vector<std::string>& chain_files() {
  static const std::vector<std::string> files = [] {
    const fs::path dir = fs::temp_directory_path() / "repgibbs_summary_bench";
    fs::create_directories(dir);
    std::vector<std::string> paths;
    for (int c = 1; c <= 4; ++c) {
      SyntheticResults settings;
      settings.rows = 5000;
      settings.effect_levels = {30, 20};
      settings.covariates = 5;
      settings.rho = 0.8;
      settings.seed = static_cast<std::uint64_t>(c);
      const fs::path path = dir / ("Results" + std::to_string(c) + ".txt");
      std::ofstream(path) << repgibbs::summary::testing::synthetic_results_text(settings);
      paths.push_back(path.string());
    }
    return paths;
  }();
  return files;
}

struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

void run(benchmark::State& state, bool with_outputs) {
  std::vector<std::string> args = chain_files();
  const fs::path dir = fs::temp_directory_path() / "repgibbs_summary_bench";
  if (with_outputs) {
    for (const std::string& a : {std::string("--csv"), (dir / "summary.csv").string(), std::string("--html"),
                                 (dir / "report.html").string()})
      args.push_back(a);
  }
  NullBuffer null_buffer;
  std::ostream null_stream(&null_buffer);
  for (auto _ : state) {
    const int status = repgibbs::summary::run_summary_tool(args, null_stream, null_stream);
    if (status != 0) state.SkipWithError("repgibbs-summary failed");
  }
}

void BM_Summary4Chains5000Rows60Columns(benchmark::State& state) { run(state, false); }
void BM_Summary4Chains5000Rows60ColumnsWithCsvAndHtml(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_Summary4Chains5000Rows60Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary4Chains5000Rows60ColumnsWithCsvAndHtml)->Unit(benchmark::kMillisecond);

}  // namespace
