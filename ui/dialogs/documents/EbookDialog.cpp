/*
 * Saves a document as an EPUB book, with a form for metadata, cover and export options.
 * SaveAsEbook asks for the file name, fills the form from stored or derived metadata, and exports
 * after OK. Option controls write straight into the global options, so SaveAsEbook takes a copy
 * beforehand and restores it on Cancel. A cover choice changes the document itself as one undo
 * step, which TCoverUndo takes back after a preview or a failed export. FCovers and the items of
 * the cover combo box run in parallel and must keep the same indices.
 */
#include "ui/dialogs/documents/EbookDialog.h"

#include <algorithm>
#include <cstdio>

#include "document/editing/clipboard/Paste.h"
#include "document/editing/undo/Operation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/DocProps.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/FontManager.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/epub/EbookConverter.h"
#include "filters/epub/EbookMetadataStore.h"
#include "foundation/TextIds.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/Memory.h"
#include "foundation/core/NumberFormat.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Shell.h"
#include "platform/system/SystemInfo.h"
#include "foundation/controls/FormClasses.h"
#include "ui/dialogs/settings/CheckListBox.h"

namespace {

constexpr uint8_t kCoverOperationName = 35;
// These three bits belong to LoadSaveOptions.Flags. Of the two below, kManualLists is a bit of
// GeneralOptions.FlagsDOff and kLimitTopics one of GeneralOptions.FlagsDOn.
constexpr uint32_t kSaveMargins = 0x400, kNotesContinuous = 0x800, kEncloseNoteRefs = 0x1000;
constexpr uint32_t kManualLists = 0x80, kLimitTopics = 0x4000;

// The order matches the first ten entries of MetadataField, and kTitle and kDate index it. The
// last metadata field, the custom data, is edited in a memo and has no name here.
const char* const kFieldNames[TEbookForm::FieldCount - 1] = {"TitleEdt", "AuthorEdt", "SubjectEdt",  "DescEdt",
                                                             "PubEdt",   "IdEdt",     "CoverageEdt", "RightsEdt",
                                                             "PriceEdt", "DateEdt"};
constexpr int kTitle = 0, kDate = 9;

// The result points into m, so it is good only as long as m lives. The index is not checked and
// must lie in 0 to FieldCount - 1.
std::u16string* MetadataField(TEbookMetadata& m, int index) {
  std::u16string* fields[TEbookForm::FieldCount] = {&m.Title,     &m.Author,     &m.Subject,   &m.Description,
                                                    &m.Publisher, &m.Identifier, &m.Coverage,  &m.Rights,
                                                    &m.Price,     &m.Date,       &m.CustomData};
  return fields[index];
}

std::u16string FileStem(const std::string& path) {
  std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  // Only the last extension goes, and a leading dot is no extension: "book.v2.epub" gives
  // "book.v2", while ".epub" stays whole.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return Utf8ToUtf16(name);
}

void SetFlag(uint32_t& flags, uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

// Takes the document's short-lived changes back unless dismissed: the
// preview's cover always, the saved book's cover when the export failed.
class TCoverUndo {
 public:
  explicit TCoverUndo(TDoc& doc) : FDoc(doc) {}
  ~TCoverUndo() {
    if (!FArmed) return;
    // Undo takes back the latest step, so nothing else may be recorded between Arm and the end of
    // the scope.
    DocUndo(FDoc).Undo();
    DocUndo(FDoc).ClearRedoList();
  }
  TCoverUndo(const TCoverUndo&) = delete;
  TCoverUndo& operator=(const TCoverUndo&) = delete;
  // Called only when ApplyCoverChoice really recorded a step; an object that was never armed
  // leaves the user's own undo steps alone.
  void Arm() { FArmed = true; }
  void Dismiss() { FArmed = false; }

 private:
  TDoc& FDoc;
  bool FArmed = false;
};

// Runs the export; an error shows its message.  True when the book was
// written.
bool ExportWithMessage(TDoc& doc, const std::string& path, const TEbookMetadata& metadata) {
  // Both kinds of exception end as a message and a false result, so callers need only return.
  // Anything else thrown passes through, and an armed TCoverUndo still runs.
  try {
    ExportEpub(doc, path, metadata);
    return true;
  } catch (const Exception& e) {
    ErrorMsg(e.Message);
  } catch (const std::exception& e) {
    ErrorMsg(e.what());
  }
  return false;
}

std::string TodayText() {
  int32_t year = 0, month = 0, day = 0;
  DecodeDate(Now(), year, month, day);
  char text[16];
  // Zero padding gives the full ten-character form that IsValidEbookDate accepts, such as
  // 2024-03-07.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(year), static_cast<int>(month),
                static_cast<int>(day));
  return text;
}

}  // namespace

