/*
 * Runs two dialogs about page numbers. TPageNumForm edits a placement and repaints a sample page
 * after each change; its format button runs a document window command and edits nothing itself. In
 * TPgnFmtForm the Start member is the state, and Sync() copies it to the radio buttons and the
 * edit box while FUpdating holds off their handlers. The two Execute functions show a form and
 * write to the caller's record only when it closes with OK.
 */
#include "ui/dialogs/page/PageNumbersDialog.h"

#include <algorithm>

#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Sections.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/NumberFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/SystemInfo.h"
#include "ui/dialogs/page/PageSample.h"
#include "ui/docwindow/form/DocWindowCommands.h"

namespace {

constexpr uint32_t kPageNumbersHelp = 21000;
// The sample's page is drawn this much higher than the image's middle.
constexpr int32_t kSampleRaise = 8;
constexpr int32_t kMaxStart = 32766;

std::string NumberIn(int index, int32_t n) {
  switch (index) {
    case 1: return LowerCaseAscii(LetterNumber(n));
    case 2: return LetterNumber(n);
    case 3: return LowerCaseAscii(RomanNumber(n));
    case 4: return RomanNumber(n);
    default: return std::to_string(n);
  }
}

}  // namespace

// Index 3, for example, gives "i, ii, iii, iv, v, vi, vii, ...". An index outside 1 to 4 falls
// back to decimal numbers.
std::string PageNumberFormatSample(int index) {
  std::string s;
  for (int32_t n = 1; n <= 7; ++n) s += NumberIn(index, n) + ", ";
  return s + "...";
}

// ---------------------------------------------------------------- TPageNumForm

TPageNumForm::TPageNumForm(TComponent* owner, TDoc* doc, const TPageNumberPlacement& placement)
    : TStdDlgForm(owner, DialogFormChain("TPageNumForm")), FDoc(doc) {
  SetHelpContext(kPageNumbersHelp);
  FPosition = FormPart<TComboBox>(this, "PosCmbBx");
  FAlignment = FormPart<TComboBox>(this, "AlignCmbBx");
  FFirst = FormPart<TCheckBox>(this, "FirstBx");
  FFormat = FormPart<TButton>(this, "FmtBtn");
  FSample = FormPart<TImage>(this, "SampleImg");
  FPosition->SetItemIndex(std::min<int>(placement.Position, 1));
  FAlignment->SetItemIndex(std::min<int>(placement.Alignment, 4));
  FFirst->SetChecked(placement.FirstPage != 0);
  auto change = [this](TControl* c) { ControlChange(c); };
  FPosition->OnChange = change;
  FAlignment->OnChange = change;
  FFirst->OnClick = change;
  FFormat->OnClick = [this](TControl*) { FmtBtnClick(); };
  ControlChange();
}

TPageNumForm::~TPageNumForm() = default;

TPageNumberPlacement TPageNumForm::Placement() const {
  TPageNumberPlacement p;
  p.Position = static_cast<uint8_t>(std::max(FPosition->ItemIndex(), 0));
  p.Alignment = static_cast<uint8_t>(std::max(FAlignment->ItemIndex(), 0));
  p.FirstPage = FFirst->Checked() ? 1 : 0;
  return p;
}

void TPageNumForm::ControlChange(TControl*) {
  TPageParams page{};
  SetDefaultPageParams(page);
  if (FDoc)
    if (const TSection* s = DocSections(*FDoc).GetSectionOfPar(DocSelection(*FDoc).Caret.Pos.Par)) page = s->PageParams;
  const TPageNumberPlacement p = Placement();
  // Alignments 3 and 4 depend on the side of the spread a page is on, so they are shown on two
  // facing pages. The others get one page even if the section has mirrored margins.
  page.MirrorMargins = p.Alignment == 3 || p.Alignment == 4 ? 1 : 0;
  FSamplePage = page;
  const int32_t w = FSample->Width() > 0 ? FSample->Width() : 128, h = FSample->Height() > 0 ? FSample->Height() : 140;
  TBitmap& bmp = FSample->Picture();
  bmp.SetSize(w, h);
  TCanvas& c = bmp.Canvas();
  c.Brush.Style = TBrushStyle::bsSolid;
  // This colour also becomes the sample's background, as PaintPageSample() reads it from the
  // canvas's brush.
  c.Brush.Color = GetSysColor(TSysColor::BtnFace);
  c.FillRect(TRect{0, 0, w, h});
  const TPageNumberMark mark{p.Position, p.Alignment};
  // The rectangle stops 8 pixels short of the bottom and the page is centred in it, which moves
  // its centre up by 4.
  PaintPageSample(c, TRect{0, 0, w, h - kSampleRaise}, page, psfFrame, pslWhole, &mark, nullptr);
  FSample->Invalidate();
}

