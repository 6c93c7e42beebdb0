// What the status bar shows of a document, read from the document and its
// layout: the caret's page and the page total from the pagination, the
// caret's section, line and column, the language of the typing format,
// the spelling state, the status icons, the counts and the file size.
#pragma once
#include <cstdint>

class TDoc;
struct TStatusFacts;

// Fills the facts of the document (the active one).  Remembers the page
// total it reports in the document, so that the total stays while the
// pages after an edit are laid out again.
void GatherStatusFacts(TDoc& doc, TStatusFacts& facts);

// The page total to show: the pages laid out, or while the document keeps
// its shown total (and that total is not below the pages laid out) the
// total shown before; remembered in the document.
int32_t ShownPageTotal(TDoc& doc);

// The status icons (slots 0 to 2): a safe copy that holds the document as
// it is, a document restored from a safe copy, an encrypted document.
enum : uint8_t { siSafeCopy = 1, siRestored = 2, siEncrypted = 4 };
uint8_t StatusIcons(TDoc& doc);
