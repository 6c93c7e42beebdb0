/*
 * Paints one laid-out text line on a canvas in a background, a text and an overlay pass, picked by
 * mode bits that may be combined. TLine::Paint fills a TLinePaint with the origin, box, flags and
 * running character format, and the drawing steps share it. ScanRuns walks the line's bytes, keeps
 * the format up to date and hands stretches of equal format to FlushRun, which draws text or
 * collects underlines for later. Background colours are stored on the line for the later passes
 * and freed by the overlay pass, so background comes first and overlay last. Selection and search
 * highlights are only handed to the view as rectangles.
 */
#include "document/layout/paint/LinePainter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "document/layout/paint/ScreenWidths.h"
#include "document/layout/paint/SearchMarks.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/paint/Underlines.h"
#include "document/layout/render/Direct2D.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/lists/ListLabels.h"
#include "document/model/doc/TypingAnimation.h"
#include "document/model/managers/ColorManager.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/LineObjectServices.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/controls/ScreenUnits.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"

namespace {

// List items selected by their labels: the labels are highlighted instead
// of the text, until the selection changes otherwise.
bool ListItemsSelected(const TDoc& doc) {
  // Both conditions are needed: the label flag counts for nothing once the mfSelectionKept mode is
  // off, and the normal text selection is then collected again.
  return DocView(doc).ListLabelsSelected && DocCore(doc).Mode(mfSelectionKept);
}

}  // namespace

namespace {

// May be null. TLine::Paint then builds the box itself from the line's available width, as it also
// does when the query returns false.
TLineBoxQuery g_boxQuery = nullptr;
TPaintSpellingService g_nullSpelling;
// Never null, because SetPaintSpellingService turns a null argument into the default service.
// GetPaintSpellingService relies on this when it dereferences the pointer without a test.
TPaintSpellingService* g_spelling = &g_nullSpelling;
KST_SEAM("PaintSpellingService", [] { return g_spelling == &g_nullSpelling; });

constexpr TColor Silver = 0xC0C0C0;
constexpr TColor Grey = 0x808080;

// An undefined property counts as off, just like zero; every other value counts as on.
bool FlagOn(int32_t v) { return v != 0 && v != UndefinedProp; }
int32_t PropOr(const TParFormat& f, int n, int32_t fallback) {
  const int32_t v = ParFormatGetProp(f, n);
  return v == UndefinedProp ? fallback : v;
}
int32_t CharPropOr(const TCharFormat& f, int n, int32_t fallback) { return f[n] == UndefinedProp ? fallback : f[n]; }
// A colour is real only when its top byte is zero: 0x00FF0000 is a colour, while 0x01000000 counts
// as automatic, and so does an undefined property. Callers test this before they mask a value to
// 24 bits.
bool IsAuto(int32_t color) { return color == AutoColor || color == UndefinedProp || (color & 0xFF000000) != 0; }

// The fallback is used only while there is no colour manager. The mask drops the top byte, so the
// result can be used as a plain colour.
TColor PaletteColor(int32_t slot, TColor fallback) {
  if (TColorManager* m = ColorManager()) return m->ActivePalette().Color(slot) & 0xFFFFFF;
  return fallback;
}
TColor Contrast(TColor color, TColor background) {
  if (TColorManager* m = ColorManager()) return m->AdjustForContrastOn(color, background) & 0xFFFFFF;
  return color;
}
// Moves each channel halfway to white with integer division: 0 becomes 127, 192 becomes 223 and
// 255 stays as it is.
TColor Lighten(TColor c) {
  return RGBColor(uint8_t(GetRValue(c) + (255 - GetRValue(c)) / 2), uint8_t(GetGValue(c) + (255 - GetGValue(c)) / 2),
                  uint8_t(GetBValue(c) + (255 - GetBValue(c)) / 2));
}

// The mark glyph a special character shows as when marks are shown.
char16_t MarkGlyph(char16_t c) {
  switch (c) {
    case chParMark: return 0xB6;
    case chCellEnd:
    case chRowEnd: return 0xA4;
    case chNonBreakingSpace:
    case 0xA0: return 0xB0;
    case chNonBreakingHyphen:
    case chOptionalHyphen: return u'-';
    // With the dots switched off the space is returned as its own glyph, not as 0, so
    // MakeShownText replaces it by itself and leaves it unchanged.
    case u' ': return (GeneralOptions.FlagsDOn & fdSpaceDots) ? char16_t(0xB7) : u' ';
    // Zero means that the character has no mark glyph. MakeShownText then falls through to its own
    // replacements.
    default: return 0;
  }
}

// One underlined stretch waiting for the overlay step. FlushRun adds a record or lengthens the
// last one, and PaintUnderlines draws them after the whole line was scanned, so neighbouring runs
// that look alike share one stroke.
struct TUnderlineRecord {
  TUnderlineSpec Spec;
  TColor Color = 0;
  int32_t Effect = 0;  // 1 shadow, 2 emboss or engrave
  int32_t Script = 0;
  int32_t Raise = 0;
  int32_t Descent = 0;
};

// The selection is that one character (a picture selected as text shows
// its frame and handles).
bool IsOnlySelectedChar(const TDoc& doc, const TTextPos& at) {
  if (!DocSelection(doc).Selection || DocSelection(doc).Selection->Count() != 1) return false;
  const TTextRange& r = *DocSelection(doc).Selection->GetItem(0);
  // The range must cover exactly one character: for a picture at offset 7 it has to run from 7 to
  // 8 in the same paragraph.
  return r.Start.Pos == at && r.End.Pos == MakePos(at.Par, at.Offset + 1);
}

// Everything one TLine::Paint call shares with its drawing steps.
struct TLinePaint {
  // Dereferences the line's paragraph and its document at once, so both must be set. TLine::Paint
  // tests them before it builds this object.
  TLinePaint(TLine& l, TCanvas& c) : Line(l), Par(*l.Par), Doc(*l.Par->Doc), Dc(c) {}
  TLine& Line;
  TPar& Par;
  TDoc& Doc;
  TCanvas& Dc;
  int32_t X = 0;  // x origin: the given x plus the box's pixel left
  int32_t Y = 0;
  int32_t H = 0;
  // The pass bits of this call. ScanRuns narrows them for a moment when it draws the underline
  // across a tab, and puts them back.
  uint8_t Mode = pmAll;
  bool DirectWrite = false;
  bool Dimmed = false;
  bool Marks = false;
  bool Preview = false;
  bool LabelLine = false;
  TLineBoxGeometry Box;
  // Set only when the canvas is the service bitmap's own and the document is not in preview mode.
  // Fill then writes to the bitmap directly, and the spelling marks, which read and set single
  // pixels, are drawn only when it is set.
  TServiceBitmap* Bitmap = nullptr;
  // Starts as the format at the line's start and is changed by each format code ScanRuns meets.
  // Steps that run after the scan, such as the spelling marks and the automatic hyphen, therefore
  // see the format at the line's end.
  TCharFormat Format{};
  TColor TextColor = 0;
  int32_t Highlight = AutoColor;
  // Holds exactly one entry for each character of the line, so an index into it can also be given
  // to CharX. Replacements must keep the length.
  std::u16string Shown;
  std::vector<TUnderlineRecord> Underlines;
  struct TSpan {
    int32_t From, To;
    TColor Color;
  };
  std::vector<TSpan> Spans;

  bool Pass(uint8_t bit) const { return (Mode & bit) != 0; }
  // Takes a character index within the line, not within the paragraph. The index may equal
  // Line.Count, which gives the right edge of the last character.
  int32_t CharX(int32_t n) { return X + DocView(Doc).ApplyZoom(Line.GetCharX(n)); }
  TColor PageColor() const { return PaletteColor(csPageBackground, clWhite); }

