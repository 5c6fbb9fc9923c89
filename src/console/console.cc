#include "console/console.h"

#include "console/console_display.h"
#include "console/status_line.h"
#include "platform/platform.h"

namespace darvelo {
namespace {
constexpr std::size_t flushThreshold = std::size_t{1} << 16;
}

Console::Console(ConsoleOutput output)
    : hidden_(output == ConsoleOutput::hidden),
      outputIsTerminal_(!hidden_ && platform::isTerminal(platform::Stream::output)),
      interactive_(outputIsTerminal_ && platform::isTerminal(platform::Stream::input)),
      showsUtf8_(outputIsTerminal_ && platform::showsUtf8(platform::Stream::output)) {
  if (!hidden_) pending_.reserve(2 * flushThreshold);
}

Console::~Console() { flush(); }

void Console::write(std::string_view bytes, TextOrigin origin) {
  if (hidden_) return;
  // Read by the table's page they are UTF-8: a line of them and ASCII shows as it is.
  if (origin == TextOrigin::table && showsUtf8_ && tablePage_) {
    pending_ += utf8FromCodePage(*tablePage_, bytes);
  } else {
    pending_ += bytes;
  }
  if (pending_.size() < flushThreshold) return;
  // A UTF-8 terminal judges each line whole, so only complete lines go early (none
  // when no line is complete: npos + 1 is 0).
  handOver(showsUtf8_ ? pending_.rfind('\n') + 1 : pending_.size());
}

void Console::flush() { handOver(pending_.size()); }

void Console::handOver(std::size_t size) {
  if (size == 0) return;
  eraseStatusLine();
  const std::string_view bytes(pending_.data(), size);
  if (showsUtf8_) {
    const std::string shown = utf8Display(bytes);
    platform::writeConsole(platform::Stream::output, shown.data(), shown.size());
  } else {
    platform::writeConsole(platform::Stream::output, bytes.data(), bytes.size());
  }
  pending_.erase(0, size);
}

void Console::clearScreen() {
  flush();
  if (outputIsTerminal_) platform::clearTerminal();
}

}  // namespace darvelo
