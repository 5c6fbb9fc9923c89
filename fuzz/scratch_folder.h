// A folder of its own for one fuzzing process, removed at exit: in memory where the
// system keeps one there (Linux's /dev/shm), since the targets write and remove files
// for every input and a disk's file system costs them more time than the code they
// try; else under the system's temporary folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace darvelo::fuzzing {

class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view purpose) {
    std::random_device random;
    path_ =
        baseFolder() / ("darvelo-fuzz-" + std::string(purpose) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

  // Removes every entry of the folder.
  void empty() const {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      std::filesystem::remove_all(entry.path());
    }
  }

 private:
  static std::filesystem::path baseFolder() {
    std::error_code absent;
    const std::filesystem::path memory = "/dev/shm";
    if (std::filesystem::is_directory(memory, absent)) return memory;
    return std::filesystem::temp_directory_path();
  }

  std::filesystem::path path_;
};

// Replaces the file at `path`: removed first, since a file system may write a file
// that is cut to nothing and written again out to its disk when it is closed.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::remove(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace darvelo::fuzzing
