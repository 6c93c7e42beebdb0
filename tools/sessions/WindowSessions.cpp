// window_sessions: seeded sessions of random user input in the real main
// window.  Each session starts the program (its own start-up, parts, menus
// and settings, in folders of its own) with a copy of the document, and
// sends what a user does through the windowing system's input path:
// typing, Enter, Backspace, Delete, Tab, the arrows and the other movement
// keys with and without Shift and Ctrl, Ctrl+A, the clipboard keys, Ctrl+Z
// and Ctrl+Y, Ctrl+B/I/U, clicks in the document area, and commands of the
// table, paragraph and list menus through the command manager.  A dialog a
// step opens is answered with Enter or Escape (and cancelled when neither
// closes it).  After every step (or every --check-every) the model passes
// its check, and every operation's own check is on; at the end every edit
// is undone through the Undo command, which must give back the document as
// it was opened, and redone, which must give back the edited one (the
// model compared whole, as the editing sessions compare it).
//   window_sessions FILE... [--seeds FIRST:COUNT] [--steps N]
//                   [--seconds S] [--check-every N] [--dump-from N]
//                   [--trace] [--timeout SECONDS]
// --seconds ends each session after S seconds of input (then the steps are
// unlimited unless --steps is given).  --dump-from N writes the whole model
// (as the sessions compare it) before each step from step N on, one file a
// step in the current folder (DOCUMENT.seed-S.step-N.model), so that the
// document a faulty step began with can be read and rebuilt in a test.  The lines, the crash reports and
// the exit status are those of edit_sessions (SessionChildren.h); each
// session runs in a child process of its own.  QT_QPA_PLATFORM is
// offscreen unless set (xcb with DISPLAY shows the window).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/kdr/ProgramParts.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModelCheck.h"
#include "foundation/CommandIds.h"
#include "foundation/startup/Startup.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Forms.h"
#include "platform/input/App.h"
#include "platform/input/Keys.h"
#include "platform/system/Signals.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "services/update/UpdateCheck.h"
#include "tests/support/EditSession.h"
#include "tests/support/ModelDump.h"
#include "tools/sessions/SessionChildren.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

constexpr uint32_t kStart = WM_USER + 0x510, kAnswer = WM_USER + 0x511;
constexpr uint32_t kRetryTimer = 1, kAnswerTimer = 2;

struct TWindowOptions {
  int Seconds = 0;
  int CheckEvery = 1;
  int DumpFrom = -1;
};

// The first fault an operation's own model check found, and what it was.
std::string g_operationFault;

void OnOperationFault(TDoc&, const TModelCheckReport& report, int operationCode) {
  if (!g_operationFault.empty()) return;
  std::string faults = report.Describe();
  while (!faults.empty() && faults.back() == '\n') faults.pop_back();
  g_operationFault = "after operation " + std::to_string(operationCode) + ": " + faults;
}

// A command of the menus and what it is called in the trace.
struct TMenuCommand {
  TCommandId Id;
  const char* Name;
};

// The table commands (dialogs among them: insert table, split cells,
// delete and insert cells, table to text, table properties).
const TMenuCommand kTableCommands[] = {
    {cmdInsertTable, "insert table"},
    {cmdInsertRowsAbove, "insert rows above"},
    {cmdInsertRowsBelow, "insert rows below"},
    {cmdInsertColumnsToTheLeft, "insert columns left"},
    {cmdInsertColumnsToTheRight, "insert columns right"},
    {cmdInsertCells, "insert cells"},
    {cmdDeleteCells, "delete cells"},
    {cmdMergeCells, "merge cells"},
    {cmdSplitCells, "split cells"},
    {cmdSplitTable, "split table"},
    {cmdTableToText, "table to text"},
    {cmdDistributeRowsEvenly, "distribute rows"},
    {cmdDistributeColumnsEvenly, "distribute columns"},
    {cmdSelectCell, "select cell"},
    {cmdSelectColumn, "select column"},
    {cmdSelectRow, "select row"},
    {cmdSelectTable, "select table"},
    {cmdRepeatHeaderRows, "repeat header rows"},
    {cmdTableProperties, "table properties"},
    {cmdAlignBottomRight, "cell align bottom right"},
    {cmdAlignTopLeft, "cell align top left"},
};

