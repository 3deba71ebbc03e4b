// The outputs of a preparation replace the earlier ones together or not at
// all, also when a rename fails half-way.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "prep_test_support.h"

namespace fs = std::filesystem;

namespace prep {
namespace {

// Maps each top-level file name to its contents, and each subfolder to a placeholder. Comparing
// two maps then catches a changed file as well as any added or removed entry, such as a temporary
// or set-aside file.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "<folder>";
  return files;
}

// Prepares the worked example into `out`, the second time with one record less.
struct TwoPreparations {
  TempDir dir;
  std::string out = dir.file("prepared");
  std::string model = std::string(PREP_EXAMPLE) + "/model.txt";
  // The first run prepares the example as it stands into out.
  int first() { return RunPrep(model + " --out " + out, dir); }
  int Second() {
    std::string records = ReadFile(std::string(PREP_EXAMPLE) + "/records.csv");
    // Cuts after the line feed that ends the second-to-last line, dropping the last record and
    // keeping the file's final line end.
    records.erase(records.rfind('\n', records.size() - 2) + 1);
    WriteFile(dir.file("records.csv"), records);
    // --data points at the shortened copy; all else comes from the example model.
    return RunPrep(model + " --data " + dir.file("records.csv") + " --out " + out, dir);
  }
};

TEST(StagedOutput, AFolderInTheWayOfTheLastRenameLeavesEveryEarlierOutputAsItWas) {
  TwoPreparations runs;
  ASSERT_EQ(runs.first(), 0);
  // prep_report.txt is renamed into place last. A non-empty folder under its name makes that last
  // rename fail after the earlier renames could have been done.
  fs::remove(runs.out + "/prep_report.txt");  // renamed last
  fs::create_directories(runs.out + "/prep_report.txt/in-the-way");
  const auto before = FolderContents(runs.out);

  EXPECT_EQ(runs.Second(), 2);
  const std::string err = ReadFile(runs.dir.file("stderr.txt"));
  EXPECT_TRUE(Contains(err, "prepared/prep_report.txt: Is a directory (nothing was changed")) << err;
  // Every output is as the first run left it, so the earlier renames were undone or never made.
  EXPECT_EQ(FolderContents(runs.out), before);  // no mix, no temporary or set-aside file

  fs::remove_all(runs.out + "/prep_report.txt");
  // With the folder gone the second run succeeds: data.txt has one record less, and the same set
  // of files is there.
  EXPECT_EQ(runs.Second(), 0);
  EXPECT_NE(FolderContents(runs.out).at("data.txt"), before.at("data.txt"));
  EXPECT_EQ(FolderContents(runs.out).size(), before.size());
}

TEST(StagedOutput, AnImmutableOutputStopsTheSwitchBeforeAnythingChanges) {
  TwoPreparations runs;
  ASSERT_EQ(runs.first(), 0);
  const std::string locked = runs.out + "/level_map.csv";
  // An immutable file needs chattr and the right to use it. Without them the test is skipped
  // rather than failed.
  if (std::system(("chattr +i '" + locked + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "chattr +i is not available here";
  const auto before = FolderContents(runs.out);
  const int status = runs.Second();
  const auto after = FolderContents(runs.out);
  // The lock is lifted before the checks, so a failing check still leaves the folder removable.
  EXPECT_EQ(std::system(("chattr -i '" + locked + "'").c_str()), 0);
  EXPECT_EQ(status, 2);
  // The refused switch changes no output, not only the locked one.
  EXPECT_EQ(after, before);
  EXPECT_TRUE(Contains(ReadFile(runs.dir.file("stderr.txt")), "level_map.csv"));
}

}  // namespace
}  // namespace prep
