// The work an edit leaves for later.  Edits and undo records do not lay
// out, scroll or paint: they note here from which page the layout must be
// rebuilt, what must be repainted, where the caret and the selection end up
// and which point must be scrolled into view.  TDoc::ApplyPostActions does
// that work once when the operation is over and empties the notes.
#pragma once
#include <cstdint>

#include "document/model/text/TextPositions.h"

class TCompoundFragment;
class TDoc;

// Called for the document at the start of every TDoc::ApplyPostActions (the
// find pane's results of that document go stale); nil: nothing.
using TDocEditedHook = void (*)(TDoc& doc);
void SetDocEditedHook(TDocEditedHook hook);

// The "none" of the first page and of the scroll anchor's x.
constexpr int32_t NoPostPage = INT32_MIN;
constexpr int32_t NoScrollAnchor = INT32_MIN;

class TPostActions {
 public:
  // Takes a selection fragment from the pool and resets.
  TPostActions();
  // Gives the fragment back.
  ~TPostActions();
  TPostActions(const TPostActions&) = delete;
  TPostActions& operator=(const TPostActions&) = delete;

  // No first page, an empty repaint range, a bare caret as the selection,
  // no scroll anchor; the caret and the anchor's other fields stay.
  void Reset();

  // Page index from which pagination must be rebuilt; NoPostPage: none.
  int32_t FirstPage = NoPostPage;
  // Text whose lines must be repainted; empty: the whole window.
  TTextRange RepaintRange{};
  TCaretPos Caret{};
  // Owned; a bare caret when nothing is to be selected.
  TCompoundFragment* Selection;
  // The point to bring into view: twips from the left and top of the box of
  // the line that holds ScrollAnchorPos.  NoScrollAnchor in x: none.
  int32_t ScrollAnchorX = NoScrollAnchor;
  int32_t ScrollAnchorY = 0;
  TCaretPos ScrollAnchorPos{};
  // By story, the first paragraph an edit across paragraphs changed while it
  // was on the pages; its page is marked dirty once the text is whole again
  // (MarkChangedPagesDirty).  -1: none.
  int32_t ChangedPars[4] = {-1, -1, -1, -1};
  // By story, the first page that showed a noted paragraph when it was
  // noted: later records may take that paragraph away, and the one that
  // then stands at its index may be on a later page (the next note of a
  // note story) or be none (the story emptied).  -1: none.
  int32_t ChangedPages[4] = {-1, -1, -1, -1};
  // Where the caret stood when the user chose a typing format there
  // (mfTypingFormatChosen): an edit that leaves the caret there keeps the
  // format.  Reset leaves it.
  TTextPos TypingFormatChosenAt{};
  // While above 0 (TPostActionsHold), an operation of a windowed document
  // takes its caret and selection but leaves its pagination, scrolling and
  // painting queued here, so that a run of many small edits to one long
  // paragraph lays it out once (FlushHeldPostActions) instead of per edit.
  int32_t HoldCount = 0;
  // A held operation left work queued; Reset leaves it.
  bool HeldWork = false;
};

class TDoc;

// An edit across paragraphs is about to change paragraph par (before its
// lines are dropped): repagination is queued from it when the operation's
// records have all run.  Queuing at once would look the paragraph up while
// another record of the same undo may have left the text half changed.
void NoteParsChanged(TDoc& doc, int32_t par);
// The pages of the paragraphs NoteParsChanged noted are marked dirty: at the
// end of an operation's execution, undo or redo, and before the post actions
// are carried out.
void MarkChangedPagesDirty(TDoc& doc);

// The sections changed from paragraph par of the main text on (their
// breaks, columns, headers and footers or note settings): pagination is
// queued from its page and the sections pane is asked to read them again.
void NoteSectionsChanged(TDoc& doc, int32_t par);

// Keeps the window work of the operations run while it lives queued (see
// TPostActions::HoldCount); whoever holds it calls FlushHeldPostActions
// before the window must show the edits (a question, the end of the run)
// and before an undo.
class TPostActionsHold {
 public:
  explicit TPostActionsHold(TDoc& doc);
  ~TPostActionsHold();
  TPostActionsHold(const TPostActionsHold&) = delete;
  TPostActionsHold& operator=(const TPostActionsHold&) = delete;

 private:
  TPostActions* FPost;
};

// What an operation does instead of TDoc::ApplyPostActions while held: the
// caret and the selection it queued are taken, the rest stays queued.
void HoldPostActions(TDoc& doc);
// Empties the notes as TPostActions::Reset, keeping the queued pages and
// repaint range while held work waits.
void ResetPostActions(TDoc& doc);
// Carries out the held work (TDoc::ApplyPostActions); nothing when none.
void FlushHeldPostActions(TDoc& doc);
