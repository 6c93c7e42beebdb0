// The Format Palette pane of the Control Board: the palette's formats as
// samples, one row each; a double click applies the highlighted format to
// the selection (or loads it into the Format Brush without a selection);
// buttons move the highlighted format up and down.  The palette commands
// of the pane's bar work on the highlighted format.
#pragma once
#include <cstdint>

#include "document/model/formats/FormatRecords.h"
#include "platform/controls/Controls.h"

class TButton;
class TCheckBox;
class TDoc;
class TListBox;

class TFormatPalManager : public TCustomControl {
 public:
  explicit TFormatPalManager(TComponent* owner);
  ~TFormatPalManager() override;
  const char* ClassName() const override { return "TFormatPalManager"; }

  // Rebuilds the rows when the palette changed (or repaints them).
  void Refresh();
  void RebuildList();
  TListBox* List() const { return FList; }
  // The highlighted format (1..Count; 0 none).
  int32_t Highlighted() const;
  void SetHighlighted(int32_t item);
  // Moves the highlighted format one place (step -1 or +1).
  void MoveHighlighted(int32_t step);

  void Paint() override;
  void Resize() override;

 private:
  void Layout();
  void DrawRow(int32_t index, const TRect& rect, uint32_t state);
  void DoubleClick();

  TListBox* FList;
  TCheckBox* FDescriptions;
  TButton* FUp;
  TButton* FDown;
  int32_t FRemembered = 0;
};

TFormatPalManager* GetFormatPalManager();

// The palette operations on the pane's highlighted format (each rebuilds
// the pane when it exists).
void AddPaletteFormat(const TCharFormat* charFormat);
void EditPaletteFormat(int32_t command);
void DeletePaletteFormat();
void RestoreDefaultPalette();
// The format applied to the document's selection through the Format Brush
// (the caret stays); false when there is no such format.
bool ApplyPaletteFormat(TDoc& doc, int32_t item);
void LoadPaletteFormatIntoBrush(int32_t item);
