/*
 * Shows a borderless pop-up list in which the user picks a string by mouse, keys or typing its
 * beginning, and reports its index through a callback. Once the form is built, the selection
 * changes through Select and the visible window moves through Select or Scroll, both of which
 * repaint and place the caret again. Lists too tall for the monitor get three scroll buttons above
 * and three below, and the main window's ticker hook repeats a held one. The destructor stores the
 * position in g_remembered, where the next list looks for it.
 */
#include "ui/commands/forms/BrowseStringList.h"

#include <algorithm>

#include "platform/base/TextCompare.h"
#include "platform/graphics/GdiExtras.h"
#include "platform/input/App.h"
#include "platform/input/Keys.h"
#include "platform/system/Shell.h"
#include "platform/system/SystemInfo.h"
#include "ui/commands/mainwindow/MainForm.h"

namespace {

// What a closed list remembers: its top item and its selected item, each
// with its text.
struct TRemembered {
  // With these starting values the first list opens at item 0, whether or not the empty text
  // matches.
  int32_t Top = 0;
  std::string TopText;
  int32_t Selected = 0;
  std::string SelectedText;
};
TRemembered g_remembered;
// Raised by the constructor and lowered by the destructor, so a list counts as open until it is
// destroyed.
int g_open = 0;

constexpr TColor kBackground = RGBColor(255, 255, 255);
constexpr TColor kText = RGBColor(0, 0, 0);
constexpr TColor kDisabled = RGBColor(170, 170, 170);
constexpr TColor kSelectedBack = RGBColor(42, 144, 255);
constexpr TColor kSelectedText = RGBColor(255, 255, 255);

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  // Compares as many bytes of the text as the prefix has; a shorter text never fits.
  return text.size() >= prefix.size() && AnsiSameText(std::string_view(text).substr(0, prefix.size()), prefix);
}

// Encodes one UTF-16 unit as one, two or three bytes of UTF-8, since the items and FPrefix are
// byte strings. U+00E9 takes the middle branch and gives C3 A9; U+20AC takes the last and gives E2
// 82 AC.
std::string Utf8Of(char16_t ch) {
  std::string s;
  if (ch < 0x80) {
    s += static_cast<char>(ch);
  } else if (ch < 0x800) {
    s += static_cast<char>(0xC0 | (ch >> 6));
    s += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (ch >> 12));
    s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return s;
}

}  // namespace

bool BrowseStringListOpen() { return g_open > 0; }

// Returns as soon as the list is shown; the choice is called later, from Choose. The form has no
// owner and releases itself when an item is chosen or Escape is pressed. With no items nothing
// opens and the choice isn't called.
void ShowBrowseStringList(const std::vector<std::string>& items, TPoint screenPoint, TBrowseChoice choice) {
  if (items.empty()) return;
  auto* form = new TBrowseStrListForm(items, std::move(choice), screenPoint.Y, screenPoint.X);
  form->Show();
  form->SetFocus();
}

