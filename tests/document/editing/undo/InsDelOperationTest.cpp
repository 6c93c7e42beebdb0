#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/UndoRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/objects/Field.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/TextCheckpoints.h"
#include "tests/document/editing/undo/UndoTestSupport.h"

namespace insdeloperationtest {

namespace {

TTextPos Pos(int32_t par, int32_t offset) { return MakePos(par, offset); }

// Deletes a range as one operation, checks the result, then that undo
// brings back every byte and redo the result again.
struct TDeletionCase {
  const char* Name;
  const char* Doc;
  int Story;
  TTextPos Start, End;
  const char* After;
};

TEST(InsDelRecord, DeletionsUndoAndRedoByteForByte) {
  const TDeletionCase cases[] = {
      {"within one paragraph", "abcdef\nnext", stMain, Pos(0, 1), Pos(0, 4), "aef\nnext"},
      // The joined paragraph has the second paragraph's format; undo gives
      // each its own back.
      {"middle to middle", "[left=720]first one\n[align=2]second one", stMain, Pos(0, 3), Pos(1, 4),
       "[align=2]firnd one"},
      // The bold start goes with the deletion; the text behind stays plain.
      {"bold start at offset 0", "{b}bo{/b}ld plain", stMain, Pos(0, 0), Pos(0, 2), "{b}{/b}ld plain"},
      {"codes around the range stay", "a{i}bc{size=30}d{/i}e", stMain, Pos(0, 1), Pos(0, 3), "a{i}{size=30}d{/i}e"},
      // Codes inside the range leave with it; the text behind keeps its
      // format through codes at the cut.
      {"codes inside the range", "ab{b}cd", stMain, Pos(0, 1), Pos(0, 3), "a{b}d"},
      {"codes inside a range over two paragraphs", "one{i}two\nthr{b}ee", stMain, Pos(0, 4), Pos(1, 4),
       "one{i}t{b}{/i}e"},
      {"over three paragraphs", "one\ntwo\nthree\nfour", stMain, Pos(0, 1), Pos(2, 2), "oree\nfour"},
      {"whole paragraphs at the end of the document", "[left=1]one\n[left=2]two\n[left=3]three", stMain, Pos(1, 0),
       Pos(3, 0), "[left=1]one"},
      {"whole paragraphs at the end of the footnotes", "main\n#footnotes\nn1\n[align=1]n2\n#headers\nh", stFootnotes,
       Pos(2, 0), Pos(3, 0), "main\nn1\nh"},
      {"across paragraphs of the headers", "main\n#headers\nh1\nh2", stHeadersFooters, Pos(1, 1), Pos(2, 1),
       "main\nh2"},
  };
  for (const TDeletionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d(c.Doc);
    TDoc& doc = d.Doc();
    const std::string before = Snapshot(doc);
    const std::string described = d.T().DescribeAll();
    RunOperation(doc, [&] { Record(new TInsDelOperation(doc, c.Story, c.Start, c.End)); });
    EXPECT_EQ(d.T().DescribeAll(), c.After);
    const std::string deleted = Snapshot(doc);
    DocUndo(doc).Undo();
    EXPECT_EQ(d.T().DescribeAll(), described);
    EXPECT_TRUE(Snapshot(doc) == before);
    DocUndo(doc).Redo();
    EXPECT_TRUE(Snapshot(doc) == deleted);
    DocUndo(doc).Undo();
    EXPECT_TRUE(Snapshot(doc) == before);
  }
}

// Laying the joined paragraph out normalises it, and drops the codes at the
// join that repeat the format in effect there; the paragraph that comes
// back on undo still starts in the format its text had.
TEST(InsDelRecord, AParagraphThatComesBackAfterItsJoinWasNormalisedKeepsItsFormat) {
  TUndoTestDoc d("{b}one\n{b}two{/b} plain\nthird");
  TDoc& doc = d.Doc();
  const std::string described = d.T().DescribeAll();
  RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, Pos(0, 3), Pos(1, 0))); });
  DocCore(doc).GetPar(0)->Normalize();
  DocUndo(doc).Undo();
  EXPECT_EQ(d.T().DescribeAll(), described);
  DocUndo(doc).Redo();
  DocUndo(doc).Undo();
  EXPECT_EQ(d.T().DescribeAll(), described);
}

