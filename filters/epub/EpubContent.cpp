// The EPUB export's content files: XHTML 1.1 pages of paragraphs, tables,
// rules, pictures, links, bookmarks and notes.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/epub/internal/EpubWriteState.h"
#include "filters/html/HtmlColors.h"
#include "foundation/core/Memory.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/TextIds.h"
#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"

namespace {

const char* const Nbsp = "\xC2\xA0";

// Takes a whole code point, since EpubEscape has already joined or replaced surrogates. U+20AC,
// for example, takes the third branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsBreakKind(char16_t c) { return c == chLineBreak || c == chPageBreak || c == chColumnBreak; }

// The characters of a paragraph in plain-text terms, objects as their
// kinds, for looking ahead.
std::u16string PlainChars(const TPar& par) {
  // Gives one entry per character or object and none for format codes and field marks.
  // WriteInlineText advances its index by the same rule, so chars[index + 1] there is the next
  // visible item. Whatever is skipped here must stay uncounted there, or the look-ahead for spaces
  // and breaks reads the wrong place.
  std::u16string chars;
  const uint8_t* p = par.Text->Data();
  const uint8_t* e = p + par.Text->Length();
  for (; p < e; p += ItemSizeAt(p)) {
    if (!IsCodeAt(p)) {
      chars.push_back(CharAt(p));
      continue;
    }
    const uint8_t code = CodeAt(p);
    if (IsFormatCode(code) || IsFieldMark(code)) continue;
    // A tab is written as a space.
    const char16_t kind = static_cast<char16_t>(CodeValueAt(p) & 0xFF);
    chars.push_back(code == icSpecialChar ? (kind == chTab ? u' ' : kind) : code == icShape ? chShape : chParMark);
  }
  return chars;
}

const char* BorderStyle(int32_t kind) {
  switch (kind) {
    case 3:
    case 10:
    case 21: return "double";
    case 6:
    case 9: return "dotted";
    case 7:
    case 8:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 22:
    case 23: return "dashed";
    case 24: return "ridge";
    case 25: return "groove";
    case 26: return "outset";
    case 27: return "inset";
    // Kinds without a case of their own still draw a line, as a plain one.
    default: return "solid";
  }
}

std::string BorderSideCss(const char* property, const TBorderSide& side) {
  // Both values mean that the side has no line. The result ends with a semicolon in either case,
  // so callers can append further properties directly.
  if (side.Style == 255 || side.Style == UndefinedProp) return std::string(property) + ":none;";
  std::string css = std::string(property) + ":" + BorderStyle(side.Style);
  // An automatic colour is left out, and CSS then draws the border in the colour of the text.
  if (side.Color != AutoColor && side.Color != UndefinedProp)
    css += " " + ColorToCss(static_cast<TColor>(side.Color & 0xFFFFFF));
  return css + ";";
}

}  // namespace

std::string EpubBorderCss(const TBorderSide* sides, const int32_t* padding, int32_t baseSize) {
  // Sides in the order left, top, right, bottom; padding top, right,
  // bottom, left.
  static const char* const names[] = {"border-left", "border-top", "border-right", "border-bottom"};
  std::string css;
  // The sides are compared as CSS text under one common property name. Sides that differ only in
  // something this text does not carry, such as their width, therefore count as equal and share
  // the short "border" form.
  const std::string first = BorderSideCss("border", sides[0]);
  bool equal = true;
  for (int i = 1; i < 4; ++i) equal = equal && BorderSideCss("border", sides[i]) == first;
  if (equal)
    css = first;
  else
    for (int i = 0; i < 4; ++i) css += BorderSideCss(names[i], sides[i]);
  // Null means that the caller wants no padding at all. The four values are already in the order
  // of the CSS shorthand, so they are written as they come.
  if (padding) {
    if (padding[0] == padding[1] && padding[1] == padding[2] && padding[2] == padding[3])
      css += "padding:" + EpubEm(padding[0], baseSize) + ";";
    else
      css += "padding:" + EpubEm(padding[0], baseSize) + " " + EpubEm(padding[1], baseSize) + " " +
             EpubEm(padding[2], baseSize) + " " + EpubEm(padding[3], baseSize) + ";";
  }
  return css;
}

std::string EpubEscape(std::u16string_view text, bool quotes) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 + 0xF400 +
    // 0x200 = 0x1F600. A half without its partner becomes U+FFFD, because a lone surrogate has no
    // valid UTF-8 form.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // A quote needs escaping only inside an attribute value, so callers writing element text
      // pass false.
      case '"': out += quotes ? "&quot;" : "\""; break;
      default:
        // This drops carriage returns and line feeds too; line breaks in the text come from
        // "<br/>" elements instead.
        if (c < 0x20 && c != '\t') break;  // control characters are not XML
        AppendUtf8(out, c);
    }
  }
  return out;
}

void TEpubWriter::CloseBorderGroup(std::string& out) {
  // A negative BorderGroupEnd means that no border div is open, which makes a second call
  // harmless.
  if (BorderGroupEnd < 0) return;
  out += "</div>\r\n";
  BorderGroupEnd = -1;
}

// Each file covers the paragraphs from First up to but not including End. An empty result means
// that no file holds the paragraph, and BookmarkTarget then reports that there is no target.
std::string TEpubWriter::FileOfPar(int32_t par) const {
  for (const TEpubFile& file : Files)
    if (par >= file.First && par < file.End) return file.Name;
  return std::string();
}

