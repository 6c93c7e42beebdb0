/*
 * Keeps the document windows inside one area of the main form, each maximised, normal or
 * minimised, with a caption strip above a normal window or in place of a minimised one.
 * AttachDocWindow adds a record to the shared Children() list and DetachDocWindow removes it;
 * functions given a form look up its record there. Clicks on a strip go out as state commands,
 * while SetDocWindowState and the arranging functions change the record and let ApplyState bring
 * form and strip into line with it. The g_applying flag stops the visibility changes this causes
 * from coming back through DocWindowShownChanged.
 */
#include "ui/docwindow/form/DocumentArea.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/FileIcons.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocWindowCommands.h"

namespace {

// Commands of the strip's buttons (the window-state commands).
constexpr int32_t cmRestoreWindow = cmdRestoreWindow, cmMinimizeWindow = cmdMinimizeWindow,
                  cmMaximizeWindow = cmdMaximizeWindow;

class TCaptionStrip;

// The area: the dark ground behind the document windows.
class TDocumentArea : public TCustomControl {
 public:
  explicit TDocumentArea(TComponent* owner) : TCustomControl(owner) { SetFocusable(false); }
  ~TDocumentArea() override;
  const char* ClassName() const override { return "TDocumentArea"; }
  void Paint() override {
    Canvas().Brush.Color = InterfaceColors.Dark ? RGBColor(48, 48, 48) : RGBColor(171, 171, 171);
    Canvas().FillRect(ClientRect());
  }
  void Resize() override;
};

TDocumentArea* g_area = nullptr;

// DocumentAreaOf may already have put a newer area for another main form into g_area, so an older
// area clears the pointer only if it is still the current one.
TDocumentArea::~TDocumentArea() {
  if (g_area == this) g_area = nullptr;
}

// What the area keeps of each window.
struct TChild {
  // Not owned. The strip refers to the same form, so DetachDocWindow must drop the record before
  // the form goes.
  TDocForm* Form = nullptr;
  std::unique_ptr<TCaptionStrip> Strip;
  uint8_t State = dwsMaximized;
  // The state to go back to from minimised.
  uint8_t BeforeMinimize = dwsMaximized;
  // The outer place in the parent's coordinates, strip included. Empty means the window was never
  // placed, and ApplyState then picks a cascade place. While the window is normal the form's own
  // bounds count, so read it through DocWindowNormalPlace.
  TRect Normal{};
  // Minimise all: the state before and the mark.
  uint8_t BeforeAll = dwsMaximized;
  // Marks the windows that Minimise all found open. It stays set when such a window is brought
  // back by hand, until UndoMinimizeAllDocWindows clears it.
  bool MinimizedByAll = false;
};

// The records are held by pointer so that a TChild keeps its address when the vector grows or
// another record is erased; callers hold TChild pointers and references across such changes.
std::vector<std::unique_ptr<TChild>>& Children() {
  static std::vector<std::unique_ptr<TChild>> children;
  return children;
}

TChild* ChildOf(const TDocForm* form) {
  for (auto& c : Children())
    if (c->Form == form) return c.get();
  return nullptr;
}

TDocWindowClosingHook g_closingHook = nullptr;
TDocumentAreaResizeHook g_resizeHook = nullptr;
KST_SEAM("DocWindowClosingHook", [] { return g_closingHook == nullptr; });
KST_SEAM("DocumentAreaResizeHook", [] { return g_resizeHook == nullptr; });

// The running offset of new normal windows.
int32_t g_cascadeOffset = -1;

void PlaceMinimized();

// The caption strip over a normal or minimised window.
class TCaptionStrip : public TCustomControl {
 public:
  // No owner is passed, because TChild::Strip owns the strip and deletes it.
  TCaptionStrip(TWinControl* parent, TDocForm& form) : TCustomControl(nullptr), Form(form) {
    // The keys stay with the document window.
    SetFocusable(false);
    SetParent(parent);
    SetVisible(false);
  }
  const char* ClassName() const override { return "TCaptionStrip"; }

