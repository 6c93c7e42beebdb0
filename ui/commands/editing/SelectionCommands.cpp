/*
 * Runs the edit commands that change what is selected, where the view stands and whether typing
 * overwrites. Execute fetches the document and either calls a single operation or goes to
 * SelectUnit, which turns the selection's start into a text range through one of the helpers. The
 * helpers only compute a range and report whether they found one; SelectUnit alone makes it the
 * selection. One static executor serves these commands and joins and leaves the Edit family by its
 * address.
 */
#include "ui/commands/editing/SelectionCommands.h"

#include <algorithm>

#include "document/editing/text/EditFlags.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/seams/SoundService.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

constexpr uint32_t sndOvertype = 2520;

// Null when the paragraph has no line list or the index lies outside it. SelectLine depends on
// that answer; SelectPage can use the result untested because its loop stays within Count().
const TLine* LineAt(const TPar& par, int32_t index) {
  if (!par.Lines || index < 0 || index >= par.Lines->Count()) return nullptr;
  return static_cast<const TLine*>(par.Lines->Items(index));
}

// The word at the position; at a paragraph's mark (or an empty word there)
// the word before it.
bool SelectWord(TDoc& doc, TTextPos pos, TTextRange& range) {
  // The paragraph length counts the mark, so "cat" has length 4 and its mark at 3. A caret at 3 or
  // 4 is pulled back to 2, onto the last letter.
  const int32_t mark = DocCore(doc).GetParLength(pos.Par) - 1;
  if (pos.Offset >= mark && pos.Offset > 0) pos.Offset = mark - 1;
  TTextRun run{};
  DocText(doc).GetWordAt(pos, run);
  // When the last character before the mark gives no word, just one more character is tried: with
  // the mark at 4, the search goes from offset 3 to 2. Further inside the paragraph an empty
  // result stands and the function reports failure.
  if (run.Length == 0 && pos.Offset > 0 && pos.Offset >= mark - 1) {
    --pos.Offset;
    DocText(doc).GetWordAt(pos, run);
  }
  if (run.Length == 0) return false;
  MakeParRange(range, run.Start.Pos.Par, run.Start.Pos.Offset, run.Start.Pos.Offset + run.Length);
  return true;
}

// The screen line that holds the position.
bool SelectLine(TDoc& doc, const TTextPos& pos, TTextRange& range) {
  const TPar& par = *DocCore(doc).GetPar(pos.Par);
  TCaretPos located{pos, 0, 0};
  DocSelection(doc).LocateLine(located, false);
  const TLine* line = LineAt(par, located.Line);
  // Without a matching line, as in a paragraph that has no line list, the whole paragraph stands
  // in for it.
  if (!line) {
    MakeParRange(range, pos.Par, 0, DocCore(doc).GetParLength(pos.Par));
    return true;
  }
  MakeParRange(range, pos.Par, line->FirstChar, line->FirstChar + line->Count);
  return true;
}

// From the first to the last line that the page of the position shows.
bool SelectPage(TDoc& doc, const TTextPos& pos, TTextRange& range) {
  TDocViewService& view = GetDocViewService();
  const int32_t page = view.PageOfPos(doc, pos);
  if (page < 0) return false;
  const int story = DocCore(doc).GetStoryOfPar(pos.Par);
  // The walks below stay inside the position's own story. The end index is inclusive, hence the
  // test p <= last.
  const int32_t first = DocCore(doc).StoryStart(story), last = DocCore(doc).GetStoryEnd(story);
  // Whether some line of the paragraph lies on the page, and the range of
  // those lines.
  auto linesOnPage = [&](int32_t p, int32_t& from, int32_t& to) {
    const TPar& par = *DocCore(doc).GetPar(p);
    from = -1;
    to = -1;
    // Lines on other pages are skipped rather than ending the loop, since a paragraph may begin on
    // an earlier page. With three lines of 40 characters starting at 0, 40 and 80, and the last
    // two on the page, from becomes 40 and to becomes 120.
    for (int32_t i = 0; par.Lines && i < par.Lines->Count(); ++i) {
      const TLine& line = *LineAt(par, i);
      if (view.PageOfLine(doc, line) != page) continue;
      if (from < 0) from = line.FirstChar;
      to = line.FirstChar + line.Count;
    }
    return from >= 0;
  };
  int32_t from = 0, to = 0, startPar = pos.Par, endPar = pos.Par, startOffset = 0, endOffset = 0;
  if (!linesOnPage(pos.Par, startOffset, endOffset)) return false;
  // Each walk starts beside the position's paragraph and ends at the first one with no line on the
  // page. A failed call leaves -1 in from and to, so the offsets are copied in the loop body,
  // after a success.
  for (int32_t p = pos.Par - 1; p >= first && linesOnPage(p, from, to); --p) {
    startPar = p;
    startOffset = from;
  }
  for (int32_t p = pos.Par + 1; p <= last && linesOnPage(p, from, to); ++p) {
    endPar = p;
    endOffset = to;
  }
  if (endPar == pos.Par) linesOnPage(pos.Par, from, endOffset);
  if (startPar == pos.Par) linesOnPage(pos.Par, startOffset, to);
  MakeRange(range, startPar, startOffset, endPar, endOffset);
  return true;
}

