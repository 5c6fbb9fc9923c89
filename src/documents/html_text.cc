/*
 * Turns bytes into UTF-8 by a code page first and escapes the result byte by byte after that, so
 * that a single escaping routine serves texts and names alike.
 */
#include "documents/html_text.h"

#include "text/code_pages.h"

namespace darvelo {
namespace {

constexpr unsigned char deleteByte = 0x7F;

// The UTF-8 of U+2400 + byte (U+2421 for the delete byte), the control pictures.
void appendControlPicture(std::string& out, unsigned char byte) {
  // The picture's number is below 0x40, so it fits the last UTF-8 byte: a tab, 9, gives E2 90 89,
  // which is U+2409.
  const unsigned picture = byte == deleteByte ? 0x21u : byte;
  out += '\xE2';
  out += '\x90';
  out += static_cast<char>(0x80u | picture);
}

// Appends UTF-8 text with what HTML must escape escaped.
void appendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    // Bytes of a multi-byte character are 0x80 or above and match no case here, so they pass
    // through unchanged.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == deleteByte) {
          appendControlPicture(out, byte);
        } else {
          out += c;
        }
      }
    }
  }
}

}  // namespace

void appendHtmlText(std::string& out, std::string_view bytes) {
  appendHtmlText(out, bytes, isValidUtf8(bytes) ? CodePage::utf8 : CodePage::cp437);
}

void appendHtmlText(std::string& out, std::string_view bytes, CodePage page) {
  appendEscaped(out, utf8FromCodePage(page, bytes));
}

void appendHtmlName(std::string& out, std::string_view bytes, CodePage page) {
  const std::string text = utf8FromCodePage(page, bytes);
  // Cuts behind each joint before escaping: "geo_breite" goes out as "geo_", the break, "breite".
  // A joint at the very end gets no break.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t joint = text.find_first_of("_-.", start);
    const std::size_t end = joint == std::string::npos ? text.size() : joint + 1;
    appendEscaped(out, std::string_view(text).substr(start, end - start));
    if (end < text.size()) out += "<wbr>";
    start = end;
  }
}

}  // namespace darvelo
