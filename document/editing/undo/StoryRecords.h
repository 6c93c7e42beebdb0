// Undo records of the document properties and of notes: like the others,
// swaps whose execution exchanges the stored state with the document's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/editing/undo/SubOperation.h"
#include "document/model/doc/DocProps.h"

class TField;

// The user's part of the document properties; the program's part
// (TAutoDocProps) is the document's and stays.
class TChangeDocPropsOperation : public TSubOperation {
 public:
  TChangeDocPropsOperation(TDoc& doc, const TDocProps& props) : TSubOperation(doc), Props(props) {}
  void Undo() override;
  TDocProps Props;
};

// The document's note-separator flags.
class TNoteSeparatorOperation : public TSubOperation {
 public:
  TNoteSeparatorOperation(TDoc& doc, uint8_t flags) : TSubOperation(doc), Flags(flags) {}
  void Undo() override;
  uint8_t Flags;
};

// Note bodies that change between footnote and endnote: each execution
// flips their kind; the paragraphs of their references are laid out again.
class TConvertNotesOperation : public TSubOperation {
 public:
  TConvertNotesOperation(TDoc& doc, std::vector<TField*> bodies) : TSubOperation(doc), Bodies(std::move(bodies)) {}
  void Undo() override;
  std::vector<TField*> Bodies;
};

// Numbers the notes (TDoc::RenumberNotes) at every execution: an operation
// that changes notes records one first and one last, so that both undo and
// redo end with the numbers of the text they leave.
class TRenumberNotesOperation : public TSubOperation {
 public:
  using TSubOperation::TSubOperation;
  void Undo() override;
};

// Bytes of one paragraph's text exchanged for others: Length bytes from
// Byte on are in the text, Bytes wait here; each execution swaps them.
// Used where a stretch of codes and characters that an operation put in
// (a note reference with its format codes) goes out as a whole.
class TReplaceBytesOperation : public TSubOperation {
 public:
  TReplaceBytesOperation(TDoc& doc, int32_t par, int32_t byte, int32_t length, std::string bytes)
      : TSubOperation(doc), Par(par), Byte(byte), Length(length), Bytes(std::move(bytes)) {}
  void Undo() override;
  int32_t Par;
  int32_t Byte;
  int32_t Length;
  std::string Bytes;
};
