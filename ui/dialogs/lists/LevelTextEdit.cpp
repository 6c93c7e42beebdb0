/*
 * An edit box for the number text of a list level, held as cells: a character, a surrogate pair or
 * a placeholder for a level. Keys, pasting and InsertPlaceholder change FCells and FCaret, then
 * call Reflow and after it Changed. Reflow has to follow each change, because it rebuilds FWidths
 * and the first visible cell FFirst, on which painting, clicks and the caret's position rely.
 */
#include "ui/dialogs/lists/LevelTextEdit.h"

#include <algorithm>
#include <cstring>

#include "document/editing/clipboard/ClipboardManager.h"
#include "foundation/controls/InterfaceColors.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/system/Shell.h"

namespace {

// Text starts this far in from the left edge; a cell must end this far
// before the right edge to be shown.
constexpr int32_t kInset = 3;

// The character code is the level itself, 0 to 8. Typing and pasting accept nothing below 32, so
// entered text cannot turn into a placeholder.
bool IsPlaceholder(const std::u16string& cell) { return cell.size() == 1 && cell[0] <= 8; }
bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The cells of a text: one per character, a surrogate pair together.
std::vector<std::u16string> CellsOf(std::u16string_view text) {
  std::vector<std::u16string> cells;
  for (size_t i = 0; i < text.size(); ++i) {
    // Half a pair without its partner becomes a cell of its own.
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
      cells.emplace_back(text.substr(i, 2));
      ++i;
    } else {
      cells.emplace_back(1, text[i]);
    }
  }
  return cells;
}

}  // namespace

TLevelTextEdit::TLevelTextEdit(TComponent* owner) : TCustomControl(owner) {
  SetCursor(TCursor::crIBeam);
  SetTabStop(true);
  SetFocusable(true);
}

void TLevelTextEdit::SetLevelText(const std::u16string& text) {
  FCells = CellsOf(text);
  if (FCells.size() > static_cast<size_t>(kMaxLevelTextCells)) FCells.resize(kMaxLevelTextCells);
  FCaret = std::clamp(FCaret, 0, CellCount());
  Reflow();
}

std::u16string TLevelTextEdit::LevelText() const {
  std::u16string text;
  for (const auto& cell : FCells) text += cell;
  return text;
}

void TLevelTextEdit::SetCaret(int32_t caret) {
  FCaret = std::clamp(caret, 0, CellCount());
  Reflow();
}

// A placeholder already in the text moves to the caret. With the cells a, 1, b and the caret at 3,
// erasing index 1 brings the caret to 2, and the insertion after b brings it back to 3. Erasing
// first also frees a cell, so the move works in a full box.
void TLevelTextEdit::InsertPlaceholder(int32_t level) {
  if (level < 0 || level > 8) return;
  const std::u16string cell(1, static_cast<char16_t>(level));
  const auto at = std::find(FCells.begin(), FCells.end(), cell);
  if (at != FCells.end()) {
    const auto index = static_cast<int32_t>(at - FCells.begin());
    FCells.erase(at);
    if (FCaret > index) --FCaret;
  }
  if (!InsertCell(cell)) {
    SystemBeep();
    return;
  }
  Reflow();
  Changed();
}

bool TLevelTextEdit::InsertCell(std::u16string cell) {
  if (CellCount() >= kMaxLevelTextCells) return false;
  FCells.insert(FCells.begin() + FCaret, std::move(cell));
  ++FCaret;
  return true;
}

// Without an OnDisplay handler a placeholder shows as "#" in the default colour. An empty text
// becomes a space so that the cell keeps a visible width. For ordinary characters colour is left
// untouched.
std::u16string TLevelTextEdit::DisplayText(const std::u16string& cell, TColor* colour) const {
  if (!IsPlaceholder(cell)) return cell;
  TColor c = 0xC0C0C0;
  std::u16string text = u"#";
  if (OnDisplay) OnDisplay(cell[0], c, text);
  if (colour) *colour = c;
  return text.empty() ? std::u16string(u" ") : text;
}

