// Imaging family: the adjustment and filter commands. Each writes one block for the first
// selected image and sends it by its route: the effect route closes the dialog first and
// goes through setImagePropertyForEffect, the direct route sends at once, the bracket
// route closes the dialog and sends to the object, bracketed on "confirm". The colour
// levels and binarisation commands send to a visible selected image only and repaint the
// page when it took the block. Also the histogram pictures of the properties tab and the
// levels pages, the levels percentages, the queries the adjustment dialogs make when they
// open, and the adjustment layers made from the layer panel and edited in the Properties
// tab.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CImageCommandBlock.h"
#include "EffectCodes.h"
#include "HistogramLevels.h"
#include "ImagingCommon.h"

#include "CEffectLayerParams.h"
#include "COtherParamCommand.h"
#include "CPadController.h"
#include "CUndoRedo.h"
#include "CVDAppInstance.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "WatermarkImageProvider.h"
#include "fx/FxCmyk.h"

#include <QDataStream>
#include <QDebug>

#include <algorithm>
#include <array>

namespace {

// Commands are written as a code, a key, an action and then typed values whose order and width
// form the layout, so changing a cast or the order of the << operands changes what the object
// receives. The level pictures work from state kept in the window: updateLevelPictures fills five
// histograms and five pictures once, and later calls only pick one until the flag for the dialog
// or the panel is cleared. updateColorLevelPercentage reads those same histograms, so they have to
// be filled first. Layer editing keeps a snapshot of the settings from the first preview until the
// editing pass ends.
constexpr int CurveChannels = 5;
constexpr int CurveTableSize = 256;
using Imaging::Confirm;

// Common path of the effect commands. It checks the framework before touching the dialog, so
// without one the dialog stays as it is. The fill callable runs once, before this function
// returns, which is why callers may capture their arguments by reference. It must append only the
// command's own values, as code, key and action are given to the block already.
template <typename Fill>
void effectRoute(
    CVDMainWindow* window, int code, const char* key, const QString& action, const QString& closeQmlName, Fill fill)
{
    if (!window->framework())
        return;
    window->closeEffectDialog(action, closeQmlName);
    CImageCommandBlock block(code, QLatin1String(key), action);
    fill(block);
    window->setImagePropertyForEffect(block.bytes(), action, false);
}

constexpr int AutoLevelsCode = 33;
constexpr int AutoBinarizationCode = 34;
// The colours travel as signed 32-bit values with alpha in the top byte, so opaque black is
// -16777216 and opaque white is -1.
constexpr qint32 OpaqueBlack = qint32(0xFF000000u);
constexpr qint32 OpaqueWhite = qint32(0xFFFFFFFFu);
constexpr double LevelScale = 255.0;

// Writes one group of five doubles: input low, gamma, input high, output low, output high. The
// four levels are scaled from 0..255 to 0..1, so 51 becomes 0.2, while gamma goes out unscaled.
// Keys look like "ch2_input_low", and a missing key reads as 0, gamma included.
void writeLevelGroup(CImageCommandBlock& block, const QVariantMap& params, int group)
{
    const QString prefix = QStringLiteral("ch%1_").arg(group);
    const auto value = [&](const char* name) { return params.value(prefix + QLatin1String(name)).toDouble(); };
    block << value("input_low") / LevelScale << value("input_gama") << value("input_high") / LevelScale
          << value("output_low") / LevelScale << value("output_high") / LevelScale;
}

// Size of the histogram and picture sets. RGB work on the attribute histogram uses the first four
// tables; the fifth is filled for CMYK only.
constexpr int Channels = 5;
constexpr int DivideValueEntries = 257;
constexpr int AutoBrightContrastProperty = 216;
const QSize AttributeHistogramSize(340, 115);
const QColor AttributeBackground(0, 0, 0, 128);

// getEffectLayerType spells this key out as a literal, so the two must stay the same or layers
// lose their type.
const QString kParamsKey = QStringLiteral("effectlayer_params");
constexpr int kFirstLayerKind = 1000;
// Outside the layer kinds, which start at 1000, and distinct from the 0 sent for an empty
// selection.
constexpr int kMultipleLayers = -1;

// The row number is the effect type less kFirstLayerKind and also picks the counter in
// m_effectLayerIndex, so a row inserted in the middle would shift both.
struct LayerKind
{
    const char *stringId;
    const char *defaultName;
};

// By effect type from 1000; the levels layer borrows another id's text.
const std::array<LayerKind, 9> kLayerKinds{{
    {"IDS_SHARPEN_EFFECT_THRESHOLD_UNIT", "Colour scales"},
    {"IDS_OBJECT_PHOTO_ADJUST_BRIGHTNESS", "Brightness"},
    {"IDS_COLOR_BALANCE", "Colour balance"},
    {"IDS_LABEL_INFORMATION_CURVE", "Curve"},
    {"IDS_LAYERLIST_COLOR_FILL", "Colour fill"},
    {"IDS_LAYERLIST_GRADIENT_COLOR_FILL", "Gradient colour fill"},
    {"IDS_OBJECT_PHOTO_HUE_SATURATION", "Hue"},
    {"IDS_LABLE_OPPOSITE", "Invert"},
    {"IDS_ART_TEXT_PATTERNS", "Pattern fill"},
}};

// Tells layers apart by address without following the pointer. Null gives "0", which differs from
// the empty key that forgetSavedLayerJson leaves behind.
QString objectKey(const CVDRootObject *obj)
{
    return QString::number(reinterpret_cast<quintptr>(obj));
}

} // namespace

