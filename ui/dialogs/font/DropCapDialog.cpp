/*
 * Runs two modal dialogs that hand their results to the caller only on OK. The drop cap form edits
 * its own copy of the settings: the pictures choose the position, the two number fields store what
 * is typed, and both routes end in FillControls, which brings pictures and fields in line with the
 * copy. Pictures are rendered into bitmaps that painting merely copies, while the font stays in
 * its combo box until FontName reads it. The scaling form edits one percentage, which starts from
 * the general options and is saved there.
 */
#include "ui/dialogs/font/DropCapDialog.h"

#include <algorithm>

#include "document/model/managers/FontManager.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/forms/FormParts.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TextCompare.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"

namespace {

constexpr uint32_t kDropCapHelp = 219500, kScalingHelp = 17000;
constexpr int32_t kMaxDistance = 31680;
// The index is the position kind stored in Settings.Position, so the order must stay none,
// dropped, in margin. With "Lbl" appended, each name also finds the caption.
const char* const kPictureNames[3] = {"NonePos", "DroppedPos", "MarginPos"};

}  // namespace

TDropCapForm::TDropCapForm(TComponent* owner, const TDropCapSettings& settings, const std::u16string& fontName)
    : TStdDlgForm(owner, DialogFormChain("TDropCapForm")), Settings(settings) {
  SetHelpContext(kDropCapHelp);
  for (int k = 0; k < 3; ++k) {
    FPictures[k] = FormPart<TPaintBox>(this, kPictureNames[k]);
    // A picture takes the focus like a one-item list: Tab reaches it, and
    // entering it chooses its kind.
    FPictures[k]->SetFocusable(true);
    FPictures[k]->SetTabStop(true);
    FPictures[k]->OnEnter = [this, k](TControl*) { ChooseKind(static_cast<uint8_t>(k)); };
    // The focus frame is part of the bitmap, so leaving a picture must render it again.
    FPictures[k]->OnExit = [this, k](TControl*) { DrawPosition(k); };
    FPictures[k]->OnClick = [this, k](TControl*) { ChooseKind(static_cast<uint8_t>(k)); };
    FPictures[k]->OnDblClick = [this, k](TControl* c) {
      ChooseKind(static_cast<uint8_t>(k));
      DlgButtonClick(c);
    };
    FImages[k] = std::make_unique<TBitmap>();
    FPictures[k]->OnPaint = [this, k](TControl*) {
      TPaintBox* box = FPictures[k];
      // The bitmap is rendered on demand when its size differs from the box, which covers the
      // first paint and any resizing.
      if (FImages[k]->Width() != box->Width() || FImages[k]->Height() != box->Height()) RenderPosition(k);
      box->Canvas().Draw(0, 0, *FImages[k]);
    };
    // Captions are optional: a missing one stays null and is skipped here and in PlacePictures.
    FLabels[k] = Find<TLabel>((std::string(kPictureNames[k]) + "Lbl").c_str());
    if (FLabels[k]) {
      FLabels[k]->FocusControl = FPictures[k];
      // A label is drawn by the system and reports no clicks: the release
      // of the button stands for one.
      FLabels[k]->OnMouseUp = [this, k](TControl*, TMouseButton button, TShiftState, int32_t, int32_t) {
        if (button == TMouseButton::mbLeft) FocusPicture(k);
      };
    }
  }
  PlacePictures();
  FLines = FormPart<TUpDownEdit>(this, "LineEdt");
  FDistance = FormPart<TUpDownEdit>(this, "DistEdt");
  FFont = FormPart<TComboBox>(this, "FntBx");
  FLines->Min = 1;
  FLines->Max = dcMaxLines;
  FLines->Increment = 1;
  FDistance->UseMeasurementUnitTail();
  FDistance->Min = 0;
  // The limit is converted because the field counts in the user's current unit, while
  // Settings.Distance is kept in twips.
  FDistance->Max = ToCurrentUnit(kMaxDistance);
  FFont->Clear();
  FFont->AddItem(Txt(txtFmtDlgCurrentFont));
  // Without a font manager the list offers only the current font.
  if (FontManager()) {
    TStringList fonts;
    FontManager()->FillFontList(fonts);
    for (int i = 0; i < fonts.Count(); ++i) FFont->AddItem(fonts[i]);
  }
  if (fontName.empty()) {
    FFont->SetItemIndex(0);
  } else {
    const std::string name = Utf16ToUtf8(fontName);
    int found = -1;
    // The search starts at 1 because entry 0 is the "current font" text and not a font name.
    for (int i = 1; i < FFont->Count(); ++i)
      if (AnsiSameText(FFont->Items()[i], name)) found = i;
    FFont->SetItemIndex(found);
  }
  FLines->OnChange = [this](TControl* c) {
    if (FUpdating) return;
    // Text that is invalid or empty leaves the last good value in Settings, so a half-typed number
    // does no harm.
    if (FLines->IsValid() && !FLines->Text().empty()) Settings.Lines = static_cast<uint8_t>(FLines->Value());
    FillControls(c);
  };
  FDistance->OnChange = [this](TControl* c) {
    if (FUpdating) return;
    if (FDistance->IsValid() && !FDistance->Text().empty())
      Settings.Distance = static_cast<int16_t>(std::min<int32_t>(FDistance->GetValueInTwips(), INT16_MAX));
    FillControls(c);
  };
  FillControls();
  // The dialog opens on the picture of the present kind, so that entering
  // it changes nothing; with kinds that differ, on the lines.
  if (Settings.Position < 3)
    SetActiveControl(FPictures[Settings.Position]);
  else
    SetActiveControl(FLines);
}