TBrowseStrListForm::TBrowseStrListForm(const std::vector<std::string>& items, TBrowseChoice choice, int32_t y,
                                       int32_t x)
    : TForm(nullptr), FItems(items), FChoice(std::move(choice)) {
  ++g_open;
  BorderStyle = TFormBorderStyle::bsNone;
  SetStayOnTop(true);
  TForm* main = GetMainForm();
  const TRect monitor = GetMonitorRect(main);
  const TRect work = GetMonitorWorkArea(main);
  int32_t tallest = 0, widest = 0;
  for (const std::string& item : FItems) {
    // An empty item is measured as "Ag", so that a list of blank texts still gets rows of a usable
    // height.
    tallest = std::max(tallest, Canvas().TextHeight(item.empty() ? std::string("Ag") : item));
    widest = std::max(widest, Canvas().TextWidth(item));
  }
  FItemHeight = tallest + 6;
  // The width for the text, at most two thirds of the monitor. The sums below add a 17-pixel
  // margin on either side of it (34), and 3 more pixels on either side for the frame (40 in all).
  const int32_t c = std::min(monitor.Width() * 2 / 3, widest);
  const int32_t count = static_cast<int32_t>(FItems.size());
  const int32_t limit = monitor.Height() * 3 / 4;
  // On a monitor 1080 high the limit is 810. With rows of 20 pixels, 40 items need 806 and fit,
  // while 41 need 826 and switch to scrolling.
  FScrollMode = limit < count * FItemHeight + 6;
  int32_t height = 0;
  int32_t listTop = 3;
  if (FScrollMode) {
    // Rows that fit, including the two that the button strips take up; at least 3, so that one
    // item stays visible. With a limit of 810 and rows of 20 this is 40, which leaves 38 for
    // items.
    const int32_t g = std::max(3, (limit - 6) / FItemHeight);
    FVisibleRows = g - 2;
    height = g * FItemHeight + 6;
    const int32_t h = FItemHeight;
    // The top strip holds two squares and then a wide button that fills the rest up to c + 37, the
    // right edge of the list area.
    FButtons[nbFirst] = TRect{3, 3, 3 + h, 3 + h};
    FButtons[nbPageUp] = TRect{3 + h, 3, 3 + 2 * h, 3 + h};
    FButtons[nbLineUp] = TRect{3 + 2 * h, 3, c + 37, 3 + h};
    const int32_t bottom = height - h - 3;
    // The bottom strip mirrors this, with the wide button first. Its width leaves room for two
    // squares, so that the last one also ends at c + 37.
    FButtons[nbLineDown] = TRect{3, bottom, 3 + c - 2 * h + 34, bottom + h};
    FButtons[nbPageDown] = TRect{FButtons[nbLineDown].Right, bottom, FButtons[nbLineDown].Right + h, bottom + h};
    FButtons[nbLast] = TRect{FButtons[nbPageDown].Right, bottom, FButtons[nbPageDown].Right + h, bottom + h};
    listTop = h + 3;
  } else {
    FVisibleRows = count;
    height = count * FItemHeight + 6;
  }
  FListArea = TRect{3, listTop, 3 + c + 34, listTop + FVisibleRows * FItemHeight};
  // Where the list was left, when the same texts are still there.
  if (count >= g_remembered.Top + FVisibleRows && g_remembered.Top < count &&
      FItems[static_cast<size_t>(g_remembered.Top)] == g_remembered.TopText)
    FTopIndex = g_remembered.Top;
  // The selection is checked apart from the top item, so either can be restored alone. Without a
  // match the first visible row is selected.
  if (count > g_remembered.Selected && FItems[static_cast<size_t>(g_remembered.Selected)] == g_remembered.SelectedText)
    FSelected = g_remembered.Selected;
  else
    FSelected = FTopIndex;
  if (TMainForm* form = GetMainForm()) form->TickerHook = [this] { Tick(); };

  const int32_t width = c + 40;
  int32_t left = x, top = y;
  // Only x carries the request to centre; y is then ignored.
  if (x == kCentreOverMainWindow && main) {
    const TPoint origin = main->ClientToScreen(TPoint{0, 0});
    left = origin.X + (main->Width() - width) / 2;
    top = origin.Y + (main->Height() - height) / 2;
  } else if (x == kCentreOverMainWindow) {
    left = monitor.Left + (monitor.Width() - width) / 2;
    top = monitor.Top + (monitor.Height() - height) / 2;
  } else {
    // Moves the window back inside the monitor: 300 wide at x = 1800 on a monitor from 0 to 1920
    // goes to 1620. The outer max comes last, so a window that is too large keeps its left and top
    // edges visible.
    left = std::max(monitor.Left, std::min(left, monitor.Right - width));
    top = std::max(monitor.Top, std::min(top, work.Bottom - height));
  }
  SetBounds(left, top, width, height);
  PlaceCaret();
}

