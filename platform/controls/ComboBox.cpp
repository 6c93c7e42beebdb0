/*
 * Keeps a list of strings with one chosen index and shows the choice either in a child QLineEdit
 * or by painting it. SetStyle creates or removes the edit field, and the other methods test FEdit
 * to tell the two modes apart. The drop-down is a pop-up form with a list box, built at the first
 * DropDown and refilled at each opening. While it is open, ListSelect copies the highlight into
 * FItemIndex; CloseUp then keeps it or returns to FDropIndex, the index noted at opening. With the
 * list closed, keys and wheel go through StepSelection.
 */
#include "platform/controls/ComboBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/controls/KeyRouting.h"
#include "platform/input/Keys.h"
#include "platform/base/SysUtils.h"
#include "platform/system/SystemInfo.h"
#include "platform/qt/Host.h"

// A holder for the edit field, so that the header needs no toolkit type. Deleting the holder
// leaves the field alive: SetStyle deletes the field itself, and in the destructor the field goes
// later, as a child of the host's widget.
struct TComboEdit {
  QLineEdit* Edit;
};

namespace {

// The edit field of a combo box takes the focus for the combo; its key
// strokes go the combo's way first (the key hook, the combo's own keys,
// the form's Enter and Esc) and reach the field when nothing took them.
class TComboEditKeys : public QObject {
 public:
  TComboEditKeys(QObject* parent, TWidgetHost* host) : QObject(parent), FHost(host) {}

 protected:
  // Sees the field's events before the field does. Shortcut overrides are answered by the combo's
  // host; key presses and releases are offered to the host first and then given to the field by
  // hand; the rest passes through untouched.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::ShortcutOverride) return FHost->HandleEventProtected(e);
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return QObject::eventFilter(watched, e);
    // Cleared first, because PassingKey is compared by address: a pointer left from an earlier key
    // could match a new event that happens to lie at the same place.
    FHost->PassingKey = nullptr;
    if (FHost->HandleEventProtected(e)) return true;
    // The field's own handling; a key it leaves as well (Enter, Escape)
    // goes on up past the combo box, which had it first.
    static_cast<QObject*>(watched)->event(e);
    // An ignored key is passed by the toolkit to the parent widget, which is the combo. HandleKey
    // recognises the event by this pointer and lets it go by instead of handling it twice.
    if (!e->isAccepted()) FHost->PassingKey = e;
    // True whatever the field did with the key: it has had the event in the call above, and false
    // would deliver it a second time.
    return true;
  }

 private:
  TWidgetHost* FHost;
};

}  // namespace

TComboBox::TComboBox(TComponent* owner) : TCustomControl(owner) {
  // A click on the combo that closes its open list does not open it again.
  Host()->Widget->setAttribute(Qt::WA_NoMouseReplay);
  // Items are at least 16 high, otherwise the text height plus 2. The box adds 6 for its border
  // and margins, so a text height of 15 gives items of 17 and a box of 23.
  FItemHeight = std::max(16, Host()->MeasuringCanvas().TextMetrics().Height + 2);
  SetHeight(FItemHeight + 6);
  SetStyle(TComboBoxStyle::csDropDown);
}

// The list box is owned by the pop-up form and is deleted with it, so FList needs no delete of its
// own.
TComboBox::~TComboBox() {
  delete FEdit;
  delete FPopup;
}

// Can be called again with the same style: the field is created only when missing and removed only
// when present. FItemIndex is kept, but text typed into a removed field is lost.
void TComboBox::SetStyle(TComboBoxStyle s) {
  FStyle = s;
  if (s == TComboBoxStyle::csDropDown && !FEdit) {
    FEdit = new TComboEdit{new QLineEdit(Host()->Widget)};
    FEdit->Edit->setFrame(false);
    // The combo's own widget hands the focus to the field, so setting the focus on the combo puts
    // the caret into the text.
    Host()->Widget->setFocusProxy(FEdit->Edit);
    // The filter is a child of the field and is destroyed with it, so switching styles needs no
    // separate clean-up.
    FEdit->Edit->installEventFilter(new TComboEditKeys(FEdit->Edit, Host()));
    SelectTextOnEntry(FEdit->Edit);
    QObject::connect(FEdit->Edit, &QLineEdit::textEdited, [this] { CallProtected([this] { DoEditChange(); }); });
    PlaceEdit();
    FEdit->Edit->show();
  } else if (s != TComboBoxStyle::csDropDown && FEdit) {
    // The proxy is taken away before the field is deleted, while the widget it points to still
    // exists.
    Host()->Widget->setFocusProxy(nullptr);
    delete FEdit->Edit;
    delete FEdit;
    FEdit = nullptr;
  }
  Invalidate();
}

