/*
 * Gives the program's forms their shared handling of closing, help, button rows, floating and
 * pop-ups. A standard dialog owns a button row whose clicks arrive at the virtual DlgButtonClick;
 * CloseQuery finds that row again among the form's components, so the close box and the Cancel
 * button end in the same handler. WndProc overrides act on help and clipboard messages ahead of
 * TForm. The free functions run a dialog modally and fit window sizes to the task bar.
 */
#include "foundation/forms/BaseForms.h"

#include <algorithm>

#include "foundation/seams/HelpService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/controls/ValidCmp.h"
#include "platform/controls/FormLayout.h"
#include "platform/system/SystemInfo.h"

// ---------------------------------------------------------------- TFormEx

TFormEx::TFormEx(TComponent* owner, const std::vector<std::string>& classChain) : TForm(owner) {
  if (!classChain.empty()) LocalizeFormOnCreate(this, classChain);
}

// Covers only edits the form owns as components, and stops at the first failure so that one
// warning shows at a time.
bool TFormEx::ValidateChildEdits() {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* e = dynamic_cast<TValEdit*>(Components(i)))
      if (!e->ValidateOrBlank()) return false;
  return true;
}

bool TFormEx::CloseQuery() {
  if (ModalResult() == mrCancel) {
    for (int i = ComponentCount() - 1; i >= 0; --i) {
      auto* row = dynamic_cast<TDlgButtons*>(Components(i));
      if (!row || !row->Button(dbkCancel)) continue;
      // When the button itself began the close, LastClicked is already dbkCancel; clicking it
      // again would run its handler twice.
      if (row->LastClicked != dbkCancel) {
        // Closed some other way (the close box): handle it as Cancel.
        row->Button(dbkCancel)->Click();
        // The Cancel handler refuses the close by setting the modal result back to mrNone.
        if (ModalResult() == mrNone) return false;
      }
      break;
    }
  }
  return TForm::CloseQuery();
}

void TFormEx::FitToControls() { FitControlsToCaptions(this, ScaleByDpi(4)); }

void TFormEx::WndProc(TMessage& msg) {
  if (msg.Msg == WM_HELP) {
    // F1 names the context of the control it was pressed in.
    const uint32_t context = msg.LParam > 0 ? static_cast<uint32_t>(msg.LParam) : HelpContext();
    if (context) GetHelpService().ShowContextHelp(context);
    return;
  }
  // The system uses the low four bits of a WM_SYSCOMMAND code itself, so they are masked off:
  // 0xF181 still matches 0xF180.
  if (msg.Msg == WM_SYSCOMMAND && (msg.WParam & 0xFFF0) == SC_CONTEXTHELP) {
    SendMessage(Handle(), WM_HELP);
    return;
  }
  TForm::WndProc(msg);
}

// ---------------------------------------------------------------- TStdDlgForm

TStdDlgForm::TStdDlgForm(TComponent* owner, const std::vector<std::string>& classChain)
    : TFormEx(owner, classChain), FDlgButtons(new TDlgButtons(this)) {
  FDlgButtons->OnButtonClick = [this](TDlgButton* b) { DlgButtonClick(b); };
  // Also creates the buttons, as ScaleMetrics ends in Rebuild; the base constructor has read the
  // form data by then.
  FDlgButtons->ScaleMetrics();
}

void TStdDlgForm::DlgButtonClick(TControl* sender) {
  if (!dynamic_cast<TDlgButton*>(sender)) SetModalResult(mrOk);
}

