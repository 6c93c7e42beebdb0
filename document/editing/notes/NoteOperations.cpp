// TDoc: inserting, converting, deleting and ordering footnotes and
// endnotes, their section settings and the separator flags.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/StoryRecords.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/TextCheckpoints.h"
#include "foundation/core/Memory.h"

namespace {

constexpr uint8_t kAutoNumbered = 1;
// Built-in styles of note text.
constexpr int32_t kFootnoteTextStyle = 29, kEndnoteTextStyle = 43;

int NoteStoryOf(const TField& body) { return body.NoteClass == 1 ? stEndnotes : stFootnotes; }

// The byte of a paragraph at which text inserted at a character offset
// goes: behind the character before it and the field marks there.
int32_t InsertionByteOf(const TMemory& text, int32_t offset) {
  const uint8_t* p = text.Data();
  int32_t at = 0;
  if (offset > 0) {
    at = FindCharPlace(text, offset - 1).Byte;
    if (at < text.Length()) at += ItemSizeAt(p + at);
  }
  while (at + InlineCodeSize <= text.Length() && IsCodeAt(p + at) && IsFieldMark(CodeAt(p + at))) at += InlineCodeSize;
  return at;
}

// A format with the defined properties of a change laid over it.
TCharFormat Overlay(const TCharFormat& base, const TCharFormat& change) {
  TCharFormat f = base;
  for (int n = 0; n < CharPropCount; ++n)
    if (change[n] != UndefinedProp) f[n] = change[n];
  return f;
}

// The note mark: the automatic number or the custom text.  A custom mark
// in a font of its own is a SYMBOL field of its first character and that
// font, written in the font, which is switched back behind it.
void AppendMark(TDoc& doc, TMemory& text, const TInsertNote_Options& options, const TCharFormat& around) {
  if (options.CustomMark.empty()) {
    AppendFormatCode(text, icSpecialChar, chNoteReference);
    return;
  }
  if (options.MarkFont.empty()) {
    text.AppendWideString(options.CustomMark);
    return;
  }
  TField* symbol = DocFields(doc).NewStoryField(fkField);
  symbol->TypeId = ftSymbol;
  symbol->Code = BuildSymbolField(options.CustomMark[0], options.MarkFont);
  const int32_t font = FindFontByName(options.MarkFont, DEFAULT_CHARSET)->Handle;
  AppendFormatCode(text, icFieldStart, static_cast<int32_t>(symbol->Handle()));
  AppendFormatCode(text, cpFont, font);
  text.AppendWideString(options.CustomMark);
  AppendFormatCode(text, icFieldEnd, static_cast<int32_t>(symbol->Handle()));
  AppendFormatCode(text, cpFont, around[cpFont]);
}

// One note body as a block of whole paragraphs of its story.
struct TNoteBlock {
  TField* Body;  // nil for paragraphs outside every body
  int32_t Count;
};

// The blocks of a note story in order.
std::vector<TNoteBlock> NoteBlocks(TDoc& doc, int story) {
  std::vector<TNoteBlock> blocks;
  const int32_t first = DocCore(doc).StoryStart(story), last = DocCore(doc).GetStoryEnd(story);
  TField* open = nullptr;
  for (int32_t p = first; p <= last; ++p) {
    const TPar& par = *DocCore(doc).GetPar(p);
    TField* starting = nullptr;
    bool ends = false;
    const uint8_t* at = par.Text->Data();
    const uint8_t* end = at + par.Text->Length();
    for (; at < end; at += ItemSizeAt(at)) {
      if (!IsCodeAt(at) || !IsFieldMark(CodeAt(at))) continue;
      TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(at)));
      if (!f || f->Kind != fkNoteBody) continue;
      if (CodeAt(at) == icFieldStart && !open && !starting) starting = f;
      if (CodeAt(at) == icFieldEnd && (f == open || f == starting)) ends = true;
    }
    if (!open && starting) {
      blocks.push_back({starting, 1});
      open = starting;
    } else if (open) {
      ++blocks.back().Count;
    } else {
      blocks.push_back({nullptr, 1});
    }
    if (ends) open = nullptr;
  }
  return blocks;
}

