// numberText over every single-precision value and over counts, formatField over
// every count, against a reading of the digit rules done in integer arithmetic.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "text/number_text.h"

namespace darvelo {
namespace {

using fuzzing::check;

// The magnitude as at most seven digits (a whole number) times 10^exponent: rounded
// to 16 significant digits, then to seven by the eighth digit alone.
struct Digits {
  // Between 1 and 9,999,999 with no trailing zeros, so its digit count is the number of
  // significant digits.
  std::uint64_t whole;
  int exponent;
};

// The magnitude must be finite and above zero: zero would never leave the loop that strips zeros.
// For example, 2.5 gives sixteen digits 2500000000000000 and exponent -15, then 2500000 and -6,
// and finally 25 and -1.
Digits digitsOf(double magnitude) {
  char text[64];
  const auto end =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 15).ptr;
  *end = '\0';
  std::uint64_t sixteen = static_cast<std::uint64_t>(text[0] - '0');
  // The fraction digits start at index 2, past the point; the exponent's sign stands at index 18,
  // past the "e".
  for (int k = 2; k < 17; ++k) sixteen = sixteen * 10 + static_cast<std::uint64_t>(text[k] - '0');
  int exponent = std::atoi(text + 18) - 15;
  std::uint64_t seven = sixteen / 1'000'000'000;
  if (sixteen / 100'000'000 % 10 >= 5) ++seven;
  exponent += 9;
  // Rounding 9,999,999 up gives eight digits; one power of ten moves into the exponent.
  if (seven == 10'000'000) {
    seven = 1'000'000;
    ++exponent;
  }
  while (seven % 10 == 0) {
    seven /= 10;
    ++exponent;
  }
  return {seven, exponent};
}

// A blank or minus sign comes first; negative zero gets the blank.
std::string expectedNumberText(double value) {
  std::string text = value < 0 ? "-" : " ";
  if (value == 0) return text + "0";
  const Digits d = digitsOf(std::fabs(value));
  const std::string digits = std::to_string(d.whole);
  const int n = static_cast<int>(digits.size());
  const int e = d.exponent;
  // n + e is the number of digits before the point: 125 with exponent -1 gives "12.5", and 5 with
  // -2 gives ".05". Ten million (1 with 7) has n + e = 8 and becomes "1E+07".
  if (std::abs(e) <= 7 && n + e <= 7) {
    if (n + e <= 0)
      return text + "." + std::string(static_cast<std::size_t>(-(n + e)), '0') + digits;
    if (e >= 0) return text + digits + std::string(static_cast<std::size_t>(e), '0');
    return text + digits.substr(0, static_cast<std::size_t>(n + e)) + "." +
           digits.substr(static_cast<std::size_t>(n + e));
  }
  const int x = e + n - 1;
  std::string power = std::to_string(std::abs(x));
  if (power.size() < 2) power.insert(0, "0");
  text += digits.substr(0, 1);
  if (n > 1) text += "." + digits.substr(1);
  return text + "E" + (x < 0 ? "-" : "+") + power;
}

void checkNumberText(double value) {
  const std::string text = numberText(value);
  check(text == expectedNumberText(value));
  // Whole numbers below ten million keep all their digits.
  if (std::fabs(value) < 1e7 && value == std::floor(value)) {
    check(std::strtod(text.c_str(), nullptr) == value);
  }
}

// With three places, 42 becomes " 42", while 1234 is kept whole behind a "%".
void checkField(std::uint64_t value, FieldPattern pattern) {
  const std::string digits = std::to_string(value);
  const auto places = static_cast<std::size_t>(pattern.places);
  std::string expected =
      digits.size() <= places ? std::string(places - digits.size(), ' ') + digits : "%" + digits;
  check(formatField(value, pattern) == expected + std::string(pattern.after));
}

}  // namespace
}  // namespace darvelo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint64_t bits = 0;
  // Bytes missing from a short input stay zero; those past the eighth are ignored.
  std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
  float single;
  const auto low = static_cast<std::uint32_t>(bits);
  std::memcpy(&single, &low, sizeof single);
  // Infinities and NaNs have no digits for digitsOf to read.
  if (std::isfinite(single)) darvelo::checkNumberText(single);
  darvelo::checkNumberText(static_cast<double>(bits));
  // The shift, 0 to 63, is taken from the value's own low six bits, so small counts are reached
  // too.
  darvelo::checkNumberText(static_cast<double>(bits >> (bits % 64)));
  darvelo::checkField(bits, darvelo::countField);
  darvelo::checkField(bits >> (bits % 64), darvelo::positionField);
  return 0;
}
