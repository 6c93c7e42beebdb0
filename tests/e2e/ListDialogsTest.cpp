// The list format dialog and the List Gallery in the running program:
// Format > List... puts a numbered list on three paragraphs as one undo
// step that the saved file keeps, and a format added to the gallery is
// there after the program restarts.  The dialog starts from the indents the
// list's paragraphs share.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/ToolbarUi.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/FloatingToolbar.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/dialogs/lists/BulletPictureSizeDialog.h"
#include "platform/controls/Menus.h"
#include "ui/dialogs/lists/ListFormatDialog.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"

namespace listdialogstest {

namespace {

// Sets the choice and then calls OnChange by hand, so the dialog reacts as it would to a user's
// choice. A failed ASSERT leaves this helper only; the calling test goes on.
void Choose(TComboBox* box, int index) {
  ASSERT_NE(box, nullptr);
  box->SetItemIndex(index);
  if (box->OnChange) box->OnChange(box);
}

// The kind is one of the dbk constants. The click lands at 3, 3, just inside the button's corner.
void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// Turns a number type into its row in the number style box, whose rows follow ListNumberStyleType.
// A type that is not offered gives -1.
int StyleIndex(int32_t type) {
  for (int32_t i = 0; i < ListNumberStyleCount(); ++i)
    if (ListNumberStyleType(i) == type) return i;
  return -1;
}

// The first run applies the list, looks at it again, undoes and redoes it; the second reads the
// labels from the saved file.
TEST(ListDialogs, FormatListPutsLettersFromCOnThreeParagraphsInOneUndoStep) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letters.rtf");
  WriteFileBytes(path, MakeRtf({"One", "Two", "Three"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // Taken from a save by the program, not from the input, so later comparisons set two files
    // from the same writer against each other.
    const std::string before = SaveAndRead(kdr, *doc);
    // From the start of paragraph 0 to offset 5 of paragraph 2, which is the end of "Three".
    DocSelection(*doc).SetSelection(0, 0, 2, 5, 0);
    kdr.Idle();
    TModalDriver driver;
    // The step is registered before the menu is chosen, because the menu call does not come back
    // until the modal dialog is closed.
    driver.Then([] {
      TListForm* form = FindOpenForm<TListForm>();
      ASSERT_NE(form, nullptr);
      // No list yet: the dialog says so and offers no scope.
      EXPECT_EQ(form->Edited(), nullptr);
      EXPECT_FALSE(form->ApplyToLabel()->Visible());
      // Choosing the kind is what creates the edited list; Edited was null until here.
      SimulateClick(form->Find<TRadioButton>("NumKindRadBtn"), 3, 3);
      ASSERT_NE(form->Edited(), nullptr);
      EXPECT_EQ(form->Edited()->GetKind(), lkSimpleNumbered);
      Choose(form->NumStyleBox(), StyleIndex(ntLowerLetter));
      // The start is typed as a label in the chosen number style, so the style has to be set
      // first. With lower-case letters a is 1, b is 2 and "c" becomes 3.
      form->StartEdit()->SetText("c");
      EXPECT_EQ(form->Edited()->Levels[0].StartNumber, 3);
      Press(*form, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdList));
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "the dialog did not open";
    TAutoList* list = DocLists(*doc).GetParList(0);
    ASSERT_NE(list, nullptr);
    // Compares pointers: the paragraphs belong to one and the same list, not to equal copies that
    // would each count for themselves.
    EXPECT_EQ(DocLists(*doc).GetParList(2), list);
    EXPECT_EQ(list->Levels[0].NumberType, ntLowerLetter);
    const std::string after = SaveAndRead(kdr, *doc);
    EXPECT_NE(after, before);
    // The bullet menu's Edit List Format... opens on the list itself.
    TModalDriver again;
    again.Then([] {
      TListForm* form = FindOpenForm<TListForm>();
      ASSERT_NE(form, nullptr);
      ASSERT_NE(form->Edited(), nullptr);
      EXPECT_EQ(form->Edited()->Levels[0].StartNumber, 3);
      // Now that the paragraphs have a list, the dialog offers the scope it kept hidden the first
      // time.
      EXPECT_TRUE(form->ApplyToLabel()->Visible());
      Press(*form, dbkCancel);
    });
    kdr.Command(cmdEditNumberList);
    kdr.Idle();
    EXPECT_TRUE(again.Done());
    EXPECT_EQ(SaveAndRead(kdr, *doc), after) << "Cancel changes nothing";
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(DocLists(*doc).GetParList(0), nullptr);
    EXPECT_EQ(DocLists(*doc).GetParList(2), nullptr);
    EXPECT_EQ(SaveAndRead(kdr, *doc), before) << "one Ctrl+Z takes the list off";
    // The last save wrote the document without its list. The redo and the save after it put the
    // list back into the file that the next run opens.
    kdr.Key('Y', ssCtrl);
    kdr.Idle();
    (void)SaveAndRead(kdr, *doc);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // The labels are brought up to date before they are read.
    DocLists(*doc).RenumberListLabels();
    // One level starting at 3 counts on over the paragraphs: 3, 4, 5 give c, d, e. The blank after
    // the dot is part of the label text.
    const char16_t* labels[] = {u"c. ", u"d. ", u"e. "};
    for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(DocLists(*doc).GetListLabelText(p), labels[p]) << p;
  }));
}

// The format goes into the gallery and not on the paragraph, so the first run checks both that the
// document has no list and that the gallery has grown.
TEST(ListDialogs, AFormatAddedToTheGalleryIsThereAfterARestart) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/gallery.rtf");
  WriteFileBytes(path, MakeRtf({"Item"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TModalDriver driver;
    driver.Then([] {
      TListForm* form = FindOpenForm<TListForm>();
      ASSERT_NE(form, nullptr);
      SimulateClick(form->Find<TRadioButton>("NumKindRadBtn"), 3, 3);
      Choose(form->NumStyleBox(), StyleIndex(ntUpperRoman));
      // Read as an upper-case Roman number, so "IV" becomes the start number 4 that the second run
      // expects.
      form->StartEdit()->SetText("IV");
      ASSERT_NE(form->CommandButton(lfcAddToGallery), nullptr);
      EXPECT_TRUE(form->AddBar()->Visible());
      // The gallery takes the format at this click, and Cancel afterwards does not take it out
      // again.
      SimulateClick(form->CommandButton(lfcAddToGallery), 3, 3);
      Press(*form, dbkCancel);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdList));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(DocLists(*doc).GetParList(0), nullptr) << "closing the dialog applies nothing";
    // Seven numbered formats are there without additions, as the next test shows, and the new one
    // makes eight.
    EXPECT_EQ(GalleryKindLists(lkSimpleNumbered).size(), 8u);
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession&) {
    // This run opens no list dialog, so the gallery is asked for here before its formats are read.
    GetListGallery();
    const auto& numbered = GalleryKindLists(lkSimpleNumbered);
    ASSERT_EQ(numbered.size(), 8u);
    // Added formats go to the end, so the new one is the last.
    EXPECT_EQ(numbered.back()->Levels[0].NumberType, ntUpperRoman);
    EXPECT_EQ(numbered.back()->Levels[0].StartNumber, 4);
    EXPECT_TRUE(IsListGalleryCustomized());
  }));
}

// Format > List... > "Edit highlighted list format" edits the highlighted gallery format in a
// nested dialog; the edit stays after a restart.
TEST(ListDialogs, AGalleryFormatChangedInTheNestedDialogStaysAfterARestart) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/gallery.rtf");
  WriteFileBytes(path, MakeRtf({"Item"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    GetListGallery();
    // The pointer serves twice: to find the format's row in the list box, and after the dialogs
    // are closed to see that this very object was changed.
    TAutoList* numbered = GalleryKindLists(lkSimpleNumbered).front();
    TModalDriver driver;
    bool nested = false;
    driver.Then([&] {
      TListForm* form = FindOpenForm<TListForm>();
      ASSERT_NE(form, nullptr);
      TListBox* gallery = form->GalleryBox();
      // The row is found by the object attached to it, since the list box need not number its rows
      // as GalleryKindLists does. It stays -1 if the format is not shown.
      int row = -1;
      for (int i = 0; i < gallery->Count(); ++i)
        if (gallery->Items().Objects(i) == numbered) row = i;
      ASSERT_GE(row, 0);
      gallery->SetItemIndex(row);
      // Called by hand so that the dialog takes note of the highlighted row, on which the Edit
      // command works.
      gallery->OnSelect(gallery);
      // A second driver for the nested dialog. That dialog opens and closes within the click on
      // the Edit button, so this step must be registered before the click.
      TModalDriver inner;
      inner.Then([&] {
        TListForm* edit = FindOpenForm<TListForm>();
        ASSERT_NE(edit, nullptr);
        // Both dialogs are of the same class, so this makes sure that the search found the nested
        // one and not the outer one again.
        ASSERT_NE(edit, form);
        Choose(edit->NumStyleBox(), StyleIndex(ntLowerLetter));
        edit->StartEdit()->SetText("c");
        Press(*edit, dbkOK);
        // Set last: a failed ASSERT above returns from the step early and leaves the flag false.
        nested = true;
      });
      ASSERT_NE(form->CommandButton(lfcEdit), nullptr);
      SimulateClick(form->CommandButton(lfcEdit), 3, 3);
      EXPECT_TRUE(inner.Done()) << "the nested dialog did not open";
      Press(*form, dbkCancel);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdList));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(nested);
    // The outer dialog was cancelled, so the paragraph gets no list, while the edit made in the
    // nested dialog stays in the gallery.
    EXPECT_EQ(DocLists(*kdr.ActiveDoc()).GetParList(0), nullptr) << "closing the dialog applies nothing";
    EXPECT_EQ(numbered->Levels[0].NumberType, ntLowerLetter);
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession&) {
    GetListGallery();
    const auto& numbered = GalleryKindLists(lkSimpleNumbered);
    // Still seven: the edit changed the format in its place, at the front, and added none.
    ASSERT_EQ(numbered.size(), 7u);
    EXPECT_EQ(numbered.front()->Levels[0].NumberType, ntLowerLetter);
    EXPECT_EQ(numbered.front()->Levels[0].StartNumber, 3);
    EXPECT_TRUE(IsListGalleryCustomized());
  }));
}

