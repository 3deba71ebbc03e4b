#include "driver/run.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

#include "driver/dialogue.h"
#include "driver/equation_layout.h"
#include "driver/storage.h"
#include "io/free_input.h"
#include "io/run_error.h"
#include "model/data_file.h"
#include "model/design.h"
#include "model/model_checks.h"
#include "model/pedigree.h"
#include "report/console_report.h"
#include "report/labels.h"
#include "report/results_file.h"
#include "sampler/chain.h"
#include "sampler/dense_engine.h"

namespace {

std::string PathOf(const RunOptions& options, const char* name) {
  return options.directory == "." ? std::string(name) : options.directory + "/" + name;
}

// Opens an input file for reading without ever creating it.
std::ifstream OpenInput(const std::string& path, const char* name) {
  std::ifstream in(path);
  if (!in) {
    throw RunError(std::string("cannot open \"") + name + "\": " + std::strerror(errno) +
                   " (it must be in the working directory)");
  }
  return in;
}

void WriteLine(std::ofstream& file, const std::string& line, const char* name) {
  file << line << '\n';
  if (!file.flush()) throw RunError(std::string("cannot write \"") + name + "\": " + std::strerror(errno));
}

int Run(std::istream& console, std::ostream& out, std::ostream& err, const RunOptions& options,
        RunDiagnostics* diagnostics) {
  VarianceComponents vc;  // VE 3.0, VA 1.0, VPe 1.0

  std::ofstream results(PathOf(options, "Results.txt"), std::ios::trunc);
  if (!results) throw RunError(std::string("cannot create \"Results.txt\": ") + std::strerror(errno));

  FreeInput answers = MakeFreeInput(console, "console");
  const RunSettings settings = RunDialogue(answers, out);
  CheckSettings(settings);
  const DerivedCounts counts = DeriveCounts(settings);
  const EquationLayout layout = MakeEquationLayout(settings, counts);

  CheckMemory(DenseStorageBytes(settings, counts), "");
  DenseStorage st = CreateDenseStorage(settings, counts);

  const std::vector<std::string> labels = BuildLabels(settings, counts.nlabel, PathOf(options, "title.txt"));
  WriteLine(results, HeaderLine(labels), "Results.txt");

  {
    std::ifstream data = OpenInput(PathOf(options, "data.txt"), "data.txt");
    ReadDataFile(data, "data.txt", settings, counts, st.records, err);
  }
  AssembleEquations(settings, layout, st.records, st.design, st.mme);
  {
    std::ifstream pedi = OpenInput(PathOf(options, "pedi.txt"), "pedi.txt");
    BuildInverseRelationship(ReadPedigree(pedi, "pedi.txt", settings.nped, err), st.ainv);
  }

  DenseEngine engine{&layout, &st.mme.c, &st.ainv, &st.design, &st.working};
  ModelInputs inputs{&layout, &st.mme.r, &st.records, settings.ndata, st.records.effectBound};
  if (counts.ncycles >= 1) {
    CheckEffectBound(inputs.effectBound);
    CheckEquationDiagonals(settings, layout, DataDiagonal(engine), InverseDiagonal(engine));
  }

  std::fill(st.solution.begin(), st.solution.end(), 0.0);
  SeedState seed{settings.seed};
  SamplerStats stats;
  const ChainSums sums = RunChain(inputs, counts, settings.chain.lag, engine, st.solution, st.report, vc, seed, stats,
                                  [&](std::int32_t cycle) {
                                    out << CycleLine(cycle, vc) << '\n' << std::flush;
                                    if (cycle > counts.nburn) {
                                      WriteLine(results, ResultsRow(cycle - counts.nburn, vc, st.report), "Results.txt");
                                    }
                                  });
  WriteSummary(out, sums, counts, settings.chain.lag);
  if (diagnostics != nullptr) {
    const double n = double(counts.nsaved);
    *diagnostics = RunDiagnostics{sums.sumVE / n, sums.sumVA / n, sums.sumVPe / n, seed.value, stats.rejectedAttempts,
                                  inputs.effectBound, counts.neq, counts.nrep};
  }

  out << " Press Enter to end the program" << '\n' << std::flush;
  std::string ignored;
  std::getline(console, ignored);
  return 0;
}

}  // namespace

int RunProgram(std::istream& console, std::ostream& out, std::ostream& err, const RunOptions& options,
               RunDiagnostics* diagnostics) {
  try {
    return Run(console, out, err, options, diagnostics);
  } catch (const RunError& e) {
    out << std::flush;
    err << "repgibbs: " << e.what() << '\n';
  } catch (const std::bad_alloc&) {
    out << std::flush;
    err << "repgibbs: not enough memory for this model\n";
  }
  return 1;
}