  // Empty rectangles are dropped, and inside a table cell the rectangle is first cut to the cell's
  // clip, so callers may pass extents that reach past the cell or have no width.
  void Fill(const TRect& r, TColor color) {
    if (r.Left >= r.Right || r.Top >= r.Bottom) return;
    TRect c = r;
    if (Box.InCell) {
      c.Left = std::max(c.Left, Box.CellClip.Left);
      c.Top = std::max(c.Top, Box.CellClip.Top);
      c.Right = std::min(c.Right, Box.CellClip.Right);
      c.Bottom = std::min(c.Bottom, Box.CellClip.Bottom);
      if (c.Left >= c.Right || c.Top >= c.Bottom) return;
    }
    if (Bitmap) {
      Bitmap->FillRect(c, color);
    } else {
      // The brush is put back because text drawing sets the same canvas brush to clear, and a fill
      // in between must not leave it solid.
      const TBrushSpec saved = Dc.Brush;
      Dc.Brush.Color = color;
      Dc.Brush.Style = TBrushStyle::bsSolid;
      Dc.FillRect(c);
      Dc.Brush = saved;
    }
  }
};

// The background under x (from the spans), else the page colour.
TColor BackgroundAt(const TLinePaint& p, int32_t x) {
  // The right end is exclusive, so where one span ends and the next begins the pixel belongs to
  // the second.
  for (const TLinePaint::TSpan& s : p.Spans)
    if (x >= s.From && x < s.To) return s.Color;
  return p.PageColor();
}

// The cases are tried in order. A dimmed paragraph ignores its own colours; automatic text on a
// highlight is black adjusted to that highlight; otherwise the run's colour or the palette's text
// colour is taken. Only under a palette other than the standard one is that last result adjusted
// to the background found at x, which is why the spans must be known before text is drawn.
TColor ResolveTextColor(const TLinePaint& p, int32_t color, int32_t highlight, int32_t x) {
  if (p.Dimmed) return Contrast(Silver, p.PageColor());
  const bool automatic = IsAuto(color);
  if (automatic && !IsAuto(highlight)) return Contrast(clBlack, TColor(highlight) & 0xFFFFFF);
  TColor c = automatic ? PaletteColor(csAutoText, clBlack) : TColor(color) & 0xFFFFFF;
  if (ColorManager() && !ColorManager()->StandardPaletteActive()) c = Contrast(c, BackgroundAt(p, x));
  return c;
}

// ---------------------------------------------------------------------------
// Fonts and vertical placement

struct TRunFont {
  // Stays null when there is no font manager, so users of SelectRunFont test it before they draw
  // or measure.
  TSharedFont* Font = nullptr;
  TSharedFont* Small = nullptr;  // small capitals: the small letters
};

// Super- and subscript use 65 percent of the size, and the small letters of small capitals 65
// percent, or 52 when also scripted. For size 24 that is 15, 15 and 12. All capitals win over
// small capitals, in which case Small stays null, and a size never drops below 1.
TRunFont SelectRunFont(TLinePaint& p, const TCharFormat& f) {
  TRunFont r;
  TFontManager* manager = FontManager();
  if (!manager) return r;
  int32_t size = CharPropOr(f, cpSize, 24);
  const int32_t script = CharPropOr(f, cpScript, 0);
  const bool scripted = script == 1 || script == 2;
  const bool smallCaps = FlagOn(f[cpSmallCaps]) && !FlagOn(f[cpAllCaps]);
  const int32_t full = scripted ? size * 65 / 100 : size;
  r.Font = manager->SelectSharedFont(f, DocView(p.Doc).FontSizeToLogicalHeight(std::max(full, 1)));
  if (smallCaps) {
    const int32_t small = size * (scripted ? 52 : 65) / 100;
    r.Small = manager->SelectSharedFont(f, DocView(p.Doc).FontSizeToLogicalHeight(std::max(small, 1)));
    r.Font = manager->SelectSharedFont(f, DocView(p.Doc).FontSizeToLogicalHeight(std::max(full, 1)));
  }
  return r;
}

// Pixels of a raise in half-points.
int32_t RaisePixels(const TLinePaint& p, const TCharFormat& f) {
  return DocView(p.Doc).TwipsToPixelsY(CharPropOr(f, cpOffset, 0) * 10);
}

// Returns the y of the baseline in canvas pixels. Marks that belong to the line pass ignoreRaise,
// so a raised or lowered run does not move them; text passes false. Layout ascents are in
// sixteenths and are divided by 16 before the zoom is applied.
int32_t Baseline(TLinePaint& p, const TCharFormat& f, bool ignoreRaise) {
  const TLine& l = p.Line;
  const int32_t top = l.GetTopSpace();
  const int32_t raise = ignoreRaise ? 0 : RaisePixels(p, f);
  const int32_t spacing = PropOr(p.Par.Format, ppLineSpacing, 240);
  const int32_t rule = PropOr(p.Par.Format, ppLineRule, 1);
  if (l.Flags & lfDropCap)
    return p.Y + DocView(p.Doc).TwipsToPixelsY(top) + DocView(p.Doc).TwipsToPixelsY(-l.Height) * 8 / 10 - raise;
  // With an exact line height, stored as a negative spacing, the baseline lies at 80 percent of
  // that height whatever the font: a height of 20 pixels puts it 16 below the top space.
  if (rule == 0 && spacing < 0)
    return p.Y + DocView(p.Doc).TwipsToPixelsY(top) + DocView(p.Doc).TwipsToPixelsY(-spacing) * 8 / 10 - raise;
  int32_t b = p.Y + DocView(p.Doc).TwipsToPixelsY(top) - raise + DocView(p.Doc).ApplyZoom(MulDiv(l.Ascent, 1, 16));
  // Proportional spacing under 240 pulls the baseline up by the missing share of the text ascent.
  // Spacing 120 takes away (240 - 120) / 240, half of it.
  if (rule == 1 && spacing < 240 && spacing > 0)
    b -= DocView(p.Doc).ApplyZoom(MulDiv(l.TextAscent, 1, 16)) * (240 - spacing) / 240;
  return b;
}

// The scripted font is 65 percent of the full size, so multiplying by 100 / 65 recovers the
// full-size measure. Script 1 lines its top up with full-size text: an ascent of 13 starts 20
// above the baseline. Script 2 lines its bottom up with the full-size descent: a descent of 4 ends
// 6 below the baseline.
int32_t TextTop(const TCharFormat& f, const TSharedFont& font, int32_t baseline) {
  const int32_t script = CharPropOr(f, cpScript, 0);
  if (script == 1) return baseline - font.Ascent * 100 / 65;
  if (script == 2) return baseline + font.Descent * 100 / 65 - font.LineHeight;
  return baseline - font.Ascent;
}

void SetCanvasFont(TCanvas& dc, const TSharedFont& font, TColor color) {
  const TFontRequest r = font.Request();
  TFontSpec spec;
  spec.Name = r.Name;
  spec.Height = r.Height;
  spec.Width = r.Width;
  spec.EmPixels = r.EmPixels;
  spec.Style = (r.Bold ? fsBold : 0) | (r.Italic ? fsItalic : 0);
  spec.Color = color;
  // Text render setting 1 is the one that switches antialiasing off.
  spec.Antialiased = TxtRender() != 1;
  dc.Font = spec;
}

// ---------------------------------------------------------------------------
// Runs

// Draws text once at a place: GDI at whole pixels from the advances, or a
// glyph run at exact positions.
void DrawTextAt(TLinePaint& p, const TSharedFont& font, int32_t x, int32_t cellTop, int32_t baseline,
                const std::u16string& text, const std::vector<int32_t>& advances, const std::vector<double>* exact,
                TColor color) {
  SetCanvasFont(p.Dc, font, color);
  // Text is drawn transparent: backgrounds were painted before it.
  p.Dc.Brush.Style = TBrushStyle::bsClear;
  // The two calls want different origins: the glyph run is placed by its baseline, the other text
  // output by the top of the character cell. This is why both heights are passed in and must be
  // shifted together.
  if (exact) {
    p.Dc.GlyphRunOut(double(x), double(baseline), text, exact->data());
  } else {
    p.Dc.ExtTextOut(x, cellTop, text, advances.data());
  }
}

// Effects are built by drawing the same text several times with small shifts, later copies over
// earlier ones, so the order of the calls matters. The caller passes the top of the text; the cell
// top and the baseline are derived from it and the font.
void DrawWithEffects(TLinePaint& p, const TCharFormat& f, const TSharedFont& font, int32_t x, int32_t textTop,
                     const std::u16string& text, const std::vector<int32_t>& advances,
                     const std::vector<double>* exact) {
  const int32_t cellTop = textTop + font.ExtraAscent;
  const int32_t baseline = textTop + font.Ascent;
  const int32_t fh = font.LineHeight;
  const TColor color = p.TextColor;
  auto at = [&](int32_t dx, int32_t dy, TColor c) {
    DrawTextAt(p, font, x + dx, cellTop + dy, baseline + dy, text, advances, exact, c);
  };
  const bool outline = FlagOn(f[cpOutline]);
  if (FlagOn(f[cpShadow])) {
    // The shadow is shifted by 4 percent of the line height and one pixel more for outlined text,
    // whose rim is itself a pixel wide. A line height of 50 gives 2, or 3 with an outline.
    const int32_t d = std::max(0, fh * 4 / 100) + (outline ? 1 : 0);
    at(d, d, Silver);
  }
  if (outline) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx || dy) at(dx, dy, color);
    // Drawn last: the eight shifted copies form a solid shape one pixel larger on each side, and
    // the page colour on top leaves only the rim.
    at(0, 0, p.PageColor());
  } else if (FlagOn(f[cpEmboss]) || FlagOn(f[cpEngrave])) {
    // Grey goes down first at the text's own place and the coloured copy over it, shifted up and
    // left for emboss and down and right for engrave. A line height of 100 gives a shift of 2.
    const int32_t d = std::max(0, fh * 2 / 100);
    at(0, 0, Grey);
    if (FlagOn(f[cpEmboss]))
      at(-d, -d, color);
    else
      at(d, d, color);
  } else {
    at(0, 0, color);
  }
}

// The line's last character is a paragraph, cell or row end mark.
bool EndsWithMark(TLinePaint& p) {
  // An empty line has no last character to read. The paragraph's own text is asked, not Shown,
  // where the mark may already have become a glyph or a space.
  if (p.Line.Count <= 0) return false;
  const char16_t c = p.Par.GetChar(p.Line.FirstChar + p.Line.Count - 1);
  return c == chParMark || c == chCellEnd || c == chRowEnd;
}

// The typed-character animation: the character it animates is left out of
// the text (drawn as a space) while the animation starts and runs; on the
// first paint after it was typed, where and how it is drawn is noted and the
// frames may begin.
void NoteAnimatedChar(TLinePaint& p, const TCharFormat& f, const TSharedFont& font, int32_t first, int32_t textTop,
                      std::u16string& text, const std::vector<int32_t>& advances) {
  TTypingAnimation* a = DocView(p.Doc).TypingAnimation.get();
  if (!a || p.Preview || p.LabelLine || (a->State != taPlaced && a->State != taFirstFrame)) return;
  if (a->Pos.Par != p.Par.GetIndex()) return;
  // Turns the paragraph offset into an index within the run's text. For offset 57 on a line
  // starting at 50 and a run starting at 4, k is 3. A value outside the run means that another run
  // or line holds the character.
  const int32_t k = a->Pos.Offset - p.Line.FirstChar - first;
  if (k < 0 || k >= int32_t(text.size())) return;
  // The first text pass after placement stores what the animation needs and moves the state on, so
  // later paints no longer overwrite it. The character must be copied here, before it is blanked
  // below.
  if (a->State == taPlaced) {
    a->Char = text[size_t(k)];
    a->Format = f;
    a->Color = p.TextColor;
    const int32_t x = p.CharX(first + k);
    const int32_t w = std::max(advances[size_t(k)], 1);
    const int32_t h = std::max(font.LineHeight, 1);
    a->Origin = TPoint{x, textTop};
    a->CharRect = Bounds(x, textTop, w, h);
    // The repaint area is much larger than the character, giving it room to move. With w 10 and h
    // 20 it reaches from 30 left to 120 right of x, and from 240 above to 300 below textTop.
    a->Rect = Bounds(x - 3 * w, textTop - 12 * h, 15 * w, 27 * h);
    a->State = taFirstFrame;
  }
  text[size_t(k)] = u' ';
}

