#include "document/layout/lines/LineBreaker.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <string>

#include "document/layout/lines/Hyphenator.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Tabs.h"
#include "document/model/lists/ListLabels.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/LineObjectServices.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/controls/ScreenUnits.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/List.h"
#include "foundation/settings/Options.h"
#include "platform/base/CharCase.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"

namespace {

// ---------------------------------------------------------------------------
// Character classes of the breaker.  Codes below 0x20 are the kinds of the
// special characters: 0x09 tab, 0x0B non-breaking space, 0x0C non-breaking
// hyphen, 0x0F optional hyphen.

bool IsSpaceChar(char16_t c) {
  if (c < 0x1680) return c == 0x20 || c == 0x0B || c == 0xA0;
  return c == 0x0B || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}
bool IsNoBreakSpace(char16_t c) { return c == 0x0B || c == 0xA0 || c == 0x202F || c == 0xFEFF; }
bool IsBlank(char16_t c) { return c == chTab || IsSpaceChar(c); }
bool IsBreakingBlank(char16_t c) { return IsBlank(c) && !IsNoBreakSpace(c); }
// Spaces that justification stretches (the non-breaking ones only on
// request).
bool IsBreakingSpace(char16_t c) { return IsSpaceChar(c) && !IsNoBreakSpace(c); }
bool IsDashChar(char16_t c) {
  return c == 0x0C || c == 0x0F || c == 0x2D || c == 0x2010 || c == 0x2011 || (c >= 0x2013 && c <= 0x2015);
}
bool IsCJK(char16_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F);
}
bool IsBreakKind(char16_t c) { return c >= chParMark && c <= chPageBreak; }
bool IsLowerCase(char16_t c) { return UpperCaseChar16(c) != c; }

int32_t PropOr(const TParFormat& f, int n, int32_t fallback) {
  const int32_t v = ParFormatGetProp(f, n);
  return v == UndefinedProp ? fallback : v;
}

// ---------------------------------------------------------------------------
// The layout format and its fonts.

struct TLayoutState {
  TDoc* Doc = nullptr;
  TCharFormat Format{};
  bool Reselect = true;
  // The font of the format; for small capitals also the font of the small
  // letters; the kerning pairs when the format kerns.
  TSharedFont* Font = nullptr;
  TSharedFont* SmallFont = nullptr;
  TKerningPairs* Pairs = nullptr;
};

TLayoutState& State() {
  static TLayoutState state;
  return state;
}

bool FlagOn(int32_t v) { return v != 0 && v != UndefinedProp; }

int32_t ToLayoutUnits(int code, int32_t value, const TDoc& doc) {
  if (code == cpSize || code == cpKerning) return value == UndefinedProp ? value : ToDocUnits(value, &DocZoom(doc));
  return value;
}

// The em height of a layout font of a size in document units (16 times the
// half-points).
int32_t FontHeightOfSize(int32_t size) { return HalfPointsToFontHeight(size); }

}  // namespace

void SetLayoutFormat(TDoc& doc, const TCharFormat& format) {
  TLayoutState& s = State();
  s.Doc = &doc;
  s.Format = format;
  s.Format[cpSize] = ToLayoutUnits(cpSize, format[cpSize], doc);
  s.Format[cpKerning] = ToLayoutUnits(cpKerning, format[cpKerning], doc);
  s.Reselect = true;
}

void SetLayoutFormatInUnits(TDoc& doc, const TCharFormat& format) {
  TLayoutState& s = State();
  s.Doc = &doc;
  s.Format = format;
  s.Reselect = true;
}

const TCharFormat& LayoutFormat() { return State().Format; }

void ApplyLayoutFormatCodes(TDoc& doc, const uint8_t* p, const uint8_t* end) {
  TLayoutState& s = State();
  while (p < end) {
    if (!IsCodeAt(p)) {
      p += 2;
      continue;
    }
    const uint8_t code = CodeAt(p);
    if (IsFormatCode(code) && code != cpCharStyle && code != cpLanguage) {
      s.Format[code] = ToLayoutUnits(code, CodeValueAt(p), doc);
      if (code != cpColor) s.Reselect = true;
    }
    p += InlineCodeSize;
  }
}

TSharedFont* SelectLayoutFont() {
  TLayoutState& s = State();
  if (!s.Reselect && s.Font) return s.Font;
  TFontManager* manager = FontManager();
  assert(manager && "the layout measures with the font manager");
  int32_t size = s.Format[cpSize] == UndefinedProp ? ToDocUnits(24) : s.Format[cpSize];
  const bool script = s.Format[cpScript] == 1 || s.Format[cpScript] == 2;
  if (script) size = size * 80 / 100;
  s.Font = manager->SelectSharedFont(s.Format, FontHeightOfSize(size));
  s.SmallFont = nullptr;
  if (FlagOn(s.Format[cpSmallCaps]) && !FlagOn(s.Format[cpAllCaps])) {
    const int32_t full = s.Format[cpSize] == UndefinedProp ? ToDocUnits(24) : s.Format[cpSize];
    s.SmallFont = manager->SelectSharedFont(s.Format, FontHeightOfSize(full * (script ? 52 : 65) / 100));
  }
  s.Pairs = nullptr;
  const int32_t threshold = s.Format[cpKerning];
  if (threshold > 0 && threshold != UndefinedProp && size >= threshold)
    s.Pairs = manager->GetKerningPairs(s.Format, FontHeightOfSize(size));
  // The cache may have made new fonts: the font of the format is current
  // again.
  if (s.SmallFont || s.Pairs) s.Font = manager->SelectSharedFont(s.Format, FontHeightOfSize(size));
  s.Reselect = false;
  return s.Font;
}

void ForgetLayoutFonts() {
  TLayoutState& s = State();
  s.Font = s.SmallFont = nullptr;
  s.Pairs = nullptr;
  s.Reselect = true;
}

char16_t LayoutDecimalSeparator() {
  const std::u16string sep = Utf8ToUtf16(FormatSettings().DecimalSeparator);
  return sep.empty() ? u'.' : sep[0];
}

namespace {
bool PlainRunSteps = true;
}  // namespace

void SetPlainRunSteps(bool on) { PlainRunSteps = on; }

int32_t PlainRunLength(const uint8_t* buffer, int32_t byteCount) {
  const int32_t n = byteCount / 2;
  for (int32_t i = 0; i < n; ++i)
    if (CharAt(buffer + 2 * i) == 0) return i;
  return n;
}

