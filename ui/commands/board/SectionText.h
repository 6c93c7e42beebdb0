// The text of the Sections pane: the properties of one section of a
// document as hypertext in seven folding groups (breaks, page settings,
// columns, page numbering, line numbers, headers and footers, notes),
// whose links name what they change.
#pragma once
#include <cstdint>
#include <string>

#include "platform/controls/Controls.h"

class TDoc;
class TField;

// Link ids.
enum TSectionLinkId : int32_t {
  slGroupFirst = 0,  // 0 to 6: a group's fold box and title
  slBreakBefore = 7,
  slBreakAfter = 8,
  slColumns = 9,
  slPaper = 10,
  slMargins = 11,
  slMirrorMargins = 12,
  slNoEndnotes = 13,
  slFootnoteSeparators = 14,
  slEndnoteSeparators = 15,
  slNumbering = 16,
  slLineNumbers = 17,
  slHeaderFooterFirst = 18,  // 18 + 4 x kind + action, to 41
  slFirstPage = 42,
  slOddEven = 43,
  slFootnotes = 44,
  slEndnotes = 45,
  slSectionFirst = 46,  // 46 + section index: highlights that section
};
constexpr int32_t SectionGroupCount = 7;

// What a header or footer link does.
constexpr int32_t hfaCreate = 0, hfaView = 1, hfaCreateOwn = 2, hfaDelete = 3;
inline int32_t HeaderFooterLinkId(int kind, int32_t action) { return slHeaderFooterFirst + 4 * kind + action; }

// The description of section `section` (0-based) of the document; groups
// has bit n set for each expanded group.
std::u16string BuildSectionText(TDoc& doc, int32_t section, uint8_t groups);
// The greyed text shown when no section is highlighted.
std::u16string NoSectionText();

// The text without its mark-up: fold boxes as "[-]" and "[+]", check boxes
// as "[x]" and "[ ]", line breaks and rules as line ends.
std::u16string PlainSectionText(const std::u16string& text);

std::string SectionLinkHint(int32_t id);
TCursor SectionLinkCursor(int32_t id);

// The first page (0-based) that shows the container in its header or
// footer area; -1 when no page does.
int32_t FirstPageShowing(TDoc& doc, const TField* container);
// The name of a header or footer kind (a slot) as the pane writes it: the
// odd-page kinds are plain "Header" and "Footer" while odd and even pages
// do not differ.
std::string HeaderFooterKindName(TDoc& doc, int32_t section, int kind);
// The section has footnotes and places them at the bottom of its pages.
bool EndsWithBottomFootnotes(TDoc& doc, int32_t section);
