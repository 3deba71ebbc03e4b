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
#include "sampler/sparse_engine.h"
#include "model/sparse_assembly.h"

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

struct RunOutput {
  std::ostream* out;
  std::ofstream* results;
};

// From the zeroing of the solution vector to the end-of-run summary; the
// same for both engines.
template <typename Engine>
void SampleAndReport(const RunSettings& settings, const DerivedCounts& counts, const ModelInputs& inputs,
                     Engine& engine, std::vector<double>& solution, std::vector<double>& report, RunOutput output,
                     RunDiagnostics* diagnostics) {
  if (counts.ncycles >= 1) {
    CheckEffectBound(inputs.effectBound);
    CheckEquationDiagonals(settings, *inputs.layout, DataDiagonal(engine), InverseDiagonal(engine));
  }
  std::fill(solution.begin(), solution.end(), 0.0);
  VarianceComponents vc;  // VE 3.0, VA 1.0, VPe 1.0
  SeedState seed{settings.seed};
  SamplerStats stats;
  std::ostream& out = *output.out;
  const ChainSums sums =
      RunChain(inputs, counts, settings.chain.lag, engine, solution, report, vc, seed, stats, [&](std::int32_t cycle) {
        out << CycleLine(cycle, vc) << '\n' << std::flush;
        if (cycle > counts.nburn) {
          WriteLine(*output.results, ResultsRow(cycle - counts.nburn, vc, report), "Results.txt");
        }
      });
  WriteSummary(out, sums, counts, settings.chain.lag);
  if (diagnostics != nullptr) {
    const double n = double(counts.nsaved);
    *diagnostics = RunDiagnostics{sums.sumVE / n, sums.sumVA / n, sums.sumVPe / n, seed.value, stats.rejectedAttempts,
                                  inputs.effectBound, counts.neq, counts.nrep};
  }
}

std::vector<PedigreeRecord> ReadPedigreeFile(const RunOptions& options, const RunSettings& settings, std::ostream& err) {
  std::ifstream pedi = OpenInput(PathOf(options, "pedi.txt"), "pedi.txt");
  return ReadPedigree(pedi, "pedi.txt", settings.nped, err);
}

int Run(std::istream& console, std::ostream& out, std::ostream& err, const RunOptions& options,
        RunDiagnostics* diagnostics) {
  std::ofstream results(PathOf(options, "Results.txt"), std::ios::trunc);
  if (!results) throw RunError(std::string("cannot create \"Results.txt\": ") + std::strerror(errno));

  FreeInput answers = MakeFreeInput(console, "console");
  const RunSettings settings = RunDialogue(answers, out);
  CheckSettings(settings);
  const DerivedCounts counts = DeriveCounts(settings);
  const EquationLayout layout = MakeEquationLayout(settings, counts);
  const bool dense = options.engine == EngineKind::kDense;

  // Storage. The dense engine sizes everything now, from the answers; the
  // sparse engine sizes its matrices from what the files hold.
  DenseStorage st;
  if (dense) {
    CheckMemory(DenseStorageBytes(settings, counts),
                "; the sparse engine (the default, without --engine dense) needs far less");
    st = CreateDenseStorage(settings, counts);
  } else {
    st.records = CreateDataRecords(settings);
    st.solution = MakeVector(counts.neq);
    st.report = MakeVector(counts.nrep);
  }

  const std::vector<std::string> labels = BuildLabels(settings, counts.nlabel, PathOf(options, "title.txt"));
  WriteLine(results, HeaderLine(labels), "Results.txt");

  {
    std::ifstream data = OpenInput(PathOf(options, "data.txt"), "data.txt");
    ReadDataFile(data, "data.txt", settings, counts, st.records, err);
  }
  const RunOutput output{&out, &results};
  if (dense) {
    AssembleEquations(settings, layout, st.records, st.design, st.mme);
    BuildInverseRelationship(ReadPedigreeFile(options, settings, err), st.ainv);
    DenseEngine engine{&layout, &st.mme.c, &st.ainv, &st.design, &st.working};
    const ModelInputs inputs{&layout, &st.mme.r, &st.records, settings.ndata, st.records.effectBound};
    SampleAndReport(settings, counts, inputs, engine, st.solution, st.report, output, diagnostics);
  } else {
    SparseEquations equations = AssembleSparseEquations(settings, layout, st.records);
    std::vector<double> rhs = std::move(equations.r);
    SparseRows ainv = BuildSparseInverseRelationship(ReadPedigreeFile(options, settings, err), settings.nped);
    SparseEngine engine = MakeSparseEngine(layout, std::move(equations), std::move(ainv));
    const ModelInputs inputs{&layout, &rhs, &st.records, settings.ndata, st.records.effectBound};
    SampleAndReport(settings, counts, inputs, engine, st.solution, st.report, output, diagnostics);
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
