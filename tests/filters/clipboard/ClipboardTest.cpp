// Copy and paste through the clipboard of the offscreen platform: each
// format this program writes read back by a paste, data that other
// programs put there, pictures, files and the table paste modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/editing/clipboard/ClipboardIo.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/ClipboardText.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/clipboard/PasteInternal.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/tables/TableOperations.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/PasteSwitchSource.h"
#include "document/files/rtf/RtfKeywords.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/settings/Options.h"
#include "platform/base/Streams.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/ForeignData.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/ModelDump.h"
#include "tests/support/ModelObjectServicesScope.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"

namespace clipboardtest {

namespace {

// Replaces the selection by one range and puts the caret at its end. GetItem(0) is used straight
// after Reset, without a SetCount, so the helper counts on Reset leaving one range to fill. The
// caret is assigned, not moved by a command, so nothing here works out a typing format. The test
// of the font and language of pasted HTML depends on that.
void Select(TDoc& doc, int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), startPar, startOffset, endPar, endOffset);
  DocSelection(doc).Caret = TCaretPos{MakePos(endPar, endOffset), 0, 0};
}

// An empty range, start equal to end, stands for a bare caret. The tests use it as the insertion
// point, so a paste that follows has nothing to replace.
void CaretAt(TDoc& doc, int32_t par, int32_t offset) { Select(doc, par, offset, par, offset); }

// Pastes from the clipboard through the document's operation dispatch rather than by calling a
// paste function directly. Format 0 leaves the choice of the format to the paste; another value
// forces that one. Tests that need paste options, a character or an RTF block as the source fill a
// TPasteData of their own.
void Paste(TDoc& doc, int32_t mode = pmPaste, uint32_t format = 0) {
  TPasteData data;
  data.Mode = mode;
  data.Format = format;
  DocState(doc).DoDataOperation(ocPasteData, &data);
}

// The main text: "|" a cell end, "#" a row end, "@" an inline shape, a
// line per paragraph.
std::string Text(TDoc& doc) {
  // GetStoryEnd gives the index of the last paragraph, hence the "<=". The line break is written
  // before each paragraph but the first and paragraph marks are left out, so an empty last
  // paragraph shows as a trailing "\n": "xy" with an empty paragraph behind it gives "xy\n". A row
  // of two cells gives "s0|\ns1|\n#".
  std::string out;
  for (int32_t p = 0; p <= DocCore(doc).GetStoryEnd(stMain); ++p) {
    TPar& par = *DocCore(doc).GetPar(p);
    if (p > 0) out += '\n';
    for (int32_t i = 0; i < par.CharCount; ++i) {
      // The special characters are compared before the ASCII range test, which would otherwise
      // copy a tab as it is. Characters from 0x80 up become "?", so an expected text shows that
      // one is there but not which.
      const char16_t c = par.GetChar(i);
      if (c == chParMark) continue;
      if (c == chCellEnd)
        out += '|';
      else if (c == chRowEnd)
        out += '#';
      else if (c == chShape)
        out += '@';
      else if (c == chTab)
        out += "\\t";
      else if (c < 0x80)
        out += static_cast<char>(c);
      else
        out += '?';
    }
  }
  return out;
}

// The character at the offset is bold (the format at a position is that of
// the character before it).
bool BoldAt(TDoc& doc, int32_t par, int32_t offset) {
  // The offset counts characters from 0 and the format lookup takes a position, so the position
  // behind the character is asked for. In "Start boldend" offset 7 is the "o" of "bold", and the
  // lookup is made at position 8.
  return DocFormats(doc).GetParCharFormat(par, offset + 1)[cpBold] == 1;
}

// A row of n cells 1000 twips wide, the cells' texts from the prefix.
std::string TableRow(int n, const std::string& prefix) {
  // The edges begin with 0 for the left side of the row, so n cells give n + 1 numbers.
  // TableRow(2, "s") returns "s0{cell}\ns1{cell}\n{row 0 1000 2000}\n". A row therefore takes n +
  // 1 paragraphs, the last being the row end, and the paragraph indexes in the table tests are
  // counted that way. The text ends with a line break, so callers append a further paragraph such
  // as "x" or "after".
  std::string row, edges = "0";
  for (int i = 0; i < n; ++i) {
    row += prefix + std::to_string(i) + "{cell}\n";
    edges += " " + std::to_string(1000 * (i + 1));
  }
  return row + "{row " + edges + "}\n";
}

// Message boxes answered OK for the life of the object.
class TScriptedBoxes {
 public:
  // The script belongs to a single shared instance, so it is tied to an object's life: the
  // destructor ends it even when a failed ASSERT leaves the test early. Create the object before
  // the operation that may show a box, and read Shown() while the object still lives.
  TScriptedBoxes() { TMessageBoxScript::Instance().Begin({1, 1, 1, 1}); }
  ~TScriptedBoxes() { TMessageBoxScript::Instance().End(); }
  const std::vector<TShownMessage>& Shown() const { return TMessageBoxScript::Instance().Shown(); }
};

// Gives the bytes of a PNG file of the asked size. Tests tell such pictures apart by their size,
// since nothing is painted on them.
std::string SmallPng(int width, int height) {
  TPNGImage png;
  TBitmap bitmap(width, height);
  bitmap.PixelFormat = TPixelFormat::pf24bit;
  // Assigning through the base class reference replaces just the bitmap part of the PNG object;
  // the object stays a TPNGImage, whose SaveToStream then writes the PNG form.
  static_cast<TBitmap&>(png) = bitmap;
  TMemoryStream s;
  png.SaveToStream(s);
  // The string takes a copy of the stream's memory. That is needed because the stream is a local
  // object and is gone when the function returns.
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// Prepares the state the clipboard tests share through globals: the registered file readers, the
// paste switch source, the table editor, the clipboard's contents and the edit options. SetUp
// clears the clipboard and the options, so a test starts from format choice 0 and without smart
// spacing, and sets what it wants to differ before it copies or pastes.
class ClipboardPaste : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFilterReaders();
    RegisterPasteSwitchSource();
    InstallTableEditor();
    Clipboard().Clear();
    EditOptions.ClipFmts = 0;
    EditOptions.Flags = 0;
  }
  // Undoes what would reach into later tests of the same program: the table editor pointer, the
  // clipboard's data, the two edit options and the clipboard manager. A new global setting that a
  // test of this fixture changes has to be put back here or by the test itself.
  void TearDown() override {
    SetTableEditor(nullptr);
    Clipboard().Clear();
    EditOptions.ClipFmts = 0;
    EditOptions.Flags = 0;
    FreeClipboardManager();
  }

  // Block pastes lay out the lines they paste into.
  TFontManager Fonts;

  // Copies "bold" out of "Hello bold world", "bold" in bold.
  void CopyBoldWord() {
    // Characters are counted without the {b} marks, so 6 to 10 is exactly "bold" in "Hello bold
    // world". The source document is destroyed when the helper returns, so the pastes that follow
    // have to live on what the copy left on the clipboard, not on the document.
    TTestDoc source("Hello {b}bold{/b} world");
    Select(source.Doc(), 0, 6, 0, 10);
    GetClipboardManager().Copy(source.Doc());
  }
};

