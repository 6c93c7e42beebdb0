// The dialog: its controls, its result, the command bars and the refresh
// of every part.  The level editor is in ListFormatLevel.cpp, the List
// Gallery in ListFormatGallery.cpp, the style tab in ListFormatStyleTab.cpp
// and the previews in ListFormatPreview.cpp.
#include "ui/dialogs/lists/ListFormatDialog.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/editing/clipboard/Paste.h"
#include "document/editing/lists/ListOperations.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DialogCommandBars.h"
#include "foundation/seams/EnlargedPreviews.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DialogFocus.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/lists/BulletPictureSizeDialog.h"
#include "ui/dialogs/lists/LevelTextEdit.h"
#include "ui/dialogs/lists/ListFormatParts.h"
#include "ui/dialogs/symbols/SymbolDialog.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"
#include "ui/docwindow/lists/ListPreview.h"

namespace {

// Builds the list format form over its own copies of lists, keeps its controls in step with the
// edited one and hands the result back. The constructor makes a working list for each of the three
// kinds, and FEdited points to one of them, to the undefined marker, or to nothing. Refresh writes
// the state of FEdited into the controls under FUpdating, which the click and change handlers test
// so that these writes do not come back as edits. Gallery and style commands go through
// CommandEnabled and ExecuteCommand, whether or not a bar shows them. After OK the two functions
// at the end read the level and scope first and call TakeResult last, because it empties FEdited.
constexpr uint32_t kHelpContext = 15010;
// The gallery list box shows this many lists side by side.
constexpr int32_t kGalleryColumns = 4;
// Placeholder colours of levels 1 to 9 (red in the low byte).
constexpr TColor kPlaceholderColours[ListLevelCount] = {0xC0C0C0, 0x00FFFF, 0x00FF00, 0xFF80FF, 0xFF99CC,
                                                        0xFFCC99, 0x00A6FF, 0x00CC99, 0x99CCFF};

}  // namespace

// Makes a new list, fills it from the source for doc, then sets its Document to doc, so the source
// may belong elsewhere, as the gallery's lists do. The source stays as it was and the caller owns
// the copy.
std::unique_ptr<TAutoList> CopyListInto(const TAutoList& source, TDoc& doc) {
  std::unique_ptr<TAutoList> copy = NewAutoList();
  copy->AssignToDoc(source, &doc);
  copy->Document = &doc;
  return copy;
}

