/*
 * Edits a paragraph format in a modal dialog that works on its own copy, Format, and hands it back
 * only on OK. FillControls carries the copy into the controls and ControlChange carries a user's
 * change back, then calls FillControls again so that dependent controls follow. FUpdating breaks
 * the loop between the two. Lengths are stored in twips; spacing edits work in hundredths of a
 * point or of a line. With a hanging first line the left box shows where the first line starts,
 * not the stored left indent, so the two indents have to be changed together.
 */
#include "ui/dialogs/paragraph/ParFormatDialog.h"

#include <cstdlib>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/CopiedFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "ui/dialogs/common/FormatDialogSupport.h"
#include "ui/dialogs/paragraph/BordersDialog.h"
#include "ui/dialogs/paragraph/TabsDialog.h"

namespace {

// In twips, 1440 to the inch: indents reach 22 inches either way, and a first-line indent chosen
// with no size given starts at half an inch.
constexpr int32_t kMaxIndent = 31680, kAutoSpace = -20, kDefaultFirstIndent = 720;
// The items of the line-spacing box.
constexpr int kSingle = 0, kOneAndHalf = 1, kDouble = 2, kAtLeast = 3, kExactly = 4, kMultiple = 5;
// Runs parallel to kBoxNames: entry i of both describes the same check box, so they must be
// reordered or extended together, along with the loops that count to 7.
constexpr int kBoxProps[7] = {ppNoSpaceSameStyle, ppKeepWithNext,  ppKeepTogether, ppPageBreakBefore,
                              ppWidowControl,     ppNoHyphenation, ppNoLineNumbers};
const char* const kBoxNames[7] = {"ContextBx", "KWNChkBx", "IntactBx", "BreakBx", "WOBx", "HyphBx", "NumBx"};

// An undefined property shows as a blank edit or an unselected list, so test with this before
// doing arithmetic on a value.
bool Defined(int32_t v) { return v != UndefinedProp; }

// "Auto" for space before and after: -1.00 pt in the edit, -20 twips stored.
void UseAutoSpacing(TUpDownEdit* edit) {
  // Returning false declines the text, so that only the automatic word becomes -100. ControlChange
  // later divides that by 5 to get the stored -20.
  edit->OnParseText = [](const std::string& text, int32_t& value) {
    if (!IsAutoText(text)) return false;
    value = -100;
    return true;
  };
  // One step of 100 down from 0 lands on -100, which is also Min; the word then replaces the
  // number.
  edit->OnStep = [](TUpDownEdit* e) {
    if (e->Value() == -100) e->SetText(Txt(txtAuto));
  };
}

}  // namespace

