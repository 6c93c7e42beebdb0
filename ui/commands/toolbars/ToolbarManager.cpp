/*
 * Turns clicks, typed text and palette choices on the toolbars into commands, and keeps the tool
 * band and classic layouts in step with the settings. A settings hook loads both layouts after the
 * settings are read and writes them back as text before a save. Between BeginCustomising and
 * EndCustomising, copies of the earlier state stand in for the live layouts in any save. A
 * drop-down box is filled by PrepareDropDownBox, follows the selection through RefreshDropDownBox
 * and reports to DropDownClick. Menus, warnings and focus changes go through a replaceable
 * service, while the colour palette is shown here.
 */
#include "ui/commands/toolbars/ToolbarManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ColorPal.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Fonts.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/objects/ObjectCommands.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/commands/toolbars/ToolbarState.h"

namespace {

// The default service, so that gService points at an object even before SetToolbarUiService is
// called.
TToolbarUiService gNullService;
TToolbarUiService* gService = &gNullService;
KST_SEAM("ToolbarUiService", [] { return gService == &gNullService; });

// The digits of a text with blanks (and for the zoom box "%") removed; the
// number they make, or -1 when they are not a plain number.
bool ParseDecimal(std::string_view s, int32_t& whole, int32_t& tenths, bool allowFraction) {
  // Both outputs are reset first but may hold a partial number after a failure, so callers use
  // them only when the result is true.
  whole = 0;
  tenths = 0;
  bool digits = false, fraction = false;
  int32_t fractionDigits = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      digits = true;
      if (!fraction) {
        // Checked before the multiplication: 100000 may still take one more digit and reach
        // 1000009 at most, which keeps this and the later times ten in ParseFontSizeBoxText inside
        // 32 bits.
        if (whole > 100000) return false;
        whole = whole * 10 + (c - '0');
      } else if (fractionDigits++ == 0) {
        // Only the first digit after the separator counts and later ones are dropped without
        // rounding: "10.59" gives whole 10 and tenths 5.
        tenths = c - '0';
      }
    } else if ((c == '.' || c == ',') && allowFraction && !fraction) {
      // Point and comma are both accepted, but only once; in "1.2.3" the second one falls through
      // to the rejection below.
      fraction = true;
    } else {
      return false;
    }
  }
  // An empty text or a lone separator has no digit and fails, while "5." and ".5" pass.
  return digits;
}

// 21 half-points print as "10.50" and become "10.5"; 20 print as "10.00" and become "10". The
// point is removed after the zeros because it stops the loop, which protects the zero of the 10.
std::string TrimmedSize(int32_t halfPoints) {
  // Points with two decimals, trailing zeros trimmed.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", halfPoints / 2.0);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

// The Tag of a clicked control is its command id, whereas the Tag of a bar is its index, so the
// two casts below read different things.
void TToolbarUiService::CommandClick(TControl& control) {
  // While customising a click picks the bar instead of running a command.
  if (ToolbarState().Customising) {
    // A click on a control whose parent is not a band bar leaves ClickedBar as it was; the command
    // is not run in either case.
    if (auto* bar = dynamic_cast<TCommandBar*>(control.Parent()); bar && bar->BandBar)
      ToolbarState().ClickedBar = static_cast<int>(bar->Tag);
    return;
  }
  ExecuteCommand(static_cast<TCommandId>(control.Tag));
}

// Null brings back the default service, so ToolbarUiService can return a reference without a
// check. The pointer is only borrowed and must stay valid until it is replaced.
void SetToolbarUiService(TToolbarUiService* service) { gService = service ? service : &gNullService; }
TToolbarUiService& ToolbarUiService() { return *gService; }

// ---------------------------------------------------------------- box input

TBoxInput ParseZoomBoxText(std::string_view text) {
  // Blanks and percent signs are dropped wherever they stand, so "1 50 %" reads as 150.
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '%') s += c;
  TBoxInput r;
  int32_t whole = 0, tenths = 0;
  // Zero is reported as an invalid number, not as one out of range; 7 gets the range warning with
  // its limits.
  if (!ParseDecimal(s, whole, tenths, false) || whole == 0) {
    r.Warning = txtInvalidNumber;
    return r;
  }
  if (whole < 10 || whole > 500) {
    r.Warning = txtNumberOutOfRange;
    r.Low = "10";
    r.High = "500";
    return r;
  }
  r.Ok = true;
  r.Value = whole;
  return r;
}

