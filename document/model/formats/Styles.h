// Paragraph styles: a paragraph format names its style by index into the
// document's style list.  A style carries a character and a paragraph
// format, a based-on style, a next style, a shortcut and, for the styles the
// Word formats know, a built-in identity (0 "Normal" to 91 "TOC Title").
// The style manager holds the default style list of new documents and maps
// style names to the built-in identities in the interface language.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "document/model/lists/AutoList.h"
#include "foundation/core/List.h"

class TDoc;
class TStyleList;
class TStringList;
struct TImportState;

constexpr int32_t NoStyle = -1;
// Built-in identities the code refers to.
constexpr int32_t bsNormal = 0, bsHeading1 = 1, bsHeading9 = 9, bsIndex1 = 10, bsToc1 = 19, bsToc9 = 27,
                  bsFootnoteText = 29, bsHeader = 31, bsFooter = 32, bsIndexHeading = 33, bsEndnoteText = 43,
                  bsTocTitle = 91;
constexpr int32_t BuiltInStyleCount = 92;

class TStyle : public TObject {
 public:
  explicit TStyle(TStyleList* owner);
  // Copies built-in identity, based-on and next style, both names, shortcut
  // and both formats.
  void Assign(const TStyle& source);
  // The description of the style's formatting: the based-on style's name,
  // the properties and the hot key.
  std::string Describe() const;
  // The RTF writer writes the names of these built-in styles in lower case.
  bool HasLowerCaseWordName() const;
  bool IsHeading() const { return BuiltInId >= bsHeading1 && BuiltInId <= bsHeading9; }
  bool HasList() const;

  TStyleList* Owner;
  // Style numbers in a Word binary and in an RTF source document (-1 none).
  int32_t WordStyleNumber = -1;
  int32_t RtfStyleNumber = -1;
  int32_t BuiltInId = -1;  // -1 for a user style
  std::u16string InternalName;  // the English name of a built-in style
  std::u16string DisplayName;   // in the interface language
  int32_t BasedOn = NoStyle;
  int32_t Next = 0;       // the style of the paragraph that follows on Enter
  int32_t Shortcut = 0;   // packed hot key, 0 none
  TCharFormat CharFormat;
  // Its style property holds the style's own index.
  TParFormat ParFormat;
};

// What an import of styles works from and records.
class TImportStylesInfo {
 public:
  // Bit 0: existing styles of the same name may be replaced.
  uint32_t Flags = 0;
  const TStyleList* Source = nullptr;
  // Source style indexes still to import.
  std::deque<int32_t> Queue;
  // Target indexes imported or replaced.
  std::vector<int32_t> Imported;
};

// The carrier of a change of a document's style list: a copy of the list to
// edit, the names of the styles that changed (the change is applied only
// when there are some) and the style to apply.  The editing layer applies
// it as one operation.
class TFormatStyleListInfo {
 public:
  explicit TFormatStyleListInfo(TStyleList* styles) : Styles(styles) {}
  // Adds the internal names of a style of Styles and of every style based
  // on it, recursively.
  void MarkStyleAndDerived(int32_t index);

  TStyleList* Styles;
  std::vector<std::u16string> Names;
  int32_t StyleToApply = NoStyle;
  // sfRedefineCurrent, sfParFormatOnly, sfApplyWholeStyle.
  uint8_t Flags = 0;
  // The list definitions the document's lists are compared with (none: the
  // lists are left alone).
  std::vector<std::unique_ptr<TAutoList>> Lists;
};
// Flags of a style-list change: the current style is redefined from the
// selection afterwards; only paragraph formats are applied (paragraphs
// that have the style already are skipped); the whole new style is applied
// instead of only what changed.
constexpr uint8_t sfRedefineCurrent = 1, sfParFormatOnly = 2, sfApplyWholeStyle = 4;

class TStyleList : public TList {
 public:
  explicit TStyleList(TDoc* doc = nullptr);
  // Frees the styles.
  ~TStyleList() override;
  TStyleList(const TStyleList&) = delete;
  TStyleList& operator=(const TStyleList&) = delete;

  TStyle* Style(int i) const { return static_cast<TStyle*>(Items(i)); }
  bool IsValidIndex(int32_t i) const { return i >= 0 && i < Count(); }

