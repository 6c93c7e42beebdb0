/*
 * Edits the properties of a horizontal line directly in the caller's set. A change in a control
 * goes to ControlChange, which stores it and calls LoadControls to derive the width mode and the
 * other controls from the set again. The mode is not stored separately: a percentage within range
 * means percent, otherwise a usable absolute width decides. Percentages are held in tenths of a
 * percent and lengths in twips, while the edits show hundredths of a percent and of a point. The
 * Default button shares the OK button's validation but saves the formatting for new lines.
 */
#include "ui/dialogs/pictures/HorizontalLineDialog.h"

#include <algorithm>

#include "foundation/controls/ColorPal.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/Constant.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"

namespace {

// Twips: the default height of 30 is 1.5 points, and 316 is just under one percent of 31680.
constexpr int32_t kMaxMeasure = 31680, kMinAbsoluteWidth = 316, kDefaultHeight = 30;
// Tenths of a percent, so the range is 1 % to 100 %.
constexpr int32_t kMinPercent = 10, kMaxPercent = 1000;

// A stored value, 0 for one not stored.
int32_t Stored(const TShapeProps& props, int32_t id) {
  const int32_t v = props.GetProp(id);
  return v == ShapePropUndefined ? 0 : v;
}

uint16_t UnitText(uint8_t unit) {
  switch (unit) {
    case 1: return txtUnitInches;
    case 2: return txtUnitPoints;
    case 3: return txtUnitPicas;
    case 4: return txtUnitMillimeters;
    default: return txtUnitCentimeters;
  }
}

}  // namespace

// The form keeps a reference to props, so the set must outlive the form. A negative width counts
// as 0, which means no text width is known.
THRForm::THRForm(TComponent* owner, TShapeProps& props, int32_t largestWidth)
    : TStdDlgForm(owner, DialogFormChain("THRForm")), FProps(props), FLargest(std::max(largestWidth, 0)) {
  auto change = [this](TControl* c) { ControlChange(c); };
  FWidth = FormPart<TUpDownEdit>(this, "WEdt");
  FUnits = FormPart<TComboBox>(this, "WCmbBx");
  FHeight = FormPart<TUpDownEdit>(this, "HEdt");
  FColor = FormPart<TColorPalComboBox>(this, "ColorBox");
  FAlign[0] = FormPart<TRadioButton>(this, "LBtn");
  FAlign[1] = FormPart<TRadioButton>(this, "CBtn");
  FAlign[2] = FormPart<TRadioButton>(this, "RBtn");
  FOmit = FormPart<TCheckBox>(this, "OmitBox");
  FDefault = FormPart<TButton>(this, "DefBtn");
  // The check box's caption has two lines.
  std::string omit = FOmit->Caption();
  std::replace(omit.begin(), omit.end(), '\r', '\n');
  FOmit->SetCaption(omit);
  FUnits->Clear();
  FUnits->AddItem(Txt(txtPercent));
  // Without a text width to measure against only percent is offered.
  if (FLargest > 0) FUnits->AddItem(Txt(UnitText(CurrentMeasurementUnit())));
  FWidth->OnChange = change;
  FUnits->OnChange = change;
  FHeight->OnChange = change;
  FColor->OnChange = change;
  for (TRadioButton* b : FAlign) b->OnClick = change;
  FOmit->OnClick = change;
  FDefault->OnClick = [this](TControl* c) { DlgButtonClick(c); };
  LoadControls();
}

THRForm::~THRForm() = default;

