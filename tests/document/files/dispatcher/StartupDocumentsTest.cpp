// The start-up documents: safe copies found and restored or thrown away,
// the documents of the last run, the command line, the dialogs' folders,
// the empty start-up document and window placements.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/PortablePaths.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/texts/TextLocalization.h"
#include "tests/document/files/dispatcher/DispatcherTestSupport.h"

namespace {

using StartupDocuments = DispatcherTest;

// A safe copy of a document of the given path, as a crashed run leaves it.
std::string MakeSafeCopyOf(const std::string& path, const std::string& text) {
  // The document is local to this helper; the caller gets back only the path of the copy left on
  // disk. What the copy holds is whatever the file at path contains when it is loaded here.
  TDocPtr doc(NewHeadlessDoc());
  TDocOpeningOptions options;
  options.FileName = path;
  EXPECT_TRUE(DocFiles(*doc).LoadDocument(options));
  // A freshly loaded document carries no edits, so both marks are set by hand before WriteSafeCopy
  // is asked for a copy.
  DocCore(*doc).SetMode(mfChangedSinceSafeCopy, true);
  DocState(*doc).SetModified(true);
  (void)text;
  DocFiles(*doc).WriteSafeCopy();
  // Taken before the fields below are cleared, since clearing SafeCopyPath would lose the only
  // record of the name.
  const std::string copy = DocFiles(*doc).SafeCopyPath;
  // The crashed run left it behind: the document no longer holds it.
  DocFiles(*doc).SafeCopyHandle.reset();
  // Closing a document removes the safe copy it owns, as the test of restored copies shows. With
  // the path and the flag cleared as well as the handle, this document has nothing that names the
  // file, so the copy outlives it.
  DocFiles(*doc).SafeCopyPath.clear();
  DocFiles(*doc).SafeCopyExists = false;
  return copy;
}

TEST_F(StartupDocuments, FindsTheSafeCopiesNoRunningCopyHolds) {
  // Each file covers one rule: 1 and 2 are found, the extension counting in either case; 3 is
  // empty; 4 has another extension; 5 is locked; 6 is a folder with a fitting name.
  const std::string temp = GetSafeCopyFolder();
  WriteFileBytes(temp + "~Kst1.kad", "{\\rtf1 a\\par}");
  WriteFileBytes(temp + "~Kst2.KAD", "{\\rtf1 b\\par}");
  WriteFileBytes(temp + "~Kst3.kad", "");
  WriteFileBytes(temp + "~Kst4.tmp", "{\\rtf1 c\\par}");
  WriteFileBytes(temp + "~Kst5.kad", "{\\rtf1 d\\par}");
  std::filesystem::create_directory(temp + "~Kst6.kad");
  // Another running copy holds this one.
  const int held = ::open((temp + "~Kst5.kad").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  // flock locks belong to the open file description, not to the process, so this lock conflicts
  // with another open of the same file even within the test. That lets one process play both
  // running copies. LOCK_NB makes a conflict fail at once instead of hanging the test.
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  EXPECT_TRUE(D().FindSafeCopies());
  std::vector<std::string> found = D().FoundSafeCopies;
  // Sorted so that the comparison does not depend on the order in which the folder is read.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{temp + "~Kst1.kad", temp + "~Kst2.KAD"}));
  // The empty one is gone without a word; the held one stays.
  EXPECT_FALSE(std::filesystem::exists(temp + "~Kst3.kad"));
  // Checked before the descriptor is closed, because closing it gives up the lock that protects
  // the file.
  EXPECT_TRUE(std::filesystem::exists(temp + "~Kst5.kad"));
  ::close(held);
}

TEST_F(StartupDocuments, RestoredSafeCopiesTakeTheirDocumentsNames) {
  const std::string original = WriteRtf("work/Letter.rtf", "Saved text");
  const std::string copy = MakeSafeCopyOf(original, "Saved text");
  ASSERT_FALSE(copy.empty());
  // FindSafeCopies has to run first: it fills FoundSafeCopies, the list OpenStartupDocuments
  // offers to restore and leaves empty afterwards.
  ASSERT_TRUE(D().FindSafeCopies());

  // The answer is queued before the call that shows the box, since the box is answered from the
  // script while OpenStartupDocuments is still running.
  TMessageBoxScript::Instance().Push(idYes);
  D().OpenStartupDocuments();
  ASSERT_EQ(ShownTexts().size(), 1u);
  // The offer states how many copies were found, here one.
  EXPECT_NE(ShownTexts()[0].find("(1)"), std::string::npos);
  ASSERT_EQ(D().OpenDocuments().size(), 1u);
  TDoc& doc = *D().OpenDocuments()[0];
  // The document goes by the name of the file it was copied from, not by the name of the copy, so
  // an ordinary save goes to the original.
  EXPECT_EQ(DocFiles(doc).FilePath, original);
  EXPECT_TRUE(DocCore(doc).Mode(mfRestoredFromSafeCopy));
  // Restored text counts as unsaved even though it equals the file here; the program does not
  // compare the two.
  EXPECT_TRUE(DocState(doc).Modified);
  EXPECT_EQ(FirstParText(doc), "Saved text");
  // The copy is the restored document's own safe copy now.
  EXPECT_EQ(DocFiles(doc).SafeCopyPath, copy);
  EXPECT_TRUE(DocFiles(doc).SafeCopyExists);
  // Restoring is not the user opening a file, so it leaves no trace in the recent list.
  EXPECT_EQ(RecentFileLists().RecentDocs.Count(), 0);
  EXPECT_TRUE(D().FoundSafeCopies.empty());
  // Closing the restored document removes its safe copy.
  D().CloseDocument(&doc, true);
  // The reference doc must not be used from here on, as its document is closed; only the path
  // string kept from before is.
  EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(StartupDocuments, AFileNewerThanItsSafeCopyOpensBesideIt) {
  const std::string original = WriteRtf("work/Letter.rtf", "Copied text");
  const std::string copy = MakeSafeCopyOf(original, "Copied text");
  ASSERT_FALSE(copy.empty());
  // The file was saved again (by another copy, say) after the crash.
  WriteRtf("work/Letter.rtf", "Newer text");
  // Both files are written within moments of each other, so their times could be equal or too
  // close to tell apart. Setting the file one hour after the copy makes the outcome certain.
  std::filesystem::last_write_time(original, std::filesystem::last_write_time(copy) + std::chrono::hours(1));
  ASSERT_TRUE(D().FindSafeCopies());

  // Yes answers the offer to restore, OK the message that the copy is older than the file.
  // ShownTexts keeps the same order: the offer is 0, the message 1.
  TMessageBoxScript::Instance().Begin({idYes, idOK});
  D().OpenStartupDocuments();
  ASSERT_EQ(ShownTexts().size(), 2u);
  // The expected text is built from the same localized pattern the program uses, so a change of
  // wording does not break the test.
  EXPECT_EQ(ShownTexts()[1], Format(Txt(txtSafeCopyOlderThanFile), {original}));
  // Both versions open, the restored one first and the file after it; the indexes below rely on
  // that order.
  ASSERT_EQ(D().OpenDocuments().size(), 2u);
  // The safe copy under a new name: saving it never replaces the file
  // unasked.
  TDoc& restored = *D().OpenDocuments()[0];
  EXPECT_NE(DocFiles(restored).FilePath, original);
  EXPECT_TRUE(DocCore(restored).Mode(mfNeverSaved));
  EXPECT_TRUE(DocCore(restored).Mode(mfRestoredFromSafeCopy));
  EXPECT_EQ(FirstParText(restored), "Copied text");
  EXPECT_EQ(DocFiles(restored).SafeCopyPath, copy);
  // The file as it is.
  TDoc& file = *D().OpenDocuments()[1];
  EXPECT_EQ(DocFiles(file).FilePath, original);
  // Only the restored document carries unsaved changes; the file was just read from disk.
  EXPECT_FALSE(DocState(file).Modified);
  EXPECT_EQ(FirstParText(file), "Newer text");
}

TEST_F(StartupDocuments, DecliningTheOfferDeletesTheSafeCopies) {
  const std::string copy = MakeSafeCopyOf(WriteRtf("work/Letter.rtf", "x"), "x");
  ASSERT_TRUE(D().FindSafeCopies());
  TMessageBoxScript::Instance().Push(idNo);
  D().OpenStartupDocuments();
  EXPECT_TRUE(D().OpenDocuments().empty());
  // No is final: the copy is deleted, so it cannot be offered again at the next start.
  EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(StartupDocuments, TheDocumentsOfTheLastRunOpenAgain) {
  const std::string a = WriteRtf("work/a.rtf", "A");
  const std::string b = WriteRtf("work/b.rtf", "B");
  // A path with ";" is two entries: neither exists, both are reported.
  const std::string c = WriteRtf("work/c;d.rtf", "C");
  // Split at the semicolons this gives a, an empty piece, b with "!r", "c" and "d.rtf". The empty
  // piece is skipped silently, "!r" opens b read-only, and the last two pieces fail, which makes
  // two documents and two messages.
  D().DocsToReload = EncodePortablePath(a) + ";;" + EncodePortablePath(b) + "!r;" + c;
  // The first document is named because b opens last and would otherwise be the likely active one.
  D().PathToActivate = a;
  // Placements come in groups of five: a path and four numbers. The group of b is complete; the
  // one of a has "x" as its second number and is dropped as a whole, not applied in part.
  D().WindowPlacements = {b, "10", "20", "300", "400", a, "5", "x", "7", "8"};
  TMessageBoxScript::Instance().Push(idOK);
  TMessageBoxScript::Instance().Push(idOK);
  D().OpenStartupDocuments();
  ASSERT_EQ(D().OpenDocuments().size(), 2u);
  TDoc* docA = D().OpenDocuments()[0];
  TDoc* docB = D().OpenDocuments()[1];
  EXPECT_EQ(DocFiles(*docA).FilePath, a);
  EXPECT_FALSE(DocCore(*docA).Mode(mfReadOnly));
  EXPECT_TRUE(DocCore(*docB).Mode(mfReadOnly));
  EXPECT_EQ(GetActiveDoc(), docA);
  EXPECT_EQ(ShownTexts().size(), 2u);
  // Out of the recent lists.
  EXPECT_EQ(RecentFileLists().RecentDocs.Count(), 0);
  // Only the placement made of numbers is applied.
  ASSERT_EQ(Host.Bounds.size(), 1u);
  EXPECT_EQ(Host.Bounds[0].Doc, docB);
  EXPECT_EQ(Host.Bounds[0].Left, 10);
  EXPECT_EQ(Host.Bounds[0].Height, 400);
  // No start-up flag may stay set once the documents are open. While ddfStartupDocuments is set
  // StoreReloadSettings leaves the old list alone, so a leftover would keep the next exit from
  // recording anything.
  EXPECT_EQ(DocDispFlags(), 0);
}

TEST_F(StartupDocuments, CommandLineFilesAndTheEmptyStartupDocument) {
  GeneralOptions.Flags |= 0x1000000;
  struct TCase {
    // The first argument is the program name, as in argv.
    std::vector<std::string> Arguments;
    size_t Open;
  };
  const std::string a = WriteRtf("work/a.rtf", "A");
  const std::string b = WriteRtf("work/b.rtf", "B");
  const TCase cases[] = {
      {{"kdr"}, 1},                                          // the empty document
      {{"kdr", "-n"}, 0},                                    // none with "n"
      {{"kdr", a, b}, 2},                                    // the files, and no empty document
      {{"kdr", a, Folders.Path("work/missing.rtf"), b}, 1},  // the first failure stops
  };
  for (const TCase& c : cases) {
    // The argument counts are 1, 2, 3 and 4, so the number alone tells which case failed.
    SCOPED_TRACE(c.Arguments.size());
    // Each round starts with a new dispatcher, or the documents of the round before would be
    // counted too. D() is therefore called afresh instead of being kept in a reference.
    FreeDocDispatcher();
    // The OK is meant for the last case, whose missing file is reported.
    TMessageBoxScript::Instance().Begin({idOK});
    ParseCommandLine(c.Arguments);
    D().OpenStartupDocuments();
    EXPECT_EQ(D().OpenDocuments().size(), c.Open);
  }
  // The last file opened is the one to activate.
  EXPECT_EQ(D().PathToActivate, a);
}

TEST_F(StartupDocuments, PrintingTheCommandLineFilesQuits) {
  const std::string a = WriteRtf("work/a.rtf", "A");
  const std::string b = WriteRtf("work/b.rtf", "B");
  GeneralOptions.Flags |= 0x1000000;
  ParseCommandLine({"kdr", "-p", a, b});
  // A document from the last run is set up as well, to show that a printing run does not reopen
  // it: only the two files from the command line are open below.
  D().DocsToReload = EncodePortablePath(WriteRtf("work/c.rtf", "C"));
  D().OpenStartupDocuments();
  ASSERT_EQ(D().OpenDocuments().size(), 2u);
  ASSERT_EQ(Host.Commands.size(), 2u);
  // The host gets one command for each file, in the order the files were opened.
  EXPECT_EQ(Host.Commands[0], std::make_pair(280, D().OpenDocuments()[0]));
  EXPECT_EQ(Host.Commands[1], std::make_pair(280, D().OpenDocuments()[1]));
  EXPECT_TRUE(Host.Quit);
}

TEST_F(StartupDocuments, AMissingLastFolderGivesWayToItsDefault) {
  // DialogFolders gives a reference to shared settings, so the test works on the live array and
  // keeps a copy to put back.
  std::array<std::string, kFolderSlotCount>& folders = DialogFolders();
  const std::array<std::string, kFolderSlotCount> saved = folders;
  const std::string kept = Folders.Path("work");
  // Slots 0 and 3 name an existing folder without and with the final slash, slots 1 and 2 a folder
  // that was never created, and the last two are unset.
  folders = {kept, Folders.Path("gone"), Folders.Path("gone"), kept + "/", "", ""};
  D().OpenStartupDocuments();
  const std::string data = GetProgramFolder(4);
  // The final slash is added where it is missing and not doubled in slot 3, which already had it.
  EXPECT_EQ(folders[0], kept + "/");
  EXPECT_EQ(folders[1], data + "Documents/");
  EXPECT_EQ(folders[2], "") << "the save dialogs start in Documents until the user saves";
  EXPECT_EQ(folders[3], kept + "/");
  // The checks above are EXPECT, not ASSERT, so this line is reached even when one fails and later
  // tests find the folders as they were.
  folders = saved;
}

// ---- What the next start reopens, as the settings keep it at exit

// One open document marked as the Vedovo Ruda's.
struct TBankHost : NullDocumentHost {
  // Compared by address. While it is null no document matches, because a reference never has a
  // null address.
  const TDoc* Bank = nullptr;
  TBankHost() { SetDocumentHost(this); }
  // Unregisters the host so that no pointer to a destroyed object stays behind.
  ~TBankHost() override { SetDocumentHost(nullptr); }
  bool IsVedovoRuda(const TDoc& doc) override { return &doc == Bank; }
};

TDoc* OpenFile(const std::string& path, bool readOnly = false) {
  TDocDispatcher& d = GetDocDispatcher();
  if (readOnly) {
    // The flag is in force only for this block, so the next file opened is not read-only by
    // accident.
    const TDocDispFlagsScope scope(ddfOpenReadOnly);
    EXPECT_TRUE(d.OpenPath(path)) << path;
  } else {
    EXPECT_TRUE(d.OpenPath(path)) << path;
  }
  // A failed open does not end the helper, as EXPECT only records it; the lookup can then give
  // null, which the callers check.
  return d.FindOpenDocument(path, false);
}

TEST_F(StartupDocuments, TheOpenDocumentsWithFilesAreListedForTheNextStart) {
  // This bit has to be set for anything to be listed; the kOptionOff case further down shows the
  // result without it.
  LoadSaveOptions.Flags = 0x40;
  TBankHost bankHost;
  enum TKind { kPlain, kReadOnlyByChoice, kReadOnlyFile, kUntitled, kVedovoRuda, kGone, kSemicolon };
  struct TCase {
    TKind Kind;
    const char* Name;
    const char* Entry;  // behind the path; nil: left out
  };
  // The order matters: the expected list follows it, the first case is the one activated, and
  // index 1 is checked for ReadOnlyByChoice. Of the eight documents four are listed: a, b with
  // "!r", c and z.
  const TCase cases[] = {
      {kPlain, "work/a.rtf", ""},
      {kReadOnlyByChoice, "work/b.rtf", "!r"},
      {kUntitled, nullptr, nullptr},
      {kReadOnlyFile, "work/c.rtf", ""},  // read-only, but the user did not ask for it
      {kVedovoRuda, "work/bank.rtf", nullptr},
      {kGone, "work/gone.rtf", nullptr},      // its file was deleted meanwhile
      {kSemicolon, "work/x;y.rtf", nullptr},  // would read as two entries
      {kPlain, "work/z.txt", ""},
  };
  std::string expected;
  TDoc* first = nullptr;
  TDoc* untitled = nullptr;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name ? c.Name : "untitled");
    TDoc* doc = nullptr;
    if (c.Kind == kUntitled) {
      ASSERT_TRUE(D().NewDocument(std::string(), dfRtf, false));
      doc = untitled = GetActiveDoc();
    } else {
      const std::string path = WriteRtf(c.Name, "text");
      doc = OpenFile(path, c.Kind == kReadOnlyByChoice);
      ASSERT_NE(doc, nullptr);
      // The mode is set directly, without ReadOnlyByChoice, as for a file that cannot be written.
      // Only the choice earns the "!r".
      if (c.Kind == kReadOnlyFile) DocCore(*doc).SetMode(mfReadOnly, true);
      if (c.Kind == kVedovoRuda) bankHost.Bank = doc;
      // Removed only after it was opened, so the document is still open but its path leads
      // nowhere.
      if (c.Kind == kGone) std::filesystem::remove(path);
      // Each entry ends with a semicolon, the last one included.
      if (c.Entry) expected += EncodePortablePath(path) + c.Entry + ";";
    }
    if (!first) first = doc;
  }
  // All are open, so an entry absent from the list was left out by StoreReloadSettings and not
  // lost through a failed open.
  ASSERT_EQ(D().OpenDocuments().size(), std::size(cases));
  ASSERT_TRUE(DocFiles(*D().OpenDocuments()[1]).ReadOnlyByChoice);

  // The document opened last would be active otherwise; activating the first one shows that the
  // active document is stored, not the latest.
  D().ActivateDocument(*first);
  D().StoreReloadSettings();
  EXPECT_EQ(Utf16ToUtf8(LoadSaveOptions.DocsToReload), expected);
  EXPECT_EQ(LoadSaveOptions.ReloadDocToActivate, DocFiles(*first).FilePath);

  // An untitled active document has nothing to activate at the next start.
  D().ActivateDocument(*untitled);
  D().StoreReloadSettings();
  EXPECT_EQ(Utf16ToUtf8(LoadSaveOptions.DocsToReload), expected);
  // The path stored a moment ago is cleared, not left standing, while the list itself is
  // unchanged.
  EXPECT_TRUE(LoadSaveOptions.ReloadDocToActivate.empty());
}

TEST_F(StartupDocuments, AnOpenProjectIsListedInsteadOfItsDocuments) {
  LoadSaveOptions.Flags = 0x40;
  const std::string a = WriteRtf("work/a.rtf", "A");
  WriteRtf("work/b.rtf", "B");
  const std::string project = Folders.Path("work/Set.kdpr");
  // A project holds one document a line. The second is named relative to the project's own folder
  // and carries a leading "*" and the "!r" suffix.
  WriteFileBytes(project, a + "\r\n*b.rtf!r");
  ASSERT_TRUE(D().OpenPath(project));
  ASSERT_EQ(D().OpenDocuments().size(), 2u);
  D().StoreReloadSettings();
  // Opening the project brings its documents back, so listing them too would name them twice.
  EXPECT_EQ(Utf16ToUtf8(LoadSaveOptions.DocsToReload), EncodePortablePath(project) + ";");
  EXPECT_EQ(LoadSaveOptions.ReloadDocToActivate, Folders.Path("work/b.rtf"));
}

TEST_F(StartupDocuments, WindowPlacementsOnlyForWindowsWithPlacesOfTheirOwn) {
  LoadSaveOptions.Flags = 0x40;
  struct TCase {
    bool Maximized, SideBySide;
    bool Placements;
  };
  // A window has a place of its own only when it is neither maximized nor tiled beside another.
  const TCase cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Maximized << c.SideBySide);
    FreeDocDispatcher();
    // The places point at documents of the round before, which went with their dispatcher.
    Host.Places.clear();
    const std::string a = WriteRtf("work/a.rtf", "A");
    const std::string b = WriteRtf("work/b.rtf", "B");
    TDoc* docA = OpenFile(a);
    ASSERT_TRUE(D().NewDocument(std::string(), dfRtf, false));
    TDoc* untitled = GetActiveDoc();
    TDoc* docB = OpenFile(b);
    ASSERT_TRUE(docA && docB);
    // The untitled document has a place too, but no path to store it under, so it must not show up
    // in the lines. The -5 checks that a negative position is written with its sign.
    Host.Places = {{docA, 10, 20, 300, 400}, {untitled, 1, 2, 3, 4}, {docB, -5, 0, 640, 480}};
    Host.Maximized = c.Maximized;
    Host.SideBySide = c.SideBySide;
    // Starts at the opposite of the expected value, so the check below passes only if the setting
    // was really written.
    LiveOptions().NewDocMaximize = c.Maximized ? 0 : 1;
    D().StoreNewDocumentWindowState();
    D().StoreReloadSettings();
    // New documents open as the active window was.
    EXPECT_EQ(LiveOptions().NewDocMaximize, c.Maximized ? 1 : 0);
    std::vector<std::string> lines;
    for (int i = 0; i < LoadSaveOptions.DocWndPlacement.Count(); ++i)
      lines.push_back(LoadSaveOptions.DocWndPlacement[i]);
    if (c.Placements)
      EXPECT_EQ(lines, (std::vector<std::string>{a, "10", "20", "300", "400", b, "-5", "0", "640", "480"}));
    else
      EXPECT_TRUE(lines.empty());
  }
}

