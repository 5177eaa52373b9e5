/*
 * Tests the animated portrait object through the byte protocol its panel uses, and through
 * playing, saving and copying. Requests are serialised into a buffer, handed to GetSpecialProperty
 * or SetSpecialProperty, and answered in that same buffer; the answer and the frame list
 * afterwards are compared byte for byte with blocks that listBlock builds by hand. init opens a
 * blank page for each test and newPortrait puts an object with the three fixture frames on it, so
 * expected lists are written as changes to that fixture.
 */
#include "FilesTestSupport.h"

#include "CAnimatedPortraitObject.h"
#include "CImageKindsCallback.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "QImageEx.h"

#include <QBuffer>
#include <QtTest>

namespace {

// At 4 by 4 a tile is well below thumbnail size, so it comes back from a thumbnail list unscaled
// and can be compared as it went in.
QImage tile(QColor color)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

using Frames = QList<QPair<QString, QImage>>;

const Frames &fixture()
{
    // Built on first use and shared by the tests, so cases change a copy of it through with().
    static const Frames frames{{"a", tile(Qt::red)}, {"b", tile(Qt::green)}, {"c", tile(Qt::blue)}};
    return frames;
}

// The list block as the panel reads it, built by hand.
QByteArray listBlock(const Frames &frames, qint32 newIndex = -2, const QImage &image = QImage())
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // -2 means no heading. The default cannot be -1, since that is a real index in the answer of
    // the row "from no file".
    if (newIndex != -2)
        out << newIndex << image;
    out << qint32(frames.size());
    for (const auto &frame : frames)
        out << frame.first << frame.second;
    return bytes;
}

QByteArray request(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    write(out);
    return bytes;
}

Frames with(Frames frames, const std::function<void(Frames &)> &change)
{
    change(frames);
    return frames;
}

} // namespace

class TestPortraitObjects : public QObject
{
    Q_OBJECT

    CImageKindsCallback m_callback;
    IFramework *m_framework = nullptr;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;

    CAnimatedPortraitObject *newPortrait()
    {
        auto *portrait = dynamic_cast<CAnimatedPortraitObject *>(
            m_framework->createObject(CAnimatedPortraitObject::kType, 0, true, m_page));
        // The frames are in place before the page takes the object. Callers get null if
        // createObject gave something else.
        if (portrait) {
            portrait->setFrames(fixture());
            m_page->addObject(portrait, QPointF(0, 0), false, false);
        }
        return portrait;
    }
    static QByteArray list(CAnimatedPortraitObject *portrait)
    {
        // The flag false asks for thumbnails. Request and answer share one buffer, and the answer,
        // written from the start, covers the single request byte. A refusal gives an empty array,
        // which matches none of the lists in protocol_data.
        QByteArray bytes = request([](QDataStream &out) { out << false; });
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        QDataStream stream(&buffer);
        return portrait->GetSpecialProperty(CAnimatedPortraitObject::List, stream) ? bytes : QByteArray();
    }

private slots:
    void init()
    {
        m_page = openBlankDocument(m_callback, m_framework, m_document);
    }
    void cleanup() { ReleaseFramework(); }

