/*
 * Asks for the details of four table commands and passes the answers to the document's data
 * operations. An Execute function opens its dialog on the answer kept in GeneralOptions; Cancel
 * leaves both the options and the document alone, while OK stores the answer for next time and
 * hands it by address to DoDataOperation. The dialog lives in an inner block, so it is destroyed
 * before the operation starts. Forms that check input let the inherited DlgButtonClick run first
 * and then put an OK result back to mrNone, which keeps the dialog open.
 */
#include "ui/dialogs/tables/CellDialogs.h"

#include <map>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/TableRow.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/StdCtrls.h"

namespace {

// General flags: the remembered directions of Insert Cells (down) and
// Delete Cells (left).
constexpr uint32_t gfInsertCellsDown = 0x4000, gfDeleteCellsLeft = 0x2000;
// Tab and comma stand for themselves as character codes. The code for paragraph marks is below 32,
// so it cannot collide with a character accepted from the edit box.
constexpr int32_t kSepParagraphs = 2, kSepTab = 9, kSepComma = 44;

void SetFlag(uint32_t flag, bool on) {
  if (on)
    GeneralOptions.Flags |= flag;
  else
    GeneralOptions.Flags &= ~flag;
}

// Guards against remembered values that no longer fit the edit boxes: 0 or anything above
// MaxRowCells gives the fallback, 1 and MaxRowCells themselves pass.
int32_t InRange(int32_t v, int32_t fallback) { return v >= 1 && v <= MaxRowCells ? v : fallback; }

}  // namespace

// ------------------------------------------------------------ two choices

TTwoChoiceForm::TTwoChoiceForm(TComponent* owner, const char* formClass, const char* first, const char* second,
                               bool secondOn)
    : TStdDlgForm(owner, DialogFormChain(formClass)) {
  FChoices[0] = FormPart<TRadioButton>(this, first);
  FChoices[1] = FormPart<TRadioButton>(this, second);
  // Exactly one button is checked from the start, so SecondChosen has a definite answer even if
  // the user presses OK at once.
  FChoices[secondOn ? 1 : 0]->SetChecked(true);
}

bool TTwoChoiceForm::SecondChosen() const { return FChoices[1]->Checked(); }

TInsCellsForm::TInsCellsForm(TComponent* owner, bool down)
    : TTwoChoiceForm(owner, "TInsCellsForm", "RightRadBtn", "DnRadBtn", down) {}
TInsCellsForm::~TInsCellsForm() = default;

// Left is the first button here, so the flag is inverted for the base class, which asks whether
// the second one is on. Left() inverts it back.
TDelCellsForm::TDelCellsForm(TComponent* owner, bool left)
    : TTwoChoiceForm(owner, "TDelCellsForm", "LeftRadBtn", "UpRadBtn", !left) {}
TDelCellsForm::~TDelCellsForm() = default;

// ------------------------------------------------------------ split cells

bool SplitExceedsRowLimit(TDoc& doc, int32_t columns) {
  // One column adds no cells to a row, so no row can grow past the limit.
  if (columns < 2) return false;
  std::map<TTableRow*, int32_t> selectedPerRow;
  for (int32_t start : DocTables(doc).GetSelectedCellStarts())
    if (TTableRow* row = DocTables(doc).GetTableRow(start)) ++selectedPerRow[row];
  // Each selected cell is replaced by `columns` cells, a gain of columns - 1. A row of 5 cells
  // with 2 selected, split into 3 columns, ends with 5 + 2 * 2 = 9. Rows are checked separately
  // because the selection may take a different number of cells from each.
  for (const auto& [row, selected] : selectedPerRow)
    if (row->Def.CellCount() + selected * (columns - 1) > MaxRowCells) return true;
  return false;
}

TSplitCellsForm::TSplitCellsForm(TComponent* owner, TDoc* doc, int32_t columns, int32_t rows)
    : TStdDlgForm(owner, DialogFormChain("TSplitCellsForm")), FDoc(doc) {
  FCols = FormPart<TUpDownEdit>(this, "ColEdt");
  FRows = FormPart<TUpDownEdit>(this, "RowEdt");
  for (TUpDownEdit* e : {FCols, FRows}) {
    e->Min = 1;
    e->Max = MaxRowCells;
    e->Increment = 1;
  }
  // Unusable remembered values become a split into two columns and one row.
  FCols->SetValue(InRange(columns, 2));
  FRows->SetValue(InRange(rows, 1));
}

TSplitCellsForm::~TSplitCellsForm() = default;

void TSplitCellsForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  // Validation comes before Value() is used for the row limit below, so the limit is computed from
  // a number within 1 to MaxRowCells.
  if (!FCols->Validate() || !FRows->Validate()) {
    SetModalResult(mrNone);
    return;
  }
  // Only the column count matters here, since splitting into more rows does not widen a row.
  // Without a document this check is skipped.
  if (FDoc && SplitExceedsRowLimit(*FDoc, FCols->Value())) {
    ShowMessageBox(Txt(txtTableColumnLimit), mkWarning, mbOK);
    SetModalResult(mrNone);
  }
}

// ------------------------------------------------------------ table to text

