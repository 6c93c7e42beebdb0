/*
 * Writes the description of a section as mark-up for a hypertext box, and answers questions about
 * the links in it. BuildSectionText brings the section table up to date, checks the index and lets
 * TBuilder append group after group to one UTF-8 string, which is converted to UTF-16 at the end.
 * Clickable parts carry a number that comes back on a click, so the numbers written here and the
 * ranges tested in SectionLinkHint and SectionLinkCursor must agree. The remaining functions find
 * out which headers, footers and footnotes a section really shows.
 */
#include "ui/commands/board/SectionText.h"

#include <algorithm>
#include <vector>

#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/HeadersFooters.h"
#include "foundation/TextIds.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/NumberFormat.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"

namespace {

// The mark-up is built as UTF-8: every mark-up code is a single byte there,
// and the no-break space is U+00A0.
std::string Code(char16_t c) { return std::string(1, static_cast<char>(c)); }
const std::string kBreak = Code(hbBreak);
const std::string kNoBreakSpace = "\xC2\xA0";

// One text resource holds several pieces, and the index picks one. The indexes used below
// therefore depend on the order of pieces in each text, translations included.
std::string Part(uint16_t id, size_t index) { return TextPart(Txt(id), index); }

// The same code opens and closes a link. The number sits between its own two marks right after the
// opening, so link 12 is written as link code, id start, 12, id end, shown text, link code.
std::string Link(int32_t id, const std::string& shown) {
  return Code(hbLink) + Code(hbIdStart) + std::to_string(id) + Code(hbIdEnd) + shown + Code(hbLink);
}
std::string Bold(const std::string& s) { return Code(hbBold) + s + Code(hbBold); }
std::string Greyed(const std::string& s) { return Code(hbAltColor) + s + Code(hbAltColor); }
// The link encloses the box alone; the caption beside it is plain text and does not react to a
// click.
std::string CheckBox(int32_t id, bool checked, const std::string& caption) {
  return Link(id, Code(checked ? hbChecked : hbUnchecked)) + " " + caption;
}
std::string SectionName(int32_t index) { return Format(Txt(txtSecSectionN), {index + 1}); }
// The 0-based index is added to the first section id, and the pane subtracts it again: index 2 is
// shown as section 3 but travels as slSectionFirst + 2.
std::string SectionLink(int32_t index) { return Link(slSectionFirst + index, SectionName(index)); }
std::string Change(int32_t id) { return Link(id, Txt(txtSecChange)); }

// A sentence that begins with a word from a list starts with a capital.
std::string Capitalized(std::string s) {
  // Changes plain ASCII letters only. The first byte of an accented or non-Latin letter lies
  // outside a to z in UTF-8, so such a word stays whole.
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// A sentence with one word in bold: the text's three parts around it.
std::string WithBoldWord(uint16_t id, std::initializer_list<TFormatArg> args) {
  // Both outer parts receive the full argument list, while the bold middle part is used as it
  // stands and cannot hold a placeholder.
  const std::string text = Txt(id);
  return Format(TextPart(text, 0), args) + Bold(TextPart(text, 1)) + Format(TextPart(text, 2), args);
}

// A length in hundredths of the current unit, as a number for "%g".
double InUnit(int32_t twips) { return ToCurrentUnit(twips) / 100.0; }

// Page numbers: 0 decimal, 1 lower-case letters, 2 upper-case letters,
// 3 lower-case Roman, 4 upper-case Roman.
std::string PageNumberIn(uint8_t format, int32_t n) {
  // These codes differ from those for notes and must not be mixed: for 4, format 3 gives "iv" here
  // but "D" in NoteNumberIn. An unknown format falls back to decimal.
  switch (format) {
    case 1: return LowerCaseAscii(LetterNumber(n));
    case 2: return LetterNumber(n);
    case 3: return LowerCaseAscii(RomanNumber(n));
    case 4: return RomanNumber(n);
    default: return std::to_string(n);
  }
}

// Note numbers: 0 decimal, 1 upper-case Roman, 2 lower-case Roman, 3
// upper-case letters, 4 lower-case letters, 9 symbols (shown by number).
std::string NoteNumberIn(uint8_t format, int32_t n) {
  switch (format) {
    case 1: return RomanNumber(n);
    case 2: return LowerCaseAscii(RomanNumber(n));
    case 3: return LetterNumber(n);
    case 4: return LowerCaseAscii(LetterNumber(n));
    default: return std::to_string(n);
  }
}
// Formats 0 to 4 have their own names; anything higher shares the sixth one.
std::string NoteFormatName(uint8_t format) { return Part(txtSecNoteFormats, format <= 4 ? format : 5); }

bool IsEvenKind(int kind) { return kind == hfEvenHeader || kind == hfEvenFooter; }
bool IsFirstKind(int kind) { return kind == hfFirstHeader || kind == hfFirstFooter; }

// Holds references into the section table for one build, so the table must not be rebuilt
// meanwhile. The constructor fetches the section unchecked, and BuildSectionText tests the index
// beforehand.
class TBuilder {
 public:
  TBuilder(TDoc& doc, int32_t section, uint8_t groups)
      : D(doc), I(section), S(*DocSections(doc).GetSection(section)), P(S.PageParams), G(groups) {}

  std::string Build() {
    for (int g = 0; g < SectionGroupCount; ++g) {
      // A document with one section has no section break to describe, so the first group is left
      // out, title included.
      if (g == 0 && DocSections(D).SectionCount() < 2) continue;
      Header(g);
      // A folded group still shows its title, which is what lets the user open it again.
      if (!Expanded(g)) continue;
      t += kBreak;
      switch (g) {
        case 0: Breaks(); break;
        case 1: PageSettings(); break;
        case 2: Columns(); break;
        case 3: Numbering(); break;
        case 4: LineNumbers(); break;
        case 5: HeadersFooters(); break;
        default: Notes(); break;
      }
    }
    t += kBreak;
    return t;
  }

 private:
  // Bit g stands for group g: a value of 5 opens groups 0 and 2.
  bool Expanded(int g) const { return (G >> g) & 1; }
  // The break that ends a section.
  uint8_t BreakAfter(int32_t index) const { return DocSections(D).GetSection(index)->Props.BreakKind; }
  bool ContinuousBefore() const { return I > 0 && BreakAfter(I - 1) == sbContinuous; }
  std::string Note() const { return Bold(Txt(txtSecNote)) + " "; }

  // The first title gets one break before it and later ones two, which leaves an empty line
  // between groups.
  void Header(int g) {
    if (!t.empty()) t += kBreak;
    t += kBreak;
    // A colour code whose value is empty; PlainSectionText relies on the second code to find the
    // end of the value.
    t += Code(hbBackColor) + Code(hbBackColor);
    t += Code(hbRule);
    const bool open = Expanded(g);
    t += Link(slGroupFirst + g, Code(open ? hbMinusBox : hbPlusBox));
    t += " ";
    // The title: a click on it folds the group too.
    t += Code(hbInactiveLink) + Code(hbIdStart) + std::to_string(slGroupFirst + g) + Code(hbIdEnd);
    t += Bold(Part(txtSecGroupTitles, static_cast<size_t>(g)) + (open ? ":" : ""));
    t += Code(hbInactiveLink);
  }

  std::string BreakLink(int32_t id, int32_t index) const {
    // A break kind beyond sbOddPage is shown as sbOddPage, which keeps the index within the known
    // names.
    return Link(id, Capitalized(Part(txtSecBreakKinds, std::min<uint8_t>(BreakAfter(index), sbOddPage))));
  }

  // In a document of three sections the middle one shows both breaks, the first only the one after
  // it and the last only the one before it. A note follows when the break is continuous and
  // footnotes at the end of the earlier section are affected.
  void Breaks() {
    const int32_t count = DocSections(D).SectionCount();
    if (I > 0) {
      t += Format(Part(txtSecBeforeAfter, 0), {BreakLink(slBreakBefore, I - 1)});
      if (ContinuousBefore() && EndsWithBottomFootnotes(D, I - 1))
        t += kBreak + Note() + Format(Txt(txtSecFootnotesBefore), {SectionLink(I - 1), I + 1});
    }
    if (I + 1 < count) {
      if (I > 0) t += kBreak;
      t += Format(Part(txtSecBeforeAfter, 1), {BreakLink(slBreakAfter, I)});
      if (BreakAfter(I) == sbContinuous && EndsWithBottomFootnotes(D, I))
        t += kBreak + Note() + Format(Txt(txtSecFootnotesAfter), {I + 1, SectionLink(I + 1)});
    }
  }

  void PageSettings() {
    const int row = FindPaperSize(P.PageWidth, P.PageHeight);
    const std::string unit = MeasurementUnitText();
    const std::string paper = row == CustomPaperSizeRow
                                  ? Format(Txt(txtSecCustomPaper), {InUnit(P.PageWidth), InUnit(P.PageHeight), unit})
                                  : GetPaperSizeName(row, P.Orientation == 1);
    t += Format(Txt(txtSecPaper), {paper, Part(txtSecOrientations, P.Orientation == 1 ? 1 : 0), Change(slPaper)});
    t += kBreak;
    t += Format(Txt(txtSecMargins),
                {InUnit(P.LeftMargin), unit, InUnit(P.TopMargin), InUnit(P.RightMargin), InUnit(P.BottomMargin),
                 InUnit(P.HeaderDistance), InUnit(P.FooterDistance), Change(slMargins)});
    // Sections joined by continuous breaks show the pages of the run's
    // first section.
    const TSection* run = DocSections(D).GetPageGroupSection(S.FirstPar);
    // With sections 1 to 3 joined by continuous breaks, section 3 says that its pages follow
    // section 1. The link offered below is the one for the break directly before this section, so
    // it opens the same menu as in the first group.
    if (run && run != &S) {
      t += kBreak + kBreak + Note() + WithBoldWord(txtSecDisplayNote, {I + 1, SectionLink(run->Index)});
      t += kBreak + Link(slBreakBefore, Txt(txtSecChangeBreakType));
    }
    t += kBreak + kBreak + CheckBox(slMirrorMargins, P.MirrorMargins == 1, Txt(txtSecMirrorMargins));
  }

  void Columns() {
    // A count of 0 is treated like 1.
    if (S.Props.ColumnCount <= 1) {
      t += Format(Txt(txtSecOneColumn), {Change(slColumns)});
      return;
    }
    t += Format(Txt(txtSecColumns),
                {S.Props.ColumnCount, Part(txtSecColumnWords, S.Props.EqualWidth ? 0 : 1),
                 S.Props.LineBetween ? Part(txtSecColumnWords, 2) : std::string(), Change(slColumns)});
  }

  void Numbering() {
    std::string sample;
    // With lower-case Roman numbers the sample reads "i, ii, iii, iv, v, ...".
    for (int32_t n = 1; n <= 5; ++n) sample += PageNumberIn(S.PageNumberFormat, n) + ", ";
    sample += "...";
    // A negative start means that no start number is set; 0 and above are real starts and are
    // shown in the section's own format.
    const std::string start = S.PageNumberStart < 0 ? Part(txtSecNumberingStart, 0)
                                                    : Format(Part(txtSecNumberingStart, 1),
                                                             {PageNumberIn(S.PageNumberFormat, S.PageNumberStart)});
    t += Format(Txt(txtSecNumbering), {sample, start, Change(slNumbering)});
  }

  void LineNumbers() {
    // A step of 0 or less means that line numbering is off. The change link follows in both cases,
    // so it can also be switched on from here.
    if (P.LineNumberStep > 0) {
      const std::string distance =
          P.LineNumberDistance > 0 ? FormatMeasurement(P.LineNumberDistance) : Part(txtSecLineNumbers, 2);
      // Restart modes 0, 1 and 2 use parts 3, 4 and 5, and higher values use part 5.
      const std::string restart = Part(txtSecLineNumbers, 3 + std::min<size_t>(P.LineNumberRestart, 2));
      t += Format(Part(txtSecLineNumbers, 0), {P.LineNumberStart, distance, P.LineNumberStep, restart});
    } else {
      t += Part(txtSecLineNumbers, 1);
    }
    t += " " + Change(slLineNumbers);
  }

  std::string KindName(int kind) const { return HeaderFooterKindName(D, I, kind); }
  // The words and the action are chosen separately, because the same view action is worded
  // differently when the section starts with a continuous break.
  std::string HfLink(int kind, int32_t action, uint16_t textPart) const {
    std::string shown = Part(txtSecHfLinks, textPart);
    if (textPart == 0) {
      // "View / Edit" keeps together.
      const size_t slash = shown.find(" / ");
      // No-break spaces on both sides of the slash stop the box from wrapping the link in the
      // middle.
      if (slash != std::string::npos) shown.replace(slash, 3, kNoBreakSpace + "/" + kNoBreakSpace);
    }
    return Link(HeaderFooterLinkId(kind, action), shown);
  }
  std::string HeaderOrFooter(int kind) const { return Part(txtSecHeaderFooter, IsHeaderSlot(kind) ? 0 : 1); }

  // The line of one kind of header or footer.
  void HeaderFooterLine(int kind) {
    const std::string name = KindName(kind);
    // Even-page kinds need the odd and even option and first-page kinds the title page option; the
    // ordinary kinds need neither.
    const bool needed = (!IsEvenKind(kind) || P.OddEvenHeaders == 1) && (!IsFirstKind(kind) || P.TitlePage == 1);
    if (TField* own = S.HeadersFooters[kind]) {
      const bool blank = IsHeaderFooterEmpty(D, own);
      t += Format(Part(txtSecHfLines, blank ? 1 : 0), {name, HfLink(kind, hfaView, 0), HfLink(kind, hfaDelete, 1)});
      // The text exists but no page displays it, for instance because its option is off, so a
      // greyed note says so.
      if (FirstPageShowing(D, own) < 0)
        t += kBreak + Greyed(Note() + Format(Txt(txtSecHfUnused), {HeaderOrFooter(kind)}));
      return;
    }
    int32_t from = -1;
    // When the option is off, nothing is looked up and the line falls through to the create link
    // at the end.
    TField* inherited = needed ? DocSections(D).GetHeaderFooter(I, kind, &from) : nullptr;
    if (inherited && from >= 0 && from != I) {
      // While odd and even pages are not told apart, the ordinary header and footer cover all
      // pages and use the extra parts 6 and 7. Otherwise the kind itself is the index, so parts 0
      // to 5 must follow the order of the kinds.
      const size_t pages = (kind == hfHeader || kind == hfFooter) && P.OddEvenHeaders != 1
                               ? static_cast<size_t>(kind == hfHeader ? 6 : 7)
                               : static_cast<size_t>(kind);
      t += Format(Txt(txtSecHfInherited),
                  {I + 1, name, Format(Part(txtSecHfPages, pages), {I + 1}), SectionLink(from),
                   Link(HeaderFooterLinkId(kind, hfaCreateOwn), Format(Txt(txtSecHfCreateOwn), {name, I + 1}))});
      return;
    }
    t += Format(Part(txtSecHfLines, 2), {name, HfLink(kind, hfaCreate, 2)});
  }

  void HeadersFooters() {
    // The order of display, headers before footers; it does not depend on the numeric values of
    // the kinds.
    static constexpr int kOrder[HeaderFooterCount] = {hfHeader, hfEvenHeader, hfFirstHeader,
                                                      hfFooter, hfEvenFooter, hfFirstFooter};
    // After a continuous break the section begins on a page that it shares with the one before. No
    // create links are offered then; those it still owns are listed for viewing and deleting,
    // below an introduction written once.
    if (ContinuousBefore()) {
      t += WithBoldWord(txtSecHfContinuous, {I + 1});
      bool any = false;
      for (int kind : kOrder) {
        if (!S.HeadersFooters[kind]) continue;
        if (!any) t += " " + Format(Txt(txtSecHfStillOwn), {I + 1});
        any = true;
        t += kBreak +
             Format(Part(txtSecHfLines, 0), {KindName(kind), HfLink(kind, hfaView, 3), HfLink(kind, hfaDelete, 1)});
      }
    } else {
      for (size_t n = 0; n < HeaderFooterCount; ++n) {
        if (n > 0) t += kBreak;
        HeaderFooterLine(kOrder[n]);
      }
    }
    t += kBreak + kBreak + CheckBox(slFirstPage, P.TitlePage == 1, Format(Txt(txtSecFirstPageOption), {I + 1}));
    t += kBreak + CheckBox(slOddEven, P.OddEvenHeaders == 1, Txt(txtSecOddEvenOption));
  }

  // The start number is shown in the notes' own format: start 3 in lower-case Roman reads "iii".
  std::string NoteLine(uint16_t id, const TNoteSettings& n, size_t location, int32_t link) {
    return Format(Txt(id), {Part(txtSecNotePositions, location), NoteFormatName(n.NumberFormat),
                            NoteNumberIn(n.NumberFormat, n.StartNumber),
                            Part(txtSecNoteRestarts, std::min<size_t>(n.Restart, 2)), Change(link)});
  }

  void Notes() {
    // Footnotes and endnotes share one list of four positions. Footnotes use parts 1 and 2,
    // endnotes 0 and 3, and a value other than the one tested takes the first of each pair.
    t += NoteLine(txtSecFootnotes, S.Footnotes, S.Footnotes.Position == 2 ? 2 : 1, slFootnotes);
    t += kBreak + NoteLine(txtSecEndnotes, S.Endnotes, S.Endnotes.Position == 3 ? 3 : 0, slEndnotes);
    t += kBreak + kBreak + CheckBox(slNoEndnotes, P.NoEndnotes == 1, Part(txtSecNoteOptions, 0));
    // The separator options are bits 1 and 2 of a value kept for the whole document, so these two
    // boxes read the same in every section.
    t += kBreak + CheckBox(slFootnoteSeparators, (DocNotes(D).NoteSeparators & 1) != 0, Part(txtSecNoteOptions, 1));
    t += kBreak + CheckBox(slEndnoteSeparators, (DocNotes(D).NoteSeparators & 2) != 0, Part(txtSecNoteOptions, 2));
  }

  // Members are initialised in the order declared here, whatever the constructor's list says: S
  // needs D and I, and P refers into S.
  TDoc& D;
  const int32_t I;
  TSection& S;
  const TPageParams& P;
  const uint8_t G;
  std::string t;
};

}  // namespace

std::u16string BuildSectionText(TDoc& doc, int32_t section, uint8_t groups) {
  // Must come before the range check and before the builder takes its references, since the table
  // may be out of date after an edit.
  DocSections(doc).UpdateSectionTable();
  if (section < 0 || section >= DocSections(doc).SectionCount()) return NoSectionText();
  return Utf8ToUtf16(TBuilder(doc, section, groups).Build());
}

std::u16string NoSectionText() {
  return std::u16string(1, hbBreak) + hbAltColor + Utf8ToUtf16(Txt(txtSecNoSection)) + hbAltColor;
}

// Drops the codes and writes the boxes as text, so a fold box with id 2 becomes "[+]" with no
// trace of the number. Codes below 32 that have no case of their own vanish, while the text
// between them stays.
std::u16string PlainSectionText(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    switch (c) {
      case hbIdStart:
        while (i < text.size() && text[i] != hbIdEnd) ++i;
        break;
      case hbTextColor:
      case hbBackColor:
        // Steps past the opening code first, because the same code closes the value and the search
        // would otherwise stop where it began.
        ++i;
        while (i < text.size() && text[i] != c) ++i;
        break;
      case hbBreak:
      case hbRule: out += u'\n'; break;
      case hbMinusBox: out += u"[-]"; break;
      case hbPlusBox: out += u"[+]"; break;
      case hbChecked: out += u"[x]"; break;
      case hbUnchecked: out += u"[ ]"; break;
      case hbNoBreakSpace: out += u' '; break;
      default:
        if (c >= 32) out += c;
        break;
    }
  }
  return out;
}

