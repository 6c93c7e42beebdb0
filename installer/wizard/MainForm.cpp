/*
 * Runs the setup wizard: builds the form and its pages in code, walks through them, installs the
 * files and ends with a result. ShowPage is the centre: it does the work needed to enter a page,
 * may refuse, and otherwise makes that page current. The buttons reach it through BackNextClick,
 * and a silent run uses the same steps, each page leading on to the next. The choices pass from
 * the controls into the shared Setup() state when the ready page is entered, and the later steps
 * take folder and portable mode from there.
 */
#include "installer/wizard/MainForm.h"

#include <sys/stat.h>

#include "document/layout/pictures/PNG.h"
#include "installer/payload/AttachedFiles.h"
#include "installer/setup/SetupRecords.h"
#include "installer/setup/SetupState.h"
#include "installer/texts/InstallerTexts.h"
#include "platform/base/Locales.h"
#include "platform/base/Resources.h"
#include "platform/input/App.h"
#include "platform/system/Shell.h"
#include "platform/system/SystemInfo.h"

namespace installer {

namespace {

constexpr int32_t kClientWidth = 492, kClientHeight = 351;
// The right margin is 492 - 164 - 316 = 12. The pages end at 72 + 222 = 294, above the button row
// that starts at 351 - 36 = 315.
constexpr int32_t kPageLeft = 164, kPageTop = 72, kPageWidth = 316, kPageHeight = 222;
constexpr TColor kNavy = 0x800000;

// stat follows symbolic links, so a link to a regular file counts as well. A path that cannot be
// examined counts as absent.
bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "\r" and "\r\n" line breaks of the texts as the toolkit shows them.
std::string Lines(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      // Skips the second half of a pair, so "a\r\nb\rc" becomes "a\nb\nc" and not three breaks. A
      // lone "\n" passes through unchanged.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Drops a single "&" and turns "&&" into one "&", so "&Save && go" gives "Save & go". On a pair
// the condition itself moves i to the second "&", which is then copied. LanguageChange measures
// the result, because the marker takes no room on screen.
std::string WithoutAccelerator(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != '&' || (i + 1 < s.size() && s[i + 1] == '&' && (++i, true))) out += s[i];
  return out;
}

TMainForm* g_instance = nullptr;

// Parent and owner differ on purpose: the parent decides where the control appears and what its
// coordinates are relative to, while the owner is the form throughout.
template <class T>
T* Make(TWinControl* parent, TComponent* owner, const char* name, int32_t left, int32_t top, int32_t width,
        int32_t height) {
  T* c = new T(owner);
  c->Name = name;
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

}  // namespace

TMainForm::TMainForm(TAttachedFiles& files, const TSetupCommandLine& commandLine) : TForm(nullptr), FFiles(files) {
  g_instance = this;
  Name = "MainForm";
  BorderStyle = TFormBorderStyle::bsDialog;
  Position = TPosition::poScreenCenter;
  SetClientSize(kClientWidth, kClientHeight);

  TopPan = Make<TPanel>(this, this, "TopPan", 0, 0, kClientWidth, 58);
  TopPan->SetColor(clWhite);
  TopLbl = Make<TLabel>(TopPan, this, "TopLbl", 16, 20, kClientWidth - 32, 20);
  TFontSpec title;
  title.Name = "Arial";
  title.Height = -15;
  title.Style = fsBold;
  title.Color = kNavy;
  TopLbl->SetFont(title);
  LeftPan = Make<TPanel>(this, this, "LeftPan", 0, 58, 150, kClientHeight - 58 - 48);
  LogoImg = Make<TImage>(LeftPan, this, "LogoImg", 0, 0, 150, kClientHeight - 58 - 48);

  // The six pages share one place.
  WPan = Make<TPanel>(this, this, "WPan", kPageLeft, kPageTop, kPageWidth, kPageHeight);
  LPan = Make<TPanel>(this, this, "LPan", kPageLeft, kPageTop, kPageWidth, kPageHeight);
  DPan = Make<TPanel>(this, this, "DPan", kPageLeft, kPageTop, kPageWidth, kPageHeight);
  SPan = Make<TPanel>(this, this, "SPan", kPageLeft, kPageTop, kPageWidth, kPageHeight);
  IPan = Make<TPanel>(this, this, "IPan", kPageLeft, kPageTop, kPageWidth, kPageHeight);
  FPan = Make<TPanel>(this, this, "FPan", kPageLeft, kPageTop, kPageWidth, kPageHeight);

  WelLbl = Make<TLabel>(WPan, this, "WelLbl", 0, 0, kPageWidth, 60);
  WelLbl->SetWordWrap(true);
  LngLbl = Make<TLabel>(WPan, this, "LngLbl", 0, 92, 100, 21);
  LngBx = Make<TComboBox>(WPan, this, "LngBx", 104, 90, 212, 23);
  LngBx->SetStyle(TComboBoxStyle::csDropDownList);

  LicMemo = Make<TMemo>(LPan, this, "LicMemo", 0, 0, kPageWidth, 190);
  LicBx = Make<TCheckBox>(LPan, this, "LicBx", 0, 198, kPageWidth, 21);
  // Ticked from the start, so Next is available on the licence page and a silent run gets past the
  // check in BackNextClick.
  LicBx->SetChecked(true);

  DstEdt = Make<TEdit>(DPan, this, "DstEdt", 0, 10, kPageWidth - 90, 23);
  BwsBtn = Make<TButton>(DPan, this, "BwsBtn", kPageWidth - 82, 9, 82, 25);
  PortBx = Make<TCheckBox>(DPan, this, "PortBx", 0, 50, 200, 21);
  PortIBtn = Make<TButton>(DPan, this, "PortIBtn", 204, 48, 28, 25);
  PortIBtn->SetCaption("  ?  ");

  StartLbl = Make<TLabel>(SPan, this, "StartLbl", 0, 0, kPageWidth, 110);
  StartLbl->SetWordWrap(true);
  Inst2AllBx = Make<TCheckBox>(SPan, this, "Inst2AllBx", 0, 130, kPageWidth, 21);
  DskBx = Make<TCheckBox>(SPan, this, "DskBx", 0, 158, kPageWidth, 21);

  FinLbl = Make<TLabel>(FPan, this, "FinLbl", 0, 0, kPageWidth, 110);
  FinLbl->SetWordWrap(true);
  FinBx = Make<TCheckBox>(FPan, this, "FinBx", 0, 130, kPageWidth, 21);

  BBtn = Make<TButton>(this, this, "BBtn", 232, kClientHeight - 36, 80, 25);
  NBtn = Make<TButton>(this, this, "NBtn", 316, kClientHeight - 36, 80, 25);
  NBtn->SetDefault(true);
  CBtn = Make<TButton>(this, this, "CBtn", 404, kClientHeight - 36, 80, 25);
  CBtn->Cancel = true;

  BBtn->OnClick = [this](TControl*) { BackNextClick(false); };
  NBtn->OnClick = [this](TControl*) { BackNextClick(true); };
  CBtn->OnClick = [this](TControl*) { Close(); };
  BwsBtn->OnClick = [this](TControl*) { BrowseClick(); };
  PortIBtn->OnClick = [this](TControl*) { PortableHelpClick(); };
  LngBx->OnChange = [this](TControl*) { LanguageChange(); };
  LicBx->OnClick = [this](TControl*) {
    // The page test keeps a change of the box from enabling or disabling Next while another page
    // is current.
    if (FPage == pgLicence) NBtn->SetEnabled(LicBx->Checked());
  };

  // The logo, when the program carries one.
  if (const TResourceData logo = FindResource("PNG", "LOGO")) {
    // The logo is decoration: a picture that raises an Exception on loading leaves the image empty
    // and the wizard carries on.
    try {
      TPointerStream stream(logo.Data, logo.Size);
      auto png = CreatePngImage();
      png->LoadFromStream(stream);
      LogoImg->SetPicture(*png);
    } catch (const Exception&) {
    }
  }

  // Each item carries its language index in the object slot as a plain integer, not a pointer to
  // memory. LanguageChange reads it back, so the row number need not equal the index.
  for (int i = 0; i < kLanguageCount; ++i)
    LngBx->AddItem(LanguageInfo(i).DisplayName, reinterpret_cast<void*>(static_cast<intptr_t>(i)));

  // The locale gives the first guess for the language. The code saved by an earlier installation
  // replaces it, but only if the language table still knows that code.
  TSetupState& st = Setup();
  int language = LanguageForLocale(UserDefaultLanguage());
  TInstallChoices previous;
  bool hasMainDir = false, hasUiLang = false;
  if (ReadPreviousInstallation(previous, hasMainDir, hasUiLang)) {
    SkipLicencePage = true;
    if (hasMainDir) st.MainDir = previous.MainDir;
    if (hasUiLang && LanguageIndexOfCode(previous.UiLang) >= 0) language = LanguageIndexOfCode(previous.UiLang);
  }
  // Reached with or without an earlier installation, so previous must hold usable values even when
  // nothing was found.
  DskBx->SetChecked(previous.DesktopShortcut);
  Inst2AllBx->SetChecked(previous.InstallToAll);
  FinBx->SetChecked(previous.Launch);

  LngBx->SetItemIndex(language);
  // Called directly so that the captions are set whether or not selecting the item raises
  // OnChange.
  LanguageChange();

  // A remembered folder that no longer exists gives way to the default. The command line's folder
  // comes last and wins over both, without having to exist yet.
  if (st.MainDir.empty() || !FolderExists(st.MainDir)) st.MainDir = ProgramFilesFolder() + "/Kestrane";
  if (commandLine.HasFolder) st.MainDir = commandLine.Folder;
  DstEdt->SetText(st.MainDir);
  CheckDestination();

  // A silent run shows no page here, so constructing the form does not yet start the installation.
  if (!st.Silent) ShowPage(pgWelcome);
}

TMainForm::~TMainForm() {
  // Clears the pointer only if it is still this form's, so destroying an older form does not hide
  // a newer one.
  if (g_instance == this) g_instance = nullptr;
}

TMainForm* TMainForm::Instance() { return g_instance; }

// Gives null for pgEnd, which has no panel. Loops that use the result unchecked must therefore
// stop before pgEnd.
TPanel* TMainForm::PagePanel(int32_t page) const {
  switch (page) {
    case pgWelcome: return WPan;
    case pgLicence: return LPan;
    case pgDestination: return DPan;
    case pgReady: return SPan;
    case pgInstalling: return IPan;
    case pgFinished: return FPan;
    default: return nullptr;
  }
}

void TMainForm::LanguageChange() {
  const int i = LngBx->ItemIndex();
  // With no row selected the index is negative and English is used.
  SetInstallerLanguage(i >= 0 ? static_cast<int>(reinterpret_cast<intptr_t>(LngBx->Items().Objects(i))) : kEnglish);
  const std::string product = InstallerText(TInstallerText::ProductName);
  SetCaption(InstallerText(TInstallerText::WindowTitle));
  if (Application) Application->Title = InstallerText(TInstallerText::WindowTitle);
  // Also runs from the constructor before any page is current; the welcome title is used then.
  TopLbl->SetCaption(PageTitle(FPage >= 0 ? FPage : pgWelcome));
  WelLbl->SetCaption(Lines(FormatInstallerText(InstallerText(TInstallerText::WelcomeText), {product, ""})));
  FinLbl->SetCaption(Lines(FormatInstallerText(InstallerText(TInstallerText::FinishText), {product, ""})));
  LngLbl->SetCaption(InstallerText(TInstallerText::LanguageLabel));
  BwsBtn->SetCaption(InstallerText(TInstallerText::BrowseButton));
  PortBx->SetCaption(InstallerText(TInstallerText::PortableBox));
  StartLbl->SetCaption(Lines(InstallerText(TInstallerText::ReadyText)));
  Inst2AllBx->SetCaption(InstallerText(TInstallerText::AllUsersBox));
  DskBx->SetCaption(InstallerText(TInstallerText::DesktopBox));
  FinBx->SetCaption(InstallerText(TInstallerText::LaunchBox));
  LicBx->SetCaption(InstallerText(TInstallerText::LicenceBox));
  BBtn->SetCaption(InstallerText(TInstallerText::BackButton));
  NBtn->SetCaption(InstallerText(FPage == pgFinished ? TInstallerText::FinishButton : TInstallerText::NextButton));
  CBtn->SetCaption(InstallerText(TInstallerText::CancelButton));
  // The check box as wide as its text and its box; the help button behind.
  const int32_t width = MeasureWrappedText(PortBx->Font(), WithoutAccelerator(PortBx->Caption()), 10000).cx;
  // The height stands in for the width of the square tick box. A text 150 wide in a box 21 high
  // gives 150 + 21 + 8 = 179, and the help button then starts 4 further right.
  PortBx->SetWidth(width + PortBx->Height() + 8);
  PortIBtn->SetLeft(PortBx->Left() + PortBx->Width() + 4);
}

// Writes the normalised folder back into the edit, so later readers of the edit see the same path
// that was tested here.
void TMainForm::CheckDestination() {
  const std::string folder = NormalizeDestination(DstEdt->Text());
  DstEdt->SetText(folder);
  // An existing portable copy is updated as portable.
  if (FileExists(folder + "/Kestrane.ini")) {
    PortBx->SetChecked(true);
    PortBx->SetEnabled(false);
  } else {
    // Only unlocks the box; the tick stays as it was.
    PortBx->SetEnabled(true);
  }
}

// The skipped licence page is stepped over in the direction of travel: Next on the welcome page
// leads to the destination, and Back from there returns to the welcome page.
void TMainForm::BackNextClick(bool next) {
  // Needed besides the disabled Next button, because a silent run calls this method without a
  // click.
  if (next && FPage == pgLicence && !LicBx->Checked()) return;
  int32_t target = FPage + (next ? 1 : -1);
  if (target == pgLicence && SkipLicencePage) target += next ? 1 : -1;
  ShowPage(target);
}

// A return inside the first switch refuses the page: FPage is not yet changed, so the wizard stays
// where it was. Code that must run only on a successful change belongs after the switch.
void TMainForm::ShowPage(int32_t page) {
  TSetupState& st = Setup();
  switch (page) {
    case pgLicence:
      if (!FLicenceLoaded) {
        LicMemo->SetReadOnly(true);
        // Both buttons are off only during loading; the common part below sets them again.
        NBtn->SetEnabled(false);
        CBtn->SetEnabled(false);
        for (const TAttachedFile& f : FFiles.Files()) {
          if (!SameText(f.Name, "License.txt")) continue;
          const std::string text(reinterpret_cast<const char*>(f.Data), f.Size);
          // Text that is not valid UTF-8 is taken as Windows-1252 and converted.
          LicMemo->SetText(Lines(IsValidUtf8(text) ? text : Cp1252ToUtf8(text)));
          break;
        }
        // Set even if no licence text was found, so the attached files are searched only once.
        FLicenceLoaded = true;
      }
      break;
    case pgReady: {
      // The user may have typed a folder without using Browse, so it is normalised and tested
      // again here.
      CheckDestination();
      const std::string folder = DstEdt->Text();
      const std::string programs = ProgramFilesFolder() + "/";
      // The slash added to both sides makes whole folder names match. With "/opt" as the programs
      // folder, "/opt" and "/opt/Kestrane" are refused but "/optional" is not.
      if (PortBx->Checked() && (folder + "/").compare(0, programs.size(), programs) == 0) {
        // A silent installation cannot ask: it ends as failed.
        if (st.Silent)
          st.ExitCode = ecFileError;
        else
          ShowInstallerMessage(InstallerText(TInstallerText::PortableInProgramFiles), imInformation, ibOK);
        return;
      }
      st.MainDir = folder;
      st.Portable = PortBx->Checked();
      // Shortcuts are made only for a normal installation, so a portable one hides both choices.
      Inst2AllBx->SetVisible(!st.Portable);
      DskBx->SetVisible(!st.Portable);
      break;
    }
    case pgInstalling:
      // Tested before anything is written. The refusal leaves the ready page current, so the user
      // can close the program and press Next again.
      if (IsProgramRunning()) {
        if (st.Silent)
          st.ExitCode = ecProgramRunning;
        else
          ShowInstallerMessage(InstallerText(TInstallerText::ProgramRunning), imInformation, ibOK);
        return;
      }
      break;
    case pgFinished:
      if (st.Portable) {
        const std::string ini = st.MainDir + "/Kestrane.ini";
        // The empty file marks the folder as portable, and CheckDestination looks for it next
        // time. An existing one is kept with its contents.
        if (!FileExists(ini)) (void)WriteWholeFile(ini, "", 0);
      } else {
        CreateShortcuts(Inst2AllBx->Checked(), DskBx->Checked(), InstallerText(TInstallerText::ProductName),
                        InstallerText(TInstallerText::ShortcutDescription));
      }
      break;
    case pgEnd:
      // Uses the time taken in SelectFiles, the same one Install passes to the stamp.
      if (!st.Portable) WriteUpdateLog(FFiles.UpdateLogLines(), st.InstallTime);
      if (!st.Silent && FinBx->Checked())
        StartProgram(st.MainDir + "/" + kProgramFile, {"-uilp", LanguageInfo(InstallerLanguage()).Code}, st.MainDir);
      FPage = pgEnd;
      EndWizard(mrOk);
      return;
    default:
      // Pages without entry work pass through here; a number outside the range is ignored.
      if (page < pgWelcome || page > pgEnd) return;
  }

  FPage = page;
  BBtn->SetVisible(page != pgWelcome);
  // There is no way back once installing has begun. The comparison relies on the page constants
  // being in wizard order.
  BBtn->SetEnabled(page <= pgReady);
  NBtn->SetEnabled(page != pgInstalling && (page != pgLicence || LicBx->Checked()));
  NBtn->SetCaption(InstallerText(page == pgFinished ? TInstallerText::FinishButton : TInstallerText::NextButton));
  CBtn->SetEnabled(page != pgFinished);
  TopLbl->SetCaption(PageTitle(page));
  for (int32_t p = pgWelcome; p < pgEnd; ++p) PagePanel(p)->SetVisible(p == page);
  TWinControl* focus = nullptr;
  switch (page) {
    case pgWelcome: focus = LngBx; break;
    case pgLicence: focus = LicMemo; break;
    case pgDestination: focus = DstEdt; break;
    default: focus = NBtn;
  }
  // The constructor shows the first page before the form is visible, when focus cannot be set.
  if (Visible() && focus->CanFocus()) focus->SetFocus();

  // Copying starts only after the page has been made current. On failure Install has already ended
  // the wizard; on success the nested call handles the finished page, and the return avoids
  // advancing twice.
  if (page == pgInstalling) {
    if (!Install()) return;
    ShowPage(pgFinished);
    return;
  }
  // Drives the silent run by recursion: each page entered calls for the next until pgEnd, and an
  // exit code other than ecDone stops the chain.
  if (st.Silent && st.ExitCode == ecDone && FPage != pgEnd) BackNextClick(true);
}

bool TMainForm::Install() {
  TSetupState& st = Setup();
  st.InstallLog.Clear();
  // A failed load is ignored, since a first installation has no log to continue.
  if (!st.Portable) (void)st.InstallLog.LoadFromFile(st.MainDir + "/Install.log");
  // Set before the first write, so it is also true when copying fails partway.
  st.FilesCopied = true;
  SelectFiles();
  for (const TFileToInstall& f : FFiles.Selection()) {
    if (!f.Log) st.InstallLog.Suspend();
    const bool ok = FFiles.WriteFile(f);
    // Resumed before the result is examined, so a failed write does not leave the log suspended.
    if (!f.Log) st.InstallLog.Resume();
    if (!ok) {
      // Keeps a more specific code if one has already been set.
      if (st.ExitCode == ecDone) st.ExitCode = ecFileError;
      EndWizard(mrCancel);
      return false;
    }
  }
  // Stamped only once the program is in place: a stamp of an installation
  // that wrote nothing would make every user's copy look for its files.
  if (!st.Portable && FileExists(st.MainDir + "/" + kProgramFile)) (void)WriteInstallStamp(st.InstallTime);
  return true;
}

void TMainForm::SelectFiles() {
  TSetupState& st = Setup();
  // Program files are replaced when they differ, while shared templates and clips are written only
  // when missing, so copies already there are kept.
  FFiles.SelectFiles(kProgramFile, st.MainDir, wmIfDifferent);
  FFiles.SelectFiles(kProgramModuleFile, st.MainDir, wmIfDifferent);
  FFiles.SelectFiles("License.txt", st.MainDir, wmIfDifferent);
  st.InstallLog.Suspend();
  const std::string shared = GetFolder(2);
  FFiles.SelectFiles("Templates\\", shared, wmIfMissing);
  FFiles.SelectFiles("Clip Library\\", shared, wmIfMissing);
  // Must match the Suspend above, or the files written later by Install would go unlogged.
  st.InstallLog.Resume();
  if (!st.Portable) st.InstallTime = Now();
}

void TMainForm::WriteRegistry() {
  TInstallChoices c;
  c.MainDir = Setup().MainDir;
  c.InstallToAll = Inst2AllBx->Checked();
  c.DesktopShortcut = DskBx->Checked();
  c.Launch = FinBx->Checked();
  c.UiLang = LanguageInfo(InstallerLanguage()).Code;
  // The qualifier is needed: inside this method the plain name finds the member, which takes no
  // arguments. ReadPreviousInstallation supplies such choices to the constructor at a later start.
  installer::WriteRegistry(c, InstallerText(TInstallerText::ProductName));
}

void TMainForm::BrowseClick() {
  std::string folder = DstEdt->Text();
  // Cancelling the dialog leaves the edit and the portable box untouched.
  if (!ChooseFolder(PageTitle(pgDestination), folder)) return;
  DstEdt->SetText(folder);
  CheckDestination();
}

// The page address is itself an installer text, so it follows the chosen language.
void TMainForm::PortableHelpClick() { DesktopOpenUrl(InstallerText(TInstallerText::PortableHelpPage)); }

bool TMainForm::CloseQuery() {
  TSetupState& st = Setup();
  if (!CloseAllowed && !st.Silent) {
    if (ShowInstallerMessage(InstallerText(TInstallerText::QuitQuestion), imQuestion, ibYesNo) != irYes) return false;
    CloseAllowed = true;
  }
  // Closing by Cancel counts as cancelled, but a result already set by EndWizard is kept.
  if (FResult == mrNone) FResult = mrCancel;
  return TForm::CloseQuery();
}

// CloseAllowed is set before the modal result, so the closing that follows does not ask whether to
// quit. Without a modal loop, as FResult is set either way, the outcome is still recorded.
void TMainForm::EndWizard(TModalResult result) {
  CloseAllowed = true;
  FResult = result;
  if (IsModal()) SetModalResult(result);
}

}  // namespace installer