  // The buttons from the right: close, maximise (restore while
  // maximised... which a strip never is), minimise (restore while
  // minimised).
  TRect ButtonRect(int index) const {
    // The buttons are square, two pixels apart. With a strip 160 wide and 22 high the size is 18,
    // so button 0 spans 140 to 158 and button 1 spans 120 to 138, both from 2 to 20 down.
    const int32_t h = Height(), size = std::max(h - 4, 8);
    const int32_t right = Width() - 2 - index * (size + 2);
    return TRect{right - size, (h - size) / 2, right, (h - size) / 2 + size};
  }
  // -1 none, 0 close, 1 maximise, 2 minimise or restore.
  int ButtonAt(int32_t x, int32_t y) const {
    for (int i = 0; i < 3; ++i) {
      const TRect r = ButtonRect(i);
      if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return i;
    }
    return -1;
  }

  void Paint() override {
    TCanvas& c = Canvas();
    const bool active = Form.Doc() && Form.Doc() == GetActiveDoc();
    // What was painted last is kept so that RefreshCaptionStrips can tell whether the strip needs
    // painting again.
    PaintedActive = active;
    PaintedCaption = Form.Caption();
    const TColor back = active ? InterfaceColors.Highlight : InterfaceColors.Panel;
    const TColor text = active ? InterfaceColors.HighlightText : InterfaceColors.Text;
    c.Brush.Color = back;
    c.Brush.Style = TBrushStyle::bsSolid;
    c.FillRect(ClientRect());
    c.Brush.Color = InterfaceColors.Frame;
    c.FrameRect(ClientRect());
    int32_t x = 4;
    const int32_t icon = std::max(Height() - 6, 8);
    // The icon is fetched for one size and one background colour, so it is fetched again when
    // either changes, as when the window becomes active. An empty bitmap is asked for again at
    // each paint.
    if (Icon.Empty() || Icon.Width() != icon || IconBack != back) {
      Icon = FileTypeIcon(IconName(), icon, back);
      IconBack = back;
    }
    c.Draw(x, (Height() - Icon.Height()) / 2, Icon);
    x += icon + 4;
    c.Font = Font();
    c.Font.Color = text;
    c.Font.Style = fsBold;
    c.Brush.Style = TBrushStyle::bsClear;
    // The caption is clipped four pixels short of the leftmost button. On a very narrow strip that
    // edge would fall left of x, so the clip rectangle is held at zero width instead of turning
    // inside out.
    const int32_t right = ButtonRect(2).Left - 4;
    c.SetClipRect(TRect{x, 0, std::max(right, x), Height()});
    c.TextOut(x, (Height() - std::abs(c.Font.Height) - 4) / 2, PaintedCaption);
    c.ClearClip();
    c.Brush.Style = TBrushStyle::bsSolid;
    for (int i = 0; i < 3; ++i) PaintButton(c, i, text);
  }

  void PaintButton(TCanvas& c, int index, TColor color) {
    const TRect r = ButtonRect(index);
    c.Brush.Color = InterfaceColors.Surface;
    c.FillRect(r);
    c.Brush.Color = InterfaceColors.Frame;
    c.FrameRect(r);
    c.Pen.Color = InterfaceColors.Text;
    c.Pen.Width = 1;
    (void)color;
    const int32_t m = std::max((r.Right - r.Left) / 4, 2);
    const TRect g{r.Left + m, r.Top + m, r.Right - m, r.Bottom - m};
    if (index == 0) {
      c.MoveTo(g.Left, g.Top);
      c.LineTo(g.Right, g.Bottom);
      c.MoveTo(g.Right - 1, g.Top);
      c.LineTo(g.Left - 1, g.Bottom);
    } else if (index == 1) {
      c.Brush.Color = InterfaceColors.Text;
      c.FrameRect(g);
      c.FillRect(TRect{g.Left, g.Top, g.Right, g.Top + 2});
    } else if (Minimized()) {
      // Restore: two small frames.
      c.Brush.Color = InterfaceColors.Text;
      const int32_t d = std::max((g.Right - g.Left) / 3, 2);
      c.FrameRect(TRect{g.Left + d, g.Top, g.Right, g.Bottom - d});
      c.FrameRect(TRect{g.Left, g.Top + d, g.Right - d, g.Bottom});
    } else {
      c.FillRect(TRect{g.Left, g.Bottom - 2, g.Right, g.Bottom});
    }
  }

