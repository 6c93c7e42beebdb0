/*
 * Edits one section record of column settings in a dialog and applies it to a chosen scope of the
 * document. The form holds that record in Columns and the caret's page in Page. Input goes to
 * ControlChange(), which writes it into Columns and then calls UpdateControls() to refresh the
 * controls, thumbnails and preview from there. FUpdating keeps that refresh from being taken for
 * user input, and FOffset is the column shown by the first of the three rows. The preset table is
 * shared state that UpdateColumnPresets() adjusts to a page.
 */
#include "ui/dialogs/page/ColumnsDialog.h"

#include <algorithm>
#include <string>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/forms/FormParts.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/SystemInfo.h"
#include "ui/dialogs/common/FormatDialogSupport.h"
#include "ui/dialogs/page/PageSample.h"

namespace {

constexpr uint32_t kHelpContext = 15100;
constexpr int32_t kPresetSpacing = 720;
constexpr int kRows = 3;
// The scopes offered: whole document, selected text, this section and the
// selected sections.
constexpr uint32_t kScopes = 29;
// The preview is drawn inside its image less this margin on every side.
constexpr int32_t kPreviewMargin = 4;
const char* const kPresetNames[ColumnPresetCount] = {"Preset1Bx", "Preset2Bx", "Preset3Bx", "PresetLBx", "PresetRBx"};
const char* const kPresetLabelNames[ColumnPresetCount] = {"Preset1Lbl", "Preset2Lbl", "Preset3Lbl", "PresetLLbl",
                                                          "PresetRLbl"};

TSectionProps MakePreset(int32_t count, bool equal) {
  TSectionProps p = DefaultSectionProps();
  p.ColumnCount = count;
  p.EqualWidth = equal ? 1 : 0;
  p.Spacing = kPresetSpacing;
  p.LineBetween = 0;
  return p;
}

// The last two entries start out identical. UpdateColumnPresets() gives them their widths, and the
// page it was last called with decides them for every caller.
TSectionProps gPresets[ColumnPresetCount] = {MakePreset(1, true), MakePreset(2, true), MakePreset(3, true),
                                             MakePreset(2, false), MakePreset(2, false)};

bool Known(int32_t v) { return v != UndefinedProp; }

// The text width of page parameters, measured when the record lacks it.
int32_t TextWidthOf(const TPageParams& g) {
  // A stored width wins; otherwise a page of 12240 with margins of 1440 gives 9360. Undefined
  // measures give 0.
  if (g.TextWidth > 0) return g.TextWidth;
  if (!Known(g.PageWidth) || !Known(g.LeftMargin) || !Known(g.RightMargin)) return 0;
  return std::max(g.PageWidth - g.LeftMargin - g.RightMargin, 0);
}

}  // namespace

bool SameColumnSettings(const TSectionProps& a, const TSectionProps& b) { return SameColumnDefinition(a, b); }

// The equal layout is computed on a copy with the flag forced on, so the result does not depend on
// the flag in the caller's record. A count below 2 or above MaxColumns changes nothing, which
// keeps the writes inside the entry array.
void ExpandColumnEntries(TSectionProps& columns, const TPageParams& page) {
  const int32_t count = columns.ColumnCount;
  if (count < 2 || count > MaxColumns) return;
  TPageParams g = page;
  g.TextWidth = TextWidthOf(page);
  TSectionProps equal = columns;
  equal.EqualWidth = 1;
  for (int32_t n = 0; n < count; ++n) {
    const TColumnBounds b = GetColumnBounds(equal, g, n);
    columns.Columns[n].Width = b.Width;
    columns.Columns[n].Spacing = n < count - 1 ? b.Spacing : 0;
  }
}

void UpdateColumnPresets(const TPageParams& page) {
  // The spacing comes off first and the rest is split one to two: a text width of 9360 leaves
  // 8640, giving columns of 2880 and 5760. A text narrower than the spacing gives widths of 0.
  const int32_t rest = std::max(TextWidthOf(page) - kPresetSpacing, 0);
  const int32_t third = rest / 3, twoThirds = 2 * rest / 3;
  TSectionProps& left = gPresets[3];
  left.Columns[0] = TColumnEntry{0, third, kPresetSpacing, 0, 0};
  left.Columns[1] = TColumnEntry{0, twoThirds, 0, 0, 0};
  TSectionProps& right = gPresets[4];
  right.Columns[0] = TColumnEntry{0, twoThirds, kPresetSpacing, 0, 0};
  right.Columns[1] = TColumnEntry{0, third, 0, 0, 0};
}

