// A file marked immutable while the guard lives: nothing may replace or
// change it, and even the superuser cannot open it for writing.  Usable()
// is false where the system does not allow the mark.
#pragma once
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

class TImmutableFile {
 public:
  explicit TImmutableFile(const std::string& path) : FFd(::open(path.c_str(), O_RDONLY)) { Set(true); }
  ~TImmutableFile() {
    if (FUsable) Set(false);
    if (FFd >= 0) ::close(FFd);
  }
  TImmutableFile(const TImmutableFile&) = delete;
  TImmutableFile& operator=(const TImmutableFile&) = delete;
  bool Usable() const { return FUsable; }

 private:
  void Set(bool on) {
    int flags = 0;
    if (FFd < 0 || ::ioctl(FFd, FS_IOC_GETFLAGS, &flags) != 0) return;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    if (::ioctl(FFd, FS_IOC_SETFLAGS, &flags) == 0) FUsable = on;
  }
  int FFd;
  bool FUsable = false;
};
