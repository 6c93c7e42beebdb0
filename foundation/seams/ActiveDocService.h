// What foundation code asks of the active document (document files layer).
// Until the document dispatcher registers itself there is no document.
#pragma once

class TActiveDocService {
 public:
  virtual ~TActiveDocService() = default;
  // When there is an active document inside an edit operation, marks that
  // a message box was shown during the operation (the operation then
  // recreates the caret when it ends).
  virtual void NoteMessageBoxShown() = 0;
};

// The default: no active document.
class NullActiveDocService : public TActiveDocService {
 public:
  void NoteMessageBoxShown() override {}
};

void SetActiveDocService(TActiveDocService* service);
TActiveDocService& GetActiveDocService();
