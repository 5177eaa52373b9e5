// Imaging family: the histogram pictures of the properties tab and the levels pages, the
// levels percentages, and the queries the adjustment dialogs make when they open.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "EngineCodes.h"
#include "ImagingCommon.h"

#include "CVDRootObject.h"
#include "HistogramLevels.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "fx/FxCmyk.h"
#include "WatermarkImageProvider.h"

#include <QDataStream>
#include <QDebug>

namespace {

// Counts the colours of the selected object and turns the counts into pictures that image
// providers hand to the interface. The properties tab and the levels pages both write their counts
// into m_histograms, and updateColorLevelPercentage reads whatever was left there last. The levels
// dialog and the colour scale page share updateLevelPictures and the pictures it keeps; a flag for
// each tells whether those can be shown again without counting. The remaining methods answer
// single queries or set starting colours for the tools.
constexpr int Channels = 5;
constexpr int DivideValueEntries = 257;
constexpr int AutoBrightContrastProperty = 216;
const QSize AttributeHistogramSize(340, 115);
const QColor AttributeBackground(0, 0, 0, 128);

} // namespace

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
    int* tables[Channels];
    // The tables point straight into m_histograms, so this count replaces the one the percentages
    // were computed from. The RGB branch below fills the first four and leaves the fifth as it
    // was.
    for (int i = 0; i < Channels; ++i)
        tables[i] = d->m_histograms[i].data();
    if (cmyk)
        Fx::cmykHistogram(preview, tables, document->getIccProfile());
    else
        ::getHistoGramValue(preview, tables[0], tables[1], tables[2], tables[3]);

    static const QColor RgbColours[] = { { 255, 255, 255, HistogramAlpha }, { 255, 0, 0, HistogramAlpha },
        { 0, 255, 0, HistogramAlpha }, { 0, 0, 255, HistogramAlpha } };
    static const QColor CmykColours[] = { { 255, 255, 255, HistogramAlpha }, { 0, 153, 228, HistogramAlpha },
        { 234, 0, 130, HistogramAlpha }, { 255, 240, 0, HistogramAlpha }, { 12, 0, 19, HistogramAlpha } };
    QImage picture(AttributeHistogramSize, QImage::Format_ARGB32);
    picture.fill(AttributeBackground);
    // The channel count must match the colour list: RgbColours has four entries, so 5 may go only
    // with CmykColours.
    drawHistoGramToImage(picture, AttributeBackground, AttributeHistogramSize, 0, cmyk ? 5 : 4, tables, nullptr,
        cmyk ? CmykColours : RgbColours);
    if (d->m_attributeHistogramProvider)
        d->m_attributeHistogramProvider->setImage(picture);
    emit notifyPreviewImage();
}

void CVDMainWindow::updateColorLevelImage(int index)
{
    qDebug() << "CVDMainWindow::updateColorLevelImage(...)";
    updateLevelPictures(true, index);
}

void CVDMainWindow::updateColorScaleImage(int channelIndex) { updateLevelPictures(false, channelIndex); }

// The flag is cleared first because updateLevelPictures would otherwise show the stored picture of
// the previous object instead of counting again.
void CVDMainWindow::initColorScaleImage()
{
    d->m_colorScaleReady = false;
    updateColorScaleImage(0);
}

void CVDMainWindow::updateLevelPictures(bool dialog, int index)
{
    // A reference, so that setting valid further down marks the member itself and the next call
    // takes the short way.
    bool& valid = dialog ? d->m_colorLevelOpen : d->m_colorScaleReady;
    WatermarkImageProvider* provider = dialog ? d->m_dialogColorLevelProvider : d->m_colorLevelImageProvider;
    const auto show = [&](const QImage& picture) {
        if (provider)
            provider->setImage(picture);
        emit notifyPreviewImage();
    };
    if (valid) {
        // Indexes 0 to 3 pick their own picture and everything else falls to the last one: 2 shows
        // picture 2, while 4 and -1 both show picture 4.
        show(d->m_colorLevelImages[index >= 0 && index <= 3 ? index : 4]);
        return;
    }
    CVDRootObject* object = Imaging::firstSelected(GetCurrentPage());
    if (!object)
        return;
    QImage source;
    // The dialog asks any type of object for its original, the colour scale page only an effect
    // layer. For other types the source stays null and the call ends below with the flag unset.
    if (dialog)
        source = object->getImageByName(QStringLiteral("original"));
    else if (object->GetType() == ObjectType::EffectLayer)
        source = object->getImageByName(QStringLiteral("original_image"));
    if (source.isNull())
        return;
    const bool argb32 = source.format() == QImage::Format_ARGB32;
    // An ARGB32 source is counted in the loop at the end. For other formats the object supplies
    // the counts, and the document's colour space decides which request is made.
    if (!argb32) {
        IDocument* document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
        if (!document)
            return;
        if (document->getColorSpace() == Imaging::CmykSpace) {
            int* tables[Channels];
            for (int i = 0; i < Channels; ++i)
                tables[i] = d->m_histograms[i].data();
            getHistoGramValue(tables, true);
        } else {
            // One call returns the finished picture and fills the buffer with its counts, so
            // HistogramBytes must not exceed the size of m_binaryColorHistogram.
            const QImage picture = object->getImageByName(
                QStringLiteral("original_histogram"), d->m_binaryColorHistogram.data(), HistogramBytes);
            if (picture.isNull()) {
                // The provider is emptied so that no earlier picture stays on show. The flag
                // remains false, so the next call asks the object again.
                if (provider)
                    provider->setImage(QImage());
                emit callQmlRefeshImg();
                return;
            }
            // There is a single histogram here, so each channel gets the same picture and counts,
            // and later calls may ask for any index.
            for (int i = 0; i < Channels; ++i) {
                d->m_colorLevelImages[i] = picture.copy();
                d->m_histograms[i] = d->m_binaryColorHistogram;
            }
            valid = true;
            show(d->m_colorLevelImages[0]);
            return;
        }
    }
    for (int i = 0; i < Channels; ++i) {
        if (argb32)
            HistogramLevels::countChannel(source, i, d->m_histograms[i].data());
        // Scaling changes the table in place and comes before drawing, so the counts kept for the
        // percentages are the scaled ones.
        HistogramLevels::scaleColumns(d->m_histograms[i].data());
        d->m_colorLevelImages[i] = HistogramLevels::drawLevelsPicture(d->m_histograms[i].data());
        // Only the requested channel is shown, but the loop runs on so that the others are ready
        // when the user switches.
        if (i == index) {
            valid = true;
            show(d->m_colorLevelImages[i]);
        }
    }
}

