// TDoc: page, column and note settings given to a scope as one operation,
// page-number settings (code 47), envelopes (code 48) and the count of the
// envelope pages that end a document.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/formatting/FormatHelpers.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/Operation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/ListView.h"
#include "platform/base/Types.h"
#include "foundation/core/Memory.h"

namespace {

// Types a section break at a position: the text before it ends with the
// break of a new section that takes the format of the section it splits;
// the section at the position goes on behind the break.
void InsertSectionBreak(TDoc& doc, const TTextPos& pos, uint8_t kind) {
  // Looked up before the insertion: afterwards the paragraph number would belong to the part that
  // ends with the new break.
  TSection* split = DocSections(doc).GetSectionOfPar(pos.Par);
  auto* section = new TSection(&doc);
  if (split) section->AssignFormat(*split);
  // The containers stay with the section that keeps them.
  std::fill(std::begin(section->HeadersFooters), std::end(section->HeadersFooters), nullptr);
  // Set after AssignFormat, which would otherwise leave the break kind of the split section in
  // place.
  section->Props.BreakKind = kind;
  // The inserted text is the section break code with the new section's handle, then a paragraph
  // break that repeats the split paragraph's format, so the text in front of the break keeps its
  // look.
  std::unique_ptr<TMemory> text(NewMemory());
  AppendFormatCode(*text, icSectionBreak, static_cast<int32_t>(section->Handle()));
  AppendParBreakWithFormat(*text, DocCore(doc).GetPar(pos.Par)->Format);
  (new TInsDelOperation(doc, stMain, pos, *text))->ExecuteAndRecord();
  // The table is only marked as out of date here. Callers that go on to use section bounds or
  // indexes call UpdateSectionTable first.
  DocCore(doc).SetMode(mfSectionTableDirty, true);
  DocState(doc).MarkPageDirty(pos.Par);
}

// Paragraph 0 is tested first, so GetPar is not asked for paragraph -1. Any other paragraph begins
// a section when the one before it carries a section's end.
bool AtSectionStart(TDoc& doc, const TTextPos& pos) {
  return pos.Offset == 0 && (pos.Par == 0 || DocCore(doc).GetPar(pos.Par - 1)->GetEndingSection());
}

// The position lies behind the last character of a section (or at the
// end of the main text).
bool AtSectionEnd(TDoc& doc, const TTextPos& pos) {
  // A position past the last main-text paragraph counts as an end, so no break is inserted there.
  if (pos.Par > DocCore(doc).GetStoryEnd(stMain)) return true;
  // The start of one section is also the end of the one before. With a break at the end of
  // paragraph 4, position (5, 0) needs no further break.
  if (pos.Offset == 0) return AtSectionStart(doc, pos);
  return pos.Offset >= DocCore(doc).GetParLength(pos.Par) &&
         (DocCore(doc).GetPar(pos.Par)->GetEndingSection() || pos.Par == DocCore(doc).GetStoryEnd(stMain));
}

// Some defined page measure of the request differs from the section's.
bool PageShapeDiffers(const TPageParams& request, const TPageParams& p) {
  // An undefined measure in the request means "leave as it is" and so does not count as a
  // difference.
  auto differs = [](int32_t r, int32_t v) { return r != UndefinedProp && r != v; };
  return differs(request.PageWidth, p.PageWidth) || differs(request.PageHeight, p.PageHeight) ||
         (request.Orientation != UndefinedByteProp && request.Orientation != p.Orientation) ||
         differs(request.LeftMargin, p.LeftMargin) || differs(request.RightMargin, p.RightMargin) ||
         differs(request.TopMargin, p.TopMargin) || differs(request.BottomMargin, p.BottomMargin) ||
         differs(request.HeaderDistance, p.HeaderDistance) || differs(request.FooterDistance, p.FooterDistance) ||
         (request.TitlePage != UndefinedByteProp && request.TitlePage != p.TitlePage);
}

}  // namespace

// ---------------------------------------------------------------------------
// Page, column and note settings of a scope

