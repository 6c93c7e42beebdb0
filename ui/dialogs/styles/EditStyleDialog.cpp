/*
 * Edits one style in place: the handlers of the name, based-on, next and hot key controls write
 * into the working copy, and the format buttons run a further dialog and store its result after
 * OK. FillControls then redraws the controls from the copy, with FFilling telling the change
 * handlers to ignore that. List definitions are the exception, because ListClick changes the
 * document's own lists at once; the constructor takes a snapshot that the destructor puts back
 * unless the form closed with OK. DlgButtonClick lets OK through after the name and hot key pass
 * their checks. After Cancel the copy keeps its edits, so the caller has to drop it.
 */
#include "ui/dialogs/styles/EditStyleDialog.h"

#include <algorithm>

#include "document/editing/formatting/FormatOperations.h"
#include "document/editing/lists/ListOperations.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/HotKeyEdit.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/HotKeyHolders.h"
#include "foundation/seams/HotKeyService.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/paragraph/BordersDialog.h"
#include "ui/dialogs/paragraph/ParFormatDialog.h"
#include "ui/dialogs/paragraph/TabsDialog.h"
#include "ui/dialogs/styles/StyleRoutines.h"

namespace {

// The object slot of an item carries a style index cast to a pointer, not an address, so it must
// not be dereferenced or freed.
int32_t ObjectIndex(const TStringList& items, int i) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(items.Objects(i)));
}

// Selects by the stored index, because sorting separates an item's position from its style index.
// Without a match the box has no selection, which BasedOnChange and NextChange ignore.
void SelectByObject(TComboBox& box, int32_t value) {
  for (int i = 0; i < box.Count(); ++i)
    if (ObjectIndex(box.Items(), i) == value) {
      box.SetItemIndex(i);
      return;
    }
  box.SetItemIndex(-1);
}

}  // namespace

// The style is held by reference and must outlive the form. Its shortcut is noted before any edit,
// since CheckHotKey accepts that key unasked and a refused key falls back to it.
TEditStyleForm::TEditStyleForm(TComponent* owner, TStyle& style, bool isNew, TStyleHotKeyMoves* moves)
    : TStdDlgForm(owner, DialogFormChain("TEditStyleForm")),
      FStyle(style),
      FNew(isNew),
      FMoves(moves),
      FInitialShortcut(style.Shortcut) {
  SetCaption(Txt(isNew ? txtNewStyleCaption : txtEditStyleCaption));
  SetHelpContext(13000);
  // Taken before ListClick can run, so the snapshot shows the lists as they were when the form
  // opened.
  if (FStyle.Owner && FStyle.Owner->Doc) FSavedLists = DocLists(*FStyle.Owner->Doc).SaveAutoLists();
  FName = FormPart<TEdit>(this, "NameEdt");
  FBasedOn = FormPart<TComboBox>(this, "BasedOnCmbBx");
  FNext = FormPart<TComboBox>(this, "NextCmbBx");
  FHotKey = FormPart<THotKey>(this, "HotKey");
  FListBtn = FormPart<TButton>(this, "ListBtn");
  FDesc = FormPart<TLabel>(this, "DescLbl");
  // A style with a BuiltInId of 0 or more keeps its name.
  FName->SetEnabled(FStyle.BuiltInId < 0);
  // Style 0 gets no choice of a base.
  FBasedOn->SetEnabled(Index() != 0);
  FName->OnChange = [this](TControl*) { NameChange(); };
  FBasedOn->OnChange = [this](TControl*) { BasedOnChange(); };
  FNext->OnChange = [this](TControl*) { NextChange(); };
  FHotKey->OnExit = [this](TControl*) { HotKeyExit(); };
  FormPart<TButton>(this, "FontBtn")->OnClick = [this](TControl*) { FontClick(); };
  FormPart<TButton>(this, "ParBtn")->OnClick = [this](TControl*) { ParagraphClick(); };
  FormPart<TButton>(this, "TabsBtn")->OnClick = [this](TControl*) { TabsClick(); };
  FormPart<TButton>(this, "BordersBtn")->OnClick = [this](TControl*) { BordersClick(); };
  FListBtn->OnClick = [this](TControl*) { ListClick(); };
  // Lists are edited by the list format dialog; without one the button
  // says why it cannot be used.
  if (!GetListFormatDialog() || !FStyle.Owner || !FStyle.Owner->Doc) {
    FListBtn->SetEnabled(false);
    FListBtn->Hint = Txt(txtStyleListDialogMissing);
    FListBtn->ShowHint = true;
  }
  // The handlers are connected by now, so filling relies on FFilling to keep them from writing
  // back into the style.
  FillControls();
  SetActiveControl(FName->Enabled() ? static_cast<TWinControl*>(FName) : static_cast<TWinControl*>(FNext));
}

