// The edit commands of bookmarks, hyperlinks and their history, tables of
// contents, the field menu and indexes.
#include <algorithm>
#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldOperations.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TextCompare.h"
#include "ui/commands/forms/BrowseStringList.h"
#include "ui/commands/forms/InputChecks.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/objects/ObjectCommandSupport.h"
#include "ui/commands/objects/ObjectCommands.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// The general flag that sorts bookmarks by name.
constexpr uint32_t gfSortBookmarksByName = 1u << 17;
// The longest bookmark name that can be typed.
constexpr int32_t kMaxBookmarkName = 40;
// The optional message before several hyperlinks open at once.
constexpr uint8_t omOpenManyHyperlinks = 42;

// The options new tables of contents are made with; a table that is
// modified or updated reads its own from its instruction.
TTOC_Options& TocOptions() {
  // Made on the first call and kept until the program ends. InsertTableOfContents works on a copy,
  // while UpdateTableOfContents passes this object itself.
  static TTOC_Options options;
  return options;
}

}  // namespace

namespace {

// Proposes a name from the first selected range, or from an empty range at the caret, and inserts
// the bookmark only if the edit form was accepted.
void NewBookmark(TDoc& doc) {
  std::u16string proposed;
  TTextRange first = DocSelection(doc).HasSelection() ? *DocSelection(doc).Selection->GetItem(0) : TTextRange{};
  if (!DocSelection(doc).HasSelection())
    MakeRangeFromPositions(first, DocSelection(doc).Caret.Pos, DocSelection(doc).Caret.Pos);
  DocFields(doc).SuggestBookmarkName(first, proposed);
  std::string name = Utf16ToUtf8(proposed);
  // The limit is a shared setting of the edit form, so it is set just before the form runs and put
  // back to 0 right after, on cancel too; otherwise it would stay in force for later callers.
  StrEditMaxLength() = kMaxBookmarkName;
  const bool ok = TStrEditForm::Execute(name, Txt(txtNewBookmarkCaption),
                                        [](const std::string& t) { return ValidateBookmarkName(Utf8ToUtf16(t)); });
  StrEditMaxLength() = 0;
  if (!ok) return;
  std::u16string bookmark = Utf8ToUtf16(name);
  DocState(doc).DoDataOperation(ocInsertBookmark, &bookmark);
  // The rebuild stands between the insertion and FindBookmark, so that the index is up to date
  // when the new bookmark is looked up and made the current one.
  DocFields(doc).RebuildFieldIndex();
  DocSelection(doc).SetCurrentBookmark(DocFields(doc).FindBookmark(bookmark));
  UpdateUiNow();
}

// After the model moved the caret to another place (a bookmark, a link's
// target): the caret is placed there for the window, shown and the window
// repainted.
void ShowCaretAfterJump(TDoc& doc) {
  DocSelection(doc).PlaceCaretAt(DocSelection(doc).Caret.Pos, 0x10);
  DocSelection(doc).SelectionChanged();
  DocSelection(doc).ScrollCaretIntoView(0);
  GetDocViewService().Repaint(doc);
}

// The pop-up list of the bookmark names; the one chosen is gone to.
void ShowBookmarks(TDoc& doc) {
  // Brings the field index up to date before the names are read from it.
  DocFields(doc).RebuildFieldIndex();
  const std::vector<std::u16string> names = DocFields(doc).GetBookmarkNames();
  std::vector<std::string> items;
  for (const std::u16string& name : names) items.push_back(Utf16ToUtf8(name));
  // The callback keeps the serial instead of the pointer, so a document closed in the meantime is
  // found missing rather than used. It also holds its own copy of the names, which keeps the
  // chosen index in step with the list that was shown.
  const int32_t serial = DocState(doc).Serial;
  ShowBrowseStringList(items, TPoint{kCentreOverMainWindow, 0}, [serial, names](int32_t index) {
    TDoc* target = FindDocumentBySerial(serial);
    // With three names, indexes 0 to 2 are accepted; anything else, or a closed document, ends the
    // callback without a jump.
    if (!target || index < 0 || index >= static_cast<int32_t>(names.size())) return;
    if (DocFields(*target).GoToBookmark(names[static_cast<size_t>(index)], false, nullptr)) ShowCaretAfterJump(*target);
    MarkUiDirty();
  });
}

void SortBookmarks(bool byName) {
  if (byName)
    GeneralOptions.Flags |= gfSortBookmarksByName;
  else
    GeneralOptions.Flags &= ~gfSortBookmarksByName;
  // The order is one flag shared by all documents, so the current bookmark is dropped in all open
  // ones and not just in the active one.
  for (TDoc* doc : GetDocDispatcher().OpenDocuments()) DocSelection(*doc).SetCurrentBookmark(nullptr);
  MarkUiDirty();
}

void OpenHyperlinks(TDoc& doc) {
  const std::vector<TField*> links = FieldsOfSelection(doc, fkField, ftHyperlink);
  // With a single link the test stops before the message. From two links on, any answer but Yes
  // opens none of them.
  if (links.size() >= 2 && ShowOptionalMessage(Txt(txtOptOpenManyHyperlinks), mkConfirm, omOpenManyHyperlinks) != idYes)
    return;
  // The caret is compared before and after, so the window scrolls only when following a link moved
  // it; links that leave it alone keep the view where it is.
  const TTextPos before = DocSelection(doc).Caret.Pos;
  for (TField* link : links) DocFields(doc).FollowHyperlink(link);
  if (DocSelection(doc).Caret.Pos != before) ShowCaretAfterJump(doc);
  MarkUiDirty();
}

// Deleting a table of contents: each table is taken out as a deactivation
// does (which offers to remove its bookmarks), then its whole range goes;
// one undo brings all back.
void DeleteTablesOfContents(TDoc& doc) { DeleteFieldRanges(doc, FieldsOfSelection(doc, fkField, ftToc), ocRemoveToc); }

// Fields become plain text: every field of the list, as one step.
void FieldsToText(TDoc& doc, const std::vector<TField*>& fields, uint8_t code) {
  // Each step holds its own copy of the field pointer and of the operation code. The callers
  // choose the code: ocRemoveToc for tables of contents, ocRemoveFields for indexes and the
  // general field command.
  std::vector<std::function<void()>> steps;
  for (TField* field : fields) steps.push_back([&doc, field, code] { DocState(doc).DoDataOperation(code, field); });
  RunAsOneStep(doc, steps);
  MarkUiDirty();
}

void InsertTableOfContents(TDoc& doc) {
  // A copy, so nothing the operation may write into the options reaches the remembered ones.
  TTOC_Options options = TocOptions();
  options.Update = 0;
  DocState(doc).DoDataOperation(ocGenerateToc, &options);
}

void UpdateTableOfContents(TDoc& doc) {
  TTOC_Options& options = TocOptions();
  // Update is raised on the shared options for this one call and lowered again below; anything
  // else the operation changes in them stays for the next new table.
  options.Update = 1;
  DocState(doc).DoDataOperation(ocGenerateToc, &options);
  options.Update = 0;
}

// Works on the first table of contents of the selection only, and limits the update to the page
// references within its range.
void UpdateTocPageNumbers(TDoc& doc) {
  const std::vector<TField*> tocs = FieldsOfSelection(doc, fkField, ftToc);
  if (tocs.empty()) return;
  TTextRange range{};
  DocFields(doc).GetFieldRange(tocs.front(), range);
  // Pagination comes before the update, since a page reference can be no better than the page
  // layout it is read from.
  PaginateAll(doc);
  TFieldTypeSet types;
  types.set(ftPageRef);
  DocState(doc).DoRangeOperation(ocUpdateFields, &range, &types);
}

// The field menu's Update: the fields of the first field's type, over the
// selection or that field's range.
void UpdateFirstFieldType(TDoc& doc) {
  const std::vector<TField*> fields = FieldsOfSelection(doc, fkField, 255);
  if (fields.empty()) return;
  TField* first = fields.front();
  // Types whose result does not depend on pages skip the pagination.
  if (PageDependentFieldTypes().test(first->TypeId)) PaginateAll(doc);
  TFieldTypeSet types;
  // If the first field is a page reference, for instance, the update is limited to page references
  // even when the selection holds other types too.
  types.set(first->TypeId);
  if (DocSelection(doc).HasSelection()) {
    TTextRange span = DocSelection(doc).Selection->GetSpan();
    DocState(doc).DoRangeOperation(ocUpdateFields, &span, &types);
  } else {
    TTextRange range{};
    DocFields(doc).GetFieldRange(first, range);
    DocState(doc).DoRangeOperation(ocUpdateFields, &range, &types);
  }
}

// Chooses the widest sensible range: the selection if there is one, else the header or footer
// being edited, else the main text with its notes. Unlike the two updates above, it names no field
// type.
void UpdateAllFields(TDoc& doc) {
  if (DocSelection(doc).HasSelection()) {
    DocState(doc).DoSimpleOperation(ocUpdateFields);
    return;
  }
  TTextRange range{};
  // The header or footer being edited is itself a field, so its range limits the update to its own
  // text; a null pointer means that none is being edited.
  if (DocSections(doc).EditedHeaderFooter)
    DocFields(doc).GetFieldRange(DocSections(doc).EditedHeaderFooter, range);
  else
    DocText(doc).GetMainAndNotesRange(range);
  DocState(doc).DoRangeOperation(ocUpdateFields, &range, nullptr);
}

// A new index at the caret with the remembered instruction, or the index
// the caret is in made again.
void InsertOrUpdateIndex(TDoc& doc, bool update) {
  // Both branches only choose the instruction; the operation is the same. An update reuses the
  // first index's own code, and a new index takes the remembered instruction, or plain INDEX when
  // none is stored. The local copy does not depend on the old field during the operation.
  std::u16string code;
  if (update) {
    const std::vector<TField*> indexes = FieldsOfSelection(doc, fkField, ftIndex);
    if (indexes.empty()) return;
    code = indexes.front()->Code;
  } else {
    code = GeneralOptions.IndexInstr.empty() ? std::u16string(u"INDEX") : GeneralOptions.IndexInstr;
  }
  DocState(doc).DoDataOperation(ocGenerateIndex, &code);
}

// Compares addresses and does not read through the given pointer, so it can be asked about a
// history entry whose field has since left the document.
bool InText(TDoc& doc, TField* field) {
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i) == field) return true;
  return false;
}

