/*
 * Prepares the shared lookup data: status bar defaults for the screen, two byte tables, the
 * character sets and four sorted name lists. InitConstants fills them and can run again, since it
 * resets each list before adding. In the lists an entry's object carries its id or row number,
 * because sorting destroys the original positions. The lookup functions at the end read the
 * constant tables directly and do not depend on InitConstants.
 */
#include "foundation/core/Constant.h"

#include <algorithm>
#include <iterator>

#include "foundation/core/CharClasses.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Types.h"

uint32_t DefaultStatusBarPanels = BaseStatusBarPanels;
int StatusMessageBaseWidth = 300;
uint8_t RtfPlainByteTable[256];
uint8_t AsciiLowerTable[256];
TStringList FieldNameList;
TStringList FieldSwitchTranslations;
TStringList BuiltinStyleNames;
TStringList LocalizedStyleNames;

namespace {

// The position in the table is the field id, so entries must not be moved. "?" keeps the place of
// an id without a name here.
const char* const kFieldNames[96] = {
    "?", "?", "BOOKMARK", "REF", "XE", "FTNREF", "SET", "IF",
    "INDEX", "TC", "STYLEREF", "RD", "SEQ", "TOC", "INFO", "TITLE",
    "SUBJECT", "AUTHOR", "KEYWORDS", "COMMENTS", "LASTSAVEDBY", "CREATEDATE", "SAVEDATE", "PRINTDATE",
    "REVNUM", "EDITTIME", "NUMPAGES", "NUMWORDS", "NUMCHARS", "FILENAME", "TEMPLATE", "DATE",
    "TIME", "PAGE", "=", "QUOTE", "?", "PAGEREF", "ASK", "FILLIN",
    "?", "NEXT", "NEXTIF", "SKIPIF", "MERGEREC", "DDE", "DDEAUTO", "?",
    "PRINT", "EQ", "?", "MACROBUTTON", "AUTONUMOUT", "AUTONUMLGL", "AUTONUM", "?",
    "LINK", "SYMBOL", "EMBED", "MERGEFIELD", "USERNAME", "USERINITIALS", "USERADDRESS", "BARCODE",
    "DOCVARIABLE", "SECTION", "SECTIONPAGES", "INCLUDEPICTURE", "INCLUDETEXT", "FILESIZE", "FORMTEXT", "FORMCHECKBOX",
    "NOTEREF", "TOA", "TA", "MERGESEQ", "?", "PRIVATE", "DATABASE", "AUTOTEXT",
    "COMPARE", "ADDIN", "?", "FORMDROPDOWN", "ADVANCE", "DOCPROPERTY", "?", "?",
    "HYPERLINK", "AUTOTEXTLIST", "LISTNUM", "?", "?", "?", "?", "SHAPE",
};

// English, French, German and Spanish names of the format switches.
const char* const kFieldSwitches[6][4] = {
    {"alphabetic", "alphabetique", "alphabetisch", "alfabético"},
    {"ALPHABETIC", "ALPHABETIQUE", "ALPHABETISCH", "ALFABÉTICO"},
    {"Arabic", "Arabe", "Arabisch", "Arábigo"},
    {"Caps", "Initialesmaj", "Initial", "Mayúsculas"},
    {"FirstCap", "PremiereMaj", "SatzanfangGross", "PrimeraMayús"},
    {"MERGEFORMAT", "FUSIONFORMAT", "FORMATVERBINDEN", "COMFORMATO"},
};

// Indexed by style id, in step with kStyleNameTexts: a style added or moved in one table needs the
// same change in the other, or names and translations no longer match.
const char* const kBuiltinStyleNames[92] = {
    "Normal", "Heading 1", "Heading 2", "Heading 3", "Heading 4", "Heading 5", "Heading 6", "Heading 7", "Heading 8", "Heading 9", "Index 1", "Index 2", "Index 3", "Index 4", "Index 5", "Index 6", "Index 7", "Index 8", "Index 9", "TOC 1", "TOC 2", "TOC 3", "TOC 4", "TOC 5", "TOC 6", "TOC 7", "TOC 8", "TOC 9", "Normal Indent", "Footnote Text", "Annotation Text", "Header", "Footer", "Index Heading", "Caption", "Table of Figures", "Envelope Address", "Envelope Return", "Footnote Reference", "Annotation Reference", "Line Number", "Page Number", "Endnote Reference", "Endnote Text", "Table of Authorities", "Macro Text", "TOA Heading", "List", "List 2", "List 3", "List 4", "List 5", "List Bullet", "List Bullet 2", "List Bullet 3", "List Bullet 4", "List Bullet 5", "List Number", "List Number 2", "List Number 3", "List Number 4", "List Number 5", "Title", "Closing", "Signature", "Default Paragraph Font", "Body Text", "Body Text Indent", "List Continue", "List Continue 2", "List Continue 3", "List Continue 4", "List Continue 5", "Message Header", "Subtitle", "Salutation", "Date", "Body Text First Indent", "Body Text First Indent 2", "Note Heading", "Body Text 2", "Body Text 3", "Body Text Indent 2", "Body Text Indent 3", "Block Text", "Hyperlink", "Followed Hyperlink", "Strong", "Emphasis", "Document Map", "Plain Text", "TOC Title"};
constexpr uint16_t kStyleNameTexts[92] = {
    txtStyleNormal, txtStyleHeading1, txtStyleHeading2, txtStyleHeading3, txtStyleHeading4, txtStyleHeading5, txtStyleHeading6, txtStyleHeading7, txtStyleHeading8, txtStyleHeading9, txtStyleIndex1, txtStyleIndex2, txtStyleIndex3, txtStyleIndex4, txtStyleIndex5, txtStyleIndex6, txtStyleIndex7, txtStyleIndex8, txtStyleIndex9, txtStyleToc1, txtStyleToc2, txtStyleToc3, txtStyleToc4, txtStyleToc5, txtStyleToc6, txtStyleToc7, txtStyleToc8, txtStyleToc9, txtStyleNormalIndent, txtStyleFootnoteText, txtStyleAnnotationText, txtStyleHeader, txtStyleFooter, txtStyleIndexHeading, txtStyleCaption, txtStyleTableOfFigures, txtStyleEnvelopeAddress, txtStyleEnvelopeReturn, txtStyleFootnoteReference, txtStyleAnnotationReference, txtStyleLineNumber, txtStylePageNumber, txtStyleEndnoteReference, txtStyleEndnoteText, txtStyleTableOfAuthorities, txtStyleMacroText, txtStyleToaHeading, txtStyleList, txtStyleList2, txtStyleList3, txtStyleList4, txtStyleList5, txtStyleListBullet, txtStyleListBullet2, txtStyleListBullet3, txtStyleListBullet4, txtStyleListBullet5, txtStyleListNumber, txtStyleListNumber2, txtStyleListNumber3, txtStyleListNumber4, txtStyleListNumber5, txtStyleTitle, txtStyleClosing, txtStyleSignature, txtStyleDefaultParagraphFont, txtStyleBodyText, txtStyleBodyTextIndent, txtStyleListContinue, txtStyleListContinue2, txtStyleListContinue3, txtStyleListContinue4, txtStyleListContinue5, txtStyleMessageHeader, txtStyleSubtitle, txtStyleSalutation, txtStyleDate, txtStyleBodyTextFirstIndent, txtStyleBodyTextFirstIndent2, txtStyleNoteHeading, txtStyleBodyText2, txtStyleBodyText3, txtStyleBodyTextIndent2, txtStyleBodyTextIndent3, txtStyleBlockText, txtStyleHyperlink, txtStyleFollowedHyperlink, txtStyleStrong, txtStyleEmphasis, txtStyleDocumentMap, txtStylePlainText, txtStyleTocTitle};

// ShapePropUndefined as Default marks a property that has no default value.
struct TShapeProp {
  const char* Name;
  int32_t Id;
  int32_t Default;
};

// Sorted by name with ASCII letters folded to upper case.
constexpr TShapeProp kShapeProps[] = {
    {"alignHR", 916, 0},
    {"dxHeightHR", 917, ShapePropUndefined},
    {"dxWidthHR", 918, ShapePropUndefined},
    {"dxWrapDistLeft", 900, 114305},
    {"dxWrapDistRight", 902, 114305},
    {"dyWrapDistBottom", 903, 0},
    {"dyWrapDistTop", 901, 0},
    {"fBehindDocument", 954, 0},
    {"fFilled", 443, ShapePropUndefined},
    {"fHorizRule", 948, ShapePropUndefined},
    {"fillColor", 385, 0xFFFFFF},
    {"fLayoutInCell", 944, 1},
    {"fLine", 508, ShapePropUndefined},
    {"fLockAspectRatio", 120, 0},
    {"fNoshadeHR", 947, ShapePropUndefined},
    {"fStandardHR", 946, ShapePropUndefined},
    {"pctHR", 915, ShapePropUndefined},
    {"pib", 260, ShapePropUndefined},
    {"posh", 911, 0},
    {"posrelh", 912, 2},
    {"posrelv", 914, 2},
    {"posv", 913, 0},
    {"pWrapPolygonVertices", 899, ShapePropUndefined},
    {"shapeType", 1, ShapePropUndefined},
};

// Orders texts as kShapeProps is sorted: ASCII letters compare without case, and a text that is
// the start of the other comes first, so "pos" is before "posh". Bytes compare unsigned, which
// puts those from 0x80 up after ASCII.
int CompareFolded(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return static_cast<uint8_t>(x) < static_cast<uint8_t>(y) ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Packs an id into the object pointer of a list entry. The result points to nothing and must not
// be dereferenced or freed. Id 0 becomes a null pointer, so a null object is a real id here, such
// as that of "Normal".
void* IdObject(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

}  // namespace

void InitConstants(int screenWidth, int screenDpi, int monitorWidth) {
  // Keeps the scaling below from dividing by zero.
  if (screenDpi <= 0) screenDpi = 96;
  // Wide screens show more status-bar panels by default.
  const int width96 = MulDiv(screenWidth, 96, screenDpi);
  // Starts from the base set so that a repeated call does not keep panels of an earlier, wider
  // screen. The width is compared as if at 96 dpi: 1920 pixels at 144 dpi count as 1280, which
  // adds 0x20A but not 0x1800.
  DefaultStatusBarPanels = BaseStatusBarPanels;
  if (width96 >= 1200) DefaultStatusBarPanels |= 0x20A;
  if (width96 >= 1400) DefaultStatusBarPanels |= 0x1800;
  // Half the monitor width, at most 800 and at least 300, both limits scaled by the dpi. At 96 dpi
  // a width of 1920 gives 800, 1280 gives 640 and 500 gives 300.
  StatusMessageBaseWidth = std::max(300 * screenDpi / 96, std::min(800 * screenDpi / 96, monitorWidth / 2));

  InitCharClasses();

  for (int b = 0; b < 256; ++b) {
    // Zero marks control bytes, the backslash and braces of RTF syntax, and 0xA0. Other bytes from
    // 0x80 up count as plain.
    RtfPlainByteTable[b] = b >= 0x20 && b != 0x5C && b != 0x7B && b != 0x7D && b != 0xA0 ? 1 : 0;
    // Bytes that are not ASCII letters give 0, not themselves, so the table also serves as a
    // letter test: 'A' gives 'a', '7' gives 0.
    AsciiLowerTable[b] = b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + 32) : b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b) : 0;
  }