const TSectionProps& ColumnPreset(int index) { return gPresets[std::clamp(index, 0, ColumnPresetCount - 1)]; }

// ---------------------------------------------------------------- TColumnEditForm

TColumnEditForm::TColumnEditForm(TComponent* owner, TDoc& doc, bool oneSection)
    : TStdDlgForm(owner, DialogFormChain("TColumnEditForm")), Columns(DocSections(doc).GetSelectionSectionProps()) {
  SetHelpContext(kHelpContext);
  // The page is that of the caret's section, while Columns covers the selection. Its text width is
  // settled here because the presets and the limits of the boxes rely on it.
  Page = DocSections(doc).GetSectionOfPar(DocSelection(doc).Caret.Pos.Par)->PageParams;
  Page.TextWidth = TextWidthOf(Page);
  UpdateColumnPresets(Page);
  auto change = [this](TControl* c) { ControlChange(c); };
  for (int i = 0; i < ColumnPresetCount; ++i) {
    FPresets[i] = FormPart<TPaintBox>(this, kPresetNames[i]);
    FPresetImages[i] = std::make_unique<TBitmap>();
    FPresets[i]->OnClick = change;
    // A preset's caption picks it too, by a click or its letter.
    if (TLabel* l = Find<TLabel>(kPresetLabelNames[i]))
      l->OnClick = [this, i](TControl*) { ControlChange(FPresets[i]); };
    FPresets[i]->OnDblClick = [this](TControl* c) {
      ControlChange(c);
      DlgButtonClick(c);
    };
    FPresets[i]->OnPaint = [this, i](TControl*) {
      TPaintBox* box = FPresets[i];
      if (FPresetImages[i]->Width() != box->Width() || FPresetImages[i]->Height() != box->Height()) DrawPreset(i);
      box->Canvas().Draw(0, 0, *FPresetImages[i]);
    };
    const std::string label = std::string(kPresetNames[i]).substr(0, std::string(kPresetNames[i]).size() - 2) + "Lbl";
    if (TLabel* l = Find<TLabel>(label.c_str())) l->OnClick = [this, i](TControl*) { ControlChange(FPresets[i]); };
  }
  FCount = FormPart<TUpDownEdit>(this, "CountEdt");
  FCount->Min = 1;
  FCount->Max = MaxColumns;
  FCount->Increment = 1;
  FCount->OnChange = change;
  const int32_t width = TextWidth();
  for (int r = 0; r < kRows; ++r) {
    const std::string n = std::to_string(r);
    FRowLabels[r] = FormPart<TLabel>(this, ("Row" + n + "Lbl").c_str());
    FWidths[r] = FormPart<TUpDownEdit>(this, ("Row" + n + "WEdt").c_str());
    FSpacings[r] = FormPart<TUpDownEdit>(this, ("Row" + n + "SEdt").c_str());
    for (TUpDownEdit* e : {FWidths[r], FSpacings[r]}) {
      e->UseMeasurementUnitTail();
      e->Min = 0;
      e->Max = ToCurrentUnit(width);
      e->OnChange = change;
    }
  }
  FColLbl = FormPart<TLabel>(this, "ColLbl");
  FWidthLbl = FormPart<TLabel>(this, "WidthLbl");
  FSpacingLbl = FormPart<TLabel>(this, "SpacingLbl");
  FScroll = FormPart<TScrollBar>(this, "ScrollBr");
  FScroll->SetParams(0, 0, 0);
  FScroll->OnChange = change;
  FEqual = FormPart<TCheckBox>(this, "EqualBx");
  // The grey state is offered only while the value is undefined; ApplyPreset() withdraws it, as a
  // preset settles the flag.
  FEqual->SetAllowGrayed(!Known(Columns.EqualWidth));
  FEqual->OnClick = change;
  FLine = FormPart<TCheckBox>(this, "LineBx");
  FLine->SetAllowGrayed(!Known(Columns.LineBetween));
  FLine->OnClick = change;
  FPreview = FormPart<TImage>(this, "PreviewImg");
  FApplyTo = FormPart<TComboBox>(this, "ApplyToCmbBx");
  FApplyTo->Clear();
  if (oneSection) {
    // The scope code is stored as a plain integer in the item's object pointer, and Scope() casts
    // it back; it points to nothing.
    FApplyTo->AddItem(Txt(txtScopeThisSection), reinterpret_cast<void*>(static_cast<intptr_t>(scThisSection)));
    FApplyTo->SetItemIndex(0);
    FApplyTo->SetEnabled(false);
  } else {
    TStringList scopes;
    const uint8_t chosen = DocSections(doc).FillApplyToList(scopes, kScopes);
    for (int i = 0; i < scopes.Count(); ++i) FApplyTo->AddItem(scopes[i], scopes.Objects(i));
    for (int i = 0; i < FApplyTo->Count(); ++i)
      if (reinterpret_cast<intptr_t>(FApplyTo->Items().Objects(i)) == chosen) FApplyTo->SetItemIndex(i);
  }
  // Hooked up only after the list is filled, so that filling it cannot run ControlChange() on a
  // half-built form.
  FApplyTo->OnChange = change;
  UpdateControls();
}

