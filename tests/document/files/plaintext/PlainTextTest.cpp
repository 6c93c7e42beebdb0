// Plain text: encodings, line-break styles, round trips through the reader
// and the writer.
#include <gtest/gtest.h>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/plaintext/PlainTextReader.h"
#include "document/files/plaintext/PlainTextWriter.h"
#include "document/files/plaintext/TextEncodings.h"
#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/settings/Options.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"

namespace plaintexttest {

namespace {

// A plain-text document read from memory through the open pipeline.
struct TTextRead {
  TDocPtr Doc = TDocPtr(NewHeadlessDoc());
  TDocOpeningOptions Options;
  bool Ok = false;
  explicit TTextRead(const std::string& bytes, bool wholeDocument = true) {
    DocFiles(*Doc).WholeDocument = wholeDocument;
    InitMemoryOpeningOptions(Options, bytes.data(), static_cast<int32_t>(bytes.size()), "text");
    Options.Format = dfPlainText;
    Ok = DocFiles(*Doc).LoadDocument(Options);
  }
  // Paragraph texts, a paragraph mark as "|".
  std::string Paragraphs() const {
    std::string out;
    for (int i = 0; i < DocCore(*Doc).ParCount(); ++i) {
      if (i) out += "/";
      TParText text(*DocCore(*Doc).GetPar(i));
      for (const char16_t* p = text.Text; *p; ++p) out += *p == chParMark ? "|" : Utf16ToUtf8(std::u16string(1, *p));
    }
    return out;
  }
  std::string Write(TTextEncoding encoding, TLineBreakStyle style) const {
    std::string out;
    EXPECT_EQ(WritePlainText(*Doc, nullptr, encoding, style, out), 0);
    return out;
  }
};

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

TEST(PlainTextEncodings, Detection) {
  size_t bom = 99;
  EXPECT_EQ(DetectTextEncoding("plain ASCII", teUndecided, bom), teUtf8);
  EXPECT_EQ(bom, 0u);
  EXPECT_EQ(DetectTextEncoding("\xEF\xBB\xBFx", teUndecided, bom), teUtf8Bom);
  EXPECT_EQ(bom, 3u);
  EXPECT_EQ(DetectTextEncoding(Bytes({0xFF, 0xFE, 'a', 0}), teUndecided, bom), teUtf16LE);
  EXPECT_EQ(bom, 2u);
  EXPECT_EQ(DetectTextEncoding(Bytes({0xFE, 0xFF, 0, 'a'}), teUndecided, bom), teUtf16BE);
  // An odd count is never UTF-16.
  EXPECT_NE(DetectTextEncoding(Bytes({0xFF, 0xFE, 'a'}), teUndecided, bom), teUtf16LE);
  // Cyrillic in Windows-1251: "Привет, как дела" and more.
  const std::string cyrillic = Bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, ',',  ' ',  0xEA, 0xE0, 0xEA, ' ',
                                      0xE4, 0xE5, 0xEB, 0xE0, '?',  ' ',  0xCE, 0xEA, 0xEE, 0xEB, 0xEE});
  EXPECT_EQ(DetectTextEncoding(cyrillic, teUndecided, bom), teCp1250 + 1);
  // ASCII letters with a few 0xE9 bytes: a Latin page; the default wins a tie.
  const std::string latin = "Le caf" + Bytes({0xE9}) + " est ferm" + Bytes({0xE9}) + " aujourd'hui";
  const TTextEncoding guess = GuessCodePage(latin, teUndecided);
  EXPECT_TRUE(guess == teCp1250 || guess == teCp1252 || guess == teCp1250 + 4 || guess == teCp1257) << guess;
  for (TTextEncoding e = teCp1250; e <= teCp1257; ++e) {
    if (ScoreCodePage(e, latin) == ScoreCodePage(guess, latin)) {
      EXPECT_EQ(GuessCodePage(latin, e), e);
    }
  }
}

