#include "ui/commands/mainwindow/MainForm.h"
#include "foundation/CommandIds.h"
#include "ui/commands/mainwindow/MainWindowPlacement.h"

#include <algorithm>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/TypingAnimation.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/CommandLine.h"
#include "foundation/startup/Startup.h"
#include "foundation/startup/UserActivity.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/input/App.h"
#include "platform/system/Clipboard.h"
#include "ui/commands/forms/WritingTarget.h"
#include "ui/commands/mainwindow/MainCommandHost.h"
#include "ui/commands/mainwindow/MainWindowClosing.h"
#include "ui/commands/mainwindow/MainWindowLayout.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/mainwindow/ToolbarUi.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/commands/statusbar/StatusBarServices.h"
#include "ui/commands/statusbar/StatusFacts.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/DialogCommandBars.h"
#include "ui/commands/toolbars/FloatingToolbar.h"
#include "ui/commands/statusbar/WordCounts.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

TMainForm* g_mainForm = nullptr;

}  // namespace

bool IsAcceptableRequestPath(const std::string& path) {
  // A file name may hold any byte but NUL (line breaks and bytes that are
  // no UTF-8 included): every name the system can open is carried.
  return !path.empty() && path[0] == '/' && path.size() <= kMaxRequestPathBytes && path.find('\0') == std::string::npos;
}

TMainForm* GetMainForm() { return g_mainForm; }

TForm* CreateMainForm() { return new TMainForm(); }

bool IsStatusBarVisible() {
  TMainForm* form = g_mainForm;
  return form && form->StatusBar() && form->StatusBar()->Visible();
}

TMainForm::TMainForm() : TCommandForm(nullptr) {
  Name = "MainForm";
  SetCaption(ApplicationTitle);
  SetClientSize(ScaleByDpi(592), ScaleByDpi(434));
  // The main menu is built into this form by the start-up's CreateMenus;
  // the tool band comes first among the children, then the status bar.
  CreateCommandBarBand(*this);
  FStatusBar = new TStatusBar(this);
  FStatusBar->SetParent(this);
  FStatusBar->FieldSet = ViewOptions.SBarPanels3 ? ViewOptions.SBarPanels3 : kDefaultStatusFields;
  FStatusBar->FieldSet |= 1u << sbNotifications;
  FStatusBar->OnWritingTarget = [] {
    TDoc* doc = GetActiveDoc();
    if (!doc) return;
    // A reached target is cleared before the dialog opens.
    if (DocInfo(*doc).WritingTargetProgress == kTargetReached) {
      DocInfo(*doc).WritingTargetAmount = 0;
      DocInfo(*doc).WritingTargetProgress = 0;
      ::MarkUiDirty();
    }
    ExecuteWritingTargetDialog(*doc);
  };
  AlignControls();
  SetDropTarget((EditOptions.Flags & 1) != 0);

  g_mainForm = this;
  SetMainWindowService(this);
  RegisterMainCommandHost();
  RegisterToolbarUi();
  RegisterEnlargedPreviewHost();
  RegisterDialogCommandBarHost();
  RegisterMainWindowPlacement();
  SetInstanceRequestHandler(this);
  StartInstanceListener();
  AddClipboardFormatListener(Handle());
  if (Application) {
    // While a typed character animates, idle work goes on without waiting
    // for a message, so that its frames follow each other closely.
    Application->OnIdle = [this](bool& done) {
      AppIdle();
      if (AnimatingDocument()) done = false;
    };
    Application->OnException = [this](const std::exception& error) { AppException(error); };
  }
  LastSafeguardPass = GetTickCount31();
  // The spelling, indicator and ticker timers start when they have work;
  // the main timer slows down at rest.
  SetTimer(Handle(), mtMain, FMainTimerMs = kMainTimerBusyMs);
  SetTimer(Handle(), mtFontCache, 10000);
}

