/*
 * Splits raw arguments into named options and operands against a table of OptionSpec rows and
 * refuses bad ones with UsageError. Also supplies the shared version line and strict parsers for
 * option values.
 */
#include "io/command_line.h"

#include <algorithm>

#include "io/short_value.h"
#include "io/strict_number.h"

namespace {

// Needs more than the two dashes, so a bare "--" is not an option.
bool IsOption(const std::string& arg) { return arg.size() > 2 && arg.starts_with("--"); }

}  // namespace

std::vector<CommandArgument> SplitCommandLine(std::span<const std::string> args, std::span<const OptionSpec> table,
                                              bool otherOptionsTakeValues) {
  std::vector<CommandArgument> split;
  std::vector<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      for (++i; i < args.size(); ++i) split.push_back({"", args[i]});
      break;
    }
    if (arg == "-h") {
      split.push_back({"--help", ""});
      continue;
    }
    if (!IsOption(arg)) {
      // A single "-" stays an operand. Any longer single-dash word other than "-h" is refused.
      if (arg.size() > 1 && arg[0] == '-') throw UsageError("unknown option '" + ShortValue(arg) + "' (see --help)");
      split.push_back({"", arg});
      continue;
    }
    const std::size_t equals = arg.find('=');
    CommandArgument option{arg.substr(0, equals), ""};
    const auto known =
        std::find_if(table.begin(), table.end(), [&](const OptionSpec& s) { return s.name == option.name; });
    if (known == table.end() && !otherOptionsTakeValues)
      throw UsageError("unknown option '" + ShortValue(option.name) + "' (see --help)");
    // Names missing from the table get this far only when otherOptionsTakeValues holds, and they
    // always take a value.
    const bool takesValue = known == table.end() || !known->value.empty();
    if (!takesValue) {
      if (equals != std::string::npos) throw UsageError("option " + option.name + " takes no value");
    } else if (equals != std::string::npos) {
      option.value = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && !IsOption(args[i + 1])) {
      option.value = args[++i];
    } else {
      std::string hint = known == table.end() ? "VALUE" : std::string(known->value);
      throw UsageError("option " + option.name + " needs a value (" + option.name + " " + hint + ")");
    }
    if (known != table.end()) {
      if (!known->repeats && std::find(given.begin(), given.end(), option.name) != given.end())
        throw UsageError("option " + option.name + " is given twice; give it once");
      // Recorded for repeatable rows too; the list is only checked for rows whose repeats is
      // false.
      given.push_back(option.name);
      // Checked after the value is taken, so "--out=" and "--out ''" are both refused for a FILE
      // or DIR hint.
      if (option.value.empty() && (known->value == "FILE" || known->value == "DIR"))
        throw UsageError("option " + option.name + " needs a " + (known->value == "DIR" ? "folder" : "file") +
                         " name, not an empty value (" + option.name + " " + std::string(known->value) + ")");
    }
    split.push_back(std::move(option));
  }
  return split;
}

std::string_view ProgramVersion() { return REPGIBBS_VERSION; }

std::string VersionText(std::string_view program) {
  return std::string(program) + " " + std::string(ProgramVersion()) + "\n";
}

std::string BadOptionValue(std::string_view option, std::string_view expected, std::string_view found) {
  return "option " + std::string(option) + ": expected " + std::string(expected) + ", found '" + ShortValue(found) +
         "'";
}

std::optional<std::int64_t> WholeOptionValue(std::string_view text, std::int64_t min, std::int64_t max) {
  const std::optional<std::int64_t> value = StrictNumber<std::int64_t>(text);
  // A value out of range gives nullopt just as unparsable text does, so callers report both with
  // one BadOptionValue message.
  if (!value || *value < min || *value > max) return std::nullopt;
  return value;
}

std::optional<double> NumberOptionValue(std::string_view text) { return StrictNumber<double>(text); }