// Copies afresh for each case and forces the paste to one format. Plain text is the control: it
// gives the same characters without the bold, which shows that the forced format was really used
// and not the richer one lying beside it on the clipboard.
TEST_F(ClipboardPaste, EachWrittenFormatReadsBack) {
  struct TCase {
    const char* Title;
    uint32_t Format;
    const char* After;
    bool KeepsBold;
  };
  const TCase cases[] = {
      {"automatic (RTF)", 0, "Start boldend", true},
      {"RTF", RtfClipFormat(), "Start boldend", true},
      // The web page holds the word as a paragraph of its own.
      {"HTML", HtmlClipFormat(), "Start bold\nend", true},
      {"Unicode text", CF_UNICODETEXT, "Start boldend", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    CopyBoldWord();
    TTestDoc target("Start end");
    CaretAt(target.Doc(), 0, 6);
    Paste(target.Doc(), pmPaste, c.Format);
    EXPECT_EQ(Text(target.Doc()), c.After);
    // Offset 7 lies inside the pasted word and offset 5 is the space in front of it. Checking both
    // sides catches a format that is lost as well as one that spreads into the text already there.
    EXPECT_EQ(BoldAt(target.Doc(), 0, 7), c.KeepsBold);
    EXPECT_FALSE(BoldAt(target.Doc(), 0, 5));
    // The last paragraph is looked up because the HTML case ends in a second one. GetParLength
    // counts the paragraph mark, so length minus 2 is the last visible character: "Start boldend"
    // has length 14 and offset 12 is its "d"; in "end" the length is 4 and the offset 2.
    const int32_t last = DocCore(target.Doc()).GetStoryEnd(stMain);
    EXPECT_FALSE(BoldAt(target.Doc(), last, DocCore(target.Doc()).GetParLength(last) - 2))
        << "the text behind keeps its format";
  }
}

// Looks at the copy from the other side, by the MIME names under which another program would ask
// for it. The plain text has to be exactly the word, while RTF and HTML are searched for it
// because they carry markup around the text.
TEST_F(ClipboardPaste, CopyOffersEveryFormatToOtherPrograms) {
  CopyBoldWord();
  const std::vector<std::string> types = ForeignClipboardTypes();
  for (const char* t : {"text/html", "text/rtf", "application/rtf", "text/plain", "application/x-kestrane-kdr-data"})
    EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << t;
  EXPECT_EQ(ReadForeignClipboard("text/plain"), "bold");
  EXPECT_NE(ReadForeignClipboard("text/rtf").find("bold"), std::string::npos);
  const std::string html = ReadForeignClipboard("text/html");
  EXPECT_NE(html.find("<!--StartFragment-->"), std::string::npos);
  EXPECT_NE(html.find("bold"), std::string::npos);
}

TEST_F(ClipboardPaste, ClipFmtsSwitchesFormatsOffButAllOffMeansNone) {
  // The options are set before the copy, since it is the copy that decides which formats are
  // offered. The first part switches off RTF and text and expects HTML and the native format to
  // remain.
  EditOptions.ClipFmts = cfNoRtf | cfNoText;
  CopyBoldWord();
  TClipboardManager& m = GetClipboardManager();
  ASSERT_TRUE(m.Open(0));
  EXPECT_FALSE(m.HasFormat(RtfClipFormat()));
  EXPECT_FALSE(m.HasFormat(CF_UNICODETEXT));
  EXPECT_TRUE(m.HasFormat(HtmlClipFormat()));
  EXPECT_TRUE(m.HasFormat(NativeClipFormat()));
  m.Close();
  // With this value the copy offers the four formats again instead of leaving the clipboard
  // without them, so a setting that switches off everything does not make Copy useless.
  EditOptions.ClipFmts = 15;
  CopyBoldWord();
  ASSERT_TRUE(m.Open(0));
  for (uint32_t f : {RtfClipFormat(), HtmlClipFormat(), uint32_t(CF_UNICODETEXT), NativeClipFormat()})
    EXPECT_TRUE(m.HasFormat(f)) << f;
  m.Close();
}

// The flag that a copy starts or ends inside a word travels in the native format, and the paste
// reads it back to decide on smart spacing. Characters 6 to 10 are the word "bold" and get a space
// behind them, "Start bold end"; 7 to 10 are "old", which goes in unchanged as "Start oldend".
TEST_F(ClipboardPaste, NativeWordTellsWholeWordsAndDrivesSmartSpacing) {
  EditOptions.Flags = 0x20;  // Smart Cut and Paste
  struct TCase {
    const char* Title;
    int32_t From, To;
    bool NotWholeWords;
    const char* After;
  };
  const TCase cases[] = {
      {"whole word: smart spacing adds the space", 6, 10, false, "Start bold end"},
      {"cut into a word: inserted as it is", 7, 10, true, "Start oldend"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TTestDoc source("Hello bold world");
    Select(source.Doc(), 0, c.From, 0, c.To);
    GetClipboardManager().Copy(source.Doc());
    // The flags can be asked for while the clipboard is open, so the manager is opened and closed
    // around the check, before the paste makes its own use of it.
    ASSERT_TRUE(GetClipboardManager().Open(0));
    EXPECT_EQ((GetClipboardManager().GetNativeFlags() & nfNotWholeWords) != 0, c.NotWholeWords);
    GetClipboardManager().Close();
    TTestDoc target("Start end");
    CaretAt(target.Doc(), 0, 6);
    Paste(target.Doc());
    EXPECT_EQ(Text(target.Doc()), c.After);
  }
}

// Puts in data under MIME names, without the native format a copy of this program would add, and
// pastes it between "a" and "b". The remaining letters show where the content joins the paragraph:
// in front of "b" when it merges, behind a break when it brings a paragraph of its own.
TEST_F(ClipboardPaste, DataOfOtherPrograms) {
  struct TCase {
    const char* Title;
    TMimeItems Items;
    const char* After;
    bool Bold;  // the character at offset 1
  };
  // The order in which the formats are listed does not decide: RTF wins although the plain text
  // comes first. The last two cases are different failures with the same outcome, one where the
  // data is no RTF and one where it is RTF without content. In both the plain text "XY" has to
  // arrive, without bold.
  const TCase cases[] = {
      {"RTF", {{"text/rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\b XY}}"}}, "aXYb", true},
      {"RTF and text: RTF wins", {{"text/plain", "plain"}, {"text/rtf", "{\\rtf1 {\\b XY}}"}}, "aXYb", true},
      {"HTML: a paragraph stays one", {{"text/html", "<html><body><p><b>XY</b></p></body></html>"}}, "aXY\nb", true},
      {"HTML without a paragraph merges", {{"text/html", "<html><body><b>XY</b></body></html>"}}, "aXYb", true},
      {"plain text with two lines", {{"text/plain", "one\r\ntwo"}}, "aone\ntwob", false},
      {"what is not RTF falls back to the text", {{"text/rtf", "not rtf at all"}, {"text/plain", "XY"}}, "aXYb", false},
      {"RTF that reads as nothing falls back to the text",
       {{"text/rtf", "{\\rtf1 }"}, {"text/plain", "XY"}},
       "aXYb",
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    PutForeignClipboard(c.Items);
    TTestDoc target("ab");
    CaretAt(target.Doc(), 0, 1);
    Paste(target.Doc());
    EXPECT_EQ(Text(target.Doc()), c.After);
    EXPECT_EQ(BoldAt(target.Doc(), 0, 1), c.Bold);
  }
}

// Pasted HTML starts from the font, size and language at the insertion
// point.  A caret placed without moving it (as in a document just opened)
// has not worked out its typing format yet, and the pasted text took font
// 0 and language 0 (until the document was saved and opened again).  Over
// text in the default format a page pastes as it opens; over text of
// another font and language it takes those.  Undo and Redo are exact.
TEST_F(ClipboardPaste, PastedHtmlTakesTheFontAndLanguageAtTheInsertionPoint) {
  // The same page serves twice, first opened as a file to get the reference format, then put on
  // the clipboard for the pastes. It holds no paragraph element, so the pasted letters merge into
  // the target's paragraph.
  const std::string page = "<html><body><b>XY</b></body></html>";
  // The page opened as a file.
  TTempFolders folders;
  WriteFileBytes(folders.Path("page.html"), page);
  const TDocPtr opened{NewHeadlessDoc()};
  // The two question flags keep the load from asking anything, as nobody is there to answer. The
  // message box script is started without answers and covers only the load.
  DocFiles(*opened).NoSharingQuestion = true;
  DocFiles(*opened).NoFormatQuestion = true;
  TDocOpeningOptions options;
  options.FileName = folders.Path("page.html");
  TMessageBoxScript::Instance().Begin();
  ASSERT_TRUE(DocFiles(*opened).LoadDocument(options));
  TMessageBoxScript::Instance().End();
  ASSERT_EQ(Text(*opened), "XY");
  const TCharFormat openedX = DocFormats(*opened).GetParCharFormat(0, 1);
  // These checks guard the test itself. A paste that has no typing format to start from leaves
  // font 0 and language 0, so the reference values must not be 0 or that fault would pass unseen.
  // In the same way Arial must differ from the page's font, or the second case would prove
  // nothing.
  ASSERT_NE(openedX[cpFont], 0);
  ASSERT_NE(openedX[cpLanguage], 0);
  const int32_t arial = ArialFontHandle();
  ASSERT_NE(arial, openedX[cpFont]);
  struct TCase {
    const char* Title;
    std::string Target;
    int32_t Font, Language;
  };
  const TCase cases[] = {
      {"text in the default format", "ab", openedX[cpFont], openedX[cpLanguage]},
      {"text of its own font and language", "{font=" + std::to_string(arial) + "}{lang=1031}ab", arial, 1031},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    PutForeignClipboard({{"text/html", page}});
    TTestDoc target(c.Target);
    TDoc& doc = target.Doc();
    // An undo step needs a window.
    DocState(doc).Window = new TFakeDocWindow;
    // Turns off the mode of a document without a window. This goes with the window set just
    // before: both are needed for the paste to be recorded as an undo step.
    DocCore(doc).SetMode(mfNoWindow, false);
    // The dump is taken before the caret is set and before the paste, and it is the state that
    // Undo has to give back. The second dump further down, taken after the paste, is the one Redo
    // has to reach.
    const std::string before = DumpModel(doc);
    CaretAt(doc, 0, 1);
    Paste(doc, pmPaste, HtmlClipFormat());
    ASSERT_EQ(Text(doc), "aXYb");
    // Position 2 gives the format of the character before it, the pasted "X" at offset 1 of
    // "aXYb".
    const TCharFormat x = DocFormats(doc).GetParCharFormat(0, 2);
    EXPECT_EQ(x[cpFont], c.Font);
    EXPECT_EQ(x[cpLanguage], c.Language);
    EXPECT_EQ(x[cpBold], 1);
    // The whole format can be compared only when the target has the page's own font; in the other
    // case font and language differ on purpose, and the three properties above are what is
    // checked.
    if (c.Font == openedX[cpFont]) {
      EXPECT_TRUE(CharFormatsEqual(x, openedX));
    }
    const std::string after = DumpModel(doc);
    DocUndo(doc).Undo();
    EXPECT_TRUE(DumpModel(doc) == before) << "the undo did not give the document back";
    DocUndo(doc).Redo();
    EXPECT_TRUE(DumpModel(doc) == after) << "the redo did not give the paste back";
  }
}

TEST_F(ClipboardPaste, RtfOfOneCharacterIsPastedWithOrWithoutAParagraphMark) {
  // Content that ends without a paragraph mark leaves its last paragraph
  // without one: a single character there is content, not an empty read.
  struct TCase {
    const char* Title;
    const char* Rtf;
    const char* After;
    int32_t BoldOffset;  // -1: nothing bold
  };
  // The bold offset is looked up in the target's first paragraph. That is why the last case has -1
  // although its "B" is bold: the letter lands in the second paragraph. In "aXBb" the bold letter
  // is at 2, behind the pasted "X".
  const TCase cases[] = {
      {"one character", "{\\rtf1 B}", "aBb", -1},
      {"one character in a group", "{\\rtf1 {\\b B}}", "aBb", 1},
      {"text then a group", "{\\rtf1 X{\\b B}}", "aXBb", 2},
      {"one character ending its paragraph", "{\\rtf1 {\\b B}\\par}", "aB\nb", 1},
      {"a last paragraph of one character", "{\\rtf1 one\\par {\\b B}}", "aone\nBb", -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    // The text would hide a failed read: the paste falls back to it.
    PutForeignClipboard({{"text/rtf", c.Rtf}, {"text/plain", "fallback"}});
    TTestDoc target("ab");
    CaretAt(target.Doc(), 0, 1);
    Paste(target.Doc());
    EXPECT_EQ(Text(target.Doc()), c.After);
    // Offset 0 is the target's own "a", which must not become bold from the content pasted behind
    // it.
    if (c.BoldOffset >= 0) {
      EXPECT_TRUE(BoldAt(target.Doc(), 0, c.BoldOffset));
      EXPECT_FALSE(BoldAt(target.Doc(), 0, 0));
    }
  }
  // The last line of a rich block holding one character.
  TDataObject data;
  // The native data marks the RTF as a block, so its two lines go to two paragraphs at the caret's
  // column, 1. "one" enters the first "ab" and gives "aoneb"; "t", a single character without a
  // paragraph mark, enters the second and gives "atb". If the last line were taken for empty, the
  // second paragraph would stay "ab".
  data.SetData(RtfClipFormat(), "{\\rtf1 {\\b one}\\par t}");
  data.SetData(NativeClipFormat(), std::string("\x05\x00", 2));
  Clipboard().SetDataObject(data);
  TTestDoc target("ab\nab");
  CaretAt(target.Doc(), 0, 1);
  Paste(target.Doc());
  EXPECT_EQ(Text(target.Doc()), "aoneb\natb");
}

// The font the font codes before a character give it (0: none).
int32_t FontOfChar(TDoc& doc, int32_t par, int32_t index) {
  // Walks the raw text, where a character takes two bytes and an inline code InlineCodeSize bytes.
  // A font code sets the running font, which is returned when the wanted character comes up. Codes
  // that stand for an object count as a character, the others do not. With "a", a font code and
  // "J", index 1 returns that code's font and index 0 returns 0.
  const TMemory& text = *DocCore(doc).GetPar(par)->Text;
  int32_t font = 0;
  for (int32_t at = 0, n = 0; at + 2 <= text.Length();) {
    if (IsCodeAt(text.Data() + at)) {
      if (CodeAt(text.Data() + at) == icFont) font = CodeValueAt(text.Data() + at);
      if (IsObjectCode(CodeAt(text.Data() + at)) && n++ == index) return font;
      at += InlineCodeSize;
      continue;
    }
    if (n++ == index) return font;
    at += 2;
  }
  // Reached when the index lies behind the last character. The result is then the same as for a
  // character without a font code in front of it.
  return 0;
}

// Pastes a single character with psCharacter, a source that does not touch the clipboard. The
// three cases follow the font name: none, a text font, which becomes a font code in front of the
// character, and a symbol font, where the character also becomes a SYMBOL field.
TEST_F(ClipboardPaste, ACharacterTakesItsFontAndASymbolFontsCharacterIsASymbolField) {
  // A name no other test registers: it is known as a symbol font.
  const TRegFont* symbolFont = FindFontByName(u"Kst Paste Symbols", SYMBOL_CHARSET);
  ASSERT_TRUE(symbolFont->Symbol);
  const int32_t symbol = symbolFont->Handle;
  const int32_t arial = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
  struct TCase {
    const char* Title;
    std::u16string Font;
    int32_t Handle;  // 0: the typing font
    bool Field;
  };
  const TCase cases[] = {
      {"no font named: the typing format", u"", 0, false},
      {"a text font", u"Arial", arial, false},
      {"a symbol font", u"Kst Paste Symbols", symbol, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TTestDoc target("ab");
    TDoc& doc = target.Doc();
    CaretAt(doc, 0, 1);
    // The font of the "b" is read at position 2 before the paste and at position 3 afterwards, as
    // the pasted character moves it by one. The two have to agree, or the character's font would
    // run on into the text behind.
    const int32_t before = DocFormats(doc).GetParCharFormat(0, 2)[cpFont];
    TPasteData data;
    data.Source = psCharacter;
    data.Character = u'J';
    data.FontName = c.Font;
    DocState(doc).DoDataOperation(ocPasteData, &data);
    EXPECT_EQ(Text(doc), "aJb");
    // Without a font name there is no handle to compare with, so that case checks just the text,
    // the font behind it and the lack of a field.
    if (c.Handle) {
      EXPECT_EQ(FontOfChar(doc, 0, 1), c.Handle);
    }
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 3)[cpFont], before) << "the text behind keeps its font";
    ASSERT_EQ(DocFields(doc).FieldCount(), c.Field ? 1 : 0);
    if (c.Field) {
      EXPECT_EQ(DocFields(doc).GetField(0)->TypeId, ftSymbol);
      // The field names the character by its number: "J" is 74. The visible text is "aJb" all the
      // same, so only the field count and the code tell a symbol from a plain letter.
      EXPECT_EQ(DocFields(doc).GetField(0)->Code, u"SYMBOL 74 \\f \"Kst Paste Symbols\"");
    }
  }
}

// The picture the page refers to is really written to disk first. An empty list of shapes
// therefore cannot come from a missing file. The text around the picture still arrives, as "xy" in
// a paragraph in front of the target's empty one.
TEST_F(ClipboardPaste, PastedHtmlNeverReadsLocalFiles) {
  TTempFolders folders;
  const std::string picture = folders.Path("secret.png");
  {
    TMemory bytes;
    bytes.AssignString(SmallPng(4, 4));
    bytes.SaveToFile(picture);
  }
  PutForeignClipboard({{"text/html", "<html><body><p>x<img src=\"file://" + picture + "\">y</p></body></html>"}});
  TTestDoc target("");
  Paste(target.Doc());
  EXPECT_EQ(Text(target.Doc()), "xy\n");
  EXPECT_TRUE(DocObjects(target.Doc()).Shapes.empty());
}

// A dropped link comes as two formats, a descriptor and the contents of the link file. Each
// address is inserted as text, and the web and mail addresses become a hyperlink field besides.
// With another scheme the text goes in and no field is made.
TEST_F(ClipboardPaste, ADroppedLinkFileBecomesALinkOnlyForWebAndMailAddresses) {
  struct TCase {
    const char* Title;
    const char* Contents;
    bool Link;
  };
  const TCase cases[] = {
      {"https", "[InternetShortcut]\r\nURL=https://example.org/a\r\n", true},
      {"mailto", "[InternetShortcut]\r\nURL=mailto:a@example.org\r\n", true},
      {"a local file stays text", "[InternetShortcut]\r\nURL=file:///etc/passwd\r\n", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TDataObject drop;
    drop.SetData(FileGroupClipFormat(), "descriptor");
    drop.SetData(FileContentsClipFormat(), c.Contents);
    // The manager is given the address of a local object. It has to be set back to nullptr before
    // the loop's turn ends and the object is destroyed, or later pastes would look at a dead one.
    GetClipboardManager().SetDropData(&drop);
    TTestDoc target("");
    TPasteData data;
    data.Options = poAtCaret;
    DocState(target.Doc()).DoDataOperation(ocPasteData, &data);
    GetClipboardManager().SetDropData(nullptr);
    const std::string address = std::string(c.Contents).substr(std::string(c.Contents).find('=') + 1);
    EXPECT_EQ(Text(target.Doc()) + "\r\n", address);
    EXPECT_EQ(DocFields(target.Doc()).FieldCount(), c.Link ? 1 : 0);
    // The count is repeated in the condition because the EXPECT above does not stop the test, and
    // GetField(0) would otherwise be asked of a document without fields.
    if (c.Link && DocFields(target.Doc()).FieldCount() == 1) {
      EXPECT_EQ(DocFields(target.Doc()).GetField(0)->TypeId, ftHyperlink);
    }
  }
}

// The clipboard holds the bold RTF as well, and an automatic paste of it would be bold. The mode
// alone makes the difference: the word takes the format at the caret, so the character at offset 7
// is not bold.
TEST_F(ClipboardPaste, PasteAsEnvironmentTakesTheTextAndTheCaretFormat) {
  CopyBoldWord();
  TTestDoc target("Start end");
  CaretAt(target.Doc(), 0, 6);
  Paste(target.Doc(), pmPlainText);
  EXPECT_EQ(Text(target.Doc()), "Start boldend");
  EXPECT_FALSE(BoldAt(target.Doc(), 0, 7));
}

TEST_F(ClipboardPaste, PicturesTravelAsPng) {
  // Another program's picture; a bitmap listed after text still makes the
  // paste a picture.
  PutForeignClipboard({{"text/plain", "caption"}, {"image/png", SmallPng(20, 10)}});
  TTestDoc target("ab");
  CaretAt(target.Doc(), 0, 1);
  {
    TClipboardManager& m = GetClipboardManager();
    ASSERT_TRUE(m.Open(0));
    // Asked with the clipboard open and before the paste, so a failure here shows that the kind
    // was judged wrongly, not that inserting the picture failed.
    EXPECT_EQ(m.GetPasteKind(), pkPicture);
    m.Close();
  }
  Paste(target.Doc());
  EXPECT_EQ(Text(target.Doc()), "a@b");
  ASSERT_EQ(DocObjects(target.Doc()).Shapes.size(), 1u);
  TShape& shape = *DocObjects(target.Doc()).Shapes[0];
  // The picture is 20 pixels wide and 300 / 20 makes 15 units to a pixel. The locked aspect ratio
  // is set by the paste, as the PNG bytes themselves carry no such property.
  EXPECT_EQ(shape.Props.PictureWidth, 300);
  EXPECT_EQ(shape.Props.GetProp(spLockAspectRatio), 1);

  // Copying the picture alone puts PNG on the clipboard and no text.
  Select(target.Doc(), 0, 1, 0, 2);
  // The selection from 1 to 2 covers just the picture in "a@b". The text type must be absent, or a
  // program that prefers text would paste an empty or meaningless string in place of the picture.
  GetClipboardManager().Copy(target.Doc());
  const std::vector<std::string> types = ForeignClipboardTypes();
  EXPECT_NE(std::find(types.begin(), types.end(), "image/png"), types.end());
  EXPECT_EQ(std::find(types.begin(), types.end(), "text/plain"), types.end());
  const std::string png = ReadForeignClipboard("image/png");
  // A PNG file starts with one byte that is not a letter, followed by the letters "PNG", so the
  // check begins at byte 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

// The HTML of a copy with pictures names them as a web page does, each
// number behind the copy's tick count, in the clipboard's private folder:
// beside the page, or in "clip_files" with the separate-folder option.
TEST_F(ClipboardPaste, TheHtmlOfACopyNamesItsPicturesThroughTheWebPageList) {
  // The web options and the clock are globals outside the fixture's care, so the test keeps the
  // old ones and puts them back at its end.
  const TSaveAsWebOptions savedOptions = SaveAsWebOptions;
  // The clock is fixed so that the file names can be foretold. Without the top bit 0x80001234 is
  // 0x1234, which is 4660 in decimal, and the first picture is named "Img4660000001.png".
  TManualClock clock(0x80001234u);  // the top bit is left off
  TClock* const savedClock = SetClock(&clock);
  const std::string png = SmallPng(3, 2), other = SmallPng(5, 4);
  // The order of the two turns matters. The separate folder is made first, so the second turn,
  // which expects no "clip_files" folder, also checks that a new copy leaves nothing of the copy
  // before it.
  for (const bool separate : {true, false}) {
    SCOPED_TRACE(separate ? "separate folder" : "beside the page");
    SaveAsWebOptions.SepFldr = separate;
    TTestDoc source("one{nopar}\ntwo{nopar}\nend");
    for (int i = 0; i < 2; ++i) {
      TPictureSource picture;
      picture.Bytes = i == 0 ? png : other;
      TShape* shape = NewPictureShape(source.Doc(), picture);
      ASSERT_NE(shape, nullptr);
      // The source paragraphs were made without a mark so that the picture can be appended at
      // their end; the mark follows as a code of its own. The raw text is changed directly, so the
      // paragraph has to be told through TextChanged before the selection and the copy use it.
      source.Par(i).AppendCode(icShape, static_cast<int32_t>(shape->Handle()));
      source.Par(i).AppendCode(icSpecialChar, chParMark);
      source.Par(i).TextChanged();
    }
    Select(source.Doc(), 0, 0, 2, 3);
    GetClipboardManager().Copy(source.Doc());
    const std::string html = Clipboard().GetData(HtmlClipFormat());
    const std::string folder = GetClipboardManager().ClipFolder() + (separate ? "clip_files/" : "");
    size_t at = 0;
    // The two pictures differ in size and so in bytes, which ties each number to its picture:
    // 000001 to the first in the text, 000002 to the second. The position found is kept to check
    // that the second stands behind the first in the page.
    for (const std::string& bytes : {png, other}) {
      const std::string name = "Img4660" + std::string(bytes == png ? "000001" : "000002") + ".png";
      const size_t found = html.find("src=\"file://" + folder + name + "\"");
      ASSERT_NE(found, std::string::npos) << html;
      EXPECT_GT(found, at) << "the pictures in text order";
      at = found;
      // The file must hold the bytes the picture was made from, so a picture that is already PNG
      // is stored as it is and not encoded anew.
      EXPECT_EQ(ReadFileBytes(folder + name), bytes);
    }
    EXPECT_EQ(html.find("image1"), std::string::npos) << html;
    EXPECT_EQ(std::filesystem::exists(GetClipboardManager().ClipFolder() + "clip_files"), separate);
  }
  SetClock(savedClock);
  SaveAsWebOptions = savedOptions;
}

// At 15 units to the pixel, 2000 pixels are 30000, wider than the area GetInsertArea reports. The
// picture keeps its own width in PictureWidth and is made to fit by its percentages.
TEST_F(ClipboardPaste, APictureLargerThanTheColumnIsScaledDown) {
  PutForeignClipboard({{"image/png", SmallPng(2000, 100)}});
  TTestDoc target("");
  Paste(target.Doc());
  ASSERT_EQ(DocObjects(target.Doc()).Shapes.size(), 1u);
  int32_t width = 0, height = 0;
  DocObjects(target.Doc()).GetInsertArea(width, height);
  const TShapeProps& p = DocObjects(target.Doc()).Shapes[0]->Props;
  // The scale is a percentage, so the shown width is the stored width times ScaleX / 100. Equal
  // scales in both directions keep the picture's proportions.
  EXPECT_LE(p.PictureWidth * p.ScaleX / 100, width);
  EXPECT_EQ(p.ScaleX, p.ScaleY);
}

// A list of files pastes their contents in the order of the list, at one caret: the text of the
// first, then the second as an inline picture. The brackets in the target show that no paragraph
// break is added around either of them.
TEST_F(ClipboardPaste, FilesAreInserted) {
  TTempFolders folders;
  const std::string text = folders.Path("note.txt");
  const std::string picture = folders.Path("pic.png");
  {
    TMemory bytes;
    bytes.AssignString("from a file");
    bytes.SaveToFile(text);
    bytes.AssignString(SmallPng(8, 8));
    bytes.SaveToFile(picture);
  }
  TDataObject files;
  files.SetFiles({text, picture});
  Clipboard().SetDataObject(files);
  TTestDoc target("()");
  CaretAt(target.Doc(), 0, 1);
  Paste(target.Doc());
  EXPECT_EQ(Text(target.Doc()), "(from a file@)");
}

// ---- Tables

// A target table of two rows of three cells between two paragraphs.
const std::string TwoRows = "before\n" + TableRow(3, "t") + TableRow(3, "u") + "after";

// Copies whole paragraphs: the end offset is the full length of the last one, so its mark, cell
// end or row end is included. Whether the last paragraph is a cell or the row end decides if the
// clip counts as cells or as complete rows. The source document is gone when the helper returns.
void CopyTable(const std::string& description, int32_t firstPar, int32_t lastPar) {
  TTestDoc source(description);
  Select(source.Doc(), firstPar, 0, lastPar, DocCore(source.Doc()).GetParLength(lastPar));
  GetClipboardManager().Copy(source.Doc());
}

// The first source ends with a row end, so it is a complete row. In the second, paragraphs 1 to 6
// are s1, s2, a row end and r0 to r2, without the last row end. From the caret in u0 the cells s1
// and s2 replace u0 and u1 while u2 stays, and r0 to r2 fill a new row below.
TEST_F(ClipboardPaste, TablePasteModes) {
  struct TCase {
    const char* Title;
    std::string Source;
    int32_t First, Last;  // the copied paragraphs
    int32_t Caret;        // the target paragraph
    const char* After;
  };
  const TCase cases[] = {
      {"whole rows go in as new rows before the caret's row", TableRow(3, "s"), 0, 3, 5,
       "before\nt0|\nt1|\nt2|\n#\ns0|\ns1|\ns2|\n#\nu0|\nu1|\nu2|\n#\nafter"},
      {"cells go in cell by cell from the caret's cell, a row added below for the second",
       TableRow(3, "s") + TableRow(3, "r") + "x", 1, 6, 5,
       "before\nt0|\nt1|\nt2|\n#\ns1|\ns2|\nu2|\n#\nr0|\nr1|\nr2|\n#\nafter"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    CopyTable(c.Source, c.First, c.Last);
    TTestDoc target(TwoRows);
    CaretAt(target.Doc(), c.Caret, 0);
    Paste(target.Doc());
    EXPECT_EQ(Text(target.Doc()), c.After);
  }
}

TEST_F(ClipboardPaste, ATableRoundTripsOutsideTables) {
  // Copied whole, pasted inside a paragraph: the table starts a paragraph
  // of its own and keeps its rows' cell edges.
  CopyTable("intro\n" + TableRow(2, "s") + TableRow(2, "r") + "end", 1, 6);
  TTestDoc target("xy");
  CaretAt(target.Doc(), 0, 1);
  Paste(target.Doc());
  EXPECT_EQ(Text(target.Doc()), "x\ns0|\ns1|\n#\nr0|\nr1|\n#\ny");
  // The row's record is found through its row end. Behind "x" the cells s0 and s1 are paragraphs 1
  // and 2, so the first row ends at paragraph 3. The distance of 1000 between the two right edges
  // is the cell width of the source.
  const TTableRow* row = DocTables(target.Doc()).GetTableRow(3);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->Def.CellCount(), 2);
  EXPECT_EQ(row->Def.Cells[1].RightEdge - row->Def.Cells[0].RightEdge, 1000);
}

// Copies from the middle of a table and checks the web page twice: for the text it must and must
// not hold, and by pasting it back. The row t of cells n takes four paragraphs here, so the rows
// are 1 to 4, 5 to 8 and 9 to 12. The last case ends at 7, in front of the row end, and still has
// to give a table.
TEST_F(ClipboardPaste, RowsCopiedFromInsideATableTravelAsHtmlToo) {
  // The HTML is made from a document read back from the RTF of the
  // selection; a selection of rows keeps every row's record there.
  const std::string source = "before\n" + TableRow(3, "s") + TableRow(3, "r") + TableRow(3, "q") + "after";
  struct TCase {
    const char* Title;
    int32_t First, Last;
    std::vector<const char*> In, Out;
  } const cases[] = {
      {"the first row", 1, 4, {"s0", "s2"}, {"r0", "before"}},
      {"the middle row", 5, 8, {"r0", "r2"}, {"s0", "q0"}},
      {"the last row", 9, 12, {"q0", "q2"}, {"r0", "after"}},
      {"two rows", 5, 12, {"r1", "q1"}, {"s1", "after"}},
      {"a row's cells without its row end", 5, 7, {"r0", "r2"}, {"s0", "q0"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    CopyTable(source, c.First, c.Last);
    const std::string html = ReadForeignClipboard("text/html");
    EXPECT_NE(html.find("<table"), std::string::npos);
    // Looking for text of the neighbouring rows and paragraphs catches a range that was widened
    // too far when it was completed to whole rows.
    for (const char* t : c.In) EXPECT_NE(html.find(t), std::string::npos) << t;
    for (const char* t : c.Out) EXPECT_EQ(html.find(t), std::string::npos) << t;
    TTestDoc target("x");
    CaretAt(target.Doc(), 0, 0);
    Paste(target.Doc(), pmPaste, HtmlClipFormat());
    EXPECT_NE(Text(target.Doc()).find(c.In[0]), std::string::npos) << Text(target.Doc());
  }
}

// Goes through the steps of a copy without the clipboard: complete the selected range to whole
// rows, write it as RTF, read that into a fresh document. The first table has an empty cell and a
// cell of two paragraphs, where a range can end inside a cell that goes on.
TEST_F(ClipboardPaste, ThePageOfACopyIsMadeOfWholeRowsWhereverTheSelectionEnds) {
  // Every range of a few tables: read back, the document the web page is
  // written from has a row record for every table paragraph.
  const std::vector<std::string> tables = {
      "before\nA{cell}\n{cell}\nC{cell}\n{row 0 1440 2880 4320}\nD{cell}\n[table=1]E1\nE2{cell}\nF{cell}\n"
      "{row 0 1440 2880 4320}\nafter",
      "A{cell}\nB{cell}\n{row 0 1440+ 2880}\n{cell}\nC{cell}\n{row 0 1440^ 2880}\nE{cell}\nF{cell}\n{row 0 1440 2880}",
  };
  for (const std::string& description : tables) {
    TTestDoc t(description);
    TDoc& doc = t.Doc();
    const int32_t n = DocCore(doc).GetStoryEnd(stMain);
    for (int32_t a = 0; a <= n; ++a)
      for (int32_t b = a; b <= n; ++b)
        for (int32_t startOffset : {0, 1})
          for (int32_t endOffset : {0, 1, 2}) {
            // Offsets that lie outside the short paragraphs are left out. The start must be in
            // front of the paragraph's end, while the end may be equal to its length and so
            // include the mark or cell end.
            if (startOffset >= DocCore(doc).GetParLength(a) || endOffset > DocCore(doc).GetParLength(b)) continue;
            Select(doc, a, startOffset, b, endOffset);
            const TTextRange range = RowCompleteRangeOf(doc, ClipRangeOf(doc));
            const std::string rtf = ClipDocumentIo().Write(doc, range, cdRtf, -1, std::string());
            TDocPtr clip(NewHeadlessDoc());
            TClipReadRequest request;
            request.Data = rtf;
            TClipReadResult read;
            // A range for which the read gives no document has no paragraphs to check and is
            // passed over.
            if (!ClipDocumentIo().Read(*clip, request, read)) continue;
            // A table paragraph without a row record is the broken state looked for. Paragraphs
            // outside a table have none and pass through the first half of the condition. The
            // message names the range, as thousands of them run through the same line.
            for (int32_t p = 0; p < DocCore(*clip).ParCount(); ++p)
              EXPECT_TRUE(!DocTables(*clip).IsTablePar(p) || DocTables(*clip).GetTableRow(p))
                  << a << ":" << startOffset << "-" << b << ":" << endOffset << " paragraph " << p;
          }
  }
}

// The clip is a complete row of 40 cells, paragraphs 0 to 40 with the row end, and the target row
// has 30, so 70 columns would result. The operation has to stop with one message and leave the
// text as it was.
TEST_F(ClipboardPaste, NewColumnsBeyondTheRowLimitAreRefused) {
  const std::string source = TableRow(40, "s") + "x";
  CopyTable(source, 0, 40);
  TTestDoc target("before\n" + TableRow(30, "t") + "after");
  CaretAt(target.Doc(), 1, 0);
  const std::string before = Text(target.Doc());
  TScriptedBoxes boxes;
  TPasteData data;
  data.Mode = pmNewColumns;
  DocState(target.Doc()).DoDataOperation(ocPasteData, &data);
  EXPECT_EQ(Text(target.Doc()), before);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].Text, "This operation would exceed the maximum number of columns in a table row.");
}

TEST_F(ClipboardPaste, CellsThatWouldOverfillAnAddedRowAreRefusedBeforeAnyChange) {
  // Pasted rows of 2 and 10 cells at cell 55 of a last row of 60 cells:
  // that row takes 57, but the row added below it (a copy) would take 65.
  CopyTable(TableRow(3, "s") + TableRow(10, "r") + "x", 1, 13);
  // The target's paragraphs are "before" at 0, t0 and its row end at 1 and 2, and the 60 cells of
  // the last row from 3 on. Paragraph 58 is therefore u55, with 55 cells in front of it. The sums
  // are 55 + 2 = 57 and 55 + 10 = 65.
  TTestDoc target("before\n" + TableRow(1, "t") + TableRow(60, "u") + "after");
  CaretAt(target.Doc(), 58, 0);
  const std::string before = Text(target.Doc());
  TScriptedBoxes boxes;
  TPasteData data;
  data.Mode = pmCells;
  DocState(target.Doc()).DoDataOperation(ocPasteData, &data);
  // The first pasted row would fit, so a check made row by row would change the table before it
  // met the second. The unchanged text shows that both were measured beforehand.
  EXPECT_EQ(Text(target.Doc()), before);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].Text, "This operation would exceed the maximum number of columns in a table row.");
}

// Two rows of two cells pasted at the second cell of a row of two, which
// holds many paragraphs: the table ends before the caret's old index now,
// and its rows still take a record for each cell their text holds.
TEST_F(ClipboardPaste, PastedCellsOverACellOfManyParagraphsTakeTheirRecords) {
  PutForeignClipboard({{"text/rtf",
                        "{\\rtf1\\ansi\\trowd\\cellx1000\\cellx2000\\intbl s0\\cell s1\\cell\\row"
                        "\\trowd\\cellx1000\\cellx2000\\intbl r0\\cell r1\\cell\\row}"}});
  std::string cell;
  for (int i = 1; i < 8; ++i) cell += "[table=1]b" + std::to_string(i) + "\n";
  TTestDoc target("before\na{cell}\n" + cell + "b8{cell}\n{row 0 1000 2000}\nafter\nend");
  // Paragraph 9 is the last of the eight in the second cell, b1 to b8. After the paste this cell
  // is the single paragraph s0, and index 9 is "after", outside the table. Code that went on with
  // the caret's old index would look for the row there.
  CaretAt(target.Doc(), 9, 0);
  Paste(target.Doc(), pmCells);
  EXPECT_EQ(Text(target.Doc()), "before\na|\ns0|\ns1|\n#\n|\nr0|\nr1|\n#\nafter\nend");
  // The pasted rows need three cells, the one in front and the two pasted, so the row of two grows
  // to three and the row added below it begins with an empty cell. The row ends are at 4 and 8,
  // and both records must count three.
  for (int32_t rowEnd : {4, 8}) {
    const TTableRow* row = DocTables(target.Doc()).GetTableRow(rowEnd);
    ASSERT_NE(row, nullptr) << rowEnd;
    EXPECT_EQ(row->Def.CellCount(), 3) << rowEnd;
  }
}

// The caret stands behind the "t" of t1, so the text is split there: "t" + "one", then "two" + "1"
// with the cell end. The content's paragraph break makes a second paragraph in the same cell, and
// both must count as table paragraphs.
TEST_F(ClipboardPaste, TextIntoACellStaysInTheCell) {
  PutForeignClipboard({{"text/rtf", "{\\rtf1 one\\par two}"}});
  TTestDoc target(TwoRows);
  CaretAt(target.Doc(), 2, 1);
  Paste(target.Doc());
  EXPECT_EQ(Text(target.Doc()), "before\nt0|\ntone\ntwo1|\nt2|\n#\nu0|\nu1|\nu2|\n#\nafter");
  for (int32_t p = 2; p <= 3; ++p) EXPECT_TRUE(DocTables(target.Doc()).IsTablePar(p)) << p;
}

// Selects the ranges (start paragraph, offset, end paragraph, offset).
void SelectRanges(TDoc& doc, const std::vector<std::array<int32_t, 4>>& ranges) {
  // Unlike Select, this makes as many ranges as are given, so the count has to be set before the
  // items are filled. The caret goes to the end of the last range. The list must not be empty, as
  // its last element is read.
  DocSelection(doc).Selection->Reset();
  DocSelection(doc).Selection->SetCount(static_cast<int32_t>(ranges.size()));
  for (size_t i = 0; i < ranges.size(); ++i) {
    const auto& r = ranges[i];
    MakeRange(*DocSelection(doc).Selection->GetItem(static_cast<int32_t>(i)), r[0], r[1], r[2], r[3]);
  }
  const auto& last = ranges.back();
  DocSelection(doc).Caret = TCaretPos{MakePos(last[2], last[3]), 0, 0};
}

TEST_F(ClipboardPaste, PastesOntoSelectedCellsAndRangesInATable) {
  // TwoRows: 1-3 cells t0..t2 and 4 its row end, 5-7 cells u0..u2 and 8.
  struct TCase {
    const char* Title;
    std::function<void()> Clip;
    std::vector<std::array<int32_t, 4>> Ranges;
    const char* After;
  };
  // The helpers return functions that run later, inside the loop, so they take copies of their
  // arguments. The clipboard is filled anew for each case and not while the table of cases is
  // being built.
  const auto cells = [](int n, int first, int last) { return [=] { CopyTable(TableRow(n, "s") + "x", first, last); }; };
  const auto foreign = [](TMimeItems items) { return [=] { PutForeignClipboard(items); }; };
  // When there are more target cells than pasted parts, the parts start again from the first: s0,
  // s1 onto three cells give s0, s1, s0, and s0, s1, s2 onto a block of four give s0, s1, s2, s0
  // over both rows. An end offset of 3 covers a cell's two letters and its cell end, which stays
  // in place in the result.
  const TCase cases[] = {
      {"two pasted cells onto three: the first is used again",
       cells(3, 0, 1),
       {{1, 0, 3, 3}},
       "before\ns0|\ns1|\ns0|\n#\nu0|\nu1|\nu2|\n#\nafter"},
      {"a block of target cells over two rows takes the cells in order",
       cells(4, 0, 2),
       {{2, 0, 3, 3}, {6, 0, 7, 3}},
       "before\nt0|\ns0|\ns1|\n#\nu0|\ns2|\ns0|\n#\nafter"},
      {"a part of one cell selected: the whole cell takes the pasted cell",
       cells(3, 1, 1),
       {{6, 1, 6, 2}},
       "before\nt0|\nt1|\nt2|\n#\nu0|\ns1|\nu2|\n#\nafter"},
      {"copied rows onto a selected row replace it",
       [] { CopyTable(TableRow(3, "s") + "x", 0, 3); },
       {{5, 0, 8, 1}},
       "before\nt0|\nt1|\nt2|\n#\ns0|\ns1|\ns2|\n#\nafter"},
      {"text with tabs onto six cells: a part per cell",
       foreign({{"text/plain", "a\tb\tc"}}),
       {{1, 0, 7, 3}},
       "before\na|\nb|\nc|\n#\na|\nb|\nc|\n#\nafter"},
      {"rich text with tabs onto six cells",
       foreign({{"text/rtf", "{\\rtf1 {\\b a}\\tab b\\tab c}"}}),
       {{1, 0, 7, 3}},
       "before\na|\nb|\nc|\n#\na|\nb|\nc|\n#\nafter"},
      {"two lines without tabs onto three cells",
       foreign({{"text/plain", "l1\r\nl2"}}),
       {{1, 0, 3, 3}},
       "before\nl1|\nl2|\nl1|\n#\nu0|\nu1|\nu2|\n#\nafter"},
      {"parts of cells: each part is replaced, the paragraphs stay in the cell",
       foreign({{"text/rtf", "{\\rtf1 one\\par two}"}}),
       {{2, 0, 2, 1}, {6, 1, 6, 2}},
       "before\nt0|\none\ntwo1|\nt2|\n#\nu0|\nuone\ntwo|\nu2|\n#\nafter"},
      {"a selected cell end stays the cell's end",
       foreign({{"text/plain", "X"}}),
       {{2, 1, 2, 3}, {6, 0, 6, 1}},
       "before\nt0|\ntX|\nt2|\n#\nu0|\nX1|\nu2|\n#\nafter"},
      {"a table with more around it is flattened into the cell",
       [] { CopyTable("intro\n" + TableRow(2, "s") + "x", 0, 3); },
       {{2, 0, 2, 1}, {6, 0, 6, 1}},
       "before\nt0|\nintro\ns0\ns1\n1|\nt2|\n#\nu0|\nintro\ns0\ns1\n1|\nu2|\n#\nafter"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    c.Clip();
    TTestDoc target(TwoRows);
    SelectRanges(target.Doc(), c.Ranges);
    Paste(target.Doc());
    TDoc& doc = target.Doc();
    EXPECT_EQ(Text(doc), c.After);
    // Paragraphs that came with the content have to belong to the table too. Just the first and
    // the last paragraph, "before" and "after", lie outside it.
    for (int32_t p = 1; p < DocCore(doc).GetStoryEnd(stMain); ++p) EXPECT_TRUE(DocTables(doc).IsTablePar(p)) << p;
  }
}

// Rows copied as HTML, pasted over a selection made as the user makes it
// (from inside one row into another, or from the text before the table
// into a row): the selection goes as Delete over it would take it (cell
// contents, whole rows, or nothing when it reaches into a table from the
// middle of a paragraph), then the rows go in as rows where the caret
// stands, never into a cell's text.  Every row keeps as many cells as its
// definition; one undo step gives back the document, its redo the paste.
TEST_F(ClipboardPaste, RowsPastedOverASelectionReachingIntoATableStayWholeRows) {
  // 0 before; 1-3 the row t, 4-6 u, 7-9 v; 10 after (when there).
  const std::string rows = TableRow(2, "t") + TableRow(2, "u") + TableRow(2, "v");
  // The second document is cut by its last line break, so no empty paragraph follows and the row
  // end of v, paragraph 9, is the last paragraph of the text. Rows pasted behind it have no
  // paragraph to go in front of, which is the edge case of the last two entries.
  const std::string withAfter = "before\n" + rows + "after",
                    endingTheText = "before\n" + rows.substr(0, rows.size() - 1);
  struct TCase {
    const char* Title;
    const std::string& Document;
    int32_t StartPar, StartOffset, EndPar, EndOffset;  // as the pointer selects
    const char* After;
  };
  // The clip is two complete rows, s and r. When the selection holds cells, the cells are filled:
  // from 1:1 to 4:1 it is the first column of two rows, and s0 and s1 go to t0 and u0. When the
  // selection begins in the text in front, the table and that text stay whole and the rows are
  // added behind the row where the selection ended.
  const TCase cases[] = {
      {"from inside a row into the next: the cells of the column take the pasted cells", withAfter, 1, 1, 4, 1,
       "before\ns0|\nt1|\n#\ns1|\nu1|\n#\nv0|\nv1|\n#\nafter"},
      {"from a row's start to inside the next: its two rows' cells", withAfter, 1, 0, 5, 1,
       "before\ns0|\ns1|\n#\nr0|\nr1|\n#\nv0|\nv1|\n#\nafter"},
      {"a whole row: its cells take the first pasted row's", withAfter, 4, 0, 6, 1,
       "before\nt0|\nt1|\n#\ns0|\ns1|\n#\nv0|\nv1|\n#\nafter"},
      {"from the text before into a row: before the row after it", withAfter, 0, 2, 4, 1,
       "before\nt0|\nt1|\n#\nu0|\nu1|\n#\ns0|\ns1|\n#\nr0|\nr1|\n#\nv0|\nv1|\n#\nafter"},
      {"from the text before into the last row of a table that ends the text: behind that row", endingTheText, 0, 2, 7,
       0, "before\nt0|\nt1|\n#\nu0|\nu1|\n#\nv0|\nv1|\n#\ns0|\ns1|\n#\nr0|\nr1|\n#"},
      {"the whole text of a table that ends it: behind its last row", endingTheText, 0, 0, 7, 1,
       "before\nt0|\nt1|\n#\nu0|\nu1|\n#\nv0|\nv1|\n#\ns0|\ns1|\n#\nr0|\nr1|\n#"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    CopyTable(TableRow(2, "s") + TableRow(2, "r") + "x", 0, 5);
    TTestDoc target(c.Document);
    TDoc& doc = target.Doc();
    // An undo step needs a window.
    DocState(doc).Window = new TFakeDocWindow;
    DocCore(doc).SetMode(mfNoWindow, false);
    const std::string before = DumpModel(doc);
    // The selection is made by the document's own SetSelection, not by filling ranges, because it
    // may turn start and end into cells or rows as it does for the pointer. The caret is then set
    // to the end of the last range that came out of it.
    DocSelection(doc).SetSelection(c.StartPar, c.StartOffset, c.EndPar, c.EndOffset, 0);
    DocSelection(doc).Caret = TCaretPos{DocSelection(doc).Selection->Last()->End.Pos, 0, 0};
    Paste(doc, pmPaste, HtmlClipFormat());
    EXPECT_EQ(Text(doc), c.After);
    // The text alone would not show a row whose record has another number of cells than its text,
    // so the model's own check is run as well.
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
    const std::string after = DumpModel(doc);
    DocUndo(doc).Undo();
    EXPECT_TRUE(DumpModel(doc) == before) << "the undo did not give the document back:\n" << Text(doc);
    DocUndo(doc).Redo();
    EXPECT_TRUE(DumpModel(doc) == after) << "the redo did not give the paste back:\n" << Text(doc);
  }
}

TEST_F(ClipboardPaste, APastedCellUsedAgainBringsAPictureOfItsOwn) {
  // Two pasted cells, the first holding a picture, onto three cells: the
  // third takes the first cell again, with a shape of its own.
  std::string hex;
  // RTF carries the picture's bytes as hexadecimal digits, two for each byte, the higher half
  // first.
  for (unsigned char c : SmallPng(4, 4)) {
    static const char digits[] = "0123456789abcdef";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  PutForeignClipboard({{"text/rtf", "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl {\\pict\\pngblip\\picw4\\pich4 " +
                                        hex + "}\\cell\\intbl b\\cell\\row}"}});
  TTestDoc target(TwoRows);
  SelectRanges(target.Doc(), {{1, 0, 3, 3}});
  Paste(target.Doc());
  TDoc& doc = target.Doc();
  EXPECT_EQ(Text(doc), "before\n@|\nb|\n@|\n#\nu0|\nu1|\nu2|\n#\nafter");
  // Each picture character names its own shape.
  std::vector<int32_t> handles;
  // Paragraphs 1 and 3 are the cells that received the picture cell. Their raw text is walked item
  // by item, where ItemSizeAt steps over characters and codes of different size, and the handle in
  // each shape code is collected.
  for (int32_t p : {1, 3}) {
    const TMemory& text = *DocCore(doc).GetPar(p)->Text;
    for (int32_t at = 0; at + InlineCodeSize <= text.Length(); at += ItemSizeAt(text.Data() + at))
      if (IsCodeAt(text.Data() + at) && CodeAt(text.Data() + at) == icShape)
        handles.push_back(CodeValueAt(text.Data() + at));
  }
  ASSERT_EQ(handles.size(), 2u);
  // Two equal handles would mean that two places in the text share one shape, so that deleting or
  // changing one would reach the other. Each handle must also lead to a shape that exists.
  EXPECT_NE(handles[0], handles[1]);
  for (int32_t h : handles) EXPECT_NE(TShape::FromHandle(static_cast<uint32_t>(h)), nullptr);
}

TEST_F(ClipboardPaste, CellsKeepTheirParagraphFormatAndTakeThePastedCellsRecord) {
  // Text onto cells: the pasted paragraph's centring does not come along.
  PutForeignClipboard({{"text/rtf", "{\\rtf1\\pard\\qc a\\tab b\\par}"}});
  // Two cells are selected, t0 and t1, and the tab divides the content into two parts. The
  // right-hand end of the content is a paragraph mark with centring, which must not replace the
  // paragraph format of the cells.
  TTestDoc target(TwoRows);
  SelectRanges(target.Doc(), {{1, 0, 2, 2}});
  Paste(target.Doc());
  EXPECT_EQ(Text(target.Doc()), "before\na|\nb|\nt2|\n#\nu0|\nu1|\nu2|\n#\nafter");
  for (int32_t p : {1, 2}) EXPECT_EQ(ParFormatGetProp(DocCore(target.Doc()).GetPar(p)->Format, ppAlignment), 0) << p;

  // A table's cell onto a wider cell: the cell keeps its right edge.
  {
    TTestDoc source(TableRow(3, "s") + "x");
    TTableRow* row = DocTables(source.Doc()).GetTableRow(3);
    ASSERT_NE(row, nullptr);
    // The record is reached through the row end at paragraph 3. Its first cell gets a value the
    // target does not have, so that it can be recognised after the paste.
    row->Def.Cells[0].VertAlign = 2;
    Select(source.Doc(), 0, 0, 0, DocCore(source.Doc()).GetParLength(0));
    GetClipboardManager().Copy(source.Doc());
  }
  TTestDoc cells(TwoRows);
  SelectRanges(cells.Doc(), {{6, 0, 6, 2}});
  Paste(cells.Doc());
  const TTableRow* changed = DocTables(cells.Doc()).GetTableRow(8);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(Text(cells.Doc()), "before\nt0|\nt1|\nt2|\n#\nu0|\ns0|\nu2|\n#\nafter");
  // The edge stays 2000, the target's own, where the copied cell had 1000. The vertical alignment
  // does come along. Taking the edge as well would break the ascending order of the row's cell
  // edges.
  EXPECT_EQ(changed->Def.Cells[1].RightEdge, 2000);
  EXPECT_EQ(changed->Def.Cells[1].VertAlign, 2);
}

// Each cell or line pasted onto a cell goes on its own: a bookmark or field
// of the content that reaches from one into another loses its marks (its
// text stays) instead of coming with one mark alone, one inside a line or
// cell comes whole, and undo gives back the cells.
TEST_F(ClipboardPaste, ContentFieldsReachingOutOfACellOrLineLoseTheirMarksOnCells) {
  struct TCase {
    const char* Title;
    std::string Source;  // bookmarks m (across) and k (inside)
    int32_t Last;        // the last copied paragraph
    const char* After;
  };
  const TCase cases[] = {
      {"three lines onto two cells", "a{<m}b\n{<k}c{>k}\nd{>m}e\nx", 2, "ab{cell}\n{<new}c{>new}{cell}\nt2{cell}"},
      {"three cells onto two", "{<m}s0{cell}\n{<k}s1{>k}{cell}\ns2{>m}{cell}\n{row 0 1000 2000 3000}\nx", 3,
       "s0{cell}\n{<new}s1{>new}{cell}\nt2{cell}"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    {
      TTestDoc source(c.Source);
      // Bookmarks travel by their names.
      source.Field("m").Code = u"across";
      source.Field("k").Code = u"inside";
      Select(source.Doc(), 0, 0, c.Last, DocCore(source.Doc()).GetParLength(c.Last));
      GetClipboardManager().Copy(source.Doc());
    }
    TTestDoc target(TwoRows);
    TDoc& doc = target.Doc();
    // An undo step needs a window.
    DocState(doc).Window = new TFakeDocWindow;
    DocCore(doc).SetMode(mfNoWindow, false);
    const std::string before = target.DescribeAll();
    SelectRanges(doc, {{1, 0, 2, 2}});
    Paste(doc);
    std::string cells;
    for (int32_t p = 1; p <= 3; ++p) cells += (p > 1 ? "\n" : "") + target.Describe(p);
    // The pasted text's own format codes aside; a pasted bookmark has no
    // name in the description.
    const std::string marks = std::regex_replace(cells, std::regex(R"(\{(?![<>]|cell\})[^}]*\})"), "");
    EXPECT_EQ(std::regex_replace(marks, std::regex("#[0-9]+"), "new"), c.After);
    DocUndo(doc).Undo();
    EXPECT_EQ(target.DescribeAll(), before);
  }
}

// ---- Inserted files and pictures

std::string SmallJpeg() {
  // Makes the bytes of a small JPEG file, the counterpart of SmallPng. They are returned as a
  // copy, as the stream does not outlive the function.
  TBitmap bitmap(6, 4);
  bitmap.PixelFormat = TPixelFormat::pf24bit;
  TJPEGImage jpeg;
  jpeg.Assign(bitmap);
  TMemoryStream s;
  jpeg.SaveToStream(s);
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

void WriteFile(const std::string& path, const std::string& bytes) {
  TMemory m;
  m.AssignString(bytes);
  m.SaveToFile(path);
}

// The name does not decide between the binary formats: JPEG bytes in a file named .png are stored
// as JPEG. SVG is text, so its bytes alone are not enough; the file has to be named so or the
// caller has to ask for the kind. The cases run with lpSilent, so a refusal is just a null result.
TEST_F(ClipboardPaste, PictureFilesAreRecognisedByTheirBytes) {
  TTempFolders folders;
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"></svg>";
  struct TCase {
    const char* Title;
    std::string Name, Bytes;
    uint8_t Kind;
    int Stored;  // gkNone: refused
  };
  const TCase cases[] = {
      {"a JPEG named .png", "photo.png", SmallJpeg(), pfkDetect, gkJpeg},
      {"PNG", "pic.png", SmallPng(3, 3), pfkDetect, gkPng},
      {"SVG bytes in a file that is not named SVG", "art.png", svg, pfkDetect, gkNone},
      {"SVG named so", "art.svg", svg, pfkDetect, gkSvg},
      {"SVG asked for", "drawing", svg, pfkSvg, gkSvg},
      {"not a picture", "text.png", "hello", pfkDetect, gkNone},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    const std::string path = folders.Path(c.Name);
    WriteFile(path, c.Bytes);
    TTestDoc doc("x");
    TShape* shape = DocObjects(doc.Doc()).LoadPictureFile(path, c.Kind, lpSilent);
    if (c.Stored == gkNone) {
      EXPECT_EQ(shape, nullptr);
      continue;
    }
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Picture->Kind, c.Stored);
    EXPECT_EQ(shape->Props.GetProp(spLockAspectRatio), 1);
  }
  // From here on the load is not silent. A missing file gives null as before and also one message
  // with the file's full path, so the boxes are scripted only for this part.
  TScriptedBoxes boxes;
  TTestDoc doc("x");
  EXPECT_EQ(DocObjects(doc.Doc()).LoadPictureFile(folders.Path("missing.png"), pfkDetect, 0), nullptr);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].Text, "Error opening picture \"" + folders.Path("missing.png") + "\".");
}

// The visible text of each note of the story, in the story's order.
std::vector<std::string> NoteTexts(TDoc& doc, int story) {
  // Reads the paragraph in which each note's body starts and keeps the letters a to z. The note's
  // reference mark, spaces and the paragraph mark fall away, so " second" behind its number gives
  // "second". Notes with capitals or with further paragraphs would be shown only in part.
  std::vector<std::string> texts;
  std::vector<TField*> bodies;
  DocNotes(doc).ListNotes(bodies, story);
  for (TField* body : bodies) {
    const int32_t par = DocFields(doc).GetFieldRangePtr(body)->Start.Pos.Par;
    std::string text;
    for (int32_t i = 0; i < DocCore(doc).GetParLength(par); ++i) {
      const char16_t c = DocCore(doc).GetParChar(par, i);
      if (c >= u'a' && c <= u'z') text += static_cast<char>(c);
    }
    texts.push_back(text);
  }
  return texts;
}

TEST_F(ClipboardPaste, PastedNotesComeWithTheirTextsInTheOrderOfTheReferences) {
  TTestDoc target("ab");
  TDoc& doc = target.Doc();
  // A footnote of its own behind the "b".
  CaretAt(doc, 0, 2);
  TInsertNote_Options note;
  DocState(doc).DoDataOperation(ocInsertNote, &note);
  // The text goes in front of the footnote's paragraph mark, hence the length minus 1. The check
  // that follows makes sure of the starting state before the paste adds other notes.
  DocText(doc).InsertPlainText(u"own",
                               MakePos(DocCore(doc).StoryStart(stFootnotes),
                                       DocCore(doc).GetParLength(DocCore(doc).StoryStart(stFootnotes)) - 1),
                               0);
  ASSERT_EQ(NoteTexts(doc, stFootnotes), (std::vector<std::string>{"own"}));

  // Two notes of another program pasted before it, their texts in the
  // opposite order of their references.
  PutForeignClipboard({{"text/rtf",
                        "{\\rtf1 x{\\super\\chftn{\\footnote\\pard\\plain{\\super\\chftn} second}}"
                        "y{\\super\\chftn{\\footnote\\pard\\plain{\\super\\chftn} first}}z\\par}"}});
  CaretAt(doc, 0, 1);
  Paste(doc);
  // The references stand in the order x, y, b, and the note texts have to follow them: "second"
  // belongs to x, "first" to y and "own" to b, whose reference was pushed back by the paste. A
  // paste that appended its notes at the end of the story would put "own" first.
  EXPECT_EQ(NoteTexts(doc, stFootnotes), (std::vector<std::string>{"second", "first", "own"}));
  // Every note's reference lies in the main text.
  std::vector<TField*> bodies;
  DocNotes(doc).ListNotes(bodies, stFootnotes);
  // A note's body is linked to its reference field. Without the link, or with a reference outside
  // the main text, the note would have a text but no place where it is called.
  for (TField* body : bodies) {
    ASSERT_NE(body->Link, nullptr);
    EXPECT_EQ(DocCore(doc).GetStoryOfPar(DocFields(doc).GetFieldRangePtr(body->Link)->Start.Pos.Par), stMain);
  }
}

TEST_F(ClipboardPaste, InsertedDocumentBringsTheStylesTheTargetLacks) {
  TTempFolders folders;
  const std::string path = folders.Path("styled.rtf");
  WriteFile(path,
            "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}{\\s15\\b Fancy;}}"
            "\\pard\\s15\\b styled\\par\\pard\\s0 plain\\par}");
  TTestDoc target("ab");
  CaretAt(target.Doc(), 0, 1);
  TDoc& doc = target.Doc();
  // FindByName gives a negative number for a name it does not have. This makes sure that the style
  // found after the paste was brought by the file.
  ASSERT_LT(DocFormats(doc).Styles->FindByName(u"Fancy"), 0);
  DocText(doc).PasteFile(path, 7);
  EXPECT_EQ(Text(doc), "astyled\nplain\nb");
  const int32_t fancy = DocFormats(doc).Styles->FindByName(u"Fancy");
  ASSERT_GE(fancy, 0);
  // The style is compared by its index in the target, looked up by name; the number 15 it has in
  // the file need not be the same here. The first paragraph takes the style because the content's
  // paragraph mark ends it, although it begins with the target's "a".
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppStyle), fancy);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppStyle), DocFormats(doc).Styles->FindByName(u"Normal"));
}

}  // namespace

