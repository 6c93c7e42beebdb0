// Checking spelling as the user types, as message boxes pause it (proofing
// layer and general options).  Until the spellcheck manager registers
// itself there is nothing to pause.
#pragma once
#include <cstdint>

class TCheckAsYouTypeService {
 public:
  virtual ~TCheckAsYouTypeService() = default;
  // True when the options exist and the spellcheck manager was created.
  virtual bool Available() = 0;
  // The spell-check flags word of the general options ("SCFlags").
  virtual uint16_t GetCheckFlags() = 0;
  virtual void SetCheckFlags(uint16_t flags) = 0;
  // The manager's pause mark: marks already shown stay, no new words are
  // checked.
  virtual void SetPauseMark(bool on) = 0;
};

// The default: no spell checking.
class NullCheckAsYouTypeService : public TCheckAsYouTypeService {
 public:
  bool Available() override { return false; }
  uint16_t GetCheckFlags() override { return 0; }
  void SetCheckFlags(uint16_t) override {}
  void SetPauseMark(bool) override {}
};

void SetCheckAsYouTypeService(TCheckAsYouTypeService* service);
TCheckAsYouTypeService& GetCheckAsYouTypeService();
