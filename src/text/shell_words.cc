#include "text/shell_words.h"

#include "platform/platform.h"

namespace darvelo {
namespace {

// Bytes no POSIX shell splits at, expands or takes as syntax, wherever they stand in
// an argument. Bytes past ASCII are letters of the user's locale.
bool posixLeavesAlone(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 128) return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("_-+=./,:@%").find(c) != std::string_view::npos;
}

// Return `word` between two `mark`s, with `end` before the closing one.
std::string enclosed(std::string_view word, char mark, std::string_view end = {}) {
  std::string text(1, mark);
  text += word;
  text += end;
  text += mark;
  return text;
}

std::string posixWord(std::string_view word) {
  bool plain = !word.empty();
  for (const char c : word) plain = plain && posixLeavesAlone(c);
  if (plain) return std::string(word);
  // A single quote cannot stand inside single quotes: double quotes hold it, unless
  // the word has what they would still expand.
  if (word.find('\'') == std::string_view::npos) return enclosed(word, '\'');
  if (word.find_first_of("$`\\\"!") == std::string_view::npos) return enclosed(word, '"');
  std::string quoted;
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return enclosed(quoted, '\'');
}

// cmd.exe hands the line to the program, whose C runtime splits it into words: quote
// marks group blanks for both, a backslash escapes a quote mark for the runtime alone,
// and a caret escapes a byte for cmd.exe alone.
std::string cmdWord(std::string_view word) {
  constexpr std::string_view cmdSyntax = "&|<>^()";
  std::string escaped;
  std::size_t backslashes = 0;
  if (word.find('"') != std::string_view::npos) {
    // A quote mark in quotes would end cmd.exe's quoting of the rest: none around it.
    for (const char c : word) {
      if (c == '"') escaped.append(backslashes + 1, '\\').append("^");
      if (cmdSyntax.find(c) != std::string_view::npos) escaped += '^';
      backslashes = c == '\\' ? backslashes + 1 : 0;
      escaped += c;
    }
    return escaped;
  }
  if (!word.empty() && word.find_first_of(" \t") == std::string_view::npos &&
      word.find_first_of(cmdSyntax) == std::string_view::npos) {
    return std::string(word);
  }
  for (const char c : word) backslashes = c == '\\' ? backslashes + 1 : 0;
  // Backslashes before the closing quote mark would escape it for the runtime.
  return enclosed(word, '"', std::string(backslashes, '\\'));
}

}  // namespace

std::string shellWord(std::string_view word, ShellRules rules) {
  return rules == ShellRules::cmd ? cmdWord(word) : posixWord(word);
}

std::string shellWord(std::string_view word) {
  return shellWord(word, platform::commandLinesForCmd() ? ShellRules::cmd : ShellRules::posix);
}

std::string shellWords(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) joined += ' ';
    joined += shellWord(word);
  }
  return joined;
}

}  // namespace darvelo
