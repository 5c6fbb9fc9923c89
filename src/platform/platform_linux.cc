// Linux implementation of the platform services (copy_file_range, FICLONE, renameat2,
// sched_getaffinity).
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <limits.h>
#include <linux/fs.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace darvelo::platform {
namespace {

Fault faultOf(int error) {
  switch (error) {
    case 0: return Fault::none;
    case ENOENT: return Fault::notFound;
    case ENOTDIR: return Fault::pathNotFound;
    case EACCES:
    case EPERM:
    case ELOOP: return Fault::accessDenied;
    case EROFS: return Fault::writeProtected;
    case EIO: return Fault::hardware;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return Fault::sharingViolation;
    case EISDIR: return Fault::isDirectory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Fault::diskFull;
    case EMFILE:
    case ENFILE: return Fault::noHandles;
    case EEXIST: return Fault::exists;
    case EINTR: return Fault::interrupted;
    case ENAMETOOLONG: return Fault::nameTooLong;
    default: return Fault::other;
  }
}

Fault lastFault() { return faultOf(errno); }

// Set by the break handlers, never cleared. Only they interrupt a call (none of them
// restarts it), so a call that returns EINTR has met a break.
std::atomic<bool> breakSignalled{false};
std::atomic<bool> hangupSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The break signals, blocked outside the waits that they should end.
sigset_t breakSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// Waits until `wanted` is ready or a break comes; the break signals are let through
// only inside the wait, so none can slip in between the check and it. Return 1 when
// ready, 0 after a break, -1 with errno set when the wait fails.
int pollUntilBreak(pollfd& wanted) {
  if (::poll(&wanted, 1, 0) == 1) return 1;  // the common case, at the cost of one call
  const sigset_t blocked = breakSignals();
  sigset_t waking;
  ::pthread_sigmask(SIG_BLOCK, &blocked, &waking);
  int ready = 0, error = 0;
  if (!breakSignalled.load(std::memory_order_relaxed)) {
    ready = ::ppoll(&wanted, 1, nullptr, &waking);
    error = errno;
  }
  ::pthread_sigmask(SIG_SETMASK, &waking, nullptr);
  if (ready >= 0 || error == EINTR) return ready > 0 ? 1 : 0;
  errno = error;
  return -1;
}

// Only a break signal interrupts an open (its handler does not restart calls), so an
// interrupted open is not retried: it could wait for ever on a pipe with no partner.
Fault openWith(const std::string& path, int flags, FileHandle& handle) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return lastFault();
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return Fault::isDirectory;
  }
  handle = fd;
  return Fault::none;
}

}  // namespace

std::vector<std::string> commandArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

Fault openForReading(const std::string& path, FileHandle& handle) {
  return openWith(path, O_RDONLY, handle);
}

Fault openForWriting(const std::string& path, FileHandle& handle) {
  // A link planted at an output name would send the output elsewhere.
  const Fault fault = openWith(path, O_WRONLY | O_NOFOLLOW, handle);
  if (fault != Fault::none) return fault;
  struct stat info {};
  if (::fstat(static_cast<int>(handle), &info) == 0 && info.st_nlink > 1) {
    ::close(static_cast<int>(handle));
    handle = invalidHandle;
    return Fault::accessDenied;
  }
  return Fault::none;
}

Fault createExclusive(const std::string& path, FileHandle& handle) {
  // Readable as well: the copy of a large file maps it.
  return openWith(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, handle);
}

Fault createUnnamedFile(FileHandle& handle) {
  const int fd = ::open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    handle = fd;
    return Fault::none;
  }
  // A file system without unnamed files: a name of this process, removed at once.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return lastFault();
  for (unsigned attempt = 0;; ++attempt) {
    const std::string name = temporaryName(attempt);
    const Fault fault = createExclusive(name, handle);
    if (fault == Fault::exists && attempt < 100) continue;
    if (fault == Fault::none) ::unlink(name.c_str());
    return fault;
  }
}

Fault readBlock(FileHandle handle, void* buffer, std::size_t size, std::size_t& got) {
  const ssize_t n = ::read(static_cast<int>(handle), buffer, size);
  got = n < 0 ? 0 : static_cast<std::size_t>(n);
  return n < 0 ? lastFault() : Fault::none;
}

Fault readBlockAt(FileHandle handle, void* buffer, std::size_t size, std::uint64_t offset,
                  std::size_t& got) {
  const ssize_t n = ::pread(static_cast<int>(handle), buffer, size, static_cast<off_t>(offset));
  got = n < 0 ? 0 : static_cast<std::size_t>(n);
  return n < 0 ? lastFault() : Fault::none;
}

