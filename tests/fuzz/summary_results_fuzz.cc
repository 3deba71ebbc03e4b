// The summary's reader of "Results.txt" (the shared layout's parser) on any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/results_layout.h"
#include "io/file_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    ParseResultsText(std::string(reinterpret_cast<const char*>(data), size), "Results.txt");
  } catch (const UserError&) {
  }
  return 0;
}
