/*
 * Fills message texts and passes them to the message-box script, which supplies the answer.
 */
#include "foundation/FilePrompts.h"

#include "platform/TestSeams.h"

namespace {

// Replaces only the first "%s"; one inside the argument stays as it is, and a format without it is
// returned unchanged.
std::string Fill(const char* format, const std::string& arg) {
  std::string s = format;
  const size_t p = s.find("%s");
  if (p != std::string::npos) s.replace(p, 2, arg);
  return s;
}

// Kinds and button sets of the message boxes.
constexpr int32_t kError = 1, kConfirm = 3;
constexpr uint32_t kOk = 4, kYesNo = 3, kRetryCancel = 40;

int32_t Show(const std::string& text, int32_t kind, uint32_t buttons) {
  TShownMessage m;
  m.Text = text;
  m.Kind = kind;
  m.Buttons = buttons;
  // Returned when the script leaves the answer alone; it is neither Retry (4) nor Yes (6).
  int32_t answer = 2;
  TMessageBoxScript::Instance().Answer(m, answer);
  return answer;
}

}  // namespace

int32_t AskFileCreateRetry(const std::string& path) {
  return Show(Fill("Cannot create file \"%s\".", path), kError, kRetryCancel);
}

void ShowErrorFmt(const char* format, const std::string& arg) { Show(Fill(format, arg), kError, kOk); }

int32_t AskOpenLinkedFile(const std::string& target) {
  return Show(Fill("Opening %s", target), kConfirm, kYesNo);
}