TPaginatedLineInfo::TPaginatedLineInfo(const TLine& line)
    : Box(line.Box),
      Y(line.Y),
      IndexInBox(line.IndexInBox),
      Flags(static_cast<uint16_t>(line.Flags)),
      Height(line.Height),
      LineNumber(line.LineNumber) {}

void TPaginatedLineInfo::Restore(const TPaginatedLineInfo& info, TLine& line) {
  line.Box = info.Box;
  line.IndexInBox = info.IndexInBox;
  line.Y = info.Y;
  line.LineNumber = info.LineNumber;
  line.Flags |= info.Flags & 0xF80u;
}

// ---------------------------------------------------------------------------
// Breaking one line

namespace {

// The state of the scan that a break opportunity saves and a break at it
// restores.
struct TSavedScan {
  TCharFormat Format{};
  int32_t Ascent = 0, TextAscent = 0, Descent = 0;
  void* FootnoteRef = nullptr;
  void* EndnoteRef = nullptr;
};

enum TVerdict { vPlaced, vEnded, vRestart };

class TBreaker {
 public:
  TBreaker(TLine& line, TLineCursor& cursor, const char16_t* text, TWrapContext* wrap)
      : L(line), P(*line.Par), D(*line.Par->Doc), C(cursor), Text(text), Wrap(wrap) {}

  void Run();

 private:
  void Start();
  int32_t& LastX() { return L.XArray.Wide()[1 + L.Count]; }
  void Reserve(int32_t bytes);
  void PushX(int32_t x);
  int32_t TotalParChars() const { return P.CharCount; }

  TSharedFont* Font() { return SelectLayoutFont(); }
  int32_t HyphenWidth() { return Font()->GetCharWidth(u'-'); }
  // True when a line ending at endX is wider than the line's width: asked
  // for every item offered, so answered from the widest end within the
  // width, found once for a width (FitWithin).
  bool Overflows(int32_t endX) const;
  // Brings the widest end within the line's width up to date; false when
  // the overflow test cannot use it (zoomed measuring, or no such end).
  bool RefreshFit() const;
  // The wrap fit: true when the line's place can reach endX in its row.
  bool WrapFit(int32_t endX, int32_t ascent, int32_t textAscent, int32_t descent);
  // The row may break as a line without shapes would: it was not moved,
  // holds one place, and no exclusion meets its band.
  bool RowIsPlain() const;

  void SaveScan(TSavedScan& s) const;
  void RestoreScan(const TSavedScan& s);

  // The fit step; kind is the character or the special kind.
  TVerdict Offer(char16_t kind, int32_t width, int32_t ascent, int32_t textAscent, int32_t descent,
                 int32_t kerning = 0);
  void Place(char16_t kind, int32_t width, int32_t ascent, int32_t textAscent, int32_t descent, int32_t kerning,
             bool hyphenPoint);
  TVerdict BreakBefore();
  TVerdict BreakAtOpportunity();
  bool TryHyphenation(int32_t overflow);
  void CutBackToOpportunity();

  void ResolvePendingTab();
  int32_t PlainCharacters();
  TVerdict Character(char16_t c);
  TVerdict Special(char16_t kind, int32_t valueOffset);
  TVerdict Tab(int32_t valueOffset);
  TVerdict Shape(uint32_t shape);
  TVerdict Break(char16_t kind);
  void FormatCode(uint8_t code, int32_t value);
  void EndLine();

  TLine& L;
  TPar& P;
  TDoc& D;
  TLineCursor& C;
  const char16_t* Text;
  TWrapContext* Wrap;

