// Windows implementation of the platform services (a console program, built with
// mingw-w64). The command line, and so every path, is UTF-8. Console text is UTF-8
// where it comes from the run's Console (which applies the display rule per line),
// else code page 437.
#include "platform/platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// windows.h first: the other system headers build on it.
#include <windows.h>

#include <malloc.h>
#include <shellapi.h>

#include <atomic>
#include <bit>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace darvelo::platform {
namespace {

constexpr UINT consoleCodePage = 437;

Fault faultOf(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS: return Fault::none;
    case ERROR_FILE_NOT_FOUND: return Fault::notFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY: return Fault::pathNotFound;
    case ERROR_ACCESS_DENIED: return Fault::accessDenied;
    case ERROR_WRITE_PROTECT: return Fault::writeProtected;
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return Fault::hardware;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return Fault::sharingViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_CANNOT_MAKE: return Fault::diskFull;
    case ERROR_TOO_MANY_OPEN_FILES: return Fault::noHandles;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return Fault::exists;
    case ERROR_FILENAME_EXCED_RANGE: return Fault::nameTooLong;
    case ERROR_OPERATION_ABORTED: return Fault::interrupted;  // cancelled by a break
    default: return Fault::other;
  }
}

Fault lastFault() { return faultOf(::GetLastError()); }

std::wstring wide(const std::string& text, UINT codePage = CP_UTF8) {
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), size, result.data(), length);
  return result;
}

bool isUtf8(const char* bytes, std::size_t size) {
  return size == 0 || ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes,
                                            static_cast<int>(size), nullptr, 0) != 0;
}

std::string narrow(const std::wstring& text) {
  const int size = static_cast<int>(text.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, result.data(), length, nullptr, nullptr);
  return result;
}

HANDLE handleOf(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

bool isDirectory(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The file system shares reading and writing with other programs, as the POSIX side
// does; a program that holds a file exclusively makes the open a sharing violation.
constexpr DWORD shareMode = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Fault openWith(const std::string& path, DWORD access, DWORD disposition, FileHandle& handle,
               DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  const std::wstring name = wide(path);
  const HANDLE file =
      ::CreateFileW(name.c_str(), access, shareMode, nullptr, disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const Fault fault = lastFault();
    // A directory cannot be opened as a file; the system calls that access denied.
    return fault == Fault::accessDenied && isDirectory(name) ? Fault::isDirectory : fault;
  }
  handle = reinterpret_cast<FileHandle>(file);
  return Fault::none;
}

// The last component of a path, where the case check applies; empty for ".", ".."
// and drive or root names, which have no stored spelling.
std::wstring lastComponent(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"/\\:");
  std::wstring last = cut == std::wstring::npos ? path : path.substr(cut + 1);
  return last == L"." || last == L".." ? std::wstring() : last;
}

// Windows file systems hold names of at most 255 characters; some report a longer one
// only as not found.
bool holdsOverlongComponent(const std::wstring& path) {
  constexpr std::size_t longestComponent = 255;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= path.size(); ++k) {
    if (k < path.size() && path[k] != L'/' && path[k] != L'\\') continue;
    if (k - start > longestComponent) return true;
    start = k + 1;
  }
  return false;
}

// The file system matches names case-blind; the run matches them itself (an exact
// match first, then case-blind in byte order), so an entry counts only when its
// stored name is spelt exactly as asked.
bool spelledExactly(const std::wstring& path) {
  const std::wstring last = lastComponent(path);
  if (last.empty()) return true;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  ::FindClose(search);
  return last == found.cFileName;
}

// The path of an open file or folder as the system resolves it; empty when unknown.
std::wstring finalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(), MAX_PATH, FILE_NAME_NORMALIZED);
  if (length >= MAX_PATH) {
    path.resize(length);
    length = ::GetFinalPathNameByHandleW(handle, path.data(), length, FILE_NAME_NORMALIZED);
  }
  path.resize(length < path.size() ? length : 0);
  return path;
}

