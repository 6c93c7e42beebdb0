/*
 * Checks how the paragraph format dialog turns what is shown into stored properties and back. The
 * left indent edit shows the edge of the first line for an outdent, and a line spacing kind is
 * stored as a rule together with a signed number, so one control can change two properties.
 * Undefined properties have to survive editing of the others. The format brush and the default
 * template hook are shared outside the form, so tests that set them also reset them.
 */
#include "ui/dialogs/paragraph/ParFormatDialog.h"

#include <gtest/gtest.h>

#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/Paragraph.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/dialogs/common/FormatDialogSupport.h"
#include "ui/dialogs/paragraph/TabsDialog.h"

namespace parformatdialogtest {

namespace {

// A format with every default in place, plus a style and one switched-on flag, so that it has a
// defined flag to turn off.
TParFormat Fixture() {
  TParFormat f = GetDefaultParFormat();
  ParFormatSetProp(f, ppStyle, 0);
  ParFormatSetProp(f, ppKeepTogether, 1);
  return f;
}

void Choose(TComboBox* box, int index) {
  box->SetItemIndex(index);
  if (box->OnChange) box->OnChange(box);
}

TUpDownEdit* Edit(TParFormatForm& d, const char* name) { return d.Find<TUpDownEdit>(name); }
TComboBox* Combo(TParFormatForm& d, const char* name) { return d.Find<TComboBox>(name); }

// Made with the conversion function itself, so the expected twips carry whatever rounding it
// applies.
const int32_t kCm1 = CmHundredthsToTwips(100), kCm2 = CmHundredthsToTwips(200), kCm3 = CmHundredthsToTwips(300);

}  // namespace

TEST(ParFormatDialog, IndentsKeepTheShownLeftEdge) {
  ASSERT_EQ(CurrentMeasurementUnit(), muCentimeters);
  TParFormatForm d(nullptr, Fixture(), 0, 10000);
  Edit(d, "LIEdt")->SetText("2");
  Choose(Combo(d, "FIBx"), 2);  // Outdent with an empty edit: half an inch
  // An outdent is a negative first line indent. To keep the shown edge at 2 cm, the stored left
  // indent grows by the same 720 twips, and the edit still reads 200 hundredths.
  EXPECT_EQ(d.Prop(ppFirstIndent), -720);
  EXPECT_EQ(d.Prop(ppLeftIndent), kCm2 + 720);
  EXPECT_EQ(Edit(d, "LIEdt")->Value(), 200);
  Edit(d, "FIEdt")->SetText("1");
  EXPECT_EQ(d.Prop(ppFirstIndent), -kCm1);
  // With an outdent of 1 cm the stored left indent is 3 cm: 3 - 1 gives the 2 cm shown.
  EXPECT_EQ(d.Prop(ppLeftIndent), kCm3);
  Choose(Combo(d, "FIBx"), 1);  // Indent: the left edge stays at 2 cm
  EXPECT_EQ(d.Prop(ppLeftIndent), kCm2);
  EXPECT_EQ(d.Prop(ppFirstIndent), kCm1);
  Edit(d, "FIEdt")->SetText("0");
  EXPECT_EQ(Combo(d, "FIBx")->ItemIndex(), 0);  // the kind follows a typed 0
}

TEST(ParFormatDialog, SpacingAndLineSpacingRules) {
  TParFormatForm d(nullptr, Fixture(), 0, 10000);
  // Line spacing 240 multiple shows "Single".
  EXPECT_EQ(Combo(d, "LSpBx")->ItemIndex(), 0);
  EXPECT_TRUE(Edit(d, "LSpEdt")->Text().empty());
  Choose(Combo(d, "LSpBx"), 5);  // Multiple: three lines
  // With rule 1 the number counts lines at 240 each, so three lines are 720, while the edit holds
  // 300 hundredths of a line.
  EXPECT_EQ(d.Prop(ppLineSpacing), 720);
  EXPECT_EQ(d.Prop(ppLineRule), 1);
  EXPECT_EQ(Edit(d, "LSpEdt")->Value(), 300);
  Edit(d, "LSpEdt")->SetText("1");
  EXPECT_EQ(d.Prop(ppLineSpacing), 240);
  // 240 with rule 1 is the same format as Single, but the kind must not jump while the user is
  // still typing a value.
  EXPECT_EQ(Combo(d, "LSpBx")->ItemIndex(), 5);  // stays on Multiple
  Choose(Combo(d, "LSpBx"), 4);                  // Exactly
  EXPECT_FALSE(d.LineMode());
  Edit(d, "LSpEdt")->SetText("12");
  // Exactly and At least both store rule 0 and differ only in sign: 12 pt is -240 for Exactly and
  // 240 for At least.
  EXPECT_EQ(d.Prop(ppLineSpacing), -240);
  EXPECT_EQ(d.Prop(ppLineRule), 0);
  Choose(Combo(d, "LSpBx"), 3);  // At least
  Edit(d, "LSpEdt")->SetText("12");
  EXPECT_EQ(d.Prop(ppLineSpacing), 240);
  EXPECT_EQ(d.Prop(ppLineRule), 0);
  // A small negative space becomes automatic and shows as "Auto".
  Edit(d, "SBEdt")->SetText("-0.5");
  // -0.5 pt would be -10 twips; it is stored as -20, the value that stands for automatic spacing.
  EXPECT_EQ(d.Prop(ppSpaceBefore), -20);
  // Refilling from the properties is what replaces the typed text with "Auto".
  d.FillControls();
  EXPECT_EQ(Edit(d, "SBEdt")->Text(), "Auto");
  Edit(d, "SAEdt")->SetText("6");
  EXPECT_EQ(d.Prop(ppSpaceAfter), 120);
}

TEST(ParFormatDialog, MixedValuesAndClear) {
  TParFormat f = Fixture();
  ParFormatClearProp(f, ppKeepWithNext);
  ParFormatClearProp(f, ppLeftIndent);
  ParFormatClearProp(f, ppAlignment);
  {
    TParFormatForm d(nullptr, f, pfoNoOutlineLevel, 10000);
    // Without fdoAllowUndefined there is no clear menu, so a user cannot make a defined property
    // undefined.
    EXPECT_EQ(d.ClearMenu(), nullptr);
    EXPECT_FALSE(Combo(d, "OutlineBx")->Enabled());
    EXPECT_EQ(Combo(d, "AlignBx")->ItemIndex(), -1);
    EXPECT_TRUE(Edit(d, "LIEdt")->Text().empty());
    EXPECT_EQ(d.Find<TCheckBox>("KWNChkBx")->State(), TCheckBoxState::cbGrayed);
    EXPECT_FALSE(d.Find<TCheckBox>("IntactBx")->AllowGrayed());
    d.Find<TCheckBox>("IntactBx")->Toggle();
    // Only the property that was toggled changes; the ones that came in undefined must stay so, or
    // OK would flatten differences across the selection.
    EXPECT_EQ(d.Prop(ppKeepTogether), 0);
    EXPECT_EQ(d.Prop(ppKeepWithNext), UndefinedProp);
    EXPECT_EQ(d.Prop(ppLeftIndent), UndefinedProp);
  }
  TParFormatForm d(nullptr, Fixture(), fdoAllowUndefined, 10100);
  ASSERT_NE(d.ClearMenu(), nullptr);
  // Rule and number mean nothing without each other, so clearing the kind removes both.
  d.ClearMenu()->ClearFor(Combo(d, "LSpBx"));  // the kind clears the value too
  EXPECT_EQ(d.Prop(ppLineRule), UndefinedProp);
  EXPECT_EQ(d.Prop(ppLineSpacing), UndefinedProp);
  EXPECT_EQ(Combo(d, "LSpBx")->ItemIndex(), -1);
  d.ClearMenu()->ClearFor(Edit(d, "RIEdt"));
  EXPECT_EQ(d.Prop(ppRightIndent), UndefinedProp);
}

TEST(ParFormatDialog, PasteKeepsStyleOutlineListTableAndCollapsedState) {
  // The brush differs from the form's format in two properties that should be pasted and in the
  // six that describe the paragraph's place and structure, which must stay as they were.
  TParFormat brush = Fixture();
  ParFormatSetProp(brush, ppAlignment, 3);
  ParFormatSetProp(brush, ppSpaceAfter, 240);
  CopyParFormatToBrush(brush, u"");
  TParFormat f = Fixture();
  ParFormatSetProp(f, ppStyle, 4);
  ParFormatSetProp(f, ppOutlineLevel, 2);
  ParFormatSetProp(f, ppList, 7);
  ParFormatSetProp(f, ppListLevel, 1);
  ParFormatSetProp(f, ppTableLevel, 1);
  ParFormatSetProp(f, ppCollapsed, 1);
  TParFormatForm d(nullptr, f, 0, 10000);
  EXPECT_TRUE(d.Find<TButton>("PasteBtn")->Enabled());
  d.ControlChange(d.Find<TButton>("PasteBtn"));
  EXPECT_EQ(d.Prop(ppAlignment), 3);
  EXPECT_EQ(d.Prop(ppSpaceAfter), 240);
  for (auto [prop, value] :
       {std::pair{ppStyle, 4}, {ppOutlineLevel, 2}, {ppList, 7}, {ppListLevel, 1}, {ppTableLevel, 1}, {ppCollapsed, 1}})
    EXPECT_EQ(d.Prop(prop), value) << prop;
  // The brush is shared beyond this form; left valid, it would keep the copied format available to
  // later tests.
  ParFormatBrush().Valid = 0;
}

TEST(ParFormatDialog, TabsAndOutOfRangeThroughTheModalLoop) {
  TParFormat format = Fixture();
  TModalDriver driver;
  // The steps run in order as the modal loops nest: the format dialog opens the tabs dialog, the
  // tabs dialog closes, and the format dialog then refuses one OK and accepts the next.
  driver.Then([&] {
    TParFormatForm* d = FindOpenForm<TParFormatForm>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "Paragraph Format");
    EXPECT_EQ(Combo(*d, "OutlineBx")->ItemIndex(), 0);  // body text
    d->TabsClick();
  });
  driver.Then([&] {
    TEditTabsForm* t = FindOpenForm<TEditTabsForm>();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->Find<TUpDownEdit>("DefTabStopUpDnEdt")->Visible());
    // The stop is added to the form's own table; it reaches the paragraph format when OK closes
    // the tabs dialog, as the next step checks.
    AddTabStop(t->Stops, 1440, taRight, tlDots);
    SimulateClick(t->DlgButtons()->Button(dbkOK), 3, 3);
  });
  driver.Then([&] {
    TParFormatForm* d = FindOpenForm<TParFormatForm>();
    EXPECT_GT(d->Prop(ppTabTable), 0);
    // 60 cm is over the limit of 22 inches, 55.88 cm, so the OK that follows is refused and the
    // same form is there for the next step.
    Edit(*d, "LIEdt")->SetText("60");
    TMessageBoxScript::Instance().Push(idOK);
    SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
  });
  driver.Then([&] {
    TParFormatForm* d = FindOpenForm<TParFormatForm>();
    ASSERT_NE(d, nullptr);  // refused
    EXPECT_EQ(TMessageBoxScript::Instance().Shown().back().Text, "The number must be between -55.88 cm and 55.88 cm.");
    Edit(*d, "LIEdt")->SetText("1");
    SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
  });
  ASSERT_TRUE(ExecuteParFormatDialog(format, 0, 10000));
  const TTabTable& tabs = GetTabManager().Get(ParFormatGetProp(format, ppTabTable));
  ASSERT_EQ(tabs.Count(), 1);
  // Position, alignment and leader are packed into one number, so a single comparison covers all
  // three.
  EXPECT_EQ(tabs.Stop(0), PackTabStop(1440, taRight, tlDots));
  EXPECT_EQ(ParFormatGetProp(format, ppLeftIndent), kCm1);
}

