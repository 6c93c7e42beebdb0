// The Footnote & Endnote dialog (the kind and mark of a note to insert, and
// the note settings of a scope) and the Convert Notes dialog.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/stories/NoteOptions.h"
#include "foundation/forms/BaseForms.h"

class TComboBox;
class TDoc;
class TEdit;
class TRadioButton;
class TUpDownEdit;

// What the dialog edits: the note to insert (custom mark, its font, kind in
// Story), the formats of the footnote and endnote reference marks, the two
// note settings and the scope to apply them to.
struct TNoteDialogData {
  TInsertNote_Options Options;
  TCharFormat MarkFormats[2];  // footnotes, endnotes
  TNoteSettings Settings[2];   // footnotes, endnotes
  uint8_t Scope = 0;
};

// Results of the dialog.
constexpr int ndInsert = 0, ndCancel = 1, ndApply = 2;

// Picks a symbol (the Symbols & Characters picker registers itself); while
// none is registered the "&Symbol..." button is hidden.
using TSymbolPicker = std::function<bool(char16_t& code, std::u16string& font)>;
void SetSymbolPicker(TSymbolPicker picker);

class TFootnoteForm : public TFormEx {
 public:
  TFootnoteForm(TComponent* owner, TDoc* doc, const TNoteDialogData& data, bool formatOnly, bool noteOptions);
  ~TFootnoteForm() override;
  const char* ClassName() const override { return "TFootnoteForm"; }

  TNoteDialogData Data;
  int Result = ndCancel;
  // 0 footnotes, 1 endnotes.
  int Current() const { return Data.Options.Story == 2 ? 1 : 0; }
  void FillControls(const TControl* cause = nullptr);
  void ControlChange(TControl* sender);
  void InsertClick();
  void ApplyClick();
  void SymbolClick();
  void FontClick();
  void ConvertClick();
  // The custom mark as it is handed back: the picked symbol with its font,
  // or the typed text without a font.
  void StoreMark();

 private:
  bool FUpdating = false;
  bool FSymbol = false;
  bool FFormatOnly;
  TDoc* FDoc;
  TRadioButton* FFoot;
  TRadioButton* FEnd;
  TComboBox* FFootLocation;
  TComboBox* FEndLocation;
  TComboBox* FNumberFormat;
  TEdit* FMark;
  TUpDownEdit* FStart;
  TComboBox* FNumbering;
  TComboBox* FApplyTo;
  TButton* FInsert;
  TButton* FCancel;
  TButton* FApply;
  TButton* FConvert;
  TButton* FSymbolBtn;
  std::u16string FSymbolFont;
};

class TConvertNotesForm : public TStdDlgForm {
 public:
  TConvertNotesForm(TComponent* owner, TDoc& doc);
  ~TConvertNotesForm() override;
  const char* ClassName() const override { return "TConvertNotesForm"; }
  // The note bodies the checked choice converts.
  std::vector<TField*> NotesToConvert() const;

 private:
  TDoc& FDoc;
  TRadioButton* FChoices[3];
};

int ExecuteFootnoteDialog(TDoc* doc, TNoteDialogData& data, bool formatOnly, bool noteOptions);
// True when something was converted (one operation).
bool ExecuteConvertNotesDialog(TDoc& doc);
