#include "CPsdLayerTool.h"
#include "FilesTestSupport.h"
#include "psd/CPePsdParser.h"
#include "psd/CPePsdSaver.h"
#include "psd/PsdBlendKeys.h"
#include "psd/PsdChannelCodec.h"
#include "psd/PsdCmyk.h"
#include "PsdBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <memory>

using namespace PsdBytes;

namespace {

constexpr qint64 kPromptMs = 1000;

// A plane of `count` samples, each `value` (16-bit samples are value * 257).
QByteArray solid(int count, uchar value, int depth)
{
    if (depth == 8)
        return QByteArray(count, char(value));
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += be16(value * 257);
    return out;
}

// Samples that differ along each row, so that prediction and row order matter.
QByteArray ramp(int width, int height, int start, int depth)
{
    const int bytes = depth / 8;
    QByteArray out(width * height * bytes, Qt::Uninitialized);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = (start + 17 * x + 5 * y) & 0xFF;
            const int at = (y * width + x) * bytes;
            out[at] = char(v);
            if (bytes == 2)
                out[at + 1] = char(v);
        }
    return out;
}

Layer rgbLayer(const QString &name, const QRect &bounds, int start, int depth, uchar alpha = 255)
{
    Layer l;
    l.name = name;
    l.bounds = bounds;
    const int n = bounds.width() * bounds.height();
    l.channels = {{0, ramp(bounds.width(), bounds.height(), start, depth), -1},
                  {1, ramp(bounds.width(), bounds.height(), start + 60, depth), -1},
                  {2, ramp(bounds.width(), bounds.height(), start + 120, depth), -1},
                  {-1, solid(n, alpha, depth), -1}};
    l.blocks = unicodeBlock(name);
    return l;
}

QRgb rampPixel(int x, int y, int start, uchar alpha)
{
    auto v = [&](int s) { return (s + 17 * x + 5 * y) & 0xFF; };
    return qRgba(v(start), v(start + 60), v(start + 120), alpha);
}

} // namespace

// Layered documents: reading what other writers make, writing what they read, and
// failing fast and plainly on damaged files.
class TestPsdFiles : public QObject
{
    Q_OBJECT

private slots:
    void readsOtherWriters_data();
    void readsOtherWriters();
    void readsLayers_data();
    void readsLayers();
    void readsGroupsInOrder();
    void readsMasks_data();
    void readsMasks();
    void convertsCmyk();
    void readsResources();
    void roundTrips_data();
    void roundTrips();
    void othersReadOurs_data();
    void othersReadOurs();
    void writesCmyk();
    void writesLargeVariant_data();
    void writesLargeVariant();
    void saveFailsHonestly();
    void hostileFilesFailFast_data();
    void hostileFilesFailFast();
    void refusesAtOpen_data();
    void refusesAtOpen();
    void cancelEndsPromptly_data();
    void cancelEndsPromptly();
    void blendKeys_data();
    void blendKeys();
    void packsRows_data();
    void packsRows();
    void layerToolCopiesRecords_data();
    void layerToolCopiesRecords();

private:
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("f.psd"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    // Opens and reads in full; false with the parser's sentence on failure.
    bool readAll(CPePsdParser &parser, const QString &path, bool full = true)
    {
        return parser.openPsd(path) && parser.startReadData(full) && parser.waitForRead();
    }
    QTemporaryDir m_dir;
};

void TestPsdFiles::readsOtherWriters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("rgb 8 rle") << QStringLiteral("rgb8-rle") << 0;
    QTest::newRow("rgb 16 zip") << QStringLiteral("rgb16-zip") << 1;
    QTest::newRow("grey 8 rle") << QStringLiteral("grey8-rle") << 0;
    QTest::newRow("cmyk 8 rle") << QStringLiteral("cmyk8-rle") << 1;
    QTest::newRow("cmyk 16 zip") << QStringLiteral("cmyk16-zip") << 1;
}

void TestPsdFiles::readsOtherWriters()
{
    QFETCH(QString, name);
    QFETCH(int, tolerance);
    // What the other writer itself reads back: labels and geometry, then each picture.
    const QString base = qEnvironmentVariable("INKVANE_TEST_DATA") + QStringLiteral("/psd/") + name;
    QFile listing(base + QStringLiteral(".txt"));
    QVERIFY(listing.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(listing.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    CPePsdParser parser;
    QVERIFY2(readAll(parser, base + QStringLiteral(".psd")), qPrintable(parser.errorString()));
    const QVector<PSDLayerRecord *> layers = parser.getLayerInfo()->layers;
    QCOMPARE(layers.size(), lines.size() - 1);
    const bool cmyk = name.startsWith(QLatin1String("cmyk"));
    for (int n = 0; n < lines.size(); ++n) {
        const QImageEx *ours = n == 0 ? parser.mergedImage() : parser.getLayerImage(n);
        QVERIFY(ours);
        if (n > 0) {
            const PSDLayerRecord *r = layers[n - 1];
            const QString geometry = QStringLiteral("%1x%2+%3+%4").arg(r->width()).arg(r->height()).arg(r->left).arg(r->top);
            QCOMPARE(r->name + QLatin1Char(' ') + geometry, lines[n]);
        }
        QImage theirs;
        if (cmyk) {
            QFile raw(base + QStringLiteral(".%1.cmyk").arg(n));
            QVERIFY(raw.open(QIODevice::ReadOnly));
            const QByteArray ink = raw.readAll();
            const int count = ours->width() * ours->height();
            // Deep documents' ink comes at 16 bits, rounded to 8 as a reader must.
            const int deep = ink.size() == count * 8 ? 2 : 1;
            QCOMPARE(ink.size(), count * 4 * deep);
            QByteArray stored(count * 4, Qt::Uninitialized);
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < 4; ++c) {
                    const auto *v = reinterpret_cast<const uchar *>(ink.constData()) + (4 * i + c) * deep;
                    const uint value = deep == 2 ? ((uint(v[0]) << 8 | v[1]) * 255 + 32767) / 65535 : v[0];
                    stored[c * count + i] = char(255 - value);
                }
            const auto *p = reinterpret_cast<const uchar *>(stored.constData());
            const uchar *const planes[4] = {p, p + count, p + 2 * count, p + 3 * count};
            theirs = PsdCmyk::toRgb(planes, nullptr, ours->width(), ours->height(), parser.iccProfile());
        } else {
            QVERIFY(theirs.load(base + QStringLiteral(".%1.png").arg(n)));
        }
        QCOMPARE(theirs.size(), ours->size());
        const QImage a = ours->convertToFormat(QImage::Format_ARGB32);
        const QImage b = theirs.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                const int worst = qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                                       qMax(qAbs(qBlue(p) - qBlue(q)), cmyk ? 0 : qAbs(qAlpha(p) - qAlpha(q))));
                if (worst > tolerance)
                    QFAIL(qPrintable(QStringLiteral("picture %1 at %2,%3: %4 against %5")
                                         .arg(n).arg(x).arg(y).arg(p, 8, 16).arg(q, 8, 16)));
            }
    }
}

