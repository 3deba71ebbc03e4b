#pragma once
// Output files appear whole or not at all: the content goes to a temporary
// file beside the target ("<target>.partial"), which is renamed over the
// target only once completely written. A failed write removes its temporary
// file and leaves an earlier file of the same name untouched.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What the temporary name adds to the target's.
inline constexpr const char* kPartialSuffix = ".partial";

// A file being written under its temporary name. Destroying it before
// CommitStagedFile deletes the temporary file.
struct StagedFile {
  std::filesystem::path target;
  std::filesystem::path temporary;
  std::FILE* handle = nullptr;

  explicit StagedFile(const std::filesystem::path& target);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
};

// Each throws UserError naming the target on failure.
void WriteStaged(StagedFile& file, std::string_view text);
// Flushes and closes the temporary file, checking that every byte arrived.
void FinishStagedFile(StagedFile& file);
// Renames the temporary file over the target (finishing it first if needed).
void CommitStagedFile(StagedFile& file);

struct FileContent {
  std::filesystem::path path;
  std::string content;
};

// Writes a set of files so that they replace the earlier ones together or
// not at all: each goes to its temporary file first; only when all are
// written completely are the earlier files moved aside and the new ones
// renamed into place. When a write or a rename fails (a full disk, a folder
// or an immutable file in the way) the temporary files go and the earlier
// files are put back as they were; the UserError says which.
void WriteFilesTogether(const std::vector<FileContent>& files);

void WriteFileAtomically(const std::filesystem::path& path, std::string_view content);
