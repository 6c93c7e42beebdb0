// The CSV import dialog: the columns ticked in a check list, arranged on
// up to six lines by dragging their boxes, a sample address.
#include <algorithm>
#include <memory>

#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/SystemInfo.h"
#include "services/addressbooks/AddressBookDialogs.h"
#include "services/addressbooks/AddressBookForms.h"
#include "services/addressbooks/CsvAddresses.h"
#include "foundation/controls/FormClasses.h"
#include "ui/dialogs/settings/CheckListBox.h"

// Keeps the rows, the chosen columns and the running drag that the form's handlers share. Ticking
// a column rebuilds Choice and dropping a box rearranges it; both then go through Arrange, which
// refreshes the sample, the OK button and the box area. The options are written only once OK has
// been accepted, and the entries are built from Choice on request. Choice.Fields holds header
// column indexes, whereas Dragged and Target.After are positions within that list.
struct TImportCSVForm::TState {
  std::vector<TCsvRow> Rows;
  TCsvChoice Choice;
  TCheckListBox* List = nullptr;
  TPaintBox* Area = nullptr;
  int32_t Dragged = -1;
  TCsvDropTarget Target{0, -1};
  // True while the constructor ticks the initial columns, so that the check handler cannot replace
  // the saved order and lines with a rebuilt choice.
  bool Updating = false;

  int32_t TextHeight() { return std::max(1, Area->Canvas().TextHeight("Ag")); }
  // Measured afresh from Choice on each call, so painting and hit testing use the same layout; box
  // i belongs to Choice.Fields[i].
  std::vector<TCsvBox> Boxes() {
    std::vector<int32_t> widths;
    for (int32_t field : Choice.Fields)
      widths.push_back(Area->Canvas().TextExtentW(Rows[0][static_cast<size_t>(field)]).cx);
    return CsvBoxes(Choice, widths, TextHeight());
  }
};

// The rows must hold at least the header, since Rows[0] is read without a check.
TImportCSVForm::TImportCSVForm(TComponent* owner, std::vector<std::vector<std::u16string>> rows)
    : TStdDlgForm(owner, (TCheckListBox::Register(), DialogFormChain("TImportCSVForm"))),
      FState(std::make_shared<TState>()) {
  TState& s = *FState;
  s.Rows = std::move(rows);
  s.List = FormPart<TCheckListBox>(this, "ValNameLstBx");
  s.Area = FormPart<TPaintBox>(this, "PaintBx");
  FSample = FormPart<TMemo>(this, "SampleMemo");
  // Items are added in header order, so an item's index is also its column index; SetChecked below
  // relies on that.
  for (const std::u16string& name : s.Rows[0]) s.List->AddItem(Utf16ToUtf8(name));
  s.Choice = InitialCsvChoice(s.Rows[0], EnvelopeOptions.CSVNames, EnvelopeOptions.CSVTemplate);
  s.Updating = true;
  for (int32_t field : s.Choice.Fields) s.List->SetChecked(field, true);
  s.Updating = false;
  // Any change of a tick drops an arrangement made by dragging, as the choice is rebuilt from the
  // ticks alone.
  s.List->OnClickCheck = [this](TCheckListBox* list, int) {
    if (FState->Updating) return;
    std::vector<bool> ticked;
    for (int i = 0; i < list->Count(); ++i) ticked.push_back(list->Checked(i));
    FState->Choice = TickedCsvChoice(ticked);
    Arrange();
  };
  s.Area->OnPaint = [this](TControl*) {
    TState& st = *FState;
    TCanvas& c = st.Area->Canvas();
    c.Brush = TBrushSpec{GetSysColor(TSysColor::Window)};
    c.FillRect(st.Area->ClientRect());
    const std::vector<TCsvBox> boxes = st.Boxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
      const TCsvBox& b = boxes[i];
      const TRect r{b.Left, b.Top, b.Left + b.Width, b.Top + b.Height};
      const bool dragged = static_cast<int32_t>(i) == st.Dragged;
      c.Brush = TBrushSpec{dragged ? GetSysColor(TSysColor::Highlight) : GetSysColor(TSysColor::BtnFace)};
      c.FillRect(r);
      c.Brush = TBrushSpec{GetSysColor(TSysColor::WindowFrame)};
      c.FrameRect(r);
      // Set anew for each box, so the highlight colour of a dragged box does not carry over to the
      // next one.
      c.Font = st.Area->Font();
      if (dragged) c.Font.Color = GetSysColor(TSysColor::HighlightText);
      c.Brush.Style = TBrushStyle::bsClear;
      c.TextOutW(b.Left + 2, b.Top + 1, st.Rows[0][static_cast<size_t>(st.Choice.Fields[i])]);
      c.Brush.Style = TBrushStyle::bsSolid;
    }
    if (st.Dragged >= 0) {
      // The insertion mark.
      const int32_t h = st.TextHeight() + 2;
      // The mark stands one pixel past the box it follows: Left 8 and Width 40 give 8 + 40 + 1 =
      // 49. At a line's start it stands at 8.
      const int32_t x = st.Target.After >= 0 && static_cast<size_t>(st.Target.After) < boxes.size()
                            ? boxes[static_cast<size_t>(st.Target.After)].Left +
                                  boxes[static_cast<size_t>(st.Target.After)].Width + 1
                            : 8;
      const int32_t y = st.Target.Line * (h + 4) + 10;
      c.InvertRect(TRect{x, y, x + 2, y + h});
    }
  };
  s.Area->OnMouseDown = [this](TControl*, TMouseButton button, TShiftState, int32_t x, int32_t y) {
    if (button != TMouseButton::mbLeft) return;
    const std::vector<TCsvBox> boxes = FState->Boxes();
    for (size_t i = 0; i < boxes.size(); ++i)
      if (x >= boxes[i].Left && x < boxes[i].Left + boxes[i].Width && y >= boxes[i].Top &&
          y < boxes[i].Top + boxes[i].Height) {
        FState->Dragged = static_cast<int32_t>(i);
        // Set on the press already, so the first repaint has a current place for the mark before
        // the mouse moves.
        FState->Target = CsvDropTargetAt(FState->Choice, boxes, FState->TextHeight(), x, y);
        FState->Area->Invalidate();
        return;
      }
  };
  s.Area->OnMouseMove = [this](TControl*, TShiftState, int32_t x, int32_t y) {
    if (FState->Dragged < 0) return;
    FState->Target = CsvDropTargetAt(FState->Choice, FState->Boxes(), FState->TextHeight(), x, y);
    FState->Area->Invalidate();
  };
  s.Area->OnMouseUp = [this](TControl*, TMouseButton, TShiftState, int32_t x, int32_t y) {
    if (FState->Dragged < 0) return;
    // Taken from the release point, not from the last move, and before MoveCsvField changes the
    // choice the boxes are laid out from.
    const TCsvDropTarget target = CsvDropTargetAt(FState->Choice, FState->Boxes(), FState->TextHeight(), x, y);
    MoveCsvField(FState->Choice, FState->Dragged, target);
    FState->Dragged = -1;
    Arrange();
  };
  Arrange();
}

