/*
 * Carries out what can be done to a document's sections: making one current, deleting or merging
 * it, switching its page options and creating, viewing or deleting its headers and footers.
 * Clicked links and menu or list commands both end in the same functions. Sections are passed as
 * zero-based indexes, so ValidSection refreshes the section table before an index is trusted and
 * again after changes that may have shifted it. Header or footer editing is closed before the body
 * is restructured. Deleting a section and changing a header or footer slot run inside SectionStep,
 * which makes them one undo step, while option changes go through ApplySectionFormat.
 */
#include "ui/commands/board/SectionActions.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "document/editing/clipboard/ClipboardIo.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/text/EditFlags.h"
#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/Operation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/paint/BoxPainter.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/core/Memory.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/board/SectionPanel.h"
#include "ui/commands/board/SectionText.h"
#include "ui/commands/formatting/FormatDialogs.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/objects/ObjectDialogs.h"
#include "platform/graphics/Graphics.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/preview/DocPreviewer.h"
#include "ui/docwindow/preview/ImagePreviewForm.h"

namespace {

// The undo name "format sections".
constexpr uint8_t opnFormatSections = 41;
// The undo name "delete section".
constexpr uint8_t opnDeleteSection = 20;
constexpr uint32_t sndSectionDeleted = 2300;
constexpr int32_t kSectionsPane = 3;
// The answer of the note dialog that changes nothing.
constexpr int kNoteDialogCancel = 1;

// Lets the Expand All and Collapse All commands tell whose menu was opened: while it is false,
// TSectionMenuCommands does not handle them. It is set through SetSectionMenuTarget and cleared
// when one of the two commands runs.
bool gMenuFromSections = false;

bool IsEvenKind(int kind) { return kind == hfEvenHeader || kind == hfEvenFooter; }
bool IsFirstKind(int kind) { return kind == hfFirstHeader || kind == hfFirstFooter; }
// One text resource holds both words: part 0 is taken for a header slot, part 1 for a footer slot.
std::string HeaderOrFooter(int kind) { return TextPart(Txt(txtSecHeaderFooter), IsHeaderSlot(kind) ? 0 : 1); }

// Refreshes the table before the range check, because an edit may have changed the number of
// sections. Callers rely on that refresh too when they call GetSection right afterwards. With
// three sections, 0 to 2 pass, and -1 (nothing highlighted) fails.
bool ValidSection(TDoc& doc, int32_t section) {
  DocSections(doc).UpdateSectionTable();
  return section >= 0 && section < DocSections(doc).SectionCount();
}

// Ends header or footer editing by toggling with no container. The test keeps the toggle from
// being called when nothing is being edited.
void CloseHeaderFooter(TDoc& doc) {
  if (DocSections(doc).EditedHeaderFooter) DocSections(doc).ToggleHeaderFooterEditing(nullptr, 0);
}

// Runs the steps as one undoable operation of the name; with keepCaret the
// caret and selection of the body stay where they are, else they stay where
// the steps left them.  False when the steps recorded nothing.
bool SectionStep(TDoc& doc, uint8_t name, bool keepCaret, const std::function<void()>& steps) {
  // Copied by value, since the steps may move the caret and keepCaret has to restore this
  // position.
  const TCaretPos caret = DocSelection(doc).Caret;
  // Every way out below, whether by an exception, with nothing recorded or after the commit, has
  // to leave this scope again exactly once.
  DocState(doc).EnterEmergencyScope();
  TOperation* operation = DocUndo(doc).BeginOperation(name);
  try {
    steps();
  } catch (...) {
    // The exception may come when this operation is no longer the current one, so it is ended only
    // if it still is.
    if (DocUndo(doc).CurrentOperation() == operation) DocUndo(doc).EndOperation();
    // Changes recorded before the exception are already in the document, so they are committed and
    // stay undoable. An operation without records is never handed over and must be freed here.
    if (operation->Count() > 0)
      DocUndo(doc).CommitOperation(operation);
    else
      delete operation;
    DocState(doc).LeaveEmergencyScope();
    throw;
  }
  DocUndo(doc).EndOperation();
  // Steps that recorded nothing leave no undo entry. The caret is not restored and no post actions
  // are applied on this path.
  if (operation->Count() == 0) {
    delete operation;
    DocState(doc).LeaveEmergencyScope();
    return false;
  }
  // Must come before the selection is saved for the post actions, so that they work with the
  // restored caret and not with the place where the steps left it.
  if (keepCaret) DocSelection(doc).Caret = caret;
  DocState(doc).SaveSelectionToPostActions();
  // Without a window there is nothing to bring up to date, so the pending post actions are dropped
  // instead of being left for a later operation.
  if (DocState(doc).Window) {
    TPushedMode keep(DocCore(doc), mfKeepCaret, keepCaret);
    DocState(doc).ApplyPostActions();
  } else {
    DocState(doc).GetPostActions().Reset();
  }
  // Hands the operation over, after which it must not be used or deleted here.
  DocUndo(doc).CommitOperation(operation);
  DocState(doc).LeaveEmergencyScope();
  return true;
}

// "format sections", the caret staying where it is.
void FormatSectionsStep(TDoc& doc, const std::function<void()>& steps) {
  (void)SectionStep(doc, opnFormatSections, true, steps);
}

// Some page of the section would show the slot once the option the slot
// needs is on.
bool SomePageCouldShow(TDoc& doc, int32_t section, int kind) {
  // The needed option is switched on in a copy only, so the document stays untouched and the
  // caller can still refuse or ask the user.
  TPageParams params = DocSections(doc).GetSection(section)->PageParams;
  if (IsEvenKind(kind)) params.OddEvenHeaders = 1;
  if (IsFirstKind(kind)) params.TitlePage = 1;
  const bool footer = !IsHeaderSlot(kind);
  const int32_t pages = GetDocViewService().PageCount(doc);
  int32_t previous = -1;
  for (int32_t page = 0; page < pages; ++page) {
    int32_t owner = -1;
    int slot = -1;
    if (!PageHeaderFooterSlot(doc, page, footer, owner, slot)) continue;
    // A page counts as its section's first when its owner differs from that of the last page that
    // had a slot: owners 0, 0, 1 give true, false, true. Pages without a slot are skipped and
    // leave the previous owner as it was.
    const bool first = owner != previous;
    previous = owner;
    // The first lookup, under the document's present options, serves only to find the owning
    // section. This one asks which slot the page would show under the changed copy.
    if (owner == section && PageHeaderFooterSlot(params, first, page, footer) == kind) return true;
  }
  return false;
}

// A page-parameter switch of the section, or of every section.
void SwitchPageOption(TDoc& doc, int32_t section, uint8_t TPageParams::*field, bool on, bool everySection) {
  // The parameters are cleared first, so that the switched field is the only one filled in and the
  // section's other settings are not passed along.
  TPageParams changes;
  PageParamsClear(changes);
  changes.*field = on ? 1 : 0;
  TTextRange range;
  // The range selects the sections: the whole main text reaches all of them, while an empty range
  // at a section's first paragraph stands for that section alone.
  if (everySection)
    DocText(doc).GetMainTextRange(range);
  else
    MakeEmptyRange(range, DocSections(doc).GetSection(section)->FirstPar, 0);
  (void)DocFormats(doc).ApplySectionFormat(scSelectedSections, &range, &changes, 0);
}

void PrintLayoutForHeaders(TDoc& doc) {
  if (DocView(doc).ViewMode != vmPrintLayout) DocView(doc).SetViewMode(vmPrintLayout);
}

// The dialog edits a copy of the section's parameters, and when it returns false nothing is
// applied. Only the four line number fields are carried into the cleared changes, unlike
// PageSettings, which applies the whole edited copy.
void LineNumbers(TDoc& doc, int32_t section) {
  TPageParams params = DocSections(doc).GetSection(section)->PageParams;
  if (!GetSectionPaneDialogs().LineNumbers(params)) return;
  TPageParams changes;
  PageParamsClear(changes);
  changes.LineNumberStep = params.LineNumberStep;
  changes.LineNumberDistance = params.LineNumberDistance;
  changes.LineNumberStart = params.LineNumberStart;
  changes.LineNumberRestart = params.LineNumberRestart;
  TTextRange range;
  MakeEmptyRange(range, DocSections(doc).GetSection(section)->FirstPar, 0);
  (void)DocFormats(doc).ApplySectionFormat(scSelectedSections, &range, &changes, 0);
}

void PageSettings(TDoc& doc, int32_t section) {
  TPageParams params = DocSections(doc).GetSection(section)->PageParams;
  if (!GetSectionPaneDialogs().PageSettings(doc, params)) return;
  TTextRange range;
  MakeEmptyRange(range, DocSections(doc).GetSection(section)->FirstPar, 0);
  (void)DocFormats(doc).ApplySectionFormat(scSelectedSections, &range, &params, 0);
}

// Both kinds of note settings go to the dialog and back as a pair, footnotes at index 0 and
// endnotes at index 1, whichever link was clicked; the link only decides the story, 1 or 2. The
// last argument of ApplySectionFormat goes with the data passed: 2 for this pair, 0 for page
// parameters.
void NoteOptions(TDoc& doc, int32_t section, bool endnotes) {
  if (!GetFormatDialogs().Has(TFormatDialog::Notes)) return;
  const TSection& s = *DocSections(doc).GetSection(section);
  TNoteSettings settings[2] = {s.Footnotes, s.Endnotes};
  TInsertNote_Options note;
  note.Story = endnotes ? 2 : 1;
  uint8_t scope = scThisSection;
  if (GetFormatDialogs().Notes(doc, note, settings, scope, true) == kNoteDialogCancel) return;
  // The caret is in the section, which "this section" means.
  MakeSectionCurrent(doc, section, true);
  (void)DocFormats(doc).ApplySectionFormat(scope, nullptr, settings, 2);
}

}  // namespace

