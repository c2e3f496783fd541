/*
 * Converts between byte charsets and host-order UTF-16 through iconv, and also hand-codes UTF-8
 * and raw UTF-16 decoding. Each iconv-based function opens its own Converter for one call and runs
 * the whole input through it. It then copies the host-order output bytes into char16_t units, so
 * no descriptor or shift state outlives a call.
 */
#include "core/util/text_codec.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

namespace core {
namespace {

// Owns one iconv descriptor; invalid when the charset pair is unknown.
class Converter {
 public:
  // iconv_open returns (iconv_t)-1 for an unknown charset pair; valid() tests for that, and the
  // destructor closes only a real descriptor.
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input; false on an invalid or incomplete sequence.
  bool convert(const char* in, size_t inLen, std::string& out) {
    out.clear();
    // This is only a first guess at the output size. When the buffer fills, iconv reports E2BIG
    // and the loop appends what was written, then calls again.
    std::vector<char> buf(inLen * 4 + 16);
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inLen;
    while (true) {
      char* outPtr = buf.data();
      size_t outLeft = buf.size();
      // With empty input a null input pointer makes iconv write only its reset sequence. Otherwise
      // inPtr and inLeft advance past what was consumed, so each pass resumes where the last one
      // stopped.
      size_t rc = iconv(cd_, inLen ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
      out.append(buf.data(), buf.size() - outLeft);
      if (rc != static_cast<size_t>(-1)) break;
      // E2BIG only means the buffer filled; any other error fails the whole conversion.
      if (errno != E2BIG) return false;
    }
    // Flush any shift state.
    char* outPtr = buf.data();
    size_t outLeft = buf.size();
    if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
    out.append(buf.data(), buf.size() - outLeft);
    return true;
  }

  // Converts the whole input, replacing each byte where conversion stops
  // with `replacement` (already in the target encoding).
  void convertReplacing(const char* in, size_t inLen, std::string_view replacement,
                        std::string& out) {
    out.clear();
    std::vector<char> buf(inLen * 4 + 16);
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inLen;
    while (inLeft > 0) {
      char* outPtr = buf.data();
      size_t outLeft = buf.size();
      size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(buf.data(), buf.size() - outLeft);
      // Success consumes all input, and a full buffer only needs another pass; only a stopped
      // conversion falls through to the replacement.
      if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
      out.append(replacement);
      // Skipping exactly one byte and resetting the state lets the next pass try a fresh sequence
      // at the following byte.
      ++inPtr;
      --inLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    }
    char* outPtr = buf.data();
    size_t outLeft = buf.size();
    // A failing final flush is ignored here, unlike in convert, so this path always returns what
    // it decoded.
    if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1)) {
      out.append(buf.data(), buf.size() - outLeft);
    }
  }

 private:
  iconv_t cd_;
};

// iconv's "UTF-16" would add a byte-order mark; name the host order instead.
constexpr const char* kHostUtf16 =
    (std::endian::native == std::endian::little) ? "UTF-16LE" : "UTF-16BE";

}  // namespace

std::optional<std::u16string> decodeStrict(const char* charset, std::string_view bytes) {
  Converter conv(kHostUtf16, charset);
  if (!conv.valid()) return std::nullopt;
  std::string out;
  if (!conv.convert(bytes.data(), bytes.size(), out)) return std::nullopt;
  // The converter writes host-order UTF-16, so each byte pair copies straight into one char16_t.
  std::u16string text(out.size() / 2, u'\0');
  std::memcpy(text.data(), out.data(), text.size() * 2);
  return text;
}

std::u16string decodeReplacing(const char* charset, std::string_view bytes) {
  Converter conv(kHostUtf16, charset);
  if (!conv.valid()) return {};
  // Its two bytes in memory are already host-order UTF-16, the target encoding.
  const char16_t replacement = 0xFFFD;
  std::string out;
  conv.convertReplacing(bytes.data(), bytes.size(),
                        std::string_view(reinterpret_cast<const char*>(&replacement), 2), out);
  std::u16string text(out.size() / 2, u'\0');
  std::memcpy(text.data(), out.data(), text.size() * 2);
  return text;
}

std::optional<std::string> encodeStrict(const char* charset, std::u16string_view text) {
  Converter conv(charset, kHostUtf16);
  if (!conv.valid()) return std::nullopt;
  std::string out;
  // The text's memory is host-order UTF-16, two bytes per unit, which matches the converter's
  // source charset.
  if (!conv.convert(reinterpret_cast<const char*>(text.data()), text.size() * 2, out)) {
    return std::nullopt;
  }
  return out;
}

std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t i = 0;
  // cont(k) is true when byte i+k exists and has the form 10xxxxxx, so no read runs past the end.
  auto cont = [&](size_t k) {
    return i + k < utf8.size() && (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
  };
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // A byte failing every check below keeps U+FFFD and length 1, and decoding resumes at the next
    // byte. A truncated E2 82 therefore gives two U+FFFD, one for each byte.
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if (c >= 0xC2 && c < 0xE0 && cont(1)) {
      cp = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3F);
      len = 2;
    } else if (c >= 0xE0 && c < 0xF0 && cont(1) && cont(2)) {
      cp = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3F);
      len = 3;
      // Rejects overlong three-byte forms and encoded surrogates.
      if (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
    } else if (c >= 0xF0 && c < 0xF5 && cont(1) && cont(2) && cont(3)) {
      cp = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6) |
           (utf8[i + 3] & 0x3F);
      len = 4;
      // Rejects overlong four-byte forms and values above U+10FFFF.
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    i += len;
    if (cp >= 0x10000) {
      // For example, U+1F600 leaves 0xF600, giving high unit 0xD800 + 0x3D = 0xD83D and low unit
      // 0xDC00 + 0x200 = 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    // Only a high surrogate directly followed by a low one combines: D83D DE00 gives 0x10000 +
    // 0xF400 + 0x200 = U+1F600.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      // A lone surrogate becomes '?', and so does a high one without a following low one; the unit
      // after it is then handled by itself.
      out.push_back('?');
      continue;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string decodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  // Stopping while k + 1 < size drops an odd last byte, so five bytes give two units.
  for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
    const unsigned first = static_cast<unsigned char>(bytes[k]);
    const unsigned second = static_cast<unsigned char>(bytes[k + 1]);
    out.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
  }
  return out;
}

}  // namespace core
