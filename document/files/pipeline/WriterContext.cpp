/*
 * Carries a writer's output to memory or to a file. TWriterContext gathers bytes in a buffer,
 * encrypts them when a cipher is set and hands them to TSaveFile, which fills a temporary file and
 * puts it in the target's place on Commit. The order is OpenFile, the write methods, CommitFile. A
 * failed open or flush lets the user retry or give up with EAbort, and an uncommitted TSaveFile
 * deletes its temporary file when destroyed. Targets that a rename cannot or should not replace
 * get the new bytes copied over the old ones instead.
 */
#include "document/files/pipeline/WriterContext.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "foundation/core/Memory.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/base/SysUtils.h"
#include "platform/system/FileAccess.h"

namespace {

constexpr size_t OutputBufferSize = 64 * 1024;

long SystemWrite(int fd, const void* data, size_t count) { return static_cast<long>(::write(fd, data, count)); }

TSaveWriteFunction WriteFunction = &SystemWrite;

// An existing file that its owner may not write (the read-only
// attribute), or that this user may not write.
bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The owner's bit is tested on its own because access succeeds for the superuser even on a file
  // with mode 0444.
  return !(st.st_mode & S_IWUSR) || ::access(path.c_str(), W_OK) != 0;
}

}  // namespace

void SetSaveWriteFunction(TSaveWriteFunction f) { WriteFunction = f ? f : &SystemWrite; }

// ---------------------------------------------------------------------------
// TSaveFile

namespace {

// Keeps the slash, so a name can be appended directly: /a/b.rtf gives /a/, and b.rtf gives an
// empty string, which means the current folder.
std::string FolderPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Copies the bytes of a file over the bytes of another, which keeps its
// identity (links, owner, permissions): written, cut to length and flushed.
// writer is the write call to use.  False with errno on failure.
bool CopyBytesInPlace(const std::string& from, const std::string& to, TSaveWriteFunction writer) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (out < 0) {
    // Closing the input may change errno, which the caller reads, so it is saved first.
    const int error = errno;
    ::close(in);
    errno = error;
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  bool ok = true;
  off_t total = 0;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // A write may take only part of the block: after 4096 of 65536 bytes the loop goes on from
    // byte 4096.
    for (ssize_t done = 0; ok && done < n;) {
      const long w = writer(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0)
        ok = false;
      else
        done += w;
    }
    if (!ok) break;
    total += n;
  }
  int error = errno;
  // Shorter new content would leave the old tail behind: 6000 bytes written over 10000 need the
  // cut at 6000.
  if (ok && ::ftruncate(out, total) != 0) ok = false, error = errno;
  if (ok && ::fsync(out) != 0) ok = false, error = errno;
  if (::close(out) != 0 && ok) ok = false, error = errno;
  ::close(in);
  errno = error;
  return ok;
}

}  // namespace

// Follows links so that the file they point to is replaced and the links stay. A relative link
// counts from its own folder: /a/b.rtf pointing to ../c.rtf gives /a/../c.rtf. A name that does
// not exist is returned as it stands.
std::string ResolveSaveTarget(const std::string& path) {
  std::string current = path;
  // As the system does, a chain of links ends after 40 steps.
  for (int step = 0; step < 40; ++step) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    // One byte more than the link needs, so a completely filled buffer shows that the text was
    // cut.
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return current;
    link.resize(static_cast<size_t>(n));
    current = link.front() == '/' ? link : FolderPart(current) + link;
  }
  return current;
}

TSaveFile::TSaveFile(const std::string& target) : FTarget(ResolveSaveTarget(target)) {
  const std::string folder = FolderPart(FTarget);
  struct stat st {};
  const bool exists = ::stat(FTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  // A read-only file is never replaced (a rename would, whatever its
  // permissions say).
  if (exists && IsReadOnlyFile(FTarget))
    throw ESaveFileError("Cannot create file \"" + target + "\".", std::strerror(EACCES));
  // A rename would split a file with other names from them.
  FInPlace = exists && st.st_nlink > 1;
  std::random_device random;
  int error = 0;
  // Only a name that is already taken leads to another try; other errors end the loop at once.
  for (int attempt = 0; !FInPlace && attempt < 100 && FFd < 0; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, ".kst%08x.saving%06u", static_cast<unsigned>(random()),
                  static_cast<unsigned>(random() % 1000000));
    FTemp = folder + name;
    // Created in the target's own folder because rename works only within one file system. O_EXCL
    // makes sure that no existing file is opened.
    FFd = ::open(FTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = errno;
    if (FFd < 0 && error != EEXIST) break;
  }
  // A folder that takes no new file: a file the user may write is written
  // in place.
  if (FFd < 0 && !FInPlace && exists && (error == EACCES || error == EPERM) && ::access(FTarget.c_str(), W_OK) == 0)
    FInPlace = true;
  // The new bytes are gathered in a temporary file here too; the target stays untouched until
  // Commit. The open has no O_CREAT, so the file must already exist under that name.
  if (FInPlace) {
    FTemp = MakeTempFileNameExt(".tmp");
    FFd = FTemp.empty() ? -1 : ::open(FTemp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    error = errno;
    if (FFd < 0 && !FTemp.empty()) ::unlink(FTemp.c_str());
  }
  if (FFd < 0) {
    FTemp.clear();
    throw ESaveFileError("Cannot create file \"" + target + "\".", std::strerror(error));
  }
  // The new file keeps the permissions of the file it replaces.
  if (exists && !FInPlace) (void)::fchmod(FFd, st.st_mode & 07777);
}

TSaveFile::~TSaveFile() { Discard(); }

// Can be called repeatedly. After a successful Commit the name is empty, so the destructor deletes
// nothing.
void TSaveFile::Discard() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FTemp.empty()) ::unlink(FTemp.c_str());
  FTemp.clear();
}