void TImportCSVForm::Tick(int index, bool on) {
  // ToggleItem flips the tick, so an item already in the wanted state must be left alone.
  if (index < 0 || index >= FState->List->Count() || FState->List->Checked(index) == on) return;
  FState->List->ToggleItem(index);
}

void TImportCSVForm::Arrange() {
  TState& s = *FState;
  const std::vector<size_t> rows = CsvRowsToImport(s.Rows, s.Choice);
  std::u16string sample;
  // The sample is the first row that would be imported, which need not be the first data row.
  if (!rows.empty()) sample = BuildCsvAddress(s.Rows[rows.front()], s.Choice);
  std::string text = Utf16ToUtf8(sample);
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  FSample->SetCaption(text);
  if (TButton* ok = DlgButtons()->Button(dbkOK)) ok->SetEnabled(!s.Choice.Fields.empty());
  s.Area->Invalidate();
}

void TImportCSVForm::DlgButtonClick(TControl* sender) {
  // The base class runs first because the modal result tested next is its outcome.
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  if (FState->Choice.Fields.empty()) {
    // Takes the OK back when no column is chosen, so nothing is stored.
    SetModalResult(mrNone);
    return;
  }
  // Stored as names, not indexes, so the choice can be found again in a file whose columns stand
  // in another order.
  EnvelopeOptions.CSVNames = CsvChoiceNames(FState->Rows[0], FState->Choice);
  EnvelopeOptions.CSVTemplate = FState->Choice.Pattern;
}

TEnvAddressList TImportCSVForm::Entries() const { return MakeCsvEntries(FState->Rows, FState->Choice); }
const std::vector<int32_t>& TImportCSVForm::ChosenFields() const { return FState->Choice.Fields; }
const std::string& TImportCSVForm::Pattern() const { return FState->Choice.Pattern; }

bool ImportCsvAddresses(const std::string& path, TEnvAddressList& result) {
  // Cleared first, so a false return leaves an empty list.
  result.clear();
  std::string bytes;
  std::vector<TCsvRow> rows;
  if (ReadBoundedFile(path, kMaxCsvBytes, bytes)) rows = ReadCsvRows(bytes, LocaleListSeparator());
  if (rows.empty()) {
    // For "/tmp/a.csv" the last slash is at 4 and the name starts at 5; without a slash, npos + 1
    // wraps to 0 and the whole path is shown.
    InfoMsgFmt(Txt(txtCsvNotValid), path.substr(path.rfind('/') + 1));
    return false;
  }
  TImportCSVForm form(nullptr, std::move(rows));
  if (form.ShowModal() != mrOk) return false;
  result = form.Entries();
  return true;
}
