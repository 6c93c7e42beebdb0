/*
 * Derives an index of the document's fields from the start and end marks in paragraph text, and
 * answers lookups from it. Queries first call RebuildFieldIndex, which returns at once unless
 * mfFieldIndexDirty is set; FindBookmark can be told to skip that step. A full pass refills the
 * lists and the OpenAtStart/OpenAtEnd links, while a partial pass only refreshes the positions
 * held in the fields themselves. Both passes redo the locked ranges and invalidate the index-entry
 * list, which GetIndexEntries refills on demand. The range lookups rely on Fields being in order
 * of start mark and on the links to reach enclosing fields.
 */
#include "document/model/objects/FieldIndex.h"

#include <algorithm>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/TextCheckpoints.h"
#include "foundation/TextIds.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/core/TextFormat.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"

namespace {

// General flag bits: bookmark names listed alphabetically; index entries
// sorted by their instruction.
constexpr uint32_t gfSortBookmarks = 1u << 17;
constexpr uint32_t gfSortIndexEntries = 1u << 18;
// Hidden bookmarks (private marks).
constexpr uint8_t kHiddenBookmark = 0x02;

// Sorting and binary search of the bookmark names both go through this comparison. The fixed
// locale keeps the two in agreement; a different order in either one would make FindBookmark miss
// names.
int CompareNames(std::u16string_view a, std::u16string_view b) { return CompareTextForLocale("en-US", a, b, true); }

bool IsListedBookmark(const TField* f) { return f->Kind == fkBookmark && !(f->Flags & kHiddenBookmark); }

// Calls fn(field, isStart, position) for every mark of the paragraph.
template <typename Fn>
void ForEachMark(TPar& par, int32_t index, Fn fn) {
  const uint8_t* p = par.Text->Data();
  const uint8_t* end = p + par.Text->Length();
  int32_t count = 0;
  // Only plain text and object codes advance count, so a mark's position is the index of the
  // character after it. With "ab", a start mark, "c" and an end mark, the field gets the range
  // 2..3.
  while (p < end) {
    if (IsCodeAt(p)) {
      const uint8_t code = CodeAt(p);
      if (IsFieldMark(code)) {
        // A handle whose field no longer exists resolves to null, and its mark is passed over.
        if (TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p))))
          fn(f, code == icFieldStart, MakePos(index, count));
      } else if (IsObjectCode(code)) {
        ++count;
      }
    } else {
      ++count;
    }
    p += ItemSizeAt(p);
  }
}

// The end is exclusive unless asked otherwise: position 3 lies in the range 2..3 only when
// inclusive is true.
bool Contains(const TTextRange& r, const TTextPos& p, bool inclusive) {
  return ComparePos(r.Start.Pos, p) <= 0 && (inclusive ? ComparePos(p, r.End.Pos) <= 0 : ComparePos(p, r.End.Pos) < 0);
}

// Ranges that merely touch count as overlapping, such as 2..5 and 5..8. Callers that need a
// stricter test apply Contains afterwards.
bool Overlaps(const TTextRange& a, const TTextRange& b) {
  return ComparePos(a.Start.Pos, b.End.Pos) <= 0 && ComparePos(b.Start.Pos, a.End.Pos) <= 0;
}

}  // namespace

// Both fragments are held for the life of the state and released in the destructor. Copying is
// deleted, so each is released once.
TFieldIndexState::TFieldIndexState() : LockedRanges(AcquireFragment()), NormalizedLockedRanges(AcquireFragment()) {}

TFieldIndexState::~TFieldIndexState() {
  ReleaseFragment(LockedRanges);
  ReleaseFragment(NormalizedLockedRanges);
}

TDocFields::TDocFields() : FieldIndex(std::make_unique<TFieldIndexState>()) {}

// Defined where TFieldIndexState is complete, because unique_ptr needs the full type to delete it.
TDocFields::~TDocFields() = default;

// Refreshes the positions of marks in paragraphs first to last without scanning the whole
// document. The lists and the open links stay as they were, so this suits edits that move marks
// but neither add nor remove fields. Those need the dirty flag set with PartialFirst left at
// INT32_MIN.
void TDocFields::MarkFieldPositionsDirty(int32_t first, int32_t last) {
  TFieldIndexState& x = *FieldIndex;
  if (Mode(mfFieldIndexDirty)) {
    // A whole rebuild is due anyway; a partial one only widens.
    if (x.PartialFirst != INT32_MIN) {
      x.PartialFirst = std::min(x.PartialFirst, first);
      x.PartialLast = std::max(x.PartialLast, last);
    }
    return;
  }
  // The positions are brought up to date at once: a partial request left
  // waiting would turn the next edit's request for a whole rebuild (the
  // dirty flag set again) into a partial one, and fields that edit added
  // elsewhere would never be found.
  x.PartialFirst = first;
  x.PartialLast = last;
  SetMode(mfFieldIndexDirty, true);
  RebuildFieldIndex();
}

