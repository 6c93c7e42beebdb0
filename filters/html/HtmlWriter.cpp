// The HTML writer's page: the common paragraph rule, the head, the stories,
// paragraphs with their borders, shading, list labels and drop caps, text
// runs, tabs and breaks, and links, bookmarks and notes.
#include "filters/html/HtmlWriter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Tabs.h"
#include "document/model/formats/TableRow.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "document/layout/units/LayoutUnits.h"
#include "filters/html/HtmlColors.h"
#include "filters/html/HtmlFormatCss.h"
#include "filters/html/internal/HtmlWriteState.h"
#include "foundation/controls/ColorContrast.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "foundation/files/UrlUtils.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"

namespace fs = std::filesystem;

namespace {

// Stored spacing value that stands for automatic; EffectiveParFormat replaces it before a format
// is compared or written.
constexpr int32_t AutoSpacing = -20;
// Bit 31 lies outside the 24 colour bits, so the value cannot collide with a real page colour.
constexpr uint32_t NoPageColor = 0x80000000;
// A bookmark the program keeps for itself (caret, writing target).
constexpr uint8_t PrivateBookmarkFlag = 0x02;

const char* const Generator = "Kestrane Word Processor 4.4.5.6, https://www.kestrane.example/";

// Keeps the slash, so a file name can be appended directly: /w/page.html gives /w/. Without a
// slash the result is empty.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsBreakChar(char16_t kind) { return kind == chColumnBreak || kind == chLineBreak || kind == chPageBreak; }

bool IsEndChar(char16_t kind) {
  return kind == chParMark || kind == chSectionBreak || kind == chCellEnd || kind == chRowEnd;
}

// True when the item at p (format codes and field marks skipped) ends a
// paragraph or is a break.
bool EndOrBreakFollows(const uint8_t* p, const uint8_t* e) {
  for (; p < e; p += ItemSizeAt(p)) {
    if (!IsCodeAt(p)) return false;
    const uint8_t code = CodeAt(p);
    if (IsFormatCode(code) || IsFieldMark(code)) continue;
    if (code == icSectionBreak || code == icCellEnd || code == icRowEnd) return true;
    if (code != icSpecialChar) return false;
    const char16_t kind = static_cast<char16_t>(CodeValueAt(p) & 0xFF);
    return IsEndChar(kind) || IsBreakChar(kind);
  }
  return true;
}

// The note mark between a note field's start (at p) and its end shows the
// automatic number: a special character 16 directly inside it.
bool IsAutoNumbered(const TField* field, const uint8_t* p, const uint8_t* e) {
  // Counts open fields nested inside the note field. A mark at depth 1 or more belongs to an inner
  // field and does not count. The field's own end mark is tested before the depth changes and
  // stops the search.
  int depth = 0;
  for (; p < e; p += ItemSizeAt(p)) {
    if (!IsCodeAt(p)) continue;
    const uint8_t code = CodeAt(p);
    const int32_t value = CodeValueAt(p);
    if (code == icFieldEnd && static_cast<uint32_t>(value) == field->Handle()) return false;
    if (code == icFieldStart) ++depth;
    if (code == icFieldEnd && depth > 0) --depth;
    if (depth == 0 && code == icSpecialChar && (value & 0xFF) == chNoteReference) return true;
  }
  return false;
}

bool StartsWithLowerCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Frequency tables of formats: the weight of each distinct record, and the
// one that first reached the highest weight.
template <class T>
class TFormatVotes {
 public:
  void Add(const T& format, int64_t weight) {
    if (weight <= 0) return;
    // Formats are compared byte for byte, so T must be a plain record in which equal values have
    // equal bytes.
    const std::string key(reinterpret_cast<const char*>(&format), sizeof format);
    auto [at, added] = FWeights.emplace(key, 0);
    at->second += weight;
    // Strictly greater, so on a tie the earlier leader stays: A with 5 keeps its place when B
    // reaches 5 and loses it when B reaches 6.
    if (at->second > FBestWeight) {
      FBestWeight = at->second;
      FBest = format;
    }
  }
  bool Empty() const { return FBestWeight == 0; }
  const T& Best() const { return FBest; }

 private:
  std::map<std::string, int64_t> FWeights;
  int64_t FBestWeight = 0;
  T FBest{};
};

// The view is switched to draft and paginated while writing, so that every
// paragraph has its lines; it is put back on every path.
class TDraftViewScope {
 public:
  explicit TDraftViewScope(TDoc& doc) : D(doc) {
    // Views other than print layout, and a temporary view already in force, are left alone;
    // Entered records that there is something to undo.
    if (DocView(D).ViewMode == vmPrintLayout && !DocCore(D).Mode(mfTempViewMode)) {
      DocView(D).EnterTempViewMode(vmDraft);
      Entered = true;
    }
    // Runs whether or not the view was switched: without lines WriteTab can neither measure a tab
    // nor tell which stop it reaches.
    GetDocViewService().PaginateToEnd(D);
  }
  ~TDraftViewScope() {
    if (Entered) DocView(D).LeaveTempViewMode(true);
  }
  TDraftViewScope(const TDraftViewScope&) = delete;
  TDraftViewScope& operator=(const TDraftViewScope&) = delete;

 private:
  TDoc& D;
  bool Entered = false;
};

}  // namespace