TBoxInput ParseFontSizeBoxText(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ' ') s += c;
  TBoxInput r;
  int32_t whole = 0, tenths = 0;
  // Zero is judged by whole and tenths alone, so "0.05" counts as zero and is invalid.
  if (!ParseDecimal(s, whole, tenths, true) || (whole == 0 && tenths == 0)) {
    r.Warning = txtInvalidNumber;
    return r;
  }
  // One implied decimal: tenths of a point; the half-points are a fifth.
  const int32_t tenthsOfPoint = whole * 10 + tenths;
  // The division rounds down to a half-point: 10.5 gives 105 / 5 = 21, and 10.7 gives 107 / 5 = 21
  // as well. The range check below uses the rounded value, so 0.9 becomes 1 and is refused, while
  // 1000.4 becomes 2000 and passes.
  const int32_t halfPoints = tenthsOfPoint / 5;
  if (halfPoints < 2 || halfPoints > 2000) {
    r.Warning = txtNumberOutOfRange;
    r.Low = "1";
    r.High = "1000";
    return r;
  }
  r.Ok = true;
  r.Value = halfPoints;
  return r;
}

// Finds how many columns are needed, then spreads the items evenly over them. With 20 items of
// height 20 and room 160, k is 8, which needs 3 columns, and each then holds at most 7 items
// instead of 8, 8 and 4.
TMenuColumns ComputeMenuColumns(int32_t items, int32_t itemHeight, int32_t room) {
  TMenuColumns c;
  if (items <= 0) return c;
  // A column takes 1 to 12 items. The lower bound keeps the division below valid when the room is
  // smaller than one item; an unknown item height counts as 12.
  const int32_t k = std::max(1, std::min(12, itemHeight > 0 ? room / itemHeight : 12));
  c.Columns = (items + k - 1) / k;
  c.PerColumn = (items + c.Columns - 1) / c.Columns;
  return c;
}

// Names the menu for a command, or gives an empty text when it has none. An arrow click on a
// command outside the first switch falls through to the general table. The views point at literals
// and stay valid.
std::string_view DropDownMenuOf(int32_t id, bool arrowPart) {
  if (arrowPart) {
    switch (id) {
      case cmdFormatBrushTool: return "<FormatPalette>";
      case cmdUnderline: return "<Underline>";
      case cmdLanguage: return "<Language>";
      case cmdColumns: return "<Columns>";
      case cmdInsertTable: return "<TableTemplates>";
      default: break;
    }
  }
  switch (id) {
    case cmdNew: return "NEW";
    case cmdOpen: return "OPEN";
    case cmdSaveAs: return "SAVEDOCAS";
    case cmdSendByEmail: return "EMAIL";
    case cmdOptions: return "SETTINGS";
    case cmdFormatBrushTool: return "<FormatPalette>";
    // These four share the one name that DropDown handles itself instead of passing it to the
    // service.
    case cmdHighlightTool:
    case cmdFontColorTool:
    case cmdUnderlineStyle:
    case cmdCellShading: return "<Colors>";
    case cmdAutocorrect: return "AUTOCORRECT";
    case cmdAddToFavorites: return "FAVORITES";
    case cmdPaste: return "PASTEOPTIONS";
    case cmdBankCollects: return "CBANKCOLLECTS";
    case cmdInsertCurrentDate: return "<DateFormats>";
    case cmdInsertCurrentTime: return "<TimeFormats>";
    case cmdInsertSymbol: return "SYMBOL";
    case cmdInsertPicture: return "INSPIC";
    case cmdInsertFile: return "INSFILE";
    case cmdSelectAll: return "SELECT";
    case cmdChangeCase: return "CASE";
    case cmdSplitSettings: return "SPLITSETTINGS";
    case cmdSpacingBeforeAfter: return "SPACEBA";
    case cmdBullets: return "<Bullets>";
    case cmdNumbering: return "<Numbering>";
    case cmdOutlineList: return "<OutlineLists>";
    case cmdUnderline: return "<Underline>";
    case cmdLanguage: return "<Language>";
    case cmdPictureLayout: return "PICLAYOUT";
    case cmdReducePictureColors: return "PICQUAL";
    case cmdColumns: return "<Columns>";
    case cmdSectionBreakType: return "SECTBREAK";
    case cmdInsertSectionBreak: return "INSSECTBREAK";
    case cmdChangeFormat: return "FMTPALEDIT";
    case cmdInsertTable: return "<TableTemplates>";
    case cmdTableInsertItem: return "INSTABLEITEM";
    case cmdTableSelectItem: return "TABLESELECT";
    case cmdCellAlignment: return "CELLALIGN";
    case cmdHelpContents: return "HELP";
    case cmdHomeSite: return "WEB";
    default: return "";
  }
}

