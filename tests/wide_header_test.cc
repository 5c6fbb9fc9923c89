// The widest header at full size: 16,383 columns are stored, compared and listed
// with the right column numbers, and one more column is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/line_writer.h"
#include "files/channel_table.h"
#include "files/work_files.h"
#include "run/alphabetical_list.h"
#include "run/name_comparison.h"
#include "run/table_scan.h"
#include "test_support.h"
#include "text/text_rules.h"

namespace darvelo {
namespace {

using test::codeRaisedBy;
using test::nothingRaised;

// A header line of `count` one-byte fields: the widest that fits a line.
std::string oneByteHeader(int count) {
  std::string line;
  for (int k = 0; k < count; ++k) {
    if (k > 0) line += ';';
    line += static_cast<char>('a' + k % 26);
  }
  return line;
}

class WideHeaderTest : public test::ScratchDirectory {};

TEST_F(WideHeaderTest, SixteenThousandThreeHundredEightyThreeColumnsFitAndOneMoreRaises9) {
  EXPECT_EQ(codeRaisedBy([] { createTables(16384); }), 9);
  ColumnTables tables = createTables(16383);
  EXPECT_EQ(tables.headerCount(), 16383);

  test::writeFile("DARVELO.INP", oneByteHeader(16383) + "\r\nx\r\n");
  ChannelTable channels;
  ASSERT_EQ(codeRaisedBy(
                [&] { storeHeaderNames(channels, WorkInput(), LineRules{}, Dialect{}, tables); }),
            nothingRaised);
  channels.closeChannel(inputChannel);
  EXPECT_EQ(tables.headerNames[1], "a");
  EXPECT_EQ(tables.headerNames[16383], std::string(1, static_cast<char>('a' + 16382 % 26)));

  // 16,384 fields fit a line only when some are empty.
  test::writeFile("DARVELO.INP", std::string(16383, ';') + "\r\nx\r\n");
  ColumnTables full = createTables(16383);
  EXPECT_EQ(
      codeRaisedBy([&] { storeHeaderNames(channels, WorkInput(), LineRules{}, Dialect{}, full); }),
      9);
}

// 16,383 distinct two-byte names: two such names have equal sums and products only
// when they hold the same two bytes, so printable names of two sorted bytes without
// capitals are no look-alikes, and the planted ones at both ends are the only
// findings.
std::vector<std::string> distinctPairNames() {
  std::vector<std::string> names{"", "ab"};
  for (int first = 33; first < 256 && names.size() < 16382; ++first) {
    for (int second = first; second < 256 && names.size() < 16382; ++second) {
      const bool capital = (first >= 'A' && first <= 'Z') || (second >= 'A' && second <= 'Z');
      const std::string name{static_cast<char>(first), static_cast<char>(second)};
      if (!capital && name != "ab") names.push_back(name);
    }
  }
  names.push_back("AB");
  names.push_back("BA");
  return names;
}

TEST_F(WideHeaderTest, FullWidthComparisonAndListNameTheLastColumns) {
  std::vector<std::string> names = distinctPairNames();
  ASSERT_EQ(names.size(), 16384u);
  Console console;
  ChannelTable channels;
  LineWriter writer(console, channels);
  channels.openOutput(reportChannel, "DARVELO.OUT");
  channels.openOutput(listChannel, "darvelo.lis");
  ::testing::internal::CaptureStdout();
  const std::uint64_t findings = writeNameComparison(writer, names);
  console.flush();
  const std::string shown = ::testing::internal::GetCapturedStdout();
  sortHeaderNames(names);
  writeAlphabeticalList(writer, names);
  channels.closeChannel(listChannel);
  channels.closeChannel(reportChannel);

  const std::string expected =
      "The Columns ab (col. 1) and AB (col. 16382) are identical, only lower/upper differences\r\n"
      "The columns ab (col. 1) and AB (col. 16382) seems not too different.\r\n"
      "The columns ab (col. 1) and BA (col. 16383) seems not too different.\r\n"
      "The columns AB (col. 16382) and BA (col. 16383) seems not too different.\r\n";
  EXPECT_EQ(findings, 4u);
  EXPECT_EQ(shown, expected);
  const std::string report = test::readFile("DARVELO.OUT");
  EXPECT_EQ(report.substr(0, report.find("\r\n\r\n") + 2), "Fehleranalyse:\r\n" + expected);

  // The keys are distinct but for the twins ab and AB, so the list is the keys' order.
  std::vector<std::string> keys(names.begin() + 1, names.end());
  for (std::string& key : keys) key = lowerCased(key);
  const auto before = [](const std::string& a, const std::string& b) {
    return compareText(a, b) < 0;
  };
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), before));
  const std::string& last = names.back();
  EXPECT_EQ(report.substr(report.size() - 13), "\r\n%16383 " + last + "\r\n");
  const std::string list = test::readFile("darvelo.lis");
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 16383);
  EXPECT_EQ(list.substr(list.size() - 9), last + ": +" + last + "\r\n");
}

}  // namespace
}  // namespace darvelo
