#include "text/shell_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace darvelo {
namespace {

struct QuotingCase {
  std::string word;
  std::string posix;  // as a POSIX shell takes it back
  std::string cmd;    // as cmd.exe and the C runtime of Windows take it back
};

// The words the hints and usage errors name: bare where no interpreter splits or
// expands them, else quoted by each one's rules.
TEST(ShellWords, QuotesWhatTheInterpreterWouldSplitOrExpand) {
  const QuotingCase cases[] = {
      {"--sep=,", "--sep=,", "--sep=,"},
      {"--skip=5", "--skip=5", "--skip=5"},
      {"--sep=tab", "--sep=tab", "--sep=tab"},
      {"./stra\xc3\x9f"
       "e.csv",
       "./stra\xc3\x9f"
       "e.csv",
       "./stra\xc3\x9f"
       "e.csv"},
      {"--sep=|", "'--sep=|'", "\"--sep=|\""},
      {"--sep=;", "'--sep=;'", "--sep=;"},
      {"--escape=\\", "'--escape=\\'", "--escape=\\"},
      {"--sep=&", "'--sep=&'", "\"--sep=&\""},
      {"--sep=^", "'--sep=^'", "\"--sep=^\""},
      {"--sep=$", "'--sep=$'", "--sep=$"},
      {"--sep=*", "'--sep=*'", "--sep=*"},
      {"--sep=~", "'--sep=~'", "--sep=~"},
      {"--sep=#", "'--sep=#'", "--sep=#"},
      {"", "''", "\"\""},
      {"Meine Tabelle.csv", "'Meine Tabelle.csv'", "\"Meine Tabelle.csv\""},
      {"a b\\", "'a b\\'", "\"a b\\\\\""},
      {"--quotes='", "\"--quotes='\"", "--quotes='"},
      {"it's $x", "'it'\\''s $x'", "\"it's $x\""},
      // cmd.exe would take a quote mark in quotes as their end: it is escaped for both.
      {"--quotes=\"", "'--quotes=\"'", "--quotes=\\^\""},
      {"a\\\"|b", "'a\\\"|b'", "a\\\\\\^\"^|b"},
  };
  for (const QuotingCase& c : cases) {
    EXPECT_EQ(shellWord(c.word, ShellRules::posix), c.posix) << c.word;
    EXPECT_EQ(shellWord(c.word, ShellRules::cmd), c.cmd) << c.word;
  }
}

// The lines a user pastes follow the interpreter of the system the run is on.
TEST(ShellWords, ByTheRulesOfThisSystemsInterpreter) {
  const std::vector<std::string> words{"--quotes", "--escape=\\", "--sep=|"};
#ifdef _WIN32
  EXPECT_EQ(shellWords(words), "--quotes --escape=\\ \"--sep=|\"");
#else
  EXPECT_EQ(shellWords(words), "--quotes '--escape=\\' '--sep=|'");
#endif
}

}  // namespace
}  // namespace darvelo