// ---- Block (column) copy and paste

// Copies a column of the source: on each of its paragraphs the characters
// from..to, as the document window builds a column selection.
void CopyColumn(const std::string& description, int32_t from, int32_t to) {
  // Makes one range for each paragraph of the main text and limits both ends to the offset of the
  // paragraph mark. A short line so gives a shorter or empty range and no mark is copied: an empty
  // paragraph with the column 0 to 2 gives 0 to 0. The kind fkColumn is what makes the copy a
  // block; without it the ranges are copied as one text.
  TTestDoc source(description);
  TDoc& doc = source.Doc();
  DocSelection(doc).Selection->Reset();
  DocSelection(doc).Selection->SetCount(DocCore(doc).GetStoryEnd(stMain) + 1);
  for (int32_t p = 0; p <= DocCore(doc).GetStoryEnd(stMain); ++p) {
    const int32_t end = DocCore(doc).GetParLength(p) - 1;
    MakeRange(*DocSelection(doc).Selection->GetItem(p), p, std::min(from, end), p, std::min(to, end));
  }
  DocSelection(doc).Selection->Kind = TCompoundFragment::fkColumn;
  DocSelection(doc).Caret = TCaretPos{MakePos(DocCore(doc).GetStoryEnd(stMain), to), 0, 0};
  GetClipboardManager().Copy(doc);
}

