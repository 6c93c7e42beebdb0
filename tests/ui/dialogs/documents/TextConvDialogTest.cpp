// The File Conversion dialog: the preview of bytes read in the chosen
// encoding and of text saved through a code page, and what OK and the mode
// hand back.
#include <gtest/gtest.h>

#include <string>

#include "foundation/forms/DlgButtons.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "tests/support/ModalDriver.h"
#include "ui/dialogs/documents/TextConvDialog.h"

namespace {

TEST(TextConversion, ThePreviewDecodesTheBytesOrShowsWhatACodePageKeeps) {
  struct TCase {
    TTextConversion::TMode Mode;
    std::string Bytes;
    std::u16string Text;
    TTextEncoding Encoding;
    std::u16string Shown;
  };
  // Reading cases fill Bytes and writing cases fill Text; the other stays empty. CR LF and a lone
  // CR both become one LF, but two LFs stay two, so blank lines survive. The UTF-16 bytes are
  // given with their length of 6, because the literal contains zeros that would end it early. Code
  // page 1252 has no Cyrillic letter and shows a question mark, but keeps the accented e.
  const TCase cases[] = {
      {TTextConversion::Reading, "caf\xC3\xA9\r\nline", u"", teUtf8, u"caf\u00E9\nline"},
      {TTextConversion::Reading, "caf\xE9", u"", teCp1252, u"caf\u00E9"},
      {TTextConversion::Reading, "\xC0\xC1", u"", teCp1250 + 1, u"\u0410\u0411"},  // 1251
      {TTextConversion::Reading, std::string("a\0b\0\n\0", 6), u"", teUtf16LE, u"ab\n"},
      {TTextConversion::Reading, "one\rtwo\n\nthree", u"", teUtf8, u"one\ntwo\n\nthree"},
      {TTextConversion::Writing, "", u"\u0416 and \u00E9", teCp1252, u"? and \u00E9"},
      {TTextConversion::Writing, "", u"\u0416 and \u00E9", teUtf8, u"\u0416 and \u00E9"},
      {TTextConversion::Writing, "", u"a\rb", teUtf16BE, u"a\nb"},
  };
  for (const TCase& c : cases) {
    TTextConversion conversion;
    conversion.Mode = c.Mode;
    conversion.Bytes = c.Bytes;
    conversion.Text = c.Text;
    conversion.Encoding = c.Encoding;
    // Both sides are turned into UTF-8 so that a failure prints readable text; the encoding
    // identifies the case.
    EXPECT_EQ(Utf16ToUtf8(ConversionPreview(conversion)), Utf16ToUtf8(c.Shown)) << c.Encoding;
  }
  TTextConversion huge;
  huge.Bytes = std::string(100000, 'x');
  // The preview is capped: 100000 bytes of one character each give 64000 characters, not the whole
  // file.
  EXPECT_EQ(ConversionPreview(huge).size(), 64000u);
}

TEST(TextConversion, OkHandsBackTheEncodingAndWhenSavingTheLineBreaks) {
  TTextConversion reading;
  reading.Bytes = "abc";
  reading.Encoding = teUtf16LE;
  {
    TTextConvForm form(nullptr, reading);
    EXPECT_EQ(form.Caption(), "File Conversion");
    // The encoding's value is also its row in the list, so it can be compared with and set as the
    // item index.
    EXPECT_EQ(form.List()->ItemIndex(), teUtf16LE);
    EXPECT_FALSE(form.LineBreaks()->Visible());
    EXPECT_EQ(form.Find<TLabel>("MainLbl")->Caption(), "Choose the &encoding of the text document:");
  }
  TModalDriver driver;
  driver.Then([] {
    TTextConvForm* form = FindOpenForm<TTextConvForm>();
    ASSERT_NE(form, nullptr);
    form->List()->SetItemIndex(teCp1252);
    // The handler is called by hand after the index is set. The preview then shows the three bytes
    // as three letters, where UTF-16 would have paired them.
    form->ControlChange();
    EXPECT_EQ(form->Preview()->Caption(), "abc");
    SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
  });
  ASSERT_TRUE(ChooseTextEncoding(reading));
  EXPECT_EQ(reading.Encoding, teCp1252);

  TTextConversion saving;
  saving.Mode = TTextConversion::Writing;
  saving.Text = u"text";
  // The same driver takes a new step for each dialog opened in turn.
  driver.Then([] {
    TTextConvForm* form = FindOpenForm<TTextConvForm>();
    EXPECT_TRUE(form->LineBreaks()->Visible());
    EXPECT_EQ(form->Find<TLabel>("MainLbl")->Caption(), "Choose the &encoding to save the document in:");
    // One item a style, not one item holding them all.
    const TStringList& styles = form->LineBreaks()->Items();
    ASSERT_EQ(styles.Count(), 4);
    EXPECT_EQ(styles[0], "CR / LF");
    EXPECT_EQ(styles[2], "LF only");
    EXPECT_EQ(styles[3], "LF / CR");
    // The line break is chosen before the encoding, so the later change of encoding must not reset
    // it.
    form->LineBreaks()->SetItemIndex(lbLf);
    form->ControlChange();
    form->List()->SetItemIndex(teUtf16BE);
    form->ControlChange();
    SimulateClick(form->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  EXPECT_FALSE(ChooseTextEncoding(saving));
  // The test never set this encoding, so it is the default of a new TTextConversion, untouched by
  // the choice made before Cancel.
  EXPECT_EQ(saving.Encoding, teUtf8);
  // The same choices as before, this time confirmed, so the button alone makes the difference.
  driver.Then([] {
    TTextConvForm* form = FindOpenForm<TTextConvForm>();
    form->LineBreaks()->SetItemIndex(lbLf);
    form->ControlChange();
    form->List()->SetItemIndex(teUtf16BE);
    form->ControlChange();
    SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
  });
  ASSERT_TRUE(ChooseTextEncoding(saving));
  EXPECT_EQ(saving.Encoding, teUtf16BE);
  EXPECT_EQ(saving.LineBreakStyle, lbLf);
}

}  // namespace
