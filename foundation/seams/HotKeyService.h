// What the key-combination edit needs of the hot-key manager: its chord
// prefixes and the display text of a packed hot key.  The hot-key manager
// registers itself at start-up; until then the null service knows no chords
// and no key names.
#pragma once
#include <cstdint>
#include <string>

// Packed hot key: modifiers in bits 0 to 7, the virtual key in bits 8 to 15,
// a chord's second key in bits 16 to 23.
constexpr uint32_t hkShift = 1, hkAlt = 2, hkCtrl = 4;

class THotKeyService {
 public:
  virtual ~THotKeyService() = default;
  // True when the packed key is one of the chord prefix keys.
  virtual bool IsChordPrefix(uint32_t hotKey) = 0;
  // The key's display text ("Ctrl+F5", "Ctrl+K, B"); empty for 0.
  virtual std::string HotKeyToText(uint32_t hotKey) = 0;
  // The packed key assigned to a complex command (kind 0 to 3) with its
  // parameter, or -1 when none is.
  virtual int64_t FindComplexCommandHotKey(int kind, uint32_t parameter) { return -1; }
  // True when a command has the packed key (shortcuts that documents carry
  // are refused then).  Without a hot-key manager no command has a key.
  virtual bool IsCommandHotKey(uint32_t hotKey) { return false; }
  // The first packed key bound to a command, 0 when it has none.
  virtual uint32_t FirstHotKeyOfCommand(int32_t id) { return 0; }
  // Runs the command bound to a key (modifiers 1 Shift, 2 Alt, 4 Ctrl);
  // true when one ran or the key was taken.
  virtual bool HandleKey(uint8_t modifiers, uint16_t virtualKey) { return false; }
};

class NullHotKeyService : public THotKeyService {
 public:
  bool IsChordPrefix(uint32_t) override { return false; }
  std::string HotKeyToText(uint32_t) override { return ""; }
};

THotKeyService& GetHotKeyService();
// Registers the service (nullptr puts the null service back).
void SetHotKeyService(THotKeyService* service);