// Sends a block with no values and an empty action, and closes no dialog.
void CVDMainWindow::doImageGrey()
{
    if (d->m_framework)
        setImagePropertyForEffect(CImageCommandBlock(0, QStringLiteral("grey"), QString()).bytes(), QString(), false);
}

void CVDMainWindow::doImageSharp()
{
    if (d->m_framework)
        setImagePropertyForEffect(CImageCommandBlock(4, QStringLiteral("sharp"), QString()).bytes(), QString(), false);
}

void CVDMainWindow::doImageFilter()
{
    if (d->m_framework)
        setImagePropertyForEffect(CImageCommandBlock(8, QStringLiteral("filter"), QString()).bytes(), QString(), false);
}

// Goes out as a confirm at once, as there is no action argument and so no preview step.
void CVDMainWindow::doImageOtherFilter(int nPara)
{
    if (!d->m_framework)
        return;
    CImageCommandBlock block(9, QStringLiteral("effect_pencil"), Confirm);
    block << qint32(nPara);
    setImagePropertyForEffect(block.bytes(), Confirm, false);
}

void CVDMainWindow::doImageBlur(
    const QString& color, int iDepth, int iSharpSeq, const QString& action, const QString& closeQmlName)
{
    effectRoute(this, 3, "blur", action, closeQmlName, [&](CImageCommandBlock& block) {
        block << CImageCommandBlock::packColorAbgr(color) << qint32(iDepth) << qint32(iSharpSeq);
    });
}

// Takes the object route, so the selected object gets the block itself. The dialog is closed
// before the selection is looked at, and so closes even when nothing is selected. The last
// argument of sendImageCommand is true only on "confirm", which keeps previews out of the bracket.
void CVDMainWindow::doImageBrightnessAndContrast(
    int iBrightness, double dContrast, const QString& action, const QString& closeQmlName)
{
    if (!d->m_framework)
        return;
    closeEffectDialog(action, closeQmlName);
    CVDRootObject* object = Imaging::firstSelected(GetCurrentPage());
    if (!object)
        return;
    // Several commands share the Custom code, among them the curve, the colour levels and the
    // binarisation, so the key is what tells their blocks apart.
    CImageCommandBlock block(EffectCodes::Custom, QStringLiteral("brightness_contrast"), action);
    block << qint32(iBrightness) << dContrast;
    sendImageCommand(object, Imaging::EffectProperty, block.bytes(), true, action == Confirm);
}

// Uses the same key as doImageColorBalance but another code and only three offsets, so the code
// decides how the values are to be read.
void CVDMainWindow::doImageColorBalana(int RedOffset, int GreenOffset, int BlueOffset, const QString& action)
{
    effectRoute(this, 2, "color_balance", action, QString(),
        [&](CImageCommandBlock& block) { block << qint32(RedOffset) << qint32(GreenOffset) << qint32(BlueOffset); });
}

void CVDMainWindow::doImageColorBalance(int cyan_midtones, int magenta_midtones, int yellow_midtones, int cyan_shadows,
    int magenta_shadows, int yellow_shadows, int cyan_highlights, int magenta_highlights, int yellow_highlights,
    bool preserve_luminosity, const QString& action, const QString& closeQmlName)
{
    effectRoute(
        this, EffectCodes::ColorBalanceByTone, "color_balance", action, closeQmlName, [&](CImageCommandBlock& block) {
            // Midtones come first, then shadows, then highlights, each as cyan, magenta, yellow:
            // nine integers and the flag.
            block << qint32(cyan_midtones) << qint32(magenta_midtones) << qint32(yellow_midtones)
                  << qint32(cyan_shadows) << qint32(magenta_shadows) << qint32(yellow_shadows)
                  << qint32(cyan_highlights) << qint32(magenta_highlights) << qint32(yellow_highlights)
                  << preserve_luminosity;
        });
}