void TLevelTextEdit::Reflow() {
  TCanvas& canvas = Canvas();
  canvas.Font = Font();
  FWidths.clear();
  for (const auto& cell : FCells) FWidths.push_back(std::max(1, canvas.TextExtentW(DisplayText(cell, nullptr)).cx));
  const int32_t room = Width() - 2 * kInset;
  // Back while the cells from there on leave room at the end, then to the
  // caret, then forward until the caret shows.
  FFirst = std::clamp(FFirst, 0, CellCount());
  // Avoids an empty stretch at the right after deletions. With room for 100, five cells of 30 and
  // FFirst at 3, the cells from 2 on need 90, so FFirst becomes 2; from 1 on they need 120, and it
  // stops.
  while (FFirst > 0) {
    int32_t sum = 0;
    for (int32_t i = FFirst - 1; i < CellCount(); ++i) sum += FWidths[static_cast<size_t>(i)];
    if (sum > room) break;
    --FFirst;
  }
  if (FCaret < FFirst) FFirst = FCaret;
  while (FFirst < FCaret && FCaret > FFirst + VisibleCells()) ++FFirst;
  Invalidate();
  PlaceCaret();
}

int32_t TLevelTextEdit::VisibleCells() const {
  if (FCells.empty()) return 0;
  const int32_t room = Width() - 2 * kInset;
  int32_t sum = 0, n = 0;
  for (int32_t i = FFirst; i < CellCount() && i < static_cast<int32_t>(FWidths.size()); ++i) {
    sum += FWidths[static_cast<size_t>(i)];
    if (sum > room) break;
    ++n;
  }
  // Counting one cell even if it is too wide lets the forward scroll in Reflow stop with the cell
  // before the caret at the left edge instead of pushing it out too.
  return std::max(1, n);
}

int32_t TLevelTextEdit::CellAtX(int32_t x) const {
  int32_t left = kInset;
  for (int32_t i = FFirst; i < CellCount() && i < static_cast<int32_t>(FWidths.size()); ++i) {
    const int32_t w = FWidths[static_cast<size_t>(i)];
    // The middle of a cell decides: for one 10 wide that starts at 3, x = 7 puts the caret before
    // it and x = 8 after it.
    if (left + w / 2 > x) return i;
    left += w;
  }
  return CellCount();
}

void TLevelTextEdit::Changed() {
  if (OnChange) OnChange(this);
}

void TLevelTextEdit::KeyDown(uint16_t& key, TShiftState shift) {
  const bool ctrl = (shift & ssCtrl) != 0;
  switch (key) {
    case VK_BACK:
      if (FCaret > 0) {
        // The caret steps back first, so the cell to its left goes, a surrogate pair or
        // placeholder in one stroke.
        FCells.erase(FCells.begin() + --FCaret);
        Reflow();
        Changed();
      } else {
        SystemBeep();
      }
      break;
    case VK_DELETE:
      if (FCaret < CellCount()) {
        FCells.erase(FCells.begin() + FCaret);
        Reflow();
        Changed();
      } else {
        SystemBeep();
      }
      break;
    case VK_HOME: SetCaret(0); break;
    case VK_END: SetCaret(CellCount()); break;
    case VK_LEFT: SetCaret(FCaret - 1); break;
    case VK_RIGHT: SetCaret(FCaret + 1); break;
    case VK_INSERT:
      if (!(shift & ssShift)) return;
      Paste();
      break;
    case 'V':
      if (!ctrl) return;
      Paste();
      break;
    default: return;
  }
  // Only handled keys get here; the returns above leave the key as it was for others to act on.
  key = 0;
}

void TLevelTextEdit::KeyPress(char16_t& ch) {
  const char16_t c = ch;
  // Tab, Enter and Escape go on to the dialog: they move on, press its
  // default button and cancel it.
  if (c < 32) return;
  ch = 0;
  std::u16string cell;
  // A surrogate pair arrives as two calls. The high half waits in FPendingHigh for the low one; a
  // low half with nothing waiting is dropped, and an ordinary character discards a waiting half.
  if (IsHigh(c)) {
    FPendingHigh = c;
    return;
  }
  if (IsLow(c)) {
    if (!FPendingHigh) return;
    cell = {FPendingHigh, c};
  } else {
    cell.assign(1, c);
  }
  FPendingHigh = 0;
  if (!InsertCell(std::move(cell))) {
    SystemBeep();
    return;
  }
  Reflow();
  Changed();
}