  int32_t Pos = 0;      // bytes of the buffer scanned for this line
  int32_t ItemPos = 0;  // where the item being handled begins
  bool Ended = false;
  bool Full = false;
  bool ForcedBreakPending = false;
  bool RuleOnLine = false;
  bool ScaledShapeOnLine = false;
  int32_t LastBreak = 0;  // characters on the line at the last opportunity, 0 none
  TSavedScan AtBreak;
  char16_t PrevChar = 0;  // the previous measured character, for kerning
  // The font of a SYMBOL field in force until one character is measured,
  // and the format's own font it replaced.
  bool SymbolFont = false;
  int32_t SavedFont = 0;
  // A centre, right or decimal tab waiting for the text after it.
  struct {
    bool Active = false;
    int32_t Index = 0;  // characters on the line before the tab
    int32_t X = 0;      // x at the tab
    int32_t Distance = 0;
    uint8_t Align = taLeft;
  } Pending;
  // Hyphenation of the word at the line's end.
  bool Rescanning = false;
  THyphenatedWord Word;
  THyphenationSettings Hyph;
};

// The widest line end within a width (LastDocUnitsWithin up to FitLimit,
// about 7,000 inches), for the last few widths asked for: the lines of a
// paragraph, and of most paragraphs, share their width, and the body's
// width comes back after every table's cells.
struct TFitWithin {
  bool Known = false;
  bool Usable = false;
  int32_t Width = 0;
  int32_t Dpi = 0;
  int32_t Last = 0;
};
constexpr int32_t FitLimit = 1 << 26;

struct TFitCache {
  TFitWithin Entries[4];
  int Current = 0;
  int Next = 0;
};

TFitCache& FitCache() {
  static TFitCache cache;
  return cache;
}

// The entry of the width last refreshed.
const TFitWithin& FitWithin() {
  const TFitCache& cache = FitCache();
  return cache.Entries[cache.Current];
}

bool TBreaker::RefreshFit() const {
  if (DocZoom(D).ZoomedMeasuring) return false;
  TFitCache& cache = FitCache();
  const auto matches = [&](const TFitWithin& fit) {
    return fit.Known && fit.Width == L.AvailableWidth && fit.Dpi == UiMetrics.Dpi;
  };
  if (!matches(cache.Entries[cache.Current])) {
    int found = -1;
    for (int i = 0; i < 4 && found < 0; ++i)
      if (matches(cache.Entries[i])) found = i;
    if (found < 0) {
      found = cache.Next;
      cache.Next = (cache.Next + 1) % 4;
      TFitWithin& fit = cache.Entries[found];
      fit.Known = true;
      fit.Width = L.AvailableWidth;
      fit.Dpi = UiMetrics.Dpi;
      fit.Usable = LastDocUnitsWithin(fit.Width, FitLimit, fit.Last);
    }
    cache.Current = found;
  }
  return cache.Entries[cache.Current].Usable;
}

bool TBreaker::Overflows(int32_t endX) const {
  if (endX >= 0 && endX <= FitLimit && RefreshFit()) return endX > FitWithin().Last;
  return L.AvailableWidth < DocUnitsToTwips(endX, &DocZoom(D));
}

void TBreaker::Reserve(int32_t bytes) { L.XArray.Reserve(bytes, L.Count + 1); }

void TBreaker::PushX(int32_t x) {
  Reserve((L.Count + 3) * 4);
  L.XArray.Wide()[2 + L.Count] = x;
  ++L.Count;
}

void TBreaker::SaveScan(TSavedScan& s) const {
  s.Format = LayoutFormat();
  s.Ascent = L.Ascent;
  s.TextAscent = L.TextAscent;
  s.Descent = L.Descent;
  s.FootnoteRef = L.FootnoteRef();
  s.EndnoteRef = L.EndnoteRef();
}

void TBreaker::RestoreScan(const TSavedScan& s) {
  if (std::memcmp(&s.Format, &LayoutFormat(), sizeof(TCharFormat)) != 0) SetLayoutFormatInUnits(D, s.Format);
  L.Ascent = s.Ascent;
  L.TextAscent = s.TextAscent;
  L.Descent = s.Descent;
  L.SetFootnoteRef(s.FootnoteRef);
  L.SetEndnoteRef(s.EndnoteRef);
}

void TBreaker::Start() {
  L.Count = 0;
  L.ByteLength = 0;
  // Room for the rest of the paragraph up to 253 characters (1 kB, given
  // back by FitXArray at the line's end): most lines never grow it.
  const int32_t chars = std::max(TotalParChars() - L.FirstChar, 1);
  Reserve(std::min((chars + 3) * 4, 1024));
  int32_t x = (L.Flags & lfDropCap) ? 0 : P.GetLineIndent(L.FirstChar);
  if (P.HasListLabel() && P.StartsWithBreaksOnly(L.FirstChar)) {
    const char16_t first = P.GetChar(L.FirstChar);
    TPar* label = P.ListLabel;
    if (first != chColumnBreak && first != chPageBreak && label && label->GetLineCount() > 0) {
      const TLine* labelLine = static_cast<const TLine*>(label->Lines->Items(0));
      int32_t width = labelLine->XBefore(labelLine->Count) - labelLine->XBefore(0);
      width -= GetListLabelShift(P);
      if (DocZoom(D).ZoomedMeasuring) width = DocUnitsToPixels(width);
      x += width;
    }
  }
  if (Wrap && !Wrap->LinePlaces.empty()) {
    const int32_t placeX = TwipsToDocUnits(Wrap->LinePlaces.back().Left, &DocZoom(D));
    x = (L.Flags & lfRowStart) ? std::max(x, placeX) : placeX;
  }
  L.XArray.Wide()[1] = x;
  L.Ascent = L.TextAscent = L.Descent = 0;
  if (Wrap && !(L.Flags & lfRowStart) && L.Index > 0 && P.Lines && L.Index - 1 < P.Lines->Count()) {
    const TLine& previous = *static_cast<const TLine*>(P.Lines->Items(L.Index - 1));
    L.Ascent = previous.Ascent;
    L.TextAscent = previous.TextAscent;
    L.Descent = previous.Descent;
  }
  Font();
  SaveScan(AtBreak);
  const int32_t highlight = LayoutFormat()[cpHighlight];
  if (highlight != AutoColor && highlight != UndefinedProp) L.Flags |= lfHighlight;
  Hyph = GetHyphenator().Settings(D);
}

void TBreaker::Run() {
  Start();
  while (!Ended && Pos < C.Remaining) {
    uint8_t* p = C.P + Pos;
    ItemPos = Pos;
    TVerdict v = vPlaced;
    if (!IsCodeAt(p)) {
      if (PlainCharacters() > 0) continue;
      v = Character(CharAt(p));
      if (v == vPlaced) Pos += 2;
    } else {
      const uint8_t code = CodeAt(p);
      const int32_t value = CodeValueAt(p);
      switch (code) {
        case icSpecialChar: v = Special(static_cast<char16_t>(value & 0xFF), Pos + 3); break;
        case icSectionBreak:
          L.Flags |= lfSectionBreak;
          v = Special(chSectionBreak, Pos + 3);
          break;
        case icCellEnd: v = Special(chCellEnd, Pos + 3); break;
        case icRowEnd: v = Special(chRowEnd, Pos + 3); break;
        case icShape: v = Shape(static_cast<uint32_t>(value)); break;
        case icFieldStart: {
          const TField* field = TField::FromHandle(static_cast<uint32_t>(value));
          if (field && field->Kind == fkField && field->TypeId == ftSymbol) {
            const int32_t font = GetLineObjectServices().GetSymbolFieldFont(*field);
            if (font > 0) {
              TCharFormat f = LayoutFormat();
              if (!SymbolFont) SavedFont = f[cpFont];
              f[cpFont] = font;
              SetLayoutFormatInUnits(D, f);
              SymbolFont = true;
            }
          }
          break;
        }
        case icFieldEnd: {
          const TField* field = TField::FromHandle(static_cast<uint32_t>(value));
          if (field && field->Kind == fkNoteReference) {
            if (field->Link && field->Link->NoteClass == 1)
              L.SetEndnoteRef(const_cast<TField*>(field));
            else
              L.SetFootnoteRef(const_cast<TField*>(field));
          }
          break;
        }
        default:
          if (IsFormatCode(code)) FormatCode(code, value);
          break;
      }
      if (v == vPlaced && !Ended) Pos += InlineCodeSize;
    }
  }
  if (!Ended) L.ByteLength = Pos;
  EndLine();
  C.P += L.ByteLength;
  C.Remaining -= L.ByteLength;
}

void TBreaker::FormatCode(uint8_t code, int32_t value) {
  if (code == cpCharStyle || code == cpLanguage) return;
  if (code == cpFont && SymbolFont) {
    SavedFont = value;  // takes effect after the symbol
    return;
  }
  const uint8_t* p = C.P + ItemPos;
  ApplyLayoutFormatCodes(D, p, p + InlineCodeSize);
  if (code == cpHighlight && value != AutoColor && value != UndefinedProp) L.Flags |= lfHighlight;
}

// ---- the fit step

TVerdict TBreaker::Offer(char16_t kind, int32_t width, int32_t ascent, int32_t textAscent, int32_t descent,
                         int32_t kerning) {
  const int32_t charIndex = L.FirstChar + L.Count;
  // 1. Hyphenation points of the word being re-scanned.
  bool hyphenPoint = false;
  int32_t testWidth = width;
  if (Rescanning && kind != chOptionalHyphen && std::binary_search(Word.Points.begin(), Word.Points.end(), charIndex)) {
    hyphenPoint = true;
    testWidth += HyphenWidth();
  }
  // 2. What stands alone on its line.
  if (L.Count > 0 && (RuleOnLine || ScaledShapeOnLine)) return BreakBefore();
  // 3. Blanks give the line no height.
  if (IsBlank(kind)) ascent = textAscent = descent = 0;
  // 4. Raised and lowered text.
  const int32_t offset = LayoutFormat()[cpOffset];
  const auto exact = [&] { return PropOr(P.Format, ppLineRule, 1) == 0 && PropOr(P.Format, ppLineSpacing, 240) < 0; };
  if (offset != 0 && offset != UndefinedProp && !(L.Flags & lfDropCap) && !exact()) {
    const int32_t r = TwipsToDocUnits(offset * 20, &DocZoom(D));
    ascent = std::max(ascent + r, 0);
    descent = std::max(descent - r, 0);
  }
  // 5. The overflow test.
  const int32_t endX = LastX() + testWidth + kerning;
  if (DocZoom(D).FixedMeasuring || (Wrap ? WrapFit(endX, ascent, textAscent, descent) : !Overflows(endX))) {
    Place(kind, width, ascent, textAscent, descent, kerning, hyphenPoint);
    return vPlaced;
  }
  // 6. The verdict on an item that overflows.
  if (IsBreakingBlank(kind)) {
    if (kind == chTab && Full) return BreakBefore();
    Place(kind, width, ascent, textAscent, descent, kerning, false);
    Full = true;
    return vPlaced;
  }
  if ((!Wrap || RowIsPlain()) && (Full || ForcedBreakPending || (L.Count > 0 && LastBreak == 0))) return BreakBefore();
  if (LastBreak == 0) {
    if (Wrap) {
      // Nothing of the line stays in this place: its text moves on to the
      // next place.
      CutBackToOpportunity();
      Ended = true;
      return vEnded;
    }
    // A single item wider than the line stands alone.
    Place(kind, width, ascent, textAscent, descent, kerning, false);
    ForcedBreakPending = true;
    return vPlaced;
  }
  return BreakAtOpportunity();
}

void TBreaker::Place(char16_t kind, int32_t width, int32_t ascent, int32_t textAscent, int32_t descent, int32_t kerning,
                     bool hyphenPoint) {
  if (L.Count > 0) LastX() += kerning;
  if (width < 0 || kind == chOptionalHyphen) width = 0;
  const int32_t x = LastX() + width;
  PushX(x);
  L.Ascent = std::max(L.Ascent, ascent);
  L.TextAscent = std::max(L.TextAscent, textAscent);
  L.Descent = std::max(L.Descent, descent);
  const bool opportunity =
      hyphenPoint || IsBreakingBlank(kind) || (IsDashChar(kind) && kind != chNonBreakingHyphen) || IsCJK(kind);
  if (opportunity) {
    LastBreak = L.Count;
    SaveScan(AtBreak);
    L.ByteLength = ItemPos + (IsCodeAt(C.P + ItemPos) ? InlineCodeSize : 2);
    if (hyphenPoint)
      L.Flags |= lfHyphenated;
    else
      L.Flags &= ~lfHyphenated;
  }
}

bool TBreaker::TryHyphenation(int32_t overflow) {
  if (Rescanning || !Hyph.Automatic) return false;
  if (FlagOn(ParFormatGetProp(P.Format, ppNoHyphenation))) return false;
  if (Hyph.ConsecutiveLimit > 0 && P.Lines) {
    int32_t run = 0;
    for (int32_t i = L.Index - 1; i >= 0 && i < P.Lines->Count(); --i) {
      if (!(static_cast<const TLine*>(P.Lines->Items(i))->Flags & lfHyphenated)) break;
      ++run;
    }
    if (run >= Hyph.ConsecutiveLimit) return false;
  }
  // The hyphenation zone: a word is broken only when moving it whole would
  // leave more room than the zone at the line's end.
  if (Hyph.Zone > 0 && LastBreak > 0 &&
      L.AvailableWidth - DocUnitsToTwips(L.XBefore(LastBreak), &DocZoom(D)) <= Hyph.Zone)
    return false;
  THyphenatedWord word;
  if (!GetHyphenator().HyphenateWordAt(D, P, overflow, L.FirstChar + LastBreak, word) || word.Points.empty())
    return false;
  std::sort(word.Points.begin(), word.Points.end());
  Word = std::move(word);
  return true;
}

void TBreaker::CutBackToOpportunity() {
  L.Count = LastBreak;
  Pos = LastBreak == 0 ? 0 : L.ByteLength;
  RestoreScan(AtBreak);
  if (LastBreak == 0) {
    L.ByteLength = 0;
    L.Flags &= ~lfHyphenated;
  }
  if (Pending.Active && Pending.Index >= L.Count) Pending.Active = false;
  Full = false;
  ForcedBreakPending = false;
  PrevChar = 0;
}

TVerdict TBreaker::BreakBefore() {
  if (LastBreak == 0 && !RuleOnLine && TryHyphenation(L.FirstChar + L.Count)) {
    CutBackToOpportunity();
    Rescanning = true;
    return vRestart;
  }
  L.ByteLength = ItemPos;
  Ended = true;
  return vEnded;
}

TVerdict TBreaker::BreakAtOpportunity() {
  const bool hyphenated = TryHyphenation(L.FirstChar + L.Count);
  CutBackToOpportunity();
  if (hyphenated) {
    Rescanning = true;
    return vRestart;
  }
  const char16_t last = Text[L.FirstChar + L.Count - 1];
  if (last == chOptionalHyphen || (L.Flags & lfHyphenated)) LastX() += HyphenWidth();
  Ended = true;
  return vEnded;
}

// ---- items

// Places the plain characters from Pos on that fit on the line, each exactly
// as Character, Offer and Place would, while only their widths count: no
// wrapping around shapes, no re-scan for hyphenation, no kerning, capitals,
// raised or lowered text or symbol font, nothing that stands alone on its
// line.  Stops at a code and before a character that overflows, which the
// steps above then handle; returns the characters placed.
[[gnu::noinline]] int32_t TBreaker::PlainCharacters() {
  if (!PlainRunSteps || Wrap || Rescanning || DocZoom(D).FixedMeasuring || RuleOnLine || ScaledShapeOnLine ||
      SymbolFont)
    return 0;
  TSharedFont* font = Font();
  const TLayoutState& s = State();
  const TCharFormat& f = s.Format;
  if (s.Pairs || FlagOn(f[cpAllCaps]) || FlagOn(f[cpSmallCaps])) return 0;
  if (f[cpOffset] != 0 && f[cpOffset] != UndefinedProp) return 0;
  const int32_t spacing =
      f[cpSpacing] != 0 && f[cpSpacing] != UndefinedProp ? TwipsToDocUnits(f[cpSpacing], &DocZoom(D)) : 0;
  const bool quick = RefreshFit();
  const int32_t last = FitWithin().Last;
  const int32_t ascent = font->Ascent, descent = font->Descent;
  // The line's state is kept in locals over the run and written back at its
  // end; the format stays the same, so a break opportunity saves it once.
  const uint8_t* data = C.P;
  const int32_t end = C.Remaining;
  int32_t pos = Pos;
  const int32_t first = L.Count;
  int32_t count = first;
  int32_t* xs = L.XArray.Wide();
  int32_t room = xs[0] / 4 - 3;  // the most characters the x array holds
  int32_t x = xs[1 + count];
  // An end of [0, last] fits at once; any other end is tested as Overflows
  // does.
  const bool someFit = quick && last >= 0;
  const uint32_t fitLast = someFit ? static_cast<uint32_t>(last) : 0;
  // The heights characters add are taken into the line's at each break
  // opportunity and at the end (the same maxima, taken fewer times): ink
  // adds the font's, a blank nothing above zero.
  int32_t lineAscent = L.Ascent, lineTextAscent = L.TextAscent, lineDescent = L.Descent;
  bool ink = false, blank = false;
  const auto takeHeights = [&] {
    if (ink) {
      lineAscent = std::max(lineAscent, ascent);
      lineTextAscent = std::max(lineTextAscent, ascent);
      lineDescent = std::max(lineDescent, descent);
    }
    if (blank) {
      lineAscent = std::max(lineAscent, 0);
      lineTextAscent = std::max(lineTextAscent, 0);
      lineDescent = std::max(lineDescent, 0);
    }
    ink = blank = false;
  };
  bool formatSaved = false;
  char16_t previous = 0;
  const int32_t* widths = font->Widths;
  while (pos < end && !IsCodeAt(data + pos)) {
    const char16_t c = CharAt(data + pos);
    const int32_t known = c < 256 ? widths[c] : int32_t(0x80000000);
    const int32_t width = (known != int32_t(0x80000000) ? known : font->GetCharWidth(c)) + spacing;
    const int32_t endX = x + width;
    if (!(someFit && static_cast<uint32_t>(endX) <= fitLast) &&
        (quick && endX >= 0 && endX <= FitLimit ? endX > last : Overflows(endX)))
      break;
    if (count > room) {
      L.Count = count;
      Reserve((count + 3) * 4);
      xs = L.XArray.Wide();
      room = xs[0] / 4 - 3;
    }
    x += width < 0 || c == chOptionalHyphen ? 0 : width;
    xs[2 + count] = x;
    ++count;
    bool opportunity;
    if (c > 0x20 && c < 0x7F) {
      // Printable ASCII: never a blank; the hyphen-minus is the one break.
      ink = true;
      opportunity = c == u'-';
    } else if (c == u' ') {
      blank = true;
      opportunity = true;
    } else {
      (IsBlank(c) ? blank : ink) = true;
      opportunity = IsBreakingBlank(c) || (IsDashChar(c) && c != chNonBreakingHyphen) || IsCJK(c);
    }
    if (opportunity) {
      takeHeights();
      LastBreak = count;
      if (!formatSaved) {
        AtBreak.Format = LayoutFormat();
        AtBreak.FootnoteRef = L.FootnoteRef();
        AtBreak.EndnoteRef = L.EndnoteRef();
        formatSaved = true;
      }
      AtBreak.Ascent = lineAscent;
      AtBreak.TextAscent = lineTextAscent;
      AtBreak.Descent = lineDescent;
      L.ByteLength = pos + 2;
      L.Flags &= ~lfHyphenated;
    }
    previous = c;
    pos += 2;
  }
  takeHeights();
  const int32_t placed = count - first;
  L.Count = count;
  L.Ascent = lineAscent;
  L.TextAscent = lineTextAscent;
  L.Descent = lineDescent;
  if (placed > 0) {
    PrevChar = previous;
    ItemPos = pos - 2;
    Pos = pos;
  }
  return placed;
}

TVerdict TBreaker::Character(char16_t c) {
  TSharedFont* font = Font();
  const TCharFormat& f = LayoutFormat();
  const bool caps = FlagOn(f[cpAllCaps]) || FlagOn(f[cpSmallCaps]);
  const char16_t m = caps ? UpperCaseChar16(c) : c;
  TLayoutState& s = State();
  int32_t kerning = 0;
  if (L.Count > 0 && PrevChar && s.Pairs) kerning = GetKerningAmount(s.Pairs, PrevChar, m);
  int32_t spacing = 0;
  if (f[cpSpacing] != 0 && f[cpSpacing] != UndefinedProp) spacing = TwipsToDocUnits(f[cpSpacing], &DocZoom(D));
  TSharedFont* measure = s.SmallFont && m != c && IsLowerCase(c) ? s.SmallFont : font;
  const int32_t width = measure->GetCharWidth(m) + spacing;
  const TVerdict v = Offer(c, width, font->Ascent, font->Ascent, font->Descent, kerning);
  if (v == vPlaced) PrevChar = m;
  if (SymbolFont) {
    TCharFormat back = LayoutFormat();
    back[cpFont] = SavedFont;
    SetLayoutFormatInUnits(D, back);
    SymbolFont = false;
  }
  return v;
}

TVerdict TBreaker::Special(char16_t kind, int32_t valueOffset) {
  switch (kind) {
    case chParMark:
    case chCellEnd:
    case chRowEnd: {
      ResolvePendingTab();
      TSharedFont* font = Font();
      PushX(LastX() + font->GetCharWidth(kind == chParMark ? char16_t(0xB6) : char16_t(0xA4)));
      // The paragraph ends here: what follows (field ends, format codes)
      // belongs to this line.
      L.ByteLength = C.Remaining;
      Ended = true;
      return vEnded;
    }
    case chSectionBreak:
    case chColumnBreak:
    case chLineBreak:
    case chPageBreak: return Break(kind);
    case chTab: return Tab(valueOffset);
    case chNonBreakingSpace:
    case chNonBreakingHyphen:
    case chOptionalHyphen:
    case chNoteReference: {
      TSharedFont* font = Font();
      int32_t width = 0;
      if (kind == chNonBreakingSpace) {
        width = font->GetCharWidth(u' ');
      } else if (kind == chNoteReference) {
        const std::u16string number = GetLineObjectServices().GetNoteReferenceText(P, L.FirstChar + L.Count);
        if (number.empty()) width = font->GetCharWidth(u'?');
        for (char16_t ch : number) width += font->GetCharWidth(ch);
      } else {
        width = HyphenWidth();
      }
      const int32_t spacing = LayoutFormat()[cpSpacing];
      if (spacing != 0 && spacing != UndefinedProp) width += TwipsToDocUnits(spacing, &DocZoom(D));
      PrevChar = 0;
      return Offer(kind, width, font->Ascent, font->Ascent, font->Descent);
    }
    default:
      // A kind the breaker does not know takes no room.
      PrevChar = 0;
      return Offer(kind, 0, 0, 0, 0);
  }
}

TVerdict TBreaker::Tab(int32_t valueOffset) {
  ResolvePendingTab();
  PrevChar = 0;
  const int32_t x = LastX();
  const TTabTable& table = GetTabManager().Working();
  const int32_t at = DocUnitsToTwips(x + 1, &DocZoom(D));
  TTabStop stop = NextTabStop(table, at);
  int32_t pos = TabStopPos(stop);
  uint8_t align = TabStopAlign(stop), leader = TabStopLeader(stop);
  const int32_t first = PropOr(P.Format, ppFirstIndent, 0);
  const int32_t left = PropOr(P.Format, ppLeftIndent, 0);
  if (L.Index == 0 && first < 0 && at < left) {
    const int32_t index = ParFormatGetProp(P.Format, ppTabTable);
    const bool explicitStop =
        pos <= left && index != UndefinedProp && index > 0 && IndexOfTabPos(GetTabManager().Get(index), pos) >= 0;
    if (!explicitStop) {
      pos = left;
      align = taLeft;
      leader = tlNone;
    }
  }
  if (P.Flags & pfListLabel) align = taLeft;
  const int32_t width = std::max(TwipsToDocUnits(pos, &DocZoom(D)) - x, 0);
  // The alignment and leader found are written into the tab's code for the
  // painter.
  C.P[valueOffset + 1] = static_cast<uint8_t>((align & 0xF) | (leader << 4));
  if (align == taLeft) return Offer(chTab, width, 0, 0, 0);
  const TVerdict v = Offer(chTab, 0, 0, 0, 0);
  if (v == vPlaced) {
    Pending.Active = true;
    Pending.Index = L.Count - 1;
    Pending.X = x;
    Pending.Distance = width;
    Pending.Align = align;
  }
  return v;
}

void TBreaker::ResolvePendingTab() {
  if (!Pending.Active) return;
  Pending.Active = false;
  const int32_t tabEnd = L.XArray[2 + Pending.Index];
  const int32_t w = LastX() - tabEnd;
  const int32_t c = Pending.Distance;
  int32_t shift = 0;
  switch (Pending.Align) {
    case taCenter:
      if (w < 2 * c) shift = (2 * c - w) / 2;
      break;
    case taDecimal: {
      const char16_t sep = LayoutDecimalSeparator();
      int32_t found = -1;
      for (int32_t k = Pending.Index + 1; k < L.Count && found < 0; ++k)
        if (Text[L.FirstChar + k] == sep) found = k;
      if (found >= 0) {
        shift = c + Pending.X - L.XArray[1 + found];
        break;
      }
      [[fallthrough]];
    }
    default:
      if (w < c) shift = c - w;
      break;
  }
  if (shift <= 0) return;
  int32_t* xs = L.XArray.Wide();
  for (int32_t k = Pending.Index; k < L.Count; ++k) xs[2 + k] += shift;
}

TVerdict TBreaker::Shape(uint32_t shape) {
  PrevChar = 0;
  TInlineShapeMetrics m;
  bool known = GetLineObjectServices().GetInlineShapeMetrics(shape, m);
  // A picture bullet is drawn at the bullet's own size and its label's
  // scale, whatever size the shape standing for it has; the painter draws it
  // at the same size.
  if (P.Flags & pfListLabel)
    if (const auto* label = dynamic_cast<const TAutoListPar*>(&P)) {
      int32_t width = 0, height = 0;
      if (GetLabelPictureSize(*label, width, height)) {
        m.Width = width;
        m.Height = height;
        m.ScaleX = m.ScaleY = 100;
        known = true;
      } else {
        m.ScaleX = m.ScaleY = label->PictureScale;
      }
      m.FitToArea = m.HorizontalRule = false;
    }
  TSharedFont* font = Font();
  if (!known) return Offer(chShape, 0, 0, font->Ascent, 0);
  const int32_t available = TwipsToDocUnits(L.AvailableWidth, &DocZoom(D));
  int32_t width = 0, ascent = 0;
  if (m.HorizontalRule && !DocZoom(D).FixedMeasuring) {
    const int32_t room = std::max(available - L.XArray[1], 0);
    width = m.RulePercent >= 10 && m.RulePercent <= 1000 ? static_cast<int32_t>(int64_t(room) * m.RulePercent / 1000)
                                                         : TwipsToDocUnits(m.RuleWidth, &DocZoom(D));
    if (width < available / 100 || width > available) width = available;
    int32_t height = m.RuleHeight < 2 || m.RuleHeight > 31680 ? 30 : m.RuleHeight;
    height += 100;
    ascent = std::min(TwipsToDocUnits(height, &DocZoom(D)), 32767);
    if (L.Count > 0) return BreakBefore();
    const TVerdict v = Offer(chShape, width, ascent, ascent, 0);
    if (v == vPlaced) {
      L.Ascent = L.TextAscent = ascent;
      L.Descent = 0;
      L.Flags |= lfHorizontalRule;
      RuleOnLine = true;
    }
    return v;
  }
  int32_t scaleX = m.ScaleX, scaleY = m.ScaleY;
  if (m.FitToArea && m.Width > 0 && m.Height > 0) {
    int32_t availableHeight = 0;
    if (const TSection* section = DocSections(D).GetSectionOfPar(P.GetIndex())) {
      const TPageParams& g = section->PageParams;
      availableHeight = g.PageHeight - g.TopMargin - g.BottomMargin;
      if (DocCore(D).GetStoryOfPar(P.GetIndex()) == stHeadersFooters)
        availableHeight = std::min(availableHeight, (g.PageHeight - g.HeaderDistance - g.FooterDistance) / 3);
    }
    const int64_t sx = int64_t(L.AvailableWidth) * 100 / m.Width;
    const int64_t sy = int64_t(std::max(availableHeight, 0)) * 100 / m.Height;
    scaleX = scaleY = static_cast<int32_t>(std::max<int64_t>(std::min(sx, sy), 0));
  }
  width = static_cast<int32_t>(int64_t(TwipsToDocUnits(m.Width, &DocZoom(D))) * scaleX / 100);
  ascent =
      static_cast<int32_t>(std::min<int64_t>(int64_t(TwipsToDocUnits(m.Height, &DocZoom(D))) * scaleY / 100, 32767));
  if (m.FitToArea) {
    if (L.Count > 0) return BreakBefore();
    ScaledShapeOnLine = true;
    L.Flags |= lfScaledShape;
  }
  return Offer(chShape, width, ascent, font->Ascent, 0);
}

TVerdict TBreaker::Break(char16_t kind) {
  ResolvePendingTab();
  PrevChar = 0;
  if (L.Count > 0 && Text[L.FirstChar + L.Count - 1] == chOptionalHyphen) LastX() += HyphenWidth();
  const bool printLayout = DocView(D).ViewMode == vmPrintLayout;
  const int32_t index = P.GetIndex();
  const bool lastOfStory = index < 0 || index >= DocCore(D).GetStoryEnd(DocCore(D).GetStoryOfPar(index));
  const bool keepWithMark =
      printLayout && kind == chPageBreak && Text[L.FirstChar + L.Count + 1] == chParMark && !lastOfStory;
  if (!keepWithMark && !printLayout && L.Count > 0 && kind != chLineBreak) {
    // In the draft views a break stands on a line of its own.
    L.ByteLength = ItemPos;
    Ended = true;
    return vEnded;
  }
  int32_t width;
  if (kind == chLineBreak) {
    width = ToDocUnits2(11, &DocZoom(D));
  } else {
    const int32_t align = PropOr(P.Format, ppAlignment, 0);
    width = 0;
    if (!keepWithMark && (align == 0 || align == 3)) width = TwipsToDocUnits(L.AvailableWidth, &DocZoom(D)) - LastX();
    width = std::max(width, ToDocUnits2(150, &DocZoom(D)));
  }
  PushX(LastX() + width);
  if (keepWithMark) {
    L.Flags |= lfEndsWithPageBreak;
    return vPlaced;
  }
  // Field ends that follow directly are taken onto the line.
  int32_t end = ItemPos + InlineCodeSize;
  while (end + InlineCodeSize <= C.Remaining && IsCodeAt(C.P + end) && CodeAt(C.P + end) == icFieldEnd)
    end += InlineCodeSize;
  L.ByteLength = end;
  Ended = true;
  if (Wrap && WrapFit(TwipsToDocUnits(Wrap->Right, &DocZoom(D)), L.Ascent, L.TextAscent, L.Descent))
    Wrap->NextX = Wrap->Right;
  return vEnded;
}

void TBreaker::EndLine() {
  ResolvePendingTab();
  if (L.Ascent == 0 && L.Descent == 0) {
    TSharedFont* font = Font();
    L.Ascent = L.TextAscent = font->Ascent;
    L.Descent = font->Descent;
    // Blanks and codes alone still need a place of their height.
    if (Wrap && L.ByteLength > 0 && !WrapFit(L.XArray[1], L.Ascent, L.TextAscent, L.Descent)) {
      L.ByteLength = 0;
      L.Count = 0;
    }
  }
}

bool TBreaker::RowIsPlain() const {
  if (Wrap->RowMoved || Wrap->LinePlaces.size() != 1) return false;
  const TRect band = Rect(Wrap->Left, Wrap->Y, Wrap->Right, Wrap->Y + std::max(Wrap->BandHeight, 1));
  for (const TRect& e : Wrap->Exclusions)
    if (RectsMeet(band, e)) return false;
  return true;
}

bool TBreaker::WrapFit(int32_t endX, int32_t ascent, int32_t textAscent, int32_t descent) {
  TWrapContext& w = *Wrap;
  if (w.LinePlaces.empty()) return !Overflows(endX);
  const int32_t end = DocUnitsToTwips(endX, &DocZoom(D));
  w.PlaceWidth = end - w.LinePlaces.back().Left;
  if (end > w.Right && w.BandHeight > 0) {
    w.NextX = w.Right;
    return false;
  }
  // The row's height with this item, as the line height has it.
  const int32_t a = std::max(L.Ascent, ascent), t = std::max(L.TextAscent, textAscent);
  const int32_t d = std::max(L.Descent, descent);
  int64_t h = FromDocUnits(PixelsToTwips(a + d), &DocZoom(D));
  const int32_t spacing = PropOr(P.Format, ppLineSpacing, 240), rule = PropOr(P.Format, ppLineRule, 1);
  if (rule != 0) {
    if (spacing != 240) h += int64_t(FromDocUnits(PixelsToTwips(t + d), &DocZoom(D))) * (spacing - 240) / 240;
    h = std::max<int64_t>(h, 1);
  } else if (spacing < 0) {
    h = -int64_t(spacing);
  } else if (spacing > h) {
    h = spacing;
  }
  h += L.GetTopSpace();
  if (L.FirstChar + L.Count >= P.CharCount - 2) h += P.GetBottomBorderSpace();
  w.BandHeight = std::max<int32_t>(w.BandHeight, static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX / 2)));
  // The places with the item's end and the band's height.
  const std::vector<TRect> saved = w.LinePlaces;
  w.LinePlaces.back().Right = std::max(end, w.LinePlaces.back().Left + 1);
  for (TRect& place : w.LinePlaces) place.Bottom = place.Top + w.BandHeight;
  for (size_t i = 0; i + 1 < w.LinePlaces.size(); ++i)
    for (const TRect& e : w.Exclusions)
      if (RectsMeet(w.LinePlaces[i], e)) {
        w.LinePlaces = saved;
        w.NextX = INT32_MAX;
        return false;
      }
  for (const TRect& e : w.Exclusions) {
    if (!RectsMeet(w.LinePlaces.back(), e)) continue;
    w.LinePlaces = saved;
    w.NextX = e.Right;
    w.RowMoved = true;
    for (bool moved = true; moved;) {
      moved = false;
      const TRect column = Rect(w.NextX, w.Y, w.NextX + 1, w.Y + w.BandHeight);
      for (const TRect& other : w.Exclusions)
        if (RectsMeet(column, other)) {
          w.NextX = other.Right;
          moved = true;
        }
    }
    return false;
  }
  return true;
}

}  // namespace

