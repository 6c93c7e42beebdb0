// The DOCX reader's frame: the package and its parts (content types,
// relationships, settings, properties, theme fonts, numbering, styles,
// notes, headers and footers, sections).  The body is DocxBody.cpp.
#include "filters/docx/DocxReader.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "document/files/readers/ReaderContext.h"
#include "document/model/lists/AutoList.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/formats/Tabs.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/docx/DocxKeywords.h"
#include "filters/docx/internal/DocxReadState.h"
#include "filters/xml/XML.h"
#include "foundation/core/DateUtils.h"
#include "foundation/core/NumberFormat.h"
#include "foundation/files/TempFiles.h"
#include "foundation/files/ZipReader.h"
#include "foundation/seams/HotKeyService.h"
#include "foundation/seams/SeamRegistry.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace {

// The end mark of a note's body or of a header or footer behind its last
// paragraph mark, as every story field has it (the story builder, the
// editor): text typed at the end of the note or the header (before that
// mark) stays in it.  A last paragraph that ends otherwise (a row) keeps
// the mark before its end.
void CloseStoryField(TPar& last, const TField& field) {
  if (GetParEndChar(last) == chParMark)
    last.AppendCode(icFieldEnd, static_cast<int32_t>(field.Handle()));
  else
    InsertBeforeEndMark(last, icFieldEnd, static_cast<int32_t>(field.Handle()));
}

// A plain pointer that is not deleted here, so whoever registers an inserter keeps it alive while
// documents are read.
TDocxPictureInserter* gPictureInserter = nullptr;

constexpr std::string_view DefaultTypePrefix = "application/vnd.openxmlformats-officedocument.";
// Stands before member names in the archive's listing: the package path "word/document.xml" is
// looked up as "zip/word/document.xml".
constexpr std::string_view ZipPrefix = "zip/";

std::u16string WVal(TXML* node) {
  std::u16string v;
  node->GetWAttrW("val", v);
  return v;
}

std::u16string AttrW(TXML* node, std::string_view name) {
  std::u16string v;
  node->GetAttrW(name, v);
  return v;
}

// The default stands in for a missing attribute and, through ParseDocxInt, for text that is no
// number or goes beyond 32 bits. INT32_MIN works as an "absent" mark because the parser cannot
// produce it from digits: its lowest result is -2147483647.
int32_t WInt(TXML* node, std::string_view name, int32_t defaultValue) {
  std::u16string v;
  if (!node->GetWAttrW(name, v)) return defaultValue;
  return ParseDocxInt(v, defaultValue);
}

// The element's presence is enough to switch a property on: a missing or empty "val" counts as on.
// "0", "off", "false" and other unknown text count as off.
bool IsOn(TXML* node) {
  std::u16string v;
  if (!node->GetWAttrW("val", v) || v.empty()) return true;
  return v == u"1" || v == u"on" || v == u"true";
}

