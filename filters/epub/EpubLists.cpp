// The EPUB export's lists: which list paragraphs become HTML list items
// (simple numbered lists of "1." and a tab, bullets in a symbol font or
// with a picture), their formats, and the nesting of "ol" and "ul"
// elements while paragraphs are written.  Every other list paragraph is a
// plain paragraph with its label in front of its text.
#include <algorithm>

#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/Paragraph.h"
#include "filters/epub/internal/EpubWriteState.h"

namespace {

// These are the types ListStyleType can name exactly. A type added here needs a case there too,
// since it would otherwise come out as "decimal".
bool IsHtmlNumberType(int32_t type) {
  return type == ntArabic || type == ntUpperRoman || type == ntLowerRoman || type == ntUpperLetter ||
         type == ntLowerLetter || type == ntArabicLeadingZero;
}

// Bullets take their sign from the level, in a cycle of three: level 0 gives "disc", 1 "circle", 2
// "square", and level 3 is "disc" again.
const char* ListStyleType(int32_t type, int32_t level) {
  switch (type) {
    case ntUpperRoman: return "upper-roman";
    case ntLowerRoman: return "lower-roman";
    case ntUpperLetter: return "upper-alpha";
    case ntLowerLetter: return "lower-alpha";
    case ntArabicLeadingZero: return "decimal-leading-zero";
    default: break;
  }
  if (IsBulletNumberType(type)) return level % 3 == 1 ? "circle" : level % 3 == 2 ? "square" : "disc";
  return "decimal";
}

}  // namespace

// The decision is made for a list as a whole: one paragraph that does not fit drops its list, so
// that a list is never half "ol" and half typed labels. It must run before IsHtmlListPar is asked
// about numbered paragraphs.
void TEpubWriter::FindHtmlLists() {
  HtmlLists.clear();
  if (Options.SaveManualLists) return;
  std::set<const TAutoList*> dropped;
  const TAutoList* previousList = nullptr;
  for (const TEpubFile& file : Files)
    for (int32_t p = file.First; p < file.End; ++p) {
      const TAutoList* list = DocLists(D).GetParList(p);
      if (list) {
        const TListLevel& first = list->Levels[0];
        // Only level 0 is examined here. The level text is the number's place holder, character 0,
        // and a period; the length 2 is passed because the constructor would otherwise stop at the
        // zero character.
        const bool candidate = !IsBulletNumberType(first.NumberType) && first.StartNumber == 1 &&
                               IsHtmlNumberType(first.NumberType) && first.Follow == lfTab &&
                               first.LevelText == std::u16string(u"\u0000.", 2);
        const int32_t level = DocLists(D).GetParListLevel(p);
        const TParFormat& f = DocCore(D).GetPar(p)->Format;
        const TListLevel& own = list->Level(level);
        // A first-line indent that differs from the level's own would be lost in an HTML item,
        // because ListItemKey clears that property. Such a list stays plain text.
        const bool ownIndent = !ParFormatIsUndefined(f, ppFirstIndent) &&
                               !ParFormatIsUndefined(own.ParFormat, ppFirstIndent) &&
                               ParFormatGetProp(f, ppFirstIndent) != ParFormatGetProp(own.ParFormat, ppFirstIndent);
        (void)DocLists(D).GetListLabelText(p);  // numbers the labels when they are stale
        // A label above 1 directly after a paragraph of another list means that this list resumes.
        // The "ol" tags are written without a start value, so the item would show 1 again.
        const bool continues = DocCore(D).GetPar(p)->LabelNumber > 1 && previousList && previousList != list;
        if (!candidate || (level > 0 && !list->IsSimple()) || ownIndent || continues)
          dropped.insert(list);
        else
          HtmlLists.insert(list);
      }
      previousList = list;
    }
  // Subtracted at the end because a fitting paragraph further on puts its list back into HtmlLists
  // even after an earlier one dropped it.
  for (const TAutoList* list : dropped) HtmlLists.erase(list);
}

// There are two ways in: a numbered list that FindHtmlLists kept, headings excepted, or a bullet
// level of exactly one character that has a picture or a symbol font. The bullet test does not
// exclude headings.
bool TEpubWriter::IsHtmlListPar(int32_t par) const {
  if (Options.SaveManualLists) return false;
  const TAutoList* list = DocLists(D).GetParList(par);
  if (!list) return false;
  if (HtmlLists.count(list) && !IsHeadingPar(par)) return true;
  const TListLevel& level = list->Level(DocLists(D).GetParListLevel(par));
  if (!IsBulletNumberType(level.NumberType) || level.LevelText.size() != 1) return false;
  if (level.Picture) return true;
  const TRegFont* font =
      level.CharFormat[cpFont] != UndefinedProp ? RegFontFromHandle(level.CharFormat[cpFont]) : nullptr;
  return font && font->Symbol;
}

