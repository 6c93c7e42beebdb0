// Formatting runs and the similar-format selection.
#include "document/editing/formatruns/FormatRuns.h"

#include <algorithm>
#include <memory>

#include "document/editing/dispatch/ScopedOptionBits.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/Memory.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"

TRevealedFormatting::~TRevealedFormatting() { Clear(); }

// The index is emptied along with the list, so the next Find starts from nothing. The entries
// don't release their fragments themselves, so this must happen before the list is cleared.
void TRevealedFormatting::Clear() {
  for (TRunEntry& e : Entries) ReleaseFragment(e.Fragment);
  Entries.clear();
  FFirst.clear();
  FNext.clear();
}

namespace {

// Both halves pass through uint32_t so that a negative value is not sign-extended into the id's
// half: id 2 with value -1 gives 0x00000002FFFFFFFF.
uint64_t PairKey(int32_t id, int32_t value) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(id)) << 32) | static_cast<uint32_t>(value);
}

}  // namespace

// The returned pointer points into Entries, so appending an entry may invalidate it. Without an
// extra key the earliest entry of the pair is returned, whatever its ExtraKey.
TRunEntry* TRevealedFormatting::Find(int32_t id, int32_t value, const int32_t* extraKey) {
  // A list cut short from outside is indexed afresh.
  if (FNext.size() > Entries.size()) {
    // The check goes by count alone: the Id and Value of an entry already indexed must not be
    // changed in place, or it stays filed under its old pair.
    FFirst.clear();
    FNext.clear();
  }
  // The entries appended since the last search join the index, each at
  // the end of its pair's chain so that the first added is found first.
  for (size_t i = FNext.size(); i < Entries.size(); ++i) {
    const uint64_t key = PairKey(Entries[i].Id, Entries[i].Value);
    const int32_t index = static_cast<int32_t>(i);
    FNext.push_back(-1);
    // The pair holds the chain's first and last index, so appending needs no walk. If entries 0
    // and 3 share a pair, the map holds {0, 3}, FNext[0] is 3 and FNext[3] is -1.
    auto [at, fresh] = FFirst.try_emplace(key, std::pair<int32_t, int32_t>{index, index});
    if (fresh) continue;
    FNext[static_cast<size_t>(at->second.second)] = index;
    at->second.second = index;
  }
  const auto at = FFirst.find(PairKey(id, value));
  if (at == FFirst.end()) return nullptr;
  // The extra key is not part of the hashed key, so entries that differ in it alone share a chain
  // and are told apart here.
  for (int32_t i = at->second.first; i >= 0; i = FNext[static_cast<size_t>(i)]) {
    TRunEntry& e = Entries[static_cast<size_t>(i)];
    if (!extraKey || e.ExtraKey == *extraKey) return &e;
  }
  return nullptr;
}

TFormatRunState::TFormatRunState()
    : PreviewFragment(AcquireFragment()),
      SavedSelection(AcquireFragment()),
      Occurrences(AcquireFragment()),
      LayerSaved(AcquireFragment()) {
  CharFormatClear(CharSummary);
  ParSummary = UndefinedParFormat();
}

// Recorded and Compared are made on demand and may still be nil; the other four fragments exist
// from construction on. The tables release their entries' fragments in their own destructors.
TFormatRunState::~TFormatRunState() {
  if (Recorded) ReleaseFragment(Recorded);
  for (TCompoundFragment* f : Compared)
    if (f) ReleaseFragment(f);
  ReleaseFragment(PreviewFragment);
  ReleaseFragment(SavedSelection);
  ReleaseFragment(Occurrences);
  ReleaseFragment(LayerSaved);
}

TFormatRunState& FormatRunState(TDoc& doc) {
  if (!DocFormats(doc).FormatRuns) DocFormats(doc).FormatRuns = std::make_shared<TFormatRunState>();
  return *DocFormats(doc).FormatRuns;
}

