/*
 * Runs two modal forms that each edit their own copy of a record and hand it back only on OK. A
 * control's event goes to ControlChange, which writes the value into the record and calls
 * FillControls to show the whole record again; FUpdating keeps the events raised by that refill
 * from coming back in. The page form opens the line numbers form on 16 bytes taken out of its
 * record. On OK it checks the edits, then the text area, then the printer, and stays open at the
 * first failure. Copied settings and the printer margins source are globals that outlive a dialog.
 */
#include "ui/dialogs/page/PageSettingsDialog.h"

#include <cstring>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FormReader.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "ui/dialogs/common/FormatDialogSupport.h"
#include "ui/dialogs/page/PageSample.h"

namespace {

constexpr uint32_t kHelpContext = 4000, kLineNumbersHelpContext = 207100;
constexpr int32_t kMaxMeasure = 31680, kMinPageSide = 1440;
// The least room the margins must leave for the text, across and down:
// half an inch, a few words a line and a few lines a page.
constexpr int32_t kMinTextExtent = 720;
constexpr uint8_t kMarginsOptionalMessage = 18;
// The edits in field order: top, bottom, left, right, header, footer,
// width, height.
const char* const kEditNames[8] = {"TMEdt", "BMEdt", "LMEdt", "RMEdt", "HMEdt", "FMEdt", "WEdt", "HEdt"};
// Entry i belongs to the edit kEditNames[i], so one loop fills or reads them all. The checks on OK
// also count on this order when they pick the edit to focus.
int32_t TPageParams::*const kEditFields[8] = {
    &TPageParams::TopMargin,      &TPageParams::BottomMargin,   &TPageParams::LeftMargin, &TPageParams::RightMargin,
    &TPageParams::HeaderDistance, &TPageParams::FooterDistance, &TPageParams::PageWidth,  &TPageParams::PageHeight};
const char* const kBoxNames[4] = {"MirrorBx", "OEBx", "FPBx", "SEBx"};
uint8_t TPageParams::*const kBoxFields[4] = {&TPageParams::MirrorMargins, &TPageParams::OddEvenHeaders,
                                             &TPageParams::TitlePage, &TPageParams::NoEndnotes};

// Copied with "Copy" for the program's run; a width of 0 means nothing.
TPageParams gCopied{};
TPrinterMarginsSource gPrinterMargins;

KST_SEAM("PrinterMarginsSource", [] { return !gPrinterMargins; });

// The check box helpers work with UndefinedProp and the record's byte fields with
// UndefinedByteProp. These two convert between them, so that a mixed flag survives the trip
// through a box.
int32_t ByteValue(uint8_t b) { return b == UndefinedByteProp ? UndefinedProp : b; }
uint8_t ToByte(int32_t v) { return v == UndefinedProp ? UndefinedByteProp : static_cast<uint8_t>(v); }

// True as soon as one section has a container in any header or footer slot. Without a document it
// is false, and MarginsPrintable then leaves the header and footer distances out of its check.
bool DocHasHeaderOrFooter(TDoc* doc) {
  if (!doc) return false;
  for (int32_t i = 0; i < DocSections(*doc).SectionCount(); ++i)
    if (const TSection* s = DocSections(*doc).GetSection(i))
      for (TField* container : s->HeadersFooters)
        if (container) return true;
  return false;
}

// A page outline in grey with a centred "A", portrait or landscape.
void DrawOrientationIcon(TImage* image, bool landscape) {
  const int32_t w = ScaleByUiFont(landscape ? 32 : 26), h = ScaleByUiFont(landscape ? 26 : 32);
  TBitmap& bmp = image->Picture();
  bmp.SetSize(w, h);
  bmp.Fill(0xFFFFFF);
  TCanvas& c = bmp.Canvas();
  c.Brush.Color = 0x808080;
  c.FrameRect(TRect{0, 0, w, h});
  c.Font.Name = "Times New Roman";
  c.Font.Height = -ScaleByUiFont(21);
  c.Font.Color = 0x000000;
  c.Brush.Style = TBrushStyle::bsClear;
  const TSize s = c.TextExtentW(u"A");
  c.TextOutW((w - s.cx) / 2, (h - s.cy) / 2, u"A");
  c.Brush.Style = TBrushStyle::bsSolid;
  image->Invalidate();
}

void SetMeasureEdit(TUpDownEdit* edit, int32_t minTwips) {
  edit->UseMeasurementUnitTail();
  edit->Min = ToCurrentUnit(minTwips);
  edit->Max = ToCurrentUnit(kMaxMeasure);
}

}  // namespace

