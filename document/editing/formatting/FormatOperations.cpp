// TDoc: page settings, paragraph and character formats, stepping a
// character or paragraph property, the format brush, shrinking the page
// count, tabs and resetting to the style (dispatcher codes 0 to 8).
#include "document/editing/formatting/FormatOperations.h"

#include <algorithm>
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/FormatHelpers.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/undo/Operation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/ListView.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"

namespace {

// Bit of the "Edit" flags: formatting at a bare caret takes the word.
constexpr uint32_t efFormatWithoutSelection = 0x80;
// Mode flag: a row-end paragraph takes the requested format like any
// other.
constexpr int mfRowEndsTakeFormat = 148;

// Halves round away from zero: 21 * 1 / 2 gives 11 and -21 * 1 / 2 gives -11. The product is
// formed in 64 bits so that it cannot overflow; c must be positive.
int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
  const int64_t p = static_cast<int64_t>(a) * b;
  return static_cast<int32_t>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

// A given left or right margin limited so that at least 180 twips of text
// remain between the margins.
void LimitMargins(int32_t extent, int32_t& first, int32_t& second, bool firstGiven, bool secondGiven) {
  // The first margin is limited against the second as it stands, then the second against the
  // limited first. With extent 12000 and margins 9000 and 4000, the first becomes 7820 and the
  // second stays 4000. The inner max keeps the upper bound from dropping below 0, which std::clamp
  // does not allow.
  if (firstGiven) first = std::clamp(first, 0, std::max(0, extent - second - 180));
  if (secondGiven) second = std::clamp(second, 0, std::max(0, extent - first - 180));
}

}  // namespace

// One brush serves the whole program; it is created at the first call, and callers share it by
// reference.
TFormatBrush& GetFormatBrush() {
  static TFormatBrush brush;
  return brush;
}

// Works out the new value without touching the document. A property that has no stepping rule
// comes back unchanged, which ShiftCharProperty takes as nothing to do.
int32_t StepCharProperty(int property, int32_t value, int32_t step, const std::vector<int32_t>& sizeList) {
  switch (property) {
    case cpSize: {
      std::vector<int32_t> sizes;
      // The bounds match the final clamp, so a size picked from the list is not altered by it.
      for (int32_t s : sizeList)
        if (s >= 2 && s <= 2000) sizes.push_back(s);
      // The binary searches below need ascending order, and unique removes only neighbouring
      // duplicates.
      std::sort(sizes.begin(), sizes.end());
      sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
      int64_t v = value;
      if (step == NextSmallerSize) {
        // lower_bound finds the first size not below the value, so the entry before it is strictly
        // smaller. With sizes 16, 20 and 24, both 18 and 20 step down to 16; at 16 or below the
        // value stays.
        auto it = std::lower_bound(sizes.begin(), sizes.end(), value);
        if (it != sizes.begin()) v = *(it - 1);
      } else if (step == NextLargerSize) {
        // upper_bound skips an equal size: with 16, 20 and 24, the value 20 steps up to 24, and 24
        // stays.
        auto it = std::upper_bound(sizes.begin(), sizes.end(), value);
        if (it != sizes.end()) v = *it;
      } else if (step > NextSmallerSize && step < NextLargerSize) {
        v = int64_t(value) + step;
      } else {
        // A step outside the two markers holds a percentage plus 2000. If 2150 is such a step, a
        // size of 20 becomes 20 * 150 / 100 = 30; fractions are cut off.
        v = int64_t(value) * (int64_t(step) - 2000) / 100;
      }
      return static_cast<int32_t>(std::clamp<int64_t>(v, 2, 2000));
    }
    case cpSpacing: {
      // The old value is first rounded to an even number, away from zero: 21 counts as 22, so a
      // step of 10 gives 32.
      const int64_t even = int64_t(MulDivRound(value, 1, 2)) * 2;
      return static_cast<int32_t>(std::clamp<int64_t>(even + step, -20000, 20000));
    }
    case cpOffset: return static_cast<int32_t>(std::clamp<int64_t>(int64_t(value) + step, -1000, 1000));
    default: return value;
  }
}

