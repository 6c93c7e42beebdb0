/*
 * Runs a floating window that looks for style problems in the active document: words repeated too
 * close together, words used too often, and overlong sentences, on one page each. The repetition
 * and sentence searches collect the document's words or sentences afresh on a click and select
 * what they find. The frequency page turns the document's cached word table into FItems, which
 * FillList sorts and copies into the list box, so a row number is also an index into FItems.
 * Options live in the shared settings and the word lists in data kept per language; a change to
 * either must reach the list through UpdateFrequencies or ResortFrequencies. A single form exists
 * at a time, created by the command at the end and reached through gForm.
 */
#include "ui/proofing/overused/OverusedWordsForm.h"

#include <algorithm>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/editing/statistics/WordFrequencies.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/WordListServices.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/TextCase.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/OverusedWordsData.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/DialogFocus.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/TextFit.h"
#include "platform/input/App.h"
#include "platform/input/Keys.h"
#include "platform/system/Clipboard.h"
#include "proofing/overused/FrequencyGroups.h"
#include "proofing/overused/Repetitions.h"
#include "proofing/spelling/SpellWords.h"
#include "proofing/spelling/WordForms.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/SystemInfo.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/proofing/completion/WordCompletionCommands.h"

namespace {

constexpr uint32_t kHelpContext = 20030;
// Bits of the "Flags" setting the frequency list uses.
constexpr uint32_t owAlphabetical = 0x04, owUnwantedToTop = 0x08, owGroupForms = 0x10, owNumerals = 0x20,
                   owPhrases = 0x40;
// The bits a listing depends on (the sort order only sorts it again).
constexpr uint32_t owListingBits = owUnwantedToTop | owGroupForms | owNumerals | owPhrases;
// The hints of the buttons over the frequency list, in their order.
constexpr uint16_t kListButtonHints[6] = {txtOwSortAlphabetical, txtOwSortFrequency,  txtOwUnwantedToTop,
                                          txtOwGroupInflected,   txtOwReportNumerals, txtOwReportPhrases};
constexpr TColor kUnwantedColor = 0x0000FF;  // red
// Longer lines of the unwanted words are not kept.
constexpr size_t kMaxUnwantedLength = 255;

// Strips blanks and tabs but no other white space. A text of nothing else gives an empty string,
// which the callers take as "no word".
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The words of an item's text ("a / b" for a group).
std::vector<std::string> SplitLabel(const std::string& text) {
  // The result has at least one element: a text without the separator comes back whole, and an
  // empty text gives one empty word. For "a / b" the separator is found at 1 and the next word
  // starts at 4.
  std::vector<std::string> words;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(" / ", start);
    words.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return words;
    start = at + 3;
  }
}

// A count with the locale's thousands separator.
std::string GroupedCount(int32_t count) {
  // The count is widened to 64 bits before it is negated, because the smallest 32-bit number has
  // no positive counterpart in 32 bits.
  std::string digits = std::to_string(count < 0 ? -static_cast<int64_t>(count) : count);
  const std::string& separator = FormatSettings().ThousandSeparator;
  // Works from the right, so an insertion doesn't shift the places still to come. With 1234567 the
  // separator goes in at 4 and then at 1, giving 1,234,567; at 1 the loop ends, so no separator
  // lands in front of the first digit.
  for (size_t at = digits.size(); at > 3;) {
    at -= 3;
    digits.insert(at, separator);
  }
  return (count < 0 ? "-" : "") + digits;
}

// Every word table: the open documents' and the Vedovo Ruda's (when it is
// loaded).
std::vector<TDoc*> WordTableDocs() {
  std::vector<TDoc*> docs = GetDocDispatcher().OpenDocuments();
  // The active document is added when the dispatcher doesn't list it, and the search before each
  // addition keeps a document from appearing twice.
  if (TDoc* doc = GetActiveDoc(); doc && std::find(docs.begin(), docs.end(), doc) == docs.end()) docs.push_back(doc);
  TClipboardManager& clipboard = GetClipboardManager();
  if (clipboard.VedovoRudaLoaded()) {
    TDoc* vr = &clipboard.GetVedovoRuda().ClipDoc();
    if (std::find(docs.begin(), docs.end(), vr) == docs.end()) docs.push_back(vr);
  }
  return docs;
}

// The word tables are counted again when next asked (the unwanted words
// changed).
void ForgetWordTables() {
  for (TDoc* doc : WordTableDocs()) DocInfo(*doc).WordFrequencyCache.reset();
}

// The unwanted mark of a word or phrase in every word table; a phrase seen
// once was kept only for the mark and goes with it.
void MarkUnwantedInTables(const std::string& text, bool unwanted) {
  for (TDoc* doc : WordTableDocs()) {
    TWordFrequencyCache* cache = DocInfo(*doc).WordFrequencyCache.get();
    if (!cache) continue;
    int at = 0;
    // Find may settle on an entry that is not spelled exactly like the text, so the spelling is
    // compared again before the mark is changed.
    if (!cache->Entries.Find(text, at) || cache->Entries[at] != text) continue;
    // The object slot of an entry holds no pointer but a number: the index in Occurrences where
    // the word's run of places begins. It is checked against the size before use.
    const intptr_t run = reinterpret_cast<intptr_t>(cache->Entries.Objects(at));
    if (run < 0 || static_cast<size_t>(run) >= cache->Occurrences.size()) continue;
    TWordOccurrence& first = cache->Occurrences[static_cast<size_t>(run)];
    first.Word.Listed = unwanted ? 1 : 0;
    // Just the entry is deleted. Its record stays in Occurrences, so the run indexes held by the
    // other entries and by the form's FItems remain right.
    if (!unwanted && first.Word.Phrase && first.Count <= 1) cache->Entries.Delete(at);
  }
}

