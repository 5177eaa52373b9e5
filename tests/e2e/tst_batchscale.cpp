// The batch page's scaling in the running application, reached as a person reaches it: three
// pictures in the batch list, the home page's batch tile, Batch Zoom by 50 percent into the
// source folder, Save; the progress runs to its end and half-size copies lie beside the sources.
// And Batch Transform of a deep, ZIP-packed CMYK layered document into PNG.
#include "BoxCloser.h"
#include "DialogPages.h"
#include "E2EDriver.h"

#include "CVDMainWindow.h"
#include "psd/PsdCmyk.h"

#include <QDir>
#include <QPainter>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int PercentIndex = 1;
const int HalfPercent = 50;
const int SaveTimeoutMs = 20000;
const int PngIndex = 1;

} // namespace

class TestBatchScale : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void scaleThreePicturesByHalf()
    {
        const QList<QPair<QString, QSize>> pictures = {
            {QStringLiteral("meadow.png"), QSize(640, 480)},
            {QStringLiteral("cliff.jpg"), QSize(800, 600)},
            {QStringLiteral("dune.png"), QSize(300, 500)},
        };
        QStringList sources;
        for (const auto &picture : pictures) {
            QImage image(picture.second, QImage::Format_RGB32);
            image.fill(QColor(34, 139, 34));
            QPainter painter(&image);
            painter.fillRect(QRect(QPoint(), picture.second / 2), QColor(255, 215, 0));
            painter.end();
            sources << m_dir.filePath(picture.first);
            QVERIFY(image.save(sources.last()));
        }
        CVDMainWindow *window = E2E::window();
        window->setCurDirectory(m_dir.path());

        QVERIFY(E2E::waitForItem(QStringLiteral("homeMore")));
        QVERIFY(E2E::click(QStringLiteral("homeMore")));
        QVERIFY(E2E::waitForItem(QStringLiteral("pageMoreMain")));
        // Three clicks in the grid number the pictures 1, 2 and 3 in the order clicked.
        QVERIFY(E2E::waitForItem(QStringLiteral("pageMorePicGrid")));
        QTRY_COMPARE(E2E::item(QStringLiteral("pageMorePicGrid"))->property("count").toInt(), 3);
        const QStringList cells{QStringLiteral("pageMorePic_2"), QStringLiteral("pageMorePic_0"),
                                QStringLiteral("pageMorePic_1")};
        for (const QString &cell : cells) {
            QVERIFY(E2E::waitForItem(cell));
            QVERIFY(E2E::click(cell));
        }
        for (int i = 0; i < cells.size(); ++i) {
            QQuickItem *number = E2E::item(QStringLiteral("pageMorePicNumber_") + cells.at(i).right(1));
            QVERIFY(number && number->isVisible());
        }
        QCOMPARE(window->batchImageList(),
                 (QStringList{m_dir.filePath("meadow.png"), m_dir.filePath("cliff.jpg"), m_dir.filePath("dune.png")}));
        E2E::shot(QStringLiteral("00-batch-grid-numbered"));
        QTRY_COMPARE(E2E::item(QStringLiteral("moreSelectedCount"))->property("text").toString(),
                     QStringLiteral("Selected pictures: 3 "));

        QVERIFY(E2E::click(QStringLiteral("moreFunc_zoom")));
        QVERIFY(E2E::waitForItem(QStringLiteral("moreBatchZoom")));
        // Keys go to the active window, as a user's do.
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        QVERIFY(E2E::click(QStringLiteral("zoomUnit")));
        E2E::key(Qt::Key_Down);
        E2E::key(Qt::Key_Return);
        QTRY_COMPARE(E2E::item(QStringLiteral("zoomUnit"))->property("currentIndex").toInt(), PercentIndex);
        QTRY_COMPARE(E2E::item(QStringLiteral("zoomWidth"))->property("value").toInt(), 100);
        for (const QString &field : {QStringLiteral("zoomWidth"), QStringLiteral("zoomHeight")}) {
            QVERIFY(E2E::click(field));
            E2E::key(Qt::Key_A, Qt::ControlModifier);
            E2E::typeText(QString::number(HalfPercent));
            E2E::key(Qt::Key_Return);
            QTRY_COMPARE(E2E::item(field)->property("value").toInt(), HalfPercent);
        }
        QVERIFY(E2E::click(QStringLiteral("moreSourceDir")));
        QTRY_VERIFY(E2E::item(QStringLiteral("moreSourceDir"))->property("checked").toBool());
        E2E::shot(QStringLiteral("01-scale-settings"));

        QSignalSpy progress(window, &CVDMainWindow::updatePageMoreProgressBar);
        BoxCloser boxes;
        QVERIFY(E2E::click(QStringLiteral("moreSaveButton")));
        QTRY_VERIFY2_WITH_TIMEOUT(boxes.texts().contains(QStringLiteral("Scale file success:")),
                                  qPrintable(boxes.texts()), SaveTimeoutMs);

        // The bar ran to its end and its overlay has closed.
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toFloat(), float(sources.size()));
        QCOMPARE(progress.last().at(1).toInt(), sources.size());
        QCOMPARE(E2E::item(QStringLiteral("moreProgressBar"))->property("value").toReal(), 1.0);
        QTRY_VERIFY(!E2E::item(QStringLiteral("moreProgress"))->isVisible());
        E2E::shot(QStringLiteral("02-scale-saved"));

        for (int i = 0; i < pictures.size(); ++i) {
            const QFileInfo source(sources.at(i));
            const QStringList scaled =
                QDir(m_dir.path()).entryList({source.completeBaseName() + QStringLiteral("-Scale.*")}, QDir::Files);
            QCOMPARE(scaled.size(), 1);
            const QImage out(m_dir.filePath(scaled.first()));
            QVERIFY2(!out.isNull(), qPrintable(scaled.first()));
            QCOMPARE(out.size(), pictures.at(i).second / 2);
            QCOMPARE(QImage(source.filePath()).size(), pictures.at(i).second);
        }
        window->closeDialog(DialogPages::PageMore);
        for (const QString &source : sources)
            window->batchProcessClickImage(source, false);
    }

    void transformCmykLayeredDocumentToPng()
    {
        // Written by another program: 16 bits per channel, CMYK, ZIP-packed channels.
        const QString fixture = QStringLiteral(INKVANE_PSD_FIXTURES "/cmyk16-zip");
        const QString folder = m_dir.filePath(QStringLiteral("layered"));
        QVERIFY(QDir().mkpath(folder));
        const QString source = folder + QStringLiteral("/poster.psd");
        QVERIFY(QFile::copy(fixture + QStringLiteral(".psd"), source));
        CVDMainWindow *window = E2E::window();
        window->setCurDirectory(folder);

        QVERIFY(E2E::waitForItem(QStringLiteral("homeMore")));
        QVERIFY(E2E::click(QStringLiteral("homeMore")));
        QVERIFY(E2E::waitForItem(QStringLiteral("pageMoreMain")));
        // The document is picked in the grid, as a person picks it.
        QVERIFY(E2E::waitForItem(QStringLiteral("pageMorePicGrid")));
        QTRY_COMPARE(E2E::item(QStringLiteral("pageMorePicGrid"))->property("count").toInt(), 1);
        QVERIFY(E2E::waitForItem(QStringLiteral("pageMorePic_0")));
        QVERIFY(E2E::click(QStringLiteral("pageMorePic_0")));
        QTRY_COMPARE(E2E::item(QStringLiteral("moreSelectedCount"))->property("text").toString(),
                     QStringLiteral("Selected pictures: 1 "));
        QVERIFY(E2E::click(QStringLiteral("moreFunc_transform")));
        QVERIFY(E2E::waitForItem(QStringLiteral("moreBatchTransform")));
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        QVERIFY(E2E::click(QStringLiteral("transformFormat")));
        E2E::key(Qt::Key_Down);
        E2E::key(Qt::Key_Return);
        QTRY_COMPARE(E2E::item(QStringLiteral("transformFormat"))->property("currentIndex").toInt(), PngIndex);
        if (!E2E::item(QStringLiteral("moreSourceDir"))->property("checked").toBool())
            QVERIFY(E2E::click(QStringLiteral("moreSourceDir")));
        QTRY_VERIFY(E2E::item(QStringLiteral("moreSourceDir"))->property("checked").toBool());
        E2E::shot(QStringLiteral("03-transform-settings"));

        QSignalSpy progress(window, &CVDMainWindow::updatePageMoreProgressBar);
        BoxCloser boxes;
        QVERIFY(E2E::click(QStringLiteral("moreSaveButton")));
        QTRY_VERIFY2_WITH_TIMEOUT(boxes.texts().contains(QStringLiteral("The pictures were converted.")),
                                  qPrintable(boxes.texts()), SaveTimeoutMs);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(1).toInt(), 1);
        QCOMPARE(E2E::item(QStringLiteral("moreProgressBar"))->property("value").toReal(), 1.0);
        QTRY_VERIFY(!E2E::item(QStringLiteral("moreProgress"))->isVisible());
        E2E::shot(QStringLiteral("04-transform-saved"));

        // The kind's usual lower-case suffix, whatever case the page's list shows.
        const QStringList written = QDir(folder).entryList({QStringLiteral("poster.png"), QStringLiteral("poster.PNG")}, QDir::Files);
        QCOMPARE(written, QStringList{QStringLiteral("poster.png")});
        const QImage out = QImage(folder + QLatin1Char('/') + written.first()).convertToFormat(QImage::Format_ARGB32);
        // The other program's own reading of the composite's ink, through lcms2.
        QFile raw(fixture + QStringLiteral(".0.cmyk"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray ink = raw.readAll();
        const int count = out.width() * out.height();
        // 16-bit big-endian ink, rounded to 8 bits.
        QCOMPARE(ink.size(), count * 8);
        const auto *v = reinterpret_cast<const uchar *>(ink.constData());
        QByteArray stored(count * 4, Qt::Uninitialized);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 4; ++c) {
                const uint deep = uint(v[2 * (4 * i + c)]) << 8 | v[2 * (4 * i + c) + 1];
                stored[c * count + i] = char(255 - (deep * 255 + 32767) / 65535);
            }
        const auto *p = reinterpret_cast<const uchar *>(stored.constData());
        const uchar *const planes[4] = {p, p + count, p + 2 * count, p + 3 * count};
        const QImage expected = PsdCmyk::toRgb(planes, nullptr, out.width(), out.height(), QByteArray());
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb a = out.pixel(x, y), b = expected.pixel(x, y);
                QVERIFY2(qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 && qAbs(qBlue(a) - qBlue(b)) <= 1,
                         qPrintable(QStringLiteral("%1,%2: %3 against %4").arg(x).arg(y).arg(a, 8, 16).arg(b, 8, 16)));
            }
        window->closeDialog(DialogPages::PageMore);
        window->batchProcessClickImage(source, false);
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestBatchScale; });
}

#include "tst_batchscale.moc"
