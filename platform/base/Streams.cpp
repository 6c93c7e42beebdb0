/*
 * Implements streams over files, growable memory and borrowed memory, plus a save that replaces a
 * file in one step. Read and Write may transfer less than asked; ReadBuffer and WriteBuffer turn a
 * short count into an exception, and copying and loading rely on them. TFileStream owns its
 * descriptor, and its lock lasts until that is closed. Saving a memory stream to a file goes
 * through SaveFileAtomically, not through TFileStream.
 */
#include "platform/base/Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/base/SysUtils.h"

int64_t TStream::Size() {
  // Finds the end by seeking there, then restores the position.
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, size_t count) {
  if (count && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  if (count && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // A count of 0 rewinds the source; any other count copies from its current position.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  std::vector<uint8_t> buf(64 * 1024);
  int64_t done = 0;
  while (done < count) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(count - done, static_cast<int64_t>(buf.size())));
    // Raises if the source ends early; blocks already written stay in the destination.
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    done += static_cast<int64_t>(n);
  }
  return done;
}

// ---------------------------------------------------------------- TFileStream

TFileStream::TFileStream(const std::string& fileName, uint32_t mode) : FFileName(fileName) {
  int flags = O_CLOEXEC;
  const bool create = (mode & 0xFF00) == fmCreate;
  if (create) {
    // Emptied only once the lock is held: a create refused because another
    // holder has the file leaves that file as it was.
    flags |= O_RDWR | O_CREAT;
  } else {
    // The two low bits hold the access mode; the share mode sits in bits 4 to 7.
    switch (mode & 3) {
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags |= O_RDONLY; break;
    }
  }
  FFd = ::open(fileName.c_str(), flags, 0666);
  if (FFd < 0) {
    const std::string why = std::strerror(errno);
    if (create) throw EFCreateError("Cannot create file \"" + fileName + "\". " + why);
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + why);
  }
  struct stat st{};
  // POSIX lets a folder be opened for reading, so it is refused here. The destructor does not run
  // when a constructor throws, hence the explicit close on each failing path.
  if (::fstat(FFd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(FFd);
    FFd = -1;
    throw EFOpenError("Cannot open file \"" + fileName + "\". It is a folder");
  }
  // Creating ignores the requested share mode and always locks exclusively.
  const uint32_t share = create ? fmShareExclusive : (mode & 0xF0);
  int lock = 0;
  if (share == fmShareExclusive || share == fmShareDenyWrite || share == fmShareDenyRead) lock = LOCK_EX;
  // Several readers may hold the file together: fmOpenRead | fmShareDenyWrite takes a shared lock,
  // while the same share mode with write access keeps the exclusive one. Compat and deny-none take
  // no lock.
  if (share == fmShareDenyWrite && (mode & 3) == fmOpenRead) lock = LOCK_SH;
  // LOCK_NB makes a conflict fail at once instead of waiting for the other holder.
  if (lock && ::flock(FFd, lock | LOCK_NB) != 0) {
    ::close(FFd);
    FFd = -1;
    const std::string why = "Cannot " + std::string(create ? "create" : "open") + " file \"" + fileName +
                            "\". The file is in use by another program";
    if (create) throw EFCreateError(why);
    throw EFOpenError(why);
  }
  if (create && ::ftruncate(FFd, 0) != 0) {
    // Taken before close, which may change errno.
    const std::string why = std::strerror(errno);
    ::close(FFd);
    FFd = -1;
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + why);
  }
}

TFileStream::~TFileStream() {
  if (FFd >= 0) ::close(FFd);
}

