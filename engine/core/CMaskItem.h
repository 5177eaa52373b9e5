#pragma once

class CVDRootObject;

// A layer mask attached to an object; the object owns it.
struct CMaskItem {
    CVDRootObject *object = nullptr;
    bool enabled = true;
    bool inverted = false;
    int param1 = 0;
    int param2 = 0;
};
