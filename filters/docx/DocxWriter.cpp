// The DOCX writer's package: parts, content types, relationships, media
// files, the order of the steps, serialisation and zipping.
#include "filters/docx/DocxWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "filters/docx/DocxKeywords.h"
#include "filters/docx/internal/DocxWriteState.h"
#include "filters/xml/XML.h"
#include "filters/zip/ZipWriter.h"
#include "foundation/files/TempFiles.h"
#include "platform/base/SysUtils.h"

namespace {

// The order must follow TDocxDefault, because AddDefaultContentType indexes this table with the
// enum value. A new kind needs its row at the same position.
constexpr struct {
  const char* Extension;
  const char* ContentType;
} DefaultTypes[ddCount] = {
    {"emf", "image/x-emf"},    {"jpeg", "image/jpeg"},
    {"png", "image/png"},      {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
    {"svg", "image/svg+xml"},  {"wmf", "image/x-wmf"},
    {"xml", "application/xml"}};

const char* const PackageRelationships = "/package/2006/relationships";

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EReadError("Cannot read file \"" + path + "\".");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates missing parent folders first. The error code of that step is not looked at, since a
// missing folder makes the open fail. The single check after close() covers the open, the write
// and the final flush, because a stream keeps its failure state.
void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw EWriteError("Error writing file \"" + path + "\".");
}

// Puts the XML attribute store and the zip settings back on every path.
struct TWriteScope {
  TWriteScope() {
    CreateXmlAttributeStore();
    ResetZipSettings();
  }
  // Write changes the zip settings before it zips, so they are reset here too and do not carry
  // over to the next user of the zip code, even when Write throws.
  ~TWriteScope() {
    FreeXmlAttributeStore();
    ResetZipSettings();
  }
};

}  // namespace

