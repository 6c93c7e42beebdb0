/*
 * Builds the list of languages the system can name and keeps a short history of recently used
 * ones, which the language lists show first. GetLangManager makes the one manager and runs Init,
 * which restores the history through the registered settings source; AddToHistory then keeps the
 * newest id in front, and SaveHistory writes that order back. Both lists carry the language ids in
 * their item pointers. The settings source has to be registered before the first GetLangManager
 * call, because it is asked only when the manager is made.
 */
#include "foundation/texts/LangManager.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "foundation/controls/DrawUtils.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/seams/SpellcheckService.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/input/KeyboardLayouts.h"
#include "platform/base/Locales.h"
#include "platform/base/SysUtils.h"

namespace {

// Init and SaveHistory name the history keys by single letters, so 8 entries use "A" to "H".
constexpr int kMaxRecent = 8;
constexpr uint32_t kLatin = 1142;
constexpr int kSpellcheckGlyphWidth = 16;

void* IdItem(uint32_t id) { return TList::IntToItem(static_cast<int32_t>(id)); }
uint32_t ItemId(const void* p) { return static_cast<uint32_t>(TList::ItemToInt(p)); }

std::function<TSettingsStorage*()>& SettingsSource() {
  static std::function<TSettingsStorage*()> source;
  return source;
}

const char kHistorySection[] = "LangHistory";

}  // namespace

void TLangManager::Init(TSettingsStorage* settings) {
  Languages.Clear();
  for (uint32_t p = 1; p <= 146; ++p) {
    if (p == 127) continue;
    for (uint32_t s = 1; s < 64; ++s) {
      // An id is the primary language plus 1024 times the sublanguage, such as 1142 = 118 + 1024 *
      // 1 for Latin. An unnamed sublanguage 1 is passed over, since 2 may still have a name; from
      // 2 on, the first gap ends the search for this primary language.
      const uint32_t id = p + 1024 * s;
      const std::string name = LanguageDisplayName(id);
      if (!name.empty()) {
        Languages.Add(name, IdItem(id));
        continue;
      }
      if (id == kLatin) {
        Languages.Add(Txt(txtLatin), IdItem(id));
        break;
      }
      if (s == 1) continue;
      break;
    }
  }
  Languages.Sort();

  Recent.Clear();
  const uint32_t userLang = UserDefaultLanguage();
  int32_t count = -1;
  if (settings) {
    settings->SelectSection(kHistorySection);
    // The default -1 lies outside the range 0 to 8, so a missing history can be told from a saved
    // empty one, which leaves Recent empty.
    count = settings->ReadInteger("Count", 0, kMaxRecent, -1);
  }
  if (count < 0) {
    // Every addition goes to the front, so the user's language ends up behind the spellchecker
    // languages unless it is added again as one of them.
    AddToHistory(userLang);
    for (uint32_t lang : GetSpellcheckService().InstalledLanguagesLastFirst()) AddToHistory(lang);
    return;
  }
  // Read backwards because AddToHistory inserts in front: a count of 3 adds C, B, then A, which
  // leaves A first.
  for (int32_t i = std::min(count, kMaxRecent) - 1; i >= 0; --i)
    AddToHistory(static_cast<uint32_t>(settings->ReadInteger(std::string(1, static_cast<char>('A' + i)), INT32_MIN,
                                                             INT32_MAX, static_cast<int32_t>(userLang))));
}

void TLangManager::SaveHistory(TSettingsStorage& settings) const {
  settings.SelectSection(kHistorySection);
  settings.WriteInteger("Count", Recent.Count());
  for (int i = 0; i < Recent.Count(); ++i)
    settings.WriteInteger(std::string(1, static_cast<char>('A' + i)), Recent.IntItem(i));
}

void TLangManager::AddToHistory(uint32_t id) {
  // Runs from the end so that a deletion does not shift the items still to be visited. An id
  // already present thus moves to the front instead of appearing twice.
  for (int i = Recent.Count() - 1; i >= 0; --i)
    if (ItemId(Recent[i]) == id) Recent.Delete(i);
  if (id != langNone) Recent.Insert(0, IdItem(id));
  if (Recent.Count() > kMaxRecent) Recent.SetCount(kMaxRecent);
}

std::string TLangManager::NameOf(uint32_t id) const {
  for (int i = 0; i < Languages.Count(); ++i)
    if (ItemId(Languages.Objects(i)) == id) return Languages[i];
  return "";
}

void TLangManager::FillLanguageList(TStringList& strings, bool withNone, uint32_t current) const {
  strings.Clear();
  for (int i = 0; i < Recent.Count(); ++i) strings.Add(LanguageName(ItemId(Recent[i])), Recent[i]);
  if (withNone) strings.Add(Txt(txtLanguageNone), IdItem(langNone));
  for (int i = 0; i < Languages.Count(); ++i) strings.Add(Languages[i], Languages.Objects(i));
  // The early return keeps a current language that is already listed from being added again at the
  // end.
  if (current != 0 && current != langUndefined) {
    for (int i = 0; i < strings.Count(); ++i)
      if (ItemId(strings.Objects(i)) == current) return;
    strings.Add(LanguageName(current), IdItem(current));
  }
}

void TLangManager::DrawLanguageItem(uint32_t id, TCanvas& canvas, bool separator, const TRect& r) const {
  canvas.FillRect(r);
  int32_t x = r.Left + UiMetrics.ListItemMargin;
  const int32_t glyph = ScaleByDpi(kSpellcheckGlyphWidth);
  if (GetSpellcheckService().HasSpellchecker(id)) {
    const TBitmap bmp = MakeGlyphBitmap(10, canvas.Brush.Color);
    canvas.Draw(x, (r.Top + r.Bottom - bmp.Height()) / 2, bmp);
  }
  // The name starts at the same place with or without a glyph, so the names line up.
  x += glyph + UiMetrics.ListItemMargin;
  const std::u16string name = Utf8ToUtf16(LanguageName(id));
  const TBrushStyle style = canvas.Brush.Style;
  // The clear brush leaves the background filled above untouched behind the text; the old style is
  // put back for the caller.
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.TextOutW(x, (r.Top + r.Bottom - canvas.TextExtentW(name).cy) / 2, name);
  canvas.Brush.Style = style;
  if (separator) canvas.InvertRect(Rect(r.Left, r.Bottom - 1 - UiMetrics.ThinLine, r.Right, r.Bottom - 1));
}

// Expects the bare primary language: the full id 1036 (12 + 1024) gives -1.
int TLangManager::AutoCorrectExtrasIndex(uint32_t primaryLanguage) {
  switch (primaryLanguage) {
    case 12: return 0;
    case 10: return 1;
    default: return -1;
  }
}

TLangManager* GetLangManager() {
  static std::unique_ptr<TLangManager> manager;
  if (!manager) {
    manager = std::make_unique<TLangManager>();
    manager->Init(SettingsSource() ? SettingsSource()() : nullptr);
  }
  return manager.get();
}

std::string LanguageName(uint32_t id) {
  if (id == langNone || id == langUndefined) return Txt(txtLanguageNone);
  std::string name = GetLangManager()->NameOf(id);
  if (!name.empty()) return name;
  return Format(Txt(txtUnknownLanguage), {static_cast<long long>(id)});
}

uint32_t KeyboardLayoutCodePage() {
  const uint32_t cp = LanguageAnsiCodePage(CurrentKeyboardLayout() & 0xFFFF);
  return cp ? cp : 1252;
}

void SetLangManagerSettingsSource(std::function<TSettingsStorage*()> source) { SettingsSource() = std::move(source); }
