// Every formatting dialog, once shown and painted, sits idle: no control
// asks to be painted again while nothing changes.  A picture redrawn from
// its own paint would keep the loop busy for ever.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "platform/base/Clock.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/input/App.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/dialogs/font/DropCapDialog.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/notes/FootnoteDialog.h"
#include "ui/dialogs/page/ColumnsDialog.h"
#include "ui/dialogs/page/PageNumbersDialog.h"
#include "ui/dialogs/page/PageSettingsDialog.h"
#include "ui/dialogs/paragraph/BordersDialog.h"
#include "ui/dialogs/paragraph/ParFormatDialog.h"
#include "ui/dialogs/paragraph/TabsDialog.h"
#include "ui/dialogs/pictures/HorizontalLineDialog.h"
#include "ui/dialogs/pictures/PictureDialog.h"
#include "ui/dialogs/options/OptionsDialog.h"
#include "ui/dialogs/settings/ProgramDialogs.h"
#include "ui/dialogs/settings/SmallSettingsDialogs.h"
#include "ui/dialogs/styles/EditStyleDialog.h"
#include "ui/dialogs/styles/ImportStylesDialog.h"
#include "ui/dialogs/styles/StyleListDialog.h"
#include "ui/dialogs/styles/StyleNameDialog.h"
#include "ui/dialogs/styles/StyleRoutines.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/dialogs/fields/DateTimeDialog.h"
#include "ui/dialogs/fields/FieldDialog.h"
#include "ui/dialogs/links/BookmarkDialog.h"
#include "ui/dialogs/links/HyperlinkDialog.h"
#include "ui/dialogs/references/IndexDialog.h"
#include "ui/dialogs/references/TocDialog.h"
#include "ui/dialogs/tables/CellDialogs.h"
#include "ui/dialogs/tables/InsertTableDialog.h"
#include "ui/dialogs/tables/TablePropsDialog.h"
#include "ui/dialogs/symbols/SymbolDialog.h"
#include "ui/dialogs/lists/ListFormatDialog.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"

namespace {

// Holds a way to make the dialog instead of the dialog itself, so each form is built only when its
// turn comes and is gone before the next one.
struct TDialogCase {
  const char* Name;
  std::function<std::unique_ptr<TForm>()> Make;
};

TPageParams APage() {
  TPageParams p{};
  SetDefaultPageParams(p);
  return p;
}

// Index 0 of the pairs is for footnotes and index 1 for endnotes; both marks start from the
// default character format.
TNoteDialogData Notes() {
  TNoteDialogData d;
  d.Options.Story = 1;
  d.MarkFormats[0] = d.MarkFormats[1] = GetDefaultCharFormat();
  d.Settings[0] = DefaultFootnoteSettings();
  d.Settings[1] = DefaultEndnoteSettings();
  return d;
}

// Handles what is waiting for about the given time, a bounded number of
// messages at a time, so a window that never settles cannot hold the loop.
void Pump(uint32_t ms) {
  // The tick count may wrap past zero, so the loop looks at the signed difference and not at which
  // number is larger. From 0xFFFFFFF0, 100 ms later is 0x54, and the difference still comes out as
  // 100.
  const uint32_t end = GetTickCount() + ms;
  do {
    // Ends early when no message is waiting; after 100 messages the time is looked at again even
    // if more keep coming.
    for (int i = 0; i < 100 && Application->ProcessMessage(); ++i) {
    }
    // Gives up the processor between rounds, so that timers can come due without the loop
    // spinning.
    SleepMs(5);
  } while (static_cast<int32_t>(end - GetTickCount()) > 0);
}

}  // namespace

