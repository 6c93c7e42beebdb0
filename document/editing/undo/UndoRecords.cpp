#include "document/editing/undo/UndoRecords.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "document/editing/postedit/PostActions.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Tabs.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/TextCheckpoints.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "foundation/seams/MainWindowService.h"
#include "platform/base/Locale.h"

namespace {

// A paragraph's text or format changed: its lines leave the pages, so the
// pages are laid out again from the one that shows it (noted while it is
// still placed).
void NotePlacedParChanged(TPar& par) {
  if (par.Doc && par.IsPlaced()) NoteParsChanged(*par.Doc, par.GetIndex());
}

void ForgetLines(TPar& par) {
  NotePlacedParChanged(par);
  par.FreeLines();
}

void TouchPar(TPar& par) {
  NotePlacedParChanged(par);
  par.TextChanged();
  par.FreeLines();
}

// The byte at which character n of a paragraph begins (codes before it
// stepped over); the length when there are not that many.
int32_t CharStartByte(const TMemory& text, int32_t n) { return FindCharPlace(text, n).Byte; }

}  // namespace

// ---------------------------------------------------------------------------

void TDeactivate_OvertypeMulSelection_Operation::Undo() { DocCore(*Doc).SetMode(mfOvertypeMultiSelection, false); }

// ---------------------------------------------------------------------------
// Paragraph properties

TFormatParsOperation::TFormatParsOperation(TDoc& doc, TMemory* block) : TSubOperation(doc), Block(block) {}

TFormatParsOperation::~TFormatParsOperation() { delete Block; }

TFormatParsOperation* TFormatParsOperation::ForRange(TDoc& doc, int32_t first, int32_t last, const TParFormat& change) {
  TMemory* block = NewMemory();
  uint8_t props[ParPropCount];
  int count = 0;
  for (int n = 0; n < ParPropCount; ++n)
    if (!ParFormatIsUndefined(change, n)) props[count++] = static_cast<uint8_t>(n);
  if (count > 0)
    for (int32_t p = first; p <= last; ++p) {
      block->AppendDword(static_cast<uint32_t>(p));
      block->AppendByte(static_cast<uint8_t>(count));
      for (int i = 0; i < count; ++i)
        block->AppendByteDword(props[i], static_cast<uint32_t>(ParFormatGetProp(change, props[i])));
    }
  return new TFormatParsOperation(doc, block);
}

void TFormatParsOperation::Undo() {
  uint8_t* p = Block->Data();
  uint8_t* end = p + Block->Length();
  while (p + 5 <= end) {
    int32_t index;
    std::memcpy(&index, p, 4);
    const int count = p[4];
    p += 5;
    TPar& par = *DocCore(*Doc).GetPar(index);
    for (int i = 0; i < count && p + 5 <= end; ++i, p += 5) {
      const int n = p[0];
      int32_t value;
      std::memcpy(&value, p + 1, 4);
      const int32_t previous = ParFormatGetProp(par.Format, n);
      ParFormatSetProp(par.Format, n, value);
      std::memcpy(p + 1, &previous, 4);
      if (n == ppFirstIndent || n == ppLeftIndent || n == ppRightIndent || n == ppTabTable || n == ppList ||
          n == ppListLevel)
        DocCore(*Doc).SetMode(mfListLabelsStale, true);
      if (n == ppStyle || n == ppOutlineLevel || n == ppCollapsed) DocCore(*Doc).SetMode(mfCollapsedRangesDirty, true);
    }
    ForgetLines(par);
    par.Flags &= ~pfLaidOut;
  }
}

// ---------------------------------------------------------------------------
// Character format

namespace {

// The bytes of a paragraph's text that a character format change over the
// characters first to last - 1 may touch: from behind the character before
// the first (the start of the text for the first character) up to the
// first byte of the character behind the last (the end of the text when
// there is none), so the code groups on both edges belong to it whole.
std::pair<int32_t, int32_t> FormatChangeBytes(const TMemory& text, int32_t first, int32_t last) {
  int32_t from = 0;
  if (first > 0) {
    from = FindCharPlace(text, first - 1).Byte;
    if (from < text.Length()) from += ItemSizeAt(text.ConstData() + from);
  }
  return {from, std::max(from, FindCharPlace(text, last).Byte)};
}

}  // namespace