TColumnEditForm::~TColumnEditForm() = default;

int32_t TColumnEditForm::TextWidth() const { return Page.TextWidth; }

uint8_t TColumnEditForm::Scope() const {
  const int i = FApplyTo->ItemIndex();
  return i < 0 ? scWholeDocument : static_cast<uint8_t>(reinterpret_cast<intptr_t>(FApplyTo->Items().Objects(i)));
}

// The preset replaces the entire record, so the line setting, which is not part of the choice, is
// saved and put back.
void TColumnEditForm::ApplyPreset(int index) {
  const int32_t line = Columns.LineBetween;
  Columns = ColumnPreset(index);
  Columns.LineBetween = line;
  FEqual->SetAllowGrayed(false);
}

// Writes the sender's new value into Columns, then refreshes the form. Invalid or empty text
// returns early and leaves the record as it was. The scope list and the scroll bar change no
// setting and only lead to the refresh.
void TColumnEditForm::ControlChange(TControl* sender) {
  if (FUpdating) return;
  const int32_t count = Columns.ColumnCount;
  for (int i = 0; i < ColumnPresetCount; ++i)
    if (sender == FPresets[i]) ApplyPreset(i);
  if (sender == FCount) {
    if (!FCount->IsValid() || FCount->Text().empty()) return;
    const int32_t wanted = FCount->Value();
    if (wanted == 1) {
      ApplyPreset(0);
    } else if (!Known(count) || wanted > count) {
      // Growing, or starting from an unknown count, resets the entries to the equal layout, so
      // widths typed earlier are lost. Shrinking only cuts the list: the remaining widths stay and
      // may no longer fill the text width.
      Columns.ColumnCount = wanted;
      ExpandColumnEntries(Columns, Page);
    } else {
      Columns.ColumnCount = wanted;
    }
  } else if (sender == FLine) {
    Columns.LineBetween = CheckBoxValue(*FLine);
  } else if (sender == FEqual) {
    Columns.EqualWidth = CheckBoxValue(*FEqual);
    // Done for ticking and clearing alike, so that after clearing the box the separate widths
    // start from the equal layout and not from old entries.
    ExpandColumnEntries(Columns, Page);
  }
  for (int r = 0; r < kRows; ++r) {
    const int32_t n = FOffset + r;
    if (n >= MaxColumns) continue;
    const bool equal = Columns.EqualWidth != 0;
    if (sender == FWidths[r]) {
      if (!FWidths[r]->IsValid() || FWidths[r]->Text().empty()) return;
      const int32_t w = FWidths[r]->GetValueInTwips();
      // With equal widths the typed width is not stored but turned into a spacing: 9360 of text
      // and 3 columns of 2640 leave 1440, or 720 for each of the 2 gaps. Widths too large for the
      // text give 0.
      if (equal) {
        // Equal widths: the spacing follows; with a single column there is
        // nothing to space.
        if (count >= 2) Columns.Spacing = std::max(0, TextWidth() - w * count) / (count - 1);
      } else {
        Columns.Columns[n].Width = w;
      }
    } else if (sender == FSpacings[r]) {
      if (!FSpacings[r]->IsValid() || FSpacings[r]->Text().empty()) return;
      const int32_t s = FSpacings[r]->GetValueInTwips();
      if (equal)
        Columns.Spacing = s;
      else
        Columns.Columns[n].Spacing = s;
    }
  }
  // Set after the row loop, which needs the offset the rows had when the user typed. With equal
  // widths only the first column can be edited, so the rows return to the top.
  FOffset = Columns.EqualWidth != 0 ? 0 : FScroll->Position();
  UpdateControls(sender);
}