namespace {

// Applies a format code to a format: a value is the property's new value;
// the undefined marker brings the default back.
void ApplyFormatCode(TCharFormat& format, uint8_t code, int32_t value, const TCharFormat& defaults) {
  format[code] = value == UndefinedProp ? defaults[code] : value;
}

// The special-character kind of the third table for an object code, 0 for
// none.
int32_t SpecialKindOfCode(uint8_t code, int32_t value) {
  switch (code) {
    case icSpecialChar: {
      // The low byte alone tells which character it is; higher bits of the value are ignored.
      const int32_t kind = value & 0xff;
      switch (kind) {
        case chColumnBreak:
        case chLineBreak:
        case chPageBreak:
        case chTab:
        case chNonBreakingSpace:
        case chNonBreakingHyphen:
        case chOptionalHyphen: return kind;
        default: return 0;
      }
    }
    case icSectionBreak: return chSectionBreak;
    case icShape: return chShape;
    default: return 0;
  }
}

// En space, em space, four-per-em space, en dash and em dash: the plain characters that the third
// table lists besides the object codes.
bool IsRecordedSpace(char16_t c) { return c == 0x2002 || c == 0x2003 || c == 0x2005 || c == 0x2013 || c == 0x2014; }

// Scans paragraph parts and files what it finds in the state's tables. Parts must come in document
// order, because a new run is compared with the last range of its entry and no other.
class TRunCollector {
 public:
  TRunCollector(TDoc& doc, TFormatRunState& state) : Doc(doc), State(state) {}

  // Adds a run to the entry of its property and value, making the entry if needed. A run that
  // touches or continues the entry's last range lengthens it: 0 to 5 followed by 5 to 9 becomes 0
  // to 9.
  void Record(int table, int32_t id, int32_t value, int32_t par, int32_t start, int32_t end, int32_t extraKey = 0) {
    TRevealedFormatting& t = State.Tables[table];
    // These two properties are split by their companion as well: paragraphs with left indent 36
    // but first-line indents 0 and 18 get two entries.
    const bool keyed = table == frParagraph && (id == ppLeftIndent || id == ppLineSpacing);
    TRunEntry* entry = t.Find(id, value, keyed ? &extraKey : nullptr);
    if (!entry) {
      t.Entries.push_back(TRunEntry{id, value, extraKey, AcquireFragment()});
      // A newly acquired fragment already has one range, which is filled in here; adding another
      // would leave the initial one in the list.
      MakeRange(*t.Entries.back().Fragment->GetItem(0), par, start, par, end);
      return;
    }
    TTextRange& last = *entry->Fragment->Last();
    // Special characters are not joined, so two tabs in a row stay two ranges and can be listed
    // one by one.
    if (table != frSpecial) {
      const bool samePar = last.End.Pos.Par == par && last.End.Pos.Offset >= start;
      bool follows = false;
      if (start == 0 && par > 0) {
        // A row end between two cells does not break a run. If paragraph 6 is a row end, a run
        // starting at paragraph 7 may continue a range that ends with paragraph 5, or one already
        // extended over paragraph 6.
        int32_t previous = par - 1;
        if (DocTables(Doc).IsRowEndPar(previous) && previous > 0) previous = previous - 1;
        follows = (last.End.Pos.Par == previous && last.End.Pos.Offset >= DocCore(Doc).GetParLength(previous)) ||
                  (last.End.Pos.Par == par - 1 && last.End.Pos.Offset >= DocCore(Doc).GetParLength(par - 1));
        // Paragraphs with adjacent numbers can belong to different stories, and a range must not
        // cross from one into the other.
        follows = follows && DocCore(Doc).GetStoryOfPar(last.End.Pos.Par) == DocCore(Doc).GetStoryOfPar(par);
      }
      if (samePar || follows) {
        // Within one paragraph the farther end wins, so an overlapping run can't shorten the
        // range. When the range comes from an earlier paragraph, its old offset means nothing here
        // and the new end is taken.
        last.End.Pos = MakePos(par, std::max(end, samePar ? last.End.Pos.Offset : end));
        return;
      }
    }
    entry->Fragment->Add(par, start, par, end);
  }

