// The style tab of the list format dialog: while a style's list format is
// edited, the formats of the other styles, and associating the style with
// one of them.
#include "ui/dialogs/lists/ListFormatDialog.h"

#include <algorithm>

#include "document/editing/clipboard/Paste.h"
#include "document/editing/lists/ListOperations.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DialogCommandBars.h"
#include "foundation/seams/EnlargedPreviews.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/lists/BulletPictureSizeDialog.h"
#include "ui/dialogs/lists/LevelTextEdit.h"
#include "ui/dialogs/lists/ListFormatParts.h"
#include "ui/dialogs/symbols/SymbolDialog.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"
#include "ui/docwindow/lists/ListPreview.h"

namespace {

// The optional caution shown when a style is associated with a format.
constexpr uint8_t kOptMsgStyleListCaution = 29;

}  // namespace

// Prepares the dialog for one style: gathers the distinct list formats that other styles use and
// opens on the style tab when the current format is among them. An invalid style index leaves the
// form as it was.
void TListForm::EditStyle(const TStyleList& styles, int32_t style, TAutoList* current) {
  if (!styles.IsValidIndex(style)) return;
  FStyle = style;
  FStyleName = styles.Style(style)->DisplayName;
  FPreviewOptions->Style = style;
  FStyleFormats.clear();
  for (int32_t i = 0; i < styles.Count(); ++i) {
    // The style itself is skipped, so a match found below means that some other style shares the
    // format.
    if (i == style) continue;
    const int32_t handle = ParFormatGetProp(styles.Style(i)->ParFormat, ppList);
    if (handle == UndefinedProp || handle == 0) continue;
    TAutoList* list = TAutoList::FromHandle(static_cast<uint32_t>(handle));
    if (!list || DocLists(FDoc).IndexOfAutoList(list) < 0) continue;
    // Each format is listed once: if styles 2 and 5 use the same one, it gets a single entry, at
    // the place of style 2.
    if (std::find(FStyleFormats.begin(), FStyleFormats.end(), list) == FStyleFormats.end())
      FStyleFormats.push_back(list);
  }
  FStyleCurrent = current && DocLists(FDoc).IndexOfAutoList(current) >= 0 ? current : nullptr;
  FCurrentShared =
      FStyleCurrent && std::find(FStyleFormats.begin(), FStyleFormats.end(), FStyleCurrent) != FStyleFormats.end();
  // A shared format counts as an association from the start; one that this style alone uses leaves
  // FAssociated null.
  FAssociated = FCurrentShared ? FStyleCurrent : nullptr;
  FStyleTab = FCurrentShared;
  const std::string name = Utf16ToUtf8(FStyleName);
  if (TControl* button = CommandButton(lfcAssociate)) button->Hint = ::Format(Txt(txtListCmdAssociate), {name});
  if (TControl* button = CommandButton(lfcDissociate)) button->Hint = ::Format(Txt(txtListCmdDissociate), {name});
  Refresh();
}

// The associated format wins, then the current one if no other style uses it. Null comes back when
// there is no current format or when a shared one has been dissociated.
TAutoList* TListForm::ResultTarget() const {
  if (FAssociated) return FAssociated;
  return FStyleCurrent && !FCurrentShared ? FStyleCurrent : nullptr;
}

void TListForm::ShowStyleTab(bool on) {
  // Without formats from other styles the tab has nothing to list, so the request becomes one to
  // switch it off.
  if (on && FStyleFormats.empty()) on = false;
  if (FStyleTab == on) return;
  FStyleTab = on;
  Refresh();
}

void TListForm::AssociateStyle() {
  if (!FStyleTab) return;
  TAutoList* format = HighlightedGalleryList();
  if (!format) return;
  FAssociated = format;
  const int kind = format->GetKind();
  // Editing goes on in a copy and not in the chosen format, which FAssociated still points to.
  std::unique_ptr<TAutoList> copy = NewAutoList();
  copy->Assign(*format);
  copy->Document = &FDoc;
  FWorking[kind] = std::move(copy);
  // Must follow the move: FWorking owns the copy, and its earlier entry for this kind is gone by
  // now.
  FEdited = FWorking[kind].get();
  if (kind == lkOutline)
    StoreOutlineLevels(*FEdited);
  else
    FLevel = 0;
  Refresh();
  ShowOptionalMessageFmtW(Txt(txtOptStyleListFormatCaution), FStyleName, mkInformation, kOptMsgStyleListCaution);
}

// Drops the link but leaves the working copy in place. If the current format was shared,
// ResultTarget returns null from here on.
void TListForm::DissociateStyle() {
  if (!FAssociated) return;
  FAssociated = nullptr;
  FStyleTab = false;
  Refresh();
}

void TListForm::ListBoxCommand() { ExecuteCommand(FStyleTab ? lfcAssociate : lfcLoad); }
