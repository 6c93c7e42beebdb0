/*
 * Saves documents: finds the writer of a format in a table, prepares what it needs and runs it
 * against a file or a memory block. SaveDocument is the hub. It builds the writer context, sets
 * the note and table flags for the range, opens the output, collects fonts and colours, calls the
 * writer and commits, and only then updates the document's format, undo mark and modified state.
 * The RTF text helpers go through the same save, or through the load, with a block of memory in
 * place of a file. ConfirmSaveLoss is a separate question, put when plain text would drop
 * formatting.
 */
#include "document/files/pipeline/SavePipeline.h"

#include <algorithm>
#include <map>
#include <vector>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/rtf/RtfWriter.h"
#include "document/files/security/EncryptedDocuments.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/lists/AutoList.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/objects/Field.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "foundation/core/TextFormat.h"
#include "document/files/plaintext/PlainTextWriter.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/FileList.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

namespace {

// A count and not a flag, because one load or save may run inside another: at depth 2 the end of
// the inner scope leaves 1, and IsDocumentIoRunning stays true.
int DocumentIoDepth = 0;
// The optional message that asks before formatting is lost, and the edit
// option that keeps the undo history across saves.
constexpr uint8_t OptFormattingLost = 2;
constexpr uint32_t UndoAfterSave = 4;

// Plain text through the plain-text writer, in the options' encoding and
// line-break style.
int WritePlainTextDocument(TWriterContext& c) {
  // The whole text is built here first, so a failure returns before a byte reaches the output.
  std::string out;
  const bool toFile = c.Options.Destination == sdFile;
  if (WritePlainText(c.Doc, &c.Options.Range, static_cast<TTextEncoding>(c.Options.Encoding),
                     static_cast<TLineBreakStyle>(c.Options.LineBreakStyle), out, toFile) != 0)
    return srFailed;
  c.OutputWriteBytes(out.data(), out.size());
  return srWritten;
}

// A static inside the function is built on the first call, so a writer registered while the
// program starts finds the table ready, whatever the start-up order.
std::map<TDocFormat, TDocWriter>& Writers() {
  static std::map<TDocFormat, TDocWriter> writers{
      {dfRtf, &WriteRtf}, {dfEncrypted, &WriteEncryptedDocument}, {dfPlainText, &WritePlainTextDocument}};
  return writers;
}

// A side without a line adds nothing, so its stored colour takes no place in the colour table.
void CollectBorderColors(TWriterContext& context, const TBorderSide& side) {
  if (side.Style != BorderNone) context.CollectColor(side.Color);
}

void CollectParFormat(TWriterContext& context, const TParFormat& format) {
  const int32_t set = ParFormatGetProp(format, ppBorderSet);
  if (set > 0)
    if (const TBorderSet* borders = GetBorderSet(set))
      for (const TBorderSide& side : borders->Sides) CollectBorderColors(context, side);
  const int32_t shading = ParFormatGetProp(format, ppShading);
  if (shading != UndefinedProp) context.CollectColor(shading);
}

// Keeps the list sorted and free of duplicates, which the binary search relies on: with 3 and 7
// collected, 5 goes between them and a second 7 changes nothing. Font 0 and an undefined font are
// left out.
void CollectFont(TWriterContext& context, int32_t font) {
  if (font == UndefinedProp || font == 0) return;
  std::vector<int32_t>& fonts = context.Fonts;
  const auto at = std::lower_bound(fonts.begin(), fonts.end(), font);
  if (at == fonts.end() || *at != font) fonts.insert(at, font);
}

void CollectRow(TWriterContext& context, const TTableRow& row) {
  const TRowDefinition& def = row.Def;
  context.CollectColor(def.BgColor);
  context.CollectColor(def.PatternColor);
  for (int n = 0; n < def.CellCount(); ++n) {
    const TTableCell& cell = def.Cells[n];
    for (const TBorderSide& side : cell.Borders) CollectBorderColors(context, side);
    context.CollectColor(cell.BgColor);
    context.CollectColor(cell.PatternColor);
  }
}

bool HasTablePars(const TDoc& doc, int32_t first, int32_t last) {
  for (int32_t p = first; p <= last; ++p)
    if (ParFormatGetProp(DocCore(doc).GetPar(p)->Format, ppTableLevel) > 0) return true;
  return false;
}

// A range whose first paragraph is in a table and that ends before the end
// of that paragraph's cell lies inside one cell.
bool RangeInsideCell(const TDoc& doc, const TTextRange& range) {
  const int32_t first = range.Start.Pos.Par;
  if (first < 0 || first >= DocCore(doc).ParCount() ||
      ParFormatGetProp(DocCore(doc).GetPar(first)->Format, ppTableLevel) <= 0)
    return false;
  // Walks to the paragraph that closes the cell. If that is paragraph 6 with length 10, an end at
  // offset 9 of it is still inside the cell, and an end at offset 10 is not.
  int32_t cellEnd = first;
  while (cellEnd < DocCore(doc).ParCount() - 1) {
    const char16_t end = GetParEndChar(*DocCore(doc).GetPar(cellEnd));
    if (end == chCellEnd || end == chRowEnd) break;
    ++cellEnd;
  }
  const TTextPos& e = range.End.Pos;
  return e.Par < cellEnd || (e.Par == cellEnd && e.Offset < DocCore(doc).GetParLength(cellEnd));
}

// The note flags of a range that is not the whole main text: from the note
// references that lie in it.
void NotesInRange(TDoc& doc, const TTextRange& range, TWriterContext& context) {
  // Drops what SaveDocument set from the story counts, since a note elsewhere in the document must
  // not count for this range.
  context.HasFootnotes = context.HasEndnotes = false;
  const int32_t first = std::clamp(range.Start.Pos.Par, 0, DocCore(doc).ParCount() - 1);
  const int32_t last = std::clamp(range.End.Pos.Par, first, DocCore(doc).ParCount() - 1);
  for (int32_t index = first; index <= last; ++index) {
    const TPar& par = *DocCore(doc).GetPar(index);
    const uint8_t* p = par.Text->Data();
    const uint8_t* e = p + par.Text->Length();
    // The character offset in the paragraph: characters and object codes advance it, other codes
    // do not. After a letter, a format code and another letter it is 2, not 3.
    int32_t ci = 0;
    for (; p < e; p += ItemSizeAt(p)) {
      if (IsCodeAt(p) && CodeAt(p) == icFieldStart) {
        const TField* field = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
        const TTextPos at{index, ci};
        if (field && field->Kind == fkNoteReference && PosInRange(at, range)) {
          (field->NoteClass == 1 ? context.HasEndnotes : context.HasFootnotes) = true;
        }
      }
      if (!IsCodeAt(p) || IsObjectCode(CodeAt(p))) ++ci;
    }
  }
}

}  // namespace

