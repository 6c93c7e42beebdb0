/*
 * Edits the toolbars live in a window without a modal loop: changes go straight into the active
 * layout, the bars are rebuilt from it, and Refresh fills the controls again. The constructor
 * begins the customising session and DoClose ends it, telling the manager whether the changes were
 * accepted. Gestures on the band arrive through the edit handler and clicks on bars through
 * ToolbarState; both wait there until Poll acts on them. FUpdating silences the control handlers
 * while code, not the user, is filling the controls.
 */
#include "ui/commands/customize/CustomizeToolbars.h"

#include <algorithm>
#include <charconv>

#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/App.h"
#include "platform/system/SystemInfo.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/mainwindow/ViewCommands.h"
#include "ui/commands/manager/CommandTable.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/toolbars/BarCustomising.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarState.h"

namespace {

// The open window, or null. It is set only by OpenCustomizeToolbars, and both DoClose and the
// destructor clear it, because a closed form is freed later than it closes.
TCustomizeToolbarsForm* g_form = nullptr;

// Makes a name fit for a list row. Each carriage return and each line feed becomes one space, so a
// pair of them leaves two.
std::string OneLine(std::string name) {
  std::replace(name.begin(), name.end(), '\r', ' ');
  std::replace(name.begin(), name.end(), '\n', ' ');
  return name;
}

// The separator and the row break take their names from parts 0 and 1 of one text. A command
// without a caption is still listed, by its number, such as "#642".
std::string CommandText(int32_t id) {
  if (id == cmdToolbarSeparator || id == cmdToolbarRowBreak)
    return TextPart(Txt(txtToolbarLayoutItems), id == cmdToolbarSeparator ? 0 : 1);
  const std::string caption = CommandTableCaption(id);
  return caption.empty() ? "#" + std::to_string(id) : caption;
}

// List rows carry a bar or command number in the object pointer itself; it is never dereferenced,
// so nothing is owned or freed.
void* AsObject(intptr_t v) { return reinterpret_cast<void*>(v); }
int ObjectOf(const TStringList& list, int i) { return static_cast<int>(reinterpret_cast<intptr_t>(list.Objects(i))); }

}  // namespace

// Does the whole rebuild before it returns: the requests made here are carried out by UpdateUiNow.
// Pointers to bars taken before the call may therefore be stale after it. Spacing and button size
// are set before the band is asked to rebuild, so the new bars are made with the current values.
void RebuildToolbars() {
  TToolbarManager& manager = GetToolbarManager();
  manager.CloseAllOverflows();
  const TToolbarSettings& layout = manager.GetActiveSettings();
  SetToolbarMetrics(layout.CompactSpacing, layout.ButtonSize);
  PendingWork(pwToolRowsBuilt) = 0;
  PendingWork(pwDocBarRebuild) = 1;
  if (TCommandBarBand* band = CommandBarBand()) band->RequestRebuild();
  MarkUiDirty();
  UpdateUiNow();
}