TEditStyleForm::~TEditStyleForm() {
  // Cancel puts the document's list definitions back.
  if (ModalResult() != mrOk && FStyle.Owner && FStyle.Owner->Doc && !FSavedLists.empty())
    DocLists(*FStyle.Owner->Doc).RestoreAutoLists(std::move(FSavedLists));
}

// The copy carries its own index in the ppStyle property of its paragraph format. Without it the
// result is -1, which equals no index in the loops that skip or look for the style itself.
int32_t TEditStyleForm::Index() const {
  const int32_t own = ParFormatGetProp(FStyle.ParFormat, ppStyle);
  return own == UndefinedProp ? -1 : own;
}

void TEditStyleForm::FillControls() {
  // Setting texts and items may fire the change handlers; while this is set, the name, based-on
  // and next handlers return at once.
  FFilling = true;
  const TStyleList* styles = FStyle.Owner;
  const int32_t self = Index();
  if (FName->Text() != Utf16ToUtf8(FStyle.DisplayName)) FName->SetText(Utf16ToUtf8(FStyle.DisplayName));
  TStringList bases, nexts;
  if (styles) {
    // Styles derived from this one are left out of the bases, as choosing one would close a loop:
    // if B is based on A, then A cannot be based on B.
    const std::vector<int32_t> derived = styles->GetDerivedStyles(self, true);
    for (int32_t i = 0; i < styles->Count(); ++i) {
      // The list still holds the old name of the edited style, so its entry takes the name from
      // the working copy.
      const std::string name = Utf16ToUtf8(i == self ? FStyle.DisplayName : styles->Style(i)->DisplayName);
      void* object = reinterpret_cast<void*>(static_cast<intptr_t>(i));
      nexts.Add(name, object);
      if (i != self && std::find(derived.begin(), derived.end(), i) == derived.end()) bases.Add(name, object);
    }
  }
  bases.Sort();
  nexts.Sort();
  // Inserted after the sort, so that the entry for no base stays on top whatever its text is.
  bases.Insert(0, Txt(txtStyleBasedOnNone), reinterpret_cast<void*>(static_cast<intptr_t>(NoStyle)));
  FBasedOn->SetItems(bases);
  FNext->SetItems(nexts);
  // A base that is no valid index of the list is shown as the entry for no base.
  SelectByObject(*FBasedOn, styles && styles->IsValidIndex(FStyle.BasedOn) ? FStyle.BasedOn : NoStyle);
  SelectByObject(*FNext, FStyle.Next);
  FHotKey->SetHotKey(static_cast<uint32_t>(FStyle.Shortcut));
  FDesc->SetCaption(FStyle.Describe());
  FFilling = false;
}

// Typing sets the display name and the internal name to the same text.
void TEditStyleForm::NameChange() {
  if (FFilling) return;
  const std::u16string name = Utf8ToUtf16(FName->Text());
  FStyle.DisplayName = name;
  FStyle.InternalName = name;
  // The style's own entry in the next-style list shows the new name.
  FFilling = true;
  for (int i = 0; i < FNext->Count(); ++i)
    if (ObjectIndex(FNext->Items(), i) == Index()) {
      // The selection is read before the entry changes and set again after the refresh, so
      // renaming the style does not alter the next style shown.
      const int selected = FNext->ItemIndex();
      FNext->Items().SetString(i, FName->Text());
      FNext->ItemsChanged();
      FNext->SetItemIndex(selected);
    }
  FFilling = false;
}

// The entry for no base holds NoStyle, so picking it needs no case of its own. The description is
// rebuilt because it may depend on the base.
void TEditStyleForm::BasedOnChange() {
  if (FFilling || FBasedOn->ItemIndex() < 0) return;
  FStyle.BasedOn = ObjectIndex(FBasedOn->Items(), FBasedOn->ItemIndex());
  FDesc->SetCaption(FStyle.Describe());
}

void TEditStyleForm::NextChange() {
  if (FFilling || FNext->ItemIndex() < 0) return;
  FStyle.Next = ObjectIndex(FNext->Items(), FNext->ItemIndex());
}

// Stores the key without checking it; the checks wait for OK, where DlgButtonClick reads the box
// again and so does not depend on this event.
void TEditStyleForm::HotKeyExit() {
  FStyle.Shortcut = static_cast<int32_t>(FHotKey->HotKey());
  FDesc->SetCaption(FStyle.Describe());
}