  bool Minimized() const {
    // Read from the record each time, not stored in the strip, so the button's picture and its
    // command follow the same state.
    const TChild* child = ChildOf(&Form);
    return child && child->State == dwsMinimized;
  }

  std::string IconName() const {
    const std::string path = Form.Doc() ? DocFiles(*Form.Doc()).FilePath : std::string();
    // Only the last extension of the file name counts: "/a/b.tar.gz" gives "file.gz". A name
    // without a dot, or with its only dot in front as in ".profile", gives an empty string.
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : "file" + name.substr(dot);
  }

  // The window's state commands run with this document as their target.
  void RunStateCommand(int32_t command) {
    TDoc* doc = Form.Doc();
    if (!doc) return;
    // The runner receives only the command id and no window, so this document must be the active
    // one before the command runs.
    if (doc != GetActiveDoc()) ActivateDocWindow(*doc);
    RunDocWindowCommand(command);
  }

  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft || !Form.Doc()) return;
    // A press only remembers the button; MouseUp carries out its action.
    Pressed = ButtonAt(x, y);
    // A minimised strip answers its buttons and a double click.
    if (Pressed >= 0 || Minimized()) return;
    if (Form.Doc() != GetActiveDoc()) ActivateDocWindow(*Form.Doc());
    // A normal window moves with the pointer.
    Moving = true;
    // Screen coordinates are used because the strip itself moves during the drag, which would
    // shift the client coordinates under a still pointer.
    MoveFrom = ClientToScreen(TPoint{x, y});
    MoveStart = DocWindowNormalPlace(Form);
    SetMouseCapture(true);
  }
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override {
    TCustomControl::MouseMove(shift, x, y);
    if (!Moving) return;
    const TPoint p = ClientToScreen(TPoint{x, y});
    // Each place is worked out from the start of the drag, not from the last step, so a window
    // held back at an edge meets the pointer again when it returns.
    TRect place = MoveStart;
    const int32_t dx = p.X - MoveFrom.X, dy = p.Y - MoveFrom.Y;
    place.Left += dx, place.Right += dx, place.Top += dy, place.Bottom += dy;
    // The strip stays reachable inside the area.
    const TSize area = DocumentAreaSize();
    // At least three strip heights stay in view sideways and the whole strip downwards. With a
    // strip 22 high, a window 400 wide and an area of 1000 by 700, Left runs from -334 to 934 and
    // Top from 0 to 678.
    const int32_t keep = 3 * Height();
    const int32_t sx = std::clamp(place.Left, keep - place.Width(), std::max(area.cx - keep, 0)) - place.Left;
    const int32_t sy = std::clamp(place.Top, 0, std::max(area.cy - Height(), 0)) - place.Top;
    place.Left += sx, place.Right += sx, place.Top += sy, place.Bottom += sy;
    SetDocWindowNormalPlace(Form, place);
  }
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override {
    TCustomControl::MouseUp(button, shift, x, y);
    // The release that ends a move goes no further; a move starts only when no button was hit, so
    // Pressed is already -1 here.
    if (Moving) {
      Moving = false;
      SetMouseCapture(false);
      return;
    }
    const int pressed = Pressed;
    Pressed = -1;
    // The release must fall on the button that was pressed, so sliding off it before letting go
    // cancels the action.
    if (button != TMouseButton::mbLeft || pressed < 0 || pressed != ButtonAt(x, y)) return;
    switch (pressed) {
      case 0:
        // Closing asks about changes as the window's own close does.
        if (Form.Doc() && Form.Doc() != GetActiveDoc()) ActivateDocWindow(*Form.Doc());
        // Keep this the last use of the strip in this branch: if closing leads to DetachDocWindow,
        // the strip is deleted there.
        Form.Close();
        break;
      case 1: RunStateCommand(cmMaximizeWindow); break;
      default: RunStateCommand(Minimized() ? cmRestoreWindow : cmMinimizeWindow); break;
    }
  }
  void DblClick() override {
    TCustomControl::DblClick();
    // A press may have begun a move. It ends here, so that the window does not go on following the
    // pointer after its state has changed.
    if (Moving) {
      Moving = false;
      SetMouseCapture(false);
    }
    RunStateCommand(Minimized() ? cmRestoreWindow : cmMaximizeWindow);
  }

  TDocForm& Form;
  TBitmap Icon;
  TColor IconBack = clNone;
  bool PaintedActive = false;
  std::string PaintedCaption;
  int Pressed = -1;
  bool Moving = false;
  TPoint MoveFrom{};
  TRect MoveStart{};
};

