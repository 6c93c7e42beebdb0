// The document window's side of editing headers and footers: a double
// click in a page's header or footer area edits it, a double click in the
// body text while one is edited ends the editing with the caret there, and
// a press on another page's header or footer moves the editing to it.
#pragma once
#include <cstdint>

class TDocForm;

// Where a point of the window lies on a page of the print-layout view.
enum class THeaderFooterZone : uint8_t { None, Header, Footer, Body };
THeaderFooterZone HeaderFooterZoneAt(TDocForm& form, int32_t x, int32_t y, int32_t& page);

// A double click at the point: true when it entered, moved or left the
// editing (the click is then handled).
bool HeaderFooterDoubleClick(TDocForm& form, int32_t x, int32_t y);
// A press at the point while a header or footer is edited: true when it
// moved the editing to another page's header or footer.
bool HeaderFooterPress(TDocForm& form, int32_t x, int32_t y);
