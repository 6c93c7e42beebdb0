#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/CommandIds.h"
#include "foundation/files/TempFiles.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/texts/DialogTemplates.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Resources.h"
#include "platform/base/StringList.h"
#include "platform/controls/FormReader.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/SystemFonts.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"

namespace languagepacktest {

namespace fs = std::filesystem;

namespace {

// Counts its loaded notifications.
class TLoadCounter : public TPanel {
 public:
  using TPanel::TPanel;
  // The form test expects exactly 1 here, although several layers of form data are read into one
  // form.
  void Loaded() override { ++Count; }
  int Count = 0;
};

// A downloader that records its calls and, when it has a pack, writes it.
class TFakeDownloads : public TDownloadService {
 public:
  // An empty Pack stands for a failed download: the call is still recorded, but no file is written
  // and the result is false. The flags are not recorded, so no test depends on them.
  bool DownloadFile(const std::string& scheme, const std::string& host, const std::string& path, uint32_t flags,
                    const std::string& target) override {
    Calls.push_back(scheme + "://" + host + "/" + path + " -> " + target);
    if (Pack.empty()) return false;
    WriteFileBytes(target, Pack);
    return true;
  }
  std::vector<std::string> Calls;
  std::string Pack;
};

// Folders is built before SetUp asks for the pack folder, and both members outlive TearDown. The
// pack is therefore closed while its folders still exist, and the service pointer is cleared
// before Downloads is destroyed.
class LanguagePacks : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registration is program-wide and outlasts the test, so later tests of the fixture find
    // it done and must not repeat it.
    if (!IsComponentClassRegistered("TLoadCounter"))
      RegisterComponentClass("TLoadCounter", [](TComponent* o) { return new TLoadCounter(o); });
    SetDownloadService(&Downloads);
    SetProgramWebHost("packs.example.test");
    fs::create_directories(Lang());
  }
  // Undoes every program-wide setting a test may have made. A language code, download request or
  // translated text left behind would change the result of the next test, which expects to start
  // in English.
  void TearDown() override {
    CloseLanguagePack();
    SetInterfaceLanguageCode("");
    SetLanguagePackDownloadRequest(false);
    SetDownloadService(nullptr);
    ResetTxts();
    ResetNameLists();
  }
  // The folder name ends in a separator, and callers append file names to it directly.
  std::string Lang() const { return LanguagePackFolder(); }
  void WritePack(const std::string& code, const TTestZip& zip) { WriteFileBytes(Lang() + code + ".zip", zip.Bytes()); }
  // Sets the code as a stored setting would, not as a command line does. An empty code closes the
  // pack and brings English back.
  static void Load(const std::string& code) {
    SetInterfaceLanguageCode(code);
    LoadLanguagePack();
  }
  // Mixes usable translations with entries that must be ignored. The form text also sets a colour,
  // a visibility, a maximum length and a position of 99999, and adds a button the form does not
  // have. Commands.txt starts with a byte order mark and lists 120 before 100, and one member name
  // uses a backslash. Several tests depend on these exact values.
  static TTestZip GermanPack() {
    TTestZip z;
    z.Add("General.txt", "; Deutsch\n246 Kestrane deinstallieren\n")
        .Add("Version.txt", "42\r\n", false)
        .Add("Commands.txt", "\xEF\xBB\xBF; Befehle\n120  ~ Dokument \xC3\xB6" "ffnen ; Kommentar\n\n100~Neu\n")
        .Add("Dialogs\\PackTestForm.txt",
             "object PackTestForm: TPackTestForm\n"
             "  Caption = 'Testformular'\n"
             "  Color = clRed\n"
             "  object NameLabel: TLabel\n"
             "    Width = 140\n"
             "    Caption = 'Name (Deutsch):'\n"
             "    Visible = False\n"
             "  end\n"
             "  object NameEdit: TEdit\n"
             "    Left = 99999\n"
             "    Top = 12\n"
             "    MaxLength = 1\n"
             "  end\n"
             "  object Counter: TLoadCounter\n"
             "    Left = 20\n"
             "  end\n"
             "  object Intruder: TButton\n"
             "    Caption = 'Click me'\n"
             "  end\n"
             "end\n")
        .Add("Dialogs/_PACKTESTDLG.txt", "\"Drucktest\", 220, 110\n"
                                         "\"&Exemplare:\", 8, 10, 44, 8, $50000000, 0, 1001, 130\n"
                                         "\"\", 54, 8, 30, 12, $50810080, 0, 1002, 129\n");
    return z;
  }
  TTempFolders Folders;
  TFakeDownloads Downloads;
};