// The height the row of minimised strips takes at the bottom.
int32_t MinimizedRowsHeight() {
  const TSize s = DocumentAreaSize();
  const int32_t w = ScaleByDpi(160), h = CaptionStripHeight();
  // Must match the layout in PlaceMinimized. An area 1000 wide with strips of 160 takes 6 in a
  // row, so 7 visible strips need (7 + 5) / 6 = 2 rows, or 44 pixels at a strip height of 22.
  const int32_t perRow = std::max<int32_t>(s.cx / std::max(w, 1), 1);
  int32_t n = 0;
  for (auto& c : Children())
    if (c->State == dwsMinimized && c->Strip->Visible()) ++n;
  return n == 0 ? 0 : ((n + perRow - 1) / perRow) * h;
}

void PlaceNormal(TChild& c) {
  // Splits the outer place: the strip takes the top h pixels and the form the rest, at least one
  // pixel high. DocWindowNormalPlace adds the strip back.
  const TRect& r = c.Normal;
  const int32_t h = CaptionStripHeight();
  c.Strip->SetBounds(r.Left, r.Top, r.Width(), h);
  c.Form->SetBounds(r.Left, r.Top + h, r.Width(), std::max(r.Height() - h, 1));
}

void PlaceMinimized() {
  const TSize s = DocumentAreaSize();
  const int32_t w = ScaleByDpi(160), h = CaptionStripHeight();
  const int32_t perRow = std::max<int32_t>(s.cx / std::max(w, 1), 1);
  int32_t i = 0;
  for (auto& c : Children()) {
    if (c->State != dwsMinimized || !c->Strip->Visible()) continue;
    // The row fills from the bottom left to the right and then upwards, in the order of the list.
    // With 6 in a row, the strip with i = 7 goes to column 1 of the second row from the bottom.
    // Hidden strips leave no gap, as i counts only those placed.
    c->Strip->SetBounds((i % perRow) * w, s.cy - (i / perRow + 1) * h, w, h);
    ++i;
  }
}

// The place of a new normal window: the running cascade offset.
TRect NextCascadePlace() {
  const TSize s = DocumentAreaSize();
  const int32_t step = CaptionStripHeight() + ScaleByDpi(4), least = ScaleByDpi(100);
  // The starting value of -1 makes the first window use offset 0. In an area of 800 by 600 with a
  // step of 26, the first window gets 788 by 588 at 6,6 and the second 762 by 562 at 32,32, so the
  // right and bottom margins stay at 6. The offset starts again once 200 plus the offset reaches
  // the width or height.
  g_cascadeOffset = g_cascadeOffset < 0 ? 0 : g_cascadeOffset + step;
  if (2 * least + g_cascadeOffset >= s.cx || 2 * least + g_cascadeOffset >= s.cy) g_cascadeOffset = 0;
  const int32_t at = g_cascadeOffset + 6;
  return Bounds(at, at, std::max(s.cx - 12 - g_cascadeOffset, least), std::max(s.cy - 12 - g_cascadeOffset, least));
}

// Set while the area shows and hides windows itself; while Minimize all
// runs.
bool g_applying = false;
// Keeps SetDocWindowState from activating another open window after each one it minimises, since
// that one is about to be minimised as well.
bool g_minimizingAll = false;