bool TDocFormats::ApplySectionFormat(uint8_t scope, const TTextRange* range, const void* settings, uint8_t kind) {
  TDoc& doc = Doc();
  // Refused before the emergency scope and the operation are opened, so there is nothing to
  // unwind. The kind also indexes the names table below, which has three entries.
  if (!settings || kind > 2) return false;
  static constexpr uint8_t names[3] = {1, 41, 59};
  DocState(doc).EnterEmergencyScope();
  // The steps below record themselves in this operation. Its count later tells whether anything
  // changed at all.
  TOperation* operation = DocUndo(doc).BeginOperation(names[kind]);
  try {
    // Work goes on with a copy of the selection, since normalizing changes the fragment. The guard
    // releases it on every way out of the block.
    TFragmentGuard copy(CloneFragment(*DocSelection(doc).Selection));
    if (scope == scSelectedText) DocSelection(doc).NormalizeFragment(*copy);
    std::vector<TTextRange> targets;
    TTextRange main;
    DocText(doc).GetMainTextRange(main);
    // A given range stands in for the whole selection, so the loop runs once.
    const int32_t count = range ? 1 : copy->Count();
    // From the last range to the first: a break inserted for a later range moves only the text
    // behind it, so the paragraph numbers of the ranges still to come hold.
    for (int32_t k = count - 1; k >= 0; --k) {
      TTextRange t = range ? *range : *copy->GetItem(k);
      if (range || scope == scSelectedSections) {
        // The range as it is.
      } else if (scope == scThisPointForward) {
        // From the paragraph at the caret (the next one when the caret is
        // inside a paragraph), which begins a section of its own.
        TTextPos at = DocSelection(doc).Caret.Pos;
        // With the caret at paragraph 4, offset 7, the new section begins at (5, 0), and paragraph
        // 4 stays whole in the section before.
        if (at.Offset > 0) at = MakePos(at.Par + 1, 0);
        // The paragraph can lie past the story's end when the caret was inside the last one. No
        // break is inserted then, and the minimum below brings the number back to the last
        // paragraph.
        if (at.Par <= GetStoryEnd(stMain) && !AtSectionStart(doc, at)) {
          InsertSectionBreak(doc, at, sbContinuous);
          at = MakePos(at.Par + 1, 0);
        }
        // Read again because an inserted break has moved the end of the main text.
        DocText(doc).GetMainTextRange(main);
        MakeRangeFromPositions(t, MakePos(std::min(at.Par, main.End.Pos.Par), 0), main.End.Pos);
      } else if (scope == scSelectedText) {
        // Ranges in notes, headers and other stories yield no target, as section breaks are put
        // into the main text only.
        if (GetStoryOfPar(t.Start.Pos.Par) != stMain) continue;
        // A range that takes in its last paragraph's mark ends at the next
        // paragraph's start.
        if (t.End.Pos.Offset >= GetParLength(t.End.Pos.Par) && t.End.Pos.Par < GetStoryEnd(stMain))
          t.End.Pos = MakePos(t.End.Pos.Par + 1, 0);
        // The break behind the range first, so that the start stays where
        // it is; the text from a break on moves to the next paragraph.
        if (!AtSectionEnd(doc, t.End.Pos)) InsertSectionBreak(doc, t.End.Pos, sbContinuous);
        // The break at the start pushes the range one paragraph on. A range from (3, 4) to (3, 10)
        // becomes (4, 0) to (4, 6): the end loses the 4 characters left in front of the break. An
        // end in a later paragraph keeps its offset and only its paragraph number grows.
        if (!AtSectionStart(doc, t.Start.Pos)) {
          InsertSectionBreak(doc, t.Start.Pos, sbContinuous);
          if (t.End.Pos.Par == t.Start.Pos.Par) t.End.Pos.Offset -= t.Start.Pos.Offset;
          ++t.End.Pos.Par;
          t.Start.Pos = MakePos(t.Start.Pos.Par + 1, 0);
        }
      } else if (scope == scThisSection) {
        // FirstPar is read from the section just below, so the table must be current.
        DocSections(doc).UpdateSectionTable();
        TSection* section = DocSections(doc).GetSectionOfPar(DocSelection(doc).Caret.Pos.Par);
        // An empty range at the section's first paragraph is enough to name the section. Without a
        // section the range falls back to paragraph 0.
        MakeEmptyRange(t, section ? section->FirstPar : 0, 0);
      } else {
        // Every other scope value means the whole main text.
        t = main;
      }
      targets.push_back(t);
    }
    // Breaks may have been inserted above, and the calls below find their sections by paragraph
    // range.
    DocSections(doc).UpdateSectionTable();
    for (const TTextRange& t : targets) {
      // The settings pointer carries no type, so it must match the kind: 0 takes a TPageParams, 1
      // a TSectionProps, 2 an array of two TNoteSettings.
      switch (kind) {
        case 0: {
          const TPageParams& request = *static_cast<const TPageParams*>(settings);
          TPooledList sections(DocSections(doc).GetSectionsOfRange(t));
          // One section with another page shape is enough. If none differs, the breaks stay as
          // they are and the parameters are still applied below.
          bool differs = false;
          for (TSection* s : TListView<TSection>(*sections))
            differs = differs || PageShapeDiffers(request, s->PageParams);
          if (differs && sections->Count() > 0) {
            // The new page setup starts on a new page.
            TSection* first = static_cast<TSection*>(sections->Items(0));
            TSection* last = static_cast<TSection*>(sections->Last());
            // A section's break kind belongs to the break at its own last paragraph. How the first
            // section begins is therefore decided by the section before it, and the first section
            // of the document has none.
            const int i = DocSections(doc).Sections->IndexOf(first);
            if (i > 0) {
              TSection* before = DocSections(doc).GetSection(i - 1);
              if (before->Props.BreakKind == sbContinuous)
                DocSections(doc).ChangeSectBreak(before->LastPar, sbNextPage);
            }
            // The text behind the range must leave the new page shape too, so the last section's
            // own break is changed the same way. The document's last section has nothing behind
            // it. Breaks that are not continuous keep their kind.
            if (last != DocSections(doc).Sections->Last() && last->Props.BreakKind == sbContinuous)
              DocSections(doc).ChangeSectBreak(last->LastPar, sbNextPage);
          }
          ChangePageParams(request, &t);
          break;
        }
        case 1: DocSections(doc).FormatSections(t, *static_cast<const TSectionProps*>(settings)); break;
        default: {
          // The two entries are passed on separately, together with the document's two current
          // reference formats, which stay as they are.
          const auto* notes = static_cast<const TNoteSettings*>(settings);
          DocNotes(doc).FormatNotes(t, notes[0], notes[1], DocNotes(doc).NoteReferenceFormats[0],
                                    DocNotes(doc).NoteReferenceFormats[1]);
          break;
        }
      }
    }
  } catch (...) {
    // A failure can come while another operation is the current one, so this one is closed only if
    // it is on top.
    if (DocUndo(doc).CurrentOperation() == operation) DocUndo(doc).EndOperation();
    // Steps already carried out are committed, so that the user can undo the half-done change. An
    // empty operation, or one in a document without a window, is dropped.
    if (operation->Count() > 0 && DocState(doc).Window)
      DocUndo(doc).CommitOperation(operation);
    else
      delete operation;
    DocState(doc).LeaveEmergencyScope();
    throw;
  }
  DocUndo(doc).EndOperation();
  // Read now because the operation is committed or deleted below, while the result is needed for
  // the return.
  const bool recorded = operation->Count() > 0;
  if (recorded && DocState(doc).Window) {
    // The order matters: the operation is closed, named as the ended one while the post actions
    // run, and committed after them.
    DocUndo(doc).EndedOperation = operation;
    try {
      DocState(doc).ApplyPostActions();
    } catch (...) {
      DocUndo(doc).EndedOperation = nullptr;
      throw;
    }
    DocUndo(doc).CommitOperation(operation);
  } else {
    delete operation;
    // Without a commit no post actions are run here, so waiting ones are cleared rather than left
    // for the next operation.
    if (DocState(doc).PostActions) DocState(doc).PostActions->Reset();
  }
  DocState(doc).LeaveEmergencyScope();
  return recorded;
}

