// Inserting from the top bar's Insert menu in the running application: a sound, a large
// sticker, an animated picture, the camera on a machine without one, and a blank layer.
#include "BoxAnswerer.h"
#include "E2EDriver.h"

#include "BoxCloser.h"
#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "FileDialogs.h"
#include "IVdPage.h"
#include "../support/MediaFixtures.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The tests compare this with the count taken before their insertion, because all of them work on
// the same canvas and rows add up.
int layerRows()
{
    return E2E::window()->layerController()->getModel()->length();
}

QStringList layerNames()
{
    QStringList names;
    CObjectListModel *model = E2E::window()->layerController()->getModel();
    for (int row = 0; row < model->length(); ++row)
        names << model->get(row, QStringLiteral("name")).toString();
    return names;
}

// Opens the Insert menu and picks the entry with that text, as a person does.
bool chooseInsert(const QString &entry)
{
    return E2E::chooseMenuEntry(QStringLiteral("topInsertMenu"), entry);
}

// Every file dialog gets this path as its answer until cleanup takes the answerer away. The path
// is captured by value because the answerer outlives this call.
void answerDialogs(const QString &path)
{
    FileDialogs::setAnswerer([path](const FileDialogs::Request &) { return FileDialogs::Answer{{path}, QString()}; });
}

} // namespace

class TestInsertE2E : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the path only if all bytes were written, and an empty string otherwise. The file
    // object closes on return, so the content is on disk before the caller uses the path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
    }

private slots:
    void initTestCase()
    {
        // The canvas made here, once before the first test, serves all the insertions.
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        CVDMainWindow *window = E2E::window();
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
    }

    void cleanup()
    {
        // Comes before the check below, which returns on failure: the next test must not inherit
        // this one's answer.
        FileDialogs::setAnswerer({});
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void soundLayerNamedAfterTheFile()
    {
        answerDialogs(write(QStringLiteral("doorbell.wav"), makeWav(300)));
        // Present during the whole insertion, so that a message box is noted and fails the check
        // at the end instead of holding up the run.
        BoxCloser boxes;
        const int rows = layerRows();
        QVERIFY(chooseInsert(QStringLiteral("Sound…")));
        QTRY_COMPARE(layerRows(), rows + 1);
        // The layer takes the file's name without its extension: doorbell.wav becomes doorbell.
        QVERIFY2(layerNames().contains(QStringLiteral("doorbell")), qPrintable(layerNames().join(", ")));
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts()));
    }

    void largeStickerFitsHalfThePage()
    {
        // Four times as wide as high, so the width is what limits it. On a page of 1000 by 800 the
        // limits are 500 and 400, and at the same proportions the sticker would be 500 by 125.
        QImage picture(4000, 1000, QImage::Format_ARGB32);
        picture.fill(QColor(230, 120, 20));
        const QString path = m_dir.filePath(QStringLiteral("banner.png"));
        QVERIFY(picture.save(path, "png"));
        answerDialogs(path);
        BoxCloser boxes;
        IVdPage *page = E2E::window()->GetCurrentPage();
        const int before = page->getAllObjects().size();
        QVERIFY(chooseInsert(QStringLiteral("Sticker…")));
        QTRY_COMPARE(page->getAllObjects().size(), before + 1);
        // The newest object is expected at the end of the list, which is why the count is awaited
        // first.
        CVDRootObject *sticker = page->getAllObjects().last();
        const QSizeF pageSize = page->getPageSize();
        const QSizeF size = sticker->getSize();
        // The extra half unit allows for rounding when the picture is scaled.
        QVERIFY2(size.width() <= pageSize.width() / 2 + 0.5 && size.height() <= pageSize.height() / 2 + 0.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        const QPointF centre = sticker->getPos() + QPointF(size.width() / 2, size.height() / 2);
        QVERIFY(qAbs(centre.x() - page->getPageRect().center().x()) < 1);
        QVERIFY(qAbs(centre.y() - page->getPageRect().center().y()) < 1);
        E2E::shot(QStringLiteral("01-sticker-in-the-middle"));
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts()));
    }

    void animatedPictureLayer()
    {
        answerDialogs(write(QStringLiteral("blink.gif"), makeGif({0, 1, 2})));
        BoxCloser boxes;
        const int rows = layerRows();
        QVERIFY(chooseInsert(QStringLiteral("Animated picture…")));
        QTRY_COMPARE(layerRows(), rows + 1);
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts()));
    }

    void cameraWithoutDevice()
    {
        QVERIFY(chooseInsert(QStringLiteral("Camera…")));
        // The box has to be up before its text and the loaded libraries are looked at, since
        // choosing the entry is what brings in the plug-in.
        QVERIFY(E2E::waitForBox());
        QCOMPARE(E2E::boxText(), QStringLiteral("No Camera"));
        // Asked through the media plug-in, loaded now and not at start.
        QFile maps(QStringLiteral("/proc/self/maps"));
        // Linux lists the files mapped into the process here, so a library's name appears only if
        // it is loaded at this moment.
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("plugins/libmedia.so"));
        QVERIFY(mapped.contains("libQt5Multimedia"));
        E2E::shot(QStringLiteral("02-no-camera"));
        // Closes the box, so that it does not stand in the way of the next test.
        QVERIFY(E2E::answerBox("primaryButton"));
    }

    void blankLayer()
    {
        const int rows = layerRows();
        // Needs no file, so no dialog answer is set up here.
        QVERIFY(chooseInsert(QStringLiteral("Blank layer")));
        QTRY_COMPARE(layerRows(), rows + 1);
        E2E::shot(QStringLiteral("03-blank-layer-row"));
    }
};

INKVANE_E2E_CLASS(insert_e2e, TestInsertE2E)

#include "tst_insert_e2e.moc"
