// The Plain Text Files dialog: how "Save As" writes plain text files,
// either through the File Conversion dialog every time (encoding -1) or
// always in one encoding (0 to 11) with one line-end style (0 CR LF, 1 CR,
// 2 LF, 3 LF CR).
#pragma once
#include <cstdint>

#include "foundation/forms/BaseForms.h"

class TComboBox;
class TListBox;
class TPanel;
class TRadioButton;

class TTxtSettingsForm : public TStdDlgForm {
 public:
  TTxtSettingsForm(TComponent* owner, int32_t encoding, int32_t lineEnd);
  ~TTxtSettingsForm() override;
  const char* ClassName() const override { return "TTxtSettingsForm"; }
  TRadioButton* AskButton() const { return FAsk; }
  TRadioButton* AlwaysButton() const { return FAlways; }
  TListBox* Encodings() const { return FEncodings; }
  TComboBox* LineEnds() const { return FLineEnds; }
  // The values OK gives back.
  void Result(int32_t& encoding, int32_t& lineEnd) const;

 private:
  void UpdatePanel();
  TRadioButton* FAsk;
  TRadioButton* FAlways;
  TListBox* FEncodings;
  TComboBox* FLineEnds;
  TPanel* FPanel;
};

// Changes the two values only on OK; true then.
bool ShowPlainTextFilesDialog(int32_t& encoding, int32_t& lineEnd);
