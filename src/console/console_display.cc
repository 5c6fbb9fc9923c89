/*
 * Converts console text one line at a time, so a line that is not valid UTF-8 does not change how
 * its neighbours are shown.
 */
#include "console/console_display.h"

#include "text/code_pages.h"

namespace darvelo {

std::string utf8Display(std::string_view lines) {
  std::string shown;
  shown.reserve(lines.size());
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    // npos is passed on without the + 1, which would wrap to 0, give an empty line and keep the
    // loop from ending.
    const std::string_view line = lines.substr(0, end == std::string_view::npos ? end : end + 1);
    if (isValidUtf8(line)) {
      shown += line;
    } else {
      shown += utf8FromCodePage(CodePage::cp437, line);
    }
    lines.remove_prefix(line.size());
  }
  return shown;
}

}  // namespace darvelo
