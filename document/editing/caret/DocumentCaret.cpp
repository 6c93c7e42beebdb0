// The caret of a document: locating its line, storing and refreshing it,
// its shape and pixel position, and keeping it in view.
#include <algorithm>
#include <vector>

#include "document/editing/caret/CaretBitmap.h"
#include "document/editing/formatruns/FormatRuns.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "platform/base/Clock.h"

namespace {

// The test takes in both ends of the range, so it relies on the codes from chParMark to
// chPageBreak all being breaks; SetCaret uses it to step back before one.
bool IsBreakChar(char16_t c) { return c >= chParMark && c <= chPageBreak; }

// Bit of the general flags that default to on: "Italic cursors and mouse
// pointers".
constexpr uint32_t gfdItalicCursors = 1u << 13;

int32_t Height(const TRect& r) { return r.Bottom - r.Top; }

// A line of a laid-out paragraph; nil when there is none.
TLine* LineOf(const TDoc& doc, int32_t par, int32_t line) {
  // Both indexes are checked before they are used, so callers may pass a caret that was never
  // located; LocateLine passes line -1 on purpose for a paragraph without lines.
  if (par < 0 || par >= DocCore(doc).ParCount()) return nullptr;
  const TPar* p = DocCore(doc).GetPar(par);
  if (line < 0 || line >= p->GetLineCount()) return nullptr;
  return DocCore(doc).GetLine(par, line);
}

}  // namespace

void TDocSelection::LocateLine(TCaretPos& pos, bool preferEarlier) {
  TDoc& doc = Doc();
  if (pos.Pos.Par < 0 || pos.Pos.Par >= ParCount()) return;
  TDocViewService& view = GetDocViewService();
  // The mode is off just while layout may run. The early return stands before this push, which
  // keeps it paired with the PopMode below.
  PushModeOff(mfInterfaceRefresh);
  TPar* par = GetPar(pos.Pos.Par);
  // The pages never place a header's or footer's paragraphs (the edited
  // container is laid out on its page by itself): laying pages out for one
  // would lay out the whole document and take the edited container's lines
  // to the other pages that show it.
  if (!par->IsPlaced() && GetStoryOfPar(pos.Pos.Par) != stHeadersFooters) {
    view.EnsureParLaidOut(doc, pos.Pos.Par);
    // Pages are laid out in growing batches until the paragraph is placed
    // or no new page comes.
    for (int32_t batch = 2; !par->IsPlaced(); batch *= 2) {
      // With 10 pages the first round asks for pages 10 to 12; if that gives 12 pages, the next
      // asks for 12 to 16, then 16 to 24.
      const int32_t before = view.PageCount(doc);
      view.Paginate(doc, before, before + batch);
      // An unchanged page count means the document has no more pages to give. The limit on batch
      // ends the loop long before the doubling could overflow.
      if (view.PageCount(doc) == before || batch > (1 << 20)) break;
    }
  }
  PopMode();
  const int32_t line = par->GetLineCount() > 0 ? par->FindLineOfChar(pos.Pos.Offset, pos.Line, preferEarlier) : -1;
  TLine* located = LineOf(doc, pos.Pos.Par, line);
  if (!located) {
    pos.Line = 0;
    pos.Page = 0;
    return;
  }
  pos.Line = line;
  const int32_t page = view.PageOfLine(doc, *located);
  pos.Page = page < 0 ? 0 : page;
}

// Clamps the target to the document, locates its line and hands it to SetCaret. An offset equal to
// CharCount is allowed, which is the place behind the last character.
void TDocSelection::PlaceCaret(int32_t par, int32_t offset, int32_t linePreference, uint32_t flags) {
  par = std::clamp(par, 0, ParCount() - 1);
  // A merged-over cell cannot hold the caret, so it moves forward to the next paragraph that is
  // not a continuation, and to its start. The walk ends at the last paragraph in any case.
  while (par + 1 < ParCount() && DocTables(Doc()).IsMergedCellContinuation(par)) {
    ++par;
    offset = 0;
  }
  TCaretPos pos{MakePos(par, std::clamp(offset, 0, GetPar(par)->CharCount)), 0, linePreference};
  LocateLine(pos, false);
  SetCaret(pos, flags);
}

