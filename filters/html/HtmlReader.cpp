/*
 * Turns a page or clipboard HTML into paragraphs, lists, tables, fields and objects of the
 * document. ReadHtml finds where the page starts, brings it to UTF-8, builds the element tree and
 * hands it to THtmlConverter, which walks it depth first. Each element pushes its CSS entries
 * behind those of its ancestors, and its formats come from replaying that whole stack, so later
 * entries win. Table rows are collected until the table ends and lists until the page ends, since
 * later content can still change them. The paste target, sinks and fetcher are shared pointers
 * that must be set before reading.
 */
#include "filters/html/HtmlReader.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "filters/html/HtmlColors.h"
#include "filters/html/HtmlCss.h"
#include "filters/html/HtmlTree.h"
#include "filters/xml/XML.h"
#include "foundation/core/NumberFormat.h"
#include "foundation/files/TempFiles.h"
#include "foundation/files/UrlUtils.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "platform/base/CodePages.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/system/FileAccess.h"

namespace {

// None of these is owned here, and each may be null: without a paste target the document's own
// page is measured, without a list sink the converter makes the lists itself, without an object
// sink pictures and lines are left out, and without a fetcher no web picture is loaded.
const THtmlPasteTarget* gPasteTarget = nullptr;
THtmlListSink* gListSink = nullptr;
THtmlObjectSink* gObjectSink = nullptr;
THtmlWebFetcher* gWebFetcher = nullptr;

// Limits on what one page may make.
constexpr size_t MaxPropEntries = 4096;  // the property list of one element's ancestry
// AddEntry enforces this and the limit above; entries past either one are dropped without an
// error.
constexpr size_t MaxOwnEntries = 256;    // entries one element adds
constexpr size_t MaxStyleRules = 4096;
// Capping a span at what one row can hold also keeps the column sums small.
constexpr int32_t MaxSpan = MaxRowCells;  // column and row spans
constexpr size_t MaxLocalPictureBytes = HtmlMaxPictureBytes;

// Empty text counts as blank, as do control characters and the no-break space.
bool IsBlankText(std::u16string_view text) {
  for (const char16_t c : text)
    if (c > u' ' && c != u'\u00A0') return false;
  return true;
}

// A row of zero height whose cells hold nothing: the row that fixes a
// table's column grid (as this program's pages and those of other word
// processors end a table), which shows nothing and is no row of the text.
bool IsColumnGridRow(const TXML& row) {
  std::string style;
  if (!row.GetAttr("style", style)) return false;
  // Without blanks and in lower case, "HEIGHT: 0pt" becomes "height:0pt", so one search finds
  // every spelling.
  std::string compact;
  for (const char c : style)
    if (static_cast<unsigned char>(c) > ' ') compact += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  bool zeroHeight = false;
  for (size_t at = compact.find("height:0"); at != std::string::npos && !zeroHeight;
       at = compact.find("height:0", at + 1)) {
    // Keeps "line-height:0" from counting: there the character before the match is "-".
    const bool ownName = at == 0 || compact[at - 1] == ';' || compact[at - 1] == '{';
    const size_t after = at + 8;
    // A unit may follow the zero, but "height:0.5pt" is refused because of the "." after it.
    const bool zero =
        after == compact.size() || compact[after] == ';' || (compact[after] >= 'a' && compact[after] <= 'z');
    zeroHeight = ownName && zero;
  }
  if (!zeroHeight || row.Count() == 0) return false;
  // Only blank text and blank cells may stand in the row, and one other element makes it an
  // ordinary row.
  for (int i = 0; i < row.Count(); ++i) {
    const TXML& cell = *row.Child(i);
    if (cell.Tag == HtmlTextTag && IsBlankText(cell.Text)) continue;
    if (cell.Tag != htTd && cell.Tag != htTh) return false;
    if (!IsBlankText(cell.Text)) return false;
    // Even an empty element inside a cell counts as content; only blank text nodes are let
    // through.
    for (int k = 0; k < cell.Count(); ++k)
      if (cell.Child(k)->Tag != HtmlTextTag || !IsBlankText(cell.Child(k)->Text)) return false;
  }
  return true;
}

// Means "not given" for lengths, widths and list types. ComputeHtmlPictureScale tests for
// INT32_MIN itself, so the two have to stay equal.
constexpr int32_t NoValue = INT32_MIN;
// ReadColor puts this in before parsing; finding it afterwards means the text was no colour.
constexpr TColor Unset = 0x80000000;

// Absolute font sizes in half-points.
constexpr int32_t kAbsoluteSizes[] = {15, 20, 24, 27, 36, 48, 72};

// Needs the nine heading tags to be consecutive; the size and margin tables are indexed by tag -
// htH1 as well.
bool IsHeadingTag(int32_t tag) { return tag >= htH1 && tag <= htH9; }

std::string Narrow(std::u16string_view s) { return NarrowCssText(s); }

std::string LowerNarrow(std::u16string_view s) { return LowerCaseAscii(NarrowCssText(s)); }

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string TrimAscii(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return std::string(s);
}

// "%xx" escapes decoded.
std::string PercentDecode(std::string_view s) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // "%41" gives 4 * 16 + 1 = 65, the letter A. An incomplete or non-hexadecimal escape, as in
    // "100%", stays as it is written.
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// The scheme of an address ("" for none): letters, then letters, digits,
// "+", "-" or "." up to a ":"; one letter is a drive, not a scheme.
std::string SchemeOf(std::string_view address) {
  // For "img/a:b.png" the slash before the colon rules a scheme out, so the result is empty.
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon < 2) return std::string();
  for (size_t i = 0; i < colon; ++i) {
    const char c = address[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return std::string();
  }
  return LowerCaseAscii(address.substr(0, colon));
}

// The local path of a "file:" address without a host (or with
// "localhost"); false for any other.
bool FileUrlPath(std::string_view address, std::string& path) {
  if (SchemeOf(address) != "file") return false;
  address.remove_prefix(5);
  if (address.substr(0, 2) == "//") {
    address.remove_prefix(2);
    const size_t slash = address.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string host = LowerCaseAscii(address.substr(0, slash));
    if (!host.empty() && host != "localhost") return false;
    address.remove_prefix(slash);
  }
  if (address.empty() || address[0] != '/') return false;
  // The query and fragment are cut off before decoding, so an encoded "%23" ends up as a "#" in
  // the file name instead of ending it.
  path = std::string(address.substr(0, address.find_first_of("?#")));
  path = PercentDecode(path);
  return true;
}

// The local file a picture address names: a host-less "file:" address, or
// a path without a scheme when the page itself is local (resolved against
// its folder).
bool LocalPicturePath(const std::string& address, const std::string& baseUrl, std::string& path) {
  if (!SchemeOf(address).empty()) return FileUrlPath(address, path);
  std::string basePath;
  // An empty base counts as local but leaves basePath empty, so only an absolute path can be
  // resolved against it.
  const bool localBase = baseUrl.empty() || FileUrlPath(baseUrl, basePath);
  if (!localBase) return false;
  const std::string part = PercentDecode(address.substr(0, address.find_first_of("?#")));
  if (part.empty()) return false;
  if (part[0] == '/') {
    path = part;
    return true;
  }
  if (basePath.empty()) return false;
  // With the page "/home/p/page.html", "img/a.png" becomes "/home/p/img/a.png".
  path = basePath.substr(0, basePath.rfind('/') + 1) + part;
  return true;
}

// A regular file read whole when it is not larger than the limit.
bool ReadLocalFile(const std::string& path, size_t limit, std::string& data) {
  std::unique_ptr<TFileStream> file;
  if (OpenFileShared(path, fmOpenRead | fmShareDenyNone, file) != TFileOpenResult::Opened) return false;
  try {
    const int64_t size = file->Size();
    // An empty file is a failure too: the callers treat success as having bytes.
    if (size <= 0 || static_cast<uint64_t>(size) > limit) return false;
    data.resize(static_cast<size_t>(size));
    file->ReadBuffer(data.data(), data.size());
    return true;
  } catch (...) {
    // The buffer may already have its full size when the read fails, so it is emptied rather than
    // left with bytes that were not read.
    data.clear();
    return false;
  }
}

// The value of a key line of the clipboard header ("SourceURL:"), up to
// the end of its line; the header ends where the HTML begins.
std::string HeaderValue(std::string_view header, std::string_view key) {
  // Takes the first place where the key occurs; a missing key gives an empty string, which means
  // no base address.
  const size_t at = header.find(key);
  if (at == std::string_view::npos) return std::string();
  size_t end = at + key.size();
  while (end < header.size() && header[end] != '\r' && header[end] != '\n') ++end;
  return TrimAscii(header.substr(at + key.size(), end - at - key.size()));
}

// Per element of the walk.
struct TFrame {
  // Frames are locals of Convert, and FPath points at them, so a frame is valid only while its
  // element is being converted.
  TXML* Node = nullptr;
  // False for the element the walk starts from, even when its tag is a block tag, because it has
  // no parent.
  bool Block = false;
  // A demoted block still breaks paragraphs but opens no list, row or cell.
  bool Demoted = false;
  // Set when a line break inside a list item took the place of a new paragraph; ComputeFormats
  // then leaves the paragraph's format alone.
  bool BrokenByLine = false;
  // The element's own result. Convert puts it back into FCur before each child, since the child
  // before has overwritten FCur.
  TCharFormat Format{};
  TColor Background = AutoColor;
  // Opening and closing strings alternate, one pair for each nesting depth, the outermost first.
  std::vector<std::u16string> Quotes;
};

// The cells of a row being built, beside its definition: spans and the
// widths the page asked for (twips, a percentage as its negative,
// NoValue for none).
struct TRowState {
  // The document owns the row, so it outlives this state when FRows is cleared.
  TTableRow* Row = nullptr;
  // These run parallel to the cells of Row->Def; AddCell is what keeps them in step.
  std::vector<int32_t> ColSpan, RowSpan, Width;
  // Per cell, the sides (bits 1 << side) its own style sets.
  std::vector<uint8_t> OwnSides;
};

// Converts one tree with a single call of Run. FProps and FPath act as stacks that Convert grows
// on entering an element and cuts back on leaving it, so whatever returns early from Convert has
// to do so before they are touched.
class THtmlConverter {
 public:
  THtmlConverter(TReaderContext& context, THtmlTagTable& tags, std::string baseUrl)
      : FContext(context), FDoc(context.Doc), FTags(tags), FBaseUrl(std::move(baseUrl)) {}

  void Run(TXML* root) {
    SetUp();
    TXML* html = FindChildByTag(root, htHtml);
    ReadStyleSheet(html ? FindChildByTag(html, htHead) : nullptr);
    TXML* body = html ? FindChildByTag(html, htBody) : nullptr;
    if (body) {
      Convert(body);
    } else {
      // A tree without a body is walked from its root; Convert skips the head on the way.
      FRootAsBody = root;
      Convert(root);
    }
    // The break after the last block is carried out only when its paragraph holds something, so no
    // empty paragraph is added to one that is already empty.
    if (FPendingBreak && FContext.CurrentPar->CharCount > 0) FinishParagraph();
    // Done after the walk because any later item may still change a level's style. A handle of 0
    // means the list could not be made.
    for (size_t i = 0; i < FLists.size(); ++i)
      if (FListHandles[i] != 0) DefineList(FListHandles[i], FLists[i]);
  }

 private:
  // ------------------------------------------------------------ set-up

  void SetUp() {
    FBase = GetDefaultCharFormat();
    if (gPasteTarget) {
      // Pasted text starts from the font, size and language of the place it goes to, as far as
      // these are defined there.
      for (int n : {cpFont, cpSize, cpLanguage})
        if (gPasteTarget->BaseFormat[n] != UndefinedProp) FBase[n] = gPasteTarget->BaseFormat[n];
      // At least half an inch, so percentages and the fitting of pictures have something to work
      // with.
      FTextWidth = std::max(gPasteTarget->TextWidth, 720);
      FTextHeight = std::max(gPasteTarget->TextHeight, 720);
    } else if (DocSections(FDoc).SectionCount() > 0) {
      // An opened page fills the text area of the document's pages (tables
      // without widths share it), not the whole page width.
      const TPageParams& page = DocSections(FDoc).GetSection(0)->PageParams;
      // Taken in 64 bits so that extreme margins cannot overflow. A result outside 720 to 31680
      // twips leaves the preset width in place.
      const int64_t width = int64_t(page.PageWidth) - page.LeftMargin - page.RightMargin;
      const int64_t height = int64_t(page.PageHeight) - page.TopMargin - page.BottomMargin;
      if (page.PageWidth > 0 && width >= 720 && width <= 31680) FTextWidth = static_cast<int32_t>(width);
      if (page.PageHeight > 0 && height >= 720 && height <= 31680) FTextHeight = static_cast<int32_t>(height);
    }
    // Sizes are half-points, so the fallback is 12 pt. Every em, percentage and rem length depends
    // on this value being positive.
    if (FBase[cpSize] == UndefinedProp || FBase[cpSize] < 2) FBase[cpSize] = 24;
    FRootSize = FBase[cpSize];
    // Codes are written relative to the format a paragraph has without them, so a base font that
    // differs from it does get a code.
    FWritten = FContext.DefaultCharFormat;
    ImportHeadingStyles();
    FContext.CurrentPar->Format = GetDefaultParFormat();
  }

