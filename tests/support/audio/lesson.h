#pragma once
// Generated lessons whose every position can be recognised in a recording:
// each 50 ms segment carries a tone of its own frequency (a different one on
// each channel) in white noise that holds most of the energy, all from a seeded hash of the frame
// number, so any stretch of a few milliseconds occurs once in the lesson and
// the same seed always gives the same sound. Never silent.

#include <cstdint>
#include <filesystem>
#include <string>

#include "pcm.h"

namespace audiotest {

// Changes whenever synthesize() changes, so that kept lessons are made anew.
inline constexpr int kLessonVersion = 2;

enum class Encoding {
  Cbr,    // constant bit rate, with the encoder's Info/LAME header
  Vbr,    // variable bit rate, with the Xing/LAME header (seek table)
  NoTag,  // constant bit rate without any header frame (no gapless figures)
};
const char* encodingName(Encoding e);

// Writes frames [firstFrame, firstFrame + count) of the lesson into `out`
// (2 * count samples).
void synthesize(std::uint32_t seed, std::int64_t firstFrame, std::size_t count,
                std::int16_t* out);
Pcm synthesize(std::uint32_t seed, std::int64_t durationMs);

// Encodes `durationMs` of the lesson to `mp3` with the `lame` program.
// False (and a reason in *error) when lame fails or is missing.
bool encodeLesson(const std::filesystem::path& mp3, std::int64_t durationMs,
                  std::uint32_t seed, Encoding encoding, std::string* error);

// Encodes only when `mp3` does not exist yet (lessons of hours are slow to
// make); writes to a temporary name first so a broken run leaves nothing.
bool ensureLesson(const std::filesystem::path& mp3, std::int64_t durationMs,
                  std::uint32_t seed, Encoding encoding, std::string* error);

// Whether the first MPEG audio frame is an encoder header frame ("Xing" or
// "Info"), which carries the frame count and the gapless figures.
bool hasHeaderFrame(const std::filesystem::path& mp3);

}  // namespace audiotest
