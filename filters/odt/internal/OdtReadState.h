// The state of one run of the OpenDocument reader, shared by the package,
// styles and pages part (OdtReader.cpp) and the body part (OdtBody.cpp).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "filters/odt/OdtReader.h"

class TDoc;
class TField;
class TFileStream;
class TPar;
class TReaderContext;
class TSection;
class TUnpackedZip;
class TXML;

// Attributes of elements: the value ("" when missing), whether there is one.
std::u16string Attr(const TXML* node, std::string_view name);
bool HasAttr(const TXML* node, std::string_view name);
bool IsEmptyNode(const TXML* node);

// A style as the reader keeps it: its name in the file, the names it refers
// to, its own formats (as the file gives them) and its effective formats
// (its own laid over its parents' and the defaults).
struct TOdtStyleInfo {
  std::u16string Id;
  std::u16string Parent;
  std::u16string Next;
  std::u16string MasterPage;
  bool HasMasterPage = false;
  TCharFormat OwnChar = UndefinedCharFormat();
  TParFormat OwnPar = UndefinedParFormat();
  TCharFormat EffChar = UndefinedCharFormat();
  TParFormat EffPar = UndefinedParFormat();
  int32_t DocIndex = -1;  // named paragraph styles: the index in the document's list
};

// Styles searched by name from the last one.
struct TOdtStyleSet {
  std::vector<TOdtStyleInfo> Items;
  int Find(std::u16string_view id) const;
};

// Phases of the reader.
constexpr int odtBody = 0, odtFootnote = 1, odtEndnote = 2, odtHeaderFooter = 3;

// Nesting limit of the element reader (the XML parser's own limit is the
// same; this one guards the reader's recursion on its own).
constexpr int OdtMaxElementDepth = 1000;

// The body state that a note or a header or footer sets aside while its
// content is read.
struct TOdtSavedBody {
  TPar* CurrentPar;
  std::vector<TPar*>* Target;
  TCharFormat ParRunDefaults, Run, Applied;
  bool InParagraph;
  int SpaceState;
  TOdtList* CurrentList;
  int ListDepth;
  bool ListItemFlag, ListHeaderFlag, InListItem;
  int32_t ItemLevel;
  int Phase;
  std::vector<TXML*> Deferred;
  bool RunningDeferred;
  std::vector<uint8_t> SavedMark;
  int32_t SavedMarkChars;
  bool HasSavedMark;
  bool ParHasTab;
};

// Paragraphs of a story being read, freed unless released.
struct TOdtParBatch {
  std::vector<TPar*> Pars;
  TOdtParBatch() = default;
  ~TOdtParBatch();
  TOdtParBatch(const TOdtParBatch&) = delete;
  TOdtParBatch& operator=(const TOdtParBatch&) = delete;
};

// The sinks registered by the lists and shapes subsystems (nil: none).
TOdtListSink* OdtListSink();
TOdtPictureInserter* OdtPictureInserter();

class TStoryBuilder;

class TOdtReader {
 public:
  explicit TOdtReader(TReaderContext& context);
  ~TOdtReader();
  TOdtReader(const TOdtReader&) = delete;
  TOdtReader& operator=(const TOdtReader&) = delete;

  // The steps of a read; throws on what cannot be read on.
  void Read();
  // Marks the read as incomplete with the reason (the first reason stays).
  void SetIncomplete(const std::string& reason);

  // ---- Package, settings, properties, styles and pages (OdtReader.cpp)
  TXML* LoadMember(std::string_view name, bool required);
  void ReadSettings(TXML* settings);
  void ReadMeta(TXML* meta);
  void ReadProperties(TXML* props, TParFormat* par, TCharFormat* chr);
  void ReadTabStops(TXML* props, TParFormat& par);
  void ShiftTabsByIndent(TParFormat& par) const;
  std::u16string FontFamilyOf(std::u16string_view faceName) const;
  void ReadStyles();
  void ReadNotesConfiguration();
  void ReadOneStyle(TXML* node, TOdtStyleSet* paragraphSet, TOdtStyleSet* textSet, bool prefixed);
  void ResolveNamedStyles();
  void ResolveAutomaticStyles();
  void ReadOutlineStyle();
  int FindStyle(const TOdtStyleSet& set, bool automatic, std::u16string_view name) const;
  void ApplyMasterPage(TSection& section, int32_t sectionIndex, std::u16string_view name);
  void ReadHeaderFooter(TXML* element, TSection& section, int32_t sectionIndex, int container);
  void ReadColumns(TXML* columns, TSection& section);
  void FixTrailingSection();
  void FixOutlineLinks();
  void FixStyleRefs();
  void InsertStories();
  // The builder of the note and the header and footer stories, made when
  // first needed.
  TStoryBuilder& NoteAndHeaderStories();

  // ---- Body (OdtBody.cpp)
  void ReadElement(TXML* element);
  std::u16string GraphicProperty(std::u16string_view style, std::string_view name) const;
  void ReadFramePlacement(TXML* node, TOdtPicture& picture) const;
  void ReadChild(TXML* child);
  void ReadParagraph(TXML* node, bool heading);
  void ReadList(TXML* node);
  void ReadListItem(TXML* node);
  void ReadListLevels(TXML* listStyle, TOdtList& list);
  void ReadListLevel(TXML* level, TOdtListLevel& out, bool bulletOrImage);
  void ReadListLevelPosition(TXML* props, TOdtListLevel& level);
  void ReadNote(TXML* node, int kind);
  void ReadSpan(TXML* node);
  void ReadLink(TXML* node);
  void ReadFrame(TXML* node);
  // Copies a picture member the link names to a private temporary file
  // (deleted at the end of the read) and gives its path; "" when the link
  // names no member, the member cannot be copied or the pictures are too
  // many.
  std::string ExtractPicture(std::u16string_view href);
  void ReadSection(TXML* node);
  void ReadTableElement(TXML* node);
  // A table of the main text: its rows and cells as the model's table
  // (rows of cells, each ending with a cell end, and a row-end paragraph).
  bool CanReadTableStructure() const;
  void ReadTable(TXML* table);
  void ReadTableRows(TXML* parent, const std::vector<int32_t>& edges, bool header, int depth);
  void ReadTableRow(TXML* row, const std::vector<int32_t>& edges, bool header);
  void ReadTableCell(TXML* cell);
  TXML* AutomaticStyleProps(TXML* node, const char* props) const;
  void ReadToc(TXML* node);
  void ReadBookmark(TXML* node, int which);
  void ReadField(uint8_t type, std::u16string code, TXML* node);
  std::u16string DateFormatPicture(std::u16string_view dataStyle) const;
  void RunDeferred();

