/*
 * Asks the user about two-sided printing with a wizard and a prompt, both illustrated from picture
 * resources. The wizard edits its own copy of the code: a click goes through Choose, which changes
 * the copy and calls Refresh to show it, while Next and Back move between tabs. Next takes the
 * duplex or the manual branch by the answer on the first tab. The prompt changes nothing and
 * merely words its two steps by the code. Missing pictures don't stop either form.
 */
#include "services/printing/TwoSidedForms.h"

#include <algorithm>

#include "document/layout/pictures/BitmapHelpers.h"
#include "document/layout/pictures/PNG.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Resources.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"

namespace {

// The choices in the order of TTwoSidePrnOptForm::Choice, their prefixes
// in the form and the tab each is on.
constexpr const char* kChoiceRadios[8] = {
    "NonDuplexRadBtn",        "DuplexRadBtn",         "PrintsToTopRadBtn", "PrintsToBtmRadBtn",
    "OutputTopPrintedRadBtn", "OutputTopBlankRadBtn", "BookRadBtn",        "TabletRadBtn"};
// An index means the same choice in these tables, in FRadio, in the switch of Choose and in the
// checks of Refresh, so all must keep one order.
constexpr const char* kChoicePrefixes[8] = {"NonDuplex",        "Duplex",         "PrintsToTop", "PrintsToBtm",
                                            "OutputTopPrinted", "OutputTopBlank", "Book",        "Tablet"};
// The pictures: illustration bits, or 0 for a binding picture.
constexpr uint8_t kChoiceBits[8] = {1, 3, 1, 2, 96, 64, 0, 0};

// An unchanged size returns the source as it is; otherwise neither side drops below one pixel.
TBitmap ScaledByUiFont(const TBitmap& source) {
  const int32_t w = ScaleByUiFont(source.Width()), h = ScaleByUiFont(source.Height());
  if (w == source.Width() && h == source.Height()) return source;
  TBitmap out(std::max(1, w), std::max(1, h));
  out.Canvas().StretchDraw(TRect{0, 0, out.Width(), out.Height()}, source);
  return out;
}

// The binding name is read only when bits is 0, so callers with bits may pass nullptr. When the
// picture can't be had, the image keeps what it shows.
void ShowPicture(TImage* image, uint8_t bits, const char* binding) {
  TBitmap picture;
  if (bits != 0) {
    if (!ComposeTwoSidedPicture(picture, bits)) return;
  } else {
    TBitmap raw;
    if (!LoadTwoSidedPicture(binding, raw)) return;
    picture = ScaledByUiFont(raw);
  }
  image->SetPicture(picture);
}

}  // namespace

// ---------------------------------------------------------------- pictures

bool LoadTwoSidedPicture(const std::string& name, TBitmap& picture) {
  if (!FindResource("PNG", name)) return false;
  try {
    auto png = CreatePngImage();
    LoadPngResource(name, *png);
    if (png->Empty()) return false;
    picture = TBitmap(png->Width(), png->Height());
    for (int32_t y = 0; y < png->Height(); ++y)
      std::copy(png->ScanLine(y), png->ScanLine(y) + png->Width(), picture.ScanLine(y));
    return true;
  } catch (...) {
    // A damaged picture leaves its place empty.
    return false;
  }
}

bool ComposeTwoSidedPicture(TBitmap& target, uint8_t bits, const TTwoSidedPictureSource& source) {
  TBitmap picture;
  // 0x60 is bits 5 and 6. A value of 96 therefore draws DPLX6 and DPLX7 on DPLXMAIN2, while 3
  // draws DPLX1 and DPLX2 on DPLXMAIN1.
  if (!source((bits & 0x60) != 0 ? "DPLXMAIN2" : "DPLXMAIN1", picture) || picture.Empty()) return false;
  for (int i = 0; i <= 6; ++i) {
    if ((bits & (1 << i)) == 0) continue;
    TBitmap overlay;
    // A missing overlay is skipped and the others are still drawn; only the background is
    // required.
    if (!source("DPLX" + std::to_string(i + 1), overlay) || overlay.Empty()) continue;
    // A background 200 wide and an overlay 60 wide give x0 = 140. An overlay larger than the
    // background gives a negative start, which the bounds checks below clip.
    const int32_t x0 = i < 5 ? picture.Width() - overlay.Width() : 1;
    const int32_t y0 = i < 5 ? picture.Height() - overlay.Height() : 1;
    // The transparent colour is read from each overlay itself, so its bottom-right pixel must be
    // background.
    const uint32_t key = overlay.ScanLine(overlay.Height() - 1)[overlay.Width() - 1];
    for (int32_t y = 0; y < overlay.Height(); ++y) {
      const int32_t ty = y0 + y;
      if (ty < 0 || ty >= picture.Height()) continue;
      const uint32_t* line = overlay.ScanLine(y);
      uint32_t* out = picture.ScanLine(ty);
      for (int32_t x = 0; x < overlay.Width(); ++x) {
        const int32_t tx = x0 + x;
        if (tx >= 0 && tx < picture.Width() && line[x] != key) out[tx] = line[x];
      }
    }
  }
  // Scaling comes last, so the colour key is compared with the overlay's original pixels. The
  // target is written only here and stays as it was on failure.
  target = ScaledByUiFont(picture);
  return true;
}

