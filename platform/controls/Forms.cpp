#include "platform/controls/Forms.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include "platform/controls/DialogFocus.h"
#include "platform/controls/FormList.h"
#include "platform/input/Keys.h"
#include "platform/controls/StdCtrls.h"
#include "platform/base/SysUtils.h"
#include "platform/qt/Host.h"

void RepaintAllWindows() {
  for (QWidget* w : QApplication::allWidgets()) w->update();
}

namespace {

// The host of a top-level form: the window manager's close button asks the
// form, and activation and visibility reach its handlers.
struct TFormHost : TWidgetHost {
  using TWidgetHost::TWidgetHost;
  // Cleared when the form part of the control is destroyed: the window's
  // children are let go afterwards and their events must not reach it.
  bool FormAlive = true;
  bool HandleEvent(QEvent* e) override {
    if (!Control) return false;
    if (!FormAlive) return TWidgetHost::HandleEvent(e);
    auto* form = static_cast<TForm*>(Control);
    switch (e->type()) {
      case QEvent::Close:
        e->ignore();
        form->Close();
        return true;
      case QEvent::WindowActivate:
        if (form->OnActivate) form->OnActivate(form);
        return false;
      case QEvent::WindowDeactivate:
        if (form->OnDeactivate) form->OnDeactivate(form);
        return false;
      default:
        return TWidgetHost::HandleEvent(e);
    }
  }
};

std::unique_ptr<TWidgetHost> MakeFormHost() {
  auto* w = new THostWidget<QWidget>(nullptr, Qt::Window);
  return std::make_unique<TFormHost>(w, w, true);
}

}  // namespace

TForm* GetParentForm(TControl* control) {
  while (control) {
    if (auto* f = dynamic_cast<TForm*>(control)) return f;
    control = control->Parent();
  }
  return nullptr;
}

namespace {
std::vector<TForm*>& LiveForms() {
  static std::vector<TForm*> forms;
  return forms;
}
}  // namespace

std::vector<TForm*> AllForms() { return LiveForms(); }

TForm* FindOpenForm(std::string_view className) {
  const std::vector<TForm*>& forms = LiveForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it)
    if (className == (*it)->ClassName()) return *it;
  return nullptr;
}

TForm::TForm(TComponent* owner) : TCustomControl(owner, MakeFormHost()) {
  SetVisible(false);
  Host()->Widget->resize(320, 240);
  LiveForms().push_back(this);
}

TForm::~TForm() {
  std::erase(LiveForms(), this);
  if (Application && Application->MainForm == this) Application->MainForm = nullptr;
  static_cast<TFormHost*>(Host())->FormAlive = false;
}

void TForm::SetMenuBarHeight(int32_t height) {
  if (height == FMenuBarHeight) return;
  FMenuBarHeight = height;
  AlignControls();
}

std::string TForm::Caption() const { return Host()->Widget->windowTitle().toStdString(); }

void TForm::SetCaption(const std::string& s) {
  FCaption = s;
  Host()->Widget->setWindowTitle(QString::fromStdString(s));
}

void TForm::SetVisible(bool v) {
  QWidget* w = Host()->Widget;
  if (v == w->isVisible()) {
    TControl::SetVisible(v);
    return;
  }
  if (v) {
    FitToControls();
    if (Position == TPosition::poScreenCenter || Position == TPosition::poMainFormCenter ||
        Position == TPosition::poOwnerFormCenter) {
      QRect area;
      TForm* anchor = nullptr;
      if (Position == TPosition::poOwnerFormCenter) anchor = dynamic_cast<TForm*>(Owner());
      if (!anchor && Position != TPosition::poScreenCenter && Application) anchor = Application->MainForm;
      if (anchor && anchor != this && anchor->Showing())
        area = anchor->Host()->Widget->frameGeometry();
      else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
      if (!area.isNull()) {
        QPoint at = area.center() - QPoint(w->width() / 2, w->height() / 2);
        // A form larger than its owner stays on the screen.
        if (QScreen* s = QGuiApplication::primaryScreen()) {
          const QRect screen = s->availableGeometry();
          at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - w->width())));
          at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - w->height())));
        }
        w->move(at);
      }
    }
    if (!FPopup) w->setWindowFlag(Qt::WindowStaysOnTopHint, FStayOnTop);
    SetRadioGroupTabStops(this);
    // Set before the window shows, so that its activation brings the
    // keyboard there (what OnShow chooses comes after).
    if (!w->focusWidget())
      if (TWinControl* first = FirstField(*this)) first->SetFocus();
    w->show();
    TControl::SetVisible(true);
    DoShow();
  } else {
    w->hide();
    TControl::SetVisible(false);
    DoHide();
  }
}

