// Layers of other programs' PSD files that must come back from a save as they were read:
// opened, drawn, saved as PSD and opened again.
#include "MainWindowFixture.h"

#include "CPsdPageBuilder.h"
#include "CPsdSaveHelper.h"
#include "CVDMsgBox.h"
#include "CVdCallback.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "MessageBoxes.h"
#include "PictureCompare.h"
#include "psd/CPePsdParser.h"
#include "psd/PsdAdjustmentCodec.h"
#include "psd/PsdAdjustmentData.h"
#include "psd/PsdLayerEffects.h"
#include "psd/PsdRecords.h"
#include "psd/PsdTextData.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

class KeptWindow : public InspectableWindow
{
public:
    // The opening's question about text layers: kept as text.
    MessageBoxes::Answerer answerer{CVDMsgBox::ResultNo};
};

// What a record says that a save must keep, in words, the layer's mask picture aside.
QString recordFacts(const PSDLayerRecord &r)
{
    QString facts = QStringLiteral("kind %1, opacity %2, fill %3, bounds %4,%5 to %6,%7")
                        .arg(int(r.layerKind))
                        .arg(r.opacity)
                        .arg(r.fillOpacity)
                        .arg(r.left)
                        .arg(r.top)
                        .arg(r.right)
                        .arg(r.bottom);
    if (r.adjustment)
        facts += QStringLiteral(", settings %1").arg(QString::fromLatin1(PsdAdjustmentCodec::write(r.layerKind, *r.adjustment).toHex()));
    if (r.maskRect.isValid())
        facts += QStringLiteral(", mask %1,%2 %3x%4 default %5")
                     .arg(r.maskRect.x())
                     .arg(r.maskRect.y())
                     .arg(r.maskRect.width())
                     .arg(r.maskRect.height())
                     .arg(r.maskDefaultColor);
    if (r.vectorMask)
        facts += QStringLiteral(", outline");
    if (r.artboard)
        facts += QStringLiteral(", artboard %1,%2 %3x%4")
                     .arg(r.artboard->frame.x())
                     .arg(r.artboard->frame.y())
                     .arg(r.artboard->frame.width())
                     .arg(r.artboard->frame.height());
    if (r.effects) {
        QStringList shadows;
        for (const auto &shadow : r.effects->dropShadows)
            if (shadow.present)
                shadows << QStringLiteral("%1px at %2").arg(shadow.distance).arg(shadow.angle);
        facts += QStringLiteral(", effects %1, drop shadows %2").arg(r.effects->enabled).arg(shadows.join(QLatin1Char(' ')));
    }
    if (r.maskHasParameters)
        facts += QStringLiteral(", mask parameters %1 density %2 outline density %3")
                     .arg(r.maskParameterFlags)
                     .arg(r.maskDensity, 0, 'f', 2)
                     .arg(r.vectorMaskDensity, 0, 'f', 2);
    return facts;
}

class TestPsdKept : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    std::unique_ptr<BasicWindowSession<KeptWindow>> m_session;
    std::unique_ptr<CVdCallback> m_callback;
    QTemporaryDir m_dir;

    KeptWindow *window() const { return m_session->window.get(); }

    // The file's layers by name, and its global light, as read.
    static bool readRecords(const QString &path, QMap<QString, QString> &layers, int &angle, QString &error)
    {
        CPePsdParser parser;
        if (!parser.openPsd(path) || !parser.startReadData(true) || !parser.waitForRead()) {
            error = parser.errorString();
            return false;
        }
        for (const PSDLayerRecord *r : parser.getLayerInfo()->layers)
            layers.insert(r->name, recordFacts(*r));
        angle = parser.globalAngle();
        return true;
    }

    QImage shownAfterOpening(const QString &path, const QSize &size)
    {
        window()->d->m_pageIndex = 0;
        window()->openDocument(path, false, true, true, 0, QString());
        IVdPage *page = window()->GetCurrentPage();
        return page ? page->renderAreaToImage(QRectF(QPointF(0, 0), size), Qt::transparent) : QImage();
    }

