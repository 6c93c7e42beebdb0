// Fields and bookmarks of Word binary documents made by the tests: codes,
// results, types from the field plex, nesting, damaged mark sequences.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "filters/doc/WordReader.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "platform/testing/TestSeams.h"
#include "tests/filters/doc/WordTestFiles.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/TestSupport.h"

namespace wordfieldstest {

namespace {

bool IsSpecial(char16_t c) { return c == 1 || c == 2 || c == 8 || (c >= 0x13 && c <= 0x15); }

// A test file of the text whose field marks (and other object characters)
// are special characters; types gives the field type of each begin mark in
// order, recorded in the main story's field plex.
TWordTestFile FieldFile(const std::u16string& text, const std::vector<uint8_t>& types) {
  TWordTestFile f;
  f.Text = text;
  for (size_t i = 0; i < text.size();) {
    const bool special = IsSpecial(text[i]);
    size_t j = i;
    while (j < text.size() && IsSpecial(text[j]) == special) ++j;
    f.CharRuns.push_back({static_cast<uint32_t>(j - i), special ? TWordTestFile::Sprm(0x0855, {1}) : ""});
    i = j;
  }
  std::string cps, flds;
  size_t begins = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] < 0x13 || text[i] > 0x15) continue;
    TWordTestFile::Put32(cps, cps.size(), static_cast<uint32_t>(i));
    flds += static_cast<char>(text[i]);
    flds += static_cast<char>(text[i] == 0x13 && begins < types.size() ? types[begins] : 0);
    if (text[i] == 0x13) ++begins;
  }
  if (!flds.empty()) {
    TWordTestFile::Put32(cps, cps.size(), static_cast<uint32_t>(text.size()));
    f.Tables.push_back({0x11A, cps + flds});
  }
  return f;
}

struct TRead {
  TDocPtr Doc = TDocPtr(NewHeadlessDoc());
  std::unique_ptr<TReaderContext> Context;
  bool Ok = false;
  explicit TRead(const std::string& bytes) {
    Context = std::make_unique<TReaderContext>(*Doc, bytes);
    TMessageBoxScript::Instance().Begin();
    Ok = ReadWordDoc(*Context);
    TMessageBoxScript::Instance().End();
  }
  std::vector<TField*> Fields() const {
    std::vector<TField*> out;
    for (const auto& object : DocFiles(*Doc).ReaderOwnedObjects)
      if (auto* field = dynamic_cast<TField*>(object.get())) out.push_back(field);
    return out;
  }
  // The dump with each field's handle replaced by its place in Fields().
  std::string Dump() const {
    std::string dump = DumpDocument(*Doc);
    const std::vector<TField*> fields = Fields();
    for (size_t i = 0; i < fields.size(); ++i)
      for (const char* mark : {"{<#", "{>#"}) {
        const std::string from = mark + std::to_string(fields[i]->Handle()) + "}";
        const std::string to = std::string(mark).substr(0, 2) + "F" + std::to_string(i) + "}";
        for (size_t at; (at = dump.find(from)) != std::string::npos;) dump.replace(at, from.size(), to);
      }
    return dump;
  }
};

class WordFields : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InitConstants(1024, 96, 1024);
  }
};

