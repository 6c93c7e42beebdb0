/*
 * Runs the real program in a forked child process and drives it from a scenario inside its own
 * message loop. The child prepares the folders and scripted answers, posts a message to a runner
 * object and starts the program; the runner waits for the start-up to end, calls the scenario with
 * a session, then ends the application. Input methods of the session send simulated keys, clicks
 * or commands and then call Idle, so that the next check sees their effect. Message boxes and file
 * dialogs take their answers from shared scripts, which must be filled before the step that opens
 * them. Failures are recorded in the child, and the test's process learns of them through the exit
 * status.
 */
#include "tests/e2e/E2eHarness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "app/kdr/ProgramParts.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/plaintext/PlainTextWriter.h"
#include "document/files/saving/SaveCommands.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/shapes/Shape.h"
#include "foundation/CommandIds.h"
#include "foundation/startup/Startup.h"
#include "platform/graphics/Graphics.h"
#include "platform/controls/FileDialog.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Menus.h"
#include "platform/input/App.h"
#include "platform/input/Keys.h"
#include "platform/system/Folders.h"
#include "platform/system/Signals.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "services/notifications/NotificationStrip.h"
#include "services/update/UpdateCheck.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/TestSupport.h"
#include "foundation/settings/Options.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/docbar/DocBar.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/MenuRefresh.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

constexpr uint32_t kRunScenario = 0x7F00;
// Tells the runner's own timer from others: WndProc compares it with the WParam of WM_TIMER.
constexpr uint32_t kRetryTimer = 1;

// Runs the scenario once the start-up is done, inside the message loop.
class TScenarioRunner : public TMessageTarget {
 public:
  // The scenario is held by reference, so it must outlive the runner; in RunInChild it is the
  // caller's argument and does.
  explicit TScenarioRunner(const TKdrScenario& scenario) : FScenario(scenario) {}
  void WndProc(TMessage& msg) override {
    if (msg.Msg != kRunScenario && !(msg.Msg == WM_TIMER && msg.WParam == kRetryTimer)) {
      TMessageTarget::WndProc(msg);
      return;
    }
    // The posted message and a late timer tick both lead here, and the scenario must run once.
    if (Ran) return;
    // The start-up ends with the main window's start-up message.
    if (StartingUp() || !GetMainForm()) {
      // Asks again 20 ms later and returns to the loop meanwhile, because the start-up needs that
      // loop to handle its own messages.
      SetTimer(Handle(), kRetryTimer, 20);
      return;
    }
    // Both steps come before the scenario: its Idle calls handle messages while this method is
    // still running, so a tick left over would enter here again and must find Ran set.
    KillTimer(Handle(), kRetryTimer);
    Ran = true;
    TKdrSession session;
    session.Idle();
    // An exception becomes a test failure instead of passing through the message loop, and the
    // program still gets ended below. A failed ASSERT in the scenario just returns from it and
    // reaches the same place.
    try {
      FScenario(session);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the scenario threw: " << e.what();
    }
    // A scenario may have ended the program itself, for instance through CloseMainWindow.
    if (Application && !Application->Terminated()) Application->Terminate();
  }
  bool Ran = false;

 private:
  const TKdrScenario& FScenario;
};

// Runs as a signal handler, at whatever point the program hangs, so it keeps to write and _exit,
// which are allowed there. Status 4 is not zero, so RunKdr reports the run as failed.
void OnWatchdog(int) {
  static const char kText[] = "e2e: the scenario did not end in time\n";
  (void)!write(2, kText, sizeof kText - 1);
  _exit(4);
}

