// The EPUB export run: preparing the document (and taking the preparation
// back), the cover and guide targets, the size rule over the writing
// passes, and the package, container and navigation documents of a pass.
#include "filters/epub/EpubExport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/formats/Sections.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/epub/internal/EpubWriteState.h"
#include "filters/xml/XML.h"
#include "filters/zip/ZipWriter.h"
#include "foundation/core/Memory.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/TextIds.h"
#include "platform/base/Assert.h"
#include "platform/base/SysUtils.h"

namespace {

// Turns a document into an EPUB book. ExportEpub prepares the live document, stores what it finds
// (note marks, cover, guide targets) in a TEpubWriter, and then runs WritePackage once or several
// times. Each pass builds a temporary folder anew, with the content files, styles, package
// document, NCX and container, and reports the sizes that decide the next limit; only the last
// pass gets a book path and is zipped. TEpubDocChanges undoes the preparation when ExportEpub
// leaves, also by an exception. The writer's targets must therefore be set, and the document
// changes finished, before the first pass.
constexpr int32_t FirstPassLimit = 245000;
// Compared with the sizes WriteContentFile returns, whereas FirstPassLimit goes to CutIntoTopics.
// A file cut under the limit can still measure more than this, so ExportEpub measures and repeats.
constexpr int64_t LargestAllowed = 250000;

TEpubProgressHook ProgressHook = nullptr;
// Cleared when an export starts and kept after it ends, so the limits of the latest run can still
// be read.
std::vector<int32_t> PassLimits;

// Keyed by the low ten bits of a language id, the part WritePackage keeps with its 0x3FF mask, so
// regional variants of a language share one entry.
const struct {
  int32_t Id;
  const char* Code;
} LanguageCodes[] = {{1, "ar"},  {2, "bg"},  {3, "ca"},  {4, "zh"},  {5, "cs"},  {6, "da"},  {7, "de"},  {8, "el"},
                     {9, "en"},  {10, "es"}, {11, "fi"}, {12, "fr"}, {13, "he"}, {14, "hu"}, {15, "is"}, {16, "it"},
                     {17, "ja"}, {18, "ko"}, {19, "nl"}, {20, "no"}, {21, "pl"}, {22, "pt"}, {24, "ro"}, {25, "ru"},
                     {26, "sh"}, {26, "hr"}, {27, "sk"}, {28, "sq"}, {29, "sv"}, {30, "th"}, {31, "tr"}, {32, "ur"},
                     {33, "id"}, {34, "uk"}, {35, "be"}, {36, "sl"}, {37, "et"}, {38, "lv"}, {39, "lt"}, {41, "fa"},
                     {42, "vi"}, {43, "hy"}, {44, "az"}, {45, "eu"}, {47, "mk"}, {54, "af"}, {55, "ka"}, {56, "fo"},
                     {57, "hi"}, {62, "ms"}, {63, "kk"}, {64, "ky"}, {65, "sw"}, {67, "uz"}, {68, "tt"}, {69, "bn"},
                     {71, "gu"}, {72, "or"}, {73, "ta"}, {74, "te"}, {75, "kn"}, {76, "ml"}, {77, "as"}, {78, "mr"},
                     {79, "sa"}, {80, "mn"}, {86, "gl"}, {89, "sd"}, {96, "ks"}, {97, "ne"}, {118, "la"}};

// Changes ASCII a to z only. That is enough for the particles and suffixes EpubFileAsName
// compares, and accented letters pass through as they are.
std::u16string Upper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return out;
}

// The document's changes for the run, taken back on every path: the open
// operation is ended, committed and undone, and the shapes' flags put back.
class TEpubDocChanges {
 public:
  explicit TEpubDocChanges(TDoc& doc) : D(doc) {}
  ~TEpubDocChanges() {
    try {
      // Closes an operation that an exception left open, so that the undo below covers it too.
      Finish();
      // Without a committed operation the newest undo step belongs to an earlier edit, and undoing
      // it would change the user's document.
      if (Committed) {
        DocUndo(D).Undo();
        // Keeps the export's own preparation from being brought back by a redo.
        DocUndo(D).ClearRedoList();
      }
    } catch (...) {
      // Taking the changes back must not throw out of a destructor.
    }
    // Stands outside the try block so that the flags are put back even when the undo throws.
    // SetFullPage writes them directly to the shapes, not through the undo operation.
    for (auto it = Flags.rbegin(); it != Flags.rend(); ++it) it->first->Flags = it->second;
  }
  TEpubDocChanges(const TEpubDocChanges&) = delete;
  TEpubDocChanges& operator=(const TEpubDocChanges&) = delete;