// Copies the bytes from LineNumberStep on straight into the struct, so both must keep the same
// order and sizes of fields. memcpy does this without reading the record through a pointer of
// another type.
TLineNumbering GetLineNumbering(const TPageParams& p) {
  TLineNumbering n;
  std::memcpy(&n, reinterpret_cast<const uint8_t*>(&p) + offsetof(TPageParams, LineNumberStep), sizeof n);
  return n;
}

void SetLineNumbering(TPageParams& p, const TLineNumbering& n) {
  std::memcpy(reinterpret_cast<uint8_t*>(&p) + offsetof(TPageParams, LineNumberStep), &n, sizeof n);
}
// With the 16 bytes of TLineNumbering this pins the numbering to bytes 96 to 111 of the record. A
// field added before it stops the build here instead of shifting what the two copies read and
// write.
static_assert(offsetof(TPageParams, LineNumberStep) == 96);

void SetPrinterMarginsSource(TPrinterMarginsSource source) { gPrinterMargins = std::move(source); }

// ---------------------------------------------------------------- TPageFormatForm

TPageFormatForm::TPageFormatForm(TComponent* owner, TDoc* doc, const TPageParams& params, uint8_t caller)
    : TStdDlgForm(owner, DialogFormChain("TPageFormatForm")), Params(params), FDoc(doc) {
  SetHelpContext(kHelpContext);
  auto change = [this](TControl* c) { ControlChange(c); };
  for (int i = 0; i < 8; ++i) {
    FEdits[i] = FormPart<TUpDownEdit>(this, kEditNames[i]);
    SetMeasureEdit(FEdits[i], i >= 6 ? kMinPageSide : 0);
    FEdits[i]->OnChange = change;
  }
  for (int i = 0; i < 4; ++i) {
    FBoxes[i] = FormPart<TCheckBox>(this, kBoxNames[i]);
    // The grey state is offered only where the incoming flag is mixed, so a flag with a definite
    // value can't be turned back into mixed.
    FBoxes[i]->SetAllowGrayed(Params.*kBoxFields[i] == UndefinedByteProp);
    FBoxes[i]->OnClick = change;
  }
  FLeftLbl = FormPart<TLabel>(this, "LMLbl");
  FRightLbl = FormPart<TLabel>(this, "RMLbl");
  FPaper = FormPart<TComboBox>(this, "PaperCmbBx");
  FPortrait = FormPart<TRadioButton>(this, "PortBtn");
  FLandscape = FormPart<TRadioButton>(this, "LandBtn");
  FOrientImg = FormPart<TImage>(this, "OrientImg");
  FPreview = FormPart<TImage>(this, "PreviewImg");
  FApplyTo = FormPart<TComboBox>(this, "ApplyToCmbBx");
  FLineNumbers = FormPart<TButton>(this, "LineNumBtn");
  FDefault = FormPart<TButton>(this, "DefaultBtn");
  FCopy = FormPart<TButton>(this, "CopyBtn");
  FPaste = FormPart<TButton>(this, "PasteBtn");
  FPaper->Clear();
  // Item i is row i of the paper table. ControlChange uses the item index as a table row, so the
  // list must not be sorted.
  for (int row = 0; row < PaperSizeCount; ++row) FPaper->AddItem(GetPaperSizeName(row, false));
  FPaper->OnChange = change;
  FPortrait->OnClick = change;
  FLandscape->OnClick = change;
  FLineNumbers->OnClick = change;
  FDefault->OnClick = change;
  FCopy->OnClick = change;
  FPaste->OnClick = change;
  FDefault->SetVisible(caller == pscSelection);

  // The scopes.
  FApplyTo->Clear();
  // Fills the list with a single fixed scope. The scope number travels in the item's object
  // pointer, from which Scope reads it back.
  auto only = [this](uint8_t scope, uint16_t text) {
    FApplyTo->AddItem(Txt(text), reinterpret_cast<void*>(static_cast<intptr_t>(scope)));
    FApplyTo->SetItemIndex(0);
    FApplyTo->SetEnabled(false);
  };
  if (caller == pscOneSection) {
    only(scThisSection, txtScopeThisSection);
  } else if (caller == pscDefaults || !doc) {
    only(scWholeDocument, txtScopeWholeDocument);
  } else {
    TStringList scopes;
    const uint8_t chosen = DocSections(*doc).FillApplyToList(scopes, 25);
    for (int i = 0; i < scopes.Count(); ++i) FApplyTo->AddItem(scopes[i], scopes.Objects(i));
    for (int i = 0; i < FApplyTo->Count(); ++i)
      if (reinterpret_cast<intptr_t>(FApplyTo->Items().Objects(i)) == chosen) FApplyTo->SetItemIndex(i);
  }
  FillControls();
}

