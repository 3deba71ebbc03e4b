// repgibbs-simulate: writes a simulated data set for repgibbs.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "io/command_line.h"
#include "io/standard_output.h"
#include "io/write_limits.h"
#include "simulate_options.h"
#include "simulate_run.h"

int main(int argc, char** argv) {
  // Both set up before any output is produced, so they cover everything the simulation writes.
  FailWritesPastTheFileSizeLimit();
  CheckStandardOutputAtExit("repgibbs-simulate");
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    const simulate::ParsedCommandLine parsed = simulate::ParseSimulateOptions(args);
    // ParseSimulateOptions skips the cross-option checks when help or version is asked, so these
    // work even without --out.
    if (parsed.helpRequested) {
      std::fputs(simulate::SimulateUsageText().c_str(), stdout);
      return 0;
    }
    if (parsed.versionRequested) {
      std::fputs(VersionText("repgibbs-simulate").c_str(), stdout);
      return 0;
    }
    simulate::RunSimulation(parsed.options);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "repgibbs-simulate: %s\n", e.what());
    return 2;
  } catch (const std::bad_alloc&) {
    std::fputs(
        "repgibbs-simulate: not enough memory for a population of this size; simulate fewer animals "
        "(--animals) or fewer records (--records)\n",
        stderr);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "repgibbs-simulate: %s\n", e.what());
    return 1;
  }
  return 0;
}
