// The toolbar manager's own drop-down menus: their items and what a choice
// does.
#include "ui/commands/toolbars/ToolbarMenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Menus.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/CommandCalls.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/TextIds.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/graphics/Graphics.h"
#include "ui/commands/formatpanes/FormatPalette.h"
#include "ui/commands/formatpanes/FormatSamples.h"
#include "ui/commands/formatting/ListGallery.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"

namespace {

// Checks the drop-down menus that are filled by name. The tests call FillOwnDropDownMenu with a
// bracketed menu name and a document or null, then read captions, tags, pictures and check marks
// and click items. A click shows up either as a command, which the recorder installed by the
// fixture keeps as text without carrying it out, or as a change in the document or the Format
// Brush. Tests that need a document push it as the command target before filling the menu, and the
// fixture clears those targets afterwards.
class TNotedCalls : public TCommandCalls {
 public:
  bool Enabled(TCommandId) override { return true; }
  void Execute(TCommandId id) override { Run.push_back(std::to_string(id)); }
  // Reads the number during the call, so the record holds no pointer into the caller; value must
  // point to an int32_t.
  void ExecuteParam(TCommandId id, const void* value) override {
    // The value commands take a 32-bit number.
    Run.push_back(std::to_string(id) + ":" + std::to_string(*static_cast<const int32_t*>(value)));
  }
  // Calls in the order they came, a bare id from Execute and "id:value" from ExecuteParam.
  std::vector<std::string> Run;
};

class ToolbarMenus : public ::testing::Test {
 protected:
  void SetUp() override { SetCommandCalls(&Calls); }
  // The recorder is a member of the fixture, so it has to be uninstalled before the fixture goes.
  // The tests push a target document without popping it; the loop keeps it from carrying over into
  // the next test.
  void TearDown() override {
    SetCommandCalls(nullptr);
    while (GetCommandTargetDoc()) PopCommandTargetDoc();
  }
  // First item of the fixture's own Menu with exactly this caption, or null. Menus local to a test
  // are not searched.
  TMenuItem* Item(const std::string& caption) {
    for (int i = 0; i < Menu.Items()->Count(); ++i)
      if (Menu.Items()->Items(i)->Caption() == caption) return Menu.Items()->Items(i);
    return nullptr;
  }
  TNotedCalls Calls;
  TPopupMenu Menu{nullptr};
};

}  // namespace

TEST_F(ToolbarMenus, TheUnderlineMenuListsEveryKindAndAChoiceAppliesIt) {
  ASSERT_TRUE(FillOwnDropDownMenu(Menu, "<Underline>", nullptr));
  ASSERT_EQ(Menu.Items()->Count(), 18);
  EXPECT_EQ(Menu.Items()->Items(0)->Caption(), "None");
  ASSERT_NE(Item("Double"), nullptr);
  Item("Double")->Click();
  Item("Wave heavy")->Click();
  // Both choices send the same command and differ only in the value. The value is not the item's
  // position: 27 lies beyond the 18 items.
  EXPECT_EQ(Calls.Run, (std::vector<std::string>{"212400:3", "212400:27"}));
  // Not one of the manager's menus.
  TPopupMenu other(nullptr);
  EXPECT_FALSE(FillOwnDropDownMenu(other, "NEW", nullptr));
}

TEST_F(ToolbarMenus, AColumnLayoutAppliesToTheSectionAtTheCaret) {
  TTestDoc t("First paragraph\nSecond paragraph");
  TDoc& doc = t.Doc();
  PushCommandTargetDoc(&doc);
  ASSERT_TRUE(FillOwnDropDownMenu(Menu, "<Columns>", &doc));
  ASSERT_EQ(Menu.Items()->Count(), 8);
  // "2 columns" starts the second menu column.
  ASSERT_NE(Item("2 columns"), nullptr);
  EXPECT_TRUE(Item("2 columns")->Break());
  Item("3 columns")->Click();
  TSection* section = DocSections(doc).GetSectionOfPar(0);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->Props.ColumnCount, 3);
  EXPECT_EQ(section->Props.EqualWidth, 1);
  // "Left": two columns, the first the narrow one.
  Item("Left")->Click();
  // Fetched again so that the checks do not depend on the earlier pointer surviving the second
  // layout change.
  section = DocSections(doc).GetSectionOfPar(0);
  EXPECT_EQ(section->Props.ColumnCount, 2);
  EXPECT_EQ(section->Props.EqualWidth, 0);
  EXPECT_LT(section->Props.Columns[0].Width, section->Props.Columns[1].Width);
  // Without a document the layouts cannot be chosen.
  TPopupMenu none(nullptr);
  // Filling still succeeds with a null document: the result says that the name is known, while the
  // items come out disabled.
  ASSERT_TRUE(FillOwnDropDownMenu(none, "<Columns>", nullptr));
  EXPECT_FALSE(none.Items()->Items(0)->Enabled());
}

