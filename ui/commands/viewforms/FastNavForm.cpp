/*
 * Shows ten digit buttons and turns a click or key press into setting or freeing a navigation
 * mark. Both inputs end in SelectMark, which works on the slots shared through FastNavSlot; hints
 * and colours are read from those same slots, so RefreshButtons must follow a change that leaves
 * the form open. ShowFastNavPopup owns the form for one modal run and then gives the focus back to
 * the document window.
 */
#include "ui/commands/viewforms/FastNavForm.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldOperations.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/editing/undo/Operation.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/FormParts.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

constexpr uint32_t kFastNavHelpContext = 37800;
// General "Flags": document names with their folders.
constexpr uint32_t gfFullPathNames = 0x8000000;
// The interface's gap unit: twice the basic spacing.
constexpr int32_t kBasicSpacing = 5;

// A digit button: the colour of its mark's state, the digit in bold.
class TFastNavButton : public TCommandBarButton {
 public:
  using TCommandBarButton::TCommandBarButton;
  // The form's constructor stores the mark negated in Tag, so mark 7 is kept as -7 and mark 0 as
  // 0.
  int32_t Mark() const { return static_cast<int32_t>(-Tag); }
  void Paint() override {
    TCanvas& canvas = Canvas();
    const TRect r = ClientRect();
    canvas.Brush.Color = FastNavButtonColor(Mark());
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.FillRect(r);
    canvas.Font = TFontSpec{};
    // A negative height asks for the character height in pixels: 16 points at 96 dpi give -21.
    canvas.Font.Height = -MulDiv(16, UiMetrics.Dpi, 72);
    canvas.Font.Style = fsBold;
    canvas.Font.Color = clBlack;
    const std::string digit = std::to_string(Mark());
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut((r.Width() - canvas.TextWidth(digit)) / 2, (r.Height() - canvas.TextHeight(digit)) / 2, digit);
  }
};

}  // namespace

TFastNavForm::TFastNavForm(TComponent* owner) : TFormEx(owner, DialogFormChain("TFastNavForm")) {
  SetHelpContext(kFastNavHelpContext);
  KeyPreview = true;
  FSize = ScaleByUiFont(40);
  FGap = 2 * kBasicSpacing;
  const int32_t c = FSize, m = FGap;
  // The width is ten buttons, nine gaps between them and two gaps at either side. With c = 40 and
  // m = 10 that is 530: the buttons start at 20 and step by 50, and the last ends at 510.
  SetClientSize(13 * m + 10 * c, 5 * c);
  FInfo = FormPart<TLabel>(this, "InfoLbl");
  FInfo->SetBounds(2 * m, 2 * m, ClientWidth() - 4 * m, c * 24 / 10);
  for (int32_t i = 0; i < 10; ++i) {
    auto* button = new TFastNavButton(this);
    button->SetParent(this);
    button->Tag = -FastNavMarkOfButton(i);
    button->SetBounds(2 * m + i * (m + c), ClientHeight() - c * 18 / 10, c, c);
    button->OnClick = [this, i](TControl*) { SelectMark(FastNavMarkOfButton(i)); };
    FButtons[i] = button;
  }
  RefreshButtons();
}

TFastNavForm::~TFastNavForm() = default;

void TFastNavForm::RefreshButtons() {
  for (int32_t i = 9; i >= 0; --i) {
    TCommandBarButton* button = FButtons[i];
    // The hint window breaks lines at line feeds.
    button->Hint = FastNavHint(FastNavMarkOfButton(i));
    std::replace(button->Hint.begin(), button->Hint.end(), '\r', '\n');
    button->ShowHint = !button->Hint.empty();
    button->Invalidate();
  }
}

void TFastNavForm::SelectMark(int32_t mark) {
  if (mark < 0 || mark >= FastNavSlotCount) return;
  // Validation comes before the slot is read, so the choice between freeing and setting rests on
  // the validated marks.
  if (DocDispatcherExists()) GetDocDispatcher().ValidateFastNavMarks();
  TFastNavSlot& slot = FastNavSlot(mark);
  if (slot.Doc) {
    // Assigning an empty slot frees the digit. The return skips the modal result, which is what
    // keeps the pop-up open.
    slot = TFastNavSlot{};
    RefreshButtons();
    return;
  }
  // Without an active document no mark is set, yet the pop-up still closes below.
  if (TDoc* doc = GetActiveDoc()) {
    DocState(*doc).OperationNameOverride = opnFastNavigation;
    int32_t value = mark;
    DocState(*doc).DoDataOperation(ocSetFastNavMark, &value);
  }
  SetModalResult(mrOk);
}

void TFastNavForm::DoShow() {
  TFormEx::DoShow();
  if (CanFocus()) SetFocus();
}

void TFastNavForm::KeyDown(uint16_t& key, TShiftState shift) {
  TFormEx::KeyDown(key, shift);
  if (key == VK_ESCAPE) {
    // Zeroing the key marks it as consumed; the same is done for digits.
    key = 0;
    SetModalResult(mrCancel);
  } else if (key >= '0' && key <= '9' && !(shift & (ssCtrl | ssAlt))) {
    const int32_t mark = key - '0';
    key = 0;
    SelectMark(mark);
  }
}

std::string FastNavHint(int32_t mark) {
  // The range is tested before FastNavSlot is called, here as in SelectMark and
  // FastNavButtonColor.
  if (mark < 0 || mark >= FastNavSlotCount) return {};
  const TFastNavSlot& slot = FastNavSlot(mark);
  if (!slot.Doc) return {};
  TDoc& doc = *slot.Doc;
  const std::string name =
      (GeneralOptions.Flags & gfFullPathNames) ? DocFiles(doc).FilePath : FileNameOf(DocFiles(doc).FilePath);
  // A slot with a document but an empty mark list is reported at the start of the document.
  TTextPos at = MakePos(0, 0);
  if (!slot.Marks.empty()) {
    TTextRange range;
    DocFields(doc).GetFieldRange(slot.Marks.front(), range);
    at = range.Start.Pos;
  }
  std::string hint;
  if (DocView(doc).ViewMode == vmPrintLayout)
    hint = Format(Txt(txtFastNavMarkOnPage), {TFormatArg(name), TFormatArg(PageOfTextPos(doc, at))});
  else
    hint = Format(Txt(txtFastNavMarkInParagraph), {TFormatArg(name), TFormatArg(at.Par + 1)});
  return hint + Txt(txtFastNavRemoveHint);
}

TColor FastNavButtonColor(int32_t mark) {
  const bool set = mark >= 0 && mark < FastNavSlotCount && FastNavSlot(mark).Doc != nullptr;
  return set ? RGBColor(176, 196, 222) : RGBColor(255, 250, 205);
}

void ShowFastNavPopup(TDocForm& form) {
  {
    // The inner block destroys the form before the document window asks for the focus.
    std::unique_ptr<TFastNavForm> popup(new TFastNavForm(nullptr));
    popup->ShowModal();
  }
  // The document window takes the keyboard back, with its caret.
  if (form.Showing() && form.CanFocus()) form.SetFocus();
  (void)form.RequestShowCaret();
}

void RegisterFastNavPopup() { SetFastNavPopup(ShowFastNavPopup); }