void TFormatFontOperation::Redo() {
  FChanges.clear();
  for (int32_t p = Start.Par; p <= End.Par; ++p) {
    TPar& par = *DocCore(*Doc).GetPar(p);
    const int32_t from = p == Start.Par ? Start.Offset : 0;
    const int32_t to = p == End.Par ? std::min(End.Offset, par.CharCount) : par.CharCount;
    if (to <= from || (par.CharCount == 1 && GetParEndChar(par) == chRowEnd)) continue;
    TParChange change{p, from, to, {}};
    TMemory& text = *par.Text;
    const uint8_t* data = text.ConstData();
    // Everything below happens between the edges of the part's bytes.
    const auto [first, last] = FormatChangeBytes(text, from, to);
    change.Before.assign(data + first, data + last);
    // The codes of changed properties that stand inside the part (from
    // behind the character before it up to its last character) go; the
    // running format is the one at the part's last character.
    const TCharPlace lastChar = FindCharPlace(text, to - 1);
    const TCharFormat running = lastChar.Format;
    std::vector<int32_t> cut;
    for (int32_t at = first; at < lastChar.Byte && at < text.Length(); at += ItemSizeAt(data + at)) {
      const uint8_t* item = data + at;
      if (IsCodeAt(item) && IsFormatCode(CodeAt(item)) && Change[CodeAt(item)] != UndefinedProp) cut.push_back(at);
    }
    for (auto at = cut.rbegin(); at != cut.rend(); ++at) text.DeleteBytes(*at, InlineCodeSize);
    // The new values stand right before the part's first character; the
    // restoring ones right behind its last, before the codes standing
    // there.
    TMemory* codes = NewMemory();
    if (to < par.CharCount) {
      for (int n = 0; n < CharPropCount; ++n)
        if (Change[n] != UndefinedProp) AppendFormatCode(*codes, static_cast<uint8_t>(n), running[n]);
      const int32_t lastStart = CharStartByte(text, to - 1);
      const int32_t restoreAt = lastStart + ItemSizeAt(text.ConstData() + lastStart);
      text.InsertBytes(codes->Data(), restoreAt, codes->Length());
    }
    codes->SetLength(0);
    for (int n = 0; n < CharPropCount; ++n)
      if (Change[n] != UndefinedProp) AppendFormatCode(*codes, static_cast<uint8_t>(n), Change[n]);
    text.InsertBytes(codes->Data(), CharStartByte(text, from), codes->Length());
    delete codes;
    // Only format codes moved: the paragraph's plain text, when cached,
    // stays as it is.
    SpliceParTextCache(par, 0, 0, nullptr);
    TouchPar(par);
    FChanges.push_back(std::move(change));
  }
  DocCore(*Doc).SetMode(mfListLabelsStale, true);
}

void TFormatFontOperation::Undo() {
  // Each paragraph gets the bytes of the part back as they were.  The
  // codes the execution put in may have been tidied since (normalising
  // drops codes that repeat a value), so the part is found again by its
  // characters, which no format change moves: tidying keeps the format of
  // every character, and it never moves a code past one, so the part's
  // old bytes give each character its old format again.
  for (auto change = FChanges.rbegin(); change != FChanges.rend(); ++change) {
    TPar& par = *DocCore(*Doc).GetPar(change->Par);
    TMemory& text = *par.Text;
    const auto [first, last] = FormatChangeBytes(text, change->First, change->Last);
    text.DeleteBytes(first, last - first);
    text.InsertBytes(change->Before.data(), first, static_cast<int32_t>(change->Before.size()));
    TouchPar(par);
  }
  FChanges.clear();
  DocCore(*Doc).SetMode(mfListLabelsStale, true);
}

// ---------------------------------------------------------------------------
// Tabs

TFormatTabsOperation::~TFormatTabsOperation() { delete Nested; }

