/*
 * Makes the seeded test lessons and their MP3 files. synthesize computes each frame from its index
 * alone, so any range can be produced on its own: the tone frequency comes from a hash of seed, 50
 * ms segment and channel, and the white noise from a hash of seed and frame index. encodeLesson
 * streams those frames one second at a time into a lame process through popen, and ensureLesson
 * wraps that with a ".part" name and a rename. hasHeaderFrame looks for a Xing or Info tag at the
 * start of a finished MP3.
 */
#include "lesson.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

namespace audiotest {
namespace {

// 2205 frames at 44100 Hz is exactly 50 ms; segment = frame / 2205, e.g. frame 4410 begins segment
// 2.
constexpr std::int64_t kSegmentFrames = 2205;  // 50 ms

std::uint64_t mix(std::uint64_t x) {  // splitmix64 finaliser
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

double toneHz(std::uint32_t seed, std::int64_t segment, int channel) {
  // Seed, segment and channel sit in separate bit ranges before hashing; h % 1800 puts the
  // frequency in [150, 1949] Hz in 1 Hz steps.
  const std::uint64_t h = mix((std::uint64_t{seed} << 33) ^ (std::uint64_t(segment) << 1) ^
                              std::uint64_t(channel));
  return 150.0 + double(h % 1800);
}

std::string quoted(const std::filesystem::path& p) {
  std::string s = "'";
  for (char c : p.string()) {
    // Each single quote becomes '\'' (close, escaped quote, reopen), so the whole path reaches the
    // shell as one literal word.
    if (c == '\'') s += "'\\''";
    else s += c;
  }
  return s + "'";
}

}  // namespace

const char* encodingName(Encoding e) {
  switch (e) {
    case Encoding::Cbr: return "cbr";
    case Encoding::Vbr: return "vbr";
    case Encoding::NoTag: return "notag";
  }
  return "?";
}

void synthesize(std::uint32_t seed, std::int64_t firstFrame, std::size_t count,
                std::int16_t* out) {
  constexpr double kTwoPi = 6.283185307179586;
  for (std::size_t k = 0; k < count; ++k) {
    const std::int64_t n = firstFrame + std::int64_t(k);
    const std::int64_t segment = n / kSegmentFrames;
    // t restarts at 0 at each segment start, so every segment's tone begins at phase zero.
    const double t = double(n - segment * kSegmentFrames) / kRate;
    // One 64-bit hash per frame: the low 32 bits give the left channel's noise, the high 32 bits
    // the right's.
    const std::uint64_t noise = mix((std::uint64_t{seed} << 40) ^ std::uint64_t(n) ^ 0x5555ULL);
    for (int c = 0; c < 2; ++c) {
      const double tone = std::sin(kTwoPi * toneHz(seed, segment, c) * t);
      const double white = double((noise >> (c * 32)) & 0xffffffffULL) / 4294967295.0 * 2.0 - 1.0;
      // Peaks reach at most 3000 + 6000 = 9000, well inside int16; the noise amplitude is twice
      // the tone's.
      out[2 * k + std::size_t(c)] = static_cast<std::int16_t>(std::lround(3000.0 * tone + 6000.0 * white));
    }
  }
}

Pcm synthesize(std::uint32_t seed, std::int64_t durationMs) {
  Pcm pcm;
  // framesOfMs truncates, e.g. 1005 ms gives 44320 frames (44320.5 rounded down).
  const auto frames = static_cast<std::size_t>(framesOfMs(durationMs));
  pcm.samples.resize(frames * 2);
  synthesize(seed, 0, frames, pcm.samples.data());
  return pcm;
}

bool encodeLesson(const std::filesystem::path& mp3, std::int64_t durationMs,
                  std::uint32_t seed, Encoding encoding, std::string* error) {
  std::string mode;
  switch (encoding) {
    case Encoding::Cbr: mode = "-b 128"; break;
    case Encoding::Vbr: mode = "-V 4"; break;
    case Encoding::NoTag: mode = "-b 128 -t"; break;
  }
  // Raw PCM is read from stdin ("-") with rate, width, sign and byte order matching synthesize's
  // output; stderr is discarded, so a failure shows only in the exit status.
  const std::string cmd = "lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m j " +
                          mode + " - " + quoted(mp3) + " 2>/dev/null";
  FILE* pipe = ::popen(cmd.c_str(), "w");
  if (!pipe) {
    if (error) *error = "cannot start lame";
    return false;
  }
  const std::int64_t total = framesOfMs(durationMs);
  // One second of frames per write keeps memory bounded for lessons of hours.
  std::vector<std::int16_t> block(2 * 44100);
  bool written = true;
  for (std::int64_t at = 0; at < total && written;) {
    const std::size_t n = std::size_t(std::min<std::int64_t>(44100, total - at));
    synthesize(seed, at, n, block.data());
    // Four bytes per frame; a short write ends the loop and fails the call.
    written = std::fwrite(block.data(), 4, n, pipe) == n;
    at += std::int64_t(n);
  }
  // pclose waits for lame to exit and returns its status.
  const int status = ::pclose(pipe);
  if (!written || status != 0) {
    if (error) *error = "lame failed (status " + std::to_string(status) + ")";
    return false;
  }
  return true;
}

bool ensureLesson(const std::filesystem::path& mp3, std::int64_t durationMs,
                  std::uint32_t seed, Encoding encoding, std::string* error) {
  std::error_code ec;
  // The existing file's content is not checked against durationMs, seed or encoding.
  if (std::filesystem::exists(mp3, ec)) return true;
  std::filesystem::create_directories(mp3.parent_path(), ec);
  const auto partial = std::filesystem::path(mp3.string() + ".part");
  // A failed encode leaves the ".part" file behind.
  if (!encodeLesson(partial, durationMs, seed, encoding, error)) return false;
  std::filesystem::rename(partial, mp3, ec);
  if (ec && error) *error = ec.message();
  return !ec;
}

bool hasHeaderFrame(const std::filesystem::path& mp3) {
  std::ifstream in(mp3, std::ios::binary);
  std::vector<unsigned char> head(8192);
  in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  head.resize(std::size_t(in.gcount()));
  std::size_t at = 0;
  if (head.size() >= 10 && head[0] == 'I' && head[1] == 'D' && head[2] == '3') {
    // The ID3v2 size is four 7-bit bytes plus the 10-byte header; e.g. bytes 00 00 02 01 give 10 +
    // 257 = 267.
    at = 10 + ((std::size_t(head[6] & 0x7f) << 21) | (std::size_t(head[7] & 0x7f) << 14) |
               (std::size_t(head[8] & 0x7f) << 7) | std::size_t(head[9] & 0x7f));
  }
  while (at + 1 < head.size() && !(head[at] == 0xff && (head[at + 1] & 0xe0) == 0xe0)) ++at;
  // The header sits after the side information, within the first 40 bytes.
  for (std::size_t k = at + 4; k + 4 <= head.size() && k < at + 48; ++k) {
    // The scan starts 4 bytes past the sync word, after the frame header, and stops 48 bytes in;
    // with no sync found or a tag running past the 8 KiB read, nothing is scanned and the result
    // is false.
    const std::string tag(head.begin() + long(k), head.begin() + long(k) + 4);
    if (tag == "Xing" || tag == "Info") return true;
  }
  return false;
}

}  // namespace audiotest
