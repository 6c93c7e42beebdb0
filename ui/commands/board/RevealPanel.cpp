/*
 * Shows the formatting of the active document as text with links, and carries out what a clicked
 * link asks. Refresh builds the text together with a table of parameters; a link carries an index
 * into it, and hints, previews and clicks find their target there. That table belongs to one
 * document, so the panel remembers the document's serial number, and links that touch the document
 * do nothing when another is active. Clicks mark the UI dirty instead of rebuilding the text
 * themselves. Scroll position, expanded parts and compared fragments live in the document's format
 * run state.
 */
#include "ui/commands/board/RevealPanel.h"

#include <algorithm>
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/editing/dispatch/ScopedOptionBits.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ScreenUnits.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/input/KeyState.h"
#include "platform/input/Keys.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/PaneRegistry.h"
#include "ui/commands/formatting/FormatDialogs.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/formatpanes/StyleDialogs.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// Set by the constructor; the destructor clears it only if it still points at the panel going
// away, so an older panel cannot wipe out a newer one.
TRevealPanel* gPanel = nullptr;

// The edit option that makes character formatting at a bare caret apply to
// the whole word; a link's change applies to exactly its fragment.
constexpr uint32_t efWholeWordFormatting = 0x80;
constexpr int32_t kGap = 4;

using TFragmentPtr = std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)>;
// Ties a fragment to ReleaseFragment, so that early returns give it back too. A null pointer is
// fine: the deleter is not called for it.
TFragmentPtr Fragment(TCompoundFragment* f) { return TFragmentPtr(f, ReleaseFragment); }

// The fragment a link acts on: the parameter's fragment, or for a range
// link the one range.
TFragmentPtr LinkFragment(const TRevealText& text, int32_t param) {
  // The result is the caller's own copy, or null when the parameter has no fragment or its range
  // number does not exist. With Of below 0 the whole fragment is cloned; otherwise a link with
  // Range 2 on a fragment of five ranges yields a fragment holding just the third.
  const TCompoundFragment* f = text.FragmentOf(param);
  if (!f) return Fragment(nullptr);
  const TRevealLinkParam& p = text.Params[static_cast<size_t>(param)];
  if (p.Of < 0) return Fragment(CloneFragment(*f));
  if (p.Range < 0 || p.Range >= f->Count()) return Fragment(nullptr);
  TFragmentPtr one = Fragment(AcquireFragment());
  *one->GetItem(0) = *f->GetItem(p.Range);
  return one;
}

// The style of the paragraph where a link's fragment starts (a range: where
// it ends); a row end counts as the paragraph before it.
int32_t LinkStyle(TDoc& doc, const TRevealText& text, int32_t param) {
  TFragmentPtr target = LinkFragment(text, param);
  // Callers take -1 as no style at all: there is no target or the style list is empty. Once past
  // this line the answer is a usable index, because a paragraph out of range or an unknown style
  // falls back to style 0.
  if (!target || !DocFormats(doc).Styles || DocFormats(doc).Styles->Count() == 0) return -1;
  const bool range = text.Params[static_cast<size_t>(param)].Of >= 0;
  int32_t par = range ? target->GetItem(0)->End.Pos.Par : target->GetItem(0)->Start.Pos.Par;
  // With the fragment starting at row end paragraph 8, the style is read from paragraph 7;
  // paragraph 0 has none before it and is kept.
  if (DocTables(doc).IsRowEndPar(par) && par > 0) --par;
  const int32_t style =
      par >= 0 && par < DocCore(doc).ParCount() ? ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppStyle) : 0;
  return DocFormats(doc).Styles->IsValidIndex(style) ? style : 0;
}

// Puts the caret at the start of what a link changed and shows it.
void ShowChanged(TDoc& doc, const TCompoundFragment& target) {
  // The preview ends before the selection is changed. The selection then collapses to the start of
  // the first range, so a changed fragment is not left selected.
  DocFormats(doc).EndRangePreview(false);
  const TTextPos start = target.GetItem(0)->Start.Pos;
  DocSelection(doc).SetSelection(start.Par, start.Offset, start.Par, start.Offset, 0);
  {
    TPushedMode keepView(DocCore(doc), mfKeepView);
    DocSelection(doc).RestoreCaret(TCaretPos{start, 0, 0}, 0);
  }
  DocSelection(doc).ScrollCaretIntoView(4);
}

constexpr uint32_t kFontHelp = 9000, kParHelp = 10000, kLanguageHelp = 16000;

bool IsSelectLink(int32_t id) {
  // Objects and fields have a link id per kind, in runs that end at 2000 and 4000 inclusive.
  // HoverLink tests the same set of ids, so a link that selects on a click is one that can be
  // previewed; the two must be changed together.
  return id == rlFragment || id == rlRange || id == rlStyleParagraphs || (id >= rlObjectFirst && id <= 2000) ||
         (id >= rlFieldFirst && id <= 4000);
}

// The scope of the active document (whole document, header, footer,
// selection or caret).
TRevealScope ScopeOf(TDoc& doc) {
  // With the flag set the selection plays no part: the scope is the document, or the header or
  // footer being edited. Refresh asks for a scope of at least rsSelection to mean selection or
  // caret, so the order of these values matters.
  if (GeneralOptions.Flags & gfRevealKeepsFragment) {
    if (!DocSections(doc).EditedHeaderFooter) return rsDocument;
    return rsHeader;
  }
  return DocSelection(doc).HasSelection() ? rsSelection : rsCaret;
}

}  // namespace