// Deletes the section's paragraphs together with its closing mark. It returns false for an invalid
// index, for the only section of a document and when the step recorded nothing; header or footer
// editing is closed even then.
bool DeleteSection(TDoc& doc, int32_t section) {
  CloseHeaderFooter(doc);
  if (!ValidSection(doc, section) || DocSections(doc).SectionCount() < 2) return false;
  const bool done = SectionStep(doc, opnDeleteSection, false, [&] {
    TSection* doomed = DocSections(doc).GetSection(section);
    // Taken as numbers before any editing, because the typed paragraph below shifts the text and
    // last must be adjusted by hand.
    int32_t first = doomed->FirstPar, last = doomed->LastPar;
    if (section == DocSections(doc).SectionCount() - 1) {
      // The last section ends the text, whose last mark cannot go: the break
      // before it moves into a paragraph of its own, which goes with the
      // section, and the section before takes over the last one's place with
      // its own formatting.
      TSection* before = DocSections(doc).GetSection(section - 1);
      const int32_t par = first - 1;
      // A paragraph's length includes its closing mark, so length minus one is the place just
      // before the section break.
      DocSelection(doc).PlaceCaret(par, DocCore(doc).GetParLength(par) - 1, 0, 0);
      // Drops a typing format chosen earlier and takes the one at the new caret position, so that
      // the typed paragraph mark matches the text around it.
      DocCore(doc).SetMode(mfTypingFormatChosen, false);
      DocFormats(doc).GetTypingFormat(DocSelection(doc).Caret.Pos, true);
      DocText(doc).TypeText(u"\r", 0);
      // If the section before ends at paragraph 4 and the last one covers 5 to 9, the typed mark
      // leaves the break alone in paragraph 5 and moves the section to 6 to 10. So first stays 5,
      // now taking in the break, and last becomes 10.
      ++last;
      (new TExchangeSectFormattingOperation(doc, doomed, before))->ExecuteAndRecord();
    }
    // The end position is the full length of the last paragraph, so its mark is included. In a
    // section that is not the last, this removes the section's own break.
    DocText(doc).DeleteSelection(nullptr, MakePos(first, 0), MakePos(last, DocCore(doc).GetParLength(last)),
                                 dfAllowStoryEnd | dfKeepSections);
  });
  if (!done) return false;
  // The deletion shifted the indexes of the sections behind it, so the table is rebuilt and the
  // highlight, which is an index, is cleared.
  DocSections(doc).UpdateSectionTable();
  SetHighlightedSection(doc, -1);
  GetSoundService().FireSoundEvent(sndSectionDeleted);
  return true;
}

