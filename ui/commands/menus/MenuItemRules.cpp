#include "ui/commands/menus/MenuItemRules.h"

#include <algorithm>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandEnabledRules.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/CommandCalls.h"
#include "ui/commands/menus/MenuRefresh.h"
#include "ui/commands/menus/TextContextMenu.h"
#include "ui/commands/objects/PictureTargets.h"

namespace {

// Space before or after of 12 points: what the spacing toggles add.
constexpr int32_t kToggledSpacing = 240;
// The fields whose items "Update field" and "Modify field properties" show
// for (Word field type numbers).
constexpr uint8_t kEditableFieldTypes[] = {10, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26,
                                           27, 28, 29, 31, 32, 33, 37, 65, 66, 69, 72};

void Fix(TMenuItemRefresh& r, std::string caption) {
  r.Caption = std::move(caption);
  r.FixedCaption = true;
}

// Part index of a text: the singular, or the plural filled with the count.
std::string Counted(uint16_t text, int count) {
  if (count == 1) return TextPart(Txt(text), 0);
  return Format(TextPart(Txt(text), 1), {count});
}

void NoteCounts(int& footnotes, int& endnotes) {
  footnotes = endnotes = 0;
  if (TDoc* doc = GetCommandTargetDoc()) TouchedNotes(*doc, footnotes, endnotes);
}

// Singular or plural by the count of one kind of note.
void NoteCaption(TMenuItemRefresh& r, uint16_t text, bool byEndnotes) {
  int footnotes, endnotes;
  NoteCounts(footnotes, endnotes);
  Fix(r, TextPart(Txt(text), (byEndnotes ? endnotes : footnotes) >= 2 ? 1 : 0));
}

// The caret lies in the text of a note of that class (0 footnote, 1
// endnote).
bool CaretInNoteText(uint8_t noteClass) {
  TDoc* doc = GetCommandTargetDoc();
  if (!doc) return false;
  const TField* body = DocFields(*doc).FindFieldOfKindAt(DocSelection(*doc).Caret.Pos, fkNoteBody);
  return body && body->NoteClass == noteClass;
}

int32_t SelectionSpacing(int prop) {
  TDoc* doc = GetCommandTargetDoc();
  return doc ? ParFormatGetProp(DocFormats(*doc).SelectionParFormat, prop) : 0;
}

// A field's name in its submenu's caption: its display name, for STYLEREF
// with the style it refers to, for PAGEREF with the bookmark.
std::string FieldMenuName(const TField& field) {
  std::u16string target;
  if (field.TypeId == ftStyleRef) {
    const std::vector<std::u16string> args = TokenizeFieldCode(field.Code);
    if (!args.empty() && !args.front().empty() && args.front()[0] != u'\\') target = args.front();
  } else if (field.TypeId == ftPageRef) {
    target = ParsePageRefSwitches(field.Code).Bookmark;
  }
  std::string name = Utf16ToUtf8(field.GetDisplayName());
  if (!target.empty()) name = Format(Txt(txtMenuFieldTarget), {name, Utf16ToUtf8(target)});
  return EscapeMenuCaption(name);
}

int TouchedCount(uint8_t kind, uint8_t type) {
  TDoc* doc = GetCommandTargetDoc();
  return doc ? static_cast<int>(TouchedFields(*doc, kind, type).size()) : 0;
}

}  // namespace

