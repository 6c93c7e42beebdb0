/*
 * Holds the steps that file readers share: adding text and paragraphs, settling style references
 * and toggles, translating field words and catching a reader's errors. Text goes to the context's
 * CurrentPar, which AppendReaderParagraph moves on, so a paragraph must be complete before the
 * next is begun. The style functions treat BasedOn as a list index already, while Next is still a
 * file number until MapStyleNumbersToIndexes has run. FixStyleInheritance settles the whole list
 * at once; ResolveStyleToggles does it for one style and its bases.
 */
#include "document/files/readers/ReaderHelpers.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <unordered_map>

#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "platform/base/SysUtils.h"

void AppendCharToParagraph(TReaderContext& context, char16_t ch) {
  // The values 0 and 1 are kept out of the paragraph text, here and in AppendTextToParagraph.
  if (ch <= 1) return;
  context.CurrentPar->AppendText(std::u16string_view(&ch, 1));
}

void AppendTextToParagraph(TReaderContext& context, std::u16string_view text) {
  // Text without such values is appended directly; a filtered copy is made only when there is
  // something to remove, and nothing is appended when nothing is left.
  if (std::find_if(text.begin(), text.end(), [](char16_t c) { return c <= 1; }) == text.end()) {
    if (!text.empty()) context.CurrentPar->AppendText(text);
    return;
  }
  std::u16string kept(text);
  std::erase_if(kept, [](char16_t c) { return c <= 1; });
  if (!kept.empty()) context.CurrentPar->AppendText(kept);
}

void AppendSpecialChar(TReaderContext& context, char16_t kind) { context.CurrentPar->AppendCode(icSpecialChar, kind); }

// Moves the text into a block of exactly its length. Failing to get that block is harmless: the
// text keeps its larger one. Empty text is left alone, so malloc is never asked for zero bytes.
void FitParagraphText(TPar& par) {
  TMemory* text = par.Text;
  if (!text || text->Length() <= 0 || text->Capacity() <= text->Length()) return;
  const auto n = static_cast<size_t>(text->Length());
  void* block = std::malloc(n);
  if (!block) return;
  std::memcpy(block, text->ConstData(), n);
  // The copy must be done before this, as the text gives up its former block here; the new block
  // belongs to the text from now on and is not freed here.
  text->Attach(block, text->Length());
}

void AppendReaderParagraph(TReaderContext& context) {
  TDoc& doc = context.Doc;
  TPar* par = DocCore(doc).NewPar();
  // The new paragraph starts with the format of the one just ended, so a reader has to change only
  // what differs.
  par->Format = context.CurrentPar->Format;
  DocCore(doc).Pars->Add(par);
  ++DocCore(doc).StoryCounts[stMain];
  // The ended paragraph's text is fitted while its bytes are still in the
  // cache (after loading, the walk over every paragraph finds little left
  // to fit), and the block it was written in, emptied, takes the next
  // paragraph's text: the paragraphs a reader writes one after another
  // share one block that grows to the longest, instead of each growing its
  // own by doubling and being copied once more.
  TMemory& ended = *context.CurrentPar->Text;
  ended.FitPassingBlockTo(*par->Text);
  FitParagraphText(*context.CurrentPar);
  // Moved last, because the steps above still need the ended paragraph through CurrentPar.
  context.CurrentPar = par;
}

// Makes a full language id from what a file gives: 0 becomes the default language, a bare primary
// language gets 1024 added (7 becomes 1031), and other values below 1024, negative ones included,
// become 1024.
int32_t NormalizeLanguageId(int32_t n) {
  if (n == 0) return GetDefaultCharFormat()[cpLanguage];
  if (n >= 1 && n <= 255) return n + 1024;
  return std::max(n, 1024);
}

// Clears the whole cell first, then marks the fields where zero would pass for a real value as
// undefined or automatic. The order matters, since the first assignment overwrites everything.
void ResetCellDefinition(TTableCell& cell) {
  cell = TTableCell{};
  cell.RightEdge = UndefinedProp;
  for (int32_t& p : cell.Padding) p = UndefinedProp;
  cell.BgColor = AutoColor;
  cell.PatternColor = UndefinedProp;
  cell.Shading = -1;
  for (TBorderSide& side : cell.Borders) {
    side = TBorderSide{};
    side.Color = AutoColor;
  }
}

