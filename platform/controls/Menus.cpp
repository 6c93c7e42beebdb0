#include "platform/controls/Menus.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <QWidgetAction>

#include <algorithm>

#include "platform/base/Assert.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"
#include "platform/qt/QtGraphics.h"
#include "platform/qt/Host.h"

// The windowing system's side of one item: its entry in the parent's menu
// and, when it has children, the menu they are shown in.  The root item of
// a main menu has the form's bar instead of an entry; the root of a pop-up
// menu has only the menu.
struct TNativeMenuItem {
  QPointer<QAction> Action;
  QPointer<QMenu> Submenu;
  QPointer<QMenuBar> Bar;
  ~TNativeMenuItem() {
    delete Submenu.data();
    delete Action.data();
  }
  // Where the children's entries go.
  QWidget* Container() const {
    if (Bar) return Bar.data();
    return Submenu.data();
  }
};

namespace {

QMenu* MakeSubmenu(TMenuItem* item) {
  auto* menu = new QMenu();
  QObject::connect(menu, &QMenu::aboutToShow, menu, [item] {
    CallProtected([item] {
      if (TMenu* m = item->GetParentMenu()) m->DoPopup(item);
    });
  });
  return menu;
}

// The entry of a picture item: the picture, or the highlighted one while
// its action is the menu's active one.  Mouse events go through to the
// menu, which highlights and triggers the action as for any entry.
class TMenuPictureWidget : public QWidget {
 public:
  TMenuPictureWidget(QAction* action, const TBitmap& plain, const TBitmap* highlighted)
      : FAction(action),
        FPlain(QPixmap::fromImage(WrapBitmapConst(plain).copy())),
        FHighlighted(highlighted ? QPixmap::fromImage(WrapBitmapConst(*highlighted).copy()) : FPlain) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(FPlain.size());
  }

 protected:
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    if (auto* menu = qobject_cast<QMenu*>(parentWidget()); menu && !FConnected) {
      FConnected = true;
      QObject::connect(menu, &QMenu::hovered, this, [this](QAction*) { update(); });
    }
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    auto* menu = qobject_cast<QMenu*>(parentWidget());
    const bool active = menu && FAction && menu->activeAction() == FAction;
    painter.drawPixmap(0, 0, active ? FHighlighted : FPlain);
  }

 private:
  QPointer<QAction> FAction;
  QPixmap FPlain;
  QPixmap FHighlighted;
  bool FConnected = false;
};

}  // namespace

// ---- TMenuItem

TMenuItem::TMenuItem(uint8_t kind) : FKind(kind) {}

TMenuItem::~TMenuItem() {
  // Children first: their entries live in this item's menu.
  FItems.clear();
  FNative.reset();
}

void TMenuItem::SetCaption(const std::string& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  SyncNative();
}
void TMenuItem::SetChecked(bool on) {
  if (on == FChecked) return;
  FChecked = on;
  SyncNative();
}
void TMenuItem::SetEnabled(bool on) {
  if (on == FEnabled) return;
  FEnabled = on;
  SyncNative();
}
void TMenuItem::SetVisible(bool on) {
  if (on == FVisible) return;
  FVisible = on;
  SyncNative();
}
void TMenuItem::SetDefault(bool on) {
  if (on == FDefault) return;
  FDefault = on;
  SyncNative();
}
void TMenuItem::SetBreak(bool on) { FBreak = on; }

int TMenuItem::IndexOf(const TMenuItem* item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == item) return static_cast<int>(i);
  return -1;
}

TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> item) { return Insert(Count(), std::move(item)); }

TMenuItem* TMenuItem::Insert(int index, std::unique_ptr<TMenuItem> item) {
  KST_ASSERT(item && !item->FParent && index >= 0 && index <= Count());
  index = std::clamp(index, 0, Count());
  TMenuItem* p = item.get();
  p->FParent = this;
  FItems.insert(FItems.begin() + index, std::move(item));
  NativeChildAdded(index);
  return p;
}

std::unique_ptr<TMenuItem> TMenuItem::Extract(int index) {
  KST_ASSERT(index >= 0 && index < Count());
  if (index < 0 || index >= Count()) return nullptr;
  std::unique_ptr<TMenuItem> item = std::move(FItems[static_cast<size_t>(index)]);
  FItems.erase(FItems.begin() + index);
  item->FParent = nullptr;
  // Its windowing-system entries belonged to this menu.
  std::function<void(TMenuItem*)> drop = [&](TMenuItem* i) {
    for (auto& c : i->FItems) drop(c.get());
    i->FNative.reset();
  };
  drop(item.get());
  return item;
}

void TMenuItem::Delete(int index) { Extract(index); }

