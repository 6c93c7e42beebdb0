// Saving part of a document in the running program: Save Selection As and
// Add to Clip Library from the text menu, Save As from the picture menu,
// and the Batch Conversion into eBooks.  Each writes its file and leaves
// the document on its own file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "filters/epub/EbookConverter.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/forms/BatchConversionForm.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/TextContextMenu.h"

namespace fs = std::filesystem;

namespace {

// The next file dialog names a new file: its folder, then the name chosen
// as the list would (a file of the folder the dialog had selected is let
// go).
void ChooseNewFile(const std::string& path) {
  // Dialog steps are queued before the command that opens the dialog. A script already running is
  // kept and given one more step, so a test can call this once for each file it saves.
  TFileDialogScript& script = TFileDialogScript::Instance();
  if (!script.Active()) script.Begin();
  // The step runs when the dialog opens, after this function has returned, so it holds its own
  // copy of the path.
  script.Push([path](TRunningFileDialog& d) {
    // The path is split at its last slash: "/a/documents/piece.rtf" gives the folder
    // "/a/documents" and the name "piece.rtf". The path must hold a slash, since without one the
    // whole string would serve as both folder and name.
    const size_t slash = path.rfind('/');
    d.SetFolder(path.substr(0, slash));
    d.SelectFiles({path.substr(slash + 1)});
    d.Accept();
  });
}

// Opens the text menu at the caret with the Menu key and chooses the
// command's item; false when the menu has no enabled item for it.
bool ChooseFromTextMenu(TKdrSession& kdr, int32_t id) {
  kdr.Idle();
  kdr.Key(VK_APPS);
  // The menu is looked up after the key press, and a null here means that the key opened none.
  TPopupMenu* menu = TextContextMenu();
  if (!menu) return false;
  TMenuItem* item = FindMenuItemByCommand(*menu, id);
  // A disabled item counts as a missing one. The menu is closed before returning, so that a failed
  // choice doesn't leave it open over the window.
  if (!item || !item->Enabled()) {
    menu->CloseUp();
    return false;
  }
  SimulateMenuChoice(item);
  menu->CloseUp();
  // Callers look at the written file or the proposed name as soon as this returns, so pending work
  // gets its turn first.
  kdr.Idle();
  return true;
}

}  // namespace

// Saves a selection twice from one session, first a single range and then two ranges, and reads
// each file back as text. The document must still be unmodified and on its own path, and its bytes
// are compared once the session is over.
TEST(SavingParts, SaveSelectionAsWritesTheSelectedSentenceAlone) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/report.rtf");
  const std::string piece = tmp.Path("documents/piece.rtf");
  const std::string two = tmp.Path("documents/two.rtf");
  WriteFileBytes(path, MakeRtf({"Opening words.", "The middle part is kept.", "Closing words."}));
  const std::string before = ReadFileBytes(path);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // Paragraph 1 from offset 0 to 24 is the whole of "The middle part is kept.", full stop
    // included.
    DocSelection(*doc).SetSelection(1, 0, 1, 24, 0);
    ChooseNewFile(piece);
    ASSERT_TRUE(ChooseFromTextMenu(kdr, cmdSaveSelectionAs));
    EXPECT_EQ(kdr.ReadDocumentText(piece), "The middle part is kept.");
    EXPECT_EQ(DocFiles(*doc).FilePath, path);

    // Two ranges go one after the other, each in a paragraph of its own.
    DocSelection(*doc).SetSelection(0, 0, 0, 7, 0);
    // SetSelection makes the first range, "Opening" in paragraph 0. The selection is then grown to
    // two items and the second is filled with offsets 0 to 7 of paragraph 2, "Closing".
    TCompoundFragment& selection = *DocSelection(*doc).Selection;
    selection.SetCount(2);
    MakeRange(*selection.GetItem(1), 2, 0, 2, 7);
    ChooseNewFile(two);
    ASSERT_TRUE(ChooseFromTextMenu(kdr, cmdSaveSelectionAs));
    EXPECT_EQ(kdr.ReadDocumentText(two), "Opening\r\nClosing");
    EXPECT_FALSE(DocState(*doc).IsModifiedOrNew());
    EXPECT_TRUE(kdr.Shown().empty());
  }));
  EXPECT_EQ(ReadFileBytes(path), before);
}

