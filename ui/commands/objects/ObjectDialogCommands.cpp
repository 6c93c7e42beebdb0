// The object commands that open a dialog: Picture format and layout,
// Insert horizontal line and its format, Columns, Insert page numbers and
// the page-numbering format.
#include <algorithm>
#include <string>

#include "document/editing/clipboard/Paste.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/editing/shapes/ShapeOperations.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/shapes/Shape.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/PageNumberPlacement.h"
#include "foundation/texts/TextLocalization.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/objects/ObjectDialogs.h"
#include "ui/commands/objects/PictureTargets.h"

namespace {

// General flag: horizontal lines are made without the dialog.
constexpr uint32_t kNoHorizontalLineDialog = 0x8;
constexpr const char* kDefaultHRProps = "{\\sp{\\sn fillColor}{\\sv 8421504}}{\\sp{\\sn alignHR}{\\sv 1}}";
constexpr const char* kHorizRuleProp = "{\\sp{\\sn fHorizRule}{\\sv 1}}";

// The base class answers false to everything, so g_dialogs is never null and the commands are
// unavailable until real dialogs are set.
TObjectDialogs g_none;
TObjectDialogs* g_dialogs = &g_none;

KST_SEAM("ObjectDialogs", [] { return g_dialogs == &g_none; });

// A positive stored width wins; otherwise it is the page less its margins, never below zero. A
// page of 12000 with margins of 1500 and 1000 gives 9500.
int32_t TextWidthOf(const TPageParams& g) {
  return g.TextWidth > 0 ? g.TextWidth : std::max(g.PageWidth - g.LeftMargin - g.RightMargin, 0);
}

// The greatest text width among the sections of the selection, or that of
// the caret's page.
int32_t LargestTextWidth(TDoc& doc) {
  // Zero stands for nothing found yet: without a selection, or when its sections yield no width,
  // the caret's section decides. The result is still zero if that section is missing too.
  int32_t widest = 0;
  if (DocSelection(doc).HasSelection()) {
    TList* sections = DocSections(doc).GetSectionsOfFragment(*DocSelection(doc).Selection);
    for (int i = 0; i < sections->Count(); ++i)
      widest = std::max(widest, TextWidthOf(static_cast<TSection*>(sections->Items(i))->PageParams));
    ReleaseList(sections);
  }
  if (widest <= 0)
    if (const TSection* s = DocSections(doc).GetSectionOfPar(DocSelection(doc).Caret.Pos.Par))
      widest = TextWidthOf(s->PageParams);
  return widest;
}

// Applies changed property copies to their shapes as one picture-format
// step; shapes whose copy equals their properties are left out.
void ApplyShapeProps(TDoc& doc, const std::vector<TShape*>& shapes, const std::vector<TShapeProps>& props) {
  // The changed shapes and data.Props grow together, so an index means the same shape in both.
  std::vector<TShape*> changed;
  TFormatShapesData data;
  for (size_t i = 0; i < shapes.size() && i < props.size(); ++i) {
    if (props[i].Equals(shapes[i]->Props)) continue;
    changed.push_back(shapes[i]);
    data.Props.push_back(props[i]);
  }
  // With nothing changed no operation is dispatched at all.
  if (changed.empty()) return;
  uint8_t kind = fsmProperties;
  DocState(doc).DoValueRangeOperation(ocFormatShapes, &changed, &kind, &data);
}

void FormatPictures(TDoc& doc) {
  const std::vector<TShape*> shapes = TargetPictures(doc, false);
  if (shapes.empty()) return;
  // The dialog edits copies, so cancelling leaves the shapes as they were and ApplyShapeProps can
  // compare old with new.
  std::vector<TShapeProps> props;
  for (TShape* s : shapes) props.push_back(s->Props);
  if (!GetObjectDialogs().Picture(doc, shapes, props)) return;
  ApplyShapeProps(doc, shapes, props);
}

// The default formatting of new lines; a damaged setting reads as the
// built-in default.
TShapeProps NewHorizontalLineProps() {
  TShapeProps props;
  if (!props.LoadPictProps(GeneralOptions.HRProps, kHorizRuleProp)) {
    // Starting again from empty properties keeps anything the failed load had set out of the
    // default.
    props = TShapeProps();
    (void)props.LoadPictProps(kDefaultHRProps, kHorizRuleProp);
  }
  // Set after loading, so the result is marked as a horizontal line whatever the setting held.
  props.SetProp(spHorizRule, 1);
  InitHorizontalLineProps(props);
  return props;
}

// The line is made by pasting: its properties are written into a small RTF text that holds one
// picture, and the paste operation turns that into the shape. With the general flag set, the
// default properties are used as they are.
void InsertHorizontalLine(TDoc& doc) {
  TShapeProps props = NewHorizontalLineProps();
  if (!(GeneralOptions.Flags & kNoHorizontalLineDialog)) {
    TShapeProps edited = props;
    if (!GetObjectDialogs().HorizontalLine(edited, LargestTextWidth(doc))) return;
    props = edited;
    // The dialog may have changed the properties, so they are initialised a second time before
    // they are written out.
    InitHorizontalLineProps(props);
  }
  TMemory rtf;
  rtf.AssignString("{\\rtf1\\ansi{\\pict{\\*\\picprop" + props.ToRtf() + "}}}");
  TPasteData paste;
  paste.Source = psRtfBlock;
  // The paste data only points at the local buffer, which therefore has to outlive the operation
  // below.
  paste.Memory = &rtf;
  DocState(doc).DoDataOperation(ocPasteData, &paste);
}

void FormatHorizontalLines(TDoc& doc) {
  const std::vector<TShape*> lines = TargetPictures(doc, true);
  if (lines.empty()) return;
  // The dialog shows the first line's properties, and on OK that one set goes to all the target
  // lines.
  TShapeProps edited = lines.front()->Props;
  if (!GetObjectDialogs().HorizontalLine(edited, LargestTextWidth(doc))) return;
  InitHorizontalLineProps(edited);
  // If the first line would not change, the command ends here and the other lines keep their own
  // formatting, even where it differs.
  if (edited.Equals(lines.front()->Props)) return;
  ApplyShapeProps(doc, lines, std::vector<TShapeProps>(lines.size(), edited));
}

void InsertPageNumbers(TDoc& doc) {
  TPageNumberPlacement placement = ReadPageNumberPlacement(GeneralOptions.InsPgNum);
  if (!GetObjectDialogs().InsertPageNumbers(doc, placement)) return;
  // The choice is stored before the insertion is tried, so it is remembered even when the
  // insertion is refused; cancelling the dialog stores nothing.
  WritePageNumberPlacement(placement, GeneralOptions.InsPgNum);
  // The call with four arguments is the document operation, not this function.
  if (!InsertPageNumbers(doc, placement.Position, placement.Alignment, placement.FirstPage != 0))
    InfoMsg(Txt(txtPageNumbersRefused));
}

void EditPageNumberFormat(TDoc& doc) {
  const TSection* section = DocSections(doc).GetSectionOfPar(DocSelection(doc).Caret.Pos.Par);
  if (!section) return;
  // The dialog starts from the format and start number of the caret's section and edits a copy, so
  // cancelling changes nothing.
  TPageNumberFormat format{section->PageNumberFormat, section->PageNumberStart};
  if (!GetObjectDialogs().PageNumberFormat(format)) return;
  DocState(doc).DoDataOperation(ocSetPageNumbers, &format);
}

// Handles makes the seven commands available together, by asking whether dialogs are present.
// Execute then fetches the document and sends each command to its function.
class TObjectDialogCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    switch (id) {
      case cmdInsertHorizontalLine:
      case cmdPictureFormat:
      case cmdPictureLayout:
      case cmdHorizontalLineFormat:
      case cmdColumns:
      case cmdPageNumberFormat:
      case cmdInsertPageNumbers: return GetObjectDialogs().Present();
      default: return false;
    }
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* target = BeginDocumentCommand();
    if (!target) return;
    TDoc& doc = *target;
    switch (id) {
      case cmdPictureFormat:
      case cmdPictureLayout: FormatPictures(doc); break;
      case cmdInsertHorizontalLine: InsertHorizontalLine(doc); break;
      case cmdHorizontalLineFormat: FormatHorizontalLines(doc); break;
      // The columns dialog applies its own changes, so its answer is not needed here.
      case cmdColumns: (void)GetObjectDialogs().Columns(doc, false); break;
      case cmdInsertPageNumbers: InsertPageNumbers(doc); break;
      case cmdPageNumberFormat: EditPageNumberFormat(doc); break;
      default: break;
    }
    // Reached after a cancelled dialog as well, since the functions above simply return to the
    // switch.
    UpdateUiNow();
  }
};

TObjectDialogCommands g_commands;

}  // namespace

TObjectDialogs& GetObjectDialogs() { return *g_dialogs; }
// Only the pointer is kept, so the dialogs must stay alive until others, or null, are set.
void SetObjectDialogs(TObjectDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &g_none; }

// The same object joins both families, so it has to be removed from both.
void RegisterObjectDialogCommands() {
  AddCommandFamilyPart(TCommandFamily::Edit, &g_commands);
  AddCommandFamilyPart(TCommandFamily::Object, &g_commands);
}

void UnregisterObjectDialogCommands() {
  RemoveCommandFamilyPart(TCommandFamily::Edit, &g_commands);
  RemoveCommandFamilyPart(TCommandFamily::Object, &g_commands);
}
