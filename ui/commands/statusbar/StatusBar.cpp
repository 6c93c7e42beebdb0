/*
 * Turns a set of facts about the document into the texts, hints, glyphs and rectangles of the bar,
 * and turns mouse actions into commands. Fill stores the facts, prepares the texts and widths and
 * places the context panel. FitFields then decides which fields have room, and GetFieldRect gives
 * painting, hints and hit tests the same rectangles. MouseDown records what was pressed,
 * ZoomRepeat steps while a zoom button is held, and MouseUp performs the click. A message or
 * progress display takes the place of all fields in Paint.
 */
#include "ui/commands/statusbar/StatusBar.h"

#include <algorithm>
#include <cstdio>

#include "foundation/CommandIds.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/NumberFormat.h"
#include "foundation/core/TextFormat.h"
#include "foundation/startup/UserActivity.h"
#include "foundation/texts/TextLocalization.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocState.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/forms/BrowseStringList.h"
#include "platform/controls/DragDrop.h"
#include "platform/controls/Menus.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/statusbar/StatusBarServices.h"
#include "ui/commands/statusbar/ContextPanel.h"
#include "ui/commands/statusbar/StatusGlyphs.h"
#include "foundation/controls/HyperBox.h"

namespace {

// Default field widths at 96 dpi, by kind.
constexpr int32_t kDefaultWidths[sbFieldCount] = {40, 40, 40,  20, 53, 50, 33,  30, 30, 30, 30,
                                                  50, 50, 100, 24, 24, 24, 150, 40, 22, 22};
// The kinds that act on a click.
constexpr uint32_t kClickSet = 0x1DE7EF;

constexpr TColor kTextColor = RGBColor(0, 0, 0);
constexpr TColor kWarningColor = RGBColor(255, 0, 0);
constexpr TColor kSelectionCountColor = RGBColor(0, 0, 255);
constexpr TColor kSliderColor = RGBColor(0, 0, 128);
constexpr TColor kHotSliderColor = RGBColor(100, 149, 237);
constexpr TColor kLineColor = RGBColor(160, 160, 160);
constexpr TColor kFaceColor = RGBColor(216, 216, 216);  // the face colour at nine tenths

// Field kinds serve as bit positions in 32-bit sets such as FieldSet, FAutoHidden and kClickSet,
// so a kind has to stay below 32.
bool Bit(uint32_t set, int kind) { return (set >> kind) & 1u; }

}  // namespace

// ---------------------------------------------------------------- texts

std::string FormatElapsedTime(double ms) {
  // Written as a negated test so that NaN becomes zero as well as negative values. The hours are
  // not wrapped at a day: 3725000 ms gives 01:02:05, and 100 hours give 100:00:00.
  if (!(ms > 0)) ms = 0;
  const int64_t total = static_cast<int64_t>(ms);
  const int64_t hours = total / 3600000;
  const int64_t minutes = (total - hours * 3600000) / 60000;
  const int64_t seconds = (total - hours * 3600000 - minutes * 60000) / 1000;
  char buf[80];
  std::snprintf(buf, sizeof buf, "%.2lld:%.2lld:%.2lld", static_cast<long long>(hours), static_cast<long long>(minutes),
                static_cast<long long>(seconds));
  return buf;
}

std::string PageTotalText(int32_t total, bool limitReached, bool complete) {
  // The plus sign marks a total that may still grow. With the limit reached, a total of 40 reads
  // "1000+"; an unfinished count of 1200 reads "1200+", but an unfinished count of 800 reads plain
  // "800".
  if (limitReached || (!complete && total > 1000)) return std::to_string(std::max(total, 1000)) + "+";
  return std::to_string(total);
}

// Maps an offset on the slider track to a zoom value; dx counts from the left end of the track, h
// is half its width and s2 is the distance around the centre that still counts as 100. The halves
// have different scales: 10 to 100 on the left, 100 to 500 on the right.
int32_t ZoomOnTrack(int32_t dx, int32_t h, int32_t s2) {
  const int32_t c = dx - h;
  // A track without width has only its centre.
  if (h <= 0 || std::abs(c) <= s2) return 100;
  if (dx < h) {
    // With h = 50 and dx = 25 this gives 45 + 10 = 55. The next line rounds to the nearest 5, and
    // the lower bound keeps a pointer left of the track at 10.
    const int32_t z = std::max(10, MulDiv(dx, 90, h) + 10);
    return (z + 2) / 5 * 5;
  }
  // With h = 50 and dx = 75, c is 25, so 26 * 400 / 50 + 100 = 308, which rounds to 310 in steps
  // of 10. A pointer beyond the right end stays at 500.
  const int32_t z = std::min(500, MulDiv(c + 1, 400, h) + 100);
  return (z + 5) / 10 * 10;
}

std::string StatusFieldText(int kind, const TStatusFacts& f) {
  // An empty text means the field shows no words. Fill then keeps its width as it is, and kinds
  // drawn as glyphs take the same way through the default case.
  if (!f.HasDocument) return {};
  switch (kind) {
    case sbPage:
      if (f.PrintLayout)
        return Format(
            Txt(txtSbPageSection),
            {f.Page, PageTotalText(f.PageTotal, f.PageLimitReached, f.PaginationComplete), f.Section, f.SectionCount});
      return Format(Txt(txtSbSection), {f.Section, f.SectionCount});
    case sbLine:
      if (f.Line < 1 || f.Column < 1) return {};
      if (f.PrintLayout) return Format(Txt(txtSbLineOnPage), {f.LineTop, f.Line, f.Column});
      return Format(Txt(txtSbLineInStory), {f.Line, f.Column});
    case sbModified: return f.Modified ? Txt(txtSbModified) : std::string();
    case sbInsert: return Txt(f.Overwrite ? txtSbOverwrite : txtSbInsert);
    case sbLanguage: return f.Language;
    case sbCharsNoSpaces: return Format(Txt(txtSbChars), {FormatNumberGrouped(f.CharsNoSpaces)});
    case sbChars: return Format(Txt(txtSbChars), {FormatNumberGrouped(f.Chars)});
    case sbWords: return Format(Txt(txtSbWords), {FormatNumberGrouped(f.Words)});
    case sbFileSize:
      return f.FileSize < 0 ? std::string() : Format(Txt(txtFileSizeBytes), {FormatNumberGrouped(f.FileSize)});
    case sbWritingTime: return FormatElapsedTime(f.WritingTimeMs);
    case sbWritingSpeed: {
      // Below 15 seconds or without typed characters there is no speed to show, and the negated
      // comparison also rejects NaN. Otherwise the result is characters per minute: 300 characters
      // in 90000 ms give 200.
      if (f.TypedChars <= 0 || !(f.WritingTimeMs >= 15000)) return {};
      return Format(Txt(txtSbWritingSpeed), {static_cast<int32_t>(f.TypedChars * 60000.0 / f.WritingTimeMs)});
    }
    case sbTarget: {
      if (f.TargetAmount < 1) return {};
      // kTargetReached is a marker and not a count, so it is replaced by the full amount before
      // negative progress is raised to 0.
      const int32_t progress = f.TargetProgress == kTargetReached ? f.TargetAmount : std::max(0, f.TargetProgress);
      return "   " + Format(Txt(f.TargetUnit == 2 ? txtSbTargetWords : txtSbTargetChars), {progress, f.TargetAmount}) +
             "   ";
    }
    case sbZoom: return std::to_string(f.Zoom) + "%";
    default: return {};
  }
}

