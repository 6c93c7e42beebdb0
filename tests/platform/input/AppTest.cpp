/*
 * Steps the program's message loop by hand and compares which messages arrived, in what order and
 * with what side effects. Tests post or send messages and set timers on recording targets, then
 * run the loop through the global Application or through a form's modal loop. Time stands on a
 * manual clock held by the fixture, so a timer comes due when a test advances the clock or an idle
 * wait moves it forward. A second fixture also gathers the errors that escape from handlers.
 * Application outlives the tests, so handlers are taken off in TearDown, and a test that ends the
 * application cancels the termination afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/App.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"

namespace {

// Records every message it receives as "msg:wParam".
class TRecorder : public TMessageTarget {
 public:
  void WndProc(TMessage& m) override {
    Log.push_back(std::to_string(m.Msg) + ":" + std::to_string(m.WParam));
    // Twice the wParam gives SendMessage a result that shows this target answered: 21 comes back
    // as 42.
    m.Result = static_cast<intptr_t>(m.WParam) * 2;
    // Called after the message is logged, so a handler that throws still leaves its entry in Log.
    if (OnMessage) OnMessage(m);
  }
  std::vector<std::string> Log;
  std::function<void(TMessage&)> OnMessage;
};

struct AppTest : ::testing::Test {
  TScopedManualClock Clock;
  int IdleCount = 0;
  void SetUp() override {
    // The toolkit's own start-up events, when this runs first, are not ours.
    while (Application->ProcessMessage()) {
    }
    Application->OnIdle = [this](bool&) { ++IdleCount; };
  }
  // The handler captures the fixture, which is destroyed next; left in place, it would be called
  // on a dead object.
  void TearDown() override { Application->OnIdle = nullptr; }
};

TEST_F(AppTest, SentMessagesRunAtOncePostedOnesInOrderAtTheNextSteps) {
  TRecorder r;
  PostMessage(r.Handle(), 2044, 1);
  PostMessage(r.Handle(), 2024, 2);
  // The sent message runs inside this call and overtakes the two posted ones, which stay queued.
  EXPECT_EQ(SendMessage(r.Handle(), 2024, 21), 42);  // the result comes back
  ASSERT_EQ(r.Log, (std::vector<std::string>{"2024:21"}));
  EXPECT_TRUE(Application->ProcessMessage());
  EXPECT_TRUE(Application->ProcessMessage());
  EXPECT_EQ(r.Log, (std::vector<std::string>{"2024:21", "2044:1", "2024:2"}));
  EXPECT_FALSE(Application->ProcessMessage());
}

TEST_F(AppTest, IdleRunsOnceEachTimeTheQueueEmpties) {
  TRecorder r;
  for (int i = 0; i < 3; ++i) PostMessage(r.Handle(), WM_USER, static_cast<uintptr_t>(i));
  for (int i = 0; i < 4; ++i) Application->HandleMessage();  // three messages, then idle
  EXPECT_EQ(r.Log.size(), 3u);
  EXPECT_EQ(IdleCount, 1);
  PostMessage(r.Handle(), WM_USER, 9);
  Application->HandleMessage();
  // One call either handles a message or goes idle, so the count rises only at the next call,
  // which finds the queue empty.
  EXPECT_EQ(IdleCount, 1);
  Application->HandleMessage();
  EXPECT_EQ(IdleCount, 2);
}

TEST_F(AppTest, MessagesToADestroyedTargetAreDropped) {
  auto* r = new TRecorder;
  const THandle h = r->Handle();
  PostMessage(h, WM_USER, 1);
  SetTimer(h, 1, 10);
  // A posted message and a running timer are both outstanding here, and neither may reach the
  // target once it is gone.
  delete r;
  EXPECT_EQ(FindMessageTarget(h), nullptr);
  EXPECT_FALSE(PostMessage(h, WM_USER, 2));
  EXPECT_EQ(SendMessage(h, WM_USER, 3), 0);
  Application->ProcessMessages();  // nothing to crash on
  // 50 ms is well past the 10 ms interval, so a timer that outlived its target would fire in the
  // next step.
  Clock.Clock.Advance(50);
  Application->ProcessMessages();
}

TEST_F(AppTest, TimersFireByIdAfterTheirIntervalAndYieldToPostedMessages) {
  TRecorder r;
  SetTimer(r.Handle(), 1, 100);
  SetTimer(r.Handle(), 2, 30);
  Application->ProcessMessages();
  EXPECT_TRUE(r.Log.empty());
  Clock.Clock.Advance(30);
  PostMessage(r.Handle(), WM_USER, 7);
  Application->ProcessMessages();
  EXPECT_EQ(r.Log, (std::vector<std::string>{"1024:7", "275:2"}));  // posted first, then WM_TIMER id 2
  r.Log.clear();
  Clock.Clock.Advance(70);  // t = 100: both are due; the more overdue (2, due at 60) goes first
  Application->ProcessMessage();
  Application->ProcessMessage();
  EXPECT_EQ(r.Log, (std::vector<std::string>{"275:2", "275:1"}));
  r.Log.clear();
  KillTimer(r.Handle(), 2);
  // Timer 1 last fired at t = 100, so its due times 200, 300 and so on up to 1100 all pass in this
  // one jump.
  Clock.Clock.Advance(1000);
  Application->ProcessMessages();
  EXPECT_EQ(r.Log, (std::vector<std::string>{"275:1"}));  // one WM_TIMER however late
  KillTimer(r.Handle(), 1);
}

TEST_F(AppTest, IdleWaitMovesAManualClockToTheNextTimer) {
  TRecorder r;
  SetTimer(r.Handle(), 5, 250);
  const uint32_t start = GetTickCount();
  Application->HandleMessage();  // nothing waiting: idle, then the wait jumps to the timer
  Application->HandleMessage();
  EXPECT_EQ(r.Log, (std::vector<std::string>{"275:5"}));
  // The unsigned difference stays right even if the tick count wraps round between the two
  // readings.
  EXPECT_EQ(GetTickCount() - start, 250u);
  KillTimer(r.Handle(), 5);
}

TEST_F(AppTest, ModalResultSetFromATimerEndsTheModalLoop) {
  TForm form(nullptr);
  TRecorder timer;
  timer.OnMessage = [&](TMessage& m) {
    // ShowModal runs its own loop, which delivers this timer; the idle wait moves the manual
    // clock, so no real half second passes.
    if (m.Msg == WM_TIMER) form.SetModalResult(mrOk);
  };
  SetTimer(timer.Handle(), 1, 500);
  bool closed = false;
  form.OnClose = [&](TForm*, TCloseAction&) { closed = true; };
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(Application->ModalLevel, 0);
  KillTimer(timer.Handle(), 1);
}

TEST_F(AppTest, CloseQueryCanRefuseAModalResult) {
  TForm form(nullptr);
  int asked = 0;
  // The first question makes asked 1 and refuses; the second makes it 2 and accepts. A refusal
  // must keep the modal loop running, or the second tick would never come.
  form.OnCloseQuery = [&](TForm*, bool& can) { can = ++asked > 1; };
  TRecorder timer;
  timer.OnMessage = [&](TMessage& m) {
    if (m.Msg == WM_TIMER) form.SetModalResult(mrYes);
  };
  SetTimer(timer.Handle(), 1, 100);
  EXPECT_EQ(form.ShowModal(), mrYes);
  EXPECT_EQ(asked, 2);  // refused once, then accepted at the next tick
  KillTimer(timer.Handle(), 1);
}

TEST_F(AppTest, ClosingTheMainFormTerminatesTheApplication) {
  TForm form(nullptr);
  // Closing this form ends Run because it is registered as the main form.
  Application->MainForm = &form;
  form.Show();
  TRecorder timer;
  timer.OnMessage = [&](TMessage& m) {
    if (m.Msg == WM_TIMER) form.Close();
  };
  SetTimer(timer.Handle(), 1, 100);
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  // The form is a local object, so the shared pointer to it is cleared before it goes out of
  // scope.
  Application->MainForm = nullptr;
  // The terminated state lives in the shared Application; left set, it would end the loops of
  // later tests early.
  Application->CancelTerminate();
}

TEST_F(AppTest, AModalLoopEndsWithCancelWhenTheApplicationTerminates) {
  TForm form(nullptr);
  TRecorder timer;
  timer.OnMessage = [&](TMessage& m) {
    if (m.Msg == WM_TIMER) Application->Terminate();
  };
  SetTimer(timer.Handle(), 1, 100);
  // Nobody sets a modal result here, so mrCancel comes from the termination alone.
  EXPECT_EQ(form.ShowModal(), mrCancel);
  Application->CancelTerminate();
}

}  // namespace

namespace {

// Errors inside the loop: each message in its own protected block.
struct LoopErrors : AppTest {
  std::vector<std::string> Errors;
  void SetUp() override {
    // The base drains the start-up events first, so an error among those is not collected in
    // Errors.
    AppTest::SetUp();
    Application->OnException = [this](const std::exception& e) { Errors.push_back(e.what()); };
  }
  void TearDown() override {
    Application->OnException = nullptr;
    AppTest::TearDown();
  }
};

TEST_F(LoopErrors, AnErrorInAMessageOrTimerIsReportedAndTheLoopGoesOn) {
  TRecorder r;
  r.OnMessage = [](TMessage& m) {
    if (m.WParam == 1) throw Exception("Broken handler");
    if (m.WParam == 2) Abort();
  };
  for (uintptr_t w : {1u, 2u, 3u}) PostMessage(r.Handle(), WM_USER, w);
  SetTimer(r.Handle(), 1, 10);
  // The timer is already due when the loop starts, yet the three posted messages go before it.
  Clock.Clock.Advance(10);
  Application->ProcessMessages();
  KillTimer(r.Handle(), 1);
  // Every message ran; the timer's WM_TIMER (wParam 1 too) failed like the
  // first message; the silent abort said nothing.
  EXPECT_EQ(r.Log, (std::vector<std::string>{"1024:1", "1024:2", "1024:3", "275:1"}));
  EXPECT_EQ(Errors, (std::vector<std::string>{"Broken handler", "Broken handler"}));
}

TEST_F(LoopErrors, IdleAndControlHandlersAreProtectedToo) {
  Application->OnIdle = [](bool&) { throw Exception("Idle failed"); };
  // The queue is empty, so this call goes idle; the error is caught there and the call returns
  // normally.
  Application->HandleMessage();
  TForm form(nullptr);
  TCustomControl box(&form);
  box.SetParent(&form);
  box.SetBounds(0, 0, 50, 50);
  box.OnClick = [](TControl*) { throw Exception("Click failed"); };
  SimulateClick(&box, 5, 5);
  // A button's click comes through a toolkit signal.
  TButton button(&form);
  button.SetParent(&form);
  button.SetBounds(60, 0, 50, 20);
  button.OnClick = [](TControl*) { throw Exception("Button failed"); };
  SimulateClick(&button, 5, 5);
  EXPECT_EQ(Errors, (std::vector<std::string>{"Idle failed", "Click failed", "Button failed"}));
}

// Without a handler the error is shown in a message box, ended by a full stop.
TEST_F(LoopErrors, WithoutAHandlerTheErrorIsShown) {
  // Takes off the handler SetUp installed, so that the error goes to the message box instead.
  Application->OnException = nullptr;
  TRecorder r;
  r.OnMessage = [](TMessage&) { throw EFOpenError("Cannot open file \"a\""); };
  PostMessage(r.Handle(), WM_USER, 0);
  Application->ProcessMessages();
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  // The exception's own text has no full stop; it is added for the box.
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, "Cannot open file \"a\".");
}

// A paint that fails shows the plain background and is reported once, after
// the paint, however often it fails again.
TEST_F(LoopErrors, AFailingPaintDrawsNothingAndIsReportedOnce) {
  TForm form(nullptr);
  TCustomControl box(&form);
  box.SetParent(&form);
  box.SetBounds(0, 0, 40, 30);
  box.SetColor(clWhite);
  // Red is drawn before the error, so a white pixel at (5, 5), inside the 20 x 20 square, shows
  // that the half-done painting was thrown away.
  box.OnPaint = [](TControl* c) {
    TCanvas& cv = static_cast<TCustomControl*>(c)->Canvas();
    cv.Brush.Color = clRed;
    cv.FillRect(Rect(0, 0, 20, 20));
    throw Exception("Paint failed");
  };
  for (int i = 0; i < 3; ++i) {
    box.Repaint();
    // In the first round the report still waits for the loop below; in later rounds the one report
    // is already there and no second one joins it.
    EXPECT_EQ(Errors.size(), i == 0 ? 0u : 1u);  // never while painting
    EXPECT_EQ(box.BackImage().Pixel(5, 5), clWhite);
    Application->ProcessMessages();
  }
  EXPECT_EQ(Errors, (std::vector<std::string>{"Paint failed"}));
}

}  // namespace
