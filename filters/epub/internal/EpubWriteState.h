// The state of one EPUB export: what the run prepared (cover, guide
// targets, note marks) and what one writing pass builds (topics, content
// files, formats, pictures, manifest items).  EpubExport.cpp holds the run
// and the package documents, EpubTopics.cpp the cutting into topics and
// files, EpubContent.cpp the content files, EpubStyles.cpp the formats
// and style sheets, EpubPictures.cpp the picture and font files.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "filters/epub/EpubExport.h"

class TAutoList;
class TDoc;
class TField;
class TShape;
class TXML;

constexpr int32_t EpubNoLimit = 2147483647;

struct TEpubTopic {
  std::string Name;  // content file name, or "#" for a continuation until named
  int32_t First = 0;
  int64_t Size = 0;
  std::u16string Title;
  int32_t Level = 9;  // TopicLevel of the first paragraph
  bool Picture = false;
  bool Continuation = false;
  bool BreakBefore = false;
};

struct TEpubFile {
  std::string Name;
  int32_t First = 0;
  int32_t End = 0;  // one past the last paragraph
  std::u16string Title;
  bool Cover = false;
  bool PictureTopic = false;
};

struct TEpubNavEntry {
  std::u16string Title;
  std::string Target;
  int32_t Level = 9;
};

struct TEpubManifestItem {
  std::string Id, Href, MediaType;
};

// A character format as the style sheet counts it: the normalised format
// and the paragraph's line spacing (UndefinedProp when not given).
struct TEpubCharKey {
  TCharFormat Format;
  int32_t LineSpacing;
  bool operator<(const TEpubCharKey& o) const;
  bool operator==(const TEpubCharKey& o) const;
};

// One format level: body text (0) or Heading 1 to 9.
struct TEpubLevel {
  std::vector<TParFormat> ParFormats;  // in order of first appearance
  std::vector<TEpubCharKey> CharFormats;
  std::vector<int64_t> CharWeights;
  int32_t Base = -1;         // index of the base character format
  std::vector<bool> NoSpan;  // per character format
  int32_t BaseSize = 22;     // half-points
};

// A list item's format: the paragraph format without first-line indent,
// the list level and the number type.
struct TEpubListKey {
  TParFormat Format;
  int32_t Level = 0;
  int32_t NumberType = 0;
  bool operator==(const TEpubListKey& o) const {
    return std::memcmp(Format.Bytes, o.Format.Bytes, sizeof Format.Bytes) == 0 && Level == o.Level &&
           NumberType == o.NumberType;
  }
};

struct TEpubOpenList {
  std::string Tag;  // "ol" or "ul"
  const TAutoList* List = nullptr;
  int32_t NumberType = 0;
  int32_t Number = 0;  // of the last item
};

class TEpubWriter {
 public:
  TEpubWriter(TDoc& doc, const TEbookMetadata& metadata, const TEbookOptions& options);
  ~TEpubWriter();
  TEpubWriter(const TEpubWriter&) = delete;
  TEpubWriter& operator=(const TEpubWriter&) = delete;

  // One complete pass into a new temporary folder, zipped to the path.
  TEpubPassResult WritePackage(int32_t limit, const std::string& bookPath);

  // ---- Set by the run before the passes.
  TDoc& D;
  const TEbookMetadata& Meta;
  const TEbookOptions& Options;
  TShape* Cover = nullptr;
  int32_t CoverPar = -1;
  TField* TocTarget = nullptr;
  TField* TextTarget = nullptr;
  // The shown marks of automatically numbered note references.
  std::map<const TField*, std::u16string> NoteMarks;

  // ---- Paragraph properties (EpubTopics.cpp).
  int32_t TopicLevel(int32_t par) const;
  bool IsHeadingPar(int32_t par) const;
  bool IsEmptyTopicPar(int32_t par);
  bool HasBreakBefore(int32_t par);
  bool IsFullPagePicturePar(int32_t par);
  // The shape of the paragraph's first character (nil when it is not an
  // inline shape), and the character format at a character.
  TShape* FirstCharShape(int32_t par) const;
  TCharFormat CharFormatAt(int32_t par, int32_t index) const;
  int32_t VisibleLength(int32_t par) const;

