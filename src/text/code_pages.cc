/*
 * Turns the bytes of single-byte code pages into UTF-8, recognises well-formed UTF-8, and maps
 * page names to pages and back. Each table lists the characters of bytes 128 to 255, and their
 * UTF-8 is worked out from it at compile time, so a conversion only appends ready bytes. Bytes
 * below 128 are never looked up. One sequence check serves both the validity test and the
 * conversion, so the two agree on what counts as UTF-8. The tables are constant and no function
 * keeps state between calls, so the calls need no order.
 */
#include "text/code_pages.h"

#include <algorithm>
#include <array>
#include <utility>

#include "text/text_rules.h"

namespace darvelo {
namespace {

// The characters of bytes 128 to 255.
using UpperHalf = std::array<char16_t, 128>;

// The index is the byte less 128, and the comment on each row gives its first byte in hex: byte 82
// is entry 2, U+00E9. An entry is one char16_t, so a table can hold no character above U+FFFF.
constexpr UpperHalf cp437Upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Equal to 437 up to byte 9A; they first part at 9B, which is U+00A2 there and U+00F8 here. A
// change to a shared row in one table therefore does not carry over to the other.
constexpr UpperHalf cp850Upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Mac OS Roman as Mac OS 8.5 and later read it: the euro at DB, the Apple logo at F0
// in the private use area.
constexpr UpperHalf macUpper = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x0394, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

// Latin-1 is the first 256 characters of Unicode.
constexpr UpperHalf latin1Upper = [] {
  // Entry k is the character 0x80 + k, at most U+00FF for k = 127, so the cast loses nothing.
  UpperHalf half{};
  for (std::size_t k = 0; k < half.size(); ++k) half[k] = static_cast<char16_t>(0x80 + k);
  return half;
}();

// 1252 is Latin-1 but for bytes 128 to 159. The five it leaves undefined keep their C1
// control characters, as Windows reads them.
constexpr UpperHalf cp1252Upper = [] {
  constexpr std::array<char16_t, 32> first = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
  };
  // The 32 entries overwrite bytes 80 to 9F only: 80 becomes U+20AC, while E9 stays U+00E9 as in
  // Latin-1.
  UpperHalf half = latin1Upper;
  std::copy(first.begin(), first.end(), half.begin());
  return half;
}();

// Latin-9 is Latin-1 but for eight bytes: the euro sign and the letters of French and
// Finnish that Latin-1 lacks.
constexpr UpperHalf latin9Upper = [] {
  UpperHalf half = latin1Upper;
  for (const auto& [byte, point] :
       {std::pair{0xA4, 0x20AC}, std::pair{0xA6, 0x0160}, std::pair{0xA8, 0x0161},
        std::pair{0xB4, 0x017D}, std::pair{0xB8, 0x017E}, std::pair{0xBC, 0x0152},
        std::pair{0xBD, 0x0153}, std::pair{0xBE, 0x0178}}) {
    // The pairs name whole bytes, so the offset comes off here: A4 goes to entry 24 hex, which
    // becomes U+20AC.
    half[byte - 0x80] = static_cast<char16_t>(point);
  }
  return half;
}();

// The UTF-8 of a character below U+10000, at most three bytes, with its length.
struct Encoded {
  // Bytes from `length` on stay zero and are no part of the character, so a reader must copy
  // `length` bytes and not the whole array.
  std::array<char, 3> bytes{};
  std::uint8_t length = 0;
};

// Every byte after the first carries six bits of the point, and the first carries the rest below
// its length mark. There is no test for surrogates, so a table must not hold one, or its text
// would not be valid UTF-8.
constexpr Encoded encode(char16_t point) {
  Encoded e;
  if (point < 0x80) {
    e.bytes[0] = static_cast<char>(point);
    e.length = 1;
  } else if (point < 0x800) {
    // U+00E9 gives C3 A9: 0xE9 >> 6 is 3, and its low six bits are 29 hex.
    e.bytes[0] = static_cast<char>(0xC0 | (point >> 6));
    e.bytes[1] = static_cast<char>(0x80 | (point & 0x3F));
    e.length = 2;
  } else {
    // U+20AC gives E2 82 AC, from the parts 2, 2 and 2C hex.
    e.bytes[0] = static_cast<char>(0xE0 | (point >> 12));
    e.bytes[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    e.bytes[2] = static_cast<char>(0x80 | (point & 0x3F));
    e.length = 3;
  }
  return e;
}

using EncodedHalf = std::array<Encoded, 128>;

// The order is kept, so the same index, byte less 128, finds a character and its UTF-8.
constexpr EncodedHalf encodeHalf(const UpperHalf& half) {
  EncodedHalf encoded{};
  for (std::size_t k = 0; k < half.size(); ++k) encoded[k] = encode(half[k]);
  return encoded;
}

// The characters serve the counting of letters, the encoded form the conversion. Both must come
// from the same half, or the two would read a byte differently. `characters` is a reference, so
// the half has to outlive the table, as the constants above do.
struct PageTable {
  const UpperHalf& characters;
  EncodedHalf encoded;
};

constexpr PageTable cp437Table{cp437Upper, encodeHalf(cp437Upper)};
constexpr PageTable cp850Table{cp850Upper, encodeHalf(cp850Upper)};
constexpr PageTable cp1252Table{cp1252Upper, encodeHalf(cp1252Upper)};
constexpr PageTable latin1Table{latin1Upper, encodeHalf(latin1Upper)};
constexpr PageTable latin9Table{latin9Upper, encodeHalf(latin9Upper)};
constexpr PageTable macTable{macUpper, encodeHalf(macUpper)};

// The table a byte outside a UTF-8 sequence reads by: under utf-8, that of 1252.
const PageTable& tableOf(CodePage page) {
  switch (page) {
    case CodePage::cp437: return cp437Table;
    case CodePage::cp850: return cp850Table;
    case CodePage::latin1: return latin1Table;
    case CodePage::latin9: return latin9Table;
    case CodePage::mac: return macTable;
    case CodePage::cp1252:
    case CodePage::utf8:
    case CodePage::utf16: break;
  }
  return cp1252Table;
}

// Bytes below 128 must return before the lookup, since taking 128 from them would give an index
// outside the table. Byte 82 under 437 finds entry 2 and appends C3 A9.
void appendByte(std::string& text, const PageTable& table, unsigned char byte) {
  if (byte < 0x80) {
    text += static_cast<char>(byte);
    return;
  }
  const Encoded& e = table.encoded[byte - 0x80];
  text.append(e.bytes.data(), e.length);
}

// Continuation bytes have 10 as their top two bits: A9 passes, C3 does not.
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Return the length of the well-formed UTF-8 sequence that starts at `at`, or 0 when
// none does. REQUIRES: at < end.
std::size_t sequenceLength(const unsigned char* at, const unsigned char* end) {
  const unsigned char lead = *at;
  if (lead < 0x80) return 1;
  // The second byte's range rules out overlong forms, surrogates and points beyond
  // U+10FFFF.
  std::size_t length = 0;
  // Most leads take any continuation byte second; four narrow the range. E0 80 to E0 9F would
  // spell points below U+0800, which fit in two bytes, and F0 80 to F0 8F points below U+10000. ED
  // A0 and up would be surrogates, and F4 90 and up lies beyond U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 are left out because they could only spell points below U+0080, which take one byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length is tested first, so that at[1] is not read past the end: a line that ends in a lone
  // C3 has one byte left of the two needed and gives 0.
  if (static_cast<std::size_t>(end - at) < length || at[1] < low || at[1] > high) return 0;
  // The second byte is already known to lie within 80 to BF, so the loop starts at the third.
  for (std::size_t k = 2; k < length; ++k) {
    if (!isContinuation(at[k])) return 0;
  }
  return length;
}

// The same bytes score differently by table: 82 is the letter U+00E9 in 437 but the quote mark
// U+201A in 1252, so it counts for 437 alone.
std::size_t latinLetterCount(const PageTable& table, std::string_view bytes) {
  std::size_t count = 0;
  for (const unsigned char byte : bytes) {
    if (byte < 0x80) continue;
    const char16_t point = table.characters[byte - 0x80];
    // The comparison adds 0 or 1. The signs × and ÷ lie inside the range of the letters and have
    // to be taken out by hand.
    count += point >= 0x00C0 && point <= 0x017F && point != 0x00D7 && point != 0x00F7;
  }
  return count;
}

struct PageName {
  std::string_view name;  // lower case, as compared
  CodePage page;
};

// Each page's own name first: the result names the page by it.
constexpr std::array pageNames{
    PageName{"437", CodePage::cp437},           PageName{"850", CodePage::cp850},
    PageName{"1252", CodePage::cp1252},         PageName{"latin-1", CodePage::latin1},
    PageName{"latin-9", CodePage::latin9},      PageName{"mac", CodePage::mac},
    PageName{"utf-8", CodePage::utf8},          PageName{"cp437", CodePage::cp437},
    PageName{"cp850", CodePage::cp850},         PageName{"cp1252", CodePage::cp1252},
    PageName{"windows-1252", CodePage::cp1252}, PageName{"utf-16", CodePage::utf16},
};

}  // namespace

// The whole name must match an entry, so "cp" alone or a name with a blank around it gives
// nullopt.
std::optional<CodePage> codePageNamed(std::string_view name) {
  const std::string lowered = lowerCased(name);
  for (const PageName& entry : pageNames) {
    if (entry.name == lowered) return entry.page;
  }
  return std::nullopt;
}

// The first entry of the page wins, so 1252 comes back as "1252" and not as "windows-1252"; moving
// an alias ahead would change the name in the result. The view is of a string literal and stays
// valid for the whole run.
std::string_view codePageName(CodePage page) {
  return std::find_if(pageNames.begin(), pageNames.end(),
                      [&](const PageName& entry) { return entry.page == page; })
      ->name;
}

CodePage chooseCodePage(std::string_view headerLine) {
  // An empty line and one of ASCII alone are valid UTF-8 and end here.
  if (isValidUtf8(headerLine)) return CodePage::utf8;
  const bool latin =
      latinLetterCount(cp1252Table, headerLine) > latinLetterCount(cp437Table, headerLine);
  // Byte E9 is a letter in 1252 and U+0398 in 437, so a line with it as its one high byte reads as
  // 1252. Equal counts give 437.
  return latin ? CodePage::cp1252 : CodePage::cp437;
}

std::string utf8FromCodePage(CodePage page, std::string_view bytes) {
  const PageTable& table = tableOf(page);
  std::string text;
  // A lower bound only: a byte from 128 on grows to two or three bytes.
  text.reserve(bytes.size());
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = at + bytes.size();
  while (at < end) {
    const bool utf8 = page == CodePage::utf8 || page == CodePage::utf16;
    // Under the single-byte pages the length is always 0, so C3 A9 under latin-1 becomes two
    // characters even though it would be one in UTF-8.
    const std::size_t length = utf8 ? sequenceLength(at, end) : 0;
    if (length == 0) {
      // Only one byte is used up, so the scan tries again at the very next one: E2 41 under utf-8
      // gives U+00E2 and then A, and the A is not lost.
      appendByte(text, table, *at++);
    } else {
      text.append(reinterpret_cast<const char*>(at), length);
      at += length;
    }
  }
  return text;
}

// Empty input is valid. A length other than 0 never reaches past the end, so `at` lands on `end`
// exactly.
bool isValidUtf8(std::string_view bytes) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = at + bytes.size();
  while (at < end) {
    const std::size_t length = sequenceLength(at, end);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace darvelo
