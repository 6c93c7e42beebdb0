// The hot-key manager: every key stroke of every control reaches it before
// the control handles the key, and it runs the command bound to the key: the
// default table ("HOTKEYTABLE"), the user's overrides, two-stroke chords,
// the keys of complex commands (font, size, colours), symbol keys, style
// and Format Palette shortcuts, fast-navigation marks on Ctrl+digit, and
// characters typed by Alt plus keypad digits or converted by Alt+X.
//
// A packed key (foundation/seams/HotKeyService.h): modifiers in bits 0-7
// (hkShift, hkAlt, hkCtrl), the first stroke's virtual key in bits 8-15, a
// chord's second stroke in bits 16-23.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/seams/HotKeyService.h"
#include "platform/base/StringList.h"

class TControl;
struct TGeneralOptions;
class TSettingsStorage;
struct TKeyStroke;

// What the manager needs of the document window, the dispatcher, the
// formatting tools and the main window.  Their owners register their part;
// until then there is no active document and nothing of it is done.
class THotKeyTargets {
 public:
  virtual ~THotKeyTargets() = default;
  // An active document, and whether its window accepts editing.
  virtual bool HasActiveDocument() { return false; }
  virtual bool ActiveDocumentCanEdit() { return false; }
  virtual bool ActiveDocumentHasSelection() { return false; }
  // The active document window turns the code before the caret into its
  // character or back ("X"), or inserts the character of decimal digits.
  virtual void InsertCharByCode(const std::string& code) {}
  // Goes to the fast-navigation mark of a digit; false when it is not set.
  virtual bool GoToFastNavMark(int digit) { return false; }
  // The active document's style whose shortcut is the key (-1: none), and
  // applying it to the selection.
  virtual int32_t FindStyleByShortcut(uint32_t key) { return -1; }
  virtual void ApplyStyle(int32_t style) {}
  // Inserts a character in a font.
  virtual void InsertSymbol(uint32_t code, const std::string& font) {}
  // The Format Palette item whose shortcut is the key (-1: none); applying
  // it to the selection, or switching the Format Brush on with it.
  virtual int32_t FindFormatPaletteItem(uint32_t key) { return -1; }
  virtual void ApplyFormatPaletteItem(int32_t item) {}
  virtual void StartFormatBrushWith(int32_t item) {}
  // The formatting tools' current font or highlight colour.
  virtual void SetCurrentFontColor(uint32_t color) {}
  virtual void SetCurrentHighlightColor(uint32_t color) {}
  // The mouse format tool (0 none, 2 Format Brush, 4 highlighter, 5 font colour pen).
  virtual uint8_t MouseToolMode() { return 0; }
  virtual bool FullScreen() { return false; }
  // The command bars end their hover state (their help context goes to 0).
  virtual void EndCommandBarHover() {}
  virtual void NoteUserActivity() {}
  // A document window's own look at a key before the hot keys: 0 go on to
  // the hot keys, 1 consumed, 2 past the hot keys to the window.
  virtual int KeyBeforeHotKeys(TControl* control, const TKeyStroke& stroke) { return 0; }
};
void SetHotKeyTargets(THotKeyTargets* targets);
THotKeyTargets& HotKeyTargets();

// The parameter of a drop-down command: a text and a number.
struct TVarCommandParam {
  std::u16string Text;
  int32_t Number = 0;
};

// Kinds of complex hot keys (the index of their list).
constexpr int hkcFont = 0, hkcFontSize = 1, hkcFontColor = 2, hkcHighlight = 3;

// The override records: id, count n, n keys, little-endian 32-bit words,
// back to back.  Damaged records (a count that runs past the data, or more
// keys than a record can hold) throw EBadHotKeyOverrides.
struct THotKeyOverride {
  int32_t Id = 0;
  std::vector<uint32_t> Keys;
  bool operator==(const THotKeyOverride&) const = default;
};
class EBadHotKeyOverrides : public std::exception {
 public:
  const char* what() const noexcept override { return "damaged hot-key overrides"; }
};
// A command has at most this many keys.
constexpr uint32_t MaxKeysPerCommand = 64;
std::vector<THotKeyOverride> ReadHotKeyOverrides(std::string_view buffer);
std::string WriteHotKeyOverrides(const std::vector<THotKeyOverride>& records);

class THotKeyManager : public THotKeyService {
 public:
  // Loads the default table from the "HOTKEYTABLE" resource.
  THotKeyManager();
  ~THotKeyManager() override;

  // ---- the tables
  // The command bound to the key, -1 for none (chord prefixes give 0).
  int32_t FindCommand(uint32_t key) const;
  // The keys of a command: its override's (maybe none), else its defaults.
  std::vector<uint32_t> GetHotKeys(int32_t id) const;
  std::vector<uint32_t> GetDefaultHotKeys(int32_t id) const;
  bool IsChordPrefix(uint32_t key) override;
  // Replaces the command's override by {id, keys} at the front.
  void SetOverride(int32_t id, const std::vector<uint32_t>& keys);
  void AddHotKey(int32_t id, uint32_t key);
  void RemoveHotKey(int32_t id, uint32_t key);
  // The command's default keys apply again.
  void DeleteOverride(int32_t id);
  // The override buffer as stored under "HotKeyOverridesEx".
  const std::string& OverrideBuffer() const { return FOverrides; }
  // Takes a stored buffer; damaged records are dropped (the table is then
  // empty) and false is returned.
  [[nodiscard]] bool SetOverrideBuffer(std::string buffer);

