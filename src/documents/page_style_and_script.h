// The page's look and its one behaviour, both inline in it: the style sheet, the
// script that sorts the column table, and the Content-Security-Policy that allows
// these two alone, named by their digests, and loads nothing.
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

// Return the content of the page's Content-Security-Policy.
std::string pageContentPolicy();

}  // namespace darvelo
