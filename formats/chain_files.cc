/*
 * Maps chain numbers to file names and back, and lists the extra chain files in a directory.
 * ChainOfFileName accepts exactly the names that ChainFileName produces for chains 2 and above.
 * OtherChainFiles therefore finds those files and never the chain-1 file "<stem>.txt".
 */
#include "formats/chain_files.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "io/strict_number.h"

std::string ChainFileName(const std::string& stem, std::int32_t chain) {
  // Chain numbers of 0 or below also map to "<stem>.txt".
  return chain <= 1 ? stem + ".txt" : stem + ".chain" + std::to_string(chain) + ".txt";
}

std::int32_t ChainOfFileName(const std::string& stem, const std::string& name) {
  const std::string prefix = stem + ".chain";
  const std::string suffix = ".txt";
  // The <= requires at least one character between the prefix and the suffix.
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return 0;
  }
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size() - suffix.size();
  std::int32_t chain = 0;
  // A leading zero is refused, so "Results.chain02.txt" is not read as chain 2 and each chain has
  // one name. Chain 1 is refused because its file is "<stem>.txt".
  if (ReadNumberText(std::string_view(first, std::size_t(last - first)), chain) != NumberText::kNumber ||
      *first == '0' || chain < 2)
    return 0;
  return chain;
}

std::vector<std::filesystem::path> OtherChainFiles(const std::filesystem::path& directory, const std::string& stem) {
  std::vector<std::pair<std::int32_t, std::filesystem::path>> found;
  std::error_code error;
  // An empty path means the current directory. If the directory cannot be opened, the error_code
  // form yields an end iterator and the result is empty.
  for (const auto& entry : std::filesystem::directory_iterator(directory.empty() ? "." : directory, error)) {
    const std::int32_t chain = ChainOfFileName(stem, entry.path().filename().string());
    if (chain != 0) found.emplace_back(chain, entry.path());
  }
  // The pairs sort by chain number first.
  std::sort(found.begin(), found.end());
  std::vector<std::filesystem::path> paths;
  for (auto& [chain, path] : found) paths.push_back(std::move(path));
  return paths;
}
