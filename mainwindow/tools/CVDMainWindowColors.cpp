// Tools family: the tool colour records, the paint bucket and colour picking.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CLayerController.h"
#include "CPageBgProp.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QGraphicsItem>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace {

// Keeps the tool colour records, runs the paint bucket and reads colours from pictures.
// initToolColorParams fills the map that getToolColor reads. doPaintBucket makes the bucket the
// tool by setting ToolCode::Selection and then "key_selection" to "bucket", the pair
// isPaintBucketActive tests; this must come before doUpdateSingleAlpha, which otherwise returns at
// once. Saved user settings come from m_userRecordMap and are read under m_userRecordMutex.
constexpr int kBucketShapeDelayMs = 200;
constexpr int kFullAlpha = 255;
const char kBucketConvertQuestion[] = "This tool works on pictures only. Convert the selected object to a picture?";
const char kBucketNotPicture[] = "The bucket fills pictures only: the selected object was left unfilled.";
const QString kBucketNotePage = QStringLiteral("./pad/VdPageTips.qml");
// The note's room at design size, wide enough for a sentence; high on the canvas.
constexpr int kBucketNoteWidth = 600;
constexpr int kBucketNoteHeight = 40;
constexpr double kBucketNoteTop = 0.16;

void showBucketNote(CVDMainWindow *window, const QString &text)
{
    // Width and height follow the interface scale: at a ratio of 1.5 the note is 900 x 60.
    const float ratio = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    const int width = int(kBucketNoteWidth * ratio);
    const int height = int(kBucketNoteHeight * ratio);
    // Percent encoding leaves only ASCII, so fromLatin1 loses nothing, and a "&" or "=" in the
    // text cannot be taken for part of the parameter string.
    const QString data = QStringLiteral("text=") + QString::fromLatin1(QUrl::toPercentEncoding(text));
    // Centred across the window: with a width of 1920 and a note of 600, x is 660.
    window->showDialog(kBucketNotePage, data, false, (window->width() - width) / 2, int(window->height() * kBucketNoteTop),
                       width, height, true);
}

QVariantMap colorRecord(const QString &color, int alpha)
{
    return {{QStringLiteral("color"), color}, {QStringLiteral("alpha"), alpha}, {QStringLiteral("enable"), true}};
}

} // namespace

// Defaults are written first and the saved binary colours last, so the saved values win.
void CVDMainWindow::initToolColorParams()
{
    static const char *const RedKeys[] = {"canvascolor", "effectcolor", "imgbgfillcolor", "textfillcolor",
                                          "canvasfillcolor", "puzzleFill", "puzzleFillcanva", "puzzleFillimage",
                                          "linecolor", "pencolor", "fontcolor", "sign_color", "binarycolor0"};
    for (const char *key : RedKeys)
        d->m_toolColorParams.insert(QLatin1String(key), colorRecord(QStringLiteral("red"), 255));
    d->m_toolColorParams.insert(QStringLiteral("binarycolor1"), colorRecord(QStringLiteral("transparent"), 255));
    d->m_toolColorParams.insert(QStringLiteral("outlinecolor"), colorRecord(QStringLiteral("#00000000"), 0));
    // Red with zero alpha. getToolColor forces the alpha to 255, so this key reads there as solid
    // red, and "outlinecolor" above as solid black.
    d->m_toolColorParams.insert(QStringLiteral("fillcolor"), colorRecord(QStringLiteral("#00FF0000"), 0));
    d->m_toolColorParams.insert(QStringLiteral("sign_fillcolor"), colorRecord(QStringLiteral("#00FF0000"), 0));
    // Held to the end of the function, so the saved map is read under the lock.
    QMutexLocker lock(&d->m_userRecordMutex);
    const QVariantMap saved = d->m_userRecordMap.value(QStringLiteral("binarycolorparam")).toMap();
    for (const QString &key : {QStringLiteral("binarycolor0"), QStringLiteral("binarycolor1")}) {
        // The saved entry replaces the whole record and holds only "color"; these two keys then
        // have no "alpha" or "enable".
        if (saved.contains(key))
            d->m_toolColorParams.insert(key, QVariantMap{{QStringLiteral("color"), saved.value(key).toString()}});
    }
}

QVariant CVDMainWindow::getToolColor(const QString &key)
{
    // An unknown key answers with the string "red", while a known one answers with a QColor, so a
    // caller must accept both kinds of variant.
    if (!d->m_toolColorParams.contains(key))
        return QStringLiteral("red");
    QColor color(d->m_toolColorParams.value(key).toMap().value(QStringLiteral("color")).toString());
    // Stored transparency is dropped: the default "transparent" of "binarycolor1" comes back as
    // opaque black.
    color.setAlpha(255);
    return color;
}

