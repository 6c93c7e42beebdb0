// Every form and window the resources define, opened in the running program
// with its default data at 100 % and at 200 % interface scale: each visible
// control lies inside its window, no two visible controls cover each other
// (a container and what it holds aside), each caption shows whole in the
// control's font, and nothing lies under a dialog's button row.  Windows
// with pages are looked at page by page.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "document/editing/clipboard/PasteChoiceForm.h"
#include "document/editing/formatting/ChooseKeyLayoutForm.h"
#include "document/files/security/PasswordForms.h"
#include "document/model/doc/DocProps.h"
#include "document/model/doc/HyphSettings.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/FieldCodes.h"
#include "document/editing/caret/CaretBitmap.h"
#include "filters/epub/EpubExport.h"
#include "foundation/controls/EditColPal.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/forms/BaseForms.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/settings/Options.h"
#include "platform/base/Resources.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/DialogFocus.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FormLayout.h"
#include "platform/controls/FormList.h"
#include "platform/controls/KeyRouting.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/hyphenation/HyphPatterns.h"
#include "proofing/thesaurus/ThesData.h"
#include "services/addressbooks/AddressBookForms.h"
#include "services/envelopes/EnvelopeDialog.h"
#include "services/install/FactorySettings.h"
#include "services/install/InstallDialog.h"
#include "services/personalize/Personalize.h"
#include "services/printing/PrintDialog.h"
#include "services/printing/TwoSidedForms.h"
#include "services/sounds/SoundManager.h"
#include "services/sounds/SoundsDialog.h"
#include "services/update/CheckUpdateForm.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/cliplibrary/ClipOptionsForm.h"
#include "ui/commands/customize/CustomizeToolbars.h"
#include "ui/commands/customize/HotKeyDialog.h"
#include "ui/commands/customize/HotKeyDialogs.h"
#include "ui/commands/forms/BatchConversionForm.h"
#include "ui/commands/forms/WritingTarget.h"
#include "ui/commands/viewforms/DocListForm.h"
#include "ui/commands/viewforms/FastNavForm.h"
#include "ui/commands/viewforms/GoToForm.h"
#include "ui/commands/viewforms/SpotlightForm.h"
#include "ui/commands/viewforms/ZoomForm.h"
#include "ui/dialogs/documents/DocumentDialogs.h"
#include "ui/dialogs/documents/EbookDialog.h"
#include "ui/dialogs/documents/TextConvDialog.h"
#include "ui/dialogs/documents/WebPageDialog.h"
#include "ui/dialogs/fields/DateTimeDialog.h"
#include "ui/dialogs/fields/FieldDialog.h"
#include "ui/dialogs/files/FavoritesForms.h"
#include "ui/dialogs/files/FolderHistoryForm.h"
#include "ui/dialogs/font/DropCapDialog.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/links/BookmarkDialog.h"
#include "ui/dialogs/links/HyperlinkDialog.h"
#include "ui/dialogs/lists/BulletPictureSizeDialog.h"
#include "ui/dialogs/lists/ListFormatDialog.h"
#include "ui/dialogs/notes/FootnoteDialog.h"
#include "ui/dialogs/options/OptionsDialog.h"
#include "ui/dialogs/options/OptionsTable.h"
#include "ui/dialogs/page/ColumnsDialog.h"
#include "ui/dialogs/page/PageNumbersDialog.h"
#include "ui/dialogs/page/PageSettingsDialog.h"
#include "ui/dialogs/paragraph/BordersDialog.h"
#include "ui/dialogs/paragraph/ParFormatDialog.h"
#include "ui/dialogs/paragraph/TabsDialog.h"
#include "ui/dialogs/pictures/HorizontalLineDialog.h"
#include "ui/dialogs/pictures/PictureDialog.h"
#include "ui/dialogs/references/IndexDialog.h"
#include "ui/dialogs/references/TocDialog.h"
#include "ui/dialogs/settings/BackupFilesDialogs.h"
#include "ui/dialogs/settings/CaretOptionsDialog.h"
#include "ui/dialogs/settings/DocFormatsDialog.h"
#include "ui/dialogs/settings/PlainTextFilesDialog.h"
#include "ui/dialogs/settings/ProgramDialogs.h"
#include "ui/dialogs/settings/SmallSettingsDialogs.h"
#include "ui/dialogs/settings/SystemFolderDialog.h"
#include "ui/dialogs/styles/EditStyleDialog.h"
#include "ui/dialogs/styles/ImportStylesDialog.h"
#include "ui/dialogs/styles/StyleListDialog.h"
#include "ui/dialogs/styles/StyleNameDialog.h"
#include "ui/dialogs/styles/StyleRoutines.h"
#include "ui/dialogs/symbols/SymbolDialog.h"
#include "ui/dialogs/tables/CellDialogs.h"
#include "ui/dialogs/tables/InsertTableDialog.h"
#include "ui/dialogs/tables/TablePropsDialog.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"
#include "ui/proofing/AutocorrectOptionsDialog.h"
#include "ui/proofing/AutocorrectPrompt.h"
#include "ui/proofing/AutocorrectRulesDialog.h"
#include "ui/proofing/HyphenationDialogs.h"
#include "ui/proofing/ManualHyphenation.h"
#include "ui/proofing/SpellcheckForm.h"
#include "ui/proofing/SpellcheckersDialog.h"
#include "ui/proofing/SpellingDialogs.h"
#include "ui/proofing/ThesaurusDialog.h"
#include "ui/proofing/find/FindReplaceForm.h"
#include "ui/proofing/find/SavedSearchForms.h"
#include "ui/proofing/overused/OverusedWordsForm.h"