TMainForm::~TMainForm() {
  FClosing = true;
  for (uint32_t id : {mtMain, mtFontCache, mtSpelling, mtSpellIcon, mtMiddleScroll, mtTicker}) KillTimer(Handle(), id);
  StopInstanceListener();
  RemoveClipboardFormatListener(Handle());
  if (&GetInstanceRequestHandler() == this) SetInstanceRequestHandler(nullptr);
  if (&GetMainWindowService() == this) SetMainWindowService(nullptr);
  UnregisterMainCommandHost();
  UnregisterToolbarUi();
  UnregisterEnlargedPreviewHost();
  UnregisterDialogCommandBarHost();
  UnregisterMainWindowPlacement();
  if (Application) {
    Application->OnIdle = nullptr;
    Application->OnException = nullptr;
  }
  DestroyCommandBarBand();
  if (g_mainForm == this) g_mainForm = nullptr;
}

void TMainForm::WndProc(TMessage& msg) {
  switch (msg.Msg) {
    case WM_STARTUP_DONE:
      StartupDone();
      msg.Result = 0;
      return;
    case WM_TIMER:
      TimerStep(static_cast<uint32_t>(msg.WParam));
      msg.Result = 0;
      return;
    case WM_CLIPBOARDUPDATE:
      if (!Application || !Application->Terminated()) NoteClipboardChanged();
      msg.Result = 0;
      return;
    default: TCommandForm::WndProc(msg);
  }
}

bool TMainForm::CloseQuery() {
  // The documents are closed by the shut-down; each change is asked about
  // first, and Cancel keeps the program running.
  if (!TCommandForm::CloseQuery() || !QueryCloseDocuments()) return false;
  // The window closes from its ordinary place, which the settings keep.
  if (FFullScreen) SetFullScreen(false);
  FClosing = true;
  return true;
}

void TMainForm::DragOver(const TDataObject& data, TShiftState, TPoint, uint32_t& effect) {
  effect = data.Files().empty() ? deNone : (effect & deCopy ? deCopy : effect & (deMove | deLink));
}

void TMainForm::DragDrop(const TDataObject& data, TShiftState, TPoint, uint32_t& effect) {
  const std::vector<std::string> files = data.Files();
  if (files.empty()) {
    effect = deNone;
    return;
  }
  for (const std::string& path : files) GetOpenDocumentsService().OpenPath(path);
  effect = deCopy;
}

namespace {
TQuickPersonalization g_quickPersonalization = nullptr;
}  // namespace
KST_SEAM("QuickPersonalization", [] { return g_quickPersonalization == nullptr; });

void SetQuickPersonalization(TQuickPersonalization run) { g_quickPersonalization = run; }

void TMainForm::StartupDone() {
  SetStartingUp(false);
  MarkUiDirty();
  // The active document was activated while the window was still hidden,
  // when its window could not take the focus: typing goes to it from the
  // start (and the focus comes back to it after the offer).
  FocusActiveDocument();
  OfferQuickPersonalization();
}

void TMainForm::OfferQuickPersonalization() {
  constexpr uint32_t kOfferFlag = 1u << 2;
  if (!g_quickPersonalization) return;
  if (GeneralOptions.RunCount != 0 && !(GeneralOptions.Flags & kOfferFlag)) return;
  GeneralOptions.Flags &= ~kOfferFlag;
  // One question with its own, wider Yes and No buttons.
  const char* yes = Txt(txtBtnYes);
  const char* no = Txt(txtBtnNo);
  const uint8_t wide = MessageBoxWideButtons;
  SetTxt(txtBtnYes, Txt(txtQpYes));
  SetTxt(txtBtnNo, Txt(txtQpNo));
  MessageBoxWideButtons = 1;
  bool accepted = false;
  try {
    accepted = ConfirmYesNo(Txt(txtQpQuestion));
  } catch (...) {
    SetTxt(txtBtnYes, yes);
    SetTxt(txtBtnNo, no);
    MessageBoxWideButtons = wide;
    throw;
  }
  SetTxt(txtBtnYes, yes);
  SetTxt(txtBtnNo, no);
  MessageBoxWideButtons = wide;
  // A termination request ended the question: nothing more is asked or
  // told (a box now could only be a plain one that nobody answers).
  if (Application && Application->Terminated()) return;
  if (accepted)
    g_quickPersonalization(1);
  else
    InfoMsg(Txt(txtQpLater));
}

