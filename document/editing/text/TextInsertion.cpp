// Text insertion: the one road by which text enters a document
// (InsertFragment), plain text made into a fragment (InsertPlainText) with
// its breaks, special characters and fallback fonts, smart spacing around
// an edit point, the order of the note texts and hyperlinks whose shown
// text is their address.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/postedit/PostActions.h"
#include "document/editing/text/EditFlags.h"
#include "document/editing/text/TextEditing.h"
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
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/TypingAnimation.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/objects/FieldIndex.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/TextCheckpoints.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "foundation/seams/SeamRegistry.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"

uint8_t OvertypeMode = 0;

namespace {

// Borrowed: it is not deleted here, so the source must stay alive until another or nil is set.
// While it is nil, or knows no rules for a language, DefaultRules serves instead.
TPunctuationRulesSource* gRulesSource = nullptr;
KST_SEAM("PunctuationRules", [] { return gRulesSource == nullptr; });

// Between digits this character takes no space on either side, so 12:30 stays together.
constexpr char16_t kTimeSeparator = u':';

// The counter is wider than the codes, so a range ending at 0xFFFF would still end.
void AddRange(std::vector<uint16_t>& codes, uint16_t first, uint16_t last) {
  for (uint32_t c = first; c <= last; ++c) codes.push_back(static_cast<uint16_t>(c));
}

// Works on its own copy, sorted and without repeats, so the lists may be built in any order and
// may overlap.
void FillSet(TCharSetW& set, std::vector<uint16_t> codes) {
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  const TCharSetW built(codes.data(), static_cast<int>(codes.size()));
  set.Assign(built);
}

// The same characters as in IsWhiteSpaceChar; a change to one belongs in the other too. They go
// into both sets, which is why the context code tests for white space before it asks the sets.
void AddSpaces(std::vector<uint16_t>& c) {
  c.push_back(0x0B);
  c.push_back(0x20);
  c.push_back(0xA0);
  c.push_back(0x1680);
  AddRange(c, 0x2000, 0x200B);
  c.push_back(0x202F);
  c.push_back(0x205F);
  c.push_back(0x3000);
  c.push_back(0xFEFF);
}

// The default rules of the AutoCorrect options: French (other than
// Canadian French) has sets of its own.
void MakeDefaultRules(TPunctuationRules& rules, bool french) {
  // Several characters, such as the slash and the hyphen, are in both sets. GetPunctuationContext
  // asks the opening set first for the character before and the closing set first for the one
  // after, so these get no space on either side.
  std::vector<uint16_t> open;
  AddRange(open, 0x02, 0x09);
  AddSpaces(open);
  open.push_back(0x0C);
  for (char16_t ch : std::u16string_view(u"#(*+-/@[^_{~")) open.push_back(ch);
  for (uint16_t ch : {0xA1, 0xA3, 0xB0, 0xBF, 0x2011, 0x201C, 0x201E}) open.push_back(ch);
  if (!french)
    for (uint16_t ch : {0x24, 0xAB, 0x20AC}) open.push_back(ch);
  std::vector<uint16_t> close;
  AddRange(close, 0x02, 0x09);
  AddSpaces(close);
  close.push_back(0x0C);
  close.push_back(0x10);
  for (char16_t ch : std::u16string_view(u")*+,-./@]^_}~")) close.push_back(ch);
  for (uint16_t ch : {0x2011, 0x201D}) close.push_back(ch);
  if (french) close.push_back(0x2026);
  // French leaves out the exclamation mark, question mark, colon and semicolon among others. Being
  // punctuation but in neither set, they fall into the class of words. So between a word and "!"
  // FixSpacesAt wants a space in French and none under the general rules.
  if (!french)
    for (uint16_t ch : {0x21, 0x25, 0x3A, 0x3B, 0x3F, 0xB0, 0xBB}) close.push_back(ch);
  FillSet(rules.Opening, open);
  FillSet(rules.Closing, close);
  rules.QuoteStyle = french ? 1 : 0;
}

// The two sets are built once, on the first call. The reference points to static storage, so
// callers may keep its address.
const TPunctuationRules& DefaultRules(int32_t language) {
  static TPunctuationRules general, french;
  static const bool made = [] {
    MakeDefaultRules(general, false);
    MakeDefaultRules(french, true);
    return true;
  }();
  (void)made;
  // French (primary language 0x0C) other than Canadian French.
  const bool isFrench = (language & 0x3FF) == 0x0C && language != 0x0C0C;
  // 0x040C has the primary language 0x0C and gets the French set. 0x0C0C has it too, so it has to
  // be excluded by its full value.
  return isFrench ? french : general;
}

bool IsWhite(char16_t c) { return IsWhiteSpaceChar(c); }

// The punctuation set (without the white space, tested apart).
bool IsPunctuation(char16_t c) {
  if ((c >= 0x02 && c <= 0x0A) || c == 0x0C || c == 0x10) return true;
  // The ampersand, the straight apostrophe and the backquote are not in this list.
  if (c < 0x80) return std::u16string_view(u"!\"#$%()*+,-./:;<=>?@[\\]^_{|}~").find(c) != std::u16string_view::npos;
  switch (c) {
    case 0xA1:
    case 0xA3:
    case 0xA9:
    case 0xAB:
    case 0xAE:
    case 0xB0:
    case 0xBB:
    case 0xBF:
    case 0x2011:
    case 0x2013:
    case 0x2014:
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2026:
    case 0x20AC:
    case 0x2122: return true;
    default: return false;
  }
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The opening and closing sets as the quote style changes them.
struct TSets {
  // A reference, so the rules must outlive this object; it is made for the length of one call.
  const TPunctuationRules& Rules;
  bool Member(const TCharSetW& set, char16_t c) const {
    // The sets are written for the plain quote style, and other styles are handled by looking up
    // the counterpart. In style 3 the question whether U+00BB opens is answered by whether U+00AB
    // is in the opening set.
    if (Rules.QuoteStyle == 2 && c == 0x201C) return set.Contains(0x201D);
    if (Rules.QuoteStyle == 3 && (c == 0xAB || c == 0xBB)) return set.Contains(c == 0xAB ? 0xBB : 0xAB);
    return set.Contains(c);
  }
  bool Opens(char16_t c) const { return Member(Rules.Opening, c); }
  bool Closes(char16_t c) const { return Member(Rules.Closing, c); }
};

// Straight and single curly quotes as the double quote they stand for;
// left is the index of the character before (negative: none).
char16_t MapQuote(std::u16string_view text, int32_t index, const TSets& sets) {
  // The index must lie inside the text. Single quotes come out as double ones too, so the sets
  // need entries for double quotes only.
  const char16_t c = text[static_cast<size_t>(index)];
  if (c == 0x22 || c == 0x27) {
    if (index == 0) return 0x201C;
    const char16_t left = text[static_cast<size_t>(index - 1)];
    // A straight quote opens behind white space or an opening character, unless that is itself a
    // quote. In ("a" the first quote follows a bracket and opens, the second follows a letter and
    // closes. An apostrophe inside a word therefore counts as closing.
    const bool opensAfter = (IsWhite(left) || sets.Opens(left)) && left != 0x22 && left != 0x27 && left != 0x2018 &&
                            !IsOpeningDoubleQuote(left, sets.Rules.QuoteStyle);
    return opensAfter ? 0x201C : 0x201D;
  }
  if (c == 0x2018) return 0x201C;
  if (c == 0x2019) return 0x201D;
  return c;
}

// FixSpacesAt wants no space next to this class, so symbols stay attached to their neighbours.
bool IsSymbolChar(char16_t c) { return IsWordDelimiter(c) && !IsPunctuation(c) && !IsWhite(c); }

// Some field mark stands between the characters around the position.
bool HasFieldMarkAt(TDoc& doc, const TTextPos& pos) {
  if (pos.Par < 0 || pos.Par >= DocCore(doc).ParCount()) return false;
  const TMemory& text = *DocCore(doc).GetPar(pos.Par)->Text;
  const uint8_t* p = text.Data();
  int32_t at = 0, chars = 0;
  while (at < text.Length() && chars < pos.Offset) {
    // Offsets count characters and object codes. Format codes and field marks take up bytes but no
    // offset.
    if (!IsCodeAt(p + at) || IsObjectCode(CodeAt(p + at))) ++chars;
    at += ItemSizeAt(p + at);
  }
  // The codes at the position are looked through up to the next character or object. Format codes
  // may stand among them and are stepped over.
  for (; at + InlineCodeSize <= text.Length() && IsCodeAt(p + at) && !IsObjectCode(CodeAt(p + at));
       at += InlineCodeSize)
    if (IsFieldMark(CodeAt(p + at))) return true;
  return false;
}

// The format at the end of a fragment that starts in a given format: its
// format codes followed, each paragraph after a boundary starting afresh.
TCharFormat FormatAtFragmentEnd(const TMemory& fragment, TCharFormat format) {
  const uint8_t* p = fragment.Data();
  const int32_t length = fragment.Length();
  for (int32_t at = 0; at + 2 <= length;) {
    if (IsCodeAt(p + at)) {
      // A code cut off by the end of the buffer ends the walk instead of being read past it.
      if (at + InlineCodeSize > length) break;
      if (IsFormatCode(CodeAt(p + at))) format[CodeAt(p + at)] = CodeValueAt(p + at);
      at += InlineCodeSize;
      continue;
    }
    if (CharAt(p + at) == chParSeparator) {
      // Formats do not carry over a paragraph boundary, so what counts is the codes after the last
      // boundary. InsertPlainText relies on the same rule when it writes its formats anew after a
      // break.
      format = GetDefaultCharFormat();
      at += 2;
      // The paragraph format is raw bytes between the characters. Without this jump they would be
      // read as characters or codes.
      if (at + 2 + static_cast<int32_t>(sizeof(TParFormat)) <= length && CharAt(p + at) == chParFormatFollows)
        at += 2 + static_cast<int32_t>(sizeof(TParFormat));
      continue;
    }
    at += 2;
  }
  return format;
}

// The format of the text behind a position (that the inserted text must
// not change).
TCharFormat FormatBehind(TDoc& doc, const TTextPos& pos) {
  if (pos.Par < 0 || pos.Par >= DocCore(doc).ParCount()) return GetDefaultCharFormat();
  const TMemory& text = *DocCore(doc).GetPar(pos.Par)->Text;
  return CharFormatAtByte(text, InsertionByteOf(text, pos.Offset));
}

// Whether an available registered font covers a character; without a font
// manager nothing can be told, and every font counts as covering it.
bool FontCovers(int32_t handle, char16_t c) {
  TFontManager* manager = FontManager();
  if (!manager) return true;
  TRegFont* font = RegFontFromHandle(handle);
  // An unknown or missing font covers nothing, which sends InsertPlainText to look for a fallback.
  if (!font || !font->Available) return false;
  return manager->FontHasChar(font->Name, c);
}

}  // namespace

bool IsWhiteSpaceChar(char16_t c) {
  return c == 0x0B || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

void AppendSectionBreakEscape(TMemory& text, uint8_t kind) {
  // Two UTF-16 units with the low byte first, then one single byte. The escape thus has an odd
  // length, and a reader must step over exactly three bytes after the first unit, as
  // InsertPlainText does.
  const uint8_t bytes[5] = {0x0C, 0x00, 0x00, 0x00, kind};
  text.AppendBytes(bytes, 5);
}

void SetPunctuationRulesSource(TPunctuationRulesSource* source) { gRulesSource = source; }
TPunctuationRulesSource* GetPunctuationRulesSource() { return gRulesSource; }

bool IsOpeningDoubleQuote(char16_t c, uint8_t quoteStyle) {
  switch (c) {
    case 0x201E: return true;
    case 0x201C: return quoteStyle != 2;
    case 0x00BB: return quoteStyle == 3;
    case 0x00AB: return quoteStyle != 3;
    default: return false;
  }
}

TTypingState& TypingStateOf(TDoc& doc) {
  // Made on first use, so documents that are not edited carry none.
  if (!DocSelection(doc).TypingState) DocSelection(doc).TypingState = std::make_shared<TTypingState>();
  return *DocSelection(doc).TypingState;
}

int32_t InsertionByteOf(const TMemory& text, int32_t offset) {
  const uint8_t* p = text.Data();
  int32_t at = 0;
  // At the start of a paragraph the text goes behind format codes as well as marks, so it stands
  // in the format of the first character.
  if (offset <= 0) {
    // Behind the codes before the first character.
    while (at + InlineCodeSize <= text.Length() && IsCodeAt(p + at) && !IsObjectCode(CodeAt(p + at)))
      at += InlineCodeSize;
    return at;
  }
  // Behind the character before the offset.
  at = FindCharPlace(text, offset - 1).Byte;
  // Here field marks are passed but format codes are not: a format change after the previous
  // character stays behind the inserted text. The length test covers an offset past the end.
  if (at < text.Length()) at += ItemSizeAt(p + at);
  while (at + InlineCodeSize <= text.Length() && IsCodeAt(p + at) && IsFieldMark(CodeAt(p + at))) at += InlineCodeSize;
  return at;
}

void SetEditCaret(TDoc& doc, const TTextPos& pos) {
  DocSelection(doc).Caret.Pos = pos;
  // The line belonged to the old position and has to be located again.
  DocSelection(doc).Caret.Line = LineNotLocated;
  DocState(doc).GetPostActions().Caret.Pos = pos;
}

// Takes its place from the document's caret, so SetEditCaret has to come first.
void ClearEditSelection(TDoc& doc) {
  TPostActions& post = DocState(doc).GetPostActions();
  post.Selection->Reset();
  MakeEmptyRange(*post.Selection->GetItem(0), DocSelection(doc).Caret.Pos.Par, DocSelection(doc).Caret.Pos.Offset);
  DocSelection(doc).Selection->Reset();
  MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), DocSelection(doc).Caret.Pos.Par,
                 DocSelection(doc).Caret.Pos.Offset);
}