// Whether the window is on screen: its form, or the strip of a minimised
// one (a window never activated, or hidden as the Vedovo Ruda's is, is not).
bool OnScreen(const TChild& c) { return c.State == dwsMinimized ? c.Strip->Visible() : c.Form->Visible(); }

// Brings form and strip into line with c.State, which the caller has already set. With shown false
// the window is laid out but stays hidden, as a newly attached one does until it is activated.
void ApplyState(TChild& c, bool shown) {
  TDocForm& form = *c.Form;
  // DocWindowShownChanged returns at once while this is set, so showing or hiding the form here
  // does not start a second ApplyState.
  g_applying = true;
  switch (c.State) {
    case dwsMaximized:
      c.Strip->Hide();
      form.Align = TAlign::alClient;
      form.SetVisible(shown);
      if (form.Parent()) form.Parent()->AlignControls();
      break;
    case dwsNormal:
      form.Align = TAlign::alNone;
      // A place is picked only when none is known, so a window returns to its earlier place when
      // it becomes normal again.
      if (c.Normal.Width() <= 0 || c.Normal.Height() <= 0) c.Normal = NextCascadePlace();
      PlaceNormal(c);
      form.SetVisible(shown);
      c.Strip->SetVisible(shown);
      c.Strip->Invalidate();
      break;
    default:
      form.Align = TAlign::alNone;
      form.Hide();
      c.Strip->SetVisible(shown);
      c.Strip->Invalidate();
      break;
  }
  g_applying = false;
  // Done for every state, because a strip that joins or leaves the bottom row moves the ones after
  // it.
  PlaceMinimized();
}

void TDocumentArea::Resize() {
  TCustomControl::Resize();
  // Minimised strips are placed from the bottom edge, so they must follow each change of size. The
  // hook runs afterwards, when they are in their new places.
  PlaceMinimized();
  if (g_resizeHook) g_resizeHook();
}

}  // namespace

TWinControl* DocumentAreaOf(TForm* main) {
  if (!main) return nullptr;
  // The area is reused only while it belongs to this main form; otherwise a new one, owned by
  // main, takes over g_area.
  if (g_area && g_area->Parent() == main) return g_area;
  g_area = new TDocumentArea(main);
  g_area->Align = TAlign::alClient;
  g_area->SetParent(main);
  main->AlignControls();
  return g_area;
}

TSize DocumentAreaSize() { return g_area ? TSize{g_area->ClientWidth(), g_area->ClientHeight()} : TSize{}; }

int32_t CaptionStripHeight() { return ScaleByDpi(22); }

void AttachDocWindow(TDocForm& form) {
  auto child = std::make_unique<TChild>();
  child->Form = &form;
  child->Strip = std::make_unique<TCaptionStrip>(form.Parent(), form);
  // A new window follows the active one: maximised unless that one is not.
  TDocForm* active = GetActiveDocForm();
  const TChild* activeChild = active ? ChildOf(active) : nullptr;
  if (!form.Parent() || !activeChild || activeChild->State == dwsMaximized) {
    child->State = dwsMaximized;
    form.Align = TAlign::alClient;
  } else {
    child->State = dwsNormal;
  }
  // The reference is taken before the pointer moves into the list. It stays valid because only the
  // pointer moves, not the record.
  TChild& c = *child;
  Children().push_back(std::move(child));
  // The window shows when it is activated.
  if (form.Parent()) ApplyState(c, false);
}

void DocWindowShownChanged(TDocForm& form, bool shown) {
  TChild* c = ChildOf(&form);
  // Ignores changes made by ApplyState itself, forms that are not attached and forms without a
  // parent.
  if (g_applying || !c || !form.Parent()) return;
  // Shown while minimised (not through activation): it comes back.
  if (shown && c->State == dwsMinimized) c->State = c->BeforeMinimize;
  ApplyState(*c, shown);
}

