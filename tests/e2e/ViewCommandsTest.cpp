// View, window, help and tools commands in the running program: what the
// View menu switches is kept for the next start, the Window menu switches
// documents, F1 and the Help menu hand web pages to the desktop, and the
// Tools menu's commands run or say why they cannot.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Menus.h"
#include "platform/input/Keys.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/tools/SpellingMenu.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/dialogs/settings/ProgramDialogs.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

#include <filesystem>

namespace {

constexpr uint32_t vfSpecialSymbols = 0x40;

bool StatusBarShown(TKdrSession& kdr) {
  TStatusBar* bar = kdr.Main().StatusBar();
  return bar && bar->Visible();
}

TEST(ViewCommands, SpecialSymbolsAndTheStatusBarAreKeptForTheNextStart) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"One two.", "Three."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    ASSERT_TRUE(StatusBarShown(kdr));
    ASSERT_NE(kdr.MenuItem(cmdSpecialSymbols), nullptr);
    EXPECT_FALSE(kdr.MenuItem(cmdSpecialSymbols)->Checked());
    EXPECT_TRUE(kdr.MenuItem(cmdStatusBar)->Checked());
    ASSERT_TRUE(kdr.ClickMenu(cmdSpecialSymbols));
    ASSERT_TRUE(kdr.ClickMenu(cmdStatusBar));
    kdr.Idle();
    EXPECT_TRUE(ViewOptions.Flags & vfSpecialSymbols);
    EXPECT_TRUE(kdr.MenuItem(cmdSpecialSymbols)->Checked());
    EXPECT_FALSE(kdr.MenuItem(cmdStatusBar)->Checked());
    EXPECT_FALSE(StatusBarShown(kdr));
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_TRUE(ViewOptions.Flags & vfSpecialSymbols);
    EXPECT_TRUE(kdr.MenuItem(cmdSpecialSymbols)->Checked());
    EXPECT_FALSE(kdr.MenuItem(cmdStatusBar)->Checked());
    EXPECT_FALSE(StatusBarShown(kdr));
    // Switched back on, it shows again.
    ASSERT_TRUE(kdr.ClickMenu(cmdStatusBar));
    kdr.Idle();
    EXPECT_TRUE(StatusBarShown(kdr));
  }));
}

TEST(ViewCommands, ScrollBarsViewModesWhiteSpaceAndFullScreenFollowTheirCommands) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TOptionsHolder& holder = *GetOptionsHolder();
    const uint8_t bars = holder.CurrentBars[2];
    // Twice the horizontal bar: the byte is back, whatever the vertical bit.
    kdr.Command(cmdHorzScrollBar);
    EXPECT_EQ(holder.CurrentBars[2], bars ^ 1);
    EXPECT_EQ(holder.NormalBars[2], bars ^ 1);
    kdr.Command(cmdHorzScrollBar);
    EXPECT_EQ(holder.CurrentBars[2], bars);

    ASSERT_TRUE(kdr.ClickMenu(cmdDraftView));
    EXPECT_EQ(DocView(*doc).ViewMode, vmDraft);
    EXPECT_TRUE(kdr.MenuItem(cmdDraftView)->Checked());
    ASSERT_TRUE(kdr.ClickMenu(cmdPrintLayoutView));
    EXPECT_EQ(DocView(*doc).ViewMode, vmPrintLayout);

    const uint32_t flags = ViewOptions.Flags;
    kdr.Command(cmdWhiteSpace);
    EXPECT_EQ(ViewOptions.Flags ^ flags, 0x08u);
    kdr.Command(cmdWhiteSpace);
    EXPECT_EQ(ViewOptions.Flags, flags);

    ASSERT_FALSE(kdr.Main().IsFullScreen());
    kdr.Command(cmdFullScreen);
    kdr.Idle();
    EXPECT_TRUE(kdr.Main().IsFullScreen());
    EXPECT_TRUE(kdr.MenuItem(cmdFullScreen)->Checked());
    kdr.Command(cmdFullScreen);
    kdr.Idle();
    EXPECT_FALSE(kdr.Main().IsFullScreen());
  }));
}

TEST(WindowCommands, TheWindowMenuSwitchesBetweenTwoDocumentsAndTypingFollows) {
  TTempFolders tmp;
  const std::string first = tmp.Path("documents/first.rtf");
  const std::string second = tmp.Path("documents/second.rtf");
  WriteFileBytes(first, MakeRtf({"One."}));
  WriteFileBytes(second, MakeRtf({"Two."}));
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    ASSERT_EQ(kdr.OpenDocs().size(), 2u);
    ASSERT_TRUE(kdr.ClickMenu(cmdFirstWindow));
    kdr.Idle();
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    ASSERT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, first);
    kdr.Type("A");
    ASSERT_TRUE(kdr.ClickMenu(cmdFirstWindow + 1));
    kdr.Idle();
    ASSERT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, second);
    kdr.Type("B");
    for (TDoc* doc : kdr.OpenDocs()) EXPECT_EQ(kdr.DocText(*doc), DocFiles(*doc).FilePath == first ? "AOne." : "BTwo.");
  }));
}

