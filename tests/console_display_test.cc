#include "textio/console_display.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace darvelo {
namespace {

using namespace std::string_view_literals;

TEST(ConsoleDisplay, IsValidUtf8TakesOnlyWellFormedSequences) {
  const struct {
    std::string_view text;
    bool valid;
  } cases[] = {
      {"", true},
      {"Heads: 3 \r\n\x1b\x7f\0"sv, true},
      {"Stra\xC3\x9F" "e", true},
      {"\xE2\x82\xAC \xED\x9F\xBF \xEE\x80\x80", true},  // around the surrogates
      {"\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", true},         // up to U+10FFFF
      {"Stra\xE1" "e", false},                           // the code page's sharp s
      {"dr\x81" "cken", false},
      {"\x80", false},
      {"\xC0\x80", false},          // overlong
      {"\xC1\xBF", false},          // overlong
      {"\xE0\x9F\xBF", false},      // overlong
      {"\xF0\x8F\xBF\xBF", false},  // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xC3", false},  // cut short at the end
      {"\xE2\x82", false},
      {"\xC3(", false},
      {"\xE2\x82(", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.text), c.valid) << "'" << c.text << "'";
}

TEST(ConsoleDisplay, CodePage437KeepsTheLowHalfAndGivesEachHighByteItsOwnCharacter) {
  for (int value = 0; value < 128; ++value) {
    const std::string byte(1, static_cast<char>(value));
    EXPECT_EQ(utf8FromCodePage437(byte), byte) << "byte " << value;
  }
  std::set<std::string> seen;
  for (int value = 128; value < 256; ++value) {
    const std::string shown = utf8FromCodePage437(std::string(1, static_cast<char>(value)));
    EXPECT_TRUE(isValidUtf8(shown)) << "byte " << value;
    // Two bytes from U+00A0 on, three above U+07FF: never a C1 control or a plain byte.
    EXPECT_GE(shown.size(), 2u) << "byte " << value;
    EXPECT_GE(static_cast<unsigned char>(shown[0]) << 8 | static_cast<unsigned char>(shown[1]),
              0xC2A0) << "byte " << value;
    seen.insert(shown);
  }
  EXPECT_EQ(seen.size(), 128u);
  const struct {
    std::string_view bytes, shown;
  } cases[] = {
      {"dr\x81" "cken", "drücken"},
      {"Stra\xE1" "e", "Straße"},
      {"\x8E\x99\x9A\x84\x94\x81", "ÄÖÜäöü"},
      {"\x9E\x9F\xE4\xE6", "₧ƒΣµ"},
      {"\xB0\xC5\xDB\xFE", "░┼█■"},
      {"\xFF", "\u00A0"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8FromCodePage437(c.bytes), c.shown) << c.shown;
}

TEST(ConsoleDisplay, EachLineIsDecidedOnItsOwn) {
  const struct {
    std::string_view lines, shown;
  } cases[] = {
      {"", ""},
      {"Heads: 2 \r\n", "Heads: 2 \r\n"},
      {"Stra\xC3\x9F" "e\r\n", "Straße\r\n"},
      {"Stra\xE1" "e\r\n", "Straße\r\n"},
      // A UTF-8 line, a code page line, and the prompt without its line end.
      {"a\xC3\xBC\r\nb\x81\r\ndr\x81" "cken", "aü\r\nbü\r\ndrücken"},
      // One stray byte makes the whole line code page text, its UTF-8 pair included.
      {"\xC3\xBC \x81\r\n", "├╝ ü\r\n"},
      // A CR alone does not end a line; only the LF does.
      {"\xC3\xBC\r\x81\n\xC3\xBC", "├╝\rü\nü"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8Display(c.lines), c.shown) << c.shown;
}

}  // namespace
}  // namespace darvelo