// ---------------------------------------------------------------------------
// Page numbers

void TDocFormats::SetPageNumbers(const TPageNumberFormat& settings) {
  TDoc& doc = Doc();
  // Without a selection this is an empty list from the pool, which the next step fills with the
  // caret's section.
  TPooledList sections(DocSelection(doc).HasSelection()
                           ? DocSections(doc).GetSectionsOfFragment(*DocSelection(doc).Selection)
                           : AcquireList());
  // This also serves a selection that yields no section. The lookup's result is added untested,
  // which is why the loop skips null entries.
  if (sections->Count() == 0) sections->Add(DocSections(doc).GetSectionOfPar(DocSelection(doc).Caret.Pos.Par));
  auto* record = new TFormatSectOperation(doc, true);
  for (TSection* s : TListView<TSection>(*sections)) {
    if (!s) continue;
    // Only the low byte counts: 0x0102 gives format 2. The comparison and the record both use the
    // reduced value, so higher bits cannot make a section look changed.
    const uint8_t format = static_cast<uint8_t>(settings.Format & 0xFF);
    if (s->PageNumberFormat != format || s->PageNumberStart != settings.Start)
      record->AddPageNumbers(s, format, settings.Start);
  }
  // Sections that already have the settings were not added. With no entry left the record is
  // deleted unexecuted, and no empty undo step appears.
  if (record->Entries.empty()) {
    delete record;
    return;
  }
  record->ExecuteAndRecord();
  // Marked from the first paragraph on, whichever sections were changed.
  DocState(doc).MarkPageDirty(0);
  DocState(doc).SaveSelectionToPostActions();
  DocState(doc).GetPostActions().ScrollAnchorX = NoScrollAnchor;
}