// Draws the run [first, first + count) of the line (character indexes of
// the line) in the current format.
void FlushRun(TLinePaint& p, int32_t first, int32_t count, const TCharFormat* format = nullptr) {
  // Empty runs are common, as ScanRuns flushes at every format code and object. The function
  // serves all passes: underlines and strikethrough come under the overlay bit, and the text only
  // after the test of the text bit further down.
  if (count <= 0) return;
  const TCharFormat& f = format ? *format : p.Format;
  const TRunFont rf = SelectRunFont(p, f);
  if (!rf.Font) return;
  const int32_t baseline = Baseline(p, f, false);
  const int32_t textTop = TextTop(f, *rf.Font, baseline);
  const int32_t x0 = p.CharX(first);
  // A paragraph without a line list is treated as having this line as its last.
  const bool lastLine = !p.Par.Lines || p.Line.Index >= p.Par.Lines->Count() - 1;

  // Underlines are collected for the overlay pass.
  const int32_t underline = CharPropOr(f, cpUnderline, 0);
  if (underline != ulNone && p.Pass(pmOverlay)) {
    // The paragraph mark is never underlined.
    int32_t end = first + count;
    if (end == p.Line.Count && EndsWithMark(p)) --end;
    if (end > first) {
      TUnderlineRecord u;
      u.Spec.Kind = underline;
      u.Spec.X0 = x0;
      u.Spec.X1 = p.CharX(end);
      u.Spec.Ascent = rf.Font->Ascent;
      u.Spec.Bold = FlagOn(f[cpBold]);
      u.Spec.PatternOrigin = -DocView(p.Doc).ViewOrigin.X;
      u.Spec.AlignPattern = !p.Preview;
      // Moves the underline down so that it clears the shifted copies of the text. It is at least
      // one pixel for any effect: with a shadow an ascent of 100 gives 4, and an ascent of 10
      // gives 1.
      int32_t effect = 0;
      if (FlagOn(f[cpShadow]))
        effect = std::max(1, u.Spec.Ascent * 4 / 100);
      else if (FlagOn(f[cpEmboss]) || FlagOn(f[cpEngrave]))
        effect = std::max(1, u.Spec.Ascent * 2 / 100);
      else if (FlagOn(f[cpOutline]))
        effect = 1;
      u.Spec.Y0 = textTop + u.Spec.Ascent + effect;
      const int32_t uc = CharPropOr(f, cpUnderlineColor, AutoColor);
      u.Color = IsAuto(uc) ? p.TextColor : TColor(uc) & 0xFFFFFF;
      u.Effect = FlagOn(f[cpShadow]) ? 1 : (FlagOn(f[cpEmboss]) || FlagOn(f[cpEngrave])) ? 2 : 0;
      u.Script = CharPropOr(f, cpScript, 0);
      u.Raise = CharPropOr(f, cpOffset, 0);
      u.Descent = rf.Font->Descent;
      TUnderlineRecord* prev = p.Underlines.empty() ? nullptr : &p.Underlines.back();
      // Raised runs match only when raised by the same amount, while lowered runs match whatever
      // the amount. So 3 and 6 stay apart, -3 and -6 join, and 0 joins only with 0.
      const bool sameRaise = prev && ((prev->Raise > 0 && u.Raise > 0 && prev->Raise == u.Raise) ||
                                      (prev->Raise <= 0 && u.Raise <= 0 && (prev->Raise < 0) == (u.Raise < 0)));
      // Runs share a stroke only when they touch and agree in kind, colour and effect, and when
      // both or neither are script 2. Script 1 is not told apart from normal text here.
      if (prev && prev->Spec.X1 == u.Spec.X0 && prev->Spec.Kind == u.Spec.Kind && prev->Color == u.Color &&
          prev->Effect == u.Effect && (prev->Script == 2) == (u.Script == 2) && sameRaise) {
        prev->Spec.X1 = u.Spec.X1;
        // The joined stroke takes the larger ascent and the lower position, so a line under text
        // of two sizes stays straight and clears both.
        prev->Spec.Ascent = std::max(prev->Spec.Ascent, u.Spec.Ascent);
        prev->Spec.Y0 = std::max(prev->Spec.Y0, u.Spec.Y0);
      } else {
        p.Underlines.push_back(u);
      }
    }
  }

  // Strikethrough lies over the text.
  if (p.Pass(pmOverlay) && (FlagOn(f[cpStrike]) || FlagOn(f[cpDoubleStrike]))) {
    int32_t end = first + count;
    // Here the mark is left out only on the paragraph's last line, where the underline code above
    // drops it on any line that ends with one.
    if (lastLine && end == p.Line.Count && EndsWithMark(p)) --end;
    TColor c = p.TextColor;
    if ((FlagOn(f[cpEmboss]) || FlagOn(f[cpEngrave])) && c == clWhite) c = PaletteColor(csAutoText, clBlack);
    for (const TRect& r : StrikeRects(x0, p.CharX(end), textTop, rf.Font->Ascent, FlagOn(f[cpDoubleStrike])))
      p.Fill(r, c);
  }

  if (!p.Pass(pmText)) return;
  // The text: capitals upper-cased, small capitals in pieces of equal case.
  std::u16string text = p.Shown.substr(static_cast<size_t>(first), static_cast<size_t>(count));
  const bool allCaps = FlagOn(f[cpAllCaps]);
  const bool caps = allCaps || FlagOn(f[cpSmallCaps]);
  // Sized for DirectWrite too, because the piece loop below reads it for every character. The
  // plain case returns before that loop and can leave it empty.
  std::vector<bool> small(caps || p.DirectWrite ? text.size() : 0, false);
  if (caps) {
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t u = UpperCaseChar16(text[i]);
      // A character is small only if upper-casing changes it. In "aB1" the a is drawn as a small
      // A, while B and the digit keep the full size, giving the pieces "A" and "B1".
      small[i] = !allCaps && rf.Small && u != text[i];
      text[i] = u;
    }
  }
  std::vector<int32_t> advances(text.size());
  ScreenWidthsOf(p.Line, first, int32_t(text.size()), advances.data());
  // Comes after the upper-casing, so the animation notes the letter as it is shown, and before the
  // text is split, so the blank reaches both ways of drawing.
  NoteAnimatedChar(p, f, *rf.Font, first, textTop, text, advances);
  if (!caps && !p.DirectWrite) {
    // One piece in the run's font: the text and widths as they are.
    if (!text.empty()) DrawWithEffects(p, f, *rf.Font, p.CharX(first), textTop, text, advances, nullptr);
    return;
  }
  for (size_t i = 0; i < text.size();) {
    size_t j = i;
    while (j < text.size() && small[j] == small[i]) ++j;
    const TSharedFont& font = small[i] ? *rf.Small : *rf.Font;
    const int32_t px = p.CharX(first + int32_t(i));
    const std::u16string piece = text.substr(i, j - i);
    std::vector<int32_t> pieceAdvances(advances.begin() + long(i), advances.begin() + long(j));
    // Small letters are placed by their own ascent, so that both sizes stand on the same baseline.
    const int32_t pieceTop = small[i] ? baseline - font.Ascent : textTop;
    if (p.DirectWrite) {
      // Exact positions from the layout x array, relative to the piece.
      std::vector<double> exact;
      // Layout positions are in sixteenths and the zoom is in percent, hence 16 * 100. Position
      // 800 at zoom 200 is 100 pixels. Subtracting the start makes the first entry of each piece
      // 0, because the piece is drawn from its own x.
      const double start = double(p.Line.XBefore(first + int32_t(i))) * DocZoom(p.Doc).Zoom / 1600.0;
      for (size_t k = i; k < j; ++k)
        exact.push_back(double(p.Line.XBefore(first + int32_t(k))) * DocZoom(p.Doc).Zoom / 1600.0 - start);
      DrawWithEffects(p, f, font, px, pieceTop, piece, pieceAdvances, &exact);
    } else {
      DrawWithEffects(p, f, font, px, pieceTop, piece, pieceAdvances, nullptr);
    }
    i = j;
  }
}

// ---------------------------------------------------------------------------
// Backgrounds

// The vertical extent of a background span.
void SpanRows(TLinePaint& p, int32_t& top, int32_t& bottom) {
  const TLine& l = p.Line;
  const int32_t spacing = PropOr(p.Par.Format, ppLineSpacing, 240);
  const int32_t rule = PropOr(p.Par.Format, ppLineRule, 1);
  const bool lastLine = !p.Par.Lines || l.Index >= p.Par.Lines->Count() - 1;
  const int32_t topSpace = DocView(p.Doc).TwipsToPixelsY(l.GetTopSpace());
  const bool spaceAfter = lastLine && p.Par.SpaceAfter > 0;
  // In plain single spacing the background fills the whole line height, so the backgrounds of
  // neighbouring lines meet without a gap. Any other spacing limits it to the height of the text.
  if (rule == 1 && spacing == 240 && topSpace == 0 && !spaceAfter) {
    top = p.Y;
    bottom = p.Y + p.H;
    return;
  }
  const int32_t text = DocView(p.Doc).ApplyZoom(MulDiv(l.Ascent + l.Descent, 1, 16));
  top = p.Y + topSpace;
  // With an exact line height the text sits at the bottom of it: 30 pixels of height and 20 of
  // text start the span 10 lower. The bottom is then capped at the line's own.
  if (rule == 0 && spacing < 0) top += std::max(DocView(p.Doc).TwipsToPixelsY(-spacing) - text, 0);
  bottom = std::min(top + text, p.Y + p.H);
}

void PaintHighlights(TLinePaint& p) {
  if (!(p.Line.Flags & lfHighlight)) return;
  const TMemory& buffer = *p.Par.Text;
  const uint8_t* base = buffer.Data() + p.Line.ByteOffset;
  const uint8_t* end = buffer.Data() + std::min(buffer.Length(), p.Line.ByteOffset + p.Line.ByteLength);
  // The highlight in force at the line's start comes from the stored start format, since the code
  // that set it may be on an earlier line.
  int32_t color = CharPropOr(DocCore(p.Doc).GetCharFormat(p.Line.StartFormat), cpHighlight, AutoColor);
  int32_t spanStart = 0, ci = 0;
  int32_t top = 0, bottom = 0;
  SpanRows(p, top, bottom);
  // Ends the current span at a character index. An automatic colour or an empty stretch leaves
  // nothing behind; otherwise the span is painted and also recorded, so that text colours can be
  // matched to it.
  auto close = [&](int32_t at) {
    if (!IsAuto(color) && at > spanStart) {
      TColor c = TColor(color) & 0xFFFFFF;
      if (p.Dimmed) c = Lighten(c);
      const int32_t from = p.CharX(spanStart), to = p.CharX(at);
      p.Fill(Rect(from, top, to, bottom), c);
      p.Spans.push_back({from, to, c});
    }
  };
  for (const uint8_t* q = base; q < end; q += ItemSizeAt(q)) {
    if (!IsCodeAt(q)) {
      const char16_t c = CharAt(q);
      // The characters from chParMark to chPageBreak stop the scan, so the closing mark or break
      // of a line is not highlighted. The same test is made below for the object codes that stand
      // for them.
      if (c >= chParMark && c <= chPageBreak) break;
      ++ci;
      continue;
    }
    const uint8_t code = CodeAt(q);
    if (code == cpHighlight) {
      close(ci);
      color = CodeValueAt(q);
      spanStart = ci;
    } else if (IsObjectCode(code)) {
      const char16_t k = ObjectCodeChar(code, CodeValueAt(q));
      if (k >= chParMark && k <= chPageBreak) break;
      // An object code counts as one character on the line, unlike format codes, which take up
      // bytes but no index. Without this the spans after a tab or picture would be shifted.
      ++ci;
    }
  }
  close(ci);
}