// The array parameter is really a pointer, so the compiler does not check its length; the caller
// must supply five tables.
void CVDMainWindow::doImageCurve(const QByteArray channels[5], const QString& action, const QString& closeQmlName)
{
    if (!d->m_framework)
        return;
    closeEffectDialog(action, closeQmlName);
    IVdPage* page = GetCurrentPage();
    if (!page)
        return;
    // Written as a qint32 here, whereas doColorLevel writes its CMYK mark as a bool. The two
    // layouts are not interchangeable.
    const qint32 cmyk = getDocColorSpace() == Imaging::CmykSpace ? 1 : 0;
    CVDRootObject* object = Imaging::firstSelected(page);
    if (!object)
        return;
    CImageCommandBlock block(EffectCodes::Custom, QStringLiteral("image_curve"), action);
    block << cmyk;
    for (int i = 0; i < CurveChannels; ++i) {
        // Every table is 256 bytes, whatever the caller handed in.
        QByteArray table = channels[i].left(CurveTableSize);
        // A short table is filled up with the identity curve, where each level maps to itself. A
        // table of 254 bytes gets 254 and 255 added, and an empty one becomes a full straight line
        // that changes nothing. left() has already cut longer tables to 256.
        for (int level = table.size(); level < CurveTableSize; ++level)
            table.append(char(level));
        block << table;
    }
    sendImageCommand(object, Imaging::EffectProperty, block.bytes(), true, action == Confirm);
}

// Colours for this command and the blur are packed with packColorAbgr, while doColorBinary uses
// packColorArgb. Swapping the packers would exchange red and blue.
void CVDMainWindow::doImageHSL(const QString& color, int iMode, int iRate, const QString& action)
{
    effectRoute(this, 26, "hsl_adjust", action, QString(), [&](CImageCommandBlock& block) {
        block << CImageCommandBlock::packColorAbgr(color) << qint32(iMode) << qint32(iRate);
    });
}

// Sends parallel lists as rows. The row count goes first, then seven integers for each row in the
// order of the lists array, then the colorize flag: two rows make 1 + 14 integers and the flag. If
// any list is empty nothing is sent, though the dialog has been closed by then.
void CVDMainWindow::doImageHSLAdjust(const QVariantList& hMinLeft, const QVariantList& hMaxLeft,
    const QVariantList& hMinRight, const QVariantList& hMaxRight, const QVariantList& hRate, const QVariantList& sRate,
    const QVariantList& lRate, bool colorize, const QString& action, const QString& closeQmlName)
{
    if (!d->m_framework)
        return;
    closeEffectDialog(action, closeQmlName);
    // This order is the order of the values within a row.
    const QVariantList* lists[] = { &hMinLeft, &hMaxLeft, &hMinRight, &hMaxRight, &hRate, &sRate, &lRate };
    // Rows past the shortest list would read missing entries.
    int rows = hRate.size();
    for (const QVariantList* list : lists)
        rows = std::min(rows, int(list->size()));
    if (rows < 1)
        return;
    CImageCommandBlock block(EffectCodes::HueRanges, QStringLiteral("hsl_adjust"), action);
    block << qint32(rows);
    for (int i = 0; i < rows; ++i) {
        // Walks the lists inside the rows, so the values of one range lie together in the block.
        for (const QVariantList* list : lists)
            block << qint32(list->at(i).toInt());
    }
    block << colorize;
    setImagePropertyForEffect(block.bytes(), action, false);
}

// The radius is sent as a double here, but as a qint32 in doImageUSMsharpen.
void CVDMainWindow::doImageEdgesharpen(double radius, const QString& action)
{
    effectRoute(this, 29, "edgesharpen", action, QString(), [&](CImageCommandBlock& block) { block << radius; });
}

void CVDMainWindow::doImageMoresharpen(int percent, const QString& action)
{
    effectRoute(
        this, 30, "moresharpen", action, QString(), [&](CImageCommandBlock& block) { block << qint32(percent); });
}

void CVDMainWindow::doImageUSMsharpen(int radius, double amount, int threshold, const QString& action)
{
    effectRoute(this, 28, "unsharpen", action, QString(),
        [&](CImageCommandBlock& block) { block << qint32(radius) << amount << qint32(threshold); });
}

void CVDMainWindow::doImageEffectForMosaicImage(int nXDegree, int nYDegree, const QString& action)
{
    effectRoute(this, 17, "mosaic", action, QString(),
        [&](CImageCommandBlock& block) { block << qint32(nXDegree) << qint32(nYDegree); });
}

// The qint64 casts keep the first three values at eight bytes, while the mode takes a qint32.
void CVDMainWindow::doImageEffectForRippleImage(
    qlonglong lPhase, qlonglong lCycle, qlonglong lSwing, int nMode, const QString& action)
{
    effectRoute(this, 13, "ripple", action, QString(), [&](CImageCommandBlock& block) {
        block << qint64(lPhase) << qint64(lCycle) << qint64(lSwing) << qint32(nMode);
    });
}

void CVDMainWindow::doImageEffectForRollImage(int x_offset, int y_offset, const QString& action)
{
    effectRoute(this, 16, "roll", action, QString(),
        [&](CImageCommandBlock& block) { block << qint32(x_offset) << qint32(y_offset); });
}

