// Entry of the darvelo program: the command line's words, then the run over one table
// or, under --each, over a set of tables.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "command_line/command_tail.h"
#include "command_line/option_words.h"
#include "documents/page_file.h"
#include "failure/run_time_error.h"
#include "failure/break_request.h"
#include "platform/platform.h"
#include "run/expected_header.h"
#include "run/header_check_run.h"
#include "run/program_information.h"
#include "sets/set_run.h"
#include "text/text_rules.h"

namespace {

// Return the usage error's line of a run over a set of tables, if any.
std::optional<std::string> setUsageError(const std::vector<std::string>& paths) {
  if (paths.empty()) return std::string(darvelo::noPathError);
  for (const std::string& path : paths) {
    if (path.empty()) return std::string(darvelo::emptyPathError);
    if (path == darvelo::standardInputName &&
        darvelo::platform::isTerminal(darvelo::platform::Stream::input)) {
      return std::string(darvelo::terminalPathListError);
    }
  }
  return std::nullopt;
}

// Returns the status of a run under --json whose document may not have reached
// standard output (a full disk): a normal end whose result was lost is none, and says
// so on standard error. The console's lines are a screen's: a run without --json
// ends as it would have with them shown.
int statusAfterDocument(int status, const darvelo::RunOptions& options) {
  if (!options.json) return status;
  const std::string fault = darvelo::platform::consoleWriteFault(darvelo::platform::Stream::output);
  if (fault.empty()) return status;
  const std::string line =
      "darvelo: the JSON document was not written whole to standard output: " + fault + "\r\n";
  darvelo::platform::writeConsole(darvelo::platform::Stream::error, line.data(), line.size());
  return status == 0 ? static_cast<int>(darvelo::ErrorCode::deviceIoError) : status;
}

}  // namespace

int main(int argc, char** argv) {
  darvelo::platform::ignoreBrokenPipe();
  darvelo::watchForBreaks();
  const std::vector<std::string> arguments = darvelo::platform::commandArguments(argc, argv);
  std::vector<const char*> words;
  for (const std::string& word : arguments) words.push_back(word.c_str());
  const int wordCount = static_cast<int>(words.size());
  std::string tail = darvelo::commandTail(wordCount, words.data());
  darvelo::RunOptions options;
  std::optional<std::string> error = darvelo::takeOptionWords(tail, options);
  std::vector<std::string> paths;
  if (!error && options.each) {
    // The options of a set are its leading words alone: each argument after them is a
    // path, blanks and all.
    darvelo::SetArguments set = darvelo::splitSetArguments(wordCount, words.data());
    options = {};
    error = darvelo::takeOptionWords(set.optionText, options);
    options.each = true;
    paths = std::move(set.paths);
    if (!error) error = setUsageError(paths);
  } else if (!error && darvelo::namesStandardInput(tail) &&
             darvelo::platform::isTerminal(darvelo::platform::Stream::input)) {
    error = std::string(darvelo::terminalInputError);
  }
  if (!error && options.htmlFile) error = darvelo::pageFileUsageError(*options.htmlFile);
  std::optional<darvelo::ExpectedHeader> expected;
  if (!error && options.expectFile) {
    // A set has no one table whose name could choose among a CSV on the Web file's.
    const std::string_view table = options.each ? std::string_view() : darvelo::trimSpaces(tail);
    auto read = darvelo::readExpectedHeader(*options.expectFile, options, table);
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
  // "--each --help" asks for the usage as the run without --each does.
  const bool information = paths.size() == 1 && !options.optionsEnded &&
                           darvelo::requestedInformation(darvelo::lowerCased(paths.front()));
  if (options.each && !information) {
    return statusAfterDocument(darvelo::runOverSet(options, paths, expected), options);
  }
  // The run's console hands over what it holds when the run is gone.
  const int status = darvelo::HeaderCheckRun(options, std::move(expected)).execute(tail);
  return statusAfterDocument(status, options);
}
