/*
 * Checks the Insert Page Numbers dialog and the number format dialog it leads to. Stored
 * placements are read into range, the alignment decides whether the sample shows one page or two,
 * and a format set through the command runner reaches the document even if the placement is then
 * cancelled. Modal runs queue their step on a TModalDriver before the dialog opens; the other
 * tests build the form and call its handlers directly.
 */
#include "ui/dialogs/page/PageNumbersDialog.h"

#include <gtest/gtest.h>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "foundation/controls/ValidCmp.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/dialogs/page/PageSample.h"
#include "ui/docwindow/form/DocWindowCommands.h"

// Each byte is checked by itself: in {1, 7, 1} only the alignment is replaced, in {9, 9, 9} all
// three are. Zeros are valid values and are kept. The form built from a default placement shows
// the same bottom, right and first page.
TEST(PageNumbersDialog, StoredPlacementsReadInRange) {
  struct Case {
    uint8_t stored[3];
    uint8_t position, alignment, first;
  };
  const Case cases[] = {
      {{1, 2, 1}, 1, 2, 1},  // a fresh settings file: bottom, right, first page
      {{0, 4, 0}, 0, 4, 0},
      {{1, 7, 1}, 1, 2, 1},  // an alignment of 7 reads as right
      {{9, 9, 9}, 1, 2, 1},
  };
  for (const Case& c : cases) {
    const TPageNumberPlacement p = ReadPageNumberPlacement(c.stored);
    EXPECT_EQ(p.Position, c.position);
    EXPECT_EQ(p.Alignment, c.alignment);
    EXPECT_EQ(p.FirstPage, c.first);
  }
  TPageNumForm d(nullptr, nullptr, TPageNumberPlacement{});
  EXPECT_EQ(d.PositionBox()->Items()[d.PositionBox()->ItemIndex()], "Bottom of page (Footer)");
  EXPECT_EQ(d.AlignmentBox()->Items()[d.AlignmentBox()->ItemIndex()], "Right");
  EXPECT_TRUE(d.FirstPageBox()->Checked());
}

TEST(PageNumbersDialog, InsideAndOutsideDrawFacingPages) {
  TPageNumForm d(nullptr, nullptr, TPageNumberPlacement{});
  const TRect r{0, 0, 128, 140};
  EXPECT_EQ(LayoutPageSample(r, d.SamplePage(), psfFrame, pslWhole, nullptr).Pages, 1);
  // Setting the index is followed by the change handler, which copies the choice into the
  // placement and the sample page. Mirrored margins are what makes the layout return two pages.
  d.AlignmentBox()->SetItemIndex(4);
  d.ControlChange(d.AlignmentBox());
  EXPECT_EQ(d.SamplePage().MirrorMargins, 1);
  EXPECT_EQ(LayoutPageSample(r, d.SamplePage(), psfFrame, pslWhole, nullptr).Pages, 2);
  EXPECT_EQ(d.Placement().Alignment, 4);
}

TEST(PageNumbersDialog, AFormatChangedFromTheDialogStaysAfterCancel) {
  TTestDoc doc("Text.");
  TSection& section = *DocSections(doc.Doc()).GetSection(0);
  // The format command: upper-case Roman numerals, carried out as an
  // operation of the document.
  SetDocWindowCommandRunner([&](int32_t command) {
    ASSERT_EQ(command, PageNumberFormatCommand);
    TPageNumberFormat format{4, 3};
    DocState(doc.Doc()).DoDataOperation(ocSetPageNumbers, &format);
  });
  TPageNumberPlacement placement{0, 0, 0};
  TModalDriver driver;
  std::string cancelCaption;
  driver.Then([&] {
    TPageNumForm* d = FindOpenForm<TPageNumForm>();
    ASSERT_NE(d, nullptr);
    d->PositionBox()->SetItemIndex(1);
    EXPECT_EQ(d->DlgButtons()->Button(dbkCancel)->Caption(), "Cancel");
    d->FmtBtnClick();
    // Read while the form still exists. The caption changes because the format is already in the
    // document and cancelling can no longer take it back.
    cancelCaption = d->DlgButtons()->Button(dbkCancel)->Caption();
    SimulateClick(d->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  EXPECT_FALSE(ExecuteInsertPageNumbersDialog(&doc.Doc(), placement));
  SetDocWindowCommandRunner(nullptr);
  EXPECT_EQ(cancelCaption, "Close");
  // The position was changed to 1 in the dialog, so the 0 shows that only the format outlived the
  // Cancel.
  EXPECT_EQ(placement.Position, 0);  // the placement is not taken
  EXPECT_EQ(section.PageNumberFormat, 4);
  EXPECT_EQ(section.PageNumberStart, 3);
}

TEST(PageNumberFormatDialog, StartAndFormat) {
  EXPECT_EQ(PageNumberFormatSample(0), "1, 2, 3, 4, 5, 6, 7, ...");
  EXPECT_EQ(PageNumberFormatSample(1), "a, b, c, d, e, f, g, ...");
  EXPECT_EQ(PageNumberFormatSample(4), "I, II, III, IV, V, VI, VII, ...");
  {
    // A section that continues its numbering.
    TPgnFmtForm d(nullptr, TPageNumberFormat{0x0202, -1});
    EXPECT_TRUE(d.ContinueButton()->Checked());
    EXPECT_TRUE(d.StartEdit()->Text().empty());
    EXPECT_EQ(d.Index(), 2);
    // Typing a number chooses "Start at"; the button itself starts at 1.
    d.StartEdit()->SetText("12");
    d.EdtValChanged();
    EXPECT_TRUE(d.StartButton()->Checked());
    EXPECT_EQ(d.Start, 12);
    d.BtnsClick(d.StartButton());
    EXPECT_EQ(d.StartEdit()->Text(), "1");
    EXPECT_EQ(d.Start, 1);
  }
  // OK without a change answers true and keeps the record.
  TPageNumberFormat format{0x0103, 5};
  // The first pass leaves 0x0103 as it was, so the second starts from the same record. Choosing
  // entry 1 replaces just the low byte: 0x0103 becomes 0x0101.
  for (bool change : {false, true}) {
    TModalDriver driver;
    driver.Then([&] {
      TPgnFmtForm* d = FindOpenForm<TPgnFmtForm>();
      ASSERT_NE(d, nullptr);
      if (change) d->FormatBox()->SetItemIndex(1);
      SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
    });
    EXPECT_TRUE(ExecutePageNumberFormatDialog(format));
  }
  EXPECT_EQ(format.Format, 0x0101);  // the other bytes kept
  EXPECT_EQ(format.Start, 5);
}
