#include "ui/docwindow/lists/ListGalleryDoc.h"

#include <algorithm>
#include <utility>

#include "document/editing/clipboard/Paste.h"
#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/lists/AutoList.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/base/Resources.h"

namespace {

// A stored gallery larger than this is not read (the built-in one is far
// smaller).
constexpr size_t kMaxStoredGalleryBytes = size_t(4) << 20;
// The hanging indent of a picture bullet grows in these steps until it
// holds 105 % of the picture's width.
constexpr int32_t kPictureIndentStep = 90;
// The file list numbers (\ls) of the built-in outline lists that serve as
// level templates: numbered (list id 65551) and bulleted (65552).
constexpr int32_t kNumberedTemplateLs = 17, kBulletedTemplateLs = 18;

std::vector<TAutoList*> gKinds[3];

// The gallery document.  It is made after everything a document needs
// (a document is made and freed first), so that at the program's exit it
// goes before those: a gallery left built must not outlive the pools its
// destructor hands its parts back to.
TDocPtr& Gallery() {
  static TDocPtr gallery = [] {
    TDocPtr warm(NewHeadlessDoc());
    return TDocPtr();
  }();
  return gallery;
}

TDocPtr NewGalleryDocument() {
  TDocPtr doc(NewHeadlessDoc());
  DocFiles(*doc).WholeDocument = true;
  DocFiles(*doc).NoSharingQuestion = true;
  DocFiles(*doc).NoFormatQuestion = true;
  return doc;
}

// Reads RTF text into the document; false when it does not load.  Nothing
// is reported: the caller falls back on the built-in gallery.
bool LoadRtf(TDoc& doc, std::string_view rtf) {
  return LoadDocumentFromRtfText(doc, rtf, kMaxStoredGalleryBytes, "List Gallery");
}

std::string_view BuiltInGallery() {
  const TResourceData data = FindResource("LSTGAL", "LSTGAL");
  return data ? data.AsText() : std::string_view();
}

// Widens a level's hanging indent for a picture of the width in twips;
// false when the indents would leave the allowed range.
bool WidenForPicture(TListLevel& level, int32_t width) {
  int32_t first = ParFormatGetProp(level.ParFormat, ppFirstIndent);
  int32_t left = ParFormatGetProp(level.ParFormat, ppLeftIndent);
  if (first == UndefinedProp || left == UndefinedProp) return true;
  while (-static_cast<int64_t>(first) * 100 < static_cast<int64_t>(width) * 105) {
    if (left + kPictureIndentStep > kMaxListIndent || first - kPictureIndentStep < -kMaxListIndent) return false;
    first -= kPictureIndentStep;
    left += kPictureIndentStep;
  }
  ParFormatSetProp(level.ParFormat, ppFirstIndent, first);
  ParFormatSetProp(level.ParFormat, ppLeftIndent, left);
  return true;
}

// One picture bullet list for each readable picture of the Clip Library's
// bullets folder, after the last simple bulleted list.
void AddClipLibraryBullets(TDoc& doc) {
  TClipLibrary& library = GetClipLibrary();
  library.Refresh();
  const TClipLibFolder* folder = library.GetBulletsFolder();
  if (!folder || folder->Files.empty() || DocLists(doc).AutoLists.empty()) return;
  size_t at = 1;
  for (size_t i = 1; i < DocLists(doc).AutoLists.size(); ++i)
    if (DocLists(doc).AutoLists[i]->GetKind() == lkSimpleBulleted) at = i + 1;
  const TAutoList& model = *DocLists(doc).AutoLists.front();
  for (const TClipFile& file : folder->Files) {
    TShape* shape = DocObjects(doc).LoadPictureFile(folder->Path + file.Name, pfkDetect, lpSilent | lpKeepPng);
    if (!shape) continue;
    std::shared_ptr<TPictureBullet> bullet = PictureBulletOfShape(*shape);
    std::unique_ptr<TAutoList> list = CloneAutoList(model);
    if (bullet->Data.empty() || bullet->Width <= 0 || !WidenForPicture(list->Levels[0], bullet->Width)) {
      DocObjects(doc).DeleteShape(shape);
      continue;
    }
    list->Levels[0].Picture = std::move(bullet);
    list->Document = &doc;
    DocLists(doc).AutoLists.insert(DocLists(doc).AutoLists.begin() + static_cast<std::ptrdiff_t>(at++),
                                   std::move(list));
  }
}

void SortIntoKinds() {
  for (auto& kind : gKinds) kind.clear();
  if (!Gallery()) return;
  for (const auto& list : DocLists(*Gallery()).AutoLists) gKinds[list->GetKind()].push_back(list.get());
}

int32_t* DefaultSlot(int kind) {
  switch (kind) {
    case lkSimpleBulleted: return &GeneralOptions.DefBulList;
    case lkSimpleNumbered: return &GeneralOptions.DefNumList;
    default: return &GeneralOptions.DefOutlList;
  }
}

void ResetDefaults() {
  for (int kind = 0; kind < 3; ++kind) *DefaultSlot(kind) = 0;
}

void Build(bool ignoreSettings) {
  Gallery() = NewGalleryDocument();
  GeneralOptions.Flags |= goListGalleryCustomized;
  bool loaded = !ignoreSettings && LoadRtf(*Gallery(), GeneralOptions.ListGallery);
  if (!loaded) {
    Gallery() = NewGalleryDocument();
    (void)LoadRtf(*Gallery(), BuiltInGallery());
    AddClipLibraryBullets(*Gallery());
    GeneralOptions.Flags &= ~goListGalleryCustomized;
  }
  SortIntoKinds();
  for (int kind = 0; kind < 3; ++kind) {
    int32_t& index = *DefaultSlot(kind);
    if (index < 0 || index >= static_cast<int32_t>(gKinds[kind].size())) index = 0;
  }
}

int32_t IndexInDoc(const TAutoList* list) { return Gallery() ? DocLists(*Gallery()).IndexOfAutoList(list) : -1; }

class TGallerySettings : public TSettingsClient {
 public:
  void BeforeSettingsSaved(const std::string&, bool) override { StoreListGalleryInSettings(); }
};

TGallerySettings gSettings;

}  // namespace