TEST_F(ClipboardPaste, AColumnCopyGoesOnTheClipboardLineByLineAsABlock) {
  CopyColumn("1234\n5678\nabcd", 1, 3);
  // The lines are joined by line breaks with none behind the last. The block flag in the native
  // data tells a later paste that these lines belong below each other and not in one run of text.
  EXPECT_EQ(ReadForeignClipboard("text/plain"), "23\r\n67\r\nbc");
  ASSERT_TRUE(GetClipboardManager().Open(0));
  EXPECT_TRUE(GetClipboardManager().GetNativeFlags() & nfBlock);
  EXPECT_TRUE(GetClipboardManager().GetNativeFlags() & nfNotWholeWords);
  GetClipboardManager().Close();
}

TEST_F(ClipboardPaste, BlockPaste) {
  struct TCase {
    const char* Title;
    std::string Source;
    int32_t From, To;  // the copied column
    std::string Target;
    int32_t Par, Offset;  // the caret
    const char* After;
  };
  const TCase cases[] = {
      {"into plain paragraphs, each line at the caret's column", "1234\n5678\nabcd", 1, 3,
       "abcdef\nabcdef\nabcdef\nabcdef", 0, 2, "ab23cdef\nab67cdef\nabbccdef\nabcdef"},
      {"past the end of a short line the line's end takes the text", "1234\n5678\nabcd", 1, 3, "abcdef\nab\nabcdef",
       0, 4, "abcd23ef\nab67\nabcdbcef"},
      {"on the second-to-last line: two paragraphs are added for the last lines", "1\n2\n3\n4", 0, 1, "abc\nabc\nabc",
       1, 1, "abc\na1bc\na2bc\n3\n4"},
      {"empty lines of the block leave their line alone", "12\n\n34", 0, 2, "abcd\nabcd\nabcd", 0, 1,
       "a12bcd\nabcd\na34bcd"},
      {"in a table the caret's cell bounds the paste", "12\n34", 0, 2, TwoRows, 2, 1,
       "before\nt0|\nt121\n34|\nt2|\n#\nu0|\nu1|\nu2|\n#\nafter"},
      {"from plain paragraphs the lines skip the row ends of a table", "1\n2\n3\n4\n5", 0, 1, "x\n" + TableRow(2, "t") + "y",
       0, 0, "1x\n2t0|\n3t1|\n#\n4y\n5"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    CopyColumn(c.Source, c.From, c.To);
    TTestDoc target(c.Target);
    CaretAt(target.Doc(), c.Par, c.Offset);
    Paste(target.Doc());
    EXPECT_EQ(Text(target.Doc()), c.After);
  }
}

TEST_F(ClipboardPaste, BlockPasteAddsCellParagraphsThatStayInTheTable) {
  CopyColumn("12\n34\n56", 0, 2);
  TTestDoc target(TwoRows);
  CaretAt(target.Doc(), 2, 0);
  Paste(target.Doc());
  EXPECT_EQ(Text(target.Doc()), "before\nt0|\n12t1\n34\n56|\nt2|\n#\nu0|\nu1|\nu2|\n#\nafter");
  for (int32_t p = 2; p <= 4; ++p) EXPECT_TRUE(DocTables(target.Doc()).IsTablePar(p)) << p;
  // The cell's end mark has to move to the last paragraph added. Asked from the cell's first
  // paragraph, 2, the cell's end is now paragraph 4, which holds "56".
  EXPECT_EQ(DocTables(target.Doc()).GetCellEndPar(2), 4);
}

// The selected "bc" stays and the block goes in at offset 1, where the selection starts, although
// the caret stands at 3. The selection is given up afterwards.
TEST_F(ClipboardPaste, ASelectionIsNotReplacedByABlockButGivesItsStart) {
  CopyColumn("1\n2", 0, 1);
  TTestDoc target("abcd\nabcd");
  Select(target.Doc(), 0, 1, 0, 3);
  Paste(target.Doc());
  EXPECT_EQ(Text(target.Doc()), "a1bcd\na2bcd");
  EXPECT_FALSE(DocSelection(target.Doc()).HasSelection());
}

TEST_F(ClipboardPaste, OnlyABlockCopyIsPastedLineByLine) {
  // Several ranges that are no column selection go in as one text.
  TTestDoc source("12\n34");
  TDoc& doc = source.Doc();
  DocSelection(doc).Selection->Reset();
  // The ranges are the same that a column copy of these lines would make, but the kind is left as
  // Reset set it. The paste gives "a12\n34bc", one text with a break, where a block would give
  // "a12bc" and "a34bc".
  DocSelection(doc).Selection->SetCount(2);
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 0, 0, 2);
  MakeRange(*DocSelection(doc).Selection->GetItem(1), 1, 0, 1, 2);
  GetClipboardManager().Copy(doc);
  TTestDoc target("abc\nabc");
  CaretAt(target.Doc(), 0, 1);
  Paste(target.Doc());
  EXPECT_EQ(Text(target.Doc()), "a12\n34bc\nabc");
}