// Takes just the paragraph and offset from pos. Line and page are worked out again, because a
// stored position may be older than the present layout.
void TDocSelection::RestoreCaret(const TCaretPos& pos, uint32_t flags) {
  PlaceCaret(pos.Pos.Par, pos.Pos.Offset, 0, flags);
}

void TDocSelection::PlaceCaretAt(const TTextPos& pos, uint32_t flags) {
  PlaceCaret(pos.Par, pos.Offset, LineNotLocated, flags);
}

// Stores the caret and refreshes what depends on it. Flag 1 skips the refresh if nothing changed
// and the caret is in view, 2 lets the caret stay behind a line's closing break, 4 collapses the
// selection to the caret, 8 leaves out format, shape, pixel position and scrolling, and 0x10
// stamps a navigation jump. A caller that passes 8 and needs the pixel position must call
// UpdateCaretShape and UpdateCaretPixelPos itself.
void TDocSelection::SetCaret(const TCaretPos& pos, uint32_t flags) {
  TDoc& doc = Doc();
  // The mask keeps the tick count within the positive range of a signed 32-bit value.
  // UpdateCaretShape takes any nonzero stamp as a navigation target.
  if (flags & 0x10) NavigationStamp = GetTickCount() & 0x7fffffff;
  if (!Mode(mfBuildingListSelection)) SetMode(mfSelectionKept, false);
  const TCaretPos previous = Caret;
  Caret = pos;
  // With nothing selected there is nothing to collapse, and dropping the flag also lets the skip
  // test further down succeed.
  if (!HasSelection()) flags &= ~4u;
  if (flags & 4) {
    Selection->Reset();
    MakeEmptyRange(*Selection->GetItem(0), Caret.Pos.Par, Caret.Pos.Offset);
    // The pointer may rest over text that was selected.
    if (DocState(doc).Window) GetMainWindowService().RequestCursorRefresh();
  }
  // The word just typed is checked once the caret leaves it.
  if (DocProofing(doc).SpellPending) {
    // Both ends of the word still count as inside: for a word at offset 10 with length 5, a caret
    // from 10 to 15 leaves it pending, while 9 or 16 has it checked.
    const TTextPos& w = DocProofing(doc).SpellPendingWord.Start.Pos;
    if (HasSelection() || Caret.Pos.Par != w.Par || Caret.Pos.Offset < w.Offset ||
        Caret.Pos.Offset > w.Offset + DocProofing(doc).SpellPendingWord.Length)
      DocProofing(doc).CheckPendingWord(true);
  }
  // A caret at the end of a drop cap stands on the line after it.
  if (Caret.Line == 0 && Caret.Pos.Par >= 0 && Caret.Pos.Par < ParCount())
    if (TField* dropCap = DocFormats(doc).GetDropCapField(Caret.Pos.Par)) {
      TTextRange range;
      DocFields(doc).GetFieldRange(dropCap, range);
      // The offset stays the same and just the line changes, since the end of the drop cap and the
      // start of the text beside it share one offset.
      if (range.End.Pos.Offset == Caret.Pos.Offset) Caret.Line = 1;
    }
  // A caret behind a break at the end of a line shows before the break.
  if (!(flags & 2) && !HasSelection() && Caret.Pos.Par >= 0 && Caret.Pos.Par < ParCount()) {
    TLine* line = LineOf(doc, Caret.Pos.Par, Caret.Line);
    if (line && Caret.Pos.Offset > 0 && Caret.Pos.Offset == line->FirstChar + line->Count &&
        IsBreakChar(GetParChar(Caret.Pos.Par, Caret.Pos.Offset - 1))) {
      // For a line with FirstChar 20 and Count 10, a caret at 30 behind a break at 29 goes to 29.
      // The line is then located afresh, preferring the earlier one, as the old line index
      // belonged to the old offset.
      --Caret.Pos.Offset;
      Caret.Line = 0;
      LocateLine(Caret, true);
    }
  }
  if (!(flags & 8)) {
    bool skip = false;
    if (flags & 1) {
      skip = Caret.Line == previous.Line && !(flags & 4) && !Mode(mfTypingFormatChosen) && Caret.Pos == previous.Pos;
      if (skip) {
        // IsCaretRectInView reads CaretX and CaretY, and a new layout can move an unchanged caret,
        // so the pixel position is renewed before the test.
        UpdateCaretPixelPos();
        skip = IsCaretRectInView();
      }
    }
    if (!skip) {
      if (!HasSelection() && Caret.Pos.Par >= 0 && Caret.Pos.Par < ParCount()) {
        // The formats come first because UpdateCaretShape reads CurrentCharFormat when nothing is
        // selected. The shape then gives the hot spot and ascent that UpdateCaretPixelPos needs,
        // and scrolling needs the finished pixel position.
        DocFormats(doc).SelectionParFormat = GetPar(Caret.Pos.Par)->Format;
        if (!Mode(mfKeepCurrentFormat)) {
          DocFormats(doc).CurrentCharFormat = DocFormats(doc).GetCharFormatAt(Caret.Pos);
          SetMode(mfTypingFormatChosen, false);
        }
      }
      if (!Mode(mfNoCaretShape)) UpdateCaretShape();
      UpdateCaretPixelPos();
      ScrollCaretIntoView(Mode(mfSingleTypingStep) ? 3 : 0);
      GetMainWindowService().MarkUiDirty();
    }
  }
  // With Spotlight on, the lit text follows the caret.
  if (!Mode(mfKeepView) && DocView(doc).IsSpotlightOn()) {
    TFormatRunState& state = FormatRunState(doc);
    TTextRange lit;
    DocFormats(doc).GetSpotlightRange(lit);
    // Comparing with the stored range spares a repaint for each caret step that stays within the
    // same lit text.
    if (!RangesEqual(lit, state.SpotlightRange) || Mode(mfSpotlightRecenter)) {
      state.SpotlightRange = lit;
      GetDocViewService().Repaint(doc);
    }
  }
  SetMode(mfKeyboardLayoutSwitched, false);
  // INT32_MIN stands for no cell. The remembered paragraph is kept just while the caret is in the
  // same table cell; the range check comes before InSameCell because paragraphs may have been
  // removed since.
  if (NavigationCellPar != INT32_MIN && !(DocTables(doc).IsTablePar(Caret.Pos.Par) && NavigationCellPar < ParCount() &&
                                          DocTables(doc).InSameCell(NavigationCellPar, Caret.Pos.Par)))
    NavigationCellPar = INT32_MIN;
}

