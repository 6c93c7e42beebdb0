/*
 * Writes the hypertext of the Reveal Formatting pane and of its format comparison.
 * BuildRevealFragment turns a scope into ranges; BuildRevealText collects the format runs of those
 * ranges into the document's run state, and TBuilder reads that state to append mark-up to the
 * result. Links hold only an id and an index into the result's Params, where cloned fragments,
 * styles and fold keys are kept, so text and Params belong together and are cleared together. The
 * comparison keeps its two fragments and a step number from 0 to 3 in the same run state:
 * StartFormatComparison and RecordComparedFragment advance it, BuildCompareText shows it and
 * ApplyComparedFormatting needs step 3.
 */
#include "ui/commands/board/RevealText.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatruns/FormatRuns.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/List.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"
#include "ui/docwindow/collapse/CollapsedHeadings.h"
#include "ui/docwindow/reveal/FormatDescription.h"

TRevealText::~TRevealText() { Clear(); }

// Params owns the fragments it points to, so they are released before the vector is emptied. The
// shapes are only borrowed and are simply dropped.
void TRevealText::Clear() {
  for (TRevealLinkParam& p : Params)
    if (p.Fragment) ReleaseFragment(p.Fragment);
  Params.clear();
  Text.clear();
  UnusedStyles.clear();
  Shapes.clear();
  // An index kept from the old text would make AnalysedParam return an entry that no longer
  // exists.
  Analysed = -1;
}

// A parameter for one range of a list has no fragment of its own: its Of names the parameter of
// the whole list, and the lookup goes on there. If entry 5 has Of 3, the fragment of entry 3 is
// returned. An index out of bounds, such as the -1 of a link without a parameter, gives nullptr.
const TCompoundFragment* TRevealText::FragmentOf(int32_t param) const {
  if (param < 0 || param >= static_cast<int32_t>(Params.size())) return nullptr;
  const TRevealLinkParam& p = Params[static_cast<size_t>(param)];
  if (p.Of >= 0) return FragmentOf(p.Of);
  return p.Fragment;
}

// Fills the fragment with what the scope covers, replacing what it held. Document, header and
// footer all take the whole story and lose the collapsed paragraphs; a selection is copied as it
// is; any other scope means the caret.
void BuildRevealFragment(TDoc& doc, TRevealScope scope, TCompoundFragment& fragment) {
  fragment.Reset();
  if (scope == rsDocument || scope == rsHeader || scope == rsFooter) {
    DocSelection(doc).GetAllStoryRanges(fragment);
    // The paragraphs hidden under collapsed headings are left out.
    const TCollapsedRanges hidden = ComputeCollapsedRanges(doc);
    if (hidden.empty()) return;
    std::vector<TTextRange> kept;
    for (int32_t i = 0; i < fragment.Count(); ++i) {
      // A copy that shrinks from the front as hidden blocks are cut out of it. Since only what
      // lies behind a block is kept for the next round, the hidden blocks have to come in
      // ascending order.
      TTextRange r = *fragment.GetItem(i);
      for (const auto& [first, last] : hidden) {
        if (last < r.Start.Pos.Par || first > r.End.Pos.Par) continue;
        // With a range over paragraphs 0 to 9 and 3 to 5 hidden, paragraphs 0 to 2 are kept here
        // and the range goes on as 6 to 9.
        if (first > r.Start.Pos.Par) {
          // The part before: up to the end of the heading's paragraph.
          TTextRange before = r;
          before.End.Pos = MakePos(first - 1, DocCore(doc).GetParLength(first - 1));
          kept.push_back(before);
        }
        if (last >= r.End.Pos.Par) {
          // Paragraph -1 marks that the hidden block reaches the end of the range, so nothing is
          // left to keep after the loop.
          r.Start.Pos.Par = -1;
          break;
        }
        r.Start.Pos = MakePos(last + 1, 0);
      }
      if (r.Start.Pos.Par >= 0) kept.push_back(r);
    }
    // The first kept range overwrites item 0, which is there after a reset, and the others are
    // appended. If every paragraph was hidden, the fragment stays as the reset left it.
    fragment.Reset();
    for (size_t i = 0; i < kept.size(); ++i) {
      const TTextRange& r = kept[i];
      if (i == 0)
        *fragment.GetItem(0) = r;
      else
        fragment.Add(r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset);
    }
  } else if (scope == rsSelection) {
    fragment.Assign(*DocSelection(doc).Selection);
  } else {
    // The characters either side of the caret, within its paragraph.
    const TTextPos caret = DocSelection(doc).Caret.Pos;
    const int32_t length = DocCore(doc).GetParLength(caret.Par);
    // Offset 5 in a paragraph of 20 characters gives 4 to 6, offset 0 gives 0 to 1, and an empty
    // paragraph gives the empty range 0 to 0.
    const int32_t start = std::max(0, caret.Offset - 1);
    const int32_t end = std::min(length, caret.Offset + 1);
    *fragment.GetItem(0) = TTextRange{};
    fragment.Reset();
    fragment.GetItem(0)->Start.Pos = MakePos(caret.Par, start);
    // Keeps the end from falling before the start if the caret's offset lies well beyond the
    // paragraph's length.
    fragment.GetItem(0)->End.Pos = MakePos(caret.Par, std::max(start, end));
  }
}

// Reduces mark-up to readable text in one pass. Codes that enclose data (ids, hints, colours,
// pictures) are skipped with their data, while for codes such as link or bold only the code itself
// goes and the words between stay. Each inner loop stops on the closing code, which the outer step
// then passes; a missing closing code ends the text.
std::u16string PlainRevealText(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == hbIdStart) {
      // The id up to its end code.
      while (i < text.size() && text[i] != hbIdEnd) ++i;
      continue;
    }
    if (c == hbHint) {
      ++i;
      while (i < text.size() && text[i] != hbHint) ++i;
      continue;
    }
    // These codes close with the same code that opens them. An empty pair, which resets a colour,
    // works too: the inner loop stops at once on the second code.
    if (c == hbTextColor || c == hbBackColor || c == hbGlyph || c == hbSwatch) {
      ++i;
      while (i < text.size() && text[i] != c) ++i;
      // A picture has no text, so "[#]" stands in its place.
      if (c == hbGlyph) out += u"[" + std::u16string(1, u'#') + u"]";
      continue;
    }
    if (c == hbBreak || c == hbRule) {
      out += u'\n';
      continue;
    }
    if (c == hbNoBreakSpace) {
      out += u' ';
      continue;
    }
    if (c < 32) continue;
    out += c;
  }
  return out;
}

// The hint has three forms: only the click text if the style does not exist, the style's own
// description for an unused style, and otherwise what the style comes to with its whole chain
// applied.
std::string RevealStyleHint(TDoc& doc, int32_t style, int32_t linkId) {
  const std::string click = Txt(txtRvHintEditStyle);
  if (!DocFormats(doc).Styles || !DocFormats(doc).Styles->IsValidIndex(style)) return click;
  const TStyle& s = *DocFormats(doc).Styles->Style(style);
  if (linkId == rlEditUnusedStyle) {
    const std::string described = s.Describe();
    return described.empty() ? click + "." : described + "\r\r" + click + ".";
  }
  // The chain is applied on top of the defaults and the defaults are then taken out again, which
  // leaves just the properties where the style ends up different. The style property is cleared as
  // well, since the hint names the style itself.
  TCharFormat cf = GetDefaultCharFormat();
  TParFormat pf = GetDefaultParFormat();
  ApplyStyleChain(s, &cf, &pf, 0);
  CharFormatRemoveEqual(cf, GetDefaultCharFormat());
  ParFormatRemoveEqual(pf, GetDefaultParFormat());
  ParFormatSetProp(pf, ppStyle, UndefinedProp);
  // A link from the paragraph section describes paragraph properties only and one from the font
  // section character properties only; other style links describe both.
  const bool chars = linkId != rlEditStyleOfPars, pars = linkId != rlEditStyleOfChars;
  const std::string described = DescribeFormat(chars ? &cf : nullptr, pars ? &pf : nullptr, ", ", dfNegatives);
  if (described.empty()) return click;
  return Format(Txt(txtRvHintStyleDefaults), {Utf16ToUtf8(s.DisplayName), described, click});
}

