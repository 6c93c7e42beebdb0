/*
 * Turns the first table of a document into template rows. ReadDefaultTableTemplate gets the
 * document from the registered reader and passes it to TemplateRowsOf, which walks the table by
 * paragraph index, from row end to row end and, within a row, from cell end to cell end. The
 * result holds copies of the definitions and formats.
 */
#include "document/model/tables/TableTemplate.h"

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

TDocPtr NoTemplateDocument(const std::string&) { return nullptr; }

TTemplateDocumentReader Reader = &NoTemplateDocument;

// The byte just past the character-format codes that open a paragraph.
int32_t LeadingCodesEnd(const TMemory& text) {
  const uint8_t* p = text.Data();
  // The size test comes first, so a code cut off by the end of the text is not looked at. Without
  // leading codes the result is 0.
  int32_t at = 0;
  while (at + InlineCodeSize <= text.Length() && IsCodeAt(p + at) && IsFormatCode(CodeAt(p + at))) at += InlineCodeSize;
  return at;
}

}  // namespace

const char* const DefaultTableTemplateName = "Default Table.rtf";

void SetTemplateDocumentReader(TTemplateDocumentReader reader) { Reader = reader ? reader : &NoTemplateDocument; }
KST_SEAM("TemplateDocumentReader", [] { return Reader == &NoTemplateDocument; });

std::vector<TTemplateRow> TemplateRowsOf(TDoc& doc) {
  std::vector<TTemplateRow> rows;
  int32_t first = 0;
  while (first < DocCore(doc).ParCount() && !DocTables(doc).IsTablePar(first)) ++first;
  if (first >= DocCore(doc).ParCount()) return rows;
  const int32_t last = DocTables(doc).GetTableEndPar(first);
  for (int32_t p = first; p <= last;) {
    const int32_t rowEnd = DocTables(doc).GetRowEndPar(p);
    const TTableRow* row = DocTables(doc).GetTableRow(p);
    // A row without a record or without cells adds no template row; AppendTableTextFromTemplate
    // refuses a template containing a row with no cells.
    if (!row || row->Def.CellCount() < 1) {
      p = rowEnd + 1;
      continue;
    }
    TTemplateRow t;
    t.Def = row->Def;
    // Only the first paragraph of each cell is read: a cell from paragraph 10 to 12 gives its
    // formats at 10, and the next cell starts at 13.
    for (int32_t q = p; q < rowEnd; q = DocTables(doc).GetCellEndPar(q) + 1) {
      const TPar& par = *DocCore(doc).GetPar(q);
      t.CellParFormats.push_back(par.Format);
      t.CellCharFormats.push_back(CharFormatAtByte(*par.Text, LeadingCodesEnd(*par.Text)));
    }
    rows.push_back(std::move(t));
    p = rowEnd + 1;
  }
  return rows;
}

std::vector<TTemplateRow> ReadDefaultTableTemplate() {
  TDocPtr doc = Reader(GetProgramFolder(4) + DefaultTableTemplateName);
  if (!doc) return {};
  return TemplateRowsOf(*doc);
}
