#include "ui/dialogs/lists/ListFormatDialog.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/editing/lists/ListOperations.h"
#include "document/model/doc/Document.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/editing/clipboard/Paste.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DialogCommandBars.h"
#include "foundation/seams/EnlargedPreviews.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "foundation/files/FileUtils.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/lists/BulletPictureSizeDialog.h"
#include "ui/dialogs/lists/LevelTextEdit.h"
#include "ui/dialogs/symbols/SymbolDialog.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"
#include "ui/docwindow/lists/ListPreview.h"

namespace {

constexpr uint32_t kHelpContext = 15010, kFontHelpContext = 9000, kFontOptions = 5;
constexpr int32_t kMaxStart = 32767;
// The gallery list box shows this many lists side by side.
constexpr int32_t kGalleryColumns = 4;
// The optional caution shown when a style is associated with a format.
constexpr uint8_t kOptMsgStyleListCaution = 29;
// Placeholder colours of levels 1 to 9 (red in the low byte).
constexpr TColor kPlaceholderColours[ListLevelCount] = {0xC0C0C0, 0x00FFFF, 0x00FF00, 0xFF80FF, 0xFF99CC,
                                                        0xFFCC99, 0x00A6FF, 0x00CC99, 0x99CCFF};
// The items of the number style box: text and numbering type.
struct TNumberStyle {
  uint16_t Text;
  int32_t Type;
};
constexpr TNumberStyle kNumberStyles[] = {
    {txtNone, ntNone},
    {txtListStyleArabic, ntArabic},
    {txtListStyleUpperRoman, ntUpperRoman},
    {txtListStyleLowerRoman, ntLowerRoman},
    {txtListStyleUpperLetter, ntUpperLetter},
    {txtListStyleLowerLetter, ntLowerLetter},
    {txtListStyleWords, ntOrdinal},
    {txtListStyleWords, ntCardinalText},
    {txtListStyleWords, ntOrdinalText},
    {txtListStyleLeadingZero, ntArabicLeadingZero},
};
constexpr int32_t kNumberStyleCount = static_cast<int32_t>(std::size(kNumberStyles));

int IndexOfObject(const TListBox& box, const void* object) {
  for (int i = 0; i < box.Count(); ++i)
    if (box.Items().Objects(i) == object) return i;
  return -1;
}

bool IsAlnum(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80;
}

int32_t NumberFormatOf(int32_t type) {
  switch (type) {
    case ntUpperRoman: return nfUpperRoman;
    case ntLowerRoman: return nfLowerRoman;
    case ntUpperLetter: return nfUpperLetter;
    case ntLowerLetter: return nfLowerLetter;
    case ntArabicLeadingZero: return nfTwoDigits;
    default: return nfDecimal;
  }
}

int32_t Indent(const TListLevel& level, int prop) {
  const int32_t v = ParFormatGetProp(level.ParFormat, prop);
  return v == UndefinedProp ? 0 : v;
}

// The text position and the bullet (number) position of a level.
int32_t TextPosition(const TListLevel& level) { return Indent(level, ppLeftIndent); }
int32_t LabelPosition(const TListLevel& level) { return Indent(level, ppLeftIndent) + Indent(level, ppFirstIndent); }

std::unique_ptr<TAutoList> CopyInto(const TAutoList& source, TDoc& doc) {
  std::unique_ptr<TAutoList> copy = NewAutoList();
  copy->AssignToDoc(source, &doc);
  copy->Document = &doc;
  return copy;
}

}  // namespace

int32_t ListNumberStyleCount() { return kNumberStyleCount; }
int32_t ListNumberStyleType(int32_t index) {
  return index >= 0 && index < kNumberStyleCount ? kNumberStyles[index].Type : ntNone;
}

void InsertOwnPlaceholder(std::u16string& text, int32_t level) {
  const char16_t own = static_cast<char16_t>(level);
  if (text.find(own) != std::u16string::npos) return;
  if (!text.empty()) {
    const char16_t last = text.back();
    const bool closing = last >= 9 && !IsAlnum(last);
    if (closing && (text.size() == 1 || !IsAlnum(text[text.size() - 2]))) {
      text.insert(text.size() - 1, 1, own);
      return;
    }
  }
  text += own;
}

int32_t ShownStartNumber(int32_t type, int32_t start) {
  start = std::clamp(start, 0, kMaxStart);
  if (type >= ntUpperRoman && type <= ntOrdinalText && start == 0) start = 1;
  return start;
}

