// Pages: snapshots of the box tree, the body's place and the header and
// footer areas.
#include <algorithm>
#include <unordered_set>

#include "document/layout/boxes/Box.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Line.h"

// One record per box of the tree in tree order (but for the settled rows of
// tables), then the page's note state and shapes.
struct TPageSnapshot {
  struct TRecord {
    TBox* Box;
    int32_t LineCount;
    int32_t Bottom;
    int32_t FillPos;
    uint32_t Flags;
    int32_t Settled;  // a table's settled children
  };
  std::vector<TRecord> Boxes;
  int32_t NextFootnote = 0;
  int32_t NextEndnote = 0;
  TCompoundFragment* PendingFootnotes = nullptr;
  TCompoundFragment* PendingEndnotes = nullptr;
  std::vector<void*> Shapes;
};

TPage::TPage(TDoc* doc) : TBox(doc, nullptr, bkPage) {
  Page = this;
  Shapes = new TList;
}

TPage::~TPage() {
  while (!Snapshots.empty()) DropLastSnapshot();
  ReleaseFragment(PendingFootnotes);
  ReleaseFragment(PendingEndnotes);
  delete Shapes;
  delete DeferredShapes;
}

namespace {

// The leading children that snapshots pass over: a table's settled rows.
int32_t SettledChildren(const TBox& box) {
  return box.Kind == bkTable ? static_cast<const TTableBox&>(box).SettledChildren : 0;
}

void Record(TBox& box, TPageSnapshot& s) {
  const int32_t settled = SettledChildren(box);
  s.Boxes.push_back({&box, box.LineCount(), box.Twips.Bottom, box.FillPos, box.Flags, settled});
  for (int i = settled; i < box.Count(); ++i) Record(*box.Child(i), s);
}

// Releases the children that the snapshot does not know, recursively; the
// settled ones stay as they are.
void ReleaseUnrecorded(TBox& box, const std::unordered_set<const TBox*>& known) {
  int kept = SettledChildren(box);
  for (int i = kept; i < box.Count(); ++i) {
    TBox* child = box.Child(i);
    if (known.count(child)) {
      ReleaseUnrecorded(*child, known);
      box.SetItem(kept++, child);
    } else {
      ReleaseBox(child);
    }
  }
  box.SetCount(kept);
}

TCompoundFragment* CopyOrNil(const TCompoundFragment* f) { return f ? CloneFragment(*f) : nullptr; }

}  // namespace

void TPage::PushSnapshot() {
  auto s = std::make_unique<TPageSnapshot>();
  // The tree has grown little since the last snapshot, if any: its size
  // spares the record list most of its growing.
  if (!Snapshots.empty()) s->Boxes.reserve(Snapshots.back()->Boxes.size() + 16);
  for (int i = 0; i < Count(); ++i) Record(*Child(i), *s);
  s->NextFootnote = NextFootnote;
  s->NextEndnote = NextEndnote;
  s->PendingFootnotes = CopyOrNil(PendingFootnotes);
  s->PendingEndnotes = CopyOrNil(PendingEndnotes);
  for (int i = 0; i < Shapes->Count(); ++i) s->Shapes.push_back(Shapes->Items(i));
  Snapshots.push_back(std::move(s));
}

void TPage::RestoreSnapshot() {
  if (Snapshots.empty()) return;
  TPageSnapshot& s = *Snapshots.back();
  NextFootnote = s.NextFootnote;
  NextEndnote = s.NextEndnote;
  TCompoundFragment** pending[2] = {&PendingFootnotes, &PendingEndnotes};
  const TCompoundFragment* copies[2] = {s.PendingFootnotes, s.PendingEndnotes};
  for (int k = 0; k < 2; ++k) {
    TCompoundFragment*& f = *pending[k];
    if (!copies[k]) {
      ReleaseFragment(f);
      f = nullptr;
    } else if (f) {
      f->Assign(*copies[k]);
    } else {
      f = CloneFragment(*copies[k]);
    }
  }
  if (!(Flags & bfRestoring)) {
    Shapes->SetCount(0);
    for (void* shape : s.Shapes) Shapes->Add(shape);
  }
  // A table's rows settled since stay settled no longer: the snapshot
  // records them, or they go.
  std::unordered_set<const TBox*> known;
  for (const TPageSnapshot::TRecord& r : s.Boxes) {
    known.insert(r.Box);
    if (r.Box->Kind == bkTable) static_cast<TTableBox*>(r.Box)->SettledChildren = r.Settled;
  }
  ReleaseUnrecorded(*this, known);
  for (const TPageSnapshot::TRecord& r : s.Boxes) {
    TBox& b = *r.Box;
    b.Twips.Bottom = r.Bottom;
    b.FillPos = r.FillPos;
    // What a box became since (a table's end reached, a cell's content
    // ended) is rolled back with its lines: a table box left marked as
    // ended would have the next page start behind rows it no longer holds.
    b.Flags = r.Flags;
    if (b.Lines && b.Lines->Count() > r.LineCount) {
      for (int i = r.LineCount; i < b.Lines->Count(); ++i) ReleaseLineFromBox(b.Line(i), &b);
      b.Lines->SetCount(r.LineCount);
    }
  }
  if (HeaderArea && !known.count(HeaderArea)) HeaderArea = nullptr;
  if (FooterArea && !known.count(FooterArea)) FooterArea = nullptr;
}

void TPage::DropLastSnapshot() {
  if (!Snapshots.empty()) DropSnapshot(Snapshots.back().get());
}

void TPage::DropSnapshot(TPageSnapshot* snapshot) {
  for (size_t i = Snapshots.size(); i-- > 0;) {
    if (Snapshots[i].get() != snapshot) continue;
    ReleaseFragment(snapshot->PendingFootnotes);
    ReleaseFragment(snapshot->PendingEndnotes);
    Snapshots.erase(Snapshots.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

int32_t TPage::GetBodyTop() const {
  int32_t top = Section ? Section->PageParams.TopMargin : Margins.Top;
  if (HeaderArea) top = std::max(top, HeaderArea->Twips.Bottom);
  return top;
}

int32_t TPage::GetBodyBottomMargin() const {
  int32_t bottom = Section ? Section->PageParams.BottomMargin : Margins.Bottom;
  if (FooterArea) bottom = std::max(bottom, Height() - FooterArea->Twips.Top);
  return bottom;
}

void TPage::ClearEditedHeaderFooter() {
  TField* edited = Doc ? DocSections(*Doc).EditedHeaderFooter : nullptr;
  if (!edited) return;
  if (edited == HeaderShown && HeaderArea) ReleaseChildren(HeaderArea);
  if (edited == FooterShown && FooterArea) ReleaseChildren(FooterArea);
}
