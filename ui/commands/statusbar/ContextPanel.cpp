/*
 * Draws a tinted hypertext strip and turns its links into actions on the active document. The
 * hyper box reports clicks, hints and hover changes, and the constructor's callbacks pass the link
 * ids on to LinkClick, LinkHint and HotLinkChanged. The text itself is set from outside through
 * Box(), so the ids handled here must match the ids written into that text.
 */
#include "ui/commands/statusbar/ContextPanel.h"

#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocumentView.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/HelpService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/Menus.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuLoader.h"

namespace {

// Edit "Flags": the Enter key selects the highlighted instances; hovering
// the instances link previews them not.
constexpr uint32_t efEnterSelectsInstances = 1u << 18;
constexpr uint32_t efNoHoverPreview = 1u << 19;
constexpr uint32_t kInstancesHelpTopic = 234000;

}  // namespace

TContextPanel::TContextPanel(TComponent* owner) : TCustomControl(owner) {
  // Like the rest of the status bar, a click on it leaves the keyboard with
  // the document.
  SetFocusable(false);
  FBox = new THyperBox(this);
  FBox->SetParent(this);
  FBox->BackColor = RGBColor(255, 255, 192);
  FBox->Border = false;
  FBox->OnLinkClick = [this](THyperBox*, const THyperBoxHLink& link, TPoint p, bool) {
    // The popup point lies 10 pixels left of the click and at the top edge of the box, whatever
    // the height of the click.
    LinkClick(link.Id1, FBox->ClientToScreen(TPoint{p.X - 10, 0}));
  };
  FBox->OnLinkHint = [](THyperBox*, const THyperBoxHLink& link, std::string& hint) { hint = LinkHint(link.Id1); };
  FBox->OnHotLinkChange = [this](THyperBox*) {
    // No hot link is reported as id 0, which no case uses, so HotLinkChanged then ends a running
    // preview.
    const THyperBoxHLink* hot = FBox->HotLink();
    HotLinkChanged(hot ? hot->Id1 : 0);
  };
}

void TContextPanel::Paint() {
  TCanvas& c = Canvas();
  // The division drops the remainder: 144 dpi still gives a frame of 1 pixel, 192 dpi gives 2. The
  // frame is drawn as that many nested one-pixel rectangles.
  const int32_t g = std::max(1, UiMetrics.Dpi / 96);
  const TRect r = ClientRect();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = RGBColor(208, 128, 128);
  for (int32_t i = 0; i < g; ++i) c.FrameRect(TRect{r.Left + i, r.Top + i, r.Right - i, r.Bottom - i});
}

void TContextPanel::LinkClick(int32_t id, TPoint screen) {
  TDoc* doc = GetActiveDoc();
  if (!doc) return;
  switch (id) {
    case 1: DocFormats(*doc).SelectOccurrences(); break;
    case 2:
      if (TPopupMenu* menu = GetPopupMenu(FInstancesMenu, "SELINSTANCES", this)) menu->Popup(screen.X, screen.Y);
      break;
    case 3: GetHelpService().ShowContextHelp(kInstancesHelpTopic); break;
    default:
      // Close: the highlighting ends.
      FormatRunState(*doc).ScanState = -1;
      GetDocViewService().Repaint(*doc);
      GetMainWindowService().MarkUiDirty();
      break;
  }
}

std::string TContextPanel::LinkHint(int32_t id) {
  switch (id) {
    case 1: {
      std::string hint = Txt(txtCpHintSelectAll);
      if (EditOptions.Flags & efEnterSelectsInstances) hint += Txt(txtCpHintEnterKey);
      return hint;
    }
    case 2: return Txt(txtCpHintOptions);
    case 3: return GetCommandManager().GetCommandCaption(cmdHelpContents, ccEmptyIfUnknown);
    default: return Txt(txtCpHintClose);
  }
}

void TContextPanel::HotLinkChanged(int32_t hotId) {
  // The refresh rebuilds the panel's text itself.
  if (PendingWork(pwUiRunning)) return;
  TDoc* doc = GetActiveDoc();
  if (!doc) return;
  // The preview starts only for link 1 and only while the option flag is clear. Other ids, and
  // link 1 with the flag set, cancel it.
  if (!(EditOptions.Flags & efNoHoverPreview) && hotId == 1) {
    TFormatRunState& state = FormatRunState(*doc);
    DocFormats(*doc).BeginRangePreview(state.Occurrences, TTextRange{}, false);
  } else {
    DocFormats(*doc).CancelRangePreview();
  }
}