TEST_F(LanguagePacks, SwitchingLanguageChangesEveryTextAndBack) {
  WritePack("de", GermanPack());
  TTestZip french;
  // Here the id stands alone and its text follows on the next line; the German pack has both on
  // one line. Both forms must load.
  french.Add("General.txt", "246\nD\xC3\xA9sinstaller Kestrane\n");
  WritePack("fr", french);

  Load("de");
  EXPECT_EQ(CurrentLanguageCode(), "de");
  EXPECT_STREQ(Txt(txtUninstallKestrane), "Kestrane deinstallieren");
  EXPECT_EQ(LanguagePackVersion(), 42);
  EXPECT_FALSE(FrenchInterface());
  // Kept now, because after the next load the function answers for the French pack.
  const std::string extraction = LanguagePackExtractionFolder();
  ASSERT_FALSE(extraction.empty());

  Load("fr");
  EXPECT_EQ(CurrentLanguageCode(), "fr");
  EXPECT_STREQ(Txt(246), "D\xC3\xA9sinstaller Kestrane");
  EXPECT_TRUE(FrenchInterface());
  // The French pack has no Version.txt, so the 42 of the German one must not survive the switch.
  EXPECT_EQ(LanguagePackVersion(), 0);
  EXPECT_FALSE(fs::exists(extraction));  // the previous pack's folder is gone

  Load("");
  EXPECT_EQ(CurrentLanguageCode(), "");
  EXPECT_STREQ(Txt(246), "Uninstall Kestrane");
  EXPECT_TRUE(Downloads.Calls.empty());
}

TEST_F(LanguagePacks, MembersAreUnpackedIntoAPrivateFolderThatGoesAtClose) {
  WritePack("de", GermanPack());
  Load("de");
  const std::string folder = LanguagePackExtractionFolder();
  // Inside the running copy's own temporary folder, which the next start
  // removes when this copy ends without cleaning up.
  EXPECT_EQ(folder.rfind(GetTempFolder() + "~KstLang.", 0), 0u) << folder;
  // The first check only ties the folder to GetTempFolder; this one shows that GetTempFolder
  // itself lies inside the test's own folders.
  EXPECT_EQ(folder.rfind(Folders.Path("temp/~Kst"), 0), 0u) << folder;
  struct stat st{};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: full access for the owner and none
  // for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  std::string path;
  // A backslash in the request matches the slash in the member name, and the returned path has the
  // slash.
  ASSERT_TRUE(ExtractPackFile("Dialogs\\_PACKTESTDLG.txt", path));
  EXPECT_EQ(path, folder + "Dialogs/_PACKTESTDLG.txt");
  EXPECT_TRUE(fs::is_regular_file(path));
  ASSERT_TRUE(ExtractPackFile("version.TXT", path));  // found without regard to case
  // The file takes its spelling from the pack, not from the request.
  EXPECT_EQ(path, folder + "Version.txt");
  EXPECT_FALSE(ExtractPackFile("Menus/Main.txt", path));
  // Version.txt is in the pack, yet a request that climbs out of the folder must not be reduced to
  // it.
  EXPECT_FALSE(ExtractPackFile("../Version.txt", path));

  CloseLanguagePack();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(ExtractPackFile("Version.txt", path));
}

TEST_F(LanguagePacks, APackRewrittenWhileOpenFailsCleanly) {
  TTestZip z = GermanPack();
  // About 229,000 bytes of varied text, added as the last member, so that it lies well beyond the
  // 200 bytes the file is later cut to.
  std::string big;
  for (int i = 0; i < 20000; ++i) big += std::to_string(i) + " Zeile\n";
  z.Add("Big.txt", big);
  WritePack("de", z);
  Load("de");
  ASSERT_EQ(CurrentLanguageCode(), "de");
  const std::string pack = Lang() + "de.zip";
  const std::string bytes = ReadFileBytes(pack);
  // Changed in place: the check sums tell.
  {
    std::fstream f(pack, std::ios::in | std::ios::out | std::ios::binary);
    // In a zip the local headers come before the central directory, so the first hit is the name
    // just ahead of the member's data. The name has 24 characters, so 30 lands 6 bytes past its
    // end. Only content changes: the file keeps its length and its directory. The stream closes
    // with this block, which gets the bytes to the file before the member is read.
    f.seekp(static_cast<std::streamoff>(bytes.find("Dialogs/_PACKTESTDLG.txt") + 30));
    f.write("XXXX", 4);
  }
  std::string path;
  EXPECT_FALSE(ExtractPackFile("Dialogs/_PACKTESTDLG.txt", path));
  // Cut short in place: the members behind the cut are gone, and reading
  // them fails instead of ending the program.
  fs::resize_file(pack, 200);
  EXPECT_FALSE(ExtractPackFile("Big.txt", path));
  EXPECT_FALSE(ExtractPackFile("Dialogs/PackTestForm.txt", path));
}

TEST_F(LanguagePacks, MembersLargerThanThePackLimitAreNotUnpacked) {
  // Refused by its declared size, before anything is read.
  TTestZip z = GermanPack();
  // 64 MiB is 67,108,864 bytes; this member has one more.
  z.Add("Huge.txt", std::string((64u << 20) + 1, ' '), false);
  WritePack("de", z);
  Load("de");
  ASSERT_EQ(CurrentLanguageCode(), "de");
  std::string path;
  EXPECT_FALSE(ExtractPackFile("Huge.txt", path));
  EXPECT_FALSE(fs::exists(LanguagePackExtractionFolder() + "Huge.txt"));
  // One refused member does not spoil the pack: its other members can still be unpacked.
  EXPECT_TRUE(ExtractPackFile("Version.txt", path));
}