// The same within one paragraph: tidying drops the codes that gave the
// deleted text its format, and the text that comes back keeps it.
TEST(InsDelRecord, TextThatComesBackAfterItsParagraphWasNormalisedKeepsItsFormat) {
  for (const char* text : {"{b}a{/b}b", "x {b}a{/b}b", "x {b}{i}a{/i}b{/b}"}) {
    SCOPED_TRACE(text);
    TUndoTestDoc d(text);
    TDoc& doc = d.Doc();
    DocCore(doc).GetPar(0)->Normalize();
    const std::string described = d.T().DescribeAll();
    const int32_t at = described[0] == 'x' ? 2 : 0;
    RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, Pos(0, at), Pos(0, at + 1))); });
    DocCore(doc).GetPar(0)->Normalize();
    DocUndo(doc).Undo();
    DocCore(doc).GetPar(0)->Normalize();
    EXPECT_EQ(d.T().DescribeAll(), described);
    DocUndo(doc).Redo();
    DocUndo(doc).Undo();
    DocCore(doc).GetPar(0)->Normalize();
    EXPECT_EQ(d.T().DescribeAll(), described);
  }
}

// A deletion across paragraphs from a paragraph's first character: the
// joined paragraph is normalised, which drops the codes that gave the
// removed text its format; the text that comes back keeps it.
TEST(InsDelRecord, ParagraphsRemovedFromTheirFirstCharacterComeBackWithTheirFormat) {
  struct TCase {
    const char* Doc;
    TTextPos Start, End;
  };
  const TCase cases[] = {
      {"plain\n{b}Title\nbody", Pos(1, 0), Pos(2, 0)},
      {"plain\n{size=40}{b}Title\n{i}body", Pos(1, 0), Pos(2, 2)},
      {"{b}{i}Title\nsub\nbody", Pos(0, 0), Pos(2, 0)},
      {"x{b}Title\nbody", Pos(0, 1), Pos(1, 0)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Doc);
    TUndoTestDoc d(c.Doc);
    TDoc& doc = d.Doc();
    const std::string described = d.T().DescribeAll();
    RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, c.Start, c.End)); });
    DocCore(doc).GetPar(c.Start.Par)->Normalize();
    DocUndo(doc).Undo();
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) DocCore(doc).GetPar(p)->Normalize();
    EXPECT_EQ(d.T().DescribeAll(), described);
    DocUndo(doc).Redo();
    DocCore(doc).GetPar(c.Start.Par)->Normalize();
    DocUndo(doc).Undo();
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) DocCore(doc).GetPar(p)->Normalize();
    EXPECT_EQ(d.T().DescribeAll(), described);
  }
}

// Tidying a paragraph moves its field marks before the format codes
// beside them and drops redundant codes, so the bytes a record noted no
// longer match: the field marks at the stretch's ends still go with it
// (a pasted field's end mark, a joined paragraph's hyperlink start) and
// those of the text around it stay.
TEST(InsDelRecord, FieldMarksAtTheEndsOfAStretchGoWithItAfterTidying) {
  const struct {
    const char* Name;
    const char* Doc;
    TTextPos Start, End;  // a removal; an insertion at Start when Text is set
    const char* Text;
  } cases[] = {
      {"join before a paragraph that starts with a field", "{b}{<m}ab{>m}\n{<n}cd{>n}", Pos(0, 2), Pos(1, 0), nullptr},
      {"inserted text that ends with a field's end", "{i}xy z", Pos(0, 2), Pos(0, 2), "{i}A{<k}B{>k}"},
      {"inserted paragraphs whose last ends with a field's end", "{i}xy z", Pos(0, 2), Pos(0, 2), "{i}A\nB{<k}C{>k}"},
      {"inserted text with a field's start behind another's end", "{<m}xy{>m} z", Pos(0, 2), Pos(0, 2),
       "{<k}{b}{b}AB{/b}{>k}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d(c.Doc);
    TDoc& doc = d.Doc();
    auto tidy = [&] {
      for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) DocCore(doc).GetPar(p)->Normalize();
    };
    tidy();
    const std::string described = d.T().DescribeAll();
    std::unique_ptr<TMemory> text = c.Text ? d.Text(c.Text) : nullptr;
    RunOperation(doc, [&] {
      Record(text ? new TInsDelOperation(doc, stMain, c.Start, *text)
                  : new TInsDelOperation(doc, stMain, c.Start, c.End));
    });
    tidy();
    const std::string edited = d.T().DescribeAll();
    for (int round = 0; round < 2; ++round) {
      DocUndo(doc).Undo();
      tidy();
      EXPECT_EQ(d.T().DescribeAll(), described);
      DocUndo(doc).Redo();
      tidy();
      EXPECT_EQ(d.T().DescribeAll(), edited);
    }
  }
}