  // ---- complex and symbol hot keys
  TStringList& ComplexList(int kind) { return FComplex[kind]; }
  TStringList& SymbolList() { return FSymbols; }
  TStringList& FavouriteSymbols() { return FFavSymbols; }
  // The line of the first complex key equal to key (lists 0 to 3, each from
  // its last line), its kind and value; -1 for none.
  int FindComplexHotKey(uint32_t key, int& kind, TVarCommandParam& value) const;
  // The key of a value (0 for none) and its line.
  uint32_t FindComplexKeyOfValue(int kind, const TVarCommandParam& value, int& line) const;
  void AddComplexHotKey(int kind, const TVarCommandParam& value, uint32_t key);
  // The line of the symbol key (from the last line), its code and font; -1
  // for none.
  int FindSymbolHotKey(uint32_t key, uint32_t& code, std::string& font) const;
  uint32_t FindSymbolKeyOfChar(uint32_t code, const std::string& font, int& line) const;
  // Adds every key nothing uses.
  void ListFreeHotKeys(std::vector<uint32_t>& list, bool withChords) const;

  // ---- key strokes (true: consumed)
  // The hook every control calls first.
  bool HandleStroke(const TKeyStroke& stroke);
  bool HandleKey(uint8_t modifiers, uint16_t virtualKey) override;
  bool ExecuteKey(uint32_t key);
  bool CNKeyDown(const TKeyStroke& stroke);
  bool WMSysKeyDown(const TKeyStroke& stroke);
  bool WMSysKeyUp(const TKeyStroke& stroke);
  bool WMSysChar(char16_t ch, uint8_t modifiers);
  uint32_t KeyState() const { return FKeyState; }
  // The last system key-down was a keypad key typed with Alt; the document
  // window's character handler reads and clears it.
  bool AltNumpad = false;
  // Set while a hot key's command runs.
  bool ExecutingHotKey() const { return (FFlags & 2) != 0; }
  // The help context of the command bar button under the mouse (0: none).
  uint32_t HelpContext = 0;

  // ---- texts
  std::string HotKeyToText(uint32_t key) override;
  // The caption, a tab and the text of the command's first key (the caption
  // alone without key).
  std::string MenuCaptionWithHotKey(int32_t id, const std::string& caption) const;

  // ---- the hot-key seam
  int64_t FindComplexCommandHotKey(int kind, uint32_t parameter) override;
  bool IsCommandHotKey(uint32_t key) override;
  uint32_t FirstHotKeyOfCommand(int32_t id) override;

  // ---- settings.  Read from the live store at start-up (section "General"
  // selected), before the options are; the settings file alone writes them,
  // from the general options the manager fills before a save.  Damaged
  // overrides are dropped.
  void ReadSettings(TSettingsStorage& store);
  void TakeSettings(const TGeneralOptions& options);
  void PutSettings(TGeneralOptions& options) const;

  // ---- keys registered with the windowing system while the application is
  // active (the ids that got one).
  void RegisterAppHotKeys(const std::vector<int32_t>& ids);
  void UnregisterAppHotKeys();
  const std::vector<int32_t>& RegisteredIds() const { return FRegistered; }
  void RegisterEscape() { FEscapeRegistered = true; }
  void UnregisterEscape() { FEscapeRegistered = false; }
  bool EscapeRegistered() const { return FEscapeRegistered; }

  // The Hot Keys dialog's copy-and-restore bracket: the overrides and the
  // complex lists are saved, and restored when the dialog is cancelled.
  void SaveForDialog();
  void RestoreAfterDialog();
  void DropDialogCopy();

 private:
  std::vector<uint32_t> FDefaultKeys;
  std::vector<int32_t> FDefaultIds;
  std::vector<int32_t> FRegistered;
  uint32_t FKeyState = 0;
  std::string FOverrides;
  TStringList FComplex[4];
  TStringList FSymbols, FFavSymbols;
  uint8_t FFlags = 0;
  bool FCollecting = false;
  bool FEscapeRegistered = false;
  std::string FAltDigits;
  std::string FUnavailableMessage;
  std::string FSavedOverrides;
  std::unique_ptr<TStringList[]> FSavedComplex;

  const uint8_t* FindOverride(int32_t id, size_t* offset = nullptr) const;
  bool Available(int32_t id);
  bool RunDocumentKeys(uint32_t key);
};

// Made by the start-up routine of the hot keys, which also registers it as
// the hot-key service and installs the key hook (which the key path never
// asks from a modal dialog); null before.
THotKeyManager* GetHotKeyManager();
void LoadHotKeyTable();
void FreeHotKeyManager();
// The menu caption with the command's key text (the caption alone without a
// manager).
std::string MenuCaptionWithHotKey(int32_t id, const std::string& caption);
// "%s (%s)" with caption and key text; the caption alone for key 0, the key
// text alone for an empty caption.
std::string AppendHotKeyText(const std::string& caption, uint32_t key);
// Keys that cannot be assigned.
bool IsReservedHotKey(uint32_t key);
// The Hot Keys dialog's bracket: the system hot keys are let go and the
// overrides and complex lists copied; runDialog shows the dialog (true for
// OK).  OK asks for an interface refresh (menus and hints show the new
// keys), Cancel puts the copies back (the symbol list stays as the dialog
// left it); then the system hot keys are registered again.
void RunHotKeysDialog(const std::function<bool()>& runDialog);
// Start-up: the table, the settings client of the overrides, the hooks of
// start-up and shut-down.
void RegisterHotKeyParts();
