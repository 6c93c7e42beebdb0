/*
 * Holds two borrowed pointers, the callback that supplies search marks and the marks of the
 * running paint; the marks must stay alive until that pointer is replaced.
 */
#include "document/layout/paint/SearchMarks.h"

#include "foundation/seams/SeamRegistry.h"

namespace {

TSearchMarksSource gSource = nullptr;
const TSearchMarks* gPainted = nullptr;

}  // namespace

KST_SEAM("SearchMarksSource", [] { return gSource == nullptr; });

void SetSearchMarksSource(TSearchMarksSource source) { gSource = source; }
TSearchMarksSource GetSearchMarksSource() { return gSource; }

void SetPaintedSearchMarks(const TSearchMarks* marks) { gPainted = marks; }
const TSearchMarks* PaintedSearchMarks() { return gPainted; }