// Paragraph formats and lists.
const TMenuCommand kParagraphCommands[] = {
    {cmdAlignLeft, "align left"},
    {cmdAlignCenter, "align centre"},
    {cmdAlignRight, "align right"},
    {cmdJustify, "justify"},
    {cmdMoreIndent, "more indent"},
    {cmdLessIndent, "less indent"},
    {cmdFirstLineIndent, "first line indent"},
    {cmdSingleSpacing, "single spacing"},
    {cmdOneAndHalfSpacing, "1.5 spacing"},
    {cmdDoubleSpacing, "double spacing"},
    {cmdSpaceBefore, "space before"},
    {cmdSpaceAfter, "space after"},
    {cmdParFormat, "paragraph format"},
    {cmdBullets, "bullets"},
    {cmdNumbering, "numbering"},
    {cmdPromote, "promote"},
    {cmdDemote, "demote"},
    {cmdRemoveBullets, "remove bullets"},
    {cmdRemoveNumbering, "remove numbering"},
    {cmdStartList, "start new list"},
};

struct TMoveKey {
  uint16_t Vk;
  const char* Name;
};
const TMoveKey kMoveKeys[] = {{VK_LEFT, "Left"}, {VK_RIGHT, "Right"}, {VK_UP, "Up"},      {VK_DOWN, "Down"},
                              {VK_HOME, "Home"}, {VK_END, "End"},     {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}};

std::string KeyName(const char* name, TShiftState shift) {
  return std::string(shift & ssCtrl ? "Ctrl+" : "") + (shift & ssShift ? "Shift+" : "") + name;
}

class TWindowSession : public TMessageTarget {
 public:
  TWindowSession(const std::string& file, uint32_t seed, const TSessionOptions& options, const TWindowOptions& window)
      : FFile(file), FSeed(seed), FOptions(options), FWindow(window), FNumbers(SeededSessionNumbers(seed)) {}

  bool Ended = false;

  void WndProc(TMessage& msg) override {
    if (msg.Msg == kAnswer || (msg.Msg == WM_TIMER && msg.WParam == kAnswerTimer)) {
      AnswerDialog();
      return;
    }
    if (msg.Msg != kStart && !(msg.Msg == WM_TIMER && msg.WParam == kRetryTimer)) {
      TMessageTarget::WndProc(msg);
      return;
    }
    if (FStarted) return;
    if (StartingUp() || !GetMainForm()) {
      SetTimer(Handle(), kRetryTimer, 20);
      return;
    }
    KillTimer(Handle(), kRetryTimer);
    FStarted = true;
    // A dialog whose loop began before the answer's message came (a
    // command that runs the loop first) is answered by the timer.
    SetTimer(Handle(), kAnswerTimer, 250);
    Run();
    KillTimer(Handle(), kAnswerTimer);
    Ended = true;
    if (Application && !Application->Terminated()) Application->Terminate();
  }

 private:
  uint32_t Next(uint32_t n) { return n ? FNumbers(n) % n : 0; }

  // The messages waiting, and the idle handler until it has nothing left.
  void Idle() {
    for (int round = 0; round < 50 && Application && !Application->Terminated(); ++round) {
      Application->ProcessMessages();
      bool done = true;
      if (Application->OnIdle) Application->OnIdle(done);
      if (done) {
        Application->ProcessMessages();
        return;
      }
    }
  }

