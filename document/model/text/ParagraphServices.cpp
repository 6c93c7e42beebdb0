// What a paragraph offers spelling and word counts: the state of its spell
// checking, kept per generation of the spellcheck manager, its word
// delimiters, and the list of its words and phrases.
#include <algorithm>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/objects/ParObjectServices.h"
#include "document/model/text/WordListServices.h"
#include "platform/base/SysUtils.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "foundation/seams/SpellcheckService.h"

namespace {

// While the header's sePacked bit is set, bits 28 and 29 hold the number of packed entries, 1 to
// 3. They lie just below seNoChecker (bit 30), and the low 16 bits hold the first entry.
constexpr uint32_t PackedCountShift = 28;
constexpr uint32_t PackedCountMask = 0x30000000;

// One entry takes 16 bits: the offset in the upper ten, the length in the lower six. Offset 10 and
// length 5 give 10 * 64 + 5 = 645, which unpacks as 645 / 64 = 10 and 645 % 64 = 5. AddSpellError
// checks that the offset is below 1024 and the length below 64; larger values would spill into the
// neighbouring bits.
uint32_t PackError(int32_t offset, int32_t length) { return uint32_t(offset) * 64 + uint32_t(length); }
TSpellError UnpackError(uint32_t v) { return {int32_t((v & 0xFFFF) / 64), int16_t(v % 64)}; }

// The scratch array that packed misspellings are unpacked into.
TSpellError Scratch[3];

// The sePacked bit decides how the rest of the header reads: two count bits when packed, else the
// low 30 bits as the size of SpellArray.
int32_t ErrorCount(uint32_t header) {
  return (header & sePacked) ? int32_t((header & PackedCountMask) >> PackedCountShift)
                             : int32_t(header & seArrayCountMask);
}

}  // namespace

void TPar::ResetSpellStateIfStale() {
  const int32_t generation = GetSpellcheckService().Generation();
  // Equal generations keep everything. Otherwise the checked range, the misspellings in both forms
  // and the spellchecker's block go together, since they all come from the old generation.
  if (generation == SpellGeneration) return;
  SpellGeneration = generation;
  SpellCheckedFirst = SpellCheckedEnd = 0;
  SpellArray.reset();
  SpellHeader = SpellData = 0;
  SpellCache.reset();
  // Only a negative value, meaning no paragraph is pending, is replaced by this paragraph's index;
  // one already recorded stays.
  if (Doc && DocProofing(*Doc).FirstSpellPendingPar < 0) DocProofing(*Doc).FirstSpellPendingPar = GetIndex();
}

void TPar::MarkSpellChecked(int32_t first, int32_t end) {
  if (first == end) return;
  ResetSpellStateIfStale();
  // A range of 0 to 0 means nothing has been checked yet. It must be told apart here, or a first
  // range starting at 0 or beyond would be measured against it instead of simply being taken over.
  const bool empty = SpellCheckedFirst == 0 && SpellCheckedEnd == 0;
  // Touching ends count as joined. With 0 to 10 checked, marking 10 to 15 gives 0 to 15, while
  // marking 20 to 25 changes nothing, because a single range cannot show the gap.
  if (!empty && first <= SpellCheckedEnd && end >= SpellCheckedFirst) {
    SpellCheckedFirst = std::min(SpellCheckedFirst, first);
    SpellCheckedEnd = std::max(SpellCheckedEnd, end);
  } else if (empty) {
    SpellCheckedFirst = first;
    SpellCheckedEnd = end;
  }
}

bool TPar::IsRangeSpellChecked(int32_t first, int32_t end) {
  // A stale state answers false without being reset here; the reset is left to the calls that
  // record something.
  if (SpellGeneration != GetSpellcheckService().Generation()) return false;
  return first >= SpellCheckedFirst && end <= SpellCheckedEnd;
}