// The order matters: parts are found by name and filled, the working lists are made, and then the
// level, number style and edit handlers are connected, so filling the boxes cannot reach code that
// needs FEdited. The bars, which use the final gallery size, and Refresh come last.
TListForm::TListForm(TComponent* owner, TDoc& doc, const TAutoList* list, int32_t level, const std::string& caption,
                     uint32_t flags)
    : TStdDlgForm(owner, DialogFormChain("TListForm")),
      FDoc(doc),
      FFlags(flags),
      FPreviewOptions(std::make_unique<TGenerateListPreviewOptions>()),
      FSources(std::make_unique<TPreviewSources>()) {
  SetHelpContext(kHelpContext);
  if (!caption.empty()) SetCaption(caption);
  GetListGallery();
  // The order of these names is the kind number: index k is compared with GetKind() in Refresh and
  // picks the entry in FWorking.
  const char* kindNames[3] = {"BulKindRadBtn", "NumKindRadBtn", "OutlKindRadBtn"};
  for (int k = 0; k < 3; ++k) {
    FKinds[k] = FormPart<TRadioButton>(this, kindNames[k]);
    // k is captured by value, so each button keeps its own kind after the loop ends. Refresh also
    // sets these buttons, hence the FUpdating test.
    FKinds[k]->OnClick = [this, k](TControl*) {
      if (!FUpdating) SelectKind(k);
    };
  }
  FLevels = FormPart<TListBox>(this, "LvlLstBx");
  FBulLvl = FormPart<TRadioButton>(this, "BulLvlRadBtn");
  FNumLvl = FormPart<TRadioButton>(this, "NumLvlRadBtn");
  FNumPanel = FormPart<TPanel>(this, "NumPanel");
  FBulPanel = FormPart<TPanel>(this, "BulPanel");
  FNoListPanel = FormPart<TPanel>(this, "NoListPanel");
  FNoListLbl = FormPart<TLabel>(this, "NoListLbl");
  FNumStyle = FormPart<TComboBox>(this, "NumStyleCmbBx");
  FStart = FormPart<TUpDownEdit>(this, "StartAtUpDnEdt");
  FPrevLvlNum = FormPart<TComboBox>(this, "PrevLvlNumCmbBx");
  FFollowNum = FormPart<TComboBox>(this, "FollowNumCmbBx");
  FFollowBul = FormPart<TComboBox>(this, "FollowBulCmbBx");
  FNumAlign = FormPart<TComboBox>(this, "NumAlignCmbBx");
  FNumAt = FormPart<TUpDownEdit>(this, "NumAlignUpDnEdt");
  FParTextAt = FormPart<TUpDownEdit>(this, "IndentParTextUpDnEdt");
  FBulAt = FormPart<TUpDownEdit>(this, "IndentBulUpDnEdt");
  FTextAt = FormPart<TUpDownEdit>(this, "IndentTextUpDnEdt");
  FRestart = FormPart<TCheckBox>(this, "RestartChkBx");
  FLegal = FormPart<TCheckBox>(this, "LegalNumChkBx");
  FBulBox = FormPart<TPaintBox>(this, "BulPntBx");
  FPreview = FormPart<TPaintBox>(this, "PreviewPntBx");
  FBulFont = FormPart<TButton>(this, "BulFntBtn");
  FPicSize = FormPart<TButton>(this, "PicSizeBtn");
  FApplyToLbl = FormPart<TLabel>(this, "ApplyToLbl");
  FApplyTo = FormPart<TComboBox>(this, "ApplyToCmbBx");
  FStyleHint = FormPart<TLabel>(this, "StyleHintLbl");
  FGallery = FormPart<TListBox>(this, "LstBx");
  FGalleryTab = FormPart<TRadioButton>(this, "GalleryTabRadBtn");
  FStyleTabBtn = FormPart<TRadioButton>(this, "StyleTabRadBtn");
  SetPageSelector(FGalleryTab);
  SetPageSelector(FStyleTabBtn);

  // The level text editor takes the place between the start and the
  // insert-level-number rows.
  FText = new TLevelTextEdit(this);
  FText->SetParent(FNumPanel);
  // Centres the editor in the gap between the two rows. With the start edit at 40, 22 high, and
  // the next row at 100, this gives (40 + 22 + 100) / 2 - 11 = 70: the editor runs from 70 to 92,
  // with 8 free on both sides.
  const int32_t textTop = (FStart->Top() + FStart->Height() + FPrevLvlNum->Top()) / 2 - FStart->Height() / 2;
  FText->SetBounds(FPrevLvlNum->Left(), textTop, FPrevLvlNum->Width(), FStart->Height());
  PlaceInTabOrderAfter(FText, FormPart<TButton>(this, "FontBtn"));
  // Called by the editor for a placeholder's looks. The number shown is that level's start number,
  // written for the caret's paragraph. A bulleted level has no number form of its own, so it is
  // shown in Arabic, as a Legal one is. With no list, or the marker, there are no levels to read
  // and the text is "1".
  FText->OnDisplay = [this](int32_t level, TColor& colour, std::u16string& text) {
    colour = kPlaceholderColours[std::clamp(level, 0, ListLevelCount - 1)];
    text = FEdited && FEdited != UndefinedListMarker()
               ? DocLists(FDoc).ListNumberText(
                     DocSelection(FDoc).Caret.Pos.Par, FEdited->Levels[level].StartNumber,
                     FEdited->Levels[level].Legal || IsBulletNumberType(FEdited->Levels[level].NumberType)
                         ? ntArabic
                         : FEdited->Levels[level].NumberType)
               : std::u16string(u"1");
  };
  FText->OnChange = [this](TControl*) { LevelTextChanged(); };
  if (TLabel* label = FormPart<TLabel>(this, "TextLbl")) label->FocusControl = FText;

  // The items read 1 to 9, but their indexes, 0 to 8, are what SelectLevel receives.
  for (int32_t n = 1; n <= ListLevelCount; ++n) FLevels->AddItem(std::to_string(n));
  // The items keep the order of kListNumberStyles, because SelectNumberStyle is given the item's
  // index.
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kListNumberStyles)); ++i) {
    const TListNumberStyle& s = kListNumberStyles[i];
    // This entry's text is a format with three gaps, filled with the numbers 1, 2 and 3 as written
    // for the caret's paragraph. The numbers come as UTF-16 and the item text is UTF-8, hence the
    // conversion.
    if (s.Text == txtListStyleWords) {
      const int32_t par = DocSelection(FDoc).Caret.Pos.Par;
      FNumStyle->AddItem(::Format(Txt(s.Text), {Utf16ToUtf8(DocLists(FDoc).ListNumberText(par, 1, s.Type)),
                                                Utf16ToUtf8(DocLists(FDoc).ListNumberText(par, 2, s.Type)),
                                                Utf16ToUtf8(DocLists(FDoc).ListNumberText(par, 3, s.Type))}));
    } else {
      FNumStyle->AddItem(Txt(s.Text));
    }
  }
  for (TComboBox* box : {FNumStyle, FPrevLvlNum, FFollowNum, FFollowBul, FNumAlign, FApplyTo})
    box->SetStyle(TComboBoxStyle::csDropDownList);
  for (TComboBox* box : {FFollowNum, FFollowBul})
    for (uint16_t id : {txtListFollowTab, txtListFollowSpace, txtListFollowNothing}) box->AddItem(Txt(id));
  for (uint16_t id : {txtListNumAlignLeft, txtListNumAlignCenter, txtListNumAlignRight}) FNumAlign->AddItem(Txt(id));
  for (TUpDownEdit* e : {FNumAt, FParTextAt, FBulAt, FTextAt}) {
    e->UseMeasurementUnitTail();
    // The limits are converted to the current measurement unit, the unit these edits work in. The
    // lower one is negative, so an indent may go below zero by as much as it may go above.
    e->Min = ToCurrentUnit(-kMaxListIndent);
    e->Max = ToCurrentUnit(kMaxListIndent);
  }
  FStart->Min = 0;
  FStart->Max = kListMaxStart;
  FStart->Increment = 1;

  // Apply-to.
  const bool realList = list && list != UndefinedListMarker();
  // Without a real list there is nothing to choose a scope for. Clearing the flag hides the box
  // below and makes ApplyTo() answer latSelection.
  if (!realList) FFlags &= ~lfdApplyTo;
  if (FFlags & lfdApplyTo) {
    // The order of these two items must match latSelection (0) and latWholeList (1), because the
    // item index is compared with those constants.
    FApplyTo->AddItem(Txt(DocSelection(FDoc).HasSelection() ? txtListApplySelected : txtListApplyCurrent));
    FApplyTo->AddItem(Txt(txtListApplyWhole));
    // The queries below take a non-const pointer; the cast is there for them and the list is not
    // edited through it.
    TAutoList* own = const_cast<TAutoList*>(list);
    // Two cases leave no choice and disable the box: a style's list is fixed to the selection, and
    // a list that is already selected in full is fixed to the whole list. Otherwise the user may
    // choose, starting from the selection if there is one and from the whole list if there is just
    // a caret.
    if (DocLists(FDoc).IsStyleList(own)) {
      FApplyTo->SetItemIndex(latSelection);
      FApplyTo->SetEnabled(false);
    } else if (DocLists(FDoc).IsListSelected(own, -1)) {
      FApplyTo->SetItemIndex(latWholeList);
      FApplyTo->SetEnabled(false);
    } else {
      FApplyTo->SetItemIndex(DocSelection(FDoc).HasSelection() ? latSelection : latWholeList);
    }
  }
  FApplyToLbl->SetVisible(FFlags & lfdApplyTo);
  FApplyTo->SetVisible(FFlags & lfdApplyTo);

  // The working lists: the edited list's own kind from it, the others from
  // the gallery's defaults.
  const int editedKind = realList ? list->GetKind() : -1;
  // There is one working list for each kind. A kind without a gallery default gets a new list,
  // marked Simple unless it is the outline kind.
  for (int k = 0; k < 3; ++k) {
    if (k == editedKind) {
      FWorking[k] = CopyListInto(*list, FDoc);
    } else if (const TAutoList* def = GalleryDefaultList(k)) {
      FWorking[k] = CopyListInto(*def, FDoc);
    } else {
      FWorking[k] = NewAutoList();
      FWorking[k]->Simple = k != lkOutline;
    }
  }
  // FEdited does not own anything: it borrows from FWorking, or holds the shared marker, which
  // must not be treated as a list with levels.
  FEdited = realList ? FWorking[editedKind].get() : list == UndefinedListMarker() ? UndefinedListMarker() : nullptr;
  for (int b = 0; b < 2; ++b) {
    // The templates live for one pass of the loop, so their levels are copied by value into the
    // store. Index 0 takes the set asked for with true, index 1 the set asked for with false.
    const std::unique_ptr<TAutoList> templates = GalleryLevelTemplates(b == 0);
    for (int32_t n = 0; n < ListLevelCount; ++n) FStores[b][n] = templates->Levels[n];
  }
  // Comes after the template loop, which would otherwise overwrite what this stores from the
  // edited list.
  if (realList && editedKind == lkOutline) StoreOutlineLevels(*list);
  // The level counts for outline lists alone. A level of 12 becomes 8 for an outline list and 0
  // for a simple one.
  FLevel = realList && editedKind == lkOutline ? std::clamp(level, 0, ListLevelCount - 1) : 0;

  // Events.
  FLevels->OnSelect = [this](TListBox* box) { SelectLevel(box->ItemIndex()); };
  FBulLvl->OnClick = [this](TControl*) {
    if (!FUpdating) SetLevelType(true);
  };
  FNumLvl->OnClick = [this](TControl*) {
    if (!FUpdating) SetLevelType(false);
  };
  FNumStyle->OnChange = [this](TControl*) {
    if (!FUpdating) SelectNumberStyle(FNumStyle->ItemIndex());
  };
  FPrevLvlNum->OnChange = [this](TControl*) {
    // An index below 0 means that no item is selected, so there is no level to insert.
    if (!FUpdating && FPrevLvlNum->ItemIndex() >= 0) InsertLevelNumber(FPrevLvlNum->ItemIndex());
  };
  // One handler serves the combo boxes, edits and check boxes below; it passes on the control that
  // changed so that ControlsToLevel knows the cause.
  auto change = [this](TControl* c) {
    if (!FUpdating) ControlsToLevel(c);
  };
  for (TComboBox* box : {FFollowNum, FFollowBul, FNumAlign}) box->OnChange = change;
  for (TUpDownEdit* e : {FStart, FNumAt, FParTextAt, FBulAt, FTextAt}) e->OnChange = change;
  for (TCheckBox* box : {FRestart, FLegal}) box->OnClick = change;
  FormPart<TButton>(this, "SymbolBtn")->OnClick = [this](TControl*) { ChooseSymbol(); };
  FormPart<TButton>(this, "PictureBtn")->OnClick = [this](TControl*) { ChoosePicture(); };
  FormPart<TButton>(this, "FontBtn")->OnClick = [this](TControl*) { EditLabelFont(); };
  FBulFont->OnClick = [this](TControl*) { EditLabelFont(); };
  FPicSize->OnClick = [this](TControl*) { EditPictureSize(); };
  FPreview->OnPaint = [this](TControl*) { PaintPreview(); };
  FBulBox->OnPaint = [this](TControl*) { PaintBullet(); };
  FGallery->Style = TListBoxStyle::lbOwnerDrawFixed;
  // The gallery shows its lists side by side in four columns, each cell as
  // tall as the preview box; the list box and the dialog grow by what that
  // takes.
  FGallery->Columns = kGalleryColumns;
  FGallery->SetItemHeight(FPreview->Height());
  if (FFlags & lfdGallery) {
    // The box grows to hold one full row and is not made smaller. If a row needs 130 and the box
    // has 90, the box and the dialog both gain 40; if the box has 150, nothing changes.
    const int32_t grow = std::max(0, FGallery->HeightForRows(1) - FGallery->Height());
    FGallery->SetHeight(FGallery->Height() + grow);
    SetClientSize(ClientWidth(), ClientHeight() + grow);
    // The button row is rebuilt after the client size has changed, so that it is laid out for the
    // new size.
    if (TDlgButtons* row = DlgButtons()) row->Rebuild();
  }
  FGallery->OnDrawItem = [this](TListBox*, int index, const TRect& rect, uint32_t state) {
    PaintGalleryItem(index, rect, state);
  };
  FGallery->OnSelect = [this](TListBox*) { UpdateGalleryButtons(); };
  FGallery->OnDblClick = [this](TControl*) { ListBoxCommand(); };
  FGalleryTab->OnClick = [this](TControl*) {
    if (!FUpdating) ShowStyleTab(false);
  };
  FStyleTabBtn->OnClick = [this](TControl*) {
    if (!FUpdating) ShowStyleTab(true);
  };
  FStyleHint->SetCaption(Txt(txtListStyleLevelNote));

  // The commands join the program's while the dialog is open; the bars
  // show them.
  FCommands = std::make_unique<TDialogCommands>();
  FCommands->Ids = {lfcAddToGallery,   lfcLoad,      lfcNew,       lfcEdit,
                    lfcDelete,         lfcMoveLeft,  lfcMoveRight, lfcSetDefault,
                    lfcRestoreGallery, lfcAssociate, lfcDissociate};
  // These callbacks capture the form, so the command set must leave the host before the form goes;
  // the destructor sees to that.
  FCommands->Enabled = [this](int32_t id) { return CommandEnabled(id); };
  FCommands->Execute = [this](int32_t id) { ExecuteCommand(id); };
  GetDialogCommandBarHost().AddCommands(FCommands.get());
  if (FFlags & lfdGallery) {
    MakeCommandBars();
  } else {
    // Without the gallery the dialog ends above it.
    const int32_t cut = FGallery->Top() + FGallery->Height() - FormPart<TLabel>(this, "GalleryLbl")->Top();
    for (TControl* c : {static_cast<TControl*>(FGallery), static_cast<TControl*>(FormPart<TLabel>(this, "GalleryLbl")),
                        static_cast<TControl*>(FormPart<TPanel>(this, "LowerTabPanel"))})
      c->SetVisible(false);
    SetClientSize(ClientWidth(), ClientHeight() - cut);
    if (TDlgButtons* row = DlgButtons()) row->Rebuild();
  }
  RegisterPreviewSources();
  Refresh();
}

