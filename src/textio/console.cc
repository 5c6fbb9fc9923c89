/*
 * Gathers output in memory and passes it on in large pieces: at 64 KB, on flush and at
 * destruction. A hidden console drops its text in write, so flush finds nothing to do.
 */
#include "textio/console.h"

#include "platform/platform.h"
#include "textio/status_line.h"

namespace darvelo {
namespace {
constexpr std::size_t flushThreshold = std::size_t{1} << 16;
}

Console::Console(ConsoleOutput output)
    : hidden_(output == ConsoleOutput::hidden),
      outputIsTerminal_(!hidden_ && platform::isTerminal(platform::Stream::output)),
      interactive_(outputIsTerminal_ && platform::isTerminal(platform::Stream::input)) {
  // Less than flushThreshold is pending between writes, so a write up to that size needs no
  // reallocation.
  if (!hidden_) pending_.reserve(2 * flushThreshold);
}

Console::~Console() { flush(); }

void Console::write(std::string_view bytes) {
  if (hidden_) return;
  pending_ += bytes;
  if (pending_.size() >= flushThreshold) flush();
}

void Console::flush() {
  if (pending_.empty()) return;
  eraseStatusLine();
  platform::writeConsole(platform::Stream::output, pending_.data(), pending_.size());
  pending_.clear();
}

void Console::clearScreen() {
  // Text written earlier must appear before the clear, not on the fresh screen.
  flush();
  if (outputIsTerminal_) platform::clearTerminal();
}

}  // namespace darvelo
