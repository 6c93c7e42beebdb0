// Section records: page parameters, column layouts, note settings and the
// section object.
#include "document/model/formats/Sections.h"

#include <algorithm>
#include <cstring>

#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/objects/ObjectHandles.h"
#include "document/model/text/Paragraph.h"

namespace {

// Fills, clears and clamps page parameters, computes where the columns of a section lie, and
// implements the section object on top of that. Column geometry comes from free functions that
// need just a TSectionProps and a TPageParams; the member GetColumnBounds forwards to them with
// the page parameters of the section's page group. A section enters the handle table on
// construction and leaves it on destruction, and break codes find it through that table.
constexpr int32_t MinPageSize = 1440;
constexpr int32_t MaxPageSize = 31680;
// The narrowest text area that margins leave.
constexpr int32_t MinTextExtent = 180;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

TSectionProps MakeDefaultSectionProps() {
  TSectionProps p;
  std::memset(&p, 0, sizeof p);
  p.BreakKind = sbNextPage;
  p.ColumnCount = 1;
  p.EqualWidth = 1;
  p.Spacing = 720;
  p.LineBetween = 0;
  return p;
}

// The number of columns a definition describes, at least 1 and at most
// the entries it has.
int32_t ColumnCountOf(const TSectionProps& p) { return Clamp(p.ColumnCount, 1, MaxColumns); }

}  // namespace

void SetDefaultPageParams(TPageParams& p) {
  std::memset(&p, 0, sizeof p);
  p.PageWidth = 12240;
  p.PageHeight = 15840;
  p.LeftMargin = p.RightMargin = p.TopMargin = p.BottomMargin = 1440;
  p.HeaderDistance = p.FooterDistance = 720;
  // The page width less both side margins: 12240 - 1440 - 1440.
  p.TextWidth = 9360;
  p.LineNumberStart = 1;
}

void PageParamsClear(TPageParams& p) {
  std::memset(&p, 0, sizeof p);
  // INT32_MIN marks an undefined number, because 0 is a valid margin or distance. The padding
  // bytes keep the zeros of the memset.
  for (int32_t* f : {&p.PageWidth, &p.PageHeight, &p.TextHeightPx, &p.LeftMargin, &p.RightMargin, &p.TopMargin,
                     &p.BottomMargin, &p.HeaderDistance, &p.FooterDistance, &p.PageWidthPx, &p.PageHeightPx,
                     &p.LeftMarginPx, &p.RightMarginPx, &p.TopMarginPx, &p.BottomMarginPx, &p.PageWidthZoomed,
                     &p.PageHeightZoomed, &p.LeftMarginZoomed, &p.RightMarginZoomed, &p.TopMarginZoomed,
                     &p.BottomMarginZoomed, &p.TextWidth, &p.LineNumberStep, &p.LineNumberDistance,
                     &p.LineNumberStart})
    *f = INT32_MIN;
  for (uint8_t* b : {&p.Orientation, &p.MirrorMargins, &p.OddEvenHeaders, &p.TitlePage, &p.NoEndnotes,
                     &p.LineNumberRestart})
    *b = UndefinedByteProp;
}

// The order matters: the margin limits are derived from the page size, and the right and bottom
// limits from the margins opposite. When margins compete for room, left and top win. With a page
// width of 1440 and a left margin of 2000, left becomes 1260 and right 0. TextWidth and the pixel
// fields are not recomputed here.
void ClampPageParams(TPageParams& p) {
  p.PageWidth = Clamp(p.PageWidth, MinPageSize, MaxPageSize);
  p.PageHeight = Clamp(p.PageHeight, MinPageSize, MaxPageSize);
  p.LeftMargin = Clamp(p.LeftMargin, 0, p.PageWidth - MinTextExtent);
  p.RightMargin = Clamp(p.RightMargin, 0, p.PageWidth - MinTextExtent - p.LeftMargin);
  p.TopMargin = Clamp(p.TopMargin, 0, p.PageHeight - MinTextExtent);
  p.BottomMargin = Clamp(p.BottomMargin, 0, p.PageHeight - MinTextExtent - p.TopMargin);
  // 40 percent of the page height, rounded to the nearest twip: a height of 1442 gives 57730 / 100
  // = 577.
  const int32_t maxDistance = (p.PageHeight * 40 + 50) / 100;
  p.HeaderDistance = Clamp(p.HeaderDistance, 0, maxDistance);
  p.FooterDistance = Clamp(p.FooterDistance, 0, maxDistance);
}

const TSectionProps& DefaultSectionProps() {
  static const TSectionProps props = MakeDefaultSectionProps();
  return props;
}

// Footnotes stand at the bottom of the page in decimal, endnotes at the end of the document in
// lower roman; both number continuously from 1.
TNoteSettings DefaultFootnoteSettings() { return TNoteSettings{1, 0, 0, 0, 1}; }
TNoteSettings DefaultEndnoteSettings() { return TNoteSettings{3, 2, 0, 0, 1}; }

