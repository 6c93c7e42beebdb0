// The document list dialog: the open documents but one, by their paths
// shortened in the middle, to pick one (the window commands' "Activate
// Window" and "View Side by Side With ...").
#pragma once
#include <cstdint>
#include <string>

#include "foundation/forms/BaseForms.h"

class TDoc;
class TListBox;

class TDocListForm : public TStdDlgForm {
 public:
  TDocListForm(TComponent* owner, const std::string& caption, TDoc* excluded, uint32_t helpContext);
  ~TDocListForm() override;
  const char* ClassName() const override { return "TDocListForm"; }
  TListBox* LstBx() const { return FList; }
  // The selected item's document (null: none).
  TDoc* Selected() const;

 private:
  TListBox* FList;
};

// The list's width: the widest caption plus the frame, at least the
// minimum, at most four fifths of the screen.  Its rows: one per item, at
// least 15, at most as many as two thirds of the screen hold.
int32_t DocListWidth(int32_t widestCaption, int32_t frame, int32_t minimum, int32_t screenWidth);
int32_t DocListRows(int32_t items, int32_t rowHeight, int32_t screenHeight);

// Runs the dialog; the chosen document, or null when it was cancelled.
TDoc* ChooseOtherDocument(const std::string& caption, TDoc* excluded, uint32_t helpContext);
