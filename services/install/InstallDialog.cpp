/*
 * Leads the user through installing a copy in three pages: introduction, destination and progress.
 * The OK button turns the pages; StartInstall checks the destination, builds the plan for the kind
 * of copy wanted and starts the worker. From then on a timer drives the dialog: TimerStep polls
 * the worker, repaints the bar and, at the end, runs Finished and sets the modal result.
 * FRunningPortable, fixed at construction, decides texts, pictures, plan and finishing work, since
 * a portable copy makes an installed one and the reverse.
 */
#include "services/install/InstallDialog.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "document/layout/pictures/PNG.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SysData.h"
#include "foundation/startup/InstanceHandOver.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Resources.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/App.h"
#include "platform/system/Folders.h"
#include "platform/system/Shell.h"
#include "services/install/InstallCopy.h"
#include "foundation/controls/FormClasses.h"

namespace {

constexpr uint32_t kHelpContext = 232000;
constexpr uint32_t kCopyTimer = 1;
constexpr uint32_t kCopyTimerMs = 50;

std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

// The folder itself or a folder inside it.
bool InFolder(const std::string& path, const std::string& folder) {
  // The slash on both sides keeps the comparison to whole names: "/opt/ab" isn't inside "/opt/a".
  // An empty folder or the root turns into "/" and never matches.
  const std::string p = WithSlash(path), f = WithSlash(folder);
  return f.size() > 1 && p.compare(0, f.size(), f) == 0;
}

// A label shows the texts' line breaks as line feeds.
std::string LabelText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    // Takes the line feed of a pair along with its carriage return, so "a\r\nb" becomes "a\nb"
    // with one break, while a lone carriage return also gives one.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

void DrawPicture(TCanvas& canvas, const char* name, const TRect& area) {
  const TResourceData data = FindResource("PNG", name);
  if (!data) return;
  try {
    TPointerStream stream(data.Data, data.Size);
    auto png = CreatePngImage();
    png->LoadFromStream(stream);
    const int32_t w = ScaleByDpi(png->Width()), h = ScaleByDpi(png->Height());
    // Centres the scaled picture: in an area 100 wide, a picture 40 wide starts 30 from the left.
    // A picture larger than the area gets a negative offset and extends past both sides.
    const int32_t left = area.Left + (area.Right - area.Left - w) / 2;
    const int32_t top = area.Top + (area.Bottom - area.Top - h) / 2;
    canvas.StretchDraw(TRect{left, top, left + w, top + h}, *png);
  } catch (const Exception&) {
    // A damaged picture leaves its third empty.
  }
}

}  // namespace

TInstallToForm2::TInstallToForm2(TComponent* owner)
    : TStdDlgForm(owner, DialogFormChain("TInstallToForm2")), FRunningPortable(IsPortableCopy()) {
  SetHelpContext(kHelpContext);
  SetCaption(Txt(FRunningPortable ? txtInstallNonPortableCaption : txtInstallPortableCaption));
  FPictures = FormPart<TPaintBox>(this, "PicBox");
  FIntro = FormPart<TLabel>(this, "IntroLbl");
  FDestLbl = FormPart<TLabel>(this, "DestLbl");
  FDest = FormPart<TEdit>(this, "DestEdt");
  FBrowse = FormPart<TButton>(this, "BrowseBtn");
  FNote = FormPart<TLabel>(this, "PSLbl");
  FProgressLbl = FormPart<TLabel>(this, "ProgressLbl");
  FProgress = FormPart<TPaintBox>(this, "ProgressBox");
  FIntro->SetCaption(LabelText(Txt(FRunningPortable ? txtInstallIntroNonPortable : txtInstallIntroPortable)));
  FDestLbl->SetCaption(Txt(txtInstallChooseDestination));
  FBrowse->SetCaption(Txt(txtInstallBrowse));
  FNote->SetCaption(LabelText(Txt(FRunningPortable ? txtInstallPsNonPortable : txtInstallPsPortable)));
  FProgressLbl->SetCaption(Txt(txtInstalling));
  DlgButtons()->Button(dbkOK)->SetCaption(Txt(txtInstallNext));
  FPictures->OnPaint = [this](TControl*) { PaintPictures(); };
  FProgress->OnPaint = [this](TControl*) { PaintProgress(); };
  FBrowse->OnClick = [this](TControl*) { Browse(); };
}