  void ImportHeadingStyles() {
    TStyleList& styles = *DocFormats(FDoc).Styles;
    const TStyleList& defaults = *GetStyleManager().DefaultList;
    TImportStylesInfo info;
    info.Source = &defaults;
    // Styles the document already has are left as they are. This runs before the walk because
    // ParagraphProperties looks the heading styles up by their built-in number.
    for (int32_t id = bsNormal; id <= bsHeading9; ++id) {
      const int32_t source = defaults.FindByBuiltInId(id);
      if (source >= 0 && styles.FindByBuiltInId(id) < 0) info.Queue.push_back(source);
    }
    if (!info.Queue.empty()) (void)styles.ImportStyles(info, nullptr, false);
  }

  // Looks at direct children only and accepts a null node.
  static TXML* FindChildByTag(TXML* node, int32_t tag) {
    if (!node) return nullptr;
    for (int i = 0; i < node->Count(); ++i)
      if (node->Child(i)->Tag == tag) return node->Child(i);
    return nullptr;
  }

  // Reads the style elements directly inside the head; their rules gather in FRules in page order,
  // which later decides between them.
  void ReadStyleSheet(TXML* head) {
    if (!head) return;
    for (int i = 0; i < head->Count(); ++i) {
      TXML* style = head->Child(i);
      if (style->Tag != htStyle) continue;
      for (int k = 0; k < style->Count(); ++k)
        if (style->Child(k)->Tag == HtmlTextTag) ParseCssRules(style->Child(k)->Text, FRules, MaxStyleRules);
    }
  }

  // ------------------------------------------------------------ paragraphs and text

  // The paragraph mark (unless the paragraph ends with a cell or row end)
  // and a new paragraph in the default format.
  void FinishParagraph() {
    TPar* par = FContext.CurrentPar;
    const char16_t end = GetParEndChar(*par);
    // A cell or row end already closes its paragraph, so a mark after it would be one too many.
    if (end != chCellEnd && end != chRowEnd) AppendSpecialChar(FContext, chParMark);
    AppendReaderParagraph(FContext);
    TParFormat format = GetDefaultParFormat();
    // Depends on FRow at this moment: BeginRow must run before this call and EndRow must clear
    // FRow before it for the new paragraph to get the right level.
    ParFormatSetProp(format, ppTableLevel, FRow ? 1 : 0);
    FContext.CurrentPar->Format = format;
    // The new paragraph has no codes yet, so everything that differs from the default has to be
    // written again.
    FWritten = FContext.DefaultCharFormat;
    // Convert compares this counter and FCharsWritten to see whether an element added anything.
    ++FParsFinished;
  }

  // The character properties the reader writes, as codes for those that
  // differ from what the paragraph already has.
  void WriteFormatCodes(bool withColor = true) {
    // The property numbers serve as code numbers below. A property that is not in this list never
    // reaches the text.
    static constexpr int kProps[] = {cpFont,      cpSize,           cpBold,      cpItalic,  cpStrike,
                                     cpUnderline, cpUnderlineColor, cpSmallCaps, cpAllCaps, cpColor,
                                     cpHighlight, cpScript,         cpSpacing,   cpLanguage};
    for (int n : kProps) {
      // Used for "hr", whose colour belongs to the line and not to the text after it.
      if (n == cpColor && !withColor) continue;
      const int32_t v = FCur[n];
      if (v == UndefinedProp || v == FWritten[n]) continue;
      FContext.CurrentPar->AppendCode(static_cast<uint8_t>(n), v);
      FWritten[n] = v;
    }
  }

  void WriteText(std::u16string_view text) {
    WriteFormatCodes();
    std::u16string run;
    auto flush = [&] {
      if (run.empty()) return;
      AppendTextToParagraph(FContext, run);
      FCharsWritten += run.size();
      run.clear();
    };
    for (char16_t c : text) {
      // A carriage return inside the text ends the paragraph; the codes are then repeated because
      // FinishParagraph has reset FWritten.
      if (c == u'\r') {
        flush();
        FinishParagraph();
        WriteFormatCodes();
      } else if (c == 0) {
        continue;
      } else if (const char16_t kind = SpecialKindOfChar(c)) {
        // The text collected so far has to go in first, or the special character would land before
        // it.
        flush();
        AppendSpecialChar(FContext, kind);
        ++FCharsWritten;
      } else if (c > 1) {
        run.push_back(c);
      }
    }
    flush();
  }

  // ------------------------------------------------------------ the walk

  bool HasAncestor(int32_t tag) const {
    // Before Convert pushes the element's frame this sees true ancestors only; afterwards it sees
    // the element itself too.
    for (size_t i = FPath.size(); i-- > 0;)
      if (FPath[i]->Node->Tag == tag) return true;
    return false;
  }
  // The same holds here, which is why IsDemoted, called before the push, asks for one table around
  // a row, while StartLink, called after it, allows one "a".
  int CountAncestors(int32_t tag) const {
    int n = 0;
    for (const TFrame* f : FPath) n += f->Node->Tag == tag;
    return n;
  }
  // Gives the parent only until the element's own frame is pushed; after that it gives the
  // element.
  TXML* Parent() const { return FPath.empty() ? nullptr : FPath.back()->Node; }
  static bool HasChildTag(TXML* node, int32_t tag) { return FindChildByTag(node, tag) != nullptr; }
  bool IsBody(TXML* node) const { return node->Tag == htBody || node == FRootAsBody; }

  void Convert(TXML* node) {
    const int32_t tag = node->Tag;
    // 1. Never shown: scripts, and what only describes the page.
    if (tag == htScript || tag == htStyle || tag == htHead || tag == htTitle || tag == htTemplate) return;
    // Leaves at once, so a pending break stays pending for whatever comes next.
    if (tag == htTr && IsColumnGridRow(*node)) return;
    if (tag == HtmlTextTag) {
      if (node->Text.empty()) return;
      // Text after a block begins a paragraph of its own.
      if (FPendingBreak && FContext.CurrentPar->CharCount > 0) FinishParagraph();
      FPendingBreak = false;
      WriteText(node->Text);
      return;
    }
    TFrame frame;
    frame.Node = node;
    // Put back at the end, so the level a nested list reaches does not carry over to its siblings.
    const int32_t savedList = FList, savedLevel = FLevel;
    // The element's entries run from FirstProp to LastProp in FProps. The range stays usable for
    // its descendants, because they only add behind it.
    node->FirstProp = static_cast<int32_t>(FProps.size());
    const size_t savedOwnStart = FOwnStart;
    // AddEntry counts an element's own entries from here.
    FOwnStart = FProps.size();

    // 3. Blocks, and those kept without their structure.
    frame.Block = Parent() != nullptr && IsHtmlBlockElement(tag);
    // Asked before the frame is pushed and before StartStructure, so it sees the list and row
    // state of the surroundings.
    if (frame.Block) frame.Demoted = IsDemoted(node);
    const bool structured = frame.Block && !frame.Demoted;

    // 4. Structure starts.
    if (structured) StartStructure(node);

    // 5. Paragraph break.
    if (frame.Block || FPendingBreak) {
      // The row must exist before the paragraph break below, because FinishParagraph reads FRow to
      // put the new paragraph at table level 1.
      if (structured && tag == htTr) BeginRow();
      if (FContext.CurrentPar->CharCount > 0) {
        // Keeps a list item in one paragraph: "<li>One<p>Two</p></li>" gives "One", a line break
        // and "Two", and so only one number.
        if (frame.Block && FList >= 0 && tag != htLi && tag != htOl && tag != htUl && HasAncestor(htLi)) {
          // FCur still holds the parent's format here, so the break takes that and not the new
          // block's.
          WriteFormatCodes();
          AppendSpecialChar(FContext, chLineBreak);
          ++FCharsWritten;
          frame.BrokenByLine = true;
        } else {
          FinishParagraph();
        }
      }
      FPendingBreak = false;
    }
    // What the element itself adds counts from here.
    const size_t parsBefore = FParsFinished, charsBefore = FCharsWritten;

    // 6. and 7. The element's entries.
    AddDefaultEntries(node, frame);
    // CellProperties compares indexes with this to tell the defaults of a cell from what the page
    // asks for.
    FAfterDefaults = FProps.size();
    // The order makes the cascade: defaults come first, then the style sheet, then attributes
    // including "style", and a later entry overrides an earlier one.
    AddStyleSheetEntries(node);
    AddAttributeEntries(node, frame);
    // The range is inclusive: without any entry LastProp is FirstProp - 1 and the loops over it do
    // nothing.
    node->LastProp = static_cast<int32_t>(FProps.size()) - 1;

    // 8. Formats.
    FPath.push_back(&frame);
    // Needs the frame on FPath already, since the nearest block, heading and "sub" or "sup" may be
    // this element itself.
    ComputeFormats(frame);

    // 9. Own list styles.
    if (structured && (tag == htLi || tag == htOl || tag == htUl) && FList >= 0) ApplyOwnListStyles(node);

    // 10. Content.
    if (tag == htQ) WriteQuote(frame, true);
    if (!node->Text.empty()) WriteText(node->Text);

    // 11. Tag actions.
    TField* link = nullptr;
    // Holds the sum of both counters at the start of the link, so EndLink can tell whether the
    // link stayed empty.
    size_t linkChars = 0;
    switch (tag) {
      case htA: link = StartLink(node, linkChars); break;
      case htBr:
        WriteFormatCodes();
        AppendSpecialChar(FContext, chLineBreak);
        ++FCharsWritten;
        break;
      case htHr: HorizontalLine(node); break;
      case htImg: Picture(node); break;
      case htTable:
        if (structured) {
          TableWidth(node, FTableWidth);
          TableBorders(node);
        }
        break;
      case htTd:
      case htTh:
        if (structured) TableWidth(node, FCellWidth);
        break;
      default: break;
    }

    // 12. Children.
    for (int i = 0; i < node->Count(); ++i) {
      // The child before may have changed both values, and the next one has to start from this
      // element's.
      FCur = frame.Format;
      FBackground = frame.Background;
      Convert(node->Child(i));
    }
    // Text written after the children, such as a closing quote, belongs to this element's format
    // again.
    FCur = frame.Format;
    FBackground = frame.Background;

    // 13. Closing quote; an element that added nothing leaves its format.
    if (tag == htQ) WriteQuote(frame, false);
    // This way the format of an empty element still reaches the paragraph, as with an empty cell
    // that sets a font.
    if (FParsFinished == parsBefore && FCharsWritten == charsBefore) WriteFormatCodes(tag != htHr);
    if (link) EndLink(link, linkChars);

    // 14. End actions.
    if (structured) EndStructure(node, parsBefore, charsBefore);
    FPath.pop_back();

    // 15.
    FList = savedList;
    FLevel = savedLevel;
    // Drops the entries of this element, so they stop applying once it is closed.
    FProps.resize(std::min(FProps.size(), static_cast<size_t>(node->FirstProp)));
    FOwnStart = savedOwnStart;
    // A block end only notes the break; the next content carries it out. The two ends in
    // "</p></div>" therefore make one paragraph break and not two.
    if (!IsBody(node)) FPendingBreak = frame.Block;
  }