TPageFormatForm::~TPageFormatForm() = default;

uint8_t TPageFormatForm::Scope() const {
  const int i = FApplyTo->ItemIndex();
  return i < 0 ? scWholeDocument : static_cast<uint8_t>(reinterpret_cast<intptr_t>(FApplyTo->Items().Objects(i)));
}

// Shows Params in the controls. An edit given as cause is passed over, so the text being typed
// isn't reformatted under the cursor.
void TPageFormatForm::FillControls(const TControl* cause) {
  FUpdating = true;
  for (int i = 0; i < 8; ++i) {
    if (FEdits[i] == cause) continue;
    const int32_t v = Params.*kEditFields[i];
    if (v == UndefinedProp)
      FEdits[i]->SetBlank(true);
    else
      FEdits[i]->SetValueInTwips(v);
  }
  const bool mirror = Params.MirrorMargins == 1;
  FLeftLbl->SetCaption(Txt(mirror ? txtFmtDlgInsideMargin : txtFmtDlgLeftMargin));
  FRightLbl->SetCaption(Txt(mirror ? txtFmtDlgOutsideMargin : txtFmtDlgRightMargin));
  // Paper: a size outside the table shows the 37th item "custom".
  const bool sized = Params.PageWidth != UndefinedProp && Params.PageHeight != UndefinedProp;
  const int row = sized ? FindPaperSize(Params.PageWidth, Params.PageHeight) : -1;
  // The custom item exists only while it is needed. The item count tells whether it is there, so
  // repeated fills add it once and any other row removes it.
  if (row == CustomPaperSizeRow) {
    if (FPaper->Count() == PaperSizeCount) FPaper->AddItem(Txt(txtPaperCustom));
  } else if (FPaper->Count() > PaperSizeCount) {
    FPaper->Items().Delete(PaperSizeCount);
    FPaper->ItemsChanged();
  }
  // A paper just picked from the list stays selected as picked, even if the search by size would
  // give another row; only a custom size overrides it.
  if (cause != FPaper || row == CustomPaperSizeRow) FPaper->SetItemIndex(row);
  FPortrait->SetChecked(Params.Orientation == 0);
  FLandscape->SetChecked(Params.Orientation == 1);
  DrawOrientationIcon(FOrientImg, Params.Orientation == 1);
  for (int i = 0; i < 4; ++i) SetCheckBoxValue(*FBoxes[i], ByteValue(Params.*kBoxFields[i]));
  FPaste->SetEnabled(gCopied.PageWidth != 0);
  // Preview.
  const int32_t w = FPreview->Width() > 0 ? FPreview->Width() : 150,
                h = FPreview->Height() > 0 ? FPreview->Height() : 170;
  TBitmap& bmp = FPreview->Picture();
  bmp.SetSize(w, h);
  bmp.Canvas().Brush.Color = Color();
  PaintPageSample(bmp.Canvas(), TRect{0, 0, w, h}, Params, psfFrame, pslWhole, nullptr, nullptr);
  FPreview->Invalidate();
  FUpdating = false;
}

