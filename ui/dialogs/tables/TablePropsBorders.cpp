// The Borders page of the Table Properties dialog: the six zones of the
// preview, the presets, and the borders' clipboard shared with other
// tables and dialogs.
#include "ui/dialogs/tables/TablePropsDialog.h"

#include <algorithm>

#include "document/model/formats/FormatRecords.h"
#include "foundation/controls/ColorPal.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "ui/dialogs/common/FormatDialogSupport.h"
#include "ui/dialogs/paragraph/BordersDialog.h"
#include "ui/dialogs/tables/TablePropsParts.h"

using namespace table_props;

// Returns 1 for the whole table, marked by an object attached to the chosen item, and 0 for the
// selection, also when nothing is chosen.
int32_t TTablePropsForm::BorderTarget() const {
  const TComboBox* box = Control<TComboBox>("BorderCmbBx");
  const int i = box->ItemIndex();
  return i >= 0 && box->Items().Objects(i) ? 1 : 0;
}

namespace {

TBorderSide NoBorder() {
  TBorderSide s;
  s.Width = 0;
  s.Style = BorderNone;
  s.Color = AutoColor;
  return s;
}

// Strict, so of two equally strong lines neither beats the other and callers keep the one they
// favour.
bool Stronger(const TBorderSide& a, const TBorderSide& b) { return CompareBorderSides(a, b) > 0; }

bool SameSide(const TBorderSide& a, const TBorderSide& b) {
  return a.Width == b.Width && a.Style == b.Style && a.Color == b.Color;
}

// Indexed by a cell's side, gives the side with which the neighbour there touches it. Applied
// twice it leads back to the first side.
constexpr int kFacing[4] = {bsRight, bsBottom, bsLeft, bsTop};

// The borders copied from the preview, one entry per zone (entry 0 also
// holds a single copied border), for the rest of the program's run.
struct TTableBorderClip {
  TTableBorderClip() {
    for (TBorderSide& e : Entries) {
      e = NoBorder();
      // Distinct from BorderNone, which is a real copied value and clears the line when pasted.
      e.Style = -1;  // nothing copied
    }
  }
  TBorderSide Entries[bzCount];
  // Tells a copied set of zones from a single border in entry 0. It decides which of the two paste
  // commands is offered.
  bool All = false;
};

TTableBorderClip& BorderClip() {
  static TTableBorderClip clip;
  return clip;
}

}  // namespace

void ResetTableBorderClipboard() { BorderClip() = TTableBorderClip(); }

// The cells touching one side of a cell, none at the table's edge. Left and right give the
// adjacent cell of the row. Above and below can give several, since rows may be cut differently: a
// cell from 1000 to 2000 under cells ending at 1500, 2002 and 3000 touches the first two, as the 2
// twips shared with the third's start fall within the tolerance.
std::vector<TCellRef> TTablePropsForm::Neighbours(const TCellRef& cell, int side) const {
  std::vector<TCellRef> out;
  const TRowDefinition& row = *FWorking[static_cast<size_t>(cell.Row)];
  if (side == bsLeft || side == bsRight) {
    const int32_t k = cell.Cell + (side == bsLeft ? -1 : 1);
    if (k >= 0 && k < row.CellCount()) out.push_back({cell.Row, k});
    return out;
  }
  const int32_t r = cell.Row + (side == bsTop ? -1 : 1);
  if (r < 0 || r >= static_cast<int32_t>(FWorking.size())) return out;
  const int32_t left = CellLeft(row, cell.Cell), right = row.Cells[cell.Cell].RightEdge;
  const TRowDefinition& other = *FWorking[static_cast<size_t>(r)];
  for (int32_t k = 0; k < other.CellCount(); ++k)
    if (CellLeft(other, k) < right - EdgeTolerance && other.Cells[k].RightEdge > left + EdgeTolerance)
      out.push_back({r, k});
  return out;
}

