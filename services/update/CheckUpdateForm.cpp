/*
 * Shows what a newer version brings and turns into a progress window while its setup program
 * downloads. The texts come from NewsData, so the update list has to be read before the dialog is
 * built. StartUpdate creates the download and starts a timer; WndProc passes its ticks to
 * TimerStep, which polls the download, moves the bar and finally sets the modal result. While a
 * download runs, CloseQuery lets the download object ask the user first. Only mrOk leads on to the
 * confirmation that runs the setup at exit.
 */
#include "services/update/CheckUpdateForm.h"

#include <algorithm>

#include "foundation/controls/FormClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Resources.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/SvgDocument.h"
#include "platform/input/App.h"
#include "services/download/HttpDownload.h"
#include "services/update/UpdateCheck.h"
#include "services/update/UpdateList.h"

namespace {

// The timer's id, by which WndProc tells its ticks from those of other timers.
constexpr uint32_t kProgressTimer = 6;
constexpr uint32_t kProgressMs = 100;
constexpr int32_t kMargin = 16;

// The memo shows line breaks as the system writes them.
std::string MemoText(const std::string& text) {
  // Both "a\r\nb" and "a\rb" become "a\nb"; a line feed standing alone is copied as it is.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

TContactingForm::TContactingForm(TComponent* owner, const std::string& host) : TForm(owner) {
  BorderStyle = TFormBorderStyle::bsToolWindow;
  Position = TPosition::poMainFormCenter;
  SetCaption(Txt(txtUpdateCaption));
  FLabel = new TLabel(this);
  FLabel->SetParent(this);
  FLabel->SetWordWrap(true);
  FLabel->SetCaption(Format(Txt(txtContactingHost), {host}));
  // The width is estimated at 7 pixels per byte of the caption: 40 bytes give 280. Up to 28 bytes
  // the lower limit of 200 applies, from 63 on the upper one of 440.
  const int32_t width = std::clamp(static_cast<int32_t>(FLabel->Caption().size()) * 7, 200, 440);
  FLabel->SetBounds(kMargin, kMargin, width, 36);
  SetClientSize(width + 2 * kMargin, 36 + 2 * kMargin);
}

std::string TContactingForm::Text() const { return FLabel->Caption(); }

TCheckUpdateForm::TCheckUpdateForm(TComponent* owner) : TFormEx(owner, DialogFormChain("TCheckUpdateForm")) {
  const TNewsData& news = NewsData();
  FPicture = FormPart<TPaintBox>(this, "PictureBox");
  FLbl1 = FormPart<TLabel>(this, "Lbl1");
  FLbl2 = FormPart<TLabel>(this, "Lbl2");
  FDetails = FormPart<TMemo>(this, "DetailsMemo");
  FProgress = FormPart<TPaintBox>(this, "ProgressBox");
  FMore = FormPart<TButton>(this, "MoreBtn");
  FUpdate = FormPart<TButton>(this, "UpdateBtn");
  FLbl2->Hide();
  FProgress->Hide();
  // The label's own caption is the pattern for the version, so it has to be read before it is
  // overwritten.
  FLbl1->SetCaption(Format(FLbl1->Caption(), {news.NewestVersion}));
  FDetails->SetReadOnly(true);
  FDetails->SetCaption(MemoText(news.WhatsNew));
  FPicture->OnPaint = [this](TControl*) { PaintPicture(); };
  FProgress->OnPaint = [this](TControl*) { PaintProgress(); };
  FMore->OnClick = [](TControl*) { OpenHyperlink(ReleaseNotesAddress()); };
  FUpdate->OnClick = [this](TControl*) { StartUpdate(); };
  OnShow = [this](TForm*) { FUpdate->SetFocus(); };
}

TCheckUpdateForm::~TCheckUpdateForm() {
  KillTimer(Handle(), kProgressTimer);
  // A download still running stops here and leaves no file.
  FDownload.reset();
}

std::string TCheckUpdateForm::ReleaseNotesAddress() {
  return "https://" + ProgramWebHost() + "/en/news/release_notes.php?v=" + CurrentVersionText;
}

// False before the start and again once the worker thread has been joined, even though FDownload
// still exists then.
bool TCheckUpdateForm::Updating() const { return FDownload && FDownload->Running(); }

int32_t TCheckUpdateForm::ProgressPercent() const { return FPercent; }

// A second call does nothing while a download object exists. A failed start drops the object,
// shows the cause and ends the dialog with mrCancel.
void TCheckUpdateForm::StartUpdate() {
  if (FDownload) return;
  FDownload = std::make_unique<TSetupDownload>();
  std::string cause;
  if (!FDownload->Start(&cause)) {
    FDownload.reset();
    ShowMessageBox(cause, mkError, mbOK);
    SetModalResult(mrCancel);
    return;
  }
  FLbl1->Hide();
  FDetails->Hide();
  FMore->Hide();
  FUpdate->SetEnabled(false);
  FLbl2->Show();
  FProgress->Show();
  FPercent = 0;
  // From here CloseQuery has to go through RequestClose as long as the worker runs.
  FMayClose = false;
  SetTimer(Handle(), kProgressTimer, kProgressMs);
}

void TCheckUpdateForm::TimerStep() {
  if (!FDownload) return;
  const uint8_t result = FDownload->Poll();
  const TDownloadThreadStatus& status = DownloadThreadStatus();
  if (result == 0) {
    const int64_t max = status.ProgressMax;
    // A maximum of zero shows 0 percent instead of dividing by it. A position of 300 out of 1200
    // gives 25, and a position beyond the maximum is held at 100.
    const int32_t percent =
        max > 0 ? static_cast<int32_t>(std::min<int64_t>(100, status.ProgressPosition * 100 / max)) : 0;
    // Ticks come every 100 ms, but the bar is repainted only when the whole percentage has
    // changed.
    if (percent != FPercent) {
      FPercent = percent;
      FProgress->Invalidate();
    }
    return;
  }
  KillTimer(Handle(), kProgressTimer);
  FMayClose = true;
  if (result == wsDone) FPercent = 100;
  // Poll has already checked the file when it returns wsDone, so mrOk stands for a complete and
  // verified setup program.
  SetModalResult(result == wsDone ? mrOk : mrCancel);
}

bool TCheckUpdateForm::CloseQuery() {
  if (FMayClose || !Updating()) return TFormEx::CloseQuery();
  if (!FDownload->RequestClose()) {
    // Clearing the modal result keeps the dialog open when the user goes on with the download.
    SetModalResult(0);
    return false;
  }
  KillTimer(Handle(), kProgressTimer);
  FMayClose = true;
  return true;
}

void TCheckUpdateForm::WndProc(TMessage& msg) {
  if (msg.Msg == WM_TIMER && msg.WParam == kProgressTimer) {
    TimerStep();
    msg.Result = 0;
    return;
  }
  TFormEx::WndProc(msg);
}

void TCheckUpdateForm::PaintPicture() {
  TCanvas& canvas = FPicture->Canvas();
  const TRect area = FPicture->ClientRect();
  // The background is filled first, so each early return below leaves a plain white box.
  canvas.Brush.Color = clWhite;
  canvas.FillRect(area);
  const TResourceData data = FindResource("UPDATES", "CHK4UPDATES");
  if (!data || !SvgRendererAvailable() || !canvas.Target()) return;
  std::unique_ptr<TSvgDocument> svg = TSvgDocument::Parse(data.AsText());
  if (!svg || !svg->Prepare(110, 220)) return;
  // Scaled to fit, keeping its proportions.
  const int32_t w = area.Right - area.Left, h = area.Bottom - area.Top;
  // The picture is drawn twice as high as wide. In an area of 200 by 220, side is min(200, 110) =
  // 110, which gives a picture of 110 by 220 at left 45, top 0.
  const int32_t side = std::min(w, h / 2);
  const int32_t left = area.Left + (w - side) / 2, top = area.Top + (h - 2 * side) / 2;
  svg->Render(*canvas.Target(), TRect{left, top, left + side, top + 2 * side});
}

void TCheckUpdateForm::PaintProgress() {
  TCanvas& canvas = FProgress->Canvas();
  const TRect area = FProgress->ClientRect();
  canvas.Brush.Color = clWhite;
  canvas.FillRect(area);
  // Two pixels are kept for the frame: a box 202 wide at 50 percent fills 100. The -1 from before
  // the start counts as 0.
  const int32_t done = (area.Right - area.Left - 2) * std::max(0, FPercent) / 100;
  canvas.Brush.Color = RGBColor(0, 120, 215);
  canvas.FillRect(TRect{area.Left + 1, area.Top + 1, area.Left + 1 + done, area.Bottom - 1});
  canvas.Brush.Color = RGBColor(128, 128, 128);
  canvas.FrameRect(area);
}

bool RunCheckUpdateDialog() {
  TCheckUpdateForm dialog(nullptr);
  if (dialog.ShowModal() != mrOk) return false;
  return ConfirmSetupAtExit();
}
