// Files made by someone else, each through the road the application opens it by:
// every one fails cleanly or loads cleanly, and the log says what was dropped.
#include "../canvas/CanvasTestSupport.h"

#include "BatchSource.h"
#include "CBaseObject.h"
#include "CDocRenderer.h"
#include "effectlayer/CEffectLayerAdjuster.h"
#include "CFileCipher.h"
#include "CJsonUtil.h"
#include "CLSLayerStyleAllParams.h"
#include "CObjectLoader.h"
#include "CPageBgProp.h"
#include "EpsImageHandler.h"
#include "FileThumbnails.h"
#include "psd/CPePsdParser.h"
#include "GifAnimation.h"
#include "ImageLimits.h"
#include "ImageUtil.h"
#include "ImageWrapper.h"
#include "JsonFile.h"
#include "PdfPlugin.h"
#include "ScopedPlugin.h"
#include "TestHelpers.h"
#include "fx/CLayerStyleRenderer.h"

#include <KZip>

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QJsonDocument>
#include <QProcess>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <sys/resource.h>

namespace {

QString dataPath(const QString &relative)
{
    return qEnvironmentVariable("INKVANE_TEST_DATA") + QLatin1Char('/') + relative;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file in memory that notes the largest piece a reader asked it for at once.
class PieceRecordingBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    qint64 largestPiece = 0;

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        largestPiece = qMax(largestPiece, maxlen);
        return QBuffer::readData(data, maxlen);
    }
};

struct Outcome
{
    bool loads = false;
    QString warning; // pattern of the one warning the file causes; empty for none
};

// The files of one folder with what each must do; a file without a row fails the test,
// so a newly found one cannot be left out.
void addRows(const QString &folder, const QHash<QString, Outcome> &expected)
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("warning");
    const QFileInfoList files = QDir(dataPath(QStringLiteral("hostile/") + folder)).entryInfoList(QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    for (const QFileInfo &file : files) {
        QVERIFY2(expected.contains(file.fileName()), qPrintable(QStringLiteral("no expectation for ") + file.fileName()));
        const Outcome outcome = expected.value(file.fileName());
        QTest::newRow(qPrintable(file.fileName())) << file.filePath() << outcome.loads << outcome.warning;
    }
}

// Nothing readable: no value, or a map of such.
bool holdsNothing(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    return !value.isValid()
           || (value.userType() == QMetaType::QVariantMap && std::all_of(map.cbegin(), map.cend(), holdsNothing));
}

void expectWarning(const QString &pattern)
{
    if (!pattern.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(pattern));
}

// Draws the brush over a small picture, as a page background is drawn.
void paintWith(const QBrush &brush)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(image.rect(), brush);
}

// An enciphered file around the payload, with the flags byte as given.
QByteArray enciphered(quint64 key, char flags, const QByteArray &payload)
{
    CFileCipher cipher(key);
    cipher.setCompressionMode(CFileCipher::CompressionNever);
    cipher.setIntegrityMode(CFileCipher::ProtectionNone);
    QByteArray file = cipher.encrypt(payload);
    file[1] = flags;
    return file;
}

constexpr quint64 kCipherKey = 0x0123456789abcdefULL;
// The lead byte of a value kept in its JSON form.
constexpr char kJsonForm = 0;

// What a hostile picture may cost, refused or read, in processor time: a busy machine stretches
// the wall clock, not the work.
constexpr qint64 kRefusalTimeMs = 2000;
constexpr long kRefusalPeakKb = 300 * 1024;
// What a hostile layer style may cost to draw.
constexpr qint64 kStyleTimeMs = 5000;

// Processor time spent by this process and the children it waited for.
qint64 cpuMs()
{
    qint64 ms = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        ms += qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
              + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    }
    return ms;
}

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Every file below a folder with its bytes: a reader must leave them as they were.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files))
        files.insert(info.fileName(), readAll(info.filePath()));
    return files;
}