  // Paragraph text.
  void AppendText(std::u16string_view text);
  void AppendSpaces(int64_t count);
  void AppendSpecial(char16_t kind);
  void AppendFieldMark(uint8_t code, TField* field);
  void FlushSpace();
  void WriteRunCodes();
  void EndParagraph();
  void NewParagraph();
  TPar* PreviousParagraph() const;
  void EndFieldAfterResult(TField* field, TPar* startPar, int32_t startCount);
  void EndFieldIn(TPar& par, TField* field);
  TField* AddField(TField* field);
  void CloseOpenBookmarks();
  bool BoundForOtherStory() const;
  TOdtSavedBody SaveBody();
  void RestoreBody(TOdtSavedBody& saved);
  // Fields started in the text and not yet ended, with their story list.
  std::vector<std::pair<TField*, std::vector<TPar*>*>> OpenFields;
  bool ParHasTab = false;

  TReaderContext& C;
  TDoc& Doc;
  std::unique_ptr<TFileStream> OwnFile;
  std::string OwnFilePath;
  std::unique_ptr<TUnpackedZip> OwnZip;
  TUnpackedZip* Zip = nullptr;
  std::vector<TXML*> Trees;
  TXML* Content;
  TXML* StylesPart;
  bool Incomplete = false;
  std::string IncompleteReason;

  // Styles.
  TOdtStyleSet ParStyles;  // parallel to the document's style list
  TOdtStyleSet TextStyles;
  TOdtStyleSet AutoParStyles;
  TOdtStyleSet AutoTextStyles;
  TCharFormat DefaultChar;
  TParFormat DefaultPar;
  bool TabsRelativeToIndent = true;
  int Phase = odtBody;

  // Lists.
  std::vector<std::unique_ptr<TOdtList>> Lists;
  TOdtList* CurrentList = nullptr;
  int ListDepth = -1;
  bool ListItemFlag = false;
  bool ListHeaderFlag = false;
  // Indents of the current list item's level for its later paragraphs.
  bool InListItem = false;
  int32_t ItemLevel = 0;
  // Paragraphs that got a list, with the list (for continue-numbering).
  std::vector<std::pair<TPar*, TOdtList*>> ListedPars;

  // Body.
  TCharFormat ParRunDefaults;
  TCharFormat Run;
  TCharFormat Applied;
  int Depth = 0;
  bool InParagraph = false;
  std::vector<TXML*> Deferred;
  bool RunningDeferred = false;
  // Inside the text box of a frame (its text flows in at the anchor): no
  // page breaks or new page styles, which a frame cannot start.  The
  // paragraphs and lists of frames left for after their anchor's paragraph
  // are kept in FrameContent.
  int FrameDepth = 0;
  std::unordered_set<const TXML*> FrameContent;
  std::u16string PendingMaster;
  bool HasPendingMaster = false;
  int32_t TocLevel = 9;
  bool InToc = false;
  bool InSection = false;
  // Inside a table read with its structure; whether a paragraph of it was
  // read already (only the first may start a new page style).
  bool InTableStructure = false;
  bool TableParagraphSeen = false;
  // Repeated rows and cells are read again for each repetition, each
  // costing its number of elements from this budget for the document;
  // repetitions beyond it are left out.
  int64_t TableRepeatsLeft = int64_t(1) << 16;
  bool TakeRepeat(TXML* element);
  bool PreviousEndsRow() const;
  bool ChapterSeen = false;
  int32_t CurrentParOutline = 9;
  // Where paragraphs go: the main text (nil) or a list of a note or a
  // header or footer, made into a story at the end.
  std::vector<TPar*>* Target = nullptr;
  std::vector<TPar*> StoryPars[4];
  // Headers and footers, put into their story after the main text.
  std::unique_ptr<TStoryBuilder> Stories;
  // Whitespace: 0 at a paragraph's start (spaces dropped), 1 after
  // content, 2 a space pending (written when content follows).
  int SpaceState = 0;
  int64_t SpacesLeft = OdtMaxExpandedSpaces;
  // The note mark waiting for the note's first paragraph.
  std::vector<uint8_t> SavedMark;
  int32_t SavedMarkChars = 0;
  bool HasSavedMark = false;
  // Bookmarks started and not yet ended, with the story list they began in.
  struct TOpenBookmark {
    TField* Field;
    TPar* StartPar;
    std::vector<TPar*>* Target;
  };
  std::vector<TOpenBookmark> OpenBookmarks;
  // Links of a table of contents to headings.
  std::vector<TField*> OutlineLinks;
  std::vector<TField*> StyleRefs;
  // Temporary files of pictures, deleted at the end.
  std::vector<std::string> TempFiles;
  int32_t PictureCount = 0;
  bool FirstParagraphSeen = false;
  bool SectionHasMaster = false;
};
