// Sections: the main text is divided into sections by section-break objects
// (inline code 24, carrying the section's handle).  Each section has its
// page parameters, column layout and break kind, page numbering, note
// settings and six header and footer containers.  A run of sections joined
// by continuous breaks shares the page parameters of its first section.
#pragma once
#include <cstdint>

#include "document/model/text/TextPositions.h"
#include "platform/base/Object.h"

class TDoc;
class TField;

// Page parameters of a section, in twips unless stated.  The pixel fields
// are computed (TDoc::UpdateSectionPixelMetrics).
struct TPageParams {
  int32_t PageWidth;
  int32_t PageHeight;
  uint8_t Orientation;     // 0 portrait, 1 landscape
  uint8_t Pad1[3];
  int32_t TextHeightPx;    // text height in screen pixels at 100 %
  int32_t LeftMargin;
  int32_t RightMargin;
  int32_t TopMargin;
  int32_t BottomMargin;
  int32_t HeaderDistance;  // from the page edge
  int32_t FooterDistance;
  uint8_t MirrorMargins;
  uint8_t OddEvenHeaders;  // different odd and even headers and footers
  uint8_t TitlePage;       // different first page
  uint8_t NoEndnotes;      // suppress endnotes in this section
  // Screen pixels at 100 %: page width, height, left, right, top and bottom
  // margin.
  int32_t PageWidthPx;
  int32_t PageHeightPx;
  int32_t LeftMarginPx;
  int32_t RightMarginPx;
  int32_t TopMarginPx;
  int32_t BottomMarginPx;
  // Pixels at the document's zoom.
  int32_t PageWidthZoomed;
  int32_t PageHeightZoomed;
  // Left and right margin at the second zoom, top and bottom at the zoom.
  int32_t LeftMarginZoomed;
  int32_t RightMarginZoomed;
  int32_t TopMarginZoomed;
  int32_t BottomMarginZoomed;
  int32_t TextWidth;       // page width - left - right
  int32_t LineNumberStep;  // number every n-th line, 0 none
  int32_t LineNumberDistance;
  int32_t LineNumberStart;
  uint8_t LineNumberRestart;  // 0 each page, 1 each section, 2 continuous
  uint8_t Pad2[3];
};
static_assert(sizeof(TPageParams) == 112);

// The undefined marker of the byte fields of cleared page parameters.
constexpr uint8_t UndefinedByteProp = 0x80;

// The defaults (letter paper, 1-inch margins); all other fields 0.
void SetDefaultPageParams(TPageParams& p);
// Every field undefined (32-bit fields 0x80000000, byte fields 0x80).
void PageParamsClear(TPageParams& p);
// Limits the paper size and margins to what can be laid out.
void ClampPageParams(TPageParams& p);

// Section break kinds: the break that ends the section.
constexpr uint8_t sbContinuous = 0, sbNextPage = 1, sbEvenPage = 2, sbOddPage = 3;
constexpr int MaxColumns = 64;

// One column of unequal columns; the head of TSectionProps has the same
// five-word layout.
struct TColumnEntry {
  int32_t Reserved0;
  int32_t Width;
  int32_t Spacing;  // after the column
  int32_t Reserved3;
  int32_t Reserved4;
};
static_assert(sizeof(TColumnEntry) == 20);

struct TSectionProps {
  uint8_t BreakKind;  // sbContinuous .. sbOddPage
  uint8_t Pad[3];
  int32_t ColumnCount;
  int32_t EqualWidth;  // 0 or 1
  int32_t Spacing;     // between equal columns
  int32_t LineBetween;  // 0 or 1
  TColumnEntry Columns[MaxColumns];
};
static_assert(sizeof(TSectionProps) == 20 + MaxColumns * 20);

// Next page, one column, equal widths, spacing 720, no line.
const TSectionProps& DefaultSectionProps();

// Footnote or endnote settings of a section.
struct TNoteSettings {
  uint8_t Position;      // 0 end of section, 1 bottom of page, 2 beneath the text, 3 end of document
  uint8_t NumberFormat;  // 0 decimal, 1 upper roman, 2 lower roman, 3 upper letter, 4 lower letter, 9 symbols
  uint8_t Restart;       // 0 continuous, 1 each section, 2 each page
  uint8_t Pad;
  int32_t StartNumber;
};
TNoteSettings DefaultFootnoteSettings();
TNoteSettings DefaultEndnoteSettings();

// The result of a column query, in twips.
struct TColumnBounds {
  int32_t X;
  int32_t Width;
  int32_t Spacing;  // after the column
  int32_t Left;     // boundaries: half the spacing on each inner side
  int32_t Right;
};

// Column n of the layout P on a page G.  Equal widths share the text
// width; with one column there is no spacing.
TColumnBounds GetColumnBounds(const TSectionProps& p, const TPageParams& g, int32_t n);

// For two or more unequal columns whose widths and spacings do not add up
// to the text width, scales the widths by (text width - spacings) / widths,
// rounded.  Widths that sum to 0 or a text width no wider than the
// spacings leave the columns alone.
void FitColumnsToTextWidth(TSectionProps& p, const TPageParams& g);
// Count, equal-width flag and spacing agree and, for unequal widths, every
// column's width and spacing.
bool SameColumnDefinition(const TSectionProps& a, const TSectionProps& b);

constexpr int HeaderFooterCount = 6;

class TSection : public TObject {
 public:
  // A new section of the document with default settings and page count 1,
  // registered in the section handle table.
  explicit TSection(TDoc* doc);
  ~TSection() override;
  TSection(const TSection&) = delete;
  TSection& operator=(const TSection&) = delete;

  // The handle that section-break codes carry.
  uint32_t Handle() const { return FHandle; }
  static TSection* FromHandle(uint32_t handle);

  // Default properties, page parameters, page numbering (format 0,
  // continuing) and note settings.
  void SetDefaults();
  // Copies properties, page parameters, page numbering and both note
  // settings.
  void AssignFormat(const TSection& source);
  // Column n with the page parameters of the section's page group.
  TColumnBounds GetColumnBounds(int32_t n) const;
  // True when the section's last paragraph lies before the range's end
  // paragraph, or is that paragraph and the range ends behind its last
  // character.  While a selection is copied into a clip the paragraph
  // before the last one is compared instead.
  bool EndsInRange(const TTextRange& range) const;

  TDoc* Doc;
  int32_t Index = 0;      // number of the section in the main text
  int32_t FirstPar = 0;   // paragraphs of the main story
  int32_t LastPar = 0;
  TPageParams PageParams{};
  TField* HeadersFooters[HeaderFooterCount] = {};
  uint8_t PageNumberFormat = 0;  // 0 decimal, 1 lower letter, 2 upper letter, 3 lower roman, 4 upper roman
  int32_t PageNumberStart = -1;  // -1 continues the numbering
  TNoteSettings Footnotes{};
  TNoteSettings Endnotes{};
  int32_t PageCount = 1;
  int32_t FirstPage = 0;  // MaxInt and INT32_MIN while on no page
  int32_t LastPage = 0;
  TSectionProps Props{};

 private:
  uint32_t FHandle;
};
