#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "document/model/text/Line.h"
#include "foundation/core/Memory.h"

namespace {

constexpr int32_t Max32 = std::numeric_limits<int32_t>::max();
constexpr int32_t Min32 = std::numeric_limits<int32_t>::min();

std::vector<int32_t> Read(const TXPositions& x, int32_t count) {
  std::vector<int32_t> out;
  for (int32_t n = 0; n < count; ++n) out.push_back(x[1 + n]);
  return out;
}

int32_t Count(const std::vector<int32_t>& xs) { return static_cast<int32_t>(xs.size()); }

// `count` positions from `start` a step apart, with `jump` added to the step
// into position `at`.
std::vector<int32_t> Steps(int32_t count, int32_t start, int32_t step, int32_t at = -1, int32_t jump = 0) {
  std::vector<int32_t> xs;
  for (int32_t n = 0; n < count; ++n) xs.push_back(n == 0 ? start : xs.back() + step + (n == at ? jump : 0));
  return xs;
}

enum TForm { fWide, f16Bits, fSteps };

TForm FormOf(const TXPositions& x) { return x.PackedInSteps() ? fSteps : x.Packed() ? f16Bits : fWide; }

// Positions as the breaker leaves them, packed or cut to size by Fit: read
// back unchanged in every form, packed when every one lies within 65,535 of
// the lowest (which need not be the first, nor positive), and in steps of a
// byte when every step to a position that does not begin a group of 16 is
// 0 to 255.
TEST(XPositionsTest, FitPacksPositionsInTheSmallestFormThatHoldsThem) {
  struct TCase {
    const char* Name;
    std::vector<int32_t> Xs;
    TForm Form;
    int32_t Bytes;
  };
  const TCase cases[] = {
      {"a line's start only", {1440}, fSteps, 6},
      {"rising from an indent", {720, 848, 976, 1104}, fSteps, 9},
      {"steps of 0 and 255", {0, 0, 255, 510}, fSteps, 9},
      {"a step of 256", {0, 256}, f16Bits, 8},
      {"a step back", {10, 9}, f16Bits, 8},
      {"two whole groups and a part", Steps(40, 300, 200), fSteps, 4 + 2 * 17 + 9},
      {"exactly two groups", Steps(32, 300, 200), fSteps, 4 + 2 * 17},
      {"a tab's jump into a group's first position", Steps(40, 300, 100, 16, 5000), fSteps, 47},
      {"the same jump one position later", Steps(40, 300, 100, 17, 5000), f16Bits, 84},
      {"spread of exactly 65,535", {100, 65635}, f16Bits, 8},
      {"spread of 65,536", {100, 65636}, fWide, 12},
      {"wider than 16 bits, as at a big zoom", {0, 40000, 80000, 120000}, fWide, 20},
      {"negative start and a position before it", {-500, -700, 100, 64835}, f16Bits, 12},
      {"lowest not first, spread one too many", {0, -1, 65535}, fWide, 16},
      {"near the top of 32 bits", {Max32 - 65535, Max32, Max32 - 1}, f16Bits, 10},
      {"near the bottom of 32 bits", {Min32, Min32 + 65535, Min32 + 7}, f16Bits, 10},
      {"steps near the top of 32 bits", {Max32 - 255, Max32}, fSteps, 7},
      {"both ends of 32 bits", {Min32, Max32}, fWide, 12},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int32_t count = Count(c.Xs);
    TXPositions x;
    x.Reserve((count + 1) * 4, 0);
    for (int32_t n = 0; n < count; ++n) x.Wide()[1 + n] = c.Xs[static_cast<size_t>(n)];
    x.Fit(count);
    EXPECT_EQ(FormOf(x), c.Form);
    EXPECT_EQ(Read(x, count), c.Xs);
    std::vector<int32_t> copied(c.Xs.size());
    x.CopyTo(copied.data(), count);
    EXPECT_EQ(copied, c.Xs);
    EXPECT_EQ(x.Bytes(count), c.Bytes);
    // Assigning the same positions gives the same form.
    TXPositions assigned;
    assigned.Assign(c.Xs.data(), count);
    EXPECT_EQ(FormOf(assigned), c.Form);
    EXPECT_EQ(Read(assigned, count), c.Xs);
  }
}

// Lines of every length up to four groups and a part, with one step of 255,
// 256 or back placed at each position in turn: the form is the one the rule
// above gives, and every position reads back, whichever group holds it.
TEST(XPositionsTest, FitFindsTheOneStepThatDoesNotFitAByteWhereverItIs) {
  for (int32_t count = 1; count <= 70; ++count)
    for (int32_t at = 1; at < count; ++at)
      for (const int32_t step : {255, 256, -1}) {
        SCOPED_TRACE(testing::Message() << count << " positions, a step of " << step << " into " << at);
        std::vector<int32_t> xs = Steps(count, 500, 120);
        for (int32_t n = at; n < count; ++n) xs[static_cast<size_t>(n)] += step - 120;
        const bool steps = step == 255 || at % 16 == 0;
        TXPositions x;
        x.Assign(xs.data(), count);
        ASSERT_EQ(FormOf(x), steps ? fSteps : f16Bits);
        ASSERT_EQ(Read(x, count), xs);
        std::vector<int32_t> copied(xs.size());
        x.CopyTo(copied.data(), count);
        ASSERT_EQ(copied, xs);
      }
}

// A line packed in steps keeps them when all of it moves (alignment); any
// other change leaves 16 bits with every position kept, and Fit packs the
// result in steps again when its steps allow (justification's stretch).
TEST(XPositionsTest, ChangesToALinePackedInStepsKeepEveryPosition) {
  const std::vector<int32_t> start = Steps(37, 720, 150);
  const int32_t count = Count(start);
  auto moved = [&](int32_t from, int32_t delta) {
    std::vector<int32_t> xs = start;
    for (size_t n = static_cast<size_t>(from); n < xs.size(); ++n) xs[n] += delta;
    return xs;
  };
  TXPositions x;
  x.Assign(start.data(), count);
  ASSERT_EQ(FormOf(x), fSteps);

  x.Shift(0, count - 1, 2000, count);
  EXPECT_EQ(FormOf(x), fSteps);
  EXPECT_EQ(Read(x, count), moved(0, 2000));
  x.Shift(0, count - 1, -2000, count);

  // A stretch from position 20 on: a step of 150 + 90 still fits a byte.
  x.ShiftEach(20, count, [](int32_t) { return 90; });
  EXPECT_EQ(FormOf(x), f16Bits);
  EXPECT_EQ(Read(x, count), moved(20, 90));
  x.Fit(count);
  EXPECT_EQ(FormOf(x), fSteps);
  EXPECT_EQ(Read(x, count), moved(20, 90));

  // One that does not: Fit leaves 16 bits.
  x.Set(5, start[5] + 200, count);
  std::vector<int32_t> expected = moved(20, 90);
  expected[5] += 200;
  EXPECT_EQ(Read(x, count), expected);
  x.Fit(count);
  EXPECT_EQ(FormOf(x), f16Bits);
  EXPECT_EQ(Read(x, count), expected);

  // Laid out again: Reserve unpacks what it keeps.
  TXPositions again;
  again.Assign(start.data(), count);
  again.Reserve(8, count);
  EXPECT_EQ(FormOf(again), fWide);
  EXPECT_EQ(Read(again, count), start);
}

// Changes after the layout (alignment, justification, joined rows, list
// labels) stay packed while they fit and widen the array when they leave
// its range, every other position kept.
TEST(XPositionsTest, ChangesKeepThePackedFormWhileTheyFitAndWidenWhenTheyLeaveIt) {
  const std::vector<int32_t> start = {1000, 1100, 1200, 1300};
  struct TCase {
    const char* Name;
    int32_t First, Last, Delta;  // a shift of positions First..Last
    int32_t SetAt, SetTo;        // then position SetAt set (-1 none)
    std::vector<int32_t> Expected;
    bool Packed;
  };
  const TCase cases[] = {
      {"all moved right", 0, 3, 5000, -1, 0, {6000, 6100, 6200, 6300}, true},
      {"all moved to negative x", 0, 3, -3000, -1, 0, {-2000, -1900, -1800, -1700}, true},
      {"a stretch within the range", 2, 3, 40, -1, 0, {1000, 1100, 1240, 1340}, true},
      {"a stretch past the range", 3, 3, 70000, -1, 0, {1000, 1100, 1200, 71300}, false},
      {"the first moved below the lowest", 0, 0, -10, -1, 0, {990, 1100, 1200, 1300}, false},
      {"the end set within the range", 0, 3, 0, 3, 66535, {1000, 1100, 1200, 66535}, true},
      {"the end set one past the range", 0, 3, 0, 3, 66536, {1000, 1100, 1200, 66536}, false},
      {"all moved near the top of 32 bits",
       0,
       3,
       Max32 - 67000,
       -1,
       0,
       {Max32 - 66000, Max32 - 65900, Max32 - 65800, Max32 - 65700},
       true},
      // Its lowest moved too close to the top for 16 bits above it: each
      // position moved on its own.
      {"all moved to the top of 32 bits",
       0,
       3,
       Max32 - 1300,
       -1,
       0,
       {Max32 - 300, Max32 - 200, Max32 - 100, Max32},
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXPositions x;
    x.Assign(start.data(), Count(start));
    ASSERT_TRUE(x.Packed());
    x.Shift(c.First, c.Last, c.Delta, Count(start));
    if (c.SetAt >= 0) x.Set(c.SetAt, c.SetTo, Count(start));
    EXPECT_EQ(Read(x, Count(start)), c.Expected);
    EXPECT_EQ(x.Packed(), c.Packed);
    // A widened array packs again once its positions fit.
    for (int32_t n = 0; n < Count(start); ++n) x.Set(n, start[static_cast<size_t>(n)], Count(start));
    x.Fit(Count(start));
    EXPECT_TRUE(x.Packed());
    EXPECT_EQ(Read(x, Count(start)), start);
  }
}

// Moving each position by its own amount (justification) gives what
// setting them one by one gives, in the same form, and asks for each
// position's amount once, in order.
TEST(XPositionsTest, ShiftEachMatchesSettingEachPositionInTurn) {
  struct TCase {
    const char* Name;
    std::vector<int32_t> Xs;
    int32_t First;
    std::vector<int32_t> Deltas;  // for positions First on
  };
  const TCase cases[] = {
      {"packed, a growing stretch", {720, 800, 880, 960, 1040}, 1, {0, 30, 30, 60}},
      {"packed, from the start", {720, 800, 880}, 0, {10, 20, 40}},
      {"packed, the end one past the range", {100, 200, 300, 400}, 1, {0, 500, 65336}},
      {"packed, the middle past the range", {100, 200, 300, 400}, 1, {0, 65400, 65400}},
      {"packed, one moved below the lowest", {100, 200, 300}, 0, {-1, 0, 0}},
      {"wide from the start", {0, 70000, 140000}, 1, {5, 10}},
      {"no change at all", {100, 200}, 0, {0, 0}},
      {"first past the end", {100, 200}, 2, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int32_t count = Count(c.Xs);
    TXPositions expected, shifted;
    expected.Assign(c.Xs.data(), count);
    shifted.Assign(c.Xs.data(), count);
    for (int32_t n = c.First; n < count; ++n) {
      const int32_t d = c.Deltas[static_cast<size_t>(n - c.First)];
      if (d) expected.Set(n, expected[1 + n] + d, count);
    }
    std::vector<int32_t> asked;
    shifted.ShiftEach(c.First, count, [&](int32_t n) {
      asked.push_back(n);
      return c.Deltas[static_cast<size_t>(n - c.First)];
    });
    EXPECT_EQ(Read(shifted, count), Read(expected, count));
    EXPECT_EQ(shifted.Packed(), expected.Packed());
    std::vector<int32_t> all;
    for (int32_t n = c.First; n < count; ++n) all.push_back(n);
    EXPECT_EQ(asked, all);
  }
}

// A line laid out again starts from its packed positions: Reserve gives
// 32-bit room and keeps the positions asked for; the room grows by half.
TEST(XPositionsTest, ReserveUnpacksWhatItKeepsAndGrowsByHalf) {
  const std::vector<int32_t> xs = {-20, 300, 65000};
  TXPositions x;
  x.Assign(xs.data(), Count(xs));
  ASSERT_TRUE(x.Packed());
  EXPECT_EQ(x.Room(), 0);
  x.Reserve(8, 2);
  EXPECT_FALSE(x.Packed());
  EXPECT_EQ(x.Room(), 320);
  EXPECT_EQ(x[1], -20);
  EXPECT_EQ(x[2], 300);
  x.Reserve(324, 2);
  EXPECT_EQ(x.Room(), 480);
  EXPECT_EQ(x[2], 300);
  x.Reserve(480, 2);
  EXPECT_EQ(x.Room(), 480);
  x.Clear();
  EXPECT_FALSE(x);
  EXPECT_EQ(x.Bytes(3), 0);
}

// The pool keeps a bounded number of lines: the lines of a whole document
// given back at once are freed beyond it (with their x arrays and spans).
TEST(LineStorageTest, ThePoolKeepsABoundedNumberOfLines) {
  TrimLinePool();
  std::vector<TLine*> lines;
  for (int32_t i = 0; i < KeptFreeLines + 20; ++i) {
    lines.push_back(AcquireLine());
    lines.back()->XArray.Reserve(8, 2);
    lines.back()->MakeBackgroundSpans().SetLength(4);
  }
  for (TLine* line : lines) ReleaseLine(line);
  EXPECT_EQ(LinePoolCount(), KeptFreeLines);
  TLine* again = AcquireLine();
  EXPECT_EQ(LinePoolCount(), KeptFreeLines - 1);
  EXPECT_EQ(again->GetBackgroundSpans(), nullptr);
  EXPECT_FALSE(again->XArray);
  ReleaseLine(again);
  TrimLinePool();
  EXPECT_EQ(LinePoolCount(), 0);
}

// The paint's background spans live beside the lines: a line given back
// to the pool and taken again (the same object) starts without the spans
// of its earlier paint, and freeing them touches no other line's.
TEST(LineStorageTest, BackgroundSpansGoWithTheLineThatWasPainted) {
  TrimLinePool();
  TLine* first = AcquireLine();
  TLine* second = AcquireLine();
  EXPECT_EQ(first->GetBackgroundSpans(), nullptr);
  first->MakeBackgroundSpans().SetLength(12);
  second->MakeBackgroundSpans().SetLength(24);
  EXPECT_EQ(&first->MakeBackgroundSpans(), first->GetBackgroundSpans());
  ASSERT_NE(first->GetBackgroundSpans(), nullptr);
  EXPECT_EQ(first->GetBackgroundSpans()->Length(), 12);
  first->FreeBackgroundSpans();
  EXPECT_EQ(first->GetBackgroundSpans(), nullptr);
  ASSERT_NE(second->GetBackgroundSpans(), nullptr);
  EXPECT_EQ(second->GetBackgroundSpans()->Length(), 24);
  ReleaseLine(second);
  TLine* again = AcquireLine();
  ASSERT_EQ(again, second);
  EXPECT_EQ(again->GetBackgroundSpans(), nullptr);
  ReleaseLine(again);
  ReleaseLine(first);
  TrimLinePool();
}

}  // namespace

// The note references live beside the lines as the spans do: each line
// keeps its own, clearing one keeps the other, and a line given back to the
// pool and taken again starts without the references of its earlier layout.
TEST(LineStorageTest, NoteReferencesGoWithTheirLine) {
  TrimLinePool();
  int footnote = 0, endnote = 0, other = 0;
  TLine* first = AcquireLine();
  TLine* second = AcquireLine();
  first->SetEndnoteRef(nullptr);
  EXPECT_EQ(first->FootnoteRef(), nullptr);
  EXPECT_EQ(first->EndnoteRef(), nullptr);
  first->SetFootnoteRef(&footnote);
  first->SetEndnoteRef(&endnote);
  second->SetFootnoteRef(&other);
  EXPECT_EQ(first->FootnoteRef(), &footnote);
  EXPECT_EQ(first->EndnoteRef(), &endnote);
  EXPECT_EQ(second->FootnoteRef(), &other);
  EXPECT_EQ(second->EndnoteRef(), nullptr);
  first->SetFootnoteRef(nullptr);
  EXPECT_EQ(first->FootnoteRef(), nullptr);
  EXPECT_EQ(first->EndnoteRef(), &endnote);
  ReleaseLine(first);
  TLine* again = AcquireLine();
  ASSERT_EQ(again, first);
  EXPECT_EQ(again->FootnoteRef(), nullptr);
  EXPECT_EQ(again->EndnoteRef(), nullptr);
  EXPECT_EQ(second->FootnoteRef(), &other);
  ReleaseLine(again);
  ReleaseLine(second);
  TrimLinePool();
}
