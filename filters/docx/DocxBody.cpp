// The DOCX reader's body: WordprocessingML content into paragraphs, inline
// codes, fields, tables and pictures; the paragraph and run property readers
// that styles, list levels and table styles share.
#include <algorithm>
#include <array>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/files/readers/ReaderPictures.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/formats/Tabs.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/docx/DocxKeywords.h"
#include "filters/docx/DocxReader.h"
#include "filters/docx/internal/DocxReadState.h"
#include "filters/xml/XML.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "foundation/texts/LocaleTables.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Fonts.h"

namespace {

// OnOff returns these two values in place of 1 while a style is being read, which tells a style's
// switch from one set directly. ApplyRunFormat turns the character one back into 1 when it writes
// codes.
constexpr int32_t CharToggle = 129;
constexpr int32_t ParToggle = 127;
constexpr uint8_t ftIncludePicture = 67;
// Stands in for a grid column without a width, and for each column that a cell spans beyond the
// end of the grid.
constexpr int32_t GridFallbackWidth = 180;

std::u16string WVal(TXML* node) {
  std::u16string v;
  node->GetWAttrW("val", v);
  return v;
}

std::string WVal8(TXML* node) {
  std::string v;
  node->GetWAttr("val", v);
  return v;
}

// The default is returned for a missing attribute and is also handed to the number parser. Callers
// pass INT32_MIN where they must tell "not given" from a real 0.
int32_t WInt(TXML* node, std::string_view name, int32_t defaultValue) {
  std::u16string v;
  if (!node->GetWAttrW(name, v)) return defaultValue;
  return ParseDocxInt(v, defaultValue);
}

// The size that a VML shape's "style" gives ("width" and "height" in
// points or inches), in EMU; 0 where it gives none.
void VmlStyleSize(TXML* shape, int32_t& widthEmu, int32_t& heightEmu) {
  widthEmu = heightEmu = 0;
  std::u16string style;
  shape->GetAttrW("style", style);
  const std::string css = Utf16ToUtf8(style);
  size_t start = 0;
  while (start < css.size()) {
    size_t end = css.find(';', start);
    // The last declaration needs no closing semicolon: the end of the string ends it too.
    if (end == std::string::npos) end = css.size();
    const std::string pair = css.substr(start, end - start);
    start = end + 1;
    const size_t colon = pair.find(':');
    if (colon == std::string::npos) continue;
    std::string name = pair.substr(0, colon), value = pair.substr(colon + 1);
    auto trim = [](std::string& s) {
      while (!s.empty() && s.front() == ' ') s.erase(s.begin());
      while (!s.empty() && s.back() == ' ') s.pop_back();
    };
    trim(name);
    trim(value);
    // Two characters are the unit, so a value must be longer than that to hold a number.
    if ((name != "width" && name != "height") || value.size() <= 2 || value.size() > 20) continue;
    const std::string unit = value.substr(value.size() - 2);
    const std::string number = value.substr(0, value.size() - 2);
    char* endPtr = nullptr;
    const double v = std::strtod(number.c_str(), &endPtr);
    // The range test is negated so that a NaN, for which both comparisons are false, is refused
    // along with negative and huge values.
    if (endPtr == number.c_str() || !(v >= 0 && v < 100000)) continue;
    // A point is 12700 EMU and an inch 72 points: "1.5in" gives 1.5 * 72 * 12700 = 1371600. The
    // limit with INT32_MAX keeps the cast defined, since 99999 inches would not fit.
    const double emu = unit == "in" ? v * 72 * 12700 : v * 12700;
    (name == "width" ? widthEmu : heightEmu) = static_cast<int32_t>(std::min(emu, double(INT32_MAX)));
  }
}

// A VML colour: "#RRGGBB" or one of the sixteen HTML colour names, as a
// TColor; -1 for anything else.
int32_t VmlColor(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (text.size() == 7 && text[0] == '#') {
    int32_t rgb = 0;
    for (size_t k = 1; k < 7; ++k) {
      const char c = text[k];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return -1;
      rgb = rgb * 16 + digit;
    }
    // A TColor has red in its lowest byte, so red and blue change places: "#FF8000" becomes
    // 0x0080FF.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  }
  // These values are already in TColor order, with red lowest, and are returned without the swap
  // that the "#" form needs. The names are lower case because the text was lowered above.
  static const std::pair<std::string_view, int32_t> kNames[] = {
      {"black", 0x000000},  {"silver", 0xC0C0C0}, {"gray", 0x808080},   {"white", 0xFFFFFF},
      {"maroon", 0x000080}, {"red", 0x0000FF},    {"purple", 0x800080}, {"fuchsia", 0xFF00FF},
      {"green", 0x008000},  {"lime", 0x00FF00},   {"olive", 0x008080},  {"yellow", 0x00FFFF},
      {"navy", 0x800000},   {"blue", 0xFF0000},   {"teal", 0x808000},   {"aqua", 0xFFFF00}};
  for (const auto& [name, colour] : kNames)
    if (text == name) return colour;
  return -1;
}

int32_t AttrInt(TXML* node, std::string_view name, int32_t defaultValue) {
  std::u16string v;
  if (!node->GetAttrW(name, v)) return defaultValue;
  return ParseDocxInt(v, defaultValue);
}

// A missing attribute counts as off here, unlike the w: switches that OnOff reads, where an
// element without a value is on.
bool AttrOn(TXML* node, std::string_view name) {
  std::string v;
  return node->GetAttr(name, v) && (v == "1" || v == "on" || v == "true" || v == "t");
}

int32_t Rgb(uint32_t rrggbb) {
  return static_cast<int32_t>(((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16));
}

// The table is in RRGGBB order and goes through Rgb on the way out, unlike the table in VmlColor.
// Names must match in case; an unknown one gives AutoColor.
int32_t HighlightColor(std::string_view name) {
  static const std::pair<std::string_view, uint32_t> kColors[] = {
      {"black", 0x000000},    {"blue", 0x0000FF},       {"cyan", 0x00FFFF},      {"darkBlue", 0x000080},
      {"darkCyan", 0x008080}, {"darkGray", 0x808080},   {"darkGreen", 0x008000}, {"darkMagenta", 0x800080},
      {"darkRed", 0x800000},  {"darkYellow", 0x808000}, {"green", 0x00FF00},     {"lightGray", 0xC0C0C0},
      {"magenta", 0xFF00FF},  {"red", 0xFF0000},        {"white", 0xFFFFFF},     {"yellow", 0xFFFF00}};
  for (const auto& [n, rgb] : kColors)
    if (n == name) return Rgb(rgb);
  return AutoColor;
}

// An unknown or empty value leaves the underline as it was, so a w:u that carries just a colour
// does not remove it. "none" is a value of its own and gives 0.
int32_t UnderlineKind(std::string_view v, int32_t current) {
  static const std::pair<std::string_view, int32_t> kKinds[] = {
      {"none", 0},         {"single", 1},       {"words", 2},         {"double", 3},           {"dotted", 4},
      {"thick", 6},        {"dash", 7},         {"dotDash", 9},       {"dotDotDash", 10},      {"wave", 11},
      {"dottedHeavy", 20}, {"dashedHeavy", 23}, {"dashDotHeavy", 25}, {"dashDotDotHeavy", 26}, {"wavyHeavy", 27},
      {"dashLong", 39},    {"wavyDouble", 43},  {"dashLongHeavy", 55}};
  for (const auto& [n, kind] : kKinds)
    if (n == v) return kind;
  return current;
}

// "nil" and "none" give the explicit kind 255 rather than 0, the style ReadTable starts its
// borders with. An unknown name keeps the current kind.
int32_t BorderKind(std::string_view v, int32_t current) {
  static const std::pair<std::string_view, int32_t> kKinds[] = {{"nil", 255},
                                                                {"none", 255},
                                                                {"single", 1},
                                                                {"thick", 2},
                                                                {"double", 3},
                                                                {"dotted", 6},
                                                                {"dashed", 7},
                                                                {"dotDash", 8},
                                                                {"dotDotDash", 9},
                                                                {"triple", 10},
                                                                {"thinThickSmallGap", 11},
                                                                {"thickThinSmallGap", 12},
                                                                {"thinThickThinSmallGap", 13},
                                                                {"thinThickMediumGap", 14},
                                                                {"thickThinMediumGap", 15},
                                                                {"thinThickThinMediumGap", 16},
                                                                {"thinThickLargeGap", 17},
                                                                {"thickThinLargeGap", 18},
                                                                {"thinThickThinLargeGap", 19},
                                                                {"wave", 20},
                                                                {"doubleWave", 21},
                                                                {"dashSmallGap", 22},
                                                                {"dashDotStroked", 23},
                                                                {"threeDEmboss", 24},
                                                                {"threeDEngrave", 25},
                                                                {"outset", 26},
                                                                {"inset", 27}};
  for (const auto& [n, kind] : kKinds)
    if (n == v) return kind;
  return current;
}

// Lower-case letters and digits of a member name's extension, at most 8.
std::string SafeExtension(std::string_view path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder name and gives no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  std::string ext;
  for (char c : path.substr(dot + 1)) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    // One character outside a-z and 0-9 discards the whole extension, and so does a length above
    // 8; nothing is cut short. "media/image1.JPEG" gives "jpeg".
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return "";
    ext += c;
  }
  return ext.size() <= 8 ? ext : "";
}

// Replaces the paragraph's closing mark (the object code at its end) by
// another object code; false when it does not end with one.
bool ReplaceEndMark(TPar& par, uint8_t code, int32_t value) {
  TMemory& text = *par.Text;
  const int32_t length = text.Length();
  // The mark is overwritten in place by a code of the same size, so the text keeps its length and
  // CharCount stays right. A text shorter than one code cannot end with a mark.
  if (length < InlineCodeSize) return false;
  uint8_t* p = text.Data() + length - InlineCodeSize;
  if (!IsCodeAt(p) || !IsObjectCode(CodeAt(p))) return false;
  WriteInlineCode(p, code, value);
  par.TextChanged();
  return true;
}

// The kind is compared for icSpecialChar alone, against the low byte of the code's value; for
// other codes, such as icCellEnd, the argument has no effect.
bool EndsWithMark(TPar& par, uint8_t code, char16_t kind) {
  TMemory& text = *par.Text;
  const int32_t length = text.Length();
  if (length < InlineCodeSize) return false;
  const uint8_t* p = text.Data() + length - InlineCodeSize;
  return IsCodeAt(p) && CodeAt(p) == code && (code != icSpecialChar || (CodeValueAt(p) & 0xFF) == kind);
}

// The text of a text box: in VML, the w:txbxContent of the v:textbox of
// any shape of a w:pict (v:shape, v:rect, v:roundrect...); in DrawingML,
// that of the wps:txbx of a wp:inline or wp:anchor's shape.  The empty
// node when there is none.
TXML* VmlTextBoxContent(TXML* pict) {
  // FindChild answers with a shared empty node where a child is missing, which is why these
  // lookups can be chained and are compared with EmptyXmlNode() instead of null.
  for (int i = 0; i < pict->Count(); ++i) {
    TXML* content = pict->Child(i)->FindChild("v:textbox")->FindChild("w:txbxContent");
    if (content != EmptyXmlNode()) return content;
  }
  return EmptyXmlNode();
}

TXML* DrawingTextBoxContent(TXML* frame) {
  return frame->FindChild("a:graphic")
      ->FindChild("a:graphicData")
      ->FindChild("wps:wsp")
      ->FindChild("wps:txbx")
      ->FindChild("w:txbxContent");
}

// The namespaces whose markup this reader reads (with the prefix Word and
// other programs give them): a branch of mc:AlternateContent that requires
// only these can be read instead of its fallback.
constexpr std::pair<std::string_view, std::string_view> kUnderstoodNamespaces[] = {
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
};

// True when every prefix a branch requires is one of
// kUnderstoodNamespaces, declared with its namespace where the declaration
// is looked for (the branch, its mc:AlternateContent, the part's root) or
// declared on an element between them.
bool RequirementsUnderstood(TXML* choice, TXML* alternate, TXML* root) {
  std::string required;
  // A branch that does not say what it requires is treated as not understood.
  if (!choice->GetAttr("Requires", required)) return false;
  bool any = false;
  size_t at = 0;
  while (at < required.size()) {
    const size_t end = std::min(required.find_first_of(" \t\r\n", at), required.size());
    const std::string prefix = required.substr(at, end - at);
    at = end + 1;
    if (prefix.empty()) continue;
    std::string uri;
    const std::string declaration = "xmlns:" + prefix;
    // A prefix with no declaration in the three places is accepted by its name alone. Once a
    // declaration is found, its URI must match too, so "wps" bound to another namespace is
    // refused.
    const bool declared =
        choice->GetAttr(declaration, uri) || alternate->GetAttr(declaration, uri) || root->GetAttr(declaration, uri);
    const bool known =
        std::any_of(std::begin(kUnderstoodNamespaces), std::end(kUnderstoodNamespaces),
                    [&](const auto& ns) { return ns.first == prefix && (!declared || ns.second == uri); });
    if (!known) return false;
    any = true;
  }
  // Stays false when the attribute holds nothing but white space, so such a branch counts as not
  // understood.
  return any;
}

// True when a w:drawing or w:pict holds a picture or a text box.
bool HoldsPictureOrTextBox(TXML* node) {
  if (node->Name == "w:drawing") {
    // Inline and anchored frames are both checked; for a missing one the lookups end at the empty
    // node and find nothing.
    for (TXML* frame : {node->FindChild("wp:inline"), node->FindChild("wp:anchor")}) {
      TXML* data = frame->FindChild("a:graphic")->FindChild("a:graphicData");
      if (data->FindChild("pic:pic")->FindChild("pic:blipFill")->FindChild("a:blip") != EmptyXmlNode()) return true;
      if (DrawingTextBoxContent(frame) != EmptyXmlNode()) return true;
    }
    return false;
  }
  if (node->Name != "w:pict") return false;
  if (VmlTextBoxContent(node) != EmptyXmlNode()) return true;
  for (int i = 0; i < node->Count(); ++i)
    if (node->Child(i)->FindChild("v:imagedata") != EmptyXmlNode()) return true;
  return false;
}

// True when a branch holds a picture or a text box, in its children or
// in the children of its runs.
bool BranchHoldsPictureOrTextBox(TXML* branch) {
  for (int i = 0; i < branch->Count(); ++i) {
    TXML* c = branch->Child(i);
    if (HoldsPictureOrTextBox(c)) return true;
    if (c->Name == "w:r")
      for (int k = 0; k < c->Count(); ++k)
        if (HoldsPictureOrTextBox(c->Child(k))) return true;
  }
  return false;
}

// The branch of an mc:AlternateContent to read: the first mc:Choice whose
// requirements are understood and that holds a picture or a text box,
// else the mc:Fallback, else the first understood mc:Choice (the empty
// node when there is none).
TXML* ChooseAlternative(TXML* alternate, TXML* root) {
  // Two passes of preference in one loop: an understood choice with a picture or text box is
  // returned at once, while the first understood one without them is kept in reserve. A "wps"
  // choice that holds just a line thus loses to a fallback if there is one.
  TXML* understood = EmptyXmlNode();
  for (int i = 0; i < alternate->Count(); ++i) {
    TXML* c = alternate->Child(i);
    if (c->Name != "mc:Choice" || !RequirementsUnderstood(c, alternate, root)) continue;
    if (BranchHoldsPictureOrTextBox(c)) return c;
    if (understood == EmptyXmlNode()) understood = c;
  }
  TXML* fallback = alternate->FindChild("mc:Fallback");
  return fallback != EmptyXmlNode() ? fallback : understood;
}

}  // namespace

// Fills the undefined properties from another format; two tab tables are
// merged: the source's stops at positions the format has no stop at (clear
// stops included) are added.
void MergeDocxParFormat(TParFormat& dest, const TParFormat& source) {
  // The destination's values win. With an own clear stop at 720 and a source with stops at 720 and
  // 1440, the merged table holds the clear stop and 1440, so the inherited stop at 720 stays
  // hidden until ReadParagraph drops the clear stops.
  const int32_t own = ParFormatGetProp(dest, ppTabTable), other = ParFormatGetProp(source, ppTabTable);
  if (own > 0 && other > 0 && own != other) {
    TTabTable merged;
    const TTabTable& a = GetTabManager().Get(own);
    const TTabTable& b = GetTabManager().Get(other);
    for (int i = 0; i < a.Count(); ++i) AddPackedTabStop(merged, a.Stop(i));
    for (int i = 0; i < b.Count(); ++i)
      if (!TabListHasPos(a, TabStopPos(b.Stop(i)))) AddPackedTabStop(merged, b.Stop(i));
    SortTabStops(merged);
    // Tab tables are shared through their handle, so the merge builds a new table and interns it
    // instead of changing either source. The fill below then finds the property defined and leaves
    // it alone.
    ParFormatSetProp(dest, ppTabTable, GetTabManager().Intern(merged));
  }
  ParFormatFillUndefined(dest, source);
}

// ---------------------------------------------------------------------------
// Text building

void TDocxReader::NewParagraph() {
  // ReadCell compares this counter before and after a cell's content to learn whether a paragraph
  // was finished.
  ++ParsMade;
  PreviousPar = C.CurrentPar;
  // With a Target, which ReadTextBox sets, paragraphs are collected in its list and not yet in the
  // document. The new one starts with the format of the paragraph before it.
  if (Target) {
    TPar* par = DocCore(D).NewPar();
    par->Format = C.CurrentPar->Format;
    Target->push_back(par);
    C.CurrentPar = par;
  } else {
    AppendReaderParagraph(C);
  }
}

// Afterwards PreviousPar is the paragraph just closed and CurrentPar an open one. ReadCell and
// EndField depend on this.
void TDocxReader::EndParagraphWith(uint8_t code, int32_t value) {
  C.CurrentPar->AppendCode(code, value);
  NewParagraph();
}

void TDocxReader::AppendChar(char16_t c) { AppendCharToParagraph(C, c); }

void TDocxReader::AppendSpecial(char16_t kind) { AppendSpecialChar(C, kind); }

// The start code stores the field's handle, and EndField writes the same handle in the end code.
// Callers note the paragraph and CharCount after this call, so the offset lies behind the start
// code.
TField* TDocxReader::StartField(TField* field) {
  Own(field);
  C.CurrentPar->AppendCode(icFieldStart, static_cast<int32_t>(field->Handle()));
  return field;
}

// A field whose end comes when the next paragraph is still empty is closed in the previous
// paragraph, before its end mark; otherwise it would reach into a paragraph it has no content in.
// It closes in the current paragraph if text is already there, if it was opened there, or if no
// previous paragraph exists.
void TDocxReader::EndField(const TDocxOpenField& open, bool spaceWhenEmpty) {
  const int32_t handle = static_cast<int32_t>(open.Field->Handle());
  TPar& par = *C.CurrentPar;
  if (par.CharCount > 0 || open.Par == &par || !PreviousPar) {
    // The offset equals CharCount when nothing was added since the field was opened. The space
    // then gives the field a result.
    if (spaceWhenEmpty && open.Par == &par && open.Offset == par.CharCount) AppendChar(u' ');
    par.AppendCode(icFieldEnd, handle);
  } else {
    InsertBeforeEndMark(*PreviousPar, icFieldEnd, handle);
  }
}

// A note reference stays open until the text or symbol after it has been read, so that becomes
// part of its field. The pending entry is cleared before the field is closed.
void TDocxReader::EndPendingNoteReference() {
  if (!PendingNoteRef.Field) return;
  const TDocxOpenField open = PendingNoteRef;
  PendingNoteRef = TDocxOpenField{};
  EndField(open, false);
}

// Null means that no field is made and callers go on without one. That covers unknown codes, and
// index entries and tables of contents inside headers and footers.
TField* TDocxReader::CreateFieldFromCode(const std::u16string& code) {
  const uint8_t type = FieldTypeOfCode(code);
  if (type == 0) return nullptr;
  if (InHeader && (type == ftIndexEntry || type == ftToc)) return nullptr;
  TField* field = NewFieldOfType(type);
  size_t start = 0, end = code.size();
  while (start < end && code[start] == u' ') ++start;
  while (end > start && code[end - 1] == u' ') --end;
  // Outer spaces are cut from the stored code; those inside are kept.
  field->Code = code.substr(start, end - start);
  return field;
}

// ---------------------------------------------------------------------------
// Element dispatch

void TDocxReader::ReadChildren(TXML* node) {
  for (int i = 0; i < node->Count(); ++i) ReadElement(node->Child(i));
}

void TDocxReader::ReadElement(TXML* node) {
  // Content nested deeper than any real document is passed over: the
  // walk's depth stays bounded whatever the parts hold.
  if (ElementDepth >= MaxDocxElementDepth) return;
  // The destructor lowers the depth on every way out of the function, the early returns of the
  // switch included.
  struct TDepthScope {
    explicit TDepthScope(int& depth) : Depth(depth) { ++Depth; }
    ~TDepthScope() { --Depth; }
    int& Depth;
  } depthScope(ElementDepth);
  switch (LookupWmlElement(node)) {
    case wmlP: ReadParagraph(node); return;
    case wmlR: ReadRun(node); return;
    case wmlT: ReadText(node); return;
    case wmlHyperlink: ReadHyperlink(node); return;
    case wmlFldSimple: ReadSimpleField(node); return;
    case wmlBookmarkStart: ReadBookmarkStart(node); return;
    case wmlBookmarkEnd: ReadBookmarkEnd(node); return;
    case wmlSectPr:
      // Section properties are taken here when the main part itself is read, outside notes and
      // headers. Those inside a paragraph's properties are handled at the end of ReadParagraph.
      if (Current == Main && !InNote && !InHeader) ReadSection(node);
      return;
    case wmlTbl: ReadTable(node); return;
    case wmlTr: ReadRow(node); return;
    case wmlTc: ReadCell(node); return;
    default: break;
  }
  // Deleted text, moved-away text and the instruction text of complex fields
  // outside a run hold nothing the body shows.
  if (node->Name == "w:del" || node->Name == "w:moveFrom") return;
  if (node->Name == "mc:AlternateContent") {
    // The branches are alternatives of one content: one of them is read.
    ReadChildren(ChooseAlternative(node, Current));
    return;
  }
  // An element without a case of its own is transparent: its children are read as if they stood in
  // its place, so text in a wrapper is not lost.
  ReadChildren(node);
}

// The whole stack is searched, since the text may sit in a field nested in the result of a SET.
// Entries still collecting their instruction have no field yet and are skipped.
bool TDocxReader::InHiddenFieldResult() const {
  return std::any_of(FieldStack.begin(), FieldStack.end(),
                     [](const TDocxOpenField& f) { return f.Field && f.Field->TypeId == ftSet; });
}

// Plain characters are gathered into a run, and characters with a code of their own interrupt it.
// The run must be flushed before such a code is appended, or the order of the text would change.
void TDocxReader::ReadText(TXML* t) {
  // The result of a field nested in another field's instruction is part of
  // that instruction, not text of the document.
  for (size_t k = 0; k + 1 < InInstr.size(); ++k)
    if (InInstr[k]) return;
  // Other programs keep the value of a SET as its result; it is not shown.
  if (InHiddenFieldResult()) return;
  std::u16string run;
  auto flush = [&] {
    if (!run.empty()) AppendTextToParagraph(C, run);
    run.clear();
  };
  for (char16_t c : t->Text) {
    char16_t special = 0;
    switch (c) {
      case u'\t': special = chTab; break;
      case 0x00A0: special = chNonBreakingSpace; break;
      case 0x2011: special = chNonBreakingHyphen; break;
      case 0x00AD: special = chOptionalHyphen; break;
      default: break;
    }
    if (special) {
      flush();
      AppendSpecial(special);
    } else if (c >= 0x20 && c != 0xFFFE && c != 0xFFFF) {
      run += c;
    }
  }
  flush();
  EndPendingNoteReference();
}

// ---------------------------------------------------------------------------
// Paragraphs

void TDocxReader::ReadParagraph(TXML* p) {
  // A paragraph directly inside an open one is passed over. ReadTextBox clears the flag for the
  // time it reads, so that paragraphs in a box are accepted.
  if (InParagraph) return;
  InParagraph = true;
  const std::string savedCnf = Cnf;
  TPar& par = *C.CurrentPar;
  // The current paragraph already has content when a drop cap came before, because that branch
  // below leaves it open. Its format is then replaced by this paragraph's, but the page break
  // setting of the first part is kept.
  int32_t keptPageBreak = UndefinedProp;
  bool continuing = par.CharCount > 0;
  if (continuing) keptPageBreak = ParFormatGetProp(par.Format, ppPageBreakBefore);
  TParFormat& f = par.Format;
  ParFormatClear(f);
  DropCapKind = 0;
  TXML* pPr = p->FindChild("w:pPr");
  if (TXML* cnf = pPr->FindChild("w:cnfStyle"); cnf != EmptyXmlNode()) {
    const std::string v = WVal8(cnf);
    // The condition flags are joined with those of the row and cell: "100000000000" and
    // "001000000000" give "101000000000". The saved string is put back at the end.
    if (Cnf.size() < v.size()) Cnf.resize(v.size(), '0');
    for (size_t k = 0; k < v.size(); ++k)
      if (v[k] == '1') Cnf[k] = '1';
  }
  // The format is built from strong to weak: direct properties with their list level, the style,
  // the style's list, the table style, the document defaults and last the built-in ones. Each
  // later step fills just what is still undefined, so the order decides which value wins.
  ReadParProps(f, pPr, true);
  int32_t style = ParFormatGetProp(f, ppStyle);
  // An unset or unknown style becomes style 0, which also makes the index valid for the
  // EffectivePar and EffectiveChar lookups.
  if (style == UndefinedProp || style < 0 || style >= static_cast<int32_t>(EffectivePar.size())) style = 0;
  if (!EffectivePar.empty()) {
    ParFormatSetProp(f, ppStyle, style);
    MergeDocxParFormat(f, EffectivePar[static_cast<size_t>(style)]);
    // The list of the style (or of a style it is based on).
    for (int32_t s = style, steps = 0; s >= 0 && s < static_cast<int32_t>(StyleListIds.size()) && steps < 64;
         s = DocFormats(D).Styles->Style(s)->BasedOn, ++steps)
      if (StyleListIds[static_cast<size_t>(s)] != INT32_MIN) {
        // INT32_MIN marks a style that says nothing about lists, and the walk goes on to its base.
        // A list id of 0 ends the walk without filling anything. The limit of 64 steps ends a
        // chain of styles that refers back to itself.
        if (StyleListIds[static_cast<size_t>(s)] != 0) FillFromListLevel(f, StyleListIds[static_cast<size_t>(s)]);
        break;
      }
  }
  if (TableDepth > 0)
    for (TXML* e : ConditionalEntries("w:pPr")) {
      // Each entry is read into an empty format and then merged, because ReadParProps overwrites
      // what it finds while here the stronger values already in the paragraph must stay.
      TParFormat c;
      ParFormatClear(c);
      ReadParProps(c, e, true);
      MergeDocxParFormat(f, c);
    }
  MergeDocxParFormat(f, DefaultPar);
  ParFormatFillUndefined(f, GetDefaultParFormat());
  // Clear tab stops have kept inherited ones out; they go now.
  const int32_t tabs = ParFormatGetProp(f, ppTabTable);
  if (tabs > 0) {
    const TTabTable& table = GetTabManager().Get(tabs);
    TTabTable kept;
    for (int t = 0; t < table.Count(); ++t)
      if (TabStopAlign(table.Stop(t)) != 5) AddPackedTabStop(kept, table.Stop(t));
    ParFormatSetProp(f, ppTabTable, GetTabManager().Intern(kept));
  }
  if (keptPageBreak != UndefinedProp) ParFormatSetProp(f, ppPageBreakBefore, keptPageBreak);
  // The level is 1 however deep the tables are nested, as inner tables are read as plain content.
  // Inside a text box it is 0.
  ParFormatSetProp(f, ppTableLevel, TableDepth > 0 && !DocCore(D).Mode(mfFlattenTables) ? 1 : 0);

  // Holds what a run looks like without properties of its own: the paragraph style's characters,
  // then the document's defaults, then the built-in ones. The character style is removed, as it
  // has to come from the run itself.
  RunDefaults = EffectiveChar.empty() ? GetDefaultCharFormat() : EffectiveChar[static_cast<size_t>(style)];
  CharFormatFillUndefined(RunDefaults, DefaultChar);
  CharFormatFillUndefined(RunDefaults, GetDefaultCharFormat());
  RunDefaults[cpCharStyle] = -1;
  // Applied mirrors the codes already in the text. In a continued paragraph those codes remain in
  // force, so resetting it here would lose track of them.
  if (!continuing) Applied = GetDefaultCharFormat();
  RunFormat = RunDefaults;
  ApplyRunFormat();

  ReadChildren(p);

  // The last test fails when the content moved on to another paragraph, as a text box does; "par"
  // is then already closed and cannot become the drop cap.
  const bool dropCap = (DropCapKind == 1 || DropCapKind == 2) && par.CharCount > 0 && TableDepth == 0 && !InNote &&
                       !InHeader && !DocCore(D).Mode(mfPasteOutsideMain) && !DocCore(D).Mode(mfPasteIntoTable) &&
                       &par == C.CurrentPar;
  if (dropCap) {
    // The drop cap's text and the next paragraph's text form one paragraph.
    TField* field = NewFieldOfKind(fkDropCap);
    Own(field);
    // The drop cap record: kind, lines, horizontal distance and the exact
    // line height (0, or the paragraph's negative exact line spacing).
    field->NoteClass = DropCapKind;
    field->Number = std::clamp(DropCapLines, 1, 10);
    field->Scratch = DropCapDistance;
    if (ParFormatGetProp(f, ppLineRule) == 0 && ParFormatGetProp(f, ppLineSpacing) < 0)
      field->Object = static_cast<uint32_t>(ParFormatGetProp(f, ppLineSpacing));
    // The start code goes in front of everything already in the paragraph and the end code behind
    // it, so the whole text becomes the field's content. No paragraph mark follows: the next w:p
    // continues in this paragraph.
    InsertFormatCode(*par.Text, 0, icFieldStart, static_cast<int32_t>(field->Handle()));
    par.AppendCode(icFieldEnd, static_cast<int32_t>(field->Handle()));
    // Ends the drop cap's formatting in the text and sets Applied to match, so the next
    // paragraph's first run writes the codes in which it differs from the default.
    AppendCharFormatCodes(*par.Text, GetDefaultCharFormat());
    par.TextChanged();
    Applied = GetDefaultCharFormat();
  } else {
    // The paragraph mark has its own format. ReadRunProps overwrites, so the table style's entries
    // are read in reverse, which lets the front of the list win, and the mark's own properties
    // come last.
    CharFormatClear(RunFormat);
    if (TableDepth > 0) {
      const std::vector<TXML*> entries = ConditionalEntries("w:rPr");
      for (auto e = entries.rbegin(); e != entries.rend(); ++e) ReadRunProps(RunFormat, *e);
    }
    ReadRunProps(RunFormat, pPr->FindChild("w:rPr"));
    ApplyRunFormat();
    TXML* sectPr = pPr->FindChild("w:sectPr");
    // The section break code takes the place of the paragraph mark. The properties describe the
    // section that ends here, so they are read before the new section is added; that one starts
    // from defaults and receives the content that follows.
    if (sectPr != EmptyXmlNode() && InMainFlow() && !InNote && !InHeader) {
      ReadSection(sectPr);
      TSection* last = DocSections(D).GetSection(DocSections(D).SectionCount() - 1);
      C.CurrentPar->AppendCode(icSectionBreak, static_cast<int32_t>(last->Handle()));
      TSection* next = DocSections(D).AddSection();
      next->SetDefaults();
      NewParagraph();
    } else {
      EndParagraphWith(icSpecialChar, chParMark);
    }
  }
  Cnf = savedCnf;
  InParagraph = false;
}

// ---------------------------------------------------------------------------
// Runs

void TDocxReader::ReadRun(TXML* r) {
  // A run without w:rPr keeps this format. When the run does have one, ReadRunChild clears the
  // format and builds it again.
  RunFormat = RunDefaults;
  if (TableDepth > 0) {
    const std::vector<TXML*> entries = ConditionalEntries("w:rPr");
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) ReadRunProps(RunFormat, *e);
  }
  ApplyRunFormat();
  for (int i = 0; i < r->Count(); ++i) ReadRunChild(r->Child(i));
}