void TPar::AddSpellError(int32_t offset, int32_t length, bool noChecker) {
  ResetSpellStateIfStale();
  if (noChecker) {
    // Only the header bit is set; offset and length are not used, and the entries and their count
    // stay as they are.
    SpellHeader |= seNoChecker;
    return;
  }
  TSpellErrors current;
  GetSpellErrors(current);
  for (int32_t i = 0; i < current.Count; ++i)
    if (current.Entries[i].Offset == offset && current.Entries[i].Length == length) return;
  // Kept aside because both storage forms rewrite the header below and would otherwise lose the
  // bit.
  const uint32_t noCheckerBit = SpellHeader & seNoChecker;
  const int32_t count = current.Count;
  // An empty state can start packed. Once entries are in the array, the count is above zero and
  // sePacked is clear, so later ones join the array until the state is reset.
  const bool packed = (SpellHeader & sePacked) || count == 0;
  // The entry must fit 16 bits and one of the three slots must be free. The first goes to the low
  // half of the header, the second to the low half of SpellData and the third to its high half.
  if (packed && count <= 2 && offset >= 0 && offset < 1024 && length >= 0 && length < 64) {
    const uint32_t v = PackError(offset, length);
    if (count == 0) {
      SpellHeader = v;
      SpellData = 0;
    } else if (count == 1) {
      SpellData = (SpellData & 0xFFFF0000u) | v;
    } else {
      SpellData = (SpellData & 0xFFFFu) | (v << 16);
    }
    SpellHeader = (SpellHeader & 0xFFFF) | sePacked | noCheckerBit | (uint32_t(count + 1) << PackedCountShift);
    return;
  }
  if (!SpellArray) SpellArray = std::make_unique<std::vector<TSpellError>>();
  // A fourth entry, or one too large to pack, moves the packed ones into the array first. They are
  // copied from the scratch array that GetSpellErrors filled above, so no other call that unpacks
  // may come in between.
  if (SpellHeader & sePacked) {
    SpellArray->assign(current.Entries, current.Entries + count);
    SpellData = 0;
  }
  SpellArray->push_back({offset, static_cast<int16_t>(length)});
  SpellHeader = noCheckerBit | (uint32_t(SpellArray->size()) & seArrayCountMask);
}

void TPar::GetSpellErrors(TSpellErrors& out) {
  out.Count = ErrorCount(SpellHeader);
  out.NoChecker = SpellHeader & seNoChecker;
  // In array form the entries point straight into SpellArray, so a later push_back may move them.
  if (!(SpellHeader & sePacked)) {
    out.Entries = SpellArray && !SpellArray->empty() ? SpellArray->data() : nullptr;
    return;
  }
  const uint32_t values[3] = {SpellHeader & 0xFFFF, SpellData & 0xFFFF, SpellData >> 16};
  for (int32_t i = 0; i < out.Count; ++i) Scratch[i] = UnpackError(values[i]);
  out.Entries = Scratch;
}

bool TPar::IsWordBreakChar(char16_t c, int32_t charIndex) const {
  const bool apostrophe = c == 0x27 || c == 0x60 || c == 0x2018 || c == 0x2019;
  // Only apostrophes depend on the language, so other characters are answered without walking the
  // text.
  if (!apostrophe) return IsWordDelimiter(c) != 0;
  // The language in force at the character.
  int32_t language = GetDefaultCharFormat()[cpLanguage];
  int32_t n = 0;
  const uint8_t* p = Text->Data();
  const uint8_t* end = p + Text->Length();
  // The walk ends once the character at charIndex is counted, so the last language code before it
  // wins and codes behind it have no effect. Text characters and objects both count, format codes
  // do not.
  while (p < end && n <= charIndex) {
    if (!IsCodeAt(p)) {
      ++n;
      p += 2;
      continue;
    }
    const uint8_t code = CodeAt(p);
    if (code == cpLanguage) language = CodeValueAt(p);
    if (IsObjectCode(code)) ++n;
    p += InlineCodeSize;
  }
  // The low ten bits of a language identifier are the primary language, so regional variants match
  // too: 0x040C and 0x0C0C both give 12, French, and 0x0410 gives 16, Italian.
  const int32_t primary = language & 0x3FF;
  return primary == 12 || primary == 16 || IsWordDelimiter(c) != 0;
}

// ---------------------------------------------------------------------------
// The word list

