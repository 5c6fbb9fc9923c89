/*
 * Turns values into text items and sends each to a file channel or to the console. The public
 * methods build the item, writeItem chooses the target, and writeConsoleItem wraps and splits. The
 * console column is carried from item to item, so text written to the console past this class is
 * not counted.
 */
#include "console/line_writer.h"

#include <algorithm>

#include "failure/break_request.h"

namespace darvelo {
namespace {
constexpr std::size_t consoleWidth = 80;
}

void LineWriter::writeText(int target, std::string_view text, ItemEnding ending,
                           TextOrigin origin) {
  writeItem(target, text, ending, origin);
}

void LineWriter::writeNumber(int target, double value, ItemEnding ending) {
  std::string item = numberText(value);
  item += ' ';
  writeItem(target, item, ending);
}

void LineWriter::writeField(int target, std::uint64_t value, FieldPattern pattern,
                            ItemEnding ending) {
  writeItem(target, formatField(value, pattern), ending);
}

void LineWriter::writeItem(int target, std::string_view item, ItemEnding ending,
                           TextOrigin origin) {
  checkForBreak();
  if (target != consoleTarget) {
    channels_.writeBytes(target, item);
    if (ending == ItemEnding::endLine) channels_.writeBytes(target, lineEnd);
    return;
  }
  writeConsoleItem(item, origin);
  if (ending == ItemEnding::endLine) {
    console_.write(lineEnd);
    consoleColumn_ = 0;
  }
}

void LineWriter::writeConsoleItem(std::string_view item, TextOrigin origin) {
  // The whole item is measured in bytes: at column 70 one of 10 still fits, one of 11 starts a new
  // line. At column 0 even an item longer than 80 is written without a break.
  if (consoleColumn_ != 0 && consoleColumn_ + item.size() > consoleWidth) {
    console_.write(lineEnd);
    consoleColumn_ = 0;
  }
  while (!item.empty()) {
    // Two single-byte searches: a search for a set of bytes tests every byte of the
    // item against the set, which long finding lines cannot afford.
    const std::size_t lineBreak = std::min(item.find('\r'), item.find('\n'));
    // Without a CR or LF the position is npos and the piece is the whole item. "ab\rc" writes
    // "ab", a line end and "c", and leaves the column at 1.
    const std::string_view piece = item.substr(0, lineBreak);
    console_.write(piece, origin);
    consoleColumn_ += piece.size();
    if (lineBreak == std::string_view::npos) return;
    console_.write(lineEnd);
    consoleColumn_ = 0;
    item.remove_prefix(lineBreak + 1);
  }
}

}  // namespace darvelo
