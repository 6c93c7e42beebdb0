// What the formatting dialogs share: the "&Clear" pop-up of their value
// controls, the three-state check boxes over format properties, and the way
// to the default template behind their "&Default..." buttons.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class TCheckBox;
class TComponent;
class TPopupMenu;
class TControl;
class TDoc;
class TForm;
class TPopupMenu;

// Option bit of the format dialogs' entry routines: undefined values may be
// set (grayed check boxes, "&Clear", an emptied edit).
constexpr uint32_t fdoAllowUndefined = 1;

// A check box state as a property value: 1 checked, 0 unchecked,
// UndefinedProp grayed; and back.
int32_t CheckBoxValue(const TCheckBox& box);
void SetCheckBoxValue(TCheckBox& box, int32_t value);

// The pop-up menu with the single item "&Clear" that the value controls of
// a dialog share; the item's click passes the tag of the control the menu
// was opened on.  Attaching it makes a right-button release on a control
// open the menu there.
class TClearMenu {
 public:
  TClearMenu(TForm* form, std::function<void(intptr_t tag)> onClear);
  void Attach(TControl* control);
  // The click of "&Clear" for a control (also what tests call).
  void ClearFor(const TControl* control);
  TPopupMenu* Menu() const { return FMenu; }

 private:
  TPopupMenu* FMenu;
  const TControl* FTarget = nullptr;
  std::function<void(intptr_t)> FOnClear;
};

// Makes settings the default of the default template: asks the question
// (the template's name follows it), and on Yes applies them to the
// template document and saves it (an open template is changed in its
// window).  False when nothing was changed (the user said No).
bool ChangeDefaultTemplate(const std::string& question, const std::function<void(TDoc& templateDoc)>& apply);
// Tests put a routine of their own in place of the template's (nil: the
// template again).
using TDefaultTemplateChanger =
    std::function<bool(const std::string& question, const std::function<void(TDoc& templateDoc)>& apply)>;
void SetDefaultTemplateChanger(TDefaultTemplateChanger changer);

// An entry of the document colour palette (0 text, 1 selection, 3 page,
// 6 frame, 7 light grey), the fallback while there is no colour manager; and
// a colour's name ("Auto", a named colour or "RGB(r,g,b)").
uint32_t DocPaletteColor(int slot, uint32_t fallback);
std::string DocColorName(uint32_t color);

// Rounds value / divisor to the nearest whole number, halves away from zero.
int32_t RoundDiv(int32_t value, int32_t divisor);

// The border samples' menu: "Copy Border", "Copy All Borders", a line,
// "Paste Border", "Paste All Borders".  action gets 0, 1, 3 or 4 (the
// item's place); states fills whether each of the four can run when the
// menu opens.
TPopupMenu* MakeBorderCopyMenu(TComponent* owner, std::function<void(int item)> action,
                               std::function<void(bool states[4])> states);