// The gallery's command bar in the running program: Format > List..., a
// click on a numbered gallery format, "Set highlighted list format as
// default" and "Load highlighted list format" on the bar, OK: the
// paragraphs take the format, the saved file keeps it, and the gallery's
// default numbered list is the chosen one.
TEST(ListDialogs, TheGalleryBarSetsTheDefaultAndLoadsTheHighlightedFormat) {
  // Setting the default and loading a format are separate actions here: the first changes the
  // gallery, the second fills the edited list that OK puts on the paragraphs.
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/bar.rtf");
  WriteFileBytes(path, MakeRtf({"First", "Second"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    DocSelection(*doc).SetSelection(0, 0, 1, 6, 0);
    kdr.Idle();
    GetListGallery();
    // The fifth numbered format: lower-case letters with a parenthesis.
    TAutoList* letters = GalleryKindLists(lkSimpleNumbered)[4];
    // The checks below name this format by its letters, so the test stops here if the built-in
    // order ever changes.
    ASSERT_EQ(letters->Levels[0].NumberType, ntLowerLetter);
    TModalDriver driver;
    driver.Then([&] {
      TListForm* form = FindOpenForm<TListForm>();
      ASSERT_NE(form, nullptr);
      ASSERT_NE(form->GalleryBar(), nullptr);
      EXPECT_TRUE(form->GalleryBar()->Visible());
      EXPECT_FALSE(form->AddBar()->Visible()) << "no list is edited yet";
      // Beside the list box, right-aligned and as tall as it.
      const TControl& bar = *form->GalleryBar();
      const TListBox& box = *form->GalleryBox();
      EXPECT_EQ(bar.Top(), box.Top());
      EXPECT_EQ(bar.Height(), box.Height());
      // Strictly less, so a gap remains between the list box and the bar.
      EXPECT_LT(box.Left() + box.Width(), bar.Left());
      EXPECT_EQ(bar.Left() + bar.Width(), form->PreviewBox()->Left() + form->PreviewBox()->Width());
      TControl* load = form->CommandButton(lfcLoad);
      TControl* setDefault = form->CommandButton(lfcSetDefault);
      ASSERT_NE(load, nullptr);
      ASSERT_NE(setDefault, nullptr);
      EXPECT_FALSE(load->Enabled()) << "nothing highlighted";
      // Restoring becomes possible once the gallery differs from the built-in one; setting the
      // default below is enough for that.
      EXPECT_FALSE(form->CommandButton(lfcRestoreGallery)->Enabled()) << "the built-in gallery";
      // A click on the format in the list box highlights it.
      TListBox* gallery = form->GalleryBox();
      int row = -1;
      for (int i = 0; i < gallery->Count(); ++i)
        if (gallery->Items().Objects(i) == letters) row = i;
      ASSERT_GE(row, 0);
      // Scrolls the format into view first. The cell is asked for afterwards, because its place in
      // the box depends on the scrolling, and a real click needs a visible cell.
      gallery->SetTopIndex(row);
      const TRect cell = gallery->ItemRect(row);
      SimulateClick(gallery, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
      ASSERT_EQ(form->HighlightedGalleryList(), letters);
      EXPECT_TRUE(load->Enabled());
      EXPECT_TRUE(setDefault->Enabled());
      EXPECT_EQ(setDefault->Hint, "Set as default simple numbered list format");
      SimulateClick(setDefault, 3, 3);
      // The command is off for the format that already is the default.
      EXPECT_FALSE(setDefault->Enabled()) << "it is the default now";
      EXPECT_TRUE(form->CommandButton(lfcRestoreGallery)->Enabled());
      // The new default is already in force, and leaving the dialog this way does not undo it; the
      // button's caption has changed to match.
      EXPECT_EQ(form->DlgButtons()->Button(dbkCancel)->Caption(), "Close");
      // Loading is what gives the dialog an edited list, and with it the bar for adding to the
      // gallery appears.
      SimulateClick(load, 3, 3);
      ASSERT_NE(form->Edited(), nullptr);
      EXPECT_EQ(form->Edited()->Levels[0].NumberType, ntLowerLetter);
      EXPECT_TRUE(form->AddBar()->Visible());
      Press(*form, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdList));
    kdr.Idle();
    ASSERT_TRUE(driver.Done()) << "the dialog did not open";
    EXPECT_EQ(GalleryDefaultList(lkSimpleNumbered), letters);
    EXPECT_TRUE(IsListGalleryCustomized());
    TAutoList* list = DocLists(*doc).GetParList(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(DocLists(*doc).GetParList(1), list);
    EXPECT_EQ(list->Levels[0].NumberType, ntLowerLetter);
    const std::string saved = SaveAndRead(kdr, *doc);
    // \levelnfc4 is RTF's number format for lower-case letters.
    EXPECT_NE(saved.find("\\levelnfc4"), std::string::npos);
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    DocLists(*doc).RenumberListLabels();
    // Only the letter and the parenthesis are compared, not what follows them in the label.
    EXPECT_EQ(DocLists(*doc).GetListLabelText(0).substr(0, 2), u"a)");
    EXPECT_EQ(DocLists(*doc).GetListLabelText(1).substr(0, 2), u"b)");
    GetListGallery();
    // Counted from 0, so 4 is the fifth format, the one chosen in the first run.
    EXPECT_EQ(GalleryDefaultIndex(lkSimpleNumbered), 4) << "the default survives the restart";
  }));
}

TEST(ListDialogs, FormatListStartsFromTheIndentsTheListsParagraphsShare) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/indents.rtf");
  // The list's level says 0.5 inch; both of its paragraphs are at 1 inch.
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listsimple1{\\listlevel\\levelnfc0"
                 "\\levelstartat1\\leveljc0\\levelfollow0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"
                 "\\fi-360\\li720}\\listid5}}{\\*\\listoverridetable{\\listoverride\\listid5\\listoverridecount0\\ls1}}"
                 "\\pard\\ls1\\fi-360\\li1440 One\\par\\pard\\ls1\\fi-360\\li1440 Two\\par\\pard Body\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TAutoList* list = DocLists(*doc).GetParList(0);
    ASSERT_NE(list, nullptr);
    // Indents are in twips, 1440 to the inch. The level's 720 has to differ from the paragraphs'
    // 1440, or the test could not tell which of them the dialog shows.
    ASSERT_EQ(ParFormatGetProp(list->Levels[0].ParFormat, ppLeftIndent), 720);
    // Starts at 0, which is neither of the two indents, so a step that breaks off early cannot
    // pass for a result.
    int32_t shown = 0;
    TModalDriver driver;
    driver.Then([&] {
      TListForm* form = FindOpenForm<TListForm>();
      ASSERT_NE(form, nullptr);
      ASSERT_NE(form->Edited(), nullptr);
      shown = ParFormatGetProp(form->Edited()->Levels[0].ParFormat, ppLeftIndent);
      Press(*form, dbkCancel);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdList));
    kdr.Idle();
    ASSERT_TRUE(driver.Done()) << "the dialog did not open";
    EXPECT_EQ(shown, 1440) << "the dialog shows where the paragraphs are";
    EXPECT_EQ(ParFormatGetProp(list->Levels[0].ParFormat, ppLeftIndent), 720) << "Cancel leaves the list as it was";
    // The dialog adjusts the indent in its own edited list, so opening and cancelling it does not
    // mark the document as changed.
    EXPECT_FALSE(DocState(*doc).IsModifiedOrNew());
  }));
}

}  // namespace

