/*
 * Runs the list commands that work through a dialog or a bullet chooser, and copies a picture
 * bullet by way of a temporary document. The editing commands read the list and level from the
 * selection's paragraph format, let the dialog work, and pass the outcome to the document as one
 * operation: a new definition for the list itself, or a copy of it for the selected paragraphs.
 * Both stop early when a style controls the list. Two executors, one for the list dialog and one
 * for the bullets, join the paragraph command family.
 */
#include "ui/commands/formatting/ListFormatCommands.h"

#include <memory>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/core/Memory.h"
#include "ui/commands/formatting/FormatDialogs.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/lists/ListPreview.h"

namespace {

// The undo name of a picture put into a document.
constexpr uint8_t kInsertPictureName = 17;

}  // namespace

void TakeListIndentsFromParagraphs(TDoc& doc, TAutoList& list) {
  // The target paragraphs: the selected ones of the list, or all of its
  // paragraphs when nothing is selected.
  std::vector<int32_t> pars;
  if (DocSelection(doc).HasSelection()) {
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
      const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
      // Two ranges that meet in one paragraph enter it once, as the last entry is compared; the
      // second bound stops a range that reaches past the last paragraph.
      for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par && p < DocCore(doc).ParCount(); ++p)
        if (DocLists(doc).GetParList(p) == &list && (pars.empty() || pars.back() != p)) pars.push_back(p);
    }
  } else {
    // The fragment may be null, which leaves no target paragraphs and so changes no level;
    // otherwise it is released below.
    TCompoundFragment* ranges = DocLists(doc).GetListParagraphs(&list, -1);
    for (int32_t i = 0; ranges && i < ranges->Count(); ++i) {
      const TTextRange& r = *ranges->GetItem(i);
      for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par; ++p) pars.push_back(p);
    }
    if (ranges) ReleaseFragment(ranges);
  }
  for (int32_t level = 0; level <= list.HighestLevelInUse(); ++level) {
    bool seen = false, shared = true;
    int32_t first = 0, left = 0;
    for (int32_t p : pars) {
      // In a simple list the level of a paragraph is not compared, so all target paragraphs count
      // together.
      if (!list.IsSimple() && DocLists(doc).GetParListLevel(p) != level) continue;
      const TParFormat& format = DocCore(doc).GetPar(p)->Format;
      const int32_t f = ParFormatGetProp(format, ppFirstIndent), l = ParFormatGetProp(format, ppLeftIndent);
      // The first paragraph of the level sets the pair to match. With -360 and 720 in two
      // paragraphs the pair is shared; a third with -360 and 1080 ends the search, and the level
      // keeps its own indents.
      if (!seen) {
        first = f;
        left = l;
        seen = true;
      } else if (f != first || l != left) {
        shared = false;
        break;
      }
    }
    // Paragraphs can also agree on an undefined indent, which is no value to write into a level.
    if (!seen || !shared || first == UndefinedProp || left == UndefinedProp) continue;
    ParFormatSetProp(list.Levels[level].ParFormat, ppFirstIndent, first);
    ParFormatSetProp(list.Levels[level].ParFormat, ppLeftIndent, left);
  }
}

