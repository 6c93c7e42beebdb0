#include "ui/commands/toolbars/FloatingToolbar.h"

#include <algorithm>
#include <climits>

#include "foundation/texts/TextLocalization.h"
#include "platform/input/App.h"
#include "foundation/controls/ScreenMetrics.h"
#include "platform/system/SystemInfo.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"

namespace {

TFullListPreviewForm* gPreview = nullptr;
constexpr int32_t kFullPreviewGlyph = 1000000024;
constexpr uint32_t kSelectObjectHelp = 37900;

}  // namespace

// ---------------------------------------------------------------- floating toolbar

const std::vector<int32_t>& TFloatingToolbar::KindCommands(uint8_t kind) {
  // Kind 0, the browse objects: Find, Heading, Hyperlink, Footnote,
  // Repetition, Table, Page; Graphic, Field, Bookmark, Endnote, Overlong
  // sentence, Section.
  static const std::vector<int32_t> kBrowse = {4230, 4232, 4236, 4238, 4240, 4242, 4234, -1,
                                               4231, 4235, 4237, 4239, 4241, 4233, 0};
  static const std::vector<int32_t> kNone = {0};
  return kind == 0 ? kBrowse : kNone;
}

TFloatingToolbar::TFloatingToolbar(TComponent* owner, uint8_t kind) : TForm(owner), FKind(kind) {
  SetHelpContext(kind == 0 ? kSelectObjectHelp : 0);
  SetCaption(kind == 0 ? Txt(txtSelectObject) : "");
  BorderStyle = TFormBorderStyle::bsToolWindow;
  SetStayOnTop(true);
  const TToolbarMetrics& m = ToolbarMetrics();
  int32_t x = m.P + 2, width = x, rows = 1;
  std::vector<int32_t> ids;
  for (int32_t id : KindCommands(kind)) {
    if (id == 0) break;
    if (id == -1) {
      x = m.P;
      ++rows;
    } else {
      x += m.S + m.P;
      width = std::max(width, x);
    }
    ids.push_back(id == -1 ? cbNewRow : id);
  }
  SetClientSize(width, rows * (m.S + m.P) + m.P + 2);
  FBar = new TCommandBar(this);
  FBar->SetParent(this);
  FBar->SetBounds(0, 0, width, ClientHeight());
  FBar->BuildControls(ids, 0, bcKeepSize, 0, INT32_MAX, width);
}

void TFloatingToolbar::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (KeepStoredPlace) {
    left = StoredLeft;
    top = StoredTop;
  }
  TForm::SetBounds(left, top, width, height);
}

void TFloatingToolbar::KeyDown(uint16_t& key, TShiftState shift) {
  // Any key closes the window.
  key = 0;
  Close();
}

void TFloatingToolbar::DoExit() {
  TForm::DoExit();
  Hide();
  if (OnFocusLost) OnFocusLost();
}

// ---------------------------------------------------------------- full preview

TRect PlaceFullPreview(const TFullPreviewItem& item, TPoint anchor, const TRect& workArea) {
  const int32_t width = item.Right - item.Left + 2, height = item.Bottom - item.Top + 2;
  int32_t left = std::min(anchor.X - 1, workArea.Right - width);
  left = std::max(left, workArea.Left);
  int32_t top = std::min(anchor.Y - item.Offset - 1, workArea.Bottom - height);
  top = std::max(top, workArea.Top);
  return TRect{left, top, left + width, top + height};
}

TFullListPreviewButtonForm::TFullListPreviewButtonForm(TComponent* owner) : THintWindow(owner) {
  const TToolbarMetrics& m = ToolbarMetrics();
  const int32_t glyphWidth = m.Scaled[20], glyphHeight = m.Scaled[19];
  int32_t side = 26 * m.Dpi / 96;
  if ((side & 1) != (glyphWidth & 1)) ++side;
  FButton = new TCommandBarButton(this);
  FButton->SetParent(this);
  FButton->Tag = kFullPreviewGlyph;
  FButton->GlyphId = kFullPreviewGlyph;
  FButton->GreyFrame = true;
  FButton->GlyphWidth = glyphWidth;
  FButton->GlyphHeight = glyphHeight;
  FButton->SetBounds(0, 0, side, side);
  FButton->Hint = Txt(txtFullPreview);
  FButton->ShowHint = true;
  FButton->OnClick = [this](TControl*) { ShowPreview(); };
  SetBounds(0, 0, side, side);
}

void TFullListPreviewButtonForm::Paint() {
  TCanvas& c = Canvas();
  c.Brush = TBrushSpec{GetSysColor(TSysColor::WindowFrame)};
  c.FillRect(ClientRect());
}

void TFullListPreviewButtonForm::ShowPreview() {
  Hide();
  if (gPreview) gPreview->ClosePreview();
  auto* preview = new TFullListPreviewForm(Provider, Item);
  const TScreenMetrics& sm = ScreenMetrics();
  const TRect r = PlaceFullPreview(Item, Anchor, sm.WorkArea);
  preview->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  preview->Show();
}

TFullListPreviewForm::TFullListPreviewForm(const THoverPreviewProvider* provider, const TFullPreviewItem& item)
    : TForm(nullptr), FProvider(provider), FItem(item) {
  BorderStyle = TFormBorderStyle::bsNone;
  SetPopup(true);
  gPreview = this;
}

TFullListPreviewForm::~TFullListPreviewForm() {
  if (gPreview == this) gPreview = nullptr;
}

void TFullListPreviewForm::Paint() {
  TCanvas& c = Canvas();
  c.Brush = TBrushSpec{clWhite};
  c.FillRect(ClientRect());
  if (FProvider && FProvider->PaintPreview) FProvider->PaintPreview(*this, FItem);
  c.Brush = TBrushSpec{GetSysColor(TSysColor::WindowFrame)};
  c.FrameRect(ClientRect());
}

void TFullListPreviewForm::ClosePreview() {
  if (FClosing) return;
  FClosing = true;
  if (gPreview == this) gPreview = nullptr;
  Hide();
  Release();
}

void TFullListPreviewForm::MouseDown(TMouseButton, TShiftState, int32_t, int32_t) { ClosePreview(); }

void TFullListPreviewForm::KeyDown(uint16_t& key, TShiftState) {
  key = 0;
  ClosePreview();
}

void TFullListPreviewForm::DoHide() {
  TForm::DoHide();
  // A pop-up closes itself when the user clicks elsewhere: the window goes
  // with it.
  if (!FClosing) ClosePreview();
}

TFullListPreviewForm* FullListPreviewWindow() { return gPreview; }