TEST(HelpCommands, F1AndTheHelpMenuHandTheirPagesToTheBrowser) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TShellScript& shell = TShellScript::Instance();
    shell.Begin({true, true});
    // F1 in the document window: the help of its context, the contents.
    kdr.Key(VK_F1);
    kdr.Idle();
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].Action, TShellAction::saOpenUrl);
    const std::string help = shell.Requests()[0].Target;
    EXPECT_EQ(help.rfind("https://", 0), 0u) << help;
    EXPECT_NE(help.find("/help/"), std::string::npos) << help;
    // A page of the program's site from the Help menu.
    ASSERT_TRUE(kdr.ClickMenu(cmdHomeSite + 5));
    ASSERT_EQ(shell.Requests().size(), 2u);
    EXPECT_EQ(shell.Requests()[1].Target.rfind("https://", 0), 0u) << shell.Requests()[1].Target;
    EXPECT_NE(shell.Requests()[1].Target.find("tips"), std::string::npos) << shell.Requests()[1].Target;
    // A topic the help has no page for is not offered.
    EXPECT_FALSE(kdr.MenuEnabled(cmdHotKeysHelp));
    // About shows the program's box.
    std::string about;
    TModalDriver driver;
    driver.Then([&] {
      if (TAboutForm* form = FindOpenForm<TAboutForm>()) {
        about = form->Text();
        form->SetModalResult(mrOk);
      }
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdAbout));
    EXPECT_NE(about.find("Kestrane"), std::string::npos) << about;
    shell.End();
  }));
}

const char* const kHunspellDic = "/usr/share/hunspell/en_US.dic";
const char* const kHunspellAff = "/usr/share/hunspell/en_US.aff";

// The system's English Hunspell dictionary becomes the program's English
// spellchecker, as installing a proofing module would make it.
void InstallEnglishSpellchecker() {
  namespace fs = std::filesystem;
  const std::string folder = GetProgramFolder(5);
  fs::copy_file(kHunspellDic, folder + "en_US.dic", fs::copy_options::overwrite_existing);
  fs::copy_file(kHunspellAff, folder + "en_US.aff", fs::copy_options::overwrite_existing);
  WriteFileBytes(folder + "en_US.ksc",
                 "[General]\nLanguage=1033\nEngine=hunspell\n[Fixed Lexicons]\nCount=1\nLexicon1=en_US.dic\n"
                 "[Editable Lexicons]\nCount=0\n");
  GetSpellcheckManager().LoadSpellcheckers();
  GetSpellcheckManager().InvalidateResults();
}

// A client point of the document window where a click puts the caret at
// the offset of the first paragraph.
bool PointOverCharacter(TDocForm& form, int32_t offset, TPoint& point) {
  for (int32_t y = 0; y < form.ClientHeight(); y += 2)
    for (int32_t x = 0; x < form.ClientWidth(); x += 2) {
      TDocHitInfo hit;
      form.HitTest(x, y, hit);
      if (!hit.BesideLine && hit.InLineHeight && hit.Caret.Pos.Par == 0 && hit.Caret.Pos.Offset == offset) {
        point = TPoint{x, y};
        return true;
      }
    }
  return false;
}

