// The edit commands of footnotes and endnotes, the locked selection and the
// highlighting of instances of the selected text.
#include <algorithm>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandEnabledRules.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/objects/ObjectCommandSupport.h"
#include "ui/commands/objects/ObjectCommands.h"

namespace {

// "Edit" flags of instance highlighting: off, exact match, Enter selects
// the instances, mouse hover previews off.
constexpr uint32_t efInstancesOff = 1u << 16, efInstancesExact = 1u << 17, efEnterSelectsInstances = 1u << 18,
                   efNoInstancePreviews = 1u << 19;
// Note classes of a note body.
constexpr uint8_t ncFootnote = 0, ncEndnote = 1;

bool InNoteStory(TDoc& doc, int32_t par) {
  const int story = DocCore(doc).GetStoryOfPar(par);
  return story == stFootnotes || story == stEndnotes;
}

// The bodies of the notes the selection touches: the notes whose reference
// lies in the selection, and the note whose text holds the caret or the
// selection's start; in that order, each once.
std::vector<TField*> SelectionNotes(TDoc& doc) {
  // Filled through add, which drops repeats and nulls; a null comes from a reference without a
  // body or from a start outside any note.
  std::vector<TField*> bodies;
  auto add = [&](TField* body) {
    if (body && std::find(bodies.begin(), bodies.end(), body) == bodies.end()) bodies.push_back(body);
  };
  for (TField* reference : TouchedFields(doc, fkNoteReference, 255)) add(reference->Link);
  const TTextPos start =
      DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->GetSpan().Start.Pos : DocSelection(doc).Caret.Pos;
  add(DocFields(doc).FindFieldOfKindAt(start, fkNoteBody));
  return bodies;
}

// Keeps the order of the bodies; a negative class lets all of them through.
std::vector<TField*> OfClass(const std::vector<TField*>& bodies, int noteClass) {
  std::vector<TField*> list;
  for (TField* body : bodies)
    if (noteClass < 0 || body->NoteClass == noteClass) list.push_back(body);
  return list;
}

// The kind is 1 for a footnote and 2 for an endnote, as Execute passes it. It must not be mixed up
// with the note classes, where these are 0 and 1.
void InsertNote(TDoc& doc, uint8_t kind) {
  bool inNotes = InNoteStory(doc, DocSelection(doc).Caret.Pos.Par);
  if (DocSelection(doc).HasSelection()) {
    // With a selection the caret's own story no longer counts: a single range that starts outside
    // the notes is enough to make the command insert a note.
    inNotes = true;
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
      if (!InNoteStory(doc, DocSelection(doc).Selection->GetItem(i)->Start.Pos.Par)) inNotes = false;
  }
  if (!inNotes) {
    TInsertNote_Options options;
    options.Story = kind;
    DocState(doc).DoDataOperation(ocInsertNote, &options);
    return;
  }
  // Inside a note the command leads back to the text, behind the note's
  // reference.
  TField* body = DocFields(doc).FindFieldOfKindAt(DocSelection(doc).Caret.Pos, fkNoteBody);
  // A note without a reference offers no place to go back to, so the caret stays where it is.
  if (body && body->Link) {
    TTextRange reference{};
    DocFields(doc).GetFieldRange(body->Link, reference);
    DocSelection(doc).PlaceCaretAt(reference.End.Pos, 4);
    DocSelection(doc).ScrollCaretIntoView(0);
  }
}

// The class is the one converted from, not the one wanted: Convert to Footnote passes ncEndnote.
// With -1 both classes go in, which is how the swap works.
void ConvertNotes(TDoc& doc, int noteClass) {
  std::vector<TField*> bodies = OfClass(SelectionNotes(doc), noteClass);
  if (!bodies.empty()) DocState(doc).DoDataOperation(ocConvertNotes, &bodies);
}

// Selects the notes of the selection of a class (-1 all): their references
// or their texts; the delete commands then delete the references, which
// takes the notes.
void SelectNotes(TDoc& doc, int noteClass, bool references, bool remove) {
  // The fields are gathered in full before SelectFieldRanges runs, because SelectionNotes reads
  // the very selection that it replaces.
  std::vector<TField*> fields;
  for (TField* body : OfClass(SelectionNotes(doc), noteClass)) {
    TField* field = references ? body->Link : body;
    if (field) fields.push_back(field);
  }
  // Without this return, a delete command that found no notes could go on to delete whatever the
  // user had selected.
  if (fields.empty()) return;
  SelectFieldRanges(doc, fields);
  if (remove) DocState(doc).DoDataOperation(ocDeleteSelection, DocSelection(doc).Selection);
}

// Puts the caret on a note's reference (just behind it) or at the start of
// its text, and shows it.
void GoToNote(TDoc& doc, TField* body, bool toReference) {
  if (!body) return;
  TTextRange range{};
  if (toReference) {
    // A body without a reference leaves the caret alone.
    if (!body->Link) return;
    DocFields(doc).GetFieldRange(body->Link, range);
    // NavigateNotes treats this end position as being on the reference. If the caret were put
    // elsewhere, a following Go To or Previous could pick another note.
    DocSelection(doc).PlaceCaretAt(range.End.Pos, 4 | 0x10);
  } else {
    DocFields(doc).GetFieldRange(body, range);
    // Past the note's number and the space after it.
    TTextPos pos = range.Start.Pos;
    // With the number at offsets 0 to 1 and a space at 1, the caret lands at 2. The length check
    // keeps the read inside the paragraph when nothing follows the number.
    if (TField* number = DocFields(doc).FindFieldOfKindAt(pos, fkNoteNumber)) {
      TTextRange n{};
      DocFields(doc).GetFieldRange(number, n);
      pos = n.End.Pos;
      if (pos.Offset < DocCore(doc).GetParLength(pos.Par) && DocCore(doc).GetParChar(pos.Par, pos.Offset) == u' ')
        ++pos.Offset;
    }
    DocSelection(doc).PlaceCaretAt(pos, 4 | 0x10);
  }
  DocSelection(doc).ScrollCaretIntoView(0);
}

// Go to, previous and next footnote or endnote.
void NavigateNotes(TDoc& doc, TCommandId id) {
  const uint8_t noteClass =
      (id == cmdGoToFootnotes || id == cmdPreviousFootnote || id == cmdNextFootnote) ? ncFootnote : ncEndnote;
  const int story = noteClass == ncFootnote ? stFootnotes : stEndnotes;
  const bool goTo = id == cmdGoToFootnotes || id == cmdGoToEndnotes;
  const bool previous = id == cmdPreviousFootnote || id == cmdPreviousEndnote;
  const TTextPos caret = DocSelection(doc).Caret.Pos;
  TField* target = nullptr;
  bool toReference;
  // Inside the story of the wanted class the steps go from note text to note text. Anywhere else,
  // the other class's notes included, they go along the references of that class.
  if (DocCore(doc).GetStoryOfPar(caret.Par) == story) {
    std::vector<TField*> bodies;
    DocNotes(doc).ListNotes(bodies, story);
    TField* current = DocFields(doc).FindFieldOfKindAt(caret, fkNoteBody);
    const auto at = std::find(bodies.begin(), bodies.end(), current);
    // A caret in the story but in none of its listed notes has no neighbours to step to.
    if (!current || at == bodies.end()) return;
    if (goTo)
      target = current;
    else if (previous)
      target = at == bodies.begin() ? current : *(at - 1);
    else
      target = at + 1 == bodies.end() ? current : *(at + 1);
    // Go To leads from the note to its reference, while Previous and Next stay in the note texts.
    toReference = goTo;
  } else {
    std::vector<TField*> references, all;
    DocNotes(doc).ListNoteReferences(all);
    for (TField* r : all)
      if (r->Link && r->Link->NoteClass == noteClass) references.push_back(r);
    // One pass finds the reference around the caret, the last one that ends at or before it and
    // the first one behind it. That these are the nearest rests on the list being in text order.
    // With references at 5 to 6 and 9 to 10 and the caret at 7, before is the first and after the
    // second.
    TField *before = nullptr, *after = nullptr, *current = nullptr;
    for (TField* r : references) {
      TTextRange range{};
      DocFields(doc).GetFieldRange(r, range);
      if (ComparePos(range.Start.Pos, caret) <= 0 && ComparePos(caret, range.End.Pos) < 0)
        current = r;
      else if (ComparePos(range.End.Pos, caret) <= 0)
        before = r;
      else if (!after)
        after = r;
    }
    // Just behind a reference (where going to it puts the caret) counts as
    // on it: Go To takes it, Previous the one before it.
    if (!current && before) {
      TTextRange range{};
      DocFields(doc).GetFieldRange(before, range);
      if (ComparePos(range.End.Pos, caret) == 0) {
        current = before;
        const auto at = std::find(references.begin(), references.end(), before);
        // With the caret at 6 in that example the first reference becomes current, and before
        // becomes null, as no earlier one exists.
        before = at == references.begin() ? nullptr : *(at - 1);
      }
    }
    // Go To needs a reference at the caret and Previous needs one before it, else nothing happens.
    // Next falls back to the current one and then to the one before, so at the end of the text it
    // shows the last reference.
    TField* reference = goTo ? current : previous ? before : (after ? after : current ? current : before);
    if (!reference) return;
    target = reference->Link;
    toReference = !goTo;
  }
  GoToNote(doc, target, toReference);
}

// Between a note and its reference.
void SwitchNoteAndReference(TDoc& doc, uint8_t noteClass) {
  // The loop returns in its first round, so only the first matching note is used. From a note the
  // caret goes to the reference, and from elsewhere to the note's text.
  for (TField* body : OfClass(SelectionNotes(doc), noteClass)) {
    GoToNote(doc, body, InNoteStory(doc, DocSelection(doc).Caret.Pos.Par));
    return;
  }
}

std::vector<TField*> LockedFields(TDoc& doc) {
  std::vector<TField*> locks;
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i)->Kind == fkLocked) locks.push_back(DocFields(doc).GetField(i));
  return locks;
}