// Searches from the end, so the last of several styles with the same number wins, as it does in
// StyleIndexesByNumber. An unknown number gives 0, which a caller cannot tell from a match on the
// first style.
int32_t StyleIndexByNumber(const TStyleList& styles, int32_t n) {
  for (int i = styles.Count() - 1; i >= 0; --i)
    if (styles.Style(i)->RtfStyleNumber == n) return i;
  return 0;
}

std::unordered_map<int32_t, int32_t> StyleIndexesByNumber(const TStyleList& styles) {
  std::unordered_map<int32_t, int32_t> indexes;
  // A later style overwrites an earlier one with the same number.
  for (int i = 0; i < styles.Count(); ++i) indexes[styles.Style(i)->RtfStyleNumber] = i;
  return indexes;
}

// Must run once only: a second run would take the indexes now in Next for file numbers. A Next
// that names no style becomes 0, and each style's paragraph format is made to name the style
// itself.
void MapStyleNumbersToIndexes(TStyleList& styles) {
  const std::unordered_map<int32_t, int32_t> indexes = StyleIndexesByNumber(styles);
  for (int i = 0; i < styles.Count(); ++i) {
    TStyle& style = *styles.Style(i);
    const auto found = indexes.find(style.Next);
    style.Next = found == indexes.end() ? 0 : found->second;
    ParFormatSetProp(style.ParFormat, ppStyle, i);
  }
}

namespace {

constexpr int CharToggleProps[] = {cpBold,    cpItalic, cpStrike,  cpDoubleStrike, cpSmallCaps,
                                   cpAllCaps, cpShadow, cpOutline, cpEmboss,       cpEngrave};
constexpr int ParToggleProps[] = {ppKeepWithNext,  ppKeepTogether,     ppPageBreakBefore,
                                  ppNoHyphenation, ppNoSpaceSameStyle, ppNoLineNumbers};
// A style holding one of these asks for the opposite of the value it inherits. Resolving leaves
// only 0, 1 or undefined in the toggle properties.
constexpr int32_t CharToggle = 129;
constexpr int32_t ParToggle = 127;

// Resolves one style whose base (if any) is resolved already.
void ResolveOne(TStyleList& styles, int32_t index, const TCharFormat& defaultChar, const TParFormat& defaultPar) {
  TStyle& style = *styles.Style(index);
  // The nearest base with a defined value decides; the default counts only when the whole chain
  // says nothing. The bases must hold resolved values, or a marker would be taken for a value.
  auto inherited = [&](auto valueOf, int32_t fallback) {
    for (int32_t b = style.BasedOn; styles.IsValidIndex(b); b = styles.Style(b)->BasedOn) {
      const int32_t v = valueOf(*styles.Style(b));
      if (v != UndefinedProp) return v;
    }
    return fallback;
  };
  for (int p : CharToggleProps) {
    const int32_t v = style.CharFormat[p];
    if (v == UndefinedProp || v == 0 || v == 1) continue;
    if (v == CharToggle) {
      const int32_t from = inherited([p](const TStyle& s) { return s.CharFormat[p]; }, defaultChar[p]);
      // Drops bit 0x80 and flips the lowest bit: an inherited 1 gives 0, an inherited 0 gives 1.
      style.CharFormat[p] = (from & ~0x80) ^ 1;
    } else {
      style.CharFormat[p] = UndefinedProp;
    }
  }
  for (int p : ParToggleProps) {
    const int32_t v = ParFormatGetProp(style.ParFormat, p);
    if (v == UndefinedProp || v == 0 || v == 1) continue;
    if (v == ParToggle) {
      const int32_t from =
          inherited([p](const TStyle& s) { return ParFormatGetProp(s.ParFormat, p); }, ParFormatGetProp(defaultPar, p));
      ParFormatSetProp(style.ParFormat, p, (from & ~0x80) ^ 1);
    } else {
      ParFormatClearProp(style.ParFormat, p);
    }
  }
}

}  // namespace