// Back to the link followed last, or forward along the history; the caret
// is shown where it lands.
void StepLinkHistory(TDoc& doc, bool forward) {
  if (forward) {
    // The mode object lives until the end of this block, so it covers the step forward but not the
    // showing of the caret after it. Stepping back runs without it.
    TPushedMode follow(DocCore(doc), mfFollowingLinkHistory);
    DocFields(doc).LinkHistoryForward();
  } else {
    DocFields(doc).LinkHistoryBack();
  }
  ShowCaretAfterJump(doc);
}

// A new command needs a case in both switches: one added to Handles alone would be claimed here
// and then do nothing, because the default of Execute is silent.
class TFieldCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    switch (id) {
      case cmdPreviousBookmark:
      case cmdNextBookmark:
      case cmdNewBookmark:
      case cmdShowBookmarks:
      case cmdSortBookmarksByName:
      case cmdSortBookmarksByLocation:
      case cmdNewBookmark2:
      case cmdOpenHyperlink:
      case cmdLinkBack:
      case cmdLinkForward:
      case cmdCloseHyperlinkHistory:
      case cmdSelectHyperlink:
      case cmdCopyHyperlink:
      case cmdDeactivateHyperlink:
      case cmdHyperlinkToUrl:
      case cmdDeleteHyperlink:
      case cmdInsertToc:
      case cmdUpdateToc:
      case cmdUpdatePageNumbersOnly:
      case cmdSelectToc:
      case cmdCopyToc:
      case cmdDeactivateToc:
      case cmdDeleteToc:
      case cmdUpdateField:
      case cmdSelectFields:
      case cmdCopyFields:
      case cmdFieldsToText:
      case cmdDeleteFields:
      case cmdUpdateFields:
      case cmdInsertIndex:
      case cmdUpdateIndex:
      case cmdSelectIndex:
      case cmdCopyIndex:
      case cmdDeactivateIndex:
      case cmdDeleteIndex: return true;
      default: return false;
    }
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* target = BeginDocumentCommand();
    // Without a document the command ends here, and the UI is not marked dirty.
    if (!target) return;
    TDoc& doc = *target;
    switch (id) {
      case cmdPreviousBookmark:
      case cmdNextBookmark:
        if (id == cmdPreviousBookmark)
          DocFields(doc).GoToPreviousBookmark();
        else
          DocFields(doc).GoToNextBookmark();
        ShowCaretAfterJump(doc);
        break;
      case cmdShowBookmarks: ShowBookmarks(doc); break;
      case cmdNewBookmark:
      case cmdNewBookmark2: NewBookmark(doc); break;
      case cmdSortBookmarksByName:
      case cmdSortBookmarksByLocation: SortBookmarks(id == cmdSortBookmarksByName); break;
      case cmdOpenHyperlink: OpenHyperlinks(doc); break;
      case cmdLinkBack:
      case cmdLinkForward: StepLinkHistory(doc, id == cmdLinkForward); break;
      case cmdCloseHyperlinkHistory:
        // The entries and the index are reset together; with the index at -1 and no entries,
        // neither history test finds a link.
        DocFields(doc).LinkHistory.clear();
        DocFields(doc).LinkHistoryIndex = -1;
        break;
      case cmdSelectHyperlink: SelectFieldRanges(doc, FieldsOfSelection(doc, fkField, ftHyperlink)); break;
      case cmdCopyHyperlink: CopyFieldRanges(doc, FieldsOfSelection(doc, fkField, ftHyperlink)); break;
      case cmdDeactivateHyperlink: DocState(doc).DoSimpleOperation(ocDeactivateHyperlinks); break;
      case cmdHyperlinkToUrl: DocState(doc).DoSimpleOperation(ocResetHyperlinkTexts); break;
      case cmdDeleteHyperlink: DeleteFieldRanges(doc, FieldsOfSelection(doc, fkField, ftHyperlink)); break;
      case cmdInsertToc: InsertTableOfContents(doc); break;
      case cmdUpdateToc: UpdateTableOfContents(doc); break;
      case cmdUpdatePageNumbersOnly: UpdateTocPageNumbers(doc); break;
      case cmdSelectToc: SelectFieldRanges(doc, FieldsOfSelection(doc, fkField, ftToc)); break;
      case cmdCopyToc: CopyFieldRanges(doc, FieldsOfSelection(doc, fkField, ftToc)); break;
      case cmdDeactivateToc: FieldsToText(doc, FieldsOfSelection(doc, fkField, ftToc), ocRemoveToc); break;
      case cmdDeleteToc: DeleteTablesOfContents(doc); break;
      case cmdUpdateField: UpdateFirstFieldType(doc); break;
      case cmdSelectFields: SelectFieldRanges(doc, FieldsOfSelection(doc, fkField, 255)); break;
      case cmdCopyFields: CopyFieldRanges(doc, FieldsOfSelection(doc, fkField, 255)); break;
      case cmdFieldsToText: FieldsToText(doc, FieldsOfSelection(doc, fkField, 255), ocRemoveFields); break;
      case cmdDeleteFields: DeleteFieldRanges(doc, FieldsOfSelection(doc, fkField, 255)); break;
      case cmdUpdateFields: UpdateAllFields(doc); break;
      // Insert turns into an update when the selection already holds an index, so that no second
      // one is put into the first.
      case cmdInsertIndex: InsertOrUpdateIndex(doc, !FieldsOfSelection(doc, fkField, ftIndex).empty()); break;
      case cmdUpdateIndex: InsertOrUpdateIndex(doc, true); break;
      case cmdSelectIndex: SelectFieldRanges(doc, FieldsOfSelection(doc, fkField, ftIndex)); break;
      case cmdCopyIndex: CopyFieldRanges(doc, FieldsOfSelection(doc, fkField, ftIndex)); break;
      case cmdDeactivateIndex: FieldsToText(doc, FieldsOfSelection(doc, fkField, ftIndex), ocRemoveFields); break;
      case cmdDeleteIndex: DeleteFieldRanges(doc, FieldsOfSelection(doc, fkField, ftIndex)); break;
      default: break;
    }
    // Stands behind the switch, so it also runs for commands whose helper returned early because
    // it found nothing to do.
    MarkUiDirty();
  }
};

