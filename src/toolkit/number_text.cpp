/*
 * Formats, reads and rounds numbers, and cuts UTF-8 text by character. ReadNumberLeniently skips
 * leading blanks, lets NumberPrefixLength find how much reads as a number and converts just that,
 * so trailing text is ignored. FirstCharacters and CharactersFrom both cut at OffsetOfCharacter,
 * so for one index their results join up to the whole text.
 */
#include "toolkit/number_text.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace korvix {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Byte offset of the character `index` characters into `text`, or its size.
std::size_t OffsetOfCharacter(std::string_view text, std::size_t index) {
  std::size_t offset = 0;
  for (std::size_t seen = 0; offset < text.size(); ++offset) {
    // UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character, so a cut
    // in valid text never splits one.
    const bool starts_character = (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
    if (starts_character && seen++ == index) return offset;
  }
  return text.size();
}

// Length of the longest prefix that reads as a decimal number.
std::size_t NumberPrefixLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  // An exponent counts only with a digit after it: "12e+" falls back to this point, length 2.
  std::size_t mantissa_end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i < text.size() && IsDigit(text[i])) {
      while (i < text.size() && IsDigit(text[i])) ++i;
      return i;
    }
  }
  return mantissa_end;
}

}  // namespace

std::string PadNumber(std::int64_t value, int digits) {
  // The sign comes on top of the width: -5 at 2 digits gives "-05".
  std::string magnitude = std::to_string(value < 0 ? -value : value);
  if (magnitude.size() < static_cast<std::size_t>(digits)) {
    magnitude.insert(0, static_cast<std::size_t>(digits) - magnitude.size(), '0');
  }
  return value < 0 ? "-" + magnitude : magnitude;
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
std::int32_t RoundToInt32(double value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

std::int16_t RoundToInt16(double value) { return static_cast<std::int16_t>(std::nearbyint(value)); }

double ReadNumberLeniently(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return 0.0;
  text.remove_prefix(start);
  const std::size_t length = NumberPrefixLength(text);
  if (length == 0) return 0.0;
  return std::strtod(std::string(text.substr(0, length)).c_str(), nullptr);
}

std::optional<std::int32_t> ToInt32Rounded(double value) {
  const double rounded = std::nearbyint(value);
  // Negating the whole range test makes NaN, which fails both comparisons, come back empty too.
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
        rounded <= std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(rounded);
}

std::string FirstCharacters(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, OffsetOfCharacter(text, count)));
}

std::string CharactersFrom(std::string_view text, std::size_t first) {
  return std::string(text.substr(OffsetOfCharacter(text, first)));
}

}  // namespace korvix
