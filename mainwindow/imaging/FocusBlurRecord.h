#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

// What the focus blur dialog's parameter map becomes: the command block for the image
// and the 66-byte guide record the image draws its outlines from.
namespace FocusBlurRecord {

constexpr int Code = 20;
constexpr int GuideBytes = 66;
// Above this many pixels a confirm is refused (8192 × 8192 is allowed).
constexpr qint64 MaxPixels = qint64(8192) * 8192;

QByteArray block(const QVariantMap& parameters, const QString& action);
// objectSize: the object's size in its own units.
QByteArray guide(const QVariantMap& parameters, const QSizeF& objectSize);
// The region a guide record holds, under the parameter map's keys (empty without a record).
QVariantMap values(const QByteArray& record);

} // namespace FocusBlurRecord
