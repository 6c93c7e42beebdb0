// The list operations: putting paragraphs into lists and taking them out,
// starting a new list, continuing one near by, changing a definition or the
// size of its labels, and turning labels into typed text.
#include "document/editing/lists/ListOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/lists/ListUndoRecords.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/text/TextEditing.h"
#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/lists/ListLabels.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/objects/ParObjectServices.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/TextIds.h"
#include "foundation/core/Memory.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"

namespace {

// Stays null until SetListFormatDialog is called; EditStyleListFormat then returns without
// changing anything.
TListFormatDialog ListFormatDialog = nullptr;

using TFragmentRef = std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)>;
// Ties a fragment to ReleaseFragment in place of delete, so early returns give it back too.
// Holding nullptr is fine, because unique_ptr calls its deleter only for a non-null pointer.
TFragmentRef Hold(TCompoundFragment* f) { return TFragmentRef(f, ReleaseFragment); }

// UndefinedProp means that the format says nothing about the property, which is different from a
// stored 0.
int32_t PropOr(const TParFormat& f, int n, int32_t fallback) {
  const int32_t v = ParFormatGetProp(f, n);
  return v == UndefinedProp ? fallback : v;
}

// The paragraphs of each range, widened to whole paragraphs (a range that
// ends at the start of a later paragraph leaves that one out).
void ParsOfRange(const TDoc& doc, const TTextRange& r, std::vector<int32_t>& pars) {
  // A range from paragraph 3 to offset 0 of paragraph 5 gives 3 and 4. An empty range at the start
  // of paragraph 5 still gives 5, since the end is only pulled back when it lies in a later
  // paragraph than the start.
  int32_t last = r.End.Pos.Par;
  if (last > r.Start.Pos.Par && r.End.Pos.Offset == 0) --last;
  for (int32_t p = std::max(r.Start.Pos.Par, 0); p <= last && p < DocCore(doc).ParCount(); ++p) pars.push_back(p);
}

// Ranges may overlap or share a paragraph, so the numbers are sorted and made unique. Callers
// depend on this: IsListSelected searches the result by halves, and the grouping loops find
// neighbours by comparing each number with the one before it.
std::vector<int32_t> ParsOfFragment(const TDoc& doc, const TCompoundFragment& f) {
  std::vector<int32_t> pars;
  for (int32_t i = 0; i < f.Count(); ++i) ParsOfRange(doc, *f.GetItem(i), pars);
  std::sort(pars.begin(), pars.end());
  pars.erase(std::unique(pars.begin(), pars.end()), pars.end());
  return pars;
}

// Asks the style, not the paragraph's own format. Paragraphs for which this holds are passed over
// by ApplyList and RemoveListFromPars, as their list comes from the style.
bool StyleNamesList(const TDoc& doc, int32_t par) {
  const TStyle* style = DocCore(doc).GetPar(par)->GetStyle();
  return style && style->HasList();
}

int32_t StyleOf(const TDoc& doc, int32_t par) { return ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppStyle); }

// The paragraphs of a list (scope as GetListParagraphs).
std::vector<int32_t> ListPars(const TDoc& doc, const TAutoList* list, int scope) {
  // Scope 0 stops where the header and footer story starts, scope 3 begins there, and another
  // value such as -1 takes the whole document. The numbers come out ascending, and callers rely on
  // that order. A null list gives no paragraphs.
  std::vector<int32_t> pars;
  if (!list) return pars;
  int32_t first = 0, end = DocCore(doc).ParCount();
  if (scope == 3) first = DocCore(doc).StoryStart(stHeadersFooters);
  if (scope == 0) end = DocCore(doc).StoryStart(stHeadersFooters);
  for (int32_t p = first; p < end; ++p)
    if (DocLists(doc).GetParList(p) == list) pars.push_back(p);
  return pars;
}

// The bounds of the story of a paragraph: in the header and footer story,
// those of the header or footer being edited when the paragraph lies in it.
void StoryBounds(TDoc& doc, int32_t par, int32_t& first, int32_t& last) {
  // Both bounds are inclusive. Narrowing them to the edited container keeps searches for
  // neighbours from reaching into another header or footer of the same story.
  const int story = DocCore(doc).GetStoryOfPar(par);
  first = DocCore(doc).StoryStart(story);
  last = DocCore(doc).GetStoryEnd(story);
  TTextRange r;
  if (story == stHeadersFooters && DocText(doc).GetHeaderFooterRange(r) && par >= r.Start.Pos.Par &&
      par <= r.End.Pos.Par) {
    first = r.Start.Pos.Par;
    last = r.End.Pos.Par;
  }
}

// An empty change or range is dropped here, so that it leaves no undo record behind.
void RecordParFormat(TDoc& doc, int32_t first, int32_t last, const TParFormat& change) {
  if (ParFormatIsEmpty(change) || first > last) return;
  TFormatParsOperation::ForRange(doc, first, last, change)->ExecuteAndRecord();
}

// The character format in effect before each character of a paragraph:
// the common format of its text (hasText false when it holds only its
// paragraph mark) and the format of its paragraph mark.
void TextAndMarkFormats(const TPar& par, TCharFormat& text, bool& hasText, TCharFormat& mark) {
  // Walks the text with a running format that starts at the default and is updated by each format
  // code, so f is what applies to the character reached next.
  TCharFormat f = GetDefaultCharFormat();
  hasText = false;
  int32_t index = 0;
  const uint8_t* p = par.Text->Data();
  const int32_t length = par.Text->Length();
  for (int32_t at = 0; at < length;) {
    if (IsCodeAt(p + at)) {
      const uint8_t code = CodeAt(p + at);
      if (IsFormatCode(code)) f[code] = CodeValueAt(p + at);
      at += InlineCodeSize;
      // A format code takes no character position. An object code does, so it goes on to the
      // counting below like a letter.
      if (!IsObjectCode(code)) continue;
    } else {
      at += 2;
    }
    // CharCount includes the paragraph mark, so the character with index CharCount - 1 is the
    // mark. In a paragraph with CharCount 4, indexes 0 to 2 are text and 3 is the mark.
    if (index == par.CharCount - 1) {
      mark = f;
    } else if (!hasText) {
      text = f;
      hasText = true;
    } else {
      CharFormatKeepCommon(text, f);
    }
    ++index;
  }
  // With no characters the test for the mark is not met inside the loop, so the format left after
  // the last code is used.
  if (par.CharCount == 0) mark = f;
}

}  // namespace

