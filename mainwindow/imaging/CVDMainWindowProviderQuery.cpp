// Imaging family: the image provider's query split and the provider kinds of the effect
// panels. A kind whose producer is not built yet answers a null picture.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CPsdPageBuilder.h"
#include "CStampImageSet.h"
#include "CVDAppSetting.h"
#include "FileThumbnails.h"
#include "ImagingCommon.h"
#include "PlatformPaths.h"

#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QColor>
#include <QDataStream>
#include <QFileInfo>
#include <QSizeF>
#include <QUrl>
#include <QGraphicsScene>
#include <QtDebug>

namespace {

// Side of the square asked for by default, both for a block of effect parameters and for the plain
// picture.
constexpr int ThumbSide = 200;
constexpr int PlainThumbSide = 100;
// The limit is exclusive: a page of 2000 by 2000 has exactly 4000000 pixels and keeps its size,
// while 4000 by 3000 is brought down to 2000 by 1500.
constexpr qint64 LargePreviewPixels = 4000000;
constexpr int LargePreviewSide = 2000;
constexpr int FocusBlurThumbCode = 103;
constexpr int FileThumbSide = 256;
constexpr double DefaultFileThumbSide = 1024;

// A query value "as text": QString::toInt, or toLong widened to 64 bits.
qint32 intText(const QVariantMap& q, const char* key) { return q.value(QLatin1String(key)).toString().toInt(); }
// The width of long depends on the platform: on 64-bit Windows it has 32 bits, so text above
// 2147483647 fails to convert and gives 0. The widening makes the stream write eight bytes
// everywhere.
qint64 longText(const QVariantMap& q, const char* key) { return qint64(q.value(QLatin1String(key)).toString().toLong()); }
// A key that the query lacks gives 0 here and in doubleOf, and false in boolOf, so a short query
// still fills every field of its block.
qint32 intOf(const QVariantMap& q, const char* key) { return q.value(QLatin1String(key)).toInt(); }
double doubleOf(const QVariantMap& q, const char* key) { return q.value(QLatin1String(key)).toDouble(); }
// Query values are strings, so an empty text, "0" and "false" give false and other text gives
// true.
bool boolOf(const QVariantMap& q, const char* key) { return q.value(QLatin1String(key)).toBool(); }

// alpha·2^24 + blue·2^16 + green·2^8 + red.
qint64 colour64(const QVariantMap& q, const char* key)
{
    // A name QColor cannot read gives opaque black. "#FF8000" has alpha 255, blue 0, green 128 and
    // red 255, which makes 0xFF0080FF. The shifts are unsigned so that a high alpha stays positive
    // when widened.
    const QColor c(q.value(QLatin1String(key)).toString());
    return qint64(quint32(c.alpha()) << 24 | quint32(c.blue()) << 16 | quint32(c.green()) << 8 | quint32(c.red()));
}

// Writes the 25 bytes that open the blocks of codes 27 to 31: one bool, two doubles and two 32-bit
// numbers. They must come before the code's own parameters.
void previewArea(QDataStream& out, const QVariantMap& q)
{
    out << boolOf(q, "thumbnail") << doubleOf(q, "startx") << doubleOf(q, "starty") << intOf(q, "prvwidth")
        << intOf(q, "prvheight");
}

} // namespace