void GetListGallery(bool ignoreSettings) {
  if (Gallery()) return;
  Build(ignoreSettings);
  // A gallery without a list of some kind is no gallery: the built-in one
  // replaces it.
  if (std::any_of(std::begin(gKinds), std::end(gKinds), [](const auto& k) { return k.empty(); })) {
    ResetDefaults();
    Build(true);
  }
}

TDoc* ListGalleryDoc() { return Gallery().get(); }

const std::vector<TAutoList*>& GalleryKindLists(int kind) { return gKinds[std::clamp(kind, 0, 2)]; }

int32_t& GalleryDefaultIndex(int kind) { return *DefaultSlot(kind); }

TAutoList* GalleryDefaultList(int kind) {
  GetListGallery();
  const auto& lists = GalleryKindLists(kind);
  if (lists.empty()) return nullptr;
  const int32_t index = GalleryDefaultIndex(kind);
  return lists[static_cast<size_t>(index >= 0 && index < static_cast<int32_t>(lists.size()) ? index : 0)];
}

bool IsGalleryDefault(const TAutoList* list) {
  return list && IndexInDoc(list) >= 0 && GalleryDefaultList(list->GetKind()) == list;
}

int32_t FindInGallery(const TAutoList& list) {
  if (!Gallery()) return -1;
  for (int32_t i = 0; i < DocLists(*Gallery()).AutoListCount(); ++i)
    if (AutoListsEqual(*DocLists(*Gallery()).GetAutoList(i), list, 0)) return i;
  return -1;
}

int32_t FirstGalleryIndexOfKind(int kind) {
  if (!Gallery()) return 0;
  for (int32_t i = 0; i < DocLists(*Gallery()).AutoListCount(); ++i)
    if (DocLists(*Gallery()).GetAutoList(i)->GetKind() == kind) return i;
  return DocLists(*Gallery()).AutoListCount();
}

int32_t GalleryInsertPosition(int kind) {
  if (!Gallery()) return 0;
  int32_t at = 0;
  for (int32_t i = 0; i < DocLists(*Gallery()).AutoListCount(); ++i) {
    if (DocLists(*Gallery()).GetAutoList(i)->GetKind() > kind) break;
    at = i;
  }
  return at;
}

TAutoList* AddGalleryList(std::unique_ptr<TAutoList> list) {
  GetListGallery();
  if (!list) return nullptr;
  const int kind = list->GetKind();
  // After the last of its kind (at the start when the gallery has none of
  // it or of a smaller kind).
  int32_t at = 0;
  for (int32_t i = 0; i < DocLists(*Gallery()).AutoListCount(); ++i)
    if (DocLists(*Gallery()).GetAutoList(i)->GetKind() <= kind) at = i + 1;
  list->Document = Gallery().get();
  TAutoList* added = list.get();
  DocLists(*Gallery()).AutoLists.insert(DocLists(*Gallery()).AutoLists.begin() + at, std::move(list));
  SortIntoKinds();
  MarkGalleryChanged();
  return added;
}

