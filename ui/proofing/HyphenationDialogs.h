// The hyphenation dialogs: the document's hyphenation settings
// (THyphOptForm) and the exceptions of a language (TCustomizeHyphForm),
// and the commands that apply the settings as one undoable operation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/doc/HyphSettings.h"
#include "foundation/forms/BaseForms.h"

class TButton;
class TCheckBox;
class TDoc;
class TEdit;
class TLangHyphData;
class TListBox;
class TUpDownEdit;

// Results of RunHyphOptions.
enum : int32_t { hoOk = 0, hoCancel = 1, hoManual = 2 };

class THyphOptForm : public TStdDlgForm {
 public:
  THyphOptForm(TComponent* owner, THyphSettings& settings, int32_t language);
  ~THyphOptForm() override;
  const char* ClassName() const override { return "THyphOptForm"; }
  void DlgButtonClick(TControl* sender) override;
  void CustomizeClick();
  void ManualClick();
  // The result RunHyphOptions gives.
  int32_t Result() const { return FResult; }

  TCheckBox* AutoBox() const { return FAuto; }
  TCheckBox* CapsBox() const { return FCaps; }
  TUpDownEdit* ZoneEdit() const { return FZone; }
  TUpDownEdit* LimitEdit() const { return FLimit; }
  TButton* CustomizeButton() const { return FCustomize; }
  TButton* ManualButton() const { return FManual; }

 private:
  bool TakeValues();
  THyphSettings& FSettings;
  TLangHyphData& FData;
  int32_t FResult = hoCancel;
  TCheckBox* FAuto;
  TCheckBox* FCaps;
  TUpDownEdit* FZone;
  TUpDownEdit* FLimit;
  TButton* FCustomize;
  TButton* FManual;
};

class TCustomizeHyphForm : public TStdDlgForm {
 public:
  TCustomizeHyphForm(TComponent* owner, TLangHyphData& data, const std::u16string& proposed);
  ~TCustomizeHyphForm() override;
  const char* ClassName() const override { return "TCustomizeHyphForm"; }
  void DlgButtonClick(TControl* sender) override;
  void AddClick();
  void DeleteClick();
  void ListSelect();
  // Replaces the list by a file's lines (Load from File).
  void LoadFile(const std::string& path);
  // Writes the list's lines to a file (Save to File); false when it failed.
  bool SaveFile(const std::string& path) const;
  // The edit's text as a pattern: without spaces, soft hyphens as "-",
  // no doubled, leading or trailing "-".
  std::u16string Pattern() const;
  // The list's lines.
  std::vector<std::u16string> Lines() const;

  TEdit* PatternEdit() const { return FEdit; }
  TListBox* PatternList() const { return FList; }
  TButton* AddButton() const { return FAdd; }
  TButton* DeleteButton() const { return FDelete; }

 private:
  void UpdateState();
  TLangHyphData& FData;
  std::vector<std::u16string> FKeys;  // sorted, parallel to the list
  bool FReady = false;
  bool FFromList = false;
  TEdit* FEdit;
  TListBox* FList;
  TButton* FAdd;
  TButton* FDelete;
};

// The settings dialog: hoOk (settings changed), hoManual (settings changed,
// manual hyphenation asked) or hoCancel (the language's exceptions put
// back as they were).
int32_t RunHyphOptions(THyphSettings& settings, int32_t language);
// The exceptions dialog; true with OK (the data took the list).
bool EditHyphExceptions(TLangHyphData& data, const std::u16string& proposed);

// Command "Hyphenation": the dialog for the document, its settings applied
// as one undoable operation.
void HyphenationCommand(TDoc& doc);
// Command "Toggle automatic hyphenation".
void ToggleAutoHyphenation(TDoc& doc);
// The language the hyphenation commands work in: that of the selection's
// character format, or of the caret when it is mixed.
int32_t HyphenationLanguageOf(TDoc& doc);
