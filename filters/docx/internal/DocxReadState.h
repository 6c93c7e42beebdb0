// The DOCX reader's state for one read and its routines: the package and
// its parts (DocxReader.cpp) and the body (DocxBody.cpp).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/formats/Borders.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"

class TDoc;
class TField;
class TFileStream;
class TPar;
class TReaderContext;
struct TDocxPicture;
struct TPictureBullet;
class TTableRow;
class TUnpackedZip;
class TXML;
struct TTableCell;

// One level of a list definition of the numbering part.
struct TDocxListLevel {
  int32_t Start = 1;
  int32_t NumberFormat = 0;  // 0 decimal ... 23 bullet, 255 none
  std::u16string Text;       // level placeholders as characters 0 to 8
  uint8_t Alignment = 0;     // 0 left, 1 centre, 2 right
  uint8_t Follow = 0;        // 0 tab, 1 space, 2 nothing
  bool Legal = false;
  bool NoRestart = false;
  TParFormat Par;
  TCharFormat Char;
  std::shared_ptr<TPictureBullet> Picture;
};

// A list definition (abstract) or a list (a numbering instance).
struct TDocxList {
  int32_t Id = 0;
  bool Simple = false;
  std::u16string StyleLink;
  TDocxListLevel Levels[9];
};

// A character or numbering style (paragraph styles go into the document's
// style list).
struct TDocxAuxStyle {
  std::u16string Id;
  std::u16string Name;
  std::u16string BasedOn;
  TCharFormat Char;
  TParFormat Par;
};

// A field opened in the text, with where it started.
struct TDocxOpenField {
  TField* Field = nullptr;
  TPar* Par = nullptr;
  int32_t Offset = 0;  // the paragraph's character count at the start
  int32_t Id = 0;      // bookmarks: the w:id
};

class TDocxReader {
 public:
  explicit TDocxReader(TReaderContext& context);
  ~TDocxReader();
  TDocxReader(const TDocxReader&) = delete;
  TDocxReader& operator=(const TDocxReader&) = delete;

  // The whole read; false when there is no usable package or main part.
  bool Read();

  // ---- Package (DocxReader.cpp)
  bool OpenPackage();
  TXML* LoadMember(const std::string& path, bool trim);
  TXML* LoadPart(std::string_view contentType, bool trim);
  TXML* LoadPartByRelId(TXML* fromPart, std::u16string_view id, bool trim);
  // The target of a relationship of a part; false when there is none.
  bool FindRelationship(TXML* part, std::u16string_view id, std::u16string& target, bool& external);
  // The member path of a target relative to the part's folder; "" refused.
  std::string ResolveTarget(TXML* part, std::u16string_view target);
  bool ExtractMember(const std::string& path, uint64_t maxSize, std::string& data);
  void ReadSettings();
  void ReadNoteProps(TXML* node, TNoteSettings& props);
  void ReadThemeFonts();
  void ReadProperties();
  void ReadNumbering();
  void ReadListLevel(TXML* lvl, TDocxList& list);
  void ReadStyles();
  void ReadNote(TXML* reference, bool endnote);
  void ReadHeaderFooter(TXML* reference, bool footer);
  // The body state the main text keeps while another story (a note, a
  // header or footer) is read from its part into paragraphs of its own.
  struct TStoryState {
    TPar* Par;
    TPar* Previous;
    std::vector<TPar*>* Target;
    TXML* Current;
    TCharFormat RunDefaults, RunFormat, Applied;
    std::vector<TDocxOpenField> FieldStack;
    std::vector<std::u16string> InstrTexts;
    std::vector<bool> InInstr;
    bool InParagraph;
    int TableDepth;
    TTableRow* Row;
  };
  // Saves the state and starts the story's first paragraph in pars with
  // the start mark of its field; LeaveStory puts the state back.
  TStoryState EnterStory(std::vector<TPar*>& pars, TXML* part, TField* field);
  void LeaveStory(TStoryState& saved);
  void ReadSection(TXML* sectPr);

  // ---- Body (DocxBody.cpp)
  void ReadChildren(TXML* node);
  void ReadElement(TXML* node);
  void ReadParagraph(TXML* p);
  void ReadRun(TXML* r);
  // One child of a run (or of the chosen branch of an mc:AlternateContent
  // inside a run).
  void ReadRunChild(TXML* c);
  void ReadText(TXML* t);
  // Within the result of a field that shows none (SET): its text is not read.
  bool InHiddenFieldResult() const;
  void ReadParProps(TParFormat& f, TXML* pPr, bool mergeList);
  void ReadRunProps(TCharFormat& f, TXML* rPr);
  int32_t OnOff(TXML* node, bool charProp) const;
  void ApplyRunFormat();
  // The undefined properties from the list's level (the format's level).
  void FillFromListLevel(TParFormat& f, int32_t listId);
  void WriteCharCode(int prop, int32_t value);
  void ReadHyperlink(TXML* node);
  void ReadSimpleField(TXML* node);
  void ReadFieldChar(TXML* node);
  void ReadBookmarkStart(TXML* node);
  void ReadBookmarkEnd(TXML* node);
  void ReadBreak(TXML* node);
  void ReadSymbol(TXML* node);
  void ReadDrawing(TXML* node);
  void ReadVml(TXML* node);
  void ReadHorizontalRule(TXML* shape, int32_t widthEmu, int32_t heightEmu);
  std::shared_ptr<TPictureBullet> ReadPictureBullet(int32_t id);
  // The numbering part's picture bullets by id: the entry until it is read,
  // then its bullet.
  struct TDocxPictureBullet {
    TXML* Node = nullptr;
    std::shared_ptr<TPictureBullet> Bullet;
  };
  std::map<int32_t, TDocxPictureBullet> PictureBullets;
  bool PictureBulletsIndexed = false;
  bool ReadPicture(TXML* blip, TDocxPicture& picture);
  void ReadTextBox(TXML* content);
  void ReadTable(TXML* tbl);
  void ReadRow(TXML* tr);
  void ReadCell(TXML* tc);
  void ReadTableProps(TXML* tblPr, int depth);
  void ApplyTableStyle(std::u16string_view id, int depth);
  void ReadRowProps(TXML* trPr);
  void ReadCellProps(TTableCell& cell, TXML* tcPr);
  std::vector<TXML*> ConditionalEntries(std::string_view child);
  void ReadBorder(TXML* node, TBorderSide& side);
  int32_t ReadShading(TXML* node, int32_t fallback);

