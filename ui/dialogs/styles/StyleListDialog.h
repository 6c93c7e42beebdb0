// The Style dialog: a document's styles as a tree of based-on relations or
// as a list, with New, Modify, Delete and Import on a copy of the style
// list, and the style to apply.  Nothing changes in the document until the
// caller applies the info it hands back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TButton;
class TDoc;
class TFormatStyleListInfo;
class TLabel;
class TRadioButton;
class TStyleHotKeyMoves;
class TTreeView;

// General "Flags": the Style dialog and the Styles pane show a list, not a
// tree.
constexpr uint32_t gfStyleListView = 0x10000;

class TEditStyleListForm : public TStdDlgForm {
 public:
  TEditStyleListForm(TComponent* owner, TFormatStyleListInfo& info, int32_t current, TStyleHotKeyMoves& moves);
  ~TEditStyleListForm() override;
  const char* ClassName() const override { return "TEditStyleListForm"; }

  TTreeView* Tree() const { return FTree; }
  TLabel* DescLbl2() const { return FDesc; }
  TRadioButton* TreeBtn() const { return FTreeBtn; }
  TRadioButton* ListBtn() const { return FListBtn; }
  TButton* EditBtn() const { return FEditBtn; }
  TButton* DelBtn() const { return FDelBtn; }

  // The current style (-1 none) and choosing it.
  int32_t Current() const { return FCurrent; }
  void SetCurrent(int32_t style);
  // The internal names of the expanded nodes.
  const std::vector<std::u16string>& ExpandedNames() const { return FExpanded; }
  // Shows the tree (false) or the list (true); the choice persists.
  void ViewClick(bool listView);
  void NewClick();
  void ModifyClick();
  void DeleteClick();
  void ImportClick();
  // A style dropped onto another one in the tree; true when it was re-based.
  bool DropStyle(int32_t style, int32_t target);
  // Apply, or a double click on a style: the current style is applied.
  bool Applied() const { return FApplied; }
  void DlgButtonClick(TControl* sender) override;

 private:
  void Rebuild();
  void CurrentChanged();
  void RememberExpanded();

  TFormatStyleListInfo& FInfo;
  TStyleHotKeyMoves& FMoves;
  int32_t FCurrent;
  bool FApplied = false;
  std::vector<std::u16string> FExpanded;
  TTreeView* FTree;
  TLabel* FDesc;
  TRadioButton* FTreeBtn;
  TRadioButton* FListBtn;
  TButton* FEditBtn;
  TButton* FDelBtn;
};

// The dialog on the document: on OK or Apply the info with the copied list
// (emptied when no style changed) and the style to apply, nil on Cancel.
// The keys in moves are to be taken from their holders once the info is
// applied.
TFormatStyleListInfo* ExecuteStyleListDialog(TDoc& doc, TStyleHotKeyMoves& moves);
// The dialog, then the change as one undo step; the hot keys move once it
// is applied.  True when something was applied.
bool RunStyleListDialog(TDoc& doc);