// ---------------------------------------------------------------- wizard

TTwoSidePrnOptForm::TTwoSidePrnOptForm(TComponent* owner, const TTwoSidedCode& code, const std::string& printer)
    : TFormEx(owner, DialogFormChain("TTwoSidePrnOptForm")), FCode(code) {
  SetCaption(::Format(Txt(txtTwoSidedOptCaption), {printer}));
  FMainLbl = FormPart<TLabel>(this, "MainLbl");
  static constexpr const char* kTabs[4] = {"MainTabSheet", "NonDuplexTabSheet1", "NonDuplexTabSheet2",
                                           "DuplexTabSheet"};
  // The order of the names must follow TTab, because Refresh shows the panel whose index equals
  // FTab.
  for (int t = 0; t < 4; ++t) FTabs[t] = FormPart<TPanel>(this, kTabs[t]);
  for (int i = 0; i < 8; ++i) {
    FRadio[i] = FormPart<TRadioButton>(this, kChoiceRadios[i]);
    FRadio[i]->OnClick = [this, i](TControl*) { Choose(i); };
    const std::string prefix = kChoicePrefixes[i];
    // The label and picture beside a radio button are optional and act as a click on it.
    if (TLabel* label = Find<TLabel>(prefix + "Lbl")) label->OnClick = [this, i](TControl*) { Choose(i); };
    if (TImage* image = Find<TImage>(prefix + "Img")) {
      image->OnClick = [this, i](TControl*) { Choose(i); };
      ShowPicture(image, kChoiceBits[i], i == 6 ? "BINDING1" : "BINDING2");
    }
  }
  FBack = FormPart<TButton>(this, "BackBtn");
  FNext = FormPart<TButton>(this, "NextBtn");
  FCancel = FormPart<TButton>(this, "CancelBtn");
  FHelp = FormPart<TButton>(this, "HelpBtn");
  FCancel->ModalResult = mrCancel;
  // The button must not close the form by itself, as it also leads from tab to tab; Next sets the
  // result on the last one.
  FNext->ModalResult = mrNone;
  FBack->OnClick = [this](TControl*) { Back(); };
  FNext->OnClick = [this](TControl*) { Next(); };
  FHelp->OnClick = [](TControl*) { InfoMsg(Txt(txtTwoSidedHelp)); };
  // Needs the tabs, radio buttons and navigation buttons found above, so it comes last.
  Refresh();
}

TTwoSidePrnOptForm::~TTwoSidePrnOptForm() = default;

void TTwoSidePrnOptForm::Choose(int index) {
  // Refresh sets this flag while it checks the radio buttons, so a click event raised by that
  // neither changes the code nor starts another Refresh.
  if (FFilling) return;
  switch (index) {
    case 0: FCode.Duplex = 0; break;
    case 1: FCode.Duplex = 1; break;
    // Each answer changes only its own bit or field, so the others survive going back and forth.
    // Starting from Feed 0, choice 2 gives 1, choice 4 then gives 3, and choice 3 after that
    // leaves 2.
    case 2: FCode.Feed |= kFeedPrintsOnFront; break;
    case 3: FCode.Feed &= static_cast<uint8_t>(~kFeedPrintsOnFront); break;
    case 4: FCode.Feed |= kFeedOutputFaceUp; break;
    case 5: FCode.Feed &= static_cast<uint8_t>(~kFeedOutputFaceUp); break;
    case 6: FCode.Binding = 0; break;
    case 7: FCode.Binding = 1; break;
    default: break;
  }
  Refresh();
}

void TTwoSidePrnOptForm::Next() {
  switch (FTab) {
    case tbMain: FTab = FCode.Duplex == 1 ? tbDuplex : tbNonDuplex1; break;
    case tbNonDuplex1: FTab = tbNonDuplex2; break;
    case tbNonDuplex2:
    // Both branches end here. The form closes with OK, so there is no tab left to refresh.
    case tbDuplex: SetModalResult(mrOk); return;
  }
  Refresh();
}