// Turns a link address into an href value, or returns an empty string when no link may be written;
// HandleFieldMark then leaves the field as plain text. Tried in order: anchor in the page, scheme,
// web or mail address, file path.
std::string HtmlLinkTarget(const std::string& raw, const std::string& pageFolder, const std::string& documentFolder) {
  std::string address = raw;
  while (!address.empty() && static_cast<unsigned char>(address.front()) <= ' ') address.erase(0, 1);
  while (!address.empty() && static_cast<unsigned char>(address.back()) <= ' ') address.pop_back();
  if (address.empty()) return std::string();
  if (address[0] == '#') return address;
  // A scheme: letters, digits, "+", "-" or "." before the first ":" (one
  // letter is a drive, not a scheme).
  const size_t colon = address.find(':');
  size_t schemeEnd = 0;
  while (schemeEnd < address.size() &&
         (std::isalnum(static_cast<unsigned char>(address[schemeEnd])) || address[schemeEnd] == '+' ||
          address[schemeEnd] == '-' || address[schemeEnd] == '.'))
    ++schemeEnd;
  // Browsers drop control characters and blanks inside a scheme, so a
  // "java\tscript:" must count as a scheme too.
  std::string squeezed;
  for (size_t i = 0; i < address.size() && address[i] != ':'; ++i)
    if (static_cast<unsigned char>(address[i]) > ' ') squeezed += address[i];
  // For java, a tab and script, the colon is at 11, the valid letters stop at 4 and the squeezed
  // name has 10 characters. As 10 is less than 11, it is taken as the scheme javascript. A colon
  // at 1 is a drive and falls through to the file path.
  if (colon != std::string::npos && colon > 1 && (schemeEnd == colon || squeezed.size() < colon)) {
    std::string scheme;
    for (const char c : squeezed) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only these schemes become links; any other scheme ends in the empty result below.
    if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp" || scheme == "file")
      return address;
    return std::string();
  }
  if (colon == std::string::npos && (StartsWithLowerCase(address, "www.") || IsWebAddress(address))) {
    // A mail address is no web page.
    if (address.find('@') != std::string::npos && address.find('/') == std::string::npos) return "mailto:" + address;
    return "http://" + address;
  }
  // A file path.
  std::string path = address;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 2 && path[1] == ':') return "file:///" + path;
  fs::path absolute = fs::path(path).is_absolute() || pageFolder.empty() ? fs::path(path) : fs::path(pageFolder) / path;
  // Works on the text alone, folding . and .. parts, so the target need not exist on disk.
  absolute = absolute.lexically_normal();
  if (!documentFolder.empty() && absolute.is_absolute()) {
    // From document folder /home/doc/ the target /home/pics/a.htm becomes ../pics/a.htm. An empty
    // result means that no relative path exists, and the absolute one is used.
    const fs::path relative = absolute.lexically_relative(documentFolder);
    if (!relative.empty()) return relative.generic_string();
  }
  return absolute.generic_string();
}

// Write hands its output over in one call at its very end, so an exception while the page is being
// built leaves no half-written page.
int WriteHtml(TWriterContext& context) {
  // The writer puts the view back on every path; what stopped it is
  // reported by the save pipeline as a failed save.
  try {
    THtmlWriter writer(context);
    writer.Write();
  } catch (const std::exception&) {
    return srFailed;
  }
  return srWritten;
}

void RegisterHtmlWriter() { RegisterDocWriter(dfHtml, &WriteHtml); }

THtmlWriter::THtmlWriter(TWriterContext& save) : Save(save), D(save.Doc) {}

THtmlWriter::~THtmlWriter() = default;

// Collects the whole page in Html. The order matters: the draft view gives paragraphs their lines
// and spacing, PrepareCommonStyle reads these and fills the common rule, anchors and note numbers,
// and only then can the head and the stories be written.
void THtmlWriter::Write() {
  const TDocSavingOptions& o = Save.Options;
  Fragment = (o.Flags & sfFragment) != 0;
  if (o.Destination == sdFile && !o.FileName.empty()) {
    std::error_code ec;
    const std::string page = fs::absolute(o.FileName, ec).lexically_normal().string();
    PageFolder = FolderOf(page);
    std::string name = page.substr(PageFolder.size());
    // For /w/page.html the folder is /w/, the stem page and the picture folder page_files. A
    // leading dot does not start an extension.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    PageStem = name;
    PictureFolderName = name + "_files";
  }
  DocumentFolder = FolderOf(DocFiles(D).FilePath);
  // The setup describes a page on disk, so it is taken only when a page folder is known.
  if (!PageFolder.empty()) Setup = CurrentHtmlPageSetup();
  const TDraftViewScope view(D);
  const int32_t mainEnd = DocCore(D).GetStoryEnd(stMain);
  // The inner max keeps the bounds in order when the story end is negative, which clamp requires.
  LastMainPar = std::clamp(o.Range.End.Pos.Par, 0, std::max(0, mainEnd));
  const int32_t firstMain = std::clamp(o.Range.Start.Pos.Par, 0, LastMainPar);

  PrepareCommonStyle();
  if (!Fragment) Html += "<!DOCTYPE html>\r\n";
  Html += "<html>\r\n";
  WriteHead();
  std::string body = "<body";
  if (!Fragment && SaveAsWebOptions.BkClr != NoPageColor)
    body += " bgcolor=\"" + ColorToCss(SaveAsWebOptions.BkClr & 0xFFFFFF) + "\"";
  if (!Fragment) WriteBackgroundPicture(body);
  Html += body + ">\r\n";
  if (Fragment) Html += "<!--StartFragment-->\r\n\r\n";

  Story = stMain;
  WriteStory(firstMain, LastMainPar);
  // The note stories are written whole, whatever range of the main story is saved.
  for (const int story : {stFootnotes, stEndnotes}) {
    if (DocCore(D).StoryCounts[story] <= 0) continue;
    Story = story;
    Html += "<p>&nbsp;</p>\r\n<hr align=\"left\" size=\"1\" width=\"33%\">\r\n";
    WriteStory(DocCore(D).StoryStart(story), DocCore(D).GetStoryEnd(story));
  }
  Story = stMain;

  if (Fragment) Html += "\r\n<!--EndFragment-->\r\n";
  Html += "</body>\r\n</html>";
  Save.OutputWriteBytes(Html.data(), Html.size());
}

