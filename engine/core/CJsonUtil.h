#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

class QImage;

// Process-wide JSON helper (GetJsonUtil). Holds no state, so every call is
// safe from any thread.
class CJsonUtil
{
public:
    // Where large values (bytes, images) go when a document saves its JSON;
    // without one they are written inline as base64.
    class ResourceStore
    {
    public:
        virtual ~ResourceStore() = default;
        virtual QString putBytes(const QByteArray &bytes) = 0;
        virtual QString putImage(const QImage &image) = 0;
        virtual QByteArray getBytes(const QString &ref) = 0;
        virtual QImage getImage(const QString &ref) = 0;
    };

    // Typed JSON object of any value: {"t": kind, ...}; jsonToVariant
    // restores the same QVariant type. Plain strings, doubles and bools are
    // wrapped as {"t":"str"|"f64"|"bool","v":...}.
    QJsonObject variantToJson(const QVariant &value, ResourceStore *store = nullptr) const;
    QVariant jsonToVariant(const QJsonObject &json, ResourceStore *store = nullptr) const;

    // The same, with strings, finite doubles, bools and null left plain:
    // the form used for the values of saved maps.
    QJsonValue variantToJsonValue(const QVariant &value, ResourceStore *store = nullptr) const;
    QVariant jsonValueToVariant(const QJsonValue &json, ResourceStore *store = nullptr) const;

    // Lower-case hex SHA-1 of the picture (format, size and the visible bytes
    // of each line): equal only for equal pictures; usable as a file name.
    QString nameFromImage(const QImage &image) const;
    // Lower-case hex MD5 of the file's bytes; "" when it cannot be read.
    QString nameFromFile(const QString &path) const;
    QString fileMd5(const QString &path) const;
};

CJsonUtil *GetJsonUtil();
