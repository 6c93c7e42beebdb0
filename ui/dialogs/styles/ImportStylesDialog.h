// The Import Styles dialog: a source document or template and the styles
// to copy from it.  The sources are the templates folder's documents, the
// two built-in templates and the open documents, never the document whose
// styles are edited; the entry named as the Vedovo Ruda's file stands for
// the Vedovo Ruda.  The source chosen with OK is preselected for the rest
// of the run.
#pragma once
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TDoc;
class TListBox;
class TCheckListBox;
class TImportStylesInfo;

// The candidate paths, sorted, each once, without the target's path.
std::vector<std::string> ImportStyleSources(const TDoc* target);

class TImportStylesForm : public TStdDlgForm {
 public:
  TImportStylesForm(TComponent* owner, TDoc* target, TImportStylesInfo& info);
  ~TImportStylesForm() override;
  const char* ClassName() const override { return "TImportStylesForm"; }

  TListBox* DocLstBx() const { return FDocs; }
  TCheckListBox* StyleLstBx() const { return FStyles; }
  const std::vector<std::string>& Sources() const { return FSources; }
  // Loads the source of the row and lists its styles, unchecked.
  void SelectSource(int row);
  TDoc* Source() const { return FSource; }
  // The loaded source, which the caller frees from now on.
  TDoc* TakeSource();
  void DlgButtonClick(TControl* sender) override;

 private:
  TDoc* FTarget;
  TImportStylesInfo& FInfo;
  std::vector<std::string> FSources;
  TListBox* FDocs;
  TCheckListBox* FStyles;
  TDoc* FSource = nullptr;
  int FLoadedRow = -1;
};

// On OK the info holds the checked styles and the source's style list, and
// source the document they come from (free it with FreeImportSource); on
// Cancel nothing is handed back.
bool ExecuteImportStylesDialog(TDoc* target, TImportStylesInfo& info, TDoc*& source);
// Frees a source unless it is an open document or the Vedovo Ruda.
void FreeImportSource(TDoc* source);
// The source remembered for the run (tests put it back).
std::string& LastImportStylesSource();