// ---- The common paragraph rule

namespace {

TParFormat EffectiveParFormat(TDoc& doc, int32_t index) {
  TPar& par = *DocCore(doc).GetPar(index);
  TParFormat f = par.Format;
  // A laid-out paragraph carries its resolved spacing in SpaceBefore and SpaceAfter, which replace
  // the stored values in this copy.
  if (par.Flags & pfLaidOut) {
    ParFormatSetProp(f, ppSpaceBefore, par.SpaceBefore);
    ParFormatSetProp(f, ppSpaceAfter, par.SpaceAfter);
    return f;
  }
  // Without layout: automatic spacing is 14 points, none before the first
  // paragraph of a story.
  const int story = DocCore(doc).GetStoryOfPar(index);
  if (ParFormatGetProp(f, ppSpaceBefore) == AutoSpacing)
    ParFormatSetProp(f, ppSpaceBefore, index == DocCore(doc).StoryStart(story) ? 0 : 280);
  if (ParFormatGetProp(f, ppSpaceAfter) == AutoSpacing) ParFormatSetProp(f, ppSpaceAfter, 280);
  return f;
}

}  // namespace

// One pass over the paragraphs does two jobs. It numbers the automatic notes, and it finds the
// most frequent paragraph and character formats, which become the p rule in the head; later output
// states just the differences from it.
void THtmlWriter::PrepareCommonStyle() {
  DocFields(D).RebuildFieldIndex();
  const int32_t fieldCount = DocFields(D).FieldCount();
  // The field's position in the index becomes its anchor, so field 12 gets the id _12. The index
  // has to be rebuilt first, or the numbers would follow an old state of the document.
  for (int32_t i = 0; i < fieldCount; ++i) Anchors[DocFields(D).GetField(i)] = i;

  TFormatVotes<TParFormat> parVotes;
  TFormatVotes<TCharFormat> charVotes;
  int32_t noteCounters[2] = {0, 0};
  const int32_t last = std::max(DocCore(D).GetStoryEnd(stMain),
                                std::max(DocCore(D).GetStoryEnd(stFootnotes), DocCore(D).GetStoryEnd(stEndnotes)));
  for (int32_t index = 0; index <= last && index < DocCore(D).ParCount(); ++index) {
    TPar& par = *DocCore(D).GetPar(index);
    par.Normalize();
    parVotes.Add(EffectiveParFormat(D, index), 1);
    TCharFormat current = GetDefaultCharFormat();
    // Automatic colour is resolved to the colour that would be shown, so text on a dark background
    // can vote for another format than text on white.
    current[cpColor] = AutoTextColor(current[cpColor], index);
    // Items seen since the last format code. Ten plain characters, a bold code and four more give
    // 10 votes to plain and 4 to bold.
    int64_t run = 0;
    const uint8_t* p = par.Text->Data();
    const uint8_t* e = p + par.Text->Length();
    for (; p < e; p += ItemSizeAt(p)) {
      if (!IsCodeAt(p)) {
        ++run;
        continue;
      }
      const uint8_t code = CodeAt(p);
      const int32_t value = CodeValueAt(p);
      if (IsObjectCode(code)) {
        ++run;
      } else if (IsFormatCode(code)) {
        // The vote goes to the format in force before the code, so it has to be cast before the
        // change.
        charVotes.Add(current, run);
        run = 0;
        current[code] = code == cpColor ? AutoTextColor(value, index) : value;
      } else if (code == icFieldStart) {
        TField* field = TField::FromHandle(static_cast<uint32_t>(value));
        if (field && field->Kind == fkNoteReference && IsAutoNumbered(field, p + InlineCodeSize, e)) {
          const int kind = field->NoteClass == 1 ? 1 : 0;
          NoteNumbers[field] = ++noteCounters[kind];
        }
      }
    }
    charVotes.Add(current, run);
  }

  TParFormat common = parVotes.Empty() ? GetDefaultParFormat() : parVotes.Best();
  for (const int n : {ppSpaceBefore, ppSpaceAfter})
    if (ParFormatGetProp(common, n) == AutoSpacing || ParFormatGetProp(common, n) == UndefinedProp)
      ParFormatSetProp(common, n, 0);
  CommonPar = common;
  TParFormat rulePar = common;
  // Defaults are left out of the rule, but the spacing is put back: browsers give p margins of
  // their own, so even a zero has to be stated.
  ParFormatRemoveEqual(rulePar, GetDefaultParFormat());
  ParFormatCopyProp(rulePar, common, ppSpaceBefore);
  ParFormatCopyProp(rulePar, common, ppSpaceAfter);

  TCharFormat commonChar = charVotes.Empty() ? GetDefaultCharFormat() : charVotes.Best();
  // A text decoration on p reaches the text inside and an inner span cannot cancel it, so
  // underline and strikes stay out of the rule. The runs that have them then differ from
  // CommonChar and state them themselves.
  commonChar[cpUnderline] = 0;
  commonChar[cpStrike] = 0;
  commonChar[cpDoubleStrike] = 0;
  commonChar[cpHighlight] = AutoColor;
  CommonChar = commonChar;
  TCharFormat ruleChar = commonChar;
  CharFormatRemoveEqual(ruleChar, GetDefaultCharFormat());
  // Font and size are stated even when they equal the defaults, since the browser's defaults are
  // its own.
  ruleChar[cpFont] = commonChar[cpFont];
  ruleChar[cpSize] = commonChar[cpSize];
  const std::string parPart = TrimCssList(ParFormatToCss(rulePar));
  const std::string charPart = TrimCssList(CharFormatToCss(ruleChar, true, 0, commonChar[cpSize]).Open);
  CommonRule = parPart;
  if (!parPart.empty() && !charPart.empty()) CommonRule += ';';
  CommonRule += charPart;
}

