// The document's creation and destruction, its paragraph list and its
// character-format table, the module state of the document unit.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "document/model/text/CompoundFragment.h"
#include "document/model/doc/Document.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/objects/FieldIndex.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/lists/ListLabels.h"
#include "document/model/objects/Field.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "document/model/doc/TypingAnimation.h"
#include "document/model/text/WordListServices.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "foundation/seams/ActiveDocService.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

int32_t UntitledNameCounter = 1;

namespace {

int32_t DocumentCounter = 0;
// Not owned: the destructor of TDoc clears it when the active document goes, so it does not
// dangle.
TDoc* ActiveDoc = nullptr;

// Divides a value in layout units back by 16, rounding to the nearest (a
// remainder of 8 rounds away from zero).
int32_t FromLayoutUnits(int32_t v) {
  // Widened to 64 bits so that neither v + 8 nor the negation can overflow. 40 gives 48 / 16 = 3,
  // 39 gives 47 / 16 = 2, and -40 gives -3.
  const int64_t x = v;
  return static_cast<int32_t>(x >= 0 ? (x + 8) / 16 : -((-x + 8) / 16));
}

// A message box shown while an operation changes the active document is
// noted in the document: the operation then recreates the caret.
class TModelActiveDocService : public TActiveDocService {
 public:
  void NoteMessageBoxShown() override {
    if (ActiveDoc && ActiveDoc->Mode(mfOperationRunning)) ActiveDoc->SetMode(mfMessageShown, true);
  }
};

}  // namespace

// As the virtual base, the core is built before every facet. FDoc is still null at this point and
// until the body of the TDoc constructor runs, so no facet constructor may call Doc().
TDocCore::TDocCore() : Pars(NewList()), CharFormats(NewMemory()) {
  FModeStackCapacity = 32;
  // The capacity is in bytes, so 32 bytes hold 16 entries of uint16_t. The block comes from malloc
  // and therefore has to go back through std::free, as ~TDoc does.
  FModeStack = static_cast<uint16_t*>(std::malloc(FModeStackCapacity));
}

TDocInfo::TDocInfo() = default;
TDocInfo::~TDocInfo() = default;

TDoc::TDoc(bool makeWindow) {
  // Has to come first: NewPar below dereferences FDoc through Doc() to give the paragraph its
  // document.
  FDoc = this;
  Serial = ++DocumentCounter;
  Styles = new TStyleList(this);
  Selection = AcquireFragment();
  TDocumentHost& host = GetDocumentHost();
  // An encoding below 1 from the host is raised to 1.
  TextEncoding = host.TextEncoding() < 1 ? 1 : host.TextEncoding();
  LineBreakStyle = host.LineBreakStyle();

  TPar* par = NewPar();
  Pars->Add(par);
  // The paragraph was added to the list directly, not through InsertPars, so the story count is
  // set by hand. The counts must add up to the length of the list, because story boundaries are
  // computed from them.
  StoryCounts[stMain] = 1;
  Sections->Add(new TSection(this));
  for (TCharFormat& f : NoteReferenceFormats) {
    // Clearing comes first, as it would otherwise wipe the script value set next.
    CharFormatClear(f);
    f[cpScript] = 1;
  }

  // The document counts as windowless until CreateDocWindow has returned a window. If it returns
  // null, the flag stays on and the document goes on without one.
  SetMode(mfNoWindow, true);
  SetZoom(100);
  if (makeWindow) {
    Window = CreateDocWindow(*this);
    if (Window) {
      SetMode(mfNoWindow, false);
      SetMode(mfWindowCreated, true);
    }
  }
  // All mode flags start at 0, so those that must be on for a new document are switched on here.
  for (int n : {mfSectionTableDirty, mfFitColumnWidths, mfFieldIndexDirty, mfCreationDirty}) SetMode(n, true);
}

