// The record of every change of document text.  A stretch of text, with
// its inline codes, paragraph breaks, paragraph formats and the sections of
// its section breaks, is either in the document or parked in the record;
// each execution moves it across.  Text insertion makes the record with the
// stretch in it, deletion with the range in the document; undo and redo
// execute it again.
//
// The stored text is the paragraph text bytes as a paragraph holds them,
// each paragraph boundary written as 0x1D followed by 0x1E and the 40-byte
// format of the paragraph that ends there (the format may be left out in
// text handed in for insertion: a paragraph without one takes the format
// of the one before it).
//
// The stretch comes back byte for byte where it was: the record remembers
// the bytes it occupies in the start and end paragraphs, and a deletion
// keeps the format of the text behind the stretch with format codes at the
// cut, which it takes out again when the stretch comes back.
#pragma once
#include <cstdint>
#include <string>

#include "document/editing/undo/SubOperation.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/TextPositions.h"

class TMemory;

class TInsDelOperation : public TSubOperation {
 public:
  // An insertion of text (in stored-text form) at a position of a story.
  // At one past the story's last paragraph the text is whole paragraphs
  // (it ends with a boundary) appended to the story.
  TInsDelOperation(TDoc& doc, int story, const TTextPos& start, const TMemory& text);
  // A deletion of the range from start to end (the position just behind
  // the last character) inside one story.  An end at offset 0 of one past
  // the story's last paragraph, with the start at a paragraph start,
  // deletes whole paragraphs to the end of the story.
  TInsDelOperation(TDoc& doc, int story, const TTextPos& start, const TTextPos& end);
  // Such a deletion takes whole paragraphs to the end of the story, with
  // the codes (field marks among them) before the first one's first
  // character; any other keeps the codes standing at its start.
  static bool TakesWholeParsToStoryEnd(TDoc& doc, int story, const TTextPos& start, const TTextPos& end);
  // While the stretch is parked, frees the sections it holds.
  ~TInsDelOperation() override;

  // A deletion whose first execution takes exactly the bytes from
  // startByte of the start paragraph up to endByte of the end paragraph
  // (before it is executed; the bytes must lie before the stretch's first
  // character and behind its last one): the field marks that stand at its
  // ends go with it.
  void TakeBytes(int32_t startByte, int32_t endByte);

  // One execution: moves the stretch across.
  void Undo() override;

  // After an insertion the end of the stretch, after a removal its start.
  TTextPos ReportedPosition() const { return InDocument ? End : Start; }

  int Story;
  // True while the stretch is in the document (the next execution removes
  // it).
  bool InDocument;
  TTextPos Start;
  TTextPos End;
  // Paragraph breaks inside the stretch (0: within one paragraph).
  int32_t Breaks = 0;
  // The stretch while it is parked; empty while it is in the document.
  TMemory* Stored;

 private:
  void Remove();
  void Insert();
  void RemoveWithinPar();
  void InsertWithinPar();
  void RemoveAcrossPars();
  void InsertAcrossPars();
  void RemoveWholePars();
  void InsertWholePars();
  // The byte of the start paragraph at which new text enters.
  int32_t InsertionByte() const;
  // The byte at which the start paragraph is split for new paragraphs: as
  // above, except at offset 0, where the text keeps the codes before its
  // first character.
  int32_t SplitByte() const;
  // The byte behind the field marks counted into the stretch's start (or
  // the old fallback when none were counted yet).
  int32_t StartByteByMarks(const TMemory& text, int32_t fallback) const;
  // Notes the field marks at the stretch's ends from its bytes.
  void NoteMarks(const TMemory& first, int32_t from, const TMemory& last, int32_t to);
  // The codes this record put at the cut stand there still.
  bool HoldsCutCodes(const TMemory& text) const;

  // The stretch is whole paragraphs at the end of the story.
  bool FWholePars;
  // The stretch was in the document first: removing it puts format codes
  // at the cut that keep the text behind it as it was.
  bool FFromDocument;
  // While the stretch is in the document: its first byte in the start
  // paragraph and the byte just behind it in the end paragraph (-1 until
  // the first execution finds them).  While it is parked: the cut byte in
  // the start paragraph and the length of the format codes put there.
  int32_t FStartByte = -1;
  int32_t FEndByte = -1;
  int32_t FCutCodes = 0;
  // The lengths of the start and end paragraphs' texts when those bytes
  // were noted, and the codes standing at the stretch's start and end
  // then.  A paragraph normalised since then (its redundant format codes
  // removed, or those at the stretch put in another order) no longer
  // matches them: the stretch is then found again
  // by its characters, and codes that were put at the cut stay.  So it is
  // when the codes at the cut are no longer those put there (another
  // record may leave codes of the same length in another order there).
  int32_t FFirstLength = -1;
  std::string FFirstCodes;
  std::string FCutBytes;
  // The field marks standing between the character before the stretch
  // and the stretch itself, and between the stretch's last character and
  // its end (-1 until an execution finds them).  Tidying moves field marks
  // only among the codes between two characters and keeps their order:
  // when the noted bytes no longer match, these counts find the stretch's
  // ends again, so that marks that came with the stretch go with it and
  // those of the text around it stay.
  int32_t FStartMarks = -1;
  int32_t FEndMarks = -1;
  // The character format in force where a stretch within one paragraph was
  // taken out: when the paragraph was tidied since, the stretch goes back
  // in with it.
  TCharFormat FStartFormat{};
  bool FHasStartFormat = false;
  // The format of the character behind such a stretch while it was in the
  // paragraph: the stretch's bytes that come back give it that format
  // again even when the codes that closed the stretch went since.
  TCharFormat FBehindFormat{};
  bool FHasBehindFormat = false;
  // Typed or pasted text within one paragraph was once taken out of the
  // paragraph after it was tidied: the stretch may share its codes with
  // the text behind it from then on.
  bool FTakenFromTidied = false;
  int32_t FLastLength = -1;
  std::string FLastCodes;
  // The format of the first character behind a stretch put in across
  // paragraphs, as it was before the stretch came in: taking the stretch
  // out gives it that format again (the new last paragraph's codes count
  // from the default, and tidying may have dropped the codes that said so).
  TCharFormat FTailFormat{};
  bool FHasTailFormat = false;
  // The stretch was last taken out across paragraphs by its characters,
  // not by the bytes noted: format codes behind its last character stayed
  // in the document with the text behind it, which had the format noted
  // here.
  bool FTailCodesLeft = false;
  TCharFormat FLeftTailFormat{};
};