void THtmlWriter::WriteHead() {
  Html += "<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n";
  Html += "<meta name=\"Generator\" content=\"";
  Html += Generator;
  Html += "\">\r\n";
  const TDocProps& props = DocInfo(D).Properties;
  // A page setup replaces the document properties as a whole: an empty title there leaves the tag
  // out and does not fall back to the document's.
  const std::u16string& title = Setup ? Setup->Title : props.Title;
  const std::u16string& author = Setup ? Setup->Author : props.Author;
  const std::u16string& keywords = Setup ? Setup->Keywords : props.Keywords;
  if (!title.empty()) Html += "<title>" + HtmlEscapeText(title) + "</title>\r\n";
  if (!author.empty()) Html += "<meta name=\"Author\" content=\"" + HtmlAttrValue(author) + "\">\r\n";
  if (!keywords.empty()) Html += "<meta name=\"keywords\" content=\"" + HtmlAttrValue(keywords) + "\">\r\n";
  if (!CommonRule.empty()) Html += "<style>p{" + CommonRule + "}</style>\r\n";
  Html += "</head>\r\n";
}

// ---- Stories and paragraphs

void THtmlWriter::WriteStory(int32_t first, int32_t last) {
  int32_t index = first;
  while (index <= last && index < DocCore(D).ParCount()) {
    if (DocTables(D).IsTablePar(index)) {
      // WriteTable returns the index to go on from; the max guarantees progress even if it returns
      // the same one.
      index = std::max(WriteTable(index), index + 1);
      continue;
    }
    // The document's closing paragraph without a mark is no paragraph.
    if (index == last && index > first && DocCore(D).GetParLength(index) == 0) break;
    WriteParagraph(index);
    ++index;
  }
}

// Writes border div, shading div and p in that order and closes them in reverse. Html receives
// finished markup, Pending the content in the current format; FlushRun moves the second to the
// first and has to run before a closing tag is added.
void THtmlWriter::WriteParagraph(int32_t index) {
  TPar& par = *DocCore(D).GetPar(index);
  par.Normalize();
  // FlushRun, OpenLink and HandleFieldMark take the paragraph from here to resolve automatic
  // colours.
  CurrentPar = index;

  // Border group.
  bool closeBorder = false;
  const int32_t setIndex = ParFormatGetProp(par.Format, ppBorderSet);
  if (setIndex > 0 && setIndex != UndefinedProp)
    if (const TBorderSet* set = GetBorderSet(setIndex)) {
      // A border group shares one box. For paragraphs 4 to 6 the div opens at 4, a between line,
      // if the set has one, goes before 5 and 6, and the div closes after 6.
      int32_t first = index, last = index;
      DocFormats(D).GetBorderGroup(index, first, last);
      const TBorderSide* s = set->Sides;
      if (index == first) {
        Html +=
            "<div style=\"" +
            HtmlAttrValue8(BorderSetToCss(s[bsLeft], s[bsRight], s[bsTop], s[bsBottom]) +
                           PaddingToCss(s[bsLeft].Spacing, s[bsRight].Spacing, s[bsTop].Spacing, s[bsBottom].Spacing)) +
            "\">\r\n";
      } else if (s[bsBetween].Style != BorderNone) {
        Html += "<div style=\"" + BorderSideToCss(s[bsBetween], "border-top") +
                "padding-bottom:" + TwipsToCssPt(s[bsBetween].Spacing) + "\"></div>\r\n";
      }
      closeBorder = index == last;
    }
  // Shading.
  const int32_t shading = ParFormatGetProp(par.Format, ppShading);
  const bool shaded = shading != UndefinedProp && shading != AutoColor;
  if (shaded) Html += "<div style=\"background:" + ColorToCss(static_cast<TColor>(shading) & 0xFFFFFF) + "\">\r\n";

  // What equals the common rule is already said by it, so a typical paragraph is a bare p.
  TParFormat own = EffectiveParFormat(D, index);
  ParFormatRemoveEqual(own, CommonPar);
  const std::string css = TrimCssList(ParFormatToCss(own));
  Html += css.empty() ? std::string("<p>") : "<p style=\"" + css + "\">";

  // Floating shapes anchored here.
  if (par.FloatingShapes)
    for (int i = 0; i < par.FloatingShapes->Count(); ++i)
      if (TShape* shape = TShape::FromHandle(static_cast<uint32_t>(par.FloatingShapes->IntItem(i)));
          shape && shape->IsFloating())
        WriteShape(*shape, index, DocTables(D).IsTablePar(index), false);

  TCharFormat start = GetDefaultCharFormat();
  start[cpColor] = AutoTextColor(start[cpColor], index);
  LineStart = true;
  // The list label, as text in its own format.
  const int32_t list = ParFormatGetProp(par.Format, ppList);
  const bool inList = list != 0 && list != UndefinedProp;
  if (inList && par.ListLabel && par.ListLabel->CharCount > 0) {
    Current = start;
    const TMemory& label = *par.ListLabel->Text;
    WriteItems(index, label.Data(), label.Data() + label.Length(), true);
    // Pending text takes its format from Current, so the label has to be flushed before Current is
    // reset for the paragraph's text.
    FlushRun();
  }
  // Drop cap.
  DropCap = nullptr;
  // The span is closed by the field's end mark in HandleFieldMark, or below when no end mark was
  // met in this paragraph. Scratch supplies the gap to the text in twips.
  if (TField* dropCap = DocFormats(D).GetDropCapField(index); dropCap && dropCap->Kind == fkDropCap) {
    DropCap = dropCap;
    Html += "<span style=\"float:left;margin-right:" + TwipsToCssPt(dropCap->Scratch) + "\">";
  }
  Current = start;
  const TMemory& text = *par.Text;
  WriteItems(index, text.Data(), text.Data() + text.Length(), false);
  FlushRun();
  if (DropCap) {
    Html += "</span>";
    DropCap = nullptr;
  }
  if (OpenLinkField) {
    // A link that runs on into the next paragraph ends here, and with it
    // the number it stood for.
    Html += "</a>";
    if (Suppressed == OpenLinkField) Suppressed = nullptr;
    OpenLinkField = nullptr;
  }
  // A browser gives an empty p no line, so a paragraph with at most its own mark gets a
  // non-breaking space in the mark's format, which sets the height. Underline is dropped, as it
  // would show under the space.
  if (par.CharCount <= 1 && !inList) {
    TCharFormat mark = Current;
    CharFormatRemoveEqual(mark, CommonChar);
    mark[cpColor] = UndefinedProp;
    mark[cpUnderline] = UndefinedProp;
    const TCssRun run = CharFormatToCss(mark, false, AutoTextColor(AutoColor, index), CommonChar[cpSize]);
    Html += run.Open.empty() ? std::string("<span>&nbsp;</span>") : run.Open + "&nbsp;" + run.Close;
  }
  Html += "</p>\r\n";
  if (shaded) Html += "</div>\r\n";
  if (closeBorder) Html += "</div>\r\n";
}