namespace {

// Glyph strip cells of the pane's pictures.
constexpr int32_t gcRemoveDirect = 12, gcFormatRange = 13, gcDeleteStyle = 14, gcIntoStyle = 15, gcExpand = 16,
                  gcCollapse = 17;
// Picture cells of the fold boxes.
constexpr char16_t kExpandBox = hbPlusBox, kCollapseBox = hbMinusBox;
// The warning colour (blue, green, red bytes) and the colour of "entirely
// formatted".
constexpr TColor kWarningColor = 0x0000C0, kEntirelyColor = 0x008000;

std::u16string T(uint16_t id) { return Utf8ToUtf16(Txt(id)); }
// Format works on UTF-8, so the argument is converted there and back. Callers pass mark-up through
// here too, for instance a subject that is followed by links.
std::u16string F(uint16_t id, const std::u16string& arg) { return Utf8ToUtf16(Format(Txt(id), {Utf16ToUtf8(arg)})); }
std::u16string Number(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

// A description from DescribeFormat: its colour swatches stay, every other
// control character (a font name can hold any) is shown as it is.
std::u16string SafeDescription(const std::string& utf8) {
  const std::u16string text = Utf8ToUtf16(utf8);
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == hbSwatch)
      out += c;
    else if (c < 32)
      out += EscapeHyperText(std::u16string_view(&c, 1));
    else
      out += c;
  }
  return out;
}

// Escaped because a style name is free text and is put between codes. An unknown index gives an
// empty name, so callers need no test of their own.
std::u16string StyleName(TDoc& doc, int32_t style) {
  if (!DocFormats(doc).Styles || !DocFormats(doc).Styles->IsValidIndex(style)) return {};
  return EscapeHyperText(DocFormats(doc).Styles->Style(style)->DisplayName);
}

// Falls back to style 0 for a paragraph outside the document and for a style index the style table
// does not know, so the result can be used as an index wherever styles exist.
int32_t ParStyle(TDoc& doc, int32_t par) {
  if (par < 0 || par >= DocCore(doc).ParCount()) return 0;
  const int32_t style = ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppStyle);
  return DocFormats(doc).Styles && DocFormats(doc).Styles->IsValidIndex(style) ? style : 0;
}

// The style of the paragraph where a fragment's last range ends (a row end
// counts as the paragraph before it).
int32_t StyleAtFragmentEnd(TDoc& doc, const TCompoundFragment& f) {
  int32_t par = f.Last()->End.Pos.Par;
  if (DocTables(doc).IsRowEndPar(par) && par > 0) --par;
  return ParStyle(doc, par);
}

// Used only to compare names without regard to case; the names shown keep their spelling.
std::u16string Upper(std::u16string s) {
  for (char16_t& c : s) c = UpperCaseChar16(c);
  return s;
}

// Orders entries by property, then by value, so that equal properties stand together and Items can
// shade them as one band. Fonts go by name, as their handles say nothing about the alphabet; a
// handle without a font counts as an empty name and comes first. Two handles of the same name fall
// through to the handle value, which keeps the order well defined for the sort.
bool SameValueOrder(const TRunEntry& a, const TRunEntry& b) {
  if (a.Id != b.Id) return a.Id < b.Id;
  if (a.Id == cpFont) {
    const TRegFont* fa = RegFontFromHandle(a.Value);
    const TRegFont* fb = RegFontFromHandle(b.Value);
    const std::u16string na = fa ? Upper(fa->Name) : std::u16string();
    const std::u16string nb = fb ? Upper(fb->Name) : std::u16string();
    if (na != nb) return na < nb;
  }
  if (a.Value != b.Value) return a.Value < b.Value;
  return a.ExtraKey < b.ExtraKey;
}

// Writes the pane's sections for one analysed fragment. It holds references only, so the document,
// fragment, options and result must outlive it, and the document's run state must have been
// collected for that same fragment before Build. Every link goes through Link, its data through
// AddParam or AddRangeParam.
class TBuilder {
 public:
  TBuilder(TDoc& doc, const TCompoundFragment& analysed, const TRevealOptions& options, TRevealText& out)
      : Doc(doc), Analysed(analysed), O(options), Out(out), S(FormatRunState(doc)), t(out.Text) {}

  // All five headers are written, as they are what unfolds a section; a body follows only where
  // the section is open. The subsections 5 to 7 are not counted here but written from within
  // sections 2 and 4.
  void Build() {
    for (int section = 0; section < 5; ++section) {
      Header(section);
      if (!Expanded(section)) continue;
      switch (section) {
        case 0: FormatSection(true); break;
        case 1: FormatSection(false); break;
        case 2: StylesSection(); break;
        case 3: LanguageSection(); break;
        default: ObjectsSection(); break;
      }
    }
    t += hbBreak;
  }

 private:
  // One bit for each section: a value of 5 (binary 101) opens sections 0 and 2. The subsections
  // use bits 5 to 7.
  bool Expanded(int section) const { return (O.Sections >> section) & 1; }
  // Without a list of keys every range list is folded.
  bool ListExpanded(const std::string& key) const {
    return O.Expanded && std::find(O.Expanded->begin(), O.Expanded->end(), key) != O.Expanded->end();
  }
  // Added to txtRvSubject0 and txtRvObject0 to pick the words for "the selection" and the like, so
  // the order of the scopes and of those texts has to agree.
  int Scope() const { return O.Scope; }
  // Whole document or a selection: the changes that act on every fragment
  // are offered.
  bool WideScope() const { return O.Scope != rsCaret; }

  // Stores what a link refers to and returns the index that goes into the link. The fragment is
  // cloned, since the one in the run tables belongs to the run state and may be gone when the link
  // is clicked; the clone is owned by Out and released by its Clear. Without a fragment the entry
  // carries just a style or a fold key.
  int32_t AddParam(const TCompoundFragment* f, int32_t style = -1, std::string key = {}) {
    TRevealLinkParam p;
    p.Fragment = f ? CloneFragment(*f) : nullptr;
    p.Style = style;
    p.Key = std::move(key);
    Out.Params.push_back(std::move(p));
    return static_cast<int32_t>(Out.Params.size()) - 1;
  }
  // The analysed fragment's parameter, added once.
  int32_t AnalysedParam() {
    if (Out.Analysed < 0) Out.Analysed = AddParam(&Analysed);
    return Out.Analysed;
  }
  // Refers to a range by the list's parameter and its place in it instead of cloning the range, so
  // a long list costs no further fragments. FragmentOf follows the reference.
  int32_t AddRangeParam(int32_t of, int32_t range) {
    TRevealLinkParam p;
    p.Of = of;
    p.Range = range;
    Out.Params.push_back(std::move(p));
    return static_cast<int32_t>(Out.Params.size()) - 1;
  }

  // A link whose shown text is already mark-up.
  void Link(int32_t id, int32_t param, const std::u16string& shown) {
    // The id part reads "12:3" for link 12 with parameter 3 and just "12" if the parameter is
    // negative. The same code opens and closes the link, so a link must not be written inside
    // another.
    t += hbLink;
    t += hbIdStart;
    t += Number(id);
    if (param >= 0) t += u":" + Number(param);
    t += hbIdEnd;
    t += shown;
    t += hbLink;
  }
  static std::u16string Bold(const std::u16string& s) { return std::u16string(1, hbBold) + s + hbBold; }
  static std::u16string Glyph(int32_t cell) { return std::u16string(1, hbGlyph) + Number(cell) + hbGlyph; }
  static std::u16string Color(TColor c) { return std::u16string(1, hbTextColor) + Number(c) + hbTextColor; }
  // A pair of colour codes with nothing between them returns to the default colour;
  // DefaultBackground does the same for the background.
  static std::u16string DefaultColor() { return std::u16string(1, hbTextColor) + hbTextColor; }
  void Picture(int32_t id, int32_t param, int32_t cell) {
    // The no-break space keeps the picture on the same line as the text it belongs to.
    t += hbNoBreakSpace;
    Link(id, param, Glyph(cell));
  }
  void Greyed(const std::u16string& s) {
    t += hbAltColor;
    t += s;
    t += hbAltColor;
  }
  void Background(TColor c) { t += std::u16string(1, hbBackColor) + Number(c) + hbBackColor; }
  void DefaultBackground() { t += std::u16string(1, hbBackColor) + hbBackColor; }
  std::u16string Count(const TCompoundFragment& f) {
    const int32_t n = f.Count();
    return Bold(Number(n)) + u" " + T(n == 1 ? txtRvFragment : txtRvFragments);
  }

