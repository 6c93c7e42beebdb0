// What the symbol window needs of the command layer, and what the document
// window and the commands need of the symbol window.  The window (a dialog)
// and the commands are siblings above this layer: the program registers
// both sides at start-up; until then the host does nothing (no favourites
// are kept, no hot keys, no commands run) and the window does not exist.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class TDoc;
class TForm;
class TStringList;

class TSymbolWindowHost {
 public:
  virtual ~TSymbolWindowHost() = default;
  // The favourite symbols: lines of a font name, a tab and the decimal
  // code, kept with the hot keys.  Null: none are kept.
  virtual TStringList* FavouriteSymbols() { return nullptr; }
  // The symbol's hot key (0 for none) and its line (-1 for none).
  virtual uint32_t FindSymbolHotKey(uint32_t code, const std::string& font, int& line) {
    line = -1;
    return 0;
  }
  // Removes the line (when not -1) and adds the key (when not 0).
  virtual void ReplaceSymbolHotKey(int line, uint32_t code, const std::string& font, uint32_t key) {}
  // The "Hot Key" dialog: true on OK with the key (0 for none).  Without a
  // dialog the symbol window offers no hot keys.
  virtual bool HasHotKeyDialog() { return false; }
  virtual bool ExecuteHotKeyDialog(uint32_t& key, const std::string& title) { return false; }
  // Runs a command, on the target document when one is given.
  virtual bool CanRunCommands() { return false; }
  virtual void ExecuteCommand(int32_t id, TDoc* target) {}
  // The document a symbol goes into; null when none is active.
  virtual TDoc* ActiveDocument() { return nullptr; }
  // Puts the window over the bottom of the main window.
  virtual void PlaceAtBottom(TForm* form) {}
  // The main window's 150 ms tick calls the hook until it is cleared.
  virtual void SetTickHook(std::function<void()> hook) {}
  // A clip was saved into the Clip Library.
  virtual void ClipAdded(const std::string& path) {}
};

void SetSymbolWindowHost(TSymbolWindowHost* host);  // null: the do-nothing host
TSymbolWindowHost& SymbolWindowHost();

// The symbol window itself, for the commands and the document window.
class TSymbolWindowService {
 public:
  virtual ~TSymbolWindowService() = default;
  // Shows the window (made on first use); with a font, shows it on that
  // font's character.
  virtual void Show() {}
  virtual void ShowCharacter(const std::u16string& font, uint32_t code) {}
  // The installed fonts changed.
  virtual void FontsChanged() {}
};

void SetSymbolWindowService(TSymbolWindowService* service);  // null: no window
TSymbolWindowService& SymbolWindowService();