void PaintFieldShading(TLinePaint& p) {
  if (!(p.Line.Flags & lfFieldShading) || p.LabelLine) return;
  const int32_t option = ViewOptions.FldShading;
  // Setting 2 shades fields except on paper and in print preview, setting 1 only while marks are
  // shown, and any other value not at all.
  const bool show = option == 2 ? !PaintsAsPrinted(p.Doc, p.Dc) : option == 1 ? p.Marks : false;
  if (!show) return;
  // Cleared first and set again only if something was shaded, so a line found to have no field on
  // it skips this scan in later paints. The returns above leave the flag as it was.
  p.Line.Flags &= ~lfFieldShading;
  // The fields open at the line's start, then those that start on it.
  const TMemory& buffer = *p.Par.Text;
  const uint8_t* data = buffer.Data();
  const int32_t lineEnd = std::min(buffer.Length(), p.Line.ByteOffset + p.Line.ByteLength);
  std::vector<std::pair<const TField*, int32_t>> open;  // field, start character on the line
  int32_t ci = -1;
  bool drawn = false;
  int32_t top = 0, bottom = 0;
  SpanRows(p, top, bottom);
  TColor color = Silver;
  if (p.Dimmed) color = Lighten(color);
  auto shade = [&](int32_t from, int32_t to) {
    if (to <= from) return;
    const int32_t x0 = p.CharX(from), x1 = p.CharX(to);
    p.Fill(Rect(x0, top, x1, bottom), color);
    p.Spans.push_back({x0, x1, color});
    drawn = true;
  };
  int32_t charOnLine = 0;
  // The scan starts at the paragraph's beginning, not the line's, because a field covering this
  // line may have been opened on an earlier one.
  for (int32_t at = 0; at < lineEnd; at += ItemSizeAt(data + at)) {
    const uint8_t* q = data + at;
    const bool onLine = at >= p.Line.ByteOffset;
    if (onLine && ci < 0) ci = 0;
    if (!IsCodeAt(q)) {
      if (onLine) ++charOnLine;
      continue;
    }
    const uint8_t code = CodeAt(q);
    if (IsObjectCode(code)) {
      if (onLine) ++charOnLine;
      continue;
    }
    if (!IsFieldMark(code)) continue;
    const TField* field = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(q)));
    if (!field || field->Kind != fkField || field->TypeId == ftSymbol || field->TypeId == ftHyperlink) continue;
    if (code == icFieldStart) {
      // A field opened before the line is shaded from the line's first character.
      open.emplace_back(field, onLine ? charOnLine : 0);
    } else {
      for (auto it = open.begin(); it != open.end(); ++it)
        if (it->first == field) {
          // A field that also ended before the line is only taken off the list. The loop must stop
          // after the erase, which invalidates its iterator.
          if (onLine) shade(it->second, charOnLine);
          open.erase(it);
          break;
        }
    }
  }
  // Fields still open continue on a later line, so they are shaded to the end of this one.
  for (const auto& f : open) shade(f.second, p.Line.Count);
  if (drawn) p.Line.Flags |= lfFieldShading;
}

// The paragraph area for shading and borders, pixels.
TRect ParagraphArea(TLinePaint& p, const TBorderSet* borders) {
  const TLine& l = p.Line;
  const TParFormat& f = p.Par.Format;
  // A hanging first line widens the area to the left, while a positive first indent does not
  // narrow it: left 720 with first -360 starts at 360, and left 720 with first 360 stays at 720.
  const int32_t left = PropOr(f, ppLeftIndent, 0) + std::min(PropOr(f, ppFirstIndent, 0), 0);
  const int32_t right = PropOr(f, ppRightIndent, 0);
  int32_t leftOut = 0, rightOut = 0;
  if (borders) {
    const TBorderSide& ls = borders->Sides[bsLeft];
    const TBorderSide& rs = borders->Sides[bsRight];
    // Left and right borders lie outside the indents, so the area grows by their spacing and
    // width. Shading passes the same border set and so fills up to the borders' outer edges.
    if (ls.Style != BorderNone) leftOut = ls.Spacing + ls.Width;
    if (rs.Style != BorderNone) rightOut = rs.Spacing + rs.Width;
  }
  const int32_t boxLeft = p.X;
  const int32_t boxRight = p.X + p.Box.PixelWidth;
  TRect r;
  r.Left = boxLeft + DocView(p.Doc).TwipsToPixelsX(left - leftOut);
  r.Right = boxRight - DocView(p.Doc).TwipsToPixelsX(right - rightOut);
  const bool firstRow = l.Index == 0 || (l.Flags & lfFirstRow);
  const bool lastLine = !p.Par.Lines || l.Index >= p.Par.Lines->Count() - 1 || (l.Flags & lfLastRow);
  r.Top = p.Y;
  if (firstRow) {
    int32_t space = p.Par.SpaceBefore;
    if (borders && borders->Sides[p.Par.SharesBorderGroupWith(-1) ? bsBetween : bsTop].Style != BorderNone) space = 0;
    r.Top += DocView(p.Doc).TwipsToPixelsY(space);
  }
  r.Bottom = p.Y + p.H;
  if (lastLine) r.Bottom -= DocView(p.Doc).TwipsToPixelsY(p.Par.SpaceAfter);
  return r;
}

const TBorderSet* ParBorders(const TPar& par) {
  // Undefined, zero and negative indexes mean no borders. The null result is accepted by
  // PaintShading, PaintBorders and ParagraphArea.
  const int32_t index = ParFormatGetProp(par.Format, ppBorderSet);
  if (index == UndefinedProp || index <= 0) return nullptr;
  return GetBorderSet(index);
}

void PaintShading(TLinePaint& p) {
  if (p.Par.Flags & pfListLabel) return;
  if (p.Line.Flags & lfDropCap) return;
  // The area spans the whole paragraph width, not just one piece of text, so of the pieces
  // standing beside shapes only the one flagged lfRowStart paints it.
  if ((p.Line.Flags & lfBesideShapes) && !(p.Line.Flags & lfRowStart)) return;
  const int32_t shading = ParFormatGetProp(p.Par.Format, ppShading);
  if (shading == UndefinedProp || shading < 0) return;
  TColor c = TColor(shading) & 0xFFFFFF;
  if (p.Dimmed) c = Lighten(c);
  const TRect area = ParagraphArea(p, ParBorders(p.Par));
  p.Fill(area, c);
  p.Spans.push_back({area.Left, area.Right, c});
}

void PaintBorders(TLinePaint& p) {
  const TBorderSet* set = ParBorders(p.Par);
  if (!set || (p.Par.Flags & pfListLabel)) return;
  const TRect area = ParagraphArea(p, set);
  const TLine& l = p.Line;
  const bool firstRow = l.Index == 0 || (l.Flags & lfFirstRow);
  const bool lastLine = !p.Par.Lines || l.Index >= p.Par.Lines->Count() - 1;
  auto color = [&](const TBorderSide& s) {
    if (p.Dimmed) return Contrast(Silver, p.PageColor());
    return IsAuto(s.Color) ? PaletteColor(csAutoText, clBlack) : TColor(s.Color) & 0xFFFFFF;
  };
  auto thickness = [&](const TBorderSide& s, bool vertical) {
    const int32_t t = vertical ? DocView(p.Doc).TwipsToPixelsX(s.Width) : DocView(p.Doc).TwipsToPixelsY(s.Width);
    // At least one pixel, so a thin border does not vanish at a small zoom.
    return std::max(t, 1);
  };
  int32_t top = area.Top;
  if (firstRow) {
    // Between paragraphs of one border group only one stroke is drawn: the lower paragraph paints
    // the between side at its top, and the upper one skips its bottom side below.
    const TBorderSide& s = set->Sides[p.Par.SharesBorderGroupWith(-1) ? bsBetween : bsTop];
    if (s.Style != BorderNone) {
      const int32_t t = thickness(s, false);
      p.Fill(Rect(area.Left, area.Top, area.Right, area.Top + t), color(s));
      top = area.Top;
    }
  }
  if (lastLine && !p.Par.SharesBorderGroupWith(1)) {
    const TBorderSide& s = set->Sides[bsBottom];
    if (s.Style != BorderNone) {
      const int32_t t = thickness(s, false);
      p.Fill(Rect(area.Left, area.Bottom - t, area.Right, area.Bottom), color(s));
    }
  }
  const TBorderSide& ls = set->Sides[bsLeft];
  if (ls.Style != BorderNone) p.Fill(Rect(area.Left, top, area.Left + thickness(ls, true), area.Bottom), color(ls));
  const TBorderSide& rs = set->Sides[bsRight];
  if (rs.Style != BorderNone) p.Fill(Rect(area.Right - thickness(rs, true), top, area.Right, area.Bottom), color(rs));
}

// ---------------------------------------------------------------------------
// Selection, marks and spelling

void CollectSelection(TLinePaint& p) {
  // Nothing is painted here; the rectangles go to the view. Previews and list labels take no part,
  // and neither does a plain caret.
  if (p.Preview || p.LabelLine || !DocSelection(p.Doc).Selection) return;
  const TCompoundFragment& sel = *DocSelection(p.Doc).Selection;
  if (IsCaretFragment(&sel)) return;
  if (ListItemsSelected(p.Doc)) return;
  const int32_t par = p.Par.GetIndex();
  const int32_t first = p.Line.FirstChar, last = p.Line.FirstChar + p.Line.Count;
  for (int32_t i = 0; i < sel.Count(); ++i) {
    const TTextRange& r = *sel.GetItem(i);
    const TTextPos& s = r.Start.Pos;
    const TTextPos& e = r.End.Pos;
    if (e.Par < par || s.Par > par) continue;
    // Cuts the range to the line. For a line holding offsets 50 to 80 and a selection from 60 to
    // 200 this gives 60 to 80, which are characters 10 to 30 of the line.
    const int32_t from = s.Par < par ? first : std::max(s.Offset, first);
    const int32_t to = e.Par > par ? last : std::min(e.Offset, last);
    // An empty overlap is skipped unless the selection comes from an earlier paragraph and goes on
    // into a later one. An empty line in the middle of a selection thus still gets the minimum
    // width of 2 pixels.
    if (to < from || (to == from && !(s.Par < par && e.Par > par))) continue;
    const int32_t x0 = p.CharX(from - first);
    const int32_t x1 = std::max(p.CharX(to - first), x0 + 2);
    DocView(p.Doc).AddHighlightRect(Rect(x0, p.Y, x1, p.Y + p.H));
  }
}

// The marks of one kind on the line: the ranges of the fragment (in text
// order) that touch it, except those the selection covers, which are
// painted as the selection.
void CollectMarks(TLinePaint& p, const TCompoundFragment& marks, int kind) {
  const int32_t par = p.Par.GetIndex();
  const int32_t first = p.Line.FirstChar, last = p.Line.FirstChar + p.Line.Count;
  // The first range that ends in this paragraph or later.
  int32_t lo = 0, hi = marks.Count();
  // Binary search for the first range that can matter, so a document with many hits is not scanned
  // from its start for each line. It depends on the ranges being in text order, as does the break
  // in the loop below.
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (marks.GetItem(mid)->End.Pos.Par < par)
      lo = mid + 1;
    else
      hi = mid;
  }
  const TCompoundFragment* sel = DocSelection(p.Doc).Selection;
  const bool selection = sel && !IsCaretFragment(sel);
  TViewGeometry& g = DocView(p.Doc).GetGeometry();
  const int saved = g.HighlightKind;
  // The kind is shared state in the view's geometry, switched for the loop and put back after it.
  // A return added inside the loop would leave it switched for whatever is collected next.
  g.HighlightKind = kind;
  for (int32_t i = lo; i < marks.Count(); ++i) {
    const TTextRange& r = *marks.GetItem(i);
    const TTextPos& s = r.Start.Pos;
    const TTextPos& e = r.End.Pos;
    if (s.Par > par) break;
    if (e.Par < par) continue;
    if (selection && sel->IndexOfContaining(r) >= 0) continue;
    const int32_t from = s.Par < par ? first : std::max(s.Offset, first);
    const int32_t to = e.Par > par ? last : std::min(e.Offset, last);
    // Unlike the selection, a mark with no characters on this line gets no rectangle.
    if (to <= from) continue;
    const int32_t x0 = p.CharX(from - first);
    const int32_t x1 = std::max(p.CharX(to - first), x0 + 2);
    DocView(p.Doc).AddHighlightRect(Rect(x0, p.Y, x1, p.Y + p.H));
  }
  g.HighlightKind = saved;
}

