// Per-column counters of one byte each, raised for many columns at once by a bit mask
// of the filled fields (AVX2), and emptied into the 64-bit counts before they can
// overflow.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace darvelo {

// Byte i is 0xFF when bit i of `bits` is set: each byte takes the byte of `bits` that
// holds its bit, then tests that bit.
[[gnu::target("avx2")]] __m256i spreadBits(std::uint32_t bits) {
  const __m256i byteOfBit = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                             2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bitInByte = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201));
  const __m256i spread = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), byteOfBit);
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bitInByte), bitInByte);
}

// A tally of one byte per column is raised once a row at most: emptied into the
// counts every 255 rows, it cannot overflow.
constexpr unsigned rowsPerTally = 255;

// Per-column counters of one byte for the columns 1 to 64, raised by a bit mask at
// once: bit j counts for column j % `period` + 1, `period` being the table's width, or
// 64 for wider tables. The mask is a row's (bit j for column j + 1), or a stretch of
// whole rows of `period` fields each, laid one after another.
class ColumnTallies {
 public:
  // `highHalf`: masks may have bits from 32 up.
  [[gnu::target("avx2")]] ColumnTallies(std::size_t period, bool highHalf)
      : low_(_mm256_setzero_si256()),
        high_(_mm256_setzero_si256()),
        period_(period),
        highHalf_(highHalf) {}
  [[gnu::target("avx2")]] void add(std::uint64_t columnBits, std::span<std::uint64_t> counts) {
    low_ = _mm256_sub_epi8(low_, spreadBits(static_cast<std::uint32_t>(columnBits)));
    if (highHalf_) {
      high_ = _mm256_sub_epi8(high_, spreadBits(static_cast<std::uint32_t>(columnBits >> 32)));
    }
    if (++rows_ == rowsPerTally) emptyInto(counts);
  }
  [[gnu::target("avx2"), gnu::noinline]] void emptyInto(std::span<std::uint64_t> counts) {
    alignas(32) unsigned char tallies[64];
    _mm256_store_si256(reinterpret_cast<__m256i*>(tallies), low_);
    _mm256_store_si256(reinterpret_cast<__m256i*>(tallies + 32), high_);
    const std::size_t columns = std::min<std::size_t>(64, counts.size() - 2);
    for (std::size_t j = 0, column = 0; j < 64; ++j) {
      if (column < columns) counts[column + 1] += tallies[j];
      column = column + 1 == period_ ? 0 : column + 1;
    }
    low_ = high_ = _mm256_setzero_si256();
    rows_ = 0;
  }

 private:
  __m256i low_;
  __m256i high_;
  std::size_t period_;
  bool highHalf_;
  unsigned rows_ = 0;
};

// Per-column counters of one byte for every column of the rows wider than 64 fields,
// raised 64 columns at a time: group g holds the columns 64 g + 1 to 64 g + 64.
class WideTallies {
 public:
  // `tallies`: zeros, 64 for each group of the table's columns.
  WideTallies(std::span<unsigned char> tallies, std::size_t columns)
      : tallies_(tallies), columns_(columns) {}
  // REQUIRES: the bits of `columnBits` past the last column are clear.
  [[gnu::target("avx2")]] void add(std::size_t group, std::uint64_t columnBits) {
    auto* const at = reinterpret_cast<__m256i*>(tallies_.data() + 64 * group);
    const auto low = static_cast<std::uint32_t>(columnBits);
    const auto high = static_cast<std::uint32_t>(columnBits >> 32);
    _mm256_storeu_si256(at, _mm256_sub_epi8(_mm256_loadu_si256(at), spreadBits(low)));
    _mm256_storeu_si256(at + 1, _mm256_sub_epi8(_mm256_loadu_si256(at + 1), spreadBits(high)));
  }
  void endRow(std::span<std::uint64_t> counts) {
    if (++rows_ == rowsPerTally) emptyInto(counts);
  }
  void emptyInto(std::span<std::uint64_t> counts) {
    if (rows_ == 0) return;
    for (std::size_t j = 0; j < columns_; ++j) counts[j + 1] += tallies_[j];
    std::fill(tallies_.begin(), tallies_.end(), 0);
    rows_ = 0;
  }

 private:
  std::span<unsigned char> tallies_;
  std::size_t columns_;
  unsigned rows_ = 0;
};

}  // namespace darvelo
#endif
