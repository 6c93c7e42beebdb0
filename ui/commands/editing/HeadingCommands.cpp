/*
 * Turns the heading commands into a direction, collapse or expand, and a range of paragraph
 * indexes for SetHeadingsCollapsed.
 */
#include "ui/commands/editing/HeadingCommands.h"

#include <climits>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/collapse/CollapsedHeadings.h"

namespace {

class THeadingCommands : public TCommandExecutor {
 public:
  // The test relies on the heading ids being consecutive; another id placed between them would be
  // taken too and run as an expansion.
  bool Handles(TCommandId id) const override { return id >= cmdCollapse && id <= cmdExpandAll; }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = BeginDocumentCommand();
    if (!doc) return;
    // The full range stands for the whole document and stays in force for the commands on all
    // headings.
    int32_t first = 0, last = INT32_MAX;
    // Collapse and Expand: the headings among the paragraphs the selection
    // touches (the caret's paragraph without one).
    if (id == cmdCollapse || id == cmdExpand) {
      first = last = DocSelection(*doc).Caret.Pos.Par;
      if (DocSelection(*doc).HasSelection()) {
        // Only the paragraphs at the span's two ends matter: a span from paragraph 3 to paragraph
        // 7 gives first 3 and last 7, whatever the offsets.
        const TTextRange span = DocSelection(*doc).Selection->GetSpan();
        first = span.Start.Pos.Par;
        last = span.End.Pos.Par;
      }
    }
    (void)SetHeadingsCollapsed(*doc, id == cmdCollapse || id == cmdCollapseAll, first, last);
  }
};

THeadingCommands g_headings;

}  // namespace

void RegisterHeadingCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_headings); }
void UnregisterHeadingCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_headings); }