// The field index after a stretch goes in or out, and after each undo and
// redo: every field and range it serves is what a rebuild from the text
// finds.  A stretch within one paragraph without field marks updates only
// that paragraph's positions; any other change (marks in the stretch,
// paragraphs joined or split) rebuilds the index.
TEST(InsDelRecord, TheFieldIndexFollowsEveryStretch) {
  const struct {
    const char* Name;
    TTextPos Start, End;  // a removal; an insertion at Start when Text is set
    const char* Text;
  } cases[] = {
      {"typed before a field", Pos(0, 1), Pos(0, 1), "XY"},
      {"typed inside a field", Pos(0, 3), Pos(0, 3), "XY"},
      {"typed in a paragraph without marks", Pos(2, 1), Pos(2, 1), "XY"},
      {"removed before a field", Pos(0, 0), Pos(0, 2), nullptr},
      {"removed around a whole field", Pos(0, 1), Pos(0, 5), nullptr},
      {"inserted text holding a field", Pos(0, 1), Pos(0, 1), "A{<k}B{>k}"},
      {"inserted text holding a field, in a paragraph without marks", Pos(2, 1), Pos(2, 1), "{<k}B{>k}"},
      {"inserted paragraph break", Pos(0, 1), Pos(0, 1), "A\nB"},
      {"removed paragraph break", Pos(0, 5), Pos(1, 1), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d("ab{<m}cd{>m}ef\nxy{<n}z{>n}\nplain");
    TDoc& doc = d.Doc();
    // The index as served, then as a rebuild from the text finds it.
    auto served = [&] {
      std::string out;
      for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
        const TTextRange& r = DocFields(doc).GetField(i)->Range;
        out += std::to_string(r.Start.Pos.Par) + "," + std::to_string(r.Start.Pos.Offset) + "-" +
               std::to_string(r.End.Pos.Par) + "," + std::to_string(r.End.Pos.Offset) + " ";
      }
      return out;
    };
    auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      const std::string kept = served();
      DocCore(doc).SetMode(mfFieldIndexDirty, true);
      EXPECT_EQ(kept, served());
    };
    check("before");
    std::unique_ptr<TMemory> text = c.Text ? d.Text(c.Text) : nullptr;
    RunOperation(doc, [&] {
      Record(text ? new TInsDelOperation(doc, stMain, c.Start, *text)
                  : new TInsDelOperation(doc, stMain, c.Start, c.End));
    });
    check("done");
    for (int round = 0; round < 2; ++round) {
      DocUndo(doc).Undo();
      check("undone");
      DocUndo(doc).Redo();
      check("redone");
    }
  }
}

