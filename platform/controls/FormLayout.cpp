#include "platform/controls/FormLayout.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ListBox.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/controls/StdCtrls.h"
#include "platform/qt/Host.h"

namespace {

enum class TCaptionKind { None, Label, CheckBox, RadioButton, Button, List, Choice };

TCaptionKind KindOf(const TControl& c) {
  if (dynamic_cast<const TLabel*>(&c)) return TCaptionKind::Label;
  // The items of a list it draws itself in one column are its captions.
  if (const auto* list = dynamic_cast<const TListBox*>(&c))
    return list->Style == TListBoxStyle::lbStandard && !list->MultiColumn() ? TCaptionKind::List : TCaptionKind::None;
  // So is the chosen item of a box that draws it and offers nothing else.
  if (const auto* box = dynamic_cast<const TComboBox*>(&c))
    return box->Style() == TComboBoxStyle::csDropDownList ? TCaptionKind::Choice : TCaptionKind::None;
  if (dynamic_cast<const TCheckBox*>(&c)) return TCaptionKind::CheckBox;
  if (dynamic_cast<const TRadioButton*>(&c)) return TCaptionKind::RadioButton;
  if (dynamic_cast<const TButton*>(&c)) return TCaptionKind::Button;
  return TCaptionKind::None;
}

// The text the control shows (accelerator marks taken out where the
// toolkit draws them as underlines).
QString ShownText(const TControl& c, TCaptionKind kind) {
  QWidget* w = WidgetOf(&c);
  if (kind == TCaptionKind::Label) return static_cast<QLabel*>(w)->text();
  if (kind != TCaptionKind::CheckBox && kind != TCaptionKind::RadioButton && kind != TCaptionKind::Button) return {};
  QString text = static_cast<QAbstractButton*>(w)->text();
  // "&&" is one ampersand, a single "&" marks the next character.
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// What the control draws beside its text, in width.
int32_t ChromeWidth(const TControl& c, TCaptionKind kind) {
  QWidget* w = WidgetOf(&c);
  QStyle* style = w->style();
  switch (kind) {
    case TCaptionKind::CheckBox:
    case TCaptionKind::RadioButton: {
      QStyleOptionButton opt;
      opt.initFrom(w);
      opt.text = QStringLiteral("x");
      const auto ct = kind == TCaptionKind::CheckBox ? QStyle::CT_CheckBox : QStyle::CT_RadioButton;
      return style->sizeFromContents(ct, &opt, QSize(0, 0), w).width();
    }
    case TCaptionKind::Button: {
      QStyleOptionButton opt;
      opt.initFrom(w);
      const auto* b = static_cast<QPushButton*>(w);
      const int32_t icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
      return 2 * style->pixelMetric(QStyle::PM_ButtonMargin, &opt, w) +
             2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, w) + icon;
    }
    default: return 0;
  }
}

int32_t TextWidth(const TControl& c, const QString& text) {
  const QFontMetrics fm = WidgetOf(&c)->fontMetrics();
  int32_t widest = 0;
  for (const QString& line : text.split(u'\n')) widest = std::max<int32_t>(widest, fm.horizontalAdvance(line));
  return widest;
}

int32_t LineHeight(const TControl& c) { return WidgetOf(&c)->fontMetrics().height(); }

bool Placed(const TControl& c) { return c.Align == TAlign::alNone; }

TRect Bounds(const TControl& c) { return c.BoundsRect(); }

bool Intersect(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Moves the controls of parent right of the line x (below the line y) by
// d; a control across the line grows by d.
// The controls the fitting moved or grew, across (X) and down (Y): held by
// their windows in that direction also while hidden (a page of a dialog
// that is not shown yet); the others hidden are the business of the code
// that shows them.
struct TChanged {
  std::set<const TControl*> X, Y;
  std::set<const TControl*>& Of(bool horizontal) { return horizontal ? X : Y; }
};

void InsertStrip(TWinControl* parent, int32_t cut, int32_t d, bool horizontal, const TControl* except,
                 TChanged& changed) {
  // Where every control goes, from where it stands now: a control that
  // places another as it moves (an edit its up-down button) puts it where
  // it goes anyway.
  std::vector<std::pair<TControl*, TRect>> moves;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == except || !Placed(*c)) continue;
    TRect r = Bounds(*c);
    int32_t& start = horizontal ? r.Left : r.Top;
    int32_t& end = horizontal ? r.Right : r.Bottom;
    if (start >= cut) {
      start += d;
      end += d;
    } else if (end > cut) {
      end += d;
    } else {
      continue;
    }
    moves.emplace_back(c, r);
  }
  for (const auto& [c, r] : moves) {
    c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    changed.Of(horizontal).insert(c);
  }
}

