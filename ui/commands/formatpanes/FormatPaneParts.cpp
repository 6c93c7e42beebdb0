#include "ui/commands/formatpanes/FormatPaneParts.h"

#include "document/model/doc/Document.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/startup/Startup.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/board/PaneAnswers.h"
#include "ui/commands/board/PaneRegistry.h"
#include "ui/commands/formatpanes/FormatPalette.h"
#include "ui/commands/formatpanes/FormatPalettePane.h"
#include "ui/commands/formatpanes/StylesPane.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"

namespace {

constexpr int32_t kStylesPane = 4, kPalettePane = 9;

template <class TControlClass>
class TSimplePane : public TBoardPane {
 public:
  explicit TSimplePane(TWinControl* host) {
    FControl = new TControlClass(host);
    FControl->SetParent(host);
    FControl->Align = TAlign::alClient;
    host->AlignControls();
  }
  TControl* Control() override { return FControl; }
  void Refresh() override { FControl->Refresh(); }
  void UpdateColors() override { FControl->Invalidate(); }

 private:
  TControlClass* FControl;
};

// 9615: the highlighted style on the selection's paragraphs.
class TStyleCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == 9615; }
  void Execute(TCommandId id, const void*) override {
    (void)id;
    TDoc* doc = GetCommandTargetDoc();
    TStylePanel* panel = GetStylePanel();
    if (!doc || !panel) return;
    ApplyStyleToSelection(*doc, panel->HighlightedStyle());
    MarkUiDirty();
  }
};

// 15800-15835: the palette.  Without a hot-key chooser the format's hot
// key (15814) is not offered.
class TPaletteCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == 15800 || (id >= 15811 && id <= 15813) || id == 15820 || id == 15825 || id == 15830 || id == 15835;
  }
  void Execute(TCommandId id, const void*) override {
    TFormatPalManager* pane = GetFormatPalManager();
    const int32_t item = pane ? pane->Highlighted() : 0;
    switch (id) {
      case 15800: AddPaletteFormat(nullptr); break;
      case 15811:
      case 15812:
      case 15813: EditPaletteFormat(id); break;
      case 15820: DeletePaletteFormat(); break;
      case 15825: RestoreDefaultPalette(); break;
      case 15830:
        if (GetMouseFormatTool() == mftFormatBrush)
          ExecuteCommand(700);
        else
          LoadPaletteFormatIntoBrush(item);
        break;
      case 15835:
        if (TDoc* doc = GetCommandTargetDoc()) (void)ApplyPaletteFormat(*doc, item);
        break;
      default: break;
    }
    MarkUiDirty();
  }
};

// The palette goes into "FormatPalette" when it changed; a palette never
// made keeps the value read at start.
class TPaletteSettings : public TSettingsClient {
 public:
  void BeforeSettingsSaved(const std::string&, bool) override {
    if (FormatPaletteExists()) GeneralOptions.FormatPalette = GetFormatPalette().SettingsValue();
  }
};

TStyleCommands gStyleCommands;
TPaletteCommands gPaletteCommands;
TPaletteSettings gPaletteSettings;

}  // namespace

void RegisterFormatPaneParts() {
  RegisterBoardPane(kStylesPane, [](TWinControl* host) { return std::make_unique<TSimplePane<TStylePanel>>(host); });
  RegisterBoardPane(kPalettePane,
                    [](TWinControl* host) { return std::make_unique<TSimplePane<TFormatPalManager>>(host); });
  AddCommandFamilyPart(TCommandFamily::Paragraph, &gStyleCommands);
  AddCommandFamilyPart(TCommandFamily::Object, &gPaletteCommands);
  RegisterSettingsClient(TSettingsSlot::General, &gPaletteSettings);
  SetPaneSelectionCounter(TCommandPane::Styles, StylesPaneSelectionCount);
  ProgramHooks().FreeFormatPalette = FreeFormatPalette;
}

void UnregisterFormatPaneParts() {
  UnregisterBoardPane(kStylesPane);
  UnregisterBoardPane(kPalettePane);
  SetPaneSelectionCounter(TCommandPane::Styles, nullptr);
  RemoveCommandFamilyPart(TCommandFamily::Paragraph, &gStyleCommands);
  RemoveCommandFamilyPart(TCommandFamily::Object, &gPaletteCommands);
  UnregisterSettingsClient(&gPaletteSettings);
}

int StylesPaneSelectionCount() {
  TStylePanel* panel = GetStylePanel();
  return panel && panel->HighlightedStyle() >= 0 ? 1 : 0;
}

std::string StylesPaneHighlightedName() {
  TStylePanel* panel = GetStylePanel();
  return panel ? Utf16ToUtf8(panel->HighlightedName()) : std::string();
}

int FormatPaletteFormatCount() { return GetFormatPalette().Count(); }
bool FormatPaletteIsDefault() { return !GetFormatPalette().Modified(); }
