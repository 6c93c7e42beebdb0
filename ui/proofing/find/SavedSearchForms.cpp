/*
 * Runs two modal dialogs: one edits or picks saved searches, the other edits batches, which are
 * named sequences of saved searches. The first works directly on the shared saved search list, so
 * its entry function keeps a copy to put back. The second works on its own copy of the batches,
 * stored in the options only after OK. Batches refer to searches by name, and those names are
 * looked up again for hints and on OK. In both dialogs a list row doubles as an index into the
 * sorted data behind it, so a change to the data must be followed by a refill.
 */
#include "ui/proofing/find/SavedSearchForms.h"

#include <algorithm>

#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TextCompare.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "proofing/search/SavedSearches.h"

namespace {

constexpr uint32_t kSavedSearchHelp = 217100, kBatchHelp = 217200;

// Called while the base constructor's arguments are built, so the form classes are registered
// before that constructor runs. The chain is static because a reference to it is returned.
const std::vector<std::string>& SearchChain() {
  RegisterFoundationFormClasses();
  static const std::vector<std::string> chain{"TEditSavedSearchForm"};
  return chain;
}

const std::vector<std::string>& BatchChain() {
  RegisterFoundationFormClasses();
  static const std::vector<std::string> chain{"TBFRForm"};
  return chain;
}

// Strips spaces only, so tabs stay. For "  a b " the first kept index is 2 and the last 4, giving
// 3 characters, "a b"; an all-space text gives an empty one.
std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// The rules every name shares: not blank, no "|".
bool NameAllowed(const std::string& name) {
  if (Trimmed(name).empty()) {
    WarningMsg(Txt(txtValueCannotBeBlank));
    return false;
  }
  // A batch is stored as one string with "|" between its parts, so a bar inside a name would split
  // it.
  if (name.find('|') != std::string::npos) {
    WarningMsg(Txt(txtBarNotAllowed));
    return false;
  }
  return true;
}

// Refills a list but keeps its scroll position, which must be read before the clear. If the top
// row was 8 and 5 items remain, it becomes 4. A selection outside the rows is clamped, so -1
// selects row 0; only an empty list ends with no selection.
void SetListItems(TListBox* list, const std::vector<std::u16string>& items, int selected) {
  const int top = list->TopIndex();
  list->Items().Clear();
  for (const std::u16string& item : items) list->Items().Add(Utf16ToUtf8(item));
  list->ItemsChanged();
  list->SetTopIndex(std::min(top, std::max(0, list->Count() - 1)));
  list->SetItemIndex(list->Count() > 0 ? std::clamp(selected, 0, list->Count() - 1) : -1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Saved searches

TEditSavedSearchForm::TEditSavedSearchForm(TComponent* owner, int mode)
    : TStdDlgForm(owner, SearchChain()), FMode(mode) {
  FList = FormPart<TListBox>(this, "LstBx");
  FRename = FormPart<TButton>(this, "RenBtn");
  FDelete = FormPart<TButton>(this, "DelBtn");
  FMemo = FormPart<TMemo>(this, "DescMemo");
  SetHelpContext(kSavedSearchHelp);
  SetCaption(Txt(mode == 0 ? txtEditSavedSearches : txtChooseSavedSearch));
  FList->OnSelect = [this](TListBox*) { ListClick(); };
  FList->OnClick = [this](TControl*) { ListClick(); };
  FRename->OnClick = [this](TControl*) { RenameClick(); };
  FDelete->OnClick = [this](TControl*) { DeleteClick(); };
  if (mode == 1) {
    // Choosing: no editing buttons, and a double click confirms.
    FRename->SetVisible(false);
    FDelete->SetVisible(false);
    // Cuts the form off where the hidden buttons began.
    SetClientSize(FRename->Left(), ClientHeight());
    FList->OnDblClick = [this](TControl*) {
      if (FList->ItemIndex() >= 0) SetModalResult(mrOk);
    };
  }
}

TEditSavedSearchForm::~TEditSavedSearchForm() = default;

// Sorts the shared list in place before filling the box, so that row i shows list entry i;
// ListClick, ValidateName, RenameClick and DeleteClick all index the list by row. An empty name
// selects the first row.
void TEditSavedSearchForm::Fill(const std::u16string& name) {
  std::vector<TSavedSearch>& list = SavedSearchList();
  SortSavedSearches(list);
  std::vector<std::u16string> names;
  int selected = 0;
  for (const TSavedSearch& s : list) {
    if (!name.empty() && CompareSavedSearchNames(s.Name, name) == 0) selected = static_cast<int>(names.size());
    names.push_back(s.Name);
  }
  SetListItems(FList, names, selected);
  FRename->SetEnabled(!list.empty());
  FDelete->SetEnabled(!list.empty());
  ListClick();
}

// Also called by Fill, so the description follows a refill as well as a click. With no valid row
// the memo is emptied.
void TEditSavedSearchForm::ListClick() {
  const std::vector<TSavedSearch>& list = SavedSearchList();
  const int index = FList->ItemIndex();
  FMemo->SetCaption(index >= 0 && index < static_cast<int>(list.size())
                        ? Utf16ToUtf8(DescribeSavedSearch(list[static_cast<size_t>(index)]))
                        : std::string());
}

// Runs as the check of the rename prompt. The selected row is left out of the comparison, so an
// entry may keep its own name; the text is compared trimmed, as RenameClick will store it.
bool TEditSavedSearchForm::ValidateName(const std::string& name) {
  if (!NameAllowed(name)) return false;
  const std::u16string wanted = Utf8ToUtf16(Trimmed(name));
  const int index = FList->ItemIndex();
  const std::vector<TSavedSearch>& list = SavedSearchList();
  for (size_t i = 0; i < list.size(); ++i)
    if (static_cast<int>(i) != index && CompareSavedSearchNames(list[i].Name, wanted) == 0) {
      WarningMsg(Txt(txtSavedSearchNameUsed));
      return false;
    }
  return true;
}

void TEditSavedSearchForm::RenameClick() {
  std::vector<TSavedSearch>& list = SavedSearchList();
  const int index = FList->ItemIndex();
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  std::string name = Utf16ToUtf8(list[static_cast<size_t>(index)].Name);
  if (!TStrEditForm::Execute(name, Txt(txtRenameSavedSearch),
                             [this](const std::string& text) { return ValidateName(text); }))
    return;
  // The check trimmed only its own copy, so the text is trimmed again here.
  list[static_cast<size_t>(index)].Name = Utf8ToUtf16(Trimmed(name));
  Fill(list[static_cast<size_t>(index)].Name);
}

void TEditSavedSearchForm::DeleteClick() {
  std::vector<TSavedSearch>& list = SavedSearchList();
  const int index = FList->ItemIndex();
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  list.erase(list.begin() + index);
  // The next entry, or the one before when the last went.
  const int next = std::min(index, static_cast<int>(list.size()) - 1);
  Fill(next >= 0 ? list[static_cast<size_t>(next)].Name : std::u16string());
}

// Mode 0 edits the list and saves it on OK. Mode 1 picks one entry: index gives the row to start
// on and is written only when OK is given with a row selected, otherwise it keeps its value.
bool EditSavedSearches(int mode, int32_t& index) {
  LoadSavedSearches();
  // Taken before the form exists, because the form changes the shared list itself and has no undo
  // of its own.
  const std::vector<TSavedSearch> backup = SavedSearchList();
  TEditSavedSearchForm form(nullptr, mode);
  form.Fill(mode == 1 && index >= 0 && index < static_cast<int32_t>(backup.size())
                ? backup[static_cast<size_t>(index)].Name
                : std::u16string());
  const bool ok = form.ShowModal() == mrOk;
  const int chosen = form.LstBx()->ItemIndex();
  if (mode == 0 && ok) {
    SavedSearchesChanged();
    SaveSavedSearches();
    return true;
  }
  // Reached on cancel and after every choice: renames, deletions and the sorting done by Fill are
  // taken back.
  SavedSearchList() = backup;
  if (ok && mode == 1) {
    if (chosen < 0) return false;
    index = chosen;
  }
  return ok;
}

// ---------------------------------------------------------------------------
// Batches

TBFRForm::TBFRForm(TComponent* owner) : TStdDlgForm(owner, BatchChain()) {
  FList = FormPart<TListBox>(this, "LstBx");
  FList2 = FormPart<TListBox>(this, "LstBx2");
  // The order is a contract: a button's position is the action number Action switches on and the
  // index Refresh uses to enable it.
  const char* names[8] = {"NewBtn", "RenBtn", "DupBtn", "DelBtn", "AddBtn", "UpBtn", "DnBtn", "DelBtn2"};
  for (int i = 0; i < 8; ++i) {
    FButtons[i] = FormPart<TButton>(this, names[i]);
    FButtons[i]->OnClick = [this, i](TControl*) { Action(i); };
  }
  SetHelpContext(kBatchHelp);
  FList->OnSelect = [this](TListBox*) {
    // Refresh sets the selection of both lists itself; the flag keeps these handlers from starting
    // another refresh inside it.
    if (FRefreshing) return;
    const int32_t entry = Selected();
    FName = entry >= 0 ? BatchName(Work[static_cast<size_t>(entry)]) : std::u16string();
    Refresh();
  };
  FList2->OnSelect = [this](TListBox*) {
    if (!FRefreshing) Refresh();
  };
  FList2->ShowHint = true;
}

TBFRForm::~TBFRForm() = default;

int32_t TBFRForm::Selected() const {
  const int index = FList->ItemIndex();
  return index >= 0 && index < static_cast<int>(Work.size()) ? index : -1;
}

// The first Refresh fills the second list with the named batch's searches, so that the row can be
// set; the second brings the buttons and the hint in line with that row. A search of -1 leaves the
// row alone.
void TBFRForm::Select(const std::u16string& name, int32_t search) {
  FName = name;
  Refresh();
  if (search >= 0 && search < FList2->Count()) {
    FList2->SetItemIndex(search);
    Refresh();
  }
}

// Builds the stored form of a batch: name A with searches x and y becomes "A|x|y". A negative
// entry appends, any other replaces that entry.
void TBFRForm::SetEntry(int32_t entry, const std::u16string& name, const std::vector<std::u16string>& searches) {
  std::u16string text = name;
  for (const std::u16string& s : searches) text += u"|" + s;
  if (entry < 0)
    Work.push_back(text);
  else
    Work[static_cast<size_t>(entry)] = text;
  // The sort may move the entry, so an index held by the caller is stale afterwards; Action finds
  // the batch again through FName.
  std::stable_sort(Work.begin(), Work.end(), [](const std::u16string& a, const std::u16string& b) {
    return CompareSavedSearchNames(BatchName(a), BatchName(b)) < 0;
  });
}

// Rebuilds both lists, the button states and the hint from Work. The batch is found by FName; if
// none matches, the first is selected and FName takes its name.
void TBFRForm::Refresh() {
  FRefreshing = true;
  std::vector<std::u16string> names;
  int selected = 0;
  for (const std::u16string& entry : Work) {
    if (CompareSavedSearchNames(BatchName(entry), FName) == 0) selected = static_cast<int>(names.size());
    names.push_back(BatchName(entry));
  }
  SetListItems(FList, names, selected);
  const int32_t entry = Selected();
  const bool any = entry >= 0;
  if (any) FName = BatchName(Work[static_cast<size_t>(entry)]);
  for (int i : {1, 2, 3, 4}) FButtons[i]->SetEnabled(any);
  // Read before the refill, which clears the list.
  const int included = FList2->ItemIndex();
  const std::vector<std::u16string> searches =
      any ? BatchSearches(Work[static_cast<size_t>(entry)]) : std::vector<std::u16string>();
  SetListItems(FList2, searches, included);
  // SetListItems turns -1 into row 0, so "no row" has to be restored.
  if (included < 0 || searches.empty()) FList2->SetItemIndex(-1);
  const int now = FList2->ItemIndex();
  // Up needs a row above and Down a row below: with 3 searches and row 2 selected, Up is enabled
  // and Down is not, since 2 + 1 < 3 fails.
  FButtons[5]->SetEnabled(now > 0);
  FButtons[6]->SetEnabled(now >= 0 && now + 1 < FList2->Count());
  FButtons[7]->SetEnabled(now >= 0);
  FList2->Hint = SearchHint(now);
  FRefreshing = false;
}

bool TBFRForm::ValidateName(const std::string& name, const std::u16string& renamed) {
  if (!NameAllowed(name)) return false;
  const std::u16string wanted = Utf8ToUtf16(Trimmed(name));
  for (const std::u16string& entry : Work) {
    const std::u16string other = BatchName(entry);
    // A batch being renamed does not clash with itself. For a new or duplicated batch renamed is
    // empty, and every entry is compared.
    if (!renamed.empty() && CompareSavedSearchNames(other, renamed) == 0) continue;
    if (CompareSavedSearchNames(other, wanted) == 0) {
      WarningMsg(Txt(txtBatchNameUsed));
      return false;
    }
  }
  return true;
}

void TBFRForm::Action(int action) {
  if (FRefreshing) return;
  const int32_t entry = Selected();
  if (entry >= 0) FName = BatchName(Work[static_cast<size_t>(entry)]);
  std::vector<std::u16string> searches =
      entry >= 0 ? BatchSearches(Work[static_cast<size_t>(entry)]) : std::vector<std::u16string>();
  const int included = FList2->ItemIndex();
  switch (action) {
    case 0:
    case 1:
    case 2: {
      if (action != 0 && entry < 0) return;
      static const uint16_t captions[3] = {txtNewBatch, txtRenameBatch, txtDuplicateBatch};
      // Only renaming starts from the present name; a new batch and a duplicate start blank.
      std::string name = action == 1 ? Utf16ToUtf8(FName) : std::string();
      const std::u16string renamed = action == 1 ? FName : std::u16string();
      if (!TStrEditForm::Execute(name, Txt(captions[action]),
                                 [this, renamed](const std::string& text) { return ValidateName(text, renamed); }))
        return;
      const std::u16string chosen = Utf8ToUtf16(Trimmed(name));
      if (action == 0)
        SetEntry(-1, chosen, {});
      else if (action == 1)
        SetEntry(entry, chosen, searches);
      else
        SetEntry(-1, chosen, searches);
      FName = chosen;
      // Without this the final Refresh would carry the old row number over to the batch now
      // selected.
      FList2->SetItemIndex(-1);
      break;
    }
    case 3:
      if (entry < 0) return;
      Work.erase(Work.begin() + entry);
      // The entry that moved into the gap, or the new last one: erasing entry 2 of 3 gives min(2,
      // 1) = 1.
      FName =
          Work.empty()
              ? std::u16string()
              : BatchName(Work[static_cast<size_t>(std::min<int32_t>(entry, static_cast<int32_t>(Work.size()) - 1))]);
      FList2->SetItemIndex(-1);
      break;
    case 4: {
      if (entry < 0) return;
      if (SavedSearchList().empty()) {
        InfoMsg(Txt(txtNoSavedSearchesToAdd));
        return;
      }
      int32_t index = -1;
      // Opens the other dialog as a chooser; a cancel leaves the batch as it was.
      if (!EditSavedSearches(1, index)) return;
      const std::vector<TSavedSearch>& list = SavedSearchList();
      if (index < 0 || index >= static_cast<int32_t>(list.size())) return;
      searches.push_back(list[static_cast<size_t>(index)].Name);
      SetEntry(entry, FName, searches);
      // The second list must hold the changed searches before the row can be set; the Refresh at
      // the end then updates the buttons for that row.
      Refresh();
      FList2->SetItemIndex(static_cast<int>(searches.size()) - 1);
      break;
    }
    case 5:
    case 6:
    case 7: {
      if (entry < 0 || included < 0 || included >= static_cast<int>(searches.size())) return;
      int select = included;
      if (action == 5 && included > 0) {
        std::swap(searches[static_cast<size_t>(included)], searches[static_cast<size_t>(included - 1)]);
        select = included - 1;
      } else if (action == 6 && included + 1 < static_cast<int>(searches.size())) {
        std::swap(searches[static_cast<size_t>(included)], searches[static_cast<size_t>(included + 1)]);
        select = included + 1;
      } else if (action == 7) {
        searches.erase(searches.begin() + included);
        // Removing the last row selects the one before it, and removing the only row gives -1, no
        // selection.
        select = std::min(included, static_cast<int>(searches.size()) - 1);
      }
      SetEntry(entry, FName, searches);
      Refresh();
      FList2->SetItemIndex(select);
      break;
    }
    default: return;
  }
  Refresh();
}

// Stops at the first batch that is empty or names a search that cannot be found, and selects it
// before the warning so the user sees which one is meant.
bool TBFRForm::ValidateOnOk() {
  for (size_t i = 0; i < Work.size(); ++i) {
    const std::vector<std::u16string> searches = BatchSearches(Work[i]);
    if (searches.empty()) {
      Select(BatchName(Work[i]), -1);
      WarningMsg(Txt(txtBatchWithoutSearches));
      return false;
    }
    for (size_t k = 0; k < searches.size(); ++k)
      if (!FindSavedSearch(searches[k])) {
        Select(BatchName(Work[i]), static_cast<int32_t>(k));
        WarningMsg(Format(Txt(txtNoSavedSearchNamed), {TFormatArg(Utf16ToUtf8(searches[k]))}));
        return false;
      }
  }
  return true;
}

std::string TBFRForm::SearchHint(int row) const {
  if (row < 0 || row >= FList2->Count()) return {};
  const std::u16string name = Utf8ToUtf16(FList2->Items()[row]);
  if (const TSavedSearch* s = FindSavedSearch(name)) return Utf16ToUtf8(DescribeSavedSearch(*s));
  return Format(Txt(txtNoSavedSearchNamed), {TFormatArg(Utf16ToUtf8(name))});
}

// The base handler goes first because the check depends on the modal result it leaves; resetting
// that to mrNone keeps the dialog open.
void TBFRForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() == mrOk && !ValidateOnOk()) SetModalResult(mrNone);
}

bool EditBatches(const std::u16string& name, int32_t search) {
  LoadSavedSearches();
  TBFRForm form(nullptr);
  // Work is a copy, so a cancel leaves the options untouched. It is sorted before the first Select
  // because Refresh shows the entries in the order they stand.
  form.Work = GeneralOptions.BFR;
  std::stable_sort(form.Work.begin(), form.Work.end(), [](const std::u16string& a, const std::u16string& b) {
    return CompareSavedSearchNames(BatchName(a), BatchName(b)) < 0;
  });
  form.Select(name, search);
  if (form.ShowModal() != mrOk) return false;
  GeneralOptions.BFR = form.Work;
  return true;
}
