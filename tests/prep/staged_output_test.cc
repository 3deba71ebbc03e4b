// The outputs of a preparation replace the earlier ones together or not at
// all, also when a rename fails half-way.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "prep_test_support.h"

namespace fs = std::filesystem;

namespace prep {
namespace {

using prep_test::contains;

std::map<std::string, std::string> folder_contents(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? prep_test::read_file(entry.path().string()) : "<folder>";
  return files;
}

// Prepares the worked example into `out`, the second time with one record less.
struct TwoPreparations {
  prep_test::TempDir dir;
  std::string out = dir.file("prepared");
  std::string model = std::string(PREP_EXAMPLE) + "/model.txt";
  int first() { return prep_test::run_prep(model + " --out " + out, dir); }
  int second() {
    std::string records = prep_test::read_file(std::string(PREP_EXAMPLE) + "/records.csv");
    records.erase(records.rfind('\n', records.size() - 2) + 1);
    prep_test::write_file(dir.file("records.csv"), records);
    return prep_test::run_prep(model + " --data " + dir.file("records.csv") + " --out " + out, dir);
  }
};

TEST(StagedOutput, AFolderInTheWayOfTheLastRenameLeavesEveryEarlierOutputAsItWas) {
  TwoPreparations runs;
  ASSERT_EQ(runs.first(), 0);
  fs::remove(runs.out + "/prep_report.txt");  // renamed last
  fs::create_directories(runs.out + "/prep_report.txt/in-the-way");
  const auto before = folder_contents(runs.out);

  EXPECT_EQ(runs.second(), 2);
  const std::string err = prep_test::read_file(runs.dir.file("stderr.txt"));
  EXPECT_TRUE(contains(err, "prepared/prep_report.txt: Is a directory (nothing was changed")) << err;
  EXPECT_EQ(folder_contents(runs.out), before);  // no mix, no temporary or set-aside file

  fs::remove_all(runs.out + "/prep_report.txt");
  EXPECT_EQ(runs.second(), 0);
  EXPECT_NE(folder_contents(runs.out).at("data.txt"), before.at("data.txt"));
  EXPECT_EQ(folder_contents(runs.out).size(), before.size());
}

TEST(StagedOutput, AnImmutableOutputStopsTheSwitchBeforeAnythingChanges) {
  TwoPreparations runs;
  ASSERT_EQ(runs.first(), 0);
  const std::string locked = runs.out + "/level_map.csv";
  if (std::system(("chattr +i '" + locked + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "chattr +i is not available here";
  const auto before = folder_contents(runs.out);
  const int status = runs.second();
  const auto after = folder_contents(runs.out);
  std::system(("chattr -i '" + locked + "'").c_str());
  EXPECT_EQ(status, 2);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(contains(prep_test::read_file(runs.dir.file("stderr.txt")), "level_map.csv"));
}

}  // namespace
}  // namespace prep
