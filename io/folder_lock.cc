#include "io/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "io/user_error.h"

namespace {

std::string ContentOf(int descriptor) {
  std::string text;
  char block[256];
  ssize_t got = 0;
  for (off_t at = 0; (got = ::pread(descriptor, block, sizeof block, at)) > 0; at += got) text.append(block, got);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
  return text;
}

// Whether `path` still names the file open as `descriptor`: a run that ended
// removed it, and a lock on a removed file locks nothing.
bool StillNamed(int descriptor, const std::string& path) {
  struct stat open {}, named {};
  return ::fstat(descriptor, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

std::string ThisProcess() {
  char host[256] = "";
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return "process " + std::to_string(::getpid()) + (host[0] ? std::string(" on ") + host : std::string()) +
         ", started " + when;
}

FolderLock TakeFolderLock(const std::string& path, std::string* holder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) throw UserError("cannot create the lock file \"" + path + "\": " + std::strerror(errno));
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      const int reason = errno;
      *holder = ContentOf(descriptor);
      ::close(descriptor);
      if (reason != EWOULDBLOCK) throw UserError("cannot lock \"" + path + "\": " + std::strerror(reason));
      if (holder->empty()) *holder = "a process that is just starting";
      return FolderLock{};
    }
    if (!StillNamed(descriptor, path)) {  // removed by the run that just ended: lock the new file
      ::close(descriptor);
      continue;
    }
    const std::string me = ThisProcess() + "\n";
    if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, me.data(), me.size(), 0) != ssize_t(me.size())) {
      // The lock holds without its note; a refused run then says less.
    }
    FolderLock lock;
    lock.descriptor = descriptor;
    lock.path = path;
    return lock;
  }
  throw UserError("cannot lock \"" + path + "\": it keeps being replaced");
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)), path(std::move(other.path)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    this->~FolderLock();
    descriptor = std::exchange(other.descriptor, -1);
    path = std::move(other.path);
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (descriptor < 0) return;
  // Removed while still locked: a run waiting for it then finds the name
  // gone and makes a new file (see StillNamed).
  ::unlink(path.c_str());
  ::close(descriptor);
  descriptor = -1;
}