// The child's whole life; its result becomes the exit status of the process, 0 for a run without
// failures. The environment and the folders are set before the application object is made, because
// Qt picks its platform when that object is created.
int RunInChild(const TTempFolders& tmp, const TKdrRunOptions& options, const TKdrScenario& scenario) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  UseFoldersAsEnvironment(tmp);
  signal(SIGALRM, OnWatchdog);
  // The alarm runs on outside the message loop, so it also ends a scenario that blocks without
  // handling messages.
  alarm(static_cast<unsigned>(options.TimeoutSeconds));

  // The program's entry point: the application object with the ending on
  // termination signals, as the start-up makes them, the program's parts,
  // then the start-up itself.
  const std::string exe = options.Program.empty() ? BuildDir() + "/app/kdr" : options.Program;
  if (!options.Program.empty()) SetProgramPathOverride(options.Program);
  // A writable copy, since argv takes a char pointer. It stands before app, as do argv and argc,
  // and is therefore destroyed after it.
  std::string argv0 = exe;
  char* argv[] = {argv0.data(), nullptr};
  int argc = 1;
  TApp app(argc, argv);
  EndLoopOnTerminationSignals();
  TMessageBoxScript& boxes = TMessageBoxScript::Instance();
  // The answers for boxes shown during the start-up are queued before anything can open one.
  // Answer later adds to this same script.
  boxes.Begin({options.StartupAnswers.begin(), options.StartupAnswers.end()});
  RegisterProgramParts();
  if (!options.OfferPersonalization) SetQuickPersonalization(nullptr);
  // No automatic update check (and no notification it would post) unless
  // a scenario starts one.
  AutoUpdateCheckStep() = 2;
  TScenarioRunner runner(scenario);
  // Posted before the loop exists: the message waits in the queue until RunProgram handles
  // messages.
  PostMessage(runner.Handle(), kRunScenario);
  std::vector<std::string> arguments{exe};
  arguments.insert(arguments.end(), options.Args.begin(), options.Args.end());
  int code = 0;
  try {
    code = RunProgram(arguments);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "the program threw: " << e.what();
  }
  // With ScenarioRuns off, a program that ends before the scenario's turn is accepted.
  if (options.ScenarioRuns) {
    EXPECT_TRUE(runner.Ran) << "the program ended before the scenario ran";
  }
  EXPECT_EQ(code, 0) << "the program's exit status";
  // A box nobody planned for fails the run even when the scenario's own checks passed; the texts
  // printed below show which it was.
  EXPECT_EQ(boxes.Unexpected(), 0) << "message boxes without a scripted answer";
  if (boxes.Unexpected())
    for (const TShownMessage& m : boxes.Shown()) std::printf("  shown: [%s] %s\n", m.Caption.c_str(), m.Text.c_str());
  // RunKdr leaves the child with _exit, which does not write out buffered output, so the failure
  // messages would be lost without this.
  std::fflush(stdout);
  std::fflush(stderr);
  return ::testing::Test::HasFailure() ? 1 : 0;
}

// Returns hidden and disabled items as well; MenuEnabled and ClickMenu check Visible and Enabled
// themselves. A null root gives null.
TMenuItem* FindVisible(TMenuItem* root, int32_t id) {
  TMenuItem* item = root ? FindMenuItemByCommand(root, id) : nullptr;
  return item;
}

}  // namespace

bool RunKdr(const TTempFolders& tmp, const TKdrRunOptions& options, const TKdrScenario& scenario) {
  // Text still buffered at the fork would be copied into the child and printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "cannot start the program's process";
    return false;
  }
  // With _exit the child neither returns into the test nor runs the exit handlers and destructors
  // of objects it shares by copy with the parent, such as tmp.
  if (pid == 0) _exit(RunInChild(tmp, options, scenario));
  int status = 0;
  // The parent waits 30 seconds longer than the child's alarm, so that the child's own watchdog
  // speaks first. With a timeout of 60 the alarm comes after 60 seconds and the kill after 90.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(options.TimeoutSeconds + 30);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      // Collects the killed child, which would otherwise remain as a zombie.
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the program's process did not end";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A crash leaves no exit status, so it gets a failure of its own in the parent.
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << "the program's process ended by signal " << WTERMSIG(status);
    return false;
  }
  // Failures inside the child are not counted by the parent's test, so a caller must check this
  // result, as with EXPECT_TRUE(RunKdr(...)).
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunKdr(const TTempFolders& tmp, std::vector<std::string> args, const TKdrScenario& scenario) {
  TKdrRunOptions options;
  options.Args = std::move(args);
  return RunKdr(tmp, options, scenario);
}

