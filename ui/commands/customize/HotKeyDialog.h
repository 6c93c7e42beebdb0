// The "Hot Key" dialog: one key for one thing (a symbol of the symbol
// window), typed into a key box or chosen from the unused keys.  On OK a
// key that something else holds is taken from it after a question; a
// reserved key is refused.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/forms/BaseForms.h"

class THotKey;

class THotKeyForm : public TStdDlgForm {
 public:
  // target: what the key is for, as the questions name it.
  THotKeyForm(TComponent* owner, uint32_t key, const std::string& target);
  ~THotKeyForm() override;
  const char* ClassName() const override { return "THotKeyForm"; }
  THotKey* KeyBox() const { return FKey; }
  void DlgButtonClick(TControl* sender) override;

 private:
  THotKey* FKey;
  uint32_t FInitial;
  std::string FTarget;
};

// True on OK, with the key (0 for none).
bool ExecuteHotKeyDialog(uint32_t& key, const std::string& target);