TDoc::~TDoc() {
  if (ActiveDoc == this) ActiveDoc = nullptr;
  if (AnimatingDocument() == this) AnimatingDocument() = nullptr;
  // A document that goes takes its safe copy with it (unless the session
  // ended with its changes only there), and leaves no password behind.
  SafeCopyHandle.reset();
  // The file stays only when both flags are set; KeepSafeCopy without an existing copy still
  // unlinks the path.
  if (!SafeCopyPath.empty() && !(KeepSafeCopy && SafeCopyExists)) ::unlink(SafeCopyPath.c_str());
  // explicit_bzero is used because a compiler may drop a plain memset on memory that is about to
  // be freed.
  if (!Password.empty()) ::explicit_bzero(Password.data(), Password.size());
  ReleaseWindow();
  // Operations may own objects cut out of the text (sections): they go
  // first.
  FreeListAndItems(UndoList);
  // Nulled at once, so that whatever runs in the rest of the destructor finds no list instead of a
  // freed one.
  UndoList = nullptr;
  // The pages let their lines go before the paragraphs free them.
  PageList.reset();
  Pars->FreeItems();
  delete Pars;
  FreeListAndItems(Sections);
  // Only the list object is deleted here, without freeing items, unlike Sections just above.
  delete SortedSections;
  delete Styles;
  // Pairs with AcquireFragment in the constructor; a fragment obtained there is handed back, not
  // deleted.
  ReleaseFragment(Selection);
  delete CharFormats;
  std::free(FModeStack);
  // Shapes ask their document about itself as they go (an encrypted
  // document's pictures leave no temporary file), so they go while every
  // part of it is still there.
  SelectedShapes.clear();
  FloatingShapes.clear();
  Shapes.clear();
}

void TDoc::ReleaseWindow() {
  if (!Window) return;
  TDocWindow* window = Window;
  // The member is cleared before Release, so code that Release calls back into sees a document
  // without a window, and a second ReleaseWindow returns at once.
  Window = nullptr;
  window->Release(Mode(mfDestroyWindow));
}

// These accessors are plain conversions to a public base, which need the complete TDoc. Nothing is
// copied: the reference points into the document and is valid only as long as it lives.
TDocCore& DocCore(TDoc& doc) { return doc; }
const TDocCore& DocCore(const TDoc& doc) { return doc; }
TDocFields& DocFields(TDoc& doc) { return doc; }
const TDocFields& DocFields(const TDoc& doc) { return doc; }
TDocFiles& DocFiles(TDoc& doc) { return doc; }
const TDocFiles& DocFiles(const TDoc& doc) { return doc; }
TDocFormats& DocFormats(TDoc& doc) { return doc; }
const TDocFormats& DocFormats(const TDoc& doc) { return doc; }
TDocInfo& DocInfo(TDoc& doc) { return doc; }
const TDocInfo& DocInfo(const TDoc& doc) { return doc; }
TDocLists& DocLists(TDoc& doc) { return doc; }
const TDocLists& DocLists(const TDoc& doc) { return doc; }
TDocNotes& DocNotes(TDoc& doc) { return doc; }
const TDocNotes& DocNotes(const TDoc& doc) { return doc; }
TDocObjects& DocObjects(TDoc& doc) { return doc; }
const TDocObjects& DocObjects(const TDoc& doc) { return doc; }
TDocProofing& DocProofing(TDoc& doc) { return doc; }
const TDocProofing& DocProofing(const TDoc& doc) { return doc; }
TDocSections& DocSections(TDoc& doc) { return doc; }
const TDocSections& DocSections(const TDoc& doc) { return doc; }
TDocSelection& DocSelection(TDoc& doc) { return doc; }
const TDocSelection& DocSelection(const TDoc& doc) { return doc; }
TDocTables& DocTables(TDoc& doc) { return doc; }
const TDocTables& DocTables(const TDoc& doc) { return doc; }
TDocText& DocText(TDoc& doc) { return doc; }
const TDocText& DocText(const TDoc& doc) { return doc; }
TDocUndo& DocUndo(TDoc& doc) { return doc; }
const TDocUndo& DocUndo(const TDoc& doc) { return doc; }
TDocState& DocState(TDoc& doc) { return doc; }
const TDocState& DocState(const TDoc& doc) { return doc; }
TDocView& DocView(TDoc& doc) { return doc; }
const TDocView& DocView(const TDoc& doc) { return doc; }
TDocZoom& DocZoom(TDoc& doc) { return doc; }
const TDocZoom& DocZoom(const TDoc& doc) { return doc; }
// Converting a null derived pointer gives a null base pointer, so no document yields nil without a
// test here.
const TDocZoom* DocZoom(const TDoc* doc) { return doc; }

TPar* TDocCore::NewPar() { return new TPar(&Doc()); }

TPar* TDocCore::GetPar(int32_t index) const { return static_cast<TPar*>(Pars->Items(index)); }

int32_t TDocCore::ParCount() const { return Pars->Count(); }

int32_t TDocCore::GetParLength(int32_t index) const { return GetPar(index)->CharCount; }

char16_t TDocCore::GetParChar(int32_t index, int32_t charIndex) const { return GetPar(index)->GetChar(charIndex); }

TLine* TDocCore::GetLine(int32_t parIndex, int32_t lineIndex) const {
  return static_cast<TLine*>(GetPar(parIndex)->Lines->Items(lineIndex));
}

