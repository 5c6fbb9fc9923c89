// The page's look and its one behaviour, both inline in it: the style sheet, the
// script that sorts the column table, and the Content-Security-Policy that allows
// these two alone, named by their digests, and loads nothing. A set's page adds its
// own rules to the style sheet under the same policy.
#pragma once

#include <string>
#include <string_view>

namespace darvelo {

// The style sheet, light and dark, on screen and in print.
extern const std::string_view pageStyleSheet;
// Sorts the column table by the heading clicked: numbers by value, names in the
// reader's alphabet, equal keys in column order. The rows stand in groups of tables
// (so that the browser lays out only the groups in view); each group keeps its size.
extern const std::string_view pageSortScript;

// The style sheet a set's page adds after the page's own: the matrix of the groups'
// headers, the failed tables and the table of all tables.
extern const std::string_view setPageStyleSheet;

// Return the content of the Content-Security-Policy of a page that holds `styleSheet`
// as its one style element and `script` as its one script (none when empty).
std::string pageContentPolicy(std::string_view styleSheet, std::string_view script);

}  // namespace darvelo
