// Commands of the File and Insert menus, the heading menu, the tool band,
// the status bar's writing data menu and a hot key: print preview, adding
// the open project to the Favorites, collapsing headings, the page
// orientation switch, inserting a file or a picture, Index AutoMark,
// forgetting the writing time of one or all documents, and opening the
// zoom list (the Zoom dialog without a zoom box on the band).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/FileList.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/ToolbarUi.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/viewforms/ZoomForm.h"
#include "ui/dialogs/files/FavoritesForms.h"

namespace {

// Gives a reference into the first section rather than a copy, so each call shows the values as
// they are now. A caller that needs the old size has to copy it before running a command. The
// section pointer is followed unchecked, so the document must have a section 0.
const TPageParams& PageOf(TDoc& doc) { return DocSections(doc).GetSection(0)->PageParams; }

// The first session turns the page, undoes, redoes and saves. The second opens the same path
// again, so what it sees can only have come through the file. A failed ASSERT leaves just the
// session's lambda, and the second session is still started after it.
TEST(MenuAndBandCommands, TheOrientationButtonTurnsThePagesAndTheFileKeepsIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/turned.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    // Copied into plain integers because PageOf's reference would show the new size after the
    // command. The turned page must have exactly these two swapped: the new width is the old
    // height.
    const int32_t width = PageOf(doc).PageWidth, height = PageOf(doc).PageHeight;
    // The checks below expect 0 to become 1 and the width to take the larger number, which proves
    // something only if the page starts upright.
    ASSERT_EQ(PageOf(doc).Orientation, 0);
    ASSERT_LT(width, height);
    ASSERT_NE(CommandBarBand(), nullptr);
    ASSERT_TRUE(CommandBarBand()->RunCommand(cmdPageOrientation));
    kdr.Idle();
    EXPECT_EQ(PageOf(doc).Orientation, 1);
    EXPECT_EQ(PageOf(doc).PageWidth, height);
    EXPECT_EQ(PageOf(doc).PageHeight, width);
    // One undo step.
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    // Orientation and width must both come back with a single Ctrl+Z. If the swap and the flag
    // were separate undo steps, one of the two would still show the turned page.
    EXPECT_EQ(PageOf(doc).Orientation, 0);
    EXPECT_EQ(PageOf(doc).PageWidth, width);
    kdr.Key('Y', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(PageOf(doc).Orientation, 1);
    // The save has to follow the redo. Saved after the undo, the file would hold the upright page
    // and the second session would fail.
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    EXPECT_FALSE(DocState(doc).Modified);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    EXPECT_EQ(PageOf(doc).Orientation, 1);
    // Here the page itself is compared, wider than high, since the flag alone could be kept while
    // the size is lost.
    EXPECT_GT(PageOf(doc).PageWidth, PageOf(doc).PageHeight);
    // Read-only documents keep their pages.
    DocCore(doc).SetMode(mfReadOnly, true);
    EXPECT_FALSE(IsCommandEnabled(cmdPageOrientation));
  }));
}

// The document to insert into and the file to be inserted are separate files, so the text found
// after the command shows that the second one was read.
TEST(MenuAndBandCommands, InsertFileFromTheMenuPutsTheFilesTextAtTheCaretInOneUndoStep) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/main.rtf");
  const std::string part = tmp.Path("documents/part.rtf");
  WriteFileBytes(path, MakeRtf({"Start."}));
  WriteFileBytes(part, MakeRtf({"Inserted words."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    // Ctrl+End puts the caret behind "Start.", so the inserted text has to come after it.
    kdr.Key(VK_END, ssCtrl);
    // Queued before the click because the command asks for its file while it runs; afterwards
    // there would be no dialog left to answer.
    AnswerFileDialogWith(part);
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertFile));
    const std::string text = kdr.DocText(doc);
    // With a start position of 0, rfind can match only at the very beginning, so this is a "starts
    // with" check and not a search through the whole text.
    EXPECT_EQ(text.rfind("Start.", 0), 0u) << text;
    EXPECT_NE(text.find("Inserted words."), std::string::npos) << text;
    // Index 0 is the head of the list: the file has to be the first entry, not merely somewhere in
    // it.
    EXPECT_EQ(RecentFileLists().InsertDocs.IndexOf(part), 0);
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    // Only the first word is searched for, so a remainder of a half-undone insertion would be
    // noticed too.
    EXPECT_EQ(kdr.DocText(doc).find("Inserted"), std::string::npos) << kdr.DocText(doc);
  }));
}

