// The command table and texts, and the single door of the commands: the
// built-in tables, captions, hints, dispatch, the reason stack and the
// target-document stack.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/seams/HotKeyService.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/UserActivity.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Locale.h"
#include "platform/base/Resources.h"
#include "platform/base/StringList.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/commands/manager/CommandTestSupport.h"
#include "ui/commands/manager/CommandTable.h"

namespace {

// Gives the key code 0x4E04 to the one command stored in Command. Other ids get 0, which means no
// key, and only that code has a text.
class THotKeys : public NullHotKeyService {
 public:
  uint32_t FirstHotKeyOfCommand(int32_t id) override { return id == Command ? 0x4E04 : 0; }
  std::string HotKeyToText(uint32_t key) override { return key == 0x4E04 ? "Ctrl+N" : ""; }
  int32_t Command = 0;
};

// Copies the bytes, because the offset need not be aligned for a uint32_t. Nothing is checked
// here: the caller has to know that the four bytes lie inside the resource.
uint32_t U32(const TResourceData& r, size_t at) {
  uint32_t v;
  std::memcpy(&v, r.Data + at, 4);
  return v;
}

// ---------------------------------------------------------------- the built-in table

TEST(CommandTable, NameTablesHaveTheirLayout) {
  // Count, ascending ids, references inside the table, 7-bit texts stored
  // back to back in id order.
  for (const char* name : {"COMMANDS", "COMMANDHINTS"}) {
    SCOPED_TRACE(name);
    const TResourceData r = FindResource(name, name);
    ASSERT_TRUE(r);
    // The resource holds the count n, then n ids, then n references, 4 bytes each, and then the
    // texts. The texts therefore begin at 4 + 8n, which is 20 for n = 2.
    const uint32_t n = U32(r, 0);
    ASSERT_GT(n, 0u);
    // Has to hold before the loop reads the ids and references. The count is widened to size_t so
    // that a huge n cannot wrap around on a 64-bit build.
    ASSERT_GE(r.Size, 4 + 8 * size_t{n});
    uint32_t expected = 4 + 8 * n;
    for (uint32_t i = 0; i < n; ++i) {
      if (i > 0) {
        // Compared as signed numbers, as the ids are int32_t; unsigned, a negative id would sort
        // after the positive ones.
        EXPECT_LT(static_cast<int32_t>(U32(r, 4 + 4 * (i - 1))), static_cast<int32_t>(U32(r, 4 + 4 * i)));
      }
      // A reference packs the offset of the text in the upper 22 bits and its length in the lower
      // 10, so a text has at most 1023 bytes. Offset 20 with length 5 is stored as 20 * 1024 + 5 =
      // 20485.
      const uint32_t ref = U32(r, 4 + 4 * n + 4 * i);
      EXPECT_EQ(ref >> 10, expected);
      const uint32_t length = ref & 1023;
      EXPECT_GT(length, 0u);
      // Moves on to where the next text must start, so a gap or an overlap between two texts fails
      // the offset check in the next round.
      expected += length;
      for (uint32_t k = 0; k < length; ++k) EXPECT_LT(r.Data[(ref >> 10) + k], 0x80);
    }
    // The last text must end where the resource ends, with no bytes left over.
    EXPECT_EQ(expected, r.Size);
  }
}

TEST(CommandTable, EveryHintHasACaptionAndEveryGroupedCommandBoth) {
  // The reverse is not required: a command may have a caption and no hint, as cmdFindParFormat
  // does.
  for (int32_t id : CommandHintIds()) EXPECT_FALSE(CommandTableCaption(id).empty()) << id;
  std::set<int> filled;
  // The 32 slots correspond to the bits of the mask that ListCommandGroups takes.
  for (int slot = 0; slot < 32; ++slot)
    for (int32_t id : CommandGroupIds(slot)) {
      filled.insert(slot);
      EXPECT_FALSE(CommandTableCaption(id).empty()) << "slot " << slot << " id " << id;
      // What the dialogs and command bars list also explains itself.
      EXPECT_FALSE(CommandTableHint(id).empty()) << "slot " << slot << " id " << id;
    }
  // Slots 7, 8, 9 and 31 are the empty ones.
  for (int slot : {7, 8, 9, 31}) EXPECT_FALSE(filled.count(slot)) << slot;
  // Of 32 slots, four are empty, so a count of 28 means that each of the others has at least one
  // command.
  EXPECT_EQ(filled.size(), 28u);
}

TEST(CommandTable, GroupsKeepTheirStoredOrder) {
  EXPECT_EQ(CommandGroupIds(10), (std::vector<int32_t>{4546, 4547, 4548}));
  // The id 703 comes before 291, so a group is not sorted by id.
  EXPECT_EQ(CommandGroupIds(29), (std::vector<int32_t>{703, 291}));
  EXPECT_TRUE(CommandGroupIds(7).empty());
  // Slot numbers run from 0 to 31; those outside give an empty list, just like an empty slot.
  EXPECT_TRUE(CommandGroupIds(32).empty());
  EXPECT_TRUE(CommandGroupIds(-1).empty());
}

TEST(CommandTable, HelpContextComesOnlyFromTheEnd) {
  struct TCase {
    const char* Hint;
    int32_t Context;
    const char* Rest;
  };
  const TCase cases[] = {
      {"Prints the pages.#218300", 218300, "Prints the pages."},
      {"No context here", 0, "No context here"},
      {"Ends with a hash #", 0, "Ends with a hash #"},
      {"Digits 42 without a hash", 0, "Digits 42 without a hash"},
      {"A #12 inside, then the end#7", 7, "A #12 inside, then the end"},
      {"Too long#12345678901", 0, "Too long#12345678901"},
  };
  // The context is the run of digits after a hash at the very end, so "#12" in the middle of a
  // text stays. A hash without digits or digits without a hash leave the text whole, with context
  // 0. So does 12345678901, which is above the int32_t maximum of 2147483647.
  for (const auto& c : cases) {
    // SplitHelpContext changes its argument: it returns the number and cuts it off together with
    // the hash. That is why it gets a copy.
    std::string hint = c.Hint;
    EXPECT_EQ(SplitHelpContext(hint), c.Context) << c.Hint;
    EXPECT_EQ(hint, c.Rest);
  }
}

// ---------------------------------------------------------------- captions and hints

TEST_F(CommandTest, CaptionsOfUnknownIdsAliasesAndRunTimeCaptions) {
  auto& m = GetCommandManager();
  EXPECT_EQ(m.GetCommandCaption(150290), "Unknown command");
  // The flag replaces the "Unknown command" text with an empty string, so a caller can tell that
  // there is no caption.
  EXPECT_EQ(m.GetCommandCaption(150290, ccEmptyIfUnknown), "");
  EXPECT_EQ(m.GetCommandCaption(cmdCopy), "Copy");
  // The bookmark and index-entry aliases read their originals.
  EXPECT_EQ(m.GetCommandCaption(cmdNewBookmark2), m.GetCommandCaption(cmdNewBookmark));
  EXPECT_EQ(m.GetCommandCaption(cmdNewIndexEntry2), m.GetCommandCaption(cmdNewIndexEntry));
  int32_t a, b;
  EXPECT_EQ(m.GetCommandHint(cmdNewIndexEntry2, a), m.GetCommandHint(cmdNewIndexEntry, b));

  // The browse commands are named after the kind of object chosen in this global option, so one id
  // has a different caption for each kind. The old value is put back below.
  const int32_t kind = GeneralOptions.NavObjType;
  GeneralOptions.NavObjType = 4;
  EXPECT_EQ(m.GetCommandCaption(cmdBrowsePrevious), "Previous page");
  EXPECT_EQ(m.GetCommandCaption(cmdBrowseNext), "Next page");
  GeneralOptions.NavObjType = 12;
  EXPECT_EQ(m.GetCommandCaption(cmdBrowseNext), "Next table");
  GeneralOptions.NavObjType = kind;

  // The caption offers the opposite of the present state, so a portable program installs as
  // non-portable. The test changes a copy of the location, and ResetProgramLocation at the end
  // drops it.
  TProgramLocation portable = ProgramLocation();
  portable.Portable = true;
  SetProgramLocation(portable);
  EXPECT_EQ(m.GetCommandCaption(cmdInstallCopy), "Install as non-portable");
  portable.Portable = false;
  SetProgramLocation(portable);
  EXPECT_EQ(m.GetCommandCaption(cmdInstallCopy), "Install as portable");
  ResetProgramLocation();
}

TEST_F(CommandTest, CaptionWithHotKey) {
  THotKeys keys;
  // Declared after keys, so it is destroyed first and the former service is back before keys goes.
  TScopedSeam<THotKeyService> seam(SetHotKeyService, GetHotKeyService, &keys);
  auto& m = GetCommandManager();
  keys.Command = 100;
  EXPECT_EQ(m.GetCommandCaption(cmdNew, ccWithHotKey), "Create a new document (Ctrl+N)");
  EXPECT_EQ(m.GetCommandHotKeyText(100), "Ctrl+N");
  // No key, no parentheses.
  EXPECT_EQ(m.GetCommandCaption(cmdOpen, ccWithHotKey), "Open document");
  // The drop-down boxes show the key of the command that opens them.
  keys.Command = 12060;
  // The key is found under 12060, the command that opens the box, and not under 212100 - 200000 =
  // 12100.
  EXPECT_EQ(m.GetCommandHotKeyText(212100), "Ctrl+N");
  keys.Command = 290;
  EXPECT_EQ(m.GetCommandHotKeyText(291), "Ctrl+N");
}

TEST_F(CommandTest, HintComposition) {
  // With an executor in place the commands are not refused as unavailable in the program, so the
  // reasons in the hints come from the rules of the commands themselves.
  TRecordingExecutor run;
  TScopedExecutor scoped(run);
  THotKeys keys;
  TScopedSeam<THotKeyService> seam(SetHotKeyService, GetHotKeyService, &keys);
  keys.Command = 290;
  auto& m = GetCommandManager();
  // A start value that no hint here gives, so the context checked below must have been written by
  // the call.
  int32_t context = -1;
  // Without a document Print Preview is refused: caption, key, hint, the
  // reason and the line about F1.
  EXPECT_EQ(m.GetCommandHint(cmdPrintPreview, context),
            "^bPrint Preview^d     ^b^CCtrl+N^d^p^pShows how the pages of the active document will look when "
            "printed.^p^p^DThis command is currently unavailable because there is no active document.^A^p^pPress "
            "^bF1^d for more details.");
  // The context is returned apart from the text and does not appear in it. The line about F1 goes
  // with it: the indent command below has context 0 and no such line.
  EXPECT_EQ(context, 218300);

  // With a document: the hint, then what the command would act on.
  TTestDoc t("one");
  SetActiveDoc(&t.Doc());
  const std::string caption = "^bAdd/remove first line indent^d";
  const std::string hint = "^p^pIndents the first line of the paragraph, or removes its indent.";
  EXPECT_EQ(m.GetCommandHint(cmdFirstLineIndent, context),
            caption + hint + "^p^pWould be applied to the current paragraph.");
  EXPECT_EQ(context, 0);
  // A command without a hint or a state to explain shows its caption.
  EXPECT_EQ(m.GetCommandHint(cmdFindParFormat, context), "^bParagraph format to find^d");

  // While toolbars are customised a disabled command gives no reason.
  Host.Customizing = true;
  // The line about what the command would apply to is gone as well; caption and hint are all that
  // is left.
  EXPECT_EQ(m.GetCommandHint(cmdFirstLineIndent, context), caption + hint);
}

TEST_F(CommandTest, FontSizeHintUsesTheDecimalSeparator) {
  auto& m = GetCommandManager();
  // The format settings are global. Both hints are built first and the saved settings put back
  // before anything is checked.
  const TFormatSettings saved = FormatSettings();
  int32_t context;
  TFormatSettings comma = saved;
  comma.DecimalSeparator = ",";
  SetFormatSettings(comma);
  const std::string withComma = m.GetCommandHint(cmdFontSizeBox, context);
  TFormatSettings point = saved;
  point.DecimalSeparator = ".";
  SetFormatSettings(point);
  const std::string withPoint = m.GetCommandHint(cmdFontSizeBox, context);
  SetFormatSettings(saved);
  EXPECT_NE(withComma.find("8,5"), std::string::npos) << withComma;
  EXPECT_NE(withComma.find("10,5"), std::string::npos);
  EXPECT_NE(withPoint.find("8.5"), std::string::npos) << withPoint;
  // A percent sign in the finished hint would be a placeholder that was not filled in.
  EXPECT_EQ(withPoint.find('%'), std::string::npos);
}

TEST_F(CommandTest, MixedFormattingExplainsItself) {
  TRecordingExecutor run;
  TScopedExecutor scoped(run);
  TTestDoc t("{b}bold{/b} plain");
  SetActiveDoc(&t.Doc());
  // The mixed state is written straight into the document's current format, so the test does not
  // depend on how a selection is evaluated.
  DocFormats(t.Doc()).CurrentCharFormat = UndefinedCharFormat();
  DocFormats(t.Doc()).CurrentCharFormat[cpBold] = UndefinedProp;
  int32_t context;
  const std::string hint = GetCommandManager().GetCommandHint(cmdBold, context);
  EXPECT_NE(hint.find("The selection contains both bold and non-bold text."), std::string::npos) << hint;
  // With the Format Brush on, an undefined property of the brush is excluded
  // from it.
  SetMouseFormatTool(mftFormatBrush);
  const std::string brush = GetCommandManager().GetCommandHint(cmdBold, context);
  EXPECT_NE(brush.find("Since the Format Brush mode is on"), std::string::npos) << brush;
  EXPECT_NE(brush.find("currently excluded from the Format Brush"), std::string::npos);
}

TEST_F(CommandTest, ClipboardCaptionsAndGroups) {
  auto& m = GetCommandManager();
  EXPECT_EQ(m.GetClipboardCommandCaption(3420), "C&ut");
  EXPECT_EQ(m.GetClipboardCommandCaption(3383), "Paste Cells");
  EXPECT_EQ(m.GetClipboardCommandCaption(3360), "&Paste");
  // Ids that are none of the clipboard commands get the paste caption too, so this function does
  // not reveal an unknown id.
  EXPECT_EQ(m.GetClipboardCommandCaption(12345), "&Paste");

  // Slot 10 then slot 29, each id once; an id already listed is skipped.
  TStringList list;
  // The list keeps the command id in the object pointer of each entry. It is a number and not an
  // address, so it must be cast back and never dereferenced.
  list.Add("already", reinterpret_cast<void*>(intptr_t{4547}));
  m.ListCommandGroups(list, (1u << 10) | (1u << 29));
  // One entry was there before. Slot 10 adds 4546 and 4548 but skips 4547, and slot 29 adds 703
  // and 291, which makes five, with 291 at index 4.
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(reinterpret_cast<intptr_t>(list.Objects(1)), 4546);
  EXPECT_EQ(reinterpret_cast<intptr_t>(list.Objects(2)), 4548);
  EXPECT_EQ(list[1], "Back");
  EXPECT_EQ(reinterpret_cast<intptr_t>(list.Objects(4)), 291);
  TStringList all;
  // The mask covers slots 0 to 30. Slot 31 is missing from it, but that slot is empty.
  m.ListCommandGroups(all, 0x7FFFFFFF);
  std::set<intptr_t> ids;
  for (int i = 0; i < all.Count(); ++i) ids.insert(reinterpret_cast<intptr_t>(all.Objects(i)));
  // The set drops repeated ids, so equal sizes prove that no id was listed twice.
  EXPECT_EQ(ids.size(), static_cast<size_t>(all.Count()));
  EXPECT_TRUE(ids.count(3510));  // in two groups, listed once
}

// ---------------------------------------------------------------- dispatch

TEST_F(CommandTest, DispatchRunsEnabledCommandsAndAlwaysNotesActivity) {
  // The time moves only when the test advances it, so the noted activity can be compared exactly.
  TScopedManualClock clock;
  TRecordingExecutor run;
  TScopedExecutor scoped(run);
  TTestDoc t("text");
  SetActiveDoc(&t.Doc());

  clock.Clock.Advance(100);
  ExecuteCommand(cmdAlignLeft);
  ASSERT_EQ(run.Ran.size(), 1u);
  EXPECT_EQ(run.Ran[0].first, 9080);
  EXPECT_EQ(LastUserActivity(), clock.Clock.Now);
  EXPECT_EQ(Host.PopupsHidden, 1);

  // A refused command runs nothing but still counts as activity.
  SetActiveDoc(nullptr);
  // Without moving the clock, the activity noted for the first command would satisfy the check
  // below even if the refused one noted nothing.
  clock.Clock.Advance(100);
  ExecuteCommand(cmdAlignLeft);
  EXPECT_EQ(run.Ran.size(), 1u);
  EXPECT_EQ(LastUserActivity(), clock.Clock.Now);

  // A drop-down command passes its value record through.
  SetActiveDoc(&t.Doc());
  const int32_t size = 24;
  ExecuteParamCommand(212200, &size);
  ASSERT_EQ(run.Ran.size(), 2u);
  // The executor receives the caller's own pointer, so the value has to live at least until the
  // call returns.
  EXPECT_EQ(run.Ran[1].second, &size);
}

TEST_F(CommandTest, UnknownIdsAndLayoutItems) {
  TRecordingExecutor run;
  TScopedExecutor scoped(run);
  // An id in no range is enabled and runs nothing; a reason is not left.
  EXPECT_TRUE(IsCommandEnabled(cmdPaneSelector));
  // Being enabled is no promise that something runs: these ids pass the check, yet the executor is
  // not called. The last one, 99999, lies just below the help range, which begins at 100000.
  ExecuteCommand(cmdPaneSelector);
  ExecuteCommand(-5);
  ExecuteCommand(99999);
  EXPECT_TRUE(run.Ran.empty());
  // Toolbar separators and row breaks are never enabled.
  EXPECT_FALSE(IsCommandEnabled(cmdToolbarSeparator));
  EXPECT_FALSE(IsCommandEnabled(cmdToolbarRowBreak));
  ExecuteCommand(cmdToolbarSeparator);
  EXPECT_TRUE(run.Ran.empty());
}

TEST_F(CommandTest, CommandsWithoutAnExecutorAreNotAvailable) {
  TTestDoc t("text");
  SetActiveDoc(&t.Doc());
  TRecordingExecutor run;
  // Only the id of cmdAlignLeft is taken from the executor. As a document is active and
  // cmdAlignCenter stays enabled, the missing executor is the one cause of the refusal.
  run.Unhandled = {9080};
  TScopedExecutor scoped(run);
  EXPECT_FALSE(IsCommandEnabled(cmdAlignLeft));
  EXPECT_EQ(Reason(), "it is not available in this version of the program");
  ExecuteCommand(cmdAlignLeft);
  EXPECT_TRUE(run.Ran.empty());
  // Help ids and ids outside every family stay as their rules say.
  EXPECT_TRUE(IsCommandEnabled(cmdAlignCenter));
}

TEST_F(CommandTest, NestedQuestionsKeepTheOuterReason) {
  // 6075 asks whether 6071 is enabled; 6071 has no executor and is refused
  // one level up as not available, yet the reason of 6075 stays its own.
  TRecordingExecutor run;
  run.Unhandled = {6071};
  TScopedExecutor scoped(run);
  Host.Counts[TCommandCount::ViewToolbars] = 1;
  EXPECT_FALSE(IsCommandEnabled(cmdToolbarsTop));
  EXPECT_EQ(Reason(), "there is no active document");
  // There is still no active document: getting 6071 back is all that cmdToolbarsTop needs here,
  // although its reason spoke of the document.
  run.Unhandled.clear();
  EXPECT_TRUE(IsCommandEnabled(cmdToolbarsTop));
}

TEST_F(CommandTest, ToolbarCustomisationOnlyKeepsToolbarSettings) {
  TRecordingExecutor run;
  run.Unhandled = {100};
  TScopedExecutor scoped(run);
  TTestDoc t("text");
  SetActiveDoc(&t.Doc());
  // Leaves a known reason behind, so that the refusals during customisation can be seen not to
  // replace it.
  EXPECT_FALSE(IsCommandEnabled(cmdNew));
  EXPECT_EQ(Reason(), "it is not available in this version of the program");
  // A refusal during customisation leaves the reason stack alone.
  Host.Customizing = true;
  // The last two ids, 1499 and 1507, lie just outside the toolbar settings, which start at 1500,
  // so both ends of that range are checked.
  for (TCommandId id : {100, 3340, 9080, 150230, 1499, 1507}) EXPECT_FALSE(IsCommandEnabled(id)) << id;
  EXPECT_EQ(Reason(), "it is not available in this version of the program");
  // The toolbar settings are asked as ever.
  for (TCommandId id = 1500; id <= cmdLastOption; ++id) EXPECT_TRUE(IsCommandEnabled(id)) << id;
  // The exception for toolbar settings covers customisation only; a setting without an executor is
  // still refused.
  run.Unhandled = {1503};
  EXPECT_FALSE(IsCommandEnabled(cmdAdvancedTooltips));
}

TEST_F(CommandTest, ReadOnlyDocumentsKeepReadingCommands) {
  TRecordingExecutor run;
  TScopedExecutor scoped(run);
  TTestDoc t("some text");
  TDoc& doc = t.Doc();
  DocCore(doc).SetMode(mfReadOnly, true);
  SetActiveDoc(&doc);
  DocSelection(doc).Selection->Reset();
  // Selects the first four characters of paragraph 0. Together with the pasteable clipboard this
  // meets the other needs of copying and pasting, so the read-only mode is what decides the
  // outcome.
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 0, 0, 4);
  Host.Pasteable = true;
  struct TCase {
    TCommandId Id;
    bool Enabled;
  };
  // Copy and Find stay; Paste and Bold are edits; Page settings is refused
  // outside the editing ranges; Print stays.
  for (const TCase& c : {TCase{3340, true}, TCase{3640, true}, TCase{3360, false}, TCase{12120, false},
                         TCase{260, false}, TCase{280, true}, TCase{6000, true}}) {
    EXPECT_EQ(IsCommandEnabled(c.Id), c.Enabled) << c.Id;
    if (!c.Enabled) {
      // The reason is compared only after a refusal, since an enabled command does not set one of
      // its own.
      EXPECT_EQ(Reason(), "the active document was opened as read-only") << c.Id;
    }
  }
}

