// The default table template: "Default Table.rtf" of the user data folder
// read through the open pipeline, and the new tables that follow it.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/files/pipeline/TemplateDocuments.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/TableRow.h"
#include "document/model/tables/TableTemplate.h"
#include "document/model/text/CompoundFragment.h"
#include "tests/support/FolderFixture.h"
#include "tests/support/TestDocBuilder.h"

namespace {

struct TemplateDocuments : TFolderFixture {
  void SetUp() override {
    TFolderFixture::SetUp();
    RunFrom(false);
    std::filesystem::create_directories(GetProgramFolder(4));
    RegisterTemplateDocumentReader();
  }
  void TearDown() override {
    SetTemplateDocumentReader(nullptr);
    TFolderFixture::TearDown();
  }
};

// Two rows: centred, indented 100, the first cell centred vertically with a
// bold, centred paragraph.
const char* const TemplateRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
    "\\trowd\\trqc\\trleft100\\trrh400\\clvertalc\\cellx1000\\cellx2000"
    "\\pard\\intbl\\qc\\b A\\cell\\b0 B\\cell\\row"
    "\\trowd\\trqc\\trleft100\\trrh600\\cellx1000\\cellx2000"
    "\\pard\\intbl C\\cell D\\cell\\row"
    "\\pard after\\par}";

TEST_F(TemplateDocuments, TheRowsOfTheFirstTableWithTheirCellFormats) {
  EXPECT_TRUE(ReadDefaultTableTemplate().empty());  // no file yet
  WriteFileBytes(GetProgramFolder(4) + DefaultTableTemplateName, TemplateRtf);
  const std::vector<TTemplateRow> rows = ReadDefaultTableTemplate();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Def.Alignment, 1);
  EXPECT_EQ(rows[0].Def.Left, 100);
  EXPECT_EQ(rows[1].Def.Height, 600);
  ASSERT_EQ(rows[0].CellParFormats.size(), 2u);
  EXPECT_EQ(ParFormatGetProp(rows[0].CellParFormats[0], ppAlignment), 1);
  EXPECT_EQ(rows[0].CellCharFormats[0][cpBold], 1);
  EXPECT_EQ(rows[0].Def.Cells[0].VertAlign, 1);
  // An unreadable file is no template.
  WriteFileBytes(GetProgramFolder(4) + DefaultTableTemplateName, "{\\rtf1 \\trowd");
  EXPECT_TRUE(ReadDefaultTableTemplate().empty());
}

TEST_F(TemplateDocuments, ANewTableFollowsTheTemplate) {
  WriteFileBytes(GetProgramFolder(4) + DefaultTableTemplateName, TemplateRtf);
  TTestDoc t("abcd");
  TDoc& doc = t.Doc();
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 2), 0, 0};
  TInsertTableRequest request{3, 3, false, nullptr};
  DocState(doc).DoDataOperation(ocInsertTable, &request);
  ASSERT_EQ(DocCore(doc).ParCount(), 2 + 3 * 4);
  // Alignment and left position of the template's first row; the heights of
  // the template rows chosen for the first and the last row.
  const TRowDefinition& first = DocTables(doc).GetTableRow(1)->Def;
  const TRowDefinition& last = DocTables(doc).GetTableRow(9)->Def;
  EXPECT_EQ(first.Alignment, 1);
  EXPECT_EQ(first.Left, 100);
  EXPECT_EQ(first.Height, 400);
  EXPECT_EQ(last.Height, 600);
  EXPECT_EQ(first.Cells[0].VertAlign, 1);
  EXPECT_EQ(first.Cells[0].RightEdge, UndefinedProp);
  // The first cell's paragraph is centred and bold, like the template's.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppAlignment), 1);
  EXPECT_NE(t.Describe(1).find("{b}"), std::string::npos);
}

}  // namespace