void TLevelTextEdit::Paste() {
  TClipboardManager& clipboard = GetClipboardManager();
  // A clipboard that was already open is left open for whoever opened it.
  const bool wasOpen = clipboard.IsOpen();
  if (!wasOpen && !clipboard.Open(1000)) return;
  uint32_t format = CF_UNICODETEXT;
  const std::string bytes = clipboard.GetDataWithFallback(format);
  if (!wasOpen) clipboard.Close();
  // The call may change format to the one it fell back to; those bytes are not UTF-16 and are
  // ignored.
  if (format != CF_UNICODETEXT) return;
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  // At most 255 characters are looked at; the first below 32 ends it.
  if (text.size() > static_cast<size_t>(kMaxLevelTextCells)) text.resize(kMaxLevelTextCells);
  const auto stop = std::find_if(text.begin(), text.end(), [](char16_t c) { return c < 32; });
  // This also cuts off a terminating zero.
  text.erase(stop, text.end());
  for (auto& cell : CellsOf(text))
    if (!InsertCell(std::move(cell))) break;
  Reflow();
  Changed();
}

void TLevelTextEdit::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  // Set before the focus, since DoEnter places the caret from FCaret.
  FCaret = CellAtX(x);
  if (CanFocus()) SetFocus();
  Reflow();
}

void TLevelTextEdit::PlaceCaret() {
  if (!FFocused) return;
  int32_t x = kInset;
  for (int32_t i = FFirst; i < FCaret && i < static_cast<int32_t>(FWidths.size()); ++i)
    x += FWidths[static_cast<size_t>(i)];
  const int32_t h = std::abs(Font().Height) + 2;
  SetCaretPos(x, (Height() - h) / 2);
}

void TLevelTextEdit::DoEnter() {
  TCustomControl::DoEnter();
  // PlaceCaret does nothing while this is false, so it must be set first.
  FFocused = true;
  CreateCaret(1, std::abs(Font().Height) + 2);
  PlaceCaret();
  ShowCaret();
}

void TLevelTextEdit::DoExit() {
  TCustomControl::DoExit();
  FFocused = false;
  HideCaret();
  DestroyCaret();
}

void TLevelTextEdit::Paint() {
  TCanvas& c = Canvas();
  const int32_t w = Width(), h = Height();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = InterfaceColors.Surface;
  c.FillRect({0, 0, w, h});
  c.Brush.Color = InterfaceColors.Frame;
  c.FrameRect({0, 0, w, h});
  c.Font = Font();
  c.Font.Color = InterfaceColors.Text;
  int32_t x = kInset;
  for (int32_t i = FFirst; i < CellCount() && i < static_cast<int32_t>(FWidths.size()); ++i) {
    const int32_t cw = FWidths[static_cast<size_t>(i)];
    // A cell that would show only in part is left out, by the same limit VisibleCells uses.
    if (x + cw > w - kInset) break;
    TColor colour = 0;
    const std::u16string text = DisplayText(FCells[static_cast<size_t>(i)], &colour);
    const int32_t th = c.TextExtentW(text).cy;
    const int32_t top = (h - th) / 2;
    if (IsPlaceholder(FCells[static_cast<size_t>(i)])) {
      c.Brush.Color = colour;
      c.FillRect({x, top, x + cw, top + th});
      c.Font.Color = 0x000000;
    } else {
      c.Font.Color = InterfaceColors.Text;
    }
    // The clear brush keeps the text from painting over a placeholder's background; the next fill
    // needs it solid again.
    c.Brush.Style = TBrushStyle::bsClear;
    c.TextOutW(x, top, text);
    c.Brush.Style = TBrushStyle::bsSolid;
    x += cw;
  }
}
