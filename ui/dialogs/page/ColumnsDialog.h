// The Columns dialog: the newspaper columns of the sections in a scope
// (count, equal or own widths, spacing, a line between), with five preset
// patterns and a preview; and the small column routines other code shares.
#pragma once
#include <cstdint>
#include <memory>

#include "document/model/formats/Sections.h"
#include "foundation/forms/BaseForms.h"

class TBitmap;
class TCheckBox;
class TComboBox;
class TDoc;
class TImage;
class TLabel;
class TPaintBox;
class TScrollBar;
class TUpDownEdit;

// The count, the equal-width flag and the spacing agree and, for unequal
// widths, every column's width and following spacing.
bool SameColumnSettings(const TSectionProps& a, const TSectionProps& b);
// For two or more columns: every column entry gets the width and following
// spacing the equal layout gives on the page; the equal-width flag stays.
void ExpandColumnEntries(TSectionProps& columns, const TPageParams& page);
// The widths of the "Left" and "Right" presets from the page's text width.
void UpdateColumnPresets(const TPageParams& page);
// The presets in box order: one, two, three, left, right.
constexpr int ColumnPresetCount = 5;
const TSectionProps& ColumnPreset(int index);

class TColumnEditForm : public TStdDlgForm {
 public:
  // oneSection: run from the Sections panel, the scope is that section.
  TColumnEditForm(TComponent* owner, TDoc& doc, bool oneSection);
  ~TColumnEditForm() override;
  const char* ClassName() const override { return "TColumnEditForm"; }

  TSectionProps Columns;
  TPageParams Page;
  void ControlChange(TControl* sender);
  void UpdateControls(const TControl* sender = nullptr);
  // The count and every shown width and spacing must be valid (the count
  // may be blank).
  void DlgButtonClick(TControl* sender) override;
  uint8_t Scope() const;
  int32_t ScrollOffset() const { return FOffset; }

  TPaintBox* PresetBox(int i) const { return FPresets[i]; }
  TUpDownEdit* CountEdit() const { return FCount; }
  TUpDownEdit* WidthEdit(int row) const { return FWidths[row]; }
  TUpDownEdit* SpacingEdit(int row) const { return FSpacings[row]; }
  TLabel* RowLabel(int row) const { return FRowLabels[row]; }
  TScrollBar* ScrollBar() const { return FScroll; }
  TCheckBox* EqualBox() const { return FEqual; }
  TCheckBox* LineBox() const { return FLine; }
  TImage* Preview() const { return FPreview; }

 private:
  void ApplyPreset(int index);
  void DrawPreset(int index);
  int32_t TextWidth() const;
  bool FUpdating = false;
  int32_t FOffset = 0;
  TPaintBox* FPresets[ColumnPresetCount];
  std::unique_ptr<TBitmap> FPresetImages[ColumnPresetCount];
  TUpDownEdit* FCount;
  TLabel* FRowLabels[3];
  TUpDownEdit* FWidths[3];
  TUpDownEdit* FSpacings[3];
  TLabel* FColLbl;
  TLabel* FWidthLbl;
  TLabel* FSpacingLbl;
  TScrollBar* FScroll;
  TCheckBox* FEqual;
  TCheckBox* FLine;
  TImage* FPreview;
  TComboBox* FApplyTo;
};

// Runs the dialog on the selection's sections; on OK switches to the print
// layout view, fits unequal widths to the text width and applies the
// columns to the chosen scope as one step.  True on OK.
bool ExecuteColumnsDialog(TDoc& doc, bool oneSection = false);
