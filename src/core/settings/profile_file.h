#pragma once
// Reader and writer of the INI profile format: lines of text, "[section]"
// headers and "key=value" entries, stored as UTF-16LE with byte-order mark.
//
// Reading follows the profile functions: section and key names compare
// without regard to ASCII letter case, blanks (space, tab) around names and
// values are ignored, a value enclosed in a matching pair of ' or " loses the
// quotes, the first matching section and the first matching key in it win.
// Writing keeps every other line as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class ProfileFile {
 public:
  // Decodes a file's bytes. FF FE: UTF-16LE; FE FF: UTF-16BE; EF BB BF:
  // UTF-8; no byte-order mark: the system code page (GB18030), or UTF-8 when
  // that fails. Line ends CR LF, LF and CR are all accepted.
  static ProfileFile parse(std::string_view bytes);

  // The value of `key` in `section`, or nullopt when either is missing.
  std::optional<std::u16string> getString(std::u16string_view section,
                                          std::u16string_view key) const;

  // `def` when the key is missing or its value is empty, otherwise
  // parseProfileInt() of the value.
  int32_t getInt(std::u16string_view section, std::u16string_view key, int32_t def) const;

  // Replaces the value of the first matching key in place, or appends the key
  // after the last entry of the section, or appends the section at the end.
  // A value that would not read back as it stands (blanks or a quote at
  // either end) is written in double quotes; one holding a line break cannot
  // be stored on one line and is written empty.
  void setString(std::u16string_view section, std::u16string_view key, std::u16string_view value);

  // The whole file: FF FE, then the lines in UTF-16LE, each ended by CR LF.
  std::string toBytes() const;

 private:
  // A line with what a lookup needs of it, found once when the line is set:
  // for a "[name]" header the name, for a "key=value" entry the key and the
  // value (both without blanks), as offsets into the text.
  struct Line {
    enum class Kind { Other, Header, Entry };
    explicit Line(std::u16string text);
    std::u16string_view name() const;   // header name or entry key
    std::u16string_view value() const;  // entry value
    std::u16string text;
    Kind kind = Kind::Other;
    size_t nameBegin = 0, nameSize = 0, valueBegin = 0, valueSize = 0;
  };
  struct SectionRange {  // lines [begin, end) of a section, header excluded
    size_t begin;
    size_t end;
  };
  std::optional<SectionRange> findSection(std::u16string_view name) const;

  std::vector<Line> lines_;
};

// Integer read of a profile value: leading blanks skipped, one optional '+'
// or '-', then decimal digits up to the first other character (none: 0). The
// digits accumulate modulo 2^32 and the result is taken as signed 32-bit, as
// the platform's profile integer read does.
int32_t parseProfileInt(std::u16string_view value);

}  // namespace core