void TestPsdFiles::readsLayers_data()
{
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("psb");
    QTest::addColumn<bool>("lr16");
    QTest::addColumn<bool>("negativeCount");
    QTest::addColumn<bool>("spot");
    QTest::newRow("raw 8") << 0 << 8 << false << false << false << false;
    QTest::newRow("rle 8") << 1 << 8 << false << false << false << false;
    QTest::newRow("zip 8") << 2 << 8 << false << false << false << false;
    QTest::newRow("zip predicted 8") << 3 << 8 << false << false << false << false;
    QTest::newRow("zip predicted 16") << 3 << 16 << false << false << false << false;
    QTest::newRow("rle 16 in Lr16") << 1 << 16 << false << true << false << false;
    QTest::newRow("rle large variant") << 1 << 8 << true << false << false << false;
    QTest::newRow("zip 16 large variant in Lr16") << 2 << 16 << true << true << false << false;
    QTest::newRow("negative layer count") << 1 << 8 << false << false << true << false;
    QTest::newRow("spot channel skipped") << 1 << 8 << false << false << false << true;
}

void TestPsdFiles::readsLayers()
{
    QFETCH(int, compression);
    QFETCH(int, depth);
    QFETCH(bool, psb);
    QFETCH(bool, lr16);
    QFETCH(bool, negativeCount);
    QFETCH(bool, spot);
    Document doc;
    doc.width = 6;
    doc.height = 5;
    doc.depth = depth;
    doc.psb = psb;
    doc.lr16 = lr16;
    doc.negativeCount = negativeCount;
    doc.compression = compression;
    doc.layers << rgbLayer(QStringLiteral("Bottom"), QRect(0, 0, 6, 5), 10, depth);
    Layer top = rgbLayer(QStringLiteral("Top \u00e9"), QRect(2, 1, 3, 2), 40, depth, 128);
    top.opacity = 204;
    top.flags = 0x02; // hidden
    top.blocks += block("lyid", be32(77));
    if (spot)
        top.channels << Channel{5, solid(6, 9, depth), -1};
    doc.layers << top;
    CPePsdParser parser;
    QVERIFY2(readAll(parser, write(document(doc))), qPrintable(parser.errorString()));
    QCOMPARE(parser.getReadedPercent(), 100);
    PSDLayerMaskSection *section = parser.getLayerInfo();
    QVERIFY(section);
    QCOMPARE(section->layers.size(), 2);
    QCOMPARE(section->mergedAlphaIsTransparency, negativeCount);
    const PSDLayerRecord *bottom = section->layers[0];
    const PSDLayerRecord *upper = section->layers[1];
    QCOMPARE(bottom->layerId, 1);
    QCOMPARE(upper->layerId, 2);
    QCOMPARE(upper->name, QStringLiteral("Top \u00e9"));
    QCOMPARE(upper->bounds(), QRect(2, 1, 3, 2));
    QCOMPARE(int(upper->opacity), 204);
    QVERIFY(!upper->visible);
    QVERIFY(bottom->visible);
    QCOMPARE(upper->psdLayerId, 77u);
    const QImageEx *image = parser.getLayerImage(2);
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(3, 2));
    QCOMPARE(image->format(), QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(image->pixel(x, y), rampPixel(x, y, 40, 128));
    QCOMPARE(parser.getLayerImage(1)->pixel(5, 4), rampPixel(5, 4, 10, 255));
    QVERIFY(parser.mergedImage());
    QCOMPARE(parser.mergedImage()->size(), QSize(6, 5));
}

