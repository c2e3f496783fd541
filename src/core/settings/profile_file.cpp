/*
 * Edits INI-style text as a list of lines kept as written, so saving changes only the lines
 * touched. Each Line is classified once, as a header, an entry or other, with its name and value
 * stored as offsets into its own text. parse decodes and splits; getString and getInt find the
 * first matching section, then the first matching entry, by ASCII case-blind names; setString
 * replaces or inserts one line; toBytes writes UTF-16LE with a byte-order mark.
 */
#include "core/settings/profile_file.h"

#include <tuple>
#include <utility>

#include "core/util/blanks.h"
#include "core/util/text_codec.h"

namespace core {

namespace {

char16_t asciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

std::u16string decodeText(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return decodeUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return decodeUtf16(bytes.substr(2), true);
  if (bytes.starts_with("\xEF\xBB\xBF")) return utf8ToUtf16(bytes.substr(3));
  // Without a byte-order mark the bytes are tried as GB18030 first and are taken as UTF-8 only
  // when that strict decoding gives nothing.
  if (auto text = decodeStrict("GB18030", bytes)) return *std::move(text);
  return utf8ToUtf16(bytes);
}

// Offset and size of `part` inside `whole`, which holds it.
std::pair<size_t, size_t> placeIn(std::u16string_view whole, std::u16string_view part) {
  // Offsets rather than views are stored, so name() and value() stay right after a Line is copied
  // or moved within the vector.
  return {size_t(part.data() - whole.data()), part.size()};
}

bool needsQuotes(std::u16string_view value) {
  if (value.empty()) return false;
  auto special = [](char16_t c) { return isBlank(c) || c == u'"' || c == u'\''; };
  // Leading or trailing blanks or quotes would be lost to the trimming and unquoting in getString;
  // quoting keeps them, so a value with a leading blank is written within double quotes and read
  // back unchanged.
  return special(value.front()) || special(value.back());
}

}  // namespace

// A line whose text, without blanks, starts with '[' and holds a ']' is a
// section header named by what lies between (without blanks); any other
// line holding '=' is an entry; every other line is neither, and a lookup
// never matches it.
ProfileFile::Line::Line(std::u16string lineText) : text(std::move(lineText)) {
  const std::u16string_view whole = text;
  const std::u16string_view trimmed = trimBlanks(whole);
  if (!trimmed.empty() && trimmed.front() == u'[') {
    const size_t close = trimmed.find(u']');
    if (close != std::u16string_view::npos) {
      kind = Kind::Header;
      std::tie(nameBegin, nameSize) = placeIn(whole, trimBlanks(trimmed.substr(1, close - 1)));
      return;
    }
  }
  const size_t eq = whole.find(u'=');
  if (eq == std::u16string_view::npos) return;
  kind = Kind::Entry;
  // The split is at the first '=', so "k = a=b" has the name k and the value a=b.
  std::tie(nameBegin, nameSize) = placeIn(whole, trimBlanks(whole.substr(0, eq)));
  std::tie(valueBegin, valueSize) = placeIn(whole, trimBlanks(whole.substr(eq + 1)));
}

std::u16string_view ProfileFile::Line::name() const {
  return std::u16string_view(text).substr(nameBegin, nameSize);
}

std::u16string_view ProfileFile::Line::value() const {
  return std::u16string_view(text).substr(valueBegin, valueSize);
}

// The lines of the first section named `name`, or nullopt.
std::optional<ProfileFile::SectionRange> ProfileFile::findSection(std::u16string_view name) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != Line::Kind::Header || !equalsIgnoringCase(lines_[i].name(), name)) {
      continue;
    }
    size_t end = i + 1;
    while (end < lines_.size() && lines_[end].kind != Line::Kind::Header) ++end;
    return SectionRange{i + 1, end};
  }
  return std::nullopt;
}

ProfileFile ProfileFile::parse(std::string_view bytes) {
  ProfileFile f;
  std::u16string text = decodeText(bytes);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    f.lines_.emplace_back(text.substr(start, end - start));
    start = end;
    // A CR LF pair, a lone CR and a lone LF each end one line; a final break adds no empty line.
    if (start < text.size() && text[start] == u'\r') ++start;
    if (start < text.size() && text[start] == u'\n') ++start;
  }
  return f;
}

std::optional<std::u16string> ProfileFile::getString(std::u16string_view section,
                                                     std::u16string_view key) const {
  auto range = findSection(section);
  if (!range) return std::nullopt;
  for (size_t i = range->begin; i < range->end; ++i) {
    const Line& line = lines_[i];
    if (line.kind != Line::Kind::Entry || !equalsIgnoringCase(line.name(), key)) continue;
    std::u16string_view v = line.value();
    // One matching pair of quotes is removed; an empty value gives an empty string, not nullopt.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) {
      v = v.substr(1, v.size() - 2);
    }
    return std::u16string(v);
  }
  return std::nullopt;
}

int32_t ProfileFile::getInt(std::u16string_view section, std::u16string_view key,
                            int32_t def) const {
  auto value = getString(section, key);
  // Text with no leading number, such as abc, gives 0 rather than def.
  if (!value || value->empty()) return def;
  return parseProfileInt(*value);
}

void ProfileFile::setString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view value) {
  std::u16string text;
  if (value.find_first_of(u"\r\n") != std::u16string_view::npos) {
    // Left empty: a cut value would be a different, wrong one.
  } else if (needsQuotes(value)) {
    text = u"\"" + std::u16string(value) + u"\"";
  } else {
    text = value;
  }

  auto range = findSection(section);
  if (!range) {
    lines_.emplace_back(u"[" + std::u16string(section) + u"]");
    lines_.emplace_back(std::u16string(key) + u"=" + text);
    return;
  }
  size_t lastEntry = range->begin;  // insert after the header when no entry
  for (size_t i = range->begin; i < range->end; ++i) {
    Line& line = lines_[i];
    // Tracks the end of the last non-blank line, so a new key goes before the section's trailing
    // blank lines.
    if (!trimBlanks(line.text).empty()) lastEntry = i + 1;
    if (line.kind != Line::Kind::Entry || !equalsIgnoringCase(line.name(), key)) continue;
    // The existing name's spelling is kept; only the value changes.
    line = Line(std::u16string(line.name()) + u"=" + text);
    return;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastEntry),
                Line(std::u16string(key) + u"=" + text));
}

std::string ProfileFile::toBytes() const {
  std::string out = "\xFF\xFE";
  auto put = [&out](char16_t c) {
    out.push_back(char(c & 0xFF));
    out.push_back(char(c >> 8));
  };
  for (const Line& line : lines_) {
    for (char16_t c : line.text) put(c);
    // Every line, the last included, ends with CR LF.
    put(u'\r');
    put(u'\n');
  }
  return out;
}

int32_t parseProfileInt(std::u16string_view value) {
  size_t i = 0;
  while (i < value.size() && isBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == u'+' || value[i] == u'-')) {
    negative = value[i] == u'-';
    ++i;
  }
  uint32_t magnitude = 0;
  for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
    // Digits accumulate modulo 2^32 and the sign is applied by unsigned negation, so an overlong
    // number wraps instead of failing; text after the digits is ignored.
    magnitude = magnitude * 10u + uint32_t(value[i] - u'0');
  }
  if (negative) magnitude = 0u - magnitude;
  return static_cast<int32_t>(magnitude);
}

}  // namespace core