Fault writeBlock(FileHandle handle, const void* buffer, std::size_t size, std::size_t& written) {
  written = 0;
  const char* bytes = static_cast<const char*>(buffer);
  while (written < size) {
    ssize_t n = ::write(static_cast<int>(handle), bytes + written, size - written);
    if (n < 0) return errno == ENOSPC || errno == EDQUOT ? Fault::none : lastFault();
    if (n == 0) break;
    written += static_cast<std::size_t>(n);
  }
  return Fault::none;
}

Fault truncateToZero(FileHandle handle) {
  return ::ftruncate(static_cast<int>(handle), 0) == 0 ? Fault::none : lastFault();
}

Fault closeFile(FileHandle handle) {
  return ::close(static_cast<int>(handle)) == 0 || errno == EINTR ? Fault::none : lastFault();
}

Fault fileSize(FileHandle handle, std::uint64_t& size) {
  struct stat info {};
  if (::fstat(static_cast<int>(handle), &info) != 0) return lastFault();
  size = static_cast<std::uint64_t>(info.st_size);
  return Fault::none;
}

namespace {

// Large files are copied by several threads, each reading windows of the source
// straight into a shared mapping of the target: the kernel's copy runs on one thread
// and is bound by its memory copy. The blocks are reserved first, so a full disk is
// the reservation's fault, never a signal at a mapped page.
constexpr std::uint64_t mappedCopyMinimum = std::uint64_t{32} << 20;
constexpr std::size_t copyWindow = std::size_t{8} << 20;
constexpr std::size_t copyPiece = std::size_t{1} << 20;
constexpr unsigned mostCopyThreads = 8;

struct MappedCopy {
  int in;
  int out;
  std::uint64_t size;
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> sourceEnd{size};  // lowered where the source ends early
  std::atomic<int> error{0};
  std::atomic<bool> unmappable{false};   // the target's file system maps no files
  std::atomic<std::uint64_t> placed{0};  // the bytes of the windows copied whole
};

void lowerTo(std::atomic<std::uint64_t>& value, std::uint64_t bound) {
  std::uint64_t current = value.load();
  while (bound < current && !value.compare_exchange_weak(current, bound)) {}
}

// Reads the window at `offset` into the target; false once the copy has to stop.
bool copyMappedWindow(MappedCopy& copy, std::uint64_t offset) {
  const auto length =
      static_cast<std::size_t>(std::min<std::uint64_t>(copyWindow, copy.size - offset));
  void* const mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, copy.out,
                              static_cast<off_t>(offset));
  if (mapped == MAP_FAILED) {
    copy.unmappable.store(true);
    copy.stop.store(true);
    return false;
  }
  std::size_t done = 0;
  while (done < length && !copy.stop.load(std::memory_order_relaxed)) {
    const ssize_t n =
        ::pread(copy.in, static_cast<char*>(mapped) + done, std::min(copyPiece, length - done),
                static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) copy.error.store(errno);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::munmap(mapped, length);
  copy.placed.fetch_add(done, std::memory_order_relaxed);
  if (done < length) lowerTo(copy.sourceEnd, offset + done);
  return done == length && copy.error.load() == 0;
}

// Each thread copies one stretch of whole windows: threads that fill neighbouring
// pages of one file get in each other's way.
void copyMappedStretch(MappedCopy& copy, unsigned part, unsigned parts) {
  const std::uint64_t windows = (copy.size + copyWindow - 1) / copyWindow;
  const std::uint64_t begin = windows * part / parts * copyWindow;
  const std::uint64_t end = std::min(copy.size, windows * (part + 1) / parts * copyWindow);
  for (std::uint64_t offset = begin; offset < end; offset += copyWindow) {
    if (copy.stop.load() || copy.error.load() != 0 || !copyMappedWindow(copy, offset)) return;
  }
}

// Copies the first `size` bytes of a regular source in parallel, asking `keepGoing`
// about once a millisecond; `copied` tells how many are in place (0 where the target's
// file system can neither reserve blocks nor map files, which leaves it empty). The
// file positions are left after them.
Fault copyMapped(int in, int out, std::uint64_t size, const CopyWatch& keepGoing,
                 std::uint64_t& copied) {
  copied = 0;
  if (::fallocate(out, 0, 0, static_cast<off_t>(size)) != 0) {
    return errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? Fault::diskFull : Fault::none;
  }
  MappedCopy copy{in, out, size};
  const unsigned threads = std::min(usableProcessorCount(), mostCopyThreads);
  runThreads(
      threads, [&](unsigned part) { copyMappedStretch(copy, part, threads); },
      [&] {
        if (!keepGoing(copy.placed.load(std::memory_order_relaxed))) copy.stop.store(true);
      });
  if (copy.error.load() != 0) return faultOf(copy.error.load());
  if (copy.unmappable.load()) return ::ftruncate(out, 0) == 0 ? Fault::none : lastFault();
  if (copy.stop.load()) return Fault::none;
  // A source cut short while it was read keeps only what it still had.
  copied = copy.sourceEnd.load();
  if (copied < size && ::ftruncate(out, static_cast<off_t>(copied)) != 0) return lastFault();
  ::lseek(in, static_cast<off_t>(copied), SEEK_SET);
  ::lseek(out, static_cast<off_t>(copied), SEEK_SET);
  return Fault::none;
}

// Copies from the file positions to the end of `from` with the kernel's copy where
// it can, else through a buffer; `copied` bytes are in place before.
Fault copyRest(int in, int out, const CopyWatch& keepGoing, std::uint64_t copied = 0) {
  constexpr std::size_t chunk = std::size_t{1} << 26;
  bool kernelCopy = true;
  std::vector<char> buffer;
  while (keepGoing(copied)) {
    ssize_t n = -1;
    if (kernelCopy) {
      n = ::copy_file_range(in, nullptr, out, nullptr, chunk, 0);
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        kernelCopy = false;
        buffer.resize(std::size_t{1} << 20);
        continue;
      }
    } else {
      n = ::read(in, buffer.data(), buffer.size());
      if (n > 0) {
        std::size_t written = 0;
        Fault fault = writeBlock(out, buffer.data(), static_cast<std::size_t>(n), written);
        if (fault != Fault::none) return fault;
        if (written < static_cast<std::size_t>(n)) return Fault::diskFull;
      }
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastFault();
    if (n == 0) return Fault::none;
    copied += static_cast<std::uint64_t>(n);
  }
  return Fault::none;
}

}  // namespace

