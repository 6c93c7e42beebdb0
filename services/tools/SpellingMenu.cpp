#include "services/tools/SpellingMenu.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/editing/selection/SelectionObjects.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/LangManager.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/spelling/Spellchecker.h"
#include "ui/commands/forms/InputChecks.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/MenuRefresh.h"
#include "ui/commands/menus/TextContextMenu.h"
#include "ui/docwindow/form/DocContextMenu.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace {

constexpr uint32_t scAsYouType = 0x80, scUnderline = 0x100;
// The clipboard commands a selection adds to the menu.
constexpr intptr_t kClipboardCommands[] = {cmdCut, cmdCopy, cmdPaste, cmdDelete};
// The recent languages the menu offers at most.
constexpr int kMenuLanguages = 6;

// The word the open menu is about.
struct TMenuWord {
  TDoc* Doc = nullptr;
  TSpellRun Run;
  int32_t Language = 0;
  TSuggestions Suggestions;
  std::u16string Word;
  TSpellchecker* Spellchecker = nullptr;
};
TMenuWord g_word;
// The menu belongs to the main window it was made for, which frees it with
// itself; it is ours only while that window lives.
TPopupMenu* g_menu = nullptr;
TForm* g_menuOwner = nullptr;

TPopupMenu* LiveMenu() { return g_menu && g_menuOwner && g_menuOwner == GetMainForm() ? g_menu : nullptr; }

void FreeMenu() {
  delete LiveMenu();
  g_menu = nullptr;
  g_menuOwner = nullptr;
}

std::string EscapeMenuCaption(const std::u16string& text) {
  std::string caption;
  for (char c : Utf16ToUtf8(text)) {
    if (c == '&') caption += '&';
    // A tab would split the caption into a text and a key.
    caption += c == '\t' ? ' ' : c;
  }
  return caption;
}

std::unique_ptr<TMenuItem> NewItem(const std::string& caption, intptr_t tag, std::function<void(TMenuItem*)> click) {
  auto item = std::make_unique<TMenuItem>(1);
  item->SetCaption(caption);
  item->Tag = tag;
  item->OnClick = std::move(click);
  return item;
}

// Inserts items before the item of a command (nothing without it).
void InsertBefore(TMenuItem& root, intptr_t id, std::vector<std::unique_ptr<TMenuItem>> items) {
  TMenuItem* mark = FindMenuItemByCommand(&root, id);
  if (!mark || !mark->Parent()) return;
  TMenuItem& parent = *mark->Parent();
  int at = mark->MenuIndex();
  for (auto& item : items) parent.Insert(at++, std::move(item));
}

std::string LanguageName(int32_t language) {
  TLangManager* languages = GetLangManager();
  std::string name = languages ? languages->NameOf(static_cast<uint32_t>(language)) : std::string();
  return name.empty() ? std::to_string(language) : name;
}

// The recent languages (at most six) and the word's own one, checked.
std::vector<std::unique_ptr<TMenuItem>> LanguageItems(int32_t wordLanguage) {
  std::vector<int32_t> ids;
  if (TLangManager* languages = GetLangManager())
    for (int i = 0; i < languages->Recent.Count() && static_cast<int>(ids.size()) < kMenuLanguages; ++i)
      ids.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(languages->Recent[i])));
  if (wordLanguage > 0 && std::find(ids.begin(), ids.end(), wordLanguage) == ids.end()) ids.push_back(wordLanguage);
  std::vector<std::unique_ptr<TMenuItem>> items;
  for (int32_t id : ids) {
    auto item = NewItem(LanguageName(id), -static_cast<intptr_t>(id), [id](TMenuItem*) {
      // The word under the menu takes the language.
      if (g_word.Doc && g_word.Doc == GetActiveDoc()) DocSelection(*g_word.Doc).SelectRun(g_word.Run.Run, 0);
      ApplyLanguageItem(id);
    });
    item->SetChecked(id == wordLanguage);
    items.push_back(std::move(item));
  }
  return items;
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// With two or more user dictionaries, "Add to Dictionary" and "Edit
// Dictionary" become submenus of the dictionaries; with one, the editor's
// item says that it opens a window.
void DictionaryItems(TMenuItem& root, TSpellchecker* checker) {
  TMenuItem* add = FindMenuItemByCommand(&root, cmdAddToDictionary);
  TMenuItem* edit = FindMenuItemByCommand(&root, cmdEditDictionary);
  const size_t count = checker ? checker->EditableLexicons.size() : 0;
  if (count < 2) {
    if (edit && count == 1) edit->SetCaption(edit->Caption() + "...");
    return;
  }
  for (TMenuItem* item : {add, edit}) {
    if (!item) continue;
    const bool adding = item == add;
    item->Tag = 0;
    item->OnClick = nullptr;
    for (size_t i = 0; i < count; ++i) {
      const int32_t index = static_cast<int32_t>(i);
      item->Add(NewItem(EscapeMenuCaption(Utf8ToUtf16(FileNameOf(checker->EditableLexicons[i]))), 0,
                        [adding, index](TMenuItem*) { DictionaryItemChosen(adding, index); }));
    }
  }
}