// The order matters: limits and list items are set first, handlers are attached next, and
// FillControls comes last, when every control and FBoxes entry it touches exists.
TParFormatForm::TParFormatForm(TComponent* owner, const TParFormat& format, uint32_t options, uint32_t helpContext)
    : TStdDlgForm(owner, DialogFormChain("TParFormatForm")), Format(format), FOptions(options) {
  SetHelpContext(helpContext);
  FAlign = FormPart<TComboBox>(this, "AlignBx");
  FOutline = FormPart<TComboBox>(this, "OutlineBx");
  FLeft = FormPart<TUpDownEdit>(this, "LIEdt");
  FRight = FormPart<TUpDownEdit>(this, "RIEdt");
  FFirstKind = FormPart<TComboBox>(this, "FIBx");
  FFirst = FormPart<TUpDownEdit>(this, "FIEdt");
  FBefore = FormPart<TUpDownEdit>(this, "SBEdt");
  FAfter = FormPart<TUpDownEdit>(this, "SAEdt");
  FLineKind = FormPart<TComboBox>(this, "LSpBx");
  FLine = FormPart<TUpDownEdit>(this, "LSpEdt");
  FDefault = FormPart<TButton>(this, "DefaultBtn");
  FMoreBtn = FormPart<TButton>(this, "MoreBtn");
  FCopy = FormPart<TButton>(this, "CopyBtn");
  FPaste = FormPart<TButton>(this, "PasteBtn");

  for (TUpDownEdit* e : {FLeft, FRight, FFirst}) e->UseMeasurementUnitTail();
  FLeft->Min = FRight->Min = ToCurrentUnit(-kMaxIndent);
  FLeft->Max = FRight->Max = FFirst->Max = ToCurrentUnit(kMaxIndent);
  // The size is entered without a sign; FFirstKind decides whether it is stored as positive or,
  // for hanging, negative.
  FFirst->Min = 0;
  for (TUpDownEdit* e : {FBefore, FAfter}) {
    // Hundredths of a point.
    e->SetSepDigits(2);
    e->SetTailString(" pt");
    e->Increment = 100;
    e->Min = -100;
    // 1584 pt, which is 31680 twips, the same limit as for the indents.
    e->Max = 158400;
    UseAutoSpacing(e);
  }
  FOutline->Clear();
  // The attached object holds the stored level: body text is level 9 but comes first in the list,
  // while levels 1 to 9 are stored as 0 to 8.
  FOutline->AddItem(Txt(txtOutlineBodyText), reinterpret_cast<void*>(intptr_t{9}));
  // The global Format has to be qualified, because the member Format hides it here.
  for (int level = 1; level <= 9; ++level)
    FOutline->AddItem(::Format(Txt(txtOutlineLevelN), {level}), reinterpret_cast<void*>(intptr_t{level - 1}));
  SetLineMode(true);
  // Set before OnChange is attached, so this starting value isn't written to the format.
  FLine->SetValue(300);

  auto change = [this](TControl* c) { ControlChange(c); };
  for (TComboBox* b : {FAlign, FOutline, FFirstKind, FLineKind}) b->OnChange = change;
  for (TUpDownEdit* e : {FLeft, FRight, FFirst, FBefore, FAfter, FLine}) e->OnChange = change;
  if (FOptions & fdoAllowUndefined) {
    FClear = std::make_unique<TClearMenu>(this, [this](intptr_t tag) { ClearProperty(tag); });
    // Tag tells ClearProperty which property to clear. Both first-line controls carry the same
    // one, since kind and size are the sign and magnitude of a single value.
    const std::pair<TControl*, int> tags[] = {
        {FAlign, ppAlignment},       {FOutline, ppOutlineLevel}, {FLeft, ppLeftIndent},    {FRight, ppRightIndent},
        {FFirstKind, ppFirstIndent}, {FFirst, ppFirstIndent},    {FBefore, ppSpaceBefore}, {FAfter, ppSpaceAfter},
        {FLineKind, ppLineRule},     {FLine, ppLineSpacing}};
    for (auto [control, tag] : tags) {
      control->Tag = tag;
      FClear->Attach(control);
    }
  }
  for (int i = 0; i < 7; ++i) {
    FBoxes[i] = FormPart<TCheckBox>(this, kBoxNames[i]);
    FBoxes[i]->Tag = kBoxProps[i];
    // The third state is also allowed when the property starts out undefined; otherwise the box
    // could not show that.
    FBoxes[i]->SetAllowGrayed((FOptions & fdoAllowUndefined) || !Defined(Prop(kBoxProps[i])));
    FBoxes[i]->OnClick = change;
  }
  FMore = new TPopupMenu(this);
  for (auto [text, handler] :
       {std::pair<uint16_t, void (TParFormatForm::*)()>{txtFmtDlgMoreTabs, &TParFormatForm::TabsClick},
        {txtFmtDlgMoreBorders, &TParFormatForm::BordersClick}}) {
    auto item = std::make_unique<TMenuItem>();
    item->SetCaption(Txt(text));
    // The handler is captured through h because a structured binding can't be captured by name
    // before C++20. The refresh runs here, so TabsClick and BordersClick don't need their own.
    item->OnClick = [this, h = handler](TMenuItem*) {
      (this->*h)();
      FillControls();
    };
    FMore->Items()->Add(std::move(item));
  }
  FDefault->OnClick = change;
  FMoreBtn->OnClick = change;
  FCopy->OnClick = change;
  FPaste->OnClick = change;

  if (TDlgButtons* row = DlgButtons()) {
    row->ButtonWidth = row->ButtonWidth * 3 / 4;
    row->Rebuild();
  }
  FillControls();
}

TParFormatForm::~TParFormatForm() = default;

// Switches the line-spacing edit between hundredths of a line (0.10 to 20.00) and hundredths of a
// point. ControlChange reads FLineMode to know which unit the number is in, so the mode has to be
// set before a value is shown.
void TParFormatForm::SetLineMode(bool lines) {
  if (lines == FLineMode) return;
  FLineMode = lines;
  FLine->SetSepDigits(2);
  if (lines) {
    FLine->SetTailString("");
    FLine->Min = 10;
    FLine->Max = 2000;
  } else {
    FLine->SetTailString(" pt");
    FLine->Min = 5;
    FLine->Max = 158400;
  }
}

