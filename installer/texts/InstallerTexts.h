// The installer's texts: built into the program in seven languages (no
// language pack), the language table whose codes the word processor's
// language packs share, and the installer's message box.
#pragma once
#include <cstdint>
#include <string>
#include <initializer_list>
#include <string_view>

namespace installer {

struct TUILangInfo {
  uint16_t LangId;          // Windows language id (primary or full)
  const char* Code;         // "UILANG" value and the word processor's "-uilp" argument
  const char* DisplayName;  // shown in the language box
};

constexpr int kLanguageCount = 7;
constexpr int kEnglish = 1;
const TUILangInfo& LanguageInfo(int index);

// The texts of the installer, each once per language.
enum class TInstallerText {
  WindowTitle,
  ProductName,
  WelcomeText,  // product name, build suffix
  LanguageLabel,
  BrowseButton,
  PortableBox,
  ReadyText,
  AllUsersBox,
  DesktopBox,
  FinishText,  // product name, build suffix
  LaunchBox,
  ShortcutDescription,
  ProgramRunning,
  QuitQuestion,
  PortableInProgramFiles,
  FileError,  // path
  BackButton,
  NextButton,
  FinishButton,
  CancelButton,
  PortableHelpPage,
  DamagedPayload,  // what is wrong
  LicenceBox,
  Count
};

// The current language (index into the language table), initially English.
int InstallerLanguage();
void SetInstallerLanguage(int index);
// A text in the current language, or in the given one.
const char* InstallerText(TInstallerText id);
const char* InstallerText(TInstallerText id, int language);
// Page titles 0 to 6 in the current language (page 6 has none).
const char* PageTitle(int page);
// Fills the "%s" placeholders in order (a missing argument gives nothing).
std::string FormatInstallerText(std::string_view text, std::initializer_list<std::string_view> args);

// The language at start for the user's locale id: an exact match of its low
// 16 bits, else of its primary language (low 10 bits), else English.
int LanguageForLocale(uint32_t localeId);
// The table entry whose code equals code exactly; -1 for none.
int LanguageIndexOfCode(std::string_view code);

// The installer's message box, captioned with the window title of the
// current language.  Kind: 0 error, 1 information, 2 question.  Buttons: 56
// Abort/Retry/Ignore, 3 Yes/No, anything else OK.  Gives 3 Abort, 4 Retry,
// 5 Ignore, 6 Yes, 7 No, and 1 for every other answer.
enum : int32_t { imError = 0, imInformation = 1, imQuestion = 2 };
enum : int32_t { ibOK = 0, ibYesNo = 3, ibAbortRetryIgnore = 56 };
enum : int32_t { irOK = 1, irAbort = 3, irRetry = 4, irIgnore = 5, irYes = 6, irNo = 7 };
int32_t ShowInstallerMessage(const std::string& text, int32_t kind, int32_t buttons);

}  // namespace installer
