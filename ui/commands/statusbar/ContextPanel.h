// The context panel: a one-line hypertext strip that the status bar shows
// between its field groups while the instances of the selected text are
// highlighted.  It says how many there are and offers links to select
// them all (1), the highlighting options (2), help (3) and closing (4).
#pragma once
#include <cstdint>
#include <string>

#include "platform/controls/Controls.h"

class THyperBox;
class TPopupMenu;
struct THyperBoxHLink;

class TContextPanel : public TCustomControl {
 public:
  explicit TContextPanel(TComponent* owner);
  const char* ClassName() const override { return "TContextPanel"; }
  THyperBox* Box() const { return FBox; }
  void Paint() override;

  // What the links do, by id.
  void LinkClick(int32_t id, TPoint screen);
  static std::string LinkHint(int32_t id);
  // The pointer moved to another link: over the instances link the
  // document previews all of them; elsewhere a preview ends.
  static void HotLinkChanged(int32_t hotId);

 private:
  THyperBox* FBox = nullptr;
  TPopupMenu* FInstancesMenu = nullptr;
};
