/*
 * Edits the formats a search looks for and the formats replaced text receives, and words the hints
 * that describe them. One executor works out the side and the kind of format from the command id
 * and opens a dialog or the language menu. The choice is written to the criteria inside the shared
 * search object, after which Changed brings the Find/Replace window up to date. The dialogs work
 * on copies, so a cancelled one leaves the criteria as they were. The executor is a static object
 * entered in two command families, and both entries have to be removed again.
 */
#include "ui/proofing/find/FindFormatCommands.h"

#include <memory>

#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Styles.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Menus.h"
#include "proofing/search/FindReplace.h"
#include "proofing/search/SearchEngine.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/dialogs/common/FormatDialogSupport.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/paragraph/ParFormatDialog.h"
#include "ui/dialogs/styles/StyleNameDialog.h"
#include "ui/docwindow/reveal/FormatDescription.h"
#include "ui/proofing/find/FindReplaceForm.h"
#include "ui/proofing/findpane/FindPanel.h"

namespace {

constexpr uint32_t kFontHelp = 12000, kParHelp = 9000;

// Returns the live criteria of the shared search, so writing through the reference changes the
// next search directly. Any side other than 0 means the replacement.
TFindFormat& SideFormat(int side) {
  TSearchContext& search = GetFindReplace().Search;
  return side == 0 ? search.FindCriteria : search.ReplaceCriteria;
}

// Null until the language menu is first built; afterwards the same menu object is emptied and
// filled again.
TPopupMenu* gMenu = nullptr;

// After a change: the find pane searches again for a new find criterion,
// and the window shows the new hints.
void Changed(int side) {
  if (side == 0) ClearSearchHighlights();
  // UpdateControls rewrites the hints of the visible format bars through FindFormatHint. The
  // criteria can also be changed while no window exists.
  if (TFindReplaceForm* form = GetFindReplaceForm()) form->UpdateControls(false);
}

TPopupMenu& FreshMenu() {
  if (!gMenu) gMenu = new TPopupMenu(nullptr);
  gMenu->Items()->Clear();
  return *gMenu;
}

void AddItem(TPopupMenu& menu, const std::string& caption, bool checked, std::function<void()> action) {
  auto item = std::make_unique<TMenuItem>(1);
  item->SetCaption(caption);
  item->SetChecked(checked);
  // The action is copied into the item, since it runs on a click long after this call has
  // returned.
  item->OnClick = [action](TMenuItem*) { action(); };
  menu.Items()->Add(std::move(item));
}

class TFindFormatCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    for (int32_t base : {cmdFindFontFormat, cmdFindParFormat, cmdFindStyle, cmdFindLanguage})
      if (id == base || id == base + 1) return true;
    return false;
  }
  void Execute(TCommandId id, const void*) override {
    // Find commands have odd ids and the even id after each belongs to the replacement: 12002
    // gives side 1 and base 12001, 12001 gives side 0 and itself.
    const int side = (id % 2) == 0 ? 1 : 0;
    const int32_t base = static_cast<int32_t>(id) - side;
    // The menus open under the button that ran the command.
    TPoint at{0, 0};
    // Without a window or a button the point stays at 0,0, which ShowFindLanguageMenu takes as a
    // request to fill the menu without opening it.
    if (TFindReplaceForm* form = GetFindReplaceForm())
      if (TControl* button = form->FormatButton(side, base)) at = button->ClientToScreen(TPoint{0, button->Height()});
    if (base == cmdFindFontFormat)
      (void)EditFindFontFormat(side);
    else if (base == cmdFindParFormat)
      (void)EditFindParFormat(side);
    else if (base == cmdFindStyle)
      (void)EditFindStyle(side);
    else if (base == cmdFindLanguage)
      ShowFindLanguageMenu(side, at.X, at.Y);
  }
};

TFindFormatCommands gCommands;

}  // namespace

bool EditFindFontFormat(int side) {
  TFindFormat& criteria = SideFormat(side);
  TCharFormat format = criteria.CharFormat;
  // The language has a button of its own.
  const int32_t language = format[cpLanguage];
  // Taken out for the dialog and put back after OK; otherwise the edited format would overwrite
  // the language chosen with the other button.
  format[cpLanguage] = UndefinedProp;
  // Undefined has to be a permitted answer, since a criterion may name some properties and leave
  // the rest open.
  const uint32_t options = fdoAllowUndefined | (side == 0 ? ffoAnyHighlight : 0);
  if (!ExecuteFontFormatDialog(format, options, kFontHelp)) return false;
  format[cpLanguage] = language;
  criteria.CharFormat = format;
  Changed(side);
  return true;
}