// Paragraphs go in unescaped: a caller may pass RTF codes such as {\b bold} and must escape
// literal braces and backslashes. The break stands between paragraphs, not after the last: "One."
// and "Two." give "One.\par", a newline and "Two.".
std::string MakeRtf(const std::vector<std::string>& paragraphs) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24 ";
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i) rtf += "\\par\n";
    rtf += paragraphs[i];
  }
  return rtf + "}";
}

// With words empty the test data's word list is copied; otherwise words is the complete content of
// the .dic file, in that file's format. The .aff file comes from the test data in both cases.
void InstallEnglishDictionary(const TTempFolders& tmp, const std::string& words) {
  const std::string folder = tmp.Path("common/hunspell/");
  std::filesystem::create_directories(folder);
  const std::string tests = SourceDir() + "/tests/data/spelling/en_US";
  WriteFileBytes(folder + "en_US.aff", ReadFileBytes(tests + ".aff"));
  WriteFileBytes(folder + "en_US.dic", words.empty() ? ReadFileBytes(tests + ".dic") : words);
}

// ---------------------------------------------------------------- the session

TMainForm& TKdrSession::Main() {
  // The exception spares callers a null check; TScenarioRunner turns it into a test failure.
  TMainForm* form = GetMainForm();
  if (!form) throw std::runtime_error("the main window does not exist");
  return *form;
}

TDoc* TKdrSession::ActiveDoc() { return GetActiveDoc(); }

TDocForm* TKdrSession::ActiveWindow() { return GetActiveDocForm(); }

std::vector<TDoc*> TKdrSession::OpenDocs() { return GetDocDispatcher().OpenDocuments(); }

// Sends a key press per character to the window with the focus and lets the program settle after
// it. A carriage return and a line feed both press Return, so "\r\n" makes two presses.
void TKdrSession::Type(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    bool sent = false;
    // A character beyond U+FFFF takes two UTF-16 units and must arrive as one input: U+1F600 is
    // sent as D83D DE00 together, and the extra step of i skips the second unit.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      sent = SimulateSystemKey(0, 0, text.substr(i, 2));
      ++i;
    } else if (c == u'\n' || c == u'\r') {
      sent = SimulateSystemKey(VK_RETURN, 0, u"\r");
    } else if (c == u'\t') {
      sent = SimulateSystemKey(VK_TAB, 0, u"\t");
    } else if (c == u' ') {
      sent = SimulateSystemKey(VK_SPACE, 0, u" ");
    } else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
      // Key codes of letters are those of the capitals: "c" is sent as key 0x43 with the text "c",
      // while a digit is its own key code.
      sent = SimulateSystemKey(static_cast<uint16_t>(c >= u'a' ? c - u'a' + u'A' : c), 0, std::u16string_view(&c, 1));
    } else if (c >= u'A' && c <= u'Z') {
      sent = SimulateSystemKey(static_cast<uint16_t>(c), ssShift, std::u16string_view(&c, 1));
    } else {
      // Other characters carry text without a key code, as their key depends on the keyboard
      // layout.
      sent = SimulateSystemKey(0, 0, std::u16string_view(&text[i], 1));
    }
    EXPECT_TRUE(sent) << "no window has the keyboard focus";
    Idle();
  }
}

void TKdrSession::Type(std::string_view utf8) { Type(Utf8ToUtf16(std::string(utf8))); }

// Sends no text along, which suits arrows and shortcuts; use Type for characters.
void TKdrSession::Key(uint16_t vk, TShiftState shift) {
  EXPECT_TRUE(SimulateSystemKey(vk, shift, u"")) << "no window has the keyboard focus";
  Idle();
}

