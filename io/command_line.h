#pragma once
// The command-line conventions the four programs share: "--name value" and
// "--name=value", --help and --version in the same form, and errors that name
// the option. Each program keeps its own table of options and gives them
// their meaning; this only splits the arguments by the table.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// One line of a program's option table. An option with a `value` hint takes
// a value ("--engine sparse" or "--engine=sparse"); the hint is shown when the
// value is missing. An option without a hint is a flag.
struct OptionSpec {
  std::string_view name;   // "--engine"
  std::string_view value;  // "sparse|dense"; empty: a flag
};

inline constexpr OptionSpec kHelpOption{"--help", ""};  // "-h" too
inline constexpr OptionSpec kVersionOption{"--version", ""};

// An option with its value (empty for a flag), or an operand (a file, a
// subcommand): then `name` is empty and `value` holds it.
struct CommandArgument {
  std::string name;
  std::string value;
};

// A command line the program cannot use; the message names the option and
// what it expects. Programs print it after their name and exit with status 2.
struct UsageError : std::runtime_error {
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// Splits `args` (without the program name) by `table`. "-h" is --help; after
// "--" everything is an operand. An option's value is missing when the option
// is last or followed by another "--" option ("--name=--x" passes such a
// value). Options not in the table are refused, unless
// `otherOptionsTakeValues`: a program whose option names come from elsewhere
// (repgibbs-prep's setting keys) then gets them with their values and checks
// the names itself.
std::vector<CommandArgument> SplitCommandLine(std::span<const std::string> args, std::span<const OptionSpec> table,
                                              bool otherOptionsTakeValues = false);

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
