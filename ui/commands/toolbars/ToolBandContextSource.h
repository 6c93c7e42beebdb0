// The tool band's context: what the command target document's state and
// selection show of the context bars (a table cell, pictures, a header or
// footer being edited, the views).
#pragma once

struct TToolBandContext;
class TDoc;

// The context of a document (nothing shown for null).
TToolBandContext ToolBandContextOf(TDoc* doc);
// The band asks for the command target document's context (start-up).
void RegisterToolBandContextSource();