namespace {

// Adds a part of a hint, closing what came before with a full stop.
void AddHint(std::string& hint, const std::string& part) {
  if (part.empty()) return;
  // Only the full stop is inserted here, and only if the earlier text lacks one; the last part
  // keeps its own ending.
  if (!hint.empty() && hint.back() != '.') hint += '.';
  hint += part;
}

}  // namespace

std::string StatusFieldHint(int kind, const TStatusFacts& f) {
  // Without a document only the colour mode and the notifications have a hint, the same two kinds
  // that FieldAt and Paint let through.
  if (!f.HasDocument && kind != sbColorMode && kind != sbNotifications) return {};
  std::string hint;
  const bool documents = f.SelectedDocuments >= 2;
  switch (kind) {
    case sbPage:
    case sbLine:
      AddHint(hint, Txt(txtSbHintCaret));
      if (!f.EditingHeaderFooter && f.HasBookmarks) AddHint(hint, Txt(txtSbHintBookmarks));
      break;
    case sbModified:
      AddHint(hint, Txt(txtSbHintModified));
      if (f.Modified) AddHint(hint, Txt(txtSbHintSave));
      break;
    case sbInsert: AddHint(hint, Txt(txtSbHintInsert)); break;
    case sbLanguage:
      AddHint(hint, Txt(txtSbHintLanguage));
      AddHint(hint, Txt(txtSbHintRightClick));
      break;
    case sbSpelling: {
      if (f.PrintPreview) break;
      static constexpr int kTexts[6] = {txtSbHintSpellOff,       txtSbHintSpellIdle,   txtSbHintSpellClean,
                                        txtSbHintSpellNoChecker, txtSbHintSpellErrors, txtSbHintSpellRunning};
      // The state indexes kTexts, so values above 5 fall back to entry 0, as does any state while
      // checking as you type is off.
      const int state = f.SpellAsYouType && f.SpellState <= 5 ? f.SpellState : 0;
      AddHint(hint, Txt(kTexts[state]));
      AddHint(hint, Txt(txtSbHintRightClick));
      break;
    }
    case sbCharsNoSpaces:
      // A selection takes precedence over several selected documents, because the count shown is
      // then that of the selection. The file size below has no wording for a selection.
      AddHint(hint, Txt(documents && !f.HasSelection ? txtSbHintCharsNoSpacesDocs
                        : f.HasSelection             ? txtSbHintCharsNoSpacesSel
                                                     : txtSbHintCharsNoSpaces));
      AddHint(hint, Txt(txtSbHintStatistics));
      break;
    case sbChars:
      AddHint(hint, Txt(documents && !f.HasSelection ? txtSbHintCharsDocs
                        : f.HasSelection             ? txtSbHintCharsSel
                                                     : txtSbHintChars));
      AddHint(hint, Txt(txtSbHintStatistics));
      break;
    case sbWords:
      AddHint(hint, Txt(documents && !f.HasSelection ? txtSbHintWordsDocs
                        : f.HasSelection             ? txtSbHintWordsSel
                                                     : txtSbHintWords));
      AddHint(hint, Txt(txtSbHintStatistics));
      break;
    case sbFileSize:
      AddHint(hint, Txt(documents ? txtSbHintFileSizeDocs : txtSbHintFileSize));
      AddHint(hint, Txt(txtSbHintStatistics));
      break;
    case sbWritingTime:
      AddHint(hint, Txt(txtSbHintWritingTime));
      AddHint(hint, Txt(txtSbHintRightClick));
      break;
    case sbWritingSpeed:
      hint = Txt(txtSbHintWritingSpeed);
      // Asks StatusFieldText instead of repeating its limits, so the request to type more appears
      // exactly when the field is blank.
      if (StatusFieldText(sbWritingSpeed, f).empty()) AddHint(hint, Txt(txtSbHintTypeMore));
      AddHint(hint, Txt(txtSbHintRightClick));
      break;
    case sbTarget:
      AddHint(hint, Txt(txtSbHintTarget));
      if (f.TargetAmount >= 1 && f.TargetProgress < 0) AddHint(hint, Txt(txtSbHintTargetNegative));
      break;
    case sbZoom: AddHint(hint, Txt(txtSbHintZoom)); break;
    case sbColorMode: AddHint(hint, Txt(txtSbHintColorMode)); break;
    case sbNotifications: AddHint(hint, Txt(txtSbHintNotifications)); break;
    default: break;
  }
  return hint;
}

// Picks the glyph cell for the spelling field, with -1 for nothing to draw. States 0 to 4 use
// cells 23 to 27, and state 5 runs through cells 28 to 33.
int32_t SpellingGlyphCell(const TStatusFacts& f) {
  if (f.PrintPreview) return -1;
  if (!f.SpellAsYouType) return 23;
  const int32_t state = std::min<int32_t>(f.SpellState, 5);
  // The double remainder keeps the frame within 0 to 5 even for a negative counter: frame 8 gives
  // cell 30 and frame -1 gives cell 33.
  return state == 5 ? 28 + ((f.SpellFrame % 6) + 6) % 6 : 23 + state;
}

std::string StatusIconHint(int slot, const TStatusFacts& f) {
  static constexpr int kTexts[3] = {txtSbIconSafeCopy, txtSbIconRestored, txtSbIconEncrypted};
  // Slot numbers are bit positions in Icons, and DrawField uses the same numbering from left to
  // right. A slot whose bit is clear has no hint, though its place in the field stays reserved.
  if (slot < 0 || slot > 2 || !((f.Icons >> slot) & 1)) return {};
  return Txt(kTexts[slot]);
}

std::string ContextPanelFullText(const TStatusFacts& f) {
  // InstanceCursor doubles as a state: -1 shows no panel, -2 is a finished count, and other values
  // mean that counting still goes on. An empty result makes UpdateContextPanel hide the panel.
  if (!f.HasDocument || f.FindPaneShowsHits || f.InstanceCursor == -1) return {};
  std::string text = ContextPanelText(f.InstanceHits, f.InstanceCursor == -2, f.InstanceSteps, f.EditingHeaderFooter);
  if (text.empty()) return text;
  text += Format(
      "        \x01\x02%d\x03[\x0c...\x0c]\x01   \x01\x02%d\x03[\x0c?\x0c]\x01   "
      "\x01\x02%d\x03[\x0cX\x0c]\x01",
      {2, 3, 4});
  return text;
}