  void Open() {
    // Opens the operation on first need, so a document that needs no change gets no undo step.
    // After Finish it does nothing, and an edit made then would not be taken back.
    if (!Operation && !Committed) Operation = DocUndo(D).BeginOperation(0);
  }
  void Finish() {
    if (!Operation) return;
    TOperation* operation = Operation;
    // Cleared before the calls below, so that if one of them throws, the Finish in the destructor
    // does not end the same operation twice.
    Operation = nullptr;
    DocUndo(D).EndOperation();
    DocUndo(D).CommitOperation(operation);
    Committed = true;
  }
  void SetFullPage(TShape& shape) {
    // A shape that already has the flag is not recorded, so the destructor leaves it set.
    if (shape.Flags & sfFullPage) return;
    Flags.emplace_back(&shape, shape.Flags);
    shape.Flags |= sfFullPage;
  }

 private:
  TDoc& D;
  TOperation* Operation = nullptr;
  bool Committed = false;
  std::vector<std::pair<TShape*, uint8_t>> Flags;
};

// Decides whether a picture can serve as a cover. One already flagged full-page passes at any
// size; others need at least 200 pixels each way at their displayed scale.
bool Qualifies(const TShape& shape) {
  if (shape.IsHorizontalRule() || !shape.Picture) return false;
  if (shape.Flags & sfFullPage) return true;
  const TSize scale = shape.GetScale();
  // The scale is a percentage and the size is in 1/1440 inch, turned into pixels at 96 to the
  // inch. A width of 3000 at 100 percent gives 200 and passes, while 2999 is cut down to 199 and
  // fails; at 50 percent 6000 is needed. The 64-bit product cannot overflow.
  const int64_t width = static_cast<int64_t>(shape.Props.PictureWidth) * scale.cx / 100;
  const int64_t height = static_cast<int64_t>(shape.Props.PictureHeight) * scale.cy / 100;
  return width * 96 / 1440 > 199 && height * 96 / 1440 > 199;
}

// The inline shapes of a paragraph with their character offsets.
std::vector<std::pair<TShape*, int32_t>> InlineShapes(TDoc& doc, int32_t par) {
  std::vector<std::pair<TShape*, int32_t>> shapes;
  const TPar& p = *DocCore(doc).GetPar(par);
  const uint8_t* q = p.Text->Data();
  const uint8_t* e = q + p.Text->Length();
  int32_t ci = 0;
  for (; q < e; q += ItemSizeAt(q)) {
    if (IsCodeAt(q)) {
      const uint8_t code = CodeAt(q);
      // Format codes and field marks take no character position, so they must not advance the
      // offset. With a format code, a letter and a shape, the shape is at offset 1.
      if (IsFormatCode(code) || IsFieldMark(code)) continue;
      // A shape code whose handle finds no shape is left out of the list but still counts as a
      // character, which keeps later offsets right.
      if (code == icShape)
        if (TShape* shape = TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(q)))) shapes.emplace_back(shape, ci);
    }
    ++ci;
  }
  return shapes;
}

}  // namespace

TEpubProgressHook EpubProgressHook() { return ProgressHook; }
void SetEpubProgressHook(TEpubProgressHook hook) { ProgressHook = hook; }
// Hands out the shared list itself, so the next export changes what a kept reference shows.
// Without the size rule it holds the single entry EpubNoLimit.
const std::vector<int32_t>& LastEpubPassLimits() { return PassLimits; }

TEbookOptions EbookOptionsFromSettings() {
  TEbookOptions o;
  o.SavePageMargins = (LoadSaveOptions.Flags & 0x400) != 0;
  o.NumberNotesContinuously = (LoadSaveOptions.Flags & 0x800) != 0;
  o.EncloseNoteRefs = (LoadSaveOptions.Flags & 0x1000) != 0;
  o.MarginUnit = std::clamp(LoadSaveOptions.EbookMargUnit, 0, 5);
  // An empty margin setting becomes 0.5 in whatever unit MarginUnit selects; other text is passed
  // on unchecked.
  const auto margin = [](const std::string& text) { return text.empty() ? std::string("0.5") : text; };
  o.MarginLeft = margin(LoadSaveOptions.EbookMargL);
  o.MarginRight = margin(LoadSaveOptions.EbookMargR);
  o.MarginTop = margin(LoadSaveOptions.EbookMargT);
  o.MarginBottom = margin(LoadSaveOptions.EbookMargB);
  o.Fonts = std::clamp(LoadSaveOptions.EbookFntSave, 0, 2);
  o.FontsNeverEmbedded = LoadSaveOptions.EbookFntEmbedEx;
  o.SaveManualLists = (GeneralOptions.FlagsDOff & 0x80) != 0;
  o.LimitTopicSize = (GeneralOptions.FlagsDOn & 0x4000) != 0;
  return o;
}

// Returns a pointer to static text that the caller must not free. A language not in the table
// counts as English.
const char* EpubLanguageCode(int32_t primaryLanguage) {
  for (const auto& entry : LanguageCodes)
    if (entry.Id == primaryLanguage) return entry.Code;
  return "en";
}

