// Number and measure edits: TValEdit holds an integer value, shows it
// formatted (implied decimals and a unit text, Roman numerals, letters,
// note symbols or two digits) and parses what the user types back into it,
// with a range check and the standard warnings.  TUpDownEdit adds an
// up/down button and keyboard stepping; TScrollBar95 is the scroll bar with
// a proportional thumb and full 32-bit tracking.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"

// Display formats of TValEdit.
constexpr int32_t nfDecimal = 0, nfUpperRoman = 1, nfLowerRoman = 2, nfUpperLetter = 3, nfLowerLetter = 4,
                  nfNoteSymbols = 9, nfTwoDigits = 22;

class TValEdit : public TEdit {
 public:
  explicit TValEdit(TComponent* owner);
  const char* ClassName() const override { return "TValEdit"; }

  int32_t Max = 100;
  int32_t Min = 0;
  int32_t SepDigits() const { return FSepDigits; }
  void SetSepDigits(int32_t d);
  const std::string& TailString() const { return FTailString; }
  void SetTailString(const std::string& tail);
  int32_t NumberFormat() const { return FNumberFormat; }
  void SetNumberFormat(int32_t f);
  // Values outside Min..Max are invalid and rejected.
  bool RangeCheck = true;
  std::function<void(TValEdit*)> OnValChange;
  // For texts that are not numbers (such as "Auto"): true with the value
  // when the text is accepted.
  std::function<bool(const std::string& text, int32_t& value)> OnParseText;

  int32_t Value() const { return FValue; }
  void SetValue(int32_t v);
  bool Blank() const { return FBlank; }
  void SetBlank(bool on);
  bool LiveChange() const { return FLiveChange; }

  // The text (less the unit) as a decimal integer text; empty when it is
  // not one.
  std::string GetValueText() const;
  bool IsValid() const;
  bool Validate();
  bool ValidateOrBlank();
  void ShowInvalidValueMessage();
  // Writes the value only when the text is valid.
  void GetValueIfValid(int32_t& value) const;
  // Measures: the value in hundredths of the current measurement unit.
  int32_t GetValueInTwips() const;
  void SetValueInTwips(int32_t twips);
  // Two implied decimals and the current unit's text behind the number.
  void UseMeasurementUnitTail();

  std::string FormatValue(int32_t v) const;
  void ParseText();
  void UpdateText();

  void Change() override;
  void Loaded() override;
  bool SetProperty(const std::string& name, const TPropValue& value) override;

 protected:
  // Sets the text without parsing it back.
  void SetTextQuietly(const std::string& s);
  bool FLiveChange = false;

 private:
  bool ParsedValue(int32_t& v) const;
  int32_t FSepDigits = 2;
  std::string FTailString;
  std::string FTrimmedTail;
  int32_t FNumberFormat = nfDecimal;
  int32_t FValue = 0;
  bool FBlank = false;
  bool FLoading = false;
  bool FLoaded = false;
};

// Unlike a plain TValEdit, an up/down box holds whole numbers (SepDigits
// 0) until told otherwise.
class TUpDownEdit : public TValEdit {
 public:
  explicit TUpDownEdit(TComponent* owner);
  const char* ClassName() const override { return "TUpDownEdit"; }
  int32_t Increment = 10;
  std::function<void(TUpDownEdit*)> OnStep;
  TUpDown* UpDown() const { return FUpDown; }
  // Cuts the value towards zero to a multiple of |delta|, adds delta,
  // clamps it to Max and Min.
  void Step(int32_t delta);
  // Places the button right of the edit, as high as the edit; done again
  // whenever the edit moves or changes parent.
  void PlaceUpDown();
  void SetParent(TWinControl* parent) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void Loaded() override;
  void SetEnabled(bool v) override;
  void SetVisible(bool v) override;
  bool SetProperty(const std::string& name, const TPropValue& value) override;

 private:
  TUpDown* FUpDown;
};

class TScrollBar95 : public TScrollBar {
 public:
  explicit TScrollBar95(TComponent* owner, TScrollBarKind kind = TScrollBarKind::sbHorizontal)
      : TScrollBar(owner, kind) {}
  const char* ClassName() const override { return "TScrollBar95"; }
  void DoScroll(TScrollCode code, int32_t trackPos) override;
  void SetPageSize(int32_t n) { SetPageSizeRaw(n); }
};

// A decimal text with implied decimals: "2.5" with 2 decimals gives "250";
// extra decimals are cut.  Empty for a text without any digit.
std::string ScaleDecimalText(std::string_view text, int32_t decimals);
// True when the text is the interface text "Auto" in any case.
bool IsAutoText(std::string_view text);