TTableToTextForm::TTableToTextForm(TComponent* owner, int32_t separator)
    : TStdDlgForm(owner, DialogFormChain("TTableToTextForm")) {
  const char* const names[4] = {"ParRadBtn", "TabRadBtn", "CommaRadBtn", "OtherRadBtn"};
  for (int i = 0; i < 4; ++i) {
    FSeps[i] = FormPart<TRadioButton>(this, names[i]);
    FSeps[i]->OnClick = [this](TControl* c) { RadBtnClick(c); };
  }
  FOther = FormPart<TEdit>(this, "OtherEdt");
  FOther->SetMaxLength(1);
  // Tab is the starting choice, and it stays for 9 and for any code below 32 other than 2. A
  // remembered 59 checks the fourth button and puts a semicolon in its edit box.
  int button = 1;
  if (separator == kSepParagraphs) {
    button = 0;
  } else if (separator == kSepComma) {
    button = 2;
  } else if (separator >= 32) {
    button = 3;
    FOther->SetText(Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(separator))));
  }
  FSeps[button]->SetChecked(true);
  // Called without a sender to set the edit box's enabled state and colour while leaving the focus
  // alone; the form is not shown yet.
  RadBtnClick(nullptr);
}

TTableToTextForm::~TTableToTextForm() = default;

void TTableToTextForm::RadBtnClick(TControl* sender) {
  const bool other = FSeps[3]->Checked();
  FOther->SetEnabled(other);
  FOther->SetColor(other ? clDefault : Color());
  if (other && sender) FOther->SetFocus();
}

int32_t TTableToTextForm::Separator() const {
  if (FSeps[0]->Checked()) return kSepParagraphs;
  if (FSeps[2]->Checked()) return kSepComma;
  if (FSeps[3]->Checked()) {
    const std::u16string text = Utf8ToUtf16(FOther->Text());
    // Only codes 32 to 255 are returned as typed; an empty box or another code falls through to
    // tab. A comma typed here returns 44, so the next dialog opens with the comma button checked
    // instead.
    if (!text.empty() && text[0] >= 32 && text[0] <= 255) return text[0];
  }
  return kSepTab;
}

void TTableToTextForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  // Separator() would quietly turn an empty box into tab, so the blank is refused here before the
  // dialog can close with OK.
  if (FSeps[3]->Checked() && FOther->Text().empty()) {
    ShowMessageBox(Txt(txtValueCannotBeBlank), mkWarning, mbOK);
    FOther->SetFocus();
    SetModalResult(mrNone);
  }
}

// ------------------------------------------------------------ the commands

void ExecuteInsertCellsDialog(TDoc& doc) {
  uint8_t down = 0;
  {
    TInsCellsForm dialog(nullptr, (GeneralOptions.Flags & gfInsertCellsDown) != 0);
    if (dialog.ShowModal() != mrOk) return;
    down = dialog.SecondChosen() ? 1 : 0;
  }
  SetFlag(gfInsertCellsDown, down != 0);
  DocState(doc).DoDataOperation(ocInsertCells, &down);
}

void ExecuteDeleteCellsDialog(TDoc& doc) {
  uint8_t mode = static_cast<uint8_t>(DocTables(doc).GetTableSelectionType());
  // Only selection type 0 needs a direction from the user. Any other type is passed on unchanged
  // as the delete mode.
  if (mode == 0) {
    TDelCellsForm dialog(nullptr, (GeneralOptions.Flags & gfDeleteCellsLeft) != 0);
    if (dialog.ShowModal() != mrOk) return;
    SetFlag(gfDeleteCellsLeft, dialog.Left());
    mode = dialog.Left() ? dcdShiftLeft : dcdShiftUp;
  }
  DocState(doc).DoDataOperation(ocDeleteCells, &mode);
}

void ExecuteSplitCellsDialog(TDoc& doc) {
  TSplitCellsRequest request;
  {
    TSplitCellsForm dialog(nullptr, &doc, GeneralOptions.TblData[1], GeneralOptions.TblData[2]);
    if (dialog.ShowModal() != mrOk) return;
    request.Columns = dialog.ColEdt()->Value();
    request.Rows = dialog.RowEdt()->Value();
  }
  GeneralOptions.TblData[1] = static_cast<uint8_t>(request.Columns);
  GeneralOptions.TblData[2] = static_cast<uint8_t>(request.Rows);
  // One column by one row leaves the cells as they are, so no operation is run. The values were
  // already stored above, hence the correction to the remembered column count.
  if (request.Columns == 1 && request.Rows == 1) {
    // Nothing to split; the next split proposes two columns.
    GeneralOptions.TblData[1] = 2;
    return;
  }
  DocState(doc).DoDataOperation(ocSplitCells, &request);
}

void ExecuteTableToTextDialog(TDoc& doc) {
  int32_t separator = 0;
  {
    TTableToTextForm dialog(nullptr, GeneralOptions.TableToTextCellSep);
    if (dialog.ShowModal() != mrOk) return;
    separator = dialog.Separator();
  }
  GeneralOptions.TableToTextCellSep = separator;
  DocState(doc).DoDataOperation(ocConvertTableToText, &separator);
}