// ---------------------------------------------------------------- other copies

int64_t TMainForm::HandleInstanceRequest(uint32_t code, const std::string& path) {
  if ((Application && Application->Terminated()) || HandlingException() || StartMode() >= smPrint) return 0;
  switch (code) {
    case irRestore:
      if (WindowState() == TWindowState::wsMinimized) SetWindowState(TWindowState::wsNormal);
      BringToFront();
      return 0;
    case irPing: return 1;
    case irOpenFile:
    case irPrintFile:
      // A file this copy cannot print is refused, never taken and dropped.
      if (code == irPrintFile && !CanServePrintRequests()) return kRequestRefused;
      // Only absolute paths of a sane length are taken; opening waits for
      // the idle handler, as it may ask questions.
      if (!IsAcceptableRequestPath(path)) return 0;
      FPendingRequests.push_back(TInstanceRequest{code, path});
      return 1;
    case irIsMinimized: return WindowState() == TWindowState::wsMinimized ? 1 : 0;
    case irMinimize: SetWindowState(TWindowState::wsMinimized); return 0;
    case irIsTestCopy: return HasSwitch(swDontLoadSettings) ? 1 : 0;
    default: return 0;
  }
}

void TMainForm::ServeInstanceRequest() {
  if (FPendingRequests.empty() || PendingWork(pwInstanceRequest) || !Enabled()) return;
  PendingWork(pwInstanceRequest) = 1;
  const TInstanceRequest request = FPendingRequests.front();
  FPendingRequests.pop_front();
  struct TClear {
    ~TClear() { PendingWork(pwInstanceRequest) = 0; }
  } clear;
  TOpenDocumentsService& docs = GetOpenDocumentsService();
  // A document open before the request stays open after printing it.
  std::vector<TDoc*> before = docs.OpenDocuments();
  TDoc* doc = docs.OpenPath(request.Path);
  if (!doc || request.Code != irPrintFile) return;
  const bool openedHere = std::find(before.begin(), before.end(), doc) == before.end();
  PushCommandTargetDoc(doc);
  struct TPop {
    ~TPop() { PopCommandTargetDoc(); }
  } pop;
  ExecuteCommand(cmdPrintDocument);
  if (openedHere && IsOpenDocument(doc)) docs.CloseDocument(*doc, false);
}

// ---------------------------------------------------------------- foundation's questions

void TMainForm::MarkUiDirty() { ::MarkUiDirty(); }

void TMainForm::PlaceFormAtBottom(TForm* form, uint8_t statusBarHeights) {
  if (!form) return;
  const TPoint origin = ClientToScreen(TPoint{0, 0});
  const int32_t left = origin.X + (ClientWidth() - form->Width()) / 2;
  const int32_t bottom = origin.Y + ClientHeight() - statusBarHeights * FStatusBar->Height();
  form->SetBounds(left, bottom - form->Height(), form->Width(), form->Height());
}

void TMainForm::HandleClipboardMessage(TMessage& msg) {
  int32_t id = 0;
  switch (msg.Msg) {
    case WM_CUT: id = cmdCut; break;
    case WM_COPY: id = cmdCopy; break;
    case WM_PASTE: id = cmdPaste; break;
    case WM_CLEAR: id = cmdDelete; break;
    default: return;
  }
  ExecuteCommand(id);
  msg.Result = 1;
}

void TMainForm::SetProgress(int32_t position) { FStatusBar->SetProgress(position); }

void TMainForm::BeginProgress(int32_t maximum, const char* text) {
  if (!FStatusBar->Visible()) return;
  FStatusBar->SetProgressRange(0, maximum);
  FStatusBar->SetProgress(0);
  FStatusBar->ShowMessage(TStatusMessageKind::Progress, text ? text : "");
  PendingWork(pwProgressShown) = 1;
}

void TMainForm::EndProgress(bool fill) {
  if (!FStatusBar->Visible()) return;
  if (fill) FStatusBar->SetProgress(FStatusBar->ProgressMaximum());
  FStatusBar->ShowMessage(TStatusMessageKind::None, std::string());
  PendingWork(pwProgressShown) = 0;
}