TRevealPanel* GetRevealPanel() { return gPanel; }

TRevealPanel::TRevealPanel(TComponent* owner) : TCustomControl(owner) {
  gPanel = this;
  SetFocusable(false);
  // The scope box and the text box are made with the panel as their owner, which is why the
  // destructor does not delete them.
  FScope = new TComboBox(this);
  FScope->SetParent(this);
  FScope->SetStyle(TComboBoxStyle::csDropDownList);
  FScope->OnSelect = [this](TControl*) { ScopeClick(); };
  FBox = new THyperBox(this);
  FBox->SetParent(this);
  FBox->InvertGlyphsInDarkMode = true;
  FBox->ShowHint = true;
  FBox->OnLinkClick = [this](THyperBox*, const THyperBoxHLink& link, TPoint, bool twice) {
    // A double click on a section title folds the section; other links
    // answer the first click only.
    if (twice && !(link.Inactive() && link.Id1 >= 0 && link.Id1 <= 7)) return;
    // The Ctrl key is read at the moment of the click, as the link event does not carry the shift
    // state.
    LinkClick(link, IsVirtualKeyDown(VK_CONTROL));
  };
  FBox->OnLinkCursor = [](THyperBox*, int32_t id) {
    // Ids 0 to 7 are section titles, which keep the normal arrow.
    return id >= 0 && id <= 7 ? TCursor::crDefault : TCursor::crHandPoint;
  };
  FBox->OnLinkHint = [this](THyperBox*, const THyperBoxHLink& link, std::string& hint) { hint = LinkHint(link); };
  FBox->OnHotLinkChange = [this](THyperBox* box) { HoverLink(box->HotLink()); };
  FBox->OnScroll = [this](THyperBox*) {
    // The position is stored with the document, so switching back to it finds the same line.
    // PanelDoc gives null once another document is active, which keeps this text's position out of
    // that document's state.
    if (TDoc* doc = PanelDoc()) FormatRunState(*doc).RevealTopLine = FBox->TopLine();
  };
  FBox->OnMouseWheel = [this](TControl*, TShiftState, int32_t delta, TPoint, bool& handled) {
    // Whether the box took the wheel step is passed back as handled.
    handled = FBox->ScrollByWheel(delta);
  };
  ApplyColors();
}

TRevealPanel::~TRevealPanel() {
  if (gPanel == this) gPanel = nullptr;
}

void TRevealPanel::ApplyColors() {
  FBox->ApplyColors();
  FBox->Invalidate();
  Invalidate();
}

void TRevealPanel::Forget() {
  FText.Clear();
  // Zero stands for no document here, so PanelDoc gives null until Refresh adopts one.
  FSerial = 0;
  FBox->Text.clear();
  FBox->FormatText();
}

TDoc* TRevealPanel::PanelDoc() {
  TDoc* doc = GetActiveDoc();
  // The active document counts only if the text was built from it. Between a switch of documents
  // and the next Refresh the links still hold paragraph positions of the old document, and using
  // them on the new one would format or select the wrong text.
  if (!doc || DocState(*doc).Serial != FSerial) return nullptr;
  return doc;
}

int32_t TRevealPanel::TopLine() {
  TDoc* doc = PanelDoc();
  return doc ? FormatRunState(*doc).RevealTopLine : 0;
}

void TRevealPanel::Resize() {
  TCustomControl::Resize();
  Layout();
}

void TRevealPanel::Layout() {
  const int32_t w = ClientWidth(), h = ClientHeight();
  // Without a width there is nothing to flow the text into; a later Resize lays it out.
  if (w <= 0) return;
  // Sizing and re-flowing scroll to the top: the document's position is
  // read first.
  const int32_t firstLine = TopLine();
  const int32_t itemHeight = ScaledItemHeight18() + ScaleByDpi(4);
  FScope->SetBounds(0, 0, w, itemHeight);
  const int32_t top = itemHeight + ScaleByDpi(kGap);
  // A panel lower than the scope box and its gap gives the text box height 0 instead of a negative
  // one.
  FBox->SetBounds(0, top, w, std::max(0, h - top));
  // The box scrolls the lines that do not fit.
  FBox->FitVisibleLinesToHeight();
  FBox->FormatText(0, nullptr);
  FBox->SetTopLine(firstLine);
}

void TRevealPanel::ScopeClick() {
  // Refresh clears FReady while it fills the box, so that setting the entry from code cannot be
  // taken for a choice of the user and written back to the options.
  if (!FReady) return;
  // Entry 0 follows the selection or caret, entry 1 stays on the whole document or header. Refresh
  // sets the entry from the same flag, so both places must agree on the order.
  if (FScope->ItemIndex() != 0)
    GeneralOptions.Flags |= gfRevealKeepsFragment;
  else
    GeneralOptions.Flags &= ~gfRevealKeepsFragment;
  GetMainWindowService().MarkUiDirty();
}