// ---------------------------------------------------------------------------
// Page settings

void TDocFormats::ChangePageParams(const TPageParams& changes, const TTextRange* range) {
  // Without a range the section at the caret is the target. The new settings are worked out on a
  // copy for each section and reach the document only when the record is executed.
  TDoc& doc = Doc();
  TTextRange target{};
  if (range)
    target = *range;
  else
    MakeEmptyRange(target, DocSelection(doc).Caret.Pos.Par, DocSelection(doc).Caret.Pos.Offset);
  TPooledList sections(DocSections(doc).GetSectionsOfRange(target));
  auto* record = new TChangePageParamsOperation(doc);
  const TPageParams& c = changes;
  // Undefined members of the changes mean "leave as it is"; byte members have their own undefined
  // value and need their own test.
  auto given = [](int32_t v) { return v != UndefinedProp; };
  auto givenByte = [](uint8_t v) { return v != UndefinedByteProp; };
  for (TSection* section : TListView<TSection>(*sections)) {
    TPageParams p = section->PageParams;
    // Width with the left and right margins, then height with the top and
    // bottom margins.
    // One direction: all three given are taken as they are; otherwise the
    // given ones, with the margins kept within the size.
    const auto axis = [&](int32_t size, int32_t low, int32_t high, int32_t& pSize, int32_t& pLow, int32_t& pHigh) {
      if (given(size) && given(low) && given(high)) {
        pSize = size, pLow = low, pHigh = high;
        return;
      }
      // The size is set before the margins are limited, so a given margin is measured against the
      // new page size. A margin that was not given keeps its value and only narrows the room for
      // the other.
      if (given(size)) pSize = size;
      if (given(low)) pLow = low;
      if (given(high)) pHigh = high;
      LimitMargins(pSize, pLow, pHigh, given(low), given(high));
    };
    axis(c.PageWidth, c.LeftMargin, c.RightMargin, p.PageWidth, p.LeftMargin, p.RightMargin);
    axis(c.PageHeight, c.TopMargin, c.BottomMargin, p.PageHeight, p.TopMargin, p.BottomMargin);
    // Header and footer distances may take up to 40 percent of the page height: 6336 for a height
    // of 15840. The height used is the one from before any swap for the orientation.
    const int32_t maxDistance = MulDivRound(p.PageHeight, 40, 100);
    if (given(c.HeaderDistance)) p.HeaderDistance = std::clamp(c.HeaderDistance, 0, std::max(0, maxDistance));
    if (given(c.FooterDistance)) p.FooterDistance = std::clamp(c.FooterDistance, 0, std::max(0, maxDistance));
    if (givenByte(c.MirrorMargins)) p.MirrorMargins = c.MirrorMargins;
    if (givenByte(c.OddEvenHeaders)) p.OddEvenHeaders = c.OddEvenHeaders;
    if (givenByte(c.TitlePage)) p.TitlePage = c.TitlePage;
    if (givenByte(c.NoEndnotes)) p.NoEndnotes = c.NoEndnotes;
    if (given(c.LineNumberStep)) p.LineNumberStep = c.LineNumberStep;
    if (given(c.LineNumberDistance)) p.LineNumberDistance = c.LineNumberDistance;
    if (given(c.LineNumberStart)) p.LineNumberStart = c.LineNumberStart;
    if (givenByte(c.LineNumberRestart)) p.LineNumberRestart = c.LineNumberRestart;
    if (givenByte(c.Orientation)) {
      p.Orientation = c.Orientation;
      // Orientation 0 wants a page at least as high as wide, 1 at least as wide as high. A 12240
      // by 15840 page given orientation 1 becomes 15840 by 12240. If both sizes came with the
      // request, they are kept even when they disagree with the orientation.
      if (!given(c.PageWidth) || !given(c.PageHeight)) {
        if ((p.Orientation == 0 && p.PageHeight < p.PageWidth) || (p.Orientation == 1 && p.PageWidth < p.PageHeight))
          std::swap(p.PageWidth, p.PageHeight);
        ClampPageParams(p);
      }
    }
    // This must follow every change to width and margins, the swap included.
    // ChangeParagraphProperty uses the result as the upper limit for indents.
    p.TextWidth = p.PageWidth - p.LeftMargin - p.RightMargin;
    // Only sections whose settings really differ enter the record.
    if (std::memcmp(&p, &section->PageParams, sizeof p) != 0) record->Add(section, p);
  }
  // A request that changes nothing leaves no record behind, so the unused one is freed here.
  if (record->Sections.empty()) {
    delete record;
    return;
  }
  record->ExecuteAndRecord();
  DocState(doc).GetPostActions().Caret = DocSelection(doc).Caret;
  DocState(doc).GetPostActions().Selection->Assign(*DocSelection(doc).Selection);
}

