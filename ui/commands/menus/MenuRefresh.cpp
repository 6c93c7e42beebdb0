/*
 * Keeps a menu in step with the program's state just before it opens. RefreshMenu drives it: the
 * dynamic lists are rebuilt first, then the commands' states go into the items from the leaves up,
 * and access keys come last because they work on the final captions. An item's tag decides its
 * treatment: positive tags other than the Favorites folder mark are command ids, while zero and
 * negative tags are skipped by the refresh and serve the lists as indexes. The rule map, the
 * Favorites listing, the document source and the command state flags are shared by these
 * functions.
 */
#include "ui/commands/menus/MenuRefresh.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/FileList.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TextCompare.h"
#include "platform/controls/KeyRouting.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/menus/CommandCalls.h"

namespace {

// Command state flags of the menus: a command chosen from the main menu is
// running; the main menu has its access keys.
constexpr uint32_t csfMainMenuCommand = 0x40, csfMainMenuAccessKeys = 0x80;
// Created on the first call, so a rule can be set even while other units are still initialising
// their globals. The ordered map is what makes MenuItemRuleIds ascending.
std::map<int32_t, TMenuItemRule>& Rules() {
  static std::map<int32_t, TMenuItemRule> rules;
  return rules;
}

// Paths of the Favorites listing relative to the Favorites folder; folders
// end with "/".
std::vector<std::string> g_favorites;
// Folder submenus of the Favorites tree.
constexpr intptr_t kFavoriteFolderTag = 1;

// Stands in while no source is registered. SetMenuDocumentSource puts it back for null, so
// g_documents can be used without a null test.
TMenuDocumentSource g_nullDocuments;
TMenuDocumentSource* g_documents = &g_nullDocuments;

// Both ends belong to the range; a single id has the same value twice.
struct TIdRange {
  int32_t First, Last;
};

// Items checked when their command's checked state is 1.
const TIdRange kCheckedIds[] = {
    {cmdReadOnly, cmdReadOnly},
    {cmdPrintPreview, cmdClosePreview},
    {cmdNormalPointer, cmdLastTool},
    {cmdSpellAsYouType, cmdSpellAsYouType},
    {cmdUnderlineMisspellings, cmdUnderlineMisspellings},
    {cmdUserFirst, cmdUserBold},
    {cmdChangeAllAdds, cmdChangeAllAdds},
    {cmdToggleAutoHyphenation, cmdToggleAutoHyphenation},
    {cmdDocumentsReadOnly, cmdDocumentsReadOnly},
    {cmdFirstOption, cmdLastOption},
    {1601, 1605},
    {cmdBankCollects, cmdBankPlainText},
    {cmdWholeWords, cmdWildcards},
    {cmdUseFindPane, cmdUseFindPane},
    {cmdSortBookmarksByName, cmdSortBookmarksByLocation},
    {cmdSortIndexEntriesAlphabetically, cmdSortIndexEntriesByLocation},
    {cmdHighlightExactMatch, cmdHighlightHoverPreviews},
    {cmdSpecialSymbols, cmdSpecialSymbols},
    {cmdMarginBorders, cmdMarginBorders},
    {cmdHideToolbars, cmdAutoHideToolbars},
    {cmdToolbarsTop, cmdClassicToolbars},
    {cmdDocBarEmbedded, cmdDocBarSpare},
    {cmdDocBarExtensions, cmdDocBarSort},
    {cmdStatusBarMaxWidth, cmdStatusBarMaxWidth},
    {cmdZoomPageWidth, 6190},
    {cmdFirstBoardPane, 6479},
    {cmdControlBoard, cmdControlBoard},
    {cmdBoardLeft, cmdBoardBoth},
    {cmdHoverPreviews, cmdHoverPreviews},
    {cmdMapLevels1, cmdMapAllLevels},
    {cmdMapLargerFonts, cmdMapLevel1Bold},
    {cmdFullScreen, cmdFullScreen},
    {cmdHeaderFooter, cmdHeaderFooter},
    {cmdShowHideDocumentText, cmdShowHideDocumentText},
    {cmdSameAsPrevious, cmdSameAsPrevious},
    {cmdDraftView, cmdDraftWrapView},
    {cmdWhiteSpace, cmdWhiteSpace},
    {cmdSpotlight, cmdSpotlight},
    {cmdSplit, cmdSplit},
    {cmdSplitHorizontally, cmdFollowLinks},
    {cmdLightColorMode, cmdCustomColorMode},
    {cmdBullets, cmdOutlineList},
    {cmdEditWrapPoints, cmdEditWrapPoints},
    {cmdMoveWithText, cmdFixPositionOnPage},
    {cmdTableGridlines, cmdTableGridlines},
};
// Checked as above in the main menu only.
const int32_t kMainMenuCheckedIds[] = {cmdHorzRuler,     cmdVertRuler, cmdHorzScrollBar,
                                       cmdVertScrollBar, cmdDocBar,    cmdStatusBar};

bool InRanges(int32_t id, const TIdRange* first, const TIdRange* last) {
  return std::any_of(first, last, [id](const TIdRange& r) { return id >= r.First && id <= r.Last; });
}

// Any state other than csChecked counts as unchecked here.
bool CommandChecked(int32_t id) { return CommandCalls().Checked(id) == csChecked; }

// Changes the working copy r, not the item. Enabled must be filled in already, since many cases
// derive visibility, default or check mark from it. A field that no case touches keeps the item's
// present value, so a case that can hide an item must also be able to show it again, which is why
// conditions are assigned rather than only a false. The blocks run in order and a later assignment
// wins.
void ApplyBuiltInRules(TMenuItemRefresh& r) {
  const int32_t id = r.Id;
  if (InRanges(id, std::begin(kCheckedIds), std::end(kCheckedIds))) r.Checked = CommandChecked(id);
  // Outside the main menu these ids are forced to unchecked, whatever the command's state is.
  if (std::find(std::begin(kMainMenuCheckedIds), std::end(kMainMenuCheckedIds), id) != std::end(kMainMenuCheckedIds))
    r.Checked = r.InMainMenu && CommandChecked(id);
  switch (id) {
    case cmdDocBarVertical:
    case cmdDocBarCentred:
    case cmdDocBarMaxWidth:
      r.Checked = CommandChecked(id);
      r.Visible = r.Enabled;
      break;
    case cmdHighlightInstances:
      r.Checked = CommandChecked(id);
      r.Default = true;
      break;
    case cmdAutoColorMode:
      r.Checked = CommandChecked(id);
      r.Visible = GetCommandHost().Query(TCommandQuery::SystemTellsThemes);
      break;
    case cmdSelectionSubmenu: {
      // The selected documents of the document bar, with their count.
      const int selected = GetCommandHost().DocumentBarSelectionCount();
      // With one selected document the item is hidden; from two on it shows the count.
      r.Visible = selected > 1;
      r.Caption = Format(Txt(txtMenuSelectedDocuments), {selected});
      r.FixedCaption = true;
      break;
    }
    // Bit 0x100 hides these three; the same bit hides cmdRemoveObsoleteInsertedPics further down.
    case cmdRemoveObsoleteRecent:
    case cmdRemoveObsoleteInsertedDocs:
    case cmdRemoveObsoleteDocPaths: r.Visible = !(GeneralOptions.FlagsDOff & 0x100); break;
    // The placeholders merely mark where a dynamic list begins and ends, so they stay hidden.
    // TidyMenuSeparators names the same six ids, and a placeholder added here must be added there
    // too.
    case cmdFavoritesStart:
    case cmdFavoritesEnd:
    case cmdRecentDocsStart:
    case cmdRecentDocsEnd:
    case cmdWindowsStart:
    case cmdWindowsEnd: r.Visible = false; break;
    case cmdAutoBulletsHeading:
    case cmdInsertClip: r.Default = true; break;
    case cmdPaste:
      r.Caption = CommandCalls().ClipboardCaption(CommandCalls().PasteCommand());
      r.FixedCaption = true;
      break;
    case cmdClearHistory: r.Visible = GeneralOptions.Histories > 0; break;
    case cmdUndo:
    case cmdRedo: {
      // "&Undo %s" with the name of the step it would undo, else "&Undo".
      const size_t part = id == cmdUndo ? 0 : 1;
      // The step name is asked for only when the command is enabled; a disabled item falls back to
      // the plain caption. The name is escaped so that an ampersand in it is not taken for an
      // access key mark.
      const std::string name = r.Enabled ? CommandCalls().UndoStepName(id == cmdRedo) : std::string();
      r.Caption = name.empty() ? TextPart(Txt(txtMenuUndoRedo), part)
                               : Format(TextPart(Txt(txtMenuUndoRedoStep), part), {EscapeMenuCaption(name)});
      r.FixedCaption = true;
      break;
    }
    // Visibility comes from the enabled state of cmdThesaurus, so the separator appears and
    // disappears together with the command. The reduce-quality and section-break cases below
    // borrow a command's state in the same way.
    case cmdThesaurus:
    case cmdThesaurusSeparator: r.Visible = CommandCalls().Enabled(cmdThesaurus); break;
    case cmdPictureFormat: r.Default = !r.InMainMenu && r.Enabled; break;
    case cmdPositionTopCenter:
    case cmdPositionTopRight:
    case cmdAlignTopCenter:
    case cmdAlignTopRight: r.Break = true; break;
    case cmdReduceQualityMenu: r.Visible = CommandCalls().Enabled(cmdReduceTo2Colors); break;
    case cmdSectionBreakMenu:
    case cmdSectionBreakSeparator: r.Visible = CommandCalls().Enabled(cmdSectionBreakContinuous); break;
    default: break;
  }
  switch (id) {
    // All four go when the list is empty; with pictures in it, the flag bit can still hide the
    // first one.
    case cmdRemoveObsoleteInsertedPics:
    case cmdRemoveAllInsertedPics:
    case cmdRecentPicturesSeparator:
    case cmdRecentPicturesSeparator2:
      // The recent pictures.
      r.Visible = RecentFileLists().InsertPics.Count() > 0 &&
                  !(id == cmdRemoveObsoleteInsertedPics && (GeneralOptions.FlagsDOff & 0x100));
      break;
    case cmdCustomizeToolbars2:
    case cmdCustomizeToolbarsSeparator:
      // The document bar lies embedded in the toolbars (position 0).
      r.Visible = ViewOptions.DocBar[1] == 0;
      break;
    case cmdSavedSearchesEnd: r.Visible = !GeneralOptions.SavedSearches.empty(); break;
    case cmdBatchesEnd: r.Visible = !GeneralOptions.BFR.empty(); break;
    case cmdClearLanguageHistory:
    case cmdLanguageHistorySeparator:
    case cmdLanguageHistorySeparator2: r.Visible = GetLangManager() && GetLangManager()->Recent.Count() > 0; break;
    default: break;
  }
  // The default document format counts from cmdNewRtfDocument: format 0 marks that item, format 2
  // the item two ids further on. The main menu shows no default here.
  if (id >= cmdNewRtfDocument && id <= cmdLastNewDocument)
    r.Default = !r.InMainMenu && id == cmdNewRtfDocument + LiveOptions().DefDocTemplates.DefDocFmt;
  if ((id >= cmdPasteAsNewRows && id <= cmdPasteLastMode) || (id >= cmdReduceTo2Colors && id <= cmdReduceTo256Colors) ||
      id == cmdResetWrapPoints)
    r.Visible = r.Enabled;
  // Among the paste modes, the default is the one that PasteCommand names at the moment, and only
  // while it is enabled.
  if (id >= cmdPasteAsNewRows && id <= cmdPasteLastMode) r.Default = r.Enabled && CommandCalls().PasteCommand() == id;
  if (id >= cmdSectionBreakContinuous && id <= cmdSectionBreakOddPage) r.Checked = r.Enabled && CommandChecked(id);
  // These items show no text of their own, so whatever caption the resource gave them is dropped
  // on each refresh.
  if (id >= cmdAlignTopLeft && id <= cmdAlignBottomRight) {
    r.Caption.clear();
    r.FixedCaption = true;
    r.Checked = r.Enabled && CommandChecked(id);
  }
}

// ---- access keys

// The caption without its single "&" marks; "&&" pairs stay.
std::u16string WithoutAccessMarks(const std::u16string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      // A pair is copied whole and its second half skipped, or that half would be read as a mark
      // of its own. "&Save && Exit" becomes "Save && Exit"; a lone ampersand at the end is
      // dropped.
      if (i + 1 < s.size() && s[i + 1] == u'&') {
        out += u"&&";
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

// ---- dynamic lists

std::unique_ptr<TMenuItem> NewItem(const TMenuItem& parent, const std::string& caption, intptr_t tag) {
  // The new item takes the parent's menu kind, which HandleMenuClick later reads to tell where a
  // click came from. It has no click handler yet; callers that want one set it after inserting the
  // item.
  auto item = std::make_unique<TMenuItem>(parent.MenuKind());
  item->SetCaption(caption);
  item->Tag = tag;
  return item;
}

// Removes the children from index up to and with the one tagged end (what
// an earlier refresh listed there); nothing when there is none.
void RemoveListed(TMenuItem& parent, int index, intptr_t end) {
  for (int i = index; i < parent.Count(); ++i)
    if (parent.Items(i)->Tag == end) {
      // Deletes from the end mark backwards, so the indexes still to be deleted do not shift. With
      // index 3 and the mark at 7, items 7 down to 3 go, the mark included. The return is needed
      // because i no longer fits the shortened list.
      for (int k = i; k >= index; --k) parent.Delete(k);
      return;
    }
}

// The bitmap is kept between calls just to have a canvas to measure text on. Escaping comes after
// shortening, so doubled ampersands do not count towards the width and cannot be cut apart.
std::string MenuPathCaption(const std::string& path) {
  static TBitmap canvasHost;
  // Paths are shortened to the width of a wide menu.
  return EscapeMenuCaption(ShortenPathToWidth(path, canvasHost.Canvas(), 400, true));
}

// Children come before their parent, so a changed submenu enters rebuild ahead of the menu that
// holds it. Each parent is listed once however many of its children changed. The root has no
// parent and is not refreshed itself.
void RefreshTree(TMenuItem& item, bool inMainMenu, std::vector<TMenuItem*>& rebuild) {
  for (int i = 0; i < item.Count(); ++i) RefreshTree(*item.Items(i), inMainMenu, rebuild);
  if (item.Parent() && RefreshMenuItem(item, inMainMenu)) {
    if (std::find(rebuild.begin(), rebuild.end(), item.Parent()) == rebuild.end()) rebuild.push_back(item.Parent());
  }
}

// The dynamic lists go where their start placeholders are.
void FillDynamicLists(TMenuItem& item) {
  // Count is read anew in each round because the list functions insert and delete siblings during
  // the walk. The lists start at i + 1, so the start placeholder itself survives for the next
  // refresh.
  for (int i = 0; i < item.Count(); ++i) {
    TMenuItem* child = item.Items(i);
    if (child->Tag == cmdFavoritesStart) {
      ListFavorites(item, i + 1);
    } else if (child->Tag == cmdRecentDocsStart) {
      ListRecentDocuments(item, i + 1);
    } else if (child->Tag == cmdWindowsStart) {
      ListOpenWindows(item, i + 1);
    } else if (child->Count() > 0) {
      FillDynamicLists(*child);
    }
  }
}

void FillRecentlyClosed(TMenuItem& item) {
  for (int i = 0; i < item.Count(); ++i) {
    TMenuItem* child = item.Items(i);
    if (child->Tag == cmdRecentlyClosed) {
      child->Clear();
      const TFileList& closed = RecentFileLists().RecentlyClosed;
      if (closed.Count() == 0) {
        // Tag 0 makes RefreshMenuItem pass over this entry, so it stays disabled.
        TMenuItem* empty = child->Add(NewItem(*child, Txt(txtMenuEmpty), 0));
        empty->SetEnabled(false);
      }
      for (int k = 0; k < closed.Count(); ++k) {
        // The offset of 256 keeps these tags apart from those of the recent documents: index 0
        // gives -256, index 3 gives -259. OpenRecentDocument decodes them.
        TMenuItem* entry = child->Add(NewItem(*child, MenuPathCaption(closed[k]), -(256 + k)));
        entry->OnClick = OpenRecentDocument;
      }
    } else if (child->Count() > 0) {
      FillRecentlyClosed(*child);
    }
  }
}

}  // namespace

// Handlers already set are kept, so list entries with OpenRecentDocument or OpenFavorite are not
// turned into commands. Items added later are not covered; the list functions set their handlers
// themselves.
void BindMenuItems(TMenuItem& root) {
  for (int i = 0; i < root.Count(); ++i) BindMenuItems(*root.Items(i));
  if (root.Tag != 0 && !root.OnClick) root.OnClick = HandleMenuClick;
}

void HandleMenuClick(TMenuItem* item) {
  if (!item) return;
  const bool fromMainMenu = item->MenuKind() == 0;
  // The earlier value of the bit is kept for nested clicks: when a command from the main menu
  // leads to another menu command, the end of the inner one must not clear the mark of the outer
  // one.
  const uint32_t outer = CommandStateFlags() & csfMainMenuCommand;
  if (fromMainMenu) CommandStateFlags() |= csfMainMenuCommand;
  // The destructor restores the bit even when Execute throws. It puts back this one bit alone, so
  // other flags the command changed stay changed, and it does not touch the item, which the
  // command may have deleted by then.
  struct TRestore {
    uint32_t Value;
    ~TRestore() { CommandStateFlags() = (CommandStateFlags() & ~csfMainMenuCommand) | Value; }
  } restore{outer};
  CommandCalls().Execute(static_cast<TCommandId>(item->Tag));
}

bool MainMenuCommandRunning() { return (CommandStateFlags() & csfMainMenuCommand) != 0; }

// One rule per id: a new one replaces the old one, and an empty function removes it.
void SetMenuItemRule(int32_t id, TMenuItemRule rule) {
  if (rule)
    Rules()[id] = std::move(rule);
  else
    Rules().erase(id);
}

void ClearMenuItemRules() { Rules().clear(); }

std::vector<int32_t> MenuItemRuleIds() {
  std::vector<int32_t> ids;
  for (const auto& [id, rule] : Rules()) ids.push_back(id);
  return ids;
}

// Copies the item's state into r, lets the built-in rules and then the registered rule change it,
// and writes it back. Enabled, checked, default and break are set without being reported; the
// result concerns caption and visibility, for which RefreshMenu rebuilds the parent's handle.
bool RefreshMenuItem(TMenuItem& item, bool inMainMenu) {
  // Items without a command, the entries of the dynamic lists and the
  // folders of the Favorites tree stay.
  if (item.Tag <= 0 || item.Tag == kFavoriteFolderTag) return false;
  TMenuItemRefresh r;
  r.Item = &item;
  r.Id = static_cast<int32_t>(item.Tag);
  r.InMainMenu = inMainMenu;
  if (item.Count() > 0) NoteMenuOpener(r.Id);
  r.Enabled = CommandCalls().Enabled(r.Id);
  // Cuts the hot-key text off after the tab, or it would be taken for part of the caption when the
  // hot key is added again below: "Open\tCtrl+O" gives "Open". Without a tab, find returns npos
  // and the whole caption is kept.
  r.Caption = item.Caption().substr(0, item.Caption().find('\t'));
  r.Visible = item.Visible();
  r.Checked = item.Checked();
  r.Default = item.Default();
  r.Break = item.Break();
  ApplyBuiltInRules(r);
  if (auto it = Rules().find(r.Id); it != Rules().end()) it->second(r);
  // A caption left to run time that no rule filled shows the command's own.
  if (!r.FixedCaption && r.Caption == "?") {
    // When the command has no caption either, the "?" stays.
    const std::string own = CommandCalls().Caption(r.Id);
    if (!own.empty()) r.Caption = own;
  }
  item.SetEnabled(r.Enabled);
  item.SetChecked(r.Checked);
  item.SetDefault(r.Default);
  item.SetBreak(r.Break);
  std::string caption = r.Caption;
  // Separators and the entries of open windows keep their caption as it is, without a hot-key
  // text.
  if (!item.IsLine() && !(r.Id >= cmdFirstWindow && r.Id <= cmdLastWindow))
    caption = MenuCaptionWithHotKey(r.Id, caption);
  // The comparison includes the hot-key text, so a newly assigned hot key also counts as a change.
  if (caption == item.Caption() && r.Visible == item.Visible()) return false;
  item.SetCaption(caption);
  item.SetVisible(r.Visible);
  return true;
}

void RefreshMenu(TMenu& menu) {
  TMenuItem& root = *menu.Items();
  const bool mainMenu = menu.Kind() == 0;
  // The order matters: ListRecentDocuments takes documents that are open again off the recently
  // closed list, and FillRecentlyClosed then shows what is left. Both must precede RefreshTree,
  // which refreshes the command items they add.
  FillDynamicLists(root);
  FillRecentlyClosed(root);
  std::vector<TMenuItem*> rebuild;
  RefreshTree(root, mainMenu, rebuild);
  if (mainMenu)
    for (TMenuItem* parent : rebuild) parent->RebuildHandle();
  // A menu of another kind gets its access keys on every refresh. The main menu gets them once and
  // is then skipped for as long as the flag stays set.
  if (!mainMenu || !(CommandStateFlags() & csfMainMenuAccessKeys)) {
    AssignAccessKeys(root);
    if (mainMenu) CommandStateFlags() |= csfMainMenuAccessKeys;
  }
}

// Keys need to be unique among siblings only, so every level has its own used list. A child
// without a key is left without one. With S taken, "&Sort" is stripped to "Sort", S is passed over
// and O is free, giving "S&ort".
void AssignAccessKeys(TMenuItem& item) {
  if (item.Count() == 0) return;
  std::vector<char16_t> used;
  for (int i = 0; i < item.Count(); ++i) {
    TMenuItem* child = item.Items(i);
    if (child->Count() > 0) AssignAccessKeys(*child);
    if (child->IsLine()) continue;
    std::u16string caption = Utf8ToUtf16(child->Caption());
    const char16_t key = AccessKeyOf(caption);
    if (key == 0) continue;
    if (std::find(used.begin(), used.end(), key) == used.end()) {
      used.push_back(key);
      continue;
    }
    // The key is taken: the first free letter or digit before the key text.
    caption = WithoutAccessMarks(caption);
    // Without a tab, find gives npos and min turns it into the caption's length. The hot-key text
    // must not receive the mark.
    const size_t end = std::min(caption.find(u'\t'), caption.size());
    for (size_t p = 0; p < end; ++p) {
      if (caption[p] == u'&') {
        // After the stripping, an ampersand is always the first of a pair; this step and the
        // loop's own skip both halves.
        ++p;  // a literal ampersand
        continue;
      }
      const char16_t upper = UpperCaseChar16(caption[p]);
      if (IsAccessKeyCharacter(caption[p]) && std::find(used.begin(), used.end(), upper) == used.end()) {
        caption.insert(p, 1, u'&');
        used.push_back(upper);
        break;
      }
    }
    // Reached as well when no character was free; the caption then loses its mark, and the item
    // has no access key.
    child->SetCaption(Utf16ToUtf8(caption));
  }
}

// Works in place in one pass. Of separator, A, separator, separator, B, separator there remain A,
// separator, B. An item's visibility is not looked at: a hidden item that is no placeholder counts
// as a real one.
void TidyMenuSeparators(TMenuItem& item) {
  auto isPlaceholder = [](const TMenuItem* i) {
    return i->Tag == cmdFavoritesStart || i->Tag == cmdFavoritesEnd || i->Tag == cmdRecentDocsStart ||
           i->Tag == cmdRecentDocsEnd || i->Tag == cmdWindowsStart || i->Tag == cmdWindowsEnd;
  };
  // A separator between the start and a real item, after the last real
  // item, or right after another separator goes.
  bool realBefore = false;
  for (int i = 0; i < item.Count();) {
    TMenuItem* c = item.Items(i);
    if (isPlaceholder(c)) {
      ++i;
      continue;
    }
    if (!c->IsLine()) {
      realBefore = true;
      ++i;
      continue;
    }
    bool realAfter = false;
    for (int k = i + 1; k < item.Count() && !realAfter; ++k) {
      const TMenuItem* n = item.Items(k);
      realAfter = !isPlaceholder(n) && !n->IsLine();
    }
    if (!realBefore || !realAfter) {
      // The index stays, because the next item has moved into this place.
      item.Delete(i);
      continue;
    }
    realBefore = false;  // a second separator right after this one goes
    ++i;
  }
}

// The source is not owned; it must live until another one, or null, is set.
void SetMenuDocumentSource(TMenuDocumentSource* source) { g_documents = source ? source : &g_nullDocuments; }
TMenuDocumentSource& MenuDocumentSource() { return *g_documents; }
// True while the null source is in use, that is before a registration or after a reset with null.
KST_SEAM("MenuDocumentSource", [] { return g_documents == &g_nullDocuments; });

void ListRecentDocuments(TMenuItem& item, int index) {
  // What the last refresh put here goes first.
  RemoveListed(item, index, cmdRecentDocsEnd);
  const TFileList& recent = RecentFileLists().RecentDocs;
  if (recent.Count() > 0) {
    int at = index;
    item.Insert(at++, NewItem(item, "-", 0));
    // The first entry gets tag 0, which BindMenuItems passes over, so the click handler has to be
    // set here.
    for (int k = 0; k < recent.Count(); ++k) {
      TMenuItem* entry = item.Insert(at++, NewItem(item, MenuPathCaption(recent[k]), -k));
      entry->OnClick = OpenRecentDocument;
    }
    item.Insert(at++, NewItem(item, "-", 0));
    item.Insert(at++, NewItem(item, Txt(txtMenuRemoveObsolete), cmdRemoveObsoleteRecent))->OnClick = HandleMenuClick;
    item.Insert(at++, NewItem(item, Txt(txtMenuRemoveAll), cmdRemoveAllRecent))->OnClick = HandleMenuClick;
    item.Insert(at++, NewItem(item, "-", 0));
    // The end mark lets RemoveListed find this listing at the next refresh. With no recent
    // documents none is inserted, and there is then nothing to remove.
    item.Insert(at, NewItem(item, "?", cmdRecentDocsEnd))->SetVisible(false);
    TidyMenuSeparators(item);
  }
  // Documents open again leave the recently closed list.
  TFileList& closed = RecentFileLists().RecentlyClosed;
  // Runs backwards so that a deletion does not shift the entries still to be tested.
  for (int k = closed.Count() - 1; k >= 0; --k)
    if (g_documents->IsDocumentOpen(closed[k])) closed.Delete(k);
}

void ListOpenWindows(TMenuItem& item, int index) {
  RemoveListed(item, index, cmdWindowsEnd);
  int32_t active = -1;
  const std::vector<std::string> captions = g_documents->OpenWindowCaptions(active);
  if (captions.empty()) return;
  int at = index;
  item.Insert(at++, NewItem(item, "-", 0));
  // Nine entries at most, since each has a single digit from 1 to 9 as its access key. With 12
  // windows, nine are listed and the item for the others follows, checked when the active index is
  // 9 to 11.
  const size_t shown = std::min<size_t>(captions.size(), 9);
  for (size_t k = 0; k < shown; ++k) {
    // Only the path is escaped, so the ampersand before the digit remains a mark.
    const std::string caption = "&" + std::to_string(k + 1) + " " + MenuPathCaption(captions[k]);
    TMenuItem* entry = item.Insert(at++, NewItem(item, caption, cmdFirstWindow + static_cast<intptr_t>(k)));
    entry->SetChecked(static_cast<int32_t>(k) == active);
    entry->OnClick = HandleMenuClick;
  }
  if (captions.size() > 9) {
    TMenuItem* other = item.Insert(at++, NewItem(item, Txt(txtMenuOtherWindows), cmdActivateDocument));
    other->SetChecked(active >= 9);
    other->OnClick = HandleMenuClick;
  }
  item.Insert(at++, NewItem(item, "-", 0));
  item.Insert(at, NewItem(item, "?", cmdWindowsEnd))->SetVisible(false);
  TidyMenuSeparators(item);
}

void OpenRecentDocument(TMenuItem* item) {
  if (!item || item->Tag > 0) return;
  TRecentFileLists& lists = RecentFileLists();
  // Tags from -256 down belong to the recently closed documents: -3 is index 3 of the recent list,
  // -259 index 3 of the closed one. The range test after this matters because a list may have
  // shrunk since the menu was filled.
  const bool closed = item->Tag < -255;
  const intptr_t index = closed ? -item->Tag - 256 : -item->Tag;
  const TFileList& list = closed ? lists.RecentlyClosed : lists.RecentDocs;
  if (index < 0 || index >= list.Count()) return;
  if (g_documents->OpenDocument(list[static_cast<int>(index)])) FireSoundEvent(2020);
}

// Nothing is read here; the next ListFavorites does that and clears the flag.
void MarkFavoritesStale() { CommandStateFlags() |= csfFavoritesStale; }

namespace {

void ReadFavorites() {
  g_favorites.clear();
  namespace fs = std::filesystem;
  const std::string root = FavoritesFolder();
  std::error_code ec;
  if (root.empty() || !fs::is_directory(root, ec)) return;
  std::vector<std::string> found;
  // An error while walking ends the loop, and what was found until then is kept.
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), root, ec).generic_string();
    if (ec) break;
    if (it->is_directory(ec))
      found.push_back(rel + "/");
    else if (rel.size() > 4 && SameText(std::string_view(rel).substr(rel.size() - 4), ".lnk"))
      found.push_back(rel);
  }
  // This order puts a folder directly before everything inside it, as "a/" is a prefix of
  // "a/x.lnk". ListFavorites relies on it to recognise empty folders.
  std::sort(found.begin(), found.end());
  g_favorites = std::move(found);
}

