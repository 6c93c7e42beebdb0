/*
 * Checks how the settings file is read into the program's global option records and written back.
 * A test typically sets the switches, writes an ini text, starts as the program does, compares the
 * records, then saves and looks at the bytes on disk. Switches, environment and recent lists are
 * shared by the whole process, so the fixture resets them around each test. One large text pins
 * the order and spelling of the keys, while smaller ones cover limits, command line switches,
 * failed saves, client sections and copies of the options.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/core/CharClasses.h"
#include "foundation/settings/ColorModes.h"
#include "foundation/texts/DateTimeFormats.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsBlobs.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/core/MeasurementUnits.h"
#include "platform/system/Folders.h"
#include "platform/testing/TestSeams.h"
#include "foundation/settings/FileList.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/LanguagePack.h"
#include "tests/support/TestSupport.h"
#include "tests/support/FolderFixture.h"
#include "tests/support/ReadOnlyFolder.h"

namespace settingsfiletest {

namespace {

namespace fs = std::filesystem;

// The search goes on behind the inserted text, so a replacement that contains the mark itself is
// not replaced again. The text searched for must not be empty: an empty string is found at each
// position and the loop would not end.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + with.size()))
    text.replace(p, what.size(), with);
  return text;
}

// Gives the four bytes in memory order, which on a little-endian machine is the low-byte-first
// layout the blobs use: U32(3) is 03 00 00 00.
std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A settings file that holds every section with values that all differ
// from their defaults, in the order the program writes them.  ${...} marks
// are filled in by the test.
const char* const kFixture =
    "[General]\r\n"
    "UI_Lang=de\r\n"
    "LastRunVer=40405006\r\n"
    "RunCount=${RUNCOUNT}\r\n"
    "Flags=620837363\r\n"
    "FlagsDOn=2147483391\r\n"
    "FlagsDOff=257\r\n"
    "ODlgData=1347420930\r\n"
    "FavSubfolder=Letters\r\n"
    "SaveSelAsFmt=DOCX\r\n"
    "OSDlgData=84018951\r\n"
    "SavePicTmplt=Pic%s%s\r\n"
    "SavePicNumber=1234\r\n"
    "SavePicDigits=3\r\n"
    "DocTemplate=Letter.rtf\r\n"
    "ImportStylesFile=%Styles/mine.rtf\r\n"
    "CBCats=255\r\n"
    "InsSymbol_Font=Symbol\r\n"
    "InsSymbol_Char=937\r\n"
    "FntScale=150\r\n"
    "HiliteCol=65280\r\n"
    "FontCol=16711680\r\n"
    "INDEX_Instr=INDEX \\c \"2\"\r\n"
    "DefBulList=3\r\n"
    "DefNumList=4\r\n"
    "DefOutlList=5\r\n"
    "LastBulPic=/srv/bullet.png\r\n"
    "NoteKind=2\r\n"
    "Ftn_CustomMarkFont=Symbol\r\n"
    "Ftn_CustMarkSymb=42\r\n"
    "SideBySide_Zoom=120\r\n"
    "SideBySide_ZoomKind=1\r\n"
    "NavObjType=7\r\n"
    "TblData=197638\r\n"
    "InsTableRows=8\r\n"
    "TableToText_CellSep=1\r\n"
    "WritingTarget=2000\r\n"
    "WritingTargetType=1\r\n"
    "HRProps={\\sp{\\sn fillColor}{\\sv 255}}\r\n"
    "DropCapProps=0205000000000000\r\n"
    "DropCapFont=Georgia\r\n"
    "SavedSearches=a|b||c\r\n"
    "BFR=alpha||beta\r\n"
    "Measurements=4\r\n"
    "Histories=12\r\n"
    "FontSizes=100000001800000090000000\r\n"
    "UsrName=Jane Doe\r\n"
    "SCFlags=497\r\n"
    "SCUL=16777471\r\n"
    "InsPgNum=769\r\n"
    "TxtRender=2\r\n"
    "KAccels=1\r\n"
    "TOC=TOC \\o \"1-4\"\r\n"
    "TocTempl=Classic\r\n"
    "OptMsg=03810a05\r\n"
    "Notif1=n1||n2\r\n"
    "Notif2=m1\r\n"
    "HotKeyOverridesEx=0100000002000000\r\n"
    "ComplexCmdHotKeys0=a||b\r\n"
    "ComplexCmdHotKeys3=c\r\n"
    "SymbolHotKeys=x||y\r\n"
    "FavFonts=Arial||Courier New\r\n"
    "FavSymbols=\xE2\x82\xAC||\xC2\xA9\r\n"
    "EbookMeta=${EBOOK}\r\n"
    "WritingData=${WRITING}\r\n"
    "Toolbars=0011aa\r\n"
    "ToolbarsClassic=0022bb\r\n"
    "FormatPalette=palette\r\n"
    "ListGallery={\\rtf1 one line\\par next}\r\n"
    "\r\n"
    "[DefDocTemplates]\r\n"
    "DefDocFmt=DOCX\r\n"
    "Template_RTF=Normal2.rtf\r\n"
    "Template_DOC=Doc.rtf\r\n"
    "Template_DOCX=Docx.rtf\r\n"
    "Template_COD=Cod.rtf\r\n"
    "Template_TXT=Plain2.rtf\r\n"
    "\r\n"
    "[Envelopes]\r\n"
    "LastAddrBook=/srv/Friends.txt\r\n"
    "LastAddr=John Smith||1 Main St\r\n"
    "CSVNames=Name||Street\r\n"
    "CSVTemplate=%1||%2\r\n"
    "Flags=66304\r\n"
    "RetAddr=Jane||2 Side St\r\n"
    "Width=10000\r\n"
    "Height=6000\r\n"
    "DA_Left=3000\r\n"
    "DA_Top=4500\r\n"
    "RA_Left=500\r\n"
    "RA_Top=800\r\n"
    "AddrFont={\\rtf1 addr}\r\n"
    "\r\n"
    "[MainWnd]\r\n"
    "State=0\r\n"
    "x_1280x1024=10\r\n"
    "y_1280x1024=20\r\n"
    "cx_1280x1024=800\r\n"
    "cy_1280x1024=600\r\n"
    "x_1920x1080=100\r\n"
    "y_1920x1080=50\r\n"
    "cx_1920x1080=1500\r\n"
    "cy_1920x1080=900\r\n"
    "\r\n"
    "[NewDocParams]\r\n"
    "Maximize=0\r\n"
    "NewDoc_Index=7\r\n"
    "ViewMode=1\r\n"
    "ViewModeTXT=0\r\n"
    "\r\n"
    "[Preview]\r\n"
    "Zoom=75\r\n"
    "ZoomKind=2\r\n"
    "Ctrls=16843009\r\n"
    "MouseMode=5\r\n"
    "\r\n"
    "[FindReplace]\r\n"
    "Size=1\r\n"
    "FindTextFlags=5\r\n"
    "FindCount=2\r\n"
    "ReplaceCount=1\r\n"
    "F0=needle\r\n"
    "F1=hay\r\n"
    "R0=thread\r\n"
    "\r\n"
    "[View]\r\n"
    "Flags=45862\r\n"
    "FldShading=1\r\n"
    "Toolbars=65538\r\n"
    "DocBar=197376\r\n"
    "DocBarWidth=200\r\n"
    "SBarPanels3=2080895\r\n"
    "ControlBoard=513\r\n"
    "CB_cx=250\r\n"
    "CBTab=327683\r\n"
    "DisCBTabs=16\r\n"
    "CBTabs2=96\r\n"
    "DocMapLvls=5\r\n"
    "LstManType=1\r\n"
    "FS_GUI=129\r\n"
    "DefZoom=-2\r\n"
    "Spotlight=202\r\n"
    "SpotlightH=100\r\n"
    "Ctrls=65793\r\n"
    "\r\n"
    "[Edit]\r\n"
    "Flags=2135486\r\n"
    "VizavEriz_SuggAddedLength=3\r\n"
    "ColH=1\r\n"
    "ClipFmts=6\r\n"
    "MargBellArea=1440\r\n"
    "CaretFlags=33947651\r\n"
    "CaretCol=255\r\n"
    "CaretOvrCol=65280\r\n"
    "CaretIndCol=16711680\r\n"
    "HLinkULine=1\r\n"
    "HLinkColor=128\r\n"
    "PrefCurPos=1\r\n"
    "\r\n"
    "[LoadSave]\r\n"
    "Flags=23283\r\n"
    "DocsToReload=%docs/a.rtf;%docs/b.rtf;!r\r\n"
    "ReloadDoc_ToActivate=%docs/a.rtf\r\n"
    "DocWndPlacement=%docs/a.rtf||1||2||3||4||\r\n"
    "Paths=/srv/p0/||||/srv/p2/||||||\r\n"
    "BackupFolder=${ROOT}backup/\r\n"
    "Backup_MaxFiles=3\r\n"
    "Backup_MinDiff=4\r\n"
    "Backup_AutoRemoveAfter=30\r\n"
    "AutoSave=10\r\n"
    "ReuseEncPass=2\r\n"
    "EbookMargUnit=1\r\n"
    "EbookMargL=1.0\r\n"
    "EbookMargR=1.5\r\n"
    "EbookMargT=0.7\r\n"
    "EbookMargB=0.8\r\n"
    "EbookFntSave=2\r\n"
    "EbookFntEmbedEx=Arial\r\n"
    "kindlegen_cmdline=\"%1\" -c1\r\n"
    "Ebook_LastSavedDoc=/srv/book.rtf\r\n"
    "BatConv_DestFmt=DOCX\r\n"
    "TxtEncoding=3\r\n"
    "TxtLineEnd=2\r\n"
    "\r\n"
    "[PicPaths]\r\n"
    "1=/srv/pictures/\r\n"
    "Locked=1\r\n"
    "\r\n"
    "[RecentDocs]\r\n"
    "1=%docs/a.rtf\r\n"
    "2=/srv/b.rtf\r\n"
    "\r\n"
    "[Print]\r\n"
    "Flags=7\r\n"
    "PrnDuplexInfoEx=duplex\r\n"
    "BookletSize=16\r\n"
    "\r\n"
    "[LangHistory]\r\n"
    "Count=2\r\n"
    "A=1036\r\n"
    "B=1031\r\n"
    "\r\n"
    "[ColorScheme]\r\n"
    "Mode0UI=15790320\r\n"
    "Mode0CS=00FF0000\r\n"
    "Mode2CS=FFFFFFFF0000FF00\r\n"
    "ColorMode=2\r\n"
    "ColPal=000000FF00FF0000\r\n"
    "MoreCols=12345\r\n"
    "ColDlg_CustCols=ff00ff01\r\n"
    "\r\n"
    "[Autocorrect]\r\n"
    "Flags=4095\r\n"
    "AutoBullets=15\r\n"
    "FileExts=doc||txt\r\n"
    "\r\n"
    "[SaveAsWeb]\r\n"
    "SepFldr=0\r\n"
    "BkClr=16777215\r\n"
    "BkImg=/srv/bg.png\r\n"
    "\r\n"
    "[ClipLib]\r\n"
    "Flags=1\r\n"
    "RecentClip=/srv/clip.rtf\r\n"
    "AddTextClip_RecentFolder=Text\r\n"
    "AddGraphicClip_RecentFolder=Pictures\r\n"
    "\r\n"
    "[DateTime]\r\n"
    "Flags=260\r\n"
    "Count=2\r\n"
    "\r\n"
    "[DateTime\\0]\r\n"
    "Lang=1036\r\n"
    "DefDateFmt=5\r\n"
    "DefTimeFmt=29\r\n"
    "Overrides=||||my format\r\n"
    "\r\n"
    "[DateTime\\1]\r\n"
    "Lang=1031\r\n"
    "DefDateFmt=3\r\n"
    "DefTimeFmt=18\r\n"
    "\r\n"
    "[OverusedWords]\r\n"
    "Flags=90\r\n"
    "MinDistance=20\r\n"
    "SentSize=30\r\n"
    "CustomData=${CUSTOM}";

// A test that needs switches sets them after SetUp and before Start or StartWith, because opening
// and reading the store already depend on them.
class SettingsFileTest : public TFolderFixture {
 protected:
  void SetUp() override {
    TFolderFixture::SetUp();
    RunFrom(false);
    TSettingsEnvironment env;
    // The screen size is part of the key names in [MainWnd], such as x_1920x1080, and the default
    // window follows from it. Changing these numbers changes the texts and placements the tests
    // expect.
    env.ScreenWidth = 1920;
    env.ScreenHeight = 1080;
    env.ScreenDpi = 96;
    env.Monitors = {Bounds(0, 0, 1920, 1080)};
    // This and the user name feed defaults: a metric locale gives centimetres, and the name
    // becomes UsrName when the file has none.
    env.MetricLocale = true;
    env.UserName = "Test User";
    SetSettingsEnvironment(env);
    SettingsSwitches() = TSettingsSwitches();
    // Fixes the system's answer to light, so the color mode does not depend on the desktop the
    // tests run on. The test of the dark mode sets 1 itself.
    SetSystemUsesDarkAppsForTest(0);
    DataFolder = GetProgramFolder(4);
    fs::create_directories(DataFolder + "docs");
    // Both documents have to exist, because per-document lists drop entries of missing files when
    // they are saved. Without them the round trip would lose its EbookMeta and WritingData
    // entries.
    WriteFileBytes(DataFolder + "docs/a.rtf", "{\\rtf1}");
    WriteFileBytes(DataFolder + "docs/b.rtf", "{\\rtf1}");
    InitSettingsObjects();
  }
  void TearDown() override {
    // The store goes first, while the folder that holds its file is still there, and the base
    // class comes last.
    CloseSettingsStorage();
    SettingsSwitches() = TSettingsSwitches();
    SetSystemUsesDarkAppsForTest(-1);
    ResetSettingsEnvironment();
    // These lists outlive a test, so entries left here would show up in the counts of the next
    // one.
    for (TFileList* l : {&RecentFileLists().DocPaths, &RecentFileLists().PicPaths, &RecentFileLists().RecentDocs,
                         &RecentFileLists().InsertDocs, &RecentFileLists().InsertPics})
      l->Clear();
    SetInterfaceLanguageCode("");
    TFolderFixture::TearDown();
  }

  std::string SettingsPath() const { return DataFolder + "Kestrane.ini"; }

  // Starts as the program does: opens the store, reads the start-up values
  // and then every section.
  void Start() {
    OpenSettingsStorage();
    ReadStartupSettings();
    LoadSettings();
  }
  // May be called again within one test. Keys missing from the new text go back to their defaults
  // instead of keeping the last values: ClipFmts is 16 in the first booklet case below and 0 in
  // the second.
  void StartWith(const std::string& text) {
    WriteFileBytes(SettingsPath(), text);
    Start();
  }

  // Returns the full text of the file for a given run count. The blobs are built here and not
  // spelled out in the fixture text, because the writing data holds a day counted back from today.
  std::string Fixture(int runCount) const {
    const std::string root = Folders.Root();
    const int32_t today = TodayDayNumber();
    // Per-document lists, with paths in the user data folder: the second
    // path shares 6 leading characters with the first (code 13 + 6).
    const std::string a = "%docs/a.rtf", b = "%docs/b.rtf";
    // The shared part is "%docs/", so b is stored as the byte 19 and "b.rtf": 6 bytes instead of
    // 11.
    const std::string bShort = std::string(1, static_cast<char>(19)) + b.substr(6);
    std::string ebook = std::string(1, static_cast<char>(a.size())) + a + U32(3) + "abc" +
                        std::string(1, static_cast<char>(bShort.size())) + bShort + U32(0);
    // No length stands before this record, as the head of 12 gives the record size for the whole
    // list. A day 10 days back is well within the 180 that a record survives, so saving keeps it.
    std::string writing = std::string("\x0C\x00", 2) + std::string(1, static_cast<char>(a.size())) + a + U32(1000) +
                          U32(5) + U32(static_cast<uint32_t>(today - 10));
    // After the leading word come four texts, each behind its length in bytes: 11, 0, 13 and 7.
    // The empty one still has its length word, so the later texts keep their places.
    std::string custom = U32(9);
    for (const char* text : {"big,large\r\n", "", "alpha\r\nbeta\r\n", "gamma\r\n"})
      custom += U32(static_cast<uint32_t>(std::strlen(text))) + text;
    std::string t = Replace(kFixture, "${ROOT}", root);
    t = Replace(t, "${RUNCOUNT}", std::to_string(runCount));
    t = Replace(t, "${EBOOK}", DeflateSettingsBlob(ebook));
    t = Replace(t, "${WRITING}", DeflateSettingsBlob(writing));
    t = Replace(t, "${CUSTOM}", DeflateSettingsBlob(custom));
    // The saved file begins with a UTF-8 byte order mark, and the byte-for-byte comparison covers
    // it.
    return "\xEF\xBB\xBF" + t;
  }

  std::string DataFolder;
};

// The values checked between loading and saving matter as much as the final comparison: they show
// that keys reach their options and are not just carried through as text.
TEST_F(SettingsFileTest, EverySectionIsReadAndWrittenBackByteForByte) {
  StartWith(Fixture(41));
  GetLangManager()->Init(&LiveSettingsStore());  // as when the manager is made in this run
  // A few values of each kind arrived where they belong.
  EXPECT_EQ(GeneralOptions.RunCount, 41);
  EXPECT_EQ(GeneralOptions.NoteKind, 2) << "an endnote choice survives";
  EXPECT_EQ(GeneralOptions.SaveSelAsFmt, 2);
  // Each size is eight hex digits, low byte first: 10000000 is 16, 18000000 is 24 and 90000000 is
  // 144.
  EXPECT_EQ(GeneralOptions.FontSizes, (std::vector<int32_t>{16, 24, 144}));
  EXPECT_EQ(GeneralOptions.FavFonts.Count(), 2);
  // OptMsg is a row of pairs, message number then state, in hex: 03810a05 sets message 3 to 81 and
  // message 10 to 05.
  EXPECT_EQ(OptionalMessageStates()[3], 0x81);
  EXPECT_EQ(OptionalMessageStates()[10], 0x05);
  // A line break is stored as two bars, so "Jane||2 Side St" comes back as two lines.
  EXPECT_EQ(EnvelopeOptions.RetAddr, u"Jane\r\n2 Side St");
  EXPECT_EQ(GeneralOptions.WritingData.Entries.size(), 1u);
  ASSERT_EQ(GeneralOptions.EbookMeta.Entries.size(), 2u);
  // Shows both steps of reading a path: the shared characters come from the entry before, giving
  // "%docs/b.rtf", and the leading percent sign then becomes the user data folder.
  EXPECT_EQ(GeneralOptions.EbookMeta.Entries[1].Path, DataFolder + "docs/b.rtf");
  EXPECT_EQ(GeneralOptions.ImportStylesFile, DataFolder + "Styles/mine.rtf");
  EXPECT_EQ(RecentFileLists().RecentDocs.Count(), 2);
  // The file also holds a placement for 1280x1024. The keys named after the current screen size
  // are the ones used.
  EXPECT_EQ(GetOptionsHolder()->MainWindow.Placement, Bounds(100, 50, 1500, 900));
  // The index counts because bit 26 is set in the fixture's general flags: 620837363 is
  // 0x250139F3. With that bit clear the result would be 1, as a later test shows.
  EXPECT_EQ(LiveOptions().NewDocIndex, 7);
  EXPECT_EQ(LiveOptions().DefDocTemplates.DefDocFmt, 2);
  EXPECT_EQ(CurrentColorModeIndex(), cmCustom);
  // The file holds two colors of eight hex digits each. The automatic color in front is added on
  // reading and has no digits of its own in ColPal.
  EXPECT_EQ(UserColorPalette(), (std::vector<uint32_t>{AutomaticColor, 0xFF, 0xFF0000}));
  EXPECT_EQ(DateTimeFormats().Count(), 2);
  EXPECT_EQ(PrintOptions.BookletSize, 16);
  EXPECT_EQ(FindReplaceSettings.FindHistory.size(), 2u);
  EXPECT_EQ(CurrentMeasurementUnit(), muMillimeters);
  // Paths are kept by position, and an unset one is an empty field between bars. Here field 0 is
  // set, field 1 is empty and field 2 is "/srv/p2/".
  EXPECT_EQ(LoadSaveOptions.Paths[2], "/srv/p2/");

  ASSERT_TRUE(SaveSettings(true));
  EXPECT_EQ(ReadFileBytes(SettingsPath()), Fixture(42)) << "only the run count moves on";
  // Every save of one run writes the same run count.
  ASSERT_TRUE(SaveSettings(false));
  EXPECT_EQ(ReadFileBytes(SettingsPath()), Fixture(42));
}

TEST_F(SettingsFileTest, AFileOfDefaultsHoldsOnlyWhatIsAlwaysWritten) {
  Start();  // no file at all
  EXPECT_EQ(GeneralOptions.Flags, 0x250139F1u);
  EXPECT_EQ(GeneralOptions.FntScale, 200);
  EXPECT_EQ(GeneralOptions.Measurements, muCentimeters) << "metric locale";
  EXPECT_EQ(GeneralOptions.FavFonts.Count(), 4);
  EXPECT_EQ(GeneralOptions.UsrName, u"Test User");
  EXPECT_EQ(GeneralOptions.TOC, u"TOC \\h \\o \"1-3\" \\u \\r2 \\e \"Table Of Contents\"");
  // Bit 12 is added to the plain default 0xA326, which makes 0xB326, or 45862.
  EXPECT_EQ(ViewOptions.Flags, 0xA326u | (1u << 12)) << "first run on a wide screen";
  EXPECT_EQ(ViewOptions.DocBarWidth, 120);
  EXPECT_EQ(ViewOptions.SpotlightH, 72);
  EXPECT_EQ(PrintOptions.BookletSize, INT32_MAX);
  EXPECT_EQ(AutocorrectSettings.FileExts.size(), 35u);
  EXPECT_EQ(LoadSaveOptions.KindlegenCmdline, "\"%1\"");
  EXPECT_TRUE(fs::is_directory(DataFolder + "Backup/")) << "the backup folder is made";
  // The mask leaves the nine read, write and execute bits, so a set-group-ID bit inherited from
  // the parent folder cannot upset the comparison.
  EXPECT_EQ(fs::status(DataFolder + "Backup/").permissions() & fs::perms::all, fs::perms::owner_all)
      << "for this user alone";
  // The default window takes two thirds of the screen, 1280 by 720, and is centred: (1920 - 1280)
  // / 2 = 320 and (1080 - 720) / 2 = 180.
  EXPECT_EQ(GetOptionsHolder()->MainWindow.Placement, Bounds(320, 180, 1280, 720));
  ASSERT_TRUE(SaveSettings(true));
  const std::string written = ReadFileBytes(SettingsPath());
  // With no file the count starts from 0, and this run makes it 1.
  EXPECT_NE(written.find("RunCount=1\r\n"), std::string::npos);
  EXPECT_NE(written.find("Measurements=0\r\n"), std::string::npos) << "the locale's unit is kept";
  EXPECT_EQ(written.find("FntScale"), std::string::npos);
  EXPECT_EQ(written.find("FavFonts"), std::string::npos);
  // The x key has to follow the section name directly, which also shows that a State at its
  // default is left out.
  EXPECT_NE(written.find("[MainWnd]\r\nx_1920x1080=320\r\ny_1920x1080=180\r\ncx_1920x1080=1280\r\ncy_1920x1080=720"),
            std::string::npos);
  EXPECT_NE(written.find("FileExts=avi||bmp||"), std::string::npos);
  // "CustomData=" is 11 characters long. The key is written even with an empty value, and it is
  // the last thing in the file.
  EXPECT_EQ(written.substr(written.size() - 11), "CustomData=") << "no line break at the end";
}

// All the bad values stand in one file, so the test also shows that none of them stops the reading
// of the keys behind it. Some values move to the nearest limit, while others go to a fixed value.
TEST_F(SettingsFileTest, OutOfRangeAndMalformedValuesTakeTheirLimitsAndDefaults) {
  StartWith(
      "[General]\r\nRunCount=3\r\nFntScale=abc\r\nInsTableRows=0\r\nWritingTarget=99999999\r\n"
      "FontSizes=0c000000010000000c000000b80b0000\r\nOptMsg=038605\r\nNoteKind=7\r\n"
      "DropCapProps=0102\r\nODlgData=$5F500903\r\nSaveSelAsFmt=ODT\r\nTxtRender=9\r\n"
      "WritingData=zz\r\nEbookMeta=789c\r\nSCFlags=0\r\nSavePicDigits=11\r\n"
      "[DefDocTemplates]\r\nDefDocFmt=WRI\r\n"
      "[View]\r\nDefZoom=5\r\nDisCBTabs=2047\r\nCBTab=4\r\nSpotlightH=9\r\nDocBarWidth=5000\r\n"
      "[Edit]\r\nClipFmts=31\r\nCaretFlags=$FF1515FF\r\n"
      "[Print]\r\nBookletSize=30\r\n"
      "[Envelopes]\r\nDA_Top=100\r\n"
      "[MainWnd]\r\nState=1\r\nx_1920x1080=5000\r\ny_1920x1080=5000\r\ncx_1920x1080=10\r\ncy_1920x1080=99999\r\n"
      "[ColorScheme]\r\nColPal=1234567\r\n"
      "[DateTime]\r\nCount=1\r\n[DateTime\\0]\r\nLang=1031\r\nDefDateFmt=40\r\nDefTimeFmt=3\r\n");
  EXPECT_EQ(GeneralOptions.FntScale, 200);
  EXPECT_EQ(GeneralOptions.InsTableRows, 1);
  EXPECT_EQ(GeneralOptions.WritingTarget, 1000000);
  // The 1 and the 3000 fall out as out of range and the second 12 as a duplicate, so one size is
  // left.
  EXPECT_EQ(GeneralOptions.FontSizes, std::vector<int32_t>{12}) << "12, 1, 12, 3000";
  EXPECT_EQ(OptionalMessageStates()[3], 0) << "odd pairs: all states stay at their defaults";
  EXPECT_EQ(GeneralOptions.NoteKind, 2);
  EXPECT_EQ(GeneralOptions.DropCapProps[0], 1);
  EXPECT_EQ(GeneralOptions.DropCapProps[1], 3);
  // Byte 0 is the lowest, so 5F500903 is taken apart as 03, 09, 50, 5F. The 09 turns into 2
  // although the fixture keeps a 3 in that byte, so a bad byte here does not go to the nearest
  // limit.
  EXPECT_EQ(GeneralOptions.ODlgData[0], 3) << "each byte against its own limits";
  EXPECT_EQ(GeneralOptions.ODlgData[1], 2);
  EXPECT_EQ(GeneralOptions.ODlgData[2], 0x50);
  EXPECT_EQ(GeneralOptions.ODlgData[3], 0x5F);
  EXPECT_EQ(GeneralOptions.SaveSelAsFmt, 0) << "a format that cannot be written";
  EXPECT_EQ(GeneralOptions.TxtRender, 4);
  EXPECT_EQ(GeneralOptions.SavePicDigits, 10) << "no 32-bit number has more";
  EXPECT_TRUE(GeneralOptions.WritingData.Entries.empty());
  EXPECT_TRUE(GeneralOptions.EbookMeta.Entries.empty());
  EXPECT_EQ(GeneralOptions.SCFlags, 0x20u) << "bit 5 is set after reading";
  EXPECT_EQ(LiveOptions().DefDocTemplates.DefDocFmt, 0);
  EXPECT_EQ(ViewOptions.DefZoom, 0);
  EXPECT_EQ(ViewOptions.DisCBTabs & 2047, 2046u) << "kind 0 is switched on again";
  // The file names tab 4, but 2047 switches off all eleven kinds. Once kind 0 is back on it is the
  // one left, and the low word comes out as 0.
  EXPECT_EQ(ViewOptions.CBTab & 0xFFFF, 0u);
  EXPECT_EQ(ViewOptions.SpotlightH, 0);
  EXPECT_EQ(ViewOptions.DocBarWidth, 640);
  EXPECT_EQ(EditOptions.ClipFmts, 0u);
  // The bytes of FF1515FF, lowest first, are FF, 15, 15 and FF. The same 15 becomes 00 in byte 1
  // and 05 in byte 2, and FF stays in byte 0 but becomes 01 in byte 3, so each byte follows its
  // own rule.
  EXPECT_EQ(EditOptions.CaretFlags[0], 0xFF);
  EXPECT_EQ(EditOptions.CaretFlags[1], 0x00);
  EXPECT_EQ(EditOptions.CaretFlags[2], 0x05);
  EXPECT_EQ(EditOptions.CaretFlags[3], 0x01);
  // Booklet sizes are multiples of 4, and 30 is rounded down to 28.
  EXPECT_EQ(PrintOptions.BookletSize, 28);
  EXPECT_EQ(EnvelopeOptions.DA_Top, 4000);
  EXPECT_EQ(GetOptionsHolder()->MainWindow.State, 0) << "minimised starts normal";
  EXPECT_EQ(GetOptionsHolder()->MainWindow.Placement, Bounds(320, 180, 1280, 720)) << "off every monitor";
  EXPECT_EQ(UserColorPalette().size(), 73u) << "a length that is not a multiple of 8";
  ASSERT_EQ(DateTimeFormats().Count(), 1);
  EXPECT_EQ(DateTimeFormats().Entry(0)->DefaultDate, 2);
  // Date and time formats have separate ranges: 3 is accepted as a date format in the fixture, but
  // as a time format it is replaced by 18.
  EXPECT_EQ(DateTimeFormats().Entry(0)->DefaultTime, 18);
}

TEST_F(SettingsFileTest, HandEditedWindowPositionsAreClampedToTheScreen) {
  // The numbers are text because they are pasted into the file as a user might type them. In the
  // third case 2147483560 + 150 is 2147483710, which is 63 over the largest 32-bit integer, so the
  // right edge must not be worked out in 32 bits.
  const struct {
    const char* X;
    const char* Y;
    const char* Width;
    TRect Expected;
  } cases[] = {
      {"2147483647", "2147483647", "1280", Bounds(320, 180, 1280, 720)},  // far off: the default
      {"-2147483648", "-2147483648", "1280", Bounds(320, 180, 1280, 720)},
      // A narrow window whose margin sum would wrap round to the screen.
      {"2147483560", "10", "150", Bounds(320, 180, 1280, 720)},
      {"-50", "-20", "1280", Bounds(-50, -20, 1280, 720)},  // partly off: kept
  };
  for (const auto& c : cases) {
    // Starts each case with fresh objects, so a placement left by the case before cannot pass for
    // the result of this one.
    CloseSettingsStorage();
    InitSettingsObjects();
    StartWith(std::string("[MainWnd]\r\nx_1920x1080=") + c.X + "\r\ny_1920x1080=" + c.Y +
              "\r\ncx_1920x1080=" + c.Width + "\r\ncy_1920x1080=720\r\n");
    EXPECT_EQ(GetOptionsHolder()->MainWindow.Placement, c.Expected) << c.X << " " << c.Y;
  }
}

TEST_F(SettingsFileTest, SpecialReadingRules) {
  // A booklet size is held between 4 and 64: 100 becomes 64 and 2 becomes 4. INT32_MAX, which is
  // also the default, is exempt and comes through unchanged.
  struct {
    const char* Text;
    int32_t Booklet;
    uint32_t ClipFmts;
  } booklets[] = {{"[Print]\r\nBookletSize=100\r\n[Edit]\r\nClipFmts=16\r\n", 64, 16},
                  {"[Print]\r\nBookletSize=2\r\n", 4, 0},
                  {"[Print]\r\nBookletSize=2147483647\r\n", INT32_MAX, 0}};
  for (const auto& c : booklets) {
    StartWith(c.Text);
    EXPECT_EQ(PrintOptions.BookletSize, c.Booklet) << c.Text;
    EXPECT_EQ(EditOptions.ClipFmts, c.ClipFmts) << c.Text;
  }
  // "r" and "m" decide the window state; NewDoc_Index only counts on
  // when bit 26 of the flags asks for it.
  SettingsSwitches().Maximized = true;
  StartWith("[General]\r\nFlags=1\r\n[MainWnd]\r\nState=0\r\n[NewDocParams]\r\nNewDoc_Index=9\r\n");
  // State 2 is maximised. The switch wins over the State=0 in the file, and below the other switch
  // wins over State=2 in the same way.
  EXPECT_EQ(GetOptionsHolder()->MainWindow.State, 2);
  // Flags=1 leaves bit 26 clear, so the 9 in the file is passed over.
  EXPECT_EQ(LiveOptions().NewDocIndex, 1);
  SettingsSwitches().Maximized = false;
  SettingsSwitches().Restored = true;
  StartWith("[MainWnd]\r\nState=2\r\n");
  EXPECT_EQ(GetOptionsHolder()->MainWindow.State, 0);
  // Without reopening (bit 6), the last run's documents are not taken.
  StartWith("[LoadSave]\r\nFlags=0\r\nDocsToReload=/srv/a.rtf;\r\n");
  EXPECT_TRUE(LoadSaveOptions.DocsToReload.empty());
  // A shaded background blends by the flags.
  StartWith("[General]\r\nFlagsDOff=524288\r\n");
  // 524288 is bit 19 alone. Set through FlagsDOff it gives level 2, while FlagsDOn=0 in the next
  // text gives level 0.
  EXPECT_EQ(GetOptionsHolder()->ShadingBlendLevel, 2);
  StartWith("[General]\r\nFlagsDOn=0\r\n");
  EXPECT_EQ(GetOptionsHolder()->ShadingBlendLevel, 0);
  // The apostrophe option reaches the word-delimiter test.
  StartWith("[General]\r\nFlagsDOff=1\r\n");
  // With 2 the answer is left to the loaded option: the same call leads to 1 when bit 0 of
  // FlagsDOff is set and to 0 when it is clear.
  SetApostropheIsDelimiter(2);
  EXPECT_EQ(IsWordDelimiter(u'\''), 1);
  StartWith("[General]\r\nFlagsDOff=0\r\n");
  SetApostropheIsDelimiter(2);
  EXPECT_EQ(IsWordDelimiter(u'\''), 0);
}

TEST_F(SettingsFileTest, FollowingTheSystemPicksTheDarkMode) {
  SetSystemUsesDarkAppsForTest(1);
  StartWith("[ColorScheme]\r\nColorMode=256\r\nColPal=?\r\n");
  EXPECT_EQ(CurrentColorModeIndex(), cmDark) << "whatever byte 0 says";
  // A question mark stands for a palette the user has emptied. It differs from a missing or
  // malformed value, which brings back the 73 default colors, and so it has to be written again on
  // saving.
  EXPECT_EQ(UserColorPalette(), std::vector<uint32_t>{AutomaticColor});
  ASSERT_TRUE(SaveSettings(false));
  const std::string written = ReadFileBytes(SettingsPath());
  // 256 is the bit for following the system, and the low byte now holds the mode that was picked:
  // 256 + 1 = 257.
  EXPECT_NE(written.find("ColorMode=257\r\nColPal=?\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, TextValuesWithLineBreaksKeepTheFileIntact) {
  Start();
  EnvelopeOptions.RetAddr = u"Line 1\r\nLine 2";
  // In RTF a bare line break means nothing, but a backslash right before one means a new
  // paragraph. So the first break vanishes, the second becomes \par, and the third vanishes again
  // because the two backslashes before it are an escaped backslash.
  EnvelopeOptions.AddrFont = "{\\rtf1\\ansi\r\n{\\fonttbl}\\\r\nText\\\\\r\nMore}";
  GeneralOptions.ListGallery = "{\\rtf1\r\n\\\r\n}";
  GeneralOptions.SavedSearches = "find\nthis";
  GeneralOptions.UsrName = u"A\nB";
  FindReplaceSettings.FindHistory = {u"two\r\nlines", u"one"};
  FindReplaceSettings.ReplaceHistory = {u"x\r\ny"};
  ASSERT_TRUE(SaveSettings(false));
  // The store is closed and the objects are made anew, so what is compared below comes from the
  // file and not from memory.
  CloseSettingsStorage();
  InitSettingsObjects();
  Start();
  EXPECT_EQ(EnvelopeOptions.RetAddr, u"Line 1\r\nLine 2");
  EXPECT_EQ(EnvelopeOptions.AddrFont, "{\\rtf1\\ansi{\\fonttbl}\\par Text\\\\More}");
  EXPECT_EQ(GeneralOptions.ListGallery, "{\\rtf1\\par }");
  // Multi-line values come back with their lines (as CR LF).
  EXPECT_EQ(GeneralOptions.SavedSearches, "find\r\nthis");
  EXPECT_EQ(GeneralOptions.UsrName, u"A\r\nB");
  EXPECT_EQ(FindReplaceSettings.FindHistory, (std::vector<std::u16string>{u"two\r\nlines", u"one"}));
  EXPECT_EQ(FindReplaceSettings.ReplaceHistory, (std::vector<std::u16string>{u"x\r\ny"}));
  EXPECT_EQ(EnvelopeOptions.Width, 9360) << "the keys after them are read as written";
}

TEST_F(SettingsFileTest, SwitchDlsRunsOnDefaultsAndLeavesTheUsersFileAlone) {
  // The text has no line break at its end and no byte order mark, so any rewriting of the file
  // would show in the comparison.
  const std::string original = "[General]\r\nFntScale=300";
  WriteFileBytes(SettingsPath(), original);
  SettingsSwitches().DontLoad = true;
  Start();
  EXPECT_EQ(GeneralOptions.FntScale, 200);
  GeneralOptions.FntScale = 400;
  // Leaving the file alone counts as success, although an option was changed after loading.
  EXPECT_TRUE(SaveSettings(true));
  EXPECT_EQ(ReadFileBytes(SettingsPath()), original);
  // Saving to a file of the user's choice still works.
  const std::string chosen = Folders.Path("chosen.ini");
  // Writing to a named file goes past the switch and takes the current options, so the 400 set
  // above is found there.
  ASSERT_TRUE(WriteSettingsFile(LiveOptions(), chosen));
  EXPECT_NE(ReadFileBytes(chosen).find("FntScale=400"), std::string::npos);
}

// The restart on factory settings ("dls" with "sfn" naming the file): the
// old settings are not read, and the file is written anew with defaults.
TEST_F(SettingsFileTest, SwitchDlsWithSfnWritesTheNamedFileWithDefaults) {
  WriteFileBytes(SettingsPath(), "[General]\r\nFntScale=300");
  SettingsSwitches().DontLoad = true;
  SettingsSwitches().FileGiven = true;
  SettingsSwitches().FileName = SettingsPath();
  Start();
  EXPECT_EQ(GeneralOptions.FntScale, 200);
  EXPECT_TRUE(SaveSettings(true));
  const std::string written = ReadFileBytes(SettingsPath());
  // Neither the old 300 nor any other trace of the first text is carried over, since the file was
  // not read before it was replaced.
  EXPECT_EQ(written.find("FntScale=300"), std::string::npos) << written;
  EXPECT_NE(written.find("[General]"), std::string::npos);
}

TEST_F(SettingsFileTest, SwitchDssNeverWrites) {
  SettingsSwitches().DontSave = true;
  StartWith("[General]\r\nFntScale=300");
  // This switch stops the writing but not the reading, so the 300 from the file arrives.
  EXPECT_EQ(GeneralOptions.FntScale, 300);
  GeneralOptions.FntScale = 400;
  EXPECT_TRUE(SaveSettings(true));
  EXPECT_EQ(ReadFileBytes(SettingsPath()), "[General]\r\nFntScale=300");
}

TEST_F(SettingsFileTest, SwitchSfnNamingAMissingFileIsReportedOnceAndCreatedAtExit) {
  const std::string path = Folders.Path("elsewhere/my.ini");
  // The folder is made but not the file, so opening fails while the save at the end can still
  // create it.
  fs::create_directories(Folders.Path("elsewhere"));
  SettingsSwitches().FileGiven = true;
  SettingsSwitches().FileName = path;
  auto& script = TMessageBoxScript::Instance();
  // Supplies one answer for the one message box expected. Shown() then lists the boxes that came
  // up.
  script.Begin({1});
  Start();
  script.End();
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].Text, "Cannot open file \"" + path + "\".");
  EXPECT_EQ(script.Shown()[0].Kind, mkError);
  EXPECT_EQ(GeneralOptions.FntScale, 200);
  GeneralOptions.FntScale = 300;
  ASSERT_TRUE(SaveSettings(true));
  EXPECT_NE(ReadFileBytes(path).find("FntScale=300"), std::string::npos);
  // The switch replaces the usual path altogether, so no second file appears in the user data
  // folder.
  EXPECT_FALSE(fs::exists(SettingsPath()));
  // A name without a folder lies in the user data folder.
  SettingsSwitches().FileName = "other.ini";
  EXPECT_EQ(SettingsFilePath(), DataFolder + "other.ini");
  // A location that names a folder is refused.
  script.Begin({1});
  // Two locations are checked under one script, and the single box counted below belongs to the
  // refused folder. The accepted path stays silent.
  EXPECT_FALSE(CheckFileLocation(DataFolder));
  EXPECT_TRUE(CheckFileLocation(path));
  script.End();
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].Text, "This file location is not allowed.");
}

TEST_F(SettingsFileTest, AFailedSaveIsReportedOnceAndKeepsTheOldFile) {
  StartWith("[General]\r\nFntScale=300");
  // Has to stay in scope until both saves have been tried, as it is what makes them fail.
  TReadOnlyFolder lock(DataFolder);
  if (!lock.Usable()) GTEST_SKIP() << "this system lets the test write into any folder";
  auto& script = TMessageBoxScript::Instance();
  // Two answers are ready although one box is expected, so a second report would be met and show
  // up in the count. Both saves still return false: the report is held back, not the result.
  script.Begin({1, 1});
  EXPECT_FALSE(SaveSettings(false));
  EXPECT_FALSE(SaveSettings(true));
  script.End();
  ASSERT_EQ(script.Shown().size(), 1u) << "one report, not one per timed save";
  EXPECT_EQ(script.Shown()[0].Text, "Error writing file \"" + SettingsPath() + "\".");
  EXPECT_EQ(ReadFileBytes(SettingsPath()), "[General]\r\nFntScale=300");
}

TEST_F(SettingsFileTest, PlacementsOfOtherScreenSizesAreKept) {
  StartWith("[MainWnd]\r\nx_800x600=1\r\ny_800x600=2\r\ncx_800x600=300\r\ncy_800x600=400\r\n");
  GetOptionsHolder()->MainWindow.Placement = Bounds(10, 20, 1000, 700);
  ASSERT_TRUE(SaveSettings(false));
  // The keys of the old screen size stay in front, unchanged, and those of the current size are
  // added behind them in the same section.
  EXPECT_NE(ReadFileBytes(SettingsPath())
                .find("[MainWnd]\r\nx_800x600=1\r\ny_800x600=2\r\ncx_800x600=300\r\ncy_800x600=400\r\n"
                      "x_1920x1080=10\r\ny_1920x1080=20\r\ncx_1920x1080=1000\r\ncy_1920x1080=700\r\n"),
            std::string::npos);
}

TEST_F(SettingsFileTest, ClientsReadAndWriteTheirOwnKeysInTheirPlace) {
  // Remembers what it read and writes it back with a mark added, so the saved text shows that
  // reading and writing went through the same slot.
  struct TClient : TSettingsClient {
    std::string Seen;
    bool Prepared = false;
    void SettingsLoaded(TSettingsStorage& s) override { Seen = s.ReadString("Own"); }
    void BeforeSettingsSaved(const std::string&, bool) override { Prepared = true; }
    void WriteSettings(TSettingsStorage& s) override {
      s.WriteValue("Own", Seen + "!");
      // The name is taken relative to the client's slot: it becomes [Own Section] for Edit and
      // [Sounds\Own Section] for Sounds.
      s.SelectSection("Own Section");
      s.WriteValue("k", "v");
    }
  } edit, sounds;
  RegisterSettingsClient(TSettingsSlot::Edit, &edit);
  RegisterSettingsClient(TSettingsSlot::Sounds, &sounds);
  StartWith("[Edit]\r\nOwn=e\r\n[Sounds\\Own Section]\r\nk=old\r\n");
  EXPECT_EQ(edit.Seen, "e");
  ASSERT_TRUE(SaveSettings(false));
  // Clients are registered by address and these two are locals, so they are taken out before they
  // go out of scope.
  UnregisterSettingsClient(&edit);
  UnregisterSettingsClient(&sounds);
  EXPECT_TRUE(edit.Prepared);
  const std::string written = ReadFileBytes(SettingsPath());
  // The client's key follows the program's own keys in [Edit], and its extra section comes before
  // [LoadSave], so the slot decides the place in the file.
  EXPECT_NE(written.find("[Edit]\r\nFlags=2135487\r\nOwn=e!\r\n\r\n[Own Section]\r\nk=v\r\n\r\n[LoadSave]"), std::string::npos);
  EXPECT_NE(written.find("[Sounds\\Own Section]\r\nk=v\r\n\r\n[OverusedWords]"), std::string::npos);
}

TEST_F(SettingsFileTest, OptionsSetCopiesAreDeep) {
  StartWith("[General]\r\nFontSizes=1800000024000000\r\n[NewDocParams]\r\nViewMode=2\r\n");
  TGlobalDynamicOptions copy;
  CopyOptionsSet(LiveOptions(), copy);
  ASSERT_TRUE(copy.OwnsRecords);
  EXPECT_NE(copy.General, &GeneralOptions);
  copy.General->FontSizes.push_back(100);
  copy.View->Flags = 1;
  // The file gives 24 and 36 (hex 18 and 24). The 100 added to the copy does not appear here, so
  // the list itself was copied and not just the pointer to its record.
  EXPECT_EQ(GeneralOptions.FontSizes, (std::vector<int32_t>{24, 36}));
  EXPECT_NE(ViewOptions.Flags, 1u);
  EXPECT_EQ(copy.NewDocViewMode, 2);
  // The Options dialog's "Save to File..." writes its copy.
  const std::string path = Folders.Path("copy.ini");
  ASSERT_TRUE(WriteSettingsFile(copy, path));
  TIniFile back(path, TIniFile::imRead);
  back.SelectSection("View");
  // The 1 was set in the copy alone, so the file was written from the options passed in and not
  // from the live ones.
  EXPECT_EQ(back.ReadInt("Flags", 0), 1);
}

}  // namespace

namespace {

TEST_F(SettingsFileTest, ApplyingTheOptionsTrimsTheRecentListsAndTellsTheSubsystems) {
  StartWith("[General]\r\nHistories=2\r\n[RecentDocs]\r\n1=/srv/a\r\n2=/srv/b\r\n3=/srv/c\r\n");
  // Loading keeps all three documents despite Histories=2. The list is cut down when the options
  // are applied.
  EXPECT_EQ(RecentFileLists().RecentDocs.Count(), 3);
  struct TClient : TSettingsClient {
    int Applied = 0, Dictionaries = 0;
    void SettingsApplied() override { ++Applied; }
    void SaveDictionaries() override { ++Dictionaries; }
  } client;
  RegisterSettingsClient(TSettingsSlot::Edit, &client);
  ApplySettingsToUi();
  EXPECT_EQ(RecentFileLists().RecentDocs.Count(), 2);
  EXPECT_EQ(client.Applied, 1);
  LoadSaveOptions.AutoSave = 0;
  SaveSettingsAndDictionaries();
  EXPECT_EQ(client.Dictionaries, 0) << "timed saving is off";
  // The text written by StartWith has no RunCount and a save adds one, so its absence shows that
  // the file was not touched.
  EXPECT_EQ(ReadFileBytes(SettingsPath()).find("RunCount"), std::string::npos) << "not written";
  // A value above 0 turns timed saving on, and the same call now saves both the dictionaries and
  // the settings.
  LoadSaveOptions.AutoSave = 3;
  SaveSettingsAndDictionaries();
  EXPECT_EQ(client.Dictionaries, 1);
  EXPECT_NE(ReadFileBytes(SettingsPath()).find("RunCount"), std::string::npos);
  UnregisterSettingsClient(&client);
}

}  // namespace

TEST_F(SettingsFileTest, HandEditedHistoriesAndAssumedAnswersAreNormalised) {
  // Message 4 (Yes/No) off with answer 9 (Yes to All), message 8 (OK) off
  // with answer 3 (Cancel), message 3 (Yes/No/Cancel) off assuming No,
  // message 0 on with a stray answer.
  StartWith("[General]\r\nHistories=45\r\n");
  EXPECT_EQ(GeneralOptions.Histories, 30);
  // The pairs need not be in order of message number: this reads as 04 89, 08 83, 03 81 and 00 7f.
  StartWith("[General]\r\nOptMsg=048908830381007f\r\n");
  // In a state byte, 80 marks the message as switched off and the lower bits hold the assumed
  // answer. So 89 is off with answer 9, which a Yes/No box does not offer, and it becomes Yes.
  EXPECT_EQ(OptionalMessageStates()[4], 0x80 | biYes);
  EXPECT_EQ(OptionalMessageStates()[8], 0x80 | biOK);
  EXPECT_EQ(OptionalMessageStates()[3], 0x80 | biNo) << "a known answer stays";
  // 7f lacks the 80 bit, so the message will be shown and its lower bits are not checked as an
  // answer.
  EXPECT_EQ(OptionalMessageStates()[0], 0x7F) << "a message that is on keeps its byte";
}

}  // namespace settingsfiletest
