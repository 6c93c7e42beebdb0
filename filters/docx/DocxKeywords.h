// The WordprocessingML vocabulary the DOCX reader switches on: a sorted
// table of element names and one of attribute values, each searched through
// an index by first letter, so the reader branches on a number instead of
// comparing strings one after the other; and the ECMA-376 identifiers
// (namespace URIs, content types, relationship types) that the reader, the
// format detection and the writer build.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class TXML;

// Element numbers: the position of the name (without "w:") in the sorted
// table, counted from 1; 0 for a name that is not in it.
enum TWmlElement : uint8_t {
  wmlUnknown = 0,
  wmlAutoHyphenation = 1,
  wmlB,
  wmlBookmarkEnd,
  wmlBookmarkStart,
  wmlBr,
  wmlCaps,
  wmlCol,
  wmlColor,
  wmlCols,
  wmlContextualSpacing,
  wmlDefaultTabStop,
  wmlDoNotHyphenateCaps,
  wmlDocDefaults,
  wmlDrawing,
  wmlDstrike,
  wmlEmboss,
  wmlEndnotePr,
  wmlEndnoteRef,
  wmlEndnoteReference,
  wmlEvenAndOddHeaders,
  wmlFldChar,
  wmlFldSimple,
  wmlFooterReference,
  wmlFootnotePr,
  wmlFootnoteRef,
  wmlFootnoteReference,
  wmlFramePr,
  wmlHeaderReference,
  wmlHighlight,
  wmlHyperlink,
  wmlHyphenationZone,
  wmlI,
  wmlImprint,
  wmlInd,
  wmlInstrText,
  wmlIsLgl,
  wmlJc,
  wmlKeepLines,
  wmlKeepNext,
  wmlKern,
  wmlKerning,
  wmlLang,
  wmlLnNumType,
  wmlLvl,
  wmlLvlJc,
  wmlLvlPicBulletId,
  wmlLvlRestart,
  wmlLvlText,
  wmlMirrorMargins,
  wmlNoBreakHyphen,
  wmlNoEndnote,
  wmlNoProof,
  wmlNumFmt,
  wmlNumPr,
  wmlNumRestart,
  wmlNumStart,
  wmlNumStyleLink,
  wmlObject,
  wmlOutline,
  wmlOutlineLvl,
  wmlP,
  wmlPBdr,
  wmlPPr,
  wmlPStyle,
  wmlPageBreakBefore,
  wmlPgMar,
  wmlPgNum,
  wmlPgNumType,
  wmlPgSz,
  wmlPict,
  wmlPos,
  wmlPosition,
  wmlPtab,
  wmlR,
  wmlRFonts,
  wmlRPr,
  wmlRStyle,
  wmlSectPr,
  wmlShadow,
  wmlShd,
  wmlSmallCaps,
  wmlSoftHyphen,
  wmlSpacing,
  wmlStart,
  wmlStrike,
  wmlStyle,
  wmlSuff,
  wmlSuppressAutoHyphens,
  wmlSuppressLineNumbers,
  wmlSym,
  wmlSz,
  wmlT,
  wmlTab,
  wmlTabs,
  wmlTbl,
  wmlTc,
  wmlTitlePg,
  wmlTr,
  wmlTrPr,
  wmlType,
  wmlU,
  wmlVertAlign,
  wmlW,
  wmlWidowControl,
  wmlZoom
};

enum TWmlValue : uint8_t {
  wvUnknown = 0,
  wvBar = 1,
  wvBegin,
  wvBeneathText,
  wvBestFit,
  wvBoth,
  wvBullet,
  wvCardinalText,
  wvCenter,
  wvCharacter,
  wvChicago,
  wvClear,
  wvColumn,
  wvContinuous,
  wvDecimal,
  wvDecimalZero,
  wvDefault,
  wvDocEnd,
  wvDot,
  wvEachPage,
  wvEachSect,
  wvEnd,
  wvEven,
  wvEvenPage,
  wvFirst,
  wvFullPage,
  wvHeavy,
  wvHyphen,
  wvLeft,
  wvLowerLetter,
  wvLowerRoman,
  wvMiddleDot,
  wvNone,
  wvNothing,
  wvNumbering,
  wvOddPage,
  wvOrdinal,
  wvOrdinalText,
  wvPage,
  wvPageBottom,
  wvParagraph,
  wvRight,
  wvSectEnd,
  wvSeparate,
  wvSpace,
  wvSubscript,
  wvSuperscript,
  wvTextFit,
  wvTextWrapping,
  wvUnderscore,
  wvUpperLetter,
  wvUpperRoman
};

constexpr int WmlElementCount = 105;
constexpr int WmlValueCount = 51;

// Fills the first-letter indexes (a start-up routine; the lookups build
// them on first use too).
void BuildDocxKeywordIndex();
// The number of a "w:" element: the node's name must begin with "w:" and a
// small letter; 0 otherwise and for unknown names.
int LookupWmlElement(const TXML* node);
int LookupWmlElementName(std::string_view name);
// The number of an attribute value (exact, case-sensitive); 0 for an empty
// or unknown value.
int LookupWmlValue(std::string_view value);
// The table entry of a number (1 .. count), "" otherwise.
std::string_view WmlElementName(int number);
std::string_view WmlValueName(int number);

// The ECMA-376 namespace of a path that begins with "/":
// "/wordprocessingml/2006/main" gives the main WordprocessingML namespace.
std::string BuildSchemaUri(std::string_view path);
// "application/vnd.openxmlformats-officedocument.wordprocessingml.<kind>+xml".
std::string BuildWmlContentType(std::string_view kind);
// The relationship type "<officeDocument relationships>/<kind>".
std::string BuildRelationshipType(std::string_view kind);