TEST_F(LanguagePacks, EnglishNeedsNoPack) {
  // Even a pack named "en" is not opened, and nothing is downloaded.
  TTestZip z;
  z.Add("General.txt", "246 English from a pack\n");
  WritePack("en", z);
  Load("en");
  EXPECT_EQ(CurrentLanguageCode(), "");
  EXPECT_STREQ(Txt(246), "Uninstall Kestrane");
  // The command line takes a different route from the setting, and there too "en" must end up as
  // the empty code.
  SetCommandLineLanguageCode("en");
  LoadLanguagePack();
  EXPECT_EQ(InterfaceLanguageCode(), "");
  EXPECT_TRUE(Downloads.Calls.empty());
}

TEST_F(LanguagePacks, CommandLineLanguageDownloadsAMissingPack) {
  TTestZip z;
  z.Add("General.txt", "246 Kestrane avinstallieren\n");
  Downloads.Pack = z.Bytes();
  // No German pack exists either. If the setting won over the command line, the recorded call
  // would name de.zip.
  SetInterfaceLanguageCode("de");
  SetCommandLineLanguageCode("sv");
  LoadLanguagePack();
  ASSERT_EQ(Downloads.Calls.size(), 1u);
  EXPECT_EQ(Downloads.Calls[0], "https://packs.example.test/lang/sv.zip -> " + Lang() + "sv.zip");
  EXPECT_EQ(InterfaceLanguageCode(), "sv");
  EXPECT_EQ(CurrentLanguageCode(), "sv");
  EXPECT_STREQ(Txt(246), "Kestrane avinstallieren");

  // The switch counts once: the next load uses the pack now present.
  LoadLanguagePack();
  EXPECT_EQ(Downloads.Calls.size(), 1u);
  EXPECT_EQ(CurrentLanguageCode(), "sv");

  // A requested download replaces the pack; a failed one clears the code.
  Downloads.Pack.clear();
  SetLanguagePackDownloadRequest(true);
  LoadLanguagePack();
  EXPECT_EQ(Downloads.Calls.size(), 2u);
  // The request is used up by the attempt, even a failed one, so it does not carry over to the
  // next load.
  EXPECT_FALSE(LanguagePackDownloadRequested());
  EXPECT_EQ(InterfaceLanguageCode(), "");
  EXPECT_EQ(CurrentLanguageCode(), "");
  EXPECT_STREQ(Txt(246), "Uninstall Kestrane");
}

TEST_F(LanguagePacks, WithoutADownloaderAMissingPackLeavesEnglish) {
  SetDownloadService(nullptr);
  // The code comes from the command line because that is what asks for a missing pack to be
  // downloaded. With no service the code is cleared, just as after a failed download.
  SetCommandLineLanguageCode("it");
  LoadLanguagePack();
  EXPECT_EQ(InterfaceLanguageCode(), "");
  EXPECT_EQ(CurrentLanguageCode(), "");
  EXPECT_STREQ(Txt(246), "Uninstall Kestrane");
}

TEST_F(LanguagePacks, OnlyPlainLanguageCodesBecomePathsOrAddresses) {
  // A good pack outside the pack folder, so that a code wrongly taken as a path could find
  // something to load and would show up as German text.
  WriteFileBytes(Folders.Path("data/evil.zip"), GermanPack().Bytes());
  // The codes cover parent folders, an absolute path, a blank, a query, both separators, a dot and
  // a length of 17 letters. Each goes in by the command line and by the setting, because the two
  // routes are separate.
  for (const char* code : {"../evil", "../../data/evil", "/tmp/x", "de/../de", "a b", "de?x=1", "de\\x",
                           "abcdefghijklmnopq", "de.zip"}) {
    SetCommandLineLanguageCode(code);
    LoadLanguagePack();
    EXPECT_EQ(InterfaceLanguageCode(), "") << code;
    EXPECT_EQ(CurrentLanguageCode(), "") << code;
    Load(code);
    EXPECT_EQ(CurrentLanguageCode(), "") << code;
    EXPECT_STREQ(Txt(246), "Uninstall Kestrane") << code;
  }
  EXPECT_TRUE(Downloads.Calls.empty());
  for (const char* code : {"de", "pt-BR", "zh-Hans", "sr-Latn-RS", "x1"}) EXPECT_TRUE(IsValidLanguageCode(code)) << code;
}

