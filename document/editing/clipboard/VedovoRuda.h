// The Vedovo Ruda: a document that collects copied material.  The user
// appends selections to it, pastes it as a whole, empties it, and can let
// it collect everything that reaches the clipboard.  It is kept as RTF in
// the user data folder ("Vedovo Ruda.rtf").
//
// The commands reach it through the entry points at the end: Append to
// Vedovo Ruda, Cut to Vedovo Ruda, Empty Vedovo Ruda and Paste from Vedovo
// Ruda (operation code 15).
#pragma once
#include <string>

#include "document/model/doc/DocPtr.h"

class TCompoundFragment;
class TDoc;

class TVedovoRuda {
 public:
  // The clip document is a new windowed document; without a source (the
  // Vedovo Ruda itself) it is filled from the Vedovo Ruda file when there
  // is one.
  explicit TVedovoRuda(TDoc* source);
  ~TVedovoRuda();
  TVedovoRuda(const TVedovoRuda&) = delete;
  TVedovoRuda& operator=(const TVedovoRuda&) = delete;

  TDoc& ClipDoc() { return *FClip; }
  TDoc* SourceDoc() const { return FSource; }

  // One paragraph that holds only its paragraph mark.
  bool IsEmpty() const;
  // Something to empty: text, a list on the first paragraph, a bookmark
  // or a floating shape.
  bool CanClear() const;
  // Empties the document as one operation ("delete text").
  void Clear();
  // Copies the source's selection to the caret of the clip document as
  // one operation ("paste"); false when nothing was copied.
  bool AppendSelection(TDoc& source);
  // The routine of operation code 15, inside the target's open operation:
  // the content over the selection or at the caret, or over each range of
  // a selection of several ranges (last to first).
  void PasteInto(TDoc& target);

  // Writes the document to the Vedovo Ruda file (a new file renamed over
  // the old one); false when it could not be written.
  [[nodiscard]] bool Save();
  // The document changed since it was loaded or saved.
  bool Modified() const;

 private:
  std::string ContentRtf();
  TDoc* FSource;
  TDocPtr FClip;
};

// The ranges of a selection of several, copied one after the other (each
// that would not begin a paragraph gets one; a range that is only a row
// end is left out), written as RTF or as plain text: what the Vedovo Ruda
// appends, and what a move or copy of such a selection carries.
std::string SeveralRangesRtf(TDoc& source, const TCompoundFragment& ranges, bool plainText = false);

// "Vedovo Ruda.rtf" (an interface text) in the user data folder: what the
// document host answers for VedovoRudaFileName.
std::string DefaultVedovoRudaFileName();
// The Vedovo Ruda file: the document host's answer, else the default.
std::string GetVedovoRudaFileName();

// True for the Vedovo Ruda's own document once it is loaded (what the
// document host answers for IsVedovoRuda).
bool IsVedovoRudaDocument(const TDoc& doc);

// The commands (the command layer calls these with the active document).
// Append to Vedovo Ruda: a paragraph mark first when the last paragraph is
// not empty, undone together with the appended selection.
void AppendToVedovoRuda(TDoc& source);
// Cut to Vedovo Ruda: append, then delete the selection.
void CutToVedovoRuda(TDoc& source);
// Empty Vedovo Ruda: only when it is loaded.
void EmptyVedovoRuda();
// Paste from Vedovo Ruda: operation code 15 on the target.
void PasteFromVedovoRuda(TDoc& target);
