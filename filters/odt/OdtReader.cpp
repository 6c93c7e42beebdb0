/*
 * Reads an OpenDocument text package into the document: it opens the zip, parses the XML members,
 * resolves styles and pages, and repairs the result once the body is in. ReadOdt opens the package
 * and guards the read, while TOdtReader::Read runs the steps in an order that matters, as settings
 * steer the styles and styles must be resolved before the body uses them. Lookups that find
 * nothing give an empty node, not null, so chains of FindChild need no tests. A damaged member
 * marks the read incomplete without ending it, and what was read stays in the document.
 */
#include "filters/odt/OdtReader.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/stories/StoryBuilder.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/odt/OdfKeywords.h"
#include "filters/odt/OdfUnits.h"
#include "filters/odt/internal/OdtReadState.h"
#include "filters/xml/XML.h"
#include "foundation/core/DateUtils.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "foundation/files/TempFiles.h"
#include "foundation/files/ZipReader.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/texts/LocaleTables.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace {

// Both pointers are borrowed and stay null until a sink is set, so code that uses them has to test
// them as ReadOutlineStyle does. Whoever sets one keeps the object alive through the reads.
TOdtListSink* gListSink = nullptr;
TOdtPictureInserter* gPictureInserter = nullptr;

// The unpacker is created with this prefix, so a member is looked up as "zip/content.xml";
// LoadMember adds it.
constexpr std::string_view kZipPrefix = "zip/";
// Put before the names of automatic styles from styles.xml, which may repeat names used in
// content.xml. ReadOneStyle adds it and FindStyle has to add the same.
constexpr std::u16string_view kAutoPrefix = u"_kdr_";

std::string Narrow(std::u16string_view text) {
  std::string out;
  // Each UTF-16 unit beyond ASCII becomes one '?'. That does for keywords, dates and language
  // tags, which are ASCII, but text that reaches the document must not pass through here.
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// A whole decimal number, the default when the text is not one.
int32_t AttrInt(const TXML* node, std::string_view name, int32_t defaultValue) {
  std::u16string value;
  if (!node->GetAttrW(name, value)) return defaultValue;
  // The length parser does the reading, so a fraction is rounded and not refused: "2.6" gives 3.
  const TOdfLength n = ParseOdfLength(value);
  return n.Valid ? RoundOdfNumber(n.Value) : defaultValue;
}

// The child element of that name whose attribute has the value.
TXML* ChildWithName(const TXML* parent, std::string_view element, std::u16string_view name) {
  return parent->FindChildWithAttrW(element, "style:name", name);
}

// The ODF form of a style name with its escapes ("_20_" for a space) undone.
std::u16string UnescapeStyleName(std::u16string_view name) {
  std::u16string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // An escape is an underscore, one to four hex digits and a closing underscore, so
    // "Heading_20_1" becomes "Heading 1". An underscore that starts no such group is copied as it
    // stands.
    if (name[i] == u'_' && i + 3 < name.size() + 1) {
      const size_t close = name.find(u'_', i + 1);
      if (close != std::u16string_view::npos && close > i + 1 && close - i <= 5) {
        bool hex = true;
        uint32_t code = 0;
        for (size_t k = i + 1; k < close && hex; ++k) {
          const char16_t c = name[k];
          const int d = c >= u'0' && c <= u'9'   ? c - u'0'
                        : c >= u'a' && c <= u'f' ? c - u'a' + 10
                        : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                 : -1;
          if (d < 0) hex = false;
          code = code * 16 + static_cast<uint32_t>(std::max(d, 0));
        }
        // Control characters and everything from the surrogates up are refused, so the escape
        // stays in the name as plain text. On success the index jumps to the closing underscore,
        // which the loop then steps over.
        if (hex && code >= 32 && code < 0xD800) {
          out += static_cast<char16_t>(code);
          i = close;
          continue;
        }
      }
    }
    out += name[i];
  }
  return out;
}

// A side of a paragraph border from an fo:border value: width, line style
// and colour in any order ("0.5pt solid #000000"); false for "none",
// "hidden" or no width.
bool ReadOdfBorder(std::u16string_view value, TBorderSide& side) {
  // These defaults serve words not named below: in "0.5pt solid #000000" the word solid changes
  // nothing, the line stays single and the width becomes 10 twips. The side may already be partly
  // written when false is returned, so the caller has to reset it.
  side.Style = BorderSingle;
  side.Width = 0;
  side.Color = AutoColor;
  size_t at = 0;
  while (at < value.size()) {
    size_t end = value.find(u' ', at);
    if (end == std::u16string_view::npos) end = value.size();
    const std::u16string_view word = value.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (word == u"none" || word == u"hidden") return false;
    if (word[0] == u'#') {
      side.Color = ReadOdfColor(word);
    } else if (word == u"double") {
      side.Style = 3;
    } else if (word == u"dotted") {
      side.Style = 6;
    } else if (word == u"dashed") {
      side.Style = 7;
    } else if (word == u"thin" || word == u"medium" || word == u"thick") {
      side.Width = word == u"thin" ? 10 : word == u"medium" ? 30 : 60;
    } else if (const TOdfLength length = ParseOdfLength(word); length.Valid && length.Unit != ouNone) {
      // Down to a hairline, which other programs write as 0.05pt.
      if (length.Value > 0) side.Width = std::clamp(OdfLengthToTwips(length), 1, 120);
    }
  }
  return side.Width > 0;
}

}  // namespace

std::u16string Attr(const TXML* node, std::string_view name) {
  std::u16string value;
  node->GetAttrW(name, value);
  return value;
}

bool HasAttr(const TXML* node, std::string_view name) {
  std::u16string value;
  return node->GetAttrW(name, value);
}

bool IsEmptyNode(const TXML* node) { return node == EmptyXmlNode(); }

void SetOdtListSink(TOdtListSink* sink) { gListSink = sink; }
KST_SEAM("OdtListSink", [] { return gListSink == nullptr; });
void SetOdtPictureInserter(TOdtPictureInserter* inserter) { gPictureInserter = inserter; }
KST_SEAM("OdtPictureInserter", [] { return gPictureInserter == nullptr; });

TOdtListSink* OdtListSink() { return gListSink; }
TOdtPictureInserter* OdtPictureInserter() { return gPictureInserter; }