bool IsDocumentIoRunning() { return DocumentIoDepth > 0; }
TDocumentIoScope::TDocumentIoScope() { ++DocumentIoDepth; }
TDocumentIoScope::~TDocumentIoScope() { --DocumentIoDepth; }

void RegisterDocWriter(TDocFormat format, TDocWriter writer) {
  if (writer)
    Writers()[format] = writer;
  else
    Writers().erase(format);
}

// Searches with find, because the index operator would add an empty entry for each format that is
// merely asked about.
TDocWriter FindDocWriter(TDocFormat format) {
  const auto at = Writers().find(format);
  return at == Writers().end() ? nullptr : at->second;
}

bool IsSaveFormatAvailable(TDocFormat format) { return FindDocWriter(format) != nullptr; }

std::string SaveFormatNotAvailableMessage(TDocFormat format) {
  const char* name = format == dfHtml ? "HTML" : DocFormatShortName(format);
  return Format(Txt(txtSaveFormatNotSupported), {std::string_view(name ? name : "")});
}

// The end offset is the length of the last paragraph, so the range takes in its final mark.
// SaveDocument compares with this value to tell the whole text from a part, so a change here also
// changes when NotesInRange runs.
TTextRange MainTextRange(const TDoc& doc) {
  TTextRange range{};
  const int32_t last = std::max(0, DocCore(doc).GetStoryEnd(stMain));
  range.End.Pos.Par = last;
  range.End.Pos.Offset = DocCore(doc).GetParLength(last);
  return range;
}

