// The summary's reader of "Results.txt" on any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "input_error.h"
#include "results_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    repgibbs::summary::parse_results_text(std::string(reinterpret_cast<const char*>(data), size), "Results.txt");
  } catch (const repgibbs::summary::InputError&) {
  }
  return 0;
}
