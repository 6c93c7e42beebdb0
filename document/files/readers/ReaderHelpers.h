// Helpers that every reader builds its document with: text, special
// characters and new paragraphs at the end of the main text, language ids,
// cell records, style numbers and paths inside field instructions.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/model/formats/FormatRecords.h"

class TReaderContext;
class TPar;
class TStyleList;
struct TTableCell;

// Runs a reader: true when it ends normally; its error (out of memory
// included) goes to the context's error text and gives false.
bool RunReader(TReaderContext& context, const std::function<void()>& read);

// Appends characters to the current paragraph (its character count grows
// with them).  Characters 0 and 1 never enter paragraph text: they are
// dropped.
void AppendCharToParagraph(TReaderContext& context, char16_t ch);
void AppendTextToParagraph(TReaderContext& context, std::u16string_view text);
// Appends a special character (inline code 23) of a kind: 2 paragraph
// mark, 6 column break, 7 line break, 8 page break, 9 tab, 11 non-breaking
// space, 12 non-breaking hyphen, 15 optional hyphen, 16 note reference.
void AppendSpecialChar(TReaderContext& context, char16_t kind);
// Appends a new empty paragraph with the given format to the main text and
// makes it the current paragraph.  The paragraph it ends keeps only the
// memory its text takes; the block its text was written in goes on to the
// new paragraph.
void AppendReaderParagraph(TReaderContext& context);
// Cuts a paragraph's text block to its bytes (readers grow texts by
// doubling as they append); a text whose smaller block cannot be had keeps
// the roomier one.
void FitParagraphText(TPar& par);

// 0 gives the user's default language, 1 to 255 the primary language with
// its default sublanguage (n + 1024), any other value the larger of n and
// 1024.
int32_t NormalizeLanguageId(int32_t n);
// Right edge and paddings undefined, background and side colours
// automatic, pattern colour undefined, shading -1, all else 0.
void ResetCellDefinition(TTableCell& cell);
// Searching from the last style, the index of the style whose number in
// the source file is n; 0 when none has it.
int32_t StyleIndexByNumber(const TStyleList& styles, int32_t n);
// For every style: its next style (a number in the source file) becomes
// the index of the style of that number, and its style property its own
// index.
void MapStyleNumbersToIndexes(TStyleList& styles);
// The index of the last style of each number in the file.
std::unordered_map<int32_t, int32_t> StyleIndexesByNumber(const TStyleList& styles);
// The longest based-on chain a read style keeps: a style deeper than this
// takes its bases' formats and stands on its own.
constexpr int32_t MaxStyleChainDepth = 64;
// After a style sheet was read: names made unique (an empty or repeated
// name gets the first free "Style %d"), based-on cycles cut (the style
// whose base would lead back into its own chain loses its base; a base
// outside the list is dropped too), and the toggle values of every style
// resolved, then chains cut at MaxStyleChainDepth.  Runs in linear time
// and without recursion.
void FixStyleInheritance(TStyleList& styles, const TCharFormat& defaultChar, const TParFormat& defaultPar);
// Replaces the toggle values of a style (and first of its bases, once
// each): in the character properties bold to double strike and small caps
// to engrave, 129 means the opposite of the inherited value; in the
// paragraph properties keep with next, keep together, page break before,
// no hyphenation, no space between same styles and no line numbers, 127
// does.  Other values than 0 and 1 become undefined.  resolved has one
// entry per style.
void ResolveStyleToggles(TStyleList& styles, int32_t style, std::vector<bool>& resolved, const TCharFormat& defaultChar,
                         const TParFormat& defaultPar);
// Replaces the instruction word at position (length characters) by its
// English form when it is one of the French, German or Spanish forms of a
// field format word ("Arabe" becomes "Arabic", "FUSIONFORMAT"
// "MERGEFORMAT"); compared with case.
void TranslateFieldWord(std::u16string& instruction, size_t position, size_t length);
// Translates every such word of an instruction: the runs of letters (A to
// Z, and every character from "a" upwards) outside double quotes, except
// the run at the very start (the field's name).
void TranslateFieldFormatWords(std::u16string& instruction);
// True when the paragraph's text begins with a run of inline codes
// (character-property codes and field marks only) that holds the start
// mark of the field with that handle.
bool FieldStartsParagraph(const TPar& par, uint32_t fieldHandle);
// Puts a code (a field mark) before the paragraph's closing mark, at its end
// when it has none.
void InsertBeforeEndMark(TPar& par, uint8_t code, int32_t value);
// Every "/" becomes "\" and every doubled backslash a single one.
std::u16string NormalizeFieldPath(std::u16string_view text);

// The file's character style of this name, when it is Word's "Footnote
// Reference" or "Endnote Reference" (in any case), becomes the load's
// note reference style of that kind (see TReaderContext).
void RecordNoteReferenceStyle(TReaderContext& context, std::u16string_view name, int32_t id, const TCharFormat& format);
