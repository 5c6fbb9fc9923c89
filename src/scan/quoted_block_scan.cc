#include "scan/quoted_block_scan.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "failure/run_time_error.h"
#include "scan/row_block_scan.h"
#include "scan/row_by_row_counter.h"
#include "text/field_splitter.h"
#include "text/line_rules.h"
#include "text/text_rules.h"

namespace darvelo {
namespace {

// Records counted here are shorter than this: no line and no value of theirs can
// pass its limit, and the 64 bytes below the line limit cover the block step.
constexpr std::size_t surelyShortRecord = maxLineLength - 64;

// Bit i is the parity of the set bits 0 to i: by a carry-less multiply with all ones
// where the AVX2 classifier runs (every such processor has one), else by shifts.
template <typename Bytes>
std::uint64_t prefixParity(std::uint64_t bits) {
#if defined(__x86_64__)
  if constexpr (std::is_same_v<Bytes, Avx2Bytes>) return carrylessPrefixParity(bits);
#endif
  for (unsigned shift = 1; shift < 64; shift <<= 1) bits ^= bits << shift;
  return bits;
}

std::uint64_t bitsBelow(unsigned at) {
  return at >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << at) - 1;
}

// The bytes the quoted reading looks for, held by value so that the loops keep them in
// registers: the separator, the quote mark and the escape byte (0 for none).
struct QuotingBytes {
  unsigned char separator;
  unsigned char mark;
  unsigned char escape;
};

// The compares with those bytes, each made ready once for a scan by the classifier
// (whose `separators` compares with the one byte it was made with).
template <typename Bytes>
struct QuotingCompares {
  explicit QuotingCompares(QuotingBytes quoting)
      : separator(quoting.separator),
        mark(quoting.mark),
        escape(quoting.escape),
        escapes(quoting.escape != 0) {}
  Bytes separator;
  Bytes mark;
  Bytes escape;
  bool escapes;
};

// What carries from one block into the next.
struct Carry {
  bool inside = false;       // the last byte is inside a quoted value (or opens one)
  bool opensNext = true;     // a quote mark after the last byte may open a value
  bool cut = true;           // the last byte ends a field
  bool cr = false;           // the last byte is a CR
  bool stopsPassed = false;  // the emptiness sum's carry
  bool escapes = false;      // the last byte ends an odd run of escape bytes
};

// The classes of one block, bit i for byte i.
struct QuotedBlock {
  std::uint64_t cuts;        // separators and line ends outside quoted values
  std::uint64_t recordEnds;  // the line ends among them
  std::uint64_t filledEnds;  // the cuts that end a field holding a value
  std::uint64_t valueEnds;   // line ends inside quoted values
  std::uint64_t irregular;   // bytes only the exact reader may take
};

// The quote marks of `block`, but for those an escape byte stands before: inside a
// quoted value they are bytes of it, and outside one (where the escape byte is a byte
// like others) they are bytes of an unquoted field or stand where no regular record
// has a quote mark, which the checks below find irregular either way.
template <typename Bytes>
std::uint64_t liveQuotes(const unsigned char* block, const QuotingCompares<Bytes>& compares,
                         Carry& carry) {
  const std::uint64_t quotes = compares.mark.separators(block);
  if (!compares.escapes) return quotes;
  return quotes & ~escapedBytes(compares.escape.separators(block), carry.escapes);
}

template <typename Bytes, RowEnds ends>
QuotedBlock classifyQuoted(const unsigned char* block, const QuotingCompares<Bytes>& compares,
                           Carry& carry) {
  const unsigned char separator = compares.separator.separator(), mark = compares.mark.separator();
  const std::uint64_t quotes = liveQuotes(block, compares, carry);
  const std::uint64_t separators = compares.separator.separators(block);
  const std::uint64_t crs = Bytes::equalTo(block, crByte);
  const std::uint64_t lfs = Bytes::equalTo(block, lfByte);
  const unsigned char after = block[64];
  const std::uint64_t stopBytes =
      Bytes::equalTo(block, nulByte) | Bytes::equalTo(block, endOfDataByte);
  std::uint64_t inside = prefixParity<Bytes>(quotes);
  if (carry.inside) inside = ~inside;
  std::uint64_t lineEnds = 0, lineEndLfs = 0, irregular = stopBytes;
  if constexpr (ends == RowEnds::cr) {
    lineEnds = crs;
    lineEndLfs = lfs & (crs << 1 | std::uint64_t{carry.cr});
    // An LF alone is data, in a value or not; a CR right after it is data too.
    irregular |= lfs & ~lineEndLfs & (crs >> 1 | std::uint64_t{block[64] == crByte} << 63);
  } else {
    lineEnds = lfs;
    irregular |= crs;
  }
  const std::uint64_t cuts = (separators | lineEnds) & ~inside;
  const std::uint64_t opening = quotes & inside, closing = quotes & ~inside;
  // An LF alone is data and no blank: a quote mark after it opens nothing.
  const std::uint64_t mayPrecedeOpening = separators | lineEnds | lineEndLfs | quotes;
  const bool afterMayFollowClosing =
      after == separator || after == mark || after == (ends == RowEnds::cr ? crByte : lfByte);
  const std::uint64_t mayFollowClosing =
      (separators | lineEnds | quotes) >> 1 | std::uint64_t{afterMayFollowClosing} << 63;
  irregular |= opening & ~(mayPrecedeOpening << 1 | std::uint64_t{carry.opensNext});
  irregular |= closing & ~mayFollowClosing;
  // A field holds a value when a byte of it is no blank, no quote mark and no LF of a
  // line end, or when it holds a doubled quote mark.
  const std::uint64_t doubled = closing & (quotes >> 1 | std::uint64_t{after == mark} << 63);
  const std::uint64_t noStops =
      (Bytes::equalTo(block, static_cast<unsigned char>(blank)) | quotes | lineEndLfs) & ~doubled &
      ~cuts;
  const std::uint64_t cutStarts = cuts << 1 | std::uint64_t{carry.cut};
  std::uint64_t reached = 0;
  const bool carryOut = __builtin_add_overflow(noStops, cutStarts, &reached);
  const bool carryIn = __builtin_add_overflow(reached, std::uint64_t{carry.stopsPassed}, &reached);
  carry = {inside >> 63 != 0,   (mayPrecedeOpening >> 63) != 0,
           cuts >> 63 != 0,     crs >> 63 != 0,
           carryOut || carryIn, carry.escapes};
  return {cuts, lineEnds & cuts, cuts & ~reached, lineEnds & inside, irregular};
}

// A block's classes as far as the block path takes them: its cuts those before its
// first irregular byte and before `to`.
struct TakenBlock {
  QuotedBlock classes;
  bool irregularNext;  // it stops at an irregular byte
  bool last;           // the block path stops after it
};

template <typename Bytes, RowEnds ends>
TakenBlock takeBlock(const unsigned char* block, const unsigned char* to,
                     const QuotingCompares<Bytes>& compares, Carry& carry) {
  QuotedBlock classes = classifyQuoted<Bytes, ends>(block, compares, carry);
  const auto left = static_cast<unsigned>(std::min<std::ptrdiff_t>(to - block, 64));
  const std::uint64_t irregular = classes.irregular & bitsBelow(left);
  const unsigned usable = irregular != 0 ? static_cast<unsigned>(__builtin_ctzll(irregular)) : left;
  classes.cuts &= bitsBelow(usable);
  classes.recordEnds &= classes.cuts;
  return {classes, usable < left, usable < left || left < 64};
}

// Whether the record from `recordStart` may pass a limit once the block at `block` is
// part of it.
bool recordMayBeTooLong(const unsigned char* block, const unsigned char* recordStart) {
  return static_cast<std::size_t>(block + 64 - recordStart) > surelyShortRecord;
}

// The counts of the open record, kept apart until its end: a record that turns out
// irregular must leave no trace.
class RecordCounter {
 public:
  RecordCounter(std::span<std::uint64_t> counts, std::uint64_t firstLine)
      : counts_(counts.data()), columns_(counts.size() - 2), line_(firstLine) {
    filled_.reserve(surelyShortRecord + 1);
  }