void TDocxReader::ReadRunChild(TXML* c) {
  switch (LookupWmlElement(c)) {
    case wmlRPr:
      // Cleared to undefined, not to RunDefaults: ApplyRunFormat must see which values the run
      // leaves open, because the character style fills those before the paragraph's defaults do.
      CharFormatClear(RunFormat);
      if (TableDepth > 0) {
        const std::vector<TXML*> entries = ConditionalEntries("w:rPr");
        for (auto e = entries.rbegin(); e != entries.rend(); ++e) ReadRunProps(RunFormat, *e);
      }
      ReadRunProps(RunFormat, c);
      ApplyRunFormat();
      break;
    case wmlTab:
    case wmlPtab:
      if (!InHiddenFieldResult()) AppendSpecial(chTab);
      break;
    case wmlBr: ReadBreak(c); break;
    case wmlNoBreakHyphen: AppendSpecial(chNonBreakingHyphen); break;
    case wmlSoftHyphen: AppendSpecial(chOptionalHyphen); break;
    case wmlSym:
      if (!InHiddenFieldResult()) ReadSymbol(c);
      break;
    case wmlFootnoteRef:
    case wmlEndnoteRef: AppendSpecial(chNoteReference); break;
    case wmlFootnoteReference: ReadNote(c, false); break;
    case wmlEndnoteReference: ReadNote(c, true); break;
    case wmlFldChar: ReadFieldChar(c); break;
    case wmlInstrText:
      // Instruction text may be split over several runs, so it is added to what is there. It
      // counts only while the innermost field has not reached its separator.
      if (!InInstr.empty() && InInstr.back()) InstrTexts.back() += c->Text;
      break;
    case wmlPgNum: {
      // The page number element becomes a PAGE field with "1" as its result.
      TDocxOpenField open{StartField(NewFieldOfType(ftPage)), C.CurrentPar, C.CurrentPar->CharCount, 0};
      open.Field->Code = u"PAGE";
      AppendChar(u'1');
      EndField(open, false);
      break;
    }
    case wmlDrawing: ReadDrawing(c); break;
    case wmlPict:
    case wmlObject: ReadVml(c); break;
    default:
      if (c->Name == "mc:AlternateContent") {
        // One branch is read, its children as the run's own; nested
        // alternatives count against the depth of elements.
        if (ElementDepth >= MaxDocxElementDepth) break;
        ++ElementDepth;
        TXML* branch = ChooseAlternative(c, Current);
        for (int k = 0; k < branch->Count(); ++k) ReadRunChild(branch->Child(k));
        --ElementDepth;
        break;
      }
      // Elements that are not special to a run, plain text among them, take the general way, which
      // also counts the nesting depth.
      ReadElement(c);
      break;
  }
}