TEST(SpellingMenu, ASuggestionReplacesTheMisspeltWordAndIgnoreAllAndAddToDictionaryAcceptIt) {
  if (!std::filesystem::exists(kHunspellDic) || !std::filesystem::exists(kHunspellAff))
    GTEST_SKIP() << "no English Hunspell dictionary is installed";
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24\\lang1033 "
                 "We recieve letters from freinds.}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(form, nullptr);
    InstallEnglishSpellchecker();
    GeneralOptions.SCFlags |= 0x180;
    kdr.Idle();
    TPoint point;
    ASSERT_TRUE(PointOverCharacter(*form, 5, point));
    SimulateMouseDown(form, TMouseButton::mbRight, point.X, point.Y);
    SimulateMouseUp(form, TMouseButton::mbRight, point.X, point.Y);
    kdr.Idle();
    TPopupMenu* menu = SpellingContextMenu();
    ASSERT_NE(menu, nullptr) << "no spelling menu opened";
    TMenuItem* first = nullptr;
    std::vector<std::string> suggestions;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
      TMenuItem* item = menu->Items()->Items(i);
      if (item->Tag >= 0) continue;
      if (!first) first = item;
      suggestions.push_back(item->Caption());
    }
    ASSERT_FALSE(suggestions.empty());
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "receive"), suggestions.end())
        << ::testing::PrintToString(suggestions);
    // The spelling commands of the menu are offered for the word.
    menu->DoPopup(menu->Items());
    TMenuItem* ignore = FindMenuItemByCommand(*menu, 813);
    ASSERT_NE(ignore, nullptr);
    EXPECT_TRUE(ignore->Enabled());
    // The language submenu offers the word's language, checked.
    TMenuItem* english = FindMenuItemByCommand(*menu, -1033);
    ASSERT_NE(english, nullptr);
    EXPECT_TRUE(english->Checked());
    TMenuItem* theItem = nullptr;
    for (int i = 0; i < menu->Items()->Count(); ++i)
      if (menu->Items()->Items(i)->Caption() == "receive") theItem = menu->Items()->Items(i);
    ASSERT_NE(theItem, nullptr);
    SimulateMenuChoice(theItem);
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(*doc), "We receive letters from freinds.");
    // One undo step brings the word back.
    kdr.Command(cmdUndo);
    EXPECT_EQ(kdr.DocText(*doc), "We recieve letters from freinds.");
    // Ignore All from the menu: the word is no longer a misspelling.  (The
    // undo left the word selected; a click puts the caret back in it.)
    ASSERT_TRUE(PointOverCharacter(*form, 5, point));
    kdr.ClickDocument(point.X, point.Y);
    SimulateMouseDown(form, TMouseButton::mbRight, point.X, point.Y);
    SimulateMouseUp(form, TMouseButton::mbRight, point.X, point.Y);
    kdr.Idle();
    ASSERT_TRUE(IsCaretOnMisspelling(*doc));
    SpellingContextMenu()->DoPopup(SpellingContextMenu()->Items());
    ignore = FindMenuItemByCommand(*SpellingContextMenu(), 813);
    ASSERT_NE(ignore, nullptr);
    SimulateMenuChoice(ignore);
    kdr.Idle();
    EXPECT_FALSE(IsCaretOnMisspelling(*doc));
    // Add to Dictionary without a user dictionary offers to make one; the
    // word is then in it and spelt right.
    ASSERT_TRUE(PointOverCharacter(*form, 26, point));
    SimulateMouseDown(form, TMouseButton::mbRight, point.X, point.Y);
    SimulateMouseUp(form, TMouseButton::mbRight, point.X, point.Y);
    kdr.Idle();
    ASSERT_TRUE(IsCaretOnMisspelling(*doc));
    SpellingContextMenu()->DoPopup(SpellingContextMenu()->Items());
    TMenuItem* add = FindMenuItemByCommand(*SpellingContextMenu(), 816);
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->Enabled());
    kdr.Answer({idYes});
    SimulateMenuChoice(add);
    kdr.Idle();
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("No custom dictionary"), std::string::npos) << kdr.Shown()[0].Text;
    EXPECT_FALSE(IsCaretOnMisspelling(*doc));
    TSpellchecker* checker = GetSpellcheckManager().GetSpellchecker(1033, true, false);
    ASSERT_NE(checker, nullptr);
    ASSERT_EQ(checker->EditableLexicons.size(), 1u);
    EXPECT_NE(ReadFileBytes(checker->EditableLexicons[0]).find("freinds"), std::string::npos);
    // A correct word opens no spelling menu.
    menu = nullptr;
    ASSERT_TRUE(PointOverCharacter(*form, 13, point));
    const TPopupMenu* before = SpellingContextMenu();
    SimulateMouseDown(form, TMouseButton::mbRight, point.X, point.Y);
    SimulateMouseUp(form, TMouseButton::mbRight, point.X, point.Y);
    kdr.Idle();
    EXPECT_EQ(SpellingContextMenu(), before);
  }));
}

TEST(ToolsCommands, SpellingOptionsToggleAndWordCountReports) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"One two three."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    const uint32_t flags = GeneralOptions.SCFlags;
    kdr.Command(cmdUnderlineMisspellings);
    EXPECT_EQ(GeneralOptions.SCFlags ^ flags, 0x100u);
    kdr.Command(cmdUnderlineMisspellings);
    EXPECT_EQ(GeneralOptions.SCFlags, flags);
    // Switching spelling as you type off while Vizav Eriz is on asks first;
    // No keeps both.
    EditOptions.Flags |= 0x1000;
    GeneralOptions.SCFlags |= 0x80;
    kdr.Answer({idNo});
    kdr.Command(cmdSpellAsYouType);
    EXPECT_TRUE(GeneralOptions.SCFlags & 0x80);
    EXPECT_TRUE(EditOptions.Flags & 0x1000);
    kdr.Answer({idYes});
    kdr.Command(cmdSpellAsYouType);
    EXPECT_FALSE(GeneralOptions.SCFlags & 0x80);
    EXPECT_FALSE(EditOptions.Flags & 0x1000);
    // On again: the offer to switch Vizav Eriz back on.
    kdr.Answer({idYes});
    kdr.Command(cmdSpellAsYouType);
    EXPECT_TRUE(GeneralOptions.SCFlags & 0x80);
    EXPECT_TRUE(EditOptions.Flags & 0x1000);
    EXPECT_EQ(kdr.Shown().size(), 3u);
    // Word count reports the document's words.
    kdr.Answer({idOK});
    kdr.Command(cmdWordCount);
    ASSERT_EQ(kdr.Shown().size(), 4u);
    EXPECT_NE(kdr.Shown()[3].Text.find('3'), std::string::npos) << kdr.Shown()[3].Text;
  }));
}

}  // namespace