namespace everyformtest {

namespace {

// Edges are compared strictly, so rectangles that merely touch do not overlap: one from 0 to 10
// and its neighbour from 10 to 20 fail the test 10 < 10. A rectangle without width can still
// count, since 5 to 5 lies within 0 to 10; callers with possibly empty rectangles must sort them
// out first, as CheckForm does with the button row.
bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A control without a name is shown by its class. These strings also go into the lists the second
// test compares, so a renamed control changes the expected entries there.
std::string Named(const TControl& c) { return c.Name.empty() ? std::string(c.ClassName()) : c.Name; }

// The faults of one window (where: the form and the page looked at).
void CheckWindow(const std::string& where, const TWinControl& window) {
  // Only direct children are gathered. Their bounds share one origin, the client area of this
  // window, which is what makes the comparisons below meaningful.
  std::vector<const TControl*> shown;
  for (int i = 0; i < window.ControlCount(); ++i)
    if (window.Controls(i)->Visible()) shown.push_back(window.Controls(i));
  // Bounds count from the parent's client area, so the allowed range runs from 0,0 to the client
  // size. An edge equal to the client width or height is still inside.
  for (const TControl* c : shown) {
    const TRect r = c->BoundsRect();
    EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= window.ClientWidth() && r.Bottom <= window.ClientHeight())
        << where << ": " << Named(*c) << " (" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom
        << ") lies outside " << Named(window) << " (" << window.ClientWidth() << "x" << window.ClientHeight() << ")";
    // The message gives the width the caption needs beside the width the control has, so a failure
    // tells how far the control must grow.
    EXPECT_TRUE(CaptionFits(*c)) << where << ": " << Named(*c) << " cuts \"" << c->Caption() << "\" (needs "
                                 << CaptionWidth(*c) << ", has " << c->Width() << ")";
    // Nested controls are checked against their own parent, not the form. A container is therefore
    // compared with its siblings and not with what it holds.
    if (const auto* inner = dynamic_cast<const TWinControl*>(c)) CheckWindow(where, *inner);
  }
  // A bevel is a frame drawn around other controls.
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j) {
      // One bevel in the pair is enough to skip it. The bevel itself is still checked above for
      // its place in the window and for its caption.
      if (dynamic_cast<const TBevel*>(shown[i]) || dynamic_cast<const TBevel*>(shown[j])) continue;
      // With j starting at i + 1 each pair of siblings is compared once: three visible controls
      // give the pairs 0-1, 0-2 and 1-2.
      EXPECT_FALSE(Overlap(shown[i]->BoundsRect(), shown[j]->BoundsRect()))
          << where << ": " << Named(*shown[i]) << " and " << Named(*shown[j]) << " overlap";
    }
}

// Runs the general check, then adds the rules for the button row, which exist only for forms
// derived from TStdDlgForm. Other forms are finished after CheckWindow.
void CheckForm(const std::string& where, const TForm& form) {
  CheckWindow(where, form);
  const auto* dialog = dynamic_cast<const TStdDlgForm*>(&form);
  if (!dialog) return;
  const TRect row = dialog->DlgButtons()->RowRect();
  // A row without width takes no room. It has to be left out here, because Overlap would report an
  // empty rectangle that falls inside a control.
  if (row.Width() <= 0) return;
  EXPECT_LE(row.Bottom, form.ClientHeight()) << where << ": the button row lies outside the form";
  for (int i = 0; i < form.ControlCount(); ++i) {
    const TControl* c = form.Controls(i);
    // The dialog's own buttons belong on the row, so they are excepted. Only the form's direct
    // children are looked at: something deeper lies within a child that is tested itself.
    if (!c->Visible() || dynamic_cast<const TDlgButton*>(c)) continue;
    EXPECT_FALSE(Overlap(c->BoundsRect(), row)) << where << ": " << Named(*c) << " lies under the button row";
  }
}

