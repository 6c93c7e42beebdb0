#include "ui/commands/formatting/DialogCommands.h"

#include <cstring>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/DropCaps.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/core/List.h"
#include "platform/base/StringList.h"
#include "foundation/settings/Options.h"
#include "ui/commands/formatting/FormatCommandSupport.h"
#include "ui/commands/formatting/FormatDialogs.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandFamilies.h"

namespace {

constexpr int32_t kNoteDialogCancel = 1, kNoteDialogInsert = 0;

// A field of the page settings made undefined where another section
// differs.
template <typename T>
void KeepCommon(T& field, const T& other) {
  if (field != other) field = sizeof(T) == 1 ? T(0x80) : T(UndefinedProp);
}

// The page settings of the selection's sections: those of the first, with
// every compared field that another section has otherwise undefined.
TPageParams SelectionPageParams(TDoc& doc) {
  TPageParams params = DocSections(doc).GetSectionOfPar(DocSelection(doc).GetSelStartPar())->PageParams;
  if (!DocSelection(doc).HasSelection()) return params;
  TList* sections = DocSections(doc).GetSectionsOfFragment(*DocSelection(doc).Selection);
  for (int i = 0; i < sections->Count(); ++i) {
    const TPageParams& o = static_cast<TSection*>(sections->Items(i))->PageParams;
    KeepCommon(params.PageWidth, o.PageWidth);
    KeepCommon(params.PageHeight, o.PageHeight);
    KeepCommon(params.Orientation, o.Orientation);
    KeepCommon(params.LeftMargin, o.LeftMargin);
    KeepCommon(params.RightMargin, o.RightMargin);
    KeepCommon(params.TopMargin, o.TopMargin);
    KeepCommon(params.BottomMargin, o.BottomMargin);
    KeepCommon(params.HeaderDistance, o.HeaderDistance);
    KeepCommon(params.FooterDistance, o.FooterDistance);
    KeepCommon(params.MirrorMargins, o.MirrorMargins);
    KeepCommon(params.OddEvenHeaders, o.OddEvenHeaders);
    KeepCommon(params.TitlePage, o.TitlePage);
    KeepCommon(params.NoEndnotes, o.NoEndnotes);
    KeepCommon(params.LineNumberStep, o.LineNumberStep);
    KeepCommon(params.LineNumberDistance, o.LineNumberDistance);
    KeepCommon(params.LineNumberStart, o.LineNumberStart);
    KeepCommon(params.LineNumberRestart, o.LineNumberRestart);
  }
  ReleaseList(sections);
  return params;
}

// Portrait pages become landscape and landscape portrait, the caret's page
// deciding, over the widest scope the selection allows of the whole
// document, the caret's section and the selected sections.
void TogglePageOrientation(TDoc& doc) {
  constexpr uint32_t kScopes = 1u << scWholeDocument | 1u << scThisSection | 1u << scSelectedSections;
  TStringList names;
  const uint8_t scope = DocSections(doc).FillApplyToList(names, kScopes);
  TPageParams changes;
  PageParamsClear(changes);
  changes.Orientation = DocSections(doc).GetCaretPageParams().Orientation == 0 ? 1 : 0;
  (void)DocFormats(doc).ApplySectionFormat(scope, nullptr, &changes, 0);
  UpdateUiNow();
}

void EditPageSettings(TDoc& doc) {
  TPageParams params = SelectionPageParams(doc);
  uint8_t scope = scThisSection;
  if (!GetFormatDialogs().PageSettings(doc, params, scope)) return;
  (void)DocFormats(doc).ApplySectionFormat(scope, nullptr, &params, 0);
  UpdateUiNow();
}

// The drop-cap dialog on settings and a font; on OK the drop caps of the
// paragraphs (nil: the selection's) take them, or, with the position none,
// the selected drop caps become ordinary letters.
void EditDropCaps(TDoc& doc, TDropCapSettings settings, const std::vector<int32_t>* pars) {
  TDropCapRequest request;
  if (!GetFormatDialogs().DropCap(settings, request.FontName)) return;
  if (settings.Position == 0) {
    DocState(doc).DoRangeOperation(ocFormatDropCap, nullptr, nullptr);
    return;
  }
  request.Settings = settings;
  DocState(doc).DoRangeOperation(ocFormatDropCap, &request, pars);
}

void InsertDropCap(TDoc& doc) {
  TDropCapSettings settings{dcDropped, 3, 0, 0};
  if (const TField* field = DocFormats(doc).GetDropCapField(DocSelection(doc).GetSelStartPar()))
    settings = GetDropCapSettings(*field);
  EditDropCaps(doc, settings, nullptr);
}

// Every drop cap of the document, with the settings they share.
void FormatAllDropCaps(TDoc& doc) {
  std::vector<int32_t> pars;
  TDropCapSettings settings{};
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
    TField* field = DocFields(doc).GetField(i);
    if (!field || field->Kind != fkDropCap) continue;
    TTextRange range;
    DocFields(doc).GetFieldRange(field, range);
    const TDropCapSettings one = GetDropCapSettings(*field);
    if (pars.empty()) {
      settings = one;
    } else {
      if (settings.Position != one.Position) settings.Position = dcUnchangedByte;
      if (settings.Lines != one.Lines) settings.Lines = dcUnchangedByte;
      if (settings.Distance != one.Distance) settings.Distance = dcUnchangedDistance;
    }
    pars.push_back(range.Start.Pos.Par);
  }
  if (pars.empty()) return;
  EditDropCaps(doc, settings, &pars);
}

