#include "platform/controls/StdCtrls.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>

#include "platform/controls/Forms.h"
#include "platform/controls/FormLayout.h"
#include "platform/controls/KeyRouting.h"
#include "platform/graphics/TextFit.h"
#include "platform/base/SysUtils.h"
#include "platform/qt/Host.h"
#include "platform/qt/QtGraphics.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
template <class W>
W* As(const TControl* c) { return static_cast<W*>(c->Host()->Widget); }

// A button's text with its letter underlined.  The toolkit would also take
// the letter as a shortcut of its own and press the button before the
// window's key routing sees the key; the routing presses it instead
// (PressAccessKey), so that the labels' letters and the letters that
// several controls share follow one rule.
void SetButtonText(QAbstractButton* b, const QString& text) {
  if (b->text() == text) return;
  b->setText(text);
  b->setShortcut(QKeySequence());
}

// The widget of a label: its text is the caption without the letter's mark
// (what it measures and what the dialog layout reads); a caption that marks
// a letter is drawn with the letter underlined, as buttons draw theirs.
class TLabelWidget : public QLabel {
 public:
  // The caption in the toolkit's marking ("&x" the letter, "&&" one "&"),
  // lines ending in "\n"; empty when the caption marks no letter.
  QString Marked;
  int Paints = 0;

 protected:
  void paintEvent(QPaintEvent* e) override {
    ++Paints;
    if (Marked.isEmpty()) return QLabel::paintEvent(e);
    QPainter painter(this);
    drawFrame(&painter);
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    const int in = indent() >= 0 ? indent() : frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 : 0;
    if (align & Qt::AlignLeft) area.setLeft(area.left() + in);
    if (align & Qt::AlignRight) area.setRight(area.right() - in);
    if (align & Qt::AlignTop) area.setTop(area.top() + in);
    if (align & Qt::AlignBottom) area.setBottom(area.bottom() - in);
    QStyleOption opt;
    opt.initFrom(this);
    int flags = static_cast<int>(align) | Qt::TextShowMnemonic | (wordWrap() ? Qt::TextWordWrap : 0);
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &opt, this)) flags |= Qt::TextHideMnemonic;
    style()->drawItemText(&painter, area, flags, opt.palette, isEnabled(), Marked, foregroundRole());
  }
};

// The caption of a check box or radio button as it shows: the lines written
// in it as lines, and in a button at least two lines high, wrapped at its
// width.
void ShowButtonCaption(const TControl& c, const std::string& caption) {
  auto* b = As<QAbstractButton>(&c);
  QString text = Q(caption);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  const QFontMetrics fm = b->fontMetrics();
  if (c.Height() >= 2 * fm.height()) {
    const int32_t width = c.Width() - CaptionChromeWidth(c);
    // Accelerator marks take no room.
    const auto measure = [&fm](std::u16string_view s) {
      QString t = QString::fromStdU16String(std::u16string(s));
      t.remove(QRegularExpression(QStringLiteral("&(?!&)")));
      return static_cast<int32_t>(fm.horizontalAdvance(t));
    };
    QStringList lines;
    for (const std::u16string& line : WrapTextLines(text.toStdU16String(), width, measure))
      lines << QString::fromStdU16String(line);
    text = lines.join(u'\n');
  }
  SetButtonText(b, text);
}
}  // namespace

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(TComponent* owner) : TWinControl(owner, MakeHost<TLabelWidget>(false)) {
  SetTabStop(false);
  As<QLabel>(this)->setTextFormat(Qt::PlainText);
}

void TLabel::SetCaption(const std::string& s) {
  FCaption = s;
  // "&&" is a literal "&"; a single "&" marks the letter, which is drawn
  // underlined.  Lines end with "\r" or "\r\n" as with "\n" (the measure
  // of wrapped text reads them so too).
  std::string shown, marked;
  bool letter = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        shown += '&', marked += "&&", ++i;
      } else if (i + 1 < s.size()) {
        marked += '&', letter = true;
      }
      continue;
    }
    if (s[i] == '\r') {
      shown += '\n', marked += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      continue;
    }
    shown += s[i], marked += s[i];
  }
  auto* w = As<TLabelWidget>(this);
  // The toolkit repaints a label whose text changed; a letter that moved
  // within the same text asks for it here.
  if (QString m = letter ? Q(marked) : QString(); m != w->Marked) {
    w->Marked = std::move(m);
    w->update();
  }
  w->setText(Q(shown));
}

std::string LabelShownText(const TLabel& label) { return As<QLabel>(&label)->text().toStdString(); }
int LabelPaintCount(const TLabel& label) { return As<TLabelWidget>(&label)->Paints; }

