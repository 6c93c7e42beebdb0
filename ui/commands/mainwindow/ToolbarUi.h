// The main window's side of the toolbars: the drop-down menus of toolbar
// buttons, the warnings of the drop-down boxes and the Undo/Redo hints.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Types.h"
#include "ui/commands/toolbars/ToolbarManager.h"

class TPopupMenu;

class TMainToolbarUi : public TToolbarUiService {
 public:
  TMainToolbarUi();
  ~TMainToolbarUi() override;
  // Fills the shared drop-down menu for the button (a menu resource, or one
  // of the manager's own menus), refreshes it and opens it at the button's
  // bottom-left corner.
  void ShowDropDownMenu(TCommandBarButton& button, std::string_view menu) override;
  void ShowWarning(const std::string& text) override;
  // After a box of the tool band took its value (or Escape), typing goes
  // on in the document.
  void FocusDocument() override;
  std::string UndoRedoName(bool redo) override;

  // The shared drop-down menu (null before the first drop-down) and the
  // screen point it last opened at.
  TPopupMenu* DropDownMenu() const { return FMenu.get(); }
  TPoint LastPopupPoint() const { return FPoint; }

 private:
  std::unique_ptr<TPopupMenu> FMenu;
  TPoint FPoint{};
};

// The main window registers the toolbars' service while it exists.
void RegisterToolbarUi();
void UnregisterToolbarUi();
TMainToolbarUi* MainToolbarUi();  // null while none is registered