namespace {

// True when the text ends in a control word ("\\par", "\\fs24"), which a
// line break after it delimits.
bool EndsInControlWord(const std::string& text) {
  // Reads backwards over a number, a minus sign and letters. For \fs24 the digits leave i at 3 and
  // the letters leave it at 1, with the backslash just before; abc24 ends without one and is no
  // control word.
  size_t i = text.size();
  while (i > 0 && (text[i - 1] >= '0' && text[i - 1] <= '9')) --i;
  if (i > 0 && text[i - 1] == '-') --i;
  const size_t letters = i;
  while (i > 0 && ((text[i - 1] >= 'a' && text[i - 1] <= 'z') || (text[i - 1] >= 'A' && text[i - 1] <= 'Z'))) --i;
  if (i == letters || i == 0 || text[i - 1] != '\\') return false;
  // The backslash itself must not be an escaped one.
  size_t slashes = 0;
  for (size_t k = i; k > 0 && text[k - 1] == '\\'; --k) ++slashes;
  return slashes % 2 == 1;
}

}  // namespace

// On one line: a backslash and a line
// break (a paragraph end) become "\\par ", a line break that delimits a
// control word a space, any other line break (ignored by RTF) nothing.
std::string OneLineRtf(const std::string& rtf) {
  std::string out;
  out.reserve(rtf.size());
  for (size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    while (i + 1 < rtf.size() && (rtf[i + 1] == '\r' || rtf[i + 1] == '\n')) ++i;
    // An odd number of backslashes at the end of the output leaves the last one free to pair with
    // the line break. Two are a literal backslash and stay as they are.
    size_t slashes = 0;
    for (size_t k = out.size(); k > 0 && out[k - 1] == '\\'; --k) ++slashes;
    if (slashes % 2 == 1) {
      out.pop_back();
      out += "\\par ";
    } else if (EndsInControlWord(out)) {
      // Without the space, \fs24, a line break and the text 5 would run together as \fs245.
      out += ' ';
    }
  }
  return out;
}

std::string DocumentAsRtfText(TDoc& doc, bool oneLine) {
  TMemory memory;
  TDocSavingOptions options;
  // A save to memory ends before the steps that change the document's format, undo history and
  // modified state.
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Format = dfRtf;
  options.Flags = sfCopy;
  options.Range = MainTextRange(doc);
  int result = srFailed;
  try {
    result = DocFiles(doc).SaveDocument(options);
  } catch (...) {
    result = srFailed;
  }
  if (result != srWritten) return {};
  std::string text(reinterpret_cast<const char*>(memory.Data()), static_cast<size_t>(memory.Length()));
  return oneLine ? OneLineRtf(text) : text;
}

bool LoadDocumentFromRtfText(TDoc& doc, std::string_view rtf, size_t maxBytes, const std::string& name) {
  // The limit is tested before the size is narrowed to 32 bits below, so maxBytes has to stay
  // within that range.
  if (rtf.empty() || rtf.size() > maxBytes) return false;
  TDocOpeningOptions options;
  InitMemoryOpeningOptions(options, rtf.data(), static_cast<int32_t>(rtf.size()), name);
  // Set for this load only: the handler that catches everything lets both outcomes reach the line
  // that clears it.
  DocFiles(doc).LoadCancelled = true;
  bool read = false;
  try {
    read = DocFiles(doc).LoadDocument(options);
  } catch (...) {
    read = false;
  }
  DocFiles(doc).LoadCancelled = false;
  return read;
}

