// The readers of the filters, registered with the open pipeline's table of
// readers by format.
#pragma once

// Registers every reader the filters have (Windows Write, Word binary).  Safe to
// call more than once.
void RegisterFilterReaders();
