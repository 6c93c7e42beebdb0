// The document-window fixture is shared with the tests of the commands;
// it lives in tests/support/.
#pragma once
#include "tests/support/DocWindowFixture.h"