// Reads just the codes in front of the first plain character. The font is that of the running
// format, unless a SYMBOL field still open at that point names another one.
int32_t LeadingCharFont(const TPar& par) {
  TCharFormat f = GetDefaultCharFormat();
  int32_t named = 0;
  const TField* symbol = nullptr;
  const uint8_t* b = par.Text->Data();
  for (int32_t at = 0; at < par.Text->Length() && IsCodeAt(b + at); at += InlineCodeSize) {
    const uint8_t code = CodeAt(b + at);
    if (IsFormatCode(code)) {
      f[code] = CodeValueAt(b + at);
    } else if (IsFieldMark(code)) {
      const TField* field = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(b + at)));
      // Other fields do not affect the font. The loop header still steps over the code, so
      // continuing here cannot stall.
      if (!field || field->Kind != fkField || field->TypeId != ftSymbol) continue;
      if (code == icFieldStart) {
        int32_t charCode = 0;
        std::u16string name;
        ParseSymbolField(field->Code, charCode, name);
        symbol = field;
        // A SYMBOL field without a font name leaves named at 0, and the result falls back to the
        // font of the running format.
        named = name.empty() ? 0 : FindFontByName(name, DEFAULT_CHARSET)->Handle;
      } else if (field == symbol) {
        // A later mark of the same field closes it, and its font no longer applies to what
        // follows.
        symbol = nullptr;
        named = 0;
      }
    }
  }
  return named ? named : f[cpFont];
}

namespace {

// Deletes a typed label at the paragraph's start: a bullet character and a
// tab or space before a word, or a typed list number and the tab or space
// after it.  Selection and caret in the paragraph move back with the text.
void RemoveTypedLabel(TDoc& doc, int32_t par) {
  // Works in two tries: first a single bullet character, then a typed number. The count found is
  // the number of characters to delete, including the one blank after the label; 0 leaves the
  // paragraph alone.
  TPar& p = *DocCore(doc).GetPar(par);
  std::u16string text;
  {
    TParText plain(p);
    text = plain.Text;
  }
  auto blank = [](char16_t c) { return c == chTab || c == u' '; };
  int32_t count = 0;
  // A bullet needs a blank behind it and then a character above the space. In "* Word" the star,
  // the space and the W pass, and count becomes 2; "*  Word" with two spaces does not pass.
  if (text.size() >= 3 && blank(text[1]) && text[2] > 32) {
    const char16_t c = text[0];
    bool bullet = c == u'*' || c == u'>' || c == 0x2022 || DashChars.Contains(c);
    // In a symbol font a character of any code may be drawn as a bullet, so the font decides when
    // the character itself does not.
    if (!bullet) bullet = GetParObjectServices().IsSymbolCharsetFont(LeadingCharFont(p));
    if (bullet) count = 2;
  }
  if (count == 0) {
    // The label is what stands before the first blank. If "12." is recognised as a number in
    // "12.<tab>Text", gap is 3 and count 4. When there is no blank, gap equals the text size and
    // the test below fails; labels longer than 12 characters are not tried.
    const size_t gap = std::find_if(text.begin(), text.end(), blank) - text.begin();
    std::u16string pattern;
    std::vector<TTypedListNumber> numbers;
    if (gap > 0 && gap <= 12 && gap < text.size() &&
        DetectTypedListNumber(std::u16string_view(text).substr(0, gap), pattern, numbers))
      count = static_cast<int32_t>(gap) + 1;
  }
  if (count == 0) return;
  // A field that the label holds whole (a SYMBOL field giving the bullet)
  // goes with it.
  DeleteTextKeepingFields(doc, DocCore(doc).GetStoryOfPar(par), TTextPos{par, 0}, TTextPos{par, count});
  // With a count of 2, offset 5 becomes 3, and offset 1, which lay inside the label, becomes 0.
  // Positions in other paragraphs keep their values, since no paragraph is added or removed.
  auto shift = [&](TTextPos& pos) {
    if (pos.Par == par) pos.Offset = std::max(pos.Offset - count, 0);
  };
  for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
    shift(DocSelection(doc).Selection->GetItem(i)->Start.Pos);
    shift(DocSelection(doc).Selection->GetItem(i)->End.Pos);
  }
  shift(DocSelection(doc).Caret.Pos);
}