// True when the open `file` is not the entry `path` names in its folder: a link shows
// as a reparse point, or, where the system follows a link without one (host links
// under Wine), the file resolves to a place other than its folder.
bool reachedThroughLink(HANDLE file, const std::wstring& path) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) &&
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return true;
  }
  const std::size_t cut = path.find_last_of(L"/\\");
  const std::wstring folderName = cut == std::wstring::npos ? L"." : path.substr(0, cut + 1);
  const HANDLE folder = ::CreateFileW(folderName.c_str(), 0, shareMode, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  std::wstring expected = finalPath(folder);
  ::CloseHandle(folder);
  const std::wstring reached = finalPath(file);
  if (expected.empty() || reached.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  expected += cut == std::wstring::npos ? path : path.substr(cut + 1);
  return ::CompareStringOrdinal(reached.c_str(), -1, expected.c_str(), -1, TRUE) != CSTR_EQUAL;
}

HANDLE standardHandle(Stream stream) {
  return ::GetStdHandle(stream == Stream::input    ? STD_INPUT_HANDLE
                        : stream == Stream::output ? STD_OUTPUT_HANDLE
                                                   : STD_ERROR_HANDLE);
}

bool fileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE file = ::CreateFileW(wide(path).c_str(), 0, shareMode, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  return known;
}

bool isConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

std::vector<std::string> commandArguments(int argc, char** argv) {
  // The narrow arguments hold only what the ANSI code page can spell.
  int count = 0;
  LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int k = 0; k < count; ++k) arguments.push_back(narrow(words[k]));
  ::LocalFree(words);
  return arguments;
}

Fault openForReading(const std::string& path, FileHandle& handle) {
  return openWith(path, GENERIC_READ, OPEN_EXISTING, handle);
}

Fault openForWriting(const std::string& path, FileHandle& handle) {
  // A link planted at an output name would send the output elsewhere: a link is opened
  // as itself, never its target, and refused before anything is written.
  const Fault fault =
      openWith(path, GENERIC_WRITE, OPEN_EXISTING, handle, FILE_FLAG_OPEN_REPARSE_POINT);
  if (fault != Fault::none) return fault;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool sharedByAnotherName =
      ::GetFileInformationByHandle(handleOf(handle), &info) && info.nNumberOfLinks > 1;
  if (sharedByAnotherName || reachedThroughLink(handleOf(handle), wide(path))) {
    ::CloseHandle(handleOf(handle));
    handle = invalidHandle;
    return Fault::accessDenied;
  }
  return Fault::none;
}

Fault createExclusive(const std::string& path, FileHandle& handle) {
  return openWith(path, GENERIC_WRITE, CREATE_NEW, handle);
}

