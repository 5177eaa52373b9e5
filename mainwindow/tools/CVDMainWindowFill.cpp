// Tools family: fills of pages and objects. A fill description from QML becomes a
// CPageBgProp, goes to the page, the bucket, the selection object or the selected object,
// and passes through preview, confirm and cancel. The gradient, texture and picture kinds
// of a fill record, what a fill checks before its record is built, the tool colour
// records, the paint bucket and colour picking.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CVDMsgBoxQueue.h"
#include "DialogPages.h"
#include "ObjectEditing.h"

#include "CLayerController.h"
#include "CPageBgProp.h"
#include "CToolSettings.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace {

// A description without an action counts as "confirm", so leaving the key out commits the fill at
// once. An action that is present but empty stays empty, and for a page applyFillProperty treats
// anything other than preview or cancel as a confirm.
QString fillAction(const QVariantMap &params)
{
    return params.value(QStringLiteral("action"), QStringLiteral("confirm")).toString();
}

// Larger textures tile too coarsely to be useful and cost too much memory per page.
constexpr qint64 kMaxTexturePixels = 1024 * 1024;

// "x,y" as two single-precision numbers; the fallback with fewer than two parts.
QPointF readPoint(const QVariantMap &params, const QString &key, const QPointF &fallback)
{
    if (!params.contains(key))
        return fallback;
    const QStringList parts = params.value(key).toString().split(QLatin1Char(','));
    if (parts.size() < 2)
        return fallback;
    // Parts after the second are ignored, and a part that is not a number reads as 0: "0.25,x"
    // gives (0.25, 0).
    return QPointF(parts.at(0).toFloat(), parts.at(1).toFloat());
}

// An image that could not be read ends as a null pixmap. QPixmap belongs to the GUI thread, so
// fill records with a picture have to be built there.
QPixmap readPicture(const QString &path)
{
    return QPixmap::fromImage(readImageBounded(path));
}

// Wait between taking up the bucket and sending its selection shape, used by takeUpPaintBucket.
constexpr int kBucketShapeDelayMs = 200;
// Opaque on the 0 to 255 scale: the bucket's alpha when its record has none, and the limit below
// which a colour is written with its alpha.
constexpr int kFullAlpha = 255;
const char kBucketConvertQuestion[] = "This tool works on pictures only. Convert the selected object to a picture?";
const char kBucketNotPicture[] = "The bucket fills pictures only: the selected object was left unfilled.";
// The note's room at design size, wide enough for a sentence; high on the canvas.
constexpr int kBucketNoteWidth = 600;
constexpr int kBucketNoteHeight = 40;
// A share of the window's height, not a design size: in a window 1000 high the note starts at 160.
constexpr double kBucketNoteTop = 0.16;

// The text travels inside a "text=" parameter string, so it is percent-encoded: a raw & or = in a
// translation could be taken for a separator. The encoded form is plain ASCII, which makes the
// Latin-1 conversion lossless.
void showBucketNote(CVDMainWindow *window, const QString &text)
{
    const float ratio = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    // At a ratio of 1.5 the 600 by 40 note becomes 900 by 60. Both sides scale before the left
    // edge is worked out from the width.
    const int width = int(kBucketNoteWidth * ratio);
    const int height = int(kBucketNoteHeight * ratio);
    const QString data = QStringLiteral("text=") + QString::fromLatin1(QUrl::toPercentEncoding(text));
    window->showDialog(DialogPages::PageTips, data, false, (window->width() - width) / 2, int(window->height() * kBucketNoteTop),
                       width, height, true);
}

QVariantMap colorRecord(const QString &color, int alpha)
{
    return {{QStringLiteral("color"), color}, {QStringLiteral("alpha"), alpha}, {QStringLiteral("enable"), true}};
}

} // namespace

// Turns a QML description into a record. The kind is set first, so it is on the record even when
// the description lacks the values for it. False means a null record or an unknown kind; the
// callers here go on with the record either way.
bool CVDMainWindow::buildFillProperty(CPageBgProp *prop, int fillType, const QVariantMap &params)
{
    if (!prop)
        return false;
    prop->setFillType(fillType);
    switch (fillType) {
    case CPageBgProp::FillNone:
        // Switched off first because buildColorFill switches the fill on again when a colour is
        // given. A record of kind none with a colour therefore comes out enabled; readers such as
        // getFillProperty test the kind as well as the flag.
        prop->setFillEnable(false);
        buildColorFill(prop, params);
        return true;
    case CPageBgProp::FillColor:
        buildColorFill(prop, params);
        return true;
    case CPageBgProp::FillGradient:
    case CPageBgProp::FillTexture:
    case CPageBgProp::FillPicture:
    case CPageBgProp::FillPictureAlt:
        return buildGradientOrPictureFill(prop, fillType, params);
    default:
        return false;
    }
}

