// The checkpoint below the whole program (tests/checkpoint_kill.sh kills and
// resumes whole runs): a chain's state comes back whole and to the bit, a
// damaged or foreign checkpoint is named, the chains deposit their
// snapshots and the set is written once, and a generator continued from
// its words draws the numbers it would have drawn.
#include "driver/checkpoint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "driver/checkpoint_requests.h"
#include "io/file_digest.h"
#include "io/user_error.h"
#include "sampler/deviates.h"
#include "sampler/generator_words.h"
#include "tests/temp_dir.h"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameBits(a[i], b[i])) return false;
  return true;
}

// A snapshot with every field away from its default, with values whose
// bits a text round trip would lose.
ChainSnapshot Snapshot(std::int32_t cycle) {
  ChainSnapshot s;
  ChainState& c = s.chain;
  c.cycle = cycle;
  c.vc = {0.1 + cycle, 1.0 / 3.0, -0.0, {2.5 + cycle, 1e-310}};
  c.solution = {0.0, std::nextafter(1.0, 2.0), -2.5e-300, 7.0};
  c.report = {0.0, 3.25};
  c.sums = {1e300, 0.1, std::numeric_limits<double>::denorm_min(), {0.7, -0.0}};
  c.moments = {17, {0.0, 0.5, 0.25, -1.0}, {0.0, 2.0, 1e-20, 4.0}};
  c.stats.rejectedAttempts = 5;
  c.generator = {1, 2, 0xffffffffffffffffULL, 4};
  c.consumed = 123456789012ULL;
  s.resultsBytes = 4096;
  s.resultsRows = 40;
  s.resultsSha256 = std::string(64, 'a');
  return s;
}

void ExpectSame(const ChainSnapshot& a, const ChainSnapshot& b) {
  const ChainState &x = a.chain, &y = b.chain;
  EXPECT_EQ(x.cycle, y.cycle);
  EXPECT_TRUE(SameBits(x.vc.ve, y.vc.ve) && SameBits(x.vc.va, y.vc.va) && SameBits(x.vc.vpe, y.vc.vpe));
  EXPECT_TRUE(SameBits(x.vc.vef, y.vc.vef) && SameBits(x.sums.sumVef, y.sums.sumVef));
  EXPECT_TRUE(SameBits(x.solution, y.solution));
  EXPECT_TRUE(SameBits(x.report, y.report));
  EXPECT_TRUE(SameBits(x.sums.sumVE, y.sums.sumVE) && SameBits(x.sums.sumVA, y.sums.sumVA) &&
              SameBits(x.sums.sumVPe, y.sums.sumVPe));
  EXPECT_EQ(x.moments.count, y.moments.count);
  EXPECT_TRUE(SameBits(x.moments.mean, y.moments.mean));
  EXPECT_TRUE(SameBits(x.moments.m2, y.moments.m2));
  EXPECT_EQ(x.stats.rejectedAttempts, y.stats.rejectedAttempts);
  EXPECT_EQ(x.generator, y.generator);
  EXPECT_EQ(x.consumed, y.consumed);
  EXPECT_EQ(a.resultsBytes, b.resultsBytes);
  EXPECT_EQ(a.resultsRows, b.resultsRows);
  EXPECT_EQ(a.resultsSha256, b.resultsSha256);
}

const CheckpointIdentity kIdentity{{"program version", "1.0.0"}, {"chain length", "2000"}, {"seed", "105"}};

TEST(Checkpoint, EveryChainComesBackWholeAndToTheBit) {
  const TempDir dir("checkpoint");
  const std::vector<ChainSnapshot> chains{Snapshot(7), Snapshot(9), Snapshot(0)};
  WriteCheckpoint(dir.file("checkpoint.repgibbs"), kIdentity, chains);
  const Checkpoint read = ReadCheckpoint(dir.file("checkpoint.repgibbs"));
  EXPECT_EQ(read.identity, kIdentity);
  ASSERT_EQ(read.chains.size(), chains.size());
  for (std::size_t k = 0; k < chains.size(); ++k) ExpectSame(read.chains[k], chains[k]);
  // Written whole and renamed into place: no staging file is left.
  EXPECT_FALSE(std::filesystem::exists(dir.file("checkpoint.repgibbs.partial")));
}

