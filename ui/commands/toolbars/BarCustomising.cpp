/*
 * Turns pointer gestures on the customised toolbar into TBarEdit records and applies such records
 * to a layout. A press arms the one drag kept in gDrag, moves past the threshold start it and show
 * the caret and the pointer shape, and the release reports an insert, a move or a removal to the
 * handler. ApplyBarEdit is independent of the gestures: it checks an edit against the layout
 * before changing it and tells whether it did. The last functions say where the resize grips lie
 * and how far they may be dragged.
 */
#include "ui/commands/toolbars/BarCustomising.h"

#include <algorithm>
#include <climits>

#include "foundation/controls/ScreenMetrics.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Cursors.h"
#include "platform/controls/DragDrop.h"
#include "platform/input/Keys.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/commands/toolbars/ToolbarState.h"

namespace {

// Pointer shapes of a command drag: a place that takes it, no place, and
// off the bar (a release there removes the command).
constexpr int32_t kCursorDrop = 11, kCursorNo = 7, kCursorRemove = 40;

std::function<void(const TBarEdit&)> gEditHandler;

// The state of the one drag. A null Source means that none is armed; From is the command's list
// position, or negative when it comes from the dialog's list; CaretBar is the bar that shows the
// drop caret now.
struct TCommandDrag {
  TControl* Source = nullptr;
  int32_t Command = 0;
  int32_t From = -1;
  TPoint Start{};
  bool Started = false;
  TCommandBar* CaretBar = nullptr;
};
TCommandDrag gDrag;

bool ScreenRectHolds(const TControl& c, TPoint screen) {
  // A control that isn't showing holds no point, so a hidden bar can't take a drop.
  if (!c.Showing()) return false;
  const TPoint p = c.ScreenToClient(screen);
  return p.X >= 0 && p.Y >= 0 && p.X < c.Width() && p.Y < c.Height();
}

// The customised bar or its open overflow bar under the point.
TCommandBar* CustomisedBarAt(TPoint screen) {
  TCommandBar* bar = CustomisedBandBar();
  if (!bar) return nullptr;
  if (ScreenRectHolds(*bar, screen)) return bar;
  if (TCommandBar* ob = bar->OverflowBar(); ob && bar->OverflowShown() && ScreenRectHolds(*ob, screen)) return ob;
  return nullptr;
}

// Moves the drop caret: the old one is wiped first when the bar or the rectangle differs, and a
// null bar just wipes. An unchanged caret causes no repaint.
void ShowCaret(TCommandBar* bar, const TRect& caret) {
  if (gDrag.CaretBar && (gDrag.CaretBar != bar || gDrag.CaretBar->DropCaret != caret)) {
    gDrag.CaretBar->DropCaret = TRect{};
    gDrag.CaretBar->Invalidate();
    gDrag.CaretBar = nullptr;
  }
  if (!bar) return;
  if (bar->DropCaret != caret) {
    bar->DropCaret = caret;
    bar->Invalidate();
  }
  gDrag.CaretBar = bar;
}

void MarkSource(bool dragged) {
  if (!gDrag.Source) return;
  if (auto* b = dynamic_cast<TCommandBarButton*>(gDrag.Source)) {
    b->Dragged = dragged;
    // A split button is two controls, so its other part is marked along with it.
    if (b->Twin) {
      b->Twin->Dragged = dragged;
      b->Twin->Invalidate();
    }
  }
  gDrag.Source->Invalidate();
}

struct TDropAt {
  TCommandBar* Bar = nullptr;
  TCommandDropPlace Place;
  bool Accepted = false;
};
TDropAt DropAt(TPoint screen) {
  TDropAt at;
  at.Bar = CustomisedBarAt(screen);
  if (!at.Bar) return at;
  at.Place = CommandDropPlace(*at.Bar, at.Bar->ScreenToClient(screen));
  // A drop beside the command's own place is refused, so Accepted can be false with Bar set; a
  // null Bar means that the pointer is off the bar.
  at.Accepted = at.Place.Valid && DropChangesBar(gDrag.From, at.Place.Target);
  return at;
}

// Esc ends a drag wherever the keyboard is (the document, the dialog):
// the hook is in place while a drag is armed.
TKeyHook gPreviousKeyHook;
bool gKeyHooked = false, gInKeyHook = false;

void EndDrag();

void HookEscape() {
  if (gKeyHooked) return;
  // The hook found here gets the keys this one doesn't take, and is put back by UnhookEscape.
  gPreviousKeyHook = GetSystemHotKeyHook();
  gKeyHooked = true;
  SetSystemHotKeyHook([](TControl* control, const TKeyStroke& stroke) {
    if (gDrag.Source && stroke.Key == VK_ESCAPE) {
      if (!stroke.Up) {
        // The flag keeps EndDrag from replacing the hook that is running at this moment.
        gInKeyHook = true;
        EndDrag();
        gInKeyHook = false;
      }
      return true;
    }
    return gPreviousKeyHook ? gPreviousKeyHook(control, stroke) : false;
  });
}

void UnhookEscape() {
  // Not from inside the hook itself: the next drag event takes it away.
  if (!gKeyHooked || gInKeyHook) return;
  gKeyHooked = false;
  SetSystemHotKeyHook(gPreviousKeyHook);
  gPreviousKeyHook = nullptr;
}

void EndDrag() {
  // Caret and source mark are cleared while gDrag still names their controls; the reset then
  // forgets them.
  ShowCaret(nullptr, TRect{});
  MarkSource(false);
  if (gDrag.Source && gDrag.Started) gDrag.Source->SetCursor(TCursor::crDefault);
  gDrag = TCommandDrag{};
  UnhookEscape();
}

}  // namespace