// Besides filling the controls this repairs the set: an unusable width becomes 100 % and an
// unusable height the default. The control given as cause is mostly left alone, so that text being
// typed is not rewritten under the user.
void THRForm::LoadControls(const TControl* cause) {
  FUpdating = true;
  // The width's mode; values out of range are replaced.
  const int32_t pct = Stored(FProps, spPctHR);
  int32_t width = Stored(FProps, spWidthHR);
  // A valid percentage wins over any stored width.
  if (pct >= kMinPercent && pct <= kMaxPercent) {
    FPercent = true;
  } else if (width <= 0 || width > kMaxMeasure || FLargest <= 0) {
    FProps.SetProp(spPctHR, kMaxPercent);
    FPercent = true;
  } else {
    FProps.SetProp(spPctHR, 0);
    FPercent = false;
    // This limits just the shown number; the stored width is not changed here.
    width = std::min(width, FLargest);
  }
  if (cause != FWidth) {
    if (FPercent) {
      // Hundredths of a percent.
      FWidth->SetSepDigits(2);
      FWidth->SetTailString("%");
      FWidth->Min = kMinPercent * 10;
      FWidth->Max = kMaxPercent * 10;
      FWidth->Increment = 100;
      // A stored 500 becomes 5000 and shows as 50.00 %.
      FWidth->SetValue(Stored(FProps, spPctHR) * 10);
    } else {
      FWidth->UseMeasurementUnitTail();
      FWidth->Min = ToCurrentUnit(kMinAbsoluteWidth);
      FWidth->Max = ToCurrentUnit(FLargest);
      FWidth->Increment = 10;
      FWidth->SetValueInTwips(width);
    }
  }
  if (cause != FUnits) FUnits->SetItemIndex(FPercent ? 0 : 1);
  int32_t height = Stored(FProps, spHeightHR);
  // The lowest accepted height, 2 twips, equals the edit's minimum of 10 hundredths of a point. A
  // twip is a twentieth of a point, hence the factor 5: 30 shows as 1.50.
  if (height < 2 || height > kMaxMeasure) {
    height = kDefaultHeight;
    FProps.SetProp(spHeightHR, height);
  }
  if (cause != FHeight) {
    // Hundredths of a point.
    FHeight->SetSepDigits(2);
    FHeight->SetTailString(std::string(" ") + Txt(txtPointsTail));
    FHeight->Min = 10;
    FHeight->Max = kMaxMeasure * 5;
    FHeight->SetValue(height * 5);
  }
  if (cause != FColor) FColor->SetSelectedColor(static_cast<TColor>(FProps.GetProp(spFillColor)) & 0xFFFFFF);
  const int32_t align = FProps.GetProp(spAlignHR);
  // A missing or unknown alignment shows as the first button.
  FAlign[0]->SetChecked(align != 1 && align != 2);
  FAlign[1]->SetChecked(align == 1);
  FAlign[2]->SetChecked(align == 2);
  FOmit->SetChecked((GeneralOptions.Flags & HorizontalLineNoDialogFlag) != 0);
  FUpdating = false;
}

void THRForm::ControlChange(TControl* sender) {
  if (FUpdating) return;
  if (sender == FWidth) {
    // Unfinished input is ignored, and the last good value stays in the set.
    if (!FWidth->IsValid() || FWidth->Text().empty()) return;
    if (FPercent)
      FProps.SetProp(spPctHR, FWidth->Value() / 10);
    else
      FProps.SetProp(spWidthHR, FWidth->GetValueInTwips());
  } else if (sender == FUnits) {
    const bool toPercent = FUnits->ItemIndex() == 0;
    if (FUnits->ItemIndex() < 0 || toPercent == FPercent || FLargest <= 0) return;
    if (toPercent) {
      const int32_t width = std::min(Stored(FProps, spWidthHR), FLargest);
      FProps.SetProp(spPctHR, MulDiv(width, kMaxPercent, FLargest));
    } else {
      // The width must be worked out before the percentage is cleared, as it is derived from it.
      // The zero then makes LoadControls switch to absolute mode.
      FProps.SetProp(spWidthHR, MulDiv(FLargest, Stored(FProps, spPctHR), kMaxPercent));
      FProps.SetProp(spPctHR, 0);
    }
  } else if (sender == FHeight) {
    if (!FHeight->IsValid() || FHeight->Text().empty()) return;
    FProps.SetProp(spHeightHR, FHeight->Value() / 5);
  } else if (sender == FColor) {
    FProps.SetProp(spFillColor, static_cast<int32_t>(FColor->SelectedColor() & 0xFFFFFF));
  } else if (sender == FOmit) {
    // The choice holds at once, whatever button closes the dialog.
    if (FOmit->Checked()) {
      GeneralOptions.Flags |= HorizontalLineNoDialogFlag;
      InfoMsg(Txt(txtHRNoDialogInfo));
    } else {
      GeneralOptions.Flags &= ~HorizontalLineNoDialogFlag;
    }
  } else {
    for (int i = 0; i < 3; ++i)
      if (sender == FAlign[i] && FAlign[i]->Checked()) FProps.SetProp(spAlignHR, i);
  }
  LoadControls(sender);
}

void THRForm::DlgButtonClick(TControl* sender) {
  // The Default button skips the base handler, so it does not run the normal closing path.
  if (sender != FDefault) {
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != mrOk) return;
  }
  if (!FWidth->Validate() || !FHeight->Validate()) {
    SetModalResult(mrNone);
    return;
  }
  // OK has nothing left to store, because the changes are already in the set.
  if (sender != FDefault) return;
  if (!ConfirmYesNo(Txt(txtHRSetDefault))) return;
  // Only the colour, the width, the height and the alignment become the
  // default.
  TShapeProps defaults;
  defaults.DeleteProp(spShapeType);
  // Properties the line does not have are left out of the default too.
  for (int32_t id : {spFillColor, spPctHR, spAlignHR, spHeightHR, spWidthHR})
    if (FProps.HasProp(id)) defaults.SetProp(id, FProps.GetProp(id));
  GeneralOptions.HRProps = defaults.ToRtf();
}

bool ExecuteHorizontalLineDialog(TShapeProps& props, int32_t largestWidth) {
  THRForm dialog(nullptr, props, largestWidth);
  return dialog.ShowModal() == mrOk;
}