TEST(Checkpoint, AMissingForeignOrDamagedFileIsNamed) {
  const std::string whole = CheckpointBytes(kIdentity, {Snapshot(3)});
  // Everything before the closing digest line, and the same bytes signed
  // again: damage a digest cannot see reaches the reader's other checks.
  const std::string body = whole.substr(0, whole.size() - 72);
  const auto sign = [](const std::string& bytes) { return bytes + "sha256 " + Sha256Hex(bytes) + "\n"; };
  const std::size_t state = body.find("state\n");
  std::string flipped = whole;
  flipped[state + 20] = char(flipped[state + 20] ^ 1);
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
    const char* message;
  };
  const Case cases[] = {
      {"no file", "", "there is no"},
      {"another format", "repgibbs checkpoint 9\n" + whole.substr(22), "is not a checkpoint of this program's format"},
      {"an earlier version's", "repgibbs checkpoint 1\n" + whole.substr(22),
       "was written by an earlier version of the program"},
      {"a flipped bit", flipped, "does not match the SHA-256 it was written with"},
      {"no digest line", body, "does not match the SHA-256 it was written with"},
      {"cut short", whole.substr(0, whole.size() - 5), "does not match the SHA-256 it was written with"},
      {"a header line without a tab", sign(body.substr(0, 22) + "no tab here\n" + body.substr(22)),
       "has a damaged header"},
      {"cut in the header", sign(body.substr(0, state - 3)), "is cut short (damaged)"},
      {"cut in the state", sign(body.substr(0, body.size() - 5)), "is cut short (damaged)"},
      {"bytes after the state", sign(body + "x"), "has bytes after its state (damaged)"},
      {"the version's before random effects", "repgibbs checkpoint 2\n" + whole.substr(22),
       "was written by an earlier version of the program"},
  };
  for (const Case& c : cases) {
    const TempDir dir("checkpoint");
    const std::string path = dir.file("checkpoint.repgibbs");
    if (!c.bytes.empty()) std::ofstream(path, std::ios::binary) << c.bytes;
    try {
      ReadCheckpoint(path);
      ADD_FAILURE() << c.what << ": read";
    } catch (const UserError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
      EXPECT_NE(message.find(path), std::string::npos) << c.what << ": " << message;
    }
  }
}

TEST(Checkpoint, IdentityDifferenceNamesTheFirstItemThatDiffers) {
  CheckpointIdentity seed = kIdentity;
  seed[2].second = "106";
  CheckpointIdentity fewer = kIdentity;
  fewer.pop_back();
  CheckpointIdentity more = kIdentity;
  more.emplace_back("lag", "10");
  EXPECT_EQ(IdentityDifference(kIdentity, kIdentity), "");
  EXPECT_EQ(IdentityDifference(kIdentity, seed), "its seed is 105, this run's is 106");
  EXPECT_EQ(IdentityDifference(fewer, kIdentity), "its seed is (not recorded), this run's is 105");
  EXPECT_EQ(IdentityDifference(more, kIdentity), "it records other items than this version of the program");
}

// Two chains: a checkpoint is asked for once the interval has passed, and
// written once every chain has left a snapshot for it, or has ended.
TEST(CheckpointRequests, TheSetIsWrittenOnceEveryChainHasAnswered) {
  CheckpointRequests c;
  std::vector<std::vector<std::int32_t>> written;  // the cycles of each set written
  c.intervalSeconds = 60.0;
  c.write = [&](const std::vector<ChainSnapshot>& set) { written.push_back({set[0].chain.cycle, set[1].chain.cycle}); };
  StartCheckpointRequests(c, 2);
  const auto ago = [](double seconds) {
    return std::chrono::steady_clock::now() -
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  };
  CheckpointAtCycleEnd(c, 0, [] { return Snapshot(1); });
  EXPECT_EQ(c.requested, 0) << "asked for before the interval passed";
  c.last = ago(61.0);
  CheckpointAtCycleEnd(c, 0, [] { return Snapshot(2); });
  CheckpointAtCycleEnd(c, 0, [] { return Snapshot(3); });  // already answered: kept at 2
  EXPECT_TRUE(written.empty()) << "written before chain 2 answered";
  CheckpointAtCycleEnd(c, 1, [] { return Snapshot(5); });
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], (std::vector<std::int32_t>{2, 5}));
  // Chain 2 ends; its final state answers the next request with chain 1's.
  c.last = ago(61.0);
  CheckpointAtChainEnd(c, 1, [] { return Snapshot(8); });
  CheckpointAtCycleEnd(c, 0, [] { return Snapshot(6); });
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1], (std::vector<std::int32_t>{6, 8}));
  // Chain 1 ends before the interval has passed again: every final state is
  // written all the same, once.
  CheckpointAtChainEnd(c, 0, [] { return Snapshot(10); });
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[2], (std::vector<std::int32_t>{10, 8}));
}

// A chain's generator kept as words and continued in a new source: the
// numbers that follow are those the first source would have drawn, for
// every kind of source, whatever the buffer held.
template <typename Generator>
void ExpectContinuedNumbers(const Generator& start, const char* name) {
  for (DeviateKind deviates : {DeviateKind::kApproximate, DeviateKind::kExact}) {
    auto source = MakeDeviateBuffer(start, kDeviateBufferSize, deviates);
    for (int k = 0; k < 3001; ++k) (k % 3 == 0 ? NextUniform(source) : XNOR(source));
    ChainState state;
    RecordGenerator(state, source);
    auto continued = MakeDeviateBuffer(start, kDeviateBufferSize, deviates);
    ContinueFrom(continued, state, deviates);
    EXPECT_EQ(ConsumedCount(continued), ConsumedCount(source)) << name;
    for (int k = 0; k < 5000; ++k) {
      const bool uniform = k % 5 == 0;
      const double a = uniform ? NextUniform(source) : XNOR(source);
      const double b = uniform ? NextUniform(continued) : XNOR(continued);
      ASSERT_TRUE(SameBits(a, b)) << name << ", number " << k << " after the resume";
    }
  }
}

TEST(GeneratorWords, AResumedSourceDrawsTheNumbersItWouldHaveDrawn) {
  ExpectContinuedNumbers(WholeClassicGenerator{96761279}, "classic, whole state");
  ExpectContinuedNumbers(SeedState{96761279.5}, "classic, state with a fraction");
  ExpectContinuedNumbers(LongPeriodStream(105.0, 3), "xoshiro256, stream 3");
}

}  // namespace