// The low byte of the value is red and the third byte is blue, while the output has red first, so
// the two are swapped: 0x00336699 becomes "996633". The top byte is dropped, which keeps the
// result at six digits and within the buffer. AutoColor is tested first because it has no hex
// form.
std::string DocxColor(int32_t color) {
  if (color == AutoColor) return "auto";
  const uint32_t c = static_cast<uint32_t>(color);
  char text[8];
  std::snprintf(text, sizeof text, "%.6x", ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
  return text;
}

std::string DocxNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

int WriteDocx(TWriterContext& context) {
  TDocxWriter writer(context);
  return writer.Write();
}

void RegisterDocxWriter() { RegisterDocWriter(dfDocx, &WriteDocx); }

TDocxWriter::TDocxWriter(TWriterContext& save) : Save(save), D(save.Doc) {}

// After a complete Write the part list is already empty. After an early exit this releases the
// trees still held. File errors go into ec and are ignored, so nothing is thrown from here.
TDocxWriter::~TDocxWriter() {
  for (TDocxPart& part : Parts) ReleaseXmlTree(part.Root);
  Parts.clear();
  RemoveTemporaryStyles();
  std::error_code ec;
  for (const std::string& file : TempFiles) std::filesystem::remove(file, ec);
  if (!Folder.empty()) std::filesystem::remove_all(Folder, ec);
}

int TDocxWriter::Write() {
  const TWriteScope scope;
  Range = Save.Options.Range;
  const int32_t lastPar = DocCore(D).ParCount() - 1;
  // Start is limited first because it is the lower bound for End. With 10 paragraphs, a range from
  // 12 to 3 becomes 9 to 9, so End never lies before Start. The document must have at least one
  // paragraph.
  Range.Start.Pos.Par = std::clamp(Range.Start.Pos.Par, 0, lastPar);
  Range.End.Pos.Par = std::clamp(Range.End.Pos.Par, Range.Start.Pos.Par, lastPar);
  DocSections(D).UpdateSectionTable();
  Folder = MakeTempFolder();

  // Content types and the package relationships.
  Types = AddPart("[Content_Types].xml", "Types");
  Types->AddNamespaceAttr("xmlns", "/package/2006/content-types");
  AddDefaultContentType(ddRels);
  AddDefaultContentType(ddXml);
  TXML* packageRels = AddPart("_rels/.rels", "Relationships");
  packageRels->AddNamespaceAttr("xmlns", PackageRelationships);
  const struct {
    const char* Id;
    std::string Type;
    const char* Target;
  } packageTargets[] = {
      {"rId1", BuildRelationshipType("officeDocument"), "word/document.xml"},
      {"rId2", BuildSchemaUri("/package/2006/relationships/metadata/core-properties"), "docProps/core.xml"},
      {"rId3", BuildRelationshipType("extended-properties"), "docProps/app.xml"}};
  for (const auto& t : packageTargets) {
    TXML* rel = packageRels->AddChild("Relationship");
    rel->AddAttr("Id", t.Id);
    rel->AddAttr("Type", t.Type);
    rel->AddAttr("Target", t.Target);
  }
  AddOverride("/word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");

  Document = AddPart("word/document.xml", "w:document");
  Document->PreserveSpace = 1;
  // AddMediaBytes puts picture relationships into the part named here, starting with the main
  // document.
  MediaPart = Document;

  WriteSettingsPart();
  WriteDocPropsParts();

  // Bookmark ids.
  const int32_t fieldCount = DocFields(D).FieldCount();
  for (int32_t i = 0; i < fieldCount; ++i) FieldIds[DocFields(D).GetField(i)] = i;

  PrepareDocxStyles();
  WriteNumberingPart();
  WriteStylesPart();

  SetStoryNamespaces(Document);
  TXML* body = Document->AddWChild("body");
  WriteDocxRange(Range, Document, body);
  // Applies to a clipboard copy that ends one position before the paragraph's length, for example
  // offset 5 in a paragraph of length 6. The body then gets one more, empty paragraph.
  if (DocCore(D).Mode(mfCopyingToClip) && Range.End.Pos.Offset == DocCore(D).GetParLength(Range.End.Pos.Par) - 1)
    body->AddWChild("p");
  // The destructor calls this again to cover early exits, so it must tolerate a second call.
  RemoveTemporaryStyles();
  // Both low bits must be set to skip this: a value of 1 still makes both notes parts, a value of
  // 7 makes neither.
  if ((DocNotes(D).NoteSeparators & 3) != 3) {
    EnsureNotesPart(0);
    EnsureNotesPart(1);
  }

  // Serialise the parts; the document part of a range over several
  // paragraphs stays in memory for the zip step.
  const bool deferDocument = Range.End.Pos.Par > Range.Start.Pos.Par;
  // Counts 512 for each paragraph after the first: paragraphs 4 to 24 give 10240, a single
  // paragraph gives 0.
  const size_t documentHint = static_cast<size_t>(Range.End.Pos.Par - Range.Start.Pos.Par) * 512;
  for (const TDocxPart& part : Parts)
    SaveXmlFile(part.Root, XmlStandaloneHeader, part.Root == Document ? documentHint : 0,
                deferDocument && part.Root == Document);
  for (TDocxPart& part : Parts) ReleaseXmlTree(part.Root);
  // Types, Document and MediaPart point to released trees from here on and must not be used.
  // Clearing the list keeps the destructor from releasing them twice.
  Parts.clear();

  // The package is zipped into a file of the private temporary folder and
  // its bytes go to the save's output.
  const std::string archive = MakeTempFileNameExt(".zip");
  // Listed before zipping, so the destructor deletes the archive even when zipping fails or
  // reading it throws.
  TempFiles.push_back(archive);
  ZipStoreImages = true;
  ZipShowProgress = false;
  // On failure nothing has been passed to the save's output yet.
  if (!ZipFolder(Folder, archive)) return srFailed;
  const std::string bytes = ReadWholeFile(archive);
  Save.OutputWriteBytes(bytes.data(), bytes.size());
  return srWritten;
}

// The path is appended to Folder as it is, without a separator, and has no leading slash. Parts
// owns the returned root. Adding a part can move the list, so TDocxPart pointers become invalid,
// while TXML pointers stay good.
TXML* TDocxWriter::AddPart(std::string_view path, std::string_view rootName) {
  TXML* root = AcquireXmlNode();
  root->Name = rootName;
  root->FileName = Folder + std::string(path);
  Parts.push_back({root, std::string(path), nullptr});
  return root;
}

TDocxPart* TDocxWriter::FindPart(const TXML* root) {
  for (TDocxPart& part : Parts)
    if (part.Root == root) return &part;
  return nullptr;
}

void TDocxWriter::AddDefaultContentType(TDocxDefault kind) {
  // An extension may be declared only once in the content types, so repeated calls do nothing.
  if (Defaults[kind]) return;
  Defaults[kind] = true;
  TXML* entry = Types->AddChild("Default");
  entry->AddAttr("Extension", DefaultTypes[kind].Extension);
  entry->AddAttr("ContentType", DefaultTypes[kind].ContentType);
}

// Part names here start with a slash, unlike the paths given to AddPart. Repeats are not filtered,
// so call it once per part.
void TDocxWriter::AddOverride(std::string_view partName, std::string_view contentType) {
  TXML* entry = Types->AddChild("Override");
  entry->AddAttr("PartName", partName);
  entry->AddAttr("ContentType", contentType);
}

// Returns the id of the relationship from the owner part to the target, reusing an existing one
// with the same target. The owner's relationships part is made on first use. An owner that is not
// a part root gives an empty string.
std::string TDocxWriter::AddRelationship(TXML* owner, std::string_view type, std::string_view target) {
  TDocxPart* part = FindPart(owner);
  if (!part) return std::string();
  if (!part->Rels) {
    // "word/document.xml" splits into "word/" and "document.xml", giving
    // "word/_rels/document.xml.rels". A path without a slash gets its relationships in "_rels/".
    const size_t slash = part->Path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : part->Path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? part->Path : part->Path.substr(slash + 1);
    const std::string path = folder + "_rels/" + name + ".rels";
    TXML* rels = AddPart(path, "Relationships");
    rels->AddNamespaceAttr("xmlns", PackageRelationships);
    // AddPart may have moved the part list.
    part = FindPart(owner);
    part->Rels = rels;
  }
  TXML* rels = part->Rels;
  const std::u16string wanted = Utf8ToUtf16(target);
  for (int i = rels->Count() - 1; i >= 0; --i) {
    std::u16string existing;
    if (rels->Child(i)->GetAttrW("Target", existing) && existing == wanted) {
      std::string id;
      rels->Child(i)->GetAttr("Id", id);
      return id;
    }
  }
  // One counter serves all owners, so an id made here is not repeated in another part.
  const std::string id = "rId" + std::to_string(RelationshipCounter++);
  TXML* rel = rels->AddChild("Relationship");
  rel->AddAttr("Id", id);
  rel->AddAttr("Type", type);
  rel->AddAttrW("Target", wanted);
  return id;
}

// Names and values pair up by position, so add to both lists at the same place. The last pair
// marks w15 as ignorable, which lets readers that don't know that prefix skip its content. The
// prefix must stay declared for this.
void TDocxWriter::SetStoryNamespaces(TXML* root) {
  root->AddNamespaceAttrs(
      {"xmlns:mc", "xmlns:o", "xmlns:r", "xmlns:m", "xmlns:v", "xmlns:wp14", "xmlns:wp", "xmlns:w10", "xmlns:w",
       "xmlns:wne", "xmlns:w15", "mc:Ignorable"},
      {"/markup-compatibility/2006", "urn:schemas-microsoft-com:office:office", "/officeDocument/2006/relationships",
       "/officeDocument/2006/math", "urn:schemas-microsoft-com:vml",
       "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing", "/drawingml/2006/wordprocessingDrawing",
       "urn:schemas-microsoft-com:office:word", "/wordprocessingml/2006/main",
       "http://schemas.microsoft.com/office/word/2006/wordml", "http://schemas.microsoft.com/office/word/2012/wordml",
       "w15"});
}

std::string TDocxWriter::AddMediaBytes(const std::string& bytes, std::string_view extension) {
  const size_t hash = std::hash<std::string_view>()(bytes);
  std::string name;
  for (const TDocxMedia& m : Media) {
    // Size and hash only rule out candidates cheaply. Equal hashes do not prove equal bytes, so
    // the stored file is read back and compared before its name is reused.
    if (m.Size != bytes.size() || m.Hash != hash) continue;
    if (m.Name.substr(m.Name.rfind('.') + 1) != extension) continue;
    if (ReadWholeFile(m.Path) == bytes) {
      name = m.Name;
      break;
    }
  }
  if (name.empty()) {
    ++MediaCounter;
    name = "image" + std::to_string(MediaCounter) + "." + std::string(extension);
    const std::string path = Folder + "word/media/" + name;
    WriteWholeFile(path, bytes);
    // Recorded only after the file is written, so a failed write leaves no entry for a later
    // picture to match.
    Media.push_back({name, path, bytes.size(), hash});
  }
  if (extension == "jpeg") AddDefaultContentType(ddJpeg);
  if (extension == "png") AddDefaultContentType(ddPng);
  if (extension == "svg") AddDefaultContentType(ddSvg);
  // The target is relative to the folder of the owning part, so MediaPart must lie in "word/". A
  // picture used twice in one part gets the same id both times.
  return AddRelationship(MediaPart, BuildRelationshipType("image"), "media/" + name);
}
