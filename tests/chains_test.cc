// Several chains at once: chain 1 is the single chain to the byte, the others
// write their own files, reproducibly whatever the threads' timing, from
// random numbers no other chain uses, and from over-dispersed starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/memory_estimate.h"
#include "sampler/chain_starts.h"
#include "sampler/generators/classic_generator.h"
#include "sampler/generators/draw_budget.h"
#include "tests/temp_dir.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const std::string kGolden = "golden/given_seed_105_37_10/";

// The golden answers with another chain length (the 11th answer) or seed.
std::string Answers(const std::string& chainLength = "105", const std::string& seed = "123457") {
  std::string a = ReadFile(FixturePath(kGolden + "answers.txt")) + "\n";
  a.replace(a.find("123457"), 6, seed);
  a.replace(a.find("\n105\n"), 5, "\n" + chainLength + "\n");
  return a;
}

std::string Files(const fs::path& dir, int chain) {
  const std::string suffix = chain == 1 ? ".txt" : ".chain" + std::to_string(chain) + ".txt";
  return ReadFile(dir / ("Results" + suffix)) + ReadFile(dir / ("Solutions" + suffix));
}

TEST(Chains, ChainOneIsTheSingleChainAndTheOthersAreReproducible) {
  const FixtureCopy scratch("chains", kGolden);
  const fs::path& dir = scratch.path;
  for (const char* options : {"", "--engine dense", "--generator xoshiro256 --stream 7"}) {
    const std::string args = options;
    const ProgramRun single = RunBinary(dir, Answers(), args);
    ASSERT_EQ(single.exitStatus, 0) << single.err;
    const std::string singleFiles = Files(dir, 1);
    const ProgramRun four = RunBinary(dir, Answers(), args + " --chains 4");
    ASSERT_EQ(four.exitStatus, 0) << four.err;
    EXPECT_EQ(four.out, single.out) << options;
    EXPECT_EQ(Files(dir, 1), singleFiles) << options;
    std::string others[5];
    for (int k = 2; k <= 4; ++k) {
      others[k] = Files(dir, k);
      EXPECT_NE(others[k], singleFiles) << options << " chain " << k;
      EXPECT_EQ(others[k].rfind(ReadFile(dir / "Results.txt").substr(0, 60), 0), 0u) << "same header";
    }
    EXPECT_NE(others[2], others[3]);
    const ProgramRun again = RunBinary(dir, Answers(), args + " --chains 4");
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    for (int k = 2; k <= 4; ++k) EXPECT_EQ(Files(dir, k), others[k]) << options << " chain " << k;
  }
  // With the long-period generator chain k is the single chain of stream
  // (first stream + k - 1), apart from its start.
  ASSERT_EQ(RunBinary(dir, Answers(), "--generator xoshiro256 --chains 2").exitStatus, 0);
  const std::string secondChain = ReadFile(dir / "Results.chain2.txt");
  ASSERT_EQ(RunBinary(dir, Answers(), "--generator xoshiro256 --stream 1").exitStatus, 0);
  EXPECT_NE(secondChain, ReadFile(dir / "Results.txt"));  // the over-dispersed start shows
  // A run with fewer chains leaves no files of an earlier run's extra chains.
  ASSERT_EQ(RunBinary(dir, Answers(), "--chains 2").exitStatus, 0);
  EXPECT_TRUE(fs::exists(dir / "Results.chain2.txt"));
  EXPECT_FALSE(fs::exists(dir / "Results.chain3.txt"));
  EXPECT_FALSE(fs::exists(dir / "Solutions.chain4.txt"));
  ASSERT_EQ(RunBinary(dir, Answers()).exitStatus, 0);
  EXPECT_FALSE(fs::exists(dir / "Results.chain2.txt"));
}

