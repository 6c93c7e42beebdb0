// TDoc::ChangeCaseOrLayout: the characters of the selection rewritten in
// one of six ways, each character replaced by one other in place, so that
// formats, fields and objects stay exactly as they were.
#include "document/editing/formatting/CaseConversion.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "document/editing/formatting/ChooseKeyLayoutForm.h"
#include "document/editing/formatting/FormatHelpers.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/undo/Operation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/CharClasses.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/LayoutManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/Locale.h"

namespace {

// Bit of the "Edit" flags: a conversion at a bare caret takes the whole
// word (the sentence in sentence mode).
constexpr uint32_t efWholeWord = 0x80;

// Turkish and Azeri tell the dotted from the dotless i.
bool HasDottedI(uint32_t language) {
  // The low ten bits of a language id are the primary language, so every regional variant matches:
  // 0x041F gives 0x1F.
  const uint32_t primary = language & 0x3FF;
  return primary == 0x1F || primary == 0x2C;
}

// Only the two letters that differ are handled here: i becomes the dotted capital and the dotless
// i becomes I. All others follow the general mapping.
char16_t Upper(char16_t c, uint32_t language) {
  if (HasDottedI(language)) {
    if (c == u'i') return u'\u0130';
    if (c == u'\u0131') return u'I';
  }
  return UpperCaseChar16(c);
}

char16_t Lower(char16_t c, uint32_t language) {
  if (HasDottedI(language)) {
    if (c == u'I') return u'\u0131';
    if (c == u'\u0130') return u'i';
  }
  return LowerCaseChar16(c);
}

// One paragraph part being converted: its plain text, which characters are
// objects, and the language of each character.
struct TPart {
  int32_t Par;
  // Half-open character offsets. They limit what is changed, not what is read: Text holds the
  // whole paragraph, so words and sentences can be judged beyond the part.
  int32_t From, To;
  std::u16string Text;
  // Object and Language run parallel to Text, with one entry for each character.
  std::vector<bool> Object;
  std::vector<uint32_t> Language;
};

// Walks the paragraph's mix of characters and inline codes. A code that is no object adds no
// character, so an index into Text is also a character offset in the paragraph.
TPart ReadPart(TDoc& doc, int32_t p, int32_t from, int32_t to) {
  TPart part{p, from, to, {}, {}, {}};
  const TPar& par = *DocCore(doc).GetPar(p);
  uint32_t language = static_cast<uint32_t>(GetDefaultCharFormat()[cpLanguage]);
  const uint8_t* q = par.Text->Data();
  const uint8_t* end = q + par.Text->Length();
  for (; q < end; q += ItemSizeAt(q)) {
    if (IsCodeAt(q)) {
      const uint8_t code = CodeAt(q);
      // A language code holds for all characters after it until the next one; an undefined value
      // leaves the language in force.
      if (code == cpLanguage && CodeValueAt(q) != UndefinedProp) language = static_cast<uint32_t>(CodeValueAt(q));
      if (!IsObjectCode(code)) continue;
      // The object gets a character of its own, without which all later offsets would shift by
      // one.
      part.Text += ObjectCodeChar(code, CodeValueAt(q));
      part.Object.push_back(true);
    } else {
      part.Text += CharAt(q);
      part.Object.push_back(false);
    }
    part.Language.push_back(language);
  }
  return part;
}

bool AnyLower(const TPart& part, int32_t from, int32_t to) {
  for (int32_t i = std::max(from, 0); i < to && i < static_cast<int32_t>(part.Text.size()); ++i)
    if (!part.Object[i] && IsLowerCaseChar(part.Text[i], part.Language[i])) return true;
  return false;
}

// The words of the part: runs of characters that do not break words.
std::vector<std::pair<int32_t, int32_t>> WordsOf(TDoc& doc, const TPart& part) {
  std::vector<std::pair<int32_t, int32_t>> words;
  const TPar& par = *DocCore(doc).GetPar(part.Par);
  const int32_t n = static_cast<int32_t>(part.Text.size());
  // In "ab, c", with the comma and space breaking words, the result is 0..2 and 4..5. An object
  // ends a word as a break character does.
  for (int32_t i = 0; i < n;) {
    if (part.Object[i] || par.IsWordBreakChar(part.Text[i], i)) {
      ++i;
      continue;
    }
    int32_t j = i;
    while (j < n && !part.Object[j] && !par.IsWordBreakChar(part.Text[j], j)) ++j;
    words.emplace_back(i, j);
    i = j;
  }
  return words;
}

// The sentence around a character, clipped to the part.
std::pair<int32_t, int32_t> SentenceOf(TDoc& doc, const TPart& part, int32_t i) {
  TTextRange s;
  DocText(doc).GetSentenceAt(MakePos(part.Par, i), s);
  // A sentence reaching in from the paragraph before starts at 0 here, and one running on into the
  // next ends with the text.
  int32_t a = s.Start.Pos.Par < part.Par ? 0 : s.Start.Pos.Offset;
  int32_t b = s.End.Pos.Par > part.Par ? static_cast<int32_t>(part.Text.size()) : s.End.Pos.Offset;
  a = std::max(a, part.From);
  b = std::min(b, part.To);
  // The result is never empty and always contains i. ConvertPart relies on this to move forward;
  // an empty range would keep its sentence loop in place.
  if (b <= a || i < a || i >= b) return {i, i + 1};
  return {a, b};
}

// The new text of the part's characters From..To.
void ConvertPart(TDoc& doc, TPart& part, uint8_t mode, uint32_t source, uint32_t target) {
  // Changes go to a copy while all tests read part.Text, so a letter already converted cannot sway
  // the decision on the next one.
  std::u16string out = part.Text;
  auto alnum = [&](int32_t i) { return !part.Object[i] && IsCharAlphaNumericW(part.Text[i]); };
  switch (mode) {
    case cmLayout:
      for (int32_t i = part.From; i < part.To; ++i)
        if (!part.Object[i]) out[i] = TLayoutManager::MapCharToLayout(part.Text[i], source, target);
      break;
    case cmUpper:
    case cmLower:
    case cmInvert:
      for (int32_t i = part.From; i < part.To; ++i)
        if (!part.Object[i]) out[i] = ChangeCharCase(part.Text[i], mode, part.Language[i]);
      break;
    // The sentence's first letter is raised, and capitals that look deliberate are kept. "hello
    // WORLD Foo" becomes "Hello WORLD Foo", since WORLD has no lower-case letter and F begins its
    // word. "HELLO WORLD" has no lower-case letter at all and becomes "Hello world".
    case cmSentence: {
      // Each character's word, and whether that word has a lower-case
      // letter, looked up once.
      const int32_t n = static_cast<int32_t>(part.Text.size());
      std::vector<int32_t> wordStart(n, -1);
      std::vector<bool> wordHasLower(n, false);
      for (const auto& [ws, we] : WordsOf(doc, part)) {
        const bool lower = AnyLower(part, ws, we);
        for (int32_t k = ws; k < we; ++k) {
          wordStart[k] = ws;
          wordHasLower[k] = lower;
        }
      }
      // The sentences are looked up once each: the one around the first
      // character not yet converted, then on from its end.
      std::map<int32_t, bool> capitalised;  // sentence start -> its capital is done
      for (int32_t i = part.From; i < part.To;) {
        if (part.Object[i]) {
          ++i;
          continue;
        }
        const auto [a, b] = SentenceOf(doc, part, i);
        const bool sentenceHasLower = AnyLower(part, a, b);
        // The sentence's first letter or digit after its leading
        // delimiters.
        int32_t first = a;
        while (first < b && (part.Object[first] || IsWordDelimiter(part.Text[first]))) ++first;
        while (first < b && !alnum(first)) ++first;
        for (; i < b && i < part.To; ++i) {
          if (part.Object[i]) continue;
          const char16_t c = part.Text[i];
          if (i == first && !capitalised[a]) {
            capitalised[a] = true;
            out[i] = Upper(c, part.Language[i]);
            continue;
          }
          // A character outside all words, with -1, counts as a first one, so it is lowered only
          // in a sentence without lower-case letters.
          const bool firstOfWord = wordStart[i] < 0 || wordStart[i] == i;
          if (!sentenceHasLower || (!firstOfWord && wordHasLower[i])) out[i] = Lower(c, part.Language[i]);
        }
      }
      break;
    }
    // Each word gets a capital and the rest is lowered, except words without lower-case letters in
    // a sentence that has some. "the NATO report" becomes "The NATO Report", while "THE REPORT"
    // becomes "The Report".
    case cmHeading: {
      for (const auto& [a, b] : WordsOf(doc, part)) {
        if (b <= part.From || a >= part.To) continue;
        const bool wordHasLower = AnyLower(part, a, b);
        if (!wordHasLower) {
          const auto sentence = SentenceOf(doc, part, a);
          if (AnyLower(part, sentence.first, sentence.second)) continue;
        }
        bool done = false;
        // The capital goes to the first letter or digit inside both word and part: with From at 2,
        // "hello" becomes "heLlo".
        for (int32_t i = std::max(a, part.From); i < std::min(b, part.To); ++i) {
          if (!done && alnum(i)) {
            done = true;
            out[i] = Upper(part.Text[i], part.Language[i]);
          } else {
            out[i] = Lower(part.Text[i], part.Language[i]);
          }
        }
      }
      break;
    }
    default: break;
  }
  part.Text = std::move(out);
}

}  // namespace

