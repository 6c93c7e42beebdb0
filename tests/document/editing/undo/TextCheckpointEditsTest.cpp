// A long paragraph edited by the undo records (typing, deleting, character
// formats, undo and redo, tidying): what the document answers from the
// paragraph's checkpoint table equals what a walk of the text answers.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/TextCheckpoints.h"
#include "tests/document/editing/undo/UndoTestSupport.h"
#include "tests/support/TextCheckpointScope.h"

namespace {

// What the document tells about paragraph 0 at a sample of offsets.
std::string Answers(TDoc& doc, const std::vector<int32_t>& offsets) {
  // The answers go into one string as raw bytes in a fixed order, so a single comparison covers
  // them all; two results compare meaningfully only for the same list of offsets.
  std::string out;
  TPar& par = *DocCore(doc).GetPar(0);
  AppendRaw(out, par.HasNoteReference());
  AppendRaw(out, par.HasPageOrColumnBreak(false));
  for (int32_t o : offsets) {
    AppendRaw(out, DocFormats(doc).GetCharFormatAt(MakePos(0, o)));
    AppendRaw(out, DocFormats(doc).GetLanguageAt(0, o));
    AppendRaw(out, par.CharToOffset(o));
    AppendRaw(out, par.OffsetAfterChar(o));
    AppendRaw(out, par.GetChar(o));
  }
  return out;
}

// Puts the same questions through Answers inside Walked, so both sides share one list and one
// order.
std::string WalkedAnswers(TDoc& doc, const std::vector<int32_t>& offsets) {
  return Walked([&] { return Answers(doc, offsets); });
}

}  // namespace

TEST(TextCheckpointEdits, AnswersEqualTheWalkAfterRandomEditsUndoAndRedo) {
  TAllTables tables;
  for (const unsigned seed : {1u, 7u, 42u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A fixed seed gives the same draws on each run, so a failing seed and step can be reproduced.
    std::mt19937 random(seed);
    std::string description;
    for (int i = 0; i < 400; ++i) {
      description += "word ";
      if (i % 9 == 0) description += "{b=1}bold{b=0} ";
      if (i % 23 == 0) description += "{lang=1036}mot{lang=1033} ";
      if (i % 57 == 0) description += "{noteref}{tab}";
    }
    TUndoTestDoc t(description);
    TDoc& doc = t.Doc();
    // ASSERT_EQ below leaves the test by itself; this condition stops the loop for a fatal failure
    // raised inside a called helper.
    for (int step = 0; step < 120 && !testing::Test::HasFatalFailure(); ++step) {
      const int32_t length = DocCore(doc).GetPar(0)->CharCount;
      // CharCount includes the paragraph mark, so a may be the mark's own offset, where an
      // insertion goes in just before it.
      const int32_t a = static_cast<int32_t>(random() % static_cast<unsigned>(length));
      // The end is exclusive and capped at the mark, so a deletion never takes the mark: with
      // length 100, a = 90 and a draw of 20, b is 99, not 111. When a is the mark's offset, b
      // equals a and the range is empty.
      const int32_t b = std::min(length - 1, a + 1 + static_cast<int32_t>(random() % 30));
      std::string what;
      switch (random() % 6) {
        case 0:
        case 1: {
          const auto text = t.Text(random() % 3 ? "xyz " : "{i=1}ab{i=0}{noteref}");
          RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, MakePos(0, a), *text)); });
          what = "insert";
          break;
        }
        case 2:
          RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, MakePos(0, a), MakePos(0, b))); });
          what = "delete";
          break;
        case 3: {
          TCharFormat change = UndefinedCharFormat();
          change[random() % 2 ? cpScript : cpLanguage] = random() % 2 ? 1 : 1031;
          RunOperation(doc, [&] { Record(new TFormatFontOperation(doc, MakePos(0, a), MakePos(0, b), change)); });
          what = "format";
          break;
        }
        case 4:
          // Nothing ensures that there is a step to undo; the first draw may already land here.
          DocUndo(doc).Undo();
          what = "undo";
          break;
        default:
          DocUndo(doc).Redo();
          what = "redo";
          break;
      }
      // Tidying only about half the time checks both untidied and tidied text, and lets later
      // undos meet codes that changed since their record was made.
      if (random() % 2) DocCore(doc).GetPar(0)->Normalize();
      // Both a and b date from before the edit, so after a deletion they may lie past the end, as
      // the last entry always does.
      std::vector<int32_t> offsets = {0,
                                      1,
                                      a,
                                      a + 1,
                                      b,
                                      b + 1,
                                      DocCore(doc).GetPar(0)->CharCount - 1,
                                      DocCore(doc).GetPar(0)->CharCount,
                                      DocCore(doc).GetPar(0)->CharCount + 3};
      for (int i = 0; i < 20; ++i) offsets.push_back(static_cast<int32_t>(random() % (length + 2)));
      ASSERT_EQ(Answers(doc, offsets), WalkedAnswers(doc, offsets)) << "step " << step << ": " << what;
    }
  }
}