TDropCapForm::~TDropCapForm() = default;

// Index 0 (current font) and -1 (nothing selected) both yield the empty name.
std::u16string TDropCapForm::FontName() const {
  const int i = FFont->ItemIndex();
  return i <= 0 ? std::u16string() : Utf8ToUtf16(FFont->Items()[i]);
}

void TDropCapForm::PlacePictures() {
  // Three squares a quarter of the client width wide, with equal gaps at
  // the sides and between; each caption centred below its picture.
  const int32_t width = ClientWidth(), side = width / 4, gap = (width - 3 * side) / 4, top = ScaleByDpi(35);
  TBitmap measure(1, 1);
  for (int k = 0; k < 3; ++k) {
    const int32_t left = gap + k * (side + gap);
    FPictures[k]->SetBounds(left, top, side, side);
    if (!FLabels[k]) continue;
    measure.Canvas().Font = FLabels[k]->Font();
    std::string shown;
    const std::string caption = FLabels[k]->Caption();
    for (size_t i = 0; i < caption.size(); ++i) {
      // Measures the caption as it is displayed: a single '&' marks the access key and takes no
      // room, and "&&" counts as one '&'.
      if (caption[i] == '&' && i + 1 < caption.size()) ++i;
      shown += caption[i];
    }
    // Capping the width at side + gap keeps neighbouring captions from overlapping.
    const int32_t text = std::min(measure.Canvas().TextWidth(shown) + ScaleByDpi(2), side + gap);
    FLabels[k]->SetBounds(left + (side - text) / 2, top + side + ScaleByDpi(3), text, FLabels[k]->Height());
  }
}

void TDropCapForm::FocusPicture(int kind) {
  if (FPictures[kind]->CanFocus()) FPictures[kind]->SetFocus();
  // Called even after SetFocus, because a picture that already has the focus, or can't take it,
  // gets no enter event.
  ChooseKind(static_cast<uint8_t>(kind));
}

void TDropCapForm::ChooseKind(uint8_t kind) {
  Settings.Position = kind;
  FillControls();
}

// Brings all controls in line with Settings. The field named as cause is left alone so that the
// text being typed is not rewritten under the user, and FUpdating makes the change handlers ignore
// the values set here.
void TDropCapForm::FillControls(const TControl* cause) {
  FUpdating = true;
  for (int k = 0; k < 3; ++k) DrawPosition(k);
  if (cause != FLines) {
    // The "unchanged" values stand for settings that differ, and show as a blank field.
    if (Settings.Lines == dcUnchangedByte)
      FLines->SetBlank(true);
    else
      FLines->SetValue(Settings.Lines);
  }
  if (cause != FDistance) {
    if (Settings.Distance == dcUnchangedDistance)
      FDistance->SetBlank(true);
    else
      FDistance->SetValueInTwips(Settings.Distance);
  }
  // A position that differs is not dcNone either, so the fields stay enabled for it.
  const bool on = Settings.Position != dcNone;
  FLines->SetEnabled(on);
  FDistance->SetEnabled(on);
  FFont->SetEnabled(on);
  FUpdating = false;
}

