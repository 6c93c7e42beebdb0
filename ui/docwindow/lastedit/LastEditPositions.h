// The last five places where the user edited or placed the caret, across
// all open documents, and the walk through them (command 3820).  The table
// lives in memory only; entries of closed documents drop out.
#pragma once
#include <cstdint>

#include "document/model/text/TextPositions.h"

struct TLastEditEntry {
  // The document's serial number; 0 an empty entry.
  int32_t Doc = 0;
  TCaretPos Pos{};
  // The tick (top bit clear) of the entry's writing.
  uint32_t Time = 0;
};
static_assert(sizeof(TLastEditEntry) == 24);

constexpr int LastEditCount = 5;

// The table (for tests and the navigation command).
TLastEditEntry* LastEditTable();
void ClearLastEditTable();
// Registers the table with the document model.
void RegisterLastEditPositions();
