// The tables a run over a set reaches from its path arguments: a path names a table
// (whatever it is called, and whether or not it is there: its reading tells), a folder
// is walked for its tables, and "-" stands for a list of paths on standard input, one
// a line (or ended by NUL), each taken as an argument. Paths are handed on as they are found, so that
// neither the list nor a folder's walk is ever held whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace darvelo {

// What a found path holds: a table; a .json file named as a table, read as one unless
// it holds DARVELO documents; a .json file met in a walk, skipped unless it holds them.
enum class FoundKind { table, namedDocument, walkedDocument };

// Return true when a file of this name is a table of a folder's walk: its name ends
// in .csv, .tsv, .tab, .psv or .txt, in any letter case.
bool isTableName(std::string_view name);

// Hands each path that `arguments` reach to `found`, argument by argument; a folder's
// entries in byte order of their names, its subfolders walked where their names
// stand, links to files followed and links to folders not, files of other names
// skipped. The walk stops when `found` returns false (a break). A folder that cannot
// be listed is handed on as a table, whose reading fails; a list on standard input
// ends at its end or at a break.
void findTablePaths(const std::vector<std::string>& arguments,
                    const std::function<bool(const std::string& path, FoundKind kind)>& found);

}  // namespace darvelo