// Measures the font at the caret and derives the caret's geometry from it. It fills CaretFormat,
// the font metrics and CaretGeometry, which UpdateCaretPixelPos and GetCaretRect read, so it has
// to run before them whenever the format may have changed.
void TDocSelection::UpdateCaretShape() {
  TDoc& doc = Doc();
  // Without a selection the caret follows the current typing format, so a format chosen before
  // typing shows in its height at once.
  CaretFormat = HasSelection() || (Mode(mfApplyingPostActions) && !Mode(mfKeepCurrentFormat))
                    ? DocFormats(doc).GetCharFormatAt(Caret.Pos)
                    : DocFormats(doc).CurrentCharFormat;
  const TCharFormat defaults = GetDefaultCharFormat();
  int32_t size = CaretFormat[cpSize] == UndefinedProp ? defaults[cpSize] : CaretFormat[cpSize];
  const bool smallCaps = CaretFormat[cpSmallCaps] == 1;
  const bool script = CaretFormat[cpScript] == 1 || CaretFormat[cpScript] == 2;
  // The factor for both together is the product of the other two, 80 * 65 / 100 = 52. A size of 20
  // becomes 10, 16 or 13 in the order of the branches, as integer division drops the fraction.
  if (smallCaps && script)
    size = size * 52 / 100;
  else if (smallCaps)
    size = size * 80 / 100;
  else if (script)
    size = size * 65 / 100;
  const int32_t logicalHeight = DocView(doc).FontSizeToLogicalHeight(size);
  CaretFontItalic = CaretFormat[cpItalic] == 1;
  if (TFontManager* fonts = FontManager()) {
    TCharFormat format = CaretFormat;
    // Defaults are filled into a copy, because CaretFormat must keep its undefined values:
    // UpdateCaretPixelPos tests cpOffset for one.
    CharFormatFillUndefined(format, defaults);
    const TTextMetric& m = fonts->SelectSharedFont(format, logicalHeight)->Metrics;
    CaretFontHeight = m.tmHeight;
    CaretFontAscent = m.tmAscent;
    CaretFontDescent = m.tmDescent;
  } else {
    // Without fonts: the em height, four fifths above the baseline.
    CaretFontHeight = -logicalHeight;
    // The descent is the remainder, so the two always add up to the height: a logical height of
    // -20 gives height 20, ascent 16 and descent 4.
    CaretFontAscent = CaretFontHeight * 4 / 5;
    CaretFontDescent = CaretFontHeight - CaretFontAscent;
  }
  TCaretFont font{CaretFontHeight, CaretFontDescent, CaretFontItalic, smallCaps};
  TCaretShapeState state;
  state.Overtype = false;
  state.NavigationTarget = NavigationStamp != 0;
  state.ItalicCursors = (GeneralOptions.FlagsDOn & gfdItalicCursors) != 0;
  state.Dpi = UiMetrics.Dpi > 0 ? UiMetrics.Dpi : 96;
  state.SystemCaretWidth = SystemCaretWidth();
  // A document that is not active gets its geometry without any drawing, because the one shared
  // bitmap holds the active document's caret.
  const TCaretGeometry geo =
      RenderCaretBitmap(CurrentCaretOptions(), font, state, DocState(doc).IsActive() ? &CaretBitmap() : nullptr);
  CaretGeometry[0] = geo.Width;
  CaretGeometry[1] = geo.Height;
  CaretGeometry[2] = geo.HotX;
  CaretGeometry[3] = geo.HotY;
}

