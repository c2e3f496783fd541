#include "core/util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

namespace core {
namespace {

// Creates a new file ".<name>.<random>" beside `file` for writing. Created
// with mode 0666 so that the kernel applies the process's umask as it does
// for any new file; the umask is never read or changed here (other threads
// may create files meanwhile). Returns the descriptor, or -1 with errno set.
int createTemporary(const std::filesystem::path& file, std::string& name) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  const auto now = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld.%llx.%u", static_cast<long>(getpid()),
                  now + static_cast<unsigned long long>(attempt) * 7919u, counter++);
    name = (folder / ("." + file.filename().string() + suffix)).string();
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Gives the temporary file `fd` the owner, group and permission bits of the
// file it replaces, as far as this process may set them, so that a replaced
// file looks as before. The owner may always write the result: a read-only
// file is replaced and comes back writable, as clearing its attributes does.
// Owner and group are best effort (an unprivileged process may only pick one
// of its own groups); the mode is not.
int takeOverAttributes(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Not allowed to give the file away: keep at least the group if we may.
    (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
  // After fchown, which may clear the set-id bits: set the mode last.
  return fchmod(fd, (old.st_mode & 07777) | S_IWUSR) == 0 ? 0 : errno;
}

// Writes `bytes` into a new temporary file beside `file` (taking over the
// attributes of `old` when given), flushed and closed. Returns 0 with the
// temporary name in `tmp`, or the errno with nothing left on disk.
int writeTemporary(const std::filesystem::path& file, std::string_view bytes,
                   const struct stat* old, std::string& tmp) {
  int fd = createTemporary(file, tmp);
  if (fd < 0) return errno;

  auto fail = [&](int err) {
    if (fd >= 0) close(fd);
    unlink(tmp.c_str());
    return err;
  };

  if (old != nullptr) {
    if (const int err = takeOverAttributes(fd, *old); err != 0) return fail(err);
  }

  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) return fail(errno);
  int rc = close(fd);
  fd = -1;
  if (rc != 0) return fail(errno);
  return 0;
}

}  // namespace

int replaceFileContents(const std::filesystem::path& target, std::string_view bytes) {
  // Through a symbolic link the linked file is replaced and the link kept,
  // as writing through the link would.
  std::filesystem::path file = target;
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    std::filesystem::path linked = std::filesystem::canonical(target, ec);
    if (!ec) file = linked;
  }
  // A new file keeps the mode open() gave it under the umask.
  struct stat old {};
  const bool replacing = stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  std::string tmp;
  if (const int err = writeTemporary(file, bytes, replacing ? &old : nullptr, tmp); err != 0) {
    return err;
  }
  if (rename(tmp.c_str(), file.c_str()) != 0) {
    const int err = errno;
    unlink(tmp.c_str());
    return err;
  }
  return 0;
}

int createFileContents(const std::filesystem::path& target, std::string_view bytes) {
  std::string tmp;
  if (const int err = writeTemporary(target, bytes, nullptr, tmp); err != 0) return err;
  // A hard link gives the file its name only when the name is free; where
  // the file system has no hard links, a rename that refuses to replace.
  int err = 0;
  if (link(tmp.c_str(), target.c_str()) != 0) {
    err = errno;
    if (err != EEXIST && renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(),
                                   RENAME_NOREPLACE) == 0) {
      return 0;
    }
    if (err != EEXIST && errno == EEXIST) err = EEXIST;
  }
  unlink(tmp.c_str());
  return err;
}

}  // namespace core
