// One transient line on a terminal standard error, drawn at the start of the line
// below the console's last complete line. The console erases it before it writes, so
// the screen ends exactly as if it had never been shown.
#pragma once

#include <string_view>

namespace darvelo {

// Draws `text`, cut short of the terminal's width so that it never wraps, as the
// status line, over the one shown before. REQUIRES: standard error is a terminal and
// the console's last line is complete.
void showStatusLine(std::string_view text);
// Erases the status line; does nothing when none is shown.
void eraseStatusLine();

}  // namespace darvelo
