#include "document/layout/paint/ScreenWidths.h"

#include <algorithm>
#include <cstring>

#include "document/layout/lines/LineBreaker.h"
#include "document/layout/paint/LinePainter.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Tabs.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"

namespace {

bool PlainMeasuring = true;

// x * z / 1600 rounded to the nearest (halves away from zero).
int32_t ScaleRound(int64_t x, int32_t z) {
  const int64_t p = x * z;
  const int64_t q = p / 1600, r = p % 1600;
  if (2 * (r < 0 ? -r : r) >= 1600) return static_cast<int32_t>(q + (p < 0 ? -1 : 1));
  return static_cast<int32_t>(q);
}

bool IsSpaceLike(char16_t c, bool noBreakToo) {
  return c == u' ' || (noBreakToo && (c == chNonBreakingSpace || c == 0xA0));
}

// Copies the place of a line into a scratch line so that the breaker can
// measure it again.
void CopyLinePlace(const TLine& from, TLine& to) {
  to.Par = from.Par;
  to.AvailableWidth = from.AvailableWidth;
  to.StartFormat = from.StartFormat;
  to.ByteOffset = from.ByteOffset;
  to.ByteLength = from.ByteLength;
  to.FirstChar = from.FirstChar;
  to.Index = from.Index;
  to.Flags = from.Flags & ~(lfBesideShapes | lfWrapPlaced);
  to.VisualRow = from.VisualRow;
}

// Spaces from U+1680 on that justification may stretch and the fitting does
// not take as spaces.
bool IsWideSpace(char16_t c) {
  return c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The format measures each character by its width alone: no kerning pairs,
// no capitals.
bool PlainFormat(const TCharFormat& f) {
  const auto on = [](int32_t v) { return v != 0 && v != UndefinedProp; };
  return !on(f[cpKerning]) && !on(f[cpAllCaps]) && !on(f[cpSmallCaps]);
}

// The line measured at the zoom without the breaker, for a line of plain
// characters, format codes, field marks, non-breaking spaces and optional
// hyphens, ended by its paragraph or cell mark or not: each character as
// wide as the breaker makes it when it measures at the zoom (its font's
// width plus the spacing, none below zero, an optional hyphen none), and the
// widths the breaker's justification would change only at spaces the
// fitting sets by their layout position anyway.  False when the line holds
// anything else (tabs, breaks, shapes, symbol fields, kerning or capitals,
// a drop cap); the layout format is then left to the caller to set again.
// The measuring flags of the document are on.
bool MeasurePlainZoomed(const TLine& line, std::vector<int32_t>& x) {
  if (line.Flags & lfDropCap) return false;
  TPar& par = *line.Par;
  TDoc& doc = *par.Doc;
  const bool justified = ParFormatGetProp(par.Format, ppAlignment) == 3;
  const int32_t length = std::min(line.ByteLength, par.Text->Length() - line.ByteOffset);
  const uint8_t* p = par.Text->Data() + line.ByteOffset;
  const uint8_t* const end = p + std::max(length, 0);
  SetLayoutFormat(doc, DocCore(doc).GetCharFormat(line.StartFormat));
  ForgetLayoutFonts();
  TSharedFont* font = SelectLayoutFont();
  int32_t spacing = 0;
  const auto takeFormat = [&] {
    const TCharFormat& f = LayoutFormat();
    if (!PlainFormat(f)) return false;
    font = SelectLayoutFont();
    spacing = f[cpSpacing] != 0 && f[cpSpacing] != UndefinedProp ? TwipsToDocUnits(f[cpSpacing], &DocZoom(doc)) : 0;
    return true;
  };
  if (!takeFormat()) return false;
  x.clear();
  int32_t at = 0;
  x.push_back(at);
  const auto push = [&](int32_t width) {
    at += std::max(width, 0);
    x.push_back(at);
  };
  while (p < end) {
    if (!IsCodeAt(p)) {
      const char16_t c = CharAt(p);
      if (justified && IsWideSpace(c)) return false;
      const int32_t known = c < 256 ? font->Widths[c] : int32_t(0x80000000);
      const int32_t width = (known != int32_t(0x80000000) ? known : font->GetCharWidth(c)) + spacing;
      push(c == chOptionalHyphen ? 0 : width);
      p += 2;
      continue;
    }
    const uint8_t code = CodeAt(p);
    const int32_t value = CodeValueAt(p);
    if (IsFormatCode(code)) {
      ApplyLayoutFormatCodes(doc, p, p + InlineCodeSize);
      if (!takeFormat()) return false;
    } else if (code == icSpecialChar) {
      const char16_t kind = static_cast<char16_t>(value & 0xFF);
      if (kind == chParMark) {
        x.push_back(at + font->GetCharWidth(char16_t(0xB6)));
        return true;
      }
      if (kind == chNonBreakingSpace)
        push(font->GetCharWidth(u' ') + spacing);
      else if (kind == chOptionalHyphen)
        push(0);
      else
        return false;
    } else if (code == icCellEnd || code == icRowEnd) {
      x.push_back(at + font->GetCharWidth(char16_t(0xA4)));
      return true;
    } else if (code == icFieldStart) {
      const TField* field = TField::FromHandle(static_cast<uint32_t>(value));
      if (field && field->Kind == fkField && field->TypeId == ftSymbol) return false;
    } else if (code != icFieldEnd) {
      return false;
    }
    p += InlineCodeSize;
  }
  return true;
}

// The line measured at the zoom: x positions in whole pixels, into x.  The
// tab stops of the paragraph were expanded by the caller.
void MeasureZoomed(TLine& line, const char16_t* parText, std::vector<int32_t>& x) {
  TPar& par = *line.Par;
  TDoc& doc = *par.Doc;
  if (PlainMeasuring) {
    const bool fixed = DocZoom(doc).FixedMeasuring, zoomed = DocZoom(doc).ZoomedMeasuring;
    DocZoom(doc).FixedMeasuring = DocZoom(doc).ZoomedMeasuring = true;
    const bool done = MeasurePlainZoomed(line, x);
    DocZoom(doc).FixedMeasuring = fixed;
    DocZoom(doc).ZoomedMeasuring = zoomed;
    ForgetLayoutFonts();
    if (done) return;
  }
  TLine scratch;
  CopyLinePlace(line, scratch);
  {
    const bool fixed = DocZoom(doc).FixedMeasuring, zoomed = DocZoom(doc).ZoomedMeasuring;
    DocZoom(doc).FixedMeasuring = DocZoom(doc).ZoomedMeasuring = true;
    SetLayoutFormat(doc, DocCore(doc).GetCharFormat(line.StartFormat));
    ForgetLayoutFonts();
    SelectLayoutFont();
    {
      const int32_t length = std::min(line.ByteLength, par.Text->Length() - line.ByteOffset);
      TLineCursor cursor{par.Text->Data() + line.ByteOffset, std::max(length, 0)};
      scratch.Layout(cursor, parText);
      scratch.ComputeMetrics(parText);
    }
    DocZoom(doc).FixedMeasuring = fixed;
    DocZoom(doc).ZoomedMeasuring = zoomed;
    // The fonts selected were made at the zoom.
    ForgetLayoutFonts();
  }
  x.resize(static_cast<size_t>(std::max(scratch.Count, 0)) + 1);
  for (int32_t k = 0; k <= scratch.Count; ++k) x[static_cast<size_t>(k)] = scratch.XBefore(k);
}

// Scratch arrays of the fitting, kept between lines.
struct TFitBuffers {
  std::vector<int32_t> Zoomed, Widths, Starts, Xs;
};

// Fits one line whose widths are not valid (the paragraph's width array is
// sized, its tab stops expanded).
void FitLine(TLine& line, const char16_t* parText, TFitBuffers& b) {
  TPar& par = *line.Par;
  TDoc& doc = *par.Doc;
  if (line.Count <= 0 || !line.XArray) {
    line.Flags |= lfScreenWidthsValid;
    return;
  }

  MeasureZoomed(line, parText, b.Zoomed);
  const std::vector<int32_t>& zoomed = b.Zoomed;
  const int32_t count = line.Count;
  std::vector<int32_t>& w = b.Widths;
  w.assign(static_cast<size_t>(count), 0);
  for (int32_t i = 0; i < count && i + 1 < static_cast<int32_t>(zoomed.size()); ++i)
    w[static_cast<size_t>(i)] = zoomed[static_cast<size_t>(i) + 1] - zoomed[static_cast<size_t>(i)];

  const int32_t z = DocZoom(doc).SecondZoom;
  std::vector<int32_t>& xs = b.Xs;
  xs.resize(static_cast<size_t>(count) + 1);
  line.XArray.CopyTo(xs.data(), count + 1);
  const int32_t x1 = xs[0];

  // Nudging: the drawn end of every character is kept near its layout
  // position, never drifting more than the threshold.
  int32_t align = ParFormatGetProp(par.Format, ppAlignment);
  if (align == UndefinedProp) align = 0;
  const bool justified = align == 3;
  const int32_t f = 16 * z;
  const int32_t t0 = (align == 2 || align == 3) ? f : 2 * f;
  const int32_t t1 = f;
  const bool noBreakStretch = GeneralOptions.FlagsDOn & jfStretchNoBreakSpaces;
  int32_t g = ScaleRound(x1, z);
  const int64_t e0 = int64_t(g) * 1600 - int64_t(x1) * z;
  std::vector<int32_t>& starts = b.Starts;
  starts.assign(static_cast<size_t>(count) + 1, 0);
  const char16_t* t = parText + line.FirstChar;
  for (int32_t i = 1; i <= count; ++i) {
    const char16_t c = t[i - 1];
    const int32_t xi = xs[static_cast<size_t>(i)];
    starts[static_cast<size_t>(i - 1)] = g;
    if (c == chTab || (justified && IsSpaceLike(c, noBreakStretch))) {
      g = std::max(g, ScaleRound(xi, z));
    } else {
      g += w[static_cast<size_t>(i - 1)];
      const int64_t d = int64_t(g) * 1600 - int64_t(xi) * z - e0;
      if (i >= 2) {
        const char16_t prev = t[i - 2];
        const int32_t tt = IsSpaceLike(prev, true) ? t1 : t0;
        const int32_t prevStored = starts[static_cast<size_t>(i - 1)] - starts[static_cast<size_t>(i - 2)];
        if (d >= tt && prevStored > 0) {
          --g;
          --starts[static_cast<size_t>(i - 1)];
        } else if (d <= -t0) {
          ++g;
          ++starts[static_cast<size_t>(i - 1)];
        }
      }
    }
    starts[static_cast<size_t>(i)] = g;
  }
  uint16_t* widths = par.ScreenWidthData();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t width = std::max(starts[static_cast<size_t>(i) + 1] - starts[static_cast<size_t>(i)], 0);
    widths[line.FirstChar + i] = static_cast<uint16_t>(std::min(width, 0xFFFF));
  }
  line.Flags |= lfScreenWidthsValid;
}

}  // namespace