void TestPsdFiles::readsGroupsInOrder()
{
    // Bottom first: outer divider, inner divider, member, inner group, loose layer, outer group.
    Document doc;
    Layer outerEnd, innerEnd, member, inner, loose, outer;
    outerEnd.name = innerEnd.name = QStringLiteral("</Layer group>");
    outerEnd.blocks = sectionBlock(3);
    innerEnd.blocks = sectionBlock(3);
    member = rgbLayer(QStringLiteral("member"), QRect(0, 0, 2, 2), 0, 8);
    inner.name = QStringLiteral("inner");
    inner.blocks = sectionBlock(2);
    loose = rgbLayer(QStringLiteral("loose"), QRect(1, 1, 2, 2), 0, 8);
    outer.name = QStringLiteral("outer");
    outer.blocks = sectionBlock(1);
    doc.layers << outerEnd << innerEnd << member << inner << loose << outer;
    CPePsdParser parser;
    QVERIFY2(readAll(parser, write(document(doc))), qPrintable(parser.errorString()));
    const QVector<PSDLayerRecord *> layers = parser.getLayerInfo()->layers;
    QCOMPARE(layers.size(), 6);
    QCOMPARE(layers[5]->sectionKind, int(psd_section_open));
    QCOMPARE(layers[3]->sectionKind, int(psd_section_closed));
    QCOMPARE(layers[0]->sectionKind, int(psd_section_divider));
    QCOMPARE(layers[5]->parentId, 0);
    QCOMPARE(layers[4]->parentId, 6);
    QCOMPARE(layers[3]->parentId, 6);
    QCOMPARE(layers[2]->parentId, 4);
    QCOMPARE(layers[3]->blendKey, QStringLiteral("pass"));
    const QList<PSDGroupInfo> groups = parser.getGroupInfo();
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups[0].name, QStringLiteral("outer"));
    QCOMPARE(groups[0].id, 6);
    QCOMPARE(groups[0].parentId, 0);
    QCOMPARE(groups[1].name, QStringLiteral("inner"));
    QCOMPARE(groups[1].id, 4);
    QCOMPARE(groups[1].parentId, 6);
    QVERIFY(!parser.getLayerImage(4));
    QVERIFY(parser.getLayerImage(3));
}

void TestPsdFiles::readsMasks_data()
{
    QTest::addColumn<bool>("withVectorMask");
    QTest::addColumn<bool>("disabled");
    QTest::newRow("raster mask") << false << false;
    QTest::newRow("disabled raster mask") << false << true;
    QTest::newRow("vector mask beside a raster one") << true << false;
}

void TestPsdFiles::readsMasks()
{
    QFETCH(bool, withVectorMask);
    QFETCH(bool, disabled);
    Document doc;
    doc.compression = 1;
    Layer l = rgbLayer(QStringLiteral("masked"), QRect(0, 0, 4, 4), 0, 8);
    const QRect real(1, 1, 2, 3);
    if (withVectorMask) {
        // The user mask covers the layer; the real raster mask follows the vector one.
        l.maskBounds = real;
        l.mask = maskData(QRect(0, 0, 4, 4), 0, 0).left(18) + char(0) + char(255)
                 + be32(quint32(real.top())) + be32(quint32(real.left())) + be32(quint32(real.bottom() + 1))
                 + be32(quint32(real.right() + 1));
        Channel user{-2, QByteArray(), -1};
        user.encoded = be16(0) + QByteArray(16, char(1));
        l.channels << user << Channel{-3, QByteArray(6, char(200)), -1};
    } else {
        l.maskBounds = real;
        l.mask = maskData(real, 255, disabled ? 0x02 : 0);
        l.channels << Channel{-2, QByteArray(6, char(200)), -1};
    }
    doc.layers << l;
    CPePsdParser parser;
    QVERIFY2(readAll(parser, write(document(doc))), qPrintable(parser.errorString()));
    QVERIFY(parser.hasPixelMask(1));
    QRect rect;
    quint8 flags = 1;
    double parameter = -1;
    const QImageEx *mask = parser.getLayerMaskImage(1, rect, flags, parameter);
    QVERIFY(mask);
    QCOMPARE(rect, real);
    QCOMPARE(mask->format(), QImage::Format_Grayscale8);
    QCOMPARE(mask->size(), real.size());
    QCOMPARE(qGray(mask->pixel(1, 2)), 200);
    const PSDLayerRecord *r = parser.getLayerInfo()->layers[0];
    QCOMPARE(r->maskDisabled, disabled);
    QCOMPARE(int(r->maskDefaultColor), 255);
    QCOMPARE(r->hasVectorMask, withVectorMask);
}

void TestPsdFiles::convertsCmyk()
{
    // Stored CMYK is 255 - ink: no ink is white, full black ink is near black.
    Document doc;
    doc.mode = 4;
    doc.channels = 5;
    doc.width = 2;
    doc.height = 1;
    Layer l;
    l.name = QStringLiteral("ink");
    l.bounds = QRect(0, 0, 2, 1);
    l.channels = {{0, QByteArray("\xff\xff", 2), -1}, {1, QByteArray("\xff\xff", 2), -1},
                  {2, QByteArray("\xff\xff", 2), -1}, {3, QByteArray("\xff\x00", 2), -1},
                  {-1, QByteArray("\xff\x80", 2), -1}};
    doc.layers << l;
    doc.composite = be16(0) + QByteArray("\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff", 10);
    CPePsdParser parser;
    QVERIFY2(readAll(parser, write(document(doc))), qPrintable(parser.errorString()));
    QVERIFY(parser.isCmyk());
    const QImageEx *layer = parser.getLayerImage(1);
    QVERIFY(layer && layer->isCmyk());
    const QRgb white = layer->pixel(0, 0);
    QVERIFY2(qRed(white) >= 254 && qGreen(white) >= 254 && qBlue(white) >= 254, qPrintable(QString::number(white, 16)));
    const QRgb dark = layer->pixel(1, 0);
    QCOMPARE(qAlpha(dark), 0x80);
    QVERIFY2(qGray(dark) < 80, qPrintable(QString::number(dark, 16)));
    const QImageEx *merged = parser.mergedImage();
    QVERIFY(merged && merged->isCmyk());
    QVERIFY(qGray(merged->pixel(1, 0)) < 80);
    QVERIFY(qGray(merged->pixel(0, 0)) >= 254);
}