  // A row end adds nothing of its own: the runs that reach the end of the
  // paragraph before it go over it.
  void ExtendOverRowEnd(int32_t par) {
    if (par <= 0) return;
    const int32_t previousEnd = DocCore(Doc).GetParLength(par - 1);
    for (int table : {frCharacter, frParagraph})
      for (TRunEntry& e : State.Tables[table].Entries) {
        TTextRange& last = *e.Fragment->Last();
        if (last.End.Pos.Par == par - 1 && last.End.Pos.Offset >= previousEnd) last.End.Pos = MakePos(par, 1);
      }
  }

  // Files the run under each character property except the character style. When a code changes
  // one property, the others are filed again with the same value and Record joins them, so only
  // the changed property gets a new range. Two codes at one position give an empty run, which is
  // dropped.
  void EndCharRun(const TCharFormat& format, int32_t par, int32_t start, int32_t end) {
    if (end <= start) return;
    for (int n = 0; n < CharPropCount; ++n)
      if (n != cpCharStyle && !(DirectOnly && format[n] == StyleChar[n]))
        Record(frCharacter, n, format[n], par, start, end);
  }

  // Direct-only analysis: the formats the paragraph's style gives, which
  // are not reported.
  void TakeStyleFormats(const TParFormat& format) {
    if (!DirectOnly) return;
    // An invalid style index falls back to style 0. With no styles at all, the comparison is
    // against the default character format and no paragraph properties.
    const int32_t index = ParFormatGetProp(format, ppStyle);
    const TStyle* style =
        DocFormats(Doc).Styles && DocFormats(Doc).Styles->IsValidIndex(index) ? DocFormats(Doc).Styles->Style(index)
        : DocFormats(Doc).Styles && DocFormats(Doc).Styles->Count() > 0       ? DocFormats(Doc).Styles->Style(0)
                                                                              : nullptr;
    // Both are reset for each paragraph, so that nothing from the previous paragraph's style chain
    // remains where this one sets nothing.
    StyleChar = GetDefaultCharFormat();
    StylePar = UndefinedParFormat();
    if (style) ApplyStyleChain(*style, &StyleChar, &StylePar, 0);
  }
  // The paragraph style itself is exempt, so direct-only mode still reports it.
  bool StyleGives(const TParFormat& f, int n) const {
    return DirectOnly && n != ppStyle && !ParFormatIsUndefined(StylePar, n) &&
           ParFormatGetProp(StylePar, n) == ParFormatGetProp(f, n);
  }