void SetSectionMenuTarget(bool fromSections) { gMenuFromSections = fromSections; }

// Moves the caret to the start of the section and scrolls it into view. With keepInside a caret
// already between the first and last paragraph, both included, stays where it is. Header or footer
// editing is closed even if the index turns out to be invalid.
void MakeSectionCurrent(TDoc& doc, int32_t section, bool keepInside) {
  CloseHeaderFooter(doc);
  if (!ValidSection(doc, section)) return;
  const TSection& s = *DocSections(doc).GetSection(section);
  const int32_t par = DocSelection(doc).Caret.Pos.Par;
  if (!(keepInside && par >= s.FirstPar && par <= s.LastPar)) {
    // Holds the view still only while the caret is placed. It ends with this block, so the scroll
    // below is not held back.
    TPushedMode keepView(DocCore(doc), mfKeepView);
    DocSelection(doc).PlaceCaret(s.FirstPar, 0, 0, 0x14);
  }
  DocSelection(doc).ScrollCaretIntoView(4);
}

// Runs the action of a clicked link. Options are toggled by comparing with 1, so any other stored
// value counts as off and is switched on. Mirrored margins and odd/even headers are switched in
// all sections, the title page and the endnote option in this one only.
void RunSectionLink(TDoc& doc, int32_t section, int32_t id) {
  if (!ValidSection(doc, section)) return;
  const TPageParams& params = DocSections(doc).GetSection(section)->PageParams;
  switch (id) {
    case slColumns: (void)GetObjectDialogs().Columns(doc, true); return;
    case slPaper:
    case slMargins: PageSettings(doc, section); return;
    case slMirrorMargins:
      SwitchPageOption(doc, section, &TPageParams::MirrorMargins, params.MirrorMargins != 1, true);
      return;
    case slNoEndnotes: SwitchPageOption(doc, section, &TPageParams::NoEndnotes, params.NoEndnotes != 1, false); return;
    case slFirstPage: SwitchPageOption(doc, section, &TPageParams::TitlePage, params.TitlePage != 1, false); return;
    case slOddEven:
      SwitchPageOption(doc, section, &TPageParams::OddEvenHeaders, params.OddEvenHeaders != 1, true);
      return;
    case slFootnoteSeparators:
    case slEndnoteSeparators: {
      // Flips one bit and keeps the other: 1 for footnotes, 2 for endnotes. From 3, the footnote
      // link gives 2. The value belongs to the document, so the section plays no part here.
      uint8_t flags = DocNotes(doc).NoteSeparators ^ (id == slFootnoteSeparators ? 1 : 2);
      DocState(doc).DoDataOperation(ocSetNoteSeparator, &flags);
      return;
    }
    case slNumbering: ExecuteCommand(cmdPageNumberFormat); return;
    case slLineNumbers: LineNumbers(doc, section); return;
    case slFootnotes:
    case slEndnotes: NoteOptions(doc, section, id == slEndnotes); return;
    default: break;
  }
  // These ids pack a slot kind and an action as kind times four plus action. An offset of 9 from
  // the first id gives kind 2 and action 1. Other ids that reach this point are ignored.
  if (id >= slHeaderFooterFirst && id < slFirstPage) {
    const int kind = (id - slHeaderFooterFirst) / 4;
    switch ((id - slHeaderFooterFirst) % 4) {
      case hfaCreate: (void)CreateSectionHeaderFooter(doc, section, kind, false); break;
      case hfaCreateOwn: (void)CreateSectionHeaderFooter(doc, section, kind, true); break;
      case hfaView: (void)ViewSectionHeaderFooter(doc, section, kind); break;
      default: (void)DeleteSectionHeaderFooter(doc, section, kind); break;
    }
  }
}