void TestPsdFiles::readsResources()
{
    Document doc;
    const quint32 dpi150 = 150u << 16;
    doc.resources = resource(1005, be32(dpi150) + be16(1) + be16(1) + be32(dpi150) + be16(1) + be16(1))
                    + resource(1032, be32(1) + be32(576) + be32(576) + be32(2) + be32(3200) + char(0) + be32(48) + char(1))
                    + resource(1039, QByteArray("not really a profile"))
                    + resource(4000, QByteArray("odd", 3)); // unknown, odd-sized: padded
    Layer text = rgbLayer(QStringLiteral("words"), QRect(0, 0, 1, 1), 0, 8);
    text.blocks += block("TySh", QByteArray(8, 0));
    doc.layers << text;
    CPePsdParser parser;
    QVERIFY(parser.openPsd(write(document(doc))));
    // Ready before the read.
    QVERIFY(parser.hasTextLayer());
    QCOMPARE(parser.getResolution(), QPointF(150, 150));
    QCOMPARE(parser.getGuideLineInfo().size(), 2);
    QCOMPARE(parser.getGuideLineInfo()[0].direction, 0);
    QCOMPARE(parser.getGuideLineInfo()[0].position, 100.0);
    QCOMPARE(parser.getGuideLineInfo()[1].position, 1.5);
    QCOMPARE(parser.iccProfile(), QByteArray("not really a profile"));
    QVERIFY(!parser.getLayerInfo());
    QVERIFY(!parser.mergedImage());
    QVERIFY(parser.startReadData(true));
    QVERIFY(parser.waitForRead());
    QVERIFY(parser.getLayerInfo()->layers[0]->isTextLayer);
}

void TestPsdFiles::roundTrips_data()
{
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("depth");
    QTest::newRow("rle") << 1 << 8;
    QTest::newRow("raw") << 0 << 8;
    QTest::newRow("zip") << 2 << 8;
    QTest::newRow("zip predicted") << 3 << 8;
    QTest::newRow("rle 16 bits") << 1 << 16;
}