// Folds the borders of the target cells into the six zones. A side with a target among its
// neighbours belongs to an inner zone, any other to the outer zone of its own number, so the first
// four zones must be numbered like the sides. The result feeds the preview, the hints, the
// clipboard and the toggling in ClickZone.
void TTablePropsForm::LoadBordersPage(TControl* sender) {
  const std::vector<TCellRef> targets = GetTargetCells(false, BorderTarget() == 1);
  auto isTarget = [&](const TCellRef& c) { return std::find(targets.begin(), targets.end(), c) != targets.end(); };
  // Here -1 means that no edge has reached the zone yet, so the first one is taken over as it is
  // instead of being compared.
  for (TBorderSide& z : FZones) z.Style = -1;
  FTwoRows = FTwoColumns = false;
  for (const TCellRef& c : targets) {
    const TTableCell& cell = FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell];
    for (int side = 0; side < 4; ++side) {
      const std::vector<TCellRef> around = Neighbours(c, side);
      bool inner = false;
      for (const TCellRef& n : around) inner = inner || isTarget(n);
      if (inner) (side == bsLeft || side == bsRight ? FTwoColumns : FTwoRows) = true;
      TBorderSide& zone = FZones[inner ? (side == bsLeft || side == bsRight ? bzInnerV : bzInnerH) : side];
      // The first edge sets the zone and a differing one turns it mixed, after which it stays
      // mixed whatever follows.
      auto fold = [&zone](const TBorderSide& v) {
        if (zone.Style == -1)
          zone = v;
        else if (zone.Style != BorderMixed && !SameSide(zone, v))
          zone.Style = BorderMixed;
      };
      if (around.empty()) fold(cell.Borders[side]);
      for (const TCellRef& n : around) {
        const TBorderSide& facing = FWorking[static_cast<size_t>(n.Row)]->Cells[n.Cell].Borders[kFacing[side]];
        // Both cells store a border for the shared edge and the stronger one counts. On a tie the
        // cell's own is used.
        fold(Stronger(facing, cell.Borders[side]) ? facing : cell.Borders[side]);
      }
    }
  }
  for (TBorderSide& z : FZones)
    if (z.Style == -1) z = NoBorder();
  // Inside presets need inside edges; the pictures show the sample's cells.
  FPresets[1]->SetVisible(FTwoRows || FTwoColumns);
  FPresets[2]->SetVisible(FTwoRows || FTwoColumns);
  // The sum is the layout number that DrawTablePresetGlyph expects: 1 for two rows, 2 for two
  // columns, 3 for both.
  ShowPresetPictures((FTwoRows ? 1 : 0) + (FTwoColumns ? 2 : 0));
  // A width list with nothing chosen takes the strongest shown line's.
  TComboBox* widths = Control<TComboBox>("BorderWidthCmbBx");
  // A width already chosen is kept, and so is the list when it is itself the source of the update.
  if (widths->ItemIndex() < 0 && sender != widths) {
    int found = 1;
    // The search runs from the inner vertical line back to the left one and stops at the first
    // visible line, which gives both width and colour. A width missing from the list leaves entry
    // 1 chosen.
    for (int z = bzCount - 1; z >= 0; --z)
      if (FZones[z].Style != BorderMixed && FZones[z].Style != BorderNone) {
        for (int i = 0; i < BorderWidthCount; ++i)
          if (BorderWidths[i] == FZones[z].Width) found = i;
        Control<TColorPalComboBox>("BorderColorCmbBx")->SetSelectedColor(static_cast<TColor>(FZones[z].Color));
        break;
      }
    widths->SetItemIndex(found);
  }
  DrawBorderPreview();
}

int32_t TTablePropsForm::ChosenBorderWidth() const {
  const int i = Control<TComboBox>("BorderWidthCmbBx")->ItemIndex();
  return BorderWidths[i >= 0 && i < BorderWidthCount ? i : 1];
}

