#pragma once

#include "QImageEx.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Reads a layered file's header and its flattened picture (grey or RGB, with or without
// alpha, 8 or 16 bits, raw or PackBits). Every count is checked against the bytes left.
class CPePsdParser
{
public:
    CPePsdParser() = default;

    bool openPsd(const QString &path);
    // The layers come with the full import; false reads only the flattened picture.
    bool startReadData(bool withLayers);
    // Null until startReadData found a flattened picture.
    QImageEx *mergedImage() const { return m_merged.get(); }
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &error);
    bool readComposite(const QByteArray &data, qint64 offset);

    QByteArray m_data;
    QString m_error;
    int m_channels = 0;
    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
    int m_mode = 0;
    std::unique_ptr<QImageEx> m_merged;
};