void TTwoSidePrnOptForm::Back() {
  // The second manual tab returns to the first; the first manual tab and the duplex tab return to
  // the main one.
  FTab = FTab == tbNonDuplex2 ? tbNonDuplex1 : tbMain;
  Refresh();
}

void TTwoSidePrnOptForm::Refresh() {
  FFilling = true;
  for (int t = 0; t < 4; ++t) FTabs[t]->SetVisible(t == FTab);
  FMainLbl->SetCaption(Txt(FTab == tbDuplex ? txtTwoSidedDuplexInfo : txtTwoSidedPrinterInfo));
  // Each pair of entries reads one field or bit, in the order of the radio buttons. Both feed
  // questions thus always show an answer, even for a new printer whose code is 000.
  const bool checks[8] = {FCode.Duplex == 0,
                          FCode.Duplex == 1,
                          (FCode.Feed & kFeedPrintsOnFront) != 0,
                          (FCode.Feed & kFeedPrintsOnFront) == 0,
                          (FCode.Feed & kFeedOutputFaceUp) != 0,
                          (FCode.Feed & kFeedOutputFaceUp) == 0,
                          FCode.Binding == 0,
                          FCode.Binding == 1};
  for (int i = 0; i < 8; ++i) FRadio[i]->SetChecked(checks[i]);
  FBack->SetEnabled(FTab != tbMain);
  // The caption turns to OK on the two tabs where Next closes the form.
  FNext->SetCaption(FTab == tbMain || FTab == tbNonDuplex1 ? Txt(txtWizardNext) : Txt(txtBtnOK));
  FFilling = false;
}

bool ShowTwoSidedOptionsWizard(TTwoSidedCode& code, const std::string& printer) {
  TTwoSidePrnOptForm form(nullptr, code, printer);
  const bool ok = form.ShowModal() == mrOk;
  // The form worked on a copy, so after a cancel the caller's code is unchanged.
  if (ok) code = form.Code();
  return ok;
}

// ---------------------------------------------------------------- prompt

TTwoSidePrintForm::TTwoSidePrintForm(TComponent* owner, const std::string& printer, int32_t sheets, int pass,
                                     const TTwoSidedCode& code)
    : TStdDlgForm(owner, DialogFormChain("TTwoSidePrintForm")) {
  SetCaption(::Format(Txt(txtTwoSidedPromptCaption), {printer}));
  FTabA = FormPart<TPanel>(this, "TabA");
  FTabB = FormPart<TPanel>(this, "TabB");
  FStep1 = FormPart<TLabel>(this, "Step1Lbl");
  FStep2 = FormPart<TLabel>(this, "Step2Lbl");
  FStep1->SetCaption(::Format(Txt(txtTwoSidedLoadSheets), {sheets}));
  // A printer that prints on the front of the sheets in its tray gets the instruction with the
  // facing-up text, any other the facing-down one.
  const bool front = (code.Feed & kFeedPrintsOnFront) != 0;
  const std::string facing = Txt(front ? txtFacingUp : txtFacingDown);
  FStep2->SetCaption(sheets == 1 ? ::Format(Txt(txtTwoSidedTurnSheet), {facing})
                                 : ::Format(Txt(txtTwoSidedTurnStack), {sheets, facing}));
  if (TImage* image = Find<TImage>("Step1Img")) ShowPicture(image, 16, nullptr);
  // 20 is bits 2 and 4, drawing DPLX3 and DPLX5; 24 is bits 3 and 4, drawing DPLX4 and DPLX5.
  if (TImage* image = Find<TImage>("Step2Img")) ShowPicture(image, front ? 20 : 24, nullptr);
  if (TButton* tip = Find<TButton>("TipBtn")) tip->OnClick = [](TControl*) { InfoMsg(Txt(txtTwoSidedTip)); };
  // Both steps are filled in whatever the pass, which only decides the panel shown; any pass other
  // than 0 shows the turning step.
  FTabA->SetVisible(pass == 0);
  FTabB->SetVisible(pass != 0);
  // Enter answers OK, not the tip.
  if (TWinControl* ok = DlgButtons()->Button(dbkOK)) SetActiveControl(ok);
}

TTwoSidePrintForm::~TTwoSidePrintForm() = default;

bool ShowTwoSidedPrintPrompt(const std::string& printer, int32_t sheets, int pass, const TTwoSidedCode& code) {
  TTwoSidePrintForm form(nullptr, printer, sheets, pass, code);
  // Anything but OK, such as closing the form, counts as a refusal of the pass.
  return form.ShowModal() == mrOk;
}
