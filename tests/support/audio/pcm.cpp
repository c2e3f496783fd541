/*
 * Raw-file input and output and slicing for interleaved stereo s16. writeRaw and readRaw move
 * whole buffers through streams. MappedPcm maps a file read-only and exposes it as a PcmView that
 * stays valid until the MappedPcm is destroyed.
 */
#include "pcm.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace audiotest {

PcmView PcmView::slice(std::size_t from, std::size_t count) const {
  // Both ends are clamped, so an out-of-range slice is shortened or empty and never reads outside
  // the view; e.g. with 100 frames, slice(90, 20) gives frames 90 to 99.
  from = std::min(from, frames);
  count = std::min(count, frames - from);
  return PcmView{data + 2 * from, count};
}

bool writeRaw(const std::filesystem::path& path, PcmView pcm) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(pcm.data),
            static_cast<std::streamsize>(pcm.frames * 4));
  return static_cast<bool>(out);
}

bool readRaw(const std::filesystem::path& path, Pcm& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const auto bytes = static_cast<std::size_t>(in.tellg());
  in.seekg(0);
  // A trailing partial frame is dropped: 10 bytes give 2 frames (4 samples).
  out.samples.assign(bytes / 4 * 2, 0);
  in.read(reinterpret_cast<char*>(out.samples.data()),
          static_cast<std::streamsize>(out.samples.size() * 2));
  return static_cast<bool>(in);
}

MappedPcm::MappedPcm(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  struct stat st {};
  // Files under 4 bytes, less than one frame, stay unmapped and leave ok() false.
  if (::fstat(fd, &st) == 0 && st.st_size >= 4) {
    bytes_ = static_cast<std::size_t>(st.st_size);
    void* p = ::mmap(nullptr, bytes_, PROT_READ, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED) {
      base_ = p;
      // Bytes past the last whole frame are mapped but left out of the view.
      view_ = PcmView{static_cast<const std::int16_t*>(p), bytes_ / 4};
    }
  }
  ::close(fd);
}

MappedPcm::~MappedPcm() {
  if (base_) ::munmap(base_, bytes_);
}

}  // namespace audiotest