  void Header(int section) {
    if (!t.empty()) t += hbBreak;
    t += hbBreak;
    // Ends a shaded band that the section before may have left on, so that the rule and the header
    // stand on the plain background.
    DefaultBackground();
    t += hbRule;
    SectionHeader(section);
  }
  // Serves the subsections too: 5 for fields, 6 for unused styles and 7 for links without their
  // bookmark. Link ids from rlSectionFirst and titles from txtRvSection0 are both reached by
  // adding the number, so the two series must keep the same order.
  void SectionHeader(int section) {
    const bool open = Expanded(section);
    Link(rlSectionFirst + section, -1, std::u16string(1, open ? kCollapseBox : kExpandBox));
    t += u" ";
    // The title: a double click on it folds the section too.
    t += hbInactiveLink;
    t += hbIdStart;
    t += Number(rlSectionFirst + section);
    t += hbIdEnd;
    t += Bold(T(static_cast<uint16_t>(txtRvSection0 + section)) + (open ? u":" : u""));
    t += hbInactiveLink;
  }

  // The list of a fragment's ranges behind its expand picture.
  void RangeList(int32_t param, const TCompoundFragment& f, const std::string& key, int32_t formatLink,
                 int32_t removeLink, bool objects = false) {
    // Whether a list is open is remembered by its key and not by its parameter, because indexes
    // are handed out anew each time the text is built.
    const bool open = ListExpanded(key);
    // Added for a folded list as well: the expand link needs the key to name the list.
    const int32_t keyParam = AddParam(nullptr, -1, key);
    Picture(open ? rlCollapse : rlExpand, keyParam, open ? gcCollapse : gcExpand);
    if (!open) return;
    t += u":";
    t += hbBreak;
    for (int32_t n = 0; n < f.Count(); ++n) {
      t += hbBreak;
      t += u"      ";
      // Range n counts from 0 while the text counts from 1, so a fragment of three ranges shows #1
      // to #3 for ranges 0 to 2.
      const int32_t range = AddRangeParam(param, n);
      Link(rlRange, range, u"#" + Bold(Number(n + 1)));
      // A link id of 0 means that the list has no such picture; object lists pass 0 for both.
      if (formatLink) Picture(formatLink, range, gcFormatRange);
      if (removeLink) Picture(removeLink, range, gcRemoveDirect);
    }
    if (objects) t += hbBreak;
  }

  // Returns a note in the warning colour if the format names a font that is not available,
  // otherwise nothing. It ends with the default colour so that the text after it is not coloured.
  std::u16string FontNote(const TCharFormat& f) {
    if (f[cpFont] == UndefinedProp) return {};
    const TRegFont* font = RegFontFromHandle(f[cpFont]);
    if (!font || font->Available) return {};
    // If the font is the only property described, its name stands right before the note and is not
    // repeated. Among several properties the note has to name the font to be clear.
    bool only = true;
    for (int n = 0; n < CharPropCount; ++n)
      if (n != cpFont && f[n] != UndefinedProp) only = false;
    const std::u16string note =
        only ? T(txtRvFontUnavailable) : F(txtRvNamedFontUnavailable, EscapeHyperText(font->Name));
    return u" " + Color(kWarningColor) + note + DefaultColor();
  }

  // ---- Sections 0 and 1.
  struct TItem {
    // Pointers into the run tables, valid only while the text is being built. The list is never
    // empty, and if it holds several entries they all cover the same ranges, so the fragment of
    // the first stands for the whole item.
    std::vector<const TRunEntry*> Entries;
  };

  // Gathers the entries into one format and describes that, so several properties become one text.
  // The format is handed back because FontNote needs it afterwards; the one of the other kind
  // comes back undefined.
  std::u16string Describe(bool chars, const std::vector<const TRunEntry*>& entries, TCharFormat& cf, TParFormat& pf) {
    CharFormatClear(cf);
    pf = UndefinedParFormat();
    for (const TRunEntry* e : entries) {
      if (chars) {
        cf[e->Id] = e->Value;
      } else {
        ParFormatSetProp(pf, e->Id, e->Value);
        // Two kinds of paragraph entry carry a second value: the left indent brings the first line
        // indent along and the line spacing its rule. Both have to be set, or the description
        // would be of half a setting.
        if (e->Id == ppLeftIndent) ParFormatSetProp(pf, ppFirstIndent, e->ExtraKey);
        if (e->Id == ppLineSpacing) ParFormatSetProp(pf, ppLineRule, e->ExtraKey);
      }
    }
    const uint32_t options = dfNegatives | dfSwatches | dfNoBreakSpaces;
    return SafeDescription(DescribeFormat(chars ? &cf : nullptr, chars ? nullptr : &pf, ", ", options));
  }

  // Writes the sentence on what the whole fragment has in common and tells whether there was
  // anything to say. Mixed properties are undefined in the summaries and drop out by themselves.
  bool Summary(bool chars) {
    TCharFormat cf;
    TParFormat pf;
    CharFormatClear(cf);
    pf = UndefinedParFormat();
    if (chars) {
      cf = S.CharSummary;
      const TCharFormat defaults = GetDefaultCharFormat();
      // Character properties at their default are not worth a mention. Language has a section of
      // its own, and both it and the character style are removed whatever their value.
      for (int n = cpBold; n <= cpKerning; ++n)
        if (cf[n] == defaults[n]) cf[n] = UndefinedProp;
      cf[cpLanguage] = UndefinedProp;
      cf[cpCharStyle] = UndefinedProp;
    } else {
      pf = S.ParSummary;
      // Alignment, line spacing and line rule are told even at their defaults. Removing the
      // defaults takes them out, so they are put back from this copy, but only where the whole
      // fragment agrees on them.
      const TParFormat kept = pf;
      ParFormatRemoveEqual(pf, GetDefaultParFormat());
      for (int n : {int(ppAlignment), int(ppLineSpacing), int(ppLineRule)})
        if (!ParFormatIsUndefined(kept, n)) ParFormatSetProp(pf, n, ParFormatGetProp(kept, n));
      ParFormatSetProp(pf, ppStyle, UndefinedProp);
    }
    const uint32_t options = dfSwatches | dfNoBreakSpaces;
    const std::string d =
        chars ? DescribeFormat(&cf, nullptr, ", ", options) : DescribeFormat(nullptr, &pf, ", ", options);
    if (d.empty()) return false;
    t += hbBreak;
    t += F(txtRvFormattedWith, T(static_cast<uint16_t>(txtRvSubject0 + Scope()))) + u" ";
    Link(chars ? rlFontSummary : rlParSummary, AnalysedParam(), SafeDescription(d));
    if (chars) t += FontNote(cf);
    t += u".";
    return true;
  }

  // The item lines of a list of entries (already grouped).
  void Items(bool chars, std::vector<TItem>& items, int32_t style, bool& shade) {
    // Three layouts come from here: at the caret in direct-only mode just the descriptions, in
    // direct-only mode on a wider scope counts with pictures to remove the formatting or move it
    // into the style, and otherwise counts in shaded bands.
    const bool direct = O.DirectOnly;
    const bool caretOnly = direct && O.Scope == rsCaret;
    const std::string styleName = style >= 0 ? Utf16ToUtf8(StyleName(Doc, style)) : std::string();
    for (size_t i = 0; i < items.size(); ++i) {
      const TItem& item = items[i];
      const TRunEntry& first = *item.Entries.front();
      // A new property starts a new band: two font sizes one after the other share a background,
      // and the bold that follows gets the other one. Direct-only items can mix properties and so
      // have no bands.
      if (i > 0 && !direct && items[i - 1].Entries.front()->Id != first.Id) {
        t += hbBreak;
        shade = !shade;
        if (shade)
          Background(InterfaceColors.Panel);
        else
          DefaultBackground();
      }
      TCharFormat cf;
      TParFormat pf;
      const std::u16string description = Describe(chars, item.Entries, cf, pf);
      // The style name is part of the key, so that the same direct formatting under two styles
      // gives two lists that fold independently.
      const std::string key = (chars ? "font/" : "par/") + Utf16ToUtf8(description) + "/" + styleName;
      t += hbBreak;
      if (caretOnly) {
        t += description;
        if (chars) t += FontNote(cf);
        t += u".";
        continue;
      }
      const TCompoundFragment& f = *first.Fragment;
      const int32_t param = AddParam(&f, style, key);
      Link(rlFragment, param, Count(f));
      t += u" " + T(txtRvWithFormat) + u" ";
      Link(chars ? rlFontFragment : rlParFragment, param, description);
      if (chars) t += FontNote(cf);
      // Stays 0 unless direct formatting can be removed here, and then RangeList shows no remove
      // picture for its ranges.
      int32_t rangeRemove = 0;
      if (direct && WideScope()) {
        Picture(chars ? rlRemoveCharDirect : rlRemoveParDirect, param, gcRemoveDirect);
        Picture(chars ? rlCharIntoStyle : rlParIntoStyle, param, gcIntoStyle);
        rangeRemove = chars ? rlRemoveCharDirectRange : rlRemoveParDirectRange;
      }
      if (f.Count() > 1) RangeList(param, f, key, chars ? rlFontRange : rlParRange, rangeRemove);
    }
  }

