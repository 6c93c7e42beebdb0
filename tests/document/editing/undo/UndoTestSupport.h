// Shared helpers of the undo tests: running edits as one operation, and a
// byte-for-byte picture of everything an edit may change.
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/undo/Operation.h"
#include "document/editing/undo/SubOperation.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "tests/support/TestDocBuilder.h"

// Runs edits as one committed operation; returns it (nil when it recorded
// nothing).
TOperation* RunOperation(TDoc& whole, const std::function<void()>& edits, uint8_t nameIndex = 0, uint8_t flags = 0);

// Executes a record and records it in the open operation.
inline void Record(TSubOperation* record) { record->ExecuteAndRecord(); }

template <typename T>
void AppendRaw(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Paragraph texts, character counts and formats, story counts, the section
// list with every section's settings and its place in the section table,
// the note reference formats, the default tab distance and the caret, as
// bytes.
std::string Snapshot(TDoc& whole);

// A test document in which every "{S}" is the break of a new section of
// the document (listed in text order before the document's own section,
// which takes the rest).
class TUndoTestDoc {
 public:
  explicit TUndoTestDoc(std::string description);
  TDoc& Doc() { return Test->Doc(); }
  TTestDoc& T() { return *Test; }
  // A text buffer in stored-text form: each line but the last is a whole
  // paragraph (its mark, the boundary, and its format when it has a
  // bracketed prefix); the last line is the text behind the last boundary
  // (nothing when it is empty).
  std::unique_ptr<TMemory> Text(const std::string& description) {
    std::unique_ptr<TMemory> text(NewMemory());
    const size_t lastLine = description.rfind('\n');
    if (lastLine != std::string::npos) Test->BuildBuffer(*text, description.substr(0, lastLine));
    const std::string rest = lastLine == std::string::npos ? description : description.substr(lastLine + 1);
    if (!rest.empty()) Test->AppendItems(*text, rest + "{nopar}");
    return text;
  }
  std::unique_ptr<TTestDoc> Test;
};