// The host registrations hold pointers into FCommands and FSources. They are withdrawn here, while
// both still exist, because members are destroyed after this body.
TListForm::~TListForm() {
  GetDialogCommandBarHost().RemoveCommands(FCommands.get());
  GetEnlargedPreviewHost().RemoveProvider(&FSources->Preview);
  GetEnlargedPreviewHost().RemoveProvider(&FSources->Gallery);
}

// The flag is tested first: the constructor clears it when there is no real list, and the box then
// has no items.
int32_t TListForm::ApplyTo() const {
  return (FFlags & lfdApplyTo) && FApplyTo->ItemIndex() == latWholeList ? latWholeList : latSelection;
}

// Moves the edited working list out to the caller; the other working lists go with the dialog. No
// list and the marker both give nil. FEdited is cleared, so a second call gives nil too, and
// Edited() must be read before this.
std::unique_ptr<TAutoList> TListForm::TakeResult() {
  if (!FEdited || FEdited == UndefinedListMarker()) return nullptr;
  for (auto& working : FWorking)
    if (working.get() == FEdited) {
      FEdited = nullptr;
      return std::move(working);
    }
  return nullptr;
}

// ------------------------------------------------------------ command bars

bool TListForm::EditsList() const { return FEdited && FEdited != UndefinedListMarker(); }