void TLine::Layout(TLineCursor& cursor, const char16_t* text, TWrapContext* wrap) {
  assert(Par && Par->Doc);
  {
    TBreaker breaker(*this, cursor, text, wrap);
    breaker.Run();
  }
  FitXArray(*this);
}

// ---------------------------------------------------------------------------
// Alignment and height

namespace {

// The alignment of a horizontal rule on its line (0 left, 1 centre, 2
// right).
int32_t RuleAlignment(const TLine& line) {
  const TMemory& text = *line.Par->Text;
  const uint8_t* p = text.Data() + line.ByteOffset;
  const uint8_t* end = p + std::min(line.ByteLength, text.Length() - line.ByteOffset);
  for (; p < end; p += ItemSizeAt(p)) {
    if (!IsCodeAt(p) || CodeAt(p) != icShape) continue;
    TInlineShapeMetrics m;
    if (GetLineObjectServices().GetInlineShapeMetrics(static_cast<uint32_t>(CodeValueAt(p)), m) && m.HorizontalRule)
      return m.RuleAlignment >= 0 && m.RuleAlignment <= 2 ? m.RuleAlignment : 0;
  }
  return 0;
}

bool NoStretchAfter(char16_t c) { return c == u'!' || c == u',' || c == u'.' || c == u':' || c == u';' || c == u'?'; }

}  // namespace