// Text gathers in run, goes through WriteTextRun to Pending and reaches Html at the next FlushRun.
// ci counts characters and object codes but not format codes or field marks, and serves WriteTab
// as the position in the line layout.
void THtmlWriter::WriteItems(int32_t index, const uint8_t* p, const uint8_t* e, bool label) {
  std::u16string run;
  int32_t ci = 0;
  int32_t tabs = 0;
  const auto flushText = [&] {
    if (run.empty()) return;
    WriteTextRun(run, index);
    run.clear();
  };
  for (; p < e; p += ItemSizeAt(p)) {
    if (!IsCodeAt(p)) {
      run += CharAt(p);
      ++ci;
      continue;
    }
    flushText();
    const uint8_t code = CodeAt(p);
    const int32_t value = CodeValueAt(p);
    if (IsFormatCode(code)) {
      // A code that repeats the value in force would only split the run into two spans.
      if (Current[code] == (code == cpColor ? AutoTextColor(value, index) : value)) continue;
      FlushRun();
      Current[code] = code == cpColor ? AutoTextColor(value, index) : value;
      continue;
    }
    if (IsFieldMark(code)) {
      if (TField* field = TField::FromHandle(static_cast<uint32_t>(value))) {
        // HandleFieldMark writes tags straight to Html; text still pending would land behind them.
        FlushRun();
        HandleFieldMark(field, code == icFieldStart, p + InlineCodeSize, e);
      }
      continue;
    }
    const int32_t at = ci++;
    switch (code) {
      case icSpecialChar: {
        const char16_t kind = static_cast<char16_t>(value & 0xFF);
        if (IsBreakChar(kind)) {
          Pending += "<br>";
          // A br as the last thing in a block makes no new line in a browser, so the non-breaking
          // space gives the empty line something to show.
          if (EndOrBreakFollows(p + InlineCodeSize, e)) Pending += "&nbsp;";
          LineStart = true;
        } else if (kind == chTab) {
          WriteTab(index, at, tabs++, label);
          LineStart = false;
        } else if (kind == chNonBreakingSpace) {
          Pending += "&nbsp;";
          LineStart = false;
        } else if (kind == chNonBreakingHyphen) {
          Pending += "\u2011";
          LineStart = false;
        } else if (kind == chOptionalHyphen) {
          Pending += "&shy;";
        } else if (IsEndChar(kind)) {
          LineStart = true;
        }
        break;
      }
      case icSectionBreak:
      case icCellEnd:
      case icRowEnd: LineStart = true; break;
      case icShape:
        if (TShape* shape = TShape::FromHandle(static_cast<uint32_t>(value)))
          WriteShape(*shape, index, DocTables(D).IsTablePar(index), label);
        LineStart = false;
        break;
      default: break;
    }
  }
  flushText();
}