TFieldCommands g_fields;

// A link's scheme: the letters before its first ":" ("" when there is
// none, or when something other than a letter, digit, "+", "-" or "."
// comes first).
std::string LinkScheme(const std::string& target) {
  const size_t colon = target.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  for (size_t i = 0; i < colon; ++i) {
    const char c = target[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Digits and signs are accepted from the second character on: "a1:b" has the scheme "a1",
    // while "1a:b" has none.
    if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return {};
  }
  // Lower case lets the caller compare with plain equality: "MailTo:x" gives "mailto".
  return LowerCaseAscii(target.substr(0, colon));
}

}  // namespace

// Walks down from the current entry and skips links whose fields are no longer in the document.
// The start is clamped to the last entry: index 5 with three entries starts at 2, and an index of
// -1 or an empty history ends at once.
bool HasLinkHistoryBack(TDoc& doc) {
  for (int32_t i = std::min<int32_t>(DocFields(doc).LinkHistoryIndex,
                                     static_cast<int32_t>(DocFields(doc).LinkHistory.size()) - 1);
       i >= 0; --i)
    if (InText(doc, DocFields(doc).LinkHistory[static_cast<size_t>(i)])) return true;
  return false;
}

bool HasLinkHistoryForward(TDoc& doc) {
  // Starts one behind the current entry, so index -1 starts at 0. The lower bound matters because
  // a negative number converted to size_t would become a huge one.
  for (size_t i = static_cast<size_t>(std::max<int32_t>(DocFields(doc).LinkHistoryIndex + 1, 0));
       i < DocFields(doc).LinkHistory.size(); ++i)
    if (InText(doc, DocFields(doc).LinkHistory[i])) return true;
  return false;
}

// A target without a scheme passes; one with a scheme must have one of those listed here.
bool IsOpenableLinkTarget(const std::string& target) {
  // Control characters are trimmed first, because one in front of the scheme would make LinkScheme
  // answer "" and the target would pass as having none.
  const std::string scheme = LinkScheme(std::string(TrimControlChars(target)));
  return scheme.empty() || scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp" ||
         scheme == "file";
}

// A target with a refused scheme is named in a warning and not opened.
void OpenLinkTarget(const std::string& target) {
  if (!IsOpenableLinkTarget(target)) {
    ShowMessageBox(Format(Txt(txtLinkSchemeRefused), {target}), mkWarning, mbOK);
    return;
  }
  // Web and mail addresses go to the desktop; local files only after a
  // question that names them.
  OpenHyperlink(target);
}

// The executor is registered by address, and the same address must be given to take it out again.
void RegisterFieldCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_fields); }
void UnregisterFieldCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_fields); }
