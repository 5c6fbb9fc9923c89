// A preloaded library that makes file calls of the darvelo binary fail or slow down on
// purpose, for the fault and terminal tests. Each fault is chosen by environment
// variables and hits only the files whose path contains the given text (the
// descriptor's path as the system names it). Unset variables leave the calls alone.
//
//   DARVELO_FAULT_WRITE=text:N   writes to such a file store N bytes in all, then fail
//                                with ENOSPC (a full disk)
//   DARVELO_FAULT_WRITE_ERROR=text:E  every write to such a file fails with errno E
//   DARVELO_FAULT_RAISE=S        signal S is raised once, at the first write made to fail
//   DARVELO_FAULT_SHORT=text:N   every write to such a file stores at most N bytes
//   DARVELO_FAULT_READ=text:N    reads of such a file give N bytes in all per open,
//                                then fail with EIO
//   DARVELO_FAULT_SLOW=text:R    reads of such files, together, go no faster than R
//                                bytes per second
//   DARVELO_FAULT_READ_LOG=path  gets the number of bytes read of the slow files at exit
//   DARVELO_FAULT_CLOSE=text     closing such a file closes it, then reports EIO
//   DARVELO_FAULT_OPEN=text:E    opening such a path fails with errno E (EMFILE is 24)
//   DARVELO_FAULT_COPY=text:E    the kernel's copy into such a file fails with errno E
//
// The kernel's copy between two files is refused with ENOSYS for a file that a read
// or write fault names, so that the copy goes through read() and write(); so is the
// block reservation (EOPNOTSUPP) that the parallel copy of a large file starts with,
// for a file that a write fault names; and a mapping (ENODEV) of a file that a read or
// slow fault names, so that its bytes are read by read() and pread().
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

struct Fault {
  std::string text;
  long number = -1;
  bool active() const { return !text.empty(); }
};

Fault faultFromEnvironment(const char* variable) {
  Fault fault;
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return fault;
  const char* colon = std::strrchr(value, ':');
  if (colon == nullptr) {
    fault.text = value;
  } else {
    fault.text.assign(value, static_cast<std::size_t>(colon - value));
    fault.number = std::strtol(colon + 1, nullptr, 10);
  }
  return fault;
}

const Fault& writeFault() {
  static const Fault fault = faultFromEnvironment("DARVELO_FAULT_WRITE");
  return fault;
}
const Fault& writeErrorFault() {
  static const Fault fault = faultFromEnvironment("DARVELO_FAULT_WRITE_ERROR");
  return fault;
}
const Fault& shortFault() {
  static const Fault fault = faultFromEnvironment("DARVELO_FAULT_SHORT");
  return fault;
}
const Fault& readFault() {
  static const Fault fault = faultFromEnvironment("DARVELO_FAULT_READ");
  return fault;
}
const Fault& slowFault() {
  static const Fault fault = faultFromEnvironment("DARVELO_FAULT_SLOW");
  return fault;
}
const Fault& closeFault() {
  static const Fault fault = faultFromEnvironment("DARVELO_FAULT_CLOSE");
  return fault;
}
const Fault& copyFault() {
  static const Fault fault = faultFromEnvironment("DARVELO_FAULT_COPY");
  return fault;
}
const Fault& openFault() {
  static const Fault fault = faultFromEnvironment("DARVELO_FAULT_OPEN");
  return fault;
}

template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool descriptorMatches(int fd, const Fault& fault) {
  if (!fault.active() || fd < 3) return false;
  char link[64], path[PATH_MAX + 1];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length =
      real<ssize_t (*)(const char*, char*, size_t)>("readlink")(link, path, PATH_MAX);
  if (length <= 0) return false;
  path[length] = '\0';
  return std::strstr(path, fault.text.c_str()) != nullptr;
}

// Bytes written so far to full-disk files, and bytes read per open descriptor.
long bytesWritten = 0;
long bytesRead[4096];

long remainingRead(int fd) {
  if (fd < 0 || fd >= 4096) return LONG_MAX;
  return readFault().number - bytesRead[fd];
}

// A write made to fail: the first one raises the chosen signal.
ssize_t failedWrite(int error) {
  static bool raised = false;
  const char* signal = std::getenv("DARVELO_FAULT_RAISE");
  if (signal != nullptr && !raised) {
    raised = true;
    ::raise(std::atoi(signal));
  }
  errno = error;
  return -1;
}

std::mutex slowDisk;
unsigned long long slowBytesRead = 0;

void throttle(int fd, ssize_t got) {
  if (got <= 0 || !descriptorMatches(fd, slowFault()) || slowFault().number <= 0) return;
  std::lock_guard<std::mutex> lock(slowDisk);
  slowBytesRead += static_cast<unsigned long long>(got);
  std::this_thread::sleep_for(std::chrono::duration<double>(
      static_cast<double>(got) / static_cast<double>(slowFault().number)));
}