void THtmlWriter::WriteTextRun(std::u16string_view text, int32_t index) {
  // While Suppressed is set, a generated note number stands in for the stored text.
  if (Suppressed || text.empty()) return;
  if (LineStart) {
    // Browsers drop spaces at the start of a line, so two spaces and ab become two non-breaking
    // spaces and ab.
    size_t spaces = 0;
    while (spaces < text.size() && text[spaces] == u' ') ++spaces;
    for (size_t i = 0; i < spaces; ++i) Pending += "&nbsp;";
    text.remove_prefix(spaces);
    LineStart = false;
    if (text.empty()) return;
  }
  const TRegFont* font = RegFontFromHandle(Current[cpFont]);
  if (font && font->Symbol) {
    for (const char16_t c : text) WriteSymbolGlyph(c, index);
    return;
  }
  const std::string escaped = HtmlEscapeText(text);
  // Between the marks of a symbol field its own font overrides that of the run.
  if (SymbolField && !SymbolFont.empty())
    Pending += "<span style=\"font-family:" + HtmlAttrValue8(CssFontFamily(SymbolFont)) + "\">" + escaped + "</span>";
  else
    Pending += escaped;
}

// HTML text has no tab stops, so a tab becomes as many filler characters as fit its measured
// width. The ordinal, counted from 0, picks the stop when no layout exists.
void THtmlWriter::WriteTab(int32_t index, int32_t charIndex, int32_t ordinal, bool label) {
  TPar& par = label ? *DocCore(D).GetPar(index)->ListLabel : *DocCore(D).GetPar(index);
  // Without line layout, one non-breaking space.
  int32_t widthTwips = -1;
  int32_t startTwips = INT32_MIN;
  if ((par.Flags & pfLaidOut) && par.Lines && par.GetLineCount() > 0) {
    const int32_t lineIndex = par.FindLineOfChar(charIndex, 0, false);
    if (lineIndex >= 0 && lineIndex < par.Lines->Count()) {
      const TLine* line = static_cast<const TLine*>(par.Lines->Items(lineIndex));
      // Position of the tab within its line. The difference between the edges after and before it
      // is its width, converted from zoomed units to twips.
      const int32_t n = charIndex - line->FirstChar;
      if (line->XArray && n >= 0 && n < line->Count) {
        widthTwips = DocUnitsToTwips(line->XBefore(n + 1) - line->XBefore(n), DocZoom(&D));
        startTwips = DocUnitsToTwips(line->XBefore(n), DocZoom(&D)) - ParFormatGetProp(par.Format, ppLeftIndent);
      }
    }
  }
  // The tab stop's leader decides the filler: period, hyphen, underscore.
  // With lines the stop is the one the tab reaches; without, the stops are
  // taken in order.
  uint8_t leader = tlNone;
  const int32_t tableIndex = ParFormatGetProp(DocCore(D).GetPar(index)->Format, ppTabTable);
  if (!label && tableIndex > 0 && tableIndex != UndefinedProp) {
    const TTabTable& table = GetTabManager().Get(tableIndex);
    if (startTwips != INT32_MIN) {
      // One twip past the start, so a tab that begins at 720 looks from 721 on and does not take a
      // stop at 720.
      const TTabStop stop = NextTabStop(table, startTwips + 1);
      if (TabStopPos(stop) != NoTabPos) leader = TabStopLeader(stop);
    } else if (ordinal < table.Count()) {
      leader = TabStopLeader(table.Stop(ordinal));
    }
  }
  const char* filler = "&nbsp;";
  char16_t fillerChar = u' ';
  if (leader == tlDots) filler = ".", fillerChar = u'.';
  if (leader == tlHyphens) filler = "-", fillerChar = u'-';
  if (leader == tlUnderline) filler = "_", fillerChar = u'_';
  if (widthTwips < 0) {
    Pending += filler;
    return;
  }
  // The filler's width in the current font, measured at one pixel a twip.
  int32_t fillerTwips = 0;
  if (const TRegFont* font = RegFontFromHandle(Current[cpFont])) {
    TBitmap bitmap(1, 1);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font.Name = Utf16ToUtf8(font->Name);
    // Sizes are in half points: the fallback 24 is 12 points, and 24 * 10 gives 240 twips, here
    // 240 pixels.
    const int32_t size = Current[cpSize] > 0 && Current[cpSize] != UndefinedProp ? Current[cpSize] : 24;
    canvas.Font.Height = -std::clamp(size * 10, 1, 200000);
    canvas.Font.Style = (Current[cpBold] > 0 ? fsBold : 0) | (Current[cpItalic] > 0 ? fsItalic : 0);
    fillerTwips = canvas.TextExtentW(std::u16string_view(&fillerChar, 1)).cx;
  }
  // A filler without width (a font without the character) would divide by
  // zero: one filler then.
  const int32_t count = fillerTwips > 0 ? std::min(widthTwips / fillerTwips, 1000) : 1;
  for (int32_t i = 0; i < count; ++i) Pending += filler;
}

// ---- Runs and colours

void THtmlWriter::FlushRun() {
  // Nothing pending means no empty span. Otherwise Pending is wrapped in what Current adds to
  // CommonChar, so a format change has to come after this call.
  if (Pending.empty()) return;
  TCharFormat f = Current;
  CharFormatRemoveEqual(f, CommonChar);
  // The a element already has the usual link colour and underline, or a style that OpenLink gave
  // it, so the usual look is not repeated on the run.
  if (OpenLinkField) {
    if (f[cpColor] == HyperlinkColor(CurrentPar)) f[cpColor] = UndefinedProp;
    if (f[cpUnderline] == static_cast<int32_t>(EditOptions.HLinkULine)) f[cpUnderline] = UndefinedProp;
  }
  // The float places the letter, so a raised or lowered position would shift it a second time.
  if (DropCap) f[cpOffset] = UndefinedProp;
  const TCssRun run = CharFormatToCss(f, false, AutoTextColor(AutoColor, CurrentPar), CommonChar[cpSize]);
  Html += run.Open;
  Html += Pending;
  Html += run.Close;
  Pending.clear();
}

