// The Field dialog: a field type chosen from a fixed list of rows, with its
// switches, built into the code of a new field or of the selected fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TCheckBox;
class TComboBox;
class TDoc;
class TField;
class TLabel;
class TListBox;
class TPanel;
class TRadioButton;

// One row of the list: the field type, its keyword, the name shown, the
// switch written first and what the row offers (fr... flags).
struct TFieldRow {
  uint8_t Type;
  const char16_t* Keyword;
  const char* Name;
  const char16_t* Fixed;
  uint8_t Flags;
  const char* Description;
};
constexpr uint8_t frNoCase = 1, frNumber = 2, frDate = 4, frTime = 8, frStyle = 0x10, frSearch = 0x20,
                  frBookmark = 0x40;
constexpr int kFieldRowCount = 25;
const TFieldRow& FieldRow(int row);

class TFieldForm : public TStdDlgForm {
 public:
  TFieldForm(TComponent* owner, TDoc& doc);
  ~TFieldForm() override;
  const char* ClassName() const override { return "TFieldForm"; }

  // Selects the row and the choices the codes (full codes, keyword first)
  // name.
  void LoadCodes(uint8_t type, const std::vector<std::u16string>& codes);
  void RowChange();
  void DlgButtonClick(TControl* sender) override;
  int Row() const;
  // The code after the keyword for a field whose old code is given (empty
  // for a new field); may add a bookmark at a note reference.
  std::u16string BuildCode(const std::u16string& oldCode);
  // The bookmark at a note reference: one that starts there, else a new
  // "_Ref%d" around it.
  std::u16string NoteBookmark(TField* reference);

 private:
  TDoc& FDoc;
  bool FFilling = false;
  bool FNumberClicked = false;
  int FCodeCount = 0;
  TListBox* FRows;
  TLabel* FDesc;
  TListBox* FDates;
  TListBox* FTimes;
  TListBox* FStyles;
  TListBox* FBookmarks;
  TPanel* FNotePanel;
  TComboBox* FNoteKind;
  TListBox* FNotes[2];
  TCheckBox* FNoteFormatted;
  TCheckBox* FNoteLink;
  TCheckBox* FLink;
  TCheckBox* FRelative;
  TPanel* FSearch;
  TRadioButton* FBottom;
  TComboBox* FCase;
  TComboBox* FNumber;
  std::vector<std::u16string> FDatePatterns, FTimePatterns;
  uint32_t FLanguage;
};

// In/out type (255: none) and codes (full codes in, codes after the
// keyword out); true on OK.
bool ExecuteFieldDialog(TDoc& doc, uint8_t& type, std::vector<std::u16string>& codes);

// The commands: a new field (an empty list), or new properties for the
// fields given; the field operation and the bookmarks the dialog made are
// one undo step.  True when the document changed.
bool RunFieldDialog(TDoc& doc, const std::vector<TField*>& fields);
