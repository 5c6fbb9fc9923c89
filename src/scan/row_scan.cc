#include "scan/row_scan.h"

#include <algorithm>
#include <string>

#include "files/quoted_record_reader.h"
#include "scan/quoted_block_scan.h"
#include "scan/row_block_scan.h"
#include "scan/row_count.h"

namespace darvelo {
namespace {

// The row ends of the input's line rules, where any CR may stand.
RowEnds rowEndsOf(const InputFile& input) {
  return input.lineRules().lfEndsLines ? RowEnds::crOrLf : RowEnds::cr;
}

// Where a block path stops in `bytes`, file offset `offset`: at the slice's end, and
// short of the last byte, as the byte after a row's CR must be in view to see whether
// an LF belongs to it.
const unsigned char* usableEndOf(std::span<const unsigned char> bytes, std::uint64_t offset,
                                 const RowSlice& slice) {
  return bytes.data() + std::min<std::uint64_t>(slice.end - offset, bytes.size() - 1);
}

bool firstRowIsIrregular(const InputFile& input) {
  const std::span<const unsigned char> window = input.window();
  const unsigned char* const usableEnd = window.data() + window.size() - 1;
  return findIrregularByte(window.data(), usableEnd, rowEndsOf(input)) != usableEnd;
}

// The plain reading's steps for scanRows: its block path over the clean rows, and
// readLine with countDataRow for a row that holds a byte needing the exact line rules.
class PlainReading {
 public:
  PlainReading(const Dialect& dialect, std::span<std::uint64_t> counts, RowTally& tally)
      : dialect_(dialect), counts_(counts), tally_(tally) {}

  // Counts the clean rows at the start of `bytes`, file offset `offset`; return the
  // bytes they take, 0 when its first row is not clean or not complete in it. Most
  // files of the LF rules hold no CR at all: their rows go the fastest way, and a
  // stretch with a CR in its first row the general one.
  std::size_t countIn(std::span<const unsigned char> bytes, std::uint64_t offset,
                      const RowSlice& slice) {
    if (bytes.empty()) return 0;
    const RowEnds ends = rowEndsOf(slice.input);
    if (ends == RowEnds::crOrLf) {
      const std::size_t taken = countRowsIn(bytes, offset, RowEnds::lf, slice);
      if (taken > 0) return taken;
    }
    return countRowsIn(bytes, offset, ends, slice);
  }
  // Whether the row at the start of the input's window is one the block path never
  // takes, after countIn took none of it.
  bool nextIsIrregular(const InputFile& input) const { return firstRowIsIrregular(input); }
  // Counts the input's next row by the exact rules.
  bool countExactly(InputFile& input) {
    input.readLine(row_, tally_.nextLine());
    countDataRow(row_, dialect_, counts_.first(counts_.size() - 1), tally_.nextLine());
    ++tally_.rows;
    return true;
  }

 private:
  std::size_t countRowsIn(std::span<const unsigned char> bytes, std::uint64_t offset, RowEnds ends,
                          const RowSlice& slice) {
    const CleanRows counted =
        countCleanRows({bytes.data(), usableEndOf(bytes, offset, slice), ends}, dialect_,
                       {counts_, tally_.nextLine()});
    tally_.rows += counted.rows;
    return static_cast<std::size_t>(counted.next - bytes.data());
  }

  const Dialect& dialect_;
  std::span<std::uint64_t> counts_;
  RowTally& tally_;
  std::string row_;
};

// The quoted block path's stretch after a row the plain one cannot take: doubled
// while the plain one takes less than it, so that a table of many such rows switches
// paths seldom.
constexpr std::size_t firstQuotedStretch = std::size_t{1} << 16;
constexpr std::size_t longestQuotedStretch = std::size_t{1} << 24;

// The quoted reading's steps for scanRows: the block paths over the regular records,
// the plain one where its rows read as the quoted ones, the quoted one for the rest;
// QuotedRecordReader for the others.
class QuotedReading {
 public:
  QuotedReading(const Dialect& dialect, std::span<std::uint64_t> counts, RowTally& tally,
                QuotedRecords which)
      : dialect_(dialect),
        counts_(counts),
        tally_(tally),
        which_(which),
        reader_(dialect) {}