// The glyphs of the buttons over the frequency list.
void PaintListGlyph(int index, TCanvas& c, const TRect& r) {
  // Glyphs are drawn on a grid of units, an eighth of the shorter side but at least 2 pixels, in a
  // box six units wide centred on the button. For a 20 by 20 area the unit is 2 and the box starts
  // 4 pixels from the left and top.
  const int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
  const int32_t u = std::max(2, std::min(w, h) / 8);
  const int32_t left = r.Left + w / 2 - 3 * u, top = r.Top + h / 2 - 3 * u;
  const TColor ink = 0x404040;
  auto bar = [&](int32_t x, int32_t y, int32_t length, TColor color) {
    c.Brush = TBrushSpec{color};
    c.FillRect(TRect{x, y, x + length, y + u});
  };
  switch (index) {
    case 0:    // A over Z, an arrow down beside them
    case 1: {  // bars getting shorter
      if (index == 1) {
        for (int i = 0; i < 3; ++i) bar(left, top + 2 * i * u + u / 2, 6 * u - 2 * i * u, ink);
        break;
      }
      TFontSpec font = c.Font;
      font.Name = "Arial";
      font.Height = -std::max(7, 3 * u);
      font.Style = fsBold;
      font.Color = ink;
      c.Font = font;
      // The letters are drawn with a clear brush so that their background doesn't paint over the
      // button. The brush must be solid again before the bars that follow.
      c.Brush.Style = TBrushStyle::bsClear;
      c.TextOut(left - u, top - u, "A");
      c.TextOut(left - u, top + 2 * u, "Z");
      c.Brush.Style = TBrushStyle::bsSolid;
      // The arrow is built from one-unit rows: three for the shaft, a row three units wide for the
      // head and a single unit for the tip.
      bar(left + 4 * u, top, u, ink);
      bar(left + 4 * u, top + u, u, ink);
      bar(left + 4 * u, top + 2 * u, u, ink);
      bar(left + 3 * u, top + 3 * u, 3 * u, ink);
      bar(left + 4 * u, top + 4 * u, u, ink);
      break;
    }
    case 2:  // the red item on top
      bar(left, top, 6 * u, kUnwantedColor);
      bar(left, top + 2 * u, 6 * u, ink);
      bar(left, top + 4 * u, 6 * u, ink);
      break;
    case 3:  // three forms joined by a bracket
      c.Brush = TBrushSpec{ink};
      c.FillRect(TRect{left, top, left + u, top + 5 * u});
      for (int i = 0; i < 3; ++i) bar(left, top + 2 * i * u, 6 * u - i * u, ink);
      break;
    case 4: {  // digits
      TFontSpec font = c.Font;
      font.Name = "Arial";
      font.Height = -std::max(8, 4 * u);
      font.Style = fsBold;
      font.Color = ink;
      c.Font = font;
      c.Brush.Style = TBrushStyle::bsClear;
      c.TextOut(left - u / 2, top, "12");
      c.Brush.Style = TBrushStyle::bsSolid;
      break;
    }
    default:  // two words under one line
      bar(left, top + u, 2 * u, ink);
      bar(left + 3 * u, top + u, 3 * u, ink);
      bar(left, top + 3 * u, 6 * u, ink);
      bar(left, top + 5 * u, 6 * u, 0xA0A0A0);
      break;
  }
}

// Set by the form's constructor and cleared by its destructor, so it is null exactly while no form
// exists. The command relies on this to decide whether to create one.
TOverusedWordsForm* gForm = nullptr;

// The settings of the analysis (the defaults before the options exist).
TOverusedWordsSettings& Settings() {
  // The fallback is static because a reference is handed out: callers write their changes straight
  // into the result, and without the options those changes last until the program ends.
  static TOverusedWordsSettings fallback{0x5B, 15, 25};
  TOptionsHolder* options = GetOptionsHolder();
  return options ? options->OverusedWords : fallback;
}

// Null when there are no options or they have no data for the language, so callers must test the
// result. The lookup maps are built on the first request; code that edits the word lists
// afterwards has to call BuildLookupData itself.
TOverusedWords_LangData* LangData(int32_t language) {
  TOptionsHolder* options = GetOptionsHolder();
  TOverusedWords_LangData* data = options ? options->GetOverusedWordsData(static_cast<uint32_t>(language)) : nullptr;
  if (data && !data->LookupBuilt) data->BuildLookupData();
  return data;
}

// Both orders are tried, so a pair stored as "a,b" also covers b followed by a. The entry must be
// joined by a bare comma, the form in which IgnorePair and TidyWordListLine write it.
bool PairListed(const TOverusedWords_LangData& data, const std::u16string& a, const std::u16string& b) {
  const std::string one = Utf16ToUtf8(a) + "," + Utf16ToUtf8(b), two = Utf16ToUtf8(b) + "," + Utf16ToUtf8(a);
  return data.UserWords1.IndexOf(one) >= 0 || data.UserWords1.IndexOf(two) >= 0;
}

// The rules of the repetitions with the settings and the language data.
TRepetitionRules Rules() {
  TRepetitionRules rules;
  // The flags are copied into the rule below, so one search uses the same options from start to
  // end.
  const uint32_t flags = Settings().Flags;
  rules.MinDistance = std::clamp(Settings().MinDistance, 1, 500);
  rules.Related = [flags](const TTextWord& a, const TTextWord& b) {
    // Equal words are related whatever the options say. This test comes first as it needs neither
    // language data nor conversion.
    if (SameNoCase(a.Text, b.Text)) return true;
    // The language of the first word decides for both. Without data for it the built-in word forms
    // still work, while the group and homophone maps are skipped.
    TOverusedWords_LangData* data = LangData(a.Language);
    const std::string ua = Utf16ToUtf8(a.Text), ub = Utf16ToUtf8(b.Text);
    if (flags & owInflectedForms) {
      if (AreWordForms(a.Text, b.Text, a.Language)) return true;
      if (data && data->SameGroup(ua, ub, data->GroupMap1)) return true;
    }
    if ((flags & owHomophones) && data &&
        (data->SameGroup(ua, ub, data->HomophoneMap) || data->SameGroup(ua, ub, data->GroupMap2)))
      return true;
    return false;
  };
  return rules;
}

}  // namespace

// The global is cleared before the deletion, so nothing that runs during the destruction can reach
// the dying form through it. Calling this with no form is harmless, since deleting null does
// nothing.
void FreeOverusedWordsForm() {
  TOverusedWordsForm* form = gForm;
  gForm = nullptr;
  delete form;
}