void TestPsdFiles::roundTrips()
{
    QFETCH(int, compression);
    QFETCH(int, depth);
    QImage base(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            base.setPixel(x, y, qRgba(x * 6, y * 8, (x * y) & 0xFF, 255));
    QImage small(10, 6, QImage::Format_ARGB32);
    small.fill(qRgba(200, 10, 30, 180));
    QImage mask(10, 6, QImage::Format_Grayscale8);
    mask.fill(90);
    const QByteArray profile("icc bytes");

    CPePsdSaver saver;
    saver.setChannelCompression(compression);
    QVERIFY(saver.newPsd(40, 30, 4, depth, psd_color_mode_rgb));
    saver.setResolution(150);
    saver.setICCProfile(profile);
    // Top of the page first.
    PSDLayerRecord *group = saver.addGroupLayer(QStringLiteral("Closed group"));
    group->sectionKind = psd_section_closed;
    PSDLayerRecord *member = saver.addImageLayer(QStringLiteral("Masked member"), QPoint(5, 7), small, false);
    QVERIFY(saver.addImageLayerMask(member, mask, QRectF(5, 7, 10, 6)));
    member->maskDisabled = true;
    member->maskDefaultColor = 255;
    saver.addGroupDeliverLayer();
    PSDLayerRecord *faint = saver.addImageLayer(QStringLiteral("Faint \u4e2d\u6587"), QPoint(-3, 20), small, false);
    faint->opacity = 204;
    faint->visible = false;
    faint->blendKey = QStringLiteral("mul ");
    PSDLayerRecord *background = saver.addImageLayer(QStringLiteral("BackGround"), QPoint(0, 0), base, false);
    background->locked = true;
    saver.addCompositeLayer(base);
    saver.setCompositeData();
    saver.addGuideLine(PE_GUIDE{100 << 5, 0});
    const QString path = m_dir.filePath(QStringLiteral("round.psd"));
    QCOMPARE(saver.save(path), 0);

    CPePsdParser parser;
    QVERIFY2(readAll(parser, path), qPrintable(parser.errorString()));
    QCOMPARE(parser.getPsdHeader()->width, 40);
    QCOMPARE(parser.getPsdHeader()->depth, depth);
    QVERIFY(!parser.getPsdHeader()->psb);
    QCOMPARE(parser.getResolution().x(), 150.0);
    QCOMPARE(parser.iccProfile(), profile);
    QCOMPARE(parser.getGuideLineInfo().size(), 1);
    QCOMPARE(parser.getGuideLineInfo()[0].position, 100.0);
    QCOMPARE(parser.getGuideLineInfo()[0].direction, 0);
    QVERIFY(!parser.readThumbnail().isNull());
    const QVector<PSDLayerRecord *> layers = parser.getLayerInfo()->layers;
    QCOMPARE(layers.size(), 5);
    // Bottom first: background, faint, divider, member, group.
    QCOMPARE(layers[0]->name, QStringLiteral("BackGround"));
    QVERIFY(layers[0]->locked);
    QCOMPARE(layers[1]->name, QStringLiteral("Faint \u4e2d\u6587"));
    QCOMPARE(int(layers[1]->opacity), 204);
    QVERIFY(!layers[1]->visible);
    QCOMPARE(layers[1]->blendKey, QStringLiteral("mul "));
    QCOMPARE(layers[1]->bounds(), QRect(-3, 20, 10, 6));
    QCOMPARE(layers[2]->sectionKind, int(psd_section_divider));
    QCOMPARE(layers[3]->parentId, 5);
    QVERIFY(layers[3]->maskDisabled);
    QCOMPARE(int(layers[3]->maskDefaultColor), 255);
    QCOMPARE(layers[4]->sectionKind, int(psd_section_closed));
    QCOMPARE(layers[4]->blendKey, QStringLiteral("pass"));
    QCOMPARE(layers[4]->name, QStringLiteral("Closed group"));
    QVERIFY(layers[0]->psdLayerId != layers[1]->psdLayerId);
    QCOMPARE(parser.getLayerImage(1)->convertToFormat(QImage::Format_ARGB32), base);
    QCOMPARE(parser.getLayerImage(4)->pixel(3, 3), qRgba(200, 10, 30, 180));
    QRect rect;
    quint8 flags = 0;
    double parameter = 0;
    const QImageEx *readMask = parser.getLayerMaskImage(4, rect, flags, parameter);
    QVERIFY(readMask);
    QCOMPARE(rect, QRect(5, 7, 10, 6));
    QCOMPARE(qGray(readMask->pixel(4, 4)), 90);
    QCOMPARE(parser.mergedImage()->convertToFormat(QImage::Format_ARGB32), base);
}

void TestPsdFiles::othersReadOurs_data()
{
    QTest::addColumn<int>("compression");
    QTest::newRow("rle") << 1;
    QTest::newRow("raw") << 0;
    QTest::newRow("zip") << 2;
    QTest::newRow("zip predicted") << 3;
}

void TestPsdFiles::othersReadOurs()
{
    QFETCH(int, compression);
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"), {QStringLiteral("/usr/bin")});
    if (identify.isEmpty() || convert.isEmpty())
        QSKIP("ImageMagick is not installed");
    QImage page(50, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            page.setPixel(x, y, qRgba(x * 5, y * 6, 128, 255));
    QImage patch(12, 8, QImage::Format_ARGB32);
    patch.fill(qRgba(250, 200, 0, 255));
    QImage mask(12, 8, QImage::Format_Grayscale8);
    mask.fill(255);
    QFile srgb(QStringLiteral("/usr/share/color/icc/ghostscript/srgb.icc"));
    const QByteArray profile = srgb.open(QIODevice::ReadOnly) ? srgb.readAll() : QByteArray();

    CPePsdSaver saver;
    saver.setChannelCompression(compression);
    QVERIFY(saver.newPsd(50, 40, 4, 8, psd_color_mode_rgb));
    saver.setResolution(150);
    saver.setICCProfile(profile);
    PSDLayerRecord *group = saver.addGroupLayer(QStringLiteral("Group"));
    group->sectionKind = psd_section_closed;
    PSDLayerRecord *member = saver.addImageLayer(QStringLiteral("Member"), QPoint(30, 25), patch, false);
    saver.addImageLayerMask(member, mask, QRectF(30, 25, 12, 8));
    saver.addGroupDeliverLayer();
    saver.addImageLayer(QStringLiteral("Hidden"), QPoint(2, 2), patch, false)->visible = false;
    saver.addImageLayer(QStringLiteral("Faint"), QPoint(10, 5), patch, false)->opacity = 204;
    saver.addImageLayer(QStringLiteral("Name \u00e9\u4e2d"), QPoint(20, 15), patch, false);
    saver.addImageLayer(QStringLiteral("Back"), QPoint(0, 0), page, false);
    saver.addCompositeLayer(page);
    saver.setCompositeData();
    saver.addGuideLine(PE_GUIDE{25 << 5, 0});
    const QString path = m_dir.filePath(QStringLiteral("ours.psd"));
    QCOMPARE(saver.save(path), 0);

    QProcess process;
    process.start(identify, {QStringLiteral("-format"), QStringLiteral("%[label]|%x\n"), path});
    QVERIFY(process.waitForFinished());
    // A picture without a label (the composite) makes it say so; nothing else may.
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).remove(QRegularExpression(QStringLiteral("[^\n]*%\\[label\\][^\n]*\n?")));
    QVERIFY2(errors.trimmed().isEmpty(), qPrintable(errors));
    // It reads the Latin-1 name beside the full one.
    const QStringList rows = QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList names;
    for (const QString &row : rows.mid(1))
        names << row.section(QLatin1Char('|'), 0, 0);
    QCOMPARE(names, QStringList({QStringLiteral("Back"), QStringLiteral("Name \u00e9?"), QStringLiteral("Faint"),
                                 QStringLiteral("Hidden"), QStringLiteral("Member")}));
    QCOMPARE(rows[1].section(QLatin1Char('|'), 1, 1).toDouble(), 150.0);
    QProcess faint;
    faint.start(identify, {QStringLiteral("-format"), QStringLiteral("%[psd:layer.opacity]"), path + QStringLiteral("[3]")});
    QVERIFY(faint.waitForFinished());
    QCOMPARE(faint.readAllStandardOutput().toInt(), 204 * 257);

    QProcess flatten;
    flatten.start(convert, {path + QStringLiteral("[0]"), QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("png32:-")});
    QVERIFY(flatten.waitForFinished());
    QImage composite;
    QVERIFY(composite.loadFromData(flatten.readAllStandardOutput(), "PNG"));
    QCOMPARE(composite.convertToFormat(QImage::Format_ARGB32), page);

    CPePsdParser parser;
    QVERIFY2(readAll(parser, path), qPrintable(parser.errorString()));
    QCOMPARE(parser.getLayerInfo()->layers[1]->name, QStringLiteral("Name \u00e9\u4e2d"));
}

void TestPsdFiles::writesCmyk()
{
    // Through the CMYK profile and back: in-gamut colours come back close, transparency exactly.
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 255, 255, 255));
    picture.setPixel(1, 0, qRgba(120, 90, 60, 200));
    picture.setPixel(2, 0, qRgba(30, 30, 30, 0));
    CPePsdSaver saver;
    QVERIFY(saver.newPsd(3, 1, 5, 8, psd_color_mode_cmyk));
    saver.addImageLayer(QStringLiteral("ink"), QPoint(0, 0), picture, false);
    saver.addCompositeLayer(picture);
    saver.setCompositeData();
    const QString path = m_dir.filePath(QStringLiteral("cmyk.psd"));
    QCOMPARE(saver.save(path), 0);
    CPePsdParser parser;
    QVERIFY2(readAll(parser, path), qPrintable(parser.errorString()));
    QVERIFY(parser.isCmyk());
    QCOMPARE(parser.getPsdHeader()->channels, 5);
    for (const QImageEx *image : {static_cast<const QImageEx *>(parser.getLayerImage(1)), static_cast<const QImageEx *>(parser.mergedImage())}) {
        QVERIFY(image && image->isCmyk());
        for (int x = 0; x < 2; ++x) {
            const QRgb was = picture.pixel(x, 0), now = image->pixel(x, 0);
            const int error = qMax(qAbs(qRed(was) - qRed(now)), qMax(qAbs(qGreen(was) - qGreen(now)), qAbs(qBlue(was) - qBlue(now))));
            QVERIFY2(error <= 8, qPrintable(QStringLiteral("%1 against %2").arg(now, 8, 16).arg(was, 8, 16)));
            QCOMPARE(qAlpha(now), qAlpha(was));
        }
        QCOMPARE(qAlpha(image->pixel(2, 0)), 0);
    }
}

