// The insertion dialogs of hyperlinks, fields, dates and times, tables of
// contents and indexes.  They sit beside the command layer, so the program
// registers them here at start-up; until it does, the commands that open
// them are not available (Insert Table Of Contents and Index then insert
// with the remembered options).  Each entry runs its dialog and, on OK,
// the operations of the command as one undo step.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TDoc;
class TField;

enum class TReferenceDialog : uint8_t { Hyperlink, DateTime, Field, Toc, Index, IndexEntry };

class TReferenceDialogs {
 public:
  virtual ~TReferenceDialogs() = default;
  virtual bool Has(TReferenceDialog) { return false; }
  // Inserts a link, or edits the one given (nil: the link at the caret, if
  // any).
  virtual void Hyperlink(TDoc&, TField* /*edited*/) {}
  // 0 the Date & Time dialog; 1 today's date, 2 the present time in the
  // language's default formats, without a dialog.
  virtual void DateTime(TDoc&, int /*what*/) {}
  // Inserts a field (an empty list), or edits the fields given.
  virtual void Field(TDoc&, const std::vector<TField*>& /*edited*/) {}
  // A new table of contents, or new options for the one given.
  virtual void Toc(TDoc&, TField* /*modified*/) {}
  // A new index, or new options for the one given.
  virtual void Index(TDoc&, TField* /*modified*/) {}
  // Marks a new index entry (one or all occurrences).
  virtual void IndexEntry(TDoc&) {}
  // Edits the code of an index entry (the Index pane's Edit); true on OK.
  virtual bool ModifyIndexEntry(TDoc&, std::u16string& /*code*/) { return false; }
};

TReferenceDialogs& GetReferenceDialogs();
// nil puts back the dialogs that are not there.
void SetReferenceDialogs(TReferenceDialogs* dialogs);

// The commands that open them: Insert Hyperlink (4540) and Edit (4541),
// Field (3630) and Modify Properties (4930), Date & Time (3520) with Date
// (3540) and Time (3560), Table Of Contents (4600, 4601), Index (5295,
// 5330) and New index entry (5300).
void RegisterReferenceDialogCommands();
void UnregisterReferenceDialogCommands();
