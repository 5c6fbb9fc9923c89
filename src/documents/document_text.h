// The text of a document made at the end of a run (the JSON document, the page),
// handed on in pieces of a bounded size as it grows, so that a large document is
// never held whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "text/code_pages.h"

namespace darvelo {

using DocumentSink = std::function<void(std::string_view)>;

class DocumentText {
 public:
  // Appends `bytes` as a string of the document's language: a text of the run by
  // the one reading rule of such texts, a name of the table by the table's code page.
  using StringRule = void (*)(std::string& out, std::string_view bytes);
  using NameRule = void (*)(std::string& out, std::string_view bytes, CodePage page);

  DocumentText(const DocumentSink& out, StringRule stringRule, NameRule nameRule);

  // Appends markup or punctuation as it is.
  DocumentText& operator<<(std::string_view raw);
  DocumentText& operator<<(std::uint64_t number);
  // Appends a text of the run by the document's string rule.
  DocumentText& string(std::string_view bytes);
  // Appends a name of the table, read by its code page, by the document's name rule.
  DocumentText& name(std::string_view bytes, CodePage page);
  // Hands on what is not handed on yet.
  void flush();

 private:
  DocumentText& handOnWhenFull();

  const DocumentSink& out_;
  StringRule stringRule_;
  NameRule nameRule_;
  std::string text_;
};

}  // namespace darvelo