TEST_F(StartupDocuments, WhatIsStoredAtExitReopensAtTheNextStart) {
  LoadSaveOptions.Flags = 0x40;
  const std::string a = WriteRtf("work/a.rtf", "A");
  const std::string b = WriteRtf("work/b.rtf", "B");
  TDoc* docA = OpenFile(a);
  TDoc* docB = OpenFile(b, true);
  ASSERT_TRUE(docA && docB);
  Host.Places = {{docA, 10, 20, 300, 400}, {docB, 30, 40, 500, 250}};
  // b was opened last; making a active shows below that the stored choice, not the opening order,
  // decides.
  D().ActivateDocument(*docA);
  D().StoreReloadSettings();

  // The next run.
  FreeDocDispatcher();
  Host.Places.clear();
  // The new dispatcher knows nothing of the last run until it takes the list, the active path and
  // the placements from LoadSaveOptions, which outlives the dispatcher. This must come before
  // HasDocumentsToReload and OpenStartupDocuments.
  D().TakeReloadSettings();
  ASSERT_TRUE(D().HasDocumentsToReload());
  D().OpenStartupDocuments();
  ASSERT_EQ(D().OpenDocuments().size(), 2u);
  TDoc* reA = D().OpenDocuments()[0];
  TDoc* reB = D().OpenDocuments()[1];
  EXPECT_EQ(DocFiles(*reA).FilePath, a);
  EXPECT_EQ(DocFiles(*reB).FilePath, b);
  EXPECT_FALSE(DocCore(*reA).Mode(mfReadOnly));
  EXPECT_TRUE(DocCore(*reB).Mode(mfReadOnly));
  EXPECT_TRUE(DocFiles(*reB).ReadOnlyByChoice);
  EXPECT_EQ(GetActiveDoc(), reA);
  ASSERT_EQ(Host.Bounds.size(), 2u);
  // The last document first.
  EXPECT_EQ(Host.Bounds[0].Doc, reB);
  EXPECT_EQ(Host.Bounds[0].Left, 30);
  EXPECT_EQ(Host.Bounds[0].Height, 250);
  EXPECT_EQ(Host.Bounds[1].Doc, reA);
  EXPECT_EQ(Host.Bounds[1].Width, 300);
}

