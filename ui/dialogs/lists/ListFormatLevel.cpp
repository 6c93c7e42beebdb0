// The level editor of the list format dialog: the kind of list, the
// level, its bullet or number style, label text and font, picture bullet,
// positions and restart rules, with the rules of those controls.
#include "ui/dialogs/lists/ListFormatDialog.h"

#include <algorithm>
#include <iterator>

#include "document/editing/clipboard/Paste.h"
#include "document/editing/lists/ListOperations.h"
#include "document/model/doc/facets/DocObjects.h"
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

constexpr uint32_t kFontHelpContext = 9000, kFontOptions = 5;

// Every character from 0x80 up counts as alphanumeric, so InsertOwnPlaceholder treats just ASCII
// punctuation and the like as a closing mark.
bool IsAlnum(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80;
}

// Gives the format in which the start number box shows its value. Types without a case, such as
// the ones spelled out in words, are shown as plain decimal numbers.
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

// An indent that is not set counts as 0, so the position sums below never include the undefined
// marker value.
int32_t Indent(const TListLevel& level, int prop) {
  const int32_t v = ParFormatGetProp(level.ParFormat, prop);
  return v == UndefinedProp ? 0 : v;
}

// The text position and the bullet (number) position of a level.
int32_t TextPosition(const TListLevel& level) { return Indent(level, ppLeftIndent); }
// The first-line indent is relative to the left indent. In twips, a left indent of 720 and a
// first-line indent of -360 put the label at 360 and the text at 720.
int32_t LabelPosition(const TListLevel& level) { return Indent(level, ppLeftIndent) + Indent(level, ppFirstIndent); }

}  // namespace

int32_t ListNumberStyleCount() { return static_cast<int32_t>(std::size(kListNumberStyles)); }
// An index outside the table, including the -1 of a box without selection, gives ntNone.
int32_t ListNumberStyleType(int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(std::size(kListNumberStyles)) ? kListNumberStyles[index].Type
                                                                                  : ntNone;
}

// A level's number is held in its text as one character whose code is the zero-based level. This
// adds the level's own placeholder if it is missing, either before a closing mark or at the end.
void InsertOwnPlaceholder(std::u16string& text, int32_t level) {
  const char16_t own = static_cast<char16_t>(level);
  if (text.find(own) != std::u16string::npos) return;
  if (!text.empty()) {
    const char16_t last = text.back();
    const bool closing = last >= 9 && !IsAlnum(last);
    // The mark counts as closing if it stands alone or follows a non-alphanumeric character. At
    // level 0 "." becomes placeholder plus "." and "()" gets the placeholder between the brackets,
    // but "a)" gets it appended. Codes below 9 are placeholders and not marks.
    if (closing && (text.size() == 1 || !IsAlnum(text[text.size() - 2]))) {
      text.insert(text.size() - 1, 1, own);
      return;
    }
  }
  text += own;
}

// Limits a start number to 0 through kListMaxStart, so 40000 becomes 32767. The range test relies
// on the order of the type constants: types inside it cannot start at 0 and get 1 instead.
int32_t ShownStartNumber(int32_t type, int32_t start) {
  start = std::clamp(start, 0, kListMaxStart);
  if (type >= ntUpperRoman && type <= ntOrdinalText && start == 0) start = 1;
  return start;
}

// Returns a reference into the edited list, so writing to it changes the list at once. FEdited
// must be a real list, neither null nor the undefined marker; callers check that first. The
// reference must not be kept once FEdited changes.
TListLevel& TListForm::Lvl() { return FEdited->Levels[FEdited->MapLevel(FLevel)]; }

// Store 0 holds bullet levels and store 1 number levels. Each level of the list goes into the
// store of its present type; the other store keeps what it had for that level, ready for
// SetLevelType.
void TListForm::StoreOutlineLevels(const TAutoList& list) {
  for (int32_t n = 0; n < ListLevelCount; ++n) {
    const TListLevel& level = list.Levels[n];
    FStores[IsBulletNumberType(level.NumberType) ? 0 : 1][n] = level;
  }
}

// Each kind has its own working list, so edits made to one kind are still there after switching to
// another and back. Values outside 0 to 2 are ignored.
void TListForm::SelectKind(int kind) {
  if (kind < 0 || kind > 2) return;
  FEdited = FWorking[kind].get();
  if (kind != lkOutline) FLevel = 0;
  Refresh();
}

// Simple lists have no level to choose, so the call is ignored for them; outline levels are
// clamped to the valid range.
void TListForm::SelectLevel(int32_t level) {
  if (!FEdited || FEdited == UndefinedListMarker() || FEdited->IsSimple()) return;
  FLevel = std::clamp(level, 0, ListLevelCount - 1);
  Refresh();
}

