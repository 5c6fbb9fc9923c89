/*
 * Joins argv into a single text and then strips a leading option word from it in place.
 */
#include "rules/command_tail.h"

#include "rules/text_rules.h"

namespace darvelo {
namespace {
constexpr std::string_view jsonOption = "--JSON";
}

std::string commandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int k = 1; k < argc; ++k) {
    if (k > 1) tail += blank;
    tail += argv[k];
  }
  tail.erase(0, tail.find_first_not_of(blank));
  // The explicit length 2 keeps the NUL in the set; a plain literal would end before it.
  const std::size_t stop = tail.find_first_of(std::string_view("\r\0", 2));
  if (stop != std::string::npos) tail.resize(stop);
  return tail;
}

bool takeJsonOption(std::string& tail) {
  const std::string_view word = std::string_view(tail).substr(0, tail.find(blank));
  if (upperCased(word) != jsonOption) return false;
  // npos, when nothing follows the word, makes erase clear the tail.
  const std::size_t rest = tail.find_first_not_of(blank, jsonOption.size());
  tail.erase(0, rest);
  return true;
}

}  // namespace darvelo