// Shows Format in the controls. The control passed as cause is mostly left as it is, so that text
// being typed isn't reformatted under the caret; null refreshes everything.
void TParFormatForm::FillControls(const TControl* cause) {
  // Keeps ControlChange from treating the assignments below as edits by the user.
  FUpdating = true;
  const int32_t first = Prop(ppFirstIndent), left = Prop(ppLeftIndent);
  if (cause != FAlign) FAlign->SetItemIndex(Defined(Prop(ppAlignment)) ? Prop(ppAlignment) : -1);
  FOutline->SetEnabled(!(FOptions & pfoNoOutlineLevel));
  if (cause != FOutline) {
    const int32_t level = Prop(ppOutlineLevel);
    FOutline->SetItemIndex(!Defined(level) ? -1 : level == 9 ? 0 : level >= 0 && level <= 8 ? level + 1 : -1);
  }
  if (cause != FLeft) {
    // A hanging indent is taken off: left 720 with first -360 shows 360.
    if (!Defined(left))
      FLeft->SetBlank(true);
    else
      FLeft->SetValueInTwips(Defined(first) && first < 0 ? left + first : left);
  }
  if (cause != FRight) {
    if (!Defined(Prop(ppRightIndent)))
      FRight->SetBlank(true);
    else
      FRight->SetValueInTwips(Prop(ppRightIndent));
  }
  if (cause != FFirstKind) FFirstKind->SetItemIndex(!Defined(first) ? -1 : first == 0 ? 0 : first > 0 ? 1 : 2);
  if (cause != FFirst) {
    if (!Defined(first) || first == 0)
      FFirst->SetBlank(true);
    else
      FFirst->SetValueInTwips(std::abs(first));
  }
  for (auto [edit, prop] : {std::pair{FBefore, ppSpaceBefore}, std::pair{FAfter, ppSpaceAfter}}) {
    if (edit == cause) continue;
    const int32_t v = Prop(prop);
    if (!Defined(v))
      edit->SetBlank(true);
    else if (v == kAutoSpace)
      edit->SetText(Txt(txtAuto));
    else
      edit->SetValue(v * 5);
  }
  const int32_t spacing = Prop(ppLineSpacing), rule = Prop(ppLineRule);
  if (!Defined(spacing) || !Defined(rule)) {
    if (cause != FLineKind) FLineKind->SetItemIndex(-1);
    SetLineMode(true);
    if (cause != FLine) FLine->SetBlank(true);
  } else if (rule == 1) {
    SetLineMode(true);
    // An explicit choice of multiple stays even when the value equals a named spacing. Otherwise
    // typing 1.50 would switch the list to one and a half and blank the edit in the middle of
    // typing.
    if (FLineKind->ItemIndex() == kMultiple) {
      if (cause != FLine) FLine->SetValue(spacing * 100 / 240);
    } else if (spacing == 240 || spacing == 360 || spacing == 480) {
      FLineKind->SetItemIndex(spacing == 240 ? kSingle : spacing == 360 ? kOneAndHalf : kDouble);
      if (cause != FLine) FLine->SetBlank(true);
    } else {
      FLineKind->SetItemIndex(kMultiple);
      // 240 stands for one line, so a stored 276 shows as 1.15.
      if (cause != FLine) FLine->SetValue(spacing * 100 / 240);
    }
  } else {
    SetLineMode(false);
    // With rule 0 the sign of the spacing carries the kind: positive is at least, zero or negative
    // is exactly. The edit shows the magnitude, so -240 appears as 12.00 pt.
    FLineKind->SetItemIndex(spacing <= 0 ? kExactly : kAtLeast);
    if (cause != FLine) FLine->SetValue(std::abs(spacing) * 5);
  }
  for (int i = 0; i < 7; ++i) SetCheckBoxValue(*FBoxes[i], Prop(kBoxProps[i]));
  FPaste->SetEnabled(ParFormatBrush().Valid);
  FUpdating = false;
}

// Turns the stored left indent back into the shown one by taking out the hanging part. The
// first-line indent stays negative, so the caller must overwrite or clear it straight after; a
// second call before that would subtract it twice.
void TParFormatForm::RestoreShownLeft() {
  const int32_t first = Prop(ppFirstIndent), left = Prop(ppLeftIndent);
  if (Defined(first) && Defined(left) && first < 0) SetProp(ppLeftIndent, left + first);
}

