// Fuzzes the plain-code part of the media layer: the MPEG audio frame header
// test, the frame-by-frame length scan and the walk that finds frame places
// for the seek index, on arbitrary file content. The
// content is put in an in-memory file that the scan opens by path, as it
// opens a recording.

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "media/frame_scan.h"
#include "media/mpeg_header.h"

namespace {

struct MemoryFile {
  int fd = memfd_create("media_frames_fuzz", MFD_CLOEXEC);
  std::string path = "/proc/self/fd/" + std::to_string(fd);
};

bool headerBits(const std::uint8_t* h) {
  return h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && ((h[1] >> 3) & 3) != 1 && ((h[1] >> 1) & 3) != 0 &&
         (h[2] >> 4) != 15 && ((h[2] >> 2) & 3) != 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile file;
  if (file.fd < 0) std::abort();

  if (media::looksLikeMpegAudioFrame(data, size) != (size >= 4 && headerBits(data))) std::abort();

  if (ftruncate(file.fd, 0) != 0) std::abort();
  if (size > 0 && pwrite(file.fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  const std::atomic<bool> go{false};
  const media::ScannedLength length = media::scanMpegLength(file.path, go);
  if (length.ns < -1 || length.ns == 0) std::abort();
  if (length.headerFrame && length.ns != -1) std::abort();

  // Frame places: inside the file, ascending, each a frame header, every
  // 4th audio frame numbered in order; the first places are the first frames.
  const media::FrameOffsets places = media::scanFrameOffsets(file.path, 4, go);
  if (places.firstOffsets.size() > std::size_t(media::FrameOffsets::kFirstFrames)) std::abort();
  std::int64_t previous = -1;
  for (std::size_t i = 0; i < places.entries.size(); ++i) {
    const auto [offset, frame] = places.entries[i];
    if (frame != std::int64_t(4 * (i + 1)) || offset <= previous || offset + 4 > std::int64_t(size)) std::abort();
    if (!media::looksLikeMpegAudioFrame(data + offset, 4)) std::abort();
    if (frame < std::int64_t(places.firstOffsets.size()) && places.firstOffsets[std::size_t(frame)] != offset) std::abort();
    previous = offset;
  }
  if (places.whole && (places.rate == 0 || places.samplesPerFrame == 0)) std::abort();

  const std::atomic<bool> cancelled{true};
  const media::ScannedLength none = media::scanMpegLength(file.path, cancelled);
  if (none.headerFrame || none.ns != -1) std::abort();
  if (media::scanFrameOffsets(file.path, 4, cancelled).whole) std::abort();
  return 0;
}
