// Dates as fixed effects: the formats read and those refused by name, the
// seasons of model.txt, the classes a preparation makes of them, and the
// warning for an effect with about as many levels as records.
#include "date_classes.h"

#include <gtest/gtest.h>

#include "io/user_error.h"
#include "prep_test_support.h"

namespace prep {
namespace {

struct DateCase {
  const char* text;
  // A success is written as year, month and day zero-padded, followed by the name of the format
  // detected.
  const char* expected;  // "2019-03-12 dd.mm.yyyy" when read, else a part of the reason
};

TEST(DateClasses, FormatsAreReadOrRefusedByName) {
  const DateCase cases[] = {
      {"2019-03-12", "2019-03-12 yyyy-mm-dd"},
      {"2019-3-2", "2019-03-02 yyyy-mm-dd"},
      {"2019-03-12 00:00:00", "2019-03-12 yyyy-mm-dd"},
      {"2019-03-12T08:30", "2019-03-12 yyyy-mm-dd"},
      {"12/03/2019", "2019-03-12 dd/mm/yyyy"},
      {"12.03.2019", "2019-03-12 dd.mm.yyyy"},
      {"2.3.2019", "2019-03-02 dd.mm.yyyy"},
      {"29.02.2020", "2020-02-29 dd.mm.yyyy"},
      {"03/25/2019", "mm/dd/yyyy (month first"},
      {"12.03.19", "dd.mm.yy (a two-digit year)"},
      {"12/03/19", "dd/mm/yy (a two-digit year)"},
      {"20190312", "yyyymmdd (digits without separators)"},
      {"43536", "as a spreadsheet stores a date"},
      {"12-Mar-2019", "month name"},
      {"2019/03/12", "yyyy/mm/dd is not read"},
      {"12-03-2019", "dd-mm-yyyy is not read"},
      {"29.02.2019", "day 29 is not in month 2 of 2019"},
      {"31.04.2019", "day 31 is not in month 4"},
      {"12.13.2019", "month 13 (as dd.mm.yyyy) is not 1 to 12"},
      {"2019-03", "not a date in one of the formats read"},
      {"H1", "month name or other letters"},
  };
  // Every text goes through ReadDate and is then either compared whole as a read date or searched
  // for a part of the refusal.
  for (const DateCase& c : cases) {
    Date date;
    // The starting value is only a placeholder. ReadDate is expected to set the format it
    // recognised.
    DateFormat format = DateFormat::kIso;
    // An empty return means the text was read, and date and format hold the result. Otherwise the
    // string is the reason for refusing.
    const std::string why = ReadDate(c.text, date, format);
    if (why.empty()) {
      char shown[64];
      // Formatting into one string lets a single comparison check year, month, day and format name
      // together, as in "2019-03-02 yyyy-mm-dd" for "2019-3-2".
      std::snprintf(shown, sizeof shown, "%04d-%02d-%02d %s", date.year, date.month, date.day, DateFormatName(format));
      EXPECT_EQ(std::string(shown), c.expected) << c.text;
    } else {
      EXPECT_TRUE(Contains(why, c.expected)) << c.text << ": " << why;
    }
  }
}

TEST(DateClasses, SeasonsCoverEveryMonthOnce) {
  // The second argument is a prefix that is placed before every error message. The wrong cases
  // below check for it.
  const Seasons seasons = ParseSeasons("winter=12,1,2 spring=3,4,5 summer=6,7,8 autumn=9,10,11", "model.txt:7: ");
  EXPECT_EQ(DateClassCode({2019, 1, 15}, DateClassing::kYearSeason, seasons), "2019-winter");
  // A December date keeps its own calendar year. So 1 Dec 2019 shares the class "2019-winter" with
  // January 2019, not with January 2020.
  EXPECT_EQ(DateClassCode({2019, 12, 1}, DateClassing::kYearSeason, seasons), "2019-winter");
  EXPECT_EQ(DateClassCode({2019, 7, 1}, DateClassing::kYearSeason, seasons), "2019-summer");
  EXPECT_EQ(DateClassCode({2019, 7, 1}, DateClassing::kYearMonth, seasons), "2019-07");
  EXPECT_EQ(DateClassCode({2019, 7, 1}, DateClassing::kYear, seasons), "2019");
  // Each value breaks one rule: a gap, a month in two seasons, a month out of range, a range
  // written with a dash, no name, or an empty season.
  const std::pair<const char*, const char*> wrong[] = {
      {"winter=12,1,2 summer=3,4,5,6,7,8,9,10", "month 11 is in no season"},
      {"winter=12,1,2 summer=2,3,4,5,6,7,8,9,10,11", "month 2 is in winter and in summer"},
      {"dry=1,2,3,4,5,6,7,8,9,10,11,13", "month 13 is not 1 to 12"},
      {"dry=1-6 wet=7-12", "expected months as numbers 1 to 12"},
      {"1,2,3", "expected name=months"},
      {"all=1,2,3,4,5,6,7,8,9,10,11,12 none=", "season none has no month"},
  };
  // Every value must throw UserError. ADD_FAILURE runs only when ParseSeasons accepts it.
  for (const auto& [value, expected] : wrong) {
    try {
      ParseSeasons(value, "model.txt:7: ");
      ADD_FAILURE() << "accepted " << value;
    } catch (const UserError& e) {
      EXPECT_TRUE(Contains(e.what(), std::string("model.txt:7: seasons: ") + expected)) << e.what();
    }
  }
}

// Four animals with the same known sire and dam, so no pedigree fault or phantom can stop a run.
const char* kPedigree = "animal,sire,dam\nA1,S,D\nA2,S,D\nA3,S,D\nA4,S,D\n";

// A preparation from model.txt, as the program runs it.
int PrepareFromModel(const TempDir& dir, const std::string& records, const std::string& dateSettings) {
  WriteFile(dir.file("records.csv"), records);
  WriteFile(dir.file("pedigree.csv"), kPedigree);
  // calving is listed second after fixed, so its level_map.csv lines begin with effect number 2.
  WriteFile(dir.file("model.txt"),
            "data = records.csv\npedigree = pedigree.csv\nout = out\nanimal = animal\nfixed = herd calving\n"
            "covariates = age\ntrait = y\n" +
                dateSettings);
  // The return is the program's exit status. The tests expect 0 for a written run, 1 for a data
  // error and 2 for a settings error.
  return RunPrep(dir.file("model.txt"), dir);
}

TEST(DateClasses, ACalvingDateBecomesYearSeasonOrYearMonthLevels) {
  const std::string records =
      "animal,herd,calving,age,y\n"
      "A1,H1,12.01.2019,3,10.5\n"
      "A2,H1,03.02.2019,4,11\n"
      "A3,H2,20.07.2019,5,12\n"
      "A4,H2,01.12.2019,6,13\n"
      "A1,H1,15.03.2020,7,14\n"
      "A2,H2,29.02.2020,8,15\n";
  // The seasons cover each month once. Winter spans 12, 1 and 2.
  const std::string seasons = "seasons = winter=12,1,2 spring=3,4,5 summer=6,7,8 autumn=9,10,11\n";
  {
    TempDir dir;
    ASSERT_EQ(PrepareFromModel(dir, records, "dates = calving\ndate_classes = year-season\n" + seasons), 0)
        << ReadFile(dir.file("stderr.txt")) << ReadFile(dir.file("stdout.txt"));
    const std::string levels = ReadFile(dir.file("out/level_map.csv"));
    // The six dates give 2019-winter three times (January, February, December 2019), and
    // 2019-summer, 2020-spring and 2020-winter (29.02.2020) once each. Sorted codes number the
    // levels 1 to 4, and the last field is the record count.
    for (const char* line : {"2,calving,1,2019-summer,ef2lev1,1", "2,calving,2,2019-winter,ef2lev2,3",
                             "2,calving,3,2020-spring,ef2lev3,1", "2,calving,4,2020-winter,ef2lev4,1"})
      EXPECT_TRUE(Contains(levels, line)) << line << "\n" << levels;
    const std::string report = ReadFile(dir.file("out/prep_report.txt"));
    EXPECT_TRUE(Contains(report, "4 levels (ef2lev1..ef2lev4 in Results.txt); dates (dd.mm.yyyy) classed by year-season"))
        << report;
  }
  {
    TempDir dir;
    // With dates but no date_classes the classes are year-month. The six different months sort so
    // that 2019-01 is level 1 and 2020-03 is level 6.
    ASSERT_EQ(PrepareFromModel(dir, records, "dates = calving\n"), 0) << ReadFile(dir.file("stdout.txt"));
    const std::string levels = ReadFile(dir.file("out/level_map.csv"));
    EXPECT_TRUE(Contains(levels, "2,calving,1,2019-01,ef2lev1,1")) << levels;
    EXPECT_TRUE(Contains(levels, "2,calving,6,2020-03,ef2lev6,1")) << levels;
  }
}

TEST(DateClasses, DatesThatCannotBeClassedStopThePreparationNamingLineAndFormat) {
  struct Case {
    std::string calving, settings, expected;
  };
  const std::string both = "dates = calving\ndate_classes = year\n";
  const Case cases[] = {
      {"2019-07-20", both, "records.csv:4: animal A3, calving is \"2019-07-20\": yyyy-mm-dd, while the column's dates "
                           "are dd.mm.yyyy (line 2)"},
      {"07/25/2019", both, "records.csv:4: animal A3, calving is \"07/25/2019\": mm/dd/yyyy (month first"},
      {"31.06.2019", both, "records.csv:4: animal A3, calving is \"31.06.2019\": day 31 is not in month 6 of 2019"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string records = "animal,herd,calving,age,y\nA1,H1,12.01.2019,3,10.5\nA2,H1,03.02.2019,4,11\nA3,H2," +
                                c.calving + ",5,12\nA4,H2,01.12.2019,6,13\n";
    // A bad date is a data error: exit status 1, and no data.txt is written.
    EXPECT_EQ(PrepareFromModel(dir, records, c.settings), 1) << c.calving;
    const std::string out = ReadFile(dir.file("stdout.txt")) + ReadFile(dir.file("stderr.txt"));
    EXPECT_TRUE(Contains(out, c.expected)) << out;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/data.txt")));
  }
  // These are faults of the settings rather than of the data. They end with status 2 even with a
  // single valid record.
  const std::pair<std::string, std::string> settings[] = {
      {"dates = herd2\n", "dates: column herd2 is not one of the fixed effects (fixed = herd calving)"},
      {"dates = calving\ndate_classes = year-season\n", "date_classes = year-season needs the seasons"},
      {"dates = calving\ndate_classes = week\n", "date_classes must be year, year-season or year-month, found \"week\""},
  };
  for (const auto& [given, expected] : settings) {
    TempDir dir;
    EXPECT_EQ(PrepareFromModel(dir, "animal,herd,calving,age,y\nA1,H1,12.01.2019,3,10.5\n", given), 2) << given;
    const std::string out = ReadFile(dir.file("stdout.txt")) + ReadFile(dir.file("stderr.txt"));
    EXPECT_TRUE(Contains(out, expected)) << out;
  }
}

// A raw date (or an identifier) given as a fixed effect: about one record
// per level. The preparation goes on, with a warning that says what it
// looks like and, for dates, the setting that classes them.
TEST(DateClasses, AnEffectWithNearlyAsManyLevelsAsRecordsIsWarnedAbout) {
  TempDir dir;
  std::string records = "animal,herd,calving,age,y\n";
  // Forty records with day r%28+1 and month r%9+1. Since 28 and 9 share no factor, each of the 40
  // dates is different and calving has 40 levels. Herd alternates between H0 and H1.
  for (int r = 0; r < 40; ++r)
    records += "A" + std::to_string(r % 4 + 1) + ",H" + std::to_string(r % 2) + "," + std::to_string(r % 28 + 1) +
               ".0" + std::to_string(r % 9 + 1) + ".2019," + std::to_string(r % 7) + "," + std::to_string(10 + r) + "\n";
  // No dates setting is given, so calving is read as plain codes. That is what triggers the
  // warning.
  ASSERT_EQ(PrepareFromModel(dir, records, ""), 0) << ReadFile(dir.file("stdout.txt"));
  const std::string report = ReadFile(dir.file("out/prep_report.txt"));
  EXPECT_TRUE(Contains(report, "fixed effect calving has 40 levels for 40 kept records")) << report;
  EXPECT_TRUE(Contains(report, "Its values read as dates (dd.mm.yyyy): give dates = calving")) << report;
  // herd has 2 levels for 40 records, so it is not warned about.
  EXPECT_FALSE(Contains(report, "fixed effect herd has")) << report;
}

}  // namespace
}  // namespace prep
