// Imaging family: the colour levels and binarisation commands. They read the dialog's
// map, send to a visible selected image only, and repaint the page when it took the block.
#include "CVDMainWindow.h"

#include "EngineCodes.h"
#include "ImagingCommon.h"

#include "CImageCommandBlock.h"
#include "CVDRootObject.h"
#include "EffectCodes.h"
#include "IVdPage.h"

#include <QDebug>

namespace {

// Translates the values of the levels and binarisation dialogs into command blocks for the
// selected image. Each command finds its target, writes a header with code, key and action,
// streams the values in a fixed order and sends the bytes. The blocks hold no names for their
// values, so order and integer width are part of the format. The two automatic commands take no
// parameters and send an empty action.
constexpr int AutoLevelsCode = 33;
constexpr int AutoBinarizationCode = 34;
constexpr qint32 OpaqueBlack = qint32(0xFF000000u);
constexpr qint32 OpaqueWhite = qint32(0xFFFFFFFFu);
constexpr double LevelScale = 255.0;
using Imaging::Confirm;

// Writes one channel's five doubles, reading keys such as ch2_input_low. Levels are divided by
// 255, so 51 becomes 0.2, while input_gama goes out as it is. A missing key is sent as 0.
void writeLevelGroup(CImageCommandBlock& block, const QVariantMap& params, int group)
{
    const QString prefix = QStringLiteral("ch%1_").arg(group);
    const auto value = [&](const char* name) { return params.value(prefix + QLatin1String(name)).toDouble(); };
    block << value("input_low") / LevelScale << value("input_gama") << value("input_high") / LevelScale
          << value("output_low") / LevelScale << value("output_high") / LevelScale;
}

} // namespace

void CVDMainWindow::doColorLevel(const QVariantMap& params)
{
    IVdPage* page = GetCurrentPage();
    CVDRootObject* object = Imaging::visibleSelectedImage(page);
    if (!object)
        return;
    const QString action = params.value(QStringLiteral("doFlag")).toString();
    const bool cmyk = getDocColorSpace() == Imaging::CmykSpace;
    // The first group is taken from ch0 when channel_index is 0 and from ch4 for any other index.
    // Groups 1 to 3 follow in either case.
    const int first = params.value(QStringLiteral("channel_index")).toInt() != 0 ? 4 : 0;
    CImageCommandBlock block(EffectCodes::Custom, QStringLiteral("color_scale"), action);
    block << cmyk;
    writeLevelGroup(block, params, first);
    for (int group = 1; group <= 3; ++group)
        writeLevelGroup(block, params, group);
    // A fifth group of constants in the same order: input 0 to 1, gamma 1, output 0 to 1, which
    // changes nothing. The block thus has 25 doubles after the CMYK flag.
    block << 0.0 << 1.0 << 1.0 << 0.0 << 1.0;
    // The last argument is true only for confirm, so previews and cancels are sent with false.
    sendImageCommand(object, Imaging::EffectProperty, block.bytes(), true, action == Confirm);
}

void CVDMainWindow::doAutoColorLevel()
{
    qDebug() << "CVDMainWindow::doAutoColorLevel(...)";
    IVdPage* page = GetCurrentPage();
    CVDRootObject* object = Imaging::visibleSelectedImage(page);
    if (!object)
        return;
    const CImageCommandBlock block(AutoLevelsCode, QStringLiteral("auto_lovel"), QString());
    if (object->SetSpecialProperty(Imaging::EffectProperty, block.bytes(), true))
        page->updateRect(QRectF());
}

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
    // The cast fixes the threshold at 32 bits like the three values after it. Blur is 0 when the
    // dialog sends no enable_blur.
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
    // Same order as in doColorBinary but without a threshold: blur off, then the two output
    // colours.
    block << qint32(0) << OpaqueBlack << OpaqueWhite;
    if (object->SetSpecialProperty(Imaging::EffectProperty, block.bytes(), true))
        page->updateRect(QRectF());
}
