// How numbers become text: the number text with its sign blank and at most seven
// significant digits, and the right-aligned "#" fields of the statistics and list lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace darvelo {

// Return the sign ("-" or a blank) and the shortest plain or exponent form of `value`
// rounded to seven significant digits: 5 gives " 5", 12345678 " 1.234568E+07".
std::string numberText(double value);

// A "#" field: `places` digits right-aligned, then the text that follows the field.
struct FieldPattern {
  int places;
  std::string_view after;
};
inline constexpr FieldPattern countField{5, ""};      // "#####"
inline constexpr FieldPattern positionField{4, " "};  // "#### "

// Return `value` right-aligned in the field; a value wider than the field is "%"
// followed by all its digits.
std::string formatField(std::uint64_t value, FieldPattern pattern);

}  // namespace darvelo