  // The step is about to do this.
  void Doing(int step, const std::string& what) {
    // A dialog's answers are counted per step: a form the program keeps
    // (or one made again where the last one was) is another dialog when a
    // later step opens it, not one that stayed after the answers before.
    FAnswered = nullptr;
    FTries = 0;
    FDoingStep = step;
    FDoingWhat = what;
    SessionAt(FSeed, step, what, FOptions.Trace);
  }

  void Key(uint16_t vk, TShiftState shift, std::u16string_view text = {}) {
    if (!SimulateSystemKey(vk, shift, text) && GetMainForm()) SimulateSystemKeyTo(GetMainForm(), vk, shift, text);
  }

  // One key per character as the keyboard sends it.
  void Type(const std::u16string& text) {
    for (const char16_t c : text) {
      if (c >= u'a' && c <= u'z')
        Key(static_cast<uint16_t>(c - u'a' + u'A'), 0, std::u16string_view(&c, 1));
      else if (c >= u'A' && c <= u'Z')
        Key(static_cast<uint16_t>(c), ssShift, std::u16string_view(&c, 1));
      else if (c >= u'0' && c <= u'9')
        Key(static_cast<uint16_t>(c), 0, std::u16string_view(&c, 1));
      else if (c == u' ')
        Key(VK_SPACE, 0, u" ");
      else
        Key(0, 0, std::u16string_view(&c, 1));
    }
  }

  std::u16string AnyText() {
    static const char16_t kLetters[] = u"etaoinshrdlucmfwypvbgkqjxzETAOIN0123456789     .,;:-'\"()!?\u00e9\u00fc\u20ac";
    std::u16string text;
    const uint32_t length = 1 + Next(12);
    for (uint32_t i = 0; i < length; ++i) text += kLetters[Next(sizeof kLetters / sizeof kLetters[0] - 1)];
    return text;
  }

  // The modal dialog on top answered with Enter or Escape; cancelled when
  // it stays after three answers.  Again while a dialog is open.
  void AnswerDialog() {
    if (!Application || Application->ModalLevel == 0 || FAnswering) return;
    TForm* dialog = nullptr;
    const std::vector<TForm*> forms = AllForms();
    for (auto it = forms.rbegin(); it != forms.rend() && !dialog; ++it)
      if ((*it)->IsModal() && (*it)->Visible()) dialog = *it;
    if (!dialog) return;
    FAnswering = true;
    FTries = dialog == FAnswered ? FTries + 1 : 0;
    FAnswered = dialog;
    const std::string name = dialog->ClassName();
    if (FTries >= 3) {
      SessionAt(FSeed, FDoingStep, FDoingWhat + ", " + name + " cancelled", FOptions.Trace);
      dialog->SetModalResult(mrCancel);
    } else if (Next(3) == 0) {
      SessionAt(FSeed, FDoingStep, FDoingWhat + ", Escape in " + name, FOptions.Trace);
      SimulateSystemKeyTo(dialog, VK_ESCAPE, 0, u"\x1b");
    } else {
      SessionAt(FSeed, FDoingStep, FDoingWhat + ", Enter in " + name, FOptions.Trace);
      SimulateSystemKeyTo(dialog, VK_RETURN, 0, u"\r");
    }
    FAnswering = false;
    PostMessage(Handle(), kAnswer);
  }

  // A command as the menus run it, with a dialog it opens answered.
  void RunCommand(const TMenuCommand& command) {
    Doing(FStep, command.Name);
    PostMessage(Handle(), kAnswer);
    ExecuteCommand(command.Id);
  }

  void Click(TDocForm& form) {
    const TRect area = form.ComputeDocArea(form.ClientRect());
    if (area.Right - area.Left < 2 || area.Bottom - area.Top < 2) return;
    const int32_t x = area.Left + static_cast<int32_t>(Next(static_cast<uint32_t>(area.Right - area.Left)));
    const int32_t y = area.Top + static_cast<int32_t>(Next(static_cast<uint32_t>(area.Bottom - area.Top)));
    const uint32_t kind = Next(6);
    const std::string where = " at " + std::to_string(x) + "," + std::to_string(y);
    if (kind == 0) {
      Doing(FStep, "double click" + where);
      SimulateDblClick(&form, x, y);
    } else {
      const TShiftState shift = kind == 1 ? ssShift : 0;
      Doing(FStep, std::string(shift ? "Shift+click" : "click") + where);
      SimulateClick(&form, x, y, shift);
    }
  }