// Without a "color" key the record is left as it was, even when an alpha is given.
void CVDMainWindow::buildColorFill(CPageBgProp *prop, const QVariantMap &params)
{
    if (!params.contains(QStringLiteral("color")))
        return;
    QColor color(params.value(QStringLiteral("color")).toString());
    prop->setFillEnable(true);
    // The alpha inside the colour text is the default, and a separate "alpha" key overrides it:
    // "#80FF0000" alone gives 128, with alpha 255 it gives opaque red.
    prop->setAlpha(color.alpha());
    if (params.contains(QStringLiteral("alpha"))) {
        const int alpha = params.value(QStringLiteral("alpha")).toInt();
        prop->setAlpha(alpha);
        color.setAlpha(alpha);
    }
    // Set last, when the colour carries the final alpha, so that the colour and the record's own
    // alpha agree.
    prop->setColor(color);
}

// Routes one description to its destination, tried in this order: the page, the bucket's settings,
// then an object or the active selection. An early return in one branch keeps the fill from also
// landing in the next.
void CVDMainWindow::setFillProperty(bool isPage, int fillType, const QVariantMap &params)
{
    // Comes before anything is built or changed, so a refused texture leaves the page, the bucket
    // and the remembered fill alone.
    if (!checkFillPicture(fillType, params))
        return;
    const QString action = fillAction(params);
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    CVDRootObject *selectionObject = page->getSelectionObject();
    const int tool = d->m_framework ? d->m_framework->getCurrentTool() : 0;
    const bool selectionActive = selectionObject && tool == ToolCode::Selection;
    // An active selection outranks the page flag: with the selection tool in use and a selection
    // object present, a page fill goes on to the branches below.
    if (isPage && !selectionActive) {
        setFillPropertyByParams(nullptr, fillType, params);
        return;
    }
    CPageBgProp prop(page);
    buildFillProperty(&prop, fillType, params);

    // While the bucket is the tool, a fill is only loaded into the tool settings for later clicks.
    // Previews and cancels are dropped, nothing on the page is painted, and the remembered fill at
    // the end is not updated.
    if (d->m_framework && (tool == ToolCode::Selection || tool == ToolCode::Hand)
        && d->m_framework->getStringValue(QStringLiteral("key_selection")) == QLatin1String("bucket")) {
        if (action == QLatin1String("confirm")) {
            if (CToolSettings *settings = d->m_framework->getToolSettings())
                settings->setFillParam(QVariant::fromValue(prop));
        }
        return;
    }

    QList<CVDRootObject *> targets = page->getSelectedObjects();
    // The background object replaces whatever is selected. If no object carries the flag, the
    // selected objects stay the targets.
    if (params.value(QStringLiteral("isBackground")).toBool()) {
        for (CVDRootObject *obj : page->getObjects()) {
            if (obj && obj->getOtherParams(QStringLiteral("isBackground")).toBool()) {
                targets = {obj};
                break;
            }
        }
    }
    CVDRootObject *target = nullptr;
    if (!targets.isEmpty()) {
        // Only the first target is filled. When it is a picture and a selection is active, the
        // selection object takes the fill in its place.
        target = targets.first();
        if (selectionActive && target && target->GetType() == ObjectType::Image)
            target = selectionObject;
    } else if (selectionActive) {
        target = selectionObject;
    }
    // The glyph route calls setTextParam, which is given no object, so it is used only when the
    // target is the selected object. Other kinds of fill on a text go through applyFillProperty
    // like those of any object.
    if (target && target->GetType() == ObjectType::Text && fillType == CPageBgProp::FillColor
        && target == getSelectedObject()) {
        fillTextGlyphs(target, prop.color(), action);
        emit updateColorInfo();
        CVDAppSetting::GetInstance()->setBgProp(&prop);
        return;
    }
    if (target) {
        applyFillProperty(target, action, &prop);
        if (fillType == CPageBgProp::FillColor)
            emit updateColorInfo();
    }
    // Reached without a target too, so the setting is handed the record even when nothing was
    // filled.
    CVDAppSetting::GetInstance()->setBgProp(&prop);
}