void TMenuItem::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* i = this;
  while (i->FParent) i = i->FParent;
  return i->FMenu;
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

void TMenuItem::SyncNative() {
  if (!FNative || !FNative->Action) return;
  QAction* a = FNative->Action;
  a->setSeparator(IsLine());
  // A separator with text is drawn by some styles as a titled section.
  a->setText(IsLine() ? QString() : QString::fromStdString(FCaption));
  a->setCheckable(FChecked);
  a->setChecked(FChecked);
  a->setEnabled(FEnabled);
  a->setVisible(FVisible);
  QFont f = a->font();
  if (f.bold() != FDefault) {
    f.setBold(FDefault);
    a->setFont(f);
  }
}

// A child came at index: when this item's menu exists, the child gets its
// entry there (and its children theirs).
void TMenuItem::NativeChildAdded(int index) {
  if (!FNative) return;
  if (!FNative->Container()) {
    // The first child of an item shown as a plain entry: it gets a menu.
    if (!FNative->Action) return;
    FNative->Submenu = MakeSubmenu(this);
    FNative->Action->setMenu(FNative->Submenu);
  }
  QWidget* container = FNative->Container();
  TMenuItem* child = Items(index);
  std::function<void(TMenuItem*, QWidget*, QAction*)> make = [&](TMenuItem* item, QWidget* into, QAction* before) {
    item->FNative = std::make_unique<TNativeMenuItem>();
    QAction* a = nullptr;
    if (item->Picture && !item->Picture->Empty()) {
      auto* w = new QWidgetAction(nullptr);
      w->setDefaultWidget(new TMenuPictureWidget(w, *item->Picture, item->HighlightedPicture.get()));
      a = w;
    } else {
      a = new QAction();
    }
    item->FNative->Action = a;
    QObject::connect(a, &QAction::triggered, a, [item] {
      // The click runs once the menu has closed, from the message loop.
      QMetaObject::invokeMethod(
          item->FNative->Action.data(), [item] { CallProtected([item] { item->Click(); }); }, Qt::QueuedConnection);
    });
    if (item->Count() > 0) {
      item->FNative->Submenu = MakeSubmenu(item);
      a->setMenu(item->FNative->Submenu);
    }
    item->SyncNative();
    into->insertAction(before, a);
    for (auto& c : item->FItems) make(c.get(), item->FNative->Submenu, nullptr);
  };
  QAction* before = nullptr;
  if (index + 1 < Count()) {
    const TMenuItem* next = Items(index + 1);
    if (next->FNative) before = next->FNative->Action;
  }
  make(child, container, before);
}

void TMenuItem::RebuildHandle() {
  if (!FNative || !FNative->Container()) return;
  // The entries follow the tree already; make their order sure.
  QWidget* container = FNative->Container();
  for (auto& c : FItems)
    if (c->FNative && c->FNative->Action) {
      container->removeAction(c->FNative->Action);
      container->addAction(c->FNative->Action);
      c->SyncNative();
    }
}

// ---- TMenu

TMenu::TMenu(TComponent* owner, uint8_t kind)
    : TComponent(owner), FItems(std::make_unique<TMenuItem>(kind)), FKind(kind) {
  FItems->FMenu = this;
}

TMenu::~TMenu() { FItems.reset(); }

void TMenu::DoPopup(TMenuItem* item) {
  if (OnPopup) OnPopup(this, item ? item : FItems.get());
}

// ---- TMainMenu

namespace {
// Keeps the bar across the top of its form.
class TBarFollower : public QObject {
 public:
  TBarFollower(QWidget* form, QMenuBar* bar, TForm* owner) : QObject(bar), FForm(form), FBar(bar), FOwner(owner) {
    form->installEventFilter(this);
    Place();
  }
  void Place() {
    if (!FForm || !FBar) return;
    const int h = FBar->sizeHint().height();
    FBar->setGeometry(0, 0, FForm->width(), h);
    FBar->raise();
    FOwner->SetMenuBarHeight(h);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == FForm && e->type() == QEvent::Resize) Place();
    return false;
  }

 private:
  QPointer<QWidget> FForm;
  QPointer<QMenuBar> FBar;
  TForm* FOwner;
};
}  // namespace

