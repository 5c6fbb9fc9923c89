// The option words that set a dialect, as a user would type them.
#pragma once

#include <string>
#include <vector>

#include "text/dialect.h"

namespace darvelo {

// Return the words that read a table as `dialect`, for the parts that differ from the
// default, in the order --sep, --quotes, --escape, --skip: such as {"--sep=,",
// "--quotes"}; a tab and a blank as separator are the words tab and space. Empty for
// the default dialect.
std::vector<std::string> dialectWords(const Dialect& dialect);

// Return the words joined by one blank each.
std::string joinedWords(const std::vector<std::string>& words);

}  // namespace darvelo
