// The Sections pane in the running program: shown from the Control Board on
// a document of two sections, the second section highlighted in its list,
// its columns changed through the pane's link and dialog and its first page
// given a header and footer of its own through the check box; the file
// saved and opened again keeps both, and the first section is untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/board/SectionPanel.h"
#include "ui/commands/board/SectionText.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/dialogs/page/ColumnsDialog.h"
#include "ui/docwindow/preview/ImagePreviewForm.h"

namespace sectionspanetest {

namespace {

// Each test writes a small RTF file by hand, runs the program on it and works the pane as a user
// would, with clicks on list rows, on links in the descriptive text and on dialog buttons. A link
// is first found by its id among the links the box holds at that moment, then clicked by pixel
// position. Input is followed by an Idle call before the results are read from the document model,
// the pane's text and the saved bytes. Dialog handlers and message box answers are queued before
// the click that needs them.
constexpr int32_t kSectionsPane = 3;

// A left click in the middle of the first visible item of a link, scrolled
// into view first; false when the link has no visible item.
bool ClickLink(THyperBox& box, const THyperBoxHLink& link) {
  const std::vector<THBLine>& lines = box.Lines();
  // StartIndex counts from 1 and line positions from 0. With StartIndex 11 the opening item is at
  // 10, so a line with Start 0 and Length 10 is passed over and the line starting at 10 is taken.
  const int32_t opening = link.StartIndex - 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const THBLine& line = lines[i];
    if (opening >= line.Start + line.Length) continue;
    // The box may not be able to bring this line to the very top, so y below is worked out from
    // the TopLine read back, not from an assumed zero.
    box.SetTopLine(static_cast<int32_t>(i));
    int32_t x = box.LineStartX(line) + box.HOffset;
    for (size_t k = 0; k < line.Widths.size(); ++k) {
      const int32_t at = line.Start + static_cast<int32_t>(k);
      // The item at the opening position is not a target, nor is one of zero width. Widths passed
      // on the way are added to x, so the click lands half a width into the first item that can be
      // seen.
      if (at > opening && line.Widths[k] > 0) {
        x += line.Widths[k] / 2;
        const int32_t y =
            box.TopMargin() + (static_cast<int32_t>(i) - box.TopLine()) * box.GetLineHeight() + box.GetLineHeight() / 2;
        const THyperBoxHLink* hit = box.HitTest(x, y);
        // The computed point must hit this very link. Otherwise the click is not sent, and the
        // caller sees a failure instead of another link being followed.
        if (!hit || hit->StartIndex != link.StartIndex) return false;
        box.MouseDown(TMouseButton::mbLeft, 0, x, y);
        box.MouseUp(TMouseButton::mbLeft, 0, x, y);
        return true;
      }
      x += line.Widths[k];
    }
    // Only the line holding the link's opening is searched; a link whose visible items all come on
    // a later line also gives false.
    return false;
  }
  return false;
}

// Inactive links are skipped, so null means either no such id or a link that cannot be used now.
// The pointer refers to an entry in the box's own list and holds only while that list is
// unchanged.
const THyperBoxHLink* FindLink(const THyperBox& box, int32_t id) {
  for (const THyperBoxHLink& link : box.Links())
    if (link.Id1 == id && !link.Inactive()) return &link;
  return nullptr;
}

// Shows the Sections pane through the Control Board's button.
TSectionPanel* ShowSectionsPane(TKdrSession& kdr) {
  // An EXPECT is used because the ASSERT macros need a function returning void. A failed click
  // therefore still reaches the return, and callers check the panel for null themselves.
  EXPECT_TRUE(ClickBoardSelector(kdr, kSectionsPane)) << "the board has a Sections button";
  return GetSectionPanel();
}

std::string Shown(const TSectionPanel& panel) { return Utf16ToUtf8(PlainSectionText(panel.Box()->Text)); }

TEST(SectionsPane, TheSecondSectionsColumnsAndFirstPageChangedThroughItsLinksAreSaved) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/sections.rtf");
  // The second section starts from the defaults of \sectd, with neither \cols nor \titlepg
  // anywhere in the file, so finding those words after the save proves they came from the pane.
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n\\pard First section\\par\n\\sect\\sectd\\pard "
                 "Second section\\par\n}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_EQ(DocSections(doc).SectionCount(), 2);
    kdr.Idle();
    TSectionPanel* panel = ShowSectionsPane(kdr);
    ASSERT_NE(panel, nullptr) << "the Sections pane is made";
    ASSERT_TRUE(panel->Showing());
    ASSERT_EQ(panel->List()->Count(), 2);
    EXPECT_EQ(panel->List()->ItemIndex(), 0) << "the caret's section";

