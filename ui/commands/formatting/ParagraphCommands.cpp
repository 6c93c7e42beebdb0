/*
 * Carries out the paragraph commands, from alignment, indents and spacing to lists, tabs and
 * borders. Execute fetches the document and holds on to the typing format, then Run sorts the id.
 * Some commands start an operation of their own and return at once; the others fill in a paragraph
 * format and go on to the end of Run, where it is stored in the Format Brush or applied to the
 * selected paragraphs. The list commands find their list through the selection's paragraph format
 * and do nothing where it names no single list they need.
 */
#include "ui/commands/formatting/ParagraphCommands.h"

#include <algorithm>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/core/Ranges.h"
#include "foundation/seams/SoundService.h"
#include "ui/commands/formatting/FormatCommandSupport.h"
#include "ui/commands/formatting/FormatDialogs.h"
#include "ui/commands/formatting/ListGallery.h"
#include "ui/commands/formatting/ValueCommands.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"

namespace {

// The base of the alignment sounds: the distance of the id from cmdAlignLeft is added, so the next
// alignment plays 4001. Ids and sounds must keep the same order.
constexpr uint32_t sndAlignLeft = 4000;
// kSpaceStep is also the value by which the space toggles recognise that they are on.
constexpr int32_t kIndentStep = 360, kSpaceStep = 240;

// The flags of 9270 to 9274.
int FlagProperty(TCommandId id) {
  // Follows the order of the ids, since the distance from cmdKeepWithNext is the index: 9272 gives
  // 2, ppPageBreakBefore. The caller must have checked the range.
  static const int props[] = {ppKeepWithNext, ppKeepTogether, ppPageBreakBefore, ppWidowControl, ppNoSpaceSameStyle};
  return props[id - cmdKeepWithNext];
}

// True when one of the selected paragraphs (or the caret's) has a heading
// style.
bool HeadingSelected(TDoc& doc) {
  TCompoundFragment* target = DocSelection(doc).GetSelectionOrCaretPar();
  // The loops end through this flag and not by a return, so the fragment is released on each path.
  bool heading = false;
  for (int32_t r = 0; r < target->Count() && !heading; ++r) {
    const TTextRange& range = *target->GetItem(r);
    for (int32_t p = range.Start.Pos.Par; p <= range.End.Pos.Par && p < DocCore(doc).ParCount() && !heading; ++p)
      if (const TStyle* style = DocCore(doc).GetPar(p)->GetStyle()) heading = style->IsHeading();
  }
  ReleaseFragment(target);
  return heading;
}

// Operation 8: a property of each paragraph stepped.
void StepParagraphs(TDoc& doc, uint8_t kind, int32_t amount) {
  // Paragraphs with different values each move from their own, where one common format would make
  // them equal.
  DocState(doc).DoFullOperation(ocChangeParagraphProperty, nullptr, nullptr, &kind, &amount);
}

// The list commands that format lists directly: not over a list its style
// controls (the user may edit the style's list instead).
template <typename Run>
void ListCommand(TDoc& doc, Run run) {
  if (!DocLists(doc).CheckListNotStyleControlled()) return;
  run();
}

// Null stands for no list (0) as well as for a mix (undefined); the callers leave the document
// alone in both cases.
TAutoList* SelectionList(const TDoc& doc) {
  const int32_t handle = ParFormatGetProp(DocFormats(doc).SelectionParFormat, ppList);
  if (handle == UndefinedProp || handle == 0) return nullptr;
  return TAutoList::FromHandle(static_cast<uint32_t>(handle));
}

// Selects the paragraphs of the current story from a paragraph on that
// carry a list (at a level, unless it is negative): one range for each run
// of them.  False when there is none.
bool SelectListParagraphs(TDoc& doc, const TAutoList* list, int32_t level, int32_t from) {
  const int story = DocCore(doc).GetStoryOfPar(DocSelection(doc).GetSelStartPar());
  const int32_t last = DocCore(doc).GetStoryEnd(story);
  bool any = false;
  // Clamped to the start of the story, so a from of 0 means the whole story and never reaches into
  // the one before. The last paragraph is included.
  for (int32_t p = std::max(from, DocCore(doc).GetStoryStart(story)); p <= last; ++p) {
    auto takes = [&](int32_t q) {
      return DocLists(doc).GetParList(q) == list && (level < 0 || DocLists(doc).GetParListLevel(q) == level);
    };
    if (!takes(p)) continue;
    // Grows the run as far as it goes. If paragraphs 3, 4 and 7 carry the list, the first range
    // covers 3 to 4 and the second 7 alone.
    int32_t end = p;
    while (end < last && takes(end + 1)) ++end;
    // From the second run on the range is added to those already selected; the first one replaces
    // the old selection.
    if (any) DocSelection(doc).BeginMultiSelection();
    DocSelection(doc).SetSelection(p, 0, end, DocCore(doc).GetParLength(end), any ? 4 : 2);
    any = true;
    // The loop goes on behind the run, so no paragraph is selected twice.
    p = end;
  }
  return any;
}

// Start (a copy of the list from the caret's paragraph on) and resume (the
// nearest earlier list with the same levels, over the whole story): with
// several paragraphs selected only they change.  One undo step; the caret
// or selection stays where it was.
void StartOrResumeList(TDoc& doc, bool resume) {
  TAutoList* list = SelectionList(doc);
  if (!list) return;
  TAutoList* earlier = nullptr;
  if (resume) {
    const int32_t first = DocSelection(doc).GetSelStartPar();
    // Going backwards makes the nearest match win: with equal lists at paragraphs 2 and 6 and the
    // selection at 10, the one at 6 is taken. Lists that differ only in their start number still
    // match.
    for (int32_t p = first - 1; p >= DocCore(doc).GetStoryStart(DocCore(doc).GetStoryOfPar(first)) && !earlier; --p)
      if (TAutoList* other = DocLists(doc).GetParList(p);
          other && other != list && AutoListsEqual(*other, *list, aleIgnoreStart))
        earlier = other;
    // Ends before the selection is touched, so there is nothing to put back.
    if (!earlier) return;
  }
  // The operations work on the selection, which SelectListParagraphs overwrites; this copy and the
  // caret bring it back afterwards.
  TCompoundFragment* kept = CloneFragment(*DocSelection(doc).Selection);
  const TCaretPos caret = DocSelection(doc).Caret;
  const TTextRange span = kept->GetSpan();
  // A selection inside one paragraph is treated like a caret: a span from paragraph 5 to 5 is
  // widened to the list, one from 5 to 6 is used as it stands.
  const bool severalPars = DocSelection(doc).HasSelection() && span.End.Pos.Par > span.Start.Pos.Par;
  // With several paragraphs selected the second test is not run, and that call is what would
  // change the selection.
  if (severalPars || SelectListParagraphs(doc, list, -1, resume ? 0 : caret.Pos.Par)) {
    if (resume)
      DocState(doc).DoDataOperation(ocApplyList, earlier);
    else
      DocState(doc).DoDataOperation(ocApplyListCopy, list);
  }
  // Written straight into the selection, so SelectionChanged has to follow once both the ranges
  // and the caret are back.
  DocSelection(doc).Selection->Assign(*kept);
  DocSelection(doc).Caret = caret;
  ReleaseFragment(kept);
  DocSelection(doc).SelectionChanged();
  MarkUiDirty();
}

// A value set, or, with the brush as the target, taken off the brush when
// the brush holds it already.
void SetOrTake(TParFormat& format, const TParFormat& old, int prop, int32_t value, bool brush) {
  // If the brush holds alignment 1 and is given 1, the property becomes undefined; given 2, it
  // becomes 2. For the document an equal value is set all the same, and ApplyParFormat drops it
  // later.
  if (brush && !ParFormatIsUndefined(old, prop) && ParFormatGetProp(old, prop) == value)
    ParFormatSetProp(format, prop, UndefinedProp);
  else
    ParFormatSetProp(format, prop, value);
}

class TParagraphCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    switch (id) {
      // Commands that open a dialog are handled only while that dialog is registered.
      case cmdParFormat: return GetFormatDialogs().Has(TFormatDialog::Paragraph);
      case cmdTabs: return GetFormatDialogs().Has(TFormatDialog::Tabs);
      case cmdBorders: return GetFormatDialogs().Has(TFormatDialog::Borders);
      case cmdCopyParFormat:
      case cmdPasteParFormat:
      case cmdOpenStyleBox:
      case cmdMoreIndent:
      case cmdLessIndent:
      case cmdMoreOutdent:
      case cmdLessOutdent:
      case cmdFirstLineIndent:
      case cmdSingleSpacing:
      case cmdOneAndHalfSpacing:
      case cmdDoubleSpacing:
      case cmdSpaceBefore:
      case cmdSpaceAfter:
      case cmdSpaceAround:
      case cmdLessSpaceBefore:
      case cmdMoreSpaceBefore:
      case cmdLessSpaceAfter:
      case cmdMoreSpaceAfter:
      case cmdResetParFormat:
      case cmdUpdateStyle:
      case cmdToManualList:
      case cmdToManualList2:
      case cmdRemoveBullets:
      case cmdRemoveNumbering:
      case cmdStartList:
      case cmdResumeList:
      case cmdSelectBulletedList:
      case cmdSelectList2:
      case cmdSelectLevel:
      case cmdSelectLevel2: return true;
      default:
        // Each range relies on its ids being consecutive; Run tests the same ranges and derives
        // values from the distance to the first id.
        return InRange(id, cmdAlignLeft, cmdJustify) || InRange(id, cmdKeepWithNext, cmdNoSpaceSameStyle) ||
               InRange(id, cmdBullets, cmdOutlineList) || InRange(id, cmdPromote, cmdDemote2) ||
               InRange(id, cmdSmallerBullet, cmdLargerNumber);
    }
  }

  void Execute(TCommandId id, const void* value) override {
    TDoc* target = BeginDocumentCommand();
    if (!target) return;
    TDoc& doc = *target;
    // The typing format at the caret survives what the command does.
    const bool keep = DocCore(doc).Mode(mfKeepCurrentFormat);
    // Set and restored here because Run returns from many places, each of which would otherwise
    // have to restore it.
    DocCore(doc).SetMode(mfKeepCurrentFormat, true);
    Run(doc, id, value);
    DocCore(doc).SetMode(mfKeepCurrentFormat, keep);
  }

 private:
  // value: for the list commands, the entry of the gallery's lists of
  // their kind to apply (-1 none); without it they toggle the default.
  static void Run(TDoc& doc, TCommandId id, const void* value) {
    const bool brush = FormatBrushIsTarget(id);
    // The toggles compare with old, and format gathers the result. For the document it starts
    // undefined, so only what a command sets is applied; for the brush it starts as the brush's
    // own, so its other properties stay.
    const TParFormat old = brush ? GetFormatBrush().ParFormat : DocFormats(doc).SelectionParFormat;
    TParFormat format = brush ? GetFormatBrush().ParFormat : UndefinedParFormat();
    auto prop = [&old](int n) { return ParFormatGetProp(old, n); };
    if (InRange(id, cmdAlignLeft, cmdJustify)) {
      SetOrTake(format, old, ppAlignment, id - cmdAlignLeft, brush);
      FireSoundEvent(sndAlignLeft + static_cast<uint32_t>(id - cmdAlignLeft));
    } else if (InRange(id, cmdKeepWithNext, cmdNoSpaceSameStyle)) {
      const int n = FlagProperty(id);
      const int32_t value = prop(n);
      // In the document a mixed flag turns on, and after that 1 and 0 alternate. The brush has a
      // third state: undefined gives 1, 1 gives 0, and 0 gives undefined again.
      ParFormatSetProp(format, n, value == UndefinedProp ? 1 : brush && value == 0 ? UndefinedProp : value != 0 ? 0 : 1);
    } else if (InRange(id, cmdBullets, cmdOutlineList)) {
      if (value)
        ApplyGalleryEntry(doc, id - cmdBullets, *static_cast<const int32_t*>(value));
      else
        ApplyGalleryList(doc, id - cmdBullets);
      return;
    } else if (InRange(id, cmdPromote, cmdDemote2)) {
      const bool promote = id == cmdPromote || id == cmdPromote2;
      // Promoting an item lowers its level number, hence the step down.
      StepParagraphs(doc, promote ? ppkListLevelDown : ppkListLevelUp, 0);
      return;
    } else if (InRange(id, cmdSmallerBullet, cmdLargerNumber)) {
      // cmdSmallerBullet + 1 and cmdLargerNumber pass 1; the other ids of the range pass 0.
      const uint8_t larger = id == cmdSmallerBullet + 1 || id == cmdLargerNumber ? 1 : 0;
      ListCommand(doc, [&] { DocState(doc).DoDataOperation(ocFormatListLevel, const_cast<uint8_t*>(&larger)); });
      return;
    } else {
      switch (id) {
        case cmdParFormat: {
          // The dialog starts from the old values, so what the user leaves alone comes back equal
          // and is dropped on applying. Cancel returns with nothing changed.
          format = old;
          const uint32_t options = brush ? 3 : HeadingSelected(doc) ? 2 : 0;
          if (!GetFormatDialogs().ParFormat(format, options, brush ? 10100 : 10000)) return;
          break;
        }
        case cmdCopyParFormat: {
          std::u16string style;
          const int32_t index = prop(ppStyle);
          // With mixed styles, or an index outside the table, the name stays empty.
          if (index != UndefinedProp && DocFormats(doc).Styles->IsValidIndex(index))
            style = DocFormats(doc).Styles->Style(index)->DisplayName;
          CopyParFormatToBrush(DocFormats(doc).SelectionParFormat, style);
          RefreshFormatBrushSource();
          PendingWork(pwPaletteReread) = 1;
          return;
        }
        // A copied paragraph format goes first; without one the Format Brush's own is used.
        case cmdPasteParFormat: format = ParFormatBrush().Valid ? ParFormatBrush().Format : GetFormatBrush().ParFormat; break;
        case cmdOpenStyleBox:
          // The style box belongs to the command bar, so the command has no effect while the bar
          // is missing or hidden.
          if (TCommandBarBand* band = CommandBarBand(); band && band->Visible()) (void)band->RunCommand(cmdStyleBox);
          return;
        case cmdMoreIndent: StepParagraphs(doc, ppkIndent, kIndentStep); return;
        case cmdLessIndent: StepParagraphs(doc, ppkIndent, -kIndentStep); return;
        case cmdMoreOutdent: StepParagraphs(doc, ppkIndentBody, kIndentStep); return;
        case cmdLessOutdent: StepParagraphs(doc, ppkIndentBody, -kIndentStep); return;
        case cmdFirstLineIndent: {
          const int32_t first = prop(ppFirstIndent);
          // Mixed, zero and negative indents become 720 and positive ones 0: -360 gives 720, and
          // 360 gives 0.
          ParFormatSetProp(format, ppFirstIndent, first == UndefinedProp || first < 1 ? 720 : 0);
          break;
        }
        case cmdSingleSpacing:
        case cmdOneAndHalfSpacing:
        case cmdDoubleSpacing: {
          const int32_t spacing = id == cmdSingleSpacing ? 240 : id == cmdOneAndHalfSpacing ? 360 : 480;
          // Spacing and rule go together. A brush with 360 and rule 1 loses both on
          // cmdOneAndHalfSpacing; one with 360 and another rule gets rule 1 instead.
          if (brush && prop(ppLineSpacing) == spacing && prop(ppLineRule) == 1) {
            ParFormatSetProp(format, ppLineSpacing, UndefinedProp);
            ParFormatSetProp(format, ppLineRule, UndefinedProp);
          } else {
            ParFormatSetProp(format, ppLineSpacing, spacing);
            ParFormatSetProp(format, ppLineRule, 1);
          }
          break;
        }
        case cmdSpaceBefore:
          // Any value other than 240 becomes 240 first, a mixed one included: 120 gives 240, and
          // the next call gives 0. The brush then holds 0 too, not undefined.
          ParFormatSetProp(format, ppSpaceBefore, prop(ppSpaceBefore) == kSpaceStep ? 0 : kSpaceStep);
          break;
        case cmdSpaceAfter: ParFormatSetProp(format, ppSpaceAfter, prop(ppSpaceAfter) == kSpaceStep ? 0 : kSpaceStep); break;
        case cmdSpaceAround: {
          // Turns off only when both sides are 240. With 240 before and 0 after, the first call
          // makes both 240 and the second makes both 0.
          const int32_t value = prop(ppSpaceBefore) == kSpaceStep && prop(ppSpaceAfter) == kSpaceStep ? 0 : kSpaceStep;
          ParFormatSetProp(format, ppSpaceBefore, value);
          ParFormatSetProp(format, ppSpaceAfter, value);
          break;
        }
        case cmdLessSpaceBefore: StepParagraphs(doc, ppkLessSpaceBefore, 0); return;
        case cmdMoreSpaceBefore: StepParagraphs(doc, ppkMoreSpaceBefore, 0); return;
        case cmdLessSpaceAfter: StepParagraphs(doc, ppkLessSpaceAfter, 0); return;
        case cmdMoreSpaceAfter: StepParagraphs(doc, ppkMoreSpaceAfter, 0); return;
        case cmdResetParFormat: {
          const uint8_t paragraphFormatting = 0;
          TCompoundFragment* pars = DocSelection(doc).GetSelectionOrCaretPar();
          DocState(doc).DoValueRangeOperation(ocResetFormatToStyle, pars, nullptr, &paragraphFormatting);
          ReleaseFragment(pars);
          return;
        }
        case cmdTabs: {
          const int32_t undefined = UndefinedProp;
          ExecuteParamCommand(cmdTabsValue, &undefined);
          return;
        }
        case cmdBorders: {
          int32_t borders = prop(ppBorderSet), shading = prop(ppShading);
          // Undefined values are allowed for the brush alone, whose format may leave a property
          // open.
          if (!GetFormatDialogs().Borders(borders, shading, brush)) return;
          ParFormatSetProp(format, ppBorderSet, borders);
          ParFormatSetProp(format, ppShading, shading);
          break;
        }
        case cmdUpdateStyle: {
          const int32_t current = -1;
          DocState(doc).DoDataOperation(ocUpdateStyle, const_cast<int32_t*>(&current));
          return;
        }
        case cmdToManualList:
        case cmdToManualList2: {
          // Lifts the mode that Execute has just set, for this command alone; Execute puts the
          // earlier value back after Run returns.
          DocCore(doc).SetMode(mfKeepCurrentFormat, false);
          if (TAutoList* list = SelectionList(doc)) DocState(doc).DoDataOperation(ocConvertToManualList, list);
          return;
        }
        case cmdRemoveBullets:
        case cmdRemoveNumbering: ListCommand(doc, [&] { DocState(doc).DoSimpleOperation(ocRemoveList); }); return;
        case cmdStartList:
        case cmdResumeList: StartOrResumeList(doc, id == cmdResumeList); return;
        case cmdSelectBulletedList:
        case cmdSelectList2:
        case cmdSelectLevel:
        case cmdSelectLevel2: {
          const TAutoList* list = SelectionList(doc);
          const bool byLevel = id == cmdSelectLevel || id == cmdSelectLevel2;
          // A level of -1 matches every level. By level, a selection with mixed levels gives
          // nothing to look for and the command ends.
          const int32_t level = byLevel ? prop(ppListLevel) : -1;
          if (!list || (byLevel && level == UndefinedProp)) return;
          (void)SelectListParagraphs(doc, list, level, 0);
          MarkUiDirty();
          return;
        }
        default: return;
      }
    }
    // Only commands that built a format arrive here. The brush can take it whole, because it began
    // as a copy of the brush's own.
    if (brush) {
      GetFormatBrush().ParFormat = format;
      RefreshFormatBrushSource();
      return;
    }
    // Values equal to old fall away in this call, so a command that changes nothing starts no
    // operation.
    ApplyParFormat(doc, format, old);
  }
};

// Keeps no state between commands, so one object serves all documents; the family is given its
// address.
TParagraphCommands g_paragraph;

}  // namespace

void RegisterParagraphCommands() { AddCommandFamilyPart(TCommandFamily::Paragraph, &g_paragraph); }
void UnregisterParagraphCommands() { RemoveCommandFamilyPart(TCommandFamily::Paragraph, &g_paragraph); }
