#pragma once

class CVDRootObject;

// A layer mask attached to an object; the object owns it.
struct CMaskItem {
    // param1: the mask's parameter flags in its low byte, the density (0..255, 255 hides all
    // the mask says) in the next; param2: the feather in pixels. Zero means neither.
    static constexpr int kHasDensity = 0x01;
    static constexpr int kHasFeather = 0x02;
    static constexpr int kFullDensity = 255;

    CVDRootObject *object = nullptr;
    bool enabled = true;
    bool inverted = false;
    int param1 = 0;
    int param2 = 0;

    static int packParameters(int flags, int density) { return (flags & 0xFF) | ((density & 0xFF) << 8); }
    static int densityOf(int param1) { return (param1 & kHasDensity) ? (param1 >> 8) & 0xFF : kFullDensity; }
    static int featherOf(int param1, int param2) { return (param1 & kHasFeather) && param2 > 0 ? param2 : 0; }
    // A feather of n pixels softens the edge over kBlurPerFeather · n pixels either side, as
    // files' own pictures show it: the blur radius it draws with.
    static constexpr int kBlurPerFeather = 3;
    static int blurOf(int param1, int param2) { return kBlurPerFeather * featherOf(param1, param2); }
};
