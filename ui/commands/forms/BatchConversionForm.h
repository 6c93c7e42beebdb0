// The Batch Conversion dialog: the document types to convert, the folder
// they are in (with or without its subfolders), the target format and the
// folder the converted files go to.  OK gathers the files (the dialog stays
// open when there are none) and the conversion runs after it closes.  The
// choices are kept for the next time in the program's run.
#pragma once
#include <string>
#include <vector>

#include "filters/epub/EpubExport.h"
#include "foundation/forms/BaseForms.h"

class TCheckBox;
class TComboBox;
class TDoc;
class TEdit;

class TBatConvForm : public TStdDlgForm {
 public:
  explicit TBatConvForm(TComponent* owner);
  const char* ClassName() const override { return "TBatConvForm"; }
  void DlgButtonClick(TControl* sender) override;

  TCheckBox* TypeBox(int index) const { return FTypes[static_cast<size_t>(index)]; }
  TEdit* SrcPathEdt() const { return FSource; }
  TEdit* DestPathEdt() const { return FTarget; }
  TCheckBox* SubFoldChkBx() const { return FSubfolders; }
  TComboBox* DestFmtCmbBx() const { return FFormat; }
  // The files gathered by OK.
  const std::vector<std::string>& Files() const { return FFiles; }
  // Runs the dialog, then converts what it gathered.
  void Run();

 private:
  void Browse(TEdit* edit, const char* title);
  bool GatherFiles();
  std::vector<TCheckBox*> FTypes;
  TEdit* FSource;
  TEdit* FTarget;
  TCheckBox* FSubfolders;
  TComboBox* FFormat;
  std::vector<std::string> FFiles;
};

// The EPUB target: a document's book takes its title (the base name of the
// path when it has none), author (the user's name when none), subject,
// comments and today's date; the book is written whole and handed to the
// eBook converter.  Without a converter the user is asked for one once a
// run (askForConverter is cleared when the user chose none).  0 written,
// 2 not written.
TEbookMetadata BatchEbookMetadata(TDoc& doc, const std::string& path);
int WriteBatchEbook(TDoc& doc, const std::string& output, bool& askForConverter);

// Command 233: the dialog with the choices of its last use, then the
// conversion.
void RunBatchConversion();