// A write of 0 bytes is returned as -1 too, or the loop in OutputFlush would never advance.
long TSaveFile::WriteSome(const void* data, size_t count) {
  for (;;) {
    const long n = WriteFunction(FFd, data, count);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? n : -1;
  }
}

void TSaveFile::Commit() {
  if (FFd >= 0) {
    // Flushed before the rename, so write errors that show up late are found while the old file is
    // still in place.
    bool ok = ::fsync(FFd) == 0;
    int error = errno;
    if (::close(FFd) != 0 && ok) ok = false, error = errno;
    // Marks the descriptor as gone even after a failed close. A second Commit then skips this
    // block and repeats only the copy in place.
    FFd = -1;
    if (ok && !FInPlace && ::rename(FTemp.c_str(), FTarget.c_str()) != 0) ok = false, error = errno;
    if (!ok) {
      Discard();
      throw EWriteError("Error writing file \"" + FTarget + "\". " + std::strerror(error));
    }
  }
  if (FInPlace) CommitInPlace();
  FTemp.clear();
}

void TSaveFile::CommitInPlace() {
  if (FTemp.empty()) throw EWriteError("Error writing file \"" + FTarget + "\".");
  // The old bytes aside first, checked, so that a write that fails half way
  // can put them back.
  const std::string old = MakeTempFileNameExt(".tmp");
  // The target is not opened for writing until its copy has been compared with it byte for byte.
  if (old.empty() || !CopyFileInto(FTarget, old) || !FilesEqual(FTarget, old)) {
    if (!old.empty()) ::unlink(old.c_str());
    throw EWriteError("Cannot copy file \"" + FTarget + "\" before writing it.");
  }
  if (CopyBytesInPlace(FTemp, FTarget, WriteFunction)) {
    ::unlink(old.c_str());
    ::unlink(FTemp.c_str());
    return;
  }
  const int error = errno;
  // The new bytes stay for another try; the old ones go back now.
  if (CopyBytesInPlace(old, FTarget, &SystemWrite) && FilesEqual(FTarget, old)) {
    ::unlink(old.c_str());
    throw EWriteError("Error writing file \"" + FTarget + "\". " + std::strerror(error));
  }
  throw EWriteError("Error writing file \"" + FTarget + "\". " + std::strerror(error) +
                    " Its earlier content is in \"" + old + "\".");
}

// Matches the names built in TSaveFile, such as .kst0000abcd.saving000042: a leading dot,
// something before .saving, and one to six digits after it.
bool IsSaveLeftoverName(const std::string& name) {
  const size_t at = name.rfind(".saving");
  if (name.size() < 2 || name[0] != '.' || at == std::string::npos || at < 2) return false;
  const std::string digits = name.substr(at + 7);
  return !digits.empty() && digits.size() <= 6 && digits.find_first_not_of("0123456789") == std::string::npos;
}

int RemoveSaveLeftovers(const std::string& folder, int64_t minimumAgeSeconds) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  const int64_t now = CurrentUnixTime();
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsSaveLeftoverName(name)) continue;
    const std::string path = base + name;
    struct stat st {};
    // Only regular files of this user are removed; lstat keeps links out.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
    // A recent file may belong to a save still running. A time in the future gives a negative age
    // and is kept as well, as long as the minimum is not negative.
    if (now - static_cast<int64_t>(st.st_mtime) < minimumAgeSeconds) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

// ---------------------------------------------------------------------------
// TWriterContext