void DetachDocWindow(TDocForm& form) {
  auto& children = Children();
  auto it = std::find_if(children.begin(), children.end(), [&](auto& c) { return c->Form == &form; });
  if (it == children.end()) return;
  // The hook runs while the record is still listed, so it can still ask for the window's state and
  // place. It must not attach or detach windows, because the iterator is used again below.
  if (g_closingHook && form.Doc()) g_closingHook(*form.Doc());
  // The record leaves the list before its strip is hidden and deleted, so code reached from there
  // no longer finds the window.
  std::unique_ptr<TChild> gone = std::move(*it);
  children.erase(it);
  if (gone->Strip) gone->Strip->Hide();
  gone.reset();
  PlaceMinimized();
}

// A form without a record counts as maximised.
uint8_t DocWindowState(const TDocForm& form) {
  const TChild* c = ChildOf(&form);
  return c ? c->State : dwsMaximized;
}

void SetDocWindowState(TDocForm& form, uint8_t state) {
  TChild* c = ChildOf(&form);
  if (!c || state > dwsMaximized) return;
  if (state == c->State) return;
  // Without a parent there is nothing to lay out, so only the state is noted.
  if (!form.Parent()) {
    c->State = state;
    return;
  }
  // The form may have been moved or sized since Normal was last set, so its present bounds are
  // saved before it leaves the normal state.
  if (c->State == dwsNormal) c->Normal = DocWindowNormalPlace(form);
  // Restoring a minimised window leads back to what it was before: one that was maximised becomes
  // maximised again although normal was asked for.
  if (state == dwsNormal && c->State == dwsMinimized && c->BeforeMinimize == dwsMaximized) state = dwsMaximized;
  if (state == dwsMinimized) c->BeforeMinimize = c->State;
  // The maximised state is shared: restoring one restores them all.
  if (state == dwsNormal && c->State == dwsMaximized)
    for (auto& other : Children())
      if (other.get() != c && other->State == dwsMaximized && other->Form->Parent()) {
        // Must be read before State changes, because OnScreen looks at the strip for a minimised
        // window and at the form for the others.
        const bool shown = OnScreen(*other);
        other->State = dwsNormal;
        ApplyState(*other, shown);
      }
  const bool shown = OnScreen(*c);
  c->State = state;
  ApplyState(*c, shown);
  const bool active = form.Doc() && form.Doc() == GetActiveDoc();
  // The change may have brought up other windows or strips, so the active window is put in front
  // again.
  if (active) RaiseDocWindow(form);
  // A minimised active window hands the activity to the topmost window
  // that is still open.
  if (active && state == dwsMinimized && !g_minimizingAll) {
    // The window just minimised is still the active one and so stands last in this list. Going
    // backwards skips it and comes next to the open window that was attached latest.
    const std::vector<TDocForm*> forms = DocWindowsInOrder();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
      if (*it != &form && (*it)->Doc() && (*it)->Visible() && DocWindowState(**it) != dwsMinimized) {
        ActivateDocWindow(*(*it)->Doc());
        break;
      }
  }
  RefreshCaptionStrips();
  GetMainWindowService().MarkUiDirty();
}

TRect DocWindowNormalPlace(const TDocForm& form) {
  const TChild* c = ChildOf(&form);
  if (!c) return {};
  if (c->State != dwsNormal) return c->Normal;
  // A normal window is measured from its form, with the strip's height added on top. In the other
  // states the remembered place is returned, which is empty if the window was never normal.
  const TRect f = form.BoundsRect();
  return TRect{f.Left, f.Top - CaptionStripHeight(), f.Right, f.Bottom};
}

void SetDocWindowNormalPlace(TDocForm& form, const TRect& place) {
  TChild* c = ChildOf(&form);
  if (!c) return;
  // For a maximised or minimised window the place is only remembered, and is used when it next
  // becomes normal.
  c->Normal = place;
  if (c->State == dwsNormal && form.Parent()) PlaceNormal(*c);
}