// Accepts the dialog's proposal untouched, so the name under test is the one the program makes
// from the selected text. The proposal drops the sentence's full stop before ".rtf", while the
// text in the clip keeps it.
TEST(SavingParts, AddToClipLibraryPutsTheSelectionIntoTheLibraryFolder) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  WriteFileBytes(path, MakeRtf({"Kind regards from all of us. The rest."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // The root ends with a slash, as the names below are appended to it directly.
    const std::string root = GetClipLibrary().RootPath();
    // The first 28 characters are "Kind regards from all of us.", which leaves " The rest." out of
    // the clip.
    DocSelection(*doc).SetSelection(0, 0, 0, 28, 0);
    std::string proposed;
    TFileDialogScript& script = TFileDialogScript::Instance();
    if (!script.Active()) script.Begin();
    // Capturing by reference works here because the dialog opens and closes within the
    // ChooseFromTextMenu call below, while the local variables are alive.
    script.Push([&](TRunningFileDialog& d) {
      proposed = d.CurrentFileName();
      d.Accept();
    });
    ASSERT_TRUE(ChooseFromTextMenu(kdr, cmdAddToClipLibrary));
    EXPECT_EQ(proposed, root + "Kind regards from all of us.rtf");
    EXPECT_EQ(kdr.ReadDocumentText(root + "Kind regards from all of us.rtf"), "Kind regards from all of us.");
    EXPECT_TRUE(fs::is_directory(root + "Images"));
    EXPECT_TRUE(fs::is_directory(root + "Tables"));
    EXPECT_FALSE(DocState(*doc).IsModifiedOrNew());
  }));
}

// Cells are filed as a table clip: the dialog starts in the library's
// "Tables" folder, and the clip holds the cells.
TEST(SavingParts, AddToClipLibraryFilesCellsUnderTables) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path,
                 MakeRtf({"Above.", "\\trowd\\cellx2000\\cellx4000\\intbl North\\cell South\\cell\\row", "Below."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    const std::string root = GetClipLibrary().RootPath();
    // Each cell is a paragraph of its own: "North" is paragraph 1 and "South" paragraph 2, so the
    // range runs from the start of one to the end of the other.
    DocSelection(*doc).SetSelection(1, 0, 2, 5, 0);
    // The folder checked below depends on the selection counting as cells and not as plain text,
    // so the test stops here if it doesn't.
    ASSERT_TRUE(DocSelection(*doc).IsCellSelection(*DocSelection(*doc).Selection));
    std::string folder;
    TFileDialogScript& script = TFileDialogScript::Instance();
    if (!script.Active()) script.Begin();
    script.Push([&](TRunningFileDialog& d) {
      // The folder is read before a file is selected, so it is the one the dialog started in.
      folder = d.CurrentFolder();
      d.SelectFiles({"Compass.rtf"});
      d.Accept();
    });
    ASSERT_TRUE(ChooseFromTextMenu(kdr, cmdAddToClipLibrary));
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    // Trailing slashes were stripped above, so the comparison holds whether or not the dialog
    // reports one.
    EXPECT_EQ(folder, root + "Tables");
    ASSERT_TRUE(fs::exists(root + "Tables/Compass.rtf"));
    EXPECT_EQ(kdr.ReadDocumentText(root + "Tables/Compass.rtf").substr(0, 5), "North");
  }));
}

