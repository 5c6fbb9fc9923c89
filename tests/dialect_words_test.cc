/*
 * Checks that a dialect turns into just the command-line words that differ from the default of ";"
 * with no quotes and no skipped lines, in the order separator, quotes, escape, skip.
 */
#include "dialect/dialect_words.h"

#include <gtest/gtest.h>

namespace darvelo {
namespace {

TEST(DialectWordsTest, NameThePartsThatDifferFromTheDefault) {
  const struct {
    Dialect dialect;
    // Joined by single blanks; the default gives an empty string.
    std::string words;
  } cases[] = {
      {{}, ""},
      {{',', false, 0}, "--sep=,"},
      {{'\t', false, 0}, "--sep=tab"},
      {{' ', false, 0}, "--sep=space"},
      {{';', true, 0}, "--quotes"},
      {{',', true, 0, '\''}, "--sep=, --quotes='"},
      {{',', true, 3, '"', '\\'}, "--sep=, --quotes --escape=\\ --skip=3"},
      {{';', false, 0, '\'', '\\'}, ""},  // mark and escape count only with quotes
      {{'|', false, 12}, "--sep=| --skip=12"},
  };
  for (const auto& c : cases) EXPECT_EQ(joinedWords(dialectWords(c.dialect)), c.words) << c.words;
}

}  // namespace
}  // namespace darvelo