void RaiseDocWindow(TDocForm& form) {
  TChild* c = ChildOf(&form);
  // The form of a minimised window is hidden, so only its strip is raised.
  if (c && c->State == dwsMinimized) {
    c->Strip->BringToFront();
    return;
  }
  // The qualified name calls TControl's own version and passes by an override in TDocForm.
  form.TControl::BringToFront();
  if (c && c->State == dwsNormal) c->Strip->BringToFront();
  // Minimised strips stay above the windows.
  for (auto& other : Children())
    if (other->State == dwsMinimized) other->Strip->BringToFront();
}

TControl* CaptionStripOf(const TDocForm& form) {
  const TChild* c = ChildOf(&form);
  return c ? c->Strip.get() : nullptr;
}

TPoint CaptionStripButton(const TDocForm& form, int button) {
  const TChild* c = ChildOf(&form);
  if (!c) return {};
  // Takes the centre from ButtonRect, in the strip's own coordinates, so it follows the painted
  // layout. Button 0 of a strip 400 by 22 gives 389,11.
  const TRect r = c->Strip->ButtonRect(button);
  return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

void RefreshCaptionStrips() {
  TDoc* active = GetActiveDoc();
  for (auto& c : Children()) {
    // Hidden strips can be passed over, since ApplyState invalidates a strip when it shows it.
    if (!c->Strip->Visible()) continue;
    const bool isActive = c->Form->Doc() && c->Form->Doc() == active;
    if (isActive != c->Strip->PaintedActive || c->Form->Caption() != c->Strip->PaintedCaption) c->Strip->Invalidate();
  }
}

std::vector<TDocForm*> DocWindowsInOrder() {
  // The open list's order with the active window last.
  std::vector<TDocForm*> forms;
  TDocForm* active = GetActiveDocForm();
  // Forms without a parent are left out, the active one included.
  for (auto& c : Children())
    if (c->Form != active && c->Form->Parent()) forms.push_back(c->Form);
  if (active && ChildOf(active) && active->Parent()) forms.push_back(active);
  return forms;
}

std::vector<TRect> CascadePlaces(int32_t count, int32_t width, int32_t height, int32_t step) {
  std::vector<TRect> places;
  if (count <= 0) return places;
  // Each window as large as the steps of the others leave, but at least
  // half the area; the offsets start again when they would leave it.
  const int32_t w = std::max(width - step * (count - 1), width / 2);
  // Three windows in 1000 by 700 with a step of 26 get 948 by 648, and the last one at 52,52 ends
  // exactly at the corner. Thirty windows get the lower limit of 500 by 350; the offset reaches
  // 338 at the fourteenth and starts again at 0, as 364 + 350 would pass 700.
  const int32_t h = std::max(height - step * (count - 1), height / 2);
  int32_t offset = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (offset + w > width || offset + h > height) offset = 0;
    places.push_back(Bounds(offset, offset, w, h));
    offset += step;
  }
  return places;
}

std::vector<TRect> TilePlaces(int32_t count, int32_t width, int32_t height, bool horizontal) {
  std::vector<TRect> places;
  if (count <= 0) return places;
  // Side by side: columns, each split into rows; the later columns take
  // the extra windows.  Horizontal is the same turned by a quarter.
  const int32_t lines = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(count)) - 1e-9));
  const int32_t across = horizontal ? height : width, along = horizontal ? width : height;
  int32_t placed = 0;
  for (int32_t line = 0; line < lines; ++line) {
    // Five windows give three lines with a remainder of 2, so the lines hold 1, 2 and 2 windows.
    // There are no more lines than windows, so inLine is at least 1 and can be divided by below.
    const int32_t inLine = count / lines + (line >= lines - count % lines ? 1 : 0);
    // Multiplying before dividing makes each line end where the next begins: a width of 1000 in
    // three lines gives edges at 0, 333, 666 and 1000, with no gap and no pixels left over.
    const int32_t a0 = across * line / lines, a1 = across * (line + 1) / lines;
    for (int32_t k = 0; k < inLine; ++k, ++placed) {
      const int32_t b0 = along * k / inLine, b1 = along * (k + 1) / inLine;
      places.push_back(horizontal ? TRect{b0, a0, b1, a1} : TRect{a0, b0, a1, b1});
    }
  }
  return places;
}

