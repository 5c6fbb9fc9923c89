// Whole runs by another dialect: the header count, the names, the counts and the
// failures follow the separator the run is made with, and nothing else changes.
#include "run/header_check_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "files/work_files.h"
#include "test_support.h"

namespace darvelo {
namespace {

class HeaderCheckRunTest : public test::ScratchDirectory {};

// Checks the DARVELO.INP here by `dialect`, its console in console.txt; return the
// exit status.
int runHere(const Dialect& dialect) {
  std::fflush(stdout);
  const int kept = ::dup(STDOUT_FILENO);
  const int console = ::open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(console, STDOUT_FILENO);
  ::close(console);
  RunOptions options;
  options.dialect = dialect;
  const int status = HeaderCheckRun(options).execute("");
  ::dup2(kept, STDOUT_FILENO);
  ::close(kept);
  return status;
}

// The console and the three output files, the lines of the clock stamps masked.
std::string outputs() {
  std::string all = test::readFile("console.txt");
  for (const std::string_view name : {reportName, statisticsName, listName}) {
    all += test::readFile(std::string(name));
  }
  std::string masked;
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t end = std::min(all.find('\n', start), all.size() - 1) + 1;
    const std::string_view line = std::string_view(all).substr(start, end - start);
    const bool stamp = line.starts_with("Beginn: ") || line.starts_with("Ende: ");
    masked += stamp ? "stamp\n" : line;
    start = end;
  }
  return masked;
}

// `table` with `separator` and ";" swapped.
std::string twinOf(std::string table, unsigned char separator) {
  for (char& byte : table) {
    if (byte == ';') {
      byte = static_cast<char>(separator);
    } else if (byte == static_cast<char>(separator)) {
      byte = ';';
    }
  }
  return table;
}

TEST_F(HeaderCheckRunTest, ATableReadByItsSeparatorGivesTheRunOfItsSemicolonTwin) {
  const std::string rows = "Meier;Hans;Berlin;42;\r\n\"3,5\"; ;x|y;\t;\"\"\r\n";
  const std::string tables[] = {
      "Name;Vorname;Ort;Alter;ORT\r\n" + rows,
      // A value past the last column: 9 at line 4, column 6.
      "Name;Vorname;Ort;Alter;ORT\r\n" + rows + "1;2;3;4;5;6\r\n",
  };
  const unsigned char separators[] = {',', '\t', '|', 0xA7};
  for (const std::string& table : tables) {
    test::writeFile(std::string(workInputName), table);
    const int status = runHere(Dialect{});
    const std::string expected = outputs();
    EXPECT_EQ(status, &table == &tables[0] ? 0 : 9);
    for (const unsigned char separator : separators) {
      SCOPED_TRACE(int{separator});
      test::writeFile(std::string(workInputName), twinOf(table, separator));
      EXPECT_EQ(runHere(Dialect{separator}), status);
      EXPECT_EQ(outputs(), expected);
    }
  }
}

}  // namespace
}  // namespace darvelo