// A deletion of a paragraph's whole text leaves the codes that began it
// beside those of the text behind it.  Tidying, or the records of a paste
// that came and went there, may leave those codes of the same length but
// in another order: the text that comes back keeps its own format, not the
// format of what stood behind it.
TEST(InsDelRecord, TextComesBackInItsFormatWhenTheCodesAtItsPlaceWereReordered) {
  // The text of the paragraph, each character with its format.
  auto formatted = [](TDoc& doc) {
    const TMemory& text = *DocCore(doc).GetPar(0)->Text;
    std::vector<std::pair<char16_t, std::vector<int32_t>>> out;
    for (int32_t n = 0; n + 1 < DocCore(doc).GetParLength(0); ++n) {
      const int32_t byte = FindCharPlace(text, n).Byte;
      const TCharFormat f = CharFormatAtByte(text, byte);
      out.emplace_back(DocCore(doc).GetParChar(0, n), std::vector<int32_t>(f.Props, f.Props + CharPropCount));
    }
    return out;
  };
  for (const char* original : {"{ul=1}oth{b}x", "{i}{size=30}oth{b}{strike}x"}) {
    SCOPED_TRACE(original);
    TUndoTestDoc d(original);
    TDoc& doc = d.Doc();
    const auto before = formatted(doc);
    RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, Pos(0, 0), Pos(0, 3))); });
    // The first and the last code at the place change places.
    TMemory& text = *DocCore(doc).GetPar(0)->Text;
    const int32_t last = FindCharPlace(text, 0).Byte - InlineCodeSize;
    ASSERT_GT(last, 0);
    std::swap_ranges(text.Data(), text.Data() + InlineCodeSize, text.Data() + last);
    DocUndo(doc).Undo();
    EXPECT_TRUE(formatted(doc) == before) << d.T().DescribeAll();
  }
}

// A record finds its stretch again at the byte it noted only while that
// byte stands behind the same characters.  Codes that moved from before the
// stretch to behind it since (the paragraph's length, and the codes beside
// the byte, the same) leave another character at that byte: the record
// takes, or puts back, its own characters all the same, and never cuts a
// code in two.  (A session's redo of a join took eight characters for the
// one space it had taken, and the join after it left a paragraph mark
// inside the paragraph, which the painting of the redo then ran past.)
TEST(InsDelRecord, StretchIsFoundByItsCharactersWhenCodesMovedPastItsByte) {
  // The codes in front of the text go behind its first eleven characters.
  auto moveLeadingCodes = [](TDoc& doc) {
    TMemory& text = *DocCore(doc).GetPar(0)->Text;
    const int32_t codes = FindCharPlace(text, 0).Byte;
    ASSERT_EQ(codes, 2 * InlineCodeSize);
    const std::vector<uint8_t> taken(text.Data(), text.Data() + codes);
    text.DeleteBytes(0, codes);
    text.InsertBytes(taken.data(), FindCharPlace(text, 11).Byte, codes);
    DocCore(doc).GetPar(0)->TextChanged();
  };
  for (const bool redo : {true, false}) {
    SCOPED_TRACE(redo ? "the redo of a deletion" : "the undo of a deletion");
    TUndoTestDoc d("{b}{i}abcdefghijklmno\nnext");
    TDoc& doc = d.Doc();
    RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, Pos(0, 2), Pos(0, 3))); });
    if (redo) DocUndo(doc).Undo();
    moveLeadingCodes(doc);
    if (redo) {
      DocUndo(doc).Redo();
      EXPECT_EQ(d.T().DescribeAll(), "abdefghijk{b}{i}lmno\nnext");
    } else {
      DocUndo(doc).Undo();
      // The character comes back in its own format.
      EXPECT_EQ(d.T().DescribeAll(), "ab{b}{i}c{/b}{/i}defghijkl{b}{i}mno\nnext");
    }
    EXPECT_EQ(DocCore(doc).GetPar(0)->CharCount, redo ? 15 : 16);
  }
}