std::string FieldMenuName(int field, const TStatusFacts& f, bool languagesKnown) {
  // An empty name tells ShowFieldMenu to open nothing. A click outside the fields arrives as -1
  // and gets the general bar menu from the default case.
  if (!f.HasDocument) return {};
  switch (field) {
    case sbPage:
    case sbLine: return !f.EditingHeaderFooter && f.HasBookmarks ? "bookmarks" : "STATBAR";
    case sbLanguage: return languagesKnown ? "language" : "STATBAR";
    case sbSpelling: return f.PrintPreview ? "" : "STATBAR_SPLCHCK";
    case sbWritingTime:
    case sbWritingSpeed: return "STATBAR_WRITINGDATA";
    default: return "STATBAR";
  }
}

std::string ContextPanelText(int32_t hits, bool finished, int32_t step, bool headerFooter) {
  // A finished count needs at least two hits to be worth a panel. An unfinished one needs more
  // than two steps, so a quick scan does not make the panel flash up.
  if (!((finished && hits > 1) || (!finished && step > 2))) return {};
  // Entries 1 and 3 are the same on purpose: the dots move right and then back. The strings all
  // have six characters, which keeps the character count of the line steady while it runs.
  static const char* const kSpinner[4] = {"...   ", " ...  ", "  ... ", " ...  "};
  const std::string spinner = finished ? std::string()
                                       : Format(
                                             "\x0e"
                                             "255\x0e%s\x0e\x0e",
                                             {kSpinner[((step % 4) + 4) % 4]});
  std::string text;
  // The select link, id 1, is written around the count only when counting has finished. The branch
  // for a single instance is reached only while counting, since a finished count below two has
  // already returned.
  if (hits > 1) {
    text = Format(Txt(headerFooter ? txtCpInstancesHeader : txtCpInstances),
                  {finished ? Format("\x01\x02%d\x03", {1}) : std::string(), FormatNumberGrouped(hits), spinner,
                   finished ? std::string("\x01") : std::string()});
  } else {
    text = Format(Txt(headerFooter ? txtCpOneInstanceHeader : txtCpOneInstance), {spinner});
  }
  return text + Format(
                    "        \x01\x02%d\x03[\x0c...\x0c]\x01   \x01\x02%d\x03[\x0c?\x0c]\x01   "
                    "\x01\x02%d\x03[\x0cX\x0c]\x01",
                    {2, 3, 4});
}

// ---------------------------------------------------------------- the bar

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner) {
  FInsetX = ScaleByDpi(6);
  FInsetY = ScaleByDpi(3);
  // These are starting widths. Fill widens a field when its text needs more room, and a field
  // without text keeps the default.
  for (int k = 0; k < sbFieldCount; ++k) FFields[static_cast<size_t>(k)].Width = ScaleByUiFont(kDefaultWidths[k]);
  SetHeight(MeasuringCanvas().TextHeight("Ag") + LineWidth() + 2 * FInsetY);
  Align = TAlign::alBottom;
  ShowHint = true;
  // A click on a field leaves the keyboard with the document.
  SetFocusable(false);
  // Commands go straight to ExecuteCommand unless another handler is set; RunCommand does the same
  // when the handler is empty.
  OnCommand = [](int32_t id) { ExecuteCommand(id); };
}

// Never less than one pixel, since separators, frames and the slider parts are all built from
// multiples of this width.
int32_t TStatusBar::LineWidth() const { return std::max(1, UiMetrics.ThinLine); }

// Counts the vertical edge lines the bar needs where it does not reach the sides of the area: one
// if it ends before ClientWidth, one if it starts right of 0. A ClientWidth of 0 leaves out the
// right one.
int32_t TStatusBar::EdgeLines() const {
  int32_t e = 0;
  if (ClientWidth > 0 && Left() + Width() < ClientWidth) ++e;
  if (Left() > 0) ++e;
  return e;
}

void TStatusBar::Fill(const TStatusFacts& facts) {
  // The page and line texts have other wordings in another view mode. Their widths start again
  // from 0 here, as they would otherwise keep the width of the longer wording.
  if (facts.ViewMode != FLastViewMode) {
    FFields[sbPage].Width = 0;
    FFields[sbLine].Width = 0;
    FLastViewMode = facts.ViewMode;
  }
  FFacts = facts;
  for (int k = sbFieldCount - 1; k >= 0; --k) {
    TStatusField& field = FFields[static_cast<size_t>(k)];
    field.Text = Bit(FieldSet, k) ? StatusFieldText(k, facts) : std::string();
    field.TextWidth = field.Text.empty() ? 0 : MeasuringCanvas().TextWidth(field.Text);
    // Widths only grow, so fields do not jump as numbers change. With an inset of 6, a text of 60
    // pixels makes the field 72 wide, and a later text of 50 leaves it at 72.
    if (!field.Text.empty()) field.Width = std::max(field.Width, field.TextWidth + 2 * FInsetX);
  }
  // Has to come after the loop, because the panel is placed by the field rectangles, which depend
  // on the widths just set.
  UpdateContextPanel();
  Invalidate();
}