void TestPsdFiles::writesLargeVariant_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::newRow("by suffix") << QStringLiteral("big.psb") << 20;
    QTest::newRow("wider than the short variant allows") << QStringLiteral("wide.psd") << CPePsdSaver::kMaxPsdSide + 1;
}

void TestPsdFiles::writesLargeVariant()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QImage strip(width, 2, QImage::Format_ARGB32);
    strip.fill(qRgba(1, 2, 3, 255));
    strip.setPixel(width - 1, 1, qRgba(9, 8, 7, 255));
    CPePsdSaver saver;
    QVERIFY(saver.newPsd(width, 2, 4, 8, psd_color_mode_rgb));
    saver.addImageLayer(QStringLiteral("strip"), QPoint(0, 0), strip, false);
    saver.addCompositeLayer(strip);
    saver.setCompositeData();
    const QString path = m_dir.filePath(name);
    QCOMPARE(saver.save(path), 0);
    CPePsdParser parser;
    QVERIFY2(readAll(parser, path), qPrintable(parser.errorString()));
    QVERIFY(parser.getPsdHeader()->psb);
    QCOMPARE(parser.getLayerImage(1)->pixel(width - 1, 1), qRgba(9, 8, 7, 255));
    QCOMPARE(parser.mergedImage()->pixel(width - 1, 1) | 0xFF000000, qRgb(9, 8, 7));
}

void TestPsdFiles::saveFailsHonestly()
{
    const QString existing = write(QByteArray("old bytes"), QStringLiteral("kept.psd"));
    CPePsdSaver unset;
    QCOMPARE(unset.save(existing), int(CPePsdSaver::SaveNoDocument));
    QVERIFY(!unset.errorString().isEmpty());

    CPePsdSaver saver;
    QVERIFY(saver.newPsd(4, 4, 4, 8, psd_color_mode_rgb));
    saver.setCompositeData();
    QVERIFY(saver.save(m_dir.filePath(QStringLiteral("no/such/folder/x.psd"))) < 0);
    QVERIFY(!saver.errorString().isEmpty());
    QVERIFY(saver.save(m_dir.path()) < 0);
    QFile kept(existing);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old bytes"));
}

