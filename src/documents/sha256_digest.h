// SHA-256 digests as a Content-Security-Policy names an inline style or script by:
// the 32 bytes of the digest in base64.
#pragma once

#include <string>
#include <string_view>

namespace darvelo {

// Return the SHA-256 digest of `bytes`, base64-encoded with padding (44 characters).
std::string sha256Base64(std::string_view bytes);

}  // namespace darvelo