namespace {
// A menu opened with the mouse and closed with Escape leaves the bar at
// once.  Styles with keyboard navigation of the bar keep it in keyboard
// mode with the focus (as after Alt), so the caret stayed hidden and the
// next key went to the bar instead of the document.  A menu opened from the
// keyboard keeps that mode.
class TBarEscape : public QObject {
 public:
  explicit TBarEscape(QMenuBar* bar) : QObject(bar), FBar(bar) {
    bar->installEventFilter(this);
    // A command chosen with the mouse ends the mouse's turn.
    QObject::connect(bar, &QMenuBar::triggered, this, [this] { FByMouse = false; });
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != FBar) return false;
    if (e->type() == QEvent::MouseButtonPress) FByMouse = true;
    if (e->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(e)->reason() == Qt::MenuBarFocusReason) {
      if (FByMouse) {
        QPointer<QMenuBar> bar = FBar;
        QMetaObject::invokeMethod(
            FBar,
            [bar] {
              if (!bar || !bar->hasFocus() || QApplication::activePopupWidget()) return;
              // The bar's own Escape leaves keyboard mode and gives the
              // focus back to the control that had it.
              QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
              QCoreApplication::sendEvent(bar, &escape);
            },
            Qt::QueuedConnection);
      }
      FByMouse = false;
    }
    return false;
  }

 private:
  QPointer<QMenuBar> FBar;
  bool FByMouse = false;
};
}  // namespace

namespace {
// The bar's property that tells that Alt is held.
constexpr const char* kAltHeld = "kstAltHeld";

// Follows the Alt key for the bar's access-key underlines: they show while
// Alt is down and go when it comes up (a bar left in keyboard mode keeps
// them) or when the program loses the keyboard.
class TBarAltCue : public QObject {
 public:
  explicit TBarAltCue(QMenuBar* bar) : QObject(bar), FBar(bar) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Alt) Set(e->type() == QEvent::KeyPress);
        break;
      case QEvent::ApplicationDeactivate: Set(false); break;
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        // Keyboard mode begins or ends.
        if (o == FBar) FBar->update();
        break;
      default: break;
    }
    return false;
  }

 private:
  void Set(bool held) {
    if (!FBar || FBar->property(kAltHeld).toBool() == held) return;
    FBar->setProperty(kAltHeld, held);
    FBar->update();
  }
  QPointer<QMenuBar> FBar;
};

// The bar's title under the keyboard shows as the open one does.  Styles
// that draw a title highlighted only while its menu is open (or hovered)
// leave a bar taken with F10 or Alt without a visible title, so the user
// cannot see where the arrows and Enter will go.
class TMenuBarStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  // The titles' access keys are underlined only once the keyboard reaches
  // for the bar: while Alt is held (TBarAltCue) and while the bar is in
  // keyboard mode (after Alt or F10, with a menu opened by its key).
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == SH_UnderlineShortcut && qobject_cast<const QMenuBar*>(widget))
      return widget->hasFocus() || widget->property(kAltHeld).toBool() ? 1 : 0;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuBarItem && item && widget && widget->hasFocus() && (item->state & State_Selected)) {
      QStyleOptionMenuItem keyboard = *item;
      keyboard.state |= State_Sunken;
      QProxyStyle::drawControl(element, &keyboard, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};
}  // namespace

struct TMainMenu::TBar {
  QPointer<QMenuBar> Bar;
  ~TBar() { delete Bar.data(); }
};

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner, 0) {}

TMainMenu::~TMainMenu() {
  // While the bar lives its form does: a form that is being destroyed has
  // already taken its bar with its window.
  if (FForm && FBar && FBar->Bar) FForm->SetMenuBarHeight(0);
  // The entries go before the bar.
  for (int i = Items()->Count() - 1; i >= 0; --i) Items()->Items(i)->FNative.reset();
  Items()->FNative.reset();
  FBar.reset();
}

void TMainMenu::AttachTo(TForm* form) {
  if (form == FForm) return;
  TMenuItem* root = Items();
  // Let go of the old bar.
  for (auto& c : root->FItems) {
    std::function<void(TMenuItem*)> drop = [&](TMenuItem* i) {
      for (auto& cc : i->FItems) drop(cc.get());
      i->FNative.reset();
    };
    drop(c.get());
  }
  root->FNative.reset();
  if (FForm && FBar && FBar->Bar) FForm->SetMenuBarHeight(0);
  FBar.reset();
  FForm = form;
  if (!form) return;
  FBar = std::make_unique<TBar>();
  QWidget* w = form->Host()->Widget;
  FBar->Bar = new QMenuBar(w);
  FBar->Bar->setNativeMenuBar(false);
  root->FNative = std::make_unique<TNativeMenuItem>();
  root->FNative->Bar = FBar->Bar;
  for (int i = 0; i < root->Count(); ++i) root->NativeChildAdded(i);
  new TBarFollower(w, FBar->Bar, form);
  new TBarEscape(FBar->Bar);
  new TBarAltCue(FBar->Bar);
  auto* style = new TMenuBarStyle(QStyleFactory::create(QApplication::style()->name()));
  style->setParent(FBar->Bar);
  FBar->Bar->setStyle(style);
  FBar->Bar->show();
}

