#pragma once

#include <Qt>

// Modifier bits as the shortcut tables store them.
constexpr int Ctrl = Qt::ControlModifier;
constexpr int Shift = Qt::ShiftModifier;
constexpr int Alt = Qt::AltModifier;
constexpr int Keypad = Qt::KeypadModifier;
