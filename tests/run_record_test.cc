// run.json: the record of a run, written at its start and replaced at its
// end, beside outputs it never changes.
#include "report/run_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "formats/preparation_fingerprint.h"
#include "io/command_line.h"
#include "io/file_digest.h"
#include "io/user_error.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;
using Json = nlohmann::json;

namespace {

// sha256sum of the small model's inputs.
const char* kDataSha = "7b0ea2eb168faf4c3f2426226a518846320de1f6a26a4adf5035dde04df6b5f4";
const char* kPediSha = "39f86bc8fbe0926670a70a3eda0588dd7076614a076b56a70718902cffb59290";

FixtureCopy SmallModelRun(const std::string& label) {
  return FixtureCopy(label, "small_model", {"data.txt", "pedi.txt", "answers.txt"});
}

Json RecordIn(const fs::path& dir) { return Json::parse(ReadFile(dir / "run.json")); }

TEST(FileDigest, KnownHashesOfTextAndFiles) {
  // FIPS 180-2, example B.1.
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const FileDigest data = DigestFile((FixturePath("small_model") / "data.txt").string());
  EXPECT_TRUE(data.readable);
  EXPECT_EQ(data.bytes, 77u);
  EXPECT_EQ(data.sha256, kDataSha);
  EXPECT_FALSE(DigestFile((FixturePath("small_model") / "absent.txt").string()).readable);
}

// Three copies of the fixture are run: one without options as the baseline, one with options whose
// record is checked, and one without options again to compare outputs against the baseline.
TEST(RunRecord, FinishedRunRecordsItsOptionsAnswersInputsAndSpeedWithoutChangingTheOtherOutputs) {
  const FixtureCopy plainRun = SmallModelRun("record-plain");
  const fs::path& plain = plainRun.path;
  const FixtureCopy scratch = SmallModelRun("record");
  const fs::path& dir = scratch.path;
  ASSERT_EQ(RunBinary(plain, ReadFile(plain / "answers.txt")).exitStatus, 0);
  // With its record deleted, the baseline directory keeps only the outputs of the plain run; the
  // later comparison reads Results.txt and Solutions.txt from here.
  fs::remove(plain / "run.json");
  // The options are passed as one string, but the record must hold them as four separate arguments
  // in their given order.
  const ProgramRun run = RunBinary(dir, ReadFile(dir / "answers.txt"), "--generator xoshiro256 --stream 3");
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  const Json r = RecordIn(dir);
  EXPECT_EQ(r["status"], "finished");
  EXPECT_EQ(r["version"], std::string(ProgramVersion()));
  EXPECT_EQ(r["arguments"], Json::array({"--generator", "xoshiro256", "--stream", "3"}));
  EXPECT_EQ(r["engine"], "sparse");
  EXPECT_EQ(r["generator"]["name"], "xoshiro256");
  EXPECT_EQ(r["generator"]["stream"], 3);
  EXPECT_EQ(r["generator"]["seed"], 96761279.0);
  EXPECT_EQ(r["answers"]["ndata"], 6);
  // Levels are stored as numbers with fractions, so the expected array holds 2.0 and not 2.
  EXPECT_EQ(r["answers"]["levels"], Json::array({2.0}));
  EXPECT_EQ(r["answers"]["chain_length"], 20);
  EXPECT_EQ(r["inputs"]["data.txt"]["sha256"], kDataSha);
  EXPECT_EQ(r["inputs"]["data.txt"]["bytes"], 77);
  EXPECT_EQ(r["inputs"]["pedi.txt"]["sha256"], kPediSha);
  // The copy has no prep_fingerprint.txt, so the record holds null for the preparation and no
  // object.
  EXPECT_TRUE(r["preparation"].is_null());
  // Sweeps must equal chain_length, so the whole chain of 20 has run.
  EXPECT_EQ(r["sweeps"], 20);
  EXPECT_GT(r["sweeps_per_second"].get<double>(), 0.0);
  // started and ended are compared as strings, so this holds only while their text sorts in time
  // order.
  EXPECT_LE(r["started"].get<std::string>(), r["ended"].get<std::string>());

  // The classic run beside it: its outputs are those of a run without a record.
  const FixtureCopy againRun = SmallModelRun("record-again");
  const fs::path& again = againRun.path;
  ASSERT_EQ(RunBinary(again, ReadFile(again / "answers.txt")).exitStatus, 0);
  // The second plain run must match the baseline byte for byte, so writing run.json does not alter
  // the other outputs.
  EXPECT_EQ(ReadFile(again / "Results.txt"), ReadFile(plain / "Results.txt"));
  EXPECT_EQ(ReadFile(again / "Solutions.txt"), ReadFile(plain / "Solutions.txt"));
  // Without --stream the record still has a generator object, but its stream is null.
  EXPECT_TRUE(RecordIn(again)["generator"]["stream"].is_null());
  // Once the run has finished, no run.json.partial may remain beside the record.
  EXPECT_FALSE(fs::exists(again / "run.json.partial"));
}

TEST(RunRecord, FailedRunKeepsItsMessageARefusedRunLeavesTheLastRecordAndAnInterruptedRunStaysRunning) {
  // Solutions.txt cannot be written over a folder that is not empty: the
  // chain has run, the run fails at its end.
  const FixtureCopy scratch = SmallModelRun("record-failed");
  const fs::path& dir = scratch.path;
  // A non-empty directory named Solutions.txt takes the place of the file, so writing it fails
  // after the chain instead of at startup.
  fs::create_directories(dir / "Solutions.txt" / "in-the-way");
  const ProgramRun failed = RunBinary(dir, ReadFile(dir / "answers.txt"));
  ASSERT_EQ(failed.exitStatus, 1);
  const Json r = RecordIn(dir);
  EXPECT_EQ(r["status"], "failed");
  // The record's error is the stderr line without its "repgibbs: " prefix and trailing newline.
  EXPECT_EQ("repgibbs: " + r["error"].get<std::string>() + "\n", failed.err);
  EXPECT_FALSE(r["ended"].is_null());

  // Refused before the chain: the record of the last run stays with its results.
  const std::string lastRecord = ReadFile(dir / "run.json");
  // The whole of data.txt is replaced by one line with a non-numeric field, so this run stops
  // before any sampling.
  WriteFile(dir / "data.txt", "1 1 5 x\n");
  ASSERT_EQ(RunBinary(dir, ReadFile(dir / "answers.txt")).exitStatus, 1);
  EXPECT_EQ(ReadFile(dir / "run.json"), lastRecord);

  // A chain of 10^9 sweeps, killed once its record is on disk.
  const FixtureCopy killedRun = SmallModelRun("record-killed");
  const fs::path& killed = killedRun.path;
  WriteFile(killed / "answers.txt", "6\n5\n3\n1\n2\n1\n2\n1\n1000000000\n0\n10\n\n");
  // The shell polls run.json for "running" up to 2400 times at 0.05 s, about 120 s in all, then
  // kills the run with SIGKILL and waits for it.
  const std::string script = "cd '" + killed.string() + "' && { '" + REPGIBBS_BINARY +
                             "' < answers.txt > /dev/null 2>&1 & pid=$!; for i in $(seq 2400); do "
                             "grep -q running run.json 2>/dev/null && break; sleep 0.05; done; "
                             "kill -9 $pid; wait $pid; } 2>/dev/null";
  // std::system returns -1 only when no shell could be started; the killed run's own exit code is
  // ignored.
  EXPECT_NE(std::system(script.c_str()), -1);  // the shell ran; the run it killed has no status of note
  // SIGKILL gives the program no chance to rewrite its record, so the record written at the start
  // still says running.
  EXPECT_EQ(RecordIn(killed)["status"], "running");
  EXPECT_TRUE(RecordIn(killed)["ended"].is_null());
}

TEST(RunRecord, CopiesThePreparationFingerprintAndSaysWhetherItFitsTheInputs) {
  // The fingerprint is made from the unedited fixture texts, so it fits the inputs until a case
  // changes data.txt.
  const PreparationFingerprint made =
      FingerprintOfTexts(ReadFile(FixturePath("small_model") / "data.txt"), ReadFile(FixturePath("small_model") / "pedi.txt"));
  struct Case {
    const char* name;
    std::string fingerprintFile;
    const char* dataAfterPrep;  // nullptr: data.txt as prepared
    Json expected;
  };
  // In the second case the hashes are still those of the unedited files, so the record copies them
  // from the fingerprint file and shows the mismatch only through matches_inputs.
  const Case cases[] = {
      {"fits", FormatFingerprintFile(made), nullptr,
       {{"fingerprint", made.fingerprint}, {"data.txt", kDataSha}, {"pedi.txt", kPediSha}, {"matches_inputs", true}}},
      {"data edited after the preparation", FormatFingerprintFile(made), "1 1 5 10\n",
       {{"fingerprint", made.fingerprint}, {"data.txt", kDataSha}, {"pedi.txt", kPediSha}, {"matches_inputs", false}}},
  };
  for (const Case& c : cases) {
    const FixtureCopy scratch = SmallModelRun("record-prep");
    const fs::path& dir = scratch.path;
    WriteFile(dir / "prep_fingerprint.txt", c.fingerprintFile);
    if (c.dataAfterPrep) WriteFile(dir / "data.txt", ReadFile(dir / "data.txt") + c.dataAfterPrep);
    // The exit status is not checked; only what the record says about the preparation matters
    // here.
    RunBinary(dir, ReadFile(dir / "answers.txt"));
    EXPECT_EQ(RecordIn(dir)["preparation"], c.expected) << c.name;
  }
  const FixtureCopy scratch = SmallModelRun("record-prep-bad");
  const fs::path& dir = scratch.path;
  // A malformed fingerprint file still leaves a record; its preparation object carries a problem
  // message.
  WriteFile(dir / "prep_fingerprint.txt", "fingerprint 12\n");
  RunBinary(dir, ReadFile(dir / "answers.txt"));
  // Only a substring is required, so text before or after the line-1 message is allowed.
  EXPECT_NE(RecordIn(dir)["preparation"]["problem"].get<std::string>().find("line 1: expected \"fingerprint <sha256>\""),
            std::string::npos);
}

TEST(PreparationFingerprint, ReadsBackWhatIsWrittenAndRefusesEditedFiles) {
  const PreparationFingerprint made = FingerprintOfTexts("1 1 5\n", "1 0 0\n");
  PreparationFingerprint read = ParseFingerprintFile(FormatFingerprintFile(made), "prep_fingerprint.txt");
  EXPECT_EQ(read.fingerprint, made.fingerprint);
  // 6 is the length of "1 1 5\n".
  EXPECT_EQ(read.dataBytes, 6u);
  EXPECT_EQ(read.pedigreeSha256, Sha256Hex("1 0 0\n"));

  std::string edited = FormatFingerprintFile(made);
  // find plus 9 skips "data.txt " and lands on the first digit of the byte count, which turns 6
  // into 7.
  edited[edited.find("data.txt ") + 9] = '7';  // another size is fine, another hash is not
  EXPECT_TRUE(FingerprintIfValid(edited).has_value());
  std::string otherHash = FormatFingerprintFile(made);
  // XOR with 1 flips the lowest bit of the character just before the last newline, so the last
  // hash character becomes a different one.
  otherHash[otherHash.rfind('\n') - 1] ^= 1;
  const std::string whole = FormatFingerprintFile(made);
  const std::string cutInLine2 = whole.substr(0, whole.find('\n') + 1 + 10);  // "data.txt 6" without its hash
  const struct {
    std::string text;
    std::string message;
  } refused[] = {
      {otherHash, "prep_fingerprint.txt: line 1: the fingerprint does not belong to the hashes of lines 2 and 3"},
      {"fingerprint x\n", "prep_fingerprint.txt: line 1: expected \"fingerprint <sha256>\", found \"fingerprint x\""},
      {cutInLine2, "prep_fingerprint.txt: line 2: expected \"data.txt <bytes> <sha256>\", found \"data.txt 6\""},
  };
  // Each text must be refused in both ways: FingerprintIfValid returns no value, and
  // ParseFingerprintFile throws a UserError.
  for (const auto& r : refused) {
    EXPECT_FALSE(FingerprintIfValid(r.text).has_value()) << r.text;
    try {
      ParseFingerprintFile(r.text, "prep_fingerprint.txt");
      // This is reached only if the parse returned without throwing.
      ADD_FAILURE() << "accepted: " << r.text;
    } catch (const UserError& e) {
      // rfind with position 0 only tests for a prefix, so the message may carry more text after
      // the expected part.
      EXPECT_EQ(std::string(e.what()).rfind(r.message, 0), 0u) << e.what();
    }
  }
}

}  // namespace