  // The list is still sorted after an earlier call. Switching that off lets entries be appended
  // and sorted once at the end.
  FieldNameList.SetSorted(false);
  FieldNameList.Clear();
  FieldNameList.Duplicates = TDuplicates::dupAccept;
  for (int id = 0; id < 96; ++id) FieldNameList.Add(kFieldNames[id], IdObject(id));
  // Two more names for id 4, the field that the table calls "XE".
  FieldNameList.Add("EX", IdObject(4));
  FieldNameList.Add("E", IdObject(4));
  FieldNameList.SetSorted(true);

  FieldSwitchTranslations.SetSorted(false);
  FieldSwitchTranslations.Clear();
  // Rows 0 and 1 differ only in case, so "alphabetique" and "ALPHABETIQUE" must stay different
  // keys.
  FieldSwitchTranslations.CaseSensitive = true;
  FieldSwitchTranslations.Duplicates = TDuplicates::dupAccept;
  // Starts at 1 to leave out the English column. The object is the row, which FieldSwitchName
  // turns back into English: "Arabe" carries 2, which gives "Arabic".
  for (int row = 0; row < 6; ++row)
    for (int language = 1; language <= 3; ++language) FieldSwitchTranslations.Add(kFieldSwitches[row][language], IdObject(row));
  FieldSwitchTranslations.SetSorted(true);

