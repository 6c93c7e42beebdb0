/*
 * Checks what the registered rules do to single menu items. The fixture installs a neutral command
 * layer, a list of open windows and the rules, and takes them down again in reverse order. The
 * main test walks a table: a case sets up its state, a fresh item with the command id in its Tag
 * is refreshed, and caption, visibility and check mark are compared. The cases share one document,
 * so state left by one row can reach the next unless the loop or the row sets it.
 */
#include "ui/commands/menus/MenuItemRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/formats/FormatRecords.h"
#include "platform/controls/Menus.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/ui/commands/manager/CommandTestSupport.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/menus/CommandCalls.h"
#include "ui/commands/menus/MenuRefresh.h"

namespace {

// Every command enabled, none checked: the items show only what the rules
// under test decide.
class TAllEnabled : public TCommandCalls {
 public:
  bool Enabled(TCommandId) override { return true; }
  int Checked(TCommandId) override { return csUnchecked; }
};

class TWindows : public TMenuDocumentSource {
 public:
  // The index of the active window goes out through the reference; at -1 no entry of Names is
  // active.
  std::vector<std::string> OpenWindowCaptions(int32_t& active) override {
    active = Active;
    return Names;
  }
  std::vector<std::string> Names;
  int32_t Active = -1;
};

class MenuItemRules : public CommandTest {
 protected:
  // Calls and Windows are members, so they exist before this body passes out their addresses and
  // are still alive when the destructor takes them back.
  MenuItemRules() {
    SetCommandCalls(&Calls);
    SetMenuDocumentSource(&Windows);
    RegisterMenuItemRules();
  }
  ~MenuItemRules() override {
    ClearMenuItemRules();
    SetMenuDocumentSource(nullptr);
    SetCommandCalls(nullptr);
    // The mode outlives the fixture, so the overwrite case must not leave its 1 to later tests.
    InsertOverwrite() = 0;
  }
  // The item of the id after a refresh.
  struct TShown {
    std::string Caption;
    bool Visible, Checked;
  };
  // The parent owns the item and dies on return, so the results are copied out first. The default
  // caption "?" stands for a text that a rule has to fill in.
  TShown Refresh(int32_t id, const char* caption = "?") {
    TMenuItem parent(0);
    TMenuItem* item = parent.Add(std::make_unique<TMenuItem>(0));
    item->SetCaption(caption);
    item->Tag = id;
    RefreshMenuItem(*item, true);
    return {item->Caption(), item->Visible(), item->Checked()};
  }
  void SetSpacing(TDoc& doc, int32_t before, int32_t after) {
    ParFormatSetProp(DocFormats(doc).SelectionParFormat, ppSpaceBefore, before);
    ParFormatSetProp(DocFormats(doc).SelectionParFormat, ppSpaceAfter, after);
  }

  TAllEnabled Calls;
  TWindows Windows;
  // Without its markers the first paragraph reads "See one and two.": "one" starts at 4 and "two"
  // at 12. A selection from 0 to 16 therefore covers both links, one from 5 to 6 lies inside the
  // first.
  TTestDoc Links{"See {<L1:0:88}one{>L1} and {<L2:0:88}two{>L2}.\nNo bookmark here."};
};

}  // namespace

