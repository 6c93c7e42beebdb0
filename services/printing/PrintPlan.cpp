#include "services/printing/PrintPlan.h"

#include <algorithm>

namespace {

TPrintStep Slot(int32_t i, bool cut = false) { return TPrintStep{skSlot, i, cut}; }

// Adds the entries of a pass: collated, the whole pass once per copy;
// otherwise each printed step (a blank side included) copies times in a row.
void AddCopies(std::vector<TPrintStep>& out, const std::vector<TPrintStep>& pass, int32_t copies, bool collate) {
  if (collate) {
    for (int32_t c = 0; c < copies; ++c) out.insert(out.end(), pass.begin(), pass.end());
  } else {
    for (const TPrintStep& s : pass) out.insert(out.end(), static_cast<size_t>(copies), s);
  }
}

std::vector<TPrintStep> Entries(int32_t n) {
  std::vector<TPrintStep> steps;
  for (int32_t i = 0; i < n; ++i) steps.push_back(Slot(i));
  return steps;
}

// Each copy: one step of the slot counter, then entry 0 (a single page
// lands in the second slot of its side).
TPrintPass SinglePage(int32_t copies) {
  TPrintPass pass;
  for (int32_t c = 0; c < copies; ++c) {
    pass.Steps.push_back(TPrintStep{skSkipSlot, 0, false});
    pass.Steps.push_back(Slot(0));
  }
  return pass;
}

int32_t CeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

// Sheet sides from first to last (or back), taking those of the parity.
std::vector<int32_t> Sides(int32_t count, bool down, int32_t parity) {
  std::vector<int32_t> sides;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t s = down ? count - 1 - k : k;
    if (s % 2 == parity) sides.push_back(s);
  }
  return sides;
}

// Manual two-sided, one page per sheet side.
std::vector<TPrintPass> ManualSingle(const TPrintPlanInput& in, int32_t copies) {
  const int32_t n = in.Entries;
  if (n == 1) return {SinglePage(copies)};
  const uint8_t f = in.Code.Feed & 3;
  const int32_t sheets = CeilDiv(n, 2) * in.CopiesReading;
  // Pass 1: feed 0 and 3 go from the last entry down, 1 and 2 up; 0 and 1
  // print the even positions, 2 and 3 the odd ones.
  const bool down1 = f == 0 || f == 3;
  const int32_t parity1 = (f == 0 || f == 1) ? 0 : 1;
  std::vector<TPrintStep> first;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = down1 ? n - 1 - k : k;
    if (i % 2 == parity1) first.push_back(Slot(i));
  }
  if (n % 2 == 1) {
    const TPrintStep blank{skBlankSide, 0, false};
    if (down1)
      first.insert(first.begin(), blank);
    else
      first.push_back(blank);
  }
  std::vector<TPrintStep> second;
  for (int32_t i = n - 1; i >= 0; --i)
    if (i % 2 != parity1) second.push_back(Slot(i));
  TPrintPass a{0, sheets, {}}, b{1, sheets, {}};
  AddCopies(a.Steps, first, copies, in.Collate);
  AddCopies(b.Steps, second, copies, in.Collate);
  return {a, b};
}

void AddSide(std::vector<TPrintStep>& out, int32_t side, int32_t per) {
  for (int32_t t = 0; t < per; ++t) out.push_back(Slot(side * per + t));
}

// Manual two-sided, several pages per sheet side.
std::vector<TPrintPass> ManualSeveral(const TPrintPlanInput& in, int32_t copies) {
  const int32_t n = in.Entries, per = in.PerSheet;
  if (n <= per) {
    TPrintPass pass;
    for (int32_t c = 0; c < copies; ++c) {
      const std::vector<TPrintStep> all = Entries(n);
      pass.Steps.insert(pass.Steps.end(), all.begin(), all.end());
    }
    return {pass};
  }
  const uint8_t f = in.Code.Feed & 3;
  const int32_t sides = CeilDiv(n, per);
  const int32_t rest = n % (2 * per);
  const bool blank = rest >= 1 && rest <= per;
  const bool down1 = f == 0 || f == 3;
  const int32_t parity1 = (f == 0 || f == 1) ? 0 : 1;
  TPrintPass a{0, CeilDiv(n, 2 * per) * in.CopiesReading, {}}, b{1, a.PromptSheets, {}};
  for (int32_t c = 0; c < copies; ++c) {
    if (down1 && blank) a.Steps.push_back(TPrintStep{skBlankSide, 0, false});
    for (int32_t s : Sides(sides, down1, parity1)) AddSide(a.Steps, s, per);
    if (!down1 && blank) a.Steps.push_back(TPrintStep{skBlankSide, 0, false});
  }
  for (int32_t c = 0; c < copies; ++c)
    for (int32_t s : Sides(sides, true, 1 - parity1)) AddSide(b.Steps, s, per);
  return {a, b};
}

std::vector<TPrintPass> Booklets(const TPrintPlanInput& in, int32_t copies) {
  const std::vector<int32_t>& list = in.Booklet;
  const int32_t per = std::max(1, in.PerSheet);
  const int32_t sides = static_cast<int32_t>(list.size()) / per;
  auto addSide = [&](std::vector<TPrintStep>& out, int32_t s, bool cut) {
    for (int32_t t = 0; t < per; ++t) out.push_back(Slot(list[static_cast<size_t>(s * per + t)], cut));
  };
  if (in.Code.Duplex == 1) {
    // Cut lines go on one side of each sheet.
    TPrintPass pass;
    for (int32_t c = 0; c < copies; ++c)
      for (int32_t s = 0; s < sides; ++s) addSide(pass.Steps, s, s % 2 == 0);
    return {pass};
  }
  if (in.Entries == 1) return {SinglePage(copies)};
  const uint8_t f = in.Code.Feed & 3;
  const bool down1 = f == 0 || f == 3;
  const int32_t parity1 = (f == 0 || f == 1) ? 0 : 1;
  TPrintPass a{0, static_cast<int32_t>(list.size()) / (2 * per) * in.CopiesReading, {}}, b{1, a.PromptSheets, {}};
  for (int32_t c = 0; c < copies; ++c)
    for (int32_t s : Sides(sides, down1, parity1)) addSide(a.Steps, s, false);
  // The cut lines go on the sides of the second pass only.
  for (int32_t c = 0; c < copies; ++c)
    for (int32_t s : Sides(sides, true, 1 - parity1)) addSide(b.Steps, s, true);
  return {a, b};
}

}  // namespace

std::vector<TPrintPass> PlanPrintRun(const TPrintPlanInput& in) {
  if (in.Entries <= 0) return {};
  const int32_t copies = std::max(1, in.Copies);
  const int32_t n = in.Entries;
  const bool duplex = in.Code.Duplex == 1;
  if (in.TwoSided && duplex && !in.Booklets) {
    // The printer turns the sheets: each collated copy is its own job.
    if (in.Collate) return std::vector<TPrintPass>(static_cast<size_t>(copies), TPrintPass{-1, 0, Entries(n)});
    TPrintPass pass;
    AddCopies(pass.Steps, Entries(n), copies, false);
    return {pass};
  }
  if (!in.TwoSided && !in.Booklets) {
    TPrintPass pass;
    AddCopies(pass.Steps, Entries(n), copies, in.Collate);
    return {pass};
  }
  if (in.Booklets) return Booklets(in, copies);
  if (in.PerSheet > 1) return ManualSeveral(in, copies);
  return ManualSingle(in, copies);
}