TCustomizeToolbarsForm::TCustomizeToolbarsForm(TComponent* owner)
    : TStdDlgForm(owner, DialogFormChain("TCustomizeToolbarsForm")) {
  FBandBtn = FormPart<TRadioButton>(this, "BandBtn");
  FClassicBtn = FormPart<TRadioButton>(this, "ClassicBtn");
  FEnabled = FormPart<TListBox>(this, "EnabledListBox");
  FShown = FormPart<TCheckBox>(this, "ShownChkBx");
  FContextChk = FormPart<TCheckBox>(this, "CustomizeContextChkBx");
  FSizeBox = FormPart<TComboBox>(this, "BtnSizeCmbBx");
  FRows = FormPart<TEdit>(this, "RowEdt");
  FCategory = FormPart<TComboBox>(this, "CatCmbBx");
  FCommands = FormPart<TListBox>(this, "CmdLstBx");
  FBarList = FormPart<TListBox>(this, "BarLstBx");
  FAddBtn = FormPart<TButton>(this, "AddBtn");
  FRemoveBtn = FormPart<TButton>(this, "RemoveBtn");
  FUpBtn = FormPart<TButton>(this, "UpBtn");
  FDownBtn = FormPart<TButton>(this, "DownBtn");
  FDefBtn = FormPart<TButton>(this, "DefBtn");
  FMoreBtn = FormPart<TButton>(this, "MoreBtn");
  FBrightness = FormPart<TScrollBar>(this, "BrightnessTrackBar");
  // Levels 0 to 4, the same range that SetBrightness accepts.
  FBrightness->SetParams(0, 0, 4);
  SetStayOnTop(true);
  SetHelpContext(38000);

  // The copies Cancel goes back to, and the only ones a settings save
  // writes until OK.
  GetToolbarManager().BeginCustomising();
  ToolbarState().Customising = true;
  // The document windows put their rulers away while the bars are edited.
  RelayoutDocumentWindows();

  // The custom bars are left out, as they have no command group of their own to offer; their
  // commands are picked from the categories listed here.
  for (int bar = 0; bar <= tbHelp; ++bar)
    if (bar < tbCustom1 || bar >= tbFirstContext) FCategory->AddItem(OneLine(ToolbarName(bar)), AsObject(bar));
  FCategory->SetItemIndex(0);

  FBandBtn->OnClick = [this](TControl*) {
    if (!FUpdating) SetStyle(tsToolBands);
  };
  FClassicBtn->OnClick = [this](TControl*) {
    if (!FUpdating) SetStyle(tsClassic);
  };
  // The list shows only some of the bars, so a row number is not a bar number; the bar comes from
  // the row's object.
  FEnabled->OnSelect = [this](TListBox* list) {
    if (!FUpdating && list->ItemIndex() >= 0) SelectBar(ObjectOf(list->Items(), list->ItemIndex()));
  };
  FShown->OnClick = [this](TControl*) {
    if (!FUpdating) SetBarShown(FShown->Checked());
  };
  FContextChk->OnClick = [this](TControl*) {
    if (FUpdating) return;
    Layout().CustomiseContextBars = FContextChk->Checked();
    Changed();
  };
  FSizeBox->OnSelect = [this](TControl*) {
    if (FUpdating || FSizeBox->ItemIndex() < 0) return;
    Layout().ButtonSize = static_cast<uint8_t>(FSizeBox->ItemIndex());
    Changed();
  };
  // Runs while the user is still typing, so unfinished input is simply ignored. The whole text
  // must be a number from 1 to 5: "3" is applied, while an empty text, "3x" and "6" leave the
  // layout as it was.
  FRows->OnChange = [this](TControl*) {
    if (FUpdating) return;
    int rows = 0;
    const std::string text = FRows->Text();
    const auto r = std::from_chars(text.data(), text.data() + text.size(), rows);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || rows < 1 || rows > 5) return;
    Layout().CommandRows = static_cast<uint8_t>(rows);
    Changed();
  };
  FCategory->OnSelect = [this](TControl*) {
    if (!FUpdating) FillBarLists();
  };
  FAddBtn->OnClick = [this](TControl*) { AddCommand(FCommands->ItemIndex()); };
  FCommands->OnDblClick = [this](TControl*) { AddCommand(FCommands->ItemIndex()); };
  FRemoveBtn->OnClick = [this](TControl*) { RemoveCommand(FBarList->ItemIndex()); };
  FUpBtn->OnClick = [this](TControl*) { MoveCommand(FBarList->ItemIndex(), -1); };
  FDownBtn->OnClick = [this](TControl*) { MoveCommand(FBarList->ItemIndex(), 1); };
  FDefBtn->OnClick = [this](TControl*) { (void)RestoreDefaults(); };
  FBrightness->OnChange = [this](TControl*) {
    if (!FUpdating) SetBrightness(FBrightness->Position());
  };
  // The menu is loaded at the first click and then kept, owned by the form. The handlers capture
  // the id by value because the loop variable is gone when they run.
  FMoreBtn->OnClick = [this](TControl*) {
    // Below the button, at its left.
    if (!FOptions) {
      FOptions = new TPopupMenu(this);
      LoadMenuFromResource(*FOptions, "TBAROPT");
      for (int i = 0; i < FOptions->Items()->Count(); ++i) {
        TMenuItem* item = FOptions->Items()->Items(i);
        const int32_t id = static_cast<int32_t>(item->Tag);
        if (id >= cmdFirstOption && id <= cmdLastOption) item->OnClick = [this, id](TMenuItem*) { ChooseOption(id); };
      }
      FOptions->OnPopup = [this](TMenu*, TMenuItem*) { CheckOptions(); };
    }
    const TPoint at = FMoreBtn->ClientToScreen(TPoint{0, FMoreBtn->Height()});
    FOptions->Popup(at.X, at.Y);
  };
  // Commands dragged from the list of available commands onto the bar.
  FCommands->OnMouseDown = [this](TControl*, TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    const int i = FCommands->ItemAtPos(x, y);
    // The second press of a double click must not arm a drag, since OnDblClick already adds the
    // command. The index is checked against FAvailable, whose order is that of the rows.
    if (button != TMouseButton::mbLeft || (shift & ssDouble) || i < 0 || i >= static_cast<int>(FAvailable.size()))
      return;
    ArmCommandDrag(*FCommands, FAvailable[static_cast<size_t>(i)], -1, FCommands->ClientToScreen(TPoint{x, y}));
  };
  FCommands->OnMouseMove = [this](TControl*, TShiftState shift, int32_t x, int32_t y) {
    if (shift & ssLeft) (void)CommandDragMove(FCommands->ClientToScreen(TPoint{x, y}));
  };
  FCommands->OnMouseUp = [this](TControl*, TMouseButton button, TShiftState, int32_t x, int32_t y) {
    if (button == TMouseButton::mbLeft) (void)CommandDragRelease(FCommands->ClientToScreen(TPoint{x, y}));
  };
  // What the user does on the band itself.
  SetBarEditHandler([this](const TBarEdit& edit) { ApplyBandEdit(edit); });
  Refresh();
}

