// One run per folder: a run holds the lock on the current folder from before the
// staging copy to its end, so that two runs never mix their files in one folder.
#pragma once

namespace darvelo {

// The code of a folder that another run is using ("Zugriff nicht gestattet").
inline constexpr int folderInUse = 70;

// Takes the lock on the current folder, or goes on unlocked where the file system has
// no locks. Raises run-time error 70 when another run holds it, and 67 when no file
// handle is free for the lock, before any file is touched.
void lockWorkFolder();
// True once lockWorkFolder found the folder held by another run: the 70 it raised is
// that, not a locked or read-only file.
bool anotherRunUsesTheFolder();

}  // namespace darvelo