int32_t THtmlWriter::AutoTextColor(int32_t color, int32_t index) const {
  // Backgrounds are tried from the nearest outwards: paragraph shading, table cell, page colour.
  // With none the text is black; otherwise the colour is derived from black to contrast with the
  // background.
  if (color != AutoColor) return color;
  int32_t background = AutoColor;
  if (index >= 0 && index < DocCore(D).ParCount()) {
    const int32_t shading = ParFormatGetProp(DocCore(D).GetPar(index)->Format, ppShading);
    if (shading != UndefinedProp) background = shading;
    if (background == AutoColor && DocTables(D).IsTablePar(index) && !DocTables(D).IsRowEndPar(index))
      if (const TTableRow* row = DocTables(D).GetTableRow(index)) {
        const int32_t cell = DocTables(D).GetCellIndex(index);
        // The cell's own shading (what the page shows behind the text).
        if (cell >= 0 && cell < row->Def.CellCount()) background = row->Def.Cells[cell].BgColor;
      }
  }
  // Write gives a fragment no bgcolor, so the page colour must not count here either.
  if (background == AutoColor && !Fragment && SaveAsWebOptions.BkClr != NoPageColor)
    background = static_cast<int32_t>(SaveAsWebOptions.BkClr & 0xFFFFFF);
  if (background == AutoColor) return 0;
  return static_cast<int32_t>(EnsureContrastColor(clBlack, static_cast<TColor>(background) & 0xFFFFFF, 32));
}

int32_t THtmlWriter::HyperlinkColor(int32_t index) const {
  return AutoTextColor(static_cast<int32_t>(EditOptions.HLinkColor), index);
}

int32_t THtmlWriter::Anchor(const TField* field) const {
  const auto at = Anchors.find(field);
  // -1 for a field that was not in the index when PrepareCommonStyle ran.
  return at == Anchors.end() ? -1 : at->second;
}

std::u16string THtmlWriter::NoteNumberText(TField* reference) const {
  const auto at = NoteNumbers.find(reference);
  if (at == NoteNumbers.end()) return std::u16string();
  int32_t style = 0;
  // The first section's number format serves for every note of its class.
  if (DocSections(D).SectionCount() > 0)
    if (const TSection* section = DocSections(D).GetSection(0))
      style = reference->NoteClass == 1 ? section->Endnotes.NumberFormat : section->Footnotes.NumberFormat;
  return FormatNumberInStyle(at->second, style);
}

// ---- Fields

