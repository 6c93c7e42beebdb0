// Quick Personalization: a wizard of nine steps that sets the most visible
// options (document font and typing sounds, toolbar style, button size,
// document bar, toolbar auto-hide, Control Board, colours, rulers, backups)
// while the main window shows each change at once.  The part of the window
// a step talks about blinks in a red frame, or a sample sentence types
// itself into a document.  Finish keeps the choices; Cancel, or the close
// box, puts everything back as it was.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"
#include "foundation/settings/ColorModes.h"
#include "foundation/settings/Options.h"

class TButton;
class TCheckBox;
class TCheckListBox;
class TComboBox;
class TDoc;
class TGUIColorPalComboBox;
class TList;
class TPaintBox;
class TPanel;
class TRadioButton;
class TStringList;
class TToolbarSettings;
struct TSoundSettings;

// The steps by their page ids, and the order in which they are shown.
enum : int {
  psToolbars = 0,
  psButtons = 1,
  psDocBar = 2,
  psAutohide = 3,
  psBoard = 4,
  psColors = 5,
  psRulers = 6,
  psText = 7,
  psBackups = 8,
  psCount = 9
};
constexpr std::array<int, psCount> PersonalizeStepOrder{psText,  psToolbars, psButtons, psDocBar, psAutohide,
                                                        psBoard, psColors,   psRulers,  psBackups};
// The spellchecker languages offered (language ids).
extern const std::array<int32_t, 30> PersonalizeLanguages;
// The demonstration runs every 50 ms; the blinking toggles once a second,
// the sample sentence types a character every 100 to 799 ms.
constexpr uint32_t PersonalizeTickMs = 50, PersonalizeBlinkMs = 1000;

// The values the wizard changes for its own duration (no safe copies, no
// spelling or word completion while it types, Print Layout for new
// documents, the caret kept at the bottom, untitled-document numbers, the
// timed-backup pause, the active document's view mode).  They come back
// when the guard ends, on every path out; a settings save meanwhile writes
// the user's values.
class TPersonalizeTemporaries {
 public:
  TPersonalizeTemporaries();
  ~TPersonalizeTemporaries();
  TPersonalizeTemporaries(const TPersonalizeTemporaries&) = delete;
  TPersonalizeTemporaries& operator=(const TPersonalizeTemporaries&) = delete;
  // Puts the user's values back now (the destructor then does nothing).
  void Restore();
  // The user's values and the wizard's.
  void PutUserValues();
  void PutWizardValues();

 private:
  struct TSettingsHook;
  std::unique_ptr<TSettingsHook> FHook;
  int32_t FAutoSave = 0;
  uint32_t FSCFlags = 0;
  uint32_t FEditFlags = 0;
  uint8_t FNewDocViewMode = 0;
  int32_t FPrefCurPos = 0;
  int32_t FUntitled = 0;
  uint8_t FBackupsRunning = 0;
  TDoc* FViewDoc = nullptr;
  uint8_t FViewMode = 0;
  bool FActive = true;
};

// Everything Cancel puts back: the options set, the colour modes, both
// toolbar layouts, the sound settings, the rulers.
struct TPersonalizeSaved {
  TPersonalizeSaved();
  ~TPersonalizeSaved();
  TGlobalDynamicOptions Options;
  TEditedColorModes ColorModes;
  std::unique_ptr<TToolbarSettings> ToolBands, Classic;
  std::unique_ptr<TSoundSettings> Sounds;
  uint8_t Rulers[2] = {};
  // Puts it all back into the running program.
  void Restore();
};

class TPersonalizeForm2 : public TStdDlgForm {
 public:
  // Cancel puts back what `saved` holds (null: taken now).
  TPersonalizeForm2(TComponent* owner, bool firstRun, std::unique_ptr<TPersonalizeSaved> saved = nullptr);
  ~TPersonalizeForm2() override;
  const char* ClassName() const override { return "TPersonalizeForm2"; }

