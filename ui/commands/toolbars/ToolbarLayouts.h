// The 32 toolbars of the tool band and the two toolbar layouts (tool bands
// and classic toolbars): what each bar holds, how wide it is, which bars are
// switched off, button size, spacing, icon brightness and hint mode.  A
// layout is stored as a binary value of tagged records, written as
// hexadecimal text; a layout that was never changed is not stored.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Object.h"

class TSettingsStorage;

constexpr int ToolbarCount = 32;
// Bars with a role of their own.
constexpr int tbFile = 0, tbCustom1 = 7, tbClassicMain = 7, tbFirstContext = 10, tbDocumentProject = 14,
              tbLastContext = 29, tbHelp = 30, tbDocumentBar = 31;

bool IsDropDownBoxCommand(int32_t id);

// Button sizes and toolbar styles.
constexpr uint8_t tbsSmall = 0, tbsNormal = 1, tbsLarge = 2;
constexpr uint8_t tsToolBands = 0, tsClassic = 1;
// Hint modes of a bar (the tooltip mode of a layout).
constexpr uint8_t hmBrief = 0, hmAdvanced = 1, hmBriefThenAdvanced = 2;

// One bar of the band as the program defines it.
struct TToolbarInfo {
  uint32_t Code;         // the number the stored layout names it by
  uint8_t Rows;          // rows in a vertical band
  int16_t Widths[3][2];  // width by button size, normal / compact spacing (96 dpi)
  std::vector<int32_t> Commands;
};
const TToolbarInfo& ToolbarInfo(int bar);
// The bar with a stored code, or -1.
int ToolbarFromCode(uint32_t code);
// The bar's name ("\r" is a line break).
std::string ToolbarName(int bar);
// The classic main toolbar's contents while it has none of its own.
const std::vector<int32_t>& ClassicMainToolbarCommands();
bool IsContextToolbar(int bar);

// Record tags of the stored layout.
enum TToolbarTag : uint16_t {
  ttCustomiseContextBars = 5,
  ttIconBrightness = 10,
  ttCommandRows = 20,
  ttCompactSpacing = 30,
  ttButtonSize = 35,
  ttHiddenBars = 40,
  ttToolbarNames = 50,
  ttTooltipMode = 60,
  ttShowPreviews = 62,
  ttBarWidths = 70,
  ttBarRows = 75,
  ttBarContents = 80,
  ttBandWidth = 100,
  ttDropDownWidths = 110,
};

// A user width of a drop-down box on one bar.
struct TDropDownWidth {
  uint32_t BarCode;
  int32_t Command;
  int32_t Width;
};

class TToolbarSettings : public TObject {
 public:
  explicit TToolbarSettings(uint8_t style = tsToolBands);

  uint8_t Style;
  bool Changed = false;
  bool CustomiseContextBars = false;
  uint8_t IconBrightness = 1;
  uint8_t CommandRows = 3;
  bool CompactSpacing = true;
  uint8_t ButtonSize = tbsNormal;
  std::vector<int> HiddenBars;  // bar indexes, sorted
  bool ToolbarNames = true;
  uint8_t TooltipMode = hmAdvanced;
  bool ShowPreviews = true;
  std::array<int32_t, ToolbarCount> BarWidths{};
  std::array<int32_t, ToolbarCount> BarRows{};
  std::array<std::optional<std::vector<int32_t>>, ToolbarCount> BarContents;
  int32_t BandWidth = 0;
  std::vector<TDropDownWidth> DropDownWidths;

  // Every field to its default; custom contents, widths, rows, band width
  // and drop-down widths dropped; not changed.
  void SetDefaults();
  // Copies every field but the style.
  void Assign(const TToolbarSettings& other);

  // The stored records applied over the defaults.  A value that is not
  // even-length hexadecimal text is damaged and rejected as a whole: the
  // layout keeps its defaults and is not marked changed; false then.
  [[nodiscard]] bool LoadFromText(std::string_view hexText);
  // The records applied over the current fields (the layout is changed when
  // the bytes are not empty).  Records are read while a header fits; a
  // record that runs past the end stops reading.
  void LoadFromBytes(std::string_view bytes);
  std::string SaveToBytes() const;
  // Load (value name): the value from the current section of the store.
  void Load(TSettingsStorage& store, std::string_view valueName);
  // Writes the value only when the layout changed.
  void Save(TSettingsStorage& store, std::string_view valueName) const;
  // The hexadecimal text to keep, empty when the layout did not change.
  std::string SaveToText() const;

  bool IsHidden(int bar) const;
  void SetHidden(int bar, bool hidden);
  // Removes this bar's records for the command; appends one for width > 0.
  void SetDropDownWidth(int bar, int32_t command, int32_t width);
  // What the bar holds: its own contents, else the defaults (the classic
  // main toolbar's list for bar 7 of the classic layout).
  const std::vector<int32_t>& Contents(int bar) const;

  // ---- derived sizes (pixels, scaled to the screen of the current toolbar
  // metrics)
  int32_t DefaultBarWidth(int bar) const;
  int32_t MinimumBarWidth(int bar) const;
  int32_t BarWidth(int bar) const;
  int32_t BarRowCount(int bar) const;
  int32_t VerticalBandWidth() const;
  // The width of a drop-down box on a bar: the layout's own, clamped to at
  // least two scroll-bar widths and at most a quarter of the monitor, else
  // the table's by button size and spacing.
  int32_t DropDownWidth(int bar, int32_t command) const;
  static int32_t TableDropDownWidth(int32_t command, uint8_t buttonSize, bool compact);

 private:
  void ApplyRecord(uint16_t tag, std::string_view data, std::array<bool, ToolbarCount>& contentsSeen);
};

// The default button size of the tool bands: normal on a monitor wider than
// 13 inches, else small.
uint8_t DefaultToolBandButtonSize();