// Fetches the controls by name, loads them from the settings and connects the handlers. The order
// matters: the list buttons are placed by the bounds of the list box, and ShowTab comes last
// because it ends in UpdateControls, which uses the controls fetched before it.
TOverusedWordsForm::TOverusedWordsForm(TComponent* owner)
    : TFloatingNonModalForm(owner, DialogFormChain("TOverusedWordsForm")) {
  gForm = this;
  SetHelpContext(kHelpContext);
  SetStayOnTop(true);
  const char* tabs[3] = {"RepTabBtn", "FreqTabBtn", "LongTabBtn"};
  const char* panels[3] = {"RepPanel", "FreqPanel", "LongPanel"};
  for (int i = 0; i < 3; ++i) {
    FTabs[i] = FormPart<TRadioButton>(this, tabs[i]);
    FPanels[i] = FormPart<TPanel>(this, panels[i]);
    SetPageSelector(FTabs[i], FPanels[i]);
    FTabs[i]->OnClick = [this, i](TControl*) { ShowTab(i); };
  }
  FInflected = FormPart<TCheckBox>(this, "InflChkBx");
  FHomophones = FormPart<TCheckBox>(this, "HomChkBx");
  FDistance = FormPart<TUpDownEdit>(this, "DistEdt");
  FSentSize = FormPart<TUpDownEdit>(this, "SentEdt");
  FIgnore = FormPart<TButton>(this, "IgnoreBtn");
  FResume = FormPart<TButton>(this, "ResumeBtn");
  FPrevOcc = FormPart<TButton>(this, "PrevOccBtn");
  FNextOcc = FormPart<TButton>(this, "NextOccBtn");
  FSelAll = FormPart<TButton>(this, "SelAllBtn");
  FFreqList = FormPart<TListBox>(this, "FreqLstBx");
  FFreqList->Style = TListBoxStyle::lbOwnerDrawFixed;
  FFreqList->OnDrawItem = [this](TListBox*, int index, const TRect& rect, uint32_t state) {
    DrawItem(index, rect, state);
  };
  // The six buttons of the list's command bar, right-aligned over it.
  {
    const int32_t size = 20, gap = 1;
    // The six buttons and five gaps take 6 * 20 + 5 = 125 pixels. With the list ending at 400 the
    // first button starts at 275 and the last one at 380, so its right edge meets that of the
    // list.
    int32_t x = FFreqList->Left() + FFreqList->Width() - 6 * size - 5 * gap;
    for (int i = 0; i < 6; ++i) {
      auto* button = new TCommandBarButton(this);
      button->Name = "ListBtn" + std::to_string(i + 1);
      button->SetParent(FPanels[1]);
      button->SetBounds(x, FFreqList->Top() - size - 1, size, size);
      button->Hint = Txt(kListButtonHints[i]);
      button->ShowHint = true;
      button->CustomGlyphPainter = [i](TCommandBarButton*, TCanvas& canvas, const TRect& area) {
        PaintListGlyph(i, canvas, area);
      };
      button->OnClick = [this, i](TControl*) { ListButtonClick(i); };
      FListButtons[i] = button;
      x += size + gap;
    }
  }
  FAbortLbl = FormPart<TLabel>(this, "AbortLbl");
  TOverusedWordsSettings& settings = Settings();
  // Whole numbers of words: no implied decimals.
  FDistance->Min = 1;
  FDistance->Max = 500;
  FDistance->Increment = 1;
  // Stored values are brought into the range of the box first, as the settings may hold a number
  // outside it.
  FDistance->SetValue(std::clamp(settings.MinDistance, 1, 500));
  FSentSize->Min = 2;
  FSentSize->Max = 500;
  FSentSize->Increment = 1;
  FSentSize->SetValue(std::clamp(settings.SentSize, 2, 500));
  FInflected->SetChecked(settings.Flags & owInflectedForms);
  FHomophones->SetChecked(settings.Flags & owHomophones);
  // Check boxes write to the settings at once, and the next search reads them there. The two
  // number boxes are different: their values are checked and stored when a search starts.
  FInflected->OnClick = [this](TControl*) {
    TOverusedWordsSettings& s = Settings();
    s.Flags = FInflected->Checked() ? s.Flags | owInflectedForms : s.Flags & ~uint32_t(owInflectedForms);
  };
  FHomophones->OnClick = [this](TControl*) {
    TOverusedWordsSettings& s = Settings();
    s.Flags = FHomophones->Checked() ? s.Flags | owHomophones : s.Flags & ~uint32_t(owHomophones);
  };
  FormPart<TButton>(this, "RepPrevBtn")->OnClick = [this](TControl*) { FindRepetition(false); };
  FormPart<TButton>(this, "RepNextBtn")->OnClick = [this](TControl*) { FindRepetition(true); };
  FIgnore->OnClick = [this](TControl*) { IgnorePair(); };
  FIgnoreList = FormPart<TButton>(this, "IgnoreListBtn");
  FInflCustom = FormPart<TButton>(this, "InflCustomBtn");
  FHomCustom = FormPart<TButton>(this, "HomCustomBtn");
  FIgnoreList->OnClick = [this](TControl*) { EditWordList(owlIgnoredPairs); };
  FInflCustom->OnClick = [this](TControl*) { EditWordList(owlInflectedForms); };
  FHomCustom->OnClick = [this](TControl*) { EditWordList(owlHomophones); };
  FormPart<TButton>(this, "LongPrevBtn")->OnClick = [this](TControl*) { FindOverlongSentence(false); };
  FormPart<TButton>(this, "LongNextBtn")->OnClick = [this](TControl*) { FindOverlongSentence(true); };
  FResume->OnClick = [this](TControl*) {
    // The flag has to be cleared first, because UpdateFrequencies returns at once while it is set.
    FAborted = false;
    UpdateFrequencies(true);
  };
  FPrevOcc->OnClick = [this](TControl*) { SelectOccurrence(false); };
  FNextOcc->OnClick = [this](TControl*) { SelectOccurrence(true); };
  FSelAll->OnClick = [this](TControl*) { SelectAllOccurrences(); };
  FFreqList->OnDblClick = [this](TControl*) { SelectAllOccurrences(); };
  FFreqList->OnClick = [this](TControl*) { UpdateControls(); };
  FUnwantedBtn = FormPart<TButton>(this, "UnwantedBtn");
  FAddUnwanted = FormPart<TButton>(this, "AddUnwantedBtn");
  FRemoveUnwanted = FormPart<TButton>(this, "RemoveUnwantedBtn");
  FAddUnwanted->Hint = Txt(txtOwAddUnwantedHint);
  FRemoveUnwanted->Hint = Txt(txtOwRemoveUnwantedHint);
  FAddUnwanted->ShowHint = FRemoveUnwanted->ShowHint = true;
  FUnwantedBtn->OnClick = [this](TControl*) { EditUnwantedWords(); };
  FAddUnwanted->OnClick = [this](TControl*) { SetSelectedUnwanted(true); };
  FRemoveUnwanted->OnClick = [this](TControl*) { SetSelectedUnwanted(false); };
  FListMenu = new TPopupMenu(this);
  {
    auto item = std::make_unique<TMenuItem>();
    item->SetCaption(Txt(txtOwSendToClipboard));
    item->OnClick = [this](TMenuItem*) { SendToClipboard(); };
    FListMenu->Items()->Add(std::move(item));
  }
  FFreqList->OnMouseUp = [this](TControl*, TMouseButton button, TShiftState, int32_t x, int32_t y) {
    // The menu has a single command, which copies the list, so it doesn't come up over an empty
    // one.
    if (button != TMouseButton::mbRight || FItems.empty()) return;
    const TPoint at = FFreqList->ClientToScreen(TPoint{x, y});
    FListMenu->Popup(at.X, at.Y);
  };
  // Closing hides the form and keeps it alive. The command shows the same form again, with its
  // page and list as they were.
  FormPart<TButton>(this, "CloseBtn")->OnClick = [this](TControl*) { Hide(); };
  ShowTab(0);
}

TOverusedWordsForm::~TOverusedWordsForm() {
  if (gForm == this) gForm = nullptr;
}

void TOverusedWordsForm::ShowTab(int tab) {
  // The page is stored before UpdateFrequencies is called, since that method does nothing unless
  // the frequency page is the current one.
  FTab = std::clamp(tab, 0, 2);
  for (int i = 0; i < 3; ++i) {
    FTabs[i]->SetChecked(i == FTab);
    FPanels[i]->SetVisible(i == FTab);
  }
  if (FTab == 1) UpdateFrequencies();
  UpdateControls();
}

