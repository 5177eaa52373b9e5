// Imaging family: the image provider's query split and the provider kinds of the effect
// panels. A kind whose producer is not built yet answers a null picture.
#include "CVDMainWindow.h"

QVariantMap CVDMainWindow::parseImageProviderQuery(const QString &id)
{
    const int question = id.indexOf(QLatin1Char('?'));
    const QString query = question < 0 ? id : id.mid(question + 1);
    QVariantMap map;
    const QStringList parts = query.split(QLatin1Char('&'), Qt::KeepEmptyParts);
    for (const QString &part : parts) {
        const QStringList pieces = part.split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (pieces.size() >= 2)
            map.insert(pieces.at(0), pieces.at(1));
    }
    return map;
}

QImage CVDMainWindow::processThumbImage(const QString &)
{
    return QImage();
}

QImage CVDMainWindow::processBiestampImage(const QString &)
{
    return QImage();
}

QImage CVDMainWindow::processFileThumbnail(const QString &)
{
    return QImage();
}

QImage CVDMainWindow::processPreviewImage()
{
    return QImage();
}

QImage CVDMainWindow::processBinaryColorImage()
{
    return QImage();
}

void CVDMainWindow::closeAiMagicPenV2()
{
}