// The first paragraph of a body's block, -1 when it is in no note story.
int32_t BlockStart(TDoc& doc, TField* body, int32_t* count = nullptr) {
  const int story = NoteStoryOf(*body);
  int32_t p = DocCore(doc).StoryStart(story);
  for (const TNoteBlock& b : NoteBlocks(doc, story)) {
    if (b.Body == body) {
      if (count) *count = b.Count;
      return p;
    }
    p += b.Count;
  }
  return -1;
}

// Deletes a block of whole paragraphs of a story: moved to the story's end
// first, where whole paragraphs go without touching their neighbours.
void DeleteBlock(TDoc& doc, int story, int32_t first, int32_t count) {
  const int32_t end = DocCore(doc).StoryStart(story) + DocCore(doc).StoryCounts[story];
  if (first + count < end) (new TMoveParsOperation(doc, first, count, end))->ExecuteAndRecord();
  (new TInsDelOperation(doc, story, MakePos(end - count, 0), MakePos(end, 0)))->ExecuteAndRecord();
}

// The note text style of a story's notes; added to the document's styles
// from the built-in ones when the document has none.  -1 when there is
// none to add.
int32_t NoteTextStyle(TDoc& doc, int story) {
  const int32_t id = story == stEndnotes ? kEndnoteTextStyle : kFootnoteTextStyle;
  const int32_t style = DocFormats(doc).Styles->FindByBuiltInId(id);
  if (style >= 0) return style;
  const TStyleList& source = *GetStyleManager().DefaultList;
  const int32_t from = source.FindByBuiltInId(id);
  if (from < 0) return -1;
  TImportStylesInfo import;
  import.Flags = 1;
  import.Source = &source;
  import.Queue = {from};
  auto* styles = new TStyleList(&doc);
  styles->Assign(*DocFormats(doc).Styles);
  auto* info = new TFormatStyleListInfo(styles);
  (void)styles->ImportStyles(import, info, false);
  DocFormats(doc).ApplyStyleListChanges(nullptr, nullptr, info);
  return DocFormats(doc).Styles->FindByBuiltInId(id);
}

// The paragraph format of note text: the note style's when there is one.
TParFormat NoteParFormat(int32_t style) {
  TParFormat f = GetDefaultParFormat();
  if (style >= 0) ParFormatSetProp(f, ppStyle, style);
  return f;
}

// The character format of note text: the note style's with its bases.
TCharFormat NoteCharFormat(TDoc& doc, int32_t style) {
  TCharFormat f = GetDefaultCharFormat();
  if (DocFormats(doc).Styles->IsValidIndex(style))
    ApplyStyleChain(*DocFormats(doc).Styles->Style(style), &f, nullptr, 0);
  return f;
}

}  // namespace

void TDocNotes::SortNoteBodies() {
  if (Mode(mfNoNoteReorder)) return;
  // Without note bodies there is nothing to order, and the walk over the
  // main text for references (after every keystroke) is spared.
  if (StoryCounts[stFootnotes] <= 0 && StoryCounts[stEndnotes] <= 0) return;
  std::vector<TField*> references;
  ListNoteReferences(references);
  for (int story : {stFootnotes, stEndnotes}) {
    if (StoryCounts[story] <= 0) continue;
    std::vector<TNoteBlock> blocks = NoteBlocks(Doc(), story);
    // The wanted order: bodies by their references, then the rest.
    std::vector<TField*> wanted;
    for (TField* r : references)
      if (r->Link && NoteStoryOf(*r->Link) == story) wanted.push_back(r->Link);
    const int32_t storyStart = StoryStart(story);
    for (size_t t = 0; t < wanted.size() && t < blocks.size(); ++t) {
      if (blocks[t].Body == wanted[t]) continue;
      size_t from = t + 1;
      while (from < blocks.size() && blocks[from].Body != wanted[t]) ++from;
      if (from == blocks.size()) continue;
      int32_t target = storyStart, source = storyStart;
      for (size_t k = 0; k < t; ++k) target += blocks[k].Count;
      for (size_t k = 0; k < from; ++k) source += blocks[k].Count;
      (new TMoveParsOperation(Doc(), source, blocks[from].Count, target))->ExecuteAndRecord();
      const TNoteBlock moved = blocks[from];
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(from));
      blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(t), moved);
    }
  }
}

