/*
 * Keeps the one message box script of the process: Begin arms it, Answer hands out the answers in
 * order and records each box, End disarms it.
 */
#include "platform/testing/TestSeams.h"

TMessageBoxScript& TMessageBoxScript::Instance() {
  static TMessageBoxScript s;
  return s;
}

void TMessageBoxScript::Begin(std::deque<int32_t> answers) {
  FActive = true;
  FAnswers = std::move(answers);
  FShown.clear();
  FUnexpected = 0;
}

void TMessageBoxScript::End() {
  // FShown and FUnexpected stay, so a test can check them after End.
  FActive = false;
  FAnswers.clear();
}

bool TMessageBoxScript::Answer(const TShownMessage& message, int32_t& answer) {
  if (!FActive) return false;
  if (FAnswers.empty()) {
    answer = 2;
    ++FUnexpected;
  } else {
    answer = FAnswers.front();
    FAnswers.pop_front();
  }
  FShown.push_back(message);
  FShown.back().Answer = answer;
  return true;
}