void TStatusBar::UpdateContextPanel() {
  const std::string text = ContextPanelFullText(FFacts);
  // The panel is created on first need and afterwards only hidden, so it can be shown again
  // without being rebuilt.
  if (text.empty()) {
    if (FPanel && FPanel->Visible()) FPanel->Hide();
    return;
  }
  if (!FPanel) {
    FPanel = new TContextPanel(this);
    FPanel->SetParent(this);
  }
  THyperBox& box = *FPanel->Box();
  box.Text = Utf8ToUtf16(text);
  const int32_t g = LineWidth(), s2 = 2 * g, s4 = 4 * g;
  // The narrowest width that keeps the text on one line.
  int32_t w = ScaleByDpi(128);
  box.SetBounds(0, 0, w, Height());
  // Formats again with a little more width until the text fits one line. The limit of eight bar
  // widths ends the loop for a text that stays on several lines at any width.
  for (box.FormatText(w); box.Lines().size() > 1 && w < 8 * std::max(Width(), 1); box.FormatText(w)) w += s4;
  w += s2;
  // Between the left group and the right group, covering fields of the
  // left group from the right, then of the right group, when needed.
  FitFields();
  // Keeps the panel off the edge lines that EdgeLines counts at either side of the bar.
  const int32_t start = Left() > 0 ? g : 0;
  const int32_t end = Width() - (ClientWidth > 0 && Width() < ClientWidth ? g : 0);
  int32_t left = start, right = end;
  // The nearest visible field of the left group, searched from sbTarget downwards, sets the left
  // limit. The loop after it does the same for the right group, from sbDraft upwards.
  for (int k = sbTarget; k >= 0; --k)
    if (FieldVisible(k)) {
      left = GetFieldRect(k).Right;
      break;
    }
  for (int k = sbDraft; k < sbFieldCount; ++k)
    if (FieldVisible(k)) {
      right = GetFieldRect(k).Left;
      break;
    }
  // Suppose the gap runs from 300 to 400 and the text needs 250. Covering a field that starts at
  // 200 gives 200, and covering the next one from 120 gives 280, so the search stops and the panel
  // takes all 280. If covering both groups is not enough, it takes the whole bar.
  if (right - left < w) {
    for (int k = sbTarget; k >= 0 && right - left < w; --k)
      if (FieldVisible(k)) left = GetFieldRect(k).Left;
    for (int k = sbDraft; k < sbFieldCount && right - left < w; ++k)
      if (FieldVisible(k)) right = GetFieldRect(k).Right;
    if (right - left < w) {
      left = start;
      right = end;
    }
    w = right - left;
  }
  FPanel->SetBounds(left, 0, w, Height());
  // The inset leaves room for the frame that the panel paints around its box.
  box.SetBounds(g, g, std::max(0, w - s2), std::max(0, Height() - s2));
  // The text has to be formatted again, since the final width can differ from the one found by the
  // loop above.
  box.FormatText(std::max(0, w - s2));
  FPanel->Show();
  FPanel->Invalidate();
  box.Invalidate();
}

void TStatusBar::ShowMessage(TStatusMessageKind kind, const std::string& text) {
  // A text message with nothing to say would leave the bar blank.
  if (kind == TStatusMessageKind::Text && text.empty()) kind = TStatusMessageKind::None;
  // Without a message the text is dropped too, so repeated calls with None compare equal below and
  // cause no repaint.
  const std::string& shown = kind == TStatusMessageKind::None ? std::string() : text;
  if (kind == FMessageKind && shown == FMessageText) return;
  FMessageKind = kind;
  FMessageText = shown;
  Invalidate();
}

void TStatusBar::SetProgressRange(int32_t minimum, int32_t maximum) {
  FMinimum = minimum;
  // A maximum below the minimum is raised to it, giving an empty range. The position is then
  // pulled inside, as std::clamp needs ordered limits.
  FMaximum = std::max(minimum, maximum);
  FPosition = std::clamp(FPosition, FMinimum, FMaximum);
  Invalidate();
}

// Converts a position to 0 to 20 lit segments. In a range of 0 to 200, position 50 gives 5. An
// empty range gives 0, which also avoids a division by zero.
int32_t TStatusBar::ProgressSegments(int32_t position) const {
  if (FMaximum == FMinimum) return 0;
  return std::clamp(MulDiv(position - FMinimum, 20, FMaximum - FMinimum), 0, 20);
}

void TStatusBar::SetProgress(int32_t position) {
  position = std::clamp(position, FMinimum, FMaximum);
  // Compares segments and not positions: in a range of 0 to 200, going from 50 to 51 keeps 5
  // segments and needs no repaint. The position is stored in either case.
  const bool changed = ProgressSegments(position) != ProgressSegments(FPosition);
  FPosition = position;
  if (changed) Invalidate();
}

// Works out which fields are hidden and stores them in FAutoHidden, on which FieldVisible relies.
// It has to run again after a change of width, facts or FieldSet before visibility is asked for.
void TStatusBar::FitFields(bool inPaint) {
  const int32_t g = LineWidth();
  uint32_t hidden = 0;
  int32_t required = EdgeLines() * g;
  for (int k = sbFieldCount - 1; k >= 0; --k) {
    if (!Bit(FieldSet, k)) continue;
    // These two are hidden for their state and not for lack of room, so they are left out of the
    // required width.
    if ((k == sbSpelling && FFacts.ReadOnly) || (k == sbNotifications && !NotificationShown)) {
      hidden |= 1u << k;
      continue;
    }
    required += FFields[static_cast<size_t>(k)].Width + (k <= sbDraft ? g : 0);
  }
  // Fields of the left group give way one by one, beginning next to the right group; the right
  // group is never hidden for lack of room. With a bar of 600, 690 required and lines of 1,
  // dropping a field of 100 leaves 589 and ends the loop.
  for (int k = sbTarget; k >= 0; --k) {
    if (Width() >= required) break;
    if (Bit(FieldSet, k) && !Bit(hidden, k)) {
      hidden |= 1u << k;
      required -= FFields[static_cast<size_t>(k)].Width + g;
    }
  }
  // Asks for a repaint only when the hidden set changed, as this also runs for every hit test.
  // During painting it must not ask, because the paint in progress already uses the new set.
  if (hidden != FAutoHidden && !inPaint) Invalidate();
  FAutoHidden = hidden;
}

bool TStatusBar::FieldVisible(int kind) const { return Bit(FieldSet, kind) && !Bit(FAutoHidden, kind); }

// Returns the field's rectangle in bar coordinates, below the top line, or an empty one for a
// hidden field. It walks the visible fields from the left, adding the separators.
TRect TStatusBar::GetFieldRect(int kind) {
  FitFields();
  if (!FieldVisible(kind)) return TRect{};
  const int32_t g = LineWidth();
  // Becomes the space left over between the groups. If it ends at 450, the fields from sbDraft on
  // move right by 450 and so sit at the right end; a negative rest moves nothing.
  int32_t d = Width() - EdgeLines() * g;
  for (int k = 0; k < sbFieldCount; ++k)
    if (FieldVisible(k)) d -= FFields[static_cast<size_t>(k)].Width + (k <= sbTarget ? g : 0);
  // Each left field first adds one line width. Starting at minus one line puts the first field
  // flush with the edge when the bar has no edge line on the left.
  int32_t x = Left() <= 0 ? -g : 0;
  for (int k = 0; k <= kind; ++k) {
    if (!FieldVisible(k)) continue;
    if (k <= sbDraft) x += g;
    const int32_t w = FFields[static_cast<size_t>(k)].Width;
    if (k == kind) {
      const int32_t shift = k >= sbDraft ? std::max(0, d) : 0;
      return TRect{x + shift, g, x + shift + w, Height()};
    }
    x += w;
  }
  return TRect{};
}

