/*
 * Loads menus by resource name and checks the captions, tags and nesting of the resulting item
 * trees. For translations a test builds a zip in memory, LoadPack writes it to the language pack
 * folder and switches the language, and the same load call then gives the translated menu. The
 * remaining tests cover the search by command, appending one menu to another, popup menus made on
 * demand and the menus of a main window.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"
#include "ui/commands/menus/MenuLoader.h"

namespace menuloadertest {

namespace {

// The captions of an item's children, "|"-separated.
std::string Captions(const TMenuItem* item) {
  // Separators come out as "-" and a submenu gives just its own caption, so one string pins the
  // number and order of the items on a single level.
  std::string s;
  for (int i = 0; i < item->Count(); ++i) s += (i ? "|" : "") + item->Items(i)->Caption();
  return s;
}

// Compares the whole caption, ampersand included, and looks at direct children only; the result is
// null when none matches.
TMenuItem* Child(TMenuItem* item, const std::string& caption) {
  for (int i = 0; i < item->Count(); ++i)
    if (item->Items(i)->Caption() == caption) return item->Items(i);
  return nullptr;
}

class MenuLoading : public ::testing::Test {
 protected:
  // The language is global state. The pack is closed while the temporary folders still exist, then
  // the code is cleared and loading runs again; otherwise later tests would still get the "xx"
  // menus.
  void TearDown() override {
    CloseLanguagePack();
    SetInterfaceLanguageCode("");
    LoadLanguagePack();
    ResetTxts();
  }
  // The zip must be in place before the language is loaded, and its name must match the code: "xx"
  // is looked up as xx.zip.
  void LoadPack(const TTestZip& zip) {
    std::filesystem::create_directories(LanguagePackFolder());
    WriteFileBytes(LanguagePackFolder() + "xx.zip", zip.Bytes());
    SetInterfaceLanguageCode("xx");
    LoadLanguagePack();
  }
  TTempFolders Folders;
  TForm Owner{nullptr};
};

TEST_F(MenuLoading, BuiltInMenuGivesTreeWithTagsAndSharedPasteOptions) {
  TPopupMenu menu(&Owner);
  LoadMenuFromResource(menu, "CLIPBRD");
  EXPECT_EQ(Captions(menu.Items()),
            "C&ut|&Copy|&Paste|Pa&ste Options|&Delete|-|Appe&nd to Vedovo Ruda|&Add to Clip Library...|"
            "Sa&ve Selection As...");
  // Item 3370 gets these six children from the shared paste options menu, not from the item list
  // of CLIPBRD itself.
  TMenuItem* paste = menu.Items()->Items(3);
  EXPECT_EQ(paste->Tag, 3370);
  EXPECT_EQ(Captions(paste),
            "Paste As &Environment|Paste As New &Rows|Paste As New Colu&mns|Paste &Cells|Paste As Cell Co&ntents|"
            "Paste &Special...");
  EXPECT_EQ(paste->Items(5)->Tag, 3400);
  EXPECT_EQ(menu.Items()->Items(0)->Tag, 3420);
}

TEST_F(MenuLoading, TranslatedMenuTakesThePlaceOfTheBuiltInOne) {
  // A leading blank makes a line the child of the line above, and the number after the tilde
  // becomes the Tag. "Sti&l" has no number because it only opens a submenu.
  TTestZip zip;
  zip.Add("General.txt", "")
      .Add("Menus/TBAR.txt",
           "&Zeigen~6071\n"
           "Sti&l\n"
           " Werkzeug&leisten~6078\n")
      // The data's own children of item 3370 give way to the shared menu.
      .Add("Menus/CLIPBRD.txt", "&Kopieren~3340\n?~3370\n Eigenes~1\n");
  LoadPack(zip);
  TPopupMenu tbar(&Owner);
  LoadMenuFromResource(tbar, "TBAR");
  EXPECT_EQ(Captions(tbar.Items()), "&Zeigen|Sti&l");
  EXPECT_EQ(Captions(tbar.Items()->Items(1)), "Werkzeug&leisten");
  EXPECT_EQ(tbar.Items()->Items(1)->Items(0)->Tag, 6078);

  TPopupMenu clip(&Owner);
  LoadMenuFromResource(clip, "CLIPBRD");
  ASSERT_EQ(clip.Items()->Count(), 2);
  TMenuItem* paste = clip.Items()->Items(1);
  // The translated "Eigenes" is gone. The pack has no text for the shared menu, so the six
  // built-in options appear, starting with 3380.
  EXPECT_EQ(paste->Count(), 6);
  EXPECT_EQ(paste->Items(0)->Tag, 3380);
}

TEST_F(MenuLoading, InvalidTranslationFallsBackToTheBuiltInMenu) {
  TTestZip zip;
  // The id "sechs" is no number. One bad line rejects the whole text, so the valid first line does
  // not appear either and the menu never mixes two languages.
  zip.Add("General.txt", "").Add("Menus/STATBAR.txt", "&Verbergen~6140\n&Breite~sechs\n");
  LoadPack(zip);
  TPopupMenu menu(&Owner);
  LoadMenuFromResource(menu, "STATBAR");
  EXPECT_EQ(Captions(menu.Items()), "&Hide Status Bar|&Maximum Width|&Customize Status Bar...");
}

TEST_F(MenuLoading, FindMenuItemByCommandPrefersTheDeepestLastOccurrence) {
  TPopupMenu menu(&Owner);
  LoadMenuFromResource(menu, "DOCBAR");
  // 6121 (top) lies in the submenu "Document Bar Position".
  TMenuItem* top = FindMenuItemByCommand(menu, 6121);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->Caption(), "&Top");
  EXPECT_EQ(top->Parent()->Tag, 0);
  EXPECT_EQ(FindMenuItemByCommand(menu, 999999), nullptr);

  TPopupMenu twice(&Owner);
  // The parent takes ownership; the returned pointer stays usable as long as the menu lives, which
  // lets the next calls add below it.
  auto add = [](TMenuItem* parent, const char* caption, intptr_t tag) {
    auto item = std::make_unique<TMenuItem>();
    item->SetCaption(caption);
    item->Tag = tag;
    return parent->Add(std::move(item));
  };
  add(twice.Items(), "first", 5);
  TMenuItem* sub = add(twice.Items(), "sub", 5);
  add(sub, "deep", 5);
  add(sub, "deep last", 5);
  add(twice.Items(), "last", 7);
  // Four items carry 5. A search that stopped at the first match would give "first", one that
  // preferred the top level "sub". "last" comes later but has another tag.
  EXPECT_EQ(FindMenuItemByCommand(twice, 5)->Caption(), "deep last");
}

TEST_F(MenuLoading, AppendPutsTheMenuInFrontOfTheChildren) {
  TPopupMenu menu(&Owner);
  LoadMenuFromResource(menu, "HSCRLBAR");
  AppendMenuFromResource(*menu.Items(), "VSCRLBAR");
  // Both captions are the same, so the tags have to show the order: 6081 from the appended
  // VSCRLBAR comes before 6080.
  EXPECT_EQ(Captions(menu.Items()), "&Hide|&Hide");
  EXPECT_EQ(menu.Items()->Items(0)->Tag, 6081);
  EXPECT_EQ(menu.Items()->Items(1)->Tag, 6080);
}

TEST_F(MenuLoading, PopupMenuIsMadeOnceAndMainMenuSitsOnItsForm) {
  TPopupMenu* variable = nullptr;
  TPopupMenu* made = GetPopupMenu(variable, "SELECT", &Owner);
  ASSERT_NE(made, nullptr);
  // The second call with the same variable must return the first menu instead of building another.
  EXPECT_EQ(GetPopupMenu(variable, "SELECT", &Owner), made);
  EXPECT_EQ(made->Items()->Count(), 6);
  EXPECT_TRUE(made->Items()->Items(0)->OnClick);
  EXPECT_TRUE(made->OnPopup);

  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  const TMainWindowMenus menus = CreateMainWindowMenus(form);
  ASSERT_NE(menus.Main, nullptr);
  EXPECT_EQ(menus.Main->Items()->Count(), 7);
  EXPECT_GT(form.MenuBarHeight(), 0);
  EXPECT_NE(Child(menus.ToolBand->Items(), "&Customize..."), nullptr);
  EXPECT_NE(menus.DocumentBar, nullptr);
  EXPECT_NE(menus.StatusBar, nullptr);
  // Looks at the native menu, to show that caption and submenu arrived there and not just in the
  // item tree.
  const TNativeMenuState file = NativeMenuItemState(menus.Main->Items()->Items(0));
  EXPECT_EQ(file.Text, "&File");
  EXPECT_TRUE(file.HasSubmenu);
}

}  // namespace

}  // namespace menuloadertest
