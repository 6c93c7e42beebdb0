/*
 * Saves a document as a web page with its pictures, after a dialog for the page's texts,
 * background and picture folder. SaveAsWebPage prepares the document, asks for the path and runs
 * the form; the final save and the browser preview both pass Validate and then reach WriteWebPage.
 * The form changes the global SaveAsWebOptions at once, and Validate puts the texts into a store
 * kept per document; WriteWebPage works from these two and not from the controls. SaveAsWebPage
 * therefore copies both before the form opens and puts them back on Cancel.
 */
#include "ui/dialogs/documents/WebPageDialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "document/editing/clipboard/Paste.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/Paragraph.h"
#include "filters/html/HtmlFormatCss.h"
#include "filters/html/HtmlWriter.h"
#include "foundation/TextIds.h"
#include "foundation/controls/ColorContrast.h"
#include "foundation/controls/ColorPal.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Shell.h"
#include "platform/system/SystemInfo.h"
#include "foundation/controls/FormClasses.h"

namespace fs = std::filesystem;

namespace {

// The page texts by document; a document whose file changed starts afresh.
struct TKeptTexts {
  // The document's path when the texts were kept; WebPageTextsOf compares it with the present one.
  std::string Path;
  TWebPageTexts Texts;
};
std::map<const TDoc*, TKeptTexts>& KeptTexts() {
  // The key is the document's address. Map entries do not move when others are added, so
  // references to the texts stay usable.
  static std::map<const TDoc*, TKeptTexts> kept;
  return kept;
}

bool IsPlainFile(const std::string& path) {
  // lstat does not follow links, so a symbolic link with an image's name does not count as a plain
  // file and is left alone.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Removes the images an earlier save of the page made in its folder; other
// files stay.
void RemoveEarlierImages(const std::string& folder) {
  std::error_code ec;
  // The error code forms do not throw: a folder that cannot be read, or an error on the way, just
  // ends the loop.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsWebImageName(name) && IsPlainFile(it->path().string())) ::unlink(it->path().c_str());
  }
}

// Notes numbered continuously and collapsed headings open while the page
// is written; the destructor puts the document back as it was.
class TWebPagePreparation {
 public:
  // Changes the live document, so the object must exist for as long as pages are written. Old note
  // rules are kept by section and expanded headings by paragraph index; sections and paragraphs
  // must therefore not be added or removed before the destructor runs.
  explicit TWebPagePreparation(TDoc& doc) : FDoc(doc) {
    for (int32_t i = 0; i < DocSections(doc).SectionCount(); ++i)
      if (TSection* section = DocSections(doc).GetSection(i)) {
        FRules.push_back({section->Footnotes.Restart, section->Endnotes.Restart});
        section->Footnotes.Restart = 0;
        section->Endnotes.Restart = 0;
      }
    // The end of the main story is clamped to the last paragraph, so the loop stays inside the
    // document.
    const int32_t mainEnd = std::min(DocCore(doc).ParCount() - 1, DocCore(doc).GetStoryEnd(stMain));
    for (int32_t p = DocCore(doc).StoryStart(stMain); p <= mainEnd; ++p)
      if (TPar* par = DocCore(doc).GetPar(p); par && ParFormatGetProp(par->Format, ppCollapsed) > 0) {
        ParFormatSetProp(par->Format, ppCollapsed, 0);
        FExpanded.push_back(p);
      }
    // Without notes the changed numbering rules show nowhere, so a document that also has no
    // collapsed heading is spared both layout refreshes.
    FChanged = !FExpanded.empty() || HasNotes();
    if (FChanged) Refresh();
  }
  ~TWebPagePreparation() {
    for (int32_t i = 0; i < DocSections(FDoc).SectionCount() && i < static_cast<int32_t>(FRules.size()); ++i)
      if (TSection* section = DocSections(FDoc).GetSection(i)) {
        section->Footnotes.Restart = FRules[static_cast<size_t>(i)].first;
        section->Endnotes.Restart = FRules[static_cast<size_t>(i)].second;
      }
    // Only paragraphs that the constructor expanded are collapsed again; headings that were
    // already open stay open.
    for (const int32_t p : FExpanded)
      if (TPar* par = DocCore(FDoc).GetPar(p)) ParFormatSetProp(par->Format, ppCollapsed, 1);
    if (FChanged) Refresh();
  }
  // A copy would run the restoring destructor a second time.
  TWebPagePreparation(const TWebPagePreparation&) = delete;
  TWebPagePreparation& operator=(const TWebPagePreparation&) = delete;

