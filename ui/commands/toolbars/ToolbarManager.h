// The single object behind all toolbars: the two toolbar layouts and which
// one is active, the drop-down menus of toolbar buttons (opened through the
// menu service), and what a choice in a drop-down box of a command bar does.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Types.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"

class TCommandBar;
class TCommandBarButton;
class TCommandBarComboBox;
class TControl;
class TColorPalForm;

// The value record of the zoom box's command.
struct TZoomValue {
  uint16_t Zoom = 100;  // percent
  uint8_t Fit = 0;      // 0 none, 1 page width, 2 text width, 3 whole page, 4 two pages
};

// What a typed text in the zoom or font-size box gives: a value or the id
// of the warning to show (with its two range texts).
struct TBoxInput {
  bool Ok = false;
  int32_t Value = 0;
  uint16_t Warning = 0;
  std::string Low, High;
};
// "150 %", "150%" and "150" give 150; 0 or no number is invalid; outside 10
// to 500 out of range.
TBoxInput ParseZoomBoxText(std::string_view text);
// A size in points with one decimal ("10.5" or "10,5") in half-points; 0 is
// invalid, outside 1 to 1000 points out of range.
TBoxInput ParseFontSizeBoxText(std::string_view text);

// Menu columns of a tall drop-down: at most 12 items per column, and no
// more than fit in the room.
struct TMenuColumns {
  int32_t PerColumn = 0;
  int32_t Columns = 0;
};
TMenuColumns ComputeMenuColumns(int32_t items, int32_t itemHeight, int32_t room);

// The menu a toolbar button's drop-down shows: a menu resource name, or one
// of the manager's own menus (their names in angle brackets), or "" none.
std::string_view DropDownMenuOf(int32_t id, bool arrowPart);

// The seam through which drop-down menus, warnings and the colour drop-down
// are shown; its default shows nothing.
class TToolbarUiService {
 public:
  virtual ~TToolbarUiService() = default;
  // Opens the drop-down menu of a button at its bottom-left corner.
  virtual void ShowDropDownMenu(TCommandBarButton& button, std::string_view menu) {}
  virtual void ShowWarning(const std::string& text) {}
  // The shared click handler of menus and bars (the command of the control).
  virtual void CommandClick(TControl& control);
  // Gives the keyboard focus back to the active document window.
  virtual void FocusDocument() {}
  // The name of the operation Undo (or Redo) would revert, "" none.
  virtual std::string UndoRedoName(bool redo) { return {}; }
};
using NullToolbarUiService = TToolbarUiService;
void SetToolbarUiService(TToolbarUiService* service);  // nil: the null service
TToolbarUiService& ToolbarUiService();

class TToolbarManager {
 public:
  TToolbarManager();
  ~TToolbarManager();

  TToolbarSettings& ToolBandLayout() { return FToolBands; }
  TToolbarSettings& ClassicLayout() { return FClassic; }
  // The tool-band layout when the toolbar style setting is 0, the classic
  // layout when it is 1.
  TToolbarSettings& GetActiveSettings();

  // Layouts from and into the settings (section "General", "Toolbars" and
  // "ToolbarsClassic").
  void LoadLayouts();
  void StoreLayouts();

  // ---- customising (the Customize Toolbars dialog).  Begin keeps copies
  // of both layouts and the toolbar style; until End the bars show the
  // edited layouts, but a settings save (on the timer, or any other) writes
  // the copies, so that the file never holds what was not confirmed.
  void BeginCustomising();
  // keep (OK): the edits stand, to be stored by the next save; else both
  // layouts and the style go back to the copies.
  void EndCustomising(bool keep);

  // ---- what the command bars pass here
  void CommandClick(TControl* control);
  void DropDown(TCommandBarButton* button);
  void PrepareDropDownBox(TCommandBarComboBox& box, TCommandBar& bar);
  void RefreshDropDownBox(TCommandBarComboBox& box);
  // A choice or Enter in a drop-down box.
  void DropDownClick(TCommandBarComboBox& box);
  // Enter runs the click, Escape gives the focus back; both consumed.
  void DropDownKeyPress(TCommandBarComboBox& box, char16_t& key);
  std::string UndoRedoName(bool redo);
  // The colour drop-down of a colour button (704 highlight, 705 font
  // colour, 12150 underline colour, 16180 cell shading), under the button
  // or above it when there is no room below; a choice runs the command.
  void ShowColorDropDown(TCommandBarButton& button);
  TColorPalForm* ColorDropDown() const { return FColorDropDown; }
  // What choosing a colour in the drop-down of a command does.
  void ColorChosen(int32_t command, TColor color);

  // The band registers its overflow closing here.
  std::function<void()> OnCloseAllOverflows;
  void CloseAllOverflows();
  // The button whose drop-down menu is open (cleared when menus close).
  TCommandBarButton* OpenDropDownButton = nullptr;
  int32_t CurrentDropDownId = 0;

 private:
  TToolbarSettings FToolBands{tsToolBands};
  TToolbarSettings FClassic{tsClassic};
  struct TSettingsHook;
  std::unique_ptr<TSettingsHook> FHook;
  // The copies taken by BeginCustomising (null when not customising), and
  // the edited style put back after a save wrote the kept one.
  std::unique_ptr<TToolbarSettings> FKeptBands, FKeptClassic;
  uint8_t FKeptStyle = 0, FLiveStyle = 0;
  TColorPalForm* FColorDropDown = nullptr;
  int32_t FColorCommand = 0;
};

TToolbarManager& GetToolbarManager();
