// Language packs and proofing modules fetched by the running program from a
// local https host (its certificate signed by a test authority only this
// process trusts) that publishes their checksums in its update list: the
// Accessibility page of Tools > Options... downloads a missing interface
// pack that the next start then uses; the spelling menu of a word without
// spellchecker, and the spellcheck run (F7) meeting such a word, download
// its language's module, which checks the words at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>

#include "foundation/CommandIds.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/system/HttpStream.h"
#include "platform/testing/TestHttpsServer.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/personalize/Personalize.h"
#include "services/tools/SpellingMenu.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/dialogs/options/OptionsDialog.h"
#include "ui/dialogs/options/OptionsMorePages.h"
#include "ui/dialogs/settings/CheckListBox.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"
#include "ui/proofing/SpellcheckForm.h"

namespace languagedownloadstest {

namespace fs = std::filesystem;

namespace {

// Position of the page in the options dialog's category list. The test selects the page by this
// index, so a page put in before it means a new number here.
constexpr int kAccessibilityPage = 7;

// FileSha256Hex reads a file, so the bytes take a detour through sample.bin in the test's own
// folder. The file is removed again before returning, which lets the next call reuse the name and
// leaves nothing behind for the program to find.
std::string Sha256Of(const TTempFolders& tmp, const std::string& bytes) {
  const std::string path = tmp.Path("sample.bin");
  WriteFileBytes(path, bytes);
  const std::string sha = FileSha256Hex(path);
  fs::remove(path);
  return sha;
}

// The zip is built anew on each call: once for its checksum, once per request and once for the
// final comparison. The builds must therefore come out byte for byte the same. Text 246 is the one
// the second start looks up, and version 7 matches "fr=7" in the update list.
std::string FrenchPack() {
  return TTestZip().Add("General.txt", "246 Désinstaller Kestrane\n").Add("Version.txt", "7").Bytes();
}

// The dictionary holds "Das", "Haus" and "ist" but not "gruen", so the sentence "Das Haus ist
// gruen." has exactly one unknown word. Language 1031 is 0x0407, the language that \lang1031 gives
// the text. Like the pack, the module must build to the same bytes each time, or its checksum
// would not match.
std::string GermanModule() {
  return TTestZip()
      .Add("de_DE.ksc",
           "[General]\nLanguage=1031\nEngine=hunspell\n[Fixed Lexicons]\nCount=1\nLexicon1=de_DE.dic\n"
           "[Editable Lexicons]\nCount=0\n")
      .Add("de_DE.aff", "SET UTF-8\n")
      .Add("de_DE.dic", "3\nDas\nHaus\nist\n")
      .Bytes();
}

// The program's web host for one scenario: the update list with the
// checksums, the pack and the module.
struct TLocalHost {
  // Declared before Server because the request handler reads it: members are destroyed in reverse
  // order, so the text outlives the server.
  std::string List;
  // The handler captures this, so a TLocalHost has to stay where it was built and must not be
  // copied. A path outside the three known ones gets a 404.
  TTestHttpsServer Server{kTestServerCertificatePem, kTestServerKeyPem, [this](const TTestHttpRequest& request) {
                            TTestHttpResponse r;
                            if (request.Path == "/update_kestrane_en.txt")
                              r.Body = List;
                            else if (request.Path == "/lang/fr.zip")
                              r.Body = FrenchPack();
                            else if (request.Path == "/download/spellcheck/de_new.zip")
                              r.Body = GermanModule();
                            else
                              r.Status = 404;
                            return r;
                          }};
  explicit TLocalHost(const TTempFolders& tmp) {
    // The keys under [SHA256] are the request paths without the leading slash: "lang/fr.zip"
    // stands for "/lang/fr.zip". The checksums come from the same builders that the handler serves
    // from, so a changed pack or module needs no change here.
    List = "[General]\nUpdate_Count=0\n[UI_LangPacks]\nfr=7\n[SHA256]\nlang/fr.zip=" + Sha256Of(tmp, FrenchPack()) +
           "\ndownload/spellcheck/de_new.zip=" + Sha256Of(tmp, GermanModule()) + "\n";
    // The list is filled and the authority trusted before the program is pointed at the server, so
    // its first request already finds both.
    TrustExtraCertificateAuthority(kTestAuthorityPem);
    SetProgramWebHost(Server.Host());
  }
  // The trust holds for the whole process, so it is taken back here and does not reach into the
  // next scenario.
  ~TLocalHost() { TrustExtraCertificateAuthority(""); }
  // Counts exact matches, so the path is given with its leading slash. The tests expect 1, which
  // catches a repeated download as well as a missing one.
  int Requests(const std::string& path) {
    int n = 0;
    for (const TTestHttpRequest& r : Server.Requests()) n += r.Path == path;
    return n;
  }
};

// A client point over the character at an offset of the first paragraph.
bool PointOver(TDocForm& form, int32_t offset, TPoint& point) {
  // Asks the window's own hit test at every second pixel, row by row, instead of computing a
  // position from fonts and margins. The first match wins, and point stays untouched when there is
  // none.
  for (int32_t y = 0; y < form.ClientHeight(); y += 2)
    for (int32_t x = 0; x < form.ClientWidth(); x += 2) {
      TDocHitInfo hit;
      form.HitTest(x, y, hit);
      // A hit can name the offset although the point lies beside the line or outside its height.
      // Such points are refused, because a click there would not be on the word.
      if (!hit.BesideLine && hit.InLineHeight && hit.Caret.Pos.Par == 0 && hit.Caret.Pos.Offset == offset) {
        point = TPoint{x, y};
        return true;
      }
    }
  return false;
}

// The offset counts characters of the first paragraph. Null comes back when there is no window or
// no point over that character, and otherwise the result is whatever SpellingContextMenu holds
// after the click. The caller closes the menu.
TPopupMenu* RightClickWord(TKdrSession& kdr, int32_t offset) {
  TDocForm* form = kdr.ActiveWindow();
  TPoint point;
  if (!form || !PointOver(*form, offset, point)) return nullptr;
  SimulateMouseDown(form, TMouseButton::mbRight, point.X, point.Y);
  SimulateMouseUp(form, TMouseButton::mbRight, point.X, point.Y);
  kdr.Idle();
  return SpellingContextMenu();
}

}  // namespace

// Two runs over the same folders: the first downloads the pack, the second starts in French and
// finds the file the first one left.
TEST(LanguageDownloads, TheAccessibilityPageDownloadsAPackThatTheNextStartUses) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    TLocalHost host(tmp);
    ASSERT_NE(host.Server.Port(), 0);
    // With the pack already there the download would prove nothing, so its absence is checked
    // first.
    ASSERT_FALSE(fs::exists(LanguagePackPath("fr")));
    TModalDriver driver;
    std::string edited, shown;
    driver.Then([&] {
      TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
      ASSERT_NE(form, nullptr);
      form->Categories()->SetItemIndex(kAccessibilityPage);
      // The handler is called by hand after the index is set, so the page change does not depend
      // on SetItemIndex raising the event.
      if (form->Categories()->OnSelect) form->Categories()->OnSelect(form->Categories());
      auto* language = form->Find<TComboBox>("LanguageCmbBx");
      ASSERT_NE(language, nullptr);
      // Queued before the language changes, because the question comes up inside the OnChange call
      // below.
      kdr.Answer({idYes});  // download the pack
      language->SetItemIndex(language->Items().IndexOf("Français"));
      language->OnChange(language);
      // Copied out while the dialog is open, since the form is not to be touched once Cancel has
      // closed it. The pack stays installed although the dialog is cancelled.
      edited = form->More().EditedLanguage();
      shown = language->Items().Strings(language->ItemIndex());
      SimulateClick(form->DlgButtons()->Button(dbkCancel), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdOptions));
    EXPECT_TRUE(driver.Done());
    // The question is the single message, so the download ended without any further report.
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text, "Would you like to download the \"Français\" user interface pack?");
    EXPECT_EQ(edited, "fr");
    EXPECT_EQ(shown, "Français");
    EXPECT_EQ(host.Requests("/update_kestrane_en.txt"), 1) << "the checksums came from the update list";
    EXPECT_EQ(ReadFileBytes(LanguagePackPath("fr")), FrenchPack());
    // Nothing else was left in the pack folder.
    int files = 0;
    // Counts plain files beside the pack, so a leftover partial or temporary download would make
    // it more than one.
    for (const auto& entry : fs::directory_iterator(fs::path(LanguagePackPath("fr")).parent_path()))
      files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
  }));
  // The next start in French uses the pack: its text replaces the English one.
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{"-uilp", "fr"}, [&](TKdrSession&) {
    // The language comes from the command line, as the first run left its dialog with Cancel.
    EXPECT_EQ(CurrentLanguageCode(), "fr");
    EXPECT_STREQ(Txt(246), "Désinstaller Kestrane");
  }));
}