namespace {

// Opaque red is written "#FF0000", half-transparent red "#80FF0000": the alpha digits come first
// and appear only when they matter.
QString fillColourText(const QColor &colour)
{
    return colour.name(colour.alpha() < kFullAlpha ? QColor::HexArgb : QColor::HexRgb).toUpper();
}

// The inverse of readPoint: (0.5, 1) becomes "0.5,1". QString::number ignores the system locale,
// so a decimal comma can't be mistaken for the separator.
QString pointText(const QPointF &point)
{
    return QString::number(point.x()) + QLatin1Char(',') + QString::number(point.y());
}

} // namespace

// A text draws its glyphs in their colour and paints no fill of its own: its colour fill
// is the glyph colour, changed through the text's snapshot as the text bar changes it, one
// undo step on confirm.
void CVDMainWindow::fillTextGlyphs(CVDRootObject *text, const QColor &colour, const QString &action)
{
    const QString id = CLayerController::objectId(text);
    // A preview counts as open only for the text it was started on; the id of another text does
    // not match.
    const bool open = d->m_textFillPreviewId == id;
    const QString actionKey = QStringLiteral("action");
    if (action == QLatin1String("cancel")) {
        // A cancel with no open preview is dropped, since no startview was sent that it could end.
        if (open)
            setTextParam(QVariantMap{{actionKey, action}});
    } else {
        // Sent once before the first colour change. Two previews and a confirm send startview,
        // preview, preview, confirm; a confirm on its own sends startview, confirm.
        if (!open)
            setTextParam(QVariantMap{{actionKey, QStringLiteral("startview")}});
        // The colour keeps its alpha in the text, and an action that is neither cancel nor preview
        // is passed on as confirm.
        setTextParam(QVariantMap{{QStringLiteral("pen_color"), colour.name(QColor::HexArgb).toUpper()},
                                 {actionKey, action == QLatin1String("preview") ? action : QStringLiteral("confirm")}});
    }
    // Only a preview leaves the session open. Confirm and cancel clear the id, so the next change
    // starts with startview again.
    d->m_textFillPreviewId = action == QLatin1String("preview") ? id : QString();
}

// Reads a fill back for the pages, under keys like those the setters take, except that a
// gradient's stops are reduced to their first and last colours. Without a page the map is empty;
// otherwise it has at least a kind and a colour.
QVariantMap CVDMainWindow::getFillProperty(bool isPage)
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return {};
    CVDRootObject *object = isPage ? nullptr : getSelectedObject();
    const CPageBgProp *record = isPage ? page->getBackground() : object ? &object->getFillProp() : nullptr;
    QVariantMap fill{{QStringLiteral("fill_type"), int(CPageBgProp::FillColor)}};
    // True for an enabled gradient, texture or picture. A text with such a fill reports it; a text
    // without one reports its glyph colour.
    const bool ownKind = record && record->isFillEnable() && record->fillType() != CPageBgProp::FillNone
        && record->fillType() != CPageBgProp::FillColor;
    if (object && object->GetType() == ObjectType::Text && !ownKind) {
        const QColor glyphs(object->getAllAttributes().value(QStringLiteral("pen_color")).toString());
        // A missing or unreadable pen colour gives an invalid QColor, and the text is then
        // answered from its fill record like other objects.
        if (glyphs.isValid()) {
            fill.insert(QStringLiteral("color"), fillColourText(glyphs));
            return fill;
        }
    }
    if (record && record->isFillEnable() && record->fillType() != CPageBgProp::FillNone) {
        fill.insert(QStringLiteral("fill_type"), record->fillType());
        fill.insert(QStringLiteral("color"), fillColourText(record->color()));
        const QVariantList stops = record->gradientStops();
        const auto stopColour = [&stops](int index) {
            return stops.value(index).toMap().value(QStringLiteral("color")).toString();
        };
        // With a single stop both ends report the same colour; without stops the two keys are left
        // out.
        if (!stops.isEmpty()) {
            fill.insert(QStringLiteral("startColor"), stopColour(0));
            fill.insert(QStringLiteral("endColor"), stopColour(stops.size() - 1));
        }
        // Written for a plain colour as well, so a reader must go by fill_type before using the
        // gradient and picture keys.
        fill.insert(QStringLiteral("type"), record->gradientKind());
        fill.insert(QStringLiteral("beginPos"), pointText(record->gradientStart()));
        fill.insert(QStringLiteral("endPos"), pointText(record->gradientEnd()));
        fill.insert(QStringLiteral("image"), record->picturePath());
        return fill;
    }
    // Without a fill of its own, art text draws in its colour.
    const QColor own(object ? object->getOtherParams(QStringLiteral("color")).toString() : QString());
    // A disabled record still lends its colour here. Only when there is no record at all, as with
    // nothing selected, is the answer white.
    if (object && object->GetType() == ObjectType::ArtText && own.isValid())
        fill.insert(QStringLiteral("color"), fillColourText(own));
    else
        fill.insert(QStringLiteral("color"), fillColourText(record ? record->color() : QColor(Qt::white)));
    return fill;
}