// Gives each group of neighbouring paragraphs of one list and one style
// (paragraphs whose style names a list are left alone) no list and the
// indents of a paragraph near by without a list, or of the style.
void RemoveListFromPars(TDoc& doc, const std::vector<int32_t>& pars) {
  // Expects ascending paragraph numbers. Each pass takes one run that can share a single format
  // change, so a run costs one undo record and not one for each paragraph.
  size_t i = 0;
  while (i < pars.size()) {
    const int32_t first = pars[i];
    TAutoList* list = DocLists(doc).GetParList(first);
    // Just this paragraph is passed over; the next one may start a run of its own.
    if (!list || StyleNamesList(doc, first)) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    // Besides list and style, the numbers must follow without a gap, because the change is
    // recorded for the whole range from first to last.
    while (j < pars.size() && pars[j] == pars[j - 1] + 1 && DocLists(doc).GetParList(pars[j]) == list &&
           StyleOf(doc, pars[j]) == StyleOf(doc, first) && !StyleNamesList(doc, pars[j]))
      ++j;
    const int32_t last = pars[j - 1];
    TParFormat change;
    ParFormatClear(change);
    ParFormatSetProp(change, ppList, 0);
    ParFormatSetProp(change, ppListLevel, 0);
    // ConvertToManualList sets this mode, so that paragraphs whose labels become typed text keep
    // the indents they had.
    if (!DocCore(doc).Mode(mfKeepIndents)) {
      int32_t storyFirst, storyLast;
      StoryBounds(doc, first, storyFirst, storyLast);
      const int32_t style = StyleOf(doc, first);
      // A paragraph can lend its indents only when it has no list and the same style as the run.
      auto plain = [&](int32_t q) { return !DocLists(doc).GetParList(q) && StyleOf(doc, q) == style; };
      int32_t before = -1;
      for (int32_t q = first - 1; q >= storyFirst && before < 0; --q)
        if (plain(q)) before = q;
      // The order of choice is the paragraph just before, the one just after, the nearest earlier
      // one, then the nearest later one. For a run of 5 to 7, paragraph 4 is taken if it is plain,
      // else 8, else the closest plain one before 4, else the closest after 8.
      int32_t source = -1;
      if (before >= 0 && before == first - 1)
        source = before;
      else if (last + 1 <= storyLast && plain(last + 1))
        source = last + 1;
      else if (before >= 0)
        source = before;
      else
        for (int32_t q = last + 1; q <= storyLast && source < 0; ++q)
          if (plain(q)) source = q;
      TParFormat from;
      if (source >= 0) {
        from = DocCore(doc).GetPar(source)->Format;
      } else if (const TStyle* s = DocCore(doc).GetPar(first)->GetStyle()) {
        // No paragraph of the story can lend its indents, so they are worked out from the style
        // and what it is based on.
        ApplyStyleChain(*s, nullptr, &from, 0);
      } else {
        from = GetDefaultParFormat();
      }
      // An indent the source leaves undefined is written as 0, so the run does not keep the list's
      // indent.
      ParFormatSetProp(change, ppFirstIndent, PropOr(from, ppFirstIndent, 0));
      ParFormatSetProp(change, ppLeftIndent, PropOr(from, ppLeftIndent, 0));
    }
    RecordParFormat(doc, first, last, change);
    i = j;
  }
}

// Selects whole paragraphs for the length of an operation step, then puts
// the selection, the caret and the selection queued for after the edit
// back.
class TSelectedPars {
 public:
  // Everything is copied in the initialisers, before the body below empties the selection.
  // ApplyList works on the selection and ends by queuing it for after the edit, so both the live
  // selection and the queued one have to be kept.
  TSelectedPars(TDoc& doc, const std::vector<int32_t>& pars)
      : FDoc(doc),
        FSaved(Hold(CloneFragment(*DocSelection(doc).Selection))),
        FCaret(DocSelection(doc).Caret),
        FQueued(Hold(CloneFragment(*DocState(doc).GetPostActions().Selection))),
        FQueuedCaret(DocState(doc).GetPostActions().Caret) {
    DocSelection(doc).Selection->SetCount(0);
    for (int32_t p : pars) DocSelection(doc).Selection->Add(p, 0, p, DocCore(doc).GetParLength(p));
    // Without paragraphs the selection would be left with no range at all; Reset gives it its
    // plain state again.
    if (pars.empty()) DocSelection(doc).Selection->Reset();
  }
  // Runs at the end of the enclosing block, so code that needs the user's own selection must come
  // after that block.
  ~TSelectedPars() {
    DocSelection(FDoc).Selection->Assign(*FSaved);
    DocSelection(FDoc).Caret = FCaret;
    TPostActions& post = DocState(FDoc).GetPostActions();
    post.Selection->Assign(*FQueued);
    post.Caret = FQueuedCaret;
  }
  // A copy would put the same selection back a second time, at a moment nobody expects.
  TSelectedPars(const TSelectedPars&) = delete;
  TSelectedPars& operator=(const TSelectedPars&) = delete;

 private:
  TDoc& FDoc;
  TFragmentRef FSaved;
  TCaretPos FCaret;
  TFragmentRef FQueued;
  TCaretPos FQueuedCaret;
};

// The subtraction is done in 64 bits, so far apart numbers cannot overflow.
bool Near(int32_t a, int32_t b, int64_t limit) { return std::llabs(int64_t(a) - b) <= limit; }