    // A click on the second row highlights Section 2.
    const TRect row = panel->List()->ItemRect(1);
    SimulateClick(panel->List(), (row.Left + row.Right) / 2, (row.Top + row.Bottom) / 2);
    kdr.Idle();
    ASSERT_EQ(panel->List()->ItemIndex(), 1);
    // The file names no break kind for the second section, and RTF's default is a new page.
    EXPECT_NE(Shown(*panel).find("Next page section break before."), std::string::npos) << Shown(*panel);

    // Columns "Change...": two equal columns from the dialog's preset.
    const THyperBoxHLink* columns = FindLink(*panel->Box(), slColumns);
    ASSERT_NE(columns, nullptr) << Shown(*panel);
    // Compared after the dialog closes: the index must grow by exactly one, however many settings
    // the dialog applied.
    const int32_t undoBefore = DocUndo(doc).UndoIndex;
    {
      TModalDriver driver;
      // The steps are queued before the link is clicked, because the click opens a modal dialog
      // and does not return to the test until that is closed.
      driver.Then([] {
        TColumnEditForm* form = FindOpenForm<TColumnEditForm>();
        ASSERT_NE(form, nullptr);
        SimulateClick(form->PresetBox(1), 5, 5);  // "Two"
        ASSERT_EQ(form->CountEdit()->Text(), "2");
        SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
      });
      ASSERT_TRUE(ClickLink(*panel->Box(), *columns));
      kdr.Idle();
      EXPECT_TRUE(driver.Done()) << "the Columns dialog did not open";
    }
    EXPECT_EQ(DocUndo(doc).UndoIndex, undoBefore + 1) << "one undo step";
    EXPECT_EQ(DocSections(doc).GetSection(0)->Props.ColumnCount, 1);
    EXPECT_EQ(DocSections(doc).GetSection(1)->Props.ColumnCount, 2);
    EXPECT_NE(Shown(*panel).find("2 columns; equal column width. Change..."), std::string::npos) << Shown(*panel);

    // The first-page check box of Section 2.
    const THyperBoxHLink* firstPage = FindLink(*panel->Box(), slFirstPage);
    ASSERT_NE(firstPage, nullptr);
    ASSERT_TRUE(ClickLink(*panel->Box(), *firstPage));
    kdr.Idle();
    EXPECT_EQ(DocSections(doc).GetSection(1)->PageParams.TitlePage, 1);
    EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.TitlePage, 0);
    EXPECT_NE(Shown(*panel).find("[x] Different header and footer on the first page of Section 2"), std::string::npos);

    // The pane's command selects the highlighted section's text.
    EXPECT_TRUE(IsCommandEnabled(cmdSelectSectionInDocument));
    kdr.Command(cmdSelectSectionInDocument);
    kdr.Idle();
    ASSERT_TRUE(DocSelection(doc).HasSelection());
    // Only paragraphs are compared, first with first and last with last; offsets within them are
    // not checked.
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par, DocSections(doc).GetSection(1)->FirstPar);
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos.Par, DocSections(doc).GetSection(1)->LastPar);

    kdr.Command(cmdSave);
    kdr.Idle();
    const std::string saved = ReadFileBytes(path);
    // The raw search shows that the words were written but not for which section; the second run
    // settles that by reading each section's values.
    EXPECT_NE(saved.find("\\cols2"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\\titlepg"), std::string::npos) << saved;
  }));
  // A new run starts from the file alone, so these values cannot be left over from the first
  // session.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_EQ(DocSections(doc).SectionCount(), 2);
    EXPECT_EQ(DocSections(doc).GetSection(0)->Props.ColumnCount, 1);
    EXPECT_EQ(DocSections(doc).GetSection(1)->Props.ColumnCount, 2);
    EXPECT_EQ(DocSections(doc).GetSection(1)->Props.EqualWidth, 1);
    EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.TitlePage, 0);
    EXPECT_EQ(DocSections(doc).GetSection(1)->PageParams.TitlePage, 1);
    EXPECT_EQ(kdr.DocText(doc).find("First section"), 0u);
  }));
}