void TDocFields::RebuildFieldIndex() {
  if (!Mode(mfFieldIndexDirty)) return;
  TFieldIndexState& x = *FieldIndex;
  // INT32_MIN in PartialFirst is the resting state, so setting the dirty flag alone asks for a
  // full pass.
  const bool full = x.PartialFirst == INT32_MIN;
  const int32_t first = full ? 0 : std::max(0, x.PartialFirst);
  const int32_t last = full || x.PartialLast == INT32_MAX ? ParCount() - 1 : std::min(x.PartialLast, ParCount() - 1);
  // Fields whose start mark has been passed but whose end mark has not, innermost last. Used only
  // in a full pass.
  std::vector<TField*> open;
  std::vector<TField*> fields, bookmarks, locked;
  for (int32_t i = first; i <= last; ++i) {
    TPar& par = *GetPar(i);
    // A long paragraph edited since it was tidied is tidied here only when
    // it holds a field mark or an inline shape (which tidying places; its
    // checkpoint table counts both): after every edit of a paragraph of
    // 100,000 characters the index is asked about, and tidying it whole
    // each time would be most of the edit's work.  A short one is tidied
    // at once, so that later rebuilds find it tidy.
    if (!(par.Flags & pfNormalized) && par.Text->Length() >= TextCheckpointMinLength()) {
      const TTextCounts counts = CountTextItems(*par.Text);
      if (counts.FieldMarks == 0 && counts.Shapes == 0) continue;
    }
    par.Normalize();
    // Tested after Normalize, so that the flag describes the tidied text.
    if (!(par.Flags & pfFieldMarks)) continue;
    ForEachMark(par, i, [&](TField* f, bool isStart, const TTextPos& pos) {
      if (isStart) {
        f->Range.Start.Pos = pos;
        if (!full) return;
        // For marks in the order A start, B start, A end, B end, B's OpenAtStart is A, A's
        // OpenAtEnd is B, and the other two links are null.
        f->OpenAtStart = open.empty() ? nullptr : open.back();
        f->OpenAtEnd = nullptr;
        fields.push_back(f);
        open.push_back(f);
        if (IsListedBookmark(f)) bookmarks.push_back(f);
        if (f->Kind == fkLocked) locked.push_back(f);
      } else {
        f->Range.End.Pos = pos;
        if (!full) return;
        // Fields may cross, so the one that closes need not be the last opened. It is searched for
        // from the back, and std::next(it).base() turns the reverse iterator into a forward one to
        // the same element.
        const auto it = std::find(open.rbegin(), open.rend(), f);
        if (it != open.rend()) open.erase(std::next(it).base());
        f->OpenAtEnd = open.empty() ? nullptr : open.back();
      }
    });
  }
  if (full) {
    x.Fields = std::move(fields);
    // A renamed bookmark keeps its place in the text but not in the
    // sorted list: the names are sorted again whenever they are out of
    // order.
    const auto byName = [](const TField* a, const TField* b) { return CompareNames(a->Code, b->Code) < 0; };
    // The vectors compare by pointer, so a rename alone leaves them equal and falls to the order
    // check below.
    if (bookmarks != x.Bookmarks) {
      x.Bookmarks = std::move(bookmarks);
      x.SortedBookmarks = x.Bookmarks;
      std::stable_sort(x.SortedBookmarks.begin(), x.SortedBookmarks.end(), byName);
    } else if (!std::is_sorted(x.SortedBookmarks.begin(), x.SortedBookmarks.end(), byName)) {
      std::stable_sort(x.SortedBookmarks.begin(), x.SortedBookmarks.end(), byName);
    }
    x.LockedFields = std::move(locked);
  }
  // Redone after a partial pass too, since a locked field's range may have moved even though the
  // list of locked fields has not changed.
  x.LockedRanges->Reset();
  for (size_t i = 0; i < x.LockedFields.size(); ++i) {
    const TTextRange& r = x.LockedFields[i]->Range;
    // The first range is written over item 0 and the later ones are appended.
    if (i == 0)
      *x.LockedRanges->GetItem(0) = r;
    else
      x.LockedRanges->Insert(x.LockedRanges->Count(), r);
  }
  x.NormalizedLockedRanges->Assign(*x.LockedRanges);
  x.NormalizedLockedRanges->Normalize();
  // Back to the resting state, so that the next bare dirty flag means a full rebuild.
  x.PartialFirst = INT32_MIN;
  x.PartialLast = INT32_MAX;
  SetMode(mfFieldIndexDirty, false);
  SetMode(mfIndexEntryListValid, false);
}

