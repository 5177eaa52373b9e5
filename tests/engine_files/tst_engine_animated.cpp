#include "FilesTestSupport.h"

#include "CAnimatedImageObject.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "QImageEx.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A 2×2 GIF with one frame per colour index (0 red, 1 green, 2 blue), 100 ms each. Each
// pixel is coded after a clear code, so the codes stay three bits wide.
QByteArray makeGif(const QList<int> &frames)
{
    QByteArray gif("GIF89a");
    gif.append("\x02\x00\x02\x00\xF1\x00\x00", 7);
    gif.append("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00", 12);
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int index : frames) {
        gif.append("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
        gif.append("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02", 11);
        const int codes[] = {4, index, 4, index, 4, index, 4, index, 5};
        quint32 bits = 0;
        int count = 0;
        QByteArray data;
        for (int code : codes) {
            bits |= quint32(code) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xff));
                bits >>= 8;
                count -= 8;
            }
        }
        if (count > 0)
            data.append(char(bits & 0xff));
        gif.append(char(data.size()));
        gif.append(data);
        gif.append('\0');
    }
    gif.append('\x3B');
    return gif;
}

} // namespace

class TestEngineAnimated : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    ImageCallback m_callback;
    QTemporaryDir m_dir;
    QString m_gif;

private slots:
    void initTestCase()
    {
        m_gif = m_dir.filePath(QStringLiteral("a.gif"));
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
        QCOMPARE(obj->GetType(), 3);
        QCOMPARE(obj->getOtherParams(QStringLiteral("image_type")).toString(), QStringLiteral("animated"));
        QCOMPARE(animated->frameCount(), 3);
        QCOMPARE(animated->frameDelay(1), 100);
        QCOMPARE(obj->getImage().pixelColor(0, 0), QColor(Qt::red));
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

    void stillPicturesAndBadFiles()
    {
        QVERIFY(!m_framework->createAnimatedImageObject(m_dir.filePath(QStringLiteral("missing.gif"))));
        const QString png = m_dir.filePath(QStringLiteral("still.png"));
        QVERIFY(solidImage(4, 4, Qt::red).save(png));
        auto *still = dynamic_cast<CAnimatedImageObject *>(m_framework->createAnimatedImageObject(png));
        QVERIFY(still);
        QCOMPARE(still->frameCount(), 1);
        delete still;
    }
};

QTEST_MAIN(TestEngineAnimated)
#include "tst_engine_animated.moc"
