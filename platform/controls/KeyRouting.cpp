#include "platform/controls/KeyRouting.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>

#include <vector>

#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/qt/Host.h"

namespace {

bool WithAlt(const TKeyStroke& k) { return (k.Shift & ssAlt) != 0; }
bool WithCtrl(const TKeyStroke& k) { return (k.Shift & ssCtrl) != 0; }

// Keys that type or edit at a caret: outside a document they stay with the
// focused control and its window.
bool EditsAtCaret(const TKeyStroke& k) {
  if (TypesCharacter(k)) return true;
  // Alt with keypad digits types a character by its code.
  if (WithAlt(k) && !WithCtrl(k)) return k.Keypad && k.Key >= VK_NUMPAD0 && k.Key <= VK_NUMPAD9;
  if (WithAlt(k)) return false;
  switch (k.Key) {
    case VK_RETURN:
    case VK_TAB:
    case VK_BACK:
    case VK_SPACE: return true;
    // Shift+Delete is Cut, a clipboard command like Ctrl+X.
    case VK_DELETE: return (k.Shift & (ssShift | ssCtrl)) != ssShift;
    default: return false;
  }
}

// End, Home and the arrows (virtual keys 0x23 to 0x28), also with Shift or
// Ctrl.
bool MovesCaret(const TKeyStroke& k) { return !WithAlt(k) && k.Key >= VK_END && k.Key <= VK_DOWN; }

bool IsEnterOrEscape(const TKeyStroke& k) {
  return (k.Key == VK_RETURN || k.Key == VK_ESCAPE) && !(k.Shift & (ssCtrl | ssAlt));
}

QMenuBar* MenuBarOf(TForm* form) {
  QWidget* w = WidgetOf(form);
  return w ? w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The box a label without a focus control names: the first control after
// it among its parent's controls that can take the focus and has no letter
// of its own (a button, check box or radio button has), before the next
// label; null when there is none.
TWinControl* BoxAfterLabel(TWinControl* parent, int index) {
  for (int i = index + 1; i < parent->ControlCount(); ++i) {
    auto* c = dynamic_cast<TWinControl*>(parent->Controls(i));
    if (!c) continue;
    if (dynamic_cast<TLabel*>(c)) return nullptr;
    if (!c->Showing() || !c->Enabled() || qobject_cast<QAbstractButton*>(WidgetOf(c))) continue;
    if (c->CanFocus()) return c;
  }
  return nullptr;
}

}  // namespace

bool TypesCharacter(const TKeyStroke& k) { return k.Char >= 0x20 && k.Char != 0x7F && !(k.Shift & (ssCtrl | ssAlt)); }

bool IsTextBoxKey(const TKeyStroke& k) {
  if (TypesCharacter(k) || MovesCaret(k)) return true;
  if (WithAlt(k)) return false;
  const bool ctrl = WithCtrl(k), shift = (k.Shift & ssShift) != 0;
  switch (k.Key) {
    case VK_RETURN: return !ctrl;
    case VK_BACK:
    case VK_DELETE: return true;
    // Ctrl+Insert copies, Shift+Insert pastes.
    case VK_INSERT: return ctrl != shift;
    case 'Z': return ctrl;
    case 'A':
    case 'C':
    case 'V':
    case 'X':
    case 'Y': return ctrl && !shift;
    default: return false;
  }
}

bool IsListKey(const TKeyStroke& k) {
  if (TypesCharacter(k) || MovesCaret(k)) return true;
  return (k.Key == VK_PRIOR || k.Key == VK_NEXT) && !(k.Shift & (ssCtrl | ssAlt));
}

bool KeyUseWants(TKeyUse use, const TKeyStroke& k) {
  switch (use) {
    case TKeyUse::kuTextBox: return IsTextBoxKey(k);
    case TKeyUse::kuList: return IsListKey(k);
    case TKeyUse::kuAllKeys: return true;
    default: return false;
  }
}

bool IsPageKey(const TKeyStroke& k) {
  if ((k.Shift & (ssCtrl | ssAlt)) != ssCtrl) return false;
  return k.Key == VK_TAB || ((k.Key == VK_NEXT || k.Key == VK_PRIOR) && !(k.Shift & ssShift));
}

uint16_t KeyDownSteps(TKeyUse use, bool wanted, bool keepsKeys, bool mainWindow, const TKeyStroke& k) {
  const uint16_t types = TypesCharacter(k) ? ksTypes : 0;
  const uint16_t dialog = IsEnterOrEscape(k) ? ksDialog : 0;
  const uint16_t hotKeys = keepsKeys ? 0 : ksHotKeys;
  if (wanted) return ksOwn | types | dialog;
  // A dialog's page keys go to its page strip first; a document keeps them.
  const uint16_t page = !mainWindow && use != TKeyUse::kuDocument && IsPageKey(k) ? ksPage : 0;
  if (WithAlt(k) && !WithCtrl(k)) {
    // Alt with a letter is an access key and never types.
    if (AccessKeyOfStroke(k))
      return static_cast<uint16_t>((mainWindow ? 0 : ksAccessKey) | (mainWindow && !keepsKeys ? ksMenu : 0) | hotKeys |
                                   ksControl);
    if (use != TKeyUse::kuDocument && EditsAtCaret(k)) return ksControl;
    return hotKeys | ksControl;
  }
  if (k.Key == VK_F10 && !(k.Shift & (ssShift | ssCtrl | ssAlt)))
    return static_cast<uint16_t>((mainWindow && !keepsKeys ? ksMenu : 0) | hotKeys | ksControl);
  if (use == TKeyUse::kuDocument) return hotKeys | ksControl | types | dialog;
  if (EditsAtCaret(k)) return page | ksControl | types | dialog;
  if (k.Key == VK_ESCAPE) return static_cast<uint16_t>(ksControl | dialog | (keepsKeys ? 0 : ksHotKeysLast));
  return page | hotKeys | ksControl | dialog;
}

bool IsAccessKeyCharacter(char16_t c) {
  if (c < 128) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return UpperCaseChar16(c) != LowerCaseChar16(c);
}

char16_t AccessKeyOf(std::u16string_view caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] != u'&') return UpperCaseChar16(caption[i + 1]);
    ++i;
  }
  return 0;
}