TEST(ParFormatDialog, DefaultLeavesTheTemplatesStylesAlone) {
  TTestDoc templateDoc{"one\ntwo"};
  const int32_t style = ParFormatGetProp(DocCore(templateDoc.Doc()).GetPar(0)->Format, ppStyle);
  // Stands in for the real template: the dialog's change is applied to the test document. The
  // lambda refers to that document by reference, so the changer must be removed before the
  // document goes out of scope.
  SetDefaultTemplateChanger([&](const std::string&, const std::function<void(TDoc&)>& apply) {
    apply(templateDoc.Doc());
    return true;
  });
  {
    TParFormat f = Fixture();
    // A style number has meaning only inside its own document. Five above the template's own
    // number makes sure that a copied style would be noticed.
    ParFormatSetProp(f, ppStyle, style + 5);  // a style of another document
    ParFormatSetProp(f, ppTableLevel, 1);
    TParFormatForm d(nullptr, f, 0, 10000);
    Choose(Combo(d, "AlignBx"), 2);
    d.ControlChange(d.Find<TButton>("DefaultBtn"));
  }
  SetDefaultTemplateChanger(nullptr);
  // The alignment must reach both paragraphs, while the template's style and table level stay as
  // they were.
  for (int32_t par : {0, 1}) {
    const TParFormat& after = DocCore(templateDoc.Doc()).GetPar(par)->Format;
    EXPECT_EQ(ParFormatGetProp(after, ppAlignment), 2);
    EXPECT_EQ(ParFormatGetProp(after, ppStyle), style);
    EXPECT_EQ(ParFormatGetProp(after, ppTableLevel), 0);
  }
}

}  // namespace parformatdialogtest