TEST_F(LanguagePacks, TestFolderTakesThePlaceOfThePack) {
  WritePack("de", GermanPack());
  fs::create_directories(Lang() + "Test/Dialogs");
  WriteFileBytes(Lang() + "Test/General.txt", "246 Test translation\n");
  WriteFileBytes(Lang() + "Test/Dialogs/_X.txt", "x");
  Load("de");
  EXPECT_TRUE(LanguageTestMode());
  // The texts come from the folder, but no pack is open, so the current code stays empty although
  // "de" was asked for.
  EXPECT_EQ(CurrentLanguageCode(), "");
  EXPECT_STREQ(Txt(246), "Test translation");
  std::string path;
  ASSERT_TRUE(ExtractPackFile("Dialogs\\_X.txt", path));
  // The file is used where it lies; nothing is copied to a temporary folder.
  EXPECT_EQ(path, Lang() + "Test/Dialogs/_X.txt");
  // The German pack does hold Version.txt, but a file absent from the test folder is not looked up
  // there instead.
  EXPECT_FALSE(ExtractPackFile("Version.txt", path));
}

TEST_F(LanguagePacks, UnsafeDamagedOrForeignPacksLeaveEnglish) {
  const std::string good = GermanPack().Bytes();
  TTestZip parent = GermanPack();
  parent.Add("../x", "outside");
  TTestZip absolute = GermanPack();
  absolute.Add("/etc/x", "outside");
  TTestZip crc;
  TTestZipMember general;
  general.Name = "General.txt";
  general.Data = "246 Kaputt\n";
  // The stored check sum does not match the data, so General.txt is found but fails when it is
  // read.
  general.CrcOverride = 1;
  crc.Add(general);
  struct TCase {
    const char* What;
    std::string Bytes;
  };
  // The first two packs hold complete German texts, so one bad member name must be enough to
  // refuse the whole pack. The 22 bytes cut off in the fourth case are the length of a zip end
  // record without a comment, which a reader needs to find the directory.
  const TCase cases[] = {
      {"member ../x", parent.Bytes()},
      {"member /etc/x", absolute.Bytes()},
      {"truncated", good.substr(0, good.size() / 2)},
      {"without its end record", good.substr(0, good.size() - 22)},
      {"not a zip", "General.txt\n246 Hallo\n"},
      {"empty", ""},
      {"General.txt damaged", crc.Bytes()},
  };
  // Every case reuses the same file name and code, so each load must read the file afresh.
  for (const TCase& c : cases) {
    WriteFileBytes(Lang() + "de.zip", c.Bytes);
    Load("de");
    EXPECT_STREQ(Txt(246), "Uninstall Kestrane") << c.What;
    EXPECT_EQ(LanguagePackVersion(), 0) << c.What;
    EXPECT_FALSE(fs::exists(Folders.Path("x"))) << c.What;
    EXPECT_FALSE(fs::exists(Folders.Path("temp/x"))) << c.What;
  }
  // Nothing is left in the temporary folder by the refused packs: only the
  // running copy's own folder and its lock.
  Load("");
  for (const auto& e : fs::directory_iterator(Folders.Path("temp")))
    EXPECT_EQ(e.path().string() + "/", GetTempFolder());
  // Extraction folders sit directly inside this one, so a member "../x" that got out would land
  // here and be reported.
  for (const auto& e : fs::directory_iterator(GetTempFolder())) EXPECT_EQ(e.path().filename(), ".lock");
}

TEST_F(LanguagePacks, VersionThatIsNotANumberIsZero) {
  TTestZip z;
  // The number must be the whole text: "4.2" gives 0, not 4. The pack still counts as loaded,
  // although it has neither a good version nor a General.txt.
  z.Add("Version.txt", "4.2\n");
  WritePack("nl", z);
  Load("nl");
  EXPECT_EQ(CurrentLanguageCode(), "nl");
  EXPECT_EQ(LanguagePackVersion(), 0);
}

// A built-in name table for the tests: count, ids, references, texts.
std::vector<uint8_t> CommandTable() {
  const std::vector<std::pair<int32_t, std::string>> items = {{100, "New"}, {120, "Open..."}, {130, "Save"}};
  std::vector<uint8_t> t;
  // Appends 32 bits with the lowest byte first.
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) t.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(static_cast<uint32_t>(items.size()));
  for (auto& item : items) put(static_cast<uint32_t>(item.first));
  // Texts start after the count and two 4-byte words per item: 4 + 8 * 3 = 28.
  uint32_t offset = static_cast<uint32_t>(4 + 8 * items.size());
  for (auto& item : items) {
    // A reference packs the offset above the low 10 bits, which hold the length, so a text must
    // stay below 1024 bytes. "New" at 28 with length 3 gives 28 * 1024 + 3 = 28675; "Open..."
    // follows at 31 and "Save" at 38.
    put(offset << 10 | static_cast<uint32_t>(item.second.size()));
    offset += static_cast<uint32_t>(item.second.size());
  }
  for (auto& item : items) t.insert(t.end(), item.second.begin(), item.second.end());
  return t;
}