void TStdDlgForm::FitToControls() {
  TFormEx::FitToControls();
  TDlgButtons& row = *FDlgButtons;
  row.PlaceButtons();
  const TRect buttons = row.RowRect();
  if (buttons.Width() <= 0) return;
  // The row's band: from the left of its first button (and the spacing
  // before it) to the right edge, from above its top to the bottom.
  const TRect band = Rect(buttons.Left - row.Spacing, buttons.Top - row.Spacing, ClientWidth(), ClientHeight());
  int32_t grow = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl* c = Controls(i);
    // Controls kept at the bottom edge move down with it.
    if (!c->Visible() || c->Align != TAlign::alNone || (c->Anchors & akBottom) || dynamic_cast<const TDlgButton*>(c))
      continue;
    const TRect r = c->BoundsRect();
    // Example with unscaled metrics and a client height of 200: the row's top is 170 and the
    // band's 164. A control ending at 180 gives a growth of 16, which moves the band's top to 180,
    // just below it. Touching edges do not count as overlap.
    if (r.Left < band.Right && band.Left < r.Right && r.Top < band.Bottom && band.Top < r.Bottom)
      grow = std::max(grow, r.Bottom - band.Top);
  }
  if (grow <= 0) return;
  SetClientSize(ClientWidth(), ClientHeight() + grow);
  row.PlaceButtons();
}

// ---------------------------------------------------------------- TFloatingNonModalForm

void TFloatingNonModalForm::ShowFloating(TFloatingNonModalForm* form, bool show) {
  if (!form) return;
  if (form->Visible()) {
    // Asked for again (its hot key): it comes back above the other windows.
    if (show) form->BringToFront();
    return;
  }
  // Placed is set even when show is false, so a form can be positioned while hidden; later calls
  // leave it where it is.
  if (!form->Placed) {
    GetMainWindowService().PlaceFormAtBottom(form, form->BottomOffset);
    form->Placed = true;
  }
  if (show) {
    form->Show();
    form->BringToFront();
  }
}

// ---------------------------------------------------------------- TCommandForm

void TCommandForm::WndProc(TMessage& msg) {
  // Cleared first so that a non-zero result afterwards can only mean the clipboard message was
  // handled.
  msg.Result = 0;
  GetMainWindowService().HandleClipboardMessage(msg);
  const intptr_t handled = msg.Result;
  TForm::WndProc(msg);
  // TForm sees the message in either case and may overwrite the result, so the earlier answer is
  // put back.
  if (handled) msg.Result = handled;
}

// ---------------------------------------------------------------- pop-ups

TShadowedForm::TShadowedForm(TComponent* owner) : TForm(owner) {}

TPopupStayOnTopForm::TPopupStayOnTopForm(TComponent* owner) : TShadowedForm(owner) {
  SetStayOnTop(true);
  OnDeactivate = [this](TForm*) { Release(); };
}

void TPopupStayOnTopForm::CancelMode() { Release(); }

// ---------------------------------------------------------------- helpers

bool ExecuteDialogClass(const std::function<TForm*(TComponent*)>& create) {
  // With no owner, the form is freed only here, on the normal path and when ShowModal throws.
  TForm* form = create(nullptr);
  TModalResult r = mrCancel;
  try {
    r = form->ShowModal();
  } catch (...) {
    delete form;
    throw;
  }
  delete form;
  return r == mrOk;
}

int32_t GetMaxFormHeight() {
  const TScreenMetrics& m = ScreenMetrics();
  const int32_t h = m.MonitorRect.Height();
  // A monitor of 1080 with a work area of 1040 gives 1080 - 2 * 40 = 1000, so a form centred on
  // the monitor keeps 40 free above and below.
  return h - 2 * (h - m.WorkArea.Height());
}

// At the left and top edges the origin moves as the size shrinks, which keeps the opposite edge in
// place.
void KeepAutoHideTaskbarReachable(int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  switch (GetAutoHideTaskbarEdge()) {
    case TTaskbarEdge::tbeLeft:
      x += 1;
      width -= 1;
      break;
    case TTaskbarEdge::tbeTop:
      y += 1;
      height -= 1;
      break;
    case TTaskbarEdge::tbeRight:
      width -= 1;
      break;
    case TTaskbarEdge::tbeBottom:
      height -= 1;
      break;
    case TTaskbarEdge::tbeNone:
      break;
  }
}