// Fills an empty slot of the section, asking first when the option that makes it visible is off.
// With own, a header or footer taken over from an earlier section becomes the section's own
// instead of starting empty. Print layout and the closing of header or footer editing come before
// the refusal and the questions, so they remain in force when false is returned.
bool CreateSectionHeaderFooter(TDoc& doc, int32_t section, int kind, bool own) {
  if (!ValidSection(doc, section) || kind < 0 || kind >= HeaderFooterCount) return false;
  if (DocSections(doc).GetSection(section)->HeadersFooters[kind]) return false;
  PrintLayoutForHeaders(doc);
  CloseHeaderFooter(doc);
  // Refused before anything changes: no page of the section would show it.
  if (!SomePageCouldShow(doc, section, kind)) {
    (void)ShowMessageBox(Format(Txt(txtSecCannotCreate), {HeaderFooterKindName(doc, section, kind), section + 1}),
                         mkWarning, mbOK);
    return false;
  }
  const TPageParams& params = DocSections(doc).GetSection(section)->PageParams;
  // A kind is for first pages, for even pages or for neither, so at most one of the two questions
  // is asked. Declining leaves the options unchanged.
  if (IsFirstKind(kind) && params.TitlePage != 1) {
    if (ShowMessageBox(Format(Txt(txtSecActivateFirst), {section + 1, HeaderOrFooter(kind)}), mkConfirm, mbYesNo) !=
        idYes)
      return false;
    SwitchPageOption(doc, section, &TPageParams::TitlePage, true, false);
  }
  if (IsEvenKind(kind) && params.OddEvenHeaders != 1) {
    if (ShowMessageBox(Txt(txtSecActivateOddEven), mkConfirm, mbYesNo) != idYes) return false;
    SwitchPageOption(doc, section, &TPageParams::OddEvenHeaders, true, true);
  }
  // Switching an option reformats sections, so the index and the empty slot are checked again
  // before anything is created.
  if (!ValidSection(doc, section) || DocSections(doc).GetSection(section)->HeadersFooters[kind]) return false;
  int32_t from = -1;
  // GetHeaderFooter also reports which section the contents come from. If section 3 shows the
  // header of section 1, from is 1 and the link to the previous section is cut; if no earlier
  // section supplies one, a new container is made.
  const bool copy = own && DocSections(doc).GetHeaderFooter(section, kind, &from) && from >= 0 && from < section;
  FormatSectionsStep(doc, [&] {
    if (copy)
      (void)DocSections(doc).SetSameAsPrevious(section, kind, false);
    else
      MakeContainer(doc, section, kind);
  });
  // The step's own result is discarded, so success is read from the slot itself.
  return DocSections(doc).GetSection(section)->HeadersFooters[kind] != nullptr;
}

