/*
 * Describes commands to the interface (caption, hot key, hint, enabled and checked state) and runs
 * them. ExecuteCommand and ExecuteParamCommand share one path, which asks IsCommandEnabled before
 * it looks for an executor. The rules work on the target document: the pushed one or, when none is
 * pushed, the active one, so pushes and pops must pair. A refusal leaves its reason on the reason
 * stack, and GetUnavailableReasonText turns it into words; ask whether the command is enabled
 * first and for the reason straight after.
 */
#include "ui/commands/manager/CommandManager.h"

#include <algorithm>
#include <vector>

#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Ranges.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/seams/DialogCommandBars.h"
#include "foundation/seams/DocColorService.h"
#include "foundation/seams/HotKeyService.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/UserActivity.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Assert.h"
#include "platform/base/Locale.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/manager/CommandCheckedRules.h"
#include "ui/commands/manager/CommandEnabledRules.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/manager/CommandTable.h"
#include "ui/commands/manager/OpenDialogCommands.h"

namespace {

// One slot for each bit of the 32-bit group mask; a larger number would make the shift in
// ListCommandGroups undefined.
constexpr int kGroupSlots = 32;
constexpr uint32_t efFormatWithoutSelection = 0x80;

// The pushed target document and the documents pushed before it.
struct TTargetStack {
  // Null means that the active document is the target. Null is also what the first push stores in
  // Earlier, so the matching pop returns to the active document.
  TDoc* Pushed = nullptr;
  std::vector<TDoc*> Earlier;
};

TTargetStack& Targets() {
  static TTargetStack s;
  return s;
}

// Maps a second id of the same command to the first. Caption and hint apply it before anything
// else, so the hot key, the table texts and the enabled state in a hint are those of the first id.
TCommandId CaptionAlias(TCommandId id) {
  if (id == cmdNewBookmark2) return cmdNewBookmark;
  if (id == cmdNewIndexEntry2) return cmdNewIndexEntry;
  return id;
}

// Some commands show the hot key of another one: a box shows the key that opens it, and a closing
// command the key of the command it ends.
TCommandId HotKeyOwner(TCommandId id) {
  switch (id) {
    case cmdClosePreview: return cmdPrintPreview;
    case cmdCloseHeaderFooter: return cmdHeaderFooter;
    case cmdZoomBox: return cmdOpenZoomList;
    case cmdStyleBox: return cmdOpenStyleBox;
    case cmdFontNameBox: return cmdOpenFontBox;
    case cmdFontSizeBox: return cmdOpenFontSizeBox;
    default: return id;
  }
}

// The character property a font command shows, and its mixed-selection text.
struct TShownProp {
  // Both ends are included, so one row can cover a run of ids such as the underline styles. The id
  // constants between First and Last must therefore belong to the same property.
  TCommandId First, Last;
  int Prop;
  uint16_t MixedText;
};
// clang-format off
constexpr TShownProp kShownCharProps[] = {
    {cmdBold, cmdBold, cpBold, txtHintMixedBold},
    {cmdItalic, cmdItalic, cpItalic, txtHintMixedItalic},
    {cmdUnderline, cmdLastUnderline, cpUnderline, txtHintMixedUnderline},
    {cmdStrike, cmdStrike, cpStrike, txtHintMixedStrike},
    {cmdDoubleStrike, cmdDoubleStrike, cpDoubleStrike, txtHintMixedDoubleStrike},
    {cmdSuperscript, cmdSuperscript, cpScript, txtHintMixedVertPos},
    {cmdSubscript, cmdSubscript, cpScript, txtHintMixedVertPos},
    {cmdSmallCaps, cmdSmallCaps, cpSmallCaps, txtHintMixedSmallCaps},
    {cmdAllCaps, cmdAllCaps, cpAllCaps, txtHintMixedAllCaps},
    {cmdShadow, cmdShadow, cpShadow, txtHintMixedShadow},
    {cmdFontNameBox, cmdFontNameBox, cpFont, txtHintMixedFont},
    {cmdFontSizeBox, cmdFontSizeBox, cpSize, txtHintMixedFontSize}};
constexpr TShownProp kShownParProps[] = {
    {cmdAlignLeft, cmdJustify, ppAlignment, txtHintMixedAlignment},
    {cmdSingleSpacing, cmdSingleSpacing, ppLineSpacing, txtHintMixedLineSpacing},
    {cmdOneAndHalfSpacing, cmdOneAndHalfSpacing, ppLineSpacing, txtHintMixedLineSpacing},
    {cmdDoubleSpacing, cmdDoubleSpacing, ppLineSpacing, txtHintMixedLineSpacing},
    {cmdKeepWithNext, cmdKeepWithNext, ppKeepWithNext, txtHintMixedKeepWithNext},
    {cmdKeepLinesTogether, cmdKeepLinesTogether, ppKeepTogether, txtHintMixedKeepLines},
    {cmdPageBreakBefore, cmdPageBreakBefore, ppPageBreakBefore, txtHintMixedPageBreakBefore},
    {cmdWidowOrphanControl, cmdWidowOrphanControl, ppWidowControl, txtHintMixedWidowControl},
    {cmdNoSpaceSameStyle, cmdNoSpaceSameStyle, ppNoSpaceSameStyle, txtHintMixedNoSpaceSameStyle},
    {cmdBullets, cmdOutlineList, ppList, txtHintMixedLists},
    {cmdStyleBox, cmdStyleBox, ppStyle, txtHintMixedStyle}};
// An id listed here gets a sentence on what it applies to. The note about mixed values comes only
// if it also has a row in kShownParProps.
constexpr TCommandId kParHintIds[] = {
    cmdParFormat, cmdCopyParFormat, cmdPasteParFormat, cmdAlignLeft, cmdAlignCenter, cmdAlignRight, cmdJustify,
    cmdMoreIndent, cmdLessIndent, cmdFirstLineIndent, cmdSingleSpacing, cmdOneAndHalfSpacing, cmdDoubleSpacing,
    cmdSpacingBeforeAfter, cmdResetParFormat, cmdKeepWithNext, cmdKeepLinesTogether, cmdPageBreakBefore,
    cmdWidowOrphanControl, cmdNoSpaceSameStyle, cmdBorders, cmdStyleDialog, cmdUpdateStyle, cmdBullets, cmdNumbering,
    cmdOutlineList, cmdStyleBox};
// The font counterpart of kParHintIds, paired with kShownCharProps. An id in both lists would be
// treated as a paragraph command.
constexpr TCommandId kFontHintIds[] = {
    cmdFontFormat, cmdPasteFontFormat, cmdBold, cmdItalic, cmdUnderlineStyle, cmdUnderline, cmdWordUnderline,
    cmdDoubleUnderline, cmdDottedUnderline, cmdDashUnderline, cmdDashDotUnderline, cmdWaveUnderline,
    cmdLongDashUnderline, cmdDoubleWaveUnderline, cmdLastUnderline, cmdStrike, cmdDoubleStrike, cmdSuperscript,
    cmdSubscript, cmdSmallCaps, cmdAllCaps, cmdShrink, cmdGrow, cmdShadow, cmdResetFont, cmdCompress, cmdExpandText,
    cmdRaise, cmdOffsetDown, cmdFontNameBox, cmdFontSizeBox};
// clang-format on

const TShownProp* FindShown(const TShownProp* begin, const TShownProp* end, TCommandId id) {
  for (auto* p = begin; p != end; ++p)
    if (InRange(id, p->First, p->Last)) return p;
  return nullptr;
}

bool Contains(const TCommandId* begin, const TCommandId* end, TCommandId id) {
  return std::find(begin, end, id) != end;
}

// True when the command changes the format brush instead of the document, which is the case only
// while the brush is on.
bool BrushTargets(TCommandId id) { return IsFormatBrushOn() && IsFormatBrushCommand(id); }

// The explanation of an enabled command's state (step 5 of the hint).
std::string StateExplanation(TCommandId id) {
  // The target may be null here; the selection then counts as absent.
  TDoc* doc = GetCommandTargetDoc();
  const bool selection = doc && DocSelection(*doc).HasSelection();
  const TFormatBrush& brush = GetFormatBrush();
  if (id == cmdFormatBrushTool) {
    if (IsFormatBrushOn()) return {};
    return Txt(selection ? txtHintFormatBrushFromSelection : txtHintFormatBrushPick);
  }
  // The cases go from the strongest to the weakest: an active format brush takes the change, then
  // an active mouse tool is reported, then a selection, and last the offer to switch the tool on.
  if (id == cmdHighlightTool || id == cmdFontColorTool) {
    const bool highlight = id == cmdHighlightTool;
    if (IsFormatBrushOn()) {
      std::string s = Txt(txtHintChangesFormatBrush);
      s += "^p^p";
      // An undefined value in the brush means that the brush leaves this property out, so the hint
      // says so and explains setting it rather than changing it.
      const int32_t value = brush.CharFormat[highlight ? cpHighlight : cpColor];
      if (value == UndefinedProp)
        s += std::string(Txt(txtHintExcludedFromBrush)) +
             Txt(highlight ? txtHintBrushHighlightSet : txtHintBrushFontColorSet);
      else
        s += Txt(highlight ? txtHintBrushHighlightChange : txtHintBrushFontColorChange);
      return s;
    }
    if (GetMouseFormatTool() == (highlight ? mftHighlight : mftFontColor))
      return Txt(highlight ? txtHintHighlightModeOn : txtHintFontColorModeOn);
    if (selection) return Txt(highlight ? txtHintHighlightSelection : txtHintFontColorSelection);
    return Txt(highlight ? txtHintHighlightMode : txtHintFontColorMode);
  }
  const bool isPar = Contains(std::begin(kParHintIds), std::end(kParHintIds), id);
  const bool isFont = Contains(std::begin(kFontHintIds), std::end(kFontHintIds), id);
  if (isPar || isFont) {
    // Decides both the opening sentence and the format examined below; the two must agree, or the
    // hint would name the brush and describe the document.
    const bool toBrush = BrushTargets(id);
    std::string s;
    if (toBrush)
      s = Txt(txtHintChangesFormatBrush);
    else if (isPar)
      s = Txt(selection ? txtHintAppliesToSelectedPars : txtHintAppliesToCurrentPar);
    else if (selection)
      s = Txt(txtHintAppliesToSelection);
    else
      s = Txt((EditOptions.Flags & efFormatWithoutSelection) ? txtHintAppliesToWord : txtHintAppliesToTyping);
    // Stays false for an id without a row in the property tables, so the 0 in mixed is not used as
    // a text id.
    bool undefined = false;
    uint16_t mixed = 0;
    if (isPar) {
      if (const TShownProp* p = FindShown(std::begin(kShownParProps), std::end(kShownParProps), id)) {
        const TParFormat& f =
            toBrush ? brush.ParFormat : (doc ? DocFormats(*doc).SelectionParFormat : UndefinedParFormat());
        undefined = ParFormatIsUndefined(f, p->Prop);
        mixed = p->MixedText;
      }
    } else if (const TShownProp* p = FindShown(std::begin(kShownCharProps), std::end(kShownCharProps), id)) {
      const TCharFormat& f =
          toBrush ? brush.CharFormat : (doc ? DocFormats(*doc).CurrentCharFormat : UndefinedCharFormat());
      undefined = f[p->Prop] == UndefinedProp;
      mixed = p->MixedText;
    }
    // Undefined has two meanings: in the brush the property is left out, in the document the
    // selection holds differing values. The explicit uint16_t gives both branches one type.
    if (undefined) s += std::string("^p^p") + Txt(toBrush ? uint16_t{txtHintExcludedFromBrush} : mixed);
    return s;
  }
  if (id == cmdRepeatHeaderRows && GetCommandChecked(cmdRepeatHeaderRows) == csMixed)
    return Txt(txtHintMixedHeaderRows);
  return {};
}

}  // namespace