// Links and their targets both build the id here, so they agree as long as FieldNumbers does not
// change between writing the one and the other. Number 7 gives "a7"; a field that has no number
// gives "a0".
std::string TEpubWriter::FieldAnchor(const TField* field) const {
  const auto at = FieldNumbers.find(field);
  return "a" + std::to_string(at == FieldNumbers.end() ? 0 : at->second);
}

// Empty when there is no bookmark, no range for it or no file that holds its start; callers then
// choose their own fallback. The result is relative to CurrentFile, so it is valid only in the
// file being written: "#a7" within it, the file name and "#a7" from another.
std::string TEpubWriter::BookmarkTarget(const TField* bookmark) const {
  if (!bookmark) return std::string();
  const TTextRange* range = DocFields(D).GetFieldRangePtr(const_cast<TField*>(bookmark));
  if (!range) return std::string();
  const std::string file = FileOfPar(range->Start.Pos.Par);
  if (file.empty()) return std::string();
  return (file == Files[CurrentFile].Name ? std::string() : file) + "#" + FieldAnchor(bookmark);
}

// Ids wait in WaitingAnchors until there is a place for inline content, since XHTML 1.1 does not
// allow an "a" element directly in the body. Clearing the list afterwards keeps an id from being
// written twice.
void TEpubWriter::FlushAnchors(std::string& out) {
  for (const std::string& id : WaitingAnchors) out += "<a id=\"" + id + "\"></a>";
  WaitingAnchors.clear();
}

// For paragraphs whose text does not go through WriteInlineText. Links elsewhere may still point
// at their bookmarks and notes, so the ids are queued and come out with whatever is written next.
void TEpubWriter::CollectParAnchors(int32_t par) {
  if (ContinuationStarts.count(par)) WaitingAnchors.push_back("ncx" + std::to_string(par));
  const TPar& p = *DocCore(D).GetPar(par);
  const uint8_t* q = p.Text->Data();
  const uint8_t* e = q + p.Text->Length();
  for (; q < e; q += ItemSizeAt(q)) {
    if (!IsCodeAt(q) || CodeAt(q) != icFieldStart) continue;
    const TField* field = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(q)));
    if (!field) continue;
    // The flag test must match the one for bookmarks in WriteInlineText, so that a bookmark gets
    // or lacks its anchor whichever way its paragraph is written.
    if ((field->Kind == fkBookmark && !(field->Flags & 0x02)) || field->Kind == fkNoteReference ||
        field->Kind == fkNoteBody)
      WaitingAnchors.push_back(FieldAnchor(field));
  }
}

