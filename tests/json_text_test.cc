#include "documents/json_text.h"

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

// A table's name read by its code page, whatever bytes it holds, then the same escapes.
TEST(JsonText, NamesReadByTheTablesCodePage) {
  const struct {
    std::string_view bytes;
    CodePage page;
    std::string_view json;
  } cases[] = {
      {"Stra\xDF"
       "e \"1\"",
       CodePage::cp1252, R"("Straße \"1\"")"},
      {"\x84pfel", CodePage::cp437, "\"äpfel\""},
      {"Stra\xC3\x9F"
       "e",
       CodePage::cp437, "\"Stra├ƒe\""},  // valid UTF-8, but the table is 437
      {"Stra\xC3\x9F"
       "e;L\xE4nge\t",
       CodePage::utf8, R"("Straße;Länge\t")"},
      {"\x81\x8D", CodePage::cp1252, "\"\u0081\u008D\""},  // C1 controls need no escape
      {"Temp\x8Erature", CodePage::mac, "\"Température\""},
  };
  for (const auto& c : cases) {
    std::string json;
    appendJsonString(json, c.bytes, c.page);
    EXPECT_EQ(json, c.json) << ::testing::PrintToString(std::string(c.bytes));
  }
}

}  // namespace
}  // namespace darvelo