uint8_t TStatusBar::FieldAt(TPoint p) {
  // While the string list is open no field reacts, so hover, hints and clicks all see sbNone.
  if (BrowseStringListOpen()) return sbNone;
  FitFields();
  for (int k = sbFieldCount - 1; k >= 0; --k) {
    if (!FieldVisible(k)) continue;
    const TRect r = GetFieldRect(k);
    if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) {
      if (FFacts.HasDocument || k == sbColorMode || k == sbNotifications) return static_cast<uint8_t>(k);
      return sbNone;
    }
  }
  return sbNone;
}

// Returns the minus button, track, thumb and plus button in this order. Their positions, 0 to 3,
// are the part numbers used by ZoomPartAt, FPressedZoom and DrawField.
std::array<TRect, 4> TStatusBar::GetZoomParts(bool trackForZoom) {
  const TRect f = GetFieldRect(sbZoomSlider);
  const int32_t g = LineWidth(), s2 = 2 * g, s3 = 3 * g, s4 = 4 * g;
  int32_t b = Canvas().TextHeight("Ag") + s2;
  // Gives the button size the same parity as the line width, so that a centred stroke has equal
  // margins. A size of 15 with a line of 1 leaves 7 pixels on each side.
  if ((b & 1) != (g & 1)) ++b;
  const int32_t t = (Height() - 1 - b) / 2;
  const TRect minus{f.Left + FInsetX, f.Top + t, f.Left + FInsetX + b, f.Top + t + b};
  const TRect plus{f.Right - FInsetX - b, f.Top + t, f.Right - FInsetX, f.Top + t + b};
  TRect track{minus.Right + s4, minus.Top, plus.Left - s4, minus.Bottom};
  const int32_t h = std::max(0, (track.Right - track.Left) / 2);
  const int32_t zoom = FFacts.Zoom;
  // The inverse of ZoomOnTrack, relative to the centre. With h = 50, zoom 300 gives 50 * 200 / 400
  // = 25 to the right, and zoom 55 gives 25 - 50 = -25, to the left.
  const int32_t shift = zoom >= 100 ? MulDiv(h, zoom - 100, 400) : MulDiv(h, zoom - 10, 90) - h;
  const int32_t thumbLeft = track.Left + h - s2 + (h > 0 ? shift : 0);
  const TRect thumb{thumbLeft, minus.Top, thumbLeft + s4, minus.Bottom};
  // For hit tests the track keeps the full height of the buttons and is easy to click. Otherwise
  // it is trimmed at top and bottom.
  if (!trackForZoom) {
    track.Top += s3;
    track.Bottom -= s3;
  }
  return {minus, track, thumb, plus};
}

uint8_t TStatusBar::ZoomPartAt(TPoint p) {
  const auto parts = GetZoomParts(true);
  // The thumb lies on the track, so it has to be tested first; the other way round the track would
  // take its clicks.
  static constexpr int kOrder[4] = {3, 2, 1, 0};
  for (int i : kOrder) {
    const TRect& r = parts[static_cast<size_t>(i)];
    if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) return static_cast<uint8_t>(i);
  }
  return sbNone;
}

int32_t TStatusBar::ZoomAt(int32_t x) {
  const TRect track = GetZoomParts(true)[1];
  const int32_t h = (track.Right - track.Left) / 2;
  // The half width is computed as in GetZoomParts, and the dead zone of two lines is half the
  // width of the thumb. A click that close to the centre gives exactly 100.
  return ZoomOnTrack(x - track.Left, h, 2 * LineWidth());
}

// ---------------------------------------------------------------- painting