// Takes the sender's value into Params and then refills, since one change can affect other
// controls: a new paper changes both page sides, and a new side may change the paper row.
void TPageFormatForm::ControlChange(TControl* sender) {
  if (FUpdating) return;
  for (int i = 0; i < 8; ++i) {
    if (sender != FEdits[i]) continue;
    // Text that isn't valid leaves the last good value in Params, and the preview goes on showing
    // that; the text itself is checked on OK.
    if (FEdits[i]->IsValid()) Params.*kEditFields[i] = FEdits[i]->GetValueInTwips();
  }
  for (int i = 0; i < 4; ++i)
    if (sender == FBoxes[i]) Params.*kBoxFields[i] = ToByte(CheckBoxValue(*FBoxes[i]));
  if (sender == FPaper) {
    const int row = FPaper->ItemIndex();
    if (row >= 0 && row < PaperSizeCount) {
      const TPaperSize& size = PaperSizeRow(row);
      if (Params.Orientation == UndefinedByteProp) Params.Orientation = size.Height < size.Width ? 1 : 0;
      // The table row is turned for a landscape page: a row of 12240 by 15840 gives a page 15840
      // wide and 12240 high.
      const bool landscape = Params.Orientation == 1;
      Params.PageWidth = landscape ? size.Height : size.Width;
      Params.PageHeight = landscape ? size.Width : size.Height;
    }
  } else if (sender == FPortrait || sender == FLandscape) {
    const uint8_t chosen = sender == FLandscape ? 1 : 0;
    // The sides are exchanged only if the page's shape agrees with its old orientation: a portrait
    // page of 12240 by 15840 becomes 15840 by 12240. A wide page marked portrait already has the
    // landscape shape, so only the mark changes. The margins stay as they are.
    if (chosen != Params.Orientation) {
      const bool portraitShaped = Params.PageWidth <= Params.PageHeight;
      if ((portraitShaped && Params.Orientation == 0) || (!portraitShaped && Params.Orientation == 1))
        std::swap(Params.PageWidth, Params.PageHeight);
      Params.Orientation = chosen;
    }
  } else if (sender == FLineNumbers) {
    TLineNumbering n = GetLineNumbering(Params);
    if (ExecuteLineNumbersDialog(n)) SetLineNumbering(Params, n);
  } else if (sender == FDefault) {
    if (!ValidateChildEdits()) return;
    // The callback holds its own copy of the record, so it doesn't depend on this form. The return
    // below skips the refill, as Params hasn't changed.
    const TPageParams record = Params;
    ChangeDefaultTemplate(Txt(txtFmtDlgDefaultPage), [record](TDoc& doc) {
      (void)DocFormats(doc).ApplySectionFormat(scWholeDocument, nullptr, &record, 0);
    });
    return;
  } else if (sender == FCopy) {
    if (!ValidateChildEdits()) return;
    gCopied = Params;
  } else if (sender == FPaste) {
    if (gCopied.PageWidth == 0) return;
    // Replaces the whole record, line numbering included. The grey states are then set anew, since
    // other flags may be mixed now.
    Params = gCopied;
    for (int i = 0; i < 4; ++i) FBoxes[i]->SetAllowGrayed(Params.*kBoxFields[i] == UndefinedByteProp);
  }
  // After a paste every edit must be rewritten, so no cause is passed.
  const bool keepCause = sender != FPaste && sender != FLineNumbers && sender != FCopy;
  FillControls(keepCause ? sender : nullptr);
}

bool TPageFormatForm::TextAreaFits() {
  // Mixed values can't be checked and pass. The subtraction is done in 64 bits so that it can't
  // overflow. On a page 12240 wide, margins of 5760 each leave exactly 720 and pass, while 5761
  // each leave 718 and are refused.
  auto tooNarrow = [](int32_t size, int32_t low, int32_t high) {
    return size != UndefinedProp && low != UndefinedProp && high != UndefinedProp &&
           static_cast<int64_t>(size) - low - high < kMinTextExtent;
  };
  TUpDownEdit* culprit = nullptr;
  if (tooNarrow(Params.PageWidth, Params.LeftMargin, Params.RightMargin))
    culprit = FEdits[2];
  else if (tooNarrow(Params.PageHeight, Params.TopMargin, Params.BottomMargin))
    culprit = FEdits[0];
  if (!culprit) return true;
  SetActiveControl(culprit);
  WarningMsg(Format(Txt(txtFmtDlgMarginsTooWide), {FormatMeasurement(kMinTextExtent)}));
  return false;
}