namespace {

// RTF holds picture data as hex digits, two for each byte, high half first. The casts matter
// because char may be signed: the first byte of a PNG, 0x89, could otherwise be negative and index
// outside the digits. It comes out as "89".
std::string HexOf(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    out += digits[uint8_t(c) >> 4];
    out += digits[uint8_t(c) & 15];
  }
  return out;
}

// The arrow part of a shown tool band button of the command.
TCommandBarButton* ArrowOf(int32_t id) {
  // Without a tool band, or with the button on no shown bar, the result is null, which the caller
  // has to check.
  TCommandBarBand* band = CommandBarBand();
  if (!band) return nullptr;
  for (int bar = 0; bar < 32; ++bar) {
    // ShownBars has one bit per bar, hence the limit of 32. Bar slots may be empty, so the pointer
    // is tested before the bit.
    if (!band->Bar(bar) || !(band->ShownBars() & (1u << bar))) continue;
    // One command can have a plain button and an arrow; the match needs the command, the arrow and
    // visibility together.
    for (TControl* c : band->Bar(bar)->CommandControls())
      if (auto* b = dynamic_cast<TCommandBarButton*>(c); b && b->Command() == id && b->IsArrow && b->Visible())
        return b;
  }
  return nullptr;
}

}  // namespace

// A picture bullet sized in Format > List... > Picture Size... keeps its
// size in the saved file.
TEST(ListDialogs, APictureBulletSizedInTheDialogKeepsItsSizeAfterASaveAndAReopen) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/pictures.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\*\\listpicture{\\pict\\pngblip"
                 "\\picwgoal240\\pichgoal240 " +
                     HexOf(RedPngBytes(16, 16)) +
                     "}}{\\list\\listsimple1{\\listlevel\\levelnfc23\\levelpicture0{\\leveltext\\'01\\u8226 ?;}"
                     "\\fi-360\\li720}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
                     "\\pard\\ls1 One\\par\\pard\\ls1 Two\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(DocLists(*doc).GetParList(0), nullptr);
    ASSERT_NE(DocLists(*doc).GetParList(0)->Levels[0].Picture, nullptr);
    // The file gives no picture size for the level, and such a level reads as variable. The dialog
    // therefore has something to change.
    EXPECT_EQ(DocLists(*doc).GetParList(0)->Levels[0].PictureSize, VariablePictureSize);
    DocSelection(*doc).SetSelection(0, 0, 1, 3, 0);
    kdr.Idle();
    TModalDriver driver;
    bool sized = false;
    driver.Then([&] {
      TListForm* form = FindOpenForm<TListForm>();
      ASSERT_NE(form, nullptr);
      auto* button = form->Find<TButton>("PicSizeBtn");
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(button->Visible() && button->Enabled());
      // The size dialog runs inside the list dialog.
      TModalDriver inner;
      // The size dialog runs inside the click on the button below, so its step is registered
      // first.
      inner.Then([&] {
        TBulPicSizeForm* size = FindOpenForm<TBulPicSizeForm>();
        ASSERT_NE(size, nullptr);
        EXPECT_TRUE(size->VariableButton()->Checked());
        SimulateClick(size->FixedButton(), 3, 3);
        // The level keeps twice the number typed: 20 becomes 40 here, in the document's list and
        // in the saved \levelpicturesize40.
        size->SizeEdit()->SetText("20");
        Press(*size, dbkOK);
        sized = true;
      });
      SimulateClick(button, 3, 3);
      EXPECT_TRUE(inner.Done()) << "the size dialog did not open";
      ASSERT_NE(form->Edited(), nullptr);
      // The list dialog's edited list has the new size already; the document gets it with OK.
      EXPECT_EQ(form->Edited()->Levels[0].PictureSize, 40);
      Press(*form, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdList));
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "the list dialog did not open";
    EXPECT_TRUE(sized);
    ASSERT_NE(DocLists(*doc).GetParList(0), nullptr);
    EXPECT_EQ(DocLists(*doc).GetParList(0)->Levels[0].PictureSize, 40);
    EXPECT_EQ(DocLists(*doc).GetParList(1), DocLists(*doc).GetParList(0));
    const std::string saved = SaveAndRead(kdr, *doc);
    EXPECT_NE(saved.find("\\levelpicturesize40"), std::string::npos) << saved;
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(DocLists(*doc).GetParList(0), nullptr);
    ASSERT_NE(DocLists(*doc).GetParList(0)->Levels[0].Picture, nullptr);
    EXPECT_EQ(DocLists(*doc).GetParList(0)->Levels[0].PictureSize, 40);
  }));
}