// The pane's Delete Section takes the highlighted section with its text in
// one undo step; the saved file has the other two.
TEST(SectionsPane, TheHighlightedSectionIsDeletedAndTheFileKeepsTheOthers) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/three.rtf");
  // Only Beta's section has two columns, so \cols2 serves as a mark for that section's formatting
  // in the saved file.
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n\\pard Alpha\\par\n\\sect\\sectd\\cols2\\pard "
                 "Beta\\par\n\\sect\\sectd\\pard Gamma\\par\n}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_EQ(DocSections(doc).SectionCount(), 3);
    kdr.Idle();
    TSectionPanel* panel = ShowSectionsPane(kdr);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->List()->Count(), 3);
    // The row's rectangle is asked for at each call because deleting and undoing change the list
    // between the two uses.
    auto highlightSecond = [&] {
      const TRect row = panel->List()->ItemRect(1);
      SimulateClick(panel->List(), (row.Left + row.Right) / 2, (row.Top + row.Bottom) / 2);
      kdr.Idle();
    };
    highlightSecond();
    ASSERT_EQ(panel->List()->ItemIndex(), 1);
    ASSERT_TRUE(IsCommandEnabled(cmdDeleteSection));
    kdr.Command(cmdDeleteSection);
    kdr.Idle();
    EXPECT_EQ(DocSections(doc).SectionCount(), 2);
    EXPECT_EQ(panel->List()->Count(), 2);
    EXPECT_EQ(kdr.DocText(doc).find("Beta"), std::string::npos) << kdr.DocText(doc);
    // A single undo must bring back both the section and its text.
    kdr.Command(cmdUndo);
    kdr.Idle();
    EXPECT_EQ(DocSections(doc).SectionCount(), 3);
    EXPECT_NE(kdr.DocText(doc).find("Beta"), std::string::npos);
    // The command acts on the highlighted row, so the second section is highlighted again after
    // the undo before it is deleted for good.
    highlightSecond();
    kdr.Command(cmdDeleteSection);
    kdr.Command(cmdSave);
    kdr.Idle();
    const std::string text = kdr.ReadDocumentText(path);
    EXPECT_NE(text.find("Alpha"), std::string::npos) << text;
    EXPECT_EQ(text.find("Beta"), std::string::npos) << text;
    EXPECT_NE(text.find("Gamma"), std::string::npos) << text;
    // Beta's column setting must go with its text and not pass to a neighbouring section.
    EXPECT_EQ(ReadFileBytes(path).find("\\cols2"), std::string::npos);
  }));
}

// A first-page header that no page uses (the document does not ask for a
// first page of its own) holds text: its "View / Edit" link offers to
// preview it, and Yes shows it in a separate window.
TEST(SectionsPane, AHeaderNoPageUsesIsPreviewedInASeparateWindow) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/unused.rtf");
  // \headerf gives the section a first-page header, but without \titlepg the first page does not
  // use it. The two checks after loading confirm this state: the header exists while TitlePage is
  // 0.
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n{\\headerf\\pard Secret words\\par}\n"
                 "\\pard Body text\\par\n}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    ASSERT_NE(DocSections(doc).GetSection(0)->HeadersFooters[hfFirstHeader], nullptr);
    ASSERT_EQ(DocSections(doc).GetSection(0)->PageParams.TitlePage, 0);
    TSectionPanel* panel = ShowSectionsPane(kdr);
    ASSERT_NE(panel, nullptr);
    kdr.Idle();
    // The link id combines which header or footer is meant with the action, here viewing.
    const THyperBoxHLink* view = FindLink(*panel->Box(), HeaderFooterLinkId(hfFirstHeader, hfaView));
    ASSERT_NE(view, nullptr) << Shown(*panel);
    bool previewed = false;
    TModalDriver driver;
    // The preview is found by type among the open forms and given a modal result, which ends its
    // modal loop and lets the click return.
    driver.Then([&] {
      for (TForm* f : AllForms())
        if (auto* preview = dynamic_cast<TImagePreviewForm*>(f)) {
          previewed = true;
          preview->SetModalResult(mrCancel);
        }
    });
    const size_t shownBefore = kdr.Shown().size();
    // The answer has to be waiting before the click, as the question is asked while the click is
    // being handled.
    kdr.Answer({idYes});
    ASSERT_TRUE(ClickLink(*panel->Box(), *view));
    kdr.Idle();
    // Exactly one message box may appear; the count taken earlier leaves out those shown before
    // the click.
    ASSERT_EQ(kdr.Shown().size(), shownBefore + 1);
    EXPECT_NE(
        kdr.Shown().back().Text.find("Would you like to preview the contents of this header in a separate window?"),
        std::string::npos)
        << kdr.Shown().back().Text;
    EXPECT_TRUE(previewed) << "no preview window opened";
    // Previewing must not put the document into editing that header in place.
    EXPECT_EQ(DocSections(doc).EditedHeaderFooter, nullptr);
  }));
}

}  // namespace

}  // namespace sectionspanetest
