// The Index dialog (the code of an INDEX field: layout, page numbers,
// columns, language, headings, identifier and bookmark) and the Mark /
// Modify Index Entry dialog (the code of an XE field).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/forms/BaseForms.h"

class TBitmap;
class TButton;
class TCheckBox;
class TComboBox;
class TDoc;
class TEdit;
class TField;
class TPaintBox;
class TRadioButton;
class TUpDownEdit;

// The identifiers of the document's index entries, sorted, each once.
std::vector<std::string> IndexEntryIdentifiers(TDoc& doc);

class TIndexForm : public TStdDlgForm {
 public:
  TIndexForm(TComponent* owner, TDoc& doc, const std::u16string& code, bool columnsAllowed);
  ~TIndexForm() override;
  const char* ClassName() const override { return "TIndexForm"; }

  void DlgButtonClick(TControl* sender) override;
  // The code the controls give: for the default (identifier and bookmark
  // left out) or the real one.
  std::u16string BuildCode(bool forDefault) const;
  // The code the preview shows: never an identifier or a bookmark, and for
  // "Auto" the columns of the target document's section at the caret.
  std::u16string PreviewCode() const;
  // The sample index drawn from the controls (empty until shown).
  const TBitmap& Preview() const { return *FPreview; }

 private:
  void Enable();
  void Changed();
  void DrawPreview();

  TDoc& FDoc;
  bool FColumnsAllowed;
  TRadioButton* FIndented;
  TRadioButton* FRunIn;
  TCheckBox* FAlign;
  TComboBox* FLeader;
  TUpDownEdit* FColumns;
  TComboBox* FLang;
  TCheckBox* FHeadings;
  TComboBox* FId;
  TComboBox* FBookmark;
  TPaintBox* FPreviewBox;
  std::unique_ptr<TBitmap> FPreview;
};

// Results of the index-entry dialog.
constexpr int xeMark = 1, xeCancel = 2, xeMarkAll = 8;

class TXEForm : public TFormEx {
 public:
  // mode 0 marks a new entry, 1 modifies one.
  TXEForm(TComponent* owner, TDoc& doc, const std::u16string& code, int mode);
  ~TXEForm() override;
  const char* ClassName() const override { return "TXEForm"; }

  // Checks and closes with xeMark or xeMarkAll.
  void MarkClick(bool all);
  std::u16string BuildCode() const;
  int Result = xeCancel;

 private:
  TDoc& FDoc;
  TEdit* FEntry;
  TComboBox* FId;
  TRadioButton* FCurrentPage;
  TRadioButton* FCrossRef;
  TRadioButton* FRange;
  TEdit* FCrossRefText;
  TComboBox* FBookmark;
  TCheckBox* FBold;
  TCheckBox* FItalic;
};

// In/out code; OK with the store-as-default flag set also stores the code
// without identifier and bookmark as the program's default INDEX code.
bool ExecuteIndexDialog(TDoc& doc, std::u16string& code, bool columnsAllowed, bool storeAsDefault);
// xeMark, xeMarkAll or xeCancel; the code rebuilt unless cancelled.
int ExecuteIndexEntryDialog(TDoc& doc, std::u16string& code, int mode);

// The commands: Index (an existing index modified, else a new one from
// the default code) and New index entry (Mark or Mark All).
bool RunIndexDialog(TDoc& doc, TField* modified);
bool RunNewIndexEntry(TDoc& doc);
