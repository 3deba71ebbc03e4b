#include "command_line.h"

#include <cstdint>
#include <limits>
#include <string>

#include "input_error.h"
#include "io/command_line.h"

namespace summary {
namespace {

// One entry per option; ParseCommandLine gives them their meaning.
// --burn is the old name of --drop, still taken: it was too like --burn-in,
// which drops nothing.
constexpr OptionSpec kOptions[] = {
    kHelpOption,        kVersionOption,          {"--drop", "N"},         {"--thin", "K"},         {"--csv", "FILE"},
    {"--html", "FILE"}, {"--draws-csv", "FILE"}, {"--solutions", "FILE"}, {"--burn-in", "SWEEPS"}, {"--lag", "SWEEPS"},
    {"--burn", "N"},
};

std::size_t WholeNumber(const std::string& option, const std::string& text, std::size_t minimum) {
  const auto value = WholeOptionValue(text, std::int64_t(minimum), std::numeric_limits<std::int64_t>::max());
  if (!value) throw InputError(BadOptionValue(option, "a whole number >= " + std::to_string(minimum), text));
  return static_cast<std::size_t>(*value);
}

}  // namespace

const char* UsageText() {
  return R"(Usage: repgibbs-summary [options] Results.txt|RUN-DIRECTORY [more ...]

Posterior analysis of the samples that repgibbs writes to Results.txt.
Give several files for independent chains of the same model (e.g. runs
with different streams): they are pooled for the posterior figures and
compared for convergence (R-hat). A directory stands for every chain of
the run in it: its Results.txt and the Results.chain<k>.txt that
repgibbs --chains wrote beside it.

Choosing the draws:
  --drop N     drop the first N saved samples of each chain (default 0),
               on top of the burn-in of the run itself; formerly --burn
  --thin K     then keep every K-th sample (default 1)

Outputs (the table always goes to standard output):
  --csv FILE   also write the table as CSV (NA for figures not available)
  --html FILE  also write a self-contained HTML report with trace and
               density plots of the variances and genetic parameters
  --draws-csv FILE
               also write every kept draw as a tidy CSV table: one row per
               draw, columns chain, sample, then one per parameter
               (VE, RSD, VA, VPe, VP, h2, rep, c2, MEAN, ef1lev1, cov1, ...)
  --solutions FILE
               the run's Solutions.txt: rank its breeding values in the
               HTML report (top and bottom animals, SD, reliability)

Describing the run (drops nothing; only numbers the plots):
  --burn-in SWEEPS, --lag SWEEPS
               the burn-in and lag the run was made with (the answers to
               repgibbs), to number the trace plots by sweep; normally read
               from run.json beside the first Results.txt, so needed only
               for runs without one

  --help       show this text and exit
  --version    show the version and exit

For every column (VE, RSD, VA, VPe, MEAN, levels, covariates) and for
VP = VA+VPe+VE, h2 = VA/VP, rep = (VA+VPe)/VP and c2 = VPe/VP it reports
the posterior mean, SD, median, 2.5 % and 97.5 % quantiles, 95 % HPD
interval, the effective sample sizes of the bulk, the tails and the mean
(Vehtari et al. 2021), the Monte Carlo standard error of the mean, Geweke
z, autocorrelations at lags 1, 10, 50 and R-hat (the larger of the bulk
and the folded rank-normalised split-R-hat).

Exit status: 0 done, 1 input or output error, 2 wrong command line.
)";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine cl;
  std::vector<CommandArgument> split;
  try {
    split = SplitCommandLine(arguments, kOptions);
  } catch (const UsageError& e) {
    throw InputError(e.what());
  }
  for (const auto& [name, value] : split) {
    if (name == "--help")
      cl.help = true;
    else if (name == "--version")
      cl.version = true;
    else if (name == "--drop")
      cl.selection.drop = WholeNumber(name, value, 0);
    else if (name == "--burn") {
      cl.selection.drop = WholeNumber(name, value, 0);
      cl.notes.push_back("--burn " + value + " is taken as --drop " + value +
                         ", its new name (it drops saved samples; --burn-in only describes the run)");
    } else if (name == "--thin")
      cl.selection.thin = WholeNumber(name, value, 1);
    else if (name == "--csv")
      cl.csvPath = value;
    else if (name == "--html")
      cl.htmlPath = value;
    else if (name == "--draws-csv")
      cl.drawsCsvPath = value;
    else if (name == "--solutions")
      cl.solutionsPath = value;
    else if (name == "--burn-in")
      cl.runBurnIn = static_cast<long>(WholeNumber(name, value, 0));
    else if (name == "--lag")
      cl.runLag = static_cast<long>(WholeNumber(name, value, 1));
    else
      cl.resultFiles.push_back(value);
  }
  if ((cl.runBurnIn >= 0) != (cl.runLag >= 0))
    throw InputError("options --burn-in and --lag go together (the run's burn-in and lag, in sweeps)");
  if (!cl.help && !cl.version && cl.resultFiles.empty()) throw InputError("no Results.txt file given (see --help)");
  return cl;
}

}  // namespace summary