// ---------------------------------------------------------------- metadata

bool IsValidEbookDate(std::u16string_view text) {
  // Short dates are completed with first days: "2024" grows to "2024-01" and then "2024-01-01".
  // "2024-5" grows to 9 and then 12 characters and fails the length test. Empty text is not
  // completed and is invalid here, so Validate tests for it beforehand.
  std::u16string date(text);
  while (!date.empty() && date.size() < 10) date += u"-01";
  if (date.size() != 10 || date[4] != u'-' || date[7] != u'-') return false;
  // Reads a fixed run of digits; a sign, blank or letter makes it fail, which a general number
  // parser might let through.
  const auto number = [&](size_t from, size_t count, int32_t& value) {
    value = 0;
    for (size_t i = from; i < from + count; ++i) {
      if (date[i] < u'0' || date[i] > u'9') return false;
      value = value * 10 + (date[i] - u'0');
    }
    return true;
  };
  int32_t year = 0, month = 0, day = 0;
  if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)) return false;
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // February gets its extra day in leap years only: 2024-02-29 passes as 29 <= 28 + 1, while
  // 2023-02-29 and 1900-02-29 fail.
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Reading and storing metadata must both use this key, or a later export would not find what was
// saved. The Vedovo Ruda document goes by a fixed name instead of its path.
std::string EbookMetadataKey(TDoc& doc) {
  if (GetDocumentHost().IsVedovoRuda(doc)) return Txt(txtVedovoRudaName);
  return DocFiles(doc).FilePath;
}

TEbookMetadata InitialEbookMetadata(TDoc& doc, const std::string& bookPath) {
  TEbookMetadata m;
  const auto& list = EbookMetadataList();
  // Metadata stored for this document wins as a whole; the properties and defaults below are used
  // only when there is no entry.
  if (const auto at = list.find(EbookMetadataKey(doc)); at != list.end()) {
    (void)ReadEbookMetadataBlock(at->second, m);
    return m;
  }
  const TDocProps& props = DocInfo(doc).Properties;
  m.Title = !props.Title.empty() ? props.Title : FileStem(bookPath);
  m.Author = !props.Author.empty() ? props.Author : Utf8ToUtf16(SettingsEnvironment().UserName);
  m.Subject = props.Subject;
  m.Description = props.Comments;
  m.Date = Utf8ToUtf16(TodayText());
  if (const auto last = list.find(LoadSaveOptions.EbookLastSavedDoc); last != list.end()) {
    // The last saved book is read into a record of its own, so that only publisher and rights
    // carry over and its title or author cannot overwrite this document's.
    TEbookMetadata previous;
    (void)ReadEbookMetadataBlock(last->second, previous);
    m.Publisher = previous.Publisher;
    m.Rights = previous.Rights;
  }
  return m;
}

// ---------------------------------------------------------------- TEbookForm