// ---------------------------------------------------------------------------
// Paragraph formats

void TDocFormats::FormatParagraphs(const TCompoundFragment* fragment, const TTextRange* range,
                                   const TParFormat& changes) {
  // Each target range becomes one operation that lists, for each paragraph, only the properties
  // whose values differ from the present ones.
  TDoc& doc = Doc();
  if (ParFormatIsEmpty(changes)) return;
  TFragmentGuard target(TargetRanges(doc, fragment, range));
  for (int32_t r = 0; r < target->Count(); ++r) {
    const TTextRange& rr = *target->GetItem(r);
    // An entry is the paragraph number in four bytes, the count in one, then a property byte and a
    // four-byte value for each change. The operation must read the block in this same order.
    auto* block = NewMemory();
    for (int32_t p = rr.Start.Pos.Par; p <= LastParOfRange(rr); ++p) {
      TPar& par = *GetPar(p);
      // A paragraph holding nothing but a row-end character gets its own fixed format in place of
      // the request, unless the mode lets it through.
      const TParFormat& change = par.CharCount == 1 && GetParEndChar(par) == chRowEnd && !Mode(mfRowEndsTakeFormat)
                                     ? RowEndParFormat()
                                     : changes;
      uint8_t props[ParPropCount];
      int32_t values[ParPropCount];
      int count = 0;
      auto enter = [&](int n, int32_t value) {
        // Clamping comes before the comparison, so a value beyond the limit is no change for a
        // paragraph already at that limit.
        value = ClampParPropValue(n, value);
        if (value == ParFormatGetProp(par.Format, n)) return;
        props[count] = static_cast<uint8_t>(n);
        values[count++] = value;
      };
      // The first-line indent is relative to the left indent, and a negative one makes the first
      // line the leftmost. For example, asking only for a left indent of 720 where the first-line
      // indent is -360 stores 1080, which puts the first line at 720.
      const int32_t f = ParFormatGetProp(change, ppFirstIndent), l = ParFormatGetProp(change, ppLeftIndent);
      const int32_t f0 = ParFormatGetProp(par.Format, ppFirstIndent), l0 = ParFormatGetProp(par.Format, ppLeftIndent);
      if (f != UndefinedProp && l != UndefinedProp) {
        enter(ppFirstIndent, f);
        enter(ppLeftIndent, l);
      } else if (l != UndefinedProp) {
        // The leftmost line goes to L; the first-line indent stays.
        enter(ppLeftIndent, f0 < 0 ? l - f0 : l);
      } else if (f != UndefinedProp) {
        // The leftmost edge stays where it is.
        const int32_t edge = f0 < 0 ? l0 + f0 : l0;
        enter(ppFirstIndent, f);
        // With a left indent of 1080 and a first-line indent of -360 the edge is 720. A new
        // first-line indent of -500 then needs a left indent of 1220, while 200 needs 720.
        enter(ppLeftIndent, f < 0 ? edge - f : edge);
      }
      // The indents were settled above. A collapsed state in the request is passed over, so it
      // cannot be changed this way.
      for (int n = ppLineSpacing; n < ParPropCount; ++n)
        if (n != ppCollapsed && !ParFormatIsUndefined(change, n)) enter(n, ParFormatGetProp(change, n));
      // The paragraph's entry is written only after its changes are counted, because the count
      // precedes them in the block.
      if (count == 0) continue;
      block->AppendDword(static_cast<uint32_t>(p));
      block->AppendByte(static_cast<uint8_t>(count));
      for (int i = 0; i < count; ++i) block->AppendByteDword(props[i], static_cast<uint32_t>(values[i]));
    }
    // No operation takes an empty block, so it is freed here and the range leaves no record.
    if (block->Length() == 0) {
      delete block;
      continue;
    }
    (new TFormatParsOperation(doc, block))->ExecuteAndRecord();
    DocState(doc).MarkPageDirty(rr.Start.Pos.Par);
  }
  DocState(doc).SaveSelectionToPostActions();
}