// True lets the dialog close. That is the result when no source is set, when the source returns
// false, when the margins fit, or when the user answers No; Yes and any other answer keep the
// dialog open.
bool TPageFormatForm::MarginsPrintable() {
  TPrinterMargins min{};
  if (!gPrinterMargins || !gPrinterMargins(Params.PageWidth, Params.PageHeight, Params.Orientation, min)) return true;
  auto below = [](int32_t v, int32_t limit) { return v != UndefinedProp && v < limit; };
  const bool headers = DocHasHeaderOrFooter(FDoc);
  const bool outside = below(Params.LeftMargin, min.Left) || below(Params.TopMargin, min.Top) ||
                       below(Params.RightMargin, min.Right) || below(Params.BottomMargin, min.Bottom) ||
                       (headers && (below(Params.HeaderDistance, min.Top) || below(Params.FooterDistance, min.Bottom)));
  if (!outside) return true;
  // The margins are brought before the user first: the first one outside
  // the printable area takes the focus.
  const int32_t TPageParams::*const sides[6] = {&TPageParams::TopMargin,      &TPageParams::BottomMargin,
                                                &TPageParams::LeftMargin,     &TPageParams::RightMargin,
                                                &TPageParams::HeaderDistance, &TPageParams::FooterDistance};
  // Same order as FEdits, so the index found also names the edit to focus. The header distance
  // shares the top margin's limit and the footer distance the bottom's.
  const int32_t limits[6] = {min.Top, min.Bottom, min.Left, min.Right, min.Top, min.Bottom};
  for (int i = 0; i < 6; ++i)
    if ((i < 4 || headers) && below(Params.*sides[i], limits[i])) {
      SetActiveControl(FEdits[i]);
      break;
    }
  const uint16_t answer = ShowOptionalMessage(Txt(txtOptMarginsOutsidePrintable), mkConfirm, kMarginsOptionalMessage);
  if (answer == idNo) return true;
  if (answer == idYes) {
    // Mixed margins and those already large enough stay: with a limit of 360, 200 becomes 360 and
    // 720 is kept.
    auto raise = [&](int32_t& v, int32_t limit) {
      if (below(v, limit)) v = limit;
    };
    raise(Params.LeftMargin, min.Left);
    raise(Params.TopMargin, min.Top);
    raise(Params.RightMargin, min.Right);
    raise(Params.BottomMargin, min.Bottom);
    if (headers) {
      raise(Params.HeaderDistance, min.Top);
      raise(Params.FooterDistance, min.Bottom);
    }
    // Shows the raised values. The dialog stays open with them, and the next OK runs all the
    // checks again.
    FillControls();
  }
  return false;
}

// The base handler runs first, as the modal result is read after it; mrNone then takes an OK back.
// The checks stop at the first failure, so the later two work on values the edits have confirmed.
void TPageFormatForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  if (!ValidateChildEdits() || !TextAreaFits() || !MarginsPrintable()) SetModalResult(mrNone);
}

// ---------------------------------------------------------------- TLineNumForm

TLineNumForm::TLineNumForm(TComponent* owner, const TLineNumbering& numbering)
    : TStdDlgForm(owner, DialogFormChain("TLineNumForm")), Numbering(numbering) {
  SetHelpContext(kLineNumbersHelpContext);
  FEnable = FormPart<TCheckBox>(this, "EnableChkBx");
  FStart = FormPart<TValEdit>(this, "StartEdt");
  FDist = FormPart<TUpDownEdit>(this, "DistEdt");
  FMod = FormPart<TUpDownEdit>(this, "ModEdt");
  const char* radios[3] = {"PageBtn", "SectBtn", "ContBtn"};
  auto change = [this](TControl* c) { ControlChange(c); };
  for (int i = 0; i < 3; ++i) {
    FRestart[i] = FormPart<TRadioButton>(this, radios[i]);
    FRestart[i]->OnClick = change;
  }
  FEnable->SetAllowGrayed(Numbering.Step == UndefinedProp);
  FEnable->OnClick = change;
  FStart->SetSepDigits(0);
  FStart->Min = 1;
  FStart->Max = 32767;
  SetMeasureEdit(FDist, 0);
  // The word for automatic stands for a distance of 0. For other text the function returns false
  // and leaves the value alone.
  FDist->OnParseText = [](const std::string& text, int32_t& value) {
    if (!IsAutoText(text)) return false;
    value = 0;
    return true;
  };
  FMod->Min = 1;
  FMod->Max = 100;
  FMod->Increment = 1;
  FStart->OnChange = change;
  FDist->OnChange = change;
  FMod->OnChange = change;
  FillControls();
}