void CVDMainWindow::doImageEffectForRotate3DImage(double dAngle, qlonglong lThick, bool bHori, const QString& action)
{
    effectRoute(this, 15, "rotate3d", action, QString(),
        [&](CImageCommandBlock& block) { block << dAngle << qint64(lThick) << bHori; });
}

void CVDMainWindow::doImageEffectForShake(int iXOffset, int iYOffset, const QString& action)
{
    effectRoute(this, 102, "effect_shake", action, QString(),
        [&](CImageCommandBlock& block) { block << qint32(iXOffset) << qint32(iYOffset); });
}

void CVDMainWindow::doImageEffectForSpiralImage(double mAngle, const QString& action)
{
    effectRoute(this, 14, "spiral", action, QString(), [&](CImageCommandBlock& block) { block << mAngle; });
}

// The dialog to close is named here because the caller passes no name for it.
void CVDMainWindow::doImageEffectForSpreadImage(int iPara, const QString& action)
{
    effectRoute(this, 12, "spread", action, QStringLiteral("VdObjectFrostedGlass.qml"),
        [&](CImageCommandBlock& block) { block << qint32(iPara); });
}

void CVDMainWindow::doImageEffectForWind(int iWindPower, int iWindDirection, const QString& action)
{
    effectRoute(this, 101, "effect_wind", action, QString(),
        [&](CImageCommandBlock& block) { block << qint32(iWindPower) << qint32(iWindDirection); });
}

// Writes the CMYK mark and five groups of five doubles: the chosen overall group, channels 1 to 3,
// and a fixed one. The count never varies, so the layout is the same for every colour space.
void CVDMainWindow::doColorLevel(const QVariantMap& params)
{
    IVdPage* page = GetCurrentPage();
    CVDRootObject* object = Imaging::visibleSelectedImage(page);
    if (!object)
        return;
    const QString action = params.value(QStringLiteral("doFlag")).toString();
    const bool cmyk = getDocColorSpace() == Imaging::CmykSpace;
    // The leading group is read from the "ch0_" keys when channel_index is 0 or missing, and from
    // the "ch4_" keys for any other value.
    const int first = params.value(QStringLiteral("channel_index")).toInt() != 0 ? 4 : 0;
    CImageCommandBlock block(EffectCodes::Custom, QStringLiteral("color_scale"), action);
    block << cmyk;
    writeLevelGroup(block, params, first);
    for (int group = 1; group <= 3; ++group)
        writeLevelGroup(block, params, group);
    // A neutral group in the order of writeLevelGroup: input 0 to 1, gamma 1, output 0 to 1, so it
    // leaves levels as they are.
    block << 0.0 << 1.0 << 1.0 << 0.0 << 1.0;
    sendImageCommand(object, Imaging::EffectProperty, block.bytes(), true, action == Confirm);
}

void CVDMainWindow::doAutoColorLevel()
{
    qDebug() << "CVDMainWindow::doAutoColorLevel(...)";
    IVdPage* page = GetCurrentPage();
    CVDRootObject* object = Imaging::visibleSelectedImage(page);
    if (!object)
        return;
    // The spelling of the key is part of the block, so correcting it here alone would change what
    // the object is sent.
    const CImageCommandBlock block(AutoLevelsCode, QStringLiteral("auto_lovel"), QString());
    if (object->SetSpecialProperty(Imaging::EffectProperty, block.bytes(), true))
        page->updateRect(QRectF());
}

// The block holds threshold, blur, first colour, second colour. A missing threshold or blur is
// sent as 0.
void CVDMainWindow::doColorBinary(const QVariantMap& params)
{
    IVdPage* page = GetCurrentPage();
    CVDRootObject* object = Imaging::visibleSelectedImage(page);
    if (!object)
        return;
    const qint32 colour0 = CImageCommandBlock::packColorArgb(params.value(QStringLiteral("outputcolor0")).toString());
    const qint32 colour1 = CImageCommandBlock::packColorArgb(params.value(QStringLiteral("outputcolor1")).toString());
    const qint32 blur
        = params.contains(QStringLiteral("enable_blur")) ? params.value(QStringLiteral("enable_blur")).toInt() : 0;
    const QString action = params.value(QStringLiteral("doFlag")).toString();
    CImageCommandBlock block(EffectCodes::Custom, QStringLiteral("color_binary"), action);
    block << qint32(params.value(QStringLiteral("threshold")).toInt()) << blur << colour0 << colour1;
    // Sent directly, also on "confirm".
    if (object->SetSpecialProperty(Imaging::EffectProperty, block.bytes(), true))
        page->updateRect(QRectF());
}

void CVDMainWindow::doAutoBinarization()
{
    IVdPage* page = GetCurrentPage();
    CVDRootObject* object = Imaging::visibleSelectedImage(page);
    if (!object)
        return;
    CImageCommandBlock block(AutoBinarizationCode, QStringLiteral("auto_binarization"), QString());
    // Same order as in doColorBinary but with no threshold in front: 0 in the place of the blur,
    // then the two colours.
    block << qint32(0) << OpaqueBlack << OpaqueWhite;
    if (object->SetSpecialProperty(Imaging::EffectProperty, block.bytes(), true))
        page->updateRect(QRectF());
}

