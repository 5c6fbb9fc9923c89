// The file of the page (--html=FILE): refused before the run writes anything when it
// is a link or cannot be written as the run's own outputs can, then written at the
// end of the run to a temporary file beside it, which replaces it only when complete.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "documents/document_text.h"

namespace darvelo {

// Return the usage error's line (without a line end) when `file` names one of the
// run's four files in the current folder, in any letter case; nullopt otherwise.
std::optional<std::string> pageFileUsageError(std::string_view file);

class PageFile {
 public:
  // Finds `file` as the run's outputs are found. Raises 76 or 52 as file_names.h
  // does, and for a file there the codes of opening an output (75 for a symbolic or
  // hard link or a folder), without writing to it.
  explicit PageFile(std::string_view file);

  // Writes the page by `writePage` to a new file beside the page's and renames it over
  // the page's. Raises the create codes (75, 70, 67, 76) for a folder that takes no
  // file, the write and close codes of an output file, and the break request; the
  // page is then as it was and the new file is removed.
  void write(const std::function<void(const DocumentSink&)>& writePage) const;

 private:
  std::string path_;  // as the platform takes it
};

}  // namespace darvelo