// Target counts positions in the list before the command is taken out, so it drops by one when the
// removal shifts it: in A B C D, moving A from 0 to target 3 gives B C A D. A target out of range
// is clamped, and a from out of range means a plain insert.
void MoveCommandInList(std::vector<int32_t>& list, int32_t command, int32_t from, int32_t target) {
  const auto size = static_cast<int32_t>(list.size());
  target = std::clamp(target, 0, size);
  if (from >= 0 && from < size) {
    list.erase(list.begin() + from);
    if (from < target) --target;
  }
  list.insert(list.begin() + target, command);
}

// A command at 2 stays where it is for targets 2 and 3, just before and just after itself; 1 or 4
// move it.
bool DropChangesBar(int32_t from, int32_t target) { return from < 0 || target < from || target > from + 1; }

bool ApplyBarEdit(TToolbarSettings& layout, const TBarEdit& edit, bool vertical) {
  // The bar number indexes the layout's arrays below, so it is checked before anything else.
  if (edit.Bar < 0 || edit.Bar >= ToolbarCount) return false;
  const auto bar = static_cast<size_t>(edit.Bar);
  auto contents = [&]() -> std::vector<int32_t>& {
    // Until its first content edit a bar has no stored list; the copy made here is what gets
    // edited.
    auto& stored = layout.BarContents[bar];
    if (!stored) stored = layout.Contents(edit.Bar);
    return *stored;
  };
  switch (edit.Kind) {
    case TBarEditKind::Insert: {
      std::vector<int32_t>& list = contents();
      const auto size = static_cast<int32_t>(list.size());
      // A move names the command where it stands; anything else is stale.
      if (edit.From >= size || (edit.From >= 0 && list[static_cast<size_t>(edit.From)] != edit.Command)) return false;
      // The target is cut to the list's size first, as the move will do, so a far target for the
      // last command counts as no change.
      if (edit.From >= 0 && !DropChangesBar(edit.From, std::min(edit.Target, size))) return false;
      MoveCommandInList(list, edit.Command, edit.From, edit.Target);
      // A new command: a narrow stored width grows to the bar's minimum.
      int32_t& width = layout.BarWidths[bar];
      // A stored width of 0 stands for the default and is left alone.
      if (edit.From < 0 && width != 0) width = std::max(width, layout.MinimumBarWidth(edit.Bar));
      break;
    }
    case TBarEditKind::Remove: {
      std::vector<int32_t>& list = contents();
      if (edit.From < 0 || edit.From >= static_cast<int32_t>(list.size()) ||
          list[static_cast<size_t>(edit.From)] != edit.Command)
        return false;
      list.erase(list.begin() + edit.From);
      break;
    }
    case TBarEditKind::BarWidth: {
      if (vertical) {
        // A vertical band has one width for its bars, so the bar's own entry isn't touched.
        if (layout.BandWidth == edit.Value) return false;
        layout.BandWidth = edit.Value;
      } else {
        // The default width is not stored.
        const int32_t stored = edit.Value == layout.DefaultBarWidth(edit.Bar) ? 0 : edit.Value;
        if (layout.BarWidths[bar] == stored) return false;
        layout.BarWidths[bar] = stored;
      }
      break;
    }
    case TBarEditKind::BoxWidth: {
      if (!IsDropDownBoxCommand(edit.Command) || edit.Value <= 0) return false;
      layout.SetDropDownWidth(edit.Bar, edit.Command, edit.Value);
      // The bar stays wide enough for the box.
      if (!vertical) {
        const int32_t minimum = layout.MinimumBarWidth(edit.Bar);
        if (layout.BarWidth(edit.Bar) < minimum) layout.BarWidths[bar] = minimum;
      }
      break;
    }
    case TBarEditKind::Rows:
      if (edit.Value < 1 || layout.BarRows[bar] == edit.Value) return false;
      layout.BarRows[bar] = edit.Value;
      break;
    case TBarEditKind::DefaultRows:
      // 0 means that no row count is stored.
      if (layout.BarRows[bar] == 0) return false;
      layout.BarRows[bar] = 0;
      break;
  }
  layout.Changed = true;
  return true;
}

