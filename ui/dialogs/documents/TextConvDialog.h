// The File Conversion dialog: the encoding a plain-text file is read in
// (shown on its first bytes) or a document is saved in (shown on its text,
// with the line-break style), with a preview of the text in the encoding.
#pragma once
#include <string>

#include "document/files/plaintext/TextEncodings.h"
#include "foundation/forms/BaseForms.h"

class TComboBox;
class TLabel;
class TListBox;
class TMemo;

struct TTextConversion {
  enum TMode : uint8_t { Reading = 0, Writing = 1 };
  TMode Mode = Reading;
  // Reading: the file's first bytes; writing: the document's text.
  std::string Bytes;
  std::u16string Text;
  TTextEncoding Encoding = teUtf8;
  TLineBreakStyle LineBreakStyle = lbCrLf;
};

// The preview of the sample in the conversion's encoding: the bytes decoded
// in it, or the text with what a code page lacks replaced; each line break
// (CR, LF or a pair of different ones) one "\n"; at most 64000 characters.
std::u16string ConversionPreview(const TTextConversion& conversion);

class TTextConvForm : public TStdDlgForm {
 public:
  TTextConvForm(TComponent* owner, const TTextConversion& conversion);
  ~TTextConvForm() override;
  const char* ClassName() const override { return "TTextConvForm"; }

  TListBox* List() const { return FList; }
  TComboBox* LineBreaks() const { return FLineBreaks; }
  TMemo* Preview() const { return FPreview; }
  const TTextConversion& Conversion() const { return FConversion; }
  void ControlChange();
  void UpdatePreview();

 private:
  TTextConversion FConversion;
  TListBox* FList;
  TComboBox* FLineBreaks;
  TMemo* FPreview;
  bool FUpdating = false;
};

// Runs the dialog; on OK the conversion takes the chosen encoding (and,
// writing, line-break style).
bool ChooseTextEncoding(TTextConversion& conversion);