namespace {

// The contents of a header or footer that no page shows, laid out on a page
// of their own and shown in the picture window.
void PreviewHeaderFooter(TDoc& doc, TField& container) {
  // The contents travel as RTF into a separate document owned by the previewer, so the original is
  // neither paginated nor changed for the preview. If writing or reading fails, no window is
  // shown.
  TTextRange range{};
  DocFields(doc).GetFieldRange(&container, range);
  TClipDocumentIo& io = ClipDocumentIo();
  const std::string rtf = io.Write(doc, range, cdRtf, -1, std::string());
  if (rtf.empty()) return;
  TDocPreviewer previewer;
  TDoc& copy = previewer.NewDocument();
  TClipReadRequest request;
  request.Format = cdRtf;
  request.Data = rtf;
  TClipReadResult result;
  if (!io.Read(copy, request, result)) return;
  // The copy has to be laid out before its page can be rendered.
  PaginateAll(copy);
  TBitmap page;
  previewer.Render(page, false);
  ShowPictureWindow(page, std::string(), false);
}

// A header or footer can be previewed when it holds any text or object.
bool HasContents(TDoc& doc, TField& container) {
  // A single position counts as empty: a range from offset 10 to 11 in one paragraph has no
  // contents, 10 to 12 has, and so has a range that spans paragraphs.
  TTextRange range{};
  DocFields(doc).GetFieldRange(&container, range);
  return range.End.Pos.Par > range.Start.Pos.Par || range.End.Pos.Offset > range.Start.Pos.Offset + 1;
}

}  // namespace

