// What the foundation needs of the spellcheck manager: whether a language
// has a spellchecker, and the languages of the installed spellcheckers.  The
// spellcheck manager registers itself when it is made; until then the null
// service knows no spellcheckers.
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
};

class NullSpellcheckService : public TSpellcheckService {
 public:
  bool HasSpellchecker(uint32_t) override { return false; }
  std::vector<uint32_t> InstalledLanguagesLastFirst() override { return {}; }
};

TSpellcheckService& GetSpellcheckService();
// Registers the service (nullptr puts the null service back).
void SetSpellcheckService(TSpellcheckService* service);