// Brings the neighbour's copy of a shared edge in line with the border just given to a target
// cell. Without it a stronger old line on the neighbour would still win when LoadBordersPage
// compares the two sides.
void TTablePropsForm::OfferSide(const TCellRef& n, int facing, const TBorderSide& side, bool wholeTable,
                                const std::vector<TCellRef>& targets) {
  TBorderSide& present = FWorking[static_cast<size_t>(n.Row)]->Cells[n.Cell].Borders[facing];
  auto assign = [&present](const TBorderSide& v) {
    present.Width = v.Width;
    present.Style = v.Style;
    present.Color = v.Color;
  };
  if (wholeTable) return assign(side);
  // The cells across the neighbour's edge: when all are targets the edge
  // is theirs; otherwise a stronger line of the neighbour only gives way
  // to a line that none of them beats.
  const std::vector<TCellRef> across = Neighbours(n, facing);
  // An edge with nothing across it must not count as belonging to the targets, which the loop
  // alone would conclude from an empty list.
  bool allTargets = !across.empty();
  for (const TCellRef& a : across)
    allTargets = allTargets && std::find(targets.begin(), targets.end(), a) != targets.end();
  if (allTargets) return assign(side);
  // A line that is no stronger already loses to the new one, so the neighbour can keep it.
  if (!Stronger(present, side)) return;
  for (const TCellRef& a : across) {
    const TBorderSide& theirs = FWorking[static_cast<size_t>(a.Row)]->Cells[a.Cell].Borders[kFacing[facing]];
    if (Stronger(side, theirs)) return;
  }
  assign(side);
}

// The two masks hold one bit per zone; a zone in neither is left alone, and clear wins where both
// have it. With fromClipboard the zones to set take their copied entries instead of the line built
// from the width and colour lists. Only the working rows change, so callers follow with
// UpdateControls.
void TTablePropsForm::ApplyBorders(uint8_t clear, uint8_t set, bool fromClipboard) {
  const bool wholeTable = BorderTarget() == 1;
  const std::vector<TCellRef> targets = GetTargetCells(true, wholeTable);
  auto isTarget = [&](const TCellRef& c) { return std::find(targets.begin(), targets.end(), c) != targets.end(); };
  TBorderSide line = NoBorder();
  line.Style = BorderSingle;
  line.Width = ChosenBorderWidth();
  line.Color = static_cast<int32_t>(Control<TColorPalComboBox>("BorderColorCmbBx")->SelectedColor());
  if (line.Color == static_cast<int32_t>(clNoColor)) line.Color = AutoColor;
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    const TCellRef c = *it;
    for (int zone = bzCount - 1; zone >= 0; --zone) {
      const uint8_t bit = static_cast<uint8_t>(1u << zone);
      if (!((clear | set) & bit)) continue;
      TBorderSide value = (clear & bit) ? NoBorder() : line;
      if (fromClipboard && !(clear & bit)) {
        const TBorderSide& entry = BorderClip().Entries[zone];
        if (entry.Style < 0) continue;  // never copied, or copied mixed
        value = entry.Style == BorderNone ? NoBorder() : entry;
      }
      for (int side = 0; side < 4; ++side) {
        const std::vector<TCellRef> around = Neighbours(c, side);
        bool inner = false;
        for (const TCellRef& n : around) inner = inner || isTarget(n);
        // This must choose zones by the same rule as LoadBordersPage, or a click would change
        // other edges than the zone displayed. For two selected cells side by side, the inner
        // vertical zone is the first one's right and the second one's left side, while the right
        // zone is the second one's right side alone.
        const int sideZone = inner ? (side == bsLeft || side == bsRight ? bzInnerV : bzInnerH) : side;
        if (sideZone != zone) continue;
        // The cell's own side is written before the neighbours are offered the line, because
        // OfferSide looks back across the edge and reads this very border.
        TBorderSide& own = FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell].Borders[side];
        own.Width = value.Width;
        own.Style = value.Style;
        own.Color = value.Color;
        for (const TCellRef& n : around) OfferSide(n, kFacing[side], value, wholeTable, targets);
      }
    }
  }
}