void TDocNotes::InsertNote(const TInsertNote_Options& options) {
  TTextPos at = DocSelection(Doc()).Caret.Pos;
  if (DocSelection(Doc()).HasSelection()) {
    const TTextRange& r = *DocSelection(Doc()).Selection->GetItem(0);
    if (DocSelection(Doc()).Selection->Count() != 1 || GetStoryOfPar(r.Start.Pos.Par) != stMain ||
        GetStoryOfPar(r.End.Pos.Par) != stMain)
      return;
    at = r.Start.Pos;
  }
  if (GetStoryOfPar(at.Par) != stMain) return;
  (new TRenumberNotesOperation(Doc()))->ExecuteAndRecord();
  if (DocSelection(Doc()).HasSelection()) {
    const TTextRange r = *DocSelection(Doc()).Selection->GetItem(0);
    (new TInsDelOperation(Doc(), stMain, r.Start.Pos, r.End.Pos))->ExecuteAndRecord();
    DocSelection(Doc()).Selection->Reset();
  }
  const int story = options.Story == 2 ? stEndnotes : stFootnotes;
  TField* reference = DocFields(Doc()).NewStoryField(fkNoteReference);
  TField* body = DocFields(Doc()).NewStoryField(fkNoteBody);
  TField* number = DocFields(Doc()).NewStoryField(fkNoteNumber);
  reference->Link = body;
  body->Link = reference;
  body->NoteClass = story == stEndnotes ? 1 : 0;
  if (options.CustomMark.empty()) reference->Flags |= kAutoNumbered;
  const TCharFormat& noteFormat = NoteReferenceFormats[story == stEndnotes ? 1 : 0];

  // The reference: its marks around the mark in the reference format, the
  // format of the point restored behind it.
  TPar& par = *GetPar(at.Par);
  const TCharFormat point = CharFormatAtByte(*par.Text, InsertionByteOf(*par.Text, at.Offset));
  const TCharFormat marked = Overlay(point, noteFormat);
  std::unique_ptr<TMemory> text(NewMemory());
  AppendFormatCode(*text, icFieldStart, static_cast<int32_t>(reference->Handle()));
  AppendCharFormatCodes(*text, marked, &point);
  AppendMark(Doc(), *text, options, marked);
  AppendFormatCode(*text, icFieldEnd, static_cast<int32_t>(reference->Handle()));
  AppendCharFormatCodes(*text, point, &marked);
  (new TInsDelOperation(Doc(), stMain, at, *text))->ExecuteAndRecord();

  // The body: the note number in the reference format, a space, one
  // paragraph in the note style, at the end of its story and then in the
  // order of the references.
  const int32_t style = NoteTextStyle(Doc(), story);
  const TCharFormat defaults = GetDefaultCharFormat();
  const TCharFormat base = NoteCharFormat(Doc(), style);
  const TCharFormat numbered = Overlay(base, noteFormat);
  text->SetLength(0);
  AppendFormatCode(*text, icFieldStart, static_cast<int32_t>(body->Handle()));
  AppendFormatCode(*text, icFieldStart, static_cast<int32_t>(number->Handle()));
  AppendCharFormatCodes(*text, numbered, &defaults);
  AppendMark(Doc(), *text, options, numbered);
  AppendFormatCode(*text, icFieldEnd, static_cast<int32_t>(number->Handle()));
  AppendCharFormatCodes(*text, base, &numbered);
  text->AppendWideString(u" ");
  AppendFormatCode(*text, icSpecialChar, chParMark);
  AppendFormatCode(*text, icFieldEnd, static_cast<int32_t>(body->Handle()));
  AppendParBreakWithFormat(*text, NoteParFormat(style));
  const int32_t end = StoryStart(story) + StoryCounts[story];
  (new TInsDelOperation(Doc(), story, MakePos(end, 0), *text))->ExecuteAndRecord();
  SortNoteBodies();
  (new TRenumberNotesOperation(Doc()))->ExecuteAndRecord();

  const int32_t bodyPar = BlockStart(Doc(), body);
  DocSelection(Doc()).Caret = TCaretPos{};
  DocSelection(Doc()).Caret.Pos =
      MakePos(bodyPar, std::max<int32_t>(1, static_cast<int32_t>(options.CustomMark.size())) + 1);
  DocSelection(Doc()).Caret.Line = LineNotLocated;
  DocSelection(Doc()).Selection->Reset();
  MakeEmptyRange(*DocSelection(Doc()).Selection->GetItem(0), DocSelection(Doc()).Caret.Pos.Par,
                 DocSelection(Doc()).Caret.Pos.Offset);
  DocState(Doc()).SaveSelectionToPostActions();
  SetMode(mfFieldIndexDirty, true);
}

