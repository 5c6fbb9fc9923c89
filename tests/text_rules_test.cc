/*
 * Checks the text helpers byte by byte: ASCII case change, trimming of spaces, ordering and
 * joining under a length limit. The tests run over all 256 byte values or over small tables of
 * inputs and expected results. Joining is tried both as a returned text and into an existing one,
 * with codeRaisedBy turning the outcome into a number to compare.
 */
#include "text/text_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace darvelo {
namespace {

using namespace std::string_view_literals;
using test::codeRaisedBy;
using test::nothingRaised;

// Every byte value: only "A" to "Z" (and "a" to "z" the other way) change; the
// code page's accented letters above 127 keep their case.
TEST(TextRules, CaseChangesTouchOnlyAsciiLetters) {
  for (int value = 0; value < 256; ++value) {
    const std::string byte(1, static_cast<char>(value));
    // The ranges are tested on the int, so bytes above 127 can't turn negative where char is
    // signed; 'A' is 65 and gives 97, 'a'.
    const int lower = value >= 'A' && value <= 'Z' ? value + 32 : value;
    const int upper = value >= 'a' && value <= 'z' ? value - 32 : value;
    EXPECT_EQ(lowerCased(byte), std::string(1, static_cast<char>(lower))) << "byte " << value;
    EXPECT_EQ(upperCased(byte), std::string(1, static_cast<char>(upper))) << "byte " << value;
  }
  // A hex escape takes in every hex digit after it, so \x9A must end its literal before BER.
  EXPECT_EQ(lowerCased("\x8E"
                       "rger \x99L \x9A"
                       "BER"),
            "\x8E"
            "rger \x99l \x9A"
            "ber");
  // The sv suffix keeps the length of 3; a plain literal would end at the zero byte and leave the
  // Z unchecked.
  EXPECT_EQ(lowerCased("A\0Z"sv), "a\0z"sv);
}

TEST(TextRules, TrimSpacesRemovesOnlyOuterByte32) {
  const struct {
    std::string_view text, trimmed;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"a", "a"},
      {"  a b  ", "a b"},
      {"\ta\t", "\ta\t"},
      {" \r\n ", "\r\n"},
      {"\0 a \0"sv, "\0 a \0"sv},
      {" \xFF"
       "a\xFF ",
       "\xFF"
       "a\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(trimSpaces(c.text), c.trimmed) << "'" << c.text << "'";
}

TEST(TextRules, CompareTextGoesByUnsignedBytesWithThePrefixFirst) {
  const struct {
    std::string_view a, b;
    int sign;
  } cases[] = {
      {"", "", 0},          {"", "a", -1},        {"", "\0"sv, -1},        {"abc", "abc", 0},
      {"abc", "abd", -1},   {"B", "a", -1},       {"Z", "z", -1},          {"z", "\x80", -1},
      {"\x7F", "\xFF", -1}, {"\x84", "\x8E", -1}, {"apfel", "apfel1", -1}, {"a", "a\0"sv, -1},
      {"b", "abc", 1},
  };
  for (const auto& c : cases) {
    const int forward = compareText(c.a, c.b);
    const int backward = compareText(c.b, c.a);
    // Only the sign counts: a result of 7 becomes 1 - 0 = 1, and -7 becomes 0 - 1 = -1.
    EXPECT_EQ((forward > 0) - (forward < 0), c.sign) << "'" << c.a << "' vs '" << c.b << "'";
    EXPECT_EQ((backward > 0) - (backward < 0), -c.sign) << "'" << c.b << "' vs '" << c.a << "'";
  }
}

// The limit holds for the sum, not for each part: 16383 + 1 + 16383 = 32767 still fits, while
// 10000 + 10000 + 12768 = 32768 raises 5.
TEST(TextRules, JoinTextStopsAtTheTextLimit) {
  const struct {
    std::size_t first, second, third;
    int code;
  } cases[] = {
      {0, 0, 0, nothingRaised},
      {32767, 0, 0, nothingRaised},
      {0, 0, 32767, nothingRaised},
      {32766, 1, 0, nothingRaised},
      {16383, 1, 16383, nothingRaised},
      {32768, 0, 0, 5},
      {32767, 0, 1, 5},
      {16384, 16384, 0, 5},
      {10000, 10000, 12768, 5},
  };
  for (const auto& c : cases) {
    // A different letter for each part makes a wrong order show up in the comparison.
    const std::string first(c.first, 'a'), second(c.second, 'b'), third(c.third, 'c');
    std::string joined;
    EXPECT_EQ(codeRaisedBy([&] {
                joined = joinText({first, second, third});
              }),
              c.code)
        << c.first << " + " << c.second << " + " << c.third;
    if (c.code == nothingRaised) {
      EXPECT_EQ(joined, first + second + third);
    }
    // Joined into a text that held an earlier one: replaced, or left as it was.
    std::string reused = "an earlier finding";
    EXPECT_EQ(codeRaisedBy([&] { joinTextInto(reused, {first, second, third}); }), c.code);
    EXPECT_EQ(reused, c.code == nothingRaised ? first + second + third : "an earlier finding");
  }
}

}  // namespace
}  // namespace darvelo