void TKdrSession::ClickDocument(int32_t x, int32_t y, TShiftState shift) {
  TDocForm* form = ActiveWindow();
  if (!form) {
    ADD_FAILURE() << "no document window to click in";
    return;
  }
  SimulateClick(form, x, y, shift);
  Idle();
}

void TKdrSession::DoubleClickDocument(int32_t x, int32_t y) {
  TDocForm* form = ActiveWindow();
  if (!form) {
    ADD_FAILURE() << "no document window to click in";
    return;
  }
  SimulateDblClick(form, x, y);
  Idle();
}

// Goes straight to the command without asking whether a menu offers it; ClickMenu makes that
// check.
void TKdrSession::Command(int32_t id) {
  ExecuteCommand(static_cast<TCommandId>(id));
  Idle();
}

TMenuItem* TKdrSession::MenuItem(int32_t id) {
  TMainMenu* menu = MainWindowMenus().Main;
  if (!menu) return nullptr;
  // Item states are set by the refresh, so it comes before the lookup. The item returned may still
  // be hidden or disabled.
  RefreshMenu(*menu);
  return FindVisible(menu->Items(), id);
}

bool TKdrSession::MenuEnabled(int32_t id) {
  TMenuItem* item = MenuItem(id);
  return item && item->Visible() && item->Enabled();
}

bool TKdrSession::ClickMenu(int32_t id) {
  // As a user does: the menus that lead to the item open one after the
  // other, each refreshed as it opens; a hidden or greyed one stops there.
  TMainMenu* menu = MainWindowMenus().Main;
  if (!menu) return false;
  menu->DoPopup(menu->Items());
  // Each round opens one level more. For an item in a submenu of File the parents are File and the
  // submenu: round 0 opens File, round 1 the submenu, round 2 clicks. The item is looked up again
  // each time, so no pointer from before a refresh is used.
  for (size_t depth = 0;; ++depth) {
    TMenuItem* item = FindVisible(menu->Items(), id);
    if (!item) return false;
    std::vector<TMenuItem*> parents;
    // Built from the item upwards with each parent put in front, so the outermost menu comes
    // first; the root is left out because it was opened before the loop.
    for (TMenuItem* p = item->Parent(); p && p != menu->Items(); p = p->Parent()) parents.insert(parents.begin(), p);
    if (depth == parents.size()) {
      if (!item->Visible() || !item->Enabled()) return false;
      item->Click();
      Idle();
      return true;
    }
    TMenuItem* opener = parents[depth];
    if (!opener->Visible() || !opener->Enabled()) return false;
    // The refresh runs as the submenu opens; no message is handled before
    // the click, which a scripted dialog waits for.
    menu->DoPopup(opener);
  }
}

// Alternates between handling messages and idle work until the idle handler leaves done true. The
// 50 rounds keep idle work that always asks for more from hanging the scenario; after them it
// returns with work possibly left.
void TKdrSession::Idle() {
  if (!Application) return;
  for (int round = 0; round < 50; ++round) {
    Application->ProcessMessages();
    if (Application->Terminated()) return;
    bool done = true;
    if (Application->OnIdle) Application->OnIdle(done);
    if (done) {
      // Handles what the last idle work posted.
      Application->ProcessMessages();
      return;
    }
  }
}

