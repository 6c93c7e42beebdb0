/*
 * Keeps one floating window in step with the active document and turns its input into caret moves.
 * UpdateControls is the centre: it matches the offered kinds to the view, collects the current
 * item and the item count, and sets captions and enabling from them. The two buttons call it
 * before reading FCurrent, and Jump calls it again after moving. FReady is off while code changes
 * the controls, so that their handlers do not run back into the update. gForm holds the single
 * instance from its constructor until it is freed.
 */
#include "ui/commands/viewforms/GoToForm.h"

#include <algorithm>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/FormParts.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

constexpr uint32_t kHelpContext = 6100;
// The general flag that sorts bookmarks by name.
constexpr uint32_t gfSortBookmarksByName = 1u << 17;

constexpr uint16_t kKindNames[kGoToKinds] = {txtGoToKindPage,     txtGoToKindSection,  txtGoToKindParagraph,
                                             txtGoToKindLine,     txtGoToKindBookmark, txtGoToKindFootnote,
                                             txtGoToKindEndnote,  txtGoToKindTable};
constexpr uint16_t kPrompts[kGoToKinds] = {txtGoToPromptPage,     txtGoToPromptSection,  txtGoToPromptParagraph,
                                           txtGoToPromptLine,     txtGoToPromptBookmark, txtGoToPromptFootnote,
                                           txtGoToPromptEndnote,  txtGoToPromptTable};

TGoToForm* gForm = nullptr;

}  // namespace

void FreeGoToForm() {
  TGoToForm* form = gForm;
  // The global is cleared before the delete, so it does not point at a form under destruction.
  gForm = nullptr;
  delete form;
}

TGoToForm::TGoToForm(TComponent* owner) : TFloatingNonModalForm(owner, DialogFormChain("TGoToForm")) {
  // The form registers itself, which is why OpenGoToDialog can ignore the result of new.
  gForm = this;
  SetHelpContext(kHelpContext);
  SetStayOnTop(true);
  FKindList = FormPart<TListBox>(this, "GoToLstBx");
  FPrompt = FormPart<TLabel>(this, "NumLbl");
  FNumber = FormPart<TUpDownEdit>(this, "NumUpDnEdt");
  FNames = FormPart<TComboBox>(this, "NameCmbBx");
  FSortLbl = FormPart<TLabel>(this, "SortByLbl");
  FSortName = FormPart<TRadioButton>(this, "SortByNameRadBtn");
  FSortLocation = FormPart<TRadioButton>(this, "SortByLocatRadBtn");
  FPrev = FormPart<TButton>(this, "PrevBtn");
  FGo = FormPart<TButton>(this, "GoToBtn");
  FClose = FormPart<TButton>(this, "CloseBtn");
  FNumber->Min = 1;
  FNumber->Max = 1;
  // The edit's own range check is off; GoToClick leaves the judging to GoToTargetIndex, which also
  // accepts signed text such as "+3".
  FNumber->RangeCheck = false;
  FNumber->SetBlank(true);
  FNumber->SetCaption("");
  // The list starts with all the kinds, row and kind being equal. The first UpdateControls takes
  // the page row out when it does not apply.
  for (int32_t kind = 0; kind < kGoToKinds; ++kind) {
    FKinds.push_back(kind);
    FKindList->AddItem(Txt(kKindNames[kind]));
  }
  FKindList->SetItemIndex(0);
  FKindList->OnSelect = [this](TListBox*) {
    if (!FReady) return;
    FNumber->SetCaption("");
    UpdateControls();
  };
  FNumber->OnChange = [this](TControl*) {
    if (FReady) UpdateControls();
  };
  auto sortClick = [this](TControl*) {
    if (!FReady) return;
    if (FSortName->Checked())
      GeneralOptions.Flags |= gfSortBookmarksByName;
    else
      GeneralOptions.Flags &= ~gfSortBookmarksByName;
    MarkUiDirty();
    UpdateControls();
  };
  FSortName->OnClick = sortClick;
  FSortLocation->OnClick = sortClick;
  FGo->OnClick = [this](TControl*) { GoToClick(); };
  FPrev->OnClick = [this](TControl*) { PrevClick(); };
  FClose->OnClick = [this](TControl*) { Close(); };
  // Another document may have become active, or its caret moved, while this window was in the
  // background.
  OnActivate = [this](TForm*) { UpdateControls(); };
  FReady = true;
}

TGoToForm::~TGoToForm() {
  // The window may be destroyed by other means than FreeGoToForm, and gForm must not dangle then.
  if (gForm == this) gForm = nullptr;
}

