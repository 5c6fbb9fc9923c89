// Entry of the darvelo program.
#include <optional>
#include <string>
#include <vector>

#include "command_line/command_tail.h"
#include "command_line/option_words.h"
#include "documents/page_file.h"
#include "failure/break_request.h"
#include "platform/platform.h"
#include "run/header_check_run.h"

int main(int argc, char** argv) {
  darvelo::platform::ignoreBrokenPipe();
  darvelo::watchForBreaks();
  const std::vector<std::string> arguments = darvelo::platform::commandArguments(argc, argv);
  std::vector<const char*> words;
  for (const std::string& word : arguments) words.push_back(word.c_str());
  std::string tail = darvelo::commandTail(static_cast<int>(words.size()), words.data());
  darvelo::RunOptions options;
  std::optional<std::string> error = darvelo::takeOptionWords(tail, options);
  if (!error && options.htmlFile) error = darvelo::pageFileUsageError(*options.htmlFile);
  if (!error && darvelo::namesStandardInput(tail) &&
      darvelo::platform::isTerminal(darvelo::platform::Stream::input)) {
    error = std::string(darvelo::terminalInputError);
  }
  if (error) {
    // A usage error touches nothing: no screen clear, no file, no prompt.
    const std::string line = *error + "\r\n";
    darvelo::platform::writeConsole(darvelo::platform::Stream::error, line.data(), line.size());
    return darvelo::usageErrorStatus;
  }
  darvelo::HeaderCheckRun run(options);
  return run.execute(tail);
}
