// The steps the generation of tables of contents and indexes shares: their
// paragraphs assembled as a fragment (with field marks and formatting
// markers), the insertion of that fragment as whole paragraphs, and the
// removal of an earlier table.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "document/model/text/TextPositions.h"
#include "foundation/core/Memory.h"

class TDoc;
class TField;

// Formatting markers inside assembled text: bold on and back to the
// style's, italic on and back, dark red on and back.
constexpr char16_t mkBoldOn = 0xF8F0, mkBoldOff = 0xF8F1, mkItalicOn = 0xF8F2, mkItalicOff = 0xF8F3, mkRedOn = 0xF8F4,
                   mkRedOff = 0xF8F5;
constexpr int32_t DarkRed = 0x0000C0;
inline bool IsFormatMarker(char16_t c) { return c >= mkBoldOn && c <= mkRedOff; }

class TGeneratedText {
 public:
  explicit TGeneratedText(TDoc& doc) : FDoc(doc) {}
  // A paragraph in a style of the document.
  void BeginPar(int32_t style);
  // Characters; a tab becomes a tab, other control characters blanks, the
  // markers switch formatting.
  void Text(std::u16string_view text);
  void Special(char16_t kind);
  void FieldStart(const TField& field);
  void FieldEnd(const TField& field);
  // The paragraph mark and the paragraph's format.
  void EndPar();
  // A paragraph format change of the current paragraph (before EndPar).
  TParFormat& ParFormat() { return FParFormat; }

  // The paragraphs made so far: their text bytes (with the paragraph mark)
  // and their formats.
  struct TParagraph {
    std::string Bytes;
    TParFormat Format;
  };
  std::vector<TParagraph> Pars;

 private:
  void SetProp(int prop, int32_t value);
  TMemory FBuffer;
  TDoc& FDoc;
  TCharFormat FStyleFormat{};
  TCharFormat FCurrent{};
  TParFormat FParFormat{};
};

// Inserts generated paragraphs at a position: at a paragraph's start they
// go before it (the fields that start there stay with that paragraph),
// elsewhere the paragraph is split first.  They enter behind the mark of
// the paragraph before, so that undo finds exactly what came in, or, with
// no mark before (a story's start, after a table or a section break), in
// front of the paragraph, each with its own mark.  Returns the index of the
// first generated paragraph.
int32_t InsertGeneratedPars(TDoc& doc, const TTextPos& pos, TGeneratedText& text);
// Deletes what a generated table's field holds, with the field, and its
// whole paragraphs when it starts a paragraph; returns where the table
// stood.
TTextPos DeleteGeneratedTable(TDoc& doc, TField* table);
// The table field of the type (TOC or INDEX) that holds the position, that
// ends just before it, or whose last paragraph the position follows.
TField* FindGeneratedTable(TDoc& doc, const TTextPos& pos, uint8_t type);