// The dialog works on a local format, so Cancel leaves the style as it was.
void TEditStyleForm::FontClick() {
  TCharFormat format = FStyle.CharFormat;
  if (!ExecuteFontFormatDialog(format, 1, 14000)) return;
  // The language is made undefined whatever the dialog returned, so a style edited here sets no
  // language through its character format.
  format[cpLanguage] = UndefinedProp;
  FStyle.CharFormat = format;
  FillControls();
}

void TEditStyleForm::ParagraphClick() {
  TParFormat format = FStyle.ParFormat;
  // The style index is taken out while the dialog runs and put back afterwards.
  ParFormatClearProp(format, ppStyle);
  if (!ExecuteParFormatDialog(format, FStyle.IsHeading() ? 3 : 1, 15000)) return;
  // Index() reads FStyle.ParFormat, so this has to come before the assignment below; afterwards
  // the property would be gone and the index would read as -1.
  ParFormatSetProp(format, ppStyle, Index());
  FStyle.ParFormat = format;
  FillControls();
}

void TEditStyleForm::TabsClick() {
  const int32_t table = ParFormatGetProp(FStyle.ParFormat, ppTabTable);
  TDoc* doc = FStyle.Owner ? FStyle.Owner->Doc : nullptr;
  // A style without tabs passes table 0, and an interval of 720 stands in when there is no
  // document.
  TFormatTabsRequest request{doc ? DocFormats(*doc).DefaultTabInterval : 720, table == UndefinedProp ? 0 : table};
  if (!ExecuteTabsDialog(request, -1, true)) return;
  // Table 0 and an undefined table both mean no tabs of its own, so the property is cleared
  // instead of being stored as 0.
  if (request.TabTable == 0 || request.TabTable == UndefinedProp)
    ParFormatClearProp(FStyle.ParFormat, ppTabTable);
  else
    ParFormatSetProp(FStyle.ParFormat, ppTabTable, request.TabTable);
  FillControls();
}

// Edits a clone of the style's list and then writes the result into the document's lists, not into
// the working copy; the style keeps just the handle and the level.
void TEditStyleForm::ListClick() {
  TListFormatDialog dialog = GetListFormatDialog();
  TDoc* doc = FStyle.Owner ? FStyle.Owner->Doc : nullptr;
  if (!dialog || !doc) return;
  // The level shown: the style's list level, a heading's number less one,
  // the outline level, else the first.
  int32_t level = ParFormatGetProp(FStyle.ParFormat, ppListLevel);
  if (level == UndefinedProp) {
    const int32_t outline = ParFormatGetProp(FStyle.ParFormat, ppOutlineLevel);
    // For example, Heading 3 without a list level opens at level 3 - 1 = 2, counted from 0.
    level = FStyle.IsHeading() ? FStyle.BuiltInId - bsHeading1 : outline == UndefinedProp ? 0 : outline;
  }
  // Keeps the level within 0 to ListLevelCount - 1, whichever property it came from.
  level = std::clamp<int32_t>(level, 0, ListLevelCount - 1);
  const int32_t handle = ParFormatGetProp(FStyle.ParFormat, ppList);
  TAutoList* current = handle == UndefinedProp || handle == 0 ? nullptr : TAutoList::FromHandle(uint32_t(handle));
  // A handle may lead to a list that is not among this document's lists; the style then counts as
  // having none.
  if (current && DocLists(*doc).IndexOfAutoList(current) < 0) current = nullptr;
  // The dialog gets a clone, so cancelling it leaves the document's list unchanged.
  std::unique_ptr<TAutoList> edited = current ? CloneAutoList(*current) : nullptr;
  const std::string caption = ::Format(Txt(txtStyleListFormatCaption), {Utf16ToUtf8(FStyle.DisplayName)});
  TAutoList* target = current;
  if (!dialog(*doc, edited, level, caption, FStyle.Owner, Index(), target)) return;
  // The dialog may hand back another target, so it is looked up in the document again before it is
  // written to.
  if (target && DocLists(*doc).IndexOfAutoList(target) < 0) target = nullptr;
  TAutoList* chosen = nullptr;
  // With a target, the edited definition is copied into that existing list. Without one it becomes
  // a new list, which the document owns from then on. With no edited list, the style loses its
  // list.
  if (edited && target) {
    target->Assign(*edited);
    chosen = target;
  } else if (edited) {
    chosen = DocLists(*doc).AddAutoList(std::move(edited));
  }
  if (chosen) {
    ParFormatSetProp(FStyle.ParFormat, ppList, static_cast<int32_t>(chosen->Handle()));
    ParFormatSetProp(FStyle.ParFormat, ppListLevel, std::clamp<int32_t>(level, 0, ListLevelCount - 1));
  } else {
    // 0 records that the style has no list, which differs from leaving the property undefined; a
    // level without a list is dropped.
    ParFormatSetProp(FStyle.ParFormat, ppList, 0);
    ParFormatClearProp(FStyle.ParFormat, ppListLevel);
  }
  FillControls();
}