void CollectSearchMarks(TLinePaint& p) {
  if (p.Preview || p.LabelLine) return;
  const TSearchMarks* marks = PaintedSearchMarks();
  if (!marks) return;
  if (marks->Occurrences) CollectMarks(p, *marks->Occurrences, kOccurrenceHighlightKind);
  if (marks->Hits) CollectMarks(p, *marks->Hits, kFindHitHighlightKind);
}

TColor MarkColor(const TLinePaint& p) { return p.Dimmed ? Silver : PaletteColor(csSpecialSymbol, Grey); }

void PaintParPropertyMarker(TLinePaint& p) {
  if (!p.Marks || !(GeneralOptions.FlagsDOn & fdParPropertyMarker) || p.Line.Index != 0 || (p.Par.Flags & pfListLabel))
    return;
  const TParFormat& f = p.Par.Format;
  // One of the four properties is enough to show the marker, and an undefined one counts as off.
  if (!FlagOn(ParFormatGetProp(f, ppKeepWithNext)) && !FlagOn(ParFormatGetProp(f, ppKeepTogether)) &&
      !FlagOn(ParFormatGetProp(f, ppPageBreakBefore)) && !FlagOn(ParFormatGetProp(f, ppNoLineNumbers)))
    return;
  const int32_t side = std::max(DocView(p.Doc).TwipsToPixelsY(60), 0);
  const int32_t top = p.Y + DocView(p.Doc).TwipsToPixelsY(p.Line.GetTopSpace());
  const int32_t text = DocView(p.Doc).ApplyZoom(MulDiv(p.Line.Ascent + p.Line.Descent, 1, 16));
  const int32_t negative = std::min(DocView(p.Doc).ApplyZoom(p.Line.GetCharX(0)) + p.Box.PixelLeft - 2 * side, 0);
  const int32_t left = p.X - p.Box.PixelLeft + std::max(std::max(2, side / 3), -negative);
  const int32_t y = top + (text - side) / 2;
  p.Fill(Bounds(left, y, side, side), MarkColor(p));
}

// Pixels of a mark stroke.
int32_t MarkUnit(const TLinePaint& p) { return std::max(1, DocView(p.Doc).ApplyZoom(1)); }

void PaintBreakLabel(TLinePaint& p, int32_t index, char16_t kind, uint32_t sectionHandle) {
  const char* label = nullptr;
  if (kind == chPageBreak) {
    label = Txt(txtPageBreakLabel);
  } else if (kind == chColumnBreak) {
    label = Txt(txtColumnBreakLabel);
  } else {
    static const uint16_t ids[4] = {txtSectionBreakContinuous, txtSectionBreakNextPage, txtSectionBreakEvenPage,
                                    txtSectionBreakOddPage};
    const TSection* s = TSection::FromHandle(sectionHandle);
    // A handle without a section is labelled as a next page break, and kinds above 3 use the last
    // entry so that the index stays inside the table.
    label = Txt(ids[s ? std::min<int>(s->Props.BreakKind, 3) : 1]);
  }
  TFontManager* manager = FontManager();
  if (!manager) return;
  TSharedFont* font = manager->SelectSharedFont(GetArialCharFormat(), DocView(p.Doc).FontSizeToLogicalHeight(16));
  const std::u16string text = Utf8ToUtf16(label);
  int32_t width = 0;
  for (char16_t c : text) width += font->GetCharWidth(c);
  const int32_t x0 = p.CharX(index);
  // The stretch is widened to the label plus 30 pixels when the character is narrower, which
  // leaves room for lines on both sides. With x0 100 and a label of 60, x1 is at least 190 and the
  // label starts at 115.
  const int32_t x1 = std::max(p.CharX(index + 1), x0 + width + 30);
  const int32_t textLeft = x0 + (x1 - x0 - width) / 2;
  const int32_t mid = p.Y + p.H / 2;
  const TColor c = MarkColor(p);
  SetCanvasFont(p.Dc, *font, c);
  const TBrushStyle brush = p.Dc.Brush.Style;
  p.Dc.Brush.Style = TBrushStyle::bsClear;
  p.Dc.TextOutW(textLeft, mid - font->LineHeight / 2, text);
  p.Dc.Brush.Style = brush;
  auto line = [&](int32_t from, int32_t to, int32_t y, bool dotted) {
    for (int32_t x = from; x < to; ++x)
      if (!dotted || ((x - from) % 2) == 0) p.Fill(Rect(x, y, x + 1, y + 1), c);
  };
  const int32_t gap = 3;
  const bool dotted = kind != chPageBreak;
  const int32_t rows = kind == chSectionBreak ? 2 : 1;
  for (int32_t r = 0; r < rows; ++r) {
    // A section break gets two rows, one pixel above and one below the middle; the other breaks
    // get a single row on the middle itself.
    const int32_t y = mid - (rows - 1) + 2 * r;
    line(x0, textLeft - gap, y, dotted);
    line(textLeft + width + gap, x1, y, dotted);
  }
}

void PaintLineBreakArrow(TLinePaint& p, int32_t index) {
  const int32_t u = MarkUnit(p);
  const int32_t x0 = p.CharX(index), x1 = std::max(p.CharX(index + 1), x0 + 8 * u);
  const int32_t baseline = Baseline(p, p.Format, true);
  const int32_t y = baseline - 3 * u;
  const TColor c = MarkColor(p);
  // A hook: up from the shaft at the right, the shaft to the left with its
  // head.
  p.Fill(Rect(x1 - 2 * u, y - 4 * u, x1 - u, y + u), c);
  p.Fill(Rect(x0 + u, y, x1 - u, y + u), c);
  p.Fill(Rect(x0 + 2 * u, y - u, x0 + 3 * u, y + 2 * u), c);
  p.Fill(Rect(x0 + 3 * u, y - 2 * u, x0 + 4 * u, y + 3 * u), c);
}

void PaintTabArrow(TLinePaint& p, int32_t index) {
  const int32_t u = MarkUnit(p);
  const int32_t x0 = p.CharX(index), x1 = p.CharX(index + 1);
  // The arrow is at most 8 units long and centred in the tab's width, so a tab 40 pixels wide with
  // a unit of 1 starts it 16 pixels in. A tab narrower than 3 units has no room for the head and
  // shows nothing.
  const int32_t len = std::min(x1 - x0, 8 * u);
  if (len < 3 * u) return;
  const int32_t left = x0 + (x1 - x0 - len) / 2;
  const int32_t y = Baseline(p, p.Format, true) - 3 * u;
  const TColor c = MarkColor(p);
  p.Fill(Rect(left, y, left + len, y + u), c);
  p.Fill(Rect(left + len - 2 * u, y - u, left + len - u, y + 2 * u), c);
  p.Fill(Rect(left + len - 3 * u, y - 2 * u, left + len - 2 * u, y + 3 * u), c);
}

void PaintTabLeader(TLinePaint& p, int32_t index, uint8_t alignLeader) {
  // Leader and alignment share one byte, the leader in the high half: 0x21 means leader 2 and
  // alignment 1.
  const uint8_t leader = alignLeader >> 4, align = alignLeader & 0xF;
  if (leader < tlDots || leader > tlUnderline) return;
  const char16_t ch = leader == tlDots ? u'.' : leader == tlHyphens ? u'-' : u'_';
  const TRunFont rf = SelectRunFont(p, p.Format);
  if (!rf.Font) return;
  const int32_t cw = rf.Font->GetCharWidth(ch);
  const int32_t x0 = p.CharX(index), x1 = p.CharX(index + 1);
  const int32_t width = x1 - x0;
  if (cw <= 0 || width <= 0) return;
  int32_t n = width / cw;
  int32_t start = 0;
  // The remainder that fits no whole character goes before the leader on a right tab, so the
  // leader ends at the following text, and is halved on a centred one. A width of 103 and
  // characters of 10 give 10 characters, starting at 3 or 1.
  if (align == taRight) start = width % cw;
  if (align == taCenter) start = (width % cw) / 2;
  // Underscores get a fifth more characters, 12 instead of 10, so the line also covers the
  // remainder. What runs over the tab's end is cut off by the clip rectangle below.
  if (ch == u'_') n += n / 5;
  if (n <= 0) return;
  const std::u16string text(static_cast<size_t>(n), ch);
  std::vector<int32_t> adv(static_cast<size_t>(n), cw);
  const int32_t baseline = Baseline(p, p.Format, false);
  const int32_t top = TextTop(p.Format, *rf.Font, baseline);
  SetCanvasFont(p.Dc, *rf.Font, p.TextColor);
  p.Dc.Brush.Style = TBrushStyle::bsClear;
  const TRect clip = Rect(x0, top, x1, top + rf.Font->LineHeight);
  p.Dc.ExtTextOut(x0 + start, top + rf.Font->ExtraAscent, text, adv.data(), &clip);
}

void PaintOptionalHyphenMark(TLinePaint& p, int32_t index) {
  const int32_t u = MarkUnit(p);
  const int32_t x = p.CharX(index);
  const int32_t y = Baseline(p, p.Format, true);
  const TColor c = MarkColor(p);
  p.Fill(Rect(x, y - 4 * u, x + u, y), c);
  p.Fill(Rect(x - 2 * u, y - u, x + u, y), c);
}

void PaintBarTabs(TLinePaint& p) {
  const int32_t index = ParFormatGetProp(p.Par.Format, ppTabTable);
  if (index == UndefinedProp || index <= 0) return;
  const TTabTable& table = GetTabManager().Get(index);
  const int32_t w = std::max(DocView(p.Doc).TwipsToPixelsX(20), 1);
  for (int32_t i = 0; i < table.Count(); ++i) {
    if (TabStopAlign(table.Stop(i)) != taBar) continue;
    const int32_t x = p.X + DocView(p.Doc).TwipsToPixelsX(TabStopPos(table.Stop(i)));
    // Inverting the same rectangle twice brings the old pixels back, so this must run once for
    // each time the line is drawn.
    p.Dc.InvertRect(Rect(x, p.Y, x + w, p.Y + p.H));
  }
}