TBrowseStrListForm::~TBrowseStrListForm() {
  // Saved on every way of closing, Escape included.
  if (!FItems.empty()) {
    const size_t top = static_cast<size_t>(std::clamp<int32_t>(FTopIndex, 0, static_cast<int32_t>(FItems.size()) - 1));
    const size_t sel = static_cast<size_t>(std::clamp<int32_t>(FSelected, 0, static_cast<int32_t>(FItems.size()) - 1));
    g_remembered = TRemembered{FTopIndex, FItems[top], FSelected, FItems[sel]};
  }
  // The hook holds a pointer to this form and has to be gone before the form is.
  if (TMainForm* form = GetMainForm()) form->TickerHook = nullptr;
  --g_open;
}

void TBrowseStrListForm::Choose() {
  // Release may leave the form receiving events for a while; the flag keeps a second click or
  // Return from reporting twice.
  if (FDone) return;
  FDone = true;
  const int32_t index = FSelected;
  // Index and callback are copied first, because no member may be relied on after Release. The
  // callback comes last and is free to open another list.
  TBrowseChoice choice = FChoice;
  Release();
  if (choice) choice(index);
}

// Selects an item and scrolls just far enough to show it: with 10 visible rows from item 0, index
// 12 makes 3 the top item. The index isn't checked, so callers must pass a valid one.
void TBrowseStrListForm::Select(int32_t index) {
  if (index == FSelected) return;
  if (index < FTopIndex)
    FTopIndex = index;
  else if (index >= FTopIndex + FVisibleRows)
    FTopIndex = index - FVisibleRows + 1;
  FSelected = index;
  Invalidate();
  PlaceCaret();
}

void TBrowseStrListForm::Scroll(int code) {
  const int32_t count = static_cast<int32_t>(FItems.size());
  int32_t top = FTopIndex;
  switch (code) {
    case nbFirst: top = 0; break;
    // A page step keeps one row in view: 10 visible rows move by 9.
    case nbPageUp: top -= FVisibleRows - 1; break;
    case nbLineUp: --top; break;
    case nbLineDown: ++top; break;
    case nbPageDown: top += FVisibleRows - 1; break;
    // Too far on purpose; the limit below brings it back to the last full window. 41 items with 38
    // visible rows end at top item 3.
    case nbLast: top = count; break;
    default: return;
  }
  top = std::max(0, std::min(top, count - FVisibleRows));
  if (top == FTopIndex) return;
  FTopIndex = top;
  Invalidate();
  PlaceCaret();
}

bool TBrowseStrListForm::CanScroll(int code) const {
  // Relies on the order of the button codes: the three upward ones come first, up to nbLineUp.
  // Paint depends on the same order.
  if (code <= nbLineUp) return FTopIndex > 0;
  return FTopIndex + FVisibleRows < static_cast<int32_t>(FItems.size());
}

void TBrowseStrListForm::Tick() {
  if (FPressed == nbNone) return;
  const TPoint p = ScreenToClient(GetCursorPos());
  if (ButtonAt(p.X, p.Y) != FPressed) return;
  // The first tick on a held button only counts; scrolling starts with the second and goes on with
  // each one after it. Moving off the button pauses this without resetting the count.
  if (++FRepeat >= 2) Scroll(FPressed);
}

void TBrowseStrListForm::PlaceCaret() {
  if (FSelected < 0 || FSelected >= static_cast<int32_t>(FItems.size())) return;
  const std::string& item = FItems[static_cast<size_t>(FSelected)];
  // The typed prefix lasts only while the selected item begins with it, so moving to another item
  // by key or mouse can start the typing afresh. The caret stands after the typed part of the
  // item.
  if (!StartsWithIgnoringCase(item, FPrefix)) FPrefix.clear();
  SetCaretPos(FListArea.Left + 17 + Canvas().TextWidth(item.substr(0, FPrefix.size())),
              (FSelected - FTopIndex) * FItemHeight + FListArea.Top + 3);
}