// The pointer leads into the field itself, so a later rebuild changes the range it shows. Use
// GetFieldRange for a copy that stays put.
const TTextRange* TDocFields::GetFieldRangePtr(TField* field) {
  RebuildFieldIndex();
  return &field->Range;
}

void TDocFields::GetFieldRange(TField* field, TTextRange& range) { range = *GetFieldRangePtr(field); }

int32_t TDocFields::FieldCount() {
  RebuildFieldIndex();
  return static_cast<int32_t>(FieldIndex->Fields.size());
}

// The index must lie in 0..FieldCount()-1; it is not checked here.
TField* TDocFields::GetField(int32_t index) {
  RebuildFieldIndex();
  return FieldIndex->Fields[static_cast<size_t>(index)];
}

// Returns the fields that overlap or touch the range. Binary search on the start positions gives a
// window lo..hi, which is filtered by Overlaps; enclosing fields that began before the window are
// then added through the open links, outermost first.
std::vector<TField*> TDocFields::GetFieldsInRange(const TTextRange& range) {
  RebuildFieldIndex();
  const std::vector<TField*>& all = FieldIndex->Fields;
  std::vector<TField*> out;
  if (all.empty()) return out;
  // Index of the first field that starts at or after p, or the field count when there is none.
  auto lower = [&](const TTextPos& p) {
    return static_cast<int32_t>(
        std::lower_bound(all.begin(), all.end(), p,
                         [](const TField* f, const TTextPos& q) { return ComparePos(f->Range.Start.Pos, q) < 0; }) -
        all.begin());
  };
  const int32_t n = static_cast<int32_t>(all.size());
  int32_t lo = lower(range.Start.Pos);
  int32_t hi = lower(range.End.Pos);
  if (lo > 0) {
    --lo;
    // Steps back over neighbours that reach the range and stops at the first that ends before it.
    while (lo > 0 && ComparePos(all[lo - 1]->Range.Start.Pos, range.End.Pos) <= 0) {
      if (ComparePos(all[lo - 1]->Range.End.Pos, range.Start.Pos) < 0) break;
      --lo;
    }
    // Only the first step back was taken without a check on the field's end, so only that step may
    // need undoing.
    if (ComparePos(all[lo]->Range.End.Pos, range.Start.Pos) < 0) ++lo;
  }
  hi = std::max(hi, lo);
  // Fields that start exactly at the range's end belong to the window. With starts 0, 4 and 9, the
  // range 5..9 gives hi = 2 and keeps the field at 9; the range 5..8 also gives 2, but 9 > 8 moves
  // hi back to 1.
  if (hi < n) {
    while (hi + 1 < n && ComparePos(all[hi + 1]->Range.Start.Pos, range.End.Pos) <= 0) ++hi;
    if (hi > lo && ComparePos(all[hi]->Range.Start.Pos, range.End.Pos) > 0) --hi;
  } else {
    hi = n - 1;
  }
  for (int32_t i = lo; i <= hi && i < n; ++i)
    if (Overlaps(all[i]->Range, range)) out.push_back(all[i]);
  auto listed = [&](TField* f) { return std::find(out.begin(), out.end(), f) != out.end(); };
  // The fields still open where the range starts: each is open at the
  // start of the last field that starts before it, however many fields
  // that closed lie between (the walk back above stops at the first).
  std::vector<TField*> open;
  // Take A 0..50 holding B 2..3 and C 5..6, and the range 10..12. The walk back stops at B and
  // drops C, so A is missed; here C is the last field before 10, and its OpenAtStart leads to A.
  if (const int32_t last = lower(range.Start.Pos) - 1; last >= 0)
    for (TField* f = all[last]; f; f = f->OpenAtStart)
      if (!listed(f) && Overlaps(f->Range, range)) open.push_back(f);
  out.insert(out.begin(), open.rbegin(), open.rend());
  if (!out.empty()) {
    std::vector<TField*> before;
    for (TField* f = out.front()->OpenAtStart; f; f = f->OpenAtStart)
      if (!listed(f) && Overlaps(f->Range, range)) before.push_back(f);
    out.insert(out.begin(), before.rbegin(), before.rend());
    for (TField* f = out.back()->OpenAtEnd; f; f = f->OpenAtEnd)
      if (!listed(f) && Overlaps(f->Range, range)) out.push_back(f);
  } else {
    // No field starts near the range: the fields open around it.
    for (int32_t i = std::min(lo, n - 1); i >= 0; --i) {
      if (Contains(all[i]->Range, range.Start.Pos, true)) {
        for (TField* f = all[i]; f; f = f->OpenAtStart)
          if (Contains(f->Range, range.Start.Pos, true) && !listed(f)) out.insert(out.begin(), f);
        break;
      }
    }
  }
  return out;
}

