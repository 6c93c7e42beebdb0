// The main window's toolbar service: drop-down menus of buttons opened under
// the button with refreshed items, the manager's own menus, the drop-down
// boxes' warnings and the Undo/Redo hints.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <string>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/core/List.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/ToolbarUi.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/CommandCalls.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/commands/toolbars/ToolbarState.h"

namespace {

// Which commands the fixture's menus see enabled.
class TFixtureCalls : public TCommandCalls {
 public:
  // An id that is not in EnabledIds counts as disabled, so a test lists only the commands it wants
  // switched on.
  bool Enabled(TCommandId id) override { return EnabledIds.count(id) > 0; }
  std::set<TCommandId> EnabledIds;
};

// Each test gets a fresh form with an empty command bar and the registered toolbar service. The
// tests fill the bar with BuildControls, open a menu through the manager or the service, and read
// the result back through Menu().
class ToolbarUi : public ::testing::Test {
 protected:
  void SetUp() override {
    // Metrics and toolbar state are shared by the whole program, so they are set here to fixed
    // values instead of what an earlier test left.
    SetToolbarMetrics(true, tbsNormal, 96);
    ToolbarState() = TToolbarState();
    RegisterToolbarUi();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 50, 800, 300);
    // Nothing in the fixture deletes Bar: the form is its owner and parent, and the raw pointer
    // must not be used after Form.reset().
    Bar = new TCommandBar(Form.get());
    Bar->SetParent(Form.get());
  }
  void TearDown() override {
    // The form goes first, while the toolbar service is still registered, the reverse of the order
    // in SetUp.
    Form.reset();
    UnregisterToolbarUi();
    // The tests pass the address of a local TFixtureCalls, which is gone once the test body
    // returns, so the pointer must not reach the next test.
    SetCommandCalls(nullptr);
    ToolbarState() = TToolbarState();
  }
  // The id alone would not tell an arrow button from the plain button of the same command, so both
  // are compared. Controls of other types fail the cast and are skipped; the result is null when
  // nothing matches.
  TCommandBarButton* ButtonOf(int32_t id, bool arrow) {
    for (TControl* c : Bar->CommandControls())
      if (auto* b = dynamic_cast<TCommandBarButton*>(c); b && b->Command() == id && b->IsArrow == arrow) return b;
    return nullptr;
  }
  // Both pointers are used unchecked, so the service must be registered and its drop-down menu
  // must exist before this is called.
  TPopupMenu& Menu() { return *MainToolbarUi()->DropDownMenu(); }
  std::string Captions() {
    std::string s;
    TMenuItem* root = Menu().Items();
    for (int i = 0; i < root->Count(); ++i)
      if (root->Items(i)->Visible()) s += (s.empty() ? "" : "|") + root->Items(i)->Caption();
    return s;
  }
  std::unique_ptr<TForm> Form;
  TCommandBar* Bar = nullptr;
};

}  // namespace

// SetUp has already registered the service. The test therefore ends with a second registration,
// which leaves TearDown the state it expects.
TEST_F(ToolbarUi, RegisteringInstallsTheServiceAndUnregisteringRestoresTheDefault) {
  EXPECT_EQ(&ToolbarUiService(), MainToolbarUi());
  UnregisterToolbarUi();
  EXPECT_EQ(MainToolbarUi(), nullptr);
  // ToolbarUiService() still returns a usable reference after unregistering, but to an object of
  // another type, which is why the cast gives null.
  EXPECT_EQ(dynamic_cast<TMainToolbarUi*>(&ToolbarUiService()), nullptr);
  RegisterToolbarUi();
  EXPECT_EQ(&ToolbarUiService(), MainToolbarUi());
}

TEST_F(ToolbarUi, AButtonsMenuResourceOpensUnderTheButtonWithRefreshedItems) {
  TFixtureCalls calls;
  calls.EnabledIds = {1000, 1006};
  SetCommandCalls(&calls);
  Bar->BuildControls({100, 180}, 0, 0, 0, INT32_MAX, 800);
  Form->Show();
  TCommandBarButton* arrow = ButtonOf(100, true);
  ASSERT_NE(arrow, nullptr);
  // The drop-down is started at the manager and checked at the service, which shows that the
  // manager reaches the registered one.
  GetToolbarManager().DropDown(arrow);
  ASSERT_NE(MainToolbarUi()->DropDownMenu(), nullptr);
  EXPECT_TRUE(Menu().IsOpen());
  // The bottom-left corner of the button, on the screen.
  const TPoint corner = arrow->ClientToScreen({0, arrow->Height()});
  EXPECT_EQ(MainToolbarUi()->LastPopupPoint(), corner);
  // The items of "NEW", each with its state from the command layer.
  TMenuItem* rtf = FindMenuItemByCommand(Menu(), 1000);
  TMenuItem* doc = FindMenuItemByCommand(Menu(), 1001);
  ASSERT_NE(rtf, nullptr);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(rtf->Enabled());
  EXPECT_FALSE(doc->Enabled());
  // The item object and the native menu item keep separate states, so both are compared: 1000 is
  // in EnabledIds and 1001 is not.
  EXPECT_TRUE(NativeMenuItemState(rtf).Enabled);
  EXPECT_FALSE(NativeMenuItemState(doc).Enabled);

  // The shared menu is filled anew for the next button: nothing of "NEW"
  // stays, and states follow the command layer of that moment.
  Menu().CloseUp();
  // The command layer holds a pointer to this object, so changing the set in place is enough to
  // change the answers at the next opening.
  calls.EnabledIds = {1001};
  GetToolbarManager().DropDown(arrow);
  EXPECT_FALSE(FindMenuItemByCommand(Menu(), 1000)->Enabled());
  EXPECT_TRUE(FindMenuItemByCommand(Menu(), 1001)->Enabled());
  // Appending to the old items instead of replacing them would count the items of both openings.
  EXPECT_EQ(Menu().Items()->Count(), 9);
  Menu().CloseUp();
}