void TDropCapForm::DrawPosition(int kind) {
  RenderPosition(kind);
  FPictures[kind]->Invalidate();
}

// Draws a sample paragraph of five grey bars with the letter "A" placed as the kind demands, then
// the selection and focus frames. It reads Settings.Position and the focus state, so a change of
// either calls for a new rendering.
void TDropCapForm::RenderPosition(int kind) {
  TPaintBox* box = FPictures[kind];
  FImages[kind]->SetSize(std::max(box->Width(), 0), std::max(box->Height(), 0));
  const int32_t size = std::min(box->Width(), box->Height());
  if (size <= 0) return;
  TCanvas& c = FImages[kind]->Canvas();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = 0xFFFFFF;
  c.FillRect(TRect{0, 0, box->Width(), box->Height()});
  // Five bars and four spaces of height u make nine units: a size of 110 gives u = 10 and m = 10,
  // with bars starting at 10, 30, 50, 70 and 90.
  const int32_t u = std::max(size / 11, 1), m = (size - 9 * u) / 2;
  c.Font.Name = "Times New Roman";
  c.Font.Color = 0x000000;
  c.Font.Height = -(kind == dcNone ? size / 6 : size * 11 / 18);
  // The font must be set before this, since the letter's width decides how far the bars beside it
  // move right.
  const int32_t letter = c.TextWidth("A") + u;
  c.Brush.Color = 0xE0E0E0;
  for (int i = 0; i < 5; ++i) {
    // A dropped letter pushes in only the first three bars; one in the margin pushes in all five.
    const bool beside = (kind == dcDropped && i < 3) || kind == dcInMargin;
    const int32_t left = m + (beside ? letter : 0), top = m + 2 * u * i;
    c.FillRect(TRect{left, top, size - m, top + u});
  }
  // A clear brush keeps the text background from painting over the bars.
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOut(m, kind == dcNone ? m + m / 3 : m, "A");
  c.Brush.Style = TBrushStyle::bsSolid;
  if (Settings.Position == kind) {
    c.Brush.Color = 0xD77800;
    for (int32_t i = 0; i < std::max(UiMetrics.ThinLine * 2, 2); ++i)
      c.FrameRect(TRect{i, i, box->Width() - i, box->Height() - i});
  }
  if (box->Focused()) {
    // The focus shows as a thin dark frame inside the selection frame.
    const int32_t in = std::max(UiMetrics.ThinLine * 2, 2) + 1;
    c.Brush.Color = 0x000000;
    c.FrameRect(TRect{in, in, box->Width() - in, box->Height() - in});
  }
}

void TDropCapForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  // Setting the result back to mrNone keeps the dialog open on a bad entry. Blank passes, as it
  // means "leave unchanged".
  if (!FLines->ValidateOrBlank() || !FDistance->ValidateOrBlank()) SetModalResult(mrNone);
}

TScaleFontForm::TScaleFontForm(TComponent* owner) : TStdDlgForm(owner, DialogFormChain("TScaleFontForm")) {
  SetHelpContext(kScalingHelp);
  FEdit = FormPart<TUpDownEdit>(this, "ScaleEdt");
  FEdit->SetTailString("%");
  FEdit->Min = 1;
  FEdit->Max = 1000;
  const int32_t last = GeneralOptions.FntScale;
  // A stored percentage outside 1 to 1000 is replaced by 100.
  FEdit->SetValue(last >= 1 && last <= 1000 ? last : 100);
}

TScaleFontForm::~TScaleFontForm() = default;

void TScaleFontForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  if (!FEdit->Validate()) {
    SetModalResult(mrNone);
    return;
  }
  // Reached only on OK with a valid entry, so a cancelled run leaves the stored percentage alone.
  GeneralOptions.FntScale = FEdit->Value();
}

bool ExecuteDropCapDialog(TDropCapSettings& settings, std::u16string& fontName) {
  TDropCapForm dialog(nullptr, settings, fontName);
  if (dialog.ShowModal() != mrOk) return false;
  settings = dialog.Settings;
  fontName = dialog.FontName();
  return true;
}

bool ExecuteFontScalingDialog(int32_t& percent) {
  TScaleFontForm dialog(nullptr);
  if (dialog.ShowModal() != mrOk) return false;
  percent = dialog.ScaleEdt()->Value();
  // 100 percent changes nothing, so it reports false like Cancel, although percent has been
  // written by then.
  return percent != 100;
}
