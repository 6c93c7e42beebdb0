// Top-level windows: forms, modal loops and modal results.
#pragma once
#include "platform/controls/Controls.h"

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter };

class TForm : public TCustomControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;
  const char* ClassName() const override { return "TForm"; }

  // The window caption.
  std::string Caption() const override;
  void SetCaption(const std::string& s) override;
  void SetVisible(bool v) override;

  // Makes room for the form's controls; runs each time before the form
  // shows, and a form that changes its layout while shown calls it again.
  // The base does nothing.
  virtual void FitToControls() {}

  // Shows the form and runs a modal loop until ModalResult is set (or the
  // application terminates, which gives mrCancel); the form is hidden again.
  virtual TModalResult ShowModal();
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult r) { FModalResult = r; }
  bool IsModal() const { return FModal; }

  // Asks CloseQuery, then OnClose decides: hide (the default), free,
  // minimise or nothing.  Closing the main form terminates the application;
  // closing a modal form sets its modal result to mrCancel.
  void Close();
  virtual bool CloseQuery();
  // Frees the form at the next step of the message loop.
  void Release();

  TWindowState WindowState() const;
  void SetWindowState(TWindowState s);
  // The client area's place on the screen when neither maximised nor
  // minimised (the present one while normal).
  TRect NormalBounds() const;
  TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
  TPosition Position = TPosition::poDesigned;
  bool KeyPreview = false;
  // A pop-up window: no border, above the others, closed (through Close)
  // when the user clicks outside it.
  bool Popup() const { return FPopup; }
  void SetPopup(bool v);
  bool StayOnTop() const { return FStayOnTop; }
  void SetStayOnTop(bool v);
  TWinControl* ActiveControl() const;
  void SetActiveControl(TWinControl* c);
  bool Active() const;
  void BringToFront();

  std::function<void(TForm*, TCloseAction&)> OnClose;
  std::function<void(TForm*, bool& canClose)> OnCloseQuery;
  std::function<void(TForm*)> OnShow;
  std::function<void(TForm*)> OnHide;
  std::function<void(TForm*)> OnActivate;
  std::function<void(TForm*)> OnDeactivate;

  bool SetProperty(const std::string& name, const TPropValue& value) override;

  // Enter and Esc that no control took: Esc clicks the visible, enabled
  // button marked Cancel; Enter clicks the focused button, else the default
  // button.  True when a button was clicked.
  virtual bool DialogKey(uint16_t key);
  // True while a button is being clicked by DialogKey.
  bool InDialogKeyClick() const { return FDialogKeyClick; }

  // The height of the form's menu bar (set by TMainMenu::AttachTo); aligned
  // controls are placed below it.
  int32_t MenuBarHeight() const { return FMenuBarHeight; }
  void SetMenuBarHeight(int32_t height);

 protected:
  virtual void DoClose(TCloseAction& action);
  virtual void DoShow();
  virtual void DoHide();

 private:
  TModalResult FModalResult = mrNone;
  bool FModal = false;
  bool FStayOnTop = false;
  bool FPopup = false;
  bool FDialogKeyClick = false;
  int32_t FMenuBarHeight = 0;
};

// The form a control lies on (the control itself when it is a form).
TForm* GetParentForm(TControl* control);
// Every window of the program paints itself again (the interface colours
// changed).
void RepaintAllWindows();