Fault createUnnamedFile(FileHandle& handle) {
  // The system removes the file when its last handle closes, the process's end too.
  for (unsigned attempt = 0;; ++attempt) {
    const Fault fault = openWith(temporaryName(attempt), GENERIC_READ | GENERIC_WRITE, CREATE_NEW,
                                 handle, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
    if (fault != Fault::exists || attempt == 100) return fault;
  }
}

Fault readBlock(FileHandle handle, void* buffer, std::size_t size, std::size_t& got) {
  DWORD n = 0;
  const DWORD wanted = static_cast<DWORD>(size < MAXDWORD ? size : MAXDWORD);
  const BOOL ok = ::ReadFile(handleOf(handle), buffer, wanted, &n, nullptr);
  got = ok ? n : 0;
  if (ok || ::GetLastError() == ERROR_HANDLE_EOF || ::GetLastError() == ERROR_BROKEN_PIPE) {
    return Fault::none;
  }
  return lastFault();
}

Fault readBlockAt(FileHandle handle, void* buffer, std::size_t size, std::uint64_t offset,
                  std::size_t& got) {
  // A positioned read moves the position of a synchronous handle; a second handle
  // on the same file keeps the caller's position where it was.
  got = 0;
  const HANDLE second = ::ReOpenFile(handleOf(handle), GENERIC_READ, shareMode, 0);
  if (second == INVALID_HANDLE_VALUE) return lastFault();
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  const DWORD wanted = static_cast<DWORD>(size < MAXDWORD ? size : MAXDWORD);
  const BOOL ok = ::ReadFile(second, buffer, wanted, &n, &at);
  const DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
  ::CloseHandle(second);
  got = ok ? n : 0;
  return error == ERROR_HANDLE_EOF ? Fault::none : faultOf(error);
}

Fault writeBlock(FileHandle handle, const void* buffer, std::size_t size, std::size_t& written) {
  written = 0;
  const char* bytes = static_cast<const char*>(buffer);
  while (written < size) {
    const std::size_t rest = size - written;
    DWORD n = 0;
    if (!::WriteFile(handleOf(handle), bytes + written,
                     static_cast<DWORD>(rest < MAXDWORD ? rest : MAXDWORD), &n, nullptr)) {
      const Fault fault = lastFault();
      return fault == Fault::diskFull ? Fault::none : fault;
    }
    if (n == 0) break;
    written += n;
  }
  return Fault::none;
}

Fault truncateToZero(FileHandle handle) {
  const LARGE_INTEGER start{};
  if (!::SetFilePointerEx(handleOf(handle), start, nullptr, FILE_BEGIN)) return lastFault();
  return ::SetEndOfFile(handleOf(handle)) ? Fault::none : lastFault();
}

Fault closeFile(FileHandle handle) {
  return ::CloseHandle(handleOf(handle)) ? Fault::none : lastFault();
}

Fault fileSize(FileHandle handle, std::uint64_t& size) {
  LARGE_INTEGER length{};
  if (!::GetFileSizeEx(handleOf(handle), &length)) return lastFault();
  size = static_cast<std::uint64_t>(length.QuadPart);
  return Fault::none;
}

Fault copyContents(FileHandle from, FileHandle to, const CopyWatch& keepGoing) {
  std::vector<char> buffer(std::size_t{1} << 20);
  for (std::uint64_t copied = 0; keepGoing(copied);) {
    std::size_t got = 0;
    Fault fault = readBlock(from, buffer.data(), buffer.size(), got);
    if (fault != Fault::none || got == 0) return fault;
    std::size_t written = 0;
    fault = writeBlock(to, buffer.data(), got, written);
    if (fault != Fault::none) return fault;
    if (written < got) return Fault::diskFull;
    copied += got;
  }
  return Fault::none;
}

namespace {

constexpr std::size_t pipeChunk = std::size_t{1} << 20;
constexpr DWORD breakLookMilliseconds = 10;

// A pipe on standard input read a chunk at a time on a thread of its own, into one of
// two buffers while the run's thread writes the other. A read that waits on a silent
// writer never holds up the run's thread, whatever the system can cancel (Wine cancels
// no read of a pipe it was started with), so a break is seen within a look. The thread
// keeps the state alive: a read still waiting when the run goes on ends with the process.
struct PipeReading {
  explicit PipeReading(HANDLE pipe) : input(pipe) {}
  ~PipeReading() {
    ::CloseHandle(wanted);
    ::CloseHandle(done);
  }
  PipeReading(const PipeReading&) = delete;
  PipeReading& operator=(const PipeReading&) = delete;

  HANDLE input;
  HANDLE wanted = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);  // read the next chunk
  HANDLE done = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);    // a chunk is read
  std::vector<char> buffers[2] = {std::vector<char>(pipeChunk), std::vector<char>(pipeChunk)};
  std::size_t got = 0;
  Fault fault = Fault::none;
  std::atomic<bool> over{false};
};

void readChunks(const std::shared_ptr<PipeReading>& reading) {
  for (unsigned k = 0;; k ^= 1) {
    ::WaitForSingleObject(reading->wanted, INFINITE);
    if (reading->over.load()) return;
    std::vector<char>& buffer = reading->buffers[k];
    reading->fault = readBlock(reinterpret_cast<FileHandle>(reading->input), buffer.data(),
                               buffer.size(), reading->got);
    ::SetEvent(reading->done);
  }
}

// Waits for the chunk asked for, asking `keepGoing` with the `copied` bytes before and
// between looks; false when it said no.
bool awaitChunk(const PipeReading& reading, const CopyWatch& keepGoing, std::uint64_t copied) {
  if (!keepGoing(copied)) return false;
  while (::WaitForSingleObject(reading.done, breakLookMilliseconds) == WAIT_TIMEOUT) {
    if (!keepGoing(copied)) return false;
  }
  return true;
}

