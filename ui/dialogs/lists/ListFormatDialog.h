// The list format dialog: edits one list definition (its kind and, level
// by level, the bullet or number, label text and font, picture bullet,
// indents, alignment, start number and restart rules), with a preview,
// and shows the List Gallery below, from which a format is loaded and to
// which the edited one is added.  The dialog changes no document: the
// caller applies what it hands back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/lists/AutoList.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/BaseForms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TLabel;
class TListBox;
class TPaintBox;
class TPanel;
class TRadioButton;
class TUpDownEdit;
class TLevelTextEdit;
struct TGenerateListPreviewOptions;
struct TDialogCommands;
struct TFullPreviewItem;
class TCanvas;
class TStyleList;

// Flags: show the gallery; a "(None)" entry first in it; the kind is
// fixed; show "Apply changes to:".
constexpr uint32_t lfdGallery = 1, lfdNoneEntry = 2, lfdFixedKind = 4, lfdApplyTo = 8;
// Apply-to answers: the selected (or current) paragraphs, the whole list.
constexpr int32_t latSelection = 0, latWholeList = 1;

// The commands of the gallery's command bars and of the style tab's bar.
constexpr int32_t lfcAddToGallery = cmdAddToListGallery, lfcLoad = cmdLoadHighlightedListFormat,
                  lfcNew = cmdAddNewListFormat, lfcEdit = cmdEditListFormat, lfcDelete = cmdDeleteListFormat,
                  lfcMoveLeft = cmdMoveListFormatLeft, lfcMoveRight = cmdMoveListFormatRight,
                  lfcSetDefault = cmdSetDefaultListFormat, lfcRestoreGallery = cmdRestoreListGallery,
                  lfcAssociate = cmdAssociateListStyle, lfcDissociate = cmdDissociateListStyle;

// The number styles of the style box: (item text id, numbering type).
int32_t ListNumberStyleCount();
int32_t ListNumberStyleType(int32_t index);

// The rules of the dialog's controls, kept apart from the form so that they
// can be checked alone.
// A number type other than none was chosen: the level's own placeholder
// goes into the text when it is missing (at the end, or before a closing
// non-alphanumeric character that stands alone or after another one).
void InsertOwnPlaceholder(std::u16string& text, int32_t level);
// The start number a level shows: 0 becomes 1 for the types 1 to 7;
// within 0 .. 32767.
int32_t ShownStartNumber(int32_t type, int32_t start);

class TListForm : public TStdDlgForm {
 public:
  // list: nil (no list), UndefinedListMarker() (mixed), or a list of doc,
  // which the dialog copies and never changes.
  TListForm(TComponent* owner, TDoc& doc, const TAutoList* list, int32_t level, const std::string& caption,
            uint32_t flags);
  ~TListForm() override;
  const char* ClassName() const override { return "TListForm"; }

  // The edited list: nil, the marker, or one of the working lists.
  TAutoList* Edited() const { return FEdited; }
  int32_t CurrentLevel() const { return FLevel; }
  int32_t ApplyTo() const;
  // The result on OK: a copy of the edited list (nil for no list).
  std::unique_ptr<TAutoList> TakeResult();

  // Actions (the controls call them; tests may too).
  void SelectKind(int kind);
  void SelectLevel(int32_t level);
  void SetLevelType(bool bulleted);
  void SelectNumberStyle(int32_t index);
  void LevelTextChanged();
  void InsertLevelNumber(int32_t level);
  void ChooseSymbol();
  void ChoosePicture();
  void EditLabelFont();
  void EditPictureSize();
  void LoadGalleryItem();
  void AddToGallery();
  // A new gallery format made in a nested dialog from the default list of
  // the edited kind; the highlighted gallery format edited in a nested
  // dialog.
  void NewGalleryItem();
  void EditGalleryItem();
  void DeleteGalleryItem();
  void SetGalleryItemDefault();
  void MoveGalleryItem(int step);
  void RestoreGallery();
  // The highlighted gallery list (nil on "(None)" or without selection).
  TAutoList* HighlightedGalleryList() const;

  // Editing the list format of a style: the lists of the other styles of
  // its style list are offered as style-controlled formats; current is the
  // list the style uses now.  Called once, right after construction.
  void EditStyle(const TStyleList& styles, int32_t style, TAutoList* current);
  const std::vector<TAutoList*>& StyleFormats() const { return FStyleFormats; }
  // The style-controlled format the style is associated with (nil: none).
  TAutoList* Associated() const { return FAssociated; }
  // The document list that takes the result in place on OK (see
  // TListFormatDialog): the associated format, else the style's own list
  // when no other style shares it, else nil.
  TAutoList* ResultTarget() const;
  bool StyleTabShown() const { return FStyleTab; }
  void ShowStyleTab(bool on);
  // The style tab's commands: associate the style with the highlighted
  // format; dissociate it from its format.
  void AssociateStyle();
  void DissociateStyle();
  // The list box's double-click: associate on the style tab, load on the
  // gallery tab.
  void ListBoxCommand();
  void Refresh();