// Sets the post-edit selection and the document's one alike, and leaves the caret where it is.
void SetEditSelection(TDoc& doc, const TTextPos& start, const TTextPos& end) {
  TPostActions& post = DocState(doc).GetPostActions();
  post.Selection->Reset();
  MakeRangeFromPositions(*post.Selection->GetItem(0), start, end);
  DocSelection(doc).Selection->Reset();
  MakeRangeFromPositions(*DocSelection(doc).Selection->GetItem(0), start, end);
}

// Has to run before the edit, while the shown text still equals the address. FollowHyperlinkTexts
// compares again afterwards.
std::vector<TField*> CollectEqualHyperlinks(TDoc& doc, const TTextRange& range) {
  std::vector<TField*> links;
  for (TField* f : DocFields(doc).GetFieldsInRange(range)) {
    if (f->Kind != fkField || f->TypeId != ftHyperlink) continue;
    const TTextRange r = f->Range;
    if (r.Start.Pos.Par != r.End.Pos.Par || RangesEqual(r, range)) continue;
    // Links that merely touch the range are kept, so text added right at a link's edge is
    // considered too.
    if (ComparePos(r.End.Pos, range.Start.Pos) < 0 || ComparePos(r.Start.Pos, range.End.Pos) > 0) continue;
    std::u16string shown;
    DocText(doc).GetRangeText(r, 0, shown);
    const THyperlinkParts parts = ParseHyperlinkField(f->Code);
    if (shown == AppendBookmarkAnchor(parts.Address, parts.Bookmark)) links.push_back(f);
  }
  return links;
}