void TPageNumForm::FmtBtnClick() {
  // Cleared first, so that finding it set after the command means that this run did something, not
  // an earlier one.
  if (FDoc) DocCore(*FDoc).SetMode(mfOperationDone, false);
  RunDocWindowCommand(PageNumberFormatCommand);
  // The new format stays whatever closes this dialog.
  if (FDoc && DocCore(*FDoc).Mode(mfOperationDone)) DlgButtons()->Button(dbkCancel)->SetCaption(Txt(txtFmtDlgClose));
  ControlChange();
}

// ---------------------------------------------------------------- TPgnFmtForm

TPgnFmtForm::TPgnFmtForm(TComponent* owner, const TPageNumberFormat& format)
    : TStdDlgForm(owner, DialogFormChain("TPgnFmtForm")), Start(format.Start) {
  FFormat = FormPart<TComboBox>(this, "FmtCmbBx");
  FContinue = FormPart<TRadioButton>(this, "ContBtn");
  FStartAt = FormPart<TRadioButton>(this, "StartBtn");
  FEdit = FormPart<TUpDownEdit>(this, "StartEdt");
  FFormat->Clear();
  for (int i = 0; i <= 4; ++i) FFormat->AddItem(PageNumberFormatSample(i));
  // Only the low byte is the format index; a value above 4 selects decimal numbers.
  const int index = format.Format & 0xFF;
  FFormat->SetItemIndex(index <= 4 ? index : 0);
  FEdit->Min = 0;
  FEdit->Max = kMaxStart;
  FEdit->Increment = 1;
  // -1 means continue and has to stay out of the clamp, which would turn it into 0. A start of
  // 40000 becomes 32766.
  if (Start != -1) Start = std::clamp(Start, 0, kMaxStart);
  FContinue->OnClick = [this](TControl* c) { BtnsClick(c); };
  FStartAt->OnClick = [this](TControl* c) { BtnsClick(c); };
  FEdit->OnChange = [this](TControl*) { EdtValChanged(); };
  Sync();
}

TPgnFmtForm::~TPgnFmtForm() = default;

int32_t TPgnFmtForm::Index() const { return std::max(FFormat->ItemIndex(), 0); }

void TPgnFmtForm::Sync() {
  // Without the flag, blanking the box could run EdtValChanged(), which would find the continue
  // button checked and switch to the other one.
  FUpdating = true;
  if (Start == -1) {
    FContinue->SetChecked(true);
    FEdit->SetBlank(true);
  } else {
    FStartAt->SetChecked(true);
    FEdit->SetValue(Start);
  }
  FUpdating = false;
}

void TPgnFmtForm::BtnsClick(TControl* sender) {
  if (FUpdating) return;
  if (sender == FContinue) {
    Start = -1;
    Sync();
  } else if (sender == FStartAt) {
    Start = 1;
    Sync();
    // The 1 put in the box is selected, so that the number typed next
    // takes its place.
    if (FEdit->Visible() && Visible()) {
      FEdit->SetFocus();
      FEdit->SelectAll();
    }
  }
}

void TPgnFmtForm::EdtValChanged() {
  if (FUpdating) return;
  // Typing a number means that a start is wanted, so the other button gets checked. The flag keeps
  // out BtnsClick(), which would put 1 over the number being typed.
  if (FContinue->Focused() || FContinue->Checked()) {
    FUpdating = true;
    FStartAt->SetChecked(true);
    if (FContinue->Focused()) FStartAt->SetFocus();
    FUpdating = false;
  }
  // Text that is empty or not valid leaves Start as it was.
  if (FEdit->IsValid() && !FEdit->Text().empty()) Start = FEdit->Value();
}

void TPgnFmtForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  // Start can lag behind the text in the box, so the box itself is checked before OK is accepted.
  if (Start != -1 && !FEdit->Validate()) SetModalResult(mrNone);
}

bool ExecuteInsertPageNumbersDialog(TDoc* doc, TPageNumberPlacement& placement) {
  TPageNumForm dialog(nullptr, doc, placement);
  if (dialog.ShowModal() != mrOk) return false;
  placement = dialog.Placement();
  return true;
}

bool ExecutePageNumberFormatDialog(TPageNumberFormat& format) {
  TPgnFmtForm dialog(nullptr, format);
  if (dialog.ShowModal() != mrOk) return false;
  const int32_t index = dialog.Index();
  if (index != (format.Format & 0xFF) || dialog.Start != format.Start) {
    format.Start = dialog.Start;
    // Bits above the low byte are kept: 0x0302 with index 4 becomes 0x0304.
    format.Format = (format.Format & ~0xFF) | index;
  }
  return true;
}
