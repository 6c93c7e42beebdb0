// The Style name dialog: the name of a style of a document, chosen from
// its styles or typed (an empty name: no style).
#pragma once
#include <string>

#include "foundation/forms/BaseForms.h"

class TDoc;
class TEdit;
class TMemo;
class TListBox;

class TStyleNameForm : public TStdDlgForm {
 public:
  TStyleNameForm(TComponent* owner, TDoc* doc, const std::u16string& name);
  ~TStyleNameForm() override;
  const char* ClassName() const override { return "TStyleNameForm"; }
  void EditChange();
  void ListClick();
  void DlgButtonClick(TControl* sender) override;
  TEdit* Edt() const { return FEdit; }
  TListBox* LstBx() const { return FList; }
  TMemo* Memo() const { return FMemo; }

 private:
  TDoc* FDoc;
  TEdit* FEdit;
  TListBox* FList;
  TMemo* FMemo;
};

// Over the active document's styles; on OK the name is the edit's text.
bool ExecuteStyleNameDialog(std::u16string& name);
bool ExecuteStyleNameDialog(TDoc* doc, std::u16string& name);