TEST_F(LanguagePacks, NameListsTranslateByKind) {
  WritePack("de", GermanPack());
  Load("de");
  const auto bytes = CommandTable();
  // The table only points at the bytes, so they must stay alive as long as it is used.
  const TResourceData table{bytes.data(), bytes.size()};
  // The blanks around "~" and the comment after ";" are not part of the text.
  EXPECT_EQ(LookupNameText(table, 120, nlCommands), "Dokument \xC3\xB6" "ffnen");
  // The pack has no line for 130, so this single text stays built-in while its neighbours are
  // translated.
  EXPECT_EQ(LookupNameText(table, 130, nlCommands), "Save");
  EXPECT_EQ(LookupNameText(table, 120, nlBuiltInOnly), "Open...");
  EXPECT_EQ(LookupNameText(table, 120, nlCommandHints), "Open...");  // no CommandHints.txt
  // Adding 128 to the kind does not change which text is found.
  EXPECT_EQ(LookupNameText(table, 120, nlCommands + 128), "Dokument \xC3\xB6" "ffnen");
  // Ids the pack gives out of order are found too.
  EXPECT_EQ(LookupNameText(table, 100, nlCommands), "Neu");
  TStringList list;
  FillNameList(table, list, nlCommands);
  // The list follows the order of the table, not of the pack, and an untranslated item keeps its
  // place.
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], "Neu");
  EXPECT_EQ(list[1], "Dokument \xC3\xB6" "ffnen");
  EXPECT_EQ(list[2], "Save");
  // The object slot carries the command id as a number, not a pointer.
  EXPECT_EQ(reinterpret_cast<intptr_t>(list.Objects(1)), 120);
}

TEST_F(LanguagePacks, OneBadLineLeavesThatWholeKindInEnglish) {
  const auto bytes = CommandTable();
  const TResourceData table{bytes.data(), bytes.size()};
  // The bad lines are an id that is not a number, a text of blanks only and a missing id. A good
  // line for 120 stands before each of them, and it must be dropped as well.
  for (const char* commands : {"120 ~ Offnen\nabc ~ Neu\n", "120 ~ Offnen\n130 ~   \n", "120 ~ Offnen\n~ Neu\n"}) {
    TTestZip z;
    z.Add("Commands.txt", commands).Add("CommandHints.txt", "120 ~ Ein Dokument offnen\n");
    WritePack("de", z);
    Load("de");
    EXPECT_EQ(LookupNameText(table, 120, nlCommands), "Open...") << commands;
    EXPECT_EQ(LookupNameText(table, 120, nlCommandHints), "Ein Dokument offnen") << commands;
  }
}

TEST_F(LanguagePacks, TranslatedFormsChangeOnlyTextsSizesAndPositions) {
  // The base class comes first; the resource of the derived class is then read into the same form.
  const std::vector<std::string> chain = {"TPackTestBase", "TPackTestForm"};
  {
    TForm english(nullptr);
    ASSERT_TRUE(LocalizeFormOnCreate(&english, chain));
    EXPECT_EQ(english.Caption(), "Test form");
    ASSERT_NE(english.Find<TButton>("OkButton"), nullptr);
    EXPECT_EQ(english.Find<TLabel>("NameLabel")->Caption(), "Name:");
  }
  WritePack("de", GermanPack());
  Load("de");
  TForm form(nullptr);
  ASSERT_TRUE(LocalizeFormOnCreate(&form, chain));
  EXPECT_EQ(form.Caption(), "Testformular");
  EXPECT_EQ(form.ClientWidth(), 400);  // from the base class's resource
  EXPECT_EQ(form.Find<TButton>("OkButton")->Caption(), "OK");
  auto* label = form.Find<TLabel>("NameLabel");
  EXPECT_EQ(label->Caption(), "Name (Deutsch):");
  EXPECT_EQ(label->Width(), 140);
  // From here on the checks separate what a pack may change from what it may not. Visible,
  // MaxLength and Color in the pack are ignored, while captions, widths and positions in range are
  // taken.
  EXPECT_TRUE(label->Visible());
  auto* edit = form.Find<TEdit>("NameEdit");
  // Values are judged one at a time: Left = 99999 is dropped and Top = 12 from the same control is
  // used.
  EXPECT_EQ(edit->Left(), 120);  // out of bounds: ignored
  EXPECT_EQ(edit->Top(), 12);
  EXPECT_EQ(edit->MaxLength(), 20);
  EXPECT_EQ(edit->Caption(), "Anonymous");
  EXPECT_EQ(form.Find<TCheckBox>("KeepCheck")->Caption(), "Keep");
  // A pack can only alter controls the form already has; it cannot add one.
  EXPECT_EQ(form.FindComponent("Intruder"), nullptr);
  auto* counter = form.Find<TLoadCounter>("Counter");
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->Left(), 20);
  EXPECT_EQ(counter->Count, 1);
  EXPECT_EQ(form.Color(), clDefault);

  // Form classes with no resource read nothing.
  TForm plain(nullptr);
  EXPECT_FALSE(LocalizeFormOnCreate(&plain, {"TNoSuchForm"}));
}