// The block is a plain sequence without field names, so the order and the type of each streamed
// value are the format. Changing a qint32 to a qint64, or swapping two fields, shifts everything
// after it. On false the block already holds the code and is not meant to be used.
bool CVDMainWindow::thumbnailBlock(int code, const QVariantMap& q, bool tinted, QByteArray& block, QSize& size)
{
    block.clear();
    QDataStream out(&block, QIODevice::WriteOnly);
    size = QSize(ThumbSide, ThumbSide);
    out << qint32(code);
    switch (code) {
    // These codes share one layout, the code and a single 32-bit number, eight bytes in all.
    case 0:
    case 9:
    case 10:
    case 11:
    case 12:
    case 21:
    case 22:
    case 23:
    case 24:
    case 100:
        out << intOf(q, "param");
        break;
    case 1: {
        out << doubleOf(q, "redin") << doubleOf(q, "greenin") << doubleOf(q, "bluein");
        // This effect asks for the size of the page instead of the fixed square. The fraction is
        // cut off, so a page of 595.3 by 841.9 asks for 595 by 841.
        CVDRootObject* object = getSelectedObject();
        IVdPage* page = object ? object->GetPage() : nullptr;
        const QSizeF pageSize = page ? page->getPageSize() : QSizeF();
        size = QSize(int(pageSize.width()), int(pageSize.height()));
        break;
    }
    case 2:
        out << intOf(q, "redoffset") << intOf(q, "greenoffset") << intOf(q, "blueoffset");
        break;
    case 3:
        if (!tinted)
            return false;
        out << colour64(q, "color") << intText(q, "depth") << intText(q, "shape");
        break;
    case 13:
        // The three wave values take eight bytes each and the mode four, hence the two different
        // helpers.
        out << longText(q, "wavelen") << longText(q, "wavefreq") << longText(q, "wavepeak") << intText(q, "mode");
        break;
    case 14:
        out << doubleOf(q, "angle");
        break;
    case 15:
        out << doubleOf(q, "angle") << longText(q, "thick") << boolOf(q, "hori");
        break;
    case 16:
    case 17:
    case 102:
        out << intOf(q, "xOffset") << intOf(q, "yOffset");
        break;
    case 25:
        out << intOf(q, "factor");
        break;
    case 26:
        if (!tinted)
            return false;
        out << colour64(q, "color") << intText(q, "mode") << intText(q, "rate");
        break;
    case 27:
    case 31:
        previewArea(out, q);
        out << intOf(q, "radius");
        break;
    case 28:
        previewArea(out, q);
        out << intOf(q, "radius") << doubleOf(q, "amount") << intOf(q, "threshold");
        break;
    case 29:
        previewArea(out, q);
        out << doubleOf(q, "radius");
        break;
    case 30:
        previewArea(out, q);
        out << intOf(q, "percent");
        break;
    case 32:
        // The query is not read here: the thumbnail shows five equal groups of fixed values, 25
        // doubles in all.
        for (int group = 0; group < 5; ++group)
            out << 0.2 << 1.0 << 0.8 << 0.0 << 1.0;
        break;
    case 33:
        // The code alone is the whole block. Unlike the default branch, it keeps the 200 pixel
        // square.
        break;
    case 34:
        // rgba() puts red above green and blue, the reverse of colour64, and goes out as a signed
        // 32-bit number: opaque white, 0xFFFFFFFF, is written as -1.
        out << intOf(q, "threshold") << qint32(QColor(q.value(QStringLiteral("outputcolor0")).toString()).rgba())
            << qint32(QColor(q.value(QStringLiteral("outputcolor1")).toString()).rgba());
        break;
    case 101:
        out << intOf(q, "windpower") << intOf(q, "direction");
        break;
    case FocusBlurThumbCode:
        out << qint32(0) << 25.0 << 0.5 << 0.5 << 0.75 << 0.25 << 0.5 << 0.0 << 0.0;
        break;
    case 107:
        // QDataStream writes a string with its length in front, so the command may have any
        // length.
        out << q.value(QStringLiteral("cmdline")).toString();
        break;
    default:
        // A code without a case still succeeds: its block is the code alone, shown at 100 by 100.
        size = QSize(PlainThumbSide, PlainThumbSide);
        break;
    }
    return true;
}

// Without a "?" the whole id is read as the query. From "effect?effectid=a=b&param=3&x" come
// effectid "a" and param "3": what follows a second "=" is dropped, and a part without "=" is
// skipped. "k=" stores an empty text, and a repeated key keeps its last value.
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

// Turns the id into an effect code and a parameter block, then lets the selected object render the
// result. Nothing selected, an id that does not start with "effect", or an unknown effect gives a
// null picture.
QImage CVDMainWindow::processThumbImage(const QString &id)
{
    CVDRootObject *object = getSelectedObject();
    if (!object) {
        qDebug() << "processThumbImage failed, no selected image.";
        return QImage();
    }
    if (!id.startsWith(QLatin1String("effect")))
        return QImage();
    QString unquoted = id;
    // The query split decodes no percent escapes, so quotes, as in a "cmdline" value, must be
    // restored before it.
    unquoted.replace(QLatin1String("%22"), QLatin1String("\""));
    const QVariantMap query = parseImageProviderQuery(unquoted);
    const int code = getEffectType(query.value(QStringLiteral("effectid")).toString());
    // An id missing from the table has nothing to show (as code 0 it would grey the picture).
    if (code < 0)
        return QImage();
    // Only codes 3 and 26 look at this switch, as they colour the picture.
    const QVariantMap effectColour = getColorInfo().value(QStringLiteral("effectcolor")).toMap();
    QByteArray block;
    QSize size;
    if (!thumbnailBlock(code, query, effectColour.value(QStringLiteral("enable")).toBool(), block, size))
        return object->getImageBySpecialProperty(ThumbSide, ThumbSide, true, 0, QByteArray());
    return object->getImageBySpecialProperty(size.width(), size.height(), true, Imaging::EffectProperty, block);
}

