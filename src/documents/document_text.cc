/*
 * Gathers a document's text in a buffer and hands it to the sink in large pieces; whatever is
 * still below the piece size at the end stays in the buffer until flush is called.
 */
#include "documents/document_text.h"

#include <charconv>

namespace darvelo {
namespace {
// A threshold, not a maximum: a long append goes out whole with what was gathered before it.
constexpr std::size_t pieceSize = std::size_t{1} << 16;
}

DocumentText::DocumentText(const DocumentSink& out, StringRule stringRule, NameRule nameRule)
    : out_(out), stringRule_(stringRule), nameRule_(nameRule) {
  text_.reserve(2 * pieceSize);
}

DocumentText& DocumentText::operator<<(std::string_view raw) {
  text_ += raw;
  return handOnWhenFull();
}

DocumentText& DocumentText::operator<<(std::uint64_t number) {
  // The largest 64-bit number has 20 digits, so the conversion cannot run out of room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

DocumentText& DocumentText::string(std::string_view bytes) {
  stringRule_(text_, bytes);
  return handOnWhenFull();
}

DocumentText& DocumentText::name(std::string_view bytes, CodePage page) {
  nameRule_(text_, bytes, page);
  return handOnWhenFull();
}

void DocumentText::flush() {
  out_(text_);
  text_.clear();
}

DocumentText& DocumentText::handOnWhenFull() {
  if (text_.size() >= pieceSize) flush();
  return *this;
}

}  // namespace darvelo
