/*
 * Connects the formatting and table commands to the program's dialogs: each request runs the
 * matching dialog routine and hands its answer back. Two objects without state of their own do
 * this, one for text, page, note and list formatting and one for tables. Values travel in and out
 * through reference parameters; most methods pass them straight on, while the note request packs
 * them into one record first. The registration hands over pointers to static objects of this unit,
 * so they stay valid for the whole run.
 */
#include "app/kdr/FormatDialogParts.h"

#include "document/editing/formatting/FormatOperations.h"
#include "ui/commands/formatting/FormatDialogs.h"
#include "ui/dialogs/font/DropCapDialog.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/lists/ListFormatDialog.h"
#include "ui/dialogs/notes/FootnoteDialog.h"
#include "ui/dialogs/page/PageSettingsDialog.h"
#include "ui/dialogs/paragraph/BordersDialog.h"
#include "ui/dialogs/paragraph/ParFormatDialog.h"
#include "ui/dialogs/paragraph/TabsDialog.h"
#include "ui/dialogs/tables/CellDialogs.h"
#include "ui/dialogs/tables/InsertTableDialog.h"
#include "ui/dialogs/tables/TablePropsDialog.h"
#include "ui/commands/objects/TableDialogs.h"
#include "ui/proofing/SpellingDialogs.h"
#include "foundation/texts/TextLocalization.h"

namespace {

class TProgramFormatDialogs : public TFormatDialogs {
 public:
  // Answers yes for whatever dialog is asked about, so a new enumerator counts as present at once
  // and needs a working method here.
  bool Has(TFormatDialog) override { return true; }
  bool FontFormat(TCharFormat& format, uint32_t options, uint32_t helpContext) override {
    return ExecuteFontFormatDialog(format, options, helpContext);
  }
  bool ParFormat(TParFormat& format, uint32_t options, uint32_t helpContext) override {
    return ExecuteParFormatDialog(format, options, helpContext);
  }
  bool Borders(int32_t& borderSet, int32_t& shading, bool allowUndefined) override {
    return ExecuteBordersDialog(borderSet, shading, allowUndefined);
  }
  bool Tabs(TFormatTabsRequest& request, int32_t preselected) override {
    return ExecuteTabsDialog(request, preselected, false);
  }
  bool FontScaling(int32_t& percent) override { return ExecuteFontScalingDialog(percent); }
  bool PageSettings(TDoc& doc, TPageParams& params, uint8_t& scope) override {
    return ExecutePageSettingsDialog(&doc, params, scope);
  }
  bool DropCap(TDropCapSettings& settings, std::u16string& fontName) override {
    return ExecuteDropCapDialog(settings, fontName);
  }
  // Gathers the separate arguments into the dialog's one record and spreads them out again
  // afterwards. The copy back happens whatever the dialog returns, so only the returned number
  // tells the caller how it ended.
  int Notes(TDoc& doc, TInsertNote_Options& note, TNoteSettings (&settings)[2], uint8_t& scope,
            bool optionsOnly) override {
    TNoteDialogData data;
    data.Options = note;
    // The caller passes no mark formats, so both start undefined; they are not among the values
    // copied back.
    data.MarkFormats[0] = data.MarkFormats[1] = UndefinedCharFormat();
    data.Settings[0] = settings[0];
    data.Settings[1] = settings[1];
    data.Scope = scope;
    const int result = ExecuteFootnoteDialog(&doc, data, false, optionsOnly);
    note = data.Options;
    settings[0] = data.Settings[0];
    settings[1] = data.Settings[1];
    scope = data.Scope;
    return result;
  }
  // The edited list comes back in result, which the caller then owns, while list itself is const.
  // The address of applyTo goes together with lfdApplyTo, and the flags are fixed here rather than
  // chosen by the caller.
  bool ListFormat(TDoc& doc, const TAutoList* list, std::unique_ptr<TAutoList>& result, int32_t& level,
                  int32_t& applyTo) override {
    return ExecuteListFormatDialog(doc, list, result, level, Txt(txtListFormatCaption), &applyTo,
                                   lfdGallery | lfdNoneEntry | lfdApplyTo);
  }
  bool BulletSymbol(TListLevel& level) override { return ChooseBulletSymbol(level); }
  bool BulletPicture(TDoc& doc, TListLevel& level) override { return ChooseBulletPicture(doc, level); }
  bool Language(uint32_t& language, const std::string& caption, uint32_t helpContext) override {
    return ChooseLanguageDialog(language, 0, caption, helpContext);
  }
};

TProgramFormatDialogs g_dialogs;

class TProgramTableDialogs : public TTableDialogs {
 public:
  bool Has(TTableDialog) override { return true; }
  // The dialog's true does not mean "a table was inserted": it becomes EditDefaultTable, which the
  // caller has to act on. False becomes Done, with nothing left to do.
  TInsertTableOutcome InsertTable(TDoc& doc) override {
    return ExecuteInsertTableDialog(doc) ? TInsertTableOutcome::EditDefaultTable : TInsertTableOutcome::Done;
  }
  void InsertCells(TDoc& doc) override { ExecuteInsertCellsDialog(doc); }
  void DeleteCells(TDoc& doc) override { ExecuteDeleteCellsDialog(doc); }
  void SplitCells(TDoc& doc) override { ExecuteSplitCellsDialog(doc); }
  void TableToText(TDoc& doc) override { ExecuteTableToTextDialog(doc); }
  void TableProperties(TDoc& doc) override { ExecuteTablePropertiesDialog(doc); }
};

TProgramTableDialogs g_tableDialogs;

}  // namespace

void RegisterFormatDialogParts() {
  SetFormatDialogs(&g_dialogs);
  SetTableDialogs(&g_tableDialogs);
}
