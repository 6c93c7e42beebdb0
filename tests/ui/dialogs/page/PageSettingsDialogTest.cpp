/*
 * Drives the page settings dialog and its line numbers dialog as a user would, and checks the
 * record that comes back. Some tests construct a form directly, change its controls and press OK
 * through a helper; others queue steps on a modal driver and then call the blocking entry
 * function, which runs them. Message box answers are scripted, and have to be pushed before the
 * click that raises the question. Edits work in centimetres while the records hold twips, so a
 * typed value is compared after conversion.
 */
#include "ui/dialogs/page/PageSettingsDialog.h"

#include <gtest/gtest.h>

#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/SystemInfo.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/formats/FormatRecords.h"

namespace pagesettingsdialogtest {

namespace {

// Portrait Letter without mirror margins. The fields are set after the defaults so that the
// defaults cannot replace them; margins stay at their default values.
TPageParams LetterPage() {
  TPageParams p{};
  SetDefaultPageParams(p);
  p.PageWidth = 12240;
  p.PageHeight = 15840;
  p.Orientation = 0;
  p.MirrorMargins = 0;
  return p;
}

// Calls the change handler itself after setting the index, so the dialog's reaction runs against
// the new selection.
void Choose(TComboBox* box, int index) {
  box->SetItemIndex(index);
  if (box->OnChange) box->OnChange(box);
}

void Click(TControl* c) { c->Click(); }

TUpDownEdit* Edit(TForm& f, const char* name) { return f.Find<TUpDownEdit>(name); }

// Presses OK through the dialog's button handling; true when it closes.
bool Ok(TStdDlgForm& f) {
  // The result has to be mrOk before the handler runs: the handler is judged by whether that value
  // is still there afterwards, which is how a refusal shows.
  f.SetModalResult(mrOk);
  f.DlgButtonClick(&f);
  return f.ModalResult() == mrOk;
}

// Answers printer margin queries with fixed values for as long as the object lives. The margins
// are captured by value, so the source does not depend on the constructor's argument, and the
// destructor removes it so that later tests are not affected.
struct ScopedPrinterMargins {
  explicit ScopedPrinterMargins(TPrinterMargins m) {
    SetPrinterMarginsSource([m](int32_t, int32_t, uint8_t, TPrinterMargins& out) {
      out = m;
      return true;
    });
  }
  ~ScopedPrinterMargins() { SetPrinterMarginsSource(nullptr); }
};

}  // namespace

TEST(PageSettingsDialog, FillsFromTheRecordAndHandsBackTheEditAndScope) {
  // The expected texts are in centimetres: 12240 twips are 8.5 inches, or 21.59 cm. Under another
  // unit the checks below would fail for the wrong reason.
  ASSERT_EQ(CurrentMeasurementUnit(), muCentimeters);
  TPageParams params = LetterPage();
  // Starts at a value that is not the expected scope, so the check at the end proves that the
  // dialog wrote it.
  uint8_t scope = 255;
  TModalDriver driver;
  // Queued before the dialog opens, because ExecutePageSettingsDialog does not return until the
  // dialog closes.
  driver.Then([&] {
    TPageFormatForm* d = FindOpenForm<TPageFormatForm>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "Page Settings");
    EXPECT_EQ(Edit(*d, "WEdt")->Text(), "21.59 cm");
    EXPECT_EQ(Edit(*d, "LMEdt")->Text(), "2.54 cm");
    EXPECT_EQ(d->Find<TComboBox>("PaperCmbBx")->ItemIndex(), FindPaperSize(12240, 15840));
    EXPECT_EQ(d->Find<TComboBox>("PaperCmbBx")->Count(), PaperSizeCount);
    EXPECT_TRUE(d->Find<TRadioButton>("PortBtn")->Checked());
    EXPECT_FALSE(d->Find<TComboBox>("ApplyToCmbBx")->Enabled());
    // Landscape exchanges width and height; portrait exchanges them back.
    d->Find<TRadioButton>("LandBtn")->SetChecked(true);
    Click(d->Find<TRadioButton>("LandBtn"));
    // Checking the button and then clicking it must exchange the sizes once; a second exchange
    // would bring the width back to 12240.
    EXPECT_EQ(d->Params.PageWidth, 15840);
    EXPECT_EQ(d->Params.PageHeight, 12240);
    EXPECT_EQ(Edit(*d, "WEdt")->Text(), "27.94 cm");
    Click(d->Find<TRadioButton>("PortBtn"));
    EXPECT_EQ(d->Params.PageWidth, 12240);
    Click(d->Find<TRadioButton>("LandBtn"));
    Edit(*d, "TMEdt")->SetText("3");
    SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
  });
  ASSERT_TRUE(ExecutePageSettingsDialog(nullptr, params, scope, pscDefaults));
  EXPECT_EQ(scope, scWholeDocument);
  EXPECT_EQ(params.Orientation, 1);
  EXPECT_EQ(params.PageWidth, 15840);
  // The typed 3 cm is 300 hundredths. The left margin, which was not edited, keeps its 1440 twips
  // even though the page was turned.
  EXPECT_EQ(params.TopMargin, CmHundredthsToTwips(300));
  EXPECT_EQ(params.LeftMargin, 1440);
}