TEST(PlainTextEncodings, Utf8CutAtTheEndOfABlockAndMalformedSequences) {
  // A sequence cut off by the end of the block still passes the test.
  EXPECT_TRUE(IsValidUtf8Block("caf\xC3"));
  EXPECT_TRUE(IsValidUtf8Block("\xE2\x82"));
  EXPECT_FALSE(IsValidUtf8Block("\xC3x"));
  EXPECT_FALSE(IsValidUtf8Block("a\x80"));
  // Malformed UTF-8 decodes to U+FFFD, never by lead bytes alone.
  struct {
    std::string Bytes;
    std::u32string Expected;
  } cases[] = {
      {"a\xC3\xA9z", U"aéz"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xC3z", U"\uFFFDz"},            // missing continuation byte
      {"\xE2\x82", U"\uFFFD"},          // cut at the end
      {"\xC0\xAF", U"\uFFFD"},          // overlong
      {"\xED\xA0\x80", U"\uFFFD"},      // surrogate value
      {"\x80\xBFx", U"\uFFFD\uFFFDx"},  // stray continuation bytes
      {"\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    std::u32string decoded;
    size_t pos = 0;
    char32_t ch;
    while (DecodeTextChar(c.Bytes, pos, teUtf8, ch)) decoded += ch;
    EXPECT_EQ(decoded, c.Expected);
  }
}

TEST(PlainTextReading, ParagraphsBreaksAndStyles) {
  struct {
    std::string Bytes;
    std::string Paragraphs;
    TLineBreakStyle Style;
  } cases[] = {
      {"a\r\nb", "a|/b|", lbCrLf},       {"a\n\nb", "a|/|/b|", lbLf},
      {"a\nb", "a|/b|", lbLf},  // a single LF is a Unix file
      {"a\rb", "a|/b|", lbCr},  // a single CR an old Mac file
      {"a\r\rb", "a|/|/b|", lbCr},       {"a\n\rb", "a|/b|", lbLfCr},
      {"a\r\nb\nc", "a|/b|/c|", lbCrLf},                                             // mixed
      {"abc", "abc|", lbCrLf},           {std::string("ab\0cd", 5), "ab|", lbCrLf},  // NUL ends the text
      {"a\x01\x02z", "az|", lbCrLf},  // other control characters are dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    TTextRead read(c.Bytes);
    ASSERT_TRUE(read.Ok);
    EXPECT_EQ(read.Paragraphs(), c.Paragraphs);
    EXPECT_EQ(DocFiles(*read.Doc).LineBreakStyle, c.Style);
  }
  // Special characters become their codes; the BOM is not text.
  TTextRead special(
      "\xEF\xBB\xBF"
      "a\tb\xC2\xA0"
      "c\x0C"
      "d");
  EXPECT_EQ(DocFiles(*special.Doc).TextEncoding, teUtf8Bom);
  TParText text(*DocCore(*special.Doc).GetPar(0));
  EXPECT_EQ(std::u16string(text.Text), std::u16string(u"a\x09"
                                                      u"b\x0B"
                                                      u"c\x08"
                                                      u"d\x02"));
}

TEST(PlainTextWriting, RoundTripsInEveryLineBreakStyleAndEncoding) {
  const std::u16string text = u"First line\r\n\r\nThird, with a tab\tand ünïcödé \U0001F600\r\nLast";
  for (TTextEncoding encoding : {teUtf8, teUtf8Bom, teUtf16LE, teUtf16BE}) {
    for (TLineBreakStyle style = 0; style < LineBreakStyleCount; ++style) {
      SCOPED_TRACE(testing::Message() << "encoding " << encoding << " style " << int(style));
      TTextRead source(Utf16ToUtf8(text));
      ASSERT_TRUE(source.Ok);
      const std::string written = source.Write(encoding, style);
      TTextRead again(written);
      ASSERT_TRUE(again.Ok);
      EXPECT_EQ(again.Paragraphs(), source.Paragraphs());
      EXPECT_EQ(DocFiles(*again.Doc).TextEncoding, encoding);
      EXPECT_EQ(DocFiles(*again.Doc).LineBreakStyle, style);
      EXPECT_EQ(again.Write(encoding, DocFiles(*again.Doc).LineBreakStyle), written);
    }
  }
}

TEST(PlainTextWriting, BytesOfEachStyleAndCodePages) {
  TTextRead read("a\nb");
  EXPECT_EQ(read.Write(teUtf8, lbCrLf), "a\r\nb");
  EXPECT_EQ(read.Write(teUtf8, lbCr), "a\rb");
  EXPECT_EQ(read.Write(teUtf8, lbLf), "a\nb");
  EXPECT_EQ(read.Write(teUtf8, lbLfCr), "a\n\rb");
  EXPECT_EQ(read.Write(teUtf16BE, lbCrLf), Bytes({0xFE, 0xFF, 0, 'a', 0, 13, 0, 10, 0, 'b'}));
  EXPECT_EQ(read.Write(teUtf16LE, lbLf), Bytes({0xFF, 0xFE, 'a', 0, 10, 0, 'b', 0}));
  // Greek letters written as Windows-1251 become the default character;
  // Cyrillic ones their bytes.
  TTextRead mixed("αβ Жx");
  EXPECT_EQ(mixed.Write(teCp1250 + 1, lbCrLf), Bytes({'?', '?', ' ', 0xC6, 'x'}));
  EXPECT_EQ(mixed.Write(teCp1252, lbCrLf), "?? ?x");
}

TEST(PlainTextWriting, OnlyAFinalBreakIsLeftOut) {
  // A paragraph without a mark keeps its last character.
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, "");
  AppendTextToParagraph(context, u"abc");
  std::string out;
  ASSERT_EQ(WritePlainText(doc, nullptr, teUtf8, lbCrLf, out), 0);
  EXPECT_EQ(out, "abc");
  AppendSpecialChar(context, chParMark);
  out.clear();
  ASSERT_EQ(WritePlainText(doc, nullptr, teUtf8, lbCrLf, out), 0);
  EXPECT_EQ(out, "abc");
  // Not for a file: the mark is written.
  out.clear();
  ASSERT_EQ(WritePlainText(doc, nullptr, teUtf8, lbCrLf, out, false), 0);
  EXPECT_EQ(out, "abc\r\n");
}

TEST(PlainTextWriting, FileWithUnixLineEndsKeepsThemOnSave) {
  // Read from a file and written back: the same bytes.
  TTempFolders folders;
  for (const std::string& bytes : {std::string("one\ntwo\nthree"), std::string("one\rtwo"), std::string("x\r\ny")}) {
    const std::string path = folders.Path("lines.txt");
    WriteFileBytes(path, bytes);
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocFiles(doc).WholeDocument = true;
    TDocOpeningOptions options;
    options.FileName = path;
    ASSERT_TRUE(DocFiles(doc).LoadDocument(options));
    std::string out;
    ASSERT_EQ(WritePlainText(doc, nullptr, DocFiles(doc).TextEncoding, DocFiles(doc).LineBreakStyle, out), 0);
    EXPECT_EQ(out, bytes);
  }
}

}  // namespace

}  // namespace plaintexttest
