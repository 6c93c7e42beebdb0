// Two small editors many dialogs share: the editor of a sorted list of
// strings (word lists, file-name extensions, favourite fonts) and the
// one-line text entry.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/forms/BaseForms.h"
#include "platform/base/StringList.h"

class TAdvComboBox;
class TEdit;
class TLabel;
class TListBox;
class TOpenDialog;
class TSaveDialog;

// A text the next list editor puts into its edit field when it opens (then
// it is cleared); a caller sets it right before the call.
std::string& StrLstEditPresetText();

class TStrLstEditForm : public TStdDlgForm {
 public:
  using TValidate = std::function<bool(const std::string& text)>;
  using TAccept = std::function<bool()>;
  using TSetup = std::function<void(TStrLstEditForm* dialog)>;

  explicit TStrLstEditForm(TComponent* owner);
  ~TStrLstEditForm() override;
  const char* ClassName() const override { return "TStrLstEditForm"; }

  // Edits the list; with predefined values the entries are chosen from
  // them instead of typed.  True on OK, the list then holds the edited
  // strings.
  static bool Execute(TStringList& list, const TStringList* predefined, const std::string& caption,
                      const std::string& labelText, uint32_t helpContext, bool showLoadSave,
                      TValidate validate = nullptr, TAccept accept = nullptr, TSetup setup = nullptr);

  // The edited strings, sorted.
  const TStringList& WorkingCopy() const { return FWork; }
  TLabel* MainLbl() const { return FLabel; }
  TEdit* StrEdt() const { return FEdit; }
  TAdvComboBox* PredefCmbBx() const { return FCombo; }
  TListBox* StrLstBx() const { return FList; }
  TButton* AddBtn() const { return FAdd; }
  TButton* DeleteBtn() const { return FDelete; }
  TButton* DeleteAllBtn() const { return FDeleteAll; }
  TButton* LoadBtn() const { return FLoad; }
  TButton* SaveBtn() const { return FSave; }

  void UpdateButtons();
  void ListClick();
  void AddEntry();
  void DeleteEntry();
  void DeleteAll();
  void LoadFromFile();
  void SaveToFile();
  void DlgButtonClick(TControl* sender) override;

 private:
  void Setup(TStringList& list, const TStringList* predefined);
  std::string CurrentText() const;

  TStringList FWork;
  const TStringList* FPredefined = nullptr;
  bool FUpdating = false;
  bool FSyncing = false;
  TValidate FValidate;
  TAccept FAccept;
  TLabel* FLabel;
  TEdit* FEdit;
  TAdvComboBox* FCombo;
  TListBox* FList;
  TButton *FAdd, *FDelete, *FDeleteAll, *FLoad, *FSave;
  TOpenDialog* FOpenDlg;
  TSaveDialog* FSaveDlg;
};

// The longest text the next one-line entry takes (0: no limit); reset to 0
// by that call.
int32_t& StrEditMaxLength();

class TStrEditForm : public TStdDlgForm {
 public:
  using TValidate = std::function<bool(const std::string& text)>;
  explicit TStrEditForm(TComponent* owner);
  ~TStrEditForm() override;
  const char* ClassName() const override { return "TStrEditForm"; }
  // True on OK, with the text updated; the validate callback may refuse
  // the text and keep the dialog open.
  static bool Execute(std::string& text, const std::string& caption, TValidate validate = nullptr);
  TEdit* Edt() const { return FEdit; }
  void DlgButtonClick(TControl* sender) override;

 private:
  TEdit* FEdit;
  TValidate FValidate;
};
