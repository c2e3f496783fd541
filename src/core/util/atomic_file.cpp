#include "core/util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace core {

int replaceFileContents(const std::filesystem::path& target, std::string_view bytes) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string tmpl = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return errno;

  auto fail = [&](int err) {
    if (fd >= 0) close(fd);
    unlink(tmpl.c_str());
    return err;
  };

  // mkstemp makes 0600; give the file the mode a newly created file would get.
  mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) return fail(errno);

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
  if (rename(tmpl.c_str(), target.c_str()) != 0) return fail(errno);
  return 0;
}

}  // namespace core