TInstallToForm2::~TInstallToForm2() {
  KillTimer(Handle(), kCopyTimer);
  // A worker still running stops here (its question counts as Abort).
  FWorker.reset();
  // The worker may still be reading this file as a copy source, so it is removed only after the
  // worker is gone.
  if (!FSettingsCopy.empty()) std::remove(FSettingsCopy.c_str());
}

std::string TInstallToForm2::InstalledSystemDataFolder() {
  std::string folder = GetSpecialFolder(TSpecialFolder::sfAppData);
  // Falls back to the documents folder when there is no usable application data folder.
  if (folder.empty() || folder == "/") folder = GetSpecialFolder(TSpecialFolder::sfDocuments);
  return WithSlash(folder) + "Kestrane/";
}

// Prefers the user folder recorded in the installed copy's "kdr.dat", so an existing installation
// keeps its data place. The record counts only if it is an absolute path to an existing folder;
// otherwise the default is used. StartInstall and Finished both call this, for the user data and
// for the settings file.
std::string TInstallToForm2::InstalledDataFolder() {
  TSysData data(InstalledSystemDataFolder() + "kdr.dat");
  data.Load();
  const std::string recorded = data.ReadTag(sdUserFolder);
  if (!recorded.empty() && recorded.front() == '/' && DirectoryExists(recorded)) return WithSlash(recorded);
  return WithSlash(DefaultUserFolder(std::string()));
}

void TInstallToForm2::NormalizeDestination() { FDest->SetCaption(NormalizeInstallDestination(FDest->Caption())); }

void TInstallToForm2::ShowDestinationPage() {
  FPage = 1;
  FIntro->Hide();
  std::string start;
  if (FRunningPortable) {
    start = ProgramFilesFolder();
  } else {
    // The medium the program runs from; on the system's own file system
    // (no medium of its own) the home folder.
    const std::string drive = ProgramLocation().Drive;
    start = drive.empty() ? WithSlash(GetSpecialFolder(TSpecialFolder::sfHome)) + "Kestrane" : drive;
  }
  FDest->SetCaption(start);
  // Turns the bare program files folder into its "Kestrane" subfolder, so the user sees the real
  // target before confirming.
  NormalizeDestination();
  FDestLbl->Show();
  FDest->Show();
  FBrowse->Show();
  FNote->Show();
  DlgButtons()->Button(dbkOK)->SetCaption(Txt(txtInstallButton));
  FDest->SetFocus();
}

void TInstallToForm2::Browse() {
  std::string folder = FDest->Caption();
  if (!ChooseFolder(FDestLbl->Caption(), folder)) return;
  FDest->SetCaption(folder);
  NormalizeDestination();
}