void TRevealPanel::Refresh() {
  TDoc* doc = GetActiveDoc();
  if (!doc) {
    if (FSerial) Forget();
    return;
  }
  TFormatRunState& state = FormatRunState(*doc);
  // A preview may have been started by hovering a link of this very text, so the text and its
  // parameters stay as they are until it is over.
  if (state.PreviewState != 0) return;
  if (DocState(*doc).Serial != FSerial) {
    // Nothing of another document is kept.
    Forget();
    FSerial = DocState(*doc).Serial;
  }
  FReady = false;
  const TRevealScope scope = ScopeOf(*doc);
  // Two blank entries are added the first time, so that the texts of entries 0 and 1 can be
  // replaced on this and later refreshes. The texts change with the selection and with the part
  // being edited.
  if (FScope->Count() == 0) {
    FScope->AddItem(std::string());
    FScope->AddItem(std::string());
  }
  FScope->Items().SetString(0, Txt(DocSelection(*doc).HasSelection() ? txtRvOfSelection : txtRvAtCaret));
  FScope->Items().SetString(1, Txt(!DocSections(*doc).EditedHeaderFooter ? txtRvOfDocument : txtRvOfHeader));
  FScope->ItemsChanged();
  FScope->SetItemIndex((GeneralOptions.Flags & gfRevealKeepsFragment) ? 1 : 0);

  // A comparison works on recorded fragments, not on a scope, so the choice is hidden meanwhile.
  FScope->SetVisible(state.CompareState == 0);
  TRevealText fresh;
  if (state.CompareState != 0) {
    BuildCompareText(*doc, fresh);
  } else if (scope >= rsSelection && DocSelection(*doc).HasSelection() && DocSelection(*doc).IsSelectionOnRowEnds()) {
    // Only a notice is shown for a selection made of row ends. The parameters stay empty, so no
    // link is left that could act on it.
    fresh.Text = std::u16string(1, hbBreak) + hbAltColor +
                 Utf8ToUtf16(Format(Txt(txtRvUnavailable), {std::string(Txt(txtCmdReason8))})) + hbAltColor;
  } else {
    TFragmentPtr analysed = Fragment(AcquireFragment());
    BuildRevealFragment(*doc, scope, *analysed);
    // The text may have changed since the last analysis of the same
    // fragment: it is analysed again.
    if (state.Recorded) {
      ReleaseFragment(state.Recorded);
      // Cleared as well as released, so the build below cannot meet a pointer to a fragment
      // already given back.
      state.Recorded = nullptr;
    }
    TRevealOptions options;
    options.Scope = scope;
    options.DirectOnly = (GeneralOptions.Flags & gfRevealDirectOnly) != 0;
    options.Sections = GeneralOptions.CBCats[1];
    // Points at the document's own list of opened keys, the one LinkClick adds to and removes from
    // when a part is expanded or collapsed.
    options.Expanded = &state.RevealExpanded;
    BuildRevealText(*doc, *analysed, options, fresh);
  }
  // The parameters are replaced even when the text turns out the same: the words can match while
  // the fragments behind the links have moved, for example after a paragraph was inserted above.
  std::swap(FText.Text, fresh.Text);
  std::swap(FText.Params, fresh.Params);
  std::swap(FText.UnusedStyles, fresh.UnusedStyles);
  std::swap(FText.Shapes, fresh.Shapes);
  // An unchanged text is not set again, which avoids a needless reflow and repaint at each
  // refresh. The top line is read before FormatText because flowing the text scrolls the box to
  // its start.
  if (FBox->Text != FText.Text) {
    const int32_t top = TopLine();
    FBox->Text = FText.Text;
    FBox->FormatText(0, nullptr);
    FBox->SetTopLine(top);
    FBox->Invalidate();
  }
  FReady = true;
}

std::string TRevealPanel::LinkHint(const THyperBoxHLink& link) {
  const int32_t id = link.Id1;
  const TCompoundFragment* f = FText.FragmentOf(link.Id2);
  // Picks between the singular and plural wording: a fragment of one range gets the hint for one
  // place, a fragment of three the hint for many. Range links use the singular in any case, as
  // they act on one range.
  const bool many = f && f->Count() > 1;
  switch (id) {
    case rlFragment: return Txt(many ? txtRvHintSelectMany : txtRvHintSelect);
    case rlRange: return Txt(txtRvHintSelect);
    case rlRemoveCharDirect:
    case rlRemoveParDirect:
    case rlRemoveCharDirectRange:
    case rlRemoveParDirectRange: return Txt(txtRvHintRemoveDirect);
    case rlShapes: return Txt(FText.Shapes.size() > 1 ? txtRvHintSelectObjects : txtRvHintSelectObject);
    case rlShape: return Txt(txtRvHintSelectObject);
    case rlExpand: return Txt(txtRvHintExpand);
    case rlCollapse: return Txt(txtRvHintCollapse);
    case rlStyleParagraphs: {
      // The name comes from the style stored in the parameter. The formatting links below use
      // LinkStyleName instead, which looks up the style of the paragraph the fragment lies in.
      // With no valid style the name stays empty.
      const TRevealLinkParam* p =
          link.Id2 >= 0 && link.Id2 < static_cast<int32_t>(FText.Params.size()) ? &FText.Params[link.Id2] : nullptr;
      TDoc* doc = PanelDoc();
      std::string name;
      if (p && doc && DocFormats(*doc).Styles && DocFormats(*doc).Styles->IsValidIndex(p->Style))
        name = Utf16ToUtf8(DocFormats(*doc).Styles->Style(p->Style)->DisplayName);
      return Format(Txt(txtRvHintSelectParagraphs), {name});
    }
    case rlFontSummary: return Txt(txtRvHintFont);
    case rlFontFragment: return Txt(many ? txtRvHintFontMany : txtRvHintFontOne);
    case rlFontRange: return Txt(txtRvHintFontOne);
    case rlFontStylePars: return Format(Txt(txtRvHintFontPars), {LinkStyleName(link.Id2)});
    case rlParSummary: return Txt(txtRvHintPar);
    case rlParFragment: return Txt(many ? txtRvHintParMany : txtRvHintParOne);
    case rlParRange: return Txt(txtRvHintParOne);
    case rlParStylePars: return Format(Txt(txtRvHintParPars), {LinkStyleName(link.Id2)});
    case rlCharIntoStyle:
    case rlParIntoStyle: return Format(Txt(txtRvHintIntoStyle), {LinkStyleName(link.Id2)});
    case rlChooseStyle:
    case rlChooseStyleRange: return Txt(txtRvHintChooseStyle);
    case rlLanguageSummary: return Txt(txtRvHintLanguage);
    case rlLanguageFragment: return Txt(many ? txtRvHintLanguageMany : txtRvHintLanguageOne);
    case rlLanguageRange: return Txt(txtRvHintLanguageOne);
    case rlStyle:
    case rlEditUnusedStyle:
    case rlEditStyleOfChars:
    case rlEditStyleOfPars: {
      TDoc* doc = PanelDoc();
      const int32_t style = link.Id2 >= 0 && link.Id2 < static_cast<int32_t>(FText.Params.size())
                                ? FText.Params[static_cast<size_t>(link.Id2)].Style
                                : -1;
      if (!doc) return Txt(txtRvHintEditStyle);
      // A parameter out of range is passed on as style -1.
      return RevealStyleHint(*doc, style, id);
    }
    case rlDeleteUnusedStyle: return Txt(txtRvHintDeleteStyle);
    default:
      // Object and field kinds without a case of their own share one hint; other unknown ids get
      // none.
      if ((id >= rlObjectFirst && id <= 2000) || (id >= rlFieldFirst && id <= 4000))
        return Txt(many ? txtRvHintSelectObjects : txtRvHintSelectObject);
      return {};
  }
}