TEST(LanguageDownloads, TheSpellingMenuOfAWordWithoutSpellcheckerInstallsItsLanguagesModule) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/haus.rtf");
  WriteFileBytes(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\lang1031 Das Haus ist gruen.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TLocalHost host(tmp);
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Idle();
    // Offset 5 is the "a" of "Haus": "Das " takes 0 to 3 and the word starts at 4.
    TPopupMenu* menu = RightClickWord(kdr, 5);
    ASSERT_NE(menu, nullptr) << "no spelling menu opened";
    TMenuItem* download = FindMenuItemByCommand(*menu, cmdNoSpellchecker);
    ASSERT_NE(download, nullptr) << "the menu offers no download";
    EXPECT_NE(download->Caption().find("German"), std::string::npos) << download->Caption();
    ASSERT_TRUE(download->Enabled());
    SimulateMenuChoice(download);
    menu->CloseUp();
    kdr.Idle();
    // Choosing the menu item is consent enough: no message box appears, unlike the F7 run, which
    // asks first.
    EXPECT_TRUE(kdr.Shown().empty());
    EXPECT_EQ(host.Requests("/download/spellcheck/de_new.zip"), 1);
    EXPECT_TRUE(fs::exists(GetProgramFolder(5) + "de_DE.ksc"));
    ASSERT_NE(GetSpellcheckManager().GetSpellchecker(0x0407, true, false), nullptr);
    // The new spellchecker checks at once: "gruen" is unknown to it.
    kdr.Idle();
    // "gruen" starts at offset 13, so 14 is its "r".
    menu = RightClickWord(kdr, 14);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(FindMenuItemByCommand(*menu, cmdNoSpellchecker), nullptr);
    EXPECT_TRUE(GetSpellcheckManager().WordAtCaret.Misspelt);
    menu->CloseUp();
    menu = RightClickWord(kdr, 5);
    // A reference to the manager's current state, taken after the click on "Haus" so that it
    // describes that word and no longer "gruen".
    const TMisspeltWordAtCaret& haus = GetSpellcheckManager().WordAtCaret;
    EXPECT_TRUE(!haus.Misspelt && !haus.NoSpellchecker) << "\"Haus\" is a word of the module";
    // A correct word may give no menu or a closed one, and both pass. The message after << is
    // evaluated only on failure, when menu is known not to be null.
    EXPECT_TRUE(menu == nullptr || !menu->IsOpen()) << menu->Items()->Items(0)->Caption();
    if (menu) menu->CloseUp();
  }));
}