// The order of the tests carries the rules. Associate, dissociate and restore are answered first
// because they may run while the style tab is shown; the commands in the switch belong to the
// gallery tab and are refused there.
bool TListForm::CommandEnabled(int32_t id) const {
  if (!(FFlags & lfdGallery)) return false;
  TAutoList* list = HighlightedGalleryList();
  if (id == lfcAssociate) return FStyleTab && list;
  if (id == lfcDissociate) return FAssociated != nullptr;
  if (id == lfcRestoreGallery) return IsListGalleryCustomized();
  if (FStyleTab) return false;
  switch (id) {
    case lfcAddToGallery: return EditsList();
    // Tests the index and not the list, so the "(None)" entry, which has no list, can be loaded
    // too.
    case lfcLoad: return FGallery->ItemIndex() >= 0;
    case lfcNew: return true;
    case lfcEdit:
    case lfcDelete: return list != nullptr;
    case lfcSetDefault: return list && !IsGalleryDefault(list);
    case lfcMoveLeft:
    case lfcMoveRight: {
      if (!list) return false;
      // Moving works within the lists of one kind. If a kind holds A, B and C, then A cannot move
      // left and C cannot move right, whatever lists of other kinds stand beside them.
      const auto& kind = GalleryKindLists(list->GetKind());
      // front() and back() below need at least one element.
      if (kind.empty()) return false;
      return id == lfcMoveLeft ? kind.front() != list : kind.back() != list;
    }
    default: return false;
  }
}

