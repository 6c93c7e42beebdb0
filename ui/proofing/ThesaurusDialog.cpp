/*
 * Looks a word up in a language's thesaurus, lets the user move from entry to entry, and puts the
 * word settled on into the document. ThesaurusCommand takes the word from the selection or the
 * caret and passes it to ShowThesaurus, which gets the data from the shared cache and runs
 * TThesForm modally. In the form, typing, list choices and links change FCurrent and then call
 * Fill, which rebuilds everything shown from it. The document is changed only after the dialog has
 * returned a replacement.
 */
#include "ui/proofing/ThesaurusDialog.h"

#include <algorithm>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/core/TextCase.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/thesaurus/ThesData.h"
#include "ui/commands/mainwindow/PendingWork.h"

namespace {

TThesaurusModuleOffer gModuleOffer = nullptr;
// The thesaurus data the program has read; they live until the program
// ends or its language data change.
TThesaurusCache gThesauri;
KST_SEAM("ThesaurusModuleOffer", [] { return gModuleOffer == nullptr; });

constexpr uint32_t kHelpContext = 228050;
constexpr size_t kMaxSimilar = 128;
// The operation name "thesaurus".
constexpr uint8_t kThesaurusOperationName = 60;
constexpr int32_t kMaxSelection = 64;

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0; }

std::u16string Trim(std::u16string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && IsSpace(s[a])) ++a;
  while (b > a && IsSpace(s[b - 1])) --b;
  return std::u16string(s.substr(a, b - a));
}

// Lowers one code unit at a time, so the length stays the same. SimilarThesaurusEntries needs
// that: it cuts an entry at a length measured on the lowered key.
std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = LowerCaseChar16(c);
  return out;
}

}  // namespace

// Tries up to three prefixes, longest first, so the closest entries lead the result: for "house"
// these are "house", "hous" and "hou". The loop tests length + 2 because key.size() - 2 would wrap
// around for a one-letter key. A blank word gives an empty key and no entries.
std::vector<int32_t> SimilarThesaurusEntries(const TThesData& data, const std::u16string& word) {
  std::vector<int32_t> out;
  const std::u16string key = Lower(Trim(word));
  // The entries are sorted without regard to case: those beginning with a
  // prefix lie together, from the first that does not sort before it.
  for (size_t length = key.size(); length > 0 && out.size() < kMaxSimilar && length + 2 >= key.size(); --length) {
    const std::u16string prefix = key.substr(0, length);
    // Everything before lo sorts before the prefix, and everything from hi on does not. The search
    // ends with lo on the first candidate, or on Count() when there is none, and then the scan
    // below does not run.
    int32_t lo = 0, hi = data.Count();
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (Lower(data.Word(mid)) < prefix)
        lo = mid + 1;
      else
        hi = mid;
    }
    for (int32_t i = lo; i < data.Count() && out.size() < kMaxSimilar; ++i) {
      const std::u16string& entry = data.Word(i);
      if (entry.size() < length || Lower(std::u16string_view(entry).substr(0, length)) != prefix) break;
      // A shorter prefix covers the block of the longer one again, so indexes already taken are
      // skipped.
      if (SameNoCase(entry, word) || std::find(out.begin(), out.end(), i) != out.end()) continue;
      out.push_back(i);
    }
  }
  return out;
}

