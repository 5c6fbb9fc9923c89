// Names as the run spells them, found on a case-sensitive file system: each path
// component matches exactly when it can, else case-blind (letters "A" to "Z"), the
// first match in byte order winning. A name as the user typed it tries its lower-cased
// spelling before the case-blind match. "/" and "\" both separate components.
#pragma once

#include <string>
#include <string_view>

namespace darvelo {

struct ResolvedName {
  std::string path;  // the path to hand to the platform
  bool exists;       // false: nothing matches the last component; `path` spells it as given
};

// An output's name is its directory entry: spelled exactly so, a link that points
// nowhere is that file, and no case twin beside it.
enum class NameSpelling { asSpelled, asTyped, asOutput };

// Return the resolved name; raises run-time error 76 when a directory on the way is
// missing or is not a directory, 52 when the platform refuses a component or the
// path as too long.
ResolvedName resolveName(std::string_view name, NameSpelling spelling = NameSpelling::asSpelled);

}  // namespace darvelo