Fault copyContents(FileHandle from, FileHandle to, const CopyWatch& keepGoing) {
  const int in = static_cast<int>(from);
  const int out = static_cast<int>(to);
  struct stat source {};
  std::uint64_t copied = 0;
  if (::fstat(in, &source) == 0 && S_ISREG(source.st_mode) &&
      static_cast<std::uint64_t>(source.st_size) >= mappedCopyMinimum) {
    const Fault fault =
        copyMapped(in, out, static_cast<std::uint64_t>(source.st_size), keepGoing, copied);
    if (fault != Fault::none) return fault;
  }
  // What the parallel copy left: all of a small or unusual file, or what a growing
  // source gained meanwhile.
  return copyRest(in, out, keepGoing, copied);
}

namespace {

// As much as cat moves at once: larger reads, a larger pipe and splice all measured
// slower from a pipe into the page cache (bench/README.md).
constexpr std::size_t inputChunk = std::size_t{128} << 10;

struct FreeAligned {
  void operator()(char* memory) const { freeAligned(memory); }
};

// Copies a pipe, a socket or a device on standard input to its end. Each read waits
// for input first, so a break ends a wait on a silent writer.
Fault copyStreamInput(int out, const CopyWatch& keepGoing) {
  // On a page, as the pipe's own pages are: the kernel copies out of a pipe into a
  // buffer off a 64-byte line at half the speed on some processors.
  const std::unique_ptr<char, FreeAligned> buffer(
      static_cast<char*>(allocateAligned(inputChunk, viewAlignment())));
  if (!buffer) throw std::bad_alloc();
  std::uint64_t copied = 0;
  while (keepGoing(copied)) {
    pollfd input{0, POLLIN, 0};
    const int ready = pollUntilBreak(input);
    if (ready <= 0) return ready == 0 ? Fault::interrupted : lastFault();
    const ssize_t n = ::read(0, buffer.get(), inputChunk);
    if (n == 0) return Fault::none;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return lastFault();
    const auto got = static_cast<std::size_t>(n);
    std::size_t written = 0;
    const Fault fault = writeBlock(out, buffer.get(), got, written);
    if (fault != Fault::none) return fault;
    if (written < got) return Fault::diskFull;
    copied += got;
  }
  return Fault::none;
}

}  // namespace