TEST_F(ClipboardPaste, ABlockOfMoreLinesThanAnyColumnIsPastedAsAWhole) {
  // The block data comes from outside: a block word over a huge text does
  // not walk and split it line by line.
  std::u16string text;
  // The loop runs MaxBlockLines + 1 times and "end" adds one more line, so the text has
  // MaxBlockLines + 2 lines, beyond the limit for a block.
  for (int32_t i = 0; i <= MaxBlockLines; ++i) text += u"x\r\n";
  text += u"end";
  TDataObject data;
  // Unicode text is passed as raw bytes, two for each character, so the length is doubled.
  data.SetData(CF_UNICODETEXT, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
  data.SetData(NativeClipFormat(), std::string("\x05\x00", 2));
  Clipboard().SetDataObject(data);
  TTestDoc target("ab\nab");
  CaretAt(target.Doc(), 0, 1);
  Paste(target.Doc());
  TDoc& doc = target.Doc();
  // Pasted as one text, the first line joins "a", the last one joins "b", and the lines between
  // are paragraphs of their own. These are paragraphs 0 to MaxBlockLines + 1, and the second "ab"
  // follows. As a block the second line would have gone into that "ab".
  ASSERT_EQ(DocCore(doc).GetStoryEnd(stMain), MaxBlockLines + 2);
  EXPECT_EQ(DocCore(doc).GetParLength(0), 3);                  // "ax" and its mark
  EXPECT_EQ(DocCore(doc).GetParLength(MaxBlockLines + 1), 5);  // "endb"
  EXPECT_EQ(DocCore(doc).GetParLength(MaxBlockLines + 2), 3);  // the second "ab" untouched
}

// Eighty times "word " is 400 characters, enough to wrap in the page's column. The lines come from
// the layout, which is why the fixture holds a font manager.
TEST_F(ClipboardPaste, BlockPasteFollowsTheLinesOfAWrappedParagraph) {
  // The second line of the block goes to the start of the paragraph's
  // second line, not to a paragraph of its own.
  std::string words;
  for (int i = 0; i < 80; ++i) words += "word ";
  CopyColumn("1\n2", 0, 1);
  TTestDoc target(words + "\nlast");
  CaretAt(target.Doc(), 0, 0);
  Paste(target.Doc());
  const std::string after = Text(target.Doc());
  // Still two paragraphs, so the block added none. The "2" has to lie inside the first paragraph,
  // directly behind the space that ends its first line, and the paragraph "last" stays untouched.
  ASSERT_EQ(DocCore(target.Doc()).GetStoryEnd(stMain), 1);
  EXPECT_EQ(after.substr(0, 5), "1word");
  const size_t two = after.find('2');
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(two, words.size());
  EXPECT_EQ(after.substr(two - 1, 6), " 2word");
  EXPECT_EQ(after.substr(after.size() - 5), "\nlast");
}

// The native data marks the RTF as a block. The bold of the first line must stay with "one" and
// not reach "two", which is inserted separately into the next paragraph.
TEST_F(ClipboardPaste, ARichBlockKeepsItsFormatsLineByLine) {
  TDataObject data;
  data.SetData(RtfClipFormat(), "{\\rtf1 {\\b one}\\par two}");
  data.SetData(NativeClipFormat(), std::string("\x05\x00", 2));
  Clipboard().SetDataObject(data);
  TTestDoc target("ab\nab");
  CaretAt(target.Doc(), 0, 1);
  Paste(target.Doc());
  EXPECT_EQ(Text(target.Doc()), "aoneb\natwob");
  EXPECT_TRUE(BoldAt(target.Doc(), 0, 1));
  EXPECT_FALSE(BoldAt(target.Doc(), 1, 1));
}

TEST_F(ClipboardPaste, PasteOntoSeveralRangesReplacesEachRange) {
  struct TCase {
    const char* Title;
    TMimeItems Clip;
    const char* After;
  };
  const TCase cases[] = {
      {"text", {{"text/plain", "X"}}, "X def X\nY"},
      {"rich text, read again for every range",
       {{"text/rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\b XY}}"}},
       "XY def XY\nY"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    PutForeignClipboard(c.Clip);
    TTestDoc target("abc def ghi\nY");
    TDoc& doc = target.Doc();
    // The first range is "abc" and the second is "ghi", given with its end in front of its start.
    // Both are replaced and the text between them stays, so "abc def ghi" becomes "X def X". The
    // content changes the length of the line, so the offsets of one range must not suffer from the
    // replacement of the other.
    DocSelection(doc).Selection->Reset();
    DocSelection(doc).Selection->SetCount(2);
    MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 0, 0, 3);
    MakeRange(*DocSelection(doc).Selection->GetItem(1), 0, 11, 0, 8);  // made from right to left
    Paste(doc);
    EXPECT_EQ(Text(doc), c.After);
    EXPECT_FALSE(DocSelection(doc).HasSelection());
  }
}

TEST_F(ClipboardPaste, AnInternalPasteTakesTheTargetsFormatsUnlessTheSwitchesKeepTheContents) {
  // Two paragraphs in Courier New, 20 points, indented, "one" bold, pasted
  // into a centred, indented paragraph in italic Arial of 14 points.
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\pard\\li720\\f0\\fs40 {\\b one}\\par two three}";
  const int32_t courier = FindFontByName(u"Courier New", DEFAULT_CHARSET)->Handle;
  const int32_t arial = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
  const int32_t symbol = FindFontByName(u"Kst Paste Symbols", SYMBOL_CHARSET)->Handle;
  struct TCase {
    const char* Title;
    uint16_t Switches;
    int32_t TargetFont;
    int32_t Font, Size, Italic, Left, Align;
  };
  // The numbers are those of the documents: RTF sizes count half points, so \fs40 is 40, and the
  // target has size 28, left indent 360 and alignment 1. The last case shows that a keep switch
  // has a meaning only together with the mark for an internal paste; alone it gives the same
  // result as no switch.
  const TCase cases[] = {
      {"outside content keeps its formats", 0, arial, courier, 40, 0, 720, 0},
      {"internal: the target's font, size, indents and what the content leaves at the default", ddfInternalPaste, arial,
       arial, 28, 1, 360, 1},
      {"internal, keep the font", ddfInternalPaste | ddfKeepContentFont, arial, courier, 28, 1, 360, 1},
      {"internal, keep the paragraph format: nothing adjusted", ddfInternalPaste | ddfKeepContentParFormat, arial,
       courier, 40, 0, 720, 0},
      {"internal into a symbol font: the content's font stays", ddfInternalPaste, symbol, courier, 28, 1, 360, 1},
      {"keep switches without the internal-paste mark do nothing", ddfKeepContentFont, arial, courier, 40, 0, 720, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TTestDoc target("[left=360 align=1]{i}{font=" + std::to_string(c.TargetFont) + "}{size=28}ab");
    TDoc& doc = target.Doc();
    CaretAt(doc, 0, 1);
    TMemory block;
    block.AppendString(rtf);
    TPasteData data;
    data.Source = psRtfBlock;
    data.Memory = &block;
    {
      // The switches are in force for the block's lifetime only, so they cover this one paste and
      // not the checks or the next case.
      TDocDispFlagsScope flags(c.Switches);
      DocState(doc).DoDataOperation(ocPasteData, &data);
    }
    ASSERT_EQ(Text(doc), "aone\ntwo threeb");
    // The two places looked at are the "o" of the bold "one" and the "t" of "three", one in each
    // pasted paragraph. Bold is checked apart from the other properties because the content has it
    // on a part of its text only.
    for (const auto& [par, offset] : {std::pair{0, 1}, std::pair{1, 4}}) {
      SCOPED_TRACE(par);
      const TCharFormat f = DocFormats(doc).GetParCharFormat(par, offset + 1);
      EXPECT_EQ(f[cpFont], c.Font);
      EXPECT_EQ(f[cpSize], c.Size);
      EXPECT_EQ(f[cpItalic], c.Italic);
    }
    EXPECT_TRUE(BoldAt(doc, 0, 1)) << "a property the content mixes is left alone";
    EXPECT_FALSE(BoldAt(doc, 1, 4));
    // The first paragraph ends with the content's mark and format.
    EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppLeftIndent), c.Left);
    EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppAlignment), c.Align);
    // In "two threeb" the target's own "b" has offset 9, so its format is asked for at position
    // 10.
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(1, 10)[cpFont], c.TargetFont) << "the text behind keeps its format";
  }
}

