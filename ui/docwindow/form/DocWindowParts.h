// What the document window layer registers at start-up: the window factory
// (every document with a window gets a TDocForm) and the table of the
// last-edit places.
#pragma once

void RegisterDocWindowParts();
