// repgibbs: variance components of an animal model with repeated records by
// a single-site Gibbs sampler. With no arguments it asks its questions on the
// console and works on the fixed-name files of the working directory.
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/run.h"
#include "io/command_line.h"
#include "io/standard_output.h"
#include "io/write_limits.h"

int main(int argc, char** argv) {
  FailWritesPastTheFileSizeLimit();
  std::ios::sync_with_stdio(false);
  CheckStandardOutputAtExit("repgibbs");
  const std::vector<std::string> args(argv + 1, argv + argc);
  RepgibbsCommandLine commandLine;
  try {
    commandLine = ParseRepgibbsCommandLine(args);
  } catch (const UsageError& error) {
    std::cerr << "repgibbs: " << error.what() << '\n';
    return 2;
  }
  if (commandLine.help) {
    std::cout << RepgibbsUsageText();
    return 0;
  }
  if (commandLine.version) {
    std::cout << VersionText("repgibbs");
    return 0;
  }
  RunOptions& options = commandLine.options;
  // A folder as standard input would read as empty answers.
  struct stat console {};
  if (fstat(STDIN_FILENO, &console) == 0 && S_ISDIR(console.st_mode)) {
    std::cerr << "repgibbs: console: the standard input is a directory, not the answers (run as: repgibbs < "
                 "answers.txt)\n";
    return 1;
  }
  options.errorIsTerminal = isatty(STDERR_FILENO) == 1;
  options.consoleIsTerminal = isatty(STDOUT_FILENO) == 1;
  return RunProgram(std::cin, std::cout, std::cerr, options);
}
