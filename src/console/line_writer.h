// Composes every line the run writes, item by item, on the console or on a file
// channel. In a file every byte goes as it is; on the console each CR or LF byte
// becomes CR LF, and an item that does not fit the 80 columns left on a started
// line begins a new one.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "files/channel_table.h"
#include "text/number_text.h"

namespace darvelo {

enum class ItemEnding { stayOnLine, endLine };

inline constexpr int consoleTarget = 0;  // any other target is a channel number
inline constexpr std::string_view lineEnd = "\r\n";

class LineWriter {
 public:
  LineWriter(Console& console, ChannelTable& channels) : console_(console), channels_(channels) {}

  // Each writes one item to `target`, then the line end when `ending` says so.
  // File targets raise what ChannelTable::writeBytes raises. A text of the table's
  // goes to the console as such (see Console::write).
  void writeText(int target, std::string_view text, ItemEnding ending,
                 TextOrigin origin = TextOrigin::program);
  // The number item: its number text followed by one blank.
  void writeNumber(int target, double value, ItemEnding ending);
  // The number through a "#" field pattern.
  void writeField(int target, std::uint64_t value, FieldPattern pattern, ItemEnding ending);

 private:
  void writeItem(int target, std::string_view item, ItemEnding ending,
                 TextOrigin origin = TextOrigin::program);
  void writeConsoleItem(std::string_view item, TextOrigin origin);

  Console& console_;
  ChannelTable& channels_;
  std::size_t consoleColumn_ = 0;
};

}  // namespace darvelo