 private:
  bool HasNotes() const {
    return DocCore(FDoc).StoryCounts[stFootnotes] > 0 || DocCore(FDoc).StoryCounts[stEndnotes] > 0;
  }
  void Refresh() {
    // The collapsed ranges are marked out of date first, so that the layout refresh works with the
    // paragraph properties just changed.
    DocCore(FDoc).SetMode(mfCollapsedRangesDirty, true);
    DocView(FDoc).RefreshLayout();
  }
  TDoc& FDoc;
  std::vector<std::pair<uint8_t, uint8_t>> FRules;
  std::vector<int32_t> FExpanded;
  bool FChanged = false;
};

TColor WindowColor() { return GetSysColor(TSysColor::Window); }

}  // namespace

// Returns the kept texts themselves, not a copy: what a caller assigns is what the next page gets.
// A changed path empties them in place, which also shows through a reference taken earlier.
TWebPageTexts& WebPageTextsOf(TDoc& doc) {
  TKeptTexts& kept = KeptTexts()[&doc];
  if (kept.Path != DocFiles(doc).FilePath) {
    kept.Path = DocFiles(doc).FilePath;
    kept.Texts = TWebPageTexts();
  }
  return kept.Texts;
}

int WriteWebPage(TDoc& doc, const std::string& path) {
  std::error_code ec;
  const std::string page = fs::absolute(path, ec).lexically_normal().string();
  const std::string pageFolder = FolderOf(page);
  THtmlPageSetup setup;
  const TWebPageTexts& texts = WebPageTextsOf(doc);
  setup.Title = texts.Title;
  setup.Keywords = texts.Keywords;
  setup.Author = texts.Author;
  std::string imagesFolder;
  // Stays true when no separate folder is used, so the cleanup after a failed save has no folder
  // to remove.
  bool folderExisted = true;
  if (SaveAsWebOptions.SepFldr) {
    setup.ImagesFolder = WebImagesFolderOf(page);
    imagesFolder = pageFolder + setup.ImagesFolder;
    folderExisted = DirectoryExists(imagesFolder);
    // Has to come before the names are assigned: the names of the earlier images are then free and
    // can be used again, instead of piling up with each save.
    if (folderExisted) RemoveEarlierImages(imagesFolder);
  }
  AssignWebImageNames(doc, pageFolder, SaveAsWebOptions.BkImg, setup);
  int result = scNotCreated;
  {
    // The setup applies only inside this block, and the scope ends before the result is examined.
    const THtmlPageSetupScope scope(setup);
    result = DocFiles(doc).SaveCopyToPath(page, 0x01);
  }
  if (result != scSaved) {
    // No half page: the pictures of this save go again (every name of the
    // list was free before it).
    for (const std::string& name : setup.Names)
      if (IsPlainFile(pageFolder + name)) ::unlink((pageFolder + name).c_str());
    if (!folderExisted) fs::remove(imagesFolder, ec);  // only when empty
  }
  return result;
}