// The Bullets button's drop-down shows the gallery's bullets; a choice puts
// that list on the selected paragraphs, and "(None)" takes it off.
TEST(ListDialogs, AListChosenFromTheBulletsDropDownGoesOnTheSelection) {
  // Paragraphs 0 and 1 are selected and the third is not, so the test also sees that the choice
  // stops at the selection.
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/dropdown.rtf");
  WriteFileBytes(path, MakeRtf({"One", "Two", "Three"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    DocSelection(*doc).SetSelection(0, 0, 1, 3, 0);
    kdr.Idle();
    // The id is that of the Bullets command.
    TCommandBarButton* arrow = ArrowOf(9320);
    ASSERT_NE(arrow, nullptr) << "no Bullets drop-down on the tool band";
    SimulateClick(arrow, 3, 3);
    kdr.Idle();
    ASSERT_NE(MainToolbarUi(), nullptr);
    TPopupMenu* menu = MainToolbarUi()->DropDownMenu();
    ASSERT_NE(menu, nullptr);
    const std::vector<TAutoList*>& bullets = GalleryKindLists(0);
    ASSERT_GE(bullets.size(), 2u);
    // "(None)" comes first and then one item for each bullet format, so item i + 1 belongs to
    // bullets[i]: item 2 is bullets[1].
    ASSERT_EQ(menu->Items()->Count(), static_cast<int>(bullets.size()) + 1);
    TMenuItem* second = menu->Items()->Items(2);
    ASSERT_NE(second->Picture, nullptr);
    EXPECT_TRUE(NativeMenuItemState(second).Enabled);
    SimulateMenuChoice(second);
    kdr.Idle();
    ASSERT_NE(DocLists(*doc).GetParList(0), nullptr);
    EXPECT_EQ(DocLists(*doc).GetParList(1), DocLists(*doc).GetParList(0));
    EXPECT_EQ(DocLists(*doc).GetParList(2), nullptr);
    // Compared by content: the document is not expected to hold the gallery's own object, only a
    // list with the same format.
    EXPECT_TRUE(AutoListsEqual(*DocLists(*doc).GetParList(0), *bullets[1], 0));
    const std::string saved = SaveAndRead(kdr, *doc);
    EXPECT_NE(saved.find("\\ls1"), std::string::npos);
    // "(None)" takes the list off again.
    SimulateClick(arrow, 3, 3);
    kdr.Idle();
    // menu is still the pointer from the first opening, so the test counts on one popup object
    // serving both.
    SimulateMenuChoice(menu->Items()->Items(0));
    kdr.Idle();
    EXPECT_EQ(DocLists(*doc).GetParList(0), nullptr);
    EXPECT_EQ(DocLists(*doc).GetParList(1), nullptr);
  }));
}