Fault readStandardInput(void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  for (;;) {
    pollfd input{0, POLLIN, 0};
    const int ready = pollUntilBreak(input);
    if (ready <= 0) return ready == 0 ? Fault::interrupted : lastFault();
    const ssize_t n = ::read(0, buffer, size);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return lastFault();
    got = static_cast<std::size_t>(n);
    return Fault::none;
  }
}

Fault copyStandardInput(FileHandle to, const CopyWatch& keepGoing) {
  struct stat input {};
  if (::fstat(0, &input) != 0) return lastFault();
  // A file is copied from where its position stands, by the kernel's copy.
  if (S_ISREG(input.st_mode)) return copyRest(0, static_cast<int>(to), keepGoing);
  return copyStreamInput(static_cast<int>(to), keepGoing);
}

bool cloneContents(FileHandle from, FileHandle to) {
  return ::ioctl(static_cast<int>(to), FICLONE, static_cast<int>(from)) == 0;
}

Fault fileVersion(FileHandle handle, FileVersion& version) {
  struct stat info {};
  if (::fstat(static_cast<int>(handle), &info) != 0) return lastFault();
  const auto nanoseconds = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  };
  version = {static_cast<std::uint64_t>(info.st_size), nanoseconds(info.st_mtim),
             nanoseconds(info.st_ctim)};
  return Fault::none;
}

std::size_t viewAlignment() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

namespace {

// The views in use, for the bus-error guard: a slot is free while its start is 0, and
// matches no address while its end is 0.
struct ViewSlot {
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::uintptr_t> end{0};
};
constexpr std::size_t viewSlotCount = 16;
ViewSlot viewSlots[viewSlotCount];
struct sigaction busActionBefore {};
std::uintptr_t pageBytes = 4096;

bool inView(std::uintptr_t address) {
  for (const ViewSlot& slot : viewSlots) {
    const std::uintptr_t start = slot.start.load(std::memory_order_acquire);
    if (start != 0 && address >= start && address < slot.end.load(std::memory_order_acquire)) {
      return true;
    }
  }
  return false;
}

// Hands a bus error that is none of the views' to the action there was before.
void passOnBusError(int signal, siginfo_t* info, void* context) {
  if ((busActionBefore.sa_flags & SA_SIGINFO) != 0) {
    busActionBefore.sa_sigaction(signal, info, context);
  } else if (busActionBefore.sa_handler == SIG_DFL) {
    // Ends the process when the handler returns, as the signal would have.
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
  } else if (busActionBefore.sa_handler != SIG_IGN) {
    busActionBefore.sa_handler(signal);
  }
}

// A mapped page that the file no longer has raises SIGBUS when it is read. Within a
// view, a page of zeros takes its place (mmap is a plain system call, safe here) and
// the read is done again.
extern "C" void onBusError(int signal, siginfo_t* info, void* context) {
  const int interruptedErrno = errno;
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  void* const page = reinterpret_cast<void*>(address & ~(pageBytes - 1));
  const bool replaced = info->si_code == BUS_ADRERR && inView(address) &&
                        ::mmap(page, pageBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                               -1, 0) != MAP_FAILED;
  errno = interruptedErrno;
  if (!replaced) passOnBusError(signal, info, context);
}

void installBusErrorGuard() {
  pageBytes = viewAlignment();
  struct sigaction action {};
  action.sa_sigaction = onBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &busActionBefore);
}

bool takeViewSlot(std::uintptr_t start, std::uintptr_t end) {
  for (ViewSlot& slot : viewSlots) {
    std::uintptr_t free = 0;
    if (slot.start.compare_exchange_strong(free, start, std::memory_order_acq_rel)) {
      slot.end.store(end, std::memory_order_release);
      return true;
    }
  }
  return false;
}

}  // namespace

const unsigned char* mapView(FileHandle handle, std::uint64_t offset, std::size_t size) {
  static std::once_flag guardInstalled;
  std::call_once(guardInstalled, installBusErrorGuard);
  void* const view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, static_cast<int>(handle),
                            static_cast<off_t>(offset));
  if (view == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(view);
  if (!takeViewSlot(start, start + size)) {
    ::munmap(view, size);
    return nullptr;
  }
  return static_cast<const unsigned char*>(view);
}

void unmapView(const unsigned char* view, std::size_t size) {
  const auto start = reinterpret_cast<std::uintptr_t>(view);
  for (ViewSlot& slot : viewSlots) {
    if (slot.start.load(std::memory_order_relaxed) != start) continue;
    slot.end.store(0);
    slot.start.store(0);
    break;
  }
  ::munmap(const_cast<unsigned char*>(view), size);
}