// Sets CaretX and CaretY to the top left corner of the caret bitmap, in the same document pixels
// as ViewOrigin. It finds the baseline, goes up by the ascent, then applies script, raise and hot
// spot. Caret.Line must be located and UpdateCaretShape must have run.
void TDocSelection::UpdateCaretPixelPos() {
  TDoc& doc = Doc();
  TLine* line = LineOf(doc, Caret.Pos.Par, Caret.Line);
  if (!line) {
    CaretX = -CaretGeometry[2];
    CaretY = -CaretGeometry[3];
    return;
  }
  const TPoint origin = GetDocViewService().LineBoxOrigin(doc, *line);
  // The clamp keeps XBefore within the line even if the offset lies outside it.
  const int32_t index = std::clamp(Caret.Pos.Offset - line->FirstChar, 0, line->Count);
  CaretX = LineXToPixels(line->XBefore(index), DocZoom(doc).Zoom) + origin.X - CaretGeometry[2];
  const TParFormat& format = GetPar(Caret.Pos.Par)->Format;
  const int32_t spacing = ParFormatGetProp(format, ppLineSpacing);
  const int32_t rule = ParFormatGetProp(format, ppLineRule);
  const int32_t top = line->Y + line->GetTopSpace();
  int32_t y;
  // A negative spacing under rule 0 fixes the baseline at four fifths of its amount, whatever the
  // line's own ascent: -240 puts it 192 twips below the top.
  if (rule == 0 && spacing != UndefinedProp && spacing < 0) {
    y = DocView(doc).TwipsToPixelsY(top + -spacing * 4 / 5) + origin.Y;
  } else {
    y = DocView(doc).TwipsToPixelsY(top) + origin.Y + DocView(doc).TwipsToPixelsY(line->Ascent);
    // Under rule 1, 240 is the full line, and less than that lifts the baseline by the missing
    // share of the descent: spacing 180 with a descent of 8 pixels lifts it by 8 * 60 / 240 = 2.
    if (rule == 1 && spacing != UndefinedProp && spacing < 240)
      y -= DocView(doc).TwipsToPixelsY(line->Descent) * (240 - spacing) / 240;
  }
  const bool smallCaps = CaretFormat[cpSmallCaps] == 1;
  // The metrics were taken from the reduced font, so dividing by 80 percent brings an ascent of 16
  // back to 20.
  const int32_t a = smallCaps ? CaretFontAscent * 100 / 80 : CaretFontAscent;
  const int32_t d = smallCaps ? CaretFontDescent * 100 / 80 : CaretFontDescent;
  // Script 1 puts the caret's top at the full-size ascent: a = 13 gives 20 pixels above the
  // baseline. Script 2 puts its bottom at the full-size descent: with a = 13 and d = 4 the change
  // is 6 - 17 = -11, so the caret reaches from 11 above the baseline to 6 below it.
  if (CaretFormat[cpScript] == 1)
    y -= a * 100 / 65;
  else if (CaretFormat[cpScript] == 2)
    y += d * 100 / 65 - (a + d);
  else
    y -= a;
  const int32_t raise = CaretFormat[cpOffset] == UndefinedProp ? 0 : CaretFormat[cpOffset];
  // The raise times 20 is in twips. The height of the upper indicator mark is taken off as well,
  // so that the caret's body and not the mark meets the text.
  y -= DocView(doc).TwipsToPixelsY(raise * 20) + CaretGeometry[3];
  CaretY = y;
}

