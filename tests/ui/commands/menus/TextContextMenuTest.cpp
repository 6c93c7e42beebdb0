// The parts of the document text's context menu: what lies at the caret or
// in the selection chooses the menus, and the menus are joined with the
// separator rule.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/settings/Options.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/commands/menus/TextContextMenu.h"

namespace textcontextmenutest {

namespace {

// Each cell and the row end take a paragraph of their own: 0 is "before", 1 and 2 the cells A and
// B, 3 the end of row r1, 4 "after". The table cases below count on these numbers.
const char* const kTable =
    "before\n"
    "[table=1]A{cell}\n[table=1]B{cell}\n{row:r1 0 1000 3000}\n"
    "after";

// Writes the range straight into item 0 of the freshly reset selection and then sets the caret to
// its end by hand. Both have to be set, because the tests pass the caret position to the menu
// functions while the selection is read from the document. Equal start and end give an empty
// range, which is a plain caret.
void Select(TDoc& doc, int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), startPar, startOffset, endPar, endOffset);
  DocSelection(doc).Caret = TCaretPos{MakePos(endPar, endOffset), 0, 0};
}

// Puts the given paragraphs on level 0 of one new list. Only level 0 gets the bullet type; without
// bullets the level keeps the number type that NewAutoList gives it, and the numbered case relies
// on that.
void MakeList(TDoc& doc, std::initializer_list<int32_t> pars, bool bullets) {
  TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
  list->Simple = 1;
  if (bullets) list->Level(0).NumberType = ntBullet;
  for (int32_t p : pars) DocLists(doc).SetParList(p, list, 0);
}

// The captions of the menu's top level, "|"-separated.
std::string Captions(const TPopupMenu& menu) {
  std::string s;
  // A separator item has the caption "-", so a line between two menus shows up in the result as
  // "|-|".
  for (int i = 0; i < menu.Items()->Count(); ++i) s += (i ? "|" : "") + menu.Items()->Items(i)->Caption();
  return s;
}

}  // namespace

// A field counts as being at the caret from its first position up to, but not including, the
// position behind its last one. "page 7 of" has its field at 5 to 6: the caret at 5 finds it, the
// caret at 6 does not. A selection instead gathers the objects it runs over.
TEST(TextContextMenu, TheObjectsAtTheCaretOrInTheSelectionChooseTheParts) {
  struct TCase {
    const char* Name;
    const char* Text;
    // Selection start and end (paragraph, offset); a caret when equal.
    int32_t P0, O0, P1, O1;
    // Runs on the finished document before the selection is made, for state the description string
    // does not set, such as list membership or the class of a note.
    std::function<void(TTestDoc&)> Setup;
    uint32_t Parts;
  };
  // Every case expects the clipboard and text menus, so the table only has to name what comes on
  // top of them.
  const uint32_t base = cpClipboard | cpText;
  const TCase cases[] = {
      {"plain text", "just words", 0, 3, 0, 3, nullptr, base},
      {"in a hyperlink", "see {<L:0:88}the site{>L} now", 0, 6, 0, 6, nullptr, base | cpHyperlink},
      {"right after a hyperlink: not in it", "see {<L:0:88}site{>L} now", 0, 8, 0, 8, nullptr, base},
      {"a field", "page {<F:0:33}7{>F} of", 0, 5, 0, 5, nullptr, base | cpField},
      {"a table of contents", "{<T:0:13}Heading 1{>T}", 0, 2, 0, 2, nullptr, base | cpToc},
      {"an index", "{<X:0:8}Apples, 3{>X}", 0, 2, 0, 2, nullptr, base | cpIndex},
      {"a selection over a link and a field", "{<L:0:88}a{>L} b {<F:0:33}1{>F}", 0, 0, 0, 5, nullptr,
       base | cpField | cpHyperlink},
      {"just after a field", "page {<F:0:33}7{>F} of", 0, 6, 0, 6, nullptr, base},
      {"a footnote reference", "text{<N:3}1{>N} more", 0, 4, 0, 4, nullptr, base | cpFootnote},
      {"an endnote body", "{<E:2}the note{>E}", 0, 3, 0, 3, [](TTestDoc& t) { t.Field("E").NoteClass = 1; },
       base | cpEndnote},
      {"footnote and endnote selected together", "{<N:3}1{>N} and {<E:2}note{>E}", 0, 0, 0, 10,
       [](TTestDoc& t) { t.Field("E").NoteClass = 1; }, base | cpNotes},
      {"a drop cap", "{<D:8}W{>D}ords", 0, 0, 0, 0, nullptr, base | cpDropCap},
      {"a heading with text under it", "[p16=0]Title\nbody", 0, 2, 0, 2, nullptr, base | cpHeading},
      {"a heading with nothing under it", "[p16=0]Title\n[p16=0]Next", 0, 2, 0, 2, nullptr, base},
      {"a bulleted list", "one\ntwo", 0, 1, 1, 1,
       [](TTestDoc& t) {
         // Both paragraphs join the list, so the selection from paragraph 0 to 1 stays inside it.
         // The later case with only paragraph 0 in the list has the same selection and gets no
         // list menu.
         MakeList(t.Doc(), {0, 1}, true);
       },
       base | cpBulletList},
      {"a numbered list", "one\ntwo", 1, 1, 1, 1,
       [](TTestDoc& t) {
         MakeList(t.Doc(), {0, 1}, false);
       },
       base | cpNumberedList},
      {"a selection leaving the list", "one\ntwo", 0, 1, 1, 1, [](TTestDoc& t) { MakeList(t.Doc(), {0}, true); }, base},
      {"in a table", kTable, 1, 0, 1, 0, nullptr, base | cpTable},
      {"a selection out of the table", kTable, 0, 2, 1, 1, nullptr, base},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDoc t(c.Text);
    if (c.Setup) c.Setup(t);
    Select(t.Doc(), c.P0, c.O0, c.P1, c.O1);
    // The whole mask is compared, so a menu that appears without reason fails the case just as a
    // missing one does.
    EXPECT_EQ(TextMenuParts(t.Doc(), DocSelection(t.Doc()).Caret.Pos), c.Parts);
  }
}