// Opens the file by one of the roads the application reads outside pictures by; true
// when it gave pixels.
bool openBy(const QString &road, const QString &path)
{
    if (road == QLatin1String("decoder"))
        return !decodeImageBounded(readAll(path), nullptr, path).isNull();
    if (road == QLatin1String("file"))
        return !readImageBounded(path).isNull();
    if (road == QLatin1String("editor")) {
        QImageEx image;
        return image.load(path);
    }
    if (road == QLatin1String("batch")) {
        BatchItemProgress state;
        return !readBatchSource(path, state).isNull();
    }
    if (road == QLatin1String("viewer")) {
        ImageWrapper wrapper;
        wrapper.key = 1;
        wrapper.load(path);
        return !wrapper.currentImage().isNull();
    }
    if (road == QLatin1String("psd")) {
        CPePsdParser parser;
        return parser.openPsd(path) && parser.startReadData(false) && parser.waitForRead() && parser.mergedImage();
    }
    if (road == QLatin1String("gif")) {
        GifAnimation animation;
        return readGif(path, -3, animation);
    }
    if (road == QLatin1String("gif rewrite")) {
        GifAnimation animation;
        return readGif(path, 0, animation)
               && writeGifResized(path + QStringLiteral(".out.gif"), animation, QSize(), GifProgressCallback());
    }
    if (road == QLatin1String("thumbnail")) {
        // The preview a package carries, as a file grid asks for its small picture.
        QTemporaryDir folder;
        const QString package = folder.filePath(QStringLiteral("package.pvd"));
        KZip zip(package);
        if (!zip.open(QIODevice::WriteOnly) || !zip.writeFile(QStringLiteral("preview_01.jpg"), readAll(path)) || !zip.close())
            return false;
        const QSize box(32, 32);
        const QImage preview = FileThumbnails::packagePreview(package, folder.filePath(QStringLiteral("scratch")), box);
        return !preview.isNull() && box.expandedTo(preview.size()) == box;
    }
    if (road == QLatin1String("pdf")) {
        ScopedPlugin rasteriser(PdfPlugin::FileName);
        const auto render = rasteriser.entry<PdfPlugin::Render>(PdfPlugin::RenderPages);
        return render && render(path, QStringLiteral("page"), QFileInfo(path).absolutePath(), 1, 72) > 0;
    }
    qFatal("no road %s", qPrintable(road));
}

// A grey JPEG of that size, all one shade so that it encodes quickly and small.
QByteArray greyJpeg(const QSize &size)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(128);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(50);
    writer.write(image);
    return bytes;
}

// A small JPEG whose frame header declares size: its pixels never come.
QByteArray jpegDeclaring(const QSize &size)
{
    QByteArray bytes = greyJpeg(QSize(8, 8));
    const int frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    bytes[frame + 5] = char(size.height() >> 8);
    bytes[frame + 6] = char(size.height() & 0xFF);
    bytes[frame + 7] = char(size.width() >> 8);
    bytes[frame + 8] = char(size.width() & 0xFF);
    return bytes;
}

// A layered file's header declaring size, followed by empty sections and no pixels.
QByteArray psdDeclaring(const QSize &size)
{
    QByteArray bytes("8BPS");
    QDataStream out(&bytes, QIODevice::Append);
    out << quint16(1) << quint32(0) << quint16(0) << quint16(3) << quint32(size.height()) << quint32(size.width())
        << quint16(8) << quint16(3) << quint32(0) << quint32(0) << quint32(0) << quint16(0);
    return bytes;
}

// A GIF whose logical screen is size, with no image.
QByteArray gifDeclaring(const QSize &size)
{
    QByteArray bytes("GIF89a");
    bytes += char(size.width() & 0xFF);
    bytes += char(size.width() >> 8);
    bytes += char(size.height() & 0xFF);
    bytes += char(size.height() >> 8);
    bytes += QByteArray("\x00\x00\x00\x3B", 4);
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

} // namespace

