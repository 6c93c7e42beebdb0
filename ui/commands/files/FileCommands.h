// The File family in the running program: new documents, opening through
// the file dialog, saving (Save, Save As in every writable format, copies,
// Save All), closing one or all documents, the read-only switch, the
// backups folder, the clean-up of the recent lists, and the commands on
// several documents (Close and Delete, zip files, sending by e-mail) and
// on document projects.  "Exit" is the main window's own part.
#pragma once
#include <string>
#include <vector>

class TDoc;

// Adds the parts to the File family (start-up) and takes them away.
void RegisterFileCommands();
void UnregisterFileCommands();

// Saves every open document that needs it (modified or never saved), then
// the Vedovo Ruda when it is loaded and changed, then writes the open
// document project; false at the first document not saved (the later ones
// are left alone).
bool SaveAllDocuments();

// Closes the documents (all open ones for an empty list) after asking each
// window's close query; the first refusal closes none.  keep stays open.
bool CloseDocuments(const std::vector<TDoc*>& list, TDoc* keep);

// The user's read-only switch: the kept file goes; a document made
// writable makes its file writable for its owner again.
void SetDocumentReadOnly(TDoc& doc, bool readOnly);

// The open dialog's file types: the named formats in id order (the chosen
// index minus one is the format a file is read as), then every document
// and every file (both detect the format).
std::string DocumentOpenFilter();

// Of the documents, those whose files may be deleted: saved ones with a
// file, not read-only, not copies of files in use, not restored, not
// special.
std::vector<TDoc*> DeletableDocuments(const std::vector<TDoc*>& candidates);

// Forgets the writing time of a document, and its remembered entry; for
// all documents, of the open ones, the Vedovo Ruda and every remembered
// entry.
void ResetWritingTime(TDoc& doc);
void ResetAllWritingTimes();

// The name of a zip file or mail attachment for documents: one gives its
// file name with ".zip", more give "<count>_files.zip".
std::string ZipNameFor(const std::vector<TDoc*>& documents);
