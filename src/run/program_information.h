// The texts a user asks for instead of a run: the usage text and the version text,
// chosen by the prepared argument alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace darvelo {

// Return the banner's attribution line, which names the version.
std::string attributionLine();
// Return the usage text for "--help", "-h" or "/?", the version text for "--version",
// nothing for any other argument; `argument` is lower-cased and trimmed. Every line
// ends with CR LF, as on the console.
std::optional<std::string> requestedInformation(std::string_view argument);

}  // namespace darvelo
