/*
 * Runs edits against real documents and checks what the undo history makes of them: its index and
 * markers, the modified state, how operations group or chain, and the text after each step. Edits
 * go through Record inside RunOperation, which commits one operation to the document's undo list;
 * the tests then call Undo and Redo and compare text or binary snapshots. Undo index -1 means
 * nothing is left to undo, and a commit after an undo cuts the redo tail away. The grouping option
 * lives in the global EditOptions, so tests that depend on it set it for their own scope.
 */
#include <gtest/gtest.h>

#include <random>

#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/ShapeRecords.h"
#include "document/editing/undo/StoryRecords.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/shapes/Shape.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "tests/document/editing/undo/UndoTestSupport.h"

namespace undohistorytest {

namespace {

TTextPos Pos(int32_t par, int32_t offset) { return MakePos(par, offset); }

// Sets the "Edit" flags for the life of the object.
class TEditFlags {
 public:
  // The old flags are kept here and written back by the destructor, so a failing ASSERT that
  // returns early still leaves the global options as they were for the next test.
  explicit TEditFlags(uint32_t flags) : FSaved(EditOptions.Flags) { EditOptions.Flags = flags; }
  ~TEditFlags() { EditOptions.Flags = FSaved; }

 private:
  uint32_t FSaved;
};
// The two values differ in the bit of value 2 alone: 0x2095BF with it, 0x2095BD without it.
constexpr uint32_t GroupUndoOn = 0x2095BF, GroupUndoOff = 0x2095BF & ~2u;

// ---------------------------------------------------------------------------
// Random edits

const char* const Fixture =
    "[left=720]Hello {b}bold{/b} world\n"
    "Second {<bm}mark{>bm} para{S}\n"
    "[align=1]Third{tab}x\n"
    "{i}fourth{/i} line{S}\n"
    "fifth\n"
    "sixth last\n"
    "#footnotes\n"
    "note one\n"
    "[left=360]note two\n"
    "#headers\n"
    "header";

// Draws and records random edits. Each draw takes from one generator, so adding, removing or
// reordering a Pick changes the later edits of a run too.
class TRandomEditor {
 public:
  TRandomEditor(TUndoTestDoc& d, uint32_t seed) : D(d), Doc(d.Doc()), Random(seed) {}

  // Both ends are included, and low must not exceed high; callers clamp or test their bounds
  // first.
  int32_t Pick(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(Random); }

  // A story with paragraphs, and a paragraph of it.
  int PickStory() {
    // An empty story has no paragraph to pick, so the draw is repeated until a story with at least
    // one comes up. Moves between the note stories can empty one of them during a run.
    for (;;) {
      const int story = Pick(0, 3);
      if (DocCore(Doc).StoryCounts[story] > 0) return story;
    }
  }
  // GetStoryEnd is the last paragraph of the story, not the one behind it, so the story must not
  // be empty here. Code that needs the place behind the story uses storyEnd + 1.
  int32_t PickPar(int story) { return Pick(DocCore(Doc).StoryStart(story), DocCore(Doc).GetStoryEnd(story)); }
  // An offset before the paragraph's end character.
  int32_t PickOffset(int32_t par) { return Pick(0, std::max(0, DocCore(Doc).GetParLength(par) - 1)); }

  void Insert(int story, const TTextPos& at, const std::string& description) {
    // The built text lives only until this function returns; the operation is constructed and
    // recorded before that.
    std::unique_ptr<TMemory> text = D.Text(description);
    Record(new TInsDelOperation(Doc, story, at, *text));
  }

  TShape* PickShape() {
    // Needs at least one shape, since an empty list would make the upper bound -1. The document
    // keeps ownership of the shape.
    return DocObjects(Doc).Shapes[Pick(0, static_cast<int32_t>(DocObjects(Doc).Shapes.size()) - 1)].get();
  }

