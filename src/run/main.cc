// Entry of the darvelo program.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "rules/break_request.h"
#include "rules/command_tail.h"
#include "run/header_check_run.h"

int main(int argc, char** argv) {
  darvelo::platform::ignoreBrokenPipe();
  darvelo::watchForBreaks();
  const std::vector<std::string> arguments = darvelo::platform::commandArguments(argc, argv);
  std::vector<const char*> words;
  for (const std::string& word : arguments) words.push_back(word.c_str());
  std::string tail = darvelo::commandTail(static_cast<int>(words.size()), words.data());
  const bool json = darvelo::takeJsonOption(tail);
  using darvelo::RunOutput;
  darvelo::HeaderCheckRun run(json ? RunOutput::jsonDocument : RunOutput::console);
  return run.execute(tail);
}