int32_t TGoToForm::SelectedKind() const {
  const int i = FKindList->ItemIndex();
  // Rows are translated through FKinds because they shift when the page kind is absent: row 0 then
  // stands for kind 1.
  return i >= 0 && i < static_cast<int>(FKinds.size()) ? FKinds[static_cast<size_t>(i)] : -1;
}

void TGoToForm::SelectKind(int32_t kind) {
  const auto it = std::find(FKinds.begin(), FKinds.end(), kind);
  if (it != FKinds.end()) {
    // With FReady off, OnSelect cannot clear the number typed so far. A kind that is not offered
    // leaves the selection as it was.
    FReady = false;
    FKindList->SetItemIndex(static_cast<int>(it - FKinds.begin()));
    FReady = true;
  }
  UpdateControls();
}

void TGoToForm::UpdateControls() {
  const bool wasReady = FReady;
  FReady = false;
  TDoc* doc = GetActiveDoc();
  int32_t kind = SelectedKind();
  // "Page" is offered in print layout only.
  const bool pages = doc && DocView(*doc).ViewMode == vmPrintLayout;
  const bool hasPage = !FKinds.empty() && FKinds.front() == gkPage;
  if (pages != hasPage) {
    if (pages) {
      FKinds.insert(FKinds.begin(), gkPage);
      FKindList->InsertItem(0, Txt(kKindNames[gkPage]));
    } else {
      // FKinds and the list box are changed in pairs, since a row number is valid for both.
      FKinds.erase(FKinds.begin());
      FKindList->DeleteItem(0);
    }
    // A selected page kind that has just vanished is replaced by the section kind; other kinds are
    // looked up again because their rows moved by one.
    if (kind == gkPage && !pages) kind = gkSection;
    const auto it = std::find(FKinds.begin(), FKinds.end(), kind);
    FKindList->SetItemIndex(it == FKinds.end() ? 0 : static_cast<int>(it - FKinds.begin()));
    kind = SelectedKind();
  }
  if (kind < 0) kind = FKinds.front();
  FPrompt->SetCaption(Txt(kPrompts[kind]));

  int32_t maximum = 0;
  FCurrent = -1;
  if (doc && kind == gkBookmark) {
    std::vector<std::string> names;
    for (const std::u16string& n : DocFields(*doc).GetBookmarkNames()) names.push_back(Utf16ToUtf8(n));
    std::vector<std::string> shown;
    for (int i = 0; i < FNames->Count(); ++i) shown.push_back(FNames->Items()[i]);
    // The box is refilled just when the names or their order changed, so an ordinary update keeps
    // the bookmark the user picked.
    if (shown != names) {
      TStringList items;
      for (const std::string& n : names) items.Add(n);
      FNames->SetItems(items);
      FNames->SetItemIndex(names.empty() ? -1 : 0);
    }
    FCurrent = FNames->ItemIndex();
  } else if (doc) {
    // This runs on each update, also while typing, and for pages and lines it paginates the
    // document to its end.
    const TGoToItems items = CollectGoToItems(*doc, kind);
    FCurrent = items.Current;
    maximum = items.Count();
  }
  const bool bookmark = kind == gkBookmark;
  FNumber->SetVisible(!bookmark);
  FNames->SetVisible(bookmark);
  FSortLbl->SetVisible(bookmark);
  FSortName->SetVisible(bookmark);
  FSortLocation->SetVisible(bookmark);
  FPrompt->FocusControl = bookmark ? static_cast<TWinControl*>(FNames) : static_cast<TWinControl*>(FNumber);
  if (bookmark) {
    FPrev->SetEnabled(false);
    FGo->SetEnabled(FNames->Count() > 0);
    FGo->SetCaption(Txt(txtGoToGo));
  } else {
    // The maximum stays at 1 even without items, which keeps the range from being empty.
    FNumber->Max = std::max(1, maximum);
    const bool blank = FNumber->Caption().find_first_not_of(" ") == std::string::npos;
    // FCurrent counts from zero and Min is 1, so this holds from the second item on. Typed text
    // disables Previous.
    FPrev->SetEnabled(doc && blank && FCurrent >= FNumber->Min);
    const bool none = maximum == 0 && (kind == gkFootnote || kind == gkEndnote || kind == gkTable);
    if (blank || none) {
      FGo->SetCaption(Txt(txtGoToNext));
      // With 5 items Next works up to FCurrent 3 and is off at 4. An FCurrent of -1 also allows it
      // and leads to the first item.
      FGo->SetEnabled(doc && !none && FCurrent < maximum - 1);
    } else {
      FGo->SetCaption(Txt(txtGoToGo));
      FGo->SetEnabled(doc != nullptr);
    }
  }
  const bool byName = (GeneralOptions.Flags & gfSortBookmarksByName) != 0;
  // The radio buttons are set while FReady is still off; otherwise their click handler could write
  // the flag and start another update.
  FSortName->SetChecked(byName);
  FSortLocation->SetChecked(!byName);
  (void)wasReady;
  FReady = true;
}