// ---------------------------------------------------------------- manager

struct TToolbarManager::TSettingsHook : TSettingsClient {
  // Set by the manager's constructor before the hook is registered, so the callbacks use it
  // unchecked.
  TToolbarManager* Owner = nullptr;
  void SettingsLoaded(TSettingsStorage&) override { Owner->LoadLayouts(); }
  void BeforeSettingsSaved(const std::string&, bool) override {
    // Runs before the style swap and on every save, because the option texts are what carries the
    // layouts into the file.
    Owner->StoreLayouts();
    // While customising the file gets the style as it was before.
    if (!Owner->FKeptBands) return;
    // The live style is parked here and put back by AfterSettingsSaved, so the user's trial style
    // survives a save made while customising.
    Owner->FLiveStyle = ViewOptions.Toolbars[1];
    ViewOptions.Toolbars[1] = Owner->FKeptStyle;
    Swapped = true;
  }
  void AfterSettingsSaved() override {
    // Depends on Swapped and not on FKeptBands: without a swap in this save, FLiveStyle would hold
    // an old value and overwrite the style in use.
    if (Swapped) ViewOptions.Toolbars[1] = Owner->FLiveStyle;
    Swapped = false;
  }
  bool Swapped = false;
};

TToolbarManager::TToolbarManager() : FHook(std::make_unique<TSettingsHook>()) {
  FHook->Owner = this;
  RegisterSettingsClient(TSettingsSlot::General, FHook.get());
}

// The hook is unregistered while it still exists; the member that owns it is destroyed only after
// this body.
TToolbarManager::~TToolbarManager() { UnregisterSettingsClient(FHook.get()); }

// The style is looked up at each call, so a reference kept across a style change goes on naming
// the former layout. Every style other than classic selects the tool bands.
TToolbarSettings& TToolbarManager::GetActiveSettings() {
  return ViewOptions.Toolbars[1] == tsClassic ? FClassic : FToolBands;
}

void TToolbarManager::LoadLayouts() {
  // Both layouts are reset first, so nothing from an earlier load remains. The results of the
  // loads are ignored because a damaged text simply leaves the defaults in place.
  FToolBands.SetDefaults();
  FClassic.SetDefaults();
  (void)FToolBands.LoadFromText(GeneralOptions.Toolbars);
  (void)FClassic.LoadFromText(GeneralOptions.ToolbarsClassic);
}

void TToolbarManager::StoreLayouts() {
  // While customising, the kept copies are written, so edits that may still be cancelled do not
  // reach the settings.
  GeneralOptions.Toolbars = (FKeptBands ? *FKeptBands : FToolBands).SaveToText();
  GeneralOptions.ToolbarsClassic = (FKeptClassic ? *FKeptClassic : FClassic).SaveToText();
}

namespace {

// Assign leaves out the style, so it goes in through the constructor. Changed is copied explicitly
// because SaveToText returns an empty text for a layout that is not marked changed.
std::unique_ptr<TToolbarSettings> CopyOf(const TToolbarSettings& layout) {
  auto copy = std::make_unique<TToolbarSettings>(layout.Style);
  copy->Assign(layout);
  copy->Changed = layout.Changed;
  return copy;
}

void PutBack(TToolbarSettings& layout, const TToolbarSettings& copy) {
  layout.Assign(copy);
  layout.Changed = copy.Changed;
}

}  // namespace