// The text of a header or footer container, its paragraphs joined by "/".
std::string ContainerText(TDoc& doc, TField* container) {
  // A missing container gives "(none)", which keeps it apart from one that exists and is empty,
  // for which the result is "". Paragraph marks and other characters outside printable ASCII are
  // left out.
  if (!container) return "(none)";
  TTextRange r;
  DocFields(doc).GetFieldRange(container, r);
  std::string out;
  for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par; ++p) {
    if (p > r.Start.Pos.Par) out += '/';
    const TPar& par = *DocCore(doc).GetPar(p);
    for (int32_t i = 0; i < par.CharCount; ++i)
      if (const char16_t c = par.GetChar(i); c >= 0x20 && c < 0x80) out += static_cast<char>(c);
  }
  return out;
}

// Pastes RTF handed over in memory, which leaves the clipboard's contents out of the test. The
// block lives until the operation returns.
void PasteRtfBlock(TDoc& doc, const std::string& rtf) {
  TMemory block;
  block.AppendString(rtf);
  TPasteData data;
  data.Source = psRtfBlock;
  data.Memory = &block;
  DocState(doc).DoDataOperation(ocPasteData, &data);
}

TEST_F(ClipboardPaste, AnEmptyDocumentTakesTheInsertedDocumentsPageSetupHeadersAndNoteSettings) {
  const std::string rtf =
      "{\\rtf1\\ansi\\paperw11906\\paperh16838\\margl1000\\margr900\\ftnstart5"
      "{\\header\\pard Head\\par}{\\footer\\pard Foot\\par}\\pard Body one\\par Body two\\par}";
  struct TCase {
    const char* Title;
    const char* Target;
    bool SelectAll;
    bool Takes;
  };
  // The document's own settings are taken over only when nothing of the old main text remains:
  // either there was none or the whole of it is selected and replaced. With text left behind the
  // caret, the target keeps its page of 12240 by 15840 and its margins of 1440.
  const TCase cases[] = {
      {"an empty document", "", false, true},
      {"the whole main text selected", "Old\ntext", true, true},
      {"text at the caret", "Old\ntext", false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TTestDoc target(c.Target);
    TDoc& doc = target.Doc();
    // An undo step needs a window.
    DocState(doc).Window = new TFakeDocWindow;
    DocCore(doc).SetMode(mfNoWindow, false);
    if (c.SelectAll)
      Select(doc, 0, 0, 1, 4);
    else
      CaretAt(doc, 0, 0);
    PasteRtfBlock(doc, rtf);
    // The section table is brought up to date before it is read, here after the paste and again
    // after the undo, since both change the sections.
    DocSections(doc).UpdateSectionTable();
    ASSERT_EQ(DocSections(doc).SectionCount(), 1);
    const TSection& s = *DocSections(doc).GetSection(0);
    EXPECT_EQ(s.PageParams.PageWidth, c.Takes ? 11906 : 12240);
    EXPECT_EQ(s.PageParams.PageHeight, c.Takes ? 16838 : 15840);
    EXPECT_EQ(s.PageParams.LeftMargin, c.Takes ? 1000 : 1440);
    EXPECT_EQ(s.PageParams.RightMargin, c.Takes ? 900 : 1440);
    EXPECT_EQ(s.Footnotes.StartNumber, c.Takes ? 5 : 1);
    EXPECT_EQ(ContainerText(doc, DocSections(doc).GetHeaderFooter(0, hfHeader)), c.Takes ? "Head" : "(none)");
    EXPECT_EQ(ContainerText(doc, DocSections(doc).GetHeaderFooter(0, hfFooter)), c.Takes ? "Foot" : "(none)");
    // Text nobody shows stays out of the header and footer story.
    EXPECT_EQ(DocCore(doc).StoryCounts[stHeadersFooters], c.Takes ? 2 : 0);
    EXPECT_EQ(Text(doc).substr(0, 7), "Body on");

    DocUndo(doc).Undo();
    DocSections(doc).UpdateSectionTable();
    // One Undo has to take back the page setup and the headers together with the text, with no
    // second step for them.
    EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.PageWidth, 12240) << "undone as part of the paste";
    EXPECT_EQ(DocSections(doc).GetHeaderFooter(0, hfHeader), nullptr);
    EXPECT_EQ(DocCore(doc).StoryCounts[stHeadersFooters], 0);
  }
}

