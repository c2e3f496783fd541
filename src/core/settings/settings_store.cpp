/*
 * Loads and saves the user's Settings through options.ini in the data folder. Two key tables drive
 * both directions. settingsFromProfile reads each key over its default, moves volume off the
 * file's biased scale and clamps every field. writeSettingsToProfile writes the same keys in table
 * order, with follow_destFile between the two tables. loadSettings deletes an oversized file
 * before reading and falls back to the defaults on any failure. saveSettings parses the existing
 * file first so that its other content stays, then replaces the file whole.
 */
#include "core/settings/settings_store.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "core/playback/practice.h"
#include "core/settings/data_folder.h"
#include "core/settings/profile_file.h"
#include "core/util/atomic_file.h"

namespace fs = std::filesystem;

namespace core {

namespace {

constexpr std::u16string_view kSection = u"options";
constexpr const char* kFileName = "options.ini";
// The file stores volume plus this bias, so the in-memory default -500 is written as 9500 and the
// valid file range is 0..10000.
constexpr int32_t kVolumeFileBias = 10000;

// The integer keys in the order they are written; follow_destFile is written
// between w_text and follow_aDevId.
struct IntKey {
  std::u16string_view name;
  // Pointer to member, so that one loop can read or write every integer field through its key
  // name.
  int32_t Settings::*field;
};
// The volume entry here is skipped by the reading loop and biased by the writing loop; it stays in
// the table to keep its place in the write order.
constexpr IntKey kKeysBeforeDestFile[] = {
    {u"bMute", &Settings::bMute},         {u"bFileLoopPlay", &Settings::bFileLoopPlay},
    {u"volume", &Settings::volume},       {u"lrcMode", &Settings::lrcMode},
    {u"totalCount", &Settings::totalCount}, {u"fs", &Settings::fs},
    {u"w_msx", &Settings::w_msx},         {u"w_pointer", &Settings::w_pointer},
    {u"w_senno", &Settings::w_senno},     {u"w_text", &Settings::w_text},
};
constexpr IntKey kKeysAfterDestFile[] = {
    {u"follow_aDevId", &Settings::follow_aDevId},
    {u"follow_bAutoPlay", &Settings::follow_bAutoPlay},
    // Later additions: an older file without them loads their defaults.
    {u"playSpeed", &Settings::playSpeed},
    {u"pauseMode", &Settings::pauseMode},
    {u"pauseSeconds", &Settings::pauseSeconds},
    {u"pauseFactor", &Settings::pauseFactor},
};
constexpr std::u16string_view kDestFileKey = u"follow_destFile";

// The upper bound is applied first, so if lo were above hi the result would be lo.
int32_t clampWidth(int32_t v, int32_t lo, int32_t hi) {
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return v;
}

// Cuts to at most `units` code units without splitting a surrogate pair.
std::u16string cutText(std::u16string s, size_t units) {
  if (s.size() <= units) return s;
  s.resize(units);
  // When the cut ends on a high surrogate, that unit is dropped too, so a pair straddling unit 259
  // leaves 258 units.
  if (!s.empty() && s.back() >= 0xD800 && s.back() <= 0xDBFF) s.pop_back();
  return s;
}

// Contents of `path`, or nullopt when it cannot be read as a regular file.
std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading to the end sets eof and fail, which is normal; only bad() marks a real read error.
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

Settings clampSettings(Settings s) {
  // Both bounds are inclusive: 0 and -10000 stay, while 1 or -10001 fall back to the default -500.
  if (s.volume > 0 || s.volume < -10000) s.volume = -500;
  if (s.lrcMode < 0 || s.lrcMode > 2) s.lrcMode = 0;
  if (s.totalCount < 0) s.totalCount = 0;
  if (s.totalCount > 9) s.totalCount = 9;
  if (s.fs < 0 || s.fs > 2) s.fs = 0;
  s.w_msx = clampWidth(s.w_msx, 35, 200);
  s.w_pointer = clampWidth(s.w_pointer, 35, 200);
  s.w_senno = clampWidth(s.w_senno, 35, 200);
  // The text column has its own wider range, 200..2048, unlike the three narrow columns.
  s.w_text = clampWidth(s.w_text, 200, 2048);
  s.follow_destFile = cutText(std::move(s.follow_destFile), kMaxDestFileUnits);
  s.playSpeed = clampSpeedTenths(s.playSpeed);
  if (s.pauseMode < 0 || s.pauseMode > 2) s.pauseMode = 0;
  s.pauseSeconds = clampWidth(s.pauseSeconds, kMinPauseSeconds, kMaxPauseSeconds);
  // Any value that isPauseFactor rejects falls back to 10.
  if (!isPauseFactor(s.pauseFactor)) s.pauseFactor = 10;
  return s;
}

Settings loadSettings() {
  Settings s;  // defaults, the in-memory volume among them
  const fs::path folder = locateDataFolder();
  if (folder.empty()) return s;
  const fs::path path = folder / kFileName;

  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (fs::is_regular_file(st)) {
    uintmax_t size = fs::file_size(path, ec);
    // A file of kMaxOptionsFileBytes or more is treated as damaged. Owner write permission is
    // added and the file removed; errors go to ec and are ignored.
    if (!ec && size >= kMaxOptionsFileBytes) {
      fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
      fs::remove(path, ec);
    }
  }

  // After such a removal this check finds no file, so a damaged file ends in the defaults.
  const std::optional<std::string> bytes =
      fs::is_regular_file(path, ec) ? readFile(path) : std::nullopt;
  if (!bytes) return s;
  return settingsFromProfile(ProfileFile::parse(*bytes));
}

Settings settingsFromProfile(const ProfileFile& file) {
  Settings s;
  for (const IntKey& k : kKeysBeforeDestFile) {
    // Volume is skipped here and read separately below, because its file value carries the bias.
    if (k.field != &Settings::volume) s.*k.field = file.getInt(kSection, k.name, s.*k.field);
  }
  for (const IntKey& k : kKeysAfterDestFile) s.*k.field = file.getInt(kSection, k.name, s.*k.field);
  // The file holds the volume + 10000; wrap-around keeps a huge value out of
  // range instead of overflowing.
  s.volume = static_cast<int32_t>(
      static_cast<uint32_t>(file.getInt(kSection, u"volume", s.volume + kVolumeFileBias)) -
      static_cast<uint32_t>(kVolumeFileBias));
  // A missing key gives an empty path; an overlong one is cut by clampSettings.
  s.follow_destFile = file.getString(kSection, kDestFileKey).value_or(u"");
  // The channel is never read from the file; each load resets it to stereo.
  s.channel = 0;
  // Clamping comes after the volume conversion, so the volume range is checked on the in-memory
  // scale.
  return clampSettings(std::move(s));
}

bool saveSettings(const Settings& s) {
  const fs::path folder = locateDataFolder();
  if (folder.empty()) return false;
  std::error_code ec;
  // A non-folder entry at the data folder's path is removed so that create_directories below can
  // make the folder.
  if (!fs::is_directory(folder, ec)) {
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove(folder, ec);
  }
  const fs::path path = folder / kFileName;
  // symlink_status looks at the entry itself, so a folder occupying the file's name is removed as
  // a tree before writing.
  if (fs::is_directory(fs::symlink_status(path, ec))) removeTree(path);
  fs::create_directories(folder, ec);

  // Start from the file as it is, so that its other sections and keys stay.
  ProfileFile file;
  // An oversized or unreadable file is not parsed; the new file then starts empty and holds only
  // section options.
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) < kMaxOptionsFileBytes) {
    if (auto bytes = readFile(path)) file = ProfileFile::parse(*bytes);
  }
  writeSettingsToProfile(file, s);
  // replaceFileContents signals success with 0.
  return replaceFileContents(path, file.toBytes()) == 0;
}

void writeSettingsToProfile(ProfileFile& file, const Settings& s) {
  auto setInt = [&file](std::u16string_view key, int32_t v) {
    // std::to_string yields only ASCII digits and '-', so widening each char to char16_t is exact.
    std::string digits = std::to_string(v);
    file.setString(kSection, key, std::u16string(digits.begin(), digits.end()));
  };
  for (const IntKey& k : kKeysBeforeDestFile) {
    int32_t v = s.*k.field;
    if (k.field == &Settings::volume) {
      // The addition is done unsigned so it wraps instead of overflowing; -500 is written as 9500.
      v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(kVolumeFileBias));
    }
    setInt(k.name, v);
  }
  // The path is cut to the limit here too, so a longer in-memory value never reaches the file
  // whole.
  file.setString(kSection, kDestFileKey, cutText(s.follow_destFile, kMaxDestFileUnits));
  for (const IntKey& k : kKeysAfterDestFile) setInt(k.name, s.*k.field);
}

}  // namespace core
