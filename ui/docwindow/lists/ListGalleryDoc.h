// The List Gallery: the user's collection of ready-made list formats, from
// which the Bullets, Numbering and Outline list commands and the list
// format dialog take theirs.  It is the list table of one headless
// document, built on first use from the copy kept in the settings (the
// "General" value "ListGallery") or, failing that, from the built-in RTF
// resource "LSTGAL" plus one picture bullet list for each picture in the
// Clip Library's bullets folder.  Edits take effect at once; the settings
// save writes the gallery back only while it differs from the built-in
// one (the general option bit goListGalleryCustomized).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAutoList;
class TDoc;

// The general option bit set while the gallery differs from the built-in
// one.
constexpr uint32_t goListGalleryCustomized = 0x200;
// Indents are kept within this many twips either way.
constexpr int32_t kMaxListIndent = 31680;

// Builds the gallery unless it exists (ignoreSettings: from the resource,
// whatever the settings hold).  Every user of the gallery calls it first.
void GetListGallery(bool ignoreSettings = false);
// The gallery document; nil until GetListGallery ran.
TDoc* ListGalleryDoc();
// The gallery's lists of a kind (lkSimpleBulleted, lkSimpleNumbered,
// lkOutline) in gallery order.
const std::vector<TAutoList*>& GalleryKindLists(int kind);
// The default list of a kind: its index into GalleryKindLists (the
// settings' "DefBulList", "DefNumList", "DefOutlList") and the list.
int32_t& GalleryDefaultIndex(int kind);
TAutoList* GalleryDefaultList(int kind);
bool IsGalleryDefault(const TAutoList* list);

// The index of the first gallery list equal to the list (full comparison),
// -1 when none.
int32_t FindInGallery(const TAutoList& list);
// The index of the first gallery list of a kind; the list count when none.
int32_t FirstGalleryIndexOfKind(int kind);
// The index of the last gallery list before the first of a greater kind
// (0 when the first already is of a greater kind).
int32_t GalleryInsertPosition(int kind);

// Gallery edits; each marks the gallery customised.  AddGalleryList takes
// a list of the gallery document and puts it after the last of its kind.
TAutoList* AddGalleryList(std::unique_ptr<TAutoList> list);
// False, changing nothing, for the default list of its kind.
bool DeleteGalleryList(TAutoList* list);
// One step left (-1) or right (+1) within its kind; false at the end.
bool MoveGalleryList(TAutoList* list, int step);
void SetGalleryDefault(TAutoList* list);
void MarkGalleryChanged();
bool IsListGalleryCustomized();
// Frees the gallery and builds the built-in one again; the default
// indexes go back to 0.
void RestoreDefaultListGallery();

// The built-in gallery's outline list whose levels serve as templates for
// bulleted (true) or numbered outline levels.
std::unique_ptr<TAutoList> GalleryLevelTemplates(bool bulleted);

// The gallery as one-line RTF (what the settings keep).
std::string ListGalleryRtf();
// Frees the gallery (tests; the next GetListGallery builds it again).
void FreeListGallery();
// What a settings save writes: the gallery's RTF while it is customised
// and was built in this run, nothing when it is not customised (a
// customised gallery never built keeps the value read).
void StoreListGalleryInSettings();
// Puts the gallery into the settings at every settings save.
void RegisterListGallerySettings();
void UnregisterListGallerySettings();
