/*
 * Small helpers shared by formatting dialogs: check boxes with an undefined state, a right-click
 * menu that clears a control, changes to the default template, rounding, colour names and a border
 * copy menu. The menus hold no formatting logic; they report to callbacks given by the dialog.
 */
#include "ui/dialogs/common/FormatDialogSupport.h"

#include <memory>

#include "document/model/formats/FormatRecords.h"
#include "document/model/managers/ColorManager.h"
#include "foundation/TextIds.h"
#include "document/files/templates/DocumentTemplates.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

int32_t CheckBoxValue(const TCheckBox& box) {
  switch (box.State()) {
    case TCheckBoxState::cbChecked: return 1;
    case TCheckBoxState::cbUnchecked: return 0;
    default: return UndefinedProp;
  }
}

void SetCheckBoxValue(TCheckBox& box, int32_t value) {
  // The undefined value is tested first so it cannot count as merely non-zero. Any other non-zero
  // value ticks the box, so 5 reads back as 1.
  box.SetState(value == UndefinedProp ? TCheckBoxState::cbGrayed
               : value != 0           ? TCheckBoxState::cbChecked
                                      : TCheckBoxState::cbUnchecked);
}

TClearMenu::TClearMenu(TForm* form, std::function<void(intptr_t)> onClear)
    : FMenu(new TPopupMenu(form)), FOnClear(std::move(onClear)) {
  auto item = std::make_unique<TMenuItem>();
  item->SetCaption(Txt(txtFmtDlgClear));
  // The handlers capture this object, so it must stay in place as long as the menu or an attached
  // control can fire.
  item->OnClick = [this](TMenuItem*) {
    if (FTarget) ClearFor(FTarget);
  };
  FMenu->Items()->Add(std::move(item));
}

void TClearMenu::Attach(TControl* control) {
  // The earlier handler is kept and runs first. Attaching a control twice would therefore open the
  // menu twice.
  auto previous = control->OnMouseUp;
  control->OnMouseUp = [this, previous](TControl* c, TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (previous) previous(c, button, shift, x, y);
    if (button != TMouseButton::mbRight) return;
    // Set before the popup, because the one shared menu item reads it to know which control to
    // clear.
    FTarget = c;
    const TPoint p = c->ClientToScreen(TPoint{x, y});
    FMenu->Popup(p.X, p.Y);
  };
}

void TClearMenu::ClearFor(const TControl* control) {
  // The callback gets the control's Tag, so each attached control needs one that identifies it.
  if (FOnClear) FOnClear(control->Tag);
}

namespace {
TDefaultTemplateChanger& Changer() {
  // Created on first use, so it does not depend on the order of static initialisation.
  static TDefaultTemplateChanger changer;
  return changer;
}
}  // namespace

void SetDefaultTemplateChanger(TDefaultTemplateChanger changer) { Changer() = std::move(changer); }

bool ChangeDefaultTemplate(const std::string& question, const std::function<void(TDoc&)>& apply) {
  // An installed changer replaces the standard route completely, including its result.
  if (Changer()) return Changer()(question, apply);
  // The callback is a plain function with a context pointer, so the function to apply and the
  // result travel in this struct. It lives on the stack and is valid only until the call returns.
  struct TCall {
    const std::function<void(TDoc&)>* Apply;
    bool Done = false;
  } call{&apply};
  ::ChangeDefaultTemplate(
      question,
      [](void* context, TDoc& doc) {
        auto* c = static_cast<TCall*>(context);
        (*c->Apply)(doc);
        // Set after the change has run, so false means it was not carried out.
        c->Done = true;
      },
      &call);
  return call.Done;
}

int32_t RoundDiv(int32_t value, int32_t divisor) {
  // Widened to 64 bits so that negating the smallest int32_t cannot overflow. The divisor must not
  // be 0.
  const int64_t v = value < 0 ? -int64_t{value} : value, d = divisor < 0 ? -int64_t{divisor} : divisor;
  // Halves round away from zero: 7 / 2 gives (7 + 1) / 2 = 4, and -7 / 2 gives -4.
  const int64_t q = (v + d / 2) / d;
  return static_cast<int32_t>((value < 0) != (divisor < 0) ? -q : q);
}

uint32_t DocPaletteColor(int slot, uint32_t fallback) {
  return ColorManager() ? ColorManager()->ActivePalette().Color(slot) : fallback;
}

std::string DocColorName(uint32_t color) {
  if (ColorManager()) return ColorManager()->GetColorName(color);
  if (color == uint32_t(AutoColor)) return Txt(txtAuto);
  // Red is the lowest byte, so 0x0000FF reads RGB(255,0,0).
  return "RGB(" + std::to_string(color & 0xFF) + "," + std::to_string((color >> 8) & 0xFF) + "," +
         std::to_string((color >> 16) & 0xFF) + ")";
}

TPopupMenu* MakeBorderCopyMenu(TComponent* owner, std::function<void(int item)> action,
                               std::function<void(bool states[4])> states) {
  auto* menu = new TPopupMenu(owner);
  const uint16_t texts[5] = {txtFmtDlgCopyBorder, txtFmtDlgCopyAllBorders, 0, txtFmtDlgPasteBorder,
                             txtFmtDlgPasteAllBorders};
  for (int i = 0; i < 5; ++i) {
    auto item = std::make_unique<TMenuItem>();
    item->SetCaption(texts[i] ? Txt(texts[i]) : "-");
    // The separator takes index 2, so the real actions arrive as 0, 1, 3 and 4.
    item->OnClick = [action, i](TMenuItem*) { action(i); };
    menu->Items()->Add(std::move(item));
  }
  menu->OnPopup = [menu, states](TMenu*, TMenuItem*) {
    bool enabled[4];
    // The callback must fill all four entries, as the array starts uninitialised. They are asked
    // for at each popup, so the menu follows the current state.
    states(enabled);
    const int at[4] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i) menu->Items()->Items(at[i])->SetEnabled(enabled[i]);
  };
  return menu;
}