std::string SectionLinkHint(int32_t id) {
  auto hint = [](size_t n) { return Part(txtSecHints, n); };
  switch (id) {
    case slBreakBefore:
    case slBreakAfter: return hint(0);
    case slColumns: return hint(1);
    case slPaper: return hint(2);
    case slMargins: return hint(3);
    case slNumbering: return hint(4);
    case slLineNumbers: return hint(5);
    case slFootnotes:
    case slEndnotes: return hint(6);
    default: break;
  }
  if (id >= slHeaderFooterFirst && id < slFirstPage) {
    // Four ids belong to each kind: an offset of 9 gives kind 2 and action 1. HeaderFooterLinkId
    // has to number them the same way.
    const int kind = (id - slHeaderFooterFirst) / 4;
    const size_t action = static_cast<size_t>((id - slHeaderFooterFirst) % 4);
    return Format(Part(txtSecHfHints, action), {Part(txtSecHeaderFooter, IsHeaderSlot(kind) ? 0 : 1)});
  }
  if (id >= slSectionFirst) return Format(hint(7), {id - slEndnotes});
  return {};
}

TCursor SectionLinkCursor(int32_t id) {
  // Fold boxes and check boxes act on the spot and keep the arrow; other links get the hand.
  const bool toggle = (id >= slGroupFirst && id < slGroupFirst + SectionGroupCount) ||
                      (id >= slMirrorMargins && id <= slEndnoteSeparators) || id == slFirstPage || id == slOddEven;
  return toggle ? TCursor::crDefault : TCursor::crHandPoint;
}

