/*
 * Edits the Spotlight flag word and least height in a modal dialog and draws a sample page with
 * their effect. Control events go to ControlChange, which folds the sender into FFlags or
 * FMinHeight; RefreshControls then writes both back to the controls and redraws the sample.
 * FHandling is false during that write, so the events it raises are ignored. A window timer
 * toggles the sample's cursor between redraws. ShowSpotlightSettings owns the dialog, publishes it
 * through gRunning while it is modal and copies the values out on OK.
 */
#include "ui/commands/viewforms/SpotlightForm.h"

#include <algorithm>
#include <vector>

#include "document/layout/paint/DocumentPaint.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/paint/SpotlightArea.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/App.h"
#include "platform/system/Desktop.h"
#include "ui/commands/mainwindow/ViewCommands.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"

namespace {

constexpr uint32_t kHelpContext = 37700;
constexpr uint32_t kBlinkTimer = 1;
constexpr int32_t kLeastHeight = 16, kDefaultHeight = 72;
// The sample page stands this far inside the preview.
constexpr int32_t kPageInset = 7;
const char* const kFirstUseText =
    "Before using it for the first time, please choose your desired settings for the Spotlight mode.";
const char* const kPrevious = "This is the previous paragraph. ";
const char* const kCurrent = "This is the current paragraph.";
const char* const kCurrentLine = "This is the current paragraph line.";
const char* const kNext = "This is the next paragraph. ";

// Set just for the time ShowSpotlightSettings has its dialog open, null otherwise. It points to a
// local object there and owns nothing.
TSpotlightForm* gRunning = nullptr;

const std::vector<std::string>& Chain() {
  RegisterFoundationFormClasses();
  static const std::vector<std::string> chain{"TSpotlightForm"};
  return chain;
}

int32_t ScreenHeight() { return DesktopScreens().front().Height(); }

// Words of a text wrapped to the width: the lines' texts.
std::vector<std::string> Wrap(TCanvas& canvas, const std::string& text, int32_t width) {
  // Greedy filling: a word joins the line until the next one would pass the width. A word wider
  // than the page stands unbroken on its own line.
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find(' ', i);
    // The space stays with the word before it, so "This is" splits into "This " and "is", and
    // joining the pieces gives the text back.
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string word = text.substr(i, end - i);
    if (!line.empty() && canvas.TextWidth(line + word) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += word;
    i = end;
  }
  // Empty text still yields one empty line; the preview needs that for its blank paragraphs.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// FHandling starts false, so values set while the controls are prepared do not reach the options.
// The closing RefreshControls turns it on and must come after the handlers and limits are in
// place.
TSpotlightForm::TSpotlightForm(TComponent* owner, uint32_t flags, int32_t minHeight)
    : TStdDlgForm(owner, Chain()), FFlags(flags), FMinHeight(minHeight) {
  SetHelpContext(kHelpContext);
  PreviewImg = FormPart<TImage>(this, "PreviewImg");
  LineBtn = FormPart<TRadioButton>(this, "LineBtn");
  ParBtn = FormPart<TRadioButton>(this, "ParBtn");
  BlurBox = FormPart<TCheckBox>(this, "BlurBox");
  DimBox = FormPart<TCheckBox>(this, "DimBox");
  DimBox2 = FormPart<TComboBox>(this, "DimBox2");
  CenterBox = FormPart<TCheckBox>(this, "CenterBox");
  HBox = FormPart<TCheckBox>(this, "HBox");
  HEdit = FormPart<TUpDownEdit>(this, "HEdit");
  CursorBox = FormPart<TCheckBox>(this, "CursorBox");
  // The order of the items matters: ControlChange and RefreshControls translate indexes 0 to 3 to
  // and from the dim bits.
  if (DimBox2->Count() < 4) {
    DimBox2->Items().Clear();
    for (const char* item : {"light", "moderate", "strong", "heavy"}) DimBox2->AddItem(item);
  }
  DimBox2->SetItemIndex(2);
  HEdit->Min = kLeastHeight;
  HEdit->Max = std::max(kLeastHeight, ScreenHeight());
  // A usable height for the edit when FMinHeight is 0, as RefreshControls overwrites it only for a
  // height above 0.
  HEdit->SetValue(ScaleToolbarPixels(kDefaultHeight));
  for (TControl* c : std::initializer_list<TControl*>{LineBtn, ParBtn, BlurBox, DimBox, CenterBox, HBox, CursorBox})
    c->OnClick = [this](TControl* sender) { ControlChange(sender); };
  DimBox2->OnChange = [this](TControl* sender) { ControlChange(sender); };
  HEdit->OnValChange = [this](TValEdit*) { ControlChange(HEdit); };
  OnShow = [this](TForm*) { FormActivate(); };
  RefreshControls();
  const uint32_t blink = GetCaretBlinkTime();
  // A blink time of 0 would give no usable rhythm, so 500 ms takes its place.
  SetTimer(Handle(), kBlinkTimer, blink ? blink : 500);
}

TSpotlightForm::~TSpotlightForm() {
  KillTimer(Handle(), kBlinkTimer);
  // The comparison keeps a form that is not the running one from clearing the pointer.
  if (gRunning == this) gRunning = nullptr;
}

TSpotlightForm* TSpotlightForm::Running() { return gRunning; }

void TSpotlightForm::FormActivate() {
  if (FActivated) return;
  FActivated = true;
  if (!(FFlags & soFirstUse)) return;
  // Cleared in the dialog's own word as well, so Flags() no longer carries the bit after the first
  // showing.
  FFlags &= ~soFirstUse;
  InfoMsg(kFirstUseText);
}

void TSpotlightForm::ControlChange(TControl* sender) {
  if (!FHandling) return;
  // A radio button changes the bit only when it is the checked one; the button losing its check
  // has no say.
  if (sender == LineBtn && LineBtn->Checked()) FFlags &= ~soParagraph;
  if (sender == ParBtn && ParBtn->Checked()) FFlags |= soParagraph;
  if (sender == BlurBox) FFlags = BlurBox->Checked() ? FFlags | soBlur : FFlags & ~soBlur;
  if (sender == DimBox || sender == DimBox2) {
    // All dim bits go first so that at most one is set afterwards. Index 2 gives 0x8; index 0, or
    // no selection, gives 0x2. With the box unticked none remains, and RefreshControls then puts
    // the list back to index 0.
    FFlags &= ~soDimMask;
    if (DimBox->Checked()) {
      const int i = DimBox2->ItemIndex();
      FFlags |= i == 1 ? 0x4u : i == 2 ? 0x8u : i == 3 ? 0x10u : 0x2u;
    }
  }
  if (sender == CenterBox) FFlags = CenterBox->Checked() ? FFlags | soCentre : FFlags & ~soCentre;
  // A least height of 0 stands for the unticked box, so no separate flag is kept.
  if (sender == HBox)
    FMinHeight = !HBox->Checked() ? 0 : HEdit->IsValid() ? HEdit->Value() : ScaleToolbarPixels(kDefaultHeight);
  if (sender == HEdit) {
    // Returning before the refresh leaves half-typed text alone and keeps the last valid height.
    if (!HEdit->IsValid()) return;
    FMinHeight = HEdit->Value();
  }
  if (sender == CursorBox) FFlags = CursorBox->Checked() ? FFlags | soHideCursor : FFlags & ~soHideCursor;
  RefreshControls();
}

void TSpotlightForm::RefreshControls() {
  FHandling = false;
  ParBtn->SetChecked((FFlags & soParagraph) != 0);
  LineBtn->SetChecked(!(FFlags & soParagraph));
  BlurBox->SetChecked((FFlags & soBlur) != 0);
  DimBox->SetChecked((FFlags & soDimMask) != 0);
  // Tested from the highest bit down: if a stored word holds several dim bits, the strongest is
  // shown.
  DimBox2->SetItemIndex((FFlags & 0x10) ? 3 : (FFlags & 0x8) ? 2 : (FFlags & 0x4) ? 1 : 0);
  DimBox2->SetEnabled((FFlags & soDimMask) != 0);
  CenterBox->SetChecked((FFlags & soCentre) != 0);
  HBox->SetChecked(FMinHeight > 0);
  HEdit->SetEnabled(FMinHeight > 0);
  if (FMinHeight > 0 && HEdit->IsValid()) HEdit->SetValue(FMinHeight);
  CursorBox->SetChecked((FFlags & soHideCursor) != 0);
  if (FFlags & soHideCursor) FCaret.clear();
  RenderPreview();
  FHandling = true;
}

void TSpotlightForm::TimerTick() {
  // The text toggles even while the cursor is hidden, without a redraw; RefreshControls empties it
  // again before it draws.
  FCaret = FCaret.empty() ? "|" : "";
  if (!(FFlags & soHideCursor)) RenderPreview();
}

// The sample drawn as a page of text, the spotlight kept bright and the
// rest greyed by the same pixel work as the document windows.
void TSpotlightForm::RenderPreview() {
  ++FRenders;
  const int32_t w = std::max(1, PreviewImg->Width()), h = std::max(1, PreviewImg->Height());
  TServiceBitmap sb(w, h);
  sb.AllocateDib();
  sb.FillArea(0, 0, w, h, RGBColor(240, 240, 240));
  // The page has a margin at the left, top and right but runs to the lower edge: a 200 by 150
  // preview gives a page from 7,7 to 193,150.
  const TRect page = Rect(kPageInset, kPageInset, std::max(kPageInset, w - kPageInset), std::max(kPageInset, h));
  sb.FillRect(page, clWhite);
  TCanvas& c = sb.Canvas();
  c.Font.Name = "Arial";
  c.Font.Height = -std::max(8, ScaleToolbarPixels(15));
  c.Font.Color = clBlack;
  c.Brush.Style = TBrushStyle::bsClear;
  const int32_t lineHeight = std::max(1, c.TextMetrics().Height);
  const int32_t width = page.Width();
  // The paragraphs: previous, empty, current (three lines by line breaks),
  // empty, next; the current line ends with the cursor.
  struct TPiece {
    std::string Text;
    bool Current;
    bool Line;
  };
  const std::string previous = std::string(kPrevious) + kPrevious + kPrevious;
  const std::string next = std::string(kNext) + kNext + kNext;
  const std::vector<TPiece> pieces = {{previous, false, false}, {"", false, false},
                                      {kCurrent, true, false},  {std::string(kCurrentLine) + FCaret, true, true},
                                      {kCurrent, true, false},  {"", false, false},
                                      {next, false, false}};
  int32_t y = page.Top;
  int32_t parTop = -1, parBottom = -1, lineTop = -1, lineBottom = -1;
  for (const TPiece& piece : pieces) {
    for (const std::string& line : Wrap(c, piece.Text, width)) {
      c.TextOut(page.Left, y, line);
      if (piece.Current) {
        // The top is taken once and the bottom moves on with each line, so the span covers the
        // three current pieces with their wrapped lines.
        if (parTop < 0) parTop = y;
        parBottom = y + lineHeight;
      }
      if (piece.Line) {
        // Overwritten by each wrapped line, so in line mode the last one is lit, the one ending
        // with the cursor.
        lineTop = y;
        lineBottom = y + lineHeight;
      }
      y += lineHeight;
    }
  }
  const int level = SpotlightDimLevel(FFlags);
  // Blur alone needs the pass too, with a dim level of 0.
  if (level > 0 || (FFlags & soBlur)) {
    TRect area = (FFlags & soParagraph) ? Rect(page.Left, parTop - 1, page.Right, parBottom + 1)
                                        : Rect(page.Left, lineTop - 1, page.Right, lineBottom + 1);
    // A low area grows around its middle. From 100 to 117 with a least height of 72, the middle is
    // 108 and the area becomes 72 to 144.
    if (FMinHeight > 0 && area.Height() < FMinHeight) {
      const int32_t middle = (area.Top + area.Bottom) / 2;
      area.Top = middle - FMinHeight / 2;
      area.Bottom = area.Top + FMinHeight;
    }
    // The clip holds for the dimming only; it must be gone before the frame, which partly lies
    // outside the page.
    sb.Clip = page;
    SpotlightDimBitmap(sb, area, level, (FFlags & soBlur) != 0);
    sb.ResetClip();
  }
  sb.FrameArea(0, 0, w, h, RGBColor(128, 128, 128));
  TBitmap picture(w, h);
  picture.Canvas().CopyRect(Rect(0, 0, w, h), sb.Bitmap(), Rect(0, 0, w, h));
  PreviewImg->SetPicture(picture);
}

void TSpotlightForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // Checked after the base class has handled the button. Clearing the result keeps the dialog open
  // on a bad height, but only while the height box is ticked.
  if (ModalResult() == mrOk && HBox->Checked() && !HEdit->Validate()) SetModalResult(mrNone);
}

void TSpotlightForm::WndProc(TMessage& msg) {
  if (msg.Msg == WM_TIMER && msg.WParam == kBlinkTimer) {
    TimerTick();
    return;
  }
  TStdDlgForm::WndProc(msg);
}

bool ShowSpotlightSettings(uint32_t& flags, int32_t& minHeight) {
  bool ok = false;
  {
    // Documents show without the effect while the dialog is open.
    TSpotlightForm dialog(nullptr, flags, minHeight);
    gRunning = &dialog;
    // Runs with gRunning set, and again below once it is null and the dialog destroyed, so the
    // windows are laid out for both states.
    RelayoutDocumentWindows();
    ok = dialog.ShowModal() == mrOk;
    gRunning = nullptr;
    if (ok) {
      flags = dialog.Flags();
      minHeight = dialog.MinHeight();
    }
  }
  RelayoutDocumentWindows();
  flags &= ~soFirstUse;
  // Written straight to the options because the settings command passes copies and drops them on
  // Cancel; otherwise the first-use message would come back.
  ViewOptions.Spotlight &= ~soFirstUse;
  return ok;
}
