// A paragraph: its text buffer of UTF-16 characters and inline codes (see
// InlineCodes.h), its character count (text characters plus one for each
// object), its format, flags and lines.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "platform/base/Object.h"

class TDoc;
class TList;
class TMemory;
class TLine;
class TSection;
class TStyle;
struct TParWordList;
struct TScreenWidths;
struct TWrapContext;

// Paragraph flags (low half of the flag word).
constexpr uint32_t pfLaidOut = 0x1;        // the line list is valid
constexpr uint32_t pfNormalized = 0x2;
constexpr uint32_t pfListLabel = 0x4;      // this is a list-label paragraph
constexpr uint32_t pfSymbolFont = 0x8;     // text in a symbol-charset font or a SYMBOL field
constexpr uint32_t pfHasBreak = 0x10;      // a page, column or section break
constexpr uint32_t pfWordList = 0x20;      // the word list is built
constexpr uint32_t pfProgramText = 0x40;   // fields whose shown text the program makes
constexpr uint32_t pfRaisedText = 0x80;    // raised or lowered text
constexpr uint32_t pfPicture = 0x100;      // an inline picture
constexpr uint32_t pfAnchors = 0x200;      // anchors floating shapes
constexpr uint32_t pfWrapsShape = 0x400;   // some line wraps around a floating shape
constexpr uint32_t pfHorizontalRule = 0x800;
constexpr uint32_t pfFieldMarks = 0x1000;
constexpr uint32_t pfDropCap = 0x2000;
// The flags that normalisation recomputes.
constexpr uint32_t pfNormalizeMask = 0x3BF8;

// Misspellings of a paragraph in the array form: offset and length, packed
// without gaps.
#pragma pack(push, 1)
struct TSpellError {
  int32_t Offset;
  int16_t Length;
};
#pragma pack(pop)
static_assert(sizeof(TSpellError) == 6);

// The misspellings of a paragraph as GetSpellErrors gives them.
struct TSpellErrors {
  int32_t Count = 0;
  // Part of the text is in a language without a spellchecker.
  bool NoChecker = false;
  // The entries; valid until the next change of any paragraph's spelling
  // state (packed entries are unpacked into one scratch array).
  const TSpellError* Entries = nullptr;
};

// Bits of the misspellings header.
constexpr uint32_t seArrayCountMask = 0x3FFFFFFF;
constexpr uint32_t seNoChecker = 0x40000000;
constexpr uint32_t sePacked = 0x80000000;

// The state of a paragraph saved while a layout may have to be undone.
struct TParSnapshot {
  TList* Lines = nullptr;
  TMemory* Text = nullptr;
  int32_t CharCount = 0;
  uint32_t Flags = 0;
};

class TPar : public TObject {
 public:
  explicit TPar(TDoc* doc);
  // Frees the text, the lines, the floating-shape list and the list-label
  // paragraph (a label paragraph owns none).
  ~TPar() override;
  TPar(const TPar&) = delete;
  TPar& operator=(const TPar&) = delete;

  // Appends an inline code; codes 23 to 27 count as a character.
  void AppendCode(uint8_t code, int32_t value);
  // Appends text characters.  U+0000 and U+0001 are dropped: in the buffer
  // they would read as the edges of an inline code.
  void AppendText(std::u16string_view text);
  // Call after any other change of the text buffer: clears the normalised
  // and laid-out flags and forgets the layout's cached text of it.
  void TextChanged();

  // Removes redundant format codes, orders field marks before the format
  // codes at the same place and recomputes the flags.  Nothing happens when
  // the paragraph is already normalised.
  void Normalize();

  // The zero-terminated plain text: objects as their characters, format
  // codes and field marks left out.  The buffer is lent from a ring shared
  // by all paragraphs: call ReleaseParText once when done (or use TParText).
  const char16_t* GetText();
  // The character at an index in plain-text terms; 0 outside the text.
  char16_t GetChar(int32_t index) const;
  // Byte offset of a character in the buffer (codes before it skipped); a
  // negative index counts as 0, one past the end as the last character.
  int32_t CharToOffset(int32_t index) const;
  // The byte offsets of two characters as CharToOffset gives them, in one
  // walk of the buffer.
  void CharsToOffsets(int32_t first, int32_t second, int32_t& firstOffset, int32_t& secondOffset) const;
  // Byte offset just behind that character.
  int32_t OffsetAfterChar(int32_t index) const;