// Tests the command again before running it, so a call for a disabled command does nothing. The
// buttons are updated afterwards because a command can change the highlighted item or the gallery,
// and with them what is enabled.
void TListForm::ExecuteCommand(int32_t id) {
  if (!CommandEnabled(id)) return;
  switch (id) {
    case lfcAddToGallery: AddToGallery(); break;
    case lfcLoad: LoadGalleryItem(); break;
    case lfcNew: NewGalleryItem(); break;
    case lfcEdit: EditGalleryItem(); break;
    case lfcDelete: DeleteGalleryItem(); break;
    case lfcMoveLeft: MoveGalleryItem(-1); break;
    case lfcMoveRight: MoveGalleryItem(1); break;
    case lfcSetDefault: SetGalleryItemDefault(); break;
    case lfcRestoreGallery: RestoreGallery(); break;
    case lfcAssociate: AssociateStyle(); break;
    case lfcDissociate: DissociateStyle(); break;
    default: return;
  }
  UpdateGalleryButtons();
}

// Searches the bars in turn and returns the first button found. A bar can be nil, either without
// the gallery or when the host made none.
TControl* TListForm::CommandButton(int32_t id) const {
  TDialogCommandBarHost& host = GetDialogCommandBarHost();
  for (TControl* bar : {FAddBar, FGalleryBar, FStyleBar})
    if (bar)
      if (TControl* button = host.BarButton(bar, id)) return button;
  return nullptr;
}

