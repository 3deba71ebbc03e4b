#pragma once
// Progress of a long run on standard error: sweeps done of the total, sweeps
// per second, the time left and the phase (burn-in or saving). On a terminal
// it is one line rewritten in place; in a log file it is a line every
// `interval` seconds (a minute by default). It never writes to the console
// stream, whose lines stay exactly as they are.
#include <cstdint>
#include <ostream>
#include <string>

// "sweep 1200 of 60000 (2 %), burn-in, 850 sweeps/s, about 1 min 09 s left";
// the phase is burn-in while `done` is within the burn-in sweeps. `chains`
// above 1 prefixes "N chains, " (done is then the slowest chain's). The rate
// counts the sweeps after `startedAt` (a resumed run's earlier sweeps took
// no time of this one).
std::string ProgressText(std::int64_t done, std::int64_t total, std::int64_t burnIn, double seconds,
                         std::int32_t chains = 1, std::int64_t startedAt = 0);

// A duration for people: "42 s", "3 min 05 s", "2 h 07 min".
std::string Duration(double seconds);

struct ProgressMeter {
  std::ostream* err = nullptr;  // null or quiet: nothing is written
  bool terminal = false;        // the error stream is a terminal: one updating line
  bool sharesTerminal = false;  // the console lines go to the same terminal
  double interval = 60.0;       // seconds between lines when not on a terminal
  double startDelay = 3.0;      // runs shorter than this show nothing on a terminal
  std::int64_t total = 0;       // sweeps of the run
  std::int64_t burnIn = 0;      // of which burn-in
  std::int32_t chains = 1;
  std::int64_t startedAt = 0;  // sweeps done before this process (a resumed run)
  double lastShown = 0.0;  // seconds since the start at the last line
  bool visible = false;    // an updating line stands on the terminal
};

// Shows the progress after `done` sweeps, `seconds` after the start, when it
// is due.
void ShowProgress(ProgressMeter& meter, std::int64_t done, double seconds);

// Clears the updating line before a console line is written to the same
// terminal, so that the two never mix; ShowProgress redraws it.
void ClearProgressForConsole(ProgressMeter& meter);

// Clears the updating line at the end of the run.
void EndProgress(ProgressMeter& meter);
