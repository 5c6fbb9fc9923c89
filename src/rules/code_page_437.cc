/*
 * Converts bytes through a table of ready UTF-8 sequences, worked out at compile time from the
 * character list below, so reading a byte is one lookup. The text conversion joins these lookups.
 * The validity test stands apart: it uses no table and walks the bytes sequence by sequence.
 */
#include "rules/code_page_437.h"

#include <array>
#include <cstdint>

namespace darvelo {
namespace {

// Indexed by byte minus 128; each row's remark gives its first byte in hex. Byte 9B is the fourth
// entry of row 98, U+00A2. All entries lie below U+10000, which is why three bytes are enough for
// each.
constexpr std::array<char16_t, 128> upperHalf = {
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

// The UTF-8 of every byte, at most three bytes each, with its length.
struct Encoded {
  std::array<char, 3> bytes{};
  std::uint8_t length = 0;
};

// U+00E9 takes the middle branch: E9 >> 6 is 3, giving C3, and E9 & 3F is 29, giving A9. U+2588
// takes the last one and gives E2 96 88.
constexpr Encoded encode(char32_t point) {
  Encoded e;
  if (point < 0x80) {
    e.bytes[0] = static_cast<char>(point);
    e.length = 1;
  } else if (point < 0x800) {
    e.bytes[0] = static_cast<char>(0xC0 | (point >> 6));
    e.bytes[1] = static_cast<char>(0x80 | (point & 0x3F));
    e.length = 2;
  } else {
    e.bytes[0] = static_cast<char>(0xE0 | (point >> 12));
    e.bytes[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    e.bytes[2] = static_cast<char>(0x80 | (point & 0x3F));
    e.length = 3;
  }
  return e;
}

constexpr std::array<Encoded, 256> encodedBytes = [] {
  std::array<Encoded, 256> table{};
  for (unsigned b = 0; b < 256; ++b) table[b] = encode(b < 128 ? b : upperHalf[b - 128]);
  return table;
}();

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// The view points into the constant table, so it stays valid for the whole run.
std::string_view utf8OfCodePage437(unsigned char byte) {
  const Encoded& e = encodedBytes[byte];
  return {e.bytes.data(), e.length};
}

std::string utf8FromCodePage437(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (unsigned char byte : bytes) text += utf8OfCodePage437(byte);
  return text;
}

// Accepts empty input.
bool isValidUtf8(std::string_view bytes) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = at + bytes.size();
  while (at < end) {
    const unsigned char lead = *at;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // The second byte's range rules out overlong forms, surrogates and points
    // beyond U+10FFFF.
    std::size_t length = 0;
    // These bounds are narrowed only for the leads E0, ED, F0 and F4. E0 80 80 fails because the
    // second byte must then be at least A0.
    unsigned char low = 0x80, high = 0xBF;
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
      // Lands here for a continuation byte without a lead, for C0 and C1, and for F5 and above.
      return false;
    }
    // The length is compared first, so at[1] is not read past the end when the text stops after a
    // lead byte.
    if (static_cast<std::size_t>(end - at) < length || at[1] < low || at[1] > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (!isContinuation(at[k])) return false;
    }
    at += length;
  }
  return true;
}

}  // namespace darvelo