TEST_F(ToolbarUi, TheManagersOwnMenusAndEmptyMenus) {
  TFixtureCalls calls;
  calls.EnabledIds = {12600, 12445};
  SetCommandCalls(&calls);
  Bar->BuildControls({12440, 702, 3620}, 0, 0, 0, INT32_MAX, 800);
  Form->Show();
  // The language button's arrow: the language history's items.
  TCommandBarButton* language = ButtonOf(12440, true);
  ASSERT_NE(language, nullptr);
  GetToolbarManager().DropDown(language);
  EXPECT_TRUE(Menu().IsOpen());
  ASSERT_NE(FindMenuItemByCommand(Menu(), 12445), nullptr);
  EXPECT_TRUE(FindMenuItemByCommand(Menu(), 12445)->Enabled());
  Menu().CloseUp();

  // A menu left empty shows one disabled "(Empty)" item (the table
  // templates of a Clip Library without tables), or "(No history)" for the
  // recently inserted files.
  TTempFolders library;
  // The library root is a global setting. The destructor puts it back even when a failed ASSERT
  // leaves the test early, and since keepRoot is declared after library, it does so before the
  // temporary folder object goes.
  struct TKeepRoot {
    std::string Kept = GetClipLibrary().RootOverride;
    ~TKeepRoot() { GetClipLibrary().RootOverride = Kept; }
  } keepRoot;
  GetClipLibrary().RootOverride = library.Path("Clip Library/");
  struct TCase {
    int32_t Id;
    bool Arrow;
    const char* Text;
  };
  for (const TCase& c : {TCase{15900, true, "(Empty)"}, TCase{3620, false, "(No history)"}}) {
    // These buttons are not on the bar, so they are made by hand and given to the service
    // directly. Each one lives for a single round of the loop, and the menu is closed before the
    // button is destroyed.
    TCommandBarButton button(Form.get());
    button.SetParent(Form.get());
    button.Tag = c.Id;
    button.IsArrow = c.Arrow;
    // Only 15900 has its menu looked up by id and arrow flag; 3620 bypasses that lookup.
    MainToolbarUi()->ShowDropDownMenu(button, c.Id == 3620 ? "" : DropDownMenuOf(c.Id, c.Arrow));
    // Exactly one item also means that nothing of the menu opened before has stayed, and it makes
    // Items(0) below valid.
    ASSERT_EQ(Menu().Items()->Count(), 1) << c.Id;
    EXPECT_EQ(Menu().Items()->Items(0)->Caption(), c.Text);
    EXPECT_FALSE(Menu().Items()->Items(0)->Enabled());
    Menu().CloseUp();
  }
}

TEST_F(ToolbarUi, BoxWarningsGoThroughTheMessageBox) {
  TTestDoc t("text");
  PushCommandTargetDoc(&t.Doc());
  Bar->BuildControls({cmdZoomBox}, 0, 0, 0, INT32_MAX, 800);
  // The bar was built from a single id, so the zoom box is its first control.
  auto* box = dynamic_cast<TCommandBarComboBox*>(Bar->CommandControls()[0]);
  ASSERT_NE(box, nullptr);
  struct TCase {
    const char* Text;
    const char* Message;
  };
  // The text "5" is a number but lies below 10, while "abc" is no number at all, and each has its
  // own message.
  for (const TCase& c :
       {TCase{"5", "The number must be between 10 and 500."}, TCase{"abc", "The specified number is invalid."}}) {
    // Begin supplies the answer for one message box, so the test does not wait for a user. Each
    // case begins and ends its own script, which keeps Shown() to the box of that case.
    TMessageBoxScript::Instance().Begin({idOK});
    box->SetCaption(c.Text);
    GetToolbarManager().DropDownClick(*box);
    ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u) << c.Text;
    EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, c.Message);
    EXPECT_EQ(TMessageBoxScript::Instance().Unexpected(), 0);
    TMessageBoxScript::Instance().End();
  }
  // The target stack outlives the test while t does not, so the push has to be undone here.
  PopCommandTargetDoc();
}

TEST_F(ToolbarUi, UndoAndRedoNamesComeFromTheTargetDocumentsUndoHistory) {
  TTestDoc t("text");
  TDoc& doc = t.Doc();
  EXPECT_EQ(GetToolbarManager().UndoRedoName(false), "");  // no target document
  PushCommandTargetDoc(&doc);
  // The history is built by hand instead of by editing. UndoIndex is the position of the last
  // operation still in effect: at 0, undo names item 0, the paste, and redo names item 1, the font
  // format.
  DocUndo(doc).UndoList = new TList;
  DocUndo(doc).UndoList->Add(new TOperation(doc, 13));  // a paste
  DocUndo(doc).UndoList->Add(new TOperation(doc, 9));   // a font format, undone
  DocUndo(doc).UndoIndex = 0;
  EXPECT_EQ(GetToolbarManager().UndoRedoName(false), "paste");
  EXPECT_EQ(GetToolbarManager().UndoRedoName(true), "font format");
  // With the index on the last of the two operations, redo would need item 2, which does not
  // exist, so its name is empty.
  DocUndo(doc).UndoIndex = 1;
  EXPECT_EQ(GetToolbarManager().UndoRedoName(true), "");
  PopCommandTargetDoc();
}
