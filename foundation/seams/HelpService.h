// Online help reaches the help manager of the services layer through this
// interface; until that manager registers itself no help opens.
#pragma once
#include <cstdint>

class THelpService {
 public:
  virtual ~THelpService() = default;
  // Opens the help page of a help context id.
  virtual void ShowContextHelp(uint32_t contextId) = 0;
};

// The default: opens nothing.
class NullHelpService : public THelpService {
 public:
  void ShowContextHelp(uint32_t) override {}
};

// Registers the service (null puts the default back).
void SetHelpService(THelpService* service);
THelpService& GetHelpService();