TEST(TextContextMenu, ACollapsedHeadingKeepsItsMenuWhenCollapsingIsSwitchedOff) {
  // EditOptions is shared by the whole program, so the old value is put back at the end. The
  // checks in between are EXPECTs, which do not leave the function, so that last line is reached.
  const int32_t saved = EditOptions.ColH;
  TTestDoc t("[p16=0 p21=1]Title\nbody\n[p16=0]Open\nmore");
  // Paragraph 2 is the heading "Open", with "more" under it. It has text to collapse, so only the
  // option can take its menu away.
  Select(t.Doc(), 2, 1, 2, 1);
  EditOptions.ColH = 2;
  // An open heading loses the menu; the collapsed one keeps its way back.
  EXPECT_EQ(ObjectMenuParts(t.Doc(), DocSelection(t.Doc()).Caret.Pos) & cpHeading, 0u);
  Select(t.Doc(), 0, 1, 0, 1);
  // Only the heading bit is looked at; other parts found at the caret do not matter here.
  EXPECT_EQ(ObjectMenuParts(t.Doc(), DocSelection(t.Doc()).Caret.Pos) & cpHeading, cpHeading);
  EditOptions.ColH = saved;
}

TEST(TextContextMenu, PartsAreJoinedWithSeparatorsExceptAmongFieldLinkAndContents) {
  TForm owner(nullptr);
  struct TCase {
    uint32_t Parts;
    const char* Top;
  };
  const TCase cases[] = {
      {cpField | cpHyperlink | cpToc, "?|?|Tab&le Of Contents"},
      {cpHyperlink | cpToc, "?|Tab&le Of Contents"},
      {cpToc | cpFootnote, "Tab&le Of Contents|-|?"},
      {cpHeading, "?"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Parts);
    // A new menu for each case, since the filled items would otherwise pile up from one case to
    // the next.
    TPopupMenu menu(&owner);
    FillPartsMenu(menu, c.Parts);
    EXPECT_EQ(Captions(menu), c.Top);
  }
  // The clipboard and text menus follow each other with one line between.
  TPopupMenu menu(&owner);
  FillPartsMenu(menu, cpClipboard | cpText);
  const std::string captions = Captions(menu);
  EXPECT_EQ(captions.find("Sa&ve Selection As...|-|Sect&ion Break"), captions.find("Sa&ve")) << captions;
  // The first clipboard item shows that filled items carry their number in Tag and have a click
  // handler attached.
  EXPECT_EQ(menu.Items()->Items(0)->Tag, 3420);
  EXPECT_TRUE(menu.Items()->Items(0)->OnClick);
}

// Below the spelling items the object menus come in groups: fields, links,
// contents and indexes together, then notes, heading, list and drop cap,
// each group after one line; the menus that are not the spelling menu's
// (clipboard, text, pictures, rules, tables) stay out.
TEST(TextContextMenu, TheSpellingMenuGetsTheObjectMenusInGroupsAfterItsOwnItems) {
  TForm owner(nullptr);
  struct TCase {
    const char* Name;
    uint32_t Parts;
    std::vector<intptr_t> Tags;  // after the spelling menu's own item; -1 a line
  };
  const TCase cases[] = {
      {"nothing of its own", cpClipboard | cpText | cpTable | cpObject | cpRule, {}},
      {"field and link as one group", cpField | cpHyperlink, {-1, 150220, 150222}},
      {"link, footnote, heading, bullets and drop cap",
       cpText | cpHyperlink | cpFootnote | cpHeading | cpBulletList | cpDropCap,
       {-1, 150222, -1, 150224, -1, 150350, -1, 150210, -1, 150202}},
      {"a numbered list alone", cpNumberedList | cpTable, {-1, 150211}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPopupMenu menu(&owner);
    auto own = std::make_unique<TMenuItem>(menu.Kind());
    own->SetCaption("Suggestion");
    // The menu takes over the item here; own is empty afterwards and must not be used again.
    menu.Items()->Insert(0, std::move(own));
    AppendSpellingObjectMenus(menu, c.Parts);
    std::vector<intptr_t> tags;
    // Starts behind the "Suggestion" item, so the list holds just what the call appended.
    for (int i = 1; i < menu.Items()->Count(); ++i) {
      const TMenuItem& item = *menu.Items()->Items(i);
      // Lines are told by their caption, and their own Tag is ignored. Field and link together
      // therefore read -1, 150220, 150222: one line, then both menus without a line between them.
      tags.push_back(item.Caption() == "-" ? -1 : item.Tag);
    }
    // The first case expects an empty list: when none of the given parts belongs here, not even a
    // leading line may be added.
    EXPECT_EQ(tags, c.Tags);
    EXPECT_EQ(menu.Items()->Items(0)->Caption(), "Suggestion");
  }
}

}  // namespace textcontextmenutest