bool EditFindParFormat(int side) {
  TFindFormat& criteria = SideFormat(side);
  TParFormat format = criteria.ParFormat;
  if (!ExecuteParFormatDialog(format, fdoAllowUndefined, kParHelp)) return false;
  criteria.ParFormat = format;
  Changed(side);
  return true;
}

void ChooseFindStyle(int side, const std::u16string& name) {
  SideFormat(side).StyleName = name;
  Changed(side);
}

void ChooseFindLanguage(int side, int32_t language) {
  // Zero and negative values are stored as UndefinedProp, which the menu and the hint read as no
  // language.
  SideFormat(side).CharFormat[cpLanguage] = language > 0 ? language : UndefinedProp;
  Changed(side);
}

TPopupMenu* FindCriteriaMenu() { return gMenu; }

bool EditFindStyle(int side) {
  std::u16string name = SideFormat(side).StyleName;
  if (!ExecuteStyleNameDialog(name)) return false;
  ChooseFindStyle(side, name);
  return true;
}

void ShowFindLanguageMenu(int side, int32_t x, int32_t y) {
  TPopupMenu& menu = FreshMenu();
  const int32_t current = SideFormat(side).CharFormat[cpLanguage];
  // Decides both which item is ticked and that 0 instead of UndefinedProp is passed to the list
  // below.
  const bool none = current == UndefinedProp || current <= 0;
  AddItem(menu, Txt(side == 0 ? txtNoFindLanguage : txtNoReplaceLanguage), none,
          [side] { ChooseFindLanguage(side, 0); });
  if (GetLangManager()) {
    TStringList names;
    GetLangManager()->FillLanguageList(names, false, none ? 0 : static_cast<uint32_t>(current));
    for (int i = 0; i < names.Count(); ++i) {
      // The list carries each language id in the object pointer beside its name. Entries without a
      // positive id are skipped, because choosing one would clear the criterion.
      const auto id = static_cast<int32_t>(reinterpret_cast<uintptr_t>(names.Objects(i)));
      if (id <= 0) continue;
      AddItem(menu, names[i], !none && id == current, [side, id] { ChooseFindLanguage(side, id); });
    }
  }
  if (x || y) menu.Popup(x, y);
}

// Works on copies of the formats, so the properties removed for the description stay in the
// criteria.
std::string FindFormatHint(int side, int button) {
  const TFindFormat& criteria = SideFormat(side);
  const bool find = side == 0;
  switch (button) {
    case 0: {
      TCharFormat format = criteria.CharFormat;
      // The language is described by the hint of its own button, so a criterion with only a
      // language reads here as no font.
      format[cpLanguage] = UndefinedProp;
      const std::string text = DescribeFormat(&format, nullptr, ", ", 0);
      if (text.empty()) return Txt(find ? txtNoFindFont : txtNoReplaceFont);
      return Format(Txt(find ? txtFindFontHint : txtReplaceFontHint), {TFormatArg(text)});
    }
    case 1: {
      TParFormat format = criteria.ParFormat;
      // These properties are left out of the text; if nothing else is set, the hint says that
      // there is no paragraph format.
      for (int prop : {ppStyle, ppList, ppListLevel, ppTableLevel, ppCollapsed}) ParFormatClearProp(format, prop);
      const std::string text = DescribeFormat(nullptr, &format, ", ", 0);
      if (text.empty()) return Txt(find ? txtNoFindPar : txtNoReplacePar);
      // The font templates serve for paragraphs too, with the description as their argument.
      return Format(Txt(find ? txtFindFontHint : txtReplaceFontHint), {TFormatArg(text)});
    }
    case 2:
      if (criteria.StyleName.empty()) return Txt(find ? txtNoFindStyle : txtNoReplaceStyle);
      return Format(Txt(find ? txtFindStyleHint : txtReplaceStyleHint), {TFormatArg(Utf16ToUtf8(criteria.StyleName))});
    // Button 3, and any number not handled above, gets the language hint.
    default: {
      const int32_t language = criteria.CharFormat[cpLanguage];
      if (language == UndefinedProp || language <= 0) return Txt(find ? txtNoFindLanguage : txtNoReplaceLanguage);
      return Format(Txt(find ? txtFindLanguageHint : txtReplaceLanguageHint),
                    {TFormatArg(LanguageName(static_cast<uint32_t>(language)))});
    }
  }
}

void RegisterFindFormatCommands() {
  // The same executor goes into both families; Handles picks its own eight ids from what reaches
  // it.
  AddCommandFamilyPart(TCommandFamily::Font, &gCommands);
  AddCommandFamilyPart(TCommandFamily::Paragraph, &gCommands);
}

void UnregisterFindFormatCommands() {
  RemoveCommandFamilyPart(TCommandFamily::Font, &gCommands);
  RemoveCommandFamilyPart(TCommandFamily::Paragraph, &gCommands);
}