// Sets what is enabled, visible and pressed purely from the form's fields and the settings. It
// changes neither of them, so it can be called after any step, and the methods that change
// FPairShown, FAborted or FItems end by calling it.
void TOverusedWordsForm::UpdateControls() {
  FIgnore->SetEnabled(FPairShown);
  FFreqList->SetVisible(!FAborted);
  FAbortLbl->SetVisible(FAborted);
  FResume->SetVisible(FAborted);
  const bool items = !FAborted && !FItems.empty();
  FPrevOcc->SetEnabled(items);
  FNextOcc->SetEnabled(items);
  FSelAll->SetEnabled(items);
  FUnwantedBtn->SetEnabled(!FAborted);
  // "+" while no word of the selected item is unwanted, "-" while one is.
  bool listed = false;
  // The list box may have no selected row or, while the list is being rebuilt, one that FItems no
  // longer has, so the index is checked against both ends.
  const int index = FFreqList->ItemIndex();
  const bool selected = items && index >= 0 && index < static_cast<int>(FItems.size());
  if (selected)
    if (TOverusedWords_LangData* data = LangData(FListLanguage))
      for (const std::string& word : SplitLabel(FItems[static_cast<size_t>(index)].Text))
        listed = listed || data->UserWords2.IndexOf(word) >= 0;
  FAddUnwanted->SetEnabled(selected && !listed);
  FRemoveUnwanted->SetEnabled(selected && listed);
  // The pressed look shows the listing options.
  const uint32_t flags = Settings().Flags;
  // The first two buttons show one bit from both sides, so exactly one of them is down. The order
  // here must match that of the hints, the glyphs and ListButtonClick.
  const bool down[6] = {(flags & owAlphabetical) != 0, (flags & owAlphabetical) == 0, (flags & owUnwantedToTop) != 0,
                        (flags & owGroupForms) != 0,   (flags & owNumerals) != 0,     (flags & owPhrases) != 0};
  for (int i = 0; i < 6; ++i) {
    const uint8_t state = down[i] ? btDown : btNormal;
    // A button is repainted just when its state changes, which keeps the frequent calls of this
    // method cheap.
    if (FListButtons[i]->State != state) {
      FListButtons[i]->State = state;
      FListButtons[i]->Invalidate();
    }
  }
}

void TOverusedWordsForm::ListButtonClick(int index) {
  TOverusedWordsSettings& settings = Settings();
  switch (index) {
    case 0:
    case 1: {
      const uint32_t flags = index == 0 ? settings.Flags | owAlphabetical : settings.Flags & ~owAlphabetical;
      // Clicking the sort button that is already down changes nothing, so the list isn't filled
      // again.
      if (flags == settings.Flags) break;
      settings.Flags = flags;
      ResortFrequencies();
      break;
    }
    case 2:
    case 3:
    case 4:
    case 5:
      // Relies on the four option bits being consecutive and in button order: button 2 flips 0x08,
      // button 3 0x10, button 4 0x20 and button 5 0x40. These bits are part of the listing key, so
      // UpdateFrequencies sees the change and rebuilds the list; the sort bit is not, which is why
      // it goes through ResortFrequencies.
      settings.Flags ^= owUnwantedToTop << (index - 2);
      UpdateFrequencies();
      break;
    default: return;
  }
  UpdateControls();
}

void TOverusedWordsForm::DrawItem(int index, const TRect& rect, uint32_t state) {
  // A paint can arrive while FItems is already empty and the list box still has its rows, so rows
  // without an item are left undrawn.
  if (index < 0 || index >= static_cast<int>(FItems.size())) return;
  const TItem& item = FItems[static_cast<size_t>(index)];
  DrawFrequencyRow(FFreqList->Canvas(), rect, item.Text, item.Count, item.Unwanted, (state & odSelected) != 0);
}

// Turns the caret or the pair shown last into a starting word, lets the free function of the same
// name search from there, and selects the two occurrences it finds. True when a pair was found;
// FPairShown then allows IgnorePair and tells the next call where to go on.
bool TOverusedWordsForm::FindRepetition(bool forward) {
  TDoc* doc = GetActiveDoc();
  if (!doc) return false;
  if (!FDistance->Validate()) {
    FDistance->SetFocus();
    return false;
  }
  Settings().MinDistance = FDistance->Value();
  const std::vector<TTextWord> words = CollectTextWords(*doc);
  // The walk starts at the caret: Next after the word the caret is in
  // (unless at its start), Previous at the start of that word, or of the
  // pair shown last.
  const TTextPos caret = DocSelection(*doc).HasSelection() && FPairShown && !forward
                             ? DocSelection(*doc).Selection->GetItem(0)->Start.Pos
                             : DocSelection(*doc).Caret.Pos;
  // After the loop, from is the first word that ends behind the caret. For a word from 10 to 15, a
  // caret at 12 stops on it and Next then steps over it; a caret at 10 keeps it as the start, and
  // one at 15 has already passed it.
  size_t from = 0;
  while (from < words.size() &&
         (words[from].Par < caret.Par || (words[from].Par == caret.Par && words[from].End <= caret.Offset)))
    ++from;
  if (forward && from < words.size() && words[from].Par == caret.Par && words[from].Start < caret.Offset) ++from;
  if (forward && DocSelection(*doc).HasSelection() && FPairShown) {
    // After the pair shown: from the word after its first word.
    const TTextPos start = DocSelection(*doc).Selection->GetItem(0)->Start.Pos;
    from = 0;
    // Using "not after" for the start steps over the first word of the pair itself. Otherwise Next
    // would begin with that word and find the same pair again.
    while (from < words.size() &&
           (words[from].Par < start.Par || (words[from].Par == start.Par && words[from].Start <= start.Offset)))
      ++from;
  }
  TRepetition found;
  const TRepetitionRules rules = [&] {
    TRepetitionRules r = Rules();
    // The ignored pairs are looked up during the search, by the language passed in, so a pair just
    // added by IgnorePair counts from the next click on.
    r.IgnoredPair = [](const std::u16string& a, const std::u16string& b, int32_t language) {
      TOverusedWords_LangData* data = LangData(language);
      return data && PairListed(*data, a, b);
    };
    return r;
  }();
  // This must come after the starting word is worked out, because the code above reads the old
  // value to tell a pair shown earlier from any other selection. The leading colons pick the free
  // function rather than this method.
  FPairShown = ::FindRepetition(words, from, forward, rules, found);
  if (!FPairShown) {
    UpdateControls();
    ShowMessageBox(Txt(txtOwNoRepetitions), mkInformation, mbOK);
    return false;
  }
  const TTextWord &a1 = words[found.First1], &b1 = words[found.Last1], &a2 = words[found.First2],
                  &b2 = words[found.Last2];
  // Two ranges, the first pair's first (a range added goes before the
  // kept ones).
  DocSelection(*doc).SetSelection(a2.Par, a2.Start, b2.Par, b2.End, 2);
  DocSelection(*doc).BeginMultiSelection();
  DocSelection(*doc).SetSelection(a1.Par, a1.Start, b1.Par, b1.End, 4);
  FPairLanguage = a1.Language;
  // The texts are read back from the selected ranges and kept, so IgnorePair can store the pair
  // even when the selection has changed since.
  std::u16string t1, t2;
  DocText(*doc).GetRangeText(*DocSelection(*doc).Selection->GetItem(0), 0, t1);
  DocText(*doc).GetRangeText(*DocSelection(*doc).Selection->GetItem(DocSelection(*doc).Selection->Count() - 1), 0, t2);
  FPair1 = NormalizeQuotes(t1);
  FPair2 = NormalizeQuotes(t2);
  // The caret position is set for a document without a window too. Placing it on the screen,
  // scrolling and repainting need a window and are left out when there is none.
  DocSelection(*doc).Caret = TCaretPos{MakePos(a1.Par, a1.Start), 0, 0};
  if (DocState(*doc).Window) {
    DocSelection(*doc).PlaceCaretAt(MakePos(a1.Par, a1.Start), 0);
    DocSelection(*doc).ScrollCaretIntoView(0);
    DocState(*doc).Window->InvalidateAll();
  }
  UpdateControls();
  MarkUiDirty();
  return true;
}

