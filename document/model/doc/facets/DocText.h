// The text and paragraphs facet of a document (see DocumentCore.h): the
// ranges of paragraphs and stories, words, sentences and run text, and the
// text editing of the editing layer (inserting, typing, deleting and
// replacing text, the paragraph operations and pasting;
// document/editing/text/, words/ and clipboard/), which runs inside an open
// operation.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "document/model/doc/DocumentCore.h"

class TCompoundFragment;
class TMemory;
struct TPasteData;
struct TPunctuationContext;
struct TPunctuationRules;
struct TSpaceFixResult;

class TDocText : public virtual TDocCore {
 public:
  // ---- Words, sentences and run text (editing layer)
  // Paragraphs the window does not show, and the nearest shown paragraph at
  // or before one (the document window decides; every paragraph without).
  bool IsParHidden(int32_t par);
  int32_t VisibleParIndex(int32_t par);
  // Story ranges.
  void GetParRange(int32_t par, TTextRange& range) const;
  TTextPos GetParEndPos(int32_t par) const;
  void GetDocRange(TTextRange& range) const;
  void GetStoryRange(int story, TTextRange& range) const;
  void GetMainTextRange(TTextRange& range) const { GetStoryRange(0, range); }
  // The header or footer being edited; false when none is.
  bool GetHeaderFooterRange(TTextRange& range) const;
  void GetCurrentStoryRange(TTextRange& range) const;
  void GetMainAndNotesRange(TTextRange& range) const;
  // The range word-wise movement stays in.
  void GetNavigationRange(TTextRange& range);
  void GetPrevWordStart(const TTextPos& pos, TTextPos& target);
  void GetNextWordStart(const TTextPos& pos, TTextPos& target);
  // Runs at a position (length 0 when there is none).
  void GetWordAt(const TTextPos& pos, TTextRun& run);
  void GetUrlAt(const TTextPos& pos, TTextRun& run);
  // An e-mail address around the position: a name, "@" and a domain with
  // a dot inside it.
  void GetEmailAt(const TTextPos& pos, TTextRun& run);
  void GetFileNameAt(const TTextPos& pos, TTextRun& run);
  void GetLinkWordAt(const TTextPos& pos, TTextRun& run);
  void GetLinkOrWordAt(const TTextPos& pos, TTextRun& run);
  // Paragraph text as plain text (flags: the rt... run-text flags of
  // document/editing/words/WordsAndSentences.h).
  void GetRunText(const TTextRun& run, uint8_t flags, std::u16string& text);
  void RangeToRun(const TTextRange& range, TTextRun& run) const;
  void GetRangeText(const TTextRange& range, uint8_t flags, std::u16string& text);
  void GetMultiParText(const TTextRange& range, uint8_t flags, std::u16string& text);
  // The paragraph's text without its mark behind its list label, upper-cased
  // when some of it is in capitals or small capitals, and trimmed.
  void GetParTextWithListLabel(int32_t par, std::u16string& text);
  bool IsTypedListNumber(const TTextRun& run);
  bool IsSentenceStart(const TTextPos& pos);
  void GetSentenceAt(const TTextPos& pos, TTextRange& range);

