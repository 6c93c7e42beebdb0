// The core of a document that every facet of TDoc stands on: the paragraph
// store (the paragraphs of all stories in one flat list, story after story,
// with one paragraph count per story), the character-format table and the
// mode flags.  TDoc is composed of facets (document/model/doc/facets/), each
// a base of TDoc that declares one role's methods and owns its state; every
// facet has this core as its one virtual base, so a unit that holds a facet
// (TDocTables& and so on) reaches the paragraphs as well, and a facet's
// methods reach the rest of the document through Doc().
#pragma once
#include <cstdint>

#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/TextPositions.h"

class TDoc;
class TList;
class TMemory;
class TPar;
class TLine;

enum TStory : int { stMain = 0, stFootnotes = 1, stEndnotes = 2, stHeadersFooters = 3 };
constexpr int StoryCount = 4;

class TDocCore {
 public:
  TDocCore(const TDocCore&) = delete;
  TDocCore& operator=(const TDocCore&) = delete;

  // The whole document.
  TDoc& Doc() { return *FDoc; }
  const TDoc& Doc() const { return *FDoc; }

  // ---- Paragraphs and stories
  // A new empty paragraph of this document, not yet in its list.
  TPar* NewPar();
  TPar* GetPar(int32_t index) const;
  int32_t ParCount() const;
  // Character count of a paragraph.
  int32_t GetParLength(int32_t index) const;
  char16_t GetParChar(int32_t index, int32_t charIndex) const;
  TLine* GetLine(int32_t parIndex, int32_t lineIndex) const;
  // Index of the first paragraph of a story.
  int32_t StoryStart(int story) const;
  int32_t GetStoryStart(int story) const { return StoryStart(story); }
  // Index of the last paragraph of a story (first - 1 when it is empty).
  int32_t GetStoryEnd(int story) const;
  // The story of a paragraph index; indexes beyond the four stories count
  // as story 3.
  int GetStoryOfPar(int32_t par) const;
  bool IsNoteStoryPar(int32_t par) const;

  // ---- Structural changes of the paragraph list
  // Inserts count paragraphs that lie in no list at index, into a story:
  // index runs from the story's first paragraph to one past its last.  The
  // story's count grows; for the main story the sections of the section
  // breaks they carry (sections of this document that are not listed) enter
  // the section list in text order.  Indexes behind the insertion are
  // renumbered lazily, at the next index query.
  void InsertPars(int32_t index, int story, TPar* const* pars, int32_t count);
  // Takes count paragraphs out of the list from index (they may span
  // stories, whose counts drop).  The sections whose breaks they carry leave
  // the section list (the last section stays: it takes the rest).  Without
  // a list the paragraphs and those sections are freed; with one the
  // paragraphs are appended to it and the caller owns them and the
  // sections (reached through the breaks' handles).
  void DeletePars(int32_t index, int32_t count, TList* into = nullptr);
  // The index of a paragraph of this document, -1 when it is in no list.
  // Stale indexes behind a structural change are renumbered once, in one
  // pass; so is the whole list after a change made by hand.
  int32_t IndexOfPar(TPar* par);
  // The stored paragraph indexes below this one are known to be right.
  int32_t ParIndexesValidBelow() const { return FParIndexesValidBelow; }
  // Marks the stored indexes from a paragraph on as stale.
  void InvalidateParIndexes(int32_t from);
  // Moves on with every insertion and removal of paragraphs, which moves
  // the indexes of the paragraphs behind them: what kept indexes under one
  // numbering compares it with the present one.
  uint32_t ParNumbering() const { return FParNumbering; }

  // ---- Character formats
  // The table of the character formats in use, in layout units (size and
  // kerning times 16).  Entries are appended and never change; the result
  // is the index of an equal entry or of the new one.
  int32_t InternCharFormat(const TCharFormat& format);
  // Entry n with size and kerning back in half-points.
  TCharFormat GetCharFormat(int32_t index) const;
  int32_t CharFormatCount() const;

  // ---- Mode flags
  bool Mode(int n) const { return ModeFlags[n] != 0; }
  void SetMode(int n, bool on) { ModeFlags[n] = on ? 1 : 0; }
  // Pushes the flag's current value and switches it on (off).  Every push
  // is undone by exactly one PopMode, in reverse order; a pop without a
  // push is ignored (debug builds assert).
  void PushModeOn(int n);
  void PushModeOff(int n);
  void PushModesOn(int first, int second);
  void PopMode();
  void PopModes(int n);
  int ModeStackDepth() const { return FModeStackLength / 2; }
  // Bytes reserved for the stack (32 at creation, doubled when full).
  int ModeStackCapacity() const { return FModeStackCapacity; }

  uint8_t ModeFlags[ModeFlagCount] = {};
  TList* Pars;
  int32_t StoryCounts[StoryCount] = {0, 0, 0, 0};
  TMemory* CharFormats;

 protected:
  // Made (and freed) by TDoc alone, which owns the lists and names itself
  // the whole document before anything asks for it.
  TDocCore();
  ~TDocCore() = default;

 private:
  void PushMode(int n, uint8_t value);
  void RenumberParIndexes(int32_t from);

  TDoc* FDoc = nullptr;
  int32_t FParIndexesValidBelow = 0;
  uint32_t FParNumbering = 0;
  uint16_t* FModeStack = nullptr;
  int FModeStackLength = 0;    // bytes
  int FModeStackCapacity = 0;  // bytes

  friend class TDoc;
};

// Pushes a mode flag on (or off) for the life of the object.
class TPushedMode {
 public:
  TPushedMode(TDocCore& doc, int n, bool on = true) : FDoc(doc) { on ? doc.PushModeOn(n) : doc.PushModeOff(n); }
  ~TPushedMode() { FDoc.PopMode(); }
  TPushedMode(const TPushedMode&) = delete;
  TPushedMode& operator=(const TPushedMode&) = delete;

 private:
  TDocCore& FDoc;
};
