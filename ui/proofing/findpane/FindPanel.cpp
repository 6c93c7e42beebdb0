/*
 * Puts Find and Replace into a pane of the control board and runs saved searches and batches from
 * it. The boxes write into the shared find state, and each edit stamps a time. Idle turns search
 * one document of the scope at a time, and Refresh turns the collected hits into a list of links
 * once the typing has rested. Clicks and hovers on those links are decoded from two numbers back
 * to a document and a hit. When the Find/Replace dialog exists, even hidden, its controls are kept
 * in step, and while it is visible the pane is disabled. Results are marked out of date when a
 * document is edited or its collapsed headings change, and are then collected again.
 */
#include "ui/proofing/findpane/FindPanel.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "document/editing/postedit/PostActions.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/NumberFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/DocumentView.h"
#include "proofing/search/FindReplace.h"
#include "proofing/search/SavedSearches.h"
#include "proofing/search/SearchEngine.h"
#include "proofing/search/SearchPattern.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/board/PaneRegistry.h"
#include "ui/commands/mainwindow/IdleSteps.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/docwindow/collapse/CollapsedHeadings.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/proofing/find/FindReplaceForm.h"
#include "ui/proofing/find/MoreLessGlyph.h"
#include "ui/proofing/find/SavedSearchForms.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "document/model/managers/FontManager.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/MainWindowLayout.h"

namespace {

// The pane's number on the control board. Registering, showing and asking for the active tab all
// use it, and it is added to the first board pane command to switch the pane on.
constexpr int32_t kFindPane = 8;
// Link numbers: the expander of a document, a hit (plus the document's place
// in the open documents) and its "Replace".
constexpr int32_t lkExpander = 50, lkHit = 1000, lkReplace = 10000;
// The note of a document with collapsed headings: select the parts left out,
// expand them all.
constexpr int32_t lkCollapsedParts = 12000, lkExpandCollapsed = 12001;

// The paragraphs hidden under collapsed headings, one range per run.
void CollapsedParts(TDoc& doc, TCompoundFragment& parts, int32_t& count) {
  // Both results are reset first, so an early return means nothing is hidden. The count is of
  // paragraphs, not of ranges: with paragraphs 3, 4, 5 and 9 hidden it is 4, while parts holds two
  // ranges.
  parts.SetCount(0);
  count = 0;
  if (DocSelection(doc).UpdateCollapsedRanges() <= 0) return;
  const int32_t last = DocCore(doc).GetStoryEnd(stMain);
  for (int32_t par = 0; par <= last; ++par) {
    if (!DocText(doc).IsParHidden(par)) continue;
    ++count;
    int32_t end = par;
    while (end + 1 <= last && DocText(doc).IsParHidden(end + 1)) {
      ++end;
      ++count;
    }
    parts.Add(par, 0, end, DocCore(doc).GetParLength(end));
    // The loop's own increment then goes on behind the run just added.
    par = end;
  }
}
constexpr uint32_t kDotsStepMs = 300;
// All four texts are five characters long; the dots move right and back again, one step per 300
// ms.
const char16_t* const kDots[4] = {u"...  ", u" ... ", u"  ...", u" ... "};

// The one live panel, set by its constructor. It is null until the board has built the pane, so
// callers of GetFindPanel test it.
TFindPanel* gPanel = nullptr;

int32_t Scale(int32_t v) { return ScaleByUiFont(v); }

// A time of 0 stands for "no edit waiting" in FLastEdit, so a tick count that happens to be 0 is
// raised to 1.
uint32_t EditTick() { return std::max<uint32_t>(1, GetTickCount()); }

std::u16string BoxText(TComboBox* box) { return Utf8ToUtf16(box->Caption()); }

std::vector<TDoc*> OpenDocs() { return GetDocDispatcher().OpenDocuments(); }

// Gives -1 for a document that is no longer open. Only the pointer is compared, so the document
// itself is not touched.
int32_t PositionOf(TDoc* doc) {
  const std::vector<TDoc*> docs = OpenDocs();
  const auto it = std::find(docs.begin(), docs.end(), doc);
  return it == docs.end() ? -1 : static_cast<int32_t>(it - docs.begin());
}

bool DialogShown() {
  TFindReplaceForm* form = GetFindReplaceForm();
  return form && form->Visible();
}

// The hits of a document whose results belong to the current text.
int32_t CurrentHits(TDoc& doc) {
  const TDocSearchState& state = SearchStateOf(doc);
  return state.FindPaneState == 1 ? static_cast<int32_t>(state.FindPaneMatches.size()) : 0;
}

// A next paragraph of -1 marks a search that has reached its end. CurrentHits, in contrast, also
// counts the hits of a search still under way.
bool ResultsDone(TDoc& doc) {
  const TDocSearchState& state = SearchStateOf(doc);
  return state.FindPaneState == 1 && state.FindPaneNextPar == -1;
}

// Runs after a document was edited or its collapsed parts changed. It only marks the results as
// stale; SearchStep throws them away and searches again in a later idle turn.
void EditedDocument(TDoc& doc) {
  if (!DocProofing(doc).SearchState) return;
  TDocSearchState& state = SearchStateOf(doc);
  // Must come before the state is set to 0, because ShowsFindPaneHits answers false for any state
  // but 1 and the old highlights would then stay on screen.
  if (ShowsFindPaneHits(doc)) DocView(doc).ScheduleRepaint(100);
  state.FindPaneState = 0;
}

std::u16string Utf16(const std::string& s) { return Utf8ToUtf16(s); }

}  // namespace

TFindPanel* GetFindPanel() { return gPanel; }

void ClearSearchHighlights() {
  for (TDoc* doc : OpenDocs()) {
    TDocSearchState& state = SearchStateOf(*doc);
    // Tested before the reset, which drops the results that tell whether there is anything to
    // paint over.
    if (state.FindPaneState == 1 && !state.FindPaneMatches.empty()) DocView(*doc).ScheduleRepaint(100);
    state.ResetFindPane();
  }
  GetMainWindowService().MarkUiDirty();
}

