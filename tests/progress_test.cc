// Progress on standard error: its text, when it is shown, and that it never
// touches the console lines.
#include "report/progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "driver/run.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

TEST(Progress, Text) {
  struct Case {
    std::int64_t done, total, burnIn;
    double seconds;
    std::int32_t chains;
    const char* expected;
  };
  // 1200 sweeps in 2 s is 600 sweeps/s, and the remaining 58800 take 98 s, shown as "1 min 38 s".
  // The percentage is truncated: 10000 of 60000 shows 16. Sweep 10000 still counts as burn-in and
  // 10010 as saving. Rates under 10 show two decimals, and 0 seconds gives no rate or estimate.
  const Case cases[] = {
      {1200, 60000, 10000, 2.0, 1, "sweep 1200 of 60000 (2 %), burn-in, 600 sweeps/s, about 1 min 38 s left"},
      {10000, 60000, 10000, 10.0, 1, "sweep 10000 of 60000 (16 %), burn-in, 1000 sweeps/s, about 50 s left"},
      {10010, 60000, 10000, 10.0, 4, "4 chains, sweep 10010 of 60000 (16 %), saving, 1001 sweeps/s, about 50 s left"},
      {30, 60000, 10000, 4.0, 1, "sweep 30 of 60000 (0 %), burn-in, 7.50 sweeps/s, about 2 h 13 min left"},
      {0, 60000, 10000, 0.0, 1, "sweep 0 of 60000 (0 %), burn-in"},
      {100, 100, 100, 1.0, 1, "sweep 100 of 100 (100 %), saving, 100 sweeps/s, about 0 s left"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressText(c.done, c.total, c.burnIn, c.seconds, c.chains), c.expected);
  }
  // Resumed at sweep 30000: the rate counts this process's sweeps only.
  EXPECT_EQ(ProgressText(31000, 60000, 10000, 10.0, 1, 30000),
            "sweep 31000 of 60000 (51 %), saving, 100 sweeps/s, about 4 min 50 s left");
  EXPECT_EQ(Duration(59.4), "59 s");
  EXPECT_EQ(Duration(3599), "59 min 59 s");
  // 7325 s is 2 h 2 min 5 s; once hours appear, seconds are dropped and minutes get two digits.
  EXPECT_EQ(Duration(7325), "2 h 02 min");
}

TEST(Progress, OneUpdatingLineOnATerminalALineAMinuteOtherwise) {
  std::ostringstream log;
  ProgressMeter file{&log, false, false, 60.0, 3.0, 600, 100};
  // On a non-terminal stream a line is written at most once a minute: the calls at 1, 30 and 59 s
  // print nothing, while 61 and 121.5 do. At 121.5 s the rate is 121/121.5, shown as 1.00, and the
  // remaining 479 sweeps take 481 s, shown as "8 min 01 s".
  for (double t : {1.0, 30.0, 59.0, 61.0, 90.0, 121.5}) ShowProgress(file, std::int64_t(t), t);
  EXPECT_EQ(log.str(),
            "repgibbs: sweep 61 of 600 (10 %), burn-in, 1.00 sweeps/s, about 8 min 59 s left\n"
            "repgibbs: sweep 121 of 600 (20 %), saving, 1.00 sweeps/s, about 8 min 01 s left\n");

  std::ostringstream tty;
  ProgressMeter terminal{&tty, true, true, 60.0, 3.0, 600, 100};
  // 2 s is under the 3 s that pass before anything is drawn.
  ShowProgress(terminal, 2, 2.0);  // within the first seconds: nothing
  EXPECT_EQ(tty.str(), "");
  ShowProgress(terminal, 4, 4.0);
  ShowProgress(terminal, 4, 4.1);  // too soon to redraw
  ClearProgressForConsole(terminal);
  // Clearing for a console line forces a redraw on the next call, even 0.1 s later. The rate is
  // 5/4.2 ≈ 1.19, and the 595 remaining sweeps take about 500 s, shown as "8 min 20 s".
  ShowProgress(terminal, 5, 4.2);  // redrawn after a console line
  EndProgress(terminal);
  // Each draw starts with a carriage return and an erase-line sequence, so a redraw overwrites the
  // previous line; clearing and ending emit that sequence alone.
  EXPECT_EQ(tty.str(),
            "\r\033[Krepgibbs: sweep 4 of 600 (0 %), burn-in, 1.00 sweeps/s, about 9 min 56 s left"
            "\r\033[K"
            "\r\033[Krepgibbs: sweep 5 of 600 (0 %), burn-in, 1.19 sweeps/s, about 8 min 20 s left"
            "\r\033[K");
}

TEST(Progress, GoesToStandardErrorOnlyAndQuietSilencesIt) {
  const std::string golden = "golden/given_seed_105_37_10/";
  const FixtureCopy scratch("progress", golden);
  const fs::path& dir = scratch.path;
  const std::string answers = ReadFile(FixturePath(golden + "answers.txt")) + "\n";
  // Three runs of the same fixture: standard output must match in all, so progress never reaches
  // it.
  const ProgramRun plain = RunBinary(dir, answers);
  const ProgramRun everyCycle = RunBinary(dir, answers, "--progress-every 0");
  const ProgramRun quiet = RunBinary(dir, answers, "--progress-every 0 --quiet");
  ASSERT_EQ(everyCycle.exitStatus, 0);
  EXPECT_EQ(everyCycle.out, plain.out);
  EXPECT_EQ(quiet.out, plain.out);
  // A short run shows no progress, only the closing note, which --quiet silences too.
  EXPECT_EQ(plain.err, kRecommendedNote);
  EXPECT_EQ(quiet.err, "");
  // With --progress-every 0 the first line appears at sweep 10 and the last at sweep 100. The
  // closing note still ends standard error.
  EXPECT_EQ(everyCycle.err.find("repgibbs: sweep 10 of 100 (10 %), burn-in"), 0u) << everyCycle.err;
  EXPECT_NE(everyCycle.err.find("repgibbs: sweep 100 of 100 (100 %), saving"), std::string::npos);
  EXPECT_TRUE(everyCycle.err.ends_with(kRecommendedNote)) << everyCycle.err;
}

}  // namespace