TEST_F(LanguagePacks, AFormTextThatDoesNotConvertFallsBackToTheResource) {
  TTestZip z;
  z.Add("Dialogs/PackTestForm.txt", "object PackTestForm: TPackTestForm\n  Caption = 'Ohne Ende'\n");
  WritePack("de", z);
  Load("de");
  std::vector<uint8_t> data;
  EXPECT_FALSE(LoadTranslatedForm("TPackTestForm", data));
  TForm form(nullptr);
  // A translation that fails does not make the form fail: the call still succeeds with the
  // built-in resource.
  ASSERT_TRUE(LocalizeFormOnCreate(&form, {"TPackTestForm"}));
  EXPECT_EQ(form.Caption(), "Test form");
}

TEST_F(LanguagePacks, FormClassesFindTheirMemberWithoutTheirFirstLetter) {
  TTestZip z;
  z.Add("Dialogs/OptionsForm6.txt", "object OptionsForm6: TOptionsForm6\nend\n");
  WritePack("de", z);
  Load("de");
  std::vector<uint8_t> data;
  // The leading T is dropped to get the member name, so TOptionsForm6 reads
  // Dialogs/OptionsForm6.txt. Passing the bare member name below finds nothing.
  EXPECT_TRUE(LoadTranslatedForm("TOptionsForm6", data));
  EXPECT_FALSE(data.empty());
  EXPECT_FALSE(LoadTranslatedForm("OptionsForm6", data));
}