  // One thing a user does.
  void Step(TDoc& doc) {
    const uint32_t kind = Next(40);
    if (kind < 8) {
      const std::u16string text = AnyText();
      Doing(FStep, "type \"" + Utf16ToUtf8(text) + "\"");
      Type(text);
    } else if (kind < 10) {
      Doing(FStep, "Enter");
      Key(VK_RETURN, 0, u"\r");
    } else if (kind < 12) {
      const TShiftState shift = Next(5) == 0 ? ssCtrl : 0;
      Doing(FStep, KeyName("Backspace", shift));
      Key(VK_BACK, shift, shift ? u"" : u"\b");
    } else if (kind < 14) {
      const TShiftState shift = Next(5) == 0 ? ssCtrl : 0;
      Doing(FStep, KeyName("Delete", shift));
      Key(VK_DELETE, shift);
    } else if (kind < 15) {
      Doing(FStep, "Tab");
      Key(VK_TAB, 0, u"\t");
    } else if (kind < 20) {
      const TMoveKey& move = kMoveKeys[Next(sizeof kMoveKeys / sizeof kMoveKeys[0])];
      TShiftState shift = Next(3) == 0 ? ssShift : 0;
      if (Next(4) == 0) shift |= ssCtrl;
      Doing(FStep, KeyName(move.Name, shift));
      Key(move.Vk, shift);
    } else if (kind < 21) {
      Doing(FStep, "Ctrl+A");
      Key('A', ssCtrl);
    } else if (kind < 24) {
      static const char16_t kKeys[] = {u'C', u'X', u'V', u'V'};
      const char16_t k = kKeys[Next(4)];
      Doing(FStep, std::string("Ctrl+") + static_cast<char>(k));
      Key(static_cast<uint16_t>(k), ssCtrl);
    } else if (kind < 26) {
      Doing(FStep, "Ctrl+Z");
      Key('Z', ssCtrl);
    } else if (kind < 27) {
      Doing(FStep, "Ctrl+Y");
      Key('Y', ssCtrl);
    } else if (kind < 28) {
      static const char16_t kKeys[] = {u'B', u'I', u'U'};
      const char16_t k = kKeys[Next(3)];
      Doing(FStep, std::string("Ctrl+") + static_cast<char>(k));
      Key(static_cast<uint16_t>(k), ssCtrl);
    } else if (kind < 34) {
      // In a table mostly its commands; elsewhere mostly a new table.
      const bool inTable = DocTables(doc).IsTablePar(DocSelection(doc).Caret.Pos.Par);
      const size_t count = sizeof kTableCommands / sizeof kTableCommands[0];
      RunCommand(inTable || Next(3) == 0 ? kTableCommands[Next(count)] : kTableCommands[0]);
    } else if (kind < 37) {
      RunCommand(kParagraphCommands[Next(sizeof kParagraphCommands / sizeof kParagraphCommands[0])]);
    } else if (TDocForm* form = GetActiveDocForm()) {
      Click(*form);
    }
    Idle();
  }

