// The in-memory document.  Its paragraphs of all stories lie in one flat
// list, story after story: main text, footnotes, endnotes, headers and
// footers, with one paragraph count per story.  Besides the text it holds
// the format tables, styles, sections, the mode flags, the selection and the
// view state; a document the user sees also has a window.
//
// TDoc is only the composition of its facets (document/model/doc/facets/:
// text and paragraphs, formats and styles, tables, lists, fields and
// contents, objects and pictures, notes, sections with headers and footers,
// selection and caret, undo, view and layout state, files, the state a
// command checks with the edit dispatcher, proofing, and the properties and
// statistics), each a base class that declares one role's methods and owns
// its state, over the core of DocumentCore.h (the paragraph store, the
// character formats, the mode flags); a unit that uses one facet includes
// that facet's header.  This header declares only the making and ending of
// a document.  Changes that can be undone (DoOperation and the operations
// it runs, such as ApplySectionFormat) belong to the editing layer, which
// declares them in the facet of their role and defines them in its own
// files; model code never calls them.
#pragma once
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/DocProps.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/HyphSettings.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/lists/AutoList.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/tables/TableState.h"
#include "document/model/text/TextPositions.h"
#include "foundation/files/DocFormatIds.h"
#include "platform/base/Object.h"
#include "platform/base/Types.h"

class TList;
class TMemory;
class TPar;
class TLine;
class TSection;
class TField;
class TStyleList;
class TStringList;
class TCompoundFragment;
struct TFieldIndexState;
class TDocWindow;
class TOperation;
class TSubOperation;
class TTableRow;
struct TRowDefinition;
struct TTableCheckPlan;
struct TDeleteCellsPlan;
class TFileStream;
struct TDocOpeningOptions;
struct TPageParams;
struct TSectionProps;
struct TDocSavingOptions;
struct TInsertNote_Options;
struct TDocStatistics;
struct TWordFrequencyCache;
struct TNoteSettings;
class TShape;
struct TFormatShapesData;
struct TRowsFormatRequest;
class TPostActions;
class TPageList;
struct TFormatRunState;
struct TPunctuationContext;
struct TPunctuationRules;
struct TSpaceFixResult;
struct TTypingState;
struct TTypingAnimation;
// Formatting operations.
class TFormatStyleListInfo;
struct TLayoutChoice;
struct TPageNumberFormat;
struct TEnvelopeRequest;
class TCanvas;
struct TViewGeometry;
struct TDocWidth;
struct TPageMargins;
// Drop caps, tables of contents and indexes.
struct TTOC_Options;
struct TDropCapRequest;
struct TPendingDropCap;
struct THeaderFooterSession;
struct TIndexEntryPage;
struct TFormatFont;
struct TPasteData;
struct TDocSearchState;

// The zoom and the second zoom (and the zoomed-measuring flag of the layout)
// come from TDocZoom, which the unit conversions of the layout read.
class TDoc final : public TDocZoom,
                   public virtual TDocCore,
                   public TDocLists,
                   public TDocTables,
                   public TDocFields,
                   public TDocNotes,
                   public TDocSections,
                   public TDocUndo,
                   public TDocText,
                   public TDocFormats,
                   public TDocObjects,
                   public TDocSelection,
                   public TDocView,
                   public TDocFiles,
                   public TDocState,
                   public TDocProofing,
                   public TDocInfo {
 public:
  // A document with one empty paragraph (no paragraph mark yet) in the main
  // story and section 0 with default settings; with makeWindow, and a
  // window factory registered, also its window.
  explicit TDoc(bool makeWindow = false);
  ~TDoc();
  TDoc(const TDoc&) = delete;
  TDoc& operator=(const TDoc&) = delete;

 private:
  void ReleaseWindow();
};