// The bitmap's box with a margin of 14 pixels left and right and 2 above and below: a caret 2 wide
// at x 100 gives 86 to 116. It is only as fresh as the last UpdateCaretPixelPos.
TRect TDocSelection::GetCaretRect() const {
  return TRect{CaretX - 14, CaretY - 2, CaretX - 14 + CaretGeometry[0] + 28, CaretY - 2 + CaretGeometry[1] + 4};
}

bool TDocSelection::IsCaretRectInView() const {
  const TDoc& doc = Doc();
  // With no window there is nothing to scroll, so the caret counts as in view; IsRangeVisible
  // answers the opposite in that case.
  if (!DocState(doc).Window) return true;
  const TRect r = GetCaretRect();
  return r.Left >= DocView(doc).ViewOrigin.X && r.Top >= DocView(doc).ViewOrigin.Y &&
         r.Right <= DocView(doc).ViewOrigin.X + DocState(doc).Window->ClientWidth() &&
         r.Bottom <= DocView(doc).ViewOrigin.Y + DocState(doc).Window->ClientHeight();
}

// Modes 0, 1 and 2 hold the caret's line near the top, in the middle or near the bottom of the
// window; 3 scrolls just as far as needed. Previews, documents the host does not have open and
// option values out of range get 3.
int TDocSelection::GetCaretScrollMode() const {
  if (Mode(mfPreview) || DocView(Doc()).PrintPreview || !GetDocumentHost().IsOpenDocument(Doc())) return 3;
  const int32_t m = EditOptions.PrefCurPos;
  return m >= 0 && m <= 3 ? m : 3;
}

// Builds the rectangle that should be visible and passes it to ScrollRectIntoView. In mode 3 the
// request shapes it: 1 and 2 ask for the middle or the top of the window, 3 is typing, 4 to 6 add
// room around, above or below the caret, and 7 puts it at the bottom. CaretX and CaretY must be up
// to date.
void TDocSelection::ScrollCaretIntoView(int request) {
  TDoc& doc = Doc();
  if (!DocState(doc).Window) return;
  const int m = GetCaretScrollMode();
  if ((m <= 2 && Mode(mfNoCaretScroll)) || (m == 3 && Mode(mfKeepView))) return;
  if (DocView(doc).IsSpotlightCentered()) {
    DocView(doc).StampSpotlightMove();
    return;
  }
  TRect r = GetCaretRect();
  const int32_t windowHeight = DocState(doc).Window->ClientHeight();
  if (m <= 2) {
    if (TLine* line = LineOf(doc, Caret.Pos.Par, Caret.Line)) {
      const TPoint origin = GetDocViewService().LineBoxOrigin(doc, *line);
      // The fixed modes place the whole line's box, so the view does not shift when the caret's
      // height changes within a line.
      r.Top = origin.Y + DocView(doc).TwipsToPixelsY(line->Y);
      r.Bottom = r.Top + DocView(doc).TwipsToPixelsY(line->Height);
    }
  } else {
    const int32_t bottomBefore = r.Bottom;
    const int32_t top = r.Top, bottom = r.Bottom;
    switch (request) {
      case 4:
        // Adds two caret heights on each side: 100 to 120 becomes 60 to 160.
        r.Top = 3 * top - 2 * bottom;
        r.Bottom = 3 * bottom - 2 * top;
        break;
      case 5:
      case 6: {
        // Six caret heights, but no more than makes the rectangle as tall as the window: a caret
        // of 20 gets 120 in a window of 400, and 80 in a window of 100.
        const int32_t d = std::min(windowHeight + top - bottom, 6 * (bottom - top));
        if (request == 5)
          r.Top -= d;
        else
          r.Bottom += d;
        break;
      }
      case 7: r.Top = r.Bottom - windowHeight; break;
      default: break;
    }
    // Room above the caret for the line's ascent.
    int32_t ascent = 0;
    if (TLine* line = LineOf(doc, Caret.Pos.Par, Caret.Line))
      ascent = DocView(doc).TwipsToPixelsY(line->Ascent) * 11 / 10;
    // The cap keeps a very tall line from asking for more than the window can show: an ascent of
    // 300 pixels wants 330, but a window of 200 allows 180.
    const int32_t need = std::min(windowHeight * 9 / 10, ascent);
    r.Top = std::min(r.Top, bottomBefore - need);
    // Requests 1 and 2 ask for a certain place in the window, so they go on even when the caret is
    // already visible.
    if (request == 0 || request > 2) {
      const bool inside = r.Left >= DocView(doc).ViewOrigin.X && r.Top >= DocView(doc).ViewOrigin.Y &&
                          r.Right <= DocView(doc).ViewOrigin.X + DocState(doc).Window->ClientWidth() &&
                          r.Bottom <= DocView(doc).ViewOrigin.Y + windowHeight;
      if (inside) return;
    }
  }
  ScrollRectIntoView(r, request, false);
}

