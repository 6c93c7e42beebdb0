// The undo record of a change of the document's hyphenation settings
// (operation "Hyphenation"): a whole copy of the settings, exchanged with
// the document's at every execution; the paragraphs are then broken into
// lines again and the pages counted anew.
#pragma once
#include "document/editing/undo/SubOperation.h"
#include "document/model/doc/HyphSettings.h"

class TChangeHyphOptionsOperation : public TSubOperation {
 public:
  TChangeHyphOptionsOperation(TDoc& doc, const THyphSettings& settings) : TSubOperation(doc), Settings(settings) {}
  void Undo() override;
  THyphSettings Settings;
};
