/*
 * Decides line by line whether console bytes are already UTF-8 and converts the lines that are
 * not. utf8Display cuts the text at each LF, isValidUtf8 walks a line one sequence at a time, and
 * a single malformed sequence sends the whole line through the code page table.
 */
#include "textio/console_display.h"

#include <array>
#include <cstdint>

namespace darvelo {
namespace {

// The characters of the bytes 128 to 255 of code page 437.
constexpr std::array<char16_t, 128> upperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed sequence that starts `text`, 0 when there is none.
std::size_t sequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return 1;
  // The range of the second byte excludes the overlong forms, the surrogates and
  // everything above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  std::size_t length;
  // C0 and C1 could only start overlong forms and F5 upwards only values past U+10FFFF, so they
  // end in the last branch together with stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 9F BF would be U+07FF, which fits in two bytes, and ED A0 80 would be the surrogate
    // U+D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before text[1] is read, since the lead may be the last byte.
  if (text.size() < length) return 0;
  const auto second = static_cast<unsigned char>(text[1]);
  if (second < low || second > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!isContinuation(static_cast<unsigned char>(text[k]))) return 0;
  }
  return length;
}

// Needs a character from 0x80 up that is no surrogate, which holds for the whole table. 0x00FC
// gives C3 BC, and 0x2502 gives E2 94 82.
void appendUtf8(std::string& out, char16_t character) {
  if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
  } else {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (character & 0x3F));
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  // sequenceLength reads text[0], so it may only see a text that is not empty. An empty text
  // counts as valid.
  while (!text.empty()) {
    const std::size_t length = sequenceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string utf8FromCodePage437(std::string_view text) {
  std::string out;
  // Only a first guess: line-drawing characters take three bytes, and the string then grows.
  out.reserve(text.size() * 2);
  for (const char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      out += byte;
    } else {
      appendUtf8(out, upperHalf[code - 0x80]);
    }
  }
  return out;
}

std::string utf8Display(std::string_view lines) {
  std::string shown;
  shown.reserve(lines.size());
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end == std::string_view::npos ? end : end + 1);
    if (isValidUtf8(line)) {
      shown += line;
    } else {
      // Valid sequences in such a line are converted byte by byte too: C3 BC next to a lone 81
      // shows as two line-drawing characters, while the 81 becomes U+00FC.
      shown += utf8FromCodePage437(line);
    }
    lines.remove_prefix(line.size());
  }
  return shown;
}

}  // namespace darvelo
