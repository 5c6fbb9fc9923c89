#include "documents/page_file.h"

#include <array>

#include "failure/break_request.h"
#include "failure/run_time_error.h"
#include "files/file_faults.h"
#include "files/file_names.h"
#include "files/output_file.h"
#include "files/temporary_file.h"
#include "files/work_files.h"
#include "text/text_rules.h"

namespace darvelo {
namespace {

constexpr std::array runFiles = {workInputName, reportName, statisticsName, listName};

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Return the one component of `file` other than ".", or an empty text when it has
// none or more than one.
std::string_view soleComponent(std::string_view file) {
  std::string_view sole;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= file.size(); ++k) {
    if (k < file.size() && !isSeparator(file[k])) continue;
    const std::string_view component = file.substr(start, k - start);
    start = k + 1;
    if (component.empty() || component == ".") continue;
    if (!sole.empty()) return {};
    sole = component;
  }
  return sole;
}

// The folder part of a path, with its last separator; empty for the current folder.
std::string folderOf(const std::string& path) {
  const std::size_t last = path.find_last_of("/\\");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

}  // namespace

std::optional<std::string> pageFileUsageError(std::string_view file) {
  const std::string sole = upperCased(soleComponent(file));
  for (const std::string_view runFile : runFiles) {
    if (sole == upperCased(runFile)) {
      return "darvelo: --html=FILE names " + std::string(runFile) +
             ", one of the run's own files; name the page otherwise";
    }
  }
  return std::nullopt;
}

PageFile::PageFile(std::string_view file) {
  const ResolvedName page = resolveName(file);
  path_ = page.path;
  if (!page.exists) return;
  // Opened for writing and closed untouched: the outputs' own refusal of a link.
  platform::FileHandle handle = platform::invalidHandle;
  const platform::Fault fault = platform::openForWriting(path_, handle);
  if (fault != platform::Fault::none) throw RunTimeError(openOutputCode(fault));
  const platform::Fault closeFault = platform::closeFile(handle);
  if (closeFault != platform::Fault::none) throw RunTimeError(transferCode(closeFault));
}

void PageFile::write(const std::function<void(const DocumentSink&)>& writePage) const {
  TemporaryFile temporary;
  OutputFile output(temporary.create(folderOf(path_)));
  writePage([&](std::string_view piece) { output.write(piece); });
  output.close();
  checkForBreak();
  temporary.commit(path_, platform::entryKind(path_) != platform::EntryKind::missing);
}

}  // namespace darvelo
