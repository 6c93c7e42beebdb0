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
class TDocLists;
class TDocNotes;
class TDocObjects;
class TDocSections;
class TDocSelection;
class TDocTables;
class TDocText;
class TDocUndo;
class TDocView;

TDocCore& DocCore(TDoc& doc);
const TDocCore& DocCore(const TDoc& doc);
TDocFields& DocFields(TDoc& doc);
TDocFiles& DocFiles(TDoc& doc);
TDocFormats& DocFormats(TDoc& doc);
TDocLists& DocLists(TDoc& doc);
TDocNotes& DocNotes(TDoc& doc);
TDocObjects& DocObjects(TDoc& doc);
TDocSections& DocSections(TDoc& doc);
TDocSelection& DocSelection(TDoc& doc);
TDocTables& DocTables(TDoc& doc);
TDocText& DocText(TDoc& doc);
TDocUndo& DocUndo(TDoc& doc);
TDocView& DocView(TDoc& doc);