// ---------------------------------------------------------------------------
// Envelopes

// The built-in envelope styles: the address in 12 points, the return
// address in 10 points, both based on "Normal".
std::unique_ptr<TStyleList> BuiltInEnvelopeStyles() {
  auto list = std::make_unique<TStyleList>();
  // The manager's default list is copied, so the styles added below do not reach it. The caller
  // owns the copy.
  list->Assign(*GetStyleManager().DefaultList);
  for (auto [id, name, size] :
       {std::tuple<int32_t, const char16_t*, int32_t>{bsEnvelopeAddress, u"Envelope Address", 24},
        {bsEnvelopeReturn, u"Envelope Return", 20}}) {
    // A style already in the default list keeps its own definition. The sizes given here serve
    // only for a missing one.
    if (list->FindByBuiltInId(id) >= 0) continue;
    TStyle* s = list->NewStyle();
    s->InternalName = name;
    s->BasedOn = 0;
    // Sizes are in half-points: 24 is 12 points, 20 is 10 points.
    s->CharFormat[cpSize] = size;
    list->Append(s);
  }
  // Done after the loop so that the added styles are covered too.
  GetStyleManager().LocalizeStyleNames(*list);
  return list;
}

namespace {

// Inserts one block of lines at the caret in a style; returns its height
// in twips (space before included).
int32_t InsertEnvelopeBlock(TDoc& doc, std::u16string text, int32_t style, const TCharFormat& styleFormat,
                            int32_t leftIndent, int32_t spaceBefore, bool keepFinalBreak) {
  const std::u16string crlf = u"\r\n";
  auto endsWithBreak = [&](const std::u16string& t) { return t.size() >= 2 && t.compare(t.size() - 2, 2, crlf) == 0; };
  // Breaks at the end are removed down to none, or down to one with keepFinalBreak. "A", CR LF, CR
  // LF becomes "A", CR LF when it is kept and plain "A" otherwise. The size test leaves a text
  // that is nothing but one CR LF alone.
  while (text.size() > 2 && endsWithBreak(text) &&
         (!keepFinalBreak || (text.size() >= 4 && text.compare(text.size() - 4, 4, u"\r\n\r\n") == 0)))
    text.resize(text.size() - 2);
  // A block with another one behind it must end in a break, or the next block would go on in its
  // last line.
  if (keepFinalBreak && !endsWithBreak(text)) text += crlf;
  // The lines as paragraphs of the caret's paragraph format.
  const int32_t firstPar = DocSelection(doc).Caret.Pos.Par;
  // A copy, taken before the insertion changes the paragraph. Each inserted break repeats it.
  const TParFormat format = DocCore(doc).GetPar(firstPar)->Format;
  std::unique_ptr<TMemory> buffer(NewMemory());
  std::u16string line;
  auto flushLine = [&]() {
    // Tabs and the like become the special characters of paragraph text;
    // other control characters are dropped.
    for (char16_t c : line)
      if (const char16_t kind = SpecialKindOfChar(c))
        AppendFormatCode(*buffer, icSpecialChar, kind);
      else if (c >= 32)
        buffer->AppendBytes(reinterpret_cast<const uint8_t*>(&c), 2);
    line.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      // CR LF counts as one break, and a single CR or LF counts as one too, so mixed line ends do
      // not produce extra empty paragraphs.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      flushLine();
      AppendFormatCode(*buffer, icSpecialChar, chParMark);
      AppendParBreakWithFormat(*buffer, format);
    } else {
      line += c;
    }
  }
  // Text behind the last break gets no paragraph break of its own. It joins the paragraph the
  // caret stands in.
  flushLine();
  if (buffer->Length() == 0) return 0;
  auto* insertion =
      new TInsDelOperation(doc, DocCore(doc).GetStoryOfPar(firstPar), DocSelection(doc).Caret.Pos, *buffer);
  // Executed and recorded in two steps, so that the position behind the new text can be read
  // before the record is handed to the undo list.
  insertion->Redo();
  const TTextPos end = insertion->ReportedPosition();
  DocUndo(doc).AddSubOperation(insertion);
  // The next block is inserted at the caret, so the caret must stand behind this one.
  DocSelection(doc).Caret.Pos = end;
  // After a final break the end lies at offset 0 of a paragraph that is not part of the block. Two
  // lines with a final break, inserted at the start of paragraph 5, end at (7, 0), so the block is
  // paragraphs 5 to 6.
  const int32_t lastPar = end.Offset == 0 && end.Par > firstPar ? end.Par - 1 : end.Par;
  TTextRange block;
  MakeRange(block, firstPar, 0, lastPar, DocCore(doc).GetParLength(lastPar));
  DocFormats(doc).ApplyStyle(nullptr, &block, style, true, nullptr, nullptr);
  // The source style's font is also set directly on the text, with gaps filled from the defaults.
  // The block then looks as requested even where the document's own style of that identity is
  // defined otherwise.
  TCharFormat full = styleFormat;
  CharFormatFillUndefined(full, GetDefaultCharFormat());
  DocFormats(doc).FormatFont(nullptr, &block, full, 0);
  // The block's height: its lines times the height of its first line.
  TDocViewService& view = GetDocViewService();
  // Line counts exist only after layout, so each paragraph is laid out first. Four lines with a
  // first line of 240 twips give 960. The count is taken before the left indent is set.
  int32_t lines = 0, lineHeight = 0;
  for (int32_t p = firstPar; p <= lastPar; ++p) {
    view.EnsureParLaidOut(doc, p);
    TPar& par = *DocCore(doc).GetPar(p);
    lines += par.GetLineCount();
    if (p == firstPar && par.GetLineCount() > 0) lineHeight = DocCore(doc).GetLine(p, 0)->Height;
  }
  int32_t height = lines * lineHeight;
  if (leftIndent != 0) {
    TParFormat change = UndefinedParFormat();
    ParFormatSetProp(change, ppLeftIndent, leftIndent);
    DocFormats(doc).FormatParagraphs(nullptr, &block, change);
  }
  // Only the first paragraph gets the space, which moves the block down as a whole. It is part of
  // the returned height, because the caller subtracts that from the place of the next block.
  if (spaceBefore != 0) {
    TParFormat change = UndefinedParFormat();
    ParFormatSetProp(change, ppSpaceBefore, spaceBefore);
    TTextRange first;
    MakeEmptyRange(first, firstPar, 0);
    DocFormats(doc).FormatParagraphs(nullptr, &first, change);
    height += spaceBefore;
  }
  return height;
}

}  // namespace