void TDocNotes::DeleteNote(TField* reference) {
  TDoc& doc = Doc();
  if (!reference || reference->Kind != fkNoteReference || !reference->Link) return;
  TField* body = reference->Link;
  DocFields(doc).RebuildFieldIndex();
  TTextRange r;
  DocFields(doc).GetFieldRange(reference, r);
  const int32_t refPar = r.Start.Pos.Par;
  if (refPar < 0 || refPar != r.End.Pos.Par || GetStoryOfPar(refPar) != stMain) return;
  // The reference goes out with its marks and the format codes around it;
  // codes take their place when the text behind it had another format.
  const TMemory& text = *GetPar(refPar)->Text;
  const uint8_t* data = text.Data();
  const uint32_t handle = reference->Handle();
  int32_t from = -1, to = -1;
  for (int32_t at = 0; at < text.Length(); at += ItemSizeAt(data + at)) {
    if (!IsCodeAt(data + at) || static_cast<uint32_t>(CodeValueAt(data + at)) != handle) continue;
    if (CodeAt(data + at) == icFieldStart && from < 0) from = at;
    if (CodeAt(data + at) == icFieldEnd) to = at + InlineCodeSize;
  }
  if (from < 0 || to < from) return;
  while (to + InlineCodeSize <= text.Length() && IsCodeAt(data + to) && IsFormatCode(CodeAt(data + to)))
    to += InlineCodeSize;
  const TCharFormat before = CharFormatAtByte(text, from), behind = CharFormatAtByte(text, to);
  std::unique_ptr<TMemory> codes(NewMemory());
  AppendCharFormatCodes(*codes, behind, &before);
  (new TRenumberNotesOperation(doc))->ExecuteAndRecord();
  (new TReplaceBytesOperation(
       doc, refPar, from, to - from,
       std::string(reinterpret_cast<const char*>(codes->Data()), static_cast<size_t>(codes->Length()))))
      ->ExecuteAndRecord();
  int32_t count = 0;
  const int32_t first = BlockStart(doc, body, &count);
  if (first >= 0) DeleteBlock(doc, NoteStoryOf(*body), first, count);
  (new TRenumberNotesOperation(doc))->ExecuteAndRecord();
}

void TDocNotes::ConvertNotes(const std::vector<TField*>& bodies) {
  TDoc& doc = Doc();
  if (bodies.empty()) return;
  (new TRenumberNotesOperation(doc))->ExecuteAndRecord();
  for (size_t i = bodies.size(); i-- > 0;) {
    TField* body = bodies[i];
    const int from = NoteStoryOf(*body);
    const int to = from == stFootnotes ? stEndnotes : stFootnotes;
    int32_t count = 0;
    const int32_t first = BlockStart(doc, body, &count);
    if (first < 0) continue;
    // The paragraphs take the other kind's note style, then go to the end
    // of the other story: taken out of this one and put in there whole.
    std::unique_ptr<TMemory> text(NewMemory());
    const TParFormat style = NoteParFormat(NoteTextStyle(doc, to));
    for (int32_t p = first; p < first + count; ++p) {
      const TPar& par = *GetPar(p);
      text->AppendMemory(*par.Text);
      TParFormat f = par.Format;
      ParFormatSetProp(f, ppStyle, ParFormatGetProp(style, ppStyle));
      AppendParBreakWithFormat(*text, f);
    }
    DeleteBlock(doc, from, first, count);
    const int32_t end = StoryStart(to) + StoryCounts[to];
    (new TInsDelOperation(doc, to, MakePos(end, 0), *text))->ExecuteAndRecord();
  }
  (new TConvertNotesOperation(doc, bodies))->ExecuteAndRecord();
  SortNoteBodies();
  (new TRenumberNotesOperation(doc))->ExecuteAndRecord();
  if (bodies.front()->Link) {
    DocFields(doc).RebuildFieldIndex();
    DocSelection(doc).Caret = TCaretPos{};
    DocSelection(doc).Caret.Pos = bodies.front()->Link->Range.Start.Pos;
    DocSelection(doc).Caret.Line = LineNotLocated;
    DocSelection(doc).Selection->Reset();
    MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), DocSelection(doc).Caret.Pos.Par,
                   DocSelection(doc).Caret.Pos.Offset);
  }
  DocState(doc).SaveSelectionToPostActions();
}