void ResolveStyleToggles(TStyleList& styles, int32_t style, std::vector<bool>& resolved, const TCharFormat& defaultChar,
                         const TParFormat& defaultPar) {
  // The chain up to the first resolved base, resolved from its far end.  A
  // chain is never longer than the list, also while a cycle is not cut.
  std::vector<int32_t> chain;
  // Needs one entry in resolved for each style. Marking styles during the walk also ends it on a
  // cycle. If 5 is based on 3 and 3 on the resolved 1, the chain is 5, 3, and 3 is resolved before
  // 5.
  for (int32_t s = style; styles.IsValidIndex(s) && !resolved[s] && chain.size() <= resolved.size();
       s = styles.Style(s)->BasedOn) {
    chain.push_back(s);
    resolved[s] = true;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) ResolveOne(styles, *it, defaultChar, defaultPar);
}

void FixStyleInheritance(TStyleList& styles, const TCharFormat& defaultChar, const TParFormat& defaultPar) {
  styles.FixNames();
  // Cycles: walk each chain once; a walk that meets a style on its own path
  // cuts the base of the style it stands on.
  const int count = styles.Count();
  std::vector<uint8_t> state(count, 0);  // 0 not seen, 1 on the current path, 2 done
  std::vector<int32_t> path;
  for (int i = 0; i < count; ++i) {
    path.clear();
    int32_t s = i;
    while (state[s] == 0) {
      state[s] = 1;
      path.push_back(s);
      TStyle& style = *styles.Style(s);
      // A base outside the list becomes NoStyle, so later steps meet either a real base or none.
      if (!styles.IsValidIndex(style.BasedOn)) {
        style.BasedOn = NoStyle;
        break;
      }
      // The base is on the current path, so following it would close a circle. With 0 based on 1,
      // 1 on 2 and 2 on 0, the walk from 0 cuts the base of 2, and 0 and 1 keep theirs.
      if (state[style.BasedOn] == 1) {
        style.BasedOn = NoStyle;
        break;
      }
      s = style.BasedOn;
    }
    for (int32_t p : path) state[p] = 2;
  }
  // Bases before the styles based on them.
  std::vector<int32_t> depth(count, -1);
  std::vector<int32_t> walk;
  for (int i = 0; i < count; ++i) {
    walk.clear();
    int32_t s = i;
    // Ends only because cycles are cut already. It climbs to a style of known depth or to one
    // without a base, then numbers the walk from there downwards: for 2 based on 1 based on 0, the
    // depths become 0, 1 and 2 for styles 0, 1 and 2.
    while (depth[s] < 0) {
      walk.push_back(s);
      const int32_t base = styles.Style(s)->BasedOn;
      if (!styles.IsValidIndex(base)) break;
      s = base;
    }
    int32_t d = depth[s] >= 0 ? depth[s] + 1 : 0;
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) depth[*it] = d++;
  }
  std::vector<int32_t> order(count);
  for (int i = 0; i < count; ++i) order[i] = i;
  // Every base has a smaller depth than the styles based on it, so this order puts it first;
  // styles of equal depth keep their list order.
  std::stable_sort(order.begin(), order.end(), [&depth](int32_t a, int32_t b) { return depth[a] < depth[b]; });
  // Toggles, each style once, its base resolved before it: the value a
  // style passes on is its own, else its base's, else the default.
  constexpr size_t charCount = std::size(CharToggleProps), parCount = std::size(ParToggleProps);
  // One row per style with its effective values, so that a style looks only at its base's row
  // instead of climbing the chain for each property.
  std::vector<std::array<int32_t, charCount>> charValue(count);
  std::vector<std::array<int32_t, parCount>> parValue(count);
  for (int32_t s : order) {
    TStyle& style = *styles.Style(s);
    const int32_t base = styles.IsValidIndex(style.BasedOn) ? style.BasedOn : -1;
    for (size_t k = 0; k < charCount; ++k) {
      const int p = CharToggleProps[k];
      const int32_t inherited = base >= 0 ? charValue[base][k] : defaultChar[p];
      int32_t& v = style.CharFormat[p];
      if (v == CharToggle)
        v = (inherited & ~0x80) ^ 1;
      else if (v != UndefinedProp && v != 0 && v != 1)
        v = UndefinedProp;
      // Stores the inherited value for an undefined property, though the style itself stays
      // undefined and goes on following its base.
      charValue[s][k] = v != UndefinedProp ? v : inherited;
    }
    for (size_t k = 0; k < parCount; ++k) {
      const int p = ParToggleProps[k];
      const int32_t inherited = base >= 0 ? parValue[base][k] : ParFormatGetProp(defaultPar, p);
      const int32_t v = ParFormatGetProp(style.ParFormat, p);
      if (v == ParToggle)
        ParFormatSetProp(style.ParFormat, p, (inherited & ~0x80) ^ 1);
      else if (v != UndefinedProp && v != 0 && v != 1)
        ParFormatClearProp(style.ParFormat, p);
      const int32_t now = ParFormatGetProp(style.ParFormat, p);
      parValue[s][k] = now != UndefinedProp ? now : inherited;
    }
  }
  // Chains deeper than the bound are cut: the style where the chain grows
  // too deep takes the formats of its bases and stands on its own.
  for (int32_t s : order) {
    TStyle& style = *styles.Style(s);
    const int32_t base = styles.IsValidIndex(style.BasedOn) ? style.BasedOn : -1;
    // Counted anew, because a cut changes the depth of everything below it: the cut style restarts
    // at 0 and the styles based on it at 1. The order still holds, since bases come first.
    depth[s] = base >= 0 ? depth[base] + 1 : 0;
    if (depth[s] <= MaxStyleChainDepth) continue;
    TCharFormat chars;
    TParFormat pars;
    // Collected in separate records while BasedOn is intact, because the chain is read through it;
    // only afterwards are the formats replaced and the base removed.
    ApplyStyleChain(style, &chars, &pars, scOnlyDefined | scKeepLanguage);
    style.CharFormat = chars;
    style.ParFormat = pars;
    style.BasedOn = NoStyle;
    depth[s] = 0;
  }
}

