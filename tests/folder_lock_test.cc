#include "run/folder_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "test_support.h"

namespace darvelo {
namespace {

using FolderLockTest = test::ScratchDirectory;

// Runs one after another in one process (as the fuzz target makes them) each take the
// lock: it lasts as long as its run, and a run elsewhere is not held up by it.
TEST_F(FolderLockTest, HeldWhileItsRunLastsAndOnlyInItsFolder) {
  std::optional<FolderLock> first(std::in_place);
  EXPECT_EQ(test::codeRaisedBy([&] { first->take(); }), test::nothingRaised);
  FolderLock second;
  EXPECT_EQ(test::codeRaisedBy([&] { second.take(); }), number(ErrorCode::accessDenied));
  std::filesystem::create_directory("other");
  std::filesystem::current_path("other");
  FolderLock elsewhere;
  EXPECT_EQ(test::codeRaisedBy([&] { elsewhere.take(); }), test::nothingRaised);
  std::filesystem::current_path("..");
  first.reset();
  FolderLock third;
  EXPECT_EQ(test::codeRaisedBy([&] { third.take(); }), test::nothingRaised);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1)
      << "the lock makes no file";
}

}  // namespace
}  // namespace darvelo
