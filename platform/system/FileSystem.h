// File-system queries the Windows shell answered: file times, mounts
// ("drives"), removable media, allocation units and the desktop's trash.
// Paths are absolute UTF-8 paths with "/" as separator.
#pragma once
#include <cstdint>
#include <string>

// Seconds since 1970 (UTC) of the last write and of the creation of a file
// or folder; the creation time is the last-write time where the file system
// keeps none.  False when the path does not exist.  Links are not followed.
bool GetFileTimesUnix(const std::string& path, int64_t& modified, int32_t& modifiedNs, int64_t& created,
                      int32_t& createdNs);

// The mount point of the file system that holds the path (the path's
// "drive"), without a trailing "/" except for the root "/".
std::string MountRootOf(const std::string& path);

// Drive types as the shell numbers them.
enum : int32_t {
  DRIVE_UNKNOWN = 0, DRIVE_NO_ROOT_DIR = 1, DRIVE_REMOVABLE = 2, DRIVE_FIXED = 3,
  DRIVE_REMOTE = 4, DRIVE_CDROM = 5, DRIVE_RAMDISK = 6,
};
// The type of the file system that holds the path: network file systems are
// remote, optical ones CD-ROM, memory file systems RAM disks, block devices
// with removable media or on a USB or FireWire bus removable, other block
// devices fixed; no root when nothing is mounted there.
int32_t DriveTypeOfMount(const std::string& path);
// True when the file system lies on removable media or a USB or FireWire
// device.
bool IsRemovableMount(const std::string& path);

// Bytes of the smallest allocation unit of the path's file system (0 when
// unknown).
uint32_t AllocationUnitOf(const std::string& path);

// Moves a file or folder into the user's trash (the desktop's recycle bin)
// so that it can be restored; false when it could not be moved there (the
// file is then left alone).  The trash is "Trash" in the per-user data
// folder for files on that folder's file system, else ".Trash-<uid>" at the
// top of the file's own file system.
bool MoveToTrash(const std::string& path);