// Has to finish before the writer runs. Fonts are kept sorted, so one added late would shift the
// places of those after it, and colours are referred to by their place (ColorIndex). It starts
// from fresh lists and can be repeated on the same context.
void PrepareSaveTables(TWriterContext& context) {
  TDoc& doc = context.Doc;
  context.Fonts.clear();
  // Place 0 stays the automatic colour. CollectColor and ColorIndex both search from place 1 and
  // need this entry to be there.
  context.Colors.assign(1, AutoColor);
  CollectFont(context, GetDefaultCharFormat()[cpFont]);
  const TStyleList& styles = *DocFormats(doc).Styles;
  for (int n = 0; n < styles.Count(); ++n) {
    const TStyle& style = *styles.Style(n);
    CollectParFormat(context, style.ParFormat);
    CollectFont(context, style.CharFormat[cpFont]);
    for (const int p : {cpColor, cpHighlight, cpUnderlineColor}) context.CollectColor(style.CharFormat[p]);
  }
  // The label formats of the list levels.
  for (const auto& list : DocLists(doc).AutoLists)
    for (const TListLevel& level : list->Levels) {
      CollectFont(context, level.CharFormat[cpFont]);
      context.CollectColor(level.CharFormat[cpColor]);
    }
  const TTextRange& range = context.Options.Range;
  // An end before the start is raised to the start: a range from paragraph 8 to 5 scans paragraph
  // 8 alone.
  const int32_t first = std::clamp(range.Start.Pos.Par, 0, DocCore(doc).ParCount() - 1);
  const int32_t last = std::clamp(range.End.Pos.Par, first, DocCore(doc).ParCount() - 1);
  // The notes, headers and footers that main text carries go out with it.
  std::vector<int32_t> pars;
  for (int32_t index = first; index <= last; ++index) pars.push_back(index);
  // These are scanned in full even for a part of the main text, so the tables can hold more than
  // the range uses. A paragraph listed twice does no harm, as collecting skips what is already
  // there.
  if (DocCore(doc).GetStoryOfPar(first) == stMain)
    for (int32_t index = DocCore(doc).StoryStart(stFootnotes); index < DocCore(doc).ParCount(); ++index)
      pars.push_back(index);
  context.FontSlots.clear();
  const TDocFormat format = context.Options.Format;
  const bool slots = format == dfRtf || format == dfEncrypted;
  const int32_t defaultFont = GetDefaultCharFormat()[cpFont];
  for (const int32_t index : pars) {
    const TPar& par = *DocCore(doc).GetPar(index);
    CollectParFormat(context, par.Format);
    const uint8_t* p = par.Text->Data();
    const uint8_t* e = p + par.Text->Length();
    // Each paragraph starts in the default font; a font code of the paragraph before does not
    // carry over.
    int32_t font = defaultFont;
    for (; p < e; p += ItemSizeAt(p)) {
      if (!IsCodeAt(p)) {
        const char16_t c = CharAt(p);
        // Each font gets one bit for each charset slot its characters from 0x80 up need: slot 3
        // adds the value 8. Slot 0 sets no bit.
        if (slots && c >= 0x80)
          if (const int slot = CharsetSlotOf(c); slot > 0) context.FontSlots[font] |= static_cast<uint16_t>(1 << slot);
        continue;
      }
      const uint8_t code = CodeAt(p);
      const int32_t value = CodeValueAt(p);
      if (code == cpFont) {
        CollectFont(context, value);
        font = value == UndefinedProp ? defaultFont : value;
      }
      if (code == cpColor || code == cpHighlight || code == cpUnderlineColor) context.CollectColor(value);
      // A row's borders and colours hang on its row end code, so this is where the table
      // formatting is reached.
      if (code == icRowEnd)
        if (const TTableRow* row = TTableRow::FromHandle(static_cast<uint32_t>(value))) CollectRow(context, *row);
    }
  }
}