class TestHostile : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_canvas.setUp(); }
    void cleanup() { m_canvas.tearDown(); }

    void documentOpens_data()
    {
        const QHash<QString, Outcome> expected{
            {"object-motion-path-hang-oom.pvd", {false, "native: skipped an object of kind 3"}},
            {"page-background-radial-gradient-segv.pvd", {true, "native: dropped the unreadable background of page 1"}},
            {"values-recti-y-intmax.pvd", {true, "dropped an out-of-range value of type \"recti\""}},
            {"values-stream-qbrush-gradient-stops-crash.pvd", {true, "dropped an unreadable stream value of type \"QBrush\""}},
            {"values-stream-qregion-nested-oom.pvd", {true, "dropped an unreadable stream value of type \"QRegion\""}},
            {"values-stream-qtextformat-stringlist-abort.pvd", {true, "dropped a stream value of type \"QTextFormat\""}},
        };
        addRows(QStringLiteral("doc_zip"), expected);
    }

    void documentOpens()
    {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        QFETCH(QString, warning);
        IDocument *document = m_canvas.document;
        document->setValue(QStringLiteral("seed"), QStringLiteral("kept"));
        expectWarning(warning);
        int status = -1;
        QCOMPARE(document->loadFile(path, true, &status), loads);
        if (loads) {
            QCOMPARE(status, 0);
            QVERIFY(holdsNothing(document->getValue(QStringLiteral("v"))));
            QVERIFY(!CDocRenderer::renderPage(document->getCurrentPage(), true, true).isNull());
        } else {
            QCOMPARE(status, 3);
            QCOMPARE(document->getValue(QStringLiteral("seed")).toString(), QStringLiteral("kept"));
        }
    }

    void objectJsonFails_data()
    {
        const QHash<QString, Outcome> expected{{"motion-path-count-hang-oom.json", Outcome()},
                                               {"stroke-point-float-cast-overflow.json", Outcome()}};
        addRows(QStringLiteral("object_json"), expected);
    }

    void objectJsonFails()
    {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        QJsonObject json = QJsonDocument::fromJson(readAll(path)).object();
        QVERIFY(!json.isEmpty());
        CVDRootObject *obj = CObjectLoader::createFromJson(json, m_canvas.page);
        QCOMPARE(obj != nullptr, loads);
        delete obj;
    }

    // The copy buffer's road: each object in its envelope. The files hold one
    // object's bytes after a two-byte prefix of the tool that found them.
    void objectStreamFails_data()
    {
        const QHash<QString, Outcome> expected{
            {"followers-qstringlist-count-abort.bin", {false, "engine: dropped an object of kind 8 that did not load"}},
            {"pen-dash-count-abort.bin", {false, "engine: dropped an object of kind 1030 that did not load"}}};
        addRows(QStringLiteral("object_stream"), expected);
    }

    void objectStreamFails()
    {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        QFETCH(QString, warning);
        const QByteArray body = readAll(path).mid(2);
        QDataStream head(body);
        quint32 magic = 0;
        quint16 version = 0;
        qint32 type = 0;
        head >> magic >> version >> type;
        QCOMPARE(magic, CBaseObject::kBaseMagic);
        QByteArray envelope;
        {
            QDataStream out(&envelope, QIODevice::WriteOnly);
            out << CObjectLoader::kEnvelopeMagic << type << qint32(0) << body;
        }
        QDataStream in(envelope);
        expectWarning(warning);
        bool framed = false;
        CVDRootObject *obj = CObjectLoader::readEnvelope(in, m_canvas.page, &framed);
        QVERIFY(framed);
        QCOMPARE(obj != nullptr, loads);
        delete obj;
    }

    // Values in their JSON and stream forms, and fills in their byte form; the files lead
    // with one byte naming the reader (0 a value's JSON form), the stream forms with a
    // second byte of the finder's.
    void valuesAndFills_data()
    {
        const QHash<QString, Outcome> expected{
            {"pagebgprop-stream-gradient-paint-segv.bin", Outcome()},
            {"pagebgprop-stream-qcolor-kind-ub.bin", Outcome()},
            {"recti-y-intmax-minimal.bin", {false, "dropped an out-of-range value of type \"recti\""}},
            {"stream-qbrush-gradient-stops-crash.bin", {false, "dropped an unreadable stream value of type \"QBrush\""}},
            {"stream-qtextformat-stringlist-abort.bin", {false, "dropped a stream value of type \"QTextFormat\""}}};
        addRows(QStringLiteral("jsonutil"), expected);
    }

    void valuesAndFills()
    {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        QFETCH(QString, warning);
        const QByteArray bytes = readAll(path);
        const QString name = QFileInfo(path).fileName();
        if (name.startsWith(QLatin1String("pagebgprop-"))) {
            CPageBgProp fill;
            QCOMPARE(fill.fromBytes(bytes.mid(1)), loads);
            paintWith(fill.createBrushByProp(QRectF(0, 0, 64, 64)));
            return;
        }
        expectWarning(warning);
        if (bytes.at(0) == kJsonForm) {
            QCOMPARE(GetJsonUtil()->jsonToVariant(QJsonDocument::fromJson(bytes.mid(1)).object()).isValid(), loads);
            return;
        }
        const QString type = name.contains(QLatin1String("qbrush")) ? QStringLiteral("QBrush") : QStringLiteral("QTextFormat");
        const QJsonObject json{{"t", "stream"}, {"type", type}, {"b64", QString::fromLatin1(bytes.mid(2).toBase64())}};
        QCOMPARE(GetJsonUtil()->jsonToVariant(json).isValid(), loads);
    }

    // Layer-style texts of documents: each parses or not, and what parses draws in time.
    void layerStyleTexts_data()
    {
        const QHash<QString, Outcome> expected{{"huge-and-nan-extents.json", {true, {}}},
                                               {"long-gradient.json", {true, {}}},
                                               {"many-large-shadows.json", {true, {}}},
                                               {"not-an-object.json", {false, {}}},
                                               {"texture-from-a-device.json", {true, {}}}};
        addRows(QStringLiteral("layer_style"), expected);
    }

    void layerStyleTexts()
    {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        CLSLayerStyleAllParams style;
        QCOMPARE(style.jsonToParams(QString::fromUtf8(readAll(path))), loads);
        QImage shape(64, 64, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        QPainter(&shape).fillRect(QRect(24, 24, 16, 16), Qt::red);
        const qint64 started = cpuMs();
        const QImage styled = CLayerStyleRenderer::render(shape, style, 1);
        QCOMPARE(styled.size(), shape.size());
        QVERIFY2(cpuMs() - started < kStyleTimeMs, qPrintable(QString::number(cpuMs() - started)));
    }

    void pageBackgroundJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("centre beyond range") << QByteArray(R"({"fillType":2,"kind":1,"start":[1e300,0],"end":[1,1]})");
        QTest::newRow("end beyond range") << QByteArray(R"({"fillType":2,"kind":0,"start":[0,0],"end":[1,-2e7]})");
        QTest::newRow("stop past one") << QByteArray(R"({"fillType":2,"stops":[{"position":1.5,"color":"black"}]})");
        QTest::newRow("negative stop") << QByteArray(R"({"fillType":2,"stops":[{"position":-0.1,"color":"black"}]})");
    }

    void pageBackgroundJson()
    {
        QFETCH(QByteArray, json);
        CPageBgProp fill;
        fill.setColor(Qt::green);
        QVERIFY(!fill.fromJson(QJsonDocument::fromJson(json).object()));
        QCOMPARE(fill.color(), QColor(Qt::green));
    }

    // Adjustment-layer parameters from documents, PSD files and QML: values out of range or
    // of the wrong type adjust within range or change nothing; a pattern file beyond the
    // picture limits is refused before it is decoded.
    void effectLayerJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<QString>("warning");
        const QString huge = dataPath(QStringLiteral("hostile/huge-declared.png"));
        QTest::newRow("not an object") << QStringLiteral("[1010]") << false << QString();
        QTest::newRow("cut short") << QStringLiteral(R"({"effecttype":1011,"level":)") << false << QString();
        QTest::newRow("no kind") << QStringLiteral(R"({"levels":4})") << false << QString();
        QTest::newRow("kind 1015") << QStringLiteral(R"({"effecttype":1015})") << false << QString();
        QTest::newRow("posterize zero levels") << QStringLiteral(R"({"effecttype":1010,"levels":0})") << true << QString();
        QTest::newRow("posterize huge levels") << QStringLiteral(R"({"effecttype":1010,"levels":1e12})") << true << QString();
        QTest::newRow("threshold below zero") << QStringLiteral(R"({"effecttype":1011,"level":-5})") << true << QString();
        QTest::newRow("exposure beyond doubles") << QStringLiteral(R"({"effecttype":1013,"exposure":1e308,"gamma":0})") << true << QString();
        QTest::newRow("vibrance as text") << QStringLiteral(R"({"effecttype":1012,"vibrance":"max","saturation":[1]})") << true << QString();
        QTest::newRow("selective colour not a list") << QStringLiteral(R"({"effecttype":1014,"colors":{"c":1e300}})") << true << QString();
        QTest::newRow("selective colour huge shifts") << QStringLiteral(R"({"effecttype":1014,"method":7,"colors":[{"c":1e300,"m":-1e300,"y":5,"k":1e9}]})") << true << QString();
        QTest::newRow("black and white bad tint") << QStringLiteral(R"({"effecttype":1016,"tint":true,"tint_color":"#zz","reds":1e99})") << true << QString();
        QTest::newRow("curve point past int") << QStringLiteral(R"({"effecttype":1003,"points_0":[[0,0],[1e10,255]]})") << true << QString();
        QTest::newRow("hue ranges past int") << QStringLiteral(R"({"effecttype":1006,"param_data_0":[1e300,-1e300,1e10,0,1e300,-1e300,1e300]})") << true << QString();
        QTest::newRow("brightness past int") << QStringLiteral(R"({"effecttype":1001,"bright":-1e300,"contrast":1e300})") << true << QString();
        QTest::newRow("levels of text") << QStringLiteral(R"({"effecttype":1000,"gamma":["a",null,-1,0,1e300],"high_input":[0,0,0,0,0]})") << true << QString();
        QTest::newRow("pattern beyond the limits") << QStringLiteral(R"({"effecttype":1008,"texturefile":"%1"})").arg(huge) << false << QStringLiteral("image: refused");
        QTest::newRow("pattern of no file") << QStringLiteral(R"({"effecttype":1008,"texturefile":"/nonexistent/x.png"})") << false << QStringLiteral("image: refused");
    }

    void effectLayerJson()
    {
        QFETCH(QString, json);
        QFETCH(bool, applies);
        QFETCH(QString, warning);
        QImage picture(16, 16, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgba(x * 16, y * 16, 128, 255 - x * 8));
        const QImage before = picture;
        expectWarning(warning);
        QCOMPARE(CEffectLayerAdjuster::apply(json, picture), applies);
        if (!applies)
            QCOMPARE(picture, before);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(qAlpha(picture.pixel(x, y)), qAlpha(before.pixel(x, y)));
    }

    // A gradient fill's points from a document or a PSD file, however far off or however
    // little a number, fill the picture from the stops' own colours.
    void gradientFillPoints_data()
    {
        QTest::addColumn<QString>("json");
        // Points this far off turn the place along the stops into no number.
        QTest::newRow("linear gradient points past the box")
            << QStringLiteral(R"({"effecttype":1005,"angle":45,"colorInfos":{"type":%1,"beginPos":"1e308,1e308","endPos":"1e308,1e308"}})").arg(0);
        QTest::newRow("radial gradient centre past the box")
            << QStringLiteral(R"({"effecttype":1005,"colorInfos":{"type":%1,"beginPos":"1e308,-1e308","endPos":"1e308,1e308"}})").arg(1);
        QTest::newRow("angle gradient of no number")
            << QStringLiteral(R"({"effecttype":1005,"colorInfos":{"type":%1,"beginPos":"nan,inf","endPos":"1,1"}})").arg(2);
    }

    void gradientFillPoints()
    {
        QFETCH(QString, json);
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QVERIFY(CEffectLayerAdjuster::apply(json, picture));
        // The default stops are opaque: every pixel took one of their colours.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(qAlpha(picture.pixel(x, y)), 255);
    }

    // The files hold the flags byte and the deciphered body: a random byte, then the payload.
    // Ghostscript runs on a private copy in its own folder: nothing is written outside it,
    // a file that never ends is stopped at the time limit, and a box out of range is refused.
    void epsFiles_data()
    {
        addRows(QStringLiteral("eps"), {{"write-outside.eps", Outcome()},
                                        {"read-passwd.eps", Outcome()},
                                        {"endless-loop.eps", Outcome()},
                                        {"write-own-temp.eps", Outcome()},
                                        {"huge-box.eps", Outcome()},
                                        {"nan-box.eps", Outcome()}});
    }
    void epsFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        const QString escape = QStringLiteral("/tmp/inkvane-eps-escape");
        QFile::remove(escape);
        const QString folder = QFileInfo(path).absolutePath();
        const QMap<QString, QByteArray> before = snapshot(folder);
        // The endless loop is stopped at its limit whatever that is; the others get the time
        // to run to their end, where a write outside would happen.
        constexpr int LimitMs = 3000;
        constexpr int LoopLimitMs = 1000;
        EpsImageHandler::setTimeoutMs(QFileInfo(path).fileName() == QLatin1String("endless-loop.eps") ? LoopLimitMs
                                                                                                   : LimitMs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        EpsImageHandler handler;
        handler.setDevice(&file);
        QImage picture;
        const bool read = handler.read(&picture);
        EpsImageHandler::setTimeoutMs(60000);
        QCOMPARE(read, loads);
        QCOMPARE(picture.isNull(), !loads);
        QVERIFY(!QFile::exists(escape));
        QCOMPARE(snapshot(folder), before);
    }

    // Qt allocates what a reader asks for before it reads: an EPS read asks for no more
    // than a few times the file's size, never for its upper limit.
    void epsReadAsksForItsFileSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("%");
        QTest::newRow("header") << QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 144\n%%EOF\n");
        QTest::newRow("300 KiB") << QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 144\n")
                                        .append(QByteArray(300 * 1024, ' '));
    }
    void epsReadAsksForItsFileSize()
    {
        QFETCH(QByteArray, bytes);
        PieceRecordingBuffer file(&bytes);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        EpsImageHandler handler;
        handler.setDevice(&file);
        handler.option(QImageIOHandler::Size);
        QVERIFY(file.atEnd());
        QVERIFY2(file.largestPiece <= 4 * qMax(bytes.size(), 1), qPrintable(QString::number(file.largestPiece)));
    }

    void cipherFiles_data()
    {
        addRows(QStringLiteral("cipher"), {{"quncompress-size-prefix-2gb-alloc.bin", Outcome()}});
    }

    void cipherFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        const QByteArray found = readAll(path);
        QVERIFY(found.size() > 2);
        CFileCipher cipher(kCipherKey);
        QCOMPARE(!cipher.decrypt(enciphered(kCipherKey, found.at(0), found.mid(2))).isEmpty(), loads);
        QCOMPARE(cipher.lastError(), int(CFileCipher::ErrorTooLarge));
    }

    void cipherInflatesWithinItsClaim()
    {
        CFileCipher cipher(kCipherKey);
        // A payload that inflates past what its size claims is refused.
        QByteArray bomb = qCompress(QByteArray(1 << 20, 'a'));
        bomb[0] = bomb[1] = bomb[2] = 0;
        bomb[3] = 16;
        QVERIFY(cipher.decrypt(enciphered(kCipherKey, CFileCipher::FlagCompressed, bomb)).isEmpty());
        QCOMPARE(cipher.lastError(), int(CFileCipher::ErrorTooLarge));

        // What the cipher writes still reads, compressed or empty.
        cipher.setCompressionMode(CFileCipher::CompressionAlways);
        for (const QByteArray &plain : {QByteArray(5000, 'z'), QByteArray()}) {
            QCOMPARE(cipher.decrypt(cipher.encrypt(plain)), plain);
            QCOMPARE(cipher.lastError(), int(CFileCipher::ErrorNoError));
        }
    }

    // Pictures found by fuzzing the readers, each opened by the road that found it: refused
    // (the off-screen GIF frame dropped) with a message naming the file, or read (a legal
    // GIF written again, a cut picture's small preview), quickly, cheaply and with nothing
    // written beside it. The files lead with the byte by which the harness chose
    // its mode; the GIF bomb is made here.
    void hostilePictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("skip");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("loads");
        struct Row
        {
            const char *road;
            const char *suffix;
            int skip;
            const char *warning;
            bool loads = false;
        };
        const QHash<QString, Row> rows{
            {"image-jpeg-declared-23000x23000-bounded-decoder.bin",
             {"decoder", ".jpg", 1, "^image: refused .*bounded-decoder.jpg: 23000 x 23000 pixels"}},
            {"exif-viewer-jpeg-declared-23000x23000.bin",
             {"viewer", ".jpg", 1, "^image: refused .*exif-viewer-jpeg.*.jpg: 23000 x 23000 pixels"}},
            {"exif-viewer-svg-23000x23000.bin",
             {"viewer", ".svg", 1, "^image: refused .*exif-viewer-svg.*.svg: 23000 x 23000 pixels"}},
            {"psd-declared-23170x23170-no-data.bin",
             {"psd", ".psd", 0, "^image: refused .*no-data.psd: 23170 x 23170 pixels"}},
            {"gif-offscreen-frame-writer-memcpy-null.bin",
             {"gif", ".gif", 1, "^gif: no frame to read lies on the screen of .*memcpy-null.gif"}},
            {"pdf-page-14142pt-200mpx.bin",
             {"pdf", ".pdf", 1, "^image: refused .*200mpx.pdf page 1: 14142 x 14142 pixels"}},
            // Legal, and written again: the writer once kept every image it was given.
            {"gif-rewrite-saved-images-leak.bin", {"gif rewrite", ".gif", 1, nullptr, true}},
            // 60 bytes whose text chunk claims 1 GB: Qt's reader once allocated it to find the size.
            {"png-text-chunk-declaring-1gb.bin",
             {"editor", ".png", 0, "^image: refused .*png-text-chunk-declaring-1gb.png: a part of it claims more bytes"}},
            // Cut, and within the budget: its preview was once decoded at its full 807 MB.
            {"jpeg-10752x18761-cut-preview.bin", {"thumbnail", ".jpg", 1, "^Corrupt JPEG data", true}},
        };
        const QFileInfoList files = QDir(dataPath(QStringLiteral("hostile/pictures"))).entryInfoList(QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QFileInfo &file : files) {
            QVERIFY2(rows.contains(file.fileName()), qPrintable(QStringLiteral("no expectation for ") + file.fileName()));
            const Row row = rows.value(file.fileName());
            QTest::newRow(qPrintable(file.fileName())) << file.filePath() << QString::fromLatin1(row.road)
                                                       << QString::fromLatin1(row.suffix) << row.skip
                                                       << QString::fromLatin1(row.warning) << row.loads;
        }
        QTest::newRow("gif-lzw-bomb") << QString() << QStringLiteral("gif") << QStringLiteral(".gif") << 1
                                      << QStringLiteral("^image: refused .*gif-lzw-bomb.gif: 23000 x 23000 pixels")
                                      << false;
    }

    void hostilePictures()
    {
        QFETCH(QString, name);
        QFETCH(QString, road);
        QFETCH(QString, suffix);
        QFETCH(int, skip);
        QFETCH(QString, warning);
        QFETCH(bool, loads);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()).section('.', 0, 0) + suffix);
        if (name.isEmpty()) {
            const QString made = dir.filePath(QStringLiteral("made.bin"));
            QProcess maker;
            maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            maker.start(QStringLiteral("python3"), {dataPath(QStringLiteral("hostile/make-gif-lzw-bomb.py")),
                                                    QStringLiteral("2"), QStringLiteral("23000"), QStringLiteral("23000"), made});
            QVERIFY(maker.waitForFinished(60000));
            QCOMPARE(maker.exitCode(), 0);
            writeFile(path, readAll(made).mid(skip));
            QVERIFY(QFile::remove(made));
        } else {
            writeFile(path, readAll(name).mid(skip));
        }
        // Loaded before the clock starts and held while the road runs.
        std::unique_ptr<ScopedPlugin> rasteriser;
        if (road == QLatin1String("pdf")) {
            rasteriser = std::make_unique<ScopedPlugin>(PdfPlugin::FileName);
            QVERIFY(rasteriser->isLoaded());
        }
        const QMap<QString, QByteArray> before = snapshot(dir.path());
        const long peakBefore = peakKb();
        const qint64 started = cpuMs();
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QCOMPARE(openBy(road, path), loads);
        QVERIFY2(cpuMs() - started < kRefusalTimeMs, qPrintable(QString::number(cpuMs() - started)));
        QVERIFY2(peakKb() - peakBefore < kRefusalPeakKb, qPrintable(QString::number(peakKb() - peakBefore)));
        if (road != QLatin1String("gif rewrite"))
            QCOMPARE(snapshot(dir.path()), before);
    }

    // The PNG whose text chunk claims 1 GB costs no more than its bytes by any road.
    void hugeChunkRefusedByEveryRoad_data()
    {
        QTest::addColumn<QString>("road");
        for (const char *road : {"editor", "file", "decoder", "viewer", "batch"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }

    void hugeChunkRefusedByEveryRoad()
    {
        QFETCH(QString, road);
        constexpr long HugeChunkPeakKb = 50 * 1024;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("claims.png"));
        writeFile(path, readAll(dataPath(QStringLiteral("hostile/pictures/png-text-chunk-declaring-1gb.bin"))));
        const long peakBefore = peakKb();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: refused .*claims.png: a part of it")));
        QVERIFY(!openBy(road, path));
        QVERIFY2(peakKb() - peakBefore < HugeChunkPeakKb, qPrintable(QString::number(peakKb() - peakBefore)));
    }

    void pixelBudget_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("photograph of 192 million") << QSize(16000, 12000) << true;
        QTest::newRow("at the budget") << QSize(16000, 16000) << true;
        QTest::newRow("one row over") << QSize(16000, 16001) << false;
        QTest::newRow("widest line") << QSize(ImageLimits::kMaxSide, 1) << true;
        QTest::newRow("one past the widest") << QSize(ImageLimits::kMaxSide + 1, 1) << false;
        QTest::newRow("empty") << QSize(0, 5) << false;
        QTest::newRow("unknown") << QSize() << false;
    }

    void pixelBudget()
    {
        QFETCH(QSize, size);
        QFETCH(bool, allowed);
        QCOMPARE(ImageLimits::allowed(size), allowed);
        QCOMPARE(QImageEx::sizeAllowed(size), allowed);
    }

    // A large legal photograph opens by every road; one row over the budget is refused by
    // every road with the same message.
    void budgetAcrossRoads_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("legal");
        for (const char *road : {"editor", "file", "decoder", "viewer", "batch"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 opens 16000 x 12000").arg(road)))
                << QString::fromLatin1(road) << QStringLiteral("jpg") << true;
            QTest::newRow(qPrintable(QStringLiteral("%1 refuses one row over").arg(road)))
                << QString::fromLatin1(road) << QStringLiteral("jpg") << false;
        }
        QTest::newRow("layered file refuses one row over") << QStringLiteral("psd") << QStringLiteral("psd") << false;
        QTest::newRow("batch layered file refuses one row over") << QStringLiteral("batch") << QStringLiteral("psd") << false;
        QTest::newRow("animation refuses one row over") << QStringLiteral("gif") << QStringLiteral("gif") << false;
    }

    void budgetAcrossRoads()
    {
        QFETCH(QString, road);
        QFETCH(QString, kind);
        QFETCH(bool, legal);
        const QSize over(16000, 16001);
        const QString path = m_pictures.filePath((legal ? QStringLiteral("legal.") : QStringLiteral("over.")) + kind);
        if (!QFile::exists(path)) {
            if (legal)
                writeFile(path, greyJpeg(QSize(16000, 12000)));
            else if (kind == QLatin1String("jpg"))
                writeFile(path, jpegDeclaring(over));
            else if (kind == QLatin1String("psd"))
                writeFile(path, psdDeclaring(over));
            else
                writeFile(path, gifDeclaring(over));
        }
        if (legal) {
            QVERIFY(openBy(road, path));
            return;
        }
        QTest::ignoreMessage(QtWarningMsg, qPrintable(ImageLimits::refusal(path, over)));
        QVERIFY(!openBy(road, path));
    }

    // A document the writer made before the readers were bounded reads and draws the same.
    void earlierDocumentRendersTheSame()
    {
        IDocument *document = m_canvas.document;
        QVERIFY(document->loadFile(dataPath(QStringLiteral("documents/legacy-v1.pvd")), true));
        const QImage reference(dataPath(QStringLiteral("documents/legacy-v1.png")));
        QVERIFY(!reference.isNull());
        const QImage rendered = CDocRenderer::renderPage(document->getCurrentPage(), true, true);
        QVERIFY(TestHelpers::maxChannelDifference(rendered, reference) <= 1);
        QCOMPARE(document->getValue(QStringLiteral("outline")).value<QPolygonF>(),
                 QPolygonF(QVector<QPointF>{QPointF(1.5, 2), QPointF(30, 4.25), QPointF(7, 70)}));
        QCOMPARE(document->getValue(QStringLiteral("area")).value<QRegion>(),
                 QRegion(QRect(1, 2, 30, 40)).united(QRect(50, 60, 5, 5)));
        const QList<CVDRootObject *> objects = document->getCurrentPage()->getObjects();
        QCOMPARE(objects.size(), 1);
        CBaseObject *stroke = CBaseObject::fromRoot(objects.first());
        QCOMPARE(stroke->getMyPen().style(), Qt::DashLine);
        QVERIFY(!stroke->motionPath().isEmpty());
        QCOMPARE(stroke->motionFollowers(), QStringList({"a", "b"}));
        QCOMPARE(stroke->getOtherParams(QStringLiteral("edge")).value<QPen>(), QPen(Qt::blue, 2.5));
        const QVariantMap params = stroke->paramMap();
        QCOMPARE(params.value("tint").value<QColor>(), QColor(10, 20, 30, 40));
        QCOMPARE(params.value("shape").value<QPolygonF>().size(), 2);
        QCOMPARE(params.value("nested").toMap().value("names").toStringList(), QStringList({"x", "y"}));
    }

    // A small record costs its own size: the reader's bound is a ceiling, not an allocation.
    void smallJsonFileTakesItsOwnSize()
    {
        const QString path = dataPath(QStringLiteral("hostile/recent_records/11-byte-file-reads-16mib.json"));
        QByteArray bytes;
        QCOMPARE(int(JsonFile::readBytes(path, bytes)), int(JsonFile::Read));
        QCOMPARE(bytes, QByteArray(R"({"list":[]})"));
        constexpr int SmallCapacity = 4096;
        QVERIFY2(bytes.capacity() < SmallCapacity, qPrintable(QString::number(bytes.capacity())));
    }

private:
    CanvasFixture m_canvas;
    QTemporaryDir m_pictures;
};

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
