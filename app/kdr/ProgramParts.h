// The routines and managers of the layers above the foundation, put into
// the start-up's tables and hooks before the program runs.  Each layer's
// part is added here as the layer comes.
#pragma once

void RegisterProgramParts();
