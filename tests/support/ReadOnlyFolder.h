// A folder in which nothing can be created while the guard lives, even for
// a test run by the superuser (who is not stopped by permissions alone):
// then the folder is also marked immutable.  Usable() is false where the
// system allows neither.
#pragma once
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class TReadOnlyFolder {
 public:
  explicit TReadOnlyFolder(std::string folder) : FFolder(std::move(folder)) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(FFolder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace, ec);
    if (CanCreate()) SetImmutable(true);
    FUsable = !CanCreate();
  }
  ~TReadOnlyFolder() {
    if (FImmutable) SetImmutable(false);
    std::error_code ec;
    std::filesystem::permissions(FFolder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  }
  TReadOnlyFolder(const TReadOnlyFolder&) = delete;
  TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;
  bool Usable() const { return FUsable; }

 private:
  bool CanCreate() const {
    const std::string probe = FFolder + "/.probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
  }
  void SetImmutable(bool on) {
    const int fd = ::open(FFolder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) FImmutable = on;
    }
    ::close(fd);
  }
  std::string FFolder;
  bool FImmutable = false;
  bool FUsable = false;
};
