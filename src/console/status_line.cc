#include "console/status_line.h"

#include <string>

#include "platform/platform.h"

namespace darvelo {
namespace {
bool statusLineShown = false;
constexpr std::string_view eraseLine = "\r\x1b[K";  // column 0, then clear to its end
}  // namespace

void showStatusLine(std::string_view text) {
  // A line that wrapped could not be erased with one line erase.
  const unsigned columns = platform::terminalColumns(platform::Stream::error);
  if (columns > 0 && text.size() >= columns) text = text.substr(0, columns - 1);
  std::string bytes(eraseLine);
  bytes += text;
  platform::writeConsole(platform::Stream::error, bytes.data(), bytes.size());
  statusLineShown = true;
}

void eraseStatusLine() {
  if (!statusLineShown) return;
  platform::writeConsole(platform::Stream::error, eraseLine.data(), eraseLine.size());
  statusLineShown = false;
}

}  // namespace darvelo