int TDocFiles::SaveDocument(const TDocSavingOptions& options) {
  TDoc& doc = Doc();
  TWriterContext context(doc, options);
  const TDocSavingOptions& o = context.Options;
  const bool toFile = o.Destination == sdFile;
  // The HTML flag wins over the Format field, both for finding the writer and for the checks
  // below.
  const TDocFormat format = (o.Flags & sfHtml) ? dfHtml : o.Format;
  const TDocWriter writer = FindDocWriter(format);
  // Leaves before anything is touched: neither the document nor an existing file changes.
  if (!writer) return srNotAvailable;
  const TDocumentIoScope io;

  if (!(o.Flags & sfShapesOnly)) {
    context.HasFootnotes = StoryCounts[stFootnotes] > 0;
    context.HasEndnotes = StoryCounts[stEndnotes] > 0;
    if (!RangesEqual(o.Range, MainTextRange(doc))) NotesInRange(doc, o.Range, context);
  }
  if (!GeneralOptions.UsrName.empty()) LastSavedBy = GeneralOptions.UsrName;
  const int32_t first = std::clamp(o.Range.Start.Pos.Par, 0, ParCount() - 1);
  const int32_t last = std::clamp(o.Range.End.Pos.Par, first, ParCount() - 1);
  // Tables are kept only for formats that can hold them and only when the range reaches beyond a
  // single cell; a selection within one cell goes out without its table.
  context.WithTables = !(o.Flags & sfShapesOnly) && (format == dfHtml || format < dfPlainText) &&
                       HasTablePars(doc, first, last) && !RangeInsideCell(doc, o.Range);
  // The new time is set ahead of the writer, so a writer that reads it finds the time of this
  // save. The old value is put back when the save fails.
  const double previousSaveTime = LastSaveTime;
  if (toFile && !(o.Flags & sfCopy)) LastSaveTime = Now();

  int result = srWritten;
  try {
    // Opening comes first, so a target that cannot be written stops the save before the document
    // is scanned.
    if (toFile) context.OpenFile();
    if (format < dfPlainText) PrepareSaveTables(context);
    result = writer(context);
    // Only complete output replaces the target. Otherwise the context ends uncommitted, and the
    // destructor of TSaveFile deletes the temporary file.
    if (result == srWritten && toFile) context.CommitFile();
  } catch (const Exception&) {
    result = srFailed;
  } catch (const std::bad_alloc&) {
    result = srFailed;
  }
  if (!toFile) return result;
  if (result != srWritten) {
    LastSaveTime = previousSaveTime;
    return result;
  }
  // A copy or an HTML export does not become the document's own file, so its format, history and
  // modified mark stay as they were.
  if (!(o.Flags & sfCopy) && format != dfHtml) {
    Format = format;
    // Unless undo reaches back past saves, a save starts a new history.
    if (!(EditOptions.Flags & UndoAfterSave)) DocUndo(doc).ClearUndoList();
    // Taken after the possible clearing above, so that the mark fits the history that is left.
    DocUndo(doc).SavedUndoIndex = DocUndo(doc).UndoIndex;
    DocState(doc).SetModified(false);
    // The saved file is the document now: its safe copy goes.
    RemoveSafeCopy();
    RecentFileLists().RecentDocs.AddRecent(o.FileName.empty() ? FilePath : o.FileName);
    // The document's own file keeps its editing time in the settings.
    if (o.FileName.empty() || o.FileName == FilePath) DocInfo(doc).StoreEditingTime();
  }
  GetMainWindowService().MarkUiDirty();
  return result;
}

bool IsOneEmptyParagraph(TDoc& doc, TField* field) {
  const TTextRange* range = DocFields(doc).GetFieldRangePtr(field);
  if (!range || range->Start.Pos.Par != range->End.Pos.Par) return false;
  const int32_t index = range->Start.Pos.Par;
  // A length of 1 is the paragraph mark alone.
  if (index < 0 || index >= DocCore(doc).ParCount() || DocCore(doc).GetParLength(index) != 1) return false;
  TPar& par = *DocCore(doc).GetPar(index);
  par.Normalize();
  const uint8_t* p = par.Text->Data();
  const uint8_t* e = p + par.Text->Length();
  for (; p < e; p += ItemSizeAt(p)) {
    if (!IsCodeAt(p) || CodeAt(p) != icFieldStart) continue;
    const TField* mark = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
    if (mark && mark->Kind == fkShapeAnchor) return false;
  }
  return true;
}

