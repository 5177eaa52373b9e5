/*
 * Checks that page objects of several kinds keep their class and their pixels through a save and
 * reload, a copy and paste, and a render by the command line program. buildPage puts six objects
 * on the page that init opens; the round trip test then compares class names from classesOf and
 * whole page renders with one reference image. Other tests cover the sizes the command line
 * accepts, clipping at the page edge, and loading from cut or forged bytes. The framework is
 * opened before each test function or data row and released after it, while the temporary folder
 * lasts for the whole run.
 */
#include "FilesTestSupport.h"

#include "CAnimatedImageObject.h"
#include "CAnimatedPortraitObject.h"
#include "CArtTextObject.h"
#include "CDocRenderer.h"
#include "CImageKindsCallback.h"
#include "CObjectLoader.h"
#include "CSoundObject.h"
#include "CSvgShapeObject.h"
#include "CTextObject.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the byte stream that CTextObject takes as its LayerPayload property: a JSON description
// of one text run, followed by fixed binary fields. The callers pass 1 for horizontal and 2 for
// vertical text.
QByteArray textPayload(const QString &content, qint32 orientation)
{
    const QJsonObject run{{"content", content}, {"font_pointsize", 10}, {"pen_color", "#0000ff"},
                          {"font_family", "DejaVu Sans"}};
    const QJsonObject root{{"block", QJsonArray{QJsonObject()}}, {"fragment", QJsonArray{QJsonValue(QJsonArray{run})}}};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream stores no field names, so order and C++ type are the format. The JSON goes out
    // as a QByteArray with its length in front, the orientation as 4 bytes and every double as 8;
    // writing 5 instead of 5.0 would shift all that follows.
    out << QJsonDocument(root).toJson(QJsonDocument::Compact) << false << orientation << 0.0 << 0.0 << 5.0 << 5.0;
    for (double v : {1.0, 0.0, 0.0, 1.0, 0.0, 0.0})
        out << v;
    out << qint32(0) << qint32(1) << 0.0 << 0.0 << 0.0;
    return bytes;
}

// Keeps the order of the list, so comparing two results checks the stacking order as well as the
// kinds.
QStringList classesOf(const QList<CVDRootObject *> &objs)
{
    QStringList names;
    for (CVDRootObject *obj : objs)
        names.append(QString::fromLatin1(CBaseObject::fromRoot(obj)->metaObject()->className()));
    return names;
}

QByteArray envelopeOf(CVDRootObject *obj)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    CObjectLoader::writeEnvelope(out, obj);
    return bytes;
}

} // namespace

class TestEngineKinds : public QObject
{
    Q_OBJECT

    CImageKindsCallback m_callback;
    // These three pointers hold from init to cleanup only; a value kept from one test function to
    // the next would point into a released framework.
    IFramework *m_framework = nullptr;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    QTemporaryDir m_dir;

    // A failing QVERIFY returns from this helper alone. The failure is recorded, but the calling
    // function goes on with its next statement.
    void add(CVDRootObject *obj, QPointF pos)
    {
        QVERIFY(obj);
        QVERIFY(m_page->addObject(obj, pos, false, false));
    }

