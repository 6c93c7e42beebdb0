/*
 * Carries a format that a command has built to the document or to the Format Brush. The document
 * functions first take out what already matches and then run one operation; the brush function
 * stores the whole format and asks for a refresh of the interface.
 */
#include "ui/commands/formatting/FormatCommandSupport.h"

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/CompoundFragment.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"

bool FormatBrushIsTarget(TCommandId id) { return IsFormatBrushOn() && IsFormatBrushCommand(id); }

void ApplyCharFormat(TDoc& doc, TCharFormat format, uint8_t flags, bool keepLanguage) {
  CharFormatRemoveEqual(format, DocFormats(doc).CurrentCharFormat);
  // Cleared after the comparison, so even a language that differs from the selection's is dropped
  // unless the caller keeps it.
  if (!keepLanguage) format[cpLanguage] = UndefinedProp;
  DocState(doc).DoFullOperation(ocFormatFont, nullptr, nullptr, &format, &flags);
}

void SetBrushCharFormat(const TCharFormat& format) {
  GetFormatBrush().CharFormat = format;
  RefreshFormatBrushSource();
}

void ApplyParFormat(TDoc& doc, TParFormat format, const TParFormat& old) {
  ParFormatRemoveEqual(format, old);
  // With nothing left to change it ends before the mode is touched or a fragment is taken.
  if (ParFormatIsEmpty(format)) return;
  // The typing format at the caret survives the change of the paragraphs.
  const bool keep = DocCore(doc).Mode(mfKeepCurrentFormat);
  DocCore(doc).SetMode(mfKeepCurrentFormat, true);
  TCompoundFragment* target = DocSelection(doc).GetSelectionOrCaretPar();
  // Releases the fragment when the function ends, after the operation has finished with it.
  struct TRelease {
    TCompoundFragment* F;
    ~TRelease() { ReleaseFragment(F); }
  } release{target};
  DocState(doc).DoValueRangeOperation(ocFormatParagraphs, target, nullptr, &format);
  DocCore(doc).SetMode(mfKeepCurrentFormat, keep);
}

void RefreshFormatBrushSource() { MarkUiDirty(); }
