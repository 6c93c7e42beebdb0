/*
 * Each form binds its controls by name with FormPart in its constructor, and a Show function runs
 * it modally. The constructors register TCheckListBox in a comma expression, so that runs before
 * the base constructor. The dialogs differ in when a choice takes hold: status bar ticks go
 * straight into ViewOptions and Cancel writes the old set back, while the language reaches the
 * document as an operation after OK. The About box lays a read-only memo beside a picture that is
 * loaded on first use, because both the layout and the painting need its size.
 */
#include "ui/dialogs/settings/ProgramDialogs.h"

#include <algorithm>
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/text/TextEditing.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/forms/FormParts.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Locales.h"
#include "platform/base/Resources.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/SystemInfo.h"
#include "ui/dialogs/common/FormatDialogSupport.h"
#include "ui/dialogs/settings/CheckListBox.h"

namespace {

constexpr uint32_t kStatusBarHelp = 223150;

void SetStatusBarItems(uint32_t set) {
  // The fixed bit is added on every write, also when Cancel puts back a set without it: 0x3 is
  // stored as 0x100003.
  ViewOptions.SBarPanels3 = set | kAlwaysShownStatusItem;
  GetMainWindowService().MarkUiDirty();
}

}  // namespace

// ---------------------------------------------------------------- Status Bar

TCustomizeStatusBarForm::TCustomizeStatusBarForm(TComponent* owner)
    : TStdDlgForm(owner, (TCheckListBox::Register(), DialogFormChain("TCustomizeStatusBarForm"))),
      FRemembered(ViewOptions.SBarPanels3) {
  SetHelpContext(kStatusBarHelp);
  FItems = FormPart<TCheckListBox>(this, "ItemsLstBx");
  FItems->Clear();
  // Row, bit and text run in step: row i shows bit i and takes the text id txtSbItemCaretPage + i,
  // so those ids must stay consecutive and in bit order. A set of 0x5 ticks rows 0 and 2.
  for (int i = 0; i < kStatusBarItemCount; ++i) {
    FItems->AddItem(Txt(static_cast<uint16_t>(txtSbItemCaretPage + i)));
    FItems->SetChecked(i, (FRemembered >> i) & 1u);
  }
  // The last row is bit 20, the same bit as kAlwaysShownStatusItem; a change to the item count has
  // to keep the two together. It is ticked after the loop, whatever the stored set says.
  const int always = kStatusBarItemCount - 1;
  FItems->SetChecked(always, true);
  FItems->SetGrayed(always, true);
  // Connected last, so filling the rows cannot reach CheckClick and overwrite the live set with a
  // half-filled one.
  FItems->OnClickCheck = [this](TCheckListBox*, int) { CheckClick(); };
}

TCustomizeStatusBarForm::~TCustomizeStatusBarForm() = default;

// Rebuilds the whole set from the rows instead of flipping one bit, so it doesn't matter which row
// was clicked. Rows 0, 3 and 20 ticked give 0x100009.
void TCustomizeStatusBarForm::CheckClick() {
  uint32_t set = 0;
  for (int i = 0; i < kStatusBarItemCount; ++i)
    if (FItems->Checked(i)) set |= 1u << i;
  SetStatusBarItems(set);
}

// The base class must run first, since the modal result is read right after it. OK needs no step
// here because the ticks are already live.
void TCustomizeStatusBarForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() == mrCancel) SetStatusBarItems(FRemembered);
}

bool ShowStatusBarDialog() {
  return ExecuteDialogClass([](TComponent* owner) -> TForm* { return new TCustomizeStatusBarForm(owner); });
}

// ---------------------------------------------------------------- Default Language

TDefLangForm::TDefLangForm(TComponent* owner, TDoc& doc)
    : TStdDlgForm(owner, (TCheckListBox::Register(), DialogFormChain("TDefLangForm"))), FDoc(doc) {
  FAssociate = FormPart<TCheckBox>(this, "LangChkBx");
  FLanguages = FormPart<TComboBox>(this, "LangCmbBx");
  const int32_t language = TypingStateOf(doc).DefaultLanguage;
  // With no language set (0) the list still points at the user's own language, ready for when the
  // box is ticked.
  const uint32_t shown = language ? static_cast<uint32_t>(language) : UserDefaultLanguage();
  TStringList names;
  GetLangManager()->FillLanguageList(names, false, shown);
  FLanguages->Clear();
  int selected = -1;
  // The item objects are language ids cast to pointers, not real objects. They are carried over
  // with the names so that Chosen can read the id back from the selected row.
  for (int i = 0; i < names.Count(); ++i) {
    FLanguages->AddItem(names[i], names.Objects(i));
    if (selected < 0 && static_cast<uint32_t>(reinterpret_cast<uintptr_t>(names.Objects(i))) == shown) selected = i;
  }
  // A language that is not in the list falls back to the first row instead of leaving nothing
  // selected.
  FLanguages->SetItemIndex(std::max(0, selected));
  // The tick follows the document's value, not the language shown, which is never the "none" case
  // by intent.
  FAssociate->SetChecked(language != 0);
  FLanguages->SetEnabled(language != 0);
  FAssociate->OnClick = [this](TControl*) { FLanguages->SetEnabled(FAssociate->Checked()); };
  TButton* def = FormPart<TButton>(this, "DefaultBtn");
  def->OnClick = [this](TControl*) { DefaultClick(); };
}