private slots:
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toUtf8());
        QDir(m_home.path()).mkpath(QStringLiteral("Pictures"));
        prepareApplicationFolders();
        registerQmlTypes();
    }

    // One window serves every row, its documents closed between them.
    void init()
    {
        if (m_session)
            return;
        m_session = std::make_unique<BasicWindowSession<KeptWindow>>(true);
        m_callback = std::make_unique<CVdCallback>();
        GetFramework()->setCallback(m_callback.get());
        window()->resize(1280, 800);
    }

    void cleanup()
    {
        MessageBoxes::dismissAll();
        closeEveryDocument(*window());
    }

    void cleanupTestCase()
    {
        m_session.reset();
        m_callback.reset();
        QDir(userDataPath()).removeRecursively();
    }

    void keptThroughASave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("exposure in linear light, with its offset") << QStringLiteral("kept-exposure");
        QTest::newRow("photo filter") << QStringLiteral("kept-photo-filter");
        QTest::newRow("channel mixer") << QStringLiteral("kept-channel-mixer");
        QTest::newRow("gradient map") << QStringLiteral("kept-gradient-map");
        QTest::newRow("colour lookup table") << QStringLiteral("kept-colour-lookup");
        QTest::newRow("black and white with a tint") << QStringLiteral("kept-black-white-tint");
        QTest::newRow("outline beside a raster mask, outline density") << QStringLiteral("kept-masks");
        QTest::newRow("global light and opacity 128") << QStringLiteral("kept-light-and-opacity");
        QTest::newRow("a layer reaching past the page") << QStringLiteral("kept-off-page");
        QTest::newRow("gradient fill mixed perceptually, a midpoint off the middle") << QStringLiteral("kept-gradient-midpoint");
        QTest::newRow("gradient overlay mixed perceptually and smoothly") << QStringLiteral("drawn-style-gradient-perceptual");
        QTest::newRow("pattern overlay placed from the page's corner") << QStringLiteral("drawn-style-pattern-page");
        QTest::newRow("artboards") << QStringLiteral("drawn-artboards");
        QTest::newRow("a group's own drop shadow") << QStringLiteral("drawn-style-group-shadow");
    }

    // The page shows the file's own flattened picture (ours where the file keeps a placeholder),
    // and after a save as PSD and opening that, the same picture and the layers as first read.
    void keptThroughASave()
    {
        QFETCH(QString, name);
        const QString source = qEnvironmentVariable("INKVANE_TEST_DATA") + QStringLiteral("/psd/%1.psd").arg(name);
        QString error;
        const QImage composite = CPsdPageBuilder::flattenedPicture(source, &error);
        QVERIFY2(!composite.isNull(), qPrintable(error));
        QMap<QString, QString> read;
        int readAngle = 0;
        QVERIFY2(readRecords(source, read, readAngle, error), qPrintable(error));

        constexpr int Tolerance = 3;
        const QImage opened = shownAfterOpening(source, composite.size());
        QString difference = PictureCompare::worstDifference(opened, composite, Tolerance);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("opened: ") + difference));

        const QString saved = m_dir.filePath(name + QStringLiteral(".psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(saved));
        difference = PictureCompare::worstDifference(shownAfterOpening(saved, composite.size()), opened, Tolerance);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("saved and reopened: ") + difference));

        QMap<QString, QString> written;
        int writtenAngle = 0;
        QVERIFY2(readRecords(saved, written, writtenAngle, error), qPrintable(error));
        QCOMPARE(writtenAngle, readAngle);
        for (auto layer = read.cbegin(); layer != read.cend(); ++layer) {
            QVERIFY2(written.contains(layer.key()), qPrintable(layer.key()));
            QCOMPARE(written.value(layer.key()), layer.value());
        }
    }

    // Text layers kept as text come back with the anti-aliasing the file named: other
    // readers draw their edges by it.
    void textLayersKeepTheirAntiAliasing()
    {
        const auto antiAliasing = [](const QString &path, QMap<QString, QString> &modes) {
            CPePsdParser parser;
            if (!parser.openPsd(path) || !parser.startReadData(true) || !parser.waitForRead())
                return false;
            for (const PSDLayerRecord *r : parser.getLayerInfo()->layers) {
                if (r->isTextLayer && r->textData)
                    modes.insert(r->name, r->textData->antiAlias);
            }
            return true;
        };
        const QString source = qEnvironmentVariable("INKVANE_TEST_DATA") + QStringLiteral("/psd/drawn-text-edges.psd");
        QMap<QString, QString> read;
        QVERIFY(antiAliasing(source, read));
        QVERIFY(read.size() >= 2);
        QVERIFY(read.values().contains(QStringLiteral("antiAliasPlatformGray")));
        window()->d->m_pageIndex = 0;
        window()->openDocument(source, false, true, true, 0, QString());
        const QString saved = m_dir.filePath(QStringLiteral("text-edges.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(saved));
        QMap<QString, QString> written;
        QVERIFY(antiAliasing(saved, written));
        QCOMPARE(written, read);
    }
};

} // namespace

QTEST_MAIN(TestPsdKept)
#include "tst_psdkept.moc"