 private:
  // EpubTopics.cpp
  void CutIntoTopics(int32_t limit);
  void MergeTopics(int32_t limit);
  void NameTopics();
  void CutNotes(int32_t limit);
  // EpubStyles.cpp
  void CollectEpubFormats();
  void AddParFormats(int32_t par, bool firstOfStory);
  int32_t ParLevel(int32_t par) const;
  TParFormat EpubParFormat(int32_t par, bool firstOfStory);
  TCharFormat NormaliseEpubCharFormat(const TCharFormat& f, int32_t par) const;
  int32_t ParClass(int32_t par);
  int32_t CharClass(int32_t level, const TEpubCharKey& key) const;
  void ChooseBases();
  std::string WriteEpubStyles();
  std::string EpubParCss(const TParFormat& f, int32_t baseSize) const;
  int32_t RunLineSpacing(int32_t par) const;
  std::string CharClassCss(int level, size_t index) const;
  std::string EpubCharCss(const TCharFormat& f, int32_t lineSpacing, bool percent, int32_t baseSize,
                          bool heading) const;
  // EpubContent.cpp
  int64_t WriteContentFile(size_t fileIndex);
  void WriteEpubParagraphs(int32_t first, int32_t last, std::string& out);
  void WriteEpubParagraph(int32_t par, std::string& out);
  void WriteParagraphBody(int32_t par, bool listItem, std::string& out);
  void CloseBorderGroup(std::string& out);
  void WriteEpubTable(int32_t first, int32_t last, std::string& out);
  void WriteRuleParagraph(int32_t par, TShape& rule, std::string& out);
  void WriteInlineText(int32_t par, std::string& out, int32_t level);
  std::u16string ListLabelText(int32_t par);
  std::string FileOfPar(int32_t par) const;
  std::string BookmarkTarget(const TField* bookmark) const;
  std::string FieldAnchor(const TField* field) const;
  void FlushAnchors(std::string& out);
  void CollectParAnchors(int32_t par);
  // EpubLists.cpp
  void FindHtmlLists();
  bool IsHtmlListPar(int32_t par) const;
  TEpubListKey ListItemKey(int32_t par);
  int32_t ListItemClass(int32_t par);
  std::string ListItemCss(const TEpubListKey& key) const;
  void CloseHtmlLists(std::string& out);
  void OpenHtmlListItem(int32_t par, std::string& out);
  // EpubPictures.cpp
  std::string SaveEpubPicture(TShape& shape);
  std::string PictureElement(TShape& shape, int32_t par);
  std::string SaveSymbolGlyph(char16_t c, const TCharFormat& format);
  void SaveFontFiles(std::string& css);

  // EpubExport.cpp
  void WritePackageDocument(const std::string& identifier);
  void WriteNcx(const std::string& identifier);

 public:
  // ---- Pass state.
  std::string Folder;  // the temporary folder, ends with "/"
  std::string Ops;     // Folder + "Ops/"
  std::string Lang;
  int32_t PrimaryLanguage = 9;
  int32_t MainEnd = -1;  // last main-text paragraph written
  int32_t MinHeading = 1;
  std::vector<TEpubTopic> Topics;
  std::vector<TEpubFile> Files;
  std::vector<TEpubNavEntry> Nav;
  std::set<int32_t> ContinuationStarts;
  std::set<int32_t> PictureTopicPars;
  int32_t SoftSplits = 0;
  size_t CoverFile = SIZE_MAX;
  std::map<const TField*, int32_t> FieldNumbers;
  std::vector<TEpubManifestItem> PictureItems;
  std::vector<TEpubManifestItem> FontItems;
  std::vector<std::pair<std::string, std::string>> SavedPictures;  // file name, bytes
  std::map<const TShape*, std::string> PictureNames;
  std::map<std::string, std::string> GlyphNames;
  int32_t PictureNumber = 0;
  bool CoverSaved = false;
  // Formats.
  TEpubLevel Levels[10];
  bool SingleSpacing = true;
  std::set<const TAutoList*> HtmlLists;
  std::vector<TEpubListKey> ListItems;
  std::vector<TEpubOpenList> OpenLists;
  std::vector<std::string> CellClasses;
  std::vector<std::string> RuleClasses;
  // Writing.
  size_t CurrentFile = 0;
  bool InCoverFile = false;
  bool InPictureTopic = false;
  std::vector<std::string> WaitingAnchors;
  int32_t BorderGroupEnd = -1;  // last paragraph of the open border group
  TField* CurrentNoteBody = nullptr;
  std::map<const TField*, TField*> BodyReferences;  // note body -> its reference
  std::vector<std::string> ContentNames;
};

// The current hook of the tests (nil when none).
TEpubProgressHook EpubProgressHook();

// The title of a title page in a primary language.
std::u16string EpubTitlePageText(int32_t primaryLanguage);

struct TBorderSide;
// The CSS of four border sides (left, top, right, bottom) and, when given,
// the padding (top, right, bottom, left, twips).
std::string EpubBorderCss(const TBorderSide* sides, const int32_t* padding, int32_t baseSize);
// Text for XHTML: "&", "<" and ">" escaped (and the double quote with
// quotes), UTF-8.
std::string EpubEscape(std::u16string_view text, bool quotes);
// A number with at most three decimals, trailing zeros and the zero
// before the point dropped (".5", "-.5", "1.25").
std::string EpubNumber(double value);
// A length in em relative to a size in half-points: "1.5em", ".5em", "0".
std::string EpubEm(int32_t twips, int32_t halfPoints);
