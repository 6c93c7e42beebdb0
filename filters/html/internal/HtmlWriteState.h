// The state of one run of the HTML writer and the routines its units share
// (private to the HTML writer).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/formats/FormatRecords.h"

class TDoc;
class TField;
class TPar;
class TShape;
class TWriterContext;
struct THtmlPageSetup;

// One symbol-font character drawn as a picture: its format (font, size,
// bold, italic and colour only), the character and the picture's path
// relative to the page's folder.
struct TSymbolGlyph {
  TCharFormat Format;
  char16_t Char;
  std::string Path;
};

// The setup SetHtmlPageSetup lent, null when none.
THtmlPageSetup* CurrentHtmlPageSetup();

class THtmlWriter {
 public:
  explicit THtmlWriter(TWriterContext& save);
  ~THtmlWriter();
  THtmlWriter(const THtmlWriter&) = delete;
  THtmlWriter& operator=(const THtmlWriter&) = delete;

  // Writes the whole page (or clipboard fragment) to the save's output.
  void Write();

  // ---- Text, paragraphs and fields (HtmlWriter.cpp)
  void PrepareCommonStyle();
  void WriteHead();
  // Paragraphs first..last of one story; tables through WriteTable.
  void WriteStory(int32_t first, int32_t last);
  void WriteParagraph(int32_t index);
  // The items of a text buffer (a paragraph's or its list label's).
  void WriteItems(int32_t index, const uint8_t* p, const uint8_t* e, bool label);
  void WriteTextRun(std::u16string_view text, int32_t index);
  // A tab: its filler as often as it fits the tab's width on its line;
  // ordinal counts the tabs of the buffer.
  void WriteTab(int32_t index, int32_t charIndex, int32_t ordinal, bool label);
  void HandleFieldMark(TField* field, bool start, const uint8_t* next, const uint8_t* end);
  void OpenLink(TField* field, const std::string& target, std::u16string_view tip, const TCharFormat& linkFormat);
  // The pending run wrapped in the tags of the current format.
  void FlushRun();
  // An explicit colour as it is; the automatic colour as black, or a colour
  // that stands out against the paragraph's background.
  int32_t AutoTextColor(int32_t color, int32_t par) const;
  int32_t HyperlinkColor(int32_t par) const;
  // The note number of a reference or body (counted per kind in document
  // order) in its section's numbering style.
  std::u16string NoteNumberText(TField* reference) const;
  int32_t Anchor(const TField* field) const;

  // ---- Tables, pictures and symbols (HtmlWriterObjects.cpp)
  // Writes the table that starts at index and returns the first paragraph
  // after it.
  int32_t WriteTable(int32_t index);
  void WriteShape(TShape& shape, int32_t par, bool inTable, bool inLabel);
  void WriteSymbolGlyph(char16_t c, int32_t par);
  void WriteBackgroundPicture(std::string& body);
  // The picture folder (made on first use), with a trailing "/".
  const std::string& PictureFolder();
  // A new file of the picture folder, created exclusively, named from the
  // stem, a number and the extension; its bytes written.  The path
  // relative to the page (or the full path for a fragment), empty when
  // it could not be made.
  std::string WritePictureFile(std::string_view stem, std::string_view extension, const std::string& bytes);
  // A new name of the page setup's list for a picture only the writer
  // found, its file written; the path relative to the page, empty when it
  // could not be made.
  std::string WriteListedPicture(const std::string& extension, const std::string& bytes);
  // The file of a name of the page setup's list, written on first use
  // (created exclusively); its path relative to the page, empty when it
  // could not be made.
  std::string WriteNamedPicture(int32_t name, const std::string& bytes);
  // A src value for a picture path.
  std::string PictureSource(const std::string& relative) const;

  TWriterContext& Save;
  TDoc& D;
  std::string Html;     // the page
  std::string Pending;  // escaped text not yet wrapped in its format's tags
  bool Fragment = false;
  std::string PageFolder;         // the folder of the page written, with "/"; empty for memory
  std::string PageStem;           // the page's file name without its extension
  std::string DocumentFolder;     // the folder of the document's own file, with "/"
  std::string FPictureFolder;     // absolute, with "/", once made
  std::string PictureFolderName;  // relative to the page
  bool PrivatePictureFolder = false;
  int32_t PictureCounter = 0;
  // The page setup of a Save As Web Page or a clipboard copy (null
  // otherwise) and the names of its list already written.
  THtmlPageSetup* Setup = nullptr;
  std::map<int32_t, std::string> WrittenNames;

  // The common paragraph rule and its formats.
  std::string CommonRule;
  TParFormat CommonPar{};
  TCharFormat CommonChar{};
  // The format of the text being written.
  TCharFormat Current{};
  int32_t CurrentPar = 0;
  int32_t LastMainPar = 0;
  TField* OpenLinkField = nullptr;
  TField* Suppressed = nullptr;
  TField* SymbolField = nullptr;
  std::u16string SymbolFont;
  TField* DropCap = nullptr;
  TField* CurrentNoteBody = nullptr;
  bool InToc = false;
  bool LineStart = true;
  int Story = 0;
  std::map<const TField*, int32_t> Anchors;
  std::map<const TField*, int32_t> NoteNumbers;
  std::vector<TSymbolGlyph> Glyphs;
};