void TFormatTabsOperation::Undo() {
  TDoc& doc = *Doc;
  GetTabManager().ForgetLastExpansion();
  if (DocFormats(doc).DefaultTabInterval != DefaultTab) {
    std::swap(DocFormats(doc).DefaultTabInterval, DefaultTab);
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) ForgetLines(*DocCore(doc).GetPar(p));
    DocCore(doc).SetMode(mfListLabelsStale, true);
  }
  if (Executions == 0) {
    if (TabTable == UndefinedProp) return;
    Nested = new TOperation(doc, 0);
    DocUndo(doc).PushOpenOperation(Nested);
    TParFormat change = UndefinedParFormat();
    ParFormatSetProp(change, ppTabTable, TabTable);
    TFormatParsOperation::ForRange(doc, First, Last, change)->ExecuteAndRecord();
    DocUndo(doc).EndOperation();
  } else if (Nested) {
    for (int i = Nested->Count() - 1; i >= 0; --i) Nested->Record(i)->Redo();
  }
  ++Executions;
}

// ---------------------------------------------------------------------------
// Text of the same length

void TFastReplaceTextOperation::Undo() {
  TPar& par = *DocCore(*Doc).GetPar(Par);
  TMemory& text = *par.Text;
  int32_t at = CharStartByte(text, Offset);
  for (char16_t& c : Text) {
    while (at < text.Length() && IsCodeAt(text.Data() + at)) at += InlineCodeSize;
    if (at + 2 > text.Length()) break;
    const char16_t old = CharAt(text.Data() + at);
    std::memcpy(text.Data() + at, &c, 2);
    c = old;
    at += 2;
  }
  TouchPar(par);
}

void TSwapParTextOperation::Undo() {
  TPar& par = *DocCore(*Doc).GetPar(Par);
  std::vector<uint8_t> now(par.Text->Data(), par.Text->Data() + par.Text->Length());
  par.Text->AssignBytes(Text.data(), static_cast<int32_t>(Text.size()));
  Text = std::move(now);
  std::swap(par.CharCount, CharCount);
  TouchPar(par);
  DocFields(*Doc).MarkFieldPositionsDirty(Par, Par);
}

void TFastReplaceTextOperation2::Undo() {
  TPar& par = *DocCore(*Doc).GetPar(Par);
  TMemory& text = *par.Text;
  const int32_t at = CharStartByte(text, Offset);
  if (at + InlineCodeSize > text.Length() || !IsCodeAt(text.Data() + at)) return;
  uint8_t* p = text.Data() + at;
  const uint8_t old = CodeAt(p) == icCellEnd ? static_cast<uint8_t>(chCellEnd) : static_cast<uint8_t>(CodeValueAt(p));
  if (Kind == chCellEnd)
    WriteInlineCode(p, icCellEnd, 0);
  else
    WriteInlineCode(p, icSpecialChar, Kind);
  Kind = old;
  TouchPar(par);
}

// ---------------------------------------------------------------------------
// Moving paragraphs

TMoveParsOperation* TMoveParsOperation::ToStory(TDoc& doc, int32_t first, int32_t count, int32_t target,
                                                uint8_t targetStory) {
  auto* record = new TMoveParsOperation(doc, first, count, target);
  record->StoryMove = true;
  record->SourceStory = static_cast<uint8_t>(DocCore(doc).GetStoryOfPar(first));
  record->TargetStory = targetStory;
  return record;
}

void TMoveParsOperation::Undo() {
  if (Target >= First && Target <= First + Count && !StoryMove) return;
  TDoc& doc = *Doc;
  // The pages show the paragraphs in their old order: they are laid out
  // again from the first place the move changes (found while its lines
  // still stand there).
  DocState(doc).MarkPageDirty(First);
  if (Target < DocCore(doc).ParCount()) DocState(doc).MarkPageDirty(Target);
  const int story = StoryMove ? TargetStory : DocCore(doc).GetStoryOfPar(First);
  TList block;
  DocCore(doc).DeletePars(First, Count, &block);
  const int32_t to = Target > First ? Target - Count : Target;
  DocCore(doc).InsertPars(to, story, reinterpret_cast<TPar* const*>(block.List()), block.Count());
  block.Clear();
  // The next execution moves the block back.
  Target = Target > First ? First : First + Count;
  First = to;
  if (StoryMove) std::swap(SourceStory, TargetStory);
  DocCore(doc).SetMode(mfListLabelsStale, true);
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  DocCore(doc).SetMode(mfCollapsedRangesDirty, true);
}