  // ---- Text insertion, typing, deleting and replacing, paragraph
  // operations, setting the selection and the current formats (the editing
  // layer: document/editing/text/ and selection/SelectionSetting.cpp; edit
  // flags in document/editing/text/EditFlags.h).  The changes run inside an
  // open operation and record every change there.
  // Inserts a fragment (paragraph text with inline codes; each paragraph
  // closed by its mark and 0x1D) at a position of a story; the caret ends
  // behind it.
  void InsertFragment(const TMemory& fragment, const TTextPos& pos, int32_t parBreakCount, int story, uint32_t flags);
  // Inserts UTF-16 plain text (a byte buffer of units) in the typing format:
  // CR, LF and their pairs break paragraphs, special characters become their
  // codes, other control characters are dropped, characters the font lacks
  // get a fallback font.
  void InsertPlainText(const TMemory& text, const TTextPos& pos, uint32_t flags);
  void InsertPlainText(std::u16string_view text, const TTextPos& pos, uint32_t flags);
  // The smart-spacing classes around a position (text: the paragraph's
  // characters; rules nil: those of the language there).
  TPunctuationContext GetPunctuationContext(int32_t par, int32_t offset, std::u16string_view text,
                                            const TPunctuationRules* rules);
  void FixSpacesAt(const TTextPos& pos, TSpaceFixResult& result);
  // A font that has the character, trying the given font, the document's
  // fonts, the favourites, common fonts and every registered font; empty
  // when none has it.  A symbol font may take a U+F0xx character, which is
  // then lowered by 0xF000.
  void FindFallbackFont(char16_t& ch, int32_t font, std::u16string& name);
  // The name of a font that has the character: the format's font, the
  // favourite fonts, eight common fonts, then every installed font; empty
  // when none has it.
  static std::u16string FindFontWithChar(char16_t ch, const TCharFormat& format);
  // Typing (code 13), typing a fragment (12), deleting (16), replacing (17).
  void TypeText(std::u16string_view text, uint32_t flags);
  // Operation 18: moves (flag mfMove) or copies the range start..end (or
  // the fragment's one range) to the target, as RTF or, with mfPlainText,
  // as plain text.  A move onto a place inside the source does nothing.
  void MoveOrCopyText(const TCompoundFragment* fragment, const TTextPos& start, const TTextPos& end,
                      const TTextPos& target, uint32_t flags);
  void TypeFragment(const TMemory& fragment, int32_t parBreakCount, uint32_t flags);
  // Deletes every range of the fragment (last first), or start..end.
  void DeleteSelection(const TCompoundFragment* fragment, const TTextPos& start, const TTextPos& end, uint32_t flags);
  void ReplaceRange(const TTextPos& start, const TTextPos& end, std::u16string_view text, uint32_t flags);
  void ReplaceRangeWithFragment(const TTextPos& start, const TTextPos& end, const TMemory& fragment,
                                int32_t parBreakCount, uint32_t flags);
  void AdjustRangeEnd(const TTextPos& start, TTextPos& end, uint32_t flags);
  void PrepareSelectionForTyping();
  // Makes the selection ready for the fragment as TypeFragment does and
  // gives where the fragment goes: the start of the selection it replaces,
  // else its place at the caret (table rows never go into a cell's text; at
  // the end of a story that ends with a table, behind its last paragraph).
  TTextPos PrepareFragmentInsertion(const TMemory& fragment);
  // Code 83: before a character is typed over a multiple selection, an
  // empty overtype marker at each range's start and the ranges deleted;
  // FlushDeferredRefresh ends such an overtype.
  void BeginMultiOvertype();
  void FlushDeferredRefresh();
  // Code 24: the language of new text.
  void SetDefaultLanguage(int32_t language);
  int32_t GetCurrentLanguage();
  void SetTypingLanguage(int32_t& language);
  // Paragraph operations: codes 19 to 22, and the record helpers.
  void JoinParagraphs(int32_t first, int32_t last);
  void SplitParagraphs(int32_t first, int32_t last);
  bool SortParagraphs(int32_t first, int32_t last, uint8_t order);
  void MoveParagraphs(int32_t direction);
  void MovePars(int32_t first, int32_t last, int32_t target);
  void RecordBreakKindChange(int32_t par, int32_t offset, uint8_t kind);

  // ---- Clipboard, paste, inserted documents and pictures (the editing
  // layer: document/editing/clipboard/).  PasteData runs inside an open
  // operation (code 14); PasteFile opens one.
  void PasteData(const TPasteData& data);
  // Operation 46: one character in a font (empty: the typing font) goes in
  // over the selection as the paste of a character does.
  void InsertSymbol(uint32_t code, const std::u16string& fontName);
  void PasteFile(const std::string& path, int32_t format);
  // The quiet-paste mark: the selection is not reset by a paste and no
  // smart spacing, field update or table repair follows.
  bool QuietPaste = false;

 protected:
  TDocText() = default;
  ~TDocText() = default;
};
