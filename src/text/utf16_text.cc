/*
 * Picks the byte order of a UTF-16 text and turns its pieces into UTF-8. decode forms code units
 * from bytes and hands them to takeUnit, save for a shortcut for ASCII; takeUnit pairs surrogates
 * and writes through putUtf8. A cut unit or a waiting high surrogate stays in the decoder between
 * calls, so pieces must come in text order, with finish after the last.
 */
#include "text/utf16_text.h"

namespace darvelo {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes the UTF-8 of `point` at `at`, which it moves past them.
void putUtf8(char32_t point, char*& at) {
  const auto byte = [&](char32_t value) { *at++ = static_cast<char>(value); };
  if (point < 0x80) {
    byte(point);
  } else if (point < 0x800) {
    byte(0xC0 | (point >> 6));
    byte(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    byte(0xE0 | (point >> 12));
    byte(0x80 | ((point >> 6) & 0x3F));
    byte(0x80 | (point & 0x3F));
  } else {
    byte(0xF0 | (point >> 18));
    byte(0x80 | ((point >> 12) & 0x3F));
    byte(0x80 | ((point >> 6) & 0x3F));
    byte(0x80 | (point & 0x3F));
  }
}

}  // namespace

std::optional<Utf16Order> utf16MarkOrder(std::span<const unsigned char> start) {
  if (start.size() < 2) return std::nullopt;
  if (start[0] == 0xFF && start[1] == 0xFE) return Utf16Order::littleEndian;
  if (start[0] == 0xFE && start[1] == 0xFF) return Utf16Order::bigEndian;
  return std::nullopt;
}

Utf16Order utf16OrderWithoutMark(std::span<const unsigned char> start) {
  const bool bigEndian = start.size() >= 2 && start[0] == 0 && start[1] != 0;
  return bigEndian ? Utf16Order::bigEndian : Utf16Order::littleEndian;
}

void Utf16Decoder::takeUnit(char32_t unit, char*& at) {
  if (highSurrogate_ != 0) {
    const char32_t high = highSurrogate_;
    highSurrogate_ = 0;
    if (isLowSurrogate(unit)) {
      // Each half carries ten bits: D83D gives 0x3D << 10 = 0xF400, DE00 gives 0x200, and with
      // 0x10000 the point is U+1F600.
      putUtf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), at);
      return;
    }
    // The waiting high surrogate was lone. `unit` is still handled below, and may be a high
    // surrogate that now waits itself.
    putUtf8(replacementCharacter, at);
  }
  if (isHighSurrogate(unit)) {
    highSurrogate_ = unit;
  } else {
    putUtf8(isLowSurrogate(unit) ? replacementCharacter : unit, at);
  }
}

void Utf16Decoder::decode(std::span<const unsigned char> bytes, std::string& out) {
  const auto unitOf = [&](unsigned char first, unsigned char second) {
    return order_ == Utf16Order::littleEndian ? char32_t{first} | char32_t{second} << 8
                                              : char32_t{first} << 8 | char32_t{second};
  };
  // At most three bytes of UTF-8 for each two of UTF-16, and the pending unit's.
  const std::size_t start = out.size();
  out.resize(start + (bytes.size() + 1) / 2 * 3 + 3);
  char* at = out.data() + start;
  std::size_t k = 0;
  // An empty piece leaves the pending byte waiting for the next one.
  if (pendingByte_ && !bytes.empty()) {
    takeUnit(unitOf(*pendingByte_, bytes[0]), at);
    pendingByte_.reset();
    k = 1;
  }
  const std::size_t lowHalf = order_ == Utf16Order::littleEndian ? 0 : 1;
  for (; k + 1 < bytes.size(); k += 2) {
    // Tables are mostly ASCII: such a unit is its own byte.
    const unsigned char low = bytes[k + lowHalf];
    // A waiting high surrogate bars the shortcut, since its U+FFFD must be written before this
    // character.
    if (bytes[k + 1 - lowHalf] == 0 && low < 0x80 && highSurrogate_ == 0) {
      *at++ = static_cast<char>(low);
    } else {
      takeUnit(unitOf(bytes[k], bytes[k + 1]), at);
    }
  }
  if (k < bytes.size()) pendingByte_ = bytes[k];
  out.resize(static_cast<std::size_t>(at - out.data()));
}

void Utf16Decoder::finish(std::string& out) {
  // Room for the most that can be pending: two U+FFFD of three bytes each.
  char ending[6];
  char* at = ending;
  if (highSurrogate_ != 0) putUtf8(replacementCharacter, at);
  if (pendingByte_) putUtf8(replacementCharacter, at);
  highSurrogate_ = 0;
  pendingByte_.reset();
  out.append(ending, at);
}

}  // namespace darvelo
