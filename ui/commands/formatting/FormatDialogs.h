// The formatting dialogs the commands open.  The dialogs sit beside the
// command layer, so the program registers them here at start-up; until it
// does, no dialog is present and the commands that open one are not
// available.  Each dialog edits the record it is given and answers true on
// OK.
#pragma once
#include <cstdint>

#include "document/model/formats/FormatRecords.h"

struct TFormatTabsRequest;

enum class TFormatDialog : uint8_t { Font, Paragraph, Borders, Tabs, FontScaling };

class TFormatDialogs {
 public:
  virtual ~TFormatDialogs() = default;
  virtual bool Has(TFormatDialog) { return false; }
  // Options and help context as the dialogs take them.
  virtual bool FontFormat(TCharFormat&, uint32_t /*options*/, uint32_t /*helpContext*/) { return false; }
  virtual bool ParFormat(TParFormat&, uint32_t /*options*/, uint32_t /*helpContext*/) { return false; }
  // A paragraph format's border set and shading (UndefinedProp: mixed).
  virtual bool Borders(int32_t& /*borderSet*/, int32_t& /*shading*/, bool /*allowUndefined*/) { return false; }
  // The default tab interval and tab table, with the stop to select.
  virtual bool Tabs(TFormatTabsRequest&, int32_t /*preselected*/) { return false; }
  // A percentage for proportional font scaling.
  virtual bool FontScaling(int32_t& /*percent*/) { return false; }
};

TFormatDialogs& GetFormatDialogs();
// nil puts back the dialogs that are not there.
void SetFormatDialogs(TFormatDialogs* dialogs);