  // Groups the candidates: one item each, or in direct-only mode with the
  // later entries of the same fragment merged in.
  std::vector<TItem> Group(std::vector<const TRunEntry*>& candidates) {
    std::vector<TItem> items;
    // The plain list shows each value on a line of its own, already in order from FormatSection.
    // Merging is for direct formatting, where bold and italic on the same words read better as one
    // item.
    if (!O.DirectOnly) {
      for (const TRunEntry* e : candidates) items.push_back(TItem{{e}});
      return items;
    }
    // Entries of equal fragments meet under one key of their ranges, so
    // thousands of entries are grouped without comparing each pair.
    std::unordered_map<std::string, size_t> itemOf;
    for (const TRunEntry* e : candidates) {
      // The size is taken before the item is added, so it is the index the new item will have. A
      // first entry gets index 0; a later one with the same ranges finds 0 and joins it. Items
      // keep the order in which their ranges first turned up.
      const auto [at, fresh] = itemOf.try_emplace(RangesKey(*e->Fragment), items.size());
      if (fresh)
        items.push_back(TItem{{e}});
      else
        items[at->second].Entries.push_back(e);
    }
    return items;
  }
  // Appends the four 32-bit numbers of each range as raw bytes, 16 for a range. Equal keys mean
  // the same ranges in the same order; the key serves only for lookup while grouping.
  static std::string RangesKey(const TCompoundFragment& f) {
    std::string key;
    key.reserve(static_cast<size_t>(f.Count()) * 16);
    for (int32_t i = 0; i < f.Count(); ++i) {
      const TTextRange& r = *f.GetItem(i);
      for (int32_t v : {r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset})
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    return key;
  }

  // Builds section 0 (fonts) or 1 (paragraphs) from its run table. Normally that is a summary and
  // then what only parts have; in direct-only mode there is no summary, and the entries are listed
  // for the caret or in a block for each style.
  void FormatSection(bool chars) {
    const TRevealedFormatting& table = S.Tables[chars ? frCharacter : frParagraph];
    std::vector<const TRunEntry*> candidates;
    for (const TRunEntry& e : table.Entries) {
      // Languages and paragraph styles lie in the same tables but have sections 3 and 2 to
      // themselves.
      if (chars ? e.Id == cpLanguage : e.Id == ppStyle) continue;
      // An entry that covers the whole analysed fragment is left to the summary. Direct-only mode
      // writes no summary, so there it has to stay in the list.
      if (!O.DirectOnly && DocSelection(Doc).FragmentsEquivalent(*e.Fragment, Analysed)) continue;
      candidates.push_back(&e);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TRunEntry* a, const TRunEntry* b) { return SameValueOrder(*a, *b); });
    // Summary writes text as it runs, so the mode must be tested first.
    const bool summary = !O.DirectOnly && Summary(chars);
    bool shade = false;
    bool written = false;
    if (!candidates.empty()) {
      if (summary) t += hbBreak;
      if (!O.DirectOnly) {
        t += hbBreak;
        t += F(txtRvIncludes, T(static_cast<uint16_t>(txtRvSubject0 + Scope())));
        std::vector<TItem> items = Group(candidates);
        Items(chars, items, -1, shade);
        written = true;
      } else if (O.Scope == rsCaret) {
        t += hbBreak;
        t += T(txtRvDirectAtCaret);
        t += hbBreak;
        std::vector<TItem> items = Group(candidates);
        Items(chars, items, ParStyle(Doc, DocSelection(Doc).Caret.Pos.Par), shade);
        written = true;
      } else {
        written = StyleBlocks(chars, candidates, shade);
      }
    }
    // The last band may still be shaded at this point.
    DefaultBackground();
    // Tells the reader that there is no direct formatting instead of leaving an open section
    // empty. At the caret the section just stays empty.
    if (O.DirectOnly && WideScope() && !written) {
      t += hbBreak;
      Greyed(
          T(chars ? txtRvNoDirectFont : txtRvNoDirectPar) + u" " +
          F(chars ? txtRvFontMatchesStyles : txtRvParMatchesStyles, T(static_cast<uint16_t>(txtRvObject0 + Scope()))));
    }
  }

  // The styles of the analysed fragment, in name order, with the fragment
  // of their paragraphs.
  std::vector<const TRunEntry*> UsedStyles() {
    std::vector<const TRunEntry*> styles;
    // The style entries of the paragraph table, one pointer each; the fragment of an entry is the
    // paragraphs of that style.
    for (const TRunEntry& e : S.Tables[frParagraph].Entries)
      if (e.Id == ppStyle) styles.push_back(&e);
    std::stable_sort(styles.begin(), styles.end(), [&](const TRunEntry* a, const TRunEntry* b) {
      return Upper(StyleName(Doc, a->Value)) < Upper(StyleName(Doc, b->Value));
    });
    return styles;
  }

  // Writes a block for each style that has direct formatting and returns false if none was
  // written, which makes FormatSection show its message. Each candidate is told under one style
  // only, the one where its fragment ends, even if it runs over paragraphs of several.
  bool StyleBlocks(bool chars, std::vector<const TRunEntry*>& candidates, bool& shade) {
    bool written = false;
    // The candidates by the style where their fragment ends, in order.
    std::unordered_map<int32_t, std::vector<const TRunEntry*>> byStyle;
    for (const TRunEntry* e : candidates) byStyle[StyleAtFragmentEnd(Doc, *e->Fragment)].push_back(e);
    for (const TRunEntry* styleEntry : UsedStyles()) {
      const int32_t style = styleEntry->Value;
      // Looking up a style without candidates puts an empty list into the map, which the next line
      // passes over.
      const std::vector<const TRunEntry*>& mine = byStyle[style];
      if (mine.empty()) continue;
      // What covers every paragraph of the style is told once.
      std::vector<const TRunEntry*> common, rest;
      // Formatting on exactly the style's paragraphs goes into one sentence for all of them; what
      // covers only a part, or more than them, is listed below as items.
      for (const TRunEntry* e : mine)
        (DocSelection(Doc).FragmentsEquivalent(*e->Fragment, *styleEntry->Fragment) ? common : rest).push_back(e);
      const std::u16string name = StyleName(Doc, style);
      // One parameter serves every link of the block's heading, as they all act on the paragraphs
      // of this style.
      const int32_t stylePar = AddParam(styleEntry->Fragment, style);
      t += hbBreak;
      t += hbBreak;
      Background(InterfaceColors.Panel);
      t += T(txtRvThe) + u" ";
      Link(chars ? rlEditStyleOfChars : rlEditStyleOfPars, stylePar, Bold(name));
      t += u" ";
      Link(rlStyleParagraphs, stylePar, T(txtRvParagraphs));
      if (common.empty()) {
        t += u" " + T(txtRvIncludeDirect);
        DefaultBackground();
        t += hbBreak;
      } else {
        t += u" " + T(txtRvAre) + u" " + Color(kEntirelyColor) + T(txtRvEntirely) + DefaultColor() + u" " +
             T(txtRvWithDirect);
        DefaultBackground();
        t += hbBreak;
        // The indent codes come in pairs, one to start and one to end. This pair encloses the
        // common formatting and another one further down the items.
        t += hbIndent1;
        TCharFormat cf;
        TParFormat pf;
        Link(chars ? rlFontStylePars : rlParStylePars, stylePar, Describe(chars, common, cf, pf));
        if (chars) t += FontNote(cf);
        Picture(chars ? rlRemoveCharDirect : rlRemoveParDirect, stylePar, gcRemoveDirect);
        Picture(chars ? rlCharIntoStyle : rlParIntoStyle, stylePar, gcIntoStyle);
        t += hbIndent1;
        if (!rest.empty()) {
          t += hbBreak;
          t += hbBreak;
          t += T(txtRvThe) + u" " + Bold(name) + u" " + T(txtRvAlsoPartially);
        }
      }
      t += hbIndent1;
      // Without partial entries nothing is written between the two indent codes.
      std::vector<TItem> items = Group(rest);
      Items(chars, items, style, shade);
      t += hbIndent1;
      written = true;
    }
    return written;
  }

