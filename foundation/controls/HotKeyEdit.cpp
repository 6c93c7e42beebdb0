/*
 * Turns key events into a packed hot key and its text. FHotKey and FChordPending hold the state:
 * nothing recorded, a first stroke waiting for its second, or a finished key. KeyDown moves
 * between these, KeyUp tidies the text when modifiers are released, and leaving the edit drops a
 * half-entered chord.
 */
#include "foundation/controls/HotKeyEdit.h"

#include "foundation/seams/HotKeyService.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/KeyRouting.h"
#include "platform/input/Keys.h"

namespace {

uint32_t ModifiersOf(TShiftState shift) {
  return (shift & ssShift ? hkShift : 0) | (shift & ssAlt ? hkAlt : 0) | (shift & ssCtrl ? hkCtrl : 0);
}

uint32_t ModifierOfKey(uint16_t vk) {
  switch (vk) {
    case VK_SHIFT: return hkShift;
    case VK_CONTROL: return hkCtrl;
    case VK_MENU: return hkAlt;
    default: return 0;
  }
}

}  // namespace

std::string HotKeyModifiersText(uint32_t modifiers) {
  std::string s;
  if (modifiers & hkCtrl) s += Txt(txtCtrlPlus);
  if (modifiers & hkShift) s += Txt(txtShiftPlus);
  if (modifiers & hkAlt) s += Txt(txtAltPlus);
  return s;
}

THotKey::THotKey(TComponent* owner) : TEdit(owner) {
  SetReadOnly(true);
  ShowText(NoneText());
}

TKeyUse THotKey::KeyUse() const { return TKeyUse::kuAllKeys; }

std::string THotKey::NoneText() const { return FNoneTextSet ? FNoneText : Txt(txtNone); }

void THotKey::SetNoneText(const std::string& text) {
  FNoneText = text;
  FNoneTextSet = true;
  // A recorded key or a waiting chord keeps its own text on show.
  if (!FHotKey && !FChordPending) ShowText(text);
}

// The caret goes to the end of a new text.
void THotKey::ShowText(const std::string& text) {
  if (text != Caption()) SetCaption(text);
}

void THotKey::SetHotKey(uint32_t hotKey) {
  switch ((hotKey >> 8) & 0xFF) {
    case VK_CAPITAL:
    case VK_ESCAPE:
    case VK_NUMLOCK:
    case VK_SCROLL: hotKey = 0; break;
    default: break;
  }
  FHotKey = hotKey;
  FChordPending = false;
  ShowText(hotKey ? GetHotKeyService().HotKeyToText(hotKey) : NoneText());
}

void THotKey::KeyDown(uint16_t& key, TShiftState shift) {
  TEdit::KeyDown(key, shift);
  if (!key) return;
  uint32_t mods = ModifiersOf(shift);
  uint16_t vk = key;
  key = 0;  // the edit never sees the key itself
  // The numeric-pad 5 without Num Lock.
  if (vk == VK_CLEAR && mods != hkAlt) vk = VK_NUMPAD0 + 5;
  const uint32_t modifierKey = ModifierOfKey(vk);
  if (FChordPending) {
    // Modifiers held with the second key are not recorded. For K (0x4B) and then B (0x42) the key
    // bits become 0x424B00, with the first stroke's modifiers below them.
    if (!modifierKey) SetHotKey(FHotKey | (static_cast<uint32_t>(vk) << 16));
    return;
  }
  if (modifierKey) {
    // A modifier alone discards the recorded key; the zero also lets KeyUp change the text again.
    FHotKey = 0;
    ShowText(HotKeyModifiersText(mods | modifierKey));
    return;
  }
  const TKeyStroke* stroke = CurrentKeyStroke();
  const char16_t ch = stroke ? stroke->Char : 0;
  const bool typesPrintable = ch >= 0x20 && ch != 0x7F;
  // Keys that type a character are ignored without Alt, so a plain letter records nothing. Ctrl
  // with a letter gives a control character below 0x20 and passes; Ctrl+Space types a space and
  // needs its own exception.
  if (typesPrintable && !(mods & hkAlt) && !(vk == VK_SPACE && mods == hkCtrl)) return;
  const uint32_t hotKey = mods | (static_cast<uint32_t>(vk) << 8);
  if (GetHotKeyService().IsChordPrefix(hotKey)) {
    if (ChordsAllowed) {
      // HotKey already returns the first stroke while the chord waits.
      FHotKey = hotKey;
      FChordPending = true;
      ShowText(GetHotKeyService().HotKeyToText(hotKey) + ", ");
    } else {
      SetHotKey(0);
    }
    return;
  }
  SetHotKey(hotKey);
}

void THotKey::KeyUp(uint16_t& key, TShiftState shift) {
  TEdit::KeyUp(key, shift);
  if (!key) return;
  const uint32_t modifierKey = ModifierOfKey(key);
  key = 0;
  if (modifierKey && !FChordPending && !FHotKey) {
    // The released key is masked out in case the state still has it: letting go of Shift with Ctrl
    // held leaves the Ctrl text.
    const uint32_t held = ModifiersOf(shift) & ~modifierKey;
    ShowText(held ? HotKeyModifiersText(held) : NoneText());
  }
}

void THotKey::KeyPress(char16_t& ch) {
  TEdit::KeyPress(ch);
  ch = 0;
}

void THotKey::DoExit() {
  if (FChordPending) {
    FChordPending = false;
    FHotKey = 0;
  }
  if (!FHotKey) ShowText(NoneText());
  TEdit::DoExit();
}