// ---------------------------------------------------------------------------
// Character formats

void TDocFormats::FormatFont(const TCompoundFragment* fragment, const TTextRange* range, const TCharFormat& changes,
                             uint8_t flags) {
  // The request goes to one of two places: a bare caret changes the typing format, while any text
  // in the target is changed through one recorded operation per non-empty range.
  TDoc& doc = Doc();
  TCharFormat request = changes;
  // This highlight value counts as not given. If nothing else was requested, the next test ends
  // the call.
  if (request[cpHighlight] == int32_t(0xFE000000)) request[cpHighlight] = UndefinedProp;
  if (CharFormatIsEmpty(request)) return;
  // This precedes the choice of target so that the typing format, too, never takes two properties
  // that exclude each other.
  ResolveExclusiveCharProps(request);
  TFragmentGuard target(TargetRanges(doc, fragment, range));
  if (IsCaretFragment(target.get())) {
    const TTextPos caret = target->GetItem(0)->Start.Pos;
    const bool languageRequest = request[cpLanguage] != UndefinedProp;
    if ((EditOptions.Flags & efFormatWithoutSelection) || ApplyFormatToWord) {
      TTextRun word;
      DocText(doc).GetWordAt(caret, word);
      const int32_t start = word.Start.Pos.Offset, end = start + word.Length;
      // The caret must be strictly within the word: for a word at offsets 4 to 9, positions 5 to 8
      // count. A language request also accepts 4 and 9, but only while ApplyFormatToWord is set.
      const bool inside = word.Length > 0 && word.Start.Pos.Par == caret.Par &&
                          ((caret.Offset > start && caret.Offset < end) ||
                           (ApplyFormatToWord && languageRequest && caret.Offset >= start && caret.Offset <= end));
      if (inside) {
        MakeParRange(*target->GetItem(0), caret.Par, start, end);
      } else if (GetParLength(caret.Par) == 1 && GetParChar(caret.Par, 0) == chParMark) {
        // A paragraph with no text offers its mark as the target, so the format is recorded in the
        // document instead of going to the typing format.
        MakeParRange(*target->GetItem(0), caret.Par, 0, 1);
      }
    }
  }
  // The question is asked again because the step above may have turned the caret into a word or a
  // paragraph mark.
  if (IsCaretFragment(target.get())) {
    // The typing format takes the request; nothing is recorded.
    CharFormatOverlay(CurrentCharFormat, request);
    if (Mode(mfInterfaceRefresh)) {
      SetMode(mfTypingFormatChosen, true);
      DocState(doc).GetPostActions().TypingFormatChosenAt = DocSelection(doc).Caret.Pos;
    }
    return;
  }
  // While a chosen typing format is pending, its properties join the request wherever the request
  // leaves them undefined; the request's own values win.
  if (Mode(mfTypingFormatChosen)) CharFormatFillUndefined(request, CurrentCharFormat);
  for (int32_t r = 0; r < target->Count(); ++r) {
    const TTextRange& rr = *target->GetItem(r);
    if (IsEmptyRange(rr)) continue;
    (new TFormatFontOperation(doc, rr.Start.Pos, rr.End.Pos, request))->ExecuteAndRecord();
    DocState(doc).MarkPageDirty(rr.Start.Pos.Par);
  }
  DocState(doc).SaveSelectionToPostActions();
  // Bit 0 asks for the selection to be dropped afterwards. It is handled after the saving above so
  // that the empty range at the caret replaces the saved selection.
  if (flags & 1) {
    TPostActions& post = DocState(doc).GetPostActions();
    post.Selection->Reset();
    MakeEmptyRange(*post.Selection->GetItem(0), DocSelection(doc).Caret.Pos.Par, DocSelection(doc).Caret.Pos.Offset);
  }
}

