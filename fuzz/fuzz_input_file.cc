// The line reader against the reference reading of the byte rules: the same lines,
// the same end-of-file answers, the same next offsets and the same failure codes.
// The first input byte chooses a filler put before the rest, so that long lines and
// the ends of the reader's blocks are reached by short inputs; the fillers cost time,
// so only a sixteenth of the first byte's values choose one.
#include <cstdlib>
#include <string>

#include "files/input_file.h"
#include "fuzz_check.h"
#include "platform/platform.h"
#include "reference_rules.h"
#include "scratch_folder.h"

namespace darvelo {
namespace {

using fuzzing::check;

// Lines of ordinary bytes ended by CR LF, `length` bytes in all, ending in `tail`
// ordinary bytes without a line end.
std::string filler(std::size_t length, std::size_t tail) {
  std::string bytes;
  while (bytes.size() + tail + 1002 <= length) bytes.append(1000, 'a').append("\r\n");
  bytes.append(length - tail - bytes.size(), '\r');
  return bytes.append(tail, 'b');
}

std::string fileBytes(const std::uint8_t* data, std::size_t size, unsigned mode) {
  const std::size_t shift = size > 1 ? data[1] : 0;
  std::string prefix;
  switch ((mode & 0xF0) == 0xF0 ? mode & 3 : 0) {
    case 1: prefix = std::string(maxLineLength - 128 + shift, 'a'); break;
    case 2: prefix = filler(inputBlockSize - shift, 0); break;
    case 3: prefix = filler(inputBlockSize - shift, maxLineLength - 200); break;
  }
  return prefix.append(reinterpret_cast<const char*>(data), size);
}

}  // namespace
}  // namespace darvelo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace darvelo;
  static const fuzzing::ScratchFolder folder("line");
  const unsigned mode = size > 0 ? data[0] : 0;
  const std::string bytes = fileBytes(data, size, mode);
  const auto path = folder.path() / "input";
  fuzzing::writeFile(path, bytes);

  platform::FileHandle handle = platform::invalidHandle;
  check(platform::openForReading(path.string(), handle) == platform::Fault::none);
  InputFile input(handle);
  reference::LineReader expected(bytes);
  check(input.decideLineRules().lfEndsLines == expected.lfEndsLines());
  check(input.nextOffset() == expected.position());
  const bool testBeforeRead = (mode & 4) != 0;
  const bool testTwice = (mode & 8) != 0;
  std::string line, expectedLine;
  for (std::size_t lines = 0; lines <= bytes.size(); ++lines) {
    if (testBeforeRead) check(input.atEndOfFile() == expected.atEndOfFile());
    const int code = reference::failureCode([&] { input.readLine(line); });
    const int expectedCode = expected.readLine(expectedLine);
    check(code == expectedCode);
    if (code != 0) break;
    check(line == expectedLine);
    check(input.nextOffset() == expected.position());
    const bool atEnd = input.atEndOfFile();
    check(atEnd == expected.atEndOfFile());
    if (testTwice) check(input.atEndOfFile() == atEnd);
    check(input.nextOffset() == expected.position());
  }
  input.close();
  return 0;
}
