// The end-to-end harness: every scenario runs the real program (the start-up
// of kdr, with the program's own parts, menus, windows and settings) in a
// child process on the offscreen platform, with every folder of its user in
// the test's temporary tree.  The scenario runs inside the program's message
// loop once the start-up is done and drives it with input as the windowing
// system delivers it; it checks the windows and the files.  The child ends
// the program when the scenario returns (unless the scenario ended it) and
// reports the scenario's failures to the test in the parent.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"

class TBitmap;
class TControl;
class TDoc;
class TDocForm;
class TField;
class TMainForm;
class TMenuItem;
class TNotificationForm;
class TShape;
class TTempFolders;
struct TShownMessage;

// The program as the scenario sees it.
class TKdrSession {
 public:
  TMainForm& Main();
  // The active document and its window (null when none).
  TDoc* ActiveDoc();
  TDocForm* ActiveWindow();
  std::vector<TDoc*> OpenDocs();

  // Typed text, one key press and release per character as the keyboard
  // sends it (Shift for capitals; "\n" is Enter, "\t" Tab; a character
  // outside the basic plane comes as one event), to the focused control.
  void Type(std::u16string_view text);
  void Type(std::string_view utf8);
  // A key press and release with modifiers (hot keys, movement keys).
  void Key(uint16_t vk, TShiftState shift = 0);
  // A left click in the active document window's document area, client
  // pixels of the document window.
  void ClickDocument(int32_t x, int32_t y, TShiftState shift = 0);
  // A double click there.
  void DoubleClickDocument(int32_t x, int32_t y);

  // A command by id, as the command manager runs it.
  void Command(int32_t id);
  // As a user does: the main menu opens, then each submenu on the way to the
  // item of the command (each refreshed as it opens), and the item is
  // clicked; false when the item, or a submenu that leads to it, is hidden
  // or greyed.
  bool ClickMenu(int32_t id);
  // The item of the command in the main menu after a refresh (null: none);
  // the next refresh may replace the listed items (windows, recent files).
  TMenuItem* MenuItem(int32_t id);
  bool MenuEnabled(int32_t id);

  // Handles what is queued and lets the idle handler run until it has
  // nothing left to do (interface refresh, caret, background work).
  void Idle();
  // Keeps the loop running for a while (timers fire).
  void Wait(int32_t ms);
  // Waits (running the loop) until the condition holds; false after
  // timeoutMs.
  bool WaitFor(const std::function<bool()>& condition, int32_t timeoutMs = 5000);

  // The text of a status bar field (sbPage, sbLanguage, ...) after a
  // refresh.
  std::string StatusField(int kind);
  // The text of a document as plain UTF-8 text (paragraphs end with CR LF).
  std::string DocText(TDoc& doc);
  // A file read back through the open pipeline, as plain UTF-8 text; empty
  // with a failure recorded when it cannot be read.
  std::string ReadDocumentText(const std::string& path);
  // The whole document (every paragraph's formats, text and codes, as
  // DumpDocument gives them) in the window, and as a file reads back, so
  // that a saved file is compared with the document it came from.
  std::string DocDump(TDoc& doc);
  std::string ReadDocumentDump(const std::string& path);

  // Message boxes: the answers the next boxes get, in order (IDYES 6, IDNO
  // 7, IDCANCEL 2, IDOK 1), and the boxes shown so far.  A box without an
  // answer answers Cancel and fails the scenario.
  void Answer(std::vector<int32_t> answers);
  const std::vector<TShownMessage>& Shown();

  // Ends the program as a user closing the main window would; true when it
  // is ending (the close was not refused).
  bool CloseMainWindow();
  bool Ending();
};

using TKdrScenario = std::function<void(TKdrSession& kdr)>;

struct TKdrRunOptions {
  // Program arguments (documents, switches).
  std::vector<std::string> Args;
  // Message boxes the start-up shows before the scenario runs, and their
  // answers.
  std::vector<int32_t> StartupAnswers;
  // The child's limit; it is killed after it.
  int32_t TimeoutSeconds = 120;
  // The program file the start-up takes for its own (an installed copy);
  // empty: the built kdr.
  std::string Program;
  // False for a start that ends before its message loop (the uninstall
  // switch): the scenario is then not expected to run.
  bool ScenarioRuns = true;
  // Every scenario starts on a first run; the Quick Personalization offer
  // of a first run is made only when a scenario asks for it.
  bool OfferPersonalization = false;
};

// Runs the program with the scenario in a child process; true when the
// program ran the scenario without a failure and ended with status 0.
bool RunKdr(const TTempFolders& tmp, const TKdrRunOptions& options, const TKdrScenario& scenario);
bool RunKdr(const TTempFolders& tmp, std::vector<std::string> args, const TKdrScenario& scenario);

// A small RTF document with the given paragraphs (plain text, ASCII).
std::string MakeRtf(const std::vector<std::string>& paragraphs);

// Installs the tests' English dictionary (tests/data/spelling) as the
// system's en_US in the test's folders; a word list given (in the .dic
// form, its count first) takes the place of the tests' words.
void InstallEnglishDictionary(const TTempFolders& tmp, const std::string& words = {});

// Shows the Control Board (through its menu command when hidden) and clicks
// the selector of one of its panes; false when the board or the selector
// is missing.
bool ClickBoardSelector(TKdrSession& kdr, int32_t pane);
// The next file dialog (the script of file dialogs begun when it is not)
// chooses the file at path: its folder, then its name, then OK.
void AnswerFileDialogWith(const std::string& path);
// The pixels within a rectangle that differ between two pictures of a
// window (alpha left out).
int32_t ChangedPixels(const TBitmap& before, const TBitmap& after, const TRect& r);
// The client rectangle of a floating shape on its page (empty when no
// page holds it).
TRect ShapeClientRect(TDoc& doc, TDocForm& form, TShape& shape);
// The shown button of the command on a bar of the tool band (null when
// the bar is off or does not hold it).
TControl* BandButtonOf(int bar, int32_t id);

// A click on the status bar's notification indicator; the strip it opens
// (null when none opened).
TNotificationForm* OpenNotificationStrip(TKdrSession& kdr);
// A right click on the document's tab opens the document bar's menu; the
// item of the command is chosen when it is there and enabled (false when
// it is not).
bool ChooseFromTabMenu(TKdrSession& kdr, TDoc* doc, int32_t command);

// The text of a header or footer container without its last paragraph
// mark; "-" for none.
std::string HeaderFooterText(TDoc& doc, TField* container);

// Saves the document and gives the file's bytes without the information
// group, whose save count and times change with every save.
std::string SaveAndRead(TKdrSession& kdr, TDoc& doc);
