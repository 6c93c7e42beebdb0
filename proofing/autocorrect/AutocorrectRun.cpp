#include "proofing/autocorrect/AutocorrectRun.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "document/editing/autocorrect/AutoCorrectService.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/autocorrect/AutocorrectTyping.h"

namespace {

// The rules' states for the run, and the answers given for replacement
// keys (language and key: 1 accept all, 2 reject all).
uint8_t gRuleStates[AutocorrectRuleCount] = {};
std::map<std::pair<int32_t, std::u16string>, uint8_t> gDecisions;
bool gRunning = false;

constexpr int kPass0Full[] = {0, 1, 2, 3, 8, 9, 10, 12, 13, 14, 15};
constexpr int kPass1[] = {4, 5, 6, 7, 16};

// Everything a run changes outside the document is put back on every way
// out, errors included: a failure must never leave the windows disabled.
class TRunScope {
 public:
  TRunScope(TDoc& doc, TAutoCorrectPromptHost& host, int32_t total) : FDoc(doc), FHost(host) {
    gRunning = true;
    FHost.BeginRun(doc);
    GetMainWindowService().BeginProgress(
        total, Format(Txt(txtPerformingOperation), {TFormatArg(Txt(txtOpAutoCorrect))}).c_str());
    DocCore(FDoc).PushModeOn(mfNoSpellRestart);
  }
  ~TRunScope() {
    // Layout left queued by an error on the way is carried out.
    try {
      FlushHeldPostActions(FDoc);
    } catch (...) {
    }
    DocCore(FDoc).PopMode();
    GetMainWindowService().EndProgress(!Cancelled);
    FHost.EndRun(FDoc);
    std::fill(std::begin(gRuleStates), std::end(gRuleStates), uint8_t(0));
    gDecisions.clear();
    gRunning = false;
  }
  bool Cancelled = false;

 private:
  TDoc& FDoc;
  TAutoCorrectPromptHost& FHost;
};

class TRun {
 public:
  TRun(TDoc& doc, TAutoCorrectPromptHost& host) : FDoc(doc), FHost(host) {}

  TAutoCorrectRunResult Result;
  int32_t Done = 0;
  // Some operation of the run changed the document (even if undone).
  bool Recorded = false;

  // False when the run was cancelled.
  bool Paragraph(int32_t p) {
    GetMainWindowService().SetProgress(Done++);
    for (int pass = 0; pass < 2 && !Result.Cancelled; ++pass) {
      CacheParText(DocCore(FDoc).GetPar(p));
      int32_t x = std::min(WordEnd(p, 0) + 1, LastOffset(p));
      while (!Result.Cancelled && x <= LastOffset(p)) {
        // The words and rules read the paragraph's plain text, made once
        // and again only after a change (which drops it from the cache).
        CacheParText(DocCore(FDoc).GetPar(p));
        const int32_t last = LastOffset(p);
        std::vector<int> rules;
        if (pass == 1) {
          rules.assign(std::begin(kPass1), std::end(kPass1));
        } else if (x < 2) {
          rules = {0};
        } else if (IsWordDelimiter(DocCore(FDoc).GetParChar(p, x - 2))) {
          rules = {0};
          if (x == last) rules.push_back(9);
          TTextRun url;
          DocText(FDoc).GetUrlAt(MakePos(p, x - 2), url);
          if (url.Length > 0) rules.push_back(10);
        } else {
          rules.assign(std::begin(kPass0Full), std::end(kPass0Full));
        }
        for (int rule : rules) {
          if (gRuleStates[rule] == 2) continue;
          if (!TryRule(p, x, rule)) {
            ShowChanges();
            return false;
          }
        }
        // On to the next word (a rule's change may have dropped the text
        // from the cache).
        CacheParText(DocCore(FDoc).GetPar(p));
        if (x >= LastOffset(p)) {
          ++x;
          continue;
        }
        TTextRun email;
        if (IsWordDelimiter(DocCore(FDoc).GetParChar(p, x)) &&
            (DocText(FDoc).GetEmailAt(MakePos(p, x), email), email.Length == 0)) {
          ++x;
        } else {
          const int32_t end = std::max(WordEnd(p, x), x + 1);
          x = end < LastOffset(p) ? end + 1 : end;
        }
      }
    }
    ShowChanges();
    return !Result.Cancelled;
  }

