#include "rules/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace darvelo {
namespace {

// One reading for the whole text, then the escapes JSON requires and no others.
TEST(JsonText, ReadingRuleAndEscapes) {
  const struct {
    std::string_view bytes;
    std::string_view json;
  } cases[] = {
      {"", R"("")"},
      {"Name", R"("Name")"},
      {"Stra\xC3\x9F"
       "e",
       "\"Straße\""},
      {"Stra\xE1"
       "e",
       "\"Straße\""},
      {"\xC3\x9F\xE1", "\"├ƒß\""},  // UTF-8 "ß", then a byte that is not
      {"Say \"hi\"", R"("Say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"\t\n\r\b\f", R"("\t\n\r\b\f")"},
      {std::string_view("\x01\x1F\0", 3), R"("\u0001\u001f\u0000")"},
      {"\x7F/", "\"\x7F/\""},
      {"\x84\t\"", R"("ä\t\"")"},
  };
  for (const auto& c : cases) {
    std::string json = "[";  // appended to, not replaced
    appendJsonString(json, c.bytes);
    EXPECT_EQ(std::string_view(json).substr(0, 1), "[");
    EXPECT_EQ(std::string_view(json).substr(1), c.json)
        << ::testing::PrintToString(std::string(c.bytes));
  }
}

}  // namespace
}  // namespace darvelo