void TStatusBar::DrawField(int kind, const TRect& r) {
  TCanvas& c = Canvas();
  const TStatusField& field = FFields[static_cast<size_t>(kind)];
  const int32_t g = LineWidth();
  if (kind == sbTarget && FFacts.TargetAmount > 0) {
    if (FFacts.TargetProgress == kTargetReached) {
      c.Brush.Color = BlinkPhase ? RGBColor(0, 240, 0) : RGBColor(0, 208, 0);
      c.FillRect(r);
    } else {
      // The bar is filled in proportion: 250 of 1000 in a field of 100 pixels fills 25. Negative
      // progress fills nothing and gets a doubled warning frame below.
      const int32_t w = MulDiv(r.Right - r.Left, std::max(0, FFacts.TargetProgress), FFacts.TargetAmount);
      c.Brush.Color = RGBColor(0, 224, 0);
      c.FillRect(TRect{r.Left, r.Top, r.Left + std::max(0, w), r.Bottom});
    }
    c.Brush.Color = FFacts.TargetProgress < 0 ? kWarningColor : RGBColor(0, 160, 0);
    c.FrameRect(r);
    if (FFacts.TargetProgress < 0) c.FrameRect(TRect{r.Left + g, r.Top + g, r.Right - g, r.Bottom - g});
  }
  if (kind == sbDraft || kind == sbDraftWrap || kind == sbPrintLayout) {
    c.Brush.Color = kTextColor;
    const int32_t w = (r.Right - r.Left);
    // The drawn lines differ in length by view. In a field of 24 pixels, draft takes 40 percent,
    // so 9, and the other two take 55 percent, so 13, with minimums for very narrow fields.
    const int32_t len =
        kind == sbPrintLayout ? std::max(6, w * 55 / 100) : std::max(2, w * (kind == sbDraft ? 40 : 55) / 100);
    const int32_t x = r.Left + (w - len) / 2, top = r.Top + (r.Bottom - r.Top) / 2 - 4 * g;
    if (kind == sbPrintLayout) {
      c.Brush.Color = clWhite;
      c.FillRect(TRect{x, top - 2 * g, x + len, top + 10 * g});
      c.Brush.Color = kTextColor;
      c.FrameRect(TRect{x, top - 2 * g, x + len, top + 10 * g});
    }
    for (int i = 0; i < 4; ++i) {
      const int32_t y = top + i * 2 * g + (kind == sbPrintLayout ? g : 0);
      const int32_t inset = kind == sbPrintLayout ? 2 * g : 0;
      c.FillRect(TRect{x + inset, y, x + len - inset, y + g});
    }
  }
  if (kind == sbZoomSlider) {
    const auto parts = GetZoomParts();
    c.Brush.Color = kSliderColor;
    for (int i = 0; i < 4; ++i) {
      // Only the pressed part is drawn in the hot colour, and the end of the loop sets the normal
      // colour again for the next part.
      if (FPressedZoom == i) c.Brush.Color = kHotSliderColor;
      const TRect& p = parts[static_cast<size_t>(i)];
      const int32_t my = (p.Top + p.Bottom) / 2;
      if (i == 0 || i == 3) {
        // Both buttons get the horizontal stroke; only part 3 adds the vertical one that makes it
        // a plus.
        c.FillRect(TRect{p.Left + 2 * g, my - g / 2, p.Right - 2 * g, my - g / 2 + g});
        if (i == 3) {
          const int32_t mx = (p.Left + p.Right) / 2;
          c.FillRect(TRect{mx - g / 2, p.Top + 2 * g, mx - g / 2 + g, p.Bottom - 2 * g});
        }
      } else if (i == 1) {
        c.FillRect(TRect{p.Left, my - g / 2, p.Right, my - g / 2 + g});
        const int32_t mx = (p.Left + p.Right) / 2;
        // The upright mark in the middle of the track stands at 100 percent, where the scales of
        // the two halves meet.
        c.FillRect(TRect{mx - g / 2, p.Top, mx - g / 2 + g, p.Bottom});
      } else {
        c.FillRect(p);
      }
      c.Brush.Color = kSliderColor;
    }
  }
  const int32_t scale = std::max(1, UiMetrics.Dpi / 96);
  if (kind == sbIcons) {
    // Three slots centred in the field, each icon centred in its slot.
    const int32_t slot = ScaleByDpi(15);
    // HintAt repeats this calculation to find the icon under the pointer, so the two have to
    // change together.
    const int32_t left = r.Left + (r.Right - r.Left - 3 * slot) / 2;
    for (int i = 0; i < 3; ++i)
      if ((FFacts.Icons >> i) & 1)
        DrawStatusGlyph(c, 7 + i, TRect{left + i * slot, r.Top, left + (i + 1) * slot, r.Bottom}, scale);
  }
  if (kind == sbSpelling) {
    const int32_t cell = SpellingGlyphCell(FFacts);
    if (cell >= 0) DrawStatusGlyph(c, cell, r, scale);
  }
  if (kind == sbColorMode) DrawStatusGlyph(c, 19, r, scale);
  if (kind == sbNotifications && !NotificationBlinkOff) DrawStatusGlyph(c, NotificationUnseen ? 21 : 20, r, scale);
  if (!field.Text.empty()) {
    const bool warning = kind == sbModified || (kind == sbInsert && FFacts.Overwrite);
    // The range test needs the three count kinds to stay next to each other in the enumeration.
    const bool selectionCount = FFacts.HasSelection && kind >= sbCharsNoSpaces && kind <= sbWords;
    c.Font.Color = warning ? kWarningColor : selectionCount ? kSelectionCountColor : kTextColor;
    // A clear brush lets the target's progress fill show behind the text. The solid style is set
    // back afterwards for the frames and fills that follow.
    c.Brush.Style = TBrushStyle::bsClear;
    const int32_t x = kind == sbTarget ? r.Left + (r.Right - r.Left - field.TextWidth) / 2 : r.Left + FInsetX;
    c.TextOut(x, FInsetY, field.Text);
    c.Brush.Style = TBrushStyle::bsSolid;
  }
  const bool clickable = Bit(kClickSet, kind);
  const bool activeView = (kind == sbDraft && FFacts.ViewMode == 1) || (kind == sbDraftWrap && FFacts.ViewMode == 2) ||
                          (kind == sbPrintLayout && FFacts.ViewMode == 0);
  // A pressed field keeps the frame to itself: hovering counts only while neither a field nor a
  // slider part is pressed. The current view's button is framed at all times.
  const bool marked =
      kind != sbIcons && kind != sbZoomSlider &&
      (FPressed == kind || (FPressed == sbNone && FPressedZoom == sbNone && FHovered == kind) || activeView);
  if (marked) {
    // The stronger blue marks a field whose click does something. The modified field counts only
    // while saving is enabled, the same condition under which MouseDown accepts the press.
    const bool acts = clickable && (kind != sbModified || IsCommandEnabled(cmdSave));
    c.Brush.Color = acts ? RGBColor(0, 0, 255) : RGBColor(128, 128, 192);
    c.FrameRect(r);
  }
}

void TStatusBar::Paint() {
  TCanvas& c = Canvas();
  const int32_t g = LineWidth();
  const TRect all = ClientRect();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = kLineColor;
  c.FillRect(TRect{0, 0, all.Right, g});
  c.Brush.Color = kFaceColor;
  c.FillRect(TRect{0, g, all.Right, all.Bottom});
  // A message hides all fields, so this branch returns before any of them is drawn.
  if (FMessageKind != TStatusMessageKind::None) {
    int32_t x = FInsetX;
    if (FMessageKind == TStatusMessageKind::Progress) {
      // The segment side is about three tenths of the height. With a height of 21, lines of 1 and
      // an inset of 6, it is 6, the frame is 143 by 10, and the text begins at 6 + 143 + 12 + 2 =
      // 163.
      const int32_t s = (Height() - 1) * 3 / 10 + ((Height() - 1) % 2);
      const int32_t w = 20 * (g + s) + g + 2, h = 2 * g + s + 2;
      const int32_t top = (Height() - h) / 2;
      c.Brush.Color = RGBColor(105, 105, 105);
      c.FrameRect(TRect{x, top, x + w, top + h});
      c.Brush.Color = RGBColor(123, 104, 238);
      const int32_t segments = ProgressSegments(FPosition);
      for (int32_t i = 0; i < segments; ++i) {
        const int32_t sx = x + 1 + g + i * (s + g);
        c.FillRect(TRect{sx, top + 1 + g, sx + s, top + 1 + g + s});
      }
      x += w + 2 * FInsetX + 2;
    }
    c.Font.Color = kTextColor;
    c.Brush.Style = TBrushStyle::bsClear;
    c.TextOut(x, FInsetY + 1, FMessageText);
    c.Brush.Style = TBrushStyle::bsSolid;
    return;
  }
  // This paint draws the fields as they now fit.
  FitFields(true);
  for (int k = 0; k < sbFieldCount; ++k) {
    if (!FieldVisible(k) || (!FFacts.HasDocument && k != sbColorMode && k != sbNotifications)) continue;
    // GetFieldRect runs FitFields again, but the hidden set was stored just before the loop and is
    // unchanged, so no repaint is requested from inside the paint.
    const TRect r = GetFieldRect(k);
    DrawField(k, r);
    // Only the left group has separators after its fields, and the width sums in GetFieldRect
    // count them the same way.
    if (k <= sbTarget) {
      c.Brush.Color = kLineColor;
      c.FillRect(TRect{r.Right, r.Top, r.Right + g, r.Bottom});
    }
  }
}

// ---------------------------------------------------------------- mouse

