#include "textio/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace darvelo {
namespace {

// The arguments are joined by single blanks and cut to 126 bytes; then the leading
// blanks go, the text ends before a CR, and "a" to "z" are raised.
TEST(CommandTail, JoinsCutsSkipsBlanksAndRaisesLetters) {
  const std::string a125(125, 'a'), a126(126, 'a'), a130(130, 'a');
  const struct {
    std::vector<std::string> arguments;
    std::string tail;
  } cases[] = {
      {{}, ""},
      {{""}, ""},
      {{"kunden.csv"}, "KUNDEN.CSV"},
      {{"Meine", "Tabelle.csv"}, "MEINE TABELLE.CSV"},
      {{"  a  ", "b "}, "A   B "},
      {{"", "x"}, "X"},
      {{"ab\rcd", "ef"}, "AB"},
      {{"\r", "x"}, ""},
      {{"\x84" "`az{\x9A" "~"}, "\x84" "`AZ{\x9A" "~"},
      {{a126}, std::string(126, 'A')},
      {{a130}, std::string(126, 'A')},
      {{a125, "bc"}, std::string(125, 'A') + " "},
      {{std::string(10, ' ') + a130}, std::string(116, 'A')},
      {{"", "", "", a130}, std::string(123, 'A')},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"darvelo"};
    for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
    EXPECT_EQ(commandTail(static_cast<int>(argv.size()), argv.data()), c.tail)
        << c.arguments.size() << " arguments, first '" << (c.arguments.empty() ? "" : c.arguments[0])
        << "'";
  }
}

// The option is the whole first word of the prepared tail, in any letter case; it
// goes with the blanks after it, and the rest stays as it was.
TEST(CommandTail, JsonOptionIsTakenOffTheFirstWordOnly) {
  const struct {
    std::string tail;
    bool taken;
    std::string rest;
  } cases[] = {
      {"--JSON", true, ""},
      {"--JSON   ", true, ""},
      {"--JSON KUNDEN.CSV", true, "KUNDEN.CSV"},
      {"--JSON   MEINE  TABELLE.CSV ", true, "MEINE  TABELLE.CSV "},
      {"--JSON --JSON", true, "--JSON"},
      {"--json Kunden.csv", true, "Kunden.csv"},
      {"--Json", true, ""},
      {"--JSONX", false, "--JSONX"},
      {"--JSON.CSV", false, "--JSON.CSV"},
      {"--JSO", false, "--JSO"},
      {"KUNDEN.CSV --JSON", false, "KUNDEN.CSV --JSON"},
      {"-JSON", false, "-JSON"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    std::string tail = c.tail;
    EXPECT_EQ(takeJsonOption(tail), c.taken) << c.tail;
    EXPECT_EQ(tail, c.rest) << c.tail;
  }
}

}  // namespace
}  // namespace darvelo
