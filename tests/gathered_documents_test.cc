#include "sets/gathered_documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/json_document.h"
#include "sets/set_document.h"
#include "test_support.h"

namespace darvelo {
namespace {

std::string documentOf(const RunRecord& record, int status, const FailureDescription* failure) {
  std::string text;
  writeJsonDocument(record, status, failure, [&](std::string_view piece) { text += piece; });
  return text;
}

std::string setDocumentOf(const SetRecord& set) {
  std::string text;
  writeSetDocument(set, [&](std::string_view piece) { text += piece; });
  return text;
}

// A run that read everything: its names in `page`'s bytes, every byte above ASCII
// among them.
RunRecord finishedRecord(CodePage page) {
  std::string highBytes;
  for (unsigned byte = 128; byte < 256; ++byte) highBytes += static_cast<char>(byte);
  const bool utf8 = page == CodePage::utf8 || page == CodePage::utf16;
  const std::vector<std::string> names = {"Kunde", utf8 ? "Gr\xC3\xB6\xC3\x9F" "e" : highBytes,
                                          "", "a\"b\\c\x01", "kunde"};
  RunRecord record;
  record.file = "kunden.csv";
  record.source = "Kunden.csv";
  record.dialect = Dialect{',', true, 2, '\'', '\\'};
  record.found = std::vector<std::string>{"--sep=,", "--quotes='"};
  record.hint = DialectHint{{"--sep=,"}, ""};
  record.headerCount = static_cast<int>(names.size());
  record.lineRules = LineRules{true, true};
  record.codePage = page;
  record.header = names;
  ColumnTables columns = createTables(static_cast<int>(names.size()));
  for (std::size_t k = 0; k < names.size(); ++k) {
    columns.headerNames[k + 1] = names[k];
    columns.filledCounts[k + 1] = k * 3;
    columns.longestNameLength = std::max(columns.longestNameLength, names[k].size());
  }
  columns.dataRowCount = 12;
  record.columns = columns;
  record.findings = std::vector<NameFinding>{{1, 5, FindingKind::caseOnly},
                                             {1, 5, FindingKind::similar}};
  record.alphabetical = std::vector<std::string>{"", names[3], names[0], names[4], names[1]};
  return record;
}

class GatheredDocuments : public test::ScratchDirectory {};

// A run's document read back is the run's reading: written again, the same bytes;
// its names the bytes the run held, in every code page.
TEST_F(GatheredDocuments, ReadsARunsDocumentBackAsTheRunHeldIt) {
  for (const CodePage page : {CodePage::cp437, CodePage::cp850, CodePage::cp1252,
                              CodePage::latin1, CodePage::latin9, CodePage::mac, CodePage::utf8,
                              CodePage::utf16}) {
    const RunRecord record = finishedRecord(page);
    const std::string document = documentOf(record, 1, nullptr);  // --strict with findings
    test::writeFile("run.json", document);
    const auto tables = gatheredTables("run.json");
    ASSERT_TRUE(tables) << codePageName(page);
    ASSERT_EQ(tables->size(), 1u);
    const SetTable& table = tables->front();
    EXPECT_EQ(table.source, "Kunden.csv");
    EXPECT_EQ(table.status, 0) << "the reading's status, not the finding's";
    EXPECT_FALSE(table.failure);
    EXPECT_EQ(table.reading.header, record.header) << codePageName(page);
    EXPECT_EQ(table.reading.columns->headerNames, record.columns->headerNames);
    EXPECT_EQ(table.reading.columns->filledCounts, record.columns->filledCounts);
    EXPECT_EQ(table.reading.columns->longestNameLength, record.columns->longestNameLength);
    EXPECT_EQ(table.reading.findings, record.findings);
    EXPECT_EQ(table.reading.dialect, record.dialect);
    EXPECT_EQ(table.reading.lineRules, record.lineRules);
    EXPECT_FALSE(table.reading.alphabetical) << "a set's readings have none";
    RunRecord withoutAlphabetical = record;
    withoutAlphabetical.alphabetical.reset();
    EXPECT_EQ(documentOf(table.reading, 0, nullptr), documentOf(withoutAlphabetical, 0, nullptr))
        << codePageName(page);
  }
}

// A run that stopped: its status and failure, the parts it did not reach left empty;
// the system's own words in code page 437 as the run held them.
TEST_F(GatheredDocuments, ReadsAStoppedRunAndARunWithoutAName) {
  RunRecord record;
  record.file = "";
  const FailureDescription failure{false, 6, "\x9A" "berlauf", "a count grew too large",
                                   {7, 3}};
  const std::string document = documentOf(record, 6, &failure);
  test::writeFile("stopped.JSON", document);
  const auto tables = gatheredTables("stopped.JSON");
  ASSERT_TRUE(tables);
  const SetTable& table = tables->front();
  EXPECT_EQ(table.source, "stopped.JSON");
  EXPECT_EQ(table.status, 6);
  ASSERT_TRUE(table.failure);
  EXPECT_EQ(table.failure->message, failure.message);
  EXPECT_EQ(table.failure->hint, failure.hint);
  EXPECT_EQ(table.failure->place.line, 7u);
  EXPECT_EQ(table.failure->place.column, 3u);
  EXPECT_FALSE(table.reading.header);
  EXPECT_FALSE(table.reading.columns);
  EXPECT_EQ(documentOf(table.reading, 6, &*table.failure), document);

  // A run of a named table tells of its staged copy where a set tells of the table.
  record.source = "x/k.csv";
  const FailureDescription pastTheLast{false, 9, "Index au\xE1" "erhalb des g\x81ltigen Bereichs",
                                       "line 2 of DARVELO.INP has a value in column 6", {2, 6}};
  test::writeFile("named.json", documentOf(record, 9, &pastTheLast));
  const auto named = gatheredTables("named.json");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->front().source, "x/k.csv");
  EXPECT_EQ(named->front().failure->hint, "line 2 of x/k.csv has a value in column 6");
  EXPECT_EQ(named->front().failure->message, pastTheLast.message);

}

// A document that is not whole stands for none or only some of its tables: it is
// refused (62), where anything else that is no document is left alone.
TEST_F(GatheredDocuments, RefusesADocumentThatIsNotWhole) {
  RunRecord record = finishedRecord(CodePage::utf8);
  const std::string run = documentOf(record, 0, nullptr);
  const FailureDescription interrupted{true, 0, std::string(breakMessage), "stopped", {}};
  SetRecord set;
  set.status = 130;
  set.reference = {ReferenceOrigin::majority, "a/1.csv", {"Kunde"}, 0};
  const struct {
    std::string content;
    int code;
  } cases[] = {
      {"", 62},
      {" \r\n", 62},
      {run.substr(0, run.size() / 2), 62},
      {setDocumentOf(set).substr(0, 30), 62},
      {"{", 62},
      {documentOf(record, 130, &interrupted), 62},
      {setDocumentOf(set), 62},
      {run, test::nothingRaised},
      {R"({"fields": [{"name": "a"}]})", test::nothingRaised},
      {R"({"fields": [{"name": )", test::nothingRaised},
      {"[1, 2", test::nothingRaised},
      {"a;b\r\n1;2\r\n", test::nothingRaised},
  };
  for (const auto& c : cases) {
    test::writeFile("x.json", c.content);
    EXPECT_EQ(test::codeRaisedBy([] { refuseBrokenDocument("x.json"); }), c.code) << c.content;
    if (c.code != test::nothingRaised) {
      EXPECT_FALSE(gatheredTables("x.json")) << c.content;
    }
  }
}

// A set's document stands for each of its tables, in its order: gathered into a set of
// the same reference and groups, the same document again.
TEST_F(GatheredDocuments, ReadsEachTableOfASetsDocumentBackAsItWasWritten) {
  SetRecord set;
  set.status = 1;
  set.reference = {ReferenceOrigin::majority, "a/1.csv", {"Kunde"}, 1};
  SetTable read;
  read.source = "a/1.csv";
  read.reading = finishedRecord(CodePage::cp1252);
  read.changes = {{HeaderChangeKind::extra, "x", 2, std::nullopt, std::nullopt}};
  read.group = 0;
  SetTable failed;
  failed.source = "a/2.csv";
  failed.status = 62;
  failed.failure = FailureDescription{false, 62, "Eingabe nach Dateiende", "no data row", {2, 0}};
  failed.reading.codePage = CodePage::utf8;
  failed.reading.header = std::vector<std::string>{"Gr\xC3\xB6\xC3\x9F" "e"};
  failed.reading.headerCount = 1;
  set.tables = {read, failed};
  set.groups = {{{"Kunde"}, {0}, {}}};
  set.failedCount = 1;
  const std::string document = setDocumentOf(set);
  test::writeFile("set.json", document);
  const auto tables = gatheredTables("set.json");
  ASSERT_TRUE(tables);
  ASSERT_EQ(tables->size(), 2u);
  EXPECT_EQ((*tables)[0].reading.header, read.reading.header);
  EXPECT_EQ((*tables)[1].status, 62);
  EXPECT_EQ((*tables)[1].failure->place.line, 2u);
  SetRecord gathered = set;
  gathered.tables = *tables;
  for (std::size_t k = 0; k < set.tables.size(); ++k) {
    EXPECT_EQ(gathered.tables[k].source, set.tables[k].source);
    gathered.tables[k].changes = set.tables[k].changes;  // the set's own, not the reading's
    gathered.tables[k].group = set.tables[k].group;
  }
  EXPECT_EQ(setDocumentOf(gathered), document);
}

// Whatever is no DARVELO document is read as a table.
TEST_F(GatheredDocuments, LeavesWhatIsNoDocumentToBeReadAsATable) {
  const auto runDocument = [](std::string codePage, std::string headerCount) {
    return R"({"file": "", "source": null, "status": 0, "error": null, "dialect": {},
               "header": null, "columns": null, "findings": null, "codePage": )" +
           codePage + headerCount + "}";
  };
  for (const std::string& content : {
           std::string("a;b\r\n1;2\r\n"),
           std::string(R"({"fields": [{"name": "a"}]})"),
           std::string("[1, 2]"),
           runDocument("null", ""),  // no headerCount
           runDocument("null", R"(, "headerCount": "two")"),
           runDocument(R"("ebcdic")", R"(, "headerCount": 1)"),
           // a failure without its code would count as a table read to its end
           std::string(R"({"file": "", "source": null, "status": 0, "dialect": {},
               "error": {"kind": "failure", "code": null, "message": "", "hint": ""},
               "header": ["a"], "headerCount": 1, "codePage": null, "columns": null,
               "findings": null})"),
           std::string(R"({"kind": "set", "reference": {}, "tables": [{"status": "x"}]})"),
           std::string(R"({"kind": "other", "reference": {}, "tables": []})"),
       }) {
    test::writeFile("x.json", content);
    EXPECT_FALSE(gatheredTables("x.json")) << content;
  }
  // The same document with its keys whole is one.
  test::writeFile("x.json", runDocument("null", R"(, "headerCount": 1)"));
  EXPECT_TRUE(gatheredTables("x.json"));
  EXPECT_FALSE(gatheredTables("missing.json"));
  EXPECT_TRUE(mayHoldDocument("a/b.Json"));
  EXPECT_FALSE(mayHoldDocument("a/json"));
  EXPECT_FALSE(mayHoldDocument("b.json.csv"));
}

}  // namespace
}  // namespace darvelo