EntryKind entryKind(const std::string& path, Links links) {
  struct stat info {};
  const int result =
      links == Links::followed ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (result != 0) {
    return errno == ENAMETOOLONG ? EntryKind::nameTooLong : EntryKind::missing;
  }
  if (S_ISDIR(info.st_mode)) return EntryKind::directory;
  if (S_ISREG(info.st_mode)) return EntryKind::file;
  return EntryKind::other;
}

std::optional<std::vector<std::string>> directoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

bool sameFile(const std::string& first, const std::string& second) {
  struct stat a {
  }, b{};
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

Fault renameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? Fault::none : lastFault();
}

Fault removeFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? Fault::none : lastFault();
}

namespace {

// Puts `from` in the place of the regular file `to` by swapping their names, then
// removes the old file under its new name; false, changing nothing, when that fails.
bool swapInPlace(const std::string& from, const std::string& to, int old) {
  struct stat info {};
  if (old < 0 || ::fstat(old, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) return false;
  if (::unlink(from.c_str()) == 0) return true;
  ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
  return false;
}

}  // namespace

Fault replaceFile(const std::string& from, const std::string& to) {
  // A plain rename over a file makes ext4 write the new file out first (its guard for
  // files replaced by rename), which costs as long as the copy; swapping the names
  // replaces it as atomically without that. The old file's blocks are freed when its
  // last descriptor closes, made in the background; no name is kept for it, so an
  // early exit leaves nothing.
  const int old = ::open(to.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (!swapInPlace(from, to, old) && ::rename(from.c_str(), to.c_str()) != 0) {
    const Fault fault = lastFault();
    if (old >= 0) ::close(old);
    return fault;
  }
  if (old >= 0) threadWithoutBreaks([old] { ::close(old); }).detach();
  return Fault::none;
}

std::string temporaryName(unsigned attempt) {
  return ".darvelo-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

Fault lockCurrentDirectory(FileHandle& lock) {
  const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errno == EMFILE || errno == ENFILE ? Fault::noHandles : Fault::none;
  if (::flock(folder, LOCK_EX | LOCK_NB) == 0) {
    lock = folder;
    return Fault::none;
  }
  const bool held = errno == EWOULDBLOCK;
  ::close(folder);
  // Any other refusal is a file system without such locks (some network ones).
  return held ? Fault::sharingViolation : Fault::none;
}

bool commandLinesForCmd() { return false; }

bool isTerminal(Stream stream) {
  return ::isatty(stream == Stream::input ? 0 : stream == Stream::output ? 1 : 2) == 1;
}

namespace {

constexpr int roomWaitAfterBreakMilliseconds = 200;

// Return true when `fd` has room for output. The wait lasts until there is room or a
// break, which no signal can slip past; after a break the stream gets a moment more.
bool waitForRoom(int fd) {
  pollfd room{fd, POLLOUT, 0};
  const int ready = pollUntilBreak(room);
  if (ready != 0) return ready == 1;
  return ::poll(&room, 1, roomWaitAfterBreakMilliseconds) == 1;
}

// A pipe, a socket or a terminal can block a write for ever; a file or a device
// cannot.
bool mayBlock(int fd) {
  struct stat info {};
  return ::isatty(fd) == 1 ||
         (::fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)));
}

struct ConsoleStream {
  int fd;
  bool mayBlock;
  bool givenUp = false;
  std::string fault;
};

ConsoleStream& consoleStream(Stream stream) {
  static ConsoleStream output{1, mayBlock(1), false, {}};
  static ConsoleStream error{2, mayBlock(2), false, {}};
  return stream == Stream::error ? error : output;
}

}  // namespace

void writeConsole(Stream stream, const char* bytes, std::size_t size) {
  ConsoleStream& console = consoleStream(stream);
  // After room is seen, a pipe takes PIPE_BUF bytes without blocking.
  const std::size_t chunk = console.mayBlock ? PIPE_BUF : size;
  while (size > 0 && !console.givenUp) {
    if (console.mayBlock && !waitForRoom(console.fd)) {
      console.givenUp = true;
      return;
    }
    const ssize_t n = ::write(console.fd, bytes, size < chunk ? size : chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EPIPE && console.fault.empty()) console.fault = std::strerror(errno);
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

std::string consoleWriteFault(Stream stream) { return consoleStream(stream).fault; }

bool showsUtf8(Stream stream) {
  if (!isTerminal(stream)) return false;
  // The run itself keeps the C locale: its texts are bytes, never characters.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const std::string codeset = ::nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, "C");
  return codeset == "UTF-8" || codeset == "utf8";
}

void clearTerminal() {
  // Home the cursor and blank the visible screen; the scrollback stays.
  static const char clear[] = "\x1b[H\x1b[2J";
  writeConsole(Stream::output, clear, sizeof clear - 1);
}

unsigned terminalColumns(Stream stream) {
  winsize size{};
  const int fd = stream == Stream::input ? 0 : stream == Stream::output ? 1 : 2;
  return ::ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void discardTypeAhead() {
  if (::isatty(0) == 1) ::tcflush(0, TCIFLUSH);
}

namespace {

constexpr long keyPromptPauseNanoseconds = 300'000'000;

// Echo, line editing and the keyboard signals off, so that every key, Ctrl+C and
// Ctrl+S included, is one key press that shows nothing.
termios quietKeyboard(termios settings) {
  settings.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | ISIG | IEXTEN));
  settings.c_iflag &= static_cast<tcflag_t>(~IXON);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

// Return true when the pause ran its full length, false when a signal cut it short.
bool pauseUnlessSignalled(const sigset_t& waking) {
  timespec pause{0, keyPromptPauseNanoseconds};
  return ::ppoll(nullptr, 0, &pause, &waking) == 0;
}

// A terminal that went away gives POLLHUP or an error, or an empty read: the wait ends.
void readOneKeyUnlessSignalled(const sigset_t& waking) {
  pollfd keyboard{0, POLLIN, 0};
  if (::ppoll(&keyboard, 1, nullptr, &waking) != 1) return;
  if ((keyboard.revents & POLLIN) == 0) return;
  char key[32];  // one key may send several bytes; the rest is flushed on restore
  [[maybe_unused]] const ssize_t got = ::read(0, key, sizeof key);
}

void setTerminal(int when, const termios& settings) {
  while (::tcsetattr(0, when, &settings) != 0 && errno == EINTR) {}
}

}  // namespace

void awaitKeyPress() {
  // The break signals end the wait. They stay blocked while the terminal is changed and
  // are let through only inside ppoll, so none can slip in between a check and the
  // wait, and none can leave the terminal without echo.
  const sigset_t waitSignals = breakSignals();
  sigset_t waking;
  ::sigprocmask(SIG_BLOCK, &waitSignals, &waking);
  termios saved{};
  if (::tcgetattr(0, &saved) == 0) {
    setTerminal(TCSANOW, quietKeyboard(saved));
    if (pauseUnlessSignalled(waking)) {
      ::tcflush(0, TCIFLUSH);
      readOneKeyUnlessSignalled(waking);
    }
    setTerminal(TCSAFLUSH, saved);
  }
  // A signal still blocked is handled here, by the break handlers.
  ::sigprocmask(SIG_SETMASK, &waking, nullptr);
}

namespace {
void (*breakRecorder)() = nullptr;
extern "C" void onBreakSignal(int signal) {
  if (signal == SIGHUP) hangupSignalled.store(true, std::memory_order_relaxed);
  breakSignalled.store(true, std::memory_order_relaxed);
  if (breakRecorder != nullptr) breakRecorder();
}
}  // namespace

void installBreakHandlers(void (*onBreak)()) {
  breakRecorder = onBreak;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    ::sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    // No SA_RESTART: a blocking call returns at once and the run sees the request.
    struct sigaction action {};
    action.sa_handler = onBreakSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

bool consoleHungUp() { return hangupSignalled.load(std::memory_order_relaxed); }

void ignoreBrokenPipe() { ::signal(SIGPIPE, SIG_IGN); }

LocalTime localTime() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(now.tv_nsec / 10'000'000)};
}

double monotonicSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::thread threadWithoutBreaks(std::function<void()> task) {
  const sigset_t breaks = breakSignals();
  struct MaskRestore {
    sigset_t mask;
    ~MaskRestore() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } restore{};
  ::pthread_sigmask(SIG_BLOCK, &breaks, &restore.mask);
  return std::thread(std::move(task));
}

void* allocateAligned(std::size_t size, std::size_t alignment) {
  void* memory = nullptr;
  return ::posix_memalign(&memory, alignment, size) == 0 ? memory : nullptr;
}

void freeAligned(void* memory) { std::free(memory); }

unsigned usableProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace darvelo::platform
