/*
 * Works out which menus fit the selection or a position, as a word of bits, and builds one pop-up
 * menu from them. ObjectMenuParts and TextMenuParts compute the bits, FillPartsMenu turns them
 * into items, and ShowTextContextMenu builds and opens the result. The last menu, its owner form
 * and its parts stay in variables that are read through LiveMenu. AppendSpellingObjectMenus adds
 * some of the same menus to a menu made elsewhere.
 */
#include "ui/commands/menus/TextContextMenu.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/settings/Options.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/MenuRefresh.h"
#include "ui/commands/objects/PictureTargets.h"
#include "ui/docwindow/collapse/CollapsedHeadings.h"

namespace {

// Indexed by the bit number of the parts word, so the order must match the enum: cpHyperlink is
// 0x20, bit 5, and entry 5 is "HLINK".
constexpr const char* kPartMenus[16] = {"CLIPBRD", "TXTFMT",   "PIC",     "HR",          "FIELD", "HLINK",
                                        "TOC",     "FOOTNOTE", "ENDNOTE", "FOOTENDNOTE", "BLIST", "NLIST",
                                        "TABLE",   "INDEX",    "HEADING", "DROPCAP"};

TPopupMenu* g_menu = nullptr;
TForm* g_owner = nullptr;
uint32_t g_parts = 0;

// The stored pointer counts only while the form it was made for is still the main form; otherwise
// callers get null, not a menu that may have gone with its owner.
TPopupMenu* LiveMenu() { return g_menu && g_owner && g_owner == GetMainForm() ? g_menu : nullptr; }

// The ranges the menu is about: the selection, else the position.
std::vector<TTextRange> MenuRanges(TDoc& doc, const TTextPos& at) {
  std::vector<TTextRange> ranges;
  if (DocSelection(doc).HasSelection())
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
      ranges.push_back(*DocSelection(doc).Selection->GetItem(i));
  else
    ranges.push_back(TTextRange{TCaretPos{at, 0, 0}, TCaretPos{at, 0, 0}});
  return ranges;
}

// A field is at a bare position when the position lies within its marks.
bool Touches(const TField& field, const TTextRange& range) {
  // The start counts as inside and the end does not: a field from offset 3 to 7 is touched at 3 to
  // 6.
  if (range.Start.Pos == range.End.Pos)
    return ComparePos(field.Range.Start.Pos, range.Start.Pos) <= 0 &&
           ComparePos(range.Start.Pos, field.Range.End.Pos) < 0;
  return ComparePos(field.Range.Start.Pos, range.End.Pos) < 0 && ComparePos(range.Start.Pos, field.Range.End.Pos) < 0;
}

// A collapsed range begins with the paragraph after its heading, so a range starting at 6 belongs
// to heading 5.
bool IsCollapsedHeading(TDoc& doc, int32_t par) {
  for (const auto& [first, last] : ComputeCollapsedRanges(doc))
    if (first == par + 1) return true;
  return false;
}

}  // namespace

uint32_t ObjectMenuParts(TDoc& doc, const TTextPos& at) {
  uint32_t parts = cpClipboard;
  // Collected apart and merged after the loop, because both kinds together get the single cpNotes
  // part in place of the two separate ones.
  bool footnotes = false, endnotes = false;
  for (const TTextRange& range : MenuRanges(doc, at)) {
    for (TField* field : DocFields(doc).GetFieldsInRange(range)) {
      if (!Touches(*field, range)) continue;
      switch (field->Kind) {
        case fkField:
          // Symbols and index entries add no part of their own.
          if (field->TypeId == ftHyperlink)
            parts |= cpHyperlink;
          else if (field->TypeId == ftToc)
            parts |= cpToc;
          else if (field->TypeId == ftIndex)
            parts |= cpIndex;
          else if (field->TypeId != ftSymbol && field->TypeId != ftIndexEntry)
            parts |= cpField;
          break;
        case fkNoteBody:
        case fkNoteReference: {
          const TField* body = field->Kind == fkNoteBody ? field : field->Link;
          if (body && body->NoteClass == 1)
            endnotes = true;
          else
            footnotes = true;
          break;
        }
        case fkDropCap: parts |= cpDropCap; break;
        default: break;
      }
    }
    // Headings: of the main text, collapsible (an already collapsed one
    // always keeps its menu, so that its text has a way back).
    for (int32_t par = range.Start.Pos.Par; par <= range.End.Pos.Par && par < DocCore(doc).ParCount(); ++par)
      if (CanCollapseHeading(doc, par) || IsCollapsedHeading(doc, par)) parts |= cpHeading;
  }
  // An inline picture or line selected as text, or just before the caret.
  if (!TargetPictures(doc, false).empty()) parts |= cpObject;
  if (!TargetPictures(doc, true).empty()) parts |= cpRule;
  if (footnotes && endnotes)
    parts |= cpNotes;
  else if (footnotes)
    parts |= cpFootnote;
  else if (endnotes)
    parts |= cpEndnote;
  return parts;
}