TEST(MenuAndBandCommands, InsertPictureFromTheMenuPutsThePictureInAndRemembersIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/pictured.rtf");
  const std::string picture = tmp.Path("documents/table.png");
  WriteFileBytes(path, MakeRtf({"Before."}));
  // The picture is copied into the temporary folder, so the path looked up in InsertPics belongs
  // to this test alone.
  WriteFileBytes(picture, ReadFileBytes(SourceDir() + "/tests/data/paint/table.png"));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    // Counted before the command, as the check below is relative: one shape more than there was.
    const size_t shapes = DocObjects(doc).Shapes.size();
    AnswerFileDialogWith(picture);
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertPicture));
    EXPECT_EQ(DocObjects(doc).Shapes.size(), shapes + 1);
    EXPECT_EQ(RecentFileLists().InsertPics.IndexOf(picture), 0);
    EXPECT_TRUE(DocState(doc).Modified);
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    // The text is compared as a whole: after the undo nothing that the picture put among the
    // characters may remain.
    EXPECT_EQ(kdr.DocText(doc), "Before.");
  }));
}

// Writing time lives in two places, the counters of the open document and the entries of
// GeneralOptions.WritingData, found by file path. The test fills both by typing and saving, then
// checks that each reset command clears both and disables itself once nothing is left to forget.
TEST(MenuAndBandCommands, ResettingWritingTimeForgetsTheActiveDocumentsOrEveryones) {
  TTempFolders tmp;
  const std::string first = tmp.Path("documents/first.rtf");
  const std::string second = tmp.Path("documents/second.rtf");
  WriteFileBytes(first, MakeRtf({"One."}));
  WriteFileBytes(second, MakeRtf({"Two."}));
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    // Opening a document doesn't count as writing, so at this point there is nothing to reset.
    EXPECT_FALSE(IsCommandEnabled(cmdResetWritingTime));
    // Five characters with the space, which is the 5 expected of KeyStrokes below. The Ctrl+S that
    // follows must not be counted.
    kdr.Type("More ");
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    // Typed characters count.
    ASSERT_GT(DocInfo(doc).EditingTime, 0);
    ASSERT_EQ(DocInfo(doc).KeyStrokes, 5);
    ASSERT_NE(GeneralOptions.WritingData.Find(DocFiles(doc).FilePath), nullptr);
    ASSERT_TRUE(IsCommandEnabled(cmdResetWritingTime));
    kdr.Command(cmdResetWritingTime);
    EXPECT_EQ(DocInfo(doc).EditingTime, 0);
    EXPECT_EQ(DocInfo(doc).KeyStrokes, 0);
    // The stored entry has to go along with the counters, or the time would still be on record
    // under the document's path.
    EXPECT_EQ(GeneralOptions.WritingData.Find(DocFiles(doc).FilePath), nullptr);
    EXPECT_FALSE(IsCommandEnabled(cmdResetWritingTime));

    // A remembered time of a closed document keeps Reset All available.
    GeneralOptions.WritingData.Set(tmp.Path("documents/closed.rtf"), std::string(12, '\1'));
    // The active document and its entry were cleared above, so it is the planted entry that makes
    // the command available.
    ASSERT_TRUE(IsCommandEnabled(cmdResetAllWritingTimes));
    // One more character gives the open document a time again, so that Reset All has both kinds to
    // clear at once: an open document's and a closed one's.
    kdr.Type("x");
    kdr.Idle();
    ASSERT_GT(DocInfo(doc).EditingTime, 0);
    kdr.Command(cmdResetAllWritingTimes);
    EXPECT_EQ(DocInfo(doc).EditingTime, 0);
    // The whole list must be empty, which includes the entry of closed.rtf, a file no open
    // document stands for.
    EXPECT_TRUE(GeneralOptions.WritingData.Entries.empty());
    EXPECT_FALSE(IsCommandEnabled(cmdResetAllWritingTimes));
  }));
}