// Changes A to Z alone and asks no locale, so the bytes of UTF-8 sequences stay as they are.
// LoadMember builds its cache keys with it.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// A member path with "\" turned into "/", "." parts dropped and ".." parts
// taking back the part before them; "" when ".." would leave the package.
std::string NormalizeMemberPath(std::string_view folder, std::string_view target) {
  // With folder "word/" and target "../customXml/item1.xml" the list goes from [word] to [] to
  // [customXml] to [customXml, item1.xml], which gives "customXml/item1.xml". With "../../x" the
  // second ".." finds no part to take back, and the result is "".
  std::vector<std::string> parts;
  auto add = [&](std::string_view path) {
    std::string part;
    // Runs one step past the end and supplies a closing "/", so the last part is stored by the
    // same branch as the others.
    for (size_t i = 0; i <= path.size(); ++i) {
      const char c = i < path.size() ? path[i] : '/';
      if (c == '/' || c == '\\') {
        if (part == "..") {
          if (parts.empty()) return false;
          parts.pop_back();
        } else if (!part.empty() && part != ".") {
          parts.push_back(part);
        }
        part.clear();
      } else {
        part += c;
      }
    }
    return true;
  };
  if (target.empty()) return "";
  // A target that begins with a slash counts from the top of the package, so the folder is left
  // out.
  if (target[0] != '/' && target[0] != '\\')
    if (!add(folder)) return "";
  if (!add(target)) return "";
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

// The folder of a member path, with its trailing "/" ("" at the top).
std::string FolderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FileNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Deletes a temporary copy of the input on every path out of the read.
void RemoveFileQuietly(const std::string& path) {
  if (!path.empty()) std::remove(path.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers

int32_t ParseDocxInt(std::u16string_view text, int32_t defaultValue) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  // Examples of the whole parse: " -12.7" gives -12, "+5" gives 5, while "12pt", "-" and ".5" give
  // the default.
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  const size_t start = i;
  int64_t v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    v = v * 10 + (text[i] - u'0');
    // Tested after each digit, so a number of any length leaves the loop before the 64-bit sum
    // could overflow. It also guarantees that the negated value fits 32 bits at the end.
    if (v > INT32_MAX) return defaultValue;
  }
  if (i == start) return defaultValue;
  // A fraction ("12.5", written by some programs) is cut off; any other
  // trailing text makes the value not a number.
  if (i < text.size() && text[i] == u'.') {
    ++i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
  }
  if (i != text.size()) return defaultValue;
  return static_cast<int32_t>(negative ? -v : v);
}

int32_t ReadDocxColor(std::u16string_view text) {
  if (text.empty() || text == u"auto") return AutoColor;
  // The file writes RRGGBB, the model keeps red in the lowest byte. "FF8000" is read as 0xFF8000;
  // red 0xFF moves down, green stays in the middle, blue 0x00 moves up, and the result is
  // 0x0080FF.
  const int32_t rgb = ParseHex(Utf16ToUtf8(text));
  // Text that is not a colour falls back to the automatic colour instead of failing the read.
  if (rgb == INT32_MIN || rgb < 0 || rgb > 0xFFFFFF) return AutoColor;
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// ---------------------------------------------------------------------------
// The entry

bool ReadDocx(TReaderContext& context) {
  // The attribute store must outlast the XML trees. The reader lives inside the outer try block,
  // so its destructor has released the trees by the time the store is freed, on the normal path as
  // well as after a caught exception.
  CreateXmlAttributeStore();
  bool result = false;
  try {
    TDocxReader reader(context);
    // Two levels of try: the inner one catches while the reader still exists and can be asked how
    // far it got, the outer one takes an exception from the constructor, when there is no reader
    // to ask.
    try {
      result = reader.Read();
    } catch (const Exception& e) {
      context.Error = e.Message;
      // An exception after the body was read still counts as a successful read, with the message
      // kept in Error. Before that point the read has failed.
      result = reader.BodyRead;
    } catch (const std::bad_alloc&) {
      context.Error = "out of memory";
      result = false;
    }
  } catch (const Exception& e) {
    context.Error = e.Message;
    result = false;
  }
  FreeXmlAttributeStore();
  return result;
}

void SetDocxPictureInserter(TDocxPictureInserter* inserter) { gPictureInserter = inserter; }
TDocxPictureInserter* GetDocxPictureInserter() { return gPictureInserter; }
KST_SEAM("DocxPictureInserter", [] { return gPictureInserter == nullptr; });

TDocxReader::TDocxReader(TReaderContext& context) : C(context), D(context.Doc) {
  // Starting values of the document defaults. ReadStyles reads w:docDefaults over them, so a
  // package without that element still gets widow control and a font size.
  ParFormatClear(DefaultPar);
  ParFormatSetProp(DefaultPar, ppWidowControl, 1);
  CharFormatClear(DefaultChar);
  DefaultChar[cpSize] = 20;
  // The first section's note settings are the base. ReadSettings changes these members, and
  // ReadSection copies them into a section before it reads that section's own note properties.
  FootnoteProps = DocSections(D).GetSection(0)->Footnotes;
  EndnoteProps = DocSections(D).GetSection(0)->Endnotes;
  CharFormatClear(RunDefaults);
  CharFormatClear(RunFormat);
  Applied = GetDefaultCharFormat();
}

TDocxReader::~TDocxReader() {
  ReleaseXmlTrees(Trees);
  // Paragraphs of other stories that never reached the document.
  for (std::vector<TPar*>* list : {&FootnotePars, &EndnotePars, &HeaderFooterPars})
    for (TPar* par : *list) delete par;
  // The order matters: the archive reader was built on the stream, so it goes first, and the
  // stream must be closed before the file is removed, since Windows does not delete a file that is
  // open this way.
  FOwnZip.reset();
  FOwnFile.reset();
  // The path is empty unless the input came from memory, so reading from a file or from an archive
  // already open removes nothing.
  RemoveFileQuietly(FTempPath);
}

bool TDocxReader::OpenPackage() {
  Prefix = std::string(ZipPrefix);
  // An archive that the context already holds is borrowed, not owned. FOwnZip stays empty then,
  // and the destructor leaves the context's archive open.
  if (C.Zip) {
    Zip = C.Zip.get();
    return true;
  }
  if (!C.File) {
    // Input from memory: a private temporary copy to read the archive from.
    FTempPath = MakeTempFileNameExt(".zip");
    {
      // The inner block closes the writing stream before the file is opened again for reading.
      // When the write falls short the method returns false, and the destructor still removes the
      // partial copy.
      TFileStream out(FTempPath, fmCreate);
      const std::string_view input = C.Input();
      if (!input.empty() && out.Write(input.data(), input.size()) != input.size()) return false;
    }
    FOwnFile = std::make_unique<TFileStream>(FTempPath, fmOpenRead | fmShareDenyNone);
  }
  // The archive is listed under the same prefix that ExtractMember puts before a path; with
  // different prefixes no member would be found.
  FOwnZip = std::make_unique<TUnpackedZip>(C.File ? *C.File : *FOwnFile, Prefix);
  Zip = FOwnZip.get();
  return true;
}

// A false result covers a missing member, one above maxSize and one that cannot be unpacked. The
// last case alone sets MemberDamaged: the member is listed and its stated size is within the
// limit, yet extraction failed. Read uses the flag to tell a damaged package from one that lacks a
// part.
bool TDocxReader::ExtractMember(const std::string& path, uint64_t maxSize, std::string& data) {
  const std::string listed = Prefix + path;
  const int index = Zip->IndexOf(listed);
  if (index < 0) return false;
  if (Zip->ExtractToMemory(listed, data, maxSize)) return true;
  const TZipEntryInfo* entry = Zip->Entry(index);
  if (entry && entry->Size <= maxSize) MemberDamaged = true;
  return false;
}

TXML* TDocxReader::LoadMember(const std::string& path, bool trim) {
  // Failures give the shared empty node, not a null pointer, so callers can chain FindChild and
  // Count without tests and compare with EmptyXmlNode() when they must know.
  if (path.empty()) return EmptyXmlNode();
  // Package part names are compared without regard to ASCII case, so "Word/Styles.xml" and
  // "word/styles.xml" share one cached tree.
  const std::string key = LowerAscii(path);
  if (auto at = Parts.find(key); at != Parts.end()) return at->second;
  // Parts that could not be loaded are cached as well, so they count towards this limit too.
  if (static_cast<int>(Parts.size()) >= MaxDocxParts) return EmptyXmlNode();
  std::string data;
  TXML* root = EmptyXmlNode();
  if (ExtractMember(path, MaxDocxPartSize, data) && !data.empty()) {
    // The switch is put back on every path, also when the part nests too
    // deep.
    struct TTrimScope {
      explicit TTrimScope(bool on) { XmlTrimText = on ? 1 : 0; }
      ~TTrimScope() { XmlTrimText = 0; }
    } trimScope(trim);
    TXML* parsed = ParseXml(data);
    if (parsed) {
      // ResolveTarget takes the folder for relative targets from this name, so it must be the
      // member path within the package, without the archive prefix.
      parsed->FileName = path;
      Trees.push_back(parsed);
      root = parsed;
    }
  }
  // Stored for a failed load as well, so asking again for a missing or broken part does not go
  // back to the archive.
  Parts[key] = root;
  // The empty node is shared by all failed lookups and must not be given a Link. For a real part
  // such as "word/document.xml" the relationships are looked for in
  // "word/_rels/document.xml.rels".
  if (root != EmptyXmlNode()) {
    // Its relationships: "_rels/<name>.rels" in the part's folder.
    const std::string rels = FolderOf(path) + "_rels/" + FileNameOf(path) + ".rels";
    std::string relData;
    TXML* relRoot = EmptyXmlNode();
    if (ExtractMember(rels, MaxDocxPartSize, relData) && !relData.empty()) {
      if (TXML* parsed = ParseXml(relData)) {
        parsed->FileName = rels;
        Trees.push_back(parsed);
        relRoot = parsed;
      }
    }
    // From here on the part carries its relationships with it: FindRelationship needs just the
    // part's root. Without a usable .rels member the link is the empty node, where no id is found.
    root->Link = relRoot;
  }
  return root;
}

TXML* TDocxReader::LoadPart(std::string_view contentType, bool trim) {
  // Looks at the Override entries alone, in file order, and takes the first that has both the
  // exact content type and a part name. Its result is returned even when that part turns out to be
  // empty; Read tests Count() and tries the next type itself.
  for (int i = 0; i < ContentTypes->Count(); ++i) {
    TXML* o = ContentTypes->Child(i);
    if (o->Name != "Override") continue;
    std::string type;
    if (!o->GetAttr("ContentType", type) || type != contentType) continue;
    std::u16string name;
    if (!o->GetAttrW("PartName", name)) continue;
    return LoadMember(NormalizeMemberPath("", Utf16ToUtf8(name)), trim);
  }
  return EmptyXmlNode();
}

bool TDocxReader::FindRelationship(TXML* part, std::u16string_view id, std::u16string& target, bool& external) {
  if (id.empty()) return false;
  // Ids are unique within one part's relationships only, so the caller must pass the part in which
  // the id was written: "rId1" of a header and "rId1" of the main part may name different targets.
  TXML* rels = part->Link;
  if (!rels || rels == part) return false;
  TXML* rel = rels->FindChildWithAttrW("Relationship", "Id", id);
  if (rel == EmptyXmlNode()) return false;
  if (!rel->GetAttrW("Target", target)) return false;
  // Set only on the way to a true result. An external target is an address outside the package and
  // must not be resolved as a member path.
  external = rel->AttrEquals("TargetMode", "External");
  return true;
}

std::string TDocxReader::ResolveTarget(TXML* part, std::u16string_view target) {
  // Relative to the folder of the part itself, not of its .rels member: "media/image1.png" named
  // by "word/document.xml" becomes "word/media/image1.png".
  return NormalizeMemberPath(FolderOf(part->FileName), Utf16ToUtf8(target));
}

TXML* TDocxReader::LoadPartByRelId(TXML* fromPart, std::u16string_view id, bool trim) {
  std::u16string target;
  bool external = false;
  // An external target names nothing in the package, so it gives the empty node just like an
  // unknown id.
  if (!FindRelationship(fromPart, id, target, external) || external) return EmptyXmlNode();
  return LoadMember(ResolveTarget(fromPart, target), trim);
}

// ---------------------------------------------------------------------------
// Order of reading

bool TDocxReader::Read() {
  if (!OpenPackage()) return false;
  ContentTypes = LoadMember("[Content_Types].xml", true);
  // Without its content types or main part a package that is cut short or
  // holds damaged members is a damaged file.
  auto damaged = [&] { return MemberDamaged || !Zip->Complete(); };
  if (ContentTypes->Count() == 0) {
    C.Damaged = damaged();
    C.Error = "no content types";
    return false;
  }
  const std::string prefix(DefaultTypePrefix);
  // The main part is sought by content type, first as a document and then as a template. The usual
  // path "word/document.xml" is the last resort for a package whose content types do not name it.
  Main = LoadPart(prefix + "wordprocessingml.document.main+xml", true);
  if (Main->Count() == 0) Main = LoadPart(prefix + "wordprocessingml.template.main+xml", true);
  if (Main->Count() == 0) Main = LoadMember("word/document.xml", true);
  if (Main->Count() == 0) {
    C.Damaged = damaged();
    C.Error = "no main document part";
    return false;
  }
  // Notes, headers and footers are read only while Current is the main part, so this must be set
  // before the body is read.
  Current = Main;
  FootnotesPart = LoadPart(prefix + "wordprocessingml.footnotes+xml", true);
  EndnotesPart = LoadPart(prefix + "wordprocessingml.endnotes+xml", true);
  // The order of these calls carries data. Settings come before the body because sections start
  // from the note properties found there. Numbering comes before styles because a style's
  // paragraph format names a list by the handle that MakeLists assigns. LinkListsToStyles needs
  // both the lists and the numbering styles.
  ReadSettings();
  ReadThemeFonts();
  ReadProperties();
  ReadNumbering();
  ReadStyles();
  LinkListsToStyles();
  if (DocFormats(D).Styles->Count() == 0) {
    DocFormats(D).Styles->InitDefault();
    if (DocFormats(D).Styles->Count() > 0) {
      DocFormats(D).Styles->Style(0)->CharFormat = GetDefaultCharFormat();
      DocFormats(D).Styles->Style(0)->ParFormat = GetDefaultParFormat();
      ParFormatSetProp(DocFormats(D).Styles->Style(0)->ParFormat, ppStyle, 0);
    }
    // The effective formats are indexed by style number, so both arrays must be rebuilt to match
    // the list when the default style is put in.
    EffectiveChar.assign(static_cast<size_t>(DocFormats(D).Styles->Count()), GetDefaultCharFormat());
    EffectivePar.clear();
    for (int i = 0; i < DocFormats(D).Styles->Count(); ++i)
      EffectivePar.push_back(DocFormats(D).Styles->Style(i)->ParFormat);
  }

  TXML* body = Main->FindChild("w:body");
  // The document's first paragraph exists before the reading starts, so it is given the defaults
  // here; EnterStory does the same for the first paragraph of a note or header.
  C.CurrentPar->Format = DefaultPar;
  ReadChildren(body);
  // Set before the steps below, so that an exception in one of them leaves ReadDocx with a
  // successful result.
  BodyRead = true;

  // Stories other than the main text enter the document after it.
  const std::pair<std::vector<TPar*>*, int> stories[] = {
      {&FootnotePars, stFootnotes}, {&EndnotePars, stEndnotes}, {&HeaderFooterPars, stHeadersFooters}};
  for (auto& [list, story] : stories) {
    if (list->empty()) continue;
    // The position is the end of the story: its start plus the paragraphs it already has.
    DocCore(D).InsertPars(DocCore(D).StoryStart(story) + DocCore(D).StoryCounts[story], story, list->data(),
                          static_cast<int32_t>(list->size()));
    // The document owns the paragraphs now. Left in the list, they would be deleted a second time
    // by the destructor.
    list->clear();
  }
  // The automatic references get their numbers.
  DocCore(D).SetMode(mfFieldIndexDirty, true);
  (void)DocNotes(D).RenumberNotes();
  // Clear tab stops have done their work when the formats were merged.
  for (int i = 0; i < DocFormats(D).Styles->Count(); ++i) {
    TParFormat& f = DocFormats(D).Styles->Style(i)->ParFormat;
    const int32_t tabs = ParFormatGetProp(f, ppTabTable);
    // Styles with no tab table of their own need no work.
    if (tabs == UndefinedProp || tabs <= 0) continue;
    // Tables from the tab manager are shared by number, so the remaining stops are gathered in a
    // new table, and the style is given the number that Intern returns for it.
    TTabTable kept;
    const TTabTable& table = GetTabManager().Get(tabs);
    for (int t = 0; t < table.Count(); ++t)
      if (TabStopAlign(table.Stop(t)) != 5) AddPackedTabStop(kept, table.Stop(t));
    ParFormatSetProp(f, ppTabTable, GetTabManager().Intern(kept));
  }
  // ReadStyles wrote the merged formats back into the styles, so they hold full values and no
  // longer just differences from their bases.
  C.StylesRelative = false;
  DocFiles(D).HasTables = DocFiles(D).HasTables || C.Settings.HasTables;
  return true;
}

// ---------------------------------------------------------------------------
// Settings, notes' separators, theme, properties

void TDocxReader::ReadSettings() {
  TXML* settings = LoadPart(std::string(DefaultTypePrefix) + "wordprocessingml.settings+xml", false);
  TSection* first = DocSections(D).GetSection(0);
  for (int i = 0; i < settings->Count(); ++i) {
    TXML* c = settings->Child(i);
    switch (LookupWmlElement(c)) {
      case wmlAutoHyphenation: C.Settings.HyphenateAuto = IsOn(c) ? 1 : 0; break;
      // A missing or unreadable value gives 720 twips, half an inch; others are brought into 15 to
      // 31680, so an interval of 0 cannot reach the document.
      case wmlDefaultTabStop: DocFormats(D).SetDefaultTabInterval(std::clamp(WInt(c, "val", 720), 15, 31680)); break;
      // The element states the opposite of the setting: when it is on, words in capitals are not
      // hyphenated.
      case wmlDoNotHyphenateCaps: C.Settings.HyphenateCaps = IsOn(c) ? 0 : 1; break;
      case wmlHyphenationZone: C.Settings.HyphenationZone = WInt(c, "val", 360); break;
      case wmlEvenAndOddHeaders: first->PageParams.OddEvenHeaders = IsOn(c) ? 1 : 0; break;
      case wmlMirrorMargins: first->PageParams.MirrorMargins = IsOn(c) ? 1 : 0; break;
      // Stored in the reader, not in a section: ReadSection hands these values to the sections as
      // their starting point.
      case wmlFootnotePr: ReadNoteProps(c, FootnoteProps); break;
      case wmlEndnotePr: ReadNoteProps(c, EndnoteProps); break;
      case wmlZoom: {
        const int32_t percent = WInt(c, "percent", 100);
        std::string mode;
        c->GetWAttr("val", mode);
        const uint8_t fit = mode == "bestFit"    ? zfPageWidth
                            : mode == "fullPage" ? zfWholePage
                            : mode == "textFit"  ? zfTextWidth
                                                 : zfNone;
        DocView(D).FitMode = fit;
        DocView(D).SetZoom(std::clamp(percent, MinZoom, MaxZoom));
        break;
      }
      default: break;
    }
  }
}

void TDocxReader::ReadNoteProps(TXML* node, TNoteSettings& props) {
  // Used for the document's settings and again for a section's. Children that are absent leave the
  // value passed in, so a section changes just what it names. A number format or restart that is
  // present with an unknown value becomes 0, while an unknown position keeps the earlier one.
  for (int i = 0; i < node->Count(); ++i) {
    TXML* c = node->Child(i);
    std::string v;
    c->GetWAttr("val", v);
    switch (LookupWmlElement(c)) {
      case wmlNumFmt:
        props.NumberFormat = v == "upperRoman"    ? 1
                             : v == "lowerRoman"  ? 2
                             : v == "upperLetter" ? 3
                             : v == "lowerLetter" ? 4
                             : v == "chicago"     ? 9
                                                  : 0;
        break;
      case wmlNumRestart: props.Restart = v == "eachSect" ? 1 : v == "eachPage" ? 2 : 0; break;
      case wmlNumStart: props.StartNumber = std::clamp(WInt(c, "val", 1), 1, 16383); break;
      case wmlPos:
        if (v == "sectEnd") props.Position = 0;
        if (v == "pageBottom") props.Position = 1;
        if (v == "beneathText") props.Position = 2;
        if (v == "docEnd") props.Position = 3;
        break;
      default: break;
    }
  }
}

void TDocxReader::ReadThemeFonts() {
  TXML* theme = LoadPart(std::string(DefaultTypePrefix) + "theme+xml", true);
  // A missing step in this chain gives the empty node and the search goes on from there, so a
  // package without a theme ends with both font names empty.
  TXML* scheme = theme->FindChild("a:themeElements")->FindChild("a:fontScheme");
  ThemeMinorFont = AttrW(scheme->FindChild("a:minorFont")->FindChild("a:latin"), "typeface");
  ThemeMajorFont = AttrW(scheme->FindChild("a:majorFont")->FindChild("a:latin"), "typeface");
}

namespace {

// The property a core or extended property element gives the user's
// properties of the document; nullptr for any other element.
std::u16string* UserProperty(TDocProps& props, const std::string& name) {
  if (name == "dc:title") return &props.Title;
  if (name == "dc:subject") return &props.Subject;
  if (name == "Manager") return &props.Manager;
  if (name == "Company") return &props.Company;
  if (name == "cp:category") return &props.Category;
  if (name == "cp:keywords") return &props.Keywords;
  if (name == "dc:description") return &props.Comments;
  return nullptr;
}

}  // namespace

void TDocxReader::ReadProperties() {
  // Both parts go through one loop; the element names of core and extended properties differ, so
  // one chain of names serves them both.
  const std::string types[] = {"application/vnd.openxmlformats-package.core-properties+xml",
                               std::string(DefaultTypePrefix) + "extended-properties+xml"};
  TReadDocSettings& s = C.Settings;
  for (const std::string& type : types) {
    TXML* root = LoadPart(type, false);
    for (int i = 0; i < root->Count(); ++i) {
      TXML* c = root->Child(i);
      const std::string& n = c->Name;
      auto date = [&](double& target) {
        TDateTime dt = 0;
        // A date that cannot be parsed leaves the target as it was instead of setting it to zero.
        if (ParseIsoDateTime(Utf16ToUtf8(c->Text), dt)) target = dt;
      };
      if (n == "kdr:caretPosChar")
        C.CaretOffset = c->TextAsInt(0);
      else if (n == "kdr:caretPosPar")
        C.CaretPar = c->TextAsInt(0);
      else if (n == "kdr:tblSelType")
        s.TableSelectionKind = c->TextAsInt(-1);
      else if (n == "kdr:wrtTarg")
        s.WritingTargetAmount = c->TextAsInt(0);
      else if (n == "kdr:wrtTargRelTo")
        s.WritingTargetBase = c->TextAsInt(0);
      else if (n == "kdr:wrtTargType")
        s.WritingTargetKind = c->TextAsInt(0);
      else if (n == "dc:creator")
        DocFiles(D).Author = DocInfo(D).Properties.Author = c->Text;
      else if (n == "cp:lastModifiedBy")
        DocFiles(D).LastSavedBy = DocInfo(D).Properties.Auto.LastSavedBy = c->Text;
      else if (n == "cp:version") {
        s.Version = c->TextAsInt(0);
        DocInfo(D).Properties.Auto.Version = c->Text;
      } else if (n == "dcterms:created") {
        // The parsed date goes to the file's data first and is copied from there, so both places
        // agree even when the text was not a date.
        date(DocFiles(D).CreationTime);
        DocInfo(D).Properties.Auto.Created = DocFiles(D).CreationTime;
      } else if (n == "dcterms:modified") {
        date(DocFiles(D).LastSaveTime);
        DocInfo(D).Properties.Auto.Modified = DocFiles(D).LastSaveTime;
      } else if (n == "cp:lastPrinted")
        date(DocInfo(D).Properties.Auto.Printed);
      else if (n == "cp:revision")
        DocInfo(D).Properties.Auto.Revision = c->TextAsInt(1);
      else if (std::u16string* text = UserProperty(DocInfo(D).Properties, n))
        *text = c->Text;
      else if (n == "Characters")
        s.Chars = c->TextAsInt(0);
      else if (n == "CharactersWithSpaces")
        s.CharsWithSpaces = c->TextAsInt(0);
      else if (n == "Words")
        s.Words = c->TextAsInt(0);
      else if (n == "Pages")
        s.Pages = c->TextAsInt(0);
    }
  }
}

// ---------------------------------------------------------------------------
// Numbering

void TDocxReader::ReadListLevel(TXML* lvl, TDocxList& list) {
  // A level outside 0 to 8 is moved to the nearest end, which keeps the index inside the array of
  // levels.
  const int level = std::clamp(WInt(lvl, "ilvl", 0), 0, 8);
  // Changes the level in place. For an abstract list it starts out cleared; for an override it
  // holds the abstract list's values, and what the override does not name stays.
  TDocxListLevel& l = list.Levels[level];
  for (int i = 0; i < lvl->Count(); ++i) {
    TXML* c = lvl->Child(i);
    std::string v;
    c->GetWAttr("val", v);
    switch (LookupWmlElement(c)) {
      case wmlStart: l.Start = WInt(c, "val", l.Start); break;
      case wmlNumFmt: {
        // A format name that is not in this table leaves the level's number format unchanged.
        static const std::pair<std::string_view, int32_t> kFormats[] = {
            {"decimal", 0},      {"upperRoman", 1}, {"lowerRoman", 2},   {"upperLetter", 3},
            {"lowerLetter", 4},  {"ordinal", 5},    {"cardinalText", 6}, {"ordinalText", 7},
            {"decimalZero", 22}, {"bullet", 23},    {"none", 255}};
        for (const auto& [name, number] : kFormats)
          if (v == name) l.NumberFormat = number;
        break;
      }
      case wmlLvlText: {
        const std::u16string text = WVal(c);
        l.Text.clear();
        for (size_t k = 0; k < text.size(); ++k) {
          // "%1" to "%9" become one character holding the level counted from 0. At level 1 the
          // text "%1.%2." turns into the codes 0, ".", 1, ".". A deeper level is cut to the
          // current one, so "%3" at level 1 also gives code 1. A "%" followed by something else
          // stays plain text.
          if (text[k] == u'%' && k + 1 < text.size() && text[k + 1] >= u'1' && text[k + 1] <= u'9') {
            l.Text += static_cast<char16_t>(std::min<int>(text[k + 1] - u'1', level));
            ++k;
          } else {
            l.Text += text[k];
          }
        }
        break;
      }
      case wmlLvlJc: l.Alignment = v == "center" ? 1 : v == "right" ? 2 : 0; break;
      case wmlSuff: l.Follow = v == "space" ? 1 : v == "nothing" ? 2 : 0; break;
      case wmlIsLgl: l.Legal = IsOn(c); break;
      case wmlLvlRestart:
        // A value of 0 means that the level does not start again after a higher one. Other values
        // leave the flag as it was.
        if (v == "0") l.NoRestart = true;
        break;
      case wmlLvlPicBulletId: l.Picture = ReadPictureBullet(WInt(c, "val", INT32_MIN)); break;
      case wmlPPr: ReadParProps(l.Par, c, false); break;
      case wmlRPr: ReadRunProps(l.Char, c); break;
      default: break;
    }
  }
}

void TDocxReader::ReadNumbering() {
  NumberingPart = LoadPart(std::string(DefaultTypePrefix) + "wordprocessingml.numbering+xml", false);
  // Levels must start with undefined properties, so that later merging can tell a value given by
  // the file from one that was not.
  auto fresh = [] {
    TDocxList list;
    for (TDocxListLevel& l : list.Levels) {
      ParFormatClear(l.Par);
      CharFormatClear(l.Char);
    }
    return list;
  };
  // Two passes over the part: the abstract definitions are gathered first, because the numbering
  // instances below copy from them.
  for (int i = 0; i < NumberingPart->Count(); ++i) {
    TXML* a = NumberingPart->Child(i);
    if (a->Name != "w:abstractNum") continue;
    TDocxList list = fresh();
    list.Id = WInt(a, "abstractNumId", 0);
    for (int k = 0; k < a->Count(); ++k) {
      TXML* c = a->Child(k);
      if (c->Name == "w:multiLevelType")
        list.Simple = WVal(c) == u"singleLevel";
      else if (c->Name == "w:lvl")
        ReadListLevel(c, list);
      else if (c->Name == "w:numStyleLink")
        list.StyleLink = WVal(c);
    }
    AbstractLists.push_back(std::move(list));
  }
  for (int i = 0; i < NumberingPart->Count(); ++i) {
    TXML* n = NumberingPart->Child(i);
    if (n->Name != "w:num") continue;
    TDocxList list = fresh();
    const int32_t abstractId = WInt(n->FindChild("w:abstractNumId"), "val", INT32_MIN);
    // Copies the whole definition, so overrides change this instance and not others that share it.
    // The loop does not stop at a match: if two definitions have the same id, the later one is
    // taken.
    for (const TDocxList& a : AbstractLists)
      if (a.Id == abstractId) list = a;
    bool found = false;
    for (const TDocxList& a : AbstractLists) found = found || a.Id == abstractId;
    // An instance whose definition does not exist makes no list; ListHandleOf then gives 0 for its
    // number.
    if (!found) continue;
    list.Id = WInt(n, "numId", 0);
    for (int k = 0; k < n->Count(); ++k) {
      TXML* o = n->Child(k);
      if (o->Name != "w:lvlOverride") continue;
      TXML* lvl = o->FindChild("w:lvl");
      // An override that carries no level definition leaves the copied levels as they are.
      if (lvl == EmptyXmlNode()) continue;
      ReadListLevel(lvl, list);
    }
    Lists.push_back(std::move(list));
  }
  MakeLists();
}

// Every numbering instance becomes a list of the document; paragraphs and
// styles name it by its handle.
void TDocxReader::MakeLists() {
  for (const TDocxList& l : Lists) {
    // Number 0 means "no list" in WordprocessingML and gets none here. A number that already has a
    // handle is skipped, so the first of two instances with the same number is kept.
    if (l.Id == 0 || ListHandleOf(l.Id) != 0) continue;
    std::unique_ptr<TAutoList> list = NewAutoList();
    list->Simple = l.Simple ? 1 : 0;
    for (int k = 0; k < ListLevelCount && k < 9; ++k) {
      const TDocxListLevel& from = l.Levels[k];
      TListLevel& level = list->Levels[k];
      level.StartNumber = BoundListStartNumber(from.Start);
      level.NumberType = from.NumberFormat;
      level.Alignment = from.Alignment;
      level.Follow = from.Follow;
      level.NoRestart = from.NoRestart;
      level.Legal = from.Legal;
      level.LevelText = from.Text;
      level.Picture = from.Picture;
      level.CharFormat = from.Char;
      // The size of a picture bullet's label is the picture's fixed size;
      // one outside the sizes a picture may have stays the label's.
      if (level.Picture && level.CharFormat[cpSize] != UndefinedProp) {
        level.PictureSize = BoundPictureBulletSize(level.CharFormat[cpSize]);
        if (level.PictureSize != VariablePictureSize) level.CharFormat[cpSize] = UndefinedProp;
      }
      level.ParFormat = from.Par;
      // These properties would tie the level's format to a list, style or table level. They are
      // taken out so that the format holds layout alone.
      for (int prop : {ppListLevel, ppTableLevel, ppStyle, ppList}) ParFormatClearProp(level.ParFormat, prop);
    }
    // Ownership moves to the document here, and the handle recorded below is taken from the list
    // the document has added.
    TAutoList* added = DocLists(D).AddAutoList(std::move(list));
    ListHandles.emplace_back(l.Id, static_cast<int32_t>(added->Handle()));
  }
}

// A list whose definition links to a numbering style takes the levels of
// the list that the style's paragraph format names.
void TDocxReader::LinkListsToStyles() {
  for (TDocxList& l : Lists) {
    if (l.StyleLink.empty()) continue;
    const TDocxAuxStyle* style = nullptr;
    for (const TDocxAuxStyle& s : NumberingStyles)
      if (s.Id == l.StyleLink) {
        style = &s;
        break;
      }
    const int32_t handle = style ? ParFormatGetProp(style->Par, ppList) : UndefinedProp;
    const int32_t own = ListHandleOf(l.Id);
    // Nothing is copied when the style names no list, or when it names this same list.
    if (handle == UndefinedProp || handle == 0 || handle == own) continue;
    TAutoList* source = TAutoList::FromHandle(static_cast<uint32_t>(handle));
    TAutoList* target = TAutoList::FromHandle(static_cast<uint32_t>(own));
    if (!source || !target) continue;
    // Copies the contents into the existing list, so paragraph and style formats that already name
    // this list's handle need no change.
    target->Assign(*source);
    // The levels' paragraph formats, which list paragraphs take their
    // indents from, follow.
    for (const auto& [id, made] : ListHandles)
      if (made == handle) {
        for (const TDocxList& from : Lists)
          if (from.Id == id) std::copy(std::begin(from.Levels), std::end(from.Levels), std::begin(l.Levels));
        break;
      }
  }
}

int32_t TDocxReader::ListHandleOf(int32_t listId) const {
  // 0 doubles as "not found", which works because lists are recorded here under the handles of
  // real objects.
  for (const auto& [id, handle] : ListHandles)
    if (id == listId) return handle;
  return 0;
}

// ---------------------------------------------------------------------------
// Styles

void TDocxReader::ReadStyles() {
  // Works in stages that depend on each other: read the elements in file order, resolve bases and
  // next styles by id, build the full defaults, settle the character styles, then merge each
  // paragraph style with its bases and write the result back. Merging before the ids are resolved
  // would miss bases that stand later in the part.
  StylesPart = LoadPart(std::string(DefaultTypePrefix) + "wordprocessingml.styles+xml", false);
  TStyleList& styles = *DocFormats(D).Styles;
  // The list may hold styles before the read, so the ids gathered below are counted from the first
  // style added here.
  const int firstNew = styles.Count();
  struct TIds {
    std::u16string BasedOn, Next;
  };
  std::vector<TIds> ids;
  for (int i = 0; i < StylesPart->Count(); ++i) {
    TXML* s = StylesPart->Child(i);
    if (s->Name == "w:docDefaults") {
      ReadParProps(DefaultPar, s->FindChild("w:pPrDefault")->FindChild("w:pPr"), false);
      ReadRunProps(DefaultChar, s->FindChild("w:rPrDefault")->FindChild("w:rPr"));
      TXML* lang = s->FindChild("kdr:defLang");
      if (lang != EmptyXmlNode()) C.Settings.DefaultLanguage = lang->TextAsInt(0);
      continue;
    }
    if (s->Name != "w:style") continue;
    std::string type;
    s->GetWAttr("type", type);
    ReadingStyle = true;
    // A style without a type is treated as a paragraph style. Only paragraph styles enter the
    // document's list; character and numbering styles are kept aside in the reader.
    if (type.empty() || type == "paragraph") {
      const int32_t index = styles.AddStyle();
      TStyle& style = *styles.Style(index);
      std::u16string id;
      s->GetWAttrW("styleId", id);
      style.InternalName = style.DisplayName = WVal(s->FindChild("w:name"));
      // A style without a name is shown under its id.
      if (style.InternalName.empty()) style.InternalName = style.DisplayName = id;
      CharFormatClear(style.CharFormat);
      ParFormatClear(style.ParFormat);
      // Reset before the paragraph properties are read and stored by style index after them.
      // Without the reset, a style that names no list would be given the number found for the
      // style before it.
      StyleListId = INT32_MIN;
      ReadParProps(style.ParFormat, s->FindChild("w:pPr"), false);
      StyleListIds.resize(static_cast<size_t>(styles.Count()), INT32_MIN);
      StyleListIds[static_cast<size_t>(index)] = StyleListId;
      ReadRunProps(style.CharFormat, s->FindChild("w:rPr"));
      // Set after the properties were read, so that the format names the style's own index.
      ParFormatSetProp(style.ParFormat, ppStyle, index);
      TXML* hotKey = s->FindChild("kdr:hotKey");
      if (hotKey != EmptyXmlNode()) {
        // A shortcut is taken only when no command has that key.
        const int32_t key = hotKey->TextAsInt(0);
        if (key > 0 && !GetHotKeyService().IsCommandHotKey(static_cast<uint32_t>(key))) style.Shortcut = key;
      }
      // The first style with an id keeps it; a later duplicate still becomes a style, but
      // references by that id lead to the first.
      if (!id.empty() && !StyleIndexById.count(id)) StyleIndexById[id] = index;
      ids.push_back({WVal(s->FindChild("w:basedOn")), WVal(s->FindChild("w:next"))});
    } else if (type == "character" || type == "numbering") {
      TDocxAuxStyle aux;
      s->GetWAttrW("styleId", aux.Id);
      aux.Name = WVal(s->FindChild("w:name"));
      aux.BasedOn = WVal(s->FindChild("w:basedOn"));
      CharFormatClear(aux.Char);
      ParFormatClear(aux.Par);
      ReadParProps(aux.Par, s->FindChild("w:pPr"), false);
      ReadRunProps(aux.Char, s->FindChild("w:rPr"));
      (type == "character" ? CharStyles : NumberingStyles).push_back(std::move(aux));
    }
    ReadingStyle = false;
  }
  // Bases and next styles by id.
  for (int i = firstNew; i < styles.Count(); ++i) {
    TStyle& style = *styles.Style(i);
    // Holds by position: one entry was added for each new style, in the order of AddStyle.
    const TIds& named = ids[static_cast<size_t>(i - firstNew)];
    auto base = StyleIndexById.find(named.BasedOn);
    // An unknown base, or a style based on itself, leaves the style without a base. An unknown
    // next style below means that the style follows itself.
    style.BasedOn = base != StyleIndexById.end() && base->second != i ? base->second : NoStyle;
    auto next = StyleIndexById.find(named.Next);
    style.Next = next != StyleIndexById.end() ? next->second : i;
  }
  // Built-in styles ("heading 1") are known by their names.
  GetStyleManager().LocalizeStyleNames(styles);
  // The program's defaults with the file's laid over them, so a property the file leaves out still
  // has a value to fall back on.
  TCharFormat defaultChar = GetDefaultCharFormat();
  CharFormatOverlay(defaultChar, DefaultChar);
  TParFormat defaultPar = GetDefaultParFormat();
  ParFormatOverlay(defaultPar, DefaultPar);
  FixStyleInheritance(styles, defaultChar, defaultPar);
  // Character styles: toggles against their bases, then the bases' values.
  for (TDocxAuxStyle& aux : CharStyles) {
    std::vector<const TDocxAuxStyle*> chain;
    std::u16string base = aux.BasedOn;
    // Loops among the bases end in two ways: a chain that comes back to this style stops at the
    // test below, and one that circles among other styles stops at the number of character styles.
    while (!base.empty() && chain.size() < CharStyles.size()) {
      const TDocxAuxStyle* found = nullptr;
      for (const TDocxAuxStyle& s : CharStyles)
        if (s.Id == base) found = &s;
      if (!found || found == &aux) break;
      chain.push_back(found);
      base = found->BasedOn;
    }
    // Fills only what is still undefined, nearest base first, so a nearer base wins over a farther
    // one.
    for (const TDocxAuxStyle* s : chain) CharFormatFillUndefined(aux.Char, s->Char);
    // 129 marks a toggle, whose result is the opposite of the document default: 0 where the
    // default is 1, otherwise 1. It runs after the bases were filled in, so a toggle taken from a
    // base is settled too.
    for (int prop = 0; prop < CharPropCount; ++prop)
      if (aux.Char[prop] == 129) aux.Char[prop] = defaultChar[prop] == 1 ? 0 : 1;
    // The note reference styles; the text carries their formats as they
    // are, without a code that names the style.
    RecordNoteReferenceStyle(C, aux.Name, TReaderContext::NoCharStyleId, aux.Char);
  }
  // Effective formats: each style's own, undefined properties from its
  // bases, nearest first.
  const int count = styles.Count();
  EffectiveChar.assign(static_cast<size_t>(count), TCharFormat{});
  EffectivePar.assign(static_cast<size_t>(count), TParFormat{});
  // Styles without a base and without a font take the default font first. Styles derived from them
  // then find a font at the end of their chain in the loop below.
  for (int i = count - 1; i >= 0; --i) {
    TStyle& style = *styles.Style(i);
    if (style.BasedOn == NoStyle && style.CharFormat[cpFont] == UndefinedProp)
      style.CharFormat[cpFont] = defaultChar[cpFont];
  }
  for (int i = 0; i < count; ++i) {
    // Merges into copies and writes back in a separate loop, so each style is built from its
    // bases' own formats and the result does not depend on the order of the styles.
    TCharFormat ch = styles.Style(i)->CharFormat;
    TParFormat par = styles.Style(i)->ParFormat;
    std::vector<int32_t> chain;
    styles.GetBaseChain(i, chain);
    for (int32_t b : chain) {
      if (!styles.IsValidIndex(b)) break;
      CharFormatFillUndefined(ch, styles.Style(b)->CharFormat);
      MergeDocxParFormat(par, styles.Style(b)->ParFormat);
    }
    EffectiveChar[static_cast<size_t>(i)] = ch;
    EffectivePar[static_cast<size_t>(i)] = par;
  }
  for (int i = 0; i < count; ++i) {
    styles.Style(i)->CharFormat = EffectiveChar[static_cast<size_t>(i)];
    styles.Style(i)->ParFormat = EffectivePar[static_cast<size_t>(i)];
    // The style number is set again after the merge, and the finished format is copied back so
    // that EffectivePar and the style agree.
    ParFormatSetProp(styles.Style(i)->ParFormat, ppStyle, i);
    EffectivePar[static_cast<size_t>(i)] = styles.Style(i)->ParFormat;
  }
}

// ---------------------------------------------------------------------------
// Notes, headers and footers

bool TDocxReader::InMainFlow() const {
  // Inside a note or header Current is that part and not Main, so this is false there.
  return Current == Main && !DocCore(D).Mode(mfPasteOutsideMain) && !DocCore(D).Mode(mfPasteIntoTable) &&
         TableDepth == 0;
}

void TDocxReader::ReadNote(TXML* reference, bool endnote) {
  // Notes do not nest, and a header or footer holds none: a reference met there is passed over
  // without a trace.
  if (Current != Main || InNote || InHeader || DocCore(D).Mode(mfPasteOutsideMain)) return;
  TXML* part = endnote ? EndnotesPart : FootnotesPart;
  // The reference in the text.
  TField* ref = NewFieldOfKind(fkNoteReference);
  Own(ref);
  ref->NoteClass = endnote ? 1 : 0;
  TDocxOpenField refOpen;
  refOpen.Field = ref;
  refOpen.Par = C.CurrentPar;
  // The offset is taken before the start code is added, so it marks the place where the reference
  // begins.
  refOpen.Offset = C.CurrentPar->CharCount;
  C.CurrentPar->AppendCode(icFieldStart, static_cast<int32_t>(ref->Handle()));
  std::string custom;
  const bool customMark = reference->GetWAttr("customMarkFollows", custom) &&
                          (custom.empty() || custom == "1" || custom == "on" || custom == "true");
  // With a custom mark, the mark is ordinary text that follows the reference. The field therefore
  // stays open as the pending one, after an earlier pending reference has been ended. An automatic
  // number needs no such text, and its field is closed at once.
  if (customMark) {
    EndPendingNoteReference();
    PendingNoteRef = refOpen;
  } else {
    // Numbered automatically (the reference's flag 1), as the note
    // numbering of the document expects.
    ref->Flags |= 1;
    AppendSpecial(chNoteReference);
    C.CurrentPar->AppendCode(icFieldEnd, static_cast<int32_t>(ref->Handle()));
  }

  // The note's text in its own story.
  TField* body = NewFieldOfKind(fkNoteBody);
  Own(body);
  body->NoteClass = endnote ? 1 : 0;
  // The two fields point at each other, so either the reference or the note's body leads to its
  // partner.
  body->Link = ref;
  ref->Link = body;
  std::vector<TPar*> pars;
  // Must come after the reference is in the text: from here on C.CurrentPar is a paragraph of the
  // note, and appended text goes there until LeaveStory.
  TStoryState saved = EnterStory(pars, part, body);
  InNote = true;
  TXML* note = part->FindChildWithAttrW(endnote ? "w:endnote" : "w:footnote", "w:id", [&] {
    std::u16string id;
    reference->GetWAttrW("id", id);
    return id;
  }());
  ReadChildren(note);
  // The trailing empty paragraph goes unless it holds the body's start.
  if (pars.size() > 1 && pars.back()->CharCount == 0) {
    delete pars.back();
    pars.pop_back();
  }
  // The list cannot be empty: EnterStory put in a first paragraph, and the removal above leaves at
  // least one.
  TPar* last = pars.back();
  // A note without text gets a space and a paragraph mark, so its body has something between the
  // start and the end of the field.
  if (last->CharCount == 0) {
    C.CurrentPar = last;
    AppendChar(u' ');
    last->AppendCode(icSpecialChar, chParMark);
  }
  CloseStoryField(*last, *body);
  std::vector<TPar*>& story = endnote ? EndnotePars : FootnotePars;
  // The paragraphs wait in the reader until the main text is complete; Read then inserts them into
  // their story, and the destructor deletes them if it never gets there.
  story.insert(story.end(), pars.begin(), pars.end());
  pars.clear();

  LeaveStory(saved);
  InNote = false;
}

TDocxReader::TStoryState TDocxReader::EnterStory(std::vector<TPar*>& pars, TXML* part, TField* field) {
  // Puts aside everything that describes the place in the surrounding text, so that a field, table
  // or paragraph open there cannot be continued or closed by the note or header. The stacks are
  // moved out, and are cleared below because a moved-from container has no promised contents.
  TStoryState saved{C.CurrentPar,
                    PreviousPar,
                    Target,
                    Current,
                    RunDefaults,
                    RunFormat,
                    Applied,
                    std::move(FieldStack),
                    std::move(InstrTexts),
                    std::move(InInstr),
                    InParagraph,
                    TableDepth,
                    Row};
  FieldStack.clear();
  InstrTexts.clear();
  InInstr.clear();
  // Keeps the address of the caller's list, which must stay alive until LeaveStory puts the former
  // target back.
  Target = &pars;
  TPar* first = DocCore(D).NewPar();
  first->Format = DefaultPar;
  pars.push_back(first);
  C.CurrentPar = first;
  PreviousPar = nullptr;
  // CloseStoryField writes the matching end. A paragraph holding just this code still has a
  // CharCount of 0, which ReadNote and ReadHeaderFooter use to find a story without text.
  first->AppendCode(icFieldStart, static_cast<int32_t>(field->Handle()));
  Current = part;
  InParagraph = false;
  TableDepth = 0;
  Row = nullptr;
  return saved;
}

void TDocxReader::LeaveStory(TStoryState& saved) {
  // Takes the state from the matching EnterStory and may be used once for it, since the stacks are
  // moved out of it.
  Target = saved.Target;
  C.CurrentPar = saved.Par;
  PreviousPar = saved.Previous;
  Current = saved.Current;
  RunDefaults = saved.RunDefaults;
  RunFormat = saved.RunFormat;
  Applied = saved.Applied;
  FieldStack = std::move(saved.FieldStack);
  InstrTexts = std::move(saved.InstrTexts);
  InInstr = std::move(saved.InInstr);
  InParagraph = saved.InParagraph;
  TableDepth = saved.TableDepth;
  Row = saved.Row;
}

void TDocxReader::ReadHeaderFooter(TXML* reference, bool footer) {
  if (Current != Main || InNote || InHeader || DocCore(D).Mode(mfPasteOutsideMain) || DocCore(D).Mode(mfPasteIntoTable))
    return;
  std::string type;
  reference->GetWAttr("type", type);
  // The slots of HeadersFooters: 0 even header, 1 default header, 2 even footer, 3 default footer,
  // 4 first-page header, 5 first-page footer. An unknown or missing type goes to the default slot.
  const int index = footer ? (type == "even"    ? 2
                              : type == "first" ? 5
                                                : 3)
                           : (type == "even"    ? 0
                              : type == "first" ? 4
                                                : 1);
  std::u16string id;
  reference->GetAttrW("r:id", id);
  TXML* part = LoadPartByRelId(Main, id, true);
  // A relationship that leads back to the main part would read the body into its own header, so it
  // is refused along with a part that could not be loaded.
  if (part == EmptyXmlNode() || part == Main) return;

  TField* container = NewFieldOfKind(fkHeaderFooter);
  std::vector<TPar*> pars;
  TStoryState saved = EnterStory(pars, part, container);
  InHeader = true;
  ReadChildren(part);
  if (pars.size() > 1 && pars.back()->CharCount == 0) {
    delete pars.back();
    pars.pop_back();
  }
  TPar* last = pars.back();
  if (last->CharCount == 0) {
    // Nothing but the container's start: the header is dropped.
    for (TPar* p : pars) delete p;
    pars.clear();
    // Deleted here because it has not been given to Own yet; once the document holds the field,
    // this method must not delete it.
    delete container;
  } else {
    CloseStoryField(*last, *container);
    Own(container);
    // The last section is the one whose properties are being read, the same one that ReadSection
    // fills.
    TSection* section = DocSections(D).GetSection(DocSections(D).SectionCount() - 1);
    section->HeadersFooters[index] = container;
    HeaderFooterPars.insert(HeaderFooterPars.end(), pars.begin(), pars.end());
    pars.clear();
  }

  LeaveStory(saved);
  InHeader = false;
}

// ---------------------------------------------------------------------------
// Sections

void TDocxReader::ReadSection(TXML* sectPr) {
  TSection& s = *DocSections(D).GetSection(DocSections(D).SectionCount() - 1);
  TPageParams& g = s.PageParams;
  // The document's note settings come first, so that note properties among the children below can
  // change them for this section.
  s.Footnotes = FootnoteProps;
  s.Endnotes = EndnoteProps;
  for (int i = 0; i < sectPr->Count(); ++i) {
    TXML* c = sectPr->Child(i);
    switch (LookupWmlElement(c)) {
      case wmlPgSz: {
        // The fallback is US Letter in twips: 12240 by 15840 is 8.5 by 11 inches.
        g.PageWidth = WInt(c, "w", 12240);
        g.PageHeight = WInt(c, "h", 15840);
        std::string orient;
        c->GetWAttr("orient", orient);
        g.Orientation = orient == "landscape" ? 1 : 0;
        break;
      }
      case wmlPgMar: {
        // Top and bottom margins may be negative in the file; the model takes their size without
        // the sign. INT32_MIN has no positive counterpart in 32 bits and is handled apart.
        auto abs = [](int32_t v) { return v == INT32_MIN ? INT32_MAX : v < 0 ? -v : v; };
        g.LeftMargin = WInt(c, "left", 1440);
        g.RightMargin = WInt(c, "right", 1440);
        g.TopMargin = abs(WInt(c, "top", 1440));
        g.BottomMargin = abs(WInt(c, "bottom", 1440));
        g.HeaderDistance = WInt(c, "header", 720);
        g.FooterDistance = WInt(c, "footer", 720);
        break;
      }
      case wmlCols: {
        TSectionProps& p = s.Props;
        std::string eq;
        // The two switches differ when the attribute is missing: equal width is then on, the line
        // between columns below is off. An empty value counts as on for both.
        p.EqualWidth = !c->GetWAttr("equalWidth", eq) || eq.empty() || eq == "1" || eq == "on" || eq == "true";
        p.ColumnCount = std::clamp(WInt(c, "num", 1), 1, MaxColumns);
        std::string sep;
        p.LineBetween = c->GetWAttr("sep", sep) && (sep.empty() || sep == "1" || sep == "on" || sep == "true");
        p.Spacing = WInt(c, "space", 720);
        // With unequal widths the columns listed decide, not "num": three columns announced but
        // two listed with a width give a count of 2. Entries without a width are skipped, the
        // array's size bounds the loop, and the count does not fall below 1.
        if (!p.EqualWidth) {
          int n = 0;
          for (int k = 0; k < c->Count() && n < MaxColumns; ++k) {
            TXML* col = c->Child(k);
            if (LookupWmlElement(col) != wmlCol) continue;
            const int32_t w = WInt(col, "w", 0);
            if (w == 0) continue;
            p.Columns[n].Width = w;
            p.Columns[n].Spacing = WInt(col, "space", 720);
            ++n;
          }
          p.ColumnCount = std::max(1, n);
        }
        break;
      }
      case wmlHeaderReference: ReadHeaderFooter(c, false); break;
      case wmlFooterReference: ReadHeaderFooter(c, true); break;
      case wmlFootnotePr: ReadNoteProps(c, s.Footnotes); break;
      case wmlEndnotePr: ReadNoteProps(c, s.Endnotes); break;
      case wmlPgNumType: {
        std::string fmt;
        c->GetWAttr("fmt", fmt);
        // These numbers differ from those in ReadNoteProps: "lowerLetter" is 1 here and 4 there,
        // so the two mappings cannot be shared.
        s.PageNumberFormat = fmt == "lowerLetter"   ? 1
                             : fmt == "upperLetter" ? 2
                             : fmt == "lowerRoman"  ? 3
                             : fmt == "upperRoman"  ? 4
                                                    : 0;
        // -1 stands for a section that gives no start number.
        s.PageNumberStart = WInt(c, "start", -1);
        break;
      }
      case wmlLnNumType: {
        const int32_t by = WInt(c, "countBy", 0), distance = WInt(c, "distance", 0);
        // A step or distance outside its range becomes 0 instead of the nearest limit.
        g.LineNumberStep = by >= 0 && by <= 100 ? by : 0;
        g.LineNumberDistance = distance >= 0 && distance <= 31680 ? distance : 0;
        std::string restart;
        c->GetWAttr("restart", restart);
        g.LineNumberRestart = restart == "newSection" ? 1 : restart == "continuous" ? 2 : 0;
        // The file counts from 0 and the model from 1: a missing start gives 1, and 4 gives 5. The
        // sum is made in 64 bits because adding 1 to the largest 32-bit value would overflow; a
        // result outside 1 to 32767 falls back to 1.
        const int64_t start = static_cast<int64_t>(WInt(c, "start", 0)) + 1;
        g.LineNumberStart = start >= 1 && start <= 32767 ? static_cast<int32_t>(start) : 1;
        break;
      }
      case wmlTitlePg: g.TitlePage = IsOn(c) ? 1 : 0; break;
      case wmlNoEndnote: g.NoEndnotes = IsOn(c) ? 1 : 0; break;
      case wmlType: {
        // The file states how a section begins, on that section; the model keeps the kind of break
        // on the section before it. The first section has none before it, so its type is passed
        // over.
        const int32_t count = DocSections(D).SectionCount();
        if (count < 2) break;
        std::string v;
        c->GetWAttr("val", v);
        DocSections(D).GetSection(count - 2)->Props.BreakKind = v == "continuous" ? sbContinuous
                                                                : v == "evenPage" ? sbEvenPage
                                                                : v == "oddPage"  ? sbOddPage
                                                                                  : sbNextPage;
        break;
      }
      default: break;
    }
  }
}

// Hands the field to the document's list of reader-owned objects; code here must not delete it
// afterwards.
void TDocxReader::Own(TField* field) { DocFiles(D).ReaderOwnedObjects.emplace_back(field); }