TFindPanel::TFindPanel(TComponent* owner) : TCustomControl(owner) {
  gPanel = this;
  // Only its boxes take the keyboard: a click between them or on a hit
  // leaves it where it was.
  SetFocusable(false);
  auto combo = [this](const char* name, TComboBoxStyle style) {
    auto* box = new TComboBox(this);
    box->Name = name;
    box->SetParent(this);
    box->SetStyle(style);
    return box;
  };
  auto label = [this](const char* caption) {
    auto* l = new TLabel(this);
    l->SetParent(this);
    l->SetCaption(caption);
    return l;
  };
  auto button = [this](const char* name, const char* caption, const char* hint) {
    auto* b = new TButton(this);
    b->Name = name;
    b->SetParent(this);
    b->SetCaption(caption);
    if (hint) {
      b->Hint = hint;
      b->ShowHint = true;
    }
    b->SetFocusable(false);
    return b;
  };
  FScopeBox = combo("ScopeBox", TComboBoxStyle::csDropDownList);
  FOptions = button("OptionsBtn", "...", "Search options");
  FFindLbl = label("Find what:");
  FFindBox = combo("FindBox", TComboBoxStyle::csDropDown);
  // A command-bar button without text that draws its chevrons; its caption
  // says "More" or "Less" all the same.
  FMoreLess = new TCommandBarButton(this);
  FMoreLess->Name = "MoreLessBtn";
  FMoreLess->SetParent(this);
  FMoreLess->SetCaption(Txt(txtFindMore));
  FMoreLess->Hint = Txt(txtFindMore);
  FMoreLess->ShowHint = true;
  // The painter asks for the state at each painting, so after a change it is enough to invalidate
  // the button.
  FMoreLess->CustomGlyphPainter = [this](TCommandBarButton*, TCanvas& canvas, const TRect& area) {
    DrawStackedChevrons(canvas, area, ShowsReplace(), kChevronGrey);
  };
  for (int side = 0; side < 2; ++side) {
    FSymbols[side] = button(side == 0 ? "FindSymbolBtn" : "ReplaceSymbolBtn", "^", Txt(txtAddSpecialSymbol));
    // The boxes are looked up at the click through this, so it does not matter that the replace
    // box is created further down. Without the dialog form the button does nothing.
    FSymbols[side]->OnClick = [this, side](TControl* sender) {
      if (TFindReplaceForm* form = GetFindReplaceForm())
        form->ShowSymbolMenu(side, side == 0 ? FFindBox : FReplaceBox, sender);
    };
  }
  for (int side = 0; side < 2; ++side) {
    auto* box = new TCheckBox(this);
    box->Name = side == 0 ? "FindFmtChkBx" : "RplcFmtChkBx";
    box->SetParent(this);
    box->SetCaption("Format");
    box->OnClick = [this, side](TControl*) { FormatBoxClick(side); };
    FFormatBoxes[side] = box;
  }
  FReplaceLbl = label("Replace with:");
  FReplaceBox = combo("ReplaceBox", TComboBoxStyle::csDropDown);
  FResultsLbl = label("Results:");
  FCancel = button("CancelBtn", "x", "Cancel search");
  FList = new THyperBox(this);
  FList->SetParent(this);
  FList->ApplyColors();
  FSelectAll = button("SelectAllBtn", "Select All", nullptr);
  FReplaceAll = button("ReplaceAllBtn", "Replace All", nullptr);
  FFindLbl->FocusControl = FFindBox;
  FReplaceLbl->FocusControl = FReplaceBox;

  FScopeBox->OnChange = [this](TControl*) {
    // Refresh sets the item itself with FReady lowered; that must not count as a choice of the
    // user.
    if (!FReady) return;
    const int index = FScopeBox->ItemIndex();
    // Without its middle item the box's second item is "all documents".
    const bool middle = FScopeBox->Count() == 3;
    // With three items index 1 is the selected documents and 2 is all; with two items index 1 is
    // all. No selection (-1) counts as the current document.
    SetScope(static_cast<uint8_t>(index <= 0 ? fpsCurrent : (index == 1 && middle) ? fpsSelected : fpsAll));
  };
  FFindBox->OnChange = [this](TControl*) { FindTextChanged(); };
  FReplaceBox->OnChange = [this](TControl*) { ReplaceTextChanged(); };
  FOptions->OnClick = [this](TControl*) { ShowOptionsMenu(); };
  FMoreLess->OnClick = [this](TControl*) { ToggleReplace(); };
  FCancel->OnClick = [this](TControl*) { CancelClick(); };
  FSelectAll->OnClick = [this](TControl*) { SelectAllClick(); };
  FReplaceAll->OnClick = [this](TControl*) { (void)ReplaceAllClick(); };
  FList->OnLinkClick = [this](THyperBox*, const THyperBoxHLink& link, TPoint, bool) { LinkClick(link); };
  FList->OnHotLinkChange = [this](THyperBox* box) { LinkHover(box->HotLink()); };
  FList->OnLinkHint = [this](THyperBox*, const THyperBoxHLink& link, std::string& hint) {
    std::string text = LinkHint(link);
    // The hint window breaks lines at line feeds.
    std::replace(text.begin(), text.end(), '\r', '\n');
    // An empty text normally leaves the box's own hint alone. The link that expands the parts is
    // the exception: its empty text is passed on, so it shows no hint.
    if (!text.empty() || link.Id1 == lkExpandCollapsed) hint = text;
  };
  // Enter in the find box finds the next match, in the replace box keeps
  // its text in the history; Esc gives the keys back to the document.
  for (TComboBox* box : {FFindBox, FReplaceBox}) {
    box->OnKeyDown = [this, box](TControl*, uint16_t& key, TShiftState) {
      if (key == VK_RETURN) {
        TFindReplace& find = GetFindReplace();
        if (box == FFindBox) {
          find.FindText = BoxText(FFindBox);
          // Enter searches forward even when the dialog is set to search backward; the user's
          // direction is put back afterwards.
          const uint8_t options = find.Options;
          find.Options &= static_cast<uint8_t>(~soBackward);
          find.FindNext();
          find.Options = options;
        } else {
          find.AddToHistory(find.ReplaceHistory, BoxText(FReplaceBox));
        }
        // A key set to 0 counts as handled and is not processed further by the box.
        key = 0;
      } else if (key == VK_ESCAPE) {
        FocusActiveDocument();
        key = 0;
      }
    };
  }
  // Raised last: until then the change handlers return at once, so filling in the controls starts
  // no search.
  FReady = true;
}

TFindPanel::~TFindPanel() {
  // Only the registered panel clears the pointer, so destroying an older panel does not unregister
  // a newer one.
  if (gPanel == this) gPanel = nullptr;
}

// Once the dialog form exists its expanded state rules, visible or not, and FReplaceShown is
// ignored. The own flag counts only as long as no form has been made.
bool TFindPanel::ShowsReplace() const {
  if (TFindReplaceForm* form = GetFindReplaceForm()) return form->Expanded != 0;
  return FReplaceShown;
}

// With a form the toggle goes through the form's own More/Less handling, so both stay alike. Its
// Ready flag is raised for the call, so that the change is handled, and then gets its old value
// back.
void TFindPanel::ToggleReplace() {
  if (TFindReplaceForm* form = GetFindReplaceForm()) {
    const bool ready = form->Ready;
    form->Ready = true;
    form->ControlChange(form->MoreLessButton());
    form->Ready = ready;
  } else {
    FReplaceShown = !FReplaceShown;
  }
  Edited();
}

// False when no edit is waiting. Refresh sets the time back to 0 once the delay has passed, which
// stops this from asking for more refreshes.
bool TFindPanel::RefreshDue() const { return FLastEdit != 0 && GetTickCount() - FLastEdit >= kFindPaneEditDelayMs; }

void TFindPanel::SetScope(uint8_t scope) {
  // Values above the last scope are taken as "all documents". Clearing the edit time lets the new
  // results show without the typing delay.
  FScope = std::min<uint8_t>(scope, fpsAll);
  FLastEdit = 0;
  GetMainWindowService().MarkUiDirty();
}

// Lists the documents to search, in the order they are open and not in the order they were
// selected. Fewer than two selected documents fall back to the active one, and with no active
// document the list is empty.
std::vector<TDoc*> TFindPanel::ScopeDocs() {
  std::vector<TDoc*> docs;
  if (FScope == fpsAll) return OpenDocs();
  if (FScope == fpsSelected) {
    const std::vector<TDoc*>& selected = GetDocDispatcher().SelectedDocuments;
    if (selected.size() >= 2) {
      for (TDoc* doc : OpenDocs())
        if (std::find(selected.begin(), selected.end(), doc) != selected.end()) docs.push_back(doc);
      return docs;
    }
  }
  if (TDoc* doc = GetActiveDoc()) docs.push_back(doc);
  return docs;
}

// Starts the typing delay anew. While it runs the list keeps its old text and its links do not
// answer.
void TFindPanel::Edited() {
  FLastEdit = EditTick();
  GetMainWindowService().MarkUiDirty();
}

void TFindPanel::FindTextChanged() {
  if (!FReady) return;
  TFindReplace& find = GetFindReplace();
  if (TFindReplaceForm* form = GetFindReplaceForm()) {
    // Replacing tabs may change the box's text; with FReady lowered that change does not come back
    // into this handler.
    FReady = false;
    form->ReplaceTabsInBox(FFindBox);
    FReady = true;
  }
  const std::u16string text = BoxText(FFindBox);
  // The results are dropped only when the text really differs, but the delay starts again in
  // either case.
  if (text != find.FindText) {
    find.FindText = text;
    ClearSearchHighlights();
  }
  Edited();
}

void TFindPanel::ReplaceTextChanged() {
  if (!FReady) return;
  if (TFindReplaceForm* form = GetFindReplaceForm()) {
    FReady = false;
    form->ReplaceTabsInBox(FReplaceBox);
    FReady = true;
  }
  // The hits do not depend on the replacement, so the highlights and results stay.
  GetFindReplace().ReplaceText = BoxText(FReplaceBox);
  Edited();
}

void TFindPanel::FormatBoxClick(int side) {
  if (!FReady) return;
  if (TFindReplaceForm* form = GetFindReplaceForm()) {
    TCheckBox* mirrored = side == 0 ? form->FindFormatBox() : form->ReplaceFormatBox();
    // Passed on only when the two boxes differ. The form's box is set first and its handler called
    // second, since the handler is given that box to read.
    if (mirrored->Checked() != FFormatBoxes[side]->Checked()) {
      mirrored->SetChecked(FFormatBoxes[side]->Checked());
      const bool ready = form->Ready;
      form->Ready = true;
      form->ControlChange(mirrored);
      form->Ready = ready;
    }
  } else if (!FFormatBoxes[side]->Checked()) {
    (side == 0 ? GetFindReplace().Search.FindCriteria : GetFindReplace().Search.ReplaceCriteria).Clear();
  }
  // Only the find format decides what is found; a change of the replace format leaves the hits
  // valid.
  if (side == 0) ClearSearchHighlights();
  Edited();
}

void TFindPanel::FocusFindBox() {
  if (FFindBox->CanFocus()) FFindBox->SetFocus();
  // The text is selected even when the box cannot take the focus, so later typing replaces it.
  FFindBox->SelectAll();
}

