// The context menu of the document text: a right click (or Shift+F10 and
// the Menu key at the caret) gathers the menus of what lies there — the
// clipboard and text formatting always, then fields, hyperlinks, tables of
// contents, notes, lists, tables, indexes, headings and drop caps — into one
// pop-up menu built from their menu resources.
#pragma once
#include <cstdint>

#include "document/model/text/TextPositions.h"
#include "platform/base/Types.h"

class TAutoList;
class TDoc;
class TPopupMenu;

// The parts word: bit i stands for the menu resource i of the table
// "CLIPBRD", "TXTFMT", "PIC", "HR", "FIELD", "HLINK", "TOC", "FOOTNOTE",
// "ENDNOTE", "FOOTENDNOTE", "BLIST", "NLIST", "TABLE", "INDEX", "HEADING",
// "DROPCAP".
enum : uint32_t {
  cpClipboard = 0x1,
  cpText = 0x2,
  cpObject = 0x4,
  cpRule = 0x8,
  cpField = 0x10,
  cpHyperlink = 0x20,
  cpToc = 0x40,
  cpFootnote = 0x80,
  cpEndnote = 0x100,
  cpNotes = 0x200,
  cpBulletList = 0x400,
  cpNumberedList = 0x800,
  cpTable = 0x1000,
  cpIndex = 0x2000,
  cpHeading = 0x4000,
  cpDropCap = 0x8000,
};

// The clipboard part and the parts of the objects the selection touches
// (without a selection: those at the position).
uint32_t ObjectMenuParts(TDoc& doc, const TTextPos& at);
// The parts of a click on text at the position: the object parts, the text
// part, the list part of the selection's common list and the table part
// when the selection lies in one table.
uint32_t TextMenuParts(TDoc& doc, const TTextPos& at);
// The headings the selection touches (without a selection: the one at the
// position).
int TouchedHeadingCount(TDoc& doc, const TTextPos& at);
// The list common to the selected paragraphs (without a selection: the
// position's); null when they have none or not the same.
TAutoList* SelectionList(TDoc& doc, const TTextPos& at);
// Fills an empty menu with the items of the parts, in the order of their
// bits, a separator between parts (none in front of the hyperlink part
// after the field part, nor in front of the tables-of-contents part after
// either); binds the items and refreshes them before the menu opens.
void FillPartsMenu(TPopupMenu& menu, uint32_t parts);

// Appends to the spelling menu the object menus of the parts: the field,
// hyperlink, tables-of-contents and index menus as one group, then the
// notes, the heading, the list and the drop cap each after a separator
// (the clipboard, text, picture, rule and table parts are not its own);
// binds the items.
void AppendSpellingObjectMenus(TPopupMenu& menu, uint32_t parts);

// Opens the text menu of the parts for a window of the main window: at the
// screen point, or (keepClear not null) below that rectangle.  The menu
// stays the main window's until the next one replaces it.
void ShowTextContextMenu(uint32_t parts, TPoint screen, const TRect* keepClear);
// The text menu opened last (null: none, or its main window is gone) and
// its parts.
TPopupMenu* TextContextMenu();
uint32_t TextContextMenuParts();