size_t TFileStream::Read(void* buffer, size_t count) {
  size_t done = 0;
  // The system may deliver fewer bytes than asked, or be interrupted by a signal, so the loop goes
  // on until count is reached. End of file and errors both show up as a short count.
  while (done < count) {
    const ssize_t n = ::read(FFd, static_cast<uint8_t*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t TFileStream::Write(const void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(FFd, static_cast<const uint8_t*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(FFd, offset, whence);
}

void TFileStream::SetSize(int64_t size) {
  if (::ftruncate(FFd, size) != 0) throw EWriteError("Cannot change the size of file \"" + FFileName + "\"");
  // ftruncate leaves the file position alone; left past the new end, the next write would create a
  // gap of zeros.
  if (Position() > size) Seek(size, TSeekOrigin::soBeginning);
}

bool TFileStream::Flush() { return ::fsync(FFd) == 0; }

// ---------------------------------------------------------------- TMemoryStream

size_t TMemoryStream::Read(void* buffer, size_t count) {
  // Seek allows positions past the end; this test also keeps the unsigned subtraction below from
  // wrapping.
  if (FPos >= FData.size()) return 0;
  const size_t n = std::min(count, FData.size() - FPos);
  std::memcpy(buffer, FData.data() + FPos, n);
  FPos += n;
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  // Writing past the end fills the gap with zeros: with 4 bytes held and position 6, writing 2
  // bytes gives 8, of which bytes 4 and 5 are zero.
  if (FPos + count > FData.size()) FData.resize(FPos + count);
  if (count) std::memcpy(FData.data() + FPos, buffer, count);
  FPos += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? static_cast<int64_t>(FPos)
                                                                                            : static_cast<int64_t>(FData.size());
  const int64_t p = base + offset;
  // A target before the start is refused and the position stays as it was.
  if (p < 0) return -1;
  FPos = static_cast<size_t>(p);
  return p;
}

void TMemoryStream::SetSize(int64_t size) {
  FData.resize(static_cast<size_t>(std::max<int64_t>(0, size)));
  FPos = std::min(FPos, FData.size());
}

void TMemoryStream::Clear() {
  FData.clear();
  FPos = 0;
}

// Replaces the contents with the whole of s, wherever s stood, and rewinds this stream. The old
// contents are gone even if the read raises.
void TMemoryStream::LoadFromStream(TStream& s) {
  s.SetPosition(0);
  const int64_t n = s.Size();
  FData.resize(static_cast<size_t>(n));
  s.ReadBuffer(FData.data(), FData.size());
  FPos = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(f);
}

// Writes everything regardless of this stream's position, starting at the current position of s.
void TMemoryStream::SaveToStream(TStream& s) { s.WriteBuffer(FData.data(), FData.size()); }

void TMemoryStream::SaveToFile(const std::string& fileName) { SaveFileAtomically(fileName, FData.data(), FData.size()); }

// ---------------------------------------------------------------- TPointerStream

size_t TPointerStream::Read(void* buffer, size_t count) {
  if (FPos >= FSize) return 0;
  const size_t n = std::min(count, FSize - FPos);
  std::memcpy(buffer, FData + FPos, n);
  FPos += n;
  return n;
}

int64_t TPointerStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? static_cast<int64_t>(FPos)
                                                                                            : static_cast<int64_t>(FSize);
  const int64_t p = base + offset;
  // The same rule as in TMemoryStream: -1 and no move before the start, while positions past the
  // end are accepted and read as empty.
  if (p < 0) return -1;
  FPos = static_cast<size_t>(p);
  return p;
}

// ---------------------------------------------------------------- atomic save

void SaveFileAtomically(const std::string& fileName, const void* data, size_t size) {
  const size_t slash = fileName.rfind('/');
  // The temporary file must share the target's folder because rename cannot cross file systems.
  // "/a/b.txt" splits into "/a/" and "b.txt"; a bare "b.txt" uses "." and gets its slash below.
  const std::string dir = slash == std::string::npos ? "." : fileName.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  std::string tmp;
  int fd = -1;
  std::random_device rd;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = dir + (slash == std::string::npos ? "/" : "") + "." + base + ".tmp" + std::to_string(rd() % 1000000);
    // O_EXCL refuses a name that exists, so no other file is overwritten; only that case is
    // retried with a new number, up to 100 times.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  // Keep the old file's permissions.
  struct stat st{};
  if (::stat(fileName.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  size_t done = 0;
  bool ok = true;
  while (done < size) {
    const ssize_t n = ::write(fd, static_cast<const uint8_t*>(data) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  if (ok && ::fsync(fd) != 0) ok = false;
  // Runs even after a failed write, so the descriptor is released on every path.
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), fileName.c_str()) != 0) ok = false;
  if (!ok) {
    // Read before unlink, which may change errno.
    const std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    throw EWriteError("Error writing file \"" + fileName + "\". " + why);
  }
}