TCustomizeToolbarsForm::~TCustomizeToolbarsForm() {
  if (g_form == this) g_form = nullptr;
}

// Runs inside the band's mouse events, so it changes only the layout and leaves two notes for
// Poll. FContentsChanged is set but never cleared here: an edit that changed something is not lost
// when one that changed nothing follows before the next Poll.
void TCustomizeToolbarsForm::ApplyBandEdit(const TBarEdit& edit) {
  if (edit.Bar < 0 || edit.Bar != FCustomisedBar) return;
  if (ApplyBarEdit(Layout(), edit, ToolbarState().Vertical())) FContentsChanged = true;
  // The bars are rebuilt at the next idle step, never inside the mouse
  // event of a control that the rebuild deletes.
  FBarsChanged = true;
}

TToolbarSettings& TCustomizeToolbarsForm::Layout() { return GetToolbarManager().GetActiveSettings(); }

// Gives the contents for writing. A bar without stored contents gets a copy of its present ones at
// the first call, so an edit starts from what the bar shows; later calls return the same stored
// list.
std::vector<int32_t>& TCustomizeToolbarsForm::EditableContents(int bar) {
  TToolbarSettings& layout = Layout();
  auto& stored = layout.BarContents[static_cast<size_t>(bar)];
  if (!stored) stored = layout.Contents(bar);
  return *stored;
}

// The flag is set before Refresh, which enables the defaults button by it.
void TCustomizeToolbarsForm::Changed() {
  Layout().Changed = true;
  Rebuild();
  Refresh();
}

// Whether the overflow window is open must be read first, because RebuildToolbars closes all of
// them. The bar is then looked up again, as the rebuild may have replaced the object.
void TCustomizeToolbarsForm::Rebuild() {
  const TCommandBar* bar = CustomisedBandBar();
  const bool open = bar && bar->OverflowShown();
  RebuildToolbars();
  // The customised bar's open overflow window stays open, in its new place.
  if (open)
    if (TCommandBar* rebuilt = CustomisedBandBar(); rebuilt && rebuilt->Showing()) rebuilt->ShowOverflow();
}