TDefLangForm::~TDefLangForm() = default;

// The unticked box wins over the row that is still selected in the disabled list.
int32_t TDefLangForm::Chosen() const {
  const int i = FLanguages->ItemIndex();
  if (!FAssociate->Checked() || i < 0) return 0;
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(FLanguages->Items().Objects(i)));
}

// Works on the document handed to the callback, not on FDoc, and does so at the click, whether the
// dialog later ends with OK or Cancel.
void TDefLangForm::DefaultClick() {
  int32_t language = Chosen();
  ChangeDefaultTemplate(Txt(txtDefaultLanguageToTemplate), [language](TDoc& doc) {
    // The captured value is const inside the lambda, so a local copy supplies the writable address
    // the operation takes.
    int32_t value = language;
    DocState(doc).DoOperation(ocSetDefaultLanguage, &value, nullptr, nullptr, nullptr, nullptr);
  });
}

bool ShowDefaultLanguageDialog(TDoc& doc) {
  TDefLangForm form(nullptr, doc);
  if (form.ShowModal() != mrOk) return false;
  int32_t language = form.Chosen();
  // Runs for 0 as well, which is how an unticked box removes the document's default language.
  DocState(doc).DoOperation(ocSetDefaultLanguage, &language, nullptr, nullptr, nullptr, nullptr);
  // Zero stands for no language and must stay out of the history.
  if (language) GetLangManager()->AddToHistory(static_cast<uint32_t>(language));
  return true;
}

// ---------------------------------------------------------------- About

TAboutForm::TAboutForm(TComponent* owner, std::string text)
    : TFormEx(owner, (TCheckListBox::Register(), DialogFormChain("TAboutForm"))), FText(std::move(text)) {
  SetColor(GetSysColor(TSysColor::Window));
  FPaint = FormPart<TPaintBox>(this, "AboutPaint");
  FPaint->OnPaint = [this](TControl*) { PaintBox(); };
  // The text right of the picture, wrapped at the box's width; what does not
  // fit scrolls (the credits and the notices their licences ask for are
  // read whole).
  const int32_t margin = ScaleByUiFont(12);
  // The text starts after margin, picture and margin: with a margin of 12 and a scaled width of
  // 100 that is 124. PaintBox uses the same margin and scaling, so change both together.
  int32_t left = margin;
  if (const TBitmap* picture = Picture()) left += ScaleByDpi(picture->Width()) + margin;
  FTextBox = new TMemo(this);
  FTextBox->Name = "AboutText";
  FTextBox->SetParent(FPaint);
  FTextBox->SetReadOnly(true);
  FTextBox->SetColor(GetSysColor(TSysColor::Window));
  TFontSpec font = GetMessageFont();
  font.Style |= fsBold;
  font.Color = GetSysColor(TSysColor::WindowText);
  FTextBox->SetFont(font);
  // The lower limit of 1 keeps the size positive when the picture takes up the whole box.
  FTextBox->SetBounds(left, margin, std::max(1, FPaint->Width() - left - margin),
                      std::max(1, FPaint->Height() - 2 * margin));
  std::string shown = FText;
  // Turns CR LF and a lone CR into LF, so "a\r\nb\rc" becomes "a\nb\nc". The position need not
  // advance, because the CR found there is gone. FText keeps its own line ends.
  for (size_t at = 0; (at = shown.find('\r', at)) != std::string::npos;)
    shown.replace(at, at + 1 < shown.size() && shown[at + 1] == '\n' ? 2 : 1, "\n");
  FTextBox->SetCaption(shown);
  if (TButton* ok = Find<TButton>("OkBtn")) SetActiveControl(ok);
}

const TBitmap* TAboutForm::Picture() {
  if (!FPictureRead) {
    // Set before the attempt, so a missing or damaged picture is not looked for again at each
    // repaint.
    FPictureRead = true;
    if (const TResourceData data = FindResource("PNG", "ABOUT")) {
      try {
        TPointerStream stream(data.Data, data.Size);
        auto png = CreatePngImage();
        png->LoadFromStream(stream);
        // Handed over only after a complete load; if loading throws, FPicture stays null.
        FPicture = std::move(png);
      } catch (const Exception&) {
        // A damaged picture leaves the text alone.
      }
    }
  }
  return FPicture.get();
}

TAboutForm::~TAboutForm() = default;

// A text that ends in a line break gives an empty string, and one without breaks is returned
// whole.
std::string TAboutForm::LastLine() const {
  const size_t at = FText.find_last_of("\r\n");
  return at == std::string::npos ? FText : FText.substr(at + 1);
}

void TAboutForm::PaintBox() {
  TCanvas& c = FPaint->Canvas();
  c.Brush = TBrushSpec{GetSysColor(TSysColor::Window)};
  c.FillRect(FPaint->ClientRect());
  const int32_t margin = ScaleByUiFont(12);
  if (const TBitmap* picture = Picture()) {
    const int32_t w = ScaleByDpi(picture->Width()), h = ScaleByDpi(picture->Height());
    c.StretchDraw(TRect{margin, margin, margin + w, margin + h}, *picture);
  }
}

void ShowAboutForm(const std::string& text) {
  TAboutForm form(nullptr, text);
  form.ShowModal();
}