// A press of up to a second toggles the zone: it clears a line that already matches the chosen
// width and colour, and otherwise sets that line. A longer press leaves the borders alone and
// loads the zone's line into the two lists.
void TTablePropsForm::ClickZone(int zone, uint32_t heldMs) {
  if (zone < 0 || zone >= bzCount) return;
  CommitPendingWidth();
  const TBorderSide& shown = FZones[zone];
  if (heldMs > 1000) {
    // A long press picks the zone's line up.
    if (shown.Style >= 1 && shown.Style <= 254) {
      // A width that is not in the list leaves the width choice as it was, while the colour is
      // still taken over.
      for (int i = 0; i < BorderWidthCount; ++i)
        if (BorderWidths[i] == shown.Width) Control<TComboBox>("BorderWidthCmbBx")->SetItemIndex(i);
      Control<TColorPalComboBox>("BorderColorCmbBx")->SetSelectedColor(static_cast<TColor>(shown.Color));
    }
    return;
  }
  const int32_t color = static_cast<int32_t>(Control<TColorPalComboBox>("BorderColorCmbBx")->SelectedColor());
  const bool same = shown.Style == BorderSingle && shown.Width == ChosenBorderWidth() && shown.Color == color;
  const uint8_t bit = static_cast<uint8_t>(1u << zone);
  ApplyBorders(same ? bit : 0, same ? 0 : bit);
  UpdateControls(Control<TControl>("BorderPaintBox"));
}

// The fourteen preset pictures: for each sample layout (one cell, two rows,
// two columns, two by two) the presets it offers, with the lines a preset
// sets solid and the others as grey guides.
void DrawTablePresetGlyph(TBitmap& bmp, int preset, int layout, int32_t size) {
  size = std::max<int32_t>(size, 8);
  bmp.SetSize(size, size);
  bmp.Fill(0xFFFFFF);
  TCanvas& c = bmp.Canvas();
  const int32_t m = size / 8, l = m, t = m, r = size - m, b = size - m, mid = size / 2;
  const int32_t thick = std::max<int32_t>(1, size / 12);
  const bool twoRows = layout == 1 || layout == 3, twoColumns = layout == 2 || layout == 3;
  // Left, top, right, bottom, the inner horizontal and the inner vertical
  // line, as the zones are numbered.
  const TRect lines[bzCount] = {TRect{l, t, l + thick, b},
                                TRect{l, t, r, t + thick},
                                TRect{r - thick, t, r, b},
                                TRect{l, b - thick, r, b},
                                TRect{l, mid - thick / 2, r, mid - thick / 2 + thick},
                                TRect{mid - thick / 2, t, mid - thick / 2 + thick, b}};
  const bool shown[bzCount] = {true, true, true, true, twoRows, twoColumns};
  // These masks must match the set masks in PresetClick, so that a picture shows what its button
  // does.
  static const uint8_t kSet[4] = {0, bzInside, bzOutside, bzAll};
  const uint8_t set = kSet[std::clamp(preset, 0, 3)];
  for (int z = 0; z < bzCount; ++z) {
    if (!shown[z]) continue;
    const TRect& rc = lines[z];
    // The checkerboard goes under every line of the layout first; the lines the preset sets are
    // then painted over it in black.
    for (int32_t y = rc.Top; y < rc.Bottom; ++y)
      for (int32_t x = rc.Left; x < rc.Right; ++x)
        if ((x + y) % 2 == 0) bmp.SetPixel(x, y, 0xA0A0A0);
  }
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = 0x000000;
  for (int z = 0; z < bzCount; ++z)
    if (shown[z] && (set & (1u << z))) c.FillRect(lines[z]);
}

void TTablePropsForm::ShowPresetPictures(int layout) {
  // LoadBordersPage calls this on each refresh, so the bitmaps are rebuilt just when the layout
  // changes.
  if (layout == FPresetLayout) return;
  FPresetLayout = layout;
  for (int i = 0; i < 4; ++i) {
    TBitmap glyph;
    DrawTablePresetGlyph(glyph, i, layout, FPresets[i]->Width() * 2 / 3);
    FPresets[i]->SetGlyph(glyph);
  }
}

