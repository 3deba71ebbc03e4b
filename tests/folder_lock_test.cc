// One run per folder: a second run, or a --resume, in a folder where a run
// is at work is refused with exit status 1, naming the running process and
// when it started, and changes nothing; the lock of a run that died never
// blocks the next.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// The small model's answers with a chain of `chainLength` sweeps, lag 10.
std::string Answers(const std::string& chainLength) {
  return "6\n5\n3\n1\n2\n1\n2\n1\n" + chainLength + "\n0\n10\n\n";
}

TEST(FolderLock, ASecondRunIsRefusedNamingTheFirstAndADeadRunNeverBlocks) {
  const FixtureCopy scratch("folder-lock", "small_model");
  const fs::path& dir = scratch.path;
  // A chain of 10^9 sweeps, at work until it is killed.
  const pid_t first = StartBinary(dir, Answers("1000000000"), "--checkpoint-every=0.001");
  ASSERT_TRUE(WaitForFileText(dir / "run.json", "\"status\": \"running\""));
  ASSERT_TRUE(WaitForFileText(dir / "checkpoint.repgibbs", "state"));
  const std::string record = ReadFile(dir / "run.json");
  const std::string results = ReadFile(dir / "Results.txt");
  for (const char* args : {"", "--resume", "--checkpoint-every 0.001 --resume"}) {
    const ProgramRun second = RunBinary(dir, Answers("20"), args);
    EXPECT_EQ(second.exitStatus, 1) << args;
    const std::string expected =
        "repgibbs: another run of repgibbs works in this folder: process " + std::to_string(first) + " on ";
    EXPECT_EQ(second.err.rfind(expected, 0), 0u) << args << ": " << second.err;
    EXPECT_NE(second.err.find(", started 20"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find(" UTC, holds its lock repgibbs.lock; wait until it ends, or run in another folder "
                              "(nothing was changed)\n"),
              std::string::npos)
        << second.err;
    EXPECT_EQ(second.out, "") << args << ": not even a question";
    EXPECT_EQ(ReadFile(dir / "run.json"), record) << args;
    EXPECT_EQ(ReadFile(dir / "Results.txt").substr(0, results.size()), results) << args;
  }
  // Killed: the system releases its lock, and the next run goes on (its
  // lock file still names the dead process).
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  ASSERT_TRUE(fs::exists(dir / "repgibbs.lock"));
  const ProgramRun next = RunBinary(dir, Answers("20"));
  EXPECT_EQ(next.exitStatus, 0) << next.err;
  EXPECT_FALSE(fs::exists(dir / "repgibbs.lock")) << "a run that ends removes its lock file";
}

}  // namespace