TEST_F(MenuItemRules, CaptionsVisibilityAndMarksFollowTheState) {
  TDoc& doc = Links.Doc();
  SetActiveDoc(&doc);
  // A spacing of 240 counts as toggled, while 100 and 120 do not. The combined item 9246 offers
  // removal when both are 240, adding when neither is, and hides when just one is. A window name
  // is put in the side by side caption when there is one other window, with its ampersand doubled.
  const struct {
    const char* Name;
    int32_t Id;
    std::function<void()> Setup;
    std::string Caption;
    bool Visible, Checked;
  } cases[] = {
      {"bank hidden", 6400, [] {}, "&Show", true, false},
      {"bank shown", 6400, [&] { Host.Queries.insert(TCommandQuery::VedovoRudaVisible); }, "&Hide", true, false},
      {"side by side on", 90400, [&] { Host.Queries.insert(TCommandQuery::SideBySide); }, "Close Side by Side", true,
       false},
      {"two documents", 90400,
       [&] {
         Windows.Names = {"a.rtf", "b & c.rtf"};
         Windows.Active = 0;
       },
       "View Side by Side With \"b && c.rtf\"", true, false},
      {"three documents", 90400,
       [&] {
         Windows.Names = {"a.rtf", "b.rtf", "c.rtf"};
         Windows.Active = 2;
       },
       "View Side by Side With ...", true, false},
      {"no table selection", 16150, [] {}, "Delete Cells...", true, false},
      {"no spacing", 9240, [&] { SetSpacing(doc, 0, 0); }, "Add Spacing &Before", true, false},
      {"spacing before", 9240, [&] { SetSpacing(doc, 240, 0); }, "Remove Spacing &Before", true, false},
      {"spacing after", 9243, [&] { SetSpacing(doc, 0, 240); }, "Remove Spacing &After", true, false},
      {"both toggled", 9246, [&] { SetSpacing(doc, 240, 240); }, "Remove &Spacing Before && After", true, false},
      {"one toggled", 9246, [&] { SetSpacing(doc, 240, 120); }, "Add &Spacing Before && After", false, false},
      {"neither toggled", 9246, [&] { SetSpacing(doc, 100, 120); }, "Add &Spacing Before && After", true, false},
      {"insert mode", 3720, [] { InsertOverwrite() = 0; }, "Toggle", true, true},
      {"overwrite mode", 3720, [] { InsertOverwrite() = 1; }, "Toggle", true, false},
      {"no bookmarks", 4510, [] {}, "Previous", false, false},
      {"two hyperlinks", 150222, [&] { DocSelection(doc).SetSelection(0, 0, 0, 16, 0); }, "&Hyperlinks (2)", true,
       false},
      {"one hyperlink", 150222, [&] { DocSelection(doc).SetSelection(0, 5, 0, 6, 0); }, "&Hyperlink", true, false},
      {"no notes", 150224, [] {}, "&Footnotes (0)", true, false},
      {"notes of both kinds", 150226, [] {}, "&Footnotes (0) && Endnotes (0)", true, false},
      {"no objects", 150200, [] {}, "Pic&tures (0)", true, false},
      {"installed copy", 660, [] {}, "Install as portable", true, false},
  };
  for (const auto& c : cases) {
    // Spacing and insert mode are not reset here, so the rows that depend on them set them
    // themselves.
    Host.Queries.clear();
    Windows.Names.clear();
    Windows.Active = -1;
    DocSelection(doc).SetSelection(0, 0, 0, 0, 0);
    c.Setup();
    // The rules for these two ids leave the caption alone, so a real text goes in and must come
    // back unchanged.
    const char* own = c.Id == 3720 ? "Toggle" : c.Id == 4510 ? "Previous" : "?";
    const TShown shown = Refresh(c.Id, own);
    EXPECT_EQ(shown.Caption, c.Caption) << c.Name;
    EXPECT_EQ(shown.Visible, c.Visible) << c.Name;
    EXPECT_EQ(shown.Checked, c.Checked) << c.Name;
  }
}

// Item 3720 loses the check mark that shows insert mode when there is a document, and the note
// count falls back to 0.
TEST_F(MenuItemRules, WithoutADocumentTheDocumentRulesFallBack) {
  SetActiveDoc(nullptr);
  EXPECT_FALSE(Refresh(4510, "Previous").Visible);
  EXPECT_FALSE(Refresh(3720, "Toggle").Checked);
  EXPECT_EQ(Refresh(16150).Caption, "Delete Cells...");
  EXPECT_EQ(Refresh(150224).Caption, "&Footnotes (0)");
}
