/*
 * Turns key strokes into commands and document actions, and keeps the user's changes to the key
 * tables. A stroke enters through the key hook, HandleStroke sorts it into system and ordinary
 * keys, HandleKey joins the two strokes of a chord, and ExecuteKey looks up the command or falls
 * back to the keys of the document. A command's keys come from its override record if it has one,
 * otherwise from the default table. Settings are read into the manager and handed back before a
 * save. The hook, the service and the manager are set up and taken down together.
 */
#include "ui/commands/hotkeys/HotKeys.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/HelpService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsExchange.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/startup/Startup.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Resources.h"
#include "platform/base/SysUtils.h"
#include "platform/input/Keys.h"
#include "ui/commands/menus/CommandCalls.h"

namespace {

THotKeyTargets g_nullTargets;
// This pointer is never null: clearing the targets puts the do-nothing object back, so callers
// need no test.
THotKeyTargets* g_targets = &g_nullTargets;
std::unique_ptr<THotKeyManager> g_manager;
// A key is packed with its modifiers in bits 0-7, the first key code in bits 8-15 and a chord's
// second key code in bits 16-23. These three are K (0x4B) with modifier values 4, 5 and 3; L as
// the second stroke after the first of them makes 0x4C4B04.
constexpr uint32_t kChordPrefixes[] = {0x004B04, 0x004B05, 0x004B03};
// A stored override buffer larger than this is not the program's.
constexpr size_t kMaxOverrideBytes = 256 * 1024;
// Commands whose refusal is not explained (close, save, save all, undo,
// redo, browse back and forward).
constexpr int32_t kSilentIds[] = {cmdCloseActive, cmdSave,           cmdSaveAll,   cmdUndo,
                                  cmdRedo,        cmdBrowsePrevious, cmdBrowseNext};
constexpr uint8_t kOptMsgCommandUnavailable = 43;

// Reads a little-endian word byte by byte, so it works at unaligned offsets. The caller must make
// sure that four bytes are there.
uint32_t Word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The inverse of Word: 0x004B04 is written as the bytes 04 4B 00 00.
void PutWord(std::string& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The text must be a number from end to end: "", "12x" and a value too large all fail. After "12x"
// the output already holds 12, so it counts only when the result is true.
bool ParseUnsigned(std::string_view s, uint32_t& value) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseSigned(std::string_view s, int64_t& value) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Empty fields are kept: "a\t\tb" gives three, and an empty line gives one. The fields are views
// into the caller's text and must not outlive it.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> f;
  while (true) {
    const size_t tab = line.find('\t');
    f.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return f;
}

// The name of one key without modifiers.
std::string KeyName(uint16_t vk) {
  // The position in this array picks the part of the translated name list, so both must keep the
  // same order.
  static const uint16_t kNamed[] = {VK_BACK, VK_TAB,  VK_RETURN, VK_ESCAPE, VK_SPACE, VK_PRIOR,  VK_NEXT,   VK_END,
                                    VK_HOME, VK_LEFT, VK_UP,     VK_RIGHT,  VK_DOWN,  VK_INSERT, VK_DELETE, VK_PAUSE};
  for (size_t i = 0; i < std::size(kNamed); ++i)
    if (kNamed[i] == vk) return TextPart(Txt(txtHotKeyNames), i);
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, static_cast<char>(vk));
  if (vk >= VK_F1 && vk <= VK_F24) return "F" + std::to_string(vk - VK_F1 + 1);
  std::string pad;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) pad = std::string(1, static_cast<char>('0' + vk - VK_NUMPAD0));
  if (vk == VK_MULTIPLY) pad = "*";
  if (vk == VK_ADD) pad = "+";
  if (vk == VK_SUBTRACT) pad = "-";
  if (vk == VK_DIVIDE) pad = "/";
  // The middle keypad key is named as the keypad's 5, in line with HandleKey, which turns VK_CLEAR
  // into that digit's key.
  if (vk == VK_CLEAR) pad = "5";
  if (!pad.empty()) return Format(Txt(txtHotKeyNumPad), {pad});
  // The punctuation keys by the characters they type on an English layout.
  static const std::pair<uint16_t, const char*> kSigns[] = {
      {VK_OEM_1, ";"}, {VK_OEM_PLUS, "="}, {VK_OEM_COMMA, ","}, {VK_OEM_MINUS, "-"}, {VK_OEM_PERIOD, "."},
      {VK_OEM_2, "/"}, {VK_OEM_3, "`"},    {VK_OEM_4, "["},     {VK_OEM_5, "\\"},    {VK_OEM_6, "]"},
      {VK_OEM_7, "'"}, {VK_DECIMAL, "."},  {VK_OEM_102, "\\"},
  };
  for (const auto& [k, s] : kSigns)
    if (k == vk) return s;
  // Codes of the signs themselves (the keys that have no key code of their
  // own, such as "=" of Calculate's first key) by the character.
  if (vk > ' ' && vk < 'A') return std::string(1, static_cast<char>(vk));
  // A key without a name still gets a text, its code in decimal, such as "#255".
  return "#" + std::to_string(vk);
}