TRect TComboBox::EditRect() const {
  // The button is a square as high as the box without its border. A box of 100 by 22 has a button
  // 20 wide and the edit area 2, 2, 78, 20; in a box too narrow for both, the area shrinks to
  // width 0 and does not turn negative.
  const int32_t button = std::max(0, Height() - 2);
  return Rect(2, 2, std::max(2, Width() - 2 - button), Height() - 2);
}

void TComboBox::PlaceEdit() {
  if (!FEdit) return;
  const TRect r = EditRect();
  FEdit->Edit->setGeometry(r.Left, r.Top, r.Width(), r.Height());
}

void TComboBox::Resize() {
  PlaceEdit();
  TCustomControl::Resize();
}

int TComboBox::AddItem(const std::string& s, void* obj) {
  const int i = FItems.Add(s, obj);
  ItemsChanged();
  return i;
}

void TComboBox::Clear() {
  FItems.Clear();
  FItemIndex = -1;
  ItemsChanged();
}

void TComboBox::SetItems(const TStringList& items) {
  FItems.Assign(items);
  FItemIndex = -1;
  ItemsChanged();
}

// To be called after changing the strings through Items(): it drops an index that now lies past
// the end and brings a list box already built up to date. An index still in range stays, even if
// another string now stands there.
void TComboBox::ItemsChanged() {
  if (FItemIndex >= FItems.Count()) FItemIndex = -1;
  if (FList) FList->SetItems(FItems);
  Invalidate();
}

void TComboBox::SetItemIndex(int i) {
  // An index out of range means no choice. With an edit field, choosing -1 leaves the text
  // standing, since only a real item replaces it.
  if (i < -1 || i >= FItems.Count()) i = -1;
  FItemIndex = i;
  if (FEdit && i >= 0) DoSetEditText(FItems[i]);
  if (FList) FList->SetItemIndex(i);
  Invalidate();
}

std::string TComboBox::Caption() const {
  if (FEdit) return FEdit->Edit->text().toStdString();
  return FItemIndex >= 0 ? FItems[FItemIndex] : std::string();
}

void TComboBox::SelectAll() {
  if (FEdit) FEdit->Edit->selectAll();
}

void TComboBox::SetCaption(const std::string& s) {
  // With an edit field the text is shown as given and FItemIndex is not touched, even when an item
  // has the same text. Without one, the text can only choose an item, and a text not in the list
  // clears the choice through SetItemIndex.
  FCaption = s;
  if (FEdit) {
    FSettingText = true;
    FEdit->Edit->setText(QString::fromStdString(s));
    // Text set by the program shows from its start, as a user reads it.
    FEdit->Edit->setCursorPosition(0);
    FSettingText = false;
    return;
  }
  SetItemIndex(FItems.IndexOf(s));
}

void TComboBox::SetItemHeight(int h) {
  FItemHeight = std::max(1, h);
  SetHeight(FItemHeight + 6);
  if (FList) FList->SetItemHeight(FItemHeight);
  Invalidate();
}

void TComboBox::DoSelChange() {
  if (OnChange) OnChange(this);
  if (OnSelect) OnSelect(this);
}

void TComboBox::DoDropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TComboBox::DoCloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TComboBox::DoSetEditText(const std::string& text) {
  if (!FEdit) return;
  FSettingText = true;
  FEdit->Edit->setText(QString::fromStdString(text));
  FEdit->Edit->setCursorPosition(0);
  FSettingText = false;
}

void TComboBox::DoEditChange() {
  // FSettingText is up while the combo writes the field itself, so that OnChange reports the
  // user's typing and not the program's text.
  if (FSettingText) return;
  if (OnChange) OnChange(this);
}

// The target is pulled back into the list, so stepping up from the first item or down from the
// last ends at the current index, and returns without a notification. The edit text is replaced
// before DoSelChange, so a handler reading Caption gets the new item.
void TComboBox::StepSelection(int index) {
  index = std::clamp(index, 0, FItems.Count() - 1);
  if (FItems.Count() == 0 || index == FItemIndex) return;
  FItemIndex = index;
  DoSetEditText(FItems[index]);
  Invalidate();
  DoSelChange();
}

