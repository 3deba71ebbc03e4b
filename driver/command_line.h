#pragma once
// The command line of repgibbs: one table of its options (driver/command_line.cc)
// from which both the parsing and --help come. A new option is one row there
// (name, value hint, its --help lines, its part of the usage line, what it
// sets in RunOptions); checks across options go in ParseRepgibbsCommandLine.
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "driver/run.h"

struct RepgibbsCommandLine {
  RunOptions options;
  bool help = false;     // --help: show UsageText() and exit
  bool version = false;  // --version
  bool streamGiven = false;
  bool recommended = false;  // --recommended
  bool missingGiven = false;
  // Every --prior as given: with --traits they are read again as priors of
  // covariance matrices (a scale matrix per prior instead of one number).
  std::vector<std::string> priorTexts;
  std::string firstSingleTraitPriorError;  // a --prior only --traits could read
};

// Parses the arguments after the program name, up to the first --help or
// --version. Throws UsageError naming the option at fault. `cores` is the
// number of cores --recommended runs chains on (at most 4 of them).
RepgibbsCommandLine ParseRepgibbsCommandLine(std::span<const std::string> args,
                                             unsigned cores = std::thread::hardware_concurrency());

// What --help prints.
std::string RepgibbsUsageText();
