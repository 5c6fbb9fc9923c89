// Entry of the darvelo program.
#include "platform/platform.h"
#include "run/header_check_run.h"
#include "textio/break_request.h"
#include "textio/command_tail.h"

int main(int argc, char** argv) {
  darvelo::platform::ignoreBrokenPipe();
  darvelo::watchForBreaks();
  darvelo::HeaderCheckRun run;
  return run.execute(darvelo::commandTail(argc, argv));
}