void TComboBox::DropDown() {
  if (FDroppedDown) return;
  // Runs before the list is filled and measured, so an OnDropDown handler can still change the
  // items and have them shown in this opening.
  DoDropDown();
  // The pop-up and its handlers are made once and reused; what can change between openings (font,
  // items, height, choice) is set again below.
  if (!FPopup) {
    FPopup = new TForm(nullptr);
    FPopup->SetPopup(true);
    FList = new TListBox(FPopup);
    FList->SetParent(FPopup);
    FList->Style = TListBoxStyle::lbOwnerDrawFixed;
    FList->OnDrawItem = [this](TListBox* list, int index, const TRect& rect, uint32_t state) {
      // The list box is owner-drawn in all styles; the program's handler is asked only in
      // csOwnerDrawFixed, and the other styles draw the plain text here.
      if (OnDrawItem && FStyle == TComboBoxStyle::csOwnerDrawFixed) {
        OnDrawItem(this, list->Canvas(), index, rect, state);
        return;
      }
      TCanvas& c = list->Canvas();
      c.FillRect(rect);
      c.Brush.Style = TBrushStyle::bsClear;
      const std::u16string text = Utf8ToUtf16(FItems[index]);
      c.TextOutW(rect.Left + 2, (rect.Top + rect.Bottom - c.TextExtentW(text).cy) / 2, text);
      c.Brush.Style = TBrushStyle::bsSolid;
    };
    FList->OnSelect = [this](TListBox*) { ListSelect(); };
    // The choice is made on releasing the left button over an item, so the user can press, move
    // and release on another row. A release below the last item leaves the list open.
    FList->OnMouseUp = [this](TControl*, TMouseButton b, TShiftState, int32_t x, int32_t y) {
      if (b == TMouseButton::mbLeft && FList->ItemAtPos(x, y) >= 0) CloseUp(true);
    };
    FList->OnKeyDown = [this](TControl*, uint16_t& key, TShiftState) {
      if (key == VK_RETURN) {
        key = 0;
        CloseUp(true);
      } else if (key == VK_ESCAPE) {
        key = 0;
        CloseUp(false);
      }
    };
    // Closed from outside (a click elsewhere): the selection is cancelled.
    FPopup->OnHide = [this](TForm*) {
      if (FDroppedDown) CloseUp(false);
    };
  }
  if (!(FList->Font() == Font())) FList->SetFont(Font());
  FList->SetItems(FItems);
  FList->SetItemHeight(FItemHeight);
  FList->SetItemIndex(FItemIndex);
  // Between one row and DropDownCount: 3 items with a limit of 8 give 3 rows, an empty list gives
  // 1. With items 16 high, 3 rows make a pop-up of 3 * 16 + 2 = 50.
  const int rows = std::max(1, std::min(FItems.Count(), DropDownCount));
  int32_t width = std::max(Width(), DropDownWidth);
  // The open list shows its items whole (within half the screen), also
  // when the box is narrower than its longest item.
  QRect screen(0, 0, 1024, 768);
  if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->availableGeometry();
  if (FStyle != TComboBoxStyle::csOwnerDrawFixed) {
    TCanvas& c = FList->Canvas();
    c.Font = Font();
    int32_t widest = 0;
    for (int i = 0; i < FItems.Count(); ++i) widest = std::max(widest, c.TextExtentW(Utf8ToUtf16(FItems[i])).cx);
    // A scroll bar takes room from the text only when there are more items than rows, so its width
    // is added just then.
    const int32_t bar = FItems.Count() > rows ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    width = std::max(width, std::min<int32_t>(widest + 8 + bar, screen.width() / 2));
  }
  TPoint p = ClientToScreen(TPoint{0, Height()});
  // Shifts the list left when it would pass the right edge of the screen, but not beyond the left
  // edge. QRect::right() is the last column inside, hence the + 1.
  if (p.X + width > screen.right() + 1) p.X = std::max<int32_t>(screen.left(), screen.right() + 1 - width);
  FPopup->SetBounds(p.X, p.Y, width, rows * FItemHeight + 2);
  FList->SetBounds(0, 0, width, rows * FItemHeight + 2);
  // FDropIndex is what a cancel returns to. FDroppedDown is set after the list has its items and
  // index, because ListSelect ignores selections until then and filling the list must not count as
  // the user's choice.
  FDropIndex = FItemIndex;
  FDroppedDown = true;
  FPopup->Show();
  FList->SetFocus();
  Invalidate();
}