// What the preview box and each gallery cell last drew: whether the list
// was cut and how large it is whole.
struct TListForm::TPreviewSources {
  THoverPreviewProvider Preview, Gallery;
  TListPreviewInfo PreviewInfo;
  std::vector<TListPreviewInfo> GalleryInfos;
};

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
  const char* kindNames[3] = {"BulKindRadBtn", "NumKindRadBtn", "OutlKindRadBtn"};
  for (int k = 0; k < 3; ++k) {
    FKinds[k] = FormPart<TRadioButton>(this, kindNames[k]);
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

  // The level text editor takes the place between the start and the
  // insert-level-number rows.
  FText = new TLevelTextEdit(this);
  FText->SetParent(FNumPanel);
  const int32_t textTop = (FStart->Top() + FStart->Height() + FPrevLvlNum->Top()) / 2 - FStart->Height() / 2;
  FText->SetBounds(FPrevLvlNum->Left(), textTop, FPrevLvlNum->Width(), FStart->Height());
  FText->TabOrder = FPrevLvlNum->TabOrder;
  FText->OnDisplay = [this](int32_t level, TColor& colour, std::u16string& text) {
    colour = kPlaceholderColours[std::clamp(level, 0, ListLevelCount - 1)];
    text =
        FEdited && FEdited != UndefinedListMarker()
            ? FDoc.ListNumberText(FDoc.Caret.Pos.Par, FEdited->Levels[level].StartNumber,
                                  FEdited->Levels[level].Legal || IsBulletNumberType(FEdited->Levels[level].NumberType)
                                      ? ntArabic
                                      : FEdited->Levels[level].NumberType)
            : std::u16string(u"1");
  };
  FText->OnChange = [this](TControl*) { LevelTextChanged(); };
  if (TLabel* label = FormPart<TLabel>(this, "TextLbl")) label->FocusControl = FText;

  for (int32_t n = 1; n <= ListLevelCount; ++n) FLevels->AddItem(std::to_string(n));
  for (int32_t i = 0; i < kNumberStyleCount; ++i) {
    const TNumberStyle& s = kNumberStyles[i];
    if (s.Text == txtListStyleWords) {
      const int32_t par = FDoc.Caret.Pos.Par;
      FNumStyle->AddItem(::Format(Txt(s.Text), {Utf16ToUtf8(FDoc.ListNumberText(par, 1, s.Type)),
                                                Utf16ToUtf8(FDoc.ListNumberText(par, 2, s.Type)),
                                                Utf16ToUtf8(FDoc.ListNumberText(par, 3, s.Type))}));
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
    e->Min = ToCurrentUnit(-kMaxListIndent);
    e->Max = ToCurrentUnit(kMaxListIndent);
  }
  FStart->Min = 0;
  FStart->Max = kMaxStart;
  FStart->Increment = 1;

  // Apply-to.
  const bool realList = list && list != UndefinedListMarker();
  if (!realList) FFlags &= ~lfdApplyTo;
  if (FFlags & lfdApplyTo) {
    FApplyTo->AddItem(Txt(FDoc.HasSelection() ? txtListApplySelected : txtListApplyCurrent));
    FApplyTo->AddItem(Txt(txtListApplyWhole));
    TAutoList* own = const_cast<TAutoList*>(list);
    if (FDoc.IsStyleList(own)) {
      FApplyTo->SetItemIndex(latSelection);
      FApplyTo->SetEnabled(false);
    } else if (FDoc.IsListSelected(own, -1)) {
      FApplyTo->SetItemIndex(latWholeList);
      FApplyTo->SetEnabled(false);
    } else {
      FApplyTo->SetItemIndex(FDoc.HasSelection() ? latSelection : latWholeList);
    }
  }
  FApplyToLbl->SetVisible(FFlags & lfdApplyTo);
  FApplyTo->SetVisible(FFlags & lfdApplyTo);

  // The working lists: the edited list's own kind from it, the others from
  // the gallery's defaults.
  const int editedKind = realList ? list->GetKind() : -1;
  for (int k = 0; k < 3; ++k) {
    if (k == editedKind) {
      FWorking[k] = CopyInto(*list, FDoc);
    } else if (const TAutoList* def = GalleryDefaultList(k)) {
      FWorking[k] = CopyInto(*def, FDoc);
    } else {
      FWorking[k] = NewAutoList();
      FWorking[k]->Simple = k != lkOutline;
    }
  }
  FEdited = realList ? FWorking[editedKind].get() : list == UndefinedListMarker() ? UndefinedListMarker() : nullptr;
  for (int b = 0; b < 2; ++b) {
    const std::unique_ptr<TAutoList> templates = GalleryLevelTemplates(b == 0);
    for (int32_t n = 0; n < ListLevelCount; ++n) FStores[b][n] = templates->Levels[n];
  }
  if (realList && editedKind == lkOutline) StoreOutlineLevels(*list);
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
    if (!FUpdating && FPrevLvlNum->ItemIndex() >= 0) InsertLevelNumber(FPrevLvlNum->ItemIndex());
  };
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
    const int32_t grow = std::max(0, FGallery->HeightForRows(1) - FGallery->Height());
    FGallery->SetHeight(FGallery->Height() + grow);
    SetClientSize(ClientWidth(), ClientHeight() + grow);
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

TListForm::~TListForm() {
  GetDialogCommandBarHost().RemoveCommands(FCommands.get());
  GetEnlargedPreviewHost().RemoveProvider(&FSources->Preview);
  GetEnlargedPreviewHost().RemoveProvider(&FSources->Gallery);
}

namespace {

// The button stands inside the preview's bottom-right corner.
constexpr int32_t kButtonInset = 4;
// The value of the item record for the preview box (gallery cells: their
// index).
constexpr int32_t kPreviewBoxItem = -1;

bool FillPreviewItem(const TListPreviewInfo& info, TControl& control, const TRect& area, int32_t value,
                     TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor) {
  if (!info.Truncated || info.NeededWidth <= 0 || info.NeededHeight <= 0 || area.Right <= area.Left) return false;
  const int32_t inset = ScaleByDpi(kButtonInset), side = GetEnlargedPreviewHost().ButtonSide();
  const TPoint corner = control.ClientToScreen(TPoint{area.Right - inset, area.Bottom - inset});
  buttonPos = TPoint{corner.X - side, corner.Y - side};
  anchor = control.ClientToScreen(TPoint{area.Left, area.Top});
  item = TFullPreviewItem{};
  item.HasPreview = 1;
  item.Right = info.NeededWidth;
  item.Bottom = info.NeededHeight;
  item.Offset = info.FirstOffset;
  item.Value = value;
  return true;
}

}  // namespace

void TListForm::RegisterPreviewSources() {
  FSources->Preview.Control = FPreview;
  FSources->Preview.HitTest = [this](TPoint screen, TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor) {
    return PreviewHitTest(screen, buttonPos, item, anchor);
  };
  FSources->Preview.PaintPreview = [this](TCanvas& canvas, const TFullPreviewItem& item) {
    PaintFullPreview(canvas, item);
  };
  FSources->Gallery.Control = FGallery;
  FSources->Gallery.HitTest = [this](TPoint screen, TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor) {
    return GalleryHitTest(screen, buttonPos, item, anchor);
  };
  FSources->Gallery.PaintPreview = FSources->Preview.PaintPreview;
  GetEnlargedPreviewHost().AddProvider(&FSources->Preview);
  if (FFlags & lfdGallery) GetEnlargedPreviewHost().AddProvider(&FSources->Gallery);
}

bool TListForm::PreviewHitTest(TPoint screen, TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor) {
  if (!FPreview->Visible() || !FEdited || FEdited == UndefinedListMarker()) return false;
  const TPoint p = FPreview->ScreenToClient(screen);
  if (p.X < 0 || p.Y < 0 || p.X >= FPreview->Width() || p.Y >= FPreview->Height()) return false;
  const TRect area{1, 1, FPreview->Width() - 1, FPreview->Height() - 1};
  return FillPreviewItem(FSources->PreviewInfo, *FPreview, area, kPreviewBoxItem, buttonPos, item, anchor);
}

bool TListForm::GalleryHitTest(TPoint screen, TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor) {
  if (!FGallery->Visible()) return false;
  const TPoint p = FGallery->ScreenToClient(screen);
  const int32_t row = FGallery->ItemAtPos(p.X, p.Y);
  if (row < 0 || row >= FGallery->Count() || row >= static_cast<int32_t>(FSources->GalleryInfos.size()) ||
      !FGallery->Items().Objects(row))
    return false;
  const TRect r = FGallery->ItemRect(row);
  const TRect area{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
  return FillPreviewItem(FSources->GalleryInfos[static_cast<size_t>(row)], *FGallery, area, row, buttonPos, item,
                         anchor);
}

void TListForm::PaintFullPreview(TCanvas& canvas, const TFullPreviewItem& item) {
  const TRect rect{1, 1, 1 + item.Right - item.Left, 1 + item.Bottom - item.Top};
  if (item.Value == kPreviewBoxItem) {
    if (!FEdited || FEdited == UndefinedListMarker()) return;
    GenerateListPreview(FEdited, FLevel, &FDoc, 0xFFFFFF, nullptr, FPreviewOptions.get(), 0, kAutoPreviewRows, rect,
                        canvas);
    return;
  }
  if (item.Value < 0 || item.Value >= FGallery->Count()) return;
  auto* list = static_cast<TAutoList*>(FGallery->Items().Objects(item.Value));
  if (!list) return;
  GenerateListPreview(list, 0, FStyleTab ? &FDoc : ListGalleryDoc(), 0xFFFFFF, nullptr, nullptr,
                      !FStyleTab && IsGalleryDefault(list) ? lpfDefaultMark : 0, kAutoPreviewRows, rect, canvas);
}

TListLevel& TListForm::Lvl() { return FEdited->Levels[FEdited->MapLevel(FLevel)]; }

int32_t TListForm::ApplyTo() const {
  return (FFlags & lfdApplyTo) && FApplyTo->ItemIndex() == latWholeList ? latWholeList : latSelection;
}

std::unique_ptr<TAutoList> TListForm::TakeResult() {
  if (!FEdited || FEdited == UndefinedListMarker()) return nullptr;
  for (auto& working : FWorking)
    if (working.get() == FEdited) {
      FEdited = nullptr;
      return std::move(working);
    }
  return nullptr;
}

void TListForm::StoreOutlineLevels(const TAutoList& list) {
  for (int32_t n = 0; n < ListLevelCount; ++n) {
    const TListLevel& level = list.Levels[n];
    FStores[IsBulletNumberType(level.NumberType) ? 0 : 1][n] = level;
  }
}

void TListForm::SelectKind(int kind) {
  if (kind < 0 || kind > 2) return;
  FEdited = FWorking[kind].get();
  if (kind != lkOutline) FLevel = 0;
  Refresh();
}

void TListForm::SelectLevel(int32_t level) {
  if (!FEdited || FEdited == UndefinedListMarker() || FEdited->IsSimple()) return;
  FLevel = std::clamp(level, 0, ListLevelCount - 1);
  Refresh();
}

void TListForm::SetLevelType(bool bulleted) {
  if (!FEdited || FEdited == UndefinedListMarker() || FEdited->IsSimple()) return;
  TListLevel& level = Lvl();
  const bool was = IsBulletNumberType(level.NumberType);
  if (was == bulleted) return;
  FStores[was ? 0 : 1][FLevel] = level;
  level = FStores[bulleted ? 0 : 1][FLevel];
  Refresh();
}

void TListForm::SelectNumberStyle(int32_t index) {
  if (!FEdited || FEdited == UndefinedListMarker()) return;
  TListLevel& level = Lvl();
  const int32_t type = ListNumberStyleType(index);
  level.NumberType = type;
  const char16_t own = static_cast<char16_t>(FLevel);
  if (type == ntNone)
    std::erase(level.LevelText, own);
  else
    InsertOwnPlaceholder(level.LevelText, FLevel);
  level.StartNumber = ShownStartNumber(type, level.StartNumber);
  Refresh();
}

void TListForm::LevelTextChanged() {
  if (FUpdating || !FEdited || FEdited == UndefinedListMarker()) return;
  TListLevel& level = Lvl();
  level.LevelText = FText->LevelText();
  if (level.LevelText.find(static_cast<char16_t>(FLevel)) == std::u16string::npos && level.NumberType != ntNone) {
    level.NumberType = ntNone;
    FUpdating = true;
    FNumStyle->SetItemIndex(0);
    FStart->SetEnabled(false);
    FUpdating = false;
  }
  Repaint();
}

void TListForm::InsertLevelNumber(int32_t level) {
  if (!FEdited || FEdited == UndefinedListMarker()) return;
  FText->InsertPlaceholder(level);
  TListLevel& own = Lvl();
  own.LevelText = FText->LevelText();
  if (own.LevelText.find(static_cast<char16_t>(FLevel)) != std::u16string::npos && own.NumberType == ntNone) {
    own.NumberType = ntArabic;
    own.StartNumber = ShownStartNumber(ntArabic, own.StartNumber);
  }
  const int32_t caret = FText->Caret();
  Refresh();
  FText->SetCaret(caret);
  FUpdating = true;
  FPrevLvlNum->SetItemIndex(-1);
  FUpdating = false;
}

void TListForm::ControlsToLevel(TControl* cause) {
  if (!FEdited || FEdited == UndefinedListMarker()) return;
  TListLevel& level = Lvl();
  auto setText = [&](int32_t position) {
    const int32_t label = LabelPosition(level);
    ParFormatSetProp(level.ParFormat, ppLeftIndent, position);
    ParFormatSetProp(level.ParFormat, ppFirstIndent, label - position);
  };
  auto setLabel = [&](int32_t position) {
    ParFormatSetProp(level.ParFormat, ppFirstIndent, position - TextPosition(level));
    if (ParFormatGetProp(level.ParFormat, ppLeftIndent) == UndefinedProp)
      ParFormatSetProp(level.ParFormat, ppLeftIndent, 0);
  };
  if (cause == FStart) {
    if (FStart->IsValid()) level.StartNumber = FStart->Value();
  } else if (cause == FFollowNum || cause == FFollowBul) {
    const int i = static_cast<TComboBox*>(cause)->ItemIndex();
    if (i >= 0) level.Follow = static_cast<uint8_t>(i);
  } else if (cause == FNumAlign) {
    if (FNumAlign->ItemIndex() >= 0) level.Alignment = static_cast<uint8_t>(FNumAlign->ItemIndex());
  } else if (cause == FNumAt || cause == FBulAt) {
    auto* e = static_cast<TUpDownEdit*>(cause);
    if (e->IsValid() && !e->Blank()) setLabel(e->GetValueInTwips());
  } else if (cause == FParTextAt || cause == FTextAt) {
    auto* e = static_cast<TUpDownEdit*>(cause);
    if (e->IsValid() && !e->Blank()) setText(e->GetValueInTwips());
  } else if (cause == FRestart) {
    level.NoRestart = FRestart->Checked() ? 0 : 1;
  } else if (cause == FLegal) {
    level.Legal = FLegal->Checked() ? 1 : 0;
    FNumStyle->SetEnabled(!level.Legal);
  }
  Repaint();
}

void TListForm::ChooseSymbol() {
  if (!FEdited || FEdited == UndefinedListMarker()) return;
  if (ChooseBulletSymbol(Lvl())) Refresh();
}

void TListForm::ChoosePicture() {
  if (!FEdited || FEdited == UndefinedListMarker()) return;
  if (ChooseBulletPicture(FDoc, Lvl())) Refresh();
}

bool ChooseBulletSymbol(TListLevel& level) {
  const int32_t font = level.CharFormat[cpFont];
  const TRegFont* reg = font == UndefinedProp ? nullptr : RegFontFromHandle(font);
  std::u16string name = reg ? reg->Name : std::u16string(u"Arial");
  const int32_t code = PickSymbol(name, level.LevelText.empty() ? 32 : level.LevelText[0], nullptr, 1);
  if (code <= 0 || code > 0xFFFF) return false;
  level.LevelText.assign(1, static_cast<char16_t>(code));
  if (const TRegFont* chosen = FindFontByName(name, DEFAULT_CHARSET)) level.CharFormat[cpFont] = chosen->Handle;
  level.Picture.reset();
  return true;
}

bool ChooseBulletPicture(TDoc& doc, TListLevel& level) {
  // The picture dialog: its preview shows the picture scaled to fit.
  std::unique_ptr<TOpenDialog> pictures = NewFileDialog(false, TFileDialogKind::fdkPictures);
  TOpenDialog& dialog = *pictures;
  dialog.Filter = Txt(txtListPictureFilter);
  if (!GeneralOptions.LastBulPic.empty() && FileExists(GeneralOptions.LastBulPic)) {
    dialog.FileName = Utf8ToUtf16(GeneralOptions.LastBulPic);
  }
  if (!dialog.Execute()) return false;
  const std::string path = Utf16ToUtf8(dialog.FileName);
  GeneralOptions.LastBulPic = path;
  TShape* shape = doc.LoadPictureFile(path, pfkDetect, lpKeepPng);
  if (!shape) return false;
  auto bullet = std::make_shared<TPictureBullet>();
  const std::string bytes = shape->Picture->ReadBytes();
  bullet->Data.assign(bytes.begin(), bytes.end());
  bullet->Width = shape->Props.PictureWidth;
  bullet->Height = shape->Props.PictureHeight;
  bullet->Shape = shape->Handle();
  level.Picture = std::move(bullet);
  return true;
}

void TListForm::EditLabelFont() {
  if (!FEdited || FEdited == UndefinedListMarker()) return;
  TCharFormat format = Lvl().CharFormat;
  if (!ExecuteFontFormatDialog(format, kFontOptions, kFontHelpContext)) return;
  Lvl().CharFormat = format;
  Refresh();
}

void TListForm::EditPictureSize() {
  if (!FEdited || FEdited == UndefinedListMarker() || !Lvl().Picture) return;
  if (ExecuteBulletPictureSizeDialog(*FEdited, FLevel, &FDoc, FPreviewOptions.get(), 0)) Repaint();
}

TAutoList* TListForm::HighlightedGalleryList() const {
  const int i = FGallery->ItemIndex();
  if (i < 0 || i >= FGallery->Count()) return nullptr;
  return static_cast<TAutoList*>(FGallery->Items().Objects(i));
}

void TListForm::LoadGalleryItem() {
  const int i = FGallery->ItemIndex();
  if (i < 0) return;
  TAutoList* chosen = HighlightedGalleryList();
  if (!chosen) {
    FEdited = nullptr;
    FAssociated = nullptr;
    Refresh();
    return;
  }
  const int kind = chosen->GetKind();
  FWorking[kind] = CopyInto(*chosen, FDoc);
  FEdited = FWorking[kind].get();
  if (kind == lkOutline)
    StoreOutlineLevels(*FEdited);
  else
    FLevel = 0;
  Refresh();
}

void TListForm::AddToGallery() {
  if (!FEdited || FEdited == UndefinedListMarker() || !ValidateChildEdits()) return;
  const int32_t found = FindInGallery(*FEdited);
  if (found >= 0) {
    // The equal list is shown and selected first.
    TAutoList* same = ListGalleryDoc()->GetAutoList(found);
    const int index = IndexOfObject(*FGallery, same);
    if (index >= 0) {
      FGallery->SetItemIndex(index);
      const int top = FGallery->TopIndex();
      const int shown = std::max(1, FGallery->VisibleItemCount());
      if (index < top || index >= top + shown) FGallery->SetTopIndex(index);
      UpdateGalleryButtons();
    }
    if (ShowMessageBox(Txt(txtListGalleryDuplicate), mkConfirm, mbYesNo) != idYes) return;
  }
  TAutoList* added = AddGalleryList(CopyInto(*FEdited, *ListGalleryDoc()));
  GalleryChanged();
  FillGallery();
  const int index = IndexOfObject(*FGallery, added);
  if (index >= 0) FGallery->SetItemIndex(index);
  UpdateGalleryButtons();
}

void TListForm::GalleryChanged() {
  MarkGalleryChanged();
  if (TDlgButtons* row = DlgButtons())
    if (TDlgButton* cancel = row->Button(dbkCancel)) cancel->SetCaption(Txt(txtListDialogClose));
}

void TListForm::NewGalleryItem() {
  TDoc* gallery = ListGalleryDoc();
  if (!gallery) return;
  const bool edited = FEdited && FEdited != UndefinedListMarker();
  const int kind = edited ? FEdited->GetKind() : lkSimpleBulleted;
  const TAutoList* base = GalleryDefaultList(kind);
  std::unique_ptr<TAutoList> start = base ? CopyInto(*base, *gallery) : NewAutoList();
  if (!base) start->Simple = kind != lkOutline;
  std::unique_ptr<TAutoList> result;
  int32_t level = FLevel;
  if (!ExecuteListFormatDialog(*gallery, start.get(), result, level, Txt(txtNewListFormatCaption), nullptr,
                               edited ? lfdFixedKind : 0) ||
      !result)
    return;
  TAutoList* added = AddGalleryList(CopyInto(*result, *gallery));
  GalleryChanged();
  FillGallery();
  const int index = IndexOfObject(*FGallery, added);
  if (index >= 0) FGallery->SetItemIndex(index);
  UpdateGalleryButtons();
}

void TListForm::EditGalleryItem() {
  TAutoList* list = HighlightedGalleryList();
  TDoc* gallery = ListGalleryDoc();
  if (!list || !gallery) return;
  std::unique_ptr<TAutoList> result;
  int32_t level = list->IsSimple() ? 0 : FLevel;
  if (!ExecuteListFormatDialog(*gallery, list, result, level, Txt(txtEditListFormatCaption), nullptr, lfdFixedKind) ||
      !result)
    return;
  // The gallery list keeps its place; its levels become the edited ones,
  // whose pictures the nested dialog registered in the gallery.
  list->Assign(*result);
  GalleryChanged();
  FGallery->Invalidate();
  UpdateGalleryButtons();
}

void TListForm::DeleteGalleryItem() {
  TAutoList* list = HighlightedGalleryList();
  if (!list) return;
  if (IsGalleryDefault(list)) {
    const uint16_t names[3] = {txtListKindSimpleBulleted, txtListKindSimpleNumbered, txtListKindOutline};
    InfoMsg(::Format(Txt(txtListGalleryNoDeleteDefault), {Txt(names[std::clamp(list->GetKind(), 0, 2)])}));
    return;
  }
  if (ShowMessageBox(Txt(txtListGalleryConfirmDelete), mkConfirm, mbYesNo) != idYes) return;
  int index = FGallery->ItemIndex();
  (void)DeleteGalleryList(list);
  FillGallery();
  FGallery->SetItemIndex(std::min(index, FGallery->Count() - 1));
  GalleryChanged();
  UpdateGalleryButtons();
}

void TListForm::SetGalleryItemDefault() {
  TAutoList* list = HighlightedGalleryList();
  if (!list) return;
  SetGalleryDefault(list);
  GalleryChanged();
  FGallery->Invalidate();
  UpdateGalleryButtons();
}

void TListForm::MoveGalleryItem(int step) {
  TAutoList* list = HighlightedGalleryList();
  if (!list || !MoveGalleryList(list, step)) return;
  GalleryChanged();
  const int top = FGallery->TopIndex();
  FillGallery();
  FGallery->SetTopIndex(top);
  const int index = IndexOfObject(*FGallery, list);
  if (index >= 0) FGallery->SetItemIndex(index);
  UpdateGalleryButtons();
}

void TListForm::RestoreGallery() {
  if (!IsListGalleryCustomized()) return;
  if (ShowMessageBox(Txt(txtListGalleryConfirmRestore), mkConfirm, mbYesNo) != idYes) return;
  RestoreDefaultListGallery();
  if (TDlgButtons* row = DlgButtons())
    if (TDlgButton* cancel = row->Button(dbkCancel)) cancel->SetCaption(Txt(txtListDialogClose));
  // The lists the dialog showed are gone: the working lists were copies.
  Refresh();
}

void TListForm::FillGallery() {
  FGallery->Clear();
  if (FStyleTab) {
    for (TAutoList* format : FStyleFormats) FGallery->AddItem(std::string(), format);
    FGallery->SetItemIndex(IndexOfObject(*FGallery, FAssociated));
    return;
  }
  if (FFlags & lfdNoneEntry) FGallery->AddItem(Txt(txtNone), nullptr);
  TDoc* gallery = ListGalleryDoc();
  if (!gallery) return;
  const bool list = FEdited && FEdited != UndefinedListMarker();
  for (int32_t i = 0; i < gallery->AutoListCount(); ++i) {
    TAutoList* item = gallery->GetAutoList(i);
    if (list && item->GetKind() != FEdited->GetKind()) continue;
    FGallery->AddItem(std::to_string(i), item);
  }
}

bool TListForm::EditsList() const { return FEdited && FEdited != UndefinedListMarker(); }

bool TListForm::CommandEnabled(int32_t id) const {
  if (!(FFlags & lfdGallery)) return false;
  TAutoList* list = HighlightedGalleryList();
  if (id == lfcAssociate) return FStyleTab && list;
  if (id == lfcDissociate) return FAssociated != nullptr;
  if (id == lfcRestoreGallery) return IsListGalleryCustomized();
  if (FStyleTab) return false;
  switch (id) {
    case lfcAddToGallery: return EditsList();
    case lfcLoad: return FGallery->ItemIndex() >= 0;
    case lfcNew: return true;
    case lfcEdit:
    case lfcDelete: return list != nullptr;
    case lfcSetDefault: return list && !IsGalleryDefault(list);
    case lfcMoveLeft:
    case lfcMoveRight: {
      if (!list) return false;
      const auto& kind = GalleryKindLists(list->GetKind());
      if (kind.empty()) return false;
      return id == lfcMoveLeft ? kind.front() != list : kind.back() != list;
    }
    default: return false;
  }
}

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

TControl* TListForm::CommandButton(int32_t id) const {
  TDialogCommandBarHost& host = GetDialogCommandBarHost();
  for (TControl* bar : {FAddBar, FGalleryBar, FStyleBar})
    if (bar)
      if (TControl* button = host.BarButton(bar, id)) return button;
  return nullptr;
}

void TListForm::MakeCommandBars() {
  TDialogCommandBarHost& host = GetDialogCommandBarHost();
  // "Add to List Gallery" at the right end of the kinds' row.
  const int32_t right = FPreview->Left() + FPreview->Width();
  FAddBar = host.MakeBar(this, "AddToGalleryBar", {lfcAddToGallery}, 0, 0, 1);
  if (FAddBar) {
    const int32_t kindsMiddle = FKinds[0]->Top() + FKinds[0]->Height() / 2;
    FAddBar->SetBounds(right - FAddBar->Width(), std::max(0, kindsMiddle - FAddBar->Height() / 2), FAddBar->Width(),
                       FAddBar->Height());
  }
  // The gallery's bar and the style tab's, right-aligned beside the list
  // box, which gives them the room they take.
  FGalleryBar = host.MakeBar(this, "GalleryBar",
                             {dcbEmptySlot, lfcLoad, dcbNewRow, lfcNew, lfcEdit, lfcDelete, lfcSetDefault, lfcMoveLeft,
                              lfcMoveRight, dcbEmptySlot, lfcRestoreGallery},
                             0, FGallery->Top(), 2);
  FStyleBar = host.MakeBar(this, "StyleBar", {lfcAssociate, lfcDissociate}, 0, FGallery->Top(), 2);
  int32_t barLeft = right;
  for (TControl* bar : {FGalleryBar, FStyleBar})
    if (bar) {
      bar->SetBounds(right - bar->Width(), FGallery->Top(), bar->Width(), std::max(bar->Height(), FGallery->Height()));
      barLeft = std::min(barLeft, bar->Left());
    }
  if (barLeft < right) FGallery->SetWidth(std::max(40, barLeft - ScaleByDpi(6) - FGallery->Left()));
}

void TListForm::UpdateGalleryButtons() {
  TDialogCommandBarHost& host = GetDialogCommandBarHost();
  for (TControl* bar : {FAddBar, FGalleryBar, FStyleBar})
    if (bar && bar->Visible()) host.UpdateBar(bar);
  if (TControl* button = CommandButton(lfcSetDefault))
    if (TAutoList* list = HighlightedGalleryList(); list && !FStyleTab) {
      const uint16_t names[3] = {txtListKindSimpleBulleted, txtListKindSimpleNumbered, txtListKindOutline};
      button->Hint = ::Format(Txt(txtListSetDefaultHint), {Txt(names[std::clamp(list->GetKind(), 0, 2)])});
    }
}

void TListForm::FillLevelControls() {
  TListLevel& level = Lvl();
  const bool bullet = IsBulletNumberType(level.NumberType);
  const bool outline = !FEdited->IsSimple();
  FLevels->SetItemIndex(outline ? FLevel : -1);
  FBulLvl->SetChecked(bullet);
  FNumLvl->SetChecked(!bullet);
  if (bullet) {
    FBulBox->Invalidate();
    FBulFont->SetEnabled(!level.Picture);
    FPicSize->SetEnabled(level.Picture != nullptr);
    FFollowBul->SetItemIndex(std::min<int>(level.Follow, 2));
    FBulAt->SetValueInTwips(LabelPosition(level));
    FTextAt->SetValueInTwips(TextPosition(level));
    return;
  }
  int32_t style = 0;
  for (int32_t i = 0; i < kNumberStyleCount; ++i)
    if (kNumberStyles[i].Type == level.NumberType) style = i;
  FNumStyle->SetItemIndex(style);
  FNumStyle->SetEnabled(!level.Legal);
  // Files may hold numbers the controls cannot show: they are shown within
  // the range and kept as they are until the user changes them.
  // A stored 0 of a type that counts from 1 is raised to 1.
  if (level.StartNumber == 0) level.StartNumber = ShownStartNumber(level.NumberType, 0);
  FStart->SetNumberFormat(NumberFormatOf(level.NumberType));
  FStart->SetValue(ShownStartNumber(level.NumberType, level.StartNumber));
  FStart->SetEnabled(level.NumberType != ntNone);
  std::u16string text = level.LevelText.substr(0, kMaxLevelTextCells);
  for (char16_t& c : text)
    if (c <= 8 && c > ListLevelCount - 1) c = u'?';
  FText->SetLevelText(text);
  const size_t own = text.find(static_cast<char16_t>(FLevel));
  FText->SetCaret(own == std::u16string::npos ? 0 : static_cast<int32_t>(own));
  FPrevLvlNum->Clear();
  for (int32_t n = 1; n <= FLevel + 1; ++n) FPrevLvlNum->AddItem(::Format(Txt(txtListLevelItem), {n}));
  FPrevLvlNum->SetItemIndex(-1);
  FFollowNum->SetItemIndex(std::min<int>(level.Follow, 2));
  FRestart->SetChecked(level.NoRestart == 0);
  FLegal->SetChecked(level.Legal != 0);
  FNumAlign->SetItemIndex(std::min<int>(level.Alignment, 2));
  FNumAt->SetValueInTwips(LabelPosition(level));
  FParTextAt->SetValueInTwips(TextPosition(level));
  FRestart->SetVisible(outline && FLevel > 0);
  FLegal->SetVisible(outline);
  for (const char* name : {"PrevLvlNumLbl", "PrevLvlNumCmbBx"}) Find<TControl>(name)->SetVisible(outline);
}

void TListForm::Refresh() {
  FUpdating = true;
  const bool list = FEdited && FEdited != UndefinedListMarker();
  for (int k = 0; k < 3; ++k) {
    FKinds[k]->SetChecked(list && FEdited->GetKind() == k);
    FKinds[k]->SetVisible(!(FFlags & lfdFixedKind) || (list && FEdited->GetKind() == k));
  }
  const bool outline = list && !FEdited->IsSimple();
  const bool bullet = list && IsBulletNumberType(Lvl().NumberType);
  FNoListPanel->SetVisible(!list);
  if (!list) {
    // The texts mark their line breaks with CR; the label breaks at LF.
    const uint16_t id = FEdited                 ? txtNoListLbl2
                        : FStyle < 0            ? txtNoListLbl1
                        : FStyleFormats.empty() ? txtNoListLbl3
                                                : txtNoListLbl4;
    std::string text = Txt(id);
    std::replace(text.begin(), text.end(), '\r', '\n');
    FNoListLbl->SetCaption(text);
  }
  for (const char* name : {"LvlLbl", "LvlLstBx", "LvlTypePanel"}) Find<TControl>(name)->SetVisible(outline);
  FNumPanel->SetVisible(list && !bullet);
  FBulPanel->SetVisible(list && bullet);
  // Which level the style takes matters for an outline list.
  FStyleHint->SetVisible(outline && FStyle >= 0 && !FAssociated);
  if (list) FillLevelControls();
  if (FFlags & lfdGallery) {
    // The lower half: the gallery tab, or the style tab with the
    // style-controlled formats.
    const bool tabs = !FStyleFormats.empty();
    FormPart<TPanel>(this, "LowerTabPanel")->SetVisible(tabs);
    FormPart<TLabel>(this, "GalleryLbl")->SetVisible(!tabs);
    FGalleryTab->SetChecked(!FStyleTab);
    FStyleTabBtn->SetChecked(FStyleTab);
    if (FAddBar) FAddBar->SetVisible(!FStyleTab && list);
    if (FGalleryBar) FGalleryBar->SetVisible(!FStyleTab);
    if (FStyleBar) FStyleBar->SetVisible(FStyleTab);
    FillGallery();
    UpdateGalleryButtons();
  }
  FUpdating = false;
  Repaint();
}

void TListForm::Repaint() {
  FPreview->Invalidate();
  FBulBox->Invalidate();
}

void TListForm::PaintPreview() {
  TCanvas& c = FPreview->Canvas();
  const TRect r{0, 0, FPreview->Width(), FPreview->Height()};
  FSources->PreviewInfo = TListPreviewInfo{};
  GenerateListPreview(FEdited, FLevel, &FDoc, 0xFFFFFF, &FSources->PreviewInfo, FPreviewOptions.get(), 0,
                      kAutoPreviewRows, {1, 1, r.Right - 1, r.Bottom - 1}, c);
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = InterfaceColors.Dimmed;
  c.FrameRect(r);
}

void TListForm::PaintBullet() {
  if (!FEdited || FEdited == UndefinedListMarker()) return;
  TCanvas& c = FBulBox->Canvas();
  const TRect r{0, 0, FBulBox->Width(), FBulBox->Height()};
  GenerateListPreview(FEdited, FLevel, &FDoc, 0xFFFFFF, nullptr, FPreviewOptions.get(), lpfLabelOnly, 1,
                      {1, 1, r.Right - 1, r.Bottom - 1}, c);
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = InterfaceColors.Dimmed;
  c.FrameRect(r);
}

void TListForm::PaintGalleryItem(int index, const TRect& rect, uint32_t state) {
  TCanvas& c = FGallery->Canvas();
  auto* list = static_cast<TAutoList*>(FGallery->Items().Objects(index));
  const TColor frame = (state & odSelected) ? InterfaceColors.Highlight : InterfaceColors.Surface;
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = frame;
  c.FillRect(rect);
  const TRect inner{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
  std::vector<TListPreviewInfo>& infos = FSources->GalleryInfos;
  if (index >= 0 && static_cast<size_t>(index) >= infos.size()) infos.resize(static_cast<size_t>(index) + 1);
  TListPreviewInfo* info = index >= 0 ? &infos[static_cast<size_t>(index)] : nullptr;
  if (info) *info = TListPreviewInfo{};
  GenerateListPreview(list ? list : nullptr, 0, FStyleTab ? &FDoc : ListGalleryDoc(), 0xFFFFFF, info, nullptr,
                      list && !FStyleTab && IsGalleryDefault(list) ? lpfDefaultMark : 0, kAutoPreviewRows, inner, c);
  if (!list) {
    // "(None)": the entry's own text over the preview's "(No list)".
    c.Brush.Color = 0xFFFFFF;
    c.FillRect(inner);
    c.Brush.Style = TBrushStyle::bsClear;
    c.Font = FGallery->Font();
    c.Font.Color = InterfaceColors.Text;
    const std::string text = Txt(txtNone);
    c.TextOut(inner.Left + (inner.Width() - c.TextWidth(text)) / 2,
              inner.Top + (inner.Height() - c.TextHeight(text)) / 2, text);
  }
}

void TListForm::EditStyle(const TStyleList& styles, int32_t style, TAutoList* current) {
  if (!styles.IsValidIndex(style)) return;
  FStyle = style;
  FStyleName = styles.Style(style)->DisplayName;
  FPreviewOptions->Style = style;
  FStyleFormats.clear();
  for (int32_t i = 0; i < styles.Count(); ++i) {
    if (i == style) continue;
    const int32_t handle = ParFormatGetProp(styles.Style(i)->ParFormat, ppList);
    if (handle == UndefinedProp || handle == 0) continue;
    TAutoList* list = TAutoList::FromHandle(static_cast<uint32_t>(handle));
    if (!list || FDoc.IndexOfAutoList(list) < 0) continue;
    if (std::find(FStyleFormats.begin(), FStyleFormats.end(), list) == FStyleFormats.end())
      FStyleFormats.push_back(list);
  }
  FStyleCurrent = current && FDoc.IndexOfAutoList(current) >= 0 ? current : nullptr;
  FCurrentShared =
      FStyleCurrent && std::find(FStyleFormats.begin(), FStyleFormats.end(), FStyleCurrent) != FStyleFormats.end();
  FAssociated = FCurrentShared ? FStyleCurrent : nullptr;
  FStyleTab = FCurrentShared;
  const std::string name = Utf16ToUtf8(FStyleName);
  if (TControl* button = CommandButton(lfcAssociate)) button->Hint = ::Format(Txt(txtListCmdAssociate), {name});
  if (TControl* button = CommandButton(lfcDissociate)) button->Hint = ::Format(Txt(txtListCmdDissociate), {name});
  Refresh();
}

TAutoList* TListForm::ResultTarget() const {
  if (FAssociated) return FAssociated;
  return FStyleCurrent && !FCurrentShared ? FStyleCurrent : nullptr;
}

void TListForm::ShowStyleTab(bool on) {
  if (on && FStyleFormats.empty()) on = false;
  if (FStyleTab == on) return;
  FStyleTab = on;
  Refresh();
}

void TListForm::AssociateStyle() {
  if (!FStyleTab) return;
  TAutoList* format = HighlightedGalleryList();
  if (!format) return;
  FAssociated = format;
  const int kind = format->GetKind();
  std::unique_ptr<TAutoList> copy = NewAutoList();
  copy->Assign(*format);
  copy->Document = &FDoc;
  FWorking[kind] = std::move(copy);
  FEdited = FWorking[kind].get();
  if (kind == lkOutline)
    StoreOutlineLevels(*FEdited);
  else
    FLevel = 0;
  Refresh();
  ShowOptionalMessageFmtW(Txt(txtOptStyleListFormatCaution), FStyleName, mkInformation, kOptMsgStyleListCaution);
}

void TListForm::DissociateStyle() {
  if (!FAssociated) return;
  FAssociated = nullptr;
  FStyleTab = false;
  Refresh();
}

void TListForm::ListBoxCommand() { ExecuteCommand(FStyleTab ? lfcAssociate : lfcLoad); }

void TListForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() == mrOk && !ValidateChildEdits()) SetModalResult(mrNone);
}

bool ExecuteListFormatDialog(TDoc& doc, const TAutoList* list, std::unique_ptr<TAutoList>& result, int32_t& level,
                             const std::string& caption, int32_t* applyTo, uint32_t flags) {
  TListForm dialog(nullptr, doc, list, level, caption, flags);
  if (dialog.ShowModal() != mrOk) return false;
  const TAutoList* edited = dialog.Edited();
  level = edited && edited != UndefinedListMarker() && !edited->IsSimple() ? dialog.CurrentLevel() : 0;
  if (applyTo) *applyTo = dialog.ApplyTo();
  result = dialog.TakeResult();
  return true;
}

namespace {

bool StyleListFormatDialog(TDoc& doc, std::unique_ptr<TAutoList>& list, int32_t& level, const std::string& caption,
                           const TStyleList* styles, int32_t style, TAutoList*& target) {
  TListForm dialog(nullptr, doc, list.get(), level, caption, lfdGallery | lfdNoneEntry);
  if (styles) dialog.EditStyle(*styles, style, target);
  if (dialog.ShowModal() != mrOk) return false;
  const TAutoList* edited = dialog.Edited();
  level = edited && edited != UndefinedListMarker() && !edited->IsSimple() ? dialog.CurrentLevel() : 0;
  target = dialog.ResultTarget();
  list = dialog.TakeResult();
  return true;
}

}  // namespace

void RegisterListFormatDialog() { SetListFormatDialog(StyleListFormatDialog); }
