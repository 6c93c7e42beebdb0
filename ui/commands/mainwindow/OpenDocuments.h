// What the main window asks of the open documents: the list of documents
// with a window, opening a path, closing, activating and saving a document
// under a new name.  The document dispatcher fills this in; until then no
// document is open and nothing can be opened.
#pragma once
#include <string>
#include <vector>

class TDoc;

class TOpenDocumentsService {
 public:
  virtual ~TOpenDocumentsService() = default;
  // The open documents with a window, in the order of the open list.
  virtual std::vector<TDoc*> OpenDocuments() = 0;
  // Opens the document of a path, or activates it when it is open
  // already; null when it could not be opened (the user was told why).
  virtual TDoc* OpenPath(const std::string& path) = 0;
  // Closes a document; with force no question is asked.  False when the
  // document stays open.
  virtual bool CloseDocument(TDoc& doc, bool force) = 0;
  // Asks whether a modified document may close (Save, Don't Save,
  // Cancel); true when it may: unmodified, saved, or its changes given up.
  virtual bool QueryCloseDocument(TDoc& doc) = 0;
  virtual void ActivateDocument(TDoc& doc) = 0;
  // Saves the document under a new name through the save dialog, which
  // suggests the given path; false when it was not saved.
  virtual bool SaveDocumentAs(TDoc& doc, const std::string& suggestedPath) = 0;
  // The clipboard collection forgets its document (the Vedovo Ruda is made
  // again on its next use).
  virtual void ForgetVedovoRuda() = 0;
};

// The default: no open document; opening and saving fail.
class NullOpenDocumentsService : public TOpenDocumentsService {
 public:
  std::vector<TDoc*> OpenDocuments() override { return {}; }
  TDoc* OpenPath(const std::string&) override { return nullptr; }
  bool CloseDocument(TDoc&, bool) override { return false; }
  bool QueryCloseDocument(TDoc&) override { return true; }
  void ActivateDocument(TDoc&) override {}
  bool SaveDocumentAs(TDoc&, const std::string&) override { return false; }
  void ForgetVedovoRuda() override {}
};

void SetOpenDocumentsService(TOpenDocumentsService* service);
TOpenDocumentsService& GetOpenDocumentsService();
// True when the document is one of the open documents.
bool IsOpenDocument(const TDoc* doc);