// Brings all controls in line with the layout and decides which bar is customised. It rebuilds the
// bars only when that choice changes, so calling it after a rebuild normally costs no second one.
void TCustomizeToolbarsForm::Refresh() {
  FUpdating = true;
  TToolbarSettings& layout = Layout();
  const bool classic = layout.Style == tsClassic;
  FBandBtn->SetChecked(!classic);
  FClassicBtn->SetChecked(classic);
  // The bars of the style, the context bars when they are customised too.
  std::vector<int> bars;
  if (classic) {
    bars.push_back(tbClassicMain);
  } else {
    // The custom bars are part of this range. The help bar is numbered outside it and is added by
    // itself; the sort below puts everything in order of number.
    for (int bar = 0; bar < tbFirstContext; ++bar) bars.push_back(bar);
    bars.push_back(tbHelp);
  }
  if (layout.CustomiseContextBars)
    for (int bar = tbFirstContext; bar <= tbLastContext; ++bar) bars.push_back(bar);
  std::sort(bars.begin(), bars.end());
  // The selection is remembered as a bar, not as a row, because a change of style or of the
  // context setting moves the rows.
  const int selected = FEnabled->ItemIndex() >= 0 ? ObjectOf(FEnabled->Items(), FEnabled->ItemIndex()) : -1;
  FEnabled->Clear();
  int select = -1;
  for (int bar : bars) {
    std::string name = classic && bar == tbClassicMain ? Txt(txtClassicToolbars) : OneLine(ToolbarName(bar));
    const int at = FEnabled->AddItem(layout.IsHidden(bar) ? "(" + name + ")" : name, AsObject(bar));
    if (bar == selected) select = at;
  }
  // When the former bar is no longer listed, the first shown bar is taken, or row 0 if all are
  // hidden.
  if (select < 0)
    for (int i = 0; i < FEnabled->Count() && select < 0; ++i)
      if (!layout.IsHidden(ObjectOf(FEnabled->Items(), i))) select = i;
  if (select < 0 && FEnabled->Count() > 0) select = 0;
  FEnabled->SetItemIndex(select);
  const int bar = select >= 0 ? ObjectOf(FEnabled->Items(), select) : -1;
  // The main bar of the classic style counts as shown whatever the layout says, and the next line
  // keeps it from being switched off.
  FShown->SetChecked(bar >= 0 && (!layout.IsHidden(bar) || (classic && bar == tbClassicMain)));
  FShown->SetEnabled(bar >= 0 && !(classic && bar == tbClassicMain));
  // A hidden bar can be selected, so that it can be shown again, but it is not customised: the
  // value is then -1 and the command lists stay empty.
  const int customised = bar >= 0 && FShown->Checked() ? bar : -1;
  if (customised != ToolbarState().CustomisedBar) {
    // The newly customised bar is built for dragging, in view.
    FCustomisedBar = customised;
    // Set before the rebuild, which needs to know the bar to be built for dragging.
    ToolbarState().CustomisedBar = customised;
    if (TCommandBarBand* band = CommandBarBand(); band && customised >= 0) band->RequestBarInView(customised);
    RebuildToolbars();
  }
  FCustomisedBar = customised;
  FContextChk->SetChecked(layout.CustomiseContextBars);
  FSizeBox->SetItemIndex(layout.ButtonSize);
  // Text that already matches is left alone, so typing is not disturbed. Typing "03" sets 3 rows,
  // and the text is then replaced by "3".
  if (FRows->Text() != std::to_string(layout.CommandRows)) FRows->SetText(std::to_string(layout.CommandRows));
  // The number of rows can be set only while the band is not vertical.
  FRows->SetEnabled(!ToolbarState().Vertical());
  FBrightness->SetPosition(layout.IconBrightness);
  CheckOptions();
  FDefBtn->SetEnabled(layout.Changed);
  // Cleared before the call below, since FillBarLists sets and clears the flag itself.
  FUpdating = false;
  FillBarLists();
}