int32_t TMainMenu::BarHeight() const { return FForm ? FForm->MenuBarHeight() : 0; }

// ---- TPopupMenu

TPopupMenu::TPopupMenu(TComponent* owner, uint8_t kind) : TMenu(owner, kind) {}

TPopupMenu::~TPopupMenu() {
  TMenuItem* root = Items();
  for (int i = root->Count() - 1; i >= 0; --i) root->Items(i)->FNative.reset();
  root->FNative.reset();
}

void TPopupMenu::MakeNative() {
  TMenuItem* root = Items();
  if (root->FNative) return;
  root->FNative = std::make_unique<TNativeMenuItem>();
  root->FNative->Submenu = new QMenu();
  for (int i = 0; i < root->Count(); ++i) root->NativeChildAdded(i);
}

void TPopupMenu::Popup(int32_t x, int32_t y) {
  DoPopup(Items());
  MakeNative();
  FPopupPoint = TPoint{x, y};
  Items()->FNative->Submenu->popup(QPoint(x, y));
}

void TPopupMenu::Popup(int32_t x, const TRect& keepClear, TMenuItem* active) {
  DoPopup(Items());
  MakeNative();
  QMenu* menu = Items()->FNative->Submenu;
  const QSize size = menu->sizeHint();
  int32_t y = keepClear.Bottom;
  if (QScreen* screen = QGuiApplication::screenAt(QPoint(x, keepClear.Top))) {
    const QRect area = screen->availableGeometry();
    // Below the rectangle when it fits, else above it; never off the side.
    if (y + size.height() > area.bottom() + 1 && keepClear.Top - size.height() >= area.top())
      y = keepClear.Top - size.height();
    if (x + size.width() > area.right() + 1) x = std::max<int32_t>(area.left(), area.right() + 1 - size.width());
  }
  FPopupPoint = TPoint{x, y};
  QAction* activeAction =
      active && active->Parent() == Items() && active->FNative ? active->FNative->Action.data() : nullptr;
  menu->popup(QPoint(x, y));
  if (activeAction) menu->setActiveAction(activeAction);
}

TMenuItem* TPopupMenu::ActiveItem() const {
  TMenuItem* root = Items();
  if (!root->FNative || !root->FNative->Submenu) return nullptr;
  QAction* action = root->FNative->Submenu->activeAction();
  if (!action) return nullptr;
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    if (item->FNative && item->FNative->Action == action) return item;
  }
  return nullptr;
}

void TPopupMenu::CloseUp() {
  TMenuItem* root = Items();
  if (root->FNative && root->FNative->Submenu) root->FNative->Submenu->hide();
}

bool TPopupMenu::IsOpen() const {
  TMenuItem* root = Items();
  return root->FNative && root->FNative->Submenu && root->FNative->Submenu->isVisible();
}

// ---- tests

TNativeMenuState NativeMenuItemState(TMenuItem* item) {
  TNativeMenuState s;
  const TNativeMenuItem* n = item->FNative.get();
  if (!n) return s;
  s.Exists = true;
  if (n->Action) {
    QAction* a = n->Action;
    s.Text = a->text().toStdString();
    s.Checkable = a->isCheckable();
    s.Checked = a->isChecked();
    s.Enabled = a->isEnabled();
    s.Visible = a->isVisible();
    s.Bold = a->font().bold();
    s.Separator = a->isSeparator();
    for (QObject* o : a->associatedObjects())
      if (auto* menu = qobject_cast<QMenu*>(o); menu && menu->isVisible()) s.Active = menu->activeAction() == a;
    if (auto* w = qobject_cast<QWidgetAction*>(a); w && w->defaultWidget() && item->HighlightedPicture) {
      const QImage shown = w->defaultWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QImage highlighted = WrapBitmapConst(*item->HighlightedPicture).convertToFormat(QImage::Format_RGB32);
      s.ShowsHighlightedPicture = shown.size() == highlighted.size() && shown == highlighted;
    }
  }
  if (QWidget* c = n->Container()) {
    s.HasSubmenu = true;
    s.SubmenuCount = static_cast<int32_t>(c->actions().size());
  }
  return s;
}

void SimulateSubmenuOpen(TMenuItem* item) {
  TNativeMenuItem* n = item->FNative.get();
  if (!n || !n->Submenu) return;
  QMenu* m = n->Submenu;
  m->popup(QPoint(0, 0));
  QApplication::processEvents();
  m->hide();
}

void SimulateMenuChoice(TMenuItem* item) {
  TNativeMenuItem* n = item->FNative.get();
  if (!n || !n->Action) return;
  n->Action->trigger();
}