    void protocol_data()
    {
        // True sends the request through GetSpecialProperty, false through SetSpecialProperty;
        // Frame has rows for both, as it can be read and written.
        QTest::addColumn<bool>("query");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("answer"); // empty: none expected
        QTest::addColumn<QByteArray>("listAfter");
        using C = CAnimatedPortraitObject;
        const QByteArray same = listBlock(fixture());
        // Serves for answers too: a lone qint32 is also how interval and play count come back.
        const auto index = [](qint32 i) { return request([i](QDataStream &out) { out << i; }); };
        const auto pair = [](qint32 a, qint32 b) { return request([a, b](QDataStream &out) { out << a << b; }); };

        // Asking to add after 1 puts a new frame at position 2 with frame 1's green picture. The
        // answer opens with the new index and picture, then gives the full list.
        const Frames added = with(fixture(), [](Frames &f) { f.insert(2, {"1", tile(Qt::green)}); });
        QTest::newRow("add after 1") << true << int(C::AddAfter) << index(1) << true
                                     << listBlock(added, 2, tile(Qt::green)) << listBlock(added);
        const Frames copied = with(fixture(), [](Frames &f) { f.insert(1, {"1", tile(Qt::red)}); });
        QTest::newRow("copy 0") << true << int(C::Copy) << pair(0, 1) << true << listBlock(copied, 1, tile(Qt::red))
                                << listBlock(copied);
        // The order a, b, c becomes b, c, a. Move goes through the setter and still writes the new
        // list back into the request's buffer.
        const Frames moved = with(fixture(), [](Frames &f) { f.move(0, 2); });
        QTest::newRow("move 0 to 2") << false << int(C::Move) << pair(0, 2) << true << listBlock(moved)
                                     << listBlock(moved);
        const Frames deleted = with(fixture(), [](Frames &f) { f.removeAt(1); });
        QTest::newRow("delete 1") << false << int(C::Delete) << index(1) << true << QByteArray() << listBlock(deleted);
        const Frames renamed = with(fixture(), [](Frames &f) { f[2].first = "z"; });
        QTest::newRow("rename 2") << false << int(C::Rename)
                                  << request([](QDataStream &out) { out << qint32(2) << QString("z"); }) << true
                                  << QByteArray() << listBlock(renamed);
        QTest::newRow("frame 2") << true << int(C::Frame) << index(2) << true
                                 << request([](QDataStream &out) { out << tile(Qt::blue); }) << same;
        const Frames painted = with(fixture(), [](Frames &f) { f[1].second = tile(Qt::black); });
        QTest::newRow("frame 1 written back") << false << int(C::Frame)
                                              << request([](QDataStream &out) { out << qint32(1) << tile(Qt::black); })
                                              << true << QByteArray() << listBlock(painted);
        QTest::newRow("frame 4 written back") << false << int(C::Frame)
                                              << request([](QDataStream &out) { out << qint32(4) << tile(Qt::black); })
                                              << false << QByteArray() << same;
        // Accepted although nothing is added: the answer opens with -1 and a null image, followed
        // by the unchanged list.
        QTest::newRow("from no file") << true << int(C::AddFromFile)
                                      << request([](QDataStream &out) { out << qint32(0) << QString(); }) << true
                                      << listBlock(fixture(), -1, QImage()) << same;
        QTest::newRow("interval") << true << int(C::Interval) << QByteArray() << true << index(200) << same;
        QTest::newRow("play count") << true << int(C::PlayCount) << QByteArray() << true << index(1) << same;
        QTest::newRow("goto 5") << false << int(C::Goto) << index(5) << false << QByteArray() << same;
        QTest::newRow("delete -1") << false << int(C::Delete) << index(-1) << false << QByteArray() << same;
        QTest::newRow("move 0 to 7") << false << int(C::Move) << pair(0, 7) << false << QByteArray() << same;
        QTest::newRow("copy 9") << true << int(C::Copy) << pair(9, 0) << false << QByteArray() << same;
        QTest::newRow("rename 3") << false << int(C::Rename)
                                  << request([](QDataStream &out) { out << qint32(3) << QString("z"); }) << false
                                  << QByteArray() << same;
        // Two bytes where Copy needs two qint32 values, eight bytes in all.
        QTest::newRow("truncated") << true << int(C::Copy) << index(0).left(2) << false << QByteArray() << same;
    }
    void protocol()
    {
        QFETCH(bool, query);
        QFETCH(int, code);
        QFETCH(QByteArray, request);
        QFETCH(bool, accepted);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, listAfter);
        CAnimatedPortraitObject *portrait = newPortrait();
        QVERIFY(portrait);
        // The object writes its answer over these bytes, while request keeps the original length
        // for the comparison below.
        QByteArray bytes = request;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        buffer.seek(buffer.size()); // the panel does not rewind after writing its request
        QDataStream stream(&buffer);
        const bool ok = query ? portrait->GetSpecialProperty(code, stream)
                              : portrait->SetSpecialProperty(code, stream, false);
        QCOMPARE(ok, accepted);
        // Compares over the longer of the two lengths, so an answer shorter than its request must
        // not leave the request's tail behind it.
        if (!answer.isEmpty())
            QCOMPARE(bytes.left(qMax(answer.size(), request.size())), answer);
        // Read back through a second query, so a refused request that changed something half-way
        // is caught.
        QCOMPARE(list(portrait), listAfter);
    }

    void theLastPortraitStays()
    {
        CAnimatedPortraitObject *portrait = newPortrait();
        portrait->setFrames({{"only", tile(Qt::red)}});
        // Index 0 is in range; it is refused because the portrait would be left without a frame.
        QByteArray bytes = request([](QDataStream &out) { out << qint32(0); });
        QDataStream stream(bytes);
        QVERIFY(!portrait->SetSpecialProperty(CAnimatedPortraitObject::Delete, stream, false));
        QCOMPARE(portrait->frameCount(), 1);
    }

    void fullFramesAndThumbnails()
    {
        CAnimatedPortraitObject *portrait = newPortrait();
        QImage big(400, 200, QImage::Format_ARGB32_Premultiplied);
        big.fill(Qt::yellow);
        portrait->setFrames({{"big", big}});
        for (bool full : {true, false}) {
            QByteArray bytes = request([full](QDataStream &out) { out << full; });
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadWrite);
            QDataStream stream(&buffer);
            QVERIFY(portrait->GetSpecialProperty(CAnimatedPortraitObject::List, stream));
            buffer.seek(0);
            qint32 count = 0;
            QString name;
            QImage image;
            stream >> count >> name >> image;
            QCOMPARE(count, 1);
            // Thumbnails keep the 2 to 1 ratio: 400 comes down to 128, a factor of 0.32, and 200
            // times 0.32 is 64.
            QCOMPARE(image.size(), full ? QSize(400, 200) : QSize(128, 64));
        }
    }

    void showsPlayWithMotionPlayAndSurviveSaving()
    {
        CAnimatedPortraitObject *portrait = newPortrait();
        QVERIFY(portrait->SetSettingJson("{\"settings\":[{\"id\":\"idMotionPlay\",\"value\":\"true\"},"
                                         "{\"id\":\"idInterval\",\"value\":\"80\"}]}",
                                         false, true));
        // An interval that is not a number makes the call answer false.
        QVERIFY(!portrait->SetSettingJson("{\"settings\":[{\"id\":\"idInterval\",\"value\":\"x\"}]}", false, true));
        // The fixture's frames are solid colours, so a single pixel tells which one is on show.
        const auto shown = [&] {
            QImage out(4, 4, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&out);
            portrait->paint(&painter, nullptr, nullptr);
            painter.end();
            return out.pixelColor(0, 0);
        };
        // Cleared here so that the check after endShow proves that playing alone does not mark the
        // document as changed.
        m_document->setModified(false);
        m_page->enterPage(true);
        // The first step shows frame 0 and the second moves to frame 1; endShow goes back to frame
        // 0.
        m_page->stepFrame();
        QCOMPARE(shown(), QColor(Qt::red));
        m_page->stepFrame(); // 80 ms
        QCOMPARE(shown(), QColor(Qt::green));
        m_document->endShow();
        QCOMPARE(shown(), QColor(Qt::red));
        QVERIFY(!m_document->isModified());

        const QString path = QDir::temp().filePath("portrait_roundtrip.pvd");
        QCOMPARE(m_document->saveToFile(path, 0, 0, false, false), 1);
        IDocument *loaded = m_framework->createDocument(1, QString(), true);
        QVERIFY(loaded->loadFile(path, true));
        // Removed before the next checks, because a failing QVERIFY leaves the test at once.
        QFile::remove(path);
        // value(0) gives null on an empty page, so a lost object shows up at the QVERIFY and not
        // as a bad access.
        auto *back = dynamic_cast<CAnimatedPortraitObject *>(loaded->getCurrentPage()->getObjects().value(0));
        QVERIFY(back);
        QCOMPARE(list(back), list(portrait));
        QCOMPARE(QImage(back->getImage()), QImage(portrait->getImage()));

        QList<CVDRootObject *> pasted;
        // The copy is taken from the loaded object but compared with the first portrait, so it has
        // to survive both the file and the clipboard.
        m_framework->copy({back});
        QVERIFY(m_framework->pasteObjects(loaded->getCurrentPage(), QPoint(5, 5), pasted));
        auto *copy = dynamic_cast<CAnimatedPortraitObject *>(pasted.value(0));
        QVERIFY(copy);
        QCOMPARE(list(copy), list(portrait));
    }
};

QTEST_MAIN(TestPortraitObjects)
#include "tst_portrait_objects.moc"
