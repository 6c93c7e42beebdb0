// The reader's control-word switch: character, paragraph, section, table,
// row and document words.
#include <algorithm>
#include <cmath>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/files/rtf/RtfReader.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/DropCaps.h"
#include "document/model/objects/Field.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

namespace {

constexpr int32_t MaxTwips = 31680;  // 22 inches
// Cell edges are read up to this far and brought within MaxTwips when the
// row is complete (another word processor writes the edges of tables whose
// widths are relative in units of 1/65535 of the width).
constexpr int32_t MaxReadEdge = 8 * MaxTwips;

int32_t Limit(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); }

// A row that reaches past MaxTwips is narrowed as a whole, around its left
// edge, so that its cells keep their proportions (clamping each edge would
// make the last cells as narrow as nothing).
void FitRowEdges(TRowDefinition& def) {
  // Worked through: left 0 and edges 32768 and 65535 give right 65535 and the factor 31680 /
  // 65535, so the edges become 15840 and 31680. Cells without an edge are passed over. \trleft is
  // held to MaxTwips, so left lies below right once the early return is passed and the divisor is
  // above 0.
  const int32_t left = def.Left == UndefinedProp ? 0 : def.Left;
  int32_t right = left;
  for (int32_t i = 0; i < def.CellCount(); ++i)
    if (def.Cells[i].RightEdge != UndefinedProp) right = std::max(right, def.Cells[i].RightEdge);
  if (right <= MaxTwips) return;
  const double factor = double(MaxTwips - left) / double(right - left);
  for (int32_t i = 0; i < def.CellCount(); ++i) {
    int32_t& x = def.Cells[i].RightEdge;
    if (x != UndefinedProp) x = left + static_cast<int32_t>(std::lround((x - left) * factor));
  }
}

// Underline words and their kinds.
struct TUnderlineWord {
  TRtfKeyword Word;
  int32_t Kind;
};
constexpr TUnderlineWord UnderlineWords[] = {
    {kw_ulw, 2},      {kw_uldb, 3},      {kw_uld, 4},         {kw_ulth, 6},
    {kw_uldash, 7},   {kw_uldashd, 9},   {kw_uldashdd, 10},   {kw_ulwave, 11},
    {kw_ulthd, 20},   {kw_ulthdash, 23}, {kw_ulthdashd, 25},  {kw_ulthdashdd, 26},
    {kw_ulhwave, 27}, {kw_ulldash, 39},  {kw_ululdbwave, 43}, {kw_ulthldash, 55},
};

// Border style words and their styles.
struct TBorderWord {
  TRtfKeyword Word;
  int32_t Style;
};
constexpr TBorderWord BorderStyleWords[] = {
    {kw_brdrs, 1},       {kw_brdrth, 2},          {kw_brdrdb, 3},        {kw_brdrhair, 5},     {kw_brdrdot, 6},
    {kw_brdrdash, 7},    {kw_brdrdashd, 8},       {kw_brdrdashdd, 9},    {kw_brdrtriple, 10},  {kw_brdrtnthsg, 11},
    {kw_brdrthtnsg, 12}, {kw_brdrtnthtnsg, 13},   {kw_brdrtnthmg, 14},   {kw_brdrthtnmg, 15},  {kw_brdrtnthtnmg, 16},
    {kw_brdrtnthlg, 17}, {kw_brdrthtnlg, 18},     {kw_brdrtnthtnlg, 19}, {kw_brdrwavy, 20},    {kw_brdrwavydb, 21},
    {kw_brdrdashsm, 22}, {kw_brdrdashdotstr, 23}, {kw_brdremboss, 24},   {kw_brdrengrave, 25}, {kw_brdroutset, 26},
    {kw_brdrinset, 27},  {kw_brdrnone, 255},
};

// One bit for a border attribute that the armed side still accepts. A word clears its bit when it
// is met, so after \brdrt the first \brdrw counts and a second one is ignored; baAll = 1 + 2 + 4 +
// 8 arms the four.
enum : uint8_t { baWidth = 1, baColor = 2, baSpacing = 4, baStyle = 8, baAll = 15 };

}  // namespace

// Paragraph words write through this, so one set of handlers serves the text and, while a
// TFormatTarget is alive, formats such as a list level's.
TParFormat& TRtfReader::ParTarget() { return FParTarget ? *FParTarget : FContext.CurrentPar->Format; }

// Redirects the format words to the given formats for as long as the object lives. The former
// targets are kept, so such objects can be nested; they must end in reverse order, as local
// variables do.
TRtfReader::TFormatTarget::TFormatTarget(TRtfReader& reader, TCharFormat* charFormat, TParFormat* parFormat)
    : FReader(reader), FChar(reader.FCharTarget), FPar(reader.FParTarget) {
  reader.FCharTarget = charFormat;
  reader.FParTarget = parFormat;
}

TRtfReader::TFormatTarget::~TFormatTarget() {
  FReader.FCharTarget = FChar;
  FReader.FParTarget = FPar;
}

bool TRtfReader::InTable() { return ParFormatGetProp(ParTarget(), ppTableLevel) > 0; }

bool TRtfReader::PastedOutsideMainText() const {
  const TDoc& doc = FContext.Doc;
  return DocCore(doc).Mode(mfPasteIntoHeaderFooter) || DocCore(doc).Mode(mfPasteIntoTable);
}

// Offers the word to the groups in a fixed order and stops at the first that returns true, so a
// word with a case in two groups would reach the earlier one alone. A word with a negative index
// is dropped.
void TRtfReader::ControlWord(const TRtfToken& token) {
  if (token.Index < 0) return;
  if (CharacterWord(token) || ParagraphWord(token) || BreakWord(token) || TableWord(token) || BorderWord(token) ||
      SectionWord(token) || DocumentWord(token) || ShapeWord(token))
    return;
}

// ---------------------------------------------------------------------------
// Character words