  // Counts the regular records at the start of `bytes`, file offset `offset`, the
  // input's line rules deciding their ends; return the bytes they take.
  std::size_t countIn(std::span<const unsigned char> bytes, std::uint64_t offset,
                      const RowSlice& slice) {
    irregularNext_ = false;
    if (bytes.empty()) return 0;
    const RowEnds ends = slice.input.lineRules().lfEndsLines ? RowEnds::lf : RowEnds::cr;
    const unsigned char* const usableEnd = usableEndOf(bytes, offset, slice);
    const unsigned char* next = bytes.data();
    std::size_t quotedStretch = firstQuotedStretch;
    for (bool plainly = countsInOnePass();;) {
      if (plainly) {
        const CleanRows plain =
            countPlainlyQuotedRows({next, usableEnd, ends}, dialect_, {counts_, tally_.nextLine()});
        tally_.rows += plain.rows;
        const auto taken = static_cast<std::size_t>(plain.next - next);
        quotedStretch = taken < quotedStretch ? std::min(quotedStretch * 2, longestQuotedStretch)
                                              : firstQuotedStretch;
        next = plain.next;
      }
      const unsigned char* const to =
          plainly && usableEnd - next > static_cast<std::ptrdiff_t>(quotedStretch)
              ? next + quotedStretch
              : usableEnd;
      const RegularRecords quoted =
          countRegularRecords({next, to, ends}, dialect_, {counts_, tally_.nextLine()});
      tally_.rows += quoted.records;
      tally_.linesInValues += quoted.linesInValues;
      next = quoted.next;
      irregularNext_ = quoted.irregularNext;
      if (quoted.irregularNext || to == usableEnd) break;
      // A record longer than the stretch goes by the quoted path to the end.
      plainly = quoted.records > 0;
    }
    return static_cast<std::size_t>(next - bytes.data());
  }
  bool nextIsIrregular(const InputFile&) const { return irregularNext_; }
  // Counts the input's next record by the exact reader; with QuotedRecords::regularOnly
  // return false instead.
  bool countExactly(InputFile& input) {
    if (which_ == QuotedRecords::regularOnly) return false;
    const std::uint64_t line = tally_.nextLine();
    tally_.linesInValues += reader_.readRecord(input, line) - 1;
    countDataValues(reader_.fields(), counts_.first(counts_.size() - 1), line);
    ++tally_.rows;
    return true;
  }

 private:
  const Dialect& dialect_;
  std::span<std::uint64_t> counts_;
  RowTally& tally_;
  QuotedRecords which_;
  QuotedRecordReader reader_;
  bool irregularNext_ = false;  // the last countIn stopped at a record not for it
};

// After a row that the windows cannot take, the buffer reads on this far before they
// are tried again, so that a stretch of such rows costs no window per row.
constexpr std::uint64_t bufferedStretch = std::uint64_t{1} << 20;

bool mappedAhead(const RowSlice& slice) {
  return slice.windows != nullptr && slice.windows->covers(slice.input.nextOffset());
}

// Counts the rows at the input's next byte from the windows, the input going on after
// them; return false when they take none.
template <typename Reading>
bool countMappedRows(const RowSlice& slice, Reading& reading) {
  const std::uint64_t offset = slice.input.nextOffset();
  const std::size_t taken = reading.countIn(slice.windows->view(offset), offset, slice);
  if (taken == 0) {
    slice.windows->leaveTo(offset + bufferedStretch);
    return false;
  }
  slice.input.restartAt(offset + taken);
  return true;
}

// The same from the input's window.
template <typename Reading>
bool countWindowRows(const RowSlice& slice, Reading& reading) {
  const std::size_t taken = reading.countIn(slice.input.window(), slice.input.nextOffset(), slice);
  slice.input.consume(taken);
  return taken > 0;
}

// The loop both readings share: the block paths where they take the rows, from the
// windows or the buffer, the exact rules for a row they cannot take.
template <typename Reading>
bool scanRows(const RowSlice& slice, Reading& reading) {
  InputFile& input = slice.input;
  while (input.nextOffset() < slice.end && (mappedAhead(slice) || !input.atEndOfFile())) {
    if (!slice.beforeBlock(input.nextOffset())) return false;
    if (mappedAhead(slice) && countMappedRows(slice, reading)) continue;
    // Also fills the buffer when the windows gave nothing.
    if (input.atEndOfFile()) break;
    if (countWindowRows(slice, reading)) continue;
    if (!reading.nextIsIrregular(input) && input.extendWindow()) continue;
    if (!reading.countExactly(input)) return false;
  }
  return true;
}

}  // namespace

bool countRows(const RowSlice& slice, const Dialect& dialect, std::span<std::uint64_t> counts,
               RowTally& tally) {
  PlainReading reading(dialect, counts, tally);
  return scanRows(slice, reading);
}

bool countQuotedRows(const RowSlice& slice, const Dialect& dialect, std::span<std::uint64_t> counts,
                     RowTally& tally, QuotedRecords which) {
  QuotedReading reading(dialect, counts, tally, which);
  return scanRows(slice, reading);
}

}  // namespace darvelo
