/*
 * Shows a copy of the document's styles as a tree or list and lets the user add, modify, delete,
 * import and rebase them. Each action changes the copy in the info, and Rebuild then fills the
 * tree again from it and refreshes the buttons. RunStyleListDialog hands the info to the document
 * as one operation after OK and then moves the hot keys. List definitions are changed in the
 * document while the dialog runs, so Cancel restores them from a snapshot and forgets the
 * collected key moves.
 */
#include "ui/dialogs/styles/StyleListDialog.h"

#include <algorithm>
#include <map>
#include <functional>
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/controls/TreeView.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/forms/FormParts.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "ui/dialogs/styles/EditStyleDialog.h"
#include "ui/dialogs/styles/StyleRoutines.h"

namespace {

// The view is a flag in the general options, not state of the form, so the next dialog opens in
// the same view.
bool ListView() { return (GeneralOptions.Flags & gfStyleListView) != 0; }

}  // namespace

TEditStyleListForm::TEditStyleListForm(TComponent* owner, TFormatStyleListInfo& info, int32_t current,
                                       TStyleHotKeyMoves& moves)
    : TStdDlgForm(owner, DialogFormChain("TEditStyleListForm")), FInfo(info), FMoves(moves), FCurrent(current) {
  SetHelpContext(12000);
  DlgButtons()->Buttons = dbsOK | dbsApply | dbsCancel;
  DlgButtons()->Rebuild();
  TPanel* host = FormPart<TPanel>(this, "TreePnl");
  FTree = new TTreeView(host);
  FTree->SetParent(host);
  FTree->SetBounds(0, 0, host->ClientWidth(), host->ClientHeight());
  FTree->MaxHeight = host->ClientHeight();
  FormPart<TLabel>(this, "StylesLbl")->FocusControl = FTree;
  FTree->OnChange = [this](TTreeView* tree, TPoint) {
    FCurrent = tree->SelectedItem;
    CurrentChanged();
  };
  // A double click acts like Apply: it closes the dialog and marks the style to be applied.
  FTree->OnDblClick = [this](TTreeView* tree) {
    FCurrent = tree->SelectedItem;
    FApplied = true;
    SetModalResult(mrOk);
  };
  FTree->OnExpandCollapse = [this](TTreeView*) { RememberExpanded(); };
  // A style dragged onto another one in the tree is based on it (the drag
  // starts by selecting the dragged style).
  THyperBox* box = FTree->Box();
  box->LinkDragging = true;
  box->OnLinkDrag = [this](THyperBox* b, TCursor& cursor) {
    const THyperBoxHLink* hot = b->HotLink();
    const int32_t target = hot ? hot->Id1 : -1;
    // Refuses the drop in list view, away from a style and wherever the list does not allow the
    // target as a base.
    if (ListView() || !FInfo.Styles || target < 0 || !FInfo.Styles->CanBaseOn(FTree->SelectedItem, target))
      cursor = TCursor::crNoDrop;
  };
  box->OnLinkDragEnd = [this](THyperBox* b) {
    const THyperBoxHLink* hot = b->HotLink();
    if (!ListView() && hot && hot->Id1 >= 0) (void)DropStyle(FTree->SelectedItem, hot->Id1);
  };
  FDesc = FormPart<TLabel>(this, "DescLbl2");
  FTreeBtn = FormPart<TRadioButton>(this, "TreeBtn");
  FListBtn = FormPart<TRadioButton>(this, "ListBtn");
  FEditBtn = FormPart<TButton>(this, "EditBtn");
  FDelBtn = FormPart<TButton>(this, "DelBtn");
  FTreeBtn->SetChecked(!ListView());
  FListBtn->SetChecked(ListView());
  FTreeBtn->OnClick = [this](TControl*) { ViewClick(false); };
  FListBtn->OnClick = [this](TControl*) { ViewClick(true); };
  FormPart<TButton>(this, "NewBtn")->OnClick = [this](TControl*) { NewClick(); };
  FEditBtn->OnClick = [this](TControl*) { ModifyClick(); };
  FDelBtn->OnClick = [this](TControl*) { DeleteClick(); };
  FormPart<TButton>(this, "ImportBtn")->OnClick = [this](TControl*) { ImportClick(); };
  // The current style's ancestors start expanded.
  if (FInfo.Styles && FInfo.Styles->IsValidIndex(FCurrent)) {
    // Expanded nodes are remembered by internal name, as the tree and its nodes are built anew
    // after each change.
    std::vector<int32_t> chain;
    FInfo.Styles->GetBaseChain(FCurrent, chain);
    for (int32_t base : chain) FExpanded.push_back(FInfo.Styles->Style(base)->InternalName);
  }
  // Comes last, because it ends in CurrentChanged, which uses the label and buttons found above.
  Rebuild();
}