// Sets FPatternValid and, when it is false, the message shown in place of the list. It reads the
// Format box and the replace state, so Refresh brings those up to date before calling it.
void TFindPanel::CheckPattern() {
  FPatternValid = false;
  FMessage.clear();
  TFindReplace& find = GetFindReplace();
  // An empty text is allowed when a format is searched for. That takes all three: the replace part
  // showing, the find side's Format box checked and a criterion set. Text and format criteria can
  // also be used together.
  const bool formatOnly =
      ShowsReplace() && FFormatBoxes[0]->Checked() && !GetFindReplace().Search.FindCriteria.IsEmpty();
  if (find.FindText.empty() && !formatOnly) {
    // The message fits what the user sees: with the replace part hidden it does not mention
    // formats, and otherwise it depends on whether Format is already checked.
    FMessage = !ShowsReplace()              ? u"Please specify text to find."
               : FFormatBoxes[0]->Checked() ? u"Please either specify text to find, or use the buttons below the "
                                              u"\"Find what\" box to specify a format pattern to search for."
                                            : u"Please either specify text to find, or check \"Format\" below the "
                                              u"\"Find what\" box and specify a format pattern to search for.";
    return;
  }
  TSearchPatterns& p = find.Search.Patterns;
  TToken token;
  // A format-only search passes here too, with an empty text. On failure the compiler may leave a
  // reason in PatternError, which is added to the message.
  if (CompileWholePattern(p, token, find.FindText, find.Options & soWildcards, 0)) {
    FPatternValid = true;
    return;
  }
  FMessage = u"The \"Find what\" pattern is invalid.";
  if (!p.PatternError.empty()) FMessage += u"\r\r" + Utf16(p.PatternError);
}

void TFindPanel::RebuildScopeItems(int32_t selected) {
  const bool middle = selected >= 2;
  // Done before the index is worked out: the scope of selected documents has no item once fewer
  // than two are selected, so it becomes the current document.
  if (FScope == fpsSelected && !middle) FScope = fpsCurrent;
  const int wanted = middle ? 3 : 2;
  // The number of items tells the two possible lists apart, since they differ only in the middle
  // item. An unchanged list is not rebuilt.
  if (FScopeBox->Count() != wanted) {
    FScopeBox->Clear();
    FScopeBox->AddItem("Search current document");
    if (middle) FScopeBox->AddItem("Search selected documents");
    FScopeBox->AddItem("Search all documents");
  }
  // "All documents" is the last item, so its index is 1 in the short list and 2 in the long one.
  const int index = FScope == fpsCurrent ? 0 : FScope == fpsSelected ? 1 : wanted - 1;
  if (FScopeBox->ItemIndex() != index) FScopeBox->SetItemIndex(index);
}

// The list and the two buttons below it are left out: Refresh sets the text of the one and the
// state of the others itself.
void TFindPanel::DialogShownState(bool shown) {
  for (TControl* c : std::initializer_list<TControl*>{FScopeBox, FOptions, FFindLbl, FFindBox, FMoreLess, FReplaceLbl,
                                                      FReplaceBox, FResultsLbl, FCancel, FSymbols[0], FSymbols[1],
                                                      FFormatBoxes[0], FFormatBoxes[1]})
    c->SetEnabled(!shown);
}

void TFindPanel::SetListText(const std::u16string& text) {
  // Refresh runs often with the same text; returning here spares the formatting and repainting of
  // a long list.
  if (FList->Text == text) return;
  FList->Text = text;
  FList->FormatText();
  FList->Invalidate();
}

// Brings all controls in line with the find state, the dialog form and the results gathered so
// far. It does not search. FReady stays lowered throughout so that setting controls does not look
// like typing, and each way out has to raise it again.
void TFindPanel::Refresh() {
  FReady = false;
  LayoutControls();
  RebuildScopeItems(static_cast<int32_t>(GetDocDispatcher().SelectedDocuments.size()));
  // Assumed until a document of the scope is found unfinished. With no documents at all it stays
  // true, and the list says there are no matches.
  FComplete = true;
  const bool dialog = DialogShown();
  DialogShownState(dialog);
  TFindReplace& find = GetFindReplace();
  if (dialog) {
    // An invalid pattern also stops SearchStep and makes ShowsFindPaneHits answer false while the
    // dialog is in use.
    FPatternValid = false;
    FComplete = false;
    FCount = 0;
    FResultsLbl->SetCaption("Results:");
    SetListText(EscapeHyperText(u"This tool is unavailable because the \"Find/Replace\" dialog is displaying."));
    FCancel->SetVisible(false);
    FSelectAll->SetEnabled(false);
    FReplaceAll->SetEnabled(false);
    FReady = true;
    return;
  }
  // With the window hidden the scopes and anchors of its searches are over.
  for (TDoc* doc : OpenDocs()) {
    // Only documents that already have a search state are touched; the others have no scope to
    // end.
    if (DocProofing(*doc).SearchState) SearchStateOf(*doc).ScopeState = 0;
    DocSelection(*doc).ResetSelAnchor();
  }
  // The bar follows the find state (the window may have changed it).
  if (BoxText(FFindBox) != find.FindText) FFindBox->SetCaption(Utf16ToUtf8(find.FindText));
  // Written only when it differs. A box being typed in has already stored its text through its
  // change handler and is left alone.
  if (BoxText(FReplaceBox) != find.ReplaceText) FReplaceBox->SetCaption(Utf16ToUtf8(find.ReplaceText));
  for (int side = 0; side < 2; ++side) {
    TComboBox* box = side == 0 ? FFindBox : FReplaceBox;
    const std::vector<std::u16string>& history = side == 0 ? find.FindHistory : find.ReplaceHistory;
    // The entries are compared first, and the drop-down list is rebuilt only when the history has
    // changed.
    bool same = box->Count() == static_cast<int>(history.size());
    for (size_t i = 0; same && i < history.size(); ++i)
      same = box->Items()[static_cast<int>(i)] == Utf16ToUtf8(history[i]);
    if (!same) {
      // The typed text is kept aside and put back, as it must survive the emptying of the box.
      const std::string text = box->Caption();
      box->Clear();
      for (const std::u16string& entry : history) box->AddItem(Utf16ToUtf8(entry));
      box->SetCaption(text);
    }
  }
  // Taken over before CheckPattern, which looks at the find side's Format box. Without a form the
  // boxes keep the state the user gave them.
  if (TFindReplaceForm* form = GetFindReplaceForm()) {
    FFormatBoxes[0]->SetChecked(form->FindFormatBox()->Checked());
    FFormatBoxes[1]->SetChecked(form->ReplaceFormatBox()->Checked());
  }
  const char* moreLess = Txt(ShowsReplace() ? txtFindLess : txtFindMore);
  if (FMoreLess->Caption() != moreLess) {
    FMoreLess->SetCaption(moreLess);
    FMoreLess->Hint = moreLess;
    FMoreLess->Invalidate();
  }
  CheckPattern();

  const std::vector<TDoc*> docs = ScopeDocs();
  int32_t count = 0;
  bool selectable = false;
  for (TDoc* doc : docs) {
    if (!ResultsDone(*doc)) FComplete = false;
    const int32_t hits = CurrentHits(*doc);
    count += hits;
    // One document with a number of hits that can be listed is enough. Select All may therefore
    // work before the search has ended.
    if (hits >= 1 && hits <= kFindPaneMaxListedHits) selectable = true;
  }
  if (!FPatternValid) {
    FComplete = false;
    count = 0;
    selectable = false;
  }
  FCount = count;
  // Still inside the typing delay. The caption already moves, but the list is not replaced, so it
  // does not flicker with every key.
  const bool waiting = FLastEdit != 0 && GetTickCount() - FLastEdit < kFindPaneEditDelayMs;
  if (!FPatternValid) {
    FResultsLbl->SetCaption("Results:");
    if (!waiting) SetListText(EscapeHyperText(FMessage));
  } else if (waiting || !FComplete) {
    // The count so far is shown once there is one. At tick 650 the dots are number 650 / 300 = 2,
    // and 12 hits give "Results (12  ...):".
    const std::string number = count > 0 ? FormatNumberGrouped(count) : std::string();
    const std::string dots = Utf16ToUtf8(kDots[(GetTickCount() / kDotsStepMs) % 4]);
    FResultsLbl->SetCaption("Results (" + number + dots + "):");
    if (!waiting) SetListText(std::u16string());
  } else if (count > 0) {
    FResultsLbl->SetCaption("Results (" + FormatNumberGrouped(count) + "):");
    SetListText(BuildList(docs));
  } else {
    FResultsLbl->SetCaption("Results:");
    SetListText(u"No matches.");
  }
  // The typing has rested. From here on links answer again, provided the search is complete.
  if (!waiting) FLastEdit = 0;
  // Can be clicked whenever there is a valid search, finished or not; it clears the search rather
  // than pausing it.
  FCancel->SetVisible(FPatternValid);
  FSelectAll->SetEnabled(selectable);
  // Replace All replaces with what the bar shows: never with the replace
  // part hidden.
  FReplaceAll->SetEnabled(FComplete && !waiting && count >= 1 && ShowsReplace());
  FReady = true;
}