// The preview is left in two ways, by the command on its own bar and by choosing the File menu's
// command a second time. In between it is entered from header editing, which has to end first.
TEST(MenuAndBandCommands, PrintPreviewFromTheFileMenuClosesFromItsBarAndLeavesHeaderEditingFirst) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/preview.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    EXPECT_FALSE(IsCommandEnabled(cmdClosePreview));
    ASSERT_TRUE(kdr.ClickMenu(cmdPrintPreview));
    EXPECT_EQ(DocView(doc).PrintPreview, 1);
    EXPECT_EQ(GetCommandChecked(cmdPrintPreview), csChecked);
    // The preview's own bar closes it.
    ASSERT_TRUE(CommandBarBand()->RunCommand(cmdClosePreview));
    kdr.Idle();
    EXPECT_EQ(DocView(doc).PrintPreview, 0);
    EXPECT_FALSE(IsCommandEnabled(cmdClosePreview));
    // From header editing the preview ends that editing.
    kdr.Command(cmdHeaderFooter);
    // Header editing must really have begun; otherwise the null check after the preview opens
    // would pass without proving anything.
    ASSERT_NE(DocSections(doc).EditedHeaderFooter, nullptr);
    ASSERT_TRUE(kdr.ClickMenu(cmdPrintPreview));
    EXPECT_EQ(DocSections(doc).EditedHeaderFooter, nullptr);
    EXPECT_EQ(DocView(doc).PrintPreview, 1);
    // The command that opened the preview works as a switch, so choosing it again closes it.
    ASSERT_TRUE(kdr.ClickMenu(cmdPrintPreview));
    EXPECT_EQ(DocView(doc).PrintPreview, 0);
  }));
}

TEST(MenuAndBandCommands, AddToFavoritesOffersTheOpenProjectAndRefusesANewDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/member.rtf");
  const std::string project = tmp.Path("documents/work.kdpr");
  WriteFileBytes(path, MakeRtf({"Text."}));
  // The project file is a single line, an asterisk followed by the member's full path. Opening the
  // project brings up that member, which is why there is an active document below.
  WriteFileBytes(project, "*" + path);
  EXPECT_TRUE(RunKdr(tmp, {project}, [&](TKdrSession& kdr) {
    kdr.Idle();
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    // File names are appended directly to this path below, so it has to end with its separator.
    const std::string root = FavoritesFolder();
    // Yes: the project goes in.
    kdr.Answer({idYes});
    ASSERT_TRUE(kdr.ClickMenu(cmdAddToFavorites));
    // Shown collects the boxes of the whole session and isn't emptied between the steps. Yes shows
    // one box, No a second, and the new document two more, which makes index 3 the refusal.
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("\"work\""), std::string::npos) << kdr.Shown()[0].Text;
    EXPECT_NE(kdr.Shown()[0].Text.find(path), std::string::npos) << kdr.Shown()[0].Text;
    EXPECT_EQ(ResolveShortcut(root + "work.kdpr.lnk"), project);
    // No: the document alone.
    kdr.Answer({idNo});
    ASSERT_TRUE(kdr.ClickMenu(cmdAddToFavorites));
    EXPECT_EQ(ResolveShortcut(root + "member.rtf.lnk"), path);
    // A new document has no file: No is refused with the reason.
    kdr.Command(cmdNew);
    // Makes sure the new document is the active one; with member.rtf still in front, No would
    // simply add that file again.
    ASSERT_NE(DocFiles(*kdr.ActiveDoc()).FilePath, path);
    // Two answers for two boxes: No to the question about the project, then OK to the refusal.
    kdr.Answer({idNo, idOK});
    ASSERT_TRUE(kdr.ClickMenu(cmdAddToFavorites));
    ASSERT_EQ(kdr.Shown().size(), 4u);
    EXPECT_NE(kdr.Shown()[3].Text.find("newly created"), std::string::npos) << kdr.Shown()[3].Text;
    // The project and the document are the two entries; the refused attempt must leave none
    // behind.
    EXPECT_EQ(ListFavoriteEntries().size(), 2u);
  }));
}

