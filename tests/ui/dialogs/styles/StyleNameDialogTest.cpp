/*
 * Checks how the edit box, the style list and the description of the style name dialog follow one
 * another, and which names OK accepts. The form is never shown: the test sets its modal result and
 * calls its handlers directly.
 */
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "ui/dialogs/styles/StyleNameDialog.h"

#include <gtest/gtest.h>

#include "foundation/forms/MessageBoxes.h"
#include "document/model/formats/Styles.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestDocBuilder.h"

TEST(StyleNameDialog, TypingSelectsAListedStyleAndOkRefusesAnUnknownOne) {
  TTestDoc t{"text"};
  DocFormats(t.Doc()).Styles->InitDefault();
  TStyleNameForm d(nullptr, &t.Doc(), u"");
  ASSERT_GT(d.LstBx()->Count(), 0);
  EXPECT_EQ(d.LstBx()->ItemIndex(), -1);
  // An empty name is accepted.
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  EXPECT_EQ(d.ModalResult(), mrOk);

  const std::string listed = d.LstBx()->Items()[0];
  // Typing a listed name selects its row and fills the description; the added "x" below matches
  // nothing and clears both.
  d.Edt()->SetText(listed);
  EXPECT_EQ(d.LstBx()->ItemIndex(), 0);
  EXPECT_FALSE(d.Memo()->Caption().empty());
  d.Edt()->SetText(listed + "x");
  EXPECT_EQ(d.LstBx()->ItemIndex(), -1);
  EXPECT_TRUE(d.Memo()->Caption().empty());

  // The unknown name brings up one box, so its answer is queued first.
  TMessageBoxScript::Instance().Push(idOK);
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  EXPECT_EQ(d.ModalResult(), mrNone);
  ASSERT_FALSE(TMessageBoxScript::Instance().Shown().empty());
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().back().Text,
            "The \"" + listed +
                "x\" style is not present in the active document.\r\rPlease choose a style from the "
                "list, or clear the \"Style\" box.");
  // A click in the list copies the name.
  d.LstBx()->SetItemIndex(1);
  // Called by hand after the row is set, in place of a real click.
  d.ListClick();
  EXPECT_EQ(d.Edt()->Text(), d.LstBx()->Items()[1]);
}