// Writes one page and returns its size in bytes. The page is built completely in memory and
// reaches the disk in one write at the end. The members set first are read by the paragraph and
// link methods, so they must describe this file before any paragraph is written.
int64_t TEpubWriter::WriteContentFile(size_t index) {
  const TEpubFile& file = Files[index];
  CurrentFile = index;
  InCoverFile = file.Cover;
  InPictureTopic = file.PictureTopic;
  // Open elements and waiting ids belong to one page; carried over, they would put closing tags or
  // anchors into the wrong file.
  WaitingAnchors.clear();
  OpenLists.clear();
  BorderGroupEnd = -1;
  std::string out;
  const auto line = [&](const std::string& text) { out += text + "\r\n"; };
  line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  line("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">");
  line("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"" + Lang + "\">");
  line("<head>");
  line("<meta http-equiv=\"Content-Type\" content=\"application/xhtml+xml; charset=utf-8\"/>");
  line("<meta name=\"Generator\" content=\"Kestrane Word Processor 4.4.5.6\"/>");
  line(std::string("<link rel=\"stylesheet\" type=\"text/css\" href=\"") + (file.Cover ? "cover" : "style") +
       ".css\"/>");
  line("<title>" + EpubEscape(file.Title, true) + "</title>");
  line("</head>");
  line("<body>");
  const size_t bodyStart = out.size();
  for (int32_t p = file.First; p < file.End;) {
    if (DocCore(D).GetParLength(p) == 0) {
      ++p;
      continue;
    }
    if (DocTables(D).IsTablePar(p)) {
      // A table stands beside an open list or border div, not inside it, so both end before the
      // table starts.
      CloseHtmlLists(out);
      CloseBorderGroup(out);
      // The table is cut at the end of the file's range. p then moves past the whole table, so
      // none of its paragraphs is written a second time as body text.
      const int32_t last = std::min(DocTables(D).GetTableEndPar(p), file.End - 1);
      WriteEpubTable(p, last, out);
      p = last + 1;
      continue;
    }
    WriteEpubParagraph(p, out);
    ++p;
  }
  CloseHtmlLists(out);
  CloseBorderGroup(out);
  // Ids left over from paragraphs at the end that wrote no text get a paragraph of their own, or
  // links to them would lead nowhere. Without any output an empty paragraph is written, as XHTML
  // 1.1 demands at least one block in the body.
  if (!WaitingAnchors.empty()) {
    std::string anchors;
    FlushAnchors(anchors);
    line("<p>" + anchors + "</p>");
  } else if (out.size() == bodyStart) {
    line("<p></p>");
  }
  line("</body>");
  out += "</html>";

  const std::string path = Ops + file.Name;
  // Binary mode keeps the line ends as they are, so the size returned is also the size on disk.
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream.write(out.data(), static_cast<std::streamsize>(out.size()));
  stream.close();
  // Checked after closing, so that a failed open, write or final flush all end here; the progress
  // hook hears only of files that were written.
  if (!stream) throw EWriteError(Format(Txt(txtErrorWritingFile), {path}));
  if (TEpubProgressHook hook = EpubProgressHook()) hook(file.Name);
  return static_cast<int64_t>(out.size());
}

void TEpubWriter::WriteEpubParagraph(int32_t par, std::string& out) {
  // Nothing is drawn for such a paragraph, and open lists and border groups stay as they are, but
  // its link targets are passed on to the next output.
  if (IsEmptyTopicPar(par)) {
    CollectParAnchors(par);
    return;
  }
  const bool listItem = IsHtmlListPar(par);
  // Must come before the divs below are opened, otherwise the closing list tags would land inside
  // them.
  if (!listItem) CloseHtmlLists(out);
  // Borders around a group of paragraphs, shading around one.
  const TParFormat& format = DocCore(D).GetPar(par)->Format;
  const TBorderSet* borders = nullptr;
  const int32_t setIndex = ParFormatGetProp(format, ppBorderSet);
  // List items take neither borders nor shading, because a div may not stand between the items of
  // an HTML list.
  if (!listItem && setIndex > 0 && setIndex != UndefinedProp) borders = GetBorderSet(setIndex);
  const int32_t base = Levels[ParLevel(par)].BaseSize;
  if (borders) {
    // The first paragraph of a group opens the div, and later ones find it open. With a group from
    // 5 to 7, paragraph 5 opens it and stores 7, paragraphs 6 and 7 take the other branch, and 7
    // closes it below.
    if (BorderGroupEnd < par) {
      int32_t groupFirst = par, groupLast = par;
      DocFormats(D).GetBorderGroup(par, groupFirst, groupLast);
      const int32_t padding[4] = {borders->Sides[bsTop].Spacing, borders->Sides[bsRight].Spacing,
                                  borders->Sides[bsBottom].Spacing, borders->Sides[bsLeft].Spacing};
      out += "<div style=\"" + EpubBorderCss(borders->Sides, padding, base) + "\">";
      // The end is never before the current paragraph, so the test after the body is sure to find
      // the group's last paragraph.
      BorderGroupEnd = std::max(groupLast, par);
    } else {
      // Inside an open group the line between two paragraphs is drawn as an empty div with a top
      // border, its spacing added as bottom padding.
      const TBorderSide& between = borders->Sides[bsBetween];
      if (between.Style != 255 && between.Style != UndefinedProp && between.Width > 0)
        out += "<div style=\"" + BorderSideCss("border-top", between) +
               "padding-bottom:" + EpubEm(between.Spacing, base) + "\"></div>";
    }
  } else if (BorderGroupEnd >= 0) {
    // A paragraph without borders, or a list item, has come before the stored end of the group, so
    // the div ends early.
    out += "</div>\r\n";
    BorderGroupEnd = -1;
  }
  const int32_t shading = ParFormatGetProp(format, ppShading);
  const bool shaded = !listItem && shading != UndefinedProp && shading != AutoColor;
  // The shading div lies inside the border div and is therefore closed first, right after the
  // body.
  if (shaded) out += "<div style=\"background:" + ColorToCss(static_cast<TColor>(shading & 0xFFFFFF)) + "\">";
  WriteParagraphBody(par, listItem, out);
  if (shaded) out += "</div>\r\n";
  if (borders && par >= BorderGroupEnd) {
    out += "</div>\r\n";
    BorderGroupEnd = -1;
  }
}

void TEpubWriter::WriteParagraphBody(int32_t par, bool listItem, std::string& out) {
  TShape* first = FirstCharShape(par);
  // A rule becomes an "hr" only when it is alone in its paragraph, as "hr" is a block and cannot
  // stand within text. Beside other content WriteInlineText passes over it.
  if (first && first->IsHorizontalRule() && VisibleLength(par) == 1) {
    WriteRuleParagraph(par, *first, out);
    return;
  }
  const int32_t level = ParLevel(par);
  const std::string tag = level == 0 ? "p" : "h" + std::to_string(level);
  if (listItem) {
    OpenHtmlListItem(par, out);
  } else {
    // The class name is the tag followed by the class number: level 0 with class 3 gives "p3",
    // level 2 with class 3 gives "h23". The cover page uses number 0 throughout.
    const int32_t cls = InCoverFile ? 0 : ParClass(par);
    out += "<" + tag + " class=\"" + tag + std::to_string(cls) + "\">";
  }
  FlushAnchors(out);
  // Paragraphs that take the CollectParAnchors path get this same id there instead, so it appears
  // once on either path.
  if (ContinuationStarts.count(par)) out += "<a id=\"ncx" + std::to_string(par) + "\"></a>";
  std::u16string label;
  // An HTML list item gets its number or bullet from the list element, so a label in the text
  // would show it twice.
  if (!listItem) label = ListLabelText(par);
  out += EpubEscape(label, false);
  // Measured after the label, so that comparing sizes below tells whether WriteInlineText added
  // anything.
  const size_t textStart = out.size();
  WriteInlineText(par, out, level);
  if (out.size() == textStart && label.empty()) {
    // An empty paragraph keeps its height.
    const TPar& p = *DocCore(D).GetPar(par);
    // Applies every format code in order, so the last value of each property remains: the format
    // in force at the paragraph's end. A non-breaking space in that format gives the empty line
    // the height it has in the document.
    TCharFormat end = GetDefaultCharFormat();
    const uint8_t* q = p.Text->Data();
    const uint8_t* e = q + p.Text->Length();
    for (; q < e; q += ItemSizeAt(q))
      if (IsCodeAt(q) && IsFormatCode(CodeAt(q))) end[CodeAt(q)] = CodeValueAt(q);
    const int32_t cls = InCoverFile ? -1 : CharClass(level, {NormaliseEpubCharFormat(end, par), RunLineSpacing(par)});
    if (cls >= 0)
      out += "<span class=\"t" + (level == 0 ? std::string() : "h" + std::to_string(level)) + std::to_string(cls) +
             "\">&nbsp;</span>";
    else
      out += "&nbsp;";
  }
  out += listItem ? std::string("</li>\r\n") : "</" + tag + ">\r\n";
}

std::u16string TEpubWriter::ListLabelText(int32_t par) {
  // Tries the document's own label first. If that is empty although the paragraph is in a list, a
  // bullet level of exactly one character supplies the label.
  std::u16string label = DocLists(D).GetListLabelText(par);
  const TAutoList* list = DocLists(D).GetParList(par);
  if (label.empty() && list) {
    // Bullets: their character, a symbol font's bullet as a bullet.
    const TListLevel& level = list->Level(DocLists(D).GetParListLevel(par));
    if (IsBulletNumberType(level.NumberType) && level.LevelText.size() == 1) {
      const char16_t c = level.LevelText[0];
      // Codes from F000 to F0FF are private to symbol fonts and would show as an empty box in
      // another font, so U+2022 replaces them.
      label = std::u16string(1, c >= 0xF000 && c <= 0xF0FF ? u'\u2022' : c) + u" ";
    }
  }
  for (char16_t& c : label)
    if (c == u'\t') c = u' ';
  return label;
}

void TEpubWriter::WriteRuleParagraph(int32_t par, TShape& rule, std::string& out) {
  CollectParAnchors(par);
  // The rule stands directly in the body, where an "a" element is not allowed, so the ids go on
  // empty divs in front of it.
  for (const std::string& id : WaitingAnchors) out += "<div id=\"" + id + "\"></div>";
  WaitingAnchors.clear();
  const TShapeProps& props = rule.Props;
  std::string css = "width:";
  // The property holds tenths of a percent: 500 gives a width of 50% and margins of 25% on each
  // side. A percentage from 1 to 100 comes before a width, and with neither the rule takes the
  // full line.
  const int32_t pct = props.HasProp(spPctHR) ? props.GetProp(spPctHR) / 10 : 0;
  const int32_t width = props.HasProp(spWidthHR) ? props.GetProp(spWidthHR) : 0;
  if (pct >= 1 && pct <= 100)
    css += std::to_string(pct) + "%;margin-left:" + std::to_string((100 - pct) / 2) +
           "%;margin-right:" + std::to_string((100 - pct) / 2) + "%;";
  else if (width > 0)
    css += EpubEm(width, 22) + ";";
  else
    css += "100%;";
  int32_t height = props.HasProp(spHeightHR) ? props.GetProp(spHeightHR) : 30;
  // A height outside 2 to 31680 is taken as damaged and replaced by the same 30 that a missing one
  // gets.
  if (height < 2 || height > 31680) height = 30;
  css += "height:" + EpubEm(height, 22) + ";";
  const int32_t fill = props.HasProp(spFillColor) ? props.GetProp(spFillColor) : 0x808080;
  css += "background:" + ColorToCss(static_cast<TColor>(fill & 0xFFFFFF)) + ";border:0";
  const int32_t align = props.HasProp(spAlignHR) ? props.GetProp(spAlignHR) : 1;
  // Appended after the percentage margins on purpose: in CSS the later declaration wins, so one
  // side becomes 0 while the other keeps its share.
  if (align == 0) css += ";text-align:left;margin-left:0";
  if (align == 2) css += ";text-align:right;margin-right:0";
  // Starts from an undefined format and copies just the two spacings, so that properties meant for
  // text, such as indents, stay out of the rule's class.
  TParFormat spacing = UndefinedParFormat();
  const TParFormat f = EpubParFormat(par, false);
  ParFormatCopyProp(spacing, f, ppSpaceBefore);
  ParFormatCopyProp(spacing, f, ppSpaceAfter);
  css += ";" + EpubParCss(spacing, 22);
  // Equal CSS shares one class, and the class number is its position in RuleClasses. Pages already
  // written refer to these positions, so entries may be appended but not removed or reordered.
  auto at = std::find(RuleClasses.begin(), RuleClasses.end(), css);
  if (at == RuleClasses.end()) at = RuleClasses.insert(RuleClasses.end(), css);
  out += "<hr class=\"hr" + std::to_string(at - RuleClasses.begin()) + "\"/>\r\n";
}

// Walks the items of the paragraph once. Format codes change the running format and field marks
// open or close links and drop caps; characters and objects produce the output. Elements nest in a
// set order, drop cap outside, then link, then character span, so a span is closed before either
// of the others opens or closes. Whatever is still open at the end of the paragraph is closed
// there.
void TEpubWriter::WriteInlineText(int32_t par, std::string& out, int32_t level) {
  const TPar& p = *DocCore(D).GetPar(par);
  const std::u16string chars = PlainChars(p);
  const std::string prefix = level == 0 ? std::string() : "h" + std::to_string(level);
  const int32_t lineSpacing = RunLineSpacing(par);
  TCharFormat running = GetDefaultCharFormat();
  int32_t spanClass = -1;
  const auto openSpan = [&](int32_t cls) {
    // Neighbouring characters of one class share a span. Class -1 stands for no span, which is how
    // closeSpan works.
    if (cls == spanClass) return;
    if (spanClass >= 0) out += "</span>";
    spanClass = cls;
    if (cls >= 0) out += "<span class=\"t" + prefix + std::to_string(cls) + "\">";
  };
  const auto closeSpan = [&] { openSpan(-1); };
  // The class of the last format asked for is kept: runs are long.
  TCharFormat cachedFormat{};
  // -2 marks an empty cache, because -1 is already the answer for text that needs no span.
  int32_t cachedClass = -2;
  const auto classOf = [&](const TCharFormat& f) {
    if (InCoverFile) return -1;
    if (cachedClass != -2 && std::memcmp(cachedFormat.Props, f.Props, sizeof f.Props) == 0) return cachedClass;
    cachedFormat = f;
    cachedClass = CharClass(level, {NormaliseEpubCharFormat(f, par), lineSpacing});
    return cachedClass;
  };

  bool leading = true;
  int32_t ci = 0;
  TField* link = nullptr;      // the field whose link is open
  TField* skipping = nullptr;  // content written by its mark instead
  TField* dropCap = nullptr;   // the open drop cap
  const uint8_t* q = p.Text->Data();
  const uint8_t* e = q + p.Text->Length();
  for (; q < e; q += ItemSizeAt(q)) {
    if (!IsCodeAt(q)) {
      const char16_t raw = CharAt(q);
      // Counted before the skip test, so that the index stays in step with chars even while a
      // field's content is left out.
      const int32_t index = ci++;
      if (skipping) continue;
      FlushAnchors(out);
      // Characters of a symbol font are pictures of themselves.
      if (const TRegFont* font = RegFontFromHandle(running[cpFont]); font && font->Symbol) {
        // The picture takes the place of the character, so neither the handling of capitals nor
        // the escaping below applies to it.
        const std::string name = SaveSymbolGlyph(raw, running);
        out += "<img src=\"images/" + name + "\" alt=\"" + name + "\"/>";
        leading = false;
        continue;
      }
      char16_t c = raw;
      if (running[cpAllCaps] > 0) c = UpperCaseChar16(c);
      TCharFormat f = running;
      // Only letters that change in upper case are shrunk; capitals and digits keep their size.
      // The new size is 80 percent, rounded: 24 gives (192 + 5) / 10 = 19. All-capitals text was
      // converted above, so it no longer qualifies.
      if (running[cpSmallCaps] > 0 && UpperCaseChar16(c) != c) {
        c = UpperCaseChar16(c);
        const TCharFormat normal = NormaliseEpubCharFormat(running, par);
        TCharFormat small = normal;
        small[cpSize] = (normal[cpSize] * 8 + 5) / 10;
        openSpan(InCoverFile ? -1 : CharClass(level, {small, lineSpacing}));
      } else {
        openSpan(classOf(f));
      }
      if (c == u' ') {
        // XHTML collapses runs of spaces, so a space that starts a line or is followed by another
        // becomes non-breaking. Of two spaces between words the first is non-breaking and the
        // second plain, which still lets the line break there.
        const bool nextSpace = index + 1 < static_cast<int32_t>(chars.size()) && chars[index + 1] == u' ';
        out += leading || nextSpace ? Nbsp : " ";
        continue;
      }
      leading = false;
      out += EpubEscape(std::u16string_view(&c, 1), false);
      continue;
    }
    const uint8_t code = CodeAt(q);
    const int32_t value = CodeValueAt(q);
    if (IsFormatCode(code)) {
      // Nothing is written yet; the span changes when the next visible item asks for its class.
      // Format codes without text after them leave no empty spans.
      running[code] = value;
      continue;
    }
    if (IsFieldMark(code)) {
      TField* field = TField::FromHandle(static_cast<uint32_t>(value));
      if (!field) continue;
      const bool start = code == icFieldStart;
      // End marks are handled before the skip test, since skipping can end only at the end mark of
      // its own field.
      if (!start) {
        if (field == skipping) skipping = nullptr;
        if (field == dropCap) {
          // The character span lies inside the drop cap's span, so it has to close first.
          closeSpan();
          out += "</span>";
          dropCap = nullptr;
        }
        if (field == link) {
          closeSpan();
          // The closing brace goes inside the link, matching the opening one written when the link
          // was started.
          if ((field->Kind == fkNoteReference || (field->Kind == fkField && field->TypeId == ftNoteRef)) &&
              Options.EncloseNoteRefs)
            out += "}";
          out += "</a>";
          link = nullptr;
        }
        continue;
      }
      if (skipping) continue;
      switch (field->Kind) {
        case fkBookmark:
          if (field->Flags & 0x02) break;
          // Links may not be nested in XHTML, so within one the id goes on a span. Elsewhere it
          // waits and is written before the next visible item.
          if (link)
            out += "<span id=\"" + FieldAnchor(field) + "\"></span>";
          else
            WaitingAnchors.push_back(FieldAnchor(field));
          break;
        case fkNoteBody:
          // Remembered so that the number in the note's text can find the reference it belongs to.
          CurrentNoteBody = field;
          WaitingAnchors.push_back(FieldAnchor(field));
          break;
        case fkNoteReference: {
          if (link) break;
          closeSpan();
          FlushAnchors(out);
          const TField* body = field->Link;
          const TTextRange* bodyRange = body ? DocFields(D).GetFieldRangePtr(const_cast<TField*>(body)) : nullptr;
          // The file name is included even when the note is on the same page. A reference whose
          // note has no known range still becomes a link, with "#" as its target.
          const std::string target =
              bodyRange ? FileOfPar(bodyRange->Start.Pos.Par) + "#" + FieldAnchor(body) : std::string("#");
          out += "<a id=\"" + FieldAnchor(field) + "\"></a><a href=\"" + target + "\">";
          if (Options.EncloseNoteRefs) out += "{";
          link = field;
          leading = false;
          break;
        }
        case fkField: {
          // A field inside an open link adds no link of its own; its content simply continues the
          // outer one.
          if (link) break;
          std::string href;
          TField* noteRef = nullptr;
          if (field->TypeId == ftHyperlink) {
            const THyperlinkParts parts = ParseHyperlinkField(field->Code);
            // A bookmark without an address leads to a place in this book. If that place cannot be
            // found, "#" keeps the text a link.
            if (!parts.Bookmark.empty() && parts.Address.empty()) {
              href = BookmarkTarget(DocFields(D).FindBookmark(parts.Bookmark));
              if (href.empty()) href = "#";
            } else {
              std::string address = Utf16ToUtf8(parts.Address);
              std::string lower = address.substr(0, 4);
              for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
              if (lower == "www.")
                href = "http://" + address;
              else if (address.rfind("http", 0) == 0 || address.find('@') != std::string::npos)
                href = address;
              if (!href.empty() && !parts.Bookmark.empty()) href += "#" + Utf16ToUtf8(parts.Bookmark);
            }
          } else if ((field->TypeId == ftPageRef || field->TypeId == ftNoteRef) && field->HasHyperlinkSwitch()) {
            // The first token is the name of the bookmark that the field refers to.
            const std::vector<std::u16string> tokens = TokenizeFieldCode(field->Code);
            TField* target = tokens.empty() ? nullptr : DocFields(D).FindBookmark(tokens[0]);
            href = BookmarkTarget(target);
            if (href.empty()) href = "#";
            // A NOTEREF shows the mark of the note its bookmark holds.
            if (field->TypeId == ftNoteRef && target) {
              TTextRange range;
              DocFields(D).GetFieldRange(target, range);
              for (TField* inside : DocFields(D).GetFieldsInRange(range))
                if (inside->Kind == fkNoteReference) {
                  noteRef = inside;
                  break;
                }
            }
          }
          // Without a target no element is opened, and the field's content follows as ordinary
          // text.
          if (href.empty()) break;
          closeSpan();
          FlushAnchors(out);
          out += "<a href=\"" + EpubEscape(Utf8ToUtf16(href), true) + "\">";
          link = field;
          if (noteRef) {
            // When the note's mark is known, it is written at once and the field's stored result
            // is skipped up to its end mark, which then also closes the link. Otherwise the stored
            // result itself becomes the link's text.
            const auto mark = NoteMarks.find(noteRef);
            if (Options.EncloseNoteRefs) out += "{";
            if (mark != NoteMarks.end()) {
              // An automatically numbered note: its mark instead of the
              // field's result.
              openSpan(classOf(running));
              out += EpubEscape(mark->second, false);
              closeSpan();
              skipping = field;
            }
          }
          break;
        }
        case fkDropCap:
          // Drop caps do not nest and are not opened within a link; this keeps the closing order
          // at the end of the paragraph valid.
          if (dropCap || link) break;
          closeSpan();
          FlushAnchors(out);
          // The field's Scratch value gives the gap to the text on the right; undefined counts as
          // 0.
          out += "<span style=\"float:left;margin-right:" +
                 EpubEm(field->Scratch == UndefinedProp ? 0 : field->Scratch, Levels[level].BaseSize) + "\">";
          dropCap = field;
          break;
        case fkShapeAnchor:
          if (TShape* shape = TShape::FromHandle(field->Object)) {
            if (shape->IsHorizontalRule()) break;
            closeSpan();
            FlushAnchors(out);
            out += PictureElement(*shape, par);
            leading = false;
          }
          break;
        default: break;
      }
      continue;
    }
    // Objects.
    const int32_t index = ci++;
    if (skipping) continue;
    if (code == icSpecialChar) {
      const char16_t kind = static_cast<char16_t>(value & 0xFF);
      switch (kind) {
        case chLineBreak:
          closeSpan();
          FlushAnchors(out);
          out += "<br/>";
          // Two breaks in a row enclose an empty line; the non-breaking space between them gives
          // that line its height.
          if (index + 1 < static_cast<int32_t>(chars.size()) && IsBreakKind(chars[index + 1])) out += Nbsp;
          leading = true;
          break;
        case chPageBreak:
        // Nothing is written for these breaks, but spaces that follow count as leading and are
        // kept.
        case chColumnBreak: leading = true; break;
        case chTab:
          FlushAnchors(out);
          openSpan(classOf(running));
          out += leading ? Nbsp : " ";
          break;
        case chNonBreakingSpace:
          FlushAnchors(out);
          openSpan(classOf(running));
          out += Nbsp;
          leading = false;
          break;
        case chNonBreakingHyphen:
          FlushAnchors(out);
          openSpan(classOf(running));
          // The UTF-8 bytes of U+2011, the non-breaking hyphen.
          out += "\xE2\x80\x91";
          leading = false;
          break;
        case chNoteReference: {
          FlushAnchors(out);
          // A reference shows its mark; the number in a note body shows
          // the mark of its reference and links back to it.
          const TField* reference = link && link->Kind == fkNoteReference ? link : nullptr;
          const auto back = BodyReferences.find(CurrentNoteBody);
          // True for the number at the start of a note's text: not within a reference's link, in a
          // note paragraph, and with a known reference for the current note.
          const bool inBody = !reference && DocCore(D).IsNoteStoryPar(par) && back != BodyReferences.end();
          if (inBody) reference = back->second;
          std::u16string mark;
          if (reference) {
            const auto at = NoteMarks.find(reference);
            if (at != NoteMarks.end()) mark = at->second;
          }
          // The number links back to its reference. If some other link is already open, just the
          // mark is written, as links cannot nest.
          if (inBody && !link) {
            closeSpan();
            const TTextRange* range = DocFields(D).GetFieldRangePtr(const_cast<TField*>(reference));
            const std::string file = range ? FileOfPar(range->Start.Pos.Par) : std::string();
            out += "<a href=\"" + file + "#" + FieldAnchor(reference) + "\">";
            openSpan(classOf(running));
            out += EpubEscape(mark, false);
            closeSpan();
            out += "</a>";
          } else {
            openSpan(classOf(running));
            out += EpubEscape(mark, false);
          }
          leading = false;
          break;
        }
        default: break;
      }
      continue;
    }
    if (code == icShape) {
      TShape* shape = TShape::FromHandle(static_cast<uint32_t>(value));
      if (!shape || shape->IsHorizontalRule()) continue;
      closeSpan();
      FlushAnchors(out);
      out += PictureElement(*shape, par);
      leading = false;
    }
  }
  closeSpan();
  // The field may end in a later paragraph, but its element cannot reach beyond this one. The link
  // closes before the drop cap because it can only have been opened inside it.
  if (link) {
    if (link->Kind == fkNoteReference && Options.EncloseNoteRefs) out += "}";
    out += "</a>";
  }
  if (dropCap) out += "</span>";
  // Bookmarks after the last character are still waiting; written now, they stay in this
  // paragraph's element.
  FlushAnchors(out);
}

// Works in three passes: collect the column grid from all rows, look whether height cells are
// needed, then write the rows. Cells are placed by their edges and not by their order, so rows
// with different cell widths share one grid through colspan.
void TEpubWriter::WriteEpubTable(int32_t first, int32_t last, std::string& out) {
  out += "<table style=\"border-spacing:0;border-collapse:collapse\">\r\n";
  // The column grid: the distinct cell edges of all rows (edges less than
  // 4 twips apart are one).
  std::vector<int32_t> grid;
  for (int32_t p = first; p <= last;) {
    const int32_t rowEnd = std::min(DocTables(D).GetRowEndPar(p), last);
    if (const TTableRow* row = DocTables(D).GetTableRow(rowEnd)) {
      grid.push_back(row->Def.Left);
      for (int32_t c = 0; c < row->Def.CellCount(); ++c)
        if (row->Def.Cells[c].RightEdge != UndefinedProp) grid.push_back(row->Def.Cells[c].RightEdge);
    }
    // Moves on by at least one paragraph even if the row end found lies before p, so the loop must
    // finish.
    p = std::max(rowEnd, p) + 1;
  }
  std::sort(grid.begin(), grid.end());
  std::vector<int32_t> edges;
  // Each edge is compared with the last one kept: 0, 100, 102, 200 becomes 0, 100, 200.
  for (int32_t x : grid)
    if (edges.empty() || x - edges.back() >= 4) edges.push_back(x);
  // Gives the index of the grid line at x, with the same tolerance as above, or -1 if there is
  // none.
  const auto column = [&](int32_t x) {
    for (size_t i = 0; i < edges.size(); ++i)
      if (std::abs(edges[i] - x) < 4) return static_cast<int32_t>(i);
    return -1;
  };
  std::string none = "border:none";
  auto at = std::find(CellClasses.begin(), CellClasses.end(), none);
  if (at == CellClasses.end()) at = CellClasses.insert(CellClasses.end(), none);
  // Begins with the quote that ends a colspan value, so callers write the opening tag and the
  // number in front of it. The closing row below needs no colspan and cuts this quote off.
  const std::string filler = "\" class=\"td" + std::to_string(at - CellClasses.begin()) + "\"></td>";
  // With fewer than two edges there are no columns, and the extra row at the end is not needed.
  bool fullRow = edges.size() < 2;
  const auto cellClass = [&](const std::string& css) {
    auto found = std::find(CellClasses.begin(), CellClasses.end(), css);
    if (found == CellClasses.end()) found = CellClasses.insert(CellClasses.end(), css);
    return "td" + std::to_string(found - CellClasses.begin());
  };
  // A merged cell that starts in a row with a height: every row ends with
  // an empty cell of its height, so that the rows keep their heights.
  bool heightCells = false;
  for (int32_t p = first; p <= last && !heightCells;) {
    const int32_t rowEnd = std::min(DocTables(D).GetRowEndPar(p), last);
    if (const TTableRow* row = DocTables(D).GetTableRow(rowEnd))
      for (int32_t c = 0; c < row->Def.CellCount() && !heightCells; ++c)
        heightCells = row->Def.Cells[c].MergeFirst && row->Def.Height != 0;
    p = std::max(rowEnd, p) + 1;
  }

  int32_t p = first;
  while (p <= last) {
    const int32_t rowEnd = std::min(DocTables(D).GetRowEndPar(p), last);
    TTableRow* row = DocTables(D).GetTableRow(rowEnd);
    if (row && row->Def.Height > 0)
      out += "<tr style=\"height:" + EpubEm(row->Def.Height, 22) + "\">";
    else
      out += "<tr>";
    int32_t firstColumn = row ? column(row->Def.Left) : 0;
    if (firstColumn > 0) out += "<td colspan=\"" + std::to_string(firstColumn) + filler;
    int32_t lastColumn = firstColumn;
    int32_t cell = p;
    int32_t cellIndex = 0;
    while (cell < rowEnd) {
      // Kept between the cell's own start and the paragraph before the row end, so that the loop
      // advances and the row's end paragraph is not written as content.
      const int32_t cellEnd = std::max(cell, std::min(DocTables(D).GetCellEndPar(cell), rowEnd - 1));
      const TTableCell* def = row && cellIndex < row->Def.CellCount() ? &row->Def.Cells[cellIndex] : nullptr;
      // A continued cell gets no element, because the rowspan of the cell above already covers its
      // place; it still moves lastColumn forward below.
      if (!DocTables(D).IsMergedCellContinuation(cell)) {
        // A merge's first cell spans the rows whose cells at the same
        // edges continue it.
        int32_t rowspan = 1;
        if (def && def->MergeFirst) {
          int32_t left = 0, right = 0;
          DocTables(D).GetCellXBounds(cell, left, right);
          // Goes down row by row and stops at the first one without a continuing cell at the same
          // left edge, within 4 twips. Two such rows in succession give a rowspan of 3.
          for (int32_t next = rowEnd + 1; next <= last && DocTables(D).IsTablePar(next);) {
            const int32_t nextEnd = DocTables(D).GetRowEndPar(next);
            bool continues = false;
            for (int32_t c = next; c < nextEnd; c = DocTables(D).GetCellEndPar(c) + 1) {
              int32_t l = 0, r = 0;
              DocTables(D).GetCellXBounds(c, l, r);
              if (std::abs(l - left) < 4 && DocTables(D).IsMergedCellContinuation(c)) continues = true;
              // A cell end before its start would leave c where it is and repeat the loop forever.
              if (DocTables(D).GetCellEndPar(c) < c) break;
            }
            if (!continues) break;
            ++rowspan;
            next = nextEnd + 1;
          }
        }
        static const char* const valigns[] = {"top", "middle", "bottom"};
        const int va = def ? std::min<int>(def->VertAlign, 2) : 0;
        out += std::string("<td  valign=\"") + valigns[va] + "\"";
        if (rowspan > 1) out += " rowspan=\"" + std::to_string(rowspan) + "\"";
        if (def && def->RightEdge != UndefinedProp) {
          const int32_t right = column(def->RightEdge);
          if (right > lastColumn + 1) out += " colspan=\"" + std::to_string(right - lastColumn) + "\"";
        }
        std::string css;
        if (def) {
          const int32_t bg = def->BgColor;
          if (bg != AutoColor && bg != UndefinedProp && def->Shading != 0)
            css += "background:" + ColorToCss(static_cast<TColor>(bg & 0xFFFFFF)) + ";";
          int32_t padding[4];
          // The cell's own padding, else the row's (top, right, bottom,
          // left from the records' orders).
          const int32_t cellOrder[4] = {0, 2, 3, 1}, rowOrder[4] = {1, 2, 3, 0};
          for (int i = 0; i < 4; ++i) {
            const int32_t own = def->Padding[cellOrder[i]];
            padding[i] = own != UndefinedProp ? own : std::max(0, row->Def.Padding[rowOrder[i]]);
          }
          css += EpubBorderCss(def->Borders, padding, 22);
        } else {
          css = "border:none;";
        }
        // Drops the last semicolon, so that the text compares equal with entries made without one:
        // a cell without a definition shares the "border:none" class of the fillers. Both branches
        // above leave at least one declaration.
        css.pop_back();
        auto at = std::find(CellClasses.begin(), CellClasses.end(), css);
        if (at == CellClasses.end()) at = CellClasses.insert(CellClasses.end(), css);
        out += " class=\"td" + std::to_string(at - CellClasses.begin()) + "\">";
        // Cell text uses the same method as body text. Lists are closed and waiting ids written
        // before the cell ends, so that they do not slip into the next one.
        for (int32_t q = cell; q <= cellEnd; ++q)
          if (DocCore(D).GetParLength(q) > 0) WriteEpubParagraph(q, out);
        CloseHtmlLists(out);
        FlushAnchors(out);
        out += "</td>";
      }
      // Moves forward only, so an unknown or smaller edge leaves the position as it was.
      if (def && def->RightEdge != UndefinedProp && column(def->RightEdge) > lastColumn)
        lastColumn = column(def->RightEdge);
      cell = cellEnd + 1;
      ++cellIndex;
    }
    const int32_t columns = static_cast<int32_t>(edges.size()) - 1;
    if (row && lastColumn < columns && lastColumn >= 0)
      out += "<td colspan=\"" + std::to_string(columns - lastColumn) + filler;
    if (firstColumn == 0 && lastColumn == columns) fullRow = true;
    if (heightCells) {
      // The row element takes positive heights only, while here the size counts whatever its sign.
      const int32_t height = row ? std::abs(row->Def.Height) : 0;
      out += "<td class=\"" + cellClass("width:0;height:" + EpubEm(height, 22) + ";border:none") + "\"></td>";
    }
    out += "</tr>\r\n";
    p = rowEnd + 1;
  }
  // No row covers every column: an empty row fixes the grid.
  if (!fullRow) {
    out += "<tr style=\"height:0;border:none\">";
    // One cell per column, 3 for 4 edges, without colspan. This gives the reading program a row
    // from which it can tell every column, and its height of 0 keeps it out of sight.
    for (size_t i = 1; i < edges.size(); ++i) out += "<td" + filler.substr(1);
    if (heightCells) out += "<td class=\"" + cellClass("width:0;height:0;border:none") + "\"></td>";
    out += "</tr>\r\n";
  }
  out += "</table>\r\n";
}
