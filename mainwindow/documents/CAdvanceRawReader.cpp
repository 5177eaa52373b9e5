/*
 * Turns a RAW file and a map of dialog settings into a picture and a histogram on a worker thread.
 * readWithThread stores the request under m_mutex and starts the thread or cancels the pass under
 * way; run then repeats passes until the pending settings equal the last ones and no new file is
 * marked. A path alone does not bring a pass, so initForNewRawFile must come before readWithThread
 * when the file changes. The getters hand out copies, and signals report progress and failure.
 */
#include "CAdvanceRawReader.h"
#include "WindowNames.h"

#include "CVDTranslator.h"
#include "ImageLimits.h"
#include "ImageUtil.h"
#include "PluginLibrary.h"

#include <QColor>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

constexpr int HistogramFillAlpha = 50;
constexpr int RgbBytes = 3;
constexpr int Rgb16Bytes = 6;

// The dialog's exposure slider runs from -5 to 5; the decoder wants 0 to 100 with 3 as "none".
double exposureShift(double x)
{
    // Two straight lines meet at 3, as each half of the slider has its own slope: -2.5 gives 3 -
    // 0.5 * 3 = 1.5, and 2.5 gives 2.5 * 97 / 5 + 3 = 51.5.
    return x < 0 ? 3 - (-x / 5) * 3 : x * 97 / 5 + 3;
}

// An opaque picture from the decoder's RGB triples (8 or 16 bits); null when the data is short.
QImage pictureFromTriples(const QByteArray &data, int width, int height)
{
    // The size is checked before the pixel count is used and before memory is taken for the image.
    if (width <= 0 || height <= 0 || !ImageLimits::allowed(QSize(width, height)))
        return QImage();
    const qint64 pixels = qint64(width) * height;
    // The depth is judged by the length of the data, not by the settings. For 100 x 100 pixels,
    // 60000 bytes or more are read as 16 bits, 30000 to 59999 as 8 bits, and anything less is
    // refused.
    const bool wide = data.size() >= pixels * Rgb16Bytes;
    if (!wide && data.size() < pixels * RgbBytes)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const auto *words = reinterpret_cast<const quint16 *>(data.constData());
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The index counts samples, not bytes, so it serves both pointers; the 64-bit product
            // keeps large pictures from overflowing it.
            const qint64 i = (qint64(y) * width + x) * 3;
            // Only the high byte of a 16-bit sample is kept: 0xABCD becomes 0xAB.
            line[x] = wide ? qRgb(words[i] >> 8, words[i + 1] >> 8, words[i + 2] >> 8)
                           : qRgb(bytes[i], bytes[i + 1], bytes[i + 2]);
        }
    }
    return image;
}

} // namespace

CAdvanceRawReader::CAdvanceRawReader(QObject *parent)
    : QThread(parent)
{
}

CAdvanceRawReader::~CAdvanceRawReader()
{
    {
        // The lock keeps the decoder pointer steady while it is cancelled. run looks at the
        // interruption request only between passes, so a decode under way has to be cancelled as
        // well. The final wait is needed because run uses the members and the decoder until it
        // returns.
        QMutexLocker lock(&m_mutex);
        if (m_decoder)
            m_decoder->cancel();
    }
    requestInterruption();
    quit();
    wait();
}

// The caller must hold m_mutex. The attempt is noted before its result is known, so a missing
// plug-in is looked up once and null is returned from then on. The reader keeps ownership of the
// decoder.
RawDecoder *CAdvanceRawReader::decoder()
{
    if (!m_decoderTried) {
        m_decoderTried = true;
        const auto entry =
            PluginLibrary::entry<RawDecoder::Entry>(RawDecoder::PluginFile, RawDecoder::EntryName);
        if (entry)
            m_decoder.reset(entry());
    }
    return m_decoder.get();
}