// Tab from the window's first field, round to it again: each control that
// takes the keyboard and has a tab stop is reached (or a control of its
// own), a button of each group of radio buttons, and nothing outside the
// window.  A key-entry box records Tab as a key: the round goes on from the
// first control not reached yet, as a click would.
void CheckTabRound(TKdrSession& kdr, const std::string& where, TForm& form, std::vector<std::string>& missed) {
  // Plain fields must each be reached, while of a radio group one button is enough, so the two are
  // collected apart. Both are gathered before any key is sent, from the state the window has then.
  std::vector<const TWinControl*> fields;
  std::vector<std::vector<const TWinControl*>> groups;
  // A std::function rather than auto, because the lambda calls itself by name. It collects radio
  // buttons per direct parent: two sets of buttons in two panels make two groups, two sets in one
  // panel make one.
  const std::function<void(const TWinControl&)> walk = [&](const TWinControl& parent) {
    std::vector<const TWinControl*> radios;
    for (int i = 0; i < parent.ControlCount(); ++i) {
      auto* c = dynamic_cast<const TWinControl*>(parent.Controls(i));
      // Controls that are not windows cannot hold the keyboard and drop out through the cast. A
      // control that does not show is left out together with its children.
      if (!c || !c->Showing()) continue;
      if (c->CanFocus() && c->TabStop()) {
        if (dynamic_cast<const TRadioButton*>(c))
          radios.push_back(c);
        else
          fields.push_back(c);
      }
      // The children are walked even when the container itself takes no focus, since a panel
      // without a tab stop may hold fields that have one.
      walk(*c);
    }
    if (!radios.empty()) groups.push_back(radios);
  };
  walk(form);
  std::set<const TControl*> reached;
  // Climbs from every reached control through its parents. A field made of several controls thus
  // counts as reached when the keyboard landed on one inside it, though the field itself was not
  // focused.
  const auto reachedWithin = [&reached](const TControl* c) {
    for (const TControl* r : reached)
      for (const TControl* p = r; p; p = p->Parent())
        if (p == c) return true;
    return false;
  };
  // This stroke is not sent. It only serves to ask a control, through WantsKey, whether it would
  // take Tab for itself.
  const TKeyStroke tab{VK_TAB, 0, false, false, u'\t', false};
  // Once set, this stays set for the rest of the window and allows the extra rounds below.
  bool keptTab = false;
  // Follows the keyboard from one control until nothing has the focus, a control comes up that was
  // reached before, the focus leaves the form, or a control keeps Tab. The reached set is shared
  // by the rounds, so a later round stops as soon as it joins the path of an earlier one.
  const auto round = [&](TWinControl* from) {
    from->SetFocus();
    kdr.Idle();
    for (TControl* at = FocusedControl(); at && !reached.count(at);) {
      // Tested before the control is added to the set, so a control of another window is reported
      // but does not count as reached.
      if (GetParentForm(at) != &form) {
        ADD_FAILURE() << where << ": Tab took the keyboard out of the window, to " << Named(*at);
        break;
      }
      // Added before the question about Tab, so a box that keeps the key counts as reached itself.
      reached.insert(at);
      if (at->WantsKey(tab)) {
        keptTab = true;
        break;
      }
      // Idle has to run between the key and the next look at the focus, so that the stroke is
      // dealt with before FocusedControl is asked.
      SimulateSystemKey(VK_TAB, 0, u"\t");
      kdr.Idle();
      at = FocusedControl();
    }
  };
  form.BringToFront();
  kdr.Idle();
  TWinControl* first = FirstField(form);
  // A window without a first field has nowhere to begin, and the check ends here without adding to
  // the missed list.
  if (!first) return;
  round(first);
  // Extra rounds start only when a control kept Tab. Without that condition, focusing a skipped
  // field directly would mark it as reached and hide the very gap the test looks for. The fields
  // were collected as const, and SetFocus needs the cast.
  for (const TWinControl* c : fields)
    if (keptTab && !reachedWithin(c)) round(const_cast<TWinControl*>(c));
  // Cuts off the scale that CheckEveryForm appends: "TListForm page 2 at 100 %" becomes "TListForm
  // page 2". Without " at " in the text the whole of it is kept.
  const std::string at = where.substr(0, where.find(" at "));
  for (const TWinControl* c : fields)
    if (!reachedWithin(c)) missed.push_back(at + ": " + Named(*c));
  // The group is named by the parent of its first button. The vector is not empty, because walk
  // stores only groups with a button in them, so front() can be used.
  for (const std::vector<const TWinControl*>& radios : groups)
    if (std::none_of(radios.begin(), radios.end(), [&](const TWinControl* r) { return reached.count(r); }))
      missed.push_back(at + ": the radio buttons of " + Named(*radios.front()->Parent()));
}

// The form of a class that is shown now (the newest one).
TForm* ShownForm(const std::string& cls) {
  // Walked from the back, so that of several visible forms of the class the one listed last is
  // taken. Null comes back when none is visible, which callers must handle.
  const std::vector<TForm*> forms = AllForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it)
    if ((*it)->Visible() && cls == (*it)->ClassName()) return *it;
  return nullptr;
}

// A form made with its default data: shown, checked (each page through
// pages when given) and freed.
struct TFormCase {
  // The name of the form's resource, which marks it as covered and begins its messages. It need
  // not be the class that is built: the entry for TLangFlagsForm makes a TLangSpecificFlagsForm.
  const char* Resource;
  std::function<std::unique_ptr<TForm>(TKdrSession&)> Make;
  // Pages: called with each index until it returns false.
  std::function<bool(TForm&, int)> Page = nullptr;
};

// A form shown by its entry point inside a modal loop: the class the form
// takes and the call that shows it.
struct TModalCase {
  // Resource is used for the coverage list and the messages, while Class is what ShownForm
  // compares with ClassName() to find the form once it is open.
  const char* Resource;
  const char* Class;
  std::function<void(TKdrSession&)> Open;
};

// Builds a maker for a form whose constructor takes an owner, passed here as null, and then these
// arguments. The arguments are copied into the lambda and passed on as constants, so each form is
// built from the same values. A form that must refer to the document or to a local of
// CheckEveryForm needs a lambda of its own, as many entries below have.
template <class T, class... A>
std::function<std::unique_ptr<TForm>(TKdrSession&)> Make(A... args) {
  return [=](TKdrSession&) -> std::unique_ptr<TForm> { return std::make_unique<T>(nullptr, args...); };
}

// Picks the form definitions out of the raw data resources by their first seven characters,
// "object ". CheckEveryForm holds this list against the forms it opened, so a form added to the
// resources fails the test until it gets a case.
std::vector<std::string> FormResources() {
  std::vector<std::string> names;
  for (const std::string& name : ResourceNames("RCDATA"))
    if (FindResource("RCDATA", name).AsText().substr(0, 7) == "object ") names.push_back(name);
  return names;
}