// Typed text that comes back at the byte it noted brings its own codes;
// the code that closed it stood behind it, outside the stretch, and went
// with another edit since while the paragraph kept its length and the
// codes beside that byte.  The text behind the stretch gets the format it
// had beside the stretch back.  (A session's redo of a replacement left
// the text behind the typed space in the space's size.)
TEST(InsDelRecord, TextBehindARedoneStretchKeepsItsFormatWhenTheClosingCodeWent) {
  TUndoTestDoc d("{b}a{/b}b\nnext");
  TDoc& doc = d.Doc();
  std::unique_ptr<TMemory> typed = d.Text("{b}x");
  RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, Pos(0, 1), *typed)); });
  ASSERT_EQ(d.T().DescribeAll(), "{b}a{b}x{/b}b\nnext");
  DocUndo(doc).Undo();
  ASSERT_EQ(d.T().DescribeAll(), "{b}a{/b}b\nnext");
  // The closing code and the opening one change places.
  TMemory& text = *DocCore(doc).GetPar(0)->Text;
  std::swap_ranges(text.Data(), text.Data() + InlineCodeSize, text.Data() + InlineCodeSize + 2);
  ASSERT_EQ(d.T().DescribeAll(), "{/b}a{b}b\nnext");
  DocCore(doc).GetPar(0)->TextChanged();
  DocUndo(doc).Redo();
  EXPECT_EQ(d.T().DescribeAll(), "{/b}a{b}x{b}{/b}b\nnext");
}

// Typed text brought its own closing code, in front of a code that
// stood behind the insertion point.  Another record's undo may put those
// two codes in the other order (a run of the same length behind the same
// characters): the undo of the typing then takes its own characters and
// leaves the format of the text behind it, here the paragraph mark's, as
// it was.  (A session's undo of everything took the code behind the typed
// character with it, and the redo of the paste before it came back in
// another size.)
TEST(InsDelRecord, TypedTextGoesWithoutTheCodeBehindItWhenTheCodesThereWereReordered) {
  TUndoTestDoc d("ab{i}\nnext");
  TDoc& doc = d.Doc();
  auto markFormat = [&] {
    const TMemory& text = *DocCore(doc).GetPar(0)->Text;
    const TCharFormat f = CharFormatAtByte(text, text.Length());
    return std::vector<int32_t>(f.Props, f.Props + CharPropCount);
  };
  const auto before = markFormat();
  std::unique_ptr<TMemory> typed = d.Text("{b}x{/b}");
  RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, Pos(0, 2), *typed)); });
  ASSERT_EQ(d.T().DescribeAll(), "ab{b}x{/b}{i}\nnext");
  // The typed text's closing code and the italic code change places.
  TMemory& text = *DocCore(doc).GetPar(0)->Text;
  const int32_t behind = FindCharPlace(text, 3).Byte - 2 * InlineCodeSize;
  std::swap_ranges(text.Data() + behind, text.Data() + behind + InlineCodeSize, text.Data() + behind + InlineCodeSize);
  DocCore(doc).GetPar(0)->TextChanged();
  ASSERT_EQ(d.T().DescribeAll(), "ab{b}x{i}{/b}\nnext");
  DocUndo(doc).Undo();
  EXPECT_EQ(DocCore(doc).GetParLength(0), 3);
  EXPECT_TRUE(markFormat() == before) << d.T().DescribeAll();
}