  // What went wrong with the model after a step, or nothing.
  std::string CheckNow(TDoc& doc) {
    if (!g_operationFault.empty()) return g_operationFault;
    // Outside the editing of a header or footer the caret has no place in
    // them: Ctrl+A and typing would take every header and footer.
    if (DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par) == stHeadersFooters &&
        !DocSections(doc).EditedHeaderFooter)
      return "the caret is in the headers and footers while none is edited";
    const TModelCheckReport report = CheckDocumentModel(doc);
    if (report.Sound()) return {};
    std::string faults = report.Describe();
    while (!faults.empty() && faults.back() == '\n') faults.pop_back();
    return faults;
  }

  // The document as sessions compare it, its pages laid out first (a
  // table's widths in percent become twips there) and the page fields
  // brought up to date as after a pause of the user's (Page X of Y counts
  // the whole layout's pages, not those of the window's layout so far, nor
  // those the file stored).  A header or footer paragraph holds one result
  // per page field for all its pages: the layout writes each page's into
  // it as it lays that page out, and so does painting for each page it
  // shows.  So every page is laid out again in order with nothing painted,
  // as editing sessions lay them out, and the results are the last page's
  // whichever page the window shows; the window is painted after the dump.
  std::string State(TDoc& doc) {
    PaginateAll(doc);
    std::string model;
    {
      const TPushedMode noPainting(DocCore(doc), mfNoRepaint);
      DocCore(doc).SetMode(mfPagesChangedSinceFieldUpdate, true);
      DocCore(doc).SetMode(mfPageFieldsForced, true);
      DocView(doc).FinishPageDependentFields(true);
      model = DumpModel(doc);
    }
    DocView(doc).Repaint();
    return model;
  }

  // The model the step begins with, in a file of its own.
  void DumpBeforeStep(TDoc& doc) {
    const std::string name = std::filesystem::path(FFile).filename().string() + ".seed-" + std::to_string(FSeed) +
                             ".step-" + std::to_string(FStep) + ".model";
    if (FILE* out = std::fopen(name.c_str(), "wb")) {
      const std::string model = DumpModel(doc);
      std::fwrite(model.data(), 1, model.size(), out);
      std::fclose(out);
    }
  }

  bool StillOpen(TDoc* doc) {
    for (TDoc* d : GetDocDispatcher().OpenDocuments())
      if (d == doc) return true;
    return false;
  }

  void Report(TSessionFault fault, int step, const std::string& what) {
    FReported = true;
    SessionEnded(FFile, FSeed, fault, step, what,
                 step >= 0 && step < static_cast<int>(FOps.size()) ? FOps[static_cast<size_t>(step)] : std::string());
  }

  // Undoes (redoes) through the command until the undo index reaches the
  // target; false (reported) when a command did nothing.
  bool UndoTo(TDoc& doc, int32_t target, const std::map<int32_t, int>& recordOf, bool redo) {
    while (redo ? DocUndo(doc).UndoIndex < target : DocUndo(doc).UndoIndex > target) {
      const int32_t from = DocUndo(doc).UndoIndex;
      const auto made = recordOf.find(redo ? from + 1 : from);
      const int step = made == recordOf.end() ? -1 : made->second;
      Doing(step, std::string(redo ? "redoing" : "undoing") + " everything: " +
                      (step >= 0 ? "step " + std::to_string(step) + ": " + FOps[static_cast<size_t>(step)]
                                 : std::string("an edit of no known step")));
      PostMessage(Handle(), kAnswer);
      ExecuteCommand(redo ? cmdRedo : cmdUndo);
      Idle();
      if (DocUndo(doc).UndoIndex == from) {
        Report(TSessionFault::InexactUndo, step,
               std::string(redo ? "redoing" : "undoing") + " everything: the command did nothing");
        return false;
      }
      if (const std::string fault = CheckNow(doc); !fault.empty()) {
        Report(TSessionFault::ModelCheck, step, std::string(redo ? "redoing" : "undoing") + " everything: " + fault);
        return false;
      }
    }
    return true;
  }

  void Run() {
    Idle();
    TDoc* doc = GetActiveDoc();
    if (!doc) {
      Report(TSessionFault::Exception, -1, "the document did not open in a window");
      return;
    }
    std::function<void(const std::exception&)> programHandler = Application->OnException;
    Application->OnException = [this, programHandler](const std::exception& error) {
      if (FException.empty()) FException = error.what();
      if (programHandler) programHandler(error);
    };
    SetOperationModelCheck(&OnOperationFault);
    const std::string original = State(*doc);
    const int32_t firstUndo = DocUndo(*doc).UndoIndex;
    std::map<int32_t, int> recordOf;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(FWindow.Seconds);
    for (FStep = 0; FStep < FOptions.Steps; ++FStep) {
      if (FWindow.Seconds > 0 && std::chrono::steady_clock::now() >= until) break;
      const int32_t undoIndex = DocUndo(*doc).UndoIndex;
      FOps.emplace_back();
      if (FWindow.DumpFrom >= 0 && FStep >= FWindow.DumpFrom) DumpBeforeStep(*doc);
      Step(*doc);
      FOps.back() = FDoingWhat;
      if (!FException.empty()) return Report(TSessionFault::Exception, FStep, "threw \"" + FException + "\"");
      if (!StillOpen(doc)) return Report(TSessionFault::Exception, FStep, "the document's window went away");
      if (DocUndo(*doc).UndoIndex > undoIndex && FDoingWhat != "Ctrl+Y") recordOf[DocUndo(*doc).UndoIndex] = FStep;
      if (FStep % FWindow.CheckEvery == 0 || FStep + 1 == FOptions.Steps)
        if (const std::string fault = CheckNow(*doc); !fault.empty())
          return Report(TSessionFault::ModelCheck, FStep, "after step " + std::to_string(FStep) + ": " + fault);
    }
    if (const std::string fault = CheckNow(*doc); !fault.empty())
      return Report(TSessionFault::ModelCheck, FStep - 1, "after the last step: " + fault);
    // A header or footer still being edited is left as a user leaves it
    // (Escape) before the edited document is taken: which page's number its
    // page fields show while it is edited is the window's state, not the
    // document's, and Undo and Redo do not edit it again.  What leaving it
    // records (an empty container it made goes) counts as the last step's.
    if (DocSections(*doc).EditedHeaderFooter) {
      const int32_t undoIndex = DocUndo(*doc).UndoIndex;
      Doing(FStep - 1, "Escape, leaving the header or footer");
      Key(VK_ESCAPE, 0);
      Idle();
      if (DocUndo(*doc).UndoIndex > undoIndex) recordOf[DocUndo(*doc).UndoIndex] = FStep - 1;
    }
    DocUndo(*doc).ClearRedoList();
    const int32_t editedUndo = DocUndo(*doc).UndoIndex;
    const std::string edited = State(*doc);
    if (!UndoTo(*doc, firstUndo, recordOf, false)) return;
    if (const std::string undone = State(*doc); undone != original)
      return Report(TSessionFault::InexactUndo, -1,
                    "undoing everything did not give the opened document back: " + ModelDifference(original, undone));
    if (!UndoTo(*doc, editedUndo, recordOf, true)) return;
    if (const std::string redone = State(*doc); redone != edited)
      return Report(TSessionFault::InexactUndo, -1,
                    "redoing everything did not give the edited document back: " + ModelDifference(edited, redone));
    if (!FException.empty()) return Report(TSessionFault::Exception, -1, "threw \"" + FException + "\"");
    Report(TSessionFault::None, -1, {});
  }

  const std::string FFile;
  const uint32_t FSeed;
  const TSessionOptions& FOptions;
  const TWindowOptions& FWindow;
  std::function<uint32_t(uint32_t)> FNumbers;
  bool FStarted = false;
  bool FReported = false;
  bool FAnswering = false;
  TForm* FAnswered = nullptr;
  int FTries = 0;
  int FStep = -1;
  int FDoingStep = -1;
  std::string FDoingWhat;
  std::string FException;
  std::vector<std::string> FOps;

 public:
  bool Reported() const { return FReported; }
};