// Needs the gallery box at its final height, so the constructor enlarges the box before calling
// this. The host may return no bar, hence the test before each use.
void TListForm::MakeCommandBars() {
  TDialogCommandBarHost& host = GetDialogCommandBarHost();
  // "Add to List Gallery" at the right end of the kinds' row.
  const int32_t right = FPreview->Left() + FPreview->Width();
  FAddBar = host.MakeBar(this, "AddToGalleryBar", {lfcAddToGallery}, 0, 0, 1);
  if (FAddBar) {
    const int32_t kindsMiddle = FKinds[0]->Top() + FKinds[0]->Height() / 2;
    // Centres the bar on the row of kind buttons. With the row's middle at 20, a bar 26 high
    // starts at 7; one 50 high would start at -5 and is held at 0.
    FAddBar->SetBounds(right - FAddBar->Width(), std::max(0, kindsMiddle - FAddBar->Height() / 2), FAddBar->Width(),
                       FAddBar->Height());
  }
  // The gallery's bar and the style tab's, right-aligned beside the list
  // box, which gives them the room they take.
  FGalleryBar = host.MakeBar(this, "GalleryBar",
                             {dcbEmptySlot, lfcLoad, dcbNewRow, lfcNew, lfcEdit, lfcDelete, lfcSetDefault, lfcMoveLeft,
                              lfcMoveRight, dcbEmptySlot, lfcRestoreGallery},
                             0, FGallery->Top(), 2);
  // Takes the same place as the gallery's bar; Refresh shows one or the other, according to the
  // tab.
  FStyleBar = host.MakeBar(this, "StyleBar", {lfcAssociate, lfcDissociate}, 0, FGallery->Top(), 2);
  int32_t barLeft = right;
  for (TControl* bar : {FGalleryBar, FStyleBar})
    if (bar) {
      // Each bar is moved to the right edge and made at least as tall as the list box. barLeft
      // ends up at the left edge of the wider bar, so the list box clears both.
      bar->SetBounds(right - bar->Width(), FGallery->Top(), bar->Width(), std::max(bar->Height(), FGallery->Height()));
      barLeft = std::min(barLeft, bar->Left());
    }
  // With the right edge at 500, a widest bar of 80, a gap of 6 and the list box at 12, the width
  // becomes 420 - 6 - 12 = 402. It does not fall below 40, and without bars it stays unchanged.
  if (barLeft < right) FGallery->SetWidth(std::max(40, barLeft - ScaleByDpi(6) - FGallery->Left()));
}