void TMainForm::ShowStatusMessage(TStatusMessageKind kind, std::string_view text) {
  FStatusBar->ShowMessage(kind, std::string(text));
}

void TMainForm::SuspendProgress() {
  if (!PendingWork(pwProgressShown)) return;
  FProgressSaved = true;
  FSavedPosition = FStatusBar->ProgressPosition();
  FSavedMaximum = FStatusBar->ProgressMaximum();
  FSavedProgressText = FStatusBar->MessageText();
}

void TMainForm::ResumeProgress() {
  if (!FProgressSaved) return;
  FProgressSaved = false;
  FStatusBar->SetProgressRange(0, FSavedMaximum);
  FStatusBar->SetProgress(FSavedPosition);
  FStatusBar->ShowMessage(TStatusMessageKind::Progress, FSavedProgressText);
  PendingWork(pwProgressShown) = 1;
}

void TMainForm::SaveStatusMessage() {
  if (FStatusNesting == 0) {
    FSavedKind = FStatusBar->MessageKind();
    FSavedText = FStatusBar->MessageText();
  }
  ++FStatusNesting;
}

void TMainForm::RestoreStatusMessage() {
  if (FStatusNesting <= 0) return;
  if (--FStatusNesting == 0) FStatusBar->ShowMessage(FSavedKind, FSavedText);
}

// ---------------------------------------------------------------- interface refresh

void TMainForm::UpdateUi() {
  if (PendingWork(pwUiRunning) || (Application && Application->Terminated()) || HandlingException() ||
      PendingWork(pwUiSuspended))
    return;
  TDoc* active = GetActiveDoc();
  if (active && !DocUndo(*active).OpenOperations.empty()) return;
  PendingWork(pwUiDirty) = 0;
  PendingWork(pwUiRunning) = 1;
  ++FRefreshCount;
  PushCommandTargetDoc(active);
  TCommandBarBand* band = CommandBarBand();
  const TRect bandBefore = band ? band->BoundsRect() : TRect{};
  try {
    // The menu refreshes when it opens.  The tool band: shown by its mode,
    // placed at its side; then the floating toolbar and the rulers.
    ApplyDocViewModeBars(active);
    UpdateToolBand();
    // The bars took their commands' state.
    PendingWork(pwCommandBars) = 0;
    PlaceToolBand();
    PendingWork(pwKeepBandShown) = 0;
    if (active) {
      if (TFloatingToolbar* floating = FloatingToolbarWindow(); floating && floating->Bar())
        floating->Bar()->UpdateState();
      if (TDocForm* form = DocFormOf(active)) form->UpdateRulers();
    }
    UpdateControlBoards();
    UpdateStatusBar();
    UpdateDocBar();
    if (active) RefreshDocWindowCaption(*active);
    UpdateProjectCaption();
    FixDocking();
  } catch (...) {
    // A failing refresh stops here; the next one starts afresh.
  }
  AlignControls();
  if (band && band->Visible() && band->BoundsRect() != bandBefore) band->Layout();
  PopCommandTargetDoc();
  PendingWork(pwUiRunning) = 0;
}

void TMainForm::UpdateStatusBar() {
  TStatusFacts facts;
  if (TDoc* doc = GetActiveDoc()) GatherStatusFacts(*doc, facts);
  facts.SpellFrame = SpellFrame;
  TStatusBarServices& services = GetStatusBarServices();
  const int32_t notifications = services.NotificationIndicator();
  FStatusBar->NotificationShown = notifications != 0;
  FStatusBar->NotificationUnseen = notifications == 2;
  FStatusBar->NotificationBlinkOff = services.NotificationBlinkOff();
  FStatusBar->FieldSet =
      (ViewOptions.SBarPanels3 ? ViewOptions.SBarPanels3 : kDefaultStatusFields) | (1u << sbNotifications);
  FStatusBar->ClientWidth = ClientWidth();
  FStatusBar->Fill(facts);
}
