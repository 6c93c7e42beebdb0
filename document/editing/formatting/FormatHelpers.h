// What the formatting routines share: their copy of the target ranges,
// runs of characters with one value of a property, runs of paragraphs that
// agree in something, and the mutually exclusive character properties.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "document/model/text/CompoundFragment.h"

class TDoc;

// A pooled fragment for a scope.
class TFragmentGuard {
 public:
  explicit TFragmentGuard(TCompoundFragment* f) : F(f) {}
  ~TFragmentGuard() { ReleaseFragment(F); }
  TFragmentGuard(const TFragmentGuard&) = delete;
  TFragmentGuard& operator=(const TFragmentGuard&) = delete;
  TCompoundFragment* get() const { return F; }
  TCompoundFragment* operator->() const { return F; }
  TCompoundFragment& operator*() const { return *F; }

 private:
  TCompoundFragment* F;
};

// A normalised copy of the target: the range when given, else the fragment
// (the selection when nil).
TCompoundFragment* TargetRanges(TDoc& doc, const TCompoundFragment* fragment, const TTextRange* range);

// The last paragraph a range formats: a range that ends at offset 0 of a
// later paragraph does not reach into it.
int32_t LastParOfRange(const TTextRange& r);

// Strike-through and double strike, small and all capitals, and shadow,
// outline, emboss and engrave exclude each other: of two that the request
// sets, the higher-numbered property wins and the other is cleared.
void ResolveExclusiveCharProps(TCharFormat& request);

// Characters From..To of paragraph Par with one value of a property.
struct TValueRun {
  int32_t Par;
  int32_t From;
  int32_t To;
  int32_t Value;
};
std::vector<TValueRun> CharPropertyRuns(TDoc& doc, const TTextRange& range, int property);

// Consecutive paragraphs of a range with the same key that do not begin a
// new section; each as the part of the range it covers.
struct TParRun {
  TTextRange Range;
};
std::vector<TParRun> ParRuns(TDoc& doc, const TTextRange& range, const std::function<int64_t(int32_t)>& key);

// Leaves the table level and the collapsed state of a paragraph change
// undefined, and the list unless the change names one: a style's format
// applied in full does not take paragraphs out of tables or lists.
void KeepStructuralParProps(TParFormat& change);

// The list paragraphs of the target one level down or up (see
// TDoc::ChangeParagraphProperty).
void ChangeListLevels(TDoc& doc, const TCompoundFragment* fragment, const TTextRange* range, bool up);