// The modifiers are written in a fixed order, Ctrl, Alt, Shift, whatever their bit values.
std::string StrokeText(uint8_t modifiers, uint16_t vk) {
  std::string s;
  if (modifiers & hkCtrl) s += Txt(txtCtrlPlus);
  if (modifiers & hkAlt) s += Txt(txtAltPlus);
  if (modifiers & hkShift) s += Txt(txtShiftPlus);
  return s + KeyName(vk);
}

}  // namespace

// ---- override records

std::vector<THotKeyOverride> ReadHotKeyOverrides(std::string_view buffer) {
  // A record is the command id, the number of keys and then the keys, each a 32-bit word; a
  // command with one key takes 12 bytes.
  std::vector<THotKeyOverride> records;
  const auto* p = reinterpret_cast<const uint8_t*>(buffer.data());
  const size_t size = buffer.size();
  size_t off = 0;
  // Fewer than five bytes left hold no record (a lone 32-bit zero is an
  // empty table).
  while (size - off > 4) {
    // Five to seven bytes are more than the permitted remainder but less than a record's two
    // leading words.
    if (size - off < 8) throw EBadHotKeyOverrides();
    THotKeyOverride r;
    r.Id = static_cast<int32_t>(Word(p + off));
    const uint32_t n = Word(p + off + 4);
    off += 8;
    // The count is tested before a key is read, so a count that reaches past the end throws and
    // does not read beyond the buffer.
    if (n > MaxKeysPerCommand || n * 4u > size - off) throw EBadHotKeyOverrides();
    for (uint32_t i = 0; i < n; ++i, off += 4) r.Keys.push_back(Word(p + off));
    records.push_back(std::move(r));
  }
  return records;
}

// No records give an empty string; PutSettings is what turns that into the stored zero word.
std::string WriteHotKeyOverrides(const std::vector<THotKeyOverride>& records) {
  std::string out;
  for (const THotKeyOverride& r : records) {
    PutWord(out, static_cast<uint32_t>(r.Id));
    PutWord(out, static_cast<uint32_t>(r.Keys.size()));
    for (uint32_t k : r.Keys) PutWord(out, k);
  }
  return out;
}

// ---- targets

void SetHotKeyTargets(THotKeyTargets* targets) { g_targets = targets ? targets : &g_nullTargets; }
THotKeyTargets& HotKeyTargets() { return *g_targets; }
KST_SEAM("HotKeyTargets", [] { return g_targets == &g_nullTargets; });

// ---- the manager

THotKeyManager::THotKeyManager() {
  const TResourceData table = FindResource("HOTKEYTABLE", "HOTKEYTABLE");
  // The resource holds all keys first and then all ids, in the same order. With 16 bytes there are
  // two entries: keys at 0 and 4, ids at 8 and 12. A missing table, or a size that is not a
  // multiple of 8, leaves the manager without default keys.
  if (table && table.Size % 8 == 0) {
    const size_t n = table.Size / 8;
    for (size_t i = 0; i < n; ++i) {
      FDefaultKeys.push_back(Word(table.Data + 4 * i));
      FDefaultIds.push_back(static_cast<int32_t>(Word(table.Data + 4 * (n + i))));
    }
  }
}

THotKeyManager::~THotKeyManager() = default;

// The result points into FOverrides and is invalid after the next change to it. A damaged record
// ends the search without an exception.
const uint8_t* THotKeyManager::FindOverride(int32_t id, size_t* offset) const {
  const auto* p = reinterpret_cast<const uint8_t*>(FOverrides.data());
  const size_t size = FOverrides.size();
  for (size_t off = 0; size - off > 4 && size - off >= 8;) {
    const uint32_t n = Word(p + off + 4);
    // Testing the count by division avoids an overflowing product. It also keeps the offset from
    // passing the size, which the unsigned subtraction in the loop relies on.
    if (n > (size - off - 8) / 4) break;
    if (static_cast<int32_t>(Word(p + off)) == id) {
      if (offset) *offset = off;
      return p + off;
    }
    off += 8 + 4 * static_cast<size_t>(n);
  }
  return nullptr;
}

// Returns -1 for an unbound key, 0 for the first stroke of a chord and a positive id for a
// command. Overrides are searched first, so a key the user gave to one command beats the default
// owner of that key.
int32_t THotKeyManager::FindCommand(uint32_t key) const {
  if (key == 0) return -1;
  const auto* p = reinterpret_cast<const uint8_t*>(FOverrides.data());
  const size_t size = FOverrides.size();
  for (size_t off = 0; size - off > 4 && size - off >= 8;) {
    const uint32_t n = Word(p + off + 4);
    if (n > (size - off - 8) / 4) break;
    for (uint32_t i = 0; i < n; ++i)
      if (Word(p + off + 8 + 4 * i) == key) return static_cast<int32_t>(Word(p + off));
    off += 8 + 4 * static_cast<size_t>(n);
  }
  // The defaults are ordered by id and not by key, so this search is linear.
  const auto it = std::find(FDefaultKeys.begin(), FDefaultKeys.end(), key);
  if (it == FDefaultKeys.end()) return -1;
  const int32_t candidate = FDefaultIds[static_cast<size_t>(it - FDefaultKeys.begin())];
  // An override may have taken the key away from its default command.
  const std::vector<uint32_t> keys = GetHotKeys(candidate);
  return std::find(keys.begin(), keys.end(), key) != keys.end() ? candidate : -1;
}