void TRevealPanel::HoverLink(const THyperBoxHLink* link) {
  TDoc* doc = PanelDoc();
  if (!doc) return;
  // A null link, as when the pointer has left the links, is treated like one that has no preview:
  // it leads to the branch below that ends a running preview.
  const bool allowed =
      (ViewOptions.Flags & vfHoverPreviews) && link &&
      (link->Id1 == rlFragment || link->Id1 == rlRange || link->Id1 == rlStyleParagraphs ||
       (link->Id1 >= rlObjectFirst && link->Id1 <= 2000) || (link->Id1 >= rlFieldFirst && link->Id1 <= 4000));
  TFragmentPtr shown = allowed ? LinkFragment(FText, link->Id2) : Fragment(nullptr);
  if (!shown) {
    if (FormatRunState(*doc).PreviewState != 0) DocFormats(*doc).CancelRangePreview();
    return;
  }
  // Object kinds up to the optional hyphens are characters: the preview
  // shows their marks too.
  const int32_t kind = link->Id1 - rlObjectFirst;
  DocFormats(*doc).BeginRangePreview(shown.get(), *shown->GetItem(0), kind >= 0 && kind <= 12);
}

void TRevealPanel::LinkClick(const THyperBoxHLink& link, bool ctrl) {
  const int32_t id = link.Id1;
  if (id >= 0 && id <= 7) {
    // Each section title owns one bit: a click on title 3 flips 0x08. Refresh passes this byte on
    // as the sections option, so folding is an option of the program and holds for other documents
    // too.
    GeneralOptions.CBCats[1] ^= static_cast<uint8_t>(1u << id);
    GetMainWindowService().MarkUiDirty();
    return;
  }
  if (id == rlDirectOnly) {
    GeneralOptions.Flags ^= gfRevealDirectOnly;
    // The option is shared by the open documents, so the recorded analysis of each one is reset,
    // not just that of the active one.
    for (TDoc* open : GetOpenDocumentsService().OpenDocuments()) {
      TFormatRunState& state = FormatRunState(*open);
      if (state.Recorded) state.Recorded->Reset();
    }
    GetMainWindowService().MarkUiDirty();
    return;
  }
  TDoc* doc = PanelDoc();
  if (!doc) return;
  // Comparison links are dealt with before the block below, because CompareLink turns on the pane
  // mode and the option override itself, and only for the step that changes formatting.
  if (id == rlCompareRecord || id == rlCompareEnd || id == rlCompareApply) {
    CompareLink(*doc, id, link.Id2);
    GetMainWindowService().MarkUiDirty();
    FocusDocWindow(doc);
    return;
  }
  {
    // The mode and the option override last to the end of this block. They therefore cover the
    // dialogs and operations started from it and are gone before the focus returns to the
    // document.
    TPushedMode action(DocCore(*doc), mfRevealPaneAction);
    TScopedOptionBits wholeWord(EditOptions.Flags, 0, efWholeWordFormatting);
    if (IsSelectLink(id)) {
      if (TFragmentPtr f = LinkFragment(FText, link.Id2)) Select(*doc, *f, ctrl);
    } else if (id == rlShapes || id == rlShape) {
      // An index of -1 asks for the whole list of pictures; a single link gives its place in that
      // list.
      SelectShapes(*doc, id == rlShapes ? -1 : ParamValue(link.Id2));
    } else if (id == rlExpand || id == rlCollapse) {
      if (link.Id2 >= 0 && link.Id2 < static_cast<int32_t>(FText.Params.size())) {
        std::vector<std::string>& keys = FormatRunState(*doc).RevealExpanded;
        const std::string& key = FText.Params[static_cast<size_t>(link.Id2)].Key;
        const auto at = std::find(keys.begin(), keys.end(), key);
        // A click toggles the key: found means the part was open and it is removed, not found
        // means it is added. The next Refresh builds the text from the changed list.
        if (at == keys.end())
          keys.push_back(key);
        else
          keys.erase(at);
      }
    } else if (id == rlRemoveCharDirect || id == rlRemoveCharDirectRange) {
      RemoveDirect(*doc, link.Id2, true);
    } else if (id == rlRemoveParDirect || id == rlRemoveParDirectRange) {
      RemoveDirect(*doc, link.Id2, false);
    } else if (id == rlStyle || id == rlEditUnusedStyle || id == rlEditStyleOfChars || id == rlEditStyleOfPars ||
               id == rlDeleteUnusedStyle || id == rlDeleteAllUnusedStyles) {
      StyleLink(*doc, id, link.Id2);
    } else if (id == rlFontSummary || id == rlFontFragment || id == rlFontStylePars || id == rlFontRange) {
      FontDialog(*doc, id, link.Id2);
    } else if (id == rlParSummary || id == rlParFragment || id == rlParStylePars || id == rlParRange) {
      ParDialog(*doc, id, link.Id2);
    } else if (id == rlChooseStyle || id == rlChooseStyleRange) {
      StyleDialog(*doc, link.Id2);
    } else if (id == rlLanguageSummary || id == rlLanguageFragment || id == rlLanguageRange) {
      LanguageDialog(*doc, id, link.Id2);
    } else if (id == rlCharIntoStyle || id == rlParIntoStyle) {
      IntoStyle(*doc, link.Id2, id == rlCharIntoStyle);
    }
  }
  GetMainWindowService().MarkUiDirty();
  FocusDocWindow(doc);
}