namespace {

struct TFormatWord {
  std::u16string_view Foreign;
  std::u16string_view English;
};
// Compared whole and with case, which is why some words appear in both small and capital letters.
const TFormatWord FormatWords[] = {
    {u"alphabetique", u"alphabetic"},
    {u"alphabetisch", u"alphabetic"},
    {u"alfab\u00E9tico", u"alphabetic"},
    {u"ALPHABETIQUE", u"ALPHABETIC"},
    {u"ALPHABETISCH", u"ALPHABETIC"},
    {u"ALFAB\u00C9TICO", u"ALPHABETIC"},
    {u"Arabe", u"Arabic"},
    {u"Arabisch", u"Arabic"},
    {u"Ar\u00E1bigo", u"Arabic"},
    {u"Initialesmaj", u"Caps"},
    {u"Initial", u"Caps"},
    {u"May\u00FAsculas", u"Caps"},
    {u"PremiereMaj", u"FirstCap"},
    {u"SatzanfangGross", u"FirstCap"},
    {u"PrimeraMay\u00FAs", u"FirstCap"},
    {u"FUSIONFORMAT", u"MERGEFORMAT"},
    {u"FORMATVERBINDEN", u"MERGEFORMAT"},
    {u"COMFORMATO", u"MERGEFORMAT"},
};

// Everything from "a" up counts, so accented letters stay inside a word, while digits, spaces,
// quotes and backslashes end it.
bool IsFieldLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || c >= u'a'; }

}  // namespace

void TranslateFieldWord(std::u16string& instruction, size_t position, size_t length) {
  // substr throws for a position past the end; a length that reaches too far is merely shortened,
  // and the replacement uses that shortened length.
  if (position > instruction.size()) return;
  const std::u16string_view word = std::u16string_view(instruction).substr(position, length);
  for (const TFormatWord& w : FormatWords) {
    if (w.Foreign != word) continue;
    instruction.replace(position, word.size(), w.English);
    return;
  }
}