std::u16string TFindPanel::BuildList(const std::vector<TDoc*>& docs) {
  std::u16string text;
  // One slot for each open document, filled with the serial number of those in the list and 0 for
  // the rest. Links carry the slot, and LinkDoc uses the serial to find the same document again.
  FListed.assign(OpenDocs().size(), 0);
  // Decided by the scope and not by the number of documents: a single document under "all
  // documents" still gets its heading line.
  const bool several = FScope != fpsCurrent;
  for (TDoc* doc : docs) {
    const int32_t position = PositionOf(doc);
    if (position < 0) continue;
    FListed[static_cast<size_t>(position)] = DocState(*doc).Serial;
    AppendDocResults(text, *doc, position, several);
  }
  return text;
}

// Appends one document: heading, note on hidden parts, then one line per hit. Nothing is written
// without hits. The total in the caption still includes a folded document, whose text ends after
// the heading.
void TFindPanel::AppendDocResults(std::u16string& text, TDoc& doc, int32_t position, bool several) {
  const TDocSearchState& state = SearchStateOf(doc);
  const int32_t hits = CurrentHits(doc);
  if (hits == 0) return;
  // Folding is remembered by serial number, so it holds when the order of the open documents
  // changes.
  const bool folded = std::find(FFolded.begin(), FFolded.end(), DocState(doc).Serial) != FFolded.end();
  if (several) {
    if (!text.empty()) text += hbBreak;
    // The triangle points right when the document is folded and down when it is open.
    text += MakeHyperLink2(lkExpander, position, folded ? u"\x25B8" : u"\x25BE");
    text += hbNoBreakSpace;
    text += hbBold;
    text += EscapeHyperText(Utf16(FileNameOf(DocFiles(doc).GetFilePath())));
    text += hbBold;
    text += u" (" + Utf16(FormatNumberGrouped(hits)) + u")";
    text += hbBreak;
    if (folded) return;
  }
  TCompoundFragment parts;
  int32_t hidden = 0;
  CollapsedParts(doc, parts, hidden);
  if (hidden > 0) {
    text += hbBold;
    text += u"Note:";
    text += hbBold;
    text += u" The search has omitted the ";
    text += MakeHyperLink2(lkCollapsedParts, position,
                           u"collapsed document parts (" + Utf16(std::to_string(hidden)) + u")");
    text += u".";
    text += hbBreak;
    text += MakeHyperLink2(lkExpandCollapsed, position, u"Expand all collapsed parts");
    text += u" to include them in the search.";
    text += hbBreak;
    text += hbBreak;
  }
  // The limit keeps the list short enough to format. The hits still count in the total and can be
  // replaced with Replace All, but they cannot be selected or clicked one by one.
  if (hits > kFindPaneMaxListedHits) {
    text += u"Too many matches.";
    text += hbBreak;
    return;
  }
  const bool replace = ShowsReplace();
  for (int32_t i = 0; i < hits; ++i) {
    // The mark switches the second colour on here and off again at the end of the line, so the
    // second, fourth and further even lines are coloured.
    if (i % 2) text += hbAltColor;
    text += Utf16(std::to_string(i + 1)) + u".";
    text += hbNoBreakSpace;
    std::u16string line = state.FindPaneLines[static_cast<size_t>(i)];
    // The hit line's own marks: the context parts and the hit in bold.
    std::u16string shown;
    // Makes the line fit on one row: one kind of mark is dropped, the bold marks are kept for the
    // splitting below, and paragraph ends become spaces.
    for (char16_t c : line) {
      if (c == u'\x0F') continue;
      if (c == u'\x0C') {
        shown += u'\x0C';
        continue;
      }
      shown += c == u'\r' ? u' ' : c;
    }
    std::u16string link;
    link += hbLink;
    link += hbIdStart;
    // The fifth hit of the third open document gets "1002:4", and its Replace link gets 10002 and
    // 4. The kinds of link stay apart while positions are below 2000, because 10000 + 2000 is
    // already lkCollapsedParts.
    link += Utf16(std::to_string(lkHit + position) + ":" + std::to_string(i));
    link += hbIdEnd;
    size_t from = 0;
    // Splits at the bold marks so that only the text between them is escaped. A line of a, mark,
    // b, mark, c becomes a, bold on, b, bold off, c; the last piece ends the loop.
    for (;;) {
      const size_t at = shown.find(u'\x0C', from);
      link += EscapeHyperText(std::u16string_view(shown).substr(from, at == std::u16string::npos ? at : at - from));
      if (at == std::u16string::npos) break;
      link += hbBold;
      from = at + 1;
    }
    link += hbLink;
    text += link;
    if (replace) {
      text += u"  ";
      text += MakeHyperLink2(lkReplace + position, i, u"Replace");
    }
    if (i % 2) text += hbAltColor;
    text += hbBreak;
  }
}

// Null when the hit has no link at present, as in a folded document or one with too many hits.
const THyperBoxHLink* TFindPanel::HitLink(int32_t docIndex, int32_t hit) const {
  for (const THyperBoxHLink& link : FList->Links())
    if (link.Id1 == lkHit + docIndex && link.Id2 == hit) return &link;
  return nullptr;
}

// Finds the document a link belongs to. Null also comes back when its results are no longer
// complete, so a click cannot use hits that an edit has made stale.
TDoc* TFindPanel::LinkDoc(int32_t position) {
  const std::vector<TDoc*> docs = OpenDocs();
  // Checked against the list as it was built, not against the documents open now.
  if (position < 0 || position >= static_cast<int32_t>(FListed.size())) return nullptr;
  // The document listed there, by its serial number: a document closed or
  // moved since the list was built is not taken for another one.
  for (TDoc* doc : docs)
    if (DocState(*doc).Serial == FListed[static_cast<size_t>(position)]) return ResultsDone(*doc) ? doc : nullptr;
  return nullptr;
}

void TFindPanel::SelectHit(TDoc& doc, int32_t hit) {
  TDocSearchState& state = SearchStateOf(doc);
  // The hit must exist in both lists: the ranges give the selection, the matches are stored as the
  // last one found.
  if (hit < 0 || hit >= static_cast<int32_t>(state.FindPaneMatches.size()) || hit >= state.FindPaneHits.Count()) return;
  // A previewed place is ended here (the hit's selection follows).
  if (FPreviewSerial == DocState(doc).Serial) DocFormats(doc).EndRangePreview(false);
  // Another document's preview is cancelled, as no selection of this click follows there.
  for (TDoc* open : OpenDocs())
    if (open != &doc && DocState(*open).Serial == FPreviewSerial) DocFormats(*open).CancelRangePreview();
  FPreviewSerial = 0;
  // Activated before the selection is made, so that the caret and the scrolling below work in the
  // window the user sees.
  if (GetActiveDoc() != &doc) GetOpenDocumentsService().ActivateDocument(doc);
  TFindReplace& find = GetFindReplace();
  find.AddToHistory(find.FindHistory, find.FindText);
  // Copied, so the calls below do not depend on an entry of the hit list.
  const TTextRange range = *state.FindPaneHits.GetItem(hit);
  DocSelection(doc).SetSelection(range.Start.Pos.Par, range.Start.Pos.Offset, range.End.Pos.Par, range.End.Pos.Offset,
                                 2);
  DocSelection(doc).Caret = TCaretPos{range.End.Pos, 0, 0};
  if (DocState(doc).Window) {
    // The mode lasts to the end of this block and covers the placing of the caret and the
    // scrolling.
    TPushedMode keepView(DocCore(doc), mfKeepView);
    DocSelection(doc).PlaceCaretAt(range.End.Pos, 0);
    DocSelection(doc).ScrollCaretIntoView(0);
  }
  // Notes the hit as the match last found. LinkClick may call Replace straight after this, which
  // then acts on this hit.
  state.LastFoundMatch = state.FindPaneMatches[static_cast<size_t>(hit)];
  state.FoundFlag = 1;
  DocView(doc).ScheduleRepaint(0);
  FocusDocWindow(&doc);
}

