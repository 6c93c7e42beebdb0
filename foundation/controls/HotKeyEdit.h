// The key-combination edit: a read-only edit that captures a key
// combination, or a two-stroke chord, as a packed hot key (modifiers in bits
// 0 to 7, the virtual key in bits 8 to 15, a chord's second key in bits 16
// to 23) and shows it as text.
#pragma once
#include <cstdint>
#include <string>

#include "platform/controls/StdCtrls.h"

// "Ctrl+", "Shift+" and "Alt+" for the modifier bits, in that order.
std::string HotKeyModifiersText(uint32_t modifiers);

class THotKey : public TEdit {
 public:
  explicit THotKey(TComponent* owner);
  const char* ClassName() const override { return "THotKey"; }

  uint32_t HotKey() const { return FHotKey; }
  // Takes the key (Caps Lock, Esc, Num Lock and Scroll Lock as the key mean
  // none) and shows it.
  void SetHotKey(uint32_t hotKey);
  bool ChordPending() const { return FChordPending; }
  bool ChordsAllowed = true;
  // The text shown for no key: "(None)" unless set.
  std::string NoneText() const;
  void SetNoneText(const std::string& text);

  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  void KeyPress(char16_t& ch) override;
  // Every key is one to record, Alt with a letter and Tab too.
  TKeyUse KeyUse() const override;
  void DoExit() override;

 private:
  void ShowText(const std::string& text);
  uint32_t FHotKey = 0;
  bool FChordPending = false;
  bool FNoneTextSet = false;
  std::string FNoneText;
};