void TDocxReader::ReadBreak(TXML* node) {
  const std::string type = [&] {
    std::string v;
    node->GetWAttr("type", v);
    return v;
  }();
  // Page and column breaks are kept in the main flow; in notes, headers and other places outside
  // it they become line breaks, as do breaks without a type or with another one.
  char16_t kind = chLineBreak;
  if ((type == "page" || type == "column") && InMainFlow() && !InNote && !InHeader)
    kind = type == "page" ? chPageBreak : chColumnBreak;
  AppendSpecial(kind);
}

void TDocxReader::ReadSymbol(TXML* node) {
  std::u16string fontName;
  node->GetWAttrW("font", fontName);
  std::string hex;
  node->GetWAttr("char", hex);
  // INT32_MIN stands for a missing or malformed code. Testing v before it is multiplied keeps the
  // number small however many digits are given.
  const int32_t code = hex.empty() ? INT32_MIN : [&] {
    int32_t v = 0;
    for (char ch : hex) {
      int d = ch >= '0' && ch <= '9'   ? ch - '0'
              : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
              : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                       : -1;
      if (d < 0 || v > 0xFFFF) return INT32_MIN;
      v = v * 16 + d;
    }
    return v;
  }();
  // The font in force is remembered and written back after the symbol, so the rest of the run
  // keeps its own font. If the symbol font is the same one, WriteCharCode adds no code either
  // time.
  const int32_t runFont = Applied[cpFont];
  if (!fontName.empty() && fontName.size() < 64)
    if (TRegFont* font = FindFontByName(fontName, SYMBOL_CHARSET)) WriteCharCode(cpFont, font->Handle);
  // Control characters and the surrogate range D800 to DFFF are skipped, because a lone surrogate
  // is not a character.
  if (code != INT32_MIN && code >= 0x20 && code <= 0xFFFD && !(code >= 0xD800 && code <= 0xDFFF))
    AppendChar(static_cast<char16_t>(code));
  WriteCharCode(cpFont, runFont);
  EndPendingNoteReference();
}

// A code is written just when the value differs from the one in force. This works only while
// Applied matches the codes at the end of CurrentPar, so code that switches paragraphs or writes
// format codes itself must set Applied as well.
void TDocxReader::WriteCharCode(int prop, int32_t value) {
  if (Applied[prop] == value) return;
  Applied[prop] = value;
  C.CurrentPar->AppendCode(static_cast<uint8_t>(prop), value);
}