TEST_F(CommandTest, TargetDocumentStack) {
  TTestDoc active("a"), first("b"), second("c");
  SetActiveDoc(&active.Doc());
  EXPECT_EQ(GetCommandTargetDoc(), &active.Doc());
  PushCommandTargetDoc(&first.Doc());
  PushCommandTargetDoc(&second.Doc());
  EXPECT_EQ(GetCommandTargetDoc(), &second.Doc());
  // A nil push lets the active document show through.
  PushCommandTargetDoc(nullptr);
  EXPECT_EQ(GetCommandTargetDoc(), &active.Doc());
  // The null entry takes a place on the stack like the others and needs its own pop, after which
  // the second document is on top again. Pushes and pops must therefore balance even when null was
  // pushed.
  PopCommandTargetDoc();
  EXPECT_EQ(GetCommandTargetDoc(), &second.Doc());
  PopCommandTargetDoc();
  EXPECT_EQ(GetCommandTargetDoc(), &first.Doc());
  PopCommandTargetDoc();
  EXPECT_EQ(GetCommandTargetDoc(), &active.Doc());
  SetActiveDoc(nullptr);
  // With an empty stack and no active document the result is null, so a caller has to expect that.
  EXPECT_EQ(GetCommandTargetDoc(), nullptr);
}

