/*
 * Runs a tool window holding one command bar, and an enlarged preview that opens from a button
 * hovering over a list item. For the preview, FullPreviewIdleStep asks the registered providers
 * about the pointer and stores the provider, item and anchor in the shared button window; a click
 * there makes a TFullListPreviewForm from them. gButton and gPreview point to the current windows
 * and are cleared when these go. Both windows keep plain pointers to the provider, so a provider
 * must be removed before it is destroyed.
 */
#include "ui/commands/toolbars/FloatingToolbar.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "foundation/CommandIds.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/WindowOwners.h"
#include "platform/graphics/GdiExtras.h"
#include "platform/input/App.h"
#include "platform/system/SystemInfo.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"

namespace {

TFullListPreviewForm* gPreview = nullptr;
TFullListPreviewButtonForm* gButton = nullptr;
// The pointers are borrowed, and the order is that of registration.
std::vector<const THoverPreviewProvider*> gProviders;
constexpr int32_t kFullPreviewGlyph = 1000000024;
constexpr uint32_t kSelectObjectHelp = 37900;

// The modal window that shows the provider's control: it owns the button
// and the preview while they serve it, since a modal window takes no input
// for windows it does not own (nil: the control is in no modal window).
TForm* ModalOwnerOf(const THoverPreviewProvider* provider) {
  TForm* form = provider && provider->Control ? GetParentForm(provider->Control) : nullptr;
  return form && form->IsModal() ? form : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- floating toolbar

const std::vector<int32_t>& TFloatingToolbar::KindCommands(uint8_t kind) {
  // Kind 0, the browse objects: Find, Heading, Hyperlink, Footnote,
  // Repetition, Table, Page; Graphic, Field, Bookmark, Endnote, Overlong
  // sentence, Section.
  static const std::vector<int32_t> kBrowse = {cmdFirstBrowseKind,
                                               cmdBrowseHeading,
                                               cmdBrowseHyperlink,
                                               cmdBrowseFootnote,
                                               cmdBrowseRepetition,
                                               cmdLastBrowseKind,
                                               cmdBrowsePage,
                                               -1,
                                               cmdBrowseGraphic,
                                               cmdBrowseField,
                                               cmdBrowseBookmark,
                                               cmdBrowseEndnote,
                                               cmdBrowseOverlongSentence,
                                               cmdBrowseSection,
                                               0};
  // The end mark alone: the constructor's loop stops at once and the bar gets no buttons.
  static const std::vector<int32_t> kNone = {0};
  return kind == 0 ? kBrowse : kNone;
}

// Walks the list once to find the number of rows and the widest row, because the window and the
// bar need their size before the controls are built.
TFloatingToolbar::TFloatingToolbar(TComponent* owner, uint8_t kind) : TForm(owner), FKind(kind) {
  SetHelpContext(kind == 0 ? kSelectObjectHelp : 0);
  SetCaption(kind == 0 ? Txt(txtSelectObject) : "");
  BorderStyle = TFormBorderStyle::bsToolWindow;
  SetStayOnTop(true);
  const TToolbarMetrics& m = ToolbarMetrics();
  // With S 22 and P 2, the first browse row starts at 4 and its seven buttons reach 4 + 7 * 24 =
  // 172. The second restarts at 2 and ends at 146, so the width stays 172. Two rows give a height
  // of 2 * 24 + 2 + 2 = 52.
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

TFloatingToolbar::~TFloatingToolbar() {
  if (OnGone) OnGone();
}

// Only the position is replaced; a new size still gets through.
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
  // The handler hears of the key only when Close has really hidden the window.
  if (!Visible() && OnFocusLost) OnFocusLost();
}

void TFloatingToolbar::DoExit() {
  TForm::DoExit();
  Hide();
  if (OnFocusLost) OnFocusLost();
}

// ---------------------------------------------------------------- full preview

TRect PlaceFullPreview(const TFullPreviewItem& item, TPoint anchor, const TRect& workArea) {
  // The frame takes one pixel on each side, so content 300 wide needs a window 302 wide. The
  // window starts one pixel before the anchor for the same reason, which puts the content itself
  // on the anchor.
  const int32_t width = item.Right - item.Left + 2, height = item.Bottom - item.Top + 2;
  // The right limit is applied before the left one, so a preview wider than the work area keeps
  // its left edge in view. In an area from 0 to 1920, a window 302 wide anchored at 1800 moves to
  // 1618, while one 2000 wide would get -80 and is brought back to 0.
  int32_t left = std::min(anchor.X - 1, workArea.Right - width);
  left = std::max(left, workArea.Left);
  // The offset raises the window: anchor 500 with offset 40 gives 459 before the limits. As with
  // the width, the top edge wins when the height does not fit.
  int32_t top = std::min(anchor.Y - item.Offset - 1, workArea.Bottom - height);
  top = std::max(top, workArea.Top);
  return TRect{left, top, left + width, top + height};
}

// Scales 26 pixels from 96 dpi, then makes the side odd or even like the glyph width, so that the
// glyph can have equal margins. At 120 dpi the side is 32; with a glyph 25 wide it becomes 33,
// which leaves 4 pixels on either side.
int32_t FullPreviewButtonSide() {
  const TToolbarMetrics& m = ToolbarMetrics();
  int32_t side = 26 * m.Dpi / 96;
  if ((side & 1) != (m.Scaled[20] & 1)) ++side;
  return side;
}

void AddHoverPreviewProvider(const THoverPreviewProvider* provider) {
  // Null and repeated registrations are ignored, so a provider is asked once per step.
  if (provider && std::find(gProviders.begin(), gProviders.end(), provider) == gProviders.end())
    gProviders.push_back(provider);
}

// Clears the pointers to the provider before hiding the windows, so that nothing they do while
// closing can reach it. The preview form outlives this call because its release is deferred.
void RemoveHoverPreviewProvider(const THoverPreviewProvider* provider) {
  std::erase(gProviders, provider);
  if (gButton && gButton->Provider == provider) {
    gButton->Provider = nullptr;
    gButton->Hide();
    // The button window is kept for the next provider, so it must not stay tied to a modal window
    // that may be going away.
    SetWindowOwner(*gButton, nullptr);
  }
  if (gPreview && gPreview->Provider() == provider) {
    gPreview->ForgetProvider();
    gPreview->ClosePreview();
  }
}

namespace {

class TMainPreviewHost : public TEnlargedPreviewHost {
 public:
  void AddProvider(const THoverPreviewProvider* provider) override { AddHoverPreviewProvider(provider); }
  void RemoveProvider(const THoverPreviewProvider* provider) override { RemoveHoverPreviewProvider(provider); }
  int32_t ButtonSide() override { return FullPreviewButtonSide(); }
};

TMainPreviewHost gHost;

}  // namespace

void RegisterEnlargedPreviewHost() { SetEnlargedPreviewHost(&gHost); }

void UnregisterEnlargedPreviewHost() {
  if (&GetEnlargedPreviewHost() == &gHost) SetEnlargedPreviewHost(nullptr);
}

TFullListPreviewButtonForm* FullPreviewButtonWindow() { return gButton; }

void FullPreviewIdleStep(TComponent* owner) {
  // The capture test keeps the button from appearing in the middle of a drag.
  if (gPreview || AnyMouseCapture() || gProviders.empty()) return;
  const TPoint pointer = GetCursorPos();
  TControl* under = ControlAtScreenPoint(pointer);
  // The pointer went onto the button: it stays.
  if (gButton && under && (under == gButton || under->Parent() == gButton)) return;
  for (auto it = gProviders.rbegin(); it != gProviders.rend(); ++it) {
    const THoverPreviewProvider* provider = *it;
    if (!under || under != provider->Control || !provider->HitTest) continue;
    TPoint position, anchor;
    TFullPreviewItem item;
    // A provider that declines does not end the search, so several providers can serve different
    // parts of one control.
    if (!provider->HitTest(pointer, position, item, anchor)) continue;
    if (!gButton) gButton = new TFullListPreviewButtonForm(owner);
    // A modal window of the item's control owns the button, so that it
    // takes clicks.
    if (gButton->Provider != provider) SetWindowOwner(*gButton, ModalOwnerOf(provider));
    // The click uses these stored values and does not ask HitTest again, so they must describe the
    // item the button is shown for.
    gButton->Provider = provider;
    gButton->Anchor = anchor;
    gButton->Item = item;
    const int32_t side = gButton->Width();
    const TRect wanted{position.X, position.Y, position.X + side, position.Y + side};
    // Idle steps repeat while the pointer rests; without this test each of them would show the
    // window again.
    if (!gButton->Visible() || gButton->ShownAt != wanted) {
      gButton->ActivateHint(wanted);
      gButton->ShownAt = wanted;
    }
    return;
  }
  // The button is only hidden and keeps its provider, so a return to the same one needs no change
  // of window owner.
  if (gButton && gButton->Visible()) gButton->Hide();
}

TFullListPreviewButtonForm::TFullListPreviewButtonForm(TComponent* owner) : THintWindow(owner) {
  const TToolbarMetrics& m = ToolbarMetrics();
  const int32_t glyphWidth = m.Scaled[20], glyphHeight = m.Scaled[19];
  const int32_t side = FullPreviewButtonSide();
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

TFullListPreviewButtonForm::~TFullListPreviewButtonForm() {
  // The owner may destroy the window; the next idle step that needs a button then makes a new one.
  if (gButton == this) gButton = nullptr;
}

void TFullListPreviewButtonForm::Paint() {
  TCanvas& c = Canvas();
  c.Brush = TBrushSpec{GetSysColor(TSysColor::WindowFrame)};
  c.FillRect(ClientRect());
}

void TFullListPreviewButtonForm::ShowPreview() {
  Hide();
  // This must come before the new form is made, whose constructor puts itself into gPreview.
  if (gPreview) gPreview->ClosePreview();
  auto* preview = new TFullListPreviewForm(Provider, Item);
  // A modal window of the item's control owns the preview, so that it
  // opens over it and takes input.
  if (TForm* modal = ModalOwnerOf(Provider)) SetWindowOwner(*preview, modal);
  const TScreenMetrics& sm = ScreenMetrics();
  const TRect r = PlaceFullPreview(Item, Anchor, sm.WorkArea);
  preview->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  preview->Show();
}

// The form has no component owner, so ClosePreview has to release it.
TFullListPreviewForm::TFullListPreviewForm(const THoverPreviewProvider* provider, const TFullPreviewItem& item)
    : TForm(nullptr), FProvider(provider), FItem(item) {
  BorderStyle = TFormBorderStyle::bsNone;
  SetPopup(true);
  gPreview = this;
}

TFullListPreviewForm::~TFullListPreviewForm() {
  // A closed form may be freed after a newer preview has opened, whose pointer must survive.
  if (gPreview == this) gPreview = nullptr;
}

void TFullListPreviewForm::Paint() {
  TCanvas& c = Canvas();
  c.Brush = TBrushSpec{clWhite};
  c.FillRect(ClientRect());
  // Without a provider only the white ground and the frame are painted. The frame comes last so
  // that the content cannot cover it.
  if (FProvider && FProvider->PaintPreview) FProvider->PaintPreview(Canvas(), FItem);
  c.Brush = TBrushSpec{GetSysColor(TSysColor::WindowFrame)};
  c.FrameRect(ClientRect());
}

// Can be called from the form's own mouse, key and hide handlers, which is why the form is
// released later and not deleted here. The flag stops the recursion, since Hide leads to DoHide
// and that would call this again.
void TFullListPreviewForm::ClosePreview() {
  if (FClosing) return;
  FClosing = true;
  // Cleared now and not at destruction, so that the idle step can offer the button again while the
  // form waits to be freed.
  if (gPreview == this) gPreview = nullptr;
  Hide();
  // Given back while the owner still exists.
  SetWindowOwner(*this, nullptr);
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