  LocalizedStyleNames.SetSorted(false);
  LocalizedStyleNames.Clear();
  // Two styles may have the same translated name; both entries are kept, each with its own id.
  LocalizedStyleNames.Duplicates = TDuplicates::dupAccept;
  BuiltinStyleNames.SetSorted(false);
  BuiltinStyleNames.Clear();
  BuiltinStyleNames.Duplicates = TDuplicates::dupAccept;
  for (int id = 0; id < BuiltinStyleCount; ++id) {
    // Both lists get the same id for a style. Each is then sorted by its own text, so a name is
    // translated through the id and not through the list index.
    LocalizedStyleNames.Add(Txt(kStyleNameTexts[id]), IdObject(id));
    BuiltinStyleNames.Add(kBuiltinStyleNames[id], IdObject(id));
  }
  LocalizedStyleNames.SetSorted(true);
  BuiltinStyleNames.SetSorted(true);
}

// An index out of range gives an empty text, not null.
const char* FieldSwitchName(int index) { return index >= 0 && index < 6 ? kFieldSwitches[index][0] : ""; }

const char* BuiltinStyleName(int id) { return id >= 0 && id < BuiltinStyleCount ? kBuiltinStyleNames[id] : ""; }

int DateFormatLangIndex(uint32_t languageId) {
  // The low 10 bits are the primary language, so every French variant matches, 0x40C as well as
  // 0xC0C. English matches only as 0x409; 0x809 gives 0.
  if ((languageId & 0x3FF) == 0x0C) return 2;
  return languageId == 0x409 ? 1 : 0;
}