// A null object means the page. This goes straight to building and applying, without the texture
// check or the bucket and selection routing, which setFillProperty has done before it calls here.
void CVDMainWindow::setFillPropertyByParams(CVDRootObject *object, int fillType, const QVariantMap &params)
{
    CPageBgProp prop(GetCurrentPage());
    buildFillProperty(&prop, fillType, params);
    applyFillProperty(object, fillAction(params), &prop);
    if (fillType == CPageBgProp::FillColor)
        emit updateColorInfo();
    CVDAppSetting::GetInstance()->setBgProp(&prop);
}

// Carries out preview, confirm or cancel. An object handles the action itself in setFillPropEx;
// for the page, the state before the first preview is held here in m_pageBgProp, owned by the
// window from that preview until confirm or cancel deletes it.
void CVDMainWindow::applyFillProperty(CVDRootObject *object, const QString &action, CPageBgProp *prop)
{
    IVdPage *page = GetCurrentPage();
    if (!d->m_framework || !page || !prop)
        return;
    if (object) {
        // The flag is set on both routes because the same record type serves objects and pages.
        prop->setForPageBackground(false);
        object->setFillPropEx(prop, action);
        // Told only on confirm, so passing previews are not announced; pictures are left out of
        // the notice.
        if (object->GetType() != ObjectType::Image && action == QLatin1String("confirm"))
            d->m_framework->notifyObjectsFill({object}, prop);
        return;
    }
    prop->setForPage(true);
    prop->setForPageBackground(true);
    // A page without a background record starts from a default one.
    if (!page->getBackground()) {
        CPageBgProp initial(page);
        initial.setForPage(true);
        initial.setForPageBackground(true);
        page->setBackground(&initial, false);
    }
    CPageBgProp *pageRecord = page->getBackground();
    if (action == QLatin1String("preview")) {
        // Only the first preview saves the page's record. On a red page previewed blue and then
        // green the saved copy stays red; saving again at green would make cancel return to blue.
        if (!d->m_pageBgProp && pageRecord) {
            d->m_pageBgProp = new CPageBgProp(page);
            // A separate copy, because the next call replaces the page's background with the
            // previewed fill.
            d->m_pageBgProp->CopyData(pageRecord);
        }
        // The page draws its own background record; the scene's brush would cover the
        // area around the page too.
        page->setBackground(prop, true);
        return;
    }
    if (action == QLatin1String("cancel")) {
        // Nothing is saved when no preview ran, and the page's background then stays as it is.
        if (d->m_pageBgProp) {
            page->setBackground(d->m_pageBgProp, false);
            delete d->m_pageBgProp;
            d->m_pageBgProp = nullptr;
        }
        page->updateRect(QRectF());
        return;
    }
    // Confirm: put the page back as it was before the previews, so that the undo step
    // goes from there to the new fill. Without a preview there is nothing to put back.
    if (d->m_pageBgProp) {
        page->setBackground(d->m_pageBgProp, false);
        delete d->m_pageBgProp;
        // Cleared so that the next preview saves a fresh starting state instead of finding a
        // deleted one.
        d->m_pageBgProp = nullptr;
    }
    d->m_framework->applyPageBackground(page, prop, true);
}

