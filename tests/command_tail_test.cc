#include "command_line/command_tail.h"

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

// "-" alone, blanks around it, names standard input; a path to a file called "-" does not.
TEST(CommandTail, NamesStandardInputByADashAlone) {
  for (const char* tail : {"-", " - ", "-   "}) EXPECT_TRUE(namesStandardInput(tail)) << tail;
  for (const char* tail : {"", "./-", "--", "- x", "-x", "\\-"}) {
    EXPECT_FALSE(namesStandardInput(tail)) << tail;
  }
}

// Under --each each argument after the option words is one path as given: blanks,
// CRs and words that only look like options included; "--" ends the options, and an
// argument with a blank is no option word.
TEST(SplitSetArguments, EachArgumentAfterTheOptionWordsIsOnePath) {
  const struct {
    std::vector<std::string> arguments;
    std::string optionText;
    std::vector<std::string> paths;
  } cases[] = {
      {{"--each"}, "--each", {}},
      {{"--each", "a.csv"}, "--each", {"a.csv"}},
      {{"--EACH", "--json", "--sep=,", "a b.csv", "c.csv"}, "--EACH --json --sep=,",
       {"a b.csv", "c.csv"}},
      {{"--each", "a.csv", "--strict"}, "--each", {"a.csv", "--strict"}},
      {{"--each", "--", "--strict", "x"}, "--each --", {"--strict", "x"}},
      {{"--each", "--x.csv"}, "--each", {"--x.csv"}},
      {{"--each", "--json x", "y"}, "--each", {"--json x", "y"}},
      {{"--each", "a\rb", "-"}, "--each", {"a\rb", "-"}},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"darvelo"};
    for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
    const SetArguments set = splitSetArguments(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(set.optionText, c.optionText) << c.optionText;
    EXPECT_EQ(set.paths, c.paths) << c.optionText;
  }
}

}  // namespace
}  // namespace darvelo
