// Interface texts: every text the program shows has a numeric id (100 to
// 2501) and is read through Txt(id) at the moment of use, so that a loaded
// language pack changes every text.  The ids are named in TextIds.h, which
// the build makes from resources/texts/*.txt (one line per text: id, name,
// English text).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/TextIds.h"

class TForm;

// The current text of an id: the language pack's when it gave one, else the
// built-in English text; "" for an id without a text.  Never null.
const char* Txt(uint16_t id);
// Points an id at another text (the language pack loader); the text must
// live until the program ends.  Ids outside 100 to 2501 are ignored.
void SetTxt(uint16_t id, const char* text);
// Puts every text back to its built-in English text.
void ResetTxts();
// True for an id that has a built-in text.
bool IsBuiltInTextId(uint16_t id);

// Reads the form data of a form being created, for each class of its chain
// (ancestors first) that has a built-in form resource (type "RCDATA", named
// after the class): the language pack's translated form text when there is
// one, else the resource.  True when at least one class had a resource.
bool LocalizeFormOnCreate(TForm* form, const std::vector<std::string>& classChain);