// Shared handler of the edits, lists, check boxes and buttons. An edit with invalid text leaves
// Format as it was. Branches that change the format fall through to the refresh at the end; the
// default and menu buttons return early.
void TParFormatForm::ControlChange(TControl* sender) {
  if (FUpdating) return;
  if (sender == FAlign) {
    if (FAlign->ItemIndex() >= 0) SetProp(ppAlignment, FAlign->ItemIndex());
  } else if (sender == FOutline) {
    if (FOutline->ItemIndex() >= 0)
      SetProp(ppOutlineLevel,
              static_cast<int32_t>(reinterpret_cast<intptr_t>(FOutline->Items().Objects(FOutline->ItemIndex()))));
  } else if (sender == FLeft) {
    if (FLeft->IsValid()) {
      const int32_t first = Prop(ppFirstIndent);
      // Reverses the display rule: 360 typed with first -360 is stored as 720.
      SetProp(ppLeftIndent, FLeft->GetValueInTwips() - (Defined(first) && first < 0 ? first : 0));
    }
  } else if (sender == FRight) {
    if (FRight->IsValid()) SetProp(ppRightIndent, FRight->GetValueInTwips());
  } else if (sender == FFirstKind) {
    const int kind = FFirstKind->ItemIndex();
    if (kind >= 0) {
      RestoreShownLeft();
      // Keeps the size already entered when the kind changes, and falls back to half an inch when
      // the edit is blank, zero or invalid.
      const int32_t magnitude = FFirst->IsValid() && !FFirst->Text().empty() && FFirst->GetValueInTwips() != 0
                                    ? std::abs(FFirst->GetValueInTwips())
                                    : kDefaultFirstIndent;
      if (kind == 0) {
        SetProp(ppFirstIndent, 0);
      } else if (kind == 1) {
        SetProp(ppFirstIndent, magnitude);
      } else {
        SetProp(ppFirstIndent, -magnitude);
        // Moves the left indent out by the same amount so that the shown position stays put: left
        // 360 made hanging by 720 is stored as 1080 with first -720, and still shows 360.
        if (Defined(Prop(ppLeftIndent))) SetProp(ppLeftIndent, Prop(ppLeftIndent) + magnitude);
      }
    }
  } else if (sender == FFirst) {
    if (FFirst->IsValid()) {
      // The old hanging part has to come out before the new one goes in. Left 720 with first -360,
      // changed to 500, goes through 360 and ends at 860 with first -500.
      RestoreShownLeft();
      const int32_t value = FFirst->GetValueInTwips();
      if (FFirstKind->ItemIndex() == 2) {
        SetProp(ppFirstIndent, -value);
        if (Defined(Prop(ppLeftIndent))) SetProp(ppLeftIndent, Prop(ppLeftIndent) + value);
      } else {
        SetProp(ppFirstIndent, value);
      }
    }
  } else if (sender == FBefore || sender == FAfter) {
    auto* edit = static_cast<TUpDownEdit*>(sender);
    if (edit->IsValid()) {
      int32_t twips = RoundDiv(edit->Value(), 5);
      // Negative spacing has no meaning other than automatic, so -0.50 pt, which is -10 twips,
      // becomes -20 too.
      if (twips >= -19 && twips <= -1) twips = kAutoSpace;
      SetProp(sender == FBefore ? ppSpaceBefore : ppSpaceAfter, twips);
    }
  } else if (sender == FLineKind) {
    // Starting values indexed by the items of the list, so their order must match: single, one and
    // a half, double, at least 12 pt, exactly 12 pt (negative), and three lines.
    static constexpr int32_t kValues[6] = {240, 360, 480, 240, -240, 720};
    const int kind = FLineKind->ItemIndex();
    if (kind >= 0) {
      SetProp(ppLineSpacing, kValues[kind]);
      SetProp(ppLineRule, kind == kAtLeast || kind == kExactly ? 0 : 1);
    }
  } else if (sender == FLine) {
    if (FLine->IsValid() && !FLine->Text().empty()) {
      if (FLineMode) {
        SetProp(ppLineSpacing, FLine->Value() * 240 / 100);
        SetProp(ppLineRule, 1);
      } else {
        const int32_t twips = RoundDiv(FLine->Value(), 5);
        // The kind in the list decides the sign, the only thing that tells the two point-based
        // kinds apart in the format.
        SetProp(ppLineSpacing, FLineKind->ItemIndex() == kAtLeast ? twips : -twips);
        SetProp(ppLineRule, 0);
      }
    }
  } else if (sender->Tag >= 0 && sender->Tag < ParPropCount && dynamic_cast<TCheckBox*>(sender)) {
    // The cast test lets only check boxes in here, so buttons reach their own branches below
    // whatever their Tag is.
    SetProp(static_cast<int>(sender->Tag), CheckBoxValue(*static_cast<TCheckBox*>(sender)));
  } else if (sender == FDefault) {
    if (!ValidateChildEdits()) return;
    TParFormat record = Format;
    // Cleared in the copy only, since the record is applied to the whole main text of the
    // template; the format being edited keeps them.
    for (int n : {ppStyle, ppTableLevel, ppCollapsed}) ParFormatClearProp(record, n);
    ChangeDefaultTemplate(Txt(txtFmtDlgDefaultPar), [record](TDoc& doc) {
      TTextRange range;
      DocText(doc).GetMainTextRange(range);
      DocState(doc).DoOperation(ocFormatParagraphs, nullptr, &range, &record, nullptr, nullptr);
    });
    return;
  } else if (sender == FMoreBtn) {
    // Opens the menu at the lower left corner of the button, in screen coordinates.
    const TPoint p = FMoreBtn->ClientToScreen(TPoint{0, FMoreBtn->Height()});
    FMore->Popup(p.X, p.Y);
    return;
  } else if (sender == FCopy) {
    if (!ValidateChildEdits()) return;
    CopyParFormatToBrush(Format, u"");
    CopiedFormatsChanged = true;
  } else if (sender == FPaste) {
    if (!ParFormatBrush().Valid) return;
    for (int n = 0; n < ParPropCount; ++n) {
      // Style, outline level, list membership and level, table level and collapsed state stay
      // those of the edited paragraph; a paste brings over the other properties.
      if (n == ppStyle || n == ppOutlineLevel || n == ppList || n == ppListLevel || n == ppTableLevel ||
          n == ppCollapsed)
        continue;
      ParFormatCopyProp(Format, ParFormatBrush().Format, n);
    }
  }
  const bool keepCause = sender != FPaste && sender != FCopy;
  FillControls(keepCause ? sender : nullptr);
}