// Keeps messages and timers going while time passes, which a plain sleep would not, and stops
// early once the program is ending.
void TKdrSession::Wait(int32_t ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until && !Ending()) {
    Idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool TKdrSession::WaitFor(const std::function<bool()>& condition, int32_t timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    // The condition is asked once more at the deadline, so a change made by the last Idle still
    // counts. A timeout of 0 checks without handling messages.
    if (std::chrono::steady_clock::now() >= until || Ending()) return condition();
    Idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string TKdrSession::StatusField(int kind) {
  // Brings the user interface up to date first, so the field does not show the state before the
  // last step.
  UpdateUiNow();
  TStatusBar* bar = Main().StatusBar();
  return bar ? bar->Field(kind).Text : std::string();
}

std::string TKdrSession::DocText(TDoc& doc) {
  std::string out;
  // Lines end in the document's own line break style, so expected texts need "\r\n" for a document
  // that uses it.
  EXPECT_EQ(WritePlainText(doc, nullptr, teUtf8, DocFiles(doc).LineBreakStyle, out), 0);
  return out;
}

namespace {

// A file read through the open pipeline, read-only; false (and a failure)
// when it cannot be read.
bool ReadBack(const std::string& path, TDoc& doc) {
  // The scope object lives until the return and so covers LoadDocument.
  TDocDispFlagsScope flags(ddfOpenReadOnly);
  TDocFiles& files = DocFiles(doc);
  files.WholeDocument = true;
  // A question asked here would have no scripted answer and would fail the run.
  files.NoSharingQuestion = true;
  files.NoFormatQuestion = true;
  TDocOpeningOptions options;
  options.FileName = path;
  if (files.LoadDocument(options)) return true;
  ADD_FAILURE() << "cannot read " << path;
  return false;
}

}  // namespace

// Reads the file into a separate document, so it shows what reached the disk, not what an open
// window holds. A failed read gives an empty string along with a recorded failure.
std::string TKdrSession::ReadDocumentText(const std::string& path) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  return ReadBack(path, doc) ? DocText(doc) : std::string();
}

// The dump of a document with its redundant format codes left out, as the
// layout leaves every paragraph: a reader may give the same formats through
// other codes.
static std::string NormalizedDump(TDoc& doc) {
  // This works on the document passed in, so dumping an open document also normalizes its
  // paragraphs.
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) DocCore(doc).GetPar(i)->Normalize();
  const std::string dump = DumpDocument(doc);
  // Handles of fields and lists are numbered in their order of first use
  // (each document numbers its own), and the codes that stand together are
  // sorted (their order does not matter).
  std::map<std::string, int> numbers;
  // Numbers are given per kind in order of first use: handles 17, 4, 17 become 1, 2, 1. A new
  // entry stands at 0 while the others are counted, so it does not count itself.
  auto renumber = [&](const std::string& kind, const std::string& handle) {
    auto [it, added] = numbers.try_emplace(kind + handle, 0);
    if (added) {
      int count = 0;
      for (const auto& [key, n] : numbers)
        if (key.compare(0, kind.size(), kind) == 0 && n > 0) ++count;
      it->second = count + 1;
    }
    return std::to_string(it->second);
  };
  std::string out, codes;
  std::vector<std::string> run;
  // Writes out the codes gathered so far in sorted order. It runs before plain text or a mark is
  // added, so codes do not move across these: "{b}{a}x" becomes "{a}{b}x".
  auto flush = [&] {
    std::sort(run.begin(), run.end());
    for (const std::string& code : run) out += code;
    run.clear();
  };
  for (size_t i = 0; i < dump.size();) {
    if (dump[i] != '{') {
      flush();
      out += dump[i++];
      continue;
    }
    const size_t end = dump.find('}', i);
    // A brace that is not closed is taken over as text with the rest of the dump.
    if (end == std::string::npos) {
      flush();
      out += dump.substr(i);
      break;
    }
    std::string code = dump.substr(i, end + 1 - i);
    i = end + 1;
    // The handle is what stands between # and the closing brace: in "{<#17}" it is "17".
    const size_t hash = code.find('#');
    if (hash != std::string::npos)
      code = code.substr(0, hash + 1) + renumber("#", code.substr(hash + 1, code.size() - hash - 2)) + "}";
    // Field marks keep their place; only format codes are sorted.
    if (code.size() > 1 && (code[1] == '<' || code[1] == '>' || code == "{par}" || code == "{cell}" ||
                            code == "{row}" || code == "{tab}")) {
      flush();
      out += code;
    } else {
      run.push_back(code);
    }
  }
  // Codes at the very end have no text after them that would write them out.
  flush();
  // List handles in paragraph formats.
  std::string result;
  for (size_t i = 0; i < out.size();) {
    const size_t at = out.find("list=", i);
    if (at == std::string::npos) {
      result += out.substr(i);
      break;
    }
    size_t digits = at + 5;
    while (digits < out.size() && std::isdigit(static_cast<unsigned char>(out[digits]))) ++digits;
    // Copies the text up to and including "list=" (5 characters), then the new number in place of
    // the old digits.
    result += out.substr(i, at + 5 - i) + renumber("list=", out.substr(at + 5, digits - at - 5));
    i = digits;
  }
  return result;
}