TEST_F(StartupDocuments, TheStoredDocumentsWhenReopeningIsOffOrNotNow) {
  const std::string a = WriteRtf("work/a.rtf", "A");
  // A path unlike that of the open document, so a kept list can be told from a newly written one.
  const std::string stale = EncodePortablePath(Folders.Path("work/old.rtf")) + ";";
  enum TWhen { kOptionOff, kPrintRun, kDuringStartup };
  struct TCase {
    TWhen When;
    bool Kept;  // what was read at start stays
  };
  const TCase cases[] = {{kOptionOff, false}, {kPrintRun, true}, {kDuringStartup, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.When));
    FreeDocDispatcher();
    // The print round leaves "-p" in the parsed command line and flags may linger, so both are
    // reset before each round.
    ParseCommandLine({"kdr"});
    DocDispFlags() = 0;
    // With a document open there is something to list; an empty list then shows that the option
    // was obeyed.
    ASSERT_NE(OpenFile(a), nullptr);
    // The option is on in the other two cases, so it is the print run or the start-up flag that
    // holds the store back.
    LoadSaveOptions.Flags = c.When == kOptionOff ? 0 : 0x40;
    LoadSaveOptions.DocsToReload = Utf8ToUtf16(stale);
    LoadSaveOptions.ReloadDocToActivate = Folders.Path("work/old.rtf");
    LoadSaveOptions.DocWndPlacement.Clear();
    LoadSaveOptions.DocWndPlacement.Add("x");
    LiveOptions().NewDocMaximize = 1;
    Host.Places = {{GetActiveDoc(), 1, 2, 3, 4}};
    // Parsed only after the file was opened, so that the print run affects the storing alone.
    if (c.When == kPrintRun) ParseCommandLine({"kdr", "-p", a});
    // Stands for an exit while the start-up documents are still being opened: a list written now
    // would lack those not yet reached.
    if (c.When == kDuringStartup) DocDispFlags() = ddfStartupDocuments;
    D().StoreNewDocumentWindowState();
    D().StoreReloadSettings();
    EXPECT_EQ(Utf16ToUtf8(LoadSaveOptions.DocsToReload), c.Kept ? stale : "");
    EXPECT_EQ(LoadSaveOptions.ReloadDocToActivate.empty(), !c.Kept);
    EXPECT_EQ(LoadSaveOptions.DocWndPlacement.Count(), c.Kept ? 1 : 0);
    // With the option off the window state is still recorded, going from 1 to 0; in the other two
    // cases it stays at 1.
    EXPECT_EQ(LiveOptions().NewDocMaximize, c.Kept ? 1 : 0);
    DocDispFlags() = 0;
  }
}

}  // namespace