void TDocFormats::InsertEnvelope(const TEnvelopeRequest& request) {
  TDoc& doc = Doc();
  DocSections(doc).UpdateSectionTable();
  TSection* section = DocSections(doc).GetSectionOfPar(DocSelection(doc).Caret.Pos.Par);
  // A length of at most 1 leaves room for nothing but the paragraph's mark.
  const bool emptyAtSectionStart = GetStoryOfPar(DocSelection(doc).Caret.Pos.Par) == stMain &&
                                   GetParLength(DocSelection(doc).Caret.Pos.Par) <= 1 &&
                                   AtSectionStart(doc, MakePos(DocSelection(doc).Caret.Pos.Par, 0));
  // An empty paragraph at a section start is used as it is if the request allows it or the
  // document has several sections. An empty document of one section without ReuseEmptySection
  // still gets a break.
  if (!(emptyAtSectionStart && (request.ReuseEmptySection || DocSections(doc).SectionCount() > 1))) {
    // A section of its own, without the letter's headers and footers.
    InsertSectionBreak(doc, DocSelection(doc).Caret.Pos, sbNextPage);
    // The caret follows its text behind the break. The section there is looked up again after the
    // table is refreshed, because the steps below must change the envelope's section.
    DocSelection(doc).Caret.Pos = MakePos(DocSelection(doc).Caret.Pos.Par + 1, 0);
    DocSections(doc).UpdateSectionTable();
    section = DocSections(doc).GetSectionOfPar(DocSelection(doc).Caret.Pos.Par);
    // Each container is a field in the header and footer story holding only a paragraph mark, in
    // size 2, which is one point, so that the empty headers and footers take hardly any height.
    TField* containers[HeaderFooterCount];
    for (TField*& container : containers) {
      container = DocFields(doc).NewStoryField(fkHeaderFooter);
      std::unique_ptr<TMemory> text(NewMemory());
      AppendFormatCode(*text, icFieldStart, static_cast<int32_t>(container->Handle()));
      AppendFormatCode(*text, cpSize, 2);
      AppendFormatCode(*text, icSpecialChar, chParMark);
      AppendFormatCode(*text, icFieldEnd, static_cast<int32_t>(container->Handle()));
      AppendParBreakWithFormat(*text, GetDefaultParFormat());
      // Worked out anew in each round, as the container inserted before has lengthened the story.
      const int32_t end = StoryStart(stHeadersFooters) + StoryCounts[stHeadersFooters];
      (new TInsDelOperation(doc, stHeadersFooters, MakePos(end, 0), *text))->ExecuteAndRecord();
    }
    DocSections(doc).ChangeSectHeaders(section, containers);
    SetMode(mfFieldIndexDirty, true);
  }
  SetMode(mfKeepCurrentFormat, false);
  // The page of the envelope: its size, no margins.
  TPageParams page;
  // The defaults fill what is not set below. With margins of 0, the indents and spaces of the two
  // blocks count from the edges of the paper.
  SetDefaultPageParams(page);
  page.PageWidth = request.Width;
  page.PageHeight = request.Height;
  page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 0;
  page.HeaderDistance = page.FooterDistance = 0;
  // Wider than high is 1. A square envelope counts as 0.
  page.Orientation = request.Width > request.Height ? 1 : 0;
  TTextRange at;
  // An empty range is enough: the page and section settings go to the section that holds the
  // caret.
  MakeEmptyRange(at, DocSelection(doc).Caret.Pos.Par, DocSelection(doc).Caret.Pos.Offset);
  ChangePageParams(page, &at);
  TSectionProps props = DefaultSectionProps();
  props.BreakKind = 255;
  DocSections(doc).FormatSections(at, props);
  // The envelope styles.
  std::unique_ptr<TStyleList> builtIn;
  const TStyleList* source = request.Styles;
  // Both styles must be there. If one is missing, both come from the built-in list, which builtIn
  // keeps alive while source points to it.
  if (!source || source->FindByBuiltInId(bsEnvelopeAddress) < 0 || source->FindByBuiltInId(bsEnvelopeReturn) < 0) {
    builtIn = BuiltInEnvelopeStyles();
    source = builtIn.get();
  }
  TImportStylesInfo import;
  import.Flags = 1;
  import.Source = source;
  import.Queue = {source->FindByBuiltInId(bsEnvelopeAddress), source->FindByBuiltInId(bsEnvelopeReturn)};
  // The import works on a copy of the document's style list. The current list stays untouched
  // until the change is committed.
  auto* styles = new TStyleList(&doc);
  styles->Assign(*Styles);
  auto* info = new TFormatStyleListInfo(styles);
  (void)styles->ImportStyles(import, info, false);
  // This takes over info and the copied list, so neither may be used afterwards.
  ApplyStyleListChanges(nullptr, nullptr, info);
  // Looked up only now, since the commit can replace the style list and an earlier index could
  // name another style.
  const int32_t addressStyle = Styles->FindByBuiltInId(bsEnvelopeAddress);
  const int32_t returnStyle = Styles->FindByBuiltInId(bsEnvelopeReturn);
  const TCharFormat addressFormat = source->Style(source->FindByBuiltInId(bsEnvelopeAddress))->CharFormat;
  const TCharFormat returnFormat = source->Style(source->FindByBuiltInId(bsEnvelopeReturn))->CharFormat;
  // Stays 0 without a return address, so the addressee then gets its full space above.
  int32_t returnHeight = 0;
  // The return address goes in first and keeps a final break, because the addressee follows it in
  // the text. At a width of 13680 twips, a left edge of 500 gives an indent of 684.
  if (!request.ReturnAddress.empty() && returnStyle >= 0)
    returnHeight = InsertEnvelopeBlock(doc, request.ReturnAddress, returnStyle, returnFormat,
                                       MulDiv(request.Width, request.ReturnLeft, 10000),
                                       MulDiv(request.Height, request.ReturnTop, 10000), true);
  // The top edge counts from the paper, but the space counts from the end of the return block.
  // With a height of 5940, a top of 5000 and a return block of 1200, the space is 2970 - 1200 =
  // 1770. A taller return block gives 0, not a negative space.
  if (addressStyle >= 0)
    InsertEnvelopeBlock(doc, request.Addressee, addressStyle, addressFormat,
                        MulDiv(request.Width, request.AddresseeLeft, 10000),
                        std::max(0, MulDiv(request.Height, request.AddresseeTop, 10000) - returnHeight), false);
  SetMode(mfKeepCurrentFormat, false);
  // The old ranges refer to positions before the insertions. The selection becomes an empty range
  // at the caret.
  DocSelection(doc).Selection->Reset();
  MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), DocSelection(doc).Caret.Pos.Par,
                 DocSelection(doc).Caret.Pos.Offset);
  DocState(doc).SaveSelectionToPostActions();
}