// The states are, in order, copy zone, copy all, paste zone and paste all. A zone outside the
// range means the pointer is over none, which disables the two single-zone commands. The paste
// functions use this same test as their guard.
void TTablePropsForm::BorderMenuStates(int zone, bool states[4]) const {
  const TTableBorderClip& clip = BorderClip();
  const bool hovered = zone >= 0 && zone < bzCount;
  bool anyCopied = false;
  for (const TBorderSide& e : clip.Entries) anyCopied = anyCopied || e.Style >= 0;
  states[0] = hovered && FZones[zone].Style != BorderMixed;
  states[1] = true;
  states[2] = hovered && !clip.All && clip.Entries[0].Style >= 0;
  states[3] = clip.All && anyCopied;
}

void TTablePropsForm::CopyZone(int zone) {
  if (zone < 0 || zone >= bzCount || FZones[zone].Style == BorderMixed) return;
  TTableBorderClip& clip = BorderClip();
  clip.Entries[0] = FZones[zone];
  // Entries from an earlier full copy may remain in the other slots; clearing the flag keeps them
  // from being pasted as a set.
  clip.All = false;
}

void TTablePropsForm::CopyAllZones() {
  TTableBorderClip& clip = BorderClip();
  for (int z = 0; z < bzCount; ++z) clip.Entries[z] = FZones[z];
  clip.All = true;
}

void TTablePropsForm::PasteZone(int zone) {
  bool states[4];
  BorderMenuStates(zone, states);
  if (!states[2] || FWorking.empty()) return;
  TTableBorderClip& clip = BorderClip();
  // ApplyBorders reads the entry of the zone it sets, so the single border is first put in that
  // slot. Entry 0 stays, and the same border can be pasted into further zones.
  clip.Entries[zone] = clip.Entries[0];
  ApplyBorders(0, static_cast<uint8_t>(1u << zone), true);
  CommitPendingWidth();
  UpdateControls(Control<TControl>("BorderPaintBox"));
}

void TTablePropsForm::PasteAllZones() {
  bool states[4];
  // Pasting all does not depend on the pointer, so no zone is passed.
  BorderMenuStates(-1, states);
  if (!states[3] || FWorking.empty()) return;
  ApplyBorders(0, bzAll, true);
  CommitPendingWidth();
  UpdateControls(Control<TControl>("BorderPaintBox"));
}

void TTablePropsForm::PresetClick(int preset) {
  // Pairs of clear and set masks: no lines, inside lines, outside lines, all lines. The two masks
  // of a pair complement each other, so a preset leaves no zone as it was.
  static const uint8_t kPresets[4][2] = {{bzAll, 0}, {bzOutside, bzInside}, {bzInside, bzOutside}, {0, bzAll}};
  if (preset < 0 || preset > 3 || FWorking.empty()) return;
  CommitPendingWidth();
  ApplyBorders(kPresets[preset][0], kPresets[preset][1]);
  UpdateControls(FPresets[preset]);
}

std::string TTablePropsForm::ZoneHint(int zone) const {
  if (zone < 0 || zone >= bzCount) return std::string();
  const TBorderSide& z = FZones[zone];
  if (z.Style == BorderMixed) return Txt(txtFmtDlgBorderMixed);
  if (z.Style == BorderNone) return Txt(txtFmtDlgBorderNone);
  std::string hint = Txt(txtFmtDlgBorderHint);
  const std::string width = FormatBorderWidth(z.Width);
  // The first placeholder takes the width and the next the colour, so a translated text must keep
  // that order. A text lacking one is still shown.
  const size_t w = hint.find("%s");
  if (w != std::string::npos) hint.replace(w, 2, width);
  const size_t c = hint.find("%s");
  if (c != std::string::npos) hint.replace(c, 2, DocColorName(static_cast<uint32_t>(z.Color)));
  return hint;
}

