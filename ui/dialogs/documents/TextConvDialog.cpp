/*
 * Lets the user try encodings on a sample and see the resulting text before one is taken.
 * ChooseTextEncoding runs the form on a copy of the caller's conversion and copies the choice back
 * on OK. A click in the list reaches ControlChange, which stores the new encoding and has
 * UpdatePreview fill the memo from ConversionPreview, a function that touches no controls. List
 * and combo positions double as enum values, so both are filled in enum order.
 */
#include "ui/dialogs/documents/TextConvDialog.h"

#include "foundation/TextIds.h"
#include "foundation/forms/FormParts.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "foundation/controls/FormClasses.h"

namespace {

constexpr size_t kMaxPreviewChars = 64000;

// A code point above U+FFFF becomes a surrogate pair: U+1F600 leaves 0xF600 after the subtraction,
// whose upper and lower ten bits give 0xD83D and 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t ch) {
  if (ch >= 0x10000) {
    ch -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (ch >> 10));
    out += static_cast<char16_t>(0xDC00 + (ch & 0x3FF));
  } else {
    out += static_cast<char16_t>(ch);
  }
}

}  // namespace

std::u16string ConversionPreview(const TTextConversion& conversion) {
  std::u16string decoded;
  if (conversion.Mode == TTextConversion::Reading) {
    size_t pos = 0;
    char32_t ch;
    while (decoded.size() < kMaxPreviewChars && DecodeTextChar(conversion.Bytes, pos, conversion.Encoding, ch))
      AppendCodePoint(decoded, ch);
  } else if (IsCodePageEncoding(conversion.Encoding)) {
    // Through the code page and back: what it lacks shows as its
    // replacement.
    const std::u16string& text = conversion.Text;
    for (size_t i = 0; i < text.size() && decoded.size() < kMaxPreviewChars; ++i) {
      char32_t ch = text[i];
      // A surrogate pair has to be encoded as one character, so the low half is consumed here too:
      // 0xD83D 0xDE00 becomes 0x1F600 again. A lone half goes through unchanged.
      if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        ch = 0x10000 + ((ch - 0xD800) << 10) + (text[++i] - 0xDC00);
      // Each character makes the round trip alone, and the loop below takes however many
      // characters come back, even none.
      std::string bytes;
      EncodeTextChar(bytes, ch, conversion.Encoding);
      size_t pos = 0;
      char32_t back;
      while (DecodeTextChar(bytes, pos, conversion.Encoding, back)) AppendCodePoint(decoded, back);
    }
  } else {
    decoded = conversion.Text.substr(0, kMaxPreviewChars);
  }
  std::u16string out;
  for (size_t i = 0; i < decoded.size() && out.size() < kMaxPreviewChars; ++i) {
    const char16_t c = decoded[i];
    if (c == u'\r' || c == u'\n') {
      // Only two different characters join into one break: "\r\n\r\n" gives two "\n", and so does
      // "\n\n". NULs are dropped below, so the result can be shorter than the decoded text.
      if (i + 1 < decoded.size() && (decoded[i + 1] == u'\r' || decoded[i + 1] == u'\n') && decoded[i + 1] != c) ++i;
      out += u'\n';
    } else if (c != 0) {
      out += c;
    }
  }
  return out;
}

TTextConvForm::TTextConvForm(TComponent* owner, const TTextConversion& conversion)
    : TStdDlgForm(owner, DialogFormChain("TTextConvForm")), FConversion(conversion) {
  const bool writing = conversion.Mode == TTextConversion::Writing;
  FormPart<TLabel>(this, "MainLbl")->SetCaption(Txt(writing ? txtConvChooseSaveEncoding : txtConvChooseReadEncoding));
  FList = FormPart<TListBox>(this, "LstBx");
  FLineBreaks = FormPart<TComboBox>(this, "CRLFCmbBx");
  FPreview = FormPart<TMemo>(this, "PreviewMemo");
  for (TTextEncoding e = 0; e < TextEncodingCount; ++e) FList->AddItem(TextEncodingName(e), nullptr);
  for (int i = 0; i < LineBreakStyleCount; ++i) FLineBreaks->AddItem(LineBreakStyleName(i));
  FormPart<TLabel>(this, "CRLFLbl")->SetVisible(writing);
  FLineBreaks->SetVisible(writing);
  FUpdating = true;
  // The position in the list is the encoding itself, so a value outside the list falls back to
  // UTF-8.
  FList->SetItemIndex(conversion.Encoding >= 0 && conversion.Encoding < TextEncodingCount ? conversion.Encoding
                                                                                          : teUtf8);
  FLineBreaks->SetItemIndex(conversion.LineBreakStyle < LineBreakStyleCount ? conversion.LineBreakStyle : 0);
  FUpdating = false;
  // Takes over the fallback as well, so that the first preview matches the selected line.
  FConversion.Encoding = FList->ItemIndex();
  FList->OnClick = [this](TControl*) { ControlChange(); };
  FList->OnDblClick = [this](TControl* sender) { DlgButtonClick(sender); };
  FLineBreaks->OnChange = [this](TControl*) { ControlChange(); };
  SetActiveControl(FList);
  UpdatePreview();
}

TTextConvForm::~TTextConvForm() = default;

void TTextConvForm::ControlChange() {
  if (FUpdating) return;
  if (FConversion.Mode == TTextConversion::Writing && FLineBreaks->ItemIndex() >= 0)
    FConversion.LineBreakStyle = static_cast<TLineBreakStyle>(FLineBreaks->ItemIndex());
  // The preview folds line breaks, so a new style cannot change it and only a new encoding
  // rebuilds it. With nothing selected the last encoding stays.
  if (FList->ItemIndex() >= 0 && FList->ItemIndex() != FConversion.Encoding) {
    FConversion.Encoding = FList->ItemIndex();
    UpdatePreview();
  }
}

void TTextConvForm::UpdatePreview() { FPreview->SetCaption(Utf16ToUtf8(ConversionPreview(FConversion))); }

bool ChooseTextEncoding(TTextConversion& conversion) {
  TTextConvForm form(nullptr, conversion);
  if (form.ShowModal() != mrOk) return false;
  conversion.Encoding = form.Conversion().Encoding;
  if (conversion.Mode == TTextConversion::Writing) conversion.LineBreakStyle = form.Conversion().LineBreakStyle;
  return true;
}
