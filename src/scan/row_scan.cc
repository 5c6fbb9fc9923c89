#include "scan/row_scan.h"

#include <algorithm>
#include <string>

#include "scan/quoted_block_scan.h"
#include "scan/row_block_scan.h"
#include "scan/row_count.h"
#include "text/quoted_record.h"

namespace darvelo {
namespace {

// The row ends of the input's line rules, where any CR may stand.
RowEnds rowEndsOf(const InputFile& input) {
  return input.lineRules().lfEndsLines ? RowEnds::crOrLf : RowEnds::cr;
}

// Counts the clean rows at the start of `bytes`, file offset `offset`, whose rows
// `ends` ends; return the bytes they take, 0 when its first row is not clean or not
// complete in it.
std::size_t countRowsIn(std::span<const unsigned char> bytes, std::uint64_t offset, RowEnds ends,
                        const Dialect& dialect, std::uint64_t sliceEnd,
                        std::span<std::uint64_t> counts, RowTally& tally) {
  if (bytes.empty()) return 0;
  const unsigned char* const begin = bytes.data();
  // The byte after a row's CR must be in view to see whether an LF belongs to it.
  const unsigned char* const usableEnd =
      begin + std::min<std::uint64_t>(sliceEnd - offset, bytes.size() - 1);
  const CleanRows counted =
      countCleanRows(begin, usableEnd, ends, dialect, tally.nextLine(), counts);
  tally.rows += counted.rows;
  return static_cast<std::size_t>(counted.next - begin);
}

// Most files of the LF rules hold no CR at all: their rows go the fastest way, and
// a stretch with a CR in its first row the general one.
std::size_t countCleanRowsIn(std::span<const unsigned char> bytes, std::uint64_t offset,
                             RowEnds ends, const Dialect& dialect, std::uint64_t sliceEnd,
                             std::span<std::uint64_t> counts, RowTally& tally) {
  if (ends == RowEnds::crOrLf) {
    const std::size_t taken =
        countRowsIn(bytes, offset, RowEnds::lf, dialect, sliceEnd, counts, tally);
    if (taken > 0) return taken;
  }
  return countRowsIn(bytes, offset, ends, dialect, sliceEnd, counts, tally);
}

bool countCleanWindowRows(InputFile& input, const Dialect& dialect, std::uint64_t sliceEnd,
                          std::span<std::uint64_t> counts, RowTally& tally) {
  const std::size_t taken = countCleanRowsIn(input.window(), input.nextOffset(), rowEndsOf(input),
                                             dialect, sliceEnd, counts, tally);
  input.consume(taken);
  return taken > 0;
}

// After a row that the windows cannot take, the buffer reads on this far before they
// are tried again, so that a stretch of such rows costs no window per row.
constexpr std::uint64_t bufferedStretch = std::uint64_t{1} << 20;

bool countMappedRows(MappedWindows& windows, InputFile& input, const Dialect& dialect,
                     std::uint64_t sliceEnd, std::span<std::uint64_t> counts, RowTally& tally) {
  const std::uint64_t offset = input.nextOffset();
  const std::size_t taken = countCleanRowsIn(windows.view(offset), offset, rowEndsOf(input),
                                             dialect, sliceEnd, counts, tally);
  if (taken == 0) {
    windows.leaveTo(offset + bufferedStretch);
    return false;
  }
  input.restartAt(offset + taken);
  return true;
}

bool mappedAhead(const MappedWindows* windows, const InputFile& input) {
  return windows != nullptr && windows->covers(input.nextOffset());
}

bool firstRowIsIrregular(const InputFile& input) {
  const std::span<const unsigned char> window = input.window();
  const unsigned char* const usableEnd = window.data() + window.size() - 1;
  return findIrregularByte(window.data(), usableEnd, rowEndsOf(input)) != usableEnd;
}

// The quoted block path's stretch after a row the plain one cannot take: doubled
// while the plain one takes less than it, so that a table of many such rows switches
// paths seldom.
constexpr std::size_t firstQuotedStretch = std::size_t{1} << 16;
constexpr std::size_t longestQuotedStretch = std::size_t{1} << 24;

// Counts the regular records at the start of `bytes`, file offset `offset`, by the
// block paths, the input's line rules deciding their ends: the plain block path
// where its rows read as the quoted ones, the quoted block path for the rest.
RegularRecords countRegularRecordsIn(std::span<const unsigned char> bytes, std::uint64_t offset,
                                     const InputFile& input, std::uint64_t sliceEnd,
                                     const Dialect& dialect, std::span<std::uint64_t> counts,
                                     RowTally& tally) {
  if (bytes.empty()) return {bytes.data(), 0, 0, false};
  const RowEnds ends = input.lineRules().lfEndsLines ? RowEnds::lf : RowEnds::cr;
  // The byte after a record's CR must be in view to see whether an LF belongs to it.
  const unsigned char* const usableEnd =
      bytes.data() + std::min<std::uint64_t>(sliceEnd - offset, bytes.size() - 1);
  RegularRecords total{bytes.data(), 0, 0, false};
  std::size_t quotedStretch = firstQuotedStretch;
  for (bool plainly = countsInOnePass();;) {
    if (plainly) {
      const CleanRows plain =
          countPlainlyQuotedRows(total.next, usableEnd, ends, dialect, tally.nextLine(), counts);
      tally.rows += plain.rows;
      total.records += plain.rows;
      const auto taken = static_cast<std::size_t>(plain.next - total.next);
      quotedStretch = taken < quotedStretch ? std::min(quotedStretch * 2, longestQuotedStretch)
                                            : firstQuotedStretch;
      total.next = plain.next;
    }
    const unsigned char* const to =
        plainly && usableEnd - total.next > static_cast<std::ptrdiff_t>(quotedStretch)
            ? total.next + quotedStretch
            : usableEnd;
    const RegularRecords quoted =
        countRegularRecords(total.next, to, ends, dialect.separator, tally.nextLine(), counts);
    tally.rows += quoted.records;
    tally.linesInValues += quoted.linesInValues;
    total = {quoted.next, total.records + quoted.records,
             total.linesInValues + quoted.linesInValues, quoted.irregularNext};
    if (quoted.irregularNext || to == usableEnd) return total;
    // A record longer than the stretch goes by the quoted path to the end.
    plainly = quoted.records > 0;
  }
}

// The same for the records at the start of the input's window, taken from it.
RegularRecords countRegularWindowRecords(InputFile& input, std::uint64_t sliceEnd,
                                         const Dialect& dialect, std::span<std::uint64_t> counts,
                                         RowTally& tally) {
  const std::span<const unsigned char> bytes = input.window();
  const RegularRecords counted =
      countRegularRecordsIn(bytes, input.nextOffset(), input, sliceEnd, dialect, counts, tally);
  input.consume(static_cast<std::size_t>(counted.next - bytes.data()));
  return counted;
}

// The same from the windows, the input going on after the records taken; return
// false when they take none.
bool countMappedRecords(MappedWindows& windows, InputFile& input, std::uint64_t sliceEnd,
                        const Dialect& dialect, std::span<std::uint64_t> counts, RowTally& tally) {
  const std::uint64_t offset = input.nextOffset();
  const std::span<const unsigned char> bytes = windows.view(offset);
  const RegularRecords counted =
      countRegularRecordsIn(bytes, offset, input, sliceEnd, dialect, counts, tally);
  if (counted.records == 0) {
    windows.leaveTo(offset + bufferedStretch);
    return false;
  }
  input.restartAt(offset + static_cast<std::uint64_t>(counted.next - bytes.data()));
  return true;
}

}  // namespace

bool countRows(InputFile& input, const Dialect& dialect, std::uint64_t sliceEnd,
               std::span<std::uint64_t> counts, RowTally& tally, const BlockHook& beforeBlock,
               MappedWindows* windows) {
  const std::span<std::uint64_t> columns = counts.first(counts.size() - 1);
  std::string row;
  while (input.nextOffset() < sliceEnd && (mappedAhead(windows, input) || !input.atEndOfFile())) {
    if (!beforeBlock(input.nextOffset())) return false;
    if (mappedAhead(windows, input) &&
        countMappedRows(*windows, input, dialect, sliceEnd, counts, tally)) {
      continue;
    }
    // Also fills the buffer when the windows gave nothing.
    if (input.atEndOfFile()) break;
    if (countCleanWindowRows(input, dialect, sliceEnd, counts, tally)) continue;
    if (!firstRowIsIrregular(input) && input.extendWindow()) continue;
    input.readLine(row, tally.nextLine());
    countDataRow(row, dialect, columns, tally.nextLine());
    ++tally.rows;
  }
  return true;
}

bool countQuotedRows(InputFile& input, const Dialect& dialect, std::uint64_t sliceEnd,
                     std::span<std::uint64_t> counts, RowTally& tally, const BlockHook& beforeBlock,
                     QuotedRecords which, MappedWindows* windows) {
  const std::span<std::uint64_t> columns = counts.first(counts.size() - 1);
  QuotedRecordReader reader(dialect);
  while (input.nextOffset() < sliceEnd && (mappedAhead(windows, input) || !input.atEndOfFile())) {
    if (!beforeBlock(input.nextOffset())) return false;
    if (mappedAhead(windows, input) &&
        countMappedRecords(*windows, input, sliceEnd, dialect, counts, tally)) {
      continue;
    }
    // Also fills the buffer when the windows gave nothing.
    if (input.atEndOfFile()) break;
    const RegularRecords counted =
        countRegularWindowRecords(input, sliceEnd, dialect, counts, tally);
    if (counted.records > 0) continue;
    if (!counted.irregularNext && input.extendWindow()) continue;
    if (which == QuotedRecords::regularOnly) return false;
    const std::uint64_t line = tally.nextLine();
    tally.linesInValues += reader.readRecord(input, line) - 1;
    countDataValues(reader.fields(), columns, line);
    ++tally.rows;
  }
  return true;
}

}  // namespace darvelo