// An override replaces the default keys as a whole and is not merged with them. A record with zero
// keys therefore means that the command has no key.
std::vector<uint32_t> THotKeyManager::GetHotKeys(int32_t id) const {
  if (const uint8_t* r = FindOverride(id)) {
    std::vector<uint32_t> keys;
    const uint32_t n = Word(r + 4);
    for (uint32_t i = 0; i < n; ++i) keys.push_back(Word(r + 8 + 4 * i));
    return keys;
  }
  return GetDefaultHotKeys(id);
}

std::vector<uint32_t> THotKeyManager::GetDefaultHotKeys(int32_t id) const {
  std::vector<uint32_t> keys;
  // The binary search needs the ids in ascending order, as the resource must supply them. The
  // entries of one command then lie side by side and the loop collects them.
  auto it = std::lower_bound(FDefaultIds.begin(), FDefaultIds.end(), id);
  for (; it != FDefaultIds.end() && *it == id; ++it)
    keys.push_back(FDefaultKeys[static_cast<size_t>(it - FDefaultIds.begin())]);
  return keys;
}

bool THotKeyManager::IsChordPrefix(uint32_t key) {
  return key != 0 && std::find(std::begin(kChordPrefixes), std::end(kChordPrefixes), key) != std::end(kChordPrefixes);
}

void THotKeyManager::DeleteOverride(int32_t id) {
  size_t off = 0;
  // The length, 8 bytes plus 4 for each key, is read from the record before the erase makes the
  // pointer invalid.
  if (const uint8_t* r = FindOverride(id, &off)) FOverrides.erase(off, 8 + 4 * static_cast<size_t>(Word(r + 4)));
}

// The old record goes first, so that setting a command's keys leaves one record for it and not
// two.
void THotKeyManager::SetOverride(int32_t id, const std::vector<uint32_t>& keys) {
  DeleteOverride(id);
  std::string record;
  PutWord(record, static_cast<uint32_t>(id));
  // Keys beyond the limit are dropped, since a record with more would make ReadHotKeyOverrides
  // refuse the whole table.
  const size_t n = std::min<size_t>(keys.size(), MaxKeysPerCommand);
  PutWord(record, static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) PutWord(record, keys[i]);
  // The newest record stands at the front, so it wins in FindCommand when two overrides hold the
  // same key.
  FOverrides.insert(0, record);
}

// It starts from the keys in force. A command with the single default key A that is given B gets
// the override A, B, and so keeps A.
void THotKeyManager::AddHotKey(int32_t id, uint32_t key) {
  std::vector<uint32_t> keys = GetHotKeys(id);
  keys.push_back(key);
  SetOverride(id, keys);
}

// Taking away the last key still writes a record, an empty one. Without it the default keys would
// come back into force.
void THotKeyManager::RemoveHotKey(int32_t id, uint32_t key) {
  std::vector<uint32_t> keys = GetHotKeys(id);
  if (auto it = std::find(keys.begin(), keys.end(), key); it != keys.end()) keys.erase(it);
  SetOverride(id, keys);
}

// The table is taken as a whole or emptied. The records are parsed only for the exception, because
// the later searches would just stop at a damaged record and say nothing.
bool THotKeyManager::SetOverrideBuffer(std::string buffer) {
  if (buffer.size() > kMaxOverrideBytes) {
    FOverrides.clear();
    return false;
  }
  try {
    (void)ReadHotKeyOverrides(buffer);
  } catch (const EBadHotKeyOverrides&) {
    FOverrides.clear();
    return false;
  }
  FOverrides = std::move(buffer);
  return true;
}

// ---- complex and symbol keys

int THotKeyManager::FindComplexHotKey(uint32_t key, int& kind, TVarCommandParam& value) const {
  // A line is the value, a tab and the packed key in decimal: "Arial\t16644" binds 0x004104, the
  // letter A with modifier value 4, to a font. Each list is read from its end, so the line added
  // last wins within a kind, while a lower kind wins over a higher one.
  for (int k = 0; k < 4; ++k) {
    const TStringList& list = FComplex[k];
    for (int i = list.Count() - 1; i >= 0; --i) {
      const std::vector<std::string_view> f = Fields(list[i]);
      uint32_t lineKey = 0;
      if (f.size() != 2 || !ParseUnsigned(f[1], lineKey) || lineKey != key) continue;
      kind = k;
      value = {};
      if (k == hkcFont) {
        value.Text = Utf8ToUtf16(f[0]);
      } else {
        int64_t number = 0;
        // The outputs have already been changed when a line is passed over here, so callers may
        // use them only when the returned line is not negative.
        if (!ParseSigned(f[0], number)) continue;
        value.Number = static_cast<int32_t>(number);
      }
      return i;
    }
  }
  return -1;
}

// The search in the other direction: it returns the key and sets the line, or returns 0 with the
// line at -1.
uint32_t THotKeyManager::FindComplexKeyOfValue(int kind, const TVarCommandParam& value, int& line) const {
  line = -1;
  if (kind < 0 || kind > 3) return 0;
  const TStringList& list = FComplex[kind];
  for (int i = list.Count() - 1; i >= 0; --i) {
    const std::vector<std::string_view> f = Fields(list[i]);
    uint32_t key = 0;
    if (f.size() != 2 || !ParseUnsigned(f[1], key)) continue;
    bool same = false;
    if (kind == hkcFont) {
      same = Utf8ToUtf16(f[0]) == value.Text;
    } else {
      int64_t number = 0;
      // The comparison is made in 64 bits, so a stored number too large for 32 bits does not match
      // by losing its upper half.
      same = ParseSigned(f[0], number) && number == value.Number;
    }
    if (same) {
      line = i;
      return key;
    }
  }
  return 0;
}