// Fills the two command lists for the customised bar. A custom bar offers the commands of the
// chosen category, any other bar those of its own group, and with no bar both lists stay empty and
// their buttons are disabled.
void TCustomizeToolbarsForm::FillBarLists() {
  FUpdating = true;
  const int bar = FCustomisedBar;
  const bool custom = bar >= tbCustom1 && bar < tbFirstContext;
  FCategory->SetVisible(custom);
  FormPart<TLabel>(this, "CatLbl")->SetVisible(custom);
  int category = bar;
  if (custom && FCategory->ItemIndex() >= 0) category = ObjectOf(FCategory->Items(), FCategory->ItemIndex());
  const int keepCommand = FCommands->ItemIndex(), keepBar = FBarList->ItemIndex();
  FCommands->Clear();
  FBarList->Clear();
  FAvailable.clear();
  if (bar >= 0) {
    const std::vector<int32_t>& contents = Layout().Contents(bar);
    for (int32_t id : CommandGroupIds(category)) {
      // What is already on the bar is not offered again. The separator and the row break are added
      // after this loop without the check, so they can be used repeatedly.
      if (std::find(contents.begin(), contents.end(), id) != contents.end()) continue;
      // A command without a picture could not be shown as a button, so only those that are
      // drop-down boxes are let through.
      if (GetGlyphIndex(id) < 0 && !IsDropDownBoxCommand(id)) continue;
      FAvailable.push_back(id);
    }
    FAvailable.push_back(cmdToolbarSeparator);
    FAvailable.push_back(cmdToolbarRowBreak);
    // Row i shows FAvailable[i]; AddCommand and the drag handlers rely on this.
    for (int32_t id : FAvailable) FCommands->AddItem(CommandText(id), AsObject(id));
    for (int32_t id : contents) FBarList->AddItem(CommandText(id), AsObject(id));
  }
  // The selected rows are kept by position and cut to the new length. With row 4 selected and four
  // rows left, row 3 is selected; an empty list gives -1, which means no selection.
  FCommands->SetItemIndex(std::min(keepCommand, FCommands->Count() - 1));
  FBarList->SetItemIndex(std::min(keepBar, FBarList->Count() - 1));
  for (TControl* c :
       {static_cast<TControl*>(FCommands), static_cast<TControl*>(FBarList), static_cast<TControl*>(FAddBtn),
        static_cast<TControl*>(FRemoveBtn), static_cast<TControl*>(FUpBtn), static_cast<TControl*>(FDownBtn)})
    c->SetEnabled(bar >= 0);
  FUpdating = false;
}

std::vector<int32_t> TCustomizeToolbarsForm::AvailableCommands() const { return FAvailable; }

// Refresh takes the bar to customise from the list's selection, so the row is set first. A bar
// that is not listed leaves the selection as it was.
void TCustomizeToolbarsForm::SelectBar(int bar) {
  for (int i = 0; i < FEnabled->Count(); ++i)
    if (ObjectOf(FEnabled->Items(), i) == bar) FEnabled->SetItemIndex(i);
  Refresh();
}

void TCustomizeToolbarsForm::SetBarShown(bool shown) {
  if (FEnabled->ItemIndex() < 0) return;
  const int bar = ObjectOf(FEnabled->Items(), FEnabled->ItemIndex());
  // Nothing to do when the bar is already in the wanted state. This also keeps the layout from
  // being marked as changed.
  if (Layout().IsHidden(bar) == !shown) return;
  Layout().SetHidden(bar, !shown);
  Changed();
}

// Inserts before the selected row of the bar, or at the end when none is selected: X added to A B
// C with row 1 selected gives A X B C. Row 1 stays selected, so the next command goes in front of
// X.
void TCustomizeToolbarsForm::AddCommand(int availableIndex) {
  if (FCustomisedBar < 0 || availableIndex < 0 || availableIndex >= static_cast<int>(FAvailable.size())) return;
  std::vector<int32_t>& contents = EditableContents(FCustomisedBar);
  const int at = FBarList->ItemIndex();
  // Copied now, because Changed() fills FAvailable anew.
  const int32_t id = FAvailable[static_cast<size_t>(availableIndex)];
  if (at >= 0 && at < static_cast<int>(contents.size()))
    contents.insert(contents.begin() + at, id);
  else
    contents.push_back(id);
  // The bar is at least as wide as its new contents need.
  TToolbarSettings& layout = Layout();
  int32_t& width = layout.BarWidths[static_cast<size_t>(FCustomisedBar)];
  // The minimum is worked out after the insertion, so it includes the new command. The width only
  // grows, and 0 is left as it is.
  if (width != 0) width = std::max(width, layout.MinimumBarWidth(FCustomisedBar));
  Changed();
}

void TCustomizeToolbarsForm::RemoveCommand(int barIndex) {
  if (FCustomisedBar < 0) return;
  std::vector<int32_t>& contents = EditableContents(FCustomisedBar);
  if (barIndex < 0 || barIndex >= static_cast<int>(contents.size())) return;
  contents.erase(contents.begin() + barIndex);
  Changed();
  // Selects the entry that moved into the gap, or the last one, so the button can be pressed
  // again. Removing row 2 of three leaves two rows and selects row 1.
  FBarList->SetItemIndex(std::min(barIndex, FBarList->Count() - 1));
}

