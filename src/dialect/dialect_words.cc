/*
 * Spells a dialect as the option words that set it, passing over the parts that equal their
 * defaults.
 */
#include "dialect/dialect_words.h"

namespace darvelo {

namespace {

std::string separatorWord(unsigned char separator) {
  if (separator == '\t') return "tab";
  if (separator == ' ') return "space";
  return std::string(1, static_cast<char>(separator));
}

}  // namespace

std::vector<std::string> dialectWords(const Dialect& dialect) {
  std::vector<std::string> words;
  if (dialect.separator != defaultSeparator)
    words.push_back("--sep=" + separatorWord(dialect.separator));
  if (dialect.quotes) {
    words.push_back(dialect.quoteMark == defaultQuoteMark
                        ? std::string("--quotes")
                        : "--quotes=" + std::string(1, static_cast<char>(dialect.quoteMark)));
    // Nested under quotes: an escape in a dialect without quotes yields no word.
    if (dialect.escape != 0)
      words.push_back("--escape=" + std::string(1, static_cast<char>(dialect.escape)));
  }
  if (dialect.skip > 0) words.push_back("--skip=" + std::to_string(dialect.skip));
  return words;
}

// Joins the words as they are: one that holds a blank or a shell character is not quoted, so text
// meant for pasting goes through shellWords instead.
std::string joinedWords(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

}  // namespace darvelo
