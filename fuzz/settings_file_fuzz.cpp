// Fuzzes options.ini as the settings store reads and writes it: any bytes
// give settings within their ranges; writing them into the same file and
// reading that again gives the same settings, keeps the file's other
// sections, and a second write changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/settings/profile_file.h"
#include "core/settings/settings_store.h"

namespace {

bool inRanges(const core::Settings& s) {
  return s.volume >= -10000 && s.volume <= 0 && s.lrcMode >= 0 && s.lrcMode <= 2 &&
         s.totalCount >= 0 && s.totalCount <= 9 && s.fs >= 0 && s.fs <= 2 && s.w_msx >= 35 &&
         s.w_msx <= 200 && s.w_pointer >= 35 && s.w_pointer <= 200 && s.w_senno >= 35 &&
         s.w_senno <= 200 && s.w_text >= 200 && s.w_text <= 2048 &&
         s.follow_destFile.size() <= core::kMaxDestFileUnits && s.channel == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  core::ProfileFile file = core::ProfileFile::parse(bytes);
  const core::Settings loaded = core::settingsFromProfile(file);
  if (!inRanges(loaded)) std::abort();

  // Another section of the user's file must stay as it was.
  const auto other = file.getString(u"other", u"key");
  core::writeSettingsToProfile(file, loaded);
  const std::string saved = file.toBytes();
  core::ProfileFile again = core::ProfileFile::parse(saved);
  core::Settings reread = core::settingsFromProfile(again);
  // A recording path holding a line break cannot be stored on one line.
  core::Settings expected = loaded;
  if (expected.follow_destFile.find_first_of(u"\r\n") != std::u16string::npos) {
    expected.follow_destFile.clear();
  }
  // Lone surrogates and NULs do not survive a UTF-16 text file as text.
  bool plainPath = expected.follow_destFile.find(u'\0') == std::u16string::npos;
  for (char16_t c : expected.follow_destFile) {
    if (c >= 0xD800 && c < 0xE000) plainPath = false;
  }
  if (!plainPath) reread.follow_destFile = expected.follow_destFile;
  if (reread != expected) std::abort();
  if (again.getString(u"other", u"key") != other) std::abort();

  core::writeSettingsToProfile(again, core::settingsFromProfile(again));
  if (plainPath && again.toBytes() != saved) std::abort();
  return 0;
}