// An older line for the same key or value stays in the list. It is hidden, because the searches
// start from the end.
void THotKeyManager::AddComplexHotKey(int kind, const TVarCommandParam& value, uint32_t key) {
  if (kind < 0 || kind > 3) return;
  const std::string v = kind == hkcFont ? Utf16ToUtf8(value.Text) : std::to_string(value.Number);
  FComplex[kind].Add(v + "\t" + std::to_string(key));
}

// A symbol line has three fields, font, character code and key. Malformed lines are only passed
// over, because this method is const; RunDocumentKeys deletes them.
int THotKeyManager::FindSymbolHotKey(uint32_t key, uint32_t& code, std::string& font) const {
  for (int i = FSymbols.Count() - 1; i >= 0; --i) {
    const std::vector<std::string_view> f = Fields(FSymbols[i]);
    uint32_t c = 0, k = 0;
    if (f.size() != 3 || f[0].empty() || !ParseUnsigned(f[1], c) || !ParseUnsigned(f[2], k)) continue;
    if (k == key) {
      code = c;
      font = std::string(f[0]);
      return i;
    }
  }
  return -1;
}

// The font must match exactly, case included, since the same code can be a different symbol in
// another font.
uint32_t THotKeyManager::FindSymbolKeyOfChar(uint32_t code, const std::string& font, int& line) const {
  line = -1;
  for (int i = FSymbols.Count() - 1; i >= 0; --i) {
    const std::vector<std::string_view> f = Fields(FSymbols[i]);
    uint32_t c = 0, k = 0;
    if (f.size() != 3 || !ParseUnsigned(f[1], c) || !ParseUnsigned(f[2], k)) continue;
    if (c == code && f[0] == font) {
      line = i;
      return k;
    }
  }
  return 0;
}

// Appends to the list without clearing it. A key is offered when it is not reserved and not bound
// to a command, a complex value, a symbol or a palette item; the first strokes of chords drop out
// because FindCommand returns 0 for them.
void THotKeyManager::ListFreeHotKeys(std::vector<uint32_t>& list, bool withChords) const {
  auto isFree = [this](uint32_t key) {
    if (IsReservedHotKey(key) || FindCommand(key) >= 0) return false;
    int kind = 0;
    TVarCommandParam value;
    uint32_t code = 0;
    std::string font;
    if (FindComplexHotKey(key, kind, value) >= 0 || FindSymbolHotKey(key, code, font) >= 0) return false;
    return g_targets->FindFormatPaletteItem(key) < 0;
  };
  const uint8_t sets[] = {
      0, hkCtrl, hkShift, hkCtrl | hkShift, hkCtrl | hkAlt, hkAlt | hkShift, hkCtrl | hkAlt | hkShift};
  for (uint8_t m : sets) {
    std::vector<uint16_t> keys;
    // Letters are offered with four of the seven modifier sets, digits with one and F1 to F12 with
    // all seven. That makes at most 104 + 10 + 84 = 198 single keys.
    if (m == (hkAlt | hkShift) || m == hkCtrl || m == (hkCtrl | hkShift) || m == (hkCtrl | hkAlt | hkShift))
      for (uint16_t c = 'A'; c <= 'Z'; ++c) keys.push_back(c);
    if (m == hkCtrl)
      for (uint16_t c = '0'; c <= '9'; ++c) keys.push_back(c);
    for (uint16_t f = VK_F1; f <= VK_F12; ++f) keys.push_back(f);
    for (uint16_t vk : keys) {
      const uint32_t key = m | static_cast<uint32_t>(vk) << 8;
      if (isFree(key)) list.push_back(key);
    }
  }
  if (!withChords) return;
  // Each of the three prefixes takes 26 letters, 10 digits and 12 function keys, so at most 144
  // chords are added.
  for (uint32_t prefix : kChordPrefixes) {
    std::vector<uint16_t> seconds;
    for (uint16_t c = 'A'; c <= 'Z'; ++c) seconds.push_back(c);
    for (uint16_t c = '0'; c <= '9'; ++c) seconds.push_back(c);
    for (uint16_t f = VK_F1; f <= VK_F12; ++f) seconds.push_back(f);
    for (uint16_t vk : seconds) {
      const uint32_t key = prefix | static_cast<uint32_t>(vk) << 16;
      if (isFree(key)) list.push_back(key);
    }
  }
}

// ---- key strokes

bool THotKeyManager::Available(int32_t id) {
  // Bit 1 records that this stroke belongs to a command, even one that is refused. WMSysChar tests
  // it, so the character of the same stroke is not handled a second time.
  FFlags |= 1;
  if (CommandCalls().Enabled(id)) return true;
  // A refusal in silence leaves the message empty; the others are only stored here and shown by
  // ExecuteKey once the key is finished.
  if (std::find(std::begin(kSilentIds), std::end(kSilentIds), id) != std::end(kSilentIds)) return false;
  const std::string reason = CommandCalls().UnavailableReason();
  const std::string caption = CommandCalls().Caption(id);
  FUnavailableMessage = caption.empty() ? Format(Txt(txtCommandUnavailableBecause), {reason})
                                        : Format(Txt(txtOptCommandUnavailable), {caption, reason});
  return false;
}

