#pragma once

#include <QString>

// The style-transfer form of the face stylise tool.
struct StyleTransferParams {
    QString imagePath;
    int width = 0;
    int height = 0;
    int styleChannels = 0;
    QString styleImagePath; // may be empty: the form then carries an empty style image
    int styleImageWidth = 0;
    int styleImageHeight = 0;
    double styleRatio = 0.0;
    double colorRatio = 0.0;
    QString styledType;
    QString saveFolder; // where the result goes; not sent
};