void TGoToForm::Jump(int32_t target) {
  TDoc* doc = GetActiveDoc();
  const int32_t kind = SelectedKind();
  if (!doc || kind < 0 || kind == gkBookmark) return;
  // The items are collected afresh, because the document can be edited while the window stays
  // open.
  const TGoToItems items = CollectGoToItems(*doc, kind);
  if (items.Count() == 0) return;
  // Never past the last item.
  target = std::clamp(target, 0, items.Count() - 1);
  MoveCaretForGoTo(*doc, items.Starts[static_cast<size_t>(target)]);
  // This follows the caret move, which sets the caret's page and does its own scrolling; the page
  // position then has the last word.
  if (kind == gkPage && DocSelection(*doc).Caret.Page >= 0) {
    // The page shows from its top edge, at the top of the window.
    TDocViewService& view = GetDocViewService();
    DocView(*doc).ScrollToY(view.PagePosition(*doc, DocSelection(*doc).Caret.Page).Y - view.PageGap());
  }
  MarkUiDirty();
  UpdateControls();
  if (FNumber->Showing()) FNumber->SetFocus();
}

void TGoToForm::GoToClick() {
  TDoc* doc = GetActiveDoc();
  if (!doc) return;
  if (SelectedKind() == gkBookmark) {
    const std::string name = FNames->Caption();
    // An unknown or empty name moves nothing and shows no message. After a hit, the caret position
    // found goes through the same move as the other kinds, for its scrolling and repaint.
    if (!name.empty() && DocFields(*doc).GoToBookmark(Utf8ToUtf16(name), false, nullptr)) {
      MoveCaretForGoTo(*doc, DocSelection(*doc).Caret.Pos);
      MarkUiDirty();
    }
    if (FNames->Showing()) FNames->SetFocus();
    return;
  }
  // Signed numbers count from FCurrent, so it is brought up to the caret's present place first.
  UpdateControls();
  int32_t target = 0;
  if (!GoToTargetIndex(FNumber->Caption(), FCurrent, FNumber->Min, FNumber->Max, target)) {
    FNumber->ShowInvalidValueMessage();
    return;
  }
  Jump(target);
}

void TGoToForm::PrevClick() {
  UpdateControls();
  // Both the first item (0) and no current item (-1) have nothing before them.
  if (FCurrent < 1) return;
  Jump(FCurrent - 1);
}

void OpenGoToDialog(int32_t kind) {
  TDoc* doc = GetActiveDoc();
  if (doc && DocSections(*doc).EditedHeaderFooter) ExecuteCommand(cmdHeaderFooter);
  if (!gForm) new TGoToForm(GetMainForm());
  if (kind >= 0 && kind < kGoToKinds)
    gForm->SelectKind(kind);
  else
    gForm->UpdateControls();
  if (gForm->Visible())
    gForm->SetFocus();
  else
    TFloatingNonModalForm::ShowFloating(gForm, true);
  if (gForm->NumberEdit()->Showing()) gForm->NumberEdit()->SetFocus();
}

namespace {

class TGoToCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdGoTo || id == cmdGoToKind; }
  void Execute(TCommandId id, const void* value) override {
    // The value -1 means no kind was asked for, and the window keeps its present selection.
    int32_t kind = -1;
    if (id == cmdGoToKind && value) kind = *static_cast<const int32_t*>(value);
    OpenGoToDialog(kind);
  }
};

TGoToCommands gEdit, gDropDown;

}  // namespace

void RegisterGoToCommands() {
  AddCommandFamilyPart(TCommandFamily::Edit, &gEdit);
  AddCommandFamilyPart(TCommandFamily::DropDown, &gDropDown);
}

void UnregisterGoToCommands() {
  RemoveCommandFamilyPart(TCommandFamily::Edit, &gEdit);
  RemoveCommandFamilyPart(TCommandFamily::DropDown, &gDropDown);
  // The executors leave their families first, so no command can create the window again after it
  // is freed.
  FreeGoToForm();
}
