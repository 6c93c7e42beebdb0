// The first stage of the HTML reader: finding the HTML inside clipboard
// data, cutting it into tokens and building a tree of TXML nodes with the
// HTML rules for implied end tags and empty elements; character references
// are decoded and white space is normalised.  The tree stage is forgiving:
// it never reports malformed markup.
//
// Nodes (TXML) as the tree uses them: Name is the tag name as typed
// (letters and digits only), Tag the tag number (HtmlTextTag for text, the
// root gets HtmlRootTag), Link the node to which the parser returned when
// the element closed, the child list the nodes in document order, Text the
// characters of a text node (an "img" whose start tag ended with ">" holds
// one U+0000), attributes in the XML attribute store with lower-case names.
//
// Limits on outside input: elements nest at most HtmlMaxDepth deep (deeper
// start tags are dropped, their text is kept); an attribute value keeps at
// most HtmlMaxAttrValue units; malformed UTF-8 decodes to U+FFFD and never
// reads past the data.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class TXML;

constexpr int32_t HtmlMaxDepth = 256;
constexpr size_t HtmlMaxAttrValue = size_t(64) << 20;
constexpr int32_t HtmlTextTag = -1;
constexpr int32_t HtmlRootTag = INT32_MIN;

// Tag numbers of the sorted tag table (positions from 0).
enum THtmlTag : int32_t {
  htA = 0,
  htAbbr,
  htAcronym,
  htAddress,
  htApplet,
  htArea,
  htArticle,
  htAside,
  htAudio,
  htB,
  htBase,
  htBasefont,
  htBdi,
  htBdo,
  htBig,
  htBlockquote,
  htBody,
  htBr,
  htButton,
  htCanvas,
  htCaption,
  htCenter,
  htCite,
  htCode,
  htCol,
  htColgroup,
  htData,
  htDatalist,
  htDd,
  htDel,
  htDetails,
  htDfn,
  htDialog,
  htDir,
  htDiv,
  htDl,
  htDt,
  htEm,
  htEmbed,
  htFieldset,
  htFigcaption,
  htFigure,
  htFont,
  htFooter,
  htForm,
  htFrame,
  htFrameset,
  htH1,
  htH2,
  htH3,
  htH4,
  htH5,
  htH6,
  htH7,
  htH8,
  htH9,
  htHead,
  htHeader,
  htHr,
  htHtml,
  htI,
  htIframe,
  htImg,
  htInput,
  htIns,
  htKbd,
  htLabel,
  htLegend,
  htLi,
  htLink,
  htMain,
  htMap,
  htMark,
  htMeta,
  htMeter,
  htNav,
  htNoframes,
  htNoscript,
  htObject,
  htOl,
  htOptgroup,
  htOption,
  htOutput,
  htP,
  htParam,
  htPicture,
  htPre,
  htProgress,
  htQ,
  htRp,
  htRt,
  htRuby,
  htS,
  htSamp,
  htScript,
  htSection,
  htSelect,
  htSmall,
  htSource,
  htSpan,
  htStrike,
  htStrong,
  htStyle,
  htSub,
  htSummary,
  htSup,
  htSvg,
  htTable,
  htTbody,
  htTd,
  htTemplate,
  htTextarea,
  htTfoot,
  htTh,
  htThead,
  htTime,
  htTitle,
  htTr,
  htTrack,
  htTt,
  htU,
  htUl,
  htVar,
  htVideo,
  htWbr,
  HtmlKnownTagCount
};
static_assert(HtmlKnownTagCount == 125);

// The tag table of one reading run: the known names, and every other name
// met, numbered from HtmlKnownTagCount in order of first appearance.
class THtmlTagTable {
 public:
  // The number of a name (ASCII case ignored), adding an unknown one.
  int32_t Lookup(std::string_view name);
  // The name of a number ("" for none).
  static std::string_view KnownName(int32_t tag);

 private:
  std::unordered_map<std::string, int32_t> FAdded;
};

// Tag sets.
bool IsHtmlEmptyElement(int32_t tag);
bool IsHtmlParagraphCloser(int32_t tag);
bool IsHtmlBlockElement(int32_t tag);

// Where the HTML of clipboard "HTML Format" data begins: the offset after
// "StartHTML:"; false when the data holds no "StartHTML:" or the offset is
// not inside the data.
[[nodiscard]] bool FindHtmlStart(std::string_view data, size_t& offset);

// Decodes the character references of a text: "&#" decimal, "&#x"
// hexadecimal and the six names quot, amp, apos, lt, gt and nbsp (exact
// case), each ended by ";".  A value outside 32 to 65535 (or a surrogate),
// an unknown name or a reference without ";" stays as it is.
std::u16string DecodeHtmlReferences(std::u16string_view text);

// Builds the tree of the HTML bytes (UTF-8; a zero byte ends them) and
// normalises its text.  Needs the XML attribute store set up.  The caller
// releases the root with ReleaseXmlTree.
TXML* BuildHtmlTree(std::string_view html, THtmlTagTable& tags);