// FindListToContinue with the lists that may not be joined.
TAutoList* FindListToContinueExcept(TDoc& doc, const TAutoList* list, const TCompoundFragment& fragment,
                                    const std::unordered_set<const TAutoList*>& excluded) {
  // Keeps the fragment made for a bare caret alive while f points to it.
  TFragmentRef own = Hold(nullptr);
  const TCompoundFragment* f = &fragment;
  // A single empty range is a caret, and the selection or the caret's paragraph is used in its
  // place.
  if (fragment.Count() == 1 && fragment.GetItem(0)->Start.Pos == fragment.GetItem(0)->End.Pos) {
    own = Hold(DocSelection(doc).GetSelectionOrCaretPar());
    f = own.get();
  }
  if (f->Count() == 0) return nullptr;
  // The paragraph spans of the ranges.
  std::vector<std::pair<int32_t, int32_t>> spans;
  for (int32_t i = 0; i < f->Count(); ++i) {
    std::vector<int32_t> pars;
    ParsOfRange(doc, *f->GetItem(i), pars);
    if (!pars.empty()) spans.emplace_back(pars.front(), pars.back());
  }
  if (spans.empty()) return nullptr;
  // The last range decides which story is searched and where the search starts; the others only
  // count for nearness and for being left out.
  const auto [lastFirst, lastLast] = spans.back();
  const int story = DocCore(doc).GetStoryOfPar(lastFirst);
  int32_t storyFirst, storyLast;
  StoryBounds(doc, lastFirst, storyFirst, storyLast);
  auto inRanges = [&](int32_t q) {
    for (const auto& [a, b] : spans)
      if (q >= a && q <= b) return true;
    return false;
  };
  // Decides whether a list found near by may be continued: it must have an equal definition, not
  // be excluded and not belong to a style, and then pass the tests of distance below.
  auto qualifies = [&](TAutoList* l) {
    if (!l || excluded.count(l) || !AutoListsEqual(*l, *list, 0) || DocLists(doc).IsStyleList(l)) return false;
    // A list without numbers has no count to carry on, so distance does not matter for it; in
    // headers and footers distance is not tested either.
    if (l->HasNoNumberedLevel() || story == stHeadersFooters) return true;
    const std::vector<int32_t> pars = ListPars(doc, l, 0);
    if (pars.empty()) return true;
    // A list paragraph inside a range or directly beside it is near enough.
    for (int32_t q : pars)
      for (const auto& [a, b] : spans)
        if (q >= a - 1 && q <= b + 1) return true;
    int64_t limit = -1;
    // A list of one paragraph has no spacing to measure, so a fixed reach of 10 paragraphs is
    // used.
    if (pars.size() == 1) {
      limit = 10;
    } else {
      // A list whose paragraphs follow each other without a gap counts as finished, and is only
      // continued by paragraphs that touch it, which was tested above.
      bool apart = false;
      for (size_t k = 1; k < pars.size(); ++k) apart = apart || pars[k] - pars[k - 1] > 1;
      if (!apart) return false;
      // Twice the average distance between the list's paragraphs. For paragraphs 10, 12 and 16
      // this is 2 * 6 / 2 = 6, so a range starting at 22 can join the list and one starting at 23
      // cannot.
      limit = std::llround(2.0 * (pars.back() - pars.front()) / double(pars.size() - 1));
    }
    for (int32_t q : pars)
      for (const auto& [a, b] : spans)
        if (Near(q, a, limit) || Near(q, b, limit)) return true;
    return false;
  };
  // Earlier paragraphs are searched first, from the nearest backwards; a later list is taken only
  // when no earlier one qualifies.
  for (int32_t q = lastFirst - 1; q >= storyFirst; --q)
    if (!inRanges(q) && qualifies(DocLists(doc).GetParList(q))) return DocLists(doc).GetParList(q);
  for (int32_t q = lastLast + 1; q <= storyLast; ++q)
    if (!inRanges(q) && qualifies(DocLists(doc).GetParList(q))) return DocLists(doc).GetParList(q);
  return nullptr;
}

}  // namespace

void SetListFormatDialog(TListFormatDialog dialog) { ListFormatDialog = dialog; }
TListFormatDialog GetListFormatDialog() { return ListFormatDialog; }
// The registered check is true as long as no dialog has been set.
KST_SEAM("ListFormatDialog", [] { return ListFormatDialog == nullptr; });

// ---------------------------------------------------------------------------
// Helpers

TCompoundFragment* TDocLists::GetListParagraphs(const TAutoList* list, int scope) {
  // The caller gets the fragment and has to release it, as Hold does. Its count is set to 0 first,
  // so a list without paragraphs gives a fragment without ranges.
  TCompoundFragment* f = AcquireFragment();
  f->SetCount(0);
  for (int32_t p : ListPars(Doc(), list, scope)) f->Add(p, 0, p, GetParLength(p));
  return f;
}

bool TDocLists::IsStyleList(const TAutoList* list) const {
  if (!list) return false;
  // Styles refer to a list by its handle, so the handles are compared and not the definitions.
  for (int32_t i = 0; i < DocFormats(Doc()).Styles->Count(); ++i)
    if (ParFormatGetProp(DocFormats(Doc()).Styles->Style(i)->ParFormat, ppList) == static_cast<int32_t>(list->Handle()))
      return true;
  return false;
}

bool TDocLists::IsListSelected(const TAutoList* list, int32_t level) {
  TDoc& doc = Doc();
  const std::vector<int32_t> pars = ListPars(doc, list, -1);
  // Also covers a null list, which has no paragraphs; list is used without a test further down.
  if (pars.empty()) return false;
  TFragmentRef selection = Hold(DocSelection(doc).GetSelectionOrCaretPar());
  const std::vector<int32_t> selected = ParsOfFragment(doc, *selection);
  // A simple list has no levels to tell apart, so the level asked for is ignored.
  const bool anyLevel = list->IsSimple() || level < 0 || level == UndefinedProp;
  for (int32_t p : pars) {
    if (!anyLevel && GetParListLevel(p) != level) continue;
    // One paragraph outside the selection is enough to say no.
    if (!std::binary_search(selected.begin(), selected.end(), p)) return false;
  }
  return true;
}

bool TDocLists::InSameList(int32_t a, int32_t b) const {
  // Paragraph numbers out of range give false, and so do two paragraphs that both have no list.
  if (a < 0 || b < 0 || a >= ParCount() || b >= ParCount()) return false;
  const TAutoList* list = GetParList(a);
  return list && list == GetParList(b);
}

void TDocLists::GetListLevelFormats(const TAutoList* list, TParFormat (&parFormats)[ListLevelCount],
                                    TCharFormat (&charFormats)[ListLevelCount]) {
  // The first paragraph seen for a level sets its format, and each later one narrows it to what
  // they share. Without the flags the cleared starting format would be mistaken for a shared one.
  bool parSeen[ListLevelCount] = {}, charSeen[ListLevelCount] = {};
  for (int n = 0; n < ListLevelCount; ++n) {
    ParFormatClear(parFormats[n]);
    CharFormatClear(charFormats[n]);
  }
  for (int32_t p : ListPars(Doc(), list, -1)) {
    const TPar& par = *GetPar(p);
    const int32_t n = list->MapLevel(GetParListLevel(p));
    TParFormat f = par.Format;
    // The result is meant to be applied to other paragraphs, as StartNewList does. Left in, these
    // properties would pull those paragraphs back to the old list, its level or its style.
    for (int prop : {ppStyle, ppList, ppListLevel}) ParFormatClearProp(f, prop);
    if (parSeen[n])
      ParFormatKeepCommon(parFormats[n], f);
    else
      parFormats[n] = f;
    parSeen[n] = true;
    TCharFormat text, mark;
    bool hasText = false;
    TextAndMarkFormats(par, text, hasText, mark);
    // With only a paragraph mark there is nothing to compare the mark with, so the paragraph adds
    // nothing to the character format.
    if (!hasText) continue;
    // The mark's properties that stand out against a uniform text.
    for (int k = 0; k < CharPropCount; ++k)
      if (text[k] == UndefinedProp || text[k] == mark[k]) mark[k] = UndefinedProp;
    if (charSeen[n])
      CharFormatKeepCommon(charFormats[n], mark);
    else
      charFormats[n] = mark;
    charSeen[n] = true;
  }
}