  void addField(bool filled) {
    if (filled) {
      if (field_ <= columns_) ++counts_[field_];
      filled_.push_back(field_);
    }
    ++field_;
  }
  void endRecord(std::uint64_t linesInValues) {
    if (!filled_.empty() && filled_.back() > columns_) [[unlikely]] {
      const std::size_t past = *std::upper_bound(filled_.begin(), filled_.end(), columns_);
      throw RunTimeError(ErrorCode::indexOutOfRange, TablePlace{line_, past});
    }
    filled_.clear();
    field_ = 1;
    line_ += 1 + linesInValues;
    linesInValues_ += linesInValues;
    ++records_;
  }
  void dropOpenRecord() {
    for (const std::size_t field : filled_) {
      if (field <= columns_) --counts_[field];
    }
    filled_.clear();
  }
  std::uint64_t records() const { return records_; }
  std::uint64_t linesInValues() const { return linesInValues_; }

 private:
  std::uint64_t* counts_;
  std::size_t columns_;
  std::uint64_t line_;
  std::size_t field_ = 1;
  std::vector<std::size_t> filled_;  // the open record's filled fields, in order
  std::uint64_t records_ = 0;
  std::uint64_t linesInValues_ = 0;
};

// A CR takes the LF right after it into its line end.
const unsigned char* nextRecordStart(const unsigned char* lineEnd) {
  return lineEnd + 1 + (*lineEnd == crByte && lineEnd[1] == lfByte);
}

// countRegularWith and countRegularByRecord share the shape of their loop, but folded
// into one they measured 1.4 % more instructions on the SSE2 classifier's path
// (callgrind, a quoted table), so each keeps its own.
template <typename Bytes, RowEnds ends>
RegularRecords countRegularWith(const unsigned char* from, const unsigned char* to,
                                QuotingBytes quoting, std::uint64_t firstLine,
                                std::span<std::uint64_t> counts) {
  RecordCounter counter(counts, firstLine);
  const QuotingCompares<Bytes> compares(quoting);
  Carry carry;
  const unsigned char* recordStart = from;
  std::uint64_t openLinesInValues = 0;
  bool irregularNext = false;
  for (const unsigned char* block = from; block < to; block += 64) {
    if (recordMayBeTooLong(block, recordStart)) {
      irregularNext = true;
      break;
    }
    const TakenBlock taken = takeBlock<Bytes, ends>(block, to, compares, carry);
    const QuotedBlock& classes = taken.classes;
    std::uint64_t counted = 0;  // the bits of the bytes up to the last cut taken
    for (std::uint64_t cuts = classes.cuts; cuts != 0; cuts &= cuts - 1) {
      const auto at = static_cast<unsigned>(__builtin_ctzll(cuts));
      counter.addField((classes.filledEnds >> at & 1) != 0);
      if ((classes.recordEnds >> at & 1) == 0) continue;
      const std::uint64_t upToHere = bitsBelow(at + 1);
      openLinesInValues +=
          static_cast<std::uint64_t>(__builtin_popcountll(classes.valueEnds & upToHere & ~counted));
      counted = upToHere;
      counter.endRecord(openLinesInValues);
      openLinesInValues = 0;
      recordStart = nextRecordStart(block + at);
    }
    irregularNext = taken.irregularNext;
    if (taken.last) break;
    openLinesInValues +=
        static_cast<std::uint64_t>(__builtin_popcountll(classes.valueEnds & ~counted));
  }
  counter.dropOpenRecord();
  return {recordStart, counter.records(), counter.linesInValues(), irregularNext};
}

#if defined(__x86_64__)
template <RowEnds ends>
[[gnu::target("avx2,bmi,pclmul"), gnu::flatten]] RegularRecords countRegularAvx2(
    const unsigned char* from, const unsigned char* to, QuotingBytes quoting,
    std::uint64_t firstLine, std::span<std::uint64_t> counts) {
  return countRegularWith<Avx2Bytes, ends>(from, to, quoting, firstLine, counts);
}

// Reads the records from `recordStart`, line `line`, one field at a time, which raises
// the failure of the first failing record. Only called when one of them fails, so the
// counts are never used.
template <RowEnds ends>
[[gnu::cold, gnu::noinline]] void raiseFirstFailure(const unsigned char* recordStart,
                                                    const unsigned char* to, QuotingBytes quoting,
                                                    std::uint64_t line,
                                                    std::span<std::uint64_t> counts) {
  countRegularWith<BaselineBytes, ends>(recordStart, to, quoting, line, counts);
}

// The same as countRegularWith, the fields counted a record at a time by the filled
// bits of each block: the record in progress stays out of the counts until it ends.
template <RowEnds ends>
[[gnu::target("avx2,bmi,bmi2,pclmul"), gnu::flatten]] RegularRecords countRegularByRecord(
    const unsigned char* from, const unsigned char* to, QuotingBytes quoting,
    std::uint64_t firstLine, std::span<std::uint64_t> counts) {
  std::vector<unsigned char> wideTallies((counts.size() - 2 + 63) / 64 * 64);
  std::vector<std::uint64_t> wideRowWords(surelyShortRecord / 64 + 2);
  RowByRowCounter counter(counts, wideTallies, wideRowWords);
  const QuotingCompares<Avx2Bytes> compares(quoting);
  Carry carry;
  const unsigned char* recordStart = from;
  std::uint64_t linesInValues = 0;      // those of the records counted
  std::uint64_t openLinesInValues = 0;  // those of the record in progress
  bool irregularNext = false;
  for (const unsigned char* block = from; block < to; block += 64) {
    if (recordMayBeTooLong(block, recordStart)) {
      irregularNext = true;
      break;
    }
    const TakenBlock taken = takeBlock<Avx2Bytes, ends>(block, to, compares, carry);
    const QuotedBlock& classes = taken.classes;
    const std::uint64_t recordEnds = classes.recordEnds;
    const std::uint64_t line = firstLine + counter.rows() + linesInValues;
    if (counter.add({classes.cuts, recordEnds, classes.filledEnds & classes.cuts})) [[unlikely]] {
      raiseFirstFailure<ends>(recordStart, to, quoting, line, counts);
    }
    if (recordEnds != 0) {
      const auto last = static_cast<unsigned>(63 - __builtin_clzll(recordEnds));
      const std::uint64_t upToLast = bitsBelow(last + 1);
      linesInValues += openLinesInValues + static_cast<std::uint64_t>(
                                               __builtin_popcountll(classes.valueEnds & upToLast));
      openLinesInValues =
          static_cast<std::uint64_t>(__builtin_popcountll(classes.valueEnds & ~upToLast));
      recordStart = nextRecordStart(block + last);
    } else {
      openLinesInValues += static_cast<std::uint64_t>(__builtin_popcountll(classes.valueEnds));
    }
    irregularNext = taken.irregularNext;
    if (taken.last) break;
  }
  counter.dropRowInProgress();
  return {recordStart, counter.finish(), linesInValues, irregularNext};
}
#endif

template <RowEnds ends>
RegularRecords countRegularBy(const RowBytes& rows, QuotingBytes quoting, const RowCounts& into,
                              ByteClassifier classifier) {
  const unsigned char *const from = rows.from, *const to = rows.to;
  const std::uint64_t firstLine = into.firstLine;
  const std::span<std::uint64_t> counts = into.columns;
#if defined(__x86_64__)
  if (classifier == ByteClassifier::fastest && countsInOnePass()) {
    return countRegularByRecord<ends>(from, to, quoting, firstLine, counts);
  }
  if (classifier == ByteClassifier::fastest && hasAvx2()) {
    return countRegularAvx2<ends>(from, to, quoting, firstLine, counts);
  }
#endif
  if (classifier == ByteClassifier::plain) {
    return countRegularWith<PlainBytes, ends>(from, to, quoting, firstLine, counts);
  }
  return countRegularWith<BaselineBytes, ends>(from, to, quoting, firstLine, counts);
}

}  // namespace

RegularRecords countRegularRecords(const RowBytes& rows, const Dialect& dialect,
                                   const RowCounts& into, ByteClassifier classifier) {
  const QuotingBytes quoting{dialect.separator, dialect.quoteMark, dialect.escape};
  if (rows.ends == RowEnds::cr) {
    return countRegularBy<RowEnds::cr>(rows, quoting, into, classifier);
  }
  return countRegularBy<RowEnds::lf>(rows, quoting, into, classifier);
}

}  // namespace darvelo