// Tries the kinds in a fixed order: style, symbol, complex key, palette item. The first match ends
// the search and uses up the key, even when its command is not available.
bool THotKeyManager::RunDocumentKeys(uint32_t key) {
  THotKeyTargets& t = *g_targets;
  // A style's shortcut.
  if (const int32_t style = t.FindStyleByShortcut(key); style >= 0) {
    if (Available(cmdStyleBox)) t.ApplyStyle(style);
    return true;
  }
  // A symbol key: malformed lines met on the way go.
  for (int i = FSymbols.Count() - 1; i >= 0; --i) {
    const std::vector<std::string_view> f = Fields(FSymbols[i]);
    uint32_t code = 0, k = 0;
    if (f.size() != 3 || f[0].empty() || !ParseUnsigned(f[1], code) || code < 32 || code > 65535 ||
        !ParseUnsigned(f[2], k)) {
      // Walking from the end keeps the indexes still to be visited valid after a deletion.
      FSymbols.Delete(i);
      continue;
    }
    if (k != key) continue;
    if (Available(cmdInsertSymbol)) t.InsertSymbol(code, std::string(f[0]));
    return true;
  }
  // A complex key.
  int kind = 0;
  TVarCommandParam value;
  if (FindComplexHotKey(key, kind, value) >= 0) {
    switch (kind) {
      case hkcFont:
        // The font box's record is the name, the size box's the size.
        if (Available(cmdFontNameBox)) CommandCalls().ExecuteParam(cmdFontNameBox, &value.Text);
        break;
      case hkcFontSize:
        if (Available(cmdFontSizeBox)) CommandCalls().ExecuteParam(cmdFontSizeBox, &value.Number);
        break;
      case hkcFontColor:
        t.SetCurrentFontColor(static_cast<uint32_t>(value.Number));
        // The colour has been set already, whatever happens next. In tool mode 5 it goes straight
        // to a selection, if there is one; in another mode the tool's command runs. The highlight
        // case below works the same way with mode 4.
        if (t.MouseToolMode() == 5) {
          if (Available(cmdApplyFontColor) && t.ActiveDocumentHasSelection()) CommandCalls().Execute(cmdApplyFontColor);
        } else if (Available(cmdFontColorTool)) {
          CommandCalls().Execute(cmdFontColorTool);
        }
        break;
      default:
        t.SetCurrentHighlightColor(static_cast<uint32_t>(value.Number));
        if (t.MouseToolMode() == 4) {
          if (Available(cmdApplyHighlight) && t.ActiveDocumentHasSelection()) CommandCalls().Execute(cmdApplyHighlight);
        } else if (Available(cmdHighlightTool)) {
          CommandCalls().Execute(cmdHighlightTool);
        }
        break;
    }
    return true;
  }
  // A Format Palette item.
  if (const int32_t item = t.FindFormatPaletteItem(key); item >= 0) {
    // The item is applied at once when text is selected and the mouse tool mode is not 2.
    // Otherwise it is loaded into the brush for later use.
    if (t.ActiveDocumentHasSelection() && t.MouseToolMode() != 2) {
      if (Available(cmdApplyPaletteItem)) t.ApplyFormatPaletteItem(item);
    } else if (Available(cmdLoadIntoBrush)) {
      t.StartFormatBrushWith(item);
    }
    return true;
  }
  // An unbound chord is swallowed.
  const bool chord = (key >> 16) != 0;
  // A single key that nothing claimed is counted as user activity and reported as unhandled, so
  // that it can go on as typing.
  t.NoteUserActivity();
  return chord;
}

// Runs one packed key and returns whether it was used up. Help for a waiting context comes first,
// then marks on the digits, then commands, and last the document's own keys, which need a document
// that can be edited.
bool THotKeyManager::ExecuteKey(uint32_t key) {
  if (key == 0) return false;
  FUnavailableMessage.clear();
  bool handled = false;
  const uint8_t modifiers = key & 0xFF;
  const uint16_t first = (key >> 8) & 0xFF;
  // 0x007000 is F1 without modifiers. When no help context is waiting it is looked up like other
  // keys.
  if (HelpContext != 0 && key == 0x007000) {
    GetHelpService().ShowContextHelp(HelpContext);
    handled = true;
  } else if (modifiers == hkCtrl && (key >> 16) == 0 && first >= '0' && first <= '9' &&
             g_targets->GoToFastNavMark(first - '0')) {
    handled = true;
  } else {
    FFlags |= 2;
    const int32_t id = FindCommand(key);
    if (id == 0) {
      // A chord prefix: it waits for the second stroke.
      FFlags |= 1;
      handled = true;
    } else if (id > 0) {
      if (Available(id)) CommandCalls().Execute(id);
      // The key counts as used even if the command was refused, so that it does not end up as
      // input in the document.
      handled = true;
    } else if (g_targets->HasActiveDocument() && g_targets->ActiveDocumentCanEdit()) {
      handled = RunDocumentKeys(key);
    }
  }
  // Bit 2 is set only while a key is being looked up and run.
  FFlags &= ~2;
  g_targets->EndCommandBarHover();
  // A help context serves a single key: whatever key was run, it is gone afterwards.
  HelpContext = 0;
  if (!FUnavailableMessage.empty()) {
    // The text is taken out of the member and the key's state is settled before the box opens, so
    // a key handled while it is open does not meet a leftover message.
    const std::string text = std::move(FUnavailableMessage);
    FUnavailableMessage.clear();
    ShowOptionalMessage(text, 2, kOptMsgCommandUnavailable);
  }
  return handled;
}

