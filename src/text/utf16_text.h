// UTF-16 text, as a table saved as "Unicode text" holds it, turned into UTF-8 for the
// line rules and the field rules, which read bytes. A lone surrogate and an odd last
// byte read as U+FFFD, so the result is always well-formed UTF-8 and nothing stops
// the reading.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace darvelo {

enum class Utf16Order : std::uint8_t { littleEndian, bigEndian };

// Return the byte order that the byte order mark at the start of `start` names (FF FE
// little-endian, FE FF big-endian), nullopt when it does not start with one.
std::optional<Utf16Order> utf16MarkOrder(std::span<const unsigned char> start);
// Return the byte order of a text without a mark, from its first two bytes: big-endian
// when the first is NUL and the second is not (an ASCII character so written), else
// little-endian, the order of Windows.
Utf16Order utf16OrderWithoutMark(std::span<const unsigned char> start);

// Turns UTF-16 of one byte order into UTF-8 piece by piece: a code unit or a surrogate
// pair cut between two pieces is joined. The byte order mark, a character like any
// other, becomes the UTF-8 mark (EF BB BF).
class Utf16Decoder {
 public:
  explicit Utf16Decoder(Utf16Order order) : order_(order) {}
  // Appends to `out` the UTF-8 of `bytes`, which follow the pieces given before.
  void decode(std::span<const unsigned char> bytes, std::string& out);
  // Appends U+FFFD for a lone high surrogate at the end, and one for a cut code unit.
  void finish(std::string& out);

 private:
  // Writes what `unit` completes at `at`, which it moves past them.
  void takeUnit(char32_t unit, char*& at);

  Utf16Order order_;
  std::optional<unsigned char> pendingByte_;  // the first byte of a cut code unit
  char32_t highSurrogate_ = 0;                // 0: none waits for its low half
};

}  // namespace darvelo