  bool IsDemoted(TXML* node) const {
    TXML* parent = Parent();
    const bool noTables = gPasteTarget && gPasteTarget->NoTables;
    switch (node->Tag) {
      // An item counts only directly inside a list that kept its own structure.
      case htLi: return FList < 0 || !parent || (parent->Tag != htOl && parent->Tag != htUl);
      case htOl:
      // A list without a direct item is read as plain blocks, so it opens no level.
      case htUl: return !HasChildTag(node, htLi);
      // A table inside another one (in a cell or not) keeps no rows of its
      // own: it is read as plain blocks.
      case htTable: return noTables || FRow != nullptr || CountAncestors(htTable) > 0;
      case htTd:
      case htTh:
        // A demoted row leaves FRow null, which demotes its cells as well. Inside a list, rows and
        // cells are all plain blocks.
        return noTables || !FRow || FList >= 0 || !parent || parent->Tag != htTr || CountAncestors(htTable) != 1;
      case htTr:
        // A row needs at least one direct cell, else it would put a row end without cells into the
        // text.
        return noTables || FList >= 0 || (!HasChildTag(node, htTd) && !HasChildTag(node, htTh)) ||
               CountAncestors(htTable) != 1;
      default: return false;
    }
  }

  // ------------------------------------------------------------ lists

  int32_t Level() const { return std::clamp(FLevel, 0, HtmlListLevels - 1); }

  // The bullets of a page's lists ("disc", "circle", "square") are the
  // Unicode characters a browser draws, in the item's own font: the codes of
  // a symbol font showed as a middle dot, a degree sign and a section sign
  // wherever that font is not the one a browser has.
  enum TBulletKind { bkDisc, bkCircle, bkSquare };
  // The kind is the index into kBullets, so the enumeration and the table must keep the same
  // order.
  static void SetBulletKind(THtmlListLevel& level, TBulletKind kind) {
    static constexpr const char16_t* kBullets[] = {u"\u2022", u"\u25E6", u"\u25AA"};
    level.NumberType = HtmlNumberBullet;
    level.LevelText = kBullets[kind];
    level.Font.clear();
  }
  // Depth 0, 1 and 2 give disc, circle and square; depth 3 starts again with disc.
  static void SetBullet(THtmlListLevel& level, int index) { SetBulletKind(level, static_cast<TBulletKind>(index % 3)); }
  static void SetNumber(THtmlListLevel& level, int index, int32_t type) {
    level.NumberType = type;
    // The text is the character whose code is the level's index, then a full stop. For level 0
    // that is a zero character, which a plain literal would end at, hence the constructor with a
    // count.
    level.LevelText = std::u16string(1, static_cast<char16_t>(index)) + u".";
    level.Font.clear();
  }

  void StartList(bool bullet) {
    // A nested list of the same kind, bulleted or numbered, becomes the next level of the open
    // list; a different kind gets a list of its own.
    if (FList >= 0 && (FLists[FList].Levels[Level()].NumberType == HtmlNumberBullet) == bullet) {
      FLevel = std::min(FLevel + 1, HtmlListLevels - 1);
    } else {
      // A new list inside another one still starts one level deeper, so it is indented further.
      // Lists nested past the last level share that level.
      FLevel = FList < 0 ? 0 : std::min(FLevel + 1, HtmlListLevels - 1);
      THtmlList list;
      for (int i = 0; i < HtmlListLevels; ++i) {
        // Level 0 is indented by 720 twips and level 2 by 1440, each with its label hanging 360 to
        // the left.
        list.Levels[i].LeftIndent = 720 + 360 * i;
        list.Levels[i].FirstIndent = -360;
      }
      FLists.push_back(list);
      // FLists and FListHandles share their indexes, so both must grow together, even when the
      // handle is 0.
      FListHandles.push_back(NewList());
      FList = static_cast<int32_t>(FLists.size()) - 1;
    }
    // Taken only now, because the push_back above may have moved the lists.
    THtmlListLevel& level = FLists[FList].Levels[Level()];
    if (bullet) {
      SetBullet(level, Level());
    } else {
      SetNumber(level, Level(), 0);
    }
  }

  // A list of the document (of the registered sink, when there is one):
  // the handle its paragraphs carry.
  int32_t NewList() {
    // With a sink registered, its handles are used and DefineList returns them to it; the two ways
    // must not be mixed within a page.
    if (gListSink) return gListSink->NewList(FContext);
    TAutoList* list = DocLists(FDoc).AddAutoList(NewAutoList());
    // A handle of 0 stands for no list; such paragraphs get the indents but no list property.
    return list ? static_cast<int32_t>(list->Handle()) : 0;
  }

  // The levels of a list once the page is read.
  void DefineList(int32_t handle, const THtmlList& html) {
    if (gListSink) {
      gListSink->DefineList(FContext, handle, html);
      return;
    }
    // A handle that no longer leads to a list is skipped without an error.
    TAutoList* list = TAutoList::FromHandle(static_cast<uint32_t>(handle));
    if (!list) return;
    for (int i = 0; i < HtmlListLevels; ++i) {
      const THtmlListLevel& from = html.Levels[i];
      TListLevel& level = list->Levels[i];
      // A level that no list of the page has set becomes a decimal one.
      level.NumberType = from.NumberType == NoValue ? ntArabic : from.NumberType;
      level.LevelText = from.LevelText;
      if (!from.Font.empty())
        if (TRegFont* font = FindFontByName(from.Font, SYMBOL_CHARSET)) level.CharFormat[cpFont] = font->Handle;
      ParFormatSetProp(level.ParFormat, ppLeftIndent, from.LeftIndent);
      ParFormatSetProp(level.ParFormat, ppFirstIndent, from.FirstIndent);
    }
    // The paragraphs got their handle before the levels were known, so the labels have to be
    // worked out anew.
    DocCore(FDoc).SetMode(mfListLabelsStale, true);
  }

  // Changes the current level of the whole list: a style on a single item applies to all items at
  // that level, and the last one read wins.
  void ApplyOwnListStyles(TXML* node) {
    THtmlListLevel& level = FLists[FList].Levels[Level()];
    for (int32_t i = node->FirstProp; i <= node->LastProp; ++i) {
      const TCssEntry& e = FProps[i];
      if (e.Prop != cssListStyle && e.Prop != cssListStyleType) continue;
      for (const std::u16string& w : SplitCssValue(LowerCssText(e.Value))) {
        const std::string word = Narrow(w);
        if (word == "circle" || word == "disc" || word == "square") {
          SetBulletKind(level, word == "circle" ? bkCircle : word == "disc" ? bkDisc : bkSquare);
        } else if (word == "decimal") {
          SetNumber(level, Level(), 0);
        } else if (word == "decimal-leading-zero") {
          SetNumber(level, Level(), 22);
        } else if (word == "lower-alpha" || word == "lower-latin") {
          SetNumber(level, Level(), 4);
        } else if (word == "upper-alpha" || word == "upper-latin") {
          SetNumber(level, Level(), 3);
        } else if (word == "lower-roman") {
          SetNumber(level, Level(), 2);
        } else if (word == "upper-roman") {
          SetNumber(level, Level(), 1);
        } else if (word == "none") {
          // Clears the text and font too, so nothing is left of the label that StartList gave the
          // level.
          level.NumberType = HtmlNumberNone;
          level.LevelText.clear();
          level.Font.clear();
        }
      }
    }
  }

  void EndList(bool bullet) {
    // Gives the levels without a number type the default of this list's kind. The change of FLevel
    // or FList lasts only until Convert puts the saved values back.
    if (FList < 0) return;
    THtmlList& list = FLists[FList];
    for (int i = 0; i < HtmlListLevels; ++i) {
      if (list.Levels[i].NumberType != NoValue) continue;
      if (bullet) {
        SetBullet(list.Levels[i], i);
      } else {
        SetNumber(list.Levels[i], i, 0);
      }
    }
    if (FLevel > 0) {
      --FLevel;
    } else {
      FList = -1;
    }
  }

  // ------------------------------------------------------------ structure

  void StartStructure(TXML* node) {
    switch (node->Tag) {
      case htOl:
      case htUl: StartList(node->Tag == htUl); break;
      case htTable: {
        // The current paragraph is count - 1, so this asks whether the one before it belongs to a
        // table. Finishing a paragraph in between keeps two adjacent tables apart.
        const int32_t count = DocCore(FDoc).ParCount();
        if (count > 1 && DocTables(FDoc).IsTablePar(count - 2)) FinishParagraph();
        FRows.clear();
        // A negative width is a percentage, so a table without a width takes 100 percent of the
        // text width.
        FTableWidth = -100;
        FTableCellSide = NoBorder();
        FTableCellPadding = NoValue;
        for (TBorderSide& side : FTableFrame) side = NoBorder();
        break;
      }
      case htTd:
      case htTh:
        // A row that is full is closed here, and its remaining cells go on in a new row.
        if (FRow && FRow->Row->Def.CellCount() >= MaxRowCells) {
          EndRow();
          BeginRow();
        }
        if (FRow) {
          ResetCellDefinition(FCell);
          // A table with a border attribute draws every cell's sides.
          for (TBorderSide& side : FCell.Borders) side = FTableCellSide;
          FCellOwnSides = 0;
          // Zero means no span was given; Span later counts it as 1.
          FColSpan = FRowSpan = 0;
          FCellWidth = NoValue;
          // Comes last, because cells reaching down from the row above have to be written before
          // this one for it to stand in its right column.
          FillSpannedCells();
        }
        break;
      default: break;
    }
  }

  void EndStructure(TXML* node, size_t parsBefore, size_t charsBefore) {
    switch (node->Tag) {
      case htLi:
        // An empty item still gets its paragraph, so its number or bullet is not lost.
        if (FParsFinished == parsBefore && FCharsWritten == charsBefore) FinishParagraph();
        break;
      case htOl:
      case htUl: EndList(node->Tag == htUl); break;
      case htTable: EndTable(); break;
      case htTd:
      case htTh: EndCell(); break;
      case htTr: EndTr(); break;
      default: break;
    }
  }

  // ------------------------------------------------------------ tables

  void BeginRow() {
    auto row = std::make_unique<TTableRow>();
    row->Def.BgColor = AutoColor;
    row->Def.PatternColor = UndefinedProp;
    row->Def.Shading = UndefinedProp;
    TRowState state;
    state.Row = row.get();
    // Ownership goes to the document here, before the state is stored, and the move leaves the
    // row's address in state.Row valid.
    DocFiles(FDoc).ReaderOwnedObjects.push_back(std::move(row));
    FRows.push_back(std::move(state));
    // Has to be set after each push: FRows may move its elements when it grows, which makes an
    // earlier FRow invalid.
    FRow = &FRows.back();
  }

  // Adds a cell to the row being built; false when the row is full.
  bool AddCell(const TTableCell& cell, int32_t colSpan, int32_t rowSpan, int32_t width, uint8_t ownSides = 0) {
    // The parallel lists grow only when the row took the cell, so their indexes keep matching.
    if (!FRow->Row->Def.AddCell(cell)) return false;
    FRow->ColSpan.push_back(colSpan);
    FRow->RowSpan.push_back(rowSpan);
    FRow->Width.push_back(width);
    FRow->OwnSides.push_back(ownSides);
    return true;
  }

  static TBorderSide NoBorder() {
    TBorderSide none;
    // The style 255 marks an absent side wherever this converter tests one; width and colour do
    // not matter then.
    none.Style = 255;
    none.Color = AutoColor;
    none.Width = 0;
    return none;
  }

  void WriteCellEnd() {
    // The code itself ends the paragraph, so FinishParagraph adds no mark after it.
    FContext.CurrentPar->AppendCode(icCellEnd, 0);
    ++FCharsWritten;
    FinishParagraph();
  }

  // A missing or zero span still takes up one column.
  static int32_t Span(int32_t span) { return std::max(span, 1); }

  // Cells that a cell of the row above covers with its row span.
  void FillSpannedCells() {
    // The first row of a table has nothing above it.
    if (FRows.size() < 2) return;
    // FRow points into FRows: the previous row is the one before it.
    const TRowState& prev = FRows[FRows.size() - 2];
    while (FRow->Row->Def.CellCount() < MaxRowCells) {
      // The grid column where the next cell would begin. Suppose the row above has spans of 1 and
      // 2 columns, the second reaching down two rows: after one cell here the column is 1, that
      // second cell is found, and a covering cell is added. The column is then 3 and the loop
      // ends.
      int32_t column = 0;
      for (int32_t span : FRow->ColSpan) column += Span(span);
      int32_t at = 0, found = -1;
      for (size_t i = 0; i < prev.ColSpan.size(); ++i) {
        if (at == column) {
          found = static_cast<int32_t>(i);
          break;
        }
        at += Span(prev.ColSpan[i]);
      }
      // Stops at the first column that is not covered from above; the page's own next cell goes
      // there.
      if (found < 0 || prev.RowSpan[found] <= 1) return;
      const TTableCell& above = prev.Row->Def.Cells[found];
      TTableCell cell;
      ResetCellDefinition(cell);
      for (TBorderSide& side : cell.Borders) {
        side.Style = 255;
        side.Width = 0;
      }
      // The merge's sides go on down beside it; its top stays inside.
      cell.Borders[bsLeft] = above.Borders[bsLeft];
      cell.Borders[bsRight] = above.Borders[bsRight];
      cell.Borders[bsBottom] = above.Borders[bsBottom];
      // Marks the cell as a later part of a vertical merge, whose first part EndCell wrote in a
      // row above.
      cell.Merged = 1;
      cell.MergeFirst = 0;
      // Counts the span down by one for each row, so 3 goes on as 2 and then 1, where it ends.
      if (!AddCell(cell, prev.ColSpan[found], prev.RowSpan[found] - 1, prev.Width[found], prev.OwnSides[found])) return;
      WriteCellEnd();
    }
  }