namespace {

void Arrange(const std::vector<TRect>& places, const std::vector<TDocForm*>& forms) {
  for (size_t i = 0; i < forms.size() && i < places.size(); ++i) {
    TChild* c = ChildOf(forms[i]);
    if (!c) continue;
    c->Normal = places[i];
    // The state is set directly because SetDocWindowState returns early for a window that is
    // already normal, and would save the old bounds over the new place for one leaving that state.
    c->State = dwsNormal;
    ApplyState(*c, true);
  }
  // The list has the active window last, so raising in this order leaves it above the others.
  for (TDocForm* form : forms) RaiseDocWindow(*form);
  RefreshCaptionStrips();
  GetMainWindowService().MarkUiDirty();
}

std::vector<TDocForm*> NotMinimized() {
  std::vector<TDocForm*> forms;
  for (TDocForm* form : DocWindowsInOrder())
    if (DocWindowState(*form) != dwsMinimized && form->Visible()) forms.push_back(form);
  return forms;
}

}  // namespace

void CascadeDocWindows() {
  const std::vector<TDocForm*> forms = NotMinimized();
  const TSize s = DocumentAreaSize();
  // The rows of minimised strips are taken off the height, so the arranged windows end above them.
  Arrange(CascadePlaces(static_cast<int32_t>(forms.size()), s.cx, s.cy - MinimizedRowsHeight(),
                        CaptionStripHeight() + ScaleByDpi(4)),
          forms);
}

void TileDocWindows(bool horizontal) {
  const std::vector<TDocForm*> forms = NotMinimized();
  const TSize s = DocumentAreaSize();
  Arrange(TilePlaces(static_cast<int32_t>(forms.size()), s.cx, s.cy - MinimizedRowsHeight(), horizontal), forms);
}

bool MinimizeAllDocWindows() {
  std::vector<TChild*> listed;
  for (auto& c : Children()) {
    if (c->State == dwsMinimized) continue;
    // The states are noted for all windows before the first one changes. Windows already minimised
    // are not marked, so undoing leaves them minimised.
    c->BeforeAll = c->State;
    c->MinimizedByAll = true;
    listed.push_back(c.get());
  }
  g_minimizingAll = true;
  for (auto it = listed.rbegin(); it != listed.rend(); ++it) SetDocWindowState(*(*it)->Form, dwsMinimized);
  g_minimizingAll = false;
  return !listed.empty();
}

bool UndoMinimizeAllDocWindows() {
  std::vector<TChild*> listed;
  for (auto& c : Children()) {
    if (!c->MinimizedByAll) continue;
    c->MinimizedByAll = false;
    // A window already brought back to its remembered state by hand is left alone; the marks are
    // cleared either way, so a second undo finds nothing to do.
    if (c->State != c->BeforeAll) listed.push_back(c.get());
  }
  for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
    TChild& c = **it;
    // Straight back to the remembered state (not through the state before
    // minimising).
    c.BeforeMinimize = c.BeforeAll;
    // With BeforeMinimize equal to BeforeAll, SetDocWindowState does not turn a request for normal
    // into maximised.
    SetDocWindowState(*c.Form, c.BeforeAll);
  }
  if (TDocForm* active = GetActiveDocForm()) RaiseDocWindow(*active);
  return !listed.empty();
}

bool SomeDocWindowNotMinimized() {
  for (auto& c : Children())
    if (c->State != dwsMinimized && c->Form->Doc()) return true;
  return false;
}

// Goes by the marks and not by the present states, so it stays true even after the windows were
// restored one by one.
bool DocWindowsMinimizedByAll() {
  for (auto& c : Children())
    if (c->MinimizedByAll) return true;
  return false;
}

// Passing null switches the hook off, as DetachDocWindow tests it before the call.
void SetDocWindowClosingHook(TDocWindowClosingHook hook) { g_closingHook = hook; }

void SetDocumentAreaResizeHook(TDocumentAreaResizeHook hook) { g_resizeHook = hook; }
