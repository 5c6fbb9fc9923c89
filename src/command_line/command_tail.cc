#include "command_line/command_tail.h"

#include "command_line/option_words.h"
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

namespace {

// A word that can be an option word: it begins with "--" and holds no byte that would
// split or cut the prepared text.
bool mayBeOptionWord(std::string_view word) {
  return word.starts_with("--") &&
         word.find_first_of(std::string_view(" \r\0", 3)) == std::string_view::npos;
}

std::size_t wordCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != blank && (k == 0 || text[k - 1] == blank)) ++count;
  }
  return count;
}

}  // namespace

SetArguments splitSetArguments(int argc, const char* const* argv) {
  int candidates = 1;
  while (candidates < argc && mayBeOptionWord(argv[candidates])) ++candidates;
  std::string left = commandTail(candidates, argv);
  RunOptions options;
  takeOptionWords(left, options);
  // What the option words left of the candidates are paths too.
  const int first = candidates - static_cast<int>(wordCount(left));
  return {commandTail(first, argv), {argv + first, argv + argc}};
}

bool namesStandardInput(std::string_view tail) { return trimSpaces(tail) == standardInputName; }

}  // namespace darvelo