// ---------------------------------------------------------------------------
// Stepping a character property

void TDocFormats::ShiftCharProperty(const TCompoundFragment* fragment, const TTextRange* range, int property,
                                    int32_t step) {
  // Steps each stretch of text from its own value, so mixed text keeps its differences: with a
  // plain step of 2, sizes 20 and 24 become 22 and 26. The changes themselves are made by
  // FormatFont.
  TDoc& doc = Doc();
  if (property < 0 || property >= CharPropCount) return;
  const TCharFormat defaults = GetDefaultCharFormat();
  TFragmentGuard target(TargetRanges(doc, fragment, range));
  // One request serves all the calls below, since the same single property is overwritten each
  // time.
  TCharFormat change = UndefinedCharFormat();
  if (IsCaretFragment(target.get())) {
    // At a bare caret the step starts from the typing format, or from the default if that leaves
    // the property undefined. FormatFont then decides whether the word or the typing format takes
    // the result.
    const int32_t v = CurrentCharFormat[property] == UndefinedProp ? defaults[property] : CurrentCharFormat[property];
    change[property] = StepCharProperty(property, v, step, GeneralOptions.FontSizes);
    FormatFont(target.get(), nullptr, change, 0);
    return;
  }
  for (int32_t r = 0; r < target->Count(); ++r) {
    const TTextRange rr = *target->GetItem(r);
    const std::vector<TValueRun> runs = CharPropertyRuns(doc, rr, property);
    bool uniform = true;
    for (const TValueRun& run : runs) uniform = uniform && run.Value == runs.front().Value;
    // A range without characters has no value to start from.
    if (runs.empty()) continue;
    // One value throughout needs just one call for the whole range, and so one operation instead
    // of one for each run.
    if (uniform) {
      const int32_t v = StepCharProperty(property, runs.front().Value, step, GeneralOptions.FontSizes);
      // A value already at its limit, or with no further size in the list, does not change and
      // leaves no record.
      if (v == runs.front().Value) continue;
      change[property] = v;
      FormatFont(nullptr, &rr, change, 0);
      continue;
    }
    // The runs were gathered before any formatting. Their offsets count characters and not codes,
    // so they still fit after an earlier run has altered the codes in front of them.
    for (const TValueRun& run : runs) {
      const int32_t v = StepCharProperty(property, run.Value, step, GeneralOptions.FontSizes);
      if (v == run.Value) continue;
      change[property] = v;
      TTextRange part;
      MakeParRange(part, run.Par, run.From, run.To);
      FormatFont(nullptr, &part, change, 0);
    }
  }
  DocState(doc).SaveSelectionToPostActions();
}

// ---------------------------------------------------------------------------
// The format brush