// Opens the slot for editing on the first page that shows it and returns true only if it is then
// the one being edited. When no page shows it, the user gets a message or the offer of a preview,
// and the result is false even after a preview.
bool ViewSectionHeaderFooter(TDoc& doc, int32_t section, int kind) {
  if (!ValidSection(doc, section) || kind < 0 || kind >= HeaderFooterCount) return false;
  TField* container = DocSections(doc).GetSection(section)->HeadersFooters[kind];
  // A section without its own container falls back to the one in effect for it, so an inherited
  // header can be viewed as well.
  if (!container) container = DocSections(doc).GetHeaderFooter(section, kind);
  if (!container) return false;
  PrintLayoutForHeaders(doc);
  const int32_t page = FirstPageShowing(doc, container);
  if (page < 0) {
    const std::string text = Format(Txt(txtSecCannotView), {HeaderOrFooter(kind), section + 1});
    if (!HasContents(doc, *container)) {
      (void)ShowMessageBox(text, mkInformation, mbOK);
      return false;
    }
    const std::string question = text + "\r\r" + Format(Txt(txtSecPreviewQuestion), {HeaderOrFooter(kind)});
    if (ShowMessageBox(question, mkConfirm, mbYesNo) == idYes) PreviewHeaderFooter(doc, *container);
    return false;
  }
  // The command is a toggle, so it is run only while white space is hidden; otherwise it would
  // hide it.
  if (ViewOptions.Flags & vfHideWhiteSpace) ExecuteCommand(cmdWhiteSpace);
  // When another header or footer is already being edited, editing moves straight to this one; the
  // toggle is used only to start from the body.
  if (DocSections(doc).EditedHeaderFooter)
    DocSections(doc).EnterHeaderFooter(container, page);
  else
    DocSections(doc).ToggleHeaderFooterEditing(container, page);
  FocusDocWindow(&doc);
  return DocSections(doc).EditedHeaderFooter == container;
}

// Empties the section's own slot; one that is merely inherited is refused. If the section before
// has a header or footer of this kind in effect, this section follows it again, otherwise the
// container is removed. The first section has nothing to follow, so there it is always removed.
bool DeleteSectionHeaderFooter(TDoc& doc, int32_t section, int kind) {
  if (!ValidSection(doc, section) || kind < 0 || kind >= HeaderFooterCount) return false;
  CloseHeaderFooter(doc);
  if (!DocSections(doc).GetSection(section)->HeadersFooters[kind]) return false;
  const bool earlier = section > 0 && DocSections(doc).GetHeaderFooter(section - 1, kind) != nullptr;
  FormatSectionsStep(doc, [&] {
    if (earlier)
      (void)DocSections(doc).SetSameAsPrevious(section, kind, true);
    else
      RemoveContainer(doc, section, kind);
  });
  return DocSections(doc).GetSection(section)->HeadersFooters[kind] == nullptr;
}

// ---------------------------------------------------------------- commands

