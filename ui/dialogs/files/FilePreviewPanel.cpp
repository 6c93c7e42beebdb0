/*
 * Shows a preview of the file selected in a file dialog: a scaled picture, or a document as
 * readable text, a page or its properties. ShowFile checks the path and StartRead has a detached
 * worker read the bytes, so a slow disk does not hold up the dialog. The worker posts a message
 * back, and WndProc hands the bytes to ReadDone, which builds FImage for PaintArea to draw.
 * FGeneration and FPending tie a result to the latest request, so late results are dropped. Apart
 * from the worker's read, the work is done on the main thread.
 */
#include "ui/dialogs/files/FilePreviewPanel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <thread>

#include "document/editing/cliplibrary/InlinePreviewCache.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/files/pipeline/FormatDetection.h"
#include "document/model/doc/DocProps.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ComboBox.h"
#include "platform/input/App.h"
#include "platform/system/SystemInfo.h"
#include "ui/docwindow/preview/DocPreviewer.h"
#include "ui/docwindow/preview/ImagePreviewForm.h"

// One read of a file's bytes by the worker.  The worker writes Bytes and
// Ok, then publishes them with State (3 done, 4 failed); the main thread
// reads them only after it saw that state.
struct TPreviewRead {
  std::string Path;
  // Copied from the budget when the read starts, so the worker does not touch the shared settings.
  int64_t MaxBytes = 0;
  std::string Bytes;
  std::atomic<uint8_t> State{1};
};

