// Runs of characters stepped over several at a time: the code found, the
// places and formats of characters and the plain text are those of a walk
// item by item, also for characters whose bytes hold zeros.
#include "document/model/text/CharRuns.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/TextCheckpoints.h"
#include "foundation/core/Memory.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TextCheckpointScope.h"

namespace {

// Characters with a zero byte (low or high) and neighbours whose zero
// bytes meet across two characters: none of them is a code.
constexpr char16_t Tricky[] = {u'a', 0x0100, 0x4100, 0x0041, 0x00FF, 0xFF00, 0x8000, 0x0080, 0x0001, 0xFFFF, u' '};

// Random items: mostly runs of the characters above, then format codes
// (values with zero bytes), objects and field marks.
void AppendItems(TMemory& out, std::mt19937& random, int count) {
  for (int i = 0; i < count; ++i) {
    const int kind = static_cast<int>(random() % 12);
    if (kind < 8) {
      const int run = 1 + static_cast<int>(random() % (random() % 4 == 0 ? 40 : 5));
      for (int k = 0; k < run; ++k) out.AppendWord(Tricky[random() % std::size(Tricky)]);
    } else if (kind < 10) {
      const uint8_t props[] = {cpBold, cpItalic, cpSize, cpFont};
      AppendFormatCode(out, props[random() % 4], static_cast<int32_t>(random() % 3) * 256);
    } else if (kind < 11) {
      AppendFormatCode(out, icSpecialChar, random() % 2 ? chTab : chLineBreak);
    } else {
      AppendFormatCode(out, icFieldStart, 0);
    }
  }
}

const uint8_t* WalkRun(const uint8_t* p, const uint8_t* end) {
  while (p < end && !IsCodeAt(p)) p += 2;
  return p;
}

bool IsCharItem(const uint8_t* p) { return !IsCodeAt(p) || IsObjectCode(CodeAt(p)); }

// The place and format of character index, item by item.
TCharPlace WalkPlace(const TMemory& text, int32_t index) {
  TCharPlace place;
  place.Format = GetDefaultCharFormat();
  int32_t chars = 0;
  for (int32_t b = 0; b < text.Length(); b += ItemSizeAt(text.Data() + b)) {
    const uint8_t* p = text.Data() + b;
    if (IsCharItem(p) && chars++ == index) {
      place.Byte = b;
      return place;
    }
    if (IsCodeAt(p) && IsFormatCode(CodeAt(p))) place.Format[CodeAt(p)] = CodeValueAt(p);
  }
  place.Byte = text.Length();
  return place;
}

// The format in force after the items that start before upTo.
TCharFormat WalkFormat(const TMemory& text, int32_t upTo) {
  TCharFormat format = GetDefaultCharFormat();
  for (int32_t b = 0; b < std::min(upTo, text.Length()); b += ItemSizeAt(text.Data() + b)) {
    const uint8_t* p = text.Data() + b;
    if (IsCodeAt(p) && IsFormatCode(CodeAt(p))) format[CodeAt(p)] = CodeValueAt(p);
  }
  return format;
}

TEST(CharRuns, SkipStopsWhereTheWalkStopsFromEveryStartToEveryEnd) {
  std::mt19937 random(17);
  for (int round = 0; round < 200; ++round) {
    TMemory text;
    AppendItems(text, random, 1 + static_cast<int>(random() % 8));
    // A copy with room behind: a walk that stops one byte before an end
    // reads the byte after it.
    std::vector<uint8_t> bytes(text.Data(), text.Data() + text.Length());
    bytes.resize(bytes.size() + 16, 0xEE);
    const uint8_t* data = bytes.data();
    const int32_t length = text.Length();
    for (int32_t from = 0; from <= length; ++from)
      for (int32_t to = from; to <= length; ++to)
        ASSERT_EQ(SkipCharRun(data + from, data + to) - data, WalkRun(data + from, data + to) - data)
            << "round " << round << ", from " << from << " to " << to;
  }
}

TEST(CharRuns, PlacesFormatsAndPlainTextAreThoseOfTheWalk) {
  std::mt19937 random(29);
  TTestDoc doc("x");
  TPar& par = doc.Par(0);
  for (int round = 0; round < 60; ++round) {
    TMemory text;
    AppendItems(text, random, 1 + static_cast<int>(random() % 60));
    int32_t chars = 0;
    std::u16string plain;
    for (int32_t b = 0; b < text.Length(); b += ItemSizeAt(text.Data() + b)) {
      const uint8_t* p = text.Data() + b;
      if (!IsCharItem(p)) continue;
      ++chars;
      plain += IsCodeAt(p) ? ObjectCodeChar(CodeAt(p), CodeValueAt(p)) : CharAt(p);
    }
    SCOPED_TRACE("round " + std::to_string(round));
    for (const bool tables : {false, true}) {
      const auto check = [&] {
        for (int32_t c = -1; c <= chars + 1; ++c) {
          const TCharPlace place = FindCharPlace(text, c);
          const TCharPlace walked = WalkPlace(text, c);
          ASSERT_EQ(place.Byte, walked.Byte) << "character " << c << (tables ? " (table)" : "");
          ASSERT_TRUE(CharFormatsEqual(place.Format, walked.Format)) << "character " << c;
        }
        for (int32_t b = -1; b <= text.Length() + 2; ++b)
          ASSERT_TRUE(CharFormatsEqual(FindFormatAtByte(text, b), WalkFormat(text, b))) << "byte " << b;
      };
      if (tables) {
        TAllTables all;
        check();
      } else {
        Walked([&] {
          check();
          return 0;
        });
      }
    }
    par.Text->Assign(text);
    par.CharCount = chars;
    par.TextChanged();
    const TParText got(par);
    EXPECT_EQ(std::u16string(got.Text), plain);
  }
}

}  // namespace