void PaintUnderlines(TLinePaint& p) {
  for (const TUnderlineRecord& u : p.Underlines) {
    auto draw = [&](int32_t dx, int32_t dy, TColor c) {
      TUnderlineSpec s = u.Spec;
      s.X0 += dx;
      s.X1 += dx;
      s.Y0 += dy;
      // The pattern's origin moves along with the copy, so that a patterned underline and its
      // shadow keep the same shape.
      s.PatternOrigin += dx;
      if (s.Kind == ulWords) s.Kind = ulSingle;
      for (const TRect& r : UnderlineRects(s)) p.Fill(r, c);
    };
    if (u.Effect == 1) {
      const int32_t d = std::max(1, (u.Spec.Ascent + u.Descent) * 4 / 100);
      draw(d, d, Silver);
    } else if (u.Effect == 2) {
      const int32_t d = std::max(1, (u.Spec.Ascent + u.Descent) * 2 / 100);
      draw(0, 0, Grey);
      draw(-d, -d, u.Color);
      continue;
    }
    if (u.Spec.Kind != ulWords) {
      draw(0, 0, u.Color);
      continue;
    }
    // Words only: single underlines between the spaces.
    int32_t start = -1;
    // Runs one step past the last character, so that a word reaching the line's end is closed and
    // drawn as well.
    for (int32_t k = 0; k <= p.Line.Count; ++k) {
      const int32_t x = p.CharX(k);
      const bool inside = x >= u.Spec.X0 && x < u.Spec.X1;
      // With marks shown a space may stand in Shown as the dot glyph 0xB7, so both count as a gap
      // between words.
      const bool space = k < p.Line.Count && (p.Shown[size_t(k)] == u' ' || p.Shown[size_t(k)] == 0xB7);
      if (inside && !space && start < 0) start = k;
      if (start >= 0 && (!inside || space || k == p.Line.Count)) {
        TUnderlineSpec s = u.Spec;
        s.Kind = ulSingle;
        s.X0 = std::max(p.CharX(start), u.Spec.X0);
        s.X1 = std::min(x, u.Spec.X1);
        for (const TRect& r : UnderlineRects(s)) p.Fill(r, u.Color);
        start = -1;
      }
    }
  }
}

// Moves each channel of the background towards the mark by one part in divisor. Background 200,
// mark 40 and divisor 4 give 160, and divisor 1 gives the mark itself. The divisor must not be
// zero.
TColor BlendInto(TColor background, TColor mark, int divisor) {
  auto ch = [&](uint8_t b, uint8_t m) { return uint8_t(b - (int(b) - int(m)) / divisor); };
  return RGBColor(ch(GetRValue(background), GetRValue(mark)), ch(GetGValue(background), GetGValue(mark)),
                  ch(GetBValue(background), GetBValue(mark)));
}

void PaintSpellingMarks(TLinePaint& p) {
  if (p.Preview || p.Dimmed || !p.Bitmap) return;
  TPaintSpellingService& spelling = GetPaintSpellingService();
  TPar& par = p.Par;
  // Comes before the question whether the range is checked, so that results which no longer hold
  // are not taken for current ones.
  par.ResetSpellStateIfStale();
  // Only the line's own characters are checked before it is drawn; the
  // rest of a long paragraph waits for its own lines or the background.
  const int32_t lineEnd = std::min(p.Line.FirstChar + p.Line.Count, par.CharCount);
  const bool checked = par.IsRangeSpellChecked(p.Line.FirstChar, lineEnd);
  // With background checking off, a line that was checked earlier still shows its errors; only new
  // checks are held back.
  if (!spelling.BackgroundCheckingOn() && !checked) return;
  if (!checked) spelling.CheckLine(p.Doc, par.GetIndex(), p.Line.FirstChar, lineEnd);
  TSpellErrors errors;
  par.GetSpellErrors(errors);
  if (errors.Count <= 0 || !errors.Entries) return;
  const TColor mark = SpellMarkColor();
  const int divisor = SpellMarkDivisor(SpellMarkStyle());
  const int32_t first = p.Line.FirstChar;
  int32_t baseline = Baseline(p, p.Format, true);
  if (p.Line.Flags & lfDropCap) baseline = p.Y + p.H;
  const TRect& clip = p.Bitmap->Clip;
  const int32_t originX = p.X - DocView(p.Doc).ViewOrigin.X;
  for (int32_t i = 0; i < errors.Count; ++i) {
    const int32_t s = errors.Entries[i].Offset, e = s + errors.Entries[i].Length;
    if (e <= first || s >= first + p.Line.Count) continue;
    // Errors may begin before the line or run past its end, so both ends are cut to the line's
    // characters before they are turned into pixels.
    const int32_t x0 = p.CharX(std::max(s - first, 0));
    const int32_t x1 = p.CharX(std::min(e - first, p.Line.Count));
    for (int32_t x = std::max(x0, clip.Left); x < std::min(x1, clip.Right); ++x) {
      // A zigzag of period 4 whose phase follows the line's origin.
      int32_t phase = (x - originX) % 4;
      // The remainder of a negative number is negative in C++: -3 % 4 is -3 and becomes 1 here,
      // which keeps the zigzag unbroken on both sides of the origin.
      if (phase < 0) phase += 4;
      // Phases 0, 1, 2 and 3 give the heights 0, 1, 2 and 1, one down and up stroke every four
      // pixels.
      const int32_t top = baseline + 1 + (phase == 3 ? 1 : phase);
      // The stroke is three pixels high. The middle one has the full mark colour, and the outer
      // two are blended into what is already there to soften it; with divisor 1 they are left
      // alone and the stroke is one pixel thin.
      for (int32_t k = 0; k < 3; ++k) {
        const int32_t y = top + k;
        if (y < clip.Top || y >= clip.Bottom) continue;
        if (k == 1) {
          p.Bitmap->SetPixel(x, y, ColorManager() ? Contrast(mark, BackgroundAt(p, x)) : mark);
        } else if (divisor > 1) {
          p.Bitmap->SetPixel(x, y, BlendInto(p.Bitmap->GetPixel(x, y), mark, divisor));
        }
      }
    }
  }
}

// A mark glyph that the run's font cannot show (a symbol font, or a font
// without the glyph) is drawn in the character format of the Normal style,
// keeping the run's size and colour.
bool MarkNeedsFallback(TLinePaint& p, int32_t index, TCharFormat& fallback) {
  const char16_t glyph = p.Shown[static_cast<size_t>(index)];
  const TRunFont rf = SelectRunFont(p, p.Format);
  if (!rf.Font || !rf.Font->Font) return false;
  const TRegFont* reg = RegFontFromHandle(p.Format[cpFont]);
  // The run keeps its own font only when neither the font nor its registration is a symbol font
  // and the glyph exists in it.
  if (!rf.Font->Font->IsSymbolFont() && !(reg && reg->Symbol) && rf.Font->Font->HasChar(glyph)) return false;
  fallback = p.Format;
  TCharFormat normal = GetDefaultCharFormat();
  if (DocFormats(p.Doc).Styles && DocFormats(p.Doc).Styles->Count() > 0)
    CharFormatOverlay(normal, DocFormats(p.Doc).Styles->Style(0)->CharFormat);
  fallback[cpFont] = normal[cpFont];
  // Returns false when the Normal style would give the same font or none, since switching would
  // change nothing. The fallback argument may have been written by then, so it is meaningful only
  // when the result is true.
  return fallback[cpFont] != p.Format[cpFont] && fallback[cpFont] != UndefinedProp;
}

// A bookmark's mark: a bracket opening towards the text, or for a mark
// the document shows as a place, a bar.
void PaintBookmarkMark(TLinePaint& p, const TField& field, int32_t index, bool start) {
  if (p.Preview) return;
  const int32_t u = MarkUnit(p);
  const int32_t x = p.CharX(index);
  int32_t top = 0, bottom = 0;
  SpanRows(p, top, bottom);
  if ((field.Flags & 4) && start && DocView(p.Doc).ShowBookmarkMarks && p.Pass(pmBackground)) {
    const TColor back = IsAuto(p.Highlight) ? p.PageColor() : TColor(p.Highlight) & 0xFFFFFF;
    p.Fill(Rect(x, top, x + u, bottom), Contrast(clRed, back));
    return;
  }
  if ((field.Flags & 2) || !p.Marks || !p.Pass(pmBackground)) return;
  const TColor c = MarkColor(p);
  // The opening bracket's bar lies to the right of x and the closing one's to the left, so both
  // stay on the side of the marked text. With x 100 and a unit of 1 the bars cover 100 to 101 and
  // 99 to 100.
  const int32_t bar = start ? x : x - u;
  const int32_t tick = 2 * u;
  p.Fill(Rect(bar, top, bar + u, bottom), c);
  const int32_t l = start ? bar : bar - tick + u, r = start ? bar + tick : bar + u;
  p.Fill(Rect(l, top, r, top + u), c);
  p.Fill(Rect(l, bottom - u, r, bottom), c);
}

// The mark at the start of an index entry: a small framed square.
void PaintIndexEntryMark(TLinePaint& p, int32_t index) {
  if (!p.Marks || !p.Pass(pmBackground) || p.Preview) return;
  const int32_t u = MarkUnit(p);
  const int32_t x = p.CharX(index);
  const int32_t baseline = Baseline(p, p.Format, true);
  const TColor c = MarkColor(p);
  const TRect r = Rect(x, baseline - 5 * u, x + 3 * u, baseline);
  p.Fill(Rect(r.Left, r.Top, r.Right, r.Top + u), c);
  p.Fill(Rect(r.Left, r.Bottom - u, r.Right, r.Bottom), c);
  p.Fill(Rect(r.Left, r.Top, r.Left + u, r.Bottom), c);
}

