#pragma once
// Length of an MPEG audio stream counted frame by frame, for files whose
// first frame carries no length header (the parser can only estimate those,
// badly for variable bit rates).

#include <atomic>
#include <cstdint>
#include <filesystem>

namespace media {

struct ScannedLength {
  bool headerFrame = false;  // the first frame is a "Xing"/"Info" header: the parser knows the length
  std::int64_t ns = -1;      // length of the frames counted; -1 when no frame was found
};

// Walks the frames of `path` (after a leading ID3v2 tag) until the first
// byte that is not a frame. Reads headers only, but in order through the
// whole file: run it off the owner's thread. Stops early, with ns -1, when
// `cancel` becomes true.
ScannedLength scanMpegLength(const std::filesystem::path& path, const std::atomic<bool>& cancel);

}  // namespace media