// Draws into the thumbnail's bitmap, which the box's OnPaint copies to the screen. The column
// proportions follow from the index, not from the widths in the preset table.
void TColumnEditForm::DrawPreset(int index) {
  TPaintBox* box = FPresets[index];
  const int32_t w = std::max(box->Width(), 0), h = std::max(box->Height(), 0);
  TBitmap& bmp = *FPresetImages[index];
  bmp.SetSize(w, h);
  if (w <= 0 || h <= 0) return;
  TCanvas& c = bmp.Canvas();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = GetSysColor(TSysColor::BtnFace);
  c.FillRect(TRect{0, 0, w, h});
  const bool chosen = SameColumnSettings(ColumnPreset(index), Columns);
  const int32_t frame = std::max(UiMetrics.ThinLine * 2, 2);
  if (chosen) {
    c.Brush.Color = GetSysColor(TSysColor::Highlight);
    for (int32_t i = 0; i < frame; ++i) c.FrameRect(TRect{i, i, w - i, h - i});
  }
  // The page, and its text as rows of bars at the page sample's pitch.
  const int32_t unit = PageSampleBarUnit(), gutter = 2 * unit;
  const TRect page{frame + 1, frame + 1, w - frame - 1, h - frame - 1};
  if (page.Right <= page.Left || page.Bottom <= page.Top) return;
  c.Brush.Color = GetSysColor(TSysColor::Window);
  c.FillRect(page);
  const TRect text{page.Left + 2 * unit, page.Top + 2 * unit, page.Right - 2 * unit, page.Bottom - unit};
  const int32_t tw = text.Right - text.Left;
  if (tw <= 2 * gutter) return;
  int32_t parts[3] = {tw, 0, 0};
  int n = 1;
  switch (index) {
    case 1:
      n = 2;
      parts[0] = parts[1] = (tw - gutter) / 2;
      break;
    case 2:
      n = 3;
      parts[0] = parts[1] = parts[2] = (tw - 2 * gutter) / 3;
      break;
    case 3:
    case 4:
      n = 2;
      // With a text of 40 and a gutter of 2 the narrow column gets 38 / 3 = 12 and the wide one
      // the remaining 26, so rounding loses nothing.
      parts[index == 3 ? 0 : 1] = (tw - gutter) / 3;
      parts[index == 3 ? 1 : 0] = tw - gutter - (tw - gutter) / 3;
      break;
    default: break;
  }
  c.Brush.Color = GetSysColor(TSysColor::WindowText);
  int32_t x = text.Left;
  for (int k = 0; k < n; ++k) {
    for (int32_t y = text.Top; y + unit <= text.Bottom; y += 2 * unit) c.FillRect(TRect{x, y, x + parts[k], y + unit});
    x += parts[k] + gutter;
  }
}

