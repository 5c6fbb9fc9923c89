/*
 * Checks the JSON text of a set of tables in two ways, both from the set that smallSet builds by
 * hand. One test compares the start and end of the text byte for byte. The other parses it and
 * compares each table's entry with what writeJsonDocument gives for the same reading. The expected
 * texts repeat the fixtures' sources, names, counts and order, so a change to a fixture usually
 * needs a change there too.
 */
#include "sets/set_document.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "documents/json_document.h"

namespace darvelo {
namespace {

// Collects what a writer hands out piece by piece. The lambda appends each piece at once, so no
// view is kept after its call, and it converts to the DocumentSink that the callers' lambdas take.
template <typename Write>
std::string textOf(Write write) {
  std::string text;
  write([&](std::string_view piece) { text += piece; });
  return text;
}

// A table read to its end: a 1252 header, its columns filled unevenly, a finding on
// its first two, read under --auto with the words it found.
RunRecord readTable(std::vector<std::string> names) {
  RunRecord record;
  // These two texts must not reach the set's document: an entry's source comes from its SetTable,
  // and a leak would fail the comparison with table.source.
  record.file = "ignored by the set";
  record.source = "ignored by the set";
  record.dialect = Dialect{.separator = ',', .quotes = true, .quoteMark = '"'};
  record.found = std::vector<std::string>{"--sep=,", "--quotes"};
  record.codePage = CodePage::cp1252;
  record.lineRules = LineRules{};
  record.headerCount = static_cast<int>(names.size());
  record.header = names;
  ColumnTables columns = createTables(static_cast<int>(names.size()));
  // Column tables count from 1, so name k goes to slot k + 1. The fills are 0 for the first column
  // and 1 for the second, which lets a swap of columns show.
  for (std::size_t k = 0; k < names.size(); ++k) {
    columns.headerNames[k + 1] = names[k];
    columns.filledCounts[k + 1] = k;
  }
  columns.dataRowCount = 7;
  record.columns = columns;
  // The list exists even when it stays empty, which differs from a reading without findings. The
  // finding pairs columns 1 and 2, hence the check for at least two names.
  record.findings = std::vector<NameFinding>{};
  if (names.size() > 1) record.findings->push_back({1, 2, FindingKind::similar});
  record.alphabetical = names;
  return record;
}

SetTable failedTable() {
  SetTable table;
  table.source = "exports/broken.csv";
  table.status = 62;
  table.failure = FailureDescription{false, 62, "Eingabe hinter Dateiende",
                                     "the table has a header line and no data row", {2, 0}};
  // The reading stops after the header: columns is left unset here, and the document must show it
  // as null.
  table.reading.codePage = CodePage::utf8;
  table.reading.headerCount = 1;
  table.reading.header = std::vector<std::string>{"Ort"};
  return table;
}

// Two groups (the reference's header, and one with a name missing and one renamed), a
// failed table.
SetRecord smallSet() {
  SetRecord set;
  set.status = 1;
  set.reference = {ReferenceOrigin::majority, "exports/2024-01.csv", {"Ort", "Straße"}, 2};
  const std::vector<HeaderChange> renamed = {
      {HeaderChangeKind::renamed, "Strasse", 1, "Straße", 2},
      {HeaderChangeKind::missing, std::nullopt, std::nullopt, "Ort", 1}};
  // The numbers in braces are indices into set.tables, so the sources below must keep this order:
  // tables 0 and 1 share the reference's header, table 2 has the renamed one.
  set.groups = {{{"Ort", "Straße"}, {0, 1}, {}}, {{"Strasse"}, {2}, renamed}};
  set.tables.resize(3);
  const char* sources[] = {"exports/2024-01.csv", "exports/2024-02.csv", "exports/2024-03.csv"};
  for (std::size_t k = 0; k < 3; ++k) {
    set.tables[k].source = sources[k];
    // The reading holds the raw 1252 byte DF while the group's header is UTF-8, so the writer has
    // to convert by the code page. The literal is split because the hex escape would otherwise
    // take in the e that follows.
    set.tables[k].reading = readTable(k < 2 ? std::vector<std::string>{"Ort", "Stra\xDF" "e"}
                                            : std::vector<std::string>{"Strasse"});
    set.tables[k].group = k < 2 ? 0 : 1;
  }
  set.tables[2].changes = renamed;
  // Appended after the loop as table 3, with no group and no changes.
  set.tables.push_back(failedTable());
  set.changeCount = 2;
  set.failedCount = 1;
  return set;
}

// The set's own parts, byte for byte: the reference, the groups with their first and
// last tables, each change with its nulls, and the totals.
TEST(SetDocument, ReferenceGroupsChangesAndTotals) {
  const std::string document =
      textOf([](const DocumentSink& out) { writeSetDocument(smallSet(), out); });
  const std::string head =
      "{\n  \"kind\": \"set\",\n  \"status\": 1,\n  \"reference\": {\n"
      "    \"from\": \"majority\",\n    \"source\": \"exports/2024-01.csv\",\n"
      "    \"names\": [\n      \"Ort\",\n      \"Straße\"\n    ],\n    \"tables\": 2\n  },\n"
      "  \"groups\": [\n    {\n      \"header\": [\n        \"Ort\",\n        \"Straße\"\n"
      "      ],\n      \"tables\": 2,\n      \"first\": \"exports/2024-01.csv\",\n"
      "      \"last\": \"exports/2024-02.csv\",\n      \"changes\": []\n    },\n"
      "    {\n      \"header\": [\n        \"Strasse\"\n      ],\n      \"tables\": 1,\n"
      "      \"first\": \"exports/2024-03.csv\",\n      \"last\": \"exports/2024-03.csv\",\n"
      "      \"changes\": [\n"
      "        {\"kind\": \"renamed\", \"name\": \"Strasse\", \"position\": 1, "
      "\"reference\": \"Straße\", \"referencePosition\": 2},\n"
      "        {\"kind\": \"missing\", \"name\": null, \"position\": null, "
      "\"reference\": \"Ort\", \"referencePosition\": 1}\n      ]\n    }\n  ],\n"
      "  \"tables\": [\n    {\n      \"source\": \"exports/2024-01.csv\",\n";
  EXPECT_EQ(document.substr(0, head.size()), head);
  // The failed table comes last, so the tail starts with its empty changes and null group.
  const std::string tail =
      "      \"changes\": [],\n      \"group\": null\n    }\n  ],\n"
      "  \"totals\": {\"tables\": 4, \"headers\": 2, \"changes\": 2, \"failed\": 1}\n}\n";
  // Sizes are unsigned: a document shorter than the tail would wrap the subtraction below and make
  // substr throw.
  ASSERT_GE(document.size(), tail.size());
  EXPECT_EQ(document.substr(document.size() - tail.size()), tail);
  EXPECT_TRUE(nlohmann::json::accept(document));
}

// Each table's reading holds the keys of the single run's document, with the same
// values: read to the end, and stopped by a failure with the parts not reached null.
TEST(SetDocument, EachTableReadsAsTheSingleDocument) {
  const SetRecord set = smallSet();
  const nlohmann::json document = nlohmann::json::parse(
      textOf([&](const DocumentSink& out) { writeSetDocument(set, out); }));
  // Stops before the loop if the counts differ, since a const json array must not be indexed past
  // its end.
  ASSERT_EQ(document["tables"].size(), set.tables.size());
  for (std::size_t k = 0; k < set.tables.size(); ++k) {
    const SetTable& table = set.tables[k];
    const nlohmann::json single = nlohmann::json::parse(textOf([&](const DocumentSink& out) {
      writeJsonDocument(table.reading, table.status, table.failure ? &*table.failure : nullptr,
                        out);
    }));
    const nlohmann::json& entry = document["tables"][k];
    for (const char* key : {"status", "error", "dialect", "codePage", "header", "headerCount",
                            "dataRows", "columns", "findings"}) {
      EXPECT_EQ(entry[key], single[key]) << table.source << " " << key;
    }
    EXPECT_EQ(entry["source"], table.source);
    // Nine keys compared above plus source, changes and group make 12, so an additional key in an
    // entry fails here.
    EXPECT_EQ(entry.size(), 12u);
  }
  // Fixed values beside the comparison, because a mistake shared by both writers would pass it.
  // The indices are zero-based, as is the group number.
  EXPECT_EQ(document["tables"][0]["header"][1], "Straße");
  EXPECT_EQ(document["tables"][3]["columns"], nullptr);
  EXPECT_EQ(document["tables"][3]["error"]["row"], 2);
  EXPECT_EQ(document["tables"][2]["group"], 1);
}

}  // namespace
}  // namespace darvelo
