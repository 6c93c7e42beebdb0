/*
 * Inserts an empty table or turns the selected text into one, depending on whether there is a
 * selection. ExecuteInsertTableDialog refuses selections that cannot be converted, builds the
 * form, calls Prepare and then shows it; the chosen size and separator go to the document as a
 * request. For a conversion, the guess functions scan the selected part of each paragraph to
 * propose a separator and column count, and ControlChange keeps separator, columns and rows in
 * step while the user edits. Prepare must run before ShowModal, because ControlChange ignores
 * events until then. The form's menu also edits or restores the default table document.
 */
#include "ui/dialogs/tables/InsertTableDialog.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/TableRow.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

namespace {

// 16384 rows, the limit for a new table only; a conversion takes its row count from the text.
constexpr int32_t kMaxInsertRows = 0x4000;

// Only the hyphen has equivalents; any other separator matches just itself.
bool IsSeparator(char16_t c, char16_t separator) {
  if (c == separator) return true;
  // A hyphen stands for its non-breaking form and the two dashes too.
  return separator == u'-' && (c == chNonBreakingHyphen || c == 0x2013 || c == 0x2014);
}

// The selected part of every paragraph the selection touches, in order:
// first the start offset, then the end (exclusive).
template <class F>
void ForSelectedParts(TDoc& doc, F&& f) {
  const TTextRange span = DocSelection(doc).Selection->GetSpan();
  for (int32_t p = span.Start.Pos.Par; p <= span.End.Pos.Par; ++p) {
    // A selection that ends at the very start of a paragraph takes nothing from it, so that
    // paragraph is left out. From paragraph 3, offset 4, to paragraph 5, offset 0, the callback
    // gets the rest of paragraph 3 and all of paragraph 4. A selection within one paragraph is
    // still visited.
    if (p == span.End.Pos.Par && span.End.Pos.Offset == 0 && p > span.Start.Pos.Par) break;
    const int32_t from = p == span.Start.Pos.Par ? span.Start.Pos.Offset : 0;
    const int32_t to = p == span.End.Pos.Par ? span.End.Pos.Offset : DocCore(doc).GetParLength(p);
    f(p, from, std::min(to, DocCore(doc).GetParLength(p)));
  }
}

int32_t CountIn(TDoc& doc, int32_t par, int32_t from, int32_t to, char16_t separator) {
  int32_t n = 0;
  for (int32_t i = from; i < to; ++i)
    if (IsSeparator(DocCore(doc).GetParChar(par, i), separator)) ++n;
  return n;
}

}  // namespace

// ------------------------------------------------------------ the guesses

int32_t SelectedParagraphCount(TDoc& doc) {
  // Without a selection the caret's paragraph counts as one, and the result is never below 1.
  if (!DocSelection(doc).HasSelection()) return 1;
  int32_t n = 0;
  ForSelectedParts(doc, [&](int32_t, int32_t, int32_t) { ++n; });
  return std::max(n, 1);
}

// Tries tab, then comma, then hyphen, and takes the first that occurs equally often, and at least
// once, in every selected paragraph. Three lines with two tabs each give tab, even if they also
// hold commas; lines with two and one tabs rule tab out. If no candidate fits, the text is cut at
// paragraph marks.
char16_t GuessTableSeparator(TDoc& doc) {
  if (!DocSelection(doc).HasSelection()) return tsParagraphs;
  for (char16_t candidate : {tsTab, tsComma, char16_t(u'-')}) {
    int32_t common = -1;
    bool equal = true;
    ForSelectedParts(doc, [&](int32_t p, int32_t from, int32_t to) {
      const int32_t n = CountIn(doc, p, from, to, candidate);
      // Once cleared, `equal` is not set again for this candidate, so one paragraph that lacks the
      // separator or has a different count is enough to reject it.
      if (n == 0 || (common >= 0 && n != common)) equal = false;
      common = n;
    });
    if (equal && common > 0) return candidate;
  }
  return tsParagraphs;
}