  void EndCell() {
    if (!FRow) return;
    // FPadding is ordered left, top, right, bottom, but the cell's paddings are top, left, right,
    // bottom.
    FCell.Padding[0] = FPadding[1];  // top
    FCell.Padding[1] = FPadding[0];  // left
    FCell.Padding[2] = FPadding[2];  // right
    FCell.Padding[3] = FPadding[3];  // bottom
    // The table's cellpadding where the cell's style gives none.
    for (int32_t& side : FCell.Padding)
      if (side == NoValue) side = FTableCellPadding;
    // A cell reaching over several rows starts the merge that FillSpannedCells continues in the
    // rows below.
    if (FRowSpan > 1) {
      FCell.Merged = 1;
      FCell.MergeFirst = 1;
    }
    // A full row refuses the cell, and then no cell end may be written either, or the text would
    // hold more cells than the row.
    if (!AddCell(FCell, FColSpan, FRowSpan, FCellWidth, FCellOwnSides)) return;
    WriteCellEnd();
  }

  void EndRow() {
    TTableRow* row = FRow->Row;
    row->Def.BgColor = AutoColor;
    // Text left after the last cell is closed first, because the row end needs a paragraph of its
    // own.
    if (FContext.CurrentPar->CharCount > 0) FinishParagraph();
    FContext.CurrentPar->Format = RowEndParFormat();
    // The row's handle ties this place in the text to its cell definitions.
    FContext.CurrentPar->AppendCode(icRowEnd, static_cast<int32_t>(row->Handle()));
    ++FCharsWritten;
    DocFiles(FDoc).HasTables = true;
    FContext.Settings.HasTables = true;
    // Cleared before FinishParagraph, so the paragraph after the row is back at table level 0.
    FRow = nullptr;
    FinishParagraph();
  }

  void EndTr() {
    if (!FRow) return;
    // Covers columns to the right of the last cell that the row above still reaches into.
    FillSpannedCells();
    EndRow();
  }

  void EndTable() {
    if (FRows.empty()) return;
    ApplyTableFrame();
    int64_t width = FTableWidth;
    // Values below 1 are percentages: -50 with a text width of 9000 gives 4500. A width in twips
    // is held to the text width.
    if (width < 1) {
      width = std::min<int64_t>(-width, 100) * FTextWidth / 100;
    } else {
      width = std::min<int64_t>(width, FTextWidth);
    }
    // Column widths from the first row.
    std::vector<int64_t> columns;
    const TRowState& first = FRows.front();
    for (size_t i = 0; i < first.Width.size(); ++i) {
      const int32_t span = Span(first.ColSpan[i]);
      const int32_t w = first.Width[i];
      // A cell's width is shared by the columns it spans: 3000 over two gives 1500 each, and -50
      // percent gives -25 each.
      for (int32_t k = 0; k < span; ++k) columns.push_back(w == NoValue ? NoValue : w / span);
    }
    // Later rows may have more columns than the first; these are added below without a width of
    // their own.
    size_t count = 0;
    for (const TRowState& row : FRows) {
      size_t sum = 0;
      for (int32_t span : row.ColSpan) sum += static_cast<size_t>(Span(span));
      count = std::max(count, sum);
    }
    columns.resize(std::max(count, columns.size()), NoValue);
    int64_t rest = width;
    int64_t undefined = 0;
    for (int64_t& c : columns) {
      if (c == NoValue) {
        ++undefined;
        continue;
      }
      // With a table of 9000 and columns of 3000, 25 percent and two without a width, the
      // percentage becomes 2250 and 3750 is left over.
      if (c < 0) c = -c * width / 100;
      rest -= c;
    }
    // The columns without a width share the rest, 1875 each in that example. They get at least 180
    // twips even when nothing is left.
    for (int64_t& c : columns)
      if (c == NoValue) c = std::max<int64_t>(rest / std::max<int64_t>(undefined, 1), 180);
    // Each cell's right edge: the sum of the columns up to the end of its
    // span.
    for (TRowState& row : FRows) {
      // Cells store their right edge and not their width, so the widths 3000, 2250, 1875 and 1875
      // give the edges 3000, 5250, 7125 and 9000.
      int64_t edge = 0;
      size_t column = 0;
      for (size_t i = 0; i < row.ColSpan.size(); ++i) {
        for (int32_t k = 0; k < Span(row.ColSpan[i]) && column < columns.size(); ++k) edge += columns[column++];
        row.Row->Def.Cells[i].RightEdge = static_cast<int32_t>(std::clamp<int64_t>(edge, 0, 31680 * 4));
      }
    }
    // Only the collected states go; the rows themselves stay with the document.
    FRows.clear();
    FRow = nullptr;
  }

  // The table's own border: its "border" attribute (a number of pixels,
  // present without one 1) draws a frame that wide around the table and a
  // one-pixel line around each cell; its own CSS border entries draw the
  // frame alone.
  void TableBorders(TXML* node) {
    std::u16string value;
    FTableCellPadding = NoValue;
    if (node->GetAttrW("cellpadding", value)) {
      // Runs after ComputeFormats, so relative lengths are measured with the table's own font
      // size.
      const TCSS_NumAttrVal v = ParseCssNumber(TrimAscii(LowerNarrow(value)), FCur[cpSize], FRootSize);
      if (v.Valid && v.UnitIndex != cuPercent && v.Twips != NoValue && v.Twips >= 0)
        FTableCellPadding = std::min(v.Twips, 1440);
    }
    if (node->GetAttrW("border", value)) {
      const std::string text = TrimAscii(LowerNarrow(value));
      // An attribute without a value counts as 1; otherwise the digits below decide.
      int64_t pixels = text.empty() ? 1 : 0;
      size_t i = 0;
      // Holds the number at 96 with each digit, so a long one cannot overflow. At 15 twips a pixel
      // the widest frame is 1440 twips.
      for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        pixels = std::min<int64_t>(pixels * 10 + (text[i] - '0'), 96);
      // Text that does not start with a digit counts as 1, while "0" has been read as a digit and
      // leaves the table without lines.
      if (i == 0 && !text.empty()) pixels = 1;
      if (pixels > 0) {
        TBorderSide line = NoBorder();
        line.Style = 1;
        line.Width = 15;
        // StartStructure gives this side to each cell, so it has to be set before the table's
        // children are converted.
        FTableCellSide = line;
        line.Width = static_cast<int32_t>(pixels * 15);
        for (TBorderSide& side : FTableFrame) side = line;
      }
    } else {
      // Only the width is preset. The style stays absent, so no frame appears until a CSS entry
      // names a line style.
      for (TBorderSide& side : FTableFrame) side.Width = 45;  // CSS's medium width
    }
    uint8_t own = 0;
    // The table's own CSS comes after the attribute and so can change or remove the frame it set.
    for (int32_t i = node->FirstProp; i <= node->LastProp; ++i) ApplyBorderEntry(FProps[i], FTableFrame, own);
  }

  // The table's frame on the outer sides of its edge cells, where the cell
  // sets no border of its own there.
  void ApplyTableFrame() {
    auto apply = [&](TRowState& row, size_t cell, int side) {
      // A bit in OwnSides means the cell's own style has decided about that side, even if it
      // decided on no border.
      if (FTableFrame[side].Style == 255 || (row.OwnSides[cell] & (1 << side))) return;
      row.Row->Def.Cells[cell].Borders[side] = FTableFrame[side];
    };
    for (size_t r = 0; r < FRows.size(); ++r) {
      TRowState& row = FRows[r];
      const size_t count = std::min<size_t>(row.OwnSides.size(), static_cast<size_t>(row.Row->Def.CellCount()));
      if (count == 0) continue;
      apply(row, 0, bsLeft);
      apply(row, count - 1, bsRight);
      for (size_t c = 0; c < count; ++c) {
        // A row that is both first and last gets the top and the bottom.
        if (r == 0) apply(row, c, bsTop);
        if (r + 1 == FRows.size()) apply(row, c, bsBottom);
      }
    }
  }

  // The width a table or cell asks for: the last valid "width" entry of
  // its own.
  void TableWidth(TXML* node, int32_t& width) {
    for (int32_t i = node->FirstProp; i <= node->LastProp; ++i) {
      if (FProps[i].Prop != cssWidth) continue;
      const TCSS_NumAttrVal v = ParseCssNumber(Narrow(FProps[i].Value), FCur[cpSize], FRootSize);
      if (!v.Valid) continue;
      if (v.UnitIndex == cuPercent) {
        // "33.5%" is stored as -33: the sign marks a percentage and the fraction is dropped.
        width = -static_cast<int32_t>(std::clamp(v.Number, 0.0, 100.0));
      } else if (v.Twips != NoValue && v.Twips > 0) {
        width = v.Twips;
      }
    }
  }

  // ------------------------------------------------------------ entries

  void AddEntry(int16_t prop, std::u16string value) {
    // The first limit holds for the element with all its ancestors, the second for the element
    // alone, so one long style cannot use up the list.
    if (FProps.size() >= MaxPropEntries || FProps.size() - FOwnStart >= MaxOwnEntries) return;
    // Both forms are kept with the entry, because ComputeFormats goes through the entries of all
    // ancestors again for each element. They are made before the value is moved away.
    std::u16string lower = LowerCssText(value);
    std::string narrow = Narrow(lower);
    FProps.push_back({prop, std::move(value), std::move(lower), std::move(narrow)});
  }

  void AddDefaultEntries(TXML* node, const TFrame& frame) {
    const int32_t tag = node->Tag;
    switch (tag) {
      case htA: {
        std::u16string href;
        // Only true ancestors are seen here, so an "a" inside another one does not get the look of
        // a link; StartLink makes no field for it either.
        if (node->GetAttrW("href", href) && !href.empty() && !HasAncestor(htA)) {
          if (EditOptions.HLinkULine == 1) AddEntry(cssTextDecoration, u"underline");
          // An automatic link colour in the options adds no entry, and the text keeps the colour
          // around it.
          if (EditOptions.HLinkColor != static_cast<uint32_t>(AutoColor))
            AddEntry(cssColor, Utf8ToUtf16(ColorToHexText(EditOptions.HLinkColor)));
        }
        break;
      }
      case htB:
      case htStrong: AddEntry(cssFontWeight, u"bold"); break;
      case htBig: AddEntry(cssFontSize, u"larger"); break;
      case htSmall: AddEntry(cssFontSize, u"smaller"); break;
      case htCode: AddEntry(cssFontFamily, u"monospace"); break;
      case htEm:
      case htI: AddEntry(cssFontStyle, u"italic"); break;
      case htU: AddEntry(cssTextDecoration, u"underline"); break;
      // Comes after the entries of the link or text around it, so ComputeFormats takes underline
      // and strike off for the picture.
      case htImg: AddEntry(cssTextDecoration, u"none"); break;
      case htP:
        if (!frame.Demoted) AddEntry(cssMargin, u"1em 0");
        break;
      case htPre:
        if (!frame.Demoted) AddEntry(cssMargin, u"1em 0");
        AddEntry(cssFontFamily, u"monospace");
        break;
      case htTd:
      case htTh:
        AddEntry(cssVerticalAlign, u"middle");
        // A width alone draws nothing; the side stays absent until the page names a line style.
        AddEntry(cssBorderWidth, u"3");
        if (tag == htTh) {
          AddEntry(cssFontWeight, u"bold");
          AddEntry(cssTextAlign, u"center");
        }
        break;
      default:
        if (IsHeadingTag(tag)) {
          static constexpr const char16_t* kSizes[] = {u"2em",    u"1.5em",  u"1.17em", u"1em",   u"0.83em",
                                                       u"0.67em", u"0.67em", u"0.67em", u"0.67em"};
          static constexpr const char16_t* kMargins[] = {u"0.67em 0", u"0.83em 0", u"1em 0",
                                                         u"1.33em 0", u"1.67em 0", u"2.33em 0",
                                                         u"2.33em 0", u"2.33em 0", u"2.33em 0"};
          AddEntry(cssFontWeight, u"bold");
          // An em is taken from the size reached so far: "2em" in text of 24 half-points gives 48.
          AddEntry(cssFontSize, kSizes[tag - htH1]);
          if (!frame.Demoted) AddEntry(cssMargin, kMargins[tag - htH1]);
        }
        break;
    }
  }