    // A page with one object of each kind: horizontal and vertical text, art text, a
    // portrait, a sound and a GIF.
    void buildPage()
    {
        for (qint32 orientation : {1, 2}) {
            auto *text = dynamic_cast<CTextObject *>(m_framework->createObject(7, 0, true, m_page));
            QVERIFY(text);
            QByteArray payload = textPayload(orientation == 1 ? "Row" : "Col", orientation);
            // The buffer works directly on payload and the stream on the buffer, so all three have
            // to live until SetSpecialProperty has read them.
            QBuffer buffer(&payload);
            buffer.open(QIODevice::ReadWrite);
            QDataStream stream(&buffer);
            QVERIFY(text->SetSpecialProperty(CTextObject::LayerPayload, stream, false));
            // The offset grows with the orientation, 30 for the row and 60 for the column, so the
            // two texts do not lie on the same spot.
            add(text, text->getPos() + QPointF(orientation * 30, 0));
        }
        CVDRootObject *art = m_framework->createObject(CArtTextObject::kType, 0, true, m_page);
        art->setAllAttributes({{"text", "Art"}, {"font_family", "DejaVu Sans"}}, true);
        art->setSize(QSizeF(60, 20), false, true);
        add(art, QPointF(100, 5));
        auto *portrait = dynamic_cast<CAnimatedPortraitObject *>(
            m_framework->createObject(CAnimatedPortraitObject::kType, 0, true, m_page));
        portrait->setFrames({{"a", solidImage(8, 8, Qt::magenta)}, {"b", solidImage(8, 8, Qt::cyan)}});
        portrait->setSize(QSizeF(20, 20), false, true);
        add(portrait, QPointF(10, 60));
        const QString wav = m_dir.filePath("s.wav");
        QFile file(wav);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length 44 is given because the header contains zero bytes, at which a plain C string
        // would end. "data" is a literal of its own because its first letters are hex digits and
        // would otherwise be taken into the escape before it.
        file.write(QByteArray("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00"
                              "\x02\x00\x10\x00" "data" "\x00\x00\x00\x00", 44));
        file.close();
        CVDRootObject *sound = m_framework->createObject(CSoundObject::kType, 0, true, m_page);
        QVERIFY(sound->loadFromFile(wav));
        add(sound, QPointF(40, 60));
        const QString gif = m_dir.filePath("a.gif");
        QFile gifFile(gif);
        QVERIFY(gifFile.open(QIODevice::WriteOnly));
        gifFile.write(makeGif({2, 1}));
        gifFile.close();
        CVDRootObject *animated = m_framework->createAnimatedImageObject(gif);
        QVERIFY(animated);
        animated->setSize(QSizeF(16, 16), false, true);
        add(animated, QPointF(100, 60));
    }

private slots:
    void init()
    {
        m_page = openBlankDocument(m_callback, m_framework, m_document);
    }
    void cleanup() { ReleaseFramework(); }

    void everyKindSurvivesSavingCopyingAndTheCommandLine()
    {
        buildPage();
        const QStringList classes{"CTextObject",  "CTextObject",  "CArtTextObject",
                                  "CAnimatedPortraitObject", "CSoundObject", "CAnimatedImageObject"};
        // Establishes the order of the six kinds on the source page before the same list is
        // expected from the loaded and the pasted objects.
        QCOMPARE(classesOf(m_page->getObjects()), classes);
        const QImage reference = m_page->renderPageImage(true, true).convertToFormat(QImage::Format_ARGB32);
        IVdPage *blank = m_framework->createDocument(1, QString(), true)->getCurrentPage();
        // Without this check, a renderer that draws nothing would pass every later comparison with
        // the reference.
        QVERIFY(reference != blank->renderPageImage(true, true).convertToFormat(QImage::Format_ARGB32));

        const QString path = m_dir.filePath("kinds.pvd");
        QCOMPARE(m_document->saveToFile(path, 0, 0, false, false), 1);
        IDocument *loaded = m_framework->createDocument(1, QString(), true);
        QVERIFY(loaded->loadFile(path, true));
        QCOMPARE(classesOf(loaded->getCurrentPage()->getObjects()), classes);
        // QImage equality includes the pixel format, so both sides are brought to ARGB32 first.
        QCOMPARE(loaded->getCurrentPage()->renderPageImage(true, true).convertToFormat(QImage::Format_ARGB32), reference);

        QList<CVDRootObject *> pasted;
        m_framework->copy(m_page->getObjects());
        // Pasting changes the loaded page, so it comes after that page has been compared with the
        // reference. The file on disk stays as saved, and the command line below still renders the
        // six original objects.
        QVERIFY(m_framework->pasteObjects(loaded->getCurrentPage(), QPoint(100, 50), pasted));
        QCOMPARE(classesOf(pasted), classes);

        const QString png = m_dir.filePath("kinds.png");
        QProcess cli;
        cli.start(QStringLiteral(INKVANE_ENGINE_CLI), {QStringLiteral("render"), path, png});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(QImage(png).convertToFormat(QImage::Format_ARGB32), reference);
    }

