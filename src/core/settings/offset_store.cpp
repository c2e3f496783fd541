#include "core/settings/offset_store.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/settings/data_folder.h"
#include "core/settings/md5.h"
#include "core/settings/offset_key.h"
#include "core/util/atomic_file.h"

namespace fs = std::filesystem;

namespace core {

namespace {

// Reads in large blocks: the digest of an opening lesson should be ready by
// the time its first sentence sounds, so it must keep up with the disk.
constexpr size_t kReadBlockBytes = 1 << 20;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads up to `size` bytes, retrying interrupted and short reads; returns the
// count read (less only at the end of the file) or -1 on an error.
ssize_t readFully(int fd, uint8_t* buf, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = read(fd, buf + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

fs::path offsetFilePath(const Digest& digest) {
  fs::path folder = locateDataFolder();
  if (folder.empty()) return {};
  return folder / offsetFileName(digest);
}

}  // namespace

Digest computeFileDigest(const fs::path& path) {
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return Digest{};
  posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  auto buf = std::make_unique_for_overwrite<uint8_t[]>(kReadBlockBytes);
  Md5 md5;
  for (;;) {
    ssize_t n = readFully(fd.get(), buf.get(), kReadBlockBytes);
    if (n < 0) return Digest{};  // e.g. a directory, or an I/O error part-way
    if (n == 0) break;
    md5.update(buf.get(), static_cast<size_t>(n));
    if (static_cast<size_t>(n) < kReadBlockBytes) break;
  }
  return md5.finish();
}

std::string offsetFileName(const Digest& digest) {
  return std::to_string(elfHash(base64Encode(digest)));
}

int32_t readOffset(const Digest& digest) {
  const fs::path path = offsetFilePath(digest);
  if (path.empty()) return 0;
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return 0;
  uint8_t b[4];
  const ssize_t got = readFully(fd.get(), b, 4);
  if (got < 0) return 0;
  return offsetFromFileBytes({reinterpret_cast<const char*>(b), static_cast<size_t>(got)});
}

int32_t clampOffsetMs(int64_t offsetMs) {
  return static_cast<int32_t>(std::clamp<int64_t>(offsetMs, -kMaxOffsetMs, kMaxOffsetMs));
}

int32_t offsetFromFileBytes(std::string_view bytes) {
  if (bytes.size() < 4) return 0;
  auto at = [&](size_t k) { return uint32_t(static_cast<unsigned char>(bytes[k])); };
  return clampOffsetMs(static_cast<int32_t>(at(0) | (at(1) << 8) | (at(2) << 16) | (at(3) << 24)));
}

std::string offsetFileBytes(int32_t offsetMs) {
  const auto v = static_cast<uint32_t>(offsetMs);
  return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}

bool writeOffset(const Digest& digest, int32_t offsetMs) {
  const fs::path path = offsetFilePath(digest);
  if (path.empty()) return false;
  return replaceFileContents(path, offsetFileBytes(offsetMs)) == 0;
}

}  // namespace core