void FollowHyperlinkTexts(TDoc& doc, const std::vector<TField*>& links) {
  if (links.empty()) return;
  // The edit, or the smart spacing after it, may have removed a field. The index is built anew,
  // and a pointer is read from only after it was found there.
  DocFields(doc).RebuildFieldIndex();
  const std::vector<TField*>& present = DocFields(doc).FieldIndex->Fields;
  for (TField* f : links) {
    if (std::find(present.begin(), present.end(), f) == present.end()) continue;
    std::u16string shown;
    DocText(doc).GetRangeText(f->Range, 0, shown);
    const THyperlinkParts parts = ParseHyperlinkField(f->Code);
    const std::u16string old = AppendBookmarkAnchor(parts.Address, parts.Bookmark);
    if (shown == old) continue;
    // Compared with the old address before that is replaced. A screen tip of its own stays as it
    // is.
    const std::u16string tip = parts.ScreenTip == old ? shown : parts.ScreenTip;
    // Split at the first "#": page#top gives the address page and the bookmark top.
    const size_t hash = shown.find(u'#');
    const std::u16string address = hash == std::u16string::npos ? shown : shown.substr(0, hash);
    const std::u16string bookmark = hash == std::u16string::npos ? std::u16string() : shown.substr(hash + 1);
    (new TChangeFieldPropsOperation(doc, f, ftHyperlink, BuildHyperlinkField(address, bookmark, tip)))
        ->ExecuteAndRecord();
  }
}

