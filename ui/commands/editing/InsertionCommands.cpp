#include "ui/commands/editing/InsertionCommands.h"

#include <memory>
#include <string>
#include <vector>

#include "document/editing/clipboard/Paste.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/editing/text/EditFlags.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/CompoundFragment.h"
#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/files/saving/SelectionSaving.h"
#include "foundation/CommandIds.h"
#include "foundation/core/Memory.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/settings/FileList.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/files/FileCommands.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/editing/EditCommandSupport.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

// The picture dialog's line of every picture type.
constexpr int32_t kAllPicturesFilter = 7;
// The characters of the ids 3004 to 3027 (0: none, the break ids).
constexpr char16_t kCommandChars[] = {
    0x00A9, 0x00AE, 0x2122, 0x00A0, 0x2011, 0x00AD, 0x2026, 0x2014, 0x2013, 0x0027, 0x2018, 0x2019,
    0x201C, 0x201D, 0x00AB, 0x00BB, 0x201E, 0x201C, 0,      0x00A7, 0x00B6, 0x2003, 0x2002, 0x2005,
};
static_assert(sizeof kCommandChars / sizeof kCommandChars[0] == cmdLastChar - cmdFirstChar + 1);

// The selection's start, or the caret.
TTextPos InsertionStart(TDoc& doc) { return DocSelection(doc).GetSelStartPos().Pos; }

// A page or column break in a table splits the table first; the break's
// step then undoes with the split.
bool SplitTableFirst(TDoc& doc) {
  if (!DocSelection(doc).SelectionWithinOneTable() || !DocTables(doc).IsTablePar(InsertionStart(doc).Par)) return false;
  const int32_t before = DocUndo(doc).UndoIndex;
  if (!RunOtherCommand(cmdSplitTable)) return false;
  return DocUndo(doc).UndoIndex != before;
}

// Types the text over the first selected range, keeping the language of
// the text around it; chained to a table split that ran first.
void TypeBreakText(TDoc& doc, std::u16string text, bool chainToSplit) {
  if (DocSelection(doc).Selection && DocSelection(doc).Selection->Count() > 1) {
    const TTextRange first = *DocSelection(doc).Selection->GetItem(0);
    DocSelection(doc).SetSelectionRange(first, 0);
  }
  {
    TPushedMode keepLanguage(DocCore(doc), mfKeepLanguage);
    DocState(doc).DoDataOperation(ocTypeText, &text);
  }
  if (chainToSplit) ChainFollowUpOperation(doc);
}

void InsertBreak(TDoc& doc, TCommandId id) {
  const bool split = SplitTableFirst(doc);
  std::u16string text;
  if (InsertionStart(doc).Offset != 0) text += u'\r';
  text += id == cmdPageBreak ? u'\f' : u'\x0F';
  if (id == cmdPageBreak) text += u'\r';
  TypeBreakText(doc, text, split);
}

// A section break of the kind (continuous, next, even or odd page) at the
// selection's start; in a table the table is split first.
void InsertSectionBreak(TDoc& doc, TCommandId id) {
  const bool split = SplitTableFirst(doc);
  if (DocSelection(doc).HasSelection()) {
    DocSelection(doc).CaretToSelectionStart();
    DocSelection(doc).ClearSelection(0);
  }
  TMemory escape;
  AppendSectionBreakEscape(escape, static_cast<uint8_t>(id - cmdFirstSectionBreak));
  // The escape's five bytes as units: the page break, a zero, the kind.
  std::u16string text{u'\f', u'\0', static_cast<char16_t>(escape.Data()[4])};
  uint32_t flags = ipSectionBreakEscapes;
  {
    TPushedMode keepLanguage(DocCore(doc), mfKeepLanguage);
    DocState(doc).DoRangeOperation(ocTypeText, &text, &flags);
  }
  if (split) ChainFollowUpOperation(doc);
}

void InsertCharacter(TDoc& doc, char16_t c) {
  TPasteData paste;
  paste.Source = psCharacter;
  paste.Mode = pmPaste;
  paste.Character = c;
  DocState(doc).DoDataOperation(ocPasteData, &paste);
}

void InsertPageField(TDoc& doc, uint8_t type) {
  std::u16string code;
  DocState(doc).DoRangeOperation(ocInsertFieldOfType, &type, &code);
}

