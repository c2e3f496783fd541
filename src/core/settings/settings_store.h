#pragma once
// The user's settings and their file options.ini in the data folder.

#include <cstdint>
#include <string>

namespace core {

class ProfileFile;

// The persisted settings, each field named after its key in options.ini.
// The defaults are those of a missing file.
struct Settings {
  int32_t bMute = 0;           // nonzero: muted
  int32_t volume = -500;       // hundredths of a dB, -10000..0 (file holds value + 10000)
  int32_t bFileLoopPlay = 1;
  int32_t lrcMode = 0;         // SentenceMode 0..2
  int32_t totalCount = 3;      // plays per sentence 0..9, 0 = without end
  int32_t fs = 0;              // sentence font size 0 small, 1 medium, 2 large
  int32_t w_msx = 105;         // list column widths in pixels
  int32_t w_pointer = 60;
  int32_t w_senno = 65;
  int32_t w_text = 1000;
  std::u16string follow_destFile;  // at most kMaxDestFileUnits UTF-16 code units
  int32_t follow_aDevId = 0;
  int32_t follow_bAutoPlay = 1;
  // Practice controls (core/playback/practice.h), written after the keys above.
  int32_t playSpeed = 10;     // speed in tenths of normal, 5..15
  int32_t pauseMode = 0;      // silence after each play: 0 none, 1 fixed, 2 the sentence's length
  int32_t pauseSeconds = 3;   // fixed pause, 1..10 s
  int32_t pauseFactor = 10;   // sentence-length pause in tenths of the length: 10, 15 or 20

  // Not persisted: audio channel, 0 stereo, 1 left, 2 right. Every load sets 0.
  int32_t channel = 0;

  bool operator==(const Settings&) const = default;
};

inline constexpr size_t kMaxDestFileUnits = 259;
// options.ini files this large or larger are taken as damaged and deleted.
inline constexpr uint64_t kMaxOptionsFileBytes = 1048576;

// Brings values read from the file into range (volume already converted to
// the in-memory scale). Out-of-range values never fail a load.
Settings clampSettings(Settings s);

// The settings that a parsed options.ini holds: each key of section
// "options" read over its default, converted and clamped; channel 0.
Settings settingsFromProfile(const ProfileFile& file);

// Writes all keys into section "options" of `file` in the write
// order, volume as the file holds it; other sections and keys stay.
void writeSettingsToProfile(ProfileFile& file, const Settings& s);

// Locates the data folder and reads options.ini. A missing, unreadable or
// damaged file gives the defaults; nothing is reported.
Settings loadSettings();

// Locates the data folder and writes all keys into section "options"
// of options.ini, keeping the file's other sections and keys. The new file is
// written whole and replaces the old one in one step, so a failed save leaves
// the previous file intact. Returns whether the file was written.
bool saveSettings(const Settings& s);

}  // namespace core