// Binary search that ignores ASCII case and relies on the sort order of kShapeProps; an entry out
// of place could make names unfindable. "PIB" is compared with entry 11, fLayoutInCell, then with
// entry 17, pib, and gives 260. Empty and unknown names give -1.
int32_t ShapePropIdByName(std::string_view name) {
  if (name.empty()) return -1;
  int lo = 0, hi = static_cast<int>(std::size(kShapeProps)) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareFolded(name, kShapeProps[mid].Name);
    if (c < 0)
      hi = mid - 1;
    else if (c > 0)
      lo = mid + 1;
    else
      return kShapeProps[mid].Id;
  }
  return -1;
}

// The table is sorted by name, so an id needs a scan. The ids are unique, so the direction does
// not affect the result; an unknown id gives an empty text.
std::string ShapePropNameById(int32_t id) {
  for (int i = static_cast<int>(std::size(kShapeProps)) - 1; i >= 0; --i)
    if (kShapeProps[i].Id == id) return kShapeProps[i].Name;
  return std::string();
}

// Id 900 gives 114305. An unknown id gives the same result as a known property without a default,
// so callers cannot tell the two apart.
int32_t DefaultShapePropValue(int32_t id) {
  for (const TShapeProp& p : kShapeProps)
    if (p.Id == id) return p.Default;
  return ShapePropUndefined;
}