// Brings the form into line with Columns. The edit box that sent the change is not rewritten, as
// that would disturb the typing. An undefined count hides the rows.
void TColumnEditForm::UpdateControls(const TControl* sender) {
  // Setting values below can fire the handlers that user input fires; ControlChange() ignores them
  // while this is set.
  FUpdating = true;
  for (int i = 0; i < ColumnPresetCount; ++i) {
    DrawPreset(i);
    FPresets[i]->Invalidate();
  }
  const bool known = Known(Columns.ColumnCount) && Columns.ColumnCount >= 1;
  const int32_t count = known ? std::min(Columns.ColumnCount, MaxColumns) : 0;
  const bool equal = Columns.EqualWidth != 0;
  if (sender != FCount) {
    if (known)
      FCount->SetValue(count);
    else
      FCount->SetBlank(true);
  }
  // Dropping columns can leave the offset too far down: with 5 columns an offset of 4 becomes 2,
  // and the rows show columns 3 to 5.
  FOffset = std::clamp(FOffset, 0, std::max(count - kRows, 0));
  SetCheckBoxValue(*FLine, Columns.LineBetween);
  FLine->SetVisible(count != 1);
  FColLbl->SetVisible(known);
  FWidthLbl->SetVisible(known);
  FSpacingLbl->SetVisible(known && count > 1);
  const bool scrolls = known && count > kRows;
  FScroll->SetVisible(scrolls);
  if (scrolls) {
    FScroll->SetParams(FOffset, 0, count - kRows);
    FScroll->SetEnabled(!equal);
  }
  TPageParams g = Page;
  for (int r = 0; r < kRows; ++r) {
    const int32_t n = FOffset + r;
    const bool shown = known && n < count;
    FRowLabels[r]->SetVisible(shown);
    FWidths[r]->SetVisible(shown);
    FSpacings[r]->SetVisible(shown && n < count - 1);
    if (!shown) continue;
    FRowLabels[r]->SetCaption(std::to_string(n + 1) + ":");
    // With equal widths the first column speaks for all of them; a single column has nothing to
    // edit.
    const bool editable = count >= 2 && (n == 0 || !equal);
    FWidths[r]->SetEnabled(editable);
    FSpacings[r]->SetEnabled(editable);
    const TColumnBounds b = GetColumnBounds(Columns, g, n);
    if (sender != FWidths[r]) FWidths[r]->SetValueInTwips(count == 1 ? TextWidth() : b.Width);
    if (sender != FSpacings[r] && n < count - 1) FSpacings[r]->SetValueInTwips(b.Spacing);
  }
  SetCheckBoxValue(*FEqual, Columns.EqualWidth);
  FEqual->SetVisible(count != 1);
  // The preview: the caret's page with these columns over the scope.
  const int32_t w = FPreview->Width() > 0 ? FPreview->Width() : 140,
                h = FPreview->Height() > 0 ? FPreview->Height() : 150;
  TBitmap& bmp = FPreview->Picture();
  bmp.SetSize(w, h);
  // PaintPageSample() takes its background from this brush colour, so it must be set before that
  // call.
  bmp.Canvas().Brush.Color = GetSysColor(TSysColor::BtnFace);
  bmp.Canvas().FillRect(TRect{0, 0, w, h});
  // A copy, so that limiting the count for drawing leaves the record alone. An undefined count is
  // passed on, and the page then shows no text.
  TSectionProps shown = Columns;
  if (known) shown.ColumnCount = count;
  PaintPageSample(bmp.Canvas(), TRect{kPreviewMargin, kPreviewMargin, w - kPreviewMargin, h - kPreviewMargin}, Page,
                  psfFrame, Scope(), nullptr, &shown);
  FPreview->Invalidate();
  FUpdating = false;
}

void TColumnEditForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // The base class handles the button first; a failed check below then resets the result to
  // mrNone, which keeps the dialog open.
  if (ModalResult() != mrOk) return;
  if (!FCount->ValidateOrBlank()) {
    SetModalResult(mrNone);
    return;
  }
  const int32_t count = Known(Columns.ColumnCount) ? Columns.ColumnCount : 0;
  for (int r = 0; r < kRows; ++r) {
    const int32_t n = FOffset + r;
    if (n >= count) break;
    // Disabled boxes hold derived values and are passed over, as is the hidden spacing of the last
    // column.
    if ((FWidths[r]->Enabled() && !FWidths[r]->Validate()) ||
        (n < count - 1 && FSpacings[r]->Enabled() && !FSpacings[r]->Validate())) {
      SetModalResult(mrNone);
      return;
    }
  }
}

bool ExecuteColumnsDialog(TDoc& doc, bool oneSection) {
  TSectionProps columns;
  uint8_t scope = scWholeDocument;
  TPageParams page{};
  {
    TColumnEditForm dialog(nullptr, doc, oneSection);
    if (dialog.ShowModal() != mrOk) return false;
    columns = dialog.Columns;
    scope = dialog.Scope();
    page = dialog.Page;
  }
  DocView(doc).SetViewMode(vmPrintLayout);
  columns.BreakKind = 255;
  // Typed widths and dropped columns need not add up to the text width, so the record is adjusted
  // after the dialog and before it is applied.
  FitColumnsToTextWidth(columns, page);
  (void)DocFormats(doc).ApplySectionFormat(scope, nullptr, &columns, 1);
  return true;
}