// A non-null FKeptBands is the sign that customising is under way, for the hook, StoreLayouts and
// EndCustomising. Call this once per session: a second call would take the edited state as the one
// to return to.
void TToolbarManager::BeginCustomising() {
  FKeptBands = CopyOf(FToolBands);
  FKeptClassic = CopyOf(FClassic);
  FKeptStyle = ViewOptions.Toolbars[1];
}

void TToolbarManager::EndCustomising(bool keep) {
  // Without a matching BeginCustomising there is nothing to restore, so an extra call does
  // nothing.
  if (!FKeptBands) return;
  if (!keep) {
    PutBack(FToolBands, *FKeptBands);
    PutBack(FClassic, *FKeptClassic);
    ViewOptions.Toolbars[1] = FKeptStyle;
  }
  // Dropping the copies ends the session; from here on StoreLayouts writes the live layouts again.
  FKeptBands.reset();
  FKeptClassic.reset();
}

void TToolbarManager::CloseAllOverflows() {
  // Cleared before the callback, which therefore already finds no open button.
  OpenDropDownButton = nullptr;
  if (OnCloseAllOverflows) OnCloseAllOverflows();
}

void TToolbarManager::CommandClick(TControl* control) {
  if (control) ToolbarUiService().CommandClick(*control);
}

void TToolbarManager::DropDown(TCommandBarButton* button) {
  if (!button) return;
  // The command and button are recorded before either kind of menu is shown, so they are current
  // while it opens.
  CurrentDropDownId = button->Command();
  OpenDropDownButton = button;
  const std::string_view menu = DropDownMenuOf(button->Command(), button->IsArrow);
  if (menu == "<Colors>") {
    ShowColorDropDown(*button);
    return;
  }
  ToolbarUiService().ShowDropDownMenu(*button, menu);
}

void TToolbarManager::ShowColorDropDown(TCommandBarButton& button) {
  const int32_t id = button.Command();
  // The palette form is built once and reused for all colour commands. Its handlers read
  // FColorCommand instead of capturing id, which would tie them to the first command ever opened.
  if (!FColorDropDown) {
    FColorDropDown = new TColorPalForm(nullptr);
    TColorPal* pal = FColorDropDown->Palette();
    pal->OnSelect = [this](TColorPal* p) {
      FColorDropDown->Hide();
      ColorChosen(FColorCommand, p->CurrentColor);
    };
    pal->OnClose = [this](TColorPal*) { FColorDropDown->Hide(); };
    pal->OnBeforeDialog = [this](TColorPal*) { FColorDropDown->Hide(); };
    // The menu state is reset on hiding, so a choice, a close and the opening of the colour dialog
    // share one clean-up.
    FColorDropDown->OnHide = [this](TForm*) {
      ToolbarState().MenuActive = false;
      ToolbarState().MenuOwnerBar = -1;
      CloseAllOverflows();
    };
  }
  FColorCommand = id;
  TColorPal* pal = FColorDropDown->Palette();
  const bool none = id == cmdHighlightTool || id == cmdCellShading;
  // The empty value is the automatic colour: "(None)" with the background
  // for highlight and shading, "Auto" with the text colour otherwise.
  pal->SpecialColors[0] = clAutomatic;
  pal->SpecialShownColors[0] = none ? SchemeBackgroundColor() : SchemeTextColor();
  pal->SpecialCaptions[0] = none ? Txt(txtNone) : Txt(txtAuto);
  pal->ShowSpecial[0] = true;
  pal->CommandKind = (id == cmdHighlightTool || id == cmdFontColorTool) ? id : 0;
  pal->CurrentColor = id == cmdHighlightTool   ? ToolbarState().HighlightColor
                      : id == cmdFontColorTool ? ToolbarState().FontColor
                                               : clNoColor;
  if (TDoc* doc = id == cmdCellShading || id == cmdUnderlineStyle ? GetCommandTargetDoc() : nullptr) {
    // The shading the selected cells share; the selection's underline
    // colour, automatic (and mixed) shown as the text colour.
    if (id == cmdCellShading) {
      const int32_t shading = CommonCellShading(*doc);
      pal->CurrentColor = shading == UndefinedProp ? clNoColor : static_cast<TColor>(shading);
    } else {
      const int32_t colour = DocFormats(*doc).CurrentCharFormat[cpUnderlineColor];
      pal->CurrentColor =
          colour == UndefinedProp || colour == AutoColor ? SchemeTextColor() : static_cast<TColor>(colour);
    }
  }
  FColorDropDown->Popup();
  const int32_t w = pal->Width(), h = pal->Height();
  const TPoint below = button.ClientToScreen(TPoint{0, button.Height()});
  const TScreenMetrics& sm = ScreenMetrics();
  // Keeps the palette on the monitor: with a right edge of 1920 and a width of 200, a button at
  // 1800 gives 1720. The left edge is applied last and wins if the palette is wider than the
  // monitor.
  const int32_t x = std::max(sm.MonitorRect.Left, std::min(below.X, sm.MonitorRect.Right - w));
  int32_t y = below.Y;
  // When there is no room below, the palette goes above the button: with a button top of 1000, its
  // bottom at 1024, a palette height of 300 and a work area ending at 1040, y becomes 700.
  if (y + h > sm.WorkArea.Bottom) y = button.ClientToScreen(TPoint{0, 0}).Y - h;
  FColorDropDown->SetBounds(x, y, w, h);
  FColorDropDown->SetStayOnTop(true);
  ToolbarState().MenuActive = true;
  const TCommandBar* bar = dynamic_cast<TCommandBar*>(button.Parent());
  // A button on an overflow bar counts as belonging to the bar that overflowed. Bars outside the
  // band give -1 below.
  if (bar && bar->IsOverflowBar && bar->OwnerBar) bar = bar->OwnerBar;
  ToolbarState().MenuOwnerBar = (bar && bar->BandBar) ? static_cast<int>(bar->Tag) : -1;
  FColorDropDown->Show();
}