// Asks for the header and footer of page after page and stops at the first match. A header or
// footer that is displayed nowhere costs a walk through the whole document, as does the -1 it
// returns.
int32_t FirstPageShowing(TDoc& doc, const TField* container) {
  if (!container) return -1;
  const int32_t pages = GetDocViewService().PageCount(doc);
  for (int32_t page = 0; page < pages; ++page)
    for (bool footer : {false, true})
      if (PageHeaderFooter(doc, page, footer) == container) return page;
  return -1;
}

std::string HeaderFooterKindName(TDoc& doc, int32_t section, int kind) {
  // The kind is clamped so that a bad value still names something. With odd and even pages not
  // told apart, the ordinary kinds use names 6 and 7; for a section outside the table the plain
  // index is kept.
  size_t index = static_cast<size_t>(std::clamp(kind, 0, HeaderFooterCount - 1));
  if ((kind == hfHeader || kind == hfFooter) && section >= 0 && section < DocSections(doc).SectionCount() &&
      DocSections(doc).GetSection(section)->PageParams.OddEvenHeaders != 1)
    index = kind == hfHeader ? 6 : 7;
  return Part(txtSecHfKinds, index);
}

// The setting alone is not enough: a note reference must also lie within the section's paragraphs,
// first and last included. References without a linked note, or whose note has class 1, do not
// count.
bool EndsWithBottomFootnotes(TDoc& doc, int32_t section) {
  if (section < 0 || section >= DocSections(doc).SectionCount()) return false;
  const TSection& s = *DocSections(doc).GetSection(section);
  if (s.Footnotes.Position != 1) return false;
  std::vector<TField*> references;
  DocNotes(doc).ListNoteReferences(references);
  return std::any_of(references.begin(), references.end(), [&](const TField* f) {
    const int32_t par = f->Range.Start.Pos.Par;
    return f->Link && f->Link->NoteClass != 1 && par >= s.FirstPar && par <= s.LastPar;
  });
}
