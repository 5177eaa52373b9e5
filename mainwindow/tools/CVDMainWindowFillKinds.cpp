// Text family: the gradient, texture and picture kinds of a fill record, and what a fill
// checks before its record is built.
#include "CVDMainWindow.h"

#include "CPageBgProp.h"
#include "CVDTranslator.h"
#include "ImageUtil.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Larger textures tile too coarsely to be useful and cost too much memory per page.
constexpr qint64 kMaxTexturePixels = 1024 * 1024;

// "x,y" as two single-precision numbers; the fallback with fewer than two parts.
QPointF readPoint(const QVariantMap &params, const QString &key, const QPointF &fallback)
{
    if (!params.contains(key))
        return fallback;
    // The split expects a point as decimals, so "0.5,1" reads as (0.5, 1); an empty value yields
    // one part and falls back.
    const QStringList parts = params.value(key).toString().split(QLatin1Char(','));
    if (parts.size() < 2)
        return fallback;
    return QPointF(parts.at(0).toFloat(), parts.at(1).toFloat());
}

// Callers get a null pixmap, not an error, when the image comes back null.
QPixmap readPicture(const QString &path)
{
    return QPixmap::fromImage(readImageBounded(path));
}

} // namespace

// Needs a "stops" key holding a JSON array; type, alpha and positions have defaults. On false the
// fill's enabled flag and gradient values are untouched.
bool CVDMainWindow::buildGradientFill(CPageBgProp *prop, const QVariantMap &params)
{
    if (!prop || !params.contains(QStringLiteral("stops")))
        return false;
    // A missing or non-numeric type reads as 0.
    const int kind = params.value(QStringLiteral("type")).toInt();
    const int alpha = params.contains(QStringLiteral("alpha")) ? params.value(QStringLiteral("alpha")).toInt() : 255;
    const QPointF start = readPoint(params, QStringLiteral("beginPos"), QPointF(0, 0));
    const QPointF end = readPoint(params, QStringLiteral("endPos"), QPointF(1, 1));
    const QJsonDocument stops = QJsonDocument::fromJson(params.value(QStringLiteral("stops")).toString().toUtf8());
    if (!stops.isArray())
        return false;
    prop->setFillEnable(true);
    // Each stop stays a map as the JSON gave it; getFillProperty later looks up "color" in the
    // first and last.
    prop->setGradientStops(stops.array().toVariantList());
    prop->setGradientKind(kind);
    prop->setAlpha(alpha);
    prop->setGradientStart(start);
    prop->setGradientEnd(end);
    return true;
}

void CVDMainWindow::buildPictureFill(CPageBgProp *prop, const QVariantMap &params)
{
    if (!prop)
        return;
    prop->setFillEnable(true);
    if (!params.contains(QStringLiteral("image")))
        return;
    const QString path = params.value(QStringLiteral("image")).toString();
    // Set before any loading, so the path is on the record even when the picture can't be read.
    prop->setPicturePath(path);
    if (isPvdOrPvtFile(path)) {
        QString folder;
        QString fileName;
        if (getExPreviewImage(path, folder, fileName)) {
            const QString extracted = QDir(folder).filePath(fileName);
            prop->setPicture(readPicture(extracted));
            // The extracted file is removed whether or not it could be read, so repeated fills
            // leave no previews behind.
            QFile::remove(extracted);
        }
        return;
    }
    // EPS comes through the image reader too: no PostScript interpreter is run for a fill.
    prop->setPicture(readPicture(path));
}

// Runs before a record is built, and also logs the chosen image for texture and picture kinds. A
// refused texture returns before that log.
bool CVDMainWindow::checkFillPicture(int fillType, const QVariantMap &params)
{
    const QString image = params.value(QStringLiteral("image")).toString();
    if (fillType == CPageBgProp::FillTexture) {
        // The reader asks for the size without decoding the pixels, so an oversized file is turned
        // away cheaply. An unreadable one gives an invalid size and goes on.
        const QSize size = QImageReader(image).size();
        // 1024 by 1024 is 1048576 and still passes; the limit itself is allowed.
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxTexturePixels) {
            showMessageDialog(translated(QStringLiteral("IDS_MSGBOX_WARN_TITLE")),
                              translated(QStringLiteral("IDS_MSGINFO_SELECT_LOCALIMAGE_TEXTURE"),
                                         QStringLiteral("The local image resolution you selected exceeds 1024*1024, "
                                                        "please select a new one!")),
                              QStringLiteral("warning"), true);
            return false;
        }
    }
    if (fillType >= CPageBgProp::FillTexture && params.contains(QStringLiteral("image")))
        setUserOperRecord({{QStringLiteral("signparam"),
                            QVariantMap{{QStringLiteral("fill_type"), fillType}, {QStringLiteral("image"), image}}}});
    return true;
}

// Anything but a gradient is built as a picture, so textures and both picture kinds share one
// path. True says that a builder was run, not that the fill has usable content.
bool CVDMainWindow::buildGradientOrPictureFill(CPageBgProp *prop, int fillType, const QVariantMap &params)
{
    if (fillType == CPageBgProp::FillGradient)
        buildGradientFill(prop, params);
    else
        buildPictureFill(prop, params);
    return true;
}