// Every value is read and the stops are parsed before the record is touched, so a refused
// description leaves no half-set gradient.
bool CVDMainWindow::buildGradientFill(CPageBgProp *prop, const QVariantMap &params)
{
    if (!prop || !params.contains(QStringLiteral("stops")))
        return false;
    const int kind = params.value(QStringLiteral("type")).toInt();
    const int alpha = params.contains(QStringLiteral("alpha")) ? params.value(QStringLiteral("alpha")).toInt() : 255;
    // Without positions the gradient runs from (0, 0) to (1, 1), a diagonal.
    const QPointF start = readPoint(params, QStringLiteral("beginPos"), QPointF(0, 0));
    const QPointF end = readPoint(params, QStringLiteral("endPos"), QPointF(1, 1));
    const QJsonDocument stops = QJsonDocument::fromJson(params.value(QStringLiteral("stops")).toString().toUtf8());
    // The stops arrive as JSON text. Broken text parses to a null document, which is not an array
    // and is refused here; an empty array is accepted.
    if (!stops.isArray())
        return false;
    prop->setFillEnable(true);
    prop->setGradientStops(stops.array().toVariantList());
    prop->setGradientKind(kind);
    prop->setAlpha(alpha);
    prop->setGradientStart(start);
    prop->setGradientEnd(end);
    return true;
}

// The fill is switched on even without an "image" key; in that case no path or picture is set.
void CVDMainWindow::buildPictureFill(CPageBgProp *prop, const QVariantMap &params)
{
    if (!prop)
        return;
    prop->setFillEnable(true);
    if (!params.contains(QStringLiteral("image")))
        return;
    const QString path = params.value(QStringLiteral("image")).toString();
    // Kept beside the loaded pixmap so that getFillProperty can report which file the fill came
    // from.
    prop->setPicturePath(path);
    if (isPvdOrPvtFile(path)) {
        QString folder;
        QString fileName;
        // These files are not read as pictures themselves: a preview image is extracted to disk,
        // loaded, and only then deleted. If the extraction fails the record keeps its path but
        // gets no picture.
        if (getExPreviewImage(path, folder, fileName)) {
            const QString extracted = QDir(folder).filePath(fileName);
            prop->setPicture(readPicture(extracted));
            QFile::remove(extracted);
        }
        return;
    }
    // EPS comes through the image reader too: no PostScript interpreter is run for a fill.
    prop->setPicture(readPicture(path));
}

// False tells the caller to drop the fill. Only textures are measured; the other kinds pass.
bool CVDMainWindow::checkFillPicture(int fillType, const QVariantMap &params)
{
    const QString image = params.value(QStringLiteral("image")).toString();
    if (fillType == CPageBgProp::FillTexture) {
        const QSize size = QImageReader(image).size();
        // The product counts, not the sides: 2048 by 512 is exactly 1048576 and passes, 1025 by
        // 1024 is refused. The 64-bit multiplication keeps huge sizes from overflowing. A file
        // whose size can't be told passes.
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxTexturePixels) {
            showMessageDialog(translated(QStringLiteral("IDS_MSGBOX_WARN_TITLE")),
                              translated(QStringLiteral("IDS_MSGINFO_SELECT_LOCALIMAGE_TEXTURE"),
                                         QStringLiteral("The local image resolution you selected exceeds 1024*1024, "
                                                        "please select a new one!")),
                              QStringLiteral("warning"));
            return false;
        }
    }
    // The comparison leans on the order of the enum, so a kind numbered above FillTexture is
    // recorded too, whatever the action.
    if (fillType >= CPageBgProp::FillTexture && params.contains(QStringLiteral("image")))
        setUserOperRecord({{QStringLiteral("signparam"),
                            QVariantMap{{QStringLiteral("fill_type"), fillType}, {QStringLiteral("image"), image}}}});
    return true;
}

bool CVDMainWindow::buildGradientOrPictureFill(CPageBgProp *prop, int fillType, const QVariantMap &params)
{
    if (fillType == CPageBgProp::FillGradient)
        buildGradientFill(prop, params);
    else
        buildPictureFill(prop, params);
    return true;
}