// All checks come before anything is created, so a refusal leaves the dialog on the destination
// page with the disk unchanged. On success the worker and its timer run and the page is 2.
bool TInstallToForm2::StartInstall() {
  if (CountInstanceWindows() >= 2) {
    ShowMessageBox(Txt(txtCloseOtherInstances), mkInformation, mbOK);
    return false;
  }
  // The user may have typed into the box since the last normalization, and the checks below
  // compare normalized paths.
  NormalizeDestination();
  const std::string dest = FDest->Caption();
  const TProgramLocation& location = ProgramLocation();
  // The program's folder carries a trailing slash, so the destination needs one for the
  // comparison.
  if (WithSlash(dest) == location.Folder) {
    ShowMessageBoxFmt(Txt(txtInstallOverRunningCopy), dest, mkWarning, mbOK);
    return false;
  }
  // Nothing is copied into the folders it is copied from.
  const std::vector<std::string> sources =
      FRunningPortable ? std::vector<std::string>{location.Folder}
                       : std::vector<std::string>{GetProgramFolder(4), GetProgramFolder(3), location.Folder};
  for (const std::string& source : sources) {
    // A target inside a source could make the copy take in its own output.
    if (InFolder(dest, source)) {
      ShowMessageBoxFmt(Txt(txtInstallIntoSource), dest, mkWarning, mbOK);
      return false;
    }
  }
  // The program files folder is meant for installed copies, so a portable one is refused there and
  // in its subfolders.
  if (!FRunningPortable && InFolder(dest, ProgramFilesFolder())) {
    ShowMessageBox(Txt(txtPortableNotHere), mkWarning, mbOK);
    return false;
  }
  if (ShowMessageBoxFmt(Txt(txtInstallTo), dest, mkConfirm, mbOK | mbCancel) != idOK) return false;
  // The second test catches a path that was reported as created but isn't a folder.
  if (!CreateDirectoryPath(dest) || !DirectoryExists(dest)) {
    ShowFileAccessError(Utf8ToUtf16(dest), 2);
    return false;
  }
  FDestination = WithSlash(dest);

  TInstallSources from;
  from.ProgramFile = location.Path;
  from.ProgramFolder = location.Folder;
  TInstallPlan plan;
  if (FRunningPortable) {
    plan = PlanInstalledCopy(from, FDestination, InstalledDataFolder(), InstalledSystemDataFolder());
  } else {
    from.UserData = GetProgramFolder(4);
    from.UserAppData = GetProgramFolder(3);
    // The settings as they are now, for the new copy.
    const std::string settings = MakeTempFileNameExt(".ini");
    if (!settings.empty()) {
      // Remembered before writing, so the destructor removes the file even if the write fails. In
      // that case SettingsFile stays empty and the plan has no settings step.
      FSettingsCopy = settings;
      if (WriteSettingsFile(LiveOptions(), settings)) from.SettingsFile = settings;
    }
    plan = PlanPortableCopy(from, FDestination);
  }

  FPage = 2;
  FDestLbl->Hide();
  FDest->Hide();
  FBrowse->Hide();
  FNote->Hide();
  FProgressLbl->Show();
  FProgress->Show();
  // Blocks OK during the copy, while Cancel stays usable and leads through CloseQuery.
  DlgButtons()->Button(dbkOK)->SetEnabled(false);
  FWorker = std::make_unique<TInstallWorker>(std::move(plan));
  FCopied = 0;
  // The plan has been moved into the worker, so step numbers come from the worker from here on.
  FWorker->Start();
  SetTimer(Handle(), kCopyTimer, kCopyTimerMs);
  return true;
}

// Buttons other than OK keep their standard behaviour. On page 2 an OK click does nothing.
void TInstallToForm2::DlgButtonClick(TControl* sender) {
  if (sender != DlgButtons()->Button(dbkOK)) {
    TStdDlgForm::DlgButtonClick(sender);
    return;
  }
  // OK turns the pages; the dialog closes by itself once copying ends.
  SetModalResult(mrNone);
  if (FPage == 0)
    ShowDestinationPage();
  else if (FPage == 1)
    StartInstall();
}

// Runs on each timer tick. While the worker is active it only repaints, and only when the count
// has changed; any other state ends the installation.
void TInstallToForm2::TimerStep() {
  if (!FWorker) return;
  const uint8_t state = FWorker->Poll();
  if (state == wsRunning || state == wsAnswered || state == wsPaused || state == wsQuestion) {
    if (FWorker->Copied() != FCopied) {
      FCopied = FWorker->Copied();
      FProgress->Invalidate();
    }
    return;
  }
  // Stopped before Finished shows its message boxes, as further ticks during them could run this
  // ending again.
  KillTimer(Handle(), kCopyTimer);
  FWorker->Wait();
  if (state == wsDone) {
    // The last steps may have completed since the previous tick, so the bar is brought to the full
    // step count.
    FCopied = FWorker->StepCount();
    FProgress->Invalidate();
    Finished();
    SetModalResult(mrOk);
  } else {
    SetModalResult(mrCancel);
  }
}