// Each property is resolved in three steps: the run's own value, then its character style, then
// RunDefaults. One that is still undefined gets no code. A character style index out of range is
// treated as no style.
void TDocxReader::ApplyRunFormat() {
  const int32_t charStyle = RunFormat[cpCharStyle];
  const TDocxAuxStyle* style = charStyle >= 0 && charStyle < static_cast<int32_t>(CharStyles.size())
                                   ? &CharStyles[static_cast<size_t>(charStyle)]
                                   : nullptr;
  const bool inToc = std::any_of(FieldStack.begin(), FieldStack.end(),
                                 [](const TDocxOpenField& f) { return f.Field && f.Field->TypeId == ftToc; });
  for (int prop = CharPropCount - 1; prop >= 0; --prop) {
    if (prop == cpCharStyle) continue;  // character styles stay with the reader
    int32_t value = RunFormat[prop];
    if (value == UndefinedProp && style) {
      // Inside a table of contents, underline and colour are not taken from the "Hyperlink" style,
      // so the entries keep the look of their paragraph style. Its other properties still apply.
      const bool hyperlinkInToc = inToc && style->Name == u"Hyperlink" && (prop == cpUnderline || prop == cpColor);
      if (!hyperlinkInToc) {
        value = style->Char[prop];
        const bool onOff = prop == cpBold || prop == cpItalic || prop == cpStrike || prop == cpDoubleStrike ||
                           prop == cpSmallCaps || prop == cpAllCaps || prop == cpShadow || prop == cpOutline ||
                           prop == cpEmboss || prop == cpEngrave;
        // A switch read from a style may hold the toggle value 129; the text gets a plain 1.
        if (onOff && value != UndefinedProp) value = value != 0 ? 1 : 0;
      }
    }
    if (value == UndefinedProp) value = RunDefaults[prop];
    if (value == UndefinedProp) continue;
    WriteCharCode(prop, value);
  }
}

// ---------------------------------------------------------------------------
// Property readers

int32_t TDocxReader::OnOff(TXML* node, bool charProp) const {
  // A switch element without a value, or with an empty one, is on: <w:b/> alone means bold. Values
  // other than "1", "on" and "true" mean off.
  std::u16string v;
  const bool on = !node->GetWAttrW("val", v) || v.empty() || v == u"1" || v == u"on" || v == u"true";
  if (on && ReadingStyle) return charProp ? CharToggle : ParToggle;
  return on ? 1 : 0;
}

void TDocxReader::ReadBorder(TXML* node, TBorderSide& side) {
  side.Style = BorderKind(WVal8(node), side.Style);
  // The size is in eighths of a point and the result in twips: the default 4 gives 4 * 20 / 8 =
  // 10, half a point. Clamping before multiplying keeps the product in range.
  side.Width = std::clamp(WInt(node, "sz", 4), 0, 2000) * 20 / 8;
  std::u16string color;
  if (node->GetWAttrW("color", color)) side.Color = ReadDocxColor(color);
  side.Spacing = std::clamp(WInt(node, "space", 0), 0, 1584) * 20;
}

int32_t TDocxReader::ReadShading(TXML* node, int32_t fallback) {
  std::u16string v;
  // With a solid pattern the foreground colour covers the cell or text; otherwise the fill is what
  // shows.
  const char* attr = WVal(node) == u"solid" ? "color" : "fill";
  if (!node->GetWAttrW(attr, v)) return fallback;
  return ReadDocxColor(v);
}

// Sets the properties the element names and leaves the others as they were, which is what allows
// callers to merge by filling undefined ones. The list is handled after the loop, so the order of
// w:numPr, w:ilvl and w:ind in the XML does not matter.
void TDocxReader::ReadParProps(TParFormat& f, TXML* pPr, bool mergeList) {
  int32_t listId = INT32_MIN;
  for (int i = 0; i < pPr->Count(); ++i) {
    TXML* c = pPr->Child(i);
    const int element = LookupWmlElement(c);
    switch (element) {
      case wmlPStyle: {
        auto at = StyleIndexById.find(WVal(c));
        // An id that names no known style gives style 0, not an undefined one.
        ParFormatSetProp(f, ppStyle, at != StyleIndexById.end() ? at->second : 0);
        break;
      }
      case wmlInd: {
        // "start" and "end" are the later names of "left" and "right"
        // (LibreOffice writes them).
        int32_t left = WInt(c, "left", INT32_MIN), right = WInt(c, "right", INT32_MIN);
        if (left == INT32_MIN) left = WInt(c, "start", INT32_MIN);
        if (right == INT32_MIN) right = WInt(c, "end", INT32_MIN);
        // A first line indent and a hanging one share a property, the hanging one as a negative
        // number: hanging 360 is stored as -360. It is set second and wins if both are given.
        const int32_t first = WInt(c, "firstLine", INT32_MIN), hanging = WInt(c, "hanging", INT32_MIN);
        if (left != INT32_MIN) ParFormatSetPropClamped(f, ppLeftIndent, left);
        if (right != INT32_MIN) ParFormatSetPropClamped(f, ppRightIndent, right);
        if (first != INT32_MIN) ParFormatSetPropClamped(f, ppFirstIndent, first);
        if (hanging != INT32_MIN) ParFormatSetPropClamped(f, ppFirstIndent, -static_cast<int64_t>(hanging));
        break;
      }
      case wmlJc: {
        const std::string v = WVal8(c);
        if (v == "left" || v == "start") ParFormatSetProp(f, ppAlignment, 0);
        if (v == "center") ParFormatSetProp(f, ppAlignment, 1);
        if (v == "right" || v == "end") ParFormatSetProp(f, ppAlignment, 2);
        if (v == "both" || v == "distribute") ParFormatSetProp(f, ppAlignment, 3);
        break;
      }
      case wmlSpacing: {
        std::string autoBefore, autoAfter;
        const bool beforeAuto = c->GetWAttr("beforeAutospacing", autoBefore) &&
                                (autoBefore == "1" || autoBefore == "on" || autoBefore == "true");
        const bool afterAuto = c->GetWAttr("afterAutospacing", autoAfter) &&
                               (autoAfter == "1" || autoAfter == "on" || autoAfter == "true");
        const int32_t before = WInt(c, "before", INT32_MIN), after = WInt(c, "after", INT32_MIN);
        // Automatic spacing is stored as -20 and takes precedence over a number given beside it.
        if (beforeAuto)
          ParFormatSetProp(f, ppSpaceBefore, -20);
        else if (before != INT32_MIN)
          ParFormatSetPropClamped(f, ppSpaceBefore, before);
        if (afterAuto)
          ParFormatSetProp(f, ppSpaceAfter, -20);
        else if (after != INT32_MIN)
          ParFormatSetPropClamped(f, ppSpaceAfter, after);
        int32_t line = WInt(c, "line", INT32_MIN);
        if (line != INT32_MIN) {
          // A line value of 0 is read as 240, single spacing.
          if (line == 0) line = 240;
          std::string rule;
          c->GetWAttr("lineRule", rule);
          // Rule 1 holds a multiple in 240ths of a line, so 360 is one and a half lines. Rule 0
          // holds a height whose sign tells the kind: negative for exact, positive for at least;
          // "exact" with 240 gives -240.
          if (rule.empty() || rule == "auto") {
            ParFormatSetProp(f, ppLineRule, 1);
            ParFormatSetPropClamped(f, ppLineSpacing, line);
          } else {
            ParFormatSetProp(f, ppLineRule, 0);
            ParFormatSetPropClamped(f, ppLineSpacing, rule == "exact" ? -static_cast<int64_t>(line) : line);
          }
        }
        break;
      }
      case wmlKeepNext: ParFormatSetProp(f, ppKeepWithNext, OnOff(c, false)); break;
      case wmlKeepLines: ParFormatSetProp(f, ppKeepTogether, OnOff(c, false)); break;
      case wmlPageBreakBefore: ParFormatSetProp(f, ppPageBreakBefore, OnOff(c, false)); break;
      // Reduced to 0 or 1, so the toggle value of a style is not kept for this property, unlike
      // for its neighbours.
      case wmlWidowControl: ParFormatSetProp(f, ppWidowControl, OnOff(c, false) != 0 ? 1 : 0); break;
      case wmlSuppressAutoHyphens: ParFormatSetProp(f, ppNoHyphenation, OnOff(c, false)); break;
      case wmlSuppressLineNumbers: ParFormatSetProp(f, ppNoLineNumbers, OnOff(c, false)); break;
      case wmlContextualSpacing: ParFormatSetProp(f, ppNoSpaceSameStyle, OnOff(c, false)); break;
      case wmlOutlineLvl: {
        const int32_t level = WInt(c, "val", INT32_MIN);
        if (level >= 0 && level <= 9) ParFormatSetProp(f, ppOutlineLevel, level);
        break;
      }
      case wmlNumPr: {
        TXML* numId = c->FindChild("w:numId");
        // A w:numPr without w:numId sets at most the level. The id 0 sets the list property too,
        // but fills nothing from a list level.
        if (numId != EmptyXmlNode()) listId = WInt(numId, "val", 0);
        TXML* ilvl = c->FindChild("w:ilvl");
        if (ilvl != EmptyXmlNode()) ParFormatSetProp(f, ppListLevel, std::clamp(WInt(ilvl, "val", 0), 0, 8));
        break;
      }
      case wmlTabs: {
        TTabTable table;
        for (int k = 0; k < c->Count(); ++k) {
          TXML* tab = c->Child(k);
          if (LookupWmlElement(tab) != wmlTab) continue;
          const int32_t pos = WInt(tab, "pos", INT32_MIN);
          if (pos == INT32_MIN) continue;
          const std::string v = WVal8(tab);
          int kind = -1;
          if (v == "left" || v == "start" || v == "num") kind = taLeft;
          if (v == "center") kind = taCenter;
          if (v == "right" || v == "end") kind = taRight;
          if (v == "decimal") kind = taDecimal;
          if (v == "bar") kind = taBar;
          // Kind 5 is a clear stop. It is kept in the table for now, so that MergeDocxParFormat
          // does not add an inherited stop at that position.
          if (v == "clear") kind = 5;
          if (kind < 0) continue;
          std::string leader;
          tab->GetWAttr("leader", leader);
          const uint8_t l = leader == "dot" || leader == "middleDot"      ? tlDots
                            : leader == "hyphen"                          ? tlHyphens
                            : leader == "underscore" || leader == "heavy" ? tlUnderline
                                                                          : tlNone;
          AddTabStop(table, std::clamp(pos, MinTabPos, 0xFFFFFE), static_cast<uint8_t>(kind), l);
        }
        // Without a usable stop the property stays undefined, and the style's tabs can still fill
        // it.
        if (table.Count() > 0) {
          SortTabStops(table);
          ParFormatSetProp(f, ppTabTable, GetTabManager().Intern(table));
        }
        break;
      }
      case wmlPBdr: {
        TBorderSet set;
        // The sides form one interned set under one property. A paragraph with borders thus
        // replaces those of its style as a whole, and a side not named here stays cleared.
        ClearBorderSet(set);
        for (int k = 0; k < c->Count(); ++k) {
          TXML* side = c->Child(k);
          const std::string& n = side->Name;
          int index = -1;
          if (n == "w:left" || n == "w:start") index = bsLeft;
          if (n == "w:top") index = bsTop;
          if (n == "w:right" || n == "w:end") index = bsRight;
          if (n == "w:bottom") index = bsBottom;
          if (n == "w:between") index = bsBetween;
          if (index >= 0) ReadBorder(side, set.Sides[index]);
        }
        ParFormatSetProp(f, ppBorderSet, InternBorderSet(set));
        break;
      }
      case wmlShd: {
        const int32_t color = ReadShading(c, INT32_MIN);
        if (color != INT32_MIN) ParFormatSetProp(f, ppShading, color);
        break;
      }
      case wmlFramePr: {
        std::string v;
        c->GetWAttr("dropCap", v);
        const uint8_t kind = v == "drop" ? 1 : v == "margin" ? 2 : 0;
        // The drop cap fields belong to the reader, not to the format. The address test keeps a
        // style or a table style entry, which are read into formats of their own, from changing
        // them.
        if (&f == &C.CurrentPar->Format) {
          DropCapKind = kind;
          if (kind) {
            DropCapLines = std::clamp(WInt(c, "lines", 1), 1, 10);
            DropCapDistance = std::clamp(WInt(c, "hSpace", 0), 0, 31680);
          }
        }
        break;
      }
      default:
        // A collapsed heading counts when it is set directly on the current paragraph; styles and
        // the two paste modes are left out. The setting tells the caller that such a heading was
        // found.
        if (c->Name == "w15:collapsed" && !ReadingStyle && &f == &C.CurrentPar->Format && C.KeepCollapsedHeadings &&
            !DocCore(D).Mode(mfPasteOutsideMain) && !DocCore(D).Mode(mfPasteIntoTable) && OnOff(c, false)) {
          ParFormatSetProp(f, ppCollapsed, 1);
          C.Settings.HasCollapsedHeadings = true;
        }
        break;
    }
  }
  // A list's level format fills what the paragraph leaves undefined.
  if (listId != INT32_MIN) {
    ParFormatSetProp(f, ppList, ListHandleOf(listId));
    // Recorded so that ReadParagraph can find the list through the chain of styles.
    if (ReadingStyle) StyleListId = listId;
    if (listId != 0 && mergeList) FillFromListLevel(f, listId);
  }
}