void TDocFormats::ApplyFormatBrush() {
  TDoc& doc = Doc();
  const TFormatBrush& brush = GetFormatBrush();
  TFragmentGuard parTarget(DocSelection(doc).GetSelectionOrCaretPar());
  // A brush that carries a style name applies that style alone. If the name is not found, nothing
  // else in the brush is used either.
  if (!brush.StyleName.empty()) {
    const int32_t style = Styles->FindByDisplayName(brush.StyleName);
    if (style >= 0) ApplyStyle(parTarget.get(), nullptr, style, true, nullptr, nullptr);
    return;
  }
  // With neither fragment nor range, FormatFont works on the selection or the caret, so at a bare
  // caret this can end up in the typing format.
  FormatFont(nullptr, nullptr, brush.CharFormat, 0);
  if (!ParFormatIsEmpty(brush.ParFormat)) FormatParagraphs(parTarget.get(), nullptr, brush.ParFormat);
  // The cell formats of a table the brush was picked up in go to the
  // selected cells.
  const bool withRow = brush.Kind == 2 || brush.Kind == 3;
  if (!brush.HasRow || brush.Cell < 0 || brush.Cell >= brush.Row.CellCount() ||
      !DocSelection(doc).SelectionWithinOneTable() ||
      (!withRow && (DocSelection(doc).IsSelectionOnRowEnds() || DocSelection(doc).IsAtRowEnd())))
    return;
  // The selection is widened only now, after the text formats have been applied to what was
  // actually selected.
  DocSelection(doc).ExtendSelectionToCells();
  const TTableCell& source = brush.Row.Cells[brush.Cell];
  TRowsFormatRequest request;
  request.Par = DocSelection(doc).GetSelStartPar();
  // Selected cells are grouped by row, so several cells of one row change the same copy of its
  // definition. Rows and Defs run in parallel: an index in one belongs to the same index in the
  // other.
  for (int32_t cellStart : DocTables(doc).GetSelectedCellStarts()) {
    TTableRow* row = DocTables(doc).GetTableRow(DocTables(doc).GetRowEndPar(cellStart));
    if (!row) continue;
    auto at = std::find(request.Rows.begin(), request.Rows.end(), row);
    if (at == request.Rows.end()) {
      request.Rows.push_back(row);
      request.Defs.push_back(row->Def);
      at = request.Rows.end() - 1;
      // Settings of the row as a whole are copied once, when its first selected cell is met, and
      // only for brush kinds 2 and 3.
      if (withRow) {
        TRowDefinition& def = request.Defs.back();
        def.Alignment = brush.Row.Alignment;
        def.Height = brush.Row.Height;
        std::copy(std::begin(brush.Row.Padding), std::end(brush.Row.Padding), std::begin(def.Padding));
        def.BgColor = brush.Row.BgColor;
        def.PatternColor = brush.Row.PatternColor;
        def.Shading = brush.Row.Shading;
        def.Keep = brush.Row.Keep;
      }
    }
    // The definition is looked up by index after any push_back, because growing the vector can
    // move its elements and leave older references dangling.
    TRowDefinition& def = request.Defs[static_cast<size_t>(at - request.Rows.begin())];
    const int32_t index = DocTables(doc).GetCellIndex(cellStart);
    if (index < 0 || index >= def.CellCount()) continue;
    TTableCell& cell = def.Cells[index];
    // Only padding, vertical alignment, colours, shading and borders are taken from the brush; the
    // cell's other members keep their values.
    std::copy(std::begin(source.Padding), std::end(source.Padding), std::begin(cell.Padding));
    cell.VertAlign = source.VertAlign;
    cell.BgColor = source.BgColor;
    cell.PatternColor = source.PatternColor;
    cell.Shading = source.Shading;
    std::copy(std::begin(source.Borders), std::end(source.Borders), std::begin(cell.Borders));
  }
  // All rows go in one request, so the table is reformatted once and not cell by cell.
  if (!request.Rows.empty()) DocTables(doc).FormatTableRows(request);
}

// ---------------------------------------------------------------------------
// Shrinking the page count

