// The Reveal Formatting pane of the Control Board: the scope box (the text
// at the caret or the selection, or the whole document or the header or
// footer being edited) over a hypertext box that describes its formatting
// in folding sections.  Its links select what they name (Ctrl+click locks
// it), fold sections and fragment lists and remove direct formatting, each
// change one undo step.
#pragma once
#include <cstdint>

#include "foundation/controls/HyperBox.h"
#include "platform/controls/Controls.h"
#include "ui/commands/board/RevealText.h"

class TComboBox;
class TDoc;

class TRevealPanel : public TCustomControl {
 public:
  explicit TRevealPanel(TComponent* owner);
  ~TRevealPanel() override;
  const char* ClassName() const override { return "TRevealPanel"; }

  // Describes the active document again (nothing while it previews a
  // range); the box is reloaded only when the text differs.
  void Refresh();
  void ApplyColors();
  // Carries out a link of the text shown, as a click does.
  void LinkClick(const THyperBoxHLink& link, bool ctrl);
  // The hint of a link.
  std::string LinkHint(const THyperBoxHLink& link);
  // The link under the pointer changed (nil: none): with hover previews on,
  // what a select link names is shown as a range preview.
  void HoverLink(const THyperBoxHLink* link);

  THyperBox* Box() const { return FBox; }
  TComboBox* ScopeBox() const { return FScope; }
  const TRevealText& Shown() const { return FText; }
  // Forgets what it shows of a document (its links' fragments).
  void Forget();

  void Resize() override;

 private:
  TDoc* PanelDoc();
  // The scroll position kept with the shown document (0 without one).
  int32_t TopLine();
  void Layout();
  void ScopeClick();
  void Select(TDoc& doc, const TCompoundFragment& fragment, bool ctrl);
  // Selects the floating pictures listed (index -1) or one of them.
  void SelectShapes(TDoc& doc, int32_t index);
  int32_t ParamValue(int32_t param) const;
  // The OK, Cancel and apply links of a comparison.
  void CompareLink(TDoc& doc, int32_t id, int32_t param);
  void RemoveDirect(TDoc& doc, int32_t param, bool chars);
  // The unused styles' links: edit one, delete one, delete them all.
  void StyleLink(TDoc& doc, int32_t id, int32_t param);
  // The Font, Paragraph, Style and Language dialogs on a link's fragment.
  void FontDialog(TDoc& doc, int32_t id, int32_t param);
  void ParDialog(TDoc& doc, int32_t id, int32_t param);
  void StyleDialog(TDoc& doc, int32_t param);
  void LanguageDialog(TDoc& doc, int32_t id, int32_t param);
  // Writes a fragment's direct formatting into its paragraphs' style.
  void IntoStyle(TDoc& doc, int32_t param, bool chars);
  // The style's display name of the paragraph where a link's fragment
  // starts (a range: where it ends).
  std::string LinkStyleName(int32_t param);

  TComboBox* FScope;
  THyperBox* FBox;
  TRevealText FText;
  int32_t FSerial = 0;  // the document the text is of
  bool FReady = true;
};

// The pane while it exists.
TRevealPanel* GetRevealPanel();

// Registers the pane (index 6) with the board.
void RegisterRevealPane();
void UnregisterRevealPane();