void RegisterMenuItemRules() {
  // Install as portable / non-portable, by what this copy is.
  SetMenuItemRule(cmdInstallCopy, [](TMenuItemRefresh& r) {
    Fix(r, Txt(IsPortableCopy() ? txtInstallAsNonPortable : txtInstallAsPortable));
  });
  // Checked while typing inserts.
  SetMenuItemRule(cmdToggleOvertype,
                  [](TMenuItemRefresh& r) { r.Checked = GetCommandTargetDoc() && InsertOverwrite() == 0; });
  // Previous and next bookmark only when there are bookmarks.
  const TMenuItemRule bookmarks = [](TMenuItemRefresh& r) {
    TDoc* doc = GetCommandTargetDoc();
    r.Visible = doc && !DocFields(*doc).GetBookmarkNames().empty();
  };
  SetMenuItemRule(cmdPreviousBookmark, bookmarks);
  SetMenuItemRule(cmdNextBookmark, bookmarks);
  // Update field and Modify field properties, for the fields that have them.
  const TMenuItemRule fieldItems = [](TMenuItemRefresh& r) {
    TDoc* doc = GetCommandTargetDoc();
    const std::vector<TField*> fields = doc ? TouchedFields(*doc, fkField, 255) : std::vector<TField*>();
    r.Visible = !fields.empty() && std::find(std::begin(kEditableFieldTypes), std::end(kEditableFieldTypes),
                                             fields.front()->TypeId) != std::end(kEditableFieldTypes);
  };
  SetMenuItemRule(cmdUpdateField, fieldItems);
  SetMenuItemRule(cmdModifyFieldProperties, fieldItems);
  // The note commands: plural when two or more notes of their kind are
  // touched.
  SetMenuItemRule(cmdConvertToFootnote, [](TMenuItemRefresh& r) { NoteCaption(r, txtMenuConvertToFootnote, true); });
  SetMenuItemRule(cmdDeleteEndnote, [](TMenuItemRefresh& r) { NoteCaption(r, txtMenuDeleteEndnote, true); });
  SetMenuItemRule(cmdConvertToEndnote, [](TMenuItemRefresh& r) { NoteCaption(r, txtMenuConvertToEndnote, false); });
  SetMenuItemRule(cmdDeleteFootnote, [](TMenuItemRefresh& r) { NoteCaption(r, txtMenuDeleteFootnote, false); });
  SetMenuItemRule(cmdSelectFootnoteReference,
                  [](TMenuItemRefresh& r) { NoteCaption(r, txtMenuSelectFootnoteRef, false); });
  SetMenuItemRule(cmdSelectFootnote, [](TMenuItemRefresh& r) { NoteCaption(r, txtMenuSelectFootnote, false); });
  SetMenuItemRule(cmdSelectEndnoteReference,
                  [](TMenuItemRefresh& r) { NoteCaption(r, txtMenuSelectEndnoteRef, true); });
  SetMenuItemRule(cmdSelectEndnote, [](TMenuItemRefresh& r) { NoteCaption(r, txtMenuSelectEndnote, true); });
  // Go to the note, or back to its reference from the note's text.
  SetMenuItemRule(cmdGoToFootnote,
                  [](TMenuItemRefresh& r) { Fix(r, TextPart(Txt(txtMenuGoToFootnote), CaretInNoteText(0) ? 1 : 0)); });
  SetMenuItemRule(cmdGoToEndnote,
                  [](TMenuItemRefresh& r) { Fix(r, TextPart(Txt(txtMenuGoToEndnote), CaretInNoteText(1) ? 1 : 0)); });
  // Show or hide the Vedovo Ruda's window.
  SetMenuItemRule(cmdVedovoRuda, [](TMenuItemRefresh& r) {
    Fix(r, TextPart(Txt(txtMenuShowHide), GetCommandHost().Query(TCommandQuery::VedovoRudaVisible) ? 1 : 0));
  });
  // The spacing toggles: remove what is there, else add it.
  SetMenuItemRule(cmdSpaceBefore, [](TMenuItemRefresh& r) {
    Fix(r, TextPart(Txt(txtMenuSpacingBefore), SelectionSpacing(ppSpaceBefore) == kToggledSpacing ? 1 : 0));
  });
  SetMenuItemRule(cmdSpaceAfter, [](TMenuItemRefresh& r) {
    Fix(r, TextPart(Txt(txtMenuSpacingAfter), SelectionSpacing(ppSpaceAfter) == kToggledSpacing ? 1 : 0));
  });
  SetMenuItemRule(cmdSpaceAround, [](TMenuItemRefresh& r) {
    const int32_t before = SelectionSpacing(ppSpaceBefore), after = SelectionSpacing(ppSpaceAfter);
    r.Visible = before == after || (before != kToggledSpacing && after != kToggledSpacing);
    Fix(r, TextPart(Txt(txtMenuSpacingBoth), before == kToggledSpacing && after == kToggledSpacing ? 1 : 0));
  });
  // Delete cells, columns, rows or the table, by what is selected.
  SetMenuItemRule(cmdDeleteCells, [](TMenuItemRefresh& r) {
    TDoc* doc = GetCommandTargetDoc();
    const int kind = doc ? std::clamp(DocTables(*doc).GetTableSelectionType(), 0, 3) : 0;
    Fix(r, TextPart(Txt(txtMenuDeleteCells), static_cast<size_t>(kind)));
  });
  // Side by side: closing it, or pairing with the other of two documents.
  SetMenuItemRule(cmdSideBySide, [](TMenuItemRefresh& r) {
    const std::string texts = Txt(txtMenuSideBySide);
    if (GetCommandHost().Query(TCommandQuery::SideBySide)) return Fix(r, TextPart(texts, 0));
    int32_t active = -1;
    const std::vector<std::string> names = MenuDocumentSource().OpenWindowCaptions(active);
    if (names.size() == 2 && (active == 0 || active == 1))
      return Fix(r, Format(TextPart(texts, 1), {EscapeMenuCaption(names[static_cast<size_t>(1 - active)])}));
    Fix(r, TextPart(texts, 2));
  });
  // Submenus named by how many things of their kind the selection touches.
  // The pictures and lines a picture command works on: the selected shapes,
  // or the inline ones in the selected text or before the caret.
  SetMenuItemRule(cmdPicturesMenu, [](TMenuItemRefresh& r) {
    TDoc* doc = GetCommandTargetDoc();
    Fix(r, Counted(txtMenuPictures, doc ? static_cast<int>(TargetPictures(*doc, false).size()) : 0));
  });
  SetMenuItemRule(cmdHorizontalLinesMenu, [](TMenuItemRefresh& r) {
    TDoc* doc = GetCommandTargetDoc();
    Fix(r, Counted(txtMenuHorizontalLines, doc ? static_cast<int>(TargetPictures(*doc, true).size()) : 0));
  });
  // The list submenus: a single-level list or an outline list.
  const TMenuItemRule listMenu = [](TMenuItemRefresh& r) {
    TDoc* doc = GetCommandTargetDoc();
    const TAutoList* list = doc ? SelectionList(*doc, DocSelection(*doc).Caret.Pos) : nullptr;
    Fix(r, TextPart(Txt(r.Id == cmdBulletedListMenu ? txtMenuBulletedList : txtMenuNumberedList),
                    list && !list->IsSimple() ? 1 : 0));
  };
  SetMenuItemRule(cmdBulletedListMenu, listMenu);
  SetMenuItemRule(cmdNumberedListMenu, listMenu);
  SetMenuItemRule(cmdHeadingsMenu, [](TMenuItemRefresh& r) {
    TDoc* doc = GetCommandTargetDoc();
    Fix(r, Counted(txtMenuHeadings, doc ? TouchedHeadingCount(*doc, DocSelection(*doc).Caret.Pos) : 0));
  });
  // The field submenu: the first touched field's name, with the count of
  // several.
  SetMenuItemRule(cmdFieldsMenu, [](TMenuItemRefresh& r) {
    TDoc* doc = GetCommandTargetDoc();
    const std::vector<TField*> fields = doc ? TouchedFields(*doc, fkField, 255) : std::vector<TField*>();
    const std::string name = fields.empty() ? std::string() : FieldMenuName(*fields.front());
    const int count = static_cast<int>(fields.size());
    Fix(r, count == 1 ? Format(TextPart(Txt(txtMenuFields), 0), {name})
                      : Format(TextPart(Txt(txtMenuFields), 1), {name, count}));
  });
  SetMenuItemRule(cmdDropCapsMenu,
                  [](TMenuItemRefresh& r) { Fix(r, Counted(txtMenuDropCaps, TouchedCount(fkDropCap, 255))); });
  SetMenuItemRule(cmdHyperlinksMenu,
                  [](TMenuItemRefresh& r) { Fix(r, Counted(txtMenuHyperlinks, TouchedCount(fkField, ftHyperlink))); });
  SetMenuItemRule(cmdFootnotesMenu, [](TMenuItemRefresh& r) {
    int footnotes, endnotes;
    NoteCounts(footnotes, endnotes);
    Fix(r, Counted(txtMenuFootnotes, footnotes));
  });
  SetMenuItemRule(cmdEndnotesMenu, [](TMenuItemRefresh& r) {
    int footnotes, endnotes;
    NoteCounts(footnotes, endnotes);
    Fix(r, Counted(txtMenuEndnotes, endnotes));
  });
  SetMenuItemRule(cmdFootnotesEndnotesMenu, [](TMenuItemRefresh& r) {
    int footnotes, endnotes;
    NoteCounts(footnotes, endnotes);
    Fix(r, Format(Txt(txtMenuFootnotesEndnotes), {footnotes, endnotes}));
  });
}