void ToggleInstanceHighlighting(TCommandId id) {
  // An id that matches none of the three tests falls through to the preview flag, so this must be
  // called with highlighting commands only, as Execute does.
  const uint32_t bit = id == cmdHighlightInstances      ? efInstancesOff
                       : id == cmdHighlightExactMatch   ? efInstancesExact
                       : id == cmdEnterSelectsInstances ? efEnterSelectsInstances
                                                        : efNoInstancePreviews;
  EditOptions.Flags ^= bit;
  // Tested after the flip: the flag means off, so a set bit here says that highlighting has just
  // been switched off. Highlights still showing are then removed from all open documents.
  if (id == cmdHighlightInstances && (EditOptions.Flags & efInstancesOff)) {
    for (TDoc* doc : GetDocDispatcher().OpenDocuments()) DocFormats(*doc).StopOccurrenceHighlight();
    ShowMessageBox(Txt(txtInstanceHighlightOff), mkInformation, mbOK);
  } else if (id == cmdHighlightExactMatch) {
    // Stopping and starting again makes the highlights anew under the changed match rule; the
    // setting is shared, so this is done in all open documents.
    for (TDoc* doc : GetDocDispatcher().OpenDocuments()) {
      DocFormats(*doc).StopOccurrenceHighlight();
      DocFormats(*doc).StartOccurrenceHighlight();
    }
  }
}