TEbookForm::TEbookForm(TComponent* owner, TDoc& doc, const TEbookMetadata& metadata)
    : TStdDlgForm(owner, DialogFormChain("TEbookForm")), FDoc(doc) {
  // A copy, because MetadataField hands out writable pointers and the parameter is const.
  TEbookMetadata m = metadata;
  for (int i = 0; i < FieldCount - 1; ++i) {
    FFields[i] = FormPart<TEdit>(this, kFieldNames[i]);
    FFields[i]->SetCaption(Utf16ToUtf8(*MetadataField(m, i)));
  }
  FCustom = FormPart<TMemo>(this, "CustomDataMemo");
  FCustom->SetCaption(Utf16ToUtf8(m.CustomData));
  FCover = FormPart<TComboBox>(this, "CoverCmbBx");
  FMarg = FormPart<TCheckBox>(this, "MargChkBx");
  FMargSetup = FormPart<TButton>(this, "MargSetupBtn");
  FFonts = FormPart<TComboBox>(this, "FntCmbBx");
  FEmbedEx = FormPart<TButton>(this, "EmbedExBtn");
  FNoteCont = FormPart<TCheckBox>(this, "NoteContNumChkBx");
  FEnclose = FormPart<TCheckBox>(this, "EncloseNoteRefChkBx");
  FManLists = FormPart<TCheckBox>(this, "ManLstChkBx");
  FLimit = FormPart<TCheckBox>(this, "Limit300ChkBx");
  FPreview = FormPart<TButton>(this, "PreviewBtn");
  if (TButton* ok = DlgButtons()->Button(dbkOK)) ok->SetCaption(Txt(txtSave));

  // The cover list: "(None)", the candidates, "Load from file".
  FItemHeight = std::max(16, ScaleByUiFont(66) - 4);
  // FItemHeight is also the side of the square thumbnails, so it has to be set before the loop
  // below calls MakeThumbnail.
  FCover->SetItemHeight(FItemHeight);
  // The null entries for "(None)" here and for the loading item at the end keep FCovers as long as
  // the combo box list.
  FCovers.push_back(nullptr);
  FCover->AddItem(Txt(txtNone));
  for (const TAvailableCover& candidate : ListAvailableCovers(doc)) {
    auto item = std::make_unique<TEbookCoverItem>();
    item->Picture = candidate.Picture;
    item->Par = candidate.Par;
    item->Offset = candidate.Offset;
    item->Chosen = candidate.Chosen;
    if (candidate.Picture) MakeThumbnail(*item, *candidate.Picture);
    // Taken before the push, the size is the index the item is about to get: the third candidate
    // gets 3, as "(None)" is 0.
    if (item->Chosen) FChosen = static_cast<int>(FCovers.size());
    FCovers.push_back(std::move(item));
    // Picture rows have no text; DrawCoverItem paints their thumbnail.
    FCover->AddItem(std::string());
  }
  FCovers.push_back(nullptr);
  FCover->AddItem(Txt(txtEbookLoadFromFile));
  FCover->DropDownCount = 3;
  FCover->OnDrawItem = [this](TComboBox*, TCanvas& canvas, int index, const TRect& rect, uint32_t state) {
    DrawCoverItem(canvas, index, rect, state);
  };

  for (int i = 0; i < 3; ++i) FFonts->AddItem(TextPart(Txt(txtEbookFontChoices), static_cast<size_t>(i)));
  // Keeps ControlChange from acting while the controls take their values from the options. The
  // handlers are also attached only afterwards.
  FUpdating = true;
  FCover->SetItemIndex(FChosen);
  FMarg->SetChecked((LoadSaveOptions.Flags & kSaveMargins) != 0);
  // The clamp keeps a stored value outside the three choices from selecting a row that does not
  // exist.
  FFonts->SetItemIndex(std::clamp(LoadSaveOptions.EbookFntSave, 0, 2));
  FNoteCont->SetChecked((LoadSaveOptions.Flags & kNotesContinuous) != 0);
  FEnclose->SetChecked((LoadSaveOptions.Flags & kEncloseNoteRefs) != 0);
  FManLists->SetChecked((GeneralOptions.FlagsDOff & kManualLists) != 0);
  FLimit->SetChecked((GeneralOptions.FlagsDOn & kLimitTopics) != 0);
  FUpdating = false;

  for (TCheckBox* box : {FMarg, FNoteCont, FEnclose, FManLists, FLimit})
    box->OnClick = [this](TControl* sender) { ControlChange(sender); };
  FCover->OnChange = [this](TControl* sender) { ControlChange(sender); };
  FFonts->OnChange = [this](TControl* sender) { ControlChange(sender); };
  FMargSetup->OnClick = [this](TControl* sender) { ControlChange(sender); };
  FEmbedEx->OnClick = [this](TControl* sender) { ControlChange(sender); };
  FPreview->OnClick = [this](TControl* sender) { ControlChange(sender); };
  SetActiveControl(FFields[kTitle]);
  UpdateDependentControls();
}