// Classes the characters on both sides of an offset. Rules may be nil, in which case they come
// from the language at the position. FixSpacesAt passes them in, since it asks many times for one
// text.
TPunctuationContext TDocText::GetPunctuationContext(int32_t par, int32_t offset, std::u16string_view text,
                                                    const TPunctuationRules* rules) {
  if (!rules) {
    const int32_t language = DocFormats(Doc()).GetLanguageAt(par, offset);
    if (gRulesSource) rules = gRulesSource->RulesOf(language);
    if (!rules) rules = &DefaultRules(language);
  }
  const TSets sets{*rules};
  const int32_t len = static_cast<int32_t>(text.size());
  // An offset outside the text counts as its start or end.
  const int32_t n = std::clamp(offset, 0, len);
  auto at = [&](int32_t i) { return text[static_cast<size_t>(i)]; };
  TPunctuationContext c{};
  // Before.
  if (n == 0) {
    // The start of the text acts like an opening character and its end like a closing one, so no
    // space is wanted at either edge.
    c.Before = ncOpening;
  } else if (IsWhite(at(n - 1))) {
    c.Before = ncSpace;
  } else if (n > 1 && n < len - 1 && IsDigit(at(n - 2)) && IsDigit(at(n)) && at(n - 1) == kTimeSeparator) {
    c.Before = ncOpening;
  } else {
    const char16_t m = MapQuote(text, n - 1, sets);
    // The order decides for characters in both sets: opening first here, closing first for the
    // character after.
    c.Before = sets.Opens(m) ? ncOpening : sets.Closes(m) ? ncClosing : IsSymbolChar(m) ? ncSymbol : ncWord;
  }
  // After.
  if (n >= len) {
    c.After = ncClosing;
    c.AfterCloses = 1;
    return c;
  }
  const char16_t m = MapQuote(text, n, sets);
  if (n > 0 && n < len - 2 && IsDigit(at(n - 1)) && IsDigit(at(n + 1)) && at(n) == kTimeSeparator)
    c.After = ncClosing;
  else if (IsWhite(m))
    c.After = ncSpace;
  else
    c.After = sets.Closes(m) ? ncClosing : sets.Opens(m) ? ncOpening : IsSymbolChar(m) ? ncSymbol : ncWord;
  // Unlike After, which names one class, these tell the membership in each set, so both may be 1
  // for the same character.
  c.AfterOpens = sets.Opens(m) ? 1 : 0;
  c.AfterCloses = sets.Closes(m) ? 1 : 0;
  c.AfterNeutral = !c.AfterOpens && !c.AfterCloses ? 1 : 0;
  return c;
}

