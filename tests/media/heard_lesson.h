#pragma once
// Lessons for the tests that hear the Player through the sound server's
// monitor and align what they hear with the straight decode frame by frame.

#include <filesystem>

#include "audio/lesson.h"
#include "audio/pcm.h"

namespace heardtest {

inline constexpr std::int64_t kLessonMs = 8000;

struct Lesson {
  std::filesystem::path mp3;
  audiotest::Pcm decode;  // the straight decode
};

// One 8 s lesson per encoding, made once per process in a folder of its own
// that is removed at exit. Fails the calling test when lame or the decode fails.
const Lesson& lesson(audiotest::Encoding encoding);

// First frame at or after `from` (and before `to`) that is not silent.
std::size_t firstSound(audiotest::PcmView heard, std::size_t from, std::size_t to);

}  // namespace heardtest
