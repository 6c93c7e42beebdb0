/*
 * Keeps the list of keyboard layouts and translates between characters and keys through
 * libxkbcommon. The list is loaded on first use from names set by the program, else from the
 * environment, else from the system's keyboard file, else it is "us". Callers hold a layout as a
 * number with its list index in the high 16 bits and its language in the low 16, and KeymapOf
 * turns that back into a keymap, compiled when first needed. Nothing here locks the shared list,
 * so calls must not overlap between threads.
 */
#include "platform/input/KeyboardLayouts.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>

namespace {

// The language of a layout by its XKB name.
struct TLayoutLanguage {
  const char* Name;
  uint16_t Lang;
};
const TLayoutLanguage kLayoutLanguages[] = {
    {"us", 0x0409}, {"gb", 0x0809}, {"ie", 0x1809}, {"au", 0x0C09}, {"ca", 0x0C0C}, {"de", 0x0407},
    {"at", 0x0C07}, {"ch", 0x0807}, {"fr", 0x040C}, {"be", 0x080C}, {"es", 0x0C0A}, {"latam", 0x080A},
    {"it", 0x0410}, {"pt", 0x0816}, {"br", 0x0416}, {"nl", 0x0413}, {"se", 0x041D}, {"no", 0x0414},
    {"dk", 0x0406}, {"fi", 0x040B}, {"is", 0x040F}, {"ee", 0x0425}, {"lv", 0x0426}, {"lt", 0x0427},
    {"pl", 0x0415}, {"cz", 0x0405}, {"sk", 0x041B}, {"hu", 0x040E}, {"si", 0x0424}, {"hr", 0x041A},
    {"ba", 0x141A}, {"rs", 0x281A}, {"me", 0x2C1A}, {"mk", 0x042F}, {"bg", 0x0402}, {"ro", 0x0418},
    {"al", 0x041C}, {"gr", 0x0408}, {"tr", 0x041F}, {"ru", 0x0419}, {"ua", 0x0422}, {"by", 0x0423},
    {"kz", 0x043F}, {"kg", 0x0440}, {"uz", 0x0843}, {"az", 0x042C}, {"am", 0x042B}, {"ge", 0x0437},
    {"il", 0x040D}, {"ara", 0x0401}, {"ir", 0x0429}, {"af", 0x048C}, {"pk", 0x0420}, {"in", 0x0439},
    {"bd", 0x0845}, {"lk", 0x045B}, {"th", 0x041E}, {"vn", 0x042A}, {"cn", 0x0804}, {"tw", 0x0404},
    {"jp", 0x0411}, {"kr", 0x0412}, {"mn", 0x0450}, {"mt", 0x043A}, {"fo", 0x0438}, {"tj", 0x0428},
    {"tm", 0x0442}, {"et", 0x045E}, {"za", 0x0436}, {"ph", 0x0464}, {"id", 0x0421}, {"my", 0x043E},
};

uint16_t LanguageOfLayout(std::string_view name) {
  for (const auto& l : kLayoutLanguages)
    if (name == l.Name) return l.Lang;
  // Layouts missing from the table share the language of "us"; the index in the handle still tells
  // them apart.
  return 0x0409;
}

// Empty items are kept, because variants are matched to layouts by position: ",nodeadkeys" gives
// "" and "nodeadkeys". An empty string gives one empty item.
std::vector<std::string> SplitCommas(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t comma = s.find(',', start);
    out.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// Drops trailing spaces and carriage returns first, so that a closing quote is the last character,
// then removes one matching pair: "us,de" in quotes becomes us,de.
std::string Unquote(std::string v) {
  while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.pop_back();
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

struct TLayout {
  std::string Name;
  std::string Variant;
  uint16_t Lang = 0x0409;
  // Owned; null until Keymap compiles it, and released by Clear.
  xkb_keymap* Keymap = nullptr;
};

struct TLayouts {
  xkb_context* Context = nullptr;
  std::string Names, Variants;  // as set; empty: the desktop's
  bool Loaded = false;
  std::vector<TLayout> List;
  size_t Active = 0;  // the layout the program types with

  ~TLayouts() {
    Clear();
    if (Context) xkb_context_unref(Context);
  }
  void Clear() {
    for (auto& l : List)
      if (l.Keymap) xkb_keymap_unref(l.Keymap);
    List.clear();
    Active = 0;
    // Lets the next Load read the names again; without this it would return at once and leave the
    // list empty.
    Loaded = false;
  }
  void Load() {
    if (Loaded) return;
    Loaded = true;
    std::string names = Names, variants = Variants;
    // Names set by the program win outright, so neither the environment nor the file is read for
    // them.
    if (names.empty()) {
      if (const char* env = std::getenv("XKB_DEFAULT_LAYOUT"); env && *env) {
        names = env;
        if (const char* v = std::getenv("XKB_DEFAULT_VARIANT")) variants = v;
      } else {
        std::ifstream f("/etc/default/keyboard");
        std::string line;
        while (std::getline(f, line)) {
          // The name must start the line, so a line beginning with "#" does not match. If a name
          // occurs twice, the later line wins.
          if (line.rfind("XKBLAYOUT=", 0) == 0) names = Unquote(line.substr(10));
          if (line.rfind("XKBVARIANT=", 0) == 0) variants = Unquote(line.substr(11));
        }
      }
    }
    if (names.empty()) names = "us";
    const auto layoutList = SplitCommas(names);
    const auto variantList = SplitCommas(variants);
    for (size_t i = 0; i < layoutList.size(); ++i) {
      // Skipped after the split, so later layouts keep their variants: in "us,,de" the third
      // variant still belongs to "de", although "de" gets list index 1.
      if (layoutList[i].empty()) continue;
      TLayout l;
      l.Name = layoutList[i];
      l.Variant = i < variantList.size() ? variantList[i] : "";
      l.Lang = LanguageOfLayout(l.Name);
      List.push_back(std::move(l));
    }
  }
  xkb_keymap* Keymap(size_t index) {
    TLayout& l = List[index];
    // A failed compile leaves null here, so the next call tries again.
    if (!l.Keymap) {
      // The flag makes the library ignore the XKB_DEFAULT_ variables; Load has already decided
      // which names count.
      if (!Context) Context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
      if (!Context) return nullptr;
      xkb_rule_names rmlvo{};
      rmlvo.layout = l.Name.c_str();
      rmlvo.variant = l.Variant.c_str();
      l.Keymap = xkb_keymap_new_from_names(Context, &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    return l.Keymap;
  }
};

TLayouts& Layouts() {
  static TLayouts layouts;
  layouts.Load();
  return layouts;
}

// The keymap of a handle, or null.
xkb_keymap* KeymapOf(TKeyboardLayout layout) {
  TLayouts& ls = Layouts();
  const size_t index = layout >> 16;
  // Both halves must match, so a handle kept from an earlier list is refused when its place is
  // gone or now has another language.
  if (index >= ls.List.size() || ls.List[index].Lang != (layout & 0xFFFF)) return nullptr;
  return ls.Keymap(index);
}

using TState = std::unique_ptr<xkb_state, void (*)(xkb_state*)>;

// A state of the keymap with Shift down or not, and nothing else.
TState MakeState(xkb_keymap* keymap, bool shift) {
  TState state(xkb_state_new(keymap), xkb_state_unref);
  if (!state) return state;
  xkb_mod_mask_t mods = 0;
  if (shift) {
    const xkb_mod_index_t i = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
    // A keymap without a Shift modifier gives the plain state for both cases.
    if (i != XKB_MOD_INVALID) mods = 1u << i;
  }
  // Only pressed modifiers are set; the latched and locked masks are 0, so Caps Lock has no
  // influence.
  xkb_state_update_mask(state.get(), mods, 0, 0, 0, 0, 0);
  return state;
}

}  // namespace

std::vector<TKeyboardLayout> InstalledKeyboardLayouts() {
  std::vector<TKeyboardLayout> out;
  const TLayouts& ls = Layouts();
  // The second layout, if it is "de", becomes 0x00010407.
  for (size_t i = 0; i < ls.List.size(); ++i) out.push_back(static_cast<uint32_t>(i << 16) | ls.List[i].Lang);
  return out;
}

TKeyboardLayout CurrentKeyboardLayout() {
  const TLayouts& ls = Layouts();
  // Happens when the set names hold nothing but commas. KeymapOf refuses this handle, since the
  // list is empty.
  if (ls.List.empty()) return 0x0409;
  const size_t i = ls.Active < ls.List.size() ? ls.Active : 0;
  return static_cast<uint32_t>(i << 16) | ls.List[i].Lang;
}

void ActivateKeyboardLayout(TKeyboardLayout layout) {
  TLayouts& ls = Layouts();
  const size_t i = layout >> 16;
  // A handle that does not fit the list changes nothing. The choice is the program's own; the
  // desktop's layout stays as it is.
  if (i < ls.List.size() && ls.List[i].Lang == (layout & 0xFFFF)) ls.Active = i;
}

bool KeyForChar(char32_t c, TKeyboardLayout layout, uint32_t& key, bool& shift) {
  xkb_keymap* keymap = KeymapOf(layout);
  // Keys that type nothing report 0, so a search for 0 would match one of them.
  if (!keymap || c == 0) return false;
  const xkb_keycode_t lo = xkb_keymap_min_keycode(keymap), hi = xkb_keymap_max_keycode(keymap);
  // Without Shift first, so a character found both ways comes back unshifted; within a pass the
  // lowest key code wins. When nothing matches, key and shift stay untouched.
  for (const bool s : {false, true}) {
    TState state = MakeState(keymap, s);
    if (!state) return false;
    for (xkb_keycode_t k = lo; k <= hi; ++k)
      if (xkb_state_key_get_utf32(state.get(), k) == c) {
        key = k;
        shift = s;
        return true;
      }
  }
  return false;
}

char32_t CharForKey(uint32_t key, bool shift, TKeyboardLayout layout) {
  xkb_keymap* keymap = KeymapOf(layout);
  if (!keymap) return 0;
  TState state = MakeState(keymap, shift);
  // The key is an XKB key code, as KeyForChar returns it; 0 means that it types no character.
  return state ? xkb_state_key_get_utf32(state.get(), key) : 0;
}

void SetKeyboardLayoutNames(const std::string& layouts, const std::string& variants) {
  TLayouts& ls = Layouts();
  // Clear comes before Load and also resets the active layout to the first. Empty layout names
  // bring back the environment or system choice.
  ls.Clear();
  ls.Names = layouts;
  ls.Variants = variants;
  ls.Load();
}
