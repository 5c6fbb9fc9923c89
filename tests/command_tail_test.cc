#include "rules/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace darvelo {
namespace {

// The arguments are joined by single blanks, whatever their length; then the leading
// blanks go and the text ends before a CR or NUL. Letters stay as typed.
TEST(CommandTail, JoinsSkipsBlanksAndCutsAtACarriageReturn) {
  const std::string a130(130, 'a'), a40000(40000, 'a');
  const struct {
    std::vector<std::string> arguments;
    std::string tail;
  } cases[] = {
      {{}, ""},
      {{""}, ""},
      {{"Kunden.CSV"}, "Kunden.CSV"},
      {{"Meine", "Tabelle.csv"}, "Meine Tabelle.csv"},
      {{"  a  ", "b "}, "a   b "},
      {{"", "x"}, "x"},
      {{"ab\rcd", "ef"}, "ab"},
      {{"\r", "x"}, ""},
      {{"\x84"
        "`az{\x9A"
        "~"},
       "\x84"
       "`az{\x9A"
       "~"},
      {{a130, "bc"}, a130 + " bc"},
      {{std::string(10, ' ') + a130}, a130},
      {{a40000}, a40000},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"darvelo"};
    for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
    EXPECT_EQ(commandTail(static_cast<int>(argv.size()), argv.data()), c.tail)
        << c.arguments.size() << " arguments, first '"
        << (c.arguments.empty() ? "" : c.arguments[0]) << "'";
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
