// What following a hyperlink needs of the document dispatcher and the
// clipboard.  Those subsystems register the real services; until then
// nothing is open, nothing opens in the program and the clipboard is left
// alone.
#pragma once
#include <string>

class THyperlinkServices {
 public:
  virtual ~THyperlinkServices() = default;
  // Activates the document open under the path; false when none is.
  virtual bool ActivateOpenDocument(const std::string& path) = 0;
  // Opens the file in the program as the user would (a document, a
  // picture in a new document, a project); true when something opened.
  virtual bool OpenDocumentPath(const std::string& path) = 0;
  // Puts the text on the clipboard.
  virtual void SetClipboardText(const std::string& text) = 0;
};

class NullHyperlinkServices : public THyperlinkServices {
 public:
  bool ActivateOpenDocument(const std::string&) override { return false; }
  bool OpenDocumentPath(const std::string&) override { return false; }
  void SetClipboardText(const std::string&) override {}
};

// Null puts the do-nothing services back.
void RegisterHyperlinkServices(THyperlinkServices* services);
THyperlinkServices& GetHyperlinkServices();
