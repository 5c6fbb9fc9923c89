// A library preloaded into darvelo by the end-to-end tests to play a disk that fails
// or is slow, for chosen files (matched by the last component of their name):
//   DARVELO_SHIM_FAIL=NAME=ERRNO[,NAME=ERRNO...]  every write to NAME fails with ERRNO
//   DARVELO_SHIM_RAISE=SIGNAL                     raised once, at the first failed write
//   DARVELO_SHIM_SLOW=NAME=BYTES_PER_SECOND       reads of NAME, together, go no faster
//   DARVELO_SHIM_READ_LOG=PATH                    gets the bytes read of NAME at exit
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::string fileNameOf(int fd) {
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string full(path, static_cast<std::size_t>(length));
  return full.substr(full.rfind('/') + 1);
}

// The number set for `name` in a NAME=NUMBER list, or 0.
long settingFor(const char* variable, const std::string& name) {
  const char* list = std::getenv(variable);
  if (list == nullptr || name.empty()) return 0;
  const std::string entries = std::string(",") + list + ",";
  const std::size_t at = entries.find("," + name + "=");
  return at == std::string::npos ? 0 : std::atol(entries.c_str() + at + name.size() + 2);
}

template <typename Call>
Call next(const char* name) {
  return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

std::mutex slowDisk;
unsigned long long slowBytesRead = 0;

void throttle(int fd, ssize_t got) {
  if (got <= 0) return;
  const long rate = settingFor("DARVELO_SHIM_SLOW", fileNameOf(fd));
  if (rate <= 0) return;
  std::lock_guard<std::mutex> lock(slowDisk);
  slowBytesRead += static_cast<unsigned long long>(got);
  std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(got) / rate));
}

__attribute__((destructor)) void writeReadLog() {
  const char* path = std::getenv("DARVELO_SHIM_READ_LOG");
  if (path == nullptr) return;
  if (FILE* log = std::fopen(path, "w")) {
    std::fprintf(log, "%llu\n", slowBytesRead);
    std::fclose(log);
  }
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
  static const auto realWrite = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd > 2) {
    if (const long error = settingFor("DARVELO_SHIM_FAIL", fileNameOf(fd))) {
      static bool raised = false;
      if (const char* signal = std::getenv("DARVELO_SHIM_RAISE"); signal && !raised) {
        raised = true;
        ::raise(std::atoi(signal));
      }
      errno = static_cast<int>(error);
      return -1;
    }
  }
  return realWrite(fd, bytes, size);
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static const auto realRead = next<ssize_t (*)(int, void*, size_t)>("read");
  const ssize_t got = realRead(fd, buffer, size);
  throttle(fd, got);
  return got;
}

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  static const auto realPread = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  const ssize_t got = realPread(fd, buffer, size, offset);
  throttle(fd, got);
  return got;
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset) {
  static const auto realPread = next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
  const ssize_t got = realPread(fd, buffer, size, offset);
  throttle(fd, got);
  return got;
}
