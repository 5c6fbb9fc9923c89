#include "text/utf16_text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <span>
#include <string>
#include <vector>

namespace darvelo {
namespace {

using namespace std::string_view_literals;

std::span<const unsigned char> bytesOf(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Return the UTF-8 of `utf16` given to the decoder in pieces cut at `cuts`.
std::string decodedInPieces(Utf16Order order, std::string_view utf16,
                            const std::vector<std::size_t>& cuts = {}) {
  Utf16Decoder decoder(order);
  std::string out;
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    decoder.decode(bytesOf(utf16.substr(from, cut - from)), out);
    from = cut;
  }
  decoder.decode(bytesOf(utf16.substr(from)), out);
  decoder.finish(out);
  return out;
}

// The system's converter, for well-formed text.
std::string iconvUtf8(std::string_view utf16, const char* from) {
  iconv_t converter = iconv_open("UTF-8", from);
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  std::string in(utf16), out(utf16.size() * 2 + 4, '\0');
  char* inAt = in.data();
  char* outAt = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  EXPECT_NE(iconv(converter, &inAt, &inLeft, &outAt, &outLeft), static_cast<std::size_t>(-1));
  iconv_close(converter);
  out.resize(out.size() - outLeft);
  return out;
}

TEST(Utf16Text, TheMarkAndTheOrderWithoutOne) {
  using enum Utf16Order;
  EXPECT_EQ(utf16MarkOrder(bytesOf("\xFF\xFE"
                                   "a")),
            littleEndian);
  EXPECT_EQ(utf16MarkOrder(bytesOf("\xFE\xFF")), bigEndian);
  for (std::string_view start : {""sv, "\xFF"sv, "\xEF\xBB\xBF"sv, "a\0"sv, "\xFE\xFE"sv}) {
    EXPECT_EQ(utf16MarkOrder(bytesOf(start)), std::nullopt) << start;
  }
  EXPECT_EQ(utf16OrderWithoutMark(bytesOf("\0a"sv)), bigEndian);
  for (std::string_view start : {"a\0"sv, "\0\0"sv, "\0"sv, ""sv, "\x01\x01"sv}) {
    EXPECT_EQ(utf16OrderWithoutMark(bytesOf(start)), littleEndian);
  }
}

// Lone surrogates and a cut last code unit each read as U+FFFD; the rest is kept.
TEST(Utf16Text, IllFormedTextReadsAsTheReplacementCharacter) {
  const struct {
    std::string_view littleEndian;
    std::string_view utf8;
  } cases[] = {
      {"a\0"sv, "a"},
      {"\xFF\xFE"
       "a\0"sv,
       "\xEF\xBB\xBF"
       "a"},
      {"a\0b"sv, "a\uFFFD"},     // an odd byte count
      {"\x00\xD8"sv, "\uFFFD"},  // a high surrogate at the end
      {"\x00\xD8"
       "a\0"sv,
       "\uFFFDa"},                                         // a high one before no low one
      {"\x00\xD8\x00\xD8\x00\xDC"sv, "\uFFFD\U00010000"},  // two highs, then a low
      {"\x00\xDC"
       "a\0"sv,
       "\uFFFDa"},  // a low one alone
      {"\x00\xD8"
       "b"sv,
       "\uFFFD\uFFFD"},                      // a high one, then a cut unit
      {"\x3D\xD8\x00\xDE"sv, "\U0001F600"},  // a pair
      {"\0\0;\0\r\0\n\0"sv, "\0;\r\n"sv},    // control characters stay
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodedInPieces(Utf16Order::littleEndian, c.littleEndian), c.utf8)
        << testing::PrintToString(c.littleEndian);
    std::string bigEndian(c.littleEndian);
    for (std::size_t k = 0; k + 1 < bigEndian.size(); k += 2)
      std::swap(bigEndian[k], bigEndian[k + 1]);
    EXPECT_EQ(decodedInPieces(Utf16Order::bigEndian, bigEndian), c.utf8)
        << testing::PrintToString(bigEndian);
  }
}

// Well-formed text of every plane, in pieces cut anywhere (inside a code unit and
// between the halves of a pair too): what the system's converter makes of it whole.
TEST(Utf16Text, PiecesCutAnywhereReadAsTheWholeText) {
  std::mt19937 random(28);
  std::uniform_int_distribution<int> plane(0, 3);
  for (int round = 0; round < 200; ++round) {
    std::u16string units;
    for (int k = 0; k < 40; ++k) {
      const int kind = plane(random);
      if (kind == 0) {
        units += static_cast<char16_t>(random() % 0x80);
      } else if (kind == 1) {
        units += static_cast<char16_t>(0x80 + random() % (0xD800 - 0x80));
      } else if (kind == 2) {
        units += static_cast<char16_t>(0xE000 + random() % 0x2000);
      } else {
        const char32_t point = 0x10000 + random() % 0x100000;
        units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
      }
    }
    std::string little, big;
    for (const char16_t unit : units) {
      little += static_cast<char>(unit & 0xFF);
      little += static_cast<char>(unit >> 8);
      big += static_cast<char>(unit >> 8);
      big += static_cast<char>(unit & 0xFF);
    }
    std::vector<std::size_t> cuts;
    for (std::size_t at = random() % 7; at < little.size(); at += 1 + random() % 9) {
      cuts.push_back(at);
    }
    EXPECT_EQ(decodedInPieces(Utf16Order::littleEndian, little, cuts),
              iconvUtf8(little, "UTF-16LE"));
    EXPECT_EQ(decodedInPieces(Utf16Order::bigEndian, big, cuts), iconvUtf8(big, "UTF-16BE"));
  }
}

}  // namespace
}  // namespace darvelo
