// The dump of the whole model that the editing sessions compare: equal
// for documents of the same content whatever handles their objects got,
// different for every change of content, formats, field extents, rows,
// sections and lists, blind to what layout computes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/core/Memory.h"
#include "tests/support/ModelDump.h"
#include "tests/support/TestDocBuilder.h"

namespace {

// A document with formats, a hyperlink, a bookmark, a table and a list.
constexpr const char* kDocument =
    "{b}Title{/b} with {<link:0:88}a link{>link} here\n"
    "[left=720]{<mark}marked{>mark} text\n"
    "a{cell}\nb{cell}\n{row:r 0 1500 3000}\n"
    "after";

TEST(ModelDump, TheSameContentDumpsTheSameWhateverTheHandles) {
  TTestDoc first(kDocument), second(kDocument);
  ASSERT_NE(first.Field("link").Handle(), second.Field("link").Handle());
  ASSERT_NE(first.Row("r").Handle(), second.Row("r").Handle());
  EXPECT_EQ(DumpModel(first.Doc()), DumpModel(second.Doc()));
  // Codes that change nothing (bold and italic switched off where they are
  // off already) leave the dump as it was.
  TTestDoc redundant(
      "{b}Title{/b}{/b} with {<link:0:88}a link{>link} here\n"
      "[left=720]{<mark}{/i}marked{>mark} text\n"
      "a{cell}\nb{cell}\n{row:r 0 1500 3000}\n"
      "after");
  EXPECT_EQ(DumpModel(redundant.Doc()), DumpModel(first.Doc()));
}

TEST(ModelDump, EveryChangeOfTheModelShows) {
  const struct {
    const char* Name;
    std::function<void(TTestDoc&)> Change;
  } cases[] = {
      {"a character", [](TTestDoc& t) { t.Par(3).Text->Data()[0] = 'c'; }},
      {"a character format", [](TTestDoc& t) { InsertFormatCode(*t.Par(5).Text, 0, cpItalic, 1); }},
      {"a paragraph format", [](TTestDoc& t) { ParFormatSetProp(t.Par(5).Format, ppAlignment, 2); }},
      {"a field's end a character later",
       [](TTestDoc& t) {
         // "{>link} here": the end mark and the space behind it swap.
         TMemory& text = *t.Par(0).Text;
         const std::string before(reinterpret_cast<const char*>(text.Data()), static_cast<size_t>(text.Length()));
         const size_t mark = before.find(std::string("\0\0\x1d", 3));
         ASSERT_NE(mark, std::string::npos);
         std::string after = before;
         after.replace(mark, InlineCodeSize + 2,
                       before.substr(mark + InlineCodeSize, 2) + before.substr(mark, InlineCodeSize));
         text.AssignBytes(after.data(), static_cast<int32_t>(after.size()));
       }},
      {"a field's instruction", [](TTestDoc& t) { t.Field("link").Code = u"HYPERLINK x"; }},
      {"a bookmark's name", [](TTestDoc& t) { t.Field("mark").Code = u"other"; }},
      {"a cell's right edge", [](TTestDoc& t) { t.Row("r").Def.Cells[1].RightEdge = 3100; }},
      {"a cell's merge", [](TTestDoc& t) { t.Row("r").Def.Cells[0].MergeFirst = 1; }},
      {"the row's height", [](TTestDoc& t) { t.Row("r").Def.Height = 400; }},
      {"a section's page", [](TTestDoc& t) { DocSections(t.Doc()).GetSection(0)->PageParams.PageWidth += 20; }},
      {"the default tab", [](TTestDoc& t) { DocFormats(t.Doc()).DefaultTabInterval = 360; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDoc t(kDocument);
    const std::string before = DumpModel(t.Doc());
    c.Change(t);
    EXPECT_NE(DumpModel(t.Doc()), before);
  }
}

TEST(ModelDump, ListsShowByTheirDefinitionNotTheirHandle) {
  TTestDoc a("one\ntwo"), b("one\ntwo");
  for (TTestDoc* t : {&a, &b}) {
    TAutoList* list = DocLists(t->Doc()).AddAutoList(NewAutoList());
    list->Levels[0].NumberType = ntLowerLetter;
    ParFormatSetProp(t->Par(1).Format, ppList, static_cast<int32_t>(list->Handle()));
  }
  EXPECT_EQ(DumpModel(a.Doc()), DumpModel(b.Doc()));
  TAutoList::FromHandle(static_cast<uint32_t>(ParFormatGetProp(b.Par(1).Format, ppList)))->Levels[0].StartNumber = 3;
  EXPECT_NE(DumpModel(a.Doc()), DumpModel(b.Doc()));
}

TEST(ModelDump, WhatLayoutComputesIsLeftOut) {
  TTestDoc t(kDocument);
  const std::string before = DumpModel(t.Doc());
  TRowDefinition& def = t.Row("r").Def;
  def.FillWidth = 9000;
  def.AppliedWidth = 8000;
  def.WidthsChanged = 1;
  t.Field("link").Result = u"shown";
  t.Par(0).SpaceBefore = 120;
  EXPECT_EQ(DumpModel(t.Doc()), before);
}

}  // namespace