int32_t TDocCore::StoryStart(int story) const {
  int32_t start = 0;
  // A story past the last stops at StoryCount and gives the total of all counts, one past the last
  // paragraph; a negative story gives 0.
  for (int s = 0; s < story && s < StoryCount; ++s) start += StoryCounts[s];
  return start;
}

int32_t TDocCore::GetStoryEnd(int story) const {
  // With counts 5, 2, 0, 3, story 1 ends at 5 + 2 - 1 = 6. The empty story 2 starts at 7 and also
  // gives 6, so a loop from start to end runs zero times.
  return StoryStart(story) + (story >= 0 && story < StoryCount ? StoryCounts[story] : 0) - 1;
}

int TDocCore::GetStoryOfPar(int32_t par) const {
  for (int s = 0; s < StoryCount - 1; ++s) {
    // par becomes the offset into the next story at each step and turns negative in the story that
    // holds it. With counts 5, 2, 0, 3, index 6 goes to 1, then -1: story 1. Index 7 goes to 2, 0,
    // 0 and falls through to story 3. A negative index gives story 0.
    par -= StoryCounts[s];
    if (par < 0) return s;
  }
  return stHeadersFooters;
}

bool TDocCore::IsNoteStoryPar(int32_t par) const {
  const int story = GetStoryOfPar(par);
  return story == stFootnotes || story == stEndnotes;
}

int32_t TDocCore::InternCharFormat(const TCharFormat& format) {
  const int32_t count = CharFormatCount();
  const uint8_t* entries = CharFormats->Data();
  // The newest entries are tried first. The comparison is bytewise, so a format still in
  // half-points would not match its stored form; callers pass layout units.
  for (int32_t i = count - 1; i >= 0; --i)
    if (std::memcmp(entries + i * sizeof(TCharFormat), &format, sizeof(TCharFormat)) == 0) return i;
  // count was read before the append, so it is the index of the new entry. Appending may move the
  // table, so entries must not be used after this.
  CharFormats->AppendBytes(&format, sizeof(TCharFormat));
  return count;
}

TCharFormat TDocCore::GetCharFormat(int32_t index) const {
  TCharFormat f;
  std::memcpy(&f, CharFormats->Data() + index * sizeof(TCharFormat), sizeof(TCharFormat));
  f[cpSize] = FromLayoutUnits(f[cpSize]);
  // Only positive kerning is scaled back; zero and negative values are returned as stored. A
  // stored 384 comes back as 392 / 16 = 24.
  if (f[cpKerning] > 0) f[cpKerning] = FromLayoutUnits(f[cpKerning]);
  return f;
}

int32_t TDocCore::CharFormatCount() const { return CharFormats->Length() / static_cast<int32_t>(sizeof(TCharFormat)); }

// An interval below 1 falls back to 720 twips, half an inch.
void TDocFormats::SetDefaultTabInterval(int32_t twips) { DefaultTabInterval = twips < 1 ? 720 : twips; }

// ---------------------------------------------------------------------------

TDoc* NewWindowedDoc() { return new TDoc(true); }

TDoc* NewHeadlessDoc() { return new TDoc(false); }

void TDocDeleter::operator()(TDoc* doc) const { delete doc; }

void FreeDocIfNotOpen(TDoc* doc) {
  // Null is ignored, and a document in the open list is left alone. The null host answers false
  // for every document, so before a real host is registered any document passed here is deleted.
  if (doc && !GetDocumentHost().IsOpenDocument(*doc)) delete doc;
}

TField* NewFieldOfKind(uint8_t kind) { return new TField(kind); }

TField* NewFieldOfType(uint8_t typeId) { return new TField(fkField, typeId); }

TField* NewBookmarkField(const std::u16string& name) {
  TField* field = new TField(fkBookmark);
  // A bookmark keeps its name in Code.
  field->Code = name;
  return field;
}

TDoc* GetActiveDoc() { return ActiveDoc; }

// Takes no ownership: the previous document is neither freed nor told, and null leaves no document
// active.
void SetActiveDoc(TDoc* doc) { ActiveDoc = doc; }

bool TDocState::IsActive() const { return ActiveDoc == &Doc(); }

void InitDocumentModule() {
  // Static because its address is handed out and must stay valid after this function returns; a
  // repeated call registers the same object.
  static TModelActiveDocService service;
  SetActiveDocService(&service);
  GetDefaultCharFormat();
  GetTabManager();
  SetListLevelIndentReader(ReadListLevelIndents);
}

void TrimDocumentPools() {
  TrimFragmentPool();
  TrimLinePool();
  GetDocViewService().TrimPools();
}
