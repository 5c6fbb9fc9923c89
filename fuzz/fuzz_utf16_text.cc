// The UTF-16 decoder on any bytes, in both byte orders and cut into two pieces at a
// point the input chooses: the UTF-8 is always well formed, the same however it is
// cut, and, for text with no lone surrogate and an even length, encodes back to the
// input.
#include <cstdint>
#include <span>
#include <string>

#include "fuzz_check.h"
#include "text/code_pages.h"
#include "text/utf16_text.h"

namespace darvelo {
namespace {

using fuzzing::check;

std::string decoded(Utf16Order order, std::span<const unsigned char> bytes, std::size_t cut) {
  Utf16Decoder decoder(order);
  std::string out;
  decoder.decode(bytes.first(cut), out);
  decoder.decode(bytes.subspan(cut), out);
  decoder.finish(out);
  return out;
}

// Return the UTF-16 of well-formed UTF-8 in `order`.
std::string encoded(Utf16Order order, const std::string& utf8) {
  std::string out;
  const auto unit = [&](char32_t value) {
    const auto high = static_cast<char>(value >> 8), low = static_cast<char>(value & 0xFF);
    out += order == Utf16Order::littleEndian ? std::string{low, high} : std::string{high, low};
  };
  for (std::size_t k = 0; k < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[k]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t j = 1; j < length; ++j) {
      point = point << 6 | (static_cast<unsigned char>(utf8[k + j]) & 0x3F);
    }
    k += length;
    if (point < 0x10000) {
      unit(point);
    } else {
      unit(0xD800 + ((point - 0x10000) >> 10));
      unit(0xDC00 + ((point - 0x10000) & 0x3FF));
    }
  }
  return out;
}

}  // namespace
}  // namespace darvelo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace darvelo;
  if (size == 0) return 0;
  const std::span<const unsigned char> bytes(data + 1, size - 1);
  const std::size_t cut = data[0] % size;
  for (const Utf16Order order : {Utf16Order::littleEndian, Utf16Order::bigEndian}) {
    const std::string whole = decoded(order, bytes, 0);
    check(isValidUtf8(whole));
    check(decoded(order, bytes, cut) == whole);
    if (bytes.size() % 2 == 0 && whole.find("\xEF\xBF\xBD") == std::string::npos) {
      const std::string back = encoded(order, whole);
      check(back == std::string(bytes.begin(), bytes.end()));
    }
  }
  return 0;
}