TEbookForm::~TEbookForm() {
  // Pictures loaded from files only lived for the list.
  for (const auto& item : FCovers)
    if (item && !item->File.empty() && item->Picture) DocObjects(FDoc).DeleteShape(item->Picture);
}

void TEbookForm::MakeThumbnail(TEbookCoverItem& item, TShape& shape) {
  std::unique_ptr<TBitmap> picture = shape.Picture ? shape.Picture->CreateBitmap() : nullptr;
  auto thumb = std::make_unique<TBitmap>(FItemHeight, FItemHeight);
  TCanvas& canvas = thumb->Canvas();
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = GetSysColor(TSysColor::Window);
  canvas.FillRect(TRect{0, 0, FItemHeight, FItemHeight});
  // A shape without a usable picture still gets a thumbnail, the plain background square.
  if (picture && !picture->Empty()) {
    const int32_t side = std::max(1, FItemHeight - 4);
    // Scales by the longer side and centres the result. With an item height of 68 the side is 64,
    // so a 256 x 128 picture is scaled by 0.25 to 64 x 32 and drawn at x 2, y 18. The minimum of 1
    // keeps a very narrow picture from vanishing.
    const double scale = static_cast<double>(side) / std::max(picture->Width(), picture->Height());
    const int32_t w = std::max(1, static_cast<int32_t>(picture->Width() * scale));
    const int32_t h = std::max(1, static_cast<int32_t>(picture->Height() * scale));
    const int32_t x = (FItemHeight - w) / 2, y = (FItemHeight - h) / 2;
    canvas.StretchDraw(TRect{x, y, x + w, y + h}, *picture);
  }
  item.Thumbnail = std::move(thumb);
}