// Draws the histogram of a small preview of the selected image, not of the full picture. Each step
// that yields nothing returns early and leaves the provider with its earlier picture and sends no
// signal.
void CVDMainWindow::updateAttributeHistogram()
{
    CVDRootObject* object = Imaging::firstSelected(GetCurrentPage());
    if (!object || object->GetType() != ObjectType::Image)
        return;
    const QSize size = HistogramLevels::previewSize(object->getImageSize());
    if (size.isEmpty())
        return;
    QImageEx preview;
    if (!object->getPreviewImage(preview, size.width(), size.height(), true, 0) || preview.isNull())
        return;
    IDocument* document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return;
    const bool cmyk = document->getColorSpace() == Imaging::CmykSpace;
    // Points into the window's own m_histograms, which the level pictures and percentages also
    // use, so this call replaces the counts they find there.
    int* tables[Channels];
    for (int i = 0; i < Channels; ++i)
        tables[i] = d->m_histograms[i].data();
    // The CMYK count needs the document's ICC profile and gets all five tables; the RGB count
    // fills the first four.
    if (cmyk)
        Fx::cmykHistogram(preview, tables, document->getIccProfile());
    else
        ::getHistoGramValue(preview, tables[0], tables[1], tables[2], tables[3]);

    static const QColor RgbColours[] = { { 255, 255, 255, HistogramAlpha }, { 255, 0, 0, HistogramAlpha },
        { 0, 255, 0, HistogramAlpha }, { 0, 0, 255, HistogramAlpha } };
    // Ordered like the tables, and as long as the number of tables in use: five here, four for
    // RGB.
    static const QColor CmykColours[] = { { 255, 255, 255, HistogramAlpha }, { 0, 153, 228, HistogramAlpha },
        { 234, 0, 130, HistogramAlpha }, { 255, 240, 0, HistogramAlpha }, { 12, 0, 19, HistogramAlpha } };
    QImage picture(AttributeHistogramSize, QImage::Format_ARGB32);
    picture.fill(AttributeBackground);
    // The 5 or 4 passed here must agree with both the tables filled above and the colour array
    // chosen, or drawing would run past the array.
    drawHistoGramToImage(picture, AttributeBackground, AttributeHistogramSize, 0, cmyk ? 5 : 4, tables, nullptr,
        cmyk ? CmykColours : RgbColours);
    if (d->m_attributeHistogramProvider)
        d->m_attributeHistogramProvider->setImage(picture);
    emit notifyPreviewImage();
}

// Serves the dialog, whose flag is m_colorLevelOpen; updateColorScaleImage serves the panel with
// m_colorScaleReady.
void CVDMainWindow::updateColorLevelImage(int index)
{
    qDebug() << "CVDMainWindow::updateColorLevelImage(...)";
    updateLevelPictures(true, index);
}

void CVDMainWindow::updateColorScaleImage(int channelIndex) { updateLevelPictures(false, channelIndex); }

void CVDMainWindow::initColorScaleImage()
{
    // Must come before the update: with the flag still set, updateLevelPictures would show the
    // kept picture instead of working from the present selection.
    d->m_colorScaleReady = false;
    updateColorScaleImage(0);
}

