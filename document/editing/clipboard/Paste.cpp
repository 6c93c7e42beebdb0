// TDoc::PasteData: outside content (the clipboard or a drop, a file, RTF
// the program built) read into a headless carrier and inserted as one
// change of the open operation, in the mode the content and the target
// call for.
#include "document/editing/clipboard/Paste.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/editing/clipboard/ClipboardIo.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/PasteInternal.h"
#include "document/editing/text/EditFlags.h"
#include "document/editing/text/TextEditing.h"
#include "document/editing/undo/StoryRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "foundation/files/UrlUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/TextIds.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"

namespace {

// The "Edit" flag of Smart Cut and Paste.
constexpr uint32_t efSmartCutPaste = 0x20;

// The bytes are copied rather than cast, so their alignment doesn't matter. An odd last byte is
// dropped (7 bytes give 3 units), and so are closing zeros, which would otherwise be typed as
// characters.
std::u16string Utf16Of(const std::string& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

// Leading white space is allowed. Data shorter than the five characters simply compares unequal.
bool LooksLikeRtf(std::string_view data) {
  const size_t start = data.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && data.substr(start, 5) == "{\\rtf";
}

// A lone paragraph mark counts as nothing, so ReadRich reports such content as a failed read and
// the caller can try another format.
bool CarrierEmpty(TDoc& carrier) {
  return DocCore(carrier).ParCount() == 0 || (DocCore(carrier).ParCount() == 1 && ParHoldsNothing(carrier, 0));
}

// Text of the carrier's main story as UTF-16 with CR LF breaks.
std::u16string CarrierText(TDoc& carrier) {
  // Clamped to 0 so that GetParLength gets no negative paragraph. Only the end of the range is set
  // below; its start keeps the initial value.
  const int32_t last = std::max(0, DocCore(carrier).GetStoryEnd(stMain));
  TTextRange range{};
  range.End.Pos = MakePos(last, DocCore(carrier).GetParLength(last));
  return Utf16Of(ClipDocumentIo().Write(carrier, range, cdText, -1, std::string()));
}

}  // namespace

// The paragraph must exist, as the result of GetPar is dereferenced unchecked. A single character
// other than the paragraph mark counts as content.
bool ParHoldsNothing(TDoc& doc, int32_t par) {
  const TPar& p = *DocCore(doc).GetPar(par);
  return p.CharCount == 0 || (p.CharCount == 1 && GetParEndChar(p) == chParMark);
}

TPasteState::TPasteState(TDoc& target, const TPasteData& data) : Target(target), Data(data) {}
void TCarrierDeleter::operator()(TDoc* doc) const { TDocDeleter{}(doc); }

TPasteState::~TPasteState() = default;

// Replaces any earlier carrier and marks the new one with the place the content is bound for:
// outside the main story, a header or footer, a note, a table. The marks must be set before
// reading, since ReadRich takes the HeaderFooter flag of its request from them.
void TPasteState::NewCarrier() {
  Carrier.reset(NewHeadlessDoc());
  TDoc& c = *Carrier;
  const int32_t par = DocSelection(Target).Caret.Pos.Par;
  // With the caret outside the paragraphs there is no story to ask about, and the place marks stay
  // as the new document has them.
  if (par >= 0 && par < DocCore(Target).ParCount()) {
    const int story = DocCore(Target).GetStoryOfPar(par);
    DocCore(c).SetMode(mfPasteOutsideMain, story != stMain);
    DocCore(c).SetMode(mfPasteIntoHeaderFooter, story == stHeadersFooters);
    DocCore(c).SetMode(mfPasteIntoNote, story == stFootnotes || story == stEndnotes);
    DocCore(c).SetMode(mfPasteIntoTable, DocTables(Target).IsTablePar(par));
  }
  DocCore(c).SetMode(mfFlattenTables, FlattenTables);
}

// Reads formatted content into a fresh carrier and leaves the target's text alone. False means the
// reader failed or delivered nothing, and the carrier is then not fit for insertion.
bool TPasteState::ReadRich(int32_t format, std::string_view data, bool fromFile, const std::string& fileName) {
  NewCarrier();
  TClipReadRequest request;
  request.Format = format;
  request.Data = data;
  request.FromFile = fromFile;
  request.FileName = fileName;
  // The format the content starts from is the one typing would take here,
  // worked out now: a caret that has not moved since the document was
  // opened has none yet.
  DocFormats(Target).GetTypingFormat(DocSelection(Target).Caret.Pos, false);
  request.BaseFormat = DocFormats(Target).TypingFormat;
  request.TextWidth = AreaWidth;
  request.TextHeight = AreaHeight;
  request.NoTables = FlattenTables;
  request.HeaderFooter = DocCore(*Carrier).Mode(mfPasteIntoHeaderFooter);
  request.ReservedBookmarkNames = DocFields(Target).GetBookmarkNames();
  // Cleared before each read, as ReadContent can run twice on one state and ChooseMode decides by
  // these values.
  Result = TClipReadResult{};
  if (!ClipDocumentIo().Read(*Carrier, request, Result)) return false;
  if (CarrierEmpty(*Carrier)) return false;
  // Tables are looked for only when the main story has more than one paragraph.
  const int32_t mainEnd = DocCore(*Carrier).GetStoryEnd(stMain);
  if (mainEnd > 0) {
    HasTables = false;
    for (int32_t p = 0; p <= mainEnd && !HasTables; ++p) HasTables = DocTables(*Carrier).IsTablePar(p);
    // One paragraph after the table is tolerated. With mainEnd 6, a table from paragraph 0 that
    // ends at 5 is a single table; one that ends at 4 is not.
    SingleTable = DocTables(*Carrier).IsTablePar(0) && DocTables(*Carrier).GetTableEndPar(0) >= mainEnd - 1;
  }
  return true;
}

// Unlike formatted text, a picture needs no carrier: its shape is created in the target at once,
// and InsertNormal later types a code with its handle. A failed read must therefore remove the
// shape again.
bool TPasteState::ReadPicture(std::string_view bytes) {
  if (bytes.empty()) return false;
  TPictureSource source;
  source.Bytes = bytes;
  TShape* shape = nullptr;
  try {
    shape = NewPictureShape(Target, source);
  } catch (const std::exception&) {
    return false;
  }
  if (!shape) return false;
  if (!shape->Picture || shape->Picture->Kind == gkNone) {
    DocObjects(Target).DeleteShape(shape);
    return false;
  }
  shape->Props.SetProp(spLockAspectRatio, 1);
  // Needs AreaWidth and AreaHeight, which PasteData fills before it reads.
  FitPicture(*shape, AreaWidth, AreaHeight);
  PictureShape = shape;
  IsPicture = true;
  return true;
}

// Leaves one of four results: a link address, plain text, a picture shape, or a carrier with
// formatted content. What an earlier attempt left is dropped first, because PasteData calls this
// again for the Unicode text. PlainText is not reset, since for the clipboard it is also an input
// set by the caller.
bool TPasteState::ReadContent() {
  PlainContent.clear();
  PictureShape = nullptr;
  IsPicture = false;
  Carrier.reset();
  if (Data.Source == psFile) {
    if (IsPictureFile(Data.FileName)) {
      // No flags are passed, so a picture that can't be loaded is reported to the user here.
      TShape* shape = DocObjects(Target).LoadPictureFile(Data.FileName, pfkDetect, 0);
      if (!shape) return false;
      FitPicture(*shape, AreaWidth, AreaHeight);
      PictureShape = shape;
      IsPicture = true;
      return true;
    }
    if (!ReadRich(Data.FileFormat, std::string_view(), true, Data.FileName)) return false;
    // A text file has passed through the carrier, but goes on as plain characters and so takes the
    // typing format of the target. The carrier stays set, and InsertNormal tests PlainText before
    // it would use it.
    if (Result.FormatUsed == cdText) {
      PlainText = true;
      PlainContent = CarrierText(*Carrier);
      return !PlainContent.empty();
    }
    return true;
  }
  if (Data.Source == psRtfBlock) {
    if (!Data.Memory) return false;
    return ReadRich(cdRtf, Data.Memory->AsStringView(), false, std::string());
  }
  // One character travels as plain text. InsertNormal sends it through InsertCharacter only when a
  // font is named.
  if (Data.Source == psCharacter) {
    if (Data.Character == 0) return false;
    PlainContent.assign(1, Data.Character);
    PlainText = true;
    return true;
  }
  // The clipboard or a drop: the format to read.
  TClipboardManager& m = *Manager;
  uint32_t format = Format;
  // A format the clipboard doesn't hold is treated like 0, the automatic choice. For plain text
  // the order is a text format, then HTML, then RTF; otherwise the manager's preferred format is
  // taken.
  if (format == 0 || !m.HasFormat(format)) {
    if (PlainText) {
      const int64_t text = m.GetTextFormat();
      format = text >= 0                       ? static_cast<uint32_t>(text)
               : m.HasFormat(HtmlClipFormat()) ? HtmlClipFormat()
               : m.HasFormat(RtfClipFormat())  ? RtfClipFormat()
                                               : 0;
    } else {
      format = m.GetPreferredFormat();
    }
  }
  // Recorded before the read, so that after a failure PasteData can tell that RTF or HTML was
  // tried and fall back to the Unicode text.
  FormatUsed = format;
  if (format == CF_UNICODETEXT || format == FileGroupClipFormat()) {
    if (format == FileGroupClipFormat()) {
      const std::string contents = m.GetData(FileContentsClipFormat());
      if (contents.empty()) return false;
      // The contents of the file group are read as a link file. Without an address in them the
      // paste fails, rather than inserting the raw contents.
      LinkAddress = LinkFileText(contents);
      return !LinkAddress.empty();
    }
    PlainContent = Utf16Of(m.GetData(CF_UNICODETEXT));
    PlainText = true;
    return !PlainContent.empty();
  }
  if (format == RtfClipFormat() || format == HtmlClipFormat()) {
    uint32_t used = format;
    // The manager may change used to the format it really delivered, so the tests below ask used
    // and no longer format.
    const std::string data = m.GetDataWithFallback(used);
    if (data.empty()) return false;
    if (used == CF_UNICODETEXT) {
      PlainContent = Utf16Of(data);
      PlainText = true;
      return !PlainContent.empty();
    }
    FormatUsed = used;
    // RTF is only what begins as RTF.
    if (used == RtfClipFormat() && !LooksLikeRtf(data)) return false;
    const bool read = ReadRich(used == HtmlClipFormat() ? cdHtml : cdRtf, data, false, std::string());
    // The bitmap stands in for unreadable RTF or HTML only when the caller named no format.
    // Data.Format is asked because it is the caller's own request, whereas PasteData may change
    // Format between attempts.
    if (!read && m.HasFormat(CF_BITMAP) && Data.Format == 0) return ReadPicture(m.GetData(CF_BITMAP));
    return read;
  }
  if (format == CF_BITMAP || format == CF_DIB || format == CF_ENHMETAFILE || format == CF_METAFILEPICT) {
    // Whichever picture format was chosen, the data is requested as CF_BITMAP.
    FormatUsed = CF_BITMAP;
    return ReadPicture(m.GetData(CF_BITMAP));
  }
  return false;
}

// ---- Insertion

uint32_t TPasteState::InsertionFlags() const {
  // Smart spaces need every condition at once: the user's option, a mode that inserts running
  // text, and a source not marked as partial words. Pictures, single characters, quiet pastes and
  // the pastes of find and replace never get them.
  uint32_t flags = 0;
  const bool modeAllows = Mode == pmPaste || Mode == pmPlainText;
  bool sourceAllows = false;
  if (Data.Source == psFile) sourceAllows = true;
  if (Data.Source == psClipboard) sourceAllows = !(NativeWord & nfNotWholeWords);
  if (Data.Source == psRtfBlock) sourceAllows = !(Data.Options & poNotWholeWords);
  if ((EditOptions.Flags & efSmartCutPaste) && !DocCore(Target).Mode(mfFindReplacePaste) &&
      Data.Source != psCharacter && !IsPicture && !DocText(Target).QuietPaste && modeAllows && sourceAllows)
    flags |= ifSmartSpaces;
  return flags;
}

// The order of the branches matters. A link leaves PlainText untouched, and a character with a
// font has PlainText set as well, so both must be caught before the plain text branch.
void TPasteState::InsertNormal() {
  const uint32_t flags = InsertionFlags();
  if (!LinkAddress.empty()) {
    InsertLink();
    return;
  }
  if (Data.Source == psCharacter && !Data.FontName.empty()) {
    InsertCharacter(flags);
    return;
  }
  if (PlainText) {
    // The mode is held just while the text is typed, and is on for clipboard text alone.
    TPushedMode language(DocCore(Target), mfClipboardLanguage, Data.Source == psClipboard);
    DocText(Target).TypeText(PlainContent, flags);
    return;
  }
  if (IsPicture) {
    std::unique_ptr<TMemory> fragment(NewMemory());
    // The fragment holds no picture data, only the handle of the shape ReadPicture or
    // LoadPictureFile already made in the target.
    AppendFormatCode(*fragment, icShape, static_cast<int32_t>(PictureShape->Handle()));
    DocText(Target).TypeFragment(*fragment, 0, flags);
    return;
  }
  ReadContentFormats();
  PlacePastedShapes();
  std::unique_ptr<TMemory> content(NewMemory());
  InsertDocument(Target, *Carrier, Result.ParCount, *content);
  // Nothing was converted, so the paste stops before PrepareFragmentInsertion touches the target.
  if (content->Length() == 0) return;
  // Where the content goes is settled before it is typed, as the typing
  // will find it (rows never go into a cell's text; a selection that
  // reaches into a table without taking it whole is not replaced): a table
  // at the content's start begins a paragraph there, and the after-paste
  // formatting covers the content from there.
  const TTextPos start = DocText(Target).PrepareFragmentInsertion(*content);
  // The formats at the insertion point, for the after-paste formatting.
  const TParFormat targetPar = DocCore(Target).GetPar(DocSelection(Target).Caret.Pos.Par)->Format;
  DocFormats(Target).GetTypingFormat(start, true);
  const TCharFormat targetChar = DocFormats(Target).TypingFormat;
  int32_t parCount = Result.ParCount;
  std::unique_ptr<TMemory> fragment(NewMemory());
  // A start at offset 0 needs no break. At offset 5 a paragraph mark with the target paragraph's
  // own format goes in front, and a count of 3 becomes 4, since TypeFragment must be told of the
  // added paragraph.
  if (DocTables(*Carrier).IsTablePar(0) && start.Offset != 0) {
    // A table never begins inside a paragraph.
    AppendFormatCode(*fragment, icSpecialChar, chParMark);
    AppendParBreakWithFormat(*fragment, DocCore(Target).GetPar(start.Par)->Format);
    ++parCount;
  }
  fragment->AppendMemory(*content);
  DocText(Target).TypeFragment(*fragment, parCount, flags);
  // Runs once the content is in the target, and before the formatting that covers it from start.
  DocLists(Target).MergePastedLists();
  AfterPasteFormatting(start, targetPar, targetChar);
}

// One character in the typing format and the named font; a symbol font's
// character goes into a SYMBOL field that names the character and the font.
void TPasteState::InsertCharacter(uint32_t flags) {
  DocFormats(Target).GetTypingFormat(InsertionStart(), true);
  TCharFormat format = DocFormats(Target).TypingFormat;
  const TRegFont* font = FindFontByName(Data.FontName, DEFAULT_CHARSET);
  // An unknown font name isn't an error: the character then keeps the font of the typing format,
  // and no field is made.
  if (font) format[cpFont] = font->Handle;
  std::unique_ptr<TMemory> fragment(NewMemory());
  TField* field = nullptr;
  if (font && font->Symbol) {
    field = NewFieldOfType(ftSymbol);
    field->Code = BuildSymbolField(Data.Character, Data.FontName);
    // The fragment carries only the field's handle, so the field is handed to the target's list
    // before the fragment is typed.
    DocFiles(Target).ReaderOwnedObjects.emplace_back(field);
    AppendFormatCode(*fragment, icFieldStart, static_cast<int32_t>(field->Handle()));
  }
  AppendCharFormatCodes(*fragment, format);
  // Some characters are stored as a special code instead of text; the others are appended as the
  // single unit they are.
  if (const char16_t kind = SpecialKindOfChar(Data.Character))
    AppendFormatCode(*fragment, icSpecialChar, kind);
  else
    fragment->AppendWideString(std::u16string_view(&Data.Character, 1));
  if (field) AppendFormatCode(*fragment, icFieldEnd, static_cast<int32_t>(field->Handle()));
  DocText(Target).TypeFragment(*fragment, 0, flags);
}

// Where typed content will begin: the earlier end of the first selected range, or the caret. A
// selection made backwards has its End first, so Start (4, 0) and End (2, 7) give (2, 7).
TTextPos TPasteState::InsertionStart() const {
  if (!(Data.Options & poAtCaret) && DocSelection(Target).HasSelection()) {
    TTextRange r = *DocSelection(Target).Selection->GetItem(0);
    if (r.End.Pos.Par < r.Start.Pos.Par || (r.End.Pos.Par == r.Start.Pos.Par && r.End.Pos.Offset < r.Start.Pos.Offset))
      return r.End.Pos;
    return r.Start.Pos;
  }
  return DocSelection(Target).Caret.Pos;
}

void TPasteState::InsertLink() {
  // Only addresses of the schemes links may have become a link; any other
  // stays plain text.
  const std::u16string address = Utf8ToUtf16(LinkAddress);
  if (!IsAllowedLinkAddress(LinkAddress)) {
    DocText(Target).TypeText(address, 0);
    return;
  }
  // The address is both the target in the field code and the visible text between the field's
  // start and end codes. Flags of 0 mean that no smart spaces are added around it.
  TField* field = NewFieldOfType(ftHyperlink);
  field->Code = BuildHyperlinkField(address, u"", u"");
  DocFiles(Target).ReaderOwnedObjects.emplace_back(field);
  std::unique_ptr<TMemory> fragment(NewMemory());
  AppendFormatCode(*fragment, icFieldStart, static_cast<int32_t>(field->Handle()));
  fragment->AppendWideString(address);
  AppendFormatCode(*fragment, icFieldEnd, static_cast<int32_t>(field->Handle()));
  DocText(Target).TypeFragment(*fragment, 0, 0);
}

// Turns the requested mode into the one Insert acts on. It must follow ReadContent, as it relies
// on Result, HasTables, SingleTable and PlainText. The tests run from the most special case to the
// most general, and the first that fits decides.
void TPasteState::ChooseMode() {
  Mode = Data.Mode;
  // Copied shapes go in by the normal paste, whatever mode was asked for and whatever is selected.
  if (Result.ShapeSelection) {
    Mode = pmPaste;
    return;
  }
  // Content copied from a column selection goes in line by line.
  if (Data.Source == psClipboard && (NativeWord & nfBlock) && !DocSections(Target).EditedHeaderFooter &&
      !DocText(Target).QuietPaste && !IsPicture && LinkAddress.empty() && (PlainText || Carrier)) {
    Mode = pmBlock;
    return;
  }
  // The ranges are copied into KeptRanges because PasteData may clear the selection before Insert
  // runs. A link doesn't count the selection here.
  const bool useSelection = !(Data.Options & poAtCaret) && DocSelection(Target).HasSelection() && LinkAddress.empty();
  if (useSelection)
    for (int32_t i = 0; i < DocSelection(Target).Selection->Count(); ++i)
      KeptRanges.push_back(*DocSelection(Target).Selection->GetItem(i));
  const int32_t caretPar = DocSelection(Target).Caret.Pos.Par;
  const bool inTable = caretPar >= 0 && caretPar < DocCore(Target).ParCount() && DocTables(Target).IsTablePar(caretPar);
  // Reached with formatted content, the caret in a table and no selection in use. Plain text and
  // pictures skip this and go into the cell as usual.
  if (Mode == pmPaste && !PlainText && !IsPicture && Carrier && inTable && !useSelection) {
    // Into a table at the caret: as the content's table selection says.
    if (!HasTables) {
      Mode = pmCellContents;
      return;
    }
    const bool rowEnd = DocTables(Target).IsRowEndPar(caretPar);
    // Copied columns become new columns only from the first row; elsewhere they go cell by cell.
    // Copied rows become new rows, except at a row end, where they are pasted as cells. Without a
    // known kind, content that is one whole table gives rows, and mixed content goes inside the
    // cell.
    switch (Result.TableSelectionKind) {
      case 0: Mode = pmCells; break;
      case 1: Mode = IsFirstRow(caretPar) ? pmNewColumns : pmCells; break;
      case 2:
      case 3: Mode = rowEnd ? pmCells : pmNewRows; break;
      default: Mode = SingleTable ? pmNewRows : pmCellContents; break;
    }
    return;
  }
  // A mode the caller chose explicitly stays as it is. Without a selection in use, the normal
  // insertion at the caret is right.
  if ((Mode != pmPaste && Mode != pmPlainText) || !useSelection) return;
  const TCompoundFragment& selection = *DocSelection(Target).Selection;
  if (DocSelection(Target).SelectionWithinOneTable()) {
    const bool rich = !PlainText && !IsPicture && Carrier;
    if (rich && SingleTable) {
      // Rows or a whole table onto selected rows (one range up to its row's
      // end) replace them as a normal paste; else cell onto cell.
      Mode = pmTableOntoCells;
      // With several ranges an empty range stands in; the Count() == 1 test below keeps it from
      // being taken for a row selection.
      const TTextRange r = selection.Count() == 1 ? *selection.GetItem(0) : TTextRange{};
      // The later end, as the selection may have been made backwards. Only when it lies at the
      // very end of a row-end paragraph can the selection be whole rows.
      const TTextPos end = ComparePos(r.End.Pos, r.Start.Pos) < 0 ? r.Start.Pos : r.End.Pos;
      const int kind = Result.TableSelectionKind;
      if ((kind == 2 || kind == 3) && selection.Count() == 1 && end.Par < DocCore(Target).ParCount() &&
          DocTables(Target).IsRowEndPar(end.Par) && end.Offset >= DocCore(Target).GetParLength(end.Par)) {
        // Rows must meet rows: the content's kind and the target's selection type both have to be
        // 2 or 3. RowPaste then makes Insert call PasteOverRows in place of InsertNormal.
        const int type = DocTables(Target).GetTableSelectionType();
        if (type == 2 || type == 3) {
          Mode = pmPaste;
          RowPaste = true;
        }
      }
      return;
    }
    // Text is spread over cells only if the selection spans more than one cell. Within a single
    // cell, and for pictures, it is handled as ranges.
    const TTextRange first = *selection.GetItem(0), last = *selection.Last();
    if ((PlainText || rich) && DocSelection(Target).IsCellSelection(selection) &&
        !DocTables(Target).InSameCell(first.Start.Pos.Par, last.End.Pos.Par))
      Mode = pmTextOntoCells;
    else
      Mode = pmSeveralRanges;
    return;
  }
  // Outside a single table, one range stays a normal paste that replaces it, while several need
  // the mode that treats them separately.
  if (selection.Count() > 1) Mode = pmSeveralRanges;
}

// The paragraph must lie in a table; its row is the first if row and table start at the same
// paragraph.
bool TPasteState::IsFirstRow(int32_t par) {
  return DocTables(Target).GetRowStartPar(par) == DocTables(Target).GetTableStartPar(par);
}

// Carries out the mode ChooseMode settled on. RowPaste matters only in the default branch, because
// ChooseMode sets it together with pmPaste.
void TPasteState::Insert() {
  switch (Mode) {
    case pmNewRows: PasteNewRows(); break;
    case pmNewColumns: PasteNewColumns(); break;
    case pmCells: PasteCells(); break;
    case pmCellContents: PasteCellContents(); break;
    case pmBlock: PasteBlock(); break;
    case pmSeveralRanges: PasteSeveralRanges(); break;
    case pmTableOntoCells: PasteTableOntoCells(); break;
    case pmTextOntoCells: PasteTextOntoCells(); break;
    default:
      if (RowPaste)
        PasteOverRows();
      else
        InsertNormal();
      break;
  }
  // The document now holds the pasted tables: the table commands look.
  if (HasTables && !FlattenTables) DocFiles(Target).HasTables = true;
}

// ---- TDoc

bool TPasteState::SelectionHoldsNoteEnd() {
  // True if some range starts in the body of a footnote or endnote and reaches the end of that
  // body's last paragraph. PasteData refuses such a selection, because replacing it would take the
  // end of the note along.
  if (!DocSelection(Target).HasSelection()) return false;
  const TCompoundFragment& selection = *DocSelection(Target).Selection;
  for (int32_t i = 0; i < selection.Count(); ++i) {
    TTextRange range = *selection.GetItem(i);
    // Puts a range selected upwards in document order, so that the story and the end are asked of
    // its lower paragraph.
    if (range.End.Pos.Par < range.Start.Pos.Par) std::swap(range.Start, range.End);
    const int story = DocCore(Target).GetStoryOfPar(range.End.Pos.Par);
    if (story != stFootnotes && story != stEndnotes) continue;
    TField* body = DocFields(Target).FindFieldOfKindAt(range.Start.Pos, fkNoteBody);
    if (body && range.End.Pos.Par >= DocFields(Target).GetFieldRangePtr(body)->End.Pos.Par &&
        range.End.Pos.Offset >= DocCore(Target).GetParLength(range.End.Pos.Par))
      return true;
  }
  return false;
}

void TDocText::InsertSymbol(uint32_t code, const std::u16string& fontName) {
  // One UTF-16 unit: the paste of a character carries no more.
  if (code == 0 || code > 0xFFFF) return;
  TPasteData data;
  data.Source = psCharacter;
  data.Mode = pmPaste;
  data.Character = static_cast<char16_t>(code);
  data.FontName = fontName;
  PasteData(data);
}

namespace {
// One outcome shared by all documents and replaced at the start of each PasteData, nested calls
// for files included. A caller must look at it before the next paste.
TPasteReadOutcome LastReadOutcome;
}  // namespace

const TPasteReadOutcome& LastPasteReadOutcome() { return LastReadOutcome; }

// Opens the source, reads it, chooses a mode, inserts, and then repairs what depends on the whole
// document: table widths, notes and list labels. Until the read has succeeded the selection is
// left alone, so a failed paste doesn't lose it.
void TDocText::PasteData(const TPasteData& data) {
  TDoc& doc = Doc();
  // Reset before anything can return, so an abandoned paste doesn't show the outcome of the one
  // before.
  LastReadOutcome = TPasteReadOutcome{};
  TPasteState state(doc, data);
  // Asked before the clipboard is opened, so the message box doesn't keep it locked. A paste at
  // the caret replaces no selection and needs no such check.
  if (!(data.Options & poAtCaret) && state.SelectionHoldsNoteEnd()) {
    ShowMessageBox(Txt(txtLinkHoldsNoteEnd), mkInformation, mbOK);
    return;
  }
  TClipboardManager* manager = nullptr;
  if (data.Source == psClipboard) {
    manager = &GetClipboardManager();
    if (!manager->Open(10000)) return;
  }
  // Closes the clipboard on every way out below, exceptions included. For other sources M is null
  // and nothing happens.
  struct TCloser {
    TClipboardManager* M;
    ~TCloser() {
      if (M) M->Close();
    }
  } closer{manager};
  state.Manager = manager;
  state.Format = data.Format;
  if (manager) {
    // Files: each is pasted as a file of its own.
    if (data.Format == CF_HDROP || (data.Format == 0 && manager->GetPasteKind() == pkFiles)) {
      if (QuietPaste) return;
      TDataObject files;
      files.SetData(CF_HDROP, manager->GetData(CF_HDROP));
      // The paths are copied out first. The calls below have the source psFile, so they neither
      // open the clipboard again nor come back to this branch.
      const std::vector<std::string> paths = files.Files();
      bool inserted = false;
      for (const std::string& path : paths) {
        TPasteData file;
        file.Source = psFile;
        file.Options = data.Options;
        file.FileName = path;
        file.FileFormat = 7;
        // A nested paste returns no result, so success is judged by its traces: another paragraph
        // count or a moved caret.
        const int32_t before = ParCount();
        const TTextPos caret = DocSelection(doc).Caret.Pos;
        PasteData(file);
        inserted |= ParCount() != before || !(DocSelection(doc).Caret.Pos == caret);
      }
      // If no file left a trace but the clipboard also holds a bitmap, this same paste goes on
      // with the bitmap.
      if (inserted || !manager->HasFormat(CF_BITMAP)) return;
      state.Format = CF_BITMAP;
    }
    if (!manager->CanPaste()) return;
    state.NativeWord = manager->GetNativeFlags();
    state.PlainText =
        data.Mode == pmPlainText || state.Format == CF_UNICODETEXT || (state.Format == 0 && manager->IsPlainText());
    // Plain text was asked for, but the clipboard has no text in any of the three formats. The
    // flag is dropped so that ReadContent can take the preferred format, such as a picture.
    if (data.Mode == pmPlainText && !(manager->HasFormat(CF_UNICODETEXT) || manager->HasFormat(RtfClipFormat()) ||
                                      manager->HasFormat(HtmlClipFormat())))
      state.PlainText = false;
  }
  // Must come before ReadContent, which scales pictures to this area and passes it to the reader.
  DocObjects(doc).GetInsertArea(state.AreaWidth, state.AreaHeight);
  TPushedMode pasting(*this, mfPasting);
  bool read = state.ReadContent();
  // The second try, for RTF or HTML that couldn't be read while Unicode text lies beside it. It is
  // made only if the caller left the format open.
  if (!read && manager && data.Format == 0 &&
      (state.FormatUsed == RtfClipFormat() || state.FormatUsed == HtmlClipFormat()) &&
      manager->HasFormat(CF_UNICODETEXT)) {
    state.PlainText = true;
    state.Format = CF_UNICODETEXT;
    read = state.ReadContent();
  }
  if (!read) return;
  LastReadOutcome.Read = true;
  // Plain text, links and pictures from the clipboard have no carrier and so are never incomplete.
  LastReadOutcome.Incomplete = state.Carrier && DocFiles(*state.Carrier).LoadIncomplete;
  state.ChooseMode();
  // The table and range modes work from KeptRanges or the caret, so the selection is cleared
  // first. Normal, plain and block pastes keep it, because there the content replaces it.
  if (!QuietPaste &&
      ((data.Options & poAtCaret) || (state.Mode != pmPaste && state.Mode != pmPlainText && state.Mode != pmBlock))) {
    DocSelection(doc).ClearSelection(0);
  }
  // Counted before the insertion; a different total afterwards is the sign that notes came in or
  // went away.
  const int32_t notes = StoryCounts[stFootnotes] + StoryCounts[stEndnotes];
  // The first paragraph the paste can touch, taken now because Insert moves the caret and uses up
  // the selection.
  const int32_t from = std::min(DocSelection(doc).Caret.Pos.Par,
                                DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->GetSpan().Start.Pos.Par
                                                                 : DocSelection(doc).Caret.Pos.Par);
  state.Insert();
  // The tables the pasted rows joined take the widths the layout gives
  // them, as part of the paste.
  if (state.HasTables && !state.FlattenTables) {
    // One paragraph more is covered on either side, for rows that joined a neighbouring table.
    // With from 4, 3 pasted paragraphs and the caret at 6, the loop runs from 3 to 8, or to the
    // document's last paragraph if that comes sooner.
    const int32_t last =
        std::min(ParCount() - 1, std::max(from + state.Result.ParCount, DocSelection(doc).Caret.Pos.Par) + 1);
    for (int32_t p = std::max(0, from - 1); p <= last; ++p)
      if (DocTables(doc).IsTablePar(p)) {
        DocTables(doc).FillTableWidths(p);
        // Jumps to the table's end so that its widths are filled once, not again for each
        // paragraph in it.
        p = DocTables(doc).GetTableEndPar(p);
      }
  }
  if (StoryCounts[stFootnotes] + StoryCounts[stEndnotes] != notes) {
    // Pasted notes: in the order of their references, numbered again.
    SetMode(mfFieldIndexDirty, true);
    // Reordering comes first, as the numbers follow the order of the notes. The renumbering is
    // recorded as an operation of its own.
    DocNotes(doc).ReorderNotes();
    (new TRenumberNotesOperation(doc))->ExecuteAndRecord();
  }
  // Done after every paste, because even plain text can replace list paragraphs and shift the
  // labels that follow.
  DocLists(doc).RenumberListLabels();
}

// Goes through DoDataOperation instead of calling PasteData directly. The data is a local passed
// by address, so it is valid only during this call.
void TDocText::PasteFile(const std::string& path, int32_t format) {
  TPasteData data;
  data.Source = psFile;
  data.FileName = path;
  data.FileFormat = format;
  DocState(Doc()).DoDataOperation(14, &data);
}

// The room for content at the caret: the page without its margins, narrowed to the cell if there
// is one. The first values remain when the document has no paragraphs or no section is found.
void TDocObjects::GetInsertArea(int32_t& width, int32_t& height) {
  TDoc& doc = Doc();
  width = 9360;
  height = 12960;
  // Keeps the paragraph within the document, so a caret outside it still yields a section. An
  // empty document gives 0, which the ParCount() tests below keep from being used.
  const int32_t par = std::clamp(DocSelection(doc).Caret.Pos.Par, 0, std::max(0, ParCount() - 1));
  if (TSection* section = ParCount() > 0 ? DocSections(doc).GetSectionOfPar(par) : nullptr) {
    const TPageParams& p = section->PageParams;
    // A page 10000 wide with margins of 1000 and 1500 leaves 7500. Margins wider than the page
    // give 1 rather than a negative width, which FitPicture would take as no limit at all.
    width = std::max(1, p.PageWidth - p.LeftMargin - p.RightMargin);
    height = std::max(1, p.PageHeight - p.TopMargin - p.BottomMargin);
  }
  // A row-end paragraph is not inside a cell, so it keeps the page width. The height is never
  // narrowed.
  if (ParCount() > 0 && DocTables(doc).IsTablePar(par) && !DocTables(doc).IsRowEndPar(par)) {
    int32_t left = 0, right = 0;
    DocTables(doc).GetCellXBounds(par, left, right);
    if (right > left) width = std::min(width, right - left);
  }
}