TEST(InsDelRecord, InsertionsUndoAndRedoByteForByte) {
  const struct {
    const char* Name;
    const char* Doc;
    int Story;
    TTextPos At;
    const char* Text;
    const char* After;
  } cases[] = {
      {"within one paragraph", "abc", stMain, Pos(0, 1), "{b}XY{/b}", "a{b}XY{/b}bc"},
      {"at a paragraph start behind its codes", "{i}abc", stMain, Pos(0, 0), "Z", "{i}Zabc"},
      {"with breaks and formats", "[left=5]abcd\nnext", stMain, Pos(0, 2), "X\n[align=2]Y\nZ",
       "[left=5]abX\n[align=2]Y\n[left=5]Zcd\nnext"},
      {"a break alone", "[left=5]abcd", stMain, Pos(0, 2), "\n", "[left=5]ab\n[left=5]cd"},
      {"whole paragraphs behind the main text", "main\n#footnotes\nnote", stMain, Pos(1, 0), "[align=1]p1\np2\n",
       "main\n[align=1]p1\n[align=1]p2\nnote"},
      // The start mark of a bookmark at the insertion point stays in the
      // document when the insertion is undone.
      {"behind a bookmark's start mark", "ab{<m}cd{>m}", stMain, Pos(0, 2), "XY", "ab{<m}XYcd{>m}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d(c.Doc);
    TDoc& doc = d.Doc();
    const std::string before = Snapshot(doc);
    std::unique_ptr<TMemory> text = d.Text(c.Text);
    TInsDelOperation* record = nullptr;
    RunOperation(doc, [&] {
      record = new TInsDelOperation(doc, c.Story, c.At, *text);
      Record(record);
    });
    EXPECT_EQ(d.T().DescribeAll(), c.After);
    const std::string inserted = Snapshot(doc);
    DocUndo(doc).Undo();
    EXPECT_TRUE(Snapshot(doc) == before) << d.T().DescribeAll();
    DocUndo(doc).Redo();
    EXPECT_TRUE(Snapshot(doc) == inserted) << d.T().DescribeAll();
  }
}

TEST(InsDelRecord, ReportsTheEndAfterAnInsertionAndTheStartAfterARemoval) {
  TUndoTestDoc d("abcd\nefgh");
  TDoc& doc = d.Doc();
  std::unique_ptr<TMemory> text = d.Text("X\nYZ");
  TInsDelOperation record(doc, stMain, Pos(0, 1), *text);
  record.Redo();
  EXPECT_EQ(record.ReportedPosition(), Pos(1, 2));
  EXPECT_EQ(record.Breaks, 1);
  record.Undo();
  EXPECT_EQ(record.ReportedPosition(), Pos(0, 1));
  EXPECT_EQ(d.T().DescribeAll(), "abcd\nefgh");
}

TEST(InsDelRecord, SectionBreaksTakeTheirSectionsOutAndBackWithTheirSettings) {
  TUndoTestDoc d("one{S}\ntwo{S}\nthree\nfour");
  TDoc& doc = d.Doc();
  TSection* first = DocSections(doc).GetSection(0);
  TSection* second = DocSections(doc).GetSection(1);
  const std::string before = Snapshot(doc);
  // From the middle of the first section into the third.
  RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, Pos(0, 1), Pos(2, 2))); });
  EXPECT_EQ(DocSections(doc).SectionCount(), 1);
  DocSections(doc).UpdateSectionTable();
  EXPECT_EQ(DocSections(doc).GetSection(0)->FirstPar, 0);
  DocUndo(doc).Undo();
  ASSERT_EQ(DocSections(doc).SectionCount(), 3);
  EXPECT_EQ(DocSections(doc).GetSection(0), first);
  EXPECT_EQ(DocSections(doc).GetSection(1), second);
  EXPECT_EQ(first->PageParams.PageWidth, 10000);
  EXPECT_EQ(second->PageParams.PageWidth, 10001);
  EXPECT_TRUE(Snapshot(doc) == before);
  DocUndo(doc).Redo();
  EXPECT_EQ(DocSections(doc).SectionCount(), 1);
  DocUndo(doc).Undo();
  // The paragraph that survives a deletion ends with the last paragraph's
  // break, whose section stays.
  RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, Pos(0, 1), Pos(1, 1))); });
  ASSERT_EQ(DocSections(doc).SectionCount(), 2);
  EXPECT_EQ(DocSections(doc).GetSection(0), second);
  EXPECT_EQ(d.T().DescribeAll().substr(0, 4), "owo{");
  DocUndo(doc).Undo();
  EXPECT_TRUE(Snapshot(doc) == before);
  DocUndo(doc).Redo();
  DocUndo(doc).Undo();
  DocUndo(doc).ClearRedoList();
  EXPECT_EQ(DocSections(doc).SectionCount(), 3);

  // A new section comes in with its break and leaves with it; cut away
  // while parked in the record, it is freed.
  TSection* added = new TSection(&doc);
  const uint32_t handle = added->Handle();
  std::unique_ptr<TMemory> text = d.Text("X{sect=" + std::to_string(handle) + "}\nY");
  RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, Pos(2, 1), *text)); });
  ASSERT_EQ(DocSections(doc).SectionCount(), 4);
  EXPECT_EQ(DocSections(doc).GetSection(2), added);
  DocUndo(doc).Undo();
  EXPECT_EQ(DocSections(doc).SectionCount(), 3);
  EXPECT_EQ(TSection::FromHandle(handle), added);
  DocUndo(doc).ClearRedoList();
  EXPECT_EQ(TSection::FromHandle(handle), nullptr);
  EXPECT_TRUE(Snapshot(doc) == before);
}

}  // namespace

