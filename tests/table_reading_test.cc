// A table read in place holds what the run's JSON document holds for the same table
// and words, leaves the folder as it was, and reads alike on many threads at once.
#include "run/table_reading.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "command_line/option_words.h"
#include "run/header_check_run.h"
#include "test_support.h"

namespace darvelo {
namespace {

class TableReadingTest : public test::ScratchDirectory {};

RunOptions optionsOf(std::string words) {
  RunOptions options;
  EXPECT_EQ(takeOptionWords(words, options), std::nullopt) << words;
  return options;
}

// The document without what differs on purpose: the clock stamps, the reading option
// hint, which a reading in place does not look for, and the failure's words, which
// name the table itself in place of DARVELO.INP.
nlohmann::json comparable(const std::string& document) {
  nlohmann::json parsed = nlohmann::json::parse(document);
  for (const char* key : {"started", "ended", "hint"}) parsed.erase(key);
  if (parsed["error"].is_object()) parsed["error"].erase("hint");
  return parsed;
}

// The run's document for `table` with `words` (which hold --json), read from its
// standard output.
nlohmann::json singleRunDocument(const std::string& table, const std::string& words) {
  std::fflush(stdout);
  const int kept = ::dup(STDOUT_FILENO);
  const int output = ::open("document.json", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(output, STDOUT_FILENO);
  ::close(output);
  HeaderCheckRun(optionsOf(words)).execute(table);
  ::dup2(kept, STDOUT_FILENO);
  ::close(kept);
  return comparable(test::readFile("document.json"));
}

nlohmann::json readingDocument(const TableReading& reading) {
  std::string document;
  writeJsonDocument(reading.record, reading.status, reading.failure ? &*reading.failure : nullptr,
                    [&](std::string_view piece) { document += piece; });
  return comparable(document);
}

std::vector<std::string> entriesHere() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct ReadingCase {
  const char* table;  // the file's name
  std::string bytes;
  const char* words;
};

// Normal ends, findings, failures at a line and column, and the words a reading takes.
const ReadingCase readingCases[] = {
    {"plain.csv", "Name;name;Ort\r\na;b;\r\nc;;d\r\n", ""},
    {"past.csv", "a;b\r\n1;2\r\n1;2;3\r\n", ""},
    {"alone.csv", "a;b;c\r\n", ""},
    {"empty.csv", "", ""},
    {"comma.csv", "id,Stadt,Zahl\n1,Köln,2\n2,,3\n", "--auto"},
    {"comma-given.csv", "id,Stadt\n1,x\n", "--sep=,"},
    {"quoted.csv", "a;\"b\r\nc\"\r\n1;\"open\r\n", "--quotes"},
    {"skipped.csv", "title\r\n\r\na;b\r\n1;\r\n", "--skip=2"},
    {"cp1252.csv", "Stra\xdf" "e;Ma\xdf\r\nx;y\r\n", ""},
    {"utf16.csv", std::string("\xff\xfe" "a\0;\0b\0\r\0\n\0" "1\0;\0" "2\0\r\0\n\0", 22), "--auto"},
    {"Upper.CSV", "a;b\r\n1;2\r\n", ""},
};

TEST_F(TableReadingTest, AReadingInPlaceHoldsTheRunsDocumentAndTouchesNothing) {
  std::filesystem::create_directory("folder");
  std::filesystem::create_directory("sub");
  for (const ReadingCase& c : readingCases) test::writeFile(std::string("sub/") + c.table, c.bytes);
  std::vector<std::string> paths;
  for (const ReadingCase& c : readingCases) paths.push_back(std::string("sub/") + c.table);
  paths.push_back("sub/missing.csv");
  paths.push_back("folder");
  paths.push_back("nowhere/t.csv");
  paths.push_back("sub/upper.csv");  // found case-blind, as the run finds it

  const std::vector<std::string> before = entriesHere();
  std::vector<nlohmann::json> inPlace;
  for (std::size_t k = 0; k < paths.size(); ++k) {
    const std::string words = k < std::size(readingCases) ? readingCases[k].words : "";
    inPlace.push_back(readingDocument(readTableInPlace(paths[k], optionsOf(words))));
  }
  EXPECT_EQ(entriesHere(), before);
  const TableReading past = readTableInPlace("sub/past.csv", {});
  ASSERT_TRUE(past.failure);
  EXPECT_EQ(past.failure->hint,
            "line 3 of sub/past.csv has a value in column 3, past the last of the 2 header columns");
  for (std::size_t k = 0; k < paths.size(); ++k) {
    const std::string words = k < std::size(readingCases) ? readingCases[k].words : "";
    EXPECT_EQ(inPlace[k], singleRunDocument(paths[k], "--json " + words)) << paths[k];
  }
}

// A set under --strict looks for the hint the run tells after its end, in the same way.
TEST_F(TableReadingTest, ASoughtHintIsTheRunsSuggestion) {
  const ReadingCase cases[] = {
      {"comma.csv", "id,Stadt,Zahl\n1,x,2\n", ""},
      {"quoted.csv", "a;b\r\n1;\"x;y\"\r\n", ""},  // fails where --quotes reads it
      {"utf16.csv", std::string("\xff\xfe" "a\0;\0b\0\r\0\n\0", 12), ""},
      {"given.csv", "id,Stadt,Zahl\n1,x,2\n", "--sep=;"},
      {"plain.csv", "a;b\r\n1;2\r\n", ""},
  };
  for (const ReadingCase& c : cases) {
    test::writeFile(c.table, c.bytes);
    const nlohmann::json single = singleRunDocument(c.table, std::string("--json ") + c.words);
    const RunOptions options = optionsOf(c.words);
    EXPECT_EQ(readingDocument(readTableInPlace(c.table, options, HintSeeking::sought)), single)
        << c.table;
    EXPECT_EQ(readingDocument(readTableInPlace(c.table, options))["suggestion"], nullptr)
        << c.table;
  }
  EXPECT_NE(singleRunDocument("comma.csv", "--json")["suggestion"], nullptr);
}

TEST_F(TableReadingTest, ReadingsOnManyThreadsAtOnceEqualThoseOneAfterAnother) {
  std::vector<std::string> paths;
  for (const ReadingCase& c : readingCases) {
    test::writeFile(c.table, c.bytes);
    paths.push_back(c.table);
  }
  std::vector<nlohmann::json> alone;
  for (std::size_t k = 0; k < paths.size(); ++k) {
    alone.push_back(readingDocument(readTableInPlace(paths[k], optionsOf(readingCases[k].words))));
  }
  constexpr int rounds = 8;
  std::vector<nlohmann::json> together(paths.size() * rounds);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < together.size(); ++k) {
    threads.emplace_back([&, k] {
      const std::size_t table = k % paths.size();
      const TableReading reading = readTableInPlace(
          paths[table], optionsOf(readingCases[table].words));
      together[k] = readingDocument(reading);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t k = 0; k < together.size(); ++k) {
    EXPECT_EQ(together[k], alone[k % paths.size()]) << paths[k % paths.size()];
  }
}

}  // namespace
}  // namespace darvelo
