#include "services/download/HttpDownload.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "foundation/core/TextFormat.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/startup/Startup.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/system/HttpStream.h"
#include "services/download/VerifiedDownload.h"

namespace {

constexpr size_t kBlockSize = 65536;
// How long a transfer may stall before it counts as cut.
constexpr int32_t kStallMs = 30000;
// The largest pack or module the download service fetches.
constexpr int64_t kMaxServiceDownload = 256LL << 20;
// The length a server that declares none is given.
constexpr int64_t kUnknownLength = 0x7FFFFFFF;

THttpConnector* gConnector = nullptr;

class TPlatformConnector : public THttpConnector {
 public:
  std::unique_ptr<THttpStream> Open(const std::string& url, const std::string& agent) override {
    return OpenHttpStream(url, agent, kStallMs);
  }
};

THttpConnector& Connector() {
  static TPlatformConnector platform;
  return gConnector ? *gConnector : platform;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A path on the host: relative, without "." or ".." parts, without
// backslashes, blanks or control characters, judged after its escapes are
// decoded.  An escaped dot, slash or backslash, or a broken escape, is
// refused outright: servers decode them and would reach another path.
bool IsPlainHostPath(const std::string& raw) {
  std::string path;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      path += raw[i];
      continue;
    }
    const int high = i + 2 < raw.size() ? HexValue(raw[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(raw[i + 2]) : -1;
    if (low < 0) return false;
    const char decoded = static_cast<char>(high * 16 + low);
    if (decoded == '.' || decoded == '/' || decoded == '\\' || decoded == '%') return false;
    path += decoded;
    i += 2;
  }
  if (path.empty() || path.front() == '/') return false;
  for (unsigned char c : path)
    if (c <= ' ' || c == '\\' || c == 0x7F || c == '#') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

bool SameTextAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The program's download service: language packs and proofing modules,
// each kept only when it matches its published checksum.
class TServiceDownloader : public TDownloadService {
 public:
  bool DownloadFile(const std::string& scheme, const std::string& host, const std::string& path, uint32_t flags,
                    const std::string& targetPath) override {
    return DownloadChecked(scheme, host, path, flags, targetPath) == drDone;
  }
  uint8_t DownloadChecked(const std::string& scheme, const std::string& host, const std::string& path, uint32_t flags,
                          const std::string& targetPath) override {
    TDownloadRequest r;
    r.Scheme = scheme;
    r.Host = host;
    r.Path = path;
    r.Destination = targetPath;
    // Bit 1 (no progress) has no effect here; questions stay as asked.
    r.Flags = flags & (dfNoQuestions | dfProgressInStatusBar);
    r.MaxBytes = kMaxServiceDownload;
    if (DownloadAddress(r).empty()) return drFailed;
    return DownloadVerifiedFile(r);
  }
};

// One download's run; the state byte is touched only on a worker.
class TDownload {
 public:
  explicit TDownload(const TDownloadRequest& r) : R(r), Worker(!InMainThread()), Status(DownloadThreadStatus()) {}

  bool Run() {
    const std::string address = DownloadAddress(R);
    Buffer.resize(kBlockSize);
    const bool ok = !address.empty() ? Transfer(address) : Fail();
    if (File) std::fclose(File);
    File = nullptr;
    // False means no file: not a partial one, nor one an earlier run left.
    if (!ok) std::remove(R.Destination.c_str());
    if (R.Flags & dfProgressInStatusBar && InMainThread()) GetMainWindowService().EndProgress(false);
    return ok;
  }

 private:
  bool Fail() {
    if (Worker) Status.SetState(wsFailed);
    return false;
  }

  // Asks a question; true for Retry.  A worker goes on in the state it had
  // before, unless its owner stopped it meanwhile.
  bool AskRetry(const std::string& text) {
    if (R.Flags & dfNoQuestions) return false;
    const uint8_t remembered = Status.State;
    const int32_t answer = AskFromDownloadWorker(text, mkError, mbAbort | mbRetry);
    if (answer != idRetry) return false;
    return !Worker || Status.ChangeState(wsAnswered, remembered);
  }
  // The connection question.
  bool AskRetryConnect() { return AskRetry(Format(Txt(txtCannotConnect), {R.Host})); }

  bool Transfer(const std::string& address) {
    int64_t offset = 0, previousLength = 0;
    std::string previousValidator;
    const std::string agent = Txt(txtProductName);
    for (;;) {
      std::unique_ptr<THttpStream> stream = Connector().Open(address, agent);
      if (!stream) {
        if (AskRetryConnect()) continue;
        return Fail();
      }
      int64_t length = stream->ContentLength();
      if (length < 0) length = kUnknownLength;
      const std::string validator = stream->Validator();
      if (offset > 0) {
        // Only the same body resumes: the same length and validator, and a
        // partial answer from the offset (the stream checks that).
        if (length != previousLength || validator != previousValidator) {
          offset = 0;
        } else if (!stream->SetPosition(offset)) {
          // A server that cannot resume there sends the whole body again.
          offset = 0;
          continue;
        }
      }
      previousLength = length;
      previousValidator = validator;
      if (R.MaxBytes > 0 && length != kUnknownLength && length > R.MaxBytes) return Fail();
      StartProgress(length, offset);
      if (!OpenDestination(offset)) return Fail();
      const int result = ReadBody(*stream, offset, length);
      if (result == 1) return true;
      if (result == 2) {
        std::fclose(File);
        File = nullptr;
        continue;  // retry, resuming where the file ended
      }
      return false;
    }
  }

  void StartProgress(int64_t length, int64_t offset) {
    if (R.Flags & dfProgressInRecord) {
      Status.ProgressMax = length;
      Status.ProgressPosition = offset;
    }
    if (R.Flags & dfProgressInStatusBar && InMainThread()) {
      GetMainWindowService().BeginProgress(static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX)),
                                           R.ProgressText.empty() ? nullptr : R.ProgressText.c_str());
      GetMainWindowService().SetProgress(static_cast<int32_t>(std::min<int64_t>(offset, INT32_MAX)));
    }
  }

  void AdvanceProgress(int64_t position) {
    if (R.Flags & dfProgressInRecord) Status.ProgressPosition = position;
    if (R.Flags & dfProgressInStatusBar && InMainThread())
      GetMainWindowService().SetProgress(static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX)));
  }

  bool OpenDestination(int64_t offset) {
    const std::filesystem::path target(R.Destination);
    if (target.has_parent_path()) CreateDirectoryPath(target.parent_path().string());
    File = std::fopen(R.Destination.c_str(), offset > 0 ? "ab" : "wb");
    return File != nullptr;
  }

  // 1 complete, 2 retry with the offset kept, 0 failed or stopped.
  // Writes the block at the offset; after a failed write the file is cut
  // back to the offset (a failed write may have left part of the block).
  bool WriteBlock(int64_t offset, int64_t size) {
    if (!File) {
      std::error_code error;
      std::filesystem::resize_file(R.Destination, static_cast<uintmax_t>(offset), error);
      if (error) return false;
      File = std::fopen(R.Destination.c_str(), "ab");
      if (!File) return false;
    }
    if (std::fwrite(Buffer.data(), 1, static_cast<size_t>(size), File) == static_cast<size_t>(size) &&
        std::fflush(File) == 0)
      return true;
    std::fclose(File);
    File = nullptr;
    return false;
  }

  // 1 complete, 2 retry with the offset kept, 0 failed or stopped.  A body
  // longer than the server declared fails; a shorter one counts as cut.
  int ReadBody(THttpStream& stream, int64_t& offset, int64_t length) {
    for (;;) {
      const int64_t got = stream.Read(Buffer.data(), static_cast<int64_t>(Buffer.size()));
      if (got == 0 && length != kUnknownLength && offset != length) {
        if (AskRetryConnect()) return 2;
        Fail();
        return 0;
      }
      if (got < 0) {
        if (AskRetryConnect()) return 2;
        Fail();
        return 0;
      }
      if (got == 0) {
        if (Worker) Status.SetState(wsDone);
        return 1;
      }
      if ((R.MaxBytes > 0 && offset + got > R.MaxBytes) || (length != kUnknownLength && offset + got > length)) {
        Fail();
        return 0;
      }
      while (!WriteBlock(offset, got)) {
        if (!AskRetry(Format(Txt(txtErrorWritingFile), {R.Destination}))) {
          Fail();
          return 0;
        }
      }
      offset += got;
      AdvanceProgress(offset);
      if (Worker) {
        const uint8_t state = Status.WaitUntil([](uint8_t s) { return s != wsPaused; });
        if (state == wsDone || state == wsFailed) return 0;
      }
    }
  }

  const TDownloadRequest& R;
  const bool Worker;
  TDownloadThreadStatus& Status;
  std::vector<char> Buffer;
  std::FILE* File = nullptr;
};

