#include "text/field_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace darvelo {
namespace {

std::vector<std::string> fieldsOf(std::string_view line, const Dialect& dialect = {}) {
  std::vector<std::string> fields;
  FieldSplitter splitter(line, dialect);
  for (std::string_view field; splitter.nextField(field);) fields.emplace_back(field);
  return fields;
}

// Every separator splits, quote marks included; one quote mark goes from the front,
// then one from the back, then the outer blanks (byte 32 only).
TEST(FieldSplitter, SplitsAtEverySeparatorAndCleansEachField) {
  const struct {
    std::string_view line;
    std::vector<std::string> fields;
  } cases[] = {
      {"Name;Vorname;PLZ;Ort", {"Name", "Vorname", "PLZ", "Ort"}},
      {"\"Name\";\"Vorname\";\"PLZ\"", {"Name", "Vorname", "PLZ"}},
      {" Name ;  Vorname ;PLZ ", {"Name", "Vorname", "PLZ"}},
      {"Name; \"Vorname\";Ort", {"Name", "\"Vorname", "Ort"}},
      {"\"Name \" ;Ort", {"Name \"", "Ort"}},
      {"\" Name \";Ort", {"Name", "Ort"}},
      {"\"a;b\"", {"a", "b"}},
      {"a;;b;", {"a", "", "b", ""}},
      {";", {"", ""}},
      {"", {""}},
      {"\"\";\";\"\"\"", {"", "", "\""}},
      {"\"a\"\"b\"", {"a\"\"b"}},
      {"Name\t;\tOrt", {"Name\t", "\tOrt"}},
      {"Stra\xE1"
       "e;Gr\x94\xE1"
       "e",
       {"Stra\xE1"
        "e",
        "Gr\x94\xE1"
        "e"}},
      {"a;b;c", {"a", "b", "c"}},
      {"a;b;c;", {"a", "b", "c", ""}},
      {"   ", {""}},
      {" \" \" ", {"\" \""}},
      {"\"", {""}},
      {"\"\"\"", {"\""}},
      {"a;b\nc;d", {"a", "b\nc", "d"}},
      {"\n a \r", {"\n a \r"}},
      {";;\" ;", {"", "", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(fieldsOf(c.line), c.fields) << "'" << c.line << "'";
}

// Another separator splits alone: ";" is then data like any byte, and the cleaning
// stays the same, a tab separator included (only byte 32 is a blank).
TEST(FieldSplitter, SplitsAtTheDialectsSeparatorOnly) {
  const struct {
    unsigned char separator;
    std::string_view line;
    std::vector<std::string> fields;
  } cases[] = {
      {',', "Name,Vorname;PLZ, Ort ", {"Name", "Vorname;PLZ", "Ort"}},
      {',', "\"a,b\",,", {"a", "b", "", ""}},
      {'\t', " \"Name\" \t\t;\t", {"\"Name\"", "", ";", ""}},
      {'|', "a|\"\"|b c|", {"a", "", "b c", ""}},
      {0xA7,
       "Stra\xE1"
       "e\xA7;\xA7\xA6",
       {"Stra\xE1"
        "e",
        ";", "\xA6"}},
      {'=', "a=b=", {"a", "b", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fieldsOf(c.line, Dialect{c.separator}), c.fields) << "'" << c.line << "'";
  }
}

// The emptiness test of the data rows must agree with cleaning the field: every
// field of up to six bytes from the bytes that matter.
TEST(FieldSplitter, IsEmptyFieldAgreesWithCleanField) {
  const std::string_view alphabet = " \"a\t";
  std::vector<std::string> fields{""};
  for (std::size_t begin = 0, length = 0; length < 6; ++length) {
    const std::size_t end = fields.size();
    for (std::size_t k = begin; k < end; ++k) {
      for (char byte : alphabet) fields.push_back(fields[k] + byte);
    }
    begin = end;
  }
  for (const std::string& field : fields) {
    EXPECT_EQ(isEmptyField(field), cleanField(field).empty()) << "'" << field << "'";
  }
}

}  // namespace
}  // namespace darvelo
