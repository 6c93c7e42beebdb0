// The facets of a document for a unit that holds a TDoc (the command
// target, a section's document, the view service's document) without
// including Document.h: each function gives the facet of the whole
// document, so the unit includes the facets it uses and this header, and
// touching another facet does not rebuild it.  A facet reaches the whole
// document again through Doc().
#pragma once

class TDoc;
class TDocCore;
class TDocFields;
class TDocFiles;
class TDocFormats;
class TDocInfo;
class TDocLists;
class TDocNotes;
class TDocObjects;
class TDocProofing;
class TDocSections;
class TDocSelection;
class TDocState;
class TDocTables;
class TDocText;
class TDocUndo;
class TDocView;
struct TDocZoom;

TDocCore& DocCore(TDoc& doc);
const TDocCore& DocCore(const TDoc& doc);
TDocFields& DocFields(TDoc& doc);
const TDocFields& DocFields(const TDoc& doc);
TDocFiles& DocFiles(TDoc& doc);
const TDocFiles& DocFiles(const TDoc& doc);
TDocFormats& DocFormats(TDoc& doc);
const TDocFormats& DocFormats(const TDoc& doc);
TDocInfo& DocInfo(TDoc& doc);
const TDocInfo& DocInfo(const TDoc& doc);
TDocLists& DocLists(TDoc& doc);
const TDocLists& DocLists(const TDoc& doc);
TDocNotes& DocNotes(TDoc& doc);
const TDocNotes& DocNotes(const TDoc& doc);
TDocObjects& DocObjects(TDoc& doc);
const TDocObjects& DocObjects(const TDoc& doc);
TDocProofing& DocProofing(TDoc& doc);
const TDocProofing& DocProofing(const TDoc& doc);
TDocSections& DocSections(TDoc& doc);
const TDocSections& DocSections(const TDoc& doc);
TDocSelection& DocSelection(TDoc& doc);
const TDocSelection& DocSelection(const TDoc& doc);
TDocState& DocState(TDoc& doc);
const TDocState& DocState(const TDoc& doc);
TDocTables& DocTables(TDoc& doc);
const TDocTables& DocTables(const TDoc& doc);
TDocText& DocText(TDoc& doc);
const TDocText& DocText(const TDoc& doc);
TDocUndo& DocUndo(TDoc& doc);
const TDocUndo& DocUndo(const TDoc& doc);
TDocView& DocView(TDoc& doc);
const TDocView& DocView(const TDoc& doc);
// The zoom the layout's unit conversions read; nil for no document.
TDocZoom& DocZoom(TDoc& doc);
const TDocZoom& DocZoom(const TDoc& doc);
const TDocZoom* DocZoom(const TDoc* doc);
