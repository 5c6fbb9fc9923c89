// The operating-system services the run relies on: files, directories, the console,
// break signals, the clock and the processor count. Only the platform files include
// system headers; every other component reaches the system through these calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace darvelo::platform {

// What went wrong in a file call, as finely as the run's error codes tell faults apart.
enum class Fault {
  none,
  notFound,          // the file itself does not exist
  pathNotFound,      // a directory on the way does not exist or is not a directory
  accessDenied,      // permission, a read-only file or a refused link
  writeProtected,    // the file system is mounted read-only
  sharingViolation,  // the file is locked or busy
  isDirectory,       // a directory where a file was expected
  diskFull,
  noHandles,    // the process may open no more files
  exists,       // an exclusive create found the name taken
  hardware,     // the device reported an input or output error
  interrupted,  // a break cut a blocking call short (a pipe with no partner or reader)
  nameTooLong,  // a component or the whole path is longer than the platform takes
  other,
};

using FileHandle = std::intptr_t;
inline constexpr FileHandle invalidHandle = -1;

// `nameTooLong`: the platform refuses the name as too long, so nothing can be there.
enum class EntryKind { missing, file, directory, other, nameTooLong };

// The words of the command line, the program's name first: on POSIX as the system
// gives them, on Windows the wide command line in UTF-8.
std::vector<std::string> commandArguments(int argc, char** argv);

// Files. Paths are byte strings in the platform's own form ('/' separated here; UTF-8
// on Windows).
Fault openForReading(const std::string& path, FileHandle& handle);
// Opens an existing file for writing without touching its contents; a link is refused
// (accessDenied) and never followed, and so is a file that another name shares (a
// hard link), which the run would cut for that name too.
Fault openForWriting(const std::string& path, FileHandle& handle);
// Creates a file that must not exist yet; never follows a link.
Fault createExclusive(const std::string& path, FileHandle& handle);
// Creates a file in the current directory, open for reading and writing, that no name
// reaches once the call returns (on Windows: none other can open it) and that vanishes
// when its handle is closed or the process ends, however it ends.
Fault createUnnamedFile(FileHandle& handle);
// Reads and writes that a break cuts short are not retried: they give `interrupted`,
// with `got` or `written` the bytes moved before the break.
//
// Reads up to `size` bytes; `got` 0 means the end of the file.
Fault readBlock(FileHandle handle, void* buffer, std::size_t size, std::size_t& got);
// Reads up to `size` bytes at `offset` without moving the file position.
Fault readBlockAt(FileHandle handle, void* buffer, std::size_t size, std::uint64_t offset,
                  std::size_t& got);
// Writes up to `size` bytes; `written` below `size` without a fault is a short write.
Fault writeBlock(FileHandle handle, const void* buffer, std::size_t size, std::size_t& written);
Fault truncateToZero(FileHandle handle);
Fault closeFile(FileHandle handle);
Fault fileSize(FileHandle handle, std::uint64_t& size);
// Asked between the chunks of a copy with the bytes in place so far; false stops it.
using CopyWatch = std::function<bool(std::uint64_t copied)>;
// Copies the whole contents of `from` into the empty file `to`, a large file on
// several threads, else with the kernel's copy where it can; `keepGoing` is asked
// between chunks (about once a millisecond on threads), on the calling thread.
Fault copyContents(FileHandle from, FileHandle to, const CopyWatch& keepGoing);
// Copies standard input from where it stands to its end into the empty file `to`. A
// wait for input that a break cuts short gives `interrupted`, with nothing more read;
// `keepGoing` is asked between chunks.
Fault copyStandardInput(FileHandle to, const CopyWatch& keepGoing);
// Reads up to `size` bytes of standard input, waiting for them; `got` 0 means its end.
// On POSIX a break cuts the wait short (interrupted).
Fault readStandardInput(void* buffer, std::size_t size, std::size_t& got);
// Makes the empty file `to` share the blocks of `from` where the file system clones
// files, at once; false, changing nothing, where it cannot.
bool cloneContents(FileHandle from, FileHandle to);
// Differs between two looks at a file whenever its contents changed in between.
struct FileVersion {
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  bool operator==(const FileVersion&) const = default;
};
Fault fileVersion(FileHandle handle, FileVersion& version);