void TestPsdFiles::hostileFilesFailFast_data()
{
    QTest::addColumn<QByteArray>("file");
    Document doc;
    doc.width = 8;
    doc.height = 8;
    doc.compression = 1;
    doc.resources = resource(1005, QByteArray(16, 1));
    doc.layers << rgbLayer(QStringLiteral("one"), QRect(0, 0, 8, 8), 0, 8)
               << rgbLayer(QStringLiteral("two"), QRect(2, 2, 4, 4), 9, 8);
    const QByteArray good = document(doc);
    const int resourcesAt = 26 + 4;
    const int layersAt = resourcesAt + 4 + doc.resources.size();
    const int compositeAt = layersAt + 4 + int(qFromBigEndian<quint32>(good.constData() + layersAt));
    QTest::newRow("cut in the header") << good.left(20);
    QTest::newRow("cut at the resources") << good.left(resourcesAt + 2);
    QTest::newRow("cut at the layers") << good.left(layersAt + 2);
    QTest::newRow("cut at the composite") << good.left(compositeAt + 1);
    QTest::newRow("cut at 60 percent") << good.left(good.size() * 6 / 10);
    QByteArray count = good;
    count.replace(layersAt + 8, 2, be16(30000));
    QTest::newRow("layer count past its bytes") << count;
    QByteArray inner = good;
    inner.replace(layersAt + 4, 4, be32(quint32(good.size())));
    QTest::newRow("layer info longer than its section") << inner;
    QByteArray resources = good;
    resources.replace(resourcesAt + 4 + 8, 4, be32(1u << 30));
    QTest::newRow("resource longer than its section") << resources;
    QByteArray negative = good;
    // The first record's bottom above its top.
    negative.replace(layersAt + 10 + 8, 4, be32(quint32(-5)));
    QTest::newRow("negative bounds") << negative;
    QByteArray huge = good;
    huge.replace(layersAt + 10 + 12, 4, be32(1u << 30));
    QTest::newRow("layer side past the limit") << huge;

    Document overlong;
    Layer l;
    l.name = QStringLiteral("long row");
    l.bounds = QRect(0, 0, 4, 1);
    // One literal run of 8 into a row of 4.
    Channel row{0, QByteArray(), 1};
    row.encoded = be16(1) + be16(9) + char(7) + QByteArray(8, 'x');
    l.channels << row;
    overlong.layers << l;
    QByteArray rowFile = document(overlong);
    QTest::newRow("overlong packed row") << rowFile;

    Document upsideDown;
    Layer masked = rgbLayer(QStringLiteral("masked"), QRect(0, 0, 2, 2), 0, 8);
    masked.mask = be32(10) + be32(0) + be32(2) + be32(quint32(INT_MIN)) + QByteArray(4, 0);
    upsideDown.layers << masked;
    QTest::newRow("mask of negative size") << document(upsideDown);

    Document bomb;
    bomb.width = 64;
    bomb.height = 64;
    bomb.composite = be16(2) + qCompress(QByteArray(50 * 1000 * 1000, 0), 9).mid(4);
    QTest::newRow("zip bomb") << document(bomb);
    QTest::newRow("side past the limit") << header(3, 31000, 2, 8, 3);

    // The kept files, findings included.
    const QDir kept(qEnvironmentVariable("INKVANE_TEST_DATA") + QStringLiteral("/hostile/psd"));
    for (const QFileInfo &info : kept.entryInfoList(QDir::Files)) {
        QFile f(info.filePath());
        if (f.open(QIODevice::ReadOnly))
            QTest::newRow(qPrintable(QStringLiteral("kept ") + info.fileName())) << f.readAll();
    }
}

void TestPsdFiles::hostileFilesFailFast()
{
    QFETCH(QByteArray, file);
    const QByteArray bytes = file;
    CPePsdParser parser;
    QElapsedTimer timer;
    timer.start();
    const bool opened = parser.openPsd(write(bytes));
    bool read = false;
    if (opened) {
        QVERIFY(parser.startReadData(true));
        read = parser.waitForRead();
        QCOMPARE(parser.getReadedPercent(), 100);
    }
    QVERIFY2(timer.elapsed() < kPromptMs, qPrintable(QString::number(timer.elapsed())));
    if (!read) {
        QVERIFY(!parser.errorString().isEmpty());
        QVERIFY(parser.errorState != CPePsdParser::NoError);
        QVERIFY(!parser.mergedImage());
    }
}

void TestPsdFiles::refusesAtOpen_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QByteArray version = header(3, 2, 2, 8, 3);
    version.replace(4, 2, be16(3));
    QTest::newRow("bad signature") << QByteArray("8BPX").append(header(3, 2, 2, 8, 3).mid(4)) << int(CPePsdParser::FormatError)
                                   << QStringLiteral("signature");
    QTest::newRow("bad version") << version << int(CPePsdParser::FormatError) << QStringLiteral("version 3");
    QTest::newRow("depth 1") << header(1, 2, 2, 1, 0) << int(CPePsdParser::UnsupportedError) << QStringLiteral("depth");
    QTest::newRow("indexed") << header(1, 2, 2, 8, 2) << int(CPePsdParser::UnsupportedError) << QStringLiteral("colour mode 2");
    QTest::newRow("lab") << header(3, 2, 2, 8, 9) << int(CPePsdParser::UnsupportedError) << QStringLiteral("colour mode 9");
}

void TestPsdFiles::refusesAtOpen()
{
    QFETCH(QByteArray, file);
    QFETCH(int, code);
    QFETCH(QString, reason);
    CPePsdParser parser;
    QVERIFY(!parser.openPsd(write(file)));
    QCOMPARE(int(parser.errorState), code);
    QVERIFY2(parser.errorString().contains(reason), qPrintable(parser.errorString()));
}

void TestPsdFiles::cancelEndsPromptly_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::newRow("cancelLoad") << false;
    QTest::newRow("destroying the parser") << true;
}

void TestPsdFiles::cancelEndsPromptly()
{
    QFETCH(bool, destroy);
    // About 100 MB of packed rows over two layers and the composite.
    const int side = 3000;
    const QString path = m_dir.filePath(QStringLiteral("big.psd"));
    if (!QFile::exists(path)) {
        Document doc;
        doc.width = doc.height = side;
        doc.compression = 1;
        const QByteArray plane = ramp(side, side, 3, 8);
        for (int i = 0; i < 2; ++i) {
            Layer l;
            l.name = QStringLiteral("big");
            l.bounds = QRect(0, 0, side, side);
            l.channels = {{0, plane, -1}, {1, plane, -1}, {2, plane, -1}, {-1, plane, -1}};
            doc.layers << l;
        }
        QVERIFY(!write(document(doc), QStringLiteral("big.psd")).isEmpty());
    }
    auto parser = std::make_unique<CPePsdParser>();
    QVERIFY(parser->openPsd(path));
    QVERIFY(parser->startReadData(true));
    QTest::qWait(20);
    QElapsedTimer timer;
    timer.start();
    if (destroy) {
        parser.reset();
    } else {
        parser->cancelLoad();
        QVERIFY(!parser->waitForRead());
        QCOMPARE(int(parser->errorState), int(CPePsdParser::CancelledError));
        QCOMPARE(parser->getReadedPercent(), 100);
        QVERIFY(!parser->errorString().isEmpty());
    }
    QVERIFY2(timer.elapsed() < kPromptMs, qPrintable(QString::number(timer.elapsed())));
}

