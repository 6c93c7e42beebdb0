// The Options dialog: edits a copy of the options set page by page; OK
// copies the copy back and the running program follows it, Cancel throws it
// away and undoes what was previewed (the default templates' changes).  It
// also writes the whole option set to a settings file of the user's choice
// and replaces the settings file by one, restarting the program.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/forms/BaseForms.h"
#include "foundation/settings/Options.h"
#include "platform/base/StringList.h"

class TButton;
class TCheckBox;
class TComboBox;
class TColorPalComboBox;
class TDoc;
class TEdit;
class TListBox;
class TOptionsMorePages;
class TPanel;
class TUpDownEdit;

// What OK changed that the running program must follow beyond reading the
// live options.
struct TOptionsChanges {
  bool Relayout = false;           // documents must be laid out again
  bool HeadingsDisabled = false;   // collapsible headings were switched off
  bool ApostropheChanged = false;  // words break differently
  bool FontsChanged = false;       // favourite fonts, their restriction or the font sizes
  bool FullScreenChanged = false;  // the full-screen hide flags (only while full screen is on)
  bool SpellingChanged = false;    // what spelling checks or how misspellings are marked
};

// What the dialog asks of the command layer and the main window; the default
// does nothing.
class TOptionsDialogHost {
 public:
  virtual ~TOptionsDialogHost() = default;
  // The main window's Options-dialog-open state.
  virtual void SetDialogOpen(bool /*open*/) {}
  virtual bool IsFullScreen() { return false; }
  // After OK copied the options into the live set: documents, the font box,
  // the full-screen layout and file dropping follow the new options.
  virtual void OptionsApplied(const TOptionsChanges& /*changes*/) {}
  // Previews while the dialog is open: every document window laid out
  // again (text rendering), or painted again (spelling underline).
  virtual void RelayoutWindows() {}
  virtual void RepaintDocuments() {}
  // "Address &Books...": the address book manager (without one the button
  // is disabled).
  virtual bool HasAddressBookManager() { return false; }
  virtual void ShowAddressBookManager() {}
  // "&Spellcheckers && Dictionaries...": the dictionaries dialog (without
  // one the button is disabled).  The spelling files are backed up when the
  // Options dialog opens, given back when it is cancelled and the backup
  // dropped when it ends with OK.
  virtual bool HasSpellcheckersDialog() { return false; }
  virtual void EditSpellcheckers() {}
  virtual void BeginSpellFilesBackup() {}
  virtual void EndSpellFilesBackup(bool /*keep*/) {}
};
void SetOptionsDialogHost(TOptionsDialogHost* host);  // nil: the default
TOptionsDialogHost& OptionsDialogHost();

// "Load from File...": the chosen file replaces the settings file when the
// settings reader finds a settings file in it; the copy goes through a new
// file renamed over the old one, so a failure leaves the old file.
enum class TSettingsReplace : uint8_t { Replaced, NotSettings, WriteFailed };
[[nodiscard]] TSettingsReplace ReplaceSettingsFile(const std::string& source, const std::string& target);

// Runs the dialog on the page (an index of the page table; an unknown page
// shows the first); true when the user pressed OK.
bool ShowOptionsDialog(int page);
// The page shown last (kept while the program runs).
int LastOptionsPage();

class TOptionsForm6 : public TStdDlgForm {
 public:
  // Works on the given edit copy (already a copy of the live set).
  TOptionsForm6(TComponent* owner, TGlobalDynamicOptions& edit, int page);
  ~TOptionsForm6() override;
  const char* ClassName() const override { return "TOptionsForm6"; }

  // The selected page's number, and selecting one as a click would.
  int Page() const;
  void SelectPage(int page);
  // Sets every control from the edit copy (the number edit being typed in,
  // `typing`, is left alone) and shows the selected page.
  void UpdatePage(const TControl* typing = nullptr);
  // Takes a changed control's state into the edit copy and refills.
  void ControlChange(TControl* sender);
  bool ValidateEdits();
  void DlgButtonClick(TControl* sender) override;
  // "Save to File..." and "Load from File...".
  void SaveToFile();
  void LoadFromFile();
  // A default-format button (12000 font, 9000 paragraph, 260 page settings)
  // for the kind chosen in "Defaults for".
  void DefaultFormatClick(int32_t command);
  // After the modal loop: what OK did (saves the templates) or Cancel
  // undoes (the templates' changes).
  void Finish(bool ok);

  TGlobalDynamicOptions& Edit() { return FEdit; }
  TControl* Control(const char* name) const;
  TListBox* Categories() const { return FCategories; }
  TStringList& FavoriteFonts() { return FFavFonts; }
  bool FontsChanged() const { return FFontsChanged; }
  // The optional messages' states as the dialog edits them.
  std::array<uint8_t, 49>& OptionalMessages() { return FOptionalMessages; }
  bool RestartAfterClose() const { return FRestart; }
  // The template document of a kind (0 formatted, 1 plain text) once a
  // default-format button opened it.
  TDoc* TemplateDoc(int kind) const { return FTemplates[kind].Doc; }
  // The pages Load/Save, Colors, Spellcheck, Text Layout and Accessibility.
  TOptionsMorePages& More() { return *FMore; }

 private:
  struct TTemplateEdit {
    TDoc* Doc = nullptr;
    bool Changed = false;
    int32_t UndoIndex = -1;  // the document's undo position before the dialog changed it
  };
  TDoc* OpenTemplate(int kind);
  void ShowSelectedPage();
  void ButtonClick(TControl* sender);
  TGlobalDynamicOptions& FEdit;
  TListBox* FCategories;
  TComboBox* FMeasure;
  TUpDownEdit* FHistories;
  TEdit* FUserName;
  TComboBox* FFieldShading;
  TComboBox* FViewKind;
  TComboBox* FViewMode;
  TComboBox* FColH;
  TUpDownEdit* FMarginBell;
  TColorPalComboBox* FLinkColor;
  TCheckBox* FLinkUnderline;
  TComboBox* FDefaultsFor;
  TStringList FFavFonts;
  std::array<uint8_t, 49> FOptionalMessages{};
  TTemplateEdit FTemplates[2];
  std::unique_ptr<TOptionsMorePages> FMore;
  bool FFilling = false;
  bool FFontsChanged = false;
  bool FRestart = false;
};
