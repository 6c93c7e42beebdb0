// Conversions between tables and text.
#include <algorithm>
#include <memory>

#include "document/editing/postedit/PostActions.h"
#include "document/editing/tables/TableEditing.h"
#include "document/model/doc/Document.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

void TDoc::ConvertTextToTable(int32_t, int32_t, char16_t) {}
void TDoc::ConvertTableToText(char16_t) {}
void TDoc::MatchPreviousTable(int32_t) {}