// Some captions depend on the program's state and are built here; the others come from the command
// table. An unknown command returns before the hot key is added, as an empty string with
// ccEmptyIfUnknown and as a general text without it.
std::string TCommandManager::GetCommandCaption(TCommandId id, uint8_t flags) {
  id = CaptionAlias(id);
  std::string caption;
  if (id == cmdInstallCopy) {
    caption = Txt(IsPortableCopy() ? txtInstallAsNonPortable : txtInstallAsPortable);
  } else if (id == cmdBrowsePrevious || id == cmdBrowseNext) {
    // Clamped because the kind is added to a text id: the 13 texts of each direction must follow
    // one another in the same order. Kind 3 with cmdBrowsePrevious gives txtBrowsePreviousFind +
    // 3.
    const int kind = std::clamp(GeneralOptions.NavObjType, 0, 12);
    caption = Txt(static_cast<uint16_t>((id == cmdBrowsePrevious ? txtBrowsePreviousFind : txtBrowseNextFind) + kind));
  } else {
    caption = CommandTableCaption(id);
  }
  if (caption.empty()) return (flags & ccEmptyIfUnknown) ? std::string() : std::string(Txt(txtUnknownCommand));
  if (flags & ccWithHotKey) {
    const std::string key = GetCommandHotKeyText(id);
    if (!key.empty()) caption = Format("%s (%s)", {caption, key});
  }
  return caption;
}