void TDocNotes::FormatNotes(const TTextRange& range, const TNoteSettings& footnotes, const TNoteSettings& endnotes,
                            const TCharFormat& footnoteFormat, const TCharFormat& endnoteFormat) {
  TDoc& doc = Doc();
  DocSections(doc).UpdateSectionTable();
  // References and note numbers of a kind whose format changes take the
  // new one.
  const TCharFormat* formats[2] = {&footnoteFormat, &endnoteFormat};
  bool formatsChange = false;
  for (int k = 0; k < 2; ++k) {
    if (CharFormatsEqual(*formats[k], NoteReferenceFormats[k])) continue;
    formatsChange = true;
    DocFields(doc).RebuildFieldIndex();
    std::vector<TField*> references;
    ListNoteReferences(references);
    for (TField* r : references) {
      if (!r->Link || (r->Link->NoteClass == 1) != (k == 1)) continue;
      TTextRange fr;
      DocFields(doc).GetFieldRange(r, fr);
      (new TFormatFontOperation(doc, fr.Start.Pos, fr.End.Pos, *formats[k]))->ExecuteAndRecord();
    }
    const int story = k == 1 ? stEndnotes : stFootnotes;
    std::vector<TField*> numbers;
    for (int32_t p = StoryStart(story); p <= GetStoryEnd(story); ++p) {
      const TPar& par = *GetPar(p);
      for (const uint8_t* at = par.Text->Data(); at < par.Text->Data() + par.Text->Length(); at += ItemSizeAt(at))
        if (IsCodeAt(at) && CodeAt(at) == icFieldStart)
          if (TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(at))); f && f->Kind == fkNoteNumber)
            numbers.push_back(f);
    }
    for (TField* n : numbers) {
      TTextRange fr;
      DocFields(doc).GetFieldRange(n, fr);
      (new TFormatFontOperation(doc, fr.Start.Pos, fr.End.Pos, *formats[k]))->ExecuteAndRecord();
    }
  }
  const int32_t first = std::max(0, std::min(range.Start.Pos.Par, GetStoryEnd(stMain)));
  const int32_t last = std::max(first, std::min(range.End.Pos.Par, GetStoryEnd(stMain)));
  auto* record = new TFormatNotesOperation(doc, first, last);
  for (int i = 0; i < DocSections(doc).SectionCount(); ++i) {
    const TSection& section = *DocSections(doc).GetSection(i);
    if (section.LastPar < first || section.FirstPar > last) continue;
    record->Footnotes.push_back(footnotes);
    record->Endnotes.push_back(endnotes);
  }
  record->Formats[0] = footnoteFormat;
  record->Formats[1] = endnoteFormat;
  record->Undo();
  if (!record->Changed && !formatsChange) {
    delete record;
    return;
  }
  // Executed once already: recorded as it stands, so that undo swaps back;
  // undo renumbers once the settings are back.
  DocUndo(doc).AddSubOperation(new TRenumberNotesOperation(doc));
  DocUndo(doc).AddSubOperation(record);
  (new TRenumberNotesOperation(doc))->ExecuteAndRecord();
}

void TDocNotes::SetNoteSeparators(uint8_t flags) {
  if (flags == NoteSeparators) return;
  (new TNoteSeparatorOperation(Doc(), flags))->ExecuteAndRecord();
  DocState(Doc()).SaveSelectionToPostActions();
}