// Uses the same ranges and heading test as ObjectMenuParts, so the count is above zero exactly
// when that sets cpHeading.
int TouchedHeadingCount(TDoc& doc, const TTextPos& at) {
  int count = 0;
  for (const TTextRange& range : MenuRanges(doc, at))
    for (int32_t par = range.Start.Pos.Par; par <= range.End.Pos.Par && par < DocCore(doc).ParCount(); ++par)
      if (CanCollapseHeading(doc, par) || IsCollapsedHeading(doc, par)) ++count;
  return count;
}

TAutoList* SelectionList(TDoc& doc, const TTextPos& at) {
  const std::vector<TTextRange> ranges = MenuRanges(doc, at);
  // The first paragraph's list is the candidate; a later paragraph with another list, or with
  // none, clears it and so ends the search.
  TAutoList* list = DocLists(doc).GetParList(ranges.front().Start.Pos.Par);
  for (const TTextRange& range : ranges)
    for (int32_t par = range.Start.Pos.Par; list && par <= range.End.Pos.Par && par < DocCore(doc).ParCount(); ++par)
      if (DocLists(doc).GetParList(par) != list) list = nullptr;
  return list;
}

uint32_t TextMenuParts(TDoc& doc, const TTextPos& at) {
  uint32_t parts = ObjectMenuParts(doc, at) | cpText;
  const int32_t firstPar = MenuRanges(doc, at).front().Start.Pos.Par;
  // The level of the first paragraph alone decides between the bullet and the numbered menu, even
  // if other selected paragraphs lie on other levels.
  if (TAutoList* list = SelectionList(doc, at))
    parts |= list->IsBulletLevel(DocLists(doc).GetParListLevel(firstPar)) ? cpBulletList : cpNumberedList;
  if (DocSelection(doc).SelectionWithinOneTable()) parts |= cpTable;
  return parts;
}

void FillPartsMenu(TPopupMenu& menu, uint32_t parts) {
  TMenuItem& root = *menu.Items();
  for (int part = 0; part < 16; ++part) {
    if (!(parts & (1u << part))) continue;
    // For example, parts 0x31 give the clipboard items, a line, then the field and hyperlink items
    // with no line between them.
    const bool joined = (part == 5 && (parts & cpField)) || (part == 6 && (parts & (cpField | cpHyperlink)));
    if (root.Count() > 0 && !joined) {
      auto line = std::make_unique<TMenuItem>(menu.Kind());
      line->SetCaption("-");
      root.Insert(root.Count(), std::move(line));
    }
    LoadMenuFromResource(menu, kPartMenus[part]);
  }
  BindMenuItems(root);
  menu.OnPopup = [](TMenu* m, TMenuItem*) { RefreshMenu(*m); };
}

void AppendSpellingObjectMenus(TPopupMenu& menu, uint32_t parts) {
  TMenuItem& root = *menu.Items();
  const auto separator = [&] {
    auto line = std::make_unique<TMenuItem>(menu.Kind());
    line->SetCaption("-");
    root.Insert(root.Count(), std::move(line));
  };
  // Counts up to the bit to find its name: 0x400 gives index 10, "BLIST". The bit must not be
  // zero, or the loop has nothing to stop at.
  const auto part = [](uint32_t bit) {
    int index = 0;
    while (!(bit & (1u << index))) ++index;
    return kPartMenus[index];
  };
  // The groups set the order here, not the bits: the index menu joins the fields although its bit
  // is higher than those of the lists.
  const uint32_t groups[] = {cpField | cpHyperlink | cpToc | cpIndex, cpNotes | cpFootnote | cpEndnote, cpHeading,
                             cpBulletList | cpNumberedList, cpDropCap};
  for (const uint32_t group : groups) {
    const uint32_t present = parts & group;
    if (!present) continue;
    separator();
    for (const uint32_t bit : {cpField, cpHyperlink, cpToc, cpIndex, cpNotes, cpFootnote, cpEndnote, cpHeading,
                               cpBulletList, cpNumberedList, cpDropCap})
      if (present & bit) LoadMenuFromResource(menu, part(bit));
  }
  BindMenuItems(root);
}

void ShowTextContextMenu(uint32_t parts, TPoint screen, const TRect* keepClear) {
  TForm* owner = GetMainForm();
  if (!owner || !parts) return;
  // The previous menu goes first, so that menus do not pile up on the main form; deleting null
  // does nothing.
  delete LiveMenu();
  g_menu = new TPopupMenu(owner);
  g_owner = owner;
  // Set before Popup, so that code running while the menu opens reads the parts of this menu and
  // not of the last one.
  g_parts = parts;
  FillPartsMenu(*g_menu, parts);
  if (keepClear)
    g_menu->Popup(screen.X, *keepClear, nullptr);
  else
    g_menu->Popup(screen.X, screen.Y);
}

TPopupMenu* TextContextMenu() { return LiveMenu(); }
uint32_t TextContextMenuParts() { return LiveMenu() ? g_parts : 0; }
