/*
 * Lets the user pick a date or time format and puts the present date or time into the document, as
 * text or as a self-updating field. TDateTimeForm edits a private copy of the shared format store:
 * its buttons change the copy, FillList redraws the rows and button states from it, and OK assigns
 * it back. TEditDateFmtForm edits a single pattern for that dialog. InsertDateTime runs the dialog
 * first where asked and then reads the shared store, so what it inserts follows the choices OK has
 * just written.
 */
#include "ui/dialogs/fields/DateTimeDialog.h"

#include <algorithm>
#include <map>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SoundService.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/DateFormat.h"
#include "platform/base/Locales.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"

namespace {

constexpr uint32_t kHelpContext = 8000;
constexpr uint32_t kInsertDateTimeSound = 2460;
constexpr uint8_t ftDate = 31;
constexpr int32_t kMaxFormatLength = 100;

uint32_t IdOf(void* object) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)); }

std::string LocaleOf(uint32_t language) { return language ? LanguageTag(language) : std::string(); }

// The locale's separator in a pattern: its first character that is not a
// picture letter, a blank or quoted.
std::u16string SeparatorIn(const std::string& pattern, char16_t fallback) {
  // With "yyyy-MM-dd" the letters are passed over and "-" is returned.
  for (char c : pattern)
    if (c != ' ' && c != '\'' && c != ',' && c != '.' && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return std::u16string(1, static_cast<char16_t>(c));
  return std::u16string(1, fallback);
}

std::u16string SampleOf(const std::string& pattern, uint32_t language, int caseMode) {
  std::u16string text = Utf8ToUtf16(RenderDatePicture(language, pattern));
  return caseMode > 0 ? ApplyCaseSwitch(text, caseMode) : text;
}

// The language each document inserted dates in last, by serial number.
std::map<int32_t, uint32_t>& RememberedLanguages() {
  static std::map<int32_t, uint32_t> languages;
  return languages;
}

// Indexed by the row of the case list, which is also what Options[0] holds. Row 0 stands for no
// switch, and readers limit the value to 4 to stay inside the table.
const char16_t* const kCaseNames[5] = {u"", u"Upper", u"Lower", u"FirstCap", u"Caps"};

}  // namespace

// Walks the pattern in runs of one character and translates a run by its letter and length. With
// the short date "M/d/yyyy", "ddddd tt" becomes "M/d/yyyy am/pm": five d's take the locale's
// pattern, the blank is copied and two t's are spelled out. Runs of other lengths, such as "dddd",
// pass unchanged.
std::u16string DatePictureForField(std::u16string_view pattern, uint32_t language) {
  const std::string locale = LocaleOf(language);
  const std::string shortDate = LocaleDatePattern(locale, 0), time = LocaleDatePattern(locale, 2);
  const std::u16string dateSep = SeparatorIn(shortDate, u'/'), timeSep = SeparatorIn(time, u':');
  std::u16string out;
  bool quoted = false;
  for (size_t i = 0; i < pattern.size();) {
    const char16_t c = pattern[i];
    if (c == u'\'') quoted = !quoted;
    // The toggle has already cleared quoted on a closing quote, so the second test is what still
    // copies that quote. An unclosed quote leaves the rest of the pattern untouched.
    if (quoted || c == u'\'') {
      out += c;
      ++i;
      continue;
    }
    size_t n = 1;
    while (i + n < pattern.size() && pattern[i + n] == c) ++n;
    if (c == u'd' && n == 6)
      out += Utf8ToUtf16(LocaleDatePattern(locale, 1));
    else if (c == u'd' && n == 5)
      out += Utf8ToUtf16(shortDate);
    else if (c == u't' && n == 5)
      out += Utf8ToUtf16(time);
    else if (c == u't' && n == 2)
      out += u"am/pm";
    else if (c == u'/')
      for (size_t k = 0; k < n; ++k) out += dateSep;
    else if (c == u':')
      for (size_t k = 0; k < n; ++k) out += timeSep;
    else
      out.append(n, c);
    // The whole run is skipped, and a pattern written out for it is not scanned again, so its own
    // separators stay as the locale gives them.
    i += n;
  }
  return out;
}

// ---------------------------------------------------------------- TDateTimeForm