std::string TStatusBar::HintAt(int32_t x, int32_t y, TRect& bound) {
  const uint8_t field = FieldAt(TPoint{x, y});
  if (field == sbNone) return {};
  if (!FFacts.HasDocument && field != sbColorMode && field != sbNotifications) return {};
  // Tells the caller the area for which the hint holds. It is left untouched when the pointer is
  // over no field.
  bound = GetFieldRect(field);
  if (field == sbDraft || field == sbDraftWrap || field == sbPrintLayout)
    return GetCommandManager().GetCommandCaption(FieldCommand(field), ccEmptyIfUnknown);
  if (field == sbIcons) {
    const int32_t slot = ScaleByDpi(15);
    const int32_t left = bound.Left + (bound.Right - bound.Left - 3 * slot) / 2;
    // Left of the first slot there is no hint. The minimum counts the margin right of the last
    // slot as slot 2, so the index never leaves the range.
    return x < left ? std::string() : StatusIconHint(std::min(2, (x - left) / slot), FFacts);
  }
  if (field == sbZoomSlider) {
    switch (ZoomPartAt(TPoint{x, y})) {
      case 0: return Txt(txtSbHintZoomOut);
      case 3: return Txt(txtSbHintZoomIn);
      // This hint depends on the pointer position, so its area begins at the pointer instead of
      // covering the whole slider.
      case 1: bound.Left = x; return Format(Txt(txtSbHintZoomAt), {ZoomAt(x)});
      case 2: return Txt(txtSbHintZoomThumb);
      default: return {};
    }
  }
  return StatusFieldHint(field, FFacts);
}

// Gives the plain command behind a field, or 0 if it has none. ClickField handles the kinds that
// need more than this before it falls back on the table.
int32_t TStatusBar::FieldCommand(int kind) {
  switch (kind) {
    case sbModified: return cmdSave;
    case sbInsert: return cmdToggleOvertype;
    case sbLanguage: return cmdLanguage;
    case sbCharsNoSpaces:
    case sbChars:
    case sbWords:
    case sbFileSize: return cmdWordCount;
    case sbDraft: return cmdDraftView;
    case sbDraftWrap: return cmdDraftWrapView;
    case sbPrintLayout: return cmdPrintLayoutView;
    case sbZoom: return cmdZoomDialog;
    default: return 0;
  }
}

void TStatusBar::RunCommand(int32_t id) {
  if (OnCommand)
    OnCommand(id);
  else
    ExecuteCommand(id);
}

void TStatusBar::RunParamCommand(int32_t id, int32_t value) {
  if (OnParamCommand)
    OnParamCommand(id, value);
  else
    ExecuteParamCommand(id, &value);
}

void TStatusBar::OpenMenu(const std::string& name, TPoint screen) {
  if (OnMenu) {
    OnMenu(name, screen);
    return;
  }
  // The main window's menus keep theirs; the other ones are made here.
  TPopupMenu* menu = nullptr;
  if (name == "STATBAR") menu = MainWindowMenus().StatusBar;
  if (!menu) {
    // Each menu name has its own slot, which is null the first time the name is used. The status
    // bar menu gets here only if the main window has none.
    TPopupMenu*& slot = FMenus[name];
    menu = GetPopupMenu(slot, name, this);
  }
  if (menu) menu->Popup(screen.X, screen.Y);
}

// Performs the click on a field. A negative x stands for a click without a pointer position, for
// which the cases choose a default place.
void TStatusBar::ClickField(int kind, TShiftState shift, int32_t x) {
  TDoc* doc = GetActiveDoc();
  switch (kind) {
    case sbPage: {
      // Go To: a page on the left half of the field (or with one
      // section), else a section.
      const TRect r = GetFieldRect(sbPage);
      // In a field from 0 to 80, a click at 30 means the page and one at 50 the section, unless
      // there is only one section. Outside print layout it is always the section.
      const bool page =
          FFacts.PrintLayout && ((x >= 0 && x - r.Left < (r.Right - r.Left) / 2) || FFacts.SectionCount <= 1);
      RunParamCommand(cmdGoToKind, page ? 0 : 1);
      return;
    }
    case sbLine: RunParamCommand(cmdGoToKind, 3); return;
    case sbLanguage:
      if (doc && DocState(*doc).CheckReadOnly()) return;
      RunCommand(cmdLanguage);
      return;
    case sbSpelling:
      if (FFacts.SpellAsYouType) {
        if (FFacts.PrintPreview) return;
        if (THotKeyManager* keys = GetHotKeyManager()) keys->UnregisterEscape();
        // While the check still runs the idle handler keeps looking.
        if (!GetStatusBarServices().GoToNextSpellingIssue() && doc && DocProofing(*doc).SpellState == 5)
          PendingWork(pwNextMisspelling) = 1;
      } else {
        // Without checking as you type the click opens the spelling menu.
        const TRect r = GetFieldRect(sbSpelling);
        ShowFieldMenu(sbSpelling, ClientToScreen(TPoint{x >= 0 ? x : r.Left, r.Top}));
      }
      return;
    case sbCharsNoSpaces:
    case sbChars:
    case sbWords:
      // Follows the same precedence as the hints: a selection is counted before several selected
      // documents are. The file size case ignores the selection.
      RunCommand(!FFacts.HasSelection && FFacts.SelectedDocuments >= 2 ? cmdDocumentsWordCount : cmdWordCount);
      return;
    case sbFileSize: RunCommand(FFacts.SelectedDocuments >= 2 ? cmdDocumentsWordCount : cmdWordCount); return;
    case sbTarget:
      if (OnWritingTarget) OnWritingTarget();
      return;
    case sbDraft:
    case sbDraftWrap:
    case sbPrintLayout: {
      const int32_t id = FieldCommand(kind);
      // Without Shift only the current target changes its view.
      if (!(shift & ssShift)) {
        RunCommand(id);
        return;
      }
      // Every open document, last to first, each the command's target.
      const std::vector<TDoc*> docs = GetOpenDocumentsService().OpenDocuments();
      for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
        PushCommandTargetDoc(*it);
        RunCommand(id);
        PopCommandTargetDoc();
      }
      return;
    }
    case sbColorMode: {
      const TRect r = GetFieldRect(sbColorMode);
      OpenMenu("COLORMODE", ClientToScreen(TPoint{r.Left, r.Top}));
      return;
    }
    case sbNotifications: {
      const TRect r = GetFieldRect(sbNotifications);
      const TPoint topLeft = ClientToScreen(TPoint{r.Left, r.Top});
      const TPoint bottomRight = ClientToScreen(TPoint{r.Right, r.Bottom});
      GetStatusBarServices().ShowNotificationStrip(TRect{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y});
      return;
    }
    default: {
      // Kinds with a simple command end here; those with id 0 do nothing.
      const int32_t id = FieldCommand(kind);
      if (id != 0) RunCommand(id);
      return;
    }
  }
}