TEditStyleListForm::~TEditStyleListForm() = default;

// Builds the tree from scratch. The old nodes are freed first, so no node pointer may be kept
// across a call.
void TEditStyleListForm::Rebuild() {
  const TStyleList* styles = FInfo.Styles;
  FTree->Root().FreeItems();
  if (styles) {
    // A current style that no longer exists, for instance after a delete, becomes no selection.
    if (!styles->IsValidIndex(FCurrent)) FCurrent = -1;
    std::map<int32_t, TTreeNode*> nodes;
    for (const TStyleTreeRow& row : BuildStyleTree(*styles, ListView())) {
      // Relies on a parent's row coming before those of its children; otherwise the map would
      // yield a null parent. A negative parent puts the style at the top level.
      TTreeNode* parent = row.Parent >= 0 ? nodes[row.Parent] : &FTree->Root();
      const TStyle& style = *styles->Style(row.Style);
      TTreeNode* node = parent->AddChild(Utf16ToUtf8(style.DisplayName), row.Style);
      node->Collapsed = std::find(FExpanded.begin(), FExpanded.end(), style.InternalName) == FExpanded.end();
      nodes[row.Style] = node;
    }
    // Runs once all nodes exist, so that the current style is visible even under a collapsed
    // parent.
    if (TTreeNode* current = FCurrent >= 0 ? FTree->Root().FindNode(FCurrent) : nullptr) current->ExpandParents();
  }
  FTree->SelectedItem = FCurrent;
  // Records the parents just expanded; without this they would be collapsed again at the next
  // rebuild.
  RememberExpanded();
  FTree->Rebuild();
  if (FCurrent >= 0) FTree->MakeItemVisible(FCurrent);
  CurrentChanged();
}

// Reads the expanded state back from the tree into FExpanded. The list is made anew from the
// existing nodes, so names that have left the tree drop out.
void TEditStyleListForm::RememberExpanded() {
  const TStyleList* styles = FInfo.Styles;
  if (!styles) return;
  // Nodes without children keep their remembered state.
  std::vector<std::u16string> expanded;
  // Goes down the whole tree, collapsed branches included, so an expanded node inside a collapsed
  // one is kept as well.
  const std::function<void(TTreeNode&)> walk = [&](TTreeNode& parent) {
    for (int i = 0; i < parent.Count(); ++i) {
      TTreeNode& node = *parent.Child(i);
      if (!styles->IsValidIndex(node.Data)) continue;
      const std::u16string& name = styles->Style(node.Data)->InternalName;
      const bool remembered = std::find(FExpanded.begin(), FExpanded.end(), name) != FExpanded.end();
      // A node with children is judged by how it looks now, one without by what was remembered: a
      // style that loses its last child and later gains one opens as before.
      if (node.Count() > 0 ? !node.Collapsed : remembered) expanded.push_back(name);
      walk(node);
    }
  };
  walk(FTree->Root());
  FExpanded = std::move(expanded);
}

// Describes the current style and enables Edit, Delete and Apply only while there is one. The
// button row may lack Apply, hence the test.
void TEditStyleListForm::CurrentChanged() {
  const TStyleList* styles = FInfo.Styles;
  const bool valid = styles && styles->IsValidIndex(FCurrent);
  FDesc->SetCaption(valid ? styles->Style(FCurrent)->Describe() : std::string());
  FEditBtn->SetEnabled(valid);
  FDelBtn->SetEnabled(valid);
  if (TDlgButton* apply = DlgButtons()->Button(dbkApply)) apply->SetEnabled(valid);
}

void TEditStyleListForm::SetCurrent(int32_t style) {
  FCurrent = style;
  Rebuild();
}

// Writes the option at once, so Cancel does not take the view back.
void TEditStyleListForm::ViewClick(bool listView) {
  if (listView)
    GeneralOptions.Flags |= gfStyleListView;
  else
    GeneralOptions.Flags &= ~gfStyleListView;
  FTreeBtn->SetChecked(!listView);
  FListBtn->SetChecked(listView);
  Rebuild();
}

// The style is put into the list before it is edited, because it needs an index: its next style is
// itself, and the edit dialog finds the style by that index.
void TEditStyleListForm::NewClick() {
  TStyleList* styles = FInfo.Styles;
  if (!styles) return;
  TStyle* style = styles->NewStyle();
  style->BasedOn = 0;
  style->InternalName = style->DisplayName = styles->MakeNewStyleName();
  const int32_t index = styles->Append(style);
  style->Next = index;
  GetStyleManager().LocalizeStyleNames(*styles);
  // The dialog edits a second copy, made after the names were localized, so it starts from the
  // names the list shows.
  std::unique_ptr<TStyle> copy(styles->NewStyle(styles->Style(index)));
  if (!ExecuteEditStyleDialog(*copy, true, &FMoves)) {
    // Cancel takes the appended style out again, and no mark has been set for it yet.
    styles->DeleteStyle(index);
    Rebuild();
    return;
  }
  styles->Style(index)->Assign(*copy);
  GetStyleManager().LocalizeStyleNames(*styles);
  // Derived styles are marked too, as a change in a style reaches the styles based on it.
  FInfo.MarkStyleAndDerived(index);
  FCurrent = index;
  Rebuild();
}

