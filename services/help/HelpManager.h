// Online help: a help context id names a page of the help on the program's
// web host, which opens in the browser in the interface's help language.
#pragma once
#include <cstdint>
#include <string>

class THelpManager {
 public:
  // Opens the page of the context; an id the help table lacks opens nothing.
  void ShowContextHelp(uint32_t contextId);
  // The help's contents page.
  void OpenHelpContents();
  // Opens a page (empty: the help folder) unless one opened less than
  // 3000 ms ago.
  void OpenHelpPage(const std::string& page);

 private:
  uint32_t FLastOpened = 0;
  bool FOpenedOnce = false;
};

THelpManager& GetHelpManager();
// The page of a help context id ("*" already turned into ".htm"); empty for
// an id the table lacks.
std::string HelpPageOf(uint32_t contextId);
// The address of a help page.
std::string HelpPageAddress(const std::string& page);

// Registers the help manager as the program's help service.
void InstallHelpService();
