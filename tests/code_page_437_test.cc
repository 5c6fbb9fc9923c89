#include "textio/code_page_437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace darvelo {
namespace {

// The ASCII half as it is, and samples of the upper half from each of its parts:
// letters, currency, the German letters of the program's own texts, box drawing,
// Greek, mathematics, the no-break space.
TEST(CodePage437, UpperHalfAsUnicode) {
  const struct {
    unsigned char byte;
    std::string_view utf8;
  } cases[] = {
      {0x00, std::string_view("\0", 1)}, {0x09, "\t"}, {0x41, "A"}, {0x7F, "\x7F"},
      {0x80, "Ç"}, {0x81, "ü"}, {0x84, "ä"}, {0x8E, "Ä"}, {0x94, "ö"}, {0x99, "Ö"},
      {0x9A, "Ü"}, {0x9B, "¢"}, {0x9E, "₧"}, {0x9F, "ƒ"}, {0xA9, "⌐"}, {0xB0, "░"},
      {0xC5, "┼"}, {0xDB, "█"}, {0xE0, "α"}, {0xE1, "ß"}, {0xE6, "µ"}, {0xEC, "∞"},
      {0xF9, "∙"}, {0xFA, "·"}, {0xFB, "√"}, {0xFC, "ⁿ"}, {0xFD, "²"}, {0xFE, "■"},
      {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8OfCodePage437(c.byte), c.utf8) << int{c.byte};
  EXPECT_EQ(codePage437ToUtf8("Index au\xE1" "erhalb, dr\x81" "cken"), "Index außerhalb, drücken");
}

// Every upper-half byte has its own character, and each reads back as valid UTF-8.
TEST(CodePage437, EveryByteIsOneDistinctCharacter) {
  std::set<std::string_view> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view utf8 = utf8OfCodePage437(static_cast<unsigned char>(byte));
    EXPECT_TRUE(isValidUtf8(utf8)) << byte;
    EXPECT_EQ(utf8.size() == 1, byte < 128) << byte;
    seen.insert(utf8);
  }
  EXPECT_EQ(seen.size(), 256u);
}

TEST(Utf8, WellFormedOnly) {
  const struct {
    std::string_view bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"Name", true},
      {"Stra\xC3\x9F" "e", true},
      {"\xE2\x82\xAC", true},          // U+20AC
      {"\xF0\x9F\x98\x80", true},      // U+1F600
      {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
      {"\xEF\xBB\xBF" "a", true},      // the byte order mark is a character
      {"\xE1", false},                 // code page 437 "ß"
      {"\x84pfel", false},             // a lone continuation byte
      {"\xC3", false},                 // cut short
      {"\xC3(", false},
      {"\xC0\x80", false},             // overlong
      {"\xC1\xBF", false},
      {"\xE0\x9F\xBF", false},
      {"\xF0\x8F\xBF\xBF", false},
      {"\xED\xA0\x80", false},         // a surrogate
      {"\xF4\x90\x80\x80", false},     // beyond U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xE2\x82", false},
      {"\xE2\x28\xAC", false},
      {"\xFF", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << ::testing::PrintToString(std::string(c.bytes));
  }
}

}  // namespace
}  // namespace darvelo
