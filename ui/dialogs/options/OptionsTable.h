// The Options dialog's pages and the boxes that own a bit of a flag word:
// one table says which control shows which bit of which word of the
// options set, so that filling a page and taking its changes back are one
// loop each.  A page is added by a line of the page table and its rows in
// the bit table.
#pragma once
#include <cstdint>
#include <span>

class TGlobalDynamicOptions;

// The flag words the pages edit, with the settings section and key each is
// stored under.
enum class TOptionWord : uint8_t {
  GeneralFlags,      // "General" "Flags"
  GeneralFlagsDOn,   // "General" "FlagsDOn"
  GeneralFlagsDOff,  // "General" "FlagsDOff"
  ViewFlags,         // "View" "Flags"
  ViewFullScreen,    // "View" "FS_GUI"
  EditFlags,         // "Edit" "Flags"
  EditClipFormats,   // "Edit" "ClipFmts"
  LoadSaveFlags,     // "LoadSave" "Flags"
  GeneralSCFlags,    // "General" "SCFlags"
};
const char* OptionWordSection(TOptionWord word);
const char* OptionWordKey(TOptionWord word);
uint32_t& OptionWordIn(TGlobalDynamicOptions& options, TOptionWord word);

// A box of a page (a check box, or a two-item list whose first item stands
// for the bit set) and the bit it owns.
enum class TOptionControl : uint8_t { CheckBox, FirstItemIsSet };
struct TOptionBit {
  uint8_t Page;
  const char* Control;  // the component's name in the form
  TOptionWord Word;
  uint8_t Bit;
  bool TickedWhenClear;
  TOptionControl Kind = TOptionControl::CheckBox;
};
std::span<const TOptionBit> OptionBits();

// The pages, in the order of the form's category list: the page number
// (which the help context and the callers' page numbers use) and the panel
// of the form that holds the page.
struct TOptionPage {
  uint8_t Index;
  const char* Panel;
};
std::span<const TOptionPage> OptionPages();
constexpr uint32_t kOptionsHelpContext = 24000;
