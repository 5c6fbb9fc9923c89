/*
 * Holds the markup that the page's sections share and splits long runs of items into groups.
 * ItemGroups opens a group only when an item needs it, so callers call next() before each item and
 * end() once after the last.
 */
#include "documents/page_markup.h"

#include <utility>

#include "documents/page_style_and_script.h"

namespace darvelo {

void writePageHead(DocumentText& doc, std::string_view title, std::string_view styleSheet,
                   std::string_view script) {
  doc << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<meta http-equiv=\"Content-Security-Policy\" content=\""
      << pageContentPolicy(styleSheet, script) << "\">\n"
      << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      << "<meta name=\"color-scheme\" content=\"light dark\">\n<title>DARVELO: ";
  doc.string(title) << "</title>\n<style>" << styleSheet << "</style>\n</head>\n";
}

void writeName(DocumentText& doc, const std::string& name, CodePage page) {
  if (name.empty()) {
    doc << "<span class=\"mark unnamed\">unnamed</span>";
  } else {
    doc.name(name, page);
  }
}

// Also closes the section that the caller opened, so the caller must write nothing more into it.
void writeNotReached(DocumentText& doc, std::string_view what) {
  doc << "<p class=\"missing\">" << what << "</p>\n</section>\n";
}

ItemGroups::ItemGroups(std::size_t size, Markup open, Markup close)
    : size_(size), open_(std::move(open)), close_(std::move(close)) {}

void ItemGroups::next() {
  // The count does not yet include the coming item. With a size of 100, item 100 closes the group
  // that began at 0 and opens one at 100.
  if (count_ % size_ == 0) {
    if (count_ != 0) close_(count_ - size_);
    open_(count_);
  }
  ++count_;
}

void ItemGroups::end() {
  // Rounds the last item's index down to the start of its group: 250 items in groups of 100 give
  // 249 / 100 * 100 = 200. With no items nothing was opened, so nothing is closed.
  if (count_ != 0) close_((count_ - 1) / size_ * size_);
}

}  // namespace darvelo