namespace {

void EditListFormat(TDoc& doc) {
  if (!DocLists(doc).CheckListNotStyleControlled()) return;
  const int32_t handle = ParFormatGetProp(DocFormats(doc).SelectionParFormat, ppList);
  // The handle has three cases: undefined for a mix of lists, passed on as the marker; 0 for no
  // list, passed on as null; any other value is looked up.
  TAutoList* list = nullptr;
  if (handle == UndefinedProp)
    list = UndefinedListMarker();
  else if (handle != 0)
    list = TAutoList::FromHandle(static_cast<uint32_t>(handle));
  int32_t level = ParFormatGetProp(DocFormats(doc).SelectionParFormat, ppListLevel);
  // Mixed levels open the dialog at level 0.
  if (level == UndefinedProp) level = 0;
  // Neither null nor the marker can be cloned or given a new definition, so those steps are kept
  // to a real list.
  const bool real = list && list != UndefinedListMarker();
  std::unique_ptr<TAutoList> result;
  int32_t applyTo = 0;
  bool ok = false;
  if (real) {
    // The dialog starts from the indents the paragraphs have; the list
    // itself is put back before anything is applied.
    std::unique_ptr<TAutoList> saved = CloneAutoList(*list);
    TakeListIndentsFromParagraphs(doc, *list);
    ok = GetFormatDialogs().ListFormat(doc, list, result, level, applyTo);
    // Done after Cancel as well, because the indents were written into the document's own list and
    // not into a copy.
    list->Assign(*saved);
  } else {
    ok = GetFormatDialogs().ListFormat(doc, list, result, level, applyTo);
  }
  if (!ok) return;
  // OK without a result means no list. The removal runs only where there was a list or a mix, so
  // paragraphs without one start no operation.
  if (!result) {
    if (list) DocState(doc).DoSimpleOperation(ocRemoveList);
  } else if (real && applyTo == 1) {
    // The list's paragraphs keep their list, which takes the new format.
    DocState(doc).DoOperation(ocChangeListDefinition, list, result.get(), nullptr, nullptr, nullptr);
  } else {
    // Reached for a mix, for no list, and for a real list when the scope is the selection.
    DocState(doc).DoDataOperation(ocApplyListCopy, result.get());
  }
  UpdateUiNow();
}

class TListFormatCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return (id == cmdList || id == cmdEditBulletList || id == cmdEditNumberList) &&
           GetFormatDialogs().Has(TFormatDialog::ListFormat);
  }
  // The three ids open the same dialog, so the id is not looked at.
  void Execute(TCommandId, const void*) override {
    if (TDoc* doc = BeginDocumentCommand()) EditListFormat(*doc);
  }
};

TListFormatCommands g_listFormatCommands;

// Every paragraph of the list lies in a selected range.
bool WholeListSelected(TDoc& doc, const TAutoList& list) {
  // At a bare caret the answer is false, so ChooseBullet applies a copy there and leaves the
  // list's definition alone.
  if (!DocSelection(doc).HasSelection()) return false;
  auto selected = [&](int32_t p) {
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
      const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
      if (p >= r.Start.Pos.Par && p <= r.End.Pos.Par) return true;
    }
    return false;
  };
  // Starts as true, so a list for which no paragraphs are found counts as wholly selected.
  bool all = true;
  TCompoundFragment* ranges = DocLists(doc).GetListParagraphs(&list, -1);
  for (int32_t i = 0; ranges && all && i < ranges->Count(); ++i) {
    const TTextRange& r = *ranges->GetItem(i);
    for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par && all; ++p) all = selected(p);
  }
  if (ranges) ReleaseFragment(ranges);
  return all;
}

// Choose bullet symbol (9530) and Choose bullet picture (9531): the chooser
// edits the level in use of a copy of the selection's list.  The whole list
// selected takes the new bullet in place; otherwise the selected paragraphs
// get a list of their own with it.  One undo step; Cancel changes nothing.
void ChooseBullet(TDoc& doc, bool picture) {
  if (!DocLists(doc).CheckListNotStyleControlled()) return;
  const int32_t handle = ParFormatGetProp(DocFormats(doc).SelectionParFormat, ppList);
  if (handle == UndefinedProp || handle == 0) return;
  TAutoList* list = TAutoList::FromHandle(static_cast<uint32_t>(handle));
  if (!list) return;
  int32_t level = ParFormatGetProp(DocFormats(doc).SelectionParFormat, ppListLevel);
  // A mixed or negative level falls back to 0; a simple list is always edited there, whatever
  // level its paragraphs carry.
  if (level == UndefinedProp || level < 0 || list->IsSimple()) level = 0;
  std::unique_ptr<TAutoList> copy = CloneAutoList(*list);
  // Refers into the copy, so what the chooser changes is what the operations below receive.
  TListLevel& edited = copy->Level(level);
  const bool chosen = picture ? GetFormatDialogs().BulletPicture(doc, edited) : GetFormatDialogs().BulletSymbol(edited);
  if (!chosen) return;
  if (WholeListSelected(doc, *list))
    DocState(doc).DoOperation(ocChangeListDefinition, list, copy.get(), nullptr, nullptr, nullptr);
  else
    DocState(doc).DoDataOperation(ocApplyListCopy, copy.get());
  UpdateUiNow();
}