// Puts in a missing space at an edit point or takes out surplus ones, and reports what changed so
// that the caller can correct its offsets. The text is read once, and the single change comes
// last, so the offsets hold up to then.
void TDocText::FixSpacesAt(const TTextPos& pos, TSpaceFixResult& result) {
  TDoc& doc = Doc();
  // Cleared before the first return, because the caller calculates with the counts in every case.
  result = TSpaceFixResult{};
  if (pos.Par < 0 || pos.Par >= ParCount()) return;
  TPushedMode nested(*this, mfNestedEdit);
  DocState(doc).GetPostActions().Caret.Pos = pos;
  const int32_t language = DocFormats(doc).GetLanguageAt(pos.Par, pos.Offset);
  const TPunctuationRules* rules = gRulesSource ? gRulesSource->RulesOf(language) : nullptr;
  if (!rules) rules = &DefaultRules(language);
  std::u16string text;
  {
    TParText parText(*GetPar(pos.Par));
    text = parText.Text;
  }
  auto before = [&](int32_t offset) { return GetPunctuationContext(pos.Par, offset, text, rules).Before; };
  auto after = [&](int32_t offset) { return GetPunctuationContext(pos.Par, offset, text, rules).After; };
  // A space belongs between two words, behind a closing character and before an opening one:
  // "word" and "(" get one, "(" and "word" or "word" and "," do not.
  auto wantsSpace = [](uint8_t b, uint8_t a) {
    return (b == ncClosing || b == ncWord) && (a == ncOpening || a == ncWord);
  };
  if (wantsSpace(before(pos.Offset), after(pos.Offset)) && !HasFieldMarkAt(doc, pos)) {
    // The inserted space takes the typing format, which is therefore fetched for this place first.
    DocFormats(doc).GetTypingFormat(pos, true);
    // Without the smart-spacing flag, so the insertion does not come back here.
    InsertPlainText(u" ", pos, 0);
    result.SpaceInserted = 1;
    return;
  }
  const int32_t len = static_cast<int32_t>(text.size());
  int32_t& rb = result.RemovedBefore;
  int32_t& ra = result.RemovedAfter;
  while (pos.Offset - rb > 0 && before(pos.Offset - rb) == ncSpace) ++rb;
  while (pos.Offset + ra < len && after(pos.Offset + ra) == ncSpace) ++ra;
  // Looks at the characters beyond the spaces on both sides. If they want no space between them,
  // the counts stay as they are and the spaces all go, as in "word" followed by a space and a
  // comma.
  if (wantsSpace(before(pos.Offset - rb), after(pos.Offset + ra))) {
    // One space stays between them; two after a sentence end stay where the
    // language allows it.
    auto keepOne = [&](int32_t& removed, int32_t sentenceEndAt) {
      // An index outside the text gives 0, which matches no sentence end.
      const char16_t end = sentenceEndAt >= 0 && sentenceEndAt < len ? text[static_cast<size_t>(sentenceEndAt)] : 0;
      if (removed == 2 && (end == u'!' || end == u'.' || end == u'?') && rules->AllowDoubleSpace)
        removed = 0;
      else
        --removed;
    };
    // One space is kept on one side, and the other side loses its own. In "one  two" with the edit
    // point between the two spaces, rb and ra are both 1. rb drops to 0, ra stays 1, and one space
    // goes.
    if (rb > 0)
      keepOne(rb, pos.Offset - rb - 1);
    else if (ra > 0)
      keepOne(ra, pos.Offset - 1);
  }
  const TTextPos from = MakePos(pos.Par, pos.Offset - rb), to = MakePos(pos.Par, pos.Offset + ra);
  // A field mark at either edge of the range stops the deletion, so the spaces at a field's edge
  // stay.
  if (rb + ra > 0 && !HasFieldMarkAt(doc, from) && !HasFieldMarkAt(doc, to)) {
    DeleteSelection(nullptr, from, to, 0);
  } else {
    // Nothing was removed, and the caller must not shift its caret for it.
    rb = 0;
    ra = 0;
  }
}

void TDocNotes::ReorderNotes() { SortNoteBodies(); }

namespace {

// Paragraphs that go into a table cell are cell paragraphs: the formats
// that the fragment's paragraph boundaries carry get a table level.
void KeepParagraphsInTable(TMemory& text) {
  uint8_t* p = text.Data();
  const int32_t length = text.Length();
  constexpr int32_t formatSize = static_cast<int32_t>(sizeof(TParFormat));
  for (int32_t at = 0; at < length;) {
    if (IsCodeAt(p + at)) {
      at += InlineCodeSize;
      continue;
    }
    const bool boundary = CharAt(p + at) == chParSeparator;
    at += 2;
    // Boundaries that carry no complete format are passed over; there is nothing to change in
    // them.
    if (!boundary || at + 2 + formatSize > length || CharAt(p + at) != chParFormatFollows) continue;
    TParFormat format;
    // Copied out and back, because the format may start at any byte of the buffer. Its size does
    // not change, so it can be written in place.
    std::memcpy(format.Bytes, p + at + 2, formatSize);
    // Paragraphs that already have a level, such as those of a nested table, keep it.
    if (ParFormatGetProp(format, ppTableLevel) < 1) {
      ParFormatSetProp(format, ppTableLevel, 1);
      std::memcpy(p + at + 2, format.Bytes, formatSize);
    }
    at += 2 + formatSize;
  }
}

}  // namespace

