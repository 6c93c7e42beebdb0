/*
 * Reads pairs of text and index entry from the two-column tables of a chosen document and has them
 * marked in the active one. Each such table of the source's main story becomes two parallel lists,
 * which one ocMarkAllIndexEntries operation takes together. The number reported for a table is the
 * difference between the index entry fields counted before and after that operation.
 */
#include "ui/commands/editing/IndexAutoMark.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/words/WordsAndSentences.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/files/pipeline/TemplateDocuments.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "foundation/CommandIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/files/FileCommands.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

int CountIndexEntries(TDoc& doc) {
  int n = 0;
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) n += DocFields(doc).GetField(i)->IsIndexEntry() ? 1 : 0;
  return n;
}

std::u16string CellText(TDoc& source, int32_t rowStart, int32_t cell) {
  TTextRange range{};
  DocTables(source).GetNthCellRange(rowStart, cell, range);
  std::u16string text;
  DocText(source).GetMultiParText(range, rtPlainSpaces, text);
  return Utf8ToUtf16(std::string(TrimControlChars(Utf16ToUtf8(text))));
}

// The texts and codes of a table whose first row has two cells: every row
// of two cells, neither empty, whose text is not listed yet.
void ReadConcordanceTable(TDoc& source, int32_t start, int32_t end, std::vector<std::u16string>& texts,
                          std::vector<std::u16string>& codes) {
  // Moves by paragraph index from row to row: a row that starts at 10 and has its end paragraph at
  // 13 is followed by one at 14.
  for (int32_t row = start; row <= end;) {
    const int32_t rowEnd = DocTables(source).GetRowEndPar(row);
    // A row end before the row would send the loop backward, so reading stops there.
    if (rowEnd < row) break;
    // The cell index of the row's end paragraph equals the number of cells before it: cells 0 and
    // 1 give 2.
    if (DocTables(source).GetCellIndex(rowEnd) == 2) {
      const std::u16string text = CellText(source, row, 0), entry = CellText(source, row, 1);
      // When a text occurs twice in a table, the first row wins and later entries for it are
      // dropped.
      if (!text.empty() && !entry.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) {
        texts.push_back(text);
        // Pushed together with the text, so that the same index in both lists belongs to one row.
        // The entry Cat becomes the field code XE "Cat"; the escaping is needed because the entry
        // stands within quotes.
        codes.push_back(u"XE \"" + EscapeFieldArg(entry) + u"\"");
      }
    }
    row = rowEnd + 1;
  }
}

void AutoMarkIndexEntries(TDoc& doc) {
  std::unique_ptr<TOpenDialog> dialog = NewFileDialog(false, TFileDialogKind::fdkDocuments);
  dialog->Filter = DocumentOpenFilter();
  dialog->FilterIndex = DocFormatCount + 1;
  dialog->Options = ofHideReadOnly | ofFileMustExist | ofPathMustExist;
  if (!dialog->Execute()) return;
  const std::string path = MakeAbsolutePath(Utf16ToUtf8(dialog->FileName));
  // An open document is read as it stands; another file is read for the
  // occasion.
  TDocPtr loaded;
  TDoc* source = GetDocDispatcher().FindOpenDocument(path, true);
  if (!source) {
    loaded = ReadTemplateDocument(path);
    if (!loaded) {
      ErrorMsg(Format(Txt(txtCannotOpenFile), {path}));
      return;
    }
    // The raw pointer does not own the document; loaded does, and it is declared outside this
    // block to keep the document alive while its tables are read.
    source = loaded.get();
  }
  bool found = false;
  const int32_t end = DocCore(*source).GetStoryEnd(stMain);
  for (int32_t par = DocCore(*source).GetStoryStart(stMain); par < end;) {
    if (!DocTables(*source).IsTablePar(par)) {
      ++par;
      continue;
    }
    const int32_t tableEnd = DocTables(*source).GetTableEndPar(par);
    // The first row alone decides whether the table counts; later rows with another number of
    // cells are skipped one by one.
    if (DocTables(*source).GetCellIndex(DocTables(*source).GetRowEndPar(par)) == 2) {
      found = true;
      // New lists for each table, so a repeated text is noticed only within the same table.
      std::vector<std::u16string> texts, codes;
      ReadConcordanceTable(*source, par, tableEnd, texts, codes);
      const int before = CountIndexEntries(doc);
      // A table without usable rows skips the operation but still gets its message, with 0 new
      // entries.
      if (!texts.empty()) DocState(doc).DoOperation(ocMarkAllIndexEntries, &texts, &codes, nullptr, nullptr, nullptr);
      InfoMsg(Format(Txt(txtNewEntriesAdded), {CountIndexEntries(doc) - before}));
    }
    // Goes on after the table; the maximum makes sure that the loop advances even if the table's
    // end came back before par.
    par = std::max(tableEnd, par) + 1;
  }
  if (!found) InfoMsg(Format(Txt(txtNoTwoColumnTable), {path}));
  UpdateUiNow();
}

class TIndexAutoMark : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdIndexAutoMark; }
  void Execute(TCommandId, const void*) override {
    if (TDoc* doc = BeginDocumentCommand(true)) AutoMarkIndexEntries(*doc);
  }
};

TIndexAutoMark g_autoMark;

}  // namespace

void RegisterIndexAutoMark() { AddCommandFamilyPart(TCommandFamily::Edit, &g_autoMark); }
void UnregisterIndexAutoMark() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_autoMark); }
