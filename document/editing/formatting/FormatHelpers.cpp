/*
 * Works out what a formatting command applies to and cuts it into pieces that can be formatted
 * alike. TargetRanges gives callers a fragment of their own, which a TFragmentGuard releases at
 * the end of the scope. CharPropertyRuns and ParRuns then split one of its ranges by character
 * value or by paragraph key. ChangeListLevels is the one routine here that formats the document,
 * sending list paragraphs through ApplyStyle or FormatParagraphs.
 */
#include "document/editing/formatting/FormatHelpers.h"

#include <algorithm>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/TextPositions.h"

// The caller owns the result and must release it. A range wins over a fragment when both are
// given, and the stored selection is also used when the caret's paragraph number is out of bounds.
TCompoundFragment* TargetRanges(TDoc& doc, const TCompoundFragment* fragment, const TTextRange* range) {
  TCompoundFragment* f = nullptr;
  if (range) {
    f = FragmentFromRange(*range);
  } else if (fragment) {
    f = CloneFragment(*fragment);
  } else if (DocSelection(doc).HasSelection() || DocSelection(doc).Caret.Pos.Par < 0 ||
             DocSelection(doc).Caret.Pos.Par >= DocCore(doc).ParCount()) {
    f = CloneFragment(*DocSelection(doc).Selection);
  } else {
    // Without a selection the caret is the target: the empty selection is
    // not moved along with the caret.
    TTextRange atCaret;
    MakeEmptyRange(atCaret, DocSelection(doc).Caret.Pos.Par, DocSelection(doc).Caret.Pos.Offset);
    f = FragmentFromRange(atCaret);
  }
  DocSelection(doc).NormalizeFragment(*f);
  return f;
}

// A range from paragraph 3 to offset 0 of paragraph 5 gives 4. An empty range at offset 0 of
// paragraph 5 gives 5, because it starts in that paragraph too.
int32_t LastParOfRange(const TTextRange& r) {
  return r.End.Pos.Offset == 0 && r.End.Pos.Par > r.Start.Pos.Par ? r.End.Pos.Par - 1 : r.End.Pos.Par;
}

void ResolveExclusiveCharProps(TCharFormat& request) {
  auto set = [&](int n) { return request[n] != UndefinedProp && request[n] != 0; };
  auto clear = [&](std::initializer_list<int> props) {
    for (int n : props) request[n] = 0;
  };
  // Going down from the highest number lets a winner zero its rivals before their turn comes. The
  // zero is a defined value, so the request also switches the rivals off in the text. Shadow and
  // outline do not clear each other.
  for (int n = CharPropCount - 1; n >= 0; --n) {
    if (!set(n)) continue;
    switch (n) {
      case cpStrike: clear({cpDoubleStrike}); break;
      case cpDoubleStrike: clear({cpStrike}); break;
      case cpSmallCaps: clear({cpAllCaps}); break;
      case cpAllCaps: clear({cpSmallCaps}); break;
      case cpShadow:
      case cpOutline: clear({cpEmboss, cpEngrave}); break;
      case cpEmboss: clear({cpShadow, cpOutline, cpEngrave}); break;
      case cpEngrave: clear({cpShadow, cpOutline, cpEmboss}); break;
      default: break;
    }
  }
}

// Runs do not cross paragraphs, and their offsets count characters, not the inline codes between
// them.
std::vector<TValueRun> CharPropertyRuns(TDoc& doc, const TTextRange& range, int property) {
  std::vector<TValueRun> runs;
  const TCharFormat defaults = GetDefaultCharFormat();
  for (int32_t p = range.Start.Pos.Par; p <= range.End.Pos.Par && p < DocCore(doc).ParCount(); ++p) {
    const TPar& par = *DocCore(doc).GetPar(p);
    const int32_t from = p == range.Start.Pos.Par ? range.Start.Pos.Offset : 0;
    const int32_t to = p == range.End.Pos.Par ? std::min(range.End.Pos.Offset, par.CharCount) : par.CharCount;
    if (to <= from) continue;
    // Each paragraph starts from the default value, so its codes are read from the beginning even
    // when the range starts further in.
    int32_t value = defaults[property];
    const uint8_t* q = par.Text->Data();
    const uint8_t* end = q + par.Text->Length();
    for (int32_t c = 0; q < end && c < to; q += ItemSizeAt(q)) {
      // Codes other than object codes take no character position, hence the jump past the counter;
      // an object code counts as one character.
      if (IsCodeAt(q) && !IsObjectCode(CodeAt(q))) {
        if (CodeAt(q) == property) value = CodeValueAt(q) == UndefinedProp ? defaults[property] : CodeValueAt(q);
        continue;
      }
      if (c >= from) {
        if (!runs.empty() && runs.back().Par == p && runs.back().To == c && runs.back().Value == value)
          ++runs.back().To;
        else
          runs.push_back({p, c, c + 1, value});
      }
      ++c;
    }
  }
  return runs;
}