// The screen of a scale: its pixels per inch and its size grow together.
void SetScale(int32_t percent, const TScreenMetrics& screen) {
  // At 200 percent this gives 96 * 200 / 100 = 192 pixels per inch, at 100 percent 96.
  SetInterfaceDpi(96 * percent / 100);
  // The corner stays in place and only width and height grow: a rectangle from 0 to 1000 becomes 0
  // to 2000 at 200 percent. The caller must pass the unscaled screen, since feeding in the current
  // metrics would scale them a second time.
  const auto scaled = [percent](const TRect& r) {
    return Rect(r.Left, r.Top, r.Left + r.Width() * percent / 100, r.Top + r.Height() * percent / 100);
  };
  ScreenMetrics().MonitorRect = scaled(screen.MonitorRect);
  ScreenMetrics().WorkArea = scaled(screen.WorkArea);
}

// Looks at one window (where: the form and the page looked at).
using TFormCheck = std::function<void(const std::string& where, TForm& form)>;

// Opens the forms one after another at the given scale and hands each, and each of its pages, to
// check. The name passed along ends in the scale. It needs an active document, and it puts the
// screen rectangles back at the end.
void CheckEveryForm(TKdrSession& kdr, int32_t percent, const TFormCheck& check) {
  // A copy, not a reference: SetScale overwrites the global metrics, and the last line needs the
  // values from before.
  const TScreenMetrics screen = ScreenMetrics();
  SetScale(percent, screen);
  TDoc& doc = *kdr.ActiveDoc();
  // The second test and CheckTabRound cut names at " at ", so this wording and those searches must
  // change together.
  const std::string scale = " at " + std::to_string(percent) + " %";
  static const int32_t spacings[4] = {20, 40, 60, 80};
  // The locals from here to the table feed the forms' constructors. Many makers capture them by
  // reference, so they must be declared before the table and live until the last form is freed.
  TTOC_Options toc = ParseTocField(u"TOC \\o \"1-3\"");
  std::string tocTemplate;
  TShapeProps line;
  InitHorizontalLineProps(line);
  static const std::vector<TShape*> noShapes;
  std::vector<TShapeProps> noProps;
  TGlobalDynamicOptions options;
  // The options window gets this filled copy to work on instead of the live set.
  CopyOptionsSet(LiveOptions(), options);
  TAutoList numbers;
  numbers.Simple = 1;
  // The text is a zero character followed by a period. The first part is built by count, because a
  // literal starting with a zero character would be taken as an empty string.
  numbers.Levels[0].LevelText = std::u16string(1, u'\0') + u".";
  std::unique_ptr<TFormatStyleListInfo> styleInfo(NewStyleListInfo(doc));
  // Takes ownership of the list that styleInfo points to. Locals are destroyed in reverse order,
  // so the style copy goes first, then the list, then the record that refers to it; styleInfo must
  // not be used after the list is gone.
  std::unique_ptr<TStyleList> styleList(styleInfo->Styles);
  // The style form edits this duplicate of the first style, not the entry in the list.
  std::unique_ptr<TStyle> styleCopy(styleList->NewStyle(styleList->Style(0)));
  TStyleHotKeyMoves moves;
  TImportStylesInfo importInfo;
  TPageParams page{};
  SetDefaultPageParams(page);
  TNoteDialogData notes;
  notes.Options.Story = 1;
  // Element 0 belongs to footnotes and element 1 to endnotes, as the two settings lines below
  // show; both start from the same character format.
  notes.MarkFormats[0] = notes.MarkFormats[1] = GetDefaultCharFormat();
  notes.Settings[0] = DefaultFootnoteSettings();
  notes.Settings[1] = DefaultEndnoteSettings();
  THyphSettings hyph{};
  TLangHyphData hyphData(0x409, "");
  TThesData thesaurus("");

  // One entry for each form that can be built and shown directly. Arguments given to Make are
  // evaluated while this table is built, whereas the bodies of the lambdas run when the form's
  // turn comes. A third member steps through pages; an entry without one is checked only as it
  // opens.
  const std::vector<TFormCase> made = {
      {"TAboutForm", Make<TAboutForm>(std::string("Kestrane Word Processor (version 4)\r\rPortable copy"))},
      {"TAddToFavForm", Make<TAddToFavForm>()},
      {"TAdjustWordCaseForm", Make<TAdjustWordCaseForm>(std::u16string(u"paris"), 0x409)},
      {"TApplyTemplateForm", [&](TKdrSession&) { return std::make_unique<TApplyTemplateForm>(nullptr, doc); }},
      {"TAutocorrectForm", Make<TAutocorrectForm>()},
      {"TAutocorrectOptionsForm", Make<TAutocorrectOptionsForm>()},
      {"TAutocorrectRulesForm", Make<TAutocorrectRulesForm>()},
      {"TBFRForm", Make<TBFRForm>()},
      {"TBackupFilesForm", [&](TKdrSession&) { return std::make_unique<TBackupFilesForm>(nullptr, LoadSaveOptions); }},
      {"TBatConvForm", Make<TBatConvForm>()},
      {"TBookmarkForm", [&](TKdrSession&) { return std::make_unique<TBookmarkForm>(nullptr, doc, u""); }},
      {"TBorderForm", Make<TBorderForm>(0, AutoColor, false)},
      {"TBorderSpaceForm", [&](TKdrSession&) { return std::make_unique<TBorderSpaceForm>(nullptr, spacings); }},
      {"TBulPicSizeForm",
       [&](TKdrSession&) {
         return std::make_unique<TBulPicSizeForm>(nullptr, numbers, 0, &doc, nullptr, 0);
       }},
      {"TCaretOptForm2", Make<TCaretOptForm2>(TCaretOptions{})},
      {"TChangeSysFolderForm", Make<TChangeSysFolderForm>(0, false, std::string("Templates"))},
      {"TCheckUpdateForm", Make<TCheckUpdateForm>()},
      {"TChooseKeyLayoutForm", Make<TChooseKeyLayoutForm>()},
      {"TChooseLangForm", Make<TChooseLangForm>()},
      {"TColumnEditForm", [&](TKdrSession&) { return std::make_unique<TColumnEditForm>(nullptr, doc, false); }},
      {"TConvertNotesForm", [&](TKdrSession&) { return std::make_unique<TConvertNotesForm>(nullptr, doc); }},
      {"TCustomizeHyphForm",
       [&](TKdrSession&) { return std::make_unique<TCustomizeHyphForm>(nullptr, hyphData, u"hyphenation"); }},
      {"TCustomizeStatusBarForm", Make<TCustomizeStatusBarForm>()},
      {"TCustomizeToolbarsForm", Make<TCustomizeToolbarsForm>()},
      {"TDateTimeForm", Make<TDateTimeForm>(uint32_t{0x409})},
      {"TDefLangForm", [&](TKdrSession&) { return std::make_unique<TDefLangForm>(nullptr, doc); }},
      {"TDefZoomForm", Make<TDefZoomForm>(100)},
      {"TDelBackupFilesForm", Make<TDelBackupFilesForm>()},
      {"TDelCellsForm", Make<TDelCellsForm>(false)},
      {"TDocFmtAssocForm", Make<TDocFmtAssocForm>(TDefDocTemplates{})},
      {"TDocListForm", Make<TDocListForm>(std::string("Documents"), static_cast<TDoc*>(nullptr), 0u)},
      {"TDocPropertiesForm", Make<TDocPropertiesForm>(TDocProps{})},
      {"TDropCapForm", Make<TDropCapForm>(TDropCapSettings{1, 3, 0, 0}, std::u16string())},
      {"TEbookEmbedForm", Make<TEbookEmbedForm>()},
      {"TEbookForm", [&](TKdrSession&) { return std::make_unique<TEbookForm>(nullptr, doc, TEbookMetadata{}); }},
      {"TEbookPgMargForm", Make<TEbookPgMargForm>()},
      {"TEditAddrBookForm", Make<TEditAddrBookForm>(false, false, std::string(), std::string())},
      {"TEditAddrForm", Make<TEditAddrForm>(std::u16string(u"Ann Smith"), std::u16string(u"1 Long Road"), true)},
      {"TEditColPalForm", Make<TEditColPalForm>()},
      {"TEditDateFmtForm", Make<TEditDateFmtForm>(std::u16string(u"dd MMMM yyyy"), false, uint32_t{0x409})},
      {"TEditSavedSearchForm", Make<TEditSavedSearchForm>(0)},
      {"TEditStyleForm",
       [&](TKdrSession&) { return std::make_unique<TEditStyleForm>(nullptr, *styleCopy, false, nullptr); }},
      {"TEditStyleListForm",
       [&](TKdrSession&) { return std::make_unique<TEditStyleListForm>(nullptr, *styleInfo, 0, moves); }},
      {"TEditTabStopForm", Make<TEditTabStopForm>(TTabStop{})},
      {"TEditTabsForm", Make<TEditTabsForm>(TFormatTabsRequest{720, 0}, -1, false)},
      {"TEdtFldrHistoryLstForm", Make<TEdtFldrHistoryLstForm>()},
      {"TEncPswdForOpeningForm", Make<TEncPswdForOpeningForm>()},
      {"TEncPswdForSavingForm", Make<TEncPswdForSavingForm>()},
      {"TEnvelopeForm", [&](TKdrSession&) { return std::make_unique<TEnvelopeForm>(nullptr, &doc); }},
      {"TFactSettingsForm", Make<TFactSettingsForm>()},
      {"TFastNavForm", Make<TFastNavForm>()},
      {"TFieldForm", [&](TKdrSession&) { return std::make_unique<TFieldForm>(nullptr, doc); }},
      {"TFontFormatForm", Make<TFontFormatForm>(GetDefaultCharFormat(), 0u, 9000u)},
      {"TFontSizesForm", Make<TFontSizesForm>(DefaultFontSizes())},
      {"TFootnoteForm",
       [&](TKdrSession&) { return std::make_unique<TFootnoteForm>(nullptr, &doc, notes, false, false); }},
      {"TGoToForm", Make<TGoToForm>()},
      {"THRForm", [&](TKdrSession&) { return std::make_unique<THRForm>(nullptr, line, 9360); }},
      {"THotKeyForm", Make<THotKeyForm>(0u, std::string("Bold"))},
      {"THotKeysForm", Make<THotKeysForm>()},
      {"THyperlinkForm", [&](TKdrSession&) { return std::make_unique<THyperlinkForm>(nullptr, doc, nullptr); }},
      {"THyphOptForm", [&](TKdrSession&) { return std::make_unique<THyphOptForm>(nullptr, hyph, 0x409); }},
      {"TImportCSVForm",
       Make<TImportCSVForm>(std::vector<std::vector<std::u16string>>{{u"Name", u"Street", u"Town"},
                                                                     {u"Ann Smith", u"1 Long Road", u"Leeds"}})},
      {"TImportStylesForm",
       [&](TKdrSession&) { return std::make_unique<TImportStylesForm>(nullptr, &doc, importInfo); }},
      {"TIndexForm",
       [&](TKdrSession&) { return std::make_unique<TIndexForm>(nullptr, doc, u"INDEX \\c \"2\"", true); }},
      {"TInsCellsForm", Make<TInsCellsForm>(true)},
      {"TInsTableForm", Make<TInsTableForm>(static_cast<TDoc*>(nullptr), uint8_t{0})},
      {"TInsertSymbolForm", Make<TInsertSymbolForm>(true, 0x41, std::u16string(u"Arial"))},
      {"TInstallToForm2", Make<TInstallToForm2>()},
      {"TLangFlagsForm", Make<TLangSpecificFlagsForm>()},
      {"TLineNumForm", Make<TLineNumForm>(TLineNumbering{})},
      {"TListForm",
       [&](TKdrSession&) {
         return std::make_unique<TListForm>(nullptr, doc, nullptr, 0, std::string("List"), lfdGallery);
       },
       // Opened on text without a list, as from the menu; then the bulleted,
       // numbered and outline lists, each chosen once the window shows.
       [](TForm& form, int i) {
         // Indexes 0, 1 and 2 select a kind of list and 3 ends the loop, so messages speak of
         // pages 0 to 2.
         if (i > 2) return false;
         static_cast<TListForm&>(form).SelectKind(i);
         return true;
       }},
      {"TManageAddrBookForm", Make<TManageAddrBookForm>()},
      {"TManualHyphForm",
       Make<TManualHyphForm>(std::u16string(u"hyphenation"), 0x409, std::vector<int32_t>{2, 6}, -1, -1)},
      {"TOptionalMsgForm", Make<TOptionalMsgForm>(TOptionalStates{})},
      {"TOptionsForm6", [&](TKdrSession&) { return std::make_unique<TOptionsForm6>(nullptr, options, 0); },
       [](TForm& form, int i) {
         // The number in messages is the position in this list. The page is selected by the Index
         // stored with the entry, which need not equal that position.
         const auto pages = OptionPages();
         if (i >= static_cast<int>(pages.size())) return false;
         static_cast<TOptionsForm6&>(form).SelectPage(pages[static_cast<size_t>(i)].Index);
         return true;
       }},
      {"TOrgFavForm", Make<TOrgFavForm>(std::function<void()>())},
      {"TOrganizeClipLibForm", Make<TOrganizeClipLibForm>()},
      {"TOverusedWordsForm", Make<TOverusedWordsForm>()},
      {"TPageFormatForm", Make<TPageFormatForm>(static_cast<TDoc*>(nullptr), page, pscSelection)},
      {"TPageNumForm", Make<TPageNumForm>(static_cast<TDoc*>(nullptr), TPageNumberPlacement{})},
      {"TParFormatForm", Make<TParFormatForm>(GetDefaultParFormat(), 0u, 10000u)},
      {"TPasteChoiceForm", Make<TPasteChoiceForm>()},
      {"TPersonalizeForm2", Make<TPersonalizeForm2>(false),
       [](TForm& form, int i) {
         // The bound is tested before GoTo, so indexes from 0 to psCount - 1 are visited and
         // psCount itself is not passed on.
         if (i >= psCount) return false;
         static_cast<TPersonalizeForm2&>(form).GoTo(i);
         return true;
       }},
      {"TPgnFmtForm", Make<TPgnFmtForm>(TPageNumberFormat{0, -1})},
      {"TPrintEnvForm", Make<TPrintEnvForm>()},
      {"TPrintForm", [&](TKdrSession&) { return std::make_unique<TPrintForm>(nullptr, &doc, 3, 0, 1); }},
      {"TSaveAsWebForm",
       [&](TKdrSession&) { return std::make_unique<TSaveAsWebForm>(nullptr, doc, std::string("/tmp/page.html")); }},
      {"TScaleFontForm", Make<TScaleFontForm>()},
      {"TShpFormatForm", [&](TKdrSession&) { return std::make_unique<TShpFormatForm>(nullptr, noShapes, noProps); }},
      {"TSoundSettingsForm2",
       [&](TKdrSession&) { return std::make_unique<TSoundSettingsForm2>(nullptr, *GetSoundManager()); }},
      {"TSpellcheckEditForm", Make<TSpellcheckEditForm>()},
      {"TSpellcheckForm", Make<TSpellcheckForm>()},
      {"TSplitCellsForm", Make<TSplitCellsForm>(static_cast<TDoc*>(nullptr), 2, 1)},
      {"TSpotlightForm", Make<TSpotlightForm>(0u, 0)},
      {"TStrEditForm", Make<TStrEditForm>()},
      {"TStrLstEditForm", Make<TStrLstEditForm>()},
      {"TStyleNameForm", Make<TStyleNameForm>(static_cast<TDoc*>(nullptr), std::u16string(u"Mine"))},
      {"TTOCEntryForm", [&](TKdrSession&) { return std::make_unique<TTOCEntryForm>(nullptr, doc, toc); }},
      {"TTOCForm", [&](TKdrSession&) { return std::make_unique<TTOCForm>(nullptr, doc, toc, tocTemplate); }},
      {"TTablePropsForm", Make<TTablePropsForm>(static_cast<TDoc*>(nullptr))},
      {"TTableToTextForm", Make<TTableToTextForm>(59)},
      {"TTargetForm", [&](TKdrSession&) { return std::make_unique<TTargetForm>(nullptr, doc); }},
      {"TTextConvForm", Make<TTextConvForm>(TTextConversion{})},
      {"TThesForm", [&](TKdrSession&) { return std::make_unique<TThesForm>(nullptr, thesaurus, u"word", 0x409); }},
      {"TTwoSidePrintForm", Make<TTwoSidePrintForm>(std::string("Printer"), 4, 1, TTwoSidedCode{})},
      {"TTwoSidePrnOptForm", Make<TTwoSidePrnOptForm>(TTwoSidedCode{}, std::string("Printer"))},
      {"TTxtSettingsForm", Make<TTxtSettingsForm>(0, 0)},
      {"TXEForm", [&](TKdrSession&) { return std::make_unique<TXEForm>(nullptr, doc, u"XE \"a:b\"", 0); }},
      {"TZoomForm", [&](TKdrSession&) { return std::make_unique<TZoomForm>(nullptr, doc); }},
  };
  // These windows are opened by functions that run their own modal loop, so there is no form
  // object to build here. Their check has to run from inside that loop.
  const std::vector<TModalCase> modal = {
      {"TAssignedHotKeysForm", "TAssignedHotKeysForm", [](TKdrSession&) { ShowAssignedHotKeys(); }},
      {"TChooseHotKeyForm", "TChooseHotKeyForm",
       [](TKdrSession&) {
         // The function needs somewhere to put its answer. The window is cancelled by the driver,
         // so neither the key nor the result matters.
         uint32_t key = 0;
         (void)ChooseFreeHotKey(key, true);
       }},
  };

  // Gathers the resource names of all three ways of opening a form, the table, the modal calls and
  // the find window, for the comparison at the end.
  std::set<std::string> covered;
  for (const TFormCase& c : made) {
    covered.insert(c.Resource);
    SCOPED_TRACE(c.Resource);
    // The form is owned here and made only when its turn comes, so the forms of this table do not
    // exist side by side.
    std::unique_ptr<TForm> form = c.Make(kdr);
    form->Show();
    kdr.Idle();
    // The first look is at the form as it opens, before a page is chosen. A paged form can
    // therefore be examined twice on its first page, which is why the expected letters hold both
    // "TOptionsForm6" and "TOptionsForm6 page 0".
    check(c.Resource + scale, *form);
    // Page both selects and tells whether the index exists. The call that returns false ends the
    // loop without a check, and an empty function skips it altogether.
    for (int i = 0; c.Page && c.Page(*form, i); ++i) {
      kdr.Idle();
      check(std::string(c.Resource) + " page " + std::to_string(i) + scale, *form);
    }
    form->Hide();
    form.reset();
    // Lets the work left over from hiding and freeing the form run before the next one is shown.
    kdr.Idle();
  }
  for (const TModalCase& c : modal) {
    covered.insert(c.Resource);
    TModalDriver driver;
    // The step must be queued before the window opens: Open does not return while the modal loop
    // runs, so code after it would come too late to look at the form.
    driver.Then([&] {
      TForm* form = ShownForm(c.Class);
      // Inside the lambda a failed assertion leaves only this step, not CheckEveryForm.
      ASSERT_NE(form, nullptr) << c.Class;
      check(c.Resource + scale, *form);
      // Ends the modal loop, which lets Open return and the next case begin.
      form->SetModalResult(mrCancel);
    });
    c.Open(kdr);
    kdr.Idle();
    // Catches the case in which Open returned without the queued step having run; otherwise the
    // form would go unchecked without a sign.
    EXPECT_TRUE(driver.Done()) << c.Resource << " did not open";
  }
  // The find window, on both of its pages.
  covered.insert("TFindReplaceForm");
  // This window comes from the program rather than from a maker, so it is closed afterwards and
  // not freed here.
  TFindReplaceForm* find = GetFindReplaceForm();
  ASSERT_NE(find, nullptr);
  for (int page = 0; page < 2; ++page) {
    find->ShowFindDialog(page);
    kdr.Idle();
    check("TFindReplaceForm page " + std::to_string(page) + scale, *find);
  }
  find->Close();
  kdr.Idle();
  // Each form definition must have been met above. The message names the resource that needs a new
  // entry in one of the tables.
  for (const std::string& resource : FormResources())
    EXPECT_TRUE(covered.count(resource)) << resource << " is not opened by this test";
  FreeListGallery();
  // With 100 percent the saved rectangles are written back unchanged and the interface returns to
  // 96 pixels per inch.
  SetScale(100, screen);
}

}  // namespace