  // ---- Section 2.
  void StylesSection() {
    const std::vector<const TRunEntry*> styles = UsedStyles();
    // The caret stands in one paragraph and so has one style, told in a sentence without counts.
    // Its parameter carries the style but no fragment.
    if (O.Scope == rsCaret) {
      t += hbBreak;
      const int32_t style = ParStyle(Doc, DocSelection(Doc).Caret.Pos.Par);
      t += F(txtRvFormattedWithThe, T(txtRvSubject4)) + u" ";
      Link(rlStyle, AddParam(nullptr, style), Bold(StyleName(Doc, style)));
      t += u" " + T(txtRvStyleWord) + u".";
    } else if (!styles.empty()) {
      t += hbBreak;
      t += F(txtRvIncludes, T(static_cast<uint16_t>(txtRvSubject0 + Scope())));
      for (const TRunEntry* e : styles) {
        const std::string key = "style/" + std::to_string(e->Value);
        const int32_t param = AddParam(e->Fragment, e->Value, key);
        t += hbBreak;
        Link(rlFragment, param, Count(*e->Fragment));
        t += u" " + T(txtRvWithFormatThe) + u" ";
        Link(rlChooseStyle, param, Bold(StyleName(Doc, e->Value)));
        t += u" " + T(txtRvStyleWord);
        // No remove link: a paragraph's style is not direct formatting that could be taken off.
        if (e->Fragment->Count() > 1) RangeList(param, *e->Fragment, key, rlChooseStyleRange, 0);
      }
    }
    // Follows for every scope, since it is about the whole document.
    UnusedStylesList();
  }

  void UnusedStylesList() {
    if (!DocFormats(Doc).Styles) return;
    const int32_t count = DocFormats(Doc).Styles->Count();
    std::vector<bool> used(static_cast<size_t>(count), false);
    // Looks at every paragraph of the document and not just at the analysed ones, or a style used
    // elsewhere would be offered for deletion. ParStyle counts a paragraph with an unknown style
    // as using style 0.
    for (int32_t par = 0; par < DocCore(Doc).ParCount(); ++par) {
      const int32_t style = ParStyle(Doc, par);
      if (style >= 0 && style < count) used[static_cast<size_t>(style)] = true;
    }
    std::vector<int32_t> unused;
    for (int32_t s = 0; s < count; ++s) {
      if (used[static_cast<size_t>(s)]) continue;
      // A style that a used one is derived from counts as used as well. If no paragraph has style
      // 4 but some have style 7, derived from it, deleting 4 would pull the base from under 7, so
      // 4 is not listed.
      const std::vector<int32_t> derived = DocFormats(Doc).Styles->GetDerivedStyles(s, true);
      if (std::any_of(derived.begin(), derived.end(),
                      [&](int32_t d) { return d >= 0 && d < count && used[static_cast<size_t>(d)]; }))
        continue;
      unused.push_back(s);
    }
    std::stable_sort(unused.begin(), unused.end(),
                     [&](int32_t a, int32_t b) { return Upper(StyleName(Doc, a)) < Upper(StyleName(Doc, b)); });
    // Stored before anything is written, so the list is there even while its subsection is folded.
    Out.UnusedStyles = unused;
    if (unused.empty()) return;
    t += hbBreak;
    t += hbBreak;
    t += u"   ";
    SectionHeader(6);
    if (!Expanded(6)) return;
    t += hbBreak;
    t += hbIndent2;
    for (int32_t s : unused) {
      t += hbBreak;
      const int32_t param = AddParam(nullptr, s);
      Link(rlEditUnusedStyle, param, Bold(StyleName(Doc, s)));
      // Style 0 can be edited but gets no delete picture; it is the style ParStyle falls back to.
      if (s != 0) Picture(rlDeleteUnusedStyle, param, gcDeleteStyle);
    }
    // Offered if there is something to delete: for unused styles 0 and 3, or for 3 alone, but not
    // if style 0 is the only one. The sort is by name, so style 0 may stand anywhere in a longer
    // list.
    if (unused.size() > 1 || unused[0] != 0) {
      t += hbBreak;
      t += hbBreak;
      Link(rlDeleteAllUnusedStyles, -1, T(txtRvDeleteAllUnused));
    }
    t += hbIndent2;
  }

