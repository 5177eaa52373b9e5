#pragma once

#include <QString>

// Transform-tool state an object carries for the canvas.
struct CObjectData {
    bool stretch = false;
    QString transformTool;
    QString transformMode = QStringLiteral("FREE");
    bool painterLayer = false;
};