// Uses the same language numbers as LanguageCodes, so 7 is German and 12 French; languages without
// a case get the English text.
std::u16string EpubTitlePageText(int32_t primaryLanguage) {
  switch (primaryLanguage) {
    case 7: return u"Titelblatt";
    case 10: return u"T\u00EDtulo p\u00E1gina";
    case 12: return u"Page titre";
    case 16: return u"Titolo pagina";
    case 19: return u"Titelblad";
    case 20: return u"Tittelblad";
    case 22: return u"P\u00E1gina de t\u00EDtulo";
    case 29: return u"Titel siden";
    default: return u"Title page";
  }
}

// Builds the sorting form of a name, family name first. "Ann B. Le Clerc" gives "Le Clerc, Ann B."
// and "John Smith Jr." gives "Smith, John Jr.". A single word is returned unchanged and an empty
// name stays empty.
std::u16string EpubFileAsName(std::u16string_view author) {
  std::vector<std::u16string> words;
  std::u16string word;
  for (char16_t c : author) {
    if (c == u' ' || c == u',') {
      // Skipping empty words lets a comma followed by a space, or several spaces, count as one
      // separator.
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  if (words.size() <= 1) return words.empty() ? std::u16string() : words[0];
  // Joining needs three words, so that a given name is still left after the particle and the last
  // word become one.
  if (words.size() >= 3) {
    const std::u16string particle = Upper(words[words.size() - 2]);
    if (particle == u"LA" || particle == u"LE") {
      words[words.size() - 2] += u" " + words.back();
      words.pop_back();
    }
  }
  size_t family = words.size() - 1;
  if (words.size() > 1) {
    const std::u16string last = Upper(words.back());
    // A generation suffix is not the family name, so the word before it is taken; the suffix then
    // follows the given name in the output.
    if (last == u"JR" || last == u"JR." || last == u"II" || last == u"III") family = words.size() - 2;
  }
  // The family name can be the first of two words when a suffix follows it, and then the second
  // word takes the place of the given name.
  const size_t given = family == 0 ? 1 : 0;
  std::u16string out = words[family] + u", " + words[given];
  for (size_t i = 0; i < words.size(); ++i)
    if (i != family && i != given) out += u" " + words[i];
  return out;
}

// Collects up to ten qualifying pictures from the main story outside tables and marks at most one
// as chosen. Without a cover bookmark that is the first one; with a bookmark it is the first shape
// inside its range, looked for only in the paragraph where the range starts.
std::vector<TAvailableCover> ListAvailableCovers(TDoc& doc) {
  std::vector<TAvailableCover> covers;
  const int32_t last = DocCore(doc).GetStoryEnd(stMain);
  for (int32_t p = 0; p <= last && covers.size() < 10; ++p) {
    if (DocTables(doc).IsTablePar(p)) continue;
    for (const auto& [shape, offset] : InlineShapes(doc, p))
      if (Qualifies(*shape) && covers.size() < 10) covers.push_back({shape, p, offset, false});
  }
  TField* mark = DocFields(doc).FindBookmark(u"_ebook_cover");
  if (!mark) {
    if (!covers.empty()) covers[0].Chosen = true;
    return covers;
  }
  const TTextRange* range = DocFields(doc).GetFieldRangePtr(mark);
  // An empty cover bookmark means that no cover is wanted: the list is returned with nothing
  // chosen, and ExportEpub then leaves the writer's cover unset.
  if (!range || range->Start.Pos == range->End.Pos) return covers;
  const int32_t par = range->Start.Pos.Par;
  for (const auto& [shape, offset] : InlineShapes(doc, par)) {
    // The start of the range is inside and its end outside. When the range ends in a later
    // paragraph, everything from the start offset on counts.
    if (offset < range->Start.Pos.Offset || (par == range->End.Pos.Par && offset >= range->End.Pos.Offset)) continue;
    for (TAvailableCover& cover : covers)
      if (cover.Picture == shape) {
        cover.Chosen = true;
        return covers;
      }
    // The bookmarked shape was not collected above, for instance because it is too small, in a
    // table or past the tenth picture. It is added all the same, so the list can hold eleven
    // entries.
    covers.push_back({shape, par, offset, true});
    return covers;
  }
  return covers;
}

TEpubWriter::TEpubWriter(TDoc& doc, const TEbookMetadata& metadata, const TEbookOptions& options)
    : D(doc), Meta(metadata), Options(options) {}

TEpubWriter::~TEpubWriter() {
  std::error_code ec;
  // The form with an error code reports a failed delete instead of throwing it out of the
  // destructor.
  if (!Folder.empty()) std::filesystem::remove_all(Folder, ec);
}

// Writes one complete pass and returns its sizes. An empty bookPath ends the pass before zipping,
// so it only measures. Nothing of the previous pass is reused, which lets ExportEpub call this
// repeatedly with other limits.
TEpubPassResult TEpubWriter::WritePackage(int32_t limit, const std::string& bookPath) {
  // Every pass starts from an empty folder.
  std::error_code ec;
  if (!Folder.empty()) std::filesystem::remove_all(Folder, ec);
  Folder = MakeTempFolder();
  // The path parts are joined without a separator, so the folder name has to end in one.
  Ops = Folder + "Ops/";
  std::filesystem::create_directories(Ops, ec);
  if (ec) throw EWriteError(Format(Txt(txtErrorWritingFile), {Ops}));
  // Everything gathered per pass starts empty. Otherwise the manifest would list pictures and
  // fonts whose files went away with the previous folder.
  PictureItems.clear();
  FontItems.clear();
  SavedPictures.clear();
  PictureNames.clear();
  GlyphNames.clear();
  PictureNumber = 0;
  CellClasses.clear();
  RuleClasses.clear();
  ContentNames.clear();

  PrimaryLanguage = DocInfo(D).GetDominantLanguage() & 0x3FF;
  Lang = EpubLanguageCode(PrimaryLanguage);
  FieldNumbers.clear();
  BodyReferences.clear();
  for (int32_t i = 0; i < DocFields(D).FieldCount(); ++i) {
    TField* field = DocFields(D).GetField(i);
    FieldNumbers[field] = i + 1;
    // Maps a note back to the reference in the body that links to it.
    if (field->Kind == fkNoteReference && field->Link) BodyReferences[field->Link] = field;
  }

  // Has to run before the loop below, which writes one content file for each entry in Files.
  CutIntoTopics(limit);
  CollectEpubFormats();
  TEpubPassResult result;
  result.SoftSplits = SoftSplits;
  for (size_t f = 0; f < Files.size(); ++f) {
    const int64_t size = WriteContentFile(f);
    ContentNames.push_back(Files[f].Name);
    result.TotalBytes += size;
    // The largest file drives the next limit, while the total tells ExportEpub whether a limit was
    // needed at all.
    result.LargestBytes = std::max(result.LargestBytes, size);
  }
  {
    const std::string css = WriteEpubStyles();
    std::ofstream out(Ops + "style.css", std::ios::binary | std::ios::trunc);
    out.write(css.data(), static_cast<std::streamsize>(css.size()));
    // SIZE_MAX stands for a book without a cover file. The manifest and the guide test the same
    // value, so the style sheet is listed exactly when it is written.
    if (CoverFile != SIZE_MAX) {
      std::ofstream cover(Ops + "cover.css", std::ios::binary | std::ios::trunc);
      cover << "body{margin:0}\r\n.p0{text-indent:0;margin:0;text-align:center}\r\n";
      if (!cover) throw EWriteError(Format(Txt(txtErrorWritingFile), {Ops + "cover.css"}));
    }
    // Closing first flushes the buffer, so the test that follows also catches a write that fails
    // only at the end, such as on a full disk.
    out.close();
    if (!out) throw EWriteError(Format(Txt(txtErrorWritingFile), {Ops + "style.css"}));
  }

  std::string identifier = Utf16ToUtf8(Meta.Identifier);
  // Without an identifier from the metadata each pass makes its own. Both documents below get the
  // same text, because a reader expects the NCX uid to match the package identifier.
  if (identifier.empty()) {
    std::string guid = NewGuidText();
    // The cast matters because toupper is undefined for negative char values.
    for (char& c : guid) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    identifier = "KDR-" + guid;
  }
  // Must exist before the two document writers add attributes to their nodes.
  CreateXmlAttributeStore();
  // Frees the store even when a writer throws, and resets the indentation that both writers switch
  // on globally.
  struct TStoreScope {
    ~TStoreScope() {
      FreeXmlAttributeStore();
      XmlIndent = 0;
    }
  } storeScope;
  WritePackageDocument(identifier);
  WriteNcx(identifier);
  {
    std::filesystem::create_directories(Folder + "META-INF", ec);
    // Readers look for this fixed path first and follow it to the package document, so the
    // full-path value must stay in step with the file name set in WritePackageDocument.
    std::ofstream out(Folder + "META-INF/container.xml", std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\"?><container version=\"1.0\" "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
           "full-path=\"Ops/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
    out.close();
    if (!out) throw EWriteError(Format(Txt(txtErrorWritingFile), {Folder + "META-INF/container.xml"}));
  }
  if (!bookPath.empty()) {
    ResetZipSettings();
    ZipMimetype = "application/epub+zip";
    ZipStoreImages = true;
    ZipShowProgress = false;
    const bool zipped = ZipFolder(Folder, bookPath);
    // The zip settings are global, so they are reset before the result is tested; a failed zip
    // then does not leave them set for the next user.
    ResetZipSettings();
    if (!zipped) throw EWriteError(Format(Txt(txtEpubNotZipped), {bookPath}));
  }
  return result;
}

void TEpubWriter::WritePackageDocument(const std::string& identifier) {
  XmlIndent = 1;
  TXML* root = AcquireXmlNode();
  TXmlTreeRelease tree{root};
  root->Name = "package";
  root->FileName = Ops + "content.opf";
  root->AddAttr("xmlns", "http://www.idpf.org/2007/opf");
  root->AddAttr("version", "2.0");
  // Names the id of the dc:identifier element below; the two must stay the same.
  root->AddAttr("unique-identifier", "BookId");

  TXML* metadata = root->AddChild("metadata");
  metadata->AddAttr("xmlns:dc", "http://purl.org/dc/elements/1.1/");
  metadata->AddAttr("xmlns:opf", "http://www.idpf.org/2007/opf");
  // Adds nothing for empty text, so optional metadata leaves no empty elements behind.
  const auto element = [&](const char* name, const std::u16string& text) {
    if (!text.empty()) metadata->AddChild(name)->Text = text;
  };
  element("dc:title", Meta.Title);
  const std::u16string author = Meta.Author.empty() ? std::u16string(u"Anonymous") : Meta.Author;
  TXML* creator = metadata->AddChild("dc:creator");
  creator->AddAttrW("opf:file-as", EpubFileAsName(author));
  creator->AddAttr("opf:role", "aut");
  creator->Text = author;
  element("dc:subject", Meta.Subject);
  element("dc:description", Meta.Description);
  element("dc:publisher", Meta.Publisher);
  element("dc:date", Meta.Date);
  TXML* id = metadata->AddChild("dc:identifier");
  id->AddAttr("id", "BookId");
  id->Text = Utf8ToUtf16(identifier);
  metadata->AddChild("dc:language")->Text = Utf8ToUtf16(Lang);
  element("dc:coverage", Meta.Coverage);
  element("dc:rights", Meta.Rights);
  if (!Meta.Price.empty()) {
    TXML* price = metadata->AddChild("meta");
    price->AddAttr("name", "price");
    price->AddAttrW("content", Meta.Price);
  }
  // The content value refers to a manifest id, so the cover picture's item has to carry the id
  // "cover".
  if (Cover) {
    TXML* cover = metadata->AddChild("meta");
    cover->AddAttr("name", "cover");
    cover->AddAttr("content", "cover");
  }
  if (!Meta.CustomData.empty()) metadata->Text = std::u16string(1, u'\0') + Meta.CustomData;

  TXML* manifest = root->AddChild("manifest");
  const auto item = [&](const std::string& itemId, const std::string& href, const std::string& type) {
    TXML* node = manifest->AddChild("item");
    node->AddAttr("id", itemId);
    node->AddAttr("href", href);
    node->AddAttr("media-type", type);
  };
  item("ncx", "toc.ncx", "application/x-dtbncx+xml");
  item("style", "style.css", "text/css");
  if (CoverFile != SIZE_MAX) item("coverstyle", "cover.css", "text/css");
  // The id is the file name without its last five characters, so a name like c1.html would give
  // idc1. The spine builds its references the same way, and both must change together. The prefix
  // also keeps an id from starting with a digit, which XML forbids.
  for (const TEpubFile& file : Files)
    item("id" + file.Name.substr(0, file.Name.size() - 5), file.Name, "application/xhtml+xml");
  for (const TEpubManifestItem& font : FontItems) item(font.Id, font.Href, font.MediaType);
  for (const TEpubManifestItem& picture : PictureItems) item(picture.Id, picture.Href, picture.MediaType);

  TXML* spine = root->AddChild("spine");
  spine->AddAttr("toc", "ncx");
  // Spine order is reading order and follows Files. The cover page is marked as not linear, which
  // takes it out of the normal page sequence.
  for (size_t f = 0; f < Files.size(); ++f) {
    TXML* ref = spine->AddChild("itemref");
    ref->AddAttr("idref", "id" + Files[f].Name.substr(0, Files[f].Name.size() - 5));
    if (f == CoverFile) ref->AddAttr("linear", "no");
  }

  // Guide targets: a bookmark becomes the file that holds it and its
  // anchor.
  const auto target = [&](const TField* bookmark) {
    const TTextRange* range = bookmark ? DocFields(D).GetFieldRangePtr(const_cast<TField*>(bookmark)) : nullptr;
    if (!range) return std::string();
    // Looked up again in each pass, because another limit can move the paragraph into a different
    // file. An empty result drops the reference.
    const std::string file = FileOfPar(range->Start.Pos.Par);
    return file.empty() ? std::string() : file + "#" + FieldAnchor(bookmark);
  };
  const std::string toc = target(TocTarget), text = target(TextTarget);
  // A text target alone does not open a guide; it is added only next to a cover or a table of
  // contents.
  if (CoverFile != SIZE_MAX || !toc.empty()) {
    TXML* guide = root->AddChild("guide");
    const auto reference = [&](const char* type, const char* title, const std::string& href) {
      TXML* node = guide->AddChild("reference");
      node->AddAttr("type", type);
      node->AddAttr("title", title);
      node->AddAttr("href", href);
    };
    if (CoverFile != SIZE_MAX) reference("cover", "Cover", Files[CoverFile].Name);
    if (!toc.empty()) reference("toc", "Table of Contents", toc);
    if (!text.empty()) reference("text", "Beginning", text);
  }
  SaveXmlFile(root, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0, false);
}

void TEpubWriter::WriteNcx(const std::string& identifier) {
  XmlIndent = 1;
  TXML* root = AcquireXmlNode();
  TXmlTreeRelease tree{root};
  root->Name = "ncx";
  root->FileName = Ops + "toc.ncx";
  root->AddAttr("xmlns", "http://www.daisy.org/z3986/2005/ncx/");
  root->AddAttr("xml:lang", Lang);
  root->AddAttr("version", "2005-1");
  TXML* head = root->AddChild("head");
  // Depth of the navigation points: children are the following entries
  // of a deeper level.
  std::vector<int32_t> depths(Nav.size(), 1);
  {
    // Holds the chain of entries that enclose the current one. Levels 1, 3, 3, 2 give depths 1, 2,
    // 2, 2: a skipped level leaves no gap, and the last entry closes both of level 3 but stays
    // under the first.
    std::vector<size_t> open;
    for (size_t i = 0; i < Nav.size(); ++i) {
      while (!open.empty() && Nav[open.back()].Level >= Nav[i].Level) open.pop_back();
      depths[i] = static_cast<int32_t>(open.size()) + 1;
      open.push_back(i);
    }
  }
  // An empty list has no maximum to read, so it is given depth 1.
  const int32_t depth = Nav.empty() ? 1 : *std::max_element(depths.begin(), depths.end());
  const auto meta = [&](const char* name, const std::string& content) {
    TXML* node = head->AddChild("meta");
    node->AddAttr("name", name);
    node->AddAttr("content", content);
  };
  meta("dtb:uid", identifier);
  meta("dtb:depth", std::to_string(depth));
  meta("dtb:totalPageCount", "0");
  meta("dtb:maxPageNumber", "0");
  root->AddChild("docTitle")->AddChild("text")->Text = Meta.Title;
  TXML* navMap = root->AddChild("navMap");
  std::vector<TXML*> parents;
  for (size_t i = 0; i < Nav.size(); ++i) {
    // Cuts the chain back to the ancestors of this point. A depth is at most one more than the one
    // before it, so the resize only shrinks or keeps the list and never adds null parents.
    parents.resize(static_cast<size_t>(depths[i]) - 1);
    TXML* parent = parents.empty() ? navMap : parents.back();
    TXML* point = parent->AddChild("navPoint");
    point->AddAttr("id", "navpoint-" + std::to_string(i + 1));
    // Follows the order of the entries from 1, whatever their nesting, and matches the number in
    // the id.
    point->AddAttrInt("playOrder", static_cast<int32_t>(i + 1));
    point->AddChild("navLabel")->AddChild("text")->Text = Nav[i].Title;
    point->AddChild("content")->AddAttr("src", Nav[i].Target);
    parents.push_back(point);
  }
  SaveXmlFile(root,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\" "
              "\"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">",
              0, false);
}

void ExportEpub(TDoc& doc, const std::string& bookPath, const TEbookMetadata& metadata, const TEbookOptions& options) {
  KST_ASSERT(!metadata.Title.empty());
  PassLimits.clear();
  TEpubWriter writer(doc, metadata, options);
  // Declared after the writer and so destroyed first. The writer may then still point to a
  // bookmark that the undo removed, but its destructor only deletes the folder.
  TEpubDocChanges changes(doc);

  // Note marks of automatically numbered references: counted by kind in
  // document order, continuously in the first section's format when asked,
  // else as the sections number them.
  {
    DocSections(doc).UpdateSectionTable();
    // Index 0 counts footnotes and index 1 endnotes, each on its own.
    int32_t counts[2] = {0, 0};
    const TSection* first = DocSections(doc).SectionCount() > 0 ? DocSections(doc).GetSection(0) : nullptr;
    const TSection* current[2] = {nullptr, nullptr};
    const int32_t last = DocCore(doc).GetStoryEnd(stMain);
    for (int32_t p = 0; p <= last; ++p) {
      const TPar& par = *DocCore(doc).GetPar(p);
      const uint8_t* q = par.Text->Data();
      const uint8_t* e = q + par.Text->Length();
      for (; q < e; q += ItemSizeAt(q)) {
        if (!IsCodeAt(q) || CodeAt(q) != icFieldStart) continue;
        const TField* field = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(q)));
        if (!field || field->Kind != fkNoteReference || !field->Link) continue;
        // Only a reference that shows the automatic number has a mark
        // here; one with its own mark shows its text.
        bool automatic = false;
        for (const uint8_t* r = q + InlineCodeSize; r < e && !automatic; r += ItemSizeAt(r)) {
          if (!IsCodeAt(r)) continue;
          // Compares handles, so the end mark of a field nested in the reference does not stop the
          // search early.
          if (CodeAt(r) == icFieldEnd && static_cast<uint32_t>(CodeValueAt(r)) == field->Handle()) break;
          automatic = CodeAt(r) == icSpecialChar && (CodeValueAt(r) & 0xFF) == chNoteReference;
        }
        // Leaving before the count means that a reference with its own mark does not use up a
        // number.
        if (!automatic) continue;
        const int kind = field->Link->NoteClass > 1 ? 1 : field->Link->NoteClass;
        const TSection* section = DocSections(doc).GetSectionOfPar(p);
        int32_t number = ++counts[kind];
        // Continuous numbering takes only the number format from the first section; its start
        // number and restart setting are not applied.
        const TSection* numbering = options.NumberNotesContinuously ? first : section;
        if (numbering) {
          const TNoteSettings& settings = kind == 0 ? numbering->Footnotes : numbering->Endnotes;
          if (!options.NumberNotesContinuously) {
            // A section that restarts the numbering starts again at its
            // start number.
            if (section != current[kind] && settings.Restart == 1) counts[kind] = 1;
            current[kind] = section;
            // The current note is already counted, which is why a restart sets the count to 1 and
            // not 0. With start number 5 the first note gets 1 + 5 - 1 = 5 and the next 6; start
            // numbers below 1 act as 1.
            number = counts[kind] + std::max(settings.StartNumber, 1) - 1;
          }
          writer.NoteMarks[field] = FormatNumberInStyle(number, settings.NumberFormat);
        } else {
          writer.NoteMarks[field] = Utf8ToUtf16(std::to_string(number));
        }
      }
    }
  }

  // Objects that must stand alone in their paragraphs: page breaks, rules
  // and full-page pictures.  Walked backwards so that positions before an
  // insertion stay valid.
  const int32_t lastNote = DocCore(doc).GetStoryEnd(stEndnotes);
  for (int32_t p = lastNote; p >= 0; --p) {
    if (DocTables(doc).IsTablePar(p)) continue;
    const int story = DocCore(doc).GetStoryOfPar(p);
    const int32_t length = writer.VisibleLength(p);
    // All offsets are gathered before the first insertion and used from the highest down, so an
    // insertion does not shift those still to come.
    std::vector<int32_t> breaks;  // descending offsets
    const std::u16string text = [&] {
      std::u16string chars;
      for (int32_t i = 0; i < length; ++i) chars.push_back(DocCore(doc).GetParChar(p, i));
      return chars;
    }();
    const std::vector<std::pair<TShape*, int32_t>> shapes = InlineShapes(doc, p);
    for (int32_t i = length - 1; i >= 0; --i) {
      // A page break at offset 0 already begins its paragraph and needs no split, except in the
      // first paragraph of a story, where an empty paragraph is put before it.
      if (text[i] == chPageBreak && (i > 0 || p == DocCore(doc).GetStoryStart(story))) {
        breaks.push_back(i);
        continue;
      }
      // A shape that is the only character already stands alone.
      if (length <= 1) continue;
      for (const auto& [shape, offset] : shapes) {
        if (offset != i) continue;
        const bool alone = shape->IsHorizontalRule() || (story == stMain && (shape->Flags & sfFullPage));
        if (!alone) continue;
        // The later offset goes in first to keep the order descending. A rule at offset 3 of 8
        // characters gives 4 and 3, which leaves the text before, the rule and the rest as three
        // paragraphs.
        if (i + 1 < length) breaks.push_back(i + 1);
        if (i > 0) breaks.push_back(i);
      }
    }
    for (int32_t offset : breaks) {
      changes.Open();
      DocText(doc).InsertPlainText(u"\r", TTextPos{p, offset}, 0);
      TParFormat clear = UndefinedParFormat();
      // The split-off part p + 1 would otherwise keep the page-break-before setting of the
      // original paragraph and start another page.
      ParFormatSetProp(clear, ppPageBreakBefore, 0);
      TTextRange range;
      DocText(doc).GetParRange(p + 1, range);
      DocFormats(doc).FormatParagraphs(nullptr, &range, clear);
    }
  }

  // The cover: a first paragraph of one qualifying picture becomes a
  // full-page picture for the run (or the picture the cover bookmark
  // names, when its paragraph holds nothing else).
  writer.MainEnd = DocCore(doc).GetStoryEnd(stMain);
  // Looked up once the paragraph splits are done, so that the paragraph numbers used here and
  // MainEnd fit the document the passes will read.
  TField* coverMark = DocFields(doc).FindBookmark(u"_ebook_cover");
  TShape* fullPage = nullptr;
  if (!coverMark) {
    int32_t p = 0;
    // A heading whose first character after any leading page breaks is struck through is passed
    // over, and the cover is then looked for in paragraph 1.
    if (writer.MainEnd >= 1 && writer.IsHeadingPar(0)) {
      int32_t i = 0;
      while (i < writer.VisibleLength(0) && DocCore(doc).GetParChar(0, i) == chPageBreak) ++i;
      if (i < writer.VisibleLength(0) && writer.CharFormatAt(0, i)[cpStrike] > 0) p = 1;
    }
    if (p <= writer.MainEnd && writer.VisibleLength(p) == 1 && !DocTables(doc).IsTablePar(p)) {
      TShape* shape = writer.FirstCharShape(p);
      if (shape && Qualifies(*shape)) fullPage = shape;
    }
  } else if (const TTextRange* range = DocFields(doc).GetFieldRangePtr(coverMark)) {
    // A bookmarked picture does not have to pass Qualifies, but its range must not be empty and it
    // must be alone in its paragraph.
    if (range->Start.Pos != range->End.Pos && writer.VisibleLength(range->Start.Pos.Par) == 1)
      fullPage = writer.FirstCharShape(range->Start.Pos.Par);
  }
  // Must come before ListAvailableCovers, because the flag makes Qualifies accept the picture
  // whatever its size.
  if (fullPage && !fullPage->IsHorizontalRule()) changes.SetFullPage(*fullPage);
  for (const TAvailableCover& cover : ListAvailableCovers(doc))
    if (cover.Chosen) {
      writer.Cover = cover.Picture;
      writer.CoverPar = cover.Par;
    }

  // Guide targets.
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
    TField* field = DocFields(doc).GetField(i);
    // Only the first table of contents field counts; the loop ends after handling it.
    if (field->Kind != fkField || field->TypeId != ftToc) continue;
    TTextRange range;
    DocFields(doc).GetFieldRange(field, range);
    writer.TocTarget = DocFields(doc).FindFieldAt(range.Start.Pos, nullptr, nullptr, 255, fkBookmark);
    if (!writer.TocTarget) {
      // A table without a bookmark at its start gets one under a random name. It is added within
      // the operation, so it goes away again with the undo.
      changes.Open();
      DocSelection(doc).SetSelectionRange(range, 0);
      writer.TocTarget = DocFields(doc).AddBookmark(Utf8ToUtf16(NewGuidText()));
    }
    for (int32_t j = 0; j < DocFields(doc).FieldCount(); ++j) {
      TField* link = DocFields(doc).GetField(j);
      if (link->Kind != fkField || link->TypeId != ftHyperlink) continue;
      TTextRange linkRange;
      DocFields(doc).GetFieldRange(link, linkRange);
      const TTextPos& s = linkRange.Start.Pos;
      const bool inside =
          (s.Par > range.Start.Pos.Par || (s.Par == range.Start.Pos.Par && s.Offset >= range.Start.Pos.Offset)) &&
          (s.Par < range.End.Pos.Par || (s.Par == range.End.Pos.Par && s.Offset < range.End.Pos.Offset));
      if (!inside) continue;
      // The first link found inside the table decides where the text begins. The search ends there
      // even if that link names no bookmark.
      const THyperlinkParts parts = ParseHyperlinkField(link->Code);
      if (!parts.Bookmark.empty()) writer.TextTarget = DocFields(doc).FindBookmark(parts.Bookmark);
      break;
    }
    break;
  }
  // Bookmarks with these names override the targets found through the table, and "start" is
  // preferred to "text".
  if (TField* toc = DocFields(doc).FindBookmark(u"toc")) writer.TocTarget = toc;
  if (TField* start = DocFields(doc).FindBookmark(u"start"))
    writer.TextTarget = start;
  else if (TField* text = DocFields(doc).FindBookmark(u"text"))
    writer.TextTarget = text;
  // Closes the operation before any pass reads the document. Later edits would not be taken back,
  // since Open does nothing from here on.
  changes.Finish();

  // The size rule: passes with smaller limits while the largest content
  // file is too large; the last pass is the book.
  int32_t limit = EpubNoLimit;
  if (options.LimitTopicSize) {
    limit = FirstPassLimit;
    PassLimits.push_back(limit);
    TEpubPassResult pass = writer.WritePackage(limit, std::string());
    // When all the content together fits into the size allowed for one file, the soft splits were
    // not needed and the book is written without a limit.
    if (pass.TotalBytes <= LargestAllowed && pass.SoftSplits > 1) {
      limit = EpubNoLimit;
    } else {
      while (pass.LargestBytes > LargestAllowed) {
        // Scales the limit so that the largest file should come out near 249000 bytes, just under
        // the maximum, rounded to the nearest. With a limit of 245000 and a file of 300000 bytes
        // the next limit is 203350. The product needs 64 bits.
        const int32_t next =
            static_cast<int32_t>((static_cast<int64_t>(limit) * 249000 + pass.LargestBytes / 2) / pass.LargestBytes);
        // Stops when rounding leaves no smaller usable limit, which would otherwise repeat the
        // same pass forever.
        if (next <= 0 || next == limit) break;
        const int64_t largest = pass.LargestBytes;
        limit = next;
        PassLimits.push_back(limit);
        pass = writer.WritePackage(limit, std::string());
        // A smaller limit that leaves the largest size unchanged is taken as a sign that further
        // passes will not help. The book is then written with that file still over the maximum.
        if (pass.LargestBytes == largest) break;
      }
      // The last pass measured is the book.
      PassLimits.pop_back();
    }
  }
  // Records the limit of the book itself. The last measured limit was removed above so that it is
  // not listed twice: passes at 245000 and 203350 leave exactly these two entries.
  PassLimits.push_back(limit);
  // Runs even when this limit has just been measured, because the measuring passes had no book
  // path and made no zip.
  writer.WritePackage(limit, bookPath);
}
