#include "ui/commands/mainwindow/ZoomCommands.h"

#include <algorithm>
#include <cstring>

#include "document/files/pipeline/DocDispFlags.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/mainwindow/SideBySide.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/ZoomStep.h"

namespace {

// The tool band's zoom list drops down; without a band showing one, the
// Zoom dialog opens instead.
void OpenZoomList() {
  TCommandBarBand* band = CommandBarBand();
  if (band && band->Visible() && band->RunCommand(cmdZoomBox)) return;
  ExecuteCommand(cmdZoomDialog);
}

// Applies a zoom value to the command's document: a fit kind, or a
// percentage limited to 10..500 without one.
void SetZoomValue(int32_t value) {
  TDoc* doc = GetCommandTargetDoc();
  if (!doc) return;
  const uint8_t oldFit = DocView(*doc).FitMode;
  const uint8_t fit = static_cast<uint8_t>(std::clamp<int32_t>(static_cast<int32_t>(value >> 16), 0, zfTwoPages));
  if (fit != zfNone) {
    DocView(*doc).SetZoomMode(fit);
  } else {
    DocView(*doc).FitMode = zfNone;
    DocView(*doc).SetZoom(std::clamp<int32_t>(value & 0xFFFF, MinZoom, MaxZoom));
  }
  // Rulers and scroll bars follow a new fit kind.
  if (DocView(*doc).FitMode != oldFit)
    if (TDocForm* form = DocFormOf(doc)) form->Relayout();
  // Side by side: a pair that scrolls together zooms together, and the
  // zoom of the first (or of either, scrolling together) is the one the
  // next side-by-side view starts with.
  if (DocDispFlags() & ddfSideBySide) {
    TDoc* first = SideBySideFirst();
    TDoc* second = SideBySideSecond();
    const bool together = (GeneralOptions.Flags & gfSyncScrolling) != 0;
    if (together && (doc == first || doc == second)) {
      TDoc* other = doc == first ? second : first;
      if (other) {
        uint8_t record[3];
        const uint16_t percent = static_cast<uint16_t>(DocZoom(*doc).Zoom);
        std::memcpy(record, &percent, sizeof percent);
        record[2] = DocView(*doc).FitMode;
        DocDispFlags() &= static_cast<uint16_t>(~ddfSideBySide);
        PushCommandTargetDoc(other);
        ExecuteParamCommand(cmdZoomBox, record);
        PopCommandTargetDoc();
        DocDispFlags() |= ddfSideBySide;
      }
    }
    if (doc == first || (doc == second && together)) {
      GeneralOptions.SideBySideZoom = DocZoom(*doc).Zoom;
      GeneralOptions.SideBySideZoomKind = DocView(*doc).FitMode;
    }
  }
  UpdateUiNow();
}

// One step in or out keeping the record's window point in place; the other
// member of a side-by-side pair follows through 206100.
void ZoomStep(const TZoomStepRecord& record) {
  TDoc* doc = GetCommandTargetDoc();
  if (!doc) return;
  const int32_t present = DocZoom(*doc).Zoom;
  const int64_t wanted = int64_t{present} + (record.ZoomIn ? int64_t{record.Step} : -int64_t{record.Step});
  const auto zoom = static_cast<int32_t>(std::clamp<int64_t>(wanted, MinZoom, MaxZoom));
  if (zoom == present) return;
  const uint8_t oldFit = DocView(*doc).FitMode;
  DocView(*doc).FitMode = zfNone;
  TDocForm* form = DocFormOf(doc);
  if (form)
    form->ZoomKeepingPoint(zoom, record);
  else
    DocView(*doc).SetZoom(zoom);
  if (DocView(*doc).FitMode != oldFit && form) form->Relayout();
  if (DocDispFlags() & ddfSideBySide) {
    uint8_t value[3];
    const auto percent = static_cast<uint16_t>(DocZoom(*doc).Zoom);
    std::memcpy(value, &percent, sizeof percent);
    value[2] = DocView(*doc).FitMode;
    ExecuteParamCommand(cmdZoomBox, value);
  }
  UpdateUiNow();
}

class TViewZoomCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return (id >= cmdZoomPageWidth && id <= cmdZoom100) || id == cmdZoomOut || id == cmdZoomIn || id == cmdOpenZoomList;
  }
  void Execute(TCommandId id, const void*) override {
    if (id == cmdOpenZoomList) {
      OpenZoomList();
      return;
    }
    int32_t value = 100;
    if (id == cmdZoomOut || id == cmdZoomIn) {
      TDoc* doc = GetCommandTargetDoc();
      if (!doc) return;
      const int32_t zoom =
          std::clamp(DocZoom(*doc).Zoom + (id == cmdZoomIn ? kZoomCommandStep : -kZoomCommandStep), MinZoom, MaxZoom);
      if (zoom == DocZoom(*doc).Zoom && DocView(*doc).FitMode == zfNone) return;
      value = zoom;
    } else if (id != cmdZoom100) {
      value = (id - cmdZoomPageWidth + 1) << 16;
    }
    ExecuteParamCommand(cmdZoomBox, &value);
  }
};

class TZoomValueCommand : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdZoomBox || id == cmdZoomStep; }
  void Execute(TCommandId id, const void* value) override {
    if (!value) return;
    if (id == cmdZoomStep) {
      ZoomStep(*static_cast<const TZoomStepRecord*>(value));
      return;
    }
    // The record: the percentage (16 bits), then the fit kind (a byte); a
    // caller may hand a 32-bit zoom value, whose top byte is not read.
    const auto* bytes = static_cast<const uint8_t*>(value);
    uint16_t zoom = 0;
    std::memcpy(&zoom, bytes, sizeof zoom);
    SetZoomValue(static_cast<int32_t>(zoom) | static_cast<int32_t>(bytes[2]) << 16);
  }
};

TViewZoomCommands g_view;
TZoomValueCommand g_value;

}  // namespace

void RegisterZoomCommands() {
  AddCommandFamilyPart(TCommandFamily::View, &g_view);
  AddCommandFamilyPart(TCommandFamily::DropDown, &g_value);
}

void UnregisterZoomCommands() {
  RemoveCommandFamilyPart(TCommandFamily::View, &g_view);
  RemoveCommandFamilyPart(TCommandFamily::DropDown, &g_value);
}