std::string OdtTempExtension(std::string_view memberName) {
  const size_t slash = memberName.find_last_of("/\\");
  const std::string_view base = slash == std::string_view::npos ? memberName : memberName.substr(slash + 1);
  const size_t dot = base.rfind('.');
  // "Pictures/a.PNG" gives ".png". A name without an extension, one longer than 8 characters or
  // one with anything but letters and digits gives ".bin", so no path character from the package
  // gets into a temporary file's name.
  if (dot == std::string_view::npos || dot + 1 >= base.size()) return ".bin";
  const std::string_view ext = base.substr(dot + 1);
  if (ext.size() > 8) return ".bin";
  std::string out = ".";
  for (char c : ext) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return ".bin";
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

int TOdtStyleSet::Find(std::u16string_view id) const {
  // The search runs from the end, so of several styles with the same id the one added last wins. A
  // style of the file thus hides one of the same name that Read entered from the document
  // beforehand.
  for (int i = static_cast<int>(Items.size()) - 1; i >= 0; --i)
    if (Items[static_cast<size_t>(i)].Id == id) return i;
  return -1;
}

// ---------------------------------------------------------------------------

TOdtReader::TOdtReader(TReaderContext& context)
    : C(context), Doc(context.Doc), Content(EmptyXmlNode()), StylesPart(EmptyXmlNode()) {
  DefaultChar = GetDefaultCharFormat();
  DefaultPar = GetDefaultParFormat();
  ParRunDefaults = Run = Applied = DefaultChar;
}

TOdtReader::~TOdtReader() {
  // Paragraphs still in these lists never reached the document, so the reader frees them.
  // InsertStories empties each list it hands over, which keeps a paragraph from being deleted here
  // while the document owns it.
  for (std::vector<TPar*>& pars : StoryPars) {
    for (TPar* par : pars) delete par;
    pars.clear();
  }
  ReleaseXmlTrees(Trees);
  // The extracted files go only now, with the reader, so a sink may read them at any time during
  // the read.
  for (const std::string& file : TempFiles) ::unlink(file.c_str());
}

void TOdtReader::SetIncomplete(const std::string& reason) {
  // The first reason is kept, as later failures often follow from it.
  if (!Incomplete) IncompleteReason = reason;
  Incomplete = true;
}

// In this mode ApplyMasterPage reads no headers and footers, but still applies the page layout.
bool TOdtReader::BoundForOtherStory() const { return DocCore(Doc).Mode(mfPasteOutsideMain); }

TXML* TOdtReader::LoadMember(std::string_view name, bool required) {
  const std::string path = std::string(kZipPrefix) + std::string(name);
  // Every failure gives the empty node, so callers can go on as if the member held nothing. A
  // missing member is reported only when it is required; a damaged or oversized one always is.
  if (Zip->IndexOf(path) < 0) {
    if (required) SetIncomplete("the package has no \"" + std::string(name) + "\"");
    return EmptyXmlNode();
  }
  std::string data;
  if (!Zip->ExtractToMemory(path, data, OdtMaxMemberSize)) {
    SetIncomplete("\"" + std::string(name) + "\" is damaged or too large");
    return EmptyXmlNode();
  }
  TXML* root = nullptr;
  try {
    // Parse errors are caught here and not in ReadOdt, so a broken settings.xml does not cost the
    // body text.
    root = ParseXml(data);
  } catch (const Exception& e) {
    SetIncomplete("\"" + std::string(name) + "\": " + e.Message);
    return EmptyXmlNode();
  }
  if (!root) {
    // An optional member of zero length is passed over in silence; one that has bytes but no root
    // element is reported.
    if (required || !data.empty()) SetIncomplete("\"" + std::string(name) + "\" holds no XML");
    return EmptyXmlNode();
  }
  root->FileName = path;
  // Trees owns the root from here on, and the destructor releases it; callers only borrow the
  // node.
  Trees.push_back(root);
  return root;
}

// ---------------------------------------------------------------------------
// Settings and document properties

void TOdtReader::ReadSettings(TXML* settings) {
  TXML* office = settings->FindChild("office:settings");
  TXML* view = office->FindChildWithAttr("config:config-item-set", "config:name", "ooo:view-settings");
  TXML* views = view->FindChildWithAttr("config:config-item-map-indexed", "config:name", "Views");
  TXML* entry = views->FindChild("config:config-item-map-entry");
  // Without a view entry the document's zoom and fit mode stay as they were. With one, a missing
  // type means no fitting and a missing factor means 100 percent, and the factor is held to the
  // range the document allows.
  if (!IsEmptyNode(entry)) {
    const int32_t type = entry->FindChildWithAttr("config:config-item", "config:name", "ZoomType")->TextAsInt(0);
    const int32_t factor = entry->FindChildWithAttr("config:config-item", "config:name", "ZoomFactor")->TextAsInt(100);
    switch (type) {
      case 1: DocView(Doc).FitMode = zfTextWidth; break;
      case 2: DocView(Doc).FitMode = zfWholePage; break;
      case 3: DocView(Doc).FitMode = zfPageWidth; break;
      default: DocView(Doc).FitMode = zfNone; break;
    }
    DocZoom(Doc).Zoom = std::clamp(factor, MinZoom, MaxZoom);
  }
  TXML* config = office->FindChildWithAttr("config:config-item-set", "config:name", "ooo:configuration-settings");
  TXML* tabs = config->FindChildWithAttr("config:config-item", "config:name", "TabsRelativeToIndent");
  // An absent item leaves the flag alone; any text other than "false" turns it on.
  // ShiftTabsByIndent depends on it, which is why settings are read before styles.
  if (!IsEmptyNode(tabs)) TabsRelativeToIndent = tabs->Text != u"false";
}

void TOdtReader::ReadMeta(TXML* meta) {
  TXML* office = meta->FindChild("office:meta");
  for (int i = 0; i < office->Count(); ++i) {
    TXML* item = office->Child(i);
    // An element's text may sit in content:kdr children, which are joined in order. Its own Text
    // is used only when it has no children at all.
    std::u16string text;
    for (int k = 0; k < item->Count(); ++k)
      if (item->Child(k)->Name == "content:kdr") text += item->Child(k)->Text;
    if (item->Count() == 0) text = item->Text;
    TDocProps& props = DocInfo(Doc).Properties;
    TDateTime date = 0;
    switch (LookupOdfKeyword(item->Name)) {
      case OdfKw("dc:title"): props.Title = text; break;
      case OdfKw("dc:subject"): props.Subject = text; break;
      case OdfKw("dc:description"): props.Comments = text; break;
      case OdfKw("meta:keyword"):
        // Each keyword is an element of its own.
        if (!text.empty()) props.Keywords += (props.Keywords.empty() ? u"" : u", ") + text;
        break;
      case OdfKw("meta:initial-creator"): DocFiles(Doc).Author = props.Author = text; break;
      case OdfKw("dc:creator"): DocFiles(Doc).LastSavedBy = props.Auto.LastSavedBy = text; break;
      case OdfKw("meta:creation-date"):
        // A date that cannot be parsed leaves both fields as they were, here and in the two cases
        // below.
        if (ParseIsoDateTime(Narrow(text), date)) DocFiles(Doc).CreationTime = props.Auto.Created = date;
        break;
      case OdfKw("dc:date"):
        if (ParseIsoDateTime(Narrow(text), date)) DocFiles(Doc).LastSaveTime = props.Auto.Modified = date;
        break;
      case OdfKw("meta:print-date"):
        if (ParseIsoDateTime(Narrow(text), date)) props.Auto.Printed = date;
        break;
      default: break;
    }
  }
}

// ---------------------------------------------------------------------------
// Properties

std::u16string TOdtReader::FontFamilyOf(std::u16string_view faceName) const {
  // The declarations of the body come before those of styles.xml. From "'Liberation Serif', serif"
  // the quotes go and the first name is kept, giving Liberation Serif; a face declared in neither
  // part is taken as a family name itself.
  for (TXML* part : {Content, StylesPart}) {
    TXML* face = ChildWithName(part->FindChild("office:font-face-decls"), "style:font-face", faceName);
    if (IsEmptyNode(face)) continue;
    std::u16string family = Attr(face, "svg:font-family");
    std::erase(family, u'\'');
    std::erase(family, u'"');
    std::u16string first = family.substr(0, family.find(u','));
    auto trim = [](std::u16string& s) {
      while (!s.empty() && s.back() == u' ') s.pop_back();
      while (!s.empty() && s.front() == u' ') s.erase(s.begin());
    };
    trim(first);
    // With nothing before the first comma, the whole trimmed list is returned instead of an empty
    // name.
    if (first.empty()) {
      trim(family);
      return family;
    }
    return first;
  }
  return std::u16string(faceName);
}

void TOdtReader::ReadProperties(TXML* props, TParFormat* par, TCharFormat* chr) {
  // Tab stops are child elements, so they are read even when the element has no attributes to walk
  // through.
  if (IsEmptyNode(props) || props->FirstAttr < 0) {
    if (par && !IsEmptyNode(props)) ReadTabStops(props, *par);
    return;
  }
  // Paragraph borders and their padding: all four sides (index 4) or one.
  static const char* const kBorderNames[5] = {"fo:border-left", "fo:border-top", "fo:border-right", "fo:border-bottom",
                                              "fo:border"};
  static const char* const kPaddingNames[5] = {"fo:padding-left", "fo:padding-top", "fo:padding-right",
                                               "fo:padding-bottom", "fo:padding"};
  std::u16string borders[5];
  // A padding of -1 means the attribute is absent, which has to differ from a padding of 0: a side
  // with an explicit 0 must not take the padding given for all four.
  int32_t paddings[5] = {-1, -1, -1, -1, -1};
  bool hasBorder = false;
  // Attributes of all trees sit in one shared store, and a node holds the first and last index of
  // its own. The walk follows file order, so where two attributes set one property the later one
  // decides.
  for (int32_t a = props->FirstAttr; a <= props->LastAttr && a < XmlAttrCount(); ++a) {
    const std::string name = XmlAttrName(a);
    const std::u16string value(XmlAttrValueView(a));
    // Borders and paddings are only collected here and combined after the loop, since the
    // attribute for all four sides may come before or after that of a single side.
    if (par && (name.starts_with("fo:border") || name.starts_with("fo:padding"))) {
      for (int k = 0; k < 5; ++k) {
        if (name == kBorderNames[k]) {
          borders[k] = value;
          hasBorder = true;
        }
        if (name == kPaddingNames[k]) paddings[k] = std::clamp(OdfLengthToTwips(value), 0, MaxBorderSpacing);
      }
      continue;
    }
    const int key = LookupOdfKeyword(name);
    const int valueKey = LookupOdfKeyword(Narrow(value));
    const TOdfLength length = ParseOdfLength(value);
    const int32_t twips = OdfLengthToTwips(length);
    // A paragraph key that is handled leaves by continue and never reaches the character switch.
    // That keeps the two meanings of fo:background-color apart: shading for a paragraph, highlight
    // for text.
    if (par) {
      switch (key) {
        case OdfKw("fo:margin-left"): ParFormatSetPropClamped(*par, ppLeftIndent, twips); continue;
        case OdfKw("fo:margin-right"): ParFormatSetPropClamped(*par, ppRightIndent, twips); continue;
        case OdfKw("fo:text-indent"): ParFormatSetPropClamped(*par, ppFirstIndent, twips); continue;
        case OdfKw("fo:margin-top"): ParFormatSetPropClamped(*par, ppSpaceBefore, twips); continue;
        case OdfKw("fo:margin-bottom"): ParFormatSetPropClamped(*par, ppSpaceAfter, twips); continue;
        case OdfKw("fo:line-height"):
          // Rule 1 stores a multiple with 240 as single spacing, so 150% becomes 360. Rule 0
          // stores twips, where the sign tells the kind: an exact height of 14pt is -280, while
          // "at least 14pt" is 280.
          if (length.Unit == ouPercent && length.Valid) {
            ParFormatSetProp(*par, ppLineRule, 1);
            ParFormatSetPropClamped(*par, ppLineSpacing, RoundOdfNumber(240.0 * length.Value / 100.0));
          } else if (valueKey == OdfKw("normal")) {
            // Single spacing, not an exact height of nothing.
            ParFormatSetProp(*par, ppLineRule, 1);
            ParFormatSetProp(*par, ppLineSpacing, 240);
          } else if (length.Valid) {
            ParFormatSetProp(*par, ppLineRule, 0);
            ParFormatSetPropClamped(*par, ppLineSpacing, -int64_t(twips));
          }
          continue;
        case OdfKw("style:line-height-at-least"):
          ParFormatSetProp(*par, ppLineRule, 0);
          ParFormatSetPropClamped(*par, ppLineSpacing, twips);
          continue;
        case OdfKw("style:line-spacing"):
          ParFormatSetProp(*par, ppLineRule, 0);
          // The file gives only the gap between lines, so the height of a single line is added: a
          // gap of 100 twips becomes a minimum height of 340.
          ParFormatSetPropClamped(*par, ppLineSpacing, int64_t(twips) + 240);
          continue;
        case OdfKw("fo:text-align"): {
          // Words not tested below, such as "start" and "left", keep 0.
          int32_t align = 0;
          if (valueKey == OdfKw("center")) align = 1;
          if (valueKey == OdfKw("end") || valueKey == OdfKw("right")) align = 2;
          if (valueKey == OdfKw("justify")) align = 3;
          ParFormatSetProp(*par, ppAlignment, align);
          continue;
        }
        case OdfKw("fo:break-before"): ParFormatSetProp(*par, ppPageBreakBefore, valueKey == OdfKw("page")); continue;
        case OdfKw("fo:keep-together"): ParFormatSetProp(*par, ppKeepTogether, valueKey == OdfKw("always")); continue;
        case OdfKw("fo:keep-with-next"): ParFormatSetProp(*par, ppKeepWithNext, valueKey == OdfKw("always")); continue;
        case OdfKw("fo:orphans"):
        case OdfKw("fo:widows"): ParFormatSetProp(*par, ppWidowControl, length.Valid && length.Value != 0); continue;
        case OdfKw("fo:hyphenate"): ParFormatSetProp(*par, ppNoHyphenation, valueKey != OdfKw("true")); continue;
        case OdfKw("fo:background-color"):
          // The paragraph's background ("transparent" gives none).
          if (const int32_t color = ReadOdfColor(value); color != AutoColor) ParFormatSetProp(*par, ppShading, color);
          continue;
        case OdfKw("style:tab-stop-distance"):
          // The distance is stored for the whole document and not in the format, so the last
          // positive value read from any style holds everywhere.
          if (twips > 0) DocFormats(Doc).SetDefaultTabInterval(twips);
          continue;
        default: break;
      }
    }
    if (!chr) continue;
    TCharFormat& f = *chr;
    switch (key) {
      case OdfKw("fo:font-size"):
        if (!length.Valid) break;
        // A percentage is stored negative until the parent's size is known: 80% becomes -80, and
        // the Resolve methods turn it into half-points. Sizes in points double, so 10.5pt is 21;
        // other units go by way of twips, ten to a half-point. A bare number is ignored.
        if (length.Unit == ouPercent) {
          f[cpSize] = -std::clamp(RoundOdfNumber(length.Value), 1, 100000);
        } else if (length.Unit == ouPoint) {
          f[cpSize] = std::clamp(RoundOdfNumber(length.Value * 2), 1, 32767);
        } else if (length.Unit != ouNone) {
          f[cpSize] = std::clamp(RoundOdfNumber(twips / 10.0), 1, 32767);
        }
        break;
      case OdfKw("fo:font-weight"): f[cpBold] = valueKey != OdfKw("normal"); break;
      case OdfKw("fo:font-style"): f[cpItalic] = valueKey != OdfKw("normal"); break;
      case OdfKw("fo:font-variant"):
        // Small capitals and all capitals exclude each other, as do shadow and outline below.
        // Switching one on clears the other, while switching one off leaves the other alone.
        f[cpSmallCaps] = valueKey == OdfKw("small-caps");
        if (f[cpSmallCaps]) f[cpAllCaps] = 0;
        break;
      case OdfKw("fo:text-transform"):
        f[cpAllCaps] = valueKey == OdfKw("uppercase");
        if (f[cpAllCaps]) f[cpSmallCaps] = 0;
        break;
      case OdfKw("fo:color"): f[cpColor] = ReadOdfColor(value); break;
      case OdfKw("style:use-window-font-color"):
        if (valueKey == OdfKw("true")) f[cpColor] = AutoColor;
        break;
      case OdfKw("fo:background-color"): f[cpHighlight] = ReadOdfColor(value); break;
      case OdfKw("fo:text-shadow"):
        f[cpShadow] = valueKey != OdfKw("none");
        if (f[cpShadow]) f[cpOutline] = 0;
        break;
      case OdfKw("style:text-outline"):
        f[cpOutline] = valueKey == OdfKw("true");
        if (f[cpOutline]) f[cpShadow] = 0;
        break;
      case OdfKw("style:font-relief"):
        f[cpEmboss] = valueKey == OdfKw("embossed");
        f[cpEngrave] = valueKey == OdfKw("engraved");
        break;
      case OdfKw("fo:letter-spacing"): f[cpSpacing] = valueKey == OdfKw("normal") ? 0 : twips; break;
      case OdfKw("style:letter-kerning"): f[cpKerning] = valueKey == OdfKw("true") ? 20 : 0; break;
      case OdfKw("style:text-scale"):
        if (length.Valid) f[cpScale] = std::clamp(RoundOdfNumber(length.Value), 1, 600);
        break;
      case OdfKw("style:text-position"):
        // Only the leading word counts, so "super 58%" gives 1 and the percentage has no effect. A
        // value that begins with a number gives 0.
        f[cpScript] = value.starts_with(u"super") ? 1 : value.starts_with(u"sub") ? 2 : 0;
        break;
      case OdfKw("style:text-line-through-style"):
        if (valueKey == OdfKw("none")) {
          f[cpStrike] = 0;
          f[cpDoubleStrike] = 0;
        } else {
          f[cpStrike] = 1;
        }
        break;
      case OdfKw("style:text-line-through-type"):
        if (valueKey == OdfKw("double")) {
          f[cpDoubleStrike] = 1;
          f[cpStrike] = 0;
        } else if (valueKey == OdfKw("none")) {
          f[cpStrike] = 0;
          f[cpDoubleStrike] = 0;
        } else {
          f[cpStrike] = 1;
        }
        break;
      case OdfKw("style:text-underline-style"): {
        // Width, type and mode are fetched from the same element, so the result does not hang on
        // attribute order. For a solid line the order of tests ranks them: skipping white space
        // beats double, and double beats bold.
        const bool bold = Attr(props, "style:text-underline-width") == u"bold";
        const bool dbl = Attr(props, "style:text-underline-type") == u"double";
        switch (valueKey) {
          case OdfKw("solid"):
            f[cpUnderline] = Attr(props, "style:text-underline-mode") == u"skip-white-space" ? 2
                             : dbl                                                           ? 3
                             : bold                                                          ? 6
                                                                                             : 1;
            break;
          case OdfKw("dash"): f[cpUnderline] = bold ? 23 : 7; break;
          case OdfKw("dot-dash"): f[cpUnderline] = bold ? 25 : 9; break;
          case OdfKw("dot-dot-dash"): f[cpUnderline] = bold ? 26 : 10; break;
          case OdfKw("dotted"): f[cpUnderline] = bold ? 20 : 4; break;
          case OdfKw("long-dash"): f[cpUnderline] = bold ? 55 : 39; break;
          case OdfKw("wave"): f[cpUnderline] = dbl ? 43 : bold ? 27 : 11; break;
          case OdfKw("none"): f[cpUnderline] = 0; break;
          default: break;
        }
        break;
      }
      case OdfKw("style:text-underline-color"): f[cpUnderlineColor] = ReadOdfColor(value); break;
      case OdfKw("fo:language"):
        if (valueKey == OdfKw("zxx")) {
          f[cpLanguage] = 1024;
        } else {
          // Language and country make one tag, so "de" with "AT" is looked up as "de-AT". An id of
          // 1024 or less is not taken as a real language and leaves the property undefined.
          std::string tag = Narrow(value);
          const std::u16string country = Attr(props, "fo:country");
          if (!country.empty()) tag += "-" + Narrow(country);
          const int32_t id = static_cast<int32_t>(LocaleNameToLcid(tag));
          if (id > 1024) f[cpLanguage] = id;
        }
        break;
      case OdfKw("style:font-name"): {
        const std::u16string family = FontFamilyOf(value);
        if (family.empty()) break;
        // A family that is not registered leaves the font undefined, so the style inherits its
        // parent's font.
        if (TRegFont* font = FindFontByName(family, DEFAULT_CHARSET)) f[cpFont] = font->Handle;
        break;
      }
      default: break;
    }
  }
  if (par && hasBorder) {
    // A side names its own border or takes that of all four; with none
    // left the paragraph has no border (over one its style gives).
    TBorderSet set;
    ClearBorderSet(set);
    bool any = false;
    // With fo:border="none" and fo:border-top="1pt solid #000000" only the top gets a line: its
    // own value is used, and the other three fall back to the common one.
    for (int k = 0; k < 4; ++k) {
      const std::u16string& value = borders[k].empty() ? borders[4] : borders[k];
      TBorderSide& side = set.Sides[k];
      if (value.empty() || !ReadOdfBorder(value, side)) {
        // Undoes what ReadOdfBorder may have written before it returned false, by copying a side
        // the loop does not fill.
        side = set.Sides[bsBetween];
        continue;
      }
      side.Spacing = paddings[k] >= 0 ? paddings[k] : std::max(paddings[4], 0);
      any = true;
    }
    // Storing 0 is not the same as leaving the property undefined: an undefined one would be
    // filled from the parent style and bring its border back.
    ParFormatSetProp(*par, ppBorderSet, any ? InternBorderSet(set) : 0);
  }
  if (par) ReadTabStops(props, *par);
}

void TOdtReader::ReadTabStops(TXML* props, TParFormat& par) {
  TXML* stops = props->FindChild("style:tab-stops");
  // No style:tab-stops element leaves the property undefined, so the parent's stops are inherited.
  // An element without usable stops still sets it and so replaces them.
  if (IsEmptyNode(stops)) return;
  TTabTable tabs;
  for (int i = 0; i < stops->Count() && tabs.Count() < 256; ++i) {
    TXML* stop = stops->Child(i);
    if (stop->Name != "style:tab-stop") continue;
    const int32_t position = OdfLengthToTwips(Attr(stop, "style:position"));
    // Stops at or left of zero are dropped, and so are those beyond the largest position that
    // ShiftTabsByIndent also keeps to.
    if (position <= 0 || position > 0xFFFFFF / 2) continue;
    const std::u16string type = Attr(stop, "style:type");
    const uint8_t align = type == u"center"  ? taCenter
                          : type == u"right" ? taRight
                          : type == u"char"  ? taDecimal
                                             : taLeft;
    const std::u16string leaderText = Attr(stop, "style:leader-text");
    const char16_t leaderChar = leaderText.empty() ? 0 : leaderText[0];
    const uint8_t leader = leaderChar == u'.'   ? tlDots
                           : leaderChar == u'-' ? tlHyphens
                           : leaderChar == u'_' ? tlUnderline
                                                : tlNone;
    AddTabStop(tabs, position, align, leader);
  }
  SortTabStops(tabs);
  // Tab tables are interned, so the format holds only a handle. A table must be replaced by a new
  // one, as ShiftTabsByIndent does, and not changed in place.
  ParFormatSetProp(par, ppTabTable, GetTabManager().Intern(tabs));
}

void TOdtReader::ShiftTabsByIndent(TParFormat& par) const {
  // When the file counts tab positions from the left indent, they are moved to count from the
  // margin: a stop at 1000 with an indent of 567 goes to 1567. Nothing records that a format was
  // shifted, so a second call on the same one would move its stops again.
  if (!TabsRelativeToIndent) return;
  const int32_t table = ParFormatGetProp(par, ppTabTable);
  const int32_t left = ParFormatGetProp(par, ppLeftIndent);
  if (table == UndefinedProp || table == 0 || left == UndefinedProp || left == 0) return;
  const TTabTable& source = GetTabManager().Get(table);
  TTabTable moved;
  for (int i = 0; i < source.Count(); ++i) {
    int32_t position = 0;
    uint8_t align = 0, leader = 0;
    UnpackTabStop(source.Stop(i), position, align, leader);
    // A negative indent could push a stop to zero or below; it is then kept at 1 instead of being
    // lost.
    position = std::clamp(position + left, 1, 0xFFFFFF / 2);
    AddTabStop(moved, position, align, leader);
  }
  SortTabStops(moved);
  ParFormatSetProp(par, ppTabTable, GetTabManager().Intern(moved));
}

// ---------------------------------------------------------------------------
// Styles

int TOdtReader::FindStyle(const TOdtStyleSet& set, bool automatic, std::u16string_view name) const {
  // Only automatic styles met while reading headers and footers carry the prefix, because those
  // come from styles.xml. A "P1" in a header and a "P1" in the body are thus different styles.
  if (automatic && Phase == odtHeaderFooter) return set.Find(std::u16string(kAutoPrefix) + std::u16string(name));
  return set.Find(name);
}

void TOdtReader::ReadNotesConfiguration() {
  TXML* styles = StylesPart->FindChild("office:styles");
  // The settings go to the first section only. A missing or unknown attribute leaves the value
  // that section already has.
  TSection& first = *DocSections(Doc).GetSection(0);
  for (int kind = 0; kind < 2; ++kind) {
    TXML* config =
        styles->FindChildWithAttr("text:notes-configuration", "text:note-class", kind == 0 ? "footnote" : "endnote");
    if (IsEmptyNode(config)) continue;
    TNoteSettings& notes = kind == 0 ? first.Footnotes : first.Endnotes;
    const std::u16string format = Attr(config, "style:num-format");
    if (!format.empty()) {
      switch (format[0]) {
        // This numbering of the formats is not the one ApplyMasterPage uses for page numbers: "I"
        // is 1 here but 4 there, so the two mappings cannot be shared.
        case u'1': notes.NumberFormat = 0; break;
        case u'I': notes.NumberFormat = 1; break;
        case u'i': notes.NumberFormat = 2; break;
        case u'A': notes.NumberFormat = 3; break;
        case u'a': notes.NumberFormat = 4; break;
        default: break;
      }
    }
    switch (LookupOdfKeyword(Narrow(Attr(config, "text:footnotes-position")))) {
      case OdfKw("section"): notes.Position = 0; break;
      case OdfKw("page"): notes.Position = 1; break;
      case OdfKw("text"): notes.Position = 2; break;
      case OdfKw("document"): notes.Position = 3; break;
      default: break;
    }
    switch (LookupOdfKeyword(Narrow(Attr(config, "text:start-numbering-at")))) {
      case OdfKw("document"): notes.Restart = 0; break;
      case OdfKw("chapter"): notes.Restart = 1; break;
      case OdfKw("page"): notes.Restart = 2; break;
      default: break;
    }
    if (HasAttr(config, "text:start-value"))
      notes.StartNumber = std::clamp(AttrInt(config, "text:start-value", 0), 0, 32766) + 1;
  }
}

void TOdtReader::ReadOneStyle(TXML* node, TOdtStyleSet* paragraphSet, TOdtStyleSet* textSet, bool prefixed) {
  std::u16string name;
  if (!node->GetAttrW("style:name", name) || name.empty()) return;
  const std::u16string family = Attr(node, "style:family");
  // A style of any other family finds no set and is skipped without a report.
  TOdtStyleSet* set = family == u"paragraph" ? paragraphSet : family == u"text" ? textSet : nullptr;
  if (!set) return;
  TOdtStyleInfo info;
  info.Id = prefixed ? std::u16string(kAutoPrefix) + name : name;
  info.Parent = Attr(node, "style:parent-style-name");
  info.Next = Attr(node, "style:next-style-name");
  info.HasMasterPage = node->GetAttrW("style:master-page-name", info.MasterPage) && !info.MasterPage.empty();
  // Starting from undefined values keeps what the style sets apart from what it inherits. The
  // Resolve methods fill only undefined properties, so a default written here would block the
  // parent's value.
  info.OwnChar = UndefinedCharFormat();
  info.OwnPar = UndefinedParFormat();
  ReadProperties(node->FindChild("style:paragraph-properties"), &info.OwnPar, nullptr);
  ReadProperties(node->FindChild("style:text-properties"), nullptr, &info.OwnChar);
  if (set == paragraphSet) {
    int32_t level = 9;
    // The file counts outline levels from 1 and the model from 0, so "1" gives 0. A missing or
    // empty attribute gives 9, which ReadOutlineStyle takes as not being a heading level.
    if (HasAttr(node, "style:default-outline-level")) level = AttrInt(node, "style:default-outline-level", 10) - 1;
    ParFormatSetProp(info.OwnPar, ppOutlineLevel, std::clamp(level, 0, 9));
  }
  info.EffChar = info.OwnChar;
  info.EffPar = info.OwnPar;
  // Only named paragraph styles become styles of the document at this point; text styles and
  // automatic ones stay in the reader's sets.
  if (set == &ParStyles) {
    // A named paragraph style of the document; "Standard" is the Normal
    // style the list begins with.
    std::u16string display = Attr(node, "style:display-name");
    if (display.empty()) display = UnescapeStyleName(name);
    int32_t index;
    // Read has already put an entry for "Standard" at index 0, so that entry is filled in place
    // and no second Normal style is added. ReadOneStyle therefore cannot be used for named styles
    // before Read has made the entry.
    if (name == u"Standard" && ParStyles.Items[0].Id == u"Standard") {
      index = 0;
    } else {
      index = DocFormats(Doc).Styles->AddStyle();
      TStyle& style = *DocFormats(Doc).Styles->Style(index);
      style.InternalName = display;
      style.DisplayName = display;
    }
    info.DocIndex = index;
    if (index == 0) {
      ParStyles.Items[0] = info;
    } else {
      ParStyles.Items.push_back(info);
    }
    return;
  }
  set->Items.push_back(info);
}

void TOdtReader::ResolveNamedStyles() {
  TStyleList& styles = *DocFormats(Doc).Styles;
  const int count = static_cast<int>(ParStyles.Items.size());
  // Parents are looked up only after all styles are read, as a style may name one that comes later
  // in the file. An unknown parent, or the style itself, counts as none and is held as -1.
  std::vector<int> parent(static_cast<size_t>(count), -1);
  for (int i = 0; i < count; ++i) {
    TOdtStyleInfo& info = ParStyles.Items[static_cast<size_t>(i)];
    if (!info.Parent.empty()) parent[static_cast<size_t>(i)] = ParStyles.Find(info.Parent);
    if (parent[static_cast<size_t>(i)] == i) parent[static_cast<size_t>(i)] = -1;
  }
  // Cut chains that come back on themselves.
  for (int i = 0; i < count; ++i) {
    int p = parent[static_cast<size_t>(i)];
    for (int steps = 0; p >= 0; ++steps, p = parent[static_cast<size_t>(p)]) {
      // Meeting the start again means the style is part of a loop. Taking more steps than there
      // are styles means its chain runs into a loop further up. Either way its parent is cut, so
      // the walks below are sure to end.
      if (p == i || steps > count) {
        parent[static_cast<size_t>(i)] = -1;
        break;
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    TOdtStyleInfo& info = ParStyles.Items[static_cast<size_t>(i)];
    // Effective formats: the style's own, then each ancestor's own.
    for (int p = parent[static_cast<size_t>(i)]; p >= 0; p = parent[static_cast<size_t>(p)]) {
      const TOdtStyleInfo& up = ParStyles.Items[static_cast<size_t>(p)];
      // A percentage is applied to the first absolute size found up the chain: 80% under a parent
      // of 24 half-points gives 19.2, rounded to 19. UndefinedProp has its own test so that it is
      // not taken for a percentage.
      if (info.EffChar[cpSize] < 0 && info.EffChar[cpSize] != UndefinedProp && up.OwnChar[cpSize] > 0)
        info.EffChar[cpSize] = RoundOdfNumber(up.OwnChar[cpSize] * -double(info.EffChar[cpSize]) / 100.0);
      CharFormatFillUndefined(info.EffChar, up.OwnChar);
      ParFormatFillUndefined(info.EffPar, up.OwnPar);
    }
    if (info.EffChar[cpSize] < 0 && info.EffChar[cpSize] != UndefinedProp)
      info.EffChar[cpSize] = RoundOdfNumber(DefaultChar[cpSize] * -double(info.EffChar[cpSize]) / 100.0);
    CharFormatFillUndefined(info.EffChar, DefaultChar);
    ParFormatFillUndefined(info.EffPar, DefaultPar);
    // Rounding a small percentage could give 0, so one half-point is the least.
    info.EffChar[cpSize] = std::max(info.EffChar[cpSize], 1);
    ParFormatSetProp(info.EffPar, ppStyle, info.DocIndex);
    // The document's style record: its own formats, based on its parent.
    TStyle& style = *styles.Style(info.DocIndex);
    style.BasedOn = parent[static_cast<size_t>(i)] >= 0
                        ? ParStyles.Items[static_cast<size_t>(parent[static_cast<size_t>(i)])].DocIndex
                        : NoStyle;
    const int next = info.Next.empty() ? -1 : ParStyles.Find(info.Next);
    // A style that names no next style, or one that is not found, is followed by itself.
    style.Next = next >= 0 ? ParStyles.Items[static_cast<size_t>(next)].DocIndex : info.DocIndex;
    style.CharFormat = info.OwnChar;
    // The document's record gets the resolved size, so the negative percentage form does not leave
    // the reader this way.
    if (style.CharFormat[cpSize] < 0 && style.CharFormat[cpSize] != UndefinedProp)
      style.CharFormat[cpSize] = info.EffChar[cpSize];
    style.ParFormat = info.OwnPar;
    // A style with tab stops of its own but an inherited indent needs the inherited value for the
    // shift. The work is done on a copy and only the tab table is taken back, so the indent does
    // not become the style's own.
    if (ParFormatGetProp(style.ParFormat, ppTabTable) != UndefinedProp &&
        ParFormatIsUndefined(style.ParFormat, ppLeftIndent)) {
      TParFormat shifted = info.EffPar;
      ShiftTabsByIndent(shifted);
      ParFormatCopyProp(style.ParFormat, shifted, ppTabTable);
    } else {
      ShiftTabsByIndent(style.ParFormat);
    }
    ParFormatSetProp(style.ParFormat, ppStyle, info.DocIndex);
  }
  // Named text styles: their own formats over their parents'.
  const int textCount = static_cast<int>(TextStyles.Items.size());
  for (int i = 0; i < textCount; ++i) {
    TOdtStyleInfo& info = TextStyles.Items[static_cast<size_t>(i)];
    std::u16string up = info.Parent;
    // The step limit ends a chain that loops without passing through this style, which the test
    // for p == i would miss. Percentage sizes are not resolved here and stay negative.
    for (int steps = 0; !up.empty() && steps < textCount; ++steps) {
      const int p = TextStyles.Find(up);
      if (p < 0 || p == i) break;
      CharFormatFillUndefined(info.EffChar, TextStyles.Items[static_cast<size_t>(p)].OwnChar);
      up = TextStyles.Items[static_cast<size_t>(p)].Parent;
    }
  }
}

void TOdtReader::ResolveAutomaticStyles() {
  for (TOdtStyleInfo& info : AutoParStyles.Items) {
    // Automatic styles take the effective formats of their named parent, so one step is enough,
    // but ResolveNamedStyles has to run first. Without a known parent the defaults fill in and the
    // paragraph style is Normal, index 0.
    const int p = info.Parent.empty() ? -1 : ParStyles.Find(info.Parent);
    const TCharFormat& upChar = p >= 0 ? ParStyles.Items[static_cast<size_t>(p)].EffChar : DefaultChar;
    const TParFormat& upPar = p >= 0 ? ParStyles.Items[static_cast<size_t>(p)].EffPar : DefaultPar;
    if (info.EffChar[cpSize] < 0 && info.EffChar[cpSize] != UndefinedProp)
      info.EffChar[cpSize] = std::max(1, RoundOdfNumber(upChar[cpSize] * -double(info.EffChar[cpSize]) / 100.0));
    CharFormatFillUndefined(info.EffChar, upChar);
    ParFormatFillUndefined(info.EffPar, upPar);
    ParFormatSetProp(info.EffPar, ppStyle, p >= 0 ? ParStyles.Items[static_cast<size_t>(p)].DocIndex : 0);
    // A named style's master page passes to the automatic style based on it, unless that style
    // names one itself.
    if (!info.HasMasterPage && p >= 0 && ParStyles.Items[static_cast<size_t>(p)].HasMasterPage) {
      info.HasMasterPage = true;
      info.MasterPage = ParStyles.Items[static_cast<size_t>(p)].MasterPage;
    }
  }
  for (TOdtStyleInfo& info : AutoTextStyles.Items) {
    const int p = info.Parent.empty() ? -1 : TextStyles.Find(info.Parent);
    // No defaults are filled in for text styles: what stays undefined is left to the text around
    // the run.
    if (p >= 0) CharFormatFillUndefined(info.EffChar, TextStyles.Items[static_cast<size_t>(p)].EffChar);
  }
}

void TOdtReader::ReadOutlineStyle() {
  TXML* outline = StylesPart->FindChild("office:styles")->FindChild("text:outline-style");
  if (IsEmptyNode(outline)) return;
  auto list = std::make_unique<TOdtList>();
  list->StyleName = Attr(outline, "style:name");
  ReadListLevels(outline, *list);
  // Without a sink the handle stays as it was made and no style is linked below, but the list is
  // still kept in Lists.
  if (TOdtListSink* sink = OdtListSink()) list->Handle = sink->AddList(Doc, *list);
  for (TOdtStyleInfo& info : ParStyles.Items) {
    const int32_t level = ParFormatGetProp(info.OwnPar, ppOutlineLevel);
    // This also skips body text at level 9, so only styles for levels 0 to 8 are joined to the
    // outline.
    if (level < 0 || level > 8) continue;
    const TOdtListLevel& l = list->Levels[static_cast<size_t>(level)];
    if (!l.Defined) continue;
    TStyle& style = *DocFormats(Doc).Styles->Style(info.DocIndex);
    // A level without a number or any text (the other suite's headings by
    // default) shows no label: as a list its empty label's tab pushed the
    // heading's text in to a tab stop.
    const bool noLabel = l.NumberingType == 255 && l.LevelText.empty() && l.PictureFile.empty();
    if (list->Handle != 0 && !noLabel) {
      ParFormatSetProp(style.ParFormat, ppList, list->Handle);
      ParFormatSetProp(style.ParFormat, ppListLevel, level);
      ParFormatSetProp(info.EffPar, ppList, list->Handle);
      ParFormatSetProp(info.EffPar, ppListLevel, level);
    }
    // The level's indents replace the style's effective ones even when the level shows no label
    // and the style gets no list. Those the level leaves undefined are not touched.
    for (int prop : {ppFirstIndent, ppLeftIndent}) {
      if (ParFormatIsUndefined(l.ParFormat, prop)) continue;
      ParFormatCopyProp(info.EffPar, l.ParFormat, prop);
    }
  }
  Lists.push_back(std::move(list));
}

void TOdtReader::ReadStyles() {
  ReadNotesConfiguration();
  TXML* styles = StylesPart->FindChild("office:styles");
  for (int i = 0; i < styles->Count(); ++i) {
    TXML* node = styles->Child(i);
    if (node->Name == "style:default-style") {
      if (Attr(node, "style:family") != u"paragraph") continue;
      TParFormat par = UndefinedParFormat();
      TCharFormat chr = UndefinedCharFormat();
      ReadProperties(node->FindChild("style:paragraph-properties"), &par, nullptr);
      ReadProperties(node->FindChild("style:text-properties"), nullptr, &chr);
      // The default style has no parent that a percentage could refer to, so such a size is
      // dropped and the built-in default stays.
      if (chr[cpSize] < 0) chr[cpSize] = UndefinedProp;
      ParFormatOverlay(DefaultPar, par);
      CharFormatOverlay(DefaultChar, chr);
      ShiftTabsByIndent(DefaultPar);
    } else if (node->Name == "style:style") {
      ReadOneStyle(node, &ParStyles, &TextStyles, false);
    }
  }
  // This waits for the whole loop, because a default style or a parent may come after the styles
  // that need it.
  ResolveNamedStyles();
  // The automatic styles of the body, then those of headers and footers.
  TXML* contentAuto = Content->FindChild("office:automatic-styles");
  for (int i = 0; i < contentAuto->Count(); ++i)
    if (contentAuto->Child(i)->Name == "style:style")
      ReadOneStyle(contentAuto->Child(i), &AutoParStyles, &AutoTextStyles, false);
  TXML* stylesAuto = StylesPart->FindChild("office:automatic-styles");
  for (int i = 0; i < stylesAuto->Count(); ++i)
    if (stylesAuto->Child(i)->Name == "style:style")
      ReadOneStyle(stylesAuto->Child(i), &AutoParStyles, &AutoTextStyles, true);
  // Both groups of automatic styles are resolved together, after the named ones they take their
  // values from.
  ResolveAutomaticStyles();
  ReadOutlineStyle();
  GetStyleManager().LocalizeStyleNames(*DocFormats(Doc).Styles);
}

// ---------------------------------------------------------------------------
// Pages

void TOdtReader::ReadColumns(TXML* columns, TSection& section) {
  TSectionProps& p = section.Props;
  const int32_t count = std::clamp(AttrInt(columns, "fo:column-count", 1), 1, MaxColumns);
  p.ColumnCount = count;
  p.Spacing = std::max(0, OdfLengthToTwips(Attr(columns, "fo:column-gap")));
  p.EqualWidth = 0;
  p.LineBetween = 0;
  TXML* sep = columns->FindChild("style:column-sep");
  if (!IsEmptyNode(sep) && Attr(sep, "style:style") != u"none") p.LineBetween = 1;
  // A single column needs no width. The fields above are set even so, which clears column settings
  // the section had before.
  if (count == 1) return;
  std::vector<double> rel(static_cast<size_t>(count), 0);
  std::vector<int32_t> spacing(static_cast<size_t>(count), p.Spacing);
  int n = 0;
  for (int i = 0; i < columns->Count() && n < count; ++i) {
    TXML* col = columns->Child(i);
    if (col->Name != "style:column") continue;
    std::u16string width = Attr(col, "style:rel-width");
    // Relative widths end in a star, as in "3*"; the last character is cut so that the number can
    // be parsed. A missing or bad width counts as 0.
    if (!width.empty()) width.pop_back();
    const TOdfLength w = ParseOdfLength(width);
    rel[static_cast<size_t>(n)] = w.Valid && w.Value > 0 ? std::min(w.Value, 1e9) : 0;
    spacing[static_cast<size_t>(n)] =
        HasAttr(col, "fo:end-indent") ? OdfLengthToTwips(Attr(col, "fo:end-indent")) : p.Spacing;
    // The gap between two columns is the end indent of the left one plus the start indent of the
    // right one, and it is stored with the left one.
    if (n > 0) spacing[static_cast<size_t>(n - 1)] += OdfLengthToTwips(Attr(col, "fo:start-indent"));
    ++n;
  }
  double total = 0;
  for (double r : rel) total += r;
  // With no usable relative width at all the columns are made equal, which also avoids a division
  // by zero.
  if (total <= 0) {
    std::fill(rel.begin(), rel.end(), 1.0);
    total = count;
  }
  const TPageParams& g = section.PageParams;
  // The text width comes from the section's page size and margins, so ApplyMasterPage must set
  // those before it calls here.
  const double text = std::max(0, g.PageWidth - g.LeftMargin - g.RightMargin);
  for (int i = 0; i < count; ++i) {
    // Each column gives up half of every gap beside it. With 9000 twips of text, widths of 1* and
    // 2* and a gap of 400, the columns are 3000 - 200 = 2800 and 6000 - 200 = 5800, which with the
    // gap add up to 9000 again.
    double width = text * rel[static_cast<size_t>(i)] / total;
    if (i < count - 1) width -= spacing[static_cast<size_t>(i)] / 2.0;
    if (i > 0) width -= spacing[static_cast<size_t>(i - 1)] / 2.0;
    p.Columns[i].Width = std::max(0, RoundOdfNumber(width));
    p.Columns[i].Spacing = std::clamp(spacing[static_cast<size_t>(i)], 0, 0xFFFFFF);
  }
}

void TOdtReader::ApplyMasterPage(TSection& section, int32_t sectionIndex, std::u16string_view name) {
  TXML* master = ChildWithName(StylesPart->FindChild("office:master-styles"), "style:master-page", name);
  // An unknown master page leaves the section as it is; one with no page layout has its headers
  // and footers read, but changes no page measures.
  if (IsEmptyNode(master)) return;
  if (!BoundForOtherStory()) {
    static constexpr std::pair<std::string_view, int> kParts[] = {
        {"style:header", 1}, {"style:header-left", 0}, {"style:footer", 3}, {"style:footer-left", 2}};
    bool even = false;
    for (const auto& [element, container] : kParts) {
      TXML* node = master->FindChild(element);
      // A part that is switched off is handed on as the empty node, so it is treated like one the
      // file does not have.
      if (Attr(node, "style:display") == u"false") node = EmptyXmlNode();
      ReadHeaderFooter(node, section, sectionIndex, container);
      // Containers 0 and 2 hold the left-page versions. Finding either filled turns on separate
      // odd and even headers, a setting taken from the first section only.
      if ((container == 0 || container == 2) && section.HeadersFooters[container] && !IsEmptyNode(node)) even = true;
    }
    if (sectionIndex == 0) section.PageParams.OddEvenHeaders = even ? 1 : 0;
  }
  TXML* layout = ChildWithName(StylesPart->FindChild("office:automatic-styles"), "style:page-layout",
                               Attr(master, "style:page-layout-name"));
  if (IsEmptyNode(layout)) return;
  TXML* props = layout->FindChild("style:page-layout-properties");
  TPageParams& g = section.PageParams;
  auto length = [&](std::string_view attr, int32_t& target) {
    std::u16string value;
    // An attribute that is absent leaves the section's present measure in place instead of setting
    // it to 0.
    if (props->GetAttrW(attr, value)) target = OdfLengthToTwips(value);
  };
  length("fo:page-width", g.PageWidth);
  length("fo:page-height", g.PageHeight);
  length("fo:margin-left", g.LeftMargin);
  length("fo:margin-right", g.RightMargin);
  length("fo:margin-top", g.TopMargin);
  length("fo:margin-bottom", g.BottomMargin);
  if (HasAttr(props, "style:print-orientation"))
    g.Orientation = Attr(props, "style:print-orientation") == u"portrait" ? 0 : 1;
  const std::u16string format = Attr(props, "style:num-format");
  const uint8_t pageFormat = format == u"a" ? 1 : format == u"A" ? 2 : format == u"i" ? 3 : format == u"I" ? 4 : 0;
  // A change of number format from the section before restarts the count at 1, so Roman front
  // matter can be followed by text that begins at page 1.
  if (sectionIndex > 0 && DocSections(Doc).GetSection(sectionIndex - 1)->PageNumberFormat != pageFormat)
    section.PageNumberStart = 1;
  section.PageNumberFormat = pageFormat;
  TXML* columns = props->FindChild("style:columns");
  if (!IsEmptyNode(columns)) ReadColumns(columns, section);
  TXML* header = layout->FindChild("style:header-style")->FindChild("style:header-footer-properties");
  if (HasAttr(header, "fo:margin-bottom")) {
    const int32_t margin = OdfLengthToTwips(Attr(header, "fo:margin-bottom"));
    const int32_t height = OdfLengthToTwips(Attr(header, "fo:min-height"));
    // The file measures the top margin to the header, the model to the body text. The old margin
    // therefore becomes the header distance, and has to be saved before the margin grows: 1134
    // with a header margin of 283 and a height of 567 gives 1701. The footer below works the same
    // way.
    g.HeaderDistance = g.TopMargin;
    g.TopMargin = RoundOdfNumber(double(g.TopMargin) + std::max(margin, height));
  }
  TXML* footer = layout->FindChild("style:footer-style")->FindChild("style:header-footer-properties");
  if (HasAttr(footer, "fo:margin-top")) {
    const int32_t margin = OdfLengthToTwips(Attr(footer, "fo:margin-top"));
    const int32_t height = OdfLengthToTwips(Attr(footer, "fo:min-height"));
    g.FooterDistance = g.BottomMargin;
    g.BottomMargin = RoundOdfNumber(double(g.BottomMargin) + std::max(margin, height));
  }
}

// ---------------------------------------------------------------------------
// Fix-ups after the body

void TOdtReader::FixTrailingSection() {
  const int32_t count = DocCore(Doc).StoryCounts[stMain];
  if (count < 2 || DocSections(Doc).SectionCount() < 2) return;
  TPar* last = DocCore(Doc).GetPar(count - 1);
  TPar* before = DocCore(Doc).GetPar(count - 2);
  // The merge is done only if the last paragraph holds no characters and is still the one being
  // written, and the one before it ends in a section break. In any other case the last section has
  // content and must stay.
  if (last->CharCount != 0 || last != C.CurrentPar) return;
  const int32_t length = before->Text->Length();
  if (length < InlineCodeSize) return;
  uint8_t* code = before->Text->Data() + length - InlineCodeSize;
  if (!IsCodeAt(code) || CodeAt(code) != icSectionBreak) return;
  // The empty paragraph goes with the section after the break; the break
  // becomes a paragraph end and its section the last one.
  before->Text->AppendMemory(*last->Text);
  DocCore(Doc).Pars->Delete(count - 1);
  // The story count has to follow the paragraph list, as the later steps find the main text's
  // paragraphs by this count.
  --DocCore(Doc).StoryCounts[stMain];
  delete last;
  C.CurrentPar = before;
  // Appending may have moved the text buffer, so the pointer is worked out again from the old
  // length.
  code = before->Text->Data() + length - InlineCodeSize;
  // The codes of the dropped paragraph followed the break: move the break's
  // place to the end.
  const int32_t moved = before->Text->Length() - length;
  if (moved > 0) {
    // The copy is needed because source and target can overlap. The appended codes slide down over
    // the break, and the freed place at the very end takes the paragraph mark.
    std::vector<uint8_t> tail(code + InlineCodeSize, code + InlineCodeSize + moved);
    std::memcpy(code, tail.data(), tail.size());
    code += moved;
  }
  WriteInlineCode(code, icSpecialChar, chParMark);
  before->TextChanged();
  // The section that ended at the break becomes the last one and keeps its own page settings; the
  // section of the dropped paragraph is the one deleted.
  TSection* removed = DocSections(Doc).GetSection(DocSections(Doc).SectionCount() - 1);
  DocSections(Doc).Sections->Delete(DocSections(Doc).SectionCount() - 1);
  delete removed;
  DocCore(Doc).SetMode(mfSectionTableDirty, true);
}

void TOdtReader::FixOutlineLinks() {
  if (OutlineLinks.empty()) return;
  std::vector<std::u16string> names;
  for (const auto& object : DocFiles(Doc).ReaderOwnedObjects)
    if (const TField* f = dynamic_cast<const TField*>(object.get()); f && f->Kind == fkBookmark)
      names.push_back(f->Code);
  auto exists = [&](std::u16string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  std::vector<TField*> pending;
  // Only links whose bookmark does not exist are repaired; the others already have a target.
  for (TField* link : OutlineLinks)
    if (!exists(ParseHyperlinkField(link->Code).Bookmark)) pending.push_back(link);
  size_t next = 0;
  int32_t number = 1;
  for (int32_t p = 0; p < DocCore(Doc).StoryCounts[stMain] && next < pending.size(); ++p) {
    TPar& par = *DocCore(Doc).GetPar(p);
    const int32_t level = ParFormatGetProp(par.Format, ppOutlineLevel);
    // Links and headings are paired in document order, each heading serving one link. Scratch
    // bounds the levels a link may take: with 3, paragraphs of levels 0 to 2 qualify. Links left
    // over when the headings run out keep their code.
    if (level == UndefinedProp || level >= pending[next]->Scratch || level >= 9) continue;
    std::u16string name;
    // Names run h1, h2 and so on, passing over any that a bookmark already has; each new name
    // joins the list so that it is not given twice.
    do {
      name = u"h" + std::u16string(u"") + [&] {
        const std::string digits = std::to_string(number++);
        return std::u16string(digits.begin(), digits.end());
      }();
    } while (exists(name));
    names.push_back(name);
    TField* bookmark = AddField(NewBookmarkField(name));
    // Both codes go in at position 0, so the end is inserted first and the start then lands in
    // front of it.
    InsertFormatCode(*par.Text, 0, icFieldEnd, static_cast<int32_t>(bookmark->Handle()));
    InsertFormatCode(*par.Text, 0, icFieldStart, static_cast<int32_t>(bookmark->Handle()));
    par.TextChanged();
    const THyperlinkParts parts = ParseHyperlinkField(pending[next]->Code);
    // Only the bookmark changes; the address and the screen tip of the link are carried over.
    pending[next]->Code = BuildHyperlinkField(parts.Address, name, parts.ScreenTip);
    ++next;
  }
}

void TOdtReader::FixStyleRefs() {
  if (!ChapterSeen || StyleRefs.empty()) return;
  const TStyleList& styles = *DocFormats(Doc).Styles;
  // For each outline level this finds the style that most main-text paragraphs of that level use,
  // the lowest index winning a tie, or -1 when the level is unused. Five headings in style 3
  // against two in style 7 give 3.
  int32_t best[9];
  for (int32_t level = 0; level < 9; ++level) {
    std::vector<int32_t> uses(static_cast<size_t>(styles.Count()), 0);
    for (int32_t p = 0; p < DocCore(Doc).StoryCounts[stMain]; ++p) {
      const TParFormat& f = DocCore(Doc).GetPar(p)->Format;
      const int32_t style = ParFormatGetProp(f, ppStyle);
      if (ParFormatGetProp(f, ppOutlineLevel) == level && styles.IsValidIndex(style))
        ++uses[static_cast<size_t>(style)];
    }
    best[level] = -1;
    for (int32_t s = 0; s < styles.Count(); ++s)
      if (uses[static_cast<size_t>(s)] > 0 &&
          (best[level] < 0 || uses[static_cast<size_t>(s)] > uses[static_cast<size_t>(best[level])]))
        best[level] = s;
  }
  for (TField* field : StyleRefs) {
    // The code is STYLEREF "Heading n".
    const size_t close = field->Code.rfind(u'"');
    if (close == std::u16string::npos || close == 0) continue;
    // The digit before the closing quote is the level counted from 1, so it picks the entry one
    // lower. A field whose code does not end this way, or whose level is unused, keeps its code.
    const char16_t digit = field->Code[close - 1];
    if (digit < u'1' || digit > u'9') continue;
    const int32_t style = best[digit - u'1'];
    if (style < 0) continue;
    field->Code = u"STYLEREF \"" + EscapeFieldArg(styles.Style(style)->DisplayName) + u"\"";
  }
}

TStoryBuilder& TOdtReader::NoteAndHeaderStories() {
  // The builder is made on first use, so a file without such stories creates none and
  // InsertStories has nothing to commit.
  if (!Stories) Stories = std::make_unique<TStoryBuilder>(Doc);
  return *Stories;
}

void TOdtReader::InsertStories() {
  for (int story = stFootnotes; story < StoryCount; ++story) {
    std::vector<TPar*>& pars = StoryPars[story];
    if (pars.empty()) continue;
    DocCore(Doc).InsertPars(DocCore(Doc).GetStoryEnd(story) + 1, story, pars.data(), static_cast<int32_t>(pars.size()));
    // The document owns the paragraphs from here on. Clearing the list keeps the destructor from
    // deleting them, and lets the second call in ReadOdt insert only what is still waiting.
    pars.clear();
  }
  if (Stories) Stories->Commit();
}

// ---------------------------------------------------------------------------
// The read

namespace {

// The parser switches of the reader, put back on every path.
class TXmlSwitchScope {
 public:
  TXmlSwitchScope() {
    // Attributes of every parsed tree live in this store, so they can be read only while the scope
    // lasts. The trees themselves are released later, by the reader.
    CreateXmlAttributeStore();
    XmlOdfSpaces = 1;
  }
  ~TXmlSwitchScope() {
    XmlOdfSpaces = 0;
    // Read may leave by an exception with mixed content still on, so it is switched off here as
    // well.
    XmlMixedContent = 0;
    FreeXmlAttributeStore();
  }
  TXmlSwitchScope(const TXmlSwitchScope&) = delete;
  TXmlSwitchScope& operator=(const TXmlSwitchScope&) = delete;
};

}  // namespace

void TOdtReader::Read() {
  // The first style is Normal; the file's "Standard" style fills it.
  if (DocFormats(Doc).Styles->Count() == 0) {
    const int32_t index = DocFormats(Doc).Styles->AddStyle();
    TStyle& normal = *DocFormats(Doc).Styles->Style(index);
    normal.InternalName = u"Normal";
    normal.DisplayName = u"Normal";
  }
  // This entry starts with undefined formats, so in a file without a "Standard" style Normal is
  // filled from the defaults alone.
  TOdtStyleInfo normal;
  normal.Id = u"Standard";
  normal.OwnChar = UndefinedCharFormat();
  normal.OwnPar = UndefinedParFormat();
  normal.EffChar = normal.OwnChar;
  normal.EffPar = normal.OwnPar;
  normal.DocIndex = 0;
  ParStyles.Items.push_back(normal);
  // Styles the document already has are entered under their internal names so that the file's
  // styles can refer to them. Copying the first entry gives them empty formats, no parent and
  // their own index.
  for (int i = 1; i < DocFormats(Doc).Styles->Count(); ++i) {
    TOdtStyleInfo other = normal;
    other.Id = DocFormats(Doc).Styles->Style(i)->InternalName;
    other.DocIndex = i;
    ParStyles.Items.push_back(other);
  }

  // Mixed content is needed for the body and the styles, where text stands between elements; it is
  // off for the settings and, further down, for the document properties.
  XmlMixedContent = 1;
  Content = LoadMember("content.xml", true);
  StylesPart = LoadMember("styles.xml", false);
  XmlMixedContent = 0;
  // Settings come before the styles because the tab shift needs its flag, while content.xml comes
  // before both because font faces and automatic styles are looked up in it.
  ReadSettings(LoadMember("settings.xml", false));
  ReadStyles();

  Applied = Run = ParRunDefaults = GetDefaultCharFormat();
  ReadElement(Content->FindChild("office:body")->FindChild("office:text"));
  CloseOpenBookmarks();

  XmlMixedContent = 0;
  ReadMeta(LoadMember("meta.xml", false));
  // The repairs need the complete main text: links are matched against its headings, and style
  // references against how often its styles occur. The other stories are inserted last.
  FixTrailingSection();
  FixOutlineLinks();
  FixStyleRefs();
  InsertStories();
}

bool ReadOdt(TReaderContext& context) {
  TOdtReader reader(context);
  try {
    if (context.Zip) {
      // A package opened by the caller is only borrowed; one opened here belongs to the reader,
      // together with the stream it reads from.
      reader.Zip = context.Zip.get();
    } else {
      if (!context.File) {
        // A package in memory is read through a private temporary copy.
        reader.OwnFilePath = MakeTempFileNameExt(".odt");
        {
          TFileStream out(reader.OwnFilePath, fmCreate);
          out.WriteBuffer(context.Input().data(), context.Input().size());
        }
        reader.OwnFile = std::make_unique<TFileStream>(reader.OwnFilePath, fmOpenRead);
      }
      reader.OwnZip =
          std::make_unique<TUnpackedZip>(context.File ? *context.File : *reader.OwnFile, std::string(kZipPrefix));
      reader.Zip = reader.OwnZip.get();
    }
  } catch (const Exception& e) {
    context.Error = e.Message;
    // The guard that removes the copy does not exist yet at this point, so the file is removed by
    // hand.
    if (!reader.OwnFilePath.empty()) ::unlink(reader.OwnFilePath.c_str());
    return false;
  }
  struct TRemoveFile {
    std::string Path;
    // The guard is destroyed before the reader, while the reader's stream may still be open. A
    // POSIX system keeps the data of an unlinked file until the last handle closes.
    ~TRemoveFile() {
      if (!Path.empty()) ::unlink(Path.c_str());
    }
  } removeCopy{reader.OwnFilePath};
  if (reader.Zip->Count() == 0) {
    context.Error = "not an OpenDocument package";
    return false;
  }
  // A package with damaged parts is still read as far as its members allow, and the result is
  // marked as incomplete.
  if (!reader.Zip->Complete()) reader.SetIncomplete("the package is damaged");
  {
    TXmlSwitchScope switches;
    try {
      reader.Read();
    } catch (const Exception& e) {
      reader.SetIncomplete(e.Message);
    } catch (const std::exception& e) {
      reader.SetIncomplete(e.what());
    }
  }
  if (reader.Incomplete) {
    // Whatever was open in the main text is closed where the text stopped.
    try {
      TDoc& doc = context.Doc;
      // Read may have stopped inside a note or header, so writing is turned back to the last main
      // paragraph. This part also runs when the read went through to the end but a member was
      // missing or damaged.
      reader.Target = nullptr;
      context.CurrentPar = DocCore(doc).GetPar(DocCore(doc).StoryCounts[stMain] - 1);
      // Only fields opened in the main text, which have no target, get an end code here; without
      // it a field would stay open to the end of the document.
      for (auto& [field, target] : reader.OpenFields)
        if (!target) context.CurrentPar->AppendCode(icFieldEnd, static_cast<int32_t>(field->Handle()));
      reader.OpenFields.clear();
      reader.CloseOpenBookmarks();
      reader.InsertStories();
    } catch (...) {
    }
    context.Incomplete = true;
    context.Error = reader.IncompleteReason;
  }
  // Success here means that there is a document to show. A read that lost something returns true
  // as well, and the caller learns of it from Incomplete and Error; false is kept for a package
  // that could not be opened or is empty.
  return true;
}
