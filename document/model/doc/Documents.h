// The documents of the program, for a unit that does not need a whole
// document (Document.h): making and freeing them, the active one, new
// fields, safe names, the comparators of their lists and the start-up of
// the document unit.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class TDoc;
class TField;
class TList;

// Documents with and without a window.
TDoc* NewWindowedDoc();
TDoc* NewHeadlessDoc();
// Frees a document unless it is one of the open documents.
void FreeDocIfNotOpen(TDoc* doc);

// Fields of a document.
TField* NewFieldOfKind(uint8_t kind);
TField* NewFieldOfType(uint8_t typeId);
TField* NewBookmarkField(const std::u16string& name);

// A name with control characters (and, for a file name, the characters that
// file names may not hold) turned into spaces, trimmed.
std::u16string MakeNameSafe(std::u16string_view name, bool forFileName);

// The active document (set by the document window), nil when none.
TDoc* GetActiveDoc();
void SetActiveDoc(TDoc* doc);
// The document being changed, for the emergency copy; nil outside changes.
TDoc* GetEmergencyDoc();
// The counter of untitled names (1 to 99), kept in the settings.
extern int32_t UntitledNameCounter;

// Comparators for TList::Sort: lists of paragraph positions (items point at
// TTextPos), of fields by their range start, of index-entry texts compared
// part by part at ":", of note references by kind then number.
int CompareItemsByParIndex(const TList& list, int i, int j);
int CompareFieldsByStart(const TList& list, int i, int j);
int CompareIndexEntryTexts(const std::u16string& a, const std::u16string& b);
int CompareNoteReferences(const TList& list, int i, int j);

// Start-up of the document unit: format records, the active-document
// service.  TrimDocumentPools gives pooled lines, boxes and fragments back
// (the main window's memory check).
void InitDocumentModule();
void TrimDocumentPools();
