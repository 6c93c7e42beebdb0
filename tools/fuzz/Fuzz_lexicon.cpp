// Feeds arbitrary bytes to the reader of spelling lexicons (".zlx" files
// and word lists, the user dictionaries among them) and looks words up in
// what was read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "proofing/lexicons/SpellcheckLexicon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    auto lexicon = ReadLexicon(bytes, false);
    (void)lexicon->FindWord(u"word");
    (void)lexicon->EqualRange(u"a");
  } catch (const ELexiconError&) {
  }
  return 0;
}