// Shows the picture for one channel, making the whole set first if the flag says it is not ready.
// Dialog and panel have their own flag and provider but share the histograms and pictures. An
// ARGB32 source is counted here. For other formats the object supplies the counts, by colour space
// for CMYK documents and as one histogram for all slots otherwise.
void CVDMainWindow::updateLevelPictures(bool dialog, int index)
{
    // A reference, so setting valid further down marks the flag of the side that asked.
    bool& valid = dialog ? d->m_colorLevelOpen : d->m_colorScaleReady;
    WatermarkImageProvider* provider = dialog ? d->m_dialogColorLevelProvider : d->m_colorLevelImageProvider;
    // The signal goes out even without a provider.
    const auto show = [&](const QImage& picture) {
        if (provider)
            provider->setImage(picture);
        emit notifyPreviewImage();
    };
    if (valid) {
        // Indexes 0 to 3 pick their own picture; 4 and anything out of range, such as -1 or 7,
        // pick the last slot.
        show(d->m_colorLevelImages[index >= 0 && index <= 3 ? index : 4]);
        return;
    }
    CVDRootObject* object = Imaging::firstSelected(GetCurrentPage());
    if (!object)
        return;
    // The dialog takes "original" from whatever object is selected. The panel takes a source from
    // an effect layer only, so for any other object it stays null and the call ends below.
    QImage source;
    if (dialog)
        source = object->getImageByName(QStringLiteral("original"));
    else if (object->GetType() == ObjectType::EffectLayer)
        source = object->getImageByName(QStringLiteral("original_image"));
    if (source.isNull())
        return;
    const bool argb32 = source.format() == QImage::Format_ARGB32;
    if (!argb32) {
        IDocument* document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
        if (!document)
            return;
        // CMYK only fills the tables here and then joins the loop at the end for scaling and
        // drawing. The other branch gets a finished picture and returns.
        if (document->getColorSpace() == Imaging::CmykSpace) {
            int* tables[Channels];
            for (int i = 0; i < Channels; ++i)
                tables[i] = d->m_histograms[i].data();
            getHistoGramValue(tables, true);
        } else {
            // One call gives both results: the returned picture and, through the pointer, the
            // counts. HistogramBytes tells the object how much room the buffer has.
            const QImage picture = object->getImageByName(
                QStringLiteral("original_histogram"), d->m_binaryColorHistogram.data(), HistogramBytes);
            if (picture.isNull()) {
                // Nothing to show: the old picture is cleared and valid stays false, so the next
                // call tries again.
                if (provider)
                    provider->setImage(QImage());
                emit callQmlRefeshImg();
                return;
            }
            // Every slot gets the same picture and counts, so any channel asked for later finds an
            // entry.
            for (int i = 0; i < Channels; ++i) {
                d->m_colorLevelImages[i] = picture.copy();
                d->m_histograms[i] = d->m_binaryColorHistogram;
            }
            valid = true;
            show(d->m_colorLevelImages[0]);
            return;
        }
    }
    // Each table is counted if needed, then scaled, then drawn, and that order matters because all
    // three steps work on the same memory. updateColorLevelPercentage later reads the tables as
    // this loop leaves them.
    for (int i = 0; i < Channels; ++i) {
        if (argb32)
            HistogramLevels::countChannel(source, i, d->m_histograms[i].data());
        HistogramLevels::scaleColumns(d->m_histograms[i].data());
        d->m_colorLevelImages[i] = HistogramLevels::drawLevelsPicture(d->m_histograms[i].data());
        // The wanted channel is shown as soon as it is drawn, and the loop goes on to fill the
        // rest for later calls. An index outside 0 to 4 matches no turn, so nothing is shown and
        // the flag stays down.
        if (i == index) {
            valid = true;
            show(d->m_colorLevelImages[i]);
        }
    }
}

// Works on the histograms already held and does not recount, so a level picture has to be made
// first.
void CVDMainWindow::updateColorLevelPercentage(int channel, int low, int gama, int high)
{
    if (channel < 0 || channel >= Channels) {
        // An unknown channel is answered with zeros, so the receiver does not keep the shares of
        // the channel before.
        emit notifyPercentage(0, 0, 0, 0);
        return;
    }
    const std::array<int, 4> shares = HistogramLevels::percentages(d->m_histograms[channel].data(), low, gama, high);
    emit notifyPercentage(shares[0], shares[1], shares[2], shares[3]);
}

// Hands the caller's tables to the selected object, which is told to fill five for CMYK and four
// otherwise. When the object is hidden or neither an image nor an effect layer, the tables are
// left as they were.
void CVDMainWindow::getHistoGramValue(int* histogram[5], bool bCmyk)
{
    CVDRootObject* object = Imaging::firstSelected(GetCurrentPage());
    if (!object || !object->isVisible()
        || (object->GetType() != ObjectType::Image && object->GetType() != ObjectType::EffectLayer))
        return;
    object->getImageByName(QStringLiteral("original_histogram_by_colorspace"), histogram, bCmyk ? 5 : 4);
}

// The object writes into a buffer of 257 integers and the answer is the last one, at index 256.
// The size is passed in bytes: 257 times 4 is 1028 where int has four bytes. 0 stands for no
// selection or no result.
int CVDMainWindow::getImageDivideValue()
{
    CVDRootObject* object = Imaging::firstSelected(GetCurrentPage());
    if (!object)
        return 0;
    std::array<int, DivideValueEntries> buffer {};
    const QImage picture = object->getImageByName(
        QStringLiteral("original_calDivideValue"), buffer.data(), int(buffer.size() * sizeof(int)));
    return picture.isNull() ? 0 : buffer[256];
}

// Asks the object for its values as a byte stream and returns them by name. With nothing selected
// the map is empty, which differs from a map holding two zeros.
QVariantMap CVDMainWindow::getAutoBrightContrastValue()
{
    CVDRootObject* object = getSelectedObject();
    if (!object)
        return QVariantMap();
    QByteArray bytes;
    {
        // Kept in its own scope so that the writing stream is gone before the bytes are read.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        object->GetSpecialProperty(AutoBrightContrastProperty, out);
    }
    double contrast = 0.0;
    double bright = 0.0;
    QDataStream in(bytes);
    in >> contrast >> bright;
    // If the object wrote nothing or too little, reading runs past the end; both values are then
    // set to 0, so a half-read pair is not returned.
    if (in.status() != QDataStream::Ok)
        contrast = bright = 0.0;
    return { { QStringLiteral("contrast"), contrast }, { QStringLiteral("bright"), bright } };
}