// The line's number in the left margin, when it is a multiple of the
// section's step.
void PaintLineNumber(TLinePaint& p) {
  if (p.Line.LineNumber <= 0 || !p.Pass(pmText) || p.LabelLine) return;
  TSection* section = DocSections(p.Doc).GetSectionOfPar(p.Par.GetIndex());
  if (!section) return;
  const int32_t step = section->PageParams.LineNumberStep;
  if (step <= 0 || p.Line.LineNumber % step != 0) return;
  TCharFormat f = GetDefaultCharFormat();
  if (DocFormats(p.Doc).Styles && DocFormats(p.Doc).Styles->Count() > 0)
    CharFormatOverlay(f, DocFormats(p.Doc).Styles->Style(0)->CharFormat);
  TFontManager* manager = FontManager();
  if (!manager) return;
  TSharedFont* font = manager->SelectSharedFont(f, DocView(p.Doc).FontSizeToLogicalHeight(CharPropOr(f, cpSize, 24)));
  const std::u16string text = Utf8ToUtf16(std::to_string(p.Line.LineNumber));
  std::vector<int32_t> adv;
  int32_t width = 0;
  for (char16_t c : text) {
    adv.push_back(font->GetCharWidth(c));
    width += adv.back();
  }
  int32_t distance = section->PageParams.LineNumberDistance;
  // Without a distance of its own the section uses 180 twips when it has several columns, where
  // the gap is narrow, and 360 otherwise.
  if (distance <= 0) distance = section->Props.ColumnCount > 1 ? 180 : 360;
  // The number is right-aligned: it ends at the distance left of the line's first character, so
  // numbers of different lengths share their right edge.
  const int32_t x =
      p.X + DocView(p.Doc).ApplyZoom(p.Line.GetCharX(0)) - width - DocView(p.Doc).TwipsToPixelsX(distance);
  const int32_t baseline = Baseline(p, p.Format, true);
  const uint8_t mode = p.Mode;
  const TColor color = p.TextColor;
  // DrawWithEffects takes its colour from the shared TextColor, so the number's colour is put
  // there for the call and the old one restored afterwards.
  p.TextColor = ResolveTextColor(p, CharPropOr(f, cpColor, AutoColor), AutoColor, x);
  DrawWithEffects(p, f, *font, x, baseline - font->Ascent, text, adv, nullptr);
  p.TextColor = color;
  p.Mode = mode;
}

// ---------------------------------------------------------------------------
// The runs of the line

void ScanRuns(TLinePaint& p) {
  const TMemory& buffer = *p.Par.Text;
  const uint8_t* data = buffer.Data();
  const int32_t endByte = std::min(buffer.Length(), p.Line.ByteOffset + p.Line.ByteLength);
  int32_t runStart = 0, ci = 0;
  // Draws the pending characters and starts a new run. It must be called before the format
  // changes, because FlushRun draws with the current p.Format; a change made first would apply to
  // text that comes before it.
  auto flush = [&]() {
    FlushRun(p, runStart, ci - runStart);
    runStart = ci;
  };
  auto setColors = [&]() {
    p.TextColor = ResolveTextColor(p, CharPropOr(p.Format, cpColor, AutoColor), p.Highlight, p.CharX(ci));
  };
  setColors();
  bool symbolField = false;
  int32_t savedFont = 0;
  for (int32_t at = p.Line.ByteOffset; at < endByte; at += ItemSizeAt(data + at)) {
    const uint8_t* q = data + at;
    if (!IsCodeAt(q)) {
      const char16_t c = CharAt(q);
      // When only words are underlined, each space starts a new run.
      if (c == u' ' && CharPropOr(p.Format, cpUnderline, 0) == ulWords) {
        flush();
      }
      ++ci;
      // The symbol font holds for just the one character after the field's start. It is drawn at
      // once and the run's own font put back.
      if (symbolField) {
        flush();
        p.Format[cpFont] = savedFont;
        symbolField = false;
      }
      continue;
    }
    const uint8_t code = CodeAt(q);
    const int32_t value = CodeValueAt(q);
    if (IsFormatCode(code)) {
      // These two codes change nothing that is drawn here, so they do not split the run.
      if (code == cpCharStyle || code == cpLanguage) continue;
      flush();
      // A font code between the field's start and its character must not replace the symbol font,
      // so it is kept and takes effect after that character.
      if (code == cpFont && symbolField) {
        savedFont = value;
        continue;
      }
      p.Format[code] = value;
      if (code == cpHighlight) p.Highlight = value;
      setColors();
      continue;
    }
    if (code == icFieldStart || code == icFieldEnd) {
      const TField* field = TField::FromHandle(static_cast<uint32_t>(value));
      if (field && field->Kind == fkBookmark) PaintBookmarkMark(p, *field, ci, code == icFieldStart);
      if (field && code == icFieldStart && field->IsIndexEntry()) PaintIndexEntryMark(p, ci);
    }
    if (code == icFieldStart) {
      const TField* field = TField::FromHandle(static_cast<uint32_t>(value));
      if (field && field->Kind == fkField && field->TypeId == ftSymbol) {
        const int32_t font = GetLineObjectServices().GetSymbolFieldFont(*field);
        if (font > 0) {
          flush();
          if (!symbolField) savedFont = p.Format[cpFont];
          p.Format[cpFont] = font;
          symbolField = true;
        }
      }
      continue;
    }
    if (code == icFieldEnd) continue;
    if (!IsObjectCode(code)) continue;
    // An object: flush what is pending, then the object alone.
    flush();
    const char16_t kind = ObjectCodeChar(code, value);
    const int32_t index = ci;
    ++ci;
    runStart = ci;
    switch (kind) {
      case chParMark:
      case chCellEnd:
      case chRowEnd:
      case chNonBreakingSpace:
      case chNonBreakingHyphen:
        // Spaces and hyphens that do not break are always drawn as text, while paragraph, cell and
        // row end marks are drawn only when marks are shown.
        if (kind == chNonBreakingSpace || kind == chNonBreakingHyphen || p.Marks) {
          TCharFormat fallback;
          FlushRun(p, index, 1, p.Marks && MarkNeedsFallback(p, index, fallback) ? &fallback : nullptr);
        }
        break;
      case chSectionBreak:
      case chColumnBreak:
      case chPageBreak:
        if (p.Marks && p.Pass(pmBackground)) PaintBreakLabel(p, index, kind, static_cast<uint32_t>(value));
        break;
      case chLineBreak:
        if (p.Marks && p.Pass(pmBackground)) PaintLineBreakArrow(p, index);
        break;
      case chTab: {
        if (p.Marks && p.Pass(pmBackground)) PaintTabArrow(p, index);
        if (p.Pass(pmText)) PaintTabLeader(p, index, static_cast<uint8_t>((value >> 8) & 0xFF));
        // Underlines continue across the tab.
        if (CharPropOr(p.Format, cpUnderline, 0) != ulNone && p.Pass(pmOverlay)) {
          const uint8_t mode = p.Mode;
          // Limits FlushRun to the underline and strikethrough. In a call that combines the passes
          // it would otherwise draw the tab's placeholder as text too.
          p.Mode = pmOverlay;
          FlushRun(p, index, 1);
          p.Mode = mode;
        }
        break;
      }
      case chOptionalHyphen:
        // An optional hyphen that was given width by the layout is in use and drawn like text. One
        // without width shows only its small mark, and only while marks are shown.
        if (p.Line.XBefore(index + 1) > p.Line.XBefore(index))
          FlushRun(p, index, 1);
        else if (p.Marks && p.Pass(pmOverlay))
          PaintOptionalHyphenMark(p, index);
        break;
      case chNoteReference: {
        if (p.Pass(pmText)) {
          std::u16string number = GetLineObjectServices().GetNoteReferenceText(p.Par, p.Line.FirstChar + index);
          if (number.empty()) number = u"?";
          const TRunFont rf = SelectRunFont(p, p.Format);
          if (rf.Font) {
            const int32_t top = TextTop(p.Format, *rf.Font, Baseline(p, p.Format, false));
            int32_t x = p.CharX(index);
            std::vector<int32_t> adv;
            for (char16_t c : number) adv.push_back(rf.Font->GetCharWidth(c));
            DrawWithEffects(p, p.Format, *rf.Font, x, top, number, adv, nullptr);
            if (p.Marks && p.Pass(pmBackground) && !adv.empty()) {
              const TRect box = Rect(x, top, x + adv[0], top + rf.Font->LineHeight);
              p.Dc.FrameRect(box);
            }
          }
        }
        break;
      }
      case chShape: {
        if (!p.Pass(pmBackground)) break;
        TShape* shape = TShape::FromHandle(static_cast<uint32_t>(value));
        TInlineShapeMetrics m;
        if (!shape || !shape->Picture || !GetLineObjectServices().GetInlineShapeMetrics(uint32_t(value), m)) break;
        const int32_t x0 = p.CharX(index), x1 = p.CharX(index + 1);
        // The scale is in percent, so a height of 1000 twips at 50 becomes 500 before it is turned
        // into pixels. The picture then stands on the baseline.
        int32_t h = DocView(p.Doc).TwipsToPixelsY(MulDiv(m.Height, m.ScaleY, 100));
        // A picture bullet has the height the line was laid out with.
        if (p.LabelLine)
          if (const auto* label = dynamic_cast<const TAutoListPar*>(&p.Par)) {
            int32_t width = 0, height = 0;
            if (GetLabelPictureSize(*label, width, height)) h = DocView(p.Doc).TwipsToPixelsY(height);
          }
        const int32_t baseline = Baseline(p, p.Format, false);
        TPicturePaint paint;
        paint.Rect = Rect(x0, baseline - h, x1, baseline);
        paint.AutoColor = PaletteColor(csAutoText, clBlack);
        paint.Faded = p.Dimmed;
        paint.Printing = PaintsAsPrinted(p.Doc, p.Dc);
        paint.Selected = !p.Preview && !paint.Printing && !p.LabelLine &&
                         IsOnlySelectedChar(p.Doc, MakePos(p.Par.GetIndex(), p.Line.FirstChar + index));
        shape->Picture->Paint(p.Dc, paint);
        break;
      }
      default: break;
    }
  }
  // The last run has no code after it to trigger its drawing.
  flush();
  // A line ending in an automatic hyphen shows it after its last character.
  if ((p.Line.Flags & lfHyphenated) && p.Pass(pmText)) {
    // The hyphen is not part of the paragraph's text, so it has no index of its own. It is placed
    // at CharX(Line.Count), the right edge of the last character, in the format left over from the
    // scan.
    const TRunFont rf = SelectRunFont(p, p.Format);
    if (rf.Font) {
      const int32_t top = TextTop(p.Format, *rf.Font, Baseline(p, p.Format, false));
      std::vector<int32_t> adv{rf.Font->GetCharWidth(u'-')};
      DrawWithEffects(p, p.Format, *rf.Font, p.CharX(p.Line.Count), top, u"-", adv, nullptr);
    }
  }
}

// The text the line shows: the paragraph's characters, with the mark glyphs
// when marks are shown (and spaces for objects that draw themselves).
void MakeShownText(TLinePaint& p) {
  TParText text(p.Par);
  p.Shown.assign(text.Text + p.Line.FirstChar, static_cast<size_t>(p.Line.Count));
  for (char16_t& c : p.Shown) {
    const char16_t glyph = MarkGlyph(c);
    if (p.Marks && glyph) {
      c = glyph;
      continue;
    }
    switch (c) {
      case chNonBreakingSpace: c = u' '; break;
      case chNonBreakingHyphen:
      case chOptionalHyphen: c = u'-'; break;
      default:
        // Tabs, pictures and other control characters become spaces, which keeps one entry for
        // each character while the object itself is drawn by ScanRuns.
        if (c < 0x20) c = u' ';
        break;
    }
  }
  // A mark glyph the run's font lacks is drawn in a font that has it: the
  // mark is then replaced by a plain character of its width.
}