void CVDMainWindow::updateColorLevelPercentage(int channel, int low, int gama, int high)
{
    // The check protects the array access below. Listeners still get an answer, four zeros, for a
    // channel outside 0 to 4.
    if (channel < 0 || channel >= Channels) {
        emit notifyPercentage(0, 0, 0, 0);
        return;
    }
    const std::array<int, 4> shares = HistogramLevels::percentages(d->m_histograms[channel].data(), low, gama, high);
    emit notifyPercentage(shares[0], shares[1], shares[2], shares[3]);
}

void CVDMainWindow::getHistoGramValue(int* histogram[5], bool bCmyk)
{
    CVDRootObject* object = Imaging::firstSelected(GetCurrentPage());
    if (!object || !object->isVisible()
        || (object->GetType() != ObjectType::Image && object->GetType() != ObjectType::EffectLayer))
        return;
    // The caller must supply as many tables as are announced here, five for CMYK and four
    // otherwise. When the checks above fail, the tables keep their old contents.
    object->getImageByName(QStringLiteral("original_histogram_by_colorspace"), histogram, bCmyk ? 5 : 4);
}

int CVDMainWindow::getImageDivideValue()
{
    CVDRootObject* object = Imaging::firstSelected(GetCurrentPage());
    if (!object)
        return 0;
    // The object writes 257 integers and the wanted value is the last one, at index 256. The
    // buffer starts zeroed, and a null picture is taken as failure and gives 0.
    std::array<int, DivideValueEntries> buffer {};
    const QImage picture = object->getImageByName(
        QStringLiteral("original_calDivideValue"), buffer.data(), int(buffer.size() * sizeof(int)));
    return picture.isNull() ? 0 : buffer[256];
}

QVariantMap CVDMainWindow::getAutoBrightContrastValue()
{
    CVDRootObject* object = getSelectedObject();
    if (!object)
        return QVariantMap();
    QByteArray bytes;
    {
        // The inner block ends the writing stream before the same bytes are opened for reading.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        object->GetSpecialProperty(AutoBrightContrastProperty, out);
    }
    double contrast = 0.0;
    double bright = 0.0;
    QDataStream in(bytes);
    in >> contrast >> bright;
    // With only 8 bytes, contrast would be read and bright would not. Both are reset, so callers
    // get a full pair or two zeros.
    if (in.status() != QDataStream::Ok)
        contrast = bright = 0.0;
    return { { QStringLiteral("contrast"), contrast }, { QStringLiteral("bright"), bright } };
}

void CVDMainWindow::upBinarizationOutColor()
{
    QVariantMap colour { { QStringLiteral("color"), QStringLiteral("red") }, { QStringLiteral("alpha"), 255 },
        { QStringLiteral("enable"), true } };
    const QVariantMap saved = getUserOperRecord().value(QStringLiteral("binarycolorparam")).toMap();
    // With a saved entry only the colour name is inserted, without alpha and enable; otherwise the
    // full default map goes in.
    d->m_toolColorParams.insert(QStringLiteral("binarycolor0"),
        saved.contains(QStringLiteral("binarycolor0"))
            ? QVariantMap { { QStringLiteral("color"), QStringLiteral("red") } }
            : colour);
    // The first insert stored its own copy, so changing the map here leaves binarycolor0 red.
    colour.insert(QStringLiteral("color"), QStringLiteral("transparent"));
    d->m_toolColorParams.insert(QStringLiteral("binarycolor1"),
        saved.contains(QStringLiteral("binarycolor1"))
            ? QVariantMap { { QStringLiteral("color"), QStringLiteral("transparent") }, { QStringLiteral("alpha"), 0 } }
            : colour);
    emit updateColorInfo();
}
