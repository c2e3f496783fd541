#include "core/subtitle/time_value.h"

#include <array>
#include <limits>
#include <optional>
#include <string>

namespace core {
namespace {

// A non-negative decimal in fixed point, exact for the numbers a time field
// can hold: digit[0] is 10^(kIntDigits-1), digit[kIntDigits-1] the units,
// then kFracDigits places after the point. Digits further right are dropped
// (they cannot change a whole millisecond unless the field has more than 70
// places); a value too large for the integer places is flagged `huge`.
class Fixed {
 public:
  static constexpr int kIntDigits = 18;
  static constexpr int kFracDigits = 80;
  static constexpr int kLen = kIntDigits + kFracDigits;

  // Adds `digit` times 10^power.
  void place(int digit, long power) {
    if (digit == 0) return;
    long idx = kIntDigits - 1 - power;
    if (idx < 0) {
      huge_ = true;
    } else if (idx < kLen) {
      d_[static_cast<std::size_t>(idx)] = static_cast<std::uint8_t>(digit);
    }
  }

  void multiply(std::uint32_t k) {
    std::uint64_t carry = 0;
    for (int i = kLen - 1; i >= 0; --i) {
      std::uint64_t v = std::uint64_t{d_[i]} * k + carry;
      d_[i] = static_cast<std::uint8_t>(v % 10);
      carry = v / 10;
    }
    if (carry != 0) huge_ = true;
  }

  void add(const Fixed& o) {
    unsigned carry = 0;
    for (int i = kLen - 1; i >= 0; --i) {
      unsigned v = d_[i] + o.d_[i] + carry;
      d_[i] = static_cast<std::uint8_t>(v % 10);
      carry = v / 10;
    }
    if (carry != 0 || o.huge_) huge_ = true;
  }

  bool isZero() const {
    if (huge_) return false;
    for (std::uint8_t x : d_) {
      if (x != 0) return false;
    }
    return true;
  }

  // The integer part, or nullopt when it does not fit kIntDigits digits.
  std::optional<std::uint64_t> integerPart() const {
    if (huge_) return std::nullopt;
    std::uint64_t v = 0;
    for (int i = 0; i < kIntDigits; ++i) v = v * 10 + d_[i];
    return v;
  }

 private:
  std::array<std::uint8_t, kLen> d_{};
  bool huge_ = false;
};

struct Number {
  bool negative = false;
  Fixed magnitude;
};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Reads a number from the start of `s` with the grammar of "%lf" restricted
// to decimal digits; nullopt when no number starts there.
std::optional<Number> readNumber(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  Number n;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    n.negative = s[i] == u'-';
    ++i;
  }
  std::u16string digits;
  long fracDigits = 0;
  while (i < s.size() && isDigit(s[i])) digits.push_back(s[i++]);
  if (i < s.size() && s[i] == u'.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) {
      digits.push_back(s[i++]);
      ++fracDigits;
    }
  }
  if (digits.empty()) return std::nullopt;

  long exponent = 0;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) {
      expNegative = s[j] == u'-';
      ++j;
    }
    if (j < s.size() && isDigit(s[j])) {
      // Capped well beyond any exponent that keeps a digit inside Fixed.
      while (j < s.size() && isDigit(s[j])) {
        exponent = std::min(exponent * 10 + (s[j] - u'0'), 100000L);
        ++j;
      }
      if (expNegative) exponent = -exponent;
    }
  }

  long power = exponent - fracDigits + static_cast<long>(digits.size()) - 1;
  for (char16_t c : digits) n.magnitude.place(c - u'0', power--);
  return n;
}

bool belowSixty(const Fixed& f) {
  std::optional<std::uint64_t> v = f.integerPart();
  return v && *v < 60;
}

}  // namespace

std::int32_t parseTimeValue(std::u16string_view content) {
  const std::size_t lastColon = content.rfind(u':');
  if (lastColon == std::u16string_view::npos) return kInvalidTimeMs;
  const std::size_t prevColon =
      lastColon == 0 ? std::u16string_view::npos : content.rfind(u':', lastColon - 1);
  const bool hasHours = prevColon != std::u16string_view::npos;
  if (hasHours && prevColon > 0 &&
      content.rfind(u':', prevColon - 1) != std::u16string_view::npos) {
    return kInvalidTimeMs;
  }

  std::optional<Number> seconds = readNumber(content.substr(lastColon + 1));
  std::optional<Number> minutes = readNumber(content.substr(hasHours ? prevColon + 1 : 0));
  if (!seconds || !minutes) return kInvalidTimeMs;
  Number hours;  // zero when absent or when no number stands there
  if (hasHours) {
    if (std::optional<Number> h = readNumber(content)) hours = *h;
  }

  for (const Number* n : {&*seconds, &*minutes, &hours}) {
    if (n->negative && !n->magnitude.isZero()) return kInvalidTimeMs;
  }
  if (!belowSixty(seconds->magnitude) || !belowSixty(minutes->magnitude)) return kInvalidTimeMs;

  Fixed total = seconds->magnitude;
  total.multiply(1000);
  minutes->magnitude.multiply(60000);
  hours.magnitude.multiply(3600000);
  total.add(minutes->magnitude);
  total.add(hours.magnitude);
  std::optional<std::uint64_t> ms = total.integerPart();
  if (!ms || *ms > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return kInvalidTimeMs;
  }
  return static_cast<std::int32_t>(*ms);
}

}  // namespace core