// The upper bounds are exclusive and the lowest zone number wins where rectangles overlap, as at
// the corners: left comes before top, and outer lines before the ends of inner ones. Empty
// rectangles, those of absent inner zones, match nothing.
int TTablePropsForm::ZoneAt(int32_t x, int32_t y) const {
  for (int z = 0; z < bzCount; ++z) {
    const TRect& r = FZoneRects[z];
    if (r.Right > r.Left && x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return z;
  }
  return -1;
}

void TTablePropsForm::DrawBorderPreview() {
  TPaintBox* box = Control<TPaintBox>("BorderPaintBox");
  const int32_t w = std::max(box->Width(), 0), h = std::max(box->Height(), 0);
  FPreview->SetSize(w, h);
  // Cleared before the size check below, so a box too small to draw has no zones left to hit from
  // an earlier size.
  for (TRect& r : FZoneRects) r = TRect{0, 0, 0, 0};
  if (w < 40 || h < 40) return;
  TCanvas& c = FPreview->Canvas();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = DocPaletteColor(3, 0xFFFFFF);
  c.FillRect(TRect{0, 0, w, h});
  const int32_t L = 25, T = 12, R = w - 25, B = h - 12;
  const int32_t mx = (L + R) / 2, my = (T + B) / 2;
  // Where each zone's line runs: x0, y0, x1, y1.
  const TRect lines[bzCount] = {TRect{L, T, L, B}, TRect{L, T, R, T},   TRect{R, T, R, B},
                                TRect{L, B, R, B}, TRect{L, my, R, my}, TRect{mx, T, mx, B}};
  // The hit areas are nine pixels across, far wider than a thin line, to make the lines easy to
  // point at.
  FZoneRects[bzLeft] = TRect{L - 5, T, L + 4, B};
  FZoneRects[bzTop] = TRect{L, T - 5, R, T + 4};
  FZoneRects[bzRight] = TRect{R - 5, T, R + 4, B};
  FZoneRects[bzBottom] = TRect{L, B - 5, R, B + 4};
  if (FTwoRows) FZoneRects[bzInnerH] = TRect{L - 1, my - 4, R, my + 5};
  if (FTwoColumns) FZoneRects[bzInnerV] = TRect{mx - 4, T, mx + 5, B};
  for (int z = 0; z < bzCount; ++z) {
    if (z == bzInnerH && !FTwoRows) continue;
    if (z == bzInnerV && !FTwoColumns) continue;
    const TRect& ln = lines[z];
    const TBorderSide& side = FZones[z];
    const bool shown = side.Style != BorderNone && side.Style != BorderMixed;
    // Twips become pixels at 96 to the inch, so 15 twips make one pixel and 30 make two. Thinner
    // lines round down to 0 and are raised to 1 to stay visible.
    const int32_t thick = shown ? std::max<int32_t>(1, side.Width * 96 / 1440) : 1;
    const TColor color = side.Style == BorderMixed ? 0x808080
                         : !shown                  ? 0xC0C0C0
                         : side.Color == AutoColor ? DocPaletteColor(0, 0x000000)
                                                   : static_cast<TColor>(side.Color);
    c.Brush.Color = color;
    const bool vertical = ln.Left == ln.Right;
    // The line's rectangle has no thickness of its own, so the fill is centred on it: a thickness
    // of 3 at x covers x - 1 to x + 1.
    const TRect fill = vertical ? TRect{ln.Left - thick / 2, ln.Top, ln.Left - thick / 2 + thick, ln.Bottom}
                                : TRect{ln.Left, ln.Top - thick / 2, ln.Right, ln.Top - thick / 2 + thick};
    if (shown || side.Style == BorderMixed) {
      c.FillRect(fill);
    } else {
      // A dotted guide where there is no line.
      for (int32_t y = fill.Top; y < fill.Bottom; ++y)
        for (int32_t x = fill.Left; x < fill.Right; ++x)
          if ((x + y) % 3 == 0) FPreview->SetPixel(x, y, color);
    }
  }
  c.Brush.Color = 0x808080;
  c.FrameRect(TRect{0, 0, w, h});
  // The drawing went into the bitmap, so the box must be told to repaint.
  box->Invalidate();
}
