// The word-completion pop-up: a small list of completions under the caret
// (above it near the screen's bottom, in reverse order) that never takes
// the activation from the document window; Enter or a double click
// completes the word, Esc closes the list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Types.h"

class TDocForm;

// Where the pop-up goes.  Screen coordinates throughout.
struct TCompletionPlaceInput {
  TRect CaretLine;    // the caret's line
  int32_t WordX = 0;  // the left of the typed part of the word
  int32_t Width = 0;  // the pop-up's size
  int32_t Height = 0;
  TRect WorkArea;        // the screen area
  bool Visible = false;  // the pop-up is shown at Left, Top
  int32_t Left = 0, Top = 0;
};
struct TCompletionPlace {
  int32_t Left = 0, Top = 0;
  bool Above = false;  // above the caret line, the items reversed
};
// Under the caret line, or above it when it would pass the screen's bottom.
// The left edge moves only when the pop-up was hidden, its top changed or
// the word starts further left: it never moves right while the user types.
TCompletionPlace PlaceCompletionList(const TCompletionPlaceInput& in);

// Registers the word-completion service of the document windows.
void InstallWordCompletion();
// The pop-up's state, for tests: shown, its items top to bottom and the
// selected one (-1 none).
bool CompletionListShown();
std::vector<std::string> CompletionListItems();
int32_t CompletionListSelected();
// Whether the pop-up's window exists (kept hidden between shows).
bool CompletionListWindowExists();
// The shown pop-up's place on the screen (empty while hidden).
TRect CompletionListBounds();
// Accepts the selected completion as a double click does.
void DoubleClickCompletionList();
