// A paragraph's outline level as the outline box and the document map set
// it: a Heading paragraph changes to the Heading style of the new level, a
// paragraph of a numbered style family ("Chapter 1", "Chapter 2") to the
// family's style of that level, and any other paragraph gets the level as
// direct formatting; body text leaves the heading styles for Normal.
#include <algorithm>
#include <string>

#include "document/editing/contents/Contents.h"
#include "document/editing/contents/ContentsBuilder.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"

namespace {

constexpr int32_t kBodyText = 9;

TTextRange WholePar(TDoc& doc, int32_t par) {
  TTextRange r{};
  MakeRange(r, par, 0, par, std::max(DocCore(doc).GetParLength(par) - 1, 0));
  return r;
}

int32_t OwnLevel(TDoc& doc, int32_t par) {
  const int32_t level = ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppOutlineLevel);
  return level < 0 || level > kBodyText ? kBodyText : level;
}

void SetDirectLevel(TDoc& doc, int32_t par, int32_t level) {
  if (OwnLevel(doc, par) == level) return;
  TParFormat change = UndefinedParFormat();
  ParFormatSetProp(change, ppOutlineLevel, level);
  const TTextRange r = WholePar(doc, par);
  DocFormats(doc).FormatParagraphs(nullptr, &r, change);
}

void GiveStyle(TDoc& doc, int32_t par, int32_t style) {
  if (ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppStyle) == style) return;
  const TTextRange r = WholePar(doc, par);
  DocFormats(doc).ApplyStyle(nullptr, &r, style, true, nullptr, nullptr);
}

// The style whose name ends in the digit of the level where the style's
// name ends in that of the paragraph's level, when it exists and gives
// that level.
int32_t FamilyStyle(const TStyleList& styles, const TStyle& style, int32_t from, int32_t level) {
  std::u16string name = style.DisplayName;
  if (name.empty() || name.back() != static_cast<char16_t>(u'1' + from)) return -1;
  name.back() = static_cast<char16_t>(u'1' + level);
  const int32_t other = styles.FindByName(name);
  if (other < 0 || StyleOutlineLevel(*styles.Style(other)) != level) return -1;
  return other;
}

}  // namespace

void SetOutlineLevel(TDoc& doc, int32_t first, int32_t last, int32_t level) {
  if (!DocFormats(doc).Styles || level < 0 || level > kBodyText) return;
  first = std::max(first, 0);
  last = std::min(last, DocCore(doc).ParCount() - 1);
  if (level < kBodyText) {
    // The heading style of the level, when a Heading paragraph needs it.
    bool heading = false;
    for (int32_t p = first; p <= last && !heading; ++p)
      if (const TStyle* s = DocCore(doc).GetPar(p)->GetStyle()) heading = s->IsHeading();
    if (heading) DocFormats(doc).EnsureStyles({bsHeading1 + level});
  }
  for (int32_t p = first; p <= last; ++p) {
    if (DocTables(doc).IsTablePar(p) && DocCore(doc).GetParLength(p) == 1 &&
        GetParEndChar(*DocCore(doc).GetPar(p)) == chRowEnd)
      continue;
    const TStyle* style = DocCore(doc).GetPar(p)->GetStyle();
    const int32_t styleLevel = style ? StyleOutlineLevel(*style) : kBodyText;
    if (level == kBodyText) {
      if (styleLevel != kBodyText) GiveStyle(doc, p, std::max(DocFormats(doc).Styles->FindByBuiltInId(bsNormal), 0));
      SetDirectLevel(doc, p, kBodyText);
      continue;
    }
    if (style && style->IsHeading()) {
      const int32_t target = DocFormats(doc).Styles->FindByBuiltInId(bsHeading1 + level);
      if (target >= 0) {
        GiveStyle(doc, p, target);
        SetDirectLevel(doc, p, level);
        continue;
      }
    }
    if (style && OwnLevel(doc, p) != kBodyText) {
      const int32_t sibling = FamilyStyle(*DocFormats(doc).Styles, *style, OwnLevel(doc, p), level);
      if (sibling >= 0) {
        GiveStyle(doc, p, sibling);
        SetDirectLevel(doc, p, level);
        continue;
      }
    }
    SetDirectLevel(doc, p, level);
  }
}