// FKeyState carries the first stroke of a chord over to the next call. K with modifier value 4
// leaves 0x004B04 waiting; L then makes 0x4C4B04, which is run and cleared. A modifier key alone
// returns before the state is touched, so pressing or holding Ctrl between the strokes does not
// break the chord.
bool THotKeyManager::HandleKey(uint8_t modifiers, uint16_t vk) {
  // (AltGr is a level shift of the keyboard layout here: the characters it
  // types never come with Alt.)
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == 0) return false;
  modifiers &= hkShift | hkAlt | hkCtrl;
  // The middle keypad key counts as the digit 5 whatever Num Lock says, except with Alt alone.
  if (modifiers != hkAlt && vk == VK_CLEAR) vk = VK_NUMPAD0 + 5;
  if (IsChordPrefix(FKeyState))
    FKeyState = (FKeyState & 0xFFFF) | static_cast<uint32_t>(vk & 0xFF) << 16;
  else
    FKeyState = modifiers | static_cast<uint32_t>(vk & 0xFF) << 8;
  const bool handled = ExecuteKey(FKeyState);
  // The state is cleared after the run, whether or not the key was bound. Only a first stroke
  // stays, waiting for its partner.
  if (!IsChordPrefix(FKeyState)) FKeyState = 0;
  return handled;
}

bool THotKeyManager::CNKeyDown(const TKeyStroke& stroke) {
  // In full screen Escape leaves that mode before the key tables are asked.
  if (stroke.Key == VK_ESCAPE && g_targets->FullScreen()) {
    CommandCalls().Execute(cmdFullScreen);
    return true;
  }
  return HandleKey(static_cast<uint8_t>(stroke.Shift & 7), stroke.Key);
}

// Handles a press with Alt, or F10. It clears bit 1 first, so that WMSysChar later judges this
// stroke and not the one before.
bool THotKeyManager::WMSysKeyDown(const TKeyStroke& stroke) {
  // Key codes are never gathered as randomness: keys come from the system's
  // generator.
  FFlags &= ~1;
  const uint16_t vk = stroke.Key;
  const uint8_t modifiers = static_cast<uint8_t>(stroke.Shift & 7);
  const bool altOnly = (stroke.Shift & ssAlt) && !(stroke.Shift & ssShift);
  // Keypad keys only: with Num Lock off the keypad gives the navigation
  // keys' codes, and the dedicated navigation keys must not count.
  const bool padKey =
      (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) || vk == VK_CLEAR || (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT;
  AltNumpad = altOnly && stroke.Keypad && padKey;
  if (vk == 'X') {
    FCollecting = false;
    // 0x005802 is X with modifier value 2. A command bound to it, by default or by the user, takes
    // precedence over converting the character code. Setting bit 1 keeps the typed character from
    // being handled too.
    if (g_targets->HasActiveDocument() && altOnly && FindCommand(0x005802) < 0) {
      FFlags |= 1;
      g_targets->InsertCharByCode("X");
      return true;
    }
    return HandleKey(modifiers, vk);
  }
  // The digits are gathered as text: Alt held with keypad 6 and then 5 gives "65", which
  // WMSysKeyUp inserts when Alt is released. FCollecting tells whether a digit starts a new row or
  // continues one.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9 && g_targets->HasActiveDocument() && altOnly) {
    if (!FCollecting) FAltDigits.clear();
    FCollecting = true;
    FAltDigits.push_back(static_cast<char>('0' + (vk - VK_NUMPAD0)));
    return true;
  }
  // Another key breaks the row, so releasing Alt afterwards inserts nothing.
  FCollecting = false;
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return false;
  return HandleKey(modifiers, vk);
}

// While digits are being gathered the other releases are used up without effect; only that of Alt
// ends the row.
bool THotKeyManager::WMSysKeyUp(const TKeyStroke& stroke) {
  if (!FCollecting) return false;
  if (stroke.Key == VK_MENU) {
    FCollecting = false;
    g_targets->InsertCharByCode(FAltDigits);
  }
  return true;
}

bool THotKeyManager::WMSysChar(char16_t ch, uint8_t modifiers) {
  // The key press has already run or refused a command, and handling the character as well would
  // do it twice.
  if (FFlags & 1) return false;
  uint16_t vk = ch;
  if (ch >= 'a') {
    // The letter keys by their upper-case codes; other characters have no key
    // code of their own here.
    if (ch > 'z') return false;
    // The key tables hold letters by their capital codes, so "x" is looked up as 0x58.
    vk = static_cast<uint16_t>(ch - 'a' + 'A');
  }
  return HandleKey(modifiers, vk);
}