void TOverusedWordsForm::IgnorePair() {
  if (!FPairShown) return;
  if (TOverusedWords_LangData* data = LangData(FPairLanguage)) {
    // The pair is stored in the order in which it stands in the document, which is enough because
    // PairListed tries both. The lookup data is rebuilt as the word lists have changed.
    data->UserWords1.Add(Utf16ToUtf8(FPair1) + "," + Utf16ToUtf8(FPair2));
    data->BuildLookupData();
  }
  // The selection shrinks to the caret, which the search left at the start of the first word. With
  // FPairShown cleared, Next starts from that same word again, so a different pair beginning with
  // it can still be found.
  if (TDoc* doc = GetActiveDoc())
    DocSelection(*doc).SetSelection(DocSelection(*doc).Caret.Pos.Par, DocSelection(*doc).Caret.Pos.Offset,
                                    DocSelection(*doc).Caret.Pos.Par, DocSelection(*doc).Caret.Pos.Offset, 2);
  FPairShown = false;
  UpdateControls();
}

namespace {

// The words of a list line (split at commas, not trimmed).
std::vector<std::string> SplitAtCommas(const std::string& line) {
  // Empty parts are kept: "a,,b" gives three parts with an empty one in the middle, and "a," gives
  // two. WordListEntryValid needs them to refuse such lines.
  std::vector<std::string> words;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    words.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return words;
    start = comma + 1;
  }
}

// The help text under the editor's edit line: the controls below it move
// down to make room, and the dialog grows by as much.
void AddWordListHelp(TStrLstEditForm* dialog, const std::string& text) {
  auto* help = new TLabel(dialog);
  help->Name = "HelpLbl";
  help->SetParent(dialog);
  help->SetCaption(text);
  // The small bitmap is never shown. It lends a canvas on which the text can be measured in the
  // label's font before the label is given its size.
  TBitmap scratch(4, 4);
  TCanvas& canvas = scratch.Canvas();
  canvas.Font = help->Font();
  int32_t lines = 1, widest = 0;
  for (size_t from = 0;;) {
    // Lines end at a carriage return. For the last line the end is npos, and substr cuts the
    // resulting huge length down to what is left.
    const size_t end = text.find('\r', from);
    widest = std::max(widest, canvas.TextWidth(std::string_view(text).substr(from, end - from)));
    if (end == std::string::npos) break;
    ++lines;
    from = end + 1;
  }
  TControl* edit = dialog->StrEdt();
  const int32_t below = edit->Top() + edit->Height(), top = below + 4;
  const int32_t height = lines * canvas.TextHeight("Ag") + 2;
  // The extra 8 pixels are the gap of 4 above the label and another 4 below it. If the edit line
  // ends at 50 and the label is 15 high, the label covers 54 to 69 and the controls below move
  // down by 23.
  const int32_t shift = height + 8;
  for (int i = 0; i < dialog->ControlCount(); ++i)
    if (TControl* c = dialog->Controls(i); c != help && c->Top() >= below)
      c->SetBounds(c->Left(), c->Top() + shift, c->Width(), c->Height());
  help->SetBounds(edit->Left(), top, std::max(widest + 4, dialog->ClientWidth() - 2 * edit->Left()), height);
  // The width grows when the text needs it and never shrinks, while the height grows by exactly
  // the distance the controls were moved.
  dialog->SetClientSize(std::max(dialog->ClientWidth(), edit->Left() + widest + 8), dialog->ClientHeight() + shift);
}

}  // namespace

// An ignored pair needs exactly two words, a group two or more. So "a,b" fits both kinds and
// "a,b,c" just the groups, while "a, ,b" and "a," fit neither.
bool WordListEntryValid(const std::string& entry, int kind) {
  const std::string line = Trim(entry);
  if (line.empty() || line.back() == ',') return false;
  const std::vector<std::string> words = SplitAtCommas(line);
  for (const std::string& word : words)
    if (Trim(word).empty()) return false;
  return kind == owlIgnoredPairs ? words.size() == 2 : words.size() >= 2;
}

// Brings a line into one standard form, so that equal entries become equal strings and the caller
// can drop duplicates. As a group, "b, a ,B" becomes "a,b". Fewer than two words left gives an
// empty string, which the caller doesn't store.
std::string TidyWordListLine(const std::string& line, int kind) {
  std::vector<std::u16string> words;
  for (const std::string& word : SplitAtCommas(Trim(line)))
    if (const std::string w = Trim(word); !w.empty()) words.push_back(Utf8ToUtf16(w));
  std::stable_sort(words.begin(), words.end(),
                   [](const std::u16string& a, const std::u16string& b) { return CompareNoCase(a, b) < 0; });
  // A group needs a word once, but an ignored pair may name the same word twice: "the,the" means
  // that the repetition of this very word is ignored.
  if (kind != owlIgnoredPairs)
    words.erase(std::unique(words.begin(), words.end(),
                            [](const std::u16string& a, const std::u16string& b) { return CompareNoCase(a, b) == 0; }),
                words.end());
  if (words.size() < 2) return std::string();
  std::string out;
  for (const std::u16string& word : words) out += (out.empty() ? "" : ",") + Utf16ToUtf8(word);
  return out;
}

// Picks the language whose lists are edited: that of the pair on show, then that of the typing
// format at the caret, then that of the text just before the caret, and 1033 when none of these
// gives a positive value. At the start of a paragraph the offset stays at 0.
int32_t TOverusedWordsForm::WordListLanguage() const {
  if (FPairShown && FPairLanguage > 0) return FPairLanguage;
  TDoc* doc = GetActiveDoc();
  if (!doc) return 1033;
  int32_t language = DocFormats(*doc).TypingFormat[cpLanguage];
  if (language == UndefinedProp || language <= 0)
    language = DocFormats(*doc).GetLanguageAt(DocSelection(*doc).Caret.Pos.Par,
                                              std::max(0, DocSelection(*doc).Caret.Pos.Offset - 1));
  return language > 0 ? language : 1033;
}