  // Index in the document's paragraph list (-1 when it is not in it), through
  // TDoc::IndexOfPar.
  int32_t GetIndex();
  // Number of lines, 0 when not laid out.
  int32_t GetLineCount() const;
  // Index of the line that holds a character.  At a wrap point (the first
  // character of line m) a preference below m takes line m - 1 when
  // preferEarlier is set or that line does not end with a break.  -1 when
  // the paragraph has no lines.
  int32_t FindLineOfChar(int32_t index, int32_t linePreference, bool preferEarlier) const;

  // The indexes of the characters written in a symbol-charset font or inside
  // a SYMBOL field, as a list from the list pool (give it back with
  // ReleaseList); nil when the paragraph holds none.
  TList* GetSymbolFontChars();
  // The section of a section break that ends the paragraph (trailing field
  // marks skipped), else nil.
  TSection* GetEndingSection() const;
  bool HasPageOrColumnBreak(bool includeSectionBreak) const;
  // True when the first n characters are all column or page breaks.
  bool StartsWithBreaksOnly(int32_t n) const;
  bool HasNoteReference() const;
  // Laid out and its first line lies in a layout box.
  bool IsPlaced() const;
  bool HasListLabel() const;

  // Moves the lines out and copies text, count and flags into a snapshot,
  // clearing the laid-out flag; restoring frees the current lines and puts
  // everything back, freeing the snapshot's text copy.
  void SaveState(TParSnapshot& snapshot);
  void RestoreState(TParSnapshot& snapshot);

  // Gives the lines back to the line pool.
  void FreeLines();
  // Gives the lines a new stamp.
  void StampLines();

  // The paragraph's style in the document's style list (format property
  // 15); nil when the paragraph has no document or the index is not in it.
  TStyle* GetStyle() const;

  // True when the text buffer is well formed: whole characters, none of
  // them 0 or 1, every inline code complete with a known code byte, and the
  // character count matching.  Checked after normalising in debug builds.
  bool CheckText() const;
  // Width plus spacing of the border below the paragraph (the bottom side
  // for the last paragraph of its border group, else the side between
  // paragraphs), twips; 0 for a list-label paragraph, without a border set
  // or when that side is absent.
  int32_t GetBottomBorderSpace();
  // True when the neighbouring paragraph (-1 before, +1 after) belongs to
  // this paragraph's border group.
  bool SharesBorderGroupWith(int direction);

  // ---- Spelling state (ParagraphServices.cpp).  The state belongs to one
  // generation of the spellcheck manager and is dropped when that moves on.
  void ResetSpellStateIfStale();
  // Extends the checked range by [first, end) when it overlaps or touches
  // it (a range apart from it is not recorded).
  void MarkSpellChecked(int32_t first, int32_t end);
  // Records a misspelling (once), or with noChecker only that part of the
  // text has no spellchecker.
  void AddSpellError(int32_t offset, int32_t length, bool noChecker);
  bool IsRangeSpellChecked(int32_t first, int32_t end);
  void GetSpellErrors(TSpellErrors& out);
  // A word delimiter, or an apostrophe where the language at that
  // character is French or Italian.
  bool IsWordBreakChar(char16_t c, int32_t charIndex) const;
  // Builds the list of the paragraph's words and phrases (only the
  // paragraph index is refreshed while it is current); parIndex is the
  // paragraph's index in the document.
  void BuildWordList(int32_t parIndex);

  // ---- The painter's screen widths.  Each paragraph's are a block of its
  // own; the blocks of all paragraphs are chained from the most recently
  // used on, and while they hold more widths than the budget the oldest
  // blocks of other paragraphs go (their lines count as not fitted and are
  // measured again when painted), so a long document scrolled through keeps
  // the widths of about the pages last painted.
  // The widths, nil while none are kept.
  uint16_t* ScreenWidthData() const;
  int32_t ScreenWidthCount() const;
  // Room for at least `count` widths: a new block when there is none or it
  // is smaller (the lines then count as not fitted), else the block is
  // marked as the most recently used.
  void UseScreenWidths(int32_t count);
  // Frees the widths; the lines count as not fitted.
  void FreeScreenWidths();