Fault copyPipe(HANDLE input, FileHandle to, const CopyWatch& keepGoing) {
  const auto reading = std::make_shared<PipeReading>(input);
  if (reading->wanted == nullptr || reading->done == nullptr) return lastFault();
  try {
    std::thread([reading] { readChunks(reading); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the reads wait on the run's thread, as a file's do.
    return copyContents(reinterpret_cast<FileHandle>(input), to, keepGoing);
  }
  struct StopReading {
    PipeReading& reading;
    ~StopReading() {
      reading.over.store(true);
      ::SetEvent(reading.wanted);
    }
  } stop{*reading};
  ::SetEvent(reading->wanted);
  std::uint64_t copied = 0;
  for (unsigned k = 0; awaitChunk(*reading, keepGoing, copied); k ^= 1) {
    const std::size_t got = reading->got;
    if (reading->fault != Fault::none || got == 0) return reading->fault;
    ::SetEvent(reading->wanted);
    std::size_t written = 0;
    const Fault fault = writeBlock(to, reading->buffers[k].data(), got, written);
    if (fault != Fault::none) return fault;
    if (written < got) return Fault::diskFull;
    copied += got;
  }
  return Fault::none;
}

}  // namespace

Fault readStandardInput(void* buffer, std::size_t size, std::size_t& got) {
  return readBlock(reinterpret_cast<FileHandle>(standardHandle(Stream::input)), buffer, size, got);
}

Fault copyStandardInput(FileHandle to, const CopyWatch& keepGoing) {
  const HANDLE input = standardHandle(Stream::input);
  if (::GetFileType(input) == FILE_TYPE_PIPE) return copyPipe(input, to, keepGoing);
  return copyContents(reinterpret_cast<FileHandle>(input), to, keepGoing);
}

// No clone here: ReFS alone could, and only for whole clusters.
bool cloneContents(FileHandle, FileHandle) { return false; }

Fault fileVersion(FileHandle handle, FileVersion& version) {
  FILE_BASIC_INFO times{};
  LARGE_INTEGER length{};
  if (!::GetFileInformationByHandleEx(handleOf(handle), FileBasicInfo, &times, sizeof times) ||
      !::GetFileSizeEx(handleOf(handle), &length)) {
    return lastFault();
  }
  version = {static_cast<std::uint64_t>(length.QuadPart), times.LastWriteTime.QuadPart,
             times.ChangeTime.QuadPart};
  return Fault::none;
}

// Windows keeps reading into the buffer: no views.
std::size_t viewAlignment() { return 1 << 16; }

const unsigned char* mapView(FileHandle, std::uint64_t, std::size_t) { return nullptr; }

void unmapView(const unsigned char*, std::size_t) {}

// The attributes are the entry's own: a link's, not its target's, whatever `links` says.
EntryKind entryKind(const std::string& path, Links) {
  const std::wstring name = wide(path);
  if (holdsOverlongComponent(name)) return EntryKind::nameTooLong;
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES && ::GetLastError() == ERROR_FILENAME_EXCED_RANGE) {
    return EntryKind::nameTooLong;
  }
  if (attributes == INVALID_FILE_ATTRIBUTES || !spelledExactly(name)) return EntryKind::missing;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::directory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::other;
  return EntryKind::file;
}

std::optional<std::vector<std::string>> directoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  // "/" alone, "C:" or "C:/" take the pattern straight: "//*" would be a network name.
  std::wstring pattern = wide(directory.empty() ? std::string(".") : directory);
  if (pattern.back() != L'/' && pattern.back() != L'\\' && pattern.back() != L':') pattern += L'/';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  // Only a drive's empty root has no entry at all, not even ".".
  if (search == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return names;
    return std::nullopt;
  }
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(narrow(name));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

