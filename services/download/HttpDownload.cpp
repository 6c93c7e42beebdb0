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

namespace {

constexpr size_t kBlockSize = 65536;
// How long a transfer may stall before it counts as cut.
constexpr int32_t kStallMs = 30000;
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

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// A path on the host: relative, without "." or ".." parts, without
// backslashes, blanks or control characters.
bool IsPlainHostPath(const std::string& path) {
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

class TServiceDownloader : public TDownloadService {
 public:
  bool DownloadFile(const std::string& scheme, const std::string& host, const std::string& path, uint32_t flags,
                    const std::string& targetPath) override {
    TDownloadRequest r;
    r.Scheme = scheme;
    r.Host = host;
    r.Path = path;
    r.Destination = targetPath;
    // Bit 1 (no progress) has no effect here; questions stay as asked.
    r.Flags = flags & (dfNoQuestions | dfProgressInStatusBar);
    return ::DownloadFile(r);
  }
};

// One download's run; the state byte is touched only on a worker.
class TDownload {
 public:
  explicit TDownload(const TDownloadRequest& r) : R(r), Worker(!InMainThread()), Status(DownloadThreadStatus()) {}

  bool Run() {
    const std::string address = DownloadAddress(R);
    if (address.empty()) return Fail();
    Buffer.resize(kBlockSize);
    const bool ok = Transfer(address);
    if (File) std::fclose(File);
    File = nullptr;
    if (!ok) std::remove(R.Destination.c_str());
    if (R.Flags & dfProgressInStatusBar && InMainThread()) GetMainWindowService().EndProgress(false);
    return ok;
  }

 private:
  bool Fail() {
    if (Worker) Status.State = wsFailed;
    return false;
  }

  // The connection question; true for Retry.
  bool AskRetryConnect() {
    if (R.Flags & dfNoQuestions) return false;
    const uint8_t remembered = Status.State;
    const int32_t answer = AskFromDownloadWorker(Format(Txt(txtCannotConnect), {R.Host}), mkError, mbAbort | mbRetry);
    if (answer != idRetry) return false;
    if (Worker) Status.State = remembered;
    return true;
  }

  bool Transfer(const std::string& address) {
    int64_t offset = 0, previousLength = 0;
    const std::string agent = Txt(txtProductName);
    for (;;) {
      std::unique_ptr<THttpStream> stream = Connector().Open(address, agent);
      if (!stream) {
        if (AskRetryConnect()) continue;
        return Fail();
      }
      int64_t length = stream->ContentLength();
      if (length < 0) length = kUnknownLength;
      if (offset > 0) {
        if (length != previousLength) {
          offset = 0;
        } else if (!stream->SetPosition(offset)) {
          // A server that cannot resume there sends the whole body again.
          offset = 0;
          continue;
        }
      }
      previousLength = length;
      if (R.MaxBytes > 0 && length != kUnknownLength && length > R.MaxBytes) return Fail();
      StartProgress(length, offset);
      if (!OpenDestination(offset)) return Fail();
      const int result = ReadBody(*stream, offset);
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
      GetMainWindowService().BeginProgress(static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX)), nullptr);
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
  int ReadBody(THttpStream& stream, int64_t& offset) {
    for (;;) {
      const int64_t got = stream.Read(Buffer.data(), static_cast<int64_t>(Buffer.size()));
      if (got < 0) {
        if (AskRetryConnect()) return 2;
        Fail();
        return 0;
      }
      if (got == 0) {
        if (Worker) Status.State = wsDone;
        return 1;
      }
      if (R.MaxBytes > 0 && offset + got > R.MaxBytes) {
        Fail();
        return 0;
      }
      while (std::fwrite(Buffer.data(), 1, static_cast<size_t>(got), File) != static_cast<size_t>(got) ||
             std::fflush(File) != 0) {
        if (R.Flags & dfNoQuestions) {
          Fail();
          return 0;
        }
        const uint8_t remembered = Status.State;
        const int32_t answer =
            AskFromDownloadWorker(Format(Txt(txtErrorWritingFile), {R.Destination}), mkError, mbAbort | mbRetry);
        if (answer != idRetry) {
          Fail();
          return 0;
        }
        if (Worker) Status.State = remembered;
        // The failed write may have left part of the block: write it again
        // from where the file stood.
        std::fclose(File);
        std::filesystem::resize_file(R.Destination, static_cast<uintmax_t>(offset));
        File = std::fopen(R.Destination.c_str(), "ab");
        if (!File) {
          Fail();
          return 0;
        }
      }
      offset += got;
      AdvanceProgress(offset);
      if (Worker) {
        while (Status.State == wsPaused) Pause();
        const uint8_t state = Status.State;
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

int32_t AskFromWorker(TWorkerStatus& status, const std::string& text, uint8_t kind, uint16_t buttons) {
  if (InMainThread()) return ShowMessageBox(text, kind, buttons);
  status.QuestionText = text;
  status.QuestionKind = kind;
  status.QuestionButtons = buttons;
  status.State = wsQuestion;
  while (status.State != wsAnswered) Pause();
  return status.Answer;
}

int32_t AskFromDownloadWorker(const std::string& text, uint8_t kind, uint16_t buttons) {
  return AskFromWorker(DownloadThreadStatus(), text, kind, buttons);
}

bool AnswerWorkerQuestion(TWorkerStatus& status) {
  if (status.State != wsQuestion) return false;
  status.State = wsPaused;
  status.Answer = ShowMessageBox(status.QuestionText, status.QuestionKind, status.QuestionButtons);
  status.State = wsAnswered;
  return true;
}

void SetHttpConnector(THttpConnector* connector) { gConnector = connector; }

void InstallDownloadService() { SetDownloadService(&gDownloader); }