// The files chosen in the open dialog go in at the selection, in the
// dialog's order, each read as the chosen file type (the last two types
// detect it); with several selected ranges only the first file goes in.
void InsertFiles(TDoc& doc) {
  std::unique_ptr<TOpenDialog> dialog = NewFileDialog(false, TFileDialogKind::fdkDocuments);
  dialog->Filter = DocumentOpenFilter();
  dialog->FilterIndex = DocFormatCount + 1;
  dialog->Options = ofHideReadOnly | ofAllowMultiSelect | ofFileMustExist | ofPathMustExist;
  if (!dialog->Execute()) return;
  std::vector<std::string> files = dialog->Files;
  if (files.empty()) files.push_back(Utf16ToUtf8(dialog->FileName));
  if (DocSelection(doc).Selection && DocSelection(doc).Selection->Count() > 1) files.resize(1);
  const int32_t format = dialog->FilterIndex - 1;
  for (const std::string& file : files) {
    const std::string path = MakeAbsolutePath(file);
    const int32_t before = DocUndo(doc).UndoIndex;
    DocText(doc).PasteFile(path, format);
    if (DocUndo(doc).UndoIndex != before) RecentFileLists().InsertDocs.AddRecent(path);
  }
  UpdateUiNow();
}

// The pictures chosen in the picture dialog go in at the selection, in
// the dialog's order; the dialog starts in the folder when one is given.
void InsertPictures(TDoc& doc, const std::u16string* folder) {
  std::unique_ptr<TOpenDialog> dialog = NewFileDialog(false, TFileDialogKind::fdkPictures);
  dialog->Filter = BuildPictureFilter(false, true);
  dialog->Options = ofHideReadOnly | ofAllowMultiSelect | ofFileMustExist | ofPathMustExist;
  if (folder && !folder->empty())
    dialog->InitialDir = *folder;
  else
    dialog->FilterIndex = kAllPicturesFilter;
  if (!dialog->Execute()) return;
  std::vector<std::string> files = dialog->Files;
  if (files.empty()) files.push_back(Utf16ToUtf8(dialog->FileName));
  for (const std::string& file : files) {
    const std::string path = MakeAbsolutePath(file);
    const int32_t before = DocUndo(doc).UndoIndex;
    DocText(doc).PasteFile(path, dfDetect);
    if (DocUndo(doc).UndoIndex != before) RecentFileLists().InsertPics.AddRecent(path);
  }
  UpdateUiNow();
}

// The clip library's picture folder, made when missing.
std::u16string ClipartFolder() {
  const std::string folder = GetClipLibrary().RootPath() + "Images";
  (void)CreateDirectoryPath(folder);
  return Utf8ToUtf16(folder);
}

// Insert Pictures, on a folder (wide text) or none.
class TInsertPicturesCommand : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdInsertPictures; }
  void Execute(TCommandId, const void* value) override {
    TDoc* doc = BeginDocumentCommand(true);
    if (doc) InsertPictures(*doc, static_cast<const std::u16string*>(value));
  }
};

TInsertPicturesCommand g_insertPictures;

class TInsertionCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdPageBreak || id == cmdColumnBreak || (id >= cmdFirstChar && id <= cmdLastChar) ||
           (id >= cmdFirstSectionBreak && id <= cmdLastSectionBreak) || id == cmdInsertPageNumber ||
           id == cmdInsertPageCount || id == cmdInsertFile || id == cmdInsertPicture || id == cmdClipartGallery;
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = BeginDocumentCommand(true);
    if (!doc) return;
    if (id == cmdInsertFile) {
      InsertFiles(*doc);
    } else if (id == cmdInsertPicture) {
      ExecuteParamCommand(cmdInsertPictures, nullptr);
    } else if (id == cmdClipartGallery) {
      const std::u16string folder = ClipartFolder();
      ExecuteParamCommand(cmdInsertPictures, &folder);
    } else if (id == cmdPageBreak || id == cmdColumnBreak) {
      InsertBreak(*doc, id);
    } else if (id >= cmdFirstSectionBreak && id <= cmdLastSectionBreak) {
      InsertSectionBreak(*doc, id);
    } else if (id == cmdInsertPageNumber || id == cmdInsertPageCount) {
      InsertPageField(*doc, id == cmdInsertPageNumber ? ftPage : ftNumPages);
    } else {
      InsertCharacter(*doc, kCommandChars[id - cmdFirstChar]);
    }
  }
};

TInsertionCommands g_insertion;

}  // namespace

void RegisterInsertionCommands() {
  AddCommandFamilyPart(TCommandFamily::Edit, &g_insertion);
  AddCommandFamilyPart(TCommandFamily::DropDown, &g_insertPictures);
}
void UnregisterInsertionCommands() {
  RemoveCommandFamilyPart(TCommandFamily::Edit, &g_insertion);
  RemoveCommandFamilyPart(TCommandFamily::DropDown, &g_insertPictures);
}