// The insertion runs in a fixed order: gather what depends on the old text, adapt a copy of the
// fragment, execute and record it, place caret and selection, then let links and notes follow. The
// caller must give the number of paragraph breaks in the fragment, since 0 decides whether
// hyperlinks are looked for.
void TDocText::InsertFragment(const TMemory& fragment, const TTextPos& pos, int32_t parBreakCount, int story,
                              uint32_t flags) {
  TDoc& doc = Doc();
  // Behind the story's last paragraph (whole paragraphs appended to it)
  // there is no text of its own around the position.
  const bool inStory = pos.Par <= GetStoryEnd(story);
  std::vector<TField*> links;
  // A link that follows its text must lie in one paragraph, so an insertion with breaks is not
  // considered.
  if (parBreakCount == 0 && inStory) {
    TTextRange one;
    MakeCharRange(one, pos.Par, pos.Offset);
    links = CollectEqualHyperlinks(doc, one);
  }
  // An armed animation follows the character to where it goes.
  if (DocView(doc).TypingAnimation && DocView(doc).TypingAnimation->State == taArmed) {
    DocView(doc).TypingAnimation->Pos = pos;
    DocView(doc).TypingAnimation->State = taPlaced;
  }
  // The caller's fragment is constant, and the steps below change formats and append codes.
  std::unique_ptr<TMemory> text(fragment.Clone());
  // Inside a table (past the start of its first paragraph) new paragraphs
  // stay in the cell; before a table they stand before it.
  if (inStory && DocTables(doc).IsTablePar(pos.Par) &&
      (pos.Offset > 0 || (pos.Par > StoryStart(story) && DocTables(doc).IsTablePar(pos.Par - 1))))
    KeepParagraphsInTable(*text);
  // Codes at the end lead back from the fragment's last format to that of the text behind. Without
  // them the following text would take on the inserted format. InsertPlainText writes these codes
  // itself and sets the flag.
  if (!(flags & ifNoTrailingFormat) && inStory) {
    const TCharFormat behind = FormatBehind(doc, pos);
    const TCharFormat end = FormatAtFragmentEnd(*text, behind);
    AppendCharFormatCodes(*text, behind, &end);
  }
  // Executing comes before reading End, which the record sets, and before the record joins the
  // operation.
  auto* record = new TInsDelOperation(doc, story, pos, *text);
  record->Redo();
  const TTextPos end = record->End;
  DocUndo(doc).AddSubOperation(record);
  TTextPos caret = end;
  if (!(flags & ifSmartSpaces)) {
    SetEditCaret(doc, caret);
    if (flags & ifSelectInserted)
      SetEditSelection(doc, pos, end);
    else
      ClearEditSelection(doc);
  } else {
    TSpaceFixResult e, s;
    // The end is handled first, so that a change there does not move pos.
    FixSpacesAt(end, e);
    // If the inserted text was nothing but spaces, the first call may have removed it back to pos
    // or beyond. There is then no separate start left to fix.
    const bool removedAll = end.Par == pos.Par && end.Offset - e.RemovedBefore <= pos.Offset;
    if (!removedAll) FixSpacesAt(pos, s);
    // Inserting "big" at 3 into "onetwo" ends at 6. A space goes in at the end and one at the
    // start, so the caret comes to 6 + 1 + 1 = 8, behind the second space. A requested selection
    // runs from 4 to 7, just the word.
    caret = MakePos(end.Par, end.Offset - e.RemovedBefore + e.SpaceInserted);
    if (end.Par == pos.Par) caret.Offset += s.SpaceInserted - s.RemovedBefore - s.RemovedAfter;
    SetEditCaret(doc, caret);
    if (!(flags & ifSelectInserted))
      ClearEditSelection(doc);
    else if (removedAll)
      SetEditSelection(doc, caret, caret);
    else
      SetEditSelection(doc, MakePos(pos.Par, pos.Offset + s.SpaceInserted - s.RemovedBefore),
                       MakePos(caret.Par, caret.Offset - e.SpaceInserted));
  }
  // After the smart spacing, which may change the shown text of a link once more.
  FollowHyperlinkTexts(doc, links);
  DocNotes(doc).ReorderNotes();
}

void TDocText::InsertPlainText(std::u16string_view text, const TTextPos& pos, uint32_t flags) {
  std::unique_ptr<TMemory> buffer(NewMemory());
  buffer->AppendWideString(text);
  // The escape bit is taken off here, so text given as a string cannot make section breaks.
  InsertPlainText(*buffer, pos, flags & ~ipSectionBreakEscapes);
}

