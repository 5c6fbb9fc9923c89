#include "rules/code_page_437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace darvelo {
namespace {

using namespace std::string_view_literals;

// The ASCII half as it is, and samples of the upper half from each of its parts:
// letters, currency, the German letters of the program's own texts, box drawing,
// Greek, mathematics, the no-break space.
TEST(CodePage437, UpperHalfAsUnicode) {
  const struct {
    unsigned char byte;
    std::string_view utf8;
  } cases[] = {
      {0x00, std::string_view("\0", 1)},
      {0x09, "\t"},
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "Ç"},
      {0x81, "ü"},
      {0x84, "ä"},
      {0x8E, "Ä"},
      {0x94, "ö"},
      {0x99, "Ö"},
      {0x9A, "Ü"},
      {0x9B, "¢"},
      {0x9E, "₧"},
      {0x9F, "ƒ"},
      {0xA9, "⌐"},
      {0xB0, "░"},
      {0xC5, "┼"},
      {0xDB, "█"},
      {0xE0, "α"},
      {0xE1, "ß"},
      {0xE6, "µ"},
      {0xEC, "∞"},
      {0xF9, "∙"},
      {0xFA, "·"},
      {0xFB, "√"},
      {0xFC, "ⁿ"},
      {0xFD, "²"},
      {0xFE, "■"},
      {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8OfCodePage437(c.byte), c.utf8) << int{c.byte};
  EXPECT_EQ(utf8FromCodePage437("Index au\xE1"
                                "erhalb, dr\x81"
                                "cken"),
            "Index außerhalb, drücken");
}

TEST(Utf8, IsValidUtf8TakesOnlyWellFormedSequences) {
  const struct {
    std::string_view text;
    bool valid;
  } cases[] = {
      {"", true},
      {"Heads: 3 \r\n\x1b\x7f\0"sv, true},
      {"Stra\xC3\x9F"
       "e",
       true},
      {"\xE2\x82\xAC \xED\x9F\xBF \xEE\x80\x80", true},  // around the surrogates
      {"\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", true},       // up to U+10FFFF
      {"Stra\xE1"
       "e",
       false},  // the code page's sharp s
      {"dr\x81"
       "cken",
       false},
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
      {"\xEF\xBB\xBF"
       "a",
       true},  // the byte order mark is a character
      {"\xE2\x28\xAC", false},
      {"\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.text), c.valid) << "'" << c.text << "'";
}

TEST(CodePage437, KeepsTheLowHalfAndGivesEachHighByteItsOwnCharacter) {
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
              0xC2A0)
        << "byte " << value;
    seen.insert(shown);
  }
  EXPECT_EQ(seen.size(), 128u);
  const struct {
    std::string_view bytes, shown;
  } cases[] = {
      {"dr\x81"
       "cken",
       "drücken"},
      {"Stra\xE1"
       "e",
       "Straße"},
      {"\x8E\x99\x9A\x84\x94\x81", "ÄÖÜäöü"},
      {"\x9E\x9F\xE4\xE6", "₧ƒΣµ"},
      {"\xB0\xC5\xDB\xFE", "░┼█■"},
      {"\xFF", "\u00A0"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8FromCodePage437(c.bytes), c.shown) << c.shown;
}

}  // namespace
}  // namespace darvelo