// A meaning line is a head followed by synonyms, split by bars. A single line "(noun)|car|auto
// (informal)" comes out as "(noun) car, auto (informal)", with car and auto as links where they
// are entries; numbers appear only when there are several lines.
std::u16string ThesaurusDefinitions(const TThesData& data, const std::u16string& current, bool canGoBack) {
  const std::u16string key = Trim(current);
  const int32_t index = data.Find(key);
  std::u16string text(1, hbBreak);
  if (canGoBack) {
    text += hbBold;
    text += MakeHyperLink2(tlkBack, 0, Utf8ToUtf16(Txt(txtThesGoBack)));
    text += hbBold;
    text += hbBreak;
    text += hbBreak;
  }
  if (index < 0) {
    text += key.empty() ? EscapeHyperText(Utf8ToUtf16(Txt(txtThesSpecifyText)))
                        : EscapeHyperText(Utf8ToUtf16(Format(Txt(txtThesNoDefinitions), {Utf16ToUtf8(current)})));
    return text;
  }
  const std::vector<std::u16string> lines = data.Meanings(index);
  int32_t number = 0;
  for (const std::u16string& line : lines) {
    ++number;
    if (lines.size() > 1) {
      text += hbBold;
      text += Utf8ToUtf16(std::to_string(number) + ". ");
      text += hbBold;
    }
    const size_t bar = line.find(u'|');
    std::u16string head = line.substr(0, bar);
    // A head with a pair of parentheses shrinks to that pair: "fast (adj)" becomes "(adj)".
    const size_t open = head.find(u'('), close = head.find(u')');
    if (open != std::u16string::npos && close != std::u16string::npos && close > open)
      head = head.substr(open, close - open + 1);
    text += EscapeHyperText(head);
    text += u' ';
    if (bar == std::u16string::npos) {
      text += hbBreak;
      text += hbBreak;
      continue;
    }
    std::u16string pending;
    // Writes the collected synonym and empties pending. Blanks around it are written outside the
    // link, and only the trimmed word is looked up. The current word stays plain text, as a link
    // to it would lead to the same definitions.
    auto flush = [&] {
      if (pending.empty()) return;
      size_t a = 0, b = pending.size();
      while (a < b && IsSpace(pending[a])) ++a;
      while (b > a && IsSpace(pending[b - 1])) --b;
      text += pending.substr(0, a);
      const std::u16string synonym = pending.substr(a, b - a);
      const int32_t entry = synonym.empty() ? -1 : data.Find(synonym);
      if (entry >= 0 && !SameNoCase(synonym, current))
        text += MakeHyperLink2(tlkEntry, entry, synonym);
      else
        text += EscapeHyperText(synonym);
      text += pending.substr(b);
      pending.clear();
    };
    const std::u16string rest = line.substr(bar + 1);
    for (size_t i = 0; i < rest.size(); ++i) {
      const char16_t c = rest[i];
      if (c == u'|') {
        flush();
        if (i + 1 < rest.size()) text += u", ";
      } else if (c == u'(') {
        // A remark in parentheses is not part of the synonym, so the word before it is written
        // first. The remark is copied in one piece, bars included; without a closing parenthesis
        // it runs to the end.
        flush();
        size_t end = rest.find(u')', i);
        if (end == std::u16string::npos) end = rest.size() - 1;
        text += EscapeHyperText(rest.substr(i, end - i + 1));
        i = end;
      } else {
        pending += c;
      }
    }
    flush();
    text += hbBreak;
    text += hbBreak;
  }
  return text;
}

// FData is a reference, so the data must outlive the form. FOpening keeps the first word for
// InsertEnabled. Fill comes last, since it uses the edit, the list, the box and the OK button.
TThesForm::TThesForm(TComponent* owner, TThesData& data, const std::u16string& word, int32_t language)
    : TStdDlgForm(owner, DialogFormChain("TThesForm")), FData(data), FOpening(word), FCurrent(word) {
  FEdit = FormPart<TEdit>(this, "LookupEdt");
  FList = FormPart<TListBox>(this, "LookupBx");
  TLabel* label = FormPart<TLabel>(this, "DefLbl");
  SetHelpContext(kHelpContext);
  SetCaption(Format(Txt(txtThesCaption), {LanguageName(uint32_t(language))}));
  DlgButtons()->Button(dbkOK)->SetCaption(Txt(txtThesInsert));
  DlgButtons()->Button(dbkCancel)->SetCaption(Txt(txtThesClose));
  FBox = new THyperBox(this);
  FBox->SetParent(this);
  const int32_t left = label ? label->Left() : FEdit->Left() + FEdit->Width() + 12;
  const int32_t top = FEdit->Top();
  const int32_t bottom = FList->Top() + FList->Height();
  FBox->SetBounds(left, top, std::max(ClientWidth() - left - 10, 50), std::max(bottom - top, 50));
  FBox->OnLinkClick = [this](THyperBox*, const THyperBoxHLink& link, TPoint, bool twice) {
    if (!twice) LinkClick(link);
  };
  FBox->OnScroll = [this](THyperBox*) { FTopLine = FBox->TopLine(); };
  FBox->ApplyColors();
  FEdit->OnChange = [this](TControl*) { LookupChanged(); };
  FList->OnSelect = [this](TListBox*) { ListSelect(); };
  Fill();
}

TThesForm::~TThesForm() = default;

bool TThesForm::InsertEnabled() const { return !FCurrent.empty() && FCurrent != FOpening; }

// While FReady is false the handlers ignore events raised by filling the controls. Otherwise a
// change event from SetText would reach LookupChanged, which clears the history and calls Fill
// again.
void TThesForm::Fill() {
  FReady = false;
  // A word reached by list or link differs from the edit's text, so the edit is rewritten and the
  // definitions start at the top. After typing the two agree, and the edit is left alone.
  if (Utf8ToUtf16(FEdit->Text()) != FCurrent) {
    FTopLine = 0;
    FEdit->SetText(Utf16ToUtf8(FCurrent));
  }
  FSimilar = SimilarThesaurusEntries(FData, FCurrent);
  FList->Clear();
  for (int32_t i : FSimilar) FList->AddItem(Utf16ToUtf8(FData.Word(i)));
  // The placeholder has no entry behind it: the list is disabled, and ListSelect refuses index 0
  // when FSimilar is empty.
  if (FSimilar.empty()) FList->AddItem(Txt(txtThesNoSuggestions));
  FList->SetEnabled(!FSimilar.empty());
  FBox->Text = ThesaurusDefinitions(FData, FCurrent, !FHistory.empty());
  const int32_t lineHeight = std::max(FBox->GetLineHeight(), 1);
  FBox->VisibleLines = std::max((FBox->Height() - 8) / lineHeight, 1);
  FBox->FormatText(0, &FTopLine);
  FBox->Invalidate();
  DlgButtons()->Button(dbkOK)->SetEnabled(InsertEnabled());
  FReady = true;
}