// Finds the view origin that shows r, given in document pixels, changes each axis just where r
// sticks out or the request wants a place, and keeps the result within the document.
void TDocSelection::ScrollRectIntoView(TRect r, int request, bool bandAdjust) {
  TDoc& doc = Doc();
  (void)bandAdjust;
  if (!DocState(doc).Window || DocView(doc).IsSpotlightCentered()) return;
  const int32_t w = DocState(doc).Window->ClientWidth(), h = DocState(doc).Window->ClientHeight();
  // Taken before the switch, which stretches r to the window's height; the later tests need the
  // original height.
  const int32_t rh = Height(r);
  const int m = Mode(mfNoCaretScroll) ? 3 : GetCaretScrollMode();
  switch (m) {
    case 0:
      // In modes 0 to 2 r becomes exactly as tall as the window, so the code below ends with the
      // origin at r.Top. With a window of 500 and a line of 20 at 1000, mode 0 gives 950 and mode
      // 1 gives 760, which centres the line.
      r.Top -= h / 10;
      r.Bottom = r.Top + h;
      break;
    case 1:
      r.Top += rh / 2 - h / 2;
      r.Bottom = r.Top + h;
      break;
    case 2:
      r.Bottom += h / 10;
      r.Top = r.Bottom - h;
      break;
    default: break;
  }
  const TRect v{DocView(doc).ViewOrigin.X, DocView(doc).ViewOrigin.Y, DocView(doc).ViewOrigin.X + w,
                DocView(doc).ViewOrigin.Y + h};
  int32_t x = DocView(doc).ViewOrigin.X, y = DocView(doc).ViewOrigin.Y;
  if (r.Left < v.Left) {
    x = r.Left;
    // While typing, the view goes a fifth of the window further, so that the next characters do
    // not each scroll it again.
    if (request == 3 && DocView(doc).FitMode != zfTextWidth) x -= w / 5;
  } else if (r.Right > v.Right) {
    if (r.Right - r.Left < w) {
      x += r.Right - v.Right;
      if (request == 3 && DocView(doc).FitMode != zfTextWidth) x += w / 5;
    } else {
      x = r.Left;
    }
  }
  if (r.Top < v.Top) {
    y = r.Top;
  } else if (m == 3 && (request == 1 || request == 2)) {
    // c is the greatest distance from the window's top to the bottom of r. In a window of 600,
    // request 1 allows 300, so a bottom at 500 moves the view down by 200. Request 2 allows 30, or
    // the height of r if that is more, so its top is not cut off.
    int32_t c = request == 1 ? h / 2 : h / 20;
    if (request == 2) c = std::max(c, rh);
    if (r.Bottom - v.Top > c) y += r.Bottom - v.Top - c;
    y = std::max(y, v.Top);
  } else if (r.Bottom > v.Bottom) {
    if (rh < h)
      y += r.Bottom - v.Bottom;
    else
      y = r.Top;
  }
  if (Mode(mfDiscreteScrolling) && rh < h) {
    // Goes further by a share of the free height so that scrolling comes in fewer, larger steps:
    // with 600 pixels free that is 200 in mode 3 and 60 in the others.
    const int32_t c = (h - rh) / (m == 3 ? 3 : 10);
    if (y < DocView(doc).ViewOrigin.Y)
      y -= c;
    else if (y > DocView(doc).ViewOrigin.Y && r.Bottom >= v.Bottom)
      y += c;
  }
  const TSize extent = GetDocViewService().DocumentExtent(doc);
  x = std::min(x, extent.cx - w);
  // The lower bound is applied last, so a document smaller than the window stays at 0: an extent
  // of 300 in a window of 500 gives -200, then 0.
  y = std::max(0, std::min(y, extent.cy - h));
  DocView(doc).ScrollTo(TPoint{std::max(0, x), y});
}