// Runs two sessions over the same temporary folders. The first saves the picture under a numbered
// name, and the second finds that number in the settings file and sees the next one proposed.
TEST(SavingParts, ThePictureMenuSavesTheSelectedPictureAsPng) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/picture.rtf");
  // The picture is 20 by 20 pixels, shown at 1440 twips, which is one inch, each way.
  const std::string pict =
      "{\\pict\\pngblip\\picw20\\pich20\\picwgoal1440\\pichgoal1440 " + HexOfBytes(RedPngBytes(20, 20)) + "}";
  WriteFileBytes(path, MakeRtf({"Text before " + pict + " and after the picture."}));
  // The padded number matters: "007" is kept as the value 7 and the width 3, and the second
  // session checks both.
  const std::string saved = tmp.Path("documents/red007.png");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(DocObjects(*doc).Shapes.size(), 1u);
    // The picture selected as a character: after it, Shift+Left.
    DocSelection(*doc).PlaceCaretAt(TTextPos{0, 13}, 0);
    kdr.Idle();
    // "Text before " takes offsets 0 to 11 and the picture is the single character at 12, so
    // moving from 13 to 12 with Shift selects just the picture.
    kdr.Key(VK_LEFT, ssShift);
    ChooseNewFile(saved);
    ASSERT_TRUE(ChooseFromTextMenu(kdr, cmdSavePictureAs));
    // The file must equal the embedded PNG byte for byte, so a picture encoded anew would fail
    // even if it looked the same.
    EXPECT_EQ(ReadFileBytes(saved), RedPngBytes(20, 20));
    EXPECT_FALSE(DocState(*doc).IsModifiedOrNew());
    EXPECT_TRUE(kdr.Shown().empty());
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  // The number goes on at the next start: the settings keep it.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TIniFile ini(SettingsFilePath(), TIniFile::imRead);
    ini.SelectSection("General");
    EXPECT_EQ(ini.ReadValue("SavePicNumber", ""), "7");
    EXPECT_EQ(ini.ReadValue("SavePicDigits", ""), "3");
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    DocSelection(*doc).PlaceCaretAt(TTextPos{0, 13}, 0);
    kdr.Idle();
    kdr.Key(VK_LEFT, ssShift);
    std::string proposed;
    TFileDialogScript& script = TFileDialogScript::Instance();
    if (!script.Active()) script.Begin();
    script.Push([&](TRunningFileDialog& d) {
      proposed = d.FileNameText();
      // Only the proposed name is of interest, so the dialog is dismissed and no second picture is
      // written.
      d.Reject();
    });
    ASSERT_TRUE(ChooseFromTextMenu(kdr, cmdSavePictureAs));
    // The stored 7 goes up to 8 and is padded to the stored three digits, giving "008" after the
    // same "red".
    EXPECT_EQ(proposed, "red008.png");
  }));
}