TSaveAsWebForm::TSaveAsWebForm(TComponent* owner, TDoc& doc, const std::string& pagePath)
    : TStdDlgForm(owner, DialogFormChain("TSaveAsWebForm")), FDoc(doc), FPagePath(pagePath) {
  FTitle = FormPart<TEdit>(this, "TitleEdt");
  FKeywords = FormPart<TEdit>(this, "KeywordsEdt");
  FAuthor = FormPart<TEdit>(this, "AuthorEdt");
  FSepFldr = FormPart<TCheckBox>(this, "SepFldrChkBx");
  FColor = FormPart<TColorPalComboBox>(this, "BkColorCmbBx");
  FPicture = FormPart<TEdit>(this, "PictEdit");
  FClear = FormPart<TButton>(this, "ClearPictBtn");
  FPagePreview = FormPart<TButton>(this, "PagePreviewBtn");
  FPreview = FormPart<TPaintBox>(this, "BkPreviewImage");
  if (TButton* ok = DlgButtons()->Button(dbkOK)) ok->SetCaption(Txt(txtSave));

  // Init: a first use takes the document's properties.
  TWebPageTexts& texts = WebPageTextsOf(doc);
  // An empty title marks texts not filled in yet; keywords and author are then taken from the
  // properties along with it. Without a title property the suggested file name serves.
  if (texts.Title.empty()) {
    texts.Title = !DocInfo(doc).Properties.Title.empty()
                      ? DocInfo(doc).Properties.Title
                      : Utf8ToUtf16(DocFiles(doc).SuggestFileName(std::string(), true));
    texts.Keywords = DocInfo(doc).Properties.Keywords;
    texts.Author = DocInfo(doc).Properties.Author;
  }
  FTitle->SetCaption(Utf16ToUtf8(texts.Title));
  FKeywords->SetCaption(Utf16ToUtf8(texts.Keywords));
  FAuthor->SetCaption(Utf16ToUtf8(texts.Author));
  FSepFldr->SetChecked(SaveAsWebOptions.SepFldr);
  TColorPal* pal = FColor->Palette();
  // The palette's extra entry stands for no background colour. It is drawn in the window colour,
  // which the preview also uses in that case.
  pal->ShowSpecial[0] = true;
  pal->SpecialColors[0] = clNoColor;
  pal->SpecialShownColors[0] = WindowColor();
  pal->SpecialCaptions[0] = Txt(txtNone);

  // Options are written as soon as a control changes, since the preview and a trial page read them
  // from there; SaveAsWebPage undoes this on Cancel.
  FSepFldr->OnClick = [this](TControl*) {
    if (!FUpdating) SaveAsWebOptions.SepFldr = FSepFldr->Checked();
  };
  FColor->OnChange = [this](TControl*) {
    if (FUpdating) return;
    SaveAsWebOptions.BkClr = static_cast<uint32_t>(FColor->SelectedColor());
    Refresh();
  };
  FormPart<TButton>(this, "BrowsePictBtn")->OnClick = [this](TControl*) { BrowsePicture(); };
  FClear->OnClick = [this](TControl*) { ClearPicture(); };
  FPagePreview->OnClick = [this](TControl*) { PreviewInBrowser(); };
  FPreview->OnPaint = [this](TControl*) {
    // The picture is drawn once and then only copied to the screen; it is made again here when the
    // box has changed size.
    if (!FPreviewImage || FPreviewImage->Width() != FPreview->Width() || FPreviewImage->Height() != FPreview->Height())
      PaintPreview();
    FPreview->Canvas().Draw(0, 0, *FPreviewImage);
  };
  SetActiveControl(FTitle);
  Refresh();
}

TSaveAsWebForm::~TSaveAsWebForm() = default;

// Brings the controls and the preview in line with the options. FUpdating keeps the handlers from
// writing back a value that is only being shown.
void TSaveAsWebForm::Refresh() {
  FUpdating = true;
  const uint32_t color = SaveAsWebOptions.BkClr;
  // In the option 0x80000000 means no colour; otherwise the low 24 bits hold it.
  FColor->SetSelectedColor(color == 0x80000000u ? clNoColor : static_cast<TColor>(color & 0xFFFFFF));
  const std::string& picture = SaveAsWebOptions.BkImg;
  FPicture->SetCaption(picture.empty() ? std::string(Txt(txtNone)) : picture);
  FClear->SetEnabled(!picture.empty());
  FUpdating = false;
  PaintPreview();
  FPreview->Invalidate();
}