// ------------------------------------------------------------ refresh

void TListForm::Refresh() {
  // Stays set until the controls are filled. A return added before the end would leave it set, and
  // the handlers would then ignore the user.
  FUpdating = true;
  const bool list = FEdited && FEdited != UndefinedListMarker();
  for (int k = 0; k < 3; ++k) {
    // With no list, or with mixed lists, no kind is checked.
    FKinds[k]->SetChecked(list && FEdited->GetKind() == k);
    FKinds[k]->SetVisible(!(FFlags & lfdFixedKind) || (list && FEdited->GetKind() == k));
  }
  const bool outline = list && !FEdited->IsSimple();
  // The test of list comes first because Lvl() needs a real list behind FEdited.
  const bool bullet = list && IsBulletNumberType(Lvl().NumberType);
  FNoListPanel->SetVisible(!list);
  if (!list) {
    // The texts mark their line breaks with CR; the label breaks at LF.
    const uint16_t id = FEdited                 ? txtNoListLbl2
                        : FStyle < 0            ? txtNoListLbl1
                        : FStyleFormats.empty() ? txtNoListLbl3
                                                : txtNoListLbl4;
    // In this branch a non-null FEdited can only be the marker, so its text stands for mixed
    // lists. Otherwise the text depends on whether a style is being edited and whether it has
    // style-controlled formats to offer.
    std::string text = Txt(id);
    std::replace(text.begin(), text.end(), '\r', '\n');
    FNoListLbl->SetCaption(text);
  }
  for (const char* name : {"LvlLbl", "LvlLstBx", "LvlTypePanel"}) Find<TControl>(name)->SetVisible(outline);
  FNumPanel->SetVisible(list && !bullet);
  FBulPanel->SetVisible(list && bullet);
  // Which level the style takes matters for an outline list.
  FStyleHint->SetVisible(outline && FStyle >= 0 && !FAssociated);
  // Runs for a real list only, since there is no level to show otherwise.
  if (list) FillLevelControls();
  if (FFlags & lfdGallery) {
    // The lower half: the gallery tab, or the style tab with the
    // style-controlled formats.
    const bool tabs = !FStyleFormats.empty();
    // The tab panel and the plain gallery label replace each other: tabs appear once EditStyle has
    // found style-controlled formats.
    FormPart<TPanel>(this, "LowerTabPanel")->SetVisible(tabs);
    FormPart<TLabel>(this, "GalleryLbl")->SetVisible(!tabs);
    FGalleryTab->SetChecked(!FStyleTab);
    FStyleTabBtn->SetChecked(FStyleTab);
    if (FAddBar) FAddBar->SetVisible(!FStyleTab && list);
    if (FGalleryBar) FGalleryBar->SetVisible(!FStyleTab);
    if (FStyleBar) FStyleBar->SetVisible(FStyleTab);
    // The list is filled before the buttons are updated, because what is enabled depends on the
    // highlighted item.
    FillGallery();
    UpdateGalleryButtons();
  }
  FUpdating = false;
  Repaint();
}