bool TLabel::WordWrap() const { return As<QLabel>(this)->wordWrap(); }
void TLabel::SetWordWrap(bool v) { As<QLabel>(this)->setWordWrap(v); }

bool TLabel::SetProperty(const std::string& name, const TPropValue& v) {
  if (SameText(name, "WordWrap") && v.Kind == TPropValue::vkBoolean) return SetWordWrap(v.Bool), true;
  if (SameText(name, "FocusControl") && v.Kind == TPropValue::vkIdent) return FFocusControlName = v.Str, true;
  return TWinControl::SetProperty(name, v);
}

void TLabel::Loaded() {
  TWinControl::Loaded();
  if (!FocusControl && !FFocusControlName.empty() && Owner())
    FocusControl = dynamic_cast<TWinControl*>(Owner()->FindComponent(FFocusControlName));
  FFocusControlName.clear();
}

// ---------------------------------------------------------------- TButton

TButton::TButton(TComponent* owner) : TWinControl(owner, MakeHost<QPushButton>(false)) {
  auto* b = As<QPushButton>(this);
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, [this] { CallProtected([this] { Click(); }); });
}

void TButton::SetCaption(const std::string& s) {
  FCaption = s;
  SetButtonText(As<QPushButton>(this), Q(s));
}

void TButton::SetGlyph(const TBitmap& glyph) {
  auto* b = As<QPushButton>(this);
  FHasGlyph = !glyph.Empty();
  if (!FHasGlyph) {
    b->setIcon(QIcon());
    return;
  }
  b->setIcon(QIcon(QPixmap::fromImage(WrapBitmapConst(glyph).copy())));
  b->setIconSize(QSize(glyph.Width(), glyph.Height()));
}

bool TButton::Default() const { return As<QPushButton>(this)->isDefault(); }
void TButton::SetDefault(bool v) { As<QPushButton>(this)->setDefault(v); }

void TButton::Click() {
  if (ModalResult != mrNone)
    if (TForm* f = GetParentForm(this)) f->SetModalResult(ModalResult);
  TWinControl::Click();
}

bool TButton::SetProperty(const std::string& name, const TPropValue& v) {
  if (SameText(name, "ModalResult") && v.Kind == TPropValue::vkInteger)
    return ModalResult = static_cast<TModalResult>(v.Int), true;
  if (SameText(name, "Default") && v.Kind == TPropValue::vkBoolean) return SetDefault(v.Bool), true;
  if (SameText(name, "Cancel") && v.Kind == TPropValue::vkBoolean) return Cancel = v.Bool, true;
  return TWinControl::SetProperty(name, v);
}

// ---------------------------------------------------------------- TCheckBox

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner, MakeHost<QCheckBox>(false)) {
  QObject::connect(As<QCheckBox>(this), &QCheckBox::clicked, [this] { CallProtected([this] { Click(); }); });
}

TCheckBoxState TCheckBox::State() const {
  switch (As<QCheckBox>(this)->checkState()) {
    case Qt::Checked: return TCheckBoxState::cbChecked;
    case Qt::PartiallyChecked: return TCheckBoxState::cbGrayed;
    default: return TCheckBoxState::cbUnchecked;
  }
}

void TCheckBox::SetState(TCheckBoxState s) {
  QCheckBox* box = As<QCheckBox>(this);
  if (s == TCheckBoxState::cbGrayed) box->setTristate(true);
  box->setCheckState(s == TCheckBoxState::cbChecked  ? Qt::Checked
                     : s == TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                     : Qt::Unchecked);
  if (s != TCheckBoxState::cbGrayed) box->setTristate(FAllowGrayed);
}

void TCheckBox::SetAllowGrayed(bool v) {
  FAllowGrayed = v;
  if (State() != TCheckBoxState::cbGrayed) As<QCheckBox>(this)->setTristate(v);
}

void TCheckBox::Toggle() {
  switch (State()) {
    case TCheckBoxState::cbUnchecked: SetState(TCheckBoxState::cbChecked); break;
    case TCheckBoxState::cbChecked:
      SetState(FAllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbUnchecked);
      break;
    case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbUnchecked); break;
  }
  Click();
}

void TCheckBox::SetCaption(const std::string& s) {
  FCaption = s;
  ShowButtonCaption(*this, s);
}

void TCheckBox::Resize() {
  ShowButtonCaption(*this, FCaption);
  TWinControl::Resize();
}

bool TCheckBox::Checked() const { return As<QCheckBox>(this)->isChecked(); }
void TCheckBox::SetChecked(bool v) { As<QCheckBox>(this)->setChecked(v); }