// Finds the innermost matching field at a position. The value 255 matches any typeId; as a kind it
// matches all but bookmarks, note bodies, headers and footers, locked ranges and drop caps. The
// range is written only when a field is found.
TField* TDocFields::FindFieldAt(const TTextPos& pos, TTextRange* range, const TFieldTypeSet* excluded, uint8_t typeId,
                                uint8_t kind) {
  TTextRange at;
  MakeRangeFromPositions(at, pos, pos);
  TField* best = nullptr;
  for (TField* f : GetFieldsInRange(at)) {
    if (kind == 255) {
      if (f->Kind == fkBookmark || f->Kind == fkNoteBody || f->Kind == fkHeaderFooter || f->Kind == fkLocked ||
          f->Kind == fkDropCap)
        continue;
    } else if (f->Kind != kind) {
      continue;
    }
    if (typeId != 255 && f->TypeId != typeId) continue;
    // The set is consulted only for type ids below 96; higher ones are never excluded.
    if (excluded && f->TypeId < 96 && excluded->test(f->TypeId)) continue;
    const bool inclusive = Mode(mfFieldEndInclusive) || kind == fkNoteBody || kind == fkHeaderFooter;
    // GetFieldsInRange also returns fields that only touch the position, so the end rule is
    // applied here.
    if (!Contains(f->Range, pos, inclusive)) continue;
    // A candidate replaces the best only if it lies within it; for equal ranges the later one
    // wins. At position 6, a field 5..8 beats one of 0..20.
    if (!best || (ComparePos(f->Range.Start.Pos, best->Range.Start.Pos) >= 0 &&
                  ComparePos(f->Range.End.Pos, best->Range.End.Pos) <= 0))
      best = f;
  }
  if (best && range) *range = best->Range;
  return best;
}

TField* TDocFields::FindFieldOfTypeAt(const TTextPos& pos, uint8_t typeId) {
  return FindFieldAt(pos, nullptr, nullptr, typeId, fkField);
}

TField* TDocFields::FindFieldOfKindAt(const TTextPos& pos, uint8_t kind) {
  return FindFieldAt(pos, nullptr, nullptr, 255, kind);
}

