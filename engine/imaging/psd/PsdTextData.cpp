/*
 * Follows fixed paths into the engine dictionary to the first rendered shape, so a missing entry
 * gives type 0 or an empty box instead of an error.
 */
#include "PsdTextData.h"

PSDTextData::PSDTextData() = default;

int PSDTextData::shapeType() const
{
    const PsdValue shape = engineDict.at(QStringLiteral("Rendered/Shapes/Children/0"));
    return shape.isNull() ? 0 : shape.value(QStringLiteral("ShapeType")).toInt();
}

QVector<double> PSDTextData::boxBounds() const
{
    QVector<double> box;
    const PsdValue bounds = engineDict.at(QStringLiteral("Rendered/Shapes/Children/0/Cookie/Photoshop/BoxBounds"));
    for (const PsdValue &v : bounds.items())
        box << v.toDouble();
    return box;
}