// Swaps an entry with its neighbour; delta is -1 for up and 1 for down. At either end, or with no
// row selected, nothing happens.
void TCustomizeToolbarsForm::MoveCommand(int barIndex, int delta) {
  if (FCustomisedBar < 0) return;
  std::vector<int32_t>& contents = EditableContents(FCustomisedBar);
  const int to = barIndex + delta;
  if (barIndex < 0 || barIndex >= static_cast<int>(contents.size()) || to < 0 ||
      to >= static_cast<int>(contents.size()))
    return;
  std::swap(contents[static_cast<size_t>(barIndex)], contents[static_cast<size_t>(to)]);
  Changed();
  // Refresh has kept the old row selected, so the selection is moved after it to follow the entry.
  FBarList->SetItemIndex(to);
}

// Returns false, with nothing touched, unless the user answers Yes. Changed() is not used here,
// because it would mark the defaults as an edited layout.
bool TCustomizeToolbarsForm::RestoreDefaults() {
  if (ShowMessageBox(Txt(txtRestoreToolbarsQuestion), mkConfirm, mbYesNo) != idYes) return false;
  Layout().SetDefaults();
  ViewOptions.Toolbars[1] = static_cast<uint8_t>(Layout().Style);
  RebuildToolbars();
  // The defaults are kept as they are: nothing is stored for them.
  Refresh();
  return true;
}

void TCustomizeToolbarsForm::ChooseOption(int32_t id) {
  TToolbarSettings& layout = Layout();
  switch (id) {
    case cmdFirstOption:
      // Switched before the widths are measured, so that the minimums are those of the new
      // spacing. The band only grows, and a width of 0 is left alone.
      layout.CompactSpacing = !layout.CompactSpacing;
      // A vertical band stays wide enough for every shown bar.
      if (layout.BandWidth != 0)
        for (int bar = 0; bar < ToolbarCount; ++bar)
          if (!layout.IsHidden(bar)) layout.BandWidth = std::max(layout.BandWidth, layout.MinimumBarWidth(bar));
      break;
    case cmdToolbarNames: layout.ToolbarNames = !layout.ToolbarNames; break;
    case cmdBriefTooltips:
    case cmdAdvancedTooltips:
    // The mode is the distance from cmdBriefTooltips, so brief tooltips are mode 0. CheckOptions
    // reverses this, so both depend on the order of the three ids.
    case cmdDelayedAdvancedTooltips: layout.TooltipMode = static_cast<uint8_t>(id - cmdBriefTooltips); break;
    case cmdShowPreviews:
    case cmdLastOption: layout.ShowPreviews = !layout.ShowPreviews; break;
    // An unknown id leaves the layout unmarked and the bars as they are.
    default: return;
  }
  Changed();
}

// Called by Refresh and each time the menu opens. Until the first click on the button there is no
// menu to update.
void TCustomizeToolbarsForm::CheckOptions() {
  if (!FOptions) return;
  const TToolbarSettings& layout = Layout();
  for (int i = 0; i < FOptions->Items()->Count(); ++i) {
    TMenuItem* item = FOptions->Items()->Items(i);
    switch (item->Tag) {
      case cmdFirstOption: item->SetChecked(layout.CompactSpacing); break;
      case cmdToolbarNames: item->SetChecked(layout.ToolbarNames); break;
      case cmdBriefTooltips:
      case cmdAdvancedTooltips:
      case cmdDelayedAdvancedTooltips: item->SetChecked(layout.TooltipMode == item->Tag - cmdBriefTooltips); break;
      case cmdShowPreviews:
      case cmdLastOption: item->SetChecked(layout.ShowPreviews); break;
      default: break;
    }
  }
}

// Does without Changed(), as no list depends on the brightness; the defaults button is therefore
// enabled by hand. An unchanged level returns early, which saves a rebuild when the slider reports
// the same position twice.
void TCustomizeToolbarsForm::SetBrightness(int32_t level) {
  if (level < 0 || level > 4 || Layout().IconBrightness == level) return;
  Layout().IconBrightness = static_cast<uint8_t>(level);
  Layout().Changed = true;
  Rebuild();
  FDefBtn->SetEnabled(true);
}

