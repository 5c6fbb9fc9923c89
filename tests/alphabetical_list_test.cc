#include "run/alphabetical_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/line_writer.h"
#include "files/channel_table.h"
#include "files/work_files.h"
#include "test_support.h"
#include "text/text_rules.h"

namespace darvelo {
namespace {

// The header names as the run holds them: entry 0 unused, the columns from 1.
std::vector<std::string> sortedNames(const std::vector<std::string>& names) {
  std::vector<std::string> headerNames{""};
  headerNames.insert(headerNames.end(), names.begin(), names.end());
  sortHeaderNames(headerNames);
  return {headerNames.begin() + 1, headerNames.end()};
}

TEST(AlphabeticalList, SortsCaseBlindByTheExchangeSort) {
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> sorted;
  } cases[] = {
      {{"Name", "Vorname", "Ort", "Alter"}, {"Alter", "Name", "Ort", "Vorname"}},
      {{"Zebra",
        "\x8E"
        "rger",
        "apfel", "_x", "Apfel1", "", "b",
        "\x84"
        "rger"},
       {"", "_x", "apfel", "Apfel1", "b", "Zebra",
        "\x84"
        "rger",
        "\x8E"
        "rger"}},
      {{"Name", "NAME", "alpha"}, {"alpha", "NAME", "Name"}},
      {{"NAME", "Name"}, {"NAME", "Name"}},
      {{"Name", "NAME"}, {"Name", "NAME"}},
      {{"Zebra", "Name", "Alter"}, {"Alter", "Name", "Zebra"}},
      {{"b", "", "a"}, {"", "a", "b"}},
      {{"Apfel1", "apfel"}, {"apfel", "Apfel1"}},
      {{"b", "a", "b"}, {"a", "b", "b"}},
      {{"~", "{", "a", "0", "[", "Z", "`", "\x80"}, {"0", "[", "`", "a", "Z", "{", "~", "\x80"}},
      {{"x"}, {"x"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sortedNames(c.names), c.sorted) << ::testing::PrintToString(c.names);
  }
}

// The exchange sort as it reads: for each i, every later entry j whose lower-cased
// key is smaller changes places with entry i.
std::vector<std::string> exchangeSorted(std::vector<std::string> names) {
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      if (lowerCased(names[i]) > lowerCased(names[j])) std::swap(names[i], names[j]);
    }
  }
  return names;
}

// Many small headers full of names equal but for letter case: their order is the one
// the exchanges give, not the header's.
TEST(AlphabeticalList, OrderIsThatOfEveryExchange) {
  std::mt19937 random(1);
  const std::string_view bytes = "aAbB_\x84";
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> names(1 + random() % 40);
    for (std::string& name : names) name = test::randomName(random, random() % 4, bytes);
    ASSERT_EQ(sortedNames(names), exchangeSorted(names)) << ::testing::PrintToString(names);
  }
}

// A few hundred names, many of them equal but for letter case, a fifth of them
// identical to an earlier one: the report section and the list file hold them in the
// order of every exchange.
class AlphabeticalListOutputTest : public test::ScratchDirectory {};

TEST_F(AlphabeticalListOutputTest, ReportAndListFileOfAFewHundredNamesFollowEveryExchange) {
  std::mt19937 random(8000);
  const std::string_view bytes = "aAbBcCzZ_ 9\x84\x8E";
  std::vector<std::string> names;
  while (names.size() < 400) {
    if (!names.empty() && random() % 5 == 0) {
      names.push_back(names[random() % names.size()]);
      continue;
    }
    names.push_back(test::randomName(random, random() % 5, bytes));
  }
  std::string report = "\r\nAlphabetische Liste:\r\n", list;
  int position = 0;
  for (const std::string& name : exchangeSorted(names)) {
    const std::string number = std::to_string(++position);
    report += std::string(4 - number.size(), ' ') + number + " " + name + "\r\n";
    list += name + ": +" + name + "\r\n";
  }
  {
    Console console;
    ChannelTable channels;
    LineWriter writer(console, channels);
    channels.openOutput(reportChannel, "DARVELO.OUT");
    channels.openOutput(listChannel, "darvelo.lis");
    std::vector<std::string> headerNames{""};
    headerNames.insert(headerNames.end(), names.begin(), names.end());
    sortHeaderNames(headerNames);
    writeAlphabeticalList(writer, headerNames);
    channels.closeChannel(listChannel);
    channels.closeChannel(reportChannel);
  }
  EXPECT_EQ(test::readFile("DARVELO.OUT"), report);
  EXPECT_EQ(test::readFile("darvelo.lis"), list);
}

}  // namespace
}  // namespace darvelo