RawSettings CAdvanceRawReader::settingsFromMap(const QVariantMap &map)
{
    // A key missing from the map gives an invalid QVariant, which converts to 0, false or an empty
    // string. A missing expoCorrectionShift thus becomes 0 and then 3, which is no correction.
    const auto v = [&map](const char *key) { return map.value(QLatin1String(key)); };
    RawSettings s;
    s.autoBrightness = v("autoBrightness").toBool();
    s.sixteenBitsImage = v("sixteenBitsImage").toInt() != 0;
    s.brightness = v("brightness").toDouble();
    s.quality = v("RAWQuality").toInt();
    s.inputColorSpace = v("inputColorSpace").toInt();
    s.outputColorSpace = v("outputColorSpace").toInt();
    s.rgbInterpolate4Colors = v("RGBInterpolate4Colors").toBool();
    s.dontStretchPixels = v("DontStretchPixels").toBool();
    s.unclipColors = v("unclipColors").toInt();
    s.whiteBalance = v("whiteBalance").toInt();
    s.customWhiteBalance = v("customWhiteBalance").toInt();
    s.customWhiteBalanceGreen = v("customWhiteBalanceGreen").toDouble();
    s.halfSizeColorImage = v("halfSizeColorImage").toInt() != 0;
    s.enableBlackPoint = v("enableBlackPoint").toInt() != 0;
    s.blackPoint = v("blackPoint").toInt();
    s.enableWhitePoint = v("enableWhitePoint").toBool();
    s.whitePoint = v("whitePoint").toInt();
    s.noiseReduction = v("NoiseReductionType").toInt();
    s.noiseReductionThreshold = v("NoiseReductionThreshold").toInt();
    s.enableCACorrection = v("enableCACorrection").toInt() != 0;
    s.caMultiplier[0] = v("caMultiplier_0").toDouble();
    s.caMultiplier[1] = v("caMultiplier_1").toDouble();
    s.inputProfile = v("inputProfile").toString();
    s.outputProfile = v("outputProfile").toString();
    s.deadPixelMap = v("deadPixelMap").toString();
    s.dcbIterations = v("dcbIterations").toInt();
    s.dcbEnhance = v("dcbEnhanceFl").toInt() != 0;
    s.eeciRefine = v("eeciRefine").toInt() != 0;
    s.esMedPasses = v("esMedPasses").toInt();
    s.chrominanceThreshold = v("NRChrominanceThreshold").toInt();
    s.expoCorrection = v("expoCorrection").toBool();
    s.expoCorrectionShift = exposureShift(v("expoCorrectionShift").toDouble());
    s.expoCorrectionHighlight = v("expoCorrectionHighlight").toDouble();
    s.medianFilterPasses = v("medianFilterPasses").toInt();
    s.fixColorsHighlights = v("fixColorsHighlights").toBool();
    return s;
}

void CAdvanceRawReader::readWithThread(const QString &filePath, const QVariantMap &rawSetting, bool bGetHistoGram)
{
    if (filePath.isEmpty())
        return;
    const RawSettings settings = settingsFromMap(rawSetting);
    QMutexLocker lock(&m_mutex);
    decoder();
    // The pass under way counts as the same only if it has the same file and settings and nothing
    // newer is waiting: neither a new-file mark nor pending settings that differ from those it
    // took.
    const bool sameAsRunning = m_passesRunning && !m_newFileFlag && filePath == m_filePath
        && settings == m_lastSettings && m_pendingSettings == m_lastSettings;
    m_filePath = filePath;
    m_wantHistogram = bGetHistoGram;
    m_pendingSettings = settings;
    if (m_passesRunning) {
        // The running pass already makes what was asked for: it goes on.
        if (!sameAsRunning) {
            // The flag tells run that a failed decode comes from this cancel, so it is not
            // reported as an unreadable file.
            m_restartFlag = true;
            if (m_decoder)
                m_decoder->cancel();
        }
        return;
    }
    m_restartFlag = false;
    // Set before the lock is released, so a second call arriving before the thread runs only
    // updates the request.
    m_passesRunning = true;
    lock.unlock();
    // A thread that has just left its last pass still has to finish before it can start again.
    wait();
    start();
}

void CAdvanceRawReader::initForNewRawFile()
{
    QMutexLocker lock(&m_mutex);
    m_newFileFlag = true;
    // The old picture is dropped, so getImage gives a null image until a pass stores one.
    m_image = QImage();
}

bool CAdvanceRawReader::getCameraInfoForQml(const QString &rawFile)
{
    RawCameraFacts info;
    RawDecoder *identifier = nullptr;
    {
        // The lock covers only the lookup of the decoder; holding it while the file is identified
        // would block the worker and the getters.
        QMutexLocker lock(&m_mutex);
        identifier = decoder();
    }
    // The decoder lives as long as the reader; identifying touches none of its state.
    if (!identifier || !identifier->identify(rawFile, info))
        return false;
    // Reached only after success, so a file that cannot be identified leaves the earlier facts in
    // place.
    QMutexLocker lock(&m_mutex);
    m_cameraInfo.insert(QStringLiteral("sensitivity"), double(info.sensitivity));
    m_cameraInfo.insert(QStringLiteral("exposureTime"), double(info.exposureTime));
    m_cameraInfo.insert(QStringLiteral("aperture"), double(info.aperture));
    m_cameraInfo.insert(QStringLiteral("focalLength"), double(info.focalLength));
    m_cameraInfo.insert(QStringLiteral("pixelAspectRatio"), double(info.pixelAspectRatio));
    m_cameraInfo.insert(QStringLiteral("rawColors"), info.rawColors);
    m_cameraInfo.insert(QStringLiteral("hasIccProfile"), info.hasIccProfile);
    m_cameraInfo.insert(QStringLiteral("isDecodable"), info.isDecodable);
    m_cameraInfo.insert(QStringLiteral("topMargin"), info.topMargin);
    m_cameraInfo.insert(QStringLiteral("leftMargin"), info.leftMargin);
    m_cameraInfo.insert(QStringLiteral("orientation"), int(info.orientation));
    m_cameraInfo.insert(QStringLiteral("make"), info.make);
    m_cameraInfo.insert(QStringLiteral("model"), info.model);
    m_cameraInfo.insert(QStringLiteral("imageSizeW"), info.imageSize.width());
    m_cameraInfo.insert(QStringLiteral("imageSizeH"), info.imageSize.height());
    m_cameraInfo.insert(QStringLiteral("fileName"), QFileInfo(rawFile).fileName());
    return true;
}