// The paragraphs count from 0: the headings are 0 and 2, their body texts 1 and 3. A collapsed
// heading shows in IsParHidden of the paragraph below it.
TEST(MenuAndBandCommands, TheHeadingMenuCollapsesTheCaretsHeadingOrEveryHeadingInOneUndoStep) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/chapters.rtf");
  WriteFileBytes(path, MakeRtf({"\\pard\\outlinelevel0 Chapter one", "\\pard Body one.",
                                "\\pard\\outlinelevel0 Chapter two", "\\pard Body two."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    // The caret goes into paragraph 0, so Collapse may hide paragraph 1 but must leave paragraph
    // 3, under the other heading, in view.
    kdr.Key(VK_HOME, ssCtrl);
    EXPECT_FALSE(IsCommandEnabled(cmdExpand));
    ASSERT_TRUE(IsCommandEnabled(cmdCollapse));
    kdr.Command(cmdCollapse);
    EXPECT_TRUE(DocText(doc).IsParHidden(1));
    EXPECT_FALSE(DocText(doc).IsParHidden(3));
    // Run while the first heading is already collapsed: that one has to stay closed instead of
    // switching back open.
    kdr.Command(cmdCollapseAll);
    EXPECT_TRUE(DocText(doc).IsParHidden(1));
    EXPECT_TRUE(DocText(doc).IsParHidden(3));
    EXPECT_FALSE(IsCommandEnabled(cmdCollapseAll));
    kdr.Command(cmdExpandAll);
    EXPECT_FALSE(DocText(doc).IsParHidden(1));
    EXPECT_FALSE(DocText(doc).IsParHidden(3));
    // From the body text the caret goes to the heading that hides it.
    kdr.Key(VK_END, ssCtrl);
    kdr.Command(cmdCollapseAll);
    // Ctrl+End had put the caret in paragraph 3. That paragraph is hidden now, so the caret must
    // stand in paragraph 2, "Chapter two".
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 2);
    // One undo step expands both again.
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_FALSE(DocText(doc).IsParHidden(1));
    EXPECT_FALSE(DocText(doc).IsParHidden(3));
  }));
}

// The control of a command on a bar of the band or in its overflow (null:
// none).
TControl* BandControl(int32_t id) {
  // Searches the bars in order, each bar's own controls before its overflow, and gives the first
  // match. Without a band the loop condition fails at once and the result is null.
  TCommandBarBand* band = CommandBarBand();
  for (int j = 0; band && j < ToolbarCount; ++j) {
    TCommandBar* bar = band->Bar(j);
    // A toolbar number may have no bar on the band; it is passed over and the search goes on.
    if (!bar) continue;
    if (TControl* control = bar->FindCommandControl(id)) return control;
    if (bar->OverflowBar())
      if (TControl* control = bar->OverflowBar()->FindCommandControl(id)) return control;
  }
  return nullptr;
}