bool TCheckBox::SetProperty(const std::string& name, const TPropValue& v) {
  if (SameText(name, "Checked") && v.Kind == TPropValue::vkBoolean) return SetChecked(v.Bool), true;
  if (SameText(name, "AllowGrayed") && v.Kind == TPropValue::vkBoolean) return SetAllowGrayed(v.Bool), true;
  return TWinControl::SetProperty(name, v);
}

// ---------------------------------------------------------------- TRadioButton

namespace {

// The group's Tab stop goes to its checked button, else to its first in the
// Tab order; the others keep the focus by a click or an arrow key only.
// The exclusive buttons directly under a parent, in Tab order.
std::vector<QRadioButton*> RadioGroupUnder(QWidget* parent) {
  std::vector<QRadioButton*> group;
  for (QWidget* w = parent->nextInFocusChain(); w && w != parent; w = w->nextInFocusChain())
    if (auto* b = qobject_cast<QRadioButton*>(w); b && b->parentWidget() == parent && b->autoExclusive())
      group.push_back(b);
  return group;
}

void SetRadioGroupTabStop(QWidget* parent) {
  std::vector<QRadioButton*> group = RadioGroupUnder(parent);
  if (group.empty()) return;
  QRadioButton* stop = group.front();
  for (QRadioButton* b : group)
    if (b->isChecked()) stop = b;
  for (QRadioButton* b : group) SetTabFocus(b, b == stop);
}

void SetRadioGroupTabStopsIn(QWidget* top) {
  std::vector<QWidget*> parents;
  for (QRadioButton* b : top->findChildren<QRadioButton*>())
    if (QWidget* p = b->parentWidget(); std::find(parents.begin(), parents.end(), p) == parents.end())
      parents.push_back(p);
  for (QWidget* p : parents) SetRadioGroupTabStop(p);
}

// The toolkit gives a radio button that takes the keyboard the Tab stop of
// every exclusive button under its parent, those of panels inside it too:
// the buttons of such a panel lost theirs and Tab passed over them.  The
// groups of the window take their stops by the rule above again.
//
// The arrows go through the group in Tab order, round, whatever the
// buttons' places: Down and Right to the next button, Up and Left to the
// one before (the toolkit looks for a button in the arrow's direction, so
// Down did nothing in a row of buttons).  The button reached is checked.
class TRadioWidget : public QRadioButton {
 protected:
  void focusInEvent(QFocusEvent* e) override {
    QRadioButton::focusInEvent(e);
    SetRadioGroupTabStopsIn(window());
  }
  void keyPressEvent(QKeyEvent* e) override {
    const int key = e->key();
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    if (!arrow || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !parentWidget())
      return QRadioButton::keyPressEvent(e);
    std::vector<QRadioButton*> group;
    for (QRadioButton* b : RadioGroupUnder(parentWidget()))
      if (b == this || (b->isEnabled() && b->isVisibleTo(parentWidget()))) group.push_back(b);
    const auto here = std::find(group.begin(), group.end(), this);
    if (group.size() < 2 || here == group.end()) return QRadioButton::keyPressEvent(e);
    const std::ptrdiff_t n = std::ssize(group);
    const std::ptrdiff_t step = key == Qt::Key_Down || key == Qt::Key_Right ? 1 : n - 1;
    QRadioButton* to = group[static_cast<size_t>((here - group.begin() + step) % n)];
    to->setFocus(Qt::OtherFocusReason);
    if (!to->isChecked()) to->click();
    e->accept();
  }
};

}  // namespace

void SetRadioGroupTabStops(TWinControl* window) { SetRadioGroupTabStopsIn(WidgetOf(window)); }

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner, MakeHost<TRadioWidget>(false)) {
  auto* b = As<QRadioButton>(this);
  QObject::connect(b, &QRadioButton::clicked, [this] { CallProtected([this] { Click(); }); });
  QObject::connect(b, &QRadioButton::toggled, [b](bool on) {
    if (on && b->parentWidget()) SetRadioGroupTabStop(b->parentWidget());
  });
}

void TRadioButton::SetCaption(const std::string& s) {
  FCaption = s;
  ShowButtonCaption(*this, s);
}

void TRadioButton::Resize() {
  ShowButtonCaption(*this, FCaption);
  TWinControl::Resize();
}

bool TRadioButton::Checked() const { return As<QRadioButton>(this)->isChecked(); }

void TRadioButton::SetChecked(bool v) {
  QRadioButton* b = As<QRadioButton>(this);
  if (v) {
    b->setChecked(true);
    return;
  }
  // An exclusive button cannot be unchecked on its own.
  b->setAutoExclusive(false);
  b->setChecked(false);
  b->setAutoExclusive(true);
}