bool HasFormattingLostInPlainText(TDoc& doc, const TTextRange* range, TDocFormat format) {
  if (format != dfPlainText || DocCore(doc).ParCount() == 0) return false;
  int32_t first = 0, last = DocCore(doc).ParCount() - 1;
  if (range) {
    first = std::clamp(range->Start.Pos.Par, 0, last);
    last = std::clamp(range->End.Pos.Par, first, last);
  }
  // Loss is judged by variation: text in one and the same format throughout loses nothing here,
  // however far that format is from the default. The first paragraph and the first character are
  // the measure for the rest.
  const TParFormat firstFormat = DocCore(doc).GetPar(first)->Format;
  bool haveChar = false;
  TCharFormat firstChar{};
  for (int32_t index = first; index <= last; ++index) {
    const TPar& par = *DocCore(doc).GetPar(index);
    for (int prop = 0; prop < ParPropCount; ++prop)
      if (prop != ppWidowControl && ParFormatGetProp(par.Format, prop) != ParFormatGetProp(firstFormat, prop))
        return true;
    TCharFormat current = GetDefaultCharFormat();
    const uint8_t* p = par.Text->Data();
    const uint8_t* e = p + par.Text->Length();
    for (; p < e; p += ItemSizeAt(p)) {
      if (IsCodeAt(p)) {
        const uint8_t code = CodeAt(p);
        if (IsFormatCode(code)) {
          current[code] = CodeValueAt(p);
          continue;
        }
        if (IsFieldMark(code) || code == icSectionBreak || code == icCellEnd || code == icRowEnd || code == icShape)
          return true;
        // The low byte tells the kind of special character. The kinds listed go on to the format
        // comparison like letters, apart from the paragraph mark; another kind counts as a loss at
        // once.
        const int32_t kind = CodeValueAt(p) & 0xFF;
        if (kind != chParMark && kind != chPageBreak && kind != chTab && kind != chNonBreakingSpace &&
            kind != chNonBreakingHyphen && kind != chOptionalHyphen)
          return true;
        if (kind == chParMark) continue;  // the mark's own format is not text
      }
      // The first character may come from a later paragraph when the ones before it are empty.
      if (!haveChar) {
        firstChar = current;
        haveChar = true;
        continue;
      }
      for (int prop = 0; prop <= 21; ++prop)
        if (current[prop] != firstChar[prop]) return true;
    }
  }
  return false;
}

// True tells the caller not to go on: the format cannot be written, which is reported here, or the
// user answered No.
bool TDocFiles::ConfirmSaveLoss(const TTextRange* range, int32_t format) {
  if (!IsWritableDocFormat(format) || !IsSaveFormatAvailable(format)) {
    InfoMsgFmt(Txt(txtSaveFormatNotSupported), DocFormatInterfaceName(format));
    return true;
  }
  if (LossQuestionAsked || !HasFormattingLostInPlainText(Doc(), range, format)) return false;
  // A question about a range leaves the flag alone, so the next range asks again.
  if (!range) LossQuestionAsked = true;
  const std::string path = GetFilePath();
  // The part after the last slash: /docs/letter.rtf gives letter.rtf. Without a slash, npos plus 1
  // wraps to 0 and the whole name is kept.
  const std::string name = path.empty() ? MakeUntitledName() : path.substr(path.rfind('/') + 1);
  return ShowOptionalMessageFmt(Txt(txtOptFormattingLost), {std::string_view(name), DocFormatInterfaceName(format)},
                                mkConfirm, OptFormattingLost) == idNo;
}
