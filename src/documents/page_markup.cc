#include "documents/page_markup.h"

#include <utility>

namespace darvelo {

void writeName(DocumentText& doc, const std::string& name, CodePage page) {
  if (name.empty()) {
    doc << "<span class=\"mark unnamed\">unnamed</span>";
  } else {
    doc.name(name, page);
  }
}

void writeNotReached(DocumentText& doc, std::string_view what) {
  doc << "<p class=\"missing\">" << what << "</p>\n</section>\n";
}

ItemGroups::ItemGroups(std::size_t size, Markup open, Markup close)
    : size_(size), open_(std::move(open)), close_(std::move(close)) {}

void ItemGroups::next() {
  if (count_ % size_ == 0) {
    if (count_ != 0) close_(count_ - size_);
    open_(count_);
  }
  ++count_;
}

void ItemGroups::end() {
  if (count_ != 0) close_((count_ - 1) / size_ * size_);
}

}  // namespace darvelo