bool DeleteGalleryList(TAutoList* list) {
  const int32_t index = IndexInDoc(list);
  if (index < 0 || IsGalleryDefault(list)) return false;
  const int kind = list->GetKind();
  TAutoList* keep = GalleryDefaultList(kind);
  DocLists(*Gallery()).AutoLists.erase(DocLists(*Gallery()).AutoLists.begin() + index);
  SortIntoKinds();
  const auto& lists = gKinds[kind];
  GalleryDefaultIndex(kind) = static_cast<int32_t>(std::find(lists.begin(), lists.end(), keep) - lists.begin());
  MarkGalleryChanged();
  return true;
}

bool MoveGalleryList(TAutoList* list, int step) {
  const int32_t index = IndexInDoc(list);
  if (index < 0 || (step != -1 && step != 1)) return false;
  const int kind = list->GetKind();
  const auto& lists = gKinds[kind];
  const auto at = std::find(lists.begin(), lists.end(), list) - lists.begin();
  const auto other = at + step;
  if (other < 0 || other >= static_cast<std::ptrdiff_t>(lists.size())) return false;
  TAutoList* keep = GalleryDefaultList(kind);
  const int32_t j = IndexInDoc(lists[static_cast<size_t>(other)]);
  std::swap(DocLists(*Gallery()).AutoLists[static_cast<size_t>(index)],
            DocLists(*Gallery()).AutoLists[static_cast<size_t>(j)]);
  SortIntoKinds();
  GalleryDefaultIndex(kind) = static_cast<int32_t>(std::find(lists.begin(), lists.end(), keep) - lists.begin());
  MarkGalleryChanged();
  return true;
}

void SetGalleryDefault(TAutoList* list) {
  if (IndexInDoc(list) < 0) return;
  const auto& lists = gKinds[list->GetKind()];
  GalleryDefaultIndex(list->GetKind()) =
      static_cast<int32_t>(std::find(lists.begin(), lists.end(), list) - lists.begin());
  MarkGalleryChanged();
}

void MarkGalleryChanged() { GeneralOptions.Flags |= goListGalleryCustomized; }

bool IsListGalleryCustomized() { return (GeneralOptions.Flags & goListGalleryCustomized) != 0; }

void RestoreDefaultListGallery() {
  Gallery().reset();
  for (auto& kind : gKinds) kind.clear();
  ResetDefaults();
  GetListGallery(true);
}

std::unique_ptr<TAutoList> GalleryLevelTemplates(bool bulleted) {
  TDocPtr doc = NewGalleryDocument();
  if (LoadRtf(*doc, BuiltInGallery())) {
    const int32_t wanted = bulleted ? kBulletedTemplateLs : kNumberedTemplateLs;
    for (const auto& list : DocLists(*doc).AutoLists)
      if (std::find(list->FileListNumbers.begin(), list->FileListNumbers.end(), wanted) != list->FileListNumbers.end())
        return CloneAutoList(*list);
  }
  // Without the resource: a plain outline list.
  std::unique_ptr<TAutoList> list = NewAutoList();
  for (int32_t k = 0; k < ListLevelCount; ++k) {
    TListLevel& level = list->Levels[k];
    level.NumberType = bulleted ? ntBullet : ntArabic;
    level.LevelText = bulleted ? std::u16string(u"\u2022") : std::u16string(1, static_cast<char16_t>(k)) + u".";
    ParFormatSetProp(level.ParFormat, ppFirstIndent, -360);
    ParFormatSetProp(level.ParFormat, ppLeftIndent, 360 * (k + 1));
  }
  return list;
}

std::string ListGalleryRtf() { return Gallery() ? DocumentAsRtfText(*Gallery(), true) : std::string(); }

void StoreListGalleryInSettings() {
  if (!(GeneralOptions.Flags & goListGalleryCustomized))
    GeneralOptions.ListGallery.clear();
  else if (Gallery())
    GeneralOptions.ListGallery = ListGalleryRtf();
  // Customised but never built in this run: the stored value goes back as
  // it was read.
}

void FreeListGallery() {
  Gallery().reset();
  for (auto& kind : gKinds) kind.clear();
}

void RegisterListGallerySettings() { RegisterSettingsClient(TSettingsSlot::General, &gSettings); }
void UnregisterListGallerySettings() { UnregisterSettingsClient(&gSettings); }
