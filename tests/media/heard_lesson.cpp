/*
 * Makes each encoding's lesson MP3 and straight decode once per process and keeps them in a static
 * map, so later calls return the same entry; firstSound skips frames where both channels are zero.
 */
#include "heard_lesson.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>

#include "audio/decode.h"

namespace fs = std::filesystem;
using namespace audiotest;

namespace heardtest {
namespace {

struct LessonFolder {
  // The process id in the name keeps test processes that run at once out of each other's folders.
  fs::path path = fs::temp_directory_path() / ("heard_lessons_" + std::to_string(::getpid()));
  LessonFolder() { fs::create_directories(path); }
  ~LessonFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

const Lesson& lesson(Encoding encoding) {
  static LessonFolder folder;
  static std::map<Encoding, Lesson> made;
  auto it = made.find(encoding);
  if (it != made.end()) return it->second;
  Lesson l;
  l.mp3 = folder.path / (std::string(encodingName(encoding)) + ".mp3");
  std::string error;
  EXPECT_TRUE(encodeLesson(l.mp3, kLessonMs, 3, encoding, &error)) << error;
  EXPECT_TRUE(decodeStraight(l.mp3, l.decode, &error)) << error;
  // A reference into a std::map stays valid when later encodings are inserted.
  return made.emplace(encoding, std::move(l)).first->second;
}

std::size_t firstSound(PcmView heard, std::size_t from, std::size_t to) {
  while (from < to && from < heard.frames && heard.left(from) == 0 && heard.right(from) == 0) ++from;
  return from;
}

}  // namespace heardtest