int32_t TableColumnsOfText(TDoc& doc, char16_t separator) {
  if (separator == tsParagraphs || !DocSelection(doc).HasSelection()) return 1;
  int32_t columns = MaxRowCells;
  ForSelectedParts(doc, [&](int32_t p, int32_t from, int32_t to) {
    // Separators stand between cells, so n of them make n + 1 columns. The paragraph with the
    // fewest decides: counts of 3 and 1 propose 2 columns. Starting from MaxRowCells also keeps
    // the proposal within the limit of the column box.
    columns = std::min(columns, CountIn(doc, p, from, to, separator) + 1);
  });
  return columns;
}

// ------------------------------------------------------------ the form

TInsTableForm::TInsTableForm(TComponent* owner, TDoc* doc, uint8_t mode)
    : TStdDlgForm(owner, DialogFormChain("TInsTableForm")), Mode(mode), FDoc(doc) {
  const char* const sepNames[4] = {"ParRadBtn", "TabRadBtn", "CommaRadBtn", "OtherRadBtn"};
  for (int i = 0; i < 4; ++i) {
    FSeps[i] = FormPart<TRadioButton>(this, sepNames[i]);
    // The handlers are attached before the first values are set, but ControlChange returns at once
    // until Prepare has set FPrepared.
    FSeps[i]->OnClick = [this](TControl* c) { ControlChange(c); };
  }
  FOther = FormPart<TEdit>(this, "OtherEdt");
  FOther->SetMaxLength(1);
  FOther->OnChange = [this](TControl* c) { ControlChange(c); };
  FCols = FormPart<TUpDownEdit>(this, "ColEdt");
  FRows = FormPart<TUpDownEdit>(this, "RowEdt");
  for (TUpDownEdit* e : {FCols, FRows}) {
    e->Min = 1;
    e->Increment = 1;
  }
  FCols->Max = MaxRowCells;
  FCols->OnChange = [this](TControl* c) { ControlChange(c); };
  FDefBtn = FormPart<TButton>(this, "DefBtn");
  FDefMenu = new TPopupMenu(this);
  for (int i = 0; i < 2; ++i) {
    auto item = std::make_unique<TMenuItem>();
    item->SetCaption(i == 0 ? Txt(txtTableDefaultsEdit) : Txt(txtTableDefaultsRestore));
    item->OnClick = [this, i](TMenuItem*) { i == 0 ? EditDefaultsClick() : RestoreDefaultsClick(); };
    FDefMenu->Items()->Add(std::move(item));
  }
  FDefBtn->OnClick = [this](TControl*) {
    const TPoint at = FDefBtn->ClientToScreen(TPoint{0, 0});
    FDefMenu->Popup(at.X, TRect{at.X, at.Y, at.X + FDefBtn->Width(), at.Y + FDefBtn->Height()}, nullptr);
  };
  SetCaption(Txt(mode == 0 ? txtInsertTableCaption : txtTextToTableCaption));
  if (mode == 0) {
    FRows->Max = kMaxInsertRows;
    const int32_t cols = GeneralOptions.TblData[0], rows = GeneralOptions.InsTableRows;
    // A remembered size outside the allowed range falls back to 5 columns or 5 rows, each checked
    // on its own.
    FCols->SetValue(cols >= 1 && cols <= MaxRowCells ? cols : 5);
    FRows->SetValue(rows >= 1 && rows <= kMaxInsertRows ? rows : 5);
  } else {
    // The rows only show what the text gives.
    FRows->RangeCheck = false;
    FRows->Max = INT32_MAX;
    FRows->SetEnabled(false);
    FRows->SetColor(Color());
  }
  const std::string templatePath = GetDefaultTablePath();
  // The defaults menu is unavailable while the document being edited is itself the default table
  // document. Restoring makes sense only when that file exists, so the second menu item depends on
  // it.
  FDefBtn->SetEnabled(!doc || DocFiles(*doc).FilePath != templatePath);
  FDefMenu->Items()->Items(1)->SetEnabled(FileExists(templatePath));
}

TInsTableForm::~TInsTableForm() = default;

