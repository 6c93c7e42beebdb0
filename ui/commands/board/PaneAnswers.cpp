/*
 * Keeps one counter function per pane kind and calls it at each question, so no stored count can
 * go stale.
 */
#include "ui/commands/board/PaneAnswers.h"

#include <map>

namespace {

std::map<TCommandPane, TPaneCounter>& Counters() {
  static std::map<TCommandPane, TPaneCounter> counters;
  return counters;
}

}  // namespace

void SetPaneSelectionCounter(TCommandPane pane, TPaneCounter counter) {
  if (counter)
    Counters()[pane] = std::move(counter);
  else
    Counters().erase(pane);
}

int PaneSelectionCountOf(TCommandPane pane) {
  const auto it = Counters().find(pane);
  // Stored counters are never empty, because the setter erases instead.
  return it == Counters().end() ? 0 : it->second();
}

bool PaneCounterRegistered(TCommandPane pane) { return Counters().count(pane) != 0; }
