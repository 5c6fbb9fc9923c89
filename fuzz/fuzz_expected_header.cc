// Reading an expected header's file (--expect) and a gathered document from any bytes:
// either the names, UTF-8 and trimmed as the run trims names, or one usage error line
// that names the file; a gathered document's tables are whole or none.
#include <string>
#include <variant>

#include "fuzz_check.h"
#include "run/expected_header.h"
#include "scratch_folder.h"
#include "sets/gathered_documents.h"
#include "text/code_pages.h"

namespace darvelo {
namespace {

using fuzzing::check;

bool trimmed(const std::string& name) {
  return name.empty() || (name.front() != ' ' && name.back() != ' ');
}

void checkExpectedHeader(const std::string& path) {
  const auto read = readExpectedHeader(path, RunOptions{}, "t.csv");
  if (const std::string* line = std::get_if<std::string>(&read)) {
    check(line->starts_with("darvelo: --expect=" + path + ": "));
    check(line->find_first_of("\r\n") == std::string::npos);
    return;
  }
  const ExpectedHeader& expected = std::get<ExpectedHeader>(read);
  check(expected.source == path);
  check(!expected.names.empty());
  for (const std::string& name : expected.names) check(isValidUtf8(name) && trimmed(name));
}

}  // namespace
}  // namespace darvelo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace darvelo;
  static const fuzzing::ScratchFolder folder("expect");
  const std::string path = (folder.path() / "expect.json").string();
  fuzzing::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  checkExpectedHeader(path);
  if (const auto tables = gatheredTables(path)) {
    for (const SetTable& table : *tables) check(table.status >= 0 && table.status <= 255);
  }
  return 0;
}
