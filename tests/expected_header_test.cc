/*
 * Checks how a JSON file becomes the header that a table is expected to have, and which one-line
 * reason comes back when it cannot. Most cases go through a fixture that writes their text to
 * expect.json and reads it at once, and the last test calls the reader directly on paths that are
 * no readable file. The result is a variant: either the names with their match rule and source, or
 * the message, so a test has to know which side it holds before it takes it.
 */
#include "run/expected_header.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "test_support.h"

namespace darvelo {
namespace {

using Names = std::vector<std::string>;

// The tests share one bare relative file name, so the write and the read must resolve against the
// same current folder.
class ExpectedHeaderFile : public test::ScratchDirectory {
 protected:
  // `table` picks the entry of a CSV on the Web group. The default t.csv is the name the group
  // cases are written around; an empty one stands for no particular table.
  std::variant<ExpectedHeader, std::string> read(std::string_view content,
                                                 std::string_view table = "t.csv") {
    // The loops come here once per case under the same name, so each write has to replace the
    // content before it.
    test::writeFile("expect.json", content);
    return readExpectedHeader("expect.json", RunOptions{}, table);
  }
};

// What each kind of JSON file holds as the expected header.
TEST_F(ExpectedHeaderFile, ReadsTheNamesEachKindOfJsonFileHolds) {
  const struct {
    std::string what;
    // The url data/T%2Ecsv?v=2#top belongs to t.csv: query and fragment are dropped, %2E decodes
    // to a dot, the folder is cut off, and T matches t without regard to case.
    std::string content;
    // In column order, with outer blanks gone: " Straße " gives "Straße". An empty name still
    // counts as a column, but a virtual column does not, so `key` is absent. A list of titles
    // gives its first entry, a language map the first language as written (fr before de gives
    // "Pays"), and an empty list falls back to the name ("leer").
    Names names;
    // Where the content has no fieldsMatch, exact is expected.
    FieldsMatch match;
  } cases[] = {
      {"table schema", R"({"fields": [{"name": "id", "type": "integer"}, {"name": " Straße "}]})",
       {"id", "Straße"}, FieldsMatch::exact},
      {"table schema, subset", R"({"fieldsMatch": "subset", "fields": [{"name": "a"}]})", {"a"},
       FieldsMatch::subset},
      {"table schema, equal", R"({"fields": [{"name": "a"}], "fieldsMatch": "equal"})", {"a"},
       FieldsMatch::equal},
      {"table schema, superset", R"({"fields": [{"name": "a"}], "fieldsMatch": "superset"})",
       {"a"}, FieldsMatch::superset},
      {"table schema, partial", R"({"fields": [{"name": "a"}], "fieldsMatch": "partial"})", {"a"},
       FieldsMatch::partial},
      {"table schema with a byte order mark and an empty name",
       "\xEF\xBB\xBF\n {\"fields\": [{\"name\": \"\"}, {\"name\": \"b\"}]}", {"", "b"},
       FieldsMatch::exact},
      {"csvw at the top, each form of titles, a name, a virtual column",
       R"({"@context": "http://www.w3.org/ns/csvw", "url": "t.csv", "tableSchema": {"columns": [
           {"titles": "Kunde", "name": "kunde"},
           {"titles": ["Ort", "Stadt"]},
           {"titles": {"de": ["Straße", "Strasse"], "en": "Street"}},
           {"titles": {"fr": "Pays", "de": "Land"}},
           {"name": "plz"},
           {"name": "key", "virtual": true},
           {"titles": [], "name": "leer"}]}})",
       {"Kunde", "Ort", "Straße", "Pays", "plz", "leer"}, FieldsMatch::exact},
      {"csvw group: the table whose url ends in the table's file name",
       R"({"tables": [
           {"url": "http://x.example/data/a.csv", "tableSchema": {"columns": [{"name": "a"}]}},
           {"url": "data/T%2Ecsv?v=2#top", "tableSchema": {"columns": [{"name": "t"}]}}]})",
       {"t"}, FieldsMatch::exact},
      {"csvw group: the first table when no url names it",
       R"({"tables": [
           {"url": "a.csv", "tableSchema": {"columns": [{"name": "a"}]}},
           {"url": "b.csv", "tableSchema": {"columns": [{"name": "b"}]}}]})",
       {"a"}, FieldsMatch::exact},
      {"csvw group: the group's tableSchema for a table without its own",
       R"({"tableSchema": {"columns": [{"titles": "g"}]},
           "tables": [{"url": "x.csv"}, {"url": "t.csv"}]})",
       {"g"}, FieldsMatch::exact},
      {"darvelo run document",
       R"({"file": "k.csv", "source": "K.csv", "status": 0, "error": null, "headerCount": 2,
           "dialect": {}, "codePage": "1252", "header": ["Größe", "Ort"], "columns": null,
           "findings": null})",
       {"Größe", "Ort"}, FieldsMatch::exact},
      {"darvelo set document",
       R"({"kind": "set", "status": 0, "reference": {"from": "majority", "source": "a.csv",
           "names": ["x", "y"], "tables": 3}, "groups": [], "tables": []})",
       {"x", "y"}, FieldsMatch::exact},
  };
  for (const auto& c : cases) {
    // `this->` is needed: the new variable `read` already hides the method of that name within its
    // own initializer.
    const auto read = this->read(c.content);
    // This has to stop the test before the header is taken, as std::get throws on the wrong
    // alternative. The streamed message is evaluated only on failure, when the variant holds the
    // string.
    ASSERT_TRUE(std::holds_alternative<ExpectedHeader>(read))
        << c.what << ": " << std::get<std::string>(read);
    const ExpectedHeader& expected = std::get<ExpectedHeader>(read);
    EXPECT_EQ(expected.names, c.names) << c.what;
    EXPECT_EQ(expected.fieldsMatch, c.match) << c.what;
    // The source is the path as it was passed to the reader.
    EXPECT_EQ(expected.source, "expect.json") << c.what;
  }
}