TEST(PageSettingsDialog, PaperChoicesFollowTheOrientation) {
  const int letter = FindPaperSize(12240, 15840);
  const int a4 = FindPaperSize(11906, 16838);
  struct Case {
    const char* what;
    uint8_t orientation;
    int32_t width, height;
    uint8_t orientationAfter;
  };
  // Each case starts from A4 sizes stored upright and then picks Letter. With landscape the chosen
  // 12240 by 15840 is stored as 15840 by 12240; the other two store it as listed, and the
  // undefined orientation becomes 0.
  const Case cases[] = {
      {"landscape stores the size turned", 1, 15840, 12240, 1},
      {"undefined becomes portrait for a portrait paper", UndefinedByteProp, 12240, 15840, 0},
      {"portrait keeps the size", 0, 12240, 15840, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPageParams p = LetterPage();
    p.PageWidth = 11906;
    p.PageHeight = 16838;
    p.Orientation = c.orientation;
    TPageFormatForm d(nullptr, nullptr, p, pscSelection);
    // The paper is recognised from its two sizes under each of the three orientations, the
    // undefined one included.
    EXPECT_EQ(d.Find<TComboBox>("PaperCmbBx")->ItemIndex(), a4);
    Choose(d.Find<TComboBox>("PaperCmbBx"), letter);
    EXPECT_EQ(d.Params.PageWidth, c.width);
    EXPECT_EQ(d.Params.PageHeight, c.height);
    EXPECT_EQ(d.Params.Orientation, c.orientationAfter);
  }
}

TEST(PageSettingsDialog, ACustomSizeShowsTheCustomItemUntilAListedSizeIsChosen) {
  TPageParams p = LetterPage();
  p.PageWidth = 12000;
  p.PageHeight = 15000;
  TPageFormatForm d(nullptr, nullptr, p, pscSelection);
  TComboBox* paper = d.Find<TComboBox>("PaperCmbBx");
  // The size matches no listed paper, so one extra item follows the list. Its index equals
  // PaperSizeCount, and choosing a listed paper removes it again, so code that maps an index to a
  // paper row must allow for it.
  ASSERT_EQ(paper->Count(), PaperSizeCount + 1);
  EXPECT_EQ(paper->ItemIndex(), PaperSizeCount);
  EXPECT_EQ(paper->Items()[PaperSizeCount], "custom");
  Choose(paper, FindPaperSize(11906, 16838));
  EXPECT_EQ(paper->Count(), PaperSizeCount);
  EXPECT_EQ(d.Params.PageWidth, PaperSizeRow(FindPaperSize(11906, 16838)).Width);
}

TEST(PageSettingsDialog, MixedValuesAndMirrorLabels) {
  TPageParams p = LetterPage();
  p.LeftMargin = UndefinedProp;
  p.TitlePage = UndefinedByteProp;
  p.MirrorMargins = 1;
  TPageFormatForm d(nullptr, nullptr, p, pscOneSection);
  // An undefined number shows as an empty edit and an undefined flag as a grayed box. A box whose
  // value is defined does not offer the grayed state, so a user cannot turn a known value into a
  // mixed one.
  EXPECT_TRUE(Edit(d, "LMEdt")->Text().empty());
  EXPECT_EQ(d.Find<TCheckBox>("FPBx")->State(), TCheckBoxState::cbGrayed);
  EXPECT_FALSE(d.Find<TCheckBox>("OEBx")->AllowGrayed());
  EXPECT_EQ(d.Find<TLabel>("LMLbl")->Caption(), "I&nside:");
  EXPECT_EQ(d.Find<TLabel>("RMLbl")->Caption(), "&Outside:");
  EXPECT_EQ(d.Scope(), scThisSection);
  // Turning mirror margins off relabels; the mixed margin stays undefined.
  d.Find<TCheckBox>("MirrorBx")->Toggle();
  EXPECT_EQ(d.Find<TLabel>("LMLbl")->Caption(), "&Left:");
  Edit(d, "TMEdt")->SetText("2");
  // OK must accept the empty margin edit and leave its value undefined; reading it as 0 would
  // overwrite the margins of all the sections that differ.
  ASSERT_TRUE(Ok(d));
  EXPECT_EQ(d.Params.LeftMargin, UndefinedProp);
  EXPECT_EQ(d.Params.TitlePage, UndefinedByteProp);
  EXPECT_EQ(d.Params.MirrorMargins, 0);
}

TEST(PageSettingsDialog, MarginsOutsideThePrintableAreaAreRaisedOnYes) {
  // The printable area starts 720 twips, half an inch, from each edge, so the left margin of 360
  // is the one that falls outside.
  ScopedPrinterMargins printer({720, 720, 720, 720});
  TPageParams p = LetterPage();
  p.LeftMargin = 360;
  p.TopMargin = UndefinedProp;
  p.RightMargin = 1440;
  TPageFormatForm d(nullptr, nullptr, p, pscSelection);
  // The focus starts on another edit, so the move to the left margin can be seen.
  d.SetActiveControl(Edit(d, "WEdt"));
  TMessageBoxScript::Instance().Push(idCancel);
  EXPECT_FALSE(Ok(d));
  EXPECT_EQ(d.Params.LeftMargin, 360);  // Cancel: unchanged, still open
  // The question comes with the margin outside the area in the focus.
  EXPECT_EQ(d.ActiveControl(), Edit(d, "LMEdt"));
  TMessageBoxScript::Instance().Push(idYes);
  // Yes raises the margin from 360 to 720 but keeps the dialog open, so the user sees the new
  // value before pressing OK again. 720 twips read as 1.27 cm.
  EXPECT_FALSE(Ok(d));
  EXPECT_EQ(d.Params.LeftMargin, 720);
  EXPECT_EQ(d.Params.TopMargin, UndefinedProp);  // only defined margins are raised
  EXPECT_EQ(Edit(d, "LMEdt")->Text(), "1.27 cm");
  EXPECT_TRUE(Ok(d));  // now within the printable area
  ASSERT_GE(TMessageBoxScript::Instance().Shown().size(), 2u);
  // rfind with position 0 matches only at the start, so this compares the beginning of the message
  // and leaves the rest open.
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text.rfind("One or more margins are set outside", 0), 0u);

  // The first form worked on its own copy: p still holds 360, so the question comes up again here.
  // No accepts the margins as they are and lets the dialog close.
  TPageFormatForm no(nullptr, nullptr, p, pscSelection);
  TMessageBoxScript::Instance().Push(idNo);
  EXPECT_TRUE(Ok(no));
  EXPECT_EQ(no.Params.LeftMargin, 360);
}