bool CVDMainWindow::doPaintBucket()
{
    // The bucket fills the chosen picture, else the picture under the click, and leaves the
    // person's choice of layer as it was.
    IVdPage *page = GetCurrentPage();
    if (!page) {
        resetRecordMode();
        return false;
    }
    // The main layer comes first, then a sole selected object. With several selected and no main
    // layer there is no candidate, and no question is asked.
    CVDRootObject *layer = mainLayerObject();
    if (!layer && page->getSelectedObjects().size() == 1)
        layer = page->getSelectedObjects().first();
    // The question is asked only for an object that is not an image. If the conversion does not
    // take place the note appears, but the bucket is still started.
    if (layer && layer->GetType() != ObjectType::Image
        && !askConvertToImage("IDS_MSGINFO_SELECTIMAGEOBJECT_WARNING", kBucketConvertQuestion, layer))
        showBucketNote(this, translated("IDS_BUCKET_NOT_PICTURE", kBucketNotPicture));
    setCustomCursor(QStringLiteral("paintbucket"), 0);
    if (d->m_framework) {
        d->m_framework->setCurrentTool(ToolCode::Selection, true, nullptr);
        d->m_framework->setStringValue(QStringLiteral("key_selection"), QStringLiteral("bucket"));
    }
    // Only the graphics item is deselected, and the layer controller keeps its main layer.
    if (d->m_layerController) {
        CVDRootObject *main = getObjectById(d->m_layerController->getLayerMain());
        if (main && main->GetType() != ObjectType::Image) {
            if (QGraphicsItem *item = main->GetGraphicsItemPtr())
                item->setSelected(false);
        }
    }
    QTimer::singleShot(kBucketShapeDelayMs, this, [this] { setImageSelectShape(QStringLiteral("bucket")); });
    // The bar's record reaches the bucket now that it is the tool; the bar may have opened first.
    QVariantMap bucket;
    {
        // The inner block releases the lock before doUpdateSingleAlpha, which locks the same
        // mutex; holding it across that call would deadlock on a non-recursive mutex.
        QMutexLocker lock(&d->m_userRecordMutex);
        bucket = d->m_userRecordMap.value(QStringLiteral("bucketparam")).toMap();
    }
    // A record without an alpha counts as fully opaque.
    doUpdateSingleAlpha(bucket.value(QStringLiteral("alpha"), kFullAlpha).toInt());
    emit objectSelectionChanged(QStringLiteral("paintbucket"));
    notifyCurrentToolChanged(QStringLiteral("paintbucket"));
    return true;
}

// The tool code alone is not enough, since ToolCode::Selection also serves ordinary selection
// regions; the string value tells the bucket apart.
bool CVDMainWindow::isPaintBucketActive()
{
    return d->m_framework && d->m_framework->getCurrentTool() == ToolCode::Selection
           && d->m_framework->getStringValue(QStringLiteral("key_selection")) == QLatin1String("bucket");
}

void CVDMainWindow::doUpdateSingleAlpha(int alpha)
{
    // Before the bucket is the tool, a confirmed fill would land on the selected object.
    if (!isPaintBucketActive())
        return;
    // The record is copied under the lock and used after it is released, so setFillProperty runs
    // without the mutex held.
    QVariantMap bucket;
    {
        QMutexLocker lock(&d->m_userRecordMutex);
        bucket = d->m_userRecordMap.value(QStringLiteral("bucketparam")).toMap();
    }
    // A record without a fill type counts as a plain colour, red if no colour is saved either.
    // Types other than FillColor and FillNone change nothing here.
    const int fillType = bucket.value(QStringLiteral("fill_type"), CPageBgProp::FillColor).toInt();
    if (fillType == CPageBgProp::FillColor) {
        setFillProperty(false, fillType,
                        {{QStringLiteral("color"), bucket.value(QStringLiteral("color"), QStringLiteral("red"))},
                         {QStringLiteral("alpha"), alpha},
                         {QStringLiteral("action"), QStringLiteral("confirm")}});
    } else if (fillType == CPageBgProp::FillNone) {
        // No fill is sent as a transparent colour with alpha 0, whatever alpha was passed in.
        setFillProperty(false, fillType,
                        {{QStringLiteral("color"), QStringLiteral("transparent")},
                         {QStringLiteral("alpha"), 0},
                         {QStringLiteral("action"), QStringLiteral("confirm")}});
    }
}

QColor CVDMainWindow::getColorByPosition(int nX, int nY)
{
    // Must come before the clamping: an empty image has width 0, which would make the upper bound
    // -1. The caller gets an invalid colour instead.
    if (d->m_exportGifImage.isNull())
        return QColor();
    // Points outside are pulled to the nearest edge pixel: with a width of 100, an x of 150 reads
    // column 99.
    const int x = qBound(0, nX, d->m_exportGifImage.width() - 1);
    const int y = qBound(0, nY, d->m_exportGifImage.height() - 1);
    return d->m_exportGifImage.pixelColor(x, y);
}

// Takes window coordinates and converts them to device pixels, because the shot is addressed in
// those. At a ratio of 1.5, x = 101 becomes 151. Each call takes a new shot of the window.
QColor CVDMainWindow::getImageColorByPixel(int x, int y)
{
    const QImage shot = getMainWindowShot();
    QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const int px = int(x * ratio);
    const int py = int(y * ratio);
    // Points outside the shot read as black, as QImage answers them, without its warning.
    return shot.valid(px, py) ? QColor(shot.pixel(px, py)) : QColor(Qt::black);
}

// Answers by signal with the four parts in the range 0 to 1. The ratio and QmlType are passed
// through unchanged.
void CVDMainWindow::getColorCmykValue(const QColor &rgb, double nRatioC, const QString &QmlType)
{
    const QColor cmyk = rgb.toCmyk();
    emit notifyUpCmykValue(cmyk.cyanF(), cmyk.magentaF(), cmyk.yellowF(), cmyk.blackF(), nRatioC, QmlType);
}

void CVDMainWindow::getColorHsvValue(const QColor &rgb, const QString &QmlType)
{
    const QColor hsv = rgb.toHsv();
    // The scales differ: hue is in degrees from 0 to 359, or -1 for greys that have none, while
    // saturation and value run from 0 to 1.
    emit notifyUpHsvValue(double(hsv.hsvHue()), hsv.hsvSaturationF(), hsv.valueF(), QmlType);
}