void CVDMainWindow::upBinarizationOutColor()
{
    QVariantMap colour { { QStringLiteral("color"), QStringLiteral("red") }, { QStringLiteral("alpha"), 255 },
        { QStringLiteral("enable"), true } };
    const QVariantMap saved = getUserOperRecord().value(QStringLiteral("binarycolorparam")).toMap();
    // The map is stored by value, so changing the colour name further down does not reach this
    // entry.
    d->m_toolColorParams.insert(QStringLiteral("binarycolor0"),
        saved.contains(QStringLiteral("binarycolor0"))
            ? QVariantMap { { QStringLiteral("color"), QStringLiteral("red") } }
            : colour);
    colour.insert(QStringLiteral("color"), QStringLiteral("transparent"));
    d->m_toolColorParams.insert(QStringLiteral("binarycolor1"),
        saved.contains(QStringLiteral("binarycolor1"))
            ? QVariantMap { { QStringLiteral("color"), QStringLiteral("transparent") }, { QStringLiteral("alpha"), 0 } }
            : colour);
    emit updateColorInfo();
}

// Leaves any special tool state before going back to selection: the pen and the loupe are closed
// first, then the action changes. The tool notice and doSelect follow even if the action was
// SELECT already, so callers can use this at any time.
void CVDMainWindow::returnToSelectTool()
{
    quitBezierPenIfNeeded();
    exitLoupeMode();
    if (d->m_curAction != SELECT)
        setAction(SELECT);
    notifyCurrentToolChangedImpl(QStringLiteral("select_tool"), true);
    CVDAppInstance *app = CVDAppInstance::GetInstance();
    if (CPadController *pad = app ? app->getPadController() : nullptr) {
        if (!pad->isCurrentFocusEditingPageVisible())
            pad->setCurrentFocusEditingPageVisible(false, false);
    }
    doSelect();
}

// Switches to the select tool before looking at the request, so the tool changes even if no layer
// is made. The rest runs from the kind to its name and default settings, then to an object that is
// set up in full and inserted next to the selection.
void CVDMainWindow::createEffectLayer(const QVariantMap &jsonParams)
{
    returnToSelectTool();
    emit notifyChooseLeftFunc(QStringLiteral("select"));
    const int type = jsonParams.value(QStringLiteral("effecttype")).toInt();
    // For example 1004 gives index 4, the colour fill row, and 1009 gives 9, which is past the
    // end. A missing "effecttype" reads as 0 and ends up negative.
    const int index = type - kFirstLayerKind;
    // The menu offers only the nine kinds; anything else makes no layer.
    if (index < 0 || index >= int(kLayerKinds.size()))
        return;
    const LayerKind &kind = kLayerKinds[size_t(index)];
    CVDTranslator *translator = CVDTranslator::GetInstance();
    QString name = translator ? translator->getString(QString::fromLatin1(kind.stringId)) : QString();
    if (name.isEmpty())
        name = QString::fromLatin1(kind.defaultName);
    // Uses the counter's value and then raises it, separately for each kind: at 3, this layer is
    // named with 3 and the next with 4.
    const int number = d->m_effectLayerIndex[size_t(index)]++;
    const std::unique_ptr<CEffectLayerParams> params = CEffectLayerParams::create(type);
    // Without default settings for the type the layer gets an empty text.
    const QString json = params ? params->toJson() : QString();

    IVdPage *page = GetCurrentPage();
    if (!page || !d->m_framework)
        return;
    CVDRootObject *container = nullptr;
    CVDRootObject *selected = nullptr;
    // Fills both pointers: the container to insert into and the object the position is taken from.
    getLayerAndParentOfSelection(page, container, selected);
    CVDRootObject *layer = d->m_framework->createObject(ObjectType::EffectLayer, -1, true, nullptr);
    if (!layer)
        return;
    layer->setOtherParams(QStringLiteral("object_name"), QStringLiteral("%1 %2").arg(name).arg(number));
    layer->setOtherParams(kParamsKey, json);
    layer->setPos(QPointF(0, 0), false);
    // It acts on the whole page; its frame says so.
    layer->setSize(page->getPageSize(), false, false);
    // History names the step for what it adds, whatever the page calls an added object.
    d->m_framework->beginUndoGroup(QStringLiteral("IDS_UNDO_ADD_ADJUSTMENT_LAYER"));
    // No return lies between beginUndoGroup and endUndoGroup. Keep it so, as an early exit here
    // would leave the group open.
    page->insertObject(container, selected, layer, true, true, true);
    d->m_framework->endUndoGroup();
    layer->setVisible(true, false);
    updateObjectList(true, true);
}