void TOverusedWordsForm::EditWordList(int kind) {
  if (kind < owlIgnoredPairs || kind > owlHomophones) return;
  const int32_t language = WordListLanguage();
  TOverusedWords_LangData* data = LangData(language);
  if (!data) return;
  // A reference into the language data: clearing and filling it further down changes the real
  // list. It must not become a copy.
  TStringList& target = kind == owlIgnoredPairs     ? data->UserWords1
                        : kind == owlInflectedForms ? data->UserGroups1
                                                    : data->UserGroups2;
  // Indexed by kind, like the captions and labels below, so the three tables and the list kinds
  // must keep the same order.
  constexpr uint16_t helps[3] = {txtOwIgnoredPairsHelp, txtOwInflectedFormsHelp, txtOwHomophonesHelp};
  const size_t k = static_cast<size_t>(kind);
  TStringList list;
  // The dialog works on a copy, so leaving it without confirming keeps the stored list as it was.
  list.Assign(target);
  const std::string caption = Format(TextPart(Txt(txtOwWordListCaptions), k), {CompletionLanguageName(language)});
  const std::string help = Txt(helps[k]);
  if (!TStrLstEditForm::Execute(
          list, nullptr, caption, TextPart(Txt(txtOwWordListLabels), k), kHelpContext, false,
          [kind](const std::string& text) { return WordListEntryValid(text, kind); }, nullptr,
          [&help](TStrLstEditForm* dialog) { AddWordListHelp(dialog, help); }))
    return;
  target.Clear();
  for (int i = 0; i < list.Count(); ++i)
    if (const std::string line = TidyWordListLine(list[i], kind); !line.empty() && target.IndexOf(line) < 0)
      target.Add(line);
  data->BuildLookupData();
  // The groups of the frequency list may have changed with them.
  if (kind == owlInflectedForms) FKeyValid = false;
  UpdateControls();
}

bool TOverusedWordsForm::FindOverlongSentence(bool forward) {
  TDoc* doc = GetActiveDoc();
  if (!doc) return false;
  if (!FSentSize->Validate()) {
    FSentSize->SetFocus();
    return false;
  }
  Settings().SentSize = FSentSize->Value();
  const std::vector<TSentenceSpan> sentences = CollectSentences(*doc);
  TTextPos from = DocSelection(*doc).Caret.Pos;
  if (DocSelection(*doc).HasSelection()) {
    const TTextRange& r = *DocSelection(*doc).Selection->GetItem(0);
    // Next goes on from the end of the selection and Previous from its start, so a sentence
    // selected by the last search is not where the new one begins.
    from = forward ? r.End.Pos : r.Start.Pos;
  }
  const int32_t at = ::FindOverlongSentence(sentences, from.Par, from.Offset, forward, FSentSize->Value());
  // A negative index means that no sentence in this direction is long enough; the selection is
  // then left alone.
  if (at < 0) {
    ShowMessageBox(Txt(txtOwNoOverlong), mkInformation, mbOK);
    return false;
  }
  const TSentenceSpan& s = sentences[static_cast<size_t>(at)];
  DocSelection(*doc).SetSelection(s.Par, s.Start, s.Par, s.End, 2);
  if (DocState(*doc).Window) {
    DocSelection(*doc).PlaceCaretAt(MakePos(s.Par, s.End), 0);
    DocSelection(*doc).ScrollCaretIntoView(0);
    DocState(*doc).Window->InvalidateAll();
  }
  GetMainWindowService().ShowStatusMessage(TStatusMessageKind::Text, Format(Txt(txtOwWordsInSentence), {s.Words}));
  MarkUiDirty();
  return true;
}

// Brings FItems and the list box up to date with the active document. It returns early when
// nothing relevant has changed, unless rebuild is set. The count lets messages through and can be
// cancelled; a cancelled count leaves the page in the aborted state until Resume.
void TOverusedWordsForm::UpdateFrequencies(bool rebuild) {
  TDoc* doc = GetActiveDoc();
  if (FAborted || !doc || FTab != 1) {
    UpdateControls();
    return;
  }
  const uint32_t listing = Settings().Flags & owListingBits;
  // The last operation and the next redo together describe the state of the text, so typing, undo
  // and redo each give a different key. The serial number separates the documents and the listing
  // bits the options.
  const TListKey key{DocState(*doc).Serial, DocUndo(*doc).GetLastOperationId(), DocUndo(*doc).GetNextRedoId(), listing};
  if (!rebuild && FKeyValid && key == FKey) {
    UpdateControls();
    return;
  }
  // The selected item (its first word) is selected again afterwards.
  const int was = FFreqList->ItemIndex();
  std::string keep = was >= 0 && was < static_cast<int>(FItems.size()) ? FItems[static_cast<size_t>(was)].Text : "";
  // For a group such as "go / went" the first word "go" is remembered. FillList finds it again
  // even if grouping has been switched off meanwhile; a text without a separator is kept whole.
  keep = keep.substr(0, keep.find(" / "));
  // Esc cancels the count while messages are let through: it is a system
  // hot key meanwhile.
  CancelRequested = false;
  const TKeyHook previous = GetSystemHotKeyHook();
  // Strokes other than Esc going down pass to the earlier hook, so other system hot keys keep
  // working during the count. The new hook captures this form and must not stay installed after
  // the count.
  SetSystemHotKeyHook([this, previous](TControl* control, const TKeyStroke& stroke) {
    if (stroke.Key == VK_ESCAPE && !stroke.Up) {
      CancelRequested = true;
      return true;
    }
    return previous ? previous(control, stroke) : false;
  });
  const bool done = WordFrequencies(*doc, [this] {
    if (Application) Application->ProcessMessages();
    return !CancelRequested;
  });
  // Restored before the result is looked at, so the aborted path leaves the earlier hook in place
  // as well.
  SetSystemHotKeyHook(previous);
  FItems.clear();
  FFreqList->Clear();
  if (!done || !DocInfo(*doc).WordFrequencyCache) {
    // The flag makes later calls return at once. Without it the count the user has just stopped
    // would start again at the next refresh.
    FAborted = true;
    FKeyValid = false;
    UpdateControls();
    return;
  }
  ++FCountRuns;
  const uint32_t flags = Settings().Flags;
  const TWordFrequencyCache& cache = *DocInfo(*doc).WordFrequencyCache;
  FListLanguage = cache.Language ? cache.Language : DocInfo(*doc).GetDominantLanguage();
  std::vector<TFrequencyEntry> entries;
  std::vector<int32_t> runs;
  for (int i = 0; i < cache.Entries.Count(); ++i) {
    const int32_t run = static_cast<int32_t>(reinterpret_cast<intptr_t>(cache.Entries.Objects(i)));
    // An entry whose run index lies outside Occurrences is passed over, as its count and marks
    // could not be read.
    if (run < 0 || static_cast<size_t>(run) >= cache.Occurrences.size()) continue;
    const TWordOccurrence& first = cache.Occurrences[static_cast<size_t>(run)];
    if ((first.Word.Numeric && !(flags & owNumerals)) || (first.Word.Phrase && !(flags & owPhrases))) continue;
    // entries and runs grow together and share their indexes: runs[i] is the run of entries[i]. A
    // filter added here must skip both or neither, or items would point at the places of other
    // words.
    entries.push_back(
        TFrequencyEntry{Utf8ToUtf16(cache.Entries[i]), first.Count, first.Word.Phrase != 0, first.Word.Listed != 0});
    runs.push_back(run);
  }
  if (flags & owGroupForms) {
    for (TFrequencyItem& g : GroupInflectedForms(entries, LangData(FListLanguage), FListLanguage)) {
      TItem item{Utf16ToUtf8(g.Text), g.Count, g.Unwanted, g.Members.size() == 1 && entries[g.Members[0]].Phrase, {}};
      // Members are indexes into entries, so they also lead to the runs. A grouped item collects
      // the runs of all its forms, and SelectedPlaces uses them to reach the occurrences of the
      // whole group.
      for (size_t m : g.Members) item.Runs.push_back(runs[m]);
      FItems.push_back(std::move(item));
    }
  } else {
    for (size_t i = 0; i < entries.size(); ++i)
      FItems.push_back(
          TItem{Utf16ToUtf8(entries[i].Text), entries[i].Count, entries[i].Unwanted, entries[i].Phrase, {runs[i]}});
  }
  // The key after the count: paginating for it changes no undo state.
  FKey = TListKey{DocState(*doc).Serial, DocUndo(*doc).GetLastOperationId(), DocUndo(*doc).GetNextRedoId(), listing};
  FKeyValid = true;
  FillList(keep);
}