// Data that the dialogs work on is set up first and outlives them all. Each dialog is then shown
// without a modal loop, given time to paint, and watched for further paints while no input
// arrives.
TEST(FormatDialogs, EveryDialogShownAndPaintedOnceSitsIdle) {
  // Static, so that the lambda without a capture can use it.
  static const int32_t spacings[4] = {20, 40, 60, 80};
  TTestDoc doc{"Alpha www.example.com\n[p16=0]Heading"};
  // The contents dialogs get this parsed field through the reference captures below, so it has to
  // stay alive as long as the forms do.
  TTOC_Options toc = ParseTocField(u"TOC \\o \"1-3\" \\r2 \\e \"Contents\"");
  std::string tocTemplate;
  TShapeProps line;
  // The horizontal line dialog starts from filled-in properties, not from a bare TShapeProps.
  InitHorizontalLineProps(line);
  // The picture dialog is opened with no shapes and no properties, so it has to settle without a
  // picture to show.
  static const std::vector<TShape*> noShapes;
  std::vector<TShapeProps> noProps;
  TGlobalDynamicOptions options;
  // The Options dialog is given a copy and not the live options themselves.
  CopyOptionsSet(LiveOptions(), options);
  TAutoList numbers;
  numbers.Simple = 1;
  // The zero character stands where the number of level 0 goes, followed by a full stop. It is
  // built by count because a literal beginning with a zero character would be read as an empty
  // string.
  numbers.Levels[0].LevelText = std::u16string(1, u'\0') + u".";
  // The default styles must exist before the list is taken from the document, since Style(0) is
  // used just below.
  DocFormats(doc.Doc()).Styles->InitDefault();
  std::unique_ptr<TFormatStyleListInfo> styleInfo(NewStyleListInfo(doc.Doc()));
  // The list inside styleInfo is a plain pointer, so it gets an owner of its own here. Locals die
  // in reverse order: first the copied style, then the list, then the info that points to it.
  std::unique_ptr<TStyleList> styleList(styleInfo->Styles);
  // The Edit style dialog gets a new style made from the first one, so the entry in the list is
  // not what it edits.
  std::unique_ptr<TStyle> styleCopy(styleList->NewStyle(styleList->Style(0)));
  TStyleHotKeyMoves moves;
  TImportStylesInfo importInfo;
  // The lambdas marked [&] refer to the locals above, so they may be called only within this test.
  // The forms are made with a null owner, which leaves the unique_ptr as the one that frees them.
  const TDialogCase cases[] = {
      {"Font", [] { return std::make_unique<TFontFormatForm>(nullptr, GetDefaultCharFormat(), 0, 9000); }},
      {"Paragraph", [] { return std::make_unique<TParFormatForm>(nullptr, GetDefaultParFormat(), 0, 10000); }},
      {"Borders", [] { return std::make_unique<TBorderForm>(nullptr, 0, AutoColor, false); }},
      {"Border spacing", [] { return std::make_unique<TBorderSpaceForm>(nullptr, spacings); }},
      {"Tabs",
       [] {
         return std::make_unique<TEditTabsForm>(nullptr, TFormatTabsRequest{720, 0}, -1, false);
       }},
      {"Tab position", [] { return std::make_unique<TEditTabStopForm>(nullptr, TTabStop{}); }},
      {"Page settings", [] { return std::make_unique<TPageFormatForm>(nullptr, nullptr, APage(), pscSelection); }},
      {"Line numbers", [] { return std::make_unique<TLineNumForm>(nullptr, TLineNumbering{}); }},
      {"Drop cap",
       [] {
         return std::make_unique<TDropCapForm>(nullptr, TDropCapSettings{1, 3, 0, 0}, u"");
       }},
      {"Font scaling", [] { return std::make_unique<TScaleFontForm>(nullptr); }},
      {"Footnote", [] { return std::make_unique<TFootnoteForm>(nullptr, nullptr, Notes(), false, false); }},
      {"Style name", [] { return std::make_unique<TStyleNameForm>(nullptr, nullptr, u"Mine"); }},
      {"List format", [&] { return std::make_unique<TListForm>(nullptr, doc.Doc(), &numbers, 0, "List", lfdGallery); }},
      {"Style", [&] { return std::make_unique<TEditStyleListForm>(nullptr, *styleInfo, 0, moves); }},
      {"Edit style", [&] { return std::make_unique<TEditStyleForm>(nullptr, *styleCopy, false, nullptr); }},
      {"Import styles", [&] { return std::make_unique<TImportStylesForm>(nullptr, &doc.Doc(), importInfo); }},
      {"Hyperlink", [&] { return std::make_unique<THyperlinkForm>(nullptr, doc.Doc(), nullptr); }},
      {"Bookmarks", [&] { return std::make_unique<TBookmarkForm>(nullptr, doc.Doc(), u""); }},
      {"Field", [&] { return std::make_unique<TFieldForm>(nullptr, doc.Doc()); }},
      {"Table of contents", [&] { return std::make_unique<TTOCForm>(nullptr, doc.Doc(), toc, tocTemplate); }},
      {"Contents entries", [&] { return std::make_unique<TTOCEntryForm>(nullptr, doc.Doc(), toc); }},
      {"Date and time", [] { return std::make_unique<TDateTimeForm>(nullptr, 0x409); }},
      {"Date format", [] { return std::make_unique<TEditDateFmtForm>(nullptr, u"dd MMMM yyyy", false, 0x409); }},
      {"Index", [&] { return std::make_unique<TIndexForm>(nullptr, doc.Doc(), u"INDEX \\c \"2\"", true); }},
      {"Index entry", [&] { return std::make_unique<TXEForm>(nullptr, doc.Doc(), u"XE \"a:b\"", 0); }},
      {"Columns", [&] { return std::make_unique<TColumnEditForm>(nullptr, doc.Doc(), false); }},
      {"Insert page numbers", [] { return std::make_unique<TPageNumForm>(nullptr, nullptr, TPageNumberPlacement{}); }},
      {"Page numbering format",
       [] {
         return std::make_unique<TPgnFmtForm>(nullptr, TPageNumberFormat{0, -1});
       }},
      {"Horizontal line", [&] { return std::make_unique<THRForm>(nullptr, line, 9360); }},
      {"Picture", [&] { return std::make_unique<TShpFormatForm>(nullptr, noShapes, noProps); }},
      {"Options", [&] { return std::make_unique<TOptionsForm6>(nullptr, options, 2); }},
      {"Default zoom", [] { return std::make_unique<TDefZoomForm>(nullptr, 100); }},
      {"Font sizes", [] { return std::make_unique<TFontSizesForm>(nullptr, DefaultFontSizes()); }},
      {"Optional messages", [] { return std::make_unique<TOptionalMsgForm>(nullptr, TOptionalStates{}); }},
      {"Status bar", [] { return std::make_unique<TCustomizeStatusBarForm>(nullptr); }},
      {"About", [] { return std::make_unique<TAboutForm>(nullptr, "Kestrane\r\rPortable copy"); }},
      {"Insert table", [] { return std::make_unique<TInsTableForm>(nullptr, nullptr, 0); }},
      {"Insert cells", [] { return std::make_unique<TInsCellsForm>(nullptr, true); }},
      {"Delete cells", [] { return std::make_unique<TDelCellsForm>(nullptr, false); }},
      {"Split cells", [] { return std::make_unique<TSplitCellsForm>(nullptr, nullptr, 2, 1); }},
      {"Table to text", [] { return std::make_unique<TTableToTextForm>(nullptr, 59); }},
      {"Table properties", [] { return std::make_unique<TTablePropsForm>(nullptr, nullptr); }},
      {"Symbols", [] { return std::make_unique<TInsertSymbolForm>(nullptr, true, 0x41, u"Arial"); }},
      {"Symbol picker", [] { return std::make_unique<TInsertSymbolForm>(nullptr, false, 0x41, u"Arial"); }},
  };
  for (const TDialogCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The form lives for one pass of the loop, so at most one dialog of the table exists while
    // paints are counted.
    std::unique_ptr<TForm> form = c.Make();
    form->Show();
    // Lets the first paints, and whatever they set off, finish before the count is read.
    Pump(100);
    // The counter is not tied to one form: it goes on across the dialogs, so only the difference
    // within a pass has a meaning.
    const uint64_t settled = ControlPaintCount();
    Pump(200);
    // The counts must be equal, so even a single late repaint fails the case. A control that asks
    // for a new paint from within its own paint would raise the count all through the 200 ms.
    EXPECT_EQ(ControlPaintCount(), settled) << c.Name << " keeps painting";
    form->Hide();
  }
  // The list format dialog built the List Gallery.
  FreeListGallery();
}
