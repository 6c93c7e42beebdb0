// Save As eBook (command 231): the book is chosen in the save dialog, then
// the "Save As eBook" dialog takes the book's metadata (kept per document;
// a document's first book takes publisher and rights from the last book
// saved), the cover picture, page margins, fonts and note and list options,
// can show the book in the reader first, and writes it; a named converter
// is then started on it.  Options change at once and Cancel puts every one
// back; the metadata is stored only on Save.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filters/epub/EpubExport.h"
#include "foundation/forms/BaseForms.h"

class TBitmap;
class TButton;
class TCheckBox;
class TCheckListBox;
class TComboBox;
class TDoc;
class TEdit;
class TMemo;
class TShape;

// A publication date as YYYY, YYYY-MM or YYYY-MM-DD whose parts make a
// date that exists (a missing month or day counts as 1).
bool IsValidEbookDate(std::u16string_view text);

// The key of a document's stored metadata: its path, "Vedovo Ruda" for the
// Vedovo Ruda document.
std::string EbookMetadataKey(TDoc& doc);
// The fields the dialog starts with: the document's stored block, else the
// document's properties (title, else the book's file name; author, else
// the user's name; subject, description) with today's date and the
// publisher and rights of the last book saved.
TEbookMetadata InitialEbookMetadata(TDoc& doc, const std::string& bookPath);

// One item of the cover list.
struct TEbookCoverItem {
  TShape* Picture = nullptr;
  int32_t Par = 0, Offset = 0;
  bool Chosen = false;
  std::unique_ptr<TBitmap> Thumbnail;
  std::string File;  // a picture loaded from disk; empty for the document's
};

class TEbookForm : public TStdDlgForm {
 public:
  static constexpr int FieldCount = 11;
  TEbookForm(TComponent* owner, TDoc& doc, const TEbookMetadata& metadata);
  ~TEbookForm() override;
  const char* ClassName() const override { return "TEbookForm"; }

  // The eleven fields in the order of TEbookMetadata (the last a memo).
  TEdit* Field(int index) const { return index >= 0 && index < FieldCount - 1 ? FFields[index] : nullptr; }
  TMemo* CustomDataMemo() const { return FCustom; }
  TComboBox* CoverCmbBx() const { return FCover; }
  TCheckBox* MargChkBx() const { return FMarg; }
  TButton* MargSetupBtn() const { return FMargSetup; }
  TComboBox* FntCmbBx() const { return FFonts; }
  TButton* EmbedExBtn() const { return FEmbedEx; }
  TCheckBox* NoteContNumChkBx() const { return FNoteCont; }
  TCheckBox* EncloseNoteRefChkBx() const { return FEnclose; }
  TCheckBox* ManLstChkBx() const { return FManLists; }
  TCheckBox* Limit300ChkBx() const { return FLimit; }
  TButton* PreviewBtn() const { return FPreview; }
  const std::vector<std::unique_ptr<TEbookCoverItem>>& Covers() const { return FCovers; }
  // The combo index of the item chosen now in the document.
  int ChosenIndex() const { return FChosen; }

  bool Validate();
  TEbookMetadata GetMetadata() const;
  // Marks the selected cover in the document as one operation; true when
  // the document changed.
  bool ApplyCoverChoice();
  // A picture file becomes a cover item (reused when one was loaded
  // before) and is selected; false when it cannot be loaded.
  bool AddCoverFile(const std::string& path);
  void ControlChange(TControl* sender);
  void PreviewInReader();
  // The folder of the last preview book (empty before one).
  const std::string& PreviewBook() const { return FPreviewBook; }
  void DlgButtonClick(TControl* sender) override;

 private:
  void DrawCoverItem(TCanvas& canvas, int index, const TRect& rect, uint32_t state);
  void MakeThumbnail(TEbookCoverItem& item, TShape& shape);
  void UpdateDependentControls();
  TDoc& FDoc;
  TEdit* FFields[FieldCount - 1];
  TMemo* FCustom;
  TComboBox *FCover, *FFonts;
  TCheckBox *FMarg, *FNoteCont, *FEnclose, *FManLists, *FLimit;
  TButton *FMargSetup, *FEmbedEx, *FPreview;
  // Item 0 is "(None)", then the candidates and loaded files, the last
  // item loads a file (null entries for both text items).
  std::vector<std::unique_ptr<TEbookCoverItem>> FCovers;
  int FChosen = 0;
  int32_t FItemHeight = 62;
  std::string FPreviewBook;
  bool FUpdating = false;
};

// "Page margins": the unit and the four margins of "LoadSave"; true on OK.
class TEbookPgMargForm : public TStdDlgForm {
 public:
  explicit TEbookPgMargForm(TComponent* owner);
  ~TEbookPgMargForm() override;
  const char* ClassName() const override { return "TEbookPgMargForm"; }
  TComboBox* UnitCmbBx() const { return FUnit; }
  // Top, left, right, bottom.
  TEdit* Margin(int index) const { return index >= 0 && index < 4 ? FEdits[index] : nullptr; }
  void DlgButtonClick(TControl* sender) override;

 private:
  TComboBox* FUnit;
  TEdit* FEdits[4];
};
bool EditEbookPageMargins();

// "Font Embedding Exceptions": the fonts never embedded ("EbookFntEmbedEx").
class TEbookEmbedForm : public TStdDlgForm {
 public:
  explicit TEbookEmbedForm(TComponent* owner);
  ~TEbookEmbedForm() override;
  const char* ClassName() const override { return "TEbookEmbedForm"; }
  TCheckListBox* LstBx() const { return FList; }
  // The checked names joined with "||".
  std::u16string CheckedNames() const;

 private:
  TCheckListBox* FList;
};
bool EditFontEmbeddingExceptions();

// The whole command.
void SaveAsEbook(TDoc& doc);