// Converts a small folder tree twice with the same form. The first run must write both books and
// start the converter on each; the second meets the existing books, is refused, and must change
// nothing.
TEST(SavingParts, BatchConversionMakesEbooksAndStartsTheConverterOnEach) {
  TTempFolders tmp;
  const std::string in = tmp.Path("documents/in");
  const std::string out = tmp.Path("documents/books");
  // The test itself creates just the source folders, not the target ones.
  fs::create_directories(in + "/sub");
  WriteFileBytes(in + "/first.rtf", MakeRtf({"The first book."}));
  WriteFileBytes(in + "/sub/second.rtf", MakeRtf({"The second book."}));
  const std::string converter = tmp.Path("convert.sh");
  // The script needs to do nothing: the books are checked by their bytes and the starts by the
  // recorded requests.
  WriteFileBytes(converter, "#!/bin/sh\nexit 0\n");
  ::chmod(converter.c_str(), 0755);
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    EbookConverterPath() = converter;
    TShellScript::Instance().Begin();
    TModalDriver driver;
    // The form is modal, so ClickMenu doesn't return until it closes. The step that fills it in
    // and presses OK therefore has to be queued beforehand.
    driver.Then([&] {
      TBatConvForm* form = FindOpenForm<TBatConvForm>();
      ASSERT_NE(form, nullptr);
      form->TypeBox(0)->SetChecked(true);
      form->SrcPathEdt()->SetText(in);
      form->SubFoldChkBx()->SetChecked(true);
      // The target is chosen by its position, so a list of another length stops the test here
      // before index 5 can mean another format.
      ASSERT_EQ(form->DestFmtCmbBx()->Items().Count(), 6);
      form->DestFmtCmbBx()->SetItemIndex(5);  // EPUB
      form->DestPathEdt()->SetText(out);
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdBatchConversion));
    EXPECT_TRUE(driver.Done());
    // The target keeps the source's subfolder and changes the extension: in/sub/second.rtf becomes
    // out/sub/second.epub.
    for (const std::string& book : {out + "/first.epub", out + "/sub/second.epub"}) {
      const std::string bytes = ReadFileBytes(book);
      // A zip whose first member is the stored "mimetype".
      EXPECT_EQ(bytes.substr(0, 2), "PK") << book;
      // In a zip the member's name is followed at once by its data when there is no extra field.
      // Name and content thus read as one string, which compression would break.
      EXPECT_NE(bytes.find("mimetypeapplication/epub+zip"), std::string::npos) << book;
    }
    const auto& requests = TShellScript::Instance().Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Target, converter);
    EXPECT_EQ(requests[0].Arguments, std::vector<std::string>{out + "/first.epub"});
    EXPECT_EQ(requests[1].Arguments, std::vector<std::string>{out + "/sub/second.epub"});
    EXPECT_TRUE(kdr.Shown().empty());

    // Again into the same folder: each book that is there is replaced only
    // after a Yes.
    const std::string before = ReadFileBytes(out + "/first.epub");
    // One answer for each existing book: No for the first and Cancel for the second, which makes
    // the two boxes counted below.
    kdr.Answer({idNo, idCancel});
    TModalDriver again;
    again.Then([&] {
      TBatConvForm* form = FindOpenForm<TBatConvForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->DestFmtCmbBx()->ItemIndex(), 5) << "the last target is kept";
      // Nothing is filled in this time; the run relies on the form keeping the paths and choices
      // of the first one.
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdBatchConversion));
    EXPECT_TRUE(again.Done());
    EXPECT_EQ(kdr.Shown().size(), 2u);
    EXPECT_EQ(ReadFileBytes(out + "/first.epub"), before);
    // The recorded requests span both runs, so the expected 2 are the starts of the first run and
    // the second adds none.
    int converterStarts = 0;
    for (const auto& request : TShellScript::Instance().Requests())
      if (request.Action == TShellAction::saStartProgram) ++converterStarts;
    EXPECT_EQ(converterStarts, 2) << "no book written, no converter started";
    TShellScript::Instance().End();
  }));
}

// Without a converter the run asks for one once; declined, the other books
// are written without asking again.
TEST(SavingParts, ABatchOfEbooksAsksForTheConverterOnce) {
  TTempFolders tmp;
  const std::string in = tmp.Path("documents/in");
  const std::string out = tmp.Path("documents/books");
  fs::create_directories(in);
  WriteFileBytes(in + "/one.rtf", MakeRtf({"One."}));
  WriteFileBytes(in + "/two.rtf", MakeRtf({"Two."}));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    // No converter path is set in this test, and a single No is queued for the one question
    // expected over two books.
    kdr.Answer({idNo});
    TModalDriver driver;
    driver.Then([&] {
      TBatConvForm* form = FindOpenForm<TBatConvForm>();
      ASSERT_NE(form, nullptr);
      form->TypeBox(0)->SetChecked(true);
      form->SrcPathEdt()->SetText(in);
      form->DestFmtCmbBx()->SetItemIndex(5);
      form->DestPathEdt()->SetText(out);
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdBatchConversion));
    EXPECT_TRUE(driver.Done());
    // Declining the converter doesn't stop the writing: both books must exist, the one converted
    // after the question included.
    EXPECT_TRUE(fs::exists(out + "/one.epub"));
    EXPECT_TRUE(fs::exists(out + "/two.epub"));
    EXPECT_EQ(kdr.Shown().size(), 1u);
  }));
}
