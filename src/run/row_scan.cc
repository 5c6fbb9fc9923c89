#include "run/row_scan.h"

#include <algorithm>
#include <string>

#include "run/row_block_scan.h"
#include "run/row_count.h"

namespace darvelo {
namespace {

// Counts the clean rows at the start of the window whose rows `ends` ends; false when
// its first row is not clean or not complete in it.
bool countWindowRows(InputFile& input, RowEnds ends, std::uint64_t sliceEnd,
                     std::span<std::uint64_t> counts, RowTally& tally) {
  const std::span<const unsigned char> window = input.window();
  const unsigned char* const begin = window.data();
  // The byte after a row's CR must be in view to see whether an LF belongs to it.
  const std::uint64_t toSliceEnd = sliceEnd - input.nextOffset();
  const unsigned char* const usableEnd =
      begin + std::min<std::uint64_t>(toSliceEnd, window.size() - 1);
  const CleanRows counted = countCleanRows(begin, usableEnd, ends, tally.nextLine(), counts);
  if (counted.rows == 0) return false;
  input.consume(static_cast<std::size_t>(counted.next - begin));
  tally.rows += counted.rows;
  return true;
}

// The row ends of the input's line rules, where any CR may stand.
RowEnds rowEndsOf(const InputFile& input) {
  return input.lineRules().lfEndsLines ? RowEnds::crOrLf : RowEnds::cr;
}

// Most files of the LF rules hold no CR at all: their rows go the fastest way, and
// a stretch with a CR in its first row the general one.
bool countCleanWindowRows(InputFile& input, std::uint64_t sliceEnd, std::span<std::uint64_t> counts,
                          RowTally& tally) {
  const RowEnds ends = rowEndsOf(input);
  if (ends == RowEnds::crOrLf && countWindowRows(input, RowEnds::lf, sliceEnd, counts, tally)) {
    return true;
  }
  return countWindowRows(input, ends, sliceEnd, counts, tally);
}

bool firstRowIsIrregular(const InputFile& input) {
  const std::span<const unsigned char> window = input.window();
  const unsigned char* const usableEnd = window.data() + window.size() - 1;
  return findIrregularByte(window.data(), usableEnd, rowEndsOf(input)) != usableEnd;
}

}  // namespace

bool countRows(InputFile& input, std::uint64_t sliceEnd, std::span<std::uint64_t> counts,
               RowTally& tally, const BlockHook& beforeBlock) {
  const std::span<std::uint64_t> columns = counts.first(counts.size() - 1);
  std::string row;
  while (input.nextOffset() < sliceEnd && !input.atEndOfFile()) {
    if (!beforeBlock(input.nextOffset())) return false;
    if (countCleanWindowRows(input, sliceEnd, counts, tally)) continue;
    if (!firstRowIsIrregular(input) && input.extendWindow()) continue;
    input.readLine(row, tally.nextLine());
    countDataRow(row, columns, tally.nextLine());
    ++tally.rows;
  }
  return true;
}

}  // namespace darvelo