TDateTimeForm::TDateTimeForm(TComponent* owner, uint32_t language)
    : TStdDlgForm(owner, DialogFormChain("TDateTimeForm")) {
  SetHelpContext(kHelpContext);
  FStore.Assign(DateTimeFormats());
  FList = FormPart<TListBox>(this, "FmtLstBx");
  FLang = FormPart<TComboBox>(this, "LangCmbBx");
  FCase = FormPart<TComboBox>(this, "CaseLstBx");
  FUpdate = FormPart<TCheckBox>(this, "AutoUpdateChkBx");

  TStringList languages;
  if (TLangManager* manager = GetLangManager()) manager->FillLanguageList(languages, false, language);
  // Without a language manager, or with an empty list from it, the given language becomes the one
  // row.
  if (languages.Count() == 0) languages.Add(LanguageName(language), reinterpret_cast<void*>(uintptr_t{language}));
  for (int i = 0; i < languages.Count(); ++i) FLang->AddItem(languages[i], languages.Objects(i));
  int chosen = -1;
  // The given language is tried before the user's own, and the first hit ends both searches; if
  // neither is listed, row 0 is taken.
  for (uint32_t wanted : {language, UserLocaleLanguage()})
    for (int i = 0; chosen < 0 && i < FLang->Count(); ++i)
      if (IdOf(FLang->Items().Objects(i)) == wanted) chosen = i;
  FLang->SetItemIndex(std::max(chosen, 0));
  FCase->SetItemIndex(std::min<int>(FStore.Options[0], 4));
  FUpdate->SetChecked(FStore.Options[1] != 0);

  // The rows must exist before the current format can be looked for in them. The second call then
  // sets the buttons for the row found, since the list's handler is not attached yet.
  FillList();
  const int32_t current = Info().Current;
  for (int i = 0; i < FList->Count(); ++i)
    if (static_cast<int32_t>(reinterpret_cast<intptr_t>(FList->Items().Objects(i))) == current) FList->SetItemIndex(i);
  FillList();

  FList->OnSelect = [this](TListBox*) { FillList(); };
  FList->OnDblClick = [this](TControl* c) { DlgButtonClick(c); };
  FLang->OnChange = [this](TControl*) { FillList(); };
  FCase->OnChange = [this](TControl*) { FillList(); };
  FormPart<TButton>(this, "DefDateFmtBtn")->OnClick = [this](TControl*) { DefaultClick(false); };
  FormPart<TButton>(this, "DefTimeFmtBtn")->OnClick = [this](TControl*) { DefaultClick(true); };
  FormPart<TButton>(this, "EditBtn")->OnClick = [this](TControl*) { EditClick(); };
  FormPart<TButton>(this, "RestoreBtn")->OnClick = [this](TControl*) { RestoreClick(); };
  SetActiveControl(FList);
}

TDateTimeForm::~TDateTimeForm() = default;

uint32_t TDateTimeForm::Language() const {
  const int i = FLang->ItemIndex();
  return i >= 0 ? IdOf(FLang->Items().Objects(i)) : UserLocaleLanguage();
}

// Looked up afresh on each call, because the chosen language can change and RestoreClick deletes
// entries; a reference must not be kept across either.
TLangDateTimeFormatInfo& TDateTimeForm::Info() { return *FStore.GetLangInfo(Language()); }

int32_t TDateTimeForm::SelectedFormat() const {
  const int i = FList->ItemIndex();
  return i >= 0 ? static_cast<int32_t>(reinterpret_cast<intptr_t>(FList->Items().Objects(i))) : -1;
}

// Right only after FillList has set FTimeRow for the language shown.
bool TDateTimeForm::SelectedIsTime() const { return FList->ItemIndex() >= FTimeRow; }

