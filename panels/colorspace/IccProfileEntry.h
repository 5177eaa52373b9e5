#pragma once

#include <QString>

// One listed ICC profile; its name (the profile's description) identifies it everywhere.
struct IccProfileEntry {
    QString path;
    QString name;
    QString type; // "RGB" or "CMYK"
};