// An edit within the paragraph whose plain text is cached mends the cached
// text in place (the cache keeps the paragraph), and so do undo and redo;
// the text always equals the one made afresh from the paragraph's codes.
// A change of character format keeps the plain text as it is.
TEST(InsDelRecord, TheCachedTextOfTheEditedParagraphIsMendedInPlace) {
  auto fresh = [](TPar& par) {
    ClearParTextCache();
    TParText text(par);
    const std::u16string out(text.Text, static_cast<size_t>(par.CharCount));
    CacheParText(&par);
    return out;
  };
  auto cached = [](TPar& par) {
    EXPECT_EQ(CachedTextPar(), &par);
    TParText text(par);
    return std::u16string(text.Text, static_cast<size_t>(par.CharCount));
  };
  const struct {
    const char* Name;
    const char* Doc;
    TTextPos Start, End;  // a removal when End is after Start
    const char* Text;     // else an insertion
  } cases[] = {
      {"typed inside", "abcdef", Pos(0, 3), Pos(0, 3), "XY"},
      {"inserted with codes at the start", "{i}abc", Pos(0, 0), Pos(0, 0), "{b}Z{/b}"},
      {"inserted before the mark", "abc", Pos(0, 3), Pos(0, 3), "tail"},
      {"removed inside", "abcdef\nnext", Pos(0, 1), Pos(0, 4), ""},
      {"removed with codes inside", "ab{b}cd{/b}ef", Pos(0, 1), Pos(0, 5), ""},
      {"removed from the start", "{b}bo{/b}ld plain", Pos(0, 0), Pos(0, 2), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d(c.Doc);
    TDoc& doc = d.Doc();
    TPar& par = *DocCore(doc).GetPar(0);
    const std::u16string before = fresh(par);
    std::unique_ptr<TMemory> text = d.Text(c.Text);
    RunOperation(doc, [&] {
      if (c.End.Offset > c.Start.Offset)
        Record(new TInsDelOperation(doc, stMain, c.Start, c.End));
      else
        Record(new TInsDelOperation(doc, stMain, c.Start, *text));
    });
    const std::u16string after = cached(par);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, fresh(par));
    DocUndo(doc).Undo();
    EXPECT_EQ(cached(par), before);
    EXPECT_EQ(fresh(par), before);
    DocUndo(doc).Redo();
    EXPECT_EQ(cached(par), after);
    EXPECT_EQ(fresh(par), after);
  }
  {
    SCOPED_TRACE("character format");
    TUndoTestDoc d("abcdef");
    TDoc& doc = d.Doc();
    TPar& par = *DocCore(doc).GetPar(0);
    const std::u16string before = fresh(par);
    TCharFormat change = UndefinedCharFormat();
    change[cpBold] = 1;
    RunOperation(doc, [&] { Record(new TFormatFontOperation(doc, Pos(0, 1), Pos(0, 3), change)); });
    EXPECT_EQ(d.T().DescribeAll(), "a{b}bc{/b}def");
    EXPECT_EQ(cached(par), before);
    // Typing afterwards still finds the text it changes.
    RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, Pos(0, 6), *d.Text("!"))); });
    EXPECT_EQ(cached(par), fresh(par));
    EXPECT_EQ(fresh(par), u"abcdef!\x02");
  }
  ClearParTextCache();
}

}  // namespace insdeloperationtest
