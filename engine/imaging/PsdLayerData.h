#pragma once

#include <QList>
#include <QRect>
#include <QString>

// What a layered-file reader attaches to each layer picture, and the encoded byte count
// of a size-only save.
struct PsdTextRun {
    QString text;
    QString fontName;
    double size = 0.0;
    quint32 color = 0xff000000;
    bool fauxBold = false;
};

struct PsdGuide {
    QString name;
    int direction = 0;
    double position = 0.0;
};

struct PsdLayerData {
    QString name;
    QRect bounds;
    QList<PsdTextRun> textRuns;
    int resolution = 72;
    int kind = 0; // 0 pixel, 1 background, 2 text, 3 adjustment
    int orderIndex = 0;
    int parentGroupId = -1;
    bool locked = false;
    bool clipping = false;
    double rotation = 0.0;
    QList<PsdGuide> guides;
    qint64 encodedSize = -1;
};