void TFindPanel::LinkClick(const THyperBoxHLink& link) {
  // Not while the search runs or the typing rests.
  if (!FComplete || FLastEdit != 0) return;
  if (link.Id1 == lkExpander) {
    const std::vector<TDoc*> docs = OpenDocs();
    if (link.Id2 < 0 || link.Id2 >= static_cast<int32_t>(docs.size())) return;
    // The serial number is toggled in the folded list: the first click adds it, the next removes
    // it.
    const int32_t serial = DocState(*docs[static_cast<size_t>(link.Id2)]).Serial;
    const auto it = std::find(FFolded.begin(), FFolded.end(), serial);
    if (it == FFolded.end())
      FFolded.push_back(serial);
    else
      FFolded.erase(it);
    GetMainWindowService().MarkUiDirty();
    return;
  }
  if (link.Id1 == lkCollapsedParts || link.Id1 == lkExpandCollapsed) {
    TDoc* doc = LinkDoc(link.Id2);
    if (!doc) return;
    // A preview the pointer started over the link ends first: it would put
    // its saved selection back over the one made here.
    for (TDoc* open : OpenDocs())
      if (DocState(*open).Serial == FPreviewSerial) DocFormats(*open).CancelRangePreview();
    FPreviewSerial = 0;
    if (GetActiveDoc() != doc) GetOpenDocumentsService().ActivateDocument(*doc);
    TCompoundFragment parts;
    int32_t hidden = 0;
    // Worked out afresh, as headings may have been opened since the list was built. With nothing
    // hidden any more there is nothing to select or expand.
    CollapsedParts(*doc, parts, hidden);
    if (hidden == 0) return;
    // A selection keeps no hidden text of its own: each part is selected
    // with its collapsed heading, which stands for it on screen and which
    // copying or deleting widens over the part again.
    TCompoundFragment shown;
    // A copy is widened, because the expanding below still needs the exact hidden ranges. A part
    // of paragraphs 5 to 8 is selected from the start of paragraph 4, its heading.
    shown.Assign(parts);
    for (int32_t i = 0; i < shown.Count(); ++i) {
      TTextRange& range = *shown.GetItem(i);
      if (range.Start.Pos.Par > 0) range.Start.Pos = MakePos(range.Start.Pos.Par - 1, 0);
    }
    DocSelection(*doc).NormalizeFragment(shown);
    DocSelection(*doc).Selection->Assign(shown);
    // At least one range exists here, since hidden is above 0.
    DocSelection(*doc).Caret = DocSelection(*doc).Selection->GetItem(0)->Start;
    DocSelection(*doc).SelectionChanged();
    // The rounds end when nothing is hidden or when a round opens nothing, and at the latest after
    // as many rounds as there are paragraphs, so the loop cannot run forever.
    if (link.Id1 == lkExpandCollapsed) {
      // Every collapsed heading opens, those nested in a collapsed part too
      // (each round opens the outermost ones).
      for (int32_t round = 0; hidden > 0 && round < DocCore(*doc).ParCount() && ExpandCollapsedFor(*doc, parts);
           ++round)
        CollapsedParts(*doc, parts, hidden);
      DocSelection(*doc).ClearSelection(0);
      // The opened parts are searched too.
      EditedDocument(*doc);
      FLastEdit = 0;
    }
    DocView(*doc).ScheduleRepaint(0);
    GetMainWindowService().MarkUiDirty();
    return;
  }
  // The two links on collapsed parts have returned above, so any number from lkReplace on is a
  // Replace link: 10002 gives the document at position 2.
  const bool replace = link.Id1 >= lkReplace;
  TDoc* doc = LinkDoc(link.Id1 - (replace ? lkReplace : lkHit));
  if (!doc) return;
  SelectHit(*doc, link.Id2);
  // Replace works on the active document and is given none, so it runs only if the activation in
  // SelectHit has succeeded.
  if (replace && GetActiveDoc() == doc) {
    TFindReplace& find = GetFindReplace();
    find.UpdateSearchScope(*doc);
    find.Replace(true);
  }
  GetMainWindowService().MarkUiDirty();
}

// Previews the place of the link under the pointer and ends the preview when the pointer is
// elsewhere (a null link). FPreviewSerial names the document with a running preview, 0 for none.
// At most one document has a preview.
void TFindPanel::LinkHover(const THyperBoxHLink* link) {
  TDoc* doc = nullptr;
  // What the pointer rests on: a hit, its "Replace", or the parts left out
  // under collapsed headings.
  std::unique_ptr<TCompoundFragment> parts;
  // Points either into the document's hits or into parts, which therefore lives until the end of
  // the method.
  const TTextRange* range = nullptr;
  if (link && (ViewOptions.Flags & vfHoverPreviews) && FComplete && FLastEdit == 0) {
    // Takes hits and Replace links together; both carry the hit's number as their second number.
    if (link->Id1 >= lkHit && link->Id1 < lkCollapsedParts) {
      doc = LinkDoc(link->Id1 - (link->Id1 >= lkReplace ? lkReplace : lkHit));
      const TDocSearchState* state = doc ? &SearchStateOf(*doc) : nullptr;
      if (state && link->Id2 >= 0 && link->Id2 < state->FindPaneHits.Count())
        range = state->FindPaneHits.GetItem(link->Id2);
    } else if (link->Id1 == lkCollapsedParts) {
      doc = LinkDoc(link->Id2);
      if (doc) {
        parts = std::make_unique<TCompoundFragment>();
        int32_t hidden = 0;
        CollapsedParts(*doc, *parts, hidden);
        // The first part is the place to show, while the whole set is handed over as well.
        if (hidden > 0) range = parts->GetItem(0);
      }
    }
  }
  // A range is found only with a document, so doc is not null in the second test. While a header
  // or footer is edited no preview starts.
  if (!range || DocSections(*doc).EditedHeaderFooter) {
    // Anywhere else a running preview ends.
    for (TDoc* open : OpenDocs())
      if (DocState(*open).Serial == FPreviewSerial) DocFormats(*open).CancelRangePreview();
    FPreviewSerial = 0;
    return;
  }
  // Only a preview in a different document is cancelled here. One in the same document is simply
  // followed by the next.
  if (FPreviewSerial != 0 && FPreviewSerial != DocState(*doc).Serial)
    for (TDoc* open : OpenDocs())
      if (DocState(*open).Serial == FPreviewSerial) DocFormats(*open).CancelRangePreview();
  if (GetActiveDoc() != doc) GetOpenDocumentsService().ActivateDocument(*doc);
  // For a hit, parts is null and the range alone is previewed.
  DocFormats(*doc).BeginRangePreview(parts.get(), *range, false);
  FPreviewSerial = DocState(*doc).Serial;
}

std::string TFindPanel::LinkHint(const THyperBoxHLink& link) {
  // The collapsed links have to be tested first: their numbers are above lkReplace and would
  // otherwise get the hint of a Replace link.
  if (link.Id1 == lkCollapsedParts) return Txt(txtFindPaneCollapsedHint);
  if (link.Id1 == lkExpandCollapsed || link.Id1 < lkHit || link.Id1 > lkCollapsedParts) return {};
  if (link.Id1 >= lkReplace) return Txt(txtFindPaneReplaceHint);
  // Where the hit stands: its page in print layout, else its line counted
  // over the whole document.
  std::string where;
  if (TDoc* doc = LinkDoc(link.Id1 - lkHit)) {
    const TDocSearchState& state = SearchStateOf(*doc);
    if (link.Id2 >= 0 && link.Id2 < state.FindPaneHits.Count()) {
      const TTextPos pos = state.FindPaneHits.GetItem(link.Id2)->Start.Pos;
      if (DocView(*doc).ViewMode == vmPrintLayout) {
        const int32_t page = GetDocViewService().PageOfPos(*doc, pos);
        // Pages count from 0 inside and from 1 for the user. A negative page means the place is
        // not known, and the hint then goes without it.
        if (page >= 0) where = Format(Txt(txtFindPanePageHint), {page + 1});
      } else if (pos.Par >= 0 && pos.Par < DocCore(*doc).ParCount()) {
        // Counts the lines of all paragraphs before the hit, then those before it in its own. With
        // paragraphs of 3 and 2 lines ahead and the hit on the second line of its own, this gives
        // 1 + 3 + 2 + 1 = 7.
        int32_t line = 1;
        for (int32_t par = 0; par < pos.Par; ++par) line += DocCore(*doc).GetPar(par)->GetLineCount();
        const TPar& par = *DocCore(*doc).GetPar(pos.Par);
        for (int32_t i = 1; i < par.GetLineCount(); ++i) {
          // A hit exactly at the first character of a line belongs to that line, so only a later
          // start ends the count.
          if (DocCore(*doc).GetLine(pos.Par, i)->FirstChar > pos.Offset) break;
          ++line;
        }
        where = Format(Txt(txtFindPaneLineHint), {line});
      }
    }
  }
  std::string hint = Format(Txt(txtFindPaneHitHint), {where});
  // Without a place only what a click does.
  if (where.empty()) hint.erase(0, hint.find_first_not_of('\r'));
  return hint;
}