bool THotKeyManager::HandleStroke(const TKeyStroke& stroke) {
  if (stroke.Up) return WMSysKeyUp(stroke);
  // Alt together with Ctrl is an ordinary key here, while F10 is a system key even without Alt.
  const bool system = ((stroke.Shift & ssAlt) && !(stroke.Shift & ssCtrl)) || stroke.Key == VK_F10;
  if (!system) return CNKeyDown(stroke);
  bool consumed = WMSysKeyDown(stroke);
  // The character gets its turn only when the press itself was not used. Alt alone is left out.
  if (!consumed && stroke.Char && stroke.Key != VK_MENU)
    consumed = WMSysChar(stroke.Char, static_cast<uint8_t>(stroke.Shift & 7));
  return consumed;
}

// ---- texts

std::string THotKeyManager::HotKeyToText(uint32_t key) {
  if (key == 0) return {};
  std::string s = StrokeText(key & 0xFF, (key >> 8) & 0xFF);
  // The second stroke has no modifiers of its own, so 0x4C4B04 reads as the first stroke followed
  // by ", L".
  if (const uint16_t second = (key >> 16) & 0xFF) s = Format("%s, %s", {s, KeyName(second)});
  return s;
}

std::string THotKeyManager::MenuCaptionWithHotKey(int32_t id, const std::string& caption) const {
  const std::vector<uint32_t> keys = GetHotKeys(id);
  if (keys.empty()) return caption;
  // The tab divides a menu item's caption from its shortcut column. Only the first of several keys
  // is shown.
  return caption + "\t" + const_cast<THotKeyManager*>(this)->HotKeyToText(keys.front());
}

int64_t THotKeyManager::FindComplexCommandHotKey(int kind, uint32_t parameter) {
  TVarCommandParam value;
  value.Number = static_cast<int32_t>(parameter);
  int line = -1;
  const uint32_t key = FindComplexKeyOfValue(kind, value, line);
  // The wider return type keeps -1 apart from all 32-bit keys.
  return key ? static_cast<int64_t>(key) : -1;
}

// The first stroke of a chord counts as well, because FindCommand returns 0 for it.
bool THotKeyManager::IsCommandHotKey(uint32_t key) { return FindCommand(key) >= 0; }

uint32_t THotKeyManager::FirstHotKeyOfCommand(int32_t id) {
  const std::vector<uint32_t> keys = GetHotKeys(id);
  return keys.empty() ? 0 : keys.front();
}

// ---- settings

void THotKeyManager::TakeSettings(const TGeneralOptions& g) {
  if (!SetOverrideBuffer(g.HotKeyOverridesEx)) FOverrides.clear();
  for (int k = 0; k < 4; ++k) FComplex[k].Assign(g.ComplexCmdHotKeys[k]);
  FSymbols.Assign(g.SymbolHotKeys);
  FFavSymbols.Assign(g.FavSymbols);
}

void THotKeyManager::ReadSettings(TSettingsStorage& store) {
  if (!SetOverrideBuffer(store.ReadBinary("HotKeyOverridesEx"))) FOverrides.clear();
  auto readList = [&store](std::string_view name, TStringList& list) {
    list.Clear();
    for (const std::string& line : SplitSettingsList(store.ReadString(name))) list.Add(line);
  };
  for (int k = 0; k < 4; ++k) readList("ComplexCmdHotKeys" + std::to_string(k), FComplex[k]);
  readList("SymbolHotKeys", FSymbols);
  readList("FavSymbols", FFavSymbols);
}

// The zero word is read back as an empty table, since ReadHotKeyOverrides needs more than four
// bytes for a record.
void THotKeyManager::PutSettings(TGeneralOptions& g) const {
  // No overrides are stored as one 32-bit zero, as "Restore All" leaves them.
  g.HotKeyOverridesEx = FOverrides.empty() ? std::string(4, '\0') : FOverrides;
  for (int k = 0; k < 4; ++k) g.ComplexCmdHotKeys[k].Assign(FComplex[k]);
  g.SymbolHotKeys.Assign(FSymbols);
  g.FavSymbols.Assign(FFavSymbols);
}

// ---- system hot keys

void THotKeyManager::RegisterAppHotKeys(const std::vector<int32_t>& ids) {
  // The list is rebuilt from nothing, so repeated calls add no duplicates. Commands without a key
  // are left out.
  UnregisterAppHotKeys();
  for (int32_t id : ids)
    if (!GetHotKeys(id).empty()) FRegistered.push_back(id);
}

void THotKeyManager::UnregisterAppHotKeys() {
  while (!FRegistered.empty()) FRegistered.pop_back();
}

void THotKeyManager::SaveForDialog() {
  // The copy covers the overrides and the four complex lists. The symbol lists are not part of it
  // and stay as they are after a cancelled dialog.
  FSavedOverrides = FOverrides;
  FSavedComplex = std::make_unique<TStringList[]>(4);
  for (int k = 0; k < 4; ++k) FSavedComplex[k].Assign(FComplex[k]);
}

void THotKeyManager::DropDialogCopy() {
  FSavedComplex.reset();
  FSavedOverrides.clear();
}

