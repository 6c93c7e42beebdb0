// Standard controls drawn by the windowing system.
#pragma once
#include "platform/controls/Controls.h"

class TLabel : public TWinControl {
 public:
  explicit TLabel(TComponent* owner);
  const char* ClassName() const override { return "TLabel"; }
  void SetCaption(const std::string& s) override;
  bool WordWrap() const;
  void SetWordWrap(bool v);
  // The control that an accelerator ("&x") in the caption focuses (form
  // data names it by "FocusControl"; it is found when the form is loaded).
  // Without one, the letter focuses the box that follows the label among
  // its parent's controls (PressAccessKey).
  TWinControl* FocusControl = nullptr;
  bool SetProperty(const std::string& name, const TPropValue& value) override;
  void Loaded() override;

 private:
  std::string FFocusControlName;
};
// ---- for tests: the text the label shows (UTF-8), and how often it was
// painted.
std::string LabelShownText(const TLabel& label);
int LabelPaintCount(const TLabel& label);

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* owner);
  const char* ClassName() const override { return "TButton"; }
  void SetCaption(const std::string& s) override;
  // A picture shown on the button (beside its caption, if any); an empty
  // bitmap takes it away.
  void SetGlyph(const TBitmap& glyph);
  bool HasGlyph() const { return FHasGlyph; }
  // Pressing it sets this modal result on its form (when not mrNone).
  TModalResult ModalResult = mrNone;
  bool Default() const;
  void SetDefault(bool v);
  bool Cancel = false;
  void Click() override;
  bool SetProperty(const std::string& name, const TPropValue& value) override;

 private:
  bool FHasGlyph = false;
};

// Check boxes and radio buttons show the lines written in their captions
// ("\r") as lines; one at least two lines high wraps its caption at its
// width.

// The three states of a check box; cbGrayed is reachable by a click only
// while AllowGrayed is set.
enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* owner);
  const char* ClassName() const override { return "TCheckBox"; }
  void SetCaption(const std::string& s) override;
  bool Checked() const;
  void SetChecked(bool v);
  TCheckBoxState State() const;
  // Setting cbGrayed shows the third state even while AllowGrayed is off.
  void SetState(TCheckBoxState s);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool v);
  // What a click does: unchecked, checked, grayed (when allowed) in turn.
  void Toggle();
  void Resize() override;
  bool SetProperty(const std::string& name, const TPropValue& value) override;

 private:
  bool FAllowGrayed = false;
};

// A radio button; checking one unchecks the others of the same parent.
// The radio buttons of a parent are one group with one Tab stop, the
// checked button's (the first in the Tab order while none is); the arrow
// keys move among them and check the button they come to.
class TRadioButton : public TWinControl {
 public:
  explicit TRadioButton(TComponent* owner);
  const char* ClassName() const override { return "TRadioButton"; }
  void SetCaption(const std::string& s) override;
  bool Checked() const;
  // False unchecks this button only (none of the group may be checked).
  void SetChecked(bool v);
  void Resize() override;
  bool SetProperty(const std::string& name, const TPropValue& value) override;
};
// Gives each group of radio buttons in the window its one Tab stop (as a
// window shows; a button checked later takes its group's stop at once, and
// the stops hold when a radio button takes the keyboard).
void SetRadioGroupTabStops(TWinControl* window);

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* owner);
  const char* ClassName() const override { return "TEdit"; }
  std::string Caption() const override;
  void SetCaption(const std::string& s) override;
  void SelectAll();
  int32_t MaxLength() const;
  void SetMaxLength(int32_t n);
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  // Hidden text (passwords): shown as dots, never copied out.
  bool Hidden() const;
  void SetHidden(bool v);
  std::function<void(TControl*)> OnChange;
  // Called after every change of the text (typed or set); calls OnChange.
  virtual void Change();
  bool SetProperty(const std::string& name, const TPropValue& value) override;
  TKeyUse KeyUse() const override;
};

// A multi-line text box with its own scroll bars; lines wrap at its width.
class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* owner);
  const char* ClassName() const override { return "TMemo"; }
  std::string Caption() const override;
  void SetCaption(const std::string& s) override;
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  bool SetProperty(const std::string& name, const TPropValue& value) override;
  TKeyUse KeyUse() const override;
};

// A plain container, painted in its colour.
class TPanel : public TCustomControl {
 public:
  explicit TPanel(TComponent* owner);
  const char* ClassName() const override { return "TPanel"; }
};

// A surface painted by its OnPaint handler.
class TPaintBox : public TCustomControl {
 public:
  explicit TPaintBox(TComponent* owner);
  const char* ClassName() const override { return "TPaintBox"; }
};