  void AddDeclarations(std::u16string_view block) {
    // Each declaration passes through AddEntry, so the limits hold for style sheets and style
    // attributes alike.
    std::vector<TCssEntry> entries;
    ParseCssDeclarations(block, entries, MaxOwnEntries);
    for (TCssEntry& e : entries) AddEntry(e.Prop, std::move(e.Value));
  }

  void AddStyleSheetEntries(TXML* node) {
    // Matching rules are added in page order, and this order alone decides which of them wins.
    for (const TCssRule& rule : FRules) {
      size_t from = 0;
      const std::string& group = rule.Selectors;
      // "h1,p" is tried as "h1" and then as "p". After the last selector "from" lies one past the
      // end, which stops the loop.
      while (from <= group.size()) {
        size_t to = group.find(',', from);
        if (to == std::string::npos) to = group.size();
        if (CssSelectorMatches(std::string_view(group).substr(from, to - from), *node))
          AddDeclarations(rule.Declarations);
        from = to + 1;
      }
    }
  }

  // "+3" gives 3, while "-2", "2x" and an empty text give 0, which later counts as a span of 1.
  static int32_t SpanValue(std::u16string_view text) {
    int64_t n = 0;
    if (text.empty()) return 0;
    size_t i = 0;
    const bool negative = text[0] == u'-';
    if (negative || text[0] == u'+') ++i;
    if (i >= text.size()) return 0;
    for (; i < text.size(); ++i) {
      if (text[i] < u'0' || text[i] > u'9') return 0;
      // Capped at each digit, so any number of digits stays in range.
      n = std::min<int64_t>(n * 10 + (text[i] - u'0'), MaxSpan);
    }
    return negative ? 0 : static_cast<int32_t>(n);
  }

  void AddAttributeEntries(TXML* node, const TFrame& frame) {
    // A negative index means the element has no attributes.
    if (node->FirstAttr < 0) return;
    const int32_t tag = node->Tag;
    // Spans are taken for a real cell only; a demoted cell nested in one would otherwise overwrite
    // the spans of the cell being built.
    const bool cell = (tag == htTd || tag == htTh) && frame.Block && !frame.Demoted && FRow;
    for (int32_t i = node->FirstAttr; i <= node->LastAttr; ++i) {
      const std::string_view name = XmlAttrName(i);
      const std::u16string value(XmlAttrValueView(i));
      if (name == "align") {
        AddEntry(cssTextAlign, value);
      } else if (name == "bgcolor") {
        AddEntry(cssBackgroundColor, value);
      } else if (name == "color" && tag == htFont) {
        AddEntry(cssColor, value);
      } else if (name == "face" && tag == htFont) {
        AddEntry(cssFontFamily, value);
      } else if (name == "height") {
        AddEntry(cssHeight, value);
      } else if (name == "width") {
        AddEntry(cssWidth, value);
      } else if (name == "style") {
        // Stands in line with the other attributes, so of "width" and a width inside "style" the
        // one stored later wins.
        AddDeclarations(value);
      } else if (name == "colspan" && cell) {
        FColSpan = SpanValue(value);
      } else if (name == "rowspan" && cell) {
        FRowSpan = SpanValue(value);
      } else if (name == "id") {
        // The paragraph break of the element is already done, so the bookmark lies in the
        // element's own paragraph.
        AddBookmark(value);
      }
    }
  }

  void AddBookmark(const std::u16string& name) {
    // Text pasted into a header or footer gets no bookmarks.
    if (name.empty() || (gPasteTarget && gPasteTarget->HeaderFooter)) return;
    std::u16string key = LowerCssText(name);
    // Names are compared without case, and the first element with a name keeps it.
    if (!FBookmarks.insert(key).second) return;
    TField* field = NewBookmarkField(name);
    DocFiles(FDoc).ReaderOwnedObjects.emplace_back(field);
    // Start and end stand side by side, so the bookmark marks a place and no text. FCharsWritten
    // does not count it, so an element with nothing but an id still counts as empty.
    FContext.CurrentPar->AppendCode(icFieldStart, static_cast<int32_t>(field->Handle()));
    FContext.CurrentPar->AppendCode(icFieldEnd, static_cast<int32_t>(field->Handle()));
  }

  // ------------------------------------------------------------ formats

  // A size word applied to a size carried in 1/1024 half-points; false
  // when the word is no size.  Sizes stay between 1/1024 and 4096
  // half-points on the way.
  bool ReadSize(const std::string& word, int64_t& size) {
    // The fine unit keeps fractions through nested em and percentage sizes; ComputeFormats rounds
    // down to half-points only at the end.
    constexpr int64_t kMax = int64_t(4096) * 1024;
    static constexpr std::pair<std::string_view, int32_t> kKeywords[] = {
        {"xx-small", 15}, {"x-small", 20}, {"small", 24},   {"medium", 27},
        {"large", 36},    {"x-large", 48}, {"xx-large", 72}};
    for (const auto& [name, value] : kKeywords)
      if (word == name) {
        // A keyword replaces the size, whatever it was: "medium" is 27 half-points, 13.5 pt.
        size = int64_t(value) * 1024;
        return true;
      }
    if (word == "smaller" || word == "larger") {
      // The nearest absolute size (ties to the larger one).
      const double current = size / 1024.0;
      // At 26 half-points the nearest size is 27. "larger" then adds the step from 27 to 36 and
      // gives 35, while "smaller" takes off the step from 24 to 27 and gives 23.
      int nearest = 0;
      for (int i = 1; i < 7; ++i)
        if (std::fabs(kAbsoluteSizes[i] - current) <= std::fabs(kAbsoluteSizes[nearest] - current)) nearest = i;
      // At the ends of the table there is no further step, so the size is scaled by 3/4 or 4/3
      // instead.
      if (word == "smaller") {
        size =
            nearest == 0 ? size * 3 / 4 : size - int64_t(kAbsoluteSizes[nearest] - kAbsoluteSizes[nearest - 1]) * 1024;
      } else {
        size =
            nearest == 6 ? size * 4 / 3 : size + int64_t(kAbsoluteSizes[nearest + 1] - kAbsoluteSizes[nearest]) * 1024;
      }
      size = std::clamp<int64_t>(size, 1, kMax);
      return true;
    }
    const TCSS_NumAttrVal v = ParseCssNumber(word, static_cast<int32_t>(size / 1024), FRootSize);
    // Zero and negative sizes are refused, and the size reached so far stays in force.
    if (!v.Valid || v.Number <= 0) return false;
    double factor;
    // The factors lead to 1/1024 half-points: "10pt" gives 20480, which is 20 half-points, and
    // "16px" gives 24576, which is 24. A number without a unit, or with one not listed, is no
    // size.
    switch (v.UnitIndex) {
      case cuPercent: factor = size / 100.0; break;
      case cuEm: factor = static_cast<double>(size); break;
      case cuPt: factor = 2 * 1024.0; break;
      case cuPx: factor = 1.5 * 1024; break;
      case cuRem: factor = FRootSize * 1024.0; break;
      default: return false;
    }
    // Limited as a floating-point number, before the conversion to an integer could overflow.
    size = static_cast<int64_t>(std::clamp(v.Number * factor, 1.0, static_cast<double>(kMax)));
    return true;
  }

  // Writes straight into the current paragraph's format, so the last line height read applies to
  // the whole paragraph.
  void ReadLineHeight(std::string word, int32_t fontSize) {
    if (word == "normal") word = "1";
    const TCSS_NumAttrVal v = ParseCssNumber(word, fontSize, FRootSize);
    if (!v.Valid || v.Number <= 0) return;
    TParFormat& f = FContext.CurrentPar->Format;
    if (v.UnitText.empty() || v.UnitIndex == cuPercent) {
      // Single spacing is 240, so both "1.5" and "150%" give 360 under line rule 1. Lengths are
      // stored in twips under rule 0.
      const double spacing = v.UnitIndex == cuPercent ? 240 * v.Number / 100 : v.Number * 240;
      ParFormatSetProp(f, ppLineRule, 1);
      // The limit on the floating-point value comes first, so that the cast stays defined for a
      // huge number.
      ParFormatSetPropClamped(f, ppLineSpacing, static_cast<int64_t>(std::min(std::round(spacing), 1e6)));
    } else if (v.Twips != NoValue && v.Twips > 0) {
      ParFormatSetProp(f, ppLineRule, 0);
      ParFormatSetPropClamped(f, ppLineSpacing, v.Twips);
    }
  }

  static bool ReadColor(const std::string& text, int32_t& target) {
    // On failure the target is not touched, so an unknown colour word leaves the earlier colour in
    // force.
    TColor color = Unset;
    ParseCssColor(text, color);
    if (color == Unset) return false;
    target = static_cast<int32_t>(color);
    return true;
  }

  static bool IsNumber(const std::string& s, int32_t& n) {
    // Six digits at most, so the sum below cannot overflow.
    if (s.empty() || s.size() > 6) return false;
    n = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    return true;
  }

  static bool BoldOf(const std::string& word, bool& bold) {
    int32_t n = 0;
    // The result says whether the word is a weight at all, "bold" which one: "400" returns true
    // with bold false, "normal" returns false. Numbers below 100 are not taken for weights.
    if (IsNumber(word, n) && n >= 100) {
      bold = n >= 500;
      return true;
    }
    // Matches "bolder" as well.
    if (StartsWith(word, "bold")) {
      bold = true;
      return true;
    }
    return false;
  }

  // Looks the font up once and keeps the handle. Without the font the base font stands in, so the
  // result can be used either way.
  int32_t CourierNewHandle() {
    if (FCourierNew == NoValue) {
      TRegFont* font = FindFontByName(u"Courier New", DEFAULT_CHARSET);
      FCourierNew = font ? font->Handle : FBase[cpFont];
    }
    return FCourierNew;
  }

