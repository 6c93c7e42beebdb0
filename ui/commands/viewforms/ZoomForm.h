// The Zoom dialog: a percentage or a fit kind for the target document,
// each choice shown at once; Cancel puts the zoom back as it was.  Every
// change goes through the zoom value command.
#pragma once
#include <cstdint>

#include "foundation/forms/BaseForms.h"

class TDoc;
class TRadioButton;
class TUpDownEdit;

class TZoomForm : public TStdDlgForm {
 public:
  // The choices in their order: 200 %, 100 %, 75 %, then the fit kinds 1
  // to 4 (page width, text width, whole pages, two pages).
  static constexpr int kChoices = 7;

  TZoomForm(TComponent* owner, TDoc& doc);
  ~TZoomForm() override;
  const char* ClassName() const override { return "TZoomForm"; }
  TUpDownEdit* Edt() const { return FEdit; }
  TRadioButton* Choice(int index) const { return FChoices[index]; }
  // A choice or the edit changed: the document shows it at once.
  void Preview(TControl* sender);
  // The controls show the document's zoom and fit kind.
  void ShowState();
  // OK stays open while the edit holds no valid percentage.
  void DlgButtonClick(TControl* sender) override;

 private:
  TDoc& FDoc;
  TUpDownEdit* FEdit;
  TRadioButton* FChoices[kChoices];
  bool FReady = false;
};

// Runs the dialog for the command's target document; true on OK.
bool ShowZoomDialog();

// The editor of the default zoom of opened documents behind "&Default..."
// (true when the value was changed); without one the button is disabled.
using TDefaultZoomEditor = bool (*)(int32_t& zoom);
void SetDefaultZoomEditor(TDefaultZoomEditor editor);