TAutoList* TDocLists::FindListToContinue(const TAutoList* list, const TCompoundFragment& fragment) {
  if (!list) return nullptr;
  return FindListToContinueExcept(Doc(), list, fragment, {});
}

// ---------------------------------------------------------------------------
// Operations

void TDocLists::ApplyList(TAutoList* list) {
  // Works on the selection, or on the caret's paragraph. It first records levels taken from the
  // indents, then goes through runs of like paragraphs, and for each removes typed labels and
  // records the list with its indents.
  TDoc& doc = Doc();
  if (!list) return;
  TFragmentRef selection = Hold(DocSelection(doc).GetSelectionOrCaretPar());
  const std::vector<int32_t> pars = ParsOfFragment(doc, *selection);
  bool anyText = false;
  // The length includes the paragraph mark, so more than 1 means that there is text.
  for (int32_t p : pars) anyText = anyText || GetParLength(p) > 1;
  // Empty paragraphs between paragraphs with text stay out of the list unless they are in one
  // already. When all the selected paragraphs are empty, they all take part.
  auto takesPart = [&](int32_t p) { return !anyText || GetParLength(p) > 1 || GetParList(p) != nullptr; };

  // Levels by indent: distinct first-line positions, ranked.
  if (!list->IsSimple()) {
    // Only paragraphs without a list are ranked; those already in one keep the level they have.
    std::vector<int32_t> candidates, positions;
    for (int32_t p : pars)
      if (takesPart(p) && !GetParList(p) && !StyleNamesList(doc, p)) {
        candidates.push_back(p);
        const TParFormat& f = GetPar(p)->Format;
        positions.push_back(PropOr(f, ppLeftIndent, 0) + PropOr(f, ppFirstIndent, 0));
      }
    std::vector<int32_t> distinct = positions;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // First-line positions 0, 360, 360 and 720 give levels 0, 1, 1 and 2. A single position says
    // nothing about levels, and with more than 8 the indents are not read as levels.
    if (distinct.size() >= 2 && distinct.size() <= 8)
      for (size_t k = 0; k < candidates.size(); ++k) {
        TParFormat change;
        ParFormatClear(change);
        const auto rank = std::lower_bound(distinct.begin(), distinct.end(), positions[k]) - distinct.begin();
        ParFormatSetProp(change, ppListLevel, static_cast<int32_t>(rank));
        // Must be recorded before the runs are formed below, because they are split by the level
        // that the paragraphs then report.
        RecordParFormat(doc, candidates[k], candidates[k], change);
      }
  }

  size_t i = 0;
  while (i < pars.size()) {
    const int32_t first = pars[i];
    if (!takesPart(first) || StyleNamesList(doc, first)) {
      ++i;
      continue;
    }
    const int32_t level = GetParListLevel(first);
    size_t j = i + 1;
    // A run must share style and level, as one change with one pair of indents is recorded for it.
    // In a simple list the level does not split it.
    while (j < pars.size() && pars[j] == pars[j - 1] + 1 && takesPart(pars[j]) &&
           StyleOf(doc, pars[j]) == StyleOf(doc, first) && (list->IsSimple() || GetParListLevel(pars[j]) == level))
      ++j;
    const int32_t last = pars[j - 1];

    // The indents shared by the list's paragraphs of the level in this
    // story, else the level's own.
    TParFormat change;
    ParFormatClear(change);
    ParFormatSetProp(change, ppList, static_cast<int32_t>(list->Handle()));
    int32_t storyFirst, storyLast;
    StoryBounds(doc, first, storyFirst, storyLast);
    bool found = false, differ = false;
    int32_t sharedFirst = 0, sharedLeft = 0;
    // Runs handled earlier in this call already belong to the list, so their indents count as
    // well. The search ends at the first paragraph that differs.
    for (int32_t q = storyFirst; q <= storyLast && !differ; ++q) {
      if (GetParList(q) != list || (!list->IsSimple() && GetParListLevel(q) != level)) continue;
      const TParFormat& f = GetPar(q)->Format;
      // The raw values are compared, so an undefined indent only agrees with another undefined
      // one.
      const int32_t a = ParFormatGetProp(f, ppFirstIndent), b = ParFormatGetProp(f, ppLeftIndent);
      if (found && (a != sharedFirst || b != sharedLeft)) differ = true;
      sharedFirst = a;
      sharedLeft = b;
      found = true;
    }
    if (found && !differ) {
      ParFormatSetProp(change, ppFirstIndent, sharedFirst);
      ParFormatSetProp(change, ppLeftIndent, sharedLeft);
    } else {
      const TParFormat& own = list->Level(level).ParFormat;
      ParFormatCopyProp(change, own, ppFirstIndent);
      ParFormatCopyProp(change, own, ppLeftIndent);
    }

    // Labels are deleted inside their paragraphs, so first and last still name the same run when
    // the format is recorded.
    for (int32_t q = first; q <= last; ++q) RemoveTypedLabel(doc, q);
    RecordParFormat(doc, first, last, change);
    i = j;
  }
  // Comes last, so that what is queued is the selection already shifted by the removed labels.
  DocState(doc).SaveSelectionToPostActions();
}