void TEbookForm::DrawCoverItem(TCanvas& canvas, int index, const TRect& rect, uint32_t) {
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = GetSysColor(TSysColor::Window);
  canvas.FillRect(rect);
  const TEbookCoverItem* item =
      index >= 0 && index < static_cast<int>(FCovers.size()) ? FCovers[static_cast<size_t>(index)].get() : nullptr;
  if (item && item->Thumbnail) {
    canvas.Draw(rect.Left, rect.Top + (rect.Height() - item->Thumbnail->Height()) / 2, *item->Thumbnail);
    return;
  }
  // The background is already painted, so an index outside the list just leaves an empty row.
  if (index < 0 || index >= FCover->Count()) return;
  // A text item: its lines centred in a square of the item's height.
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Font.Color = GetSysColor(TSysColor::WindowText);
  std::vector<std::string> lines;
  std::string text = FCover->Items()[index], line;
  // The added CR flushes the last line. Empty lines are dropped, so CR LF counts as one break.
  for (const char c : text + "\r") {
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  const int32_t lineHeight = std::max(1, canvas.TextExtentW(u"Ag").cy);
  // Two lines of 15 pixels in a row 60 high start 15 below its top. A line wider than the square
  // starts at its left edge instead of outside it.
  int32_t y = rect.Top + (rect.Height() - lineHeight * static_cast<int32_t>(lines.size())) / 2;
  for (const std::string& l : lines) {
    canvas.TextOut(rect.Left + std::max(0, (rect.Height() - canvas.TextWidth(l)) / 2), y, l);
    y += lineHeight;
  }
}

// The margin setup needs its check box on, and the exceptions button shows only for the third font
// choice. This has to run after every change of either control.
void TEbookForm::UpdateDependentControls() {
  FMargSetup->SetEnabled(FMarg->Checked());
  FEmbedEx->SetVisible(FFonts->ItemIndex() == 2);
}

bool TEbookForm::AddCoverFile(const std::string& path) {
  // The picture is loaded before anything else is touched, so a failure leaves the list and the
  // selection as they were.
  TShape* shape = DocObjects(FDoc).LoadPictureFile(path, pfkDetect, lpSilent);
  if (!shape) return false;
  const int last = static_cast<int>(FCovers.size()) - 1;
  int index = -1;
  // A non-empty File marks the row that came from a file. There is at most one: a second file
  // replaces the picture in that row instead of adding another.
  for (int i = 1; i < last; ++i)
    if (!FCovers[static_cast<size_t>(i)]->File.empty()) index = i;
  if (index < 0) {
    index = last;
    // The new row goes before the loading item, which must stay last: with four entries it becomes
    // number 3 and the loading item moves to 4.
    FCovers.insert(FCovers.begin() + index, std::make_unique<TEbookCoverItem>());
    // The combo box text list gets an empty string at the same index, which keeps it in step with
    // FCovers.
    TStringList items = FCover->Items();
    TStringList rebuilt;
    for (int i = 0; i < items.Count(); ++i) {
      if (i == index) rebuilt.Add(std::string());
      rebuilt.Add(items[i]);
    }
    FCover->SetItems(rebuilt);
  }
  TEbookCoverItem& item = *FCovers[static_cast<size_t>(index)];
  // The replaced picture belonged to this row alone, so it is deleted before its pointer is
  // overwritten.
  if (item.Picture) DocObjects(FDoc).DeleteShape(item.Picture);
  item.Picture = shape;
  item.File = path;
  MakeThumbnail(item, *shape);
  // Selecting the row from code must not run ControlChange as if the user had picked it.
  FUpdating = true;
  FCover->SetItemIndex(index);
  FUpdating = false;
  FCover->Invalidate();
  return true;
}

void TEbookForm::ControlChange(TControl* sender) {
  if (FUpdating) return;
  // The last row is a command, not a cover. The selection first returns to the document's own
  // cover, so a cancelled file dialog or a failed load does not leave the command row selected.
  if (sender == FCover && FCover->ItemIndex() == FCover->Count() - 1) {
    // The last item loads a picture file.
    FUpdating = true;
    FCover->SetItemIndex(FChosen);
    FUpdating = false;
    TOpenDialog dialog(nullptr);
    dialog.Title = Txt(txtOpenPicture);
    dialog.Filter = Txt(txtListPictureFilter);
    dialog.Options = ofHideReadOnly | ofFileMustExist | ofPathMustExist;
    if (dialog.Execute()) (void)AddCoverFile(Utf16ToUtf8(dialog.FileName));
  } else if (sender == FMarg) {
    SetFlag(LoadSaveOptions.Flags, kSaveMargins, FMarg->Checked());
  } else if (sender == FMargSetup) {
    (void)EditEbookPageMargins();
  } else if (sender == FFonts) {
    // An index of -1 means no selection and must not reach the stored option.
    if (FFonts->ItemIndex() >= 0) LoadSaveOptions.EbookFntSave = FFonts->ItemIndex();
  } else if (sender == FEmbedEx) {
    (void)EditFontEmbeddingExceptions();
  } else if (sender == FNoteCont) {
    SetFlag(LoadSaveOptions.Flags, kNotesContinuous, FNoteCont->Checked());
  } else if (sender == FEnclose) {
    SetFlag(LoadSaveOptions.Flags, kEncloseNoteRefs, FEnclose->Checked());
  } else if (sender == FManLists) {
    SetFlag(GeneralOptions.FlagsDOff, kManualLists, FManLists->Checked());
  } else if (sender == FLimit) {
    SetFlag(GeneralOptions.FlagsDOn, kLimitTopics, FLimit->Checked());
  } else if (sender == FPreview) {
    PreviewInReader();
  }
  UpdateDependentControls();
}

bool TEbookForm::Validate() {
  if (FFields[kTitle]->Caption().empty()) {
    SetActiveControl(FFields[kTitle]);
    ShowValueCannotBeBlank();
    return false;
  }
  // The date may be left empty; once filled in, it must be a real calendar date, whole or
  // shortened to the year or the year and month.
  const std::string date = FFields[kDate]->Caption();
  if (!date.empty() && !IsValidEbookDate(Utf8ToUtf16(date))) {
    SetActiveControl(FFields[kDate]);
    InfoMsg(Txt(txtEbookDateForm));
    return false;
  }
  const int selected = FCover->ItemIndex();
  // Row 0 and the loading item have no file to check. A chosen file is checked again because
  // ApplyCoverChoice loads it anew and it may have been removed since.
  if (selected > 0 && selected < static_cast<int>(FCovers.size()) && FCovers[static_cast<size_t>(selected)]) {
    const std::string& file = FCovers[static_cast<size_t>(selected)]->File;
    if (!file.empty() && !FileExists(file)) {
      ErrorMsgFmtW(Txt(txtCannotOpenFile), Utf8ToUtf16(file));
      return false;
    }
  }
  return true;
}

TEbookMetadata TEbookForm::GetMetadata() const {
  TEbookMetadata m;
  for (int i = 0; i < FieldCount - 1; ++i) *MetadataField(m, i) = Utf8ToUtf16(FFields[i]->Caption());
  m.CustomData = Utf8ToUtf16(FCustom->Caption());
  return m;
}

bool TEbookForm::ApplyCoverChoice() {
  const int selected = FCover->ItemIndex();
  // False means that the document was not changed: nothing selected, the cover it already has, or
  // the loading item. Callers arm TCoverUndo by this result.
  if (selected < 0 || selected == FChosen || selected >= static_cast<int>(FCovers.size()) - 1) return false;
  GetDocViewService().LeaveHeaderFooterEditing(FDoc);
  // Kept because placing the bookmark moves the selection; the caret is put back at the end.
  const TCaretPos caret = DocSelection(FDoc).Caret;
  // Everything up to EndOperation becomes one undo step, which lets TCoverUndo take the cover back
  // with a single Undo.
  TOperation* operation = DocUndo(FDoc).BeginOperation(kCoverOperationName);
  // The bookmark marks the cover, so the old one goes before the new place is marked.
  DocFields(FDoc).RemoveBookmark(u"_ebook_cover");
  const TEbookCoverItem* item = FCovers[static_cast<size_t>(selected)].get();
  if (!item) {
    // No cover: an empty bookmark at the start.
    DocSelection(FDoc).SetSelection(0, 0, 0, 0, 1);
    DocFields(FDoc).AddBookmark(u"_ebook_cover");
  } else if (item->File.empty()) {
    // A picture already in the document stays where it is; the bookmark is laid over the one
    // character at its offset.
    DocSelection(FDoc).SetSelection(item->Par, item->Offset, item->Par, item->Offset + 1, 1);
    DocFields(FDoc).AddBookmark(u"_ebook_cover");
  } else {
    // A picture file: a centred paragraph of its own at the start, the
    // picture in it as a full page, shrunk to fit the page.
    TShape* shape = DocObjects(FDoc).LoadPictureFile(item->File, pfkDetect, lpSilent);
    // The picture inserted is a fresh load, separate from item->Picture, which the form's
    // destructor deletes.
    std::unique_ptr<TMemory> fragment(NewMemory());
    if (shape) {
      shape->Flags |= sfFullPage;
      if (DocSections(FDoc).SectionCount() > 0)
        if (const TSection* section = DocSections(FDoc).GetSection(0)) {
          const TPageParams& page = section->PageParams;
          // The limit is the area inside the margins: a page 12240 wide with side margins of 1440
          // leaves 9360.
          shape->ShrinkToFit(page.PageWidth - page.LeftMargin - page.RightMargin,
                             page.PageHeight - page.TopMargin - page.BottomMargin, true);
        }
      AppendFormatCode(*fragment, icShape, static_cast<int32_t>(shape->Handle()));
    }
    AppendFormatCode(*fragment, icSpecialChar, chParMark);
    // The break takes the format of the present first paragraph, so the new paragraph starts out
    // formatted like it.
    AppendParBreakWithFormat(*fragment, DocCore(FDoc).GetPar(0)->Format);
    DocText(FDoc).InsertFragment(*fragment, TTextPos{0, 0}, 1, stMain, 0);
    // Only the alignment is defined, so the rest of the format stays. The range 0 to 0 is the
    // inserted paragraph, as the insertion pushed the old first one down.
    TParFormat centred = UndefinedParFormat();
    ParFormatSetProp(centred, ppAlignment, 1);
    TFormatParsOperation::ForRange(FDoc, 0, 0, centred)->ExecuteAndRecord();
  }
  DocUndo(FDoc).EndOperation();
  DocUndo(FDoc).CommitOperation(operation);
  // The clamp keeps the paragraph index inside the document, and gives 0 if there are no
  // paragraphs.
  const int32_t par = std::clamp(caret.Pos.Par, 0, std::max(0, DocCore(FDoc).ParCount() - 1));
  DocSelection(FDoc).SetSelection(par, caret.Pos.Offset, par, caret.Pos.Offset, 1);
  return true;
}

void TEbookForm::PreviewInReader() {
  if (!Validate()) return;
  const std::string book = MakeTempFileNameExt(".epub");
  if (book.empty()) return;
  // The file is left in place because the reader opens it after this method has returned.
  FPreviewBook = book;
  // Declared before the cover is applied, so each return below takes the cover out of the document
  // again, whether the export worked or not.
  TCoverUndo undo(FDoc);
  if (ApplyCoverChoice()) undo.Arm();
  if (!ExportWithMessage(FDoc, book, GetMetadata())) return;
  if (!DesktopOpenFile(book)) InfoMsg(Txt(txtNoEpubReader));
}

void TEbookForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // The base class has set the modal result by now; resetting it to mrNone keeps the form open for
  // correction.
  if (ModalResult() == mrOk && !Validate()) SetModalResult(mrNone);
}

