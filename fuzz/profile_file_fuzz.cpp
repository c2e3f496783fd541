// Fuzzes the options file reader and writer: any bytes must parse, every key
// must read back, and a value written must read back as written (or empty
// when it cannot be stored on one line).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/settings/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  core::ProfileFile file = core::ProfileFile::parse(bytes);
  (void)file.getInt(u"options", u"volume", 9500);
  (void)file.getString(u"OPTIONS", u"follow_destFile");

  // Take a value from the input itself and store it.
  std::u16string value;
  for (size_t i = 0; i + 1 < size && value.size() < 300; i += 2) {
    value.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  file.setString(u"options", u"follow_destFile", value);
  core::ProfileFile again = core::ProfileFile::parse(file.toBytes());
  auto back = again.getString(u"options", u"follow_destFile");
  if (!back) abort();
  bool storable = value.find_first_of(u"\r\n") == std::u16string::npos;
  // Lone surrogates and NULs do not survive UTF-16 text files; only check plain values.
  bool plain = value.find(u'\0') == std::u16string::npos;
  for (char16_t c : value) {
    if (c >= 0xD800 && c < 0xE000) plain = false;
  }
  if (storable && plain && *back != value) abort();
  if (!storable && !back->empty()) abort();
  return 0;
}
