// Two dialogs about the whole document: Document Properties, which edits
// the descriptive properties the writers store, and Apply Document
// Template, which copies the styles and page settings of another document
// or template into the active document as one undo step, previewing the
// result while the user picks when the preview option is on.
#pragma once
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TCheckBox;
class TDoc;
class TEdit;
class TListBox;
class TMemo;
struct TDocProps;

class TDocPropertiesForm : public TStdDlgForm {
 public:
  TDocPropertiesForm(TComponent* owner, const TDocProps& props);
  ~TDocPropertiesForm() override;
  const char* ClassName() const override { return "TDocPropertiesForm"; }
  // The eight edited texts into the record.
  void ReadInto(TDocProps& props) const;
  TEdit* Edit(int index) const { return FEdits[index]; }
  TMemo* Comments() const { return FComments; }

 private:
  TEdit* FEdits[7];
  TMemo* FComments;
};

// True on OK, with the eight descriptive fields replaced by the edits'
// texts; Cancel changes nothing.
bool ShowDocPropertiesDialog(TDocProps& props);

// The general option flag that keeps the template preview on.
constexpr uint32_t gfApplyTemplatePreview = 0x100;

class TApplyTemplateForm : public TStdDlgForm {
 public:
  TApplyTemplateForm(TComponent* owner, TDoc& doc);
  ~TApplyTemplateForm() override;
  const char* ClassName() const override { return "TApplyTemplateForm"; }

  TListBox* List() const { return FList; }
  TCheckBox* PreviewBox() const { return FPreview; }
  const std::vector<std::string>& Candidates() const { return FCandidates; }
  bool PreviewApplied() const { return FPreviewApplied; }

  // Applies the selected candidate's page settings and styles as one
  // operation, undoing a preview applied before.
  void ApplyTemplate();
  // Takes the applied preview back, leaving nothing to redo.
  void UndoPreview();
  // Applies or takes back the preview as the option says.
  void UpdatePreview();
  void ControlChange();
  void DlgButtonClick(TControl* sender) override;

 private:
  TDoc& FDoc;
  TListBox* FList;
  TCheckBox* FPreview;
  std::vector<std::string> FCandidates;
  TDoc* FSource = nullptr;
  bool FPreviewApplied = false;
  bool FUpdating = false;
};

// The candidates of the dialog: the template files, then the open
// documents, without the document's own path.
std::vector<std::string> ApplyTemplateCandidates(const TDoc& doc);
// Runs the dialog on the document; true on OK.
bool RunApplyTemplateDialog(TDoc& doc);