void TLine::ComputeMetrics(const char16_t* text) {
  TPar& par = *Par;
  TDoc& doc = *par.Doc;
  if (Flags & lfDropCap) return;  // the paragraph layout gave it the drop cap's height
  const bool lastLine = !par.Lines || Index >= par.Lines->Count() - 1;
  const char16_t* t = text + FirstChar;

  if (Count > 0 && XArray) {
    const int32_t align = (Flags & lfHorizontalRule) ? RuleAlignment(*this) : PropOr(par.Format, ppAlignment, 0);
    int32_t n = Count;
    while (n > 0 && IsBreakKind(t[n - 1])) --n;
    while (n > 0 && IsSpaceChar(t[n - 1])) --n;
    const int32_t room = std::max(ToDocUnits2(TwipsToPixels(AvailableWidth), &DocZoom(doc)) - XArray[1 + n], 0);
    if ((align == 1 || align == 2) && room > 0) {
      const int32_t shift = align == 1 ? room / 2 : room;
      ShiftX(0, Count, shift);
    } else if (align == 3 && room > 0 && !lastLine &&
               (t[Count - 1] != chLineBreak || (GeneralOptions.FlagsDOn & jfJustifyLineBreaks))) {
      const bool stretchNoBreak = GeneralOptions.FlagsDOn & jfStretchNoBreakSpaces;
      int32_t start = 0;
      while (start < n && IsSpaceChar(t[start])) ++start;
      auto isGap = [&](int32_t k) {
        if (t[k] > 0x20 && t[k] < 0x7F) return false;  // printable ASCII: no space
        if (IsBreakingSpace(t[k])) return true;
        return stretchNoBreak && IsNoBreakSpace(t[k]) && !NoStretchAfter(t[k + 1]);
      };
      // The gaps behind the last tab (a tab is no gap), in one walk; the
      // characters before the first of them keep their place.
      int32_t gaps = 0, firstGap = -1;
      for (int32_t k = start; k < n; ++k) {
        if (t[k] == chTab) {
          gaps = 0;
          firstGap = -1;
        } else if (k < n - 1 && isGap(k)) {
          if (gaps++ == 0) firstGap = k;
        }
      }
      if (gaps > 0) {
        // The shift changes only at a gap.
        int32_t m = 0, shift = 0;
        XArray.ShiftEach(1 + firstGap, Count + 1, [&](int32_t position) {
          const int32_t k = position - 1;
          if (k < n - 1 && isGap(k)) shift = static_cast<int32_t>(std::nearbyint(double(++m) * room / gaps));
          return shift;
        });
        // Packed again as tightly as the stretch allows.
        if (!XArray.PackedInSteps()) FitXArray(*this);
      }
    }
  }

  // The list label's first line sets the least ascent of the first line.
  if (Index == 0 && !DocZoom(doc).FixedMeasuring && par.HasListLabel() && par.ListLabel->GetLineCount() > 0) {
    const TLine& label = *static_cast<const TLine*>(par.ListLabel->Lines->Items(0));
    Ascent = std::max(Ascent, label.Ascent);
    TextAscent = std::max(TextAscent, label.TextAscent);
  }
  int64_t h = FromDocUnits(PixelsToTwips(Ascent + Descent), &DocZoom(doc));
  const int32_t spacing = PropOr(par.Format, ppLineSpacing, 240);
  const int32_t rule = PropOr(par.Format, ppLineRule, 1);
  if (rule != 0) {
    if (spacing != 240)
      h += int64_t(FromDocUnits(PixelsToTwips(TextAscent + Descent), &DocZoom(doc))) * (spacing - 240) / 240;
    h = std::max<int64_t>(h, 1);
  } else if (spacing < 0) {
    h = -int64_t(spacing);
  } else if (spacing > h) {
    h = spacing;
  }
  if (lastLine || (Flags & lfLastRow)) h += par.GetBottomBorderSpace() + par.SpaceAfter;
  h += GetTopSpace();
  Height = static_cast<int32_t>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX));
}

