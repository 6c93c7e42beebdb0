// Services of the dispatcher beyond opening and closing: files dropped
// from the desktop opened, pasted or linked.
#include "document/editing/clipboard/Paste.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/undo/Operation.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/objects/FieldCodes.h"
#include "foundation/core/List.h"
#include "platform/base/SysUtils.h"

namespace {

// Mode flags pushed while dropped files go in, and while the separating
// space is typed.
constexpr int mfDroppingFiles = 123, mfTypingSeparator = 48;
// Operation flag: chained to the operation before it (one Undo for both).
constexpr uint8_t opChained = 4;
// The operation name of inserted links.
constexpr uint8_t kFormatHyperlinksName = 43;

TOperation* NewestOperation(TDoc& doc) {
  if (!DocUndo(doc).UndoList || DocUndo(doc).UndoList->Count() == 0) return nullptr;
  return static_cast<TOperation*>(DocUndo(doc).UndoList->Items(DocUndo(doc).UndoList->Count() - 1));
}

}  // namespace

void TDocDispatcher::DropFiles(const std::vector<std::string>& files, uint8_t mode) {
  std::vector<std::string> paths;
  for (const std::string& file : files)
    if (!file.empty()) paths.push_back(file);
  if (mode == dmOpen) {
    for (const std::string& path : paths) {
      if (!CheckDocumentLimit()) break;
      (void)OpenPath(path);
    }
    return;
  }
  if (FOpen.empty() && !NewDocumentQuietly()) return;
  TDoc* target = GetActiveDoc() ? GetActiveDoc() : FOpen.back();
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    const TPushedMode dropping(DocCore(*target), mfDroppingFiles);
    TOperation* before = NewestOperation(*target);
    if (mode == dmInsert) {
      TPasteData paste;
      paste.Source = psFile;
      paste.Options = paths.size() > 1 ? 1 : 0;
      paste.Mode = pmPaste;
      paste.FileName = path;
      paste.FileFormat = dfDetect;
      DocState(*target).DoDataOperation(ocPasteData, &paste);
    } else {
      if (i > 0) {
        std::u16string space = u" ";
        uint32_t flags = 0;
        const TPushedMode separator(DocCore(*target), mfTypingSeparator);
        DocState(*target).DoOperation(ocTypeText, &space, &flags, nullptr, nullptr, nullptr);
        TOperation* typed = NewestOperation(*target);
        if (typed && typed != before) typed->Flags |= opChained;
        before = typed;
      } else {
        DocSelection(*target).SetCaret(DocSelection(*target).Caret, 4);
      }
      DocState(*target).OperationNameOverride = kFormatHyperlinksName;
      std::u16string code = BuildHyperlinkField(Utf8ToUtf16(path), u"", u"");
      std::u16string text = Utf8ToUtf16(path);
      DocState(*target).DoOperation(ocInsertHyperlink, &code, &text, nullptr, nullptr, nullptr);
    }
    // Everything dropped at once is undone at once.
    TOperation* after = NewestOperation(*target);
    if (i > 0 && after && after != before) after->Flags |= opChained;
  }
}
