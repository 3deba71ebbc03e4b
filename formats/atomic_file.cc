#include "formats/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "io/file_error.h"

namespace {

// A fixed name, so that the next run can remove one a killed run left.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  std::filesystem::path temporary = target;
  temporary += kPartialSuffix;
  return temporary;
}

// The hint fits the failure: a full disk or a file size limit (ulimit -f)
// is not a missing or read-only folder.
// "Kept" only when an earlier file is there to keep.
[[noreturn]] void CannotWrite(const StagedFile& file, const std::string& reason, int error = 0) {
  std::error_code ignored;
  const std::string kept = std::filesystem::exists(file.target, ignored) ? "; the earlier file is kept)" : ")";
  const std::string hint = error == ENOSPC || error == EDQUOT ? " (the disk or the quota is full" + kept
                           : error == EFBIG ? " (a limit on file sizes applies, see ulimit -f" + kept
                                            : std::string(" (does the folder exist and is it writable?)");
  throw UserError(FileOnly(file.target.string()) + "cannot write the file: " + reason + hint);
}

}  // namespace

StagedFile::StagedFile(const std::filesystem::path& target) : target(target), temporary(TemporaryBeside(target)) {
  handle = std::fopen(temporary.c_str(), "wb");
  if (!handle) CannotWrite(*this, std::strerror(errno));
}

StagedFile::~StagedFile() {
  if (handle) std::fclose(handle);
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);  // nothing left once committed
}

void WriteStaged(StagedFile& file, std::string_view text) {
  if (!file.handle) CannotWrite(file, "the file is already closed");
  if (std::fwrite(text.data(), 1, text.size(), file.handle) != text.size()) {
    const int failure = errno;
    CannotWrite(file, std::strerror(failure), failure);
  }
}

void FinishStagedFile(StagedFile& file) {
  std::FILE* handle = file.handle;
  if (!handle) return;
  file.handle = nullptr;
  const bool written = std::fflush(handle) == 0 && !std::ferror(handle);
  const int error = errno;
  if (std::fclose(handle) != 0 || !written) {
    const int failure = written ? errno : error;
    CannotWrite(file, std::strerror(failure), failure);
  }
}

void CommitStagedFile(StagedFile& file) {
  FinishStagedFile(file);
  std::error_code error;
  std::filesystem::rename(file.temporary, file.target, error);
  if (error) CannotWrite(file, error.message());
}

void WriteFilesTogether(const std::vector<FileContent>& files) {
  std::vector<std::unique_ptr<StagedFile>> staged;
  for (const FileContent& file : files) {
    staged.push_back(std::make_unique<StagedFile>(file.path));
    WriteStaged(*staged.back(), file.content);
    FinishStagedFile(*staged.back());
  }
  // The switch: keep each earlier file under a second name ("<target>.old",
  // a hard link, so that every name always holds a whole file, old or new),
  // rename the new ones into place, and on any failure put every old one back.
  std::vector<std::filesystem::path> kept(files.size());
  std::vector<bool> moved(files.size(), false);  // kept by renaming: the target name is empty
  std::size_t placed = 0;
  auto rollBack = [&](const std::string& failure) {
    std::string notRestored;
    for (std::size_t k = 0; k < files.size(); ++k) {
      const bool replaced = k < placed || moved[k];
      if (kept[k].empty()) {
        if (k < placed) std::remove(files[k].path.c_str());
      } else if (!replaced) {
        std::remove(kept[k].c_str());
      } else if (std::rename(kept[k].c_str(), files[k].path.c_str()) != 0) {
        notRestored += ' ';
        notRestored += kept[k].string();
      }
    }
    std::string message = failure;
    if (notRestored.empty()) {
      message += " (nothing was changed: the earlier files are as they were)";
    } else {
      message += "; the earlier files could not all be put back, they are kept as";
      message += notRestored;
    }
    throw UserError(message);
  };
  for (std::size_t k = 0; k < files.size(); ++k) {
    std::error_code statusError;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(files[k].path, statusError))) continue;
    std::filesystem::path earlier = files[k].path;
    earlier += ".old";
    std::remove(earlier.c_str());
    if (::link(files[k].path.c_str(), earlier.c_str()) != 0) {
      // No hard links here (or an immutable file): move it aside instead.
      if (std::rename(files[k].path.c_str(), earlier.c_str()) != 0)
        rollBack(FileOnly(files[k].path.string()) + "cannot set the earlier file aside: " + std::strerror(errno));
      moved[k] = true;
    }
    kept[k] = earlier;
  }
  for (; placed < files.size(); ++placed) {
    if (std::rename(staged[placed]->temporary.c_str(), files[placed].path.c_str()) != 0)
      rollBack(FileOnly(files[placed].path.string()) + std::strerror(errno));
  }
  for (const std::filesystem::path& earlier : kept) {
    if (!earlier.empty()) std::remove(earlier.c_str());
  }
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view content) {
  StagedFile file(path);
  WriteStaged(file, content);
  CommitStagedFile(file);
}
