// Who holds a hot key besides the styles of a document: the key may be
// reserved, or bound to a command, to a command with a parameter, to a
// Format Palette item or to a symbol.  The style dialogs ask here before
// they give a key to a style and, once the style change is applied, take
// the key from its holder.  The command layer registers the answers at
// start-up; until then no key is reserved or held.
#pragma once
#include <cstdint>
#include <string>

enum class THotKeyHolderKind : uint8_t { None, Reserved, Command, Complex, PaletteItem, Symbol };

struct THotKeyHolder {
  THotKeyHolderKind Kind = THotKeyHolderKind::None;
  uint32_t Key = 0;
  // What the questions name: a command's caption, "Format Palette item
  // (...)", "'Font' symbol #n".
  std::string Caption;
  // The holder itself: a command id, a complex kind, a palette item, a
  // symbol code (with its font in Font).
  int32_t Id = 0;
  int32_t Value = 0;
  std::u16string Text;
  std::string Font;
};

class THotKeyHolders {
 public:
  virtual ~THotKeyHolders() = default;
  virtual THotKeyHolder Find(uint32_t /*key*/) { return {}; }
  // Takes the key from the holder Find gave (nothing when it no longer
  // holds it).
  virtual void Release(const THotKeyHolder& /*holder*/) {}
};

THotKeyHolders& GetHotKeyHolders();
// nil puts back the holders that know of no key.
void SetHotKeyHolders(THotKeyHolders* holders);
