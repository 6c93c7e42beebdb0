/*
 * Works out, from a document's selection, paragraphs and tables, what a copy takes, without
 * keeping any state between calls. ClipRangeOf puts the selection in document order, and
 * RowCompleteRangeOf depends on that order when it decides which paragraph a range ends in. The
 * remaining functions look at a clip document's end, at the characters around a range's ends, or
 * at the selected hyperlink fields.
 */
#include "document/editing/clipboard/ClipboardText.h"

#include <algorithm>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"

namespace {
// Codes up to chOptionalHyphen are ruled out first, whatever IsWordDelimiter says of them.
bool IsWordChar(char16_t c) { return c > chOptionalHyphen && !IsWordDelimiter(c); }
}  // namespace

TTextRange ClipRangeOf(TDoc& doc) {
  const TCompoundFragment& selection = *DocSelection(doc).Selection;
  TTextRange range = selection.Count() > 1 ? selection.GetSpan() : *selection.GetItem(0);
  // A range selected backwards has its End ahead of its Start; whole ends are swapped, not just
  // their positions.
  if (PosBefore(range.End.Pos, range.Start.Pos)) std::swap(range.Start, range.End);
  return range;
}

namespace {

// The end of a paragraph before its mark.
int32_t EndBeforeMark(TDoc& doc, int32_t par) {
  const int32_t length = DocCore(doc).GetParLength(par);
  return length > 0 && DocCore(doc).GetParChar(par, length - 1) == chParMark ? length - 1 : length;
}

}  // namespace

TTextRange ClipDocumentTextRange(TDoc& clip) {
  TTextRange range{};
  int32_t last = std::max(0, DocCore(clip).GetStoryEnd(stMain));
  int32_t end = EndBeforeMark(clip, last);
  // A last paragraph of only a mark gives end 0, so the range steps back one paragraph, once. With
  // "abc" and its mark, then a lone mark, the range ends at paragraph 0, offset 3.
  if (end == 0 && last > 0) {
    --last;
    end = EndBeforeMark(clip, last);
  }
  range.End.Pos = MakePos(last, end);
  return range;
}

TTextRange RowCompleteRangeOf(TDoc& doc, const TTextRange& range) {
  TTextRange out = range;
  const TTextPos& end = range.End.Pos;
  if (end.Par < 0 || end.Par >= DocCore(doc).ParCount()) return out;
  // The last paragraph the range takes anything of.
  const int32_t last = end.Offset == 0 && end.Par > range.Start.Pos.Par ? end.Par - 1 : end.Par;
  if (!DocTables(doc).IsTablePar(last)) return out;
  // An end at offset 0 takes nothing of its paragraph: a range from paragraph 3 to (7, 0) has 6 as
  // its last.
  const bool rowEndTaken = DocTables(doc).IsRowEndPar(last) && !(last == end.Par && end.Offset == 0);
  int32_t rowEnd = rowEndTaken ? last : DocTables(doc).GetRowEndPar(last);
  if (rowEnd < last || !DocTables(doc).IsRowEndPar(rowEnd)) return out;
  // A row nested in a cell: the row of the cell is completed too.
  auto level = [&](int32_t p) { return std::max(1, ParFormatGetProp(DocCore(doc).GetPar(p)->Format, ppTableLevel)); };
  // Each pass climbs to an enclosing row: q skips paragraphs at the same or a deeper level, and
  // the row end of the first shallower one is taken. The row end must move forward each time, or
  // the climb stops.
  for (int guard = 0; guard < 64 && level(rowEnd) > 1; ++guard) {
    int32_t q = rowEnd + 1;
    while (q < DocCore(doc).ParCount() && DocTables(doc).IsTablePar(q) && level(q) >= level(rowEnd)) ++q;
    if (q >= DocCore(doc).ParCount() || !DocTables(doc).IsTablePar(q)) break;
    const int32_t outer = DocTables(doc).GetRowEndPar(q);
    if (outer <= rowEnd || !DocTables(doc).IsRowEndPar(outer)) break;
    rowEnd = outer;
  }
  if (rowEnd == end.Par && end.Offset >= DocCore(doc).GetParLength(rowEnd)) return out;
  out.End.Pos = MakePos(rowEnd, DocCore(doc).GetParLength(rowEnd));
  return out;
}

TShape* SingleObjectShape(TDoc& doc, const TTextRange& range) {
  const TTextPos& s = range.Start.Pos;
  const TTextPos& e = range.End.Pos;
  if (s.Par != e.Par || e.Offset != s.Offset + 1 || s.Par < 0 || s.Par >= DocCore(doc).ParCount()) return nullptr;
  TPar& par = *DocCore(doc).GetPar(s.Par);
  if (s.Offset < 0 || s.Offset >= par.CharCount) return nullptr;
  // Character offsets are not byte offsets, because an inline code fills InlineCodeSize bytes but
  // counts as one character here.
  const int32_t at = par.CharToOffset(s.Offset);
  const TMemory& text = *par.Text;
  if (at < 0 || at + InlineCodeSize > text.Length()) return nullptr;
  const uint8_t* p = text.Data() + at;
  if (!IsCodeAt(p) || CodeAt(p) != icShape) return nullptr;
  return TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
}

bool RangeOnWordBoundaries(TDoc& doc, const TTextRange& range) {
  // In "hello" offset 2 cuts, between two word characters; a paragraph's start or end does not.
  auto cutsWord = [&](const TTextPos& pos) {
    if (pos.Par < 0 || pos.Par >= DocCore(doc).ParCount() || pos.Offset <= 0) return false;
    TPar& par = *DocCore(doc).GetPar(pos.Par);
    if (pos.Offset >= par.CharCount) return false;
    return IsWordChar(par.GetChar(pos.Offset - 1)) && IsWordChar(par.GetChar(pos.Offset));
  };
  return !cutsWord(range.Start.Pos) && !cutsWord(range.End.Pos);
}

std::u16string HyperlinkAddressesText(TDoc& doc, const std::vector<TField*>& links) {
  std::vector<TField*> fields = links;
  // One given link is used as it is; with none or several, the selection's hyperlink fields
  // replace the list.
  if (links.size() != 1) {
    fields.clear();
    DocFields(doc).CollectFields(DocSelection(doc).Selection, nullptr, fields, ftHyperlink, fkField);
  }
  std::u16string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    const THyperlinkParts parts = ParseHyperlinkField(fields[i]->Code);
    if (i > 0) text += u"\r\n";
    text += parts.Address;
    if (!parts.Bookmark.empty()) text += u"#" + parts.Bookmark;
  }
  return text;
}