// Margins must leave at least half an inch (720 twips) of the page for the
// text, across and down; otherwise OK warns, puts the focus on the left or
// top margin and keeps the dialog open.  A size or margin left undefined
// (mixed sections) is not judged.
TEST(PageSettingsDialog, MarginsThatLeaveTooLittleRoomForTheTextAreRefused) {
  const struct {
    const char* Title;
    int32_t Left, Right, Top, Bottom;
    const char* Focus;  // nil: accepted
  } cases[] = {
      {"left and right wider than the page", 8505, 5670, 1440, 1440, "LMEdt"},
      {"less than half an inch across", 5800, 5721, 1440, 1440, "LMEdt"},
      {"exactly half an inch across", 5760, 5760, 1440, 1440, nullptr},
      {"less than half an inch down", 1440, 1440, 7600, 7600, "TMEdt"},
      {"an undefined margin", UndefinedProp, 11000, 1440, 1440, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    // Starts the script afresh for each case, since the checks below count the messages shown.
    TMessageBoxScript::Instance().Begin();
    TPageParams p = LetterPage();
    p.LeftMargin = c.Left;
    p.RightMargin = c.Right;
    p.TopMargin = c.Top;
    p.BottomMargin = c.Bottom;
    TPageFormatForm d(nullptr, nullptr, p, pscSelection);
    d.SetActiveControl(Edit(d, "WEdt"));
    // An answer is queued only where a warning is expected; the accepted cases must show no
    // message at all.
    if (c.Focus) TMessageBoxScript::Instance().Push(idOK);
    EXPECT_EQ(Ok(d), c.Focus == nullptr);
    if (c.Focus) {
      EXPECT_EQ(d.ActiveControl(), Edit(d, c.Focus));
      ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
      EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text,
                "The margins leave too little of the page for the text. At least 1.27 cm must stay between the left "
                "and right margins, and between the top and bottom margins.");
    } else {
      EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
    }
  }
}