// Handles the modes that need nothing but the character. Sentence, heading and layout mode depend
// on context or layouts, and here they return it unchanged.
char16_t ChangeCharCase(char16_t c, uint8_t mode, uint32_t language) {
  switch (mode) {
    case cmUpper: return Upper(c, language);
    case cmLower: return Lower(c, language);
    case cmInvert: {
      // "A" is lowered to "a"; "a" is not changed by lowering and is raised to "A"; a digit passes
      // through both.
      const char16_t lower = Lower(c, language);
      return lower != c ? lower : Upper(c, language);
    }
    default: return c;
  }
}

bool IsLowerCaseChar(char16_t c, uint32_t language) { return Upper(c, language) != c; }

// After a cancel both arguments keep the values they came with.
bool ChooseKeyboardLayouts(uint32_t& source, uint32_t& target) {
  TChooseKeyLayoutForm dialog(nullptr);
  dialog.Fill(source, target);
  if (dialog.ShowModal() != mrOk) return false;
  source = dialog.Source;
  target = dialog.Target;
  return true;
}

// Works in stages: the layouts are settled, the ranges are collected, each paragraph part is read,
// converted and recorded as an operation, and the caret and selection are handed to the post
// actions. The early returns all come before the first change to the document.
void TDocFormats::ChangeCaseOrLayout(const TCompoundFragment* fragment, const TTextRange* range,
                                     const TLayoutChoice& choice, int32_t flags, uint8_t mode) {
  TDoc& doc = Doc();
  if (mode > cmHeading) return;
  uint32_t source = 0, target = 0;
  if (mode == cmLayout) {
    TLayoutManager& layouts = *GetLayoutManager();
    layouts.Refresh();
    if (layouts.Count() < 2) {
      InfoMsgFmtPChar(Txt(txtNeedTwoKeyboardLayouts), OperationName(28));
      return;
    }
    if (choice.Kind == lcGiven) {
      if (choice.Source < 0 || choice.Source >= layouts.Count() || choice.Target < 0 ||
          choice.Target >= layouts.Count())
        return;
      source = layouts.Layout(choice.Source);
      target = layouts.Layout(choice.Target);
    } else {
      int32_t index = layouts.Current;
      const int32_t language = CurrentCharFormat[cpLanguage];
      if (choice.Kind == lcAsk && language != UndefinedProp)
        index = layouts.IndexOfLanguage(static_cast<uint32_t>(language));
      source = layouts.Layout(index);
      // The neighbour before the source, wrapping round: with three layouts index 2 converts into
      // 1, and index 0 into 2.
      target = layouts.Layout(index > 0 ? index - 1 : layouts.Count() - 1);
      if (choice.Kind == lcAsk && !ChooseKeyboardLayouts(source, target)) return;
    }
  }
  // The ranges: the given one, the selection, or the word (sentence) at a
  // bare caret.
  const TCompoundFragment& selection = fragment ? *fragment : *DocSelection(doc).Selection;
  // A given range takes precedence over the fragment. The list is a copy of its own, so it can be
  // replaced below without touching the selection or the caller's fragment.
  TFragmentGuard ranges(range ? FragmentFromRange(*range) : CloneFragment(selection));
  if (!range && IsCaretFragment(&selection)) {
    TTextRange r;
    if (mode == cmSentence) {
      DocText(doc).GetSentenceAt(DocSelection(doc).Caret.Pos, r);
    } else {
      TTextRun word;
      DocText(doc).GetWordAt(DocSelection(doc).Caret.Pos, word);
      RunToRange(r, word);
    }
    ranges->Reset();
    *ranges->GetItem(0) = r;
  }
  const TCaretPos caret = DocSelection(doc).Caret;
  TFragmentGuard savedSelection(CloneFragment(*DocSelection(doc).Selection));
  bool restoreSelection = (flags & ccRestoreSelection) != 0;
  for (int32_t k = 0; k < ranges->Count(); ++k) {
    TTextRange r = *ranges->GetItem(k);
    // Under this option an empty range grows to the word or sentence at the caret. When a word is
    // found, a bare caret is left afterwards even if the caller asked for the selection back.
    if ((EditOptions.Flags & efWholeWord) && IsEmptyRange(r)) {
      if (mode == cmSentence) {
        DocText(doc).GetSentenceAt(
            MakePos(DocSelection(doc).Caret.Pos.Par, std::max(0, DocSelection(doc).Caret.Pos.Offset - 1)), r);
      } else {
        TTextRun word;
        DocText(doc).GetWordAt(DocSelection(doc).Caret.Pos, word);
        if (word.Length > 0) {
          RunToRange(r, word);
          restoreSelection = false;
        }
      }
    }
    // The paragraph marks at the end stay out of the range.
    for (int guard = 0; !IsEmptyRange(r) && guard < 4; ++guard) {
      TTextPos& end = r.End.Pos;
      if (end.Offset > 0 && end.Offset >= GetParLength(end.Par)) {
        end.Offset = GetParLength(end.Par) - 1;
      } else if (end.Offset == 0 && end.Par > r.Start.Pos.Par) {
        --end.Par;
        end.Offset = std::max(0, GetParLength(end.Par) - 1);
      } else {
        break;
      }
    }
    // Nothing but paragraph marks was covered, or the range was empty from the start.
    if (ComparePos(r.End.Pos, r.Start.Pos) <= 0) continue;
    for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par; ++p) {
      const int32_t from = p == r.Start.Pos.Par ? r.Start.Pos.Offset : 0;
      const int32_t to = p == r.End.Pos.Par ? r.End.Pos.Offset : GetParLength(p);
      if (to <= from) continue;
      TPart part = ReadPart(doc, p, from, std::min(to, static_cast<int32_t>(GetParLength(p))));
      const std::u16string before = part.Text;
      ConvertPart(doc, part, mode, source, target);
      // Unchanged text makes no operation, so there is nothing to undo for this paragraph.
      if (part.Text == before) continue;
      // The text characters of the part (objects stay as they are).
      std::u16string replacement;
      // Shorter than From..To by the number of objects in between.
      for (int32_t i = part.From; i < part.To; ++i)
        if (!part.Object[i]) replacement += part.Text[i];
      (new TFastReplaceTextOperation(doc, p, part.From, replacement))->ExecuteAndRecord();
      DocState(doc).MarkPageDirty(p);
    }
    // Converted text belongs to the target's language, which is the low word of the layout handle:
    // 0x04190419 gives 0x0419. All other properties in the change remain undefined.
    if (mode == cmLayout) {
      TCharFormat change = UndefinedCharFormat();
      change[cpLanguage] = static_cast<int32_t>(target & 0xFFFF);
      FormatFont(nullptr, &r, change, 0);
    }
  }
  if (mode == cmLayout) ActivateKeyboardLayout(target);
  // The offset still fits, because each character was replaced by exactly one other.
  DocSelection(doc).Caret = caret;
  TPostActions& post = DocState(doc).GetPostActions();
  post.Caret = caret;
  if (restoreSelection)
    post.Selection->Assign(*savedSelection);
  else {
    post.Selection->Reset();
    MakeEmptyRange(*post.Selection->GetItem(0), caret.Pos.Par, caret.Pos.Offset);
  }
}