bool sameFile(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  return fileIdentity(first, a) && fileIdentity(second, b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

Fault renameFile(const std::string& from, const std::string& to) {
  return ::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)
             ? Fault::none
             : lastFault();
}

Fault removeFile(const std::string& path) {
  return ::DeleteFileW(wide(path).c_str()) ? Fault::none : lastFault();
}

// The replacing move frees the old file's clusters without copying anything, so it
// needs no help off the caller's path.
Fault replaceFile(const std::string& from, const std::string& to) { return renameFile(from, to); }

std::string temporaryName(unsigned attempt) {
  return ".darvelo-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(attempt) +
         ".tmp";
}

namespace {

// The name of the lock object for a folder: its full path, case-blind, as a hash, for
// object names allow no backslash and only MAX_PATH characters.
std::wstring folderLockName(std::wstring path) {
  ::CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  std::uint64_t hash = 14695981039346656037ull;
  for (const wchar_t c : path) hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
  wchar_t digits[17];
  for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = L"0123456789ABCDEF"[hash & 15];
  digits[16] = L'\0';
  return std::wstring(L"Global\\darvelo-folder-") + digits;
}

std::wstring currentFolderPath() {
  const HANDLE folder = ::CreateFileW(L".", 0, shareMode, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  std::wstring path;
  if (folder != INVALID_HANDLE_VALUE) {
    path = finalPath(folder);
    ::CloseHandle(folder);
  }
  if (path.empty()) {
    path.resize(::GetFullPathNameW(L".", 0, nullptr, nullptr));
    path.resize(::GetFullPathNameW(L".", static_cast<DWORD>(path.size()), path.data(), nullptr));
  }
  return path;
}

}  // namespace

Fault lockCurrentDirectory(FileHandle& lock) {
  // The object lives while a handle to it is open. A name that another user's run made
  // is refused to this one.
  const HANDLE object = ::CreateMutexW(nullptr, FALSE, folderLockName(currentFolderPath()).c_str());
  const DWORD error = ::GetLastError();
  if (object != nullptr && error != ERROR_ALREADY_EXISTS) {
    lock = reinterpret_cast<FileHandle>(object);
    return Fault::none;
  }
  if (object != nullptr) ::CloseHandle(object);
  return error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED ? Fault::sharingViolation
                                                                       : Fault::none;
}

bool commandLinesForCmd() { return true; }

bool isTerminal(Stream stream) { return isConsole(standardHandle(stream)); }

namespace {
// The streams whose write a break cancelled: they take no more output.
bool givenUp[2] = {false, false};
// The system's words for each stream's first failed write.
std::string writeFaults[2];

std::string systemMessage(DWORD code) {
  char text[256];
  DWORD size = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                text, sizeof text, nullptr);
  while (size > 0 && (text[size - 1] == '\r' || text[size - 1] == '\n' || text[size - 1] == '.')) {
    --size;
  }
  return size > 0 ? std::string(text, size) : "system error " + std::to_string(code);
}

// Gives the stream up after a break cancelled its write; keeps any other failure's
// words but for a reader that went away.
void noteWriteFailure(int index) {
  const DWORD code = ::GetLastError();
  givenUp[index] = code == ERROR_OPERATION_ABORTED;
  const bool readerGone =
      code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED;
  if (!givenUp[index] && !readerGone && writeFaults[index].empty()) {
    writeFaults[index] = systemMessage(code);
  }
}
}  // namespace

void writeConsole(Stream stream, const char* bytes, std::size_t size) {
  const int index = stream == Stream::error ? 1 : 0;
  if (givenUp[index]) return;
  const HANDLE handle = standardHandle(stream);
  if (isConsole(handle)) {
    // The status line erases itself with terminal escapes, which the console obeys
    // only when asked to.
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
      ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
    // The console shows characters: the run's Console hands over UTF-8, any other
    // text (the status line) is code page 437.
    const std::wstring text =
        wide(std::string(bytes, size), isUtf8(bytes, size) ? CP_UTF8 : consoleCodePage);
    DWORD n = 0;
    if (!::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &n, nullptr)) {
      noteWriteFailure(index);
    }
    return;
  }
  while (size > 0) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(size < MAXDWORD ? size : MAXDWORD);
    if (!::WriteFile(handle, bytes, chunk, &n, nullptr)) {
      noteWriteFailure(index);
      return;
    }
    if (n == 0) return;
    bytes += n;
    size -= n;
  }
}

std::string consoleWriteFault(Stream stream) {
  return writeFaults[stream == Stream::error ? 1 : 0];
}

bool showsUtf8(Stream stream) { return isTerminal(stream); }