__attribute__((destructor)) void writeReadLog() {
  const char* path = std::getenv("DARVELO_FAULT_READ_LOG");
  if (path == nullptr) return;
  if (FILE* log = std::fopen(path, "w")) {
    std::fprintf(log, "%llu\n", slowBytesRead);
    std::fclose(log);
  }
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size) {
  static const auto realWrite = real<ssize_t (*)(int, const void*, size_t)>("write");
  if (descriptorMatches(fd, writeErrorFault())) {
    return failedWrite(static_cast<int>(writeErrorFault().number));
  }
  if (descriptorMatches(fd, shortFault()) && size > static_cast<size_t>(shortFault().number)) {
    size = static_cast<size_t>(shortFault().number);
  }
  if (descriptorMatches(fd, writeFault())) {
    const long room = writeFault().number - bytesWritten;
    if (room <= 0) return failedWrite(ENOSPC);
    if (size > static_cast<size_t>(room)) size = static_cast<size_t>(room);
    const ssize_t n = realWrite(fd, buffer, size);
    if (n > 0) bytesWritten += n;
    return n;
  }
  return realWrite(fd, buffer, size);
}

ssize_t read(int fd, void* buffer, size_t size) {
  static const auto realRead = real<ssize_t (*)(int, void*, size_t)>("read");
  if (!descriptorMatches(fd, readFault())) {
    const ssize_t got = realRead(fd, buffer, size);
    throttle(fd, got);
    return got;
  }
  const long room = remainingRead(fd);
  if (room <= 0) {
    errno = EIO;
    return -1;
  }
  if (size > static_cast<size_t>(room)) size = static_cast<size_t>(room);
  const ssize_t n = realRead(fd, buffer, size);
  if (n > 0) bytesRead[fd] += n;
  return n;
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  static const auto realPread = real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  if (!descriptorMatches(fd, readFault())) {
    const ssize_t got = realPread(fd, buffer, size, offset);
    throttle(fd, got);
    return got;
  }
  if (offset + static_cast<off_t>(size) > readFault().number) {
    if (offset >= readFault().number) {
      errno = EIO;
      return -1;
    }
    size = static_cast<size_t>(readFault().number - offset);
  }
  return realPread(fd, buffer, size, offset);
}
ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
  return pread(fd, buffer, size, offset);
}

ssize_t copy_file_range(int in, off_t* inOffset, int out, off_t* outOffset, size_t size,
                        unsigned flags) {
  static const auto realCopy =
      real<ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned)>("copy_file_range");
  if (descriptorMatches(out, copyFault())) {
    errno = static_cast<int>(copyFault().number);
    return -1;
  }
  for (const Fault* fault :
       {&writeFault(), &writeErrorFault(), &shortFault(), &readFault(), &slowFault()}) {
    if (descriptorMatches(in, *fault) || descriptorMatches(out, *fault)) {
      errno = ENOSYS;
      return -1;
    }
  }
  return realCopy(in, inOffset, out, outOffset, size, flags);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
  static const auto realFallocate = real<int (*)(int, int, off_t, off_t)>("fallocate");
  for (const Fault* fault : {&writeFault(), &writeErrorFault(), &shortFault(), &copyFault()}) {
    if (descriptorMatches(fd, *fault)) {
      errno = EOPNOTSUPP;
      return -1;
    }
  }
  return realFallocate(fd, mode, offset, length);
}
int fallocate64(int fd, int mode, off_t offset, off_t length) {
  return fallocate(fd, mode, offset, length);
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  static const auto realMmap = real<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
  // Memory that is no file's passes at once: the sanitizer runtime maps some while it
  // starts, before the faults may be read from the environment.
  if (fd < 3) return realMmap(address, length, protection, flags, fd, offset);
  for (const Fault* fault : {&readFault(), &slowFault()}) {
    if (descriptorMatches(fd, *fault)) {
      errno = ENODEV;
      return MAP_FAILED;
    }
  }
  return realMmap(address, length, protection, flags, fd, offset);
}
void* mmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  return mmap(address, length, protection, flags, fd, offset);
}

int close(int fd) {
  static const auto realClose = real<int (*)(int)>("close");
  const bool fails = descriptorMatches(fd, closeFault());
  if (fd >= 0 && fd < 4096) bytesRead[fd] = 0;
  const int result = realClose(fd);
  if (!fails || result != 0) return result;
  errno = EIO;
  return -1;
}

namespace {
int openWithFault(const char* path, int flags, mode_t mode,
                  int (*realOpen)(const char*, int, ...)) {
  if (openFault().active() && std::strstr(path, openFault().text.c_str()) != nullptr) {
    errno = static_cast<int>(openFault().number);
    return -1;
  }
  return realOpen(path, flags, mode);
}

mode_t modeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}
}  // namespace

int open(const char* path, int flags, ...) {
  static const auto realOpen = real<int (*)(const char*, int, ...)>("open");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openWithFault(path, flags, mode, realOpen);
}

int open64(const char* path, int flags, ...) {
  static const auto realOpen = real<int (*)(const char*, int, ...)>("open64");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openWithFault(path, flags, mode, realOpen);
}

}  // extern "C"