// ---------------------------------------------------------------- page margins

TEbookPgMargForm::TEbookPgMargForm(TComponent* owner) : TStdDlgForm(owner, DialogFormChain("TEbookPgMargForm")) {
  FUnit = FormPart<TComboBox>(this, "UnitCmbBx");
  for (const char* unit : {"%", "in", "cm", "em", "pt", "px"}) FUnit->AddItem(unit);
  // The option stores the position in this list, so the order of the units must not change.
  FUnit->SetItemIndex(std::clamp(LoadSaveOptions.EbookMargUnit, 0, 5));
  const char* names[4] = {"TopEdt", "LeftEdt", "RightEdt", "BottomEdt"};
  const std::string* values[4] = {&LoadSaveOptions.EbookMargT, &LoadSaveOptions.EbookMargL, &LoadSaveOptions.EbookMargR,
                                  &LoadSaveOptions.EbookMargB};
  for (int i = 0; i < 4; ++i) {
    FEdits[i] = FormPart<TEdit>(this, names[i]);
    // An unset margin shows as 0.5, and the text gets the decimal separator of the user's locale.
    FEdits[i]->SetCaption(UseLocaleDecimalSeparator(values[i]->empty() ? std::string("0.5") : *values[i]));
  }
}

TEbookPgMargForm::~TEbookPgMargForm() = default;

void TEbookPgMargForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  // All four texts are collected before any is stored, so one invalid edit leaves every margin
  // option as it was.
  std::string texts[4];
  for (int i = 0; i < 4; ++i) {
    std::string text = FEdits[i]->Caption();
    // Either separator may be typed; the option always holds the point.
    std::replace(text.begin(), text.end(), ',', '.');
    double value = -1;
    size_t used = 0;
    try {
      value = std::stod(text, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // The whole text must be a number: "12px" uses 2 of 4 characters and is refused. Empty text
    // needs its own test because used and size are then both 0. The negated comparison also
    // refuses NaN.
    if (text.empty() || used != text.size() || !(value >= 0)) {
      SetActiveControl(FEdits[i]);
      WarningMsg(Txt(txtInvalidNumber));
      SetModalResult(mrNone);
      return;
    }
    texts[i] = text;
  }
  // No selected unit, -1, is stored as the first one.
  LoadSaveOptions.EbookMargUnit = std::max(0, FUnit->ItemIndex());
  LoadSaveOptions.EbookMargT = texts[0];
  LoadSaveOptions.EbookMargL = texts[1];
  LoadSaveOptions.EbookMargR = texts[2];
  LoadSaveOptions.EbookMargB = texts[3];
}

bool EditEbookPageMargins() {
  TEbookPgMargForm form(nullptr);
  return form.ShowModal() == mrOk;
}

// ---------------------------------------------------------------- font exceptions

TEbookEmbedForm::TEbookEmbedForm(TComponent* owner)
    : TStdDlgForm(owner, (TCheckListBox::Register(), DialogFormChain("TEbookEmbedForm"))) {
  // The base initializer registers TCheckListBox before the base constructor runs, so the class is
  // known by the time this part is looked up.
  FList = FormPart<TCheckListBox>(this, "LstBx");
  TStringList fonts;
  if (TFontManager* manager = FontManager()) manager->FillFontList(fonts);
  // Separators on both sides make the search match whole names: "||Arial||" is not found in
  // "||Arial Black||".
  const std::u16string never = u"||" + LoadSaveOptions.EbookFntEmbedEx + u"||";
  for (int i = 0; i < fonts.Count(); ++i) {
    FList->AddItem(fonts[i]);
    if (never.find(u"||" + Utf8ToUtf16(fonts[i]) + u"||") != std::u16string::npos) FList->SetChecked(i, true);
  }
}

TEbookEmbedForm::~TEbookEmbedForm() = default;

// Joins the names with the separator the constructor searches by, without one at either end, as
// the constructor adds those itself.
std::u16string TEbookEmbedForm::CheckedNames() const {
  std::u16string names;
  for (int i = 0; i < FList->Count(); ++i)
    if (FList->Checked(i)) names += (names.empty() ? u"" : u"||") + Utf8ToUtf16(FList->Items()[i]);
  return names;
}

bool EditFontEmbeddingExceptions() {
  TEbookEmbedForm form(nullptr);
  if (form.ShowModal() != mrOk) return false;
  LoadSaveOptions.EbookFntEmbedEx = form.CheckedNames();
  return true;
}

// ---------------------------------------------------------------- the command

void SaveAsEbook(TDoc& doc) {
  TSaveDialog dialog(nullptr);
  dialog.Title = Txt(txtSaveDocumentAsEbook);
  dialog.Filter = Txt(txtEbookFilter);
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofOverwritePrompt;
  dialog.FileName = Utf8ToUtf16(ChangeFileExtension(FileNameOf(DocFiles(doc).FilePath), ".epub"));
  dialog.FolderSlot = 2;
  if (!dialog.Execute()) return;
  const std::string book = MakeAbsolutePath(Utf16ToUtf8(dialog.FileName));
  // The form and its sub-dialogs change the live options at once, so this copy is what makes
  // Cancel possible.
  TGlobalDynamicOptions saved;
  CopyOptionsSet(LiveOptions(), saved);
  // The book's path serves as the title when the document has none of its own.
  TEbookForm form(nullptr, doc, InitialEbookMetadata(doc, book));
  if (form.ShowModal() != mrOk) {
    CopyOptionsSet(saved, LiveOptions());
    return;
  }
  // Being declared after the form, it is destroyed first, so a failed export's undo runs before
  // the form deletes pictures loaded from files.
  TCoverUndo undo(doc);
  if (form.ApplyCoverChoice()) undo.Arm();
  const TEbookMetadata metadata = form.GetMetadata();
  if (!ExportWithMessage(doc, book, metadata)) return;
  // The book was written, so the chosen cover stays in the document as an ordinary undo step.
  undo.Dismiss();
  const std::string key = EbookMetadataKey(doc);
  // Remembered only after a successful export. The key saved next lets a document without an entry
  // take over publisher and rights from this book.
  EbookMetadataList()[key] = WriteEbookMetadataBlock(metadata);
  LoadSaveOptions.EbookLastSavedDoc = key;
  ConvertWithKindleGen(book);
}
