#pragma once

#include <QColor>
#include <QDataStream>
#include <QPointF>
#include <QRectF>
#include <QVector>

// Readers of vector data that may come from files or the clipboard: counts are bounded
// by the bytes left and coordinates must be finite and within kMaxCoordinate.
namespace VectorStreams {

constexpr double kMaxCoordinate = 1e7;

bool validCoordinate(double v);
bool validPoint(const QPointF &p);
qint64 bytesLeft(const QDataStream &stream);

void writePoints(QDataStream &stream, const QVector<QPointF> &points);
bool readPoints(QDataStream &stream, QVector<QPointF> &points);
bool readPoint(QDataStream &stream, QPointF &point);
bool readRect(QDataStream &stream, QRectF &rect);
bool readDouble(QDataStream &stream, double &value);

// A default the framework keeps for the objects created next (false when none is set).
bool defaultInt(int objType, int code, int &value);
bool defaultColor(int objType, int code, QColor &value);
bool defaultIntPair(int objType, int code, int &first, int &second);

} // namespace VectorStreams
