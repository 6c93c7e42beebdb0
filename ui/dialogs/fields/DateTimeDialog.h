// The Date & Time dialog (a language's formats, its default date and time
// formats, a case formatting and whether a self-updating field goes in) and
// the date/time format editor; the insertion of the present date or time.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/forms/BaseForms.h"
#include "foundation/texts/DateTimeFormats.h"

class TCheckBox;
class TComboBox;
class TDoc;
class TEdit;
class TListBox;

// A format's picture for a DATE or TIME field: outside quoted text the
// locale's short date, long date and time ("ddddd", "dddddd", "ttttt")
// written out, "/" and ":" the locale's separators, "tt" as "am/pm".
std::u16string DatePictureForField(std::u16string_view pattern, uint32_t language);

class TDateTimeForm : public TStdDlgForm {
 public:
  TDateTimeForm(TComponent* owner, uint32_t language);
  ~TDateTimeForm() override;
  const char* ClassName() const override { return "TDateTimeForm"; }

  void DlgButtonClick(TControl* sender) override;
  // The private copy of the store the dialog edits.
  TDateTimeFormatInfo& Store() { return FStore; }
  uint32_t Language() const;
  // The format index of the selected row (-1: none).
  int32_t SelectedFormat() const;
  bool SelectedIsTime() const;
  void FillList();
  void DefaultClick(bool time);
  void EditClick();
  void RestoreClick();

 private:
  TLangDateTimeFormatInfo& Info();

  TDateTimeFormatInfo FStore;
  int32_t FTimeRow = 0;
  TListBox* FList;
  TComboBox* FLang;
  TComboBox* FCase;
  TCheckBox* FUpdate;
};

class TEditDateFmtForm : public TStdDlgForm {
 public:
  TEditDateFmtForm(TComponent* owner, const std::u16string& pattern, bool isTime, uint32_t language);
  ~TEditDateFmtForm() override;
  const char* ClassName() const override { return "TEditDateFmtForm"; }
  void DlgButtonClick(TControl* sender) override;

 private:
  TEdit* FFormat;
  TEdit* FPreview;
  uint32_t FLanguage;
};

// True on OK: the language chosen, the store and its options written back.
bool ExecuteDateTimeDialog(uint32_t& language);
bool ExecuteDateFormatEditor(std::u16string& pattern, bool isTime, uint32_t language);

// The commands: what 0 the dialog on the document's remembered language,
// 1 today's date and 2 the present time in the current language's default
// formats.  A DATE or TIME field goes in when the store says to update
// automatically, else the text.  True when the document changed.
bool InsertDateTime(TDoc& doc, int what);