// A key of 0 means that no hot key is assigned, and the text is then empty.
std::string TCommandManager::GetCommandHotKeyText(TCommandId id) {
  const uint32_t key = GetHotKeyService().FirstHotKeyOfCommand(HotKeyOwner(id));
  return key ? GetHotKeyService().HotKeyToText(key) : std::string();
}

// Builds the hint from top to bottom: caption and hot key, the table's text, the saving note, then
// either the state of an enabled command or the reason of a refusal, and last the F1 line.
// helpContext is an output.
std::string TCommandManager::GetCommandHint(TCommandId id, int32_t& helpContext) {
  id = CaptionAlias(id);
  std::string text = "^b" + GetCommandCaption(id, 0) + "^d";
  const std::string key = GetCommandHotKeyText(id);
  if (!key.empty()) text += "     ^b^C" + key + "^d";
  // Cleared first, so a command without a table text reports no help topic and gets no F1 line.
  helpContext = 0;
  std::string hint = CommandTableHint(id);
  if (!hint.empty()) {
    helpContext = SplitHelpContext(hint);
    // In this text a percent sign stands for the decimal separator. The separator is a string and
    // may have any length, so the hint is rebuilt; with a comma, "10%5" becomes "10,5".
    if (id == cmdFontSizeBox) {
      const std::string& separator = FormatSettings().DecimalSeparator;
      std::string replaced;
      for (char c : hint) {
        if (c == '%')
          replaced += separator;
        else
          replaced += c;
      }
      hint = replaced;
    }
    text += "^p^p" + hint;
  }
  // This note follows the active document, not a pushed target.
  if (id == cmdSave || id == cmdSaveAll) {
    TDoc* active = GetActiveDoc();
    if (active && GetCommandHost().IsVedovoRuda(active)) {
      text += "^p^p";
      if (LoadSaveOptions.AutoSave != 0)
        text += Format(Txt(txtHintVedovoRudaAutoSaved), {LoadSaveOptions.AutoSave});
      else
        text += Txt(txtHintVedovoRudaSavedAtExit);
    }
  }
  // Must run before GetUnavailableReasonText, as it records the reason read there. While the
  // toolbars are customised, commands outside the option range are refused without a reason, so
  // the refusal text is left out.
  if (IsCommandEnabled(id)) {
    const std::string state = StateExplanation(id);
    if (!state.empty()) text += "^p^p" + state;
  } else if (!GetCommandHost().IsCustomizingToolbars()) {
    text += Format(Txt(txtHintCommandUnavailable), {GetUnavailableReasonText()});
  }
  if (helpContext != 0) text += std::string("^p^p") + Txt(txtHintPressF1);
  return text;
}