int32_t TDocFormats::CountEnvelopePages() {
  TDocViewService& view = GetDocViewService();
  const int32_t pages = view.PageCount(Doc());
  // The first page is not counted even if it holds an envelope, so a single page gives 0.
  if (pages < 2) return 0;
  // The first main-text paragraph of each page.
  std::vector<int32_t> firstPar(static_cast<size_t>(pages), INT32_MAX);
  view.ForEachPageTextArea(Doc(), [&](int32_t page, int32_t par) {
    // The smallest paragraph number is kept, as a page can report several text areas. INT32_MAX
    // remains for a page without main text.
    if (page >= 0 && page < pages && GetStoryOfPar(par) == stMain) firstPar[page] = std::min(firstPar[page], par);
  });
  auto isEnvelopePar = [this](int32_t p) {
    const TStyle* style = GetPar(p)->GetStyle();
    return style && (style->BuiltInId == bsEnvelopeAddress || style->BuiltInId == bsEnvelopeReturn);
  };
  int32_t count = 0;
  // Counted from the end and stopped at the first page that is no envelope. If pages 2 and 3 of 0
  // to 3 are envelopes, the result is 2. An envelope in front of ordinary pages does not count.
  for (int32_t page = pages - 1; page >= 1; --page) {
    const int32_t from = firstPar[page];
    if (from == INT32_MAX) break;
    // The page ends before the first paragraph of the next page that has main text, or at the end
    // of the main text if there is none.
    int32_t to = GetStoryEnd(stMain);
    for (int32_t next = page + 1; next < pages; ++next)
      if (firstPar[next] != INT32_MAX) {
        // A paragraph that runs on to the next page is the first one of both. With 8 on both
        // pages, 8 - 1 would lie before the start, so the end is held at 8.
        to = std::max(from, firstPar[next] - 1);
        break;
      }
    bool found = false;
    // One paragraph in either envelope style makes the page an envelope.
    for (int32_t p = to; p >= from && !found; --p) found = isEnvelopePar(p);
    if (!found) break;
    ++count;
  }
  return count;
}