  // ---- Section 3.
  void LanguageSection() {
    // One language throughout gives a single sentence; undefined means that several are mixed, and
    // those are listed by name below.
    const int32_t uniform = S.CharSummary[cpLanguage];
    if (uniform != UndefinedProp) {
      t += hbBreak;
      t += F(txtRvMarkedAs, T(static_cast<uint16_t>(txtRvSubject0 + Scope()))) + u" ";
      const int32_t param = AnalysedParam();
      // The font and paragraph summaries may have created this entry already. They share it, and
      // only its language value is added here.
      Out.Params[static_cast<size_t>(param)].Value = uniform;
      Link(rlLanguageSummary, param, LanguageLabel(uniform));
      t += u" " + T(txtRvLanguageWord) + u".";
      return;
    }
    // The label is made once and used for sorting, for the key and as the text of the link.
    std::vector<std::pair<std::u16string, const TRunEntry*>> languages;
    for (const TRunEntry& e : S.Tables[frCharacter].Entries)
      if (e.Id == cpLanguage) languages.emplace_back(LanguageLabel(e.Value), &e);
    if (languages.empty()) return;
    std::stable_sort(languages.begin(), languages.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    t += hbBreak;
    t += F(txtRvIncludes, T(static_cast<uint16_t>(txtRvSubject0 + Scope())));
    for (const auto& [name, e] : languages) {
      const std::string key = "lang/" + Utf16ToUtf8(name);
      const int32_t param = AddParam(e->Fragment, -1, key);
      Out.Params[static_cast<size_t>(param)].Value = e->Value;
      t += hbBreak;
      Link(rlFragment, param, Count(*e->Fragment));
      t += u" " + T(txtRvAssociated) + u" ";
      Link(rlLanguageFragment, param, name);
      t += u" " + T(txtRvLanguageWord);
      if (e->Fragment->Count() > 1) RangeList(param, *e->Fragment, key, rlLanguageRange, 0);
    }
  }
  // The no-break spaces keep a name of several words on one line. They are put in after escaping,
  // because they are codes for the box and must not be escaped themselves.
  std::u16string LanguageLabel(int32_t id) {
    std::u16string name = EscapeHyperText(Utf8ToUtf16(LanguageName(static_cast<uint32_t>(id))));
    std::replace(name.begin(), name.end(), u' ', hbNoBreakSpace);
    return name;
  }

  // ---- Section 4.
  void ObjectsSection() {
    // Kinds 0 to 16 and the code each is recorded under (0: none).
    static constexpr int32_t kCodes[17] = {3, 6, 8, 7, 9, 11, 12, 8212, 8211, 8195, 8194, 8197, 15, 10, 0, 1000, 0};
    // All labels come in one text divided by bars, so "A|B" gives two names. Their order is fixed
    // by the code: 0 to 16 for the kinds in the loop below and 17 to 20 for the field kinds.
    const std::string labels = Txt(txtRvObjectLabels);
    std::vector<std::u16string> names;
    for (size_t start = 0;;) {
      const size_t bar = labels.find('|', start);
      names.push_back(Utf8ToUtf16(labels.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    // A translation with fewer labels still leaves every index up to 20 valid, with an empty name.
    names.resize(21);
    bool any = false;
    for (int32_t kind = 0; kind < 17; ++kind) {
      TCompoundFragment* tables = nullptr;
      const TCompoundFragment* f = nullptr;
      // Tables are not in the run table of special characters, so their ranges are put into a
      // temporary fragment. It is released at the end of the round, after AddParam has made its
      // own clone.
      if (kind == 16) {
        if (S.TablesTouched.empty()) continue;
        tables = AcquireFragment();
        for (size_t i = 0; i < S.TablesTouched.size(); ++i) {
          const TTextRange& r = S.TablesTouched[i];
          if (i == 0)
            *tables->GetItem(0) = r;
          else
            tables->Add(r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset);
        }
        f = tables;
      } else if (kCodes[kind] != 0) {
        for (const TRunEntry& e : S.Tables[frSpecial].Entries)
          if (e.Id == kCodes[kind]) f = e.Fragment;
      }
      if (kind == 14) {
        // The call stands before the "or": the other way round it would be skipped as soon as any
        // object had been found.
        any = FloatingPictures(names[14]) || any;
        continue;
      }
      // A kind that does not occur has no fragment and gets no line.
      if (f) {
        any = true;
        const int32_t param = AddParam(f, -1, "obj/" + std::to_string(kind));
        t += hbBreak;
        t += u"   ";
        Link(rlObjectFirst + kind, param, names[static_cast<size_t>(kind)] + u": " + Bold(Number(f->Count())));
        if (f->Count() > 1) RangeList(param, *f, "obj/" + std::to_string(kind), 0, 0, true);
      }
      if (tables) ReleaseFragment(tables);
    }
    any = FieldsOfFragment(names) || any;
    const std::vector<TTextRange> broken = BrokenLinks();
    // The message appears only if the loop, the fields and the broken links all came up empty.
    if (!any && broken.empty()) {
      t += hbBreak;
      Greyed(F(txtRvNoObjects, T(static_cast<uint16_t>(txtRvSubject0 + Scope()))));
      return;
    }
    if (broken.empty()) return;
    // The links whose bookmark is missing, in the warning colour.
    TCompoundFragment* holder = AcquireFragment();
    for (size_t i = 0; i < broken.size(); ++i) {
      const TTextRange& r = broken[i];
      if (i == 0)
        *holder->GetItem(0) = r;
      else
        holder->Add(r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset);
    }
    // AddParam clones the holder, so it can go back at once. The broken links are sorted by
    // position, which makes #1 the first one in the text.
    const int32_t param = AddParam(holder);
    ReleaseFragment(holder);
    t += hbBreak;
    t += hbBreak;
    t += u"   ";
    t += Color(kWarningColor);
    // The warning colour is set before the header and holds for the whole subsection, up to the
    // default colour at the end.
    SectionHeader(7);
    if (Expanded(7)) {
      t += hbIndent1;
      for (int32_t n = 0; n < static_cast<int32_t>(broken.size()); ++n) {
        t += hbBreak;
        t += u"      ";
        Link(rlRange, AddRangeParam(param, n), u"#" + Bold(Number(n + 1)));
      }
      t += hbIndent1;
    }
    t += DefaultColor();
  }

  // The floating pictures anchored in the analysed fragment: a link that
  // selects them all and, for more than one, a list with one link each.
  bool FloatingPictures(const std::u16string& label) {
    std::vector<TShape*> shapes;
    // Shapes without an anchor, or whose anchor paragraph is not found in the document, have no
    // position to test and are passed over.
    for (TShape* shape : DocObjects(Doc).FloatingShapes) {
      if (!shape || !shape->AnchorPar) continue;
      const int32_t par = DocCore(Doc).IndexOfPar(shape->AnchorPar);
      if (par < 0) continue;
      if (PosInFragmentInclusive(MakePos(par, shape->AnchorOffset), Analysed)) shapes.push_back(shape);
    }
    if (shapes.empty()) return false;
    // The shape parameters index into this list instead of holding a fragment: a Value of -1
    // stands for all shapes and n for the shape at place n. The pointers are borrowed from the
    // document.
    Out.Shapes = shapes;
    t += hbBreak;
    t += u"   ";
    TRevealLinkParam all;
    all.Value = -1;
    Out.Params.push_back(std::move(all));
    Link(rlShapes, static_cast<int32_t>(Out.Params.size()) - 1,
         label + u": " + Bold(Number(static_cast<int64_t>(shapes.size()))));
    if (shapes.size() < 2) return true;
    const bool open = ListExpanded("shapes");
    Picture(open ? rlCollapse : rlExpand, AddParam(nullptr, -1, "shapes"), open ? gcCollapse : gcExpand);
    if (!open) return true;
    t += u":";
    t += hbBreak;
    for (size_t n = 0; n < shapes.size(); ++n) {
      t += hbBreak;
      t += u"      ";
      TRevealLinkParam one;
      one.Value = static_cast<int32_t>(n);
      Out.Params.push_back(std::move(one));
      Link(rlShape, static_cast<int32_t>(Out.Params.size()) - 1, u"#" + Bold(Number(static_cast<int64_t>(n) + 1)));
    }
    t += hbBreak;
    return true;
  }

  // Sorts the caller's ranges in place, so that the numbers in a list follow the order of the
  // text, and returns them as an acquired fragment which the caller has to release.
  static TCompoundFragment* RangesFragment(std::vector<TTextRange>& ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const TTextRange& a, const TTextRange& b) { return ComparePos(a.Start.Pos, b.Start.Pos) < 0; });
    TCompoundFragment* f = AcquireFragment();
    for (size_t i = 0; i < ranges.size(); ++i) {
      const TTextRange& r = ranges[i];
      if (i == 0)
        *f->GetItem(0) = r;
      else
        f->Add(r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset);
    }
    return f;
  }

  // One line of a kind of object: its label and count as a link that
  // selects them all, and the list of their ranges for more than one.
  void ObjectLine(int32_t id, const std::u16string& label, std::vector<TTextRange>& ranges, const std::string& key) {
    TCompoundFragment* f = RangesFragment(ranges);
    const int32_t param = AddParam(f, -1, key);
    ReleaseFragment(f);
    // Refers to the cloned fragment itself and not to the entry of Params. RangeList adds entries
    // and may move the vector's contents, but the fragment stays where it is.
    const TCompoundFragment& kept = *Out.Params[static_cast<size_t>(param)].Fragment;
    t += hbBreak;
    t += u"   ";
    Link(id, param, label + u": " + Bold(Number(kept.Count())));
    if (kept.Count() > 1) RangeList(param, kept, key, 0, 0, true);
  }

  // The fields of the analysed fragment: note references, hyperlinks and
  // drop caps by kind, every other field by its name in the Fields
  // subsection.
  bool FieldsOfFragment(const std::vector<std::u16string>& names) {
    std::vector<TField*> fields;
    DocFields(Doc).CollectFields(&Analysed, nullptr, fields, 255, 255);
    std::vector<TTextRange> byKind[4];  // footnote and endnote references, hyperlinks, drop caps
    std::map<std::pair<std::u16string, int32_t>, std::vector<TTextRange>> others;
    for (TField* f : fields) {
      if (!f) continue;
      // A reference without a linked note is counted with class 0, the footnotes.
      if (f->Kind == fkNoteReference)
        byKind[f->Link && f->Link->NoteClass == 1 ? 1 : 0].push_back(f->Range);
      else if (f->Kind == fkDropCap)
        byKind[3].push_back(f->Range);
      else if (f->Kind == fkField && f->TypeId == ftHyperlink)
        byKind[2].push_back(f->Range);
      else if (f->Kind == fkField) {
        // A field type without a name is shown by its number. The map key joins name and type,
        // which sorts the lines by name and keeps two types apart if they have the same name.
        std::u16string name = FieldTypeName(f->TypeId);
        if (name.empty()) name = Number(f->TypeId);
        others[{EscapeHyperText(name), f->TypeId}].push_back(f->Range);
      }
    }
    // The four links belong to the labels 17 to 20 in this order. Hyperlinks have a line of their
    // own but use the link id of their field type, as the other fields do.
    static constexpr int32_t kLinks[4] = {rlObjectFirst + 17, rlObjectFirst + 18, rlFieldFirst + ftHyperlink,
                                          rlObjectFirst + 20};
    bool any = false;
    for (int k = 0; k < 4; ++k) {
      if (byKind[k].empty()) continue;
      any = true;
      ObjectLine(kLinks[k], names[static_cast<size_t>(17 + k)], byKind[k],
                 k == 2 ? std::string("hlinks") : "obj/" + std::to_string(17 + k));
    }
    if (others.empty()) return any;
    t += hbBreak;
    t += u"   ";
    SectionHeader(5);
    if (Expanded(5)) {
      t += hbBreak;
      t += hbIndent2;
      for (auto& [named, ranges] : others)
        ObjectLine(rlFieldFirst + named.second, named.first, ranges, "fld/" + std::to_string(named.second));
      t += hbIndent2;
    }
    // True even while the subsection is folded, or the section would claim that there are no
    // objects.
    return true;
  }

  // The ranges of the hyperlinks in the analysed fragment whose bookmark
  // does not exist.
  std::vector<TTextRange> BrokenLinks() {
    std::vector<TField*> links;
    DocFields(Doc).CollectFields(&Analysed, nullptr, links, ftHyperlink, fkField);
    std::vector<TTextRange> broken;
    for (TField* link : links) {
      if (!link || link->Kind != fkField || link->TypeId != ftHyperlink) continue;
      const THyperlinkParts parts = ParseHyperlinkField(link->Code);
      // Only a link within the document can be judged here. One with an address points elsewhere,
      // and one without a bookmark names nothing to look for; an empty address with bookmark
      // "intro" is listed if "intro" does not exist.
      if (!parts.Address.empty() || parts.Bookmark.empty()) continue;
      if (!DocFields(Doc).BookmarkExists(parts.Bookmark)) broken.push_back(link->Range);
    }
    std::sort(broken.begin(), broken.end(),
              [](const TTextRange& a, const TTextRange& b) { return ComparePos(a.Start.Pos, b.Start.Pos) < 0; });
    return broken;
  }

  TDoc& Doc;
  const TCompoundFragment& Analysed;
  const TRevealOptions& O;
  TRevealText& Out;
  // The tables and fragments in here belong to the document's run state, which is why AddParam
  // clones whatever a link has to keep.
  TFormatRunState& S;
  std::u16string& t;
};

}  // namespace

// Rebuilds the result from nothing. Clearing releases the fragments in out, so analysed must not
// be one of them, and the runs must be collected before the builder starts because it only reads
// them.
void BuildRevealText(TDoc& doc, const TCompoundFragment& analysed, const TRevealOptions& options, TRevealText& out) {
  out.Clear();
  DocFormats(doc).CollectFormatRuns(analysed);
  std::u16string& t = out.Text;
  // The check box for direct formatting comes before the sections. Its link is spelled out here,
  // as Link is a private member of the builder; the box shows the option's current state.
  t += hbBreak;
  t += hbLink;
  t += hbIdStart;
  t += Utf8ToUtf16(std::to_string(rlDirectOnly));
  t += hbIdEnd;
  t += options.DirectOnly ? hbChecked : hbUnchecked;
  t += hbLink;
  t += u" " + T(txtRvDirectOnly);
  TBuilder(doc, analysed, options, out).Build();
}

// ---------------------------------------------------------------------------
// Comparing the formatting of two fragments

namespace {

constexpr uint8_t opnPasteAllFormatting = 14;

// The same mark-up as the builder's Link, but appended to whatever string is given, so that a link
// can be put into a sentence by Format.
void CompareLink(std::u16string& t, int32_t id, int32_t param, const std::u16string& shown) {
  t += hbLink;
  t += hbIdStart;
  t += Utf8ToUtf16(std::to_string(id));
  if (param >= 0) t += u":" + Utf8ToUtf16(std::to_string(param));
  t += hbIdEnd;
  t += shown;
  t += hbLink;
}

std::u16string Bolded(const std::u16string& s) { return std::u16string(1, hbBold) + s + hbBold; }

// Slot 0 or 1, acquired on first use. The fragment belongs to the run state and stays there for
// later comparisons, so callers must not release it.
TCompoundFragment& ComparedFragment(TFormatRunState& state, int n) {
  if (!state.Compared[n]) state.Compared[n] = AcquireFragment();
  return *state.Compared[n];
}

// The formats the comparison looks at: character style and language and
// the paragraph properties 18 to 21 are left out.
void ComparedFormats(TDoc& doc, const TCompoundFragment& f, TCharFormat& cf, TParFormat& pf, bool& mixed) {
  DocFormats(doc).GetSelCharFormat(&f, TTextRange{}, cf);
  DocFormats(doc).GetSelParFormat(&f, TTextRange{}, pf);
  mixed = false;
  // A property without a single value means that the formatting varies within the fragment. The
  // excluded properties are not tested, as they must not raise the note about mixed formatting.
  for (int n = 0; n < CharPropCount; ++n)
    if (n != cpCharStyle && n != cpLanguage && cf[n] == UndefinedProp) mixed = true;
  for (int n = 0; n < ParPropCount; ++n)
    if ((n < 18 || n > 21) && ParFormatIsUndefined(pf, n)) mixed = true;
  // Cleared on both sides, the excluded properties compare as equal in SameFormats and never show
  // up as a difference.
  cf[cpCharStyle] = UndefinedProp;
  cf[cpLanguage] = UndefinedProp;
  for (int n = 18; n <= 21; ++n) ParFormatSetProp(pf, n, UndefinedProp);
}

// Undefined equals undefined here, so two fragments that both vary in font size can still count as
// the same. The closing note about mixed formatting in BuildCompareText tells the reader so.
bool SameFormats(const TCharFormat& a, const TCharFormat& b, const TParFormat& pa, const TParFormat& pb) {
  for (int n = 0; n < CharPropCount; ++n)
    if (a[n] != b[n]) return false;
  for (int n = 0; n < ParPropCount; ++n)
    if (ParFormatGetProp(pa, n) != ParFormatGetProp(pb, n)) return false;
  return true;
}

std::u16string Formatted(uint16_t id, std::initializer_list<TFormatArg> args) {
  return Utf8ToUtf16(Format(Txt(id), args));
}

}  // namespace

// Uses the present selection as far as it will go: two ranges are compared at once (step 3), one
// range becomes the first fragment (step 2), and none or more than two ask for the first one (step
// 1). Called during step 1 or 2, it starts over at step 1 whatever is selected.
void StartFormatComparison(TDoc& doc) {
  TFormatRunState& state = FormatRunState(doc);
  TCompoundFragment& first = ComparedFragment(state, 0);
  TCompoundFragment& second = ComparedFragment(state, 1);
  const int32_t ranges = DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->Count() : 0;
  if ((state.CompareState == 0 || state.CompareState == 3) && ranges >= 1 && ranges <= 2) {
    first.Reset();
    *first.GetItem(0) = *DocSelection(doc).Selection->GetItem(0);
    if (ranges == 2) {
      second.Reset();
      *second.GetItem(0) = *DocSelection(doc).Selection->GetItem(1);
      state.CompareState = 3;
    } else {
      state.CompareState = 2;
      // The selection is reduced to a caret at its start, so that the second fragment has to be
      // selected anew. The position comes from the recorded copy.
      const TTextPos start = first.GetItem(0)->Start.Pos;
      DocSelection(doc).SetSelection(start.Par, start.Offset, start.Par, start.Offset, 0);
    }
  } else {
    state.CompareState = 1;
  }
}

// Takes the selection as the fragment being waited for and moves on a step; returns false and
// changes nothing if no fragment is awaited or nothing is selected.
bool RecordComparedFragment(TDoc& doc) {
  TFormatRunState& state = FormatRunState(doc);
  if (state.CompareState != 1 && state.CompareState != 2) return false;
  if (!DocSelection(doc).HasSelection()) return false;
  // Step 1 fills slot 0 and step 2 slot 1. After the second the step becomes 3, the finished
  // comparison.
  TCompoundFragment& target = ComparedFragment(state, state.CompareState - 1);
  // Comparing a fragment with itself would tell nothing, so the same selection is refused.
  if (state.CompareState == 2 && DocSelection(doc).Selection->Equals(ComparedFragment(state, 0))) return false;
  target.Assign(*DocSelection(doc).Selection);
  ++state.CompareState;
  return true;
}

// Gives one compared fragment the formatting of the other. The number from counts from 1: from 1
// reads slot 0 and changes slot 1, from 2 the other way round. Returns false if the comparison is
// not finished, the document is read-only or no undo step came about.
bool ApplyComparedFormatting(TDoc& doc, int32_t from) {
  TDocUndo& undo = DocUndo(doc);
  TFormatRunState& state = FormatRunState(doc);
  if (state.CompareState != 3 || from < 1 || from > 2) return false;
  const TCompoundFragment* source = state.Compared[from - 1];
  const TCompoundFragment* target = state.Compared[2 - from];
  if (!source || !target || DocState(doc).CheckReadOnly()) return false;
  TCharFormat cf;
  TParFormat pf;
  // Both formats are read before the first operation changes the document. They are read in full,
  // so what the comparison leaves out, such as language and character style, is part of them.
  DocFormats(doc).GetSelCharFormat(source, TTextRange{}, cf);
  DocFormats(doc).GetSelParFormat(source, TTextRange{}, pf);
  // Remembered to tell afterwards which undo steps the two operations added.
  const int32_t before = undo.UndoIndex;
  // The operations may move the ranges they are given: each gets a copy.
  TCompoundFragment* chars = CloneFragment(*target);
  DocState(doc).DoValueRangeOperation(ocFormatFont, chars, nullptr, &cf);
  ReleaseFragment(chars);
  TCompoundFragment* pars = CloneFragment(*target);
  DocState(doc).DoValueRangeOperation(ocFormatParagraphs, pars, nullptr, &pf);
  ReleaseFragment(pars);
  if (!undo.UndoList || undo.UndoIndex <= before || undo.UndoIndex >= undo.UndoList->Count()) return false;
  // Both steps under one name, undone together.
  const int32_t first = before < 0 ? 0 : before + 1;
  // If the index went from 4 to 6, steps 5 and 6 get the common name and step 6 is chained to step
  // 5. The first step is not chained, or it would hang on whatever was done before.
  for (int32_t i = first; i <= undo.UndoIndex; ++i) {
    auto* step = static_cast<TOperation*>(undo.UndoList->Items(i));
    step->NameIndex = opnPasteAllFormatting;
    if (i > first) step->Flags |= ofChained;
  }
  return true;
}

// Shows the comparison at its present step: in steps 1 and 2 a prompt with OK and Cancel,
// otherwise the result with the differences of each fragment and links to apply them.
void BuildCompareText(TDoc& doc, TRevealText& out) {
  out.Clear();
  TFormatRunState& state = FormatRunState(doc);
  std::u16string& t = out.Text;
  // The scope box makes way for this title while comparing.
  t += Bolded(T(txtRvComparing));
  t += hbBreak;
  auto fragmentParam = [&](int n) {
    TRevealLinkParam p;
    p.Fragment = CloneFragment(ComparedFragment(state, n));
    // Counts from 1, as the parameter from of ApplyComparedFormatting does.
    p.Value = n + 1;
    out.Params.push_back(std::move(p));
    return static_cast<int32_t>(out.Params.size()) - 1;
  };
  // "fragment #n" as a link that selects it.
  auto Numbered = [&](int32_t param, int n) {
    // Returned as a string and not appended to the text, because the sentence it goes into has its
    // place set by the translated pattern.
    std::u16string link;
    CompareLink(link, rlFragment, param, T(txtRvFragment) + hbNoBreakSpace + Bolded(u"#" + Number(n + 1)));
    return link;
  };
  if (state.CompareState == 1 || state.CompareState == 2) {
    if (state.CompareState == 1) {
      t += T(txtRvCmpFirst);
    } else {
      std::u16string link;
      CompareLink(link, rlFragment, fragmentParam(0), T(txtRvCmpFirstSelection));
      t += Formatted(txtRvCmpRecorded, {Utf16ToUtf8(link)});
      t += hbBreak;
      t += hbBreak;
      t += T(txtRvCmpSecond);
    }
    t += hbBreak;
    t += hbBreak;
    t += T(txtRvCmpOrCancel);
    t += std::u16string(3, hbBreak);
    t += hbCenter;
    std::u16string buttons;
    // OK works only with a selection that can be recorded; without one, or with one on row ends,
    // it is shown greyed and is no link.
    if (DocSelection(doc).HasSelection() && !DocSelection(doc).IsSelectionOnRowEnds())
      CompareLink(buttons, rlCompareRecord, -1, T(txtRvCmpOk));
    else
      buttons += std::u16string(1, hbAltColor) + T(txtRvCmpOk) + hbAltColor;
    buttons += u"       ";
    CompareLink(buttons, rlCompareEnd, -1, T(txtRvCmpCancel));
    t += Bolded(buttons);
    t += hbCenter;
    t += hbBreak;
    return;
  }
  TCharFormat cf[2];
  TParFormat pf[2];
  bool mixed[2];
  int32_t params[2];
  for (int n = 0; n < 2; ++n) {
    ComparedFormats(doc, ComparedFragment(state, n), cf[n], pf[n], mixed[n]);
    params[n] = fragmentParam(n);
  }
  if (SameFormats(cf[0], cf[1], pf[0], pf[1])) {
    t += Formatted(txtRvCmpIdentical, {Utf16ToUtf8(Numbered(params[0], 0)), Utf16ToUtf8(Numbered(params[1], 1))});
  } else {
    t += Bolded(T(txtRvCmpDifferences));
    for (int n = 0; n < 2; ++n) {
      // Each side keeps only its own values that differ from the other's. With sizes 12 and 14 and
      // all else equal, the first fragment shows 12 and the second 14.
      TCharFormat dc = cf[n];
      CharFormatRemoveEqual(dc, cf[1 - n]);
      TParFormat dp = pf[n];
      ParFormatRemoveEqual(dp, pf[1 - n]);
      int32_t style = -1;
      // The style is taken out of the description and named in a link of its own further down.
      if (!ParFormatIsUndefined(dp, ppStyle)) {
        style = ParFormatGetProp(dp, ppStyle);
        ParFormatSetProp(dp, ppStyle, UndefinedProp);
      }
      const uint32_t options = dfNegatives | dfSwatches | dfNoBreakSpaces;
      const std::string chars = DescribeFormat(&dc, nullptr, ", ", options);
      const std::string pars = DescribeFormat(nullptr, &dp, ", ", options);
      const bool named = style >= 0 && DocFormats(doc).Styles && DocFormats(doc).Styles->IsValidIndex(style);
      // One side can have nothing to tell although the formats differ, for instance where its own
      // value is mixed and therefore undefined. It then gets neither a sentence nor an apply link.
      if (chars.empty() && pars.empty() && !named) continue;
      std::u16string parts;
      if (!chars.empty()) CompareLink(parts, rlFontFragment, params[n], SafeDescription(chars));
      if (!pars.empty()) {
        if (!parts.empty()) parts += u", ";
        CompareLink(parts, rlParFragment, params[n], SafeDescription(pars));
      }
      if (named) {
        if (!parts.empty()) parts += u", ";
        // The entry is shared with the other links of this fragment; the style is added only now
        // that it is known to be valid.
        out.Params[static_cast<size_t>(params[n])].Style = style;
        CompareLink(parts, rlChooseStyle, params[n], Formatted(txtRvCmpStyle, {Utf16ToUtf8(StyleName(doc, style))}));
      }
      t += hbBreak;
      t += hbBreak;
      t += Formatted(txtRvCmpFormattedWith, {Utf16ToUtf8(Numbered(params[n], n)), Utf16ToUtf8(parts)});
      t += hbBreak;
      t += hbIndent2;
      std::u16string apply;
      // The number of the other fragment, the one that would be changed: 2 for the first (n is 0)
      // and 1 for the second.
      CompareLink(apply, rlCompareApply, params[n], Formatted(txtRvCmpApply, {2 - n}));
      t += Bolded(apply);
      t += hbIndent2;
    }
  }
  // Written for identical formats too, since a mixed property is compared only as undefined and
  // the result then says less than it seems to.
  if (mixed[0] || mixed[1]) {
    t += hbBreak;
    t += hbBreak;
    if (mixed[0] && mixed[1]) {
      t += T(txtRvCmpBothMixed);
    } else {
      const int n = mixed[0] ? 0 : 1;
      t += Formatted(txtRvCmpOneMixed, {Utf16ToUtf8(Numbered(params[n], n))});
    }
  }
  t += std::u16string(4, hbBreak);
  t += hbCenter;
  std::u16string close;
  // The same link id as Cancel: both leave the comparison.
  CompareLink(close, rlCompareEnd, -1, T(txtRvCmpClose));
  t += Bolded(close);
  t += hbCenter;
  t += hbBreak;
}