// The background spans of the line: made in the background pass, read by
// the text pass for readable colours, freed by the overlay pass.
void SaveSpans(TLinePaint& p) {
  TMemory& m = p.Line.MakeBackgroundSpans();
  // Emptied first, so that a repeated background pass replaces the old spans instead of adding to
  // them.
  m.SetLength(0);
  for (const TLinePaint::TSpan& s : p.Spans) {
    // Three 32-bit values, 12 bytes in all. LoadSpans reads the same layout, so the two must
    // change together.
    const int32_t record[3] = {s.From, s.To, static_cast<int32_t>(s.Color)};
    const int32_t at = m.Length();
    m.SetLength(at + 12);
    std::memcpy(m.Data() + at, record, 12);
  }
}

void LoadSpans(TLinePaint& p) {
  const TMemory* spans = p.Line.GetBackgroundSpans();
  // Without stored spans the text pass still works, and BackgroundAt answers with the page colour
  // everywhere.
  if (!spans) return;
  const TMemory& m = *spans;
  for (int32_t at = 0; at + 12 <= m.Length(); at += 12) {
    int32_t record[3];
    std::memcpy(record, m.Data() + at, 12);
    p.Spans.push_back({record[0], record[1], static_cast<TColor>(record[2])});
  }
}

void PaintListLabel(TLinePaint& p) {
  TPar* label = p.Par.ListLabel;
  if (!label || !label->Lines || label->Lines->Count() == 0) return;
  TLine& ll = *static_cast<TLine*>(label->Lines->Items(0));
  // The label's paragraph and line borrow the owner's format, box and heights while they are
  // painted, and everything is put back at the end. A return added between here and there would
  // leave the label with the owner's measures.
  const TParFormat savedFormat = label->Format;
  TParFormat f = p.Par.Format;
  ParFormatSetProp(f, ppAlignment, 0);
  label->Format = f;
  void* box = ll.Box;
  const int32_t index = ll.Index, ascent = ll.Ascent, descent = ll.Descent, height = ll.Height;
  // The label stands on the text's baseline: below the space and border
  // above the owner's first line, which the label's own line does not have.
  const int32_t topSpace = p.Line.GetTopSpace();
  ll.Box = p.Line.Box;
  ll.Ascent = p.Line.Ascent;
  ll.Descent = p.Line.Descent;
  // The owner's top space is taken off the height and added to the y given to Paint, so the
  // label's baseline falls on that of the text.
  ll.Height = p.Line.Height - topSpace;
  const int32_t width = ll.GetCharX(ll.Count) - ll.GetCharX(0);
  // Places the label so that it ends where the owner's text begins: with text at 100, a width of
  // 20 and a first character at 5 the offset is 75, and the label covers 80 to 100. The box's
  // pixel left is taken off because the nested Paint adds it again.
  const int32_t x = p.X - p.Box.PixelLeft + DocView(p.Doc).ApplyZoom(p.Line.GetCharX(0) - width - ll.GetCharX(0));
  if (ListItemsSelected(p.Doc) && p.Pass(pmBackground) && DocSelection(p.Doc).Selection) {
    TTextPos start{p.Par.GetIndex(), 0};
    if (PosInFragment(start, *DocSelection(p.Doc).Selection)) {
      const int32_t l = x + p.Box.PixelLeft + DocView(p.Doc).ApplyZoom(ll.GetCharX(0));
      DocView(p.Doc).AddHighlightRect(Rect(l, p.Y, l + DocView(p.Doc).ApplyZoom(width), p.Y + p.H));
    }
  }
  ll.Paint(p.Dc, x, p.Mode, p.Y + DocView(p.Doc).TwipsToPixelsY(topSpace));
  ll.Box = box;
  ll.Index = index;
  ll.Ascent = ascent;
  ll.Descent = descent;
  ll.Height = height;
  label->Format = savedFormat;
}

}  // namespace

bool UseDirectWrite(const TDoc& doc) {
  // Glyph runs are used only for render settings 3 and 4, and not in preview mode.
  return Direct2DAvailable() && (TxtRender() == 3 || TxtRender() == 4) && !DocCore(doc).Mode(mfPreview);
}

bool PaintsAsPrinted(const TDoc& doc, const TCanvas& dc) { return DocView(doc).PrintPreview || dc.IsPrintDevice(); }

bool MarksShown(const TDoc& doc, const TCanvas& dc) {
  return (ViewOptions.Flags & vfSpecialSymbols) && !PaintsAsPrinted(doc, dc);
}

void SetLineBoxQuery(TLineBoxQuery query) { g_boxQuery = query; }

// Returns false with nothing drawn when there is no font or the character does not fit the area.
// Otherwise the character is centred on its cell: a width of 30 over a cell from 100 to 110 starts
// at 90.
bool DrawAnimationChar(TDoc& doc, TCanvas& dc, char16_t c, const TCharFormat& format, int32_t size, TColor color,
                       const TRect& cell, const TRect& area, int32_t minTop) {
  TFontManager* manager = FontManager();
  if (!manager) return false;
  TSharedFont* font = manager->SelectSharedFont(format, DocView(doc).FontSizeToLogicalHeight(std::max(size, 1)));
  if (!font) return false;
  SetCanvasFont(dc, *font, color);
  const std::u16string text(1, c);
  const TSize extent = dc.TextExtentW(text);
  const int32_t w = extent.cx, h = std::max(extent.cy, font->LineHeight);
  if (w > area.Right - area.Left || h > area.Bottom - area.Top) return false;
  // Centred over the character's own cell, never above the text area.
  const int32_t x = (cell.Left + cell.Right) / 2 - w / 2;
  const int32_t top = std::max((cell.Top + cell.Bottom) / 2 - h / 2, minTop);
  dc.Brush.Style = TBrushStyle::bsClear;
  dc.TextOutW(x, top, text);
  return true;
}

void SetPaintSpellingService(TPaintSpellingService* service) { g_spelling = service ? service : &g_nullSpelling; }
TPaintSpellingService& GetPaintSpellingService() { return *g_spelling; }

// One option value holds both parts of the mark: the colour in the low 24 bits and the style in
// the byte above, which SpellMarkStyle limits to 4.
TColor SpellMarkColor() { return GeneralOptions.SCUL & 0xFFFFFF; }
int SpellMarkStyle() { return std::min<int>(GeneralOptions.SCUL >> 24, 4); }
int SpellMarkDivisor(int style) {
  // Style 0 leaves the rows beside the stroke unblended. From 1 to 4 the blend grows stronger,
  // from one sixteenth of the mark colour to one half.
  static const int divisors[5] = {1, 16, 8, 4, 2};
  return divisors[std::clamp(style, 0, 4)];
}

void TLine::Paint(TCanvas& dc, int32_t x, uint8_t mode, int32_t y) {
  if (!Par || !Par->Doc || !Par->Text) return;
  KeepInsidePar();
  TLinePaint p(*this, dc);
  TDoc& doc = *Par->Doc;
  // Set for the length of the call, so every return after this line has to clear it, as the early
  // ones below do.
  Flags |= lfPainting;
  p.Preview = DocCore(doc).Mode(mfPreview);
  if (!g_boxQuery || !g_boxQuery(*this, p.Box)) {
    // The line's available width leaves the right indent out.
    p.Box = TLineBoxGeometry{};
    // The indent is added back because ParagraphArea takes it off again at the right edge. A width
    // of 9000 with an indent of 360 gives a box of 9360.
    const int32_t right = ParFormatGetProp(Par->Format, ppRightIndent);
    p.Box.PixelWidth = DocView(doc).TwipsToPixelsX(AvailableWidth + (right == UndefinedProp ? 0 : right));
  }
  p.X = x + p.Box.PixelLeft;
  p.Y = y;
  p.H = GetPixelHeight();
  p.Mode = mode;
  p.LabelLine = (Par->Flags & pfListLabel) != 0;
  TServiceBitmap* sb = ServiceBitmap();
  if (!p.Preview && sb && &sb->Canvas() == &dc) p.Bitmap = sb;
  if (p.Bitmap) {
    // Only a line that meets the area being repainted is drawn.
    const TRect& c = p.Bitmap->Clip;
    // The margin of 5 pixels on each side keeps lines whose marks or glyphs reach a little outside
    // their box from being skipped.
    const TRect r = Rect(p.X - 5, y - 5, p.X + p.Box.PixelWidth + 5, y + p.H + 5);
    if (r.Right <= c.Left || r.Left >= c.Right || r.Bottom <= c.Top || r.Top >= c.Bottom) {
      Flags &= ~lfPainting;
      return;
    }
  }
  // Exact positions are used only when text or overlay is painted as a pass of its own; a call
  // that combines passes draws at whole pixels.
  p.DirectWrite = UseDirectWrite(doc) && (mode == pmText || mode == pmOverlay);
  if (p.DirectWrite && !GlyphRunRendererAvailable()) {
    // The renderer failed: everything goes the whole-pixel way from now on.
    DisableDirectWrite();
    p.DirectWrite = false;
  }
  if (DocSections(doc).IsParLeftOut(Par->GetIndex())) {
    Flags &= ~lfPainting;
    return;
  }
  p.Dimmed = DocSections(doc).IsParDimmed(Par->GetIndex());
  p.Marks = MarksShown(doc, dc);
  p.Format = DocCore(doc).GetCharFormat(StartFormat);
  p.Highlight = CharPropOr(p.Format, cpHighlight, AutoColor);
  MakeShownText(p);
  FitScreenWidths(*this);

  // Shading fills the whole paragraph area, so it goes first; later it would cover the label, the
  // highlights and the text.
  if (p.Pass(pmBackground)) PaintShading(p);
  if (HasListLabel()) PaintListLabel(p);
  if (p.Pass(pmBackground) && !p.Dimmed) {
    PaintHighlights(p);
    PaintFieldShading(p);
  }
  // The spans are complete only after shading, highlights and field shading, and a combined call
  // already has them in memory. Only a call without the background bit needs to load them.
  if (p.Pass(pmBackground)) {
    SaveSpans(p);
  } else {
    LoadSpans(p);
  }
  if (p.Pass(pmBackground)) {
    CollectSelection(p);
    CollectSearchMarks(p);
    PaintParPropertyMarker(p);
  }
  // Only a separate background pass widens the band, which grows to take in the top and bottom of
  // each line painted this way.
  if (mode == pmBackground) {
    DocView(doc).RepaintBandTop = std::min(DocView(doc).RepaintBandTop, y);
    DocView(doc).RepaintBandBottom = std::max(DocView(doc).RepaintBandBottom, y + p.H);
  }
  PaintLineNumber(p);
  ScanRuns(p);
  // Follows ScanRuns because that is what collects the underlines. The line's stored spans are
  // freed at the end, so a text pass after the overlay pass would find none.
  if (p.Pass(pmOverlay)) {
    PaintBarTabs(p);
    PaintUnderlines(p);
    PaintSpellingMarks(p);
    PaintBorders(p);
    FreeBackgroundSpans();
  }
  Flags &= ~lfPainting;
}