// Works in the main story alone; a position in another story gives false. The section table is
// brought up to date before the lookup, and the section's last paragraph is held to the document's
// last index.
bool SelectSection(TDoc& doc, const TTextPos& pos, TTextRange& range) {
  DocSections(doc).UpdateSectionTable();
  const TSection* section = DocSections(doc).GetSectionOfPar(pos.Par);
  if (!section || DocCore(doc).GetStoryOfPar(pos.Par) != stMain) return false;
  const int32_t last = std::min(section->LastPar, DocCore(doc).ParCount() - 1);
  MakeRange(range, section->FirstPar, 0, last, DocCore(doc).GetParLength(last));
  return true;
}

// Computes the range first and touches the selection only once a unit is found, so a failed search
// leaves the selection and the caret as they were.
void SelectUnit(TDoc& doc, TCommandId id) {
  const TTextPos pos = DocSelection(doc).GetSelStartPos().Pos;
  TTextRange range{};
  bool found = false;
  switch (id) {
    case cmdSelectWord: found = SelectWord(doc, pos, range); break;
    case cmdSelectLine: found = SelectLine(doc, pos, range); break;
    case cmdSelectSentence:
      DocText(doc).GetSentenceAt(pos, range);
      // An empty range counts as no sentence found.
      found = !(range.Start.Pos == range.End.Pos);
      break;
    case cmdSelectParagraph:
      MakeParRange(range, pos.Par, 0, DocCore(doc).GetParLength(pos.Par));
      found = true;
      break;
    case cmdSelectPage: found = SelectPage(doc, pos, range); break;
    case cmdSelectSection: found = SelectSection(doc, pos, range); break;
    default: break;
  }
  if (!found) return;
  DocSelection(doc).SetSelectionRange(range, 0);
  // These steps work on the new selection, so they must follow SetSelectionRange.
  if (DocSelection(doc).HasSelection()) DocSelection(doc).CaretToSelectionStart();
  DocFormats(doc).StartOccurrenceHighlight();
  ApplyFormatToolToSelection();
}

// The flag is flipped before the caret is refreshed, because the caret's shape depends on it. The
// mode is a global, not a setting of the document passed in.
void ToggleOvertype(TDoc& doc) {
  OvertypeMode = OvertypeMode ? 0 : 1;
  // The caret's shape shows the mode.
  DocSelection(doc).UpdateCaretShape();
  if (TDocForm* form = DocFormOf(&doc)) form->RecreateCaret();
  UpdateUiNow();
  FireSoundEvent(sndOvertype);
}

// Puts the middle of the document's width in the middle of the window and keeps the vertical
// origin. A width of 1000 in a window of 600 scrolls to x = 200; a width of 400 gives -100, which
// goes to ScrollTo as it is.
void CenterHorizontally(TDoc& doc) {
  if (!DocState(doc).Window) return;
  const int32_t width = GetDocViewService().DocumentExtent(doc).cx;
  DocView(doc).ScrollTo(TPoint{(width - DocState(doc).Window->ClientWidth()) / 2, DocView(doc).ViewOrigin.Y});
}

class TSelectionCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdToggleOvertype || id == cmdSelectAll || id == cmdInvertSelection || id == cmdSelectWord ||
           id == cmdSelectLine || id == cmdSelectSentence || id == cmdSelectParagraph || id == cmdSelectPage ||
           id == cmdSelectSection || id == cmdLastEdit || id == cmdCenterHorizontally;
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = BeginDocumentCommand();
    if (!doc) return;
    switch (id) {
      case cmdToggleOvertype: ToggleOvertype(*doc); break;
      case cmdSelectAll:
        DocSelection(*doc).SelectAll();
        ApplyFormatToolToSelection();
        break;
      case cmdInvertSelection: DocSelection(*doc).InvertSelection(); break;
      case cmdLastEdit: DocSelection(*doc).GoToLastEdit(); break;
      case cmdCenterHorizontally: CenterHorizontally(*doc); break;
      // Ids without a case of their own land here, so a new id in Handles needs a case here or in
      // SelectUnit; otherwise it does nothing.
      default: SelectUnit(*doc, id); break;
    }
  }
};

TSelectionCommands g_selection;

}  // namespace

void RegisterSelectionCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_selection); }
void UnregisterSelectionCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_selection); }