// Sets the starting colour of each tool, then lays the saved binary colours over the defaults;
// that order lets the saved ones win.
void CVDMainWindow::initToolColorParams()
{
    static const char *const RedKeys[] = {"canvascolor", "effectcolor", "imgbgfillcolor", "textfillcolor",
                                          "canvasfillcolor", "puzzleFill", "puzzleFillcanva", "puzzleFillimage",
                                          "linecolor", "pencolor", "fontcolor", "sign_color", "binarycolor0"};
    for (const char *key : RedKeys)
        d->m_toolColorParams.insert(QLatin1String(key), colorRecord(QStringLiteral("red"), 255));
    d->m_toolColorParams.insert(QStringLiteral("binarycolor1"), colorRecord(QStringLiteral("transparent"), 255));
    d->m_toolColorParams.insert(QStringLiteral("outlinecolor"), colorRecord(QStringLiteral("#00000000"), 0));
    // Red with zero alpha: nothing shows, yet getToolColor, which forces full alpha, answers red
    // for it.
    d->m_toolColorParams.insert(QStringLiteral("fillcolor"), colorRecord(QStringLiteral("#00FF0000"), 0));
    d->m_toolColorParams.insert(QStringLiteral("sign_fillcolor"), colorRecord(QStringLiteral("#00FF0000"), 0));
    QMutexLocker lock(&d->m_userRecordMutex);
    const QVariantMap saved = d->m_userRecordMap.value(QStringLiteral("binarycolorparam")).toMap();
    for (const QString &key : {QStringLiteral("binarycolor0"), QStringLiteral("binarycolor1")}) {
        // The saved value is a bare colour, so the record that replaces the default has no alpha
        // or enable entry.
        if (saved.contains(key))
            d->m_toolColorParams.insert(key, QVariantMap{{QStringLiteral("color"), saved.value(key).toString()}});
    }
}

// An unknown key answers the text "red", a known one a QColor made opaque. A stored "transparent"
// therefore reads as black.
QVariant CVDMainWindow::getToolColor(const QString &key)
{
    if (!d->m_toolColorParams.contains(key))
        return QStringLiteral("red");
    QColor color(d->m_toolColorParams.value(key).toMap().value(QStringLiteral("color")).toString());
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
    // The main layer comes first, then a lone selected object. With several objects selected and
    // no main layer, nothing counts as chosen.
    CVDRootObject *layer = mainLayerObject();
    if (!layer && page->getSelectedObjects().size() == 1)
        layer = page->getSelectedObjects().first();
    // The bucket becomes the tool after the answer, on the converted picture or beside it.
    if (layer && layer->GetType() != ObjectType::Image
        && !askConvertToImage("IDS_MSGINFO_SELECTIMAGEOBJECT_WARNING", kBucketConvertQuestion, layer,
                              [this](bool converted) {
                                  if (!converted)
                                      showBucketNote(this, translated("IDS_BUCKET_NOT_PICTURE", kBucketNotPicture));
                                  // Runs after either answer; a refusal only adds the note.
                                  takeUpPaintBucket();
                              }))
        return true;
    // Nothing chosen: the pages offer the page's own fill beside the bucket, which still fills
    // what lies under a click.
    if (!layer)
        emit objectSelectionChanged(QStringLiteral("canvasbgfill"));
    // Reached with a picture, with nothing chosen, or when askConvertToImage returned false and so
    // left the rest to this method.
    takeUpPaintBucket();
    return true;
}

void CVDMainWindow::takeUpPaintBucket()
{
    setCustomCursor(QStringLiteral("paintbucket"), 0);
    if (d->m_framework) {
        // The tool and its key must both be set before doUpdateSingleAlpha below, which returns
        // early unless isPaintBucketActive finds the two.
        d->m_framework->setCurrentTool(ToolCode::Selection, true, nullptr);
        d->m_framework->setStringValue(QStringLiteral("key_selection"), QStringLiteral("bucket"));
    }
    if (d->m_layerController) {
        CVDRootObject *main = getObjectById(d->m_layerController->getLayerMain());
        if (main && main->GetType() != ObjectType::Image) {
            // Only the graphics item is deselected; the layer controller's main layer is not
            // changed here.
            if (QGraphicsItem *item = main->GetGraphicsItemPtr())
                item->setSelected(false);
        }
    }
    // The window is the timer's context, so the call is dropped if the window is destroyed during
    // the wait.
    QTimer::singleShot(kBucketShapeDelayMs, this, [this] { setImageSelectShape(QStringLiteral("bucket")); });
    // The bar's record reaches the bucket now that it is the tool; the bar may have opened first.
    QVariantMap bucket;
    {
        // The inner block releases the lock before doUpdateSingleAlpha takes the same mutex;
        // holding it across that call would deadlock on a non-recursive one.
        QMutexLocker lock(&d->m_userRecordMutex);
        bucket = d->m_userRecordMap.value(QStringLiteral("bucketparam")).toMap();
    }
    doUpdateSingleAlpha(bucket.value(QStringLiteral("alpha"), kFullAlpha).toInt());
    emit objectSelectionChanged(QStringLiteral("paintbucket"));
    notifyCurrentToolChanged(QStringLiteral("paintbucket"));
}

