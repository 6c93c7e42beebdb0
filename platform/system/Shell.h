// Requests to the desktop: open a web address or a local file with the
// user's preferred program, show a file in the file manager, start a
// program with an argument list (never a command string), choose a folder,
// and the system's alert sound.  While a shell script is active (tests),
// every request goes to it instead and nothing outside is started.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

enum class TShellAction { saOpenUrl, saOpenFile, saShowItem, saStartProgram, saChooseFolder, saBeep };

struct TShellRequest {
  TShellAction Action = TShellAction::saOpenUrl;
  // The address, file, folder or program.
  std::string Target;
  // Program arguments, one item each.
  std::vector<std::string> Arguments;
  // Working folder of a program; for a folder choice the dialog's title.
  std::string Folder;
  bool Answer = false;
};

// Opens a web address (a scheme and the rest) with the desktop's handler.
bool DesktopOpenUrl(const std::string& url);
// Opens a local file or folder with the program the desktop associates
// with it.  False when it does not exist or nothing could open it.
bool DesktopOpenFile(const std::string& path);
// Shows the file manager with the item selected; false when no file
// manager answered.
bool DesktopShowItem(const std::string& path);
// Starts a program detached with the given arguments in the given working
// folder (empty: the current one).
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder = std::string());
// The folder browser: opens at folder; on OK sets it to the chosen folder
// (without a trailing "/") and returns true.
bool ChooseFolder(const std::string& title, std::string& folder);
void SystemBeep();

// Hands files to the desktop's mail client for a new message: through
// "xdg-email" with the files attached when that program is installed;
// otherwise a "mailto:" address whose body is the given text (the files
// listed there, since such an address cannot carry attachments).
enum class TMailHandOver { mhFailed, mhAttached, mhListedOnly };
TMailHandOver DesktopSendFiles(const std::vector<std::string>& files, const std::string& subject,
                               const std::string& body);

// The requests of a test: recorded, answered in order from the answers
// given (an unscripted request answers false; a folder choice also takes
// its folder from the next scripted folder).
class TShellScript {
 public:
  static TShellScript& Instance();
  void Begin(std::deque<bool> answers = {});
  void End();
  bool Active() const { return FActive; }
  void PushAnswer(bool answer) { FAnswers.push_back(answer); }
  void PushFolder(const std::string& folder) { FFolders.push_back(folder); }
  // Called by every request; true when the script took it.
  bool Take(TShellRequest& request);
  const std::vector<TShellRequest>& Requests() const { return FRequests; }

 private:
  bool FActive = false;
  std::deque<bool> FAnswers;
  std::deque<std::string> FFolders;
  std::vector<TShellRequest> FRequests;
};