void TDocText::InsertPlainText(const TMemory& text, const TTextPos& pos, uint32_t flags) {
  TDoc& doc = Doc();
  if (pos.Par < 0 || pos.Par >= ParCount()) return;
  const int story = GetStoryOfPar(pos.Par);
  // Where table breaks are allowed the position is treated as if outside a table, for page and
  // column breaks as well as for section breaks.
  const bool inTable = DocTables(doc).IsTablePar(pos.Par) && !(flags & ipAllowTableBreaks);
  const TCharFormat defaults = GetDefaultCharFormat();
  // A copy that follows the format written so far. Only its font changes, when a fallback font
  // comes in or the starting font returns.
  TCharFormat f = DocFormats(doc).TypingFormat;
  const int32_t startFont = f[cpFont];
  // The text starts in the typing format and leaves the text behind it in
  // its own format.
  const TCharFormat behind = FormatBehind(doc, pos);
  std::unique_ptr<TMemory> out(NewMemory());
  // Writes what differs between the format at the insertion point and the typing format.
  AppendCharFormatCodes(*out, f, &behind);
  bool produced = false;
  bool sectionMade = false;
  int32_t breaks = 0;
  const uint8_t* p = text.Data();
  const int32_t length = text.Length();
  auto unitAt = [&](int32_t at) { return CharAt(p + at); };
  for (int32_t at = 0; at + 2 <= length;) {
    const char16_t c = unitAt(at);
    at += 2;
    if (c == 0x0D || c == 0x0A) {
      AppendFormatCode(*out, icSpecialChar, chParMark);
      out->AppendWideString(std::u16string(1, chParSeparator));
      ++breaks;
      produced = true;
      // CR LF or LF CR make one break. Two equal units, such as CR CR, make two.
      if (at + 2 <= length && (unitAt(at) == 0x0D || unitAt(at) == 0x0A) && unitAt(at) != c) at += 2;
      // Behind a boundary the format starts from the defaults, so the codes are written as the
      // difference from those.
      AppendCharFormatCodes(*out, f, &defaults);
      continue;
    }
    // The section-break escape of text the program built: the page break,
    // a zero unit and the kind byte.
    if (c == 0x0C && (flags & ipSectionBreakEscapes) && at + 3 <= length && unitAt(at) == 0) {
      // at stands behind the form feed: two bytes of the zero unit follow, then the kind. These
      // three bytes are skipped together, which puts the walk back on whole units.
      const uint8_t kind = p[at + 2];
      at += 3;
      // Sections exist only in the main text outside tables. Elsewhere, or with an unknown kind,
      // the escape becomes a line break in a table and a page break otherwise.
      if (!inTable && story == stMain && kind <= sbOddPage) {
        TSection* from = DocSections(doc).GetSectionOfPar(pos.Par);
        auto* section = new TSection(&doc);
        if (from) section->AssignFormat(*from);
        section->Props.BreakKind = kind;
        if (!sectionMade && from) {
          // The new section ends before the old one's text: it takes the
          // headers and footers, which the old one then shows as earlier
          // ones.
          sectionMade = true;
          TField* none[HeaderFooterCount] = {};
          TField* containers[HeaderFooterCount];
          // Copied first, because handing the headers over changes the arrays of the sections.
          // Only the first new section takes them, being the earliest of those made here.
          std::copy(from->HeadersFooters, from->HeadersFooters + HeaderFooterCount, containers);
          DocSections(doc).ChangeSectHeaders(section, containers);
          DocSections(doc).ChangeSectHeaders(from, none);
        }
        AppendFormatCode(*out, icSectionBreak, static_cast<int32_t>(section->Handle()));
        out->AppendWideString(std::u16string(1, chParSeparator));
        ++breaks;
        produced = true;
        AppendCharFormatCodes(*out, f, &defaults);
      } else {
        AppendFormatCode(*out, icSpecialChar, inTable ? chLineBreak : chPageBreak);
        produced = true;
      }
      continue;
    }
    if (char16_t kind = MapCharToInternalCode(c)) {
      if (inTable && (kind == chPageBreak || kind == chColumnBreak)) kind = chLineBreak;
      AppendFormatCode(*out, icSpecialChar, kind);
      produced = true;
      continue;
    }
    // Control characters without an internal code are dropped, the zero unit among them.
    if (c < 0x20) continue;
    if (!(flags & ipNoFontFallback) && FontManager()) {
      // Goes back to the starting font as soon as it covers a character, so a fallback font spans
      // no more than it has to.
      if (f[cpFont] != startFont && FontCovers(startFont, c)) {
        f[cpFont] = startFont;
        AppendFormatCode(*out, icFont, startFont);
      } else if (!FontCovers(f[cpFont], c)) {
        // FindFallbackFont may change the character it is given, so it gets a copy and the text
        // keeps its own.
        char16_t probe = c;
        std::u16string name;
        FindFallbackFont(probe, f[cpFont], name);
        if (!name.empty()) {
          TRegFont* font = FindFontByName(name, DEFAULT_CHARSET);
          if (font && font->Handle != f[cpFont]) {
            f[cpFont] = font->Handle;
            AppendFormatCode(*out, icFont, font->Handle);
          }
        }
      }
    }
    out->AppendWideString(std::u16string(1, c));
    produced = true;
  }
  // Nothing but dropped characters: no record is made, and the post-edit caret is the document's
  // present one.
  if (!produced) {
    DocState(doc).GetPostActions().Caret.Pos = DocSelection(doc).Caret.Pos;
    return;
  }
  // Ends in the format of the text behind, which is why InsertFragment is told not to add trailing
  // codes.
  AppendCharFormatCodes(*out, behind, &f);
  InsertFragment(*out, pos, breaks, story, flags | ifNoTrailingFormat);
}