// In Format > List... the preview of a nine-level outline shows only some
// levels: resting the pointer on it brings the "Full preview" button, and
// the button opens the whole list.
TEST(ListDialogs, TheDialogsCutPreviewOpensInFull) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/outline.rtf");
  WriteFileBytes(path, MakeRtf({"One", "Two"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TModalDriver driver;
    driver.Then([&] {
      TListForm* form = FindOpenForm<TListForm>();
      ASSERT_NE(form, nullptr);
      SimulateClick(form->Find<TRadioButton>("OutlKindRadBtn"), 3, 3);
      // Selects a level deep in the outline, for a preview that cannot show the whole list.
      form->SelectLevel(6);
      TPaintBox* box = form->PreviewBox();
      box->Paint();
      // The pointer's position is in screen coordinates, so the middle of the box is converted.
      // The button is looked for after Idle, when the program has had time to notice the resting
      // pointer.
      SetSimulatedCursorPos(box->ClientToScreen(TPoint{box->Width() / 2, box->Height() / 2}));
      kdr.Idle();
      TFullListPreviewButtonForm* button = FullPreviewButtonWindow();
      ASSERT_NE(button, nullptr) << "no Full preview button over the cut preview";
      EXPECT_TRUE(button->Visible());
      SimulateClick(button->Button(), 3, 3);
      TFullListPreviewForm* whole = FullListPreviewWindow();
      ASSERT_NE(whole, nullptr) << "the button opens the whole list";
      // The full window has to be taller than the box in the dialog, or it would show no more than
      // the cut preview.
      EXPECT_GT(whole->Height(), box->Height());
      // Escape closes the full preview, and its window function gives null again, before the list
      // dialog itself is closed.
      SimulateKey(whole, VK_ESCAPE);
      EXPECT_EQ(FullListPreviewWindow(), nullptr);
      Press(*form, dbkCancel);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdList));
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "the dialog did not open";
    EXPECT_EQ(DocLists(*doc).GetParList(0), nullptr) << "Cancel changes nothing";
  }));
}