void TThesForm::LookupChanged() {
  if (!FReady) return;
  FCurrent = Utf8ToUtf16(FEdit->Text());
  FHistory.clear();
  Fill();
}

void TThesForm::ListSelect() {
  if (!FReady) return;
  const int index = FList->ItemIndex();
  if (index < 0 || index >= int(FSimilar.size())) return;
  if (!FCurrent.empty()) FHistory.push_back(FCurrent);
  FCurrent = FData.Word(FSimilar[size_t(index)]);
  Fill();
}

// Pushes the current word before moving on; GoBack pops it, so the steps are retraced in reverse
// order.
void TThesForm::FollowEntry(int32_t index) {
  if (index < 0 || index >= FData.Count()) return;
  FHistory.push_back(FCurrent);
  FCurrent = FData.Word(index);
  Fill();
}

void TThesForm::GoBack() {
  if (FHistory.empty()) return;
  FCurrent = FHistory.back();
  FHistory.pop_back();
  Fill();
}

void TThesForm::LinkClick(const THyperBoxHLink& link) {
  if (!FReady) return;
  if (link.Id1 == tlkBack)
    GoBack();
  else
    FollowEntry(link.Id2);
}

void SetThesaurusModuleOffer(TThesaurusModuleOffer offer) { gModuleOffer = offer; }

// An open TThesForm refers to the cached data, so this must not run while the dialog is shown.
void FreeThesaurusCache() { gThesauri.Clear(); }

bool ShowThesaurus(const std::u16string& word, int32_t language, std::u16string& replacement) {
  replacement.clear();
  const std::string name = LanguageName(uint32_t(language));
  if (!LanguageHasThesaurus(language)) {
    WarningMsgFmt(Txt(txtThesNotAvailable), name);
    return false;
  }
  // Without data of its own or of the system, the language's module (which
  // brings it) is offered once.
  std::string path = gThesauri.SourceOf(language);
  bool fresh = false;
  TThesData* data = gThesauri.Get(path, &fresh);
  if (!data) {
    if (!gModuleOffer) {
      WarningMsgFmt(Txt(txtThesNotAvailable), name);
      return false;
    }
    if (!gModuleOffer(language)) return false;
    // The source is asked for again, because an installed module can bring data that was not there
    // at first. If there is still none, the function ends without another message.
    path = gThesauri.SourceOf(language);
    data = gThesauri.Get(path, &fresh);
    if (!data) return false;
  }
  // Only data that Get marked as fresh is reported. The dialog opens all the same after the
  // message.
  if (fresh && data->Invalid) ErrorMsgFmtW(Txt(txtThesInvalidFile), Utf8ToUtf16(path));
  TThesForm dialog(nullptr, *data, word, language);
  if (dialog.ShowModal() != mrOk) return false;
  // Blanks typed around the word are dropped. Blanks alone can enable Insert, but they count as no
  // replacement.
  replacement = Trim(dialog.Current());
  return !replacement.empty();
}

void ThesaurusCommand(TDoc& doc) {
  TTextRun run{};
  bool useSelection = false;
  if (DocSelection(doc).HasSelection() && DocSelection(doc).HasSingleSelection()) {
    const TTextRange range = *DocSelection(doc).Selection->GetItem(0);
    if (range.Start.Pos.Par == range.End.Pos.Par && range.End.Pos.Offset - range.Start.Pos.Offset < kMaxSelection &&
        DocSelection(doc).IsWholeWordRange(range)) {
      DocText(doc).RangeToRun(range, run);
      useSelection = run.Length > 0;
    }
  }
  if (!useSelection) {
    DocText(doc).GetWordAt(DocSelection(doc).Caret.Pos, run);
    if (run.Length <= 0) run = TTextRun{DocSelection(doc).Caret, 0};
  }
  std::u16string word;
  if (run.Length > 0) DocText(doc).GetRunText(run, 0, word);
  const int32_t language = run.Length > 0 ? DocFormats(doc).GetLanguageAt(run.Start.Pos.Par, run.Start.Pos.Offset + 1)
                                          : DocFormats(doc).GetLanguageAt(DocSelection(doc).Caret.Pos.Par,
                                                                          DocSelection(doc).Caret.Pos.Offset);
  std::u16string replacement;
  if (!ShowThesaurus(Trim(word), language, replacement)) return;
  if (run.Length > 0) DocSelection(doc).SelectRun(run, 0);
  // Set before the replacement, so that the operation it makes can take this name.
  DocState(doc).OperationNameOverride = kThesaurusOperationName;
  ReplaceSpellingSelection(doc, replacement);
  MarkUiDirty();
}