    // The command line makes only documents the engine reads back.
    void commandLineWritesOnlyWhatItReads_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("written");
        QTest::newRow("small") << "100x50" << true;
        QTest::newRow("widest page") << "1000000x1" << true;
        QTest::newRow("one past the widest") << "1000001x1" << false;
        QTest::newRow("no height") << "10x0" << false;
        // 99999999999 does not fit a 32-bit int, whose largest value is 2147483647, so this row
        // tests the parsing of the number and not just the page limit.
        QTest::newRow("past int") << "99999999999x5" << false;
    }
    void commandLineWritesOnlyWhatItReads()
    {
        QFETCH(QString, size);
        QFETCH(bool, written);
        const QString path = m_dir.filePath(QStringLiteral("made.pvd"));
        // The folder is shared by all rows, so a file made by an earlier row would make the
        // existence check below wrong for a refused size.
        QFile::remove(path);
        QProcess cli;
        cli.start(QStringLiteral(INKVANE_ENGINE_CLI), {QStringLiteral("new"), size, path});
        QVERIFY(cli.waitForFinished(60000));
        // Exit code and file have to agree: a refused size gives a non-zero code and leaves no
        // file behind.
        QCOMPARE(cli.exitCode() == 0, written);
        QCOMPARE(QFileInfo::exists(path), written);
        if (!written)
            return;
        IDocument *loaded = m_framework->createDocument(1, QString(), true);
        int status = -1;
        QVERIFY(loaded->loadFile(path, true, &status));
        // section splits the text at the x, so "100x50" gives 100 and 50 to compare with the page
        // size.
        QCOMPARE(loaded->getCurrentPage()->getPageSize().toSize(),
                 QSize(size.section('x', 0, 0).toInt(), size.section('x', 1, 1).toInt()));
    }

    // Each kind reaching past the page's right edge is cut there, as the view shows it at
    // any zoom: the pasteboard around the page stays clear.
    void everyKindIsCutAtThePageEdge_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("zoom");
        // Six kinds at three zooms make 18 rows, with names such as "text, 50 %". The zoom 1.357
        // puts the page edge between whole pixels.
        for (const char *kind : {"text", "vertical text", "art text", "picture", "portrait", "shape"})
            for (double zoom : {0.5, 1.0, 1.357})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 %").arg(QLatin1String(kind)).arg(zoom * 100)))
                    << QString::fromLatin1(kind) << zoom;
    }
    void everyKindIsCutAtThePageEdge()
    {
        QFETCH(QString, kind);
        QFETCH(double, zoom);
        const QRectF pageRect = m_page->getPageRect();
        // The object starts 30 units inside the right edge, so one that is 80 wide reaches 50
        // units past it.
        const QPointF at(pageRect.right() - 30, 10);
        CVDRootObject *obj = nullptr;
        // "art text" ends in "text" too and has to be kept out here, since it is built as another
        // class in the next branch.
        if (kind.endsWith(QLatin1String("text")) && kind != QLatin1String("art text")) {
            auto *text = dynamic_cast<CTextObject *>(m_framework->createObject(7, 0, true, m_page));
            QVERIFY(text);
            QByteArray payload = textPayload(QStringLiteral("WWWWWWWWWWWW"), kind == QLatin1String("text") ? 1 : 2);
            QBuffer buffer(&payload);
            buffer.open(QIODevice::ReadWrite);
            QDataStream stream(&buffer);
            QVERIFY(text->SetSpecialProperty(CTextObject::LayerPayload, stream, false));
            text->setSize(QSizeF(160, 160), false, false);
            obj = text;
        } else if (kind == QLatin1String("art text")) {
            obj = m_framework->createObject(CArtTextObject::kType, 0, true, m_page);
            obj->setAllAttributes({{"text", "WWWWWW"}, {"font_family", "DejaVu Sans"}}, true);
            obj->setSize(QSizeF(120, 40), false, true);
        } else if (kind == QLatin1String("picture")) {
            obj = m_framework->createObjectFromImage(3, solidImage(80, 40, Qt::blue), -1, true, m_page);
        } else if (kind == QLatin1String("portrait")) {
            auto *portrait = dynamic_cast<CAnimatedPortraitObject *>(
                m_framework->createObject(CAnimatedPortraitObject::kType, 0, true, m_page));
            QVERIFY(portrait);
            portrait->setFrames({{"a", solidImage(8, 8, Qt::magenta)}});
            portrait->setSize(QSizeF(80, 40), false, true);
            obj = portrait;
        } else {
            auto *shape = new CSvgShapeObject(0, CSvgShapeObject::Rectangle, m_page);
            // The rectangle gets its place and size from two opposite corners in page coordinates,
            // unlike the other kinds, which are sized first and placed by add.
            shape->setPagePoints({at, at + QPointF(80, 40)});
            shape->setAllAttributes({{"stroke_color", "#ff0000"}, {"stroke_width", 8}}, false);
            obj = shape;
        }
        add(obj, at);
        constexpr int Margin = 60;
        // Qt applies the left factor first, so the margin is scaled along with the page. At zoom
        // 0.5 the page starts at pixel 30, at zoom 1 at pixel 60, which is why the view size below
        // scales its margins too.
        const QTransform pageToImage = QTransform::fromTranslate(Margin, Margin) * QTransform::fromScale(zoom, zoom);
        const QSize size = (pageRect.size() * zoom).toSize() + QSize(2 * Margin, 2 * Margin) * zoom;
        const QImage view = CDocRenderer::renderView(m_page, pageToImage, size, {}).convertToFormat(QImage::Format_ARGB32);
        // Rounded outwards and widened by one pixel on each side, so that a partly covered edge
        // pixel at a broken zoom does not count as drawn outside.
        const QRect page = pageToImage.mapRect(pageRect).toAlignedRect().adjusted(-1, -1, 1, 1);
        int drawnOnPage = 0;
        for (int y = 0; y < view.height(); ++y)
            for (int x = 0; x < view.width(); ++x) {
                if (page.contains(x, y)) {
                    drawnOnPage += qAlpha(view.pixel(x, y)) != 0 ? 1 : 0;
                    continue;
                }
                QVERIFY2(qAlpha(view.pixel(x, y)) == 0, qPrintable(QStringLiteral("drawn past the page at %1,%2")
                                                                        .arg(x)
                                                                        .arg(y)));
            }
        // An object that is not drawn at all would also leave the margins clear, so at least one
        // pixel has to show on the page.
        QVERIFY(drawnOnPage > 0);
    }

    void cutObjectsAreDroppedWithOneWarning()
    {
        buildPage();
        for (CVDRootObject *obj : m_page->getObjects()) {
            const QByteArray whole = envelopeOf(obj);
            // The envelope is taken apart into its header fields and its body. Only the body is
            // shortened below, and writing it again gives it a matching length, so the outer frame
            // stays readable and the object's own loader meets the missing bytes.
            QDataStream in(whole);
            quint32 magic = 0;
            qint32 type = 0, arg = 0;
            QByteArray body;
            in >> magic >> type >> arg >> body;
            // Three depths of damage: the last byte lost, half the body lost, and only the first
            // 20 bytes left.
            for (int cut : {body.size() - 1, body.size() / 2, 20}) {
                QByteArray damaged;
                QDataStream out(&damaged, QIODevice::WriteOnly);
                out << magic << type << arg << body.left(cut);
                QDataStream read(damaged);
                // QtTest fails the function if an announced message does not arrive, so each cut
                // has to produce its own warning.
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dropped an object"));
                QVERIFY2(!CObjectLoader::readEnvelope(read, m_page), qPrintable(QString::number(type)));
            }
        }
    }

    void portraitCountPastItsBytesIsRefused()
    {
        auto *portrait = new CAnimatedPortraitObject(m_page);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The qualified name bypasses the virtual call and writes the base class part only, so the
        // portrait's own fields can be forged after it.
        portrait->CBaseObject::save(out);
        // The first number claims 2147483647 entries while only four more bytes follow. The loader
        // has to compare the count with the data at hand before it reserves memory or loops.
        out << qint32(0x7fffffff) << qint32(0);
        QDataStream in(bytes);
        auto *back = new CAnimatedPortraitObject(m_page);
        QVERIFY(!back->load(in));
        // After the refusal the object holds one frame, not the claimed number.
        QCOMPARE(back->frameCount(), 1);
        // Neither object was added to the page, so the test deletes both itself.
        delete back;
        delete portrait;
    }
};

QTEST_MAIN(TestEngineKinds)
#include "tst_engine_kinds.moc"