  // One random change, recorded in the open operation.
  void Edit() {
    // Positions are worked out anew for each edit, because earlier records of the same operation
    // have already changed the document. Several cases break off when the paragraph does not suit
    // them, so an edit may record nothing.
    const int story = PickStory();
    const int32_t par = PickPar(story);
    const int32_t storyEnd = DocCore(Doc).GetStoryEnd(story);
    // Insertions come up more often than deletions, so the text grows.
    switch (Pick(0, 21)) {
      // Three of the 22 values insert text inside a paragraph and two more insert paragraph
      // breaks.
      case 11:
      case 12:
      case 0: {
        static const char* const texts[] = {"xy", "{b}Z{/b}", "q{tab}r", "{size=30}s"};
        Insert(story, Pos(par, PickOffset(par)), texts[Pick(0, 3)]);
        break;
      }
      case 13:
      case 1: Insert(story, Pos(par, PickOffset(par)), Pick(0, 1) ? "A\n[left=360]B\nC" : "\n"); break;
      case 2: {
        const int32_t length = DocCore(Doc).GetParLength(par);
        // The end character must survive: with length 5, start is 0 to 3 and the end is at most 4,
        // the position in front of that character. Below length 2 there is nothing else to delete.
        if (length < 2) break;
        const int32_t start = Pick(0, length - 2);
        Record(new TInsDelOperation(Doc, story, Pos(par, start), Pos(par, Pick(start + 1, length - 1))));
        break;
      }
      case 3: {
        // A deletion over a paragraph end needs a later paragraph in the same story. With par 2
        // and storyEnd 4, last is 3 or 4, so the range cannot run into the next story.
        if (par >= storyEnd) break;
        const int32_t last = Pick(par + 1, std::min(storyEnd, par + 3));
        Record(new TInsDelOperation(Doc, story, Pos(par, PickOffset(par)), Pos(last, PickOffset(last))));
        break;
      }
      case 4:
        // Deletes whole paragraphs from par to the end of the story. The story's first paragraph
        // is left out, so the story does not become empty, and only one draw in three goes
        // through, which keeps the text from shrinking too fast.
        if (par > DocCore(Doc).StoryStart(story) && Pick(0, 2) == 0)
          Record(new TInsDelOperation(Doc, story, Pos(par, 0), Pos(storyEnd + 1, 0)));
        break;
      // The place behind the last paragraph is also where the next story begins, so the story
      // argument decides which of the two receives the text.
      case 5: Insert(story, Pos(storyEnd + 1, 0), "[align=2]tail one\ntail two\n"); break;
      case 6: {
        // Just one property is defined; the others stay undefined, which leaves them untouched in
        // the paragraphs. The values 0 to 3 serve both as alignment and as a small indent.
        TParFormat change = UndefinedParFormat();
        ParFormatSetProp(change, Pick(0, 1) ? ppLeftIndent : ppAlignment, Pick(0, 3));
        Record(TFormatParsOperation::ForRange(Doc, par, std::min(storyEnd, par + Pick(0, 2)), change));
        break;
      }
      case 7: {
        const int32_t first = DocCore(Doc).StoryStart(story);
        const int32_t count = Pick(1, std::max(1, (storyEnd - par + 1) / 2));
        if (par + count > storyEnd + 1) break;
        int32_t target = Pick(first, storyEnd + 1);
        // A target from par to par + count would leave the block where it is. For par 2 and count
        // 2 the targets 2, 3 and 4 are skipped.
        if (target >= par && target <= par + count) break;
        Record(new TMoveParsOperation(Doc, par, count, target));
        break;
      }
      // The offset may lie right in front of the end character, so the record also meets places
      // with less room than its two characters.
      case 8: Record(new TFastReplaceTextOperation(Doc, par, PickOffset(par), u"RE")); break;
      case 9:
        // Section breaks are inserted in the main story only. The handle written into the
        // description ties the break to the section just made.
        if (story == stMain) {
          // A new section comes in with its break.
          TSection* section = new TSection(&Doc);
          section->PageParams.PageWidth = 20000 + Pick(0, 100);
          Insert(story, Pos(par, PickOffset(par)), "N{sect=" + std::to_string(section->Handle()) + "}\nM");
        }
        break;
      case 15: {
        TCharFormat change = UndefinedCharFormat();
        change[Pick(0, 1) ? cpBold : cpSize] = Pick(0, 1) ? 1 : 30;
        const int32_t last = Pick(par, std::min(storyEnd, par + 2));
        const int32_t from = PickOffset(par);
        // Within one paragraph the end is drawn from the start offset on, so the range can be
        // empty but not reversed. Across paragraphs any end offset will do. Both may reach the
        // full length, which takes in the end character.
        const int32_t to =
            last == par ? Pick(from, DocCore(Doc).GetParLength(par)) : Pick(0, DocCore(Doc).GetParLength(last));
        Record(new TFormatFontOperation(Doc, Pos(par, from), Pos(last, to), change));
        break;
      }
      case 14:
        // The last argument is the direction, and the range is cut at the story's end so that
        // stories do not mix.
        Record(
            new TSortParsOperation(Doc, par, std::min(storyEnd, par + Pick(1, 4)), static_cast<uint8_t>(Pick(0, 1))));
        break;
      case 10:
        // Only a paragraph that ends in a section break has a break kind to change.
        if (DocCore(Doc).GetPar(par)->GetEndingSection())
          Record(new TChangeSectBreakOperation(Doc, par, static_cast<uint8_t>(Pick(0, 3))));
        break;
      // Shapes and document-wide settings.
      case 16: {
        TShape* shape = PickShape();
        // A shape taken out of the drawing order has no place in it to change.
        if (!(shape->Flags & sfRemovedFromZOrder)) Record(new TChangeShapeZOrderOperation(Doc, shape, Pick(0, 3)));
        break;
      }
      case 17: {
        TShape* shape = PickShape();
        TShapeProps props = shape->Props;
        props.WrapSide = Pick(0, 3);
        // The first two numbers are at most 500 and the last two at least 600, so the rectangle
        // cannot come out reversed.
        props.Position = TRect{Pick(0, 500), Pick(0, 500), Pick(600, 900), Pick(600, 900)};
        props.SetProp(spFillColor, Pick(0, 0xFFFFFF));
        Record(new TFormatShapeOperation(Doc, shape, props));
        break;
      }
      // Called without Record, and possibly for a shape already removed. The snapshot holds the
      // removed flag, so the test fails unless undo brings this change back as well.
      case 18: DocObjects(Doc).RemoveShapeFromZOrder(PickShape()); break;
      case 19: {
        TDocProps props = DocInfo(Doc).Properties;
        props.Title = u"title " + Utf8ToUtf16(std::to_string(Pick(0, 9)));
        props.Auto.Pages = Pick(1, 9);  // the program's part stays the document's
        Record(new TChangeDocPropsOperation(Doc, props));
        break;
      }
      case 20: Record(new TNoteSeparatorOperation(Doc, static_cast<uint8_t>(Pick(0, 3)))); break;
      case 21:
        // Note paragraphs change between the footnote and endnote stories.
        if (story == stFootnotes || story == stEndnotes) {
          const int other = story == stFootnotes ? stEndnotes : stFootnotes;
          // The count may take in the rest of the story, and from its first paragraph that empties
          // it.
          const int32_t count = Pick(1, storyEnd - par + 1);
          const int32_t target = DocCore(Doc).StoryStart(other) + Pick(0, DocCore(Doc).StoryCounts[other]);
          // Targets inside or at the edges of the moved block are skipped, as no text would change
          // its place.
          if (target < par || target > par + count)
            Record(TMoveParsOperation::ToStory(Doc, par, count, target, static_cast<uint8_t>(other)));
        }
        break;
    }
  }