// Steps back one character. From the start of a paragraph it goes to the place before the previous
// one's last character, or to 0 if that one is empty. At the document's start it returns false and
// leaves pos alone.
bool TDocSelection::PrevCharPos(TTextPos& pos) const {
  if (pos.Offset > 0) {
    --pos.Offset;
    return true;
  }
  if (pos.Par <= 0) return false;
  --pos.Par;
  pos.Offset = std::max(0, GetPar(pos.Par)->CharCount - 1);
  return true;
}

// Tests the range line by line and stops at the first piece in view. Start must not lie behind
// End. Paragraphs without a place on a page are passed over, not laid out.
bool TDocSelection::IsRangeVisible(const TTextRange& range) {
  TDoc& doc = Doc();
  if (!DocState(doc).Window) return false;
  TDocViewService& view = GetDocViewService();
  const TRect v{DocView(doc).ViewOrigin.X, DocView(doc).ViewOrigin.Y,
                DocView(doc).ViewOrigin.X + DocState(doc).Window->ClientWidth(),
                DocView(doc).ViewOrigin.Y + DocState(doc).Window->ClientHeight()};
  const int32_t last = std::min(range.End.Pos.Par, ParCount() - 1);
  for (int32_t par = std::max(0, range.Start.Pos.Par); par <= last; ++par) {
    TPar* p = GetPar(par);
    if (!p->IsPlaced()) continue;
    const int32_t from = par == range.Start.Pos.Par ? range.Start.Pos.Offset : 0;
    const int32_t to = par == range.End.Pos.Par ? range.End.Pos.Offset : p->CharCount;
    for (int32_t i = 0; i < p->GetLineCount(); ++i) {
      TLine* line = GetLine(par, i);
      const int32_t a = std::max(from, line->FirstChar), b = std::min(to, line->FirstChar + line->Count);
      // Lines the range does not touch are skipped, but an empty range is kept on the line that
      // holds its position.
      if (a >= b && !(a == b && from == to)) continue;
      const TPoint origin = view.LineBoxOrigin(doc, *line);
      TRect r{origin.X + LineXToPixels(line->XBefore(a - line->FirstChar), DocZoom(doc).Zoom),
              origin.Y + DocView(doc).TwipsToPixelsY(line->Y),
              origin.X + LineXToPixels(line->XBefore(b - line->FirstChar), DocZoom(doc).Zoom),
              origin.Y + DocView(doc).TwipsToPixelsY(line->Y + line->Height)};
      const int32_t dx = std::min(10, (r.Right - r.Left) / 5), dy = (r.Bottom - r.Top) / 5;
      r.Left += dx;
      r.Right -= dx;
      r.Top += dy;
      r.Bottom -= dy;
      if (r.Left <= v.Right && r.Right >= v.Left && r.Top < v.Bottom && r.Bottom > v.Top) return true;
    }
  }
  return false;
}

// Scrolls once for the range's end and once for its start, then shows the midpoint of the two
// origins. Several ranges, or none, just bring the caret to the middle. Afterwards the caret
// stands at the range's start.
void TDocSelection::CenterSelectionInView() {
  TDoc& doc = Doc();
  if (!HasSelection() || Selection->Count() != 1) {
    ScrollCaretIntoView(1);
    return;
  }
  const TTextRange r = *Selection->GetItem(0);
  const TPoint start = DocView(doc).ViewOrigin;
  const uint8_t spotlight = DocView(doc).Spotlight;
  // Both scroll methods return early while the spotlight is centred, so it is set aside for the
  // trial scrolls and put back before the final one.
  DocView(doc).Spotlight = 0;
  PushModeOn(mfNoWindowUpdate);
  // The origins that show the range's end at the bottom and its start near
  // the top; the view goes half way between them.
  RestoreCaret(TCaretPos{r.End.Pos, 0, 0}, 8);
  UpdateCaretShape();
  UpdateCaretPixelPos();
  ScrollCaretIntoView(7);
  const TPoint endOrigin = DocView(doc).ViewOrigin;
  PlaceCaret(r.Start.Pos.Par, r.Start.Pos.Offset, LineNotLocated, 8);
  UpdateCaretPixelPos();
  ScrollCaretIntoView(2);
  const TPoint startOrigin = DocView(doc).ViewOrigin;
  // The trial scrolls moved the origin; it is put back first so that the final ScrollTo makes one
  // move from the view on screen. Trial origins of 400 and 900 end at 650.
  DocView(doc).ViewOrigin = start;
  PopMode();
  DocView(doc).Spotlight = spotlight;
  DocView(doc).ScrollTo(TPoint{(endOrigin.X + startOrigin.X) / 2, (endOrigin.Y + startOrigin.Y) / 2});
}

