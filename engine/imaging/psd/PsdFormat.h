#pragma once

#include <QtGlobal>

// Numbers of the layered-file format that its reader and writer share.
namespace PsdFormat {

constexpr int kMaxSidePsb = 300000;
// Resolutions are 16.16 fixed point.
constexpr double kFixedOne = 65536.0;
constexpr quint8 kFlagHidden = 0x02;
constexpr quint8 kMaskDisabled = 0x02;
constexpr quint8 kMaskHasParameters = 0x10;
constexpr quint32 kDescriptorVersion = 16;
constexpr double kPercent = 100.0;
// A text block's orientation.
constexpr int kHorizontal = 1;
constexpr int kVertical = 2;
// The layer block that marks the page background this application writes under its layers.
constexpr char kPageBackgroundKey[] = "ivBg";

} // namespace PsdFormat