void SetPlainScreenMeasuring(bool on) { PlainMeasuring = on; }

int32_t ScreenZoomKey(const TDoc& doc) { return (DocZoom(doc).Zoom & 0xFFFF) | (DocZoom(doc).SecondZoom << 16); }

void FitScreenWidths(TLine& line) {
  if (!line.Par || !line.Par->Doc) return;
  TPar& par = *line.Par;
  TDoc& doc = *par.Doc;
  line.KeepInsidePar();
  const int32_t key = ScreenZoomKey(doc);
  if (par.ScreenWidthKey != key) {
    par.ScreenWidthKey = key;
    par.FreeScreenWidths();
  }
  par.UseScreenWidths(par.CharCount + 1);
  if (line.Flags & lfScreenWidthsValid) return;
  // The tab stops are expanded again only when the paragraph's table,
  // interval or limit differ from the last expansion, as in the layout.
  static TFitBuffers buffers;
  TParText text(par);
  GetTabManager().ExpandTabs(par);
  FitLine(line, text.Text, buffers);
}

void FreeScreenWidths(TPar& par) {
  par.FreeScreenWidths();
  par.ScreenWidthKey = 0;
}

int32_t ScreenWidthOf(TLine& line, int32_t n) {
  FitScreenWidths(line);
  const size_t i = static_cast<size_t>(line.FirstChar + n);
  if (n < 0 || n >= line.Count || !line.Par || i >= static_cast<size_t>(line.Par->ScreenWidthCount())) return 0;
  return line.Par->ScreenWidthData()[i];
}