bool TRadioButton::SetProperty(const std::string& name, const TPropValue& v) {
  if (SameText(name, "Checked") && v.Kind == TPropValue::vkBoolean) return SetChecked(v.Bool), true;
  return TWinControl::SetProperty(name, v);
}

// ---------------------------------------------------------------- TEdit

namespace {
class TSelectOnEntry : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        const bool back = FLeftWithWindow;
        FLeftWithWindow = false;
        if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason) break;
        if (reason == Qt::ActiveWindowFocusReason && back) break;
        static_cast<QLineEdit*>(watched)->selectAll();
        break;
      }
      case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::PopupFocusReason) FLeftWithWindow = reason == Qt::ActiveWindowFocusReason;
        break;
      }
      case QEvent::Show:
        // A window shown anew is opened, not come back to.
        FLeftWithWindow = false;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  bool FLeftWithWindow = false;
};
}  // namespace

void SelectTextOnEntry(QLineEdit* edit) { edit->installEventFilter(new TSelectOnEntry(edit)); }

TEdit::TEdit(TComponent* owner) : TWinControl(owner, MakeHost<QLineEdit>(false)) {
  QObject::connect(As<QLineEdit>(this), &QLineEdit::textChanged, [this] { CallProtected([this] { Change(); }); });
  SelectTextOnEntry(As<QLineEdit>(this));
}

void TEdit::Change() {
  if (OnChange) OnChange(this);
}

std::string TEdit::Caption() const { return As<QLineEdit>(this)->text().toStdString(); }

void TEdit::SetCaption(const std::string& s) {
  FCaption = s;
  As<QLineEdit>(this)->setText(Q(s));
}

TKeyUse TEdit::KeyUse() const { return TKeyUse::kuTextBox; }

void TEdit::SelectAll() { As<QLineEdit>(this)->selectAll(); }
int32_t TEdit::MaxLength() const { return As<QLineEdit>(this)->maxLength(); }
void TEdit::SetMaxLength(int32_t n) { As<QLineEdit>(this)->setMaxLength(n > 0 ? n : 32767); }
bool TEdit::ReadOnly() const { return As<QLineEdit>(this)->isReadOnly(); }
void TEdit::SetReadOnly(bool v) { As<QLineEdit>(this)->setReadOnly(v); }
bool TEdit::Hidden() const { return As<QLineEdit>(this)->echoMode() != QLineEdit::Normal; }
void TEdit::SetHidden(bool v) { As<QLineEdit>(this)->setEchoMode(v ? QLineEdit::Password : QLineEdit::Normal); }

bool TEdit::SetProperty(const std::string& name, const TPropValue& v) {
  if (SameText(name, "MaxLength") && v.Kind == TPropValue::vkInteger)
    return SetMaxLength(static_cast<int32_t>(v.Int)), true;
  if (SameText(name, "ReadOnly") && v.Kind == TPropValue::vkBoolean) return SetReadOnly(v.Bool), true;
  return TWinControl::SetProperty(name, v);
}

// ---------------------------------------------------------------- TMemo

// Tab goes on to the next control, as in every other box of a dialog;
// the toolkit's box would type it.
TMemo::TMemo(TComponent* owner) : TWinControl(owner, MakeHost<QPlainTextEdit>(false)) {
  As<QPlainTextEdit>(this)->setTabChangesFocus(true);
}

std::string TMemo::Caption() const { return As<QPlainTextEdit>(this)->toPlainText().toStdString(); }

void TMemo::SetCaption(const std::string& s) {
  FCaption = s;
  As<QPlainTextEdit>(this)->setPlainText(Q(s));
}

TKeyUse TMemo::KeyUse() const { return TKeyUse::kuTextBox; }

bool TMemo::ReadOnly() const { return As<QPlainTextEdit>(this)->isReadOnly(); }
void TMemo::SetReadOnly(bool v) { As<QPlainTextEdit>(this)->setReadOnly(v); }

bool TMemo::SetProperty(const std::string& name, const TPropValue& v) {
  if (SameText(name, "ReadOnly") && v.Kind == TPropValue::vkBoolean) return SetReadOnly(v.Bool), true;
  return TWinControl::SetProperty(name, v);
}

// ---------------------------------------------------------------- TPanel, TPaintBox

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(false);
  Host()->Widget->setFocusPolicy(Qt::NoFocus);
}

TPaintBox::TPaintBox(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(false);
  Host()->Widget->setFocusPolicy(Qt::NoFocus);
}
