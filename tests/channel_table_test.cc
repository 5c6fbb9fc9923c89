/*
 * Checks the channel table against real files in a scratch directory, through tables of rows that
 * share one loop per test. One test writes patterned bytes in pieces of varying size and compares
 * the closed file with them. The other runs short sequences of opens, reads, writes and closes and
 * compares the code each raises. Every row gets a new ChannelTable, but files stay on disk from
 * row to row, so a row must not rely on a name being unused.
 */
#include "files/channel_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "files/work_files.h"
#include "test_support.h"

namespace darvelo {
namespace {

using test::codeRaisedBy;
using test::nothingRaised;
using test::readFile;
using test::writeFile;

using ChannelTableTest = test::ScratchDirectory;

// The values repeat only after 251 bytes, a prime, so a block lost, doubled or moved by a power of
// two shows up in the comparison: a shift of 65536 bytes is 25 places off in the pattern.
std::string patternBytes(std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t k = 0; k < length; ++k) bytes[k] = static_cast<char>(k * 7 % 251);
  return bytes;
}

// After the close the file holds exactly the written bytes, whatever it held before
// and however the writes fall on the output buffer.
TEST_F(ChannelTableTest, OutputFileHoldsExactlyTheWrittenBytes) {
  const struct {
    std::optional<std::size_t> oldLength;  // nullopt: no file before the open
    std::size_t writtenLength;
    // Must be above 0 in a row that writes bytes, or the write loop would not advance.
    std::size_t pieceLength;
  } cases[] = {
      {std::nullopt, 0, 1},  {std::nullopt, 5, 5},  {1000, 0, 1},
      {1000, 3, 1},          {1000, 999, 100},      {500000, 65536, 65536},
      {500000, 65537, 4096}, {500000, 200000, 511}, {10, 300000, 300000},
  };
  for (const auto& c : cases) {
    // Clears the file of the row before, so that nullopt really means no file.
    std::filesystem::remove("DARVELO.OUT");
    if (c.oldLength) writeFile("DARVELO.OUT", std::string(*c.oldLength, 'o'));
    const std::string written = patternBytes(c.writtenLength);
    ChannelTable channels;
    channels.openOutput(reportChannel, "DARVELO.OUT");
    for (std::size_t at = 0; at < written.size(); at += c.pieceLength) {
      // substr shortens the last piece: 999 bytes in pieces of 100 end with one of 99 at offset
      // 900.
      channels.writeBytes(reportChannel, std::string_view(written).substr(at, c.pieceLength));
    }
    channels.closeChannel(reportChannel);
    // 0 means that no channel is open; it cannot be a channel, since opening it raises 52.
    EXPECT_EQ(channels.firstOpenChannel(), 0);
    // Read while the table still exists, so closeChannel itself must have written out the
    // remaining bytes, not the destructor.
    EXPECT_EQ(readFile("DARVELO.OUT"), written)
        << "old " << c.oldLength.value_or(0) << ", written " << c.writtenLength;
  }
}

TEST_F(ChannelTableTest, ChannelUsesOutsideTheRunsOrderRaiseTheirCodes) {
  writeFile("DARVELO.INP", "a;b\r\n");
  // A directory under a file's name, for the rows that expect 75.
  std::filesystem::create_directory("DARVELO.OUT");
  const struct {
    std::string_view use;
    std::function<void(ChannelTable&)> step;
    int code;
  } cases[] = {
      {"write to a channel never opened", [](ChannelTable& t) { t.writeBytes(listChannel, "x"); },
       52},
      {"read a channel never opened", [](ChannelTable& t) { t.input(inputChannel); }, 52},
      {"write to a closed channel",
       [](ChannelTable& t) {
         t.openOutput(listChannel, "darvelo.lis");
         t.closeChannel(listChannel);
         t.writeBytes(listChannel, "x");
       },
       52},
      {"open channel 0", [](ChannelTable& t) { t.openOutput(0, "darvelo.lis"); }, 52},
      {"open channel 256", [](ChannelTable& t) { t.openInput(256, "DARVELO.INP"); }, 52},
      {"write to an input channel",
       [](ChannelTable& t) {
         t.openInput(inputChannel, "DARVELO.INP");
         t.writeBytes(inputChannel, "x");
       },
       54},
      {"read an output channel",
       [](ChannelTable& t) {
         t.openOutput(listChannel, "darvelo.lis");
         t.input(listChannel);
       },
       54},
      {"write a file open for reading",
       [](ChannelTable& t) {
         t.openInput(inputChannel, "DARVELO.INP");
         // Differs from the open name only in letter case and must still count as the same file.
         t.openOutput(statisticsChannel, "darvelo.inp");
       },
       55},
      {"read a file open for writing",
       [](ChannelTable& t) {
         t.openOutput(listChannel, "darvelo.lis");
         t.openInput(inputChannel, "DARVELO.LIS");
       },
       55},
      {"write one file on two channels",
       [](ChannelTable& t) {
         t.openOutput(listChannel, "darvelo.lis");
         t.openOutput(statisticsChannel, "darvelo.lis");
       },
       55},
      {"read a missing file", [](ChannelTable& t) { t.openInput(inputChannel, "fehlt.csv"); }, 53},
      {"read a directory", [](ChannelTable& t) { t.openInput(inputChannel, "darvelo.out"); }, 75},
      {"write a directory", [](ChannelTable& t) { t.openOutput(reportChannel, "DARVELO.OUT"); },
       75},
      {"write in a missing directory",
       [](ChannelTable& t) { t.openOutput(reportChannel, "fehlt/DARVELO.OUT"); }, 76},
      {"close channels never opened, twice",
       [](ChannelTable& t) {
         t.closeChannel(reportChannel);
         t.closeChannel(reportChannel);
         // Closing accepts even numbers that cannot be opened, such as 0.
         t.closeChannel(0);
         t.closeChannel(999);
       },
       nothingRaised},
      {"read one file twice, one channel after the other",
       [](ChannelTable& t) {
         t.openInput(inputChannel, "DARVELO.INP");
         // Without this close the channel and the file would still be in use at the second open.
         t.closeChannel(inputChannel);
         t.openInput(inputChannel, "DARVELO.INP");
       },
       nothingRaised},
  };
  for (const auto& c : cases) {
    ChannelTable channels;
    EXPECT_EQ(codeRaisedBy([&] { c.step(channels); }), c.code) << c.use;
  }
}

}  // namespace
}  // namespace darvelo