void TDateTimeForm::FillList() {
  TLangDateTimeFormatInfo& info = Info();
  TStringList formats;
  GetDateTimeFormatList(info, 3, false, formats);
  TStringList times;
  GetDateTimeFormatList(info, 2, false, times);
  // The combined list has the times after the dates, so the difference is the first time row: 12
  // formats with 5 times put it at row 7.
  FTimeRow = formats.Count() - times.Count();
  const int caseMode = std::max(FCase->ItemIndex(), 0);
  // The row number is kept, not the format, so after a change of language the same position is
  // selected in the new list.
  const int selected = FList->ItemIndex();
  const bool markers = true;
  for (int i = 0; i < formats.Count(); ++i) {
    // The format's index in the language's entry, which need not equal the row; it goes into the
    // row's object, where SelectedFormat reads it.
    const int32_t index = FormatListIndex(formats, i);
    std::string text = Utf16ToUtf8(SampleOf(info.Format(index), Language(), caseMode));
    // The default date and time formats are marked in front.
    if (markers) {
      const std::string mark = index == info.DefaultDate   ? Txt(txtDefaultDateLetter)
                               : index == info.DefaultTime ? Txt(txtDefaultTimeLetter)
                                                           : std::string(" ");
      text = mark + "  " + text;
    }
    void* object = reinterpret_cast<void*>(static_cast<intptr_t>(index));
    if (i < FList->Count()) {
      if (FList->Items()[i] != text) FList->Items().SetString(i, text);
      FList->Items().SetObject(i, object);
    } else {
      FList->AddItem(text, object);
    }
  }
  while (FList->Count() > formats.Count()) FList->DeleteItem(FList->Count() - 1);
  // Row 9 of a list that now has 6 rows becomes row 5, and no selection (-1) becomes row 0.
  FList->SetItemIndex(FList->Count() == 0 ? -1 : std::clamp(selected, 0, FList->Count() - 1));
  FList->Invalidate();
  const int32_t format = SelectedFormat();
  const bool time = SelectedIsTime();
  // A default button is enabled for a row of its own kind that is not the default yet.
  // DefaultClick does not test the kind itself and relies on this.
  Find<TButton>("DefDateFmtBtn")->SetEnabled(format >= 0 && !time && format != info.DefaultDate);
  Find<TButton>("DefTimeFmtBtn")->SetEnabled(format >= 0 && time && format != info.DefaultTime);
  // Formats 0 and 1 cannot be edited; EditClick repeats the test.
  Find<TButton>("EditBtn")->SetEnabled(format > 1);
  Find<TButton>("RestoreBtn")->SetEnabled(DateTimeInfoDiffers(info));
}

void TDateTimeForm::DefaultClick(bool time) {
  const int32_t format = SelectedFormat();
  if (format < 0) return;
  (time ? Info().DefaultTime : Info().DefaultDate) = format;
  FillList();
  // FillList has just disabled the clicked button, as its format is now the default, so the focus
  // moves to the list.
  if (FList->CanFocus()) FList->SetFocus();
}

void TDateTimeForm::EditClick() {
  const int32_t format = SelectedFormat();
  if (format <= 1) return;
  TLangDateTimeFormatInfo& info = Info();
  std::u16string pattern = Utf8ToUtf16(info.Format(format));
  if (!ExecuteDateFormatEditor(pattern, SelectedIsTime(), Language())) return;
  while (info.Overrides.Count() <= format) info.Overrides.Add("");
  // Overrides is indexed by format: with 2 entries and format 4 the loop adds three blanks, so
  // that slot 4 exists to be set.
  info.Overrides.SetString(format, Utf16ToUtf8(pattern));
  FillList();
}

void TDateTimeForm::RestoreClick() {
  if (ShowMessageBox(Txt(txtRestoreDateFormats), mkConfirm, mbYesNo) != idYes) return;
  const uint32_t language = Language();
  for (int i = 0; i < FStore.Count(); ++i)
    if (FStore.Entry(i)->Language == language) {
      // The entry is freed before its slot is removed, and the loop stops because the later
      // indexes have shifted. Edits to other languages stay.
      delete FStore.Entry(i);
      FStore.Delete(i);
      break;
    }
  FillList();
}

void TDateTimeForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // The base class sets the result first. With anything but OK the edited copy is dropped with the
  // dialog and the shared store stays as it was.
  if (ModalResult() != mrOk) return;
  const int32_t format = SelectedFormat();
  if (format >= 0) Info().Current = format;
  FStore.Options[0] = static_cast<uint8_t>(std::max(FCase->ItemIndex(), 0));
  FStore.Options[1] = FUpdate->Checked() ? 1 : 0;
  DateTimeFormats().Assign(FStore);
}

// ---------------------------------------------------------------- TEditDateFmtForm