void TDocLists::RemoveListFromSelection() {
  TDoc& doc = Doc();
  TFragmentRef selection = Hold(DocSelection(doc).GetSelectionOrCaretPar());
  // Each range is handled by itself, so a run of like paragraphs ends where its range ends.
  for (int32_t i = 0; i < selection->Count(); ++i) {
    std::vector<int32_t> pars;
    ParsOfRange(doc, *selection->GetItem(i), pars);
    RemoveListFromPars(doc, pars);
  }
  DocState(doc).SaveSelectionToPostActions();
}

void TDocLists::RemoveList(TAutoList* list) {
  TDoc& doc = Doc();
  if (!list) return;
  // The styles that name the list lose it, as one style-list change.
  const int32_t handle = static_cast<int32_t>(list->Handle());
  // The change is worked out on a copy of the style list, which info carries to the operation.
  auto* styles = new TStyleList(&doc);
  styles->Assign(*DocFormats(doc).Styles);
  auto* info = new TFormatStyleListInfo(styles);
  for (int32_t i = 0; i < styles->Count(); ++i) {
    TParFormat& f = styles->Style(i)->ParFormat;
    if (ParFormatGetProp(f, ppList) != handle) continue;
    ParFormatSetProp(f, ppList, 0);
    // Marks the styles based on this one too, since they can inherit the list.
    info->MarkStyleAndDerived(i);
  }
  // No style named the list, so no operation takes over the two objects and they are freed here.
  if (info->Names.empty()) {
    delete info->Styles;
    delete info;
  } else {
    DocFormats(doc).ApplyStyleListChanges(nullptr, nullptr, info);
  }
  // Headers and footers are done separately from the body, whose paragraphs are kept in pars to
  // place the caret.
  RemoveListFromPars(doc, ListPars(doc, list, 3));
  const std::vector<int32_t> pars = ListPars(doc, list, 0);
  RemoveListFromPars(doc, pars);
  DocState(doc).SaveSelectionToPostActions();
  // Set after the selection was queued, since that call would otherwise replace it. A list found
  // only in headers or footers leaves the queued caret as it is.
  if (!pars.empty()) DocState(doc).GetPostActions().Caret.Pos = TTextPos{pars.front(), 0};
}

void TDocLists::StartNewList(TAutoList* list) {
  TDoc& doc = Doc();
  if (!list) return;
  // Read before ApplyList, which moves the selected paragraphs to the copy and changes their
  // indents.
  TParFormat parFormats[ListLevelCount];
  TCharFormat charFormats[ListLevelCount];
  GetListLevelFormats(list, parFormats, charFormats);
  TAutoList* copy = RecordAddAutoList(doc, CloneAutoList(*list));
  ApplyList(copy);
  for (int32_t n = copy->HighestLevelInUse(); n >= 0; --n)
    for (int32_t p : ListPars(doc, copy, 0)) {
      if (GetParListLevel(p) != n) continue;
      // Gives the paragraph back what the old list's paragraphs of this level had in common, over
      // the indents that ApplyList chose. A level without common properties records nothing.
      RecordParFormat(doc, p, p, parFormats[n]);
      // Only the last character, the paragraph mark, is formatted: in a paragraph of length 8 that
      // is the range from 7 to 8. The text keeps its look.
      const int32_t length = GetParLength(p);
      if (!CharFormatIsEmpty(charFormats[n]) && length > 0)
        (new TFormatFontOperation(doc, TTextPos{p, length - 1}, TTextPos{p, length}, charFormats[n]))
            ->ExecuteAndRecord();
    }
  DocState(doc).SaveSelectionToPostActions();
}

void TDocLists::ConvertToManualList(TAutoList* list) {
  TDoc& doc = Doc();
  if (!list) return;
  // The labels are about to become text, so they have to show the right numbers first.
  if (Mode(mfListLabelsStale)) RenumberListLabels();
  // Followed by hand through the insertions, because the operations and RemoveList below move the
  // caret in their own ways.
  TTextPos caret = DocSelection(doc).Caret.Pos;
  const std::vector<int32_t> pars = ListPars(doc, list, -1);
  for (auto it = pars.rbegin(); it != pars.rend(); ++it) {
    const int32_t p = *it;
    // The continuation of a merged cell gets no typed label.
    if (DocTables(doc).IsTablePar(p) && DocTables(doc).IsMergedCellContinuation(p)) continue;
    const TAutoListPar* label = GetListLabelPar(*GetPar(p));
    if (!label || label->CharCount == 0) continue;
    TMemory text;
    // The label's own codes build on the default format, so the inserted text starts by setting
    // that format.
    AppendCharFormatCodes(text, GetDefaultCharFormat());
    int32_t chars = 0;
    const uint8_t* b = label->Text->Data();
    // Copies the label item by item; chars counts only what takes a character position, as the
    // caret has to move by exactly that number.
    for (int32_t at = 0; at < label->Text->Length(); at += ItemSizeAt(b + at)) {
      const bool code = IsCodeAt(b + at);
      if (code && CodeAt(b + at) == icShape) {
        // The text gets a picture of its own, drawn at the label's scale;
        // without one the picture has nothing to leave in the text.
        const TPictureBullet* picture = GetLabelPicture(*label);
        TShape* shape = picture ? TShape::FromHandle(CopyPictureBulletShape(doc, *picture)) : nullptr;
        if (!shape) continue;
        // A scale of 0 or less stands for 100 percent. A shape at 80 with a label scale of 50 ends
        // at 40. The product is formed in 64 bits, and the clamp keeps the result between 1 and
        // 10000.
        const int64_t scale = label->PictureScale > 0 ? label->PictureScale : 100;
        shape->Props.ScaleX = static_cast<int32_t>(std::clamp<int64_t>(shape->Props.ScaleX * scale / 100, 1, 10000));
        shape->Props.ScaleY = static_cast<int32_t>(std::clamp<int64_t>(shape->Props.ScaleY * scale / 100, 1, 10000));
        AppendFormatCode(text, icShape, static_cast<int32_t>(shape->Handle()));
        ++chars;
        continue;
      }
      text.AppendBytes(b + at, ItemSizeAt(b + at));
      if (!code || IsObjectCode(CodeAt(b + at))) ++chars;
    }
    // Format codes alone would put nothing visible into the paragraph, so no operation is made for
    // them.
    if (chars == 0) continue;
    (new TInsDelOperation(doc, GetStoryOfPar(p), TTextPos{p, 0}, text))->ExecuteAndRecord();
    // With the caret at offset 4 and a label of 3 characters, the caret moves to 7.
    if (p == caret.Par) caret.Offset += chars;
  }
  {
    // The mode lasts only for this block. Without it RemoveList would replace the indents by those
    // of a paragraph near by.
    TPushedMode keepIndents(*this, mfKeepIndents);
    RemoveList(list);
  }
  // The caret stays before the same text, now behind its typed label.
  DocSelection(doc).Caret.Pos = caret;
  // RemoveList queued its own caret at the first list paragraph; the selection is collapsed to the
  // followed caret and queued again to replace that.
  DocSelection(doc).Selection->Reset();
  MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), caret.Par, caret.Offset);
  DocState(doc).SaveSelectionToPostActions();
}

