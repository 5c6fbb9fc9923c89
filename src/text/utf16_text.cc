#include "text/utf16_text.h"

namespace darvelo {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUtf8(char32_t point, std::string& out) {
  const auto byte = [&](char32_t value) { out += static_cast<char>(value); };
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

void Utf16Decoder::takeUnit(char32_t unit, std::string& out) {
  if (highSurrogate_ != 0) {
    const char32_t high = highSurrogate_;
    highSurrogate_ = 0;
    if (isLowSurrogate(unit)) {
      appendUtf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), out);
      return;
    }
    appendUtf8(replacementCharacter, out);
  }
  if (isHighSurrogate(unit)) {
    highSurrogate_ = unit;
  } else {
    appendUtf8(isLowSurrogate(unit) ? replacementCharacter : unit, out);
  }
}

void Utf16Decoder::decode(std::span<const unsigned char> bytes, std::string& out) {
  std::size_t k = 0;
  const auto unitOf = [&](unsigned char first, unsigned char second) {
    return order_ == Utf16Order::littleEndian ? char32_t{first} | char32_t{second} << 8
                                              : char32_t{first} << 8 | char32_t{second};
  };
  if (pendingByte_ && !bytes.empty()) {
    takeUnit(unitOf(*pendingByte_, bytes[0]), out);
    pendingByte_.reset();
    k = 1;
  }
  for (; k + 1 < bytes.size(); k += 2) takeUnit(unitOf(bytes[k], bytes[k + 1]), out);
  if (k < bytes.size()) pendingByte_ = bytes[k];
}

void Utf16Decoder::finish(std::string& out) {
  if (highSurrogate_ != 0) appendUtf8(replacementCharacter, out);
  if (pendingByte_) appendUtf8(replacementCharacter, out);
  highSurrogate_ = 0;
  pendingByte_.reset();
}

}  // namespace darvelo
