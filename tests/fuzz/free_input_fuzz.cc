// The free-format reader on any text: values, line ends, commas, and the
// strict conversions of whole and real numbers.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "io/free_input.h"
#include "io/user_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  FreeInput input = MakeFreeInput(in, "fuzz.txt");
  std::string_view value;
  std::size_t values = 0;
  while (NextValue(input, value)) {
    std::int32_t whole;
    double real;
    ParseWhole(value, whole);
    ParseReal(value, real);
    // Every few values end a read, as a record of the data file does.
    if (++values % 3 == 0) EndRead(input);
  }
  // The reading functions that throw, on the same text.
  std::istringstream again(std::string(reinterpret_cast<const char*>(data), size));
  FreeInput records = MakeFreeInput(again, "fuzz.txt");
  try {
    for (;;) {
      ReadWhole(records, [] { return std::string("a whole number"); });
      ReadReal(records, [] { return std::string("a number"); });
      EndRead(records);
    }
  } catch (const UserError&) {
  }
  return 0;
}