namespace {

constexpr uint32_t kReadDoneMsg = WM_USER + 0x2A5;
constexpr uint32_t kDeadlineTimer = 1;
constexpr uint8_t kRunning = 1, kDone = 3, kFailed = 4;
constexpr int32_t kButtonSize = 26, kModeListWidth = 140, kGap = 4;
// The tallest readable preview kept (the text beyond it is not drawn).
constexpr int32_t kReadableMaxHeight = 20000;

// Reads a regular file of at most max bytes; a larger file, anything that
// is not a regular file and every read error fail.  Opened without
// blocking so that a pipe or device swapped in for the name cannot hold the
// worker.
bool ReadBounded(const std::string& path, int64_t max, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  // The checks use the opened descriptor rather than the path, so they hold for the very file that
  // is then read.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= max;
  if (ok) {
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
      const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      // An early end means the file shrank; got then stays below the size and the read fails.
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // A file that grew past the budget while being read is too large too.
    char extra = 0;
    // At this point the file has to be at its end. If it had 100 bytes at fstat and 101 now, this
    // read returns 1 and the result is refused. An empty file skips the loop and passes.
    ok = got == out.size() && ::read(fd, &extra, 1) == 0;
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

// Empty pieces are kept, so positions stay fixed: "a||b" gives three pieces, and an empty string
// gives one empty piece.
std::vector<std::string> SplitBars(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t p = s.find('|', start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

// Days since 1899-12-30 as the user's short date and long time.
std::string DateTimeText(double days) {
  // 25569 is the number of days from 1899-12-30 to 1970-01-01. A value of 25570.5 is thus 1.5
  // days, or 129600 seconds, after the Unix epoch.
  const std::time_t t = static_cast<std::time_t>((days - 25569.0) * 86400.0);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::string();
  char buf[96];
  // strftime returns 0 when the text does not fit, and the buffer must not be used then.
  return std::strftime(buf, sizeof buf, "%x %X", &tm) ? std::string(buf) : std::string();
}

}  // namespace

// One budget shared by the panels; a change to it counts from the next ShowFile.
TPreviewBudget& PreviewBudget() {
  static TPreviewBudget budget;
  return budget;
}

TFilePreviewPanel::TFilePreviewPanel(TComponent* owner) : TPanel(owner), FPreviewer(std::make_unique<TDocPreviewer>()) {
  SetBounds(0, 0, 280, 360);
  // The mode lives in the options themselves, so a choice made in one dialog is still there in the
  // next.
  ModeByte = &GeneralOptions.ODlgData[0];
  FModes = new TComboBox(this);
  FModes->SetParent(this);
  FModes->SetStyle(TComboBoxStyle::csDropDownList);
  // An item's index is used directly as the mode, so the names in the text must follow the order
  // of the pm constants.
  for (const std::string& name : SplitBars(Txt(txtPreviewModes))) FModes->AddItem(name);
  FModes->OnSelect = [this](TControl*) { ModeChange(); };
  FCaption = new TLabel(this);
  FCaption->SetParent(this);
  FPreviewBtn = new TButton(this);
  FPreviewBtn->SetParent(this);
  FPreviewBtn->SetCaption("...");
  FPreviewBtn->Hint = Txt(txtPreviewButtonHint);
  FPreviewBtn->ShowHint = true;
  FPreviewBtn->OnClick = [this](TControl*) { ShowFullPreview(); };
  FArea = new TPaintBox(this);
  FArea->SetParent(this);
  FArea->OnPaint = [this](TControl*) { PaintArea(); };
  FArea->OnDblClick = [this](TControl*) { ShowFullPreview(); };
  FBar = new TScrollBar(this, TScrollBarKind::sbVertical);
  FBar->SetParent(this);
  FBar->OnChange = [this](TControl*) { FArea->Invalidate(); };
  OnResize = [this](TControl*) { Arrange(); };
  ShowNone(Txt(txtNone));
  Arrange();
}

TFilePreviewPanel::~TFilePreviewPanel() {
  // A read still running finishes into its own record and is dropped.
  FPending.reset();
}

// A stored byte above the last mode is taken as that last mode, so the value can be used as a list
// index.
uint8_t TFilePreviewPanel::Mode() const { return ModeByte ? std::min<uint8_t>(*ModeByte, pmProperties) : pmPageLayout; }

const TDoc* TFilePreviewPanel::PreviewDoc() const { return FPreviewer->Doc(); }

void TFilePreviewPanel::SetMode(uint8_t mode) {
  FModes->SetItemIndex(std::min<uint8_t>(mode, pmProperties));
  ModeChange();
}

// Places the controls from the client size and the mode. The caption starts at 26 + 2 = 28; the
// area below it starts at 48 for pictures, which have a caption line, and at 30 for documents. In
// a document panel 280 wide, the scroll bar takes 16 and leaves 264.
void TFilePreviewPanel::Arrange() {
  const int32_t w = std::max(ClientWidth(), 40), h = std::max(ClientHeight(), 40);
  FModes->SetVisible(!PictureMode);
  FModes->SetItemIndex(Mode());
  FModes->SetBounds(0, 2, std::min(kModeListWidth, w - kButtonSize - kGap), FModes->Height());
  FPreviewBtn->SetBounds(w - kButtonSize, 0, kButtonSize, kButtonSize);
  const int32_t captionTop = kButtonSize + 2;
  FCaption->SetBounds(0, captionTop, w, PictureMode ? 18 : 0);
  const int32_t top = captionTop + (PictureMode ? 20 : 2);
  const int32_t barWidth = PictureMode ? 0 : 16;
  FBar->SetVisible(!PictureMode && FHasPreview);
  FBar->SetBounds(w - barWidth, top, std::max(barWidth, 1), std::max(h - top, 1));
  FArea->SetBounds(0, top, std::max(w - barWidth, 1), std::max(h - top, 1));
}

// Leaves a margin of 4 pixels in all and never goes below 20, so a tiny panel still gives a valid
// drawing size.
TSize TFilePreviewPanel::AreaSize() const {
  return TSize{std::max(FArea->Width() - 4, 20), std::max(FArea->Height() - 4, 20)};
}

// Starts the preview of a path, or clears it for an empty one. Whatever was shown or being read
// for the previous file is given up first, so the panel does not show one file under another's
// name.
void TFilePreviewPanel::ShowFile(const std::string& path) {
  // Set while ReadDone builds a preview; a call arriving then would close the document being
  // drawn.
  if (FBusy) return;
  const bool same = path == FCurrent;
  // A file already shown or being read is not started again, but one that gave no preview is tried
  // anew.
  if (same && (FHasPreview || FPending) && FileExists(path)) return;
  FCurrent = path;
  FPending.reset();
  // A message already posted for the previous file carries the old number, and WndProc will ignore
  // it.
  ++FGeneration;
  KillTimer(Handle(), kDeadlineTimer);
  FPreviewer->Close();
  FPicture.SetSize(0, 0);
  FHasPreview = false;
  if (path.empty() || (Mode() == pmNone && !PictureMode)) {
    ShowNone(Txt(txtNone));
    return;
  }
  std::string target = path;
  // A shortcut previews what it points to; one to a folder shows nothing.
  if (IsShortcutFile(target)) target = ResolveShortcut(target);
  struct stat st {};
  // Names with wildcards are typed filters rather than files. Testing the size here saves starting
  // a thread, and ReadBounded tests it again because the file may change in between.
  if (target.find_first_of("*?") != std::string::npos || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size > PreviewBudget().MaxBytes) {
    ShowNone(Txt(txtNone));
    return;
  }
  StartRead(target);
}

// The worker gets its own share of the record, plus the handle and generation by value. It uses no
// member of the panel, which may be gone before the read ends.
void TFilePreviewPanel::StartRead(const std::string& path) {
  auto read = std::make_shared<TPreviewRead>();
  read->Path = path;
  read->MaxBytes = PreviewBudget().MaxBytes;
  FPending = read;
  ShowNone(Txt(txtPreviewReading));
  const THandle notify = Handle();
  const uint32_t generation = FGeneration;
  try {
    std::thread([read, notify, generation] {
      const bool ok = ReadBounded(read->Path, read->MaxBytes, read->Bytes);
      // The release store pairs with the acquire load in WndProc, so Bytes is complete once the
      // new state is seen.
      read->State.store(ok ? kDone : kFailed, std::memory_order_release);
      PostMessage(notify, kReadDoneMsg, generation);
    }).detach();
  } catch (const std::system_error&) {
    // No thread could be started: the panel shows no preview instead of waiting for a message that
    // will not come.
    FPending.reset();
    ShowNone(Txt(txtNone));
    return;
  }
  SetTimer(Handle(), kDeadlineTimer, PreviewBudget().MaxMs);
}

void TFilePreviewPanel::WndProc(TMessage& msg) {
  if (msg.Msg == kReadDoneMsg) {
    // Drops a message whose request was replaced, cleared or timed out.
    if (!FPending || msg.WParam != FGeneration) return;
    const uint8_t state = FPending->State.load(std::memory_order_acquire);
    if (state == kRunning) return;
    // Moving the record out ends the wait, so a timer message still in the queue finds nothing
    // pending.
    std::shared_ptr<TPreviewRead> read = std::move(FPending);
    KillTimer(Handle(), kDeadlineTimer);
    ReadDone(state == kDone, read->Bytes);
    return;
  }
  if (msg.Msg == WM_TIMER && msg.WParam == kDeadlineTimer) {
    KillTimer(Handle(), kDeadlineTimer);
    if (FPending) {
      // Out of time: the worker's result is dropped whenever it comes.
      FPending.reset();
      // Makes the worker's later message stale, even if another read has started by then.
      ++FGeneration;
      ShowNone(Txt(txtNone));
    }
    return;
  }
  TPanel::WndProc(msg);
}

// Turns the bytes into FImage and sets up the scroll bar. A failed read, a file that cannot be
// shown and a standard exception all end in the same "none" display.
void TFilePreviewPanel::ReadDone(bool ok, const std::string& bytes) {
  FBusy = true;
  bool shown = false;
  if (ok) {
    try {
      if (PictureMode) {
        shown = ReadClipPicture(FCurrent, FPicture) && !FPicture.Empty();
        if (shown) {
          const TSize area = AreaSize();
          // FImage gets a copy fitted to the area, while FPicture keeps the full size for
          // ShowFullPreview.
          const TRect r =
              FitPictureRect(TSize{FPicture.Width(), FPicture.Height()}, TRect{0, 0, area.cx, area.cy}, false);
          FImage.SetSize(std::max(r.Width(), 1), std::max(r.Height(), 1));
          FImage.Canvas().StretchDraw(TRect{0, 0, FImage.Width(), FImage.Height()}, FPicture);
          char text[160];
          std::snprintf(text, sizeof text, Txt(txtPictureCaption), FPicture.Width(), FPicture.Height(),
                        FileSizeText(static_cast<int64_t>(bytes.size())).c_str());
          FCaption->SetCaption(std::string(" ") + text);
        }
      } else {
        shown = BuildDocumentPreview(bytes);
      }
    } catch (const std::exception&) {
      shown = false;
    }
  }
  FBusy = false;
  if (!shown) {
    FPreviewer->Close();
    ShowNone(Txt(txtNone));
    return;
  }
  FHasPreview = true;
  FAreaText.clear();
  // The properties have no larger view, so the button is hidden for them.
  FPreviewBtn->SetVisible(PictureMode || Mode() != pmProperties);
  const int32_t visible = std::max(FArea->Height(), 1);
  // The bar scrolls by what does not fit: an image 1000 high in an area of 300 gives positions 0
  // to 700, with steps of 15 and pages of 270. An image that fits gives a range of 0.
  FBar->SetParams(0, 0, std::max(0, FImage.Height() - visible));
  FBar->SetPageSizeRaw(visible);
  FBar->SmallChange = static_cast<int16_t>(std::clamp(visible / 20, 1, 32767));
  FBar->LargeChange = static_cast<int16_t>(std::clamp(visible * 9 / 10, 1, 32767));
  Arrange();
  FArea->Invalidate();
}

// Loads the bytes as a document and draws it into FImage in the current mode. The document stays
// open in FPreviewer afterwards, for PreviewDoc and ShowFullPreview.
bool TFilePreviewPanel::BuildDocumentPreview(const std::string& bytes) {
  int32_t format = ReadFormat ? ReadFormat() : dfDetect;
  // A format outside the known range is replaced by detection.
  if (format < 0 || format > dfDetect) format = dfDetect;
  // The bytes the worker read go to a private snapshot, which the open
  // pipeline reads as a file (packages need one); the file chosen is never
  // opened again here, so it cannot change or grow under the reader.
  const std::string snapshot = MakeTempFileName(0);
  if (snapshot.empty()) return false;
  bool written = false;
  try {
    TFileStream out(snapshot, fmCreate);
    out.WriteBuffer(bytes.data(), bytes.size());
    written = true;
  } catch (...) {
    written = false;
  }
  // An encrypted document would ask for its password: no preview.
  const bool encrypted =
      written && (format == dfEncrypted || (AsksForDetection(format) && DetectFileFormat(snapshot) == dfEncrypted));
  // A file the readers refuse shows "(None)": none of their messages or
  // questions interrupts the dialog.
  bool loaded = false;
  if (written && !encrypted) {
    // This is a counter, so each increment needs its decrement; the catch below swallows every
    // exception so that the decrement is reached.
    ++MessageBoxSuppression;
    try {
      loaded = FPreviewer->LoadFile(snapshot, format);
    } catch (...) {
      loaded = false;
    }
    --MessageBoxSuppression;
    // The document gives up its handle on the snapshot, which is deleted just below.
    if (loaded && FPreviewer->Doc()) DocFiles(*FPreviewer->Doc()).FileHandle.reset();
  }
  std::remove(snapshot.c_str());
  if (!loaded || !FPreviewer->Doc()) return false;
  const TSize area = AreaSize();
  switch (Mode()) {
    // Readable text is laid out to the width of the area and may be much taller, which is what the
    // scroll bar is for; a page is fitted to the area instead.
    case pmReadable: FPreviewer->RenderReflowed(FImage, area.cx, kReadableMaxHeight); break;
    case pmPageLayout:
      FImage.SetSize(area.cx, area.cy);
      FPreviewer->Render(FImage, true);
      break;
    default: DrawProperties(); break;
  }
  return !FImage.Empty();
}

void TFilePreviewPanel::DrawProperties() {
  const TDoc& doc = *FPreviewer->Doc();
  const TDocProps& p = DocInfo(doc).Properties;
  const std::vector<std::string> labels = SplitBars(Txt(txtPreviewPropertyLabels));
  // Labels are taken by fixed position, 0 to 7 for the summary, 8 to 10 for dates and last author,
  // 11 for the revision. A text with fewer pieces gives empty labels.
  auto label = [&](size_t i) { return i < labels.size() ? labels[i] : std::string(); };
  std::vector<std::pair<std::string, std::string>> lines;
  if (DocFiles(doc).Format != dfPlainText) {
    const std::u16string* values[] = {&p.Title,   &p.Subject,  &p.Author,   &p.Manager,
                                      &p.Company, &p.Category, &p.Keywords, &p.Comments};
    for (size_t i = 0; i < 8; ++i) lines.emplace_back(label(i), Utf16ToUtf8(*values[i]));
  }
  lines.emplace_back(label(8), p.Auto.Created > 0 ? DateTimeText(p.Auto.Created) : std::string());
  // The modified date is left out when it equals the creation date, and the last author goes with
  // it.
  if (DocFiles(doc).Format != dfPlainText && p.Auto.Modified > 0 && p.Auto.Modified != p.Auto.Created) {
    lines.emplace_back(label(9), DateTimeText(p.Auto.Modified));
    if (!p.Auto.LastSavedBy.empty()) lines.emplace_back(label(10), Utf16ToUtf8(p.Auto.LastSavedBy));
  }
  if (p.Auto.Revision > 0) lines.emplace_back(label(11), std::to_string(p.Auto.Revision));

  const TSize area = AreaSize();
  const int32_t lineHeight = 30;
  // The image is at least as high as the area and grows with the rows: all twelve need 12 * 30 + 8
  // = 368 pixels, and the rest is scrolled.
  FImage.SetSize(area.cx, std::max<int32_t>(area.cy, static_cast<int32_t>(lines.size()) * lineHeight + 8));
  FImage.Fill(clWhite);
  TCanvas& c = FImage.Canvas();
  c.Font.Name = "Arial";
  c.Font.Height = -12;
  c.Brush.Style = TBrushStyle::bsClear;
  const int32_t valueLeft = std::min(96, area.cx / 2);
  int32_t y = 6;
  for (const auto& [name, value] : lines) {
    c.Font.Style = fsBold;
    c.Font.Color = 0x800000;
    c.TextOut(7, y, name);
    if (value.empty()) {
      c.Font.Color = clSilver;
      c.TextOut(valueLeft, y, Txt(txtNone));
    } else {
      c.Font.Style = 0;
      c.Font.Color = clBlack;
      c.TextOut(valueLeft, y, value);
    }
    y += lineHeight;
  }
}

// Empties the display and shows a text in its place. It leaves FPending and FCurrent alone, so
// StartRead can use it for the "reading" text while a read is under way.
void TFilePreviewPanel::ShowNone(const std::string& text) {
  FHasPreview = false;
  FImage.SetSize(0, 0);
  FAreaText = text;
  FCaption->SetCaption(std::string());
  FPreviewBtn->SetVisible(false);
  FBar->SetVisible(false);
  FArea->Invalidate();
}

void TFilePreviewPanel::Clear() {
  FPending.reset();
  ++FGeneration;
  KillTimer(Handle(), kDeadlineTimer);
  FPreviewer->Close();
  FPicture.SetSize(0, 0);
  // With the path forgotten, choosing the same file in the next run reads it again.
  FCurrent.clear();
  ShowNone(Txt(txtNone));
}

void TFilePreviewPanel::PaintArea() {
  TCanvas& c = FArea->Canvas();
  const TRect all{0, 0, FArea->Width(), FArea->Height()};
  c.Brush.Style = TBrushStyle::bsSolid;
  // The background tells the states apart: white behind a picture, light grey around a document,
  // the button colour when there is only a text.
  c.Brush.Color = FHasPreview ? (PictureMode ? clWhite : 0xF0F0F0) : GetSysColor(TSysColor::BtnFace);
  c.FillRect(all);
  if (!FHasPreview || FImage.Empty()) {
    c.Brush.Style = TBrushStyle::bsClear;
    c.Font.Color = clGray;
    const int32_t tw = c.TextWidth(FAreaText), th = c.TextHeight(FAreaText);
    c.TextOut((all.Width() - tw) / 2, (all.Height() - th) / 2, FAreaText);
    return;
  }
  // The position is clamped again because the area may have grown since the bar's range was set.
  const int32_t offset = PictureMode ? 0 : std::clamp(FBar->Position(), 0, std::max(0, FImage.Height() - all.Height()));
  const int32_t x = std::max(0, (all.Width() - FImage.Width()) / 2);
  const int32_t y = PictureMode ? std::max(0, (all.Height() - FImage.Height()) / 2) : 0;
  // Only the part that exists is copied: at offset 700 in an image 1000 high, an area of 500 gets
  // 300 rows and the rest stays background.
  const int32_t h = std::min(FImage.Height() - offset, all.Height() - y);
  if (h > 0) c.CopyRect(TRect{x, y, x + FImage.Width(), y + h}, FImage, TRect{0, offset, FImage.Width(), offset + h});
}

void TFilePreviewPanel::ModeChange() {
  const int index = FModes->ItemIndex();
  if (index < 0 || !ModeByte) return;
  if (static_cast<uint8_t>(index) != *ModeByte) {
    *ModeByte = static_cast<uint8_t>(index);
    // ShowFile takes its path by reference and skips the current one, so the path is copied out
    // before FCurrent is cleared to force a new read.
    const std::string file = FCurrent;
    FCurrent.clear();
    ShowFile(file);
  }
}

void TFilePreviewPanel::ShowFullPreview() {
  if (!FHasPreview) return;
  if (PictureMode) {
    // The picture is passed at its own size, not the scaled copy in the panel.
    ShowPictureWindow(FPicture, FCurrent, true);
    return;
  }
  if (Mode() == pmProperties || !FPreviewer->Doc()) return;
  // The document at 100 %, over the whole screen, scrolled as it is larger.
  TBitmap page;
  FPreviewer->Render(page, false);
  if (!page.Empty()) ShowPictureWindow(page, std::string(), false);
  // The panel's own picture was drawn at another zoom: draw it again.
  const std::string file = FCurrent;
  // Clearing the path makes ShowFile read the file again, as in ModeChange.
  FCurrent.clear();
  ShowFile(file);
}