// The program's own file beside this one in the build (build/app/kdr).
std::string ProgramFile() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path().parent_path() / "app" / "kdr").string();
}

// The child: one session, in folders of its own under work, on a copy of
// the document.
[[noreturn]] void RunChild(const std::string& file, const std::string& path, uint32_t seed,
                           const TSessionOptions& options, const TWindowOptions& window, const std::string& work) {
  CatchFatalSignals();
  SessionAt(seed, -1, "starting the program", false);
  namespace fs = std::filesystem;
  const fs::path root = fs::path(work) / ("seed-" + std::to_string(seed));
  std::error_code ec;
  for (const char* folder : {"home", "config", "data", "state", "cache", "runtime", "temp", "documents"})
    fs::create_directories(root / folder, ec);
  chmod((root / "runtime").c_str(), 0700);
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  setenv("TMPDIR", (root / "temp").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path copy = root / "documents" / fs::path(path).filename();
  if (!fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec)) {
    std::printf("FAIL %s: cannot be read\n", file.c_str());
    std::fflush(stdout);
    std::exit(kSessionExitUnreadable);
  }
  const std::string program = ProgramFile();
  std::string argv0 = program;
  char* argv[] = {argv0.data(), nullptr};
  int argc = 1;
  TApp app(argc, argv);
  EndLoopOnTerminationSignals();
  // A message box answers Cancel.
  TMessageBoxScript::Instance().Begin();
  RegisterProgramParts();
  SetQuickPersonalization(nullptr);
  AutoUpdateCheckStep() = 2;
  TWindowSession session(file, seed, options, window);
  PostMessage(session.Handle(), kStart);
  try {
    (void)RunProgram({program, copy.string()});
  } catch (const std::exception& e) {
    if (!session.Reported())
      SessionEnded(file, seed, TSessionFault::Exception, -1, std::string("the program threw \"") + e.what() + "\"", {});
  }
  if (!session.Reported())
    SessionEnded(file, seed, TSessionFault::Exception, -1, "the program ended before the session did", {});
  std::exit(seed + 1 < options.First + options.Count ? kSessionExitGoOn : 0);
}

}  // namespace

