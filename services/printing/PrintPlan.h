// The order of a print run: which jobs it sends, and in each job which
// entries of the page list go into the sheet slots, where a sheet side
// stays blank, and which passes of manual two-sided printing wait for the
// user to load or turn the stack first.
#pragma once
#include <cstdint>
#include <vector>

#include "services/printing/TwoSidedCodes.h"

// One step of a job.
enum TPrintStepKind : uint8_t {
  skSlot = 0,       // the next slot gets list entry Index (blank past the list's end)
  skSkipSlot = 1,   // one slot is passed over
  skBlankSide = 2,  // a whole sheet side stays blank
};

struct TPrintStep {
  uint8_t Kind = skSlot;
  int32_t Index = 0;
  // Booklets: the sheet side this slot is on gets cut lines.
  bool Cut = false;
  bool operator==(const TPrintStep&) const = default;
};

// One job; with Prompt 0 or 1 the turn-the-stack prompt of that pass comes
// first, for PromptSheets sheets.
struct TPrintPass {
  int8_t Prompt = -1;
  int32_t PromptSheets = 0;
  std::vector<TPrintStep> Steps;
};

struct TPrintPlanInput {
  int32_t Entries = 0;   // N, the length of the page list
  int32_t PerSheet = 1;  // P
  int32_t Copies = 1;    // C
  bool Collate = false;
  int32_t CopiesReading = 1;  // K, multiplies the prompts' sheet counts
  bool TwoSided = false;
  bool Booklets = false;
  TTwoSidedCode Code;
  // Booklets: the slot list of the imposition (BookletSlotList).
  std::vector<int32_t> Booklet;
};

// The jobs in their order (none for an empty list).
std::vector<TPrintPass> PlanPrintRun(const TPrintPlanInput& in);
