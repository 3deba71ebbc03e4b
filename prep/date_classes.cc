/*
 * Reads dates from text and turns them into class codes, and parses the season definition of
 * model.txt. ReadDate splits a date into digit runs and separator marks with SplitNumbers, decides
 * the format from the digit counts and the mark, then checks month and day. When it refuses a
 * date, it returns a message naming the kind of date seen rather than throwing. ParseSeasons uses
 * the same splitting on each "name=months" item and throws UserError unless every month falls in
 * exactly one season. DateClassCode relies on a date that ReadDate accepted and on seasons that
 * ParseSeasons built.
 */
#include "date_classes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "io/user_error.h"
#include "prep_settings.h"

namespace prep {

const char* DateFormatName(DateFormat format) {
  switch (format) {
    case DateFormat::kIso: return "yyyy-mm-dd";
    case DateFormat::kDaySlashMonth: return "dd/mm/yyyy";
    case DateFormat::kDayDotMonth: return "dd.mm.yyyy";
  }
  return "";
}

const char* DateClassingName(DateClassing classing) {
  switch (classing) {
    case DateClassing::kYear: return "year";
    case DateClassing::kYearSeason: return "year-season";
    case DateClassing::kYearMonth: return "year-month";
  }
  return "";
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits "12.03.2019" into its runs of digits and the marks between them.
void SplitNumbers(std::string_view text, std::vector<std::string_view>& numbers, std::string& marks) {
  // Every non-digit character becomes one mark, so "12.03.2019" gives the numbers 12, 03, 2019 and
  // the marks "..".
  for (std::size_t i = 0; i < text.size();) {
    if (!IsDigit(text[i])) {
      marks += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsDigit(text[end])) ++end;
    numbers.push_back(text.substr(i, end - i));
    i = end;
  }
}

// Expects only digits, as SplitNumbers gives them; leading zeros are ignored, so "03" is 3.
int ValueOf(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// `month` must be 1 to 12, as it indexes the table; ReadDate checks the month before calling this.
// In leap years February has 29 days: 2000 is a leap year, 1900 is not.
int DaysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

bool HasLetter(std::string_view text) {
  for (char c : text)
    if (std::isalpha(static_cast<unsigned char>(c))) return true;
  return false;
}

}  // namespace

std::string ReadDate(std::string_view text, Date& date, DateFormat& format) {
  // An ISO date may carry a time ("2019-03-12 00:00:00", "2019-03-12T08:30"),
  // as databases and some spreadsheets export it; the time is not used.
  if (text.size() > 10 && text[4] == '-' && (text[10] == ' ' || text[10] == 'T')) text = text.substr(0, 10);
  std::vector<std::string_view> numbers;
  std::string marks;
  // Letters are refused before splitting, so "12 Mar 2019" is not read as two numbers and a word.
  if (HasLetter(text))
    return "a date with a month name or other letters is not read (the formats read are yyyy-mm-dd, dd/mm/yyyy "
           "and dd.mm.yyyy)";
  SplitNumbers(text, numbers, marks);
  // A lone number is recognised as a day number when it has 5 digits or fewer and as yyyymmdd when
  // it has 8; other lengths fall to the general refusal below.
  if (numbers.size() == 1 && marks.empty()) {
    if (numbers[0].size() == 8)
      return "yyyymmdd (digits without separators) is not read: write the dates as yyyy-mm-dd";
    if (numbers[0].size() <= 5)
      return "a whole number, as a spreadsheet stores a date (days since 1900): format the column as a date "
             "(yyyy-mm-dd) before the export";
  }
  // Exactly three numbers with two equal marks are needed, so "2019-03/12" and "2019-03" are
  // refused here.
  if (numbers.size() != 3 || marks.size() != 2 || marks[0] != marks[1])
    return "not a date in one of the formats read (yyyy-mm-dd, dd/mm/yyyy, dd.mm.yyyy)";
  const char mark = marks[0];
  // A four-digit first number means year first, accepted only with '-' and month and day of at
  // most two digits.
  if (numbers[0].size() == 4) {
    if (mark != '-')
      return std::string("yyyy") + mark + "mm" + mark + "dd is not read: write the dates as yyyy-mm-dd";
    if (numbers[1].size() > 2 || numbers[2].size() > 2)
      return "not a date in one of the formats read (yyyy-mm-dd, dd/mm/yyyy, dd.mm.yyyy)";
    date = {ValueOf(numbers[0]), ValueOf(numbers[1]), ValueOf(numbers[2])};
    format = DateFormat::kIso;
  } else if (numbers[0].size() <= 2 && numbers[1].size() <= 2) {
    if (numbers[2].size() == 2)
      return std::string("dd") + mark + "mm" + mark + "yy (a two-digit year) is not read: export the year with four digits";
    if (numbers[2].size() != 4 || (mark != '/' && mark != '.'))
      return std::string("dd") + mark + "mm" + mark + "yyyy is not read: the formats read are yyyy-mm-dd, dd/mm/yyyy "
             "and dd.mm.yyyy";
    date = {ValueOf(numbers[2]), ValueOf(numbers[1]), ValueOf(numbers[0])};
    format = mark == '/' ? DateFormat::kDaySlashMonth : DateFormat::kDayDotMonth;
    // Only the '/' form is tested for month-first dates: "03/25/2019" reads as month 25, and since
    // 3 ≤ 12 it is named as mm/dd/yyyy. "25.13.2019" instead fails the month check below.
    if (mark == '/' && date.month > 12 && date.day <= 12)
      return "mm/dd/yyyy (month first, as US settings export dates) is not read: dates with / are read as "
             "dd/mm/yyyy; export them as yyyy-mm-dd";
  } else {
    return "not a date in one of the formats read (yyyy-mm-dd, dd/mm/yyyy, dd.mm.yyyy)";
  }
  // The month is checked before the day because DaysIn indexes its table by month.
  if (date.month < 1 || date.month > 12)
    return std::string("month ") + std::to_string(date.month) + " (as " + DateFormatName(format) + ") is not 1 to 12";
  if (date.day < 1 || date.day > DaysIn(date.year, date.month))
    return "day " + std::to_string(date.day) + " is not in month " + std::to_string(date.month) + " of " +
           std::to_string(date.year) + " (as " + DateFormatName(format) + ")";
  return "";
}

Seasons ParseSeasons(const std::string& value, const std::string& where) {
  Seasons seasons;
  // -1 marks a month not yet given to any season; the checks below rely on that.
  seasons.ofMonth.fill(-1);
  const char* example = " (e.g. seasons = winter=12,1,2 spring=3,4,5 summer=6,7,8 autumn=9,10,11)";
  for (const std::string& item : SplitList(value)) {
    // After SplitList, "winter=12" "1" "2" may come as separate items: a
    // bare number is a month of the season before it.
    const auto equals = item.find('=');
    // A bare item such as "1" keeps the whole text as months and adds them to the last season
    // named.
    std::string months = item;
    if (equals != std::string::npos) {
      const std::string name = item.substr(0, equals);
      if (name.empty()) throw UserError(where + "seasons: a season without a name before '='" + example);
      for (const std::string& known : seasons.names)
        if (known == name) throw UserError(where + "seasons: season " + name + " is given twice" + example);
      seasons.names.push_back(name);
      months = item.substr(equals + 1);
    } else if (seasons.names.empty()) {
      throw UserError(where + "seasons: expected name=months, found '" + item + "'" + example);
    }
    std::vector<std::string_view> numbers;
    std::string marks;
    SplitNumbers(months, numbers, marks);
    // Only commas may separate months, so "3-5" is refused rather than read as months 3 and 5.
    if (marks.find_first_not_of(",") != std::string::npos || HasLetter(months))
      throw UserError(where + "seasons: expected months as numbers 1 to 12, found '" + months + "'" + example);
    for (std::string_view digits : numbers) {
      const int month = ValueOf(digits);
      if (digits.size() > 2 || month < 1 || month > 12)
        throw UserError(where + "seasons: month " + std::string(digits) + " is not 1 to 12" + example);
      int& season = seasons.ofMonth[std::size_t(month - 1)];
      // A month already assigned is an error naming both seasons; this also catches
      // "winter=12,12".
      if (season >= 0)
        throw UserError(where + "seasons: month " + std::to_string(month) + " is in " + seasons.names[std::size_t(season)] +
                        " and in " + seasons.names.back() + example);
      // Seasons are numbered in the order they are named, 0 upward.
      season = int(seasons.names.size() - 1);
    }
  }
  for (int month = 1; month <= 12; ++month)
    if (seasons.ofMonth[std::size_t(month - 1)] < 0)
      throw UserError(where + "seasons: month " + std::to_string(month) + " is in no season" + example);
  // A name with no months, as in "spring=", is caught here, after all items are read.
  for (std::size_t s = 0; s < seasons.names.size(); ++s)
    if (std::find(seasons.ofMonth.begin(), seasons.ofMonth.end(), int(s)) == seasons.ofMonth.end())
      throw UserError(where + "seasons: season " + seasons.names[s] + " has no month" + example);
  return seasons;
}

// The date must already be checked; for year-season, `seasons` must cover its month. E.g.
// 2019-03-12 gives "2019", "2019-spring" or "2019-03".
std::string DateClassCode(const Date& date, DateClassing classing, const Seasons& seasons) {
  switch (classing) {
    case DateClassing::kYear: return std::to_string(date.year);
    case DateClassing::kYearSeason:
      return std::to_string(date.year) + "-" + seasons.names[std::size_t(seasons.ofMonth[std::size_t(date.month - 1)])];
    case DateClassing::kYearMonth: {
      char code[16];
      // "%04d" pads the year, so year 987 prints "0987-03"; 16 bytes hold any int year this can
      // produce.
      std::snprintf(code, sizeof code, "%04d-%02d", date.year, date.month);
      return code;
    }
  }
  return "";
}

}  // namespace prep