// Read-only views of a file, for reading page-cache data without copying it. A view
// starts at a multiple of viewAlignment(); mapView gives nullptr where the platform
// maps no files or the call fails. A page the file loses while it is in view (another
// process cuts the file short) reads as zeros rather than ending the process.
std::size_t viewAlignment();
const unsigned char* mapView(FileHandle handle, std::uint64_t offset, std::size_t size);
void unmapView(const unsigned char* view, std::size_t size);

// Directories and names. A link is followed to what it points to, unless `links` says
// otherwise: then a link, one that points nowhere too, is an entry of kind other.
enum class Links { followed, notFollowed };
EntryKind entryKind(const std::string& path, Links links = Links::followed);
// Names in the directory, without "." and ".."; none when it cannot be listed.
std::optional<std::vector<std::string>> directoryEntries(const std::string& directory);
// True when both paths reach the same file (links followed).
bool sameFile(const std::string& first, const std::string& second);
Fault renameFile(const std::string& from, const std::string& to);
Fault removeFile(const std::string& path);
// Renames `from` over `to`; the old file's blocks are freed in the background, so
// replacing a large file costs no time on the caller's path and leaves no other name.
Fault replaceFile(const std::string& from, const std::string& to);
// A name for a temporary file in the current directory, unique to this process.
std::string temporaryName(unsigned attempt);
// Takes an exclusive lock on the current directory, without waiting and without making
// a file there; it is held until `lock` is closed by closeFile or the process ends.
// Return sharingViolation when another process holds it, noHandles when no file handle
// is free for it; none when it is taken, and also where the file system has no locks
// (`lock` then stays invalidHandle), so that a run goes on there unlocked.
Fault lockCurrentDirectory(FileHandle& lock);

// True where a user types command lines for cmd.exe rather than a POSIX shell.
bool commandLinesForCmd();

// Console streams.
enum class Stream { input, output, error };
bool isTerminal(Stream stream);
// Writes to standard output or standard error; a failure does not stop the run. A
// stream that a break finds blocked, or that takes nothing for a moment after a break,
// is given up: the rest of its output is dropped.
void writeConsole(Stream stream, const char* bytes, std::size_t size);
// The system's words for the first write to `stream` that failed, such as "No space
// left on device"; empty while none did. A reader that went away (a closed pipe, as
// under `| head`) and a stream given up after a break are no such failure.
std::string consoleWriteFault(Stream stream);
// True when `stream` is a terminal that shows text in UTF-8: on POSIX one whose
// user locale (LC_ALL, LC_CTYPE, LANG) has that codeset, on Windows any console.
bool showsUtf8(Stream stream);
// Clears the visible screen of the terminal on standard output and homes the cursor;
// the lines scrolled off above stay.
void clearTerminal();
// Columns of the terminal on `stream`, 0 when it is not a terminal or does not say.
unsigned terminalColumns(Stream stream);
// Discards the keys typed ahead on a terminal standard input.
void discardTypeAhead();
// The key prompt's wait on a terminal standard input: turns echo off, pauses briefly,
// discards the keys typed ahead and waits for one key press, which is consumed. An
// interrupt, terminate or hang-up signal, or the end of the input, ends the wait
// early. The terminal settings are restored in every case.
void awaitKeyPress();

// Break requests (interrupt, terminate and hang-up signals; on Windows Ctrl+C,
// Ctrl+Break and the closing of the console window) call `onBreak`, which may only
// record the request. A signal that the process was started with ignored stays
// ignored, as for a job started in the background or under nohup.
void installBreakHandlers(void (*onBreak)());
// True once the console has gone away (a hang-up, a closed console window): no key
// prompt can be answered.
bool consoleHungUp();
// A closed pipe on standard output must not end the process.
void ignoreBrokenPipe();

struct LocalTime {
  int year, month, day, hour, minute, second, hundredths;
};
LocalTime localTime();
double monotonicSeconds();

// Memory aligned for fast block reads; nullptr when none can be had.
void* allocateAligned(std::size_t size, std::size_t alignment);
void freeAligned(void* memory);

// Processors this process may run on.
unsigned usableProcessorCount();
// Starts `task` on a thread of its own that never takes a break signal: a break goes
// to the run's own thread, whose blocking calls it must cut short. Throws as
// std::thread does.
std::thread threadWithoutBreaks(std::function<void()> task);
// Runs work(0) to work(count - 1) on threads of their own (on the calling thread when
// no thread can be had) and, until all have returned, calls `waiting` on the calling
// thread about once a millisecond. Neither may throw.
void runThreads(unsigned count, const std::function<void(unsigned)>& work,
                const std::function<void()>& waiting);

}  // namespace darvelo::platform
