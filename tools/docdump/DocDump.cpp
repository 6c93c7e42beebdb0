// docdump: opens a document through the open pipeline, read-only and
// without questions, and prints what the pipeline made of it.
//   docdump --text FILE              the plain text, UTF-8, as the plain-text
//                                    writer writes it (the document's own
//                                    line-break style)
//   docdump --save FORMAT FILE OUT   the document written in a format (a
//                                    short name such as "DOCX", "html"
//                                    for a web page, or "epub" for an
//                                    eBook titled with the file's name)
//   docdump --pages FILE             the number of pages in print layout,
//                                    after the whole document is laid out
//   docdump --stories FILE           every paragraph of every story on a
//                                    line of its own: the story's letter
//                                    (M main text, F footnotes, E endnotes,
//                                    H headers and footers), a tab, then
//                                    the text, UTF-8, with the marks and
//                                    objects of the model as <cell>, <row>,
//                                    <sect>, <col>, <br>, <page>, <tab>,
//                                    <obj>, <nbsp>, <nbhy>, <shy>, <note>,
//                                    a paragraph mark that does not end
//                                    its paragraph as <par> and other
//                                    control characters as <uN> (for
//                                    comparing what a save kept); then
//                                    for each section a line "S", a tab,
//                                    the section's number and slot, a tab,
//                                    and the text of the header or footer
//                                    it shows there (its paragraphs joined
//                                    by " / "), for the slots its page
//                                    setup uses
//   docdump --shapes FILE            every picture shape on a line of its
//                                    own: its story letter, "inline" or
//                                    "floating" with the wrap kind, the
//                                    size it shows at in twips (width x
//                                    height) and its picture's kind
// Exit status 0 on success, 2 with a one-line message on standard error when
// the file cannot be read or the request cannot be served.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/files/plaintext/PlainTextWriter.h"
#include "foundation/settings/Options.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "filters/epub/EpubExport.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/registry/FilterReaders.h"
#include "tools/common/PrintLayout.h"
#include "tools/common/QuietLoad.h"
#include "foundation/core/Constant.h"
#include "platform/base/SysUtils.h"
#include "platform/input/App.h"
#include "platform/testing/TestSeams.h"
#include "foundation/files/TempFiles.h"

namespace {

int Fail(const std::string& message) { return FailLine("docdump", message); }

int Usage() {
  return Fail("usage: docdump --text FILE | --save FORMAT FILE OUT | --pages FILE | --stories FILE | --shapes FILE");
}

int DumpText(const std::string& path) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  std::string error;
  if (!LoadQuietly(doc, path, error)) return Fail(error);
  std::string out;
  if (WritePlainText(doc, nullptr, teUtf8, DocFiles(doc).LineBreakStyle, out) != 0)
    return Fail("cannot write the text");
  if (DocFiles(doc).LoadIncomplete) std::fprintf(stderr, "docdump: \"%s\" was read only in part\n", path.c_str());
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
    return Fail("cannot write to standard output");
  return 0;
}

// True when a character or an object lies between p and e.
bool ItemFollows(const uint8_t* p, const uint8_t* e) {
  for (; p < e; p += ItemSizeAt(p))
    if (!IsCodeAt(p) || IsObjectCode(CodeAt(p))) return true;
  return false;
}

// A paragraph's plain text with the model's marks and objects spelled out.
std::string DescribeParText(TPar& par) {
  std::u16string plain;
  std::string out;
  auto flush = [&] {
    out += Utf16ToUtf8(plain);
    plain.clear();
  };
  const uint8_t* text = par.Text->ConstData();
  const int32_t size = par.Text->Length();
  for (int32_t at = 0; at < size; at += ItemSizeAt(text + at)) {
    const uint8_t* p = text + at;
    if (!IsCodeAt(p)) {
      const char16_t c = CharAt(p);
      if (c < 32) {
        flush();
        out += "<u" + std::to_string(c) + ">";
      } else {
        plain += c;
      }
      continue;
    }
    const uint8_t code = CodeAt(p);
    if (!IsObjectCode(code)) continue;
    const char* mark = "<obj>";
    switch (ObjectCodeChar(code, CodeValueAt(p))) {
      case chParMark: mark = ItemFollows(text + at + InlineCodeSize, text + size) ? "<par>" : ""; break;
      case chSectionBreak: mark = "<sect>"; break;
      case chCellEnd: mark = "<cell>"; break;
      case chRowEnd: mark = "<row>"; break;
      case chColumnBreak: mark = "<col>"; break;
      case chLineBreak: mark = "<br>"; break;
      case chPageBreak: mark = "<page>"; break;
      case chTab: mark = "<tab>"; break;
      case chNonBreakingSpace: mark = "<nbsp>"; break;
      case chNonBreakingHyphen: mark = "<nbhy>"; break;
      case chOptionalHyphen: mark = "<shy>"; break;
      case chNoteReference: mark = "<note>"; break;
      default: break;
    }
    flush();
    out += mark;
  }
  flush();
  return out;
}

