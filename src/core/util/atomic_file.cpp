#include "core/util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace core {

int replaceFileContents(const std::filesystem::path& target, std::string_view bytes) {
  // Through a symbolic link the linked file is replaced and the link kept,
  // as writing through the link would.
  std::filesystem::path file = target;
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    std::filesystem::path linked = std::filesystem::canonical(target, ec);
    if (!ec) file = linked;
  }
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  std::string tmpl = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  int fd = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return errno;

  auto fail = [&](int err) {
    if (fd >= 0) close(fd);
    unlink(tmpl.c_str());
    return err;
  };

  // mkstemp makes 0600. An existing file keeps its permission bits, made
  // writable by its owner (a read-only file is thereby made writable); a new
  // one gets the mode a newly created file would get.
  mode_t mode = 0;
  struct stat old {};
  if (stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = (old.st_mode & 0777) | S_IWUSR;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0) return fail(errno);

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
  if (rename(tmpl.c_str(), file.c_str()) != 0) return fail(errno);
  return 0;
}

}  // namespace core