QImage CVDMainWindow::processBiestampImage(const QString &id)
{
    CStampImageSet stamps;
    stamps.setFilePath(PlatformPaths::toLocalPath(parseImageProviderQuery(id).value(QStringLiteral("url")).toString()));
    // A null picture answers a stamp file that does not load. The preview size is fixed, whatever
    // the query says.
    if (!stamps.loadStampFile())
        return QImage();
    return stamps.getPreviewImage(FileThumbSide, FileThumbSide, false);
}

QImage CVDMainWindow::processFileThumbnail(const QString &id)
{
    const QVariantMap query = parseImageProviderQuery(id);
    // Each side falls back to 1024 on its own, so "width=300" alone asks for a box of 300 by 1024.
    QSizeF size(query.contains(QStringLiteral("width")) ? doubleOf(query, "width") : DefaultFileThumbSide,
                query.contains(QStringLiteral("height")) ? doubleOf(query, "height") : DefaultFileThumbSide);
    // The presence of the key decides, not its value: "autoThumbnail=false" also gives the 256
    // pixel box and overrides width and height.
    if (query.contains(QStringLiteral("autoThumbnail")))
        size = QSizeF(FileThumbSide, FileThumbSide);
    const QString path = PlatformPaths::toLocalPath(query.value(QStringLiteral("url")).toString());
    if (!QFileInfo(path).isFile())
        return QImage();
    const auto fitted = [&size](const QImage &picture) {
        // This enlarges as well as shrinks: a picture of 400 by 200 in a box of 1024 by 1024
        // becomes 1024 by 512.
        return picture.isNull() ? picture
                                : picture.scaled(size.toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    };
    // A RAW file shows only its embedded preview, which needs the window's RAW reader.
    if (isRawImageFile(path))
        return QImage();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("psd")) {
        // A file without a stored thumbnail is not given up: it goes on to the package preview at
        // the end, as does a PDF whose first page gives no picture.
        const QImage stored = FileThumbnails::psdThumbnail(path);
        if (!stored.isNull())
            return fitted(stored);
    }
    if (suffix == QLatin1String("pdf")) {
        const QImage page = FileThumbnails::pdfFirstPage(path);
        if (!page.isNull())
            return fitted(page);
    }
    return fitted(FileThumbnails::packagePreview(
        path, CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp"), size.toSize()));
}

QImage CVDMainWindow::processLayeredPicture(const QString &id)
{
    const QVariantMap query = parseImageProviderQuery(id);
    const QSize size(int(doubleOf(query, "width")), int(doubleOf(query, "height")));
    // Here the url is percent-decoded, which the query split leaves undone.
    const QString path =
        PlatformPaths::toLocalPath(QUrl::fromPercentEncoding(query.value(QStringLiteral("url")).toString().toUtf8()));
    if (!QFileInfo(path).isFile())
        return QImage();
    // The flattened picture the file stores, or its small one where that cannot be read.
    QImage picture = CPsdPageBuilder::flattenedPicture(path);
    if (picture.isNull())
        picture = FileThumbnails::psdThumbnail(path);
    // The picture is only ever shrunk: 3000 by 2000 in a box of 1500 by 1500 becomes 1500 by 1000,
    // and 800 by 600 stays as it is. A missing width or height counts as 0, makes the size empty
    // and returns the full picture.
    if (picture.isNull() || size.isEmpty() || (picture.width() <= size.width() && picture.height() <= size.height()))
        return picture;
    return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage CVDMainWindow::processPreviewImage()
{
    if (!d->m_framework || !d->m_framework->getCurrentDocument())
        return QImage();
    // Override cursors are stacked, so each way out below this line has to restore once, or the
    // wait cursor stays.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    IVdPage *page = GetCurrentPage();
    QGraphicsScene *scene = page ? page->getScene() : nullptr;
    if (!scene) {
        QApplication::restoreOverrideCursor();
        return QImage();
    }
    // White with alpha 0 leaves the uncovered parts of the page transparent.
    QImage picture = page->renderAreaToImage(scene->sceneRect(), QColor(255, 255, 255, 0));
    // The product is taken in 64 bits because 50000 by 50000 would overflow an int.
    if (qint64(picture.width()) * picture.height() > LargePreviewPixels)
        picture = picture.scaled(LargePreviewSide, LargePreviewSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    QApplication::restoreOverrideCursor();
    return picture;
}

QImage CVDMainWindow::processBinaryColorImage()
{
    CVDRootObject *object = Imaging::firstSelected(GetCurrentPage());
    if (!object)
        return QImage();
    // The object gets the raw buffer together with its length, so the histogram member must hold
    // at least HistogramBytes.
    return object->getImageByName(QStringLiteral("original_histogram"), d->m_binaryColorHistogram.data(), HistogramBytes);
}

