#include "ui/commands/formatpanes/StylesPane.h"

#include <algorithm>
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/Document.h"
#include "document/model/formats/Styles.h"
#include "foundation/TextIds.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ListBoxEx.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/StdCtrls.h"
#include "ui/commands/formatpanes/FormatSamples.h"
#include "ui/commands/formatpanes/StyleDialogs.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

TStylePanel* gPanel = nullptr;

// Sizes, pixels at 96 dpi.
constexpr int32_t kMargin = 4, kTitle = 20, kRow = 34, kCheck = 20;
// The indent of each level of the tree; deeper levels indent no further.
constexpr int32_t kIndentStep = 12, kMaxIndentDepth = 8;
// General "Flags": popup descriptions over the styles.
constexpr uint32_t gfStyleDescriptions = 0x800;
// The command of a double click: apply the highlighted style.
constexpr int32_t cmdApplyHighlightedStyle = 9615;

bool LessIgnoringCase(const std::u16string& a, const std::u16string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return LowerCaseChar16(x) < LowerCaseChar16(y); });
}

}  // namespace

TStylePanel* GetStylePanel() { return gPanel; }

TStylePanel::TStylePanel(TComponent* owner) : TCustomControl(owner) {
  gPanel = this;
  SetFocusable(false);
  FList = new TNonFlickListBox(this);
  FList->SetParent(this);
  FList->Style = TListBoxStyle::lbOwnerDrawFixed;
  FList->SetItemHeight(ScaleByDpi(kRow));
  FList->OnDrawItem = [this](TListBox*, int index, const TRect& rect, uint32_t state) { DrawRow(index, rect, state); };
  FList->OnSelect = [this](TListBox*) { ListSelect(); };
  FList->OnDblClick = [](TControl*) { ExecuteCommand(cmdApplyHighlightedStyle); };
  FDescriptions = new TCheckBox(this);
  FDescriptions->SetParent(this);
  FDescriptions->SetCaption(Txt(txtFpPopupDescriptions));
  FDescriptions->SetChecked((GeneralOptions.FlagsDOn & gfStyleDescriptions) != 0);
  FDescriptions->OnClick = [this](TControl*) {
    if (FDescriptions->Checked())
      GeneralOptions.FlagsDOn |= gfStyleDescriptions;
    else
      GeneralOptions.FlagsDOn &= ~gfStyleDescriptions;
  };
  Layout();
}

TStylePanel::~TStylePanel() {
  if (gPanel == this) gPanel = nullptr;
}

void TStylePanel::Layout() {
  const int32_t m = ScaleByDpi(kMargin), top = ScaleByDpi(kTitle), check = ScaleByDpi(kCheck);
  const int32_t w = std::max(0, ClientWidth() - 2 * m);
  const int32_t listHeight = std::max(0, ClientHeight() - top - check - 2 * m);
  FList->SetBounds(m, top, w, listHeight);
  FDescriptions->SetBounds(m, top + listHeight + m, w, check);
}

void TStylePanel::Resize() {
  TCustomControl::Resize();
  Layout();
}

void TStylePanel::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = InterfaceColors.Panel;
  c.FillRect(TRect{0, 0, ClientWidth(), ClientHeight()});
  TFontSpec font = Font();
  font.Style = fsBold;
  font.Color = InterfaceColors.Text;
  c.Font = font;
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOut(ScaleByDpi(kMargin), ScaleByDpi(3), Txt(txtSpStyles));
  c.Brush.Style = TBrushStyle::bsSolid;
}

int32_t TStylePanel::RowOfStyle(int32_t style) const {
  for (size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i].second == style) return static_cast<int32_t>(i);
  return -1;
}

int32_t TStylePanel::HighlightedStyle() {
  TDoc* doc = GetActiveDoc();
  if (!doc || doc->Serial != FSerial) return -1;
  const int32_t row = FList->ItemIndex();
  return row >= 0 && row < static_cast<int32_t>(FRows.size()) ? FRows[static_cast<size_t>(row)].second : -1;
}

std::u16string TStylePanel::HighlightedName() {
  TDoc* doc = GetActiveDoc();
  const int32_t style = HighlightedStyle();
  return doc && doc->Styles->IsValidIndex(style) ? doc->Styles->Style(style)->DisplayName : std::u16string();
}

void TStylePanel::HighlightStyle(int32_t style) {
  TDoc* doc = GetActiveDoc();
  if (!doc) return;
  if (doc->Styles->IsValidIndex(style))
    FPicked[doc->Serial] = doc->Styles->Style(style)->InternalName;
  else
    FPicked.erase(doc->Serial);
  if (doc->Serial == FSerial) {
    FReady = false;
    FList->SetItemIndex(RowOfStyle(style));
    FReady = true;
  }
  MarkUiDirty();
}