  void ReadFamilies(std::u16string_view list, TCharFormat& f) {
    // Any other family leads to the base font. "arial, monospace" still gives Courier New, because
    // the whole list is searched.
    f[cpFont] = FBase[cpFont];
    size_t from = 0;
    while (from <= list.size()) {
      size_t to = list.find(u',', from);
      if (to == std::u16string_view::npos) to = list.size();
      std::string name = TrimAscii(Narrow(list.substr(from, to - from)));
      if (name.size() > 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      if (name == "monospace" || name == "courier new") {
        f[cpFont] = CourierNewHandle();
        return;
      }
      from = to + 1;
    }
  }

  void ApplyDecorationWord(const std::string& word, TCharFormat& f) {
    // Style and colour only refine an underline that is already on; without one the word has no
    // effect.
    if (f[cpUnderline] <= 0 || f[cpUnderline] == UndefinedProp) return;
    uint8_t kind = static_cast<uint8_t>(f[cpUnderline]);
    // The kind goes in with its present value, so a word that names no underline style can leave
    // it as it was.
    ParseCssUnderlineStyle(word, kind);
    f[cpUnderline] = kind;
    ReadColor(word, f[cpUnderlineColor]);
  }

  // Starts from the base format each time and replays the entries of all ancestors and of the
  // element in order. Inheritance comes from this replay and not from copying the parent's format.
  void ComputeFormats(TFrame& frame) {
    TXML* node = frame.Node;
    TPar& par = *FContext.CurrentPar;
    // 1.
    const bool beginsParagraph = (frame.Block && !frame.BrokenByLine) || par.CharCount == 0;
    // An inline element that opens a still empty paragraph rebuilds its format too. The line
    // height read in the loop below then goes into the fresh format.
    if (beginsParagraph) par.Format = GetDefaultParFormat();
    // 2. Character properties.
    TCharFormat f = FBase;
    // Carried beside the format, since f[cpSize] holds whole half-points only.
    int64_t size = int64_t(FBase[cpSize]) * 1024;
    int32_t background = AutoColor;
    for (const TCssEntry& e : FProps) {
      const std::u16string& lower = e.Lower;
      const std::string& value = e.LowerNarrow;
      switch (e.Prop) {
        case cssBackground:
          for (const std::u16string& w : SplitCssValue(lower)) ReadColor(Narrow(w), background);
          break;
        case cssBackgroundColor: ReadColor(value, background); break;
        case cssColor: ReadColor(value, f[cpColor]); break;
        case cssFont: {
          f[cpFont] = FBase[cpFont];
          // The short form first resets what it does not name, so "font: 12px arial" ends an
          // inherited bold.
          f[cpItalic] = f[cpSmallCaps] = f[cpBold] = 0;
          const std::vector<std::u16string> words = SplitCssValue(lower);
          for (size_t i = 0; i < words.size(); ++i) {
            const std::string w = Narrow(words[i]);
            bool bold = false;
            if (w == "italic" || w == "oblique") {
              f[cpItalic] = 1;
            } else if (w == "small-caps") {
              f[cpSmallCaps] = 1;
            } else if (BoldOf(w, bold)) {
              f[cpBold] = bold;
            } else {
              // In "16px/1.5" the first part gives 24 half-points and the second a line spacing of
              // 360.
              const size_t slash = w.find('/');
              const bool sized = ReadSize(w.substr(0, slash), size);
              if (slash != std::string::npos) ReadLineHeight(w.substr(slash + 1), static_cast<int32_t>(size / 1024));
              // The size ends the style words, and everything after it is the family list, put
              // together again with spaces.
              if (sized) {
                std::u16string families;
                for (size_t k = i + 1; k < words.size(); ++k) {
                  if (!families.empty()) families += u' ';
                  families += words[k];
                }
                ReadFamilies(families, f);
                break;
              }
            }
          }
          break;
        }
        case cssFontFamily: ReadFamilies(lower, f); break;
        case cssFontSize: (void)ReadSize(value, size); break;
        case cssFontStyle: f[cpItalic] = value == "italic" || value == "oblique"; break;
        case cssFontVariant: f[cpSmallCaps] = value == "small-caps"; break;
        case cssFontWeight: {
          bool bold = false;
          // A word that is no weight, such as "normal", ends bold as well.
          f[cpBold] = BoldOf(value, bold) && bold;
          break;
        }
        case cssLineHeight: ReadLineHeight(value, static_cast<int32_t>(size / 1024)); break;
        case cssQuotes: {
          size_t open = e.Value.find(u'"');
          // Each string lies between two double quotes; a quote without its partner ends the
          // reading, and 64 strings are the most taken.
          while (open != std::u16string::npos && frame.Quotes.size() < 64) {
            const size_t close = e.Value.find(u'"', open + 1);
            if (close == std::u16string::npos) break;
            frame.Quotes.push_back(e.Value.substr(open + 1, close - open - 1));
            open = e.Value.find(u'"', close + 1);
          }
          break;
        }
        case cssTextDecoration:
        case cssTextDecorationLine: {
          const std::vector<std::u16string> words = SplitCssValue(lower);
          // Unless "inherit" is among the words, the value replaces both lines: "none" removes
          // them, and "underline" also ends an inherited strike.
          if (std::find(words.begin(), words.end(), u"inherit") == words.end()) {
            f[cpUnderline] = 0;
            f[cpStrike] = 0;
          }
          for (const std::u16string& w16 : words) {
            const std::string w = Narrow(w16);
            if (w == "underline") {
              f[cpUnderline] = 1;
            } else if (w == "line-through") {
              f[cpStrike] = 1;
            } else {
              ApplyDecorationWord(w, f);
            }
          }
          break;
        }
        case cssTextDecorationColor:
        case cssTextDecorationStyle:
          for (const std::u16string& w : SplitCssValue(lower)) ApplyDecorationWord(Narrow(w), f);
          break;
        case cssTextTransform: f[cpAllCaps] = value == "uppercase"; break;
        default: break;
      }
    }
    // 3.
    f[cpSize] = static_cast<int32_t>(std::clamp<int64_t>(size / 1024, 2, 2000));
    // 4. Background: a cell's shading, else a highlight.
    const bool cell = (node->Tag == htTd || node->Tag == htTh) && frame.Block && !frame.Demoted && FRow;
    if (cell) {
      // The background may come from the table or the row, since their entries are replayed too.
      FCell.BgColor = background;
    } else if (FRow) {
      // Text in a cell gets a highlight only where its background differs from the shading,
      // otherwise each run would repeat the cell's colour.
      if (background != FCell.BgColor) f[cpHighlight] = background;
    } else {
      f[cpHighlight] = background;
    }
    // 5. Raised and lowered text from the nearest "sub" or "sup".
    for (size_t i = FPath.size(); i-- > 0;) {
      // The innermost one decides, and nesting does not add up: 2 lowers the text, 1 raises it.
      const int32_t tag = FPath[i]->Node->Tag;
      if (tag == htSub || tag == htSup) {
        f[cpScript] = tag == htSub ? 2 : 1;
        break;
      }
    }
    // 6. White text on no background would not be seen on the page.
    const int32_t white = 0xFFFFFF;
    if ((f[cpColor] & 0xFFFFFF) == white && f[cpColor] != AutoColor && (background == AutoColor || background == white))
      f[cpColor] = AutoColor;
    frame.Format = f;
    frame.Background = background;
    // Must be set before ParagraphProperties, which measures em lengths with FCur[cpSize].
    FCur = f;
    FBackground = background;
    // 7.
    if (beginsParagraph) ParagraphProperties(frame);
  }

  // Margins and paddings of the nearest block: one to four words in CSS
  // order; lengths of 0 or more are taken.
  void ReadBoxWords(std::u16string_view value, int32_t (&sides)[4]) {
    const std::vector<std::u16string> words = SplitCssValue(LowerCssText(value));
    if (words.empty() || words.size() > 4) return;
    // The row is the number of words, the column the side. "1em 0" uses {0, 1, 0, 1}: top and
    // bottom get 1em, right and left 0.
    static constexpr int kWhich[5][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    for (int side = 0; side < 4; ++side) {
      const TCSS_NumAttrVal v = ParseCssNumber(Narrow(words[kWhich[words.size()][side]]), FCur[cpSize], FRootSize);
      // A negative length or a word such as "auto" leaves the side as an earlier entry set it.
      if (v.Valid && v.Twips != NoValue && v.Twips >= 0) sides[side] = v.Twips;
    }
  }
  void ReadBoxWord(std::u16string_view value, int32_t& side) {
    const TCSS_NumAttrVal v = ParseCssNumber(LowerNarrow(value), FCur[cpSize], FRootSize);
    if (v.Valid && v.Twips != NoValue && v.Twips >= 0) side = v.Twips;
  }

  // Fills in a format that ComputeFormats has just reset. Spacing comes from one block alone,
  // while alignment and indent come from all entries of the ancestry.
  void ParagraphProperties(TFrame& frame) {
    TXML* node = frame.Node;
    TParFormat& format = FContext.CurrentPar->Format;
    // Margins and paddings (top, right, bottom, left) of the nearest block.
    int32_t margin[4] = {NoValue, NoValue, NoValue, NoValue};
    int32_t padding[4] = {NoValue, NoValue, NoValue, NoValue};
    TXML* block = nullptr;
    // The search begins with the element itself. The margins of blocks further out are not added
    // to these.
    for (size_t i = FPath.size(); i-- > 0 && !block;)
      if (FPath[i]->Block) block = FPath[i]->Node;
    if (block) {
      // The entries of an ancestor are still in FProps, because descendants only add behind them.
      for (int32_t i = block->FirstProp; i <= block->LastProp; ++i) {
        const TCssEntry& e = FProps[i];
        switch (e.Prop) {
          case cssMargin: ReadBoxWords(e.Value, margin); break;
          case cssMarginTop: ReadBoxWord(e.Value, margin[0]); break;
          case cssMarginRight: ReadBoxWord(e.Value, margin[1]); break;
          case cssMarginBottom: ReadBoxWord(e.Value, margin[2]); break;
          case cssMarginLeft: ReadBoxWord(e.Value, margin[3]); break;
          case cssPadding: ReadBoxWords(e.Value, padding); break;
          case cssPaddingTop: ReadBoxWord(e.Value, padding[0]); break;
          case cssPaddingRight: ReadBoxWord(e.Value, padding[1]); break;
          case cssPaddingBottom: ReadBoxWord(e.Value, padding[2]); break;
          case cssPaddingLeft: ReadBoxWord(e.Value, padding[3]); break;
          default: break;
        }
      }
    }
    // Paddings kept for a cell: left, top, right, bottom.
    FPadding[0] = padding[3];
    FPadding[1] = padding[0];
    FPadding[2] = padding[1];
    FPadding[3] = padding[2];
    const bool cell = (node->Tag == htTd || node->Tag == htTh) && frame.Block && !frame.Demoted && FRow;
    // Goes through the inherited entries as well, so an alignment set on an outer block reaches
    // this paragraph unless a later entry changes it.
    for (const TCssEntry& e : FProps) {
      const std::string& value = e.LowerNarrow;
      if (e.Prop == cssTextAlign) {
        static constexpr std::pair<std::string_view, int32_t> kAlign[] = {
            {"left", 0}, {"center", 1}, {"right", 2}, {"justify", 3}};
        for (const auto& [name, a] : kAlign)
          if (value == name) ParFormatSetProp(format, ppAlignment, a);
      } else if (e.Prop == cssTextIndent) {
        const TCSS_NumAttrVal v = ParseCssNumber(value, FCur[cpSize], FRootSize);
        // A percentage is taken of the text width: "10%" of 9000 gives 900. Negative percentages
        // are passed over, negative lengths are not.
        if (v.Valid && v.UnitIndex == cuPercent && v.Number >= 0) {
          ParFormatSetPropClamped(format, ppFirstIndent,
                                  static_cast<int64_t>(std::min(v.Number, 1000.0) * FTextWidth / 100));
        } else if (v.Valid && v.Twips != NoValue) {
          ParFormatSetPropClamped(format, ppFirstIndent, v.Twips);
        }
      }
    }
    if (cell) CellProperties(node);
    if (margin[3] != NoValue) ParFormatSetPropClamped(format, ppLeftIndent, margin[3]);
    auto positive = [](int32_t v) { return v == NoValue || v < 0 ? 0 : v; };
    // Margin and padding of the block are added up, with a side not given as 0; the sum is 64 bits
    // wide until it is clamped.
    ParFormatSetPropClamped(format, ppSpaceBefore, int64_t(positive(margin[0])) + positive(padding[0]));
    ParFormatSetPropClamped(format, ppSpaceAfter, int64_t(positive(margin[2])) + positive(padding[2]));
    if (FList >= 0) {
      const THtmlListLevel& level = FLists[FList].Levels[Level()];
      if (const int32_t handle = FListHandles[FList]; handle != 0) {
        ParFormatSetProp(format, ppList, handle);
        ParFormatSetProp(format, ppListLevel, Level());
      }
      // Written after the block's margin and text indent, so in a list the indents of the level
      // replace them.
      ParFormatSetPropClamped(format, ppLeftIndent, level.LeftIndent);
      ParFormatSetPropClamped(format, ppFirstIndent, level.FirstIndent);
    }
    ParFormatSetProp(format, ppTableLevel, FRow ? 1 : 0);
    // The nearest heading around the text decides the style. This also covers an inline element
    // that opens the heading's paragraph.
    for (size_t i = FPath.size(); i-- > 0;) {
      const int32_t tag = FPath[i]->Node->Tag;
      if (IsHeadingTag(tag)) {
        // Needs the built-in heading numbers to be consecutive, as the tags are. Without such a
        // style the paragraph keeps its direct format alone.
        const int32_t style = DocFormats(FDoc).Styles->FindByBuiltInId(bsHeading1 + (tag - htH1));
        if (style >= 0) ParFormatSetProp(format, ppStyle, style);
        break;
      }
    }
  }

  // Borders and vertical alignment of the cell being built, from its own
  // entries.
  void CellProperties(TXML* node) {
    // Only the cell's own entries are read, since borders and vertical alignment are not inherited
    // from the row or table here.
    for (int32_t i = node->FirstProp; i <= node->LastProp; ++i) {
      const TCssEntry& e = FProps[i];
      const std::u16string& lower = e.Lower;
      switch (e.Prop) {
        case cssVerticalAlign: {
          const std::string v = Narrow(lower);
          if (v == "top") FCell.VertAlign = 0;
          if (v == "middle") FCell.VertAlign = 1;
          if (v == "bottom") FCell.VertAlign = 2;
          break;
        }
        default: {
          // The defaults every cell has are not the cell's own choice; in a
          // table with a border attribute the cells' one-pixel lines stand
          // in for them.
          const bool byDefault = static_cast<size_t>(i) < FAfterDefaults;
          if (byDefault && FTableCellSide.Style != 255) break;
          // Collected apart, so that the defaults can change the sides without being counted as
          // the cell's choice.
          uint8_t own = 0;
          ApplyBorderEntry(e, FCell.Borders, own);
          if (!byDefault) FCellOwnSides |= own;
          break;
        }
      }
    }
  }

  // A border entry applied to four sides (bsLeft...), with the bits of the
  // sides it sets added to own.
  void ApplyBorderEntry(const TCssEntry& e, TBorderSide* sides, uint8_t& own) {
    switch (e.Prop) {
      case cssBorder:
        // The words may come in any order: in "1px solid red" each one sets its own part of all
        // four sides.
        for (const std::u16string& w : SplitCssValue(e.Lower))
          for (int side = 0; side < 4; ++side) ApplyBorderWord(Narrow(w), sides[side]);
        own |= 0xF;
        break;
      case cssBorderTop:
      case cssBorderRight:
      case cssBorderBottom:
      case cssBorderLeft: {
        const int side = e.Prop == cssBorderTop      ? bsTop
                         : e.Prop == cssBorderRight  ? bsRight
                         : e.Prop == cssBorderBottom ? bsBottom
                                                     : bsLeft;
        for (const std::u16string& w : SplitCssValue(e.Lower)) ApplyBorderWord(Narrow(w), sides[side]);
        own |= static_cast<uint8_t>(1 << side);
        break;
      }
      default:
        // Relies on the border properties lying together between cssBorder and cssBorderWidth;
        // other properties fall through without effect.
        if (e.Prop >= cssBorder && e.Prop <= cssBorderWidth) {
          // Every other border property is read as the four-side form.
          const std::vector<std::u16string> words = SplitCssValue(e.Lower);
          if (words.empty() || words.size() > 4) break;
          static constexpr int kWhich[5][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
          // The words come in the CSS order top, right, bottom, left, and this maps them to the
          // indexes of the sides. "1px 2px" gives top and bottom 15 twips, right and left 30.
          static constexpr int kSide[4] = {bsTop, bsRight, bsBottom, bsLeft};
          for (int k = 0; k < 4; ++k) ApplyBorderWord(Narrow(words[kWhich[words.size()][k]]), sides[kSide[k]]);
          own |= 0xF;
        }
        break;
    }
  }

  // Tries a word as "no line", as a line style, as a colour and last as a width; a word that is
  // none of these changes nothing.
  void ApplyBorderWord(const std::string& word, TBorderSide& side) {
    static constexpr std::string_view kNone[] = {"none", "hidden", "initial"};
    static constexpr std::string_view kLine[] = {"dotted", "dashed", "solid", "double",
                                                 "groove", "ridge",  "inset", "outset"};
    for (std::string_view k : kNone)
      if (word == k) {
        // Width and colour stay, so a later line style brings the side back with them.
        side.Style = 255;
        return;
      }
    for (std::string_view k : kLine)
      if (word == k) {
        // All line styles become the same single line.
        side.Style = 1;
        return;
      }
    int32_t color = 0;
    if (ReadColor(word, color)) {
      // Black is stored as the automatic colour.
      side.Color = color == 0 ? AutoColor : color;
      return;
    }
    const TCSS_NumAttrVal v = ParseCssNumber(word, FCur[cpSize], FRootSize);
    if (v.Valid && v.Twips != NoValue && v.Twips > 0) side.Width = std::min(v.Twips, 1440);
  }

  // ------------------------------------------------------------ quotes and links

  void WriteQuote(TFrame& frame, bool opening) {
    // The "q" itself is already on FPath, so the outermost quote has depth 0.
    const size_t t = static_cast<size_t>(std::max(CountAncestors(htQ) - 1, 0));
    // Missing pairs are filled with plain double quotes. The opening call does this for the
    // closing one too, as both use the same frame.
    if (frame.Quotes.size() < 2 * (t + 1)) frame.Quotes.resize(std::min<size_t>(2 * (t + 1), 512), u"\"");
    // At depth 1 the opening string is number 2 and the closing one number 3.
    const size_t index = 2 * t + (opening ? 0 : 1);
    if (index < frame.Quotes.size()) WriteText(frame.Quotes[index]);
  }

  TField* StartLink(TXML* node, size_t& charsAtStart) {
    // The element itself counts as one; a second "a" around it means this one is nested and gets
    // no field.
    if (CountAncestors(htA) > 1) return nullptr;
    std::u16string href16;
    if (!node->GetAttrW("href", href16) || href16.empty()) return nullptr;
    const std::string href = TrimAscii(Utf16ToUtf8(href16));
    const size_t hash = href.find('#');
    // "page.html#top" gives the address "page.html" and the bookmark "top"; "#top" gives an empty
    // address, a place in the same document.
    std::string address = href.substr(0, hash);
    const std::string bookmark = hash == std::string::npos ? std::string() : href.substr(hash + 1);
    if (!address.empty()) address = AllowedLinkAddress(address, FBaseUrl);
    // An empty address passes only for an href that begins with "#" and names a bookmark. When the
    // address was refused, the text stays without a link, even if it had a fragment.
    if (address.empty() && (bookmark.empty() || hash != 0)) return nullptr;
    std::u16string title;
    node->GetAttrW("title", title);
    TField* field = NewFieldOfType(ftHyperlink);
    field->Code = BuildHyperlinkField(Utf8ToUtf16(address), Utf8ToUtf16(bookmark), title);
    DocFiles(FDoc).ReaderOwnedObjects.emplace_back(field);
    FContext.CurrentPar->AppendCode(icFieldStart, static_cast<int32_t>(field->Handle()));
    // Both counters only grow, so an unchanged sum in EndLink means nothing was written.
    charsAtStart = FCharsWritten + FParsFinished;
    return field;
  }

  void EndLink(TField* field, size_t charsAtStart) {
    // An empty link gets a space, so that there is something between the start and the end of the
    // field.
    if (FCharsWritten + FParsFinished == charsAtStart) WriteText(u" ");
    FContext.CurrentPar->AppendCode(icFieldEnd, static_cast<int32_t>(field->Handle()));
  }

  // ------------------------------------------------------------ horizontal lines and pictures

  void HorizontalLine(TXML* node) {
    if (!gObjectSink) return;
    THtmlRule rule;
    std::string align;
    if (node->GetAttr("align", align)) {
      align = LowerCaseAscii(align);
      if (align == "left") rule.Align = 0;
      if (align == "right") rule.Align = 2;
    }
    for (int32_t i = node->FirstProp; i <= node->LastProp; ++i) {
      const TCssEntry& e = FProps[i];
      const TCSS_NumAttrVal v = ParseCssNumber(LowerNarrow(e.Value), FCur[cpSize], FRootSize);
      if (e.Prop == cssColor) {
        // ComputeFormats has already resolved the colour, so it is taken from there and not parsed
        // again.
        if (FCur[cpColor] != UndefinedProp && FCur[cpColor] != AutoColor)
          rule.FillColor = static_cast<uint32_t>(FCur[cpColor]);
      } else if (e.Prop == cssHeight) {
        // Of several heights the largest counts, because a smaller one than the present height is
        // passed over.
        if (v.Valid && v.Twips != NoValue && v.Twips >= 2 && v.Twips >= rule.Height)
          rule.Height = std::min(v.Twips, 1440);
      } else if (e.Prop == cssWidth && v.Valid) {
        if (v.UnitIndex == cuPercent) {
          // Kept in tenths of a percent: "50%" gives 500.
          if (v.Number >= 1 && v.Number <= 100) rule.WidthPercent = static_cast<int32_t>(std::lround(v.Number * 10));
        } else if (v.Twips != NoValue && v.Twips > 0) {
          rule.Width = std::min(v.Twips, FTextWidth);
          // A percentage of 0 tells the sink to use Width instead.
          rule.WidthPercent = 0;
        }
      }
    }
    gObjectSink->InsertHorizontalLine(FContext, rule);
    ++FCharsWritten;
  }

  // The address of an "img": the largest of "srcset", else "src".
  static std::string PictureAddress(TXML* node) {
    std::string srcset;
    if (node->GetAttr("srcset", srcset) && !srcset.empty()) {
      std::vector<std::string> items;
      // When ", " occurs, a bare comma does not separate, so addresses that contain commas stay
      // whole.
      const std::string separator = srcset.find(", ") != std::string::npos ? ", " : ",";
      size_t from = 0;
      while (from <= srcset.size()) {
        size_t to = srcset.find(separator, from);
        if (to == std::string::npos) to = srcset.size();
        items.push_back(TrimAscii(std::string_view(srcset).substr(from, to - from)));
        from = to + separator.size();
      }
      std::string chosen;
      int64_t best = INT64_MIN;
      // In "a.png 1x, b.png 2x" the second is chosen. Going backwards with a strict comparison,
      // the last of equal candidates wins.
      for (size_t i = items.size(); i-- > 0;) {
        const size_t space = items[i].rfind(' ');
        if (space == std::string::npos) continue;
        std::string descriptor = items[i].substr(space + 1);
        if (descriptor.size() <= 1) continue;
        // Takes off the unit letter, as in "480w" or "2x". What is left must be digits only, so
        // "1.5x" is passed over.
        descriptor.pop_back();
        int64_t n = 0;
        bool ok = !descriptor.empty() && descriptor.size() < 10;
        for (char c : descriptor) ok = ok && c >= '0' && c <= '9', n = n * 10 + (c - '0');
        if (ok && n > best) {
          best = n;
          chosen = TrimAscii(std::string_view(items[i]).substr(0, space));
        }
      }
      if (!chosen.empty()) return chosen;
    }
    std::string src;
    node->GetAttr("src", src);
    return TrimAscii(src);
  }

  // The bytes of a picture address; false when there are none.
  bool LoadPictureData(const std::string& address, std::string& data) {
    // Tries embedded data, then a local file, then the web; the first kind that fits the address
    // decides, even if it then yields nothing.
    if (StartsWith(LowerCaseAscii(address.substr(0, 5)), "data:")) {
      const size_t marker = address.find(";base64,");
      if (marker == std::string::npos) return false;
      data = address.substr(marker + 8);
      // Long data is often broken into lines, so the white space goes before decoding.
      std::erase_if(data, [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; });
      Base64DecodeInPlace(data);
      return !data.empty();
    }
    std::string local;
    if (LocalPicturePath(address, FBaseUrl, local))
      return !(gPasteTarget && gPasteTarget->NoLocalFiles) && ReadLocalFile(local, MaxLocalPictureBytes, data);
    TURLComponents url;
    std::string resolved;
    // Fills in both the parts and the full address; the scheme is judged on the resolved address,
    // so a relative one follows its base.
    CombineUrl(FBaseUrl, address, url, resolved);
    const std::string scheme = SchemeOf(resolved);
    // Needs the user's option and a registered fetcher as well; otherwise the picture is left out.
    if ((scheme == "http" || scheme == "https") && !url.Host.empty() && (LoadSaveOptions.Flags & LoadSaveWebPictures) &&
        gWebFetcher) {
      std::string temp;
      try {
        temp = MakeTempFileNameExt(SanitizedPictureExtension(url.Path));
      } catch (...) {
        return false;
      }
      bool loaded = false;
      // The bytes pass through a temporary file, which is removed whether or not the fetch
      // succeeded. Reading it checks the size limit again.
      if (gWebFetcher->Fetch(resolved, temp, HtmlMaxPictureBytes, HtmlFetchTimeoutMs))
        loaded = ReadLocalFile(temp, HtmlMaxPictureBytes, data);
      ::unlink(temp.c_str());
      return loaded;
    }
    return false;
  }

  void Picture(TXML* node) {
    if (!gObjectSink) return;
    THtmlPicture picture;
    // A picture without data leaves nothing in the text.
    if (!LoadPictureData(PictureAddress(node), picture.Data)) return;
    picture.TextWidth = FTextWidth;
    picture.TextHeight = FTextHeight;
    for (int32_t i = node->FirstProp; i <= node->LastProp; ++i) {
      const TCssEntry& e = FProps[i];
      const std::string& value = e.LowerNarrow;
      if (e.Prop == cssFloat) {
        // InsertPicture expects these numbers: 0 is inline, 3 right, and any other value left.
        picture.Float = value == "left" ? 1 : value == "right" ? 3 : 0;
      } else if (e.Prop == cssWidth || e.Prop == cssHeight) {
        int32_t& target = e.Prop == cssWidth ? picture.Width : picture.Height;
        if (value == "auto") {
          // Takes back an earlier size, so the scale follows the other dimension or the picture's
          // own size.
          target = NoValue;
          continue;
        }
        const TCSS_NumAttrVal v = ParseCssNumber(value, FCur[cpSize], FRootSize);
        if (!v.Valid || v.Number <= 0) continue;
        if (v.UnitIndex == cuPercent) {
          // Negative means a percentage; ComputeHtmlPictureScale uses it as the scale itself, so
          // "50%" halves the picture's own size.
          target = -static_cast<int32_t>(std::min(std::lround(v.Number), 100000L));
        } else if (v.Twips != NoValue && v.Twips > 0) {
          target = v.Twips;
        }
      }
    }
    // An inline picture stands in the text and follows its format codes; a floating one does not
    // need them.
    if (picture.Float == 0) WriteFormatCodes();
    if (gObjectSink->InsertPicture(FContext, picture)) ++FCharsWritten;
  }

  TReaderContext& FContext;
  TDoc& FDoc;
  THtmlTagTable& FTags;
  std::string FBaseUrl;
  TXML* FRootAsBody = nullptr;
  std::vector<TCssRule> FRules;
  // The entries of the element being converted and its ancestors, outermost first. Convert cuts it
  // back when an element ends.
  std::vector<TCssEntry> FProps;
  size_t FOwnStart = 0;  // where the entries of the element being converted begin
  // Points at frames on the stack of Convert, from the start of the walk down to the present
  // element.
  std::vector<TFrame*> FPath;
  TCharFormat FBase{};
  // The format wanted for the next text; FWritten is what the paragraph has so far, and
  // WriteFormatCodes closes the gap.
  TCharFormat FCur{};
  TCharFormat FWritten{};
  TColor FBackground = AutoColor;
  int32_t FRootSize = 24;
  int32_t FTextWidth = 12240;
  int32_t FTextHeight = 15840;
  int32_t FCourierNew = NoValue;
  bool FPendingBreak = false;
  size_t FParsFinished = 0;
  size_t FCharsWritten = 0;
  // Left, top, right, bottom of the nearest block; NoValue lets the table's cellpadding in.
  int32_t FPadding[4] = {NoValue, NoValue, NoValue, NoValue};
  std::unordered_set<std::u16string> FBookmarks;
  // Lists.
  std::vector<THtmlList> FLists;
  std::vector<int32_t> FListHandles;
  // An index into FLists, -1 outside lists. It is no pointer because FLists may move when it
  // grows.
  int32_t FList = -1;
  int32_t FLevel = 0;
  // Tables.
  std::vector<TRowState> FRows;
  // Points into FRows, and null means that no row is open; much of the table code asks only this.
  TRowState* FRow = nullptr;
  int32_t FTableWidth = -100;
  TTableCell FCell{};
  // A negative width is a percentage, as for the table.
  int32_t FColSpan = 0, FRowSpan = 0, FCellWidth = NoValue;
  uint8_t FCellOwnSides = 0;  // the sides the cell being built sets itself
  // The table's border attribute: the sides of its cells, and its frame.
  TBorderSide FTableCellSide = NoBorder();
  TBorderSide FTableFrame[4] = {NoBorder(), NoBorder(), NoBorder(), NoBorder()};
  size_t FAfterDefaults = 0;            // where the entries of the element past its defaults begin
  int32_t FTableCellPadding = NoValue;  // the table's cellpadding attribute, twips
};

// UTF-16 (with its byte order) to UTF-8; unpaired surrogates become
// U+FFFD, an odd last byte is dropped.
std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // In big-endian order the bytes 00 41 give the high byte 00 and the low byte 41, the letter A;
    // in little-endian order 41 00 does.
    const auto lo = static_cast<uint8_t>(bytes[i + (bigEndian ? 1 : 0)]);
    const auto hi = static_cast<uint8_t>(bytes[i + (bigEndian ? 0 : 1)]);
    text.push_back(static_cast<char16_t>(hi << 8 | lo));
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Steps over the second half of a valid pair, which would otherwise be replaced as unpaired.
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      text[i] = 0xFFFD;
    }
  }
  return Utf16ToUtf8(text);
}

// The 8-bit code page a page declares for itself ("charset=" in its first
// 4 KB), 0 for UTF-8, none or one that is not an 8-bit Windows page.
int DeclaredCodePage(std::string_view html) {
  const std::string head = LowerCaseAscii(html.substr(0, 4096));
  const size_t at = head.find("charset=");
  if (at == std::string::npos) return 0;
  size_t i = at + 8;
  while (i < head.size() && (head[i] == '"' || head[i] == '\'' || head[i] == ' ')) ++i;
  std::string name;
  while (i < head.size() && name.size() < 32 &&
         ((head[i] >= 'a' && head[i] <= 'z') || (head[i] >= '0' && head[i] <= '9') || head[i] == '-' || head[i] == '_'))
    name.push_back(head[i++]);
  // These names are read as the Windows page 1252.
  if (name == "iso-8859-1" || name == "latin1" || name == "iso8859-1" || name == "us-ascii") return 1252;
  for (const char* prefix : {"windows-", "cp", "x-cp"}) {
    const std::string_view p(prefix);
    if (name.compare(0, p.size(), p) != 0) continue;
    int page = 0;
    // Reads five digits at most, so the number stays small. "windows-1251" gives 1251, and a
    // character that is no digit gives 0.
    for (size_t k = p.size(); k < name.size() && k < p.size() + 5; ++k) {
      if (name[k] < '0' || name[k] > '9') return 0;
      page = page * 10 + (name[k] - '0');
    }
    return page >= 1250 && page <= 1258 ? page : 0;
  }
  return 0;
}

// The page as UTF-8: a byte order mark decides, else (files only) the
// character set the page declares.
std::string PageToUtf8(std::string_view html, bool declaredCharset) {
  // The mark itself is cut off, so it does not end up as a character of the text.
  if (html.substr(0, 3) == "\xEF\xBB\xBF") return std::string(html.substr(3));
  if (html.substr(0, 2) == "\xFF\xFE") return Utf16BytesToUtf8(html.substr(2), false);
  if (html.substr(0, 2) == "\xFE\xFF") return Utf16BytesToUtf8(html.substr(2), true);
  if (declaredCharset)
    if (const int page = DeclaredCodePage(html)) return CodePageToUtf8(html, page);
  return std::string(html);
}

// The tree's root and the attribute store (which may hold large picture
// addresses), released on every path.
struct TTreeHolder {
  TXML* Root = nullptr;
  // The tree goes first, since its nodes refer to the attributes by their index in the store. As a
  // destructor this also runs when reading throws.
  ~TTreeHolder() {
    ReleaseXmlTree(Root);
    FreeXmlAttributeStore();
  }
};

}  // namespace

