// The mapped windows a scan on one thread reads: each view shows the file's bytes from
// its offset, with the byte before and the 64 after it readable, and the end of the
// data left to the buffered reader.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "scan/mapped_windows.h"
#include "test_support.h"

namespace darvelo {
namespace {

class MappedWindowsTest : public test::ScratchDirectory {};

TEST_F(MappedWindowsTest, ViewsShowTheFileAroundEveryOffset) {
  const std::size_t page = platform::viewAlignment();
  std::string data(5 * page + 100, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 23);
  test::writeFile("t.csv", data);
  platform::FileHandle handle = platform::invalidHandle;
  ASSERT_EQ(platform::openForReading("t.csv", handle), platform::Fault::none);
  {
    MappedWindows windows(handle, data.size(), 2 * page);
    for (const std::size_t offset : {std::size_t{1}, page - 1, page, page + 1, 3 * page + 7,
                                     data.size() - 65}) {
      const auto view = windows.view(offset);
      ASSERT_FALSE(view.empty()) << offset;
      const std::string around(reinterpret_cast<const char*>(view.data()) - 1, view.size() + 65);
      EXPECT_EQ(around, data.substr(offset - 1, view.size() + 65)) << offset;
    }
    // Too near the end for the 64 bytes after a view, or the byte before it.
    for (const std::size_t offset : {data.size() - 64, data.size(), std::size_t{0}}) {
      EXPECT_FALSE(windows.covers(offset)) << offset;
      EXPECT_TRUE(windows.view(offset).empty()) << offset;
    }
  }
  platform::closeFile(handle);
}

TEST_F(MappedWindowsTest, AWindowThatCannotBeMappedEndsTheViews) {
  test::writeFile("t.csv", std::string(3 * platform::viewAlignment(), 'x'));
  platform::FileHandle handle = platform::invalidHandle;
  // A file open for writing only cannot be mapped for reading.
  ASSERT_EQ(platform::openForWriting("t.csv", handle), platform::Fault::none);
  {
    MappedWindows windows(handle, 3 * platform::viewAlignment(), 2 * platform::viewAlignment());
    EXPECT_TRUE(windows.view(1).empty());
    windows.leaveTo(2);
    EXPECT_FALSE(windows.covers(2));
    EXPECT_FALSE(windows.covers(platform::viewAlignment()));
  }
  platform::closeFile(handle);
}

// The guard takes only the faults of pages in view: a bus error sent as a signal still
// ends the process.
TEST_F(MappedWindowsTest, ABusErrorSignalStillEndsTheProcess) {
  test::writeFile("t.csv", std::string(3 * platform::viewAlignment(), 'x'));
  EXPECT_DEATH(
      {
        platform::FileHandle handle = platform::invalidHandle;
        platform::openForReading("t.csv", handle);
        MappedWindows windows(handle, 3 * platform::viewAlignment(), 2 * platform::viewAlignment());
        if (!windows.view(1).empty()) std::raise(SIGBUS);
      },
      "");
}

}  // namespace
}  // namespace darvelo
