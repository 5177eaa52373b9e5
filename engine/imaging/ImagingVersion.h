#pragma once

// Version of the imaging layer's stored formats.
constexpr int ImagingFormatVersion = 1;