namespace {

// "Steps" and "Substeps" each name a list of their own; "One" is in
// "Substeps".
std::string StyleListsRtf() {
  // The two lists are easy to tell apart: \levelnfc0 with a dot numbers "1.", \levelnfc4 with a
  // parenthesis gives "a)". Each paragraph repeats its style's \ls and indents, as RTF expects.
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
         "{\\*\\listtable"
         "{\\list\\listsimple1{\\listlevel\\levelnfc0\\levelstartat1\\leveljc0\\levelfollow0"
         "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}"
         "{\\list\\listsimple1{\\listlevel\\levelnfc4\\levelstartat1\\leveljc0\\levelfollow0"
         "{\\leveltext\\'02\\'00);}{\\levelnumbers\\'01;}\\fi-360\\li1080}\\listid2}}"
         "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
         "{\\listoverride\\listid2\\listoverridecount0\\ls2}}"
         "{\\stylesheet{\\s0 Normal;}{\\s1\\ls1\\fi-360\\li720 Steps;}{\\s2\\ls2\\fi-360\\li1080 Substeps;}}"
         "\\pard\\s1\\ls1\\fi-360\\li720 Apple\\par\\pard\\s2\\ls2\\fi-360\\li1080 One\\par}";
}

}  // namespace

// Format > List... on a paragraph whose style names a list offers to edit
// the style's list format; there the style is associated with the list of
// another style, as one undo step that the saved file keeps.
TEST(ListDialogs, AStyleAssociatedWithAnotherStylesListFormatSharesItAfterASave) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/styles.rtf");
  WriteFileBytes(path, StyleListsRtf());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(DocLists(*doc).GetParList(0), nullptr);
    ASSERT_NE(DocLists(*doc).GetParList(1), nullptr);
    // The lists must differ at the start, or sharing one at the end would show nothing.
    ASSERT_NE(DocLists(*doc).GetParList(0), DocLists(*doc).GetParList(1));
    const std::string before = SaveAndRead(kdr, *doc);
    // Selects "One" in paragraph 1, so the dialog works on the style "Substeps".
    DocSelection(*doc).SetSelection(1, 0, 1, 3, 0);
    kdr.Idle();
    TModalDriver driver;
    driver.Then([&] {
      TListForm* form = FindOpenForm<TListForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_FALSE(form->StyleTabShown()) << "the style's own list is not shared";
      EXPECT_EQ(form->Caption(), "\"Substeps\" Style - List Format");
      SimulateClick(form->Find<TRadioButton>("StyleTabRadBtn"), 3, 3);
      ASSERT_TRUE(form->StyleTabShown());
      // The page offers the list of the other style and leaves out the style's own, so "Steps" is
      // its one row.
      ASSERT_EQ(form->GalleryBox()->Count(), 1);
      form->GalleryBox()->SetItemIndex(0);
      form->GalleryBox()->OnSelect(form->GalleryBox());
      // Queued inside the step: the Yes given before the menu was used up by the question that
      // came ahead of the dialog, and this OK is for the message that associating brings up.
      kdr.Answer({idOK});
      TControl* associate = form->CommandButton(lfcAssociate);
      ASSERT_NE(associate, nullptr);
      EXPECT_TRUE(form->StyleBar()->Visible());
      EXPECT_FALSE(form->GalleryBar()->Visible());
      EXPECT_EQ(associate->Hint, "Associate style \"Substeps\" with highlighted list format");
      SimulateClick(associate, 3, 3);
      ASSERT_NE(form->Edited(), nullptr);
      // "Substeps" had letters; Arabic numbers show that the edited list is now the one of
      // "Steps".
      EXPECT_EQ(form->Edited()->Levels[0].NumberType, ntArabic);
      Press(*form, dbkOK);
    });
    // The question whether to edit the style's list format: Yes.
    kdr.Answer({idYes});
    ASSERT_TRUE(kdr.ClickMenu(cmdList));
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "the dialog did not open";
    EXPECT_EQ(DocLists(*doc).GetParList(1), DocLists(*doc).GetParList(0)) << "Substeps now shares the list of Steps";
    const std::string after = SaveAndRead(kdr, *doc);
    EXPECT_NE(after, before);
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_NE(DocLists(*doc).GetParList(1), DocLists(*doc).GetParList(0)) << "one Ctrl+Z takes the association back";
    EXPECT_EQ(SaveAndRead(kdr, *doc), before);
    // The save above wrote the undone state, so the redo and another save bring the association
    // into the file for the next run.
    kdr.Key('Y', ssCtrl);
    kdr.Idle();
    (void)SaveAndRead(kdr, *doc);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(DocLists(*doc).GetParList(1), nullptr);
    EXPECT_EQ(DocLists(*doc).GetParList(1), DocLists(*doc).GetParList(0));
    DocLists(*doc).RenumberListLabels();
    // One shared list counts through both paragraphs, 1 and then 2. With separate lists the second
    // label would be "a)".
    EXPECT_EQ(DocLists(*doc).GetListLabelText(0), u"1. ");
    EXPECT_EQ(DocLists(*doc).GetListLabelText(1), u"2. ");
  }));
}

}  // namespace listdialogstest
