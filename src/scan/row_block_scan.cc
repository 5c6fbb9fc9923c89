#include "scan/row_block_scan.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "scan/byte_classifiers.h"
#include "scan/row_by_row_counter.h"
#include "scan/row_count.h"
#include "text/field_splitter.h"
#include "text/line_rules.h"

namespace darvelo {
namespace {

// Rows counted by the block path are shorter than this, so that the row's length
// needs no test there; the 64 bytes below the line limit cover the block step.
constexpr std::size_t surelyShortRow = maxLineLength - 64;

// The bytes that end rows, bit i for byte i of the block.
template <typename Bytes, RowEnds ends>
std::uint64_t lineEndBytes(const unsigned char* block) {
  if constexpr (ends == RowEnds::cr) return Bytes::equalTo(block, crByte);
  if constexpr (ends == RowEnds::lf) return Bytes::equalTo(block, lfByte);
  return Bytes::equalTo(block, crByte) | Bytes::equalTo(block, lfByte);
}

// Whether the row in progress, which starts at `rowStartBound` or later, may be too
// long for the block path once the block at `block` is part of it.
bool rowMayBeTooLong(const unsigned char* block, const unsigned char* rowStartBound) {
  return static_cast<std::size_t>(block + 64 - rowStartBound) > surelyShortRow;
}

template <typename Bytes, RowEnds ends>
const unsigned char* findIrregularWith(const unsigned char* from, const unsigned char* to) {
  // The byte before a line's first byte is no part of it: a first LF is data.
  if (ends == RowEnds::cr && from < to && *from == lfByte) return from;
  // No row starts before the byte after the last line end seen.
  const unsigned char* rowStartBound = from;
  for (const unsigned char* block = from; block < to; block += 64) {
    if (rowMayBeTooLong(block, rowStartBound)) return block;
    const std::uint64_t bits = Bytes::template irregular<ends>(block) |
                               std::uint64_t{Bytes::template irregular<ends>(block + 32)} << 32;
    if (bits != 0) {
      const unsigned char* hit = block + __builtin_ctzll(bits);
      return hit < to ? hit : to;
    }
    const std::uint64_t lineEnds = lineEndBytes<Bytes, ends>(block);
    rowStartBound = lineEnds != 0 ? block + 64 - __builtin_clzll(lineEnds) : rowStartBound;
  }
  return to;
}

// Whether the byte at `at` ends a field; with RowEnds::crOrLf an LF that directly
// follows a CR belongs to that CR's line end. The byte before `at` may be looked at.
template <RowEnds ends>
bool isCut(const unsigned char* at, unsigned char separator) {
  if constexpr (ends == RowEnds::cr) return *at == separator || *at == crByte;
  if constexpr (ends == RowEnds::lf) return *at == separator || *at == lfByte;
  return *at == separator || *at == crByte || (*at == lfByte && at[-1] != crByte);
}

// A field is empty when its first stop byte is its cut. Stops are the cuts and the
// content bytes: every byte but the LFs of CR LF line ends (in clean rows the only
// LFs that are no cut), blanks, and the quote marks that stand first or last in their
// field. Adding each field's start to the bytes that are no stop carries through to
// that first stop; `carry` takes the carry of a field that goes on into the next
// block. `rowStartsHere`: the block's first byte starts a row, whatever byte is before
// it. The two bytes before the block and the byte after it are looked at.
template <typename Bytes, RowEnds ends>
BlockClasses classify(const Bytes& bytes, const unsigned char* block, bool rowStartsHere,
                      bool& carry) {
  // The LFs that belong to a CR's line end, and the line ends.
  std::uint64_t lineEndLfs = 0, lineEnds = 0;
  if constexpr (ends == RowEnds::lf) {
    lineEnds = Bytes::equalTo(block, lfByte);
  } else {
    const std::uint64_t crs = Bytes::equalTo(block, crByte);
    const std::uint64_t lfs = Bytes::equalTo(block, lfByte);
    const std::uint64_t crBefore = crs << 1 | std::uint64_t{!rowStartsHere && block[-1] == crByte};
    lineEndLfs = ends == RowEnds::cr ? lfs : lfs & crBefore;
    lineEnds = crs | (lfs & ~lineEndLfs);
  }
  const std::uint64_t cuts = bytes.separators(block) | lineEnds;
  const std::uint64_t cutStarts =
      cuts << 1 | std::uint64_t{rowStartsHere || isCut<ends>(block - 1, bytes.separator())};
  const std::uint64_t fieldStarts =
      cutStarts | lineEndLfs << 1 | std::uint64_t{ends != RowEnds::lf && block[-1] == lfByte};
  const std::uint64_t fieldEnds =
      cuts >> 1 | std::uint64_t{isCut<ends>(block + 64, bytes.separator())} << 63;
  const std::uint64_t endQuotes =
      Bytes::equalTo(block, static_cast<unsigned char>(quoteMark)) & (fieldStarts | fieldEnds);
  // A blank separator is a cut, no blank around a value.
  const std::uint64_t blanks = Bytes::equalTo(block, static_cast<unsigned char>(blank)) & ~cuts;
  const std::uint64_t stops = ~(lineEndLfs | blanks | endQuotes);
  std::uint64_t reached = 0;
  const bool carryOut = __builtin_add_overflow(~stops, cutStarts, &reached);
  const bool carryIn = __builtin_add_overflow(reached, std::uint64_t{carry}, &reached);
  carry = carryOut || carryIn;
  return {cuts, lineEnds, cuts & ~reached};
}

// A CR takes the LF right after it into its line end; an LF ends a line alone.
const unsigned char* nextRowStart(const unsigned char* lineEnd) {
  return lineEnd + 1 + (*lineEnd == crByte && lineEnd[1] == lfByte);
}

// The bits of `block`'s bytes up to `lastLineEnd`.
std::uint64_t bytesUpTo(const unsigned char* block, const unsigned char* lastLineEnd) {
  const auto left = static_cast<std::size_t>(lastLineEnd - block);
  return left < 64 ? (std::uint64_t{2} << left) - 1 : ~std::uint64_t{0};
}

// Leaves of `classes` the cuts and line ends of `block`'s bytes up to `lastLineEnd`.
void keepUpTo(BlockClasses& classes, const unsigned char* block, const unsigned char* lastLineEnd) {
  classes.cuts &= bytesUpTo(block, lastLineEnd);
  classes.lineEnds &= classes.cuts;
}

// The classes of `block` for its bytes up to `lastLineEnd` only.
template <typename Bytes, RowEnds ends>
BlockClasses classifyUpTo(const Bytes& bytes, const unsigned char* block,
                          const unsigned char* lastLineEnd, bool rowStartsHere, bool& carry) {
  BlockClasses classes = classify<Bytes, ends>(bytes, block, rowStartsHere, carry);
  keepUpTo(classes, block, lastLineEnd);
  return classes;
}

// Return the start of the row in progress after `block`, given the one before it.
const unsigned char* rowAfter(const unsigned char* block, std::uint64_t lineEnds,
                              const unsigned char* rowBefore) {
  const unsigned char* const lastLineEnd = block + 63 - __builtin_clzll(lineEnds | 1);
  return lineEnds != 0 ? nextRowStart(lastLineEnd) : rowBefore;
}

// Counts the rows from `rowStart`, line `line` of the file, one by one as
// countDataRow does, which raises the failure of the first failing row. Only called
// when one of them fails, so the counts are never used.
[[gnu::cold, gnu::noinline]] void raiseFirstFailure(const unsigned char* rowStart,
                                                    const unsigned char* lastLineEnd, RowEnds ends,
                                                    const Dialect& dialect, std::uint64_t line,
                                                    std::span<std::uint64_t> counts) {
  const std::span<std::uint64_t> columns = counts.first(counts.size() - 1);
  while (rowStart <= lastLineEnd) {
    const unsigned char* lineEnd = rowStart;
    while (*lineEnd != crByte && !(ends != RowEnds::cr && *lineEnd == lfByte)) ++lineEnd;
    countDataRow(
        {reinterpret_cast<const char*>(rowStart), static_cast<std::size_t>(lineEnd - rowStart)},
        dialect, columns, line++);
    rowStart = nextRowStart(lineEnd);
  }
}

std::uint64_t rowEndsIn(std::uint64_t lineEnds) {
  return static_cast<std::uint64_t>(__builtin_popcountll(lineEnds));
}

// Field by field: values past the last column add up in the extra entry, which is
// looked at once a block.
template <typename Bytes, RowEnds ends>
CleanRows countRowsWith(const unsigned char* lineStart, const unsigned char* lastLineEnd,
                        const Dialect& dialect, std::uint64_t firstLine,
                        std::span<std::uint64_t> counts) {
  const Bytes bytes(dialect.separator);
  std::uint64_t* const count = counts.data();
  const std::size_t pastLastColumn = counts.size() - 1;
  std::size_t k = 1;
  bool carry = false;
  std::uint64_t rows = 0;
  const unsigned char* rowAtBlockStart = lineStart;
  for (const unsigned char* block = lineStart; block <= lastLineEnd; block += 64) {
    const BlockClasses classes =
        classifyUpTo<Bytes, ends>(bytes, block, lastLineEnd, block == lineStart, carry);
    for (std::uint64_t cuts = classes.cuts; cuts != 0;) {
      const unsigned at = static_cast<unsigned>(__builtin_ctzll(cuts));
      cuts &= cuts - 1;
      count[k < pastLastColumn ? k : pastLastColumn] += classes.filledEnds >> at & 1;
      ++k;
      if ((classes.lineEnds >> at & 1) != 0) k = 1;
    }
    if (count[pastLastColumn] != 0) [[unlikely]] {
      raiseFirstFailure(rowAtBlockStart, lastLineEnd, ends, dialect, firstLine + rows, counts);
    }
    rowAtBlockStart = rowAfter(block, classes.lineEnds, rowAtBlockStart);
    rows += rowEndsIn(classes.lineEnds);
  }
  return {nextRowStart(lastLineEnd), rows};
}

#if defined(__x86_64__)
// The start of the row in progress at the start of `block`, the rows starting at
// `from`.
const unsigned char* rowAtStartOf(const unsigned char* from, const unsigned char* block,
                                  RowEnds ends) {
  const unsigned char* const lineEnd = findLastLineEnd(from, block, ends);
  return lineEnd != nullptr ? nextRowStart(lineEnd) : from;
}

// Which rows the one pass leaves to the quoted reading: none (a reading without
// quotes), those its quote marks may make read otherwise, and those too where an escape
// byte stands before a quote mark.
enum class QuoteCheck { none, marks, marksAndEscapes };

// What a block of rows by the CR rules or the LF rules alone gives the counter.
struct Avx2Block {
  BlockClasses classes;         // its line ends are all the line-end bytes
  bool mayBeIrregular;          // set where the block holds a byte findIrregularWith may stop at
  std::uint64_t quoteFailures;  // under --quotes, the bytes where the quoted reading may differ
};

// Under --quotes, the rows that the quoted reading splits as the plain one: every
// quote mark first or last in its field, and no cut inside quote marks by their parity
// from the stretch's start. A value the parity opened last in its field, or closed
// first in it, would hold the cut after or before it (by the CR rules the CR before a
// line end's LF), so each field is then unquoted or one quoted value, which both
// readings find empty alike.
// Returns the bytes from which the block's rows may fail that check. `edgeQuotes`
// holds the quote marks first or last in their field and no other quote mark;
// `insideBefore` is all ones when the byte before the block is inside a quoted value
// (or opens one), else zero, and is set so for the block's last byte.
[[gnu::target("pclmul")]] std::uint64_t quoteFailures(std::uint64_t quotes, std::uint64_t cuts,
                                                      std::uint64_t edgeQuotes,
                                                      std::uint64_t& insideBefore) {
  const std::uint64_t inside = carrylessPrefixParity(quotes) ^ insideBefore;
  insideBefore = static_cast<std::uint64_t>(static_cast<std::int64_t>(inside) >> 63);
  return (cuts & inside) | (quotes & ~edgeQuotes);
}

// What carries from one block of the one pass into the next.
struct Avx2Carry {
  bool cutBefore = false;          // the block's last byte is a cut
  bool carry = false;              // the emptiness sum's carry (see classify)
  std::uint64_t insideQuotes = 0;  // see quoteFailures
};

// classify for the CR rules or the LF rules alone, by one load of each byte and its
// neighbours, with `check` the quote check too; `carried` is what the block before
// left, and is set to what this one leaves.
template <RowEnds ends, bool separatorInSets, QuoteCheck check>
[[gnu::target("avx2,bmi,pclmul")]] Avx2Block classifyAvx2(
    const unsigned char* block, bool rowStartsHere, const Avx2Sets<ends, separatorInSets>& sets,
    Avx2Carry& carried) {
  const Avx2Half low = classifyHalf(block, sets), high = classifyHalf(block + 32, sets);
  const std::uint64_t cuts = bitsOf(low.cuts, high.cuts);
  // The bytes before the first are no part of it: the first byte starts a field.
  std::uint64_t noStops = bitsOf(low.noStops, high.noStops);
  if (rowStartsHere) noStops |= std::uint64_t{*block == sets.quoteMark()};
  const std::uint64_t cutStarts = cuts << 1 | std::uint64_t{rowStartsHere || carried.cutBefore};
  carried.cutBefore = cuts >> 63 != 0;
  unsigned long long reached = 0;
  carried.carry = _addcarry_u64(carried.carry, noStops, cutStarts, &reached) != 0;
  const bool firstLf = ends == RowEnds::cr && rowStartsHere && *block == lfByte;
  std::uint64_t failures = 0;
  if constexpr (check != QuoteCheck::none) {
    // The quote marks among the bytes that are no stop are those first or last in
    // their field.
    failures = quoteFailures(bitsOf(low.quotes, high.quotes), cuts, noStops, carried.insideQuotes);
  }
  if constexpr (check == QuoteCheck::marksAndEscapes) {
    failures |= bitsOf(low.escapesBeforeQuotes, high.escapesBeforeQuotes);
  }
  return {{cuts, bitsOf(low.lineEnds, high.lineEnds), cuts & ~reached},
          firstLf || _mm256_movemask_epi8(_mm256_or_si256(low.irregular, high.irregular)) != 0,
          failures};
}

// The first byte of `block` that findIrregularWith stops at, given the start of the
// row in progress at the block's start; nullptr when there is none up to
// `lastLineEnd`, the last line end in view, as hits past it change nothing.
template <RowEnds ends>
[[gnu::target("avx2,bmi"), gnu::noinline]] const unsigned char* irregularIn(
    const unsigned char* block, const unsigned char* lastLineEnd,
    const unsigned char* rowStartBound, bool firstBlock) {
  if (rowMayBeTooLong(block, rowStartBound)) return block;
  std::uint64_t bits = Avx2Bytes::irregular<ends>(block) |
                       std::uint64_t{Avx2Bytes::irregular<ends>(block + 32)} << 32;
  // The byte before a line's first byte is no part of it: a first LF is data.
  if (ends == RowEnds::cr && firstBlock) bits |= std::uint64_t{*block == lfByte};
  bits &= bytesUpTo(block, lastLineEnd);
  return bits != 0 ? block + __builtin_ctzll(bits) : nullptr;
}

// The classes of a block; under the CR or the LF rules alone the irregular bytes
// are looked for only where the one pass of compares saw one may be.
template <RowEnds ends, bool separatorInSets, QuoteCheck check>
[[gnu::target("avx2,bmi,pclmul")]] Avx2Block classifyOnce(
    const Avx2Bytes& bytes, const unsigned char* block, bool rowStartsHere,
    const Avx2Sets<ends, separatorInSets>& sets, Avx2Carry& carried) {
  if constexpr (ends == RowEnds::crOrLf) {
    static_assert(check == QuoteCheck::none, "the quoted reading takes CR or LF line ends alone");
    return {classify<Avx2Bytes, ends>(bytes, block, rowStartsHere, carried.carry), true, 0};
  } else {
    return classifyAvx2<ends, separatorInSets, check>(block, rowStartsHere, sets, carried);
  }
}

// Whether the row at `from` holds a CR before its LF: by RowEnds::lf it is no row for
// the block path, which then takes nothing. Looked at before the last line end is
// looked for from `to` back, which for a stretch of rows that end with CRs alone would
// pass all of them, and again for each when the exact reader takes them one by one.
bool firstRowEndsWithCr(const unsigned char* from, const unsigned char* to) {
  const unsigned char* const end =
      std::find_if(from, to, [](unsigned char byte) { return byte == crByte || byte == lfByte; });
  return end != to && *end == crByte;
}

// Counts the rows from `from` up to the last line end before `to` and before the
// first byte that findIrregularWith stops at (with `check` also the first row that
// fails the quote check), in one pass: each block is looked at for such bytes just
// before its rows are counted.
template <RowEnds ends, bool separatorInSets, QuoteCheck check>
[[gnu::target("avx2,bmi,bmi2,pclmul"), gnu::flatten]] CleanRows countRowsByRow(
    const unsigned char* from, const unsigned char* to, const Dialect& dialect,
    std::uint64_t firstLine, std::span<std::uint64_t> counts) {
  if (ends == RowEnds::lf && firstRowEndsWithCr(from, to)) return {from, 0};
  const unsigned char* lastLineEnd = findLastLineEnd(from, to, ends);
  if (lastLineEnd == nullptr) return {from, 0};
  // Made for every table: a row of more than 64 fields fits a narrower one when its
  // values past the last column are empty.
  std::vector<unsigned char> wideTallies((counts.size() - 2 + 63) / 64 * 64);
  std::vector<std::uint64_t> wideRowWords(surelyShortRow / 64 + 2);
  RowByRowCounter counter(counts, wideTallies, wideRowWords);
  // Where CR and LF both end rows the classifier's compares serve, elsewhere the sets.
  const Avx2Bytes bytes(dialect.separator);
  const Avx2Sets<ends, separatorInSets> sets(dialect.separator, fieldQuoteMark(dialect),
                                             check == QuoteCheck::none ? 0 : dialect.escape);
  Avx2Carry carried;
  const unsigned char* rowStartBound = from;
  for (const unsigned char* block = from; block <= lastLineEnd; block += 64) {
    Avx2Block scanned =
        classifyOnce<ends, separatorInSets, check>(bytes, block, block == from, sets, carried);
    const unsigned char* irregular =
        scanned.mayBeIrregular || rowMayBeTooLong(block, rowStartBound)
            ? irregularIn<ends>(block, lastLineEnd, rowStartBound, block == from)
            : nullptr;
    if (scanned.quoteFailures != 0 && (scanned.quoteFailures & bytesUpTo(block, lastLineEnd)) != 0)
        [[unlikely]] {
      const unsigned char* const failure = block + __builtin_ctzll(scanned.quoteFailures);
      irregular = irregular != nullptr ? std::min(irregular, failure) : failure;
    }
    if (irregular != nullptr) [[unlikely]] {
      // The rows end at the last line end before it; the row it cuts short is dropped.
      lastLineEnd = findLastLineEnd(from, irregular, ends);
      if (lastLineEnd == nullptr) return {from, 0};
      if (lastLineEnd < block) {
        counter.dropRowInProgress();
        return {nextRowStart(lastLineEnd), counter.finish()};
      }
    }
    const std::uint64_t lineEndMask =
        ends == RowEnds::crOrLf ? lineEndBytes<Avx2Bytes, ends>(block) : scanned.classes.lineEnds;
    rowStartBound = lineEndMask != 0 ? block + 64 - __builtin_clzll(lineEndMask) : rowStartBound;
    keepUpTo(scanned.classes, block, lastLineEnd);
    const std::uint64_t rowsBefore = counter.rows();
    if (counter.add(scanned.classes)) [[unlikely]] {
      raiseFirstFailure(rowAtStartOf(from, block, ends), lastLineEnd, ends, dialect,
                        firstLine + rowsBefore, counts);
    }
  }
  return {nextRowStart(lastLineEnd), counter.finish()};
}

template <RowEnds ends, QuoteCheck check>
CleanRows countRowsByRowWith(const RowBytes& rows, const Dialect& dialect, const RowCounts& into) {
  const unsigned char *const from = rows.from, *const to = rows.to;
  return fitsByteSets(dialect.separator)
             ? countRowsByRow<ends, true, check>(from, to, dialect, into.firstLine, into.columns)
             : countRowsByRow<ends, false, check>(from, to, dialect, into.firstLine, into.columns);
}

template <RowEnds ends>
CleanRows countQuotedRowsByRow(const RowBytes& rows, const Dialect& dialect,
                               const RowCounts& into) {
  return dialect.escape != 0
             ? countRowsByRowWith<ends, QuoteCheck::marksAndEscapes>(rows, dialect, into)
             : countRowsByRowWith<ends, QuoteCheck::marks>(rows, dialect, into);
}

template <RowEnds ends>
[[gnu::target("avx2,bmi"), gnu::flatten]] const unsigned char* findIrregularAvx2(
    const unsigned char* from, const unsigned char* to) {
  return findIrregularWith<Avx2Bytes, ends>(from, to);
}

template <RowEnds ends>
[[gnu::target("avx2,bmi"), gnu::flatten]] CleanRows countRowsAvx2(const unsigned char* lineStart,
                                                                  const unsigned char* lastLineEnd,
                                                                  const Dialect& dialect,
                                                                  std::uint64_t firstLine,
                                                                  std::span<std::uint64_t> counts) {
  return countRowsWith<Avx2Bytes, ends>(lineStart, lastLineEnd, dialect, firstLine, counts);
}

#endif

template <RowEnds ends>
const unsigned char* findIrregularBy(const unsigned char* from, const unsigned char* to,
                                     ByteClassifier classifier) {
#if defined(__x86_64__)
  if (classifier == ByteClassifier::fastest && hasAvx2()) {
    return findIrregularAvx2<ends>(from, to);
  }
#endif
  if (classifier == ByteClassifier::plain) {
    return findIrregularWith<PlainBytes, ends>(from, to);
  }
  return findIrregularWith<BaselineBytes, ends>(from, to);
}

template <RowEnds ends>
CleanRows countCleanRowsBy(const RowBytes& rows, const Dialect& dialect, const RowCounts& into,
                           ByteClassifier classifier) {
  const unsigned char *const from = rows.from, *const to = rows.to;
  const std::uint64_t firstLine = into.firstLine;
  const std::span<std::uint64_t> counts = into.columns;
#if defined(__x86_64__)
  if (classifier == ByteClassifier::fastest && countsInOnePass()) {
    // No byte sets serve where CR and LF both end rows.
    if constexpr (ends == RowEnds::crOrLf) {
      return countRowsByRow<ends, true, QuoteCheck::none>(from, to, dialect, firstLine, counts);
    } else {
      return countRowsByRowWith<ends, QuoteCheck::none>(rows, dialect, into);
    }
  }
#endif
  const unsigned char* const lastLineEnd =
      findLastLineEnd(from, findIrregularBy<ends>(from, to, classifier), ends);
  if (lastLineEnd == nullptr) return {from, 0};
#if defined(__x86_64__)
  if (classifier == ByteClassifier::fastest && hasAvx2()) {
    return countRowsAvx2<ends>(from, lastLineEnd, dialect, firstLine, counts);
  }
#endif
  if (classifier == ByteClassifier::plain) {
    return countRowsWith<PlainBytes, ends>(from, lastLineEnd, dialect, firstLine, counts);
  }
  return countRowsWith<BaselineBytes, ends>(from, lastLineEnd, dialect, firstLine, counts);
}

}  // namespace

const unsigned char* findIrregularByte(const unsigned char* from, const unsigned char* to,
                                       RowEnds ends, ByteClassifier classifier) {
  switch (ends) {
    case RowEnds::cr: return findIrregularBy<RowEnds::cr>(from, to, classifier);
    case RowEnds::crOrLf: return findIrregularBy<RowEnds::crOrLf>(from, to, classifier);
    case RowEnds::lf: break;
  }
  return findIrregularBy<RowEnds::lf>(from, to, classifier);
}

const unsigned char* findLastLineEnd(const unsigned char* from, const unsigned char* to,
                                     RowEnds ends) {
  while (to != from) {
    const unsigned char* const at = --to;
    if (*at == crByte && ends != RowEnds::lf) return at;
    if (*at == lfByte && ends != RowEnds::cr) return at != from && at[-1] == crByte ? at - 1 : at;
  }
  return nullptr;
}

bool countsInOnePass() {
#if defined(__x86_64__)
  return hasAvx2() && gathersBitsFast();
#else
  return false;
#endif
}

CleanRows countPlainlyQuotedRows(const RowBytes& rows, const Dialect& dialect,
                                 const RowCounts& into) {
#if defined(__x86_64__)
  if (rows.ends == RowEnds::cr) return countQuotedRowsByRow<RowEnds::cr>(rows, dialect, into);
  return countQuotedRowsByRow<RowEnds::lf>(rows, dialect, into);
#else
  static_cast<void>(dialect), static_cast<void>(into);
  return {rows.from, 0};
#endif
}

CleanRows countCleanRows(const RowBytes& rows, const Dialect& dialect, const RowCounts& into,
                         ByteClassifier classifier) {
  switch (rows.ends) {
    case RowEnds::cr: return countCleanRowsBy<RowEnds::cr>(rows, dialect, into, classifier);
    case RowEnds::crOrLf: return countCleanRowsBy<RowEnds::crOrLf>(rows, dialect, into, classifier);
    case RowEnds::lf: break;
  }
  return countCleanRowsBy<RowEnds::lf>(rows, dialect, into, classifier);
}

}  // namespace darvelo