// The suggestions as AutoCorrect entries for the misspelt word.
std::vector<std::unique_ptr<TMenuItem>> AutoCorrectItems() {
  std::vector<std::unique_ptr<TMenuItem>> items;
  for (size_t i = 0; i < g_word.Suggestions.size(); ++i)
    items.push_back(NewItem(EscapeMenuCaption(g_word.Suggestions[i]), AutoCorrectTag(i),
                            [i](TMenuItem*) { AddAutoCorrectSuggestion(i); }));
  return items;
}

// The rectangle a menu at the caret keeps clear: the keyboard menu's, else
// the caret line; screen pixels.
TRect KeepClearRect(TDocForm& form) {
  TRect r = form.KeyboardMenuRect() ? *form.KeyboardMenuRect() : form.CaretLineRect();
  const TPoint topLeft = form.ClientToScreen(TPoint{r.Left, r.Top});
  const TPoint bottomRight = form.ClientToScreen(TPoint{r.Right, r.Bottom});
  return TRect{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

bool OnSelectedFloatingShape(TDocForm& form, TDoc& doc, TPoint point) {
  if (DocObjects(doc).SelectedShapes.empty() || form.KeyboardMenuRect()) return false;
  TDocHitInfo hit;
  form.HitTest(point.X, point.Y, hit);
  return hit.Shape && hit.Shape->IsFloating() &&
         std::find(DocObjects(doc).SelectedShapes.begin(), DocObjects(doc).SelectedShapes.end(), hit.Shape) !=
             DocObjects(doc).SelectedShapes.end();
}

// A right click on a picture or line inside the selection (the click on
// one outside it has selected it): the menu is the object's, cpObject or
// cpRule; 0 when the click was elsewhere or the selection holds no object.
uint32_t SelectedInlineObjectPart(TDocForm& form, TDoc& doc, TPoint point) {
  TDocHitInfo hit;
  form.HitTest(point.X, point.Y, hit);
  if (!hit.InSelection || !hit.OnInlineObject || !hit.InlineObject) return 0;
  if (CountSelectedObjects(doc, nullptr, nullptr, 3) == 0) return 0;
  return hit.InlineObject->IsHorizontalRule() ? cpRule : cpObject;
}

class TSpellingContextMenu : public TDocContextMenu {
 public:
  bool Show(TDocForm& form, TPoint point) override {
    TDoc* doc = form.Doc();
    if (!doc || doc != GetActiveDoc()) return false;
    // On a selected floating shape the menu is the shape's own: the
    // clipboard and the picture (or line) commands.
    if (OnSelectedFloatingShape(form, *doc, point)) {
      const TPoint screen = form.ClientToScreen(point);
      ShowTextContextMenu(ObjectMenuParts(*doc, DocSelection(*doc).Caret.Pos), screen, nullptr);
      return true;
    }
    if (const uint32_t part = SelectedInlineObjectPart(form, *doc, point)) {
      const uint32_t parts = (TextMenuParts(*doc, DocSelection(*doc).Caret.Pos) & ~(cpText | cpObject | cpRule)) | part;
      const TPoint screen = form.ClientToScreen(point);
      if (form.KeyboardMenuRect()) {
        const TRect keepClear = KeepClearRect(form);
        ShowTextContextMenu(parts, screen, &keepClear);
      } else {
        ShowTextContextMenu(parts, screen, nullptr);
      }
      return true;
    }
    if (!IsCaretOnMisspelling(*doc)) {
      // Elsewhere the menu gathers the parts of what lies at the caret.
      const TPoint screen = form.ClientToScreen(point);
      if (form.KeyboardMenuRect()) {
        const TRect keepClear = KeepClearRect(form);
        ShowTextContextMenu(TextMenuParts(*doc, DocSelection(*doc).Caret.Pos), screen, &keepClear);
      } else {
        ShowTextContextMenu(TextMenuParts(*doc, DocSelection(*doc).Caret.Pos), screen, nullptr);
      }
      return true;
    }
    const TMisspeltWordAtCaret& record = GetSpellcheckManager().WordAtCaret;
    g_word = TMenuWord{doc, record.Run, record.Language, record.Suggestions, record.Word, record.Spellchecker};
    // A doubled word is offered for deletion, not for suggestions.
    if (record.Doubled) g_word.Suggestions.clear();
    const char* resource = record.NoSpellchecker        ? "NOSPELLCHECKER"
                           : record.Doubled             ? "DBLDWRD"
                           : record.Suggestions.empty() ? "MSPLTWRD_NOSUGG"
                                                        : "MSPLTWRD";
    TForm* owner = GetMainForm();
    if (!owner) return false;
    FreeMenu();
    g_menu = new TPopupMenu(owner);
    g_menuOwner = owner;
    LoadMenuFromResource(*g_menu, resource);
    BindMenuItems(*g_menu->Items());
    std::vector<std::unique_ptr<TMenuItem>> suggestions;
    for (size_t i = 0; i < g_word.Suggestions.size(); ++i)
      suggestions.push_back(NewItem(EscapeMenuCaption(g_word.Suggestions[i]), SuggestionTag(i),
                                    [i](TMenuItem*) { ReplaceBySuggestion(i); }));
    InsertBefore(*g_menu->Items(), cmdSuggestionsEnd, std::move(suggestions));
    InsertBefore(*g_menu->Items(), cmdAutoCorrectEnd, AutoCorrectItems());
    InsertBefore(*g_menu->Items(), cmdLanguagesEnd, LanguageItems(g_word.Language));
    DictionaryItems(*g_menu->Items(), g_word.Spellchecker);
    if (DocSelection(*doc).HasSelection()) {
      // With a selection, the clipboard commands (captions and hot keys
      // from the command table when the menu opens).
      g_menu->Items()->Add(NewItem("-", 0, nullptr));
      for (intptr_t id : kClipboardCommands) g_menu->Items()->Add(NewItem("?", id, nullptr));
      BindMenuItems(*g_menu->Items());
    }
    // Then the menus of the fields, links, notes, heading, list and drop
    // cap at the word, so that they stay at hand over a misspelling.
    AppendSpellingObjectMenus(*g_menu, TextMenuParts(*doc, DocSelection(*doc).Caret.Pos));
    const std::string language = LanguageName(g_word.Language);
    g_menu->OnPopup = [language](TMenu* menu, TMenuItem*) {
      RefreshMenu(*menu);
      if (TMenuItem* item = FindMenuItemByCommand(*menu, cmdNoSpellchecker))
        item->SetCaption(Format(item->Caption(), {TFormatArg(language)}));
    };
    // Below the word's line, the first suggestion highlighted.
    const TPoint screen = form.ClientToScreen(point);
    TMenuItem* first = g_word.Suggestions.empty() ? nullptr : g_menu->Items()->Items(0);
    g_menu->Popup(screen.X, KeepClearRect(form), first);
    return true;
  }
};

TSpellingContextMenu g_provider;

}  // namespace

bool IsCaretOnMisspelling(TDoc& doc) {
  if (DocSelection(doc).Selection->Count() > 1 || DocSelection(doc).HasSelection()) return false;
  const uint32_t flags = GeneralOptions.SCFlags;
  if (!(flags & scAsYouType) || !(flags & scUnderline)) return false;
  TSpellcheckManager& manager = GetSpellcheckManager();
  manager.UpdateMisspeltWordAtCaret();
  const TMisspeltWordAtCaret& record = manager.WordAtCaret;
  if (!(record.Misspelt || record.NoSpellchecker)) return false;
  return record.Language != static_cast<int32_t>(langNone) && record.Run.Run.Length > 0;
}

TPopupMenu* SpellingContextMenu() { return LiveMenu(); }

void ReplaceBySuggestion(size_t index) {
  TDoc* doc = g_word.Doc;
  if (!doc || doc != GetActiveDoc() || index >= g_word.Suggestions.size() || DocState(*doc).CheckReadOnly()) return;
  DocSelection(*doc).SelectRun(g_word.Run.Run, 0);
  GetSpellcheckManager().CheckDoc(*doc, cdReplaceWord, nullptr, g_word.Suggestions[index]);
  g_word.Doc = nullptr;
}

void AddAutoCorrectSuggestion(size_t index) {
  TDoc* doc = g_word.Doc;
  if (!doc || doc != GetActiveDoc() || index >= g_word.Suggestions.size() || g_word.Word.empty()) return;
  // The misspelling is corrected from now on as it is typed, and here.
  if (TAutocorrectManager* manager = AutocorrectManager())
    manager->GetLangOptions(g_word.Language).SetReplacement(g_word.Word, g_word.Suggestions[index]);
  ReplaceBySuggestion(index);
}

void DictionaryItemChosen(bool add, int32_t index) {
  TSpellchecker* checker = g_word.Spellchecker;
  if (!checker || index < 0 || index >= static_cast<int32_t>(checker->EditableLexicons.size())) return;
  const bool changed = add ? checker->AddToUserDictionary(g_word.Word, index) : checker->EditUserDictionary(index);
  if (!changed) return;
  GetSpellcheckManager().InvalidateResults();
  if (TDoc* doc = GetActiveDoc()) DocView(*doc).Repaint();
}

void RegisterSpellingMenu() { SetDocContextMenu(&g_provider); }

void UnregisterSpellingMenu() {
  SetDocContextMenu(nullptr);
  FreeMenu();
  g_word = TMenuWord{};
}
