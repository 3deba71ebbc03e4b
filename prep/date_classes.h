// Dates in a fixed-effect column (a calving date), turned into the classes
// breeders fit: the year, the year and season, or the year and month. A date
// as such would be a level of its own for almost every record.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace prep {

// The formats read: yyyy-mm-dd (ISO, also with a time after it), dd/mm/yyyy
// and dd.mm.yyyy.
enum class DateFormat { kIso, kDaySlashMonth, kDayDotMonth };
const char* DateFormatName(DateFormat format);

enum class DateClassing { kYear, kYearSeason, kYearMonth };
const char* DateClassingName(DateClassing classing);

// Seasons as model.txt defines them, e.g. "winter=12,1,2 spring=3,4,5
// summer=6,7,8 autumn=9,10,11": every month in exactly one season.
struct Seasons {
  std::vector<std::string> names;
  std::array<int, 12> ofMonth{};  // index into names, by month - 1
};

// Throws UserError starting with `where` when a month is in no season or in
// two, a month is not 1..12, or a season has no name or no month.
Seasons ParseSeasons(const std::string& value, const std::string& where);

struct Date {
  int year = 0, month = 0, day = 0;
};

// Reads `text` as a date in one of the formats read, setting `date` and
// `format`; returns "" then. Otherwise returns why not, naming the kind of
// date it looks like when it is one that is not read: "mm/dd/yyyy (month
// first)", a two-digit year, a spreadsheet's day number, ... A day that is
// not in its month (31.04.2019) is refused as such.
std::string ReadDate(std::string_view text, Date& date, DateFormat& format);

// The level code of a date's class: "2019", "2019-winter" or "2019-03"
// (the calendar year of the date in each).
std::string DateClassCode(const Date& date, DateClassing classing, const Seasons& seasons);

}  // namespace prep
