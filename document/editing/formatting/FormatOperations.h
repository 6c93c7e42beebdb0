// The records of the formatting operations (dispatcher codes 0 to 11, 47
// and 48): the format brush, the tab request, the kinds of the paragraph
// steps, the page-number settings and the envelope request, and the
// stepping rules that the routines share.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/TableRow.h"

class TStyleList;

// The format brush, filled when the user picks a format up: a style name
// (empty: none), a character and a paragraph format, the row definition
// and the cell of a table it was picked up in, and a kind (2 and 3 carry
// the row settings too).
struct TFormatBrush {
  std::u16string StyleName;
  TCharFormat CharFormat = UndefinedCharFormat();
  TParFormat ParFormat = UndefinedParFormat();
  bool HasRow = false;
  TRowDefinition Row{};
  int32_t Cell = 0;
  uint8_t Kind = 0;
};
TFormatBrush& GetFormatBrush();

// The data record of code 6.
struct TFormatTabsRequest {
  int32_t DefaultTab;
  int32_t TabTable;  // UndefinedProp: the paragraphs keep theirs
};

// Kinds of ChangeParagraphProperty.
constexpr uint8_t ppkIndent = 0, ppkIndentBody = 1, ppkLessSpaceBefore = 2, ppkMoreSpaceBefore = 3,
                  ppkLessSpaceAfter = 4, ppkMoreSpaceAfter = 5, ppkListLevelDown = 6, ppkListLevelUp = 7;

// The steps of the font size that take the next size of the size list.
constexpr int32_t NextSmallerSize = -2000, NextLargerSize = 2000;

// A character property's value stepped: the size by the size list (the
// "FontSizes" setting) or by S half-points or by S - 2000 percent, the
// spacing rounded to even twips plus S, the offset plus S; each limited
// (size 2 to 2000 half-points, spacing -20000 to 20000, offset -1000 to
// 1000).  Other properties stay.
int32_t StepCharProperty(int property, int32_t value, int32_t step, const std::vector<int32_t>& sizeList);

// The settings of code 47: the page-number format in the low byte and the
// first page number (-1 continues the numbering).
struct TPageNumberFormat {
  int32_t Format;
  int32_t Start;
};
static_assert(sizeof(TPageNumberFormat) == 8);

// The record of code 48.  The styles come from the envelope style
// document the printing code made from the envelope options (the built-in
// envelope styles when nil or when it lacks one of them); the measures
// are the envelope options'.
struct TEnvelopeRequest {
  std::u16string Addressee;
  std::u16string ReturnAddress;
  bool ReuseEmptySection = false;
  const TStyleList* Styles = nullptr;
  int32_t Width = 0;  // twips
  int32_t Height = 0;
  // Left edges in 1/10000 of the width, top edges of the height.
  int32_t AddresseeLeft = 0, AddresseeTop = 0;
  int32_t ReturnLeft = 0, ReturnTop = 0;
};

// The built-in style identities of envelopes.
constexpr int32_t bsEnvelopeAddress = 36, bsEnvelopeReturn = 37;
// The default style list with the two envelope styles added where missing:
// the address in 12 points, the return address in 10, both on "Normal".
std::unique_ptr<TStyleList> BuiltInEnvelopeStyles();