void TStylePanel::ListSelect() {
  if (!FReady) return;
  const int32_t row = FList->ItemIndex();
  if (row >= 0 && row < static_cast<int32_t>(FRows.size())) HighlightStyle(FRows[static_cast<size_t>(row)].second);
}

void TStylePanel::Refresh() {
  TDoc* doc = GetActiveDoc();
  // The choices of documents that closed go.
  const std::vector<TDoc*> open = GetOpenDocumentsService().OpenDocuments();
  std::erase_if(FPicked, [&](const auto& entry) {
    return std::none_of(open.begin(), open.end(), [&](const TDoc* d) { return d->Serial == entry.first; });
  });
  if (!doc) {
    FSerial = 0;
    FRows.clear();
    FReady = false;
    FList->Clear();
    FReady = true;
    return;
  }
  if (FormatRunState(*doc).PreviewState != 0) return;
  const TStyleList& styles = *doc->Styles;
  std::vector<std::pair<std::u16string, int32_t>> rows;
  rows.reserve(static_cast<size_t>(styles.Count()));
  // The tree of based-on relations (or the list) of the Style dialog; by
  // name without the dialogs.
  std::vector<int32_t> order, depths;
  if (GetStyleDialogs().StyleRows(*doc, order, depths) && order.size() == depths.size()) {
    for (int32_t style : order)
      if (styles.IsValidIndex(style)) rows.emplace_back(styles.Style(style)->DisplayName, style);
    if (rows.size() != order.size()) depths.assign(rows.size(), 0);
  } else {
    for (int32_t i = 0; i < styles.Count(); ++i) rows.emplace_back(styles.Style(i)->DisplayName, i);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return LessIgnoringCase(a.first, b.first); });
    depths.assign(rows.size(), 0);
  }

  // The style to highlight: the user's choice while it exists, else the
  // style of the selection's paragraphs (none when they differ).
  int32_t highlighted = -1;
  if (auto picked = FPicked.find(doc->Serial); picked != FPicked.end()) {
    highlighted = styles.FindByInternalName(picked->second);
    if (highlighted < 0) FPicked.erase(picked);
  }
  const bool fromParagraph = highlighted < 0;
  if (fromParagraph) {
    const int32_t style = ParFormatGetProp(doc->SelectionParFormat, ppStyle);
    if (styles.IsValidIndex(style)) highlighted = style;
  }

  FReady = false;
  if (doc->Serial != FSerial || rows != FRows || depths != FDepths) {
    FSerial = doc->Serial;
    FRows = std::move(rows);
    FDepths = std::move(depths);
    TStringList items;
    for (const auto& row : FRows) items.Add(Utf16ToUtf8(row.first));
    FList->SetItems(items);
  }
  const int32_t row = RowOfStyle(highlighted);
  if (FList->ItemIndex() != row) {
    FList->SetItemIndex(row);
    if (row >= 0 && fromParagraph) FList->MakeVisible(row);
  }
  FReady = true;
  FDescriptions->SetChecked((GeneralOptions.FlagsDOn & gfStyleDescriptions) != 0);
}

void TStylePanel::DrawRow(int32_t index, const TRect& rect, uint32_t state) {
  TDoc* doc = GetActiveDoc();
  if (!doc || doc->Serial != FSerial || index < 0 || index >= static_cast<int32_t>(FRows.size())) return;
  const int32_t style = FRows[static_cast<size_t>(index)].second;
  if (!doc->Styles->IsValidIndex(style)) return;
  TCharFormat format{};
  ApplyStyleChain(*doc->Styles->Style(style), &format, nullptr, 0);
  format[cpSize] = std::clamp(format[cpSize] == UndefinedProp ? 24 : format[cpSize], 8, 28);
  // A style is indented under its based-on style.
  TRect sample = rect;
  const int32_t depth = static_cast<size_t>(index) < FDepths.size() ? FDepths[static_cast<size_t>(index)] : 0;
  if (depth > 0) {
    sample.Left = std::min(rect.Right, rect.Left + std::min(depth, kMaxIndentDepth) * ScaleByDpi(kIndentStep));
    TCanvas& c = FList->Canvas();
    c.Brush.Color = FList->Color() == clDefault ? InterfaceColors.Surface : FList->Color();
    c.FillRect(TRect{rect.Left, rect.Top, sample.Left, rect.Bottom});
  }
  DrawFormatSample(FList->Canvas(), sample, FRows[static_cast<size_t>(index)].first, format,
                   (state & odSelected) ? TSampleFrame::Selected : TSampleFrame::None);
}

void ApplyStyleToSelection(TDoc& doc, int32_t style) {
  if (!doc.Styles->IsValidIndex(style)) return;
  auto info = std::make_unique<TFormatStyleListInfo>(nullptr);
  info->StyleToApply = style;
  doc.DoDataOperation(ocApplyStyleListChanges, info.release());
}
