// Tools > AutoCorrect...: the AutoCorrect rules run over the selected
// paragraphs, or over the whole text from the caret round, as if every word
// had just been typed.  Each correction is made at once and put to the
// prompt, which accepts or rejects it (or every later one of its kind),
// lets the run finish on its own, or cancels it.  The accepted corrections
// of one run undo as one step.  The prompt belongs to the windows above;
// the run reaches it through TAutoCorrectPromptHost.
#pragma once
#include <cstdint>
#include <string>

class TDoc;

// The prompt's answers (its buttons' tags).
enum TAutoCorrectAnswer : uint8_t {
  aaUndecided = 0,
  aaAccept = 1,
  aaAcceptAll = 2,  // this and every later one of the rule (a replacement: of the key)
  aaAutoAll = 3,    // accept and finish the run without questions
  aaReject = 4,
  aaRejectAll = 5,
  aaCancel = 6,
};

constexpr int AutocorrectRuleCount = 17;

class TAutoCorrectPromptHost {
 public:
  virtual ~TAutoCorrectPromptHost() = default;
  // The run begins and ends: every other window is disabled in between
  // (EndRun is called on every way out, errors included).
  virtual void BeginRun(TDoc& /*doc*/) {}
  virtual void EndRun(TDoc& /*doc*/) {}
  // Asks about the correction just made (it is selected in the document).
  // With cancelOnly the prompt only lets pending input through once, and
  // the answer is aaCancel when the user cancelled, else aaUndecided.
  virtual uint8_t Ask(TDoc& doc, const std::string& question, const std::u16string& word, int32_t language,
                      bool cancelOnly) = 0;
};

struct TAutoCorrectRunResult {
  int32_t Changes = 0;
  bool Cancelled = false;
  // The prompt was shown at least once.
  bool Asked = false;
};

// The body of command 850: the run, its progress in the status bar and the
// completion report.
TAutoCorrectRunResult AutoCorrectDocument(TDoc& doc, TAutoCorrectPromptHost& host);
// The question the prompt shows for a rule (a replacement shows its key
// and its replacement, a quote the quote it becomes).
std::string AutoCorrectQuestion(int rule, const std::u16string& key, const std::u16string& replacement,
                                int32_t language, const std::u16string& word);
// The per-rule states of the running run (0 ask, 1 accept all, 2 reject
// all); all 0 outside a run.
uint8_t AutoCorrectRuleState(int rule);
// True while a run is going on.
bool AutoCorrectRunning();