// The submenu of a folder path ("a/b/") under parent, made when missing.
TMenuItem* FolderItem(TMenuItem& parent, std::string_view folders) {
  TMenuItem* at = &parent;
  while (!folders.empty()) {
    const size_t slash = folders.find('/');
    const std::string name = EscapeMenuCaption(std::string(folders.substr(0, slash)));
    // The last part has no slash; npos + 1 would wrap to 0, nothing would be removed and the loop
    // would not end.
    folders.remove_prefix(slash == std::string_view::npos ? folders.size() : slash + 1);
    TMenuItem* next = nullptr;
    for (int i = 0; i < at->Count() && !next; ++i)
      if (at->Items(i)->Tag == kFavoriteFolderTag && at->Items(i)->Caption() == name) next = at->Items(i);
    if (!next) next = at->Add(NewItem(*at, name, kFavoriteFolderTag));
    at = next;
  }
  return at;
}

// Takes the children out, sorts them and adds them back, level by level. The tags move along with
// the items, so the new order does not disturb the indexes that OpenFavorite uses.
void SortFavorites(TMenuItem& item) {
  std::vector<std::unique_ptr<TMenuItem>> children;
  while (item.Count() > 0) children.push_back(item.Extract(0));
  std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
    const bool fa = a->Tag == kFavoriteFolderTag, fb = b->Tag == kFavoriteFolderTag;
    if (fa != fb) return fa;
    return AnsiCompareText(a->Caption(), b->Caption()) < 0;
  });
  for (auto& c : children) {
    TMenuItem* added = item.Add(std::move(c));
    if (added->Tag == kFavoriteFolderTag) SortFavorites(*added);
  }
}

}  // namespace