// Grows a container by d in one direction; what it stands among makes room.
void Grow(TWinControl* window, int32_t d, bool horizontal, TChanged& changed) {
  if (d <= 0) return;
  changed.Of(horizontal).insert(window);
  TWinControl* parent = window->Parent();
  if (!parent || dynamic_cast<TForm*>(window)) {
    if (horizontal)
      window->SetClientSize(window->ClientWidth() + d, window->ClientHeight());
    else
      window->SetClientSize(window->ClientWidth(), window->ClientHeight() + d);
    return;
  }
  // An aligned container takes its size along the docked side from its
  // parent.
  const TAlign a = window->Align;
  const bool parentSizes = a == TAlign::alClient || (horizontal && (a == TAlign::alTop || a == TAlign::alBottom)) ||
                           (!horizontal && (a == TAlign::alLeft || a == TAlign::alRight));
  if (parentSizes) {
    Grow(parent, d, horizontal, changed);
    return;
  }
  if (a != TAlign::alNone) {
    if (horizontal)
      window->SetWidth(window->Width() + d);
    else
      window->SetHeight(window->Height() + d);
    return;
  }
  const TRect r = Bounds(*window);
  if (horizontal) {
    window->SetWidth(window->Width() + d);
    InsertStrip(parent, r.Right, d, true, window, changed);
  } else {
    window->SetHeight(window->Height() + d);
    InsertStrip(parent, r.Bottom, d, false, window, changed);
  }
}

struct TMargins {
  int32_t Right = 0, Bottom = 0;
};

// The room between the placed, visible controls and the window's right and
// bottom edges; gap where a control already reaches past them.
TMargins MarginsOf(const TWinControl& window, int32_t gap) {
  int32_t right = INT_MIN, bottom = INT_MIN;
  for (int i = 0; i < window.ControlCount(); ++i) {
    const TControl* c = window.Controls(i);
    if (!Placed(*c) || !c->Visible() || (c->Anchors & (akRight | akBottom))) continue;
    right = std::max(right, c->Left() + c->Width());
    bottom = std::max(bottom, c->Top() + c->Height());
  }
  TMargins m;
  m.Right = right == INT_MIN ? 0 : window.ClientWidth() - right;
  m.Bottom = bottom == INT_MIN ? 0 : window.ClientHeight() - bottom;
  if (m.Right < 0) m.Right = gap;
  if (m.Bottom < 0) m.Bottom = gap;
  return m;
}

void Hold(TWinControl* window, const TMargins& margins, TChanged& changed) {
  int32_t right = 0, bottom = 0;
  for (int i = 0; i < window->ControlCount(); ++i) {
    const TControl* c = window->Controls(i);
    // Controls kept at a distance from the right or bottom edge move with
    // it and stay inside.
    if (!Placed(*c) || (c->Anchors & (akRight | akBottom))) continue;
    if (c->Visible() || changed.X.count(c)) right = std::max(right, c->Left() + c->Width());
    if (c->Visible() || changed.Y.count(c)) bottom = std::max(bottom, c->Top() + c->Height());
  }
  Grow(window, right + margins.Right - window->ClientWidth(), true, changed);
  Grow(window, bottom + margins.Bottom - window->ClientHeight(), false, changed);
}

// The room before the nearest control right of c on its row (INT_MAX when
// none).
int32_t RoomOnTheRight(const TWinControl& parent, const TControl& c, int32_t gap) {
  const TRect r = Bounds(c);
  int32_t room = INT_MAX;
  for (int i = 0; i < parent.ControlCount(); ++i) {
    const TControl* x = parent.Controls(i);
    if (x == &c || !Placed(*x)) continue;
    const TRect o = Bounds(*x);
    // Controls in the same place are alternatives shown one at a time.
    if (Intersect(o, r) || o.Left < r.Right || o.Top >= r.Bottom || o.Bottom <= r.Top) continue;
    room = std::min(room, o.Left - gap - r.Right);
  }
  return room;
}

// The caption wrapped at the control's width: the size it takes, with what
// the control draws beside it.
QSize WrappedCaptionSize(const TControl& control) {
  const TCaptionKind kind = KindOf(control);
  if (kind == TCaptionKind::None) return QSize(0, 0);
  const QString text = ShownText(control, kind);
  const int32_t chrome = ChromeWidth(control, kind);
  const int32_t width = std::max(1, control.Width() - chrome);
  const QFontMetrics fm = WidgetOf(&control)->fontMetrics();
  const QRect r = fm.boundingRect(QRect(0, 0, width, INT_MAX / 4), Qt::TextWordWrap, text);
  return QSize(r.width() + chrome, std::max(r.height(), LineHeight(control)));
}

