// Answers about a paragraph's text buffer (see InlineCodes.h) that would
// otherwise walk it from its start: where a character begins, the
// character format in force at a byte, and how many characters, note
// references, page or column breaks, field marks and inline shapes it
// holds.  A long buffer gets a table of
// checkpoints (every few hundred characters: the byte, the counts before
// it and the format in force there), kept per thread for the few buffers
// asked about last.  The table belongs to one version of its buffer
// (TMemory::Version moves with every write): after an edit only the part
// the buffer's change window says may differ is walked again and the
// checkpoints behind it are moved, so an edit anywhere in a paragraph of
// 100,000 characters costs about the same as one near its start.  Short
// buffers are walked.  Every answer equals the walk's.
#pragma once
#include <cstdint>

#include "document/model/formats/FormatRecords.h"

class TMemory;

// A character's first byte (the format codes before it stepped over; the
// buffer's length when there are not that many characters) and the raw
// character format there: the default followed through the format codes
// before that byte, values as the codes hold them.
struct TCharPlace {
  int32_t Byte = 0;
  TCharFormat Format{};
};
TCharPlace FindCharPlace(const TMemory& text, int32_t index);

// The raw format at a byte, as CharFormatAtByte gives it: the format codes
// that begin before upTo followed from the default.
TCharFormat FindFormatAtByte(const TMemory& text, int32_t upTo);

struct TTextCounts {
  int32_t Chars = 0;           // text characters and objects
  int32_t NoteReferences = 0;  // special characters of kind 16
  int32_t Breaks = 0;          // page and column breaks
  int32_t FieldMarks = 0;
  int32_t Shapes = 0;  // inline shapes (code 27)
};
TTextCounts CountTextItems(const TMemory& text);

// Buffers of at least this many bytes get a table (4,096 by default); the
// tests set 0 to use tables for every buffer or a huge value to walk.
void SetTextCheckpointMinLength(int32_t bytes);
int32_t TextCheckpointMinLength();
// How many tables were made from the start of their buffer (not mended
// after an edit), for the tests.
uint64_t TextCheckpointFullBuilds();