// An undefined level counts as level 0. An id that matches no list leaves the format unchanged.
void TDocxReader::FillFromListLevel(TParFormat& f, int32_t listId) {
  const int32_t level = ParFormatGetProp(f, ppListLevel);
  for (const TDocxList& list : Lists)
    if (list.Id == listId) {
      TParFormat levelFormat = list.Levels[level == UndefinedProp ? 0 : std::clamp(level, 0, 8)].Par;
      // Works on a copy with these properties cleared, so the fill cannot give the paragraph a
      // style, list or table level that belongs to the list level's format.
      for (int prop : {ppStyle, ppList, ppListLevel, ppTableLevel}) ParFormatClearProp(levelFormat, prop);
      MergeDocxParFormat(f, levelFormat);
      return;
    }
}

// Named properties overwrite what the format has, so callers that combine several sources must
// read the weakest first. This is the opposite of the paragraph side, where merging fills gaps.
void TDocxReader::ReadRunProps(TCharFormat& f, TXML* rPr) {
  for (int i = 0; i < rPr->Count(); ++i) {
    TXML* c = rPr->Child(i);
    const int element = LookupWmlElement(c);
    switch (element) {
      case wmlRStyle: {
        const std::u16string id = WVal(c);
        // Starts at -1, so an unknown id removes a character style set by an earlier source. If
        // two styles share the id, the last one is taken.
        f[cpCharStyle] = -1;
        for (size_t k = 0; k < CharStyles.size(); ++k)
          if (CharStyles[k].Id == id) f[cpCharStyle] = static_cast<int32_t>(k);
        break;
      }
      case wmlRFonts: {
        std::u16string name;
        // Several attributes may name the font, and the later tests win: first the "ascii" name,
        // or "hAnsi" without it, then the theme font, then the East Asian font if the hint asks
        // for it.
        if (c->GetWAttrW("ascii", name) || c->GetWAttrW("hAnsi", name)) {
          if (!name.empty() && name.size() < 64)
            if (TRegFont* font = FindFontByName(name, DEFAULT_CHARSET)) f[cpFont] = font->Handle;
        }
        std::u16string eastAsia;
        // The first East Asian name met is remembered for the rest of the reading, and a later run
        // with the hint uses it even when it names no such font itself.
        if (EastAsianFont.empty() && c->GetWAttrW("eastAsia", eastAsia) && eastAsia.size() < 64)
          EastAsianFont = eastAsia;
        std::string theme;
        if (c->GetWAttr("asciiTheme", theme) && (theme == "minorHAnsi" || theme == "majorHAnsi")) {
          const std::u16string& themeFont = theme == "minorHAnsi" ? ThemeMinorFont : ThemeMajorFont;
          if (!themeFont.empty() && themeFont.size() < 64)
            if (TRegFont* font = FindFontByName(themeFont, DEFAULT_CHARSET)) f[cpFont] = font->Handle;
        }
        std::string hint;
        if (c->GetWAttr("hint", hint) && hint == "eastAsia" && !EastAsianFont.empty())
          if (TRegFont* font = FindFontByName(EastAsianFont, DEFAULT_CHARSET)) f[cpFont] = font->Handle;
        break;
      }
      case wmlB: f[cpBold] = OnOff(c, true); break;
      case wmlI: f[cpItalic] = OnOff(c, true); break;
      case wmlStrike: f[cpStrike] = OnOff(c, true); break;
      case wmlDstrike: f[cpDoubleStrike] = OnOff(c, true); break;
      case wmlCaps: f[cpAllCaps] = OnOff(c, true); break;
      case wmlSmallCaps: f[cpSmallCaps] = OnOff(c, true); break;
      case wmlShadow: f[cpShadow] = OnOff(c, true); break;
      case wmlOutline: f[cpOutline] = OnOff(c, true); break;
      case wmlEmboss: f[cpEmboss] = OnOff(c, true); break;
      case wmlImprint: f[cpEngrave] = OnOff(c, true); break;
      case wmlSz: {
        const int32_t size = WInt(c, "val", 0);
        // The size is in half points, so the range is 1 to 1000 points. A value outside it is
        // ignored rather than clamped, and the inherited size remains.
        if (size >= 2 && size <= 2000) f[cpSize] = size;
        break;
      }
      case wmlColor: f[cpColor] = ReadDocxColor(WVal(c)); break;
      case wmlHighlight: f[cpHighlight] = HighlightColor(WVal8(c)); break;
      case wmlShd: {
        const int32_t color = ReadShading(c, INT32_MIN);
        // Shading and highlight share one property, so the one that comes later in the XML wins.
        if (color != INT32_MIN) f[cpHighlight] = color;
        break;
      }
      case wmlU: {
        f[cpUnderline] = UnderlineKind(WVal8(c), f[cpUnderline]);
        std::u16string color;
        if (c->GetWAttrW("color", color)) f[cpUnderlineColor] = ReadDocxColor(color);
        break;
      }
      case wmlVertAlign: {
        const std::string v = WVal8(c);
        f[cpScript] = v == "superscript" ? 1 : v == "subscript" ? 2 : 0;
        break;
      }
      case wmlPosition: {
        const int32_t halfPoints = WInt(c, "val", 0);
        // Half points become whole points, and an odd value loses its half: 5 gives 2 and -5 gives
        // -2.
        f[cpOffset] = std::clamp(halfPoints / 2, -1584, 1584);
        break;
      }
      case wmlSpacing: f[cpSpacing] = std::clamp(WInt(c, "val", 0), -31680, 31680); break;
      case wmlW: {
        const int32_t scale = WInt(c, "val", 100);
        if (scale >= 1 && scale <= 600) f[cpScale] = scale;
        break;
      }
      case wmlKern:
      case wmlKerning: {
        const int32_t from = WInt(c, "val", -1);
        if (from == 0 || (from >= 2 && from <= 2000)) f[cpKerning] = from;
        break;
      }
      case wmlLang: {
        const std::string tag = WVal8(c);
        if (!tag.empty() && tag.size() < 40) {
          const uint32_t id = LocaleNameToLcid(tag);
          // 1024 itself is excluded here because the reader uses it for "no proofing" below.
          // Language and w:noProof share the property, so the later element decides.
          if (id > 1024 && id <= 0xFFFF) f[cpLanguage] = static_cast<int32_t>(id);
        }
        break;
      }
      case wmlNoProof:
        if (OnOff(c, true)) f[cpLanguage] = 1024;
        break;
      default:
        if (c->Name == "kdr:hilite") f[cpHighlight] = c->TextAsInt(AutoColor);
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// Hyperlinks, fields, bookmarks

void TDocxReader::ReadHyperlink(TXML* node) {
  // The target comes from the relationship, the place inside it from the anchor; either may be
  // empty. The field is made in any case, so the link's text is read as a field result.
  std::u16string id, address, anchor, tooltip;
  node->GetAttrW("r:id", id);
  bool external = false;
  if (!id.empty()) FindRelationship(Current, id, address, external);
  node->GetWAttrW("anchor", anchor);
  node->GetWAttrW("tooltip", tooltip);
  TField* field = NewFieldOfType(ftHyperlink);
  field->Code = BuildHyperlinkField(address, anchor, tooltip);
  const TDocxOpenField open{StartField(field), C.CurrentPar, C.CurrentPar->CharCount, 0};
  ReadChildren(node);
  // A link without content gets one space as its result.
  EndField(open, true);
}

void TDocxReader::ReadSimpleField(TXML* node) {
  std::u16string code;
  node->GetWAttrW("instr", code);
  TField* field = CreateFieldFromCode(code);
  TDocxOpenField open;
  if (field) open = {StartField(field), C.CurrentPar, C.CurrentPar->CharCount, 0};
  // On the stack while its content is read, so that the tests for hidden results and for tables of
  // contents see it. A field of unknown type is not pushed, and its result becomes plain text.
  if (field) FieldStack.push_back(open);
  ReadChildren(node);
  if (field) {
    FieldStack.pop_back();
    EndField(open, field->TypeId != ftSet);
  }
}

void TDocxReader::ReadFieldChar(TXML* node) {
  const std::string type = [&] {
    std::string v;
    node->GetWAttr("fldCharType", v);
    return v;
  }();
  // An outer field still collecting its instruction: this field is never
  // made, its marks only keep the depth.
  auto outerCollecting = [&] {
    for (size_t k = 0; k + 1 < InInstr.size(); ++k)
      if (InInstr[k]) return true;
    return false;
  };
  if (type == "begin") {
    if (FieldStack.size() >= 1000) return;  // deeper nesting is not read as fields
    // The stack entry, the instruction text and the flag are pushed together and popped together
    // at the end mark, so that the three stacks stay in step. The entry has no field yet because
    // the instruction is still unknown.
    FieldStack.push_back(TDocxOpenField{});
    InstrTexts.emplace_back();
    InInstr.push_back(true);
    return;
  }
  if (FieldStack.empty()) return;
  if (type == "separate") {
    InInstr.back() = false;
    // The instruction is complete at the separator, so the field is made here and its start code
    // goes in front of the result. If the type is unknown the entry stays empty and the result is
    // read as plain text.
    if (!outerCollecting() && !FieldStack.back().Field) {
      if (TField* field = CreateFieldFromCode(InstrTexts.back()))
        FieldStack.back() = {StartField(field), C.CurrentPar, C.CurrentPar->CharCount, 0};
    }
    return;
  }
  if (type == "end") {
    InInstr.back() = false;
    if (!outerCollecting()) {
      TDocxOpenField& top = FieldStack.back();
      // A field without a separator is made at its end mark and has no result. It then gets a
      // space from EndField, except for index entries and SET, which show nothing.
      if (!top.Field) {
        if (TField* field = CreateFieldFromCode(InstrTexts.back()))
          top = {StartField(field), C.CurrentPar, C.CurrentPar->CharCount, 0};
      }
      if (top.Field) EndField(top, top.Field->TypeId != ftIndexEntry && top.Field->TypeId != ftSet);
    }
    FieldStack.pop_back();
    InstrTexts.pop_back();
    InInstr.pop_back();
  }
}

void TDocxReader::ReadBookmarkStart(TXML* node) {
  if (InHeader) return;
  std::u16string name;
  if (!node->GetWAttrW("name", name) || name.empty() || name.size() > 255) return;
  // Names are compared without regard to the case of A to Z, and the first bookmark of a name
  // wins: "Intro" after "intro" is dropped. Its end mark then finds no open entry under its id,
  // unless another bookmark uses that id.
  std::u16string key = name;
  for (char16_t& ch : key)
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch + 32);
  if (!BookmarkNames.insert(key).second) return;
  TField* field = NewBookmarkField(name);
  TDocxOpenField open{StartField(field), C.CurrentPar, C.CurrentPar->CharCount, WInt(node, "id", INT32_MIN)};
  OpenBookmarks.push_back(open);
}

void TDocxReader::ReadBookmarkEnd(TXML* node) {
  if (InHeader) return;
  const int32_t id = WInt(node, "id", INT32_MIN);
  for (size_t k = 0; k < OpenBookmarks.size(); ++k) {
    if (OpenBookmarks[k].Id != id) continue;
    // Copied before the erase, which would otherwise leave a reference to a removed element.
    // Matching by id lets bookmarks overlap in whatever order they close.
    const TDocxOpenField open = OpenBookmarks[k];
    OpenBookmarks.erase(OpenBookmarks.begin() + static_cast<std::ptrdiff_t>(k));
    EndField(open, false);
    return;
  }
}

// ---------------------------------------------------------------------------
// Pictures

bool TDocxReader::ReadPicture(TXML* blip, TDocxPicture& picture) {
  // False does not always mean failure: a linked picture has by then been written as a field and
  // leaves nothing more to insert. Callers stop in both cases.
  std::u16string id;
  if (blip->Name == "a:blip") {
    // An embedded picture is preferred to a link.
    if (!blip->GetAttrW("r:embed", id)) blip->GetAttrW("r:link", id);
    TXML* ext =
        blip->FindChild("a:extLst")->FindChildWithAttr("a:ext", "uri", "{96DAC541-7B7A-43D3-8B79-37D633B846F1}");
    std::u16string svg;
    // If the picture's extension carries an SVG version, its id replaces that of the ordinary
    // picture.
    if (ext->FindChild("asvg:svgBlip")->GetAttrW("r:embed", svg) && !svg.empty()) id = svg;
  } else if (blip->Name == "v:imagedata") {
    blip->GetAttrW("r:id", id);
  }
  if (id.empty()) return false;
  std::u16string target;
  bool external = false;
  if (!FindRelationship(Current, id, target, external)) return false;
  if (external) {
    // A linked picture: a field that names it.  Nothing is fetched or read.
    std::u16string path = target;
    // Spaces are the one escape undone in the path; the search goes on behind each replacement.
    for (size_t at = path.find(u"%20"); at != std::u16string::npos; at = path.find(u"%20", at + 1))
      path.replace(at, 3, u" ");
    TField* field = NewFieldOfType(ftIncludePicture);
    field->Code = u"INCLUDEPICTURE \"" + EscapeFieldArg(path) + u"\"";
    const TDocxOpenField open{StartField(field), C.CurrentPar, C.CurrentPar->CharCount, 0};
    AppendChar(u' ');
    EndField(open, false);
    return false;
  }
  const std::string member = ResolveTarget(Current, target);
  // A target that resolves to no member, and a member that cannot be extracted within the size
  // limit or is empty, end the picture without an entry in the text.
  if (member.empty()) return false;
  if (!ExtractMember(member, MaxDocxPictureSize, picture.Data) || picture.Data.empty()) return false;
  picture.Extension = SafeExtension(member);
  return true;
}

void TDocxReader::ReadDrawing(TXML* node) {
  TXML* frame = node->FindChild("wp:inline");
  bool floating = false;
  if (frame == EmptyXmlNode()) {
    frame = node->FindChild("wp:anchor");
    if (frame == EmptyXmlNode()) return;
    // Inside notes an anchored picture is treated as inline, so the position and wrapping below
    // are not read for it.
    floating = !(DocCore(D).Mode(mfPasteIntoNote) || InNote);
  }
  TDocxPicture picture;
  picture.Floating = floating;
  TXML* extent = frame->FindChild("wp:extent");
  // A missing or negative size becomes 0.
  picture.WidthEmu = std::max(0, AttrInt(extent, "cx", 0));
  picture.HeightEmu = std::max(0, AttrInt(extent, "cy", 0));
  TXML* blip = frame->FindChild("a:graphic")
                   ->FindChild("a:graphicData")
                   ->FindChild("pic:pic")
                   ->FindChild("pic:blipFill")
                   ->FindChild("a:blip");
  if (blip == EmptyXmlNode()) {
    // A text box shape: its text.
    if (TXML* content = DrawingTextBoxContent(frame); content != EmptyXmlNode()) ReadTextBox(content);
    return;
  }
  if (!ReadPicture(blip, picture)) return;
  TXML* locks = frame->FindChild("wp:cNvGraphicFramePr")->FindChild("a:graphicFrameLocks");
  picture.LockAspectRatio = AttrOn(locks, "noChangeAspect");
  if (floating) {
    picture.BehindText = AttrOn(frame, "behindDoc");
    picture.LayoutInCell = AttrOn(frame, "layoutInCell");
    picture.StackingOrder = AttrInt(frame, "relativeHeight", 0);
    // The first wrap element found in this order sets the kind, and the loop stops there.
    static const std::pair<const char*, uint8_t> kWraps[] = {{"wp:wrapThrough", 5},
                                                             {"wp:wrapTight", 4},
                                                             {"wp:wrapNone", 3},
                                                             {"wp:wrapSquare", 2},
                                                             {"wp:wrapTopAndBottom", 1}};
    for (const auto& [name, kind] : kWraps) {
      TXML* wrap = frame->FindChild(name);
      if (wrap == EmptyXmlNode()) continue;
      picture.WrapKind = kind;
      std::string side;
      wrap->GetAttr("wrapText", side);
      if (side == "bothSides") picture.WrapSide = 1;
      if (side == "left") picture.WrapSide = 2;
      if (side == "right") picture.WrapSide = 3;
      if (side == "largest") picture.WrapSide = 4;
      TXML* polygon = wrap->FindChild("wp:wrapPolygon");
      // The polygon takes the wp:lineTo points alone, at most MaxDocxWrapPoints of them, so a long
      // list in the file cannot grow the picture's data without limit.
      for (int k = 0; k < polygon->Count() && picture.WrapPolygon.size() < MaxDocxWrapPoints; ++k) {
        TXML* point = polygon->Child(k);
        if (point->Name == "wp:lineTo")
          picture.WrapPolygon.emplace_back(AttrInt(point, "x", 0), AttrInt(point, "y", 0));
      }
      break;
    }
    auto position = [&](const char* element, bool horizontal) {
      TXML* pos = frame->FindChild(element);
      if (pos == EmptyXmlNode()) return;
      static const char* const kAlignH[] = {"left", "center", "right", "inside", "outside"};
      static const char* const kAlignV[] = {"top", "center", "bottom", "inside", "outside"};
      static const char* const kRelH[] = {"margin",     "page",        "column",       "character",
                                          "leftMargin", "rightMargin", "insideMargin", "outsideMargin"};
      static const char* const kRelV[] = {"margin",    "page",         "paragraph",    "line",
                                          "topMargin", "bottomMargin", "insideMargin", "outsideMargin"};
      const std::string align = Utf16ToUtf8(pos->FindChild("wp:align")->Text);
      // The stored value is the table index plus 1, with 0 for no alignment: "right" is 3
      // horizontally, as is "bottom" vertically. An alignment sets the offset to 0, and the offset
      // element is not looked at.
      uint8_t a = 0;
      for (uint8_t k = 0; k < 5; ++k)
        if (align == (horizontal ? kAlignH : kAlignV)[k]) a = static_cast<uint8_t>(k + 1);
      int32_t& offset = horizontal ? picture.Left : picture.Top;
      if (a) {
        (horizontal ? picture.AlignH : picture.AlignV) = a;
        offset = 0;
      } else if (TXML* o = pos->FindChild("wp:posOffset"); o != EmptyXmlNode()) {
        offset = o->TextAsInt(0) / EmuPerTwip;
      }
      std::string rel;
      pos->GetAttr("relativeFrom", rel);
      // This one is the bare table index: "paragraph" is 2 vertically, where "column" is 2
      // horizontally. An unknown name leaves the picture's initial value.
      for (uint8_t k = 0; k < 8; ++k)
        if (rel == (horizontal ? kRelH : kRelV)[k]) (horizontal ? picture.RelativeH : picture.RelativeV) = k;
    };
    position("wp:positionH", true);
    position("wp:positionV", false);
    picture.DistLeft = AttrInt(frame, "distL", 0);
    picture.DistTop = AttrInt(frame, "distT", 0);
    picture.DistRight = AttrInt(frame, "distR", 0);
    picture.DistBottom = AttrInt(frame, "distB", 0);
  }
  TDocxPictureInserter* inserter = GetDocxPictureInserter();
  // A missing inserter leads to handle 0. Whatever the cause, a null shape adds nothing to the
  // paragraph.
  const uint32_t handle = inserter ? inserter->InsertPicture(C, picture) : 0;
  TShape* shape = TShape::FromHandle(handle);
  if (!shape) return;
  // Header and footer shapes stay below those of the main text.
  if (InHeader) shape->Story = stHeadersFooters;
  if (floating)
    AnchorShapeInParagraph(C, *shape);
  else
    AppendShapeToParagraph(C, *shape);
}

void TDocxReader::ReadVml(TXML* node) {
  // A text box comes first: if one is found, a picture in the same element is not read.
  if (TXML* content = VmlTextBoxContent(node); content != EmptyXmlNode()) {
    ReadTextBox(content);
    return;
  }
  TXML* shape = node->FindChild("v:shape");
  if (shape == EmptyXmlNode()) shape = node->FindChild("v:rect");
  if (shape == EmptyXmlNode()) return;
  TDocxPicture picture;
  VmlStyleSize(shape, picture.WidthEmu, picture.HeightEmu);
  TXML* data = shape->FindChild("v:imagedata");
  if (data == EmptyXmlNode()) {
    // A shape without image data can still be a horizontal rule; other shapes without one are
    // passed over.
    if (shape->AttrEquals("o:hr", "t")) ReadHorizontalRule(shape, picture.WidthEmu, picture.HeightEmu);
    return;
  }
  if (!ReadPicture(data, picture)) return;
  picture.LockAspectRatio = shape->FindChild("o:lock")->AttrEquals("aspectratio", "t");
  TDocxPictureInserter* inserter = GetDocxPictureInserter();
  // A VML picture goes into the text as an inline one; no anchor is made for it.
  if (TShape* made = TShape::FromHandle(inserter ? inserter->InsertPicture(C, picture) : 0))
    AppendShapeToParagraph(C, *made);
}

// The picture of a picture bullet: the VML picture of the numbering part's
// w:numPicBullet with the id, at the size its style gives.  Linked
// pictures are not fetched; nil when there is no picture.
std::shared_ptr<TPictureBullet> TDocxReader::ReadPictureBullet(int32_t id) {
  // The index is built at the first request, so later bullets do not search the numbering part
  // again. emplace keeps an entry that exists, which makes the first of two equal ids win.
  if (!PictureBulletsIndexed) {
    // The entries by id, the first of each id.
    PictureBulletsIndexed = true;
    for (int i = 0; i < NumberingPart->Count(); ++i) {
      TXML* entry = NumberingPart->Child(i);
      if (entry->Name == "w:numPicBullet")
        PictureBullets.emplace(WInt(entry, "numPicBulletId", INT32_MIN), TDocxPictureBullet{entry, nullptr});
    }
  }
  const auto found = PictureBullets.find(id);
  if (found == PictureBullets.end()) return nullptr;
  TDocxPictureBullet& entry = found->second;
  // A cleared node means that the entry was tried before. The stored bullet is returned, and it is
  // null if that attempt failed, so a broken picture is extracted no more than once.
  if (!entry.Node) return entry.Bullet;
  TXML* pict = entry.Node->FindChild("w:pict");
  entry.Node = nullptr;  // read once
  TXML* shape = pict->FindChild("v:shape");
  if (shape == EmptyXmlNode()) shape = pict->FindChild("v:rect");
  std::u16string relId, target;
  bool external = false;
  if (!shape->FindChild("v:imagedata")->GetAttrW("r:id", relId) ||
      !FindRelationship(NumberingPart, relId, target, external) || external)
    return nullptr;
  std::string data;
  const std::string member = ResolveTarget(NumberingPart, target);
  if (member.empty() || !ExtractMember(member, MaxDocxPictureSize, data)) return nullptr;
  int32_t widthEmu = 0, heightEmu = 0;
  VmlStyleSize(shape, widthEmu, heightEmu);
  entry.Bullet = NewPictureBullet(D, data, widthEmu / EmuPerTwip, heightEmu / EmuPerTwip);
  return entry.Bullet;
}

// A VML horizontal rule: its width and height (EMU from the style), its
// share of the text width, alignment and fill colour.
void TDocxReader::ReadHorizontalRule(TXML* shape, int32_t widthEmu, int32_t heightEmu) {
  THorizontalRule rule;
  // From EMU to twips by way of points: 457200 * 20 / 12700 = 720, half an inch. The product is
  // made in 64 bits because it can exceed 32.
  if (widthEmu > 0) rule.Width = static_cast<int32_t>(int64_t(widthEmu) * 20 / 12700);
  if (heightEmu > 0) rule.Height = static_cast<int32_t>(int64_t(heightEmu) * 20 / 12700);
  rule.Percent = AttrInt(shape, "o:hrpct", 1000);
  std::string align;
  shape->GetAttr("o:hralign", align);
  rule.Align = align == "center" ? 1 : align == "right" ? 2 : 0;
  std::string fill;
  if (shape->GetAttr("fillcolor", fill)) {
    const int32_t colour = VmlColor(fill);
    // A colour that is not recognised comes back as -1 and leaves the rule's initial colour.
    if (colour >= 0) rule.FillColor = colour;
  }
  AppendHorizontalRuleToParagraph(C, rule);
}

// Reads the box into a list of paragraphs of its own, puts the reader's state back, and then
// splices the list into the text at the holding paragraph. Tables are flattened for the whole
// call, as the mode lasts as long as the local object.
void TDocxReader::ReadTextBox(TXML* content) {
  TPushedMode flat(DocCore(D), mfFlattenTables);
  TPar* const holder = C.CurrentPar;
  TPar* const savedPrevious = PreviousPar;
  std::vector<TPar*>* const savedTarget = Target;
  const TCharFormat savedRunDefaults = RunDefaults, savedRun = RunFormat, savedApplied = Applied;
  const bool savedInParagraph = InParagraph;
  std::vector<TPar*> pars;
  Target = &pars;
  TPar* first = DocCore(D).NewPar();
  first->Format = holder->Format;
  pars.push_back(first);
  C.CurrentPar = first;
  // With no previous paragraph, a field that ends in the box cannot have its end code placed in a
  // paragraph outside it.
  PreviousPar = nullptr;
  InParagraph = false;
  ReadChildren(content);
  // Finishing a paragraph opens another, so the list normally ends with an empty one. The first
  // paragraph stays, because the code below relies on pars[0].
  if (pars.size() > 1 && pars.back()->CharCount == 0) {
    delete pars.back();
    pars.pop_back();
  }
  Target = savedTarget;
  C.CurrentPar = holder;
  PreviousPar = savedPrevious;
  InParagraph = savedInParagraph;
  RunDefaults = savedRunDefaults;
  RunFormat = savedRun;
  Applied = savedApplied;
  // An empty box leaves the holder as it was; its paragraph is deleted, since nothing has taken it
  // over.
  if (pars.size() == 1 && pars[0]->CharCount == 0) {
    delete pars[0];
    return;
  }
  // The first paragraph's text continues the holding paragraph, the others
  // follow as paragraphs of their own.
  const TParFormat holderFormat = holder->Format;
  const int32_t tableLevel = ParFormatGetProp(holderFormat, ppTableLevel);
  // The box's codes were written as differences from the default format, so the holder must be
  // back at that format before they follow. Without this the box would inherit the formatting of
  // the text before it.
  AppendCharFormatCodes(*holder->Text, GetDefaultCharFormat());
  holder->Text->AppendMemory(*pars[0]->Text);
  holder->CharCount += pars[0]->CharCount;
  // The joined paragraph now ends with the box paragraph's mark and takes its format. The holder's
  // table level is put back, so that a box in a cell does not take the paragraph out of the table.
  holder->Format = pars[0]->Format;
  ParFormatSetProp(holder->Format, ppTableLevel, tableLevel);
  holder->TextChanged();
  delete pars[0];
  for (size_t k = 1; k < pars.size(); ++k) {
    TPar* par = pars[k];
    // From here the paragraph belongs to the list it is added to. In a box inside another box that
    // is the outer Target; otherwise it is the document, whose main story count must grow with it.
    pars[k] = nullptr;
    ParFormatSetProp(par->Format, ppTableLevel, tableLevel);
    PreviousPar = C.CurrentPar;
    if (Target) {
      Target->push_back(par);
    } else {
      DocCore(D).Pars->Add(par);
      ++DocCore(D).StoryCounts[stMain];
    }
    C.CurrentPar = par;
    ++ParsMade;
  }
  // What follows the box in the holding paragraph continues in a new one with the holder's old
  // format. That paragraph has no codes yet, so Applied goes back to the default and the run's
  // format is written again.
  NewParagraph();
  C.CurrentPar->Format = holderFormat;
  Applied = GetDefaultCharFormat();
  ApplyRunFormat();
}

// ---------------------------------------------------------------------------
// Tables

std::vector<TXML*> TDocxReader::ConditionalEntries(std::string_view child) {
  // The position of a name is the position of its flag in Cnf: "100000000000" selects "firstRow".
  // A Cnf shorter than 12 leaves the missing conditions off.
  static const char* const kConditions[] = {"firstRow",  "lastRow",   "firstCol", "lastCol", "band1Vert", "band2Vert",
                                            "band1Horz", "band2Horz", "neCell",   "nwCell",  "seCell",    "swCell"};
  std::vector<TXML*> entries;
  for (TXML* style : TableStyleNodes)
    for (int i = 0; i < style->Count(); ++i) {
      TXML* e = style->Child(i);
      if (e->Name != "w:tblStylePr") continue;
      std::string type;
      e->GetWAttr("type", type);
      for (size_t k = 0; k < 12 && k < Cnf.size(); ++k)
        if (Cnf[k] == '1' && type == kConditions[k]) {
          TXML* c = e->FindChild(child);
          if (c != EmptyXmlNode()) entries.push_back(c);
        }
    }
  // The properties that hold for the whole table come after the conditional ones, starting with
  // the style that was added last.
  for (auto s = TableStyleNodes.rbegin(); s != TableStyleNodes.rend(); ++s) {
    TXML* c = (*s)->FindChild(child);
    if (c != EmptyXmlNode()) entries.push_back(c);
  }
  return entries;
}

void TDocxReader::ReadTable(TXML* tbl) {
  // The depth is raised for these tables too. With it, or with the flatten mode, ReadRow and
  // ReadCell see that they must not build rows and cells.
  if (DocCore(D).Mode(mfFlattenTables) || TableDepth >= 1) {
    // Nested tables (and tables in text boxes) are read as plain content.
    ++TableDepth;
    ReadChildren(tbl);
    --TableDepth;
    return;
  }
  ++TableDepth;
  // The state of an outer table is kept in members, so it is saved here and put back at the end. A
  // member added for tables must join both lists, or a table in a note would damage the row around
  // it.
  auto savedDefaults = std::move(TableDefaults);
  TTableRow* const savedRow = Row;
  const std::vector<int32_t> savedGrid = Grid;
  const std::vector<TXML*> savedStyles = TableStyleNodes;
  const int32_t savedIndent = TableIndent;
  // A table in a note read from inside a cell must leave the cell's row
  // as it found it.
  const std::vector<TTableRow*> savedRows = TableRows;
  const size_t savedGridIndex = GridIndex;
  const int32_t savedCellRight = CellRight, savedGridBefore = GridBefore, savedSpan = CellSpan;
  TPar* const savedLastCellEnd = LastCellEndPar;
  const std::string savedCnf = Cnf;
  TBorderSide savedBorders[6];
  std::copy(std::begin(TableBorders), std::end(TableBorders), savedBorders);
  TableDefaults = std::make_unique<TTableRow>();
  Row = nullptr;
  Grid.clear();
  TableStyleNodes.clear();
  TableIndent = 0;
  // Style 0 is the start value; the borders of the styles and of the table overwrite it in the
  // calls below.
  for (TBorderSide& side : TableBorders) {
    side = TBorderSide{};
    side.Width = 10;
    side.Style = 0;
    side.Color = AutoColor;
  }
  TRowDefinition& def = TableDefaults->Def;
  def.BgColor = AutoColor;
  def.PatternColor = UndefinedProp;
  def.Shading = UndefinedProp;
  for (int32_t& p : def.Padding) p = 0;

  TXML* grid = tbl->FindChild("w:tblGrid");
  for (int i = 0; i < grid->Count() && Grid.size() < 1000; ++i) {
    TXML* col = grid->Child(i);
    if (col->Name != "w:gridCol") continue;
    // A column without a width counts as 180 and later keeps its place when cells add up the grid.
    Grid.push_back(std::clamp(WInt(col, "w", GridFallbackWidth), 0, 31680));
  }
  // The flag is separate from the pointer so that a document without a default table style is
  // searched just once.
  if (!DefaultTableStyleLooked) {
    DefaultTableStyleLooked = true;
    for (int i = 0; i < StylesPart->Count(); ++i) {
      TXML* s = StylesPart->Child(i);
      if (s->Name == "w:style" && s->WAttrEquals("type", "table") && s->WAttrEquals("default", "1")) {
        DefaultTableStyle = s;
        break;
      }
    }
  }
  if (DefaultTableStyle) {
    TableStyleNodes.push_back(DefaultTableStyle);
    // Read before the table's own properties, which overwrite it. The style named by the table
    // comes in between, as ReadTableProps applies it first.
    ReadTableProps(DefaultTableStyle->FindChild("w:tblPr"), 0);
  }
  ReadTableProps(tbl->FindChild("w:tblPr"), 0);
  // ReadRow takes an empty list as the sign of the first row, so it must be empty before the rows
  // are read.
  TableRows.clear();
  ReadChildren(tbl);
  // The table's last row takes the table's bottom border.
  if (!TableRows.empty()) {
    TTableRow* last = TableRows.back();
    for (int c = 0; c < last->Def.CellCount(); ++c)
      if (!(last->Def.Cells[c].Reserved & 8)) last->Def.Cells[c].Borders[3] = TableBorders[3];
  }
  // Reserved held the marks of the sides the cells named themselves. They have served their
  // purpose and must not remain in the document's rows.
  for (TTableRow* row : TableRows)
    for (int c = 0; c < row->Def.CellCount(); ++c) row->Def.Cells[c].Reserved = 0;
  TableRows.clear();
  C.Settings.HasTables = true;
  DocFiles(D).HasTables = true;

  TableDefaults = std::move(savedDefaults);
  Row = savedRow;
  Grid = savedGrid;
  TableStyleNodes = savedStyles;
  TableIndent = savedIndent;
  TableRows = savedRows;
  GridIndex = savedGridIndex;
  CellRight = savedCellRight;
  GridBefore = savedGridBefore;
  CellSpan = savedSpan;
  LastCellEndPar = savedLastCellEnd;
  Cnf = savedCnf;
  std::copy(std::begin(savedBorders), std::end(savedBorders), TableBorders);
  --TableDepth;
}

void TDocxReader::ApplyTableStyle(std::u16string_view id, int depth) {
  // Stops a chain of base styles that refers back to itself.
  if (depth > 20) return;
  TXML* style = StylesPart->FindChildWithAttrW("w:style", "w:styleId", id);
  if (style == EmptyXmlNode()) return;
  for (TXML* applied : TableStyleNodes)
    if (applied == style) return;
  const std::u16string base = WVal(style->FindChild("w:basedOn"));
  // The base goes first, so the style's own values overwrite it and its node comes later in the
  // list.
  if (!base.empty()) ApplyTableStyle(base, depth + 1);
  // Checked again because the recursion may have applied this very style: if A is based on B and B
  // on A, the innermost call adds A, and the outer ones must not add it twice.
  for (TXML* applied : TableStyleNodes)
    if (applied == style) return;
  ReadTableProps(style->FindChild("w:tblPr"), depth + 1);
  TableStyleNodes.push_back(style);
}

void TDocxReader::ReadTableProps(TXML* tblPr, int depth) {
  // The exceptions of a row go into that row's definition. Everything else, table styles included,
  // changes the defaults that later rows are copied from.
  TRowDefinition& def = Row && depth == 0 && tblPr->Name == "w:tblPrEx" ? Row->Def : TableDefaults->Def;
  TXML* style = tblPr->FindChild("w:tblStyle");
  if (style != EmptyXmlNode()) ApplyTableStyle(WVal(style), depth);
  TXML* borders = tblPr->FindChild("w:tblBorders");
  for (int i = 0; i < borders->Count(); ++i) {
    TXML* side = borders->Child(i);
    const std::string& n = side->Name;
    int index = -1;
    if (n == "w:left" || n == "w:start") index = 0;
    if (n == "w:top") index = 1;
    if (n == "w:right" || n == "w:end") index = 2;
    if (n == "w:bottom") index = 3;
    if (n == "w:insideH") index = 4;
    if (n == "w:insideV") index = 5;
    if (index >= 0) ReadBorder(side, TableBorders[index]);
  }
  TXML* margins = tblPr->FindChild("w:tblCellMar");
  for (int i = 0; i < margins->Count(); ++i) {
    TXML* side = margins->Child(i);
    const std::string& n = side->Name;
    // Mind the order: a row's padding is left, top, right, bottom, while a cell's, in
    // ReadCellProps, is top, left, right, bottom.
    int index = -1;  // left, top, right, bottom
    if (n == "w:left" || n == "w:start") index = 0;
    if (n == "w:top") index = 1;
    if (n == "w:right" || n == "w:end") index = 2;
    if (n == "w:bottom") index = 3;
    if (index < 0) continue;
    std::string type;
    side->GetWAttr("type", type);
    const int32_t w = WInt(side, "w", INT32_MIN);
    // The width counts if it is in twips ("dxa") or has no type; other units leave the padding as
    // it was.
    if ((type.empty() || type == "dxa") && w != INT32_MIN) def.Padding[index] = std::clamp(w, 0, 31680);
  }
  std::string align;
  if (TXML* jc = tblPr->FindChild("w:jc"); jc != EmptyXmlNode()) align = WVal8(jc);
  if (TXML* pos = tblPr->FindChild("w:tblpPr"); pos != EmptyXmlNode()) pos->GetWAttr("tblpXSpec", align);
  if (align == "center") def.Alignment = 1;
  if (align == "right" || align == "end") def.Alignment = 2;
  if (align == "left" || align == "start") def.Alignment = 0;
  // An indent is read for left-aligned tables; centred and right-aligned ones keep the TableIndent
  // they had.
  if (def.Alignment == 0) {
    TXML* ind = tblPr->FindChild("w:tblInd");
    std::string type;
    ind->GetWAttr("type", type);
    const int32_t w = WInt(ind, "w", INT32_MIN);
    if (w != INT32_MIN && (type.empty() || type == "dxa")) TableIndent = std::clamp(w, -31680, 31680);
  }
  TXML* width = tblPr->FindChild("w:tblW");
  if (width != EmptyXmlNode()) {
    std::string type;
    width->GetWAttr("type", type);
    if (type == "pct") {
      def.PreferredWidthType = 2;
      // Fiftieths of a percent; a table may be wider than its column
      // (another word processor goes up to 600 percent).
      def.PreferredWidth = std::clamp(WInt(width, "w", 0), 0, 30000);
    } else {
      // A width of another type resets a percentage that a style may have set.
      def.PreferredWidthType = 0;
      def.PreferredWidth = 0;
    }
  }
  TXML* shd = tblPr->FindChild("w:shd");
  if (shd != EmptyXmlNode()) def.BgColor = ReadShading(shd, def.BgColor);
}

void TDocxReader::ReadRowProps(TXML* trPr) {
  TRowDefinition& def = Row->Def;
  for (int i = 0; i < trPr->Count(); ++i) {
    TXML* c = trPr->Child(i);
    const std::string& n = c->Name;
    if (n == "w:trHeight") {
      std::string rule;
      c->GetWAttr("hRule", rule);
      const int32_t h = std::clamp(WInt(c, "val", 0), 0, 31680);
      // The sign tells the rule: an exact height is negative, a minimum positive. An exact 400 is
      // stored as -400.
      def.Height = rule == "exact" ? -h : h;
    } else if (n == "w:cantSplit") {
      def.Keep = OnOff(c, false) ? 1 : 0;
    } else if (n == "w:tblHeader") {
      def.Header = OnOff(c, false) ? 1 : 0;
    } else if (n == "w:gridBefore") {
      // Kept in the reader, not in the row: ReadRow uses it to find the row's left edge and the
      // grid column of its first cell.
      GridBefore = std::clamp(WInt(c, "val", 0), 0, 1000);
    } else if (n == "w:jc") {
      const std::string v = WVal8(c);
      if (v == "center") def.Alignment = 1;
      if (v == "right" || v == "end") def.Alignment = 2;
      if (v == "left" || v == "start") def.Alignment = 0;
    }
  }
}

void TDocxReader::ReadCellProps(TTableCell& cell, TXML* tcPr) {
  for (int i = 0; i < tcPr->Count(); ++i) {
    TXML* c = tcPr->Child(i);
    const std::string& n = c->Name;
    if (n == "w:tcMar") {
      for (int k = 0; k < c->Count(); ++k) {
        TXML* side = c->Child(k);
        int index = -1;  // top, left, right, bottom
        if (side->Name == "w:top") index = 0;
        if (side->Name == "w:left" || side->Name == "w:start") index = 1;
        if (side->Name == "w:right" || side->Name == "w:end") index = 2;
        if (side->Name == "w:bottom") index = 3;
        // Read without a look at the unit; a side without a number keeps its padding.
        const int32_t w = WInt(side, "w", INT32_MIN);
        if (index >= 0 && w != INT32_MIN) cell.Padding[index] = std::clamp(w, 0, 31680);
      }
    } else if (n == "kdr:tcRelativeWidth") {
      cell.RelativeWidth = 1;
    } else if (n == "w:vMerge") {
      cell.Merged = 1;
      // Without "restart" the cell continues the one above, which includes a w:vMerge that has no
      // value.
      cell.MergeFirst = WVal8(c) == "restart" ? 1 : 0;
    } else if (n == "w:vAlign") {
      const std::string v = WVal8(c);
      cell.VertAlign = v == "center" ? 1 : v == "bottom" ? 2 : 0;
    } else if (n == "w:tcBorders") {
      for (int k = 0; k < c->Count(); ++k) {
        TXML* side = c->Child(k);
        int index = -1;  // left, top, right, bottom
        if (side->Name == "w:left" || side->Name == "w:start") index = 0;
        if (side->Name == "w:top") index = 1;
        if (side->Name == "w:right" || side->Name == "w:end") index = 2;
        if (side->Name == "w:bottom") index = 3;
        if (index < 0) continue;
        ReadBorder(side, cell.Borders[index]);
        // Marks the side as named by the cell or its style: 1 left, 2 top, 4 right, 8 bottom.
        // ReadRow gives the table's borders just to sides without a mark.
        cell.Reserved = static_cast<int16_t>(cell.Reserved | (1 << index));
      }
    } else if (n == "w:shd") {
      cell.BgColor = ReadShading(c, cell.BgColor);
    } else if (n == "w:gridSpan") {
      // Passed on through the member: ReadCell resets it to 1 beforehand and afterwards adds up
      // that many grid columns.
      CellSpan = std::clamp(WInt(c, "val", 1), 1, 1000);
    }
  }
}

void TDocxReader::ReadRow(TXML* tr) {
  // Rows are built at the outermost level, one at a time. In other cases the row's content is read
  // as ordinary paragraphs.
  if (TableDepth != 1 || Row || DocCore(D).Mode(mfFlattenTables)) {
    ReadChildren(tr);
    return;
  }
  auto row = std::make_unique<TTableRow>();
  // Row is a plain pointer for the time of the reading, and the local unique_ptr owns the object.
  // An exception or an empty row thus frees it.
  Row = row.get();
  row->Def = TableDefaults->Def;
  (void)row->Def.SetCellCount(0);
  const std::string savedCnf = Cnf;
  GridBefore = 0;
  LastCellEndPar = nullptr;
  ReadTableProps(tr->FindChild("w:tblPrEx"), 0);
  TXML* trPr = tr->FindChild("w:trPr");
  if (TXML* cnf = trPr->FindChild("w:cnfStyle"); cnf != EmptyXmlNode()) {
    const std::string v = WVal8(cnf);
    // The row's flags replace the earlier ones, whereas a cell or paragraph adds its flags to
    // them.
    Cnf = v;
  }
  for (TXML* e : ConditionalEntries("w:trPr")) ReadRowProps(e);
  // The row's own properties are read after those of the table style, so they overwrite them.
  ReadRowProps(trPr);
  int32_t left = TableIndent;
  // Columns skipped before the first cell move the row to the right: an indent of -100 and one
  // skipped column of 1000 give a left edge of 900.
  for (int32_t k = 0; k < GridBefore && static_cast<size_t>(k) < Grid.size(); ++k) left += Grid[static_cast<size_t>(k)];
  row->Def.Left = std::clamp(left, -31680, 31680);
  GridIndex = static_cast<size_t>(GridBefore);
  CellRight = row->Def.Left;
  const size_t stylesBefore = TableStyleNodes.size();
  for (int i = 0; i < tr->Count(); ++i) {
    TXML* c = tr->Child(i);
    if (LookupWmlElement(c) == wmlTc) {
      ReadCell(c);
    } else if (c->Name == "w:sdt" || c->Name == "w:customXml" || c->Name == "w:ins") {
      // Cells wrapped in content controls.
      TXML* content = c->Name == "w:sdt" ? c->FindChild("w:sdtContent") : c;
      for (int k = 0; k < content->Count(); ++k)
        if (LookupWmlElement(content->Child(k)) == wmlTc) ReadCell(content->Child(k));
    }
  }
  TableStyleNodes.resize(std::min(TableStyleNodes.size(), stylesBefore));
  Cnf = savedCnf;
  // Cleared before the early return, so a row without cells leaves no dangling pointer when its
  // object is destroyed.
  Row = nullptr;
  if (row->Def.CellCount() == 0) return;
  // Table borders where the cells name none: outer edges from the table's
  // sides, inner ones from its inside lines.
  TRowDefinition& def = row->Def;
  for (int k = 0; k < def.CellCount(); ++k) {
    TTableCell& cell = def.Cells[k];
    if (!(cell.Reserved & 1)) cell.Borders[0] = TableBorders[k == 0 ? 0 : 5];
    if (!(cell.Reserved & 2)) cell.Borders[1] = TableBorders[TableRows.empty() ? 1 : 4];
    if (!(cell.Reserved & 4)) cell.Borders[2] = TableBorders[k == def.CellCount() - 1 ? 2 : 5];
    if (!(cell.Reserved & 8)) cell.Borders[3] = TableBorders[4];
  }
  TPar& par = *C.CurrentPar;
  // The paragraph left open behind the last cell is emptied and turned into the row's end
  // paragraph, which refers to the row by its handle.
  par.Text->SetLength(0);
  par.CharCount = 0;
  par.TextChanged();
  par.Format = RowEndParFormat();
  par.AppendCode(icRowEnd, static_cast<int32_t>(row->Handle()));
  TableRows.push_back(row.get());
  // The document takes over the row. This comes last because the lines above still use the local
  // pointer; the object itself does not move, so the pointer in TableRows stays good.
  DocFiles(D).ReaderOwnedObjects.push_back(std::move(row));
  NewParagraph();
  // Without this the paragraph behind the row could keep table formatting. It also holds no codes
  // yet, hence the reset of Applied.
  C.CurrentPar->Format = DefaultPar;
  ParFormatFillUndefined(C.CurrentPar->Format, GetDefaultParFormat());
  Applied = GetDefaultCharFormat();
}

void TDocxReader::ReadCell(TXML* tc) {
  // A cell needs an open row at the outermost level; otherwise its content joins the surrounding
  // text.
  if (TableDepth != 1 || !Row || DocCore(D).Mode(mfFlattenTables)) {
    ReadChildren(tc);
    return;
  }
  TRowDefinition& def = Row->Def;
  const bool overflow = def.CellCount() >= MaxRowCells;
  TTableCell cell;
  ResetCellDefinition(cell);
  // Undefined marks a side on which the cell sets no padding of its own.
  for (int k = 0; k < 4; ++k) cell.Padding[k] = UndefinedProp;
  const std::string savedCnf = Cnf;
  TXML* tcPr = tc->FindChild("w:tcPr");
  if (TXML* cnf = tcPr->FindChild("w:cnfStyle"); cnf != EmptyXmlNode()) {
    const std::string v = WVal8(cnf);
    if (Cnf.size() < v.size()) Cnf.resize(v.size(), '0');
    for (size_t k = 0; k < v.size(); ++k)
      if (v[k] == '1') Cnf[k] = '1';
  }
  // Must be set before the properties are read, or the span of the previous cell would carry over.
  CellSpan = 1;
  for (TXML* e : ConditionalEntries("w:tcPr")) ReadCellProps(cell, e);
  ReadCellProps(cell, tcPr);
  // The right edge: the grid columns the cell spans.
  int64_t right = CellRight;
  // The cell ends where its last grid column does: from an edge at 0, a span of 2 over columns of
  // 1440 and 2880 gives 4320. GridIndex moves along, so the next cell starts with the column after
  // that.
  for (int32_t k = 0; k < CellSpan; ++k) {
    if (GridIndex < Grid.size()) {
      right += Grid[GridIndex++];
    } else {
      right += GridFallbackWidth;
      // Without a grid the widths are mere guesses, so the table is given 100 percent (5000) as
      // its preferred width. The defaults pass this to later rows, and "def" covers the row
      // already copied from them.
      if (Grid.empty()) {
        TableDefaults->Def.PreferredWidthType = 2;
        TableDefaults->Def.PreferredWidth = 5000;
        def.PreferredWidthType = 2;
        def.PreferredWidth = 5000;
      }
    }
  }
  CellRight = static_cast<int32_t>(std::clamp<int64_t>(right, -31680, 31680 * 4));
  cell.RightEdge = CellRight;

  const int32_t parsBefore = ParsMade;
  ReadChildren(tc);
  // Neither the cell's content nor anything nested in it finished a paragraph. An empty one is
  // ended here, because the next step needs a closing mark to replace.
  if (ParsMade == parsBefore) {
    // A cell without paragraphs still holds its place.
    ParFormatSetProp(C.CurrentPar->Format, ppTableLevel, 1);
    EndParagraphWith(icSpecialChar, chParMark);
  }
  if (!overflow) {
    // The last paragraph of the cell is PreviousPar, as CurrentPar is already the one after it.
    // Its paragraph mark becomes the cell end, and then the definition is added, so marks in the
    // text and cells in the row stay equal in number.
    if (ReplaceEndMark(*PreviousPar, icCellEnd, 0) && def.AddCell(cell)) LastCellEndPar = PreviousPar;
  } else if (LastCellEndPar && EndsWithMark(*LastCellEndPar, icCellEnd, 0)) {
    // A row holds 63 cells: the content of further cells joins the last
    // cell, which now ends after it and reaches its right edge.
    if (ReplaceEndMark(*LastCellEndPar, icSpecialChar, chParMark) && ReplaceEndMark(*PreviousPar, icCellEnd, 0)) {
      // The old cell end was turned back into a paragraph mark and the new one placed after the
      // added content, so later cells must join here.
      LastCellEndPar = PreviousPar;
      def.Cells[MaxRowCells - 1].RightEdge = CellRight;
    }
  }
  Cnf = savedCnf;
}