void TSaveAsWebForm::PaintPreview() {
  // At least one pixel each way, so a box without size still gets a bitmap.
  const int32_t width = std::max(1, FPreview->Width()), height = std::max(1, FPreview->Height());
  FPreviewImage = std::make_unique<TBitmap>(width, height);
  TCanvas& canvas = FPreviewImage->Canvas();
  const bool hasColor = SaveAsWebOptions.BkClr != 0x80000000u;
  const TColor background = hasColor ? static_cast<TColor>(SaveAsWebOptions.BkClr & 0xFFFFFF) : WindowColor();
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = background;
  canvas.FillRect(TRect{0, 0, width, height});
  bool picture = false;
  if (!SaveAsWebOptions.BkImg.empty() && FileExists(SaveAsWebOptions.BkImg)) {
    // The picture is loaded as a shape of the document merely to get its bitmap. The bitmap has to
    // be made before the shape is deleted, and the deletion keeps the preview from leaving a shape
    // behind.
    if (TShape* shape = DocObjects(FDoc).LoadPictureFile(SaveAsWebOptions.BkImg, pfkDetect, lpSilent)) {
      std::unique_ptr<TBitmap> bitmap = shape->Picture ? shape->Picture->CreateBitmap() : nullptr;
      DocObjects(FDoc).DeleteShape(shape);
      if (bitmap && !bitmap->Empty()) {
        // A letter-size page (12240 twips, 816 pixels) shrunk to the
        // preview's width.
        const double scale = width / 816.0;
        // In a preview 204 pixels wide the scale is 0.25, so a picture 100 pixels wide is tiled at
        // 25. The minimum of 2 keeps a tiny picture from shrinking to nothing, which would make
        // the divisions below divide by zero.
        const int32_t w = std::max(2, static_cast<int32_t>(std::lround(bitmap->Width() * scale)));
        const int32_t h = std::max(2, static_cast<int32_t>(std::lround(bitmap->Height() * scale)));
        // The division drops the remainder, so extra tiles cover the right and bottom edges: 204 /
        // 25 + 2 gives 10 columns, 250 pixels in all.
        for (int32_t x = 0; x < width / w + 2; ++x)
          for (int32_t y = 0; y < height / h + 2; ++y)
            canvas.StretchDraw(TRect{x * w, y * h, x * w + w, y * h + h}, *bitmap);
        picture = true;
      }
    }
  }
  // Against a plain background the text colour is adjusted for contrast; over a picture there is
  // no single colour to compare with, so the window text colour is used as it is.
  const TColor text = picture ? GetSysColor(TSysColor::WindowText)
                              : EnsureContrastColor(GetSysColor(TSysColor::WindowText), background, 32);
  // A clear brush lets the background show between the letters; it becomes solid again for the
  // frame.
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Font.Color = text;
  const std::string sample = Txt(txtPreviewSample);
  const int32_t lineHeight = std::max(1, canvas.TextExtentW(Utf8ToUtf16(sample)).cy);
  const int32_t textWidth = canvas.TextWidth(sample);
  // Every second line is moved 5 pixels right: with a width of 200 and a text of 100 the lines
  // start at 50, 55, 50 and so on.
  for (int i = 0; i < 6; ++i) canvas.TextOut((width - textWidth) / 2 + (i % 2) * 5, 5 + i * lineHeight, sample);
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = text;
  canvas.FrameRect(TRect{0, 0, width, height});
}