// Switches one outline level between bullet and number by swapping whole levels with the stores,
// so that each type gets back its own text, font and positions.
void TListForm::SetLevelType(bool bulleted) {
  if (!FEdited || FEdited == UndefinedListMarker() || FEdited->IsSimple()) return;
  TListLevel& level = Lvl();
  const bool was = IsBulletNumberType(level.NumberType);
  // Without this return, a repeated choice of the same type would load the level from its store
  // again for no reason.
  if (was == bulleted) return;
  // The level is a reference into the list, so it must be saved before the next line overwrites
  // it. Turning level 2 from bullet to number saves it in FStores[0][2] and loads FStores[1][2].
  FStores[was ? 0 : 1][FLevel] = level;
  level = FStores[bulleted ? 0 : 1][FLevel];
  Refresh();
}

// Keeps the number type and the label text in step: a level with a number type holds its own
// placeholder, and one with ntNone does not. LevelTextChanged and InsertLevelNumber restore the
// same rule from the text side.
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
  // The new type may not allow the old start number: a stored 0 becomes 1 for a type that counts
  // from 1.
  level.StartNumber = ShownStartNumber(type, level.StartNumber);
  Refresh();
}

// Takes over the typed text. FUpdating filters out changes the dialog makes to its own controls.
// If the user removed the level's own placeholder, numbering is switched off to match.
void TListForm::LevelTextChanged() {
  if (FUpdating || !FEdited || FEdited == UndefinedListMarker()) return;
  TListLevel& level = Lvl();
  level.LevelText = FText->LevelText();
  if (level.LevelText.find(static_cast<char16_t>(FLevel)) == std::u16string::npos && level.NumberType != ntNone) {
    level.NumberType = ntNone;
    FUpdating = true;
    // Item 0 of the style table is ntNone. The box and the start number are set directly under the
    // guard, because refilling the controls would move the caret while the user types.
    FNumStyle->SetItemIndex(0);
    FStart->SetEnabled(false);
    FUpdating = false;
  }
  Repaint();
}

// Inserts the number of the given level at the text box's caret. When that is the level's own
// number and numbering was off, it becomes Arabic, since a placeholder needs a number type.
void TListForm::InsertLevelNumber(int32_t level) {
  if (!FEdited || FEdited == UndefinedListMarker()) return;
  FText->InsertPlaceholder(level);
  TListLevel& own = Lvl();
  own.LevelText = FText->LevelText();
  if (own.LevelText.find(static_cast<char16_t>(FLevel)) != std::u16string::npos && own.NumberType == ntNone) {
    own.NumberType = ntArabic;
    own.StartNumber = ShownStartNumber(ntArabic, own.StartNumber);
  }
  // FillLevelControls places the caret at the level's own placeholder, so the position after the
  // insertion is read before the refresh and put back afterwards.
  const int32_t caret = FText->Caret();
  Refresh();
  FText->SetCaret(caret);
  FUpdating = true;
  // The box works as a command and not as a setting, so its selection is cleared again, with the
  // guard set against change events.
  FPrevLvlNum->SetItemIndex(-1);
  FUpdating = false;
}

