// Words written for a user to paste back into a command line: an option word, or a
// table's name, quoted where the command interpreter would split or expand it, by the
// rules of the system's interpreter (a POSIX shell, or cmd.exe on Windows). Documents
// that list words keep them bare; only lines a user reads and pastes go through here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace darvelo {

enum class ShellRules { posix, cmd };

// Return `word` as it pastes into a command line of `rules`: as it is when the
// interpreter leaves it alone, else quoted. The empty word gives an empty pair of quotes.
std::string shellWord(std::string_view word, ShellRules rules);
// The same by the rules of this system's interpreter.
std::string shellWord(std::string_view word);
// Return the words, each as shellWord gives it, joined by one blank each.
std::string shellWords(const std::vector<std::string>& words);

}  // namespace darvelo
