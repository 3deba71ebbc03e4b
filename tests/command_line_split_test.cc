// Splitting a command line by an option table: the conventions all four
// programs share.
#include "io/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each entry pairs an option name with its value hint. The cases below show that an empty hint
// (--flag) makes an option that refuses a value. A non-empty hint ("sparse|dense") is quoted in
// the "needs a value" message.
constexpr OptionSpec kTable[] = {kHelpOption, kVersionOption, {"--engine", "sparse|dense"}, {"--flag", ""}};

// The split written as "name=value" per argument ("=file" for an operand),
// or "error: message".
std::string Split(std::vector<std::string> args, bool otherOptionsTakeValues = false) {
  // Errors come back as text, so refused command lines compare as strings in the same table as
  // accepted ones.
  try {
    std::string text;
    // Operands come back with an empty name and print as "=file". Flags print with an empty value,
    // such as "--help=".
    for (const auto& [name, value] : SplitCommandLine(args, kTable, otherOptionsTakeValues))
      text += (text.empty() ? "" : " ") + name + "=" + value;
    return text;
  } catch (const UsageError& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(SplitCommandLine, ValuesFlagsOperandsAndErrors) {
  struct Case {
    std::vector<std::string> args;
    bool otherOptionsTakeValues;
    std::string split;
  };
  // A separate "-5" is taken as a value, but a following "--flag" is not. After "--", even
  // "--engine" and "-h" are operands. With otherOptionsTakeValues, unknown options take the next
  // argument with the hint VALUE, while the known --flag still takes none.
  const Case cases[] = {
      {{"--engine", "dense"}, false, "--engine=dense"},
      {{"--engine=dense"}, false, "--engine=dense"},
      {{"--engine="}, false, "--engine="},
      {{"--engine=--x"}, false, "--engine=--x"},
      {{"--engine", "-5"}, false, "--engine=-5"},
      {{"-h", "--version", "--flag"}, false, "--help= --version= --flag="},
      {{"a.txt", "-", "--", "--engine", "-h"}, false, "=a.txt =- =--engine =-h"},
      {{"--engine"}, false, "error: option --engine needs a value (--engine sparse|dense)"},
      {{"--engine", "--flag"}, false, "error: option --engine needs a value (--engine sparse|dense)"},
      {{"--flag=1"}, false, "error: option --flag takes no value"},
      {{"--engin", "dense"}, false, "error: unknown option '--engin' (see --help)"},
      {{"-x"}, false, "error: unknown option '-x' (see --help)"},
      {{"--data", "d.csv", "--seed=4", "m.txt"}, true, "--data=d.csv --seed=4 =m.txt"},
      {{"--data"}, true, "error: option --data needs a value (--data VALUE)"},
      {{"--flag", "x"}, true, "--flag= =x"},
  };
  for (const Case& c : cases) {
    std::string joined;
    // The arguments joined with spaces only label a failing case.
    for (const auto& arg : c.args) joined += arg + " ";
    EXPECT_EQ(Split(c.args, c.otherOptionsTakeValues), c.split) << joined;
  }
}

}  // namespace
