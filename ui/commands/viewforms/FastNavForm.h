// The fast-navigation pop-up: three quick Ctrl presses in a document window
// open it.  A digit (key or button) marks the current place of the active
// document as the destination of Ctrl and that digit and closes the pop-up;
// the digit of a place marked already is freed instead, and the pop-up
// stays.  The buttons go 1 to 9, then 0, like the keyboard's digit row;
// marked ones are blue and tell in their hint where the mark is.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/forms/BaseForms.h"
#include "platform/base/Types.h"

class TCommandBarButton;
class TDocForm;
class TLabel;

class TFastNavForm : public TFormEx {
 public:
  explicit TFastNavForm(TComponent* owner);
  ~TFastNavForm() override;
  const char* ClassName() const override { return "TFastNavForm"; }

  // Marks the current place with the digit when the digit is free (the
  // pop-up closes), else frees the digit (the pop-up stays).
  void SelectMark(int32_t mark);
  // The hints of the buttons from the marks, and the buttons repainted.
  void RefreshButtons();
  // The button of position i, left to right (mark i + 1; the last is 0).
  TCommandBarButton* Button(int32_t index) const { return FButtons[index]; }
  TLabel* Info() const { return FInfo; }
  // The button size and the gap between buttons, pixels.
  int32_t ButtonSize() const { return FSize; }
  int32_t Gap() const { return FGap; }

  void KeyDown(uint16_t& key, TShiftState shift) override;

 protected:
  // The digit keys come to the pop-up as soon as it shows.
  void DoShow() override;

 private:
  int32_t FSize = 0;
  int32_t FGap = 0;
  TLabel* FInfo = nullptr;
  TCommandBarButton* FButtons[10] = {};
};

// The mark a button stands for: 1 to 9, then 0.
constexpr int32_t FastNavMarkOfButton(int32_t index) { return index == 9 ? 0 : index + 1; }
// What the button of a mark tells: the document and where in it the mark
// lies ("name (page n)" in print layout, "name (paragraph n)" otherwise),
// with how to remove it; empty for a free mark.
std::string FastNavHint(int32_t mark);
// Light yellow for a free mark, light steel blue for a set one.
TColor FastNavButtonColor(int32_t mark);

// Shows the pop-up modally over a document window and frees it.
void ShowFastNavPopup(TDocForm& form);
// The document windows open it on three quick Ctrl presses.
void RegisterFastNavPopup();
