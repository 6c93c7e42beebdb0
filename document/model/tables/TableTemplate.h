// The default table template: the rows of the first table of "Default
// Table.rtf" in the user data folder, with the formats of each cell's first
// paragraph, which new tables follow.  Reading the file is the files
// layer's: it registers a reader of template documents; until it does, there
// is no template and new tables take the default rows.
#pragma once
#include <string>
#include <vector>

#include "document/model/doc/DocPtr.h"
#include "document/model/tables/TableText.h"

class TDoc;

// Reads a document file into a headless document; nil when the file is
// missing or cannot be read.
using TTemplateDocumentReader = TDocPtr (*)(const std::string& path);
// Nil puts the default back (no document is ever read).
void SetTemplateDocumentReader(TTemplateDocumentReader reader);

// The name of the default table template in the user data folder.
extern const char* const DefaultTableTemplateName;

// The rows of the document's first table, in order: each row's definition
// and, per cell, the paragraph format of the cell's first paragraph and the
// character format at its start.  Empty when the document has no table.
std::vector<TTemplateRow> TemplateRowsOf(TDoc& doc);

// The template rows of the default table template; empty when the file is
// missing, unreadable or holds no table.
std::vector<TTemplateRow> ReadDefaultTableTemplate();