TColumnBounds GetColumnBounds(const TSectionProps& p, const TPageParams& g, int32_t n) {
  const int32_t count = ColumnCountOf(p);
  // An index out of range yields the first or the last column.
  n = Clamp(n, 0, count - 1);
  TColumnBounds b{};
  // The gaps together take at most seven tenths of the text width. For 9360 twips, three columns
  // and spacing 720, the cap is 3276, so s stays 720 and w is 2640. Column 1 then has X 3360, Left
  // 3000 and Right 6360, which is also the Left of column 2.
  if (p.EqualWidth) {
    // One column has nothing to space.
    const int32_t s = count > 1 ? std::min(p.Spacing, g.TextWidth * 7 / 10 / (count - 1)) : 0;
    const int32_t w = std::max((g.TextWidth - s * (count - 1)) / count, 0);
    b.X = n * (w + s);
    b.Width = w;
    b.Spacing = s;
    b.Left = n > 0 ? b.X - s / 2 : b.X;
  } else {
    int32_t x = 0;
    for (int32_t i = 0; i < n; ++i) x += p.Columns[i].Width + p.Columns[i].Spacing;
    b.X = x;
    b.Width = p.Columns[n].Width;
    b.Spacing = p.Columns[n].Spacing;
    b.Left = n > 0 ? x - p.Columns[n - 1].Spacing / 2 : x;
  }
  b.Right = b.X + b.Width;
  if (n < count - 1) b.Right += b.Spacing / 2;
  return b;
}

void FitColumnsToTextWidth(TSectionProps& p, const TPageParams& g) {
  const int32_t count = ColumnCountOf(p);
  if (p.EqualWidth || count < 2) return;
  // 64-bit sums keep the products below from overflowing.
  int64_t widths = 0, spacings = 0;
  for (int32_t i = 0; i < count; ++i) {
    widths += p.Columns[i].Width;
    if (i < count - 1) spacings += p.Columns[i].Spacing;
  }
  // Nothing to scale, or no room left for any column: the widths stay.
  if (widths <= 0 || widths + spacings == g.TextWidth || g.TextWidth <= spacings) return;
  // Doubling numerator and denominator rounds to nearest in integers. Widths 3000 and 6000 with
  // spacing 720 in 9360 twips leave 8640, so they become 2880 and 5760.
  const int64_t available = g.TextWidth - spacings;
  for (int32_t i = 0; i < count; ++i)
    p.Columns[i].Width = static_cast<int32_t>((int64_t(p.Columns[i].Width) * available * 2 + widths) / (widths * 2));
}

bool SameColumnDefinition(const TSectionProps& a, const TSectionProps& b) {
  if (a.ColumnCount != b.ColumnCount || a.EqualWidth != b.EqualWidth || a.Spacing != b.Spacing) return false;
  if (a.EqualWidth) return true;
  const int32_t count = ColumnCountOf(a);
  for (int32_t i = 0; i < count; ++i)
    if (a.Columns[i].Width != b.Columns[i].Width || a.Columns[i].Spacing != b.Columns[i].Spacing) return false;
  return true;
}

// ---------------------------------------------------------------------------

TSection::TSection(TDoc* doc) : Doc(doc), FHandle(THandleTable<TSection>::Add(this)) { SetDefaults(); }

TSection::~TSection() { THandleTable<TSection>::Remove(FHandle); }

TSection* TSection::FromHandle(uint32_t handle) { return THandleTable<TSection>::Get(handle); }

void TSection::SetDefaults() {
  Props = DefaultSectionProps();
  SetDefaultPageParams(PageParams);
  PageNumberFormat = 0;
  PageNumberStart = -1;
  Footnotes = DefaultFootnoteSettings();
  Endnotes = DefaultEndnoteSettings();
}

// Document, handle, index, paragraph range, page range and header containers stay the target's
// own.
void TSection::AssignFormat(const TSection& source) {
  Props = source.Props;
  PageParams = source.PageParams;
  PageNumberFormat = source.PageNumberFormat;
  PageNumberStart = source.PageNumberStart;
  Footnotes = source.Footnotes;
  Endnotes = source.Endnotes;
}

TColumnBounds TSection::GetColumnBounds(int32_t n) const {
  const TSection* group = Doc ? DocSections(*Doc).GetPageGroupSection(FirstPar) : nullptr;
  return ::GetColumnBounds(Props, (group ? group : this)->PageParams, n);
}

bool TSection::EndsInRange(const TTextRange& range) const {
  int32_t last = LastPar;
  if (Doc && DocCore(*Doc).Mode(mfCopyingToClip)) --last;
  if (last < range.End.Pos.Par) return true;
  if (last != range.End.Pos.Par) return false;
  // Without a document or a valid paragraph the length is 0, so an offset of 0 already counts as
  // the end.
  const int32_t length = Doc && last >= 0 && last < DocCore(*Doc).ParCount() ? DocCore(*Doc).GetParLength(last) : 0;
  return range.End.Pos.Offset >= length;
}