TEST_F(ClipboardPaste, PastedSectionsBringTheTextsOfTheirHeaders) {
  // The first pasted section comes with its break and shows its own header;
  // the last one merges into the target's section, which keeps its setup.
  TTestDoc target("Before\nAfter");
  TDoc& doc = target.Doc();
  CaretAt(doc, 1, 0);
  PasteRtfBlock(
      doc, "{\\rtf1\\ansi{\\header\\pard First head\\par}\\pard One\\sect{\\header\\pard Second head\\par}\\pard Two}");
  DocSections(doc).UpdateSectionTable();
  // The content has two sections but only one break. The break brings the first section with
  // "First head"; "Two" joins the target's section, which has no header. The story count of 1
  // shows that the text "Second head" was not left there unused.
  ASSERT_EQ(DocSections(doc).SectionCount(), 2);
  EXPECT_EQ(Text(doc).substr(0, 10), "Before\nOne");
  EXPECT_EQ(ContainerText(doc, DocSections(doc).GetHeaderFooter(0, hfHeader)), "First head");
  EXPECT_EQ(DocSections(doc).GetSection(1)->HeadersFooters[hfHeader], nullptr);
  EXPECT_EQ(DocCore(doc).StoryCounts[stHeadersFooters], 1);
}

TEST(PastedShapePlacing, ShapesMoveOffTheEdgesOfThePagesShapesIn180TwipSteps) {
  const std::vector<TRect> page = {Rect(1000, 1000, 2440, 2440)};
  struct TCase {
    const char* Title;
    TRect Pasted;
    TRect Placed;
  };
  // An edge counts as shared when it is up to 35 twips from the same edge of a page shape. A
  // shared left or right edge moves the shape right, a shared top or bottom edge moves it down,
  // whether or not the two overlap. From left edge 1020 against 1000 the shape goes to 1200, which
  // is far enough, and its top of 9000 stays.
  const TCase cases[] = {
      {"on top of it: right, then down", Rect(1000, 1000, 2440, 2440), Rect(1180, 1180, 2620, 2620)},
      {"far below, left edge 20 twips off: right only", Rect(1020, 9000, 2460, 10440), Rect(1200, 9000, 2640, 10440)},
      {"top edges 35 twips apart: down", Rect(5000, 1035, 6000, 2000), Rect(5000, 1215, 6000, 2180)},
      {"top edges 36 twips apart: stays", Rect(5000, 1036, 6000, 2000), Rect(5000, 1036, 6000, 2000)},
      {"same right edge, other left edge: right", Rect(2000, 5000, 2440, 6000), Rect(2180, 5000, 2620, 6000)},
      {"same bottom edge: down", Rect(5000, 2000, 6000, 2440), Rect(5000, 2180, 6000, 2620)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TRect r = c.Pasted;
    MoveOffPageShapes(r, page);
    EXPECT_EQ(r, c.Placed);
  }
  // Each move can meet another shape of the page: passes go on until none
  // moves it; shapes near the largest coordinates end the work.
  TRect r = Rect(0, 0, 100, 100);
  // The first shape does not touch the start position. The second shares its edges and moves the
  // shape to 180, 180, where its left edge now meets the first one's 180. A further pass moves it
  // right to 360. A single pass over the list would have stopped at 180.
  MoveOffPageShapes(r, {Rect(180, 5000, 300, 6000), Rect(0, 0, 100, 100)});
  EXPECT_EQ(r, Rect(360, 180, 460, 280));
  // The right edge is INT32_MAX - 100, so a step of 180 would overflow although the shape lies
  // exactly on another one. It stays where it is.
  r = Rect(INT32_MAX - 200, 0, INT32_MAX - 100, 100);
  MoveOffPageShapes(r, {r});
  EXPECT_EQ(r.Left, INT32_MAX - 200) << "no move beyond the largest coordinate";
}

TEST_F(ClipboardPaste, AFloatingShapePastedTwiceLiesRightAndBelowTheFirst) {
  // Pasted anchors tell the shapes their paragraphs, so that the layout
  // places them.
  TModelObjectServicesScope services;
  const std::string png = SmallPng(4, 4);
  const std::string rtf =
      "{\\rtf1\\ansi x{\\shp{\\*\\shpinst\\shpleft1000\\shptop1000\\shpright2440\\shpbottom2440"
      "\\shpwr3{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " +
      BytesToHex(reinterpret_cast<const uint8_t*>(png.data()), png.size()) + "}}}}}}";
  TTestDoc target("text");
  TDoc& doc = target.Doc();
  CaretAt(doc, 0, 0);
  PasteRtfBlock(doc, rtf);
  ASSERT_EQ(DocObjects(doc).FloatingShapes.size(), 1u);
  EXPECT_EQ(DocObjects(doc).FloatingShapes[0]->Props.Position, Rect(1000, 1000, 2440, 2440))
      << "nothing on the page yet";
  // The comparison is made with the shapes the layout has placed on the page, so the document has
  // to be paginated between the two pastes. The checks that follow make sure that the first shape
  // is really in the page's list.
  Paginate(doc, 0, INT32_MAX);
  const TPage* page = GetPage(doc, 0);
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->Shapes);
  ASSERT_EQ(page->Shapes->Count(), 1);
  CaretAt(doc, 0, 0);
  PasteRtfBlock(doc, rtf);
  ASSERT_EQ(DocObjects(doc).FloatingShapes.size(), 2u);
  // The same RTF with the same position comes out 180 further right and 180 further down, while
  // the first shape is not moved.
  EXPECT_EQ(DocObjects(doc).FloatingShapes[1]->Props.Position, Rect(1180, 1180, 2620, 2620));
  EXPECT_EQ(DocObjects(doc).FloatingShapes[0]->Props.Position, Rect(1000, 1000, 2440, 2440));
}

}  // namespace clipboardtest