// Each set bit selects the group of its slot: mask 5 lists slots 0 and 2. An id that occurs in
// several groups, or is in the list already, is added once.
void TCommandManager::ListCommandGroups(TStringList& list, uint32_t groupMask) {
  for (int slot = 0; slot < kGroupSlots; ++slot) {
    if (!(groupMask & (1u << slot))) continue;
    for (TCommandId id : CommandGroupIds(slot)) {
      // The id itself travels in the object slot, which lets the search below compare ids instead
      // of captions. The pointer must not be dereferenced or freed.
      void* object = reinterpret_cast<void*>(static_cast<intptr_t>(id));
      bool present = false;
      for (int i = 0; i < list.Count() && !present; ++i) present = list.Objects(i) == object;
      if (present) continue;
      list.Add(GetCommandCaption(id, ccEmptyIfUnknown), object);
    }
  }
}

// Any id without a case of its own gets the paste text.
std::string TCommandManager::GetClipboardCommandCaption(TCommandId id) {
  switch (id) {
    case cmdDelete: return Txt(txtClipCmdDelete);
    case cmdCopy: return Txt(txtClipCmdCopy);
    case cmdPasteAsNewRows: return Txt(txtClipCmdPasteAsNewRows);
    case cmdPasteAsNewColumns: return Txt(txtClipCmdPasteAsNewColumns);
    case cmdPasteCells: return Txt(txtClipCmdPasteCells);
    case cmdCut: return Txt(txtClipCmdCut);
    default: return Txt(txtClipCmdPaste);
  }
}