// Adds to the list without clearing it and skips fields already there, so a field spanning two
// fragment items appears once. A fragment takes precedence over a range, and with neither nothing
// is added. Here kind 255 admits every kind.
void TDocFields::CollectFields(const TCompoundFragment* fragment, const TTextRange* range, std::vector<TField*>& list,
                               uint8_t typeId, uint8_t kind) {
  auto collect = [&](const TTextRange& r) {
    for (TField* f : GetFieldsInRange(r)) {
      if (kind != 255 && f->Kind != kind) continue;
      if (typeId != 255 && f->TypeId != typeId) continue;
      if (!Overlaps(f->Range, r)) continue;
      if (std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
    }
  };
  if (fragment)
    for (int32_t i = 0; i < fragment->Count(); ++i) collect(*fragment->GetItem(i));
  else if (range)
    collect(*range);
}

bool TDocFields::HeaderFooterHasFieldOf(const TFieldTypeSet& types) {
  if (StoryCounts[stHeadersFooters] <= 0) return false;
  const int32_t first = StoryStart(stHeadersFooters);
  RebuildFieldIndex();
  for (TField* f : FieldIndex->Fields)
    if (f->Kind == fkField && f->TypeId < 96 && types.test(f->TypeId) && f->Range.Start.Pos.Par >= first) return true;
  return false;
}

// The list is refilled after any rebuild, partial ones included, because each clears the valid
// flag. The stable sort keeps entries with equal text in document order. The returned reference is
// to the shared list, which a later call may refill.
const std::vector<TField*>& TDocFields::GetIndexEntries() {
  RebuildFieldIndex();
  TFieldIndexState& x = *FieldIndex;
  if (!Mode(mfIndexEntryListValid)) {
    x.IndexEntries.clear();
    for (TField* f : x.Fields)
      if (f->IsIndexEntry()) x.IndexEntries.push_back(f);
    if (GeneralOptions.Flags & gfSortIndexEntries)
      std::stable_sort(x.IndexEntries.begin(), x.IndexEntries.end(), [](const TField* a, const TField* b) {
        return CompareTextForLocale("", a->Code, b->Code, false) < 0;
      });
    SetMode(mfIndexEntryListValid, true);
  }
  return x.IndexEntries;
}

std::vector<std::u16string> TDocFields::GetBookmarkNames() {
  RebuildFieldIndex();
  const auto& list = (GeneralOptions.Flags & gfSortBookmarks) ? FieldIndex->SortedBookmarks : FieldIndex->Bookmarks;
  std::vector<std::u16string> names;
  for (TField* f : list) names.push_back(f->Code);
  return names;
}

// The comparison ignores case, and hidden bookmarks are not found because they are never listed.
// With mfNoBookmarkIndexRebuild set, the search uses the sorted list as it stands, even if the
// index is dirty.
TField* TDocFields::FindBookmark(std::u16string_view name) {
  if (!Mode(mfNoBookmarkIndexRebuild)) RebuildFieldIndex();
  const auto& sorted = FieldIndex->SortedBookmarks;
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                                   [](const TField* f, std::u16string_view n) { return CompareNames(f->Code, n) < 0; });
  return it != sorted.end() && CompareNames((*it)->Code, name) == 0 ? *it : nullptr;
}

bool TDocFields::BookmarkExists(std::u16string_view name) { return FindBookmark(name) != nullptr; }

// Builds an unused name from the selected text, or from the caret to the end of the word when the
// range is empty. Assuming a space is a delimiter, "2024 plan" becomes "_2024_plan", and if that
// name is taken, "_2024_plan_1".
void TDocFields::SuggestBookmarkName(const TTextRange& range, std::u16string& name) {
  TDoc& doc = Doc();
  TTextRange r = range;
  if (IsEmptyRange(r)) {
    r.Start = DocSelection(doc).Caret;
    r.End = DocSelection(doc).Caret;
    TParText text(*GetPar(DocSelection(doc).Caret.Pos.Par));
    int32_t e = DocSelection(doc).Caret.Pos.Offset;
    // The paragraph's last character, its mark, is left out of the word.
    const int32_t mark = GetParLength(DocSelection(doc).Caret.Pos.Par) - 1;
    while (e < mark && !IsWordDelimiter(text.Text[e])) ++e;
    r.End.Pos.Offset = e;
  }
  std::u16string text;
  // At most 40 characters are taken from the text; the leading underscore and the number suffix
  // may add to that.
  for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par && p < ParCount() && text.size() < 40; ++p) {
    TParText t(*GetPar(p));
    const int32_t from = p == r.Start.Pos.Par ? r.Start.Pos.Offset : 0;
    const int32_t to = p == r.End.Pos.Par ? r.End.Pos.Offset : GetParLength(p);
    for (int32_t i = from; i < to && text.size() < 40; ++i) text += t.Text[i];
  }
  for (char16_t& c : text)
    if (IsWordDelimiter(c) || QuoteChars.Contains(c)) c = u'_';
  if (!text.empty() && text[0] >= u'0' && text[0] <= u'9') text.insert(text.begin(), u'_');
  while (!text.empty() && text.back() == u'_') text.pop_back();
  if (!text.empty() && !BookmarkExists(text)) {
    name = text;
    return;
  }
  // Text made only of replaced characters has been stripped to nothing by now and gets the
  // localized numbered name. The count rises until a name is free.
  for (int32_t n = 1;; ++n) {
    const std::u16string candidate = text.empty() ? Utf8ToUtf16(::Format(Txt(txtBookmarkNumbered), {n}))
                                                  : text + u"_" + Utf8ToUtf16(std::to_string(n));
    if (!BookmarkExists(candidate)) {
      name = candidate;
      return;
    }
  }
}

// Refers to the shared fragment, whose contents the next rebuild replaces.
const TCompoundFragment& TDocFields::GetLockedRanges() {
  RebuildFieldIndex();
  return *FieldIndex->NormalizedLockedRanges;
}
