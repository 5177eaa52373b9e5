/*
 * Serializes command headers and packs colour names into integers.
 */
#include "CImageCommandBlock.h"

#include <QColor>

CImageCommandBlock::CImageCommandBlock(int code, const QString& key, const QString& action)
    : m_stream(&m_bytes, QIODevice::WriteOnly)
{
    // QDataStream writes null and empty strings differently, hence the replacement.
    m_stream << qint32(code) << key << (action.isNull() ? QString(QLatin1String("")) : action);
}

qint64 CImageCommandBlock::packColorAbgr(const QString& name)
{
    const QColor colour(name);
    if (!colour.isValid())
        return 0;
    // Widened before shifting, so alpha cannot reach a sign bit: "#ff8000" gives 0xFF0080FF.
    return (qint64(colour.alpha()) << 24) | (qint64(colour.blue()) << 16) | (qint64(colour.green()) << 8)
        | qint64(colour.red());
}

qint32 CImageCommandBlock::packColorArgb(const QString& name)
{
    const QColor colour(name);
    return colour.isValid() ? qint32(colour.rgba()) : 0;
}