  // The step shown: its index in the order and its page id.
  int StepIndex() const { return FStep; }
  int Step() const { return PersonalizeStepOrder[static_cast<size_t>(FStep)]; }
  void GoTo(int index);
  void Next();
  void Back();
  // Sets the controls of the shown step from the live settings.
  void Fill();
  // A control of a step changed: the live settings follow at once.
  void Change(TControl* sender);
  // One tick of the demonstration timer.
  void Tick();
  // Cancel, or the close box: true when the user confirmed.
  bool ConfirmCancel();
  void DlgButtonClick(TControl* sender) override;
  void WndProc(TMessage& msg) override;
  // After the modal loop: Cancel puts everything back, Finish keeps it and
  // writes the template's new font; the demonstration documents close.
  void End(bool finished);

  // 0 running, 1 finished, 2 cancelled.
  uint8_t FinishState() const { return FFinish; }
  TPersonalizeSaved& Saved() { return *FSaved; }
  const std::vector<TDoc*>& DemoDocs() const { return FDemoDocs; }
  size_t TypingPos() const { return FTypingPos; }
  // The font and size (half-points) chosen, and those of the template.
  const std::u16string& ChosenFont() const { return FFont; }
  int32_t ChosenSize() const { return FSize; }
  const std::u16string& TemplateFont() const { return FStartFont; }
  int32_t TemplateSize() const { return FStartSize; }
  // Spellcheckers to remove (indexes of the spelling manager's list) and
  // languages to download, collected by End(true).
  const std::vector<size_t>& SpellcheckersToRemove() const { return FRemove; }
  const std::vector<int32_t>& LanguagesToDownload() const { return FDownload; }
  TControl* Control(const char* name) const;
  TCheckListBox* Languages() const { return FLanguages; }

 private:
  void OpenDemoDocuments(int wanted, bool atLeastOne);
  void StopTyping();
  void ClearHighlight();
  void RepaintHighlighted(uint8_t bits);
  void ApplyChosenFont(TDoc& doc);
  void EmptyDocument(TDoc& doc);
  void PaintPicture();
  void PaintTitle();
  void FillLanguages();
  void FillColors();
  void FillText();
  uint32_t NextTypingDelay();

  bool FFirstRun;
  int FStep = 0;
  uint8_t FFinish = 0;
  bool FFilling = false;
  bool FSchemeOffered = false;
  std::unique_ptr<TPersonalizeSaved> FSaved;
  std::vector<TDoc*> FDemoDocs;
  TDoc* FTemplate = nullptr;
  bool FTemplateDamaged = false;
  std::u16string FFont, FStartFont;
  int32_t FSize = 24, FStartSize = 24;
  size_t FTypingPos = 0;
  uint32_t FLastTick = 0;
  uint32_t FTypingDelay = 0;
  uint32_t FRandom = 1;
  TList* FPresets = nullptr;
  std::unique_ptr<TStringList> FPresetNames;
  std::vector<size_t> FRemove;
  std::vector<int32_t> FDownload;
  TPaintBox* FPicture;
  TPaintBox* FTitle;
  TButton* FBack;
  TButton* FMoreInfo;
  TComboBox* FFontBox;
  TComboBox* FSizeBox;
  TComboBox* FTypewriter;
  TComboBox* FColorMode;
  TComboBox* FPreset;
  TGUIColorPalComboBox* FGuiColor;
  TCheckListBox* FLanguages;
};

// Runs the wizard (firstRun: started from the first-run offer, which adds
// the closing message).
void RunQuickPersonalization(int32_t firstRun);
// Fills the main window's QuickPersonalization seam, the highlight painter
// and Tools > Quick Personalization... (620).
void RegisterQuickPersonalization();
// The seed of the typing delays (tests; otherwise the tick count at start).
void SetPersonalizeRandomSeed(uint32_t seed);