TEST(LanguageDownloads, F7OnAWordWithoutSpellcheckerOffersItsModuleAndChecksWithIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/haus.rtf");
  WriteFileBytes(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\lang1031 Das Haus ist gruen.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TLocalHost host(tmp);
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Idle();
    // Yes to the module's question; the installed spellchecker then asks
    // about "gruen" only; the closing report.
    TModalDriver driver;
    std::string asked;
    driver.Then([&] {
      TSpellcheckForm* form = FindOpenForm<TSpellcheckForm>();
      ASSERT_NE(form, nullptr);
      asked = form->MisspeltWordEdt()->Text();
      SimulateClick(form->Button(sbIgnore), 3, 3);
    });
    // Answers are used in order: Yes to the module's question, OK to the closing report. The form
    // between them is the driver's part. The run takes place inside the key press below, so
    // everything is set up before it.
    kdr.Answer({idYes, idOK});
    kdr.Key(VK_F7);
    EXPECT_TRUE(driver.Done());
    ASSERT_EQ(kdr.Shown().size(), 2u);
    // rfind with position 0 compares only the start of the text; a result of 0 means the message
    // begins with it.
    EXPECT_EQ(kdr.Shown()[0].Text.rfind("The proofing module for language German (Germany) is unavailable", 0), 0u)
        << kdr.Shown()[0].Text;
    // Ignore leaves the word as it is, hence no changes.
    EXPECT_EQ(kdr.Shown()[1].Text, "Spellchecking complete.\r0 change(s) made.");
    EXPECT_EQ(asked, "gruen");
    EXPECT_EQ(host.Requests("/download/spellcheck/de_new.zip"), 1);
    EXPECT_TRUE(fs::exists(GetProgramFolder(5) + "de_DE.ksc"));
  }));
}

TEST(LanguageDownloads, QuickPersonalizationInstallsTheModulesOfTheTickedLanguages) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    TLocalHost host(tmp);
    ASSERT_EQ(GetSpellcheckManager().GetSpellchecker(0x0407, false, false), nullptr);
    TModalDriver driver;
    driver.Then([&] {
      TPersonalizeForm2* wizard = FindOpenForm<TPersonalizeForm2>();
      ASSERT_NE(wizard, nullptr);
      TCheckListBox* list = wizard->Languages();
      // Clears whatever the wizard has ticked by itself, so that German is the one language left
      // to install.
      for (int i = 0; i < list->Count(); ++i) list->SetChecked(i, false);
      const auto german = std::find(PersonalizeLanguages.begin(), PersonalizeLanguages.end(), 0x0407);
      ASSERT_NE(german, PersonalizeLanguages.end());
      // The rows of the list follow PersonalizeLanguages, so the position found there is also the
      // row to tick.
      list->SetChecked(static_cast<int>(german - PersonalizeLanguages.begin()), true);
      // The button moves one step on per click. The guard ends the loop after psCount clicks, so a
      // wizard that stays on a step fails the check below instead of hanging the test.
      for (int guard = 0; guard < psCount && wizard->Step() != psBackups; ++guard)
        SimulateClick(wizard->DlgButtons()->Button(dbkOK), 3, 3);
      ASSERT_EQ(wizard->Step(), psBackups);
      SimulateClick(wizard->DlgButtons()->Button(dbkOK), 3, 3);  // Finish
    });
    kdr.Answer({idOK});  // ready to be used
    ASSERT_TRUE(kdr.ClickMenu(cmdQuickPersonalization));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(host.Requests("/download/spellcheck/de_new.zip"), 1);
    EXPECT_NE(GetSpellcheckManager().GetSpellchecker(0x0407, true, false), nullptr);
    EXPECT_TRUE(fs::exists(GetProgramFolder(5) + "de_DE.ksc"));
  }));
}

}  // namespace languagedownloadstest