TEST(Chains, RefusedBeforeAnyOutputWhenClassicBlocksCannotHoldTheChains) {
  const FixtureCopy scratch("chains", kGolden);
  const fs::path& dir = scratch.path;
  WriteFile(dir / "Results.txt", "an earlier run\n");
  struct Case {
    std::string answers, args, message;
  };
  const Case cases[] = {
      // 256 blocks of 8388607 numbers; 100000 sweeps of 74 equations need about 8.9 million.
      {Answers("100000"), "--chains 256", "256 chains of the classic generator have 8388607 random numbers each"},
      {Answers("105", "12345.5"), "--chains 2", "several chains of the classic generator start from jumps of a whole"},
      {Answers(), "--chains 0", "option --chains: expected a whole number from 1 to 256"},
      {Answers(), "--generator xoshiro256 --stream 18446744073709551614 --chains 3", "leaves no room for 3 chains"},
      // 90000 sweeps of 74 equations take about 11 million numbers (a
      // variance draw takes some 16, not 5): such a run would stop three
      // quarters through its chain.
      {Answers("90000"), "--chains 256", "256 chains of the classic generator have 8388607 random numbers each"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunBinary(dir, c.answers, c.args);
    EXPECT_NE(run.exitStatus, 0) << c.args;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
    EXPECT_EQ(ReadFile(dir / "Results.txt"), "an earlier run\n") << c.args;
  }
  // The long-period generator's streams have no such limit.
  EXPECT_EQ(RunBinary(dir, Answers("20000"), "--generator xoshiro256 --chains 256 --quiet").exitStatus, 0);
}

// The bundled example with 8 chains of 396 000 sweeps: blocks of 268 million
// numbers, and chains that draw about 280 million, whatever the sampler. It
// used to be accepted, to empty the earlier results and to stop at 83-95 %
// of the chain; it is refused before any file changes.
TEST(Chains, RefusedWhenAChainWouldRunOutOfItsBlock) {
  const TempDir scratch("chains-block");
  const fs::path& dir = scratch.path;
  for (const char* name : {"data.txt", "pedi.txt"})
    fs::copy_file(fs::path(REPGIBBS_EXAMPLES) / "simulated" / name, dir / name);
  WriteFile(dir / "Results.txt", "an earlier run\n");
  const std::string answers = "861\n400\n250\n2\n8\n2\n1\n1\n105\n1\n396000\n1000\n10\n\n";
  for (const char* sampler : {"single-site", "joint", "joint-expanded"}) {
    const ProgramRun run = RunBinary(dir, answers, std::string("--chains 8 --sampler ") + sampler);
    EXPECT_EQ(run.exitStatus, 1) << sampler;
    EXPECT_NE(run.err.find("8 chains of the classic generator have 268435455 random numbers each before one would "
                           "reach another's, and a chain of this run may draw up to 2"),
              std::string::npos)
        << sampler << ": " << run.err;
    EXPECT_EQ(ReadFile(dir / "Results.txt"), "an earlier run\n") << sampler;
    EXPECT_FALSE(fs::exists(dir / "run.json")) << sampler;
  }
}

// The bound holds for a chain whose residual draw has one degree of freedom
// (6 records, 5 animals, 3 with data: 4, 3 and 1), where the variance draws
// accept least often, and it is not far above what the chain takes.
TEST(Chains, TheDrawBoundHoldsAndIsNearWhatAChainTakes) {
  const FixtureCopy scratch("draw-bound", "small_model");
  const EngineRun run = RunEngine(ReadFile(scratch.path / "data.txt"), ReadFile(scratch.path / "pedi.txt"),
                                  "6\n5\n3\n1\n2\n1\n2\n1\n20000\n0\n1\n\n", EngineKind::kSparse);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::uint64_t taken = ClassicDistance(96761279.0, run.diagnostics.finalSeedState);
  const std::uint64_t bound = DrawBound(20000, SweepDraws{run.diagnostics.neq, 4.0, 3.0, 1.0, false});
  EXPECT_LE(taken, bound);
  EXPECT_GE(double(taken), 0.75 * double(bound)) << taken << " of " << bound;
}

// Each chain beyond the first holds its own state, with the dense engine its
// own working matrix: the memory check counts them. 12 000 founders make
// neq about 12 000, a working matrix of 1.15 GB; 255 more of them are
// refused before anything is allocated.
TEST(Chains, MemoryCheckCountsEveryChain) {
  const double available = AvailableMemoryBytes();
  if (available <= 0 || available > 2e11) GTEST_SKIP() << "memory cannot be told here, or is too large";
  const TempDir scratch("chains-memory");
  std::string pedigree;
  for (int a = 1; a <= 12000; ++a) pedigree += std::to_string(a) + " 0 0\n";
  WriteFile(scratch.path / "pedi.txt", pedigree);
  WriteFile(scratch.path / "data.txt", "1 1 10.0\n2 1 11.0\n3 1 12.5\n");
  WriteFile(scratch.path / "Results.txt", "an earlier run\n");
  const ProgramRun run =
      RunBinary(scratch.path, "3\n12000\n3\n1\n1\n0\n1\n1\n20\n0\n10\n\n", "--engine dense --chains 256");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find(" of memory, but only "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("(for 256 chains; fewer chains need less)"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(scratch.path / "Results.txt"), "an earlier run\n");
}

TEST(ChainStarts, ChainOneAsEverOthersOverDispersedAroundTheDataVariance) {
  const VarianceComponents one = StartingVariances(1, 7.0);
  EXPECT_EQ(one.ve, 3.0);
  EXPECT_EQ(one.va, 1.0);
  EXPECT_EQ(one.vpe, 1.0);
  const VarianceComponents two = StartingVariances(2, 10.0);
  const VarianceComponents three = StartingVariances(3, 10.0);
  EXPECT_EQ(two.ve, 20.0);
  EXPECT_EQ(two.va, 0.5);
  EXPECT_EQ(three.ve, 0.5);
  EXPECT_EQ(three.va, 20.0);
  EXPECT_EQ(StartingVariances(10, 10.0).ve, two.ve);  // the patterns repeat after eight
  EXPECT_EQ(ObservationVariance(std::vector<double>{0.0, 1.0, 2.0, 3.0}, 3), 1.0);
  EXPECT_EQ(ObservationVariance(std::vector<double>{0.0, 5.0, 5.0}, 2), 1.0);  // constant: no scale, 1
}

TEST(ChainStarts, ClassicBlocksAreDisjointAndCoverThePeriod) {
  EXPECT_EQ(ClassicBlockLength(1), kClassicPeriod);
  EXPECT_EQ(ClassicBlockLength(4), 536870911u);
  EXPECT_LE(ClassicBlockLength(7) * 7, kClassicPeriod);
  EXPECT_EQ(ClassicBlocksProblem(4, 96761279.0, 536870911u), "");
  EXPECT_NE(ClassicBlocksProblem(4, 96761279.0, 536870912u), "");
  EXPECT_EQ(ClassicBlocksProblem(1, 12345.5, 1u << 31), "");  // one chain: as ever, warned only
}

}  // namespace
