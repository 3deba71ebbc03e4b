// The checkpoint outlives every output: when a final write fails after the
// chain has ended, the run exits 1 saying which files are whole and which
// are not, keeps the checkpoint of the chain's end (with --checkpoint-every),
// and --resume then writes the missing files without sampling again, the
// same bytes as a run that never failed. A run without checkpoints says that
// none was kept, and never that an earlier file was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// The small model's answers: 2000 sweeps, no burn-in, lag 10.
const std::string kAnswers = "6\n5\n3\n1\n2\n1\n2\n1\n2000\n0\n10\n\n";

// A folder in the way of Solutions.txt's staging file: its write fails
// after the chain, every time, until the folder goes.
void BlockSolutions(const fs::path& dir) { fs::create_directories(dir / "Solutions.txt.partial" / "in-the-way"); }
void UnblockSolutions(const fs::path& dir) { fs::remove_all(dir / "Solutions.txt.partial"); }

TEST(FinalWrites, AFailedLastWriteKeepsTheCheckpointAndResumeCompletesTheFiles) {
  const FixtureCopy reference("final-writes-reference", "small_model");
  const ProgramRun whole = RunBinary(reference.path, kAnswers, "--checkpoint-every 1000");
  ASSERT_EQ(whole.exitStatus, 0) << whole.err;
  EXPECT_FALSE(fs::exists(reference.path / "checkpoint.repgibbs"));

  const FixtureCopy scratch("final-writes", "small_model");
  const fs::path& dir = scratch.path;
  BlockSolutions(dir);
  const ProgramRun failed = RunBinary(dir, kAnswers, "--checkpoint-every 1000");
  EXPECT_EQ(failed.exitStatus, 1) << failed.err;
  EXPECT_NE(failed.err.find("the chain had ended; whole: Results.txt; not written: Solutions.txt; "
                            "\"checkpoint.repgibbs\" is kept: once the cause is mended, run again with --resume to "
                            "write what is missing without sampling again"),
            std::string::npos)
      << failed.err;
  EXPECT_EQ(failed.err.find("the earlier file is kept"), std::string::npos) << failed.err;
  ASSERT_TRUE(fs::exists(dir / "checkpoint.repgibbs"));
  EXPECT_EQ(ReadFile(dir / "Results.txt"), ReadFile(reference.path / "Results.txt"));
  EXPECT_NE(ReadFile(dir / "run.json").find("\"status\": \"failed\""), std::string::npos);
  UnblockSolutions(dir);

  // Forgetting --resume now would throw the chain away: refused.
  const ProgramRun forgotten = RunBinary(dir, kAnswers, "--checkpoint-every 1000");
  EXPECT_EQ(forgotten.exitStatus, 1) << forgotten.err;
  EXPECT_NE(forgotten.err.find("holds this same run at cycle 200 of 200"), std::string::npos) << forgotten.err;
  EXPECT_FALSE(fs::exists(dir / "Solutions.txt"));

  const ProgramRun resumed = RunBinary(dir, kAnswers, "--checkpoint-every 1000 --resume");
  EXPECT_EQ(resumed.exitStatus, 0) << resumed.err;
  EXPECT_NE(resumed.err.find("repgibbs: \"checkpoint.repgibbs\" holds the chain's end: writing the files the run "
                             "lacks, without sampling again\n"),
            std::string::npos)
      << resumed.err;
  EXPECT_EQ(resumed.err.find("cycle 201"), std::string::npos) << resumed.err;
  for (const char* file : {"Results.txt", "Solutions.txt"})
    EXPECT_EQ(ReadFile(dir / file), ReadFile(reference.path / file)) << file;
  EXPECT_NE(ReadFile(dir / "run.json").find("\"status\": \"finished\""), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "checkpoint.repgibbs"));

  // Or started afresh on purpose: the same files again.
  BlockSolutions(dir);
  ASSERT_EQ(RunBinary(dir, kAnswers, "--checkpoint-every 1000").exitStatus, 1);
  UnblockSolutions(dir);
  const ProgramRun afresh = RunBinary(dir, kAnswers, "--checkpoint-every 1000 --start-afresh");
  EXPECT_EQ(afresh.exitStatus, 0) << afresh.err;
  for (const char* file : {"Results.txt", "Solutions.txt"})
    EXPECT_EQ(ReadFile(dir / file), ReadFile(reference.path / file)) << file;
  EXPECT_FALSE(fs::exists(dir / "checkpoint.repgibbs"));
}

TEST(FinalWrites, WithoutCheckpointsTheMessageSaysNoneWasKept) {
  const FixtureCopy scratch("final-writes-plain", "small_model");
  BlockSolutions(scratch.path);
  const ProgramRun failed = RunBinary(scratch.path, kAnswers);
  EXPECT_EQ(failed.exitStatus, 1) << failed.err;
  EXPECT_NE(failed.err.find("the chain had ended; whole: Results.txt; not written: Solutions.txt; no checkpoint "
                            "was written"),
            std::string::npos)
      << failed.err;
  EXPECT_EQ(failed.err.find("kept"), std::string::npos) << failed.err;
  EXPECT_FALSE(fs::exists(scratch.path / "checkpoint.repgibbs"));
}

}  // namespace