void FitIn(TWinControl* window, int32_t gap, TChanged& changed) {
  const TMargins margins = MarginsOf(*window, gap);
  // What the containers hold first: they may grow.
  for (int i = 0; i < window->ControlCount(); ++i)
    if (auto* inner = dynamic_cast<TWinControl*>(window->Controls(i)); inner && inner->ControlCount() > 0)
      FitIn(inner, gap, changed);
  for (int i = 0; i < window->ControlCount(); ++i) {
    TControl* c = window->Controls(i);
    if (!Placed(*c) || KindOf(*c) == TCaptionKind::None) continue;
    const bool wraps = CaptionWraps(*c);
    if (auto* label = dynamic_cast<TLabel*>(c); label && wraps && !label->WordWrap()) label->SetWordWrap(true);
    // Wider: a caption on one line, or a word longer than a wrapped line.
    const int32_t wider = (wraps ? WrappedCaptionSize(*c).width() : CaptionWidth(*c)) - c->Width();
    if (wider > 0) {
      const int32_t room = RoomOnTheRight(*window, *c, gap);
      if (room < wider) InsertStrip(window, c->Left() + c->Width(), wider - room, true, c, changed);
      c->SetWidth(c->Width() + wider);
      changed.X.insert(c);
    }
    const int32_t taller = wraps ? WrappedCaptionHeight(*c) - c->Height() : 0;
    if (taller > 0) {
      InsertStrip(window, c->Top() + c->Height(), taller, false, c, changed);
      c->SetHeight(c->Height() + taller);
      changed.Y.insert(c);
    }
  }
  // An up-down button stands beside its edit: what it would cover on its
  // right moves over.
  for (int i = 0; i < window->ControlCount(); ++i) {
    const auto* arrows = dynamic_cast<const TUpDown*>(window->Controls(i));
    if (!arrows || !Placed(*arrows) || !arrows->Visible()) continue;
    for (int j = 0; j < window->ControlCount(); ++j) {
      const TControl* x = window->Controls(j);
      if (x == arrows || !Placed(*x) || !x->Visible() || x->Left() <= arrows->Left()) continue;
      if (!Intersect(Bounds(*arrows), Bounds(*x))) continue;
      InsertStrip(window, x->Left(), arrows->Left() + arrows->Width() + gap - x->Left(), true, arrows, changed);
    }
  }
  Hold(window, margins, changed);
}

}  // namespace

int32_t CaptionChromeWidth(const TControl& control) { return ChromeWidth(control, KindOf(control)); }

int32_t CaptionWidth(const TControl& control) {
  const TCaptionKind kind = KindOf(control);
  if (kind == TCaptionKind::None) return 0;
  if (kind == TCaptionKind::List) {
    // The widest item as the list draws it (2 pixels in from the items'
    // left), with the frame and the scroll bar beside the items.
    const auto& list = static_cast<const TListBox&>(control);
    TBitmap scratch(1, 1);
    TCanvas& c = scratch.Canvas();
    c.Font = list.Font();
    int32_t widest = 0;
    for (int i = 0; i < list.Count(); ++i) widest = std::max(widest, c.TextExtentW(Utf8ToUtf16(list.Items()[i])).cx);
    return widest == 0 ? 0 : widest + 4 + list.Width() - list.ItemsRect().Width();
  }
  if (kind == TCaptionKind::Choice) {
    // Any item may come to be chosen (also once the window shows): the
    // widest as the box draws it (2 pixels in), with the frame and the
    // button.
    const auto& box = static_cast<const TComboBox&>(control);
    TBitmap scratch(1, 1);
    TCanvas& c = scratch.Canvas();
    c.Font = box.Font();
    int32_t widest = 0;
    for (int i = 0; i < box.Count(); ++i) widest = std::max(widest, c.TextExtentW(Utf8ToUtf16(box.Items()[i])).cx);
    return widest == 0 ? 0 : widest + 4 + box.Width() - box.EditRect().Width();
  }
  const QString text = ShownText(control, kind);
  if (text.isEmpty()) return 0;
  return TextWidth(control, text) + ChromeWidth(control, kind);
}

bool CaptionWraps(const TControl& control) {
  const TCaptionKind kind = KindOf(control);
  if (kind == TCaptionKind::Label && static_cast<const TLabel&>(control).WordWrap()) return true;
  if (kind != TCaptionKind::Label && kind != TCaptionKind::CheckBox && kind != TCaptionKind::RadioButton) return false;
  return control.Height() >= 2 * LineHeight(control);
}

int32_t WrappedCaptionHeight(const TControl& control) { return WrappedCaptionSize(control).height(); }

bool CaptionFits(const TControl& control) {
  if (KindOf(control) == TCaptionKind::None) return true;
  if (CaptionWraps(control)) {
    const QSize need = WrappedCaptionSize(control);
    return need.height() <= control.Height() && need.width() <= control.Width();
  }
  return CaptionWidth(control) <= control.Width();
}

void FitControlsToCaptions(TWinControl* window, int32_t gap) {
  TChanged changed;
  FitIn(window, gap, changed);
}