// The Footnote and Endnote dialog on the note settings of the selection's
// section: its settings go to the scope chosen, and, unless only the
// options were edited, a note of the chosen kind is inserted in the same
// undo step.
void EditNoteSettings(TDoc& doc, bool optionsOnly) {
  const TSection& section = *DocSections(doc).GetSectionOfPar(DocSelection(doc).GetSelStartPar());
  TNoteSettings settings[2] = {section.Footnotes, section.Endnotes};
  TInsertNote_Options note;
  note.Story = GeneralOptions.NoteKind == 2 ? 2 : 1;
  uint8_t scope = scWholeDocument;
  const int result = GetFormatDialogs().Notes(doc, note, settings, scope, optionsOnly);
  if (result == kNoteDialogCancel) return;
  GeneralOptions.NoteKind = note.Story;
  const bool recorded = DocFormats(doc).ApplySectionFormat(scope, nullptr, settings, 2);
  if (result == kNoteDialogInsert && !optionsOnly) {
    DocState(doc).DoDataOperation(ocInsertNote, &note);
    if (recorded) ChainFollowUpOperation(doc);
  }
  UpdateUiNow();
}

class TDialogCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    switch (id) {
      case cmdPageSettings: return GetFormatDialogs().Has(TFormatDialog::PageSettings);
      case cmdPageOrientation: return true;
      case cmdInsertDropCap:
      case cmdDropCapFormat: return GetFormatDialogs().Has(TFormatDialog::DropCap);
      case cmdNotes:
      case cmdNoteOptions: return GetFormatDialogs().Has(TFormatDialog::Notes);
      default: return false;
    }
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = BeginDocumentCommand();
    if (!doc) return;
    switch (id) {
      case cmdPageSettings: EditPageSettings(*doc); break;
      case cmdPageOrientation: TogglePageOrientation(*doc); break;
      case cmdInsertDropCap: InsertDropCap(*doc); break;
      case cmdDropCapFormat: FormatAllDropCaps(*doc); break;
      case cmdNotes:
      case cmdNoteOptions: EditNoteSettings(*doc, id == cmdNoteOptions); break;
      default: break;
    }
  }
};

TDialogCommands g_dialogCommands;

}  // namespace

void RegisterFormatDialogCommands() {
  AddCommandFamilyPart(TCommandFamily::File, &g_dialogCommands);
  AddCommandFamilyPart(TCommandFamily::Edit, &g_dialogCommands);
  AddCommandFamilyPart(TCommandFamily::Object, &g_dialogCommands);
}

void UnregisterFormatDialogCommands() {
  RemoveCommandFamilyPart(TCommandFamily::File, &g_dialogCommands);
  RemoveCommandFamilyPart(TCommandFamily::Edit, &g_dialogCommands);
  RemoveCommandFamilyPart(TCommandFamily::Object, &g_dialogCommands);
}
