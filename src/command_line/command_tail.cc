#include "command_line/command_tail.h"

#include "text/text_rules.h"

namespace darvelo {
std::string commandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int k = 1; k < argc; ++k) {
    if (k > 1) tail += blank;
    tail += argv[k];
  }
  tail.erase(0, tail.find_first_not_of(blank));
  const std::size_t stop = tail.find_first_of(std::string_view("\r\0", 2));
  if (stop != std::string::npos) tail.resize(stop);
  return tail;
}

bool namesStandardInput(std::string_view tail) { return trimSpaces(tail) == standardInputName; }

}  // namespace darvelo
