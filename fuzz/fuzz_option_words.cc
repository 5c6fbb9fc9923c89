// The option words against their contract: a usage error is one line that names the
// program; otherwise what is left is the input's tail after whole option words, and
// it starts with no word the options take, unless "--" ended them.
#include <string>
#include <string_view>

#include "command_line/command_tail.h"
#include "command_line/option_words.h"
#include "fuzz_check.h"

namespace darvelo {
namespace {

using fuzzing::check;

bool startsWithTakenOption(std::string_view rest) {
  RunOptions options;
  std::string again(rest);
  return takeOptionWords(again, options).has_value() || again != rest;
}

}  // namespace
}  // namespace darvelo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace darvelo;
  const std::string argument(reinterpret_cast<const char*>(data), size);
  const char* argv[] = {"darvelo", argument.c_str()};
  const std::string tail = commandTail(2, argv);
  std::string rest = tail;
  RunOptions options;
  if (const auto error = takeOptionWords(rest, options)) {
    check(error->starts_with("darvelo: "));
    check(error->find_first_of("\r\n") == std::string::npos);
    return 0;
  }
  check(tail.ends_with(rest));
  check(rest.empty() || rest.front() != ' ');
  std::string_view taken = std::string_view(tail).substr(0, tail.size() - rest.size());
  taken = taken.substr(0, taken.find_last_not_of(' ') + 1);
  const bool endedByDashes = taken == "--" || taken.ends_with(" --");
  if (!endedByDashes) check(!startsWithTakenOption(rest));
  const Dialect& dialect = options.dialect;
  const auto endsOrDrops = [](unsigned char byte) {
    return byte == '\r' || byte == '\n' || byte == 0 || byte == 26;
  };
  const auto blankOrAlphanumeric = [](unsigned char byte) {
    return byte == ' ' || (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z');
  };
  check(dialect.separator != '"' && !endsOrDrops(dialect.separator));
  check(!endsOrDrops(dialect.quoteMark) && !blankOrAlphanumeric(dialect.quoteMark));
  check(dialect.quoteMark != dialect.separator);
  if (dialect.escape != 0) {
    check(dialect.quotes && !endsOrDrops(dialect.escape) && !blankOrAlphanumeric(dialect.escape));
    check(dialect.escape != dialect.separator && dialect.escape != dialect.quoteMark);
  }
  return 0;
}
