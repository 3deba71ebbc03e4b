// Dense storage: sizes, and the refusal of a model that cannot fit in memory
// before anything is allocated.
#include "model/storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/test_support.h"

#include "io/user_error.h"

namespace {

TEST(DenseStorage, ExtentsFollowTheCountsAndNegativeCountsGiveNone) {
  const RunSettings s = testing_support::MakeSettings(3, 4, 2, {3.0}, 1);
  const DerivedCounts c = DeriveCounts(s);
  const DenseStorage st = CreateDenseStorage(s, c);
  EXPECT_EQ(st.mme.c.rows, 10);
  EXPECT_EQ(st.mme.c.cols, 10);
  EXPECT_EQ(st.design.rows, 3);
  EXPECT_EQ(st.design.cols, 4);
  EXPECT_EQ(st.ainv.rows, 4);
  EXPECT_EQ(st.report.size(), 6u);  // 1 .. nrep, element 0 unused
  EXPECT_EQ(MakeDenseMatrix(-2, 5).rows, 0);
  EXPECT_EQ(MakeVector(-1).size(), 1u);
  // The two neq x neq matrices dominate: at least 16 neq^2 bytes.
  EXPECT_GE(DenseStorageBytes(s, c), 16.0 * 10 * 10);
}

TEST(DenseStorage, AModelLargerThanMemoryIsRefusedNamingTheSize) {
  const double available = AvailableMemoryBytes();
  if (available <= 0) GTEST_SKIP() << "available memory cannot be told here";
  try {
    CheckMemory(1e18, "; try the sparse engine");
    FAIL() << "no error";
  } catch (const UserError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("this model needs 1000000000.00 GB of memory, but only ", 0), 0u) << message;
    EXPECT_NE(message.find("; try the sparse engine"), std::string::npos) << message;
  }
  EXPECT_NO_THROW(CheckMemory(1024.0, ""));
}

// A pedigree of a billion animals cannot fit in this machine's memory with
// either engine: the run stops at the question, naming the size. A hundred
// thousand animals fit the sparse engine but not the dense one, which stops
// before it reads a file and points to the sparse one.
TEST(RunMemoryCheck, ModelsThatCannotFitStopBeforeAnyFileIsRead) {
  if (AvailableMemoryBytes() <= 0 || AvailableMemoryBytes() > 1e11) GTEST_SKIP() << "memory cannot be told here";
  const TempDir scratch("memory");
  const std::filesystem::path& dir = scratch.path;
  for (const char* engine : {"dense", "sparse"}) {
    const testing_support::ProgramRun run = testing_support::RunBinary(
        dir, "3\n1000000000\n3\n0\n0\n2\n1\n0\n0\n10\n\n", std::string("--engine ") + engine);
    EXPECT_EQ(run.exitStatus, 1) << engine;
    EXPECT_EQ(run.err.rfind("repgibbs: the answer to \"Enter the total number of animals in the pedigree file\" is "
                            "1000000000: with the answers so far the model needs at least ",
                            0),
              0u)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "data.txt"));
  }
  const testing_support::ProgramRun dense =
      testing_support::RunBinary(dir, "3\n100000\n3\n0\n0\n2\n1\n0\n0\n10\n\n", "--engine dense");
  EXPECT_EQ(dense.exitStatus, 1);
  EXPECT_EQ(dense.err.rfind("repgibbs: this model needs ", 0), 0u) << dense.err;
  EXPECT_NE(dense.err.find("sparse engine"), std::string::npos) << dense.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "data.txt"));
}

}  // namespace
