// Document Formats & Templates: the document format of new documents and,
// for every format that can be saved, the template new documents of that
// format are made from.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/forms/BaseForms.h"
#include "foundation/settings/Options.h"

class TComboBox;
class TEdit;
class TListBox;

// The template slot of a format (RTF's slot serves the formats without one)
// and the template name a record gives it (the built-in name when empty).
int TemplateSlotOfFormat(int32_t format);
std::string TemplateNameOf(const TDefDocTemplates& templates, int32_t format);

class TDocFmtAssocForm : public TStdDlgForm {
 public:
  TDocFmtAssocForm(TComponent* owner, const TDefDocTemplates& templates);
  ~TDocFmtAssocForm() override;
  const char* ClassName() const override { return "TDocFmtAssocForm"; }
  TDefDocTemplates Templates;
  TListBox* Formats() const { return FFormats; }
  TEdit* Template() const { return FTemplate; }
  TComboBox* DefaultFormat() const { return FDefault; }
  // The format of the selected row.
  int32_t SelectedFormat() const;
  // Shows the selected format's template; a missing file is reported with
  // its full path, and the name stays.
  void ShowFormat();
  void ChangeTemplate();

 private:
  TListBox* FFormats;
  TEdit* FTemplate;
  TComboBox* FDefault;
};

bool ShowDocFormatsDialog(TDefDocTemplates& templates);
