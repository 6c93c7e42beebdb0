// The sections facet of a document (see DocumentCore.h): the section
// table and its queries (the section of a paragraph, a page or a range, the
// page measures), the sections a piece of text carries in and out, the
// header and footer containers each section shows and their editing in
// place, and the section and header/footer operations of the editing layer
// (document/editing/sections/ and headerfooter/), which run inside an open
// operation.
#pragma once
#include <cstdint>
#include <memory>

#include "document/model/doc/DocumentCore.h"

class TCompoundFragment;
class TField;
class TList;
class TSection;
class TStringList;
struct TPageParams;
struct THeaderFooterSession;
struct TSectionProps;

// Scopes of page, column and note settings.
constexpr uint8_t scWholeDocument = 0, scThisPointForward = 1, scSelectedText = 2, scThisSection = 3,
                  scSelectedSections = 4;

// The largest page measures over the sections that begin a page group.
struct TPageExtents {
  int32_t WidestPage;  // twips
  int32_t WidestText;
  int32_t TallestPage;
  int32_t WidestPagePx;  // screen pixels at 100 %
  int32_t TallestPagePx;
  int32_t WidestPageZoomed;  // pixels at the zoom
  int32_t TallestPageZoomed;
  int32_t WidestTextWidth;  // of the text-width fields
};
static_assert(sizeof(TPageExtents) == 32);

class TDocSections : public virtual TDocCore {
 public:
  // The section list for text that enters or leaves the document (a text
  // buffer in paragraph or fragment form): listing puts the unlisted
  // sections of this document whose breaks the text carries into the list,
  // in text order, before the section that holds paragraph beforePar (the
  // last one when it lies behind the main story); unlisting takes the listed
  // ones out (never the last), freeing them when asked.
  void ListSectionsOfText(const uint8_t* text, int32_t length, int32_t beforePar);
  void UnlistSectionsOfText(const uint8_t* text, int32_t length, bool free);

  // ---- The section table (document/model/doc/DocumentSections.cpp)
  int32_t SectionCount() const;
  // Fills the list with the scopes that apply (names with their numbers as
  // objects), limited to the allowed set (bit n for scope n); returns the
  // default scope.
  uint8_t FillApplyToList(TStringList& list, uint32_t allowed) const;
  TSection* GetSection(int32_t index) const;
  // Appends a section with the format of another (defaults without) and
  // marks the section table dirty.
  TSection* AddSection(const TSection* formatFrom = nullptr);
  // Rebuilds the section table from the break objects when it is dirty.
  void UpdateSectionTable();
  // The first and last page of one section or of all (nil).
  void UpdateSectionPages(TSection* section = nullptr);
  bool IsParDimmed(int32_t par) const;
  // The paragraph is main text left out while a header or footer is edited.
  bool IsParLeftOut(int32_t par) const;
  // The section of a paragraph of any story.
  TSection* GetSectionOfPar(int32_t par);
  // The common section properties of the selection: fields that differ
  // between the sections it touches are 0x80000000.
  TSectionProps GetSelectionSectionProps();
  // The sections a range or the ranges of a fragment touch (a pooled list:
  // give it back with ReleaseList).
  TList* GetSectionsOfRange(const TTextRange& range);
  TList* GetSectionsOfFragment(const TCompoundFragment& fragment);
  // The first section of the continuous run that holds the paragraph.
  TSection* GetPageGroupSection(int32_t par);
  // The section of page n (the first section without pages; n limited to
  // the last page).
  TSection* GetSectionOfPage(int32_t page);
  TPageParams GetCaretPageParams();
  // The largest page measures, after refreshing the section table.
  TPageExtents GetMaxPageExtents();
  // Takes the largest page measures over the sections that begin a page
  // group (through the section table update when it is dirty).
  void ComputeMaxPageExtents();
  // Sections in document order, and sorted by first paragraph for lookup.
  TList* Sections = nullptr;
  TList* SortedSections = nullptr;
  TPageExtents MaxPageExtents{};
  // The header or footer container being edited (nil: none) and its page.
  TField* EditedHeaderFooter = nullptr;
  int32_t EditedPage = 0;
  // The main text is left out of the pages while a header or footer is
  // edited (the user's choice, kept until changed).
  bool MainTextHidden = false;

  // ---- Header and footer containers (document/model/stories/) and their
  // editing in place.
  // The container that section n shows in a slot (hfEvenHeader ..
  // hfFirstFooter): its own, else that of the nearest earlier section that
  // has one ("Same as Previous"); nil when none has.  sectionOut, when
  // given, receives the index of the section that holds it (-1 for none).
  TField* GetHeaderFooter(int32_t section, int slot, int32_t* sectionOut = nullptr);
  // Editing a header or footer in place (document/editing/headerfooter/).
  // Leaves the editing (the caret goes back where it was on entering, or
  // to `caret` when one is given), or enters it for the container shown on
  // a page (nil: the header of the caret's page).
  void ToggleHeaderFooterEditing(TField* container, int32_t page, const TCaretPos* caret = nullptr);
  // Switches the editing to the container on the page: its page fields
  // show that page's values and the caret goes to its start.
  void EnterHeaderFooter(TField* container, int32_t page);
  // After the pages were laid out again: the edited container is laid out
  // on its page once more, or the editing ends quietly when the page no
  // longer shows it.  When the edit leaves the caret in another container
  // (caretPar; an undo of typing in the header while the footer is edited),
  // the editing goes on in that one if the page shows it, else it ends.
  void RevalidateHeaderFooter(int32_t caretPar = -1);
  std::shared_ptr<THeaderFooterSession> HeaderFooterSession;

  // ---- Section and header/footer operations (the editing layer:
  // document/editing/sections/); each runs inside an open operation and
  // records its changes there.
  // Gives the sections the range touches new properties built from the
  // request: column count 0x80000000 keeps each section's properties (the
  // flags below still apply), any other count gives the request's whole
  // properties; equal-width flag 0x80000000 keeps it, -1 makes custom
  // widths from equal columns unless the section has two or more equal
  // columns, other values set it; line-between 0x80000000 keeps it; break
  // kind 255 keeps each section's.
  void FormatSections(const TTextRange& range, const TSectionProps& request);
  // The kind of the break that ends at the paragraph; nothing when it has
  // that kind already.
  void ChangeSectBreak(int32_t par, uint8_t kind);
  // Joins a section with the next one: the next takes the section's
  // formatting (page setup, columns, headers and footers, page numbering,
  // note settings) and the break between them becomes a paragraph mark.
  void RemoveSectionBreak(TSection* next, TSection* section);
  // Exchanges the section's six containers with the given ones.
  void ChangeSectHeaders(TSection* section, TField* const* containers);
  // "Same as Previous" for a slot of a section: linked (the slot empty, so
  // the nearest earlier section's container shows) or given a container of
  // its own holding a copy of the text it showed.  Linking deletes the
  // section's own container text; nothing happens when no earlier section
  // has a container for the slot, or the slot is already so.  Returns the
  // container the section shows afterwards.
  TField* SetSameAsPrevious(int32_t section, int slot, bool linked);
  // The command for the header or footer being edited on EditedPage: links
  // it when the section has its own container, unlinks it when it shows an
  // earlier section's; the caret goes to the start of the container edited
  // afterwards.
  void ToggleSameAsPrevious();

 protected:
  // Makes the two empty section lists (the document adds section 0).
  TDocSections();
  ~TDocSections() = default;
};