void TToolbarManager::ColorChosen(int32_t command, TColor color) {
  TToolbarState& st = ToolbarState();
  switch (command) {
    case cmdUnderlineStyle: {
      // The automatic colour is passed as -1 here, while cell shading passes the colour value
      // unchanged.
      const int32_t value = color == clAutomatic ? -1 : static_cast<int32_t>(color);
      ExecuteParamCommand(cmdUnderlineColorValue, &value);
      break;
    }
    case cmdCellShading: {
      const int32_t value = static_cast<int32_t>(color);
      ExecuteParamCommand(cmdCellShadingValue, &value);
      break;
    }
    case cmdHighlightTool:
    case cmdFontColorTool:
      // The colour becomes the command's current colour, then the command
      // applies it to the selection.
      (command == cmdHighlightTool ? st.HighlightColor : st.FontColor) = color;
      // Each command is compared with its own tool, so choosing a font colour while the highlight
      // tool is on still runs the font colour command.
      if (GetMouseFormatTool() != (command == cmdHighlightTool ? mftHighlight : mftFontColor)) {
        ExecuteCommand(command);
      } else {
        // The painter tool is on: the colour goes on the selection now.
        TDoc* doc = GetCommandTargetDoc();
        // Without a selection only the stored colour changes, ready for the next stroke of the
        // tool.
        if (doc && DocSelection(*doc).HasSelection())
          ExecuteCommand(command == cmdHighlightTool ? cmdApplyHighlight : cmdApplyFontColor);
      }
      break;
    default: break;
  }
}

std::string TToolbarManager::UndoRedoName(bool redo) { return ToolbarUiService().UndoRedoName(redo); }

