#include "console/console_display.h"

#include <gtest/gtest.h>

#include <string>

namespace darvelo {
namespace {

TEST(ConsoleDisplay, EachLineIsDecidedOnItsOwn) {
  const struct {
    std::string_view lines, shown;
  } cases[] = {
      {"", ""},
      {"Heads: 2 \r\n", "Heads: 2 \r\n"},
      {"Stra\xC3\x9F"
       "e\r\n",
       "Straße\r\n"},
      {"Stra\xE1"
       "e\r\n",
       "Straße\r\n"},
      // A UTF-8 line, a code page line, and the prompt without its line end.
      {"a\xC3\xBC\r\nb\x81\r\ndr\x81"
       "cken",
       "aü\r\nbü\r\ndrücken"},
      // One stray byte makes the whole line code page text, its UTF-8 pair included.
      {"\xC3\xBC \x81\r\n", "├╝ ü\r\n"},
      // A CR alone does not end a line; only the LF does.
      {"\xC3\xBC\r\x81\n\xC3\xBC", "├╝\rü\nü"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8Display(c.lines), c.shown) << c.shown;
}

}  // namespace
}  // namespace darvelo