int DumpStories(const std::string& path) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  std::string error;
  if (!LoadQuietly(doc, path, error)) return Fail(error);
  static const char kLetters[StoryCount] = {'M', 'F', 'E', 'H'};
  std::string out;
  for (int story = 0; story < StoryCount; ++story)
    for (int32_t i = DocCore(doc).StoryStart(story); i <= DocCore(doc).GetStoryEnd(story); ++i) {
      out += kLetters[story];
      out += '\t';
      out += DescribeParText(*DocCore(doc).GetPar(i));
      out += '\n';
    }
  static const char* const kSlots[HeaderFooterCount] = {"even header", "header",       "even footer",
                                                        "footer",      "first header", "first footer"};
  for (int32_t section = 0; section < DocSections(doc).SectionCount(); ++section) {
    const TPageParams& page = DocSections(doc).GetSection(section)->PageParams;
    for (int slot = 0; slot < HeaderFooterCount; ++slot) {
      if ((slot == hfEvenHeader || slot == hfEvenFooter) && page.OddEvenHeaders != 1) continue;
      if ((slot == hfFirstHeader || slot == hfFirstFooter) && page.TitlePage != 1) continue;
      std::string text;
      if (TField* container = DocSections(doc).GetHeaderFooter(section, slot)) {
        TTextRange range;
        DocFields(doc).GetFieldRange(container, range);
        int32_t last = range.End.Pos.Par;
        if (range.End.Pos.Offset == 0 && last > range.Start.Pos.Par) --last;
        for (int32_t i = range.Start.Pos.Par; i <= last && i < DocCore(doc).ParCount(); ++i) {
          if (i > range.Start.Pos.Par) text += " / ";
          text += DescribeParText(*DocCore(doc).GetPar(i));
        }
      }
      out += "S\t" + std::to_string(section) + " " + kSlots[slot] + "\t" + text + "\n";
    }
  }
  if (DocFiles(doc).LoadIncomplete) std::fprintf(stderr, "docdump: \"%s\" was read only in part\n", path.c_str());
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
    return Fail("cannot write to standard output");
  return 0;
}

int DumpShapes(const std::string& path) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  std::string error;
  if (!LoadQuietly(doc, path, error)) return Fail(error);
  static const char kLetters[StoryCount] = {'M', 'F', 'E', 'H'};
  static const char* const kKinds[] = {"metafile", "png", "jpeg", "svg"};
  std::string out;
  for (const auto& owned : DocObjects(doc).Shapes) {
    const TShape& shape = *owned;
    const TSize size = shape.GetShownSizeTwips();
    const uint8_t kind = shape.Picture ? shape.Picture->Kind : uint8_t{gkNone};
    out += shape.Story < StoryCount ? kLetters[shape.Story] : '?';
    out += shape.IsFloating() ? "\tfloating " + std::to_string(shape.Props.WrapKind) : std::string("\tinline");
    out += "\t" + std::to_string(size.cx) + " x " + std::to_string(size.cy);
    out += "\t";
    out += kind < std::size(kKinds) ? kKinds[kind] : "none";
    out += '\n';
  }
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
    return Fail("cannot write to standard output");
  return 0;
}

// The document as an eBook with the default eBook options, titled with its
// file name.
int SaveAsEpub(const std::string& path, const std::string& target) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  std::string error;
  if (!LoadQuietly(doc, path, error)) return Fail(error);
  TEbookMetadata metadata;
  std::string title = path.substr(path.find_last_of('/') + 1);
  if (const size_t dot = title.find_last_of('.'); dot != std::string::npos && dot > 0) title.erase(dot);
  metadata.Title = Utf8ToUtf16(title);
  metadata.Author = DocFiles(doc).Author;
  TMessageBoxScript::Instance().Begin();
  try {
    ExportEpub(doc, target, metadata, TEbookOptions());
  } catch (const std::exception& e) {
    TMessageBoxScript::Instance().End();
    return Fail(e.what());
  }
  TMessageBoxScript::Instance().End();
  return 0;
}

int SaveAs(const std::string& formatName, const std::string& path, const std::string& target) {
  if (SameText(formatName, "epub")) return SaveAsEpub(path, target);
  const bool html = SameText(formatName, "html");
  const int32_t format = html ? dfRtf : DocFormatFromShortName(formatName);
  if (format < 0) return Fail("unknown format \"" + formatName + "\"");
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  std::string error;
  if (!LoadQuietly(doc, path, error)) return Fail(error);
  TDocSavingOptions options;
  options.Destination = sdFile;
  options.FileName = target;
  options.Format = static_cast<TDocFormat>(format);
  if (html) options.Flags |= sfHtml | sfCopy;
  options.Encoding = teUtf8;
  options.LineBreakStyle = DocFiles(doc).LineBreakStyle;
  options.Range = MainTextRange(doc);
  TMessageBoxScript::Instance().Begin();
  const int result = DocFiles(doc).SaveDocument(options);
  TMessageBoxScript::Instance().End();
  if (result == srNotAvailable) return Fail("no writer for the format \"" + formatName + "\"");
  if (result != srWritten) return Fail("cannot write \"" + target + "\"");
  return 0;
}

// The page count of the print layout, with the program's fonts and page
// fields, on the offscreen platform.
int CountPages(const std::string& path, int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TApp app(argc, argv);
  TFontManager fonts;
  InstallLayoutServices();
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  std::string error;
  if (!LoadQuietly(doc, path, error)) return Fail(error);
  TPageWindow window;
  const int32_t count = LayOutPrintPages(doc, window);
  EndPrintLayout(doc);
  if (std::printf("%d\n", count) < 0 || std::fflush(stdout) != 0) return Fail("cannot write to standard output");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The private temporary folder goes when the tool ends, as the program's does.
  std::atexit([] { CleanTempFiles(); });
  if (argc < 2) return Usage();
  RegisterFilterReaders();
  // The program's start-up constants (field names among them), for a 1024-pixel screen at 96 dpi.
  InitConstants(1024, 96, 1024);
  const std::string command = argv[1];
  if (command == "--text" && argc == 3) return DumpText(argv[2]);
  if (command == "--save" && argc == 5) return SaveAs(argv[2], argv[3], argv[4]);
  if (command == "--stories" && argc == 3) return DumpStories(argv[2]);
  if (command == "--shapes" && argc == 3) return DumpShapes(argv[2]);
  if (command == "--pages" && argc == 3) return CountPages(argv[2], argc, argv);
  return Usage();
}
