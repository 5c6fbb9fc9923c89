// Entry of the darvelo program.
#include "platform/platform.h"
#include "run/header_check_run.h"
#include "textio/break_request.h"
#include "textio/command_tail.h"

int main(int argc, char** argv) {
  darvelo::platform::ignoreBrokenPipe();
  darvelo::watchForBreaks();
  std::string tail = darvelo::commandTail(argc, argv);
  const bool json = darvelo::takeJsonOption(tail);
  using darvelo::RunOutput;
  darvelo::HeaderCheckRun run(json ? RunOutput::jsonDocument : RunOutput::console);
  return run.execute(tail);
}