  // ---- Defined by the layout (document/layout/lines/).
  // Gives the lines back; with layOut, normalises and breaks the whole
  // paragraph for the width (twips from the box's left edge to its right
  // limit) less the right indent, and sets the laid-out flag; otherwise
  // clears the laid-out and normalised flags.
  void Relayout(bool layOut, int32_t width);
  // Breaks the lines from line index first on for the width (twips); the
  // lines before it are kept.  With a wrap context the lines flow row by
  // row around the context's exclusions from its y on.
  void LayoutLines(int32_t first, int32_t width, TWrapContext* wrap = nullptr);
  // A line from the line pool placed after the paragraph's last line, its
  // start format the current layout format.
  TLine* NewLine();
  // The indent of a line that starts at character c, document units: the
  // left indent, plus the first-line indent when only column and page
  // breaks stand before c.
  int32_t GetLineIndent(int32_t c);

  TDoc* Doc;
  int32_t CharCount = 0;
  uint32_t Flags = 0;
  TList* Lines = nullptr;  // of TLine; nil until first laid out
  int32_t Index = 0;       // last known index in the document's list
  TParFormat Format;
  int16_t SpaceBefore = 0;  // in effect, set by the box layout
  int16_t SpaceAfter = 0;
  TMemory* Text;
  TPar* ListLabel = nullptr;
  // Set by the numbering pass: the level of the list that the label uses
  // and the paragraph's own number.
  uint8_t LabelLevel = 0;
  // A number from one counter of all paragraphs, new whenever the lines are
  // broken again, given back or swapped: what the layout found out about
  // the lines (for one paragraph at a time, within one pagination) holds
  // while it stays.  Here it fills a gap.
  uint16_t LinesStamp = 0;
  int32_t LabelNumber = 0;
  TList* FloatingShapes = nullptr;  // handles of shapes told they stand here, inline ones too (see Normalize)
  // Spelling state: the manager's generation it was made in, the one
  // contiguous range already checked, the misspellings (up to three packed
  // into header and data, see AddSpellError, else in the array, made only
  // then: few paragraphs have more) and a block of the spellchecker's own,
  // dropped with the state.
  int32_t SpellGeneration = 0;
  int32_t SpellCheckedFirst = 0;
  int32_t SpellCheckedEnd = 0;
  uint32_t SpellHeader = 0;
  uint32_t SpellData = 0;
  // The zoom key the painter's screen widths below were fitted for (here,
  // where it fills a gap: a paragraph record is made for every paragraph).
  int32_t ScreenWidthKey = 0;
  std::unique_ptr<std::vector<TSpellError>> SpellArray;
  std::unique_ptr<TObject> SpellCache;
  // The words and phrases, made by BuildWordList (flag pfWordList while
  // current).
  std::unique_ptr<TParWordList> WordList;
  // The painter's screen widths (ScreenWidths.h fits them): one width in
  // pixels per character, made on first paint and fitted for ScreenWidthKey;
  // nil while none are kept.
  TScreenWidths* ScreenWidths = nullptr;
};

// The screen widths all paragraphs keep at most besides those of the
// paragraph in use (by default 1,048,576: 2 MB, some 250 pages), and how many
// they keep now.
constexpr int64_t DefaultScreenWidthBudget = int64_t(1) << 20;
void SetScreenWidthBudget(int64_t widths);
int64_t KeptScreenWidths();

// The last character in plain-text terms (2 paragraph mark, 3 section
// break, 4 cell end, 5 row end, ...), trailing codes skipped; 0 for an empty
// buffer.
char16_t GetParEndChar(const TPar& par);

// Lowers the in-use counter of the plain-text ring; never below zero (a
// release without a text lent is asserted in debug builds).
void ReleaseParText();
int ParTextInUse();

// A paragraph's plain text for the life of the object.
class TParText {
 public:
  explicit TParText(TPar& par) : Text(par.GetText()) {}
  ~TParText() { ReleaseParText(); }
  TParText(const TParText&) = delete;
  TParText& operator=(const TParText&) = delete;
  const char16_t* const Text;
};

// The layout's current-paragraph text: GetText of that paragraph is served
// from the cache.  Any change of paragraph text must clear it.
void CacheParText(TPar* par);
void ClearParTextCache();
TPar* CachedTextPar();
// Rises each time the cache takes a paragraph's text: facts derived from the
// cached paragraph hold while CachedTextPar and this number are unchanged.
uint64_t ParTextCacheSerial();
// An edit within the cached paragraph took removed characters out at index
// and put the coded text inserted (nil: none) there, and the paragraph's
// CharCount says so already: the cached text is mended in place rather than
// made again from the whole paragraph, and the paragraph's next
// TextChanged keeps it (a later one drops it as usual).  Nothing when the
// paragraph is not the cached one or the numbers do not fit.
void SpliceParTextCache(TPar& par, int32_t index, int32_t removed, const TMemory* inserted);