// With record false nothing is changed in the document, and the result only tells whether a label
// could still grow or shrink.
bool TDocLists::ChangeLabelSize(bool larger, bool record) {
  TDoc& doc = Doc();
  // The marks may be left from an earlier call. Marking levels, not paragraphs, makes each level
  // change once however many of its paragraphs are selected.
  for (const auto& list : AutoLists)
    for (TListLevel& level : list->Levels) level.Mark = 0;
  TFragmentRef selection = Hold(DocSelection(doc).GetSelectionOrCaretPar());
  for (int32_t p : ParsOfFragment(doc, *selection))
    if (TAutoList* list = GetParList(p)) list->Level(GetParListLevel(p)).Mark = 1;
  bool changed = false;
  for (const auto& list : AutoLists)
    for (int32_t n = list->HighestLevelInUse(); n >= 0; --n) {
      TListLevel& level = list->Levels[n];
      if (!level.Mark) continue;
      // The level's own size counts first; if it has none, the label's size is taken from its
      // paragraphs.
      int32_t size = level.CharFormat[cpSize];
      if (size == UndefinedProp) {
        // The smallest (largest) paragraph-mark size of the level's
        // paragraphs.
        for (int32_t p : ListPars(doc, list.get(), -1)) {
          if (list->MapLevel(GetParListLevel(p)) != n) continue;
          TCharFormat text, mark;
          bool hasText;
          TextAndMarkFormats(*GetPar(p), text, hasText, mark);
          // Growing starts from the largest mark and shrinking from the smallest, so the new size
          // goes beyond what each of the paragraphs shows now.
          if (size == UndefinedProp || (larger ? mark[cpSize] > size : mark[cpSize] < size)) size = mark[cpSize];
        }
        if (size == UndefinedProp) continue;
      }
      // The step is 15 percent but at least 4: size 20 gives 3, raised to 4, and so 24; size 40
      // gives 6 and so 46. The result stops at 144 upwards and at 8 downwards.
      const int32_t step = std::max<int32_t>(4, static_cast<int32_t>(std::lround(size * 0.15)));
      // A label already beyond the limit is not moved the other way.
      const int32_t resized =
          larger ? std::max(size, std::min(size + step, 144)) : std::min(size, std::max(size - step, 8));
      // A size already at or beyond the limit comes out the same and does not count as a change.
      if (resized == size) continue;
      changed = true;
      if (record) {
        TCharFormat format = level.CharFormat;
        format[cpSize] = resized;
        (new TFormatListLevelOperation(doc, list.get(), n, format))->ExecuteAndRecord();
      }
    }
  if (record) DocState(doc).SaveSelectionToPostActions();
  return changed;
}

void TDocLists::FormatAutoList(TAutoList* list, TAutoList& definition) {
  TDoc& doc = Doc();
  if (!list) return;
  // The operation below overwrites the list in place, so the old definition has to be copied
  // before it.
  std::unique_ptr<TAutoList> old = CloneAutoList(*list);
  (new TFormatAutoListOperation(doc, list, CloneAutoList(definition)))->ExecuteAndRecord();
  // The caller's definition comes back holding the old one, so the two have changed places.
  definition.Assign(*old);
  const std::vector<int32_t> pars = ListPars(doc, list, -1);
  if (!pars.empty()) {
    // ApplyList only works on the selection, so the list's paragraphs are selected for the length
    // of this block.
    TSelectedPars selected(doc, pars);
    ApplyList(list);
  }
  // ApplyList keeps indents that the list's paragraphs already share, which here are the old ones.
  // Levels whose indents changed are therefore written to their paragraphs directly, and all
  // levels when the list turned from simple to multilevel or back.
  const bool kindChanged = old->Simple != list->Simple;
  for (int32_t n = list->HighestLevelInUse(); n >= 0; --n) {
    const TParFormat& now = list->Levels[n].ParFormat;
    const TParFormat& before = old->Levels[n].ParFormat;
    const bool indentsChanged = ParFormatGetProp(now, ppFirstIndent) != ParFormatGetProp(before, ppFirstIndent) ||
                                ParFormatGetProp(now, ppLeftIndent) != ParFormatGetProp(before, ppLeftIndent);
    if (!kindChanged && !indentsChanged) continue;
    for (int32_t p : ListPars(doc, list, -1))
      if (list->IsSimple() || GetParListLevel(p) == n) RecordParFormat(doc, p, p, now);
  }
  DocState(doc).SaveSelectionToPostActions();
}