void ListFavorites(TMenuItem& item, int index) {
  RemoveListed(item, index, cmdFavoritesEnd);
  if (CommandStateFlags() & csfFavoritesStale) {
    CommandStateFlags() &= ~csfFavoritesStale;
    ReadFavorites();
  }
  if (g_favorites.empty()) return;
  // The tree is built and sorted apart from the menu, so the sorting cannot mix in the siblings
  // already in item.
  TMenuItem tree(item.MenuKind());
  for (size_t k = 0; k < g_favorites.size(); ++k) {
    const std::string& entry = g_favorites[k];
    if (!entry.empty() && entry.back() == '/') {
      TMenuItem* folder = FolderItem(tree, std::string_view(entry).substr(0, entry.size() - 1));
      // A folder with nothing in it.
      const bool hasContent = k + 1 < g_favorites.size() && g_favorites[k + 1].rfind(entry, 0) == 0;
      // The folder counts as empty when the next entry does not start with its path: "Work/"
      // followed by "Xyz.lnk" is empty. Files other than shortcuts are not in the listing, so a
      // folder holding nothing else is shown as empty too.
      if (!hasContent) folder->Add(NewItem(*folder, Txt(txtMenuEmpty), 0))->SetEnabled(false);
      continue;
    }
    const size_t slash = entry.rfind('/');
    TMenuItem* folder = slash == std::string::npos ? &tree : FolderItem(tree, std::string_view(entry).substr(0, slash));
    // The entry is appended directly, so the folder path has to end with a separator. The caption
    // is the file name of the shortcut's target, not of the shortcut.
    const std::string target = ResolveShortcut(FavoritesFolder() + entry);
    const std::string caption = EscapeMenuCaption(std::filesystem::path(target).filename().string());
    // The index counts folders as well: in "a/", "a/x.lnk", "b.lnk" the shortcuts get -1 and -2.
    // Recent documents use the same tags, and only the click handler tells the two apart.
    folder->Add(NewItem(*folder, caption, -static_cast<intptr_t>(k)))->OnClick = OpenFavorite;
  }
  SortFavorites(tree);
  int at = index;
  item.Insert(at++, NewItem(item, "-", 0));
  while (tree.Count() > 0) item.Insert(at++, tree.Extract(0));
  item.Insert(at, NewItem(item, "?", cmdFavoritesEnd))->SetVisible(false);
  TidyMenuSeparators(item);
}

// Tag 0 is valid here, being the first entry of the listing. The shortcut is resolved again at the
// click rather than taken from the caption.
void OpenFavorite(TMenuItem* item) {
  if (!item || item->Tag > 0) return;
  const size_t index = static_cast<size_t>(-item->Tag);
  if (index >= g_favorites.size()) return;
  if (g_documents->OpenPath(ResolveShortcut(FavoritesFolder() + g_favorites[index]))) FireSoundEvent(2020);
}
