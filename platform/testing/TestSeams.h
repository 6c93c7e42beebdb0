// Seams that let tests drive the program headless: scripted answers to
// message boxes and questions.  (The clock is in Clock.h, the folders in
// Folders.h.)
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct TShownMessage {
  std::string Text;
  std::string Caption;
  int32_t Kind = 0;
  uint32_t Buttons = 0;
  int32_t Answer = 0;
};

// While a script is active, every message box takes the next scripted answer
// instead of showing itself; a box with no answer left answers 2 (Cancel,
// "could not be shown") and counts as unexpected.
class TMessageBoxScript {
 public:
  static TMessageBoxScript& Instance();
  void Begin(std::deque<int32_t> answers = {});
  void End();
  bool Active() const { return FActive; }
  void Push(int32_t answer) { FAnswers.push_back(answer); }
  // Called by the message box before it shows; true when answered here.
  bool Answer(const TShownMessage& message, int32_t& answer);
  const std::vector<TShownMessage>& Shown() const { return FShown; }
  int Unexpected() const { return FUnexpected; }
  size_t Remaining() const { return FAnswers.size(); }

 private:
  bool FActive = false;
  std::deque<int32_t> FAnswers;
  std::vector<TShownMessage> FShown;
  int FUnexpected = 0;
};
