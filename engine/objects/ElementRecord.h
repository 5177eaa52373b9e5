#pragma once

#include <QColor>
#include <QVariantMap>

class QDataStream;

// The fill and stroke records that SVG objects, their members and Bezier paths take
// under the attribute codes kStrokeCode and kFillCode.
namespace ElementRecord {

constexpr int kStrokeCode = 10002;
constexpr int kFillCode = 10003;

bool read(QDataStream &stream, QVariantMap &record);
// The colour a record gives (invalid when none), and the stroke width (-1 when none).
QColor color(const QVariantMap &record, int code);
int strokeWidth(const QVariantMap &record);
// "preview" (or any action but "confirm") passes; "confirm" or none is final.
bool isFinal(const QVariantMap &record);
// The record as style declarations.
QString styleOf(const QVariantMap &record, int code);

} // namespace ElementRecord
