#include "core/settings/profile_file.h"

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

// The name of a "[name]" line, or nullopt when the line is no section header.
std::optional<std::u16string_view> sectionName(std::u16string_view line) {
  line = trimBlanks(line);
  if (line.empty() || line.front() != u'[') return std::nullopt;
  size_t close = line.find(u']');
  if (close == std::u16string_view::npos) return std::nullopt;
  return trimBlanks(line.substr(1, close - 1));
}

struct Entry {
  std::u16string_view key;
  std::u16string_view value;
};

// A "key=value" line; a line without "=" is an entry without value, never
// matched by a lookup.
std::optional<Entry> entryOf(std::u16string_view line) {
  size_t eq = line.find(u'=');
  if (eq == std::u16string_view::npos) return std::nullopt;
  return Entry{trimBlanks(line.substr(0, eq)), trimBlanks(line.substr(eq + 1))};
}

std::u16string decodeText(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return decodeUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return decodeUtf16(bytes.substr(2), true);
  if (bytes.starts_with("\xEF\xBB\xBF")) return utf8ToUtf16(bytes.substr(3));
  if (auto text = decodeStrict("GB18030", bytes)) return *std::move(text);
  return utf8ToUtf16(bytes);
}

// Index range [begin, end) of the lines of the first section named `name`
// (excluding its header), or nullopt.
struct SectionRange {
  size_t begin;
  size_t end;
};

std::optional<SectionRange> findSection(const std::vector<std::u16string>& lines,
                                        std::u16string_view name) {
  for (size_t i = 0; i < lines.size(); ++i) {
    auto found = sectionName(lines[i]);
    if (!found || !equalsIgnoringCase(*found, name)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !sectionName(lines[end])) ++end;
    return SectionRange{i + 1, end};
  }
  return std::nullopt;
}

bool needsQuotes(std::u16string_view value) {
  if (value.empty()) return false;
  auto special = [](char16_t c) { return isBlank(c) || c == u'"' || c == u'\''; };
  return special(value.front()) || special(value.back());
}

}  // namespace

ProfileFile ProfileFile::parse(std::string_view bytes) {
  ProfileFile f;
  std::u16string text = decodeText(bytes);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    f.lines_.emplace_back(text, start, end - start);
    start = end;
    if (start < text.size() && text[start] == u'\r') ++start;
    if (start < text.size() && text[start] == u'\n') ++start;
  }
  return f;
}

std::optional<std::u16string> ProfileFile::getString(std::u16string_view section,
                                                     std::u16string_view key) const {
  auto range = findSection(lines_, section);
  if (!range) return std::nullopt;
  for (size_t i = range->begin; i < range->end; ++i) {
    auto entry = entryOf(lines_[i]);
    if (!entry || !equalsIgnoringCase(entry->key, key)) continue;
    std::u16string_view v = entry->value;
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

  auto range = findSection(lines_, section);
  if (!range) {
    lines_.push_back(u"[" + std::u16string(section) + u"]");
    lines_.push_back(std::u16string(key) + u"=" + text);
    return;
  }
  size_t lastEntry = range->begin;  // insert after the header when no entry
  for (size_t i = range->begin; i < range->end; ++i) {
    auto entry = entryOf(lines_[i]);
    if (!trimBlanks(lines_[i]).empty()) lastEntry = i + 1;
    if (!entry || !equalsIgnoringCase(entry->key, key)) continue;
    lines_[i] = std::u16string(entry->key) + u"=" + text;
    return;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastEntry),
                std::u16string(key) + u"=" + text);
}

std::string ProfileFile::toBytes() const {
  std::string out = "\xFF\xFE";
  auto put = [&out](char16_t c) {
    out.push_back(char(c & 0xFF));
    out.push_back(char(c >> 8));
  };
  for (const std::u16string& line : lines_) {
    for (char16_t c : line) put(c);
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
    magnitude = magnitude * 10u + uint32_t(value[i] - u'0');
  }
  if (negative) magnitude = 0u - magnitude;
  return static_cast<int32_t>(magnitude);
}

}  // namespace core
