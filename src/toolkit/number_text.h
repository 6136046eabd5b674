// Number and text helpers shared by the clock, the tower and start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvix {

// `value` with leading zeros to at least `digits` digits; never cuts.
std::string PadNumber(std::int64_t value, int digits);

// Nearest integer, halves to the even neighbour.
std::int32_t RoundToInt32(double value);
std::int16_t RoundToInt16(double value);

// Leading blanks skipped, then as much of a decimal number as the text holds
// (sign, digits, fraction, exponent); 0 when there are no digits.
double ReadNumberLeniently(std::string_view text);

// The value as a 32-bit signed integer, rounded halves to even; nothing when
// it does not fit.
std::optional<std::int32_t> ToInt32Rounded(double value);

// UTF-8 text by characters (code points), not bytes.
std::string FirstCharacters(std::string_view text, std::size_t count);
std::string CharactersFrom(std::string_view text, std::size_t first);

}  // namespace korvix