// A CSV on the Web group read for no one table (a set of them) gives its first table.
TEST_F(ExpectedHeaderFile, TakesTheFirstTableOfAGroupWithoutATable) {
  // Both entries have the url t.csv, so only their column names show which one was taken.
  const auto read = this->read(R"({"tables": [
      {"url": "t.csv", "tableSchema": {"columns": [{"name": "first"}]}},
      {"url": "t.csv", "tableSchema": {"columns": [{"name": "second"}]}}]})",
                               "");
  ASSERT_TRUE(std::holds_alternative<ExpectedHeader>(read));
  EXPECT_EQ(std::get<ExpectedHeader>(read).names, Names{"first"});
}

// Each file that holds no expected header gives one line with the reason.
TEST_F(ExpectedHeaderFile, RefusesFilesWithoutNamesWithTheReason) {
  const std::string prefix = "darvelo: --expect=expect.json: ";
  const struct {
    std::string content;
    // Positions count from 1, so the bare "b" after one good field is field 2. A name that is no
    // string counts as none: 7 gives the same words as a missing name. Text cut short and a byte
    // that is not UTF-8 share one reason.
    std::string reason;
  } cases[] = {
      {R"({"title": "no schema"})",
       "a JSON object that is no Table Schema, CSV on the Web metadata or DARVELO document"},
      {R"({"fields": []})", "it names no column"},
      {R"({"fields": {"name": "a"}})", "its fields are no list of fields"},
      {R"({"fields": [{"name": "a"}, {"type": "string"}]})", "field 2 has no name"},
      {R"({"fields": [{"name": "a"}, "b"]})", "field 2 has no name"},
      {R"({"fields": [{"name": 7}]})", "field 1 has no name"},
      {R"({"fields": [{"name": "a"}], "fieldsMatch": "Exact"})",
       "its fieldsMatch is none of exact, equal, subset, superset and partial"},
      {R"({"tableSchema": {"columns": [{"name": "a"}, {"datatype": "string"}]}})",
       "column 2 has neither titles nor a name"},
      {R"({"tableSchema": {"columns": [{"name": "k", "virtual": true}]}})", "it names no column"},
      {R"({"tableSchema": "schema.json"})", "its tableSchema holds no list of columns"},
      {R"({"tables": []})", "its tables are no list of tables"},
      {R"({"tables": [{"url": "t.csv"}]})", "its table has no tableSchema"},
      {R"({"file": "", "source": null, "status": 53, "error": {}, "headerCount": null,
           "dialect": {}, "codePage": null, "header": null, "columns": null, "findings": null})",
       "the run it tells of read no header"},
      {R"({"kind": "set", "reference": {"names": null}, "tables": []})",
       "the run it tells of read no header"},
      {R"({"fields": [{"name": "a"}])", "it starts as a JSON object but holds no valid JSON"},
      {"{\"fields\": [{\"name\": \"\xFF\"}]}",
       "it starts as a JSON object but holds no valid JSON"},
  };
  for (const auto& c : cases) {
    // If a file were accepted here, std::get would throw and end the whole test, not just this
    // case.
    EXPECT_EQ(std::get<std::string>(read(c.content)), prefix + c.reason) << c.content;
  }
}

TEST_F(ExpectedHeaderFile, RefusesAMissingFileAndAFolder) {
  // The folder must exist before the read, or the reason would be the one for a missing file.
  std::filesystem::create_directory("folder");
  EXPECT_EQ(std::get<std::string>(readExpectedHeader("none.json", RunOptions{})),
            "darvelo: --expect=none.json: no such file");
  EXPECT_EQ(std::get<std::string>(readExpectedHeader("folder", RunOptions{})),
            "darvelo: --expect=folder: a folder, not a file");
  // The line break in the path shows as "?" and the whole word is put in quotes, so that the
  // message stays on one line.
  EXPECT_EQ(std::get<std::string>(readExpectedHeader("a\nb", RunOptions{})),
            "darvelo: '--expect=a?b': no such file");
}

}  // namespace
}  // namespace darvelo