void TRtfReader::SetCharProp(int prop, int64_t value) {
  if (FCharTarget) {
    // Inside the style sheet and list levels the words define a format.
    CharFormatSetPropClamped(*FCharTarget, prop, value);
    return;
  }
  // The new value is limited on a copy first and then compared, so a repeated word such as \b\b
  // adds one code to the text and not two.
  TCharFormat changed = FChar;
  CharFormatSetPropClamped(changed, prop, value);
  if (changed[prop] == FChar[prop]) return;
  FChar[prop] = changed[prop];
  FContext.CurrentPar->AppendCode(static_cast<uint8_t>(prop), FChar[prop]);
}

void TRtfReader::SetToggle(int prop, const TRtfToken& token) { SetCharProp(prop, token.ParamOrOne() != 0 ? 1 : 0); }

void TRtfReader::Plain() {
  const TRtfFontEntry& entry = PlainFont();
  SetCharProp(cpFont, entry.Font);
  for (int n = cpSize; n <= cpKerning; ++n) SetCharProp(n, FContext.DefaultCharFormat[n]);
  FChar[cpLanguage] = FDefaultLanguage;
  FContext.CurrentPar->AppendCode(cpLanguage, FDefaultLanguage);
  FFontCharset = entry.Charset;
  // The shading notes have to go back to their start values too, or a \chcbpat after \plain would
  // still be turned down by a pattern given before it.
  FCharShading = 0;
  FCharPattern = AutoColor;
}