std::string TKdrSession::DocDump(TDoc& doc) { return NormalizedDump(doc); }

// Uses the same normalizing as DocDump, so the dump of an open document can be compared with that
// of its saved file.
std::string TKdrSession::ReadDocumentDump(const std::string& path) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  return ReadBack(path, doc) ? NormalizedDump(doc) : std::string();
}

void TKdrSession::Answer(std::vector<int32_t> answers) {
  for (int32_t a : answers) TMessageBoxScript::Instance().Push(a);
}

const std::vector<TShownMessage>& TKdrSession::Shown() { return TMessageBoxScript::Instance().Shown(); }

// False means that the program is still running after the close request.
bool TKdrSession::CloseMainWindow() {
  Main().Close();
  Idle();
  return Ending();
}

// A missing application counts as ended, so Wait and WaitFor do not go on without one.
bool TKdrSession::Ending() { return !Application || Application->Terminated(); }

std::string HeaderFooterText(TDoc& doc, TField* container) {
  // The dash tells a missing header or footer from one that exists but is empty.
  if (!container) return "-";
  TTextRange range;
  DocFields(doc).GetFieldRange(container, range);
  std::u16string text;
  DocText(doc).GetRangeText(range, 0, text);
  std::string out = Utf16ToUtf8(text);
  while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
  return out;
}

std::string SaveAndRead(TKdrSession& kdr, TDoc& doc) {
  EXPECT_EQ(DocFiles(doc).Save(), scSaved);
  kdr.Idle();
  std::string bytes = ReadFileBytes(DocFiles(doc).FilePath);
  // The info group, where RTF keeps data such as title and times, is cut out so that the result
  // does not depend on it.
  const size_t info = bytes.find("{\\info");
  if (info == std::string::npos) return bytes;
  size_t end = info;
  for (int depth = 0; end < bytes.size(); ++end) {
    // A backslash takes the next character with it, so escaped braces do not change the depth. In
    // "{\info{\title a\}b}}" the depth goes 1, 2, 1, 0, and the last brace ends the group.
    if (bytes[end] == '\\') {
      ++end;
    } else if (bytes[end] == '{') {
      ++depth;
    } else if (bytes[end] == '}' && --depth == 0) {
      break;
    }
  }
  return bytes.erase(info, end + 1 - info);
}

bool ClickBoardSelector(TKdrSession& kdr, int32_t pane) {
  kdr.Idle();
  // Opens the board through the menu if it is not shown, and gives up if the menu does not offer
  // it.
  if (!ViewOptions.ControlBoard[0] && !kdr.ClickMenu(cmdControlBoard)) return false;
  kdr.Idle();
  TControlBoard* board = GetControlBoard();
  if (!board) return false;
  bool clicked = false;
  for (const TControlBoard::TSelector& sel : board->Selectors())
    if (sel.Pane == pane) {
      // Presses at the middle of the selector, in the board's own coordinates. Without a selector
      // for the pane the result is false.
      const int32_t x = (sel.Bounds.Left + sel.Bounds.Right) / 2, y = (sel.Bounds.Top + sel.Bounds.Bottom) / 2;
      board->MouseDown(TMouseButton::mbLeft, 0, x, y);
      board->MouseUp(TMouseButton::mbLeft, 0, x, y);
      clicked = true;
    }
  kdr.Idle();
  return clicked;
}

