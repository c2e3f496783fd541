#include "media/frame_scan.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "media/mpeg_header.h"

namespace media {

namespace {

struct FrameInfo {
  std::uint32_t bytes = 0;
  std::uint32_t samples = 0;
  std::uint32_t rate = 0;
  int sideInfo = 0;  // bytes of side information after the header (Layer III)
};

bool parseHeader(const std::uint8_t* h, FrameInfo& f) {
  if (!looksLikeMpegAudioFrame(h, 4)) return false;
  static const int kRates[3] = {44100, 48000, 32000};
  static const int kBitrates[2][3][16] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
  const int version = (h[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  const int layer = 4 - ((h[1] >> 1) & 3);
  const int lsf = version == 3 ? 0 : 1;
  const int bitrate = kBitrates[lsf][layer - 1][h[2] >> 4] * 1000;
  if (bitrate == 0) return false;  // free format: not counted
  int rate = kRates[(h[2] >> 2) & 3];
  if (version == 2) rate /= 2;
  if (version == 0) rate /= 4;
  const int padding = (h[2] >> 1) & 1;
  const bool mono = (h[3] >> 6) == 3;
  f.rate = std::uint32_t(rate);
  if (layer == 1) {
    f.bytes = std::uint32_t((12 * bitrate / rate + padding) * 4);
    f.samples = 384;
  } else if (layer == 2) {
    f.bytes = std::uint32_t(144 * bitrate / rate + padding);
    f.samples = 1152;
  } else {
    f.bytes = std::uint32_t(144 * bitrate / (rate << lsf) + padding);
    f.samples = lsf ? 576 : 1152;
  }
  f.sideInfo = layer != 3 ? 0 : lsf ? (mono ? 9 : 17) : (mono ? 17 : 32);
  return f.bytes >= 4;
}

// Where the walk over the frames stopped.
enum class WalkEnd { Cancelled, EndOfFile, TrailingTag, CutFrame, NotAFrame, OtherStream, HeaderFrame };

struct WalkedFrame {
  std::int64_t offset = 0;  // of the frame's first byte in the file
  FrameInfo info;
  bool headerFrame = false;  // the first frame, carrying a "Xing"/"Info"/"VBRI" header
};

// Walks the frames of `path` (after a leading ID3v2 tag) in file order until
// the first byte that is not a frame of the first frame's sample rate and
// frame size in samples, or until `onFrame` returns false (HeaderFrame, when
// it did so for the header frame; else the walk counts as ended there).
template <typename OnFrame>
WalkEnd walkFrames(const std::filesystem::path& path, const std::atomic<bool>& cancel, OnFrame onFrame) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return WalkEnd::NotAFrame;
  std::uint8_t head[10];
  std::int64_t offset = 0;
  // A leading ID3v2 tag: 10-byte header, synchsafe size, optional footer.
  if (std::fread(head, 1, 10, file) == 10 && std::memcmp(head, "ID3", 3) == 0) {
    offset = 10 + ((std::int64_t(head[6] & 0x7f) << 21) | (std::int64_t(head[7] & 0x7f) << 14) |
                   (std::int64_t(head[8] & 0x7f) << 7) | std::int64_t(head[9] & 0x7f));
    if (head[5] & 0x10) offset += 10;
  }
  FrameInfo firstFrame;
  bool first = true;
  std::vector<std::uint8_t> block(1 << 16);
  std::size_t have = 0, at = 0;
  std::int64_t blockOffset = offset;
  std::fseek(file, long(offset), SEEK_SET);
  WalkEnd end = WalkEnd::NotAFrame;
  for (;;) {
    if (have - at < 64) {  // refill, keeping the unread tail
      if (cancel) {
        end = WalkEnd::Cancelled;
        break;
      }
      std::memmove(block.data(), block.data() + at, have - at);
      blockOffset += std::int64_t(at);
      have -= at;
      at = 0;
      have += std::fread(block.data() + have, 1, block.size() - have, file);
      if (have == 0) {
        end = WalkEnd::EndOfFile;
        break;
      }
    }
    const std::uint8_t* h = block.data() + at;
    const std::size_t left = have - at;
    FrameInfo f;
    if (left < 4 || !parseHeader(h, f)) {
      // ID3v1, APE and Lyrics tags may follow the last frame.
      const bool tag = (left >= 3 && std::memcmp(h, "TAG", 3) == 0) ||
                       (left >= 8 && std::memcmp(h, "APETAGEX", 8) == 0) ||
                       (left >= 6 && std::memcmp(h, "LYRICS", 6) == 0);
      end = tag ? WalkEnd::TrailingTag : WalkEnd::NotAFrame;
      break;
    }
    WalkedFrame w{blockOffset + std::int64_t(at), f, false};
    if (first) {
      firstFrame = f;
      const std::size_t tagAt = at + 4 + std::size_t(f.sideInfo);
      w.headerFrame = (tagAt + 4 <= have && (std::memcmp(block.data() + tagAt, "Xing", 4) == 0 ||
                                             std::memcmp(block.data() + tagAt, "Info", 4) == 0)) ||
                      (at + 40 <= have && std::memcmp(block.data() + at + 36, "VBRI", 4) == 0);
      first = false;
    } else if (f.rate != firstFrame.rate || f.samples != firstFrame.samples) {
      end = WalkEnd::OtherStream;  // another stream glued on: stop at the first one's end
      break;
    }
    if (at + f.bytes > have && std::feof(file)) {  // a cut last frame is not played
      end = WalkEnd::CutFrame;
      break;
    }
    if (!onFrame(w)) {
      end = w.headerFrame ? WalkEnd::HeaderFrame : WalkEnd::NotAFrame;
      break;
    }
    at += f.bytes;
    if (at > have) {  // the frame runs past the block: skip in the file
      std::fseek(file, long(blockOffset + std::int64_t(at)), SEEK_SET);
      blockOffset += std::int64_t(at);
      have = at = 0;
    }
  }
  std::fclose(file);
  return end;
}

}  // namespace

ScannedLength scanMpegLength(const std::filesystem::path& path, const std::atomic<bool>& cancel) {
  ScannedLength result;
  std::uint64_t samples = 0;
  std::uint32_t rate = 0;
  const WalkEnd end = walkFrames(path, cancel, [&](const WalkedFrame& w) {
    if (w.headerFrame) return false;  // the parser reads the length from it: nothing to count
    rate = w.info.rate;
    samples += w.info.samples;
    return true;
  });
  if (end == WalkEnd::Cancelled) return ScannedLength{};
  result.headerFrame = end == WalkEnd::HeaderFrame;
  if (!result.headerFrame && rate > 0 && samples > 0) {
    result.ns = std::int64_t(samples * 1'000'000'000ull / rate);
  }
  return result;
}

FrameOffsets scanFrameOffsets(const std::filesystem::path& path, std::int64_t everyFrames,
                              const std::atomic<bool>& cancel) {
  FrameOffsets result;
  std::int64_t audioFrame = 0;
  const WalkEnd end = walkFrames(path, cancel, [&](const WalkedFrame& w) {
    if (w.headerFrame) {
      result.headerFrame = true;
      return true;
    }
    result.samplesPerFrame = w.info.samples;
    result.rate = w.info.rate;
    if (audioFrame < FrameOffsets::kFirstFrames) result.firstOffsets.push_back(w.offset);
    if (audioFrame > 0 && audioFrame % everyFrames == 0) result.entries.push_back({w.offset, audioFrame});
    ++audioFrame;
    return true;
  });
  result.whole = (end == WalkEnd::EndOfFile || end == WalkEnd::TrailingTag || end == WalkEnd::CutFrame) &&
                 audioFrame > 0;
  return result;
}

}  // namespace media
