// Downloads from the program's web host, on the main thread or on a worker
// thread.  A worker shows nothing itself: it hands its questions to the
// main thread through a shared status record whose state byte is also the
// start, pause, stop and result signal between the two threads.
//
// Every download goes over https to the web host the settings hold
// (ProgramWebHost); other schemes and hosts are refused.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <memory>
#include <string>

class THttpStream;

// States of a worker's status record.
enum : uint8_t {
  wsIdle = 0,      // the result has been taken
  wsRunning = 1,   // running
  wsPaused = 2,    // the worker waits after its current block
  wsDone = 3,      // done (the main thread sets it to stop the worker)
  wsFailed = 4,    // failed or cancelled
  wsQuestion = 5,  // a question waits in the record
  wsAnswered = 6,  // the question was answered
};

// The record a worker shares with the main thread.  The worker writes the
// question before it sets wsQuestion, the main thread the answer before it
// sets wsAnswered.  The worker also keeps its progress here; the owner's
// timer shows it (controls belong to the main thread).
struct TWorkerStatus {
  std::atomic<uint8_t> State{wsIdle};
  // Sets the state and wakes a worker waiting on it.
  void SetState(uint8_t state);
  // Moves the state from expected to desired only when it still is
  // expected (and wakes the worker); false when it was not.
  bool ChangeState(uint8_t expected, uint8_t desired);
  // Waits until the predicate holds for the state, woken by SetState or,
  // for writers that store the byte directly, within a few milliseconds.
  template <typename Pred>
  uint8_t WaitUntil(Pred pred) {
    std::unique_lock<std::mutex> lock(Lock);
    for (;;) {
      const uint8_t state = State;
      if (pred(state)) return state;
      Changed.wait_for(lock, std::chrono::milliseconds(5));
    }
  }
  std::mutex Lock;
  std::condition_variable Changed;
  uint8_t QuestionKind = 0;
  uint16_t QuestionButtons = 0;
  std::string QuestionText;
  int32_t Answer = 0;
  std::atomic<int64_t> ProgressMax{0};
  std::atomic<int64_t> ProgressPosition{0};
};
using TDownloadThreadStatus = TWorkerStatus;
using TInstallThreadStatus = TWorkerStatus;

// The program-wide download record (one download worker at a time).
TDownloadThreadStatus& DownloadThreadStatus();

// Flags of DownloadFile.
enum : uint32_t {
  dfNoQuestions = 1,          // every failure ends the download at once
  dfProgressInRecord = 4,     // progress into the status record (the owner shows it)
  dfProgressInStatusBar = 8,  // progress in the main window's status bar (main thread)
};

struct TDownloadRequest {
  std::string Scheme;  // empty or "https"
  std::string Host;
  std::string Path;  // without a leading "/"
  std::string Destination;
  uint32_t Flags = 0;
  // Bodies longer than this fail (0: no limit).
  int64_t MaxBytes = 0;
  // The status bar's text beside the progress (empty: none).
  std::string ProgressText;
};

// Fetches the file into the destination.  True when the whole body arrived
// and the destination is complete; otherwise the destination is deleted.
bool DownloadFile(const TDownloadRequest& request);
// The address a request fetches; empty when it is refused (a scheme other
// than https, a host other than the program's, a path that is not a plain
// relative path).
std::string DownloadAddress(const TDownloadRequest& request);

// Asks the user from a download: on the main thread at once, on a worker
// through the record (waits for the answer; the state is left at
// wsAnswered).  A worker whose owner stops it (wsDone or wsFailed) while
// the question waits gets idAbort.
int32_t AskFromWorker(TWorkerStatus& status, const std::string& text, uint8_t kind, uint16_t buttons);
int32_t AskFromDownloadWorker(const std::string& text, uint8_t kind, uint16_t buttons);
// The main thread's side: when a question waits, pauses the worker, asks,
// stores the answer and lets the worker go on.  True when it asked.
bool AnswerWorkerQuestion(TWorkerStatus& status);

// Opening the web addresses: the platform's HTTPS client unless a test
// puts its own in place.
class THttpConnector {
 public:
  virtual ~THttpConnector() = default;
  virtual std::unique_ptr<THttpStream> Open(const std::string& url, const std::string& agent) = 0;
};
// Null puts the platform's client back.
void SetHttpConnector(THttpConnector* connector);

// Registers DownloadFile as the program's download service.
void InstallDownloadService();