void TranslateFieldFormatWords(std::u16string& instruction) {
  // From the end, so that a replacement does not move what is still to
  // scan.
  bool quoted = false;
  size_t i = instruction.size();
  while (i > 0) {
    const char16_t c = instruction[i - 1];
    if (c == u'"') {
      quoted = !quoted;
      --i;
      continue;
    }
    if (!IsFieldLetter(c)) {
      --i;
      continue;
    }
    const size_t end = i;
    while (i > 0 && IsFieldLetter(instruction[i - 1])) --i;
    // Text in quotes is left alone, and so is a word at the very start of the instruction. In
    // "PAGE \* Arabisch" the word at 8 becomes Arabic, and PAGE at 0 is not looked up.
    if (!quoted && i > 0) TranslateFieldWord(instruction, i, end - i);
  }
}

// True when only format codes and field marks stand before the start mark of this field. The first
// ordinary character or other code ends the search with false.
bool FieldStartsParagraph(const TPar& par, uint32_t fieldHandle) {
  const uint8_t* p = par.Text->Data();
  const uint8_t* end = p + par.Text->Length();
  while (end - p >= InlineCodeSize && IsCodeAt(p)) {
    const uint8_t code = CodeAt(p);
    if (!IsFormatCode(code) && !IsFieldMark(code)) return false;
    if (code == icFieldStart && static_cast<uint32_t>(CodeValueAt(p)) == fieldHandle) return true;
    p += InlineCodeSize;
  }
  return false;
}

std::u16string NormalizeFieldPath(std::u16string_view text) {
  std::u16string slashed(text);
  std::replace(slashed.begin(), slashed.end(), u'/', u'\\');
  std::u16string out;
  out.reserve(slashed.size());
  for (size_t i = 0; i < slashed.size(); ++i) {
    out += slashed[i];
    // Drops the second of each pair, not a whole run: four backslashes give two, so a doubled
    // network path keeps its leading pair. Slashes were turned before, so "a//b" gives one
    // backslash as well.
    if (slashed[i] == u'\\' && i + 1 < slashed.size() && slashed[i + 1] == u'\\') ++i;
  }
  return out;
}

// Turns an exception into false with its message in Error. What was read before it stays in the
// document, and exceptions of types not listed here pass on to the caller.
bool RunReader(TReaderContext& context, const std::function<void()>& read) {
  try {
    read();
    return true;
  } catch (const Exception& e) {
    // The order of the handlers counts: bad_alloc is a std::exception too and would never reach
    // its own handler behind the general one.
    context.Error = e.Message;
  } catch (const std::bad_alloc&) {
    context.Error = "out of memory";
  } catch (const std::exception& e) {
    context.Error = e.what();
  }
  return false;
}

void InsertBeforeEndMark(TPar& par, uint8_t code, int32_t value) {
  TMemory& text = *par.Text;
  const int32_t length = text.Length();
  // The length is tested first, so that looking one code back from the end stays inside the text.
  if (length >= InlineCodeSize && IsCodeAt(text.Data() + length - InlineCodeSize) &&
      IsObjectCode(CodeAt(text.Data() + length - InlineCodeSize))) {
    InsertFormatCode(text, length - InlineCodeSize, code, value);
    // The code went straight into the text memory, behind the paragraph's back, so the paragraph
    // has to be told.
    par.TextChanged();
  } else {
    par.AppendCode(code, value);
  }
}

void RecordNoteReferenceStyle(TReaderContext& context, std::u16string_view name, int32_t id,
                              const TCharFormat& format) {
  static constexpr std::string_view names[2] = {"footnote reference", "endnote reference"};
  const std::string utf8 = Utf16ToUtf8(name);
  for (int k = 0; k < 2; ++k) {
    TReaderContext::TNoteReferenceStyle& style = context.NoteReferenceStyles[k];
    // The first style with a matching name is kept; later ones with the same name change nothing.
    if (style.Found || !SameText(utf8, names[k])) continue;
    style.Found = true;
    style.Id = id;
    style.Format = format;
    // Only the stored copy loses its character style, so the format recorded here names no style;
    // the caller's format is untouched.
    style.Format[cpCharStyle] = UndefinedProp;
  }
}
