/*
 * Checks the small building blocks that document readers share: normalizing language ids and field
 * text, appending text through a reader context, and repairing a style sheet once it is read. The
 * text tests append to the context's current paragraph, end it, then look at the paragraphs of a
 * headless document. The style tests fill a style list by hand, with numbers, toggles or broken
 * base links as a file might give them, run one fix-up over the list and compare each style. The
 * fix-ups work in place, so the expectations read the same list that was passed in.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "document/files/pipeline/PostLoad.h"
#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

namespace {

TEST(ReaderHelpers, LanguageIds) {
  // A bare primary language id gets 1024 added (9 + 1024 = 1033), a full id such as 1049 passes
  // through, and 300 and -5 fall back to 1024. Zero takes the default format's language instead.
  EXPECT_EQ(NormalizeLanguageId(9), 1033);
  EXPECT_EQ(NormalizeLanguageId(1049), 1049);
  EXPECT_EQ(NormalizeLanguageId(300), 1024);
  EXPECT_EQ(NormalizeLanguageId(-5), 1024);
  EXPECT_EQ(NormalizeLanguageId(0), GetDefaultCharFormat()[cpLanguage]);
}

TEST(ReaderHelpers, FieldPaths) {
  EXPECT_EQ(NormalizeFieldPath(u"C:/docs//a.rtf"), u"C:\\docs\\a.rtf");
  // The input has two backslashes, then four. Each pair becomes one in a single pass and the
  // output is not scanned again, so four leave two.
  EXPECT_EQ(NormalizeFieldPath(u"C:\\\\docs\\\\\\\\a"), u"C:\\docs\\\\a");
  EXPECT_EQ(NormalizeFieldPath(u""), u"");
}

TEST(ReaderHelpers, FieldFormatWords) {
  const struct {
    std::u16string In;
    std::u16string Out;
  } cases[] = {
      {u"PAGE \\* Arabe", u"PAGE \\* Arabic"},
      {u"PAGE \\* Arabe \\* \"Arabe\" \\* FUSIONFORMAT", u"PAGE \\* Arabic \\* \"Arabe\" \\* MERGEFORMAT"},
      {u"NUMPAGES \\* alfab\u00E9tico", u"NUMPAGES \\* alphabetic"},
      {u"Arabe \\* Arabe", u"Arabe \\* Arabic"},  // the field's name stays
      {u"PAGE \\* arabe", u"PAGE \\* arabe"},     // compared with case
      {u"PAGE \\* Arabesque", u"PAGE \\* Arabesque"},
  };
  for (const auto& c : cases) {
    // The translation edits its argument in place, so it works on a copy and the table entry stays
    // readable for the failure message.
    std::u16string s = c.In;
    TranslateFieldFormatWords(s);
    EXPECT_EQ(s, c.Out);
  }
}

TEST(ReaderHelpers, FieldsThatStartAParagraph) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TPar& par = *DocCore(doc).GetPar(0);
  // Neither a formatting code nor another field's start counts as content, so fields 7 and 8 both
  // start the paragraph. The letter x does count, which rules out field 9.
  par.AppendCode(cpBold, 1);
  par.AppendCode(icFieldStart, 7);
  par.AppendCode(icFieldStart, 8);
  par.AppendText(u"x");
  par.AppendCode(icFieldStart, 9);
  EXPECT_TRUE(FieldStartsParagraph(par, 7));
  EXPECT_TRUE(FieldStartsParagraph(par, 8));
  EXPECT_FALSE(FieldStartsParagraph(par, 9));
  TPar& other = *DocCore(doc).NewPar();
  // A tab is stored as a code too, but it is visible content, unlike the bold code above, so the
  // field after it no longer starts the paragraph.
  other.AppendCode(icSpecialChar, chTab);
  other.AppendCode(icFieldStart, 7);
  EXPECT_FALSE(FieldStartsParagraph(other, 7));
  // NewPar's paragraph was not put into the document here, so the test has to free it.
  delete &other;
}

TEST(ReaderHelpers, CellDefinitionAndText) {
  TTableCell cell;
  // Filling the cell with a pattern first makes any checked field that the reset leaves untouched
  // show up as 0x55 bytes instead of passing by luck.
  std::memset(static_cast<void*>(&cell), 0x55, sizeof cell);
  ResetCellDefinition(cell);
  EXPECT_EQ(cell.RightEdge, UndefinedProp);
  EXPECT_EQ(cell.Padding[3], UndefinedProp);
  EXPECT_EQ(cell.BgColor, AutoColor);
  EXPECT_EQ(cell.PatternColor, UndefinedProp);
  EXPECT_EQ(cell.Shading, -1);
  EXPECT_EQ(cell.Merged, 0);
  EXPECT_EQ(cell.Borders[2].Color, AutoColor);
  EXPECT_EQ(cell.Borders[2].Width, 0);

  const TDocPtr docOwner{NewHeadlessDoc()};

  TDoc& doc = *docOwner;
  TReaderContext context(doc, "");
  // The length is given because the text holds a null, at which a construction from the pointer
  // alone would stop after "a". Characters 0 and 1 are dropped, here and in the single-character
  // call below.
  AppendTextToParagraph(context, std::u16string(u"a\u0000b\u0001c", 5));
  AppendCharToParagraph(context, 1);
  AppendSpecialChar(context, chTab);
  AppendReaderParagraph(context);
  AppendCharToParagraph(context, u'd');
  ASSERT_EQ(DocCore(doc).ParCount(), 2);
  EXPECT_EQ(DocCore(doc).StoryCounts[stMain], 2);
  // Four characters remain: a, b, c and the tab.
  EXPECT_EQ(DocCore(doc).GetPar(0)->CharCount, 4);
  TParText first(*DocCore(doc).GetPar(0));
  EXPECT_EQ(std::u16string(first.Text), u"abc\t");
  EXPECT_EQ(context.CurrentPar, DocCore(doc).GetPar(1));
}

// An ended paragraph keeps only the memory its text takes; its text and
// the next paragraph's stay whole.
TEST(ReaderHelpers, EndedParagraphTextIsFitted) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, "");
  const std::u16string words(150, u'w');
  AppendTextToParagraph(context, words);
  TPar& ended = *context.CurrentPar;
  // Without spare capacity at this point the check after the paragraph's end would pass even if
  // nothing were trimmed.
  ASSERT_GT(ended.Text->Capacity(), ended.Text->Length());
  const uint8_t* block = ended.Text->ConstData();
  AppendReaderParagraph(context);
  EXPECT_EQ(ended.Text->Capacity(), ended.Text->Length());
  // The next paragraph is written into the block the ended one grew.
  EXPECT_EQ(context.CurrentPar->Text->ConstData(), block);
  AppendTextToParagraph(context, u"next");
  // Four characters fit into the block taken over from 150, so appending does not reallocate and
  // the address stays.
  EXPECT_EQ(context.CurrentPar->Text->ConstData(), block);
  // The last paragraph was never ended by a following one, so its spare capacity is still there
  // until this call trims it.
  FitParagraphTexts(doc);
  ASSERT_EQ(DocCore(doc).ParCount(), 2);
  EXPECT_EQ(std::u16string(TParText(*DocCore(doc).GetPar(0)).Text), words);
  EXPECT_EQ(std::u16string(TParText(*DocCore(doc).GetPar(1)).Text), u"next");
  EXPECT_EQ(DocCore(doc).GetPar(1)->Text->Capacity(), DocCore(doc).GetPar(1)->Text->Length());
}

// A reader context takes a read buffer as its input: the bounded reader
// covers the input only, and zeros follow it whatever the buffer held
// there or however short it was.
TEST(ReaderHelpers, ContextTakesAPaddedBuffer) {
  const std::string input = "{\\rtf1 abc}";
  for (const size_t extra : {size_t(0), size_t(3), ReaderInputPadding, ReaderInputPadding + 5}) {
    SCOPED_TRACE(extra);
    std::vector<uint8_t> buffer(input.begin(), input.end());
    // The filler is not zero, so the zeros found after the input must have been written by the
    // context. With extra 0 or 3 the buffer is also too short and has to grow.
    buffer.resize(input.size() + extra, 0xEE);
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    TReaderContext context(doc, std::move(buffer), input.size());
    EXPECT_EQ(context.Input(), input);
    EXPECT_EQ(context.In.Size(), input.size());
    const char* after = context.Input().data() + input.size();
    for (size_t i = 0; i < ReaderInputPadding; ++i) EXPECT_EQ(after[i], 0) << i;
  }
}

TEST(ReaderHelpers, StyleNumbersBecomeIndexes) {
  TStyleList styles;
  for (int n : {10, 20, 10}) {
    TStyle* s = styles.NewStyle();
    s->RtfStyleNumber = n;
    s->Next = 20;
    // Count() is read before the append, so the names are S0, S1 and S2, distinct although two
    // styles share number 10.
    s->InternalName = u"S" + std::u16string(1, char16_t(u'0' + styles.Count()));
    styles.Append(s);
  }
  EXPECT_EQ(StyleIndexByNumber(styles, 10), 2);  // searched from the last
  EXPECT_EQ(StyleIndexByNumber(styles, 99), 0);
  MapStyleNumbersToIndexes(styles);
  for (int i = 0; i < 3; ++i) {
    // Next held the number 20, which belongs to the style at index 1. Each style's own ppStyle
    // becomes its index as well.
    EXPECT_EQ(styles.Style(i)->Next, 1);
    EXPECT_EQ(ParFormatGetProp(styles.Style(i)->ParFormat, ppStyle), i);
  }
}

TEST(ReaderHelpers, StyleCyclesAreCut) {
  TStyleList styles;
  for (int i = 0; i < 5; ++i) styles.Append(styles.NewStyle());
  styles.Style(0)->BasedOn = 0;  // itself
  styles.Style(1)->BasedOn = 2;  // 1 and 2 on each other
  styles.Style(2)->BasedOn = 1;
  styles.Style(3)->BasedOn = 1;   // into the cycle
  styles.Style(4)->BasedOn = 99;  // outside the list
  FixStyleInheritance(styles, GetDefaultCharFormat(), GetDefaultParFormat());
  EXPECT_EQ(styles.Style(0)->BasedOn, NoStyle);
  // Comparing the two conditions with != demands that exactly one link of the cycle is cut; which
  // one is left open.
  EXPECT_TRUE((styles.Style(1)->BasedOn == NoStyle) != (styles.Style(2)->BasedOn == NoStyle));
  EXPECT_EQ(styles.Style(3)->BasedOn, 1);
  EXPECT_EQ(styles.Style(4)->BasedOn, NoStyle);
  // Empty names got names of their own.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(styles.Style(i)->InternalName.empty());
}

TEST(ReaderHelpers, StyleTogglesAreResolved) {
  TStyleList styles;
  for (int i = 0; i < 4; ++i) styles.Append(styles.NewStyle());
  styles.Style(0)->CharFormat[cpBold] = 1;
  styles.Style(1)->BasedOn = 0;
  // 129 means the opposite of what the style inherits. Along the chain 0, 1, 3 bold therefore
  // reads 1, 0, 1.
  styles.Style(1)->CharFormat[cpBold] = 129;  // not bold: the base is bold
  styles.Style(2)->CharFormat[cpBold] = 129;  // bold: the default is not
  styles.Style(2)->CharFormat[cpItalic] = 5;  // no toggle: undefined
  styles.Style(3)->BasedOn = 1;
  styles.Style(3)->CharFormat[cpBold] = 129;  // the opposite of the resolved base
  ParFormatSetProp(styles.Style(3)->ParFormat, ppKeepWithNext, 127);
  FixStyleInheritance(styles, GetDefaultCharFormat(), GetDefaultParFormat());
  EXPECT_EQ(styles.Style(1)->CharFormat[cpBold], 0);
  EXPECT_EQ(styles.Style(2)->CharFormat[cpBold], 1);
  EXPECT_EQ(styles.Style(2)->CharFormat[cpItalic], UndefinedProp);
  EXPECT_EQ(styles.Style(3)->CharFormat[cpBold], 1);
  EXPECT_EQ(ParFormatGetProp(styles.Style(3)->ParFormat, ppKeepWithNext), 1);
}

// A chain of many styles resolves without deep recursion.
TEST(ReaderHelpers, LongStyleChains) {
  TStyleList styles;
  const int count = 20000;
  for (int i = 0; i < count; ++i) {
    TStyle* s = styles.NewStyle();
    // The first style gets -1, which is no index, so the chain starts there; every other style
    // rests on the one before it.
    s->BasedOn = i - 1;
    s->CharFormat[cpBold] = 129;
    s->InternalName = u"S" + std::u16string(1, char16_t(0x4E00 + i));
    styles.Append(s);
  }
  std::vector<bool> resolved(count, false);
  // Starting at the last style with nothing resolved forces the walk through the whole chain in
  // one call.
  ResolveStyleToggles(styles, count - 1, resolved, GetDefaultCharFormat(), GetDefaultParFormat());
  EXPECT_EQ(styles.Style(0)->CharFormat[cpBold], 1);
  // Bold alternates from 1 at style 0, so style i has (i + 1) % 2; for the last one that is 20000
  // % 2 = 0.
  EXPECT_EQ(styles.Style(count - 1)->CharFormat[cpBold], count % 2);
}

// The fix-up of a sheet with a chain of 20,000 styles: toggles resolved
// along the chain, and chains cut at the bound, each cut style carrying the
// formats of the bases it lost.
TEST(ReaderHelpers, DeepStyleChainsAreCutAndKeepTheirFormats) {
  TStyleList styles;
  const int count = 20000;
  for (int i = 0; i < count; ++i) {
    TStyle* s = styles.NewStyle();
    s->BasedOn = i - 1;
    s->CharFormat[cpBold] = 129;
    // Italic is set at style 0 alone and the size at style 1 alone, so a style cut off further up
    // shows them only if the cut copied them down.
    if (i == 0) s->CharFormat[cpItalic] = 1;
    if (i == 1) s->CharFormat[cpSize] = 28;
    s->InternalName = u"S" + std::u16string(1, char16_t(0x4E00 + i));
    styles.Append(s);
  }
  FixStyleInheritance(styles, GetDefaultCharFormat(), GetDefaultParFormat());
  for (int i = 0; i < count; ++i) {
    int depth = 0;
    for (int32_t b = styles.Style(i)->BasedOn; b != NoStyle; b = styles.Style(b)->BasedOn) ++depth;
    ASSERT_LE(depth, MaxStyleChainDepth) << i;
    TCharFormat f;
    ApplyStyleChain(*styles.Style(i), &f, nullptr, scOnlyDefined);
    ASSERT_EQ(f[cpBold], (i + 1) % 2) << i;
    ASSERT_EQ(f[cpItalic], 1) << i;
    ASSERT_EQ(f[cpSize], i >= 1 ? 28 : UndefinedProp) << i;
  }
  // Style i starts with i bases below it, so the first one past the bound is MaxStyleChainDepth +
  // 1. It loses its base and becomes the foot of a new chain for the next style.
  EXPECT_EQ(styles.Style(MaxStyleChainDepth + 1)->BasedOn, NoStyle);
  EXPECT_EQ(styles.Style(MaxStyleChainDepth + 2)->BasedOn, MaxStyleChainDepth + 1);
}

}  // namespace