// A 24-bit Windows bitmap of one colour.
std::string BmpFile(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  // Bitmap rows are padded to a multiple of 4 bytes. A width of 24 gives 72 and needs no padding;
  // a width of 3 gives 9, rounded up to 12.
  const int row = (w * 3 + 3) / 4 * 4;
  std::string s;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  s += "BM";
  // Pixels start after a 14-byte file header and a 40-byte info header, hence 54. A 24 by 24
  // picture makes 54 + 72 * 24 = 1782 bytes.
  put(static_cast<uint32_t>(54 + row * h), 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<uint32_t>(w), 4);
  put(static_cast<uint32_t>(h), 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(static_cast<uint32_t>(row * h), 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (int y = 0; y < h; ++y) {
    // The format stores blue first, then green, then red.
    for (int x = 0; x < w; ++x) s += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    s.append(static_cast<size_t>(row - w * 3), '\0');
  }
  return s;
}

TEST_F(LanguagePacks, ButtonPicturesReplaceTheirToolbarCells) {
  TTestZip z;
  z.Add("Buttons/120.bmp", BmpFile(24, 24, 255, 0, 0), false)
      .Add("Buttons/abc.bmp", BmpFile(24, 24, 0, 255, 0), false)
      .Add("Buttons/130.bmp", "not a picture", false)
      .Add("Buttons/999.bmp", BmpFile(24, 24, 0, 0, 255), false)
      .Add("Other/100.bmp", BmpFile(24, 24, 0, 0, 255), false);
  WritePack("de", z);
  Load("de");
  TBitmap strip(24 * 3, 24);
  strip.Fill(clWhite);
  // Maps a command id to its cell, with -1 for a command that is not on the strip. The picture for
  // 999 therefore has nowhere to go.
  const auto cell = [](int32_t id) { return id == cmdNew ? 0 : id == cmdOpen ? 1 : id == 130 ? 2 : -1; };
  ApplyPackButtonImages(strip, cell);
  // Cell 1 covers x from 24 to 47, so these two pixels are its opposite corners and show that the
  // whole cell was replaced.
  EXPECT_EQ(strip.Pixel(24, 0), clRed);
  EXPECT_EQ(strip.Pixel(47, 23), clRed);
  EXPECT_EQ(strip.Pixel(0, 0), clWhite);   // command 100 has no picture under Buttons
  EXPECT_EQ(strip.Pixel(48, 0), clWhite);  // 130 is not a bitmap
  EXPECT_EQ(strip.Pixel(71, 23), clWhite);
}

// ---------------------------------------------------------------- dialog templates

struct TItem {
  // Positions are read as unsigned 16-bit words, so a negative one shows up as a large number.
  uint32_t Style = 0, ExStyle = 0;
  int X = 0, Y = 0, W = 0, H = 0, Id = 0, Class = 0;
  std::u16string Text;
};
struct TTemplate {
  uint32_t Style = 0;
  int Count = 0, W = 0, H = 0, PointSize = 0;
  std::u16string Caption, Face;
  std::vector<TItem> Items;
};

// Reads strictly in order, so one word too many or too few shifts everything after it. Reading
// past the end throws from at() and fails the test, and the position at the end must match the
// size exactly.
TTemplate Decode(const std::vector<uint8_t>& t) {
  size_t p = 0;
  auto w16 = [&]() {
    const uint16_t v = static_cast<uint16_t>(t.at(p) | (t.at(p + 1) << 8));
    p += 2;
    return v;
  };
  auto w32 = [&]() {
    // The low half is read in its own statement because the order in which the operands of "|" are
    // evaluated is not fixed.
    const uint32_t lo = w16();
    return lo | (static_cast<uint32_t>(w16()) << 16);
  };
  auto str = [&]() {
    std::u16string s;
    for (char16_t c = w16(); c; c = w16()) s += c;
    return s;
  };
  TTemplate d;
  d.Style = w32();
  // Skips the extended style. Further down, the two reads after the count are the position, and
  // the two before the caption are the menu and the window class.
  w32();
  d.Count = w16();
  w16();
  w16();
  d.W = w16();
  d.H = w16();
  w16();
  w16();
  d.Caption = str();
  d.PointSize = w16();
  d.Face = str();
  for (int i = 0; i < d.Count; ++i) {
    // Each item begins on the next 4-byte boundary.
    if (p % 4) {
      // Everything is made of 16-bit words, so the gap is either nothing or this one word.
      EXPECT_EQ(w16(), 0);
    }
    TItem it;
    it.Style = w32();
    it.ExStyle = w32();
    it.X = w16();
    it.Y = w16();
    it.W = w16();
    it.H = w16();
    it.Id = w16();
    // This word says that the class follows as a number instead of a name.
    EXPECT_EQ(w16(), 0xFFFF);
    it.Class = w16();
    it.Text = str();
    // The item has no creation data.
    EXPECT_EQ(w16(), 0);
    d.Items.push_back(it);
  }
  EXPECT_EQ(p, t.size());
  return d;
}

TEST_F(LanguagePacks, DialogTemplatesComeFromThePackOrTheResource) {
  const TSystemFontInfo font = SystemMessageFont();
  TTemplate builtIn = Decode(LoadDialogTemplate("PACKTESTDLG"));
  EXPECT_EQ(builtIn.Style, 0x90C820C4u);
  EXPECT_EQ(builtIn.Caption, u"Print test");
  EXPECT_EQ(builtIn.W, 200);
  EXPECT_EQ(builtIn.H, 100);
  EXPECT_EQ(builtIn.Face, Utf8ToUtf16(font.FaceName));
  EXPECT_EQ(builtIn.PointSize, font.PointSize);
  ASSERT_EQ(builtIn.Items.size(), 2u);
  EXPECT_EQ(builtIn.Items[0].Text, u"&Copies:");
  EXPECT_EQ(builtIn.Items[0].Style, 0x50000000u);
  EXPECT_EQ(builtIn.Items[0].Class, 130);
  EXPECT_EQ(builtIn.Items[1].Id, 1002);
  // A name with no template gives empty data, not an error.
  EXPECT_TRUE(LoadDialogTemplate("NOSUCHDLG").empty());

  WritePack("de", GermanPack());
  Load("de");
  TTemplate translated = Decode(LoadDialogTemplate("PACKTESTDLG"));
  EXPECT_EQ(translated.Caption, u"Drucktest");
  EXPECT_EQ(translated.W, 220);
  EXPECT_EQ(translated.Items.at(0).Text, u"&Exemplare:");
  // The system's message font is put into a translated template too.
  EXPECT_EQ(translated.Face, Utf8ToUtf16(font.FaceName));

  // A translation with a zero width falls back to the built-in template.
  TTestZip z;
  // Apart from the zero width this template is well formed, so the width alone must cause the
  // fallback.
  z.Add("Dialogs/_PACKTESTDLG.txt", "\"Drucktest\", 0, 110\n\"a\", 1, 2, 3, 4, 0, 0, 5, 128\n\"b\", 1, 2, 3, 4, 0, 0, 6, 128\n");
  WritePack("de", z);
  Load("de");
  EXPECT_EQ(Decode(LoadDialogTemplate("PACKTESTDLG")).Caption, u"Print test");
}

TEST(DialogTemplates, TextLines) {
  using TFields = std::vector<std::string>;
  // Blanks around a field go, a comma inside quotes stays, and "$10" is passed on as text.
  EXPECT_EQ(ParseDialogTemplateLine("\"Copies, pages\" , 8,  $10 "), (TFields{"Copies, pages", "8", "$10"}));
  // One empty field is a valid result and differs from the empty list that stands for a line that
  // cannot be read.
  EXPECT_EQ(ParseDialogTemplateLine("\"\""), TFields{""});
  EXPECT_EQ(ParseDialogTemplateLine("Copies, 8, 10"), TFields{});
  EXPECT_EQ(ParseDialogTemplateLine("\"a"), TFields{});

  struct TCase {
    const char* What;
    std::string Text;
    bool Valid;
  };
  // Nine fields: text, x, y, width, height, style, extended style, id and class.
  const char* item = "\"x\", 1, 2, 3, 4, 5, 6, 7, 128\n";
  // A template with a single item is refused. The cases with a bad item therefore append it to
  // these two good ones, so that only the bad line can be the reason.
  const std::string two = std::string(item) + item;
  const std::vector<TCase> cases = {
      {"header and two items", ("\"C\", 10, 20\n" + two), true},
      {"comment lines, blank lines and blanks", ("  ; note\n\n  \"C\", 10, 20  \n" + two), true},
      {"one item only", (std::string("\"C\", 10, 20\n") + item), false},
      {"zero height", ("\"C\", 10, 0\n" + two), false},
      {"header with four fields", ("\"C\", 10, 20, 30\n" + two), false},
      {"unquoted first field", ("C, 10, 20\n" + two), false},
      {"item with eight fields", ("\"C\", 10, 20\n" + two + "\"x\", 1, 2, 3, 4, 5, 6, 7\n"), false},
      {"not a number", ("\"C\", 10, 20\n" + two + "\"x\", 1, 2, 3, four, 5, 6, 7, 128\n"), false},
      {"id -1", ("\"C\", 10, 20\n" + two + "\"x\", 1, 2, 3, 4, 5, 6, -1, 128\n"), false},
      {"class 65535", ("\"C\", 10, 20\n" + two + "\"x\", 1, 2, 3, 4, 5, 6, 7, 65535\n"), false},
      {"style $FFFFFFFF", ("\"C\", 10, 20\n" + two + "\"x\", 1, 2, 3, 4, $FFFFFFFF, 6, 7, 128\n"), false},
      {"x beyond 16 bits", ("\"C\", 10, 20\n" + two + "\"x\", 70000, 2, 3, 4, 5, 6, 7, 128\n"), false},
  };
  for (const TCase& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(DialogTemplateFromText(c.Text, out), c.Valid) << c.What;
  }
}

TEST(DialogTemplates, HexadecimalStylesAndQuotedCommas) {
  std::vector<uint8_t> out;
  ASSERT_TRUE(DialogTemplateFromText("\"Title, long\", 10, 20\n"
                                     "\"a, b\", 1, 2, 3, 4, $50010003, $200, 7, 128\n"
                                     "\"c\", -2, 2, 3, 4, 5, 6, 8, 129\n",
                                     out));
  const TTemplate d = Decode(out);
  EXPECT_EQ(d.Caption, u"Title, long");
  // The converter leaves a placeholder name and size 8; only ReplaceDialogFont puts a real font
  // in.
  EXPECT_EQ(d.Face, u"%F");
  EXPECT_EQ(d.PointSize, 8);
  EXPECT_EQ(d.Count, 2);
  EXPECT_EQ(d.Items[0].Text, u"a, b");
  EXPECT_EQ(d.Items[0].Style, 0x50010003u);
  EXPECT_EQ(d.Items[0].ExStyle, 0x200u);
  // -2 is accepted and stored as its 16-bit pattern, 65534.
  EXPECT_EQ(d.Items[1].X, 0xFFFE);
}

TEST(DialogTemplates, TheMessageFontKeepsItemsOnFourByteBoundaries) {
  // Captions of odd and even length put the placeholder at either half of a
  // 4-byte word; names of odd and even length need different padding.
  for (const char* caption : {"C", "CC"}) {
    std::vector<uint8_t> base;
    ASSERT_TRUE(DialogTemplateFromText(std::string("\"") + caption +
                                           "\", 10, 20\n\"a\", 1, 2, 3, 4, 5, 6, 7, 128\n\"bb\", 1, 2, 3, 4, 5, 6, 8, 128\n",
                                       base));
    // The names have 8, 9, 11, 6 and 1 characters, so both parities occur, and "X" is shorter than
    // the two-character placeholder, which makes the data shrink.
    for (const char* face : {"Segoe UI", "Helvetica", "DejaVu Sans", "Tahoma", "X"}) {
      std::vector<uint8_t> t = base;
      ReplaceDialogFont(t, face, 11);
      // Decode itself checks the padding and the total size, so a wrong shift of the items fails
      // here even before the fields are compared.
      const TTemplate d = Decode(t);
      EXPECT_EQ(d.Face, Utf8ToUtf16(face)) << caption << face;
      EXPECT_EQ(d.PointSize, 11) << caption << face;
      ASSERT_EQ(d.Items.size(), 2u) << caption << face;
      EXPECT_EQ(d.Items[0].Id, 7) << caption << face;
      EXPECT_EQ(d.Items[1].Text, u"bb") << caption << face;
    }
  }
  // Where the placeholder ends on a 4-byte boundary, a name of 8 characters
  // is followed by one zero word and one of 9 characters by two.
  std::vector<uint8_t> base;
  ASSERT_TRUE(DialogTemplateFromText("\"CC\", 10, 20\n\"a\", 1, 2, 3, 4, 5, 6, 7, 128\n\"b\", 1, 2, 3, 4, 5, 6, 8, 128\n", base));
  std::vector<uint8_t> eight = base, nine = base;
  ReplaceDialogFont(eight, "Segoe UI", 9);
  ReplaceDialogFont(nine, "Helvetica", 9);
  // "%F" with its closing zero takes 6 bytes. Eight characters and their zero take 18; nine take
  // 20, and 2 more bring the first item back to a 4-byte boundary.
  EXPECT_EQ(eight.size(), base.size() - 6 + 18);
  EXPECT_EQ(nine.size(), base.size() - 6 + 22);
  // Without the placeholder nothing changes.
  std::vector<uint8_t> done = eight;
  // The data already names a real font, so a second call must neither rename it nor change the
  // size.
  ReplaceDialogFont(done, "Other", 12);
  EXPECT_EQ(done, eight);
}

}  // namespace

}  // namespace languagepacktest