// Send bullet picture to clipboard (9532): the picture bullet of the first
// selected paragraph's level goes alone into a document of its own, which
// is copied like any selection and then dropped.
void CopyBulletPicture(TDoc& doc) {
  const int32_t par = DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->GetSpan().Start.Pos.Par
                                                       : DocSelection(doc).Caret.Pos.Par;
  TAutoList* list = par >= 0 && par < DocCore(doc).ParCount() ? DocLists(doc).GetParList(par) : nullptr;
  if (!list) return;
  const int32_t level = list->IsSimple() ? 0 : DocLists(doc).GetParListLevel(par);
  // Holding a shared pointer keeps the picture alive while the temporary document is built from
  // it.
  const std::shared_ptr<TPictureBullet> picture = list->Level(level).Picture;
  if (!picture) return;
  TDocPtr clip(NewWindowedDoc());
  DocFiles(*clip).InitNewDocument();
  const uint32_t shape = CopyPictureBulletShape(*clip, *picture);
  // Without a shape the command ends before the copy, so nothing is put on the clipboard.
  if (shape == 0) return;
  std::unique_ptr<TMemory> fragment(NewMemory());
  // The fragment is a single shape code and fills one position, which is why the selection made
  // below runs from 0 to 1 in paragraph 0.
  AppendFormatCode(*fragment, icShape, static_cast<int32_t>(shape));
  TOperation* operation = DocUndo(*clip).BeginOperation(kInsertPictureName);
  DocText(*clip).InsertFragment(*fragment, TTextPos{0, 0}, 0, stMain, 0);
  DocUndo(*clip).EndOperation();
  DocUndo(*clip).CommitOperation(operation);
  DocSelection(*clip).SetSelection(0, 0, 0, 1, 0);
  // cmdCopy works on the command target, so the temporary document takes that place for this one
  // call. The pop has to come before the function ends, or the target would be a document already
  // destroyed.
  PushCommandTargetDoc(clip.get());
  ExecuteCommand(cmdCopy);
  PopCommandTargetDoc();
}

class TBulletCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    // Copying needs no dialog, so this id is handled whether or not the choosers are registered.
    if (id == cmdCopyBulletPicture) return true;
    return (id == cmdBulletSymbol || id == cmdBulletPicture) && GetFormatDialogs().Has(TFormatDialog::BulletChoosers);
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = BeginDocumentCommand();
    if (!doc) return;
    if (id == cmdCopyBulletPicture)
      CopyBulletPicture(*doc);
    else
      ChooseBullet(*doc, id == cmdBulletPicture);
  }
};

TBulletCommands g_bulletCommands;

}  // namespace

// Entry for callers that already have the document; it goes round the executor and its
// BeginDocumentCommand.
void EditSelectionListFormat(TDoc& doc) { EditListFormat(doc); }

void RegisterListFormatCommands() {
  AddCommandFamilyPart(TCommandFamily::Paragraph, &g_listFormatCommands);
  AddCommandFamilyPart(TCommandFamily::Paragraph, &g_bulletCommands);
}

void UnregisterListFormatCommands() {
  RemoveCommandFamilyPart(TCommandFamily::Paragraph, &g_bulletCommands);
  RemoveCommandFamilyPart(TCommandFamily::Paragraph, &g_listFormatCommands);
}