void SetBarEditHandler(std::function<void(const TBarEdit&)> handler) { gEditHandler = std::move(handler); }

void ReportBarEdit(const TBarEdit& edit) {
  if (gEditHandler) gEditHandler(edit);
}

// Its null answer is also how a running drag learns that customising has ended: CommandDragMove
// then ends the drag and CommandDragRelease reports nothing.
TCommandBar* CustomisedBandBar() {
  const TToolbarState& st = ToolbarState();
  if (!st.Customising || st.CustomisedBar < 0 || st.CustomisedBar >= tbDocumentBar) return nullptr;
  TCommandBarBand* band = CommandBarBand();
  return band ? band->Bar(st.CustomisedBar) : nullptr;
}

bool IsCustomisedBar(const TCommandBar* bar) {
  const TCommandBar* customised = CustomisedBandBar();
  return bar && customised && (bar == customised || bar == customised->OverflowBar());
}

// Finds the row under p, then the nearest command in that row, and targets the place before or
// after it by the half p is in. Outside the bar the place stays invalid.
TCommandDropPlace CommandDropPlace(const TCommandBar& bar, TPoint p) {
  TCommandDropPlace place;
  if (p.X < 0 || p.Y < 0 || p.X >= bar.Width() || p.Y >= bar.Height()) return place;
  const TToolbarMetrics& m = ToolbarMetrics();
  const bool vertical = ToolbarState().Vertical();
  const int32_t pitch = m.S + m.P;
  // The first row's top as the builder places it.
  const int32_t top0 = (vertical ? m.B : 0) + ((bar.IsOverflowBar && !vertical) ? 0 : m.P);
  // Points above the first row or below the last count for the nearest row. With S 24, P 3 and
  // top0 3, y = 40 on a bar of two rows gives 37 / 27, row 1.
  const int32_t row = std::clamp((p.Y - top0) / pitch, 0, std::max(0, bar.RowsUsed() - 1));
  const int32_t rowTop = top0 + row * pitch;
  place.Caret = TRect{0, rowTop, 0, rowTop + m.S};
  const std::vector<TControl*> controls = bar.CommandControls();
  // The first control of the overflow bar, or the end of the list.
  auto following = [&]() -> int32_t {
    if (const TCommandBar* ob = bar.OverflowBar())
      for (TControl* c : ob->CommandControls())
        if (const int32_t i = CommandListIndex(*c); i >= 0) return i;
    return bar.ListSize();
  };
  size_t best = SIZE_MAX;
  int32_t bestDistance = INT32_MAX, bestLeft = 0, bestRight = 0;
  for (size_t k = 0; k < controls.size(); ++k) {
    const TControl* c = controls[k];
    const auto* button = dynamic_cast<const TCommandBarButton*>(c);
    // The arrow part has its button's list index, and the button's right edge below already
    // includes it.
    if (button && button->IsArrow) continue;
    if (!c->Visible() || CommandListIndex(*c) < 0) continue;
    const int32_t centre = c->Top() + c->Height() / 2;
    if (centre < rowTop || centre >= rowTop + pitch) continue;
    const int32_t left = c->Left();
    const int32_t right = (button && button->Twin) ? button->Twin->Left() + button->Twin->Width() : left + c->Width();
    // 0 inside the control, else the pixels to its nearer edge; on a tie the earlier control
    // stays.
    const int32_t distance = p.X < left ? left - p.X : (p.X >= right ? p.X - right + 1 : 0);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = k;
      bestLeft = left;
      bestRight = right;
    }
  }
  int32_t caretX;
  if (best == SIZE_MAX) {
    // A row without commands: the drop goes before the overflow bar's first command, or to the end
    // of the list, with the caret after whatever else stands in the row.
    place.Target = following();
    caretX = m.P / 2;
    for (const TControl* c : controls)
      if (c->Visible() && c->Top() + c->Height() / 2 >= rowTop && c->Top() + c->Height() / 2 < rowTop + pitch)
        caretX = std::max(caretX, c->Left() + c->Width() + m.P / 2);
  } else if (p.X - bestLeft < bestRight - p.X) {
    // For a control from 10 to 34, x = 20 is 10 from the left and 14 from the right, so the drop
    // goes before it.
    place.Target = CommandListIndex(*controls[best]);
    caretX = bestLeft - m.P / 2;
  } else {
    // Right after it in the list (after its arrow part, before a row start
    // that follows it).
    caretX = bestRight + m.P / 2;
    place.Target = CommandListIndex(*controls[best]) + 1;
  }
  place.Caret.Left = caretX - 1;
  place.Caret.Right = caretX + 1;
  place.Valid = true;
  return place;
}

