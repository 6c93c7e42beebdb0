#include "document/model/text/Line.h"

#include <cstring>
#include <vector>

#include "document/model/formats/Sections.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

namespace {

// Free lines kept for reuse.
// Never destroyed: the pooled lines stay reachable until the process ends
// (a destroyed pool would run before the leak check at exit).
std::vector<TLine*>& FreeLinePool() {
  static auto* pool = new std::vector<TLine*>;
  return *pool;
}

}  // namespace

TLine::~TLine() {
  delete[] XArray;
  delete BackgroundSpans;
}

bool TLine::EndsWithBreak() const {
  if (!Par || Count <= 0) return false;
  const char16_t last = Par->GetChar(FirstChar + Count - 1);
  if (last == chColumnBreak || last == chLineBreak || last == chPageBreak) return true;
  return Count > 1 && Par->GetChar(FirstChar + Count - 2) == chPageBreak;
}

bool TLine::EndsWithPageBreak() const {
  if (!Par || Count <= 0) return false;
  const char16_t last = Par->GetChar(FirstChar + Count - 1);
  if (last == chColumnBreak || last == chPageBreak) return true;
  if (Count > 1 && Par->GetChar(FirstChar + Count - 2) == chPageBreak) return true;
  if (last == chSectionBreak) {
    const TSection* section = Par->GetEndingSection();
    return section && section->Props.BreakKind >= sbNextPage && section->Props.BreakKind <= sbOddPage;
  }
  return false;
}

bool TLine::IsOnlyPageBreak() const { return Count == 1 && EndsWithPageBreak(); }

TLine* AcquireLine() {
  std::vector<TLine*>& pool = FreeLinePool();
  if (pool.empty()) return new TLine;
  TLine* line = pool.back();
  pool.pop_back();
  return line;
}

void FitXArray(TLine& line) {
  if (!line.XArray || line.Count < 0) return;
  const int32_t words = line.Count + 2;
  if (line.XArray[0] <= words * 4) return;
  auto* fitted = new int32_t[static_cast<size_t>(words)];
  std::memcpy(fitted + 1, line.XArray + 1, static_cast<size_t>(words - 1) * 4);
  fitted[0] = words * 4;
  delete[] line.XArray;
  line.XArray = fitted;
}

void ReleaseLine(TLine* line) {
  if (!line) return;
  // Nothing of the old line survives but the object: a reused line starts
  // as a new one.
  delete[] line->XArray;
  line->XArray = nullptr;
  delete line->BackgroundSpans;
  line->BackgroundSpans = nullptr;
  line->StartPixel = 0;
  line->Par = nullptr;
  line->AvailableWidth = 0;
  line->StartFormat = 0;
  line->Ascent = line->TextAscent = line->Descent = 0;
  line->ByteOffset = line->ByteLength = 0;
  line->Height = line->Y = 0;
  line->FirstChar = line->Count = 0;
  line->Box = nullptr;
  line->Index = 0;
  line->IndexInBox = 0;
  line->Flags = 0;
  line->VisualRow = 0;
  line->LineNumber = 0;
  line->FootnoteRef = line->EndnoteRef = nullptr;
  FreeLinePool().push_back(line);
}

void TrimLinePool() {
  std::vector<TLine*>& pool = FreeLinePool();
  for (TLine* line : pool) delete line;
  pool.clear();
  pool.shrink_to_fit();
}

int32_t LinePoolCount() { return static_cast<int32_t>(FreeLinePool().size()); }