void THtmlWriter::HandleFieldMark(TField* field, bool start, const uint8_t* next, const uint8_t* end) {
  const auto anchorText = [&](const TField* f) { return "_" + std::to_string(Anchor(f)); };
  // The format codes right after the mark (other marks skipped).
  const auto applyFollowing = [&](TCharFormat& f) {
    // Looks ahead without moving the caller's position; WriteItems meets the same codes again
    // later. The loop sees nothing but codes, so the step is fixed, and the first character or
    // other code ends it.
    for (const uint8_t* q = next; q < end && IsCodeAt(q); q += InlineCodeSize) {
      const uint8_t code = CodeAt(q);
      if (IsFormatCode(code))
        f[code] = code == cpColor ? AutoTextColor(CodeValueAt(q), CurrentPar) : CodeValueAt(q);
      else if (!IsFieldMark(code))
        break;
    }
  };
  // Link, suppression, symbol font and drop cap are each ended by the field that set them, so the
  // end of an inner field does not close an outer link.
  if (!start) {
    if (field == Suppressed) Suppressed = nullptr;
    if (field == OpenLinkField) {
      Html += "</a>";
      OpenLinkField = nullptr;
    }
    if (field == SymbolField) {
      SymbolField = nullptr;
      SymbolFont.clear();
    }
    if (field->Kind == fkField && field->TypeId == ftToc) InToc = false;
    if (field->Kind == fkNoteBody && field == CurrentNoteBody) CurrentNoteBody = nullptr;
    if (field->Kind == fkDropCap && field == DropCap) {
      Html += "</span>";
      DropCap = nullptr;
    }
    return;
  }
  switch (field->Kind) {
    case fkField: {
      const uint8_t type = field->TypeId;
      if (type == ftToc) InToc = true;
      if (type == ftSymbol) {
        int32_t charCode = 0;
        SymbolFont.clear();
        ParseSymbolField(field->Code, charCode, SymbolFont);
        SymbolField = field;
      }
      const bool linking =
          type == ftHyperlink || ((type == ftPageRef || type == ftNoteRef) && field->HasHyperlinkSwitch());
      // An a element cannot hold another, so a link field inside an open link adds only its text.
      if (!linking || OpenLinkField) break;
      std::string target;
      std::u16string tip;
      bool autoNote = false;
      TField* noteRef = nullptr;
      if (type == ftHyperlink) {
        const THyperlinkParts parts = ParseHyperlinkField(field->Code);
        std::u16string address = parts.Address;
        if (address.size() >= 4 && StartsWithLowerCase(Utf16ToUtf8(address.substr(0, 4)), "www."))
          address = u"http://" + address;
        target = Utf16ToUtf8(AppendBookmarkAnchor(address, parts.Bookmark));
        tip = parts.ScreenTip;
      } else if (type == ftPageRef) {
        const TRefSwitches sw = ParsePageRefSwitches(field->Code);
        if (!sw.Bookmark.empty()) target = "#" + Utf16ToUtf8(sw.Bookmark);
      } else {
        const TRefSwitches sw = ParseNoteRefSwitches(field->Code);
        // The first note reference with a body inside the bookmark gives the target, namely the
        // body's anchor.
        if (TField* bookmark = sw.Bookmark.empty() ? nullptr : DocFields(D).FindBookmark(sw.Bookmark))
          if (const TTextRange* range = DocFields(D).GetFieldRangePtr(bookmark))
            for (TField* inside : DocFields(D).GetFieldsInRange(*range))
              if (inside->Kind == fkNoteReference && inside->Link) {
                noteRef = inside;
                break;
              }
        if (noteRef) {
          target = "#" + anchorText(noteRef->Link);
          autoNote = NoteNumbers.count(noteRef) > 0;
        }
      }
      if (target.empty()) break;
      const std::string safe = HtmlLinkTarget(target, PageFolder, DocumentFolder);
      if (safe.empty()) break;
      // A copy, because the codes after the mark have not been reached yet, while OpenLink needs
      // the look of the link's text beforehand.
      TCharFormat linkFormat = Current;
      applyFollowing(linkFormat);
      OpenLink(field, safe, tip, linkFormat);
      if (autoNote) {
        Pending += HtmlEscapeText(NoteNumberText(noteRef));
        // The number just written replaces the stored result, which WriteTextRun skips until the
        // field ends.
        Suppressed = field;
        LineStart = false;
      }
      break;
    }
    case fkBookmark:
      if ((field->Flags & PrivateBookmarkFlag) || field->Code.empty()) break;
      // Inside a link the id goes on a span, since an a element may not be nested.
      Html += OpenLinkField ? "<span id=\"" + HtmlAttrValue(field->Code) + "\"></span>"
                            : "<a id=\"" + HtmlAttrValue(field->Code) + "\"></a>";
      break;
    case fkNoteBody:
      CurrentNoteBody = field;
      Html +=
          OpenLinkField ? "<span id=\"" + anchorText(field) + "\"></span>" : "<a id=\"" + anchorText(field) + "\"></a>";
      break;
    case fkNoteReference: {
      if (OpenLinkField) {
        Html += "<span id=\"" + anchorText(field) + "\"></span>";
        break;
      }
      // With reference 7 and body 8 this gives the id _7 and a link to #_8; the body has the id _8
      // and its number links back to #_7.
      Html +=
          "<a id=\"" + anchorText(field) + "\"></a><a href=\"#" + (field->Link ? anchorText(field->Link) : "") + "\">";
      OpenLinkField = field;
      if (IsAutoNumbered(field, next, end)) {
        // Changes Current itself, as the number goes out now and has to show the format of the
        // mark. When WriteItems meets these codes they repeat the value in force and cause no
        // further flush.
        applyFollowing(Current);
        Pending += HtmlEscapeText(NoteNumberText(field));
        Suppressed = field;
        LineStart = false;
      }
      break;
    }
    case fkNoteNumber: {
      if (Story != stFootnotes && Story != stEndnotes) break;
      TField* reference = CurrentNoteBody ? CurrentNoteBody->Link : nullptr;
      if (!OpenLinkField && reference) {
        Html += "<a href=\"#" + anchorText(reference) + "\">";
        // The number field owns this link, so its own end mark closes it.
        OpenLinkField = field;
      }
      if (reference && IsAutoNumbered(field, next, end)) {
        applyFollowing(Current);
        Pending += HtmlEscapeText(NoteNumberText(reference));
        Suppressed = field;
        LineStart = false;
      }
      break;
    }
    default: break;
  }
}

// Writes straight to Html, so pending text must have been flushed, as WriteItems does before each
// field mark. A style is added just where the link differs from the link colour and underline in
// the options.
void THtmlWriter::OpenLink(TField* field, const std::string& target, std::u16string_view tip,
                           const TCharFormat& linkFormat) {
  Html += "<a href=\"" + HtmlAttrValue8(HtmlUrlPath(target)) + "\"";
  if (!tip.empty()) Html += " title=\"" + HtmlAttrValue(tip) + "\"";
  const int32_t linkColor = HyperlinkColor(CurrentPar);
  const int32_t linkUnderline = static_cast<int32_t>(EditOptions.HLinkULine);
  int32_t color = linkFormat[cpColor] == UndefinedProp ? AutoTextColor(AutoColor, CurrentPar) : linkFormat[cpColor];
  int32_t underline = linkFormat[cpUnderline] == UndefinedProp ? 0 : linkFormat[cpUnderline];
  // Links in a table of contents are treated as having the usual look, whatever colour and
  // underline their text has.
  if (InToc) {
    color = linkColor;
    underline = linkUnderline;
  }
  const bool strike = linkFormat[cpStrike] > 0 || linkFormat[cpDoubleStrike] > 0;
  const bool colorDiffers = color != linkColor;
  const bool decorationDiffers = underline != linkUnderline || strike;
  if (colorDiffers || decorationDiffers) {
    std::string style;
    if (colorDiffers) style += "color:" + ColorToCss(static_cast<TColor>(color) & 0xFFFFFF) + ";";
    if (decorationDiffers) {
      const bool under = underline != 0;
      // Underline and strike share one CSS property and have to be set together: a struck,
      // underlined link needs both words, as a strike alone would remove the underline.
      style += std::string("text-decoration:") + (under && strike ? "underline line-through"
                                                  : under         ? "underline"
                                                  : strike        ? "line-through"
                                                                  : "none");
    }
    Html += " style=\"" + style + "\"";
  }
  Html += ">";
  OpenLinkField = field;
}