// ------------------------------------------------------------ OK and the commands

void TListForm::DlgButtonClick(TControl* sender) {
  // The base class runs first, since it sets the modal result tested next. If an edit fails
  // validation, OK is withdrawn and the dialog stays open; other results, such as Cancel, skip the
  // validation.
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() == mrOk && !ValidateChildEdits()) SetModalResult(mrNone);
}

// If the dialog is not confirmed, result, level and applyTo keep the values the caller gave them.
// A nil result after OK means no list, or that the mixed state was left as it was.
bool ExecuteListFormatDialog(TDoc& doc, const TAutoList* list, std::unique_ptr<TAutoList>& result, int32_t& level,
                             const std::string& caption, int32_t* applyTo, uint32_t flags) {
  TListForm dialog(nullptr, doc, list, level, caption, flags);
  if (dialog.ShowModal() != mrOk) return false;
  const TAutoList* edited = dialog.Edited();
  // The level is worked out before TakeResult, while the dialog still holds the list. With the
  // third level of an outline list current this gives 2; a simple list, no list or the marker
  // gives 0.
  level = edited && edited != UndefinedListMarker() && !edited->IsSimple() ? dialog.CurrentLevel() : 0;
  if (applyTo) *applyTo = dialog.ApplyTo();
  result = dialog.TakeResult();
  return true;
}

namespace {

// Here list and target are both input and output. The dialog works on a copy of list, so Cancel
// leaves both unchanged; OK replaces list, freeing the old one, and sets target to the document
// list that is to take the result, or nil.
bool StyleListFormatDialog(TDoc& doc, std::unique_ptr<TAutoList>& list, int32_t& level, const std::string& caption,
                           const TStyleList* styles, int32_t style, TAutoList*& target) {
  TListForm dialog(nullptr, doc, list.get(), level, caption, lfdGallery | lfdNoneEntry);
  // EditStyle must follow construction directly, before the dialog is shown. It receives target
  // while that still holds the list the style uses now.
  if (styles) dialog.EditStyle(*styles, style, target);
  if (dialog.ShowModal() != mrOk) return false;
  const TAutoList* edited = dialog.Edited();
  level = edited && edited != UndefinedListMarker() && !edited->IsSimple() ? dialog.CurrentLevel() : 0;
  target = dialog.ResultTarget();
  list = dialog.TakeResult();
  return true;
}

}  // namespace

// Hands the function above to the list operations, which open the dialog through it; this has to
// run before they need it.
void RegisterListFormatDialog() { SetListFormatDialog(StyleListFormatDialog); }
