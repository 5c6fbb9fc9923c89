#include "text/code_pages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <optional>
#include <set>
#include <string>

namespace darvelo {
namespace {

using namespace std::string_view_literals;

constexpr std::array singleBytePages{CodePage::cp437,  CodePage::cp850,  CodePage::cp1252,
                                     CodePage::cp1250, CodePage::cp1251, CodePage::latin1,
                                     CodePage::latin9, CodePage::mac};

std::string in437(std::string_view bytes) { return utf8FromCodePage(CodePage::cp437, bytes); }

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
  for (const auto& c : cases) {
    EXPECT_EQ(in437(std::string(1, static_cast<char>(c.byte))), c.utf8) << int{c.byte};
  }
  EXPECT_EQ(in437("Index au\xE1"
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

// Every page keeps the low half and gives each upper byte a character of its own, so
// the bytes come back from the characters and the page.
TEST(CodePages, KeepTheLowHalfAndGiveEachUpperByteItsOwnCharacter) {
  for (const CodePage page : singleBytePages) {
    std::set<std::string> seen;
    for (int value = 0; value < 256; ++value) {
      const std::string byte(1, static_cast<char>(value));
      const std::string shown = utf8FromCodePage(page, byte);
      EXPECT_TRUE(isValidUtf8(shown)) << codePageName(page) << " byte " << value;
      if (value < 128) {
        EXPECT_EQ(shown, byte) << codePageName(page) << " byte " << value;
      } else {
        EXPECT_GE(shown.size(), 2u) << codePageName(page) << " byte " << value;
        seen.insert(shown);
      }
    }
    EXPECT_EQ(seen.size(), 128u) << codePageName(page);
  }
}

TEST(CodePage437, ReadsUpperBytesAsPrintableCharacters) {
  for (int value = 128; value < 256; ++value) {
    const std::string shown = in437(std::string(1, static_cast<char>(value)));
    // Two bytes from U+00A0 on, three above U+07FF: never a C1 control or a plain byte.
    EXPECT_GE(shown.size(), 2u) << "byte " << value;
    EXPECT_GE(static_cast<unsigned char>(shown[0]) << 8 | static_cast<unsigned char>(shown[1]),
              0xC2A0)
        << "byte " << value;
  }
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
  for (const auto& c : cases) EXPECT_EQ(in437(c.bytes), c.shown) << c.shown;
}

// The C library's converter, as the platform reads a byte in a code page; nullopt when
// it knows no character for the byte.
std::optional<std::string> iconvReading(const char* charset, unsigned char byte) {
  const iconv_t converter = iconv_open("UTF-8", charset);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* inAt = in;
  char* outAt = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  const bool converted = iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != std::size_t(-1);
  iconv_close(converter);
  if (!converted) return std::nullopt;
  return std::string(out, static_cast<std::size_t>(outAt - out));
}

TEST(CodePages, EveryTableReadsAsThePlatformsConverter) {
  const struct {
    CodePage page;
    const char* charset;
  } pages[] = {
      {CodePage::cp437, "IBM437"},       {CodePage::cp850, "IBM850"},
      {CodePage::cp1252, "CP1252"},      {CodePage::cp1250, "CP1250"},
      {CodePage::cp1251, "CP1251"},      {CodePage::latin1, "ISO-8859-1"},
      {CodePage::latin9, "ISO-8859-15"}, {CodePage::mac, "MACINTOSH"},
  };
  for (const auto& [page, charset] : pages) {
    ASSERT_TRUE(iconvReading(charset, 'A')) << "the C library has no converter for " << charset;
    for (int value = 128; value < 256; ++value) {
      const auto byte = static_cast<unsigned char>(value);
      const std::string ours = utf8FromCodePage(page, std::string(1, static_cast<char>(byte)));
      const std::optional<std::string> theirs = iconvReading(charset, byte);
      if (page == CodePage::mac && byte == 0xF0) {
        // The Apple logo has no character of its own: Apple's table puts it at U+F8FF,
        // the C library at another private-use point.
        EXPECT_EQ(ours, "\uF8FF");
      } else if (!theirs) {
        // 1252 and 1250 leave five bytes undefined, 1251 one; Windows reads them as the
        // C1 controls.
        EXPECT_TRUE(page == CodePage::cp1252 || page == CodePage::cp1250 ||
                    page == CodePage::cp1251)
            << charset << " byte " << value;
        EXPECT_EQ(ours, utf8FromCodePage(CodePage::latin1, std::string(1, static_cast<char>(byte))))
            << charset << " byte " << value;
      } else {
        EXPECT_EQ(ours, *theirs) << charset << " byte " << value;
      }
    }
  }
  for (const int value : {129, 141, 143, 144, 157}) {
    const auto undefined = static_cast<unsigned char>(value);
    EXPECT_FALSE(iconvReading("CP1252", undefined)) << int{undefined};
    // U+0080 to U+00BF are C2 and the byte itself in UTF-8.
    const std::string control = {'\xC2', static_cast<char>(undefined)};
    EXPECT_EQ(utf8FromCodePage(CodePage::cp1252, std::string(1, static_cast<char>(undefined))),
              control)
        << int{undefined};
  }
}

// Under utf-8 the well-formed sequences stay; every other byte reads as in 1252.
TEST(CodePages, Utf8ReadsStrayBytesAs1252) {
  const struct {
    std::string_view bytes, shown;
  } cases[] = {
      {"", ""},
      {"Stra\xC3\x9F"
       "e",
       "Straße"},
      {"L\xE4nge", "Länge"},
      {"Stra\xC3\x9F"
       "e;L\xE4nge",
       "Straße;Länge"},
      {"\x80\x81\x9F", "€\u0081Ÿ"},
      {"\xC3", "Ã"},  // cut short at the end
      {"\xC3(", "Ã("},
      {"\xED\xA0\x80", "í\u00A0€"},  // a surrogate is no sequence
      {"\xC0\xAF", "À¯"},            // nor an overlong form
      {"\xF0\x9F\x98\x80\x9F", "😀Ÿ"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8FromCodePage(CodePage::utf8, c.bytes), c.shown);
}

TEST(CodePages, NamesAndAliasesInAnyLetterCase) {
  const struct {
    std::string_view name;
    std::optional<CodePage> page;
  } cases[] = {
      {"437", CodePage::cp437},
      {"cp437", CodePage::cp437},
      {"CP437", CodePage::cp437},
      {"850", CodePage::cp850},
      {"Cp850", CodePage::cp850},
      {"1252", CodePage::cp1252},
      {"cp1252", CodePage::cp1252},
      {"Windows-1252", CodePage::cp1252},
      {"1250", CodePage::cp1250},
      {"CP1250", CodePage::cp1250},
      {"windows-1250", CodePage::cp1250},
      {"1251", CodePage::cp1251},
      {"cp1251", CodePage::cp1251},
      {"WINDOWS-1251", CodePage::cp1251},
      {"latin-1", CodePage::latin1},
      {"LATIN-1", CodePage::latin1},
      {"latin-9", CodePage::latin9},
      {"Latin-9", CodePage::latin9},
      {"mac", CodePage::mac},
      {"MAC", CodePage::mac},
      {"utf-8", CodePage::utf8},
      {"UTF-8", CodePage::utf8},
      {"", std::nullopt},
      {"utf8", std::nullopt},
      {"latin1", std::nullopt},
      {"1253", std::nullopt},
      {"windows1250", std::nullopt},
      {"iso-8859-1", std::nullopt},
      {"macintosh", std::nullopt},
      {" 437", std::nullopt},
      {"437 ", std::nullopt},
      {"cp-437", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(codePageNamed(c.name), c.page) << "'" << c.name << "'";
  const struct {
    CodePage page;
    std::string_view name;
  } names[] = {
      {CodePage::cp437, "437"},      {CodePage::cp850, "850"},   {CodePage::cp1252, "1252"},
      {CodePage::cp1250, "1250"},    {CodePage::cp1251, "1251"}, {CodePage::latin1, "latin-1"},
      {CodePage::latin9, "latin-9"}, {CodePage::mac, "mac"},     {CodePage::utf8, "utf-8"},
  };
  for (const auto& n : names) {
    EXPECT_EQ(codePageName(n.page), n.name);
    EXPECT_EQ(codePageNamed(n.name), n.page) << n.name;
  }
}

}  // namespace
}  // namespace darvelo
