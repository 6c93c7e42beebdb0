// Languages: every language the system names, the display name of a
// language id, and the user's recently used languages, which lead every
// language list.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/core/List.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/StringList.h"

class TSettingsStorage;

// The id of no language and of an undefined (mixed) language.
constexpr uint32_t langNone = 1024;
constexpr uint32_t langUndefined = 0x80000000;

class TLangManager {
 public:
  // Every language the system names, sorted by name; each item's object is
  // its language id.
  TStringList Languages;
  // Language ids, most recent first; at most 8, never langNone.
  TList Recent;

  // Builds the list of languages, then reads the recent ones from the
  // settings section "LangHistory" ("Count", then the keys "A", "B", ...,
  // "A" the most recent).  Without a history (or without settings) it
  // starts with the user's default language and the languages of the
  // installed spellcheckers.
  void Init(TSettingsStorage* settings = nullptr);
  // Writes the section "LangHistory" (at shut-down).
  void SaveHistory(TSettingsStorage& settings) const;

  // Fills a list (objects: the ids) with the recent languages, then "<none>"
  // when asked, then all languages, then the current id's name when it is
  // not 0 or undefined and not in the list yet.
  void FillLanguageList(TStringList& strings, bool withNone, uint32_t current) const;
  // Draws one item of a language list; separator under the last recent one.
  void DrawLanguageItem(uint32_t id, TCanvas& canvas, bool separator, const TRect& r) const;
  void AddToHistory(uint32_t id);
  // 0 for French, 1 for Spanish, -1 for other primary languages.
  static int AutoCorrectExtrasIndex(uint32_t primaryLanguage);
  // The display name from the list of all languages, or "".
  std::string NameOf(uint32_t id) const;
};

// The language manager, made and initialised on first use.
TLangManager* GetLangManager();
// The name shown for a language id: "<none>" for no or an undefined
// language, "<Unknown language (%d)>" for an id the system does not name.
std::string LanguageName(uint32_t id);
// The ANSI code page of the current keyboard layout's language (1252 when
// it has none).
uint32_t KeyboardLayoutCodePage();
// The open settings store the manager reads its history from when it is
// made; the settings code registers it (until then there is none).
void SetLangManagerSettingsSource(std::function<TSettingsStorage*()> source);
