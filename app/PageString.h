#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// Page data handed to a QML page as "k=v&…": keys stay as written, values are
// percent-encoded once, so that "&", "=" or "%" in a value cannot change the parameters.
using PageParams = QVector<QPair<QString, QString>>;
QString encodePageString(const PageParams &params);
