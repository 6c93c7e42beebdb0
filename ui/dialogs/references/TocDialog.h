// The Table Of Contents dialog (its options, the template whose TOC styles
// decide the page-number layout, and a live preview) and the dialog of its
// entries (outline levels or custom styles with their levels, and a
// bookmarked fragment).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/objects/FieldCodes.h"
#include "foundation/forms/BaseForms.h"
#include "platform/graphics/Graphics.h"

class TCheckBox;
class TComboBox;
class TDoc;
class TEdit;
class TField;
class TListBox;
class TPaintBox;
class TRadioButton;

class TTOCForm : public TStdDlgForm {
 public:
  // target: the document the table goes into; templ: the template whose
  // TOC styles format it (empty: the document's own).
  // OK writes the options and the template back.
  TTOCForm(TComponent* owner, TDoc& target, TTOC_Options& options, std::string& templ);
  ~TTOCForm() override;
  const char* ClassName() const override { return "TTOCForm"; }

  TTOC_Options Options;
  std::string Template;

  void DlgButtonClick(TControl* sender) override;
  void LoadControls();
  // The template of a format box item (0: this document): right alignment
  // and the leader follow its TOC styles' tab stops.
  void ChooseTemplate(int item);
  void EntriesClick();
  // The sample table drawn again into the preview picture.
  void DrawPreview();
  const TBitmap& Preview() const { return FPreview; }

 private:
  void ControlChange(TControl* sender);

  TDoc& FTarget;
  TTOC_Options& FResult;
  std::string& FResultTemplate;
  bool FLoading = false;
  bool FMixedLeader = false;
  std::vector<std::string> FTemplates;  // relative to the templates folder
  TDoc* FTemplateDoc = nullptr;
  TDoc* FDefaultTemplateDoc = nullptr;
  std::string FTemplateDocName;
  TCheckBox* FShowTitle;
  TEdit* FTitle;
  TCheckBox* FPageNumbers;
  TCheckBox* FRightAlign;
  TComboBox* FLeader;
  TComboBox* FFormat;
  TPaintBox* FPreviewBox;
  TBitmap FPreview;
};

class TTOCEntryForm : public TStdDlgForm {
 public:
  TTOCEntryForm(TComponent* owner, TDoc& doc, const TTOC_Options& options);
  ~TTOCEntryForm() override;
  const char* ClassName() const override { return "TTOCEntryForm"; }

  void DlgButtonClick(TControl* sender) override;
  // The options as the controls give them (after OK).
  void Store(TTOC_Options& options) const;
  // The level given to the style of a list row (0: none).
  int Level(int row) const { return FLevels[static_cast<size_t>(row)]; }
  void SetLevel(int row, int level);

 private:
  void Enable();
  void RowChange();

  TDoc& FDoc;
  std::vector<int32_t> FStyles;  // style index per row
  std::vector<int> FLevels;      // level per row
  TRadioButton* FOutline;
  TRadioButton* FCustom;
  TComboBox* FCollect;
  TCheckBox* FDirect;
  TListBox* FList;
  TComboBox* FLevel;
  TComboBox* FBookmark;
};

bool ExecuteTocEntriesDialog(TTOC_Options& options, TDoc& doc);

// The commands' run: a new table (modified nil) with the program-wide
// options, or new options for the table given, whose own options are used
// for this run only (the chosen template stays).  True when the document
// was changed.
bool ExecuteTocDialog(TDoc& doc, TField* modified);