// ---------------------------------------------------------------------------
// Sorting paragraphs

void TSortParsOperation::Exchange(int32_t i, int32_t j) {
  TPar* a = DocCore(*Doc).GetPar(i);
  TPar* b = DocCore(*Doc).GetPar(j);
  // Cell ends stay where they were: the final codes change places too.
  const bool cells = GetParEndChar(*a) == chCellEnd || GetParEndChar(*b) == chCellEnd;
  if (cells && a->Text->Length() >= InlineCodeSize && b->Text->Length() >= InlineCodeSize &&
      CodeEndsAt(a->Text->Data() + a->Text->Length()) && CodeEndsAt(b->Text->Data() + b->Text->Length())) {
    uint8_t* endA = a->Text->Data() + a->Text->Length() - InlineCodeSize;
    uint8_t* endB = b->Text->Data() + b->Text->Length() - InlineCodeSize;
    uint8_t saved[InlineCodeSize];
    std::memcpy(saved, endA, InlineCodeSize);
    std::memcpy(endA, endB, InlineCodeSize);
    std::memcpy(endB, saved, InlineCodeSize);
    TouchPar(*a);
    TouchPar(*b);
  }
  DocCore(*Doc).Pars->Exchange(i, j);
  a->Index = j;
  b->Index = i;
}

void TSortParsOperation::Undo() {
  // The pages are laid out again from the first sorted paragraph's, which
  // is found before the paragraphs change places.
  DocState(*Doc).MarkPageDirty(First);
  if (Executions == 0) {
    std::vector<std::u16string> texts;
    for (int32_t p = First; p <= Last; ++p) {
      TParText text(*DocCore(*Doc).GetPar(p));
      texts.emplace_back(text.Text);
    }
    SortWithCallbacks(
        First, Last,
        [&](int i, int j) {
          const int c = CompareTextForLocale("", texts[static_cast<size_t>(i - First)],
                                             texts[static_cast<size_t>(j - First)], false);
          return Order == 1 ? -c : c;
        },
        [&](int i, int j) {
          Exchange(i, j);
          std::swap(texts[static_cast<size_t>(i - First)], texts[static_cast<size_t>(j - First)]);
          Exchanges.emplace_back(i, j);
        });
  } else {
    for (const auto& [i, j] : Exchanges) Exchange(i, j);
  }
  ++Executions;
  std::reverse(Exchanges.begin(), Exchanges.end());
  // Section breaks that changed places put their sections in text order.
  TDoc& doc = *Doc;
  if (First <= DocCore(doc).GetStoryEnd(stMain) && DocSections(doc).SectionCount() > 1) {
    std::vector<TSection*> order;
    TSection* last = DocSections(doc).GetSection(DocSections(doc).SectionCount() - 1);
    for (int32_t p = 0; p <= DocCore(doc).GetStoryEnd(stMain); ++p) {
      TSection* section = DocCore(doc).GetPar(p)->GetEndingSection();
      if (section && section != last && DocSections(doc).Sections->Contains(section)) order.push_back(section);
    }
    if (static_cast<int>(order.size()) == DocSections(doc).SectionCount() - 1)
      for (size_t i = 0; i < order.size(); ++i) DocSections(doc).Sections->SetItem(static_cast<int>(i), order[i]);
  }
  // The paragraphs stand at other places now: their lines are laid out
  // again there.
  for (int32_t p = First; p <= Last && p < DocCore(doc).ParCount(); ++p) TouchPar(*DocCore(doc).GetPar(p));
  DocCore(*Doc).SetMode(mfListLabelsStale, true);
  DocCore(*Doc).SetMode(mfSectionTableDirty, true);
  DocCore(*Doc).SetMode(mfFieldIndexDirty, true);
}