void TInsTableForm::Prepare() {
  TControl* sepPanel = Find<TControl>("SepPnl");
  TControl* sizePanel = Find<TControl>("SizePnl");
  if (Mode == 0) {
    if (sepPanel) sepPanel->SetVisible(false);
    if (sizePanel) sizePanel->SetLeft((ClientWidth() - sizePanel->Width()) / 2);
    FOther->SetEnabled(false);
    FPrepared = true;
    return;
  }
  // Lines up the bottom edges of the two panels: with a separator panel at 10, 120 high, and a
  // size panel 50 high, the latter goes to 10 + 120 - 50 = 80.
  if (sepPanel && sizePanel) sizePanel->SetTop(sepPanel->Top() + sepPanel->Height() - sizePanel->Height());
  // Must be set before the ControlChange call at the end, which would otherwise return without
  // filling in columns and rows.
  FPrepared = true;
  const char16_t guess = FDoc ? GuessTableSeparator(*FDoc) : tsParagraphs;
  int button = 0;
  if (guess == tsTab) {
    button = 1;
  } else if (guess == tsComma) {
    button = 2;
  } else if (guess == u'-') {
    button = 3;
    // The text goes in before the button is checked, so Separator() finds the hyphen when the size
    // is worked out.
    FOther->SetText("-");
  }
  FSeps[button]->SetChecked(true);
  ControlChange(FSeps[button]);
}

char16_t TInsTableForm::Separator() const {
  if (FSeps[1]->Checked()) return tsTab;
  if (FSeps[2]->Checked()) return tsComma;
  if (FSeps[3]->Checked()) {
    const std::u16string text = Utf8ToUtf16(FOther->Text());
    // A control character typed there cuts at paragraph marks.
    if (!text.empty()) return text[0] < 32 ? tsParagraphs : text[0];
  }
  return tsParagraphs;
}

void TInsTableForm::ControlChange(TControl* sender) {
  // FChanging stops the calls that the SetValue lines below may cause through OnChange. Without
  // it, setting the proposed columns could start a second pass with FCols as the sender.
  if (Mode != 1 || !FPrepared || FChanging) return;
  // While the column box is empty or invalid, as in the middle of typing, the row count keeps its
  // last value.
  if (sender == FCols && (!FCols->IsValid() || FCols->Text().empty())) return;
  FChanging = true;
  const bool other = FSeps[3]->Checked();
  FOther->SetEnabled(other);
  FOther->SetColor(other ? clDefault : Color());
  if (other && sender == FSeps[3]) FOther->SetFocus();
  const char16_t separator = Separator();
  const int32_t paragraphs = FDoc ? SelectedParagraphCount(*FDoc) : 1;
  // A new separator replaces whatever column count was there with the one found in the text. Only
  // a change of the column box itself keeps the user's number.
  if (sender != FCols) {
    FCols->SetValue(FDoc ? TableColumnsOfText(*FDoc, separator) : 1);
    FRows->SetValue(paragraphs);
  } else {
    const int32_t cols = std::max(FCols->Value(), 1);
    // With paragraph marks each paragraph fills one cell, so the rows are rounded up: 7 paragraphs
    // in 3 columns need (7 + 2) / 3 = 3 rows. With any other separator each paragraph is one row,
    // whatever the column count.
    FRows->SetValue(separator == tsParagraphs ? (paragraphs + cols - 1) / cols : paragraphs);
  }
  FChanging = false;
}

void TInsTableForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  // The row box is disabled for a conversion and only displays a count, so it is validated just
  // for a new table.
  if (!FCols->Validate() || (FRows->Enabled() && !FRows->Validate())) {
    SetModalResult(mrNone);
    return;
  }
  if (Mode == 1 && FSeps[3]->Checked() && FOther->Text().empty()) {
    ShowMessageBox(Txt(txtValueCannotBeBlank), mkWarning, mbOK);
    FOther->SetFocus();
    SetModalResult(mrNone);
  }
}

void TInsTableForm::EditDefaultsClick() {
  // The dialog ends as cancelled, so no table is made; the flag outlives that result and becomes
  // the return value of ExecuteInsertTableDialog.
  EditDefaults = true;
  SetModalResult(mrCancel);
}