TEST(PageSettingsDialog, TheOrientationCaptionsFitAndTheIconSitsInItsGroup) {
  TPageFormatForm d(nullptr, nullptr, LetterPage(), pscSelection);
  // Gives a control's rectangle in the form's client coordinates. Going through screen coordinates
  // makes controls with different parents comparable.
  auto formRect = [&](TControl* c) {
    const TPoint p = c->ClientToScreen(TPoint{0, 0});
    const TPoint o = d.ClientToScreen(TPoint{0, 0});
    return TRect{p.X - o.X, p.Y - o.Y, p.X - o.X + c->Width(), p.Y - o.Y + c->Height()};
  };
  TControl* group = d.Find<TControl>("OrientPnl");
  const TRect box = formRect(group);
  const TRect icon = formRect(d.Find<TControl>("OrientImg"));
  EXPECT_TRUE(icon.Left >= box.Left && icon.Right <= box.Right && icon.Top >= box.Top && icon.Bottom <= box.Bottom);
  TBitmap scratch(8, 8);
  TCanvas canvas(&scratch);
  for (const char* name : {"PortBtn", "LandBtn"}) {
    SCOPED_TRACE(name);
    TRadioButton* b = d.Find<TRadioButton>(name);
    canvas.Font = b->Font();
    // The indicator and its gap take about one line height.
    const int32_t needed = canvas.TextWidth(b->Caption()) + b->Height() + 4;
    EXPECT_GE(b->Width(), needed);
    const TRect r = formRect(b);
    EXPECT_LE(r.Right, box.Right);
    // A caption may sit on either side of the icon, but must not overlap it horizontally.
    EXPECT_TRUE(r.Right <= icon.Left || r.Left >= icon.Right) << "clear of the icon";
  }
}