// Edits a copy and assigns it back on OK, so the style object in the list stays the same and
// Cancel leaves it as it was.
void TEditStyleListForm::ModifyClick() {
  TStyleList* styles = FInfo.Styles;
  if (!styles || !styles->IsValidIndex(FCurrent)) return;
  std::unique_ptr<TStyle> copy(styles->NewStyle(styles->Style(FCurrent)));
  if (!ExecuteEditStyleDialog(*copy, false, &FMoves)) return;
  styles->Style(FCurrent)->Assign(*copy);
  GetStyleManager().LocalizeStyleNames(*styles);
  FInfo.MarkStyleAndDerived(FCurrent);
  Rebuild();
}

void TEditStyleListForm::DeleteClick() {
  // The routine may change the index it is given, so it works on a local one that becomes current
  // only when something was deleted.
  int32_t current = FCurrent;
  if (!DeleteStyleWithDerived(FInfo, current, false)) return;
  FCurrent = current;
  Rebuild();
}

void TEditStyleListForm::ImportClick() {
  // Here too the current style changes only when the import succeeded.
  int32_t current = FCurrent;
  if (!ImportStylesIntoInfo(FInfo, current)) return;
  FCurrent = current;
  Rebuild();
}

// The tree is rebuilt only after the routine accepted the new base; false means that nothing was
// moved.
bool TEditStyleListForm::DropStyle(int32_t style, int32_t target) {
  if (!RebaseStyleByDrop(FInfo, style, target)) return false;
  Rebuild();
  return true;
}

void TEditStyleListForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  // OK and Apply both close with mrOk, and the kind of button tells them apart. Any other sender
  // leaves the flag as it was.
  if (auto* button = dynamic_cast<TDlgButton*>(sender)) FApplied = button->Kind == dbkApply;
}

// Returns the info for the caller to hand on, or null on Cancel. Until then the style list has an
// owner of its own next to the info, so both are freed on the way out.
TFormatStyleListInfo* ExecuteStyleListDialog(TDoc& doc, TStyleHotKeyMoves& moves) {
  std::unique_ptr<TFormatStyleListInfo> info(NewStyleListInfo(doc));
  std::unique_ptr<TStyleList> owned(info->Styles);
  std::vector<std::unique_ptr<TAutoList>> saved = DocLists(doc).SaveAutoLists();
  int32_t current = -1;
  const int32_t selected = ParFormatGetProp(DocFormats(doc).SelectionParFormat, ppStyle);
  // The style of the selection starts as the current one. When the selection has no defined style,
  // nothing is current.
  if (selected != UndefinedProp && DocFormats(doc).Styles->IsValidIndex(selected))
    current = info->StyleToApply = selected;
  bool ok = false, applied = false;
  {
    // The form holds references to the info and the moves, so its results are read and it is
    // destroyed before either is reset or released.
    TEditStyleListForm dialog(nullptr, *info, current, moves);
    ok = dialog.ShowModal() == mrOk;
    applied = dialog.Applied();
    current = dialog.Current();
  }
  if (!ok) {
    DocLists(doc).RestoreAutoLists(std::move(saved));
    moves.Clear();
    return nullptr;
  }
  // After a plain OK no style is applied, although one was selected in the tree.
  info->StyleToApply = applied && info->Styles->IsValidIndex(current) ? current : NoStyle;
  // Nothing to replace when no style changed.
  if (info->Names.empty()) owned = std::make_unique<TStyleList>(&doc);
  info->Styles = owned.release();
  // The list definitions from before the dialog go along with the info, while the document already
  // has the edited ones.
  info->Lists = std::move(saved);
  return info.release();
}

bool RunStyleListDialog(TDoc& doc) {
  TStyleHotKeyMoves moves;
  TFormatStyleListInfo* info = ExecuteStyleListDialog(doc, moves);
  if (!info) return false;
  // Worked out before the call below, because the info is handed over there and must not be read
  // afterwards. Style 0 is a real style, so applying it counts as a change.
  const bool changes = !info->Names.empty() || info->StyleToApply >= 0;
  DocState(doc).DoDataOperation(ocApplyStyleListChanges, info);
  GetStyleManager().LocalizeStyleNames(*DocFormats(doc).Styles);
  // The keys leave their old holders after the styles that take them are in the document; Cancel
  // has returned long before this.
  moves.Apply();
  return changes;
}
