// The readers of the filters, registered with the open pipeline's table of
// readers by format.
#pragma once

// Registers every reader the filters have (Windows Write, Word binary) and
// the picture inserter of the Write reader.  Safe to call more than once.
void RegisterFilterReaders();
