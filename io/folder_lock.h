#pragma once
// One run per folder: an exclusive lock on a lock file in the folder, taken
// before a run changes any file there. The operating system releases it
// when the process ends however it ends, so the lock of a run that died
// never blocks the next. The file names the process that holds the lock
// (its number, host and start time) for the message of a run refused.
#include <string>

struct FolderLock {
  int descriptor = -1;
  std::string path;

  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();  // releases the lock and removes the file
};

// Takes the lock of the lock file `path` (made when missing) without
// waiting, and writes ThisProcess() into it. When another process holds it,
// the lock returned holds nothing and `*holder` names that process as its
// file does ("process 4242 on node7, started 2026-12-15 05:33:06 UTC").
// Throws UserError when the file cannot be made or locked at all.
FolderLock TakeFolderLock(const std::string& path, std::string* holder);

// "process <pid> on <host>, started <UTC time>" for this process, now.
std::string ThisProcess();