bool TDocFormats::ShrinkPageCount() {
  // Lowers the font sizes of the main text step by step until the page count changes. Returns
  // false, with the steps taken back, when the sizes reach their minimum first or there is no
  // text.
  TDoc& doc = Doc();
  TDocViewService& view = GetDocViewService();
  // The page count is compared below, so the document must be paginated to its end first.
  view.PaginateToEnd(doc);
  // Two modes go on here and one off on the next line; PopModes(3) at the end must match, and so
  // must any exit added between them.
  PushModesOn(mfQuietSelection, mfKeepScrollState);
  PushModeOff(mfInterfaceRefresh);
  TFragmentGuard saved(CloneFragment(*DocSelection(doc).Selection));
  const TCaretPos savedCaret = DocSelection(doc).Caret;
  TTextRange main;
  DocText(doc).GetMainTextRange(main);
  bool result = true;
  for (;;) {
    const std::vector<TValueRun> runs = CharPropertyRuns(doc, main, cpSize);
    // 2 is the smallest size StepCharProperty gives. Once each run is there, another step would
    // change nothing and the loop would not end.
    bool atMinimum = !runs.empty();
    for (const TValueRun& run : runs) atMinimum = atMinimum && run.Value <= 2;
    if (runs.empty() || atMinimum) {
      // Everything this routine did is taken back.
      if (TOperation* open = DocUndo(doc).CurrentOperation()) {
        DocUndo(doc).RestoreLayoutRewrites();
        // Records are undone last to first, since each one expects the state that the records
        // before it left behind. They are then freed so that no trace of the attempt stays in the
        // operation.
        for (int i = open->Count() - 1; i >= 0; --i) open->Record(i)->Undo();
        open->FreeItems();
      }
      // The pages were laid out for the smaller text and have to be built again for the restored
      // sizes.
      view.ResetPagination(doc);
      view.PaginateToEnd(doc);
      result = false;
      break;
    }
    // The count is taken anew before each step and compared after a full new pagination; the old
    // layout would still show the old number.
    const int32_t pages = view.PageCount(doc);
    ShiftCharProperty(nullptr, &main, cpSize, -1);
    view.ResetPagination(doc);
    view.PaginateToEnd(doc);
    if (view.PageCount(doc) != pages) break;
  }
  // Selection and caret are put back on both outcomes, before they are saved for the post actions.
  DocSelection(doc).Selection->Assign(*saved);
  DocSelection(doc).Caret = savedCaret;
  DocState(doc).SaveSelectionToPostActions();
  PopModes(3);
  return result;
}

// ---------------------------------------------------------------------------
// Tabs

void TDocFormats::FormatTabs(int32_t defaultTab, int32_t tabTable) {
  TDoc& doc = Doc();
  TFragmentGuard target(CloneFragment(*DocSelection(doc).Selection));
  // At a bare caret the caret's own position is used, because the empty selection does not follow
  // it. Otherwise a single span is formatted, from its first to its last paragraph.
  const TTextRange span =
      IsCaretFragment(target.get()) ? TTextRange{DocSelection(doc).Caret, DocSelection(doc).Caret} : target->GetSpan();
  (new TFormatTabsOperation(doc, defaultTab, tabTable, span.Start.Pos.Par, LastParOfRange(span)))->ExecuteAndRecord();
  DocState(doc).MarkPageDirty(span.Start.Pos.Par);
  DocState(doc).SaveSelectionToPostActions();
}

// ---------------------------------------------------------------------------
// Resetting to the style

void TDocFormats::ResetFormatToStyle(const TCompoundFragment* fragment, const TTextRange* range, uint8_t kind) {
  // Kind 0 resets the paragraph format, any other value the character format.
  TFragmentGuard target(TargetRanges(Doc(), fragment, range));
  std::vector<TTextRange> runs;
  for (int32_t r = 0; r < target->Count(); ++r)
    for (const TParRun& run : ParRuns(Doc(), *target->GetItem(r),
                                      [this](int32_t p) { return ParFormatGetProp(GetPar(p)->Format, ppStyle); }))
      runs.push_back(run.Range);
  // The runs are complete before the first change, so formatting cannot disturb the grouping. All
  // paragraphs of a run share a style, which is why its first paragraph is enough to find it.
  for (const TTextRange& run : runs) {
    const int32_t style = ParFormatGetProp(GetPar(run.Start.Pos.Par)->Format, ppStyle);
    // Paragraphs whose style index is not valid are left as they are.
    if (!Styles->IsValidIndex(style)) continue;
    TCharFormat charFormat;
    TParFormat parFormat;
    ApplyStyleChain(*Styles->Style(style), &charFormat, &parFormat, 0);
    if (kind != 0) {
      FormatFont(nullptr, &run, charFormat, 0);
    } else {
      // This must come before FormatParagraphs, which would otherwise apply the style's table
      // level and list to the paragraphs.
      KeepStructuralParProps(parFormat);
      FormatParagraphs(nullptr, &run, parFormat);
    }
  }
  DocState(Doc()).SaveSelectionToPostActions();
}

// ---------------------------------------------------------------------------
// Stepping a paragraph property