namespace {

bool IsApostropheLike(char16_t c) { return c == 0x27 || c == 0x60 || c == 0x2018 || c == 0x2019; }
bool IsQuoteLike(char16_t c) { return c == 0x22 || c == 0xAB || c == 0xBB || (c >= 0x201C && c <= 0x201E); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool ApostropheBreaks(int32_t language) {
  const int32_t primary = language & 0x3FF;
  return primary == 12 || primary == 16;
}

// Accepts an optional sign followed by digits only: "-7" passes, while "", "+" and "3,5" do not.
bool ReadsAsInteger(const std::u16string& w) {
  size_t i = (!w.empty() && (w[0] == u'-' || w[0] == u'+')) ? 1 : 0;
  if (i >= w.size()) return false;
  for (; i < w.size(); ++i)
    if (!IsDigit(w[i])) return false;
  return true;
}

// Punctuation in a separator: anything but spaces and hyphens.
bool HoldsPunctuation(const std::u16string& separator) {
  for (char16_t c : separator)
    if (c != u' ' && c != u'-') return true;
  return false;
}

// Each run of spaces becomes one space and other characters stay, so phrases read the same however
// many spaces, objects or symbols stood between their words.
std::u16string CollapseSpaces(const std::u16string& s) {
  std::u16string out;
  for (char16_t c : s)
    if (c != u' ' || out.empty() || out.back() != u' ') out += c;
  return out;
}

// A character of the paragraph as the word list sees it.
struct TWordItem {
  char16_t Char;
  bool Object;
  bool Symbol;
  int32_t Language;
};

// A word or phrase on its way to the records. First and End are character indexes in the
// paragraph, End exclusive; Text may differ from the characters there, as it holds the form made
// for spelling.
struct TListedWord {
  std::u16string Text;
  int32_t First;
  int32_t End;
  bool Numeric;
  bool Phrase;
  int32_t Sentence;
  std::u16string Separator;  // before the word
};

}  // namespace

void TPar::BuildWordList(int32_t parIndex) {
  Normalize();
  // pfWordList is among the flags that normalising recomputes, so Normalize has to run before this
  // test for a changed text to be noticed.
  if (!(Flags & pfWordList) || !WordList) {
    if (!WordList)
      WordList = std::make_unique<TParWordList>();
    else {
      WordList->Words.Clear();
      WordList->Index.Clear();
      WordList->Records.clear();
    }
    std::vector<TListedWord> entries;
    // A lone character, normally the paragraph mark, yields no words, and the list is left empty
    // but current.
    if (CharCount > 1) {
      // The characters with their symbol-font state and language.
      std::vector<TWordItem> items;
      // Each text character and each object gets one item, so an item's index is also its
      // character index, which the sentence ranges and the records rely on.
      items.reserve(static_cast<size_t>(CharCount));
      TParObjectServices& objects = GetParObjectServices();
      bool symbol = objects.IsSymbolCharsetFont(GetDefaultCharFormat()[cpFont]);
      int32_t language = GetDefaultCharFormat()[cpLanguage];
      const uint8_t* p = Text->Data();
      const uint8_t* end = p + Text->Length();
      while (p < end) {
        if (!IsCodeAt(p)) {
          items.push_back({CharAt(p), false, symbol, language});
          p += 2;
          continue;
        }
        const uint8_t code = CodeAt(p);
        if (code == cpFont) symbol = objects.IsSymbolCharsetFont(CodeValueAt(p));
        if (code == cpLanguage) language = CodeValueAt(p);
        if (IsObjectCode(code)) items.push_back({ObjectCodeChar(code, CodeValueAt(p)), true, symbol, language});
        p += InlineCodeSize;
      }
      const int32_t n = static_cast<int32_t>(items.size());
      TWordListServices& services = GetWordListServices();

      int32_t sentence = 0;
      // Sentences are numbered from 0 within the paragraph, and each begins where the one before
      // stopped.
      for (int32_t start = 0; start < n; ++sentence) {
        // The sentence that begins here.
        int32_t stop = n;
        TTextRange range{};
        // The sentence end is used only if it lies in this paragraph and behind start. Otherwise,
        // or without a document, the rest of the paragraph counts as one sentence.
        if (Doc && GetDocumentHost().GetSentenceAt(*Doc, TTextPos{parIndex, start}, range) &&
            range.End.Pos.Par == parIndex && range.End.Pos.Offset > start)
          stop = std::min(range.End.Pos.Offset, n);
        std::vector<TListedWord> words;
        std::u16string word, separator;
        int32_t wordFirst = 0;
        // Closes the word collected so far, ending before wordEnd, and judges it by the language
        // of its first character. Without a word it does nothing, so it may be called at every
        // separator.
        auto endWord = [&](int32_t wordEnd) {
          if (word.empty()) return;
          const int32_t lang = items[static_cast<size_t>(wordFirst)].Language;
          int32_t first = wordFirst;
          if (lang != 1024) {
            // A leading apostrophe stays if the word is spelled correctly with it; otherwise it is
            // taken for an opening quote and dropped, and first moves along with it.
            while (!word.empty() && word[0] == u'\'' && services.IsMisspelled(lang, word)) {
              word.erase(0, 1);
              ++first;
            }
            if (!word.empty() && word.back() == u'\'') {
              word.pop_back();
              --wordEnd;
            } else if (!word.empty()) {
              const std::u16string form = services.ApostropheForm(lang, word);
              // The end moves by the change in length: if "dog's" came back as "dog", it would
              // move back by two characters.
              wordEnd += static_cast<int32_t>(form.size()) - static_cast<int32_t>(word.size());
              word = form;
            }
          }
          // A word left out here does not clear the separator, so the text before and after it
          // runs together in front of the next listed word.
          if (!word.empty() && word != u"&" && !(Doc && services.IsLinkAt(*Doc, parIndex, first, wordEnd))) {
            const bool numeric = ReadsAsInteger(word) || services.IsNumber(word);
            words.push_back({services.SpellingForm(lang, word), first, wordEnd, numeric, false, sentence,
                             CollapseSpaces(separator)});
            separator.clear();
          }
          word.clear();
        };
        for (int32_t k = start; k < stop; ++k) {
          const TWordItem& item = items[static_cast<size_t>(k)];
          if (item.Object) {
            endWord(k);
            // Hyphen objects separate as a real hyphen, which lets phrases treat the parts as one
            // compound; every other object separates like a space.
            separator += item.Char == chNonBreakingHyphen || item.Char == chOptionalHyphen ? u'-' : u' ';
            continue;
          }
          if (item.Symbol) {
            endWord(k);
            separator += u' ';
            continue;
          }
          char16_t c = item.Char;
          if (IsApostropheLike(c)) c = u'\'';
          if (IsQuoteLike(c)) c = u'"';
          const bool apostropheBreak = c == u'\'' && ApostropheBreaks(item.Language);
          const bool delimiter = apostropheBreak || IsWordDelimiter(c);
          // These currency and number signs stay in the word even where they count as delimiters.
          if (!delimiter || c == u'#' || c == u'$' || c == 0x20AC) {
            if (word.empty()) wordFirst = k;
            word += c;
            continue;
          }
          // A comma, point, slash or colon between two digits belongs to the number, so "3,5" and
          // "10:30" stay whole, while "3, 5" splits. The next character must lie in the same
          // sentence.
          if ((c == u',' || c == u'.' || c == u'/' || c == u':') && !word.empty() && IsDigit(word.back()) &&
              k + 1 < stop && !items[static_cast<size_t>(k + 1)].Object &&
              IsDigit(items[static_cast<size_t>(k + 1)].Char)) {
            word += c;
            continue;
          }
          endWord(k);
          separator += c;
        }
        endWord(stop);
        // The words, then the phrases of the sentence.
        for (const TListedWord& w : words) entries.push_back(w);
        for (size_t i = 0; i < words.size(); ++i) {
          // No phrase starts inside a hyphenated compound.
          if (!words[i].Separator.empty() && words[i].Separator.back() == u'-') continue;
          std::u16string text = words[i].Text;
          // At most 32 words are added to the first, which bounds the work in long sentences;
          // punctuation ends the phrase earlier.
          for (size_t j = i + 1; j < words.size() && j <= i + 32; ++j) {
            if (HoldsPunctuation(words[j].Separator)) break;
            text += words[j].Separator + words[j].Text;
            const bool hyphenAfter =
                j + 1 < words.size() && !words[j + 1].Separator.empty() && words[j + 1].Separator.front() == u'-';
            // A phrase may not stop inside a compound either. For "well known-good" with the
            // hyphen as separator, "well known" is skipped, and "well known-good" and "known-good"
            // are listed.
            if (!hyphenAfter) entries.push_back({text, words[i].First, words[j].End, false, true, sentence, {}});
          }
        }
        start = std::max(stop, start + 1);
      }
    }
    // Entries with the same start keep their order of insertion: the single word first, then its
    // phrases from short to long.
    std::stable_sort(entries.begin(), entries.end(), [](const TListedWord& a, const TListedWord& b) {
      return a.Sentence != b.Sentence ? a.Sentence < b.Sentence : a.First < b.First;
    });
    TParWordList& list = *WordList;
    for (size_t i = 0; i < entries.size(); ++i) {
      const TListedWord& e = entries[i];
      const std::string text = Utf16ToUtf8(e.Text);
      list.Words.Add(text, reinterpret_cast<void*>(static_cast<intptr_t>(e.Sentence)));
      // The value is the record's position, so a text found after Index is sorted still leads to
      // its record.
      list.Index.Add(text, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
      list.Records.push_back({parIndex, e.First, e.End, uint8_t(e.Numeric ? 1 : 0), uint8_t(e.Phrase ? 1 : 0), 0});
    }
    list.Index.Sort();
    Flags |= pfWordList;
  }
  // Runs even when the list was current, because paragraphs added or removed earlier in the
  // document change the index without touching this text.
  for (TWordRecord& r : WordList->Records) r.Par = parIndex;
}