void TestPsdFiles::blendKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("layerKey");
    QTest::addColumn<QString>("effectValue");
    QTest::addColumn<QString>("back");
    QTest::newRow("multiply keeps its blank") << "Multiply" << "mul " << "Mltp" << "Multiply";
    QTest::newRow("other letter case") << "multiply" << "norm" << "Nrml" << "SourceOver";
    QTest::newRow("unknown") << "Sparkle" << "norm" << "Nrml" << "SourceOver";
    QTest::newRow("pass through") << "PassThrough" << "pass" << "Nrml" << "PassThrough";
    QTest::newRow("hue") << "Hue" << "hue " << "H   " << "Hue";
    QTest::newRow("subtraction") << "Substraction" << "fsub" << "blendSubtraction" << "Substraction";
}

void TestPsdFiles::blendKeys()
{
    QFETCH(QString, name);
    QFETCH(QString, layerKey);
    QFETCH(QString, effectValue);
    QFETCH(QString, back);
    QCOMPARE(PsdBlendKeys::layerKey(name), layerKey);
    QCOMPARE(PsdBlendKeys::effectValue(name), effectValue);
    QCOMPARE(PsdBlendKeys::programName(layerKey), back);
}

void TestPsdFiles::packsRows_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::newRow("one byte") << QByteArray("a");
    QTest::newRow("pairs between singles") << QByteArray("abbcddeffghhijjk").repeated(20);
    QTest::newRow("triples between singles") << QByteArray("abbbcdddeffff").repeated(30);
    QTest::newRow("one long run") << QByteArray(300, 'z');
    QTest::newRow("literal past 128") << ramp(300, 1, 0, 8);
    QTest::newRow("run at the very end") << QByteArray("abc") + QByteArray(2, 'q');
}

void TestPsdFiles::packsRows()
{
    QFETCH(QByteArray, row);
    QByteArray packed("prefix");
    PsdChannelCodec::packRow(reinterpret_cast<const uchar *>(row.constData()), row.size(), packed);
    QVERIFY(packed.startsWith("prefix"));
    const QByteArray body = packed.mid(6);
    // Never more than one count byte per 128 bytes over the row itself.
    QVERIFY2(body.size() <= row.size() + (row.size() + 127) / 128, qPrintable(QString::number(body.size())));
    QByteArray unpacked(row.size(), Qt::Uninitialized);
    QVERIFY(PsdChannelCodec::unpackRow(reinterpret_cast<const uchar *>(body.constData()), body.size(),
                                       reinterpret_cast<uchar *>(unpacked.data()), unpacked.size()));
    QCOMPARE(unpacked, row);
}

void TestPsdFiles::layerToolCopiesRecords_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("withRecord");
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("blend");
    QTest::addColumn<bool>("expanded");
    QTest::newRow("pixel layer") << false << true << 0 << QStringLiteral("Sky") << QStringLiteral("Multiply") << true;
    QTest::newRow("closed group") << true << true << 2 << QStringLiteral("Sky") << QStringLiteral("Multiply") << false;
    QTest::newRow("open group") << true << true << 1 << QStringLiteral("Sky") << QStringLiteral("Multiply") << true;
    QTest::newRow("group without a record") << true << false << 0 << QStringLiteral("Group") << QString() << true;
}

void TestPsdFiles::layerToolCopiesRecords()
{
    QFETCH(bool, group);
    QFETCH(bool, withRecord);
    QFETCH(int, section);
    QFETCH(QString, name);
    QFETCH(QString, blend);
    QFETCH(bool, expanded);
    ImageCallback callback;
    IFramework *framework = nullptr;
    IDocument *document = nullptr;
    IVdPage *page = openBlankDocument(callback, framework, document);
    QImage pixels(4, 4, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    CVDRootObject *obj = addImageObject(framework, page, pixels, QPointF(0, 0), true);
    QVERIFY(obj);
    PSDLayerRecord record;
    record.name = QStringLiteral("Sky");
    record.blendKey = QStringLiteral("mul ");
    record.opacity = 204;
    record.fillOpacity = 128;
    record.visible = false;
    record.locked = true;
    record.sectionKind = section;
    const bool done = group ? CPsdLayerTool::setPsdGroupInfo(obj, withRecord ? &record : nullptr, nullptr)
                            : CPsdLayerTool::setPsdLayerInfo(obj, &record, nullptr);
    QVERIFY(done);
    QCOMPARE(obj->getOtherParams(QStringLiteral("object_name")).toString(), name);
    if (withRecord) {
        QCOMPARE(obj->getOtherParams(QStringLiteral("org_blendmode")).toString(), blend);
        QCOMPARE(obj->getOpacityEx(), 80);
        QCOMPARE(obj->getOtherParams(QStringLiteral("fill_opacity")).toInt(), 50);
        QVERIFY(!obj->isShowContent());
        QVERIFY(obj->isLocked());
    }
    if (group)
        QCOMPARE(obj->getOtherParams(QStringLiteral("obj_expand")).toBool(), expanded);
    QVERIFY(!CPsdLayerTool::setPsdLayerInfo(nullptr, &record, nullptr));
    ReleaseFramework();
}

QTEST_MAIN(TestPsdFiles)
#include "tst_psd_files.moc"
