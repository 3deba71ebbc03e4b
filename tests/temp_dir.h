#pragma once
// The one temporary folder of the tests: a fresh, empty folder under the
// system's temporary directory, named by label, process and a counter, so
// that tests running side by side never share one. TempDir removes it with
// everything in it when it goes out of scope.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

inline std::filesystem::path FreshTempDir(const std::string& label) {
  static std::atomic<int> counter{0};
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("repgibbs-test-" + label + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

struct TempDir {
  std::filesystem::path path;

  explicit TempDir(const std::string& label = "dir") : path(FreshTempDir(label)) {}
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The path of `name` inside the folder.
  std::string file(const std::string& name) const { return (path / name).string(); }
};