  // Records the part of a paragraph from start up to end, where a negative end means the
  // paragraph's end. Empty parts and continuations of merged cells record nothing.
  void ScanPart(int32_t par, int32_t start, int32_t end) {
    if (DocTables(Doc).IsRowEndPar(par)) {
      ExtendOverRowEnd(par);
      return;
    }
    if (DocTables(Doc).IsMergedCellContinuation(par)) return;
    TPar& p = *DocCore(Doc).GetPar(par);
    if (end < 0 || end > p.CharCount) end = p.CharCount;
    if (start >= end) return;
    // Paragraph properties (in direct-only mode those the style does not
    // give; an indent or spacing counts with its companion property).
    const TParFormat& f = p.Format;
    TakeStyleFormats(f);
    // The pair is left out only if the style gives both halves: a paragraph with the style's left
    // indent but its own first-line indent is still recorded.
    if (!ParFormatIsUndefined(f, ppLeftIndent) && !(StyleGives(f, ppLeftIndent) && StyleGives(f, ppFirstIndent)))
      Record(frParagraph, ppLeftIndent, ParFormatGetProp(f, ppLeftIndent), par, start, end,
             ParFormatGetProp(f, ppFirstIndent));
    if (!ParFormatIsUndefined(f, ppLineSpacing) && !(StyleGives(f, ppLineSpacing) && StyleGives(f, ppLineRule)))
      Record(frParagraph, ppLineSpacing, ParFormatGetProp(f, ppLineSpacing), par, start, end,
             ParFormatGetProp(f, ppLineRule));
    for (int n = ppRightIndent; n < ParPropCount; ++n) {
      // SelectSimilarFormatting skips the same span of properties, so it doesn't search for
      // entries that are not made here.
      if (n >= ppList && n <= ppCollapsed) continue;
      if (!ParFormatIsUndefined(f, n) && !StyleGives(f, n))
        Record(frParagraph, n, ParFormatGetProp(f, n), par, start, end);
    }
    // Characters: runs of equal formats between the format codes.
    const TCharFormat defaults = GetDefaultCharFormat();
    // The walk starts at the beginning of the buffer even when the part starts later, because the
    // codes before it decide the format in force at start.
    TCharFormat format = defaults;
    const uint8_t* data = p.Text->Data();
    const uint8_t* bufferEnd = data + p.Text->Length();
    int32_t c = 0, runStart = start;
    // q moves through bytes while c counts characters: a format code takes buffer space but no
    // character position, an object code counts as one character, and a plain character takes two
    // bytes.
    for (const uint8_t* q = data; q < bufferEnd && c < end;) {
      if (IsCodeAt(q)) {
        const uint8_t code = CodeAt(q);
        const int32_t value = CodeValueAt(q);
        if (IsFormatCode(code)) {
          // For the part 5 to 12 with codes at 3 and 8, the first code just changes the format,
          // the second files 5 to 8 and starts a new run, and the call after the loop files 8 to
          // 12.
          if (c > start) EndCharRun(format, par, runStart, c);
          if (c >= start) runStart = c;
          ApplyFormatCode(format, code, value, defaults);
        } else if (IsObjectCode(code)) {
          if (c >= start)
            if (const int32_t kind = SpecialKindOfCode(code, value)) Record(frSpecial, kind, kind, par, c, c + 1);
          ++c;
        }
        q += InlineCodeSize;
        continue;
      }
      const char16_t ch = CharAt(q);
      if (c >= start && IsRecordedSpace(ch)) Record(frSpecial, ch, ch, par, c, c + 1);
      ++c;
      q += 2;
    }
    EndCharRun(format, par, std::max(runStart, start), std::min(c, end));
  }

  TDoc& Doc;
  TFormatRunState& State;
  // Read once at construction, so the option bits must be set before the collector is made.
  bool DirectOnly = (GeneralOptions.Flags & gfRevealDirectOnly) != 0;
  TCharFormat StyleChar{};
  TParFormat StylePar{};
};

}  // namespace

// A fragment equal to the recorded one returns at once with the tables as they stand. A caller
// that needs a fresh scan resets Recorded first, as SelectSimilarFormatting does.
void TDocFormats::CollectFormatRuns(const TCompoundFragment& fragment) {
  TDoc& doc = Doc();
  TFormatRunState& state = FormatRunState(doc);
  if (state.Recorded && state.Recorded->Equals(fragment)) return;
  for (TRevealedFormatting& t : state.Tables) t.Clear();
  state.TablesTouched.clear();
  TRunCollector collector(doc, state);
  {
    TPushedMode raw(*this, mfIgnoreFieldResults);
    for (int32_t i = 0; i < fragment.Count(); ++i) {
      const TTextRange& r = *fragment.GetItem(i);
      for (int32_t par = r.Start.Pos.Par; par <= r.End.Pos.Par && par < ParCount(); ++par) {
        // A range from offset 4 of paragraph 2 to offset 3 of paragraph 4 is scanned as 4 to the
        // end, the whole of paragraph 3, then 0 to 3.
        const int32_t start = par == r.Start.Pos.Par ? r.Start.Pos.Offset : 0;
        const int32_t end = par == r.End.Pos.Par ? r.End.Pos.Offset : -1;
        collector.ScanPart(par, start, end);
        if (DocTables(doc).IsTablePar(par)) {
          TTextRange table;
          DocTables(doc).GetTableRange(par, table);
          const bool known = std::any_of(state.TablesTouched.begin(), state.TablesTouched.end(),
                                         [&](const TTextRange& t) { return RangesEqual(t, table); });
          if (!known) state.TablesTouched.push_back(table);
        }
      }
    }
  }
  // The properties whose one run covers the whole fragment.
  CharFormatClear(state.CharSummary);
  state.ParSummary = UndefinedParFormat();
  // A property with several values in the fragment has no entry that covers it all, so it stays
  // undefined in the summary.
  for (TRunEntry& e : state.Tables[frCharacter].Entries)
    if (DocSelection(doc).FragmentsEquivalent(*e.Fragment, fragment)) state.CharSummary[e.Id] = e.Value;
  for (TRunEntry& e : state.Tables[frParagraph].Entries)
    if (DocSelection(doc).FragmentsEquivalent(*e.Fragment, fragment)) {
      ParFormatSetProp(state.ParSummary, e.Id, e.Value);
      if (e.Id == ppLeftIndent) ParFormatSetProp(state.ParSummary, ppFirstIndent, e.ExtraKey);
      if (e.Id == ppLineSpacing) ParFormatSetProp(state.ParSummary, ppLineRule, e.ExtraKey);
    }
  if (!state.Recorded) state.Recorded = AcquireFragment();
  state.Recorded->Assign(fragment);
}