  // Text building.
  void NewParagraph();
  void EndParagraphWith(uint8_t code, int32_t value);
  TField* StartField(TField* field);
  // Ends an open field; a space first when its result is empty.
  void EndField(const TDocxOpenField& open, bool spaceWhenEmpty);
  void EndPendingNoteReference();
  TField* CreateFieldFromCode(const std::u16string& code);
  void AppendChar(char16_t c);
  void AppendSpecial(char16_t kind);
  bool InMainFlow() const;
  void Own(TField* field);

  // ---- State
  TReaderContext& C;
  TDoc& D;
  std::unique_ptr<TFileStream> FOwnFile;
  std::unique_ptr<TUnpackedZip> FOwnZip;
  std::string FTempPath;
  TUnpackedZip* Zip = nullptr;
  // A listed member could not be extracted (its data is damaged).
  bool MemberDamaged = false;
  std::string Prefix;  // the listed paths' prefix ("zip/")
  std::vector<TXML*> Trees;
  std::map<std::string, TXML*> Parts;  // by lower-case member path

  TXML* ContentTypes = nullptr;
  TXML* Main = nullptr;
  TXML* Current = nullptr;
  TXML* FootnotesPart = nullptr;
  TXML* EndnotesPart = nullptr;
  TXML* NumberingPart = nullptr;
  TXML* StylesPart = nullptr;

  std::vector<TDocxAuxStyle> CharStyles;
  std::vector<TDocxAuxStyle> NumberingStyles;
  std::map<std::u16string, int32_t> StyleIndexById;
  std::vector<TCharFormat> EffectiveChar;
  std::vector<TParFormat> EffectivePar;
  std::vector<TDocxList> AbstractLists;
  std::vector<TDocxList> Lists;
  // The document list made for each numbering instance, by its id.
  std::vector<std::pair<int32_t, int32_t>> ListHandles;
  void MakeLists();
  void LinkListsToStyles();
  int32_t ListHandleOf(int32_t listId) const;
  // The list id of each paragraph style (INT32_MIN: none given), and the one
  // of the style being read.
  std::vector<int32_t> StyleListIds;
  int32_t StyleListId = INT32_MIN;
  TParFormat DefaultPar;
  TCharFormat DefaultChar;
  std::u16string ThemeMinorFont, ThemeMajorFont, EastAsianFont;
  TNoteSettings FootnoteProps, EndnoteProps;

  bool InHeader = false;
  bool InNote = false;
  bool InParagraph = false;
  bool ReadingStyle = false;
  bool BodyRead = false;

  // Paragraph lists of the other stories; the current target (nil: main).
  std::vector<TPar*>* Target = nullptr;
  std::vector<TPar*> FootnotePars, EndnotePars, HeaderFooterPars;
  TPar* PreviousPar = nullptr;

  // Body state.
  TCharFormat RunDefaults;
  TCharFormat RunFormat;
  TCharFormat Applied;
  uint8_t DropCapKind = 0;
  int32_t DropCapLines = 0;
  int32_t DropCapDistance = 0;
  std::vector<TDocxOpenField> FieldStack;  // Field nil until created
  std::vector<std::u16string> InstrTexts;
  std::vector<bool> InInstr;
  std::vector<TDocxOpenField> OpenBookmarks;
  TDocxOpenField PendingNoteRef;
  std::vector<TDocxOpenField> TocFields;

  // Table state.
  int TableDepth = 0;
  std::unique_ptr<TTableRow> TableDefaults;
  TTableRow* Row = nullptr;
  bool RowFull = false;
  std::vector<int32_t> Grid;
  size_t GridIndex = 0;
  int32_t RowLeft = 0;
  int32_t TableIndent = 0;
  std::vector<TXML*> TableStyleNodes;
  TXML* DefaultTableStyle = nullptr;
  bool DefaultTableStyleLooked = false;
  std::string Cnf;
  int32_t GridBefore = 0;
  int32_t CellRight = 0;
  int32_t CellSpan = 1;
  // Table borders: left, top, right, bottom, inside horizontal, inside
  // vertical.
  TBorderSide TableBorders[6];
  // The rows of the table being read.
  std::vector<TTableRow*> TableRows;
  // The paragraph that carries the cell end of the row's last cell.
  TPar* LastCellEndPar = nullptr;
  // Paragraphs ended so far (a cell that adds none gets an empty one).
  int32_t ParsMade = 0;
  // Elements being walked, nested.
  int ElementDepth = 0;
  // Bookmark names in lower case.
  std::set<std::u16string> BookmarkNames;
};

// Helpers shared by the two files.
int32_t ParseDocxInt(std::u16string_view text, int32_t defaultValue);
int32_t ReadDocxColor(std::u16string_view text);
// Fills the undefined properties from another format, merging tab tables:
// the source's stops at positions the format has none at are added.
void MergeDocxParFormat(TParFormat& dest, const TParFormat& source);
