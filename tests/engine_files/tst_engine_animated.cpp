/*
 * Builds small GIFs with computed frames, turns them into animated image objects and checks their
 * frames through three routes: direct calls, a save and reload plus a copy and paste, and a page
 * show driven by stepFrame(). Each test gets a fresh framework from init(), while the temporary
 * folder and its a.gif are shared by the whole run. In the show test time moves only through
 * stepFrame(), so the results don't depend on a clock. The picture that getImage() returns is kept
 * apart from the frame that paint() draws.
 */
#include "EngineCodes.h"
#include "FilesTestSupport.h"

#include "CAnimatedImageObject.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "QImageEx.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>


class TestEngineAnimated : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    ImageCallback m_callback;
    // Lives as long as the test object, so a.gif written once in initTestCase() is still there for
    // the later tests.
    QTemporaryDir m_dir;
    QString m_gif;

private slots:
    void initTestCase()
    {
        m_gif = m_dir.filePath(QStringLiteral("a.gif"));
        // The file is closed and flushed when this local goes out of scope, before a test reads
        // it.
        QFile file(m_gif);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(makeGif({0, 1, 2}));
    }
    void init()
    {
        m_framework = CreateFramework(0);
        m_framework->setCallback(&m_callback);
        m_framework->setScreenSize(100, 50);
    }
    void cleanup() { ReleaseFramework(); }

    void framesPlayAndSurviveSaving()
    {
        IDocument *document = m_framework->createDocument(1, QString(), true);
        IVdPage *page = document->getCurrentPage();
        CVDRootObject *obj = m_framework->createAnimatedImageObject(m_gif);
        auto *animated = dynamic_cast<CAnimatedImageObject *>(obj);
        QVERIFY(animated);
        QCOMPARE(obj->GetType(), int(ObjectType::Image));
        QCOMPARE(obj->getOtherParams(QStringLiteral("image_type")).toString(), QStringLiteral("animated"));
        QCOMPARE(animated->frameCount(), 3);
        QCOMPARE(animated->frameDelay(1), 100);
        QCOMPARE(obj->getImage().pixelColor(0, 0), QColor(Qt::red));
        // Three frames, so 4 wraps to 4 - 3 = 1, the green one.
        QVERIFY(animated->showFrame(4)); // wraps to frame 1
        QCOMPARE(obj->getImage().pixelColor(1, 1), QColor(Qt::green));
        page->addObject(obj, QPointF(10, 10), false, false);
        obj->setSize(QSizeF(20, 20), false, true);

        const QString path = m_dir.filePath(QStringLiteral("anim.pvd"));
        QCOMPARE(document->saveToFile(path, 0, 0, false, false), 1);
        IDocument *loaded = m_framework->createDocument(1, QString(), true);
        QVERIFY(loaded->loadFile(path, true));
        auto *back = dynamic_cast<CAnimatedImageObject *>(loaded->getCurrentPage()->getObjects().value(0));
        QVERIFY(back);
        QCOMPARE(back->frameCount(), 3);
        // The size set after adding the object must come back from the file, not the pixel size of
        // the GIF.
        QCOMPARE(back->getSize(), QSizeF(20, 20));
        QCOMPARE(back->getPos(), QPointF(10, 10));
        QVERIFY(back->showFrame(2));
        QCOMPARE(back->getImage().pixelColor(0, 0), QColor(Qt::blue));

        // The stream form (copy and paste) keeps the frames too.
        QList<CVDRootObject *> pasted;
        m_framework->copy({back});
        QVERIFY(m_framework->pasteObjects(loaded->getCurrentPage(), QPoint(50, 25), pasted));
        auto *copy = dynamic_cast<CAnimatedImageObject *>(pasted.value(0));
        QVERIFY(copy);
        QCOMPARE(copy->frameCount(), 3);
    }

    void showsPlayFramesWithoutTouchingThePicture()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("slow.gif"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(makeGif({0, 1, 2}, {10, 20, 10}));
        // Unlike in initTestCase(), the file object is still alive when the path is read below, so
        // the buffered bytes must be written out here.
        file.close();
        IDocument *document = m_framework->createDocument(1, QString(), true);
        IVdPage *page = document->getCurrentPage();
        auto *animated = dynamic_cast<CAnimatedImageObject *>(m_framework->createAnimatedImageObject(path));
        QVERIFY(animated);
        page->addObject(animated, QPointF(0, 0), false, false);
        // Adding the object is not what is tested: with the flag cleared here, a modified document
        // at the end can only come from the show.
        document->setModified(false);
        const QImage picture = animated->getImage();
        // Draws through paint(), since getImage() keeps answering the still picture during a show.
        // The object sits at the origin, so pixel (0, 0) lies inside it.
        const auto shownColour = [&] {
            QImage out(2, 2, QImage::Format_ARGB32_Premultiplied);
            out.fill(Qt::transparent);
            QPainter painter(&out);
            animated->paint(&painter, nullptr, nullptr);
            painter.end();
            return out.pixelColor(0, 0);
        };

        page->enterPage(true);
        QCOMPARE(animated->shownFrame(), 0);
        // One step counts as 40 ms: two make 80, still within the first frame's 100.
        page->stepFrame();
        page->stepFrame();
        QCOMPARE(animated->shownFrame(), 0);
        page->stepFrame(); // 120 ms: past the first frame's 100
        QCOMPARE(animated->shownFrame(), 1);
        QCOMPARE(shownColour(), QColor(Qt::green));
        page->setPageInactive(true);
        // These ten steps would be 400 ms, enough to leave frame 1, but an inactive page must not
        // count them.
        for (int i = 0; i < 10; ++i)
            page->stepFrame();
        QCOMPARE(animated->shownFrame(), 1);
        page->setPageInactive(false);
        // Counted steps are now 3 + 5 = 8, or 320 ms; the second frame ends at 100 + 200 = 300.
        for (int i = 0; i < 5; ++i)
            page->stepFrame(); // 320 ms: past the second frame's 200
        QCOMPARE(animated->shownFrame(), 2);
        document->endShow();
        // After the show no frame is chosen, and painting falls back to the red still picture.
        QCOMPARE(animated->shownFrame(), -1);
        QCOMPARE(shownColour(), QColor(Qt::red));
        QCOMPARE(QImage(animated->getImage()), picture);
        QVERIFY(!document->isModified());
        QVERIFY(!m_framework->canUndo());
    }

    void stillPicturesAndBadFiles()
    {
        QVERIFY(!m_framework->createAnimatedImageObject(m_dir.filePath(QStringLiteral("missing.gif"))));
        const QString png = m_dir.filePath(QStringLiteral("still.png"));
        QVERIFY(solidImage(4, 4, Qt::red).save(png));
        auto *still = dynamic_cast<CAnimatedImageObject *>(m_framework->createAnimatedImageObject(png));
        QVERIFY(still);
        QCOMPARE(still->frameCount(), 1);
        // The object was never added to a page, so the test deletes it itself.
        delete still;
    }
};

QTEST_MAIN(TestEngineAnimated)
#include "tst_engine_animated.moc"