namespace {

// The fonts tried after the document's own and the favourites.
constexpr const char16_t* kCommonFonts[] = {
    u"Arial", u"Times New Roman", u"Verdana", u"Tahoma", u"Microsoft Sans Serif", u"Georgia", u"Cambria", u"Calibri"};

}  // namespace

// Looks from the nearest font outwards: the given one, those of the document, the favourites, the
// common ones, then the whole list. The first that has the character wins. The name stays empty if
// none does, and ch may be changed for a symbol font.
void TDocText::FindFallbackFont(char16_t& ch, int32_t font, std::u16string& name) {
  name.clear();
  TFontManager* manager = FontManager();
  if (!manager) return;
  std::vector<int32_t> tried;
  auto tryFont = [&](TRegFont* f) {
    if (!f || std::find(tried.begin(), tried.end(), f->Handle) != tried.end()) return false;
    // Noted before the test, so a font that failed is not asked again when a later list names it
    // too.
    tried.push_back(f->Handle);
    if (!f->Available) return false;
    if (manager->FontHasChar(f->Name, ch)) {
      name = f->Name;
      return true;
    }
    // Symbol fonts may hold their characters 0xF000 lower. 0xF041 is then looked up as 0x41, and
    // ch is changed to match the font returned.
    if (f->Symbol && ch >= 0xF000 && manager->FontHasChar(f->Name, static_cast<char16_t>(ch - 0xF000))) {
      ch = static_cast<char16_t>(ch - 0xF000);
      name = f->Name;
      return true;
    }
    return false;
  };
  if (tryFont(RegFontFromHandle(font))) return;
  // The fonts the document uses, last paragraph first.
  for (int32_t par = ParCount() - 1; par >= 0; --par) {
    const TMemory& text = *GetPar(par)->Text;
    const uint8_t* p = text.Data();
    for (int32_t at = 0; at + 2 <= text.Length(); at += ItemSizeAt(p + at)) {
      if (IsCodeAt(p + at) && CodeAt(p + at) == icFont && tryFont(RegFontFromHandle(CodeValueAt(p + at)))) return;
    }
  }
  for (int i = 0; i < manager->FavouriteFonts.Count(); ++i)
    if (tryFont(FindFontByName(Utf8ToUtf16(manager->FavouriteFonts[i]), DEFAULT_CHARSET))) return;
  for (const char16_t* common : kCommonFonts)
    if (tryFont(FindFontByName(common, DEFAULT_CHARSET))) return;
  TStringList all;
  manager->FillFontList(all);
  // The objects of the list are taken as registered fonts, so this relies on FillFontList putting
  // such pointers there.
  for (int i = 0; i < all.Count(); ++i)
    if (tryFont(static_cast<TRegFont*>(all.Objects(i)))) return;
}

// A similar search that leaves out the fonts used in the document and does not change the
// character. It returns an empty name when no font has it or there is no font manager.
std::u16string TDocText::FindFontWithChar(char16_t ch, const TCharFormat& format) {
  TFontManager* manager = FontManager();
  if (!manager) return {};
  std::vector<int32_t> tried;
  auto has = [&](TRegFont* f) {
    if (!f || std::find(tried.begin(), tried.end(), f->Handle) != tried.end()) return false;
    tried.push_back(f->Handle);
    return f->Available && manager->FontHasChar(f->Name, ch);
  };
  if (TRegFont* f = RegFontFromHandle(format[cpFont]); has(f)) return f->Name;
  for (int i = 0; i < manager->FavouriteFonts.Count(); ++i)
    if (TRegFont* f = FindFontByName(Utf8ToUtf16(manager->FavouriteFonts[i]), DEFAULT_CHARSET); has(f)) return f->Name;
  for (const char16_t* common : kCommonFonts)
    if (TRegFont* f = FindFontByName(common, DEFAULT_CHARSET); has(f)) return f->Name;
  TStringList all;
  manager->FillFontList(all);
  for (int i = 0; i < all.Count(); ++i)
    if (TRegFont* f = static_cast<TRegFont*>(all.Objects(i)); has(f)) return f->Name;
  return {};
}
