// TDoc: the groups of neighbouring paragraphs that share one border box or
// one shading.
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/text/Paragraph.h"

namespace {

// Makes a property that is not set compare equal to an explicit 0.
int32_t PropOr0(const TParFormat& f, int n) {
  const int32_t v = ParFormatGetProp(f, n);
  return v == UndefinedProp ? 0 : v;
}

// The paragraphs a group may reach: the cell of a table paragraph, else the
// section in the main text, the container in the header and footer story,
// the whole story for notes.
void GroupScope(TDoc& doc, int32_t i, int32_t& first, int32_t& last) {
  if (DocTables(doc).IsTablePar(i)) {
    first = DocTables(doc).GetCellStartPar(i);
    last = DocTables(doc).GetCellEndPar(i);
    return;
  }
  const int story = DocCore(doc).GetStoryOfPar(i);
  first = DocCore(doc).StoryStart(story);
  last = DocCore(doc).GetStoryEnd(story);
  if (story == stMain) {
    // Without a section the bounds of the whole story stay in force.
    if (TSection* section = DocSections(doc).GetSectionOfPar(i)) {
      first = section->FirstPar;
      last = section->LastPar;
    }
  } else if (story == stHeadersFooters) {
    if (TField* container = DocFields(doc).FindFieldOfKindAt(MakePos(i, 0), fkHeaderFooter)) {
      TTextRange r;
      DocFields(doc).GetFieldRange(container, r);
      first = r.Start.Pos.Par;
      last = r.End.Pos.Par;
    }
  }
}

// Widens from paragraph i in both directions until a paragraph fails to match or the scope ends;
// first and last are inclusive. An index outside the document returns itself as a group of one.
void FindGroup(TDoc& doc, int32_t i, bool shading, int32_t& first, int32_t& last) {
  first = last = i;
  if (i < 0 || i >= DocCore(doc).ParCount()) return;
  int32_t scopeFirst, scopeLast;
  GroupScope(doc, i, scopeFirst, scopeLast);
  const TParFormat& own = DocCore(doc).GetPar(i)->Format;
  // Neighbours are compared with paragraph i, not with each other, so small indent differences
  // cannot add up along the group.
  const auto matches = [&](int32_t n) {
    const TParFormat& other = DocCore(doc).GetPar(n)->Format;
    if (shading) {
      const int32_t value = ParFormatGetProp(other, ppShading);
      // A neighbour only needs some shading of its own; the values may differ within a group, and
      // paragraph i's shading is not looked at.
      if (value == UndefinedProp || value < 0) return false;
    } else if (PropOr0(other, ppBorderSet) != PropOr0(own, ppBorderSet)) {
      return false;
    }
    if (!NearlyEqualTwips(PropOr0(other, ppLeftIndent), PropOr0(own, ppLeftIndent))) return false;
    if (!NearlyEqualTwips(PropOr0(other, ppRightIndent), PropOr0(own, ppRightIndent))) return false;
    // First-line indents of 0 and 360 go together, since neither reaches left of the paragraph's
    // left indent. A hanging indent of -360 matches only another of nearly the same size.
    const int32_t a = PropOr0(other, ppFirstIndent), b = PropOr0(own, ppFirstIndent);
    return NearlyEqualTwips(a, b) || (a >= 0 && b >= 0);
  };
  while (first > scopeFirst && matches(first - 1)) --first;
  while (last < scopeLast && matches(last + 1)) ++last;
}

}  // namespace

void TDocFormats::GetBorderGroup(int32_t i, int32_t& first, int32_t& last) { FindGroup(Doc(), i, false, first, last); }

void TDocFormats::GetShadingGroup(int32_t i, int32_t& first, int32_t& last) { FindGroup(Doc(), i, true, first, last); }