void TToolbarManager::PrepareDropDownBox(TCommandBarComboBox& box, TCommandBar& bar) {
  box.Clear();
  const int32_t id = box.Command();
  switch (id) {
    case cmdOutlineLevelBox: {
      // Item data is the outline level the command takes: 9 body text,
      // 0 to 8 the heading levels shown as "Level 1" to "Level 9".
      box.AddItem(Txt(txtOutlineBodyText), reinterpret_cast<void*>(intptr_t{9}));
      for (int level = 1; level <= 9; ++level)
        box.AddItem(Format(Txt(txtOutlineLevelN), {level}), reinterpret_cast<void*>(intptr_t{level - 1}));
      break;
    }
    case cmdFontSizeBox:
      // Sizes are in half-points. DropDownClick reads the shown text and not the item data, so 21
      // is listed as "10.5" and parsed back to 21.
      for (int32_t size : GeneralOptions.FontSizes)
        box.AddItem(TrimmedSize(size), reinterpret_cast<void*>(intptr_t{size}));
      break;
    case cmdFontNameBox: {
      // The set removes families reported more than once, as for several faces, and sorts them by
      // byte value. Names starting with a dot are left out.
      std::set<std::string> names;
      for (const TInstalledFont& f : EnumerateInstalledFonts())
        if (!f.Family.empty() && f.Family[0] != '.') names.insert(f.Family);
      for (const std::string& n : names) box.AddItem(n);
      break;
    }
    case cmdZoomBox:
    // The zoom box was just emptied, so its item count cannot match and the refresh fills it.
    case cmdStyleBox: RefreshDropDownBox(box); break;
    default: break;
  }
  // The handlers keep references to the manager and the box, so neither may be destroyed while
  // they can still fire.
  box.OnSelect = [this, &box](TControl*) { DropDownClick(box); };
  box.OnKeyPress = [this, &box](TControl*, char16_t& key) { DropDownKeyPress(box, key); };
  (void)bar;
}

void TToolbarManager::RefreshDropDownBox(TCommandBarComboBox& box) {
  // May be null; the boxes then show no selection, except the zoom box, which keeps its last text.
  TDoc* doc = GetCommandTargetDoc();
  if (box.Command() == cmdStyleBox) {
    // The document's style names, filled again when the list changed.
    std::vector<std::string> names;
    if (doc && DocFormats(*doc).Styles)
      for (int i = 0; i < DocFormats(*doc).Styles->Count(); ++i)
        names.push_back(Utf16ToUtf8(DocFormats(*doc).Styles->Style(i)->DisplayName));
    std::sort(names.begin(), names.end());
    // The list is rebuilt only when a name or the count differs, so an open list is not closed by
    // an ordinary refresh.
    bool same = static_cast<int>(names.size()) == box.Count();
    for (size_t i = 0; same && i < names.size(); ++i) same = box.Items()[static_cast<int>(i)] == names[i];
    if (!same) {
      if (box.DroppedDown()) box.CloseUp(false);
      box.Clear();
      for (const std::string& n : names) box.AddItem(n);
    }
    // The style of the selected paragraphs; empty when they differ or
    // objects are selected.
    std::string text;
    if (doc && DocFormats(*doc).Styles && !AreObjectsSelected()) {
      const int32_t style = ParFormatGetProp(DocFormats(*doc).SelectionParFormat, ppStyle);
      if (DocFormats(*doc).Styles->IsValidIndex(style))
        text = Utf16ToUtf8(DocFormats(*doc).Styles->Style(style)->DisplayName);
    }
    // The text is left alone while the list is open, so a refresh does not disturb the user's
    // choice.
    if (!box.DroppedDown() && box.Caption() != text) box.SetCaption(text);
    return;
  }
  if (box.Command() == cmdOutlineLevelBox) {
    // The selection's outline level; none when mixed or objects are selected.
    int index = -1;
    if (doc && !AreObjectsSelected()) {
      TParFormat format{};
      DocFormats(*doc).GetSelParFormat(DocSelection(*doc).Selection, TTextRange{}, format);
      const int32_t level = ParFormatGetProp(format, ppOutlineLevel);
      // Mirrors the order in which PrepareDropDownBox adds the items: level 9 is index 0, level 0
      // is index 1 and level 8 is index 9. Change both together.
      if (level >= 0 && level <= 9) index = level == 9 ? 0 : level + 1;
    }
    if (box.ItemIndex() != index) box.SetItemIndex(index);
    return;
  }
  if (box.Command() == cmdFontNameBox || box.Command() == cmdFontSizeBox) {
    // The selection's font and size; empty when they differ or objects are
    // selected as objects.
    std::string text;
    if (doc && !AreObjectsSelected()) {
      const int32_t value = DocFormats(*doc).CurrentCharFormat.Props[box.Command() == cmdFontNameBox ? cpFont : cpSize];
      if (value != UndefinedProp) {
        if (box.Command() == cmdFontSizeBox) {
          text = TrimmedSize(value);
        } else if (const TRegFont* font = RegFontFromHandle(value)) {
          text = Utf16ToUtf8(font->Name);
        }
      }
    }
    if (box.Caption() != text) box.SetCaption(text);
    return;
  }
  if (box.Command() != cmdZoomBox) return;
  // The levels, then the fit modes (the print layout view offers all four).
  static const int32_t kLevels[] = {500, 250, 200, 150, 100, 75, 50, 25, 10};
  // 13 is the nine levels plus the four fit modes. It must follow any change to either, or the
  // list would be refilled at every refresh.
  if (box.Count() != 13) {
    box.Clear();
    for (int32_t level : kLevels) box.AddItem(std::to_string(level) + "%", reinterpret_cast<void*>(intptr_t{level}));
    const std::string modes = Txt(txtZoomFitModes);
    // The fit mode goes above the low 16 bits of the item data: mode 2 is stored as 131072, which
    // DropDownClick splits into zoom 0 and fit 2, while the level 150 gives zoom 150 and fit 0.
    for (int mode = 1; mode <= 4; ++mode)
      box.AddItem(TextPart(modes, static_cast<size_t>(mode - 1)),
                  reinterpret_cast<void*>(static_cast<intptr_t>(mode) << 16));
  }
  if (doc) {
    const std::string text = std::to_string(DocZoom(*doc).Zoom) + "%";
    if (box.Caption() != text) box.SetCaption(text);
  }
}