int TBrowseStrListForm::ButtonAt(int32_t x, int32_t y) const {
  if (!FScrollMode) return nbNone;
  for (int i = 0; i < nbNone; ++i) {
    const TRect& r = FButtons[static_cast<size_t>(i)];
    // Right and bottom edges are excluded, so a point on the border of two adjoining buttons
    // belongs to one of them only.
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return i;
  }
  return nbNone;
}

int32_t TBrowseStrListForm::ItemAt(int32_t y) const {
  // With top item 5, an area starting at 23 and rows of 20, y = 65 gives 42 / 20 = 2, hence item
  // 7. Callers check first that the point is inside the list area.
  return (y - FListArea.Top) / std::max(1, FItemHeight) + FTopIndex;
}

void TBrowseStrListForm::KeyDown(uint16_t& key, TShiftState shift) {
  const int32_t last = static_cast<int32_t>(FItems.size()) - 1;
  int32_t index = FSelected;
  switch (key) {
    case VK_RETURN: Choose(); return;
    case VK_ESCAPE:
      // Marks the form as finished without calling the choice, so a later Choose does nothing
      // either.
      FDone = true;
      Release();
      return;
    case VK_PRIOR: index -= FVisibleRows - 1; break;
    case VK_NEXT: index += FVisibleRows - 1; break;
    case VK_HOME: index = 0; break;
    case VK_END: index = last; break;
    case VK_UP: --index; break;
    case VK_DOWN: ++index; break;
    default: TForm::KeyDown(key, shift); return;
  }
  // Steps past either end stop at the first or last item, which also gives Select the valid index
  // it needs.
  Select(std::max(0, std::min(index, last)));
}

void TBrowseStrListForm::KeyPress(char16_t& ch) {
  if (ch < 32) return;
  FPrefix += Utf8Of(ch);
  const auto match = std::find_if(FItems.begin(), FItems.end(),
                                  [this](const std::string& item) { return StartsWithIgnoringCase(item, FPrefix); });
  if (match == FItems.end()) {
    // One character that fits nothing discards the whole prefix, so the next one starts a new
    // search.
    FPrefix.clear();
    SystemBeep();
    PlaceCaret();
    return;
  }
  // A selected item that still fits is kept even if an earlier one fits too: with "Car" and "Card"
  // in the list and "Card" selected, typing "car" doesn't jump back to "Car".
  if (StartsWithIgnoringCase(FItems[static_cast<size_t>(FSelected)], FPrefix)) {
    Invalidate();
    PlaceCaret();
  } else {
    Select(static_cast<int32_t>(match - FItems.begin()));
  }
}

void TBrowseStrListForm::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TForm::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  if (x >= FListArea.Left && x < FListArea.Right && y >= FListArea.Top && y < FListArea.Bottom) {
    Select(std::min(ItemAt(y), static_cast<int32_t>(FItems.size()) - 1));
  } else {
    FPressed = ButtonAt(x, y);
    FRepeat = 0;
    // With the mouse captured, the release arrives here even outside the window and can end the
    // press.
    if (FPressed != nbNone) SetMouseCapture(true);
  }
  FPressSeen = true;
}

void TBrowseStrListForm::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TForm::MouseUp(button, shift, x, y);
  // A release whose press wasn't seen here, such as that of a click which opened the list, must
  // not choose an item.
  if (button != TMouseButton::mbLeft || !FPressSeen) return;
  FPressSeen = false;
  if (FPressed != nbNone) {
    // The line buttons step on release only if Tick hasn't scrolled yet (FRepeat below 2), so a
    // long hold doesn't add an extra line. The other four always step once more on release.
    const bool stepOnce =
        FPressed == nbFirst || FPressed == nbPageUp || FPressed == nbPageDown || FPressed == nbLast || FRepeat < 2;
    if (ButtonAt(x, y) == FPressed && stepOnce) Scroll(FPressed);
    SetMouseCapture(false);
    FPressed = nbNone;
    FRepeat = 0;
    return;
  }
  if (x >= FListArea.Left && x < FListArea.Right && y >= FListArea.Top && y < FListArea.Bottom) Choose();
}