void TEditStyleForm::BordersClick() {
  int32_t borders = ParFormatGetProp(FStyle.ParFormat, ppBorderSet);
  int32_t shading = ParFormatGetProp(FStyle.ParFormat, ppShading);
  if (!ExecuteBordersDialog(borders, shading, true)) return;
  ParFormatSetProp(FStyle.ParFormat, ppBorderSet, borders);
  ParFormatSetProp(FStyle.ParFormat, ppShading, shading);
  FillControls();
}

// Decides whether the style may take the key. No key and the key the style came with pass at once,
// reserved keys and keys of other styles in the list are refused, free keys pass, and for the rest
// the user is asked.
bool TEditStyleForm::CheckHotKey(uint32_t key) {
  if (key == 0 || key == static_cast<uint32_t>(FInitialShortcut)) return true;
  const std::string keyText = GetHotKeyService().HotKeyToText(key);
  const std::string styleName = FName->Text();
  const THotKeyHolder holder = GetHotKeyHolders().Find(key);
  if (holder.Kind == THotKeyHolderKind::Reserved) {
    WarningMsg(Format(Txt(txtHotKeyReserved), {keyText}));
    return false;
  }
  // Asked before the test for a free key, so a key given to another style of this list is refused
  // even when the holder lookup finds nobody.
  if (const TStyleList* styles = FStyle.Owner)
    for (int32_t i = 0; i < styles->Count(); ++i)
      if (i != Index() && styles->Style(i)->Shortcut == static_cast<int32_t>(key)) {
        WarningMsg(Format(Txt(txtStyleHotKeyOfStyle), {keyText, Utf16ToUtf8(styles->Style(i)->DisplayName)}));
        return false;
      }
  if (holder.Kind == THotKeyHolderKind::None) return true;
  // Without a collector for moves the key is refused with no question, since nothing could take it
  // from its holder.
  if (!FMoves || ShowMessageBox(Format(Txt(txtStyleHotKeyReassign), {keyText, holder.Caption, styleName}), mkConfirm,
                                mbYes | mbNo) != idYes)
    return false;
  // The key moves when the style change is applied.
  FMoves->Add(holder);
  return true;
}

void TEditStyleForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  // The base class has already accepted OK. The result is withdrawn until the checks are done, so
  // each early return below leaves the dialog open.
  SetModalResult(mrNone);
  const std::u16string name = Utf8ToUtf16(FName->Text());
  auto refuseName = [this] {
    if (FName->CanFocus()) FName->SetFocus();
  };
  if (name.empty()) {
    ShowValueCannotBeBlank();
    return refuseName();
  }
  // The length counts UTF-16 units, so a character outside the basic plane counts as two.
  if (name.size() > MaxStyleNameLength) {
    WarningMsg(Format(Txt(txtStyleNameTooLong), {static_cast<int32_t>(MaxStyleNameLength)}));
    return refuseName();
  }
  if (const TStyleList* styles = FStyle.Owner)
    for (int32_t i = 0; i < styles->Count(); ++i) {
      if (i == Index()) continue;
      const TStyle& other = *styles->Style(i);
      // A name is taken when it matches either name of another style, the internal one or the one
      // displayed.
      if (SameStyleName(name, other.InternalName) || SameStyleName(name, other.DisplayName)) {
        WarningMsg(Format(Txt(txtStyleNamePresent), {FName->Text()}));
        return refuseName();
      }
    }
  const uint32_t key = FHotKey->HotKey();
  if (!CheckHotKey(key)) {
    // HotKeyExit may have stored the refused key already, so the style, the box and the
    // description all go back to the initial one.
    FStyle.Shortcut = FInitialShortcut;
    FHotKey->SetHotKey(static_cast<uint32_t>(FInitialShortcut));
    FDesc->SetCaption(FStyle.Describe());
    if (FHotKey->CanFocus()) FHotKey->SetFocus();
    return;
  }
  FStyle.Shortcut = static_cast<int32_t>(key);
  // The changes to the lists stay from here on, so the snapshot is no longer needed.
  FSavedLists.clear();
  SetModalResult(mrOk);
}

// The form is destroyed before the caller goes on, so after Cancel the document's lists are
// already restored when this returns.
bool ExecuteEditStyleDialog(TStyle& style, bool isNew, TStyleHotKeyMoves* moves) {
  TEditStyleForm dialog(nullptr, style, isNew, moves);
  return dialog.ShowModal() == mrOk;
}