TEST_F(CommandTest, ReasonTextsFillTheirPlaceholders) {
  // Codes 57 and 59 take the document map's shown levels.
  const int32_t levels = ViewOptions.DocMapLvls;
  // The option counts the levels from zero: the value 3 appears as "Heading 4" in the reason.
  ViewOptions.DocMapLvls = 3;
  Host.Queries.insert(TCommandQuery::DocumentMapShown);
  TRecordingExecutor run;
  TScopedExecutor scoped(run);
  EXPECT_FALSE(IsCommandEnabled(cmdDeleteHeadings));
  EXPECT_EQ(Reason(), "the document contains no paragraphs associated with the \"Heading 1\"..\"Heading 4\" style");
  ViewOptions.DocMapLvls = levels;
  // Every code has a text, the clashing ones included.
  for (int code = 0; code <= 111; ++code) EXPECT_STRNE(UnavailableReasonText(static_cast<uint8_t>(code)), "") << code;
  EXPECT_STREQ(UnavailableReasonText(25), "this window element is disabled under the Full Screen mode");
  EXPECT_STREQ(UnavailableReasonText(51),
               "the table contains vertically merged cells, and the table rows have different number of cells");
}

}  // namespace

namespace {

TEST_F(CommandTest, ClipboardMessagesRunTheirCommands) {
  TRecordingExecutor run;
  TScopedExecutor scoped(run);
  TTestDoc t("some text");
  SetActiveDoc(&t.Doc());
  DocSelection(t.Doc()).Selection->Reset();
  // Gives the cut, copy and delete messages something to work on; the paste does not depend on it.
  MakeRange(*DocSelection(t.Doc()).Selection->GetItem(0), 0, 0, 0, 4);
  auto& m = GetCommandManager();
  // Paste runs only while the clipboard holds something pasteable.
  EXPECT_TRUE(m.HandleClipboardMessage(0x302));
  // The return value says that the message is one of those handled, not that a command ran: the
  // first paste returns true although it was refused.
  EXPECT_TRUE(run.Ran.empty());
  Host.Pasteable = true;
  // Changing the host's answer is not enough; the flag reports the new clipboard content, so that
  // the next question about pasting does not rest on the old one.
  CommandStateFlags() |= csfClipboardChanged;
  EXPECT_TRUE(m.HandleClipboardMessage(0x302));
  EXPECT_TRUE(m.HandleClipboardMessage(0x300));
  EXPECT_TRUE(m.HandleClipboardMessage(0x301));
  EXPECT_TRUE(m.HandleClipboardMessage(0x303));
  EXPECT_FALSE(m.HandleClipboardMessage(0x304));
  std::vector<TCommandId> ids;
  for (auto& r : run.Ran) ids.push_back(r.first);
  // The ids stand in the order of the messages sent: 0x302 ran 3360, 0x300 ran 3420, 0x301 ran
  // 3340 and 0x303 ran 3200. The refused first paste and the unhandled 0x304 added nothing.
  EXPECT_EQ(ids, (std::vector<TCommandId>{3360, 3420, 3340, 3200}));
}

TEST_F(CommandTest, ComplexCommandTexts) {
  auto& m = GetCommandManager();
  EXPECT_EQ(m.DescribeComplexCommand(0, u"Arial", 0), "Font (Arial)");
  // The size is given in half points, so 21 becomes 10.5 pt and 24 becomes 12 pt without a decimal
  // part.
  EXPECT_EQ(m.DescribeComplexCommand(1, u"", 21), "Font size (10.5 pt)");
  EXPECT_EQ(m.DescribeComplexCommand(1, u"", 24), "Font size (12 pt)");
  EXPECT_EQ(m.DescribeComplexCommand(2, u"", 0xFF000000), "Font color (Auto)");
  // The same value means "Auto" for a font color but no color for a highlight. The double
  // parentheses are right: one pair belongs to the name "(None)", the other to the pattern around
  // the value.
  EXPECT_EQ(m.DescribeComplexCommand(3, u"", 0xFF000000), "Highlight color ((None))");
}

TEST_F(CommandTest, FormatToolsApplyToAMouseSelection) {
  TRecordingExecutor run;
  TScopedExecutor scoped(run);
  TTestDoc t("some text");
  TDoc& doc = t.Doc();
  SetActiveDoc(&doc);
  SetMouseFormatTool(mftHighlight);
  // Nothing happens without a selection.
  ApplyFormatToolToSelection();
  EXPECT_TRUE(run.Ran.empty());
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 0, 0, 4);
  ApplyFormatToolToSelection();
  ASSERT_EQ(run.Ran.size(), 1u);
  EXPECT_EQ(run.Ran[0].first, 12500);
  // Running the tool also stores a name for the undo step, so that the step is shown under the
  // tool's own operation.
  EXPECT_EQ(DocState(doc).OperationNameOverride, 11);
  // Set back by hand, so that a name written by one of the later tools would show in the last
  // check.
  DocState(doc).OperationNameOverride = 255;
  SetMouseFormatTool(mftFormatBrush);
  ApplyFormatToolToSelection();
  EXPECT_EQ(run.Ran.back().first, 15550);
  // A tool whose command is not available leaves the undo name alone.
  run.Unhandled = {12520};
  SetMouseFormatTool(mftFontColor);
  ApplyFormatToolToSelection();
  EXPECT_EQ(DocState(doc).OperationNameOverride, 255);
  // The two runs are the highlight and the Format Brush; the refused font color tool added none.
  EXPECT_EQ(run.Ran.size(), 2u);
}

TEST_F(CommandTest, DelimiterOnlySelections) {
  TTestDoc t("word, next\nmore");
  TDoc& doc = t.Doc();
  SetActiveDoc(&doc);
  struct TCase {
    int32_t StartOffset, EndOffset;
    bool Only;
  };
  // In "word, next" offsets 4 and 5 hold the comma and the space, so 4 to 6 is delimiters only,
  // while 3 to 6 also takes in the "d". The empty range 4 to 4 contains nothing else and counts as
  // delimiters only.
  for (const TCase& c : {TCase{4, 6, true}, TCase{3, 6, false}, TCase{4, 4, true}}) {
    DocSelection(doc).Selection->Reset();
    MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, c.StartOffset, 0, c.EndOffset);
    EXPECT_EQ(SelectionIsDelimitersOnly(), c.Only) << c.StartOffset << "-" << c.EndOffset;
  }
  // A range over two paragraphs is skipped.
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 4, 1, 0);
  // A skipped range does not count as delimiters, so a selection that has no other range gives
  // false, unlike the empty range above.
  EXPECT_FALSE(SelectionIsDelimitersOnly());
}

}  // namespace