void clearTerminal() {
  // Only the rows in the window: the lines of the buffer above it stay.
  const HANDLE console = standardHandle(Stream::output);
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!::GetConsoleScreenBufferInfo(console, &screen)) return;
  const DWORD rows = static_cast<DWORD>(screen.srWindow.Bottom - screen.srWindow.Top + 1);
  const DWORD cells = static_cast<DWORD>(screen.dwSize.X) * rows;
  const COORD home{0, screen.srWindow.Top};
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(console, L' ', cells, home, &done);
  ::FillConsoleOutputAttribute(console, screen.wAttributes, cells, home, &done);
  ::SetConsoleCursorPosition(console, home);
}

unsigned terminalColumns(Stream stream) {
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!::GetConsoleScreenBufferInfo(standardHandle(stream), &screen)) return 0;
  return static_cast<unsigned>(screen.srWindow.Right - screen.srWindow.Left + 1);
}

void discardTypeAhead() {
  const HANDLE input = standardHandle(Stream::input);
  if (isConsole(input)) ::FlushConsoleInputBuffer(input);
}

namespace {

constexpr DWORD keyPromptPauseMilliseconds = 300;

void (*breakRecorder)() = nullptr;
// Set by the console events that end the key wait early; made once, before any
// handler can run.
HANDLE keyWaitEnd = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
// The run's thread, whose blocking read or write a break cancels.
HANDLE runThread = nullptr;
std::atomic<bool> consoleClosed{false};

// Runs on a thread of its own that the system starts for each console event.
BOOL WINAPI onConsoleEvent(DWORD event) {
  const bool closing = event == CTRL_CLOSE_EVENT;
  if (!closing && event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (closing) consoleClosed.store(true);
  if (breakRecorder != nullptr) breakRecorder();
  ::SetEvent(keyWaitEnd);
  if (runThread != nullptr) ::CancelSynchronousIo(runThread);
  // The process ends as soon as this returns after a close, so it waits for the run's
  // own end (the system ends it after its grace period anyway).
  if (closing) ::Sleep(INFINITE);
  return TRUE;
}

bool isModifierKey(WORD key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL ||
         key == VK_NUMLOCK || key == VK_SCROLL;
}

// Return true when the next input event is the press of a key that types something.
bool takeKeyPress(HANDLE input) {
  INPUT_RECORD record;
  DWORD got = 0;
  if (!::ReadConsoleInputW(input, &record, 1, &got) || got != 1) return true;
  return record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
         !isModifierKey(record.Event.KeyEvent.wVirtualKeyCode);
}

}  // namespace

void awaitKeyPress() {
  const HANDLE input = standardHandle(Stream::input);
  DWORD saved = 0;
  if (!::GetConsoleMode(input, &saved)) return;
  // Without processed input Ctrl+C is one more key press; Ctrl+Break still breaks.
  ::SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT |
                                                      ENABLE_PROCESSED_INPUT));
  // Only an event during the wait ends it, not the break request that led here.
  ::ResetEvent(keyWaitEnd);
  if (::WaitForSingleObject(keyWaitEnd, keyPromptPauseMilliseconds) == WAIT_TIMEOUT) {
    ::FlushConsoleInputBuffer(input);
    const HANDLE waits[] = {input, keyWaitEnd};
    while (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 &&
           !takeKeyPress(input)) {}
  }
  ::SetConsoleMode(input, saved);
}

void installBreakHandlers(void (*onBreak)()) {
  breakRecorder = onBreak;
  runThread = ::OpenThread(THREAD_TERMINATE, FALSE, ::GetCurrentThreadId());
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool consoleHungUp() { return consoleClosed.load(); }

// Windows has no broken-pipe signal: a write to a closed pipe fails, and
// writeConsole ignores that.
void ignoreBrokenPipe() {}

LocalTime localTime() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return {
      now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

double monotonicSeconds() {
  LARGE_INTEGER count{}, frequency{};
  ::QueryPerformanceCounter(&count);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void* allocateAligned(std::size_t size, std::size_t alignment) {
  return ::_aligned_malloc(size, alignment);
}

void freeAligned(void* memory) { ::_aligned_free(memory); }

unsigned usableProcessorCount() {
  DWORD_PTR process = 0, system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 1;
  const int count = std::popcount(static_cast<std::uint64_t>(process));
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

// A console break arrives on a thread of its own, never on this one.
std::thread threadWithoutBreaks(std::function<void()> task) { return std::thread(std::move(task)); }

}  // namespace darvelo::platform