void TInsTableForm::RestoreDefaultsClick() {
  if (ShowMessageBox(Txt(txtTableRestoreQuestion), mkConfirm, mbYesNo) != idYes) return;
  // The default table document may be open. It has to be closed before its file is deleted, and if
  // the user keeps it open nothing is removed.
  if (!CloseDefaultTableDocument()) return;
  // A file that cannot be deleted keeps its tables; nothing more to do.
  std::remove(GetDefaultTablePath().c_str());
  // Looks at the disk again, so the menu item stays enabled when the deletion failed.
  FDefMenu->Items()->Items(1)->SetEnabled(FileExists(GetDefaultTablePath()));
}

// True when the document was not open or has now been closed, false when the closing query was
// turned down. The caller may touch the file only after true.
bool CloseDefaultTableDocument() {
  TDocDispatcher& dispatcher = GetDocDispatcher();
  TDoc* open = dispatcher.FindOpenDocument(GetDefaultTablePath(), true);
  if (!open) return true;
  if (!dispatcher.QueryCloseDocument(*open)) return false;
  dispatcher.CloseDocument(open, false);
  return true;
}

// ------------------------------------------------------------ the command

namespace {

// The selection is several ranges even when normalised.
bool IsMultipleSelection(TDoc& doc) {
  if (DocSelection(doc).Selection->Count() <= 1) return false;
  // Normalising works on a copy, so the user's selection stays as it was; the copy goes back
  // through ReleaseFragment on return. Ranges that merge into one there are accepted.
  std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)> copy(CloneFragment(*DocSelection(doc).Selection),
                                                                        ReleaseFragment);
  DocSelection(doc).NormalizeFragment(*copy);
  return copy->Count() > 1;
}

// A bookmark or field that the selection cuts (one that does not enclose it).
bool CutsFields(TDoc& doc) {
  const TTextRange span = DocSelection(doc).Selection->GetSpan();
  for (TField* field : DocFields(doc).GetFieldsInRange(span)) {
    if ((field->Kind != fkField && field->Kind != fkBookmark) || IsEmptyRange(field->Range)) continue;
    // Both comparisons are strict, so a field that shares an edge with the selection does not
    // enclose it. A field from 3 to 10 around a selection from 3 to 8 is refused, while one from 2
    // to 10 is accepted.
    const bool encloses =
        ComparePos(field->Range.Start.Pos, span.Start.Pos) < 0 && ComparePos(field->Range.End.Pos, span.End.Pos) > 0;
    if (!encloses) return true;
  }
  return false;
}

}  // namespace

// Returns true only when the user chose to edit the table defaults, which the caller has to act
// on. A refusal, Cancel and a finished insertion all return false.
bool ExecuteInsertTableDialog(TDoc& doc) {
  const bool convert = DocSelection(doc).HasSelection();
  if (convert && IsMultipleSelection(doc)) {
    ShowMessageBox(Txt(txtMultipleSelectionRefused), mkInformation, mbOK);
    return false;
  }
  if (convert && CutsFields(doc)) {
    ShowMessageBox(Txt(txtTableCutsFields), mkInformation, mbOK);
    return false;
  }
  bool editDefaults = false;
  {
    TInsTableForm dialog(nullptr, &doc, convert ? 1 : 0);
    dialog.Prepare();
    const bool ok = dialog.ShowModal() == mrOk;
    editDefaults = dialog.EditDefaults;
    if (ok && !convert) {
      TInsertTableRequest request;
      request.Columns = dialog.ColEdt()->Value();
      request.Rows = dialog.RowEdt()->Value();
      // Only the size of a new table is remembered; a conversion's size follows from its text and
      // is not stored.
      GeneralOptions.TblData[0] = static_cast<uint8_t>(request.Columns);
      GeneralOptions.InsTableRows = request.Rows;
      DocState(doc).DoDataOperation(ocInsertTable, &request);
      DocFiles(doc).HasTables = true;
    } else if (ok) {
      TTextToTableRequest request;
      request.Columns = dialog.ColEdt()->Value();
      request.Rows = std::max(dialog.RowEdt()->Value(), 1);
      request.Separator = dialog.Separator();
      DocState(doc).DoDataOperation(ocConvertTextToTable, &request);
      DocFiles(doc).HasTables = true;
    }
  }
  return editDefaults;
}
