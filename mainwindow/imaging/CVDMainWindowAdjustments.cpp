// Imaging family: the adjustment and filter commands. Each writes one block for the first
// selected image and sends it by its route: the effect route closes the dialog first and
// goes through setImagePropertyForEffect, the direct route sends at once, the bracket
// route closes the dialog and sends to the object, bracketed on "confirm".
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "ImagingCommon.h"

#include "CImageCommandBlock.h"
#include "CVDRootObject.h"
#include "EffectCodes.h"
#include "IVdPage.h"

#include <algorithm>

namespace {

constexpr int CurveChannels = 5;
constexpr int CurveTableSize = 256;
using Imaging::Confirm;

} // namespace

namespace {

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

} // namespace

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

void CVDMainWindow::doImageBrightnessAndContrast(
    int iBrightness, double dContrast, const QString& action, const QString& closeQmlName)
{
    if (!d->m_framework)
        return;
    closeEffectDialog(action, closeQmlName);
    CVDRootObject* object = Imaging::firstSelected(GetCurrentPage());
    if (!object)
        return;
    CImageCommandBlock block(EffectCodes::Custom, QStringLiteral("brightness_contrast"), action);
    block << qint32(iBrightness) << dContrast;
    sendImageCommand(object, Imaging::EffectProperty, block.bytes(), true, action == Confirm);
}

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
            block << qint32(cyan_midtones) << qint32(magenta_midtones) << qint32(yellow_midtones)
                  << qint32(cyan_shadows) << qint32(magenta_shadows) << qint32(yellow_shadows)
                  << qint32(cyan_highlights) << qint32(magenta_highlights) << qint32(yellow_highlights)
                  << preserve_luminosity;
        });
}

void CVDMainWindow::doImageCurve(const QByteArray channels[5], const QString& action, const QString& closeQmlName)
{
    if (!d->m_framework)
        return;
    closeEffectDialog(action, closeQmlName);
    IVdPage* page = GetCurrentPage();
    if (!page)
        return;
    const qint32 cmyk = getDocColorSpace() == Imaging::CmykSpace ? 1 : 0;
    CVDRootObject* object = Imaging::firstSelected(page);
    if (!object)
        return;
    CImageCommandBlock block(EffectCodes::Custom, QStringLiteral("image_curve"), action);
    block << cmyk;
    for (int i = 0; i < CurveChannels; ++i) {
        // Every table is 256 bytes, whatever the caller handed in.
        QByteArray table = channels[i].left(CurveTableSize);
        for (int level = table.size(); level < CurveTableSize; ++level)
            table.append(char(level));
        block << table;
    }
    sendImageCommand(object, Imaging::EffectProperty, block.bytes(), true, action == Confirm);
}

void CVDMainWindow::doImageHSL(const QString& color, int iMode, int iRate, const QString& action)
{
    effectRoute(this, 26, "hsl_adjust", action, QString(), [&](CImageCommandBlock& block) {
        block << CImageCommandBlock::packColorAbgr(color) << qint32(iMode) << qint32(iRate);
    });
}

void CVDMainWindow::doImageHSLAdjust(const QVariantList& hMinLeft, const QVariantList& hMaxLeft,
    const QVariantList& hMinRight, const QVariantList& hMaxRight, const QVariantList& hRate, const QVariantList& sRate,
    const QVariantList& lRate, bool colorize, const QString& action, const QString& closeQmlName)
{
    if (!d->m_framework)
        return;
    closeEffectDialog(action, closeQmlName);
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
        for (const QVariantList* list : lists)
            block << qint32(list->at(i).toInt());
    }
    block << colorize;
    setImagePropertyForEffect(block.bytes(), action, false);
}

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
