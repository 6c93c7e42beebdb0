// The checkpoint tables of paragraph texts: after any sequence of writes
// the answers from a table equal those of a walk from the buffer's start.
#include "document/model/text/TextCheckpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "document/model/text/InlineCodes.h"
#include "foundation/core/Memory.h"
#include "tests/support/TextCheckpointScope.h"

namespace {

// The byte offsets of the items of a buffer, and its length at the end.
std::vector<int32_t> ItemStarts(const TMemory& text) {
  std::vector<int32_t> starts;
  for (int32_t at = 0; at < text.Length(); at += ItemSizeAt(text.Data() + at)) starts.push_back(at);
  starts.push_back(text.Length());
  return starts;
}

// Random items: mostly letters, some format codes with few values (so that
// some are redundant), objects (notes, breaks, tabs, shapes) and field
// marks.
void AppendRandomItems(TMemory& out, std::mt19937& random, int count) {
  for (int i = 0; i < count; ++i) {
    const int kind = static_cast<int>(random() % 20);
    if (kind < 13) {
      out.AppendWord(static_cast<uint16_t>(u'a' + random() % 26));
    } else if (kind < 16) {
      const uint8_t props[] = {0, 1, 2, 5, 9, 22};
      const int32_t value = static_cast<int32_t>(random() % 3) - (random() % 7 == 0 ? 0x7FFF : 0);
      AppendFormatCode(out, props[random() % 6], value);
    } else if (kind < 18) {
      const char16_t kinds[] = {chNoteReference, chPageBreak, chColumnBreak, chTab, chLineBreak};
      if (random() % 6 == 0)
        AppendFormatCode(out, icShape, static_cast<int32_t>(random() % 5));
      else
        AppendFormatCode(out, icSpecialChar, kinds[random() % 5]);
    } else {
      AppendFormatCode(out, random() % 2 ? icFieldStart : icFieldEnd, static_cast<int32_t>(random() % 5));
    }
  }
}

// Checks the table's answers against the walk's: every count, the places
// of the first and last characters and of a sample between, the formats
// at item starts, inside items and past the end.
void ExpectSameAnswers(const TMemory& text, std::mt19937& random, const std::string& where) {
  SCOPED_TRACE(where);
  const TTextCounts counts = CountTextItems(text);
  const TTextCounts walkedCounts = Walked([&] { return CountTextItems(text); });
  ASSERT_EQ(counts.Chars, walkedCounts.Chars);
  EXPECT_EQ(counts.NoteReferences, walkedCounts.NoteReferences);
  EXPECT_EQ(counts.Breaks, walkedCounts.Breaks);
  EXPECT_EQ(counts.FieldMarks, walkedCounts.FieldMarks);
  EXPECT_EQ(counts.Shapes, walkedCounts.Shapes);
  std::vector<int32_t> chars = {-1, 0, 1, counts.Chars - 1, counts.Chars, counts.Chars + 5};
  for (int i = 0; i < 40; ++i) chars.push_back(static_cast<int32_t>(random() % (counts.Chars + 1)));
  for (int32_t c : chars) {
    const TCharPlace place = FindCharPlace(text, c);
    const TCharPlace walked = Walked([&] { return FindCharPlace(text, c); });
    ASSERT_EQ(place.Byte, walked.Byte) << "character " << c;
    ASSERT_TRUE(CharFormatsEqual(place.Format, walked.Format)) << "character " << c;
  }
  const std::vector<int32_t> starts = ItemStarts(text);
  std::vector<int32_t> bytes = {-3, 0, text.Length(), text.Length() + 9};
  for (int i = 0; i < 40; ++i) {
    const int32_t at = starts[random() % starts.size()];
    bytes.push_back(at);
    bytes.push_back(at + 1);  // inside an item
  }
  for (int32_t b : bytes)
    ASSERT_TRUE(CharFormatsEqual(FindFormatAtByte(text, b), Walked([&] { return FindFormatAtByte(text, b); })))
        << "byte " << b;
}

// One random write at item boundaries, as the editing code makes them.
std::string RandomWrite(TMemory& text, std::mt19937& random, std::vector<std::unique_ptr<TMemory>>& saved) {
  const std::vector<int32_t> starts = ItemStarts(text);
  const auto anyStart = [&] { return starts[random() % starts.size()]; };
  switch (random() % 9) {
    case 0:
    case 1: {
      // A few items typed or pasted.
      TMemory items;
      AppendRandomItems(items, random, 1 + static_cast<int>(random() % (random() % 8 == 0 ? 900 : 6)));
      const int32_t at = anyStart();
      text.InsertBytes(items.Data(), at, items.Length());
      return "insert at " + std::to_string(at);
    }
    case 2:
    case 3: {
      // A few items, or a long stretch.
      const size_t i = random() % starts.size();
      const size_t j = std::min(starts.size() - 1, i + random() % (random() % 2 ? 12 : starts.size()));
      const int32_t a = starts[i], b = starts[j];
      text.DeleteBytes(a, b - a);
      return "delete " + std::to_string(a) + " to " + std::to_string(b);
    }
    case 4: {
      // A format value changed in place.
      for (int32_t at : starts)
        if (at < text.Length() && IsCodeAt(text.Data() + at) && IsFormatCode(CodeAt(text.Data() + at)) &&
            random() % 3 == 0) {
          WriteInlineCode(text.Data() + at, CodeAt(text.Data() + at), 7);
          return "value at " + std::to_string(at);
        }
      return "no value";
    }
    case 5: {
      AppendRandomItems(text, random, 1 + static_cast<int>(random() % 30));
      return "append";
    }
    case 6: {
      // A state kept for undo, or one put back.
      if (saved.empty() || random() % 2) {
        saved.emplace_back(text.Clone());
        return "saved";
      }
      text.Assign(*saved[random() % saved.size()]);
      return "restored";
    }
    case 7: {
      const int32_t at = anyStart();
      text.SetLength(at);
      if (text.Length() < 2000) AppendRandomItems(text, random, 1500);
      return "cut at " + std::to_string(at);
    }
    default: {
      // A code moved back over the one before it, as tidying does.
      for (size_t i = 1; i + 1 < starts.size(); ++i) {
        const int32_t a = starts[i - 1], b = starts[i];
        if (b - a == InlineCodeSize && starts[i + 1] - b == InlineCodeSize && random() % 4 == 0) {
          uint8_t* data = text.Data();
          uint8_t swap[InlineCodeSize];
          std::memcpy(swap, data + a, InlineCodeSize);
          std::memmove(data + a, data + b, InlineCodeSize);
          std::memcpy(data + b, swap, InlineCodeSize);
          return "swap at " + std::to_string(a);
        }
      }
      return "no swap";
    }
  }
}

}  // namespace

