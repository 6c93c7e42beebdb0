// Merging, splitting and distributing cells, and splitting a table.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "document/editing/postedit/PostActions.h"
#include "document/editing/tables/TableEditing.h"
#include "document/model/doc/Document.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

void TDoc::MergeCells() {}
void TDoc::SplitCells(int32_t, int32_t) {}
void TDoc::SplitTable() {}
void TDoc::DistributeColumns() {}
