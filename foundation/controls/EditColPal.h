// The customise-colours dialog: edits a list of colours (the palette's
// colours after the automatic one), with their names.
#pragma once
#include <vector>

#include "foundation/forms/BaseForms.h"

class TListBox;
class TColorDialog;

class TEditColPalForm : public TStdDlgForm {
 public:
  explicit TEditColPalForm(TComponent* owner);
  ~TEditColPalForm() override;
  const char* ClassName() const override { return "TEditColPalForm"; }

  // The colours in list order.
  std::vector<TColor> Colors() const;
  void SetColors(const std::vector<TColor>& colors);
  TListBox* List() const { return FList; }
  TButton* NewButton() const { return FNew; }
  TButton* ChangeButton() const { return FChange; }
  TButton* DeleteButton() const { return FDelete; }
  TButton* UpButton() const { return FUp; }
  TButton* DownButton() const { return FDown; }
  TButton* RestoreButton() const { return FRestore; }
  // The dialog's own colour dialog (New and Change).
  TColorDialog* ColorDialog() const { return FColorDialog; }

  void NewColor();
  void ChangeColor();
  void DeleteColor();
  void MoveColor(int delta);
  void RestoreDefault();
  void UpdateButtons();

 private:
  void AddColor(TColor c);
  TListBox* FList;
  TButton *FNew, *FChange, *FDelete, *FUp, *FDown, *FRestore;
  TColorDialog* FColorDialog;
};
