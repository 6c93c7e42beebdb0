/*
 * Works out whether a toggle command shows as off, on or mixed. A query goes first through the
 * program rules, which read option words and ask the host about windows and panes. An answer of -1
 * passes it on to the document rules, which need a target document and look at its view, the
 * formatting handed in or the selected objects. Small helpers turn a test into a state and give
 * mixed for an undefined property or for objects that disagree. The rules keep no state of their
 * own between calls.
 */
#include "ui/commands/manager/CommandCheckedRules.h"

#include <vector>

#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/core/Ranges.h"
#include "foundation/settings/Options.h"
#include "ui/commands/manager/CommandEnabledRules.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"

namespace {

// [General] "Flags", "FlagsDOn", "FlagsDOff" and "SCFlags" bits read here.
constexpr uint32_t gfSyncScrolling = 0x1000, gfBookmarksByName = 0x20000, gfIndexAlphabetical = 0x40000,
                   gfSideBySideHorizontal = 0x80000;
constexpr uint32_t scAsYouType = 0x80, scUnderline = 0x100;

// The states are plain ints so that -1 stays free as a marker: ProgramRule uses it for "no rule
// here" and OverObjects for "no object seen yet".
int Bool(bool value) { return value ? csChecked : csUnchecked; }
int Bit(uint32_t word, uint32_t bit) { return Bool((word & bit) != 0); }
TCommandHost& Host() { return GetCommandHost(); }
int Count(TCommandCount c) { return Host().Count(c); }
bool Query(TCommandQuery q) { return Host().Query(q); }

// A property of the chosen formatting: 2 undefined, else the test.
int CharProp(const TCharFormat& f, int prop, bool (*test)(int32_t)) {
  // The undefined test has to come first. The marker is an ordinary number in the property array,
  // so a test such as v != 0 could take it for a set property and show "on" where the selection is
  // mixed.
  if (f[prop] == UndefinedProp) return csMixed;
  return Bool(test(f[prop]));
}

int ParProp(const TParFormat& f, int prop) {
  // Paragraph formats keep undefined properties behind their own query, so the value is read only
  // once that query has said it is defined. Any value other than 0 counts as on.
  if (ParFormatIsUndefined(f, prop)) return csMixed;
  return Bool(ParFormatGetProp(f, prop) != 0);
}

// One answer over every selected object: 2 when they differ.
template <typename Test>
int OverObjects(TDoc& doc, Test test) {
  // With no object selected the loop would leave the -1 marker in place, which is no valid state;
  // this return keeps it from getting out.
  if (DocObjects(doc).SelectedShapes.empty()) return csUnchecked;
  int answer = -1;
  for (TShape* shape : DocObjects(doc).SelectedShapes) {
    const int one = Bool(test(*shape));
    // One disagreement settles the matter, so the loop stops there. With the answers 1, 1, 0 the
    // third object differs from the stored 1 and the result is mixed; with 1, 1, 1 the stored 1 is
    // returned.
    if (answer >= 0 && answer != one) return csMixed;
    answer = one;
  }
  return answer;
}

// The wrapping command of an object (15081 to 15087).
TCommandId WrapCommand(const TShape& shape) {
  switch (shape.Props.WrapKind) {
    case wkInline: return 15081;
    case wkSquare: return 15082;
    case wkTopBottom: return 15083;
    case wkTight: return 15086;
    case wkThrough: return 15087;
    // A wrap kind not listed above is told apart by the behind-document property alone, so such an
    // object checks exactly one of the two commands, behind or in front of the text.
    default: return shape.Props.GetProp(spBehindDocument) ? cmdWrapBehindText : cmdWrapInFrontOfText;
  }
}

// Ids are tried in blocks: view and state commands, then id ranges whose offset carries a value,
// then formatting, then objects and table rows. An id that matches none ends as unchecked.
// ProgramRule has already answered its own ids, so a case added here for one of those would not be
// reached.
int DocRule(TDoc& doc, TCommandId id, const TCharFormat& cf, const TParFormat& pf) {
  switch (id) {
    case cmdReadOnly: return Bool(DocState(doc).IsReadOnly());
    case cmdPrintPreview: return Bool(DocView(doc).PrintPreview != 0);
    case cmdToggleAutoHyphenation: return Bool(Query(TCommandQuery::AutoHyphenation));
    case cmdLockSelection: return Bool(HasLockedFragments(doc));
    case cmdHeaderFooter: return Bool(DocSections(doc).EditedHeaderFooter != nullptr);
    case cmdShowHideDocumentText: return Bool(Query(TCommandQuery::MainTextHidden));
    case cmdSameAsPrevious:
      // The edited header or footer is tested first, so the host is asked about its origin only
      // while one is being edited.
      return Bool(DocSections(doc).EditedHeaderFooter && Query(TCommandQuery::HeaderFooterOfOtherPage));
    case cmdDraftView: return Bool(DocView(doc).ViewMode == vmDraft);
    case cmdPrintLayoutView: return Bool(DocView(doc).ViewMode == vmPrintLayout);
    case cmdDraftWrapView: return Bool(DocView(doc).ViewMode == vmDraftWrapped);
    case cmdSpotlight: return Bool(DocView(doc).IsSpotlightOn());
    case cmdSplit: return Bool(Query(TCommandQuery::SplitView));
    // The two direction commands also need the split itself. Without a split both are off,
    // whatever direction the host reports.
    case cmdSplitHorizontally: return Bool(Query(TCommandQuery::SplitView) && Query(TCommandQuery::SplitHorizontal));
    case cmdSplitVertically: return Bool(Query(TCommandQuery::SplitView) && !Query(TCommandQuery::SplitHorizontal));
    case cmdEditWrapPoints: return Bool(Query(TCommandQuery::WrapPointsEdited));
    default: break;
  }
  if (InRange(id, cmdZoomPageWidth, cmdZoom100)) {
    // The fit kind comes from the id: 6172 - 6169 = 3, the whole page. The 100 % command stands
    // for "no fit" and also needs a zoom of exactly 100, so a page-width fit that happens to land
    // on 100 % checks the page-width command and not this one.
    const uint8_t fit = id == cmdZoom100 ? zfNone : static_cast<uint8_t>(id - 6169);
    return Bool(DocView(doc).FitMode == fit && (fit != zfNone || DocZoom(doc).Zoom == 100));
  }
  if (InRange(id, cmdAlignLeft, cmdJustify)) {
    if (ParFormatIsUndefined(pf, ppAlignment)) return csMixed;
    // The stored alignment values follow the order of the ids from cmdAlignLeft, which stands for
    // 0. Renumbering the commands without the values, or the reverse, would check the wrong
    // button.
    return Bool(ParFormatGetProp(pf, ppAlignment) == id - cmdAlignLeft);
  }
  if (id == cmdSingleSpacing || id == cmdOneAndHalfSpacing || id == cmdDoubleSpacing) {
    // Spacing and line rule only have a meaning together, so either one being undefined makes the
    // answer mixed.
    if (ParFormatIsUndefined(pf, ppLineSpacing) || ParFormatIsUndefined(pf, ppLineRule)) return csMixed;
    // The three values stand in the ratio 1 : 1.5 : 2 and count only under line rule 1. A spacing
    // of 360 under another rule checks none of the three commands.
    const int32_t spacing = id == cmdSingleSpacing ? 240 : id == cmdOneAndHalfSpacing ? 360 : 480;
    return Bool(ParFormatGetProp(pf, ppLineRule) == 1 && ParFormatGetProp(pf, ppLineSpacing) == spacing);
  }
  switch (id) {
    case cmdKeepWithNext: return ParProp(pf, ppKeepWithNext);
    case cmdKeepLinesTogether: return ParProp(pf, ppKeepTogether);
    case cmdPageBreakBefore: return ParProp(pf, ppPageBreakBefore);
    case cmdWidowOrphanControl: return ParProp(pf, ppWidowControl);
    case cmdNoSpaceSameStyle: return ParProp(pf, ppNoSpaceSameStyle);
    case cmdBullets:
    case cmdNumbering:
    case cmdOutlineList: {
      if (ParFormatIsUndefined(pf, ppList)) return csMixed;
      // The list property holds a handle. When it leads to no list the paragraph has none, and
      // bullets, numbering and outline list are all off.
      const TAutoList* list = TAutoList::FromHandle(static_cast<uint32_t>(ParFormatGetProp(pf, ppList)));
      if (!list) return csUnchecked;
      // The outline command is answered before the level is looked at, because it depends on the
      // list as a whole. A selection over several levels of one list therefore still gets a
      // definite answer here, while bullets and numbering turn mixed.
      if (id == cmdOutlineList) return Bool(!list->IsSimple());
      if (ParFormatIsUndefined(pf, ppListLevel)) return csMixed;
      const bool bullet = list->IsBulletLevel(ParFormatGetProp(pf, ppListLevel));
      return Bool(id == cmdBullets ? bullet : !bullet);
    }
    case cmdBold: return CharProp(cf, cpBold, [](int32_t v) { return v != 0; });
    case cmdItalic: return CharProp(cf, cpItalic, [](int32_t v) { return v != 0; });
    case cmdStrike: return CharProp(cf, cpStrike, [](int32_t v) { return v != 0; });
    case cmdDoubleStrike: return CharProp(cf, cpDoubleStrike, [](int32_t v) { return v != 0; });
    case cmdSmallCaps: return CharProp(cf, cpSmallCaps, [](int32_t v) { return v != 0; });
    case cmdAllCaps: return CharProp(cf, cpAllCaps, [](int32_t v) { return v != 0; });
    case cmdShadow: return CharProp(cf, cpShadow, [](int32_t v) { return v != 0; });
    // Superscript and subscript are two values of one property, so a defined value can check at
    // most one of them.
    case cmdSuperscript: return CharProp(cf, cpScript, [](int32_t v) { return v == 1; });
    case cmdSubscript: return CharProp(cf, cpScript, [](int32_t v) { return v == 2; });
    default: break;
  }
  if (InRange(id, cmdUnderline, cmdLastUnderline)) {
    if (cf[cpUnderline] == UndefinedProp) return csMixed;
    return Bool(cf[cpUnderline] == UnderlineKindOfCommand(id));
  }
  if (InRange(id, cmdWrapInLine, cmdWrapThrough))
    return OverObjects(doc, [id](const TShape& s) { return WrapCommand(s) == id; });
  if (id == cmdMoveWithText || id == cmdFixPositionOnPage) {
    return OverObjects(doc, [id](const TShape& s) {
      // An inline object answers no to both commands. Selected together with a floating object
      // that matches the command, it makes the result mixed.
      if (!s.IsFloating()) return false;
      const int32_t rel = s.Props.GetProp(spPosRelV);
      return id == cmdMoveWithText ? (rel == 2 || rel == 3) : (rel == 0 || rel == 1);
    });
  }
  if (InRange(id, cmdTopLeft, cmdPositionBottomRight)) {
    // The nine ids run down the columns, three to a column. An offset of 5 gives column 5 / 3 + 1
    // = 2 and row 5 % 3 + 1 = 3. Both numbers are then compared with the object's stored
    // horizontal and vertical position.
    const int32_t column = (id - cmdTopLeft) / 3 + 1, row = (id - cmdTopLeft) % 3 + 1;
    return OverObjects(doc, [column, row](const TShape& s) {
      const int32_t wrap = s.Props.WrapKind;
      if (wrap != wkSquare && wrap != wkTight && wrap != wkThrough) return false;
      return s.Props.GetProp(spPosRelH) == 0 && s.Props.GetProp(spPosRelV) == 0 && s.Props.GetProp(spPosH) == column &&
             s.Props.GetProp(spPosV) == row;
    });
  }
  if (id == cmdRepeatHeaderRows) {
    // Going through the enabled rule first keeps the button off wherever the command could not
    // run, so the rows are counted only when it can.
    if (!IsCommandEnabled(cmdRepeatHeaderRows)) return csUnchecked;
    const std::vector<TTableRow*> rows = SelectedTableRows(doc);
    int header = 0;
    for (TTableRow* row : rows) header += row->Def.Header ? 1 : 0;
    if (header == 0) return csUnchecked;
    // Two header rows among three selected rows give mixed, three of three give on. An empty row
    // list has already left above with a header count of 0.
    return header == static_cast<int>(rows.size()) ? csChecked : csMixed;
  }
  return csUnchecked;
}

// Rules that read the program's options and windows, not a document; -1
// for an id that has none.
int ProgramRule(TCommandId id) {
  const uint32_t general = GeneralOptions.Flags, edit = EditOptions.Flags, view = ViewOptions.Flags;
  switch (id) {
    case cmdSpellAsYouType: return Bit(GeneralOptions.SCFlags, scAsYouType);
    case cmdUnderlineMisspellings: return Bit(GeneralOptions.SCFlags, scUnderline);
    case cmdUserFirst: return Bit(GeneralOptions.FlagsDOn, 0x20000);
    case cmdUserBold: return Bit(GeneralOptions.FlagsDOn, 0x40000);
    case cmdChangeAllAdds: return Bit(AutocorrectSettings.Flags, 0x400);
    case cmdDocumentsReadOnly: return Count(TCommandCount::SelectedDocsReadOnly);
    case cmdFirstOption: return Bool(Count(TCommandCount::ToolbarSpacing) != 0);
    case cmdToolbarNames: return Bool(Count(TCommandCount::ToolbarNames) != 0);
    case cmdBriefTooltips:
    case cmdAdvancedTooltips:
    // The host's setting is an offset into the run of ids, so exactly the command at that offset
    // is checked. The toolbar and board groups further down use the same scheme and likewise rely
    // on consecutive ids.
    case cmdDelayedAdvancedTooltips: return Bool(Count(TCommandCount::ToolbarTooltips) == id - cmdBriefTooltips);
    case cmdShowPreviews:
    case cmdLastOption: return Bool(Count(TCommandCount::ToolbarPreviews) != 0);
    case cmdBankCollects: return Bool(Query(TCommandQuery::VedovoRudaCollecting));
    case cmdBankPlainText: return Bit(edit, 0x200);
    // Whole-word search shows as off while wildcards are on, even if its own setting is still set.
    // The enabled rule of this command refuses it in the same situation.
    case cmdWholeWords: return Bool(Query(TCommandQuery::FindWholeWords) && !Query(TCommandQuery::FindUsesWildcards));
    case cmdExactMatch: return Bool(Query(TCommandQuery::FindExactMatch));
    case cmdWildcards: return Bool(Query(TCommandQuery::FindUsesWildcards));
    case cmdUseFindPane: return Bit(edit, 0x200000);
    case cmdSortBookmarksByName: return Bit(general, gfBookmarksByName);
    // The opposite of the case above, read from the same bit, so exactly one of the two sort
    // orders is checked.
    case cmdSortBookmarksByLocation: return Bool(!(general & gfBookmarksByName));
    case cmdSortIndexEntriesAlphabetically: return Bit(general, gfIndexAlphabetical);
    case cmdSortIndexEntriesByLocation: return Bool(!(general & gfIndexAlphabetical));
    // The bit is stored inverted: set means the feature is off. Options whose bits are all 0
    // therefore show this command as on.
    case cmdHighlightInstances: return Bool(!(edit & 0x10000));
    case cmdHighlightExactMatch: return Bit(edit, 0x20000);
    case cmdEnterSelectsInstances: return Bit(edit, 0x40000);
    case cmdHighlightHoverPreviews: return Bool(!(edit & 0x80000));
    case cmdSpecialSymbols: return Bit(view, 0x40);
    case cmdMarginBorders: return Bit(view, 0x20);
    case cmdWhiteSpace: return Bit(view, 0x08);
    case cmdTableGridlines: return Bit(view, 0x04);
    case cmdHorzRuler: return Bool(Count(TCommandCount::ViewRulers) & 1);
    case cmdVertRuler: return Bool(Count(TCommandCount::ViewRulers) & 2);
    case cmdHideToolbars:
    case cmdShowToolbars:
    case cmdAutoHideToolbars: return Bool(Count(TCommandCount::ViewToolbars) == id - cmdHideToolbars);
    case cmdToolbarsTop:
    case cmdToolbarsLeft:
    case cmdToolbarsRight: return Bool(Count(TCommandCount::ViewToolbarBand) == id - cmdToolbarsTop);
    case cmdToolBands:
    case cmdClassicToolbars: return Bool(Count(TCommandCount::ViewToolbarStyle) == id - cmdToolBands);
    case cmdHorzScrollBar: return Bool(Count(TCommandCount::ViewScrollBars) & 1);
    case cmdVertScrollBar: return Bool(Count(TCommandCount::ViewScrollBars) & 2);
    case cmdDocBar: return Bool(Count(TCommandCount::ViewDocBarShown) != 0);
    case cmdDocBarExtensions: return Bit(view, 0x80);
    case cmdDocBarSort: return Bit(view, 0x400);
    case cmdDocBarVertical: return Bool(!(view & 0x800));
    case cmdDocBarCentred: return Bit(view, 0x8000);
    case cmdDocBarMaxWidth: return Bit(view, 0x10000);
    case cmdStatusBarMaxWidth: return Bit(view, 0x20000);
    case cmdHoverPreviews: return Bit(view, 0x200);
    case cmdDimInactivePane: return Bit(view, 0x2000);
    case cmdFollowLinks: return Bit(view, 0x4000);
    case cmdStatusBar: return Bool(Count(TCommandCount::ViewStatusBar) != 0);
    case cmdVedovoRuda: return Bool(Host().IsVedovoRudaLoaded() && Query(TCommandQuery::VedovoRudaVisible));
    case cmdControlBoard: return Bool(Count(TCommandCount::ViewControlBoardShown) != 0);
    case cmdBoardLeft:
    case cmdBoardRight:
    case cmdBoardBoth: return Bool(Count(TCommandCount::ViewControlBoardSides) == id - cmdBoardLeft);
    case cmdMapLargerFonts: return Bit(GeneralOptions.FlagsDOn, 0x200000);
    case cmdMapLevel1Bold: return Bit(GeneralOptions.FlagsDOff, 0x100000);
    case cmdFullScreen: return Bool(Host().IsFullScreen());
    case cmdAutoColorMode: return Bool(GeneralOptions.ColorModeFollowsSystem != 0);
    case cmdLightColorMode:
    case cmdDarkColorMode:
    case cmdCustomColorMode:
      // A fixed color mode gives up its check only if the program follows the system and the
      // system can tell its theme. When the system cannot tell, the stored mode stays checked.
      return Bool(GeneralOptions.ColorMode == id - cmdLightColorMode &&
                  !(GeneralOptions.ColorModeFollowsSystem && Query(TCommandQuery::SystemTellsThemes)));
    case cmdLoadIntoBrush: return Bool(GetMouseFormatTool() == mftFormatBrush);
    case cmdSideBySide: return Bool(Query(TCommandQuery::SideBySide));
    case cmdSyncScrolling: return Bit(general, gfSyncScrolling);
    case cmdSideBySideHorizontal: return Bit(general, gfSideBySideHorizontal);
    case cmdSideBySideVertical: return Bool(!(general & gfSideBySideHorizontal));
    default: break;
  }
  if (InRange(id, cmdNormalPointer, cmdLastTool)) return Bool(GetMouseFormatTool() == id - cmdNormalPointer);
  // Each id owns one bit, counted from 1601: id 1603 reads 1 << 2, the mask 4.
  if (InRange(id, 1601, 1605)) return Bit(AutocorrectSettings.AutoBullets, 1u << (id - 1601));
  if (InRange(id, cmdFirstBrowseKind, cmdLastBrowseKind))
    return Bool(GeneralOptions.NavObjType == id - cmdFirstBrowseKind);
  if (InRange(id, cmdDocBarEmbedded, cmdDocBarRight))
    return Bool(Count(TCommandCount::ViewDocBarPosition) == id - cmdDocBarEmbedded);
  if (InRange(id, cmdFirstBoardPane, cmdClipLibrary)) {
    // The offset of the pane is its bit in both masks. A pane is on here only if neither mask has
    // the bit, so one that is hidden, or that sits on the second board, shows as off.
    const uint32_t bit = 1u << (id - cmdFirstBoardPane);
    return Bool(!(Count(TCommandCount::HiddenPanes) & bit) && !(Count(TCommandCount::SecondBoardPanes) & bit));
  }
  if (InRange(id, cmdSecondBoardPane, 6460))
    return Bool(Count(TCommandCount::SecondBoardPanes) & (1u << (id - cmdSecondBoardPane)));
  if (InRange(id, cmdMapLevels1, cmdMapAllLevels)) return Bool(ViewOptions.DocMapLvls == id - cmdMapLevels1);
  // Tells the caller to ask the document rules. Returning unchecked instead would switch off every
  // toggle that depends on a document.
  return -1;
}

}  // namespace

int CommandCheckedRule(TCommandId id, const TCharFormat& charFormat, const TParFormat& parFormat) {
  // The program rules come first because they work without a document; toggles such as the toolbar
  // ones still show their state when none is open.
  const int program = ProgramRule(id);
  if (program >= 0) return program;
  TDoc* doc = GetCommandTargetDoc();
  return doc ? DocRule(*doc, id, charFormat, parFormat) : csUnchecked;
}