TLineNumForm::~TLineNumForm() = default;

void TLineNumForm::FillControls(const TControl* cause) {
  FUpdating = true;
  // A mixed step isn't 0, so the fields stay open for editing.
  const bool on = Numbering.Step != 0;
  SetCheckBoxValue(*FEnable, Numbering.Step);
  for (TControl* c : std::initializer_list<TControl*>{FStart, FDist, FMod, FRestart[0], FRestart[1], FRestart[2]})
    c->SetEnabled(on);
  for (const char* label : {"StartLbl", "DistLbl", "ModLbl"})
    if (TControl* l = Find<TControl>(label)) l->SetEnabled(on);
  if (cause != FStart) {
    if (Numbering.Start == UndefinedProp)
      FStart->SetBlank(true);
    else
      FStart->SetValue(Numbering.Start);
  }
  // A distance of 0 is written as the automatic word, which OnParseText turns back into 0.
  if (cause != FDist) {
    if (Numbering.Distance == UndefinedProp)
      FDist->SetBlank(true);
    else if (Numbering.Distance == 0)
      FDist->SetText(Txt(txtAuto));
    else
      FDist->SetValueInTwips(Numbering.Distance);
  }
  // When numbering is off the step is 0, below the edit's minimum, so 1 is shown.
  if (cause != FMod) {
    if (Numbering.Step == UndefinedProp)
      FMod->SetBlank(true);
    else
      FMod->SetValue(std::max(Numbering.Step, 1));
  }
  for (int i = 0; i < 3; ++i) FRestart[i]->SetChecked(Numbering.Restart == i);
  FUpdating = false;
}

void TLineNumForm::ControlChange(TControl* sender) {
  if (FUpdating) return;
  if (sender == FEnable) {
    // The box's value becomes the step itself, so an earlier step such as 5 isn't kept when
    // numbering is switched off.
    const int32_t v = CheckBoxValue(*FEnable);
    Numbering.Step = v;
  } else if (sender == FStart) {
    if (FStart->IsValid()) Numbering.Start = FStart->Value();
  } else if (sender == FDist) {
    if (FDist->IsValid()) Numbering.Distance = FDist->GetValueInTwips();
  } else if (sender == FMod) {
    if (FMod->IsValid()) Numbering.Step = FMod->Value();
  } else {
    for (int i = 0; i < 3; ++i)
      if (sender == FRestart[i]) Numbering.Restart = static_cast<uint8_t>(i);
  }
  FillControls(sender);
}

void TLineNumForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk || Numbering.Step == 0) return;
  // The casts give the list one element type. Blank edits pass, since blank stands for a mixed
  // value.
  for (TValEdit* e : {static_cast<TValEdit*>(FStart), static_cast<TValEdit*>(FDist), static_cast<TValEdit*>(FMod)})
    if (!e->ValidateOrBlank()) {
      SetModalResult(mrNone);
      return;
    }
}

bool ExecutePageSettingsDialog(TDoc* doc, TPageParams& params, uint8_t& scope, uint8_t caller) {
  TPageFormatForm dialog(nullptr, doc, params, caller);
  if (dialog.ShowModal() != mrOk) return false;
  params = dialog.Params;
  scope = dialog.Scope();
  return true;
}

bool ExecuteLineNumbersDialog(TLineNumbering& numbering) {
  TLineNumForm dialog(nullptr, numbering);
  if (dialog.ShowModal() != mrOk) return false;
  numbering = dialog.Numbering;
  return true;
}