// Two paragraphs with equal keys share one "li" class. The first-line indent is cleared, so items
// that differ only in it are not told apart.
TEpubListKey TEpubWriter::ListItemKey(int32_t par) {
  TEpubListKey key;
  key.Format = EpubParFormat(par, par == DocCore(D).GetStoryStart(DocCore(D).GetStoryOfPar(par)));
  ParFormatSetProp(key.Format, ppFirstIndent, UndefinedProp);
  key.Level = DocLists(D).GetParListLevel(par);
  const TAutoList* list = DocLists(D).GetParList(par);
  key.NumberType = list ? list->Level(key.Level).NumberType : ntArabic;
  return key;
}

// The index returned is the number in the class name ".liN". Entries are only appended, so a
// number handed out earlier stays valid.
int32_t TEpubWriter::ListItemClass(int32_t par) {
  const TEpubListKey key = ListItemKey(par);
  for (size_t i = 0; i < ListItems.size(); ++i)
    if (ListItems[i] == key) return static_cast<int32_t>(i);
  ListItems.push_back(key);
  return static_cast<int32_t>(ListItems.size() - 1);
}

// Properties equal to the defaults are dropped to keep the rule short, then the margins and widow
// control are put back so that the rule states them even at their default values. Lengths are in
// em of the body text's base size, which the "li" rule uses as well.
std::string TEpubWriter::ListItemCss(const TEpubListKey& key) const {
  TParFormat reduced = key.Format;
  ParFormatRemoveEqual(reduced, GetDefaultParFormat());
  for (int n : {ppLeftIndent, ppRightIndent, ppWidowControl, ppSpaceBefore, ppSpaceAfter})
    ParFormatCopyProp(reduced, key.Format, n);
  const std::string css = EpubParCss(reduced, Levels[0].BaseSize);
  return std::string("list-style-type:") + ListStyleType(key.NumberType, key.Level) + (css.empty() ? "" : ";") + css;
}

// A nested list sits inside an item of the list around it, so closing it also closes that "li";
// two open levels give "</ol></li></ol>". The innermost item's own "li" must be closed already.
void TEpubWriter::CloseHtmlLists(std::string& out) {
  if (OpenLists.empty()) return;
  while (!OpenLists.empty()) {
    out += "</" + OpenLists.back().Tag + ">";
    OpenLists.pop_back();
    if (!OpenLists.empty()) out += "</li>";
  }
  out += "\r\n";
}

// The paragraph must belong to a list, as the pointer is used unchecked. The "li" written last is
// left open for the item's text.
void TEpubWriter::OpenHtmlListItem(int32_t par, std::string& out) {
  const TAutoList* list = DocLists(D).GetParList(par);
  const int32_t level = std::clamp(DocLists(D).GetParListLevel(par), 0, ListLevelCount - 1);
  const TListLevel& own = list->Level(level);
  const int32_t number = DocCore(D).GetPar(par)->LabelNumber;
  const bool bullet = IsBulletNumberType(own.NumberType);
  // A different numbering, or a number that does not follow, starts again.
  if (static_cast<int32_t>(OpenLists.size()) > level) {
    const TEpubOpenList& open = OpenLists[level];
    if (open.List != list || open.NumberType != own.NumberType || (!bullet && number != open.Number + 1))
      CloseHtmlLists(out);
  }
  // Going back to a shallower level ends each deeper list together with the item that held it. The
  // outer list keeps its last number, so 3 can follow 2 across nested items.
  while (static_cast<int32_t>(OpenLists.size()) > level + 1) {
    out += "</" + OpenLists.back().Tag + "></li>";
    OpenLists.pop_back();
  }
  // Skipped levels get an item without a marker to hold the next list: going from level 0 to level
  // 2 writes "linone" and a list twice. A level only passed through starts at number 0, so that a
  // later item numbered 1 there continues it.
  while (static_cast<int32_t>(OpenLists.size()) < level + 1) {
    if (!OpenLists.empty()) out += "<li class=\"linone\">";
    const int32_t depth = static_cast<int32_t>(OpenLists.size());
    const TListLevel& l = list->Level(depth);
    const std::string tag = IsBulletNumberType(l.NumberType) ? "ul" : "ol";
    out += "<" + tag + ">";
    OpenLists.push_back({tag, list, l.NumberType, depth == level ? number - 1 : 0});
  }
  OpenLists.back().Number = number;
  out += "<li class=\"li" + std::to_string(ListItemClass(par)) + "\">";
}
