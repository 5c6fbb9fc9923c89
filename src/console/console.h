// Standard output as the console: bytes are collected and written in large blocks;
// a console that cannot be written to (a closed pipe, a full disk) is ignored. A
// status line on standard error is erased before the console writes. A terminal that
// shows UTF-8 gets each line as console_display.h gives it, and the table's own bytes
// read by the table's code page; everything else gets the bytes as they are. A hidden
// console keeps standard output for another use: it drops every byte, never clears and
// is never interactive.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/code_pages.h"

namespace darvelo {

enum class ConsoleOutput { shown, hidden };
// Where console bytes come from: the program's own texts, or a table (its names).
enum class TextOrigin { program, table };

class Console {
 public:
  explicit Console(ConsoleOutput output = ConsoleOutput::shown);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Bytes of the table go to a UTF-8 terminal read by the page readTableTextBy set,
  // and as they are until it is set.
  void write(std::string_view bytes, TextOrigin origin = TextOrigin::program);
  void readTableTextBy(CodePage page) { tablePage_ = page; }
  // Hands the collected bytes to standard output now.
  void flush();
  // Clears the visible screen and homes the cursor when standard output is a
  // terminal; writes nothing otherwise.
  void clearScreen();
  // True when both standard input and standard output are terminals and the console
  // is shown, fixed at start.
  bool interactive() const { return interactive_; }

 private:
  void handOver(std::size_t size);

  std::string pending_;
  bool hidden_;
  bool outputIsTerminal_;
  bool interactive_;
  bool showsUtf8_;
  std::optional<CodePage> tablePage_;
};

}  // namespace darvelo