TModalResult TForm::ShowModal() {
  QWidget* w = Host()->Widget;
  // The control that had the keyboard gets it back when the form closes,
  // so keys go on to the window the user was working in.  With none (no
  // window of the program was the active one: a question at start-up, or
  // no window manager to give the activation back after an earlier dialog)
  // the main window takes the keyboard, at its own focused control:
  // otherwise no window would have it and keys would go nowhere.
  const QPointer<QWidget> focus = QApplication::focusWidget();
  FModalResult = mrNone;
  FModal = true;
  w->setWindowModality(Qt::ApplicationModal);
  Show();
  if (Application) ++Application->ModalLevel;
  auto finish = [&] {
    if (Application) --Application->ModalLevel;
    FModal = false;
    Hide();
    w->setWindowModality(Qt::NonModal);
    if (focus && focus->isVisible() && !w->isAncestorOf(focus)) {
      focus->window()->activateWindow();
      focus->setFocus(Qt::OtherFocusReason);
    } else if (!QApplication::activeWindow() && Application && Application->ModalLevel == 0 && Application->MainForm &&
               Application->MainForm != this) {
      if (QWidget* main = Application->MainForm->Host()->Widget; main->isVisible()) main->activateWindow();
    }
  };
  try {
    while (true) {
      if (!Application || Application->Terminated()) {
        FModalResult = mrCancel;
        break;
      }
      Application->HandleMessage();
      if (FModalResult != mrNone) {
        // A form may refuse to close; its result then goes back to none.
        TCloseAction action = TCloseAction::caHide;
        if (CloseQuery()) DoClose(action);
        else action = TCloseAction::caNone;
        if (action != TCloseAction::caNone) break;
        FModalResult = mrNone;
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return FModalResult;
}

void TForm::Close() {
  if (FModal) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = TCloseAction::caHide;
  DoClose(action);
  if (action == TCloseAction::caNone) return;
  if (Application && Application->MainForm == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case TCloseAction::caHide: Hide(); break;
    case TCloseAction::caMinimize: SetWindowState(TWindowState::wsMinimized); break;
    case TCloseAction::caFree: Release(); break;
    case TCloseAction::caNone: break;
  }
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TForm::Release() {
  Hide();
  if (Application) Application->ReleaseForm(this);
}

void TForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TForm::DoHide() {
  if (OnHide) OnHide(this);
}

TWindowState TForm::WindowState() const {
  const QWidget* w = Host()->Widget;
  if (w->isMinimized()) return TWindowState::wsMinimized;
  if (w->isMaximized()) return TWindowState::wsMaximized;
  return TWindowState::wsNormal;
}

TRect TForm::NormalBounds() const {
  const QWidget* w = Host()->Widget;
  QRect r = w->normalGeometry();
  if (!r.isValid() || w->windowState() == Qt::WindowNoState) r = w->geometry();
  return Bounds(r.x(), r.y(), r.width(), r.height());
}

void TForm::SetWindowState(TWindowState s) {
  QWidget* w = Host()->Widget;
  switch (s) {
    case TWindowState::wsMinimized: w->setWindowState(Qt::WindowMinimized); break;
    case TWindowState::wsMaximized: w->setWindowState(Qt::WindowMaximized); break;
    case TWindowState::wsNormal: w->setWindowState(Qt::WindowNoState); break;
  }
}

void TForm::SetPopup(bool v) {
  FPopup = v;
  QWidget* w = Host()->Widget;
  const bool shown = w->isVisible();
  w->setWindowFlags(v ? Qt::Popup : Qt::Window);
  if (shown) w->show();
}

void TForm::SetStayOnTop(bool v) {
  FStayOnTop = v;
  QWidget* w = Host()->Widget;
  const bool shown = w->isVisible();
  w->setWindowFlag(Qt::WindowStaysOnTopHint, v);
  if (shown) w->show();
}

namespace {

constexpr char kPageSelector[] = "kstPageSelector";
constexpr char kSelectorPage[] = "kstSelectorPage";

bool ChoosesPage(const TControl* control, const TForm& form) {
  for (const TControl* c = control; c && c != &form; c = c->Parent())
    if (auto* wc = dynamic_cast<const TWinControl*>(c); wc && IsPageSelector(wc)) return true;
  return false;
}

// The first field after `from` in the window's Tab order, as the Tab key
// follows it (up to the window's end), inside `within` when given.
TWinControl* FieldAfter(const TForm& form, QWidget* from, const QWidget* within) {
  QWidget* window = WidgetOf(&form);
  for (QWidget* w = from->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
    if (w->isWindow() || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
        !w->isVisibleTo(window) || (within && !within->isAncestorOf(w)))
      continue;
    // The control of the widget, or of the control's own part it is (the
    // text box of a combo box).
    TWinControl* control = nullptr;
    for (QWidget* p = w; p && p != window && !control; p = p->parentWidget())
      if (auto* link = dynamic_cast<THostLink*>(p); link && link->Host)
        control = dynamic_cast<TWinControl*>(link->Host->Control);
    if (control && !ChoosesPage(control, form)) return control;
  }
  return nullptr;
}

// What turns the pages of a window that draws its page strip itself; it
// goes with the window.
// (No meta-object of its own: it is found by its name.)
constexpr char kPageTurner[] = "kstPageTurner";
class TPageTurner : public QObject {
 public:
  TPageTurner(QObject* window, std::function<void(bool)> turn) : QObject(window), Turn(std::move(turn)) {
    setObjectName(kPageTurner);
  }
  std::function<void(bool)> Turn;
};

TPageTurner* PageTurnerOf(const QWidget* window) {
  return dynamic_cast<TPageTurner*>(window->findChild<QObject*>(kPageTurner, Qt::FindDirectChildrenOnly));
}

QWidget* PageOf(const QWidget* selector) {
  return qobject_cast<QWidget*>(selector->property(kSelectorPage).value<QObject*>());
}

}  // namespace

void SetPageSelector(TWinControl* control, const TControl* page) {
  QWidget* w = WidgetOf(control);
  w->setProperty(kPageSelector, true);
  if (page) w->setProperty(kSelectorPage, QVariant::fromValue(static_cast<QObject*>(WidgetOf(page))));
}

bool IsPageSelector(const TWinControl* control) { return WidgetOf(control)->property(kPageSelector).toBool(); }

void PlaceInTabOrderAfter(TWinControl* control, TWinControl* previous) {
  QWidget::setTabOrder(WidgetOf(previous), WidgetOf(control));
}

TWinControl* FirstField(const TForm& form) { return FieldAfter(form, WidgetOf(&form), nullptr); }

void SetPageTurner(TForm& form, std::function<void(bool forward)> turn) {
  QWidget* window = WidgetOf(&form);
  delete PageTurnerOf(window);
  if (turn) new TPageTurner(window, std::move(turn));
}

bool TurnPage(TForm& form, bool forward) {
  QWidget* window = WidgetOf(&form);
  if (TPageTurner* turner = PageTurnerOf(window)) {
    turner->Turn(forward);
    return true;
  }
  // The strips (the tabs of one parent), their tabs in the window's order,
  // the disabled ones among them.
  std::vector<std::vector<QAbstractButton*>> strips;
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (!b || !b->property(kPageSelector).toBool() || !b->isVisibleTo(window)) continue;
    auto strip = std::find_if(strips.begin(), strips.end(), [b](const std::vector<QAbstractButton*>& tabs) {
      return tabs.front()->parentWidget() == b->parentWidget();
    });
    if (strip == strips.end())
      strips.push_back({b});
    else
      strip->push_back(b);
  }
  if (strips.empty()) return false;
  // The strip of the page that has the keyboard, else the first.
  const QWidget* focus = QApplication::focusWidget();
  const std::vector<QAbstractButton*>* turned = &strips.front();
  for (const std::vector<QAbstractButton*>& strip : strips)
    for (const QAbstractButton* tab : strip)
      if (const QWidget* page = PageOf(tab); page && focus && page->isAncestorOf(focus)) turned = &strip;
  const std::vector<QAbstractButton*>& tabs = *turned;
  const auto shows = [window](const QAbstractButton* tab) {
    const QWidget* page = PageOf(tab);
    return page ? page->isVisibleTo(window) : tab->isCheckable() && tab->isChecked();
  };
  const size_t n = tabs.size();
  size_t current = n;
  for (size_t i = 0; i < n && current == n; ++i)
    if (shows(tabs[i])) current = i;
  const size_t from = current < n ? current : forward ? n - 1 : 0;
  for (size_t step = 1; step <= n; ++step) {
    const size_t i = (from + (forward ? step : n - step)) % n;
    if (i == current) break;
    if (!tabs[i]->isEnabled()) continue;
    QPointer<QAbstractButton> tab = tabs[i];
    tab->click();
    if (!tab) break;
    const QWidget* page = PageOf(tab);
    if (TWinControl* field = page ? FieldAfter(form, window, page) : FieldAfter(form, tab, nullptr))
      field->SetFocus();
    else if (tab->focusPolicy() != Qt::NoFocus && tab->isEnabled())
      tab->setFocus(Qt::TabFocusReason);
    break;
  }
  return true;
}

TWinControl* TForm::ActiveControl() const {
  QWidget* focus = Host()->Widget->focusWidget();
  for (QWidget* w = focus; w; w = w->parentWidget()) {
    auto* link = dynamic_cast<THostLink*>(w);
    if (link && link->Host && link->Host->Control != this)
      if (auto* wc = dynamic_cast<TWinControl*>(link->Host->Control)) return wc;
  }
  return nullptr;
}

void TForm::SetActiveControl(TWinControl* c) {
  if (c) c->SetFocus();
}

bool TForm::Active() const { return Host()->Widget->isActiveWindow(); }

void TForm::BringToFront() {
  QWidget* w = Host()->Widget;
  w->raise();
  w->activateWindow();
  // The windows that stay on top stay above the one raised, as a window
  // manager keeps them (and as nothing else does without one).
  if (FStayOnTop) return;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != w && top->isVisible() && (top->windowFlags() & Qt::WindowStaysOnTopHint) &&
        top->windowType() != Qt::ToolTip && top->windowType() != Qt::Popup)
      top->raise();
}

bool TForm::SetProperty(const std::string& name, const TPropValue& v) {
  if (SameText(name, "BorderStyle") && v.Kind == TPropValue::vkIdent) {
    static const std::pair<const char*, TFormBorderStyle> kStyles[] = {
        {"bsNone", TFormBorderStyle::bsNone}, {"bsSingle", TFormBorderStyle::bsSingle},
        {"bsSizeable", TFormBorderStyle::bsSizeable}, {"bsDialog", TFormBorderStyle::bsDialog},
        {"bsToolWindow", TFormBorderStyle::bsToolWindow}, {"bsSizeToolWin", TFormBorderStyle::bsSizeToolWin}};
    for (auto& [id, s] : kStyles)
      if (SameText(v.Str, id)) return BorderStyle = s, true;
    return false;
  }
  if (SameText(name, "Position") && v.Kind == TPropValue::vkIdent) {
    static const std::pair<const char*, TPosition> kPositions[] = {
        {"poDesigned", TPosition::poDesigned}, {"poDefault", TPosition::poDefault},
        {"poScreenCenter", TPosition::poScreenCenter}, {"poMainFormCenter", TPosition::poMainFormCenter},
        {"poOwnerFormCenter", TPosition::poOwnerFormCenter}};
    for (auto& [id, p] : kPositions)
      if (SameText(v.Str, id)) return Position = p, true;
    return false;
  }
  if (SameText(name, "KeyPreview") && v.Kind == TPropValue::vkBoolean) return KeyPreview = v.Bool, true;
  // Form text writes an ampersand of a caption as "&&", as for its
  // controls; a window title shows it once.
  if (SameText(name, "Caption") && v.Kind == TPropValue::vkString) {
    std::string title;
    for (size_t i = 0; i < v.Str.size(); ++i) {
      title += v.Str[i];
      if (v.Str[i] == '&' && i + 1 < v.Str.size() && v.Str[i + 1] == '&') ++i;
    }
    SetCaption(title);
    return true;
  }
  // A form's Visible in form data never shows it while it is being read.
  if (SameText(name, "Visible")) return true;
  return TCustomControl::SetProperty(name, v);
}

namespace {

// Depth-first search of the form's window tree for a button.
TButton* FindButton(TWinControl* parent, bool cancel) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (!c->Visible() || !c->Enabled()) continue;
    if (auto* b = dynamic_cast<TButton*>(c))
      if (cancel ? b->Cancel : b->Default()) return b;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (TButton* b = FindButton(w, cancel)) return b;
  }
  return nullptr;
}

}  // namespace

bool TForm::DialogKey(uint16_t key) {
  TButton* target = nullptr;
  if (key == VK_ESCAPE) {
    target = FindButton(this, true);
  } else if (key == VK_RETURN) {
    // A memo that can be typed in takes Enter as a line break.
    if (auto* memo = dynamic_cast<TMemo*>(ActiveControl()); memo && !memo->ReadOnly()) return false;
    target = dynamic_cast<TButton*>(ActiveControl());
    if (!target) target = FindButton(this, false);
  }
  if (!target) return false;
  FDialogKeyClick = true;
  try {
    target->Click();
  } catch (...) {
    FDialogKeyClick = false;
    throw;
  }
  FDialogKeyClick = false;
  return true;
}
