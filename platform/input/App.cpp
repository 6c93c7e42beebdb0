/*
 * Runs posted messages, timers and idle work on top of Qt's event dispatcher. Targets enter
 * themselves in a shared registry under a handle, and messages and timers name that handle instead
 * of a pointer, so one meant for a destroyed target finds nobody. Run repeats HandleMessage until
 * Terminate; a step frees released forms, then serves one stored error, one posted message,
 * pending Qt events or one due timer, tried in that order. When nothing waits, the idle handler
 * runs and WaitMessage sleeps until new work or the next timer. The registry lock is released
 * before a WndProc is called.
 */
#include "platform/input/App.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Forms.h"
#include "platform/system/SystemInfo.h"

TApp* Application = nullptr;

namespace {

struct TPosted {
  THandle Target;
  TMessage Msg;
};

struct TTimerEntry {
  THandle Target;
  uint32_t Id;
  uint32_t Interval;
  // Tick count of the next firing; it wraps around, so compare it through TicksUntil.
  uint32_t Due;
};

// Registry of live targets and the posted-message queue.  Posting may come
// from worker threads, so both sit behind one mutex.
struct TRegistry {
  // Not recursive, so it must be free before a handler runs: posting, setting timers and creating
  // targets take it too.
  std::mutex Lock;
  std::unordered_map<THandle, TMessageTarget*> Targets;
  // Handle 0 is not given out: the count goes back to 0x10000 when it wraps, and ProcessMessage
  // uses 0 for "no timer due".
  THandle Next = 0x10000;
  std::deque<TPosted> Queue;
  std::vector<TTimerEntry> Timers;  // main thread only
};

// Built on first use, so a target made during static initialization already finds it.
TRegistry& Registry() {
  static TRegistry r;
  return r;
}

// Signed distance from a to b on the wrapping millisecond clock.
int32_t TicksUntil(uint32_t now, uint32_t due) { return static_cast<int32_t>(due - now); }

}  // namespace

struct TAppImpl {
  std::unique_ptr<QApplication> Qt;
  // Its timeout is connected to nothing; it just ends the dispatcher's wait in WaitMessage.
  QTimer Waker;
  std::vector<TForm*> Released;
  std::deque<std::exception_ptr> Errors;
};

TMessageTarget::TMessageTarget() {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  // After a wrap a long-lived target may still hold a number, so taken handles are skipped.
  do {
    FHandle = r.Next++;
    if (r.Next == 0) r.Next = 0x10000;
  } while (r.Targets.count(FHandle));
  r.Targets[FHandle] = this;
}

TMessageTarget::~TMessageTarget() {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  r.Targets.erase(FHandle);
  // A timer left behind would keep coming due and make ProcessMessage report work for nobody.
  // Posted messages may stay: their lookup fails later.
  std::erase_if(r.Timers, [&](const TTimerEntry& t) { return t.Target == FHandle; });
}

void TMessageTarget::WndProc(TMessage& msg) { msg.Result = 0; }

// The lock covers the lookup and does not keep the target alive after the return.
TMessageTarget* FindMessageTarget(THandle handle) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  auto it = r.Targets.find(handle);
  return it == r.Targets.end() ? nullptr : it->second;
}

bool PostMessage(THandle target, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  auto& r = Registry();
  {
    std::lock_guard<std::mutex> g(r.Lock);
    if (!r.Targets.count(target)) return false;
    r.Queue.push_back({target, TMessage{msg, wParam, lParam, 0}});
  }
  // The main thread looks at the queue before it waits; only another thread
  // has to wake it.
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() != app->thread())
    if (auto* d = QAbstractEventDispatcher::instance(app->thread())) d->wakeUp();
  return true;
}

intptr_t SendMessage(THandle target, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  TMessageTarget* t = FindMessageTarget(target);
  if (!t) return 0;
  TMessage m{msg, wParam, lParam, 0};
  t->WndProc(m);
  return m.Result;
}

bool SetTimer(THandle target, uint32_t id, uint32_t intervalMs) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  if (!r.Targets.count(target)) return false;
  // With an interval of 0 the timer would be due again at the very tick it fired, and
  // ProcessMessages could spin on it.
  if (intervalMs == 0) intervalMs = 1;
  const uint32_t due = GetTickCount() + intervalMs;
  for (auto& t : r.Timers) {
    if (t.Target == target && t.Id == id) {
      t.Interval = intervalMs;
      t.Due = due;
      return true;
    }
  }
  r.Timers.push_back({target, id, intervalMs, due});
  return true;
}

bool KillTimer(THandle target, uint32_t id) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  const auto n = std::erase_if(r.Timers, [&](const TTimerEntry& t) { return t.Target == target && t.Id == id; });
  return n > 0;
}

bool IsTimerSet(THandle target, uint32_t id) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  return std::any_of(r.Timers.begin(), r.Timers.end(),
                     [&](const TTimerEntry& t) { return t.Target == target && t.Id == id; });
}

TApp::TApp(int& argc, char** argv) : FImpl(std::make_unique<TAppImpl>()) {
  // The program scales its interface itself; keep the toolkit's own scaling
  // out of the way.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // The plain event dispatcher tells exactly whether it handled anything,
  // which the idle handler depends on.
  qputenv("QT_NO_GLIB", "1");
  // These settings come before the QApplication is made, because it reads them as it starts.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  FImpl->Qt = std::make_unique<QApplication>(argc, argv);
  FImpl->Qt->setQuitOnLastWindowClosed(false);
  FImpl->Waker.setSingleShot(true);
  Application = this;
}