void TComboBox::ListSelect() {
  if (!FDroppedDown) return;
  // The combo follows the highlight at once, so ItemIndex() is current in the handlers. The edit
  // field's text waits until CloseUp.
  FItemIndex = FList->ItemIndex();
  Invalidate();
  DoSelChange();
}

// A second call does nothing. The end notification comes first, while DroppedDown() is still true;
// DoCloseUp follows once the list is hidden, and a last selection change, if there is one, comes
// after that.
void TComboBox::CloseUp(bool choose) {
  if (!FDroppedDown) return;
  if (choose)
    DoSelEndOk();
  else
    DoSelEndCancel();
  // Must be cleared before Hide: the pop-up's OnHide calls CloseUp(false) while the flag stands,
  // which would cancel a choice just being made.
  FDroppedDown = false;
  if (!choose) FItemIndex = FDropIndex;
  if (FPopup && FPopup->Visible()) FPopup->Hide();
  Invalidate();
  DoCloseUp();
  // Opened at item 2, moved to 4 and cancelled: FItemIndex is back at 2 already, so the list box,
  // still at 4, is what shows that handlers were told of another item and need one more change.
  // Chosen instead, FItemIndex 4 differs from 2 and is reported the same way.
  const bool reverted = !choose && FList && FList->ItemIndex() != FDropIndex;
  if (reverted) FList->SetItemIndex(FDropIndex);
  if (FItemIndex != FDropIndex || reverted) {
    if (FItemIndex >= 0) DoSetEditText(FItems[FItemIndex]);
    DoSelChange();
  }
}