void TInstallToForm2::Finished() {
  FNewProgram = FDestination + "kdr";
  if (FRunningPortable) {
    FinishInstalledCopy(FDestination, Txt(txtProductName));
    // The settings of the new copy, with every path in full: a path on the
    // medium the portable copy ran from means nothing to the installed one.
    const std::string settings = InstalledDataFolder() + SettingsFileName;
    // The flag is held just for this one write and reset before any message appears, so later
    // settings writes aren't affected.
    SetWritingInstalledCopySettings(true);
    const bool written = WriteSettingsFile(LiveOptions(), settings);
    SetWritingInstalledCopySettings(false);
    if (!written) ShowMessageBoxFmt(Txt(txtErrorWritingFile), settings, mkError, mbOK);
    ShowMessageBox(Txt(txtInstalledNonPortable), mkInformation, mbOK);
    return;
  }
  // A new copy on the system's own file system has no drive of its own; the message then names
  // "/".
  std::string drive = DetectProgramLocation(FNewProgram).Drive;
  if (drive.empty()) drive = "/";
  ShowMessageBoxFmt(Txt(txtInstalledPortable), {drive, FNewProgram}, mkInformation, mbOK);
  DesktopShowItem(FNewProgram);
}

// Guards a close during the copy. If the user chooses to go on, the modal result is cleared and
// the dialog stays. After a normal end it is mrOk and no question is asked.
bool TInstallToForm2::CloseQuery() {
  if (FWorker && FPage == 2 && ModalResult() != mrOk) {
    const uint8_t state = FWorker->Status().State;
    if (state != wsDone && state != wsFailed && !FWorker->RequestClose()) {
      SetModalResult(mrNone);
      return false;
    }
    // The worker has ended or been stopped, so no later tick may change the modal result.
    KillTimer(Handle(), kCopyTimer);
  }
  return TStdDlgForm::CloseQuery();
}

void TInstallToForm2::WndProc(TMessage& msg) {
  // Only this timer's id is taken; other timers go to the base class.
  if (msg.Msg == WM_TIMER && msg.WParam == kCopyTimer) {
    TimerStep();
    msg.Result = 0;
    return;
  }
  TStdDlgForm::WndProc(msg);
}

void TInstallToForm2::PaintPictures() {
  TCanvas& canvas = FPictures->Canvas();
  const TRect area = FPictures->ClientRect();
  canvas.Brush.Color = clWhite;
  canvas.FillRect(area);
  // The source kind is on top, the arrow in the middle and the new kind below. The division rounds
  // down, so a height of 301 gives thirds of 100 and one white row.
  const int32_t third = (area.Bottom - area.Top) / 3;
  const char* names[3] = {FRunningPortable ? "PORTABLE" : "NONPORTABLE", "DOWNARROW",
                          FRunningPortable ? "NONPORTABLE" : "PORTABLE"};
  for (int i = 0; i < 3; ++i)
    DrawPicture(canvas, names[i], TRect{area.Left, area.Top + i * third, area.Right, area.Top + (i + 1) * third});
}

void TInstallToForm2::PaintProgress() {
  TCanvas& canvas = FProgress->Canvas();
  const TRect area = FProgress->ClientRect();
  canvas.Brush.Color = clWhite;
  canvas.FillRect(area);
  // The range runs to 110 % of the steps, as the finishing work follows.
  const int64_t steps = FWorker ? FWorker->StepCount() : 0;
  // With 50 steps the range is 55, so a complete copy fills 50/55 of the bar. Below 10 steps the
  // extra tenth rounds to 0 and the bar gets full. The minimum of 1 prevents a division by zero
  // without a worker.
  const int64_t range = std::max<int64_t>(1, steps + steps / 10);
  const int64_t width = area.Right - area.Left - 2;
  // Multiplies before dividing, in 64 bits, to keep precision: a width of 220 with 50 of 55 gives
  // 200. The minimum keeps the bar inside its frame.
  const int32_t done = static_cast<int32_t>(width * std::min<int64_t>(FCopied, range) / range);
  canvas.Brush.Color = RGBColor(0, 120, 215);
  canvas.FillRect(TRect{area.Left + 1, area.Top + 1, area.Left + 1 + done, area.Bottom - 1});
  canvas.Brush.Color = RGBColor(128, 128, 128);
  canvas.FrameRect(area);
}

bool RunInstallToDialog() {
  TInstallToForm2 dialog(nullptr);
  return dialog.ShowModal() == mrOk;
}
