/*
 * Defines each option once, in kOptions, with its help text and a lambda that stores the value in
 * a CommandLine. ApplyCommandLine walks the arguments against that table, and the entry with an
 * empty name collects every plain argument as a result file. ParseCommandLine then checks the
 * combinations that no single option can check on its own. UsageText builds --help from the same
 * table, so the help lists options in table order; --lag and --burn have empty help text, because
 * --lag is described under --burn-in.
 */
#include "command_line.h"

#include <cstdint>
#include <limits>
#include <string>

#include "io/user_error.h"
#include "io/command_line.h"

namespace summary {
namespace {

// Accepts minimum..INT64_MAX, so "--thin 0" fails because --thin passes a minimum of 1; a failure
// throws UserError with the option, the expected form and the value given.
std::size_t WholeNumber(const CommandArgument& a, std::size_t minimum) {
  const auto value = WholeOptionValue(a.value, std::int64_t(minimum), std::numeric_limits<std::int64_t>::max());
  if (!value) throw UserError(BadOptionValue(a.name, "a whole number >= " + std::to_string(minimum), a.value));
  return static_cast<std::size_t>(*value);
}

using Argument = CommandArgument;

// In the order of --help, each group's heading with its first option.
// --burn is the old name of --drop, still taken: it was too like --burn-in,
// which drops nothing.
constexpr Option<CommandLine> kOptions[] = {
    {"--drop", "N",
     "Choosing the draws:\n"
     "  --drop N     drop the first N saved samples of each chain (default 0),\n"
     "               on top of the burn-in of the run itself; formerly --burn\n",
     [](CommandLine& c, const Argument& a) { c.selection.drop = WholeNumber(a, 0); }},
    {"--thin", "K", "  --thin K     then keep every K-th sample (default 1)\n",
     [](CommandLine& c, const Argument& a) { c.selection.thin = WholeNumber(a, 1); }},
    {"--csv", "FILE",
     "\n"
     "Outputs (the table always goes to standard output):\n"
     "  --csv FILE   also write the table as CSV (NA for figures not available)\n",
     [](CommandLine& c, const Argument& a) { c.csvPath = a.value; }},
    {"--html", "FILE",
     "  --html FILE  also write a self-contained HTML report with trace and\n"
     "               density plots of the variances and genetic parameters\n",
     [](CommandLine& c, const Argument& a) { c.htmlPath = a.value; }},
    {"--draws-csv", "FILE",
     "  --draws-csv FILE\n"
     "               also write every kept draw as a tidy CSV table: one row per\n"
     "               draw, columns chain, sample, then one per parameter\n"
     "               (VE, RSD, VA, VPe, VP, h2, rep, c2, MEAN, ef1lev1, cov1, ...)\n",
     [](CommandLine& c, const Argument& a) { c.drawsCsvPath = a.value; }},
    {"--solutions", "FILE",
     "  --solutions FILE\n"
     "               the run's Solutions.txt: rank its breeding values in the\n"
     "               HTML report (top and bottom animals, SD, reliability)\n",
     [](CommandLine& c, const Argument& a) { c.solutionsPath = a.value; }},
    {"--burn-in", "SWEEPS",
     "\n"
     "Describing the run (drops nothing; only numbers the plots):\n"
     "  --burn-in SWEEPS, --lag SWEEPS\n"
     "               the burn-in and lag the run was made with (the answers to\n"
     "               repgibbs), to number the trace plots by sweep; normally read\n"
     "               from run.json beside the first Results.txt, so needed only\n"
     "               for runs without one\n",
     [](CommandLine& c, const Argument& a) { c.runBurnIn = static_cast<long>(WholeNumber(a, 0)); }},
    {"--lag", "SWEEPS", "", [](CommandLine& c, const Argument& a) { c.runLag = static_cast<long>(WholeNumber(a, 1)); }},
    {"--help", "",
     "\n"
     "  --help       show this text and exit\n",
     [](CommandLine& c, const Argument&) { c.help = true; }},
    {"--version", "", "  --version    show the version and exit\n",
     [](CommandLine& c, const Argument&) { c.version = true; }},
    {"--burn", "N", "",
     [](CommandLine& c, const Argument& a) {
       // The old name sets the same field as --drop and leaves a note explaining the rename.
       c.selection.drop = WholeNumber(a, 0);
       c.notes.push_back("--burn " + a.value + " is taken as --drop " + a.value +
                         ", its new name (it drops saved samples; --burn-in only describes the run)");
     }},
    {"", "", "", [](CommandLine& c, const Argument& a) { c.resultFiles.push_back(a.value); }},
};

}  // namespace

std::string UsageText() {
  return R"(Usage: repgibbs-summary [options] Results.txt|RUN-DIRECTORY [more ...]

Posterior analysis of the samples that repgibbs writes to Results.txt.
Give several files for independent chains of the same model (e.g. runs
with different streams): they are pooled for the posterior figures and
compared for convergence (R-hat). A directory stands for every chain of
the run in it: its Results.txt and the Results.chain<k>.txt that
repgibbs --chains wrote beside it.

)" + OptionsHelp(kOptions) +
         R"(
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
  ApplyCommandLine(arguments, kOptions, cl);
  // -1 means not given, so the two must be both given or both absent: "--burn-in 1000" alone
  // throws.
  if ((cl.runBurnIn >= 0) != (cl.runLag >= 0))
    throw UsageError("options --burn-in and --lag go together (the run's burn-in and lag, in sweeps)");
  // Only --help or --version may run without a result file.
  if (!cl.help && !cl.version && cl.resultFiles.empty()) throw UsageError("no Results.txt file given (see --help)");
  return cl;
}

}  // namespace summary
