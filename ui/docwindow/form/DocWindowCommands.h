// The commands the document window runs by id (zoom by the wheel, the
// browse buttons): the command layer registers its runner; until it does,
// nothing runs.
#pragma once
#include <cstdint>
#include <functional>

using TDocWindowCommandRunner = std::function<void(int32_t command)>;
void SetDocWindowCommandRunner(TDocWindowCommandRunner runner);
void RunDocWindowCommand(int32_t command);
