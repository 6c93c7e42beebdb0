// The base form classes of the program's windows: TFormEx (help context and
// validation of number edits), TStdDlgForm (with the OK / Apply / Cancel
// row), TFloatingNonModalForm, TCommandForm, TShadowedForm and
// TPopupStayOnTopForm, with ExecuteDialogClass and two screen helpers.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/forms/DlgButtons.h"
#include "platform/controls/Forms.h"

// Messages the base forms handle.
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t SC_CONTEXTHELP = 0xF180;
constexpr uint32_t WM_CUT = 0x0300, WM_COPY = 0x0301, WM_PASTE = 0x0302, WM_CLEAR = 0x0303;

class TFormEx : public TForm {
 public:
  // Reads the form data of every class of classChain (ancestors first)
  // that has a built-in form, translated when a language pack has it.
  explicit TFormEx(TComponent* owner, const std::vector<std::string>& classChain = {});
  const char* ClassName() const override { return "TFormEx"; }

  // A non-zero help context (SetHelpContext) also offers the help button
  // of the title bar.
  bool HasHelpButton() const { return HelpContext() != 0; }

  // False at the first number edit that is neither blank nor valid (that
  // edit then has the focus and its warning was shown).
  virtual bool ValidateChildEdits();

  // A close with the modal result Cancel that did not come from the row's
  // Cancel button goes through that button's handling, which may refuse it.
  bool CloseQuery() override;
  void WndProc(TMessage& msg) override;
  // Every caption shows whole (controls widen, or grow taller where they
  // wrap) and the client area holds every control.
  void FitToControls() override;
};

class TStdDlgForm : public TFormEx {
 public:
  explicit TStdDlgForm(TComponent* owner, const std::vector<std::string>& classChain = {});
  const char* ClassName() const override { return "TStdDlgForm"; }
  TDlgButtons* DlgButtons() const { return FDlgButtons; }
  // Where a dialog decides: validate, apply, and leave the modal result 0
  // to stay open.  The base closes with OK when the sender is not a row
  // button (a double click, for example).
  virtual void DlgButtonClick(TControl* sender);
  // As TFormEx, then nothing lies under the button row: the client area
  // grows until the row stands below every control it would cover.
  void FitToControls() override;

 private:
  TDlgButtons* FDlgButtons;
};

class TFloatingNonModalForm : public TFormEx {
 public:
  using TFormEx::TFormEx;
  const char* ClassName() const override { return "TFloatingNonModalForm"; }
  // Status-bar heights between the main window's bottom edge and the form.
  uint8_t BottomOffset = 0;
  bool Placed = false;
  // Places the form over the bottom of the main window the first time;
  // shows it and brings it to front when show is set; a visible form is
  // only brought to front.
  static void ShowFloating(TFloatingNonModalForm* form, bool show);
};

// Turns the clipboard messages into commands (main and document windows).
class TCommandForm : public TForm {
 public:
  using TForm::TForm;
  const char* ClassName() const override { return "TCommandForm"; }
  void WndProc(TMessage& msg) override;
};

// Base of pop-up forms; the desktop's compositor draws their shadow.
class TShadowedForm : public TForm {
 public:
  explicit TShadowedForm(TComponent* owner);
  const char* ClassName() const override { return "TShadowedForm"; }
};

// A pop-up that frees itself when it loses activation or its mode is
// cancelled; its creator must not keep it past that.
class TPopupStayOnTopForm : public TShadowedForm {
 public:
  explicit TPopupStayOnTopForm(TComponent* owner);
  const char* ClassName() const override { return "TPopupStayOnTopForm"; }
  void CancelMode();
};

// Constructs the form with no owner, shows it modally, frees it; true when
// it closed with OK.
bool ExecuteDialogClass(const std::function<TForm*(TComponent* owner)>& create);
template <class T>
bool ExecuteDialogClass() {
  return ExecuteDialogClass([](TComponent* owner) -> TForm* { return new T(owner); });
}

// The monitor's height less twice the height the task bar takes from it.
int32_t GetMaxFormHeight();
// Leaves one pixel of an auto-hiding task bar's edge free for a maximised
// window's position and size.
void KeepAutoHideTaskbarReachable(int32_t& x, int32_t& y, int32_t& width, int32_t& height);