// Writes back just the value of the control that changed. The other controls may show values cut
// to their range, and copying them too would overwrite numbers the user has not touched.
void TListForm::ControlsToLevel(TControl* cause) {
  if (!FEdited || FEdited == UndefinedListMarker()) return;
  TListLevel& level = Lvl();
  // Moves the text and keeps the label in place. The label position must be read before the left
  // indent changes: with left 720 and first-line -360, moving the text to 1080 gives a first-line
  // indent of -720 and the label stays at 360.
  auto setText = [&](int32_t position) {
    const int32_t label = LabelPosition(level);
    ParFormatSetProp(level.ParFormat, ppLeftIndent, position);
    ParFormatSetProp(level.ParFormat, ppFirstIndent, label - position);
  };
  // Moves the label and keeps the text: with a left indent of 720, a label at 180 stores a
  // first-line indent of -540. An unset left indent was counted as 0 here, so 0 is then stored to
  // match.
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
    // A blank or invalid entry, as can occur in the middle of typing, leaves the stored position
    // alone.
    if (e->IsValid() && !e->Blank()) setLabel(e->GetValueInTwips());
  } else if (cause == FParTextAt || cause == FTextAt) {
    auto* e = static_cast<TUpDownEdit*>(cause);
    if (e->IsValid() && !e->Blank()) setText(e->GetValueInTwips());
  } else if (cause == FRestart) {
    // The box says "restart" while the field says the opposite, so the value is inverted here and
    // in FillLevelControls.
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

// Returns false and leaves the level unchanged when no usable symbol was chosen. Otherwise the
// symbol replaces the whole label text, and a picture bullet is dropped in its favour.
bool ChooseBulletSymbol(TListLevel& level) {
  const int32_t font = level.CharFormat[cpFont];
  const TRegFont* reg = font == UndefinedProp ? nullptr : RegFontFromHandle(font);
  std::u16string name = reg ? reg->Name : std::u16string(u"Arial");
  // The picker starts from the level's font, or Arial if that is unset or unknown, and from the
  // first label character, or a space (32) if the text is empty.
  const int32_t code = PickSymbol(name, level.LevelText.empty() ? 32 : level.LevelText[0], nullptr, 1);
  // The label holds 16-bit characters, so a code above 0xFFFF would not fit into the single one
  // stored.
  if (code <= 0 || code > 0xFFFF) return false;
  level.LevelText.assign(1, static_cast<char16_t>(code));
  // If no font of that name is found, the level keeps the font it had.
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
  // The path is remembered as soon as the dialog is confirmed, even if loading the picture then
  // fails. The level itself changes only after a successful load.
  GeneralOptions.LastBulPic = path;
  TShape* shape = DocObjects(doc).LoadPictureFile(path, pfkDetect, lpKeepPng);
  if (!shape) return false;
  level.Picture = PictureBulletOfShape(*shape);
  return true;
}

void TListForm::EditLabelFont() {
  if (!FEdited || FEdited == UndefinedListMarker()) return;
  // The dialog works on a copy, so cancelling it leaves the level's font as it was.
  TCharFormat format = Lvl().CharFormat;
  if (!ExecuteFontFormatDialog(format, kFontOptions, kFontHelpContext)) return;
  Lvl().CharFormat = format;
  Refresh();
}

void TListForm::EditPictureSize() {
  if (!FEdited || FEdited == UndefinedListMarker() || !Lvl().Picture) return;
  if (ExecuteBulletPictureSizeDialog(*FEdited, FLevel, &FDoc, FPreviewOptions.get(), 0)) Repaint();
}

// Loads the current level into the controls. FEdited must be a real list, since Lvl() is used
// unchecked. A bullet level fills just the bullet controls and returns early, leaving the number
// controls with their old contents.
void TListForm::FillLevelControls() {
  TListLevel& level = Lvl();
  const bool bullet = IsBulletNumberType(level.NumberType);
  const bool outline = !FEdited->IsSimple();
  FLevels->SetItemIndex(outline ? FLevel : -1);
  FBulLvl->SetChecked(bullet);
  FNumLvl->SetChecked(!bullet);
  if (bullet) {
    FBulBox->Invalidate();
    // A picture bullet has a size but no font, so exactly one of the two buttons is enabled.
    FBulFont->SetEnabled(!level.Picture);
    FPicSize->SetEnabled(level.Picture != nullptr);
    FFollowBul->SetItemIndex(std::min<int>(level.Follow, 2));
    FBulAt->SetValueInTwips(LabelPosition(level));
    FTextAt->SetValueInTwips(TextPosition(level));
    return;
  }
  // A number type that is missing from the table is shown as item 0, the ntNone entry; the level's
  // type itself is not changed.
  int32_t style = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kListNumberStyles)); ++i)
    if (kListNumberStyles[i].Type == level.NumberType) style = i;
  FNumStyle->SetItemIndex(style);
  FNumStyle->SetEnabled(!level.Legal);
  // Files may hold numbers the controls cannot show: they are shown within
  // the range and kept as they are until the user changes them.
  // A stored 0 of a type that counts from 1 is raised to 1.
  if (level.StartNumber == 0) level.StartNumber = ShownStartNumber(level.NumberType, 0);
  FStart->SetNumberFormat(NumberFormatOf(level.NumberType));
  FStart->SetValue(ShownStartNumber(level.NumberType, level.StartNumber));
  FStart->SetEnabled(level.NumberType != ntNone);
  // Just the copy for the text box is shortened. The stored text stays whole until the user edits
  // it.
  std::u16string text = level.LevelText.substr(0, kMaxLevelTextCells);
  for (char16_t& c : text)
    if (c <= 8 && c > ListLevelCount - 1) c = u'?';
  FText->SetLevelText(text);
  const size_t own = text.find(static_cast<char16_t>(FLevel));
  FText->SetCaret(own == std::u16string::npos ? 0 : static_cast<int32_t>(own));
  FPrevLvlNum->Clear();
  // A label may refer to its own level and those above it. At FLevel 2 the box offers 1, 2 and 3,
  // so an item's index equals the zero-based level it inserts.
  for (int32_t n = 1; n <= FLevel + 1; ++n) FPrevLvlNum->AddItem(::Format(Txt(txtListLevelItem), {n}));
  FPrevLvlNum->SetItemIndex(-1);
  FFollowNum->SetItemIndex(std::min<int>(level.Follow, 2));
  FRestart->SetChecked(level.NoRestart == 0);
  FLegal->SetChecked(level.Legal != 0);
  FNumAlign->SetItemIndex(std::min<int>(level.Alignment, 2));
  FNumAt->SetValueInTwips(LabelPosition(level));
  FParTextAt->SetValueInTwips(TextPosition(level));
  // The first level has no higher level after which to restart, so the option is hidden there and
  // for simple lists.
  FRestart->SetVisible(outline && FLevel > 0);
  FLegal->SetVisible(outline);
  for (const char* name : {"PrevLvlNumLbl", "PrevLvlNumCmbBx"}) Find<TControl>(name)->SetVisible(outline);
}
