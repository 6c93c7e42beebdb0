// Translation between the windowing system's keys and virtual-key codes.
#pragma once
#include <QKeyEvent>

#include "platform/input/Keys.h"

uint16_t VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers mods);
int QtKeyFromVirtualKey(uint16_t vk);
TShiftState ShiftFromQt(Qt::KeyboardModifiers mods);
Qt::KeyboardModifiers QtFromShift(TShiftState shift);
TKeyStroke StrokeFromQt(const QKeyEvent& e);
// The spacing character of a dead key (a space for one without); 0 when
// the key is not a dead key.
char16_t DeadKeyChar(int key);