void TRevealPanel::CompareLink(TDoc& doc, int32_t id, int32_t param) {
  TFormatRunState& state = FormatRunState(doc);
  if (id == rlCompareEnd) {
    // Ending needs no more than this, since the next Refresh sees 0 and builds the ordinary text
    // again.
    state.CompareState = 0;
    return;
  }
  if (id == rlCompareRecord) {
    // With the first fragment recorded and the same ranges still selected, comparing would set a
    // fragment against itself, so the user is told and the state stays at 2.
    if (state.CompareState == 2 && state.Compared[0] && DocSelection(doc).Selection->Equals(*state.Compared[0])) {
      ShowMessageBox(Txt(txtRvCmpSameSelection), mkInformation, mbOK);
      return;
    }
    if (!RecordComparedFragment(doc)) return;
    // The caret goes to where the selection started, ready for the next.
    const TCompoundFragment* recorded = state.Compared[state.CompareState - 2];
    if (recorded) ShowChanged(doc, *recorded);
    return;
  }
  if (param < 0 || param >= static_cast<int32_t>(FText.Params.size())) return;
  const int32_t from = FText.Params[static_cast<size_t>(param)].Value;
  TPushedMode action(DocCore(doc), mfRevealPaneAction);
  TScopedOptionBits wholeWord(EditOptions.Flags, 0, efWholeWordFormatting);
  // The value counts the source from 1, so 2 - from is the slot of the other fragment, the one
  // that was changed: from 1 shows Compared[1], and from 2 shows Compared[0].
  if (ApplyComparedFormatting(doc, from) && state.Compared[2 - from]) ShowChanged(doc, *state.Compared[2 - from]);
}

int32_t TRevealPanel::ParamValue(int32_t param) const {
  if (param < 0 || param >= static_cast<int32_t>(FText.Params.size())) return -1;
  return FText.Params[static_cast<size_t>(param)].Value;
}

void TRevealPanel::SelectShapes(TDoc& doc, int32_t index) {
  std::vector<TShape*> chosen;
  for (size_t n = 0; n < FText.Shapes.size(); ++n) {
    // A negative index lets the whole list through.
    if (index >= 0 && static_cast<size_t>(index) != n) continue;
    // The pointer was stored at the last Refresh and the picture may be gone by now. It is only
    // compared with the document's list and not followed before it has been found there.
    TShape* shape = FText.Shapes[n];
    // Only a picture the document still has.
    if (std::find(DocObjects(doc).FloatingShapes.begin(), DocObjects(doc).FloatingShapes.end(), shape) !=
        DocObjects(doc).FloatingShapes.end())
      chosen.push_back(shape);
  }
  // Leaves before the selection is cleared, so a link to vanished pictures changes nothing.
  if (chosen.empty()) return;
  DocFormats(doc).EndRangePreview(false);
  DocSelection(doc).ClearSelection(0);
  // Set after the old selection is cleared and right before the command that works on the chosen
  // pictures.
  DocObjects(doc).SelectedShapes = chosen;
  ExecuteCommand(cmdSelectPicture);
}

