/*
 * Follows menus from loading through refreshing to the click. Fixture objects stand in for the
 * command layer and the document source: tests fill their sets and lists, refresh a menu and read
 * back captions, marks, visibility and inserted entries, while clicks are checked through what the
 * objects recorded. Settings, recent file lists, hot keys and item rules are global, so the
 * fixture or the test puts them back. The last test uses the real command layer to name undo steps
 * from a document's undo list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/core/List.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/settings/FileList.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/input/App.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/menus/CommandCalls.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/MenuRefresh.h"

namespace menurefreshtest {

namespace {

// Command states of a fixture, and the commands run.
class TFixtureCommands : public TCommandCalls {
 public:
  // A command not listed is disabled, so a test names just the ids it wants enabled.
  bool Enabled(TCommandId id) override { return EnabledIds.count(id) > 0; }
  int Checked(TCommandId id) override { return CheckedIds.count(id) ? csChecked : csUnchecked; }
  // Both lists grow together, so FromMainMenu[i] belongs to Run[i]. The flag is read during the
  // run because it is cleared afterwards.
  void Execute(TCommandId id) override {
    Run.push_back(id);
    FromMainMenu.push_back(MainMenuCommandRunning());
  }
  // An empty result means the command has no caption of its own, in which case the item keeps the
  // one it was loaded with.
  std::string Caption(TCommandId id) override { return id == cmdSideBySide ? "View Side by Side" : ""; }
  std::string UnavailableReason() override { return "no reason"; }
  std::string ClipboardCaption(TCommandId id) override { return id == cmdPasteCells ? "&Paste Cells" : "&Paste"; }
  TCommandId PasteCommand() override { return 3383; }
  // The ampersand in the step name checks that it is doubled on its way into a caption; the empty
  // redo name leaves plain "&Redo".
  std::string UndoStepName(bool redo) override { return redo ? "" : "paste & match"; }
  std::set<TCommandId> EnabledIds, CheckedIds;
  std::vector<TCommandId> Run;
  std::vector<bool> FromMainMenu;
};

// Serves the window list to the menus and records what they ask to open.
class TFixtureDocuments : public TMenuDocumentSource {
 public:
  std::vector<std::string> OpenWindowCaptions(int32_t& active) override {
    active = Active;
    return Windows;
  }
  bool IsDocumentOpen(const std::string& path) override {
    for (const std::string& w : Windows)
      if (w == path) return true;
    return false;
  }
  bool OpenDocument(const std::string& path) override {
    Opened.push_back(path);
    return true;
  }
  bool OpenPath(const std::string& path) override {
    // The prefix tells this call from OpenDocument, as both write to the same list.
    Opened.push_back("path " + path);
    return true;
  }
  std::vector<std::string> Windows;
  int32_t Active = -1;
  std::vector<std::string> Opened;
};

// Hidden items are left out, so the position of a caption in the string can be lower than the
// index of its item.
std::string Captions(const TMenuItem* item) {
  std::string s;
  for (int i = 0; i < item->Count(); ++i)
    if (item->Items(i)->Visible()) s += (s.empty() ? "" : "|") + item->Items(i)->Caption();
  return s;
}

std::unique_ptr<TMenuItem> NewItem(const char* caption, intptr_t tag = 0) {
  auto item = std::make_unique<TMenuItem>(1);
  item->SetCaption(caption);
  item->Tag = tag;
  return item;
}

class MenuRefreshing : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCommandCalls(&Commands);
    SetMenuDocumentSource(&Documents);
    // Captions get their key text from this table, so it must be loaded before a menu is
    // refreshed.
    LoadHotKeyTable();
  }
  void TearDown() override {
    // Drops the overrides a test has set; the next SetUp loads the table again.
    FreeHotKeyManager();
    SetMenuDocumentSource(nullptr);
    SetCommandCalls(nullptr);
    ClearMenuItemRules();
    RecentFileLists().RecentDocs.Clear();
    RecentFileLists().RecentlyClosed.Clear();
  }
  TFixtureCommands Commands;
  TFixtureDocuments Documents;
  TForm Owner{nullptr};
};

TEST_F(MenuRefreshing, EnabledCheckedVisibleAndHotKeyTextsFollowTheStates) {
  TMainMenu main(&Owner);
  LoadMenuFromResource(main, "MAIN");
  TPopupMenu ruler(&Owner);
  LoadMenuFromResource(ruler, "RULER");
  // 180 is left out on purpose: Save has to come out disabled and still show its key.
  Commands.EnabledIds = {120, 3840, 3860, 6000, 6060, 15050};
  Commands.CheckedIds = {6000, 6060};
  RefreshMenu(main);
  RefreshMenu(ruler);

  TMenuItem* open = FindMenuItemByCommand(main, 120);
  EXPECT_TRUE(open->Enabled());
  EXPECT_EQ(open->Caption(), "&Open...\tCtrl+O");
  TMenuItem* save = FindMenuItemByCommand(main, 180);
  EXPECT_FALSE(save->Enabled());
  EXPECT_EQ(save->Caption(), "&Save\tCtrl+S");  // the first of its keys
  EXPECT_TRUE(FindMenuItemByCommand(main, 6000)->Checked());
  EXPECT_FALSE(FindMenuItemByCommand(main, 6020)->Checked());
  // The ruler is checked in the main menu only; "Hide Ruler" is never.
  EXPECT_TRUE(FindMenuItemByCommand(main, 6060)->Checked());
  // The same command gives no check mark here, although 6060 is in CheckedIds and is checked in
  // the main menu.
  EXPECT_FALSE(FindMenuItemByCommand(ruler, 6060)->Checked());
  // Placeholders stay hidden; the paste caption comes from the command layer.
  EXPECT_FALSE(FindMenuItemByCommand(main, 1300)->Visible());
  EXPECT_EQ(FindMenuItemByCommand(main, 3360)->Caption(), "&Paste Cells\tCtrl+V");
  // Undo names the step it would undo (ampersands kept literal); Redo has none.
  EXPECT_EQ(FindMenuItemByCommand(main, 3840)->Caption(), "&Undo paste && match\tCtrl+Z");
  EXPECT_EQ(FindMenuItemByCommand(main, 3860)->Caption(), "&Redo\tCtrl+Y");
  // Disabled, Undo says nothing more.
  Commands.EnabledIds.erase(3840);
  RefreshMenu(main);
  EXPECT_EQ(FindMenuItemByCommand(main, 3840)->Caption(), "&Undo\tCtrl+Z");
  // The paste option a plain paste would run is the default item.
  TPopupMenu paste(&Owner);
  LoadMenuFromResource(paste, "PASTEOPTIONS");
  // 3383 is what the fixture's PasteCommand returns, so it becomes the default item. 3381 is not
  // enabled and therefore hidden instead of greyed.
  Commands.EnabledIds.insert({3382, 3383});
  RefreshMenu(paste);
  EXPECT_TRUE(FindMenuItemByCommand(paste, 3383)->Default());
  EXPECT_FALSE(FindMenuItemByCommand(paste, 3382)->Default());
  EXPECT_FALSE(FindMenuItemByCommand(paste, 3381)->Visible());

  // A run-time caption no rule fills is the command's own; without one it
  // stays as it is.
  EXPECT_EQ(FindMenuItemByCommand(main, 90400)->Caption(), "View Side by Side");
  EXPECT_EQ(FindMenuItemByCommand(main, 660)->Caption(), "?");

  // A user's override changes the key text at the next refresh.
  GetHotKeyManager()->SetOverride(120, {0x007B04});
  RefreshMenu(main);
  EXPECT_EQ(open->Caption(), "&Open...\tCtrl+F12");
  // An empty list takes all keys from the command, and the tab goes with the key text.
  GetHotKeyManager()->SetOverride(120, {});
  RefreshMenu(main);
  EXPECT_EQ(open->Caption(), "&Open...");
}

TEST_F(MenuRefreshing, ItemsShownOnlyWhenEnabledAndRulesOfOtherParts) {
  TPopupMenu pic(&Owner);
  LoadMenuFromResource(pic, "PICQUAL");
  Commands.EnabledIds = {15054};
  RefreshMenu(pic);
  EXPECT_EQ(Captions(pic.Items()), "32 colors");

  TPopupMenu edit(&Owner);
  LoadMenuFromResource(edit, "CASE");
  // The rule applies although 3980 is not enabled, and the key text is still added after the
  // caption it sets. TearDown clears the rule again.
  SetMenuItemRule(3980, [](TMenuItemRefresh& r) {
    r.Caption = "&UPPER";
    r.FixedCaption = true;
    r.Default = true;
  });
  RefreshMenu(edit);
  TMenuItem* upper = FindMenuItemByCommand(edit, 3980);
  EXPECT_EQ(upper->Caption(), "&UPPER\tShift+F3");
  EXPECT_TRUE(upper->Default());
}

TEST_F(MenuRefreshing, SettingsDecideWhichItemsShow) {
  TPopupMenu pictures(&Owner), docbar(&Owner), formats(&Owner);
  LoadMenuFromResource(pictures, "INSPIC");
  LoadMenuFromResource(docbar, "DOCBAR");
  LoadMenuFromResource(formats, "NEW");
  // These options are global and are put back at the end. The test uses EXPECT throughout, so a
  // failed check does not skip that part.
  const uint32_t flags = GeneralOptions.FlagsDOff;
  const uint8_t position = ViewOptions.DocBar[1];
  const int32_t format = LiveOptions().DefDocTemplates.DefDocFmt;
  RecentFileLists().InsertPics.Clear();
  ViewOptions.DocBar[1] = 2;
  // The default format picks the default item by number: format 2 marks item 1002 and leaves 1000
  // unmarked.
  LiveOptions().DefDocTemplates.DefDocFmt = 2;
  RefreshMenu(pictures);
  RefreshMenu(docbar);
  RefreshMenu(formats);
  // No recent pictures: only the gallery.
  EXPECT_EQ(Captions(pictures.Items()), "Clipart &Gallery...");
  EXPECT_FALSE(FindMenuItemByCommand(docbar, 646)->Visible());
  EXPECT_TRUE(FindMenuItemByCommand(formats, 1002)->Default());
  EXPECT_FALSE(FindMenuItemByCommand(formats, 1000)->Default());

  RecentFileLists().InsertPics.Add("/pics/a.png");
  GeneralOptions.FlagsDOff |= 0x100;  // missing entries go by themselves
  ViewOptions.DocBar[1] = 0;          // embedded in the toolbars
  RefreshMenu(pictures);
  RefreshMenu(docbar);
  EXPECT_EQ(Captions(pictures.Items()), "-|Remove &All|-|Clipart &Gallery...");
  EXPECT_TRUE(FindMenuItemByCommand(docbar, 646)->Visible());
  EXPECT_TRUE(FindMenuItemByCommand(docbar, 150333)->Visible());

  // The light/dark item shows where the system tells the two apart; the
  // selected-documents submenu with more than one selected document.
  TPopupMenu modes(&Owner);
  LoadMenuFromResource(modes, "COLORMODE");
  class THost : public TCommandHost {
   public:
    // Answers yes to the theme query alone, and just while Themes is set, so other queries cannot
    // influence the items.
    bool Query(TCommandQuery q) override { return q == TCommandQuery::SystemTellsThemes && Themes; }
    int DocumentBarSelectionCount() override { return Selected; }
    bool Themes = false;
    int Selected = 1;
  } host;
  SetCommandHost(&host);
  RefreshMenu(modes);
  RefreshMenu(docbar);
  EXPECT_FALSE(FindMenuItemByCommand(modes, 8139)->Visible());
  EXPECT_FALSE(FindMenuItemByCommand(docbar, 150340)->Visible());
  host.Themes = true;
  // One selected document keeps the submenu hidden; two are the smallest count that shows it.
  host.Selected = 2;
  RefreshMenu(modes);
  RefreshMenu(docbar);
  EXPECT_TRUE(FindMenuItemByCommand(modes, 8139)->Visible());
  EXPECT_TRUE(FindMenuItemByCommand(docbar, 150340)->Visible());
  // Its caption comes from the count, never the "?" of the resource (the
  // access key may move to a free letter).
  std::string selectedCaption = FindMenuItemByCommand(docbar, 150340)->Caption();
  selectedCaption.erase(std::remove(selectedCaption.begin(), selectedCaption.end(), '&'), selectedCaption.end());
  EXPECT_EQ(selectedCaption, "Selected Documents (2)");
  // A changed count must reach the caption at the next refresh, so the text of the previous
  // refresh may not be kept.
  host.Selected = 3;
  RefreshMenu(docbar);
  EXPECT_NE(FindMenuItemByCommand(docbar, 150340)->Caption().find("(3)"), std::string::npos);
  // The host lives on the stack of this test, so its address must be taken back before the test
  // returns.
  SetCommandHost(nullptr);

  GeneralOptions.FlagsDOff = flags;
  ViewOptions.DocBar[1] = position;
  LiveOptions().DefDocTemplates.DefDocFmt = format;
  RecentFileLists().InsertPics.Clear();
}

TEST_F(MenuRefreshing, AccessKeysAreMadeUniqueAndLiteralAmpersandsStay) {
  TMenuItem root;
  root.Add(NewItem("&Open"));
  root.Add(NewItem("&Options"));
  root.Add(NewItem("-"));
  root.Add(NewItem("&Print && &Preview"));
  root.Add(NewItem("P&p"));
  root.Add(NewItem("&Ooo"));
  root.Add(NewItem("&Save\tCtrl+S"));
  root.Add(NewItem("&Size\tS"));
  // Works from top to bottom, and an earlier item keeps its letter. Upper and lower case count as
  // the same: "&Open" holds O, so "&Options" moves to p, which then blocks both "&Print" and
  // "P&p". An item whose letters are all taken loses its mark, and a second mark in one caption is
  // dropped while "&&" stays.
  AssignAccessKeys(root);
  EXPECT_EQ(root.Items(1)->Caption(), "O&ptions");
  EXPECT_EQ(root.Items(3)->Caption(), "P&rint && Preview");  // P is taken by "O&ptions"
  EXPECT_EQ(root.Items(4)->Caption(), "Pp");                 // no free letter left
  EXPECT_EQ(root.Items(5)->Caption(), "Ooo");
  EXPECT_EQ(root.Items(7)->Caption(), "S&ize\tS");  // never in the key text
}

TEST_F(MenuRefreshing, ClicksRunTheCommandOnceTheMenuClosed) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  const TMainWindowMenus menus = CreateMainWindowMenus(form);
  // Set after the menus were made, so the enabled state checked below can only come from the
  // refresh on opening.
  Commands.EnabledIds = {3740};
  // Opening a submenu through the windowing system refreshes the menu.
  TMenuItem* edit = menus.Main->Items()->Items(1);
  SimulateSubmenuOpen(edit);
  TMenuItem* selectAll = FindMenuItemByCommand(*menus.Main, 3740);
  const TNativeMenuState state = NativeMenuItemState(selectAll);
  EXPECT_TRUE(state.Enabled);
  EXPECT_EQ(state.Text, "Select &All\tCtrl+A");
  // 3420 is not in EnabledIds, which shows that the refresh also disables items.
  EXPECT_FALSE(NativeMenuItemState(FindMenuItemByCommand(*menus.Main, 3420)).Enabled);

  SimulateMenuChoice(selectAll);
  EXPECT_TRUE(Commands.Run.empty());  // not inside the menu's own handling
  // The choice is queued and runs when messages are handled, after the menu has closed.
  Application->ProcessMessages();
  // Must hold before the next line may index FromMainMenu.
  ASSERT_EQ(Commands.Run, std::vector<TCommandId>{3740});
  EXPECT_TRUE(Commands.FromMainMenu[0]);
  EXPECT_FALSE(MainMenuCommandRunning());

  // A context menu's click is no main-menu click.
  selectAll = FindMenuItemByCommand(*menus.ToolBand, 6071);
  // Click runs the command directly, without a round of messages.
  selectAll->Click();
  EXPECT_EQ(Commands.Run.back(), 6071);
  EXPECT_FALSE(Commands.FromMainMenu.back());
}

TEST_F(MenuRefreshing, RecentDocumentsAreListedOnceAndReopenedOnesLeaveTheClosedList) {
  RecentFileLists().RecentDocs.Add("/docs/a & b.rtf");
  RecentFileLists().RecentDocs.Add("/docs/c.rtf");
  RecentFileLists().RecentlyClosed.Add("/docs/closed.rtf");
  RecentFileLists().RecentlyClosed.Add("/docs/again.rtf");
  // This path is also in the recently closed list; being open again is what removes it there.
  Documents.Windows = {"/docs/again.rtf"};
  TPopupMenu open(&Owner);
  LoadMenuFromResource(open, "OPEN");
  RefreshMenu(open);
  RefreshMenu(open);  // a second refresh lists them once
  const TMenuItem* root = open.Items();
  int entries = 0;
  // Recent entries are told from commands by a Tag of 0 or below. Separators are excluded as they
  // can have Tag 0 too.
  for (int i = 0; i < root->Count(); ++i) entries += root->Items(i)->Tag <= 0 && !root->Items(i)->IsLine();
  EXPECT_EQ(entries, 2);
  // The separator before them went: only a placeholder lies above it.
  TMenuItem* first = root->Items(1);
  // The tag of a recent document is its negated index: 0 for the first, -1 for the second. That is
  // how a click finds its path.
  EXPECT_EQ(first->Tag, 0);
  EXPECT_EQ(root->Items(2)->Tag, -1);
  EXPECT_NE(first->Caption().find("a && b.rtf"), std::string::npos);
  EXPECT_NE(FindMenuItemByCommand(open, 340), nullptr);
  EXPECT_NE(FindMenuItemByCommand(open, 343), nullptr);

  TMenuItem* closed = FindMenuItemByCommand(open, 1302);
  ASSERT_EQ(closed->Count(), 1);  // the reopened document left the list
  // Closed documents count from -256, which keeps them apart from the recent ones.
  EXPECT_EQ(closed->Items(0)->Tag, -256);
  closed->Items(0)->Click();
  // The path reaches OpenDocument in full, without the "path " prefix of the other call.
  EXPECT_EQ(Documents.Opened, std::vector<std::string>{"/docs/closed.rtf"});
  root->Items(2)->Click();
  EXPECT_EQ(Documents.Opened.back(), "/docs/c.rtf");

  RecentFileLists().RecentlyClosed.Clear();
  RefreshMenu(open);
  // The refresh replaces the children and keeps the submenu item, so the pointer is still good. An
  // empty list gets a disabled line instead of an empty submenu.
  ASSERT_EQ(closed->Count(), 1);
  EXPECT_EQ(closed->Items(0)->Caption(), "(Empty)");
  EXPECT_FALSE(closed->Items(0)->Enabled());
}

TEST_F(MenuRefreshing, TenOpenDocumentsGiveNineEntriesAndOther) {
  for (int i = 1; i <= 10; ++i) Documents.Windows.push_back("Doc" + std::to_string(i));
  // Index 9 is the tenth document, which has no line of its own, so the check mark goes to
  // "Other".
  Documents.Active = 9;
  TMainMenu main(&Owner);
  LoadMenuFromResource(main, "MAIN");
  RefreshMenu(main);
  TMenuItem* view = main.Items()->Items(4);
  const int start = view->IndexOf(FindMenuItemByCommand(main, 90300));
  ASSERT_GE(start, 0);
  // Counted from 90300: a separator at +1, the nine documents at +2 to +10 and "Other" at +11.
  // Their tags start at 90105, so the second document has 90106.
  EXPECT_TRUE(view->Items(start + 1)->IsLine());
  EXPECT_EQ(view->Items(start + 2)->Caption(), "&1 Doc1");
  EXPECT_EQ(view->Items(start + 2)->Tag, 90105);
  EXPECT_EQ(view->Items(start + 10)->Caption(), "&9 Doc9");
  TMenuItem* other = view->Items(start + 11);
  EXPECT_EQ(other->Tag, 90100);
  EXPECT_EQ(other->Caption(), "O&ther...\tAlt+0");
  EXPECT_TRUE(other->Checked());
  EXPECT_FALSE(view->Items(start + 2)->Checked());

  // With two documents left, the lines from the first refresh must go: "Other" and 90107 can no
  // longer be found, and 90106 carries the mark.
  Documents.Windows.resize(2);
  Documents.Active = 1;
  RefreshMenu(main);
  EXPECT_EQ(FindMenuItemByCommand(main, 90100), nullptr);
  EXPECT_TRUE(FindMenuItemByCommand(main, 90106)->Checked());
  EXPECT_EQ(FindMenuItemByCommand(main, 90107), nullptr);
}

TEST_F(MenuRefreshing, FavoritesMirrorTheirFoldersSortedWithFoldersFirst) {
  namespace fs = std::filesystem;
  const std::string root = FavoritesFolder();
  // Starts from an empty folder, so favorites left by an earlier run cannot appear in the list.
  fs::remove_all(root);
  fs::create_directories(root + "Sub");
  fs::create_directories(root + "Empty");
  ASSERT_TRUE(CreateShellLink(root + "b.lnk", "/docs/Beta.rtf", "", "", "/docs"));
  // The entry shows the name of the target, not of the link, and its ampersand is doubled in the
  // caption.
  ASSERT_TRUE(CreateShellLink(root + "a.lnk", "/docs/alpha & co.rtf", "", "", "/docs"));
  ASSERT_TRUE(CreateShellLink(root + "Sub/z.lnk", "/docs/Zed.rtf", "", "", "/docs"));
  // The folder has changed behind the menu's back, so the next refresh has to be told to read it
  // again.
  MarkFavoritesStale();
  TPopupMenu menu(&Owner);
  LoadMenuFromResource(menu, "FAVORITES");
  RefreshMenu(menu);
  RefreshMenu(menu);
  // Folders come before links, and "alpha" sorts before "Beta". The second refresh must not list
  // them twice.
  EXPECT_EQ(Captions(menu.Items()), "&Organize Favorites...|-|Empty|Sub|alpha && co.rtf|Beta.rtf");
  // Third in the string above but index 3 in the menu, because a hidden item lies before it.
  TMenuItem* empty = menu.Items()->Items(3);
  ASSERT_EQ(empty->Count(), 1);
  EXPECT_EQ(empty->Items(0)->Caption(), "(Empty)");
  EXPECT_FALSE(empty->Items(0)->Enabled());
  // The submenu itself stays enabled so that it can be opened to show its "(Empty)" line.
  EXPECT_TRUE(empty->Enabled());
  TMenuItem* sub = menu.Items()->Items(4);
  ASSERT_EQ(sub->Count(), 1);
  EXPECT_EQ(sub->Items(0)->Caption(), "Zed.rtf");
  menu.Items()->Items(5)->Click();
  // A favorite goes through OpenPath, and with the single ampersand of the real path, not the
  // doubled one of the caption.
  EXPECT_EQ(Documents.Opened, std::vector<std::string>{"path /docs/alpha & co.rtf"});

  // Without any shortcut or folder the menu gets no entries.
  fs::remove_all(root);
  fs::create_directories(root);
  // Without this the menu could still show the entries read before the folder was emptied.
  MarkFavoritesStale();
  RefreshMenu(menu);
  EXPECT_EQ(Captions(menu.Items()), "&Organize Favorites...");
  fs::remove_all(root);
}

TEST_F(MenuRefreshing, SeparatorsNextToPlaceholdersOnlyAreTidied) {
  TMenuItem root;
  root.Add(NewItem("-"));
  root.Add(NewItem("?", 1300));
  root.Add(NewItem("A", 5));
  root.Add(NewItem("-"));
  root.Add(NewItem("?", 1301));
  root.Add(NewItem("-"));
  root.Add(NewItem("B", 6));
  root.Add(NewItem("-"));
  root.Add(NewItem("?", 90301));
  TidyMenuSeparators(root);
  std::string shape;
  for (int i = 0; i < root.Count(); ++i) shape += root.Items(i)->Caption();
  // The first separator goes because just a placeholder lies above A, and the last because just
  // one lies below B. The two around 1301 would show as a double line, so the second goes. The
  // placeholders themselves stay in place.
  EXPECT_EQ(shape, "?A-?B?");
}

}  // namespace

namespace {

// The command layer's calls of the menus: Undo and Redo name the steps of
// the target document's undo list.
TEST(MenuCommandCalls, UndoAndRedoNameTheStepsOfTheTargetDocument) {
  TTestDoc t("text");
  TDoc& doc = t.Doc();
  // The command layer itself, not the fixture's subclass, whose UndoStepName returns fixed texts.
  TCommandCalls calls;
  EXPECT_EQ(calls.UndoStepName(false), "");  // no target document
  PushCommandTargetDoc(&doc);
  EXPECT_EQ(calls.UndoStepName(false), "");  // nothing done yet
  DocUndo(doc).UndoList = new TList;
  DocUndo(doc).UndoList->Add(new TOperation(doc, 13));  // a paste
  DocUndo(doc).UndoList->Add(new TOperation(doc, 9));   // a font format, undone
  // UndoIndex points at the last step still done. At 0 Undo names entry 0 and Redo entry 1; at 1
  // nothing is left to redo, and at -1 nothing to undo.
  DocUndo(doc).UndoIndex = 0;
  EXPECT_EQ(calls.UndoStepName(false), "paste");
  EXPECT_EQ(calls.UndoStepName(true), "font format");
  DocUndo(doc).UndoIndex = 1;
  EXPECT_EQ(calls.UndoStepName(true), "");
  DocUndo(doc).UndoIndex = -1;
  EXPECT_EQ(calls.UndoStepName(false), "");
  // Balances the push while the document still exists, so no later test finds it as target.
  PopCommandTargetDoc();
}

}  // namespace

}  // namespace menurefreshtest