void THotKeyManager::RestoreAfterDialog() {
  // The saved lists also serve as the sign that a copy exists. Without this test a stray call
  // would replace the overrides with an empty string.
  if (!FSavedComplex) return;
  FOverrides = FSavedOverrides;
  for (int k = 0; k < 4; ++k) FComplex[k].Assign(FSavedComplex[k]);
  FSavedComplex.reset();
  FSavedOverrides.clear();
}

// ---- the single manager

THotKeyManager* GetHotKeyManager() { return g_manager.get(); }

void LoadHotKeyTable() {
  // A second call keeps the manager and the tables it has already read.
  if (g_manager) return;
  g_manager = std::make_unique<THotKeyManager>();
  SetHotKeyService(g_manager.get());
  // The key path offers a key here after the focused control's own keys,
  // never from a modal dialog or an open pop-up (platform/controls/KeyRouting.h).
  SetKeyHook([](TControl* control, const TKeyStroke& stroke) {
    // The focused control may take a press without Alt first: 0 lets it go on to the hot keys, 1
    // reports it as used, and another value ends the handling here with the key unused.
    if (!stroke.Up && !(stroke.Shift & ssAlt))
      if (const int route = g_targets->KeyBeforeHotKeys(control, stroke)) return route == 1;
    return g_manager && g_manager->HandleStroke(stroke);
  });
}

void FreeHotKeyManager() {
  if (!g_manager) return;
  // The hook and the service are detached first, because the service points to the object about to
  // be destroyed.
  SetKeyHook(nullptr);
  SetHotKeyService(nullptr);
  g_manager.reset();
}

std::string MenuCaptionWithHotKey(int32_t id, const std::string& caption) {
  return g_manager ? g_manager->MenuCaptionWithHotKey(id, caption) : caption;
}

std::string AppendHotKeyText(const std::string& caption, uint32_t key) {
  if (key == 0) return caption;
  const std::string text = g_manager ? g_manager->HotKeyToText(key) : std::string();
  // Without a caption the key's text stands alone, with no brackets.
  if (caption.empty()) return text;
  return Format("%s (%s)", {caption, text});
}

bool IsReservedHotKey(uint32_t key) {
  const uint8_t modifiers = key & 0xFF;
  const uint16_t first = (key >> 8) & 0xFF;
  // Without Alt, Escape and the keys from Page Up to Down, which include End, Home and the arrows,
  // are reserved even with Ctrl or Shift.
  if (!(modifiers & hkAlt) && (first == VK_ESCAPE || (first >= VK_PRIOR && first <= VK_DOWN))) return true;
  uint32_t k = key;
  // A chord is judged by its second key together with the modifiers of the first. 0x734B04 becomes
  // 0x007304, which is in the list, so that chord is reserved too.
  if (const uint32_t second = (key >> 16) & 0xFF) k = modifiers | second << 8;
  static const uint32_t kReserved[] = {0x007901, 0x007504, 0x007304, 0x002002, 0x007302};
  return std::find(std::begin(kReserved), std::end(kReserved), k) != std::end(kReserved);
}

// Runs the dialog on the live tables, with a copy kept for undoing. The registrations are dropped
// before and made again on all three ways out, OK, cancel and exception, because the keys of a
// command may have changed.
void RunHotKeysDialog(const std::function<bool()>& runDialog) {
  if (!g_manager) return;
  THotKeyManager& m = *g_manager;
  m.UnregisterAppHotKeys();
  m.SaveForDialog();
  bool ok = false;
  try {
    // An empty function counts as a cancelled dialog.
    ok = runDialog && runDialog();
  } catch (...) {
    m.RestoreAfterDialog();
    m.RegisterAppHotKeys({845});
    throw;
  }
  if (ok) {
    // The edits are already in the tables, so accepting them only means dropping the copy. The
    // menus and buttons may show key texts, so the interface is refreshed.
    m.DropDialogCopy();
    GetMainWindowService().MarkUiDirty();
  } else {
    m.RestoreAfterDialog();
  }
  m.RegisterAppHotKeys({845});
}

namespace {
// The settings file writes the tables with the rest of the general options;
// the manager only hands them over before a save.
class THotKeySettings : public TSettingsClient {
 public:
  // Changes made since loading live only in the manager, and without this step the save would
  // write the old tables.
  void BeforeSettingsSaved(const std::string&, bool) override {
    if (g_manager) g_manager->PutSettings(GeneralOptions);
  }
};
THotKeySettings g_settingsClient;
}  // namespace

void RegisterHotKeyParts() {
  // Nothing is created yet: the manager comes into being when the start-up routine runs. The hooks
  // below therefore test for it on each call, as they may run before that or after it has been
  // freed.
  SetStartupRoutine(srHotKeys, LoadHotKeyTable);
  RegisterSettingsClient(TSettingsSlot::General, &g_settingsClient);
  TProgramHooks& h = ProgramHooks();
  h.ReadHotKeyOverrides = [] {
    if (g_manager) g_manager->ReadSettings(LiveSettingsStore());
  };
  // "Show next misspelling" works while a pop-up menu holds the keyboard.
  h.RegisterAppHotKeys = [] {
    if (g_manager) g_manager->RegisterAppHotKeys({845});
  };
  h.UnregisterAppHotKeys = [] {
    if (g_manager) g_manager->UnregisterAppHotKeys();
  };
}