QVariantMap CAdvanceRawReader::cameraInfo() const
{
    QMutexLocker lock(&m_mutex);
    return m_cameraInfo;
}

void CAdvanceRawReader::getImage(QImage &out) const
{
    QMutexLocker lock(&m_mutex);
    out = m_image.copy();
}

void CAdvanceRawReader::waitForImage(QImage &out)
{
    // Waits for the whole thread, with any passes added meanwhile. A failed pass does not replace
    // m_image, so the result can be an earlier picture, or null.
    wait();
    getImage(out);
}

void CAdvanceRawReader::getHistogramImage(QImage &out, const QVariantMap &size) const
{
    const QSize wanted(int(size.value(QStringLiteral("width")).toDouble()),
                       int(size.value(QStringLiteral("height")).toDouble()));
    // A missing or zero width or height leaves the caller's image untouched.
    if (wanted.isEmpty())
        return;
    int tables[4][256];
    {
        QMutexLocker lock(&m_mutex);
        // The tables are copied so that the drawing runs without the lock.
        std::copy(&m_histogram[0][0], &m_histogram[0][0] + 4 * 256, &tables[0][0]);
    }
    const QColor lines[4] = {QColor(255, 255, 255), QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    const QColor fills[4] = {QColor(255, 255, 255, HistogramFillAlpha), QColor(255, 0, 0, HistogramFillAlpha),
                             QColor(0, 255, 0, HistogramFillAlpha), QColor(0, 0, 255, HistogramFillAlpha)};
    drawHistoGramToImage(tables, out, wanted, lines, fills);
}

void CAdvanceRawReader::run()
{
    for (;;) {
        QString path;
        RawSettings settings;
        RawDecoder *developer = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            // The check and the clearing of m_passesRunning share one lock. A new request is
            // therefore either seen here or finds the flag cleared and starts the thread again;
            // none falls between the two.
            if ((!m_newFileFlag && m_pendingSettings == m_lastSettings) || isInterruptionRequested()) {
                m_passesRunning = false;
                return;
            }
            m_newFileFlag = false;
            m_restartFlag = false;
            // Noting the settings as taken lets a change made during the decode show as a
            // difference, which brings another pass.
            m_lastSettings = m_pendingSettings;
            settings = m_lastSettings;
            path = m_filePath;
            // The plain pointer is used without the lock below; it stays valid because the
            // destructor waits for this thread before the decoder goes.
            developer = m_decoder.get();
        }
        emit readedPercent(ProgressStart);
        QByteArray data;
        QSize size;
        bool decoded = developer && developer->decode(path, settings, data, size);
        const QImage picture = decoded ? pictureFromTriples(data, size.width(), size.height()) : QImage();
        // Data too short for its size, or a refused size, counts as a failed decode.
        decoded = decoded && !picture.isNull();
        bool wantHistogram = false;
        {
            QMutexLocker lock(&m_mutex);
            wantHistogram = m_wantHistogram;
            if (decoded) {
                m_image = picture;
                m_restartFlag = false;
            } else if (!m_restartFlag) {
                // The mutex is not recursive, so it is released before the signals: a slot called
                // directly may use the getters, which lock it again.
                lock.unlock();
                if (!path.isEmpty())
                    emit notifyFailedMessage(translated("IDS_OPEN_FILE_FAILED", "Can't open this file:")
                                             + QLatin1Char(' ') + path);
                emit openRawFileFailed();
            }
        }
        // The histogram is made from the stored picture, which after a failed pass is the earlier
        // one. With no picture the tables stay zero. Counting is done on a copy, outside the lock.
        if (wantHistogram) {
            QImage current;
            getImage(current);
            int tables[4][256] = {};
            if (!current.isNull())
                getHistoGramValueQImage(current, tables);
            QMutexLocker lock(&m_mutex);
            std::copy(&tables[0][0], &tables[0][0] + 4 * 256, &m_histogram[0][0]);
        }
        QMutexLocker lock(&m_mutex);
        // Completion is told only when no further pass is waiting, so the progress does not reach
        // its end between two passes.
        if (m_pendingSettings == m_lastSettings && !m_newFileFlag) {
            lock.unlock();
            emit readedPercent(ProgressDone);
        }
    }
}