// ---------------------------------------------------------------------------
// Sections

void TChangeSectBreakOperation::Undo() {
  TSection* section = DocCore(*Doc).GetPar(Par)->GetEndingSection();
  if (!section) return;
  std::swap(section->Props.BreakKind, Kind);
  DocCore(*Doc).SetMode(mfSectionTableDirty, true);
  // A break that is or was continuous changes the section from its start.
  DocSections(*Doc).UpdateSectionTable();
  NoteSectionsChanged(*Doc, Kind == 0 || section->Props.BreakKind == 0 ? section->FirstPar : Par);
}

void TFormatSectOperation::Add(TSection* section, const TSectionProps& props) {
  Entries.push_back({section, props, 0, 0});
}

void TFormatSectOperation::AddPageNumbers(TSection* section, uint8_t format, int32_t start) {
  TEntry entry{section, {}, format, start};
  Entries.push_back(entry);
}

void TFormatSectOperation::Undo() {
  DocSections(*Doc).UpdateSectionTable();
  for (TEntry& e : Entries) {
    if (PageNumbers) {
      std::swap(e.Section->PageNumberFormat, e.PageNumberFormat);
      std::swap(e.Section->PageNumberStart, e.PageNumberStart);
    } else {
      std::swap(e.Section->Props, e.Props);
    }
  }
  DocCore(*Doc).SetMode(mfFitColumnWidths, true);
  if (!Entries.empty()) NoteSectionsChanged(*Doc, Entries.front().Section->FirstPar);
}

void TChangePageParamsOperation::Add(TSection* section, const TPageParams& params) {
  Sections.push_back(section);
  Params.push_back(params);
}

void TChangePageParamsOperation::Undo() {
  if (Sections.empty()) return;
  // Mirror margins and facing pages hold for the whole document.
  const uint8_t mirror = Params[0].MirrorMargins, facing = Params[0].OddEvenHeaders;
  for (size_t i = 0; i < Sections.size(); ++i) std::swap(Sections[i]->PageParams, Params[i]);
  DocView(*Doc).UpdateSectionPixelMetrics();
  for (int i = 0; i < DocSections(*Doc).SectionCount(); ++i) {
    DocSections(*Doc).GetSection(i)->PageParams.MirrorMargins = mirror;
    DocSections(*Doc).GetSection(i)->PageParams.OddEvenHeaders = facing;
  }
  DocCore(*Doc).SetMode(mfSectionTableDirty, true);
  DocCore(*Doc).SetMode(mfFitColumnWidths, true);
  // Every page is laid out again, whichever way the record runs.
  NoteSectionsChanged(*Doc, 0);
}

void TExchangeSectFormattingOperation::Undo() {
  std::swap(A->Props, B->Props);
  std::swap(A->PageParams, B->PageParams);
  std::swap(A->HeadersFooters, B->HeadersFooters);
  std::swap(A->PageNumberFormat, B->PageNumberFormat);
  std::swap(A->PageNumberStart, B->PageNumberStart);
  std::swap(A->Footnotes, B->Footnotes);
  std::swap(A->Endnotes, B->Endnotes);
  DocCore(*Doc).SetMode(mfSectionTableDirty, true);
}

void TAssignSectOperation::Redo() {
  for (int i = 0; i < HeaderFooterCount; ++i) Containers[i] = Target->HeadersFooters[i];
  PageNumberFormat = Target->PageNumberFormat;
  PageNumberStart = Target->PageNumberStart;
  Footnotes = Target->Footnotes;
  Endnotes = Target->Endnotes;
  Props = Target->Props;
  PageParams = Target->PageParams;
  for (int i = 0; i < HeaderFooterCount; ++i) Target->HeadersFooters[i] = Source->HeadersFooters[i];
  Target->PageNumberFormat = Source->PageNumberFormat;
  Target->PageNumberStart = Source->PageNumberStart;
  Target->Footnotes = Source->Footnotes;
  Target->Endnotes = Source->Endnotes;
  Target->Props = Source->Props;
  Target->PageParams = Source->PageParams;
  DocCore(*Doc).SetMode(mfSectionTableDirty, true);
  NoteAssignedSections();
}