// The selection tool has several modes, so the tool code alone is not enough: the key must say
// "bucket" as well.
bool CVDMainWindow::isPaintBucketActive()
{
    return d->m_framework && d->m_framework->getCurrentTool() == ToolCode::Selection
           && d->m_framework->getStringValue(QStringLiteral("key_selection")) == QLatin1String("bucket");
}

// Sends the saved bucket fill again with a new alpha. Only the colour and none kinds are sent; for
// a gradient or picture nothing happens.
void CVDMainWindow::doUpdateSingleAlpha(int alpha)
{
    // Before the bucket is the tool, a confirmed fill would land on the selected object.
    if (!isPaintBucketActive())
        return;
    QVariantMap bucket;
    {
        QMutexLocker lock(&d->m_userRecordMutex);
        bucket = d->m_userRecordMap.value(QStringLiteral("bucketparam")).toMap();
    }
    const int fillType = bucket.value(QStringLiteral("fill_type"), CPageBgProp::FillColor).toInt();
    if (fillType == CPageBgProp::FillColor) {
        // Must be a confirm, as setFillProperty ignores other actions for the bucket. A saved
        // "#FF0000" with alpha 128 reaches the tool settings as "#80FF0000".
        setFillProperty(false, fillType,
                        {{QStringLiteral("color"), bucket.value(QStringLiteral("color"), QStringLiteral("red"))},
                         {QStringLiteral("alpha"), alpha},
                         {QStringLiteral("action"), QStringLiteral("confirm")}});
    } else if (fillType == CPageBgProp::FillNone) {
        // The given alpha plays no part here: with no fill it stays 0.
        setFillProperty(false, fillType,
                        {{QStringLiteral("color"), QStringLiteral("transparent")},
                         {QStringLiteral("alpha"), 0},
                         {QStringLiteral("action"), QStringLiteral("confirm")}});
    }
}

QColor CVDMainWindow::getColorByPosition(int nX, int nY)
{
    // Tested first, since a null image has width 0 and the clamp below would get an upper bound of
    // -1.
    if (d->m_exportGifImage.isNull())
        return QColor();
    // Points outside take the nearest edge pixel: in an image 100 wide, -5 reads column 0 and 150
    // reads column 99.
    const int x = qBound(0, nX, d->m_exportGifImage.width() - 1);
    const int y = qBound(0, nY, d->m_exportGifImage.height() - 1);
    return d->m_exportGifImage.pixelColor(x, y);
}

QColor CVDMainWindow::getImageColorByPixel(int x, int y)
{
    const QImage shot = getMainWindowShot();
    QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // The position is in logical units, the shot is indexed in device pixels: at a ratio of 1.5
    // the point (10, 20) reads pixel (15, 30).
    const int px = int(x * ratio);
    const int py = int(y * ratio);
    // Points outside the shot read as black, as QImage answers them, without its warning.
    return shot.valid(px, py) ? QColor(shot.pixel(px, py)) : QColor(Qt::black);
}

// The four parts go out as fractions from 0 to 1. The ratio and QmlType pass through unchanged for
// the receiver.
void CVDMainWindow::getColorCmykValue(const QColor &rgb, double nRatioC, const QString &QmlType)
{
    const QColor cmyk = rgb.toCmyk();
    emit notifyUpCmykValue(cmyk.cyanF(), cmyk.magentaF(), cmyk.yellowF(), cmyk.blackF(), nRatioC, QmlType);
}

void CVDMainWindow::getColorHsvValue(const QColor &rgb, const QString &QmlType)
{
    const QColor hsv = rgb.toHsv();
    // Hue is in degrees, saturation and value are fractions: pure red gives 0, 1, 1. Greys have no
    // hue, and Qt reports -1 for them.
    emit notifyUpHsvValue(double(hsv.hsvHue()), hsv.hsvSaturationF(), hsv.valueF(), QmlType);
}
