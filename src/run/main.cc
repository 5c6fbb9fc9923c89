// Entry of the darvelo program.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "command_line/command_tail.h"
#include "command_line/option_words.h"
#include "documents/page_file.h"
#include "failure/break_request.h"
#include "platform/platform.h"
#include "run/expected_header.h"
#include "run/header_check_run.h"
#include "text/text_rules.h"

// Checks run in order and each is skipped once an earlier one has set `error`, so the user sees
// the first problem only. The exit status is the usage error status or whatever the run returns.
int main(int argc, char** argv) {
  darvelo::platform::ignoreBrokenPipe();
  darvelo::watchForBreaks();
  const std::vector<std::string> arguments = darvelo::platform::commandArguments(argc, argv);
  // These pointers refer to the strings in `arguments`, which must stay unchanged until the tail
  // is built.
  std::vector<const char*> words;
  for (const std::string& word : arguments) words.push_back(word.c_str());
  std::string tail = darvelo::commandTail(static_cast<int>(words.size()), words.data());
  darvelo::RunOptions options;
  std::optional<std::string> error = darvelo::takeOptionWords(tail, options);
  if (!error && options.htmlFile) error = darvelo::pageFileUsageError(*options.htmlFile);
  // The terminal is queried only when the tail names standard input.
  if (!error && darvelo::namesStandardInput(tail) &&
      darvelo::platform::isTerminal(darvelo::platform::Stream::input)) {
    error = std::string(darvelo::terminalInputError);
  }
  std::optional<darvelo::ExpectedHeader> expected;
  if (!error && options.expectFile) {
    // The result holds either a refusal text or the header, told apart by type.
    auto read = darvelo::readExpectedHeader(*options.expectFile, options, darvelo::trimSpaces(tail));
    if (std::string* refusal = std::get_if<std::string>(&read)) {
      error = *refusal;
    } else {
      expected = std::move(std::get<darvelo::ExpectedHeader>(read));
    }
  }
  if (error) {
    // A usage error touches nothing: no screen clear, no file, no prompt.
    const std::string line = *error + "\r\n";
    darvelo::platform::writeConsole(darvelo::platform::Stream::error, line.data(), line.size());
    return darvelo::usageErrorStatus;
  }
  // `expected` stays empty when no expected header was asked for.
  darvelo::HeaderCheckRun run(options, std::move(expected));
  return run.execute(tail);
}
