// Synthetic input for tests: events go through the windowing system's
// event path of the control, exactly like real input.
#pragma once
#include <cstdint>

#include "platform/base/Types.h"

class TControl;

void SimulateMouseDown(TControl* c, TMouseButton button, int32_t x, int32_t y, TShiftState shift = 0);
void SimulateMouseUp(TControl* c, TMouseButton button, int32_t x, int32_t y, TShiftState shift = 0);
void SimulateMouseMove(TControl* c, int32_t x, int32_t y, TShiftState shift = 0);
// The pointer leaves the control.
void SimulateMouseLeave(TControl* c);
// Press and release of the left button.
void SimulateClick(TControl* c, int32_t x, int32_t y, TShiftState shift = 0);
void SimulateDblClick(TControl* c, int32_t x, int32_t y, TShiftState shift = 0);
void SimulateWheel(TControl* c, int32_t delta, int32_t x, int32_t y, TShiftState shift = 0);
// Press or release alone of a virtual key (modifier keys held down).
void SimulateKeyDown(TControl* c, uint16_t vk, TShiftState shift = 0, char16_t ch = 0);
void SimulateKeyUp(TControl* c, uint16_t vk, TShiftState shift = 0);
// Press and release of a virtual key; ch is the character it types (0: none).
void SimulateKey(TControl* c, uint16_t vk, TShiftState shift = 0, char16_t ch = 0);
// Puts the keyboard state back to no modifier held: the toolkit takes the
// modifier state from the last key press a test simulated, and the next
// test must not inherit it.
void ResetSimulatedKeyboardState();
