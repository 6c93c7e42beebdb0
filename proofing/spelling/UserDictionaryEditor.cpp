// The word-list editor on a user dictionary of a spellchecker.
#include <filesystem>

#include "document/model/doc/Documents.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "proofing/lexicons/SpellcheckLexicon.h"
#include "proofing/spelling/BackgroundSpelling.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/spelling/Spellchecker.h"

namespace {
constexpr uint32_t kHelpContext = 20000;
}

// A negative index creates a new user dictionary and edits that. The result is false when the
// checker cannot be initialised, the index has no lexicon or the form is cancelled.
bool TSpellchecker::EditUserDictionary(int32_t index) {
  if (!Initialized && !Initialize()) return false;
  if (index < 0) {
    // The new dictionary is registered and the descriptor saved before the form opens, so
    // cancelling the form leaves it in place, without the words typed.
    AddLexicon(NewUserDictionaryPath(), lxEditableCreate);
    index = int32_t(EditableLexicons.size()) - 1;
    SaveDescriptor();
  }
  // EditableObjects runs parallel to EditableLexicons, but a slot may hold no object, hence the
  // null test.
  if (index < 0 || size_t(index) >= EditableObjects.size() || !EditableObjects[size_t(index)]) return false;
  TSpellcheckLexicon& lexicon = *EditableObjects[size_t(index)];
  TStringList words;
  words.SetSorted(true);
  for (const std::u16string& w : lexicon.Words()) words.Add(Utf16ToUtf8(w));
  const std::string name = std::filesystem::path(EditableLexicons[size_t(index)]).filename().string();
  if (!TStrLstEditForm::Execute(words, nullptr, Format(Txt(txtUserDictionaryCaption), {TFormatArg(name)}),
                                Txt(txtUserDictionaryWords), kHelpContext, false))
    return false;
  std::vector<std::u16string> edited;
  for (int i = 0; i < words.Count(); ++i) {
    const std::u16string w = Utf8ToUtf16(words[i]);
    if (w.empty()) continue;
    edited.push_back(w);
    // The checker's phrase length has to take account of entries added here.
    UpdatePhraseLength(w);
  }
  lexicon.SetWords(edited);
  // A failed save is only reported: the edited words stay in the lexicon in memory, and the result
  // is still true.
  if (!lexicon.Save()) ShowMessageBoxFmtW(Txt(txtErrorSavingSpellDictionary), Utf8ToUtf16(lexicon.Path), mkError, mbOK);
  // Stored results were made with the old word list, so they are dropped before the active
  // document is repainted.
  GetSpellcheckManager().InvalidateResults();
  if (TDoc* doc = GetActiveDoc()) RepaintSpelling(*doc);
  return true;
}