TEST_F(WordFields, FieldsTakeTheirCodeAndTypeAndMarkTheirResult) {
  struct TCase {
    const char* Name;
    std::u16string Text;
    std::vector<uint8_t> Types;
    std::string WantDump;  // a part of the dump
    std::vector<std::pair<uint8_t, std::u16string>> WantFields;
  };
  const TCase cases[] = {
      {"page number",
       u"Page \x13 PAGE \x14"
       u"7\x15 end\r",
       {33},
       "Page {<F0}7{>F0} end",
       {{33, u"PAGE"}}},
      // The plex's type wins over the code's first word.
      {"type from the plex", u"\x13 whatever \x14r\x15\r", {37}, "{<F0}r{>F0}", {{37, u"whatever"}}},
      // No plex entry: the type comes from the code's name.
      {"type from the name",
       u"\x13 DATE \\@ \"d\" \x14"
       u"3\x15\r",
       {},
       "{<F0}3{>F0}",
       {{31, u"DATE \\@ \"d\""}}},
      // An empty result shows one space; an index entry stays empty.
      {"empty result", u"a\x13 PAGE \x14\x15z\r", {33}, "a{<F0} {>F0}z", {{33, u"PAGE"}}},
      {"index entry", u"a\x13 XE \"x\" \x15z\r", {4}, "a{<F0}{>F0}z", {{4, u"XE \"x\""}}},
      // The inner field's result belongs to the outer field's code.
      {"nested",
       u"\x13 IF \x13 MERGEFIELD k \x14v\x15 = \"v\" yes \x14yes\x15\r",
       {7, 59},
       "{<F0}yes{>F0}",
       {{7, u"IF v = \"v\" yes"}}},
      // A SET shows no result: other programs keep the value there, and a
      // REF after it would show it twice.  Its code keeps the value.
      {"set and ref",
       u"a\x13 SET v \"val\" \x14val\tue\x15\x13 REF v \x14val\x15z\r",
       {6, 3},
       "a{<F0}{>F0}{<F1}val{>F1}z",
       {{6, u"SET v \"val\""}, {3, u"REF v"}}},
      {"set first in its paragraph", u"\x13 SET v \"x\" \x14x\x15\rz\r", {6}, "{<F0}{>F0}{par}", {{6, u"SET v \"x\""}}},
      // A field of an unknown type leaves its result as text.
      {"unknown", u"\x13 NOSUCHFIELD \x14kept\x15\r", {}, "kept", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRead r(FieldFile(c.Text, c.Types).Build());
    ASSERT_TRUE(r.Ok) << r.Context->Error;
    const std::string dump = r.Dump();
    EXPECT_NE(dump.find(c.WantDump), std::string::npos) << dump;
    const std::vector<TField*> fields = r.Fields();
    ASSERT_EQ(fields.size(), c.WantFields.size()) << dump;
    for (size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(fields[i]->Kind, fkField);
      EXPECT_EQ(fields[i]->TypeId, c.WantFields[i].first);
      EXPECT_EQ(fields[i]->Code, c.WantFields[i].second);
    }
  }
}

TEST_F(WordFields, ASymbolWithoutResultShowsItsCharacter) {
  TRead r(FieldFile(u"x\x13 SYMBOL 66 \\f \"Symbol\" \x15y\r", {57}).Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  const std::string dump = r.Dump();
  EXPECT_NE(dump.find("x{<F0}"), std::string::npos) << dump;
  // In the symbol's font, which ends with the field.
  EXPECT_NE(dump.find("{<F0}{font="), std::string::npos) << dump;
  EXPECT_NE(dump.find("}B{font="), std::string::npos) << dump;
  EXPECT_NE(dump.find("{>F0}y"), std::string::npos) << dump;
  ASSERT_EQ(r.Fields().size(), 1u);
  EXPECT_EQ(r.Fields()[0]->TypeId, ftSymbol);
}

TEST_F(WordFields, ASymbolCharacterBecomesASymbolField) {
  TWordTestFile f;
  f.Text = u"a(b\r";
  f.Fonts = {{u"Times New Roman", 0, u""}, {u"Symbol", 2, u""}};
  f.CharRuns = {
      {1, ""}, {1, TWordTestFile::Sprm(0x0855, {1}) + TWordTestFile::Sprm(0x6A09, {1, 0, 0xB7, 0xF0})}, {2, ""}};
  TRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  ASSERT_EQ(r.Fields().size(), 1u);
  EXPECT_EQ(r.Fields()[0]->TypeId, ftSymbol);
  EXPECT_EQ(r.Fields()[0]->Code, u"SYMBOL 183 \\f \"Symbol\" \\u");
  EXPECT_EQ(DocumentText(*r.Doc), u"a\u00B7b\x02");
  // In the symbol's font.
  EXPECT_NE(r.Dump().find("a{font="), std::string::npos) << r.Dump();
  EXPECT_NE(r.Dump().find("{<F0}\xC2\xB7{>F0}{font="), std::string::npos) << r.Dump();
}

TEST_F(WordFields, AResultEndingItsParagraphClosesOnThatParagraph) {
  TRead r(FieldFile(u"\x13 REF b \x14one\r\x15two\r", {3}).Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  const std::string dump = r.Dump();
  EXPECT_NE(dump.find("{<F0}one{>F0}{par}"), std::string::npos) << dump;
  EXPECT_NE(dump.find("}two{par}"), std::string::npos) << dump;
}

TEST_F(WordFields, DamagedMarkSequencesReadWithoutFaults) {
  std::u16string deep;
  for (int i = 0; i < 20; ++i) deep += u"\x13 PAGE \x14";
  deep += u"r";
  for (int i = 0; i < 20; ++i) deep += u"\x15";
  std::u16string tooDeep;
  for (int i = 0; i < 1100; ++i) tooDeep += u"\x13";
  tooDeep += u" code ";
  for (int i = 0; i < 1100; ++i) tooDeep += u"\x14\x15";
  struct TCase {
    const char* Name;
    std::u16string Text;
    std::u16string WantText;
  };
  const TCase cases[] = {
      // A separator and an end without a begin separate and end nothing.
      {"separator without begin",
       u"a\x14"
       u"b\x15"
       u"c\r",
       u"abc\n"},
      // Fields never ended are closed at the end of the text.
      {"never ended",
       u"a\x13 PAGE \x14"
       u"b\r",
       u"ab\n"},
      {"code never ended", u"a\x13 PAGE \r", u"a\n"},
      {"deep nesting", deep + u"\r", u"r\n"},
      {"deeper than tracked", tooDeep + u"\r", u" \n"},
      {"double separator",
       u"\x13 PAGE \x14"
       u"1\x14"
       u"2\x15\r",
       u"12\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> types(1200, 33);
    TRead r(FieldFile(c.Text, types).Build());
    ASSERT_TRUE(r.Ok) << r.Context->Error;
    std::u16string text = DocumentText(*r.Doc);
    for (char16_t& ch : text)
      if (ch == chParMark) ch = u'\n';
    EXPECT_EQ(text, c.WantText);
    // Every field made has both marks.
    const std::string dump = DumpDocument(*r.Doc);
    for (TField* field : r.Fields()) {
      const std::string handle = std::to_string(field->Handle()) + "}";
      EXPECT_NE(dump.find("{<#" + handle), std::string::npos) << dump;
      EXPECT_NE(dump.find("{>#" + handle), std::string::npos) << dump;
    }
  }
}

// Bookmarks: starts (with the index of their end), ends and names.
std::string BookmarkStarts(const std::vector<std::pair<uint32_t, uint16_t>>& starts, uint32_t last) {
  std::string plc;
  for (auto [cp, ibkl] : starts) TWordTestFile::Put32(plc, plc.size(), cp);
  TWordTestFile::Put32(plc, plc.size(), last);
  for (auto [cp, ibkl] : starts) {
    TWordTestFile::Put16(plc, plc.size(), ibkl);
    TWordTestFile::Put16(plc, plc.size(), 0);
  }
  return plc;
}

std::string Cps(const std::vector<uint32_t>& cps) {
  std::string plc;
  for (uint32_t cp : cps) TWordTestFile::Put32(plc, plc.size(), cp);
  return plc;
}

std::string Names(const std::vector<std::u16string>& names) {
  std::string t;
  TWordTestFile::Put16(t, 0, 0xFFFF);
  TWordTestFile::Put16(t, 2, static_cast<uint32_t>(names.size()));
  TWordTestFile::Put16(t, 4, 0);
  for (const std::u16string& name : names) {
    TWordTestFile::Put16(t, t.size(), static_cast<uint32_t>(name.size()));
    for (char16_t c : name) TWordTestFile::Put16(t, t.size(), c);
  }
  return t;
}

TEST_F(WordFields, BookmarksMarkTheirRanges) {
  TWordTestFile f;
  // "outer" spans "ab cd" and ends before the mark of its paragraph;
  // "inner" is "cd" (its end listed first); "point" is empty; "last"
  // reaches the end of the text; "bad" names an end that does not exist.
  f.Text = u"ab cd\ref\r";
  f.Tables.push_back({0x14A, BookmarkStarts({{0, 1}, {3, 0}, {6, 2}, {7, 3}, {7, 9}}, 9)});
  f.Tables.push_back({0x152, Cps({5, 5, 6, 9, 9})});
  f.Tables.push_back({0x142, Names({u"outer", u"inner", u"point", u"last", u"bad"})});
  TRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  const std::vector<TField*> fields = r.Fields();
  ASSERT_EQ(fields.size(), 4u);
  for (TField* field : fields) EXPECT_EQ(field->Kind, fkBookmark);
  EXPECT_EQ(fields[0]->Code, u"outer");
  EXPECT_EQ(fields[3]->Code, u"last");
  const std::string dump = r.Dump();
  EXPECT_EQ(dump.find("{<F0}"), 0u) << dump;
  EXPECT_NE(dump.find("ab {<F1}cd{>F0}{>F1}{par}"), std::string::npos) << dump;
  EXPECT_NE(dump.find("{<F2}{>F2}"), std::string::npos) << dump;
  EXPECT_NE(dump.find("{<F3}f{>F3}{par}"), std::string::npos) << dump;
}

}  // namespace

}  // namespace wordfieldstest