void TRevealPanel::Select(TDoc& doc, const TCompoundFragment& fragment, bool ctrl) {
  if (ctrl) {
    // Locks (or unlocks) the fragment and leaves the selection as it was.
    TFragmentPtr saved = Fragment(CloneFragment(*DocSelection(doc).Selection));
    const TCaretPos caret = DocSelection(doc).Caret;
    DocSelection(doc).Selection->Assign(fragment);
    DocState(doc).DoSimpleOperation(ocLockSelection);
    DocSelection(doc).Selection->Assign(*saved);
    TPushedMode keepView(DocCore(doc), mfKeepView);
    DocSelection(doc).RestoreCaret(caret, 0);
    GetDocViewService().Repaint(doc);
    return;
  }
  // A click on a link whose fragment is already selected does not select again: it ends the
  // preview if one is showing, and otherwise scrolls back to the caret.
  if (DocSelection(doc).Selection->Equals(fragment)) {
    if (FormatRunState(doc).PreviewState != 0)
      DocFormats(doc).EndRangePreview(false);
    else
      DocSelection(doc).ScrollCaretIntoView(4);
    return;
  }
  DocFormats(doc).EndRangePreview(false);
  DocSelection(doc).Selection->Assign(fragment);
  DocFormats(doc).StopOccurrenceHighlight();
  {
    TPushedMode keepView(DocCore(doc), mfKeepView);
    // The caret goes to the start of the first range, and the mode ends before the scroll that
    // follows.
    DocSelection(doc).RestoreCaret(TCaretPos{DocSelection(doc).Selection->GetItem(0)->Start.Pos, 0, 0}, 0);
  }
  DocSelection(doc).ScrollCaretIntoView(4);
  GetDocViewService().Repaint(doc);
}

void TRevealPanel::StyleLink(TDoc& doc, int32_t id, int32_t param) {
  if (DocState(doc).CheckReadOnly()) return;
  const int32_t style = param >= 0 && param < static_cast<int32_t>(FText.Params.size())
                            ? FText.Params[static_cast<size_t>(param)].Style
                            : -1;
  TStyleDialogs& dialogs = GetStyleDialogs();
  if (id == rlStyle || id == rlEditUnusedStyle || id == rlEditStyleOfChars || id == rlEditStyleOfPars) {
    // The index comes from the text as last built, so it is checked against the present style list
    // before the dialog opens.
    if (DocFormats(doc).Styles->IsValidIndex(style)) (void)dialogs.EditStyle(doc, style);
  } else if (id == rlDeleteUnusedStyle) {
    // Style 0 cannot be deleted through this link, and the -1 of a bad parameter is stopped by the
    // same test.
    if (style > 0) (void)dialogs.DeleteStyles(doc, {style});
  } else {
    (void)dialogs.DeleteStyles(doc, FText.UnusedStyles);
  }
  // Set whatever the dialog answered, so a cancelled dialog also leads to an update of the styles
  // pane.
  PendingWork(pwStylesPane) = 1;
}

void TRevealPanel::RemoveDirect(TDoc& doc, int32_t param, bool chars) {
  if (DocState(doc).CheckReadOnly()) return;
  // Holder and target differ for a range link. With a fragment of three ranges and a link on the
  // second, the table entries are matched against all three ranges, but the change is applied to
  // the second alone.
  const TCompoundFragment* holder = FText.FragmentOf(param);
  TFragmentPtr target = LinkFragment(FText, param);
  if (!holder || !target) return;
  const bool range = FText.Params[static_cast<size_t>(param)].Of >= 0;
  // The style of the paragraph where the fragment starts (a range: where
  // it ends).
  int32_t par = range ? target->GetItem(0)->End.Pos.Par : target->GetItem(0)->Start.Pos.Par;
  if (DocTables(doc).IsRowEndPar(par) && par > 0) --par;
  int32_t style =
      par >= 0 && par < DocCore(doc).ParCount() ? ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppStyle) : 0;
  if (!DocFormats(doc).Styles || DocFormats(doc).Styles->Count() == 0) return;
  if (!DocFormats(doc).Styles->IsValidIndex(style)) style = 0;
  TCharFormat styleChar = GetDefaultCharFormat();
  TParFormat stylePar = GetDefaultParFormat();
  // The chain is laid over the default formats, so properties no style in it sets still have a
  // value to go back to.
  ApplyStyleChain(*DocFormats(doc).Styles->Style(style), &styleChar, &stylePar, 0);
  // Every property whose entry is exactly this fragment gets the style's
  // value back.
  TFormatRunState& state = FormatRunState(doc);
  if (chars) {
    TCharFormat changes;
    // The change starts with nothing defined, so properties that get no value below are left as
    // they are in the text.
    CharFormatClear(changes);
    bool any = false;
    for (const TRunEntry& e : state.Tables[frCharacter].Entries)
      if (e.Id != cpLanguage && e.Id != cpCharStyle && e.Fragment->Equals(*holder)) {
        // Language and character style are passed over by the test above, so removing direct
        // formatting keeps both.
        changes[e.Id] = styleChar[e.Id];
        any = true;
      }
    // The tables may have been rebuilt since the text was made; with no entry for this fragment
    // there is nothing to put back and no operation is started.
    if (!any) return;
    DocState(doc).DoValueRangeOperation(ocFormatFont, target.get(), nullptr, &changes);
  } else {
    TParFormat changes = UndefinedParFormat();
    bool any = false;
    for (const TRunEntry& e : state.Tables[frParagraph].Entries)
      if (e.Id != ppStyle && e.Fragment->Equals(*holder)) {
        ParFormatCopyProp(changes, stylePar, e.Id);
        // Left indent carries the first-line indent with it, and line spacing its line rule, so
        // neither pair ends up half from the style and half direct.
        if (e.Id == ppLeftIndent) ParFormatCopyProp(changes, stylePar, ppFirstIndent);
        if (e.Id == ppLineSpacing) ParFormatCopyProp(changes, stylePar, ppLineRule);
        any = true;
      }
    if (!any) return;
    DocState(doc).DoValueRangeOperation(ocFormatParagraphs, target.get(), nullptr, &changes);
  }
  // Shows the target and not the holder, so a range link leads to the range it changed.
  ShowChanged(doc, *target);
}

