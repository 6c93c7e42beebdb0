// The style dialogs the commands and the format panes open: the Style
// dialog (9300), new and modified styles, deleting and importing styles.
// The dialogs sit beside the command layer, so the program registers them
// at start-up; until it does, the commands that open one are not available.
// Also the hot-key holders the style dialogs ask about a key.
#pragma once
#include <cstdint>
#include <vector>

class TDoc;

class TStyleDialogs {
 public:
  virtual ~TStyleDialogs() = default;
  virtual bool Has() { return false; }
  // The Style dialog, its result applied as one step.
  virtual bool StyleList(TDoc&) { return false; }
  // The Edit Style dialog on a style (-1: a new one), applied as one step;
  // the style's index afterwards, -1 when nothing changed.
  virtual int32_t EditStyle(TDoc&, int32_t /*style*/) { return -1; }
  virtual bool DeleteStyle(TDoc&, int32_t /*style*/, bool /*silent*/) { return false; }
  // Several styles with their derived ones, without a question, as one step.
  virtual bool DeleteStyles(TDoc&, const std::vector<int32_t>& /*styles*/) { return false; }
  // The first imported style, -1 when none was.
  virtual int32_t ImportStyles(TDoc&) { return -1; }
  // The document's styles in the order the Style dialog shows them, each
  // with its depth under its based-on style (all 0 when the dialog shows a
  // list); false without the dialogs.
  virtual bool StyleRows(TDoc&, std::vector<int32_t>& /*styles*/, std::vector<int32_t>& /*depths*/) { return false; }
};

TStyleDialogs& GetStyleDialogs();
// nil puts back the dialogs that are not there.
void SetStyleDialogs(TStyleDialogs* dialogs);

// The Style command (9300), the Styles pane's New, Modify, Delete and
// Import (9600, 9601, 9610, 9625) and the answers of the hot-key holders.
void RegisterStyleCommandParts();
void UnregisterStyleCommandParts();