class TNoteCommands : public TCommandExecutor {
 public:
  // Several tests are ranges of command ids, so they depend on the numbering: an id added within
  // such a range is claimed here as well.
  bool Handles(TCommandId id) const override {
    return id == cmdInsertFootnote || id == cmdInsertEndnote ||
           (id >= cmdConvertToFootnote && id <= cmdSwapFootnotesAndEndnotes) ||
           (id >= cmdDeleteFootnotesAndEndnotes && id <= cmdNextEndnote) || id == cmdGoToFootnote ||
           id == cmdGoToEndnote || id == cmdSelectFootnoteReference || id == cmdSelectEndnoteReference ||
           id == cmdSelectFootnote || id == cmdSelectEndnote || id == cmdLockSelection ||
           id == cmdIncludeInLockedSelection || (id >= cmdHighlightInstances && id <= cmdHighlightHoverPreviews);
  }
  void Execute(TCommandId id, const void*) override {
    // These commands change settings and not a document, so they are handled before
    // BeginDocumentCommand and work with no document open.
    if (id >= cmdHighlightInstances && id <= cmdHighlightHoverPreviews) {
      ToggleInstanceHighlighting(id);
      MarkUiDirty();
      return;
    }
    TDoc* target = BeginDocumentCommand();
    if (!target) return;
    TDoc& doc = *target;
    switch (id) {
      case cmdInsertFootnote: InsertNote(doc, 1); break;
      case cmdInsertEndnote: InsertNote(doc, 2); break;
      case cmdConvertToFootnote: ConvertNotes(doc, ncEndnote); break;
      case cmdConvertToEndnote: ConvertNotes(doc, ncFootnote); break;
      case cmdSwapFootnotesAndEndnotes: ConvertNotes(doc, -1); break;
      case cmdDeleteFootnotesAndEndnotes: SelectNotes(doc, -1, true, true); break;
      case cmdDeleteFootnote: SelectNotes(doc, ncFootnote, true, true); break;
      case cmdDeleteEndnote: SelectNotes(doc, ncEndnote, true, true); break;
      case cmdSelectFootnoteReference: SelectNotes(doc, ncFootnote, true, false); break;
      case cmdSelectEndnoteReference: SelectNotes(doc, ncEndnote, true, false); break;
      case cmdSelectFootnote: SelectNotes(doc, ncFootnote, false, false); break;
      case cmdSelectEndnote: SelectNotes(doc, ncEndnote, false, false); break;
      case cmdGoToFootnote: SwitchNoteAndReference(doc, ncFootnote); break;
      case cmdGoToEndnote: SwitchNoteAndReference(doc, ncEndnote); break;
      case cmdLockSelection: {
        // The same operation gets the existing lock fields as its data when there are some, and no
        // data otherwise. Include in Locked Selection uses the form without data even when locks
        // exist.
        std::vector<TField*> locks = LockedFields(doc);
        if (HasLockedFragments(doc) && !locks.empty())
          DocState(doc).DoDataOperation(ocLockSelection, &locks);
        else
          DocState(doc).DoSimpleOperation(ocLockSelection);
        break;
      }
      case cmdIncludeInLockedSelection: DocState(doc).DoSimpleOperation(ocLockSelection); break;
      default:
        // The navigation commands share one range test instead of a case for each; NavigateNotes
        // tells them apart by id.
        if (id >= cmdGoToFootnotes && id <= cmdNextEndnote) NavigateNotes(doc, id);
        break;
    }
    MarkUiDirty();
  }
};

// Holds no state of its own; it must exist for as long as it is registered, since the command
// family is given its address.
TNoteCommands g_notes;

}  // namespace

void RegisterNoteCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_notes); }
void UnregisterNoteCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_notes); }