bool ReadHtml(TReaderContext& context) {
  // When only the document's properties are wanted there is nothing to read, and that counts as
  // success.
  if (DocFiles(context.Doc).PropertiesOnly) return true;
  try {
    const std::string_view data = context.Input();
    // Clipboard data (also saved to a file) has its header; a file is a
    // page from its first byte, with its own folder as the base address.
    const bool clipboard = context.File == nullptr || data.substr(0, 8) == "Version:";
    size_t start = 0;
    std::string baseUrl;
    if (clipboard) {
      // Clipboard data without HTML is not an error; the document simply stays as it was.
      if (!FindHtmlStart(data, start)) return true;
      baseUrl = HeaderValue(data.substr(0, start), "SourceURL:");
    } else if (context.Options && !context.Options->FileName.empty() && context.Options->FileName[0] == '/') {
      // The name begins with "/", so the address has three slashes and an empty host, which
      // FileUrlPath accepts as local.
      baseUrl = "file://" + context.Options->FileName;
    }
    // Clipboard HTML is UTF-8 whatever the page declares.
    const std::string html = PageToUtf8(data.substr(start), !clipboard);
    // Must exist before the tree is built, because attributes are stored in it. TTreeHolder frees
    // it again.
    CreateXmlAttributeStore();
    THtmlTagTable tags;
    TTreeHolder tree;
    tree.Root = BuildHtmlTree(html, tags);
    THtmlConverter(context, tags, baseUrl).Run(tree.Root);
    return true;
  } catch (const std::exception& e) {
    // No exception leaves this function; the text of a standard one is passed on through the
    // context.
    context.Error = e.what();
    return false;
  } catch (...) {
    return false;
  }
}