// Returns true for a word of this group even when its parameter is out of range and nothing
// changes; otherwise the word would be offered to the other groups. \fs1, for example, leaves the
// size as it was.
bool TRtfReader::CharacterWord(const TRtfToken& token) {
  const int32_t n = token.Param;
  switch (token.Index) {
    case kw_plain: Plain(); return true;
    case kw_f: {
      const TRtfFontEntry& entry = FontEntry(n);
      SetCharProp(cpFont, entry.Font);
      FFontCharset = entry.Charset;
      return true;
    }
    case kw_fs:
      // Font sizes are in half points: 2 to 2000 means 1 to 1000 points.
      if (n >= 2 && n <= 2000) SetCharProp(cpSize, n);
      return true;
    case kw_b: SetToggle(cpBold, token); return true;
    case kw_i: SetToggle(cpItalic, token); return true;
    case kw_strike: SetToggle(cpStrike, token); return true;
    case kw_scaps: SetToggle(cpSmallCaps, token); return true;
    case kw_caps: SetToggle(cpAllCaps, token); return true;
    case kw_shad: SetToggle(cpShadow, token); return true;
    case kw_outl: SetToggle(cpOutline, token); return true;
    case kw_embo: SetToggle(cpEmboss, token); return true;
    case kw_impr: SetToggle(cpEngrave, token); return true;
    // Unlike the toggles above, a bare \striked does not turn the property on; it needs \striked1.
    case kw_striked: SetCharProp(cpDoubleStrike, token.HasParam() && n != 0 ? 1 : 0); return true;
    case kw_ul: SetCharProp(cpUnderline, token.ParamOrOne() != 0 ? 1 : 0); return true;
    case kw_ulnone: SetCharProp(cpUnderline, 0); return true;
    case kw_ulc: SetCharProp(cpUnderlineColor, ColorByIndex(n)); return true;
    case kw_cs: SetCharProp(cpCharStyle, n); return true;
    case kw_cf: SetCharProp(cpColor, ColorByIndex(n)); return true;
    case kw_highlight: SetCharProp(cpHighlight, ColorByIndex(n)); return true;
    case kw_chcbpat:
      // The background becomes a highlight if no shading or pattern colour is in force. The test
      // looks at \chshdng and \chcfpat as read so far, so they count when they stand before
      // \chcbpat.
      if (FCharShading == 0 && FCharPattern == AutoColor) SetCharProp(cpHighlight, ColorByIndex(n));
      return true;
    case kw_chshdng: FCharShading = n; return true;
    case kw_chcfpat: FCharPattern = ColorByIndex(n); return true;
    case kw_super: SetCharProp(cpScript, 1); return true;
    case kw_sub: SetCharProp(cpScript, 2); return true;
    case kw_nosupersub: SetCharProp(cpScript, 0); return true;
    case kw_charscalex:
      if (n >= 1 && n <= 600) SetCharProp(cpScale, n);
      return true;
    // Character spacing of at most 22 inches either way.
    case kw_expnd: SetCharProp(cpSpacing, std::clamp<int64_t>(int64_t(n) * 5, -MaxTwips, MaxTwips)); return true;
    // Already in twips, while \expnd counts quarter points: \expnd4 gives 4 * 5 = 20 twips, one
    // point. That product is formed in 64 bits, as a large parameter times 5 would overflow 32.
    case kw_expndtw: SetCharProp(cpSpacing, std::clamp<int64_t>(n, -MaxTwips, MaxTwips)); return true;
    case kw_up: SetCharProp(cpOffset, n / 2); return true;
    case kw_dn: SetCharProp(cpOffset, -(n / 2)); return true;
    case kw_kerning:
      if (n == 0 || (n >= 2 && n <= 2000)) SetCharProp(cpKerning, n);
      return true;
    case kw_lang: SetCharProp(cpLanguage, NormalizeLanguageId(n)); return true;
    case kw_deflang:
      FDefaultLanguage = NormalizeLanguageId(n);
      FChar[cpLanguage] = FDefaultLanguage;
      FContext.CurrentPar->AppendCode(cpLanguage, FDefaultLanguage);
      return true;
    default: break;
  }
  // Kept for last: the words with a case of their own are settled by then, and a word not in the
  // table goes on to ParagraphWord.
  for (const TUnderlineWord& u : UnderlineWords) {
    if (u.Word != token.Index) continue;
    SetCharProp(cpUnderline, u.Kind);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Paragraph words

void TRtfReader::SetParProp(int prop, int64_t value) { ParFormatSetPropClamped(ParTarget(), prop, value); }

// Puts the paragraph format back to the defaults. In a paragraph that already has characters the
// page break in front of it is kept across the reset, so its value is read before f is
// overwritten.
void TRtfReader::Pard() {
  TParFormat& f = ParTarget();
  const int32_t pageBreak = ParFormatGetProp(f, ppPageBreakBefore);
  const bool hasChars = FContext.CurrentPar->CharCount > 0;
  // Tab stops and borders collected so far belong to the format being reset; left here,
  // InternPending would put them into this paragraph.
  FContext.PendingTabs.Clear();
  FContext.PendingTabKind = 0;
  FContext.PendingTabLeader = 0;
  FFlags &= ~rfBorderPending;
  ClearBorderSet(FContext.PendingBorders);
  f = FContext.DefaultParFormat;
  if (hasChars) ParFormatSetProp(f, ppPageBreakBefore, pageBreak);
  ParFormatSetProp(f, ppWidowControl, FContext.Settings.DefaultWidowControl);
  FParShading = 0;
  FParPattern = AutoColor;
  FDropCapKind = FDropCapLines = FDropCapDistance = 0;
}

bool TRtfReader::ParagraphWord(const TRtfToken& token) {
  const int32_t n = token.Param;
  TParFormat& f = ParTarget();
  switch (token.Index) {
    case kw_pard: Pard(); return true;
    case kw_fi: SetParProp(ppFirstIndent, n); return true;
    case kw_li: SetParProp(ppLeftIndent, n); return true;
    case kw_ri: SetParProp(ppRightIndent, n); return true;
    case kw_sl:
      // 240 twips are single spacing, which \sl0 and \sl1000 are read as. The line rule is set
      // back to 0, so \slmult has to follow its \sl.
      SetParProp(ppLineSpacing, n == 0 || n == 1000 ? 240 : n);
      SetParProp(ppLineRule, 0);
      return true;
    case kw_slmult: {
      // A negative spacing is an exact line height and takes no multiple: \sl-240\slmult1 keeps
      // rule 0, while \sl360\slmult1 gets rule 1, that is 360 / 240 = 1.5 lines.
      const int32_t spacing = ParFormatGetProp(f, ppLineSpacing);
      const bool exact = spacing != UndefinedProp && spacing < 0;
      SetParProp(ppLineRule, n != 0 && exact ? 0 : n);
      return true;
    }
    case kw_sb: SetParProp(ppSpaceBefore, n); return true;
    case kw_sa: SetParProp(ppSpaceAfter, n); return true;
    case kw_sbauto:
    case kw_saauto: {
      // -20 marks automatic spacing. \sbauto0 clears just this marker: after \sb120\sbauto0 the
      // spacing is still 120, after \sbauto1\sbauto0 it is 0.
      const int prop = token.Index == kw_sbauto ? ppSpaceBefore : ppSpaceAfter;
      if (n == 1)
        SetParProp(prop, -20);
      else if (ParFormatGetProp(f, prop) == -20)
        SetParProp(prop, 0);
      return true;
    }
    case kw_ql: SetParProp(ppAlignment, 0); return true;
    case kw_qc: SetParProp(ppAlignment, 1); return true;
    case kw_qr: SetParProp(ppAlignment, 2); return true;
    case kw_qj: SetParProp(ppAlignment, 3); return true;
    case kw_keepn: SetParProp(ppKeepWithNext, 1); return true;
    case kw_keepnoff: SetParProp(ppKeepWithNext, 0); return true;
    case kw_keep: SetParProp(ppKeepTogether, 1); return true;
    case kw_keepoff: SetParProp(ppKeepTogether, 0); return true;
    case kw_pagebb: SetParProp(ppPageBreakBefore, 1); return true;
    case kw_pagebboff: SetParProp(ppPageBreakBefore, 0); return true;
    case kw_widctlpar: SetParProp(ppWidowControl, 1); return true;
    case kw_nowidctlpar: SetParProp(ppWidowControl, 0); return true;
    // The property has the opposite sense of the word: \hyphpar0 sets it to 1, a bare \hyphpar to
    // 0.
    case kw_hyphpar: SetParProp(ppNoHyphenation, token.ParamOrOne() == 0 ? 1 : 0); return true;
    case kw_contextualspace: SetParProp(ppNoSpaceSameStyle, token.ParamOrOne() != 0 ? 1 : 0); return true;
    case kw_noline: SetParProp(ppNoLineNumbers, token.ParamOrOne() != 0 ? 1 : 0); return true;
    case kw_s: SetParProp(ppStyle, StyleIndexByNumber(*DocFormats(FContext.Doc).Styles, n)); return true;
    case kw_outlinelevel: SetParProp(ppOutlineLevel, n < 0 || n > 9 ? 9 : n); return true;
    case kw_ls:
      // An unknown number leaves the paragraph's list alone. The override table must have been
      // read before, as the list is looked up here and its handle stored.
      if (const TAutoList* list = ListByOverride(n)) SetParProp(ppList, static_cast<int32_t>(list->Handle()));
      return true;
    case kw_ilvl: SetParProp(ppListLevel, Limit(n, 0, 8)); return true;
    case kw_intbl:
      if (!DocCore(FContext.Doc).Mode(mfFlattenTables)) {
        SetParProp(ppTableLevel, 1);
        FContext.Settings.HasTables = true;
      }
      return true;
    case kw_collapsedh:
      if (FContext.KeepCollapsedHeadings && !PastedOutsideMainText()) {
        SetParProp(ppCollapsed, 1);
        FContext.Settings.HasCollapsedHeadings = true;
      }
      return true;
    case kw_cbpat: {
      const int32_t color = ColorByIndex(n);
      if (color != AutoColor && FParShading == 0 && FParPattern == AutoColor) SetParProp(ppShading, color);
      return true;
    }
    case kw_shading: FParShading = n; return true;
    case kw_cfpat: FParPattern = ColorByIndex(n); return true;
    // The kind and leader words come before the position and are kept until \tx uses and clears
    // them: \tqr\tldot\tx9000 adds a right tab with dots at 9000, and a following \tx9500 a plain
    // one.
    case kw_tqc: FContext.PendingTabKind = taCenter; return true;
    case kw_tqr: FContext.PendingTabKind = taRight; return true;
    case kw_tqdec: FContext.PendingTabKind = taDecimal; return true;
    case kw_jclisttab: FContext.PendingTabKind = 6; return true;
    case kw_tldot: FContext.PendingTabLeader = tlDots; return true;
    case kw_tlhyph: FContext.PendingTabLeader = tlHyphens; return true;
    case kw_tlul: FContext.PendingTabLeader = tlUnderline; return true;
    case kw_tx:
      // After \jclisttab the next \tx is read but adds no stop; 6 is the marker for that and is
      // cleared below like a real kind.
      if (FContext.PendingTabKind != 6)
        AddTabStop(FContext.PendingTabs, Limit(n, 0, NoTabPos - 1), FContext.PendingTabKind, FContext.PendingTabLeader);
      FContext.PendingTabKind = 0;
      FContext.PendingTabLeader = 0;
      return true;
    // A bar tab is complete by itself: a kind or leader waiting for the next \tx stays in place.
    case kw_tb: AddTabStop(FContext.PendingTabs, Limit(n, 0, NoTabPos - 1), taBar, tlNone); return true;
    case kw_dropcapt: FDropCapKind = n & 0xFF; return true;
    case kw_dropcapli: FDropCapLines = n & 0xFF; return true;
    case kw_dxfrtext: FDropCapDistance = Limit(n, -32767, 32767); return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Text words and the ends of paragraphs, cells, rows and sections

bool TRtfReader::BreakWord(const TRtfToken& token) {
  switch (token.Index) {
    case kw_tab: AddSpecial(chTab); return true;
    case kw_line: AddSpecial(chLineBreak); return true;
    // A page or column break is not taken over in a table cell or in text pasted into a header or
    // a table; it becomes a line break there.
    case kw_page: AddSpecial(InTable() || PastedOutsideMainText() ? chLineBreak : chPageBreak); return true;
    case kw_column: AddSpecial(InTable() || PastedOutsideMainText() ? chLineBreak : chColumnBreak); return true;
    case kw_chftn: AppendSpecialChar(FContext, chNoteReference); return true;
    case kw_emdash: AddChar(0x2014); return true;
    case kw_endash: AddChar(0x2013); return true;
    case kw_lquote: AddChar(0x2018); return true;
    case kw_rquote: AddChar(0x2019); return true;
    case kw_ldblquote: AddChar(0x201C); return true;
    case kw_rdblquote: AddChar(0x201D); return true;
    case kw_bullet: AddChar(0x2022); return true;
    case kw_par:
      if (!SkipText()) EndParagraph();
      return true;
    case kw_cell:
      if (!SkipText()) EndCell();
      return true;
    // Tables nested in a cell are read flat: each of their cells is a
    // paragraph of the outer cell, and their rows end nothing.  (The
    // \nonesttables text meant for readers without nested tables is
    // skipped, as the cells are read.)
    case kw_nestcell:
      if (!SkipText()) EndParagraph();
      return true;
    case kw_nestrow: return true;
    case kw_row:
      if (!SkipText() && !DocCore(FContext.Doc).Mode(mfFlattenTables)) EndRow();
      return true;
    case kw_sect: EndSection(); return true;
    case kw_bin: SkipBinary(token); return true;
    default: return false;
  }
}

// The pending tab table and border set go into the paragraph format.
void TRtfReader::InternPending() {
  // Tabs and borders arrive spread over many words and are interned once, when the format is
  // complete; the format then holds one number for the set. SetParProp writes to ParTarget, so the
  // result lands in the current paragraph or in the redirected format.
  if (FContext.PendingTabs.Count() > 0) {
    SetParProp(ppTabTable, GetTabManager().Intern(FContext.PendingTabs));
    FContext.PendingTabs.Clear();
  }
  if (FFlags & rfBorderPending) {
    SetParProp(ppBorderSet, InternBorderSet(FContext.PendingBorders));
    ClearBorderSet(FContext.PendingBorders);
    FFlags &= ~rfBorderPending;
  }
}

void TRtfReader::FinishParagraph() {
  // A one-time request to swallow a paragraph end: the text that follows goes on in the same
  // paragraph, and the pending tabs and borders wait for its real end.
  if (FFlags & rfJoinNextParagraph) {
    FFlags &= ~rfJoinNextParagraph;
    return;
  }
  // Comes before AppendReaderParagraph, because after that the current paragraph is the new one
  // and the tabs and borders would go to it.
  InternPending();
  AppendReaderParagraph(FContext);
  // Each paragraph's text starts with the running character format.
  for (int n = CharPropCount - 1; n >= 0; --n)
    if (FChar[n] != FContext.DefaultCharFormat[n]) FContext.CurrentPar->AppendCode(static_cast<uint8_t>(n), FChar[n]);
}

void TRtfReader::EndParagraph() {
  TPar& par = *FContext.CurrentPar;
  const TParFormat& format = par.Format;
  const int32_t tableLevel = ParFormatGetProp(format, ppTableLevel);
  TDoc& doc = FContext.Doc;
  // A paragraph with drop cap words becomes the field in front of the next one. Table text, notes,
  // headers and pastes outside the main text are left out, as is an empty paragraph; they end the
  // normal way with a paragraph mark.
  if ((FDropCapKind == dcDropped || FDropCapKind == dcInMargin) && par.CharCount > 0 &&
      (tableLevel == 0 || tableLevel == UndefinedProp) && !(FFlags & (rfInNote | rfInHeaderFooter)) &&
      !DocCore(doc).Mode(mfPasteOutsideMain) && !DocCore(doc).Mode(mfPasteIntoTable)) {
    // The letters and the next paragraph's text make one paragraph that
    // begins with the drop cap.
    TField* field = NewFieldOfKind(fkDropCap);
    // The field is handed over at once, so the document's reader objects own it while the text
    // refers to it by handle.
    DocFiles(doc).ReaderOwnedObjects.emplace_back(field);
    TDropCapSettings settings{};
    settings.Position = static_cast<uint8_t>(FDropCapKind);
    settings.Lines = static_cast<uint8_t>(std::clamp(FDropCapLines, 1, dcMaxLines));
    settings.Distance = static_cast<int16_t>(FDropCapDistance);
    const int32_t spacing = ParFormatGetProp(format, ppLineSpacing);
    // An exact line height, stored as a negative spacing with rule 0, is passed on as the height:
    // \sl-900 gives -900.
    if (ParFormatGetProp(format, ppLineRule) == 0 && spacing < 0 && spacing != UndefinedProp) settings.Height = spacing;
    SetDropCapSettings(*field, settings);
    // The start code goes in at 0 and the end code after the last character, so the field encloses
    // the whole text read so far.
    InsertFormatCode(*par.Text, 0, icFieldStart, static_cast<int32_t>(field->Handle()));
    par.AppendCode(icFieldEnd, static_cast<int32_t>(field->Handle()));
    par.TextChanged();
    // No mark and no new paragraph here, so the next text runs on behind the field. The words are
    // cleared so that the next \par ends the joined paragraph normally.
    FDropCapKind = FDropCapLines = FDropCapDistance = 0;
    return;
  }
  AppendSpecialChar(FContext, chParMark);
  FinishParagraph();
}

void TRtfReader::EndCell() {
  // Past MaxRowCells a cell end becomes a plain paragraph end and is not counted, so FCellCount
  // does not pass the limit.
  if (DocCore(FContext.Doc).Mode(mfFlattenTables) || FCellCount >= MaxRowCells) {
    AppendSpecialChar(FContext, chParMark);
  } else {
    // A cell end puts its paragraph in the row defined before it, also
    // where the writer left out \intbl (another word processor writes an
    // empty cell as "\pard\plain \cell").
    if (!InTable() && FRow->Def.CellCount() > 0) {
      SetParProp(ppTableLevel, 1);
      FContext.Settings.HasTables = true;
    }
    FContext.CurrentPar->AppendCode(icCellEnd, 0);
    ++FCellCount;
  }
  FinishParagraph();
}

void TRtfReader::EndRow() {
  TRowDefinition& def = FRow->Def;
  // A row with fewer \cell words than definitions is filled up with empty cells: three \cellx and
  // one \cell add two more.
  while (FCellCount < def.CellCount()) {
    FContext.CurrentPar->AppendCode(icCellEnd, 0);
    ++FCellCount;
    FinishParagraph();
  }
  // More cells than definitions: definitions 720 twips apart are added.
  while (def.CellCount() < FCellCount) {
    TTableCell cell;
    ResetCellDefinition(cell);
    const int32_t last = def.CellCount() > 0 ? def.Cells[def.CellCount() - 1].RightEdge : def.Left;
    cell.RightEdge = std::min((last == UndefinedProp ? 0 : last) + 720, MaxReadEdge);
    // Without the break a refused cell would leave CellCount where it is and the loop would not
    // end.
    if (!def.AddCell(cell)) break;
  }
  FitRowEdges(def);
  TPar& par = *FContext.CurrentPar;
  // The row end stands alone in its paragraph, so text left between the last \cell and \row is
  // thrown away.
  par.Text->SetLength(0);
  par.CharCount = 0;
  par.TextChanged();
  par.AppendCode(icRowEnd, static_cast<int32_t>(FRow->Handle()));
  auto next = std::make_unique<TTableRow>();
  // RTF lets a row without its own \trowd repeat the definition before it, so the next row starts
  // from a copy. It is taken before FRow is moved to the document's reader objects, which own the
  // finished row from then on; the text keeps its handle.
  next->Def = FRow->Def;
  FRow->Def.Cells.Compact();  // the finished row keeps only its own cells
  DocFiles(FContext.Doc).ReaderOwnedObjects.push_back(std::move(FRow));
  FRow = std::move(next);
  FCellCount = 0;
  FinishParagraph();
}

void TRtfReader::EndSection() {
  if (PastedOutsideMainText() || InTable()) {
    if (!SkipText()) EndParagraph();
    return;
  }
  TDoc& doc = FContext.Doc;
  TSection* last = DocSections(doc).GetSection(DocSections(doc).SectionCount() - 1);
  // The break code names the section that ends here, so the last section is fetched before
  // AddSection puts a new one behind it; section words read from now on go to the new section
  // through FSection.
  FContext.CurrentPar->AppendCode(icSectionBreak, static_cast<int32_t>(last->Handle()));
  FSection = DocSections(doc).AddSection(last);
  FColumnNumber = 0;
  FinishParagraph();
}

// ---------------------------------------------------------------------------
// Rows and cells

void TRtfReader::ResetRow() {
  // FCellCount is left alone: a \trowd repeated between the cells and \row replaces the definition
  // without losing count of the cells read.
  FRow = std::make_unique<TTableRow>();
  TRowDefinition& def = FRow->Def;
  def.BgColor = AutoColor;
  def.PatternColor = UndefinedProp;
  def.Shading = UndefinedProp;
}

bool TRtfReader::TableWord(const TRtfToken& token) {
  const int32_t n = token.Param;
  TRowDefinition& def = FRow->Def;
  switch (token.Index) {
    case kw_trowd: ResetRow(); return true;
    case kw_trleft: def.Left = Limit(n, -MaxTwips, MaxTwips); return true;
    case kw_trrh: def.Height = Limit(n, -MaxTwips, MaxTwips); return true;
    // The row padding is held in the order left, top, right, bottom, so \trgaph sets 0 and 2, the
    // two sides.
    case kw_trgaph: def.Padding[0] = def.Padding[2] = Limit(n, 0, MaxTwips); return true;
    case kw_trpaddl: def.Padding[0] = Limit(n, 0, MaxTwips); return true;
    case kw_trpaddt: def.Padding[1] = Limit(n, 0, MaxTwips); return true;
    case kw_trpaddr: def.Padding[2] = Limit(n, 0, MaxTwips); return true;
    case kw_trpaddb: def.Padding[3] = Limit(n, 0, MaxTwips); return true;
    case kw_trql: def.Alignment = 0; return true;
    case kw_trqc: def.Alignment = 1; return true;
    case kw_trqr: def.Alignment = 2; return true;
    case kw_trhdr: def.Header = 1; return true;
    case kw_trkeep: def.Keep = 1; return true;
    case kw_trftswidth: def.PreferredWidthType = n; return true;
    // The width is kept just for type 2, a percentage that RTF counts in fiftieths: 2500 is 50
    // percent. The type must therefore be read before the width; with another type the width
    // becomes 0.
    case kw_trwwidth: def.PreferredWidth = def.PreferredWidthType == 2 ? n : 0; return true;
    case kw_trcbpat: def.BgColor = ColorByIndex(n); return true;
    case kw_trcfpat: def.PatternColor = ColorByIndex(n); return true;
    case kw_trshdng:
      if (n >= 0 && n <= 10000) def.Shading = n;
      return true;
    case kw_clpadt: FCell.Padding[0] = Limit(n, 0, MaxTwips); return true;
    case kw_clpadl: FCell.Padding[1] = Limit(n, 0, MaxTwips); return true;
    case kw_clpadr: FCell.Padding[2] = Limit(n, 0, MaxTwips); return true;
    case kw_clpadb: FCell.Padding[3] = Limit(n, 0, MaxTwips); return true;
    case kw_clvertalt: FCell.VertAlign = 0; return true;
    case kw_clvertalc: FCell.VertAlign = 1; return true;
    case kw_clvertalb: FCell.VertAlign = 2; return true;
    // The first cell of a vertical merge carries both marks, a continuing cell Merged alone.
    case kw_clvmgf: FCell.MergeFirst = FCell.Merged = 1; return true;
    case kw_clvmrg: FCell.Merged = 1; return true;
    case kw_clrltvwdth: FCell.RelativeWidth = 1; return true;
    case kw_clcbpat: FCell.BgColor = ColorByIndex(n); return true;
    case kw_clcfpat: FCell.PatternColor = ColorByIndex(n); return true;
    case kw_clshdng:
      if (n >= 0 && n <= 10000) FCell.Shading = static_cast<int16_t>(n);
      return true;
    case kw_cellx:
      if (!DocCore(FContext.Doc).Mode(mfFlattenTables)) {
        // \cellx ends a cell definition: the words before it have filled FCell, which is added to
        // the row and reset for the next cell. Just the upper bound is limited here; FitRowEdges
        // narrows the row at its end.
        FCell.RightEdge = std::min(n, MaxReadEdge);
        if (def.AddCell(FCell)) ResetCellDefinition(FCell);
      }
      FBorderArmed = 0;
      // The side pointer may point into FCell, which now serves the next cell; letting go of it
      // keeps stray border words from changing that one.
      FBorderSide = nullptr;
      return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Borders

void TRtfReader::ArmBorder(TBorderSide* side) {
  // Border words come in two steps: one picks the side, the following ones give its width, colour,
  // spacing and style. side is not owned and must outlive them; it points into the pending set,
  // into FCell or at FIgnoredSide.
  FBorderSide = side;
  FBorderArmed = baAll;
}

bool TRtfReader::BorderWord(const TRtfToken& token) {
  const int32_t n = token.Param;
  TBorderSet& pending = FContext.PendingBorders;
  switch (token.Index) {
    case kw_brdrt:
      ArmBorder(&pending.Sides[bsTop]);
      // Tells InternPending that a paragraph border was named; without the flag the set would not
      // reach the format.
      FFlags |= rfBorderPending;
      return true;
    case kw_brdrb:
      ArmBorder(&pending.Sides[bsBottom]);
      FFlags |= rfBorderPending;
      return true;
    case kw_brdrl:
      ArmBorder(&pending.Sides[bsLeft]);
      FFlags |= rfBorderPending;
      return true;
    case kw_brdrr:
      ArmBorder(&pending.Sides[bsRight]);
      FFlags |= rfBorderPending;
      return true;
    case kw_brdrbtw:
      ArmBorder(&pending.Sides[bsBetween]);
      FFlags |= rfBorderPending;
      return true;
    case kw_clbrdrl: ArmBorder(&FCell.Borders[0]); return true;
    case kw_clbrdrt: ArmBorder(&FCell.Borders[1]); return true;
    case kw_clbrdrr: ArmBorder(&FCell.Borders[2]); return true;
    case kw_clbrdrb: ArmBorder(&FCell.Borders[3]); return true;
    case kw_trbrdrt:
    case kw_trbrdrb:
    case kw_trbrdrl:
    case kw_trbrdrr:
    case kw_trbrdrh:
    case kw_trbrdrv:
      // The row record has no border sides of its own: the words are read
      // into a side that is thrown away.
      ArmBorder(&FIgnoredSide);
      return true;
    case kw_brdrw:
      // With no side armed the word is still taken as read, so it does not travel on to the other
      // groups.
      if (FBorderSide && (FBorderArmed & baWidth)) FBorderSide->Width = n;
      FBorderArmed &= ~baWidth;
      return true;
    case kw_brdrcf:
      if (FBorderSide && (FBorderArmed & baColor)) FBorderSide->Color = ColorByIndex(n);
      FBorderArmed &= ~baColor;
      return true;
    case kw_brsp:
      if (FBorderSide && (FBorderArmed & baSpacing)) FBorderSide->Spacing = n;
      FBorderArmed &= ~baSpacing;
      return true;
    default: break;
  }
  for (const TBorderWord& b : BorderStyleWords) {
    if (b.Word != token.Index) continue;
    if (FBorderSide && (FBorderArmed & baStyle)) FBorderSide->Style = b.Style;
    FBorderArmed &= ~baStyle;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Section words

bool TRtfReader::SectionWord(const TRtfToken& token) {
  const int32_t n = token.Param;
  TDoc& doc = FContext.Doc;
  TSection& s = *FSection;
  TPageParams& g = s.PageParams;
  TSection* first = DocSections(doc).GetSection(0);
  switch (token.Index) {
    case kw_sectd:
      // In the first section \sectd changes nothing, so page words already read there stay. A
      // later section gets the defaults, then the page size and margins of the first one.
      if (&s != first) {
        const TPageParams firstPage = first->PageParams;
        // g refers into s, so SetDefaults can overwrite it; the values to put back must be copied
        // before.
        const TPageParams kept = g;
        s.SetDefaults();
        // The mirror-margin and facing-page bytes and the computed pixel
        // values stay.
        g.MirrorMargins = kept.MirrorMargins;
        g.OddEvenHeaders = kept.OddEvenHeaders;
        g.TextHeightPx = kept.TextHeightPx;
        g.PageWidthPx = kept.PageWidthPx;
        g.PageHeightPx = kept.PageHeightPx;
        g.LeftMarginPx = kept.LeftMarginPx;
        g.RightMarginPx = kept.RightMarginPx;
        g.TopMarginPx = kept.TopMarginPx;
        g.BottomMarginPx = kept.BottomMarginPx;
        g.PageWidthZoomed = kept.PageWidthZoomed;
        g.PageHeightZoomed = kept.PageHeightZoomed;
        g.LeftMarginZoomed = kept.LeftMarginZoomed;
        g.RightMarginZoomed = kept.RightMarginZoomed;
        g.TopMarginZoomed = kept.TopMarginZoomed;
        g.BottomMarginZoomed = kept.BottomMarginZoomed;
        g.PageWidth = firstPage.PageWidth;
        g.PageHeight = firstPage.PageHeight;
        g.LeftMargin = firstPage.LeftMargin;
        g.RightMargin = firstPage.RightMargin;
        g.TopMargin = firstPage.TopMargin;
        g.BottomMargin = firstPage.BottomMargin;
      }
      return true;
    // Page measures are taken as they are: the open pipeline limits them to
    // what can be laid out.
    case kw_paperw:
    case kw_pgwsxn: g.PageWidth = n; return true;
    case kw_paperh:
    case kw_pghsxn: g.PageHeight = n; return true;
    case kw_margl:
    case kw_marglsxn: g.LeftMargin = n; return true;
    case kw_margr:
    case kw_margrsxn: g.RightMargin = n; return true;
    case kw_margt:
    case kw_margtsxn: g.TopMargin = n; return true;
    case kw_margb:
    case kw_margbsxn: g.BottomMargin = n; return true;
    case kw_headery: g.HeaderDistance = n; return true;
    case kw_footery: g.FooterDistance = n; return true;
    case kw_landscape:
    case kw_lndscpsxn: g.Orientation = 1; return true;
    case kw_titlepg: g.TitlePage = 1; return true;
    case kw_endnhere: g.NoEndnotes = 0; return true;
    // Mirrored margins and facing pages are kept in the first section, whichever section is being
    // read, since they hold for the whole document.
    case kw_margmirror: first->PageParams.MirrorMargins = 1; return true;
    case kw_facingp: first->PageParams.OddEvenHeaders = 1; return true;
    case kw_sbknone:
    case kw_sbkpage:
    case kw_sbkeven:
    case kw_sbkodd: {
      // The break kind is kept with the section before the break. With three sections the count is
      // 3, index is 2 and the kind goes to section 1; the first section has no break in front of
      // it, so its word is ignored.
      const int32_t index = DocSections(doc).SectionCount() - 1;
      if (&s == first || index < 1) return true;
      const uint8_t kind = token.Index == kw_sbknone   ? sbContinuous
                           : token.Index == kw_sbkpage ? sbNextPage
                           : token.Index == kw_sbkeven ? sbEvenPage
                                                       : sbOddPage;
      DocSections(doc).GetSection(index - 1)->Props.BreakKind = kind;
      return true;
    }
    case kw_cols: s.Props.ColumnCount = Limit(n, 1, MaxColumns); return true;
    case kw_colsx: s.Props.Spacing = n; return true;
    // Limited by the column count read so far, so \cols has to come before \colno.
    case kw_colno: FColumnNumber = Limit(n, 1, std::max(1, s.Props.ColumnCount)); return true;
    case kw_colw:
    case kw_colsr: {
      // Columns count from 1 in the file: \colno2 gives index 1, and no \colno, held as 0, gives
      // index 0.
      const int32_t column = std::clamp(FColumnNumber, 1, MaxColumns) - 1;
      TColumnEntry& c = s.Props.Columns[column];
      (token.Index == kw_colw ? c.Width : c.Spacing) = n;
      s.Props.EqualWidth = 0;
      return true;
    }
    case kw_linebetcol: s.Props.LineBetween = 1; return true;
    case kw_linemod: g.LineNumberStep = n < 0 || n > 100 ? 0 : n; return true;
    case kw_linex: g.LineNumberDistance = n < 0 || n > MaxTwips ? 0 : n; return true;
    case kw_linestarts: g.LineNumberStart = n < 1 || n > 32767 ? 1 : n; return true;
    case kw_lineppage: g.LineNumberRestart = 0; return true;
    case kw_linerestart: g.LineNumberRestart = 1; return true;
    case kw_linecont: g.LineNumberRestart = 2; return true;
    // The page number codes run differently from the note codes below: here 1 and 2 are letters
    // and 3 and 4 Roman numerals, there it is the other way round, so the two must not be mixed
    // up.
    case kw_pgndec: s.PageNumberFormat = 0; return true;
    case kw_pgnlcltr: s.PageNumberFormat = 1; return true;
    case kw_pgnucltr: s.PageNumberFormat = 2; return true;
    case kw_pgnlcrm: s.PageNumberFormat = 3; return true;
    case kw_pgnucrm: s.PageNumberFormat = 4; return true;
    case kw_pgnstarts: s.PageNumberStart = n; return true;
    case kw_pgnrestart: s.PageNumberStart = 1; return true;
    case kw_pgncont: s.PageNumberStart = -1; return true;
    case kw_ftnbj:
    case kw_sftnbj: s.Footnotes.Position = 1; return true;
    case kw_ftntj:
    case kw_sftntj: s.Footnotes.Position = 2; return true;
    case kw_aendnotes: s.Endnotes.Position = 0; return true;
    case kw_aenddoc: s.Endnotes.Position = 3; return true;
    case kw_ftnnar:
    case kw_sftnnar: s.Footnotes.NumberFormat = 0; return true;
    case kw_ftnnruc:
    case kw_sftnnruc: s.Footnotes.NumberFormat = 1; return true;
    case kw_ftnnrlc:
    case kw_sftnnrlc: s.Footnotes.NumberFormat = 2; return true;
    case kw_ftnnauc:
    case kw_sftnnauc: s.Footnotes.NumberFormat = 3; return true;
    case kw_ftnnalc:
    case kw_sftnnalc: s.Footnotes.NumberFormat = 4; return true;
    case kw_ftnnchi:
    case kw_sftnnchi: s.Footnotes.NumberFormat = 9; return true;
    case kw_aftnnar:
    case kw_saftnnar: s.Endnotes.NumberFormat = 0; return true;
    case kw_aftnnruc:
    case kw_saftnnruc: s.Endnotes.NumberFormat = 1; return true;
    case kw_aftnnrlc:
    case kw_saftnnrlc: s.Endnotes.NumberFormat = 2; return true;
    case kw_aftnnauc:
    case kw_saftnnauc: s.Endnotes.NumberFormat = 3; return true;
    case kw_aftnnalc:
    case kw_saftnnalc: s.Endnotes.NumberFormat = 4; return true;
    case kw_aftnnchi:
    case kw_saftnnchi: s.Endnotes.NumberFormat = 9; return true;
    case kw_ftnrstcont:
    case kw_sftnrstcont: s.Footnotes.Restart = 0; return true;
    case kw_ftnrestart:
    case kw_sftnrestart: s.Footnotes.Restart = 1; return true;
    case kw_ftnrstpg:
    case kw_sftnrstpg: s.Footnotes.Restart = 2; return true;
    case kw_aftnrstcont:
    case kw_saftnrstcont: s.Endnotes.Restart = 0; return true;
    case kw_aftnrestart:
    case kw_saftnrestart: s.Endnotes.Restart = 1; return true;
    case kw_ftnstart:
    case kw_sftnstart: s.Footnotes.StartNumber = Limit(n, 1, 16383); return true;
    case kw_aftnstart:
    case kw_saftnstart: s.Endnotes.StartNumber = Limit(n, 1, 16383); return true;
    case kw_sectfullsaved:
      // Used when a document is inserted into another; nothing to keep here.
      return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Document and stream words

bool TRtfReader::DocumentWord(const TRtfToken& token) {
  const int32_t n = token.Param;
  TDoc& doc = FContext.Doc;
  TReadDocSettings& settings = FContext.Settings;
  switch (token.Index) {
    case kw_deftab: DocFormats(doc).SetDefaultTabInterval(n); return true;
    case kw_widowctrl:
      // Pard uses this setting for paragraphs still to come; the first paragraph exists already,
      // so it is set directly.
      settings.DefaultWidowControl = 1;
      ParFormatSetProp(DocCore(doc).GetPar(0)->Format, ppWidowControl, 1);
      return true;
    case kw_hyphauto: settings.HyphenateAuto = token.ParamOrOne(); return true;
    case kw_hyphcaps: settings.HyphenateCaps = token.ParamOrOne(); return true;
    case kw_hyphconsec: settings.HyphenateConsecutive = n; return true;
    case kw_hyphhotz: settings.HyphenationZone = n; return true;
    case kw_viewscale: DocView(doc).SetZoom(n); return true;
    case kw_viewzk:
      if (n == 0) DocView(doc).FitMode = zfNone;
      if (n == 1) DocView(doc).FitMode = zfWholePage;
      if (n == 2) DocView(doc).FitMode = zfPageWidth;
      if (n == 3) DocView(doc).FitMode = zfTextWidth;
      return true;
    case kw_nofpages: settings.Pages = n; return true;
    case kw_nofwords: settings.Words = n; return true;
    case kw_nofchars: settings.Chars = n; return true;
    case kw_nofcharsws: settings.CharsWithSpaces = n; return true;
    case kw_version:
      settings.Version = n;
      DocInfo(doc).Properties.Auto.Revision = n;
      return true;
    case kw_deflangcoding: settings.DefaultLanguage = n; return true;
    case kw_vedovoruda: settings.ClipboardDocument = true; return true;
    case kw_shpsel: settings.ShapeSelection = true; return true;
    case kw_tblseltype: settings.TableSelectionKind = n; return true;
    case kw_wrttargtype: settings.WritingTargetKind = n; return true;
    case kw_wrttarg: settings.WritingTargetAmount = n; return true;
    case kw_wrttargrelto: settings.WritingTargetBase = n; return true;
    case kw_dskparnr: FContext.CaretPar = n; return true;
    case kw_dskcharnr: FContext.CaretOffset = n; return true;
    case kw_ansicpg: FCodePage = n; return true;
    case kw_uc: FFallbackCount = Limit(n, 0, 255); return true;
    case kw_mac: FFlags |= rfMacCharset; return true;
    case kw_ftnalt: FFlags |= rfEndnoteNote; return true;
    case kw_deleted:
      // A bare \deleted or \deleted1 makes the following text skipped and \deleted0 brings it
      // back, so the flag is cleared first and then set if needed.
      FFlags &= ~rfSkipText;
      if (token.ParamOrOne() != 0) FFlags |= rfSkipText;
      return true;
    default: return false;
  }
}
