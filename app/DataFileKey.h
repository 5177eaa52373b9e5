#pragma once

#include <QtGlobal>

// The built-in data-file key: the default when the installation's settings name none,
// and the key the build enciphers the shipped data files with.
constexpr quint64 DefaultDataFileKey = Q_UINT64_C(0x5A3C96E1B2D4F807);