namespace {

// The result minus what the entry does not cover within the bound.
void Intersect(TDoc& doc, TCompoundFragment& result, const TCompoundFragment& entry, const TTextRange& bound) {
  // Subtracting the complement leaves the common part. With bound 0 to 100 and entry 20 to 40, the
  // complement is 0 to 20 and 40 to 100, and a result of 10 to 30 becomes 20 to 30. The complement
  // is formed in place, so a copy protects the table's entry.
  std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)> complement(CloneFragment(entry), ReleaseFragment);
  DocSelection(doc).ComplementFragment(*complement, bound);
  // A caret complement means the entry fills the whole bound, and there is nothing to take away.
  if (!IsCaretFragment(complement.get())) result.Subtract(*complement);
}

// Ends at offset 0 go back to the end of the paragraph before; starts at a
// paragraph's end go on to the next paragraph; empty ranges go.
void Tidy(TDoc& doc, TCompoundFragment& f) {
  // Goes backwards so that deleting a range doesn't shift those still to be visited.
  for (int32_t i = f.Count() - 1; i >= 0; --i) {
    TTextRange& r = *f.GetItem(i);
    if (r.End.Pos.Offset == 0 && r.End.Pos.Par > r.Start.Pos.Par)
      r.End.Pos = MakePos(r.End.Pos.Par - 1, DocCore(doc).GetParLength(r.End.Pos.Par - 1));
    if (r.Start.Pos.Offset >= DocCore(doc).GetParLength(r.Start.Pos.Par) && r.Start.Pos.Par < r.End.Pos.Par)
      r.Start.Pos = MakePos(r.Start.Pos.Par + 1, 0);
    if (ComparePos(r.Start.Pos, r.End.Pos) >= 0) {
      // The last remaining range is reset, not deleted, so the fragment keeps an item that the
      // caret test can recognise as empty.
      if (f.Count() > 1)
        f.Delete(i);
      else
        f.Reset();
    }
  }
}

}  // namespace

