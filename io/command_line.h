#pragma once
// The command-line conventions the four programs share: "--name value" and
// "--name=value", --help and --version in the same form, and errors that name
// the option. Each program keeps one table of its options (Option rows):
// the arguments are split by it, each row gives its option a meaning, and
// the program's --help lists the rows' entries, so an option is added by
// adding one row.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/short_value.h"
#include "io/user_error.h"

// One line of a program's option table. An option with a `value` hint takes
// a value ("--engine sparse" or "--engine=sparse"); the hint is shown when the
// value is missing. An option without a hint is a flag.
struct OptionSpec {
  std::string_view name;   // "--engine"
  std::string_view value;  // "sparse|dense"; empty: a flag
  bool repeats = false;    // may be given more than once (--prior VA=.. --prior VE=..)
};

inline constexpr OptionSpec kHelpOption{"--help", ""};  // "-h" too
inline constexpr OptionSpec kVersionOption{"--version", ""};

// An option with its value (empty for a flag), or an operand (a file, a
// subcommand): then `name` is empty and `value` holds it.
struct CommandArgument {
  std::string name;
  std::string value;
};

// One row of a program's option table.
template <typename Settings>
struct Option {
  std::string_view name;   // "--engine"; empty: the row that takes the operands
  std::string_view value;  // the value's hint, "sparse|dense"; empty: a flag
  // The option's entry under "Options:" in --help, whole lines as printed;
  // empty when another row's entry shows it too ("--va X  --vpe X  --ve X").
  std::string_view help;
  // Gives the option (or the operand) its meaning; throws UsageError for a
  // value it cannot take.
  void (*apply)(Settings& settings, const CommandArgument& argument);
  // Its part of the usage line, for a program that lists every option there
  // ("[--engine sparse|dense]"); a leading newline starts a new line.
  std::string_view synopsis = {};
  bool repeats = false;  // may be given more than once; any other option is refused the second time
};

// Splits `args` (without the program name) by `table`. An option given twice
// is refused (unless its row repeats): which of two values was meant cannot
// be guessed. A FILE or DIR value cannot be empty. "-h" is --help; after
// "--" everything is an operand. An option's value is missing when the option
// is last or followed by another "--" option ("--name=--x" passes such a
// value). Options not in the table are refused, unless
// `otherOptionsTakeValues`: a program whose option names come from elsewhere
// (repgibbs-prep's setting keys) then gets them with their values and checks
// the names itself.
std::vector<CommandArgument> SplitCommandLine(std::span<const std::string> args, std::span<const OptionSpec> table,
                                              bool otherOptionsTakeValues = false);

// The name of the row that takes every option not in the table, with a value
// (repgibbs-prep's setting keys, which the program checks itself).
inline constexpr std::string_view kOtherOptions = "--KEY";

// Splits `args` by `table` and applies each row to `settings`, in the order
// given; stops early after an argument for which `done(settings)` holds
// (--help in a program that answers it at once).
template <typename Settings, std::size_t N>
void ApplyCommandLine(std::span<const std::string> args, const Option<Settings> (&table)[N], Settings& settings,
                      bool (*done)(const Settings&) = nullptr) {
  std::vector<OptionSpec> specs;
  const Option<Settings>* others = nullptr;
  for (const Option<Settings>& row : table) {
    if (row.name == kOtherOptions)
      others = &row;
    else
      specs.push_back({row.name, row.value, row.repeats});
  }
  for (const CommandArgument& argument : SplitCommandLine(args, specs, others != nullptr)) {
    const Option<Settings>* row = table;
    while (row != table + N && row->name != argument.name) ++row;
    if (row == table + N && !argument.name.empty() && others != nullptr) row = others;
    if (row == table + N) throw UsageError("unexpected argument '" + ShortValue(argument.value) + "' (see --help)");
    row->apply(settings, argument);
    if (done != nullptr && done(settings)) return;
  }
}

// The entries of the rows under "Options:" in --help, in the table's order.
template <typename Settings, std::size_t N>
std::string OptionsHelp(const Option<Settings> (&table)[N]) {
  std::string help;
  for (const Option<Settings>& row : table) help += row.help;
  return help;
}

// The one form of a value an option cannot take, in every program:
// "option --chains: expected a whole number from 1 to 256, found 'x'".
std::string BadOptionValue(std::string_view option, std::string_view expected, std::string_view found);

// The whole number that is all of `text`, when it is from `min` to `max`.
std::optional<std::int64_t> WholeOptionValue(std::string_view text, std::int64_t min, std::int64_t max);

// The finite decimal number that is all of `text`.
std::optional<double> NumberOptionValue(std::string_view text);

// The version of the programs, e.g. "1.0.0".
std::string_view ProgramVersion();

// What --version prints, the same line for every program: "repgibbs-prep 1.0.0\n".
std::string VersionText(std::string_view program);