  // The prompt between paragraphs, once it has been shown: Cancel there
  // stops the run.
  bool BetweenParagraphs() {
    if (!Result.Asked) return true;
    if (FHost.Ask(FDoc, std::string(), std::u16string(), 0, true) == aaCancel) Result.Cancelled = true;
    return !Result.Cancelled;
  }

 private:
  int32_t LastOffset(int32_t p) const { return DocCore(FDoc).GetParLength(p) - 1; }

  // The end of the address or word at the offset (apostrophes separate
  // words), or the offset itself at a delimiter.
  int32_t WordEnd(int32_t p, int32_t at) {
    if (at >= LastOffset(p)) return at;
    SetApostropheIsDelimiter(1);
    TTextRun run;
    DocText(FDoc).GetLinkOrWordAt(MakePos(p, at), run);
    SetApostropheIsDelimiter(2);
    if (run.Length <= 0 || run.Start.Pos.Par != p) return at;
    return std::clamp(run.Start.Pos.Offset + run.Length, at, LastOffset(p));
  }

  // Runs one rule at x as its own operation and decides about what it
  // changed; false when the run was cancelled.
  bool TryRule(int32_t p, int32_t& x, int rule) {
    const int32_t language = DocFormats(FDoc).GetLanguageAt(p, std::max(0, x - 1));
    TAutoCorrectRangeRequest request;
    request.Pos = MakePos(p, x);
    request.Rule = rule;
    request.Language = language;
    {
      // The window is brought up to date once per paragraph, or when the
      // prompt next asks, not after every correction: laying out and
      // painting a long paragraph per correction made the run quadratic.
      TPushedMode keepLanguage(DocCore(FDoc), mfKeepLanguage);
      TPushedMode noPaint(DocCore(FDoc), mfNoPaintAfterEdit);
      TPushedMode keepView(DocCore(FDoc), mfKeepView);
      TPostActionsHold hold(FDoc);
      DocState(FDoc).DoRangeOperation(ocAutoCorrectRange, &request, nullptr);
    }
    if (!DocCore(FDoc).Mode(mfLastOperationHadRecords)) return true;
    FPaintDue = true;
    // The view was kept only for the deferred painting: outside automatic
    // mode the correction's undo still brings the caret into view.
    if (!FAutomatic) MarkLastOperation(FDoc, ofViewNotKept);
    Recorded = true;
    const auto decision = gDecisions.find({language & 0x3FF, request.Key});
    const uint8_t keyDecision = rule == 0 && decision != gDecisions.end() ? decision->second : 0;
    bool accept = false;
    bool asked = false;
    if (FAutomatic) {
      accept = rule == 0 ? keyDecision != 2 : gRuleStates[rule] == 1;
    } else if (gRuleStates[rule] == 1) {
      accept = true;
    } else if (rule == 0 && keyDecision != 0) {
      accept = keyDecision == 1;
    } else {
      // The correction the prompt asks about is shown in the window.
      FPaintDue = true;
      ShowChanges();
      const std::u16string replacement = ReplacementOf(language, request.Key);
      const uint8_t answer =
          FHost.Ask(FDoc, AutoCorrectQuestion(rule, request.Key, replacement, language, request.Word), request.Word,
                    language, false);
      Result.Asked = true;
      asked = true;
      switch (answer) {
        case aaAccept: accept = true; break;
        case aaAcceptAll:
          if (rule == 0)
            gDecisions[{language & 0x3FF, request.Key}] = 1;
          else
            gRuleStates[rule] = 1;
          accept = true;
          break;
        case aaAutoAll:
          for (uint8_t& state : gRuleStates)
            if (state == 0) state = 1;
          FAutomatic = true;
          accept = true;
          break;
        case aaRejectAll:
          if (rule == 0)
            gDecisions[{language & 0x3FF, request.Key}] = 2;
          else
            gRuleStates[rule] = 2;
          break;
        case aaReject: break;
        default:
          // Cancel (or a closed prompt): this correction goes, the earlier
          // ones stay.
          DocUndo(FDoc).Undo();
          DocUndo(FDoc).ClearRedoList();
          Result.Cancelled = true;
          return false;
      }
    }
    if (accept) {
      x = request.Pos.Offset;
      if (Result.Changes > 0) MarkLastOperation(FDoc, ofChained);
      ++Result.Changes;
    } else {
      TPushedMode noPaint(DocCore(FDoc), mfNoPaintAfterEdit);
      LayOutHeldChanges();
      if (FAutomatic || !asked) {
        TPushedMode keepView(DocCore(FDoc), mfKeepView);
        DocUndo(FDoc).Undo();
      } else {
        DocUndo(FDoc).Undo();
      }
      DocUndo(FDoc).ClearRedoList();
    }
    {
      TPushedMode quiet(DocCore(FDoc), mfQuietSelection);
      DocSelection(FDoc).ClearSelection(1);
    }
    // After an answer the window shows it at once; corrections decided
    // without a question wait for the paragraph's end.
    if (asked) ShowChanges();
    return true;
  }