// ---------------------------------------------------------------- the drag

void ArmCommandDrag(TControl& source, int32_t command, int32_t from, TPoint screen) {
  // A press that comes while a drag is still armed ends the old one first.
  if (gDrag.Source) EndDrag();
  gDrag.Source = &source;
  gDrag.Command = command;
  gDrag.From = from;
  gDrag.Start = screen;
  HookEscape();
}

bool CommandDragMove(TPoint screen) {
  if (!gDrag.Source) {
    // Takes away a hook that EndDrag had to leave in place when Esc came through it.
    UnhookEscape();
    return false;
  }
  if (!CustomisedBandBar()) {
    EndDrag();
    return false;
  }
  if (!gDrag.Started) {
    // Within the threshold the press can still turn out to be a click, so nothing is shown yet.
    if (!BeyondDragThreshold(gDrag.Start, screen)) return true;
    gDrag.Started = true;
    MarkSource(true);
  }
  const TDropAt at = DropAt(screen);
  ShowCaret(at.Accepted ? at.Bar : nullptr, at.Place.Caret);
  // Off the bar, a command from the dialog's list has nothing to remove.
  const bool removes = !at.Bar && gDrag.From >= 0;
  SetControlCursorId(*gDrag.Source, at.Accepted ? kCursorDrop : (removes ? kCursorRemove : kCursorNo), ScaleByDpi(100));
  return true;
}