TEST(TextCheckpoints, AnswersEqualTheWalkAfterRandomWrites) {
  TAllTables tables;
  for (const unsigned seed : {1u, 2u, 3u, 17u, 99u, 2024u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    TMemory text;
    AppendRandomItems(text, random, 3000);
    std::vector<std::unique_ptr<TMemory>> saved;
    ExpectSameAnswers(text, random, "start");
    for (int step = 0; step < 150 && !testing::Test::HasFatalFailure(); ++step) {
      // Sometimes several writes come before the next question.
      std::string what = RandomWrite(text, random, saved);
      if (random() % 4 == 0) what += ", " + RandomWrite(text, random, saved);
      ExpectSameAnswers(text, random, "step " + std::to_string(step) + ": " + what);
    }
  }
}

// An edit mends the table rather than walking the whole buffer again; a
// write through the writable pointer, another buffer in the slot or new
// defaults make it again.
TEST(TextCheckpoints, EditsMendTheTableAndOtherWritesRemakeIt) {
  TAllTables tables;
  std::mt19937 random(5);
  TMemory text;
  AppendRandomItems(text, random, 20000);
  CountTextItems(text);
  const uint64_t built = TextCheckpointFullBuilds();
  for (int i = 0; i < 50; ++i) {
    TMemory items;
    AppendRandomItems(items, random, 3);
    const std::vector<int32_t> starts = ItemStarts(text);
    text.InsertBytes(items.Data(), starts[starts.size() / 2 + i], items.Length());
    FindCharPlace(text, 10000);
    text.DeleteBytes(starts[100 + i], starts[102 + i] - starts[100 + i]);
    FindFormatAtByte(text, text.Length() / 2);
  }
  EXPECT_EQ(TextCheckpointFullBuilds(), built);
  ExpectSameAnswers(text, random, "after the edits");

  text.Data();
  CountTextItems(text);
  EXPECT_EQ(TextCheckpointFullBuilds(), built + 1);

  // More buffers than tables: the first is made again when asked.
  std::vector<std::unique_ptr<TMemory>> others;
  for (int i = 0; i < 6; ++i) {
    others.emplace_back(NewMemory());
    AppendRandomItems(*others.back(), random, 500);
    CountTextItems(*others.back());
  }
  const uint64_t before = TextCheckpointFullBuilds();
  CountTextItems(text);
  EXPECT_EQ(TextCheckpointFullBuilds(), before + 1);
  ExpectSameAnswers(text, random, "after the other buffers");
}

// A buffer made where a freed one was is never answered from the freed
// one's table.
TEST(TextCheckpoints, ANewBufferNeverUsesAFreedOnesTable) {
  TAllTables tables;
  std::mt19937 random(8);
  for (int round = 0; round < 20; ++round) {
    auto text = std::make_unique<TMemory>();
    AppendRandomItems(*text, random, 400);
    ExpectSameAnswers(*text, random, "round " + std::to_string(round));
  }
}

// A buffer cut inside an item (never a paragraph's text, but a buffer all
// the same) is answered as the walk answers it.
TEST(TextCheckpoints, ABufferCutInsideAnItemIsAnsweredAsWalked) {
  TAllTables tables;
  std::mt19937 random(11);
  TMemory text;
  AppendRandomItems(text, random, 2000);
  CountTextItems(text);
  AppendFormatCode(text, icFont, 3);
  text.SetLength(text.Length() - 4);
  ExpectSameAnswers(text, random, "cut");
  text.DeleteBytes(1, 1);
  ExpectSameAnswers(text, random, "shifted");
}