void AnswerFileDialogWith(const std::string& path) {
  TFileDialogScript& script = TFileDialogScript::Instance();
  // A script already running is kept, so answers pushed earlier stay in place.
  if (!script.Active()) script.Begin();
  // The path is copied into the function, which runs when the dialog opens, perhaps after the
  // caller's string is gone. It must contain a slash: "/tmp/a/x.rtf" gives the folder "/tmp/a" and
  // the name "x.rtf".
  script.Push([path](TRunningFileDialog& d) {
    const size_t slash = path.rfind('/');
    d.SetFolder(path.substr(0, slash));
    d.SetFileNameText(path.substr(slash + 1));
    d.Accept();
  });
}

// Right and Bottom are exclusive. The mask drops the top byte, so 0xFF102030 and 0x00102030 count
// as equal.
int32_t ChangedPixels(const TBitmap& before, const TBitmap& after, const TRect& r) {
  int32_t changed = 0;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x)
      if ((before.Pixel(x, y) & 0xFFFFFF) != (after.Pixel(x, y) & 0xFFFFFF)) ++changed;
  return changed;
}

TNotificationForm* OpenNotificationStrip(TKdrSession& kdr) {
  // The status bar must exist, as it is used without a check.
  TStatusBar& bar = *kdr.Main().StatusBar();
  kdr.Idle();
  bar.ClickField(sbNotifications);
  kdr.Idle();
  return NotificationStripWindow();
}

// Opens the tab's menu with a right click and chooses the command there. False covers a missing
// tab, a menu that did not open and an item that is absent or disabled, so tests can also use it
// to show that a command is not offered.
bool ChooseFromTabMenu(TKdrSession& kdr, TDoc* doc, int32_t command) {
  TDocBarButton* tab = GetDocBar() ? GetDocBar()->FindDocButton(doc) : nullptr;
  if (!tab) return false;
  SimulateMouseDown(tab, TMouseButton::mbRight, 5, 5);
  SimulateMouseUp(tab, TMouseButton::mbRight, 5, 5);
  kdr.Idle();
  TPopupMenu* menu = MainWindowMenus().DocumentBar;
  if (!menu || !menu->IsOpen()) return false;
  RefreshMenu(*menu);
  TMenuItem* item = FindMenuItemByCommand(*menu, command);
  const bool usable = item && item->Enabled();
  if (usable) SimulateMenuChoice(item);
  // Closed whether or not something was chosen, so that the next call does not start with this
  // menu open.
  menu->CloseUp();
  kdr.Idle();
  return usable;
}

TRect ShapeClientRect(TDoc& doc, TDocForm& form, TShape& shape) {
  for (int32_t i = 0; i < GetPageCount(doc); ++i) {
    TPage* page = GetPage(doc, i);
    // Looks for the page that holds the shape; if none does, a default rectangle is returned at
    // the end.
    if (!page || !page->Shapes || page->Shapes->IndexOf(&shape) < 0) continue;
    const TRect r = shape.GetPixelRect();
    // The shape's rectangle is relative to its page, so the page's position is added first: a page
    // at 20, 30 and a shape at 5, 10 give the document point 25, 40. Converting both corners
    // carries the window's mapping into the size too.
    const TPoint tl = form.DocToClient(TPoint{page->Pixels.Left + r.Left, page->Pixels.Top + r.Top});
    const TPoint br = form.DocToClient(TPoint{page->Pixels.Left + r.Right, page->Pixels.Top + r.Bottom});
    return TRect{tl.X, tl.Y, br.X, br.Y};
  }
  return TRect{};
}

TControl* BandButtonOf(int bar, int32_t id) {
  TCommandBarBand* band = CommandBarBand();
  // The shown bars are a bit mask indexed by bar number: bar 7 is bit 128. A button on a bar that
  // is not shown cannot be clicked, so it gives null.
  if (!band || !band->Bar(bar) || !(band->ShownBars() & (1u << bar))) return nullptr;
  for (TControl* c : band->Bar(bar)->CommandControls())
    if (c->Tag == id && c->Visible()) return c;
  return nullptr;
}