TServiceDownloader gDownloader;

}  // namespace

TDownloadThreadStatus& DownloadThreadStatus() {
  static TDownloadThreadStatus status;
  return status;
}

std::string DownloadAddress(const TDownloadRequest& r) {
  if (!r.Scheme.empty() && !SameTextAscii(r.Scheme, "https")) return std::string();
  if (r.Host.empty() || !SameTextAscii(r.Host, ProgramWebHost())) return std::string();
  if (!IsPlainHostPath(r.Path)) return std::string();
  return "https://" + ProgramWebHost() + "/" + r.Path;
}

bool DownloadFile(const TDownloadRequest& request) { return TDownload(request).Run(); }

void TWorkerStatus::SetState(uint8_t state) {
  {
    std::lock_guard<std::mutex> lock(Lock);
    State = state;
  }
  Changed.notify_all();
}

bool TWorkerStatus::ChangeState(uint8_t expected, uint8_t desired) {
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(Lock);
    changed = State.compare_exchange_strong(expected, desired);
  }
  if (changed) Changed.notify_all();
  return changed;
}

int32_t AskFromWorker(TWorkerStatus& status, const std::string& text, uint8_t kind, uint16_t buttons) {
  if (InMainThread()) return ShowMessageBox(text, kind, buttons);
  status.QuestionText = text;
  status.QuestionKind = kind;
  status.QuestionButtons = buttons;
  // The question waits while the owner asks something of its own, and a
  // stop the owner set is never written over.
  for (;;) {
    const uint8_t now = status.WaitUntil([](uint8_t s) { return s != wsPaused; });
    if (now == wsDone || now == wsFailed) return idAbort;
    if (status.ChangeState(now, wsQuestion)) break;
  }
  const uint8_t state = status.WaitUntil([](uint8_t s) { return s == wsAnswered || s == wsDone || s == wsFailed; });
  return state == wsAnswered ? status.Answer : idAbort;
}

int32_t AskFromDownloadWorker(const std::string& text, uint8_t kind, uint16_t buttons) {
  return AskFromWorker(DownloadThreadStatus(), text, kind, buttons);
}

bool AnswerWorkerQuestion(TWorkerStatus& status) {
  if (!status.ChangeState(wsQuestion, wsPaused)) return false;
  const int32_t answer = ShowMessageBox(status.QuestionText, status.QuestionKind, status.QuestionButtons);
  status.Answer = answer;
  // A stop set while the box was open stays.
  status.ChangeState(wsPaused, wsAnswered);
  return true;
}

void SetHttpConnector(THttpConnector* connector) { gConnector = connector; }

void InstallDownloadService() { SetDownloadService(&gDownloader); }
