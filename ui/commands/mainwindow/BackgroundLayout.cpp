#include "ui/commands/mainwindow/BackgroundLayout.h"

#include "document/model/doc/Document.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/startup/UserActivity.h"
#include "platform/base/Clock.h"

namespace {

constexpr uint32_t kIdleBeforeLayoutMs = 300;
constexpr uint32_t kSliceMs = 50;
// Pages built per round of a slice.
constexpr int32_t kPagesPerRound = 5;

uint32_t Since(uint32_t tick) { return (GetTickCount31() - tick) & 0x7FFFFFFF; }

}  // namespace

bool BackgroundLayoutStep(TDoc& doc) {
  if (doc.IsWindowBusy() || doc.Mode(mfPaginating)) return false;
  if (doc.Mode(mfPaginationComplete) || doc.PageLimitReached) return false;
  if (!IsUserIdleFor(kIdleBeforeLayoutMs)) return false;
  TDocViewService& view = GetDocViewService();
  const int32_t before = view.PageCount(doc);
  const uint32_t start = GetTickCount31();
  bool limit = false;
  while (!doc.Mode(mfPaginationComplete) && Since(start) < kSliceMs) {
    const int32_t count = view.PageCount(doc);
    if (count >= kBackgroundPageLimit) {
      doc.PageLimitReached = true;
      limit = true;
      break;
    }
    // A draft view with floating shapes lays its short pages out one by one.
    const bool draftWithShapes = doc.ViewMode != vmPrintLayout && !doc.FloatingShapes.empty();
    view.Paginate(doc, count, count + (draftWithShapes ? 0 : kPagesPerRound));
    // Nothing more could be placed.
    if (view.PageCount(doc) == count) break;
  }
  const bool grew = view.PageCount(doc) != before;
  if (grew) {
    // The canvas grows with the pages; the scroll bars follow.
    doc.ArrangePages();
    if (doc.Window) doc.Window->UpdateScrollBars();
  }
  return grew || limit;
}
