#include "documents/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace darvelo {
namespace {

// One reading for the whole text, then every character that could open markup, end
// an attribute or act as a control as plain text.
TEST(HtmlText, ReadingRuleAndEscapes) {
  const struct {
    std::string_view bytes;
    std::string_view html;
  } cases[] = {
      {"", ""},
      {"Name", "Name"},
      {"Stra\xC3\x9F"
       "e",
       "Straße"},
      {"Stra\xE1"
       "e",
       "Straße"},
      {"\xC3\x9F\xE1", "├ƒß"},  // UTF-8 "ß", then a byte that is not
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a&b \"c\" 'd'", "a&amp;b &quot;c&quot; &#39;d&#39;"},
      {"&amp;", "&amp;amp;"},
      {std::string_view("\0\x01\t\n\r\x1F\x7F", 7), "␀␁␉␊␍␟␡"},
      {"\x84<\x1B", "ä&lt;␛"},
  };
  for (const auto& c : cases) {
    std::string html = "<td>";  // appended to, not replaced
    appendHtmlText(html, c.bytes);
    EXPECT_EQ(html, "<td>" + std::string(c.html)) << ::testing::PrintToString(std::string(c.bytes));
  }
}

// A name of the table reads by the table's page, escaped alike.
TEST(HtmlText, NamesByTheirCodePage) {
  const struct {
    CodePage page;
    std::string_view bytes;
    std::string_view html;
  } cases[] = {
      {CodePage::mac, "Geh\x9Art <zu>", "Gehört &lt;zu&gt;"},
      {CodePage::cp1252, "\xC4rger & \x80\x1B", "Ärger &amp; €␛"},
      {CodePage::cp437, "\xC3\xB6", "├╢"},  // valid UTF-8, but not this page
      {CodePage::utf8, "\xC3\xB6\xF6\"", "öö&quot;"},
  };
  for (const auto& c : cases) {
    std::string html;
    appendHtmlText(html, c.bytes, c.page);
    EXPECT_EQ(html, c.html) << codePageName(c.page);
  }
}

// A name may wrap at its blanks and after "_", "-" and ".", not inside a word.
TEST(HtmlText, NamesWrapAfterTheirJoints) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"geo_breite_latitude", "geo_<wbr>breite_<wbr>latitude"},
      {"a-b.c d", "a-<wbr>b.<wbr>c d"},
      {"x_", "x_"},
      {"__<", "_<wbr>_<wbr>&lt;"},
      {"latitude", "latitude"},
  };
  for (const auto& [name, html] : cases) {
    std::string out;
    appendHtmlName(out, name, CodePage::utf8);
    EXPECT_EQ(out, html) << name;
  }
}

}  // namespace
}  // namespace darvelo