void TStatusBar::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  const uint8_t field = FieldAt(TPoint{x, y});
  if (field == sbNone) return;
  // Each press starts clean, so an earlier repeat cannot swallow the step of this click.
  FRepeatStepped = false;
  if (Bit(kClickSet, field) && (field != sbModified || IsCommandEnabled(cmdSave))) {
    FPressed = field;
    Invalidate();
  }
  if (field == sbZoomSlider) {
    const uint8_t part = ZoomPartAt(TPoint{x, y});
    // A press on the track is not recorded. MouseUp recognises a track click by finding part 1
    // under the pointer and no pressed part.
    if (part != 1) {
      FPressedZoom = part;
      Invalidate();
    }
    // Starts the waiting time for ZoomRepeat; a count of 0 selects the longer first delay.
    FPressTick = GetTickCount31();
    FRepeatCount = 0;
  }
}

void TStatusBar::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (button == TMouseButton::mbRight) {
    // The right button does not need a matching press, and beside the fields it opens the general
    // bar menu.
    ShowFieldMenu(FieldAt(TPoint{x, y}), ClientToScreen(TPoint{x, y}));
    return;
  }
  if (button != TMouseButton::mbLeft) return;
  const uint8_t field = FieldAt(TPoint{x, y});
  // The state is copied and cleared before anything runs, so a command that opens a dialog or
  // causes a repaint does not find a field still pressed.
  const uint8_t pressed = FPressed, pressedZoom = FPressedZoom;
  const bool stepped = FRepeatStepped;
  FRepeatStepped = false;
  FPressed = FPressedZoom = sbNone;
  Invalidate();
  if (!FFacts.HasDocument && pressed != sbColorMode && pressed != sbNotifications) return;
  // A click counts only if the button is released on the field where it was pressed; dragging off
  // cancels it.
  if (pressed != sbNone && field == pressed) {
    ClickField(pressed, shift, x);
  } else if (field == sbZoomSlider && !stepped) {
    const uint8_t part = ZoomPartAt(TPoint{x, y});
    if ((pressedZoom == 0 || pressedZoom == 3) && part == pressedZoom) {
      // A short click steps once; a held button already stepped.
      FPressedZoom = pressedZoom;
      // ZoomButtonStep reads the direction from FPressedZoom, which was cleared above, so it is
      // restored just for this call. The step also sets FRepeatStepped, which is reset for the
      // next press.
      ZoomButtonStep();
      FPressedZoom = sbNone;
      FRepeatStepped = false;
    } else if (part == 1 && pressedZoom == sbNone) {
      const int32_t zoom = ZoomAt(x);
      if (zoom != FFacts.Zoom) RunParamCommand(cmdZoomBox, zoom);
    } else if (part == 2 && pressedZoom == 2) {
      // A second release on the thumb within the double-click time opens
      // the Zoom dialog.
      const uint32_t now = GetTickCount31();
      // The mask keeps the difference right when the 31-bit counter wraps: from 0x7FFFFFFE to 1
      // gives 3. A stored 0 means no earlier release.
      const bool twice = FLastThumbRelease != 0 && ((now - FLastThumbRelease) & 0x7FFFFFFF) <= GetDoubleClickTime();
      // A tick of 0 is stored as 1, as 0 has its own meaning. After a double click the value is
      // cleared, so a third release starts a new pair.
      FLastThumbRelease = twice ? 0 : std::max<uint32_t>(1, now);
      if (twice) RunCommand(cmdZoomDialog);
    }
  }
}

void TStatusBar::ShowFieldMenu(uint8_t field, TPoint screen) {
  // The toolbar's language drop-down does not exist yet: the language
  // field opens the bar's menu.
  const std::string name = FieldMenuName(field == sbNone ? -1 : field, FFacts, false);
  // Empty without a document, and for the spelling field in print preview.
  if (name.empty()) return;
  if (name != "bookmarks") {
    OpenMenu(name, screen);
    return;
  }
  TDoc* doc = GetActiveDoc();
  if (!doc) return;
  // The caret fields list the bookmarks to go to.
  std::vector<std::string> names;
  for (const std::u16string& bookmark : DocFields(*doc).GetBookmarkNames()) names.push_back(Utf16ToUtf8(bookmark));
  // The callback holds its own copy of the names and asks for the active document again, so it
  // does not depend on this call's locals. An index outside the list is ignored.
  ShowBrowseStringList(names, screen, [names](int32_t index) {
    TDoc* active = GetActiveDoc();
    if (active && index >= 0 && index < static_cast<int32_t>(names.size()))
      DocFields(*active).GoToBookmark(Utf8ToUtf16(names[static_cast<size_t>(index)]), false, nullptr);
  });
}

void TStatusBar::ZoomButtonStep() {
  if (FPressedZoom != 0 && FPressedZoom != 3) return;
  // Steps by 10 but stops at the limits: minus from 15 gives 10, and plus from 495 gives 500.
  const int32_t zoom = FPressedZoom == 0 ? std::max(10, FFacts.Zoom - 10) : std::min(500, FFacts.Zoom + 10);
  if (zoom != FFacts.Zoom) {
    RunParamCommand(cmdZoomBox, zoom);
    // The next step starts from the new value even before the refresh.
    FFacts.Zoom = zoom;
  }
  // Set even when the limit left the zoom unchanged, so releasing a held button does not count as
  // a further click.
  FRepeatStepped = true;
}

// Has to be called repeatedly while a button is held; it returns at once if neither zoom button is
// pressed.
void TStatusBar::ZoomRepeat() {
  if (FPressedZoom != 0 && FPressedZoom != 3) return;
  const uint32_t since = (GetTickCount31() - FPressTick) & 0x7FFFFFFF;
  // The first repeat waits for more than 350 ms, the following ones for more than 50 ms, so a
  // short click stays a single step.
  if (since <= (FRepeatCount == 0 ? 350u : 50u)) return;
  ZoomButtonStep();
  ++FRepeatCount;
  // Read again after the step, so the time the zoom command took does not count towards the next
  // interval.
  FPressTick = GetTickCount31();
}

void TStatusBar::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseMove(shift, x, y);
  FInside = true;
  const uint8_t field = FieldAt(TPoint{x, y});
  // Moving within one field needs no repaint, as only the hover frame depends on this value.
  if (field != FHovered) {
    FHovered = field;
    Invalidate();
  }
  // Dragging the thumb zooms as it goes.
  if (FPressedZoom == 2 && FFacts.HasDocument) {
    // Works beyond the ends of the track too, since ZoomOnTrack holds the result between 10 and
    // 500.
    const int32_t zoom = ZoomAt(x);
    if (zoom != FFacts.Zoom) {
      RunParamCommand(cmdZoomBox, zoom);
      // Stored at once so that the thumb is drawn at its new place and the next move compares with
      // the current value.
      FFacts.Zoom = zoom;
      Invalidate();
    }
  }
}

void TStatusBar::MouseLeave() {
  FInside = false;
  // Only the hover ends here. A pressed field or thumb stays recorded until MouseUp, so a drag can
  // leave the bar and come back.
  FHovered = sbNone;
  Invalidate();
}