void ScreenWidthsOf(TLine& line, int32_t first, int32_t count, int32_t* out) {
  if (count <= 0) return;
  FitScreenWidths(line);
  const size_t size = line.Par ? static_cast<size_t>(line.Par->ScreenWidthCount()) : 0;
  const uint16_t* widths = line.Par ? line.Par->ScreenWidthData() : nullptr;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t n = first + k;
    const size_t i = static_cast<size_t>(line.FirstChar + n);
    out[k] = n < 0 || n >= line.Count || i >= size ? 0 : widths[i];
  }
}

int32_t TLine::GetCharX(int32_t n) {
  if (!Par || !Par->Doc) return 0;
  const TDoc& doc = *Par->Doc;
  KeepInsidePar();
  n = std::clamp(n, 0, Count);
  if (UseDirectWrite(doc)) return XArray ? MulDiv(XArray[1 + n], 1, 16) : 0;
  FitScreenWidths(*this);
  int32_t sum = 0;
  const uint16_t* widths = Par->ScreenWidthData();
  for (int32_t k = 0; k < n; ++k) sum += widths[FirstChar + k];
  if (DocZoom(doc).Zoom != 100) sum = MulDiv(sum, 100, DocZoom(doc).Zoom);
  return LineStartPixel(*this) + sum;
}

int32_t LineStartPixel(const TLine& line) {
  if (!line.XArray || !line.Par || !line.Par->Doc) return 0;
  const TDocZoom& zoom = DocZoom(*line.Par->Doc);
  return MulDiv(line.XBefore(0), zoom.SecondZoom, zoom.Zoom * 16);
}

int32_t TLine::GetPixelHeight() const {
  if (!Par || !Par->Doc) return 1;
  const TDoc& doc = *Par->Doc;
  int32_t h = DocView(doc).TwipsToPixelsY(Height);
  if (Box && !(Flags & lfDropCap) && Par->Lines) {
    // One pixel more when rounding leaves a gap to the next row of the box.
    for (int32_t i = Index + 1; i < Par->Lines->Count(); ++i) {
      const TLine& next = *static_cast<const TLine*>(Par->Lines->Items(i));
      if (next.Box != Box) break;
      if (next.VisualRow == VisualRow) continue;
      if (h < DocView(doc).TwipsToPixelsY(next.Y) - DocView(doc).TwipsToPixelsY(Y)) ++h;
      break;
    }
  }
  return h <= 0 ? 1 : h;
}