void TAssignSectOperation::Undo() {
  for (int i = 0; i < HeaderFooterCount; ++i) Target->HeadersFooters[i] = Containers[i];
  Target->PageNumberFormat = PageNumberFormat;
  Target->PageNumberStart = PageNumberStart;
  Target->Footnotes = Footnotes;
  Target->Endnotes = Endnotes;
  Target->Props = Props;
  Target->PageParams = PageParams;
  DocCore(*Doc).SetMode(mfSectionTableDirty, true);
  NoteAssignedSections();
}

void TAssignSectOperation::NoteAssignedSections() {
  DocSections(*Doc).UpdateSectionTable();
  NoteSectionsChanged(*Doc, std::min(Target->FirstPar, Source->FirstPar));
}

void TFormatNotesOperation::Undo() {
  TDoc& doc = *Doc;
  DocSections(doc).UpdateSectionTable();
  size_t n = 0;
  bool changed = false;
  uint8_t position = 0;
  for (int i = 0; i < DocSections(doc).SectionCount() && n < Footnotes.size() && n < Endnotes.size(); ++i) {
    TSection& section = *DocSections(doc).GetSection(i);
    if (section.LastPar < First || section.FirstPar > Last) continue;
    TNoteSettings& footnotes = Footnotes[n];
    TNoteSettings& endnotes = Endnotes[n];
    ++n;
    if (std::memcmp(&section.Footnotes, &footnotes, sizeof footnotes) == 0 &&
        std::memcmp(&section.Endnotes, &endnotes, sizeof endnotes) == 0)
      continue;
    std::swap(section.Footnotes, footnotes);
    std::swap(section.Endnotes, endnotes);
    if (!changed) position = section.Endnotes.Position;
    changed = true;
  }
  if (changed)
    for (int i = 0; i < DocSections(doc).SectionCount(); ++i)
      DocSections(doc).GetSection(i)->Endnotes.Position = position;
  for (int k = 0; k < 2; ++k)
    if (!CharFormatsEqual(Formats[k], DocNotes(doc).NoteReferenceFormats[k]))
      std::swap(Formats[k], DocNotes(doc).NoteReferenceFormats[k]);
  Changed = changed;
  if (changed)
    NoteSectionsChanged(doc, 0);
  else
    GetMainWindowService().SetPendingWork(PendingWorkSectionsPane);
}

TChangeSectHeadersOperation::TChangeSectHeadersOperation(TDoc& doc, TSection* section,
                                                         TField* const (&containers)[HeaderFooterCount])
    : TSubOperation(doc), Section(section) {
  for (int i = 0; i < HeaderFooterCount; ++i) Containers[i] = containers[i];
}

void TChangeSectHeadersOperation::Undo() {
  for (int i = 0; i < HeaderFooterCount; ++i) std::swap(Section->HeadersFooters[i], Containers[i]);
  DocCore(*Doc).SetMode(mfSectionTableDirty, true);
  DocSections(*Doc).UpdateSectionTable();
  NoteSectionsChanged(*Doc, Section->FirstPar);
}

// ---------------------------------------------------------------------------
// Fields

namespace {

// The byte at which the codes standing at a position begin: behind the
// character before it.
int32_t PositionByte(const TMemory& text, int32_t offset) {
  if (offset <= 0) return 0;
  const int32_t at = CharStartByte(text, offset - 1);
  return at < text.Length() ? at + ItemSizeAt(text.Data() + at) : at;
}

bool IsPlainCodeAt(const TMemory& text, int32_t at) {
  return at + InlineCodeSize <= text.Length() && IsCodeAt(text.Data() + at) && !IsObjectCode(CodeAt(text.Data() + at));
}

}  // namespace

