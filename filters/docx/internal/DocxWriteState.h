// The state of one run of the DOCX writer and the routines its units share
// (private to the DOCX writer).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "document/model/text/TextPositions.h"

class TDoc;
class TField;
class TSection;
class TShape;
class TStyle;
class TTableRow;
class TWriterContext;
class TXML;
struct TBorderSide;

// A part of the package: its tree, its path inside the package ("/"
// separators) and, once it has some, its relationships.
struct TDocxPart {
  TXML* Root = nullptr;
  std::string Path;
  TXML* Rels = nullptr;
};

// A media file written into the package.
struct TDocxMedia {
  std::string Name;  // "image3.png"
  std::string Path;  // the file in the temporary folder
  uint64_t Size = 0;
  size_t Hash = 0;
};

// Default content types, each written once.
enum TDocxDefault : int { ddEmf, ddJpeg, ddPng, ddRels, ddSvg, ddWmf, ddXml, ddCount };

class TDocxWriter {
 public:
  explicit TDocxWriter(TWriterContext& save);
  ~TDocxWriter();
  TDocxWriter(const TDocxWriter&) = delete;
  TDocxWriter& operator=(const TDocxWriter&) = delete;

  // Builds, serialises and zips the package and appends its bytes to the
  // save's output: 0 written, 2 zipping failed.
  int Write();

  // ---- Package (DocxWriter.cpp)
  // A new part: its root element and the path inside the package.
  TXML* AddPart(std::string_view path, std::string_view rootName);
  TDocxPart* FindPart(const TXML* root);
  void AddDefaultContentType(TDocxDefault kind);
  void AddOverride(std::string_view partName, std::string_view contentType);
  // The id of an internal relationship of the owner part to the target; an
  // existing relationship to the same target is reused.
  std::string AddRelationship(TXML* owner, std::string_view type, std::string_view target);
  // The root namespaces of the document, header, footer and notes parts.
  static void SetStoryNamespaces(TXML* root);
  // Writes bytes as a media file of the current media part: its
  // relationship id.  Identical bytes share one media file.
  std::string AddMediaBytes(const std::string& bytes, std::string_view extension);

  // ---- Body (DocxWriterBody.cpp)
  void WriteDocxRange(const TTextRange& range, TXML* part, TXML* container);
  void WriteDocxParagraph(int32_t par, int32_t firstChar, int32_t endChar, TXML* container, bool lastOfRange);
  TXML* CurrentRun();
  TXML* CurrentText();
  void HandleDocxFieldMark(TField* field, bool start, bool lastOfRange);
  void WriteNoteReference(TField* field);
  TXML* EnsureNotesPart(int kind);
  // The "w:pPr" of a paragraph element, made as its first child when
  // missing.
  static TXML* EnsurePPr(TXML* paragraph);
  void WriteParagraphFormat(const TParFormat& own, TXML* paragraph, bool dropCap);

  // ---- Properties, styles, numbering, settings (DocxWriterProperties.cpp)
  void WriteRunProperties(const TCharFormat& format, TXML* parent);
  TXML* WriteParagraphProperties(const TParFormat& format, TXML* parent);
  void WriteTabs(const TParFormat& format, TXML* parent);
  void WriteBorder(const TBorderSide& side, TXML* element);
  void PrepareDocxStyles();
  void WriteNumberingPart();
  void WriteStylesPart();
  void WriteSettingsPart();
  void WriteDocPropsParts();
  void RemoveTemporaryStyles();
  // The computed formats of the paragraph style (0 for an invalid index).
  const TCharFormat& StyleChar(int32_t style) const;
  const TParFormat& StylePar(int32_t style) const;
  std::u16string StyleId(int32_t style) const;

  // ---- Tables and sections (DocxWriterTables.cpp)
  // Writes the table that starts at the range's position; returns the
  // position after the part written.
  TTextPos WriteDocxTable(const TTextRange& range, TXML* container);
  void WriteSectPr(const TSection& section, TXML* parent);
  void WriteHeaderFooterReference(const TSection& section, int index, TXML* sectPr);

  // ---- Pictures (DocxWriterPictures.cpp)
  void WriteDocxShape(TShape& shape, TXML* run);
  void WriteVmlPicture(const std::string& relId, int32_t width, int32_t height, int32_t scaleX, int32_t scaleY,
                       TXML* parent);

  TWriterContext& Save;
  TDoc& D;
  TTextRange Range{};
  std::string Folder;
  std::vector<TDocxPart> Parts;
  TXML* Types = nullptr;
  bool Defaults[ddCount] = {};
  int32_t RelationshipCounter = 0;
  TXML* Document = nullptr;
  TXML* MediaPart = nullptr;
  TXML* NotesParts[2] = {nullptr, nullptr};
  int32_t NextNoteId[2] = {2, 2};
  int32_t HeaderCounter = 1;
  int32_t FooterCounter = 1;
  int32_t MediaCounter = 0;
  int32_t DrawingCounter = 0;
  std::vector<TDocxMedia> Media;
  std::vector<std::string> TempFiles;
  // Bookmark ids: the position of each field in the document's field list.
  std::unordered_map<const TField*, int32_t> FieldIds;

  // The running state of the body.
  TCharFormat Running{};
  int32_t ParStyle = 0;
  TXML* CurPar = nullptr;
  TXML* CurRun = nullptr;
  TXML* CurContainer = nullptr;
  std::vector<TField*> OpenFields;
  std::vector<TField*> CarriedEnds;
  bool ParEnded = false;
  bool InFieldChars = false;
  bool NoteRef[2] = {false, false};  // footnote, endnote reference being written
  bool StyleMode = false;
  bool BorderMode = false;
  TField* DropCap = nullptr;
  int32_t TableDepth = 0;
  int Story = 0;
  // The temporary note-reference character styles (-1 none).
  int32_t RefStyle[2] = {-1, -1};
  int32_t FirstTempStyle = -1;

  // Styles: ids and computed formats by index.
  std::vector<std::u16string> StyleIds;
  std::vector<TCharFormat> StyleChars;
  std::vector<TParFormat> StylePars;
  TCharFormat DefaultChar{};
  TParFormat DefaultPar{};
  // Lists in use, by their number in the package (numId), and the linked
  // styles of their levels.
  std::vector<int32_t> ListNumbers;  // indexes into the document's lists; numId = position + 1
  std::unordered_map<uint64_t, int32_t> LevelStyles;
  std::unordered_map<uint64_t, int32_t> PictureBulletIds;
  int32_t ListNumber(uint32_t listHandle) const;
};

// "auto" for the automatic colour, else six lower-case hex digits RRGGBB
// of a colour stored as 0x00BBGGRR.
std::string DocxColor(int32_t color);
// The general number format ("%g").
std::string DocxNumber(double value);