TEST(PageSettingsDialog, LineNumbersDialog) {
  // Step 3 shows as the value of ModEdt and distance 0 as the text "Auto".
  TLineNumbering n{3, 0, 1, 1, {}};
  TLineNumForm d(nullptr, n);
  EXPECT_EQ(d.Caption(), "Line Numbers");
  EXPECT_EQ(d.Find<TCheckBox>("EnableChkBx")->State(), TCheckBoxState::cbChecked);
  EXPECT_EQ(d.Find<TUpDownEdit>("DistEdt")->Text(), "Auto");
  EXPECT_EQ(d.Find<TUpDownEdit>("ModEdt")->Value(), 3);
  EXPECT_TRUE(d.Find<TRadioButton>("SectBtn")->Checked());
  // Off stores 0 and disables the rest; on again stores 1 (every line).
  d.Find<TCheckBox>("EnableChkBx")->Toggle();
  EXPECT_EQ(d.Numbering.Step, 0);
  EXPECT_FALSE(d.Find<TUpDownEdit>("ModEdt")->Enabled());
  EXPECT_FALSE(d.Find<TRadioButton>("PageBtn")->Enabled());
  d.Find<TCheckBox>("EnableChkBx")->Toggle();
  // Turning the numbering on again starts at 1; the earlier step of 3 is not remembered.
  EXPECT_EQ(d.Numbering.Step, 1);
  EXPECT_TRUE(d.Find<TUpDownEdit>("ModEdt")->Enabled());
  d.Find<TUpDownEdit>("DistEdt")->SetText("1");
  EXPECT_EQ(d.Numbering.Distance, CmHundredthsToTwips(100));
  d.Find<TUpDownEdit>("DistEdt")->SetText("auto");
  // The word is accepted in lower case as well and goes back to 0, the stored form of an automatic
  // distance.
  EXPECT_EQ(d.Numbering.Distance, 0);
  // A start number out of range keeps the dialog open.
  d.Find<TValEdit>("StartEdt")->SetText("0");
  TMessageBoxScript::Instance().Push(idOK);
  EXPECT_FALSE(Ok(d));
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().back().Text, "The number must be between 1 and 32767.");
}

TEST(PageSettingsDialog, LineNumbersButtonEditsTheRecordsNumbering) {
  TPageParams params = LetterPage();
  params.LineNumberStep = 0;
  TModalDriver driver;
  // The three steps follow the nesting of the dialogs: the first opens the inner dialog from the
  // outer one, the second runs inside the inner one and closes it, and the third confirms the
  // outer one.
  driver.Then([&] {
    TPageFormatForm* d = FindOpenForm<TPageFormatForm>();
    ASSERT_NE(d, nullptr);
    d->Find<TButton>("LineNumBtn")->Click();
  });
  driver.Then([&] {
    TLineNumForm* l = FindOpenForm<TLineNumForm>();
    ASSERT_NE(l, nullptr);
    // The box is toggled before the step is typed, because switching on stores 1 and would replace
    // a 5 entered earlier.
    l->Find<TCheckBox>("EnableChkBx")->Toggle();
    l->Find<TUpDownEdit>("ModEdt")->SetText("5");
    SimulateClick(l->DlgButtons()->Button(dbkOK), 3, 3);
  });
  driver.Then([&] { SimulateClick(FindOpenForm<TPageFormatForm>()->DlgButtons()->Button(dbkOK), 3, 3); });
  uint8_t scope = 0;
  ASSERT_TRUE(ExecutePageSettingsDialog(nullptr, params, scope, pscDefaults));
  // The inner dialog's value reaches the caller's record only after both dialogs have been
  // confirmed.
  EXPECT_EQ(params.LineNumberStep, 5);
}

TEST(PageSettingsDialog, ThePreviewStandsOnTheDialogsFaceColour) {
  TPageFormatForm d(nullptr, nullptr, LetterPage(), pscSelection);
  TBitmap& preview = d.Preview()->Picture();
  ASSERT_GT(preview.Width(), 10);
  ASSERT_GT(preview.Height(), 10);
  const TColor face = GetSysColor(TSysColor::BtnFace);
  // If the face colour were black, a picture that was never painted could pass the corner checks.
  ASSERT_NE(face, 0x000000);
  // The last valid column and row, since pixel positions count from 0.
  const int32_t r = preview.Width() - 1, b = preview.Height() - 1;
  for (const TPoint p : {TPoint{0, 0}, TPoint{r, 0}, TPoint{0, b}, TPoint{r, b}})
    EXPECT_EQ(preview.Pixel(p.X, p.Y), face) << p.X << "," << p.Y;
}

}  // namespace pagesettingsdialogtest
