#pragma once
// Length of an MPEG audio stream counted frame by frame, for files whose
// first frame carries no length header (the parser can only estimate those,
// badly for variable bit rates).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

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

// The frames of a file as a plain walk over their headers finds them: the
// byte offset of every `everyFrames`-th audio frame (the header frame not
// counted, the first audio frame numbered 0, no entry for it), and the
// offsets of the first kFirstFrames audio frames to check the walk against
// the frame parser's own. `whole` says the walk went from the first frame to
// the end of the file (or a tag after the last frame, or a last frame cut
// short, which the parser drops) through frames of one
// sample rate and one frame size in samples, with nothing between them: only
// then does audio frame k start at k * samplesPerFrame samples. Reads the
// whole file: run it off the owner's thread.
struct FrameOffsets {
  static constexpr std::int64_t kFirstFrames = 128;
  std::uint32_t samplesPerFrame = 0;
  std::uint32_t rate = 0;
  bool headerFrame = false;
  bool whole = false;
  std::vector<std::int64_t> firstOffsets;
  std::vector<std::pair<std::int64_t, std::int64_t>> entries;  // (byte offset, audio frame)
};

FrameOffsets scanFrameOffsets(const std::filesystem::path& path, std::int64_t everyFrames,
                              const std::atomic<bool>& cancel);

}  // namespace media
