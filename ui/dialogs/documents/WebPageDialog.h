// Save As Web Page (command 230): the page is chosen in the save dialog,
// then the "Save As Web Page" dialog sets its title, keywords, author,
// picture folder and background, can show the page in the browser first,
// and writes it.  The pictures are named in advance ("Img000001.png" and
// on, in text order) in "<page>_files/" beside the page or, without the
// separate folder, beside the page itself.  Notes are numbered
// continuously and collapsed headings are open in the page; the document
// is as before afterwards.
#pragma once
#include <memory>
#include <string>

#include "foundation/forms/BaseForms.h"

class TBitmap;
class TButton;
class TCheckBox;
class TColorPalComboBox;
class TDoc;
class TEdit;
class TPaintBox;

// The page texts a document keeps between uses (not saved with it).
struct TWebPageTexts {
  std::u16string Title, Keywords, Author;
};
TWebPageTexts& WebPageTextsOf(TDoc& doc);

class TSaveAsWebForm : public TStdDlgForm {
 public:
  // pagePath: the page the save dialog chose.
  TSaveAsWebForm(TComponent* owner, TDoc& doc, const std::string& pagePath);
  ~TSaveAsWebForm() override;
  const char* ClassName() const override { return "TSaveAsWebForm"; }

  TEdit* TitleEdt() const { return FTitle; }
  TEdit* KeywordsEdt() const { return FKeywords; }
  TEdit* AuthorEdt() const { return FAuthor; }
  TCheckBox* SepFldrChkBx() const { return FSepFldr; }
  TColorPalComboBox* BkColorCmbBx() const { return FColor; }
  TEdit* PictEdit() const { return FPicture; }
  TButton* ClearPictBtn() const { return FClear; }
  TButton* PagePreviewBtn() const { return FPagePreview; }
  TPaintBox* BkPreviewImage() const { return FPreview; }
  // The preview as drawn last.
  const TBitmap* PreviewPicture() const { return FPreviewImage.get(); }

  // The background controls and the preview from the options.
  void Refresh();
  // A missing background picture: the message, focus on the picture edit,
  // false.  Otherwise the edits become the document's page texts.
  bool Validate();
  // Writes the page to the path (scSaved when written).
  int WritePage(const std::string& path);
  void BrowsePicture();
  void ClearPicture();
  void PreviewInBrowser();
  // The folder of the last preview (empty before one).
  const std::string& PreviewFolder() const { return FPreviewFolder; }
  void DlgButtonClick(TControl* sender) override;

 private:
  // Draws the background preview into its bitmap (when the background
  // changes); a paint copies the bitmap.
  void PaintPreview();
  TDoc& FDoc;
  std::unique_ptr<TBitmap> FPreviewImage;
  std::string FPagePath;
  std::string FPreviewFolder;
  TEdit *FTitle, *FKeywords, *FAuthor, *FPicture;
  TCheckBox* FSepFldr;
  TColorPalComboBox* FColor;
  TButton *FClear, *FPagePreview;
  TPaintBox* FPreview;
  bool FUpdating = false;
};

// Writes the document as a web page at the path with the current options
// and the document's page texts: the pictures named in advance, the images
// of an earlier save of the page (only names this writer makes) removed
// first; a failed write leaves no picture it made.  scSaved when written.
int WriteWebPage(TDoc& doc, const std::string& path);

// The whole command: the save dialog, the document prepared, the dialog,
// the document restored.
void SaveAsWebPage(TDoc& doc);