TApp::~TApp() {
  FImpl->Errors.clear();
  // Forms go while the QApplication still exists, since widgets must not outlive it. The queue is
  // emptied afterwards, along with anything their destructors posted.
  for (TForm* f : FImpl->Released) delete f;
  FImpl->Released.clear();
  auto& r = Registry();
  {
    std::lock_guard<std::mutex> g(r.Lock);
    r.Queue.clear();
    r.Timers.clear();
  }
  FImpl->Waker.stop();
  FImpl->Qt.reset();
  if (Application == this) Application = nullptr;
}

void TApp::Run() {
  while (!FTerminated) HandleMessage();
}

void TApp::HandleMessage() {
  try {
    if (!ProcessMessage()) Idle();
  } catch (...) {
    HandleException();
  }
}

void TApp::HandleException() { HandleException(std::current_exception()); }

void TApp::HandleException(std::exception_ptr error) {
  if (!error) return;
  try {
    // The inner block sorts the error by its type; the outer one catches what OnException itself
    // throws.
    try {
      std::rethrow_exception(error);
    } catch (const EAbort&) {
      // The silent abort ends what it interrupted and says nothing.
    } catch (const std::exception& e) {
      if (OnException)
        OnException(e);
      else
        ShowException(e);
    } catch (...) {
      const Exception unknown("Unknown error");
      if (OnException)
        OnException(unknown);
      else
        ShowException(unknown);
    }
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    // The handler itself failed: show that error plainly.
    ShowException(e);
  } catch (...) {
  }
}

void TApp::ShowException(const std::exception& error) {
  std::string text = error.what();
  // "Disk full" is shown as "Disk full."; an empty text stays empty.
  if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?') text += '.';
  ShowPlainMessageBox(text);
}

void TApp::QueueException(std::exception_ptr error) {
  if (error) FImpl->Errors.push_back(std::move(error));
}

bool TApp::ProcessMessage() {
  if (!FImpl->Released.empty()) {
    std::vector<TForm*> forms;
    // Swapped out first: a destructor that releases another form adds to the fresh list, not to
    // the one being walked.
    forms.swap(FImpl->Released);
    for (TForm* f : forms) delete f;
  }
  if (!FImpl->Errors.empty()) {
    std::exception_ptr error = FImpl->Errors.front();
    // Removed before it is handled, so a loop running inside the message box does not meet the
    // same error again.
    FImpl->Errors.pop_front();
    HandleException(error);
    return true;
  }
  auto& r = Registry();
  // 1. Posted messages, oldest first.
  TPosted p{};
  bool have = false;
  {
    std::lock_guard<std::mutex> g(r.Lock);
    if (!r.Queue.empty()) {
      p = r.Queue.front();
      r.Queue.pop_front();
      have = true;
    }
  }
  if (have) {
    try {
      if (TMessageTarget* t = FindMessageTarget(p.Target)) t->WndProc(p.Msg);
    } catch (...) {
      HandleException();
    }
    return true;
  }
  // 2. Input, painting and the toolkit's own events.
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
    if (d->processEvents(QEventLoop::AllEvents)) return true;
  }
  // 3. The most overdue timer.
  const uint32_t now = GetTickCount();
  THandle target = 0;
  uint32_t id = 0;
  {
    std::lock_guard<std::mutex> g(r.Lock);
    TTimerEntry* best = nullptr;
    for (auto& t : r.Timers) {
      // Due when the distance is 0 or less. At tick 1000, timers due at 990 and 970 both qualify
      // and 970 wins, as its distance from 990 is -20.
      if (TicksUntil(now, t.Due) <= 0 && (!best || TicksUntil(best->Due, t.Due) < 0)) best = &t;
    }
    if (best) {
      // Counted from now, so missed firings merge: a 100 ms timer due at 1000 but served at 1350
      // fires once and is next due at 1450. Set before the handler runs, which may restart or kill
      // the timer.
      best->Due = now + best->Interval;
      target = best->Target;
      id = best->Id;
    }
  }
  if (target) {
    try {
      SendMessage(target, WM_TIMER, id, 0);
    } catch (...) {
      HandleException();
    }
    return true;
  }
  return false;
}

void TApp::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

void TApp::Idle() {
  bool done = true;
  if (OnIdle) OnIdle(done);
  if (done && !FTerminated) WaitMessage();
}

void TApp::WaitMessage() {
  auto& r = Registry();
  int32_t wait = -1;
  {
    std::lock_guard<std::mutex> g(r.Lock);
    // The idle handler may just have posted, released or queued something; sleeping now would
    // delay it.
    if (!r.Queue.empty() || !FImpl->Released.empty() || !FImpl->Errors.empty()) return;
    const uint32_t now = GetTickCount();
    for (auto& t : r.Timers) {
      // An overdue timer counts as 0, which keeps -1 free to mean that no timer is set.
      const int32_t d = std::max<int32_t>(0, TicksUntil(now, t.Due));
      if (wait < 0 || d < wait) wait = d;
    }
  }
  QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
  if (CurrentClock().IsManual()) {
    // Time moves only when told: jump to the next timer instead of waiting.
    if (d && d->processEvents(QEventLoop::AllEvents)) return;
    if (wait > 0) SleepMs(static_cast<uint32_t>(wait));
    return;
  }
  if (wait == 0) return;
  if (wait > 0) FImpl->Waker.start(wait);
  if (d) d->processEvents(QEventLoop::WaitForMoreEvents);
  FImpl->Waker.stop();
}

void TApp::Terminate() {
  FTerminated = true;
  // Ends a wait in progress so that Run gets to see the flag.
  if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

void TApp::ReleaseForm(TForm* form) {
  // A form released twice is listed once; otherwise it would be deleted twice.
  if (std::find(FImpl->Released.begin(), FImpl->Released.end(), form) == FImpl->Released.end())
    FImpl->Released.push_back(form);
}
