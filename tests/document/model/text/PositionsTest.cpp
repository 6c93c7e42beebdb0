/*
 * Checks the text positions, the half-open ranges made of them and the fragments that hold several
 * ranges, mostly through tables of cases. A case builds its input from plain numbers, runs one
 * operation and compares the result as text, so a failure shows both sides in readable form. That
 * text holds paragraphs and offsets only, so the Page and Line words are checked separately where
 * they matter. Fragments come from a shared pool and must go back to it, and the pool tests empty
 * it first because their counts depend on what earlier tests left there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/text/CompoundFragment.h"
#include "document/model/text/TextPositions.h"

namespace positionstest {

namespace {

// Ranges written as {start paragraph, start offset, end paragraph, end offset}.
struct R {
  int32_t sp, so, ep, eo;
};

TTextRange Range(R r) {
  // Zeroed first, so that Page and Line hold known values even if MakeRange writes only the
  // positions.
  TTextRange t{};
  MakeRange(t, r.sp, r.so, r.ep, r.eo);
  return t;
}

// The closing parenthesis marks the end as exclusive: [3:7, 3:8) is the one character at offset 7
// of paragraph 3.
std::string Show(const TTextRange& r) {
  return "[" + std::to_string(r.Start.Pos.Par) + ":" + std::to_string(r.Start.Pos.Offset) + ", " +
         std::to_string(r.End.Pos.Par) + ":" + std::to_string(r.End.Pos.Offset) + ")";
}

std::string Show(const TCompoundFragment& f) {
  std::string s;
  for (int32_t i = 0; i < f.Count(); ++i) s += (i ? " " : "") + Show(*f.GetItem(i));
  return s;
}

// Builds the expected text straight from the list without a fragment, so nothing is sorted or
// joined: the ranges must be written in the order the result should have.
std::string Show(std::initializer_list<R> ranges) {
  std::string s;
  for (const R& r : ranges) s += (s.empty() ? "" : " ") + Show(Range(r));
  return s;
}

// A fragment from the pool holding the given ranges.
struct TFragment {
  // Held from construction until the destructor gives it back, so a test must not release it
  // itself.
  TCompoundFragment* F;
  TFragment(std::initializer_list<R> ranges) : F(AcquireFragment()) {
    // A fragment fresh from the pool already holds one empty range at 0:0. Without this the extra
    // caret would stand before the given ranges.
    F->SetCount(0);
    for (const R& r : ranges) F->Add(r.sp, r.so, r.ep, r.eo);
  }
  ~TFragment() { ReleaseFragment(F); }
  TCompoundFragment& operator*() { return *F; }
  TCompoundFragment* operator->() { return F; }
};

// ---------------------------------------------------------------------------
// Positions and ranges

TEST(TextPositions, OrderAndMembership) {
  // The paragraph decides first: offset 9 of paragraph 1 comes before offset 0 of paragraph 2.
  EXPECT_EQ(ComparePos(MakePos(1, 9), MakePos(2, 0)), -1);
  EXPECT_EQ(ComparePos(MakePos(2, 3), MakePos(2, 3)), 0);
  EXPECT_EQ(ComparePos(MakePos(2, 4), MakePos(2, -1)), 1);
  // The range runs over a paragraph end. 0:500 is inside it because offsets are compared only
  // within one paragraph and not with the paragraph's length. 1:3 is the exclusive end, the one
  // case where the two membership tests differ.
  const TTextRange r = Range({0, 2, 1, 3});
  const struct {
    TTextPos P;
    bool In, InInclusive;
  } cases[] = {{MakePos(0, 1), false, false}, {MakePos(0, 2), true, true},    {MakePos(0, 500), true, true},
               {MakePos(1, 2), true, true},   {MakePos(1, 3), false, true},   {MakePos(1, 4), false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(PosInRange(c.P, r), c.In) << c.P.Par << ":" << c.P.Offset;
    EXPECT_EQ(PosInRangeInclusive(c.P, r), c.InInclusive) << c.P.Par << ":" << c.P.Offset;
  }
}

TEST(TextPositions, ConstructorsLeaveThePageAndLineWords) {
  TTextRange r{};
  // Marks that must survive the calls below, which write positions only. A caller that reuses a
  // located range therefore keeps its old page and line until it clears or sets them.
  r.Start.Page = 4;
  r.Start.Line = 5;
  r.End.Page = 6;
  r.End.Line = LineNotLocated;
  MakeCharRange(r, 3, 7);
  EXPECT_EQ(Show(r), "[3:7, 3:8)");
  EXPECT_EQ(r.Start.Page, 4);
  EXPECT_EQ(r.End.Line, LineNotLocated);
  MakeEmptyRange(r, 2, 1);
  EXPECT_TRUE(IsEmptyRange(r));
  EXPECT_EQ(r.Start.Line, 5);
  TTextRun run{};
  run.Start.Pos = MakePos(8, 2);
  run.Length = 5;
  RunToRange(r, run);
  EXPECT_EQ(Show(r), "[8:2, 8:7)");
  // Equality looks at positions alone, so a different page does not make the ranges unequal.
  TTextRange other = r;
  other.End.Page = 99;
  EXPECT_TRUE(RangesEqual(r, other));
  // Unlike the calls above, this also zeroes the page and line words.
  ClearRange(r);
  EXPECT_EQ(r.End.Line, 0);
  EXPECT_EQ(Show(r), "[0:0, 0:0)");
}

TEST(TextPositions, Intersection) {
  const struct {
    R A, B;
    bool Overlap;
    R X;
  } cases[] = {
      {{0, 0, 0, 5}, {0, 5, 0, 9}, false, {0, 5, 0, 5}},  // touching
      {{0, 0, 0, 5}, {0, 0, 0, 5}, true, {0, 0, 0, 5}},   // itself
      {{0, 0, 0, 5}, {0, 3, 2, 1}, true, {0, 3, 0, 5}},
      {{1, 0, 3, 0}, {0, 4, 2, 6}, true, {1, 0, 2, 6}},
      {{0, 2, 0, 2}, {0, 0, 0, 5}, false, {0, 2, 0, 2}},  // empty
      {{0, 7, 0, 9}, {0, 1, 0, 3}, false, {0, 7, 0, 3}},  // apart
  };
  // The result takes the later start and the earlier end even when nothing overlaps. For 0:7..0:9
  // and 0:1..0:3 that gives 0:7..0:3, which runs backwards, so a caller must go by the returned
  // flag before using the range.
  for (const auto& c : cases) {
    // Filled with values that no case expects, so a result left unwritten would show. The page and
    // line marks must come back as zero.
    TTextRange x = Range({9, 9, 9, 9});
    x.Start.Page = x.End.Line = 7;
    EXPECT_EQ(IntersectRanges(&x, Range(c.A), Range(c.B)), c.Overlap) << Show(Range(c.A)) << Show(Range(c.B));
    EXPECT_EQ(Show(x), Show(Range(c.X)));
    EXPECT_EQ(x.Start.Page, 0);
    EXPECT_EQ(x.End.Line, 0);
    // The output may be null when only the answer is wanted. The arguments are swapped here to
    // show that their order does not matter to it.
    EXPECT_EQ(IntersectRanges(nullptr, Range(c.B), Range(c.A)), c.Overlap);
  }
}

TEST(TextPositions, SymmetricDifference) {
  const struct {
    R A, B;
    int N;
    std::string Out;
  } cases[] = {
      {{0, 1, 0, 1}, {0, 4, 0, 4}, 0, ""},
      {{0, 1, 0, 6}, {0, 1, 0, 6}, 0, ""},
      {{0, 3, 0, 3}, {0, 1, 0, 6}, 1, "[0:1, 0:6)"},               // from a caret
      {{0, 1, 0, 6}, {0, 3, 0, 3}, 1, "[0:1, 0:6)"},               // to a caret
      {{0, 1, 0, 6}, {0, 1, 0, 9}, 1, "[0:6, 0:9)"},               // end moves out
      {{0, 1, 0, 9}, {0, 1, 0, 6}, 1, "[0:6, 0:9)"},               // end moves in
      {{0, 1, 0, 9}, {0, 4, 0, 9}, 1, "[0:1, 0:4)"},               // start moves
      {{0, 4, 0, 9}, {0, 1, 0, 9}, 1, "[0:1, 0:4)"},
      {{0, 1, 0, 6}, {0, 4, 0, 9}, 2, "[0:1, 0:4) [0:6, 0:9)"},    // overlapping
      {{0, 1, 0, 9}, {0, 4, 0, 6}, 2, "[0:1, 0:4) [0:6, 0:9)"},    // one inside the other
      {{0, 1, 0, 3}, {1, 0, 1, 2}, 2, "[0:1, 0:3) [1:0, 1:2)"},    // apart: both whole
      {{1, 0, 1, 2}, {0, 1, 0, 3}, 2, "[0:1, 0:3) [1:0, 1:2)"},
  };
  // A caret counts as no text: going from the caret 0:3 to 0:1..0:6 gives the whole range as one
  // piece, not two pieces split at 0:3. Two pieces come out in document order, whichever range was
  // given first.
  for (const auto& c : cases) {
    TTextRange o1 = Range({7, 7, 7, 7}), o2 = o1;
    const int n = RangeSymmetricDifference(o1, o2, Range(c.A), Range(c.B));
    EXPECT_EQ(n, c.N) << Show(Range(c.A)) << " to " << Show(Range(c.B));
    // The returned number says how many outputs hold a result, so the others are not looked at.
    std::string out = n >= 1 ? Show(o1) : "";
    if (n == 2) out += " " + Show(o2);
    EXPECT_EQ(out, c.Out) << Show(Range(c.A)) << " to " << Show(Range(c.B));
  }
}

// ---------------------------------------------------------------------------
// Fragments

TEST(Fragments, Normalize) {
  const struct {
    std::initializer_list<R> In;
    std::string Out;
  } cases[] = {
      {{{1, 0, 1, 5}, {1, 5, 1, 9}}, Show({{1, 0, 1, 9}})},                   // touching ranges join
      {{{1, 0, 1, 5}, {1, 6, 1, 9}}, Show({{1, 0, 1, 5}, {1, 6, 1, 9}})},     // apart they stay two
      {{{1, 6, 1, 9}, {0, 2, 3, 0}, {1, 0, 1, 5}}, Show({{0, 2, 3, 0}})},     // swallowed
      {{{2, 0, 2, 4}, {0, 0, 0, 4}, {1, 0, 1, 4}}, Show({{0, 0, 0, 4}, {1, 0, 1, 4}, {2, 0, 2, 4}})},
      {{{0, 0, 0, 8}, {0, 2, 0, 3}}, Show({{0, 0, 0, 8}})},
      {{{0, 5, 0, 5}, {0, 1, 0, 3}}, Show({{0, 1, 0, 3}})},                   // empty ranges go
      {{{0, 5, 0, 5}, {0, 2, 0, 2}}, Show({{0, 2, 0, 2}})},                   // ... but one stays
      {{{0, 3, 0, 3}, {0, 1, 0, 3}}, Show({{0, 1, 0, 3}})},
  };
  for (const auto& c : cases) {
    TFragment f(c.In);
    // Sorting has to come with joining: in the third case 0:2..3:0 stands second in the list but
    // swallows the ranges on both sides of it. A fragment of nothing but carets keeps one, so the
    // result still has a range.
    f->Normalize();
    EXPECT_EQ(Show(*f), c.Out);
  }
}

TEST(Fragments, Subtract) {
  const struct {
    std::initializer_list<R> From, Cut;
    std::string Out;
  } cases[] = {
      {{{0, 0, 0, 9}}, {{0, 2, 0, 4}}, Show({{0, 0, 0, 2}, {0, 4, 0, 9}})},
      {{{0, 0, 0, 9}}, {{0, 0, 0, 4}}, Show({{0, 4, 0, 9}})},
      {{{0, 0, 0, 9}}, {{0, 5, 1, 0}}, Show({{0, 0, 0, 5}})},
      {{{0, 0, 0, 9}}, {{0, 0, 0, 9}}, Show({{0, 9, 0, 9}})},                 // all gone: a caret
      {{{0, 0, 0, 9}}, {{0, 9, 0, 12}}, Show({{0, 0, 0, 9}})},                // touching cuts nothing
      {{{0, 0, 0, 9}, {2, 0, 2, 9}}, {{0, 1, 0, 2}, {0, 4, 2, 3}}, Show({{0, 0, 0, 1}, {0, 2, 0, 4}, {2, 3, 2, 9}})},
      {{{0, 0, 5, 0}}, {{1, 0, 1, 3}, {3, 0, 3, 1}}, Show({{0, 0, 1, 0}, {1, 3, 3, 0}, {3, 1, 5, 0}})},
  };
  for (const auto& c : cases) {
    TFragment f(c.From), cut(c.Cut);
    // In the sixth case the second cut, 0:4..2:3, takes the tail of one range and the head of the
    // next, which leaves 0:2..0:4 and 2:3..2:9. When everything is cut, a caret stays at the old
    // end, 0:9.
    f->Subtract(*cut);
    EXPECT_EQ(Show(*f), c.Out);
  }
}

TEST(Fragments, ShiftForReplace) {
  // Positions in paragraph 1; the replaced run starts at offset 4.
  const struct {
    int32_t Old, New;
    std::initializer_list<R> In;
    std::string Out;
  } cases[] = {
      // Typing one character: a caret at the place stays, later ones move.
      {0, 1, {{1, 4, 1, 4}}, Show({{1, 4, 1, 4}})},
      {0, 1, {{1, 6, 1, 6}}, Show({{1, 7, 1, 7}})},
      {0, 1, {{1, 2, 1, 8}}, Show({{1, 2, 1, 9}})},
      // Deleting three characters: inside goes to the place, later moves back.
      {3, 0, {{1, 5, 1, 5}}, Show({{1, 4, 1, 4}})},
      {3, 0, {{1, 7, 1, 7}}, Show({{1, 4, 1, 4}})},
      {3, 0, {{1, 9, 1, 9}}, Show({{1, 6, 1, 6}})},
      {3, 0, {{1, 5, 1, 9}}, Show({{1, 4, 1, 6}})},
      // Shortening: positions inside stay inside the new run.
      {3, 2, {{1, 6, 1, 6}}, Show({{1, 5, 1, 5}})},
      {3, 2, {{1, 5, 1, 5}}, Show({{1, 5, 1, 5}})},
      // Other paragraphs and unchanged lengths are left alone.
      {3, 0, {{0, 9, 0, 12}, {2, 5, 2, 6}}, Show({{0, 9, 0, 12}, {2, 5, 2, 6}})},
      {2, 2, {{1, 5, 1, 9}}, Show({{1, 5, 1, 9}})},
      // The result is normalised.
      {3, 0, {{1, 0, 1, 5}, {1, 7, 1, 9}}, Show({{1, 0, 1, 6}})},
  };
  for (const auto& c : cases) {
    TFragment f(c.In);
    // Positions from the old run's end on move by New - Old: with 3 to 0, 1:9 becomes 1:6.
    // Positions inside are held to the new run's last character: with 3 to 2 that is 4 + 2 - 1 =
    // 5, so 1:6 becomes 1:5 and 1:5 stays. In the last case the ranges become 0..4 and 4..6, which
    // touch and join.
    f->ShiftForReplace(MakePos(1, 4), c.Old, c.New);
    EXPECT_EQ(Show(*f), c.Out) << Show(c.In) << " old " << c.Old << " new " << c.New;
  }
}

TEST(Fragments, ShiftForEdit) {
  const struct {
    R Deleted, Inserted;
    std::initializer_list<R> In;
    std::string Out;
  } cases[] = {
      // Nothing when the two ranges are equal.
      {{1, 2, 3, 4}, {1, 2, 3, 4}, {{1, 3, 2, 1}, {3, 5, 3, 5}}, Show({{1, 3, 2, 1}, {3, 5, 3, 5}})},
      // Pure insertion of two paragraphs at 1:4 (new text ends at 3:2).
      {{1, 4, 1, 4}, {1, 4, 3, 2}, {{1, 4, 1, 4}}, Show({{1, 4, 1, 4}})},          // caret stays before
      {{1, 4, 1, 4}, {1, 4, 3, 2}, {{1, 6, 1, 6}}, Show({{3, 4, 3, 4}})},
      {{1, 4, 1, 4}, {1, 4, 3, 2}, {{1, 0, 1, 4}}, Show({{1, 0, 3, 2}})},          // ending there: grows
      {{1, 4, 1, 4}, {1, 4, 3, 2}, {{1, 4, 1, 9}}, Show({{1, 4, 3, 7}})},          // starting there: covers it
      {{1, 4, 1, 4}, {1, 4, 3, 2}, {{2, 1, 2, 2}}, Show({{4, 1, 4, 2}})},
      // Deleting 1:4 to 2:3 (nothing inserted).
      {{1, 4, 2, 3}, {1, 4, 1, 4}, {{1, 6, 1, 6}}, Show({{1, 4, 1, 4}})},
      {{1, 4, 2, 3}, {1, 4, 1, 4}, {{2, 5, 2, 7}}, Show({{1, 6, 1, 8}})},
      {{1, 4, 2, 3}, {1, 4, 1, 4}, {{1, 0, 3, 1}}, Show({{1, 0, 2, 1}})},
      {{1, 4, 2, 3}, {1, 4, 1, 4}, {{0, 2, 1, 4}}, Show({{0, 2, 1, 4}})},
      // Replacing 0:2..0:5 by one character.
      {{0, 2, 0, 5}, {0, 2, 0, 3}, {{0, 6, 0, 8}}, Show({{0, 4, 0, 6}})},
      {{0, 2, 0, 5}, {0, 2, 0, 3}, {{0, 3, 0, 3}}, Show({{0, 2, 0, 2}})},
  };
  for (const auto& c : cases) {
    TFragment f(c.In);
    // A mark to show that the shift moves positions but leaves the line word as it was.
    f->GetItem(0)->Start.Line = 3;
    // A position after the deleted text keeps its distance from the end of the edit. With the
    // insertion ending at 3:2, 1:6 is 2 past 1:4 and becomes 3:4; with 1:4..2:3 deleted, 2:5
    // becomes 1:6. In paragraphs after the edit's last one only the paragraph number changes. At
    // the insertion point a range's start stays and its end moves, while a caret stays whole.
    f->ShiftForEdit(Range(c.Deleted), Range(c.Inserted));
    EXPECT_EQ(Show(*f), c.Out) << Show(c.In) << " deleted " << Show(Range(c.Deleted)) << " inserted "
                               << Show(Range(c.Inserted));
    EXPECT_EQ(f->GetItem(0)->Start.Line, 3);
  }
}

TEST(Fragments, QueriesSearchFromTheLastRange) {
  // Left unnormalised on purpose: the second range lies inside the first, so the search order
  // shows in the index found.
  TFragment f({{0, 0, 0, 9}, {0, 2, 0, 5}, {2, 0, 2, 4}});
  EXPECT_EQ(f->IndexOfContaining(Range({0, 3, 0, 4})), 1);
  EXPECT_EQ(f->IndexOfContaining(Range({0, 1, 0, 4})), 0);
  // Both ends lie in ranges of the fragment, but no single range holds the whole stretch.
  EXPECT_EQ(f->IndexOfContaining(Range({0, 8, 2, 1})), -1);
  EXPECT_TRUE(PosInFragment(MakePos(2, 3), *f));
  EXPECT_FALSE(PosInFragment(MakePos(2, 4), *f));
  EXPECT_TRUE(PosInFragmentInclusive(MakePos(2, 4), *f));
  EXPECT_FALSE(PosInFragmentInclusive(MakePos(1, 0), *f));
  EXPECT_EQ(Show(f->GetSpan()), "[0:0, 2:4)");
  // Containment is asked range by range: both inner ranges fit into one range of f, while the
  // outer one runs across the gap between 0:9 and 2:0.
  TFragment inner({{0, 6, 0, 7}, {2, 1, 2, 4}}), outer({{0, 6, 2, 1}});
  EXPECT_TRUE(f->ContainsAll(*inner));
  EXPECT_FALSE(f->ContainsAll(*outer));
}

TEST(Fragments, CaretsCopiesAndEquality) {
  // No fragment at all counts as a caret, as does a single empty range; two carets do not.
  EXPECT_TRUE(IsCaretFragment(nullptr));
  TFragment caret({{1, 2, 1, 2}}), two({{1, 2, 1, 2}, {1, 4, 1, 4}}), range({{1, 2, 1, 3}});
  EXPECT_TRUE(IsCaretFragment(caret.F));
  EXPECT_FALSE(IsCaretFragment(two.F));
  EXPECT_FALSE(IsCaretFragment(range.F));

  two->Kind = TCompoundFragment::fkColumn;
  // The clone belongs to the test and is released below. It takes over Kind as well as the ranges.
  TCompoundFragment* copy = CloneFragment(*two);
  EXPECT_EQ(copy->Kind, TCompoundFragment::fkColumn);
  EXPECT_TRUE(copy->Equals(*two));
  copy->GetItem(1)->End.Page = 12;
  EXPECT_TRUE(copy->Equals(*two));
  copy->Delete(0);
  EXPECT_FALSE(copy->Equals(*two));
  copy->Insert(0, *range->GetItem(0));
  EXPECT_EQ(Show(*copy), Show({{1, 2, 1, 3}, {1, 4, 1, 4}}));
  // Appending another fragment's items keeps Kind, while Add below turns the fragment back into an
  // ordinary one.
  copy->AppendItems(*caret);
  EXPECT_EQ(copy->Count(), 3);
  EXPECT_EQ(copy->Kind, TCompoundFragment::fkColumn);
  copy->Add(5, 0, 5, 1);
  EXPECT_EQ(copy->Kind, TCompoundFragment::fkOrdinary);
  EXPECT_EQ(Show(*copy->Last()), "[5:0, 5:1)");
  copy->Reset();
  EXPECT_EQ(Show(*copy), "[0:0, 0:0)");
  ReleaseFragment(copy);

  TTextRange located = Range({3, 1, 3, 2});
  located.End.Line = 6;
  TCompoundFragment* one = FragmentFromRange(located);
  // The range is copied with its line word, not rebuilt from its positions alone.
  EXPECT_EQ(one->GetItem(0)->End.Line, 6);
  ReleaseFragment(one);
}

TEST(Fragments, PoolReusesSmallBuffersOnly) {
  // The pool is shared by the whole program, so the free counts below hold only from an empty
  // pool.
  TrimFragmentPool();
  TCompoundFragment* f = AcquireFragment();
  EXPECT_EQ(Show(*f), "[0:0, 0:0)");
  TCompoundFragment* g = nullptr;
  // A null pointer gets a fragment from the pool; the second call finds one there and leaves it
  // alone.
  EnsureFragment(g);
  ASSERT_NE(g, nullptr);
  TCompoundFragment* kept = g;
  EnsureFragment(g);
  EXPECT_EQ(g, kept);
  ReleaseFragment(g);

  // Eight ranges on top of the one it came with make nine, one more than a released fragment may
  // have and still keep its buffer.
  for (int i = 1; i < 9; ++i) f->Add(i, 0, i, 1);
  ASSERT_EQ(f->Count(), 9);
  f->Kind = TCompoundFragment::fkColumn;
  ReleaseFragment(f);
  // Reading a released fragment works here because the pool keeps the object itself until it is
  // trimmed.
  EXPECT_EQ(f->Capacity(), 0);
  EXPECT_EQ(FreeFragmentCount(), 2);
  // Last in, first out: the grown one comes back with a fresh small buffer.
  TCompoundFragment* again = AcquireFragment();
  EXPECT_EQ(again, f);
  EXPECT_EQ(again->Capacity(), 64);
  EXPECT_EQ(Show(*again), "[0:0, 0:0)");
  EXPECT_EQ(again->Kind, TCompoundFragment::fkOrdinary);
  // A fragment of eight ranges keeps its buffer.
  again->SetCount(8);
  ReleaseFragment(again);
  EXPECT_EQ(again->Capacity(), 256);
  // The same object comes back with its buffer but not its contents: it holds one range again, not
  // eight.
  EXPECT_EQ(AcquireFragment(), again);
  EXPECT_EQ(again->Count(), 1);
  ReleaseFragment(again);
  TrimFragmentPool();
  EXPECT_EQ(FreeFragmentCount(), 0);
}

TEST(Fragments, ThePoolGrowsWhenFull) {
  TrimFragmentPool();
  std::vector<TCompoundFragment*> many;
  // All hundred are held at the same time, so the pool cannot hand one out twice and must take in
  // a hundred on release.
  for (int i = 0; i < 100; ++i) many.push_back(AcquireFragment());
  for (TCompoundFragment* f : many) ReleaseFragment(f);
  EXPECT_EQ(FreeFragmentCount(), 100);
  // The last one released is the first handed out. It goes back before the trim, so that the test
  // leaves none behind.
  EXPECT_EQ(AcquireFragment(), many.back());
  ReleaseFragment(many.back());
  TrimFragmentPool();
}

}  // namespace

}  // namespace positionstest
