/*
 * Builds JSON string literals by appending to the caller's text. The bytes are first brought to
 * UTF-8, then escaped between two quote marks; the two overloads differ only in how the reading of
 * the bytes is chosen.
 */
#include "documents/json_text.h"

#include <cstdio>

#include "text/code_pages.h"

namespace darvelo {
namespace {

// Appends UTF-8 text with what JSON must escape escaped.
void appendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
}

}  // namespace

void appendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  if (isValidUtf8(bytes)) {
    appendEscaped(out, bytes);
  } else {
    appendEscaped(out, utf8FromCodePage(CodePage::cp437, bytes));
  }
  out += '"';
}

void appendJsonString(std::string& out, std::string_view bytes, CodePage page) {
  out += '"';
  appendEscaped(out, utf8FromCodePage(page, bytes));
  out += '"';
}

}  // namespace darvelo