void TDocLists::MergePastedLists() {
  TDoc& doc = Doc();
  // Pasted lists may not be joined to each other, only to lists that were in the document already.
  const std::unordered_set<const TAutoList*> pasted(PastedLists.begin(), PastedLists.end());
  // All partners are found before the first list is joined, so that one join does not change the
  // paragraphs the next search looks at.
  std::vector<std::pair<TAutoList*, TAutoList*>> partners;
  TTextRange edited;
  const bool inHeaderFooter = DocText(doc).GetHeaderFooterRange(edited);
  for (TAutoList* list : PastedLists) {
    std::vector<int32_t> pars;
    for (int32_t p : ListPars(doc, list, -1)) {
      // Only paragraphs in the place being edited count: the edited header or footer, or else the
      // main story. A list with none there is left as it is.
      const bool inside =
          inHeaderFooter ? p >= edited.Start.Pos.Par && p <= edited.End.Pos.Par : GetStoryOfPar(p) == stMain;
      if (inside) pars.push_back(p);
    }
    if (pars.empty()) continue;
    TFragmentRef f = Hold(AcquireFragment());
    f->SetCount(0);
    for (int32_t p : pars) f->Add(p, 0, p, GetParLength(p));
    if (TAutoList* partner = FindListToContinueExcept(doc, list, *f, pasted)) partners.emplace_back(list, partner);
  }
  for (const auto& [list, partner] : partners) {
    // Takes all paragraphs of the pasted list, also those outside the edited place. The selection
    // is put back at the end of each pass.
    TSelectedPars selected(doc, ListPars(doc, list, -1));
    ApplyList(partner);
  }
  // Emptied so that a later call does not try to join the same lists again.
  PastedLists.clear();
}

bool TDocLists::CheckListNotStyleControlled() {
  TDoc& doc = Doc();
  TFragmentRef selection = Hold(DocSelection(doc).GetSelectionOrCaretPar());
  const std::vector<int32_t> pars = ParsOfFragment(doc, *selection);
  // True lets the caller go on. False comes back only when all the selected paragraphs have one
  // style and that style names a list, whichever answer the user gives to the question.
  if (pars.empty()) return true;
  const int32_t style = StyleOf(doc, pars.front());
  for (int32_t p : pars)
    if (StyleOf(doc, p) != style) return true;
  if (!StyleNamesList(doc, pars.front())) return true;
  const std::u16string name = GetPar(pars.front())->GetStyle()->DisplayName;
  // On yes the list is edited through the style, which is where these paragraphs get it from.
  if (ShowMessageBoxFmtW(Txt(txtListStyleControlled), name, mkConfirm, mbYesNo) == idYes) EditStyleListFormat(style);
  return false;
}

void TDocLists::EditStyleListFormat(int32_t style) {
  TDoc& doc = Doc();
  if (!DocFormats(doc).Styles->IsValidIndex(style)) return;
  const TStyle& s = *DocFormats(doc).Styles->Style(style);
  // The level shown: the style's list level, a heading's number less one,
  // the style's outline level, else the first.
  int32_t level = ParFormatGetProp(s.ParFormat, ppListLevel);
  // A third heading has BuiltInId bsHeading1 + 2 and so gets level 2. An outline level is used
  // only for styles that are not headings.
  if (level == UndefinedProp) {
    const int32_t outline = ParFormatGetProp(s.ParFormat, ppOutlineLevel);
    if (s.IsHeading())
      level = s.BuiltInId - bsHeading1;
    else
      level = outline == UndefinedProp ? 0 : outline;
  }
  // Keeps the number within the list's levels, whatever the style holds.
  level = std::clamp<int32_t>(level, 0, ListLevelCount - 1);
  const int32_t handle = ParFormatGetProp(s.ParFormat, ppList);
  TAutoList* current = handle == UndefinedProp || handle == 0 ? nullptr : TAutoList::FromHandle(uint32_t(handle));
  // A handle can name a list that is not among the document's lists; the style is then treated as
  // having none.
  if (current && IndexOfAutoList(current) < 0) current = nullptr;
  // The lists are changed directly further down, outside an operation, so their state has to be
  // saved before that.
  std::vector<std::unique_ptr<TAutoList>> saved = SaveAutoLists();
  // The dialog works on a copy, so cancelling leaves the document's list untouched.
  std::unique_ptr<TAutoList> edited = current ? CloneAutoList(*current) : nullptr;
  const std::string caption = ::Format(Txt(txtStyleListFormatCaption), {Utf16ToUtf8(s.DisplayName)});
  TAutoList* target = current;
  if (!ListFormatDialog || !ListFormatDialog(doc, edited, level, caption, DocFormats(doc).Styles, style, target))
    return;
  // The chosen definition: the list the dialog names takes it, or it joins
  // the document's lists; the saved copies tell the change what to record.
  if (target && IndexOfAutoList(target) < 0) target = nullptr;
  // Stays null when the dialog hands back no definition; the style then loses its list.
  TAutoList* chosen = nullptr;
  if (edited && target) {
    // Other paragraphs and styles using the target list get the new definition too, as its handle
    // stays the same.
    target->Assign(*edited);
    chosen = target;
  } else if (edited) {
    // The document takes over the edited copy, so edited is empty from here on.
    chosen = AddAutoList(std::move(edited));
  }
  auto* styles = new TStyleList(&doc);
  styles->Assign(*DocFormats(doc).Styles);
  TParFormat& format = styles->Style(style)->ParFormat;
  ParFormatSetProp(format, ppList, chosen ? static_cast<int32_t>(chosen->Handle()) : 0);
  // A level has meaning only together with a list, so it is cleared when there is none. The level
  // is clamped again because the dialog was given the variable as well.
  if (chosen)
    ParFormatSetProp(format, ppListLevel, std::clamp<int32_t>(level, 0, ListLevelCount - 1));
  else
    ParFormatClearProp(format, ppListLevel);
  auto* info = new TFormatStyleListInfo(styles);
  info->MarkStyleAndDerived(style);
  // Hands the lists as they were before the edit to the operation, together with the new styles,
  // so that both belong to one change.
  info->Lists = std::move(saved);
  DocState(doc).DoOperation(ocApplyStyleListChanges, info, nullptr, nullptr, nullptr, nullptr);
}
