// The Sounds dialog: the scheme, the typewriter, which events sound and
// with which file, the volume; every change is heard and shown at once on
// the live settings, and Cancel puts the old ones back.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/forms/BaseForms.h"
#include "services/sounds/SoundManager.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TListBox;
class TScrollBar;

class TSoundSettingsForm2 : public TStdDlgForm {
 public:
  TSoundSettingsForm2(TComponent* owner, TSoundManager& manager);
  ~TSoundSettingsForm2() override;
  const char* ClassName() const override { return "TSoundSettingsForm2"; }

  // The listed events in their order ("Keystroke" first).
  int32_t EventAt(int row) const;
  bool SelectEvent(int32_t id);
  int32_t SelectedEvent() const;

  // The controls' actions, as the user runs them.
  void ToggleEnabled();
  void EnableAll();
  void DisableAll();
  void RemoveScheme();
  void ChooseScheme(const std::string& path);
  void ChooseCustomSound(const std::string& path);
  void ClearCustomSound();
  void ChooseTypewriter(int index);
  void SetVolume(int32_t volume);
  // Plays the event as the settings would, disabled or not; with report,
  // failures show a message.  True when a sound started.
  bool Preview(int32_t id, bool report);
  // The timer: the volume preview 200 ms after the last change.
  void TimerTick();

  // Cancel puts the settings back as they were when the dialog opened.
  void DlgButtonClick(TControl* sender) override;
  void WndProc(TMessage& msg) override;

  // The state glyph of an event's row (a cell of the shared glyph strip):
  // 2 disabled without a sound, 3 a scheme sound, 4 a scheme sound
  // disabled, 5 the user's own file, 6 that file disabled; -1 none (an
  // enabled event without a sound).
  int32_t EventGlyph(int32_t id) const;

  TListBox* Events() const { return FEvents; }
  TCheckBox* EnabledBox() const { return FEnabled; }
  TButton* PlayButton() const { return FPlay; }
  TEdit* SchemeField() const { return FScheme; }
  TEdit* CustomField() const { return FCustom; }
  TComboBox* TypewriterBox() const { return FTypewriter; }
  TLabel* VolumeLabel() const { return FVolumeLabel; }
  const TSoundSettings& Kept() const { return FKept; }

 private:
  void Refresh();
  void FillTypewriterBox();
  void DrawEvent(int row, const TRect& rect);
  TSoundManager& FManager;
  TSoundSettings FKept;
  TListBox* FEvents;
  TCheckBox* FEnabled;
  TButton* FPlay;
  TButton* FRemove;
  TButton* FClear;
  TEdit* FScheme;
  TEdit* FCustom;
  TComboBox* FTypewriter;
  TLabel* FVolumeLabel;
  TScrollBar* FVolume;
  uint32_t FVolumeChanged = 0;
  bool FRefreshing = false;
};

// Fills a box with the typewriters of the manager's scheme (one at least)
// and selects the chosen one (none while none is chosen); enabled only
// when there is a choice.
void FillTypewriterBox(TComboBox& box, TSoundManager& manager);

// Runs the dialog on the program's sound manager (command 641).
bool ShowSoundsDialog();
// The events the dialog lists and their names (interface texts), in the
// dialog's order.
struct TSoundEventTitle {
  int32_t Id;
  uint16_t Text;
};
int SoundEventTitleCount();
const TSoundEventTitle& SoundEventTitle(int index);
// The name the dialog shows for an event it lists: the language pack's
// event-name list gives it when it has the event, else the interface text.
std::string SoundEventDisplayName(const TSoundEventTitle& title);
