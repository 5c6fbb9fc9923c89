// Per-column counting of the block path: the filled bits of each 64-byte block's
// fields gathered in field order and raised a row at a time into byte tallies, which
// are emptied into the counts every 255 rows. A row in progress leaves no trace until
// it ends, so a caller may drop it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace darvelo {

// The classes of a 64-byte block of clean rows, bit i for byte i: the cuts (separators
// and line ends), the line ends (CRs, and by the row ends the LFs that follow no CR),
// and the cuts that end a field that is not empty.
struct BlockClasses {
  std::uint64_t cuts;
  std::uint64_t lineEnds;
  std::uint64_t filledEnds;
};

#if defined(__x86_64__)

// Byte i is 0xFF when bit i of `bits` is set: each byte takes the byte of `bits` that
// holds its bit, then tests that bit.
[[gnu::target("avx2")]] inline __m256i spreadBits(std::uint32_t bits) {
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

// The rows of tables this narrow are short enough that most blocks end one or more:
// raising a stretch of whole rows at once saves more than the test costs (a table of
// 5 columns took 23 % less time, one of 10 the same, one of 20 columns 7 % more).
constexpr std::size_t fullRowsAtOnceUpTo = 8;

// Bit i is set when field i + 1 ends a row in a stretch of rows of `columns` fields.
constexpr std::uint64_t fullRowEnds(std::size_t columns) {
  std::uint64_t ends = 0;
  for (std::size_t last = columns - 1; last < 64; last += columns) ends |= std::uint64_t{1} << last;
  return ends;
}

// Rows are counted a row at a time: the filled bits of a block's fields are gathered
// in field order, 64 columns to a word. A row of up to 64 fields goes to the column
// tallies at its end; a wider one to the wide tallies, each word once the next field
// is past it.
class RowByRowCounter {
 public:
  // `counts` holds the columns 1 to headerCount and one more entry; `wideTallies` holds
  // 64 zeros for each group of 64 columns, `wideRowWords` a word for each 64 fields a
  // row may have.
  [[gnu::target("avx2")]] RowByRowCounter(std::span<std::uint64_t> counts,
                                          std::span<unsigned char> wideTallies,
                                          std::span<std::uint64_t> wideRowWords)
      : counts_(counts),
        columns_(counts.size() - 2),
        pastColumns_(columns_ >= 64 ? 0 : ~std::uint64_t{0} << columns_),
        fullRowsAtOnce_(columns_ <= fullRowsAtOnceUpTo),
        // Only a failing row, whose bits are never counted, has bits past the last
        // column: rows of 32 columns or fewer need the high half only in stretches.
        tallies_(std::min<std::size_t>(columns_, 64), columns_ > 32 || fullRowsAtOnce_),
        fullRowEnds_(fullRowEnds(columns_)),
        wideTallies_(wideTallies, columns_),
        wideRowWords_(wideRowWords) {}

  // Counts the fields that `classes` cuts, the line ends among them ending rows; return
  // whether one of those rows has a value past the last column, whose counts are then
  // of no use.
  [[gnu::target("avx2,bmi,bmi2")]] bool add(const BlockClasses& classes) {
    const std::uint64_t filled = _pext_u64(classes.filledEnds, classes.cuts);
    const std::uint64_t rowEnds = _pext_u64(classes.lineEnds, classes.cuts);
    const auto fields = static_cast<unsigned>(__builtin_popcountll(classes.cuts));
    rows_ += static_cast<std::uint64_t>(__builtin_popcountll(classes.lineEnds));
    return rowFields_ + fields < 64 ? addNarrow(filled, rowEnds, fields)
                                    : addAnyWidth(filled, rowEnds, fields);
  }

  // The rows that ended so far.
  std::uint64_t rows() const { return rows_; }

  // Adds what the tallies hold to the counts; return the number of rows.
  [[gnu::target("avx2")]] std::uint64_t finish() {
    tallies_.emptyInto(counts_);
    wideTallies_.emptyInto(counts_);
    return rows_;
  }

  // Forgets the fields of the row in progress, which is not counted.
  void dropRowInProgress() {
    word_ = 0;
    rowFields_ = 0;
  }

 private:
  // The row in progress and the rows that end in the block have fewer than 64 fields
  // together: each row is a stretch of one word. Return whether a row fails.
  [[gnu::target("avx2,bmi,bmi2")]] bool addNarrow(std::uint64_t filled, std::uint64_t rowEnds,
                                                  unsigned fields) {
    std::uint64_t word = word_ | filled << rowFields_;
    std::uint64_t endsLeft = rowEnds << rowFields_;
    auto used = static_cast<unsigned>(rowFields_) + fields;
    // Most tables' rows all hold one value for each column: then the rows that end
    // here are one stretch of whole rows, raised at once.
    if (fullRowsAtOnce_ && endsLeft == _bzhi_u64(fullRowEnds_, used)) {
      const auto whole = static_cast<unsigned>(__builtin_popcountll(endsLeft) * columns_);
      tallies_.add(_bzhi_u64(word, whole), counts_);
      word_ = word >> whole;
      rowFields_ = used - whole;
      return false;
    }
    std::uint64_t pastLastColumn = 0;
    while (endsLeft != 0) {
      const unsigned take = static_cast<unsigned>(__builtin_ctzll(endsLeft)) + 1;
      const std::uint64_t row = _bzhi_u64(word, take);
      pastLastColumn |= row & pastColumns_;
      tallies_.add(row, counts_);
      word >>= take;
      endsLeft >>= take;
      used -= take;
    }
    word_ = word;
    rowFields_ = used;
    return pastLastColumn != 0;
  }

  [[gnu::target("avx2,bmi,bmi2")]] bool addAnyWidth(std::uint64_t filled, std::uint64_t rowEnds,
                                                    unsigned fields) {
    // Most blocks of a wide row hold no row end.
    if (rowEnds == 0) {
      if (fields != 0) addFields(filled, fields);
      return false;
    }
    bool failed = false;
    while (fields != 0) {
      const bool rowEndsHere = rowEnds != 0;
      const unsigned take =
          rowEndsHere ? static_cast<unsigned>(__builtin_ctzll(rowEnds)) + 1 : fields;
      addFields(take == 64 ? filled : filled & ((std::uint64_t{1} << take) - 1), take);
      if (rowEndsHere) failed |= endRow();
      filled = take == 64 ? 0 : filled >> take;
      rowEnds = take == 64 ? 0 : rowEnds >> take;
      fields -= take;
    }
    return failed;
  }

  // `part`: the filled bits of the row's next `take` fields, 1 to 64 of them.
  [[gnu::target("avx2,bmi,bmi2")]] void addFields(std::uint64_t part, unsigned take) {
    if (rowFields_ + take <= 64) {
      word_ |= part << rowFields_;
      rowFields_ += take;
      return;
    }
    addWideFields(part, take);
  }

  [[gnu::target("avx2,bmi,bmi2")]] void addWideFields(std::uint64_t part, unsigned take) {
    const unsigned offset = rowFields_ % 64;
    if (offset == 0 && rowFields_ != 0) addWord(rowFields_ / 64 - 1);
    word_ |= part << offset;
    if (offset + take > 64) {
      addWord(rowFields_ / 64);
      word_ = part >> (64 - offset);
    }
    rowFields_ += take;
  }

  // A wide row's words wait for its end, so that a row cut short leaves no trace.
  void addWord(std::size_t group) {
    wideRowWords_[group] = word_;
    word_ = 0;
  }

  // A filled value past the last column fails the row.
  [[gnu::target("avx2")]] bool addWideRow(std::size_t groups) {
    bool pastLastColumn = false;
    for (std::size_t group = 0; group < groups; ++group) {
      const std::size_t first = 64 * group;
      const std::size_t columnsIn =
          first >= columns_ ? 0 : std::min<std::size_t>(columns_ - first, 64);
      const std::uint64_t inTable =
          columnsIn == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << columnsIn) - 1;
      const std::uint64_t word = wideRowWords_[group];
      pastLastColumn |= (word & ~inTable) != 0;
      if (inTable != 0) wideTallies_.add(group, word & inTable);
    }
    wideTallies_.endRow(counts_);
    return pastLastColumn;
  }

  // Return whether the row fails.
  [[gnu::target("avx2")]] bool endRow() {
    bool pastLastColumn = false;
    if (rowFields_ <= 64) {
      pastLastColumn = (word_ & pastColumns_) != 0;
      tallies_.add(word_, counts_);
    } else {
      addWord((rowFields_ - 1) / 64);
      pastLastColumn = addWideRow((rowFields_ + 63) / 64);
    }
    word_ = 0;
    rowFields_ = 0;
    return pastLastColumn;
  }

  std::span<std::uint64_t> counts_;
  std::size_t columns_;
  std::uint64_t pastColumns_;  // the bits of a word of columns 1 to 64 past the last column
  bool fullRowsAtOnce_;        // see fullRowsAtOnceUpTo
  ColumnTallies tallies_;
  std::uint64_t fullRowEnds_;  // the last fields of such stretches in one word
  WideTallies wideTallies_;
  std::uint64_t word_ = 0;  // the filled bits of the row's fields from 64 (rowFields_ / 64) + 1
  std::span<std::uint64_t> wideRowWords_;  // word g: columns 64 g + 1 to 64 g + 64
  std::size_t rowFields_ = 0;
  std::uint64_t rows_ = 0;
};

#endif

}  // namespace darvelo
