/*
 * Prepares the shared setup state, reads the payload and carries the wizard through to an exit
 * code. RunInstaller goes on to RunWizard only when the payload could be read. Both parse the
 * arguments, and Setup() brings the outcome of the form back here.
 */
#include "installer/wizard/SetupProgram.h"

#include <sys/stat.h>

#include <cstdio>

#include "installer/payload/AttachedFiles.h"
#include "installer/setup/SetupState.h"
#include "installer/texts/InstallerTexts.h"
#include "installer/wizard/MainForm.h"
#include "platform/base/Locales.h"

namespace installer {

int32_t RunInstaller(const std::vector<std::string>& arguments) {
  ResetSetupState();
  // Silent and the language are set before the payload is read, because the failure branch below
  // chooses its output and its text by them.
  Setup().Silent = ParseSetupCommandLine(arguments).Silent;
  SetInstallerLanguage(LanguageForLocale(UserDefaultLanguage()));
  std::unique_ptr<TAttachedFiles> files;
  try {
    files = TAttachedFiles::FromResource();
  } catch (const EBadPayload& e) {
    const std::string text = FormatInstallerText(InstallerText(TInstallerText::DamagedPayload), {e.Message});
    if (Setup().Silent)
      std::fprintf(stderr, "kestrane4en: %s\n", e.what());
    else
      ShowInstallerMessage(text, imError, ibOK);
    return ecFileError;
  }
  return RunWizard(*files, arguments);
}

int32_t RunWizard(TAttachedFiles& files, const std::vector<std::string>& arguments) {
  const TSetupCommandLine commandLine = ParseSetupCommandLine(arguments);
  TSetupState& st = Setup();
  st.Silent = commandLine.Silent;
  {
    TMainForm form(files, commandLine);
    if (st.Silent)
      form.BackNextClick(true);
    else
      form.ShowModal();
    if (st.FilesCopied && !st.Portable) {
      // The uninstall record names the program: none without it.
      struct stat program {};
      if (::stat((st.MainDir + "/" + kProgramFile).c_str(), &program) == 0 && S_ISREG(program.st_mode))
        form.WriteRegistry();
      // The log is saved even when the registry step was skipped. A failed save changes the exit
      // code only while it is still ecDone, so an earlier error is kept.
      if (!st.InstallLog.SaveToFile(st.MainDir + "/Install.log") && st.ExitCode == ecDone) st.ExitCode = ecFileError;
    }
  }
  return st.ExitCode;
}

}  // namespace installer