// With a range from offset 5 of paragraph 2 to offset 0 of paragraph 5 and keys A, A, B, the runs
// are paragraph 2 from offset 5 through the end of 3, and the whole of 4.
std::vector<TParRun> ParRuns(TDoc& doc, const TTextRange& range, const std::function<int64_t(int32_t)>& key) {
  std::vector<TParRun> runs;
  const int32_t first = range.Start.Pos.Par, last = LastParOfRange(range);
  int32_t runStart = first;
  auto close = [&](int32_t runLast) {
    TParRun run{};
    run.Range.Start.Pos = MakePos(runStart, runStart == first ? range.Start.Pos.Offset : 0);
    // The range's own end offset holds only if its end paragraph is formatted; when LastParOfRange
    // stepped back one, the run ends at the full paragraph length.
    const int32_t endOffset =
        runLast == last && last == range.End.Pos.Par ? range.End.Pos.Offset : DocCore(doc).GetParLength(runLast);
    run.Range.End.Pos = MakePos(runLast, endOffset);
    runs.push_back(run);
  };
  for (int32_t p = first + 1; p <= last; ++p) {
    if (key(p) != key(p - 1) || DocCore(doc).GetPar(p - 1)->GetEndingSection()) {
      close(p - 1);
      runStart = p;
    }
  }
  if (first <= last && first < DocCore(doc).ParCount()) close(last);
  return runs;
}

void KeepStructuralParProps(TParFormat& change) {
  ParFormatClearProp(change, ppTableLevel);
  ParFormatClearProp(change, ppCollapsed);
  const int32_t list = ParFormatGetProp(change, ppList);
  // List 0 would mean removal from the list, so it is dropped together with the level.
  if (list == 0 || list == UndefinedProp) {
    ParFormatClearProp(change, ppList);
    ParFormatClearProp(change, ppListLevel);
  }
}

void ChangeListLevels(TDoc& doc, const TCompoundFragment* fragment, const TTextRange* range, bool up) {
  TFragmentGuard target(TargetRanges(doc, fragment, range));
  for (int32_t r = 0; r < target->Count(); ++r) {
    const TTextRange rr = *target->GetItem(r);
    for (int32_t p = rr.Start.Pos.Par; p <= LastParOfRange(rr); ++p) {
      TAutoList* list = DocLists(doc).GetParList(p);
      if (!list) continue;
      const int32_t level = DocLists(doc).GetParListLevel(p);
      // Levels run from 0 to ListLevelCount - 1; a paragraph already at the limit is left alone.
      if ((up && level >= ListLevelCount - 1) || (!up && level <= 0)) continue;
      const int32_t next = up ? level + 1 : level - 1;
      TTextRange par;
      MakeParRange(par, p, 0, DocCore(doc).GetParLength(p));
      const TStyle* style = DocCore(doc).GetPar(p)->GetStyle();
      const int32_t styleList = style ? ParFormatGetProp(style->ParFormat, ppList) : 0;
      // When the paragraph's style carries the list, the level changes by switching to the style
      // tied to the next level. Without such a style the paragraph stays as it is.
      if (styleList != 0 && styleList != UndefinedProp) {
        const int32_t other = DocFormats(doc).Styles->FindByListLevel(styleList, next);
        if (other >= 0) DocFormats(doc).ApplyStyle(nullptr, &par, other, false, nullptr, nullptr);
        continue;
      }
      TParFormat change = UndefinedParFormat();
      ParFormatSetProp(change, ppListLevel, next);
      const TParFormat& levelFormat = list->Levels[next].ParFormat;
      // The indents are taken only as a pair, since FormatParagraphs would derive the missing one
      // from the paragraph's present indents.
      if (!ParFormatIsUndefined(levelFormat, ppLeftIndent) && !ParFormatIsUndefined(levelFormat, ppFirstIndent)) {
        ParFormatSetProp(change, ppLeftIndent, ParFormatGetProp(levelFormat, ppLeftIndent));
        ParFormatSetProp(change, ppFirstIndent, ParFormatGetProp(levelFormat, ppFirstIndent));
      }
      DocFormats(doc).FormatParagraphs(nullptr, &par, change);
    }
  }
  DocState(doc).SaveSelectionToPostActions();
}