int32_t TLine::GetTopSpace() const {
  TPar& par = *Par;
  // A label line takes its owner's top space only while it is painted.
  if (par.Flags & pfListLabel) return 0;
  bool applies = Index == 0 || (Flags & (lfFirstRow | lfSharedYSecond));
  if (!applies && Index == 1 && par.Lines && par.Lines->Count() > 0) {
    const TLine& first = *static_cast<const TLine*>(par.Lines->Items(0));
    const char16_t c = par.GetChar(first.FirstChar);
    applies = (first.Flags & lfDropCap) || (first.Count == 1 && (c == chColumnBreak || c == chPageBreak));
  }
  if (!applies) return 0;
  const char16_t c = par.GetChar(FirstChar);
  if (Count > 0 && (c == chSectionBreak || c == chColumnBreak || c == chPageBreak)) return 0;
  int32_t space = par.SpaceBefore;
  const int32_t index = ParFormatGetProp(par.Format, ppBorderSet);
  if (index != UndefinedProp && index > 0) {
    if (const TBorderSet* set = GetBorderSet(index)) {
      const TBorderSide& side = set->Sides[par.SharesBorderGroupWith(-1) ? bsBetween : bsTop];
      if (side.Style != BorderNone) space += side.Spacing + side.Width;
    }
  }
  return space;
}
