#include "document/files/pipeline/WriterContext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "document/model/formats/FormatRecords.h"
#include "foundation/core/Memory.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/SysUtils.h"

namespace {

constexpr size_t OutputBufferSize = 64 * 1024;

long SystemWrite(int fd, const void* data, size_t count) { return static_cast<long>(::write(fd, data, count)); }

TSaveWriteFunction WriteFunction = &SystemWrite;

}  // namespace

void SetSaveWriteFunction(TSaveWriteFunction f) { WriteFunction = f ? f : &SystemWrite; }

// ---------------------------------------------------------------------------
// TSaveFile

TSaveFile::TSaveFile(const std::string& target) : FTarget(target) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::random_device random;
  int error = 0;
  for (int attempt = 0; attempt < 100 && FFd < 0; ++attempt) {
    FTemp = folder + "." + name + ".saving" + std::to_string(random() % 1000000);
    FFd = ::open(FTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = errno;
    if (FFd < 0 && error != EEXIST) break;
  }
  if (FFd < 0) {
    FTemp.clear();
    throw EFCreateError("Cannot create file \"" + target + "\". " + std::strerror(error));
  }
  // The new file keeps the permissions of the file it replaces.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) (void)::fchmod(FFd, st.st_mode & 07777);
}

TSaveFile::~TSaveFile() { Discard(); }

void TSaveFile::Discard() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FTemp.empty()) ::unlink(FTemp.c_str());
  FTemp.clear();
}

long TSaveFile::WriteSome(const void* data, size_t count) {
  for (;;) {
    const long n = WriteFunction(FFd, data, count);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? n : -1;
  }
}

void TSaveFile::Commit() {
  bool ok = ::fsync(FFd) == 0;
  int error = errno;
  if (::close(FFd) != 0 && ok) ok = false, error = errno;
  FFd = -1;
  if (ok && ::rename(FTemp.c_str(), FTarget.c_str()) != 0) ok = false, error = errno;
  if (!ok) {
    Discard();
    throw EWriteError("Error writing file \"" + FTarget + "\". " + std::strerror(error));
  }
  FTemp.clear();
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
    } catch (const EFCreateError&) {
      if (ShowFileAccessError(Utf8ToUtf16(Options.FileName), 0) != idRetry) throw EAbort();
    }
  }
  Buffer.resize(OutputBufferSize);
  Pending = 0;
  Written = 0;
}

void TWriterContext::CommitFile() {
  OutputFlush();
  FFile->Commit();
  FFile.reset();
}

void TWriterContext::OutputWriteBytes(const void* data, size_t count) {
  if (count == 0) return;
  if (Options.Destination != sdFile) {
    if (Options.Memory) Options.Memory->AppendBytes(data, static_cast<int32_t>(count));
    return;
  }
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
    if (ShowFileAccessError(Utf8ToUtf16(Options.FileName), 1) != idRetry) throw EAbort();
  }
  Written += static_cast<int64_t>(Pending);
  Pending = 0;
}

int32_t TWriterContext::ColorIndex(int32_t color) const {
  for (size_t i = 1; i < Colors.size(); ++i)
    if (Colors[i] == color) return static_cast<int32_t>(i);
  return 0;
}

void TWriterContext::CollectColor(int32_t color) {
  if (color == AutoColor || color == INT32_MIN) return;
  if (std::find(Colors.begin() + 1, Colors.end(), color) == Colors.end()) Colors.push_back(color);
}