void TFindPanel::SelectAllClick() {
  // Refresh decides when the button may be used; the test covers calls that do not come from a
  // click.
  if (!FSelectAll->Enabled()) return;
  const std::vector<TDoc*> docs = ScopeDocs();
  for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
    TDoc& doc = **it;
    const TDocSearchState& state = SearchStateOf(doc);
    const int32_t hits = CurrentHits(doc);
    // Documents with no hits or too many lose their selection, so that afterwards just the hits
    // are selected across the scope.
    if (hits < 1 || hits > kFindPaneMaxListedHits) {
      DocSelection(doc).ClearSelection(0);
    } else {
      DocSelection(doc).Selection->Assign(state.FindPaneHits);
      // The caret is taken from the first range only after the selection has been normalized, so
      // that both agree.
      DocSelection(doc).NormalizeFragment(*DocSelection(doc).Selection);
      DocSelection(doc).Caret = DocSelection(doc).Selection->GetItem(0)->Start;
      DocSelection(doc).SelectionChanged();
    }
    DocView(doc).ScheduleRepaint(0);
  }
  TFindReplace& find = GetFindReplace();
  find.AddToHistory(find.FindHistory, find.FindText);
  FLastEdit = 0;
  GetMainWindowService().MarkUiDirty();
}

// Gives false only when the user stopped the replacing. A disabled button counts as done.
bool TFindPanel::ReplaceAllClick() {
  if (!FReplaceAll->Enabled()) return true;
  TFindReplace& find = GetFindReplace();
  const std::vector<TDoc*> docs = ScopeDocs();
  bool finished = true;
  // Goes from the last document to the first, so the first one with hits is the one left active.
  for (auto it = docs.rbegin(); it != docs.rend() && finished; ++it) {
    TDoc& doc = **it;
    if (CurrentHits(doc) == 0 || PositionOf(&doc) < 0) continue;
    if (GetActiveDoc() != &doc) GetOpenDocumentsService().ActivateDocument(doc);
    // The replacing works on the active document, so a document that could not be activated is
    // left out rather than changing another one.
    if (GetActiveDoc() != &doc) continue;
    // An empty selection at the start of the text, set before the scope is worked out, keeps an
    // old selection from limiting the replacing.
    DocSelection(doc).SetSelection(0, 0, 0, 0, 2);
    DocSelection(doc).Caret = TCaretPos{MakePos(0, 0), 0, 0};
    const uint8_t options = find.Options;
    // Backward is switched off for this run alone, and the user's options are restored before the
    // next document.
    find.Options &= static_cast<uint8_t>(~soBackward);
    find.UpdateSearchScope(doc);
    int32_t replaced = 0;
    // Each document's replacements are one undo step of that document; Esc
    // keeps what was done and leaves the rest.
    finished = find.FindAllOrReplaceAll(true, true, &replaced);
    find.Options = options;
  }
  FLastEdit = 0;
  GetMainWindowService().MarkUiDirty();
  return finished;
}

// Clears the whole search, texts as well as formats, and not just a running one. The pattern is
// then empty, so the next Refresh shows the request for a text.
void TFindPanel::CancelClick() {
  TFindReplace& find = GetFindReplace();
  for (TCheckBox* box : FFormatBoxes) box->SetChecked(false);
  GetFindReplace().Search.FindCriteria.Clear();
  GetFindReplace().Search.ReplaceCriteria.Clear();
  find.FindText.clear();
  find.ReplaceText.clear();
  if (TFindReplaceForm* form = GetFindReplaceForm()) {
    form->FindBox()->SetCaption("");
    form->ReplaceBox()->SetCaption("");
    // Has to be cleared with the panel's own boxes, because Refresh copies the form's Format
    // checks back to the panel.
    form->FindFormatBox()->SetChecked(false);
    form->ReplaceFormatBox()->SetChecked(false);
    form->UpdateControls(false);
  }
  ClearSearchHighlights();
  FLastEdit = 0;
  GetMainWindowService().MarkUiDirty();
}

void TFindPanel::RebuildMenuLists() {
  TPopupMenu* menu = GetPopupMenu(FMenu, "FINDPANEL", this);
  if (!menu) return;
  // Loaded before the names are read below; the submenu is built from this list.
  LoadSavedSearches();
  // Each submenu: the entries above its separator, in list order.
  auto rebuild = [menu](TCommandId separator, const std::vector<std::u16string>& names,
                        const std::function<void(int32_t)>& action) {
    TMenuItem* end = FindMenuItemByCommand(*menu, separator);
    if (!end || !end->Parent()) return;
    // Deleting from the top until the separator is the first item removes the old entries and
    // keeps the separator and what follows it.
    TMenuItem* sub = end->Parent();
    while (end->MenuIndex() > 0) sub->Delete(0);
    // Each entry goes in at the top and pushes the others down, so inserting from last to first
    // gives the order of the list.
    for (int32_t i = static_cast<int32_t>(names.size()) - 1; i >= 0; --i) {
      auto item = std::make_unique<TMenuItem>(1);
      std::string caption;
      for (char c : Utf16ToUtf8(names[static_cast<size_t>(i)])) {
        // A single "&" in a menu caption marks the shortcut letter; doubled it is shown, so "R&D"
        // is passed as "R&&D".
        if (c == '&') caption += '&';
        caption += c;
      }
      item->SetCaption(caption);
      item->Tag = -i;
      item->OnClick = [action, i](TMenuItem*) { action(i); };
      sub->Insert(0, std::move(item));
    }
  };
  std::vector<std::u16string> names;
  for (const TSavedSearch& search : SavedSearchList()) names.push_back(search.Name);
  rebuild(cmdSavedSearchesEnd, names, [](int32_t i) {
    const std::vector<TSavedSearch>& list = SavedSearchList();
    // The position is checked again at the click, since the list may have become shorter after the
    // menu was built.
    if (i >= 0 && i < static_cast<int32_t>(list.size())) ApplySavedSearch(list[static_cast<size_t>(i)]);
  });
  names.clear();
  for (const std::u16string& entry : GeneralOptions.BFR) names.push_back(BatchName(entry));
  rebuild(cmdBatchesEnd, names, [](int32_t i) {
    if (i >= 0 && i < static_cast<int32_t>(GeneralOptions.BFR.size()))
      (void)RunBatch(GeneralOptions.BFR[static_cast<size_t>(i)]);
  });
}

void TFindPanel::ShowOptionsMenu() {
  RebuildMenuLists();
  // Read after the rebuild, which is what creates the menu on first use.
  TPopupMenu* menu = FMenu;
  if (!menu) return;
  const TPoint p = FOptions->ClientToScreen(TPoint{0, FOptions->Height()});
  menu->Popup(p.X, p.Y);
}

// Does one slice of searching and returns true when it did something. False means that all
// documents of the scope are done, or that there is nothing valid to search for.
bool TFindPanel::SearchStep() {
  if (!FPatternValid || DialogShown()) return false;
  TFindReplace& find = GetFindReplace();
  const std::vector<TDoc*> docs = ScopeDocs();
  // A heading collapsed or expanded hides or shows text the search skips
  // or takes: that document is searched again.
  std::vector<std::pair<int32_t, TCollapsedRanges>> seen;
  for (TDoc* doc : docs) {
    TCollapsedRanges ranges = GetDocViewService().CollapsedRanges(*doc);
    const auto before = std::find_if(FCollapsedSeen.begin(), FCollapsedSeen.end(),
                                     [doc](const auto& entry) { return entry.first == DocState(*doc).Serial; });
    // A document seen for the first time has nothing to compare with, so its results stay. The
    // seen list is replaced on each step, which forgets documents that have left the scope.
    if (before != FCollapsedSeen.end() && before->second != ranges) EditedDocument(*doc);
    seen.emplace_back(DocState(*doc).Serial, std::move(ranges));
  }
  FCollapsedSeen = std::move(seen);
  for (TDoc* doc : docs) {
    TDocSearchState& state = SearchStateOf(*doc);
    // Stale results are thrown away only now, right before the new search, while finished
    // documents are passed over below.
    if (state.FindPaneState != 1) state.ResetFindPane();
    if (state.FindPaneState == 1 && state.FindPaneNextPar == -1) continue;
    find.SearchForFindPane(*doc, find.FindText);
    // Returns after one document, even if its search has not ended; the next idle turn goes on
    // from there.
    return true;
  }
  return false;
}