void TCommandManager::ExecuteCommand(TCommandId id) { ExecuteParamCommand(id, nullptr); }

// Closing the pop-ups and cancelling the preview come before the enabled check, so the rules are
// asked after the preview is cancelled. These two steps and the activity note also happen for a
// refused command.
void TCommandManager::ExecuteParamCommand(TCommandId id, const void* value) {
  GetCommandHost().HideCompletionPopups();
  if (TDoc* doc = GetCommandTargetDoc()) DocFormats(*doc).CancelRangePreview();
  // An id outside every command family runs nothing.
  if (IsCommandEnabled(id) && IsExecutableCommandRange(id)) {
    // Being enabled does not prove that an executor exists: submenu openers and the commands of an
    // open dialog pass IsCommandEnabled without one, hence the test before the call.
    TCommandExecutor* executor = FindCommandExecutor(id);
    // A submenu opener is enabled to open, never to run.
    KST_ASSERT(executor || !IsMenuOpener(id));
    if (executor) executor->Execute(id, value);
  }
  NoteUserActivity();
}

// Reads what the last enabled check left, so call it directly after a refusal. Four of the reasons
// have a place to fill in; the others are returned as they are.
std::string TCommandManager::GetUnavailableReasonText() {
  const uint8_t code = OutermostUnavailableReason();
  std::string text = UnavailableReasonText(code);
  // Settings from 0 to 8 appear as 1 to 9, so a stored 2 reads as 3; a value outside is clamped
  // first.
  if (code == 57 || code == 59) return Format(text, {std::clamp(ViewOptions.DocMapLvls, 0, 8) + 1});
  if (code == 65 || code == 66) return Format(text, {GetCommandHost().HighlightedStyleName()});
  return text;
}

// Where cells cannot be pasted, the plain paste is chosen. Kind 1 gives new columns if that
// command is enabled, otherwise cells. Kinds 2 and 3 give new rows, except with a bare caret in a
// row-end paragraph, where cells are pasted. Any other kind, such as 255 for unknown, gives cells.
TCommandId TCommandManager::ChoosePasteCommand() {
  if (!IsCommandEnabled(cmdPasteCells)) return cmdPaste;
  if (TablePasteKind == 1 && IsCommandEnabled(cmdPasteAsNewColumns)) return cmdPasteAsNewColumns;
  TDoc* doc = GetCommandTargetDoc();
  if ((TablePasteKind != 2 && TablePasteKind != 3) ||
      (doc && !DocSelection(*doc).HasSelection() && DocTables(*doc).IsRowEndPar(DocSelection(*doc).Caret.Pos.Par)))
    return cmdPasteCells;
  return cmdPasteAsNewRows;
}

// True means that the message was one of the four and its command was tried, even if it was
// refused; false leaves the message to the caller.
bool TCommandManager::HandleClipboardMessage(uint32_t message) {
  switch (message) {
    case 0x300: ExecuteCommand(cmdCut); return true;
    case 0x301: ExecuteCommand(cmdCopy); return true;
    case 0x302: ExecuteCommand(cmdPaste); return true;
    case 0x303: ExecuteCommand(cmdDelete); return true;
    default: return false;
  }
}