void TComboBox::Paint() {
  TCanvas& c = Canvas();
  const bool enabled = EnabledWithParents();
  c.Brush = TBrushSpec{GetSysColor(TSysColor::WindowFrame)};
  c.FrameRect(ClientRect());
  // Disabled: the face colour behind grey text and a grey arrow.
  const TColor back = !enabled               ? GetSysColor(TSysColor::BtnFace)
                      : Color() == clDefault ? GetSysColor(TSysColor::Window)
                                             : Color();
  c.Brush = TBrushSpec{back};
  c.FillRect(Rect(1, 1, Width() - 1, Height() - 1));
  const TRect edit = EditRect();
  // An edit field covers this area and draws its own text, so the chosen item is painted only in
  // the list styles.
  if (!FEdit) {
    c.Font = Font();
    if (!enabled) c.Font.Color = GetSysColor(TSysColor::GrayText);
    const uint32_t state = !enabled ? odDisabled : Focused() ? odFocused | odSelected : 0;
    DrawEditArea(c, edit, odComboBoxEdit | state);
  }
  // The button with its arrow.
  const TRect b = Rect(edit.Right, 1, Width() - 1, Height() - 1);
  c.Brush = TBrushSpec{GetSysColor(TSysColor::BtnFace)};
  c.FillRect(b);
  const int32_t cx = (b.Left + b.Right) / 2, cy = (b.Top + b.Bottom) / 2;
  const TColor arrow = enabled ? GetSysColor(TSysColor::BtnText) : GetSysColor(TSysColor::GrayText);
  c.Pen = TPenSpec{arrow};
  c.Brush = TBrushSpec{arrow};
  c.Polygon({{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
}

std::string TComboBox::HintAt(int32_t x, int32_t y, TRect& bound) {
  const std::string text = Caption();
  if (!text.empty() && FStyle != TComboBoxStyle::csOwnerDrawFixed) {
    TCanvas& c = Canvas();
    c.Font = Font();
    // The 4 stands for the margins beside the text: in an edit area 76 wide, a text of 73 counts
    // as cut off and is shown as the hint.
    if (c.TextExtentW(Utf8ToUtf16(text)).cx + 4 > EditRect().Width()) {
      bound = ClientRect();
      return text;
    }
  }
  return TCustomControl::HintAt(x, y, bound);
}

void TComboBox::DrawEditArea(TCanvas& c, const TRect& edit, uint32_t state) {
  // The brush and font come set for the state, as for the items of the
  // list.
  if (state & odSelected) {
    c.Brush = TBrushSpec{GetSysColor(TSysColor::Highlight)};
    c.Font.Color = GetSysColor(TSysColor::HighlightText);
  }
  // The program's handler is called even when nothing is chosen and must then expect index -1. The
  // default drawing below stops at that index and leaves the background.
  if (FStyle == TComboBoxStyle::csOwnerDrawFixed && OnDrawItem) {
    OnDrawItem(this, c, FItemIndex, edit, state);
    return;
  }
  if (FItemIndex < 0) return;
  if (state & odSelected) c.FillRect(edit);
  const std::u16string text = Utf8ToUtf16(FItems[FItemIndex]);
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOutW(edit.Left + 2, (edit.Top + edit.Bottom - c.TextExtentW(text).cy) / 2, text);
  c.Brush.Style = TBrushStyle::bsSolid;
}

void TComboBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  // The second press of a double click is ignored; it would undo at once what the first press did.
  if (button != TMouseButton::mbLeft || (shift & ssDouble)) return;
  if (FDroppedDown)
    CloseUp(false);
  else
    DropDown();
}

void TComboBox::KeyDown(uint16_t& key, TShiftState shift) {
  // The inherited handler runs first, so an OnKeyDown that sets the key to 0 keeps the combo from
  // acting on it.
  TCustomControl::KeyDown(key, shift);
  if (!key) return;
  if ((key == VK_DOWN && (shift & ssAlt)) || key == VK_F4) {
    key = 0;
    DropDown();
    return;
  }
  switch (key) {
    case VK_UP: StepSelection(FItemIndex < 0 ? 0 : FItemIndex - 1); break;
    case VK_DOWN: StepSelection(FItemIndex + 1); break;
    // Home and End move the edit field's caret; without one they choose
    // the first or last item.
    case VK_HOME:
      if (FEdit) return;
      StepSelection(0);
      break;
    case VK_END:
      if (FEdit) return;
      StepSelection(FItems.Count() - 1);
      break;
    default: return;
  }
  // Reached by the keys handled above, also when the selection was already at its end, so that
  // they do not go on to the parent.
  key = 0;
}

// Tells the key routing which strokes belong to the combo rather than to shortcuts: those that
// open the list, the list's own keys and, with an edit field, the keys of a text box.
bool TComboBox::WantsKey(const TKeyStroke& k) const {
  const TShiftState mods = k.Shift & (ssShift | ssCtrl | ssAlt);
  if (k.Key == VK_F4 && mods == 0) return true;
  if ((k.Key == VK_UP || k.Key == VK_DOWN) && mods == ssAlt) return true;
  return IsListKey(k) || (FEdit && IsTextBoxKey(k));
}

bool TComboBox::MouseWheel(TShiftState shift, int32_t delta, TPoint pos) {
  if (TCustomControl::MouseWheel(shift, delta, pos)) return true;
  // One item for a wheel event, whatever its size; a positive delta goes up. True is returned even
  // when nothing moved, so the wheel does not scroll a parent while the pointer is over the combo.
  if (!FDroppedDown && delta) StepSelection(FItemIndex + (delta > 0 ? -1 : 1));
  return true;
}

void TComboBox::DoEnter() {
  // The painted item shows the focus by its highlight, so gaining and losing the focus both need a
  // repaint.
  Invalidate();
  TCustomControl::DoEnter();
}

void TComboBox::DoExit() {
  Invalidate();
  TCustomControl::DoExit();
}

bool TComboBox::SetProperty(const std::string& name, const TPropValue& v) {
  if (SameText(name, "ItemHeight") && v.Kind == TPropValue::vkInteger)
    return SetItemHeight(static_cast<int>(v.Int)), true;
  if (SameText(name, "DropDownCount") && v.Kind == TPropValue::vkInteger)
    return DropDownCount = static_cast<int>(v.Int), true;
  if (SameText(name, "Style") && v.Kind == TPropValue::vkIdent) {
    if (SameText(v.Str, "csDropDownList"))
      SetStyle(TComboBoxStyle::csDropDownList);
    else if (SameText(v.Str, "csOwnerDrawFixed"))
      SetStyle(TComboBoxStyle::csOwnerDrawFixed);
    else
      SetStyle(TComboBoxStyle::csDropDown);
    return true;
  }
  if (SameText(name, "Items.Strings") && v.Kind == TPropValue::vkList) {
    // Entries that are not strings are skipped. The index is not reset here; ItemsChanged drops it
    // if it no longer fits.
    FItems.Clear();
    for (const TPropValue& item : v.Items)
      if (item.Kind == TPropValue::vkString) FItems.Add(item.Str);
    ItemsChanged();
    return true;
  }
  return TCustomControl::SetProperty(name, v);
}