// Stacks the controls from the top, then the list, with the two buttons at the bottom. With no
// scaling and a width of 300 the find box takes 6 to 238, the symbol button starts at 242 and the
// chevron button at 270, ending at the margin, 294.
void TFindPanel::LayoutControls() {
  // The lower limit keeps the box widths positive in a very narrow pane: 120 - 12 - 56 leaves 52
  // for the find box.
  const int32_t w = std::max(ClientWidth(), Scale(120));
  const int32_t m = Scale(6), row = Scale(24), gap = Scale(4);
  const int32_t button = Scale(24);
  int32_t y = m;
  FScopeBox->SetBounds(m, y, w - 2 * m - button - gap, row);
  FOptions->SetBounds(w - m - button, y, button, row);
  y += row + gap;
  FFindLbl->SetBounds(m, y, w - 2 * m, Scale(16));
  y += Scale(16);
  FFindBox->SetBounds(m, y, w - 2 * m - 2 * (button + gap), row);
  FSymbols[0]->SetBounds(w - m - 2 * button - gap, y, button, row);
  FMoreLess->SetBounds(w - m - button, y, button, row);
  y += row + gap;
  const bool replace = ShowsReplace();
  // The Format boxes stand under their boxes while the replace part shows.
  FFormatBoxes[0]->SetVisible(replace);
  FFormatBoxes[1]->SetVisible(replace);
  if (replace) {
    FFormatBoxes[0]->SetBounds(m, y, w - 2 * m, Scale(18));
    y += Scale(18) + gap;
  }
  FReplaceLbl->SetVisible(replace);
  FReplaceBox->SetVisible(replace);
  FSymbols[1]->SetVisible(replace);
  if (replace) {
    FReplaceLbl->SetBounds(m, y, w - 2 * m, Scale(16));
    y += Scale(16);
    FReplaceBox->SetBounds(m, y, w - 2 * m - 2 * (button + gap), row);
    FSymbols[1]->SetBounds(w - m - 2 * button - gap, y, button, row);
    y += row + gap;
    FFormatBoxes[1]->SetBounds(m, y, w - 2 * m, Scale(18));
    y += Scale(18) + gap;
  }
  FResultsLbl->SetBounds(m, y + Scale(4), w - 2 * m - button - gap, Scale(16));
  FCancel->SetBounds(w - m - button, y, button, row);
  y += row + gap;
  // In a low pane the buttons keep their distance below the list instead of moving up over it.
  const int32_t bottom = std::max(y + Scale(40), ClientHeight() - m - row);
  // Compared before the new bounds are set. The text has to be broken into lines again only when
  // the list's size changes.
  const bool sized = FList->Width() != w - 2 * m || FList->Height() != bottom - gap - y;
  FList->SetBounds(m, y, w - 2 * m, std::max(Scale(20), bottom - gap - y));
  // The list scrolls by its own bar once its lines do not fit.
  FList->VisibleLines = std::max(1, (FList->Height() - 2 * FList->TopMargin()) / std::max(1, FList->GetLineHeight()));
  if (sized) {
    FList->FormatText();
    FList->Invalidate();
  }
  const int32_t half = (w - 2 * m - gap) / 2;
  FSelectAll->SetBounds(m, bottom, half, row);
  FReplaceAll->SetBounds(m + half + gap, bottom, half, row);
}

void TFindPanel::Resize() {
  TCustomControl::Resize();
  LayoutControls();
}

void TFindPanel::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = InterfaceColors.Panel;
  c.FillRect(ClientRect());
}

// ---------------------------------------------------------------- saved searches

TSavedSearch GetCurrentSearch() {
  TSavedSearch search;
  TFindReplace& find = GetFindReplace();
  TFindReplaceForm* form = GetFindReplaceForm();
  TFindPanel* panel = GetFindPanel();
  // The panel is asked first and the dialog only without a panel; with neither, the search is
  // stored without a replace part.
  const bool replace = panel ? panel->ShowsReplace() : (form && form->Expanded);
  search.Expanded = replace ? 1 : 0;
  // The direction is left out: it belongs to the user's present state and not to a saved search.
  search.Options = find.Options & (soExactMatch | soWholeWords | soWildcards);
  search.FindText = find.FindText;
  // A criterion whose Format box is unchecked in the dialog is not in use and is not saved.
  // Without the dialog the criteria are taken as they stand.
  if (!form || form->FindFormatBox()->Checked()) search.FindCriteria = GetFindReplace().Search.FindCriteria;
  if (replace) {
    search.ReplaceText = find.ReplaceText;
    if (!form || form->ReplaceFormatBox()->Checked()) search.ReplaceCriteria = GetFindReplace().Search.ReplaceCriteria;
  }
  return search;
}

bool SaveCurrentSearchAs() {
  TSavedSearch search = GetCurrentSearch();
  std::vector<TSavedSearch>& list = SavedSearchList();
  // The same search under another name only raises a question; answering yes goes on and stores it
  // a second time.
  for (const TSavedSearch& saved : list)
    if (SameSearch(saved, search)) {
      if (ShowMessageBoxFmt(Txt(txtSearchAlreadySaved), Utf16ToUtf8(saved.Name), mkConfirm, mbYesNo) != idYes)
        return false;
      break;
    }
  // The text searched for is offered as the name.
  std::string name = Utf16ToUtf8(search.FindText);
  // Shows its own message and returns false to refuse the name. Spaces around it are ignored here
  // and cut off again below, so the name checked is the name stored.
  auto valid = [](const std::string& text) {
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) {
      WarningMsg(Txt(txtValueCannotBeBlank));
      return false;
    }
    // A batch entry separates its names with "|".
    if (text.find('|') != std::string::npos) {
      WarningMsg(Txt(txtBarNotAllowed));
      return false;
    }
    const size_t b = text.find_last_not_of(' ');
    if (FindSavedSearch(Utf8ToUtf16(text.substr(a, b - a + 1))))
      return ShowMessageBox(Txt(txtReplaceSavedSearch), mkConfirm, mbYesNo) == idYes;
    return true;
  };
  if (!TStrEditForm::Execute(name, Txt(txtSaveSearchAs), valid)) return false;
  // Relies on valid having refused a blank name; otherwise there would be no first character to
  // start from.
  const size_t a = name.find_first_not_of(' ');
  const size_t b = name.find_last_not_of(' ');
  search.Name = Utf8ToUtf16(name.substr(a, b - a + 1));
  // Takes out an older search of the same name, which the user has agreed to replace, so that
  // names stay unique under the comparison used.
  std::erase_if(list, [&search](const TSavedSearch& s) { return CompareSavedSearchNames(s.Name, search.Name) == 0; });
  list.push_back(search);
  // Sorted before the others are told and the file is written, so that both get the final order.
  SortSavedSearches(list);
  SavedSearchesChanged();
  SaveSavedSearches();
  GetMainWindowService().MarkUiDirty();
  return true;
}

void ApplySavedSearch(const TSavedSearch& search) {
  TFindReplace& find = GetFindReplace();
  // The saved options replace all but the direction, which stays as the user has it.
  find.Options = static_cast<uint8_t>((find.Options & soBackward) | (search.Options & ~soBackward));
  FindReplaceSettings.FindTextFlags = find.Options;
  find.FindText = search.FindText;
  find.ReplaceText = search.ReplaceText;
  GetFindReplace().Search.FindCriteria = search.FindCriteria;
  GetFindReplace().Search.ReplaceCriteria = search.ReplaceCriteria;
  if (TFindReplaceForm* form = GetFindReplaceForm()) {
    const bool ready = form->Ready;
    // Lowered while the controls are filled so that their changes are not handled one by one;
    // UpdateControls then brings the form up to date in one go.
    form->Ready = false;
    form->Expanded = search.Expanded ? 1 : 0;
    form->FindBox()->SetCaption(Utf16ToUtf8(search.FindText));
    form->ReplaceBox()->SetCaption(Utf16ToUtf8(search.ReplaceText));
    // A saved search has no flag for the Format box, so the box is checked when there are criteria
    // to use.
    form->FindFormatBox()->SetChecked(!search.FindCriteria.IsEmpty());
    form->ReplaceFormatBox()->SetChecked(!search.ReplaceCriteria.IsEmpty());
    form->UpdateControls(false);
    form->Ready = ready;
  }
  ClearSearchHighlights();
  if (TFindPanel* panel = GetFindPanel()) {
    // With a form, ShowsReplace already gives the new value and nothing is toggled. This is for
    // the panel without a form, which has its own flag.
    if (panel->ShowsReplace() != (search.Expanded != 0)) panel->ToggleReplace();
    panel->Refresh();
  }
}