char16_t AccessKeyOfStroke(const TKeyStroke& k) {
  if ((k.Shift & (ssAlt | ssCtrl | ssShift)) != ssAlt || k.Keypad) return 0;
  if ((k.Key >= 'A' && k.Key <= 'Z') || (k.Key >= '0' && k.Key <= '9')) return static_cast<char16_t>(k.Key);
  // A letter of a layout whose keys have no code of their own here.
  return IsAccessKeyCharacter(k.Char) ? UpperCaseChar16(k.Char) : 0;
}

bool EnterMenuBar(TForm* form, char16_t accessKey) {
  QMenuBar* bar = MenuBarOf(form);
  if (!bar || !bar->isVisible()) return false;
  QAction* title = nullptr;
  if (accessKey) {
    for (QAction* a : bar->actions())
      if (a->isVisible() && a->isEnabled() && AccessKeyOf(a->text().toStdU16String()) == accessKey) {
        title = a;
        break;
      }
    if (!title) return false;
  }
  // The bar's own Alt: it sees the press as a shortcut override on its
  // window and takes the keyboard at the release (a bar that has it
  // already lets it go, as a second F10 does).
  if (!title || !bar->hasFocus()) {
    QWidget* window = bar->parentWidget();
    // The press of Alt itself, which holds Alt among its modifiers as the
    // event tells them (the toolkit takes the key's own modifier out of
    // the state before the press).
    const Qt::KeyboardModifiers held =
        QKeyEvent(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier).modifiers() == Qt::AltModifier
            ? Qt::NoModifier
            : Qt::AltModifier;
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, held);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
  }
  if (title) {
    // The title's letter typed to the bar opens its menu.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(accessKey)));
    QCoreApplication::sendEvent(bar, &letter);
  }
  return true;
}

namespace {

// A control whose caption marks an access key: what takes the focus (a
// label's box), and the button that is pressed.  A label that names no box
// but acts on a click (the caption of a picture to pick) has neither: its
// letter clicks it.
struct TMarked {
  TWinControl* Owner;
  TWinControl* Focus;
  QAbstractButton* Button;
};

void Press(const TMarked& m) {
  if (m.Button) {
    m.Button->setFocus(Qt::ShortcutFocusReason);
    m.Button->click();
  } else if (m.Focus) {
    m.Focus->SetFocus();
  } else {
    m.Owner->Click();
  }
}

// The controls of the form whose captions mark the key, in the window's
// order.
std::vector<TMarked> MarkedControls(TForm* form, char16_t accessKey) {
  std::vector<TMarked> marked;
  auto walk = [accessKey, &marked](auto& self, TWinControl* parent) -> void {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      auto* c = dynamic_cast<TWinControl*>(parent->Controls(i));
      if (!c || !c->Showing() || !c->Enabled()) continue;
      if (auto* label = dynamic_cast<TLabel*>(c)) {
        TWinControl* target = label->FocusControl ? label->FocusControl : BoxAfterLabel(parent, i);
        if (AccessKeyOf(Utf8ToUtf16(label->Caption())) != accessKey) continue;
        if (target && target->CanFocus())
          marked.push_back({label, target, nullptr});
        else if (!target && label->OnClick)
          marked.push_back({label, nullptr, nullptr});
        continue;
      }
      if (auto* button = qobject_cast<QAbstractButton*>(WidgetOf(c))) {
        if (AccessKeyOf(button->text().toStdU16String()) == accessKey) marked.push_back({c, c, button});
        continue;
      }
      self(self, c);
    }
  };
  walk(walk, form);
  return marked;
}

}  // namespace

std::vector<TWinControl*> AccessKeyOwners(TForm* form, char16_t accessKey) {
  std::vector<TWinControl*> owners;
  if (form && accessKey)
    for (const TMarked& m : MarkedControls(form, accessKey)) owners.push_back(m.Owner);
  return owners;
}

bool PressAccessKey(TForm* form, char16_t accessKey) {
  if (!form || !accessKey) return false;
  const std::vector<TMarked> marked = MarkedControls(form, accessKey);
  if (marked.empty()) return false;
  if (marked.size() == 1) {
    Press(marked.front());
    return true;
  }
  // A letter that several controls mark presses none of them: each press
  // moves the focus to the next of them after the one that has it, round.
  const QWidget* focused = QApplication::focusWidget();
  size_t next = 0;
  for (size_t i = 0; i < marked.size(); ++i) {
    const QWidget* w = WidgetOf(marked[i].Focus);
    if (focused && w && (w == focused || w->isAncestorOf(focused))) next = (i + 1) % marked.size();
  }
  const TMarked& m = marked[next];
  if (m.Button)
    m.Button->setFocus(Qt::ShortcutFocusReason);
  else
    Press(m);
  return true;
}