// Called repeatedly during one edit. The first call stores the settings the layer had, "preview"
// only writes the new ones, and "confirm" records one undo step for the whole pass. A call whose
// settings are of another type than the selected layer's is dropped before it can touch the layer
// or the snapshot.
void CVDMainWindow::setEffectLayerParam(const QString &jsonParams, const QString &action)
{
    CVDRootObject *obj = getSelectedObject();
    // The editor's settings fit only a layer of its own kind.
    if (!obj || obj->GetType() != ObjectType::EffectLayer
        || CEffectLayerParams::typeOf(obj->getOtherParams(kParamsKey).toString())
               != CEffectLayerParams::typeOf(jsonParams))
        return;
    // What stood before the first preview belongs to the layer it was taken from.
    if (d->m_savedLayerJsonObj != objectKey(obj) || d->m_savedLayerJson.isNull()) {
        // Has to be read before the preview below overwrites the stored settings.
        d->m_savedLayerJson = obj->getOtherParams(kParamsKey).toString();
        d->m_savedLayerJsonObj = objectKey(obj);
    }
    if (action == QLatin1String("preview")) {
        obj->setOtherParams(kParamsKey, jsonParams);
        // Leaves the snapshot in place, so the next preview does not take an already changed value
        // as the starting point.
        return;
    }
    // Settings confirmed as they were are no step of History.
    if (action == QLatin1String("confirm") && jsonParams != d->m_savedLayerJson) {
        QVariantMap before = obj->getOtherParams();
        // The live map holds the last preview by now, so the snapshot replaces it on the undo
        // side. If A was stored, B previewed and C confirmed, the command gets A as before and C
        // as after, and B appears in neither.
        before.insert(kParamsKey, d->m_savedLayerJson);
        QVariantMap after = before;
        after.insert(kParamsKey, jsonParams);
        CUndoRedo::GetInstance()->push(
            new COtherParamCommand(obj, after, before, nullptr, COtherParamCommand::EffectLayer));
    }
    forgetSavedLayerJson();
}

void CVDMainWindow::forgetSavedLayerJson()
{
    // Made null on purpose of the isNull test in setEffectLayerParam, which then takes a new
    // snapshot at its next call.
    d->m_savedLayerJson = QString();
    d->m_savedLayerJsonObj.clear();
}

// Compares the selection with m_adjustLayer and reports a type only when something changed: 0 for
// an empty selection, the stored type for one image or effect layer, -1 for several objects with
// an effect layer among them. Clicking the same single object again sends nothing. Without a page
// only the blank canvas case sends.
void CVDMainWindow::clickAdjustLayer(bool newBlankCanvas)
{
    bool changed = false;
    int type = 0;
    if (IVdPage *page = GetCurrentPage()) {
        const QList<CVDRootObject *> selected = page->getSelectedObjects();
        if (selected.isEmpty()) {
            d->m_adjustLayer = nullptr;
            // Set on every call with an empty selection, so the 0 is sent again each time.
            changed = true;
        } else if (selected.size() == 1 && selected.first()) {
            CVDRootObject *obj = selected.first();
            // The pointer is compared only to notice a change of selection; the type is then read
            // from the object itself.
            if (obj != d->m_adjustLayer) {
                d->m_adjustLayer = obj;
                changed = true;
            }
            if (obj->GetType() == ObjectType::Image) {
                type = getEffectLayerType(obj);
            } else if (obj->GetType() == ObjectType::EffectLayer) {
                type = getEffectLayerType(obj);
                // An effect layer is edited with the select tool, so another active tool is left
                // even when the same layer is clicked again.
                if (d->m_curAction != SELECT)
                    returnToSelectTool();
            }
        } else if (selected.size() > 1) {
            for (CVDRootObject *obj : selected) {
                if (obj && obj->GetType() == ObjectType::EffectLayer) {
                    // The search stops at the first effect layer found. m_adjustLayer is not
                    // changed here, so a snapshot taken from that layer survives the check below.
                    type = kMultipleLayers;
                    changed = true;
                    break;
                }
            }
        }
    }
    // A new selection starts a new editing pass.
    if (changed && d->m_savedLayerJsonObj != objectKey(d->m_adjustLayer))
        forgetSavedLayerJson();
    // Comes last so that it wins over the selection: the layer is forgotten and 0 is sent,
    // whatever type was found.
    if (newBlankCanvas) {
        d->m_adjustLayer = nullptr;
        emit notifyClickAdjustLayer(0);
    } else if (changed) {
        emit notifyClickAdjustLayer(type);
    }
}

// The type is not kept on the object itself but read out of its settings JSON at each call. Null
// gives 0, the same value clickAdjustLayer sends for an empty selection.
int CVDMainWindow::getEffectLayerType(CVDRootObject *object)
{
    if (!object)
        return 0;
    CEffectLayerParams params;
    params.fromJson(object->getOtherParams(QStringLiteral("effectlayer_params")).toString());
    return params.getEffectType();
}