// Runs the searches of one batch entry over the scope and returns false if one is missing, the
// batch is empty or the user stops it. The user's own search is borrowed for the run and applied
// again at the end.
bool RunBatch(const std::u16string& entry) {
  const std::u16string name = BatchName(entry);
  const std::vector<std::u16string> names = BatchSearches(entry);
  // Every search must exist before anything changes.
  std::vector<TSavedSearch> searches;
  for (size_t i = 0; i < names.size(); ++i) {
    const TSavedSearch* search = FindSavedSearch(names[i]);
    if (!search) {
      InfoMsgFmt(Txt(txtNoSavedSearchNamed), Utf16ToUtf8(names[i]));
      (void)EditBatches(name, static_cast<int32_t>(i));
      return false;
    }
    // Copies are kept, so the run does not depend on the saved list staying as it is.
    searches.push_back(*search);
  }
  if (searches.empty()) return false;
  TFindReplace& find = GetFindReplace();
  const TSavedSearch kept = GetCurrentSearch();
  const uint8_t options = find.Options;
  TFindPanel* panel = GetFindPanel();
  std::vector<TDoc*> docs;
  if (panel) {
    // The batch covers the same documents as the pane's scope; without a panel just the active
    // one.
    docs = panel->ScopeDocs();
  } else if (TDoc* doc = GetActiveDoc()) {
    docs.push_back(doc);
  }
  int32_t total = 0;
  bool finished = true;
  for (auto it = docs.rbegin(); it != docs.rend() && finished; ++it) {
    TDoc& doc = **it;
    // The list was made before the loop, so a document that has been closed since is left out
    // before anything in it is read.
    if (PositionOf(&doc) < 0) continue;
    if (GetActiveDoc() != &doc) GetOpenDocumentsService().ActivateDocument(doc);
    if (GetActiveDoc() != &doc) continue;
    if (DocSections(doc).EditedHeaderFooter) GetDocViewService().LeaveHeaderFooterEditing(doc);
    // The batch is one undo step in each document.
    const int32_t before = find.CommittedReplaceSteps;
    for (const TSavedSearch& search : searches) {
      ApplySavedSearch(search);
      // Needed for each search, because applying a saved one keeps the direction bit that was set
      // before.
      find.Options &= static_cast<uint8_t>(~soBackward);
      // Each search starts from the top with nothing selected, so it also sees what the one before
      // it has put in.
      DocSelection(doc).SetSelection(0, 0, 0, 0, 2);
      DocSelection(doc).Caret = TCaretPos{MakePos(0, 0), 0, 0};
      find.UpdateSearchScope(doc);
      int32_t replaced = 0;
      find.ChainNextReplaceAll = find.CommittedReplaceSteps > before;
      finished = find.FindAllOrReplaceAll(true, true, &replaced);
      // Lowered at once so that a later Replace All of the user starts an undo step of its own.
      find.ChainNextReplaceAll = false;
      total += replaced;
      // Leaves this document's searches, and the condition of the outer loop then leaves the other
      // documents as well.
      if (!finished) break;
    }
  }
  ApplySavedSearch(kept);
  // Applying the kept search does not restore the direction, so the options are put back as a
  // whole.
  find.Options = options;
  if (panel) panel->Refresh();
  GetMainWindowService().MarkUiDirty();
  // The total is over all documents and searches. A run that was stopped gives no message.
  if (finished) ShowMessageBox(Format(Txt(txtReplacedCount), {total}), mkInformation, mbOK);
  return finished;
}

// ---------------------------------------------------------------- the pane

bool ShowsFindPaneHits(TDoc& doc) {
  TFindPanel* panel = GetFindPanel();
  // Highlights need a visible panel on the active tab and a valid pattern. Since Refresh marks the
  // pattern invalid while the dialog shows, they also disappear then.
  if (!panel || !panel->Showing() || !IsControlBoardTabActive(kFindPane) || !panel->PatternValid()) return false;
  const TDocSearchState& state = SearchStateOf(doc);
  if (state.FindPaneState != 1 || state.FindPaneMatches.empty()) return false;
  const std::vector<TDoc*> docs = panel->ScopeDocs();
  // A document outside the scope may still hold results from before; those are not shown.
  return std::find(docs.begin(), docs.end(), &doc) != docs.end();
}

bool FindPaneReplacesDialog() { return (EditOptions.Flags & efUseFindPane) != 0 && IsBoardPaneRegistered(kFindPane); }

bool ShowFindPane() {
  if (!IsBoardPaneRegistered(kFindPane)) return false;
  // A pane switched off is switched on again on the first board.
  if (BoardOfPane(ViewOptions, kFindPane) < 0) (void)ApplyBoardCommand(ViewOptions, cmdFirstBoardPane + kFindPane);
  ViewOptions.ControlBoard[0] = 1;
  ShowControlBoardPane(kFindPane);
  GetMainWindowService().MarkUiDirty();
  // The panel is created when the board builds the pane, so the window is updated before the panel
  // is asked for.
  UpdateUiNow();
  TFindPanel* panel = GetFindPanel();
  if (!panel) return false;
  panel->Refresh();
  panel->FocusFindBox();
  return true;
}

bool ShowFontFragments(const std::u16string& font) {
  if (font.empty()) return false;
  TFindReplaceForm* form = GetFindReplaceForm();
  // While the dialog is visible the pane is disabled and searches nothing.
  if (form && form->Visible()) form->Close();
  // Full screen would hide the board.
  if (TMainForm* main = GetMainForm(); main && main->IsFullScreen() && !(ViewOptions.FS_GUI & fsKeepControlBoard))
    main->SetFullScreen(false);
  // A search for the format alone: no text, only the font.
  GetFindReplace().FindText.clear();
  // Emptied first so that no criterion of an earlier search narrows this one down.
  GetFindReplace().Search.FindCriteria.Clear();
  GetFindReplace().Search.FindCriteria.CharFormat[cpFont] = FindFontByName(font, DEFAULT_CHARSET)->Handle;
  if (form) {
    const bool ready = form->Ready;
    form->Ready = false;
    // A search without text is valid only while the replace part shows, so the form is expanded as
    // well.
    form->Expanded = 1;
    form->FindBox()->SetCaption(std::string());
    form->FindFormatBox()->SetChecked(true);
    form->UpdateControls(false);
    form->Ready = ready;
  }
  if (!ShowFindPane()) return false;
  TFindPanel* panel = GetFindPanel();
  // For the case without a form, where the panel's own flag still has to be switched.
  if (!panel->ShowsReplace()) panel->ToggleReplace();
  // Set after the pane is shown, since the panel may not have existed earlier. The second Refresh
  // below is what makes the pattern count as valid when there is no form to copy the check from.
  panel->FormatBox(0)->SetChecked(true);
  ClearSearchHighlights();
  panel->Refresh();
  return true;
}

namespace {

// Connects the panel to the board: the board holds this object and passes on refreshes and colour
// changes. The panel is created with the host as its owner and is not deleted here.
class TFindPane : public TBoardPane {
 public:
  explicit TFindPane(TWinControl* host) {
    FPanel = new TFindPanel(host);
    FPanel->SetParent(host);
    FPanel->Align = TAlign::alClient;
    host->AlignControls();
  }
  TControl* Control() override { return FPanel; }
  void Refresh() override { FPanel->Refresh(); }
  void UpdateColors() override { FPanel->ResultList()->ApplyColors(); }

 private:
  TFindPanel* FPanel;
};

// The idle handler's slice: one document of the scope a turn; the pane is
// refreshed when the count moved or the typing has rested long enough.
void FindPaneIdleStep() {
  TFindPanel* panel = GetFindPanel();
  if (!panel || !panel->Showing()) return;
  // The delay is asked about only when there was nothing left to search. Marking the window dirty
  // leads to the pane's Refresh, which rebuilds the caption and the list.
  if (panel->SearchStep() || panel->RefreshDue()) GetMainWindowService().MarkUiDirty();
}

class TFindPaneCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdUseFindPane || id == cmdSaveSearch || id == cmdEditSavedSearches || id == cmdEditBatches;
  }
  void Execute(TCommandId id, const void*) override {
    // Each call flips the setting that FindPaneReplacesDialog reads.
    if (id == cmdUseFindPane) EditOptions.Flags ^= efUseFindPane;
    if (id == cmdSaveSearch) (void)SaveCurrentSearchAs();
    if (id == cmdEditSavedSearches) {
      // Required by the call, but not used afterwards, as mode 0 only edits.
      int32_t index = -1;
      (void)EditSavedSearches(0, index);
    }
    // An empty name and -1 open the editor with no particular batch or search asked for.
    if (id == cmdEditBatches) (void)EditBatches(std::u16string(), -1);
    GetMainWindowService().MarkUiDirty();
  }
};

// Registered by address, so it has to live until UnregisterFindPane has removed it.
TFindPaneCommands gCommands;

}  // namespace

// Hooks the pane into the board, the idle loop, the notice of edited documents and the Edit
// commands. Without the edit hook the list would go on showing hits at places that have moved.
void RegisterFindPane() {
  RegisterBoardPane(kFindPane, [](TWinControl* host) { return std::make_unique<TFindPane>(host); });
  SetFindPaneIdleStep(&FindPaneIdleStep);
  SetDocEditedHook(&EditedDocument);
  AddCommandFamilyPart(TCommandFamily::Edit, &gCommands);
}

// Undoes the registration in reverse order; the commands and hooks are gone before the pane itself
// is.
void UnregisterFindPane() {
  RemoveCommandFamilyPart(TCommandFamily::Edit, &gCommands);
  SetDocEditedHook(nullptr);
  SetFindPaneIdleStep(nullptr);
  UnregisterBoardPane(kFindPane);
}