int main(int argc, char** argv) {
  TSessionOptions options;
  TWindowOptions window;
  std::vector<std::string> files;
  bool stepsGiven = false;
  for (int i = 1; i < argc; ++i) stepsGiven = stepsGiven || std::strcmp(argv[i], "--steps") == 0;
  const bool right = ParseSessionOptions(
      argc, argv, options, files,
      "window_sessions FILE... [--seeds FIRST:COUNT] [--steps N] [--seconds S] [--check-every N] [--trace] "
      "[--dump-from N] [--timeout SECONDS]",
      [&](int i) {
        const std::string a = argv[i];
        if (a == "--dump-from" && i + 1 < argc) {
          window.DumpFrom = std::atoi(argv[i + 1]);
          return window.DumpFrom >= 0 ? i + 1 : -1;
        }
        if ((a == "--seconds" || a == "--check-every") && i + 1 < argc) {
          const int value = std::atoi(argv[i + 1]);
          if (value < 1) return -1;
          (a == "--seconds" ? window.Seconds : window.CheckEvery) = value;
          return i + 1;
        }
        return -1;
      });
  if (!right) return 2;
  if (window.Seconds > 0 && !stepsGiven) options.Steps = INT_MAX;
  const char* temp = std::getenv("TMPDIR");
  std::string base = std::string(temp && *temp ? temp : "/tmp") + "/window-sessions-XXXXXX";
  std::vector<char> name(base.begin(), base.end());
  name.push_back(0);
  if (!mkdtemp(name.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::string work = name.data();
  TSessionTotals totals;
  for (const std::string& file : files) {
    const std::string path = std::filesystem::absolute(file).string();
    RunSessionChildren(file, options, totals,
                       [&](uint32_t first) { RunChild(file, path, first, options, window, work); });
  }
  std::error_code ec;
  std::filesystem::remove_all(work, ec);
  return ReportSessionTotals(totals);
}
