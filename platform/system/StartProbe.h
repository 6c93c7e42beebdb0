// A probe for measuring the program's start (tools/bench's bench_start):
// when the environment holds KST_EXIT_AT_FIRST_PAGE, the first page a
// document window paints writes one line to standard output,
// "first-page MONOTONIC_NS CPU_NS" (the system's monotonic clock and the
// processor time this process used so far, in nanoseconds), and ends the
// process at once, without saving settings or cleaning up.  Without the
// variable the probe does nothing.
#pragma once

// Called after a document window painted a page of a document.
void NoteFirstPagePainted();