bool CommandDragRelease(TPoint screen) {
  if (!gDrag.Source) {
    UnhookEscape();
    return false;
  }
  const bool started = gDrag.Started;
  TBarEdit edit;
  bool report = false;
  if (started && CustomisedBandBar()) {
    const TDropAt at = DropAt(screen);
    edit.Bar = ToolbarState().CustomisedBar;
    edit.Command = gDrag.Command;
    edit.From = gDrag.From;
    if (at.Accepted) {
      edit.Kind = TBarEditKind::Insert;
      edit.Target = at.Place.Target;
      report = true;
    } else if (!at.Bar && gDrag.From >= 0) {
      edit.Kind = TBarEditKind::Remove;
      report = true;
    }
  }
  // The edit was filled in above because EndDrag clears gDrag. Reporting comes last, so the
  // handler runs with no drag armed.
  EndDrag();
  if (report) ReportBarEdit(edit);
  // A press that never left the threshold gives false, and the button goes on to treat the release
  // as a click.
  return started;
}

void CancelCommandDrag() {
  if (gDrag.Source) EndDrag();
}

bool CommandDragStarted() { return gDrag.Source && gDrag.Started; }

const TControl* CommandDragSource() { return gDrag.Source; }

// ---------------------------------------------------------------- edges

int32_t CustomisingGrip() { return std::max(2, ScaleByDpi(2)); }

bool OnBarResizeEdge(const TCommandBar& bar, TPoint p) {
  if (!IsCustomisedBar(&bar) || bar.IsOverflowBar) return false;
  const bool vertical = ToolbarState().Vertical();
  if (!vertical && ToolbarState().CustomisedBar == tbHelp) return false;
  if (p.Y < 0 || p.Y >= bar.Height()) return false;
  // The border counts as part of the grip: with a grip of 2 and B 1, the outer 3 pixels resize.
  const int32_t grip = CustomisingGrip() + ToolbarMetrics().B;
  return bar.StartEdge ? (p.X >= 0 && p.X < grip) : (p.X >= bar.Width() - grip && p.X < bar.Width());
}

bool OnBarRowGrip(const TCommandBar& bar, TPoint p) {
  if (!ToolbarState().Vertical() || bar.IsOverflowBar || !IsCustomisedBar(&bar)) return false;
  const int32_t grip = CustomisingGrip();
  // The sides are left out so that the corners don't start a row drag.
  return p.Y >= bar.Height() - grip - ToolbarMetrics().B && p.Y < bar.Height() && p.X >= grip &&
         p.X < bar.Width() - grip;
}

int32_t RowsForGripY(int32_t y, int32_t grab) {
  const TToolbarMetrics& m = ToolbarMetrics();
  // With S 24 and P 3, y = 80 and grab = 4 give 81 / 27 = 3 rows; a drag above the bar still
  // leaves one.
  return std::max(1, (y + grab - m.P) / (m.S + m.P));
}

void BarWidthLimits(int bar, int32_t& minimum, int32_t& maximum) {
  const TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
  const TScreenMetrics& sm = ScreenMetrics();
  if (ToolbarState().Vertical()) {
    // The band has to fit the visible bar that needs the most width; the document bar isn't
    // counted.
    minimum = 0;
    for (int b = 0; b < ToolbarCount; ++b)
      if (!layout.IsHidden(b) && b != tbDocumentBar) minimum = std::max(minimum, layout.MinimumBarWidth(b));
    const TCommandBarBand* band = CommandBarBand();
    const TWinControl* window = band ? band->Parent() : nullptr;
    // A third of the window, or of the monitor without one. It never falls below the minimum,
    // since callers clamp between the two.
    maximum = std::max(minimum, (window ? window->ClientWidth() : sm.MonitorRect.Width()) / 3);
  } else {
    minimum = layout.MinimumBarWidth(bar);
    maximum = std::max(minimum, sm.MonitorRect.Width());
  }
}

void BoxWidthLimits(int32_t& minimum, int32_t& maximum) {
  minimum = 2 * UiMetrics.VScrollWidth;
  maximum = std::max(minimum, ScreenMetrics().MonitorRect.Width() / 4);
}