void TDocFormats::ChangeParagraphProperty(const TCompoundFragment* fragment, const TTextRange* range, uint8_t kind,
                                          int32_t amount) {
  // The two list kinds work paragraph by paragraph in ChangeListLevels. The others go through runs
  // of equal values, and the amount counts only for the two indent kinds; spacing moves in fixed
  // steps of 60.
  if (kind > ppkListLevelUp) return;
  if (kind == ppkListLevelDown || kind == ppkListLevelUp) {
    ChangeListLevels(Doc(), fragment, range, kind == ppkListLevelUp);
    return;
  }
  TFragmentGuard target(TargetRanges(Doc(), fragment, range));
  auto stepped = [this, kind](int32_t p) -> int64_t {
    const TParFormat& f = GetPar(p)->Format;
    switch (kind) {
      case ppkIndent:
      case ppkIndentBody:
        // Both indents are packed into one key, the left one in the upper 32 bits and the
        // first-line one in the lower, so paragraphs share a run only if both agree. The cast to
        // unsigned keeps a negative first-line indent from spilling into the upper half.
        return (int64_t(ParFormatGetProp(f, ppLeftIndent)) << 32) ^ uint32_t(ParFormatGetProp(f, ppFirstIndent));
      case ppkLessSpaceBefore:
      case ppkMoreSpaceBefore: return ParFormatGetProp(f, ppSpaceBefore);
      default: return ParFormatGetProp(f, ppSpaceAfter);
    }
  };
  std::vector<TTextRange> runs;
  for (int32_t r = 0; r < target->Count(); ++r)
    for (const TParRun& run : ParRuns(Doc(), *target->GetItem(r), stepped)) runs.push_back(run.Range);
  // The runs were collected beforehand because formatting changes the very values they are grouped
  // by. The first paragraph of a run speaks for all of it.
  for (const TTextRange& run : runs) {
    const int32_t p = run.Start.Pos.Par;
    const TParFormat& f = GetPar(p)->Format;
    const TPageParams& page = DocSections(Doc()).GetPageGroupSection(p)->PageParams;
    TParFormat change = UndefinedParFormat();
    const int32_t l0 = ParFormatGetProp(f, ppLeftIndent), f0 = ParFormatGetProp(f, ppFirstIndent);
    switch (kind) {
      case ppkIndent:
      case ppkIndentBody: {
        int32_t l = std::clamp(l0 + amount, 0, std::max(0, page.TextWidth));
        // A hanging first line may not pass the margin. With a left indent of 720, a first-line
        // indent of -360 and an amount of -720, the left indent stops at 360 and the first line
        // lands at 0.
        if (f0 < 0) l = std::max(l, -f0);
        // Both indents are set, so FormatParagraphs takes them as given and derives neither. For
        // ppkIndentBody, a left indent of 720 with first-line indent 0 and an amount of 360
        // becomes 1080 and -360, leaving the first line at 720.
        ParFormatSetProp(change, ppLeftIndent, l);
        // The first line moves with the body, or stays where it was.
        ParFormatSetProp(change, ppFirstIndent, kind == ppkIndent ? f0 : l0 + f0 - l);
        break;
      }
      case ppkLessSpaceBefore:
      case ppkLessSpaceAfter: {
        const int n = kind == ppkLessSpaceBefore ? ppSpaceBefore : ppSpaceAfter;
        const int32_t v = ParFormatGetProp(f, n);
        // Steps down by 60 and stops at 0: 100 becomes 40, then 0. The special value -20 goes
        // straight to 0.
        ParFormatSetProp(change, n, v == -20 ? 0 : std::max(0, v - 60));
        break;
      }
      default: {
        const int n = kind == ppkMoreSpaceBefore ? ppSpaceBefore : ppSpaceAfter;
        const int32_t v = ParFormatGetProp(f, n);
        // Here -20 counts as 280, so the first step up gives 340. The limit is 40 percent of the
        // page height, which is 6336 for a height of 15840.
        ParFormatSetProp(change, n, std::min((v == -20 ? 280 : v) + 60, MulDivRound(page.PageHeight, 40, 100)));
        break;
      }
    }
    FormatParagraphs(nullptr, &run, change);
  }
  DocState(Doc()).SaveSelectionToPostActions();
}