namespace {

// Also hands back the target document through the reference. The result is -1 when there is no
// document, which Execute tells apart by testing the pointer.
int32_t HighlightedOfTarget(TDoc*& doc) {
  doc = GetCommandTargetDoc();
  return doc ? HighlightedSection(*doc) : -1;
}

// Runs the section commands on the section highlighted in the pane, not on the one holding the
// caret. The exception is cmdSectionProperties, which starts from the caret and sets the
// highlight.
class TSectionCommands : public TCommandExecutor {
 public:
  bool Owns(TCommandId id) const override {
    switch (id) {
      case cmdSectionProperties:
      case cmdSectionCaret:
      case cmdSelectSectionInDocument:
      case cmdMergeWithPrevious:
      case cmdMergeWithNext:
      case cmdDeleteSection:
      case cmdSectionListClick: return true;
      default: return false;
    }
  }
  // Section properties needs a document; the others the Sections pane.
  bool Handles(TCommandId id) const override {
    if (!Owns(id)) return false;
    return id == cmdSectionProperties ? GetCommandTargetDoc() != nullptr : GetSectionPanel() != nullptr;
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = nullptr;
    const int32_t section = HighlightedOfTarget(doc);
    if (!doc) return;
    switch (id) {
      case cmdSectionProperties: {
        // The caret's section comes as a pointer while the highlight needs an index, so the table
        // is searched for the same object.
        TSection* own = DocSections(*doc).GetSectionOfPar(DocSelection(*doc).Caret.Pos.Par);
        for (int32_t i = 0; i < DocSections(*doc).SectionCount(); ++i)
          if (DocSections(*doc).GetSection(i) == own) SetHighlightedSection(*doc, i);
        ShowControlBoardPane(kSectionsPane);
        break;
      }
      case cmdSectionCaret:
      case cmdSectionListClick:
        if (section < 0) return;
        // The caret command leaves a caret already in the section alone; a click in the list
        // always moves it to the section's start.
        MakeSectionCurrent(*doc, section, id == cmdSectionCaret);
        FocusDocWindow(doc);
        break;
      case cmdSelectSectionInDocument: {
        if (section < 0) return;
        MakeSectionCurrent(*doc, section, false);
        // Fetched only after MakeSectionCurrent, which refreshes the section table.
        const TSection& s = *DocSections(*doc).GetSection(section);
        DocSelection(*doc).SetSelection(s.FirstPar, 0, s.LastPar, DocCore(*doc).GetParLength(s.LastPar), 0);
        GetDocViewService().Repaint(*doc);
        FocusDocWindow(doc);
        break;
      }
      case cmdMergeWithPrevious:
      case cmdMergeWithNext: {
        // The first section has no previous one (-1) and the last no next one (the count), so both
        // cases end here without a change.
        const int32_t other = id == cmdMergeWithPrevious ? section - 1 : section + 1;
        if (section < 0 || other < 0 || other >= DocSections(*doc).SectionCount()) return;
        CloseHeaderFooter(*doc);
        TSection* source = DocSections(*doc).GetSection(section);
        TSection* target = DocSections(*doc).GetSection(other);
        DocState(*doc).DoRangeOperation(ocAssignSectionFormat, source, target);
        // The merged section takes the lower of the two indexes: joining 2 and 3 leaves the
        // highlight on 2.
        SetHighlightedSection(*doc, std::min(section, other));
        break;
      }
      case cmdDeleteSection:
        if (section < 0 || !DeleteSection(*doc, section)) return;
        FocusDocWindow(doc);
        break;
      default: return;
    }
    // Reached only by commands that did their work; the early returns above skip it.
    GetMainWindowService().MarkUiDirty();
  }
};

// Expand All and Collapse All of the "HYPERBOX" menu opened from the pane.
class TSectionMenuCommands : public TCommandExecutor {
 public:
  bool Owns(TCommandId id) const override { return id == cmdExpandAllSections || id == cmdCollapseAllSections; }
  bool Handles(TCommandId id) const override { return Owns(id) && gMenuFromSections && GetSectionPanel(); }
  void Execute(TCommandId id, const void*) override {
    // Cleared before the pane is used, so one opening of the menu serves one command.
    gMenuFromSections = false;
    if (TSectionPanel* panel = GetSectionPanel()) panel->ExpandAll(id == cmdExpandAllSections);
  }
};

// Registered by address, so both objects must exist until UnregisterSectionCommands has run.
TSectionCommands g_commands;
TSectionMenuCommands g_menuCommands;

}  // namespace

void RegisterSectionCommands() {
  AddCommandFamilyPart(TCommandFamily::Object, &g_commands);
  AddCommandFamilyPart(TCommandFamily::View, &g_menuCommands);
}

// Each executor must be removed from the family it was added to.
void UnregisterSectionCommands() {
  RemoveCommandFamilyPart(TCommandFamily::View, &g_menuCommands);
  RemoveCommandFamilyPart(TCommandFamily::Object, &g_commands);
}