TEditDateFmtForm::TEditDateFmtForm(TComponent* owner, const std::u16string& pattern, bool isTime, uint32_t language)
    : TStdDlgForm(owner, DialogFormChain("TEditDateFmtForm")), FLanguage(language) {
  FFormat = FormPart<TEdit>(this, "FormatEdt");
  FPreview = FormPart<TEdit>(this, "PreviewEdt");
  FPreview->SetReadOnly(true);
  FFormat->SetMaxLength(kMaxFormatLength);
  // A time format is explained by the time elements alone, a date format by both groups.
  std::string legend = isTime ? std::string() : std::string(Txt(txtDateElements)) + "\n";
  legend += Txt(txtTimeElements);
  for (char& c : legend)
    if (c == '\r') c = '\n';
  auto* memo = FormPart<TMemo>(this, "LegendMemo");
  memo->SetReadOnly(true);
  memo->SetCaption(legend);
  // Attached before the text is set below, since the first preview has no other source than this
  // handler. Blank text clears the preview without being rendered.
  FFormat->OnChange = [this](TControl*) {
    const std::string text = FFormat->Text();
    FPreview->SetText(text.empty() ? std::string() : RenderDatePicture(FLanguage, text));
  };
  FFormat->SetText(Utf16ToUtf8(pattern).substr(0, kMaxFormatLength));
  SetActiveControl(FFormat);
}

TEditDateFmtForm::~TEditDateFmtForm() = default;

void TEditDateFmtForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk || !FFormat->Text().empty()) return;
  // Takes back the OK, so that the dialog stays open until a format is entered or it is cancelled.
  SetModalResult(mrNone);
  ShowValueCannotBeBlank();
  if (FFormat->CanFocus()) FFormat->SetFocus();
}

bool ExecuteDateFormatEditor(std::u16string& pattern, bool isTime, uint32_t language) {
  TEditDateFmtForm dialog(nullptr, pattern, isTime, language);
  if (dialog.ShowModal() != mrOk) return false;
  // The dialog object outlives ShowModal, so its edit can still be read; on Cancel the caller's
  // pattern is unchanged.
  pattern = Utf8ToUtf16(dialog.Find<TEdit>("FormatEdt")->Text());
  return true;
}

bool ExecuteDateTimeDialog(uint32_t& language) {
  TDateTimeForm dialog(nullptr, language);
  if (dialog.ShowModal() != mrOk) return false;
  language = dialog.Language();
  return true;
}

bool InsertDateTime(TDoc& doc, int what) {
  uint32_t language = static_cast<uint32_t>(DocText(doc).GetCurrentLanguage());
  if (what == 0) {
    auto& remembered = RememberedLanguages();
    const auto at = remembered.find(DocState(doc).Serial);
    if (at != remembered.end()) language = at->second;
    if (!ExecuteDateTimeDialog(language)) return false;
    remembered[DocState(doc).Serial] = language;
  }
  // Fetched after the dialog, whose OK replaces the contents of the store.
  TDateTimeFormatInfo& store = DateTimeFormats();
  TLangDateTimeFormatInfo& info = *store.GetLangInfo(language);
  const int32_t format = what == 0 ? info.Current : what == 1 ? info.DefaultDate : info.DefaultTime;
  const std::string pattern = info.Format(format);
  const int caseMode = std::min<int>(store.Options[0], 4);
  if (store.Options[1]) {
    // Indexes from DateCount on are times: with 9 date formats, format 8 makes a DATE field and
    // format 9 a TIME field.
    uint8_t type = format >= info.DateCount() ? ftTime : ftDate;
    // For the pattern "d/MM/yyyy", a locale with "/" and case row 1 the code becomes \@
    // "d/MM/yyyy" \* Upper.
    std::u16string code = u"\\@ \"" + EscapeFieldArg(DatePictureForField(Utf8ToUtf16(pattern), language)) + u"\"";
    if (caseMode > 0) code += u" \\* " + std::u16string(kCaseNames[caseMode]);
    DocState(doc).DoOperation(ocInsertFieldOfType, &type, &code, nullptr, nullptr, nullptr);
  } else {
    std::u16string text = SampleOf(pattern, language, caseMode);
    DocState(doc).DoDataOperation(ocTypeText, &text);
  }
  GetSoundService().FireSoundEvent(kInsertDateTimeSound);
  return true;
}