  // The commands of the bars (lfc...): whether one can run now, and
  // running it (nothing when it cannot).  The bars' buttons run them
  // through the program's commands while the dialog is open.
  bool CommandEnabled(int32_t id) const;
  void ExecuteCommand(int32_t id);
  // The bar button of a command (nil without a bar) and the bars: "Add to
  // List Gallery" beside the kinds, the gallery's and the style tab's.
  TControl* CommandButton(int32_t id) const;
  TControl* AddBar() const { return FAddBar; }
  TControl* GalleryBar() const { return FGalleryBar; }
  TControl* StyleBar() const { return FStyleBar; }

  void DlgButtonClick(TControl* sender) override;

  TListBox* GalleryBox() const { return FGallery; }
  TLabel* StyleHintLabel() const { return FStyleHint; }
  TPaintBox* PreviewBox() const { return FPreview; }
  TComboBox* NumStyleBox() const { return FNumStyle; }
  TUpDownEdit* StartEdit() const { return FStart; }
  TLevelTextEdit* TextEdit() const { return FText; }
  TLabel* NoListLabel() const { return FNoListLbl; }
  TLabel* ApplyToLabel() const { return FApplyToLbl; }

 private:
  TListLevel& Lvl();
  void ControlsToLevel(TControl* cause);
  void FillLevelControls();
  void FillGallery();
  void UpdateGalleryButtons();
  void MakeCommandBars();
  bool EditsList() const;
  void Repaint();
  void PaintPreview();
  void PaintBullet();
  void PaintGalleryItem(int index, const TRect& rect, uint32_t state);
  void StoreOutlineLevels(const TAutoList& list);
  void GalleryChanged();
  // The enlarged previews of the preview box and the gallery cells.
  struct TPreviewSources;
  void RegisterPreviewSources();
  bool PreviewHitTest(TPoint screen, TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor);
  bool GalleryHitTest(TPoint screen, TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor);
  void PaintFullPreview(TCanvas& canvas, const TFullPreviewItem& item);

  TDoc& FDoc;
  uint32_t FFlags;
  std::unique_ptr<TAutoList> FWorking[3];
  TAutoList* FEdited = nullptr;
  int32_t FLevel = 0;
  // Levels kept for bulleted and for numbered outline levels.
  TListLevel FStores[2][ListLevelCount];
  bool FUpdating = false;
  std::unique_ptr<TGenerateListPreviewOptions> FPreviewOptions;
  std::unique_ptr<TPreviewSources> FSources;

  TRadioButton* FKinds[3];
  TListBox* FLevels;
  TRadioButton* FBulLvl;
  TRadioButton* FNumLvl;
  TPanel* FNumPanel;
  TPanel* FBulPanel;
  TPanel* FNoListPanel;
  TLabel* FNoListLbl;
  TComboBox* FNumStyle;
  TUpDownEdit* FStart;
  TLevelTextEdit* FText;
  TComboBox* FPrevLvlNum;
  TComboBox* FFollowNum;
  TComboBox* FFollowBul;
  TComboBox* FNumAlign;
  TUpDownEdit* FNumAt;
  TUpDownEdit* FParTextAt;
  TUpDownEdit* FBulAt;
  TUpDownEdit* FTextAt;
  TCheckBox* FRestart;
  TCheckBox* FLegal;
  TPaintBox* FBulBox;
  TPaintBox* FPreview;
  TButton* FBulFont;
  TButton* FPicSize;
  TLabel* FApplyToLbl;
  TComboBox* FApplyTo;
  TLabel* FStyleHint;
  TListBox* FGallery;
  TRadioButton* FGalleryTab;
  TRadioButton* FStyleTabBtn;
  std::unique_ptr<TDialogCommands> FCommands;
  TControl* FAddBar = nullptr;
  TControl* FGalleryBar = nullptr;
  TControl* FStyleBar = nullptr;

  // The edited style: its index (-1 none), name, the list it used at
  // opening and whether another style shares that list.
  int32_t FStyle = -1;
  std::u16string FStyleName;
  TAutoList* FStyleCurrent = nullptr;
  bool FCurrentShared = false;
  std::vector<TAutoList*> FStyleFormats;
  TAutoList* FAssociated = nullptr;
  bool FStyleTab = false;
};

// Opens the dialog on a list of the document (nil: none; the undefined
// marker: mixed).  On OK: result is the chosen list (nil: no list), level
// the current level of an outline list (else 0), applyTo (when given) the
// scope chosen.
bool ExecuteListFormatDialog(TDoc& doc, const TAutoList* list, std::unique_ptr<TAutoList>& result, int32_t& level,
                             const std::string& caption, int32_t* applyTo, uint32_t flags);
// Registers the dialog with the list operations (the style list formats).
void RegisterListFormatDialog();

// The bullet choosers of the dialog, also run alone on a level: a symbol
// from the symbol picker in the level's font (Arial when it has none), or a
// picture file loaded through the document.  True when the level took one.
bool ChooseBulletSymbol(TListLevel& level);
bool ChooseBulletPicture(TDoc& doc, TListLevel& level);
