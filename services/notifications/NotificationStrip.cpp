/*
 * Runs the one pop-up window that shows the notification text, and turns the user's actions in it
 * into calls to the notifications. The notifications open and close it through the two callbacks
 * registered at the end. Opening fills the box with the current text, sizes the window to it and
 * puts it above the anchor. A link click goes back as the link's two numbers. A closing can start
 * on either side, and gWindow tells the two apart.
 */
#include "services/notifications/NotificationStrip.h"

#include <algorithm>

#include "foundation/controls/HyperBox.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/seams/MainWindowService.h"
#include "platform/input/Keys.h"
#include "platform/system/SystemInfo.h"
#include "services/notifications/Notifications.h"

namespace {

// The strip's width in interface units.
constexpr int32_t kStripWidth = 280;

TNotificationForm* gWindow = nullptr;
TRect gAnchor;

TRect AnchorOrDefault() {
  // An anchor that was not set is zero on all sides, so its width test fails and a one-pixel
  // anchor in the corner stands in.
  if (gAnchor.Right > gAnchor.Left) return gAnchor;
  // No indicator known: the bottom right corner of the work area.
  const TRect work = GetMonitorWorkArea(nullptr);
  return TRect{work.Right - 1, work.Bottom - 1, work.Right, work.Bottom};
}

void OpenWindow() {
  if (!gWindow) {
    gWindow = new TNotificationForm(nullptr);
  }
  // The text goes in before Place, which counts its formatted lines to find the height. A window
  // that is already open is reused.
  gWindow->Box()->Text = NotificationStripText();
  gWindow->Place(AnchorOrDefault(), GetMonitorWorkArea(nullptr));
  gWindow->Show();
  gWindow->BringToFront();
}

void CloseWindow() {
  TNotificationForm* window = gWindow;
  if (!window) return;
  // Cleared before Release, so the destructor sees a closing it did not start and does not report
  // it back.
  gWindow = nullptr;
  window->Release();
}

}  // namespace

TNotificationForm::TNotificationForm(TComponent* owner) : TPopupStayOnTopForm(owner) {
  BorderStyle = TFormBorderStyle::bsNone;
  KeyPreview = true;
  FBox = new THyperBox(this);
  FBox->SetParent(this);
  FBox->Border = false;
  FBox->HandCursor = true;
  FBox->SetColor(GetSysColor(TSysColor::InfoBk));
  TFontSpec font = FBox->Font();
  font.Color = GetSysColor(TSysColor::InfoText);
  FBox->SetFont(font);
  FBox->OnLinkClick = [](THyperBox*, const THyperBoxHLink& link, TPoint, bool) {
    HandleNotificationLink(link.Id1, static_cast<uint32_t>(link.Id2));
  };
  FBox->OnLinkHint = [](THyperBox*, const THyperBoxHLink& link, std::string& hint) {
    hint = NotificationLinkHint(link.Id1, NotificationLinkData(link.Id1, static_cast<uint32_t>(link.Id2)));
  };
}

TNotificationForm::~TNotificationForm() {
  // gWindow is cleared before the notifications are told, because they call CloseWindow in turn,
  // which must not release this form again.
  if (gWindow != this) return;
  // Closed by losing activation: the entries count as seen.
  gWindow = nullptr;
  CloseNotificationStrip(false);
}

void TNotificationForm::Place(const TRect& anchor, const TRect& work) {
  const int32_t width = ScaleByUiFont(kStripWidth);
  // The height of 100 is provisional; the final one follows once the lines are counted.
  FBox->SetBounds(0, 0, width, 100);
  FBox->FormatText(width);
  const int32_t lineHeight = std::max(1, FBox->GetLineHeight());
  const int32_t lines = std::max<int32_t>(1, static_cast<int32_t>(FBox->Lines().size()));
  // At most two thirds of the work area: 1040 pixels and lines of 16 give 693 / 16 = 43 lines.
  const int32_t maxLines = std::max(1, (work.Bottom - work.Top) * 2 / 3 / lineHeight);
  FBox->VisibleLines = std::min(lines, maxLines);
  const int32_t height = lineHeight * FBox->VisibleLines + 2 * FBox->TopMargin();
  const int32_t gap = std::max(1, ScaleByUiFont(1));
  int32_t right = anchor.Right - gap;
  int32_t top = anchor.Top - gap - height;
  int32_t left = right - width;
  // Inside the work area.
  if (left + width > work.Right) left = work.Right - width;
  // The left and top limits come last, so a strip larger than the work area keeps its top left
  // corner visible.
  if (left < work.Left) left = work.Left;
  if (top < work.Top) top = work.Top;
  SetBounds(left, top, width, height);
  FBox->SetBounds(0, 0, width, height);
  FBox->FormatText(width);
}

void TNotificationForm::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == VK_ESCAPE) {
    key = 0;
    CloseNotificationStrip(false);
    return;
  }
  TPopupStayOnTopForm::KeyDown(key, shift);
}

TNotificationForm* NotificationStripWindow() { return gWindow; }

void SetNotificationAnchor(const TRect& anchor) { gAnchor = anchor; }

void InstallNotificationStripWindow() {
  TNotificationStripWindow window;
  window.Open = OpenWindow;
  window.Close = CloseWindow;
  SetNotificationStripWindow(window);
}