// For changes that affect just the order or the marks: the items are kept and no word is counted.
// The selected item is remembered by its text, since its row changes with the sorting.
void TOverusedWordsForm::ResortFrequencies() {
  if (FAborted) {
    UpdateControls();
    return;
  }
  const int was = FFreqList->ItemIndex();
  std::string keep = was >= 0 && was < static_cast<int>(FItems.size()) ? FItems[static_cast<size_t>(was)].Text : "";
  FillList(keep.substr(0, keep.find(" / ")));
}

void TOverusedWordsForm::FillList(const std::string& keep) {
  const uint32_t flags = Settings().Flags;
  const bool alphabetical = flags & owAlphabetical;
  std::stable_sort(FItems.begin(), FItems.end(), [alphabetical](const TItem& a, const TItem& b) {
    // In frequency order the higher count comes first, and items with equal counts fall back to
    // alphabetical order.
    if (!alphabetical && a.Count != b.Count) return a.Count > b.Count;
    return CompareNoCase(Utf8ToUtf16(a.Text), Utf8ToUtf16(b.Text)) < 0;
  });
  // Done after the sorting and with a stable partition, so both the unwanted items on top and the
  // rest below keep the chosen order.
  if (flags & owUnwantedToTop)
    std::stable_partition(FItems.begin(), FItems.end(), [](const TItem& item) { return item.Unwanted; });
  // The selected row keeps its distance from the top row where it can.
  const int distance = std::max(0, FFreqList->ItemIndex() - FFreqList->TopIndex());
  FFreqList->Clear();
  // The first row is selected when the remembered word is no longer listed, and nothing in an
  // empty list.
  int select = FItems.empty() ? -1 : 0;
  bool found = false;
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TItem& item = FItems[i];
    FFreqList->AddItem(item.Text);
    // The item selected before, also when it is now one word of a group.
    if (!keep.empty() && !found) {
      const std::vector<std::string> words = SplitLabel(item.Text);
      found = std::find(words.begin(), words.end(), keep) != words.end();
      if (found) select = static_cast<int>(i);
    }
  }
  if (select >= 0) {
    FFreqList->SetItemIndex(select);
    // An item selected in row 12 under top row 10 has a distance of 2: sorted to row 30 it gets
    // top row 28, and sorted to row 1 the top row stops at 0.
    FFreqList->SetTopIndex(std::max(0, select - distance));
  }
  FFreqList->Invalidate();
  UpdateControls();
}

// Collects the places of the selected item in document order. The result is empty without an
// active document, a word table or a valid row, and the two callers then do nothing.
std::vector<TWordRecord> TOverusedWordsForm::SelectedPlaces() const {
  std::vector<TWordRecord> places;
  TDoc* doc = GetActiveDoc();
  const int index = FFreqList->ItemIndex();
  if (!doc || !DocInfo(*doc).WordFrequencyCache || index < 0 || index >= static_cast<int>(FItems.size())) return places;
  const auto& occ = DocInfo(*doc).WordFrequencyCache->Occurrences;
  for (int32_t run : FItems[static_cast<size_t>(index)].Runs) {
    if (run < 0 || static_cast<size_t>(run) >= occ.size()) continue;
    // The records are packed: the count is read by value, never bound to a
    // reference.
    const int32_t count = occ[static_cast<size_t>(run)].Count;
    // The places of a word lie next to each other, and the first record holds their count: run 40
    // with a count of 3 covers records 40 to 42. The end is limited to the size of the table.
    const size_t begin = static_cast<size_t>(run),
                 end = std::min(occ.size(), begin + static_cast<size_t>(std::max(count, 1)));
    for (size_t i = begin; i < end; ++i) places.push_back(occ[i].Word);
  }
  // A group brings several runs, each with its own word's places, so they must be merged by
  // position before Next and Previous can step through them.
  std::sort(places.begin(), places.end(), [](const TWordRecord& a, const TWordRecord& b) {
    return a.Par != b.Par ? a.Par < b.Par : a.First < b.First;
  });
  return places;
}

void TOverusedWordsForm::SelectOccurrence(bool forward) {
  TDoc* doc = GetActiveDoc();
  const std::vector<TWordRecord> places = SelectedPlaces();
  if (!doc || places.empty()) return;
  const TTextPos caret = DocSelection(*doc).Caret.Pos;
  auto after = [&](const TWordRecord& w) {
    return w.Par > caret.Par || (w.Par == caret.Par && w.First >= caret.Offset);
  };
  // The default choice makes the search wrap round: Next goes to the first place when none follows
  // the caret, and Previous to the last when none precedes it.
  size_t pick = forward ? 0 : places.size() - 1;
  if (forward) {
    // A place starting exactly at the caret is passed over while there is a selection, as it is
    // then the one selected last time. With places at 10, 40 and 70 in a paragraph and 40
    // selected, Next takes 70 and then wraps to 10. Without a selection, a caret at 40 takes 40
    // itself.
    for (size_t i = 0; i < places.size(); ++i)
      if (after(places[i]) &&
          !(places[i].Par == caret.Par && places[i].First == caret.Offset && DocSelection(*doc).HasSelection())) {
        pick = i;
        break;
      }
  } else {
    // The caret stands at the start of a selected place, which doesn't count as before it. With 40
    // selected out of 10, 40 and 70, Previous therefore takes 10.
    for (size_t i = places.size(); i-- > 0;)
      if (!after(places[i]) || (places[i].Par == caret.Par && places[i].End < caret.Offset)) {
        pick = i;
        break;
      }
  }
  const TWordRecord& w = places[pick];
  DocSelection(*doc).SetSelection(w.Par, w.First, w.Par, w.End, 2);
  DocSelection(*doc).Caret = TCaretPos{MakePos(w.Par, w.First), 0, 0};
  if (DocState(*doc).Window) {
    DocSelection(*doc).PlaceCaretAt(MakePos(w.Par, w.First), 0);
    DocSelection(*doc).ScrollCaretIntoView(0);
    DocState(*doc).Window->InvalidateAll();
  }
  MarkUiDirty();
}

