// What the foundation needs of the spellcheck manager: whether a language
// has a spellchecker, the languages of the installed spellcheckers, and
// pausing spelling as the user types while a message box is up.  The
// spellcheck manager registers itself when it is made; until then the null
// service knows no spellcheckers and has nothing to pause.
#pragma once
#include <cstdint>
#include <vector>

class TSpellcheckService {
 public:
  virtual ~TSpellcheckService() = default;
  // True when an installed spellchecker serves the language.
  virtual bool HasSpellchecker(uint32_t langId) = 0;
  // The languages of the installed spellcheckers whose descriptors can be
  // read (read now when needed), from the last spellchecker to the first.
  virtual std::vector<uint32_t> InstalledLanguagesLastFirst() = 0;
  // True when the options exist and the spellcheck manager was created.
  virtual bool Available() = 0;
  // The spell-check flags word of the general options ("SCFlags").
  virtual uint16_t GetCheckFlags() = 0;
  virtual void SetCheckFlags(uint16_t flags) = 0;
  // The manager's pause mark: marks already shown stay, no new words are
  // checked.
  virtual void SetPauseMark(bool on) = 0;
  // The generation counter that the manager raises whenever the spelling
  // of every paragraph must be checked again (0 without a manager).
  virtual int32_t Generation() { return 0; }
  // One step of spelling as the user types on the active document (the
  // main window's spelling timer); nothing without a manager.
  virtual void BackgroundStep() {}
  // When that step next has work, in milliseconds from now (0 at once);
  // -1 when it has none until something changes.
  virtual int32_t BackgroundStepDueMs() { return -1; }
  // True when the manager's record of the word at the caret (made when the
  // spelling menu opens) is of a misspelt word.
  virtual bool MisspeltWordAtCaret() { return false; }
  // True when that record is of a word without spellchecker whose language
  // has a proofing module to download.
  virtual bool DownloadableSpellcheckerAtCaret() { return false; }
  // Records the spelling of the word at the active document's caret (the
  // status bar's refresh asks), without suggestions; an idle document
  // starts checking.
  virtual void UpdateWordAtCaret() {}
};

class NullSpellcheckService : public TSpellcheckService {
 public:
  bool HasSpellchecker(uint32_t) override { return false; }
  std::vector<uint32_t> InstalledLanguagesLastFirst() override { return {}; }
  bool Available() override { return false; }
  uint16_t GetCheckFlags() override { return 0; }
  void SetCheckFlags(uint16_t) override {}
  void SetPauseMark(bool) override {}
};

TSpellcheckService& GetSpellcheckService();
// Registers the service (nullptr puts the null service back).
void SetSpellcheckService(TSpellcheckService* service);
