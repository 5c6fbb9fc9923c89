#include "documents/json_document.h"

#include <gtest/gtest.h>

#include <string>

namespace darvelo {
namespace {

std::string documentOf(const RunRecord& record) {
  std::string document;
  writeJsonDocument(record, 0, nullptr, [&](std::string_view piece) { document += piece; });
  return document;
}

// The dialect line: the quote mark and the escape as one-character strings, null
// without quotes (whatever the unread parts hold); the words --auto found as a list,
// empty for the default dialect, null without --auto.
TEST(JsonDocument, DialectWithItsQuoteMarkEscapeAndTheWordsFound) {
  const Dialect quoted{
      .separator = ',', .quotes = true, .skip = 2, .quoteMark = '\'', .escape = '\\'};
  const Dialect unquoted{.separator = '\t', .quoteMark = '\'', .escape = '\\'};
  const struct {
    Dialect dialect;
    std::optional<std::vector<std::string>> found;
    std::string_view line;
  } cases[] = {
      {Dialect{}, std::nullopt,
       R"("dialect": {"separator": ";", "quotes": false, "skip": 0, "quote": null, )"
       R"("escape": null, "found": null})"},
      {Dialect{.quotes = true}, std::vector<std::string>{},
       R"("dialect": {"separator": ";", "quotes": true, "skip": 0, "quote": "\"", )"
       R"("escape": null, "found": []})"},
      {quoted, std::vector<std::string>{"--sep=,", "--quotes='", "--escape=\\", "--skip=2"},
       R"("dialect": {"separator": ",", "quotes": true, "skip": 2, "quote": "'", )"
       R"("escape": "\\", "found": ["--sep=,", "--quotes='", "--escape=\\", "--skip=2"]})"},
      {unquoted, std::nullopt,
       R"("dialect": {"separator": "\t", "quotes": false, "skip": 0, "quote": null, )"
       R"("escape": null, "found": null})"},
  };
  for (const auto& c : cases) {
    RunRecord record;
    record.dialect = c.dialect;
    record.found = c.found;
    const std::string document = documentOf(record);
    EXPECT_NE(document.find("\n  " + std::string(c.line) + ",\n"), std::string::npos) << document;
  }
}

// The header names come with the first pass, in column order, read by the code page;
// the columns only with the scan.
TEST(JsonDocument, HeaderBeforeTheColumns) {
  RunRecord record;
  EXPECT_NE(documentOf(record).find("\n  \"header\": null,\n  \"columns\": null,"),
            std::string::npos);
  record.codePage = CodePage::cp1252;
  record.header = {
      "Stra\xDF"
      "e",
      "", "Ort"};
  EXPECT_NE(documentOf(record).find("\n  \"header\": [\n    \"Straße\",\n    \"\",\n    "
                                    "\"Ort\"\n  ],\n  \"columns\": null,"),
            std::string::npos)
      << documentOf(record);
}

}  // namespace
}  // namespace darvelo