void TOverusedWordsForm::SelectAllOccurrences() {
  TDoc* doc = GetActiveDoc();
  const std::vector<TWordRecord> places = SelectedPlaces();
  if (!doc || places.empty()) return;
  for (size_t i = 0; i < places.size(); ++i) {
    const TWordRecord& w = places[i];
    // The first place replaces the old selection; the others are each announced with
    // BeginMultiSelection so that they are added to it.
    if (i) DocSelection(*doc).BeginMultiSelection();
    DocSelection(*doc).SetSelection(w.Par, w.First, w.Par, w.End, i ? 4 : 2);
  }
  if (DocState(*doc).Window) DocState(*doc).Window->InvalidateAll();
  MarkUiDirty();
}

// Gives one line for each item, with a tab before the count and line ends just between the lines.
// The counts carry the thousands separator, as in the list.
std::string TOverusedWordsForm::FrequencyText() const {
  std::string out;
  for (const TItem& item : FItems) out += (out.empty() ? "" : "\r\n") + item.Text + "\t" + GroupedCount(item.Count);
  return out;
}

void TOverusedWordsForm::SendToClipboard() {
  if (FItems.empty()) return;
  Clipboard().SetAsText(Utf8ToUtf16(FrequencyText()));
}

std::vector<std::string> TOverusedWordsForm::ListedItems() const {
  std::vector<std::string> out;
  // An exclamation mark in front stands for an unwanted item; the order is that of the list on the
  // screen.
  for (const TItem& item : FItems) out.push_back((item.Unwanted ? "!" : "") + item.Text);
  return out;
}

void TOverusedWordsForm::EditUnwantedWords() {
  // The language is that of the listed words, not that of the text at the caret as in
  // EditWordList, because the marks in this list depend on it.
  TOverusedWords_LangData* data = LangData(FListLanguage);
  if (!data) return;
  TStringList list;
  list.Assign(data->UserWords2);
  const std::string caption = Format(Txt(txtOwUnwantedCaption), {CompletionLanguageName(FListLanguage)});
  if (!TStrLstEditForm::Execute(list, nullptr, caption, Txt(txtOwUnwantedLabel), kHelpContext, false)) return;
  // Empty and overlong lines are not kept.
  data->UserWords2.Clear();
  data->UserWords2.SetSorted(true);
  for (int i = 0; i < list.Count(); ++i) {
    const std::string word = Trim(list[i]);
    // The length is measured in bytes of the stored text, so a word with characters of more than
    // one byte reaches the limit with fewer letters.
    if (!word.empty() && word.size() <= kMaxUnwantedLength && data->UserWords2.IndexOf(word) < 0)
      data->UserWords2.Add(word);
  }
  // The unwanted marks are stored in the word tables, so these are dropped. The list must then be
  // rebuilt by force: the document hasn't changed, and its key would still match.
  ForgetWordTables();
  UpdateFrequencies(true);
}

void TOverusedWordsForm::SetSelectedUnwanted(bool unwanted) {
  const int index = FFreqList->ItemIndex();
  TOverusedWords_LangData* data = LangData(FListLanguage);
  if (!data || index < 0 || index >= static_cast<int>(FItems.size())) return;
  TItem& item = FItems[static_cast<size_t>(index)];
  data->UserWords2.SetSorted(true);
  // A group is marked word by word, as the unwanted list holds single entries and not the joined
  // text of the row.
  for (const std::string& word : SplitLabel(item.Text)) {
    const int at = data->UserWords2.IndexOf(word);
    if (unwanted && at < 0) data->UserWords2.Add(word);
    if (!unwanted && at >= 0) data->UserWords2.Delete(at);
    // The word tables follow without being counted again.
    MarkUnwantedInTables(word, unwanted);
  }
  // Set before the sorting at the end, which moves the item to or from the top when unwanted items
  // are listed first.
  item.Unwanted = unwanted;
  // A phrase seen once was listed only for being unwanted.
  if (!unwanted && item.Phrase && item.Count <= 1) {
    // From here on item no longer refers to this row and must not be used.
    FItems.erase(FItems.begin() + index);
    // The row number now belongs to the next item, or to the one before when the last row went,
    // and is -1 for an emptied list. ResortFrequencies reads it to decide which item stays
    // selected.
    FFreqList->SetItemIndex(std::min(index, static_cast<int>(FItems.size()) - 1));
  }
  ResortFrequencies();
}

void DrawFrequencyRow(TCanvas& canvas, const TRect& rect, const std::string& text, int32_t count, bool unwanted,
                      bool selected) {
  constexpr int32_t margin = 2, gap = 6;
  // Fills with the brush the canvas came with, so the background of normal and selected rows is up
  // to the caller.
  canvas.FillRect(rect);
  const TFontSpec plain = canvas.Font;
  TFontSpec bold = plain;
  bold.Style |= fsBold;
  // A selected row keeps the canvas's own text colour even when the word is unwanted, so red is
  // never drawn on the selection background.
  if (unwanted && !selected) bold.Color = kUnwantedColor;
  canvas.Font = bold;
  const std::string number = GroupedCount(count);
  // Measured after the bold font is set, because the number is drawn in bold and the text gets the
  // room it leaves. In a row from 0 to 200 with a number 20 wide, the number starts at 178 and the
  // text is fitted into 170.
  const int32_t numberWidth = canvas.TextWidth(number);
  const int32_t numberLeft = rect.Right - margin - numberWidth;
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.TextOut(numberLeft, rect.Top, number);
  TFontSpec font = plain;
  if (unwanted && !selected) font.Color = kUnwantedColor;
  canvas.Font = font;
  canvas.TextOut(rect.Left + margin, rect.Top, FitWithEllipsis(canvas, text, numberLeft - gap - rect.Left - margin));
  // The solid brush and the plain font are put back because the canvas is shared: the next row
  // starts by filling its background and copying the font.
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Font = plain;
}

namespace {

class TOverusedWordsCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdOverusedWords; }
  void Execute(TCommandId, const void*) override {
    // The form is created on first use and has no owner, so FreeOverusedWordsForm has to delete
    // it.
    TOverusedWordsForm* form = gForm ? gForm : new TOverusedWordsForm(nullptr);
    TFloatingNonModalForm::ShowFloating(form, true);
    form->Show();
    form->BringToFront();
    // The document may have changed while the form was hidden, so the list is checked again. The
    // other two pages need nothing here, as their searches read the document when clicked.
    if (form->Tab() == 1) form->UpdateFrequencies();
    MarkUiDirty();
  }
};

// Registered by its address, so it has to outlive the registration; being global, it does.
TOverusedWordsCommands g_commands;

}  // namespace

void RegisterOverusedWordsCommands() { AddCommandFamilyPart(TCommandFamily::File, &g_commands); }
void UnregisterOverusedWordsCommands() {
  // The command is removed before the form is freed, so it can't create a new form after the old
  // one is gone.
  RemoveCommandFamilyPart(TCommandFamily::File, &g_commands);
  FreeOverusedWordsForm();
}