TEST_F(ToolbarMenus, TheDateAndTimeMenusOfferTheLanguagesFormatsAndMarkTheDefault) {
  for (const bool times : {false, true}) {
    // A fresh menu for each pass, whereas Calls.Run gathers the clicks of both.
    TPopupMenu menu(nullptr);
    ASSERT_TRUE(FillOwnDropDownMenu(menu, times ? "<TimeFormats>" : "<DateFormats>", nullptr));
    ASSERT_GT(menu.Items()->Count(), 1) << times;
    int checked = 0;
    for (int i = 0; i < menu.Items()->Count(); ++i) {
      TMenuItem* item = menu.Items()->Items(i);
      EXPECT_GE(item->Tag, 4260) << item->Caption();
      EXPECT_FALSE(item->Caption().empty());
      // Adds 1 for each checked item, so the sum must end at exactly 1.
      checked += item->Checked();
    }
    EXPECT_EQ(checked, 1) << times;
    // A choice runs the format's command.
    menu.Items()->Items(0)->Click();
  }
  ASSERT_EQ(Calls.Run.size(), 2u);
  // stoi stops at the first non-digit, so this reads the id whether or not a ":value" follows.
  EXPECT_GE(std::stoi(Calls.Run[0]), 4260);
}

TEST_F(ToolbarMenus, TheListMenusShowNoneAndEveryGalleryEntryOfTheirKindAndMarkTheSelectionsList) {
  TTestDoc t("First\nSecond");
  TDoc& doc = t.Doc();
  PushCommandTargetDoc(&doc);
  GetListGallery();
  // Entries count from 0, while the menu puts None first: entry 1 is therefore menu item 2, the
  // one expected to be marked below.
  ApplyGalleryEntry(doc, gkBullets, 1);
  DocSelection(doc).SelectionChanged();
  ASSERT_NE(DocLists(doc).GetParList(0), nullptr);
  const struct {
    const char* Name;
    int Kind;
    // Sizes before DPI scaling; the checks pass them through ScaleByDpi.
    int32_t Width, Height;
  } menus[] = {
      {"<Bullets>", gkBullets, 70, 50}, {"<Numbering>", gkNumbering, 90, 120}, {"<OutlineLists>", gkOutline, 120, 200}};
  // TColor keeps red in the lowest byte, so 0xFF0000 is blue and 0xFFFF00 is cyan.
  constexpr TColor cyan = 0xFFFF00, blue = 0xFF0000;
  for (const auto& m : menus) {
    SCOPED_TRACE(m.Name);
    TPopupMenu menu(nullptr);
    ASSERT_TRUE(FillOwnDropDownMenu(menu, m.Name, &doc));
    const size_t entries = GalleryKindLists(m.Kind).size();
    ASSERT_EQ(menu.Items()->Count(), static_cast<int>(entries) + 1);
    EXPECT_EQ(menu.Items()->Items(0)->Caption(), Txt(txtNone));
    for (int i = 0; i < menu.Items()->Count(); ++i) {
      const TMenuItem* item = menu.Items()->Items(i);
      ASSERT_NE(item->Picture, nullptr);
      ASSERT_NE(item->HighlightedPicture, nullptr);
      EXPECT_EQ(item->Picture->Width(), ScaleByDpi(m.Width));
      EXPECT_EQ(item->Picture->Height(), ScaleByDpi(m.Height));
      EXPECT_NE(item->Picture->Pixel(0, 0), blue);
      // The corner pixel belongs to the outer edge, which shows the highlight; the pixel at (1, 1)
      // shows the mark of the current list.
      EXPECT_EQ(item->HighlightedPicture->Pixel(0, 0), blue);
      // Only the selection's bullets (entry 1) get the inner frame.
      const bool current = m.Kind == gkBullets && i == 2;
      EXPECT_EQ(item->Picture->Pixel(1, 1) == cyan, current) << i;
    }
    // The recorder applies nothing, so these clicks leave the bullets in place for the menus still
    // to come.
    menu.Items()->Items(0)->Click();
    menu.Items()->Items(1)->Click();
  }
  // None sends -1 and the first entry 0, that is, the item's index minus one, with a separate
  // command for each kind.
  EXPECT_EQ(Calls.Run, (std::vector<std::string>{"9320:-1", "9320:0", "9321:-1", "9321:0", "9322:-1", "9322:0"}));
  // Without a document nothing can be chosen.
  TPopupMenu none(nullptr);
  ASSERT_TRUE(FillOwnDropDownMenu(none, "<Bullets>", nullptr));
  EXPECT_FALSE(none.Items()->Items(0)->Enabled());
}