TEST(MenuAndBandCommands, ChangeCaseOpensTheCaseMenuOfItsButtonWhoseChoiceChangesTheSelection) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/case.rtf");
  WriteFileBytes(path, MakeRtf({"quiet words"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    // The chosen case applies to the selection, so the whole text is selected first.
    kdr.Key('A', ssCtrl);
    kdr.Idle();
    // The button that only opens its menu is usable.
    TControl* button = BandControl(cmdChangeCase);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->Enabled());
    // Run by its command number instead of a click on the button; the menu must open all the same.
    kdr.Command(cmdChangeCase);
    ASSERT_NE(MainToolbarUi(), nullptr);
    TPopupMenu* menu = MainToolbarUi()->DropDownMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->IsOpen());
    TMenuItem* upper = FindMenuItemByCommand(*menu, cmdUppercase);
    ASSERT_NE(upper, nullptr);
    // The choice is simulated on the item itself, so the menu is closed by hand afterwards and the
    // program gets an idle pass before the text is read.
    SimulateMenuChoice(upper);
    menu->CloseUp();
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(doc), "QUIET WORDS");
  }));
}

TEST(MenuAndBandCommands, IndexAutoMarkMarksTheTextsOfAConcordanceTableAndSaysHowMany) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/fruit.rtf");
  const std::string concordance = tmp.Path("documents/concordance.rtf");
  const std::string plain = tmp.Path("documents/plain.rtf");
  WriteFileBytes(path, MakeRtf({"An apple and a pear.", "Another apple."}));
  // The start of a table row with two cell edges, hence two columns.
  const std::string row = "\\trowd\\cellx2000\\cellx4000\\intbl ";
  // The third row's first cell is empty, so it names no text to look for and must add nothing.
  // That leaves "apple", found once in each paragraph, and "pear", found once: three entries.
  WriteFileBytes(concordance, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " + row + "apple\\cell Fruit\\cell\\row " +
                                  row + "pear\\cell Fruit\\cell\\row " + row + "\\cell Empty\\cell\\row\\pard\\par}");
  WriteFileBytes(plain, MakeRtf({"No table here."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    AnswerFileDialogWith(concordance);
    kdr.Answer({idOK});
    kdr.Command(cmdIndexAutoMark);
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text, "New entries added: 3");
    // The index entries are also counted among the document's fields, so the number in the message
    // is held against what was really inserted.
    int entries = 0;
    for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
      entries += DocFields(doc).GetField(i)->IsIndexEntry() ? 1 : 0;
    EXPECT_EQ(entries, 3);
    // One undo step takes them all back.
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    entries = 0;
    for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
      entries += DocFields(doc).GetField(i)->IsIndexEntry() ? 1 : 0;
    EXPECT_EQ(entries, 0);
    // A file without a two-column table says so.
    AnswerFileDialogWith(plain);
    kdr.Answer({idOK});
    kdr.Command(cmdIndexAutoMark);
    // The second box of the session; the one reporting three entries is still at index 0.
    ASSERT_EQ(kdr.Shown().size(), 2u);
    EXPECT_NE(kdr.Shown()[1].Text.find("doesn't contain a two-column table"), std::string::npos);
    EXPECT_NE(kdr.Shown()[1].Text.find(plain), std::string::npos);
  }));
}

TEST(MenuAndBandCommands, CtrlKZOpensTheZoomChoiceWhenTheBandHasNoZoomList) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/zoom.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    // The first key of the chord, then the second with the dialog's steps
    // queued.
    kdr.Key('K', ssCtrl);
    TModalDriver driver;
    // An ASSERT that fails inside the queued step leaves only that step. This flag, set after the
    // form was found and checked at the end, shows that the dialog did appear.
    bool ran = false;
    driver.Then([&] {
      TZoomForm* form = FindOpenForm<TZoomForm>();
      ASSERT_NE(form, nullptr);
      ran = true;
      // The number is entered as text, parsed, and only then the button's handler is called. The
      // 130 must arrive as the document's zoom.
      form->Edt()->SetText("130");
      form->Edt()->ParseText();
      form->DlgButtonClick(nullptr);
    });
    kdr.Key('Z');
    kdr.Idle();
    EXPECT_TRUE(ran);
    EXPECT_EQ(DocZoom(*kdr.ActiveDoc()).Zoom, 130);
  }));
}

}  // namespace