// First tries to follow a partly visible range down to its hidden end. Failing that, it picks a
// range and brings its start to the middle of the window. The caret serves as a measuring probe
// and is put back at the end.
void TDocSelection::ScrollSelectionIntoView() {
  if (!DocState(Doc()).Window || !HasSelection()) return;
  const TCaretPos saved = Caret;
  const int32_t height = DocState(Doc()).Window->ClientHeight();
  std::vector<TTextRange> shown, hidden;
  for (int32_t i = 0; i < Selection->Count(); ++i) {
    TTextRange r = *Selection->GetItem(i);
    // A range selected backwards is turned round, as IsRangeVisible and the search below expect
    // Start to come first.
    if (ComparePos(r.End.Pos, r.Start.Pos) < 0) std::swap(r.Start, r.End);
    (IsRangeVisible(r) ? shown : hidden).push_back(r);
  }
  // A range in view whose last character is not: the view follows it down.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    TTextRange last = *it;
    last.Start = last.End;
    if (!PrevCharPos(last.Start.Pos) || IsRangeVisible(last)) continue;
    const int32_t before = DocView(Doc()).ViewOrigin.Y;
    DocView(Doc()).ScrollToY(DocView(Doc()).ViewOrigin.Y + height * 9 / 10);
    // An unchanged origin means the view could go no further, so the next range is tried.
    // Returning here is possible without a restore, since the caret has not been moved yet.
    if (DocView(Doc()).ViewOrigin.Y != before) return;
  }
  // Where a range's start caret stands.
  auto startRect = [this](const TTextRange& r) {
    // Flag 8 keeps the view still, so shape and pixel position are refreshed by hand before the
    // rectangle is read.
    RestoreCaret(r.Start, 8);
    UpdateCaretShape();
    UpdateCaretPixelPos();
    return GetCaretRect();
  };
  const TTextRange* target = nullptr;
  const int32_t bottom = DocView(Doc()).ViewOrigin.Y + height;
  if (!hidden.empty()) {
    // The nearest below the window; when none lies below, the nearest of all.
    for (int round = 0; round < 2 && !target; ++round) {
      int32_t best = 0;
      for (const TTextRange& r : hidden) {
        const TRect rect = startRect(r);
        // With the window's bottom at 1000 and hidden starts ending at 200, 1300 and 2000, the
        // first round drops 200 and takes 1300. If there were just 200 and 500, the second round
        // would take 200.
        if (round == 0 && rect.Bottom <= bottom) continue;
        if (!target || rect.Bottom < best) {
          target = &r;
          best = rect.Bottom;
        }
      }
    }
  } else {
    // Every range shows in part: one that starts above the window.
    int32_t best = 0;
    for (const TTextRange& r : shown) {
      const TRect rect = startRect(r);
      // If no range starts above the window, there is no target and the view stays where it is.
      if (rect.Top >= DocView(Doc()).ViewOrigin.Y) continue;
      if (!target || rect.Top < best) {
        target = &r;
        best = rect.Top;
      }
    }
  }
  if (target) {
    const uint8_t spotlight = DocView(Doc()).Spotlight;
    DocView(Doc()).Spotlight = 0;
    RestoreCaret(target->Start, 8);
    UpdateCaretShape();
    UpdateCaretPixelPos();
    ScrollCaretIntoView(1);
    DocView(Doc()).Spotlight = spotlight;
    SetMode(mfSpotlightRecenter, false);
  }
  // Runs with or without a target, because the search has moved the caret in either case.
  RestoreCaret(saved, 8);
  UpdateCaretShape();
  UpdateCaretPixelPos();
  if (target) DocView(Doc()).Repaint();
}