void TToolbarManager::DropDownClick(TCommandBarComboBox& box) {
  const int32_t id = box.Command();
  const int index = box.ItemIndex();
  const std::string text = box.Caption();
  auto warn = [](const TBoxInput& r) {
    if (r.Warning == txtNumberOutOfRange)
      ToolbarUiService().ShowWarning(Format(Txt(txtNumberOutOfRange), {r.Low, r.High}));
    else
      ToolbarUiService().ShowWarning(Txt(txtInvalidNumber));
  };
  switch (id) {
    case cmdZoomBox: {
      TZoomValue v;
      // The item counts only while the box still shows its text. If the user picks "150%" and then
      // types 160, the texts differ and the typed number is parsed.
      if (index >= 0 && box.Items()[index] == text) {
        const intptr_t data = reinterpret_cast<intptr_t>(box.Items().Objects(index));
        v.Zoom = static_cast<uint16_t>(data & 0xFFFF);
        v.Fit = static_cast<uint8_t>(data >> 16);
      } else {
        const TBoxInput r = ParseZoomBoxText(text);
        if (!r.Ok) {
          // Leaving here skips FocusDocument at the end, so the focus is not moved to the document
          // after a bad entry.
          warn(r);
          return;
        }
        v.Zoom = static_cast<uint16_t>(r.Value);
      }
      ExecuteParamCommand(id, &v);
      break;
    }
    case cmdStyleBox:
    case cmdFontNameBox: {
      // The command receives a pointer to this local text, which is valid only during the call.
      const std::u16string name = Utf8ToUtf16(text);
      ExecuteParamCommand(id, &name);
      break;
    }
    case cmdOutlineLevelBox: {
      if (index < 0) return;
      const int32_t level = static_cast<int32_t>(reinterpret_cast<intptr_t>(box.Items().Objects(index)));
      ExecuteParamCommand(id, &level);
      break;
    }
    case cmdFontSizeBox: {
      // An empty box, as shown for mixed sizes, is ignored without a warning.
      if (text.empty()) return;
      const TBoxInput r = ParseFontSizeBoxText(text);
      if (!r.Ok) {
        warn(r);
        return;
      }
      ExecuteParamCommand(id, &r.Value);
      break;
    }
    default: return;
  }
  ToolbarUiService().FocusDocument();
}

void TToolbarManager::DropDownKeyPress(TCommandBarComboBox& box, char16_t& key) {
  if (key == u'\r') {
    // Clearing the key marks it as handled. Enter then takes the same path as picking an item,
    // while Escape below only returns to the document and runs no command.
    key = 0;
    DropDownClick(box);
  } else if (key == 27) {
    key = 0;
    ToolbarUiService().FocusDocument();
  }
}

TToolbarManager& GetToolbarManager() {
  // Built on the first call, which also registers the settings hook; no load or save reaches the
  // layouts through the hook before that.
  static TToolbarManager manager;
  return manager;
}