  // The window after corrections made without a question: the caret in
  // view and one repaint.
  void ShowChanges() {
    if (!FPaintDue) return;
    FPaintDue = false;
    {
      TPushedMode noPaint(DocCore(FDoc), mfNoPaintAfterEdit);
      LayOutHeldChanges();
    }
    DocSelection(FDoc).ScrollCaretIntoView(0);
    DocView(FDoc).Repaint();
  }

  // The layout the corrections made without a question left queued.
  void LayOutHeldChanges() {
    TPushedMode keepView(DocCore(FDoc), mfKeepView);
    FlushHeldPostActions(FDoc);
  }

  static std::u16string ReplacementOf(int32_t language, const std::u16string& key) {
    if (key.empty() || !AutocorrectManager()) return {};
    const TAutocorrectLangOptions& options = AutocorrectManager()->GetLangOptions(language);
    for (int32_t i = options.FindReplacement(key); i >= 0 && i < options.ReplacementCount(); ++i) {
      const TReplaceTextPair pair = options.GetReplacement(i);
      if (CompareIgnoringCase(pair.Key, key) != 0) break;
      if (pair.Key == key) return pair.Replacement;
    }
    return {};
  }

  TDoc& FDoc;
  TAutoCorrectPromptHost& FHost;
  bool FAutomatic = false;
  // Corrections were made since the window was last painted.
  bool FPaintDue = false;
};

// The paragraphs to visit, as inclusive pairs: the selected paragraphs
// (ranges that touch merged), or the story from the caret's paragraph to
// its end and then from its start up to the caret's; collapsed paragraphs
// left out.
std::vector<std::pair<int32_t, int32_t>> ParagraphRanges(TDoc& doc) {
  TCompoundFragment fragment;
  fragment.SetCount(0);
  if (DocSelection(doc).HasSelection() && DocSelection(doc).Selection) {
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
      const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
      int32_t a = r.Start.Pos.Par, b = r.End.Pos.Par;
      if (a > b) std::swap(a, b);
      spans.emplace_back(a, b);
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int32_t, int32_t>> merged;
    for (const auto& s : spans) {
      if (!merged.empty() && s.first <= merged.back().second + 1)
        merged.back().second = std::max(merged.back().second, s.second);
      else
        merged.push_back(s);
    }
    for (const auto& m : merged) fragment.Add(m.first, 0, m.second, DocCore(doc).GetParLength(m.second) - 1);
  } else {
    TTextRange story{};
    if (!DocText(doc).GetHeaderFooterRange(story)) DocText(doc).GetMainAndNotesRange(story);
    const int32_t first = story.Start.Pos.Par;
    int32_t last = story.End.Pos.Par;
    if (last > first && story.End.Pos.Offset == 0) --last;
    last = std::min(last, DocCore(doc).ParCount() - 1);
    const int32_t caret = std::clamp(DocSelection(doc).Caret.Pos.Par, first, std::max(first, last));
    if (caret <= last) fragment.Add(caret, 0, last, DocCore(doc).GetParLength(last) - 1);
    if (caret > first) fragment.Add(first, 0, caret - 1, DocCore(doc).GetParLength(caret - 1) - 1);
  }
  if (fragment.Count() > 0) DocSelection(doc).RemoveHiddenRanges(fragment);
  std::vector<std::pair<int32_t, int32_t>> ranges;
  for (int32_t i = 0; i < fragment.Count(); ++i) {
    const TTextRange& r = *fragment.GetItem(i);
    int32_t a = r.Start.Pos.Par, b = r.End.Pos.Par;
    if (b > a && r.End.Pos.Offset == 0) --b;
    a = std::max(a, 0);
    b = std::min(b, DocCore(doc).ParCount() - 1);
    if (a <= b) ranges.emplace_back(a, b);
  }
  return ranges;
}

std::string Utf8NoNbsp(const std::u16string& text) {
  std::u16string shown = text;
  std::replace(shown.begin(), shown.end(), u'\u00A0', u'\u00B0');
  return Utf16ToUtf8(shown);
}

}  // namespace

