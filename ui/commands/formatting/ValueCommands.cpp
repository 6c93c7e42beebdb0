/*
 * Applies a value picked in a drop-down to the selected text, or, for styles and character
 * properties, to the Format Brush while it is on. The one executor registered at the end gets a
 * command id and an untyped pointer; the id alone decides whether that is read as a 32-bit number
 * or a UTF-16 string. Handlers turn the value into a style index, a tab request, an outline level
 * or a character format with a single property set, and pass it on to an editing operation.
 * UndefinedProp stands for "no value" throughout.
 */
#include "ui/commands/formatting/ValueCommands.h"

#include <algorithm>
#include <memory>
#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/managers/FontManager.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "ui/commands/board/HeadingOutline.h"
#include "ui/commands/formatting/FormatCommandSupport.h"
#include "ui/commands/formatting/FormatDialogs.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"

namespace {

int32_t Int32Value(const void* value) { return value ? *static_cast<const int32_t*>(value) : UndefinedProp; }

std::u16string NameValue(const void* value) {
  return value ? *static_cast<const std::u16string*>(value) : std::u16string();
}

// A new style named so, holding the selection's formats, based on the
// selection's style; the copy of the document's style list that holds it
// goes into the info.  The new style's index.
int32_t AddSelectionAsStyle(TDoc& doc, TFormatStyleListInfo& info, const std::u16string& name) {
  // The work happens on a copy, so the document's own list is untouched until the operation that
  // receives the info runs.
  auto styles = std::make_unique<TStyleList>(&doc);
  styles->Assign(*DocFormats(doc).Styles);
  const int32_t current = ParFormatGetProp(DocFormats(doc).SelectionParFormat, ppStyle);
  const bool defined = current != UndefinedProp && DocFormats(doc).Styles->IsValidIndex(current);
  TStyle* style = styles->NewStyle();
  style->InternalName = name;
  style->DisplayName = name;
  style->CharFormat = DocFormats(doc).CurrentCharFormat;
  style->ParFormat = DocFormats(doc).SelectionParFormat;
  // A selection without one valid style of its own bases the new style on style 0.
  style->BasedOn = defined ? current : 0;
  // Taken before Append, the count is the index the new style is about to get, so the style can
  // name itself: with 12 styles the new one is 12.
  const int32_t index = styles->Count();
  ParFormatSetProp(style->ParFormat, ppStyle, index);
  style->Next = index;
  // The new style is followed by itself unless the current style leads elsewhere. If current style
  // 3 has Next 0, the new style gets 0; if it has Next 3, the new style keeps its own index.
  if (defined && DocFormats(doc).Styles->Style(current)->Next != current)
    style->Next = DocFormats(doc).Styles->Style(current)->Next;
  styles->Append(style);
  GetStyleManager().LocalizeStyleNames(*styles);
  // From here the info carries the list as a raw pointer; ApplyStyleByName either deletes it
  // (brush) or passes it on with the info.
  info.Styles = styles.release();
  info.Names.push_back(name);
  PendingWork(pwCommandBars) = 1;
  return index;
}

// 209050: the style of the name on the selected paragraphs; an unknown name
// may become a new style made from the selection.
void ApplyStyleByName(TDoc& doc, const std::u16string& name) {
  const bool brush = GetMouseFormatTool() == mftFormatBrush;
  auto info = std::make_unique<TFormatStyleListInfo>(nullptr);
  // Without the brush an empty name always ends the command, with a message only if the selection
  // has a defined style. With the brush on, an empty name skips both the lookup and the question.
  if (!brush || !name.empty()) {
    if (name.empty()) {
      if (ParFormatGetProp(DocFormats(doc).SelectionParFormat, ppStyle) != UndefinedProp)
        (void)ShowValueCannotBeBlank();
      return;
    }
    info->StyleToApply = DocFormats(doc).Styles->FindByName(name);
    if (info->StyleToApply < 0) {
      if (ShowOptionalMessageFmtW(Txt(txtOptAddAbsentStyle), name, mkConfirm, kOptMsgAddAbsentStyle) != idYes) return;
      info->StyleToApply = AddSelectionAsStyle(doc, *info, name);
    }
  }
  if (brush) {
    // The brush takes the style's paragraph format and name, and no
    // character format of its own.
    const TStyleList& styles = info->Styles ? *info->Styles : *DocFormats(doc).Styles;
    TFormatBrush& b = GetFormatBrush();
    b.ParFormat = styles.IsValidIndex(info->StyleToApply) ? styles.Style(info->StyleToApply)->ParFormat
                                                          : UndefinedParFormat();
    b.StyleName = name;
    b.CharFormat = UndefinedCharFormat();
    RefreshFormatBrushSource();
    // This must come after the last use of styles, which may refer to this very list. The pointer
    // is null when no style was added, and then delete does nothing.
    delete info->Styles;
    return;
  }
  // The info is released to the operation, so it must not be used here afterwards.
  DocState(doc).DoDataOperation(ocApplyStyleListChanges, info.release());
  GetStyleManager().LocalizeStyleNames(*DocFormats(doc).Styles);
}

// 209100: the Tabs dialog on the document's default interval and the
// selection's tab table.
void EditTabs(TDoc& doc, int32_t position) {
  TFormatTabsRequest request{DocFormats(doc).DefaultTabInterval,
                             ParFormatGetProp(DocFormats(doc).SelectionParFormat, ppTabTable)};
  // The tab manager is asked for this table below, so an undefined table is replaced by table 0
  // first.
  if (request.TabTable == UndefinedProp) request.TabTable = 0;
  // The dialog selects the stop at the position (a ruler's stop).
  const int preselected =
      position == UndefinedProp ? -1 : IndexOfTabPos(GetTabManager().Get(request.TabTable), position);
  if (!GetFormatDialogs().Tabs(request, preselected)) return;
  // The request lives in this stack frame, so its address is good only for the length of the call.
  DocState(doc).DoDataOperation(ocFormatTabs, &request);
}

// 212100 to 212500: one character property from a box or a drop-down.
void SetCharProperty(TDoc& doc, TCommandId id, const void* value) {
  const bool brush = IsFormatBrushOn() && IsFormatBrushCommand(id);
  // The brush starts from its present format and keeps its other properties. For the document all
  // else stays undefined, so only the one property is applied.
  TCharFormat format = brush ? GetFormatBrush().CharFormat : UndefinedCharFormat();
  switch (id) {
    case cmdFontNameBox: {
      const std::u16string name = NameValue(value);
      // Cleared first, so that an empty or unknown font name leaves the font undefined and not at
      // the brush's former font.
      format[cpFont] = UndefinedProp;
      if (!name.empty())
        if (TRegFont* font = FindFontByName(name, DEFAULT_CHARSET)) format[cpFont] = font->Handle;
      break;
    }
    case cmdFontSizeBox: {
      const int32_t size = Int32Value(value);
      // In half-points the range is 1 to 1000 points: 24 gives 12 points, while 1 or 2001 leaves
      // the size undefined.
      format[cpSize] = size >= 2 && size <= 2000 ? size : UndefinedProp;
      break;
    }
    default: {
      // Every id without a case of its own ends here, and the last choice is the underline colour.
      // A new command added to Handles needs its own branch, or it would set that colour.
      const int prop = id == cmdFontColorValue ? cpColor : id == cmdUnderlineKindBox ? cpUnderline : cpUnderlineColor;
      const int32_t v = Int32Value(value);
      format[prop] = v == -1 ? UndefinedProp : v;
      break;
    }
  }
  if (brush) {
    SetBrushCharFormat(format);
    return;
  }
  ApplyCharFormat(doc, format);
}

// Handles and Execute have to agree on the ids, since Execute sends whatever it doesn't know to
// SetCharProperty. The Tabs command counts as handled only while a Tabs dialog is available.
class TFormatValueCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    switch (id) {
      case cmdTabsValue: return GetFormatDialogs().Has(TFormatDialog::Tabs);
      case cmdStyleBox:
      case cmdOutlineLevelBox:
      case cmdFontNameBox:
      case cmdFontSizeBox:
      case cmdFontColorValue:
      case cmdUnderlineKindBox:
      case cmdUnderlineColorValue: return true;
      default: return false;
    }
  }
  void Execute(TCommandId id, const void* value) override {
    TDoc* doc = BeginDocumentCommand();
    if (!doc) return;
    switch (id) {
      case cmdStyleBox: ApplyStyleByName(*doc, NameValue(value)); break;
      case cmdTabsValue: EditTabs(*doc, Int32Value(value)); break;
      case cmdOutlineLevelBox: {
        const int32_t level = Int32Value(value);
        if (level < 0 || level > 9) return;
        // The selected paragraphs (the caret's without a selection).
        int32_t first = DocSelection(*doc).Caret.Pos.Par, last = first;
        // Runs from the start of the first selected range to the end of the last, so paragraphs
        // between separate ranges are included: ranges 3 to 4 and 8 to 8 give 3 to 8. The swap
        // covers ranges listed in the opposite order.
        if (DocSelection(*doc).HasSelection()) {
          first = DocSelection(*doc).Selection->GetItem(0)->Start.Pos.Par;
          last = DocSelection(*doc).Selection->GetItem(DocSelection(*doc).Selection->Count() - 1)->End.Pos.Par;
          if (last < first) std::swap(first, last);
        }
        if (SetParagraphOutlineLevel(*doc, first, last, level, GetOperationCodeInfo(ocFormatParagraphs).NameIndex))
          MarkUiDirty();
        break;
      }
      default: SetCharProperty(*doc, id, value); break;
    }
  }
};

TFormatValueCommands g_values;

}  // namespace

// The family is given the address of a file-level object, which outlives the registration.
void RegisterFormatValueCommands() { AddCommandFamilyPart(TCommandFamily::DropDown, &g_values); }
void UnregisterFormatValueCommands() { RemoveCommandFamilyPart(TCommandFamily::DropDown, &g_values); }