// Each scale gets its own run of the program with its own temporary folders, so nothing written at
// 100 percent is found by the run at 200.
TEST(EveryForm, EachFormShowsAllItsControlsAndWholeCaptionsAt100And200Percent) {
  for (int32_t percent : {100, 200}) {
    TTempFolders tmp;
    const std::string path = tmp.Path("documents/forms.rtf");
    // The file must exist before RunKdr, because its path is the program's argument and supplies
    // the active document that CheckEveryForm dereferences.
    WriteFileBytes(path, MakeRtf({"Alpha www.example.com", "Heading"}));
    TKdrRunOptions run;
    run.Args = {path};
    // The limit covers one whole run, in which all the forms are opened in turn.
    run.TimeoutSeconds = 300;
    EXPECT_TRUE(RunKdr(tmp, run,
                       [&](TKdrSession& kdr) {
                         CheckEveryForm(kdr, percent,
                                        [](const std::string& where, TForm& form) { CheckForm(where, form); });
                       }))
        << percent << " %";
  }
}

// Every form and page, through the key path: Tab goes round its fields from
// the first one and stops at each control that takes the keyboard and has
// a tab stop, at one button of each group of radio buttons, and nowhere
// outside the window.  The Alt letters that two controls of one page mark
// are listed; those the form texts have are the ones below (the captions are
// kept: such a letter moves the keyboard among its controls).  Every label's
// letter leads somewhere: to its box, or a click on the label, unless its
// box is switched off.
TEST(EveryForm, TabGoesRoundEveryFieldOfEachPageAndEachLetterLeadsSomewhereOnce) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/forms.rtf");
  WriteFileBytes(path, MakeRtf({"Alpha www.example.com", "Heading"}));
  TKdrRunOptions run;
  run.Args = {path};
  run.TimeoutSeconds = 300;
  EXPECT_TRUE(RunKdr(tmp, run, [&](TKdrSession& kdr) {
    std::vector<std::string> twice, missed, nowhere;
    // The lists are filled across all forms and compared once after the last, so a single run
    // reports every finding.
    CheckEveryForm(kdr, 100, [&](const std::string& where, TForm& form) {
      const std::string at = where.substr(0, where.find(" at "));
      // The lambda receives itself as self, since it has no name to call within its own body. The
      // written return type is required, because the recursive call comes before a type could be
      // deduced.
      auto labels = [&](auto& self, TWinControl* parent) -> void {
        for (int i = 0; i < parent->ControlCount(); ++i) {
          auto* c = dynamic_cast<TWinControl*>(parent->Controls(i));
          // A switched-off or hidden container is passed over with everything in it, so the labels
          // inside are not examined.
          if (!c || !c->Showing() || !c->Enabled()) continue;
          self(self, c);
          const auto* label = dynamic_cast<TLabel*>(c);
          // Zero stands for a control that is not a label or a caption that marks no letter; both
          // are left at the next test.
          const char16_t key = label ? AccessKeyOf(Utf8ToUtf16(label->Caption())) : 0;
          if (!key) continue;
          const std::vector<TWinControl*> owners = AccessKeyOwners(&form, key);
          // The label is itself listed among the owners of its letter, so the letter leads
          // somewhere and nothing more is to be asked.
          if (std::find(owners.begin(), owners.end(), c) != owners.end()) continue;
          // A label whose box is switched off leads nowhere for now.
          bool boxOff = label->FocusControl && (!label->FocusControl->Showing() || !label->FocusControl->Enabled());
          // Runs only for a label without a FocusControl and looks at the siblings after it, up to
          // the next label. One control among them that is hidden or switched off is enough to
          // excuse the label: with label, edit, disabled button, label, the button at the third
          // place does so.
          for (int j = i + 1; j < parent->ControlCount() && !boxOff && !label->FocusControl; ++j) {
            auto* box = dynamic_cast<TWinControl*>(parent->Controls(j));
            if (!box) continue;
            // What follows the next label is taken to belong to that one, so the search must not
            // go past it.
            if (dynamic_cast<TLabel*>(box)) break;
            boxOff = !box->Showing() || !box->Enabled();
          }
          if (!boxOff) nowhere.push_back(at + " " + Named(*c));
        }
      };
      labels(labels, &form);
      // Letters are asked for in this fixed order, which also sets the order of the entries for
      // one page in the expected list.
      for (char16_t key : std::u16string_view(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
        const std::vector<TWinControl*> owners = AccessKeyOwners(&form, key);
        if (owners.size() < 2) continue;
        // Builds lines such as "THyperlinkForm F: URLLbl FileBtn". The cast to char loses nothing,
        // as the keys are plain letters and digits.
        std::string line = at + " " + static_cast<char>(key) + ":";
        for (const TWinControl* c : owners) line += " " + Named(*c);
        twice.push_back(line);
      }
      // Comes last because it moves the focus and sends keys, while the passes above look at the
      // window as it was opened or paged.
      CheckTabRound(kdr, where, form, missed);
    });
    // The comparison is exact in order and content: forms as they stand in the table, letters from
    // A on, owners as AccessKeyOwners gives them. A new clash fails the test, and so does one that
    // has gone, so this list must be brought up to date when captions change or entries of the
    // table are moved.
    const std::vector<std::string> known = {"TFontFormatForm B: BChkBx IntervalByLbl",
                                            "TFontFormatForm L: DblStrikeChkBx LocatLbl",
                                            "TFontFormatForm P: SupChkBx KernLbl",
                                            "TFontFormatForm S: SmallCapsChkBx IntervalLbl",
                                            "THyperlinkForm F: URLLbl FileBtn",
                                            "TListForm page 2 B: BulKindRadBtn BulLvlRadBtn",
                                            "TListForm page 2 G: LegalNumChkBx GalleryLbl",
                                            "TOptionsForm6 H: HistLbl NoTrashChkBx",
                                            "TOptionsForm6 page 0 H: HistLbl NoTrashChkBx",
                                            "TPageFormatForm F: FMLbl PaperLbl FPBx",
                                            "TPageFormatForm H: HMLbl HLbl",
                                            "TPageFormatForm L: LMLbl LandBtn",
                                            "TParFormatForm B: SBLbl BreakBx",
                                            "TParFormatForm S: LSpLbl NumBx",
                                            "TParFormatForm T: FIEdtLbl IntactBx"};
    EXPECT_EQ(twice, known);
    // Comparing with an empty list, rather than asking for emptiness, makes a failure print the
    // entries themselves.
    EXPECT_EQ(missed, std::vector<std::string>{});
    EXPECT_EQ(nowhere, std::vector<std::string>{});
  }));
}

}  // namespace everyformtest