// The palette's formats as their samples, as wide as their names need
// within the menu's bounds; the format the Format Brush holds is framed red
// while the brush is on, and a choice without a selection loads the brush.
TEST_F(ToolbarMenus, TheFormatPaletteMenuShowsEachFormatAsItsSample) {
  // The palette outlives a test, so it is dropped here and again at the end; the numbers used
  // below count on a fresh one.
  FreeFormatPalette();
  // A copy, because GetFormatBrush gives access to the shared brush, which is put back at the end.
  const TFormatBrush brushBefore = GetFormatBrush();
  TTestDoc t("Some text");
  TDoc& doc = t.Doc();
  PushCommandTargetDoc(&doc);
  TFormatPalette& palette = GetFormatPalette();
  const int32_t wide = palette.Add(nullptr);
  // 120 wide letters push the sample past the upper width limit, which is checked further down.
  ASSERT_TRUE(palette.Rename(wide, std::u16string(120, u'W')));
  SetMouseFormatTool(mftFormatBrush);
  // Palette numbers start at 1, so format 2 is menu item 1, the one framed red.
  palette.LoadIntoBrush(2);
  ASSERT_TRUE(FillOwnDropDownMenu(Menu, "<FormatPalette>", &doc));
  ASSERT_EQ(Menu.Items()->Count(), palette.Count());
  constexpr TColor red = 0x0000FF;
  for (int i = 0; i < Menu.Items()->Count(); ++i) {
    const TMenuItem* item = Menu.Items()->Items(i);
    SCOPED_TRACE(item->Caption());
    // The tag is the negated palette number: item 0 has -1, item 1 has -2.
    EXPECT_EQ(item->Tag, -(i + 1));
    ASSERT_NE(item->Picture, nullptr);
    ASSERT_NE(item->HighlightedPicture, nullptr);
    EXPECT_EQ(item->Picture->Height(), FormatSampleRowHeight());
    EXPECT_GE(item->Picture->Width(), ScaleByDpi(50));
    EXPECT_LE(item->Picture->Width(), ScaleByDpi(300));
    EXPECT_EQ(item->Picture->Pixel(0, 0) == red, i == 1) << "only the brush's format is framed red";
    EXPECT_TRUE(item->Enabled());
  }
  EXPECT_EQ(Menu.Items()->Items(0)->Caption(), "No formatting");
  EXPECT_EQ(Menu.Items()->Items(wide - 1)->Picture->Width(), ScaleByDpi(300)) << "a long name is cut";
  Item("Italic")->Click();
  // Looks up the palette number by name; 0 is no valid number and means not found.
  int32_t italic = 0;
  for (int32_t i = 1; i <= palette.Count(); ++i)
    if (Utf16ToUtf8(palette.Item(i)->DisplayName) == "Italic") italic = i;
  ASSERT_GT(italic, 0);
  EXPECT_TRUE(palette.IsInBrush(italic));
  // Without a document nothing can be chosen.
  TPopupMenu none(nullptr);
  ASSERT_TRUE(FillOwnDropDownMenu(none, "<FormatPalette>", nullptr));
  EXPECT_FALSE(none.Items()->Items(0)->Enabled());
  SetMouseFormatTool(mftNone);
  GetFormatBrush() = brushBefore;
  FreeFormatPalette();
}