void TParFormatForm::ClearProperty(intptr_t tag) {
  if (tag < 0 || tag >= ParPropCount) return;
  // Without this the left box would jump when a hanging indent is cleared: left 720 with first
  // -360 shows 360, and would then show 720.
  if (tag == ppFirstIndent && FFirstKind->ItemIndex() == 2) RestoreShownLeft();
  ParFormatClearProp(Format, static_cast<int>(tag));
  // A spacing number can't be read without its rule, so it goes too. When only the spacing is
  // cleared, FillControls still blanks both controls.
  if (tag == ppLineRule) ParFormatClearProp(Format, ppLineSpacing);
  FillControls();
}

void TParFormatForm::TabsClick() {
  TDoc* doc = GetActiveDoc();
  // The default tab interval comes from the active document, or from the general default when none
  // is open. An undefined tab table is passed as 0.
  TFormatTabsRequest request{doc ? DocFormats(*doc).DefaultTabInterval : DefaultTabInterval,
                             Defined(Prop(ppTabTable)) ? Prop(ppTabTable) : 0};
  if (ExecuteTabsDialog(request, NoPreselectedTab, true)) SetProp(ppTabTable, request.TabTable);
}

void TParFormatForm::BordersClick() {
  // Local copies, stored only when the dialog returns true, so a cancel leaves both properties
  // untouched.
  int32_t borders = Prop(ppBorderSet), shading = Prop(ppShading);
  if (!ExecuteBordersDialog(borders, shading, FOptions & fdoAllowUndefined)) return;
  SetProp(ppBorderSet, borders);
  SetProp(ppShading, shading);
}

void TParFormatForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // The base class sets the modal result first; resetting it to mrNone keeps the dialog open while
  // an edit holds invalid input. Cancel skips the check.
  if (ModalResult() == mrOk && !ValidateChildEdits()) SetModalResult(mrNone);
}

// Returns false and leaves format untouched unless the dialog ends with OK.
bool ExecuteParFormatDialog(TParFormat& format, uint32_t options, uint32_t helpContext) {
  TParFormatForm dialog(nullptr, format, options, helpContext);
  if (dialog.ShowModal() != mrOk) return false;
  format = dialog.Format;
  return true;
}