// Only the pointer is kept, so the target must stay alive until reading is over; null goes back to
// reading without one.
void SetHtmlPasteTarget(const THtmlPasteTarget* target) { gPasteTarget = target; }

void SetHtmlListSink(THtmlListSink* sink) { gListSink = sink; }

void SetHtmlObjectSink(THtmlObjectSink* sink) { gObjectSink = sink; }
THtmlObjectSink* GetHtmlObjectSink() { return gObjectSink; }
KST_SEAM("HtmlObjectSink", [] { return gObjectSink == nullptr; });

void SetHtmlWebFetcher(THtmlWebFetcher* fetcher) { gWebFetcher = fetcher; }
KST_SEAM("HtmlWebFetcher", [] { return gWebFetcher == nullptr; });

void ComputeHtmlPictureScale(const THtmlPicture& picture, int32_t ownWidth, int32_t ownHeight, int32_t& scaleX,
                             int32_t& scaleY) {
  // A size of 0 would lead to a division by zero in scaleOf.
  ownWidth = std::max(ownWidth, 1);
  ownHeight = std::max(ownHeight, 1);
  auto scaleOf = [](int32_t requested, int32_t own) -> int64_t {
    if (requested == INT32_MIN) return INT64_MIN;
    // A percentage was stored as its negative and becomes the scale directly.
    if (requested < 0) return -int64_t(requested);
    // Rounded to the nearest percent: 3000 asked for a picture 2000 wide gives (300000 + 1000) /
    // 2000 = 150.
    return (int64_t(requested) * 100 + own / 2) / own;
  };
  int64_t x = scaleOf(picture.Width, ownWidth), y = scaleOf(picture.Height, ownHeight);
  // With no size given the picture keeps its own; with one given the other side takes the same
  // scale, which keeps the proportions.
  if (x == INT64_MIN && y == INT64_MIN) x = y = 100;
  if (x == INT64_MIN) x = y;
  if (y == INT64_MIN) y = x;
  const double width = double(ownWidth) * x / 100, height = double(ownHeight) * y / 100;
  // The tighter of the two fits applies to both sides. A picture 4000 wide in a text width of 2000
  // gets the ratio 0.5, so 100 percent becomes 50.
  const double ratio = std::min(width > picture.TextWidth ? picture.TextWidth / width : 1.0,
                                height > picture.TextHeight ? picture.TextHeight / height : 1.0);
  if (ratio < 1.0) {
    // Shrinking to fit stops at 5 percent, even if the picture is then still too large.
    x = std::max<int64_t>(std::llround(x * ratio), 5);
    y = std::max<int64_t>(std::llround(y * ratio), 5);
  }
  scaleX = static_cast<int32_t>(std::clamp<int64_t>(x, 1, 100000));
  scaleY = static_cast<int32_t>(std::clamp<int64_t>(y, 1, 100000));
}

std::string SanitizedPictureExtension(std::string_view path) {
  // Only the last part of the path is looked at, so the dot in "/a.b/c" is no extension and the
  // result is ".tmp".
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return ".tmp";
  const std::string_view ext = name.substr(dot + 1);
  // One to five ASCII letters or digits are accepted: "/img/a.PNG" gives ".png", anything else
  // ".tmp".
  if (ext.empty() || ext.size() > 5) return ".tmp";
  for (char c : ext)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return ".tmp";
  return "." + LowerCaseAscii(ext);
}

std::string AllowedLinkAddress(const std::string& address, const std::string& baseUrl) {
  // A scheme of its own (letters, digits, "+", "-", "." before ":").
  const size_t colon = address.find(':');
  // Unlike SchemeOf, a single letter before the colon counts as a scheme here.
  bool hasScheme = colon != std::string::npos && colon > 0;
  for (size_t i = 0; hasScheme && i < colon; ++i) {
    const char c = address[i];
    hasScheme = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
  }
  std::string resolved = address;
  if (!hasScheme) {
    // A relative address without a base leads nowhere, so the result is empty and StartLink makes
    // no link.
    if (baseUrl.empty()) return std::string();
    TURLComponents parts;
    CombineUrl(baseUrl, address, parts, resolved);
  }
  // The check is made on the resolved address, so a relative one is judged by where it leads.
  return IsAllowedLinkAddress(resolved) ? resolved : std::string();
}
