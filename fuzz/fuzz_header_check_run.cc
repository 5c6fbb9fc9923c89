// The whole run on an arbitrary work input file in a scratch folder, against what the
// reference rules say of it: the exit status, the statistics file byte for byte, the
// size of the list file, the header count in the report, the work input file as
// staged, and no temporary file left. The statistics body is also held to its own
// invariants: exactly one line per header column, no count above the data rows. The first input
// byte chooses whether the table is staged from a named file, over an older work input file or
// none, and whether it is read as UTF-16 (--code-page=utf-16): then the reference rules read
// its UTF-8 transcoding.
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "reference_rules.h"
#include "run/header_check_run.h"
#include "scratch_folder.h"
#include "text/number_text.h"
#include "text/utf16_text.h"

namespace darvelo {
namespace {

using fuzzing::check;

struct Expected {
  int status = 0;
  bool outputsWritten = false;  // the report and the statistics file exist
  bool scanned = false;         // the statistics body is written
  std::vector<std::string> names;
  std::vector<std::uint64_t> counts;
  std::uint64_t dataRows = 0;
};

// Returns the expected outcome as far as the table scan decides it.
Expected expectedOutcome(std::string_view table) {
  Expected expected;
  reference::LineReader reader(table);
  std::string line;
  expected.status = reader.readLine(line);
  if (expected.status != 0) return expected;
  expected.outputsWritten = true;
  for (std::string_view raw : reference::rawFields(line)) {
    expected.names.push_back(reference::cleanField(raw));
  }
  if (expected.names.size() > 16383) {
    expected.status = 9;
    return expected;
  }
  expected.counts.assign(expected.names.size(), 0);
  do {
    expected.status = reader.readLine(line);
    if (expected.status != 0) return expected;
    ++expected.dataRows;
    std::size_t k = 0;
    for (std::string_view raw : reference::rawFields(line)) {
      if (!reference::cleanField(raw).empty()) {
        if (k >= expected.counts.size()) {
          expected.status = 9;
          return expected;
        }
        ++expected.counts[k];
      }
      ++k;
    }
  } while (!reader.atEndOfFile());
  expected.scanned = true;
  return expected;
}

std::string statisticsFile(const Expected& expected, const std::string& argument) {
  std::string bytes = "Statistik der Datei " + argument + "\r\n\r\n";
  if (!expected.scanned) return bytes;
  std::size_t longest = 0;
  for (const std::string& name : expected.names) longest = std::max(longest, name.size());
  for (std::size_t k = 0; k < expected.names.size(); ++k) {
    bytes += expected.names[k] + std::string(longest + 1 - expected.names[k].size(), ' ');
    bytes += formatField(expected.counts[k], countField) + "\r\n";
  }
  return bytes;
}

// The counts of a statistics body whose names are padded to `nameWidth` bytes: each
// line is the padded name, a count right-aligned in five places or "%" and its digits,
// and CR LF. Breaks the check when the body does not consist of such lines.
std::vector<std::uint64_t> statisticsCounts(std::string_view body, std::size_t nameWidth) {
  std::vector<std::uint64_t> counts;
  while (!body.empty()) {
    check(body.size() > nameWidth);
    body.remove_prefix(nameWidth);
    const std::size_t end = body.find("\r\n");
    check(end != std::string_view::npos && end >= 5);
    std::string_view count = body.substr(0, end);
    if (count.front() == '%') count.remove_prefix(1);
    while (!count.empty() && count.front() == ' ') count.remove_prefix(1);
    std::uint64_t value = 0;
    check(!count.empty() && std::from_chars(count.data(), count.data() + count.size(), value).ptr ==
                                count.data() + count.size());
    counts.push_back(value);
    body.remove_prefix(end + 2);
  }
  return counts;
}

void checkStatisticsInvariants(const std::string& statistics, const Expected& expected,
                               const std::string& argument) {
  const std::string heading = "Statistik der Datei " + argument + "\r\n\r\n";
  check(statistics.starts_with(heading));
  std::size_t longest = 0;
  for (const std::string& name : expected.names) longest = std::max(longest, name.size());
  const std::vector<std::uint64_t> counts =
      statisticsCounts(std::string_view(statistics).substr(heading.size()), longest + 1);
  check(counts.size() == expected.names.size());
  for (const std::uint64_t count : counts) check(count <= expected.dataRows);
}

std::size_t listFileSize(const Expected& expected) {
  std::size_t size = 9;
  for (const std::string& name : expected.names) size += 2 * name.size() + 5;
  return size;
}

bool longNames(const Expected& expected) {
  for (const std::string& name : expected.names) {
    if (name.size() >= 8000) return true;
  }
  return false;
}

void checkOutputs(const std::filesystem::path& folder, const Expected& expected,
                  const std::string& argument, int status) {
  namespace fs = std::filesystem;
  if (!expected.outputsWritten) {
    check(status == expected.status);
    check(!fs::exists(folder / "DARVELO.OUT") && !fs::exists(folder / "DARVELO.STA"));
    check(!fs::exists(folder / "darvelo.lis"));
    return;
  }
  // A finding line or a list line over the text limit (5) needs very long names.
  check(status == expected.status || (expected.scanned && status == 5 && longNames(expected)));
  const std::string statistics = fuzzing::readFile(folder / "DARVELO.STA");
  check(statistics == statisticsFile(expected, argument));
  if (expected.scanned) checkStatisticsInvariants(statistics, expected, argument);
  const std::string report = fuzzing::readFile(folder / "DARVELO.OUT");
  check(report.starts_with("Analyse der Datei " + argument + "\r\nBeginn: "));
  const std::string countLine = "\r\n\r\nAnzahl der beschrifteten Tabellenkoepfe:" +
                                numberText(static_cast<double>(expected.names.size())) +
                                " \r\n\r\n";
  check(report.find(countLine) != std::string::npos);
  const bool listed = expected.names.size() <= 16383;
  check(fs::exists(folder / "darvelo.lis") == listed);
  if (status == 0) {
    check(fs::file_size(folder / "darvelo.lis") == listFileSize(expected));
  } else if (listed && !expected.scanned) {
    check(fuzzing::readFile(folder / "darvelo.lis") == "# =====\r\n");
  }
}

// The bytes a run under --code-page=utf-16 reads of `table`.
std::string transcoded(std::string_view table) {
  const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(table.data()),
                                             table.size());
  Utf16Decoder decoder(utf16MarkOrder(bytes).value_or(utf16OrderWithoutMark(bytes)));
  std::string utf8;
  decoder.decode(bytes, utf8);
  decoder.finish(utf8);
  return utf8;
}

void checkNoTemporaryFile(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    check(!entry.path().filename().string().starts_with(".darvelo-"));
  }
}

}  // namespace
}  // namespace darvelo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace darvelo;
  static const fuzzing::ScratchFolder folder("run");
  if (size == 0) return 0;
  const unsigned mode = data[0];
  const std::string_view table(reinterpret_cast<const char*>(data) + 1, size - 1);
  folder.empty();
  const bool staged = (mode & 1) != 0;
  const std::string argument = staged ? "table.csv" : "";
  if (staged) {
    fuzzing::writeFile(folder.path() / "table.csv", table);
    if ((mode & 2) != 0) fuzzing::writeFile(folder.path() / "DARVELO.INP", "older;file\r\n");
  } else {
    fuzzing::writeFile(folder.path() / "DARVELO.INP", table);
  }

  const auto home = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const bool utf16 = (mode & 4) != 0;
  RunOptions options;
  if (utf16) options.codePage = CodePage::utf16;
  const int status = HeaderCheckRun(options).execute(argument);
  std::filesystem::current_path(home);

  const Expected expected = expectedOutcome(utf16 ? transcoded(table) : std::string(table));
  checkOutputs(folder.path(), expected, argument, status);
  check(fuzzing::readFile(folder.path() / "DARVELO.INP") == table);
  checkNoTemporaryFile(folder.path());
  return 0;
}