// fontName is read for kind 0 only and value for kinds 1 to 3; an unknown kind gives an empty
// string.
std::string TCommandManager::DescribeComplexCommand(uint8_t kind, const std::u16string& fontName, uint32_t value) {
  // One value with two readings: as a font color it is named automatic, as a highlight it means
  // none. It is tested first, so ColorName is not asked about it.
  constexpr uint32_t automatic = 0xFF000000;
  switch (kind) {
    case 0: return Format(Txt(txtComplexCmdFont), {Utf16ToUtf8(fontName)});
    case 1: {
      // The size comes in half points: 21 gives 10 and a remainder of 1, shown as 10.5 with the
      // local separator, while 24 gives 12.
      std::string points = std::to_string(value / 2);
      if (value % 2) points += FormatSettings().DecimalSeparator + "5";
      return Format(Txt(txtComplexCmdFontSize), {points});
    }
    case 2:
      return Format(Txt(txtComplexCmdFontColor),
                    {value == automatic ? std::string(Txt(txtAuto)) : GetDocColorService().ColorName(value)});
    case 3:
      return Format(Txt(txtComplexCmdHighlightColor),
                    {value == automatic ? std::string(Txt(txtNone)) : GetDocColorService().ColorName(value)});
    default: return {};
  }
}

// Does nothing without a selection. Otherwise the active mouse tool chooses the command, which
// still passes through the usual enabled check.
void ApplyFormatToolToSelection() {
  TDoc* doc = GetCommandTargetDoc();
  if (!doc || !DocSelection(*doc).HasSelection()) return;
  switch (GetMouseFormatTool()) {
    case mftFormatBrush: ExecuteCommand(cmdApplyBrush); break;
    case mftHighlight:
    case mftFontColor: {
      const bool highlight = GetMouseFormatTool() == mftHighlight;
      const TCommandId id = highlight ? cmdApplyHighlight : cmdApplyFontColor;
      // The coming undo step is named after the tool ("highlight", "font
      // color"), only when the command will run.
      if (IsCommandEnabled(id)) DocState(*doc).OperationNameOverride = highlight ? 11 : 12;
      // Runs after the name is set, because the command's undo step takes it. A name set for a
      // refused command would be left without a step of its own.
      ExecuteCommand(id);
      break;
    }
    default: break;
  }
}

bool SelectionIsDelimitersOnly() {
  TDoc* doc = GetCommandTargetDoc();
  if (!doc) return false;
  bool result = false;
  for (int32_t i = DocSelection(*doc).Selection->Count() - 1; i >= 0; --i) {
    const TTextRange& r = *DocSelection(*doc).Selection->GetItem(i);
    // A range that spans paragraphs is passed over and leaves the result as it was.
    if (r.Start.Pos.Par != r.End.Pos.Par) continue;
    TParText text(*DocCore(*doc).GetPar(r.Start.Pos.Par));
    const std::u16string_view chars(text.Text);
    bool onlyDelimiters = true;
    // Keeps the reading inside the paragraph: a start below 0 is raised to 0, and an end beyond
    // the text stops at its length.
    for (int32_t k = std::max(0, r.Start.Pos.Offset);
         k < r.End.Pos.Offset && static_cast<size_t>(k) < chars.size() && onlyDelimiters; ++k)
      onlyDelimiters = IsWordDelimiter(chars[static_cast<size_t>(k)]) != 0;
    if (!onlyDelimiters) break;
    result = true;
  }
  return result;
}

// Forgets the earlier documents too, so a pop that belongs to a push made before the reset has
// nothing to restore.
void ResetCommandTargetStack() { Targets() = TTargetStack(); }

TCommandManager& GetCommandManager() {
  static TCommandManager manager;
  return manager;
}
void ExecuteCommand(TCommandId id) { GetCommandManager().ExecuteCommand(id); }
void ExecuteParamCommand(TCommandId id, const void* value) { GetCommandManager().ExecuteParamCommand(id, value); }

