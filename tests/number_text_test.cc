/*
 * Checks two ways of writing a number as text, each from a table of values and expected strings.
 * numberText keeps a sign place and rounds to seven significant digits, going over to an exponent
 * when plain digits no longer fit. formatField takes a whole number and a pattern, and loses no
 * digit even when the value outgrows the pattern.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace darvelo {
namespace {

// The run holds its numbers in single precision; the fractions below are the
// single-precision values nearest to the decimals written.
TEST(NumberText, SignThenAtMostSevenSignificantDigits) {
  // 9999999 still fits seven digits, 10000000 does not and turns to 1E+07. 99999995 rounds up
  // through all its nines to 1E+08. Below one, .0000001 needs seven places and stays plain, while
  // 0.00000012 would need eight and becomes 1.2E-07.
  const struct {
    double value;
    std::string_view text;
  } cases[] = {
      {0, " 0"},
      {-0.0, " 0"},
      {5, " 5"},
      {100, " 100"},
      {1234567, " 1234567"},
      {9999999, " 9999999"},
      {10000000, " 1E+07"},
      {12345678, " 1.234568E+07"},
      {16777215, " 1.677722E+07"},
      {16777216, " 1.677722E+07"},
      {99999995, " 1E+08"},
      {1.5f, " 1.5"},
      {1.1f, " 1.1"},
      {123.25f, " 123.25"},
      {0.25f, " .25"},
      {0.1f, " .1"},
      {0.0000001f, " .0000001"},
      {0.00000012f, " 1.2E-07"},
      {0.00000001f, " 1E-08"},
      {-3, "-3"},
      {-0.5f, "-.5"},
      {-12345678, "-1.234568E+07"},
      // Counts held as 64-bit integers follow the same digit rule.
      {20000001, " 2E+07"},
      {123456789012.0, " 1.234568E+11"},
      {static_cast<double>(std::numeric_limits<std::uint64_t>::max()), " 1.844674E+19"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberText, FieldRightAlignsAndShowsEveryDigitOfAWiderValue) {
  // countField has five places, positionField four and a closing blank. A wider value gets a
  // percent mark and all its digits: 99999 fills the count field, 100000 becomes %100000.
  const struct {
    FieldPattern pattern;
    std::uint64_t value;
    std::string_view text;
  } cases[] = {
      {countField, 0, "    0"},
      {countField, 12, "   12"},
      {countField, 12345, "12345"},
      {countField, 99999, "99999"},
      {countField, 100000, "%100000"},
      {countField, 123456, "%123456"},
      {countField, 16777216, "%16777216"},
      {countField, 16777217, "%16777217"},
      {countField, 12345678901, "%12345678901"},
      {countField, std::numeric_limits<std::uint64_t>::max(), "%18446744073709551615"},
      {positionField, 0, "   0 "},
      {positionField, 7, "   7 "},
      {positionField, 9999, "9999 "},
      {positionField, 10000, "%10000 "},
      {positionField, 12345, "%12345 "},
      {positionField, 1234567890, "%1234567890 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatField(c.value, c.pattern), c.text) << c.value << " in " << c.pattern.places;
  }
}

}  // namespace
}  // namespace darvelo