void TBrowseStrListForm::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TForm::MouseMove(shift, x, y);
  // While a scroll button is held, passing over the list must not change the selection.
  if (FPressed != nbNone) return;
  if (x >= FListArea.Left && x < FListArea.Right && y >= FListArea.Top && y < FListArea.Bottom)
    Select(std::min(ItemAt(y), static_cast<int32_t>(FItems.size()) - 1));
}

bool TBrowseStrListForm::MouseWheel(TShiftState shift, int32_t delta, TPoint) {
  const bool forward = delta > 0;
  // A notch is 120 units, and smaller movements count as one. A delta of 240 scrolls 6 lines, or 2
  // pages with Shift, Ctrl or a mouse button held.
  const int notches = std::max(1, std::abs(delta) / 120);
  for (int n = 0; n < notches; ++n) {
    if (shift & (ssShift | ssCtrl | ssLeft | ssRight | ssMiddle)) {
      Scroll(forward ? nbPageUp : nbPageDown);
    } else {
      for (int i = 0; i < 3; ++i) Scroll(forward ? nbLineUp : nbLineDown);
    }
  }
  return true;
}

void TBrowseStrListForm::Paint() {
  TCanvas& c = Canvas();
  const TRect all = ClientRect();
  // Filling everything in grey and then all but the outermost pixel in white leaves a one-pixel
  // frame.
  c.Brush.Color = RGBColor(160, 160, 160);
  c.FillRect(all);
  c.Brush.Color = kBackground;
  c.FillRect(TRect{1, 1, all.Right - 1, all.Bottom - 1});
  auto drawButton = [&](int code) {
    const TRect& r = FButtons[static_cast<size_t>(code)];
    c.Brush.Color = CanScroll(code) ? kText : kDisabled;
    const int32_t mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
    const int32_t d = code <= nbLineUp ? -1 : 1;
    // A small triangle pointing up or down; the outer buttons get a bar.
    for (int32_t i = 0; i < 4; ++i) c.FillRect(TRect{mx - i, my - d * (2 - i), mx + i + 1, my - d * (2 - i) + 1});
    if (code == nbFirst || code == nbLast) c.FillRect(TRect{mx - 4, my - d * 4, mx + 5, my - d * 4 + 1});
    if (code == nbPageUp || code == nbPageDown)
      for (int32_t i = 0; i < 4; ++i) c.FillRect(TRect{mx - i, my - d * (5 - i), mx + i + 1, my - d * (5 - i) + 1});
  };
  if (FScrollMode)
    for (int code = nbFirst; code <= nbLineUp; ++code) drawButton(code);
  const int32_t rowWidth = all.Right - 6;
  for (int32_t row = 0; row < FVisibleRows; ++row) {
    const int32_t index = FTopIndex + row;
    if (index >= static_cast<int32_t>(FItems.size())) break;
    const TRect r{3, FListArea.Top + row * FItemHeight, 3 + rowWidth, FListArea.Top + (row + 1) * FItemHeight};
    const bool selected = index == FSelected;
    c.Brush.Color = selected ? kSelectedBack : kBackground;
    c.FillRect(r);
    c.Font.Color = selected ? kSelectedText : kText;
    // The clear brush keeps TextOut from painting over the row's colour; it is set back to solid
    // for the next FillRect. The clip cuts long texts 17 pixels before the right edge, matching
    // the left margin.
    c.Brush.Style = TBrushStyle::bsClear;
    c.SetClipRect(TRect{r.Left, r.Top, r.Right - 17, r.Bottom});
    c.TextOut(r.Left + 17, r.Top + 3, FItems[static_cast<size_t>(index)]);
    c.ClearClip();
    c.Brush.Style = TBrushStyle::bsSolid;
  }
  if (FScrollMode)
    for (int code = nbLineDown; code <= nbLast; ++code) drawButton(code);
}