uint8_t AutoCorrectRuleState(int rule) {
  return rule >= 0 && rule < AutocorrectRuleCount ? gRuleStates[rule] : uint8_t(0);
}

bool AutoCorrectRunning() { return gRunning; }

std::string AutoCorrectQuestion(int rule, const std::u16string& key, const std::u16string& replacement,
                                int32_t language, const std::u16string& word) {
  switch (rule) {
    case 0:
      return Format(Txt(txtAcQuestionReplace), {TFormatArg(Utf16ToUtf8(key)), TFormatArg(Utf8NoNbsp(replacement))});
    case 1: return Txt(txtAcQuestionTwoCapitals);
    case 2: return Txt(txtAcQuestionCapsLock);
    case 3: return Txt(txtAcQuestionSentenceCapital);
    case 4: {
      if (word == u"\u2018" || word == u"\u2019")
        return Format(Txt(txtAcQuestionCurlyApostrophe), {TFormatArg(Utf16ToUtf8(word))});
      static const uint16_t styles[4] = {txtAcQuoteStyleCurly, txtAcQuoteStyleFrench, txtAcQuoteStyleGerman,
                                         txtAcQuoteStyleGuillemets};
      const uint8_t style = AutocorrectManager() ? AutocorrectManager()->GetLangOptions(language).Quotes & 3 : 0;
      return Format(Txt(txtAcQuestionQuotes), {TFormatArg(Txt(styles[style]))});
    }
    case 5: return Txt(txtAcQuestionSpareSpaces);
    case 6: return Txt(txtAcQuestionMissingSpaces);
    case 7: return Txt(txtAcQuestionNbsp);
    case 8: return Txt(txtAcQuestionOrdinals);
    case 9: return Txt(txtAcQuestionFractions);
    case 10: return Txt(txtAcQuestionHyperlink);
    case 11: return Txt(txtAcQuestionLists);
    case 12:
    case 13:
    case 14: {
      // The caption of the language's own rule.
      const TLangRuleRow* row = LangRuleRowOf(language);
      return row && rule - 12 < row->Count ? Txt(row->Texts[rule - 12]) : std::string();
    }
    case 16: return Txt(txtAcQuestionHyphens);
    default: return {};
  }
}

TAutoCorrectRunResult AutoCorrectDocument(TDoc& doc, TAutoCorrectPromptHost& host) {
  const std::vector<std::pair<int32_t, int32_t>> ranges = ParagraphRanges(doc);
  int32_t total = 0;
  for (const auto& r : ranges) total += r.second - r.first + 1;
  TRun run(doc, host);
  // The run keeps the paragraph it visits in the paragraph text cache; the
  // layout's paragraph goes back when the run changed nothing.
  TPar* const cached = CachedTextPar();
  if (!ranges.empty()) {
    DocSelection(doc).SetSelection(ranges.front().first, 0, ranges.front().first, 0, 1);
    DocSelection(doc).Caret = TCaretPos{MakePos(ranges.front().first, 0), 0, 0};
  }
  {
    TRunScope scope(doc, host, total);
    for (const auto& r : ranges) {
      for (int32_t p = r.first; p <= r.second && p < DocCore(doc).ParCount(); ++p)
        if (!run.Paragraph(p) || !run.BetweenParagraphs()) break;
      if (run.Result.Cancelled) break;
    }
    scope.Cancelled = run.Result.Cancelled;
  }
  CacheParText(run.Recorded ? nullptr : cached);
  DocSelection(doc).ScrollCaretIntoView(1);
  GetMainWindowService().MarkUiDirty();
  if (!run.Result.Cancelled) InfoMsgFmtInt(Txt(txtAutoCorrectComplete), run.Result.Changes);
  if (run.Result.Changes) DocProofing(doc).RestartSpelling();
  return run.Result;
}