std::string TRevealPanel::LinkStyleName(int32_t param) {
  TDoc* doc = PanelDoc();
  if (!doc) return {};
  // Needs the panel's document, because the parameter's positions mean nothing in another; without
  // a document or style the name is empty.
  const int32_t style = LinkStyle(*doc, FText, param);
  return style >= 0 ? Utf16ToUtf8(DocFormats(*doc).Styles->Style(style)->DisplayName) : std::string();
}

void TRevealPanel::FontDialog(TDoc& doc, int32_t id, int32_t param) {
  TFragmentPtr target = LinkFragment(FText, param);
  if (!target || !GetFormatDialogs().Has(TFormatDialog::Font)) return;
  TCharFormat start;
  // The summary link starts the dialog from the format already gathered for the scope; the other
  // links have the format read from their own fragment.
  if (id == rlFontSummary)
    start = FormatRunState(doc).CharSummary;
  else
    DocFormats(doc).GetSelCharFormat(target.get(), TTextRange{}, start);
  // Language has its own links and dialog, so it is left undefined here and again after the
  // dialog, which keeps it out of the change.
  start[cpLanguage] = UndefinedProp;
  TCharFormat format = start;
  if (!GetFormatDialogs().FontFormat(format, 0, kFontHelp)) return;
  // Only what the user altered is applied. If the dialog opened with size 12 and not bold, and
  // bold was switched on, just bold remains, and runs of other sizes in the fragment keep theirs.
  CharFormatRemoveEqual(format, start);
  format[cpLanguage] = UndefinedProp;
  // The read-only check comes after the dialog and only when there is a change, so the dialog can
  // be opened to look at the values.
  if (CharFormatIsEmpty(format) || DocState(doc).CheckReadOnly()) return;
  DocState(doc).DoValueRangeOperation(ocFormatFont, target.get(), nullptr, &format);
  // The summary speaks for the whole scope, so the selection is left alone; the other links move
  // the caret to what they changed.
  if (id != rlFontSummary) ShowChanged(doc, *target);
}

void TRevealPanel::ParDialog(TDoc& doc, int32_t id, int32_t param) {
  TFragmentPtr target = LinkFragment(FText, param);
  if (!target || !GetFormatDialogs().Has(TFormatDialog::Paragraph)) return;
  TParFormat start;
  if (id == rlParSummary)
    start = FormatRunState(doc).ParSummary;
  else
    DocFormats(doc).GetSelParFormat(target.get(), TTextRange{}, start);
  TParFormat format = start;
  const uint32_t options = DocSelection(doc).FragmentHasHeadings(*target) ? 2 : 0;
  if (!GetFormatDialogs().ParFormat(format, options, kParHelp)) return;
  // The dialog does not choose styles: the style stays as it was.
  ParFormatCopyProp(format, start, ppStyle);
  // With the style already put back to its start value, this also takes it out of the change. An
  // unchanged dialog leaves an empty format and no operation.
  ParFormatRemoveEqual(format, start);
  if (ParFormatIsEmpty(format) || DocState(doc).CheckReadOnly()) return;
  DocState(doc).DoValueRangeOperation(ocFormatParagraphs, target.get(), nullptr, &format);
  if (id != rlParSummary) ShowChanged(doc, *target);
}

void TRevealPanel::StyleDialog(TDoc& doc, int32_t param) {
  TFragmentPtr target = LinkFragment(FText, param);
  // Tested before anything is touched, so without the dialogs the preview and selection stay.
  if (!target || !GetStyleDialogs().Has()) return;
  DocFormats(doc).EndRangePreview(false);
  // The Style command acts on the selection: the link's fragment is
  // selected while it runs, then the selection and caret come back.
  TFragmentPtr saved = Fragment(CloneFragment(*DocSelection(doc).Selection));
  const TCaretPos caret = DocSelection(doc).Caret;
  {
    // Covers the swap, the command and the return, so that both caret moves happen under the same
    // mode.
    TPushedMode keepView(DocCore(doc), mfKeepView);
    DocSelection(doc).Selection->Assign(*target);
    DocSelection(doc).RestoreCaret(TCaretPos{target->GetItem(0)->Start.Pos, 0, 0}, 0);
    GetDocViewService().Repaint(doc);
    ExecuteCommand(cmdStyleDialog);
    // Put back whether or not a style was chosen, ranges first and then the caret.
    DocSelection(doc).Selection->Assign(*saved);
    DocSelection(doc).RestoreCaret(caret, 0);
  }
  GetDocViewService().Repaint(doc);
  PendingWork(pwStylesPane) = 1;
}