// The checks run in a fixed order: toolbar customising, an open dialog, the rule of the id's
// range, read-only, and last whether something can run the command. Each refusal ends the
// questioning, so a later check does not replace the reason of an earlier one.
bool IsCommandEnabled(TCommandId id) {
  // While the toolbars are customised only their own settings are asked.
  if (GetCommandHost().IsCustomizingToolbars() && !InRange(id, cmdFirstOption, cmdLastOption)) return false;
  // Must stand before the rules and before each SetUnavailableReason below, as these write to the
  // current level of the reason stack.
  TReasonLevel level;
  // An open dialog's commands follow the dialog's own rules, whatever the
  // document's state.
  if (const TDialogCommands* dialog = FindDialogCommands(id)) {
    // A dialog that gives no Enabled function has its commands enabled. Returning here also skips
    // the read-only and executor checks.
    const bool enabled = !dialog->Enabled || dialog->Enabled(id);
    if (!enabled) SetUnavailableReason(urNotAvailable);
    return enabled;
  }
  // The document's lists of what the selection touches are brought up to
  // date by the rules that read them.
  bool enabled = id >= cmdFirstDropDown ? IsDropDownCommandEnabled(id) : IsRangeCommandEnabled(id);
  // Asked only after the rule agrees, so that a more exact reason from the rule is kept. Without a
  // target document there is nothing to be read-only.
  if (enabled) {
    TDoc* doc = GetCommandTargetDoc();
    if (doc && DocState(*doc).IsReadOnly() && ReadOnlyRefuses(id)) {
      SetUnavailableReason(urReadOnly);
      enabled = false;
    }
  }
  // A command of a family this program does not run yet is refused, never
  // pretended; an item that only opens a submenu runs nothing itself.
  if (enabled && IsExecutableCommandRange(id) && !FindCommandExecutor(id) && !IsMenuOpener(id)) {
    SetUnavailableReason(urNotAvailable);
    enabled = false;
  }
  return enabled;
}

// Picks the formats the checked rule looks at. An open dialog answers for itself, and without a
// Checked function its commands are unchecked. With the format brush on, its commands show the
// brush's formats rather than the document's.
int GetCommandChecked(TCommandId id) {
  if (const TDialogCommands* dialog = FindDialogCommands(id))
    return dialog->Checked && dialog->Checked(id) ? csChecked : csUnchecked;
  TDoc* doc = GetCommandTargetDoc();
  if (IsFormatBrushOn() && IsFormatBrushCommand(id)) {
    const TFormatBrush& brush = GetFormatBrush();
    return CommandCheckedRule(id, brush.CharFormat, brush.ParFormat);
  }
  // The text formats count only while no shape is selected. With a selected shape, or without a
  // document, the rule gets undefined formats.
  if (doc && DocObjects(*doc).SelectedShapes.empty())
    return CommandCheckedRule(id, DocFormats(*doc).CurrentCharFormat, DocFormats(*doc).SelectionParFormat);
  return CommandCheckedRule(id, UndefinedCharFormat(), UndefinedParFormat());
}

// Shared by the rules, the hints and the execution, so that a command is judged and run on the
// same document.
TDoc* GetCommandTargetDoc() {
  if (TDoc* pushed = Targets().Pushed) return pushed;
  return GetActiveDoc();
}

// To be called at the start of a command; null tells the caller to stop. The read-only check comes
// first, so a refused command neither adds editing time nor flushes the refresh. Pass false for a
// command that leaves the text alone, which then also works on a read-only document.
TDoc* BeginDocumentCommand(bool editsText) {
  TDoc* doc = GetCommandTargetDoc();
  if (!doc || (editsText && DocState(*doc).CheckReadOnly())) return nullptr;
  DocInfo(*doc).AccumulateEditingTime();
  DocText(*doc).FlushDeferredRefresh();
  return doc;
}

// The previous target is saved even if it is null. Pushing null makes the active document the
// target again until the pop: after pushing A and then null, one pop brings back A.
void PushCommandTargetDoc(TDoc* doc) {
  auto& t = Targets();
  t.Earlier.push_back(t.Pushed);
  t.Pushed = doc;
}

// Each pop must match a push. On an empty stack it asserts and, if execution goes on, leaves the
// target unchanged.
void PopCommandTargetDoc() {
  auto& t = Targets();
  KST_ASSERT(!t.Earlier.empty());
  if (t.Earlier.empty()) return;
  t.Pushed = t.Earlier.back();
  t.Earlier.pop_back();
}
