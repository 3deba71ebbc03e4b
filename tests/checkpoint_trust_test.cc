// A checkpoint is trusted only when it proves itself: its digest matches,
// its state fits the run (one state per chain, the cycle within the chain,
// rows, saved samples and the results offset as the cycle implies) and the
// rows it counted are still those written. Anything else is refused with
// exit status 1 before any file changes, naming what does not fit. A run
// started without --resume beside a checkpoint of the very same run is
// refused too, saying how to continue or start afresh.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "driver/checkpoint.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// The small model's answers with a chain of `chainLength` sweeps, lag 10.
std::string Answers(const std::string& chainLength) {
  return "6\n5\n3\n1\n2\n1\n2\n1\n" + chainLength + "\n0\n10\n\n";
}

// Waits until `file` holds a checkpoint whose first chain is past cycle 1
// (on a busy machine the first one can be written at cycle 1); false when
// none comes within minutes.
bool WaitForCheckpointPastCycleOne(const fs::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!WaitForFileText(file, "sha256 ")) return false;
    try {
      const Checkpoint c = ReadCheckpoint(file.string());
      if (!c.chains.empty() && c.chains[0].chain.cycle > 1) return true;
    } catch (const std::exception&) {
      // Replaced while it was read: read the next one.
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A folder holding the checkpoint of a run of 10^9 sweeps killed at work.
struct KilledRun : FixtureCopy {
  std::string checkpoint, results, record;
  KilledRun() : FixtureCopy("checkpoint-trust", "small_model") {
    const pid_t run = StartBinary(path, Answers("1000000000"), "--checkpoint-every=0.001");
    const bool written = WaitForCheckpointPastCycleOne(path / "checkpoint.repgibbs");
    ::kill(run, SIGKILL);
    ::waitpid(run, nullptr, 0);
    EXPECT_TRUE(written);
    checkpoint = ReadFile(path / "checkpoint.repgibbs");
    results = ReadFile(path / "Results.txt");
    record = ReadFile(path / "run.json");
  }
  void ExpectUnchanged(const std::string& what) const {
    EXPECT_EQ(ReadFile(path / "checkpoint.repgibbs"), checkpoint) << what;
    EXPECT_EQ(ReadFile(path / "Results.txt"), results) << what;
    EXPECT_EQ(ReadFile(path / "run.json"), record) << what;
    EXPECT_FALSE(fs::exists(path / "Solutions.txt")) << what;
  }
};

TEST(CheckpointTrust, ADamagedOrInconsistentCheckpointIsRefusedBeforeAnyFileChanges) {
  const KilledRun killed;
  const std::string file = (killed.path / "checkpoint.repgibbs").string();
  const Checkpoint saved = ReadCheckpoint(file);
  ASSERT_EQ(saved.chains.size(), 1u);
  ASSERT_GT(saved.chains[0].chain.cycle, 1);
  using Change = std::function<void(Checkpoint&)>;
  struct Case {
    const char* what;
    Change change;         // the checkpoint rewritten (with a digest that fits) after this
    const char* message;   // found in the message on standard error
  };
  const Case cases[] = {
      {"a negative cycle", [](Checkpoint& c) { c.chains[0].chain.cycle = -5; },
       "chain 1's cycle -5 is outside 0 .. 100000000"},
      {"a cycle behind its rows", [](Checkpoint& c) { c.chains[0].chain.cycle -= 1; }, "rows, but at cycle"},
      {"an offset inside the header", [](Checkpoint& c) { c.chains[0].resultsBytes = 10; },
       "chain 1's results end at byte 10, not after the header and"},
      {"a zeroed sample count", [](Checkpoint& c) { c.chains[0].chain.moments.count = 0; },
       "chain 1's moments count 0 saved samples, but at cycle"},
      {"a shortened state vector", [](Checkpoint& c) { c.chains[0].chain.solution.pop_back(); },
       "chain 1's state holds"},
      {"no chain at all", [](Checkpoint& c) { c.chains.clear(); }, "it holds 0 chains, this run has 1"},
      {"two chains for one", [](Checkpoint& c) { c.chains.push_back(c.chains[0]); },
       "it holds 2 chains, this run has 1"},
  };
  const auto expectRefused = [&](const std::string& what, const std::string& message) {
    const ProgramRun resumed = RunBinary(killed.path, Answers("1000000000"), "--resume");
    EXPECT_EQ(resumed.exitStatus, 1) << what << ": " << resumed.err;
    EXPECT_NE(resumed.err.find(message), std::string::npos) << what << ": " << resumed.err;
    EXPECT_EQ(resumed.err.find("resuming"), std::string::npos) << what << ": " << resumed.err;
    EXPECT_EQ(resumed.err.find("internal error"), std::string::npos) << what;
  };
  for (const Case& c : cases) {
    Checkpoint changed = saved;
    c.change(changed);
    WriteCheckpoint(file, changed.identity, changed.chains);
    const std::string damaged = ReadFile(file);
    expectRefused(c.what, c.message);
    EXPECT_EQ(ReadFile(file), damaged) << c.what;
    WriteFile(file, killed.checkpoint);
    killed.ExpectUnchanged(c.what);
  }
  // Bytes changed behind the digest's back: one bit of the state.
  std::string flipped = killed.checkpoint;
  flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 4);
  WriteFile(file, flipped);
  expectRefused("a flipped bit", "is damaged: its content does not match the SHA-256 it was written with");
  WriteFile(file, killed.checkpoint);
  // A row before the checkpoint edited in place (the same length).
  std::string edited = killed.results;
  const std::size_t row = edited.find('\n') + 1;
  edited[row + 15] = edited[row + 15] == '1' ? '2' : '1';
  WriteFile(killed.path / "Results.txt", edited);
  expectRefused("an edited row", "\"Results.txt\" are not those the checkpoint saw written");
  EXPECT_EQ(ReadFile(killed.path / "Results.txt"), edited);
  WriteFile(killed.path / "Results.txt", killed.results);
  killed.ExpectUnchanged("after every case");
}

TEST(CheckpointTrust, AForgottenResumeIsRefusedAndAnotherRunStillReplacesTheCheckpoint) {
  const KilledRun killed;
  const ProgramRun again = RunBinary(killed.path, Answers("1000000000"));
  EXPECT_EQ(again.exitStatus, 1);
  EXPECT_NE(again.err.find("repgibbs: \"checkpoint.repgibbs\" holds this same run at cycle "), std::string::npos)
      << again.err;
  EXPECT_NE(again.err.find("continue it with --resume, or start afresh with --start-afresh (which removes it); "
                           "nothing was changed"),
            std::string::npos)
      << again.err;
  killed.ExpectUnchanged("a forgotten --resume");
  // Both at once cannot be meant.
  const ProgramRun both = RunBinary(killed.path, Answers("1000000000"), "--resume --start-afresh");
  EXPECT_EQ(both.exitStatus, 2) << both.err;
  EXPECT_NE(both.err.find("give one of them"), std::string::npos) << both.err;
  killed.ExpectUnchanged("--resume --start-afresh");
  // Another run (another chain length) is no continuation: it starts and
  // removes the checkpoint it cannot use, as before.
  const ProgramRun other = RunBinary(killed.path, Answers("20"));
  EXPECT_EQ(other.exitStatus, 0) << other.err;
  EXPECT_FALSE(fs::exists(killed.path / "checkpoint.repgibbs"));
}

}  // namespace