void TRevealPanel::LanguageDialog(TDoc& doc, int32_t id, int32_t param) {
  TFragmentPtr target = LinkFragment(FText, param);
  if (!target || !GetFormatDialogs().Has(TFormatDialog::Language)) return;
  const TRevealLinkParam& p = FText.Params[static_cast<size_t>(param)];
  uint32_t language = 0;
  if (id == rlLanguageRange) {
    // A range link asks the document for the language at the start of its range; the summary and
    // fragment links carry their language in the parameter.
    const TTextPos at = target->GetItem(0)->Start.Pos;
    language = static_cast<uint32_t>(DocFormats(doc).GetLanguageAt(at.Par, at.Offset));
  } else {
    language = static_cast<uint32_t>(p.Value);
  }
  const uint32_t before = language;
  // Choosing the language that was already shown counts as a cancel, so no empty step is made.
  if (!GetFormatDialogs().Language(language, Txt(txtRvSection3), kLanguageHelp) || language == before) return;
  if (DocState(doc).CheckReadOnly()) return;
  TCharFormat format;
  CharFormatClear(format);
  // Language is the only defined property, so the operation leaves the rest of the character
  // formatting alone.
  format[cpLanguage] = static_cast<int32_t>(language);
  DocState(doc).DoValueRangeOperation(ocFormatFont, target.get(), nullptr, &format);
  if (id != rlLanguageSummary) ShowChanged(doc, *target);
}

void TRevealPanel::IntoStyle(TDoc& doc, int32_t param, bool chars) {
  if (DocState(doc).CheckReadOnly()) return;
  const TCompoundFragment* holder = FText.FragmentOf(param);
  TFragmentPtr target = LinkFragment(FText, param);
  const int32_t style = LinkStyle(doc, FText, param);
  // Holder is what the table entries are compared with, target is where the caret goes at the end,
  // and style is the one to be changed.
  if (!holder || !target || style < 0) return;
  // The entries of exactly this fragment, as the style's own values.
  TFormatRunState& state = FormatRunState(doc);
  TCharFormat cf;
  CharFormatClear(cf);
  TParFormat pf = UndefinedParFormat();
  TParFormat firstPar;
  // The format of the first range supplies the first-line indent and the line rule, which are
  // taken along with the left indent and the line spacing.
  DocFormats(doc).GetSelParFormat(nullptr, *target->GetItem(0), firstPar);
  bool any = false;
  for (const TRunEntry& e : state.Tables[chars ? frCharacter : frParagraph].Entries) {
    if (!e.Fragment->Equals(*holder)) continue;
    if (chars) {
      if (e.Id == cpLanguage || e.Id == cpCharStyle) continue;
      // Unlike RemoveDirect, which writes the style's values into the text, this collects the
      // direct values so that they can be written into the style.
      cf[e.Id] = e.Value;
    } else {
      if (e.Id == ppStyle) continue;
      ParFormatSetProp(pf, e.Id, e.Value);
      if (e.Id == ppLeftIndent) ParFormatCopyProp(pf, firstPar, ppFirstIndent);
      if (e.Id == ppLineSpacing) ParFormatCopyProp(pf, firstPar, ppLineRule);
    }
    any = true;
  }
  if (!any) return;
  // A copy of the style list with the style changed, applied as one step.
  auto styles = std::make_unique<TStyleList>(&doc);
  // The document's own list is not touched until the operation runs; it receives the finished
  // copy.
  styles->Assign(*DocFormats(doc).Styles);
  TStyle& changed = *styles->Style(style);
  if (chars) {
    // Undefined entries are skipped, so the style keeps its own values for properties this
    // fragment does not set.
    for (int n = 0; n < CharPropCount; ++n)
      if (cf[n] != UndefinedProp) changed.CharFormat[n] = cf[n];
  } else {
    for (int n = 0; n < ParPropCount; ++n)
      if (!ParFormatIsUndefined(pf, n)) ParFormatCopyProp(changed.ParFormat, pf, n);
  }
  // The information object takes over the copied list and is itself handed to the operation below,
  // so each release passes ownership on and nothing is deleted here.
  auto info = std::make_unique<TFormatStyleListInfo>(styles.release());
  // Styles based on this one inherit the new values, so they are marked along with it.
  info->MarkStyleAndDerived(style);
  {
    TPushedMode keepView(DocCore(doc), mfKeepView);
    DocState(doc).DoDataOperation(ocApplyStyleListChanges, info.release());
  }
  // Works on the list now in the document, so it has to come after the operation that replaced it.
  GetStyleManager().LocalizeStyleNames(*DocFormats(doc).Styles);
  PendingWork(pwStylesPane) = 1;
  ShowChanged(doc, *target);
}

namespace {

// Adapter between the registry and the panel. It keeps a plain pointer because the host owns the
// panel: dropping this object leaves the control alone, and it must not be used once the host is
// gone.
class TRevealPane : public TBoardPane {
 public:
  explicit TRevealPane(TWinControl* host) {
    FPanel = new TRevealPanel(host);
    FPanel->SetParent(host);
    FPanel->Align = TAlign::alClient;
    host->AlignControls();
  }
  TControl* Control() override { return FPanel; }
  void Refresh() override { FPanel->Refresh(); }
  void UpdateColors() override { FPanel->ApplyColors(); }

 private:
  TRevealPanel* FPanel;
};

constexpr int32_t kRevealPane = 6;

}  // namespace

void RegisterRevealPane() {
  // Only the maker is stored here; the panel is built when the registry first needs the pane in a
  // host, so GetRevealPanel can be null after registration.
  RegisterBoardPane(kRevealPane, [](TWinControl* host) { return std::make_unique<TRevealPane>(host); });
}

void UnregisterRevealPane() { UnregisterBoardPane(kRevealPane); }