  // A new style of the list (not appended): a copy of a template, or empty:
  // no identity, no base, next = the list's count, formats undefined.
  TStyle* NewStyle(const TStyle* templ = nullptr);
  // NewStyle and Append; the new index.
  int32_t AddStyle(const TStyle* templ = nullptr);
  // Stores the list's count as the style's index and appends it.
  int32_t Append(TStyle* style);
  // Frees the styles and copies every style of another list.
  void Assign(const TStyleList& source);
  // A list starting with "Normal" only has its names mapped; any other gets
  // the default styles.
  void InitDefault();
  // Imports the queued styles of info.Source with the styles they refer to;
  // asking decides about styles of the same name (when replacing is
  // allowed).  True when not cancelled and something was imported.
  bool ImportStyles(TImportStylesInfo& info, TFormatStyleListInfo* carrier, bool ask);
  // Deletes style n; references to it and past it are kept pointing at the
  // same styles.
  void DeleteStyle(int32_t n);

  // Last index with that shortcut / identity; -1.
  int32_t FindByShortcut(int32_t shortcut) const;
  int32_t FindByBuiltInId(int32_t id) const;
  // The bases of a style, nearest first (the style itself not included).
  void GetBaseChain(int32_t style, std::vector<int32_t>& chain) const;
  // The styles based on a style, with their derived styles when recursive.
  std::vector<int32_t> GetDerivedStyles(int32_t style, bool recursive) const;
  // A style may be based on the candidate: not itself, not its current
  // base, not one of the styles derived from it.
  bool CanBaseOn(int32_t style, int32_t candidate) const;
  // Last style whose paragraph format names the list and level; -1.
  int32_t FindByListLevel(int32_t list, int32_t level) const;
  // Display names (UTF-8) with the indexes as objects.
  void FillDisplayNames(TStringList& names) const;
  // Pairs of a style name and an outline level, separated by commas or line
  // breaks: each level from 1 to 9 is stored at the index of its style
  // (table-of-contents styles excepted).  levels gets one entry per style,
  // 0 without a level.  True when some level was stored.
  bool ParseOutlineLevels(std::u16string_view text, std::vector<int32_t>& levels) const;
  // "Style %d" with the first free number from 1.
  std::u16string MakeNewStyleName() const;
  // Gives every style with an empty or repeated name a new name; clears a
  // shortcut that an earlier style has.
  void FixNames();
  // Internal name first, then display name; case ignored; -1.
  int32_t FindByName(std::u16string_view name) const;
  int32_t FindByInternalName(std::u16string_view name) const;
  int32_t FindByDisplayName(std::u16string_view name) const;

  TDoc* Doc;

 private:
  int32_t ImportOne(TImportState& state, int32_t source, bool nested);
};

// ApplyStyleChain flags.
constexpr uint32_t scOnlyDefined = 1;   // start from undefined records
constexpr uint32_t scKeepLanguage = 2;  // the language is kept
constexpr uint32_t scListIndents = 4;   // indents from the style's list level

// The formats of a style with all its based-on styles laid over the
// defaults (or over nothing with scOnlyDefined).  Either record may be nil.
void ApplyStyleChain(const TStyle& style, TCharFormat* charFormat, TParFormat* parFormat, uint32_t flags);

// The lists layer tells the indents of a list level (false when there is no
// such list).
using TListLevelIndentReader = bool (*)(int32_t list, int32_t level, int32_t& firstIndent, int32_t& leftIndent);
void SetListLevelIndentReader(TListLevelIndentReader reader);

class TStyleManager {
 public:
  // Builds the default style list.
  TStyleManager();
  ~TStyleManager();
  TStyleManager(const TStyleManager&) = delete;
  TStyleManager& operator=(const TStyleManager&) = delete;

  // Gives each style of the list its built-in identity and its name in the
  // interface language when its internal name is a built-in name in English
  // or in the interface language; other styles become user styles.
  void LocalizeStyleNames(TStyleList& list) const;

  TStyleList* DefaultList;
  // Suppresses the mapping of names.
  bool SuppressMapping = false;
};

// The style manager of the program run, made on first use.
TStyleManager& GetStyleManager();

// The English name of a built-in style from its name in French Word
// documents; empty when unknown.
std::u16string BuiltInNameFromFrench(std::u16string_view name);
// The French name of a built-in identity; empty when it has none.
std::u16string FrenchBuiltInName(int32_t id);

// Case-insensitive equality of style names (any script).
bool SameStyleName(std::u16string_view a, std::u16string_view b);