  // Both are references, so the test document has to outlive the editor.
  TUndoTestDoc& D;
  TDoc& Doc;
  std::mt19937 Random;
};

// The text snapshot, the shapes (drawing order, whether in it, properties),
// the document properties and the note separators.
std::string WholeSnapshot(TDoc& doc) {
  std::string out = Snapshot(doc);
  // Shapes are written in the order of the document's list, so a shape that returns at another
  // index counts as a difference too.
  for (const auto& s : DocObjects(doc).Shapes) {
    const TShapeProps& p = s->Props;
    // The mask leaves out the other flags, which may change without failing the comparison.
    AppendRaw(out, static_cast<uint8_t>(s->Flags & sfRemovedFromZOrder));
    AppendRaw(out, p.ZOrder);
    AppendRaw(out, p.WrapKind);
    AppendRaw(out, p.WrapSide);
    AppendRaw(out, p.Position);
    for (const auto& pair : p.Pairs()) AppendRaw(out, pair);
    // The pointer goes in, not the picture's contents: undo has to bring back the same object, and
    // a snapshot can only be compared within one run.
    AppendRaw(out, s->Picture.get());
  }
  const TDocProps& props = DocInfo(doc).Properties;
  out += Utf16ToUtf8(props.Title);
  AppendRaw(out, props.Auto.Pages);
  AppendRaw(out, DocNotes(doc).NoteSeparators);
  return out;
}

TEST(UndoHistory, RandomEditsUndoToTheStartAndRedoToTheEndByteForByte) {
  // With grouping off, one Undo takes one operation unless it is chained, which the step-by-step
  // part at the end relies on.
  TEditFlags flags(GroupUndoOff);
  TUndoTestDoc d(Fixture);
  TDoc& doc = d.Doc();
  // Floating shapes, one behind the text.  Their anchors are left out: the
  // random deletions would take the paragraphs away from under them.
  for (int32_t z = 0; z < 4; ++z) {
    auto* shape = new TShape(&doc);
    shape->Props.WrapKind = wkSquare;
    shape->Props.ZOrder = z;
    if (z == 2) shape->Props.SetProp(spBehindDocument, 1);
    DocObjects(doc).AddShape(shape);
  }
  // Taken after the shapes were added outside any operation, so undoing everything must leave them
  // in place.
  const std::string start = WholeSnapshot(doc);
  // The fixed seed repeats the same edits on each run of the same build, so a failure can be
  // reproduced.
  TRandomEditor editor(d, 32);
  for (int i = 0; i < 400; ++i) {
    const int records = editor.Pick(1, 3);
    // About one operation in five is chained to the one before it.
    RunOperation(
        doc,
        [&] {
          for (int r = 0; r < records; ++r) editor.Edit();
        },
        0, editor.Pick(0, 4) == 0 ? ofChained : 0);
    // Now and then a few steps are undone, and the next edit cuts them away
    // (with the sections their records hold).
    if (i % 37 == 36)
      for (int n = editor.Pick(1, 3); n > 0; --n) DocUndo(doc).Undo();
  }
  // Edits that recorded nothing commit no operation, and ten rounds of undoing cut others away, so
  // the index ends below 399. The floor of 200 keeps the comparisons from passing on a nearly
  // empty history.
  ASSERT_GT(DocUndo(doc).UndoIndex, 200);
  const std::string end = WholeSnapshot(doc);
  const std::string endText = d.T().DescribeAll();

  DocUndo(doc).UndoAll();
  EXPECT_EQ(DocUndo(doc).UndoIndex, -1);
  // Snapshots are binary, so they are compared as a plain truth value and the readable description
  // is printed on failure.
  EXPECT_TRUE(WholeSnapshot(doc) == start) << d.T().DescribeAll();
  DocUndo(doc).RedoAll();
  EXPECT_TRUE(WholeSnapshot(doc) == end);
  EXPECT_EQ(d.T().DescribeAll(), endText);

  // Step by step, chained operations going together.
  while (DocUndo(doc).UndoIndex >= 0) DocUndo(doc).Undo();
  EXPECT_TRUE(WholeSnapshot(doc) == start);
  while (DocUndo(doc).UndoIndex + 1 < DocUndo(doc).UndoList->Count()) DocUndo(doc).Redo();
  EXPECT_TRUE(WholeSnapshot(doc) == end);
}

// ---------------------------------------------------------------------------
// The modified state

TOperation* Type(TDoc& doc, int32_t par, int32_t offset, const std::u16string& chars, uint8_t flags = 0) {
  TMemory* text = NewMemoryFromWideString(chars);
  // Kind 15 is the one whose name is "text input". The returned operation belongs to the history
  // and must not be used once it has been cut from the list.
  TOperation* operation = RunOperation(
      doc, [&] { Record(new TInsDelOperation(doc, stMain, Pos(par, offset), *text)); }, 15, flags);
  delete text;
  return operation;
}

void Save(TDoc& doc) {
  // Both halves are needed: the marker lets later undo and redo recognize the saved state, and the
  // flag is cleared for the present one.
  DocUndo(doc).SavedUndoIndex = DocUndo(doc).UndoIndex;
  DocState(doc).SetModified(false);
}

TEST(UndoHistory, ModifiedExactlyWhenTheIndexDiffersFromTheSavedOne) {
  TUndoTestDoc d("abc");
  TDoc& doc = d.Doc();
  EXPECT_FALSE(DocState(doc).Modified);
  Type(doc, 0, 0, u"1");
  EXPECT_TRUE(DocState(doc).Modified);
  Type(doc, 0, 1, u"2");
  Save(doc);
  EXPECT_FALSE(DocState(doc).Modified);

  // Undo after saving makes the document modified; redo back to the saved
  // index makes it unmodified again, in every direction.
  DocUndo(doc).Undo();
  EXPECT_TRUE(DocState(doc).Modified);
  DocUndo(doc).Redo();
  EXPECT_FALSE(DocState(doc).Modified);
  DocUndo(doc).UndoAll();
  EXPECT_TRUE(DocState(doc).Modified);
  DocUndo(doc).RedoAll();
  EXPECT_FALSE(DocState(doc).Modified);
  Type(doc, 0, 2, u"3");
  EXPECT_TRUE(DocState(doc).Modified);
  DocUndo(doc).Undo();
  EXPECT_FALSE(DocState(doc).Modified);

  // Committing after an undo cuts the saved state away: modified whatever
  // is undone later.
  DocUndo(doc).Undo();
  Type(doc, 0, 0, u"x");
  EXPECT_EQ(DocUndo(doc).SavedUndoIndex, NoUndoIndex);
  // Two operations remain for three undos: the index runs 1, 0, -1, and the last call finds
  // nothing to undo. The state has to stay modified at each of these.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(DocState(doc).Modified);
    DocUndo(doc).Undo();
  }
  EXPECT_TRUE(DocState(doc).Modified);
}

// A document without a window keeps its history like any other.
TEST(UndoHistory, ANewHeadlessDocumentIsUnmodifiedAfterUndoingEverything) {
  TDocPtr owned(NewHeadlessDoc());
  TDoc& doc = *owned;
  Type(doc, 0, 0, u"ab");
  Type(doc, 0, 2, u"cd");
  DocUndo(doc).Undo();
  DocUndo(doc).Undo();
  // Nothing was ever saved here, so the state before the first operation has to count as the saved
  // one.
  EXPECT_FALSE(DocState(doc).Modified);
  EXPECT_EQ(DocCore(doc).GetParLength(0), 0);
  DocUndo(doc).Redo();
  EXPECT_TRUE(DocState(doc).Modified);
}

TEST(UndoHistory, MarkersAreCutAwayWithTheRedoTailAndRebasedWhenTheUndoPartIsCleared) {
  TUndoTestDoc d("abc");
  TDoc& doc = d.Doc();
  // The operations get the indexes 0 to 3, and the markers below are placed on them by hand.
  for (int i = 0; i < 4; ++i) Type(doc, 0, 0, u"x");
  DocUndo(doc).SavedUndoIndex = 3;
  DocUndo(doc).SafeCopyUndoIndex = 1;
  DocUndo(doc).BackupUndoIndex = 2;
  DocUndo(doc).Undo();  // index 2
  // Drops the operations 0 to 2 but not their effect on the text. The one undone operation stays
  // in the list and moves from index 3 to 0.
  DocUndo(doc).ClearUndoList();
  // 3 lay after the index: 3 - 2 - 1; the others were in the undo part.
  EXPECT_EQ(DocUndo(doc).SavedUndoIndex, 0);
  EXPECT_EQ(DocUndo(doc).SafeCopyUndoIndex, NoUndoIndex);
  EXPECT_EQ(DocUndo(doc).BackupUndoIndex, NoUndoIndex);
  EXPECT_EQ(DocUndo(doc).UndoIndex, -1);
  EXPECT_EQ(DocUndo(doc).UndoList->Count(), 1);
  // Redoing moves the index to 0, where the rebased marker now stands, hence unmodified.
  DocUndo(doc).Redo();
  EXPECT_FALSE(DocState(doc).Modified);
  DocUndo(doc).Undo();
  // The saved state could only be reached through the operation that is dropped here, so its
  // marker goes with it.
  DocUndo(doc).ClearRedoList();
  EXPECT_EQ(DocUndo(doc).SavedUndoIndex, NoUndoIndex);
  EXPECT_EQ(DocUndo(doc).UndoList->Count(), 0);
  EXPECT_EQ(d.T().DescribeAll(), "xxxabc");
}

TEST(UndoHistory, OperationIdsAndCounts) {
  TUndoTestDoc d("abc");
  TDoc& doc = d.Doc();
  // With nothing to undo or redo both ids are 0.
  EXPECT_EQ(DocUndo(doc).GetLastOperationId(), 0);
  EXPECT_EQ(DocUndo(doc).GetNextRedoId(), 0);
  // An operation without records is not committed.
  EXPECT_EQ(RunOperation(doc, [] {}), nullptr);
  EXPECT_EQ(DocUndo(doc).UndoIndex, -1);
  TOperation* a = Type(doc, 0, 0, u"a");
  TOperation* b = Type(doc, 0, 0, u"b");
  EXPECT_EQ(b->Id, a->Id + 1);
  EXPECT_EQ(DocUndo(doc).GetLastOperationId(), b->Id);
  EXPECT_EQ(DocUndo(doc).CountOperationsAfter(a->Id), 1);
  EXPECT_EQ(DocUndo(doc).CountOperationsAfter(b->Id), 0);
  // An id below those in the list counts the whole list, here two operations.
  EXPECT_EQ(DocUndo(doc).CountOperationsAfter(-5), 2);
  DocUndo(doc).Undo();
  EXPECT_EQ(DocUndo(doc).GetNextRedoId(), b->Id);
  // Operation b is undone but still in the redo tail, so the pointer can be used.
  EXPECT_STREQ(b->Name(), "text input");
  // A kind without a name of its own gets the general word.
  EXPECT_STREQ(OperationName(200), "operation");
}

// ---------------------------------------------------------------------------
// Grouping and chaining

// Types each character as its own operation, with the flags the document
// window gives them (2 for a space, else 1), from the caret on.
void TypeChars(TDoc& doc, const std::u16string& chars) {
  for (char16_t c : chars) {
    Type(doc, DocSelection(doc).Caret.Pos.Par, DocSelection(doc).Caret.Pos.Offset, std::u16string(1, c),
         c == u' ' ? ofWordSeparator : ofTypedChar);
    // The caret moves behind the character, as typing leaves it.
    DocSelection(doc).Caret.Pos.Offset++;
    // The operation was committed before the caret moved, so its caret for redo would be one
    // position short. Last returns an untyped entry, hence the cast.
    static_cast<TOperation*>(DocUndo(doc).UndoList->Last())->CaretAfter = DocSelection(doc).Caret;
  }
}

std::string Text(TUndoTestDoc& d) { return d.T().DescribeAll(); }

TEST(UndoHistory, GroupingOfTypedWords) {
  TEditFlags flags(GroupUndoOn);
  // For "ab cd " the first undo takes "cd " and the second "ab ". For "ab cd" the first takes "
  // cd", space included, and leaves "ab", whereas redo from the start stops behind the space. Of
  // two spaces, the second is a step of its own.
  const struct {
    const char* Name;
    std::u16string Typed;
    std::vector<std::string> AfterEachUndo;
    std::string AfterRedo;
  } cases[] = {
      {"two words each with a space", u"ab cd ", {"ab ", ""}, "ab "},
      // Redone, the separator goes with the word before it.
      {"a word, a space and two letters", u"ab cd", {"ab", ""}, "ab "},
      {"two spaces after a word", u"ab  ", {"ab ", ""}, "ab "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d("{nopar}");
    TypeChars(d.Doc(), c.Typed);
    // The last expected text is empty in each case, so the redo below starts from the beginning of
    // the history.
    for (const std::string& expected : c.AfterEachUndo) {
      DocUndo(d.Doc()).Undo();
      EXPECT_EQ(Text(d), expected + "{nopar}");
    }
    // Redo groups the same way.
    DocUndo(d.Doc()).Redo();
    EXPECT_EQ(Text(d), c.AfterRedo + "{nopar}");
  }
}

TEST(UndoHistory, TypingNeverGroupsAcrossParagraphsGapsDeletionKeysOrWithTheOptionOff) {
  {
    TEditFlags flags(GroupUndoOn);
    TUndoTestDoc d("\n");
    // The document has two paragraphs; "abcd" goes into the first and "ef" into the second, so one
    // undo must take "ef" alone.
    TypeChars(d.Doc(), u"abcd");
    DocSelection(d.Doc()).Caret.Pos = Pos(1, 0);
    TypeChars(d.Doc(), u"ef");
    DocUndo(d.Doc()).Undo();
    EXPECT_EQ(Text(d), "abcd\n");
    // A gap of more than one position.
    DocSelection(d.Doc()).Caret.Pos = Pos(0, 0);
    TypeChars(d.Doc(), u"x");
    DocUndo(d.Doc()).Undo();
    EXPECT_EQ(Text(d), "abcd\n");
    // A character deleted with Backspace does not go with typed ones.
    DocSelection(d.Doc()).Caret.Pos = Pos(0, 4);
    TypeChars(d.Doc(), u"z");
    // The "z" follows directly on "abcd" and would join it; only this flag, set after the commit,
    // keeps them apart. The next undo then takes "abcd" in one step.
    static_cast<TOperation*>(DocUndo(d.Doc()).UndoList->Last())->Flags |= ofDeletionKey;
    DocUndo(d.Doc()).Undo();
    EXPECT_EQ(Text(d), "abcd\n");
    DocUndo(d.Doc()).Undo();
    EXPECT_EQ(Text(d), "\n");
  }
  {
    TEditFlags flags(GroupUndoOff);
    TUndoTestDoc d("{nopar}");
    TypeChars(d.Doc(), u"ab c");
    DocUndo(d.Doc()).Undo();
    EXPECT_EQ(Text(d), "ab {nopar}");
    DocUndo(d.Doc()).Undo();
    EXPECT_EQ(Text(d), "ab{nopar}");
  }
}

TEST(UndoHistory, ChainedOperationsGoTogetherWhateverTheGroupingOption) {
  for (uint32_t option : {GroupUndoOn, GroupUndoOff}) {
    TEditFlags flags(option);
    TUndoTestDoc d("abc");
    TDoc& doc = d.Doc();
    // Operations 3 and 4 are tied to the one before them, and 2 is not tied to 1. One undo
    // therefore takes 4, 3 and 2 and leaves "1abc", and one redo brings the three back.
    Type(doc, 0, 0, u"1");
    Type(doc, 0, 0, u"2");
    Type(doc, 0, 0, u"3", ofChained);
    Type(doc, 0, 0, u"4", ofChained);
    DocUndo(doc).Undo();
    EXPECT_EQ(Text(d), "1abc");
    DocUndo(doc).Redo();
    EXPECT_EQ(Text(d), "4321abc");
    DocUndo(doc).Undo();
    DocUndo(doc).Undo();
    EXPECT_EQ(Text(d), "abc");
    // Undo with nothing to undo changes nothing.
    DocUndo(doc).Undo();
    EXPECT_EQ(DocUndo(doc).UndoIndex, -1);
  }
}

// ---------------------------------------------------------------------------
// Suspended recording and twins

TEST(UndoHistory, ChangesWhileRecordingIsSuspendedAreNotUndoable) {
  TUndoTestDoc d("abc\ndef");
  TDoc& doc = d.Doc();
  Type(doc, 0, 0, u"1");
  // A null operation on top of the stack suspends recording: Record still carries out the change
  // but nothing is listed. EndOperation takes it off again.
  DocUndo(doc).PushOpenOperation(nullptr);
  EXPECT_EQ(DocUndo(doc).CurrentOperation(), nullptr);
  std::unique_ptr<TMemory> text = d.Text("Z");
  Record(new TInsDelOperation(doc, stMain, Pos(1, 0), *text));
  DocUndo(doc).EndOperation();
  // Only the typed "1" is in the history. The unrecorded "Z" went into the other paragraph, so the
  // positions that the undo of "1" uses still hold.
  EXPECT_EQ(DocUndo(doc).UndoIndex, 0);
  DocUndo(doc).Undo();
  EXPECT_EQ(Text(d), "abc\nZdef");
}

TEST(UndoHistory, TwinOperationsAreUndoneAndRedoneTogether) {
  TUndoTestDoc source("moved text");
  TUndoTestDoc target("here: ");
  // The deletion in the source and the paste in the target.
  TOperation* cut =
      RunOperation(source.Doc(), [&] { Record(new TInsDelOperation(source.Doc(), stMain, Pos(0, 0), Pos(0, 6))); });
  std::unique_ptr<TMemory> text = target.Text("moved ");
  TOperation* paste = RunOperation(
      target.Doc(), [&] { Record(new TInsDelOperation(target.Doc(), stMain, Pos(0, 6), *text)); }, 21);
  // The links go both ways, so a step in either document can find its partner in the other.
  cut->Twin = paste;
  paste->Twin = cut;
  // One call in the target takes back the paste there and the cut in the source; the redo below
  // starts from the source and carries the target along.
  DocUndo(target.Doc()).Undo();
  EXPECT_EQ(Text(target), "here: ");
  EXPECT_EQ(Text(source), "moved text");
  EXPECT_EQ(DocUndo(source.Doc()).UndoIndex, -1);
  DocUndo(source.Doc()).Redo();
  EXPECT_EQ(Text(target), "here: moved ");
  EXPECT_EQ(Text(source), "text");
  // A twin that is not its document's next step is left alone.
  DocUndo(source.Doc()).Undo();
  DocUndo(target.Doc()).Redo();
  DocUndo(target.Doc()).Undo();
  EXPECT_EQ(Text(source), "moved text");
  // Both steps are undone at this point. Typing cuts the undone deletion out of the source's
  // history, so the redo in the target pastes without a partner and the source keeps its text.
  Type(source.Doc(), 0, 0, u"!");
  DocUndo(target.Doc()).Redo();
  EXPECT_EQ(Text(source), "!moved text");
  EXPECT_EQ(Text(target), "here: moved ");
}

TEST(UndoHistory, UndoAndRedoPutTheSelectionAndCaretBack) {
  TUndoTestDoc d("abcdef");
  TDoc& doc = d.Doc();
  DocSelection(doc).Selection->Reset();
  // This selection and caret are set before the operation opens, so they are what undo has to
  // restore.
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 1, 0, 3);
  DocSelection(doc).Caret.Pos = Pos(0, 3);
  RunOperation(doc, [&] {
    Record(new TInsDelOperation(doc, stMain, Pos(0, 1), Pos(0, 3)));
    // Set while the operation is still open, so the empty selection at offset 1 is what redo has
    // to restore.
    DocSelection(doc).Selection->Reset();
    MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), 0, 1);
    DocSelection(doc).Caret.Pos = Pos(0, 1);
  });
  // Moves the caret away from both recorded places, so that finding it at offset 3 proves undo put
  // it there.
  DocSelection(doc).Caret.Pos = Pos(0, 0);
  DocUndo(doc).Undo();
  EXPECT_EQ(DocSelection(doc).Caret.Pos, Pos(0, 3));
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, Pos(0, 1));
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, Pos(0, 3));
  DocUndo(doc).Redo();
  EXPECT_EQ(DocSelection(doc).Caret.Pos, Pos(0, 1));
  EXPECT_TRUE(IsCaretFragment(DocSelection(doc).Selection));
}

}  // namespace

}  // namespace undohistorytest