TWriterContext::TWriterContext(TDoc& doc, const TDocSavingOptions& options)
    : Options(options), Doc(doc), Colors{AutoColor} {}

TWriterContext::~TWriterContext() = default;

void TWriterContext::OpenFile() {
  for (;;) {
    try {
      FFile = std::make_unique<TSaveFile>(Options.FileName);
      break;
    } catch (const ESaveFileError& e) {
      // A read-only file: the document goes under another name.
      if (IsReadOnlyFile(ResolveSaveTarget(Options.FileName))) {
        WarningMsgFmt(Txt(txtFileDialogReadOnly), Options.FileName);
        throw EAbort();
      }
      if (ShowFileAccessError(Utf8ToUtf16(Options.FileName), 0, e.Reason) != idRetry) throw EAbort();
    }
  }
  Buffer.resize(OutputBufferSize);
  Pending = 0;
  Written = 0;
}

void TWriterContext::CommitFile() {
  // The rest of the buffer has to be in the file before it is committed.
  OutputFlush();
  for (;;) {
    try {
      FFile->Commit();
      break;
    } catch (const EWriteError&) {
      // Written in place, the target has its old bytes back and the new
      // ones wait for another try.
      if (!FFile->InPlace() || FFile->TempName().empty() ||
          ShowFileAccessError(Utf8ToUtf16(Options.FileName), 1) != idRetry)
        throw;
    }
  }
  FFile.reset();
}

void TWriterContext::OutputWriteBytes(const void* data, size_t count) {
  if (count == 0) return;
  if (Options.Destination != sdFile) {
    if (Options.Memory) Options.Memory->AppendBytes(data, static_cast<int32_t>(count));
    return;
  }
  // A block larger than the buffer enlarges it: 100000 bytes flush what is pending and then fit in
  // one piece.
  if (Buffer.size() < Pending + count) {
    OutputFlush();
    if (Buffer.size() < count) Buffer.resize(count);
  }
  std::memcpy(Buffer.data() + Pending, data, count);
  Pending += count;
}

void TWriterContext::OutputWriteByte(uint8_t b) {
  OutputWriteBytes(&b, 1);
  AfterControlWord = false;
}

void TWriterContext::OutputWriteWord(uint16_t w) {
  // Low byte first: 0x1234 goes out as 34 12.
  const uint8_t bytes[2] = {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8)};
  OutputWriteBytes(bytes, 2);
  AfterControlWord = false;
}

void TWriterContext::OutputFlush() {
  if (Options.Destination != sdFile || Pending == 0 || !FFile) return;
  if (Cipher) {
    // Encrypted once, before the first try: a retried write sends the same bytes.
    const int64_t skip = std::clamp<int64_t>(CipherFrom - Written, 0, static_cast<int64_t>(Pending));
    Cipher->Encrypt(Buffer.data() + skip, Pending - static_cast<size_t>(skip));
  }
  size_t done = 0;
  while (done < Pending) {
    const long n = FFile->WriteSome(Buffer.data() + done, Pending - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (ShowFileAccessError(Utf8ToUtf16(Options.FileName), 1, std::strerror(errno)) != idRetry) throw EAbort();
  }
  Written += static_cast<int64_t>(Pending);
  Pending = 0;
}

// Returns 0, the automatic colour, for a colour that was not collected.
int32_t TWriterContext::ColorIndex(int32_t color) const {
  for (size_t i = 1; i < Colors.size(); ++i)
    if (Colors[i] == color) return static_cast<int32_t>(i);
  return 0;
}

void TWriterContext::CollectColor(int32_t color) {
  if (color == AutoColor || color == INT32_MIN) return;
  if (std::find(Colors.begin() + 1, Colors.end(), color) == Colors.end()) Colors.push_back(color);
}

std::vector<int32_t> WrittenCellEdges(TDoc& doc, const TRowDefinition& def) {
  const int count = def.CellCount();
  std::vector<int32_t> edges(static_cast<size_t>(count));
  bool undefined = false;
  for (int n = 0; n < count; ++n) {
    edges[static_cast<size_t>(n)] = def.Cells[n].RightEdge;
    undefined = undefined || def.Cells[n].RightEdge == UndefinedProp;
  }
  if (!undefined) return edges;
  const TPageParams& g = DocSections(doc).GetSection(0)->PageParams;
  const int32_t width = std::max(g.PageWidth - g.LeftMargin - g.RightMargin, count * 20);
  // One undefined edge makes all cells share the width evenly. Multiplying before dividing keeps
  // the last edge exact: width 100 and three cells from 0 give 33, 66 and 100.
  for (int n = 0; n < count; ++n) edges[static_cast<size_t>(n)] = def.Left + width * (n + 1) / count;
  return edges;
}