// Collects the runs of all stories, then intersects the entries that match the current character
// format, the selection's paragraph format, or both. The selection changes only if the outcome is
// not empty and differs from what is selected now.
void TDocFormats::SelectSimilarFormatting(bool byCharacter, bool byParagraph) {
  TDoc& doc = Doc();
  TFormatRunState& state = FormatRunState(doc);
  {
    // The whole document's runs, as the Reveal pane would keep them; its
    // options come back whatever happens.
    TScopedOptionBits reveal(GeneralOptions.Flags, gfRevealKeepsFragment, gfRevealDirectOnly);
    if (state.Recorded) state.Recorded->Reset();
    std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)> all(AcquireFragment(), ReleaseFragment);
    DocSelection(doc).GetAllStoryRanges(*all);
    CollectFormatRuns(*all);
    // The tables were collected under temporary options; forgetting the fragment keeps a later
    // collection from taking them as current.
    state.Recorded->Reset();
  }
  TTextRange bound;
  DocText(doc).GetMainAndNotesRange(bound);
  std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)> result(nullptr, ReleaseFragment);
  bool failed = false;
  // A property value without an entry occurs nowhere in the collected text, so the search fails
  // and both loops stop. The first entry found is cloned, since later steps cut the result down.
  auto intersectWith = [&](TRunEntry* entry) {
    if (!entry) {
      failed = true;
      return;
    }
    if (!result)
      result.reset(CloneFragment(*entry->Fragment));
    else
      Intersect(doc, *result, *entry->Fragment, bound);
  };
  if (byCharacter) {
    for (int n = cpKerning; n >= 0 && !failed; --n) {
      // An undefined property sets no condition, so it must not narrow the result.
      if (n == cpCharStyle || CurrentCharFormat[n] == UndefinedProp) continue;
      intersectWith(state.Tables[frCharacter].Find(n, CurrentCharFormat[n]));
    }
    // There is also no result when every character property was undefined; that counts as a
    // failure, not as a match for everything.
    if (!result || IsCaretFragment(result.get())) failed = true;
  }
  if (!failed && byParagraph) {
    for (int n = ParPropCount - 1; n >= 0 && !failed; --n) {
      // The first-line indent and line rule are not looked up alone; they go in as the extra key
      // of the left indent and line spacing, the way Record files them.
      if (n == ppFirstIndent || n == ppLineRule || n == ppStyle || (n >= ppList && n <= ppCollapsed)) continue;
      if (ParFormatIsUndefined(SelectionParFormat, n)) continue;
      const int32_t value = ParFormatGetProp(SelectionParFormat, n);
      int32_t key = 0;
      const int32_t* extra = nullptr;
      if (n == ppLeftIndent || n == ppLineSpacing) {
        key = ParFormatGetProp(SelectionParFormat, n == ppLeftIndent ? ppFirstIndent : ppLineRule);
        extra = &key;
      }
      intersectWith(state.Tables[frParagraph].Find(n, value, extra));
    }
  }
  if (result && !failed) {
    Tidy(doc, *result);
    DocSelection(doc).NormalizeFragment(*result);
  }
  // What is selected now, for comparison.
  std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)> current(CloneFragment(*DocSelection(doc).Selection),
                                                                           ReleaseFragment);
  // With just a caret, a paragraph search compares against the caret's whole paragraph, so finding
  // that paragraph alone counts as finding nothing new.
  if (IsCaretFragment(current.get())) {
    current->Reset();
    if (byParagraph && !byCharacter)
      DocText(doc).GetParRange(DocSelection(doc).Caret.Pos.Par, *current->GetItem(0));
    else
      MakeEmptyRange(*current->GetItem(0), DocSelection(doc).Caret.Pos.Par, DocSelection(doc).Caret.Pos.Offset);
  }
  if (failed || !result || IsCaretFragment(result.get()) || DocSelection(doc).FragmentsEquivalent(*result, *current)) {
    ShowMessageBox(Txt(txtNoSimilarFormatting), mkInformation, mbOK);
  } else {
    DocSelection(doc).Selection->Assign(*result);
    StopOccurrenceHighlight();
    {
      // The mode ends with this block, before the scrolling below, which has to be free to move
      // the view.
      TPushedMode keepView(*this, mfKeepView);
      DocSelection(doc).RestoreCaret(TCaretPos{DocSelection(doc).Selection->GetItem(0)->Start.Pos, 0, 0}, 0);
    }
    {
      TPushedMode noUpdate(*this, mfNoWindowUpdate);
      DocSelection(doc).ScrollCaretIntoView(4);
    }
    GetDocViewService().Repaint(doc);
    GetMainWindowService().ShowStatusMessage(
        TStatusMessageKind::Text, ::Format(Txt(txtSimilarFragmentsFound), {DocSelection(doc).Selection->Count()}));
  }
  GetMainWindowService().MarkUiDirty();
}
