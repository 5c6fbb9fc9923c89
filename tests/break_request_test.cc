#include "failure/break_request.h"

#include <gtest/gtest.h>

#include <csignal>

#include "console/line_writer.h"
#include "run/failure_stop.h"
#include "test_support.h"

namespace darvelo {
namespace {

using BreakRequestTest = test::ScratchDirectory;

// An interrupt signal between the two items of a statistics line: the item after it
// is not written, so the file ends with the name; a second signal while the stop
// closes the file has no effect. The console is not interactive here.
TEST_F(BreakRequestTest, ActedOnAtTheNextItemAndIgnoredWhileStopping) {
  constexpr int channel = 4;
  ::testing::internal::CaptureStdout();
  int exitStatus;
  {
    watchForBreaks();
    Console console;
    ChannelTable channels;
    LineWriter writer(console, channels);
    const RunContext context;
    FailureStop stop(console, context);
    stop.guard([&] {
      channels.openOutput(channel, "DARVELO.STA");
      writer.writeText(channel, "Name ", ItemEnding::stayOnLine);
      std::raise(SIGINT);
      writer.writeField(channel, 7, countField, ItemEnding::endLine);
      ADD_FAILURE() << "the break was not acted on";
    });
    stop.guard([&] {
      std::raise(SIGINT);
      checkForBreak();
      channels.closeChannel(channel);
    });
    exitStatus = stop.finish();
  }
  std::signal(SIGINT, SIG_DFL);  // Ctrl+C ends the rest of the tests again
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "*Unterbrochen*");
  EXPECT_EQ(exitStatus, breakExitStatus);
  EXPECT_EQ(test::readFile(directory() / "DARVELO.STA"), "Name ");
}

}  // namespace
}  // namespace darvelo