void TInsDelFieldOperation::RemoveMark(uint8_t code, const TTextPos& pos, int32_t& index, int32_t& marksBefore) {
  TPar& par = *DocCore(*Doc).GetPar(pos.Par);
  TMemory& text = *par.Text;
  int32_t at = PositionByte(text, pos.Offset);
  for (int32_t count = 0, marks = 0; IsPlainCodeAt(text, at); ++count, at += InlineCodeSize) {
    const uint8_t* p = text.Data() + at;
    if (CodeAt(p) == code && static_cast<uint32_t>(CodeValueAt(p)) == Field->Handle()) {
      // A mark behind every code there comes back behind every code: the
      // format codes around it need not come back in the same number, and
      // a mark that came there with the text behind would be passed.
      const bool last = count > 0 && !IsPlainCodeAt(text, at + InlineCodeSize);
      text.DeleteBytes(at, InlineCodeSize);
      index = last ? BehindEveryCode : count;
      marksBefore = marks;
      TouchPar(par);
      return;
    }
    if (IsFieldMark(CodeAt(p))) ++marks;
  }
}

void TInsDelFieldOperation::InsertMark(uint8_t code, const TTextPos& pos, int32_t index, int32_t marksBefore) {
  TPar& par = *DocCore(*Doc).GetPar(pos.Par);
  TMemory& text = *par.Text;
  const int32_t first = PositionByte(text, pos.Offset);
  int32_t at = first;
  // The field's other mark may stand among the codes there: a start mark
  // goes no further than in front of its end mark, an end mark at least
  // behind its start mark.
  const uint8_t other = code == icFieldStart ? icFieldEnd : icFieldStart;
  auto isOther = [&](int32_t q) {
    return CodeAt(text.Data() + q) == other && static_cast<uint32_t>(CodeValueAt(text.Data() + q)) == Field->Handle();
  };
  int32_t count = 0;
  for (; count < index && IsPlainCodeAt(text, at) && !(other == icFieldEnd && isOther(at)); ++count)
    at += InlineCodeSize;
  if (marksBefore >= 0) {
    // Among the codes between the marks it stood between, as near to its
    // index as they allow.
    int32_t low = first, marks = 0, q = first;
    for (; IsPlainCodeAt(text, q) && marks < marksBefore; q += InlineCodeSize)
      if (IsFieldMark(CodeAt(text.Data() + q))) {
        ++marks;
        low = q + InlineCodeSize;
      }
    int32_t high = low;
    while (IsPlainCodeAt(text, high) && !IsFieldMark(CodeAt(text.Data() + high))) high += InlineCodeSize;
    at = std::clamp(at, low, high);
  }
  if (other == icFieldStart)
    for (int32_t q = at; IsPlainCodeAt(text, q); q += InlineCodeSize)
      if (isOther(q)) at = q + InlineCodeSize;
  uint8_t mark[InlineCodeSize];
  WriteInlineCode(mark, code, static_cast<int32_t>(Field->Handle()));
  text.InsertBytes(mark, at, InlineCodeSize);
  TouchPar(par);
}

void TInsDelFieldOperation::Undo() {
  if (State == 1) {
    if (MarkFlags & 2) RemoveMark(icFieldEnd, EndPos, EndMarkIndex, FEndMarksBefore);
    if (MarkFlags & 1) RemoveMark(icFieldStart, StartPos, StartMarkIndex, FStartMarksBefore);
    State = 0;
  } else {
    if (MarkFlags & 1) InsertMark(icFieldStart, StartPos, StartMarkIndex, FStartMarksBefore);
    if (MarkFlags & 2) InsertMark(icFieldEnd, EndPos, EndMarkIndex, FEndMarksBefore);
    State = 1;
  }
  DocCore(*Doc).SetMode(mfFieldIndexDirty, true);
}

void TEditFieldOperation::Undo() {
  std::swap(Field->Code, Code);
  DocCore(*Doc).SetMode(mfFieldIndexDirty, true);
}

void TChangeFieldPropsOperation::Undo() {
  std::swap(Field->TypeId, Type);
  std::swap(Field->Code, Code);
  DocCore(*Doc).SetMode(mfFieldIndexDirty, true);
}