// The choice of style is kept in the view options, so the layout's Changed flag is not set.
// Refresh reads the layout again after the switch and lists the bars that belong to it.
void TCustomizeToolbarsForm::SetStyle(uint8_t style) {
  if (ViewOptions.Toolbars[1] == style) return;
  ViewOptions.Toolbars[1] = style;
  RebuildToolbars();
  Refresh();
}

// Does the work that the band's events only noted, at a time when bars may be deleted. It has to
// be called repeatedly while the window is open, or edits and clicks on the bars have no visible
// effect here.
void TCustomizeToolbarsForm::Poll() {
  if (FBarsChanged) {
    // Both notes are cleared before the work, so an edit noted during the rebuild waits for the
    // next call.
    FBarsChanged = false;
    if (FContentsChanged) {
      FContentsChanged = false;
      if (TCommandBarBand* band = CommandBarBand(); band && FCustomisedBar >= 0) band->RequestBarInView(FCustomisedBar);
      Rebuild();
      Refresh();
    } else if (TCommandBarBand* band = CommandBarBand()) {
      // A gesture that changed nothing: the bar goes back to its place.
      band->Layout();
    }
  }
  // Holds one click, with -1 for none. It is reset before SelectBar, so a click is acted on once.
  const int clicked = ToolbarState().ClickedBar;
  if (clicked < 0) return;
  ToolbarState().ClickedBar = -1;
  if (clicked != FCustomisedBar) SelectBar(clicked);
}

// No modal loop is there to read the result, so it is turned into FAccepted and cleared, and the
// window is closed. A button that sets no result leaves the window open.
void TCustomizeToolbarsForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  const TModalResult result = ModalResult();
  if (result == mrNone) return;
  FAccepted = result == mrOk;
  SetModalResult(mrNone);
  Close();
}

// Ends the session in a fixed order: the gestures stop while their bar still exists, the shared
// state is reset, the manager settles the layout, and only then are the bars rebuilt.
void TCustomizeToolbarsForm::DoClose(TCloseAction& action) {
  TStdDlgForm::DoClose(action);
  CancelCommandDrag();
  if (TCommandBar* bar = CustomisedBandBar()) bar->CancelCustomisingGrip();
  // The handler captures this form, so it must be gone before the form is freed.
  SetBarEditHandler(nullptr);
  ToolbarState().Customising = false;
  RelayoutDocumentWindows();
  ToolbarState().CustomisedBar = -1;
  ToolbarState().ClickedBar = -1;
  // Comes before the rebuild below, so the bars are made from the layout that was kept or
  // restored.
  GetToolbarManager().EndCustomising(FAccepted);
  // What OK kept goes to the settings file at the next timer step.
  if (FAccepted) PendingWork(pwSaveSettings) = 1;
  if (g_form == this) g_form = nullptr;
  RebuildToolbars();
  // The form is freed once closing is done; g_form is already null, so the next command creates a
  // new one.
  action = TCloseAction::caFree;
}

// Only one window exists at a time: a second call just brings the open one to the front.
void OpenCustomizeToolbars() {
  if (!g_form) {
    g_form = new TCustomizeToolbarsForm(nullptr);
    // Centred on the monitor, its bottom at the work area's bottom.
    const TRect area = GetMonitorWorkArea(Application ? Application->MainForm : nullptr);
    // The outer maximums matter when the form is larger than the work area, whose left and top
    // edges then win. In an area 1920 wide starting at 0, a form 800 wide is placed at 560.
    g_form->SetBounds(std::max(area.Left, (area.Left + area.Right - g_form->Width()) / 2),
                      std::max(area.Top, area.Bottom - g_form->Height()), g_form->Width(), g_form->Height());
    RebuildToolbars();
  }
  // It takes the keyboard, as a dialog a command opens does, so Escape and
  // its Alt letters work at once (a window manager may not activate a window
  // that shows without a modal loop).
  g_form->Show();
  g_form->BringToFront();
}

// Null while the window is closed, so callers must check.
TCustomizeToolbarsForm* CustomizeToolbarsForm() { return g_form; }