void TSaveAsWebForm::BrowsePicture() {
  TOpenDialog dialog(nullptr);
  dialog.Title = Txt(txtOpenPicture);
  dialog.Filter = Txt(txtListPictureFilter);
  dialog.Options = ofHideReadOnly | ofFileMustExist | ofPathMustExist;
  dialog.FileName = Utf8ToUtf16(SaveAsWebOptions.BkImg);
  if (!dialog.Execute()) return;
  // Stored at once, so Refresh shows the new name and draws the picture; a cancelled file dialog
  // leaves the old one.
  SaveAsWebOptions.BkImg = Utf16ToUtf8(dialog.FileName);
  Refresh();
}

void TSaveAsWebForm::ClearPicture() {
  SaveAsWebOptions.BkImg.clear();
  Refresh();
}

// The picture is checked before the texts are stored, so a failure leaves the kept texts as they
// were. No picture at all is valid. Both the preview and OK need this call, since it alone carries
// the edited texts to WriteWebPage.
bool TSaveAsWebForm::Validate() {
  const std::string& picture = SaveAsWebOptions.BkImg;
  if (!picture.empty() && !FileExists(picture)) {
    ErrorMsgFmtW(Txt(txtCannotOpenFile), Utf8ToUtf16(picture));
    SetActiveControl(FPicture);
    return false;
  }
  TWebPageTexts& texts = WebPageTextsOf(FDoc);
  texts.Title = Utf8ToUtf16(FTitle->Caption());
  texts.Keywords = Utf8ToUtf16(FKeywords->Caption());
  texts.Author = Utf8ToUtf16(FAuthor->Caption());
  return true;
}

int TSaveAsWebForm::WritePage(const std::string& path) { return WriteWebPage(FDoc, path); }

void TSaveAsWebForm::PreviewInBrowser() {
  if (!Validate()) return;
  // One preview folder exists at a time: the last one goes before a new one is made.
  if (!FPreviewFolder.empty()) DeleteFolderTree(FPreviewFolder, false);
  FPreviewFolder = MakeTempFolder();
  if (FPreviewFolder.empty()) return;
  // The trial page has the file name of the real one, in a folder of its own, so previewing does
  // not write over the chosen file. The parts are joined without a separator, so the folder must
  // end with one.
  const std::string page = FPreviewFolder + FileNameOf(FPagePath);
  if (WritePage(page) != scSaved) return;
  if (!DesktopOpenUrl(HtmlUrlPath("file://" + page))) InfoMsg(Txt(txtNoWebBrowser));
}

void TSaveAsWebForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // The base class sets the modal result first; taking it back to mrNone keeps the dialog open
  // when the check fails.
  if (ModalResult() == mrOk && !Validate()) SetModalResult(mrNone);
}

void SaveAsWebPage(TDoc& doc) {
  // Declared first and so destroyed last: the document stays prepared through previews and the
  // final save, and is restored on every way out, including a cancelled file dialog.
  const TWebPagePreparation preparation(doc);
  TSaveDialog dialog(nullptr);
  dialog.Title = Txt(txtSaveDocumentAsWebPage);
  dialog.Filter = std::string(Txt(txtWebPageFilter)) + "|*.htm;*.html";
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofOverwritePrompt;
  // Proposes the document's own name with the page's extension, so "Report.doc" gives
  // "Report.htm".
  dialog.FileName = Utf8ToUtf16(ChangeFileExtension(FileNameOf(DocFiles(doc).FilePath), ".htm"));
  dialog.FolderSlot = 2;
  if (!dialog.Execute()) return;
  const std::string path = MakeAbsolutePath(Utf16ToUtf8(dialog.FileName));
  // Both are copies by value, taken before the form's constructor fills in empty texts, so Cancel
  // undoes that filling too.
  const TSaveAsWebOptions options = SaveAsWebOptions;
  const TWebPageTexts texts = WebPageTextsOf(doc);
  TSaveAsWebForm form(nullptr, doc, path);
  // mrOk is reached only after Validate has stored the texts, so the page is written with what the
  // fields show.
  if (form.ShowModal() == mrOk) {
    (void)form.WritePage(path);
  } else {
    SaveAsWebOptions = options;
    WebPageTextsOf(doc) = texts;
  }
}
